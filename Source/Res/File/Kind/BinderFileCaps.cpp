/*
 * Turns a loaded binder into live resources: WalkBinder locks the capsule's bytes, lets the kind
 * size one zeroed array to the entry count, and passes each readable entry to a callback that
 * loads it through a manager. A slot number equals the entry's position in the binder, so a
 * skipped or failed entry leaves a gap and shifts nothing. OnLoaded fills the array only while it
 * is still null, and the destructors give back what the slots record. Plain kinds come from one
 * macro; message banks, shaders and scripts choose their receiver per entry.
 */
#include "Source/Res/File/Kind/BinderFileCaps.h"

#include <cstring>
#include <string>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Map/MapDlcPath.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Res/Model/ResBinderEntry.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/Script/LuaResCap.h"
#include "Source/Res/Script/NvmResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Res/VaRerez/EsdResCap.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

namespace {

// One entry as the kinds see it.
struct BinderItem {
  // Position in the binder and slot in the capsule's array; the id is a separate number stored in
  // the entry and never indexes the array.
  tl_uint32 index;
  tl_uint32 id;
  const tl_uint8* data;
  tl_uint32 size;
  const TLIO::TLBinder3Archive* archive;
  const TLIO::TLBinder3Entry* entry;

  std::u16string Path() const { return ResGetEntryPath(*archive, *entry); }
  std::u16string BaseName() const { return ResBaseName(Path()); }
};

// The common frame: the loaded bytes as a binder, `start` with the entry count (0 for a
// file that is not a binder), `visit` for each entry whose bytes lie inside the binder.
template <class Start, class Visit>
void WalkBinder(FileCap* capsule, Start start, Visit visit) {
  const void* bytes = capsule->LockLoadedData();
  const tl_uint32 size = capsule->GetLoadedSize();
  TLIO::TLBinder3Archive archive;
  tl_uint32 count = 0;
  if (bytes && size && archive.Attach(const_cast<void*>(bytes), size, false, nullptr, nullptr) >= 0) {
    count = archive.GetEntryCount();
  } else if (bytes && size) {
    TLTrace("%ls: not a readable binder; no entries\n", capsule->GetName());
  }
  // Called even with count 0, so that the kind decides in one place; a false return skips every
  // entry but still reaches the Unlock below.
  if (start(count)) {
    for (tl_uint32 i = 0; i < count; ++i) {
      TLIO::TLBinder3Entry entry;
      if (archive.GetEntry(i, &entry) < 0) continue;
      const ResBinderData data = ResGetEntryData(bytes, size, entry);
      if (!data) continue;
      // The item points at the local archive and entry, so a visitor must not keep it after
      // returning.
      visit(BinderItem{i, entry.GetId(), data.bytes, data.size, &archive, &entry});
    }
  }
  capsule->GetHandle().Unlock();
}

// A zeroed array of `count` elements on the resource heap, or null (count 0 or no memory).
template <class T>
T* NewArray(tl_uint32 count) {
  if (count == 0) return nullptr;
  T* array = static_cast<T*>(TLAllocate(sizeof(T) * count, alignof(T), ResGetHeap()));
  // Zero bytes are the empty state that the getters and destructors rely on: a null resource, or a
  // shader kind of 0.
  if (array) std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
  return array;
}

// Starts an array kind: false (and no entries) when the array cannot be made.
template <class T>
bool StartArray(tl_uint32 count, tl_int32& countOut, T*& array) {
  // Cleared first, so a failure leaves count 0 beside a null array. The getters test only the
  // count before they index, hence a positive count must always mean an array.
  countOut = 0;
  if (count == 0) return false;
  array = NewArray<T>(count);
  if (!array) return false;
  countOut = static_cast<tl_int32>(count);
  return true;
}

// Gives back one reference per filled slot, then frees the array and nulls the caller's pointer;
// the count is left as it was. Without a manager instance the slots are passed over and only the
// array is freed.
template <class Man, class Cap>
void ReleaseAll(Cap**& resources, tl_int32 count, void (Man::*release)(Cap*)) {
  Man* man = Man::GetInstance();
  for (tl_int32 i = 0; resources && i < count; ++i) {
    if (resources[i] && man) (man->*release)(resources[i]);
  }
  TLDeallocate(resources);
  resources = nullptr;
}

// Takes everything after firstDot and folds only A-Z. With firstDot 1, "a.VPO" gives "vpo", while
// "a.b.vpo" gives "b.vpo", which matches neither shader kind.
std::u16string LowerExtension(const std::u16string& path) {
  const ZarnPathSplit s = ZarnSplitPath(path.c_str());
  std::u16string ext = s.firstDot < s.length ? path.substr(s.firstDot + 1) : std::u16string();
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ext;
}

}  // namespace

// Defines the runtime class, destructor and OnLoaded of a kind whose entries all go to one
// manager. The test of resources_ comes before StartArray, which would otherwise reset the count
// of an array already filled. After is pasted into the visitor and may use its locals `resource`
// and `item`; it runs only when the load gave a resource.
#define GW_SINGLE_RECEIVER_BINDER(Kind, Man, Load, Release, After)                                   \
  TL_IMPLEMENT_RUNTIME_CLASS(Kind, #Kind);                                                           \
  TL_RUNTIME_BASE_CLASS(Kind, FileCap);                                                              \
  Kind::~Kind() { ReleaseAll(resources_, count_, &Man::Release); }                                   \
  void Kind::OnLoaded() {                                                                            \
    WalkBinder(                                                                                      \
        this, [&](tl_uint32 count) { return !resources_ && StartArray(count, count_, resources_); }, \
        [&](const BinderItem& item) {                                                                \
          Man* man = Man::GetInstance();                                                             \
          if (!man) return;                                                                          \
          auto* resource = man->Load(item.BaseName().c_str(), item.data, item.size);                 \
          resources_[item.index] = resource;                                                         \
          if (resource) After;                                                                       \
        });                                                                                          \
  }

// These kinds need no further step, so (void)0 fills the After slot with an empty statement.
GW_SINGLE_RECEIVER_BINDER(TalkesdbndFileCap, EsdMan, LoadEsd, ReleaseEsd, (void)0)
GW_SINGLE_RECEIVER_BINDER(ChresdbndFileCap, EsdMan, LoadEsd, ReleaseEsd, (void)0)
GW_SINGLE_RECEIVER_BINDER(MenuesdbndFileCap, EsdMan, LoadEsd, ReleaseEsd, (void)0)
GW_SINGLE_RECEIVER_BINDER(NvmbndFileCap, NvmMan, LoadNvm, ReleaseNvm, (void)0)
GW_SINGLE_RECEIVER_BINDER(MtdbndFileCap, MtdMan, GetResCap, ReleaseResCap, (void)0)
GW_SINGLE_RECEIVER_BINDER(ParamdefbndFileCap, ParamdefMan, LoadParamdef, ReleaseParamdef, (void)0)
GW_SINGLE_RECEIVER_BINDER(ParambndFileCap, ParamMan, LoadParam, ReleaseParam,
                          resource->SetSourcePath(item.Path().c_str()))

#undef GW_SINGLE_RECEIVER_BINDER

void NvmbndFileCap::ComposePath(TLString& path) { RewriteDlcNvmbndPath(path); }

// ---- message banks ----

TL_IMPLEMENT_RUNTIME_CLASS(MsgbndFileCap, "MsgbndFileCap");
TL_RUNTIME_BASE_CLASS(MsgbndFileCap, FileCap);

// Releases only the banks this capsule installed itself; a slot still at -1 was skipped or
// refused, and its bank may belong to another holder.
MsgbndFileCap::~MsgbndFileCap() {
  MsgMan* man = MsgMan::GetInstance();
  for (tl_int32 i = 0; numbers_ && i < count_; ++i) {
    if (numbers_[i] >= 0 && man) man->ReleaseBank(numbers_[i]);
  }
  TLDeallocate(numbers_);
}

void MsgbndFileCap::OnLoaded() {
  WalkBinder(
      this,
      [&](tl_uint32 count) {
        if (numbers_ || !StartArray(count, count_, numbers_)) return false;
        // Zero is a valid bank number, so the zero fill has to be replaced; otherwise the
        // destructor would release bank 0 for every refused entry.
        for (tl_int32 i = 0; i < count_; ++i) numbers_[i] = -1;
        return true;
      },
      [&](const BinderItem& item) {
        MsgMan* man = MsgMan::GetInstance();
        // Compared unsigned before the cast: an id of 0xFFFFFFFF is rejected here instead of
        // turning into -1.
        if (!man || item.id >= static_cast<tl_uint32>(MsgMan::kBankCount)) return;
        const tl_int32 number = static_cast<tl_int32>(item.id);
        if (man->SetBank(number, item.data, item.size, item.BaseName().c_str())) numbers_[item.index] = number;
      });
}

// ---- shader programs ----

TL_IMPLEMENT_RUNTIME_CLASS(ShaderbndFileCap, "ShaderbndFileCap");
TL_RUNTIME_BASE_CLASS(ShaderbndFileCap, FileCap);

// The stored kind selects both the manager and the type to which the untyped resource pointer is
// cast back, so the two fields must always be written together.
ShaderbndFileCap::~ShaderbndFileCap() {
  for (tl_int32 i = 0; entries_ && i < count_; ++i) {
    if (entries_[i].kind == kVertex && VpoMan::GetInstance()) {
      VpoMan::GetInstance()->ReleaseVpo(static_cast<VpoResCap*>(entries_[i].resource));
    } else if (entries_[i].kind == kFragment && FpoMan::GetInstance()) {
      FpoMan::GetInstance()->ReleaseFpo(static_cast<FpoResCap*>(entries_[i].resource));
    }
  }
  TLDeallocate(entries_);
}

// GetKind also does the range check: a bad index yields kNone, and entries_ is then never read.
VpoResCap* ShaderbndFileCap::GetVertexProgram(tl_int32 i) const {
  return GetKind(i) == kVertex ? static_cast<VpoResCap*>(entries_[i].resource) : nullptr;
}

FpoResCap* ShaderbndFileCap::GetFragmentProgram(tl_int32 i) const {
  return GetKind(i) == kFragment ? static_cast<FpoResCap*>(entries_[i].resource) : nullptr;
}

void ShaderbndFileCap::OnLoaded() {
  WalkBinder(
      this, [&](tl_uint32 count) { return !entries_ && StartArray(count, count_, entries_); },
      [&](const BinderItem& item) {
        const std::u16string path = item.Path();
        const std::u16string ext = LowerExtension(path);
        const std::u16string base = ResBaseName(path);
        if (ext == u"vpo") {
          VpoMan* man = VpoMan::GetInstance();
          if (VpoResCap* program = man ? man->LoadVpo(base.c_str(), item.data) : nullptr) {
            // Written only after a successful load, so a nonzero kind implies a resource. A ".vpo"
            // entry that failed to load stays at kind 0.
            entries_[item.index] = {kVertex, program};
          }
        } else if (ext == u"fpo") {
          FpoMan* man = FpoMan::GetInstance();
          if (FpoResCap* program = man ? man->LoadFpo(base.c_str(), item.data) : nullptr) {
            entries_[item.index] = {kFragment, program};
          }
        }
      });
}

// ---- scripts ----

TL_IMPLEMENT_RUNTIME_CLASS(LuabndFileCap, "LuabndFileCap");
TL_RUNTIME_BASE_CLASS(LuabndFileCap, FileCap);

LuabndFileCap::~LuabndFileCap() {
  TLDeallocate(info_);
  TLDeallocate(table_);
  tableRecords_ = 0;
  ReleaseAll(scripts_, count_, &LuaMan::ReleaseLua);
}

// Words are read from the copy and taken as offsets from its start. For record 2 and offset 8 the
// word lies at 16 + 2 * 16 + 8 = byte 56. KeepTable has already checked the value against the
// size, so only 0, meaning no target, is handled here.
const void* LuabndFileCap::GetTablePointer(tl_uint32 record, tl_uint32 offset) const {
  if (!table_ || record >= tableRecords_ || (offset != 4 && offset != 8)) return nullptr;
  const tl_uint8* base = static_cast<const tl_uint8*>(table_);
  const tl_uint32 value = ResLoadU32(base + kTableHeader + record * kTableRecord + offset);
  return value != 0 ? base + value : nullptr;
}

// Keeps the table when its records and their offsets lie inside it; else no table.
void LuabndFileCap::KeepTable(const tl_uint8* data, tl_uint32 size) {
  // The first table kept wins; a later entry with the same id is ignored.
  if (table_) return;
  if (size < kTableHeader) {
    TLTrace("%ls: the script table is shorter than its header; not kept\n", GetName());
    return;
  }
  const tl_uint32 records = ResLoadU32(data + 8);
  // Dividing the room avoids a product that could wrap: 0x10000000 records of 16 bytes would come
  // to 0 in 32 bits. A 64-byte table has room for (64 - 16) / 16 = 3 records.
  if (records > (size - kTableHeader) / kTableRecord) {
    TLTrace("%ls: the script table's %u records leave it; not kept\n", GetName(), records);
    return;
  }
  for (tl_uint32 r = 0; r < records; ++r) {
    for (tl_uint32 offset : {4u, 8u}) {
      // GetTablePointer adds these words to the base without a bound of its own, so one bad record
      // rejects the whole table. A word of 0 passes.
      if (ResLoadU32(data + kTableHeader + r * kTableRecord + offset) >= size) {
        TLTrace("%ls: script table record %u points outside the table; not kept\n", GetName(), r);
        return;
      }
    }
  }
  table_ = TLAllocate(size, 4, ResGetHeap());
  if (!table_) return;
  std::memcpy(table_, data, size);
  tableSize_ = size;
  // Set last, so a nonzero record count always comes with a copied table.
  tableRecords_ = records;
}

// Sorts entries by id. The info and table entries also occupy a position, so their script slots
// stay null and GetCount covers them too; ids above kTableId are ignored.
void LuabndFileCap::OnLoaded() {
  WalkBinder(
      this, [&](tl_uint32 count) { return !scripts_ && StartArray(count, count_, scripts_); },
      [&](const BinderItem& item) {
        if (item.id < kInfoId) {
          if (item.id <= 999) {
            ++lowIds_;
          } else {
            ++highIds_;
          }
          // The id was counted before this load, so the low and high counts include scripts that
          // gave no resource.
          if (LuaMan* man = LuaMan::GetInstance()) {
            scripts_[item.index] = man->LoadLua(item.BaseName().c_str(), item.data, item.size);
          }
        } else if (item.id == kInfoId) {
          // The first info entry with bytes is kept. If its allocation fails info_ stays null, and
          // a later entry with that id gets another try.
          if (!info_ && item.size && (info_ = TLAllocate(item.size, 4, ResGetHeap()))) {
            std::memcpy(info_, item.data, item.size);
          }
        } else if (item.id == kTableId) {
          KeepTable(item.data, item.size);
        }
      });
}

}  // namespace NS_ZARN
