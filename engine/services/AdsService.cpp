/*
 * Holds the common parts of the ad service: display names for its enums and sizes, the adapter
 * states, and the handlers of full-screen ads and banners. Setters store a handler under the
 * object's lock, and the matching Raise method copies it out and calls it after unlocking. Adapter
 * states have a lock of their own and leave the class as copies.
 */
#include "engine/services/AdsService.h"

namespace engine {

std::string_view AdKindName(AdKind kind) {
  switch (kind) {
    case AdKind::Interstitial: return "interstitial";
    case AdKind::Rewarded: return "rewarded";
    case AdKind::RewardedInterstitial: return "rewarded interstitial";
    case AdKind::Banner: return "banner";
  }
  // Reached only by a value outside the enum, which gets the first name instead of an empty one.
  return "interstitial";
}

std::string AdError::ToString() const {
  return "Code: " + std::to_string(code) + ", Message: " + message + ", Domain: " + domain;
}

std::string_view AdPositionName(AdPosition position) {
  switch (position) {
    case AdPosition::Top: return "Top";
    case AdPosition::Bottom: return "Bottom";
    case AdPosition::TopLeft: return "TopLeft";
    case AdPosition::TopRight: return "TopRight";
    case AdPosition::BottomLeft: return "BottomLeft";
    case AdPosition::BottomRight: return "BottomRight";
    case AdPosition::Center: return "Center";
  }
  return "Top";
}

std::string AdSize::ToString() const {
  switch (type) {
    case Type::SmartBanner: return "SmartBanner";
    case Type::AnchoredAdaptive:
      // A width of kFullWidth is a marker, so it is written as a word instead of a number.
      return "Adaptive(" + (width == kFullWidth ? std::string("FullWidth") : std::to_string(width)) + ")";
    case Type::Standard: break;
  }
  // Standard sizes come here, for example "320x50".
  return std::to_string(width) + "x" + std::to_string(height);
}

// ----------------------------------------------------------------------------

InitializationStatus::InitializationStatus(std::vector<AdapterStatus> adapters) : m_adapters(std::move(adapters)) {}

// Returns a copy, so the caller can go through it without the lock while SetAdapterState changes
// the original.
std::vector<AdapterStatus> InitializationStatus::AdapterStatusMap() const {
  std::lock_guard lock(m_mutex);
  return m_adapters;
}

std::optional<AdapterStatus> InitializationStatus::FindAdapter(std::string_view name) const {
  std::lock_guard lock(m_mutex);
  for (const AdapterStatus& adapter : m_adapters) {
    // The first entry with the name wins, copied while the lock is held.
    if (adapter.name == name) return adapter;
  }
  return std::nullopt;
}

void InitializationStatus::SetAdapterState(std::string_view name, AdapterState state, std::string_view description) {
  std::lock_guard lock(m_mutex);
  for (AdapterStatus& adapter : m_adapters) {
    // Goes on after a match, so entries sharing a name are all updated. An unknown name changes
    // nothing and adds no entry.
    if (adapter.name != name) continue;
    adapter.initializationState = state;
    adapter.description = std::string(description);
  }
}

// ----------------------------------------------------------------------------

void FullScreenAd::SetOnOpened(Handler handler) {
  // A new handler replaces the previous one; an empty one turns the event off, as RaiseOpened
  // checks before calling.
  std::lock_guard lock(m_handlerMutex);
  m_onOpened = std::move(handler);
}

void FullScreenAd::SetOnClosed(Handler handler) {
  std::lock_guard lock(m_handlerMutex);
  m_onClosed = std::move(handler);
}

void FullScreenAd::SetOnFailedToShow(ErrorHandler handler) {
  std::lock_guard lock(m_handlerMutex);
  m_onFailedToShow = std::move(handler);
}

// Handlers are copied out so that one may replace itself while it runs.
void FullScreenAd::RaiseOpened() {
  Handler handler;
  {
    std::lock_guard lock(m_handlerMutex);
    handler = m_onOpened;
  }
  // Called outside the lock, so the handler can use the setters of this ad without blocking on
  // itself. A replacement set meanwhile takes effect from the next raise.
  if (handler) handler();
}

void FullScreenAd::RaiseClosed() {
  Handler handler;
  {
    std::lock_guard lock(m_handlerMutex);
    handler = m_onClosed;
  }
  if (handler) handler();
}

void FullScreenAd::RaiseFailedToShow(const AdError& error) {
  ErrorHandler handler;
  {
    std::lock_guard lock(m_handlerMutex);
    handler = m_onFailedToShow;
  }
  // The handler gets the caller's error by way of this call, and with no handler set the failure
  // passes silently.
  if (handler) handler(error);
}

// Banners follow the same pattern as full-screen ads, with one lock for both of their handlers.
void BannerView::SetOnLoaded(Handler handler) {
  std::lock_guard lock(m_handlerMutex);
  m_onLoaded = std::move(handler);
}

void BannerView::SetOnLoadFailed(ErrorHandler handler) {
  std::lock_guard lock(m_handlerMutex);
  m_onLoadFailed = std::move(handler);
}

void BannerView::RaiseLoaded() {
  Handler handler;
  {
    std::lock_guard lock(m_handlerMutex);
    handler = m_onLoaded;
  }
  // The local copy keeps the handler alive through the call even if it is replaced in the middle.
  if (handler) handler();
}

void BannerView::RaiseLoadFailed(const AdError& error) {
  ErrorHandler handler;
  {
    std::lock_guard lock(m_handlerMutex);
    handler = m_onLoadFailed;
  }
  if (handler) handler(error);
}

}  // namespace engine
