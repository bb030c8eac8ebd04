#pragma once
// A test driver for the maps' straight roads: a route along the road lines through their
// crossings, and a pilot that follows it with the player's inputs (acceleration, steering,
// handbrake) and stops on the last point.

#include <algorithm>
#include <cmath>
#include <limits>
#include <queue>
#include <vector>

#include "engine/math/Mathf.h"
#include "engine/math/Vector2.h"
#include "engine/math/Vector3.h"

namespace zindle::test {

/// A straight road: along x at z = `at` (x from `from` to `to`), or along z at x = `at`.
struct RoadLine {
  bool alongX;
  float at, from, to;  // m, map-local
};

class RoadNetwork {
 public:
  explicit RoadNetwork(std::vector<RoadLine> roads) : m_roads(std::move(roads)) {}

  /// Points (x, z) to drive through from `start` to `goal`: along the nearest road to the
  /// crossings that lead to the goal's road, then to the goal itself.
  std::vector<engine::Vector2> Route(engine::Vector2 start, engine::Vector2 goal) const {
    std::vector<engine::Vector2> nodes;
    std::vector<std::vector<int>> onRoad(m_roads.size());
    auto add = [&](engine::Vector2 p, std::size_t road) {
      for (std::size_t i = 0; i < nodes.size(); ++i)
        if ((nodes[i] - p).magnitude() < 0.01f) {
          onRoad[road].push_back(static_cast<int>(i));
          return static_cast<int>(i);
        }
      nodes.push_back(p);
      onRoad[road].push_back(static_cast<int>(nodes.size() - 1));
      return static_cast<int>(nodes.size() - 1);
    };
    for (std::size_t a = 0; a < m_roads.size(); ++a)
      for (std::size_t b = 0; b < m_roads.size(); ++b) {
        const RoadLine &x = m_roads[a], &z = m_roads[b];
        if (!x.alongX || z.alongX) continue;
        if (z.at < x.from || z.at > x.to || x.at < z.from || x.at > z.to) continue;
        add({z.at, x.at}, a);
        add({z.at, x.at}, b);
      }
    const std::size_t startRoad = Nearest(start), goalRoad = Nearest(goal);
    const int from = add(Project(start, startRoad), startRoad);
    const int to = add(Project(goal, goalRoad), goalRoad);

    // Edges between neighbours along each road.
    std::vector<std::vector<std::pair<int, float>>> edges(nodes.size());
    for (std::size_t r = 0; r < m_roads.size(); ++r) {
      std::vector<int>& list = onRoad[r];
      auto key = [&](int i) {
        return m_roads[r].alongX ? nodes[static_cast<std::size_t>(i)].x : nodes[static_cast<std::size_t>(i)].y;
      };
      std::sort(list.begin(), list.end(), [&](int i, int j) { return key(i) < key(j); });
      for (std::size_t k = 1; k < list.size(); ++k) {
        const float d = std::abs(key(list[k]) - key(list[k - 1]));
        edges[static_cast<std::size_t>(list[k])].push_back({list[k - 1], d});
        edges[static_cast<std::size_t>(list[k - 1])].push_back({list[k], d});
      }
    }
    // Shortest way by Dijkstra.
    std::vector<float> cost(nodes.size(), std::numeric_limits<float>::infinity());
    std::vector<int> back(nodes.size(), -1);
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    cost[static_cast<std::size_t>(from)] = 0;
    open.push({0, from});
    while (!open.empty()) {
      auto [c, n] = open.top();
      open.pop();
      if (c > cost[static_cast<std::size_t>(n)]) continue;
      for (auto [m, d] : edges[static_cast<std::size_t>(n)])
        if (c + d < cost[static_cast<std::size_t>(m)]) {
          cost[static_cast<std::size_t>(m)] = c + d;
          back[static_cast<std::size_t>(m)] = n;
          open.push({c + d, m});
        }
    }
    std::vector<engine::Vector2> path;
    for (int n = to; n >= 0; n = back[static_cast<std::size_t>(n)]) path.push_back(nodes[static_cast<std::size_t>(n)]);
    std::reverse(path.begin(), path.end());
    // The goal itself stands in for its projection, the car is already at the start's.
    if (!path.empty()) path.back() = goal;
    if (path.size() > 1) path.erase(path.begin());
    return path;
  }

  /// Metres of driving along Route(start, goal).
  float Length(engine::Vector2 start, engine::Vector2 goal) const {
    float length = 0;
    engine::Vector2 at = start;
    for (engine::Vector2 p : Route(start, goal)) {
      length += (p - at).magnitude();
      at = p;
    }
    return length;
  }

 private:
  engine::Vector2 Project(engine::Vector2 p, std::size_t road) const {
    const RoadLine& r = m_roads[road];
    return r.alongX ? engine::Vector2(std::clamp(p.x, r.from, r.to), r.at)
                    : engine::Vector2(r.at, std::clamp(p.y, r.from, r.to));
  }
  std::size_t Nearest(engine::Vector2 p) const {
    std::size_t best = 0;
    float bestD = std::numeric_limits<float>::infinity();
    for (std::size_t r = 0; r < m_roads.size(); ++r) {
      const float d = (Project(p, r) - p).magnitude();
      if (d < bestD) {
        bestD = d;
        best = r;
      }
    }
    return best;
  }

  std::vector<RoadLine> m_roads;
};

/// The player's inputs for one frame.
struct PilotInputs {
  float acceleration = 0;  // -1..1
  float steering = 0;      // -1..1, positive right
  float handbrake = 0;     // 0 or 1
};

class Pilot {
 public:
  float topSpeed = 24;                      // m/s
  static constexpr float kCornerSpeed = 6;  // m/s
  static constexpr float kBraking = 3;      // m/s2

  void Follow(std::vector<engine::Vector2> path) {
    m_path = std::move(path);
    m_next = 0;
  }
  bool empty() const { return m_path.empty(); }

  /// Inputs towards the route for a vehicle at `position` heading `forward` at `speed` (m/s,
  /// negative backwards), all in the route's space.
  PilotInputs Drive(engine::Vector3 position, engine::Vector3 forward, float speed) {
    PilotInputs in;
    if (m_path.empty()) {
      in.handbrake = 1;
      return in;
    }
    const engine::Vector2 at(position.x, position.z);
    while (m_next + 1 < m_path.size() && (m_path[m_next] - at).magnitude() < 7) ++m_next;
    const bool last = m_next + 1 == m_path.size();
    const engine::Vector2 target = m_path[m_next];
    const float distance = (target - at).magnitude();

    // Steer at the next point; the angle is clockwise from the vehicle's heading seen from above.
    const float heading = std::atan2(forward.x, forward.z) * engine::Mathf::Rad2Deg;
    const float bearing = std::atan2(target.x - at.x, target.y - at.y) * engine::Mathf::Rad2Deg;
    const float error = engine::Mathf::DeltaAngle(heading, bearing);
    // A target behind: back up turning the other way, as a three-point turn does on a narrow road.
    if (std::abs(error) > 100 && distance > 3) {
      in.acceleration = -0.7f;
      in.steering = error > 0 ? -1.0f : 1.0f;
      return in;
    }
    in.steering = engine::Mathf::Clamp(error / 30.0f, -1.0f, 1.0f);

    // Slow for the corner ahead, or to a stop on the last point, braking at about 3 m/s2; sharp
    // turns at walking pace.
    const float room = last ? distance - 0.6f : distance;
    float wanted = (last ? 0.0f : kCornerSpeed) + std::sqrt(2 * kBraking * std::max(room, 0.0f));
    wanted = std::min(wanted, topSpeed);
    if (std::abs(error) > 25) wanted = std::min(wanted, kCornerSpeed);
    if (last && distance < 0.8f) wanted = 0;
    in.acceleration = engine::Mathf::Clamp((wanted - speed) * 0.6f, -1.0f, 1.0f);
    // Backing up is never wanted: slow and asked to slow down, the handbrake holds it.
    if (in.acceleration < 0 && speed < 1.5f) {
      in.acceleration = 0;
      in.handbrake = 1;
    }
    return in;
  }

 private:
  std::vector<engine::Vector2> m_path;
  std::size_t m_next = 0;
};

}  // namespace zindle::test
