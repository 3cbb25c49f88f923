// The sample characters' bodies and what they hold: the humanoid model of each character
// kind (the player "c0000", the enemy kind "c2230", the talking characters' body "c2241"
// and the bonfire keeper "c2250", each with its own colours in a
// texture pack of its binder), the skeleton their animation binders carry (the humanoid's
// bones, by name) and the clips that move its limbs (walking, attacking, staggering when
// hit, using an item, dying), and the models of the weapon and armour parts.
#pragma once

#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverHumanoid.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace gwtools {

// The body every sample character's NPC row gives the humanoid model: a capsule 1.6 m high
// (to the eyes) of the model's half width at the shoulders, and the player's mass.
constexpr double kSampleCharacterHeight = 1.6;
constexpr double kSampleCharacterRadius = 0.35;
constexpr int kSampleCharacterMass = 60;

// The animation skeleton of the sample characters: the humanoid model's bones.
HkxSkeleton SampleCharacterSkeleton();

// A walk cycle: thighs, calves and arms swing in opposition; the root moves `stride`
// along -z over the cycle (the walk's direction is given to it afterwards).
HkxAnimation SampleCharacterWalk(const HkxSkeleton& skeleton, float stride, float duration);
// A swing of the right arm: raised over the head in the first third, struck down and
// forward by two thirds, back to the side at the end.
HkxAnimation SampleCharacterAttack(const HkxSkeleton& skeleton, float duration);
// The left hand raised to the face and lowered again (drinking from a flask).
HkxAnimation SampleCharacterUse(const HkxSkeleton& skeleton, float duration);
// The hit reaction: thrown back in the first sixth (the body bent back, the head back, the
// arms flung forward and up, the knees giving), held to the half, recovered by the end.
HkxAnimation SampleCharacterDamage(const HkxSkeleton& skeleton, float duration);
// Folding back from the waist in the first half (the arms flung up), so to the end: the
// characters' deaths play over the upper body.
HkxAnimation SampleCharacterDeath(const HkxSkeleton& skeleton, float duration);

// The character model of `name` ("c0000" the player, any other the enemy kind), the
// model's hand dummy polygons (the right hand's grip 20, the left hand's 21, the two-handed
// grip 24 in the right hand and the stowed places 30 and 31 at the right and left hips)
// included.
GWTools::FlverDescription SampleCharacterFlver(const std::u16string& name);
// The character binder's texture pack entry (id 100) of the model `name`'s textures, in
// the binder's folder `dir`.
bool SampleCharacterTextures(const std::u16string& name, const std::u16string& dir, Bnd3Entry& entry,
                             std::string* error);

// The characters' and their pieces' materials (one per texture, the texture's colour as the
// diffuse colour), added to the material binder's entries.
bool AddSampleCharacterMaterial(std::vector<Bnd3Entry>& materials, std::string* error);

// The player's bare body as the parts of its assembly (the protector rows 900000, 901000,
// 902000 and 903000 name "HD_A_9000", "BD_A_9000", "AM_A_9000" and "LG_A_9000") and the
// start helm "HD_A_1100" (the head under a cap) and armour "BD_A_1200" (the torso under a
// breastplate and pauldrons), each a part binder of the player's humanoid pieces over the
// player's textures, in the binder's folder, named as the file.
constexpr int kSampleBarePartModel = 9000;
constexpr int kSampleHelmPartModel = 1100;
constexpr int kSampleArmourPartModel = 1200;
// The part categories of protector rows: the head, body, arms and legs prefixes.
constexpr int kSampleHeadPartCategory = 5, kSampleBodyPartCategory = 2, kSampleArmsPartCategory = 1,
              kSampleLegsPartCategory = 6;
struct SamplePartModel {
  std::u16string name;   // e.g. u"HD_A_9000"
  std::string binder;    // the part binder's bytes (not in a container)
};
bool SampleBodyPartModels(std::vector<SamplePartModel>& out, std::string* error);

// The model program of the skinned vertex forms (the model vertex program slots whose
// names hold "_PIW": position, blend indices and weights): each vertex follows the palette
// entries of its first two blend indices (3x4 matrices from c8, three registers each, the
// first 16 entries) weighted by its first two weights, then the view-projection (c0-c3);
// with `depth` the
// clip position also goes to texcoord 7, as the depth pass's program has it. False (with
// the reason) when the slot is not of those forms or the program does not assemble.
bool SkinnedModelVertexSlot(const std::string& slotName);
bool AssembleSkinnedModelProgram(bool depth, std::string* bytes, std::string* error);

// The weapon part models: the start weapon's sword (part model 1010) and the second
// weapon's mace (1020), with their textures' pack.
enum class SampleWeaponShape { kSword, kMace };
GWTools::FlverDescription SampleWeaponFlver(SampleWeaponShape shape);
bool SampleWeaponTextures(const std::u16string& dir, Bnd3Entry& entry, std::string* error);

}  // namespace gwtools
