// Writer of the engine's packfiles (skeletons, animations, bindings; the layout is
// described in Platform/Physics/hkPackfileReader.h), with generated sample content: a
// humanoid skeleton, idle, walk-cycle and turn clips. A plain host library for test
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

struct HkxFile {
  std::vector<HkxSkeleton> skeletons;
  std::vector<HkxAnimation> animations;
  std::vector<HkxBinding> bindings;
};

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
