// Pedestrian's pose tools: record the local pose of every bone and paste it back, plainly or
// mirrored between the left and right bones.

#include <algorithm>
#include <cctype>
#include <functional>
#include <unordered_map>

#include "engine/core/Log.h"
#include "engine/core/Transform.h"
#include "game/world/Pedestrian.h"

namespace {

constexpr const char* kTag = "world";

std::string Lower(const std::string& s) {
  std::string out = s;
  for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool IsSeparator(char c) { return c == '_' || c == '.' || c == '-' || c == ' '; }

bool StartsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }

// Depth first: a node, then its children in order.
void WalkTree(engine::Transform* node, const std::function<void(engine::Transform*)>& visit) {
  visit(node);
  for (engine::Transform* child : node->children()) WalkTree(child, visit);
}

}  // namespace

std::string Pedestrian::MirrorName(const std::string& lowerName) {
  if (StartsWith(lowerName, "left")) return "right" + lowerName.substr(4);
  if (StartsWith(lowerName, "right")) return "left" + lowerName.substr(5);
  // A lone "l" or "r" is a side only when a separator follows: "leg" and "root" are no sides.
  if (lowerName.size() >= 2 && IsSeparator(lowerName[1])) {
    if (lowerName[0] == 'l') return "r" + lowerName.substr(1);
    if (lowerName[0] == 'r') return "l" + lowerName.substr(1);
  }
  return {};
}

void Pedestrian::CopyPose() {
  positionList.clear();
  rotationList.clear();
  scaleList.clear();
  nameList.clear();
  WalkTree(trans(), [&](engine::Transform* node) {
    positionList.push_back(node->localPosition());
    rotationList.push_back(node->localRotation());
    scaleList.push_back(node->localScale());
    nameList.push_back(Lower(node->name()));
  });
}

void Pedestrian::PastePose() { Paste(false, false, false); }

void Pedestrian::forcePose(const std::string& /*poseName*/) { Paste(false, false, false); }

void Pedestrian::PastePoseX(bool l2r, bool r2l) { Paste(true, l2r, r2l); }

void Pedestrian::Paste(bool mirrored, bool l2r, bool r2l) {
  const std::size_t count = std::min({positionList.size(), rotationList.size(), scaleList.size(), nameList.size()});
  // The records stay as they are while pasting, so both bones of a pair find their twin's.
  std::unordered_map<std::string, std::size_t> index;
  for (std::size_t i = 0; i < count; ++i) index.emplace(nameList[i], i);
  WalkTree(trans(), [&](engine::Transform* node) {
    std::string name = Lower(node->name());
    std::string lookup = name;
    bool swapped = false;
    if (mirrored) {
      std::string twin = MirrorName(name);
      const bool left = !twin.empty() && (name[0] == 'l');
      if (!twin.empty() && ((left && l2r) || (!left && r2l))) {
        lookup = twin;
        swapped = true;
      }
    }
    std::size_t at = 0;
    if (useNames) {
      auto it = index.find(lookup);
      if (it == index.end()) {
        engine::Log::Info(kTag, "Index out of range on " + name);
        return;
      }
      at = it->second;
    } else if (count == 0) {
      engine::Log::Info(kTag, "Index out of range on " + name);
      return;
    }
    engine::Vector3 position = positionList[at];
    engine::Quaternion rotation = rotationList[at];
    if (swapped) {
      // Mirrored across the character's x axis.
      position.x = -position.x;
      rotation.y = -rotation.y;
      rotation.z = -rotation.z;
    }
    node->SetLocalPosition(position);
    node->SetLocalRotation(rotation);
    node->SetLocalScale(scaleList[at]);
  });
}
