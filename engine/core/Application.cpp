/*
 * Static access to the settings of the current Runtime. The stored settings are read and written
 * through State(), while the frame rate and Quit go to the Runtime itself. With no runtime,
 * State() falls back to a default record, the frame rate reads -1, and setting it or quitting does
 * nothing.
 */
#include "engine/core/Application.h"

#include "engine/core/Runtime.h"

namespace engine {

ApplicationState& Application::State() {
  if (Runtime* r = Runtime::CurrentOrNull()) return r->application();
  // Shared by the whole process: what a setter writes while no runtime exists stays here and is
  // read back only while none exists.
  static ApplicationState idle;
  return idle;
}

RuntimePlatform Application::platform() { return State().platform; }
void Application::SetPlatform(RuntimePlatform platform) { State().platform = platform; }

bool Application::isEditor() {
  switch (State().platform) {
    case RuntimePlatform::LinuxEditor:
    case RuntimePlatform::WindowsEditor:
    case RuntimePlatform::OSXEditor:
      return true;
    default:
      return false;
  }
}

bool Application::isMobilePlatform() {
  return State().platform == RuntimePlatform::Android || State().platform == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::identifier() { return State().identifier; }
const std::string& Application::productName() { return State().productName; }
const std::string& Application::companyName() { return State().companyName; }
const std::string& Application::version() { return State().version; }
bool Application::runInBackground() { return State().runInBackground; }
void Application::SetRunInBackground(bool value) { State().runInBackground = value; }
int Application::sleepTimeout() { return State().sleepTimeout; }
void Application::SetSleepTimeout(int value) { State().sleepTimeout = value; }

int Application::targetFrameRate() {
  Runtime* r = Runtime::CurrentOrNull();
  return r ? r->targetFrameRate : -1;
}

void Application::SetTargetFrameRate(int fps) {
  // Zero and negative rates are all stored as -1, so setting 0 or -30 reads back as -1.
  if (Runtime* r = Runtime::CurrentOrNull()) r->targetFrameRate = fps <= 0 ? -1 : fps;
}

void Application::Quit() {
  if (Runtime* r = Runtime::CurrentOrNull()) r->Quit();
}

}  // namespace engine
