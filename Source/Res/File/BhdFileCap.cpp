/*
 * Turns the loaded header of a split archive into a mounted file device and keeps the mount for as
 * long as the capsule needs it. While the header is being read, a callback on the pipeline's
 * thread opens the data file; MountHeader then offers that file to a new mount capsule, and
 * DestroyOpened deletes what was not taken. The group kinds add their mount to a shared group,
 * while ChrtpfbhdFileCap requests the archive's entries through its own mount and stays held until
 * they finish. The load functions at the end register the capsules in queue 0.
 */
#include "Source/Res/File/BhdFileCap.h"

#include <cstring>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/ResText.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(BhdFileCap, "BhdFileCap");
TL_RUNTIME_BASE_CLASS(BhdFileCap, FileCap);
TL_IMPLEMENT_RUNTIME_CLASS(BhdMultiMountFileCap, "BhdMultiMountFileCap");
TL_RUNTIME_BASE_CLASS(BhdMultiMountFileCap, BhdFileCap);
TL_IMPLEMENT_RUNTIME_CLASS(TpfbhdMultiMountFileCap, "TpfbhdMultiMountFileCap");
TL_RUNTIME_BASE_CLASS(TpfbhdMultiMountFileCap, BhdMultiMountFileCap);
TL_IMPLEMENT_RUNTIME_CLASS(HkxbhdMultiMountFileCap, "HkxbhdMultiMountFileCap");
TL_RUNTIME_BASE_CLASS(HkxbhdMultiMountFileCap, BhdMultiMountFileCap);
TL_IMPLEMENT_RUNTIME_CLASS(ChrtpfbhdFileCap, "ChrtpfbhdFileCap");
TL_RUNTIME_BASE_CLASS(ChrtpfbhdFileCap, BhdFileCap);

namespace {

const tl_wchar kHiddenFloorEntry[] = u"\\m15_floor_top_01.tpf.dcx";

// A reader over a header image; the image is not changed (no legacy upgrade).
bool AttachHeader(TLIO::TLBinder3Archive& archive, const void* bytes, tl_uint32 size) {
  if (!bytes || size == 0) return false;
  return archive.Attach(const_cast<void*>(bytes), size, false, nullptr, nullptr) >= 0;
}

}  // namespace

// ---- BhdFileCap ----

BhdFileCap::~BhdFileCap() {
  ReleaseMount();
  DestroyOpened();
}

// Clearing the pointer lets this be called twice: ChrtpfbhdFileCap unmounts when it completes, and
// the destructor comes here again.
void BhdFileCap::ReleaseMount() {
  if (!mount_) return;
  if (FileMan* manager = FileMan::GetInstance()) manager->ReleaseMountDeviceCap(mount_);
  mount_ = nullptr;
}

// The stream goes first because it was opened on the file handle.
void BhdFileCap::DestroyOpened() {
  TLDelete(stream_);
  stream_ = nullptr;
  TLDelete(file_);
  file_ = nullptr;
}

void BhdFileCap::GetDataFilePath(TLString& out) const {
  ZarnTempDirPathFileName stem(GetName());
  out = stem.c_str();
  out += u".bdt";
}

void BhdFileCap::GetMountName(TLString& out) const { out = ZarnTempFileName(GetName()).c_str(); }

TLResourceLoaderCallback BhdFileCap::GetReadCallback() { return &BhdFileCap::OpenAhead; }

// Runs with the capsule as user data. A file that is already open is kept, so a load that is tried
// again does not open it twice. The two members are set only when every step succeeded, so they
// are either both set or both null.
void BhdFileCap::OpenAhead(void* userData) {
  BhdFileCap* capsule = static_cast<BhdFileCap*>(userData);
  if (!capsule || capsule->file_) return;
  TLString path;
  capsule->GetDataFilePath(path);
  ZarnNormalizePath(path);
  TLIO::TLFileHandle* file = new (ResGetHeap()) TLIO::TLFileHandle(ResGetHeap());
  TLIO::TLFileInputStream* stream = new (ResGetHeap()) TLIO::TLFileInputStream();
  if (file && stream && file->Open(path.c_str(), path.size(), 0, true) && stream->Open(file, false) &&
      stream->IsOpen()) {
    capsule->file_ = file;
    capsule->stream_ = stream;
    capsule->OnOpenedAhead();
    return;
  }
  // The device opens the data file itself then.
  TLDelete(stream);
  TLDelete(file);
}

void BhdFileCap::MountHeader(const void* bytes, tl_uint32 size, bool useOpened) {
  FileMan* manager = FileMan::GetInstance();
  if (!manager || mount_) return;
  TLIO::TLBinder3Archive check;
  // The header is tried with a throwaway reader first, so a refused one never reaches the mount
  // table.
  if (!AttachHeader(check, bytes, size)) {
    TLTrace("BhdFileCap: a split-archive header that is not a BND3 header; nothing mounted\n");
    return;
  }
  check.Detach();
  TLString dataPath;
  GetDataFilePath(dataPath);
  ZarnNormalizePath(dataPath);
  TLIO::TLFileHandle* file = useOpened ? file_ : nullptr;
  TLIO::TLFileInputStream* stream = useOpened ? stream_ : nullptr;
  // File and stream go in by address, and the device nulls the locals it takes over. The members
  // are cleared only when both locals come back null; otherwise they still belong to this capsule
  // and DestroyOpened deletes them.
  BndMountDeviceCap* fresh =
      BndMountDeviceCap::CreateOver(bytes, size, dataPath.c_str(), &file, &stream, ResGetHeap());
  if (useOpened && !file && !stream) {
    // Both passed to the device.
    file_ = nullptr;
    stream_ = nullptr;
  }
  if (!fresh) return;
  TLString mountName;
  GetMountName(mountName);
  mount_ = manager->RegisterMountDeviceCap(fresh, mountName.c_str());
}

// The bytes stay locked until the mount has its copy. DestroyOpened comes after MountHeader, so it
// deletes only what the device left behind.
void BhdFileCap::OnLoaded() {
  const void* bytes = LockLoadedData();
  MountHeader(bytes, GetLoadedSize(), true);
  DestroyOpened();
  GetHandle().Unlock();
}

// No request runs for supplied bytes, so OpenAhead has opened nothing and the device is given only
// the data path.
void BhdFileCap::OnLoadFromMemory(const void* data, tl_uint32 size) {
  MountHeader(data, size, false);
  DestroyOpened();
}

// ---- BhdMultiMountFileCap ----

BhdMultiMountFileCap::BhdMultiMountFileCap(const tl_wchar* groupName) {
  FileMan* manager = FileMan::GetInstance();
  if (!manager) return;
  BndMultiMountDeviceCap* fresh = BndMultiMountDeviceCap::Create(ResGetHeap());
  if (!fresh) return;
  // Registration returns the group already mounted under this name, if there is one, so capsules
  // of one kind share it. Each holds its own reference, which the destructor gives back.
  group_ = static_cast<BndMultiMountDeviceCap*>(manager->RegisterMountDeviceCap(fresh, groupName));
}

// Runs before the base destructor, so the mount still exists when it is taken out of the group;
// the base releases it afterwards.
BhdMultiMountFileCap::~BhdMultiMountFileCap() {
  FileMan* manager = FileMan::GetInstance();
  if (group_) {
    if (joined_ && mount_) group_->RemoveMember(static_cast<BndMountDeviceCap*>(mount_));
    if (manager) manager->ReleaseMountDeviceCap(group_);
    group_ = nullptr;
  }
}

void BhdMultiMountFileCap::GetDataFilePath(TLString& out) const {
  ZarnTempDirPathFileName stem(GetName());
  out = stem.c_str();
  out += u".";
  out += GetDataExtension();
}

void BhdMultiMountFileCap::GetMountName(TLString& out) const {
  out = group_ && group_->GetName() ? group_->GetName() : u"";
  out += u"@";
  out += ZarnTempFileName(GetName()).c_str();
}

// A refused header leaves no mount and therefore no membership. The flag keeps a repeated load
// from adding the mount twice and tells the destructor whether there is a member to remove.
void BhdMultiMountFileCap::JoinGroup() {
  if (!group_ || !mount_ || joined_) return;
  group_->AddMember(static_cast<BndMountDeviceCap*>(mount_));
  joined_ = true;
}

void BhdMultiMountFileCap::OnLoaded() {
  BhdFileCap::OnLoaded();
  JoinGroup();
}

void BhdMultiMountFileCap::OnLoadFromMemory(const void* data, tl_uint32 size) {
  BhdFileCap::OnLoadFromMemory(data, size);
  JoinGroup();
}

// ---- TpfbhdMultiMountFileCap ----

void TpfbhdMultiMountFileCap::HideFloorEntry(const tl_wchar* capsuleName, void* bytes, tl_uint32 size) {
  ZarnTempFileName base(capsuleName);
  if (base.size() < 4 || base[0] != u'm' || base[1] != u'1' || base[2] != u'0' || base[3] != u'_') return;
  if (!bytes || size == 0) return;
  TLIO::TLBinder3Archive archive;
  if (!AttachHeader(archive, bytes, size)) return;
  TLIO::TLBinder3Entry entry;
  if (archive.FindEntryByName(kHiddenFloorEntry, &entry) < 0) return;
  const tl_uint32 offset = entry.GetNameOffset();
  tl_uint8* image = static_cast<tl_uint8*>(bytes);
  if (archive.GetNameEncoding() == 1) {
    // Only the character after the backslash changes, so the length and the name offsets stay
    // valid: "\m15_floor" becomes "\_15_floor". A wide character takes two bytes, so the "m" lies
    // at offset + 2 here and at offset + 1 in the narrow case. The size test keeps the write
    // inside the image.
    if (offset + 4 <= size) {
      const tl_wchar underscore = u'_';
      std::memcpy(image + offset + 2, &underscore, sizeof(underscore));
    }
  } else if (offset + 2 <= size) {
    image[offset + 1] = '_';
  }
}

// The rename must come before the base call, which copies the header into the mount; a later
// change would not reach that copy.
void TpfbhdMultiMountFileCap::OnLoaded() {
  // The pipeline's bytes are the capsule's own until they are copied into the mount.
  HideFloorEntry(GetName(), const_cast<void*>(LockLoadedData()), GetLoadedSize());
  GetHandle().Unlock();
  BhdMultiMountFileCap::OnLoaded();
}

// ---- ChrtpfbhdFileCap ----

ChrtpfbhdFileCap::~ChrtpfbhdFileCap() {
  FileMan* manager = FileMan::GetInstance();
  for (tl_uint32 i = 0; i < count_; ++i) {
    if (manager && textures_[i]) manager->ReleaseFileCap(textures_[i]);
  }
  TLDeallocate(textures_);
  textures_ = nullptr;
  count_ = 0;
  // A texture capsule still in a queue is only marked for deletion by the release above and may
  // still point at this link, so the link has to be unhooked before its memory goes.
  FileMan::DetachLink(&link_);
}

void ChrtpfbhdFileCap::GetDataFilePath(TLString& out) const {
  ZarnTempDirPathFileName stem(GetName());
  out = stem.c_str();
  out += u".chrtpfbdt";
}

void ChrtpfbhdFileCap::GetMountName(TLString& out) const {
  out = ZarnTempFileName(GetName()).c_str();
  out += u"tpf";
}

// Makes one capsule per entry, each named by a path inside this capsule's mount, so the mount must
// exist before the update starts them. A second call requests nothing again because textures_ is
// already set.
void ChrtpfbhdFileCap::RequestTextures(const void* bytes, tl_uint32 size) {
  FileMan* manager = FileMan::GetInstance();
  TLIO::TLBinder3Archive archive;
  if (manager && !textures_ && AttachHeader(archive, bytes, size) && archive.GetEntryCount() > 0) {
    const tl_uint32 count = archive.GetEntryCount();
    textures_ = static_cast<FileCap**>(TLAllocate(count * sizeof(FileCap*), alignof(FileCap*), ResGetHeap()));
    if (textures_) {
      // Entries that are skipped below leave a null here, which the destructor tests for; count_
      // is the number of entries, not of requests.
      std::memset(textures_, 0, count * sizeof(FileCap*));
      count_ = count;
      TLString mountName;
      GetMountName(mountName);
      const ZarnTempFileName base(GetName());
      for (tl_uint32 i = 0; i < count; ++i) {
        TLIO::TLBinder3Entry entry;
        if (archive.GetEntry(i, &entry) < 0) continue;
        TLString entryName;
        if (archive.GetNameEncoding() == 1) {
          if (entry.GetWideName()) entryName = entry.GetWideName();
        } else if (const char* narrow = entry.GetName()) {
          tl_wchar* wide = ResDecodeNarrow(narrow, std::strlen(narrow), ResGetHeap());
          if (wide) {
            entryName = wide;
            TLDeallocate(wide);
          }
        }
        // For a base name "c1000" and an entry "a" this gives "c1000tpf:/c1000/a.tpf"; the DCX
        // flag adds ".dcx" when the request is built.
        TLString path = mountName;
        path += u":/";
        path += base.c_str();
        path += u"/";
        path += ZarnTempFileName(entryName.c_str()).c_str();
        path += u".tpf";
        FileCap* texture = new (ResGetHeap()) FileCap();
        if (!texture) continue;
        // All textures share one link. They enter the same queue, which finishes in order, so the
        // link moves to the last of them and comes free only when that one is done.
        texture->SetPendingLink(&link_);
        texture->SetQueueIndex(0);
        texture->SetDcx(true);
        textures_[i] = manager->RegisterFileCap(path.c_str(), texture);
      }
    }
  }
  // Holding happens even when nothing was requested; the link is free then, and the next poll
  // completes the capsule.
  if (manager) manager->HoldFileCap(this);
}

// The handle stays locked through RequestTextures, which reads the entry names from the same
// bytes.
void ChrtpfbhdFileCap::OnLoaded() {
  const void* bytes = LockLoadedData();
  const tl_uint32 size = GetLoadedSize();
  MountHeader(bytes, size, true);
  DestroyOpened();
  RequestTextures(bytes, size);
  GetHandle().Unlock();
}

void ChrtpfbhdFileCap::OnLoadFromMemory(const void* data, tl_uint32 size) {
  BhdFileCap::OnLoadFromMemory(data, size);
  RequestTextures(data, size);
}

// The textures are read through the mount, so it may go only once the link is free.
bool ChrtpfbhdFileCap::IsReadyToComplete() {
  if (!link_.IsFree()) return false;
  ReleaseMount();
  return true;
}

// ---- entry points ----

FileCap* FileMan::LoadHkxbhdFile(const tl_wchar* path, FileCapWaitLink* link) {
  FileCap* capsule = new (ResGetHeap()) HkxbhdMultiMountFileCap();
  if (!capsule) return nullptr;
  // The link is only parked in the capsule; registration takes it out and attaches it to whichever
  // capsule ends up holding the name.
  capsule->SetPendingLink(link);
  return RegisterFileCapAt(path, capsule, 0);
}

FileCap* FileMan::LoadTpfbhdFile(const tl_wchar* path, FileCapWaitLink* link) {
  FileCap* capsule = new (ResGetHeap()) TpfbhdMultiMountFileCap();
  if (!capsule) return nullptr;
  capsule->SetPendingLink(link);
  return RegisterFileCapAt(path, capsule, 0);
}

// The header is parsed inside this call, but the textures load in later updates, so the returned
// capsule is normally held and not yet complete. With null data or size 0 it is queued as an
// ordinary request.
FileCap* FileMan::LoadChrtpfbhdFileWithData(const tl_wchar* path, const void* data, tl_uint32 size) {
  FileCap* capsule = new (ResGetHeap()) ChrtpfbhdFileCap();
  if (!capsule) return nullptr;
  return RegisterFileCapWithDataAt(path, capsule, data, size, 0);
}

}  // namespace NS_ZARN
