// Models built of simple solids for the sample characters and their equipment: a humanoid
// of boxes (torso, head, upper and lower arms and legs) skinned to a skeleton of named
// bones, and hand-held pieces (a sword, a mace, a shield) and a helm, each one skinned mesh
// per material in the dynamic vertex layout (stride 36: position, four bone indices, four
// weights, normal, colour, texture coordinates).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "tools/flverwrite/FlverWriter.h"

namespace GWTools {

// One bone of a humanoid skeleton: its name, parent (-1 for the root) and its offset from
// the parent in the reference pose (no rotation: every reference frame is axis-aligned).
struct HumanoidBone {
  const char* name;
  std::int16_t parent;
  float offset[3];
};

// The bones of the sample humanoid, in skeleton order. The first two keep the names of
// the two-bone sample skeleton (BoneA0 at the feet, BoneB0 0.1 m above it) so that what
// refers to them (hit bodies, part physics) still finds them. The model faces -z; its
// right side is +x.
const std::vector<HumanoidBone>& HumanoidSkeleton();
// The index of a bone of HumanoidSkeleton() by name, -1 without one.
int HumanoidBoneIndex(const char* name);
// The bone's position in the reference pose (model space).
void HumanoidBonePosition(int bone, float out[3]);

// The material file (base name) a model of these writes for the texture `texture`: one
// material per texture, which the sample gives the texture's own colour.
std::u16string HumanoidMaterialName(const std::u16string& texture);

// The three materials of a humanoid and the texture each names (base names without the
// folder; the diffuse texture of the sample material).
struct HumanoidLook {
  std::u16string skinTexture;   // head and hands
  std::u16string clothTexture;  // torso and arms
  std::u16string legTexture;    // legs and feet
  float scale = 1.0f;           // the whole figure's size
  // Which pieces of the figure the model holds (all of them for a whole body; one for an
  // equipment part of an assembled character, whose bones follow the body's by name).
  // kHelm: a cap and crest over the head; kArmour: a breastplate over the torso and a
  // pauldron on each shoulder.
  enum : std::uint32_t { kHead = 1, kTorso = 2, kArms = 4, kLegs = 8, kHelm = 16, kArmour = 32, kWhole = 15 };
  std::uint32_t pieces = kWhole;
};

// The humanoid: HumanoidSkeleton()'s bones with boxes around them, each box's vertices on
// its bone except those at a joint, which are weighted half to the bone on either side.
FlverDescription HumanoidFlver(const HumanoidLook& look);

// Hand-held pieces: a model of two bones (named `boneA` and `boneB`, the second
// 0.1 m above the first) whose boxes all follow the first bone, one material over the
// texture given. The piece's axis is +z (the hand's forward) from the grip at the origin.
enum class HeldPiece { kSword, kMace, kShield };
FlverDescription HeldPieceFlver(HeldPiece piece, const std::u16string& texture, const std::u16string& boneA = u"BoneA0",
                                const std::u16string& boneB = u"BoneB0");

// A box added to a skinned mesh: its centre and half sizes in model space; each corner's
// bone pair and weights chosen by `skin`.
struct SkinnedBox {
  float centre[3];
  float half[3];
};

// The mesh builder behind the two: vertices of the dynamic layout and triangles of 16-bit
// indices, one mesh per material, each box with outward faces wound clockwise as seen from
// outside (the face set culls the counter-clockwise side).
class SkinnedMeshBuilder {
 public:
  // A box whose corners below `jointY` (model space) take bone `lower` and the others
  // `upper`; corners within `blend` m of the joint take both, half and half. With
  // lower == upper the box is rigid.
  void AddBox(std::uint32_t mesh, const SkinnedBox& box, std::uint8_t upper, std::uint8_t lower, float jointY,
              float blend);
  // The description's meshes, face sets and vertex buffers (one each per mesh, mesh m over
  // material m and the model bones `bones` as its palette).
  void Finish(FlverDescription& d, std::uint32_t meshes, const std::vector<std::uint32_t>& bones) const;

 private:
  struct Vertex {
    float p[3];
    std::uint8_t bones[2];
    float weight;
    float normal[3];
  };
  struct Mesh {
    std::vector<Vertex> vertices;
    std::vector<std::uint16_t> indices;
  };
  std::vector<Mesh> meshes_;
};

}  // namespace GWTools
