/*
 * Stores each share request, then either reports failure or logs one line describing the request
 * and reports success.
 */
#include "engine/services/desktop/ShareSheetStandIn.h"

#include "engine/core/Log.h"

namespace engine {

bool ShareSheetStandIn::Share(const ShareRequest& request) {
  // Stored before the failure check, so failed shares show up too.
  m_shared.push_back(request);
  if (m_fails) return false;
  std::string line = "share sheet (" + request.mimeType + (request.useChooser ? ", chooser \"" + request.chooserTitle + "\"" : "") +
                     "): subject \"" + request.subject + "\", text \"" + request.text + "\"";
  if (!request.imagePath.empty()) line += ", image " + request.imagePath;
  Log::Info("services", line);
  return true;
}

}  // namespace engine
