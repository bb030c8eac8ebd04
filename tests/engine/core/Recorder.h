/*
 * Turns the order of engine callbacks into a flat list of strings that a test can compare.
 * Recorders given the same journal append to one vector, so their entries interleave in the order
 * the callbacks ran.
 */
#pragma once
// A behaviour that writes each callback it gets into a shared journal.

#include <string>
#include <vector>

#include "engine/core/Behaviour.h"

namespace zindle::test {

using Journal = std::vector<std::string>;

class Recorder : public engine::Behaviour {
  ENGINE_COMPONENT(Recorder)
 public:
  Recorder(Journal* journal, std::string id, int order = 0) : journal(journal), id(std::move(id)) {
    executionOrder = order;
  }
  // Not owned: it must outlive the recorder, whose OnDestroy still writes to it.
  Journal* journal;
  std::string id;
  // Set to false, it drops the three per-frame entries and keeps the rest.
  bool recordFrames = true;

  void Note(const std::string& what) { journal->push_back(id + "." + what); }
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void OnDisable() override { Note("OnDisable"); }
  void Start() override { Note("Start"); }
  void Update() override {
    if (recordFrames) Note("Update");
  }
  void FixedUpdate() override {
    if (recordFrames) Note("FixedUpdate");
  }
  void LateUpdate() override {
    if (recordFrames) Note("LateUpdate");
  }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnApplicationQuit() override { Note("Quit"); }
  void OnApplicationPause(bool p) override { Note(p ? "Pause" : "Resume"); }
};

}  // namespace zindle::test
