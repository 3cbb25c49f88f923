// Compiled parameter blocks: the flat form in which the parameters of one emitter,
// movement or appearance are stored. Little-endian 32-bit fields: kind (0), a word (4),
// record count (8), data-area offset (12), record-table offset (16), owner (20), then the
// kind's fixed fields, some of them embedded evaluator records. Every reference inside
// the block is a 32-bit byte offset from the block start, and stays one: the block is
// checked once after loading (every offset inside the block, every record bounded, the
// run-time words of kinds 70 and 71 cleared), and evaluators get native records from
// the accessors. Blocks are 16-aligned.
#pragma once

#include <cstdint>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXCurveRecord.h"

namespace QFX {

class FXParamBlock {
 public:
  static constexpr tl_uint32 kHeaderBytes = 24;
  static constexpr tl_uint32 kAlignment = 16;

  // The load-time pass over a stored block: false (the bytes unchanged) when the block is
  // too small for its header or its kind's fields, an offset or a record lies outside
  // it, an offset is not word-aligned or a record has an unknown type. On success the
  // owner word and the kind's run-time words are cleared; records are checked as they
  // read after that (those words as 0), and a record whose type or offset lies on one of
  // them is refused.
  static bool Validate(tl_uint8* bytes, tl_uint32 size);

  // Validates the bytes and takes them as this block's; false leaves the view empty.
  bool Attach(tl_uint8* bytes, tl_uint32 size);
  bool IsValid() const { return bytes_ != nullptr; }

  tl_int32 GetKind() const { return static_cast<tl_int32>(Word(0)); }
  tl_uint32 GetRecordCount() const { return Word(8); }
  const tl_uint32* GetDataArea() const;
  // Entry i of the record table; a zero record outside the table.
  FXCurveRecord GetRecord(tl_uint32 index) const;
  // The embedded record at a byte offset the block's kind lists; a zero record otherwise.
  FXCurveRecord GetEmbeddedRecord(tl_uint32 byteOffset) const;
  tl_uint32 Word(tl_uint32 byteOffset) const;
  const tl_uint8* GetBytes() const { return bytes_; }
  tl_uint32 GetSize() const { return size_; }

  // The owning parameter list (kept beside the bytes).
  void SetOwner(void* owner) { owner_ = owner; }
  void* GetOwner() const { return owner_; }

  // The number of embedded records of the kind (0 for most kinds); their byte offsets, in
  // order, go to `out` as far as `capacity` allows.
  static tl_uint32 GetEmbeddedOffsets(tl_int32 kind, tl_uint32* out, tl_uint32 capacity);

 private:
  FXCurveRecord RecordAt(tl_uint32 byteOffset) const;

  tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
  void* owner_ = nullptr;
};

}  // namespace QFX
