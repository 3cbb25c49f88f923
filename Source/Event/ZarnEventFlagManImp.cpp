/*
 * Keeps the event flags as single bits in two heap banks, one for the player's own world and one
 * for a visited world. The decimal digits of a flag id choose a group, a block, a thousands slot
 * and a bit, and tables of block records built once turn the first three into a memory address.
 * Single flags, bit fields and clears go through these tables, while the save section copies the
 * own bank as raw bytes. Visit records carry a few own-world slots to another world, where they
 * are written into the visited bank.
 */
#include "Source/Event/ZarnEventFlagManImp.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/EventPlayState.h"

namespace NS_ZARN {

namespace {

ZarnEventFlagManImp* g_store = nullptr;

typedef ZarnEventFlagManImp Store;

// Block records per group, own-world bank then visited-world bank.
constexpr tl_int32 kGroupBlockCounts[2][Store::kGroupCount] = {
    {1, 18, 0, 0, 0, 18, 18, 18, 0, 0},
    {1, 18, 0, 0, 0, 0, 18, 0, 0, 0},
};

struct AreaBlock {
  tl_int8 area;
  tl_int8 block;
};
// The order is part of the save layout: an entry's index plus one is its block slot. 12_1 stands
// at index 5 and so owns slot 6, and the 17 entries plus the common slot 0 make the 18 blocks of a
// full group.
constexpr AreaBlock kBuiltInBlocks[Store::kBuiltInBlockCount] = {
    {10, 0}, {10, 1}, {10, 2}, {11, 0}, {12, 0}, {12, 1}, {13, 0}, {13, 1}, {13, 2},
    {14, 0}, {14, 1}, {15, 0}, {15, 1}, {16, 0}, {17, 0}, {18, 0}, {18, 1},
};

// Block slot 6 of every group (the 12_1 block) came with save version 56.
constexpr tl_int32 kLateBlockSlot = 6;

// The visit record's sections: group, size, and the thousands slots with their byte
// counts, in the order they are written.
struct SectionPart {
  tl_int32 thousands;
  tl_uint32 bytes;
};
// A part of 64 bytes carries just the first 512 flags of its thousand, x000 to x511.
constexpr SectionPart kGroup0Parts[] = {{0, 128}, {1, 128}, {5, 64}};
constexpr SectionPart kGroup1Parts[] = {{0, 128}, {5, 64}, {6, 64}, {7, 64}};
constexpr SectionPart kGroup6Parts[] = {{0, 128}};
// Each total must equal the sum of its parts, such as 128 + 128 + 64 = 320, because
// ApplyVisitRecord skips a section whose stated size differs.
constexpr tl_uint32 kGroup0SectionBytes = 320;
constexpr tl_uint32 kGroup1SectionBytes = 320;
constexpr tl_uint32 kGroup6SectionBytes = 128;

// Working byte by byte keeps saves and visit records the same on any host byte order and needs no
// alignment.
inline tl_uint32 LoadLE32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | static_cast<tl_uint32>(p[1]) << 8 | static_cast<tl_uint32>(p[2]) << 16 |
         static_cast<tl_uint32>(p[3]) << 24;
}
inline void StoreLE32(tl_uint8* p, tl_uint32 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
  p[2] = static_cast<tl_uint8>(v >> 16);
  p[3] = static_cast<tl_uint8>(v >> 24);
}
inline tl_uint16 LoadLE16(const tl_uint8* p) {
  return static_cast<tl_uint16>(p[0] | p[1] << 8);
}
inline void StoreLE16(tl_uint8* p, tl_uint16 v) {
  p[0] = static_cast<tl_uint8>(v);
  p[1] = static_cast<tl_uint8>(v >> 8);
}

// A stream may deliver less than was asked for, so this reads on until the count is met. Zero, an
// error or an impossible amount fails, and the buffer may then be partly filled.
bool ReadFully(TLIO::TLInputStream& stream, void* buffer, tl_uint32 count) {
  tl_uint8* at = static_cast<tl_uint8*>(buffer);
  while (count > 0) {
    const tl_int32 got = stream.Read(at, static_cast<tl_int32>(count));
    if (got <= 0 || static_cast<tl_uint32>(got) > count) return false;
    at += got;
    count -= static_cast<tl_uint32>(got);
  }
  return true;
}

bool WriteFully(TLIO::TLOutputStream& stream, const void* buffer, tl_uint32 count) {
  const tl_uint8* at = static_cast<const tl_uint8*>(buffer);
  while (count > 0) {
    const tl_int32 put = stream.Write(at, static_cast<tl_int32>(count));
    if (put <= 0 || static_cast<tl_uint32>(put) > count) return false;
    at += put;
    count -= static_cast<tl_uint32>(put);
  }
  return true;
}

tl_uint8* AllocateZeroed(tl_uint32 bytes) {
  void* block = TLGetDefaultHeap()->Allocate(bytes);
  if (block) std::memset(block, 0, bytes);
  return static_cast<tl_uint8*>(block);
}

void FreeBlock(void* block) {
  if (block) TLGetDefaultHeap()->Free(block);
}

// The field's place: the high word's offset in the slot, whether it runs into the next
// word, its shift in the 64-bit pair and its mask. False when the field is empty, wider
// than 32 bits or runs past the slot's last bit.
struct BitField {
  tl_uint32 wordOffset;
  bool twoWords;
  tl_uint32 shift;
  tl_uint64 mask;
};
bool PlaceBitField(tl_int32 id, tl_uint32 width, BitField* field) {
  const tl_uint32 n = static_cast<tl_uint32>(id % 1000);
  // For n = 30 and width 8 the field takes the last 2 bits of word 0 and the first 6 of word 1:
  // wordOffset is 0, twoWords is true, shift is 64 - 30 - 8 = 26 and the mask is 0xFF.
  if (width == 0 || width > 32 || n + width > Store::kSlotWords * 32) return false;
  field->wordOffset = (n / 32) * 4;
  field->twoWords = (n % 32) + width > 32;
  field->shift = 64 - (n % 32) - width;
  field->mask = (static_cast<tl_uint64>(1) << width) - 1;
  return true;
}

}  // namespace

tl_int32 FindBuiltInFlagBlock(tl_int32 area, tl_int32 block) {
  for (tl_int32 i = 0; i < Store::kBuiltInBlockCount; ++i) {
    if (kBuiltInBlocks[i].area == area && kBuiltInBlocks[i].block == block) return i;
  }
  return -1;
}

tl_int32 ResolveEventFlagBlockSlot(tl_int32 area, tl_int32 block, bool allowBuiltInBlocks) {
  // Area 99 and 0_0 both mean the common block, which needs neither the field nor the table.
  if (area == 99 || (area == 0 && block == 0)) return 0;
  EventFlagLinks& links = EventFlagLinks::Get();
  tl_int32 index = -1;
  // While a field area exists it alone decides; a block it doesn't know is not looked up in the
  // built-in table.
  if (links.HasFieldArea()) {
    index = links.FindBlockIndex(area, block);
  } else if (allowBuiltInBlocks) {
    index = FindBuiltInFlagBlock(area, block);
  }
  // The largest index has no slot after it.
  if (index < 0 || index == 0x7FFFFFFF) return -1;
  return index + 1;
}

// ---- the one instance

ZarnEventFlagManImp::ZarnEventFlagManImp() {}

ZarnEventFlagManImp::~ZarnEventFlagManImp() { Release(); }

ZarnEventFlagManImp* ZarnEventFlagManImp::Create() {
  // A second call returns null rather than the existing instance, which stays in place.
  if (g_store) return nullptr;
  ZarnEventFlagManImp* store = new (TLGetDefaultHeap()) ZarnEventFlagManImp();
  if (!store) return nullptr;
  if (!store->Build()) {
    TLDelete(store);
    return nullptr;
  }
  g_store = store;
  return store;
}

void ZarnEventFlagManImp::Destroy() {
  TLDelete(g_store);
  g_store = nullptr;
}

ZarnEventFlagManImp* ZarnEventFlagManImp::GetInstance() { return g_store; }

bool ZarnEventFlagManImp::Build() {
  if (ready_) return true;
  banks_[0] = AllocateZeroed(kOwnBankBytes);
  banks_[1] = AllocateZeroed(kVisitedBankBytes);
  records_ = reinterpret_cast<BlockRecord*>(AllocateZeroed(kBlockRecordCount * sizeof(BlockRecord)));
  // Any failed allocation undoes the others, and Release accepts the null ones.
  if (!banks_[0] || !banks_[1] || !records_) {
    Release();
    return false;
  }
  // The index runs on through both banks, since they share one record array: 73 blocks for the own
  // world and 37 for the visited one, 110 in all.
  tl_int32 record = 0;
  for (tl_int32 bank = 0; bank < 2; ++bank) {
    GroupTable& table = groupTables_[bank];
    tl_uint32 offset = 0;
    for (tl_int32 group = 0; group < kGroupCount; ++group) {
      const tl_int32 count = kGroupBlockCounts[bank][group];
      GroupEntry& entry = table.groups[group];
      // A null first marks a group without blocks, and ResolveSlot rejects its ids by it.
      entry.first = count > 0 ? &records_[record] : nullptr;
      entry.count = count;
      entry.bytes = static_cast<tl_uint32>(count) * kBlockBytes;
      for (tl_int32 b = 0; b < count; ++b, ++record) {
        BlockRecord& r = records_[record];
        for (tl_int32 slot = 0; slot < kSlotsPerBlock; ++slot) {
          // Blocks lie back to back by group, then block, then thousands. The save section stores
          // this layout raw, so changing the counts or their order changes the save format.
          r.slots[slot] = banks_[bank] + offset + static_cast<tl_uint32>(slot) * kSlotBytes;
          r.slotBytes[slot] = kSlotBytes;
        }
        r.bytes = kBlockBytes;
        offset += kBlockBytes;
      }
    }
    table.bankBytes = bankBytes_[bank];
  }
  // Flags 6000-8999 are one set in both banks.
  BlockRecord& visitedGroup0 = *groupTables_[1].groups[0].first;
  const BlockRecord& ownGroup0 = *groupTables_[0].groups[0].first;
  // Only the pointers are shared: the visited table now leads to the own bank's memory for these
  // slots. A write through either table is seen through both, and the flags are saved with the own
  // bank.
  for (tl_int32 slot = 6; slot <= 8; ++slot) visitedGroup0.slots[slot] = ownGroup0.slots[slot];
  selectedBank_ = 0;
  ready_ = 1;
  std::memset(banks_[0], 0, kOwnBankBytes);
  return true;
}

void ZarnEventFlagManImp::Release() {
  ReleaseVisitFile();
  ready_ = 0;
  FreeBlock(banks_[0]);
  FreeBlock(banks_[1]);
  FreeBlock(records_);
  banks_[0] = banks_[1] = nullptr;
  records_ = nullptr;
  // The tables point into the freed records, so they are emptied too; this also makes a second
  // Release harmless.
  std::memset(groupTables_, 0, sizeof groupTables_);
  selectedBank_ = 0;
}

// ---- resolving ids

tl_uint8* ZarnEventFlagManImp::ResolveSlot(const GroupTable& table, tl_int32 id, bool allowBuiltInBlocks) const {
  if (!ready_ || id < 0) return nullptr;
  // Id 11210234 splits into group 1, area 12, block 1, thousands 0 and flag 234. The last modulo
  // 10 keeps ids of nine or more digits inside the ten groups.
  const GroupEntry& group = table.groups[(id / 10000000) % 10];
  if (!group.first) return nullptr;
  const tl_int32 slot = ResolveEventFlagBlockSlot((id / 100000) % 100, (id / 10000) % 10, allowBuiltInBlocks);
  // The field can know more blocks than a group has records, and a group with one record takes the
  // common block alone.
  if (slot < 0 || slot >= group.count) return nullptr;
  return group.first[slot].slots[(id / 1000) % 10];
}

tl_uint8* ZarnEventFlagManImp::GetFlagSlot(tl_int32 id, bool allowBuiltInBlocks) const {
  return ResolveSlot(CurrentTable(), id, allowBuiltInBlocks);
}

tl_uint8* ZarnEventFlagManImp::GetOwnWorldFlagSlot(tl_int32 id) const {
  return ResolveSlot(groupTables_[0], id, false);
}

// ---- single flags and bit fields

bool ZarnEventFlagManImp::GetEventFlag(tl_int32 id, bool allowBuiltInBlocks) const {
  const tl_uint8* slot = GetFlagSlot(id, allowBuiltInBlocks);
  if (!slot) return false;
  const tl_uint32 n = static_cast<tl_uint32>(id % 1000);
  // Flag 0 is the top bit of the first word. Flag 234 lies in word 7, at byte offset 28, under the
  // mask 0x80000000 >> 10 = 0x00200000.
  return (LoadLE32(slot + (n / 32) * 4) & (0x80000000u >> (n % 32))) != 0;
}

void ZarnEventFlagManImp::SetEventFlag(tl_int32 id, bool allowBuiltInBlocks, bool on) {
  tl_uint8* slot = GetFlagSlot(id, allowBuiltInBlocks);
  // An id that resolves to no slot is dropped silently; SetEventFlagOfStore checks the slot itself
  // so that it can report this.
  if (!slot) return;
  const tl_uint32 n = static_cast<tl_uint32>(id % 1000);
  tl_uint8* word = slot + (n / 32) * 4;
  const tl_uint32 mask = 0x80000000u >> (n % 32);
  StoreLE32(word, on ? LoadLE32(word) | mask : LoadLE32(word) & ~mask);
}

bool ZarnEventFlagManImp::GetOwnWorldEventFlag(tl_int32 id) const {
  const tl_uint8* slot = GetOwnWorldFlagSlot(id);
  if (!slot) return false;
  const tl_uint32 n = static_cast<tl_uint32>(id % 1000);
  return (LoadLE32(slot + (n / 32) * 4) & (0x80000000u >> (n % 32))) != 0;
}

// Reads the flags from id onwards as one number, the first flag being its most significant bit. A
// field that doesn't fit or an unknown id reads as 0, the same as cleared flags.
tl_uint32 ZarnEventFlagManImp::GetEventFlagBits(tl_int32 id, bool allowBuiltInBlocks, tl_uint32 width) const {
  BitField field;
  if (!PlaceBitField(id, width, &field)) return 0;
  const tl_uint8* slot = GetFlagSlot(id, allowBuiltInBlocks);
  if (!slot) return 0;
  tl_uint64 pair = static_cast<tl_uint64>(LoadLE32(slot + field.wordOffset)) << 32;
  // The second word is touched only when the field reaches it, because the slot's last word has
  // none after it.
  if (field.twoWords) pair |= LoadLE32(slot + field.wordOffset + 4);
  return static_cast<tl_uint32>((pair >> field.shift) & field.mask);
}

void ZarnEventFlagManImp::SetEventFlagBits(tl_int32 id, tl_uint32 width, tl_uint32 value) {
  BitField field;
  if (!PlaceBitField(id, width, &field)) return;
  tl_uint8* slot = GetFlagSlot(id, false);
  if (!slot) return;
  tl_uint64 pair = static_cast<tl_uint64>(LoadLE32(slot + field.wordOffset)) << 32;
  if (field.twoWords) pair |= LoadLE32(slot + field.wordOffset + 4);
  // Bits of the value above the width are cut off, so 0x1FF in an 8-bit field stores 0xFF, and the
  // neighbouring flags keep their state.
  pair = (pair & ~(field.mask << field.shift)) | ((static_cast<tl_uint64>(value) & field.mask) << field.shift);
  StoreLE32(slot + field.wordOffset, static_cast<tl_uint32>(pair >> 32));
  if (field.twoWords) StoreLE32(slot + field.wordOffset + 4, static_cast<tl_uint32>(pair));
}

tl_uint8 ZarnEventFlagManImp::GetEventValue8(tl_int32 id) const {
  return static_cast<tl_uint8>(GetEventFlagBits(id, false, 8));
}

void ZarnEventFlagManImp::SetEventValue8(tl_int32 id, tl_uint8 value) { SetEventFlagBits(id, 8, value); }

bool ZarnEventFlagManImp::GetEventFlagOfStore(tl_int32 id) {
  return g_store && g_store->GetEventFlag(id, false);
}

bool ZarnEventFlagManImp::SetEventFlagOfStore(tl_int32 id, bool on) {
  if (!g_store || !g_store->GetFlagSlot(id, false)) return false;
  g_store->SetEventFlag(id, false, on);
  return true;
}

// ---- banks

void ZarnEventFlagManImp::SelectFlagBank(tl_int32 bank) {
  // Any other number is ignored and the earlier selection stays.
  if (bank == 0 || bank == 1) selectedBank_ = bank;
}

const tl_uint8* ZarnEventFlagManImp::GetBankBytes(tl_int32 bank) const {
  return (bank == 0 || bank == 1) ? banks_[bank] : nullptr;
}

tl_uint32 ZarnEventFlagManImp::GetBankByteCount(tl_int32 bank) const {
  return (bank == 0 || bank == 1) ? bankBytes_[bank] : 0;
}

void ZarnEventFlagManImp::ClearVisitedWorldBank() {
  // Flags 6000-8999 survive this, since the visited table finds them in the own bank.
  if (ready_) std::memset(banks_[1], 0, kVisitedBankBytes);
}

void ZarnEventFlagManImp::ClearOwnWorldBank() {
  // This also clears flags 6000-8999 as seen from the visited world.
  if (ready_) std::memset(banks_[0], 0, kOwnBankBytes);
}

// ---- clearing

void ZarnEventFlagManImp::ClearSlot(tl_int32 group, tl_int32 blockSlot, tl_int32 thousands) {
  // Clears in the own world's table whichever bank is selected. After a Release the entry is
  // empty, so nothing is touched.
  const GroupEntry& entry = groupTables_[0].groups[group];
  if (entry.first && blockSlot < entry.count) std::memset(entry.first[blockSlot].slots[thousands], 0, kSlotBytes);
}

void ZarnEventFlagManImp::ClearGroup1Slots5And6() {
  for (tl_int32 block = 0; block < groupTables_[0].groups[1].count; ++block) {
    ClearSlot(1, block, 5);
    ClearSlot(1, block, 6);
  }
}

void ZarnEventFlagManImp::ClearAllKeeping6000() {
  if (!ready_) return;
  const tl_uint8* kept = groupTables_[0].groups[0].first->slots[6];
  for (tl_int32 record = 0; record < kBlockRecordCount; ++record) {
    for (tl_uint8* slot : records_[record].slots) {
      // The slot is compared by address, so it is spared in both banks' group 0 records, which
      // hold the same pointer.
      if (slot != kept) std::memset(slot, 0, kSlotBytes);
    }
  }
}

void ZarnEventFlagManImp::ClearRange7000() {
  if (ready_) ClearSlot(0, 0, 7);
}

void ZarnEventFlagManImp::ClearSetA() {
  if (!ready_) return;
  ClearSlot(0, 0, 5);
  ClearGroup1Slots5And6();
}

// Clears what ClearSetA does and flags 4000-4999 of the common block as well.
void ZarnEventFlagManImp::ClearSetB() {
  if (!ready_) return;
  ClearSlot(0, 0, 4);
  ClearSlot(0, 0, 5);
  ClearGroup1Slots5And6();
}

// ---- the save section

bool ZarnEventFlagManImp::WriteSaveSection(TLIO::TLOutputStream& stream, EventPlayState* playState) {
  // Marked before the checks, so it is set even when the write fails.
  if (playState) playState->written = 1;
  if (!ready_) return false;
  const tl_uint8 saved = playState ? playState->saved : 0;
  // The raw bank followed by one byte is the order in which ReadSaveSection expects them.
  return WriteFully(stream, banks_[0], kOwnBankBytes) && WriteFully(stream, &saved, 1);
}

bool ZarnEventFlagManImp::ReadBankBytes(tl_uint8* bank, tl_int32 saveVersion, TLIO::TLInputStream& stream) const {
  if (saveVersion >= kFullBankSaveVersion) return ReadFully(stream, bank, kOwnBankBytes);
  tl_uint32 offset = 0;
  for (const GroupEntry& group : groupTables_[0].groups) {
    for (tl_int32 block = 0; block < group.count; ++block, offset += kBlockBytes) {
      // Older saves lack this block in each full group, so it is zeroed without consuming input
      // and the blocks after it still land at their present offsets. Of the 73 blocks, 69 are read
      // and 4 zeroed.
      if (block == kLateBlockSlot) {
        std::memset(bank + offset, 0, kBlockBytes);
      } else if (!ReadFully(stream, bank + offset, kBlockBytes)) {
        return false;
      }
    }
  }
  // The target isn't cleared beforehand, so the walk must have covered every byte of it.
  return offset == kOwnBankBytes;
}

bool ZarnEventFlagManImp::ReadSaveSection(EventPlayState* playState, tl_int32 saveVersion,
                                          TLIO::TLInputStream& stream) {
  // The play state is reset even if the load fails later; the saved byte alone waits for success.
  if (playState) {
    playState->flagInitState = 0;
    playState->mapId = -1;
    playState->written = 0;
    playState->lastByte = 0;
  }
  if (!ready_) return false;
  // The section lands beside the bank and replaces it only when all of it arrived.
  tl_uint8* staging = static_cast<tl_uint8*>(TLGetDefaultHeap()->Allocate(kOwnBankBytes));
  if (!staging) return false;
  tl_uint8 saved = 0;
  const bool ok = ReadBankBytes(staging, saveVersion, stream) && ReadFully(stream, &saved, 1);
  if (ok) {
    std::memcpy(banks_[0], staging, kOwnBankBytes);
    if (playState) playState->saved = saved;
  }
  FreeBlock(staging);
  return ok;
}

// ---- visit records

tl_uint32 ZarnEventFlagManImp::BuildVisitRecord(void* buffer) const {
  if (!ready_) return 0;
  EventFlagLinks& links = EventFlagLinks::Get();
  if (!links.HasFieldArea()) return 0;
  tl_int32 mapId = -1;
  if (!links.GetLocalPlayerMapId(&mapId)) return 0;
  const GroupTable& own = groupTables_[0];
  const tl_int32 index = links.FindBlockIndexByMapId(mapId);
  tl_int32 blockSlot = 0;
  // A map without a block index keeps slot 0, the common block. With 18 records the indices 0 to
  // 16 pass, taking slots 1 to 17, and 17 is refused.
  if (index >= 0) {
    // A block past the banks' records has no flags to carry.
    if (index >= own.groups[1].count - 1 || index >= own.groups[6].count - 1) return 0;
    blockSlot = index + 1;
  }
  // A null buffer asks for the size, so kVisitRecordBytes has to cover everything written below.
  if (!buffer) return kVisitRecordBytes;

  tl_uint8* out = static_cast<tl_uint8*>(buffer);
  std::memcpy(out, "INFE", 4);
  StoreLE16(out + 4, kVisitRecordVersion);
  StoreLE16(out + 6, 3);
  StoreLE32(out + 8, kVisitRecordHeaderBytes);
  struct Section {
    tl_uint16 group;
    tl_uint32 bytes;
    const SectionPart* parts;
    tl_uint32 partCount;
    tl_int32 blockSlot;
  };
  const Section sections[3] = {
      {0, kGroup0SectionBytes, kGroup0Parts, 3, 0},
      {1, kGroup1SectionBytes, kGroup1Parts, 4, blockSlot},
      {6, kGroup6SectionBytes, kGroup6Parts, 1, blockSlot},
  };
  tl_uint32 data = kVisitRecordHeaderBytes + 3 * kVisitSectionEntryBytes;
  for (tl_uint32 i = 0; i < 3; ++i) {
    const Section& s = sections[i];
    tl_uint8* entry = out + kVisitRecordHeaderBytes + i * kVisitSectionEntryBytes;
    StoreLE32(entry, s.bytes);
    // Each entry holds the byte count, block slot, group and data offset, the offset counted from
    // the record's start. Group 0 also names the player's block here, though its data comes from
    // record 0.
    StoreLE16(entry + 4, static_cast<tl_uint16>(blockSlot));
    StoreLE16(entry + 6, s.group);
    StoreLE32(entry + 8, data);
    const BlockRecord& record = own.groups[s.group].first[s.blockSlot];
    for (tl_uint32 p = 0; p < s.partCount; ++p) {
      std::memcpy(out + data, record.slots[s.parts[p].thousands], s.parts[p].bytes);
      data += s.parts[p].bytes;
    }
  }
  return data;
}

tl_uint32 ZarnEventFlagManImp::ApplyVisitRecord(const void* record, tl_uint32 size) {
  if (!ready_ || !record || size < kVisitRecordHeaderBytes) return 0;
  const tl_uint8* in = static_cast<const tl_uint8*>(record);
  if (std::memcmp(in, "INFE", 4) != 0 || LoadLE16(in + 4) != kVisitRecordVersion) return 0;
  const tl_uint32 sectionCount = LoadLE16(in + 6);
  const tl_uint64 tableOffset = LoadLE32(in + 8);
  // The sums are made in 64 bits, so a large offset from the record cannot wrap round and pass the
  // test.
  if (tableOffset + static_cast<tl_uint64>(sectionCount) * kVisitSectionEntryBytes > size) return 0;
  const GroupTable& visited = groupTables_[1];

  // The whole record is checked before anything is written.
  for (tl_uint32 i = 0; i < sectionCount; ++i) {
    const tl_uint8* entry = in + tableOffset + i * kVisitSectionEntryBytes;
    const tl_uint64 bytes = LoadLE32(entry);
    const tl_int32 blockSlot = LoadLE16(entry + 4);
    const tl_uint16 group = LoadLE16(entry + 6);
    const tl_uint64 offset = LoadLE32(entry + 8);
    if (offset + bytes > size) return 0;
    // Just these two groups use the stated block slot: group 0 is sent to record 0 and other
    // groups are skipped.
    if ((group == 1 || group == 6) && blockSlot >= visited.groups[group].count) return 0;
  }

  tl_uint32 count = kVisitRecordHeaderBytes + sectionCount * kVisitSectionEntryBytes;
  for (tl_uint32 i = 0; i < sectionCount; ++i) {
    const tl_uint8* entry = in + tableOffset + i * kVisitSectionEntryBytes;
    const tl_uint32 bytes = LoadLE32(entry);
    const tl_int32 blockSlot = LoadLE16(entry + 4);
    const tl_uint16 group = LoadLE16(entry + 6);
    const tl_uint8* data = in + LoadLE32(entry + 8);
    const SectionPart* parts = nullptr;
    tl_uint32 partCount = 0;
    tl_uint32 sectionBytes = 0;
    tl_int32 target = blockSlot;
    switch (group) {
      case 0:
        parts = kGroup0Parts;
        partCount = 3;
        sectionBytes = kGroup0SectionBytes;
        target = 0;
        break;
      case 1:
        parts = kGroup1Parts;
        partCount = 4;
        sectionBytes = kGroup1SectionBytes;
        break;
      case 6:
        parts = kGroup6Parts;
        partCount = 1;
        sectionBytes = kGroup6SectionBytes;
        break;
      default:
        continue;
    }
    // Counted before the size test, so the result includes the expected size of a known section
    // even when its data is then skipped.
    count += sectionBytes;
    if (bytes != sectionBytes) continue;
    // The visited table is used whichever bank is selected. Group 0's parts are thousands 0, 1 and
    // 5, outside the shared 6 to 8, so a record cannot alter the own world's flags.
    const BlockRecord& dest = visited.groups[group].first[target];
    for (tl_uint32 p = 0; p < partCount; ++p) {
      std::memcpy(dest.slots[parts[p].thousands], data, parts[p].bytes);
      data += parts[p].bytes;
    }
  }
  return count;
}

void ZarnEventFlagManImp::LoadVisitFile(tl_int32 number) {
  ReleaseVisitFile();
  // "event:/ev" and ".nfd" around any int32 ("-2147483648"): 24 characters.
  tl_wchar path[32];
  if (TLFormatW(path, static_cast<tl_int32>(sizeof path / sizeof path[0]) - 1, u"event:/ev%d.nfd", number) < 0) {
    return;
  }
  // This only requests the file. The caller polls IsVisitFileLoaded, then calls ApplyVisitFile,
  // and the file stays held until it is released or another is loaded.
  visitFile_ = EventFlagLinks::Get().RequestVisitFile(path);
}

bool ZarnEventFlagManImp::IsVisitFileLoaded() const { return visitFile_ && visitFile_->IsLoaded(); }

tl_uint32 ZarnEventFlagManImp::ApplyVisitFile() {
  if (!ready_ || !visitFile_) return 0;
  const tl_uint8* data = static_cast<const tl_uint8*>(visitFile_->GetData());
  const tl_uint32 size = visitFile_->GetSize();
  if (!data || size < kVisitFileHeaderBytes) return 0;
  if (std::memcmp(data, "DFPN", 4) != 0 || LoadLE32(data + 4) != kVisitFileVersion) return 0;
  // The file header is stripped first, because the offsets inside the record count from the
  // record's own start.
  return ApplyVisitRecord(data + kVisitFileHeaderBytes, size - kVisitFileHeaderBytes);
}

void ZarnEventFlagManImp::ReleaseVisitFile() {
  if (!visitFile_) return;
  EventFlagFile* file = visitFile_;
  visitFile_ = nullptr;
  EventFlagLinks::Get().ReleaseVisitFile(file);
}

}  // namespace NS_ZARN
