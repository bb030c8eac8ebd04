#pragma once
// A run of the promo feed against the local promo server: the service hub with a scripted link
// state, a recording link opener and the support library behind a fake Java bridge, a scratch
// data folder, and the store and promo managers pointed at the server.

#include <algorithm>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/SceneObject.h"
#include "engine/services/testing/FakeJavaBridge.h"
#include "engine/services/testing/NetworkStatusStandIn.h"
#include "engine/services/testing/RecordingUrlOpener.h"
#include "game/content/FeedbackContent.h"
#include "game/framework/platform/CrossPlatformManager.h"
#include "game/framework/platform/GameDataFolder.h"
#include "game/promo/IASHttp.h"
#include "game/promo/IAS_Manager.h"
#include "tests/game/framework/platform/PlatformFixture.h"
#include "tests/support/ApngWriter.h"
#include "tests/support/PromoServer.h"
#include "tests/support/TempDir.h"

namespace zindle::test {

class PromoFixture : public PlatformFixture {
 protected:
  PromoServer server;
  TempDir folder{"zindle-promo"};
  std::shared_ptr<engine::RecordingUrlOpener> urls = std::make_shared<engine::RecordingUrlOpener>();
  std::shared_ptr<engine::NetworkStatusStandIn> network = std::make_shared<engine::NetworkStatusStandIn>();
  std::shared_ptr<engine::FakeJavaBridge> java = std::make_shared<engine::FakeJavaBridge>();
  content::PlatformServices services;
  IAS_Manager* manager = nullptr;
  std::vector<std::string> heard;  // the manager's static events, in order

  PromoFixture() {
    for (const char* name : {"http_proxy", "HTTP_PROXY", "https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"})
      ::unsetenv(name);
    GameDataFolder::Attach(runtime, folder.Path());
    hub->SetUrls(urls);
    hub->SetNetwork(network);
    hub->SetJava(java);
    Installed({});
    Listen();
  }
  void Listen() {
    IAS_Manager::OnIASDataReady.Add(this, [this] { heard.push_back("data ready"); });
    IAS_Manager::OnIASForceReset.Add(this, [this] { heard.push_back("force reset"); });
  }
  /// Ends this run of the game and starts the next on the same store, folder and server.
  void NextRun() {
    runtime.scene().Clear();
    ResetGameStatics();
    Listen();
    heard.clear();
    manager = nullptr;
  }
  /// A record as the next run reads it back: images of this run are gone.
  static AdJsonFileData AsReadBack(AdJsonFileData data) {
    for (AdSlotData& slot : data.slotInts)
      for (AdData& ad : slot.advert) {
        ad.adTextureId = -1;
        ad.isTextureReady = false;
        ad.isDownloading = false;
      }
    return data;
  }
  ~PromoFixture() override {
    IAS_Manager::OnIASDataReady.Remove(this);
    IAS_Manager::OnIASForceReset.Remove(this);
  }

  /// The packages the support library reports as installed.
  void Installed(std::vector<std::string> packages) {
    engine::SupportLibraryAnswers answers;
    answers.installedPackages = std::move(packages);
    engine::HostSupportLibrary(*java, answers);
  }

  /// The store and promo managers, the promo one pointed at the local server. `extra` adds
  /// objects to the same scene (widgets).
  void BuildPromo(CrossPlatformManager::AndroidStore store = CrossPlatformManager::AndroidStore::GooglePlay,
                  const std::function<void(engine::Scene&)>& extra = {}) {
    Build([&](engine::Scene& s) {
      services = content::BuildPlatformServices(s, nullptr, store);
      manager = s.CreateObject("IAS_Manager")->AddComponent<IAS_Manager>();
      manager->promoServerHost = server.Host();
      manager->siblingPromoServerHost = server.Host();
      manager->useSecureProtocol = false;
      manager->advancedLogging = true;
      if (extra) extra(s);
    });
  }

  /// Steps frames until `done` holds (at most `maxFrames`), waiting for HTTP answers between
  /// frames rather than spinning.
  bool StepUntil(const std::function<bool()>& done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames; ++i) {
      if (done()) return true;
      if (manager && manager->Http().InFlight() > 0) manager->Http().WaitForAnswer(10);
      Step(1);
    }
    return done();
  }
  /// Steps until no request is in flight and `frames` more frames have run.
  void Settle(int frames = 30) {
    StepUntil([this] { return !manager || manager->Http().InFlight() == 0; });
    for (int i = 0; i < frames; ++i) {
      if (manager && manager->Http().InFlight() > 0) manager->Http().WaitForAnswer(10);
      Step(1);
    }
  }
  bool Heard(const std::string& what) const { return std::find(heard.begin(), heard.end(), what) != heard.end(); }

  /// The catalogue the default store gets (4: GooglePlay, an app id outside the maker's).
  void Serve(const std::vector<std::string>& entries, int number = 4) {
    server.SetCatalogue(number, PromoServer::Catalogue(entries));
  }
  std::string StoreLink(const std::string& package) const {
    return "https://play.google.com/store/apps/details?id=" + package + "&hl=en";
  }
  /// An entry "<slotid>" for package com.tarvel.<name> with a served square PNG of `name`.
  std::string Game(const std::string& slotid, int adid, const std::string& name, long long updated = 100,
                   bool active = true) {
    server.SetImage(name + ".png", SolidPng(16, 16, static_cast<uint8_t>(adid * 40), 90, 200));
    return PromoServer::Entry(slotid, adid, updated, active, StoreLink("com.tarvel." + name),
                              server.ImageUrl(name + ".png"));
  }

  /// Files in the data folder, sorted.
  std::vector<std::string> Files() const {
    std::vector<std::string> names;
    for (const auto& e : std::filesystem::directory_iterator(folder.Path()))
      if (e.is_regular_file()) names.push_back(e.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
  }
};

}  // namespace zindle::test
