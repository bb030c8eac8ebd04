#pragma once
// CashManager: the player's cash. Declared with the members the framework calls; the award is
// not built yet (CashManager.cpp).

#include "engine/core/Ref.h"
#include "game/framework/MonoBase.h"

class CashManager : public MonoBase {
  ENGINE_COMPONENT(CashManager)

 public:
  /// The instance, set when it starts.
  static engine::Ref<CashManager> lastInstance;

  /// The stored amount must be read again before the next answer.
  static inline bool cacheDirty = true;
  static inline float cachedVal = 0;

  CashManager() = default;

  /// The stored cash ("playerCash"), read through a small cache and rounded up.
  static int playerCash();
  /// Stores the cash and flushes the store at once.
  static void SetplayerCash(int value);

  /// Awards `inVal` cash with its sound, flash and sparkles.
  static void CashRoutine(int inVal);

 protected:
  /// The award itself. Not built yet: does nothing; virtual so tests can record it.
  virtual void Award(int inVal);
  void Start() override;
};
