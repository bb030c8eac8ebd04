/*
 * Builds a new promo record from a catalogue by checking and copying one entry at a time. The
 * small string functions each check or convert one untrusted field, and MergeCatalogue chains
 * them: slot id first, then image link, package and file name. An ad is found or added by slot
 * number and letter, then compared with the previous record to decide whether its cached image
 * still counts. An unusable entry is skipped, while a bad slot id ends the pass with complete
 * still false. Nothing is kept between calls.
 */
#include "game/promo/IASCatalogue.h"

#include <charconv>

namespace {

bool IsPackageChar(char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '_' || c == '.';
}

char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string LowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out) c = Lower(c);
  return out;
}

// The prefix has to be given in lower case, since only the characters of s are lowered.
bool StartsWithNoCase(std::string_view s, std::string_view prefix) {
  if (s.size() < prefix.size()) return false;
  for (std::size_t i = 0; i < prefix.size(); ++i)
    if (Lower(s[i]) != prefix[i]) return false;
  return true;
}

AdSlotData* SlotOf(AdJsonFileData& data, int number) {
  for (AdSlotData& s : data.slotInts)
    if (s.slotInt == number) return &s;
  return nullptr;
}

const AdSlotData* SlotOf(const AdJsonFileData* data, int number) {
  if (!data) return nullptr;
  for (const AdSlotData& s : data->slotInts)
    if (s.slotInt == number) return &s;
  return nullptr;
}

}  // namespace

// The length limit leaves at most three digits, so the number cannot pass 999. "12c" gives 12 and
// 'c'; "0a" also parses and is refused later by the merge. On failure both outputs stay untouched.
bool ParseSlotId(std::string_view slotid, int& number, char16_t& letter) {
  if (slotid.size() < 2 || slotid.size() > 4) return false;
  char last = slotid.back();
  if (last < 'a' || last > 'z') return false;
  std::string_view digits = slotid.substr(0, slotid.size() - 1);
  for (char c : digits)
    if (c < '0' || c > '9') return false;
  int n = 0;
  auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
  if (ec != std::errc() || end != digits.data() + digits.size()) return false;
  number = n;
  letter = static_cast<char16_t>(last);
  return true;
}

std::string PackageNameOf(std::string_view adurl, bool googlePlay) {
  if (!googlePlay) return std::string(adurl);
  // Only a parameter named exactly "id": it starts the query or follows a "&".
  for (std::size_t at = adurl.find("id="); at != std::string_view::npos; at = adurl.find("id=", at + 1)) {
    // In "?adid=5&id=com.a.b" the first match follows a 'd' and is passed over; the second follows
    // '&' and yields "com.a.b".
    if (at == 0 || (adurl[at - 1] != '?' && adurl[at - 1] != '&')) continue;
    std::size_t start = at + 3;
    std::size_t end = adurl.find_first_of("&?#", start);
    return std::string(adurl.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
  }
  // Without an id parameter the package is empty, which ContainsWholePackage matches with nothing.
  return {};
}

std::string ImageExtensionOf(std::string_view url) {
  // The query is cut off before the last slash and dot are sought, so neither can be picked up
  // from a parameter: "a/b.PNG?v=1.2" gives ".png".
  std::size_t cut = url.find_first_of("?#");
  std::string_view path = url.substr(0, cut);
  std::size_t slash = path.rfind('/');
  std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
  std::size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return {};
  std::string ext = LowerAscii(name.substr(dot));
  for (const char* known : {".png", ".jpg", ".jpeg"})
    if (ext == known) return ext;
  return {};
}

std::string ConvertToSecureProtocol(std::string_view url) {
  std::string out;
  // Each replacement adds one character, so the spare 8 cover eight of them; more only make the
  // string grow.
  out.reserve(url.size() + 8);
  for (std::size_t i = 0; i < url.size();) {
    if (StartsWithNoCase(url.substr(i), "http://")) {
      out += "https://";
      i += 7;
    } else {
      out += url[i++];
    }
  }
  return out;
}

bool IsHttpUrl(std::string_view url) {
  return StartsWithNoCase(url, "http://") || StartsWithNoCase(url, "https://");
}

bool ContainsWholePackage(std::string_view text, std::string_view package) {
  std::string needle = LowerAscii(package);
  while (!needle.empty() && needle.back() == ' ') needle.pop_back();
  while (!needle.empty() && needle.front() == ' ') needle.erase(needle.begin());
  // An empty needle would match an empty text, so a blank bundle id would mark an ad without a
  // package as this app.
  if (needle.empty()) return false;
  std::string hay = LowerAscii(text);
  // The search goes on after a rejected hit: in "com.a.bc com.a.b" the first one runs on into 'c',
  // and the second one counts.
  for (std::size_t at = hay.find(needle); at != std::string::npos; at = hay.find(needle, at + 1)) {
    // The dot is a package character too, so "a.b" is not found in "com.a.b".
    bool before = at == 0 || !IsPackageChar(hay[at - 1]);
    std::size_t end = at + needle.size();
    bool after = end == hay.size() || !IsPackageChar(hay[end]);
    if (before && after) return true;
  }
  return false;
}

CatalogueMergeResult MergeCatalogue(const JsonFileData& catalogue, const AdJsonFileData* previous,
                                    const CatalogueMergeSettings& settings, AdJsonFileData& out,
                                    const MergeLog& log) {
  auto say = [&](const std::string& line, bool error = false) {
    if (log) log(line, error);
  };
  CatalogueMergeResult result;
  out.slotInts.clear();
  // Both slots exist before any entry is read, so a size without ads still has its place in the
  // record and SlotOf finds it.
  for (int size : {1, 2}) out.slotInts.push_back(AdSlotData{size, {}, 0, 0});

  for (const JsonSlotData& entry : catalogue.slots) {
    if (!entry.slotid) {
      say("Missing slot parameter! slotid");
      continue;
    }
    const std::string& slotid = *entry.slotid;
    int number = 0;
    char16_t letter = 0;
    if (!ParseSlotId(slotid, number, letter)) {
      say("Failed to parse slot int from '" + slotid + "'");
      // Slots filled so far stay in out, which is why the caller has to test complete.
      return result;
    }
    if (number < 1) {
      say("Failed to get slotDataIndex!");
      return result;
    }
    AdSlotData* slot = SlotOf(out, number);
    if (!slot) {
      // The record has only the two sizes; entries for other slots are not shown anywhere.
      say("Slot " + slotid + " is outside the promo slots, skipped");
      continue;
    }
    if (!entry.error.empty() || !entry.adid || !entry.adurl) {
      say("Missing slot parameter! " + (entry.error.empty() ? std::string("adid or adurl") : entry.error));
      continue;
    }
    // An animated link wins over the static one, and imgurl is required only when the animated one
    // is absent or not supported.
    bool animated = settings.animatedSupport && !entry.animated_imgurl.empty();
    if (!animated && !entry.imgurl) {
      say("Missing slot parameter! imgurl");
      continue;
    }
    const std::string& link = animated ? entry.animated_imgurl : *entry.imgurl;
    std::string imgUrl = settings.secureLinks ? ConvertToSecureProtocol(link) : link;
    // The extension becomes part of the file name, so only the three known endings get through.
    std::string extension = ImageExtensionOf(imgUrl);
    if (extension.empty() || !IsHttpUrl(imgUrl)) {
      say("Slot " + slotid + " has no usable image link, skipped");
      continue;
    }
    std::string package = PackageNameOf(*entry.adurl, settings.googlePlay);

    // One ad per letter: a repeated slot id overwrites the fields of the earlier ad instead of
    // adding a second one.
    AdData* ad = nullptr;
    for (AdData& d : slot->advert)
      if (d.slotChar == letter) ad = &d;
    if (!ad) {
      slot->advert.push_back(AdData{});
      ad = &slot->advert.back();
      ad->slotChar = letter;
    }
    ad->hasAnimatedImage = animated;
    ad->imgUrl = imgUrl;
    // Slot "1a" with an animated PNG becomes "1a_animated.png", so the static and animated images
    // never share a file name.
    ad->fileName = slotid + (animated ? "_animated" : "") + extension;
    ad->adUniqueId = *entry.adid;
    ad->isSelf = ContainsWholePackage(package, settings.bundleId);
    ad->isActive = entry.active;
    ad->isInstalled = false;
    for (const std::string& installed : settings.installedApps)
      if (ContainsWholePackage(package, installed)) ad->isInstalled = true;
    ad->adUrl = *entry.adurl;
    ad->packageName = package;

    // The cache is matched by letter, so a catalogue that reorders its entries keeps them.
    const AdSlotData* before = SlotOf(previous, number);
    const AdData* was = nullptr;
    if (before)
      for (const AdData& d : before->advert)
        if (d.slotChar == letter) was = &d;
    if (was) {
      // The cached image counts only if it has a stamp, the stamp is not older than the
      // catalogue's and the name is the same. A stored 100 against 100 keeps it, against 101 drops
      // it; a switch from static to animated drops it through the name.
      if (was->lastUpdated != 0 && was->lastUpdated >= entry.updatetime && was->fileName == ad->fileName) {
        ad->isTextureFileCached = was->isTextureFileCached;
        ad->lastUpdated = was->lastUpdated;
      } else {
        ad->isTextureFileCached = false;
        say("Slot " + slotid + "has changed! We will download new IAS ad data..");
      }
      // The rotation comes over through a matching letter, so a slot whose letters are all new
      // starts at 0.
      slot->lastSlotId = before->lastSlotId;
      slot->lastBackscreenId = before->lastBackscreenId;
    } else {
      say("Slot " + slotid + " does not yet have cached data stored..");
      result.anyNew = true;
    }
    // The catalogue's stamp is held apart from lastUpdated, which this pass only copies from the
    // previous record.
    ad->newUpdateTime = entry.updatetime;
  }
  result.complete = true;
  return result;
}
