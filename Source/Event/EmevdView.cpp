/*
 * Reads a loaded event script straight from its bytes, without unpacking it into objects. Check
 * walks the header, events, instructions and links once; after that each accessor takes a table
 * offset from the header, adds the record's relative offset and decodes that single record. An
 * event record leads to its instructions and parameters, and an instruction leads to its arguments
 * and layer keys. The view holds a bare pointer, so the bytes must outlive it and the argument
 * pointers it returns. The free functions below add an id lookup and the merging of an instance's
 * parameters into an instruction's arguments.
 */
#include "Source/Event/EmevdView.h"

#include <algorithm>
#include <cstring>

namespace NS_ZARN {

bool EventFileRead32(const tl_uint8* bytes, tl_uint32 size, tl_uint64 offset, tl_uint32* value) {
  // The offset is 64-bit, so adding 4 to a 32-bit table offset cannot wrap. With size 10, offset 6
  // reads bytes 6 to 9 and offset 7 is refused. On refusal *value keeps what it held.
  if (!bytes || offset + 4 > size) return false;
  const tl_uint8* p = bytes + offset;
  *value = static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
           static_cast<tl_uint32>(p[3]) << 24;
  return true;
}

bool EventFileText(const tl_uint8* bytes, tl_uint32 end, tl_uint64 offset, std::u16string* text) {
  if (!bytes) return false;
  std::u16string out;
  // Steps one 16-bit unit at a time, low byte first; an odd last byte before the end is never
  // read.
  for (tl_uint64 at = offset; at + 2 <= end; at += 2) {
    const char16_t c = static_cast<char16_t>(bytes[at] | bytes[at + 1] << 8);
    if (c == 0) {
      // The text is handed over only once its terminator is found, so a failed read leaves *text
      // alone. A null text turns the call into a pure test, which is how Check uses it.
      if (text) *text = out;
      return true;
    }
    out.push_back(c);
  }
  return false;
}

namespace {

// Header word offsets.
constexpr tl_uint32 kFileSize = 0x0C, kEventCount = 0x10, kEventTable = 0x14, kInstructionCount = 0x18,
                    kInstructionTable = 0x1C, kLayerTable = 0x2C, kParameterTable = 0x34, kLinkCount = 0x38,
                    kLinkTable = 0x3C, kArgumentBlock = 0x44, kStringBlock = 0x4C;

tl_int32 EvdWord(const tl_uint8* bytes, tl_uint32 size, tl_uint64 offset) {
  // A read outside the bytes leaves this zero in place, so callers that must tell a missing word
  // from a real 0 have to test the range first.
  tl_uint32 v = 0;
  EventFileRead32(bytes, size, offset, &v);
  return static_cast<tl_int32>(v);
}

bool EvdInside(tl_int64 offset, tl_int64 length, tl_int64 begin, tl_int64 end) {
  // Works in 64 bits so that count times record size cannot overflow. The end is exclusive, and a
  // zero length may sit exactly on it.
  return offset >= begin && length >= 0 && offset + length <= end;
}

// Where the argument block ends: at the string block when that follows it, else at the
// end of the file.
tl_int64 EvdArgumentEnd(tl_int64 args, tl_int64 strings, tl_int64 size) { return strings > args ? strings : size; }

bool EvdRefuse(const char** why, const char* text) {
  if (why) *why = text;
  return false;
}

}  // namespace

bool EmevdView::Check(const tl_uint8* bytes, tl_uint32 size, const char** why) {
  // The last header word starts at 0x4C and ends at byte 80, so past this test every header read
  // finds its bytes.
  if (!bytes || size < kHeaderBytes) return EvdRefuse(why, "shorter than its header");
  const tl_int64 n = size;
  if (static_cast<tl_uint32>(EvdWord(bytes, size, kFileSize)) != size) return EvdRefuse(why, "its size word is not its size");
  const tl_int64 events = EvdWord(bytes, size, kEventCount), eventTable = EvdWord(bytes, size, kEventTable);
  // An empty table is accepted whatever its offset says, because no record of it will be read. The
  // instruction and link tables follow the same rule.
  if (events < 0 || (events > 0 && !EvdInside(eventTable, events * kEventBytes, 0, n))) {
    return EvdRefuse(why, "the event table leaves the file");
  }
  const tl_int64 instructions = EvdWord(bytes, size, kInstructionCount), instructionTable = EvdWord(bytes, size, kInstructionTable);
  if (instructions < 0 || (instructions > 0 && !EvdInside(instructionTable, instructions * kInstructionBytes, 0, n))) {
    return EvdRefuse(why, "the instruction table leaves the file");
  }
  const tl_int64 parameterTable = EvdWord(bytes, size, kParameterTable);
  const tl_int64 args = EvdWord(bytes, size, kArgumentBlock), strings = EvdWord(bytes, size, kStringBlock);
  // -1 means the block is absent. Only the start is tested here; what lies within the block is
  // tested per instruction and per name.
  if (args != -1 && !EvdInside(args, 0, 0, n)) return EvdRefuse(why, "the argument block leaves the file");
  if (strings != -1 && !EvdInside(strings, 0, 0, n)) return EvdRefuse(why, "the string block leaves the file");
  for (tl_int64 e = 0; e < events; ++e) {
    const tl_int64 at = eventTable + e * kEventBytes;
    const tl_int64 count = EvdWord(bytes, size, at + 4), first = EvdWord(bytes, size, at + 8);
    const tl_int64 params = EvdWord(bytes, size, at + 12), paramFirst = EvdWord(bytes, size, at + 16);
    // Counts must be non-negative even when the offset is -1. The instruction offset is in bytes
    // from the table: first 48 with count 2 covers bytes 48 to 95, so the table needs at least 4
    // records of 24 bytes.
    if (count < 0 || params < 0) return EvdRefuse(why, "an event has a negative count");
    // The event's records are whole records of the table: every one of them is checked below.
    if (first != -1 && (first % kInstructionBytes != 0 ||
                        !EvdInside(first, count * kInstructionBytes, 0, instructions * kInstructionBytes))) {
      return EvdRefuse(why, "an event's instructions leave the instruction table");
    }
    // Passing the table's own start as the lower bound also refuses a negative relative offset.
    if (paramFirst != -1 && (parameterTable < 0 || !EvdInside(parameterTable + paramFirst, params * kParameterBytes,
                                                           parameterTable, n))) {
      return EvdRefuse(why, "an event's parameter records leave the file");
    }
  }
  const tl_int64 argEnd = EvdArgumentEnd(args, strings, n);
  for (tl_int64 i = 0; i < instructions; ++i) {
    const tl_int64 at = instructionTable + i * kInstructionBytes;
    // Taken as unsigned, so a length word with all bits set is a huge length that fails the range
    // test, not -1.
    const tl_int64 length = static_cast<tl_uint32>(EvdWord(bytes, size, at + 8));
    const tl_int64 offset = EvdWord(bytes, size, at + 12);
    // An instruction without arguments may carry any offset, even when there is no argument block.
    if (length == 0) continue;
    if (args == -1 || !EvdInside(args + offset, length, args, argEnd) || offset < 0) {
      return EvdRefuse(why, "an instruction's arguments leave the argument block");
    }
  }
  const tl_int64 links = EvdWord(bytes, size, kLinkCount), linkTable = EvdWord(bytes, size, kLinkTable);
  if (links < 0 || (links > 0 && !EvdInside(linkTable, links * 4, 0, n))) {
    return EvdRefuse(why, "the linked-file table leaves the file");
  }
  if (strings != -1) {
    for (tl_int64 i = 0; i < links; ++i) {
      const tl_int64 name = EvdWord(bytes, size, linkTable + 4 * i);
      // Names are offsets from the string block, and the scan for the terminator is bounded by the
      // end of the file.
      if (name < 0 || !EventFileText(bytes, size, static_cast<tl_uint64>(strings + name), nullptr)) {
        return EvdRefuse(why, "a linked-file name leaves the string block");
      }
    }
  }
  return true;
}

tl_int32 EmevdView::Word(tl_uint32 offset) const { return EvdWord(bytes_, size_, offset); }

// A negative count becomes 0, so loops over it do not run and BuildEmevdIndex never turns it into
// a huge reserve size.
tl_int32 EmevdView::GetEventCount() const { return bytes_ ? std::max(Word(kEventCount), 0) : 0; }

tl_int32 EmevdView::GetLinkedFileCount() const { return bytes_ ? std::max(Word(kLinkCount), 0) : 0; }

bool EmevdView::GetEvent(tl_int32 number, EmevdEvent* out) const {
  if (number < 0 || number >= GetEventCount()) return false;
  // The product is widened before multiplying; the sum is then compared with the size in 64 bits.
  const tl_uint64 at = static_cast<tl_uint32>(Word(kEventTable)) + static_cast<tl_uint64>(number) * kEventBytes;
  if (at + kEventBytes > size_) return false;
  out->id = static_cast<tl_uint32>(EvdWord(bytes_, size_, at));
  out->number = number;
  out->instructionCount = EvdWord(bytes_, size_, at + 4);
  out->instructionOffset = EvdWord(bytes_, size_, at + 8);
  out->parameterCount = EvdWord(bytes_, size_, at + 12);
  out->parameterOffset = EvdWord(bytes_, size_, at + 16);
  out->restart = EvdWord(bytes_, size_, at + 20);
  return true;
}

bool EmevdView::GetInstruction(const EmevdEvent& event, tl_int32 n, EmevdInstruction* out) const {
  if (!bytes_ || event.instructionOffset == -1 || n < 0 || n >= event.instructionCount) return false;
  // Three parts add up: table start, the event's byte offset, and n records. A table at 256, an
  // offset of 48 and n = 1 give 256 + 48 + 24 = 328.
  const tl_int64 at = static_cast<tl_int64>(Word(kInstructionTable)) + event.instructionOffset +
                      static_cast<tl_int64>(n) * kInstructionBytes;
  if (at < 0 || at + kInstructionBytes > size_) return false;
  out->bank = EvdWord(bytes_, size_, at);
  out->index = EvdWord(bytes_, size_, at + 4);
  out->argLength = static_cast<tl_uint32>(EvdWord(bytes_, size_, at + 8));
  out->argOffset = EvdWord(bytes_, size_, at + 12);
  out->layerOffset = EvdWord(bytes_, size_, at + 16);
  return true;
}

const tl_uint8* EmevdView::GetArguments(const EmevdInstruction& instruction) const {
  // The null test comes first because Word answers 0 without bytes, which would look like a block
  // at offset 0.
  const tl_int64 args = bytes_ ? Word(kArgumentBlock) : -1;
  if (args < 0 || instruction.argOffset < 0) return nullptr;
  const tl_int64 at = args + instruction.argOffset;
  if (at + static_cast<tl_int64>(instruction.argLength) > size_) return nullptr;
  // Points into the file's bytes, with no copy made. For a zero length it may point just past the
  // end, so argLength must be honoured.
  return bytes_ + at;
}

bool EmevdView::GetParameter(const EmevdEvent& event, tl_int32 n, EmevdParameter* out) const {
  // The false answer past the last record is also what ends the loop in SubstituteEmevdParameters.
  if (!bytes_ || event.parameterOffset == -1 || n < 0 || n >= event.parameterCount) return false;
  const tl_int64 at = static_cast<tl_int64>(Word(kParameterTable)) + event.parameterOffset +
                      static_cast<tl_int64>(n) * kParameterBytes;
  if (at < 0 || at + kParameterBytes > size_) return false;
  out->instruction = EvdWord(bytes_, size_, at);
  out->target = static_cast<tl_uint32>(EvdWord(bytes_, size_, at + 4));
  out->source = static_cast<tl_uint32>(EvdWord(bytes_, size_, at + 8));
  out->count = static_cast<tl_uint32>(EvdWord(bytes_, size_, at + 12));
  return true;
}

bool EmevdView::GetLinkedFileName(tl_int32 n, std::u16string* name) const {
  if (n < 0 || n >= GetLinkedFileCount()) return false;
  const tl_int64 strings = Word(kStringBlock);
  if (strings < 0) return false;
  const tl_int64 offset = EvdWord(bytes_, size_, static_cast<tl_uint32>(Word(kLinkTable)) + 4ull * n);
  return offset >= 0 && EventFileText(bytes_, size_, static_cast<tl_uint64>(strings + offset), name);
}

bool EmevdView::GetLayerKeys(const EmevdInstruction& instruction, tl_int32* first, tl_int32* second) const {
  const tl_int64 table = bytes_ ? Word(kLayerTable) : -1;
  // Both keys are written or neither is: every refusal comes before the first store.
  if (instruction.layerOffset == -1 || table < 0 || instruction.layerOffset < 0) return false;
  const tl_int64 at = table + instruction.layerOffset;
  if (at + kLayerBytes > size_) return false;
  *first = EvdWord(bytes_, size_, at);
  *second = EvdWord(bytes_, size_, at + 4);
  return true;
}

void BuildEmevdIndex(const EmevdView& view, std::vector<EmevdIndexEntry>* index) {
  index->clear();
  const tl_int32 count = view.GetEventCount();
  index->reserve(static_cast<size_t>(count));
  EmevdEvent event;
  for (tl_int32 i = 0; i < count; ++i) {
    if (view.GetEvent(i, &event)) index->push_back({event.id, i});
  }
  // Stability keeps equal ids in file order. Ids 50, 0, 50 become (0, 1), (50, 0), (50, 2), and a
  // search for 50 then gives event 0.
  std::stable_sort(index->begin(), index->end(),
                   [](const EmevdIndexEntry& a, const EmevdIndexEntry& b) { return a.id < b.id; });
}

tl_int32 FindEmevdEvent(const std::vector<EmevdIndexEntry>& index, tl_uint32 id) {
  // Needs the ascending unsigned order made by BuildEmevdIndex. The search lands on the first id
  // not below the key, so a missing id must still be ruled out by the comparison after it.
  const auto it = std::lower_bound(index.begin(), index.end(), id,
                                   [](const EmevdIndexEntry& e, tl_uint32 key) { return e.id < key; });
  return it != index.end() && it->id == id ? it->number : -1;
}

void SubstituteEmevdParameters(const EmevdView& view, const EmevdEvent& event, tl_int32 instructionNumber,
                               const EmevdInstruction& instruction, const tl_uint8* block, tl_uint32 blockSize,
                               std::vector<tl_uint8>* out) {
  // Arguments that are not there (no argument block) give an empty buffer.
  const tl_uint8* args = view.GetArguments(instruction);
  // The buffer's size is fixed here and parameters never grow it. With no arguments it is empty,
  // and any record with a non-zero count is skipped.
  out->assign(args ? instruction.argLength : 0, 0);
  if (args && instruction.argLength) std::memcpy(out->data(), args, instruction.argLength);
  EmevdParameter p;
  for (tl_int32 i = 0; view.GetParameter(event, i, &p); ++i) {
    if (p.instruction != instructionNumber) continue;
    // Widened to 64 bits so that the sums in the range test cannot wrap.
    const tl_uint64 source = p.source, target = p.target, count = p.count;
    // Without a block the file's own bytes stand. With 8 argument bytes, a record of source 4,
    // target 0, count 4 puts block bytes 4 to 7 over argument bytes 0 to 3; where records overlap,
    // the later one wins.
    if (!block || source + count > blockSize || target + count > out->size()) continue;
    if (count) std::memmove(out->data() + target, block + source, count);
  }
}

}  // namespace NS_ZARN
