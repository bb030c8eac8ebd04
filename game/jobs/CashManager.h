#pragma once
// CashManager: the player's cash, one number in the key-value store. Every earner and spender
// goes through its static operations, which work without an instance: reads come through a
// small cache, every write is flushed at once (so an award survives a crash right after it),
// and an award plays its sound, flashes "+N" and sends the cash sparkles flying.

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class CashManager : public MonoBase {
  ENGINE_COMPONENT(CashManager)

 public:
  static constexpr const char* kCashKey = "playerCash";              // float; absent is 0
  static constexpr const char* kEnoughCashKey = "hashadenoughcash";  // int; 1 once above 300

  /// The instance, set when it starts.
  static engine::Ref<CashManager> lastInstance;
  /// The cached amount must be read from the store again.
  static inline bool cacheDirty = true;
  static inline float cachedVal = 0;

  /// A copy of cachedVal for inspection.
  float editorReadValue = 0;

  CashManager() = default;

  /// The stored cash, rounded up.
  static int playerCash();
  /// Stores and flushes; above 300 also marks "hashadenoughcash".
  static void SetplayerCash(int value);
  static bool hasHadEnoughCash();
  /// Stores 1 whatever the value given.
  static void SethasHadEnoughCash(bool value);

  /// Awards `inVal` cash with its sound, flash and sparkles.
  static void CashRoutine(int inVal);

 protected:
  /// The award itself; virtual so tests can record it.
  virtual void Award(int inVal);
  void Start() override;

 private:
  static void PlayAward(int inVal);
  static void ShowFlash(int inVal);
  static void CopyForInspection();
};
