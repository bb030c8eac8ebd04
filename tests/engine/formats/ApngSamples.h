#pragma once
// Animated PNG files built from plain sample arrays, and a reference composition of them, for the
// decoder's tests, fuzz seeds and benchmarks. Both are written apart from the decoder: the writer
// filters rows the forward way and compresses with zlib's own stream; the reference keeps 2-D
// canvases and applies dispose the way players do (save before drawing, restore after).

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "engine/formats/Checksum.h"
#include "engine/formats/Deflate.h"

namespace zindle::test::apng_samples {

struct Frame {
  int x = 0, y = 0, w = 0, h = 0;  // region on the canvas, px
  uint16_t delayNum = 1, delayDen = 10;
  uint8_t dispose = 0;  // 0 none, 1 background, 2 previous
  uint8_t blend = 0;    // 0 source, 1 over
  std::vector<uint8_t> samples;  // w x h x bpp, rows top to bottom
  std::vector<uint8_t> filters = {0, 1, 2, 3, 4};  // filter type of row r: filters[r % size]
  int chunks = 1;  // image data split over this many IDAT / fdAT chunks
};

struct Image {
  int width = 0, height = 0;
  uint8_t colorType = 6;
  uint8_t bitDepth = 8;
  uint8_t interlace = 0;
  std::vector<uint8_t> plte;  // written when not empty
  std::vector<uint8_t> trns;
  bool hasTrns = false;
  std::vector<Frame> frames;  // frame 0 is the IDAT image
  std::vector<uint8_t> zlibHeader = {0x78, 0x9C};  // replaces the stream's header bytes when set
  bool writeIend = true;
};

inline int Bpp(uint8_t colorType) {
  switch (colorType) {
    case 0: return 1;
    case 2: return 3;
    case 3: return 1;
    case 4: return 2;
    case 6: return 4;
  }
  return 0;
}

inline void PutU32(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
inline void PutU16(std::vector<uint8_t>& out, uint16_t v) {
  out.push_back(uint8_t(v >> 8));
  out.push_back(uint8_t(v));
}

inline void PutChunk(std::vector<uint8_t>& out, const std::string& type, const std::vector<uint8_t>& data) {
  PutU32(out, uint32_t(data.size()));
  std::vector<uint8_t> body(type.begin(), type.end());
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  PutU32(out, engine::Crc32(body));
}

inline int PaethRef(int a, int b, int c) {
  int p = a + b - c;
  int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
  if (pa <= pb && pa <= pc) return a;
  return pb <= pc ? b : c;
}

/// Scanlines of one frame with the forward filters.
inline std::vector<uint8_t> Filter(const Frame& f, int bpp) {
  std::vector<uint8_t> out;
  size_t rowBytes = size_t(f.w) * bpp;
  for (int r = 0; r < f.h; ++r) {
    uint8_t type = f.filters[size_t(r) % f.filters.size()];
    out.push_back(type);
    const uint8_t* cur = f.samples.data() + r * rowBytes;
    const uint8_t* up = r > 0 ? cur - rowBytes : nullptr;
    for (size_t i = 0; i < rowBytes; ++i) {
      int a = i >= size_t(bpp) ? cur[i - bpp] : 0;
      int b = up ? up[i] : 0;
      int c = (up && i >= size_t(bpp)) ? up[i - bpp] : 0;
      int pred = 0;
      if (type == 1) pred = a;
      if (type == 2) pred = b;
      if (type == 3) pred = (a + b) / 2;
      if (type == 4) pred = PaethRef(a, b, c);
      out.push_back(uint8_t(cur[i] - pred));
    }
  }
  return out;
}

inline std::vector<uint8_t> Write(const Image& img) {
  std::vector<uint8_t> out = {137, 80, 78, 71, 13, 10, 26, 10};
  std::vector<uint8_t> ihdr;
  PutU32(ihdr, uint32_t(img.width));
  PutU32(ihdr, uint32_t(img.height));
  ihdr.insert(ihdr.end(), {img.bitDepth, img.colorType, 0, 0, img.interlace});
  PutChunk(out, "IHDR", ihdr);
  std::vector<uint8_t> actl;
  PutU32(actl, uint32_t(img.frames.size()));
  PutU32(actl, 0);
  PutChunk(out, "acTL", actl);
  if (!img.plte.empty()) PutChunk(out, "PLTE", img.plte);
  if (img.hasTrns) PutChunk(out, "tRNS", img.trns);
  uint32_t seq = 0;
  int bpp = Bpp(img.colorType);
  for (size_t i = 0; i < img.frames.size(); ++i) {
    const Frame& f = img.frames[i];
    std::vector<uint8_t> fctl;
    PutU32(fctl, seq++);
    PutU32(fctl, uint32_t(f.w));
    PutU32(fctl, uint32_t(f.h));
    PutU32(fctl, uint32_t(f.x));
    PutU32(fctl, uint32_t(f.y));
    PutU16(fctl, f.delayNum);
    PutU16(fctl, f.delayDen);
    fctl.push_back(f.dispose);
    fctl.push_back(f.blend);
    PutChunk(out, "fcTL", fctl);
    std::vector<uint8_t> stream = engine::ZlibCompress(Filter(f, bpp));
    if (img.zlibHeader.size() == 2) std::copy(img.zlibHeader.begin(), img.zlibHeader.end(), stream.begin());
    size_t pieces = size_t(std::max(1, f.chunks));
    size_t step = (stream.size() + pieces - 1) / pieces;
    for (size_t at = 0; at < stream.size(); at += step) {
      std::vector<uint8_t> piece(stream.begin() + at, stream.begin() + std::min(stream.size(), at + step));
      if (i == 0) {
        PutChunk(out, "IDAT", piece);
      } else {
        std::vector<uint8_t> fdat;
        PutU32(fdat, seq++);
        fdat.insert(fdat.end(), piece.begin(), piece.end());
        PutChunk(out, "fdAT", fdat);
      }
    }
  }
  if (img.writeIend) PutChunk(out, "IEND", {});
  return out;
}

/// RGBA of one pixel of samples, as a PNG viewer shows it.
inline void ToRgba(const Image& img, const uint8_t* px, uint8_t* rgba) {
  const auto& t = img.trns;
  auto key16 = [&](size_t i) { return int(t[i] << 8 | t[i + 1]); };
  switch (img.colorType) {
    case 0:
      rgba[0] = rgba[1] = rgba[2] = px[0];
      rgba[3] = (img.hasTrns && t.size() >= 2 && px[0] == key16(0)) ? 0 : 255;
      break;
    case 2:
      std::copy(px, px + 3, rgba);
      rgba[3] = (img.hasTrns && t.size() >= 6 && px[0] == key16(0) && px[1] == key16(2) && px[2] == key16(4)) ? 0
                                                                                                              : 255;
      break;
    case 3:
      std::copy(img.plte.begin() + px[0] * 3, img.plte.begin() + px[0] * 3 + 3, rgba);
      rgba[3] = (img.hasTrns && px[0] < t.size()) ? t[px[0]] : 255;
      break;
    case 4:
      rgba[0] = rgba[1] = rgba[2] = px[0];
      rgba[3] = px[1];
      break;
    case 6:
      std::copy(px, px + 4, rgba);
      break;
  }
}

/// The canvas after each frame, as RGBA rows top to bottom.
inline std::vector<std::vector<uint8_t>> Reference(const Image& img) {
  int bpp = Bpp(img.colorType);
  size_t n = size_t(img.width) * img.height;
  std::vector<uint8_t> canvas(n * bpp, 0);
  std::vector<std::vector<uint8_t>> out;
  for (size_t i = 0; i < img.frames.size(); ++i) {
    const Frame& f = img.frames[i];
    std::vector<uint8_t> before = canvas;
    for (int r = 0; r < f.h; ++r) {
      for (int c = 0; c < f.w; ++c) {
        const uint8_t* src = &f.samples[(size_t(r) * f.w + c) * bpp];
        uint8_t* dst = &canvas[(size_t(f.y + r) * img.width + f.x + c) * bpp];
        uint8_t rgba[4];
        ToRgba(img, src, rgba);
        int alpha = rgba[3];
        bool keyed = img.colorType == 0 || img.colorType == 2 || img.colorType == 3;
        if (f.blend == 0 || alpha == 255 || (keyed && alpha != 0)) {
          std::copy(src, src + bpp, dst);
        } else if (alpha != 0) {
          double s = alpha / 255.0, d = dst[bpp - 1] / 255.0, a = s + d * (1 - s);
          for (int k = 0; k < bpp - 1; ++k)
            dst[k] = uint8_t(std::lround(a > 0 ? (src[k] / 255.0 * s + dst[k] / 255.0 * d * (1 - s)) / a * 255 : 0));
          dst[bpp - 1] = uint8_t(std::lround(a * 255));
        }
      }
    }
    std::vector<uint8_t> rgba(n * 4);
    for (size_t p = 0; p < n; ++p) ToRgba(img, &canvas[p * bpp], &rgba[p * 4]);
    out.push_back(rgba);
    // Dispose for the next frame; "previous" on the first frame clears like "background".
    uint8_t dispose = f.dispose == 2 && i == 0 ? 1 : f.dispose;
    if (dispose == 1) {
      for (int r = 0; r < f.h; ++r)
        std::fill_n(&canvas[(size_t(f.y + r) * img.width + f.x) * bpp], size_t(f.w) * bpp, 0);
    } else if (dispose == 2) {
      canvas = before;
    }
  }
  return out;
}

/// Deterministic sample bytes (a small linear congruential sequence).
inline std::vector<uint8_t> Noise(size_t count, uint32_t seed, int modulo = 256) {
  std::vector<uint8_t> out(count);
  for (auto& b : out) {
    seed = seed * 1664525u + 1013904223u;
    b = uint8_t((seed >> 24) % uint32_t(modulo));
  }
  return out;
}

}  // namespace zindle::test::apng_samples
