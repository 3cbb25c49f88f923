// VaRerez debug information: a light-serialized file beside a compiled project that
// names its maps, states and other numbered items. It belongs to the project image
// whose 16-byte project key it repeats.
//
// Records (all 4-byte aligned but the triple and the pair, aligned to 2; pointers are
// offsets in the loaded block followed by their count):
//   root (52): 0 unused word, 4 keyed lists, 12 keyed names, 20 map infos,
//              28 project key (16 bytes), 44 names;
//   name (8): UTF-16 text, length in units;
//   keyed name (8): key (s32), name index (u16), 2 bytes padding;
//   keyed list (16): key (s32), name indices (u16 array), name index (u16 at 12);
//   map info (48): keyed name of the map (embedded), 8 further u16 values, 24 keyed
//              lists, 32 keyed names (items), 40 state infos;
//   state info (60): key = the state's index in its map, 4 name indices (u16 array),
//              12/20/28 triple lists, 36 triple-list list, 44/52 pair-list lists;
//   triple (4): u16, u8, u8; pair (4): u16, u16; triple list, pair list and pair-list
//              list (8): an array and its count.
// Name index 65436 stands for a name whose index did not fit.
//
// The loaded block is read through this view; the light loader has checked every
// pointer and count against the block, and a name's text is read through its stored
// length only.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezProjectImage.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace VaRerez {

// The layouts, in registration (and file) order.
enum VaRerezDebugLayout : tl_uint32 {
  kVaRerezDebugInfoLayout,
  kVaRerezDebugNameLayout,
  kVaRerezDebugPairLayout,
  kVaRerezDebugKeyedNameLayout,
  kVaRerezDebugPairListLayout,
  kVaRerezDebugPairListListLayout,
  kVaRerezDebugKeyedListLayout,
  kVaRerezDebugTripleLayout,
  kVaRerezDebugTripleListLayout,
  kVaRerezDebugStateInfoLayout,
  kVaRerezDebugMapInfoLayout,
  kVaRerezDebugLayoutCount,
};
TLSL::TLSerializeLightTypeKey VaRerezDebugLayoutKey(VaRerezDebugLayout layout);
// Registers the eleven layouts with the light loader.
void VaRerezRegisterDebugInfoLayouts(TLSL::TLSerializeLightArchiver* loader);

// The units of one name (in the machine's order, at any alignment) and their count.
struct VaRerezDebugText {
  const void* units;
  tl_uint32 length;
};

class VaRerezDebugInfo : public detail::RecordView {
 public:
  enum VaRerezDebugNameKind : tl_int32 { kStateName = 1, kKeyedListName = 2, kKeyedItemName = 3 };
  static constexpr tl_uint16 kIndexTooLarge = 65436;
  static constexpr tl_uint32 kRootSize = 52;

  VaRerezDebugInfo() {}
  // The root record at the start of a loaded block (null: none).
  explicit VaRerezDebugInfo(void* block) : RecordView(static_cast<tl_uint8*>(block), block ? 0 : kVaRerezNone) {}

  // The 16 bytes of the project key (null for none).
  const tl_uint8* GetProjectKey() const { return IsNone() ? nullptr : block_ + 28; }
  tl_uint32 GetNameCount() const { return IsNone() ? 0 : Word(48); }
  tl_uint32 GetMapInfoCount() const { return IsNone() ? 0 : Word(24); }

  // The text of name index: the name; for 65436 beyond the table the message that the
  // index did not fit; otherwise empty.
  VaRerezDebugText GetNameText(tl_uint32 index) const;
  // Writes the name of an item of map mapId into out (emptied first): kind 1 a state
  // (its name parts joined by "#"), kind 2 a keyed list, kind 3 a keyed item. Nothing
  // found, or another kind: out stays empty.
  void GetName(tl_int32 mapId, tl_int32 key, tl_int32 kind, TLString& out) const;

 private:
  void AppendNameText(tl_uint32 index, TLString& out) const;
  tl_uint32 U32(tl_uint32 at) const;
  tl_uint16 U16(tl_uint32 at) const;
  // Element i of the array whose offset and count are at `at` and `at` + 4 in the
  // record at `record`: its offset, or none.
  tl_uint32 ElementAt(tl_uint32 record, tl_uint32 at, tl_uint32 i, tl_uint32 size) const;
  tl_uint32 CountAt(tl_uint32 record, tl_uint32 at) const;
};

// The process-wide list of shared debug information, made on first use under the
// singleton lock. Owners register what they load and unregister it before they free
// it; lookups give the first entry whose project key matches.
class VaRerezDebugInfoRegistry {
 public:
  VaRerezDebugInfoRegistry();
  VaRerezDebugInfoRegistry(const VaRerezDebugInfoRegistry&) = delete;
  VaRerezDebugInfoRegistry& operator=(const VaRerezDebugInfoRegistry&) = delete;

  static VaRerezDebugInfoRegistry* GetInstance();

  // Appends the information with use count 0 (none, or one already listed, is ignored).
  void Register(const VaRerezDebugInfo& info);
  // Removes it (whatever its use count); the owner calls this before freeing it.
  void Unregister(const VaRerezDebugInfo& info);
  // The first entry whose project key equals the 16 bytes, its use count increased;
  // none when no entry has it.
  VaRerezDebugInfo Acquire(const tl_uint8* key);
  // Decreases the use count (not below 0); unknown information or none does nothing.
  void Release(const VaRerezDebugInfo& info);
  // The use count of a registered entry, -1 for one not registered.
  tl_int32 GetUseCount(const VaRerezDebugInfo& info) const;
  tl_int32 GetEntryCount() const { return static_cast<tl_int32>(entries_.size()); }

 private:
  struct Entry {
    VaRerezDebugInfo info;
    tl_int32 useCount;
  };
  TLUT::TLVector<Entry> entries_;
};

}  // namespace VaRerez
