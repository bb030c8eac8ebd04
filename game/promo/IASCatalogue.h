#pragma once
// The catalogue merge: a downloaded catalogue and the cached record become the new promo record.
// Everything in the catalogue is untrusted, so each field that ends up in a file name, a package
// test or a link is checked here, and a pass that cannot finish hands back a flag instead of a
// half-built record.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "game/promo/IASRecords.h"

struct CatalogueMergeSettings {
  bool googlePlay = true;               ///< package names come from the store link's "id="
  std::string bundleId;                 ///< this app
  std::vector<std::string> installedApps;  ///< lower-case package names
  bool animatedSupport = true;
  char16_t firstLetter = u'a';          ///< slotIdDecimalOffset
  bool secureLinks = true;              ///< image links made https (false: a local plain-http server)
};

struct CatalogueMergeResult {
  bool complete = false;  ///< false: a bad slot id ended the pass; the record must not be used
  bool anyNew = false;    ///< an entry had no cached data: a first launch
};

/// Diagnostic lines (error = false) and errors of the merge.
using MergeLog = std::function<void(const std::string& line, bool error)>;

/// Fills `out` (emptied first, then slots 1 and 2) from `catalogue`, carrying cache flags and
/// the rotation over from `previous` (may be null).
CatalogueMergeResult MergeCatalogue(const JsonFileData& catalogue, const AdJsonFileData* previous,
                                    const CatalogueMergeSettings& settings, AdJsonFileData& out,
                                    const MergeLog& log = {});

/// A slot id of 1 to 3 digits and one letter from 'a' to 'z', nothing else ("1a", "12c").
bool ParseSlotId(std::string_view slotid, int& number, char16_t& letter);
/// The "id=" query parameter of a store link (the whole parameter name, never "adid="), or
/// the whole link on other stores.
std::string PackageNameOf(std::string_view adurl, bool googlePlay);
/// ".png", ".jpg" or ".jpeg" from the URL's last path segment; empty for any other.
std::string ImageExtensionOf(std::string_view url);
/// Every "http://", in any letter case, becomes "https://".
std::string ConvertToSecureProtocol(std::string_view url);
/// True when `url` is an http or https link (any letter case).
bool IsHttpUrl(std::string_view url);
/// True when `package` (non-blank) occurs in `text` as a whole package name, not inside a
/// longer one ("com.a.b" is not in "com.a.bc").
bool ContainsWholePackage(std::string_view text, std::string_view package);
