/*
 * Adds the ladder object to a block layout and flags the navigation triangles next to it, two
 * separate edits tied by kSampleLadderAt: the part takes all three coordinates, the flagging only
 * z, with x fixed at 7.
 */
#include "tools/sampledata/SampleLadder.h"

#include <string>

namespace gwtools {

void AddSampleLadderPart(reswrite::MsbDesc& layout) {
  using reswrite::MsbEntryDesc;
  std::string model = "o";
  model += std::to_string(kSampleLadderModel);
  layout.models.push_back(reswrite::MsbModel(model, 1));
  MsbEntryDesc ladder;
  ladder.name = model + "_ladder";
  ladder.type = 1;
  ladder.modelIndex = static_cast<std::int32_t>(layout.models.size() - 1);
  ladder.id = kSampleLadderEntityId;
  ladder.groups[0] = 1;
  ladder.typeData = reswrite::MsbLinkedPartData(-1);
  for (int k = 0; k < 3; ++k) ladder.position[k] = kSampleLadderAt[k];
  // Parts go by type: after the last object part.
  auto at = layout.parts.begin();
  for (auto it = layout.parts.begin(); it != layout.parts.end(); ++it) {
    if (it->type == 1) at = it + 1;
  }
  // With no object part in the list, at is still the beginning and the ladder goes first.
  layout.parts.insert(at, ladder);
}

void MarkSampleLadderNodes(NavBlockDesc& nav) {
  // The east part stands at x 0 of the block: part space is world space there.
  NavMeshDesc& mesh = nav.parts[1];
  const float x = 7.0f - nav.offsets[1][0], z = kSampleLadderAt[2];
  for (NavTriangle& t : mesh.triangles) {
    float cx = 0.0f, cz = 0.0f;
    for (int k = 0; k < 3; ++k) {
      cx += mesh.vertices[static_cast<std::size_t>(t.v[k])][0] / 3.0f;
      cz += mesh.vertices[static_cast<std::size_t>(t.v[k])][2] / 3.0f;
    }
    // Height is ignored: around (7, -5) a centroid at (8, -4) gives 1 + 1 = 2, below 6.25, and is
    // flagged.
    if ((cx - x) * (cx - x) + (cz - z) * (cz - z) < 2.5f * 2.5f) t.flags |= kSampleLadderNodeFlag;
  }
}

}  // namespace gwtools
