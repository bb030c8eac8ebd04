// A screen of 2,000 widgets (20 panels of 90 sprites and 10 labels, some anchored) in which
// 200 labels change their text every frame. Reports the time of one UI update: the new texts,
// the root's pass (anchors and text layout) and, in the second case, the draw list as well.

#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "engine/core/Log.h"
#include "engine/core/Runtime.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIPanel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UISprite.h"

using namespace engine;

namespace {

// The root and label pointers refer to objects in the scene that runtime holds, so use them only
// while this Screen lives.
struct Screen {
  Runtime runtime;
  UIRoot* root = nullptr;
  std::vector<UILabel*> labels;

  Screen() {
    Log::SetStderr(false);
    auto atlas = std::make_shared<UIAtlas>("hud");
    atlas->AddSprite({"button", 0, 0, 64, 64});
    runtime.Build([&](Scene& s) {
      root = s.CreateObject("UI Root")->AddComponent<UIRoot>();
      for (int p = 0; p < 20; ++p) {
        auto* panelObj = s.CreateObject("panel", root->transform());
        panelObj->AddComponent<UIPanel>()->SetDepth(p);
        for (int i = 0; i < 90; ++i) {
          auto* o = s.CreateObject("sprite", panelObj->transform());
          // Neither remainder wraps for i below 90, so the sprites of a panel lie along one
          // diagonal: i = 0 gives (-600, -350) and i = 89 gives (1157 - 600, 623 - 350) = (557,
          // 273).
          o->transform()->SetLocalPosition({static_cast<float>(i * 13 % 1200 - 600), static_cast<float>(i * 7 % 700 - 350), 0});
          auto* sprite = o->AddComponent<UISprite>();
          sprite->SetAtlas(atlas);
          sprite->SetSpriteName("button");
          sprite->SetDepth(i);
          // Nine sprites in each panel, 180 in all, are tied to the root's transform, so the pass
          // has anchors to resolve.
          if (i % 10 == 0) sprite->SetAnchor(root->transform(), 10, 10, -10, -10);
          if (i % 5 == 0) o->AddComponent<BoxCollider2D>();
        }
        for (int i = 0; i < 10; ++i) {
          auto* o = s.CreateObject("label", panelObj->transform());
          auto* label = o->AddComponent<UILabel>();
          label->SetDimensions(300, 60);
          label->SetOverflowMethod(UILabel::Overflow::ShrinkContent);
          labels.push_back(label);
        }
      }
    });
    // One frame runs before any timing, so first-frame work stays out of the measured loops.
    runtime.Frame(0.016);
  }

  // Callers pass a new frame number each time, so a label's text differs from its previous one:
  // label 5 shows 6 in frame 1 and 7 in frame 2.
  void ChangeTexts(int frame) {
    for (std::size_t i = 0; i < labels.size(); ++i)
      labels[i]->SetText("[b]Speed:[/b] " + std::to_string(frame + static_cast<int>(i)) + " mph [FFEE00]:coin: x 300[-]");
  }
};

void BM_UIUpdate(benchmark::State& state) {
  Screen screen;
  int frame = 0;
  for (auto _ : state) {
    screen.ChangeTexts(++frame);
    screen.root->UpdatePass();
  }
  state.counters["widgets"] = static_cast<double>(screen.root->widgets().size());
}
BENCHMARK(BM_UIUpdate)->Unit(benchmark::kMicrosecond);

// One list is filled again in each iteration, and the items counter reads what the last build left
// in it.
void BM_UIUpdateAndDrawList(benchmark::State& state) {
  Screen screen;
  UIDrawList list;
  int frame = 0;
  for (auto _ : state) {
    screen.ChangeTexts(++frame);
    screen.root->UpdatePass();
    screen.root->BuildDrawList(list);
    benchmark::DoNotOptimize(list.data());
  }
  state.counters["items"] = static_cast<double>(list.size());
}
BENCHMARK(BM_UIUpdateAndDrawList)->Unit(benchmark::kMicrosecond);

}  // namespace
