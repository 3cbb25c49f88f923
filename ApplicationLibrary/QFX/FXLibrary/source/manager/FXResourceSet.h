// Kind keys and resource sets: FXTypeBase, a reflected 32-bit kind used as a key for
// resource kinds, and FXResourceSet, five lists of 32-bit resource ids selected by the
// kinds 1, 2, 6, 4 and 3 (in member order), read and written by the effects serializer.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace TLSZ {
class TLIArchive;
class TLOArchive;
}  // namespace TLSZ

namespace QFX {

class FXTypeBase {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit FXTypeBase(tl_int32 kind = 0) : kind_(kind) {}
  virtual ~FXTypeBase();
  // 1: writes 1.
  virtual void GetSerializeVersion(tl_uint32* version) const;
  // 2, 3: the kind as one 32-bit value.
  virtual void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void Deserialize(TLSZ::TLIArchive& archive, tl_uint32 version);

  tl_int32 GetKind() const { return kind_; }
  bool operator==(const FXTypeBase& other) const { return kind_ == other.kind_; }
  bool operator!=(const FXTypeBase& other) const { return kind_ != other.kind_; }

 private:
  tl_int32 kind_;
};

// The eight process-wide keys of the kinds 0 to 7.
const FXTypeBase& FXGetKindKey(tl_int32 kind);

class FXResourceSet {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  typedef std::vector<tl_uint32, TLKR::TLStdAllocator<tl_uint32>> IdList;
  static constexpr tl_int32 kListCount = 5;

  // The lists live on the fallback heap of the system heap's allocator (the engine's
  // default heap when the library is not started).
  FXResourceSet();
  explicit FXResourceSet(TLKR::TLAllocator* heap);
  virtual ~FXResourceSet();
  virtual void GetSerializeVersion(tl_uint32* version) const;
  // The lists in the order of the kinds 1, 2, 6, 3, 4.
  virtual void Serialize(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void Deserialize(TLSZ::TLIArchive& archive, tl_uint32 version);

  // 0 and null for a kind without a list.
  tl_uint32 GetCount(const FXTypeBase& kind) const;
  const tl_uint32* GetIds(const FXTypeBase& kind) const;
  // The list of a kind (null for a kind without one).
  IdList* GetList(const FXTypeBase& kind);

 private:
  IdList lists_[kListCount];
};

}  // namespace QFX
