// The one writer of the flat parameter blocks that emitters, movements and appearances
// build from their parameter lists, and the part that holds such a block.
//
// A block is one 16-aligned, zero-filled allocation: the fixed part (the 24-byte header,
// two header floats and the kind's fixed fields with its 8-byte slots), the first
// relocation table (rpNum 32-bit runtime value ids), the second (rpNum 8-byte records),
// the relocated data of those records and the sequence data of the slots. Header words:
// 0 type code, 4 total size, 8 rpNum, 12 and 16 the two tables' offsets, 20 the owning
// list (kept 0 in the bytes; the part knows its list). Every reference in the block is a
// 32-bit offset from its start (FXParamBlock reads the same form).
//
// A builder describes its slots once (FXParamSlotSpec) and the writer sizes them, writes
// them through the value objects' own block writes, advancing the cursors pRPData
// (relocated data), pSequenceData (sequence data) and rpIndex (runtime records), and
// checks that the written end is the computed total ("!!invalid parameter size!!\n"
// otherwise: a builder fault, never the data's).
#pragma once

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"
#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXCreatableEffect.h"

namespace TLKR {
class TLAllocator;
}

namespace QFX {

class FXParam;

// Header offsets shared by every block.
struct FXParamBlockHeader {
  static constexpr tl_uint32 kTypeCode = 0;
  static constexpr tl_uint32 kTotalSize = 4;
  static constexpr tl_uint32 kRpNum = 8;
  static constexpr tl_uint32 kFirstTable = 12;
  static constexpr tl_uint32 kSecondTable = 16;
  static constexpr tl_uint32 kOwner = 20;
  static constexpr tl_uint32 kHeaderFloat1 = 24;
  static constexpr tl_uint32 kHeaderFloat2 = 28;
  static constexpr tl_uint32 kBytes = 24;
};

// A parameter block owned by the list it was built from: the part and the block in one
// allocation (the block 16 bytes behind the part's start); deleting the part frees both.
class alignas(16) FXParamBlockPart : public FXClusterPart {
 public:
  const void* GetBlock() const override { return Bytes(); }
  tl_uint8* Bytes() { return reinterpret_cast<tl_uint8*>(this) + kBlockOffset; }
  const tl_uint8* Bytes() const { return reinterpret_cast<const tl_uint8*>(this) + kBlockOffset; }
  tl_uint32 Size() const;

  static constexpr tl_size kBlockOffset = 16;
  static_assert(sizeof(FXClusterPart) <= kBlockOffset, "the part fits before its block");
};

// A read view of a flat block: the fixed fields by byte offset and the slots as
// evaluator records (kind word 0-28, data inside the block).
class FXParamBlockView {
 public:
  explicit FXParamBlockView(const void* block) : bytes_(static_cast<const tl_uint8*>(block)) {}
  tl_int32 Int(tl_uint32 offset) const {
    tl_int32 v;
    std::memcpy(&v, bytes_ + offset, 4);
    return v;
  }
  tl_float32 Float(tl_uint32 offset) const {
    tl_float32 v;
    std::memcpy(&v, bytes_ + offset, 4);
    return v;
  }
  FXCurveRecord Slot(tl_uint32 offset) const;
  bool IsAbsent(tl_uint32 offset) const { return Int(offset) == kFXCurveZero; }
  tl_int32 GetTypeCode() const { return Int(FXParamBlockHeader::kTypeCode); }
  tl_uint32 GetSize() const { return static_cast<tl_uint32>(Int(FXParamBlockHeader::kTotalSize)); }
  tl_uint32 GetRpNum() const { return static_cast<tl_uint32>(Int(FXParamBlockHeader::kRpNum)); }
  const tl_uint8* Bytes() const { return bytes_; }

 private:
  const tl_uint8* bytes_;
};

// The value of a slot at a time: the evaluation context is the float array of binding
// values (null and 0 for none), the seed the particle's (advanced by ranged kinds).
tl_float32 QfxEvaluateParamSlot(const FXCurveRecord& slot, tl_float32 time, const FXExternalValues* context,
                                tl_uint32* seed);
// The upper bound of a slot over its whole domain (kind 28: 0).
tl_float32 QfxEvaluateParamSlotBound(const FXCurveRecord& slot, const FXExternalValues* context);

// One slot of a block: where it goes, the value object and its component; optionally a
// range (written as the ranged kind when the ends differ) or a companion that modifies
// the value (a float sequence whose modifier write wraps the value's). A null value is
// written as the absent kind.
struct FXParamSlotSpec {
  tl_uint32 offset;
  FXParam* value;
  tl_int32 component = 0;
  bool ranged = false;
  tl_float32 lower = 1.0f;
  tl_float32 upper = 1.0f;
  FXParam* companion = nullptr;
};

class FXParamBlockWriter {
 public:
  static constexpr tl_int32 kMostRuntimeRecords = 64;

  // Sizes the slots; false when a slot cannot be written (its value has no block form)
  // or the block would be too large.
  bool Measure(tl_uint32 fixedBytes, const FXParamSlotSpec* slots, tl_int32 slotCount);
  // Allocates the part and its block from the heap (16-aligned, zero-filled), writes the
  // header and then every slot in the given order; null (nothing left allocated) when the
  // allocation or a slot write fails. After Write, Fixed() is the block for the caller's
  // scalar fields until Finish.
  FXParamBlockPart* Write(tl_int32 typeCode, TLKR::TLAllocator* heap);
  tl_uint8* Fixed() { return part_ ? part_->Bytes() : nullptr; }
  void PutInt(tl_uint32 offset, tl_int32 value);
  void PutFloat(tl_uint32 offset, tl_float32 value);
  // Hands the part over (null after a failed Write); the size check panics on a mismatch.
  FXParamBlockPart* Finish();
  // The same, the panic naming the builder's own source path and line.
  FXParamBlockPart* Finish(const char* source, tl_int32 line);

  tl_uint32 GetTotal() const { return total_; }
  tl_uint32 GetRpNum() const { return rpNum_; }

 private:
  bool WriteSlot(const FXParamSlotSpec& spec);

  const FXParamSlotSpec* slots_ = nullptr;
  tl_int32 slotCount_ = 0;
  tl_uint32 fixed_ = 0;
  tl_uint32 rpNum_ = 0;
  tl_uint32 rpData_ = 0;
  tl_uint32 sequenceData_ = 0;
  tl_uint32 total_ = 0;
  FXParamBlockPart* part_ = nullptr;
  // The cursors while writing.
  tl_uint8* pRPData_ = nullptr;
  tl_uint8* pSequenceData_ = nullptr;
  tl_int32 rpIndex_ = 0;
  tl_int32 runtimeIds_[kMostRuntimeRecords] = {};
  FXCurveRecord runtimeRecords_[kMostRuntimeRecords] = {};
};

// Reads of parameter-list entries for the block builders (the list is read as stored,
// without an instance): a null list or an entry past its end gives the fallback.
namespace FXBlockArgs {
FXParam* Entry(FXParamSet* list, tl_int32 index);
// The entry's data type code, 0 when it is missing.
tl_int32 Kind(FXParamSet* list, tl_int32 index);
tl_int32 Int(FXParamSet* list, tl_int32 index, tl_int32 fallback = 0);
tl_float32 Float(FXParamSet* list, tl_int32 index, tl_float32 fallback = 0.0f);
}  // namespace FXBlockArgs

}  // namespace QFX
