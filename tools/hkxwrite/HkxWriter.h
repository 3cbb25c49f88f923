// Writer of the engine's packfiles (skeletons, animations, bindings, physics data,
// ragdolls, skeleton mappers and scenes; the layout is described in
// Platform/Physics/hkPackfileReader.h), with generated sample content: a humanoid
// skeleton, idle, walk-cycle and turn clips, static collision meshes of boxes and planes
// with per-triangle materials, and systems of bodies. A plain host library for test
// fixtures and sample data, written field by field, little-endian.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace gwtools {

struct HkxTransform {
  float t[3] = {0, 0, 0};
  float r[4] = {0, 0, 0, 1};
  float s[3] = {1, 1, 1};
};

struct HkxBone {
  std::string name;
  std::int16_t parent = -1;
  bool lockTranslation = false;
  HkxTransform reference;
};

struct HkxSkeleton {
  std::string name = "Skeleton";
  std::vector<HkxBone> bones;
  std::vector<std::pair<std::string, float>> floatSlots;
};

struct HkxAnimation {
  std::uint32_t type = 1;  // 1 interleaved, 2 and 3 chunked
  float duration = 1.0f;
  std::uint32_t tracks = 0;
  std::uint32_t floatTracks = 0;
  std::uint32_t frames = 0;
  std::uint32_t blocks = 1;
  std::vector<HkxTransform> keys;   // frames * tracks, frame-major
  std::vector<float> floatKeys;     // frames * floatTracks
  std::vector<HkxTransform> root;   // the root reference frame per root frame (may be empty)
};

struct HkxBinding {
  std::string skeleton = "Skeleton";
  std::uint32_t animation = 0;
  std::vector<std::int16_t> trackToBone;
  std::vector<std::int16_t> floatTrackToSlot;
};

// ---- physics data

struct HkxSubpart {
  std::vector<float> vertices;            // x y z per vertex
  std::vector<std::uint16_t> indices;     // three per triangle
  std::vector<std::uint32_t> materials;   // filter info per material
  std::vector<std::uint8_t> materialIndices;  // one per triangle, or empty
  bool hasParameter = false;
  std::uint32_t version = 37120;
  std::uint32_t materialNameData = 0;     // the floor material number
  std::int32_t vertexDataStride = 1;
  std::string vertexData;                 // the per-vertex bytes
};

struct HkxShape {
  // 1 sphere, 2 box, 3 capsule, 4 cylinder, 5 convex vertices, 6 convex translate,
  // 7 list, 8 triangle mesh.
  std::uint32_t kind = 1;
  std::vector<float> values;              // the kind's numbers in file order
  std::vector<std::uint32_t> children;    // 6: one child; 7: the children
  std::string meshClass = "hkpStorageExtendedMeshShape";
  std::uint32_t subpartBits = 12;
  std::vector<HkxSubpart> subparts;
};

struct HkxBody {
  std::string name;
  std::uint32_t shape = 0;
  std::uint32_t motion = 1;  // 1..3 dynamic, 4 keyframed, 5 fixed
  float mass = 1.0f;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  float linearVelocity[3] = {0, 0, 0};
  float angularVelocity[3] = {0, 0, 0};
  float centerOfMass[3] = {0, 0, 0};
  float friction = 0.5f;
  float restitution = 0.0f;
  std::uint32_t filterInfo = 0;
  std::int32_t quality = -1;
  float linearDamping = 0.0f;
  float angularDamping = 0.05f;
  float maxLinearVelocity = 200.0f;
  float maxAngularVelocity = 200.0f;
  float allowedPenetrationDepth = 0.05f;
};

struct HkxPhantom {
  std::uint32_t kind = 1;  // 1 box, 2 shape
  float min[3] = {0, 0, 0};
  float max[3] = {1, 1, 1};
  std::uint32_t shape = 0;
  float position[3] = {0, 0, 0};
  float rotation[4] = {0, 0, 0, 1};
  std::uint32_t filterInfo = 0;
};

struct HkxConstraint {
  std::string name;
  // 0 ball-and-socket, 1 hinge, 7 ragdoll, 12 breakable, 101 ball-and-socket chain.
  std::uint32_t kind = 0;
  std::uint32_t a = 0, b = 1;
  std::vector<std::uint32_t> entities;  // chains
  float tau = 0.6f, damping = 1.0f, cfm = 1.1920929e-8f;  // chains
  float threshold = 100.0f;                              // breakable
  std::uint32_t innerKind = 0;                           // breakable
  std::vector<float> data;  // the kind's (or inner kind's) vectors and angles; chains: a pivot pair per link
};

struct HkxAction {
  std::string name;
  std::uint32_t a = 0, b = 1;
  float positionA[3] = {0, 0, 0};
  float positionB[3] = {0, 0, 0};
  float restLength = 1.0f, strength = 1000.0f, damping = 0.1f;
};

struct HkxSystem {
  std::string name = "System";
  std::vector<HkxShape> shapes;
  std::vector<HkxBody> bodies;
  std::vector<HkxPhantom> phantoms;
  std::vector<HkxConstraint> constraints;
  std::vector<HkxAction> actions;
};

struct HkxPhysicsData {
  std::vector<HkxSystem> systems;
};

struct HkxRagdoll {
  std::uint32_t skeleton = 0;
  std::uint32_t physicsData = 0;  // among the file's physics data objects
  std::uint32_t system = 0;
  std::vector<std::int32_t> boneToBody;  // one per bone of the skeleton
};

struct HkxSimpleMapping {
  std::int16_t boneA = 0, boneB = 0;
  HkxTransform aFromB;
};

struct HkxChainMapping {
  std::int16_t startA = 0, endA = 0, startB = 0, endB = 0;
};

struct HkxMapper {
  std::uint32_t skeletonA = 0, skeletonB = 1;
  std::vector<HkxSimpleMapping> simple;
  std::vector<HkxChainMapping> chains;
  std::vector<std::int16_t> unmapped;
};

struct HkxScene {
  std::vector<std::pair<std::string, std::int32_t>> nodes;  // name, parent
  std::vector<std::string> cameras, lights, meshes, materials, skinBindings, inplaceTextures, externalTextures;
};

// One object after the animation part: 1 physics data, 2 ragdoll, 3 mapper, 4 scene.
struct HkxObject {
  std::uint32_t tag = 1;
  HkxPhysicsData physics;
  HkxRagdoll ragdoll;
  HkxMapper mapper;
  HkxScene scene;
};

struct HkxFile {
  std::vector<HkxSkeleton> skeletons;
  std::vector<HkxAnimation> animations;
  std::vector<HkxBinding> bindings;
  // A file with objects, or without its animation container listed, is written as
  // version 2; otherwise as version 1.
  std::vector<HkxObject> objects;
  bool listsAnimation = true;
};

HkxObject PhysicsObject(const HkxPhysicsData& data);

// A static triangle mesh (shape kind 8) of a box of half extents (hx, hy, hz) centred on
// (cx, cy, cz): 12 triangles, two per face, each face its own material (the filter
// infos given, cycled). With a parameter (floor material number) the mesh is the game's
// parameter mesh class with one byte per vertex (the vertex index).
HkxSubpart BoxSubpart(float cx, float cy, float cz, float hx, float hy, float hz,
                      const std::vector<std::uint32_t>& faceMaterials);
// A square plane at height y of half size `half`: 2 triangles, one material.
HkxSubpart PlaneSubpart(float y, float half, std::uint32_t material);
HkxShape MeshShape(std::vector<HkxSubpart> subparts, const std::string& meshClass = "hkpStorageExtendedMeshShape");
HkxShape BoxShape(float hx, float hy, float hz);
HkxShape SphereShape(float radius);

// A map collision file: one fixed body over a parameter mesh with a floor plane (material
// 1, floor material `floorMaterial`) and `boxes` boxes on it (each with its own sub-part
// and floor material floorMaterial + 1 + i).
HkxFile MapCollisionFile(int boxes, std::uint32_t floorMaterial = 100);
// An axis-aligned box: centre and half sizes.
struct HkxBoxDesc {
  float cx, cy, cz, hx, hy, hz;
};
// A map collision file of a box floor: one fixed body over a parameter mesh of one box
// of half size `half` across and 0.5 m deep, centred on the origin across, whose top
// face is at height `top` (floor material `floorMaterial`), and a sub-part for each of
// the further boxes (walls) with the same material. The floor's vertex bytes are all 255 (floor
// alpha 1).
HkxFile BoxFloorFile(float half, float top, std::uint32_t floorMaterial = 100,
                     const std::vector<HkxBoxDesc>& walls = {});
// A ragdoll sample: the humanoid skeleton, a four-bone ragdoll skeleton with a capsule
// body per bone joined by ragdoll constraints, the two skeleton mappers and a scene of
// one node.
HkxFile RagdollSampleFile();
// Two sphere bodies (radius 0.2, mass 1) in one system: `keyframed` at x 0 and the
// dynamic `dynamic` at x 1.
HkxFile TwoBodyFile(const std::string& keyframed, const std::string& dynamic);
// `bodies` dynamic box bodies in one system, stacked in a grid, with a ball-and-socket
// constraint between each consecutive pair of a row of four.
HkxFile BoxSystemFile(int bodies);

std::string WriteHkx(const HkxFile& file);

// A quaternion (x, y, z, w) of a rotation about a unit axis.
HkxTransform Rotation(float ax, float ay, float az, float degrees);

// Master > Pelvis > Spine > Spine1 > Neck > Head; Spine1 > L_Clavicle > L_UpperArm,
// Spine1 > R_Clavicle > R_UpperArm; Pelvis > L_Thigh > L_Calf, Pelvis > R_Thigh > R_Calf.
HkxSkeleton HumanoidSkeleton();
// A chain of `bones` bones, each 0.1 above its parent.
HkxSkeleton ChainSkeleton(int bones);

// Every track keeps the reference pose over `frames` frames (at least 2).
HkxAnimation PoseClip(const HkxSkeleton& skeleton, float duration, std::uint32_t frames);
// A slight breathing sway of every bone named "Spine*", no root motion.
HkxAnimation IdleClip(const HkxSkeleton& skeleton, float duration = 2.0f);
// A walk cycle: the legs swing and the root moves `stride` along -z over one cycle.
HkxAnimation WalkClip(const HkxSkeleton& skeleton, float stride = 1.5f, float duration = 1.0f);
// A turn in place: the root turns `degrees` about +y over the clip.
HkxAnimation TurnClip(const HkxSkeleton& skeleton, float degrees, float duration = 1.0f);
// Bone `bone` turns from its reference by up to `degrees` about the axis, linearly over the clip.
HkxAnimation TurnBoneClip(const HkxSkeleton& skeleton, int bone, float ax, float ay, float az, float degrees,
                          float duration, std::uint32_t frames);

// One animation with its identity binding (track i to bone i) over a skeleton; with
// `withSkeleton` the skeleton is written too.
HkxFile AnimationFile(const HkxSkeleton& skeleton, const HkxAnimation& animation, bool withSkeleton = false);
HkxFile SkeletonFile(const HkxSkeleton& skeleton);

}  // namespace gwtools
