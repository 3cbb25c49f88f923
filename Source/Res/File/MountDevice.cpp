/*
 * Ties file devices to resource capsules, so that a device is mounted under its capsule's name and
 * released with it. BndMountDeviceCap wraps one binder device that owns its header copy and, when
 * handed over, an open file and stream. BndMultiMountDevice presents several binder devices as one
 * and asks them in the order they were added, under a read-write lock. Its capsule keeps a
 * parallel list of member capsules, so both lists must change together, and reference counts
 * decide when devices go.
 */
#include "Source/Res/File/MountDevice.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(MountDeviceCap, "MountDeviceCap");
TL_RUNTIME_BASE_CLASS(MountDeviceCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(BndMountDeviceCap, "BndMountDeviceCap");
TL_RUNTIME_BASE_CLASS(BndMountDeviceCap, MountDeviceCap);
TL_IMPLEMENT_RUNTIME_CLASS(BndMultiMountDeviceCap, "BndMultiMountDeviceCap");
TL_RUNTIME_BASE_CLASS(BndMultiMountDeviceCap, MountDeviceCap);

namespace {

// Reads until the end of the lock's scope.
class ReadScope {
 public:
  explicit ReadScope(TLKR::TLPlainReadWriteLock& lock) : lock_(lock) { lock_.ReadLock(-1); }
  ~ReadScope() { lock_.ReadUnlock(); }

 private:
  TLKR::TLPlainReadWriteLock& lock_;
};

class WriteScope {
 public:
  explicit WriteScope(TLKR::TLPlainReadWriteLock& lock) : lock_(lock) { lock_.WriteLock(-1); }
  ~WriteScope() { lock_.WriteUnlock(); }

 private:
  TLKR::TLPlainReadWriteLock& lock_;
};

}  // namespace

// ---- MountDeviceCap ----

MountDeviceCap::MountDeviceCap(TLIO::TLFileDevice* device) : device_(device) {}

// Unmounts while the name and the device are still there, then drops the reference taken for this
// capsule when it was created.
MountDeviceCap::~MountDeviceCap() {
  Unmount();
  if (device_) device_->Release();
  device_ = nullptr;
}

void MountDeviceCap::Mount() {
  // Each missing condition just leaves the capsule unmounted, so Mount may be called early and
  // repeated. The interface pointer is only tested here, not called.
  if (mounted_ || !mountInterface_ || !device_ || !GetName()) return;
  mounted_ = TLMountFileDevice(GetName(), device_, true) ? 1 : 0;
}

void MountDeviceCap::Unmount() {
  // Cleared after the unmount, so a second call, such as the one from the base destructor, does
  // nothing.
  if (!mounted_ || !mountInterface_) return;
  TLUnmountFileDevice(GetName());
  mounted_ = 0;
}

void MountDeviceCap::SetMountInterface(MountDeviceIf* mountInterface) {
  mountInterface_ = mountInterface;
  Mount();
}

// ---- ZarnBinder3FileDevice ----

ZarnBinder3FileDevice::ZarnBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath,
                                             const TLBinderMountOptions* options)
    : TLBinder3FileDevice(header, headerSize, dataPath, options, nullptr, 0), header_(header) {}

// Takes ownership of the header block, the file and the stream; DestroyOwned frees all three.
ZarnBinder3FileDevice::ZarnBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath,
                                             TLIO::TLFileHandle* file, TLIO::TLFileInputStream* stream,
                                             const TLBinderMountOptions* options)
    : TLBinder3FileDevice(header, headerSize, dataPath, file, options, nullptr, 0),
      header_(header),
      file_(file),
      stream_(stream) {}

ZarnBinder3FileDevice::~ZarnBinder3FileDevice() { DestroyOwned(); }

// Each pointer is nulled once its object is gone, so running this twice frees nothing twice.
void ZarnBinder3FileDevice::DestroyOwned() {
  // No operator is alive (each holds a reference of the device); the base keeps only
  // pointers into these until its own destructor, which reads none of them.
  TLDelete(stream_);
  stream_ = nullptr;
  TLDelete(file_);
  file_ = nullptr;
  TLDeallocate(header_);
  header_ = nullptr;
}

// ---- BndMountDeviceCap ----

BndMountDeviceCap* BndMountDeviceCap::CreateOver(const void* header, tl_uint32 size, const tl_wchar* dataPath,
                                                 TLIO::TLFileHandle** file, TLIO::TLFileInputStream** stream,
                                                 TLKR::TLAllocator* heap) {
  if (!header || size == 0) return nullptr;
  void* copy = TLAllocate(size, 16, heap);
  if (!copy) return nullptr;
  // The device gets its own copy, so the caller keeps its header and may free it after this call.
  std::memcpy(copy, header, size);
  TLBinderMountOptions options;
  options.heap = heap;
  options.flags = TLBinderMountOptions::kBuildPathTree | TLBinderMountOptions::kKeepDataFileOpen;
  ZarnBinder3FileDevice* device;
  // File and stream are taken only as a pair. If either is missing, both stay with the caller and
  // the device is built from the path alone.
  const bool opened = file && stream && *file && *stream;
  if (opened) {
    device = new (heap) ZarnBinder3FileDevice(copy, size, dataPath, *file, *stream, &options);
  } else {
    device = new (heap) ZarnBinder3FileDevice(copy, size, dataPath, &options);
  }
  // Nothing has been handed over yet: the copy is freed here, and the caller still owns the file
  // and the stream.
  if (!device) {
    TLDeallocate(copy);
    return nullptr;
  }
  if (opened) {
    *file = nullptr;
    *stream = nullptr;
  }
  // Counting must be on before the reference is taken; this one belongs to the capsule and is
  // dropped by its destructor.
  device->EnableRefCount();
  device->AddRef();
  BndMountDeviceCap* capsule = new (heap) BndMountDeviceCap(device);
  // The device already owns the copy, the file and the stream, so dropping its reference is the
  // whole cleanup; the caller's pointers are null by now.
  if (!capsule) device->Release();
  return capsule;
}

// ---- BndMultiMountDevice ----

BndMultiMountDevice::BndMultiMountDevice() { membersLock_.Create(); }

BndMultiMountDevice::~BndMultiMountDevice() {
  for (TLIO::TLBinder3FileDevice* member : members_) {
    if (member->IsRefCounted()) member->Release();
  }
  members_.clear();
  membersLock_.Destroy();
}

// The first member that gives an operator wins, so a device added earlier hides the same path in a
// later one. The read lock spans the search, so no member can be removed during it.
TLIO::TLFileOperator* BndMultiMountDevice::CreateOperator(TLIO::TLWString& path, const tl_wchar* unexpanded,
                                                          void* owner, TLKR::TLAllocator* heap, bool flag) {
  ReadScope lock(membersLock_);
  for (TLIO::TLBinder3FileDevice* member : members_) {
    if (TLIO::TLFileOperator* op = member->CreateOperator(path, unexpanded, owner, heap, flag)) return op;
  }
  return nullptr;
}

// The existence test and the query run under one lock, so the same member answers both. When no
// member has the path the result is 1.
tl_int32 BndMultiMountDevice::QueryStatus(const tl_wchar* path, tl_uint32 flags) {
  ReadScope lock(membersLock_);
  for (TLIO::TLBinder3FileDevice* member : members_) {
    if (member->ExistsFullPath(path, flags)) return member->QueryStatus(path, flags);
  }
  return 1;
}

bool BndMultiMountDevice::AddDevice(TLIO::TLBinder3FileDevice* device) {
  if (!device) return false;
  WriteScope lock(membersLock_);
  // The list keeps its own reference, so that a member outlives every read of it.
  if (device->IsRefCounted()) device->AddRef();
  // Duplicates are not filtered: a device added twice holds two places and two references, and
  // each RemoveDevice takes away one.
  members_.push_back(device);
  return true;
}

bool BndMultiMountDevice::RemoveDevice(TLIO::TLBinder3FileDevice* device) {
  TLIO::TLBinder3FileDevice* removed = nullptr;
  {
    WriteScope lock(membersLock_);
    for (auto it = members_.begin(); it != members_.end(); ++it) {
      if (*it == device) {
        removed = *it;
        members_.erase(it);
        break;
      }
    }
  }
  if (!removed) return false;
  // Done after the write lock has ended, so if this was the last reference, the device's
  // destructor does not run under the lock.
  if (removed->IsRefCounted()) removed->Release();
  return true;
}

tl_int32 BndMultiMountDevice::GetMemberCount() {
  ReadScope lock(membersLock_);
  return static_cast<tl_int32>(members_.size());
}

// ---- BndMultiMountDeviceCap ----

BndMultiMountDeviceCap* BndMultiMountDeviceCap::Create(TLKR::TLAllocator* heap) {
  BndMultiMountDevice* device = new (heap) BndMultiMountDevice();
  if (!device) return nullptr;
  device->EnableRefCount();
  // Two references, one for the base's device_ and one for multi_; each destructor drops its own,
  // and a failed capsule allocation drops both.
  device->AddRef();
  device->AddRef();
  BndMultiMountDeviceCap* capsule = new (heap) BndMultiMountDeviceCap(device);
  if (!capsule) {
    device->Release();
    device->Release();
  }
  return capsule;
}

BndMultiMountDeviceCap::BndMultiMountDeviceCap(BndMultiMountDevice* device) : MountDeviceCap(device), multi_(device) {}

// Empties the member list, then unmounts while this class still holds its reference. The base
// destructor's own Unmount then finds nothing mounted.
BndMultiMountDeviceCap::~BndMultiMountDeviceCap() {
  while (!members_.empty()) RemoveMember(members_.back());
  Unmount();
  // The base releases the first reference; this is the second.
  if (multi_) multi_->Release();
  multi_ = nullptr;
}

void BndMultiMountDeviceCap::AddMember(BndMountDeviceCap* member) {
  if (!member) return;
  // Keeps the member capsule alive for as long as it is listed; AddDevice takes a separate
  // reference on the device itself.
  member->AddRef();
  members_.push_back(member);
  multi_->AddDevice(static_cast<TLIO::TLBinder3FileDevice*>(member->GetDevice()));
}

void BndMultiMountDeviceCap::RemoveMember(BndMountDeviceCap* member) {
  for (auto it = members_.begin(); it != members_.end(); ++it) {
    if (*it != member) continue;
    // Comes before DropRef, which may destroy the member from which the device is read.
    multi_->RemoveDevice(static_cast<TLIO::TLBinder3FileDevice*>(member->GetDevice()));
    member->DropRef();
    members_.erase(it);
    // Leaves at once, because the erase invalidated the iterator; a member added twice stays
    // listed once.
    return;
  }
}

}  // namespace NS_ZARN
