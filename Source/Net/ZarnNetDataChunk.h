// The tagged record container of the online save section: records of an 8-byte header
// (u16 tag, u16 version, u32 payload size, little-endian) and their payload, each header
// at a multiple of 4 from the start of the buffer. A building chunk opens and closes
// records and writes typed fields; a reading chunk walks them. Every access is an offset
// checked against the buffer's capacity: nothing reads or writes past it, and a record
// whose size runs past the end ends a walk as the end record would.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ZarnNetRecordHeader {
  tl_uint16 tag = 0;
  tl_uint16 version = 0;
  tl_uint32 size = 0;
  // Where the header lies in the chunk's buffer.
  tl_uint32 offset = 0;
};

class ZarnNetDataChunk {
 public:
  static constexpr tl_uint16 kEndTag = 0xFFFF;
  static constexpr tl_uint32 kHeaderSize = 8;

  // Over the buffer; without one and with a capacity, over a zeroed buffer of its own.
  ZarnNetDataChunk(tl_uint8* buffer, tl_uint32 capacity, bool reading);
  ZarnNetDataChunk() : ZarnNetDataChunk(nullptr, 0, true) {}
  virtual ~ZarnNetDataChunk();
  ZarnNetDataChunk(const ZarnNetDataChunk&) = delete;
  ZarnNetDataChunk& operator=(const ZarnNetDataChunk&) = delete;

  // Building.
  // Closes the open record and places a header at the next multiple of 4; when it does
  // not fit, no record is open (false) and the cursor stands at the end.
  bool OpenRecord(tl_uint16 tag, tl_uint16 version);
  void CloseRecord();
  void OpenSubChunk(tl_uint16 kind, tl_uint16 version, ZarnNetDataChunk& sub);
  void JoinSubChunk(ZarnNetDataChunk& sub);

  // Reading.
  // The next record's header, or null when its header or its payload does not fit.
  const ZarnNetRecordHeader* NextRecord();
  void SkipRecord();
  // A reading chunk over exactly the payload of the open record.
  void OpenPayload(ZarnNetDataChunk& sub) const;

  // Typed fields at the cursor (16-bit at 2, the rest at 4); false, with nothing moved
  // into or out of the buffer, when the field does not end within it.
  bool WriteU16(tl_uint16 v);
  bool WriteU32(tl_uint32 v);
  bool WriteF32(tl_float32 v);
  bool WriteBytes(const void* bytes, tl_uint32 n);
  bool ReadU16(tl_uint16* v);
  bool ReadU32(tl_uint32* v);
  bool ReadF32(tl_float32* v);
  bool ReadBytes(void* bytes, tl_uint32 n);

  bool IsReading() const { return reading_; }
  tl_uint32 Cursor() const { return cursor_; }
  tl_uint32 Capacity() const { return capacity_; }
  const tl_uint8* Buffer() const { return buffer_; }
  const ZarnNetRecordHeader* OpenHeader() const { return open_ ? &header_ : nullptr; }
  // Records dropped because they did not fit.
  tl_int32 DroppedRecords() const { return dropped_; }

 private:
  void Align(tl_uint32 n);
  // The cursor advanced over n bytes, aligned to `align`; the field's offset or -1.
  tl_int64 Reserve(tl_uint32 n, tl_uint32 align);
  void PutHeader(tl_uint32 at, tl_uint16 tag, tl_uint16 version, tl_uint32 size);

  bool reading_ = true;
  tl_uint32 cursor_ = 0;
  tl_uint32 capacity_ = 0;
  tl_uint8* buffer_ = nullptr;
  bool open_ = false;
  ZarnNetRecordHeader header_;
  bool ownsBuffer_ = false;
  tl_int32 dropped_ = 0;
};

}  // namespace NS_ZARN
