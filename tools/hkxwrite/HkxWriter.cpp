/*
 * Sample content is built in memory as an HkxFile by the builder functions, then WriteHkx flattens
 * it into one byte string through the small appending buffer Out. Clips start from PoseClip, which
 * lays down reference keys for each frame, and are then bent or given root motion; collision and
 * body files wrap their systems with PhysicsObject. Everything is passed by value or const
 * reference and no state is shared, so builders can be called in any order. Cross references
 * between skeletons, shapes, bodies and materials are plain indices into the vectors, written
 * unchecked, so the order in which a builder pushes items is part of its result.
 */
#include "tools/hkxwrite/HkxWriter.h"

#include <cmath>
#include <cstring>

namespace gwtools {

namespace {

constexpr float kPi = 3.14159265358979f;

// Append-only byte buffer. Nothing is aligned or padded, so the position of a field depends on the
// lengths of all that came before it, and the order of calls is the file layout.
struct Out {
  std::string b;
  // Lowest byte first by shifting, whatever the host's byte order: 0x01020304 is appended as 04 03
  // 02 01.
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  // Goes through the unsigned type so that the shift is well defined for negative values: -1
  // becomes FF FF.
  void I16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<char>(u & 0xFF));
    b.push_back(static_cast<char>(u >> 8));
  }
  void U8(std::uint8_t v) { b.push_back(static_cast<char>(v)); }
  // The bits are copied rather than converted: 1.0f has the pattern 0x3F800000 and is appended as
  // 00 00 80 3F. Relies on a 4-byte float.
  void F32(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    U32(w);
  }
  // A 32-bit length, then the raw bytes with no terminator. Zero bytes inside the string survive,
  // which the per-vertex data needs, since its first byte is often 0.
  void Str(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    b += s;
  }
  // Ten floats, 40 bytes: translation, quaternion as x y z w, scale.
  void Qs(const HkxTransform& t) {
    for (float v : t.t) F32(v);
    for (float v : t.r) F32(v);
    for (float v : t.s) F32(v);
  }
};

// Only the rotation of `rot` is used; translation and scale are those of `a`. The clips rely on
// this to turn a bone without moving it from its reference offset.
HkxTransform Mul(const HkxTransform& a, const HkxTransform& rot) {
  // a's rotation followed by `rot` applied in a's local frame (a.r * rot.r).
  HkxTransform out = a;
  // Both pointers read from the arguments and the result goes to a copy, so no component is
  // overwritten while it is still needed. A caller may therefore assign the result back to the key
  // it passed in.
  const float* p = a.r;
  const float* q = rot.r;
  out.r[0] = p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1];
  out.r[1] = p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0];
  out.r[2] = p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3];
  out.r[3] = p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2];
  return out;
}

// Linear search that returns the first bone of that name, or -1. The caller must test for -1
// before using the result as a track number, as WalkClip does.
int FindBone(const HkxSkeleton& s, const char* name) {
  for (std::size_t i = 0; i < s.bones.size(); ++i)
    if (s.bones[i].name == name) return static_cast<int>(i);
  return -1;
}


void WriteVec(Out& o, const float* v, int n) {
  for (int i = 0; i < n; ++i) o.F32(v[i]);
}

// Writes the five lists of a system in fixed order: shapes, bodies, phantoms, constraints,
// actions. Each list is preceded by its count. Bodies name their shape, and constraints their
// bodies, by position in these lists, so reordering a vector changes what they refer to.
void WriteSystem(Out& o, const HkxSystem& s) {
  o.Str(s.name);
  o.U32(static_cast<std::uint32_t>(s.shapes.size()));
  for (const HkxShape& sh : s.shapes) {
    o.U32(sh.kind);
    // Kind 5 is the only one here whose float list gets a count, given in points: 12 values are
    // written as 3... wait
    if (sh.kind == 5) o.U32(static_cast<std::uint32_t>(sh.values.size() / 3));
    if (sh.kind == 6) o.U32(sh.children.empty() ? 0 : sh.children[0]);
    if (sh.kind == 7) {
      o.U32(static_cast<std::uint32_t>(sh.children.size()));
      for (std::uint32_t c : sh.children) o.U32(c);
    }
    if (sh.kind == 8) {
      o.Str(sh.meshClass);
      o.U32(sh.subpartBits);
      o.U32(static_cast<std::uint32_t>(sh.subparts.size()));
      for (const HkxSubpart& p : sh.subparts) {
        // Counts are in vertices and triangles, not in floats and indices, so both vectors must
        // hold whole triples.
        o.U32(static_cast<std::uint32_t>(p.vertices.size() / 3));
        for (float v : p.vertices) o.F32(v);
        o.U32(static_cast<std::uint32_t>(p.indices.size() / 3));
        // The cast only changes the type that I16 takes; the 16 bits stay the same, so index 40000
        // (0x9C40) is appended as 40 9C.
        for (std::uint16_t i : p.indices) o.I16(static_cast<std::int16_t>(i));
        o.U32(static_cast<std::uint32_t>(p.materials.size()));
        for (std::uint32_t m : p.materials) o.U32(m);
        // A presence byte, then the indices with no count of their own. When they are present
        // there must be exactly one per triangle, otherwise all later fields shift.
        o.U8(p.materialIndices.empty() ? 0 : 1);
        for (std::uint8_t m : p.materialIndices) o.U8(m);
        o.U8(p.hasParameter ? 1 : 0);
        if (p.hasParameter) {
          o.U32(p.version);
          o.U32(p.materialNameData);
          o.U32(static_cast<std::uint32_t>(p.vertexDataStride));
          o.Str(p.vertexData);
        }
      }
      // A mesh carries its numbers in its sub-parts, so the plain value list below is skipped,
      // even if it has been filled.
      continue;
    }
    for (float v : sh.values) o.F32(v);
  }
  o.U32(static_cast<std::uint32_t>(s.bodies.size()));
  for (const HkxBody& b : s.bodies) {
    o.Str(b.name);
    o.U32(b.shape);
    o.U32(b.motion);
    o.F32(b.mass);
    WriteVec(o, b.position, 3);
    WriteVec(o, b.rotation, 4);
    WriteVec(o, b.linearVelocity, 3);
    WriteVec(o, b.angularVelocity, 3);
    WriteVec(o, b.centerOfMass, 3);
    o.F32(b.friction);
    o.F32(b.restitution);
    o.U32(b.filterInfo);
    // Quality is signed and defaults to -1; the cast keeps the bit pattern, so it is written as FF
    // FF FF FF.
    o.U32(static_cast<std::uint32_t>(b.quality));
    o.F32(b.linearDamping);
    o.F32(b.angularDamping);
    o.F32(b.maxLinearVelocity);
    o.F32(b.maxAngularVelocity);
    o.F32(b.allowedPenetrationDepth);
  }
  o.U32(static_cast<std::uint32_t>(s.phantoms.size()));
  for (const HkxPhantom& p : s.phantoms) {
    o.U32(p.kind);
    if (p.kind == 1) {
      WriteVec(o, p.min, 3);
      WriteVec(o, p.max, 3);
    } else {
      o.U32(p.shape);
      WriteVec(o, p.position, 3);
      WriteVec(o, p.rotation, 4);
    }
    o.U32(p.filterInfo);
  }
  o.U32(static_cast<std::uint32_t>(s.constraints.size()));
  for (const HkxConstraint& c : s.constraints) {
    o.Str(c.name);
    o.U32(c.kind);
    // A chain lists its bodies with a count, while other kinds name exactly two. The fields of the
    // kinds not chosen are left out rather than written as zeros.
    if (c.kind == 101) {
      o.U32(static_cast<std::uint32_t>(c.entities.size()));
      for (std::uint32_t e : c.entities) o.U32(e);
      o.F32(c.tau);
      o.F32(c.damping);
      o.F32(c.cfm);
    } else {
      o.U32(c.a);
      o.U32(c.b);
      if (c.kind == 12) {
        o.F32(c.threshold);
        o.U32(c.innerKind);
      }
    }
    // No count is written, so the length must be the one that the kind implies: RagdollSampleFile
    // gives 21 floats for kind 7, BoxSystemFile 6 for kind 0.
    for (float v : c.data) o.F32(v);
  }
  o.U32(static_cast<std::uint32_t>(s.actions.size()));
  for (const HkxAction& a : s.actions) {
    o.Str(a.name);
    o.U32(1);
    o.U32(a.a);
    o.U32(a.b);
    WriteVec(o, a.positionA, 3);
    WriteVec(o, a.positionB, 3);
    o.F32(a.restLength);
    o.F32(a.strength);
    o.F32(a.damping);
  }
}

// The tag selects which single member is written; the others are ignored even if they are filled.
// With an unknown tag just the tag itself is appended.
void WriteObject(Out& o, const HkxObject& object) {
  o.U32(object.tag);
  switch (object.tag) {
    case 1:
      o.U32(static_cast<std::uint32_t>(object.physics.systems.size()));
      for (const HkxSystem& s : object.physics.systems) WriteSystem(o, s);
      break;
    case 2:
      o.U32(object.ragdoll.skeleton);
      o.U32(object.ragdoll.physicsData);
      o.U32(object.ragdoll.system);
      o.U32(static_cast<std::uint32_t>(object.ragdoll.boneToBody.size()));
      for (std::int32_t b : object.ragdoll.boneToBody) o.U32(static_cast<std::uint32_t>(b));
      break;
    case 3:
      o.U32(object.mapper.skeletonA);
      o.U32(object.mapper.skeletonB);
      o.U32(static_cast<std::uint32_t>(object.mapper.simple.size()));
      for (const HkxSimpleMapping& m : object.mapper.simple) {
        o.I16(m.boneA);
        o.I16(m.boneB);
        o.Qs(m.aFromB);
      }
      o.U32(static_cast<std::uint32_t>(object.mapper.chains.size()));
      for (const HkxChainMapping& c : object.mapper.chains) {
        o.I16(c.startA);
        o.I16(c.endA);
        o.I16(c.startB);
        o.I16(c.endB);
      }
      o.U32(static_cast<std::uint32_t>(object.mapper.unmapped.size()));
      for (std::int16_t b : object.mapper.unmapped) o.I16(b);
      break;
    case 4: {
      const HkxScene& s = object.scene;
      o.U32(static_cast<std::uint32_t>(s.nodes.size()));
      for (const auto& n : s.nodes) {
        o.Str(n.first);
        o.U32(static_cast<std::uint32_t>(n.second));
      }
      // Seven lists, each with its own count, in this fixed order. An empty list still takes four
      // bytes for its zero count.
      for (const auto* list : {&s.cameras, &s.lights, &s.meshes, &s.materials, &s.skinBindings, &s.inplaceTextures,
                               &s.externalTextures}) {
        o.U32(static_cast<std::uint32_t>(list->size()));
        for (const std::string& name : *list) o.Str(name);
      }
      break;
    }
    default:
      break;
  }
}

}  // namespace

// Flattens the file in one pass: a 32-byte header, then skeletons, animations, bindings and, in
// version 2, objects. Nothing is validated and there is no error result. An empty HkxFile with its
// defaults gives just the header, in version 1 with size 32.
std::string WriteHkx(const HkxFile& file) {
  Out o;
  const bool second = !file.objects.empty() || !file.listsAnimation;
  o.b = "GWHK";
  o.U32(second ? 2 : 1);
  o.U32(0);  // file size, below
  o.U32(static_cast<std::uint32_t>(file.skeletons.size()));
  o.U32(static_cast<std::uint32_t>(file.animations.size()));
  o.U32(static_cast<std::uint32_t>(file.bindings.size()));
  o.U32(second ? static_cast<std::uint32_t>(file.objects.size()) : 0);
  // In version 1 this is 0 although listsAnimation is true there; the flag carries information
  // only in version 2.
  o.U32(second && file.listsAnimation ? 1 : 0);
  for (const HkxSkeleton& s : file.skeletons) {
    o.Str(s.name);
    o.U32(static_cast<std::uint32_t>(s.bones.size()));
    for (const HkxBone& b : s.bones) {
      o.Str(b.name);
      o.I16(b.parent);
      o.U8(b.lockTranslation ? 1 : 0);
      o.U8(0);
    }
    // The poses follow in a second pass, after the names and parents of all bones, so the two
    // loops cannot be merged without changing the layout.
    for (const HkxBone& b : s.bones) o.Qs(b.reference);
    o.U32(static_cast<std::uint32_t>(s.floatSlots.size()));
    for (const auto& slot : s.floatSlots) {
      o.Str(slot.first);
      o.F32(slot.second);
    }
  }
  for (const HkxAnimation& a : file.animations) {
    o.U32(a.type);
    o.F32(a.duration);
    o.U32(a.tracks);
    o.U32(a.floatTracks);
    o.U32(a.frames);
    o.U32(a.blocks);
    // Type and blocks are only recorded above; the keys go out in the same frame-major order for
    // every type. Neither key list has a count, so their sizes must be frames * tracks and frames
    // * floatTracks. Only the root list has its own.
    for (const HkxTransform& k : a.keys) o.Qs(k);
    for (float f : a.floatKeys) o.F32(f);
    o.U32(static_cast<std::uint32_t>(a.root.size()));
    for (const HkxTransform& k : a.root) o.Qs(k);
  }
  for (const HkxBinding& b : file.bindings) {
    o.Str(b.skeleton);
    o.U32(b.animation);
    o.U32(static_cast<std::uint32_t>(b.trackToBone.size()));
    for (std::int16_t v : b.trackToBone) o.I16(v);
    o.U32(static_cast<std::uint32_t>(b.floatTrackToSlot.size()));
    for (std::int16_t v : b.floatTrackToSlot) o.I16(v);
  }
  if (second)
    for (const HkxObject& object : file.objects) WriteObject(o, object);
  const auto size = static_cast<std::uint32_t>(o.b.size());
  // The total is known only now, so it is patched over the placeholder: the magic takes bytes 0 to
  // 3, the version 4 to 7 and the size 8 to 11. The size includes the header, and this must stay
  // after the last append.
  for (int i = 0; i < 4; ++i) o.b[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return o.b;
}

HkxTransform Rotation(float ax, float ay, float az, float degrees) {
  HkxTransform t;
  // Half the angle in radians: 90 degrees gives pi / 4, so a turn about y becomes (0, 0.7071, 0,
  // 0.7071). Translation and scale keep their neutral defaults. The axis must have unit length for
  // the quaternion to have it too.
  const float half = degrees * kPi / 360.0f;
  const float s = std::sin(half);
  t.r[0] = ax * s;
  t.r[1] = ay * s;
  t.r[2] = az * s;
  t.r[3] = std::cos(half);
  return t;
}

HkxSkeleton HumanoidSkeleton() {
  HkxSkeleton s;
  s.name = "Skeleton";
  // Parents are row numbers in this table and stand before their children. Offsets are relative to
  // the parent: Neck is at 1.0 + 0.1 + 0.2 + 0.3 = 1.6 above Master. Inserting a row shifts the
  // numbers here and also those in RagdollSampleFile.
  const struct {
    const char* name;
    int parent;
    float x, y;
  } bones[] = {{"Master", -1, 0, 0},       {"Pelvis", 0, 0, 1.0f},     {"Spine", 1, 0, 0.1f},
               {"Spine1", 2, 0, 0.2f},     {"Neck", 3, 0, 0.3f},       {"Head", 4, 0, 0.1f},
               {"L_Clavicle", 3, 0.1f, 0.25f}, {"L_UpperArm", 6, 0.15f, 0}, {"R_Clavicle", 3, -0.1f, 0.25f},
               {"R_UpperArm", 8, -0.15f, 0}, {"L_Thigh", 1, 0.1f, 0},   {"L_Calf", 10, 0, -0.45f},
               {"R_Thigh", 1, -0.1f, 0},   {"R_Calf", 12, 0, -0.45f}};
  for (const auto& b : bones) {
    HkxBone bone;
    bone.name = b.name;
    bone.parent = static_cast<std::int16_t>(b.parent);
    bone.reference.t[0] = b.x;
    bone.reference.t[1] = b.y;
    s.bones.push_back(bone);
  }
  return s;
}

HkxSkeleton ChainSkeleton(int bones) {
  HkxSkeleton s;
  for (int i = 0; i < bones; ++i) {
    HkxBone b;
    // Bone 1 is called Spine, so IdleClip moves it. Four bones are named Master, Spine, Bone2 and
    // Bone3; the parent i - 1 gives the first one -1, and a count of 0 gives no bones.
    b.name = i == 0 ? "Master" : i == 1 ? "Spine" : "Bone" + std::to_string(i);
    b.parent = static_cast<std::int16_t>(i - 1);
    b.reference.t[1] = i ? 0.1f : 0.0f;
    s.bones.push_back(b);
  }
  return s;
}

HkxAnimation PoseClip(const HkxSkeleton& skeleton, float duration, std::uint32_t frames) {
  HkxAnimation a;
  a.duration = duration;
  a.tracks = static_cast<std::uint32_t>(skeleton.bones.size());
  // At least two frames, because the clips built on this divide by frames - 1; a single frame
  // would make that 0 / 0.
  a.frames = frames < 2 ? 2 : frames;
  for (std::uint32_t f = 0; f < a.frames; ++f)
    for (const HkxBone& b : skeleton.bones) a.keys.push_back(b.reference);
  return a;
}

HkxAnimation IdleClip(const HkxSkeleton& skeleton, float duration) {
  HkxAnimation a = PoseClip(skeleton, duration, 31);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    // 31 frames make 30 steps, so frames 0 and 30 both fall on a zero of the sine and the loop
    // closes. The sway stays within 3 degrees either way.
    const float sway = 3.0f * std::sin(2 * kPi * static_cast<float>(f) / static_cast<float>(a.frames - 1));
    for (std::uint32_t t = 0; t < a.tracks; ++t) {
      // A prefix test: rfind from position 0 can match only at the start. In the humanoid it picks
      // Spine and Spine1, and as one is the parent of the other, their sways add up along the
      // chain.
      if (skeleton.bones[t].name.rfind("Spine", 0) == 0) {
        HkxTransform& k = a.keys[f * a.tracks + t];
        k = Mul(k, Rotation(1, 0, 0, sway));
      }
    }
  }
  return a;
}

HkxAnimation WalkClip(const HkxSkeleton& skeleton, float stride, float duration) {
  HkxAnimation a = PoseClip(skeleton, duration, 31);
  const int thighs[2] = {FindBone(skeleton, "L_Thigh"), FindBone(skeleton, "R_Thigh")};
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    // Runs from 0 to exactly 1. At frame 15 it is 0.5: the legs pass through the reference pose
    // and, with a stride of 1.5, the root is at z -0.75.
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
    const float swing = 25.0f * std::sin(2 * kPi * phase);
    for (int side = 0; side < 2; ++side) {
      // A skeleton without a thigh of that name keeps its reference pose on that side, while the
      // root still moves.
      if (thighs[side] < 0) continue;
      HkxTransform& k = a.keys[f * a.tracks + static_cast<std::uint32_t>(thighs[side])];
      // The right leg takes the opposite sign, so the legs are always half a cycle apart.
      k = Mul(k, Rotation(1, 0, 0, side ? -swing : swing));
    }
    HkxTransform root;
    root.t[2] = -stride * phase;
    a.root.push_back(root);
  }
  return a;
}

HkxAnimation TurnClip(const HkxSkeleton& skeleton, float degrees, float duration) {
  HkxAnimation a = PoseClip(skeleton, duration, 31);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
    // Each root entry is the whole turn since the start, not a step from the frame before: for 90
    // degrees, frame 15 holds 45. The bone keys stay at the reference pose.
    a.root.push_back(Rotation(0, 1, 0, degrees * phase));
  }
  return a;
}

HkxAnimation TurnBoneClip(const HkxSkeleton& skeleton, int bone, float ax, float ay, float az, float degrees,
                          float duration, std::uint32_t frames) {
  HkxAnimation a = PoseClip(skeleton, duration, frames);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
    // `bone` indexes the keys directly and must lie between 0 and tracks - 1. With 5 frames and 90
    // degrees the key turns by 0, 22.5, 45, 67.5 and 90.
    HkxTransform& k = a.keys[f * a.tracks + static_cast<std::uint32_t>(bone)];
    k = Mul(k, Rotation(ax, ay, az, degrees * phase));
  }
  return a;
}

HkxFile AnimationFile(const HkxSkeleton& skeleton, const HkxAnimation& animation, bool withSkeleton) {
  HkxFile f;
  if (withSkeleton) f.skeletons.push_back(skeleton);
  f.animations.push_back(animation);
  HkxBinding b;
  // The binding refers to the skeleton by name, so it is complete even when the skeleton itself is
  // not in the file. Its animation index stays at 0, the one clip pushed above.
  b.skeleton = skeleton.name;
  for (std::uint32_t t = 0; t < animation.tracks; ++t) b.trackToBone.push_back(static_cast<std::int16_t>(t));
  f.bindings.push_back(b);
  return f;
}

HkxFile SkeletonFile(const HkxSkeleton& skeleton) {
  HkxFile f;
  f.skeletons.push_back(skeleton);
  return f;
}

HkxObject PhysicsObject(const HkxPhysicsData& data) {
  HkxObject o;
  o.tag = 1;
  o.physics = data;
  return o;
}

HkxSubpart BoxSubpart(float cx, float cy, float cz, float hx, float hy, float hz,
                      const std::vector<std::uint32_t>& faceMaterials) {
  HkxSubpart p;
  // The bits of i choose the corner: bit 0 for x, bit 1 for y, bit 2 for z. Corner 5 (binary 101)
  // is +x, -y, +z. The face table below depends on this numbering.
  for (int i = 0; i < 8; ++i) {
    p.vertices.push_back(cx + ((i & 1) ? hx : -hx));
    p.vertices.push_back(cy + ((i & 2) ? hy : -hy));
    p.vertices.push_back(cz + ((i & 4) ? hz : -hz));
  }
  // Two outward triangles per face: -x, +x, -y, +y, -z, +z.
  const std::uint16_t faces[6][6] = {{0, 4, 6, 0, 6, 2}, {1, 3, 7, 1, 7, 5}, {0, 1, 5, 0, 5, 4},
                                     {2, 6, 7, 2, 7, 3}, {0, 2, 3, 0, 3, 1}, {4, 5, 7, 4, 7, 6}};
  // An empty list counts as one material, which keeps the modulo below away from zero and matches
  // the single material 0 pushed further down.
  const std::size_t n = faceMaterials.empty() ? 1 : faceMaterials.size();
  for (int f = 0; f < 6; ++f) {
    for (int k = 0; k < 6; ++k) p.indices.push_back(faces[f][k]);
    // Pushed twice, once for each triangle of the face. Six materials 1, 1, 2, 2, 3, 3 give both x
    // faces 1, both y faces 2 and both z faces 3.
    p.materialIndices.push_back(static_cast<std::uint8_t>(f % n));
    p.materialIndices.push_back(static_cast<std::uint8_t>(f % n));
  }
  if (faceMaterials.empty()) {
    p.materials.push_back(0);
  } else {
    p.materials = faceMaterials;
  }
  // One byte per vertex, in line with the default stride of 1. WriteSystem writes these bytes only
  // if the caller sets hasParameter.
  for (int i = 0; i < 8; ++i) p.vertexData.push_back(static_cast<char>(i));
  return p;
}

HkxSubpart PlaneSubpart(float y, float half, std::uint32_t material) {
  HkxSubpart p;
  const float corners[4][2] = {{-half, -half}, {half, -half}, {half, half}, {-half, half}};
  for (const auto& c : corners) {
    p.vertices.push_back(c[0]);
    p.vertices.push_back(y);
    p.vertices.push_back(c[1]);
  }
  // Facing up.
  const std::uint16_t tris[6] = {0, 2, 1, 0, 3, 2};
  p.indices.assign(tris, tris + 6);
  p.materials.push_back(material);
  p.materialIndices = {0, 0};
  for (int i = 0; i < 4; ++i) p.vertexData.push_back(static_cast<char>(i));
  return p;
}

HkxShape MeshShape(std::vector<HkxSubpart> subparts, const std::string& meshClass) {
  HkxShape s;
  s.kind = 8;
  s.meshClass = meshClass;
  s.subparts = std::move(subparts);
  return s;
}

HkxShape BoxShape(float hx, float hy, float hz) {
  HkxShape s;
  s.kind = 2;
  // The half extents and then a fourth value, which is the same for every box.
  s.values = {hx, hy, hz, 0.05f};
  return s;
}

HkxShape SphereShape(float radius) {
  HkxShape s;
  s.kind = 1;
  s.values = {radius};
  return s;
}

HkxFile TwoBodyFile(const std::string& keyframed, const std::string& dynamic) {
  HkxSystem s;
  s.shapes.push_back(SphereShape(0.2f));
  // Body 0 is keyframed (4) and body 1 dynamic (1). Both use shape 0 by default, and at 1 apart
  // with radius 0.2 they do not touch.
  const std::uint32_t motions[2] = {4, 1};
  const std::string* names[2] = {&keyframed, &dynamic};
  for (int i = 0; i < 2; ++i) {
    HkxBody b;
    b.motion = motions[i];
    b.position[0] = static_cast<float>(i);
    b.mass = 1.0f;
    b.quality = 1;
    b.allowedPenetrationDepth = 0.25f;
    b.name = *names[i];
    s.bodies.push_back(b);
  }
  HkxPhysicsData data;
  data.systems.push_back(s);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

HkxFile MapCollisionFile(int boxes, std::uint32_t floorMaterial) {
  std::vector<HkxSubpart> parts;
  HkxSubpart plane = PlaneSubpart(0, 50, 1);
  plane.hasParameter = true;
  plane.materialNameData = floorMaterial;
  parts.push_back(plane);
  for (int i = 0; i < boxes; ++i) {
    // A grid of ten per row with a spacing of 4: box 13 is centred at x -6, z -14. Centre height 1
    // and half height 1 put its underside on the floor at y 0.
    HkxSubpart box = BoxSubpart(static_cast<float>(i % 10) * 4 - 18, 1, static_cast<float>(i / 10) * 4 - 18, 1, 1, 1,
                                {1, 1, 2, 2, 3, 3});
    box.hasParameter = true;
    box.materialNameData = floorMaterial + 1 + static_cast<std::uint32_t>(i);
    parts.push_back(box);
  }
  HkxSystem system;
  system.name = "Collision";
  system.shapes.push_back(MeshShape(parts, "CustomParamStorageExtendedMeshShape"));
  HkxBody body;
  body.name = "Collision";
  body.motion = 5;
  body.mass = 0;
  body.quality = 0;
  system.bodies.push_back(body);
  HkxPhysicsData data;
  data.systems.push_back(system);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

HkxFile BoxFloorFile(float half, float top, std::uint32_t floorMaterial, const std::vector<HkxBoxDesc>& walls) {
  // The centre lies 0.5 below `top` and the half height is 0.5, so for top 2 the box spans y 1 to
  // 2.
  HkxSubpart box = BoxSubpart(0, top - 0.5f, 0, half, 0.5f, half, {1});
  box.hasParameter = true;
  box.materialNameData = floorMaterial;
  // The floor's vertex bytes are its floor alpha: full, so that what stands on it is lit
  // as the lights give it.
  box.vertexData.assign(box.vertexData.size(), static_cast<char>(0xFF));
  std::vector<HkxSubpart> parts = {box};
  for (const HkxBoxDesc& w : walls) {
    HkxSubpart wall = BoxSubpart(w.cx, w.cy, w.cz, w.hx, w.hy, w.hz, {1});
    wall.hasParameter = true;
    wall.materialNameData = floorMaterial;
    parts.push_back(wall);
  }
  HkxSystem system;
  system.name = "Collision";
  system.shapes.push_back(MeshShape(parts, "CustomParamStorageExtendedMeshShape"));
  HkxBody body;
  body.name = "Collision";
  body.motion = 5;
  body.mass = 0;
  body.quality = 0;
  system.bodies.push_back(body);
  HkxPhysicsData data;
  data.systems.push_back(system);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

HkxFile RagdollSampleFile() {
  HkxFile file;
  file.skeletons.push_back(HumanoidSkeleton());
  HkxSkeleton ragdoll;
  ragdoll.name = "Ragdoll";
  const char* names[4] = {"Pelvis", "Spine", "Neck", "Head"};
  // Each bone's parent is the one before it. The offsets add up to heights 1.0, 1.3, 1.6 and 1.9,
  // the same as the body positions set below.
  for (int i = 0; i < 4; ++i) {
    HkxBone b;
    b.name = names[i];
    b.parent = static_cast<std::int16_t>(i - 1);
    b.reference.t[1] = i ? 0.3f : 1.0f;
    ragdoll.bones.push_back(b);
  }
  file.skeletons.push_back(ragdoll);
  HkxSystem system;
  system.name = "Ragdoll";
  HkxShape capsule;
  capsule.kind = 3;
  capsule.values = {0, 0, 0, 0, 0.3f, 0, 0.1f};
  system.shapes.push_back(capsule);
  for (int i = 0; i < 4; ++i) {
    HkxBody b;
    b.name = names[i];
    b.position[1] = 1.0f + 0.3f * static_cast<float>(i);
    b.quality = 1;
    system.bodies.push_back(b);
    // The first body has no parent to be joined to, so four bodies give three constraints, each
    // from body i - 1 to body i.
    if (i == 0) continue;
    HkxConstraint c;
    c.name = names[i];
    c.kind = 7;
    c.a = static_cast<std::uint32_t>(i - 1);
    c.b = static_cast<std::uint32_t>(i);
    c.data = {0, 0.3f, 0, 0, 0, 0, 0, 1, 0, 0, 1, 0, 1, 0, 0, 1, 0, 0, 0.6f, -0.3f, 0.3f};
    system.constraints.push_back(c);
  }
  HkxPhysicsData data;
  data.systems.push_back(system);
  file.objects.push_back(PhysicsObject(data));
  HkxObject r;
  r.tag = 2;
  // The second skeleton pushed, after the humanoid at 0. The physics data and system indices stay
  // at 0, which is the object pushed just before.
  r.ragdoll.skeleton = 1;
  r.ragdoll.boneToBody = {0, 1, 2, 3};
  file.objects.push_back(r);
  const std::int16_t animBones[4] = {1, 3, 4, 5};  // Pelvis, Spine1, Neck, Head
  HkxObject toRagdoll, toAnim;
  toRagdoll.tag = toAnim.tag = 3;
  toRagdoll.mapper.skeletonA = 0, toRagdoll.mapper.skeletonB = 1;
  toAnim.mapper.skeletonA = 1, toAnim.mapper.skeletonB = 0;
  // A 16-bit counter because the braces below fill 16-bit fields and would reject a narrowing int.
  // The second mapper holds the same pairs with the sides swapped, to match its swapped skeletons.
  for (std::int16_t i = 0; i < 4; ++i) {
    toRagdoll.mapper.simple.push_back({animBones[i], i, {}});
    toAnim.mapper.simple.push_back({i, animBones[i], {}});
  }
  toRagdoll.mapper.unmapped = {0, 2};
  file.objects.push_back(toRagdoll);
  file.objects.push_back(toAnim);
  HkxObject scene;
  scene.tag = 4;
  scene.scene.nodes = {{"Ragdoll", -1}};
  file.objects.push_back(scene);
  return file;
}

HkxFile BoxSystemFile(int bodies) {
  HkxSystem system;
  system.name = "Boxes";
  system.shapes.push_back(BoxShape(0.25f, 0.25f, 0.25f));
  for (int i = 0; i < bodies; ++i) {
    HkxBody b;
    b.name = "Box" + std::to_string(i);
    // Fills 40 along x, then 50 layers up, then a new slice in z every 2000 boxes. Box 2041 is at
    // x 0.6, y 1.1, z 0.6. A spacing of 0.6 leaves gaps of 0.1 between boxes 0.5 wide.
    b.position[0] = static_cast<float>(i % 40) * 0.6f;
    b.position[1] = 0.5f + static_cast<float>((i / 40) % 50) * 0.6f;
    b.position[2] = static_cast<float>(i / 2000) * 0.6f;
    b.quality = 1;
    system.bodies.push_back(b);
    // Every fourth box starts a new group: 5 is joined to 4, but 4 is not joined to 3. As 40 is a
    // multiple of 4, a joint never links boxes of different rows.
    if (i % 4 != 0) {
      HkxConstraint c;
      c.name = "Joint" + std::to_string(i);
      c.a = static_cast<std::uint32_t>(i - 1);
      c.b = static_cast<std::uint32_t>(i);
      // The pivot pair meets halfway between the two bodies: boxes 4 and 5 are at x 2.4 and 3.0,
      // so both pivots fall on 2.7. Changing the spacing above means changing these values too.
      c.data = {0.3f, 0, 0, -0.3f, 0, 0};
      system.constraints.push_back(c);
    }
  }
  HkxPhysicsData data;
  data.systems.push_back(system);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

}  // namespace gwtools
