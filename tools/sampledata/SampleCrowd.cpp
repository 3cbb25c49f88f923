#include "tools/sampledata/SampleCrowd.h"

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

namespace gwtools {

namespace {

// The wall behind the start (x -1.3 to 0.3, z 4.3 to 4.5 of the floor's collision).
bool NearWall(float x, float z) {
  return x > -1.3f - kSampleCrowdClearance && x < 0.3f + kSampleCrowdClearance && z > 4.3f - kSampleCrowdClearance &&
         z < 4.5f + kSampleCrowdClearance;
}

// Parts a crowd enemy keeps away from: characters, objects, the start and the warp point
// (not the map pieces, collisions and navigation parts, which lie under everything).
bool Avoided(const reswrite::MsbEntryDesc& part) {
  const char kind = part.name.empty() ? 0 : part.name[0];
  return kind == 'c' || kind == 'o' || kind == 'w';
}

}  // namespace

void AddSampleCrowd(reswrite::MsbDesc& layout, const char* enemyName, std::int32_t entityBase) {
  std::size_t at = 0;
  while (at < layout.parts.size() && layout.parts[at].name != enemyName) ++at;
  if (at == layout.parts.size()) return;
  const reswrite::MsbEntryDesc enemy = layout.parts[at];
  // A grid of 0.8 m over the floor inside its edge, every place clear of the others.
  std::vector<std::pair<float, float>> places;
  const float reach = 10.0f - kSampleCrowdEdge;
  for (float z = -reach; z <= reach + 1e-3f; z += 0.8f) {
    for (float x = -reach; x <= reach + 1e-3f; x += 0.8f) {
      if (NearWall(x, z)) continue;
      bool clear = true;
      for (const reswrite::MsbEntryDesc& part : layout.parts) {
        if (Avoided(part) && std::hypot(part.position[0] - x, part.position[2] - z) < kSampleCrowdClearance) clear = false;
      }
      if (clear) places.emplace_back(x, z);
    }
  }
  // Spread over the whole floor: every n-th place of the grid, at least the clearance
  // apart from the enemies placed before.
  std::vector<reswrite::MsbEntryDesc> crowd;
  for (const auto& [x, z] : places) {
    if (static_cast<int>(crowd.size()) == kSampleCrowdEnemies) break;
    bool apart = true;
    for (const reswrite::MsbEntryDesc& other : crowd) {
      if (std::hypot(other.position[0] - x, other.position[2] - z) < kSampleCrowdClearance) apart = false;
    }
    if (!apart) continue;
    reswrite::MsbEntryDesc one = enemy;
    const int n = static_cast<int>(crowd.size());
    one.name = "c2230_" + std::to_string(1000 + n);
    one.id = entityBase + kSampleCrowdFirstEntity + n;
    one.position[0] = x;
    one.position[1] = 0.0f;
    one.position[2] = z;
    one.rotation[1] = static_cast<float>((n * 37) % 360);
    // Standing where it was placed: no patrol route (the character data's word at 32).
    if (one.typeData.size() >= 36) std::memset(&one.typeData[32], 0xFF, 4);
    crowd.push_back(one);
  }
  layout.parts.insert(layout.parts.begin() + static_cast<std::ptrdiff_t>(at) + 1, crowd.begin(), crowd.end());
}

}  // namespace gwtools
