#pragma once
// The cross-promotion data: the catalogue as the promo server sends it (JSON) and the promo
// record kept between runs (MS-NRBF, Base64 of the serializer's whole buffer, under the
// class and member names the stored form has always used).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/formats/Result.h"

/// One catalogue entry. Absent members stay unset.
struct JsonSlotData {
  std::optional<std::string> slotid;  ///< slot number and letter, "1a"
  std::optional<int32_t> adid;
  int64_t updatetime = 0;             ///< the server's change stamp
  bool active = false;
  std::optional<std::string> adurl;   ///< the game's store page
  std::optional<std::string> imgurl;  ///< the static image
  std::string animated_imgurl;        ///< optional animated PNG
  /// Why a member could not be read (a wrong type, a number out of range); empty when fine.
  std::string error;
};

struct JsonFileData {
  std::vector<JsonSlotData> slots;
};

/// Largest catalogue text read, and most entries taken from it.
constexpr std::size_t kMaxCatalogueBytes = 1u << 20;
constexpr std::size_t kMaxCatalogueEntries = 256;

/// Parses a catalogue; fails on text that is not JSON, and with "no object" or "no slots" when
/// it has no object or no slots array (the caller's log lines tell them apart).
engine::Result<JsonFileData> ParseCatalogue(std::string_view text);

struct AdData {
  int32_t adUniqueId = 0;
  char16_t slotChar = 0;
  std::string fileName;
  bool hasAnimatedImage = false;
  bool isTextureFileCached = false;
  bool isTextureReady = false;
  bool isInstalled = false;
  bool isSelf = false;
  bool isActive = false;
  bool isDownloading = false;
  int64_t lastUpdated = 0;
  int64_t newUpdateTime = 0;
  std::string imgUrl;
  std::string adUrl;
  std::string packageName;
  int32_t adTextureId = -1;  ///< index into the images loaded this run; -1 when none

  bool operator==(const AdData&) const = default;
};

struct AdSlotData {
  int32_t slotInt = 0;  ///< the IASAdSize number
  std::vector<AdData> advert;
  int32_t lastSlotId = 0;        ///< index of the rotating ad last chosen
  int32_t lastBackscreenId = 0;  ///< index where the back-key screen's extra ads start

  bool operator==(const AdSlotData&) const = default;
};

struct AdJsonFileData {
  std::vector<AdSlotData> slotInts;

  bool operator==(const AdJsonFileData&) const = default;
};

/// The serializer's whole buffer for the record (zero tail included); fails with the reason.
engine::Result<std::vector<uint8_t>> SerializeAdRecord(const AdJsonFileData& data);
/// Reads a record from serialized bytes; fails when the graph is not shaped like one.
engine::Result<AdJsonFileData> DeserializeAdRecord(const std::vector<uint8_t>& bytes);
