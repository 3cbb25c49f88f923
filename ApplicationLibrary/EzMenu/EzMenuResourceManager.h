// The optional shared loader of menu layout and texture files. It counts the users of
// each loaded layout and texture file, keeps files that could not be closed for reuse,
// and drives pending file loads through hooks that the application supplies (opening,
// closing and reading files, loading a texture file, giving texture handles back). A
// layout becomes a resource factory once its bytes are there; the texture file named
// with it is loaded once and shared by every layout that names it.
//
// The menu system works without one: it loads layouts and textures itself.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace EzMenu {

class EzMenuResourceManager;

namespace DynamicUI {
class CMenuResourceFactory;
}

namespace detail {

class EzMenuSystemImpl;

// A loaded file's record: its name and how many users hold it.
class EzMenuData {
 public:
  explicit EzMenuData(const VaRerez::VaRerezValue& name) : name_(name) {}
  virtual ~EzMenuData() {}
  EzMenuData(const EzMenuData&) = delete;
  EzMenuData& operator=(const EzMenuData&) = delete;
  // Gives back what the record holds.
  virtual bool Release(EzMenuResourceManager* /*manager*/) { return true; }

  const VaRerez::VaRerezValue& GetName() const { return name_; }
  tl_int32 GetUserCount() const { return users_; }
  void SetUserCount(tl_int32 users) { users_ = users; }

 private:
  VaRerez::VaRerezValue name_;
  tl_int32 users_ = 0;
};

// A loaded layout: its factory and the file whose bytes the factory reads.
class EzMenuDataFactory : public EzMenuData {
 public:
  EzMenuDataFactory(const VaRerez::VaRerezValue& name, const VaRerez::VaRerezValue& path)
      : EzMenuData(name), path_(path) {}
  // Drops the factory's shared textures, destroys the factory and releases the file.
  bool Release(EzMenuResourceManager* manager) override;

  DynamicUI::CMenuResourceFactory* GetFactory() const { return factory_; }
  void SetFactory(DynamicUI::CMenuResourceFactory* factory, void* file) {
    factory_ = factory;
    file_ = file;
  }
  void* GetFile() const { return file_; }
  const VaRerez::VaRerezValue& GetPath() const { return path_; }

 private:
  DynamicUI::CMenuResourceFactory* factory_ = nullptr;
  void* file_ = nullptr;
  VaRerez::VaRerezValue path_;
};

// A loaded texture file, named by its path: the handles of its textures and their owner.
class EzMenuDataTextures : public EzMenuData {
 public:
  EzMenuDataTextures(const VaRerez::VaRerezValue& name, TLKR::TLAllocator* allocator)
      : EzMenuData(name), allocator_(allocator) {}
  ~EzMenuDataTextures() override;
  // Hands the handles (when there are any) to the manager's ReleaseTextureHandles.
  bool Release(EzMenuResourceManager* manager) override;

  tl_uint32 GetCount() const { return count_; }
  const tl_uint32* GetHandles() const { return handles_; }
  void* GetOwner() const { return owner_; }

 private:
  friend class EzMenu::EzMenuResourceManager;
  void FreeHandles();

  TLKR::TLAllocator* allocator_;
  tl_uint32* handles_ = nullptr;
  tl_uint32 count_ = 0;
  void* owner_ = nullptr;
};

// A file being loaded: its name, the open file, its path and the users waiting for it.
class EzMenuFileInfo {
 public:
  EzMenuFileInfo(const VaRerez::VaRerezValue& name, void* file, const VaRerez::VaRerezValue& path)
      : name_(name), path_(path), file_(file) {}
  virtual ~EzMenuFileInfo() {}
  EzMenuFileInfo(const EzMenuFileInfo&) = delete;
  EzMenuFileInfo& operator=(const EzMenuFileInfo&) = delete;
  // The file's bytes are there; false when they cannot be used (no data, no size, or
  // what the kind says).
  virtual bool OnFileLoaded(EzMenuResourceManager* manager, tl_uint8* data, tl_uint32 size) = 0;
  virtual tl_int32 GetKind() const = 0;
  // Releases the file when the info still holds it.
  virtual void Release(EzMenuResourceManager* manager);

  const VaRerez::VaRerezValue& GetName() const { return name_; }
  const VaRerez::VaRerezValue& GetPath() const { return path_; }
  void* GetFile() const { return file_; }
  tl_int32 GetUserCount() const { return users_; }
  void SetUserCount(tl_int32 users) { users_ = users; }

 protected:
  VaRerez::VaRerezValue name_;
  VaRerez::VaRerezValue path_;
  void* file_;
  tl_int32 users_ = 1;
};

// A layout file being loaded (kind 0).
class EzMenuFileInfoFactory : public EzMenuFileInfo {
 public:
  EzMenuFileInfoFactory(const VaRerez::VaRerezValue& name, void* file, const VaRerez::VaRerezValue& path,
                        const VaRerez::VaRerezValue& packName, EzMenuSystemImpl* system)
      : EzMenuFileInfo(name, file, path), packName_(packName), system_(system) {}
  // Makes and loads the factory, hands it and the file to the layout's record and asks
  // for the texture file the layout was named with.
  bool OnFileLoaded(EzMenuResourceManager* manager, tl_uint8* data, tl_uint32 size) override;
  tl_int32 GetKind() const override { return 0; }

 private:
  VaRerez::VaRerezValue packName_;
  EzMenuSystemImpl* system_;
};

// A texture file being loaded (kind 2; 3 once its texture record exists, until the
// textures arrive): the layouts waiting for it.
class EzMenuFileInfoTextures : public EzMenuFileInfo {
 public:
  EzMenuFileInfoTextures(const VaRerez::VaRerezValue& name, void* file, const VaRerez::VaRerezValue& path,
                         TLKR::TLAllocator* allocator)
      : EzMenuFileInfo(name, file, path), waiting_(allocator) {}
  ~EzMenuFileInfoTextures() override;
  // Makes the texture record named by the path and hands the bytes to LoadTextureFile.
  bool OnFileLoaded(EzMenuResourceManager* manager, tl_uint8* data, tl_uint32 size) override;
  tl_int32 GetKind() const override { return record_ ? 3 : 2; }
  // Drops a record it still holds, then releases the file.
  void Release(EzMenuResourceManager* manager) override;

  void AddWaiting(const VaRerez::VaRerezValue& layoutName) { waiting_.push_back(layoutName); }
  const TLUT::TLVector<VaRerez::VaRerezValue>& GetWaiting() const { return waiting_; }
  EzMenuDataTextures* GetRecord() const { return record_; }
  // The record leaves the info (it joins the loaded texture files).
  EzMenuDataTextures* TakeRecord() {
    EzMenuDataTextures* record = record_;
    record_ = nullptr;
    return record;
  }

 private:
  TLUT::TLVector<VaRerez::VaRerezValue> waiting_;
  EzMenuDataTextures* record_ = nullptr;
};

}  // namespace detail

class EzMenuResourceManager {
  TL_DECLARE_RUNTIME_CLASS();
  // File kinds handed to the hooks.
  enum : tl_int32 { kLayoutFile = 0, kTextureFile = 2, kTextureFileWithRecord = 3 };

  // On the default heap.
  EzMenuResourceManager();
  explicit EzMenuResourceManager(TLKR::TLAllocator* allocator);
  // Clear, through the base hooks (which do nothing): a subclass with hooks of its own
  // calls Clear in its destructor.
  virtual ~EzMenuResourceManager();
  EzMenuResourceManager(const EzMenuResourceManager&) = delete;
  EzMenuResourceManager& operator=(const EzMenuResourceManager&) = delete;

  // Hooks; the defaults open nothing.
  virtual void* OpenFile(const tl_wchar* /*path*/, tl_int32 /*kind*/) { return nullptr; }
  // false: the file could not be closed now.
  virtual bool CloseFile(void* /*file*/, tl_int32 /*kind*/) { return true; }
  // Whether the file's bytes are there, and where.
  virtual bool GetFileData(void* /*file*/, tl_int32 /*kind*/, tl_uint8*& data, tl_uint32& size) {
    data = nullptr;
    size = 0;
    return false;
  }
  // Loads the textures of a texture file into the record: the loader then calls
  // SetTextureCount, SetTextureOwner, SetTextureHandle and SetTexturesReady on it.
  virtual void LoadTextureFile(detail::EzMenuDataTextures* /*record*/, const tl_uint8* /*data*/,
                               tl_uint32 /*size*/) {}
  virtual void ReleaseTextureHandles(const tl_uint32* /*handles*/, tl_uint32 /*count*/, void* /*owner*/) {}

  // A loaded or pending layout of the name gains a user; otherwise the file (kept from
  // an earlier release of the path, or opened) starts loading and is polled at once.
  // false when the file cannot be opened.
  bool LoadLayout(const tl_wchar* name, const tl_wchar* path, const tl_wchar* texturePackName,
                  detail::EzMenuSystemImpl* system);
  // The texture file of the path for a layout: a loaded one gains a user and is attached,
  // a pending one gains a user and remembers the layout; otherwise it starts loading.
  bool LoadTextures(const tl_wchar* layoutName, const tl_wchar* texturePath);
  // Drops one user of a loaded layout (the last one releases it) or of a pending one;
  // false when there is neither.
  bool UnloadLayout(const tl_wchar* name);
  // Gives the layout's factory the loaded texture file's handles, shared; false when
  // either is missing.
  bool AttachTextures(const tl_wchar* layoutName, const tl_wchar* texturePath);
  // Polls every pending file.
  void PollPending();
  // Releases every pending and loaded file (layouts before textures) and closes the
  // files kept for reuse.
  void Clear();

  // The factory of a loaded layout, or null.
  DynamicUI::CMenuResourceFactory* FindLayout(const tl_wchar* name) const;
  detail::EzMenuDataFactory* FindLoadedLayout(const tl_wchar* name) const;
  detail::EzMenuDataTextures* FindLoadedTextures(const tl_wchar* path) const;
  tl_uint32 GetPendingCount() const;
  tl_uint32 GetReleasedFileCount() const;
  void SetKeepReleasedFiles(bool keep) { keepReleasedFiles_ = keep; }
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }

  // The texture loader's calls on a record: the count hands old handles back, keeps the
  // owner and makes a list of zero handles; a handle is stored when its index is in
  // range; ready announces the textures to the layouts waiting for them.
  void SetTextureCount(detail::EzMenuDataTextures* record, tl_uint32 count);
  void SetTextureOwner(detail::EzMenuDataTextures* record, void* owner);
  void SetTextureHandle(detail::EzMenuDataTextures* record, tl_uint32 index, tl_uint32 handle);
  void SetTexturesReady(detail::EzMenuDataTextures* record);

  // Used by the records: closes a file, keeping it for reuse when it cannot be closed now
  // and released files are kept.
  void ReleaseFile(void* file, const VaRerez::VaRerezValue& path, tl_int32 kind);
  // One user of a loaded texture file goes; the last one releases and destroys it.
  void DropTextureUser(detail::EzMenuDataTextures* record);
  // A loaded layout's record of that name, made when there is none (null when the
  // allocation fails).
  detail::EzMenuDataFactory* MakeLayoutRecord(const VaRerez::VaRerezValue& name, const VaRerez::VaRerezValue& path);
  detail::EzMenuDataTextures* MakeTextureRecord(const VaRerez::VaRerezValue& path);

 private:
  struct ReleasedFile {
    void* file;
    VaRerez::VaRerezValue path;
    tl_int32 kind;
  };

  void Poll(detail::EzMenuFileInfo* info);
  // Removes the info from the pending list (its slot becomes free).
  void Unpend(detail::EzMenuFileInfo* info);
  void AddPending(detail::EzMenuFileInfo* info);
  void* TakeReleasedFile(const tl_wchar* path);
  detail::EzMenuFileInfo* FindPending(const tl_wchar* name, tl_int32 kindMin, tl_int32 kindMax) const;
  template <class T>
  void Destroy(T* object);

  TLUT::TLVector<detail::EzMenuDataFactory*> layouts_;
  TLUT::TLVector<detail::EzMenuDataTextures*> textures_;
  TLUT::TLVector<detail::EzMenuFileInfo*> pending_;
  TLKR::TLAllocator* allocator_;
  TLUT::TLVector<ReleasedFile> releasedFiles_;
  bool keepReleasedFiles_ = false;
};

}  // namespace EzMenu
