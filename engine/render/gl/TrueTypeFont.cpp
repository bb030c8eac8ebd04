/*
 * Measures text from TrueType files and bakes their glyphs into one coverage sheet. Load reads the
 * faces and caches advances at once, which is all that Advance, LineHeight and Ascent need. The
 * sheet waits until sheet or Glyph first asks for it; both go through Bake, which fills it a
 * single time and records where each glyph landed. The bold face is optional, and FaceOf puts the
 * regular one in its place for metrics and glyphs alike.
 */
#include "engine/render/gl/TrueTypeFont.h"

#include "engine/core/Log.h"

#include <stb_rect_pack.h>
#include <stb_truetype.h>

#include <array>
#include <fstream>
#include <iterator>
#include <unordered_map>

namespace engine {
namespace {

constexpr char32_t kCachedAdvances = 512;
// Characters past Latin-1 that game texts use: quotes, dashes, ellipsis, bullet, euro.
constexpr int kExtraCodepoints[] = {0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2122};

bool ReadFile(const std::string& path, std::vector<unsigned char>& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  // An empty file counts as unreadable, so Init is not run on no data.
  return !out.empty();
}

}  // namespace

// `info` points into `data`, so the bytes must stay unchanged and alive as long as the face is
// used.
struct TrueTypeFont::Face {
  std::vector<unsigned char> data;
  stbtt_fontinfo info{};
  float unitsPerPixelHeight = 1;  // scale for a pixel height of 1
  float ascent = 0, descent = 0, lineGap = 0;  // font units
  std::array<float, kCachedAdvances> advances{};  // font units
  std::unordered_map<char32_t, stbtt_packedchar> baked;

  bool Init() {
    int offset = stbtt_GetFontOffsetForIndex(data.data(), 0);
    // A negative offset means the bytes hold no usable font, so it is checked before it reaches
    // stb_truetype.
    if (offset < 0 || !stbtt_InitFont(&info, data.data(), offset)) return false;
    // Stored for a height of one pixel so that any size is a plain multiplication. At a scale of
    // 0.0005, an advance of 1000 units is 10 pixels at size 20.
    unitsPerPixelHeight = stbtt_ScaleForPixelHeight(&info, 1.0f);
    int a = 0, d = 0, g = 0;
    stbtt_GetFontVMetrics(&info, &a, &d, &g);
    ascent = static_cast<float>(a);
    descent = static_cast<float>(d);
    lineGap = static_cast<float>(g);
    for (char32_t c = 0; c < kCachedAdvances; ++c) advances[c] = RawAdvance(c);
    return true;
  }
  float RawAdvance(char32_t c) const {
    int advance = 0, lsb = 0;
    stbtt_GetCodepointHMetrics(&info, static_cast<int>(c), &advance, &lsb);
    return static_cast<float>(advance);
  }
};

std::shared_ptr<TrueTypeFont> TrueTypeFont::Load(const std::string& regularPath, const std::string& boldPath,
                                                 std::string& error) {
  std::shared_ptr<TrueTypeFont> font(new TrueTypeFont());
  font->m_regular = std::make_unique<Face>();
  if (!ReadFile(regularPath, font->m_regular->data) || !font->m_regular->Init()) {
    error = "cannot read the font " + regularPath;
    return nullptr;
  }
  auto bold = std::make_unique<Face>();
  // A bold face that cannot be read is dropped without setting `error`, and m_bold stays null.
  if (!boldPath.empty() && ReadFile(boldPath, bold->data) && bold->Init()) font->m_bold = std::move(bold);
  return font;
}

std::shared_ptr<TrueTypeFont> TrueTypeFont::LoadDefault(std::string& error) {
  const std::string dir = "/usr/share/fonts/truetype/dejavu/";
  return Load(dir + "DejaVuSans.ttf", dir + "DejaVuSans-Bold.ttf", error);
}

TrueTypeFont::~TrueTypeFont() = default;

const TrueTypeFont::Face& TrueTypeFont::FaceOf(bool bold) const {
  return bold && m_bold ? *m_bold : *m_regular;
}

float TrueTypeFont::Advance(char32_t c, float size, bool bold) const {
  const Face& face = FaceOf(bold);
  // Characters below the cached range index the table directly; others ask the font each time.
  float units = c < kCachedAdvances ? face.advances[c] : face.RawAdvance(c);
  return units * face.unitsPerPixelHeight * size;
}

float TrueTypeFont::LineHeight(float size) const {
  const Face& f = *m_regular;
  // Descent is negative below the baseline, so subtracting it adds to the height. The regular face
  // is used for bold text too, which keeps line spacing the same for both.
  return (f.ascent - f.descent + f.lineGap) * f.unitsPerPixelHeight * size;
}

float TrueTypeFont::Ascent(float size) const { return m_regular->ascent * m_regular->unitsPerPixelHeight * size; }

void TrueTypeFont::Bake() const {
  if (m_baked) return;
  // Set before the work, so a bake that fails is not tried again on each glyph.
  m_baked = true;
  m_sheet.assign(static_cast<std::size_t>(kSheetSize) * kSheetSize * 2, 0);
  for (int half = 0; half < 2; ++half) {
    if (half == 1 && !m_bold) break;  // bold draws from the regular glyphs
    Face& face = half == 0 ? *m_regular : *m_bold;
    stbtt_pack_context pack;
    unsigned char* pixels = m_sheet.data() + static_cast<std::size_t>(half) * kSheetSize * kSheetSize;
    // Wide gaps between glyphs: small text averages over many sheet pixels around each one.
    if (!stbtt_PackBegin(&pack, pixels, kSheetSize, kSheetSize, 0, 12, nullptr)) continue;
    // Glyphs take twice the sheet pixels in each direction, while their offsets stay in pixels at
    // kBakeSize.
    stbtt_PackSetOversampling(&pack, 2, 2);
    std::vector<stbtt_packedchar> latin(224);
    std::vector<stbtt_packedchar> extra(std::size(kExtraCodepoints));
    std::vector<int> extraCodes(std::begin(kExtraCodepoints), std::end(kExtraCodepoints));
    // Zeroing matters: the first range leaves its codepoint array null, which makes stb_truetype
    // count up from 32 to 255 instead.
    stbtt_pack_range ranges[2]{};
    ranges[0].font_size = kBakeSize;
    ranges[0].first_unicode_codepoint_in_range = 32;
    ranges[0].num_chars = 224;
    ranges[0].chardata_for_range = latin.data();
    ranges[1].font_size = kBakeSize;
    ranges[1].array_of_unicode_codepoints = extraCodes.data();
    ranges[1].num_chars = static_cast<int>(extraCodes.size());
    ranges[1].chardata_for_range = extra.data();
    // A failure here is partial. Glyphs that did fit are still used, and the others keep their
    // zeroed records.
    if (!stbtt_PackFontRanges(&pack, face.data.data(), 0, ranges, 2))
      Log::Warning("render", "some glyphs did not fit the font sheet");
    stbtt_PackEnd(&pack);
    // Sheet v runs over both halves; shift this half's rows into place.
    for (auto& pc : latin) {
      // A bold glyph packed at row 10 ends up at row 1034 of the joint sheet.
      pc.y0 = static_cast<unsigned short>(pc.y0 + half * kSheetSize);
      pc.y1 = static_cast<unsigned short>(pc.y1 + half * kSheetSize);
    }
    for (auto& pc : extra) {
      pc.y0 = static_cast<unsigned short>(pc.y0 + half * kSheetSize);
      pc.y1 = static_cast<unsigned short>(pc.y1 + half * kSheetSize);
    }
    for (int i = 0; i < 224; ++i) face.baked[static_cast<char32_t>(32 + i)] = latin[static_cast<std::size_t>(i)];
    for (std::size_t i = 0; i < extra.size(); ++i) face.baked[static_cast<char32_t>(extraCodes[i])] = extra[i];
  }
}

const std::vector<std::uint8_t>& TrueTypeFont::sheet() const {
  Bake();
  return m_sheet;
}

BakedGlyph TrueTypeFont::Glyph(char32_t c, bool bold) const {
  Bake();
  const Face& face = FaceOf(bold);
  auto it = face.baked.find(c);
  // Characters outside the sheet are drawn as a question mark. If that is missing too, the empty
  // glyph is returned with `present` false.
  if (it == face.baked.end()) it = face.baked.find(U'?');
  BakedGlyph g;
  if (it == face.baked.end()) return g;
  const stbtt_packedchar& pc = it->second;
  const float w = static_cast<float>(kSheetSize), h = static_cast<float>(2 * kSheetSize);
  g.x0 = pc.xoff;
  g.y0 = pc.yoff;
  g.x1 = pc.xoff2;
  g.y1 = pc.yoff2;
  g.u0 = pc.x0 / w;
  g.v0 = pc.y0 / h;
  g.u1 = pc.x1 / w;
  g.v1 = pc.y1 / h;
  // Compares x because the shift for the bold half changes only y, so a record that was never
  // packed still has equal x values.
  g.present = pc.x1 > pc.x0;
  return g;
}

}  // namespace engine
