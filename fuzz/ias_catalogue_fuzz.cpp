// libFuzzer target: a downloaded promo catalogue through the JSON reading and the merge into the
// promo record, with and without a cached record. Whatever the catalogue holds, a merged record
// has the two slots, one ad per letter, image links that are http(s), file names of the safe
// character set only, and it must survive its own stored form.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "game/promo/IASCatalogue.h"
#include "game/promo/IASRecords.h"

namespace {

bool SafeFileName(const std::string& name) {
  if (name.empty() || name.size() > 200 || name.find("..") != std::string::npos) return false;
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '_' || c == '-'))
      return false;
  return true;
}

void Check(const AdJsonFileData& record) {
  if (record.slotInts.size() != 2 || record.slotInts[0].slotInt != 1 || record.slotInts[1].slotInt != 2) std::abort();
  for (const AdSlotData& slot : record.slotInts)
    for (std::size_t i = 0; i < slot.advert.size(); ++i) {
      const AdData& ad = slot.advert[i];
      if (!SafeFileName(ad.fileName) || !IsHttpUrl(ad.imgUrl)) std::abort();
      for (std::size_t j = 0; j < i; ++j)
        if (slot.advert[j].slotChar == ad.slotChar) std::abort();
    }
  auto bytes = SerializeAdRecord(record);
  if (!bytes) std::abort();
  auto back = DeserializeAdRecord(bytes.Value());
  if (!back || !(back.Value() == record)) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  auto catalogue = ParseCatalogue(std::string_view(reinterpret_cast<const char*>(data), size));
  if (!catalogue) return 0;
  CatalogueMergeSettings settings;
  settings.bundleId = "com.tarvel.zindle";
  settings.installedApps = {"com.tarvel.bike", ""};
  settings.googlePlay = size % 2 == 0;
  AdJsonFileData first;
  CatalogueMergeResult a = MergeCatalogue(catalogue.Value(), nullptr, settings, first);
  if (!a.complete) return 0;
  Check(first);
  // Again over its own result, as the next run does with the cached record.
  AdJsonFileData second;
  if (MergeCatalogue(catalogue.Value(), &first, settings, second).complete) Check(second);
  return 0;
}
