#include "tools/hkxwrite/HkxWriter.h"

#include <cmath>
#include <cstring>

namespace gwtools {

namespace {

constexpr float kPi = 3.14159265358979f;

struct Out {
  std::string b;
  void U32(std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  }
  void I16(std::int16_t v) {
    const auto u = static_cast<std::uint16_t>(v);
    b.push_back(static_cast<char>(u & 0xFF));
    b.push_back(static_cast<char>(u >> 8));
  }
  void U8(std::uint8_t v) { b.push_back(static_cast<char>(v)); }
  void F32(float v) {
    std::uint32_t w;
    std::memcpy(&w, &v, 4);
    U32(w);
  }
  void Str(const std::string& s) {
    U32(static_cast<std::uint32_t>(s.size()));
    b += s;
  }
  void Qs(const HkxTransform& t) {
    for (float v : t.t) F32(v);
    for (float v : t.r) F32(v);
    for (float v : t.s) F32(v);
  }
};

HkxTransform Mul(const HkxTransform& a, const HkxTransform& rot) {
  // a's rotation followed by `rot` applied in a's local frame (a.r * rot.r).
  HkxTransform out = a;
  const float* p = a.r;
  const float* q = rot.r;
  out.r[0] = p[3] * q[0] + p[0] * q[3] + p[1] * q[2] - p[2] * q[1];
  out.r[1] = p[3] * q[1] - p[0] * q[2] + p[1] * q[3] + p[2] * q[0];
  out.r[2] = p[3] * q[2] + p[0] * q[1] - p[1] * q[0] + p[2] * q[3];
  out.r[3] = p[3] * q[3] - p[0] * q[0] - p[1] * q[1] - p[2] * q[2];
  return out;
}

int FindBone(const HkxSkeleton& s, const char* name) {
  for (std::size_t i = 0; i < s.bones.size(); ++i)
    if (s.bones[i].name == name) return static_cast<int>(i);
  return -1;
}

}  // namespace

std::string WriteHkx(const HkxFile& file) {
  Out o;
  o.b = "GWHK";
  o.U32(1);
  o.U32(0);  // file size, below
  o.U32(static_cast<std::uint32_t>(file.skeletons.size()));
  o.U32(static_cast<std::uint32_t>(file.animations.size()));
  o.U32(static_cast<std::uint32_t>(file.bindings.size()));
  o.U32(0);
  o.U32(0);
  for (const HkxSkeleton& s : file.skeletons) {
    o.Str(s.name);
    o.U32(static_cast<std::uint32_t>(s.bones.size()));
    for (const HkxBone& b : s.bones) {
      o.Str(b.name);
      o.I16(b.parent);
      o.U8(b.lockTranslation ? 1 : 0);
      o.U8(0);
    }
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
  const auto size = static_cast<std::uint32_t>(o.b.size());
  for (int i = 0; i < 4; ++i) o.b[8 + i] = static_cast<char>((size >> (8 * i)) & 0xFF);
  return o.b;
}

HkxTransform Rotation(float ax, float ay, float az, float degrees) {
  HkxTransform t;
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
  a.frames = frames < 2 ? 2 : frames;
  for (std::uint32_t f = 0; f < a.frames; ++f)
    for (const HkxBone& b : skeleton.bones) a.keys.push_back(b.reference);
  return a;
}

HkxAnimation IdleClip(const HkxSkeleton& skeleton, float duration) {
  HkxAnimation a = PoseClip(skeleton, duration, 31);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    const float sway = 3.0f * std::sin(2 * kPi * static_cast<float>(f) / static_cast<float>(a.frames - 1));
    for (std::uint32_t t = 0; t < a.tracks; ++t) {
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
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
    const float swing = 25.0f * std::sin(2 * kPi * phase);
    for (int side = 0; side < 2; ++side) {
      if (thighs[side] < 0) continue;
      HkxTransform& k = a.keys[f * a.tracks + static_cast<std::uint32_t>(thighs[side])];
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
    a.root.push_back(Rotation(0, 1, 0, degrees * phase));
  }
  return a;
}

HkxAnimation TurnBoneClip(const HkxSkeleton& skeleton, int bone, float ax, float ay, float az, float degrees,
                          float duration, std::uint32_t frames) {
  HkxAnimation a = PoseClip(skeleton, duration, frames);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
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

}  // namespace gwtools
