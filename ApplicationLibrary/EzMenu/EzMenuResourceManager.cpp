/*
 * Turns layout and texture files into shared, user-counted records. A load looks for a loaded
 * record, then a pending info, and failing both takes a kept file or opens one; the new info joins
 * the pending list and is polled at once. When a layout's bytes are there, its info builds the
 * factory, moves it and the file into a record and may ask for a texture pack. A texture info
 * waits until the loader calls SetTexturesReady, which attaches the handles to the waiting
 * layouts. Removed entries leave null slots, so walks over the lists skip nulls.
 */
#include "ApplicationLibrary/EzMenu/EzMenuResourceManager.h"

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace EzMenu {

namespace {

// The loop ends at the first terminator on either side, so the last comparison holds only when
// both texts end there: "ab" against "abc" stops at index 2 and compares 0 with 'c'.
bool NameIs(const VaRerez::VaRerezValue& value, const tl_wchar* text) {
  if (!text) return false;
  const tl_wchar* own = value.IsString() ? value.GetString()->GetText() : u"";
  tl_uint32 i = 0;
  for (; own[i] != 0 && text[i] != 0; ++i) {
    if (own[i] != text[i]) return false;
  }
  return own[i] == text[i];
}

const tl_wchar* TextOf(const VaRerez::VaRerezValue& value) {
  return value.IsString() ? value.GetString()->GetText() : u"";
}

// Puts a pointer into the first free slot, or at the end.
template <class T>
void Store(TLUT::TLVector<T*>& list, T* item) {
  for (T*& slot : list) {
    if (!slot) {
      slot = item;
      return;
    }
  }
  list.push_back(item);
}

// Nulls the slot instead of erasing it, so the other entries keep their indexes while a caller is
// still walking the list.
template <class T>
void Forget(TLUT::TLVector<T*>& list, const T* item) {
  for (T*& slot : list) {
    if (slot == item) slot = nullptr;
  }
}

}  // namespace

namespace detail {

// The shared textures are dropped while the factory still exists, and the file goes last because
// the factory reads its bytes. The fields are cleared, so a second call does nothing.
bool EzMenuDataFactory::Release(EzMenuResourceManager* manager) {
  if (factory_) {
    factory_->ReleaseSharedTextures(manager);
    TLDelete(factory_);
    factory_ = nullptr;
  }
  if (file_) {
    void* file = file_;
    file_ = nullptr;
    manager->ReleaseFile(file, path_, EzMenuResourceManager::kLayoutFile);
  }
  return true;
}

EzMenuDataTextures::~EzMenuDataTextures() { FreeHandles(); }

void EzMenuDataTextures::FreeHandles() {
  if (handles_) TLDeallocateToHeap(handles_, allocator_);
  handles_ = nullptr;
  count_ = 0;
}

bool EzMenuDataTextures::Release(EzMenuResourceManager* manager) {
  if (handles_ && count_ > 0) manager->ReleaseTextureHandles(handles_, count_, owner_);
  FreeHandles();
  return true;
}

// An info whose file has moved to a record has a null file here, so the record's file stays open.
void EzMenuFileInfo::Release(EzMenuResourceManager* manager) {
  if (!file_) return;
  void* file = file_;
  file_ = nullptr;
  manager->ReleaseFile(file, path_, GetKind());
}

bool EzMenuFileInfoFactory::OnFileLoaded(EzMenuResourceManager* manager, tl_uint8* data, tl_uint32 size) {
  if (!data || size == 0) return false;
  const tl_wchar* name = TextOf(name_);
  EzMenuDataFactory* loaded = manager->FindLoadedLayout(name);
  if (loaded && loaded->GetFactory()) return false;
  TLKR::TLAllocator* allocator = manager->GetAllocator();
  DynamicUI::CMenuResourceFactory* factory = new (8, allocator) DynamicUI::CMenuResourceFactory(allocator, system_);
  if (!factory) return false;
  if (!factory->Load(data, size)) {
    TLDelete(factory);
    return false;
  }
  EzMenuDataFactory* record = manager->MakeLayoutRecord(name_, path_);
  if (!record) {
    TLDelete(factory);
    return false;
  }
  // Users counted while the file was pending carry over: two LoadLayout calls before the bytes
  // arrive give the record 2.
  record->SetUserCount(users_);
  record->SetFactory(factory, file_);
  file_ = nullptr;  // the record holds the file now
  const tl_wchar* pack = TextOf(packName_);
  // The record must already hold the factory here, because LoadTextures may attach at once and
  // finds the layout by name. A factory that already has a pack name keeps it.
  if (factory->GetTexturePackName()[0] == 0 && pack[0] != 0 && manager->LoadTextures(name, pack))
    factory->SetTexturePackName(pack);
  return true;
}

EzMenuFileInfoTextures::~EzMenuFileInfoTextures() {
  if (record_) TLDelete(record_);
}

bool EzMenuFileInfoTextures::OnFileLoaded(EzMenuResourceManager* manager, tl_uint8* data, tl_uint32 size) {
  if (!data || size == 0) return false;
  if (manager->FindLoadedTextures(TextOf(path_))) return false;
  record_ = manager->MakeTextureRecord(path_);
  if (!record_) return false;
  // The loader may call SetTexturesReady before it returns, which destroys this info, so no member
  // is touched after the call.
  manager->LoadTextureFile(record_, data, size);
  return true;
}

void EzMenuFileInfoTextures::Release(EzMenuResourceManager* manager) {
  if (record_) {
    TLDelete(record_);
    record_ = nullptr;
  }
  EzMenuFileInfo::Release(manager);
}

}  // namespace detail

using detail::EzMenuDataFactory;
using detail::EzMenuDataTextures;
using detail::EzMenuFileInfo;
using detail::EzMenuFileInfoFactory;
using detail::EzMenuFileInfoTextures;

EzMenuResourceManager::EzMenuResourceManager() : EzMenuResourceManager(TLGetDefaultHeap()) {}

EzMenuResourceManager::EzMenuResourceManager(TLKR::TLAllocator* allocator)
    : layouts_(allocator), textures_(allocator), pending_(allocator), allocator_(allocator),
      releasedFiles_(allocator) {}

EzMenuResourceManager::~EzMenuResourceManager() { Clear(); }

// Each pointer is taken out of its slot before its release, so a lookup made during the release
// cannot find a half-released object.
void EzMenuResourceManager::Clear() {
  for (EzMenuFileInfo*& info : pending_) {
    if (!info) continue;
    EzMenuFileInfo* held = info;
    info = nullptr;
    held->Release(this);
    Destroy(held);
  }
  for (EzMenuDataFactory*& record : layouts_) {
    if (!record) continue;
    EzMenuDataFactory* held = record;
    record = nullptr;
    held->Release(this);
    Destroy(held);
  }
  for (EzMenuDataTextures*& record : textures_) {
    if (!record) continue;
    EzMenuDataTextures* held = record;
    record = nullptr;
    held->Release(this);
    Destroy(held);
  }
  // Last, because the releases above can add files to this list through ReleaseFile.
  for (ReleasedFile& kept : releasedFiles_) CloseFile(kept.file, kept.kind);
  releasedFiles_.clear();
}

template <class T>
void EzMenuResourceManager::Destroy(T* object) {
  TLDelete(object);
}

EzMenuDataFactory* EzMenuResourceManager::FindLoadedLayout(const tl_wchar* name) const {
  for (EzMenuDataFactory* record : layouts_) {
    if (record && NameIs(record->GetName(), name)) return record;
  }
  return nullptr;
}

DynamicUI::CMenuResourceFactory* EzMenuResourceManager::FindLayout(const tl_wchar* name) const {
  EzMenuDataFactory* record = FindLoadedLayout(name);
  return record ? record->GetFactory() : nullptr;
}

EzMenuDataTextures* EzMenuResourceManager::FindLoadedTextures(const tl_wchar* path) const {
  for (EzMenuDataTextures* record : textures_) {
    if (record && NameIs(record->GetName(), path)) return record;
  }
  return nullptr;
}

// The kind range keeps a layout and a texture file of the same name apart, and 2 to 3 finds a
// texture file both before and after its record exists.
EzMenuFileInfo* EzMenuResourceManager::FindPending(const tl_wchar* name, tl_int32 kindMin, tl_int32 kindMax) const {
  for (EzMenuFileInfo* info : pending_) {
    if (!info) continue;
    const tl_int32 kind = info->GetKind();
    if (kind >= kindMin && kind <= kindMax && NameIs(info->GetName(), name)) return info;
  }
  return nullptr;
}

tl_uint32 EzMenuResourceManager::GetPendingCount() const {
  tl_uint32 n = 0;
  for (EzMenuFileInfo* info : pending_) n += info != nullptr;
  return n;
}

tl_uint32 EzMenuResourceManager::GetReleasedFileCount() const { return static_cast<tl_uint32>(releasedFiles_.size()); }

void EzMenuResourceManager::AddPending(EzMenuFileInfo* info) { Store(pending_, info); }

void EzMenuResourceManager::Unpend(EzMenuFileInfo* info) { Forget(pending_, info); }

void* EzMenuResourceManager::TakeReleasedFile(const tl_wchar* path) {
  for (tl_uint32 i = 0; i < releasedFiles_.size(); ++i) {
    if (!NameIs(releasedFiles_[i].path, path)) continue;
    void* file = releasedFiles_[i].file;
    releasedFiles_[i] = releasedFiles_.back();
    releasedFiles_.pop_back();
    return file;
  }
  return nullptr;
}

void EzMenuResourceManager::ReleaseFile(void* file, const VaRerez::VaRerezValue& path, tl_int32 kind) {
  if (!file) return;
  if (!CloseFile(file, kind) && keepReleasedFiles_) releasedFiles_.push_back(ReleasedFile{file, path, kind});
}

EzMenuDataFactory* EzMenuResourceManager::MakeLayoutRecord(const VaRerez::VaRerezValue& name,
                                                           const VaRerez::VaRerezValue& path) {
  if (EzMenuDataFactory* record = FindLoadedLayout(TextOf(name))) return record;
  EzMenuDataFactory* record = new (8, allocator_) EzMenuDataFactory(name, path);
  if (record) Store(layouts_, record);
  return record;
}

// The record is not put in the loaded list here; it stays with its info until SetTexturesReady
// stores it, so lookups cannot find textures that have not arrived.
EzMenuDataTextures* EzMenuResourceManager::MakeTextureRecord(const VaRerez::VaRerezValue& path) {
  return new (8, allocator_) EzMenuDataTextures(path, allocator_);
}

// True means that a user was counted or a load was started, not that the layout is usable: a
// failed parse inside Poll is not reported here. A repeated name keeps the path and pack of the
// first request.
bool EzMenuResourceManager::LoadLayout(const tl_wchar* name, const tl_wchar* path, const tl_wchar* texturePackName,
                                       detail::EzMenuSystemImpl* system) {
  if (!name || !path) return false;
  if (EzMenuDataFactory* loaded = FindLoadedLayout(name)) {
    loaded->SetUserCount(loaded->GetUserCount() + 1);
    return true;
  }
  if (EzMenuFileInfo* pending = FindPending(name, kLayoutFile, kLayoutFile)) {
    pending->SetUserCount(pending->GetUserCount() + 1);
    return true;
  }
  void* file = TakeReleasedFile(path);
  if (!file) file = OpenFile(path, kLayoutFile);
  if (!file) return false;
  EzMenuFileInfoFactory* info = new (8, allocator_)
      EzMenuFileInfoFactory(VaRerez::VaRerezMakeStringValue(allocator_, name),
                            file, VaRerez::VaRerezMakeStringValue(allocator_, path),
                            VaRerez::VaRerezMakeStringValue(allocator_, texturePackName ? texturePackName : u""), system);
  if (!info) {
    ReleaseFile(file, VaRerez::VaRerezMakeStringValue(allocator_, path), kLayoutFile);
    return false;
  }
  AddPending(info);
  // Poll can finish the load and destroy the info, so the pointer is not used afterwards.
  Poll(info);
  return true;
}

bool EzMenuResourceManager::LoadTextures(const tl_wchar* layoutName, const tl_wchar* texturePath) {
  if (!layoutName || !texturePath) return false;
  if (EzMenuDataTextures* loaded = FindLoadedTextures(texturePath)) {
    loaded->SetUserCount(loaded->GetUserCount() + 1);
    // The user is counted before the attach; when the layout has no factory loaded, that user is
    // given back, and textures left with none are released.
    if (!AttachTextures(layoutName, texturePath)) DropTextureUser(loaded);
    return true;
  }
  if (EzMenuFileInfo* pending = FindPending(texturePath, kTextureFile, kTextureFileWithRecord)) {
    pending->SetUserCount(pending->GetUserCount() + 1);
    // A user and a waiting name are added together, so SetTexturesReady can take one user off for
    // each name that fails to attach. The cast holds because kinds 2 and 3 belong to this class.
    static_cast<EzMenuFileInfoTextures*>(pending)->AddWaiting(VaRerez::VaRerezMakeStringValue(allocator_, layoutName));
    return true;
  }
  void* file = TakeReleasedFile(texturePath);
  if (!file) file = OpenFile(texturePath, kTextureFile);
  if (!file) return false;
  const VaRerez::VaRerezValue path = VaRerez::VaRerezMakeStringValue(allocator_, texturePath);
  EzMenuFileInfoTextures* info = new (8, allocator_) EzMenuFileInfoTextures(path, file, path, allocator_);
  if (!info) {
    ReleaseFile(file, path, kTextureFile);
    return false;
  }
  info->AddWaiting(VaRerez::VaRerezMakeStringValue(allocator_, layoutName));
  AddPending(info);
  Poll(info);
  return true;
}

void EzMenuResourceManager::Poll(EzMenuFileInfo* info) {
  const tl_int32 kind = info->GetKind();
  if (kind == kTextureFileWithRecord) return;
  tl_uint8* data = nullptr;
  tl_uint32 size = 0;
  if (!GetFileData(info->GetFile(), kind, data, size)) return;
  if (kind == kTextureFile) {
    // A texture file stays pending until its textures arrive (they may arrive inside
    // the loader, which then ends the info); one that cannot be loaded ends here.
    if (info->OnFileLoaded(this, data, size)) return;
    Unpend(info);
    info->Release(this);
    Destroy(info);
    return;
  }
  // A layout's info ends here whether the load worked or not. It leaves the list first, so
  // FindPending cannot return it while it loads; after a success its file is null and Release
  // leaves the record's file open.
  Unpend(info);
  info->OnFileLoaded(this, data, size);
  info->Release(this);
  Destroy(info);
}

// A polled layout can append a texture info, which may move the array, so the walk uses an index
// and reads the size again on each turn.
void EzMenuResourceManager::PollPending() {
  // Polling may end infos and start others; each slot is read afresh.
  for (tl_uint32 i = 0; i < pending_.size(); ++i) {
    if (EzMenuFileInfo* info = pending_[i]) Poll(info);
  }
}

bool EzMenuResourceManager::UnloadLayout(const tl_wchar* name) {
  if (EzMenuDataFactory* loaded = FindLoadedLayout(name)) {
    loaded->SetUserCount(loaded->GetUserCount() - 1);
    if (loaded->GetUserCount() <= 0) {
      // Out of the list first, so no lookup finds the layout during its release. With 2 users, the
      // first unload leaves 1 and the second arrives here.
      Forget(layouts_, loaded);
      loaded->Release(this);
      Destroy(loaded);
    }
    return true;
  }
  if (EzMenuFileInfo* pending = FindPending(name, kLayoutFile, kLayoutFile)) {
    pending->SetUserCount(pending->GetUserCount() - 1);
    if (pending->GetUserCount() <= 0) {
      Unpend(pending);
      pending->Release(this);
      Destroy(pending);
    }
    return true;
  }
  return false;
}

// User counts are not touched, so the caller must have counted the layout already. Ready is set
// last, after the count, owner and handles are in place.
bool EzMenuResourceManager::AttachTextures(const tl_wchar* layoutName, const tl_wchar* texturePath) {
  DynamicUI::CMenuResourceFactory* factory = FindLayout(layoutName);
  EzMenuDataTextures* record = FindLoadedTextures(texturePath);
  if (!factory || !record) return false;
  factory->SetSharedTextures(record);
  factory->SetTextureCount(record->GetCount());
  factory->SetTextureOwner(record->GetOwner());
  for (tl_uint32 i = 0; i < record->GetCount(); ++i) factory->SetTextureHandle(i, record->GetHandles()[i]);
  factory->SetTexturesReady();
  return true;
}

void EzMenuResourceManager::DropTextureUser(EzMenuDataTextures* record) {
  if (!record) return;
  record->SetUserCount(record->GetUserCount() - 1);
  if (record->GetUserCount() > 0) return;
  Forget(textures_, record);
  record->Release(this);
  Destroy(record);
}

void EzMenuResourceManager::SetTextureCount(EzMenuDataTextures* record, tl_uint32 count) {
  if (!record) return;
  if (record->handles_ && record->count_ > 0) ReleaseTextureHandles(record->handles_, record->count_, record->owner_);
  record->FreeHandles();
  if (count == 0) return;
  record->handles_ =
      static_cast<tl_uint32*>(TLAllocate(static_cast<tl_size>(count) * sizeof(tl_uint32), 8, allocator_));
  // The count is still 0 here, so later SetTextureHandle calls store nothing.
  if (!record->handles_) return;
  for (tl_uint32 i = 0; i < count; ++i) record->handles_[i] = 0;
  record->count_ = count;
}

void EzMenuResourceManager::SetTextureOwner(EzMenuDataTextures* record, void* owner) {
  if (record) record->owner_ = owner;
}

void EzMenuResourceManager::SetTextureHandle(EzMenuDataTextures* record, tl_uint32 index, tl_uint32 handle) {
  if (record && index < record->count_) record->handles_[index] = handle;
}

// The record may be destroyed by the time this returns, when no waiting layout could take it.
void EzMenuResourceManager::SetTexturesReady(EzMenuDataTextures* record) {
  if (!record) return;
  EzMenuFileInfoTextures* info = nullptr;
  for (EzMenuFileInfo* p : pending_) {
    if (p && p->GetKind() == kTextureFileWithRecord &&
        static_cast<EzMenuFileInfoTextures*>(p)->GetRecord() == record) {
      info = static_cast<EzMenuFileInfoTextures*>(p);
      break;
    }
  }
  if (!info) return;
  Unpend(info);
  // Without this, the info's Release below would delete the record.
  info->TakeRecord();
  record->SetUserCount(info->GetUserCount());
  // Stored before the loop because AttachTextures finds the record by its path.
  Store(textures_, record);
  // Each waiting layout gets the textures; a layout unloaded meanwhile gives its user
  // back, so the textures go when nobody holds them.
  for (const VaRerez::VaRerezValue& layout : info->GetWaiting()) {
    if (!AttachTextures(TextOf(layout), TextOf(record->GetName()))) {
      record->SetUserCount(record->GetUserCount() - 1);
    }
  }
  info->Release(this);
  Destroy(info);
  if (record->GetUserCount() <= 0) {
    // DropTextureUser subtracts one, so the count is set to 1 to land on 0 and release. Three
    // waiting layouts with one unloaded leave 2 and skip this; with all three unloaded the count
    // is 0.
    record->SetUserCount(1);
    DropTextureUser(record);
  }
}

}  // namespace EzMenu
