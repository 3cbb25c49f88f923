// Views over the event files' bytes: the event script (EMEVD), read field by field from
// the loaded copy; every offset stays an offset, nothing is rewritten in place.
//
// An EMEVD is checked once, whole, before anything reads it (Check): the file-size word
// equals the byte count; every table lies inside the file; every event's instruction
// range is whole records of the instruction table and its parameter range inside the file; every
// instruction's arguments lie inside the argument block and its layer entry inside the
// file; every linked-file name is a zero-terminated UTF-16 text inside the string block.
// The accessors of a checked view then need no further bounds of their own, but keep
// them anyway (a record answers false when asked outside its table).
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// Little-endian reads that answer false outside the bytes.
bool EventFileRead32(const tl_uint8* bytes, tl_uint32 size, tl_uint64 offset, tl_uint32* value);
// The zero-terminated UTF-16 text at the offset, as long as it ends before `end`; false
// when it runs past it.
bool EventFileText(const tl_uint8* bytes, tl_uint32 end, tl_uint64 offset, std::u16string* text);

struct EmevdEvent {
  tl_uint32 id = 0;
  tl_int32 number = -1;  // in the event table
  tl_int32 instructionCount = 0;
  tl_int32 instructionOffset = -1;  // relative to the instruction table; -1 none
  tl_int32 parameterCount = 0;
  tl_int32 parameterOffset = -1;  // relative to the parameter table; -1 none
  tl_int32 restart = 0;
};

struct EmevdInstruction {
  tl_int32 bank = 0;
  tl_int32 index = 0;
  tl_uint32 argLength = 0;
  tl_int32 argOffset = 0;
  tl_int32 layerOffset = -1;
};

struct EmevdParameter {
  tl_int32 instruction = 0;
  tl_uint32 target = 0;
  tl_uint32 source = 0;
  tl_uint32 count = 0;
};

class EmevdView {
 public:
  static constexpr tl_uint32 kHeaderBytes = 80;
  static constexpr tl_uint32 kEventBytes = 28;
  static constexpr tl_uint32 kInstructionBytes = 24;
  static constexpr tl_uint32 kParameterBytes = 20;
  static constexpr tl_uint32 kLayerBytes = 8;

  // True when the bytes hold together as described above; otherwise false with a short
  // reason (a static text).
  static bool Check(const tl_uint8* bytes, tl_uint32 size, const char** why);

  EmevdView() {}
  EmevdView(const tl_uint8* bytes, tl_uint32 size) : bytes_(bytes), size_(size) {}
  bool IsValid() const { return bytes_ != nullptr; }
  const tl_uint8* GetBytes() const { return bytes_; }
  tl_uint32 GetSize() const { return size_; }

  tl_int32 GetEventCount() const;
  tl_int32 GetLinkedFileCount() const;
  bool GetEvent(tl_int32 number, EmevdEvent* out) const;
  // The event's instruction n (0 = its first); false past its count or without any.
  bool GetInstruction(const EmevdEvent& event, tl_int32 n, EmevdInstruction* out) const;
  // The instruction's argument bytes in the file, or null without an argument block.
  const tl_uint8* GetArguments(const EmevdInstruction& instruction) const;
  bool GetParameter(const EmevdEvent& event, tl_int32 n, EmevdParameter* out) const;
  // The name of linked file n; false without a string block.
  bool GetLinkedFileName(tl_int32 n, std::u16string* name) const;
  // The instruction's two layer keys; false when it has none.
  bool GetLayerKeys(const EmevdInstruction& instruction, tl_int32* first, tl_int32* second) const;

 private:
  tl_int32 Word(tl_uint32 offset) const;

  const tl_uint8* bytes_ = nullptr;
  tl_uint32 size_ = 0;
};

// The sorted event index kept beside a file's bytes: (event id, event number), ascending
// by unsigned id, equal ids in file order.
struct EmevdIndexEntry {
  tl_uint32 id;
  tl_int32 number;
};
void BuildEmevdIndex(const EmevdView& view, std::vector<EmevdIndexEntry>* index);
// The number of the event with that id, or -1.
tl_int32 FindEmevdEvent(const std::vector<EmevdIndexEntry>& index, tl_uint32 id);

// The instruction's arguments with the instance's parameter block substituted: a copy of
// the instruction's bytes, then every parameter record of the event for that instruction
// number, in file order, copies its bytes from the block. A record whose source or
// target range leaves its buffer is skipped.
void SubstituteEmevdParameters(const EmevdView& view, const EmevdEvent& event, tl_int32 instructionNumber,
                               const EmevdInstruction& instruction, const tl_uint8* block, tl_uint32 blockSize,
                               std::vector<tl_uint8>* out);

}  // namespace NS_ZARN
