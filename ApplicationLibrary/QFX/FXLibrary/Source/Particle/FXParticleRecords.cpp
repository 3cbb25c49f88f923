/*
 * Puts a single particle's record into its starting state and manages the one memory block behind
 * a cluster's arrays. Allocation drops any earlier block, then points the array fields into the
 * new one at equal steps. Freeing uses the remembered allocator and clears the same fields.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

#include <cstring>
#include <limits>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXInstance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

void FXParticle::Init(FXInstance* newOwner, const void* newBlock, tl_float32 newStartTime, tl_uint32 newSeed) {
  const tl_float32 inf = std::numeric_limits<tl_float32>::infinity();
  owner = newOwner;
  block = newBlock;
  startTime = newStartTime;
  previousAge = 0.0f;
  currentAge = 0.0f;
  endTime = kFXNoEndTime;
  boundsMin = {-inf, -inf, -inf, 0.0f};
  boundsMax = {inf, inf, inf, 0.0f};
  particleToWorldMat = newOwner ? newOwner->GetWorldMatrix() : Mtx34Identity;
  seed = newSeed;
  packedColor = 0xFFFFFFFFu;
  scaleX = scaleY = scaleZ = 1.0f;
}

tl_size FXCluster::ArrayBytes(tl_uint32 capacity) {
  // Capacity 5 gives 20 bytes, 35 after the addition and 32 once the low four bits are cleared,
  // which keeps the next array 16-aligned.
  return (static_cast<tl_size>(capacity) * 4u + 15u) & ~static_cast<tl_size>(15u);
}

bool FXCluster::AllocateArrays(TLKR::TLAllocator* allocator, tl_uint32 newCapacity, bool withLifeSeed) {
  // The old arrays go first, so a call that returns false leaves none, and their contents are
  // never carried over.
  FreeArrays();
  if (!allocator || newCapacity == 0 || newCapacity > (1u << 24)) return false;
  const tl_size each = ArrayBytes(newCapacity);
  const tl_size count = withLifeSeed ? 8 : 7;
  void* memory = allocator->AllocateAligned(each * count, 16);
  if (!memory) return false;
  std::memset(memory, 0, each * count);
  arrays_ = memory;
  arraysHeap_ = allocator;
  arraysBytes_ = each * count;
  capacity = newCapacity;
  tl_uint8* at = static_cast<tl_uint8*>(memory);
  tl_float32** floats[] = {&birthTick, &positionX, &positionY, &positionZ, &velocityX, &velocityY, &velocityZ};
  for (tl_float32** field : floats) {
    *field = reinterpret_cast<tl_float32*>(at);
    // For capacity 5 the arrays start 32 bytes apart, which puts lifeSeed at byte 224 of 256.
    at += each;
  }
  lifeSeed = withLifeSeed ? reinterpret_cast<tl_uint32*>(at) : nullptr;
  return true;
}

void FXCluster::FreeArrays() {
  // The block must go back before arraysHeap_ is cleared; a second call finds null and frees
  // nothing.
  if (arrays_) arraysHeap_->Free(arrays_);
  arrays_ = nullptr;
  arraysHeap_ = nullptr;
  arraysBytes_ = 0;
  birthTick = positionX = positionY = positionZ = velocityX = velocityY = velocityZ = nullptr;
  lifeSeed = nullptr;
}

}  // namespace QFX
