// The sample's models: the upright squares, the objects' and characters' binders, the weapon's
// part binder, the characters' hit bodies and the face data set.
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/sampledata/SampleObjectModels.h"

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/facegen/FaceGenWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sampledata/SampleCharacterModels.h"

namespace gwtools::sampledata {

// A square of half side `half` standing upright (in the x-y plane), in the bright
// material (or the black one).
GWTools::FlverDescription UprightQuadFlver(float half, bool black) {
  GWTools::FlverDescription d = GWTools::FlatQuadFlver(half, u"N:\\Texture\\m10_bright.tga");
  d.materials[0].mtdPath = black ? u"N:\\Material\\ZARN_Phn_ColDif_Black.mtd" : u"N:\\Material\\ZARN_Phn_ColDif_Bright.mtd";
  for (int k = 0; k < 3; ++k) {
    d.bones[0].boxMin[k] = k == 2 ? 0.0f : -half;
    d.bones[0].boxMax[k] = k == 2 ? 0.0f : half;
  }
  GWTools::FlverVertexBuffer& vertices = d.vertexBuffers[0];
  const float corners[4][3] = {{-half, -half, 0}, {half, -half, 0}, {half, half, 0}, {-half, half, 0}};
  for (int v = 0; v < 4; ++v) std::memcpy(vertices.data.data() + v * vertices.stride, corners[v], 12);
  return d;
}

// The dummy polygons of a door's object actions (model space; the door faces +z). Each of
// its four actions measures the reach from an origin polygon (0: the object's own
// position), takes the side the user stands on from a direction polygon and stands the
// user on a third: opening from +z (1, 21, 121), opening from -z (the object, 20, 120),
// closing from +z (11, 31, 131) and closing from -z (10, 30, 130). Without them an action
// would measure its reach from the world's origin (a model's missing polygon reads as the
// identity frame).
struct DoorDummy {
  std::int16_t id;
  float z;
};
constexpr DoorDummy kDoorDummies[] = {{1, 0.5f},   {21, 1.5f},   {121, 0.8f}, {20, -1.5f}, {120, -0.8f},
                                      {11, 0.5f},  {31, 1.5f},   {131, 0.8f}, {10, -0.5f}, {30, -1.5f},
                                      {130, -0.8f}};

// An object binder: the model of two bones (dummy polygon 192 at 1 m; with `door`, the
// door actions' polygons too) and a collision of `boxes` boxes (with `door`, the leaf's
// body that follows its bone) for variants 0 and 1; with
// `animated`, animation 0 over the model's bones for variant 0 (a door's opening; with
// `door` also animation 1, its closing).
bool ObjectBinder(const std::u16string& name, int boxes, bool animated, bool door, std::string& out,
                  std::string* error) {
  // The box and the door have shapes of their own (SampleObjectModels.h).
  GWTools::FlverDescription flver =
      name == u"o1000" || name == u"o1001" ? SampleObjectFlver(boxes, door) : GWTools::SampleFlver(1, 2);
  // Another object's mesh has its vertices in the static model layout its material draws
  // with (position, bone indices, normal, colour, texture coordinates: 28 bytes), so that
  // no draw reads past its vertex buffer.
  for (GWTools::FlverVertexBuffer& vertices : flver.vertexBuffers) {
    if (name == u"o1000" || name == u"o1001") break;
    vertices.stride = 28;
    vertices.data.assign(static_cast<std::size_t>(vertices.stride) * vertices.count, 0);
  }
  GWTools::FlverDummy top;
  top.id = 192;
  top.position[1] = 1.0f;
  top.parent = -1;
  top.attachBone = -1;
  flver.dummies.push_back(top);
  for (const DoorDummy& d : kDoorDummies) {
    if (!door) break;
    GWTools::FlverDummy dummy = top;
    dummy.id = d.id;
    dummy.position[1] = 0.0f;
    dummy.position[2] = d.z;
    flver.dummies.push_back(dummy);
  }
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::string modelBytes(model.begin(), model.end());
  const std::string collision = WriteHkx(door ? SampleDoorCollisionFile() : BoxSystemFile(boxes));
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\obj\\";
  std::vector<Bnd3Entry> entries = {{dir + name + u".flver", modelBytes, 200},
                                    {dir + name + u"_1.flver", modelBytes, 201},
                                    {dir + name + u".hkx", collision, 300},
                                    {dir + name + u"_1.hkx", collision, 301}};
  if (animated) {
    std::string anibnd;
    if (!TwoBoneAnibnd(anibnd, error, false, door)) return false;
    entries.push_back({dir + name + u".anibnd", anibnd, 400});
  }
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error)) return false;
  return InContainer(file, out, error);
}

// The moving platform's binder: its slab model (dummy polygon 192 at 1 m, as every sample
// object's) and the slab's collision for variants 0 and 1, and its trip animation.
bool PlatformBinder(std::string& out, std::string* error) {
  GWTools::FlverDescription flver = SamplePlatformFlver();
  GWTools::FlverDummy top;
  top.id = 192;
  top.position[1] = 1.0f;
  top.parent = -1;
  top.attachBone = -1;
  flver.dummies.push_back(top);
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::string modelBytes(model.begin(), model.end());
  const std::string collision = WriteHkx(SamplePlatformCollisionFile());
  std::string anibnd;
  if (!PlatformAnibnd(anibnd, error)) return false;
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\obj\\";
  const std::vector<Bnd3Entry> entries = {{dir + u"o1005.flver", modelBytes, 200},
                                          {dir + u"o1005_1.flver", modelBytes, 201},
                                          {dir + u"o1005.hkx", collision, 300},
                                          {dir + u"o1005_1.hkx", collision, 301},
                                          {dir + u"o1005.anibnd", anibnd, 400}};
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error)) return false;
  return InContainer(file, out, error);
}

// The weapon's part binder ("parts:/WP_A_1010.partsbnd"): its model of two bones (entry
// 200) and, as entry 300, a physics system of two bodies named after those bones (the
// first keyframed, the second dynamic) that the part's physics instance maps onto them.
bool SamplePartBinders(std::vector<SampleFile>& files, std::string* error) {
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\parts\\weapon\\";
  // The start weapon is a sword; the second weapon (kSampleSecondPartWeaponModel) a mace
  // without physics of its own.
  for (const bool sword : {true, false}) {
    const std::u16string name = sword ? u"WP_A_1010" : u"WP_A_1020";
    const std::vector<std::uint8_t> model =
        GWTools::WriteFlver(SampleWeaponFlver(sword ? SampleWeaponShape::kSword : SampleWeaponShape::kMace));
    std::vector<Bnd3Entry> entries = {{}, {dir + name + u".flver", std::string(model.begin(), model.end()), 200}};
    if (!SampleWeaponTextures(dir, entries[0], error)) return false;
    if (sword) entries.push_back({dir + name + u".hkx", WriteHkx(TwoBodyFile("BoneA0", "BoneB0")), 300});
    std::string file, data, dcx;
    if (!WriteBnd3(entries, Bnd3Options(), file, data, error) || !InContainer(file, dcx, error)) return false;
    files.push_back({1, u"/parts/" + name + u".partsbnd.dcx", dcx});
  }
  // The player's bare body and its helm.
  std::vector<SamplePartModel> bodyParts;
  if (!SampleBodyPartModels(bodyParts, error)) return false;
  for (const SamplePartModel& part : bodyParts) {
    std::string dcx;
    if (!InContainer(part.binder, dcx, error)) return false;
    files.push_back({1, u"/parts/" + part.name + u".partsbnd.dcx", dcx});
  }
  return true;
}

// A character's hit bodies: the model physics file's ragdoll over the two bones of the
// character's skeleton (the animation skeleton "BoneA0"/"BoneB0" as the animation binder
// has it, a ragdoll skeleton of the same two bones mapped both ways), one keyframed
// capsule per bone (the body from the feet to 0.9 m, the chest from 0.8 m to 1.7 m,
// 0.4 m thick) joined by a ragdoll joint. Its bodies carry the character's ragdoll
// filter word (layer 8) from the start, so they never push a character before the
// controller's word reaches them. System 0 stays the model physics (`modelSystem`,
// which may be empty); the ragdoll's bodies are system 1.
std::string HitBodyPhysicsFile(const HkxSystem& modelSystem) {
  constexpr std::uint32_t kHitBodyFilter = 0x1000008;
  HkxFile file;
  HkxSkeleton anim = ChainSkeleton(2);
  anim.bones[0].name = "BoneA0";
  anim.bones[1].name = "BoneB0";
  file.skeletons.push_back(anim);
  HkxSkeleton ragdoll = anim;
  ragdoll.name = "Ragdoll";
  file.skeletons.push_back(ragdoll);
  HkxSystem bodies;
  bodies.name = "Ragdoll";
  const float spans[2][2] = {{0.4f, 0.9f}, {0.7f, 1.6f}};  // capsule axis ends above each bone
  for (int i = 0; i < 2; ++i) {
    HkxShape capsule;
    capsule.kind = 3;
    const float base = i ? 0.1f : 0.0f;  // the bone's own height in the reference pose
    capsule.values = {0, spans[i][0] - base, 0, 0, spans[i][1] - base, 0, 0.4f};
    bodies.shapes.push_back(capsule);
    HkxBody b;
    b.name = anim.bones[static_cast<std::size_t>(i)].name;
    b.shape = static_cast<std::uint32_t>(i);
    b.motion = 4;
    b.position[1] = base;
    b.quality = 1;
    b.filterInfo = kHitBodyFilter;
    bodies.bodies.push_back(b);
  }
  HkxConstraint joint;
  joint.name = "BoneB0";
  joint.kind = 7;
  joint.a = 0;
  joint.b = 1;
  joint.data = {0, 0.1f, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0.6f, -0.3f, 0.3f};
  bodies.constraints.push_back(joint);
  HkxPhysicsData data;
  data.systems = {modelSystem, bodies};
  file.objects.push_back(PhysicsObject(data));
  HkxObject r;
  r.tag = 2;
  r.ragdoll.skeleton = 1;
  r.ragdoll.system = 1;
  r.ragdoll.boneToBody = {0, 1};
  file.objects.push_back(r);
  HkxObject toRagdoll, toAnim;
  toRagdoll.tag = toAnim.tag = 3;
  toRagdoll.mapper.skeletonA = 0, toRagdoll.mapper.skeletonB = 1;
  toAnim.mapper.skeletonA = 1, toAnim.mapper.skeletonB = 0;
  for (std::int16_t i = 0; i < 2; ++i) {
    toRagdoll.mapper.simple.push_back({i, i, {}});
    toAnim.mapper.simple.push_back({i, i, {}});
  }
  file.objects.push_back(toRagdoll);
  file.objects.push_back(toAnim);
  return WriteHkx(file);
}

// An enemy's character binder ("chr:/<name>.chrbnd": the model of two bones, with dummy
// polygon 990 on the first bone 1.5 m up, as entry 200, with `physics` a physics system of
// one box as entry 300 and the lock-on point, dummy polygon 220, 1 m up) and animation
// binder ("chranibnd:/<name>.anibnd": the skeleton over the model's bones and animation
// 0), both in their containers.
bool CharacterBinders(const std::u16string& name, bool physics, std::string& chrbnd, std::string& anibnd,
                      std::string* error, std::vector<std::string>* playerParts) {
  GWTools::FlverDescription flver = SampleCharacterFlver(name);
  GWTools::FlverDummy marker;
  marker.id = 990;
  marker.position[1] = 1.5f;
  flver.dummies.push_back(marker);
  if (physics) {
    GWTools::FlverDummy lockPoint;
    lockPoint.id = 220;
    lockPoint.position[1] = 1.0f;
    flver.dummies.push_back(lockPoint);
    if (HasEnemyTerritory()) {
      // The camera point of the character's territory, where the lock-on point is.
      GWTools::FlverDummy cameraPoint = lockPoint;
      cameraPoint.id = 228;
      flver.dummies.push_back(cameraPoint);
    }
  }
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\chr\\" + name + u"\\";
  std::vector<Bnd3Entry> entries = {{}, {dir + name + u".flver", std::string(model.begin(), model.end()), 200}};
  if (!SampleCharacterTextures(name, dir, entries[0], error)) return false;
  // The enemy's model physics is one box; the player's has no body of its own.
  HkxSystem modelSystem;
  if (physics) modelSystem = BoxSystemFile(1).objects[0].physics.systems[0];
  entries.push_back({dir + name + u".hkx", HitBodyPhysicsFile(modelSystem), 300});
  std::string file, data;
  if (!WriteBnd3(entries, Bnd3Options(), file, data, error) || !InContainer(file, chrbnd, error)) {
    return false;
  }
  std::string bytes;
  if (name == u"c0000") {
    // The player's package lists its part binders, which hold its animations.
    std::vector<std::string> parts;
    if (!PlayerAnibnds(bytes, parts, error) || !InContainer(bytes, anibnd, error)) return false;
    for (std::string& part : parts) {
      std::string dcx;
      if (!InContainer(part, dcx, error)) return false;
      if (playerParts) playerParts->push_back(dcx);
    }
    return true;
  }
  // The player and the patrolling enemy walk on their walk cycles.
  // The enemy's event animation shows an effect at its marker and sounds a cue.
  // The player's goods use plays its use animation, whose time-act uses the item.
  // The models with a body of their own (the enemy kind's and the NPCs') share its clips.
  return TwoBoneAnibnd(bytes, error, name == u"c0000" || physics, false, physics, name == u"c0000") &&
         InContainer(bytes, anibnd, error);
}

bool BuildSampleFaceData(std::vector<SampleFile>& files, std::string* error) {
  // The face data set: the face generation's sample binder.
  const std::string faces = GWTools::SampleFaceGenBinder(error);
  if (faces.empty()) return false;
  files.push_back({1, u"/facegen/facegen.fgbnd", faces});
  return true;
}

}  // namespace gwtools::sampledata
