/*
 * Tells the light loader how a debug information file is laid out, reads names from the loaded
 * block, and keeps a list of blocks that several users share. Loading resolves the registered
 * layouts into one block. The view then walks that block by offsets, from the root to a map, to a
 * keyed record, to a name index and finally to the text. The registry stores views and use counts
 * but owns no block, so an owner has to unregister its information before freeing it.
 */
#include "ApplicationLibrary/VaRerez/VaRerezDebugInfo.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Util/TLSingleton.h"

namespace VaRerez {

namespace {

// A layout's key is the address of its element here, which makes the keys distinct and lets
// registration and loading agree on them.
const char kDebugLayoutKeys[kVaRerezDebugLayoutCount] = {};

// The text of the reserved index 65436.
const tl_wchar kIndexTooLargeText[] =
    u"Error:\u5f15\u6570\u540d\u306e\u30a4\u30f3\u30c7\u30c3\u30af\u30b9\u304c\u5927\u304d\u3059\u304e"
    u"\u307e\u3059\u30021\u3064\u306e\u30b9\u30c6\u30fc\u30c8\u306b254\u500b\u4ee5\u4e0a\u306e\u6761\u4ef6"
    u"\u4ed8\u304d\u30a4\u30d9\u30f3\u30c8\u3092\u8a2d\u5b9a\u3057\u305f\u53ef\u80fd\u6027\u304c\u3042"
    u"\u308a\u307e\u3059\u3002";

// Record sizes and field offsets.
enum : tl_uint32 {
  // These sizes are both the strides registered with the loader and the strides the view steps by,
  // so the two cannot drift apart.
  kNameSize = 8,
  kKeyedNameSize = 8,
  kKeyedListSize = 16,
  kMapInfoSize = 48,
  kStateInfoSize = 60,
  kRootNames = 44,
  kMapLists = 24,
  kMapItems = 32,
  kMapStates = 40,
  kStateNameIndices = 4,
  kKeyedListNameIndex = 12,
};

}  // namespace

TLSL::TLSerializeLightTypeKey VaRerezDebugLayoutKey(VaRerezDebugLayout layout) { return &kDebugLayoutKeys[layout]; }

// The types are registered in the order of the layout enum, which is also the file order, so a new
// layout has to take the same place in both. A field may name a layout that is registered further
// down, because it refers to it by key only.
void VaRerezRegisterDebugInfoLayouts(TLSL::TLSerializeLightArchiver* loader) {
  using TLSL::kTLSLTargetIsRecord;
  const auto key = [](VaRerezDebugLayout layout) { return VaRerezDebugLayoutKey(layout); };
  // An array of records of a layout, its count 4 bytes after the pointer.
  const auto records = [&](TLSL::TLSerializeLightTypeInfo* type, tl_uint32 at, tl_uint32 size,
                           VaRerezDebugLayout layout) {
    type->AddPointerField(at, size, -1, static_cast<tl_int32>(at + 4), key(layout), kTLSLTargetIsRecord);
  };
  // An array of plain 16-bit units.
  const auto units = [](TLSL::TLSerializeLightTypeInfo* type, tl_uint32 at) {
    type->AddPointerField(at, 2, -1, static_cast<tl_int32>(at + 4), nullptr, 0);
  };

  TLSL::TLSerializeLightTypeInfo* root = loader->RegisterType(52, 4, key(kVaRerezDebugInfoLayout));
  records(root, 4, kKeyedListSize, kVaRerezDebugKeyedListLayout);
  records(root, 12, kKeyedNameSize, kVaRerezDebugKeyedNameLayout);
  records(root, 20, kMapInfoSize, kVaRerezDebugMapInfoLayout);
  // The project key is sixteen single bytes, from 28 up to the names pointer at 44, so it is
  // compared as bytes and not as numbers.
  root->AddPrimitiveField(28, 1, 16);
  records(root, kRootNames, kNameSize, kVaRerezDebugNameLayout);

  TLSL::TLSerializeLightTypeInfo* name = loader->RegisterType(kNameSize, 4, key(kVaRerezDebugNameLayout));
  units(name, 0);

  TLSL::TLSerializeLightTypeInfo* pair = loader->RegisterType(4, 2, key(kVaRerezDebugPairLayout));
  pair->AddPrimitiveField(0, 2, 2);

  TLSL::TLSerializeLightTypeInfo* keyedName = loader->RegisterType(kKeyedNameSize, 4, key(kVaRerezDebugKeyedNameLayout));
  keyedName->AddPrimitiveField(0, 4, 1);
  keyedName->AddPrimitiveField(4, 2, 1);

  TLSL::TLSerializeLightTypeInfo* pairList = loader->RegisterType(8, 4, key(kVaRerezDebugPairListLayout));
  records(pairList, 0, 4, kVaRerezDebugPairLayout);

  TLSL::TLSerializeLightTypeInfo* pairListList = loader->RegisterType(8, 4, key(kVaRerezDebugPairListListLayout));
  records(pairListList, 0, 8, kVaRerezDebugPairListLayout);

  TLSL::TLSerializeLightTypeInfo* keyedList = loader->RegisterType(kKeyedListSize, 4, key(kVaRerezDebugKeyedListLayout));
  keyedList->AddPrimitiveField(0, 4, 1);
  units(keyedList, 4);
  keyedList->AddPrimitiveField(kKeyedListNameIndex, 2, 1);

  TLSL::TLSerializeLightTypeInfo* triple = loader->RegisterType(4, 2, key(kVaRerezDebugTripleLayout));
  triple->AddPrimitiveField(0, 2, 1);
  // Two single bytes after the 16-bit value fill the record to its 4 bytes.
  triple->AddPrimitiveField(2, 1, 2);

  TLSL::TLSerializeLightTypeInfo* tripleList = loader->RegisterType(8, 4, key(kVaRerezDebugTripleListLayout));
  records(tripleList, 0, 4, kVaRerezDebugTripleLayout);

  TLSL::TLSerializeLightTypeInfo* state = loader->RegisterType(kStateInfoSize, 4, key(kVaRerezDebugStateInfoLayout));
  state->AddPrimitiveField(0, 4, 1);
  units(state, kStateNameIndices);
  // Each pointer and its count take 8 bytes, which is why the offsets rise by 8.
  for (tl_uint32 at : {12u, 20u, 28u}) records(state, at, 4, kVaRerezDebugTripleLayout);
  records(state, 36, 8, kVaRerezDebugTripleListLayout);
  for (tl_uint32 at : {44u, 52u}) records(state, at, 8, kVaRerezDebugPairListLayout);

  TLSL::TLSerializeLightTypeInfo* map = loader->RegisterType(kMapInfoSize, 4, key(kVaRerezDebugMapInfoLayout));
  // The map's keyed name lies inside the record, so the first word of a map info is the map's id.
  // GetName relies on this.
  map->AddEmbeddedField(0, kKeyedNameSize, 1, key(kVaRerezDebugKeyedNameLayout));
  map->AddPrimitiveField(8, 2, 8);
  records(map, kMapLists, kKeyedListSize, kVaRerezDebugKeyedListLayout);
  records(map, kMapItems, kKeyedNameSize, kVaRerezDebugKeyedNameLayout);
  records(map, kMapStates, kStateInfoSize, kVaRerezDebugStateInfoLayout);
}

// ---- the view ----

tl_uint32 VaRerezDebugInfo::U32(tl_uint32 at) const {
  tl_uint32 v;
  // Copying bytes allows any alignment; the value is taken in the machine's byte order.
  std::memcpy(&v, block_ + at, 4);
  return v;
}

tl_uint16 VaRerezDebugInfo::U16(tl_uint32 at) const {
  tl_uint16 v;
  std::memcpy(&v, block_ + at, 2);
  return v;
}

tl_uint32 VaRerezDebugInfo::CountAt(tl_uint32 record, tl_uint32 at) const {
  // An array without a pointer counts as empty whatever its count word holds.
  return U32(record + at) == kVaRerezNone ? 0 : U32(record + at + 4);
}

tl_uint32 VaRerezDebugInfo::ElementAt(tl_uint32 record, tl_uint32 at, tl_uint32 i, tl_uint32 size) const {
  const tl_uint32 first = U32(record + at);
  // Bounds and missing arrays are handled here, so callers only test for none. For map infos
  // starting at 100 with a count of 3, index 2 gives 100 + 2 * 48 = 196 and index 3 gives none.
  if (first == kVaRerezNone || i >= U32(record + at + 4)) return kVaRerezNone;
  return first + i * size;
}

VaRerezDebugText VaRerezDebugInfo::GetNameText(tl_uint32 index) const {
  // Without debug information the count is 0, so the block is not touched. The table is asked
  // first: a real name at 65436 wins over the reserved meaning.
  if (index < GetNameCount()) {
    const tl_uint32 name = ElementAt(0, kRootNames, index, kNameSize);
    const tl_uint32 text = U32(name);
    if (text != kVaRerezNone) return VaRerezDebugText{block_ + text, U32(name + 4)};
  } else if (index == kIndexTooLarge) {
    // The size in bytes halved gives the 16-bit units, less one for the terminating zero.
    return VaRerezDebugText{kIndexTooLargeText, static_cast<tl_uint32>(sizeof(kIndexTooLargeText) / 2 - 1)};
  }
  // Empty text still carries a non-null pointer, only its length is 0.
  return VaRerezDebugText{kIndexTooLargeText, 0};
}

void VaRerezDebugInfo::AppendNameText(tl_uint32 index, TLString& out) const {
  const VaRerezDebugText text = GetNameText(index);
  const tl_uint8* units = static_cast<const tl_uint8*>(text.units);
  for (tl_uint32 i = 0; i < text.length; ++i) {
    tl_wchar c;
    // The text may start at an odd address, so each unit is copied out instead of being read
    // through a tl_wchar pointer.
    std::memcpy(&c, units + 2 * static_cast<tl_size>(i), 2);
    out.push_back(c);
  }
}

// Goes from the map id to the map info, then searches the array that belongs to the kind. Both
// searches are linear and take the first match, so a later duplicate id or key is not seen.
void VaRerezDebugInfo::GetName(tl_int32 mapId, tl_int32 key, tl_int32 kind, TLString& out) const {
  out.clear();
  if (IsNone()) return;
  tl_uint32 map = kVaRerezNone;
  for (tl_uint32 i = 0; i < GetMapInfoCount(); ++i) {
    const tl_uint32 at = ElementAt(0, 20, i, kMapInfoSize);
    if (at != kVaRerezNone && static_cast<tl_int32>(U32(at)) == mapId) {
      map = at;
      break;
    }
  }
  if (map == kVaRerezNone) return;
  // The first record of the array at `field` whose key (its first word) matches.
  const auto find = [&](tl_uint32 field, tl_uint32 size) {
    // One search serves states, lists and items because all three records begin with their 32-bit
    // key.
    const tl_uint32 count = CountAt(map, field);
    for (tl_uint32 i = 0; i < count; ++i) {
      const tl_uint32 at = ElementAt(map, field, i, size);
      if (at != kVaRerezNone && static_cast<tl_int32>(U32(at)) == key) return at;
    }
    return kVaRerezNone;
  };
  if (kind == kStateName) {
    const tl_uint32 state = find(kMapStates, kStateInfoSize);
    if (state == kVaRerezNone) return;
    const tl_uint32 parts = CountAt(state, kStateNameIndices);
    for (tl_uint32 i = 0; i < parts; ++i) {
      // Parts with the texts "A" and "B" give "A#B". A part whose index has no text adds nothing,
      // but its separator is still written.
      if (i > 0) out.push_back(u'#');
      AppendNameText(U16(ElementAt(state, kStateNameIndices, i, 2)), out);
    }
  } else if (kind == kKeyedListName) {
    const tl_uint32 list = find(kMapLists, kKeyedListSize);
    if (list != kVaRerezNone) AppendNameText(U16(list + kKeyedListNameIndex), out);
  } else if (kind == kKeyedItemName) {
    const tl_uint32 item = find(kMapItems, kKeyedNameSize);
    // The name index directly follows the 4-byte key.
    if (item != kVaRerezNone) AppendNameText(U16(item + 4), out);
  }
}

// ---- the registry ----

VaRerezDebugInfoRegistry::VaRerezDebugInfoRegistry() : entries_(TLGetDefaultHeap()) {}

VaRerezDebugInfoRegistry* VaRerezDebugInfoRegistry::GetInstance() {
  return TLUT::TLSingleton<VaRerezDebugInfoRegistry>::GetInstance();
}

void VaRerezDebugInfoRegistry::Register(const VaRerezDebugInfo& info) {
  // GetUseCount gives -1 for an unlisted entry, so 0 or more means it is already there.
  // Registering again therefore keeps the running count.
  if (info.IsNone() || GetUseCount(info) >= 0) return;
  entries_.push_back(Entry{info, 0});
}

void VaRerezDebugInfoRegistry::Unregister(const VaRerezDebugInfo& info) {
  for (tl_size i = 0; i < entries_.size(); ++i) {
    if (entries_[i].info == info) {
      // Erasing keeps the order of the rest, so Acquire still prefers the entry registered
      // earliest.
      entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

VaRerezDebugInfo VaRerezDebugInfoRegistry::Acquire(const tl_uint8* key) {
  if (!key) return VaRerezDebugInfo();
  for (Entry& entry : entries_) {
    // Not null, since Register refuses empty information.
    const tl_uint8* own = entry.info.GetProjectKey();
    bool same = true;
    // Four 32-bit words, in order.
    for (tl_uint32 w = 0; w < 4 && same; ++w) same = std::memcmp(own + 4 * w, key + 4 * w, 4) == 0;
    if (same) {
      // The returned view points into the owner's block. The count only records the use and does
      // not keep the block alive once the owner unregisters and frees it.
      ++entry.useCount;
      return entry.info;
    }
  }
  return VaRerezDebugInfo();
}

void VaRerezDebugInfoRegistry::Release(const VaRerezDebugInfo& info) {
  if (info.IsNone()) return;
  for (Entry& entry : entries_) {
    // Matches the information itself and not its key, so with two entries of the same project the
    // right count goes down. After Unregister nothing matches and the call has no effect.
    if (entry.info == info) {
      if (entry.useCount > 0) --entry.useCount;
      return;
    }
  }
}

tl_int32 VaRerezDebugInfoRegistry::GetUseCount(const VaRerezDebugInfo& info) const {
  for (const Entry& entry : entries_) {
    if (entry.info == info) return entry.useCount;
  }
  return -1;
}

}  // namespace VaRerez
