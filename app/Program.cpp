#include "app/Program.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <thread>

#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/core/Runtime.h"
#include "engine/storage/DataFolder.h"

namespace zindle::app {
namespace {

volatile std::sig_atomic_t g_interrupted = 0;
void OnSignal(int) { g_interrupted = 1; }

class QuitOnSignal final : public engine::RuntimeSystem {
 public:
  void FrameStart(engine::Runtime& runtime) override {
    if (g_interrupted) runtime.Quit();
  }
};

}  // namespace

int RunProgram(const Options& options) {
  engine::DataFolder data(options.dataDir.empty() ? engine::DataFolder::DefaultRoot() : options.dataDir);
  if (!data.EnsureExists()) {
    std::fprintf(stderr, "zindle: cannot create the data folder %s\n", data.Root().c_str());
    return 1;
  }
  engine::Log::OpenFile(data.PathOf("zindle.log"));
  engine::Log::Info("app", "data folder " + data.Root());
  if (options.seed) engine::Random::InitState(*options.seed);

  std::signal(SIGINT, OnSignal);
  std::signal(SIGTERM, OnSignal);

  engine::Runtime runtime;
  runtime.AddSystem(std::make_shared<QuitOnSignal>());
  runtime.targetFrameRate = 60;
  runtime.Build(BuildStartScene);

  if (options.frames || options.seconds) {
    // A bounded run steps fixed 1/60 s frames so that it is repeatable.
    const double frameDt = 1.0 / 60.0;
    long long frames = options.frames ? *options.frames : static_cast<long long>(*options.seconds / frameDt + 0.5);
    for (long long i = 0; i < frames && !runtime.hasQuit(); ++i) runtime.Frame(frameDt);
  } else {
    engine::SystemClock clock;
    runtime.RunUntilQuit(clock, [](double s) { std::this_thread::sleep_for(std::chrono::duration<double>(s)); });
  }
  // Quit as the player would, so quit callbacks run.
  if (!runtime.hasQuit()) {
    runtime.Quit();
    runtime.Frame(0);
  }
  engine::Log::Info("app", "quit");
  engine::Log::CloseFile();
  return 0;
}

}  // namespace zindle::app
