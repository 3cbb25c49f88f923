/*
 * Unpacks loaded binder files into resources and gives those back on destruction. OnLoaded of a
 * kind runs WalkBinder, which locks the bytes, asks the kind's start step whether to go on, and
 * hands entries one by one to its visit step. That step picks a manager by the kind, the entry id
 * or the extension, and the capsule keeps the pointer it answers. The destructors return those
 * pointers to the same managers and free any arrays. Managers are looked up at the time of use, so
 * one without an instance leaves its resources out and the rest of the binder still loads.
 */
#include "Source/ResFileKind/BinderFileCaps.h"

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
#include "Source/Res/File/BhdFileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Script/QfxResCap.h"

namespace NS_ZARN {

namespace {

// One entry as the kinds see it.
struct BinderItem {
  // Position in the binder, and also the slot number in the kinds that keep one array element per
  // entry.
  tl_uint32 index;
  tl_uint32 id;
  const tl_uint8* data;
  tl_uint32 size;
  // Both pointers refer to locals of WalkBinder, and the entry is a new one in each turn, so an
  // item must not be kept after the visit returns.
  const TLIO::TLBinder3Archive* archive;
  const TLIO::TLBinder3Entry* entry;

  std::u16string Path() const { return ResGetEntryPath(*archive, *entry); }
  std::u16string BaseName() const { return ResBaseName(Path()); }
};

// The common frame: the loaded bytes as a binder, `start` with the entry count (0 for a
// file that is not a binder), `visit` for each entry whose bytes lie inside the binder.
template <class Start, class Visit>
void WalkBinder(FileCap* capsule, Start start, Visit visit) {
  // The lock is held for the whole walk and released at one place at the end. A return inside
  // start or visit leaves only that callback, so the unlock is still reached.
  const void* bytes = capsule->LockLoadedData();
  const tl_uint32 size = capsule->GetLoadedSize();
  TLIO::TLBinder3Archive archive;
  tl_uint32 count = 0;
  if (bytes && size && archive.Attach(const_cast<void*>(bytes), size, false, nullptr, nullptr) >= 0) {
    count = archive.GetEntryCount();
  } else if (bytes && size) {
    TLTrace("%ls: not a readable binder; no entries\n", capsule->GetName());
  }
  // Start is called even when the count is 0, so a kind can note that nothing was read. Answering
  // false skips the entries but not the unlock.
  if (start(count)) {
    for (tl_uint32 i = 0; i < count; ++i) {
      TLIO::TLBinder3Entry entry;
      // A skipped entry does not shift the later ones: if entry 1 of 3 is unreadable, visit sees
      // the indexes 0 and 2, and slot 1 keeps its starting value.
      if (archive.GetEntry(i, &entry) < 0) continue;
      const ResBinderData data = ResGetEntryData(bytes, size, entry);
      if (!data) continue;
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
  // Slots that no visit fills stay null because of this, and the destructors rely on that to tell
  // them from loaded ones.
  if (array) std::memset(static_cast<void*>(array), 0, sizeof(T) * count);
  return array;
}

// Starts an array kind: false (and no entries) when the array cannot be made.
template <class T>
bool StartArray(tl_uint32 count, tl_int32& countOut, T*& array) {
  // Cleared first, so a failed allocation leaves count 0 beside a null array. The callers test
  // that their array is still null before coming here, so a second load keeps the first array and
  // its count.
  countOut = 0;
  if (count == 0) return false;
  array = NewArray<T>(count);
  if (!array) return false;
  countOut = static_cast<tl_int32>(count);
  return true;
}

// Gives the non-null slots back through the member function passed in, then frees the array.
// Without a manager instance the resources are not released, but the array still is. The pointer
// is taken by reference so that the caller's member becomes null as well.
template <class Man, class Cap>
void ReleaseAll(Cap**& resources, tl_int32 count, void (Man::*release)(Cap*)) {
  Man* man = Man::GetInstance();
  for (tl_int32 i = 0; resources && i < count; ++i) {
    if (resources[i] && man) (man->*release)(resources[i]);
  }
  TLDeallocate(resources);
  resources = nullptr;
}

// The extension starts after the first dot of the last component, not the last dot. "a/B.TPF"
// gives "tpf", while "a/b.tpf.dcx" gives "tpf.dcx", which equals none of the single extensions
// tested below. Without a dot the result is empty.
std::u16string LowerExtension(const std::u16string& path) {
  const ZarnPathSplit s = ZarnSplitPath(path.c_str());
  std::u16string ext = s.firstDot < s.length ? path.substr(s.firstDot + 1) : std::u16string();
  for (char16_t& c : ext) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
  }
  return ext;
}

}  // namespace

// Defines a kind whose entries all go to one manager. Load gets the base name, bytes and size, and
// its answer is stored under the entry's index, null included. After is a single expression that
// runs only for a non-null answer and may use `resource` and `item`. Release must be the
// counterpart of Load, since the destructor calls it for the stored pointers.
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

// (void)0 fills After where nothing follows a load. The param kind uses it to record the entry's
// full path, because its Load is given only the base name.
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

MsgbndFileCap::~MsgbndFileCap() {
  MsgMan* man = MsgMan::GetInstance();
  // Only numbers from 0 up are released; -1 marks an entry that set no bank.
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
        // The array arrives zeroed, but 0 is a valid bank number. Without this, an entry that set
        // nothing would make the destructor release bank 0.
        for (tl_int32 i = 0; i < count_; ++i) numbers_[i] = -1;
        return true;
      },
      [&](const BinderItem& item) {
        MsgMan* man = MsgMan::GetInstance();
        // The entry id is itself the bank number. Comparing unsigned keeps out huge ids before the
        // cast to a signed number could make them negative.
        if (!man || item.id >= static_cast<tl_uint32>(MsgMan::kBankCount)) return;
        const tl_int32 number = static_cast<tl_int32>(item.id);
        // The number is noted only when the bank was really set, so the destructor releases no
        // bank on behalf of a refused entry.
        if (man->SetBank(number, item.data, item.size, item.BaseName().c_str())) numbers_[item.index] = number;
      });
}

// ---- shader programs ----

TL_IMPLEMENT_RUNTIME_CLASS(ShaderbndFileCap, "ShaderbndFileCap");
TL_RUNTIME_BASE_CLASS(ShaderbndFileCap, FileCap);

ShaderbndFileCap::~ShaderbndFileCap() {
  for (tl_int32 i = 0; entries_ && i < count_; ++i) {
    // The resource pointer is untyped; the kind stored beside it decides both the cast and the
    // manager that takes it back.
    if (entries_[i].kind == kVertex && VpoMan::GetInstance()) {
      VpoMan::GetInstance()->ReleaseVpo(static_cast<VpoResCap*>(entries_[i].resource));
    } else if (entries_[i].kind == kFragment && FpoMan::GetInstance()) {
      FpoMan::GetInstance()->ReleaseFpo(static_cast<FpoResCap*>(entries_[i].resource));
    }
  }
  TLDeallocate(entries_);
}

VpoResCap* ShaderbndFileCap::GetVertexProgram(tl_int32 i) const {
  // The kind is tested before the slot is read, so entries_ is indexed only for a matching kind
  // and the cast agrees with what OnLoaded stored. Any other kind gives null.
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
          // Kind and pointer are written together and only after a successful load, so a slot
          // marked as a program never holds a null resource.
          if (VpoResCap* program = man ? man->LoadVpo(base.c_str(), item.data) : nullptr) {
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

const void* LuabndFileCap::GetTablePointer(tl_uint32 record, tl_uint32 offset) const {
  // Only the fields at 4 and 8 hold offsets, and these are the two that KeepTable has checked.
  // Another offset or a record past the end gives null.
  if (!table_ || record >= tableRecords_ || (offset != 4 && offset != 8)) return nullptr;
  const tl_uint8* base = static_cast<const tl_uint8*>(table_);
  const tl_uint32 value = ResLoadU32(base + kTableHeader + record * kTableRecord + offset);
  // The stored value counts from the start of the table, not from the record. Zero means that
  // there is no target.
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
  // The count comes from the file, so the space is divided instead of multiplying the count, which
  // could wrap in 32 bits. The header test above must come first, or the subtraction would wrap.
  if (records > (size - kTableHeader) / kTableRecord) {
    TLTrace("%ls: the script table's %u records leave it; not kept\n", GetName(), records);
    return;
  }
  for (tl_uint32 r = 0; r < records; ++r) {
    for (tl_uint32 offset : {4u, 8u}) {
      // An offset equal to the size is refused too, since it would point just past the table. Zero
      // passes here and is later answered as null.
      if (ResLoadU32(data + kTableHeader + r * kTableRecord + offset) >= size) {
        TLTrace("%ls: script table record %u points outside the table; not kept\n", GetName(), r);
        return;
      }
    }
  }
  // GetTablePointer hands out addresses inside this copy, so they do not depend on the loaded
  // bytes, which are unlocked after the walk. If memory runs out, the record count stays as it was
  // and lookups give null.
  table_ = TLAllocate(size, 4, ResGetHeap());
  if (!table_) return;
  std::memcpy(table_, data, size);
  tableSize_ = size;
  tableRecords_ = records;
}

void LuabndFileCap::OnLoaded() {
  WalkBinder(
      this, [&](tl_uint32 count) { return !scripts_ && StartArray(count, count_, scripts_); },
      [&](const BinderItem& item) {
        // Ids below kInfoId are scripts. They are counted in two groups split at 999, so 999 is
        // low and 1000 is high, and they count even when the script itself fails to load.
        if (item.id < kInfoId) {
          if (item.id <= 999) {
            ++lowIds_;
          } else {
            ++highIds_;
          }
          if (LuaMan* man = LuaMan::GetInstance()) {
            scripts_[item.index] = man->LoadLua(item.BaseName().c_str(), item.data, item.size);
          }
        } else if (item.id == kInfoId) {
          // The first non-empty info entry is copied. The allocation is part of the condition, so
          // the size is recorded only when there is a copy to go with it.
          if (!info_ && item.size && (info_ = TLAllocate(item.size, 4, ResGetHeap()))) {
            std::memcpy(info_, item.data, item.size);
            infoSize_ = item.size;
          }
        } else if (item.id == kTableId) {
          KeepTable(item.data, item.size);
        }
      });
}

// ---- character binders ----

TL_IMPLEMENT_RUNTIME_CLASS(ChrbndFileCap, "ChrbndFileCap");
TL_RUNTIME_BASE_CLASS(ChrbndFileCap, FileCap);

// Releases in the reverse of the order of the cases in OnLoaded, which is why the cloth manager is
// fetched twice. The model goes before the texture pack.
ChrbndFileCap::~ChrbndFileCap() {
  if (HkxPwvMan* man = HkxPwvMan::GetInstance()) {
    if (secondCloth_) man->ReleaseHkxPwv(secondCloth_);
  }
  if (textureArchive_ && FileMan::GetInstance()) FileMan::GetInstance()->ReleaseFileCap(textureArchive_);
  FileKindReceiver<HkxResCap>::Release(secondPhysics_);
  if (HkxPwvMan* man = HkxPwvMan::GetInstance()) {
    if (cloth_) man->ReleaseHkxPwv(cloth_);
  }
  if (EsdMan* man = EsdMan::GetInstance()) {
    if (stateMachine_) man->ReleaseEsd(stateMachine_);
  }
  FileKindReceiver<HkxResCap>::Release(physics_);
  if (FlverMan* man = FlverMan::GetInstance()) {
    if (model_) man->ReleaseFlver(model_);
  }
  if (TpfMan* man = TpfMan::GetInstance()) {
    if (texturePack_) man->ReleaseTpf(texturePack_);
  }
}

bool ChrbndFileCap::IsLoaded(const ChrbndFileCap* capsule) {
  if (!capsule || !capsule->IsComplete()) return false;
  // A binder without a texture archive is ready once it is complete itself. With one, the archive
  // must be complete too, and so must its textures, unless it has none.
  const ChrtpfbhdFileCap* archive = capsule->textureArchive_;
  if (!archive) return true;
  return archive->IsComplete() && (archive->GetTextureCount() == 0 || archive->AreTexturesComplete());
}

// Reads the 16-bit record count and answers -1 when the record is null, shorter than its fixed
// part, or too short for that many records. A result of 0 is therefore a valid, empty list.
tl_int32 ChrbndFileCap::MeshSettingsCount(const void* record, tl_uint32 size) {
  if (!record || size < kMeshRecordsOffset) return -1;
  const tl_uint32 count = ResLoadU16(static_cast<const tl_uint8*>(record) + kMeshCountOffset);
  if (count > (size - kMeshRecordsOffset) / kMeshRecordSize) return -1;
  return static_cast<tl_int32>(count);
}

void ChrbndFileCap::OnLoaded() {
  bool parsed = false;
  WalkBinder(
      this,
      [&](tl_uint32 count) {
        // Kept outside the walk for the fallback at the end: an unreadable or empty binder has
        // count 0 and gets no common state machine.
        parsed = count != 0;
        return parsed;
      },
      [&](const BinderItem& item) {
        const std::u16string base = item.BaseName();
        switch (item.id) {
          case kTexturePackId:
            // The test for an empty member, repeated in the other resource cases, makes the first
            // entry of an id win. Loading over a held pointer would lose the reference the
            // destructor has to give back.
            if (TpfMan* man = TpfMan::GetInstance(); man && !texturePack_) {
              texturePack_ = man->LoadTpf(base.c_str(), item.data, item.size);
            }
            break;
          case kModelId:
            if (FlverMan* man = FlverMan::GetInstance(); man && !model_) {
              model_ = man->LoadFlver(base.c_str(), item.data, item.size);
            }
            break;
          case kPhysicsId:
            if (!physics_) physics_ = FileKindReceiver<HkxResCap>::Load(base.c_str(), item.data, item.size);
            break;
          case kStateMachineId:
            if (EsdMan* man = EsdMan::GetInstance(); man && !stateMachine_) {
              // The entry's own bytes are not parsed. A state machine already known under this
              // binder's base name is looked up, "c0000" for "chr:/c0000.chrbnd.dcx", and AddRef
              // takes the reference that the destructor returns through ReleaseEsd.
              ZarnTempFileName own(GetName());
              if ((stateMachine_ = man->FindEsd(own.c_str()))) stateMachine_->AddRef();
            }
            break;
          case kClothId:
            if (HkxPwvMan* man = HkxPwvMan::GetInstance(); man && !cloth_) {
              cloth_ = man->LoadHkxPwv(base.c_str(), item.data, item.size);
            }
            break;
          case kMeshSettingsId:
            meshSettingsCount_ = MeshSettingsCount(item.data, item.size);
            if (meshSettingsCount_ < 0) TLTrace("%ls: the mesh settings leave their entry; not applied\n", GetName());
            break;
          case kSecondPhysicsId:
            if (!secondPhysics_) {
              secondPhysics_ = FileKindReceiver<HkxResCap>::Load(base.c_str(), item.data, item.size);
            }
            break;
          case kTextureArchiveId:
            if (FileMan* man = FileMan::GetInstance(); man && !textureArchive_) {
              // The archive is registered under a path made from the entry's base name: "c0000"
              // gives "chr:/c0000.chrtpfbhd".
              const std::u16string path = u"chr:/" + base + u".chrtpfbhd";
              textureArchive_ =
                  static_cast<ChrtpfbhdFileCap*>(man->LoadChrtpfbhdFileWithData(path.c_str(), item.data, item.size));
              // The hold on this binder is taken only when an archive came back, so a failed load
              // adds none.
              if (textureArchive_) man->HoldFileCap(this);
            }
            break;
          case kSecondClothId:
            if (HkxPwvMan* man = HkxPwvMan::GetInstance(); man && !secondCloth_) {
              secondCloth_ = man->LoadHkxPwv(base.c_str(), item.data, item.size);
            }
            break;
          default:
            break;
        }
      });
  // The model object that would apply the mesh settings comes with the model layer; the
  // count is kept for it.
  if (parsed && !stateMachine_) {
    // This waits until the walk is over because the state machine entry may stand anywhere in the
    // binder. It also covers an entry whose lookup found nothing. If the common one is not loaded
    // either, the member stays null.
    if (EsdMan* man = EsdMan::GetInstance()) {
      if ((stateMachine_ = man->FindEsd(u"enemycommon"))) stateMachine_->AddRef();
    }
  }
}

// ---- physics binders ----

TL_IMPLEMENT_RUNTIME_CLASS(HkxfilebndFileCap, "HkxfilebndFileCap");
TL_RUNTIME_BASE_CLASS(HkxfilebndFileCap, FileCap);

HkxfilebndFileCap::~HkxfilebndFileCap() {
  FileMan* man = FileMan::GetInstance();
  for (tl_int32 i = 0; inner_ && i < count_; ++i) {
    if (inner_[i] && man) man->ReleaseFileCap(inner_[i]);
  }
  TLDeallocate(inner_);
}

void HkxfilebndFileCap::OnLoaded() {
  WalkBinder(
      this, [&](tl_uint32 count) { return !inner_ && FileMan::GetInstance() && StartArray(count, count_, inner_); },
      [&](const BinderItem& item) {
        const std::u16string own = GetName();
        // The inner file is placed in this binder's own folder: "map:/m10/x.hkxbnd" with the base
        // name "h1" gives "map:/m10/h1.hkx". Both separators count.
        const std::size_t slash = own.find_last_of(u"/\\");
        std::u16string path = slash == std::u16string::npos ? own : own.substr(0, slash + 1);
        path += item.BaseName() + u".hkx";
        HkxFileCap* capsule = new (ResGetHeap()) HkxFileCap();
        if (!capsule) return;
        // Cleared before the registration, because that call passes on the capsule together with
        // its bytes.
        capsule->SetDcx(false);
        // The slot keeps the manager's answer, not the pointer made above, and that answer is what
        // the destructor releases. The inner file goes to the same queue index as this binder.
        inner_[item.index] = static_cast<HkxFileCap*>(FileMan::GetInstance()->RegisterFileCapWithDataAt(
            path.c_str(), capsule, item.data, item.size, GetQueueIndex()));
      });
}

// ---- effect binders ----

TL_IMPLEMENT_RUNTIME_CLASS(QfxbndFileCap, "QfxbndFileCap");
TL_RUNTIME_BASE_CLASS(QfxbndFileCap, FileCap);

QfxbndFileCap::~QfxbndFileCap() {
  // Skips null items, which stand for entries whose load failed or whose manager had no instance.
  auto each = [&](List list, auto release) {
    for (tl_uint32 i = 0; i < lists_[list].length; ++i) {
      if (lists_[list].items[i]) release(lists_[list].items[i]);
    }
  };
  if (QfxMan* man = QfxMan::GetInstance()) each(kEffects, [&](void* p) { man->ReleaseQfx(static_cast<QfxResCap*>(p)); });
  if (LuaMan* man = LuaMan::GetInstance()) each(kScripts, [&](void* p) { man->ReleaseLua(static_cast<LuaResCap*>(p)); });
  if (FlverMan* man = FlverMan::GetInstance()) {
    each(kModels, [&](void* p) { man->ReleaseFlver(static_cast<FlverResCap*>(p)); });
  }
  if (TpfMan* man = TpfMan::GetInstance()) each(kTextures, [&](void* p) { man->ReleaseTpf(static_cast<TpfResCap*>(p)); });
  if (AnibndMan* man = AnibndMan::GetInstance()) {
    each(kAnimations, [&](void* p) { man->ReleaseAnibnd(static_cast<AnibndResCap*>(p)); });
  }
  // The arrays go last because the loops above read the pointers out of them.
  for (PointerList& list : lists_) TLDeallocate(list.items);
}

void QfxbndFileCap::Append(List list, void* item) {
  PointerList& l = lists_[list];
  if (l.length == l.capacity) {
    // Grows by a fixed step: an unused list gets kGrowth slots on its first item and kGrowth more
    // whenever it is full. The old array is freed only after the copy, so a failed allocation
    // leaves the list as it was.
    void** grown = static_cast<void**>(TLAllocate((l.capacity + kGrowth) * sizeof(void*), alignof(void*), ResGetHeap()));
    if (!grown) {
      TLTrace("%ls: no room for another effect-binder entry; dropped\n", GetName());
      return;
    }
    // The first growth has nothing to copy, and the test keeps memcpy away from a list that has no
    // array yet.
    if (l.length) std::memcpy(grown, l.items, l.length * sizeof(void*));
    TLDeallocate(l.items);
    l.items = grown;
    l.capacity += kGrowth;
  }
  l.items[l.length++] = item;
}

void QfxbndFileCap::OnLoaded() {
  for (PointerList& list : lists_) list.length = 0;
  WalkBinder(
      this, [](tl_uint32 count) { return count != 0; },
      [&](const BinderItem& item) {
        const std::u16string path = item.Path();
        const std::u16string ext = LowerExtension(path);
        const std::u16string base = ResBaseName(path);
        // Points into base, which lives until the end of this visit and so outlasts the load
        // calls.
        const tl_wchar* name = base.c_str();
        if (ext == u"qfx") {
          QfxMan* man = QfxMan::GetInstance();
          // A null answer is appended as well, here and in the branches below, so a list's length
          // is not the number of resources loaded. Readers of the lists must expect null items.
          Append(kEffects, man ? man->LoadQfx(name, item.data, item.size) : nullptr);
        } else if (ext == u"lua") {
          LuaMan* man = LuaMan::GetInstance();
          Append(kScripts, man ? man->LoadLua(name, item.data, item.size) : nullptr);
        } else if (ext == u"tpf") {
          TpfMan* man = TpfMan::GetInstance();
          Append(kTextures, man ? man->LoadTpf(name, item.data, item.size) : nullptr);
        } else if (ext == u"flver") {
          FlverMan* man = FlverMan::GetInstance();
          Append(kModels, man ? man->LoadFlver(name, item.data, item.size) : nullptr);
        } else if (ext == u"anibnd") {
          AnibndMan* man = AnibndMan::GetInstance();
          Append(kAnimations, man ? man->LoadAnibnd(name, item.data, item.size) : nullptr);
        }
      });
}

}  // namespace NS_ZARN
