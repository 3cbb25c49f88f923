// The event-name hash: zero-terminated narrow names to 32-bit values, with a capacity fixed
// at creation. The names stay the caller's (the hash keeps their addresses). A third of
// the nodes are bucket heads; a name whose head is taken goes into any free node, linked
// into the head's chain (greater names one way, smaller the other). Every operation holds
// the hash's own light mutex.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLVC {

class VCHash {
 public:
  static constexpr tl_uint32 kNotFound = 0xFFFF;

  VCHash() = default;
  VCHash(const VCHash&) = delete;
  VCHash& operator=(const VCHash&) = delete;
  virtual ~VCHash();

  // False for 0; otherwise the capacity is n raised to at least 3 and all nodes are made
  // (from the sound runtime's object heap); the result tells whether that allocation worked.
  bool Create(tl_uint32 n);
  // The bucket of a name.
  tl_uint32 Hash(const char* name);
  // False when full, when the name is present, or when no free node is left.
  bool Insert(const char* name, tl_int32 value);
  // The value, or 0xFFFF when the name is absent or the hash has no buckets.
  tl_uint32 Find(const char* name);

  tl_uint32 GetCapacity() const { return capacity_; }
  tl_uint32 GetBucketCount() const { return buckets_; }
  tl_uint32 GetCount() const { return count_; }

 private:
  struct Node {
    Node* greater;
    Node* smaller;
    const char* key;
    tl_int32 value;
  };
  tl_uint32 HashLocked(const char* name) const;
  void Release();

  Node* nodes_ = nullptr;
  tl_uint32 buckets_ = 0;
  tl_uint32 capacity_ = 0;
  tl_uint32 cursor_ = 0;
  tl_uint32 count_ = 0;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
};

}  // namespace TLVC
