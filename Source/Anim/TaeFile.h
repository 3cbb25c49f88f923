// Time-act files: timed events attached to animations.
//
// A time-act image is little-endian; every offset field is a byte offset from the start
// of the image, 0 for none. The image keeps its bytes: offsets are resolved through the
// views below at every read, never turned into addresses, and every read is checked once,
// when the image is attached, against the image's size (`TaeImage::Validate`), so that a
// damaged file is refused whole instead of being read outside its bytes.
//
// Header: 12 bytes tag, 12 u32 image size, 16 header block, 20 set count, 24 set array
// (32-byte records), 28 auxiliary table, 32 u8 version (2 or more), 34 u8 layout flag
// (non-zero compact, 0 wide). Set record: 4 animation count, 8 animation entries
// (id, record; 8 bytes compact, 16 wide), 12 id-range index (count, ranges of first id,
// last id, entry; 12 bytes compact, 16 wide), 16 set information. Animation record:
// 0 u16 event count, 2 u8 version and 3 u8 layout (written on attach), 4 events
// (12 / 16 bytes: start, end, body), 8 group count, 12 groups (12 / 32 bytes: u16 member
// count, 2 version, 3 layout, 4 member list, 8 group information), 20 time table,
// 24 animation information (kind, data). Event body: type, parameter block.
//
// The auxiliary table (count, entries of 16 bytes) names the animations: an entry holds
// the animation id at 0 and at 8 the offset of its name, narrow text up to a terminating
// zero byte (bytes 4-7 and 12-15 are 0). Movie lists take their file names from there.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class TaeImage;

// One animation record of an attached image; false when none.
class TaeAnimation {
 public:
  TaeAnimation() {}
  TaeAnimation(const TaeImage* image, tl_uint32 at) : image_(image), at_(at) {}
  explicit operator bool() const { return image_ && at_; }
  bool operator==(const TaeAnimation& o) const { return image_ == o.image_ && at_ == o.at_; }

  const TaeImage* GetImage() const { return image_; }
  tl_uint32 GetOffset() const { return at_; }
  tl_uint16 GetEventCount() const;
  tl_uint8 GetVersion() const;
  tl_uint8 GetLayout() const;
  // Offset of event `index` (0 when out of range).
  tl_uint32 GetEvent(tl_uint32 index) const;
  tl_uint32 GetGroupCount() const;
  // Offset of group `index` (0 when out of range).
  tl_uint32 GetGroup(tl_uint32 index) const;
  // Offset of the first group that lists the event entry `event`, 0 when none does.
  tl_uint32 FindEventGroup(tl_uint32 event) const;
  // The animation information: kind (-1 without one) and the offset of its data.
  tl_int32 GetInfoKind() const;
  tl_uint32 GetInfoData() const;
  // Kind 1: the copied animation's id; -1 otherwise.
  tl_int32 GetCopiedId() const;
  // Kind 0: the animation whose motion this one plays (data byte 5 set, id >= 0); -1 otherwise.
  tl_int32 GetSourceId() const;
  // Kind 0: the reference flag (data byte 6).
  bool GetReferenceFlag() const;

 private:
  const TaeImage* image_ = nullptr;
  tl_uint32 at_ = 0;
};

// A validated time-act image. It neither owns nor frees the bytes.
class TaeImage {
 public:
  static constexpr tl_uint32 kHeaderSize = 36;

  // Whether every offset, count and stride that the readers follow lies inside `size`
  // bytes; on refusal `why` names the first fault.
  static bool Validate(const tl_uint8* bytes, tl_uint32 size, const char** why);

  TaeImage() {}
  // Validates and, when sound, attaches the image: writes the header's version and layout
  // flag into bytes 2 and 3 of every animation record and event group. False (nothing
  // attached, nothing written) for a refused image.
  bool Attach(tl_uint8* bytes, tl_uint32 size, const char** why);
  void Detach() {
    bytes_ = nullptr, size_ = 0;
    structure_.clear();
  }
  bool IsAttached() const { return bytes_ != nullptr; }

  tl_uint8* GetBytes() const { return bytes_; }
  tl_uint32 GetSize() const { return size_; }
  tl_uint8 GetVersion() const { return bytes_ ? bytes_[32] : 0; }
  tl_uint8 GetLayout() const { return bytes_ ? bytes_[34] : 0; }
  bool IsCompact() const { return GetLayout() != 0; }

  tl_uint32 EntryStride() const { return IsCompact() ? 8 : 16; }
  tl_uint32 RangeStride() const { return IsCompact() ? 12 : 16; }
  tl_uint32 EventStride() const { return IsCompact() ? 12 : 16; }
  tl_uint32 GroupStride() const { return IsCompact() ? 12 : 32; }

  // The first animation set's animation count (0 without a set).
  tl_uint32 GetAnimationCount() const;
  // Offset of animation entry `index` of the first set (0 when out of range).
  tl_uint32 GetAnimationEntry(tl_uint32 index) const;
  // The id and record of an entry offset.
  tl_int32 GetEntryId(tl_uint32 entry) const { return I32(entry); }
  TaeAnimation GetEntryAnimation(tl_uint32 entry) const { return TaeAnimation(this, entry ? U32(entry + 4) : 0); }
  // The record of `id` through the first set's id-range index; none when no range holds
  // the id or the range reaches past the animation entries.
  TaeAnimation FindAnimation(tl_int32 id) const;
  // The name the auxiliary table gives animation `id` (the first entry of that id). False
  // when no entry names it, or when the name has no terminator inside the image or is
  // longer than kMaxNameLength bytes.
  static constexpr tl_uint32 kMaxNameLength = 255;
  bool GetAnimationName(tl_int32 id, std::string* name) const;
  // The auxiliary table's entries in their order (for a caller that indexes them once):
  // their count (0 without a table), and entry `index`'s id and name, false as above.
  tl_uint32 GetNameCount() const;
  tl_int32 GetNameId(tl_uint32 index) const;
  bool GetNameAt(tl_uint32 index, std::string* name) const;

  // Event fields (event offsets from `TaeAnimation::GetEvent`).
  tl_float32 GetEventStart(tl_uint32 event) const { return TimeAt(U32(event)); }
  tl_float32 GetEventEnd(tl_uint32 event) const { return TimeAt(U32(event + 4)); }
  // The body's type, -1 without a body.
  tl_int32 GetEventType(tl_uint32 event) const;
  // Offset of the parameter block, 0 without one; its bytes run to the end of the image.
  tl_uint32 GetEventParams(tl_uint32 event) const;
  // Offset of the event body (0 without one).
  tl_uint32 GetEventBody(tl_uint32 event) const { return U32(event + 8); }

  // Group fields (group offsets from `TaeAnimation::GetGroup`).
  tl_uint16 GetGroupMemberCount(tl_uint32 group) const { return U16(group); }
  // Offset of the event entry of member `index` (0 for a missing member).
  tl_uint32 GetGroupMember(tl_uint32 group, tl_uint32 index) const;
  // The group information: its type (0 without one) and the offset of its data (0 when
  // none); the data's bytes run to the end of the image.
  tl_int32 GetGroupInfoType(tl_uint32 group) const;
  tl_uint32 GetGroupInfoData(tl_uint32 group) const;

  // Little-endian reads at an offset that validation has proved in range.
  tl_uint32 U32(tl_uint32 at) const;
  tl_int32 I32(tl_uint32 at) const { return static_cast<tl_int32>(U32(at)); }
  tl_uint16 U16(tl_uint32 at) const;
  tl_uint8 U8(tl_uint32 at) const { return bytes_[at]; }
  tl_float32 F32(tl_uint32 at) const;
  // Writes a word of the attached image; refused (false, nothing written) outside the
  // image or on a byte that validation read as an offset, a count or the layout flag.
  bool PutU32(tl_uint32 at, tl_uint32 value);

 private:
  tl_float32 TimeAt(tl_uint32 at) const { return at ? F32(at) : 0.0f; }
  tl_uint32 FirstSet() const;

  tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
  // One byte per image byte: 1 where the structure walk read it.
  std::vector<tl_uint8> structure_;
};

}  // namespace NS_ZARN
