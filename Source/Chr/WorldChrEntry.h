// The world character manager's per-character record, its tables and the two handle
// forms that name a character. Every character points at its entry, and an occupied
// entry's first word is its character.
//
// Character handle (32 bits, -1 none): entry index in bits 0-13, slot in bits 14-19
// (a block's running index, then the player table, then the replay-ghost table),
// field-instance kind 1 in bits 28-29. Short handle (16 bits, 0xFFFF none): slot in
// bits 11-15, index in bits 0-10.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ActionFlags;
class ChrIns;
class MsbView;
class SpecialEffect;
class WorldBlockInfo;

// The part of the action controller's state block that the character tests read: bit 0
// of `flags` is the action controller's dead flag (the suspend bit), bit 1 the
// lethal-fall bit; bit 21 of `actionFlags[0]` keeps a character out of the active ones.
// The two words are those of the action controller's flags (`ActionFlags::actionFlags`
// and `actionFlags2`) as its last time-act dispatch left them; `source` is those flags
// (null for a block of its own), which a write outside the dispatch changes too.
struct ChrActionFlagBlock {
  tl_uint8 flags = 0;
  tl_uint32 actionFlags[2] = {};
  ActionFlags* source = nullptr;
};

struct WorldChrEntry {
  enum : tl_uint8 { kDead = 0x01, kGenerate = 0x02, kHide = 0x04, kManagedBits = 0x07 };
  enum : tl_int32 { kStateNone = 0, kStateActivate = 1, kStateActive = 2, kStateDeactivate = 3 };

  ChrIns* chr = nullptr;             // null when the entry is free
  ChrIns* releasing = nullptr;       // parked here while a stepped release runs
  tl_int32 state = kStateNone;       // presence state, driven by the character
  tl_int32 target = 0;               // 2: the character should be in the world
  SpecialEffect* specialEffect = nullptr;
  tl_uint8 flags = 0;                // kDead, kGenerate, kHide; other bits belong to others
  tl_int32 chrWord = 0;              // the character's own
  ChrActionFlagBlock* actionFlags = nullptr;

  bool IsDead() const { return (flags & kDead) != 0; }
  bool IsGenerated() const { return (flags & kGenerate) != 0; }
  bool IsHidden() const { return (flags & kHide) != 0; }
  // The suspend bit; false without an action-flag block.
  bool IsSuspended() const { return actionFlags && (actionFlags->flags & 1) != 0; }
  // Clears words 0-4, the managed flag bits and words 6-7.
  void Clear() {
    chr = nullptr;
    releasing = nullptr;
    state = kStateNone;
    target = 0;
    specialEffect = nullptr;
    flags = static_cast<tl_uint8>(flags & ~kManagedBits);
    chrWord = 0;
    actionFlags = nullptr;
  }
};

struct WorldChrEntryTable {
  tl_int32 count = 0;
  WorldChrEntry* entries = nullptr;  // owned
  tl_int32 releaseCursor = 0;

  WorldChrEntry* GetEntry(tl_int32 index) const {
    return entries && index >= 0 && index < count ? &entries[index] : nullptr;
  }
  ChrIns* GetChr(tl_int32 index) const {
    const WorldChrEntry* e = GetEntry(index);
    return e ? e->chr : nullptr;
  }
  // Makes `n` cleared entries on the default heap (none when it is exhausted); false then.
  bool Allocate(tl_int32 n);
  // Frees the entry array (the characters are the owner's business).
  void Free();

  // ---- the entry operations (ChrInsFactory.cpp); indexes out of range and free
  // entries are no-ops
  // Clears the entry (the debug selection and the game data let go) and answers its
  // character, which is the caller's now.
  ChrIns* ReleaseEntry(tl_int32 i);
  // ReleaseEntry, then the character is destroyed and freed.
  void DeleteEntry(tl_int32 i);
  ChrIns* ReleaseChr(const ChrIns* chr);
  // Every character moves to the parked word; the release cursor restarts.
  void ParkAll();
  // Deletes up to 30 parked characters; true (and the array freed) once all are gone.
  bool StepRelease();
  // Deletes every character and frees the array.
  void Clear();
  // Clear, then one zeroed entry per character part of the layout (none for an empty
  // or absent layout); false when the array could not be made.
  bool MakeForLayout(const MsbView* layout);
  // Creates the characters of entries cursor .. min(cursor + 10, count) - 1; true when
  // that reaches the count.
  bool StepCreate(const MsbView* layout, tl_int32 slot, tl_int32 cursor);
  // Places every character from its part when the block has its layout and is placed.
  void PlaceAll(const WorldBlockInfo* block, tl_int32 hitKey);
  // The world reset of the block's characters (see the cpp).
  void ResetChrs(const WorldBlockInfo* block, const MsbView* layout, tl_int32 slot);
  // Holds the respawning characters of an active block out of the world; true when
  // all of them have left it (and for an inactive block).
  bool FlagSuspended(bool active);
  void ClearSuspended(bool active);
  // A model's binders are about to be loaded again: its characters are held out (bit 4
  // of debugFlags3; for "c0000" the enemy data manager's player-model lock too). True
  // once none of them is in the world and their files are released.
  bool BeginModelReload(const char* modelName);
  void EndModelReload(const char* modelName);
  // Every player-like character's model-hold byte set (answer: all of their assembled
  // models are ready) or cleared (WorldChrManDebugTools.cpp).
  bool HoldPlayerModels();
  void ReleasePlayerModels();
};


constexpr tl_int32 kChrHandleNone = -1;
constexpr tl_uint32 kChrShortHandleNone = 0xFFFF;
constexpr tl_uint32 kFieldInsKindChr = 1;

inline tl_int32 MakeChrHandle(tl_int32 slot, tl_int32 index) {
  return static_cast<tl_int32>((kFieldInsKindChr << 28) | (static_cast<tl_uint32>(slot & 0x3F) << 14) |
                               (static_cast<tl_uint32>(index) & 0x3FFF));
}
inline tl_int32 ChrHandleSlot(tl_int32 handle) { return static_cast<tl_int32>((static_cast<tl_uint32>(handle) >> 14) & 0x3F); }
inline tl_int32 ChrHandleIndex(tl_int32 handle) { return static_cast<tl_int32>(static_cast<tl_uint32>(handle) & 0x3FFF); }
inline tl_uint32 MakeChrShortHandle(tl_int32 slot, tl_int32 index) {
  return static_cast<tl_uint16>((static_cast<tl_uint32>(index) & 0x7FF) ^ (static_cast<tl_uint32>(slot) << 11));
}
inline tl_int32 ChrShortHandleSlot(tl_uint32 shortHandle) { return static_cast<tl_int32>((shortHandle >> 11) & 0x1F); }
inline tl_int32 ChrShortHandleIndex(tl_uint32 shortHandle) { return static_cast<tl_int32>(shortHandle & 0x7FF); }

}  // namespace NS_ZARN
