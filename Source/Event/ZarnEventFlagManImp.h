// The event flag store: single bits (and small bit fields laid over consecutive bits)
// addressed by decimal flag ids, which remember what has happened in the world.
//
// A flag id is a signed 32-bit number read as eight decimal digits C AA B R XXX: group C,
// area AA, block B, thousands slot R and flag XXX (0-999). Digits above the eighth are
// ignored; a negative id addresses no flag. (AA, B) select a block slot of the group:
// slot 0 for area 99 and for area 0 block 0; otherwise the block's running index in the
// field area's world information + 1, or, while there is no field area and the caller
// allows it, its index in the built-in block list + 1. A slot not below the group's block
// count addresses no flag.
//
// Two banks: the own-world bank (bank 0; saved with the game) and the visited-world bank
// (bank 1; another player's world while the local player is inside it). Group 0's
// thousands slots 6-8 of the visited-world bank are the own-world bank's, so flags
// 6000-8999 are one set in both. A thousands slot is 32 words of 32 bits, kept as
// little-endian bytes; flag n is bit 31 - (n mod 32) of word n / 32 (the first flag of a
// word is its top bit). The banks are saved and carried exactly as they lie.
//
// The store also writes and reads its save section (the own-world bank and the event
// play state's saved byte) and produces and consumes the visit flag record ("INFE") and
// file (".nfd", "DFPN") through which one world's flags reach another.
//
// One instance exists for the life of the program. Main thread only; no lock.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace NS_ZARN {

class EventFlagFile;
class EventPlayState;

class ZarnEventFlagManImp {
 public:
  static constexpr tl_int32 kGroupCount = 10;
  static constexpr tl_int32 kSlotsPerBlock = 10;
  static constexpr tl_uint32 kSlotWords = 32;
  static constexpr tl_uint32 kSlotBytes = 128;
  static constexpr tl_uint32 kBlockBytes = kSlotBytes * kSlotsPerBlock;
  static constexpr tl_int32 kOwnBlockCount = 73;
  static constexpr tl_int32 kVisitedBlockCount = 37;
  static constexpr tl_int32 kBlockRecordCount = kOwnBlockCount + kVisitedBlockCount;
  static constexpr tl_uint32 kOwnBankBytes = kOwnBlockCount * kBlockBytes;          // 93,440
  static constexpr tl_uint32 kVisitedBankBytes = kVisitedBlockCount * kBlockBytes;  // 47,360
  // Blocks of the world (and of the built-in list); block slots run 0 to this.
  static constexpr tl_int32 kBuiltInBlockCount = 17;
  // The save section: the own-world bank and the saved byte.
  static constexpr tl_uint32 kSaveSectionBytes = kOwnBankBytes + 1;
  // Saves before this version lack block slot 6 (the 12_1 block) of every group.
  static constexpr tl_int32 kFullBankSaveVersion = 56;
  static constexpr tl_uint32 kVisitRecordBytes = 816;
  static constexpr tl_uint32 kVisitRecordHeaderBytes = 12;
  static constexpr tl_uint32 kVisitSectionEntryBytes = 12;
  static constexpr tl_uint32 kVisitFileHeaderBytes = 8;
  static constexpr tl_uint32 kVisitFileVersion = 2;
  static constexpr tl_uint16 kVisitRecordVersion = 1;
  // A capsule's state once loaded.
  static constexpr tl_int32 kFileLoadedState = 4;

  struct BlockRecord {
    tl_uint8* slots[kSlotsPerBlock];
    tl_uint32 slotBytes[kSlotsPerBlock];
    tl_uint32 bytes;
  };
  struct GroupEntry {
    BlockRecord* first;
    tl_int32 count;
    tl_uint32 bytes;
  };
  struct GroupTable {
    GroupEntry groups[kGroupCount];
    tl_uint32 bankBytes;
  };

  ZarnEventFlagManImp();
  ~ZarnEventFlagManImp();
  ZarnEventFlagManImp(const ZarnEventFlagManImp&) = delete;
  ZarnEventFlagManImp& operator=(const ZarnEventFlagManImp&) = delete;

  // ---- the one instance: Create makes and builds it (null when it exists or cannot be
  // built); Destroy releases and deletes it.
  static ZarnEventFlagManImp* Create();
  static void Destroy();
  static ZarnEventFlagManImp* GetInstance();

  // Allocates both banks (zeroed) and the block records, fills both group tables, links
  // group 0's thousands slots 6-8 of the visited-world bank to the own-world bank's,
  // selects bank 0 and sets the ready flag. False (and not ready) when memory ran out.
  bool Build();
  // Frees the banks and the records, clears the ready flag and releases the visit flag
  // file's capsule.
  void Release();
  bool IsReady() const { return ready_ != 0; }

  // ---- single flags and bit fields of the current bank
  bool GetEventFlag(tl_int32 id, bool allowBuiltInBlocks) const;
  void SetEventFlag(tl_int32 id, bool allowBuiltInBlocks, bool on);
  // The width-bit field (width 0-32) from flag XXX on, in the slot's bit order; 0 when
  // unmapped, for width 0 and for a field that runs past the slot's 1,024 bits.
  tl_uint32 GetEventFlagBits(tl_int32 id, bool allowBuiltInBlocks, tl_uint32 width) const;
  // Stores the low width bits of value there (no built-in block list); nothing when
  // unmapped or when the field does not fit the slot.
  void SetEventFlagBits(tl_int32 id, tl_uint32 width, tl_uint32 value);
  tl_uint8 GetEventValue8(tl_int32 id) const;
  void SetEventValue8(tl_int32 id, tl_uint8 value);
  // The own-world bank's flag whatever bank is selected (no built-in block list).
  bool GetOwnWorldEventFlag(tl_int32 id) const;
  // The id's thousands slot (32 little-endian words, 128 bytes) in the current bank, or
  // null when unmapped.
  tl_uint8* GetFlagSlot(tl_int32 id, bool allowBuiltInBlocks) const;
  tl_uint8* GetOwnWorldFlagSlot(tl_int32 id) const;

  // Forms over the one instance without the built-in block list; false without it.
  static bool GetEventFlagOfStore(tl_int32 id);
  // True when the id addressed a flag and it was written.
  static bool SetEventFlagOfStore(tl_int32 id, bool on);

  // ---- banks: 0 own world, 1 visited world (other numbers change nothing)
  void SelectFlagBank(tl_int32 bank);
  tl_int32 GetSelectedBank() const { return selectedBank_; }
  // The bank's bytes as they lie (null when not ready) and their count.
  const tl_uint8* GetBankBytes(tl_int32 bank) const;
  tl_uint32 GetBankByteCount(tl_int32 bank) const;
  // Zeroes the visited-world bank's own storage (not the linked slots 6000-8999).
  void ClearVisitedWorldBank();
  // Zeroes the own-world bank (the debug menu's reset; nothing while not ready).
  void ClearOwnWorldBank();

  // ---- the clearing operations of the game flow (nothing while not ready)
  void ClearAllKeeping6000();
  void ClearRange7000();
  void ClearSetA();
  void ClearSetB();

  // ---- the save section: the own-world bank, then the play state's saved byte. The
  // write marks the play state written; the read resets its read marks and takes the
  // bank and the byte in only when the whole section arrived (older versions lack block
  // slot 6 of every group, which reads as zero).
  bool WriteSaveSection(TLIO::TLOutputStream& stream, EventPlayState* playState);
  bool ReadSaveSection(EventPlayState* playState, tl_int32 saveVersion, TLIO::TLInputStream& stream);

  // ---- visit records
  // Null buffer: the record's size (816). Else writes the record (the buffer holds at
  // least 816 bytes) from the own-world bank at the local player's block slot. 0 when not
  // ready, without a field area or without the local player.
  tl_uint32 BuildVisitRecord(void* buffer) const;
  // Copies the received record's sections into the visited-world bank and returns the
  // record's counted size; 0, with nothing written, for a record that is not ready to
  // apply: not ready, absent, not "INFE" version 1, a table or section outside the size
  // received, or a group-1 or group-6 block slot outside the bank.
  tl_uint32 ApplyVisitRecord(const void* record, tl_uint32 size);
  // Requests "event:/ev<number>.nfd" and keeps its capsule (a capsule kept before is
  // released first).
  void LoadVisitFile(tl_int32 number);
  bool IsVisitFileLoaded() const;
  // Applies the record of the kept file when its data starts with "DFPN", version 2;
  // the record's count, or 0.
  tl_uint32 ApplyVisitFile();
  // Releases the kept capsule, if any.
  void ReleaseVisitFile();

  // ---- the flag debug menu's state
  tl_int32 debugBaseFlagId = 0;
  tl_int32 debugValue = 0;
  tl_uint8 debugDigits[8] = {};
  tl_uint8 debugDigitCursor = 0;
  tl_uint8 debugBitWidth = 8;

 private:
  const GroupTable& CurrentTable() const { return groupTables_[selectedBank_]; }
  tl_uint8* ResolveSlot(const GroupTable& table, tl_int32 id, bool allowBuiltInBlocks) const;
  void ClearSlot(tl_int32 group, tl_int32 blockSlot, tl_int32 thousands);
  void ClearGroup1Slots5And6();
  bool ReadBankBytes(tl_uint8* bank, tl_int32 saveVersion, TLIO::TLInputStream& stream) const;

  tl_uint8* banks_[2] = {};
  tl_uint32 bankBytes_[2] = {kOwnBankBytes, kVisitedBankBytes};
  BlockRecord* records_ = nullptr;
  GroupTable groupTables_[2] = {};
  tl_int32 selectedBank_ = 0;
  tl_uint8 ready_ = 0;
  EventFlagFile* visitFile_ = nullptr;
};

// The block slot of (area, block) in a group: 0 for the area-independent flags, else the
// running index + 1 by the field area or (when allowed and there is none) the built-in
// list; -1 for none.
tl_int32 ResolveEventFlagBlockSlot(tl_int32 area, tl_int32 block, bool allowBuiltInBlocks);
// The index of (area, block) in the built-in block list, or -1.
tl_int32 FindBuiltInFlagBlock(tl_int32 area, tl_int32 block);

}  // namespace NS_ZARN
