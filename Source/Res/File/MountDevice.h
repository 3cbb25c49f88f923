// Mount capsules: resource capsules that own a file device mounted under their name in
// the file manager's mounted-device table, so that requests can reach an archive's
// entries by paths that begin with the mount name, a colon and a slash.
//
// BndMountDeviceCap owns a binder device over its own copy of a split archive's header
// image. BndMultiMountDeviceCap owns a device that lets several such archives answer
// under one shared mount name ("tpfbnd", "hkxbnd"), the earliest added first; loader
// threads read its member list through the device manager while the main thread adds
// and removes members, so the list sits under a read-write lock.
#pragma once

#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/Kernel/Sync/TLReadWriteLock.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "Source/Res/ResCap.h"

namespace NS_ZARN {

// The file manager's permission to mount: a mount capsule mounts only while it holds one.
class MountDeviceIf {
 public:
  MountDeviceIf() {}
  virtual ~MountDeviceIf() {}
};

class MountDeviceCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Takes over one reference of the device (reference counting switched on).
  explicit MountDeviceCap(TLIO::TLFileDevice* device);
  // Unmounts and releases the device.
  ~MountDeviceCap() override;

  // When not mounted and the interface is set: mounts the device under the capsule's
  // name, the device manager keeping a reference of its own.
  virtual void Mount();
  virtual void Unmount();
  virtual void SetMountInterface(MountDeviceIf* mountInterface);

  bool IsMounted() const { return mounted_ != 0; }
  TLIO::TLFileDevice* GetDevice() const { return device_; }

 protected:
  MountDeviceIf* mountInterface_ = nullptr;
  TLIO::TLFileDevice* device_;
  tl_uint8 mounted_ = 0;
};

// A binder device that owns the header image it reads and, when the data file was
// opened ahead, the handle and stream over it.
class ZarnBinder3FileDevice : public TLIO::TLBinder3FileDevice {
 public:
  // header: a block of the heap in options, passed to the device.
  ZarnBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath,
                        const TLBinderMountOptions* options);
  ZarnBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath, TLIO::TLFileHandle* file,
                        TLIO::TLFileInputStream* stream, const TLBinderMountOptions* options);
  ~ZarnBinder3FileDevice() override;

 private:
  void DestroyOwned();

  void* header_;
  TLIO::TLFileHandle* file_ = nullptr;
  TLIO::TLFileInputStream* stream_ = nullptr;
};

class BndMountDeviceCap : public MountDeviceCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit BndMountDeviceCap(TLIO::TLFileDevice* device) : MountDeviceCap(device) {}
  // A device over a copy of the header image (16-byte aligned, from heap), reading its
  // entries from the data file at dataPath (or through the handle and stream opened
  // ahead, which pass to the device when both are given). Null when the copy or the
  // device cannot be made (the handle and stream are then left to the caller).
  static BndMountDeviceCap* CreateOver(const void* header, tl_uint32 size, const tl_wchar* dataPath,
                                       TLIO::TLFileHandle** file, TLIO::TLFileInputStream** stream,
                                       TLKR::TLAllocator* heap);
};

// Several binder devices under one mount name: operators and status come from the first
// member (in the order added) that holds the path.
class BndMultiMountDevice : public TLIO::TLFileDevice {
 public:
  BndMultiMountDevice();
  ~BndMultiMountDevice() override;

  TLIO::TLFileOperator* CreateOperator(TLIO::TLWString& path, const tl_wchar* unexpanded, void* owner,
                                       TLKR::TLAllocator* heap, bool flag) override;
  TLIO::TLFileEnumeratorSPI* GetEnumeratorSPI() override { return nullptr; }
  // The first member holding the path answers; 1 when none does.
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags) override;
  virtual bool AddDevice(TLIO::TLBinder3FileDevice* device);
  virtual bool RemoveDevice(TLIO::TLBinder3FileDevice* device);
  tl_int32 GetMemberCount();

 private:
  TLKR::TLPlainReadWriteLock membersLock_;
  TLUT::TLVector<TLIO::TLBinder3FileDevice*> members_;
};

class BndMultiMountDeviceCap : public MountDeviceCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // A new multi device, held with two references; null when it cannot be made.
  static BndMultiMountDeviceCap* Create(TLKR::TLAllocator* heap);
  explicit BndMultiMountDeviceCap(BndMultiMountDevice* device);
  // Removes every member, unmounts the group and drops both references to the device.
  ~BndMultiMountDeviceCap() override;

  virtual void AddMember(BndMountDeviceCap* member);
  virtual void RemoveMember(BndMountDeviceCap* member);
  tl_int32 GetMemberCount() const { return static_cast<tl_int32>(members_.size()); }

 private:
  BndMultiMountDevice* multi_;
  TLUT::TLVector<BndMountDeviceCap*> members_;
};

}  // namespace NS_ZARN
