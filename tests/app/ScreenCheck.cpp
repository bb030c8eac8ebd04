/*
 * Measures what a UI root would draw and turns layout problems into lines of text. A check builds
 * a fresh draw list from the root, reduces its labels, pictures and pointer targets to upright
 * rectangles in window pixels, and compares those with the window, with each other or with a
 * captured frame. A caption's index in that list doubles as its depth, so it is valid only with
 * the list it was collected from. Rectangles have their origin at the bottom left while image rows
 * run from the top, so only the pixel lookup flips y. Nothing is kept between calls, and an empty
 * result means no fault was found.
 */
#include "tests/app/ScreenCheck.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <utility>

#include "engine/core/Behaviour.h"
#include "engine/core/Runtime.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/render/gl/SpriteArt.h"
#include "engine/ui/BoxCollider2D.h"
#include "engine/ui/UIDrawList.h"
#include "engine/ui/UIEventReceiver.h"
#include "engine/ui/UILabel.h"
#include "engine/ui/UIRoot.h"
#include "engine/ui/UIWidget.h"
#include "tests/engine/render/gl/PixelProbe.h"

namespace zindle::test {
namespace {

// Less than a pixel of contact is not a fault: neighbours may share an edge.
constexpr float kSlack = 1.0f;

// Takes a box in an item's local space to the upright window rectangle around it. All four corners
// are mapped, because under a rotation two opposite corners no longer give the extremes.
engine::Rect Bounds(const engine::UIRoot& root, const engine::Matrix4x4& toVirtual, float x0, float y0, float x1, float y1) {
  float minX = 1e30f, minY = 1e30f, maxX = -1e30f, maxY = -1e30f;
  for (engine::Vector3 corner : {engine::Vector3(x0, y0, 0), engine::Vector3(x0, y1, 0), engine::Vector3(x1, y1, 0),
                                 engine::Vector3(x1, y0, 0)}) {
    engine::Vector3 v = toVirtual.MultiplyPoint3x4(corner);
    engine::Vector2 px = root.VirtualToScreen({v.x, v.y});
    minX = std::min(minX, px.x);
    minY = std::min(minY, px.y);
    maxX = std::max(maxX, px.x);
    maxY = std::max(maxY, px.y);
  }
  return engine::Rect::MinMaxRect(minX, minY, maxX, maxY);
}

engine::Rect Union(const engine::Rect& a, const engine::Rect& b) {
  return engine::Rect::MinMaxRect(std::min(a.xMin(), b.xMin()), std::min(a.yMin(), b.yMin()),
                                  std::max(a.xMax(), b.xMax()), std::max(a.yMax(), b.yMax()));
}

// The overlap must exceed the slack on both axes. Spans 0..10 and 9..20 share 1 pixel and do not
// count, while 0..10 and 8..20 share 2 and do. Separate rectangles give a negative overlap, and
// one no more than a pixel thick can never intersect anything.
bool Intersect(const engine::Rect& a, const engine::Rect& b) {
  return std::min(a.xMax(), b.xMax()) - std::max(a.xMin(), b.xMin()) > kSlack &&
         std::min(a.yMax(), b.yMax()) - std::max(a.yMin(), b.yMin()) > kSlack;
}

std::string Describe(const engine::Rect& r) {
  char text[96];
  std::snprintf(text, sizeof text, "[%.0f..%.0f x %.0f..%.0f]", r.xMin(), r.xMax(), r.yMin(), r.yMax());
  return text;
}

std::string Name(const Caption& c) { return "\"" + c.text + "\" (" + c.path + ") " + Describe(c.pixels); }

// The printed text of a label item in window pixels; false when nothing is printed.
bool PrintedRect(const engine::UIRoot& root, const engine::UIDrawItem& item, engine::Rect& out) {
  // The item must carry a label, which Collect checks first. `out` is left as it was when the
  // result is false.
  const engine::UILabel& label = *item.label;
  const engine::UIFont& font = label.metrics();
  bool any = false;
  for (const engine::UITextRun& run : label.runs()) {
    // Blank runs would stretch the rectangle over space where nothing shows. A run with a symbol
    // counts even if its text is empty, provided it has a width.
    if (run.width <= 0 || (run.text.find_first_not_of(' ') == std::string::npos && run.symbol.empty())) continue;
    // `run.y` is the baseline with y pointing up. For a line height of 20 and an ascent of 15, a
    // baseline at 0 gives a top of 15 and a bottom of -5, so the rectangle has the full line
    // height whichever letters are printed.
    const float top = run.y + font.Ascent(run.size);
    const float bottom = run.y - (font.LineHeight(run.size) - font.Ascent(run.size));
    engine::Rect r = Bounds(root, item.localToVirtual, run.x, bottom, run.x + run.width, top);
    // The first printed run replaces `out`, so whatever the caller had in it does not leak into
    // the union.
    out = any ? Union(out, r) : r;
    any = true;
  }
  return any;
}

std::string ObjectPath(const engine::SceneObject& object) {
  std::string path = object.name();
  for (const engine::Transform* t = object.transform()->parent(); t; t = t->parent())
    path = t->sceneObject()->name() + "/" + path;
  return path;
}

// The captions of a draw list with their place in it (later is in front).
std::vector<std::pair<Caption, std::size_t>> Collect(const engine::UIRoot& root, const engine::UIDrawList& list) {
  std::vector<std::pair<Caption, std::size_t>> out;
  for (std::size_t i = 0; i < list.size(); ++i) {
    const engine::UIDrawItem& item = list[i];
    if (item.kind != engine::UIDrawKind::Label || !item.label) continue;
    Caption c;
    if (!PrintedRect(root, item, c.pixels)) continue;
    c.text = item.label->printedText();
    // A caption of several lines is flattened so that a fault naming it stays on one line.
    std::replace(c.text.begin(), c.text.end(), '\n', ' ');
    c.path = ObjectPath(*item.label->sceneObject());
    // Borrowed from the scene: the caption must not be used after its label is destroyed.
    c.label = item.label;
    out.emplace_back(c, i);
  }
  return out;
}

engine::Rect CornersPixels(const engine::UIRoot& root, const std::array<engine::Vector2, 4>& corners) {
  engine::Vector2 first = root.VirtualToScreen(corners[0]);
  // Starts from the first corner as a rectangle without area. Starting from a default rectangle
  // could pull a point that is not a corner into the union.
  engine::Rect r = engine::Rect::MinMaxRect(first.x, first.y, first.x, first.y);
  for (int k = 1; k < 4; ++k) {
    engine::Vector2 px = root.VirtualToScreen(corners[k]);
    r = Union(r, engine::Rect::MinMaxRect(px.x, px.y, px.x, px.y));
  }
  return r;
}

bool Inside(const engine::UIRoot& root, const engine::Rect& r) {
  const float w = static_cast<float>(root.screenWidth()), h = static_cast<float>(root.screenHeight());
  return r.xMin() >= -kSlack && r.yMin() >= -kSlack && r.xMax() <= w + kSlack && r.yMax() <= h + kSlack;
}

std::string WindowName(const engine::UIRoot& root) {
  return std::to_string(root.screenWidth()) + "x" + std::to_string(root.screenHeight()) + " window";
}

bool IsUnder(const engine::SceneObject* object, const engine::SceneObject* ancestor) {
  // The walk begins at the object itself, so an object counts as under itself and a label on the
  // control's own object belongs to it.
  for (const engine::Transform* t = object->transform(); t; t = t->parent())
    if (t->sceneObject() == ancestor) return true;
  return false;
}

// A widget a pointer can reach and that does something with it: an enabled collider on a
// drawn object with a behaviour that hears pointer events.
struct Control {
  const engine::SceneObject* object;
  engine::Rect pixels;
};

// Works from drawn items, so a collider on an object that draws nothing is not listed.
std::vector<Control> Controls(const engine::UIRoot& root, const engine::UIDrawList& list) {
  std::vector<Control> out;
  for (const engine::UIDrawItem& item : list) {
    const engine::SceneObject* o = item.widget->sceneObject();
    const auto* collider = o->GetComponent<engine::BoxCollider2D>();
    if (!collider || !collider->isActiveAndEnabled()) continue;
    if (item.widget != o->GetComponent<engine::UIWidget>()) continue;  // one entry per object
    bool hears = false;
    // One and the same component must be an enabled behaviour and an event receiver. A disabled
    // receiver next to some other enabled behaviour does not make a control.
    for (const auto& c : o->components()) {
      auto* b = dynamic_cast<engine::Behaviour*>(c.get());
      hears = hears || (b && b->isActiveAndEnabled() && dynamic_cast<engine::UIEventReceiver*>(c.get()));
    }
    if (!hears) continue;
    engine::Rect r = CornersPixels(root, item.corners);
    // A collider with both sizes zero keeps the drawn corners as its hit area.
    if (collider->size.x != 0 || collider->size.y != 0) {
      // An explicit hit box: its corners from the object's space.
      const engine::Vector2 h = collider->size * 0.5f, c = collider->offset;
      std::array<engine::Vector2, 4> corners;
      // Offset plus and minus half the size: a 40 by 20 box at offset (5, 0) spans -15..25 by
      // -10..10.
      const engine::Vector2 local[4] = {{c.x - h.x, c.y - h.y}, {c.x - h.x, c.y + h.y}, {c.x + h.x, c.y + h.y}, {c.x + h.x, c.y - h.y}};
      // CornersPixels expects the root's virtual units, so the local corners go through world
      // space and then into the root's.
      for (int k = 0; k < 4; ++k) corners[k] = root.WorldToRoot(o->transform()->TransformPoint(engine::Vector3(local[k], 0)));
      r = CornersPixels(root, corners);
    }
    out.push_back({o, r});
  }
  return out;
}

// Relative luminance of an sRGB colour (0..1 channels).
double Luminance(double r, double g, double b) {
  // Channels are made linear before weighting. The weights add up to 1, so black gives 0 and white
  // 1, but a mid grey of 0.5 gives only about 0.21.
  auto lin = [](double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); };
  return 0.2126 * lin(r) + 0.7152 * lin(g) + 0.0722 * lin(b);
}

}  // namespace

std::string PathOf(const engine::UILabel& label) { return ObjectPath(*label.sceneObject()); }

std::vector<Caption> DrawnCaptions(const engine::UIRoot& root) {
  engine::UIDrawList list;
  root.BuildDrawList(list);
  std::vector<Caption> out;
  for (auto& [caption, order] : Collect(root, list)) out.push_back(caption);
  return out;
}

std::vector<std::string> CaptionFaults(const engine::UIRoot& root) {
  engine::UIDrawList list;
  root.BuildDrawList(list);
  const auto captions = Collect(root, list);
  std::vector<std::string> faults;
  for (const auto& [c, order] : captions)
    if (!Inside(root, c.pixels)) faults.push_back(Name(c) + " is not inside the " + WindowName(root));
  // Starting `b` after `a` reports each pair once and never compares a caption with itself.
  for (std::size_t a = 0; a < captions.size(); ++a)
    for (std::size_t b = a + 1; b < captions.size(); ++b)
      if (Intersect(captions[a].first.pixels, captions[b].first.pixels))
        faults.push_back(Name(captions[a].first) + " overlaps " + Name(captions[b].first));
  const std::vector<Control> controls = Controls(root, list);
  for (const auto& [c, order] : captions) {
    // A picture drawn after a caption and over it hides it.
    for (std::size_t i = order + 1; i < list.size(); ++i) {
      const engine::UIDrawItem& item = list[i];
      // Labels in front are left to the pair check above, which ignores drawing order.
      if (item.kind != engine::UIDrawKind::Sprite && item.kind != engine::UIDrawKind::Texture) continue;
      const engine::Rect over = CornersPixels(root, item.corners);
      if (Intersect(over, c.pixels))
        faults.push_back(Name(c) + " lies under \"" + ObjectPath(*item.widget->sceneObject()) + "\" " + Describe(over));
    }
    // Drawing order plays no part here. A label that is merely a sibling of the control is a fault
    // when it lies on it, although WidgetFaults accepts such a label as the control's caption: it
    // has to stand beside the control.
    for (const Control& control : controls)
      if (Intersect(control.pixels, c.pixels) && !IsUnder(c.label->sceneObject(), control.object))
        faults.push_back(Name(c) + " lies on the control \"" + ObjectPath(*control.object) + "\" " + Describe(control.pixels));
  }
  return faults;
}

std::vector<std::string> WidgetFaults(const engine::UIRoot& root) {
  engine::UIDrawList list;
  root.BuildDrawList(list);
  std::vector<std::string> faults;
  for (const engine::UIDrawItem& item : list) {
    if (item.kind != engine::UIDrawKind::Sprite && item.kind != engine::UIDrawKind::Texture) continue;
    const std::string path = ObjectPath(*item.widget->sceneObject());
    const engine::Rect r = CornersPixels(root, item.corners);
    if (!Inside(root, r)) faults.push_back("picture \"" + path + "\" " + Describe(r) + " is not inside the " + WindowName(root));
    // Only an item without a sprite of its own that does give a name is looked up; one with
    // neither is not reported.
    if (item.kind == engine::UIDrawKind::Sprite && !item.sprite && item.spriteName && !engine::HasSpriteArt(*item.spriteName))
      faults.push_back("picture \"" + path + "\" names sprite \"" + *item.spriteName + "\", which has no art");
  }
  const auto captions = Collect(root, list);
  for (const Control& control : Controls(root, list)) {
    // Its own caption: a label under it, or beside it in the same group.
    bool captioned = false;
    for (const auto& [c, order] : captions) {
      // Two objects at the top of a hierarchy both have a null parent, so the null test keeps them
      // from passing as one group. Distance is not measured, and one label may serve several
      // controls in its group.
      const engine::Transform* parent = c.label->transform()->parent();
      captioned = captioned || IsUnder(c.label->sceneObject(), control.object) ||
                  (parent && parent == control.object->transform()->parent());
    }
    if (!captioned) faults.push_back("control \"" + ObjectPath(*control.object) + "\" " + Describe(control.pixels) + " has no caption");
  }
  return faults;
}

// Caption rectangles index straight into the image, so it must be a capture of this root's window
// at the same size.
std::vector<std::string> LegibilityFaults(const engine::UIRoot& root, const engine::RgbaImage& image) {
  engine::UIDrawList list;
  root.BuildDrawList(list);
  std::vector<std::string> faults;
  const int height = static_cast<int>(image.height);
  for (const auto& [c, order] : Collect(root, list)) {
    const engine::UIDrawItem& item = list[order];
    // The colour most of the text is printed in.
    const engine::UITextRun* main = nullptr;
    // Length is counted in bytes, and on a tie the earlier run stays.
    for (const engine::UITextRun& run : c.label->runs())
      if (!main || run.text.size() > main->text.size()) main = &run;
    if (!main) continue;
    const engine::Color t = main->style.ignoreTint ? main->style.color : main->style.color * item.color;
    // What surrounds the text: a band just outside its rectangle.
    const engine::Rect& r = c.pixels;
    // A quarter of the text height, but at least 3 pixels: a height of 20 gives 5, a height of 8
    // gives 3 instead of 2.
    const int margin = std::max(3, static_cast<int>(r.height * 0.25f));
    long sum[3] = {0, 0, 0}, n = 0;
    const int x0 = static_cast<int>(r.xMin()) - margin, x1 = static_cast<int>(r.xMax()) + margin;
    const int y0 = static_cast<int>(r.yMin()) - margin, y1 = static_cast<int>(r.yMax()) + margin;
    for (int y = y0; y <= y1; ++y)
      for (int x = x0; x <= x1; ++x) {
        // The text rectangle is widened by a pixel so that soft glyph edges do not colour the
        // average.
        const bool inText = x >= r.xMin() - 1 && x <= r.xMax() + 1 && y >= r.yMin() - 1 && y <= r.yMax() + 1;
        if (inText || x < 0 || y < 0 || x >= static_cast<int>(image.width) || y >= height) continue;
        // Turns y from the bottom into a row from the top: y = 0 reads row height - 1.
        Rgb p = PixelAt(image, x, height - 1 - y);
        sum[0] += p.r;
        sum[1] += p.g;
        sum[2] += p.b;
        ++n;
      }
    // With the whole band outside the image there is nothing to compare with, and the averages
    // below would divide by zero.
    if (n == 0) continue;
    const double text = Luminance(t.r, t.g, t.b);
    // Channels are averaged first and made linear afterwards, so a band half black and half white
    // counts as mid grey, about 0.21.
    const double around = Luminance(sum[0] / (255.0 * n), sum[1] / (255.0 * n), sum[2] / (255.0 * n));
    // The lighter value goes on top, so the ratio is at least 1 whichever of the two is darker,
    // and 0.05 keeps the divisor above zero. White on black gives 1.05 / 0.05 = 21; white text
    // falls below 3 once its surroundings pass a luminance of 0.30.
    const double ratio = (std::max(text, around) + 0.05) / (std::min(text, around) + 0.05);
    if (ratio < 3.0) {
      char line[64];
      // With the ratio below 3 and channels up to 255 this takes at most 52 characters, so 64 hold
      // it; longer wording needs a larger buffer.
      std::snprintf(line, sizeof line, " reads at a contrast of %.2f against (%ld, %ld, %ld)", ratio, sum[0] / n, sum[1] / n,
                    sum[2] / n);
      faults.push_back(Name(c) + line);
    }
  }
  return faults;
}

std::vector<std::string> ScreenFaults(engine::Runtime& runtime, const engine::RgbaImage& image) {
  std::vector<std::string> faults;
  auto add = [&](const std::vector<std::string>& more) { faults.insert(faults.end(), more.begin(), more.end()); };
  // Roots are checked one at a time, so captions of two different roots lying over each other are
  // not reported.
  for (engine::UIRoot* root : runtime.scene().FindObjectsOfType<engine::UIRoot>()) {
    add(CaptionFaults(*root));
    add(WidgetFaults(*root));
    if (image.width > 0) add(LegibilityFaults(*root, image));
  }
  return faults;
}

}  // namespace zindle::test
