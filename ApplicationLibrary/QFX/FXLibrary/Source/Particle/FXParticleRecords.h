// The records the draw bodies hand to emitters, movements and appearances: FXParticle,
// the state of one particle node; FXCluster, the state of a cluster node with its
// per-particle arrays; and updateInfo, the 128-byte record that carries a node's placement
// into its body every step.
#pragma once

#include <cstddef>

#include "Math/MathTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXInstance;

// The largest float: a particle's end time until an end-time command sets one.
constexpr tl_float32 kFXNoEndTime = 3.4028235e38f;

struct alignas(16) FXParticle {
  // Owner and block as given; times from the start time; the bounds wide open (minus to
  // plus infinity); the world matrix the owner's; colour opaque white, scale 1.
  void Init(FXInstance* newOwner, const void* newBlock, tl_float32 newStartTime, tl_uint32 newSeed);

  FXInstance* owner;
  const void* block;
  tl_float32 startTime;
  tl_float32 previousAge;
  tl_float32 currentAge;
  tl_float32 endTime;
  Vec4 boundsMin;
  Vec4 boundsMax;
  Mtx34 particleToWorldMat;
  tl_uint32 seed;
  tl_uint32 packedColor;  // 0xAARRGGBB
  tl_float32 scaleX, scaleY, scaleZ;
};

struct alignas(16) FXCluster {
  // Bytes of one per-particle array: capacity x 4 rounded up to a multiple of 16.
  static tl_size ArrayBytes(tl_uint32 capacity);
  // The eight arrays (seven without lifeSeed, which only a non-zero life-span rate range
  // needs) in one 16-aligned block from the allocator, in field order; false (and no
  // arrays) when the allocator has no room or the capacity is 0.
  bool AllocateArrays(TLKR::TLAllocator* allocator, tl_uint32 newCapacity, bool withLifeSeed);
  // Gives the block back to the allocator it came from; the pointers become null.
  void FreeArrays();
  // The block's size in bytes (0 without arrays).
  tl_size GetArraysBytes() const { return arraysBytes_; }

  FXInstance* owner = nullptr;
  const void* block = nullptr;
  tl_uint32 capacity = 0;
  tl_float32 startTime = 0.0f;
  tl_float32 previousTick = 0.0f;
  tl_float32 currentTick = 0.0f;
  tl_uint32 liveCount = 0;
  Vec4 boundsMin = {};
  Vec4 boundsMax = {};
  Mtx34 emitterMatrix = {};
  Mtx34 particleToWorldMat = {};
  tl_uint32 packedColor = 0xFFFFFFFFu;
  tl_float32 scaleX = 1.0f, scaleY = 1.0f, scaleZ = 1.0f;
  tl_float32* birthTick = nullptr;
  tl_float32* positionX = nullptr;
  tl_float32* positionY = nullptr;
  tl_float32* positionZ = nullptr;
  tl_float32* velocityX = nullptr;
  tl_float32* velocityY = nullptr;
  tl_float32* velocityZ = nullptr;
  tl_uint32* lifeSeed = nullptr;

 private:
  void* arrays_ = nullptr;
  TLKR::TLAllocator* arraysHeap_ = nullptr;
  tl_size arraysBytes_ = 0;
};

// The update command's record: the node's world matrix, a second matrix (unread by the
// bodies), the node's time, its colour and scale, and for a cluster the number of
// particles it may emit in the step.
struct alignas(16) FXUpdateInfo {
  tl_float32 world[3][4];
  tl_float32 second[3][4];
  tl_float32 time;
  tl_uint32 packedColor;
  tl_float32 scale[3];
  tl_uint32 emissionRequest;
  tl_uint8 unused[8];
};
static_assert(sizeof(FXUpdateInfo) == 128, "the update record is 128 bytes");
static_assert(offsetof(FXUpdateInfo, time) == 96, "the node's time at 96");
static_assert(offsetof(FXUpdateInfo, packedColor) == 100, "the colour at 100");
static_assert(offsetof(FXUpdateInfo, scale) == 104, "the scale at 104");
static_assert(offsetof(FXUpdateInfo, emissionRequest) == 116, "the emission request at 116");

}  // namespace QFX
