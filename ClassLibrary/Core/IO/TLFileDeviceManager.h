// Virtual paths ("mount:/rest"), alias tables and the process-wide file-device
// manager that picks the device serving a path, with the free functions through
// which the rest of the program reaches it.
//
// The runtime configures the manager at start-up through these functions (aliases,
// patch aliases, mount options, the patch switch); tests call them directly.
#pragma once

#include "ClassLibrary/Core/IO/TLFileDevice.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

bool TLInstallFileDeviceImageSPIFactory(TLIO::TLFileDeviceImageSPI* (*factory)());
void TLDestroyFileDeviceManager();

namespace TLIO {

// ExpandAliases result bits; a negative result means the expansion never settled
// (the aliases lead round in a circle) and the path must not be used.
// A path refused for being too long or for climbing out of a drive folder is negative too.
enum : tl_int32 {
  kTLAliasApplied = 0x1,
  kTLPatchAliasApplied = 0x2,
  kTLAliasExpansionCycle = -1,
  kTLAliasPathTooLong = -2,
  kTLAliasPathOutside = -3
};

// The longest path (and alias target) the manager takes, in UTF-16 units.
constexpr tl_size kTLMaxPathLength = 32767;

// True when the rest of a path from start stays inside the folder it starts in: no
// ".." climbs above it and no component names a drive or a stream.
bool TLPathStaysInside(const TLWString& path, tl_size start);

class TLFileDeviceManager {
 public:
  TLFileDeviceManager();
  ~TLFileDeviceManager();
  TLFileDeviceManager(const TLFileDeviceManager&) = delete;
  TLFileDeviceManager& operator=(const TLFileDeviceManager&) = delete;

  // The process-wide manager, made on first use.
  static TLFileDeviceManager* GetInstance() {
    TLFileDeviceManager* manager = instance_.load(std::memory_order_acquire);
    return manager ? manager : MakeInstance();
  }
  // The runtime's exit callback (list 1, registered at creation, so it runs after the
  // services made later, logging's file appenders among them): destroys the manager; a
  // later GetInstance makes a new one.
  static void DestroyInstance();

  tl_int32 ExpandAliases(TLWString& path, bool usePatch);
  // Applies the first alias of the table naming the path's mount: 1 applied, 2 the
  // "title" alias applied, 0 none, a negative status when the path is refused.
  tl_int32 ApplyFromTable(bool patch, TLWString& path);
  bool ApplyAlias(TLWString& path);
  bool ApplyPatchAlias(TLWString& path);
  bool MapMountName(TLWString& text);
  bool SetAlias(const tl_wchar* name, const tl_wchar* target);
  bool SetPatchAlias(const tl_wchar* name, const tl_wchar* target);
  bool IsAliasTargetAcyclic(const TLWString& name, const TLWString& target);

  bool Mount(const tl_wchar* name, TLFileDevice* device, bool owned);
  bool MountImage(const tl_wchar* name, const tl_wchar* imagePath, bool owned, const TLBinderMountOptions* options);
  TLFileDevice* Unmount(const tl_wchar* name);
  TLFileDevice* FindDevice(const TLWString& path);

  TLFileOperator* Open(TLWString& path, void* owner, TLKR::TLAllocator* heap);
  // Open for a caller whose path holds the zero-terminated text at text, which stays as
  // it is until the open returns: that text is what the device gets as the unexpanded
  // path and what the path is set back to when a device serves nothing, so that the open
  // need not copy the path first.
  [[gnu::always_inline]] TLFileOperator* OpenFromText(TLWString& path, const tl_wchar* text, void* owner,
                                                      TLKR::TLAllocator* heap) {
    // Without aliases the expansion leaves a path within the limit as it is: the text is
    // the path before.
    const tl_size size = path.size();
    if (!aliases_.empty() || size >= kShortPathLength) [[unlikely]] return OpenFromTextExpanding(path, text, owner, heap);
    return OpenExpandedFrom(path, text, text, size, owner, heap);
  }
  TLFileOperator* OpenPatch(TLWString& path, void* owner, TLKR::TLAllocator* heap);
  bool IsPatchedPath(const tl_wchar* path);
  tl_int32 QueryStatus(const tl_wchar* path, tl_uint32 flags);

  bool SetMountOptions(const tl_wchar* name, const TLMountOptions& options);
  bool GetMountOptions(const tl_wchar* name, TLMountOptions* out);
  const TLMountOptions* GetMountOptionsForPath(const tl_wchar* path) {
    // Without stored options no mapping of the name can find any.
    if (!path || mountOptions_.empty()) return nullptr;
    return FindMountOptionsForPath(path);
  }

  void RegisterDevice(TLFileDevice* device, tl_int32 position);
  bool UnregisterDevice(TLFileDevice* device);
  tl_int32 GetDeviceIndex(TLFileDevice* device) const;
  bool IsDeviceRegistered(TLFileDevice* device) const { return GetDeviceIndex(device) >= 0; }
  TLFileDevice* GetDevice(tl_int32 index) const;
  tl_int32 GetDeviceCount() const { return static_cast<tl_int32>(devices_.size()); }
  bool MoveDevice(TLFileDevice* device, tl_int32 position);
  tl_int32 GetMountedDeviceIndex(const tl_wchar* name);
  bool RegisterImageSPI(TLFileDeviceImageSPI* spi, tl_int32 position);
  // Makes a provider with the factory and keeps it, in front of the providers
  // registered from outside and behind those it made before; destroyed with the manager.
  bool AdoptImageSPI(TLFileDeviceImageSPI* (*factory)());
  tl_int32 GetImageSPICount() const { return static_cast<tl_int32>(imageSPIs_.size()); }
  TLFileDeviceImageSPI* GetImageSPI(tl_int32 index) const { return imageSPIs_[index]; }

  TLFileDevice* GetDefaultDevice() const { return defaultDevice_; }
  void SetDefaultDevice(TLFileDevice* device) { defaultDevice_ = device; }
  void SetPatchSystemEnabled(bool enabled) { patchDisabled_ = enabled ? 0 : 1; }
  bool IsPatchSystemEnabled() const { return patchDisabled_ == 0; }
  // Whether OpenPatch may find anything: the patch system is on and a patch alias is set.
  bool MayPatch() const { return IsPatchSystemEnabled() && !patchAliases_.empty(); }

 private:
  struct AliasEntry {
    TLWString name;
    TLWString target;
  };
  struct MountEntry {
    TLWString name;
    TLFileDevice* device;
    tl_uint8 owned;
  };
  // Kept at a fixed address: operators point at the options.
  struct MountOptionsEntry {
    TLWString name;
    TLMountOptions options;
  };
  template <class T>
  using List = tessaline2::stdx::xvector<T, TLKR::TLStdAllocator<T>>;

  // Paths shorter than this are set aside on the stack on their way to a device.
  static constexpr tl_size kShortPathLength = 256;

  static TLFileDeviceManager* MakeInstance();
  TLFileOperator* OpenFromTextExpanding(TLWString& path, const tl_wchar* text, void* owner, TLKR::TLAllocator* heap);
  TLFileOperator* OpenExpanded(TLWString& path, const tl_wchar* unexpanded, void* owner, TLKR::TLAllocator* heap);
  // OpenExpanded when before (null: none) holds the text the path holds now and stays
  // as it is through the open.
  TLFileOperator* OpenExpandedFrom(TLWString& path, const tl_wchar* unexpanded, const tl_wchar* before,
                                   tl_size beforeSize, void* owner, TLKR::TLAllocator* heap);
  // The devices after the mounted one (null: none) for OpenExpandedFrom, under the lock.
  TLFileOperator* OpenOnDevices(TLWString& path, const tl_wchar* unexpanded, const tl_wchar* before,
                                tl_size beforeSize, TLFileDevice* mounted, void* owner, TLKR::TLAllocator* heap);
  const TLMountOptions* FindMountOptionsForPath(const tl_wchar* path);
  [[gnu::cold]] static tl_int32 RefuseLongPath();
  bool SetAliasIn(List<AliasEntry>& table, const tl_wchar* name, const tl_wchar* target, bool ignoreCase);
  MountOptionsEntry* FindOptions(const TLWString& name);
  bool IsMounted(TLFileDevice* device) const;
  // Whether an alias (a patch alias too when usePatch) names the mount of the length
  // units at path: only then can the expansion change the path.
  bool MayExpand(const tl_wchar* path, tl_size length, bool usePatch) const;
  // The registered devices' first answer about the path that is not "undetermined", under
  // the lock.
  tl_int32 QueryDevices(const tl_wchar* path, tl_uint32 flags);
  // FindDevice for a caller that holds the lock.
  TLFileDevice* FindMountedDevice(const TLWString& path) const;

  List<TLFileDevice*> devices_;
  List<TLFileDeviceImageSPI*> imageSPIs_;
  tl_size ownedImageSPIs_ = 0;
  TLFileDevice* defaultDevice_;
  List<AliasEntry> aliases_;
  List<AliasEntry> patchAliases_;
  List<MountEntry> mounts_;
  List<MountOptionsEntry*> mountOptions_;
  TLFileDevice* ownedDefaultDevice_;
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  tl_uint8 patchDisabled_ = 0;

  static std::atomic<TLFileDeviceManager*> instance_;
  friend bool ::TLInstallFileDeviceImageSPIFactory(TLIO::TLFileDeviceImageSPI* (*factory)());
  friend void ::TLDestroyFileDeviceManager();
};

// The mount name of a virtual path: the text before the first colon, when the colon
// has something after it. False when there is none.
inline bool TLGetMountName(const tl_wchar* path, tl_size length, tl_size* nameLength) {
  for (tl_size i = 0; i < length; ++i) {
    if (path[i] == u':') {
      if (i + 1 >= length) return false;
      *nameLength = i;
      return true;
    }
  }
  return false;
}

[[gnu::always_inline]] inline TLFileDevice* TLFileDeviceManager::FindMountedDevice(const TLWString& path) const {
  tl_size n = 0;
  if (!TLGetMountName(path.data(), path.size(), &n)) return nullptr;
  for (const MountEntry& entry : mounts_) {
    if (TLWideEquals(entry.name.data(), entry.name.size(), path.data(), n)) return entry.device;
  }
  return nullptr;
}

// The device works on the path itself; a device that serves nothing leaves it as it was.
// Made part of each open, as OpenFromText is (it is the whole of the usual one).
[[gnu::always_inline]] inline TLFileOperator* TLFileDeviceManager::OpenExpandedFrom(TLWString& path, const tl_wchar* unexpanded,
                                                             const tl_wchar* before, tl_size beforeSize, void* owner,
                                                             TLKR::TLAllocator* heap) {
  TLScopedLock lock(lock_);
  TLFileDevice* mounted = FindMountedDevice(path);
  if (mounted && before) [[likely]] {
    TLFileOperator* op = mounted->CreateOperator(path, unexpanded, owner, heap, false);
    if (!op) path.assign(before, beforeSize);
    return op;
  }
  return OpenOnDevices(path, unexpanded, before, beforeSize, mounted, owner, heap);
}

}  // namespace TLIO

TLIO::TLFileOperator* TLOpenFileOperator(TLIO::TLWString& path, void* owner, TLKR::TLAllocator* heap);
TLIO::TLFileOperator* TLOpenPatchFileOperator(TLIO::TLWString& path, void* owner, TLKR::TLAllocator* heap);
bool TLIsPatchedPath(const tl_wchar* path);
const TLMountOptions* TLGetMountOptionsForPath(const tl_wchar* path);
TLIO::TLFileDevice* TLGetFileDevice(tl_int32 index);
tl_int32 TLGetFileDeviceCount();
bool TLIsFileDeviceRegistered(TLIO::TLFileDevice* device);
bool TLUnregisterFileDevice(TLIO::TLFileDevice* device);
TLIO::TLFileDeviceManager* TLGetFileDeviceManager();
void TLRegisterFileDevice(TLIO::TLFileDevice* device, tl_int32 position);
TLIO::TLFileDevice* TLGetDefaultFileDevice();
void TLSetDefaultFileDevice(TLIO::TLFileDevice* device);
bool TLSetFileAlias(const tl_wchar* name, const tl_wchar* target);
bool TLSetPatchFileAlias(const tl_wchar* name, const tl_wchar* target);
bool TLSetFilePatch(const tl_wchar* name, const tl_wchar* target);
void TLSetPatchSystemEnabled(bool enabled);
bool TLIsPatchSystemEnabled();
bool TLMountFileDevice(const tl_wchar* name, TLIO::TLFileDevice* device, bool owned);
bool TLMountFileDeviceImage(const tl_wchar* name, const tl_wchar* imagePath, bool owned,
                            const TLBinderMountOptions* options);
TLIO::TLFileDevice* TLUnmountFileDevice(const tl_wchar* name);
tl_int32 TLGetFileDeviceIndex(TLIO::TLFileDevice* device);
tl_int32 TLGetMountedFileDeviceIndex(const tl_wchar* name);
bool TLMoveFileDevice(TLIO::TLFileDevice* device, tl_int32 position);
bool TLSetMountOptions(const tl_wchar* name, const TLMountOptions& options);
bool TLGetMountOptions(const tl_wchar* name, TLMountOptions* out);
bool TLSetFileRetryPolicy(const tl_wchar* name, const TLFileRetryPolicy& policy);
bool TLGetFileRetryPolicy(const tl_wchar* name, TLFileRetryPolicy* out);
bool TLRegisterFileDeviceImageSPI(TLIO::TLFileDeviceImageSPI* spi, tl_int32 position);
tl_int32 TLQueryFileStatus(const tl_wchar* path, tl_uint32 flags);
// An empty operation in this program.
void TLDebugCheckCertification();
// The image providers that the manager makes and owns (the binder modules install
// theirs from a static initialiser). Each factory is asked once when the manager is
// made, or at once when it already exists; at most four factories. Install them while
// one thread runs (static initialisers do).
typedef TLIO::TLFileDeviceImageSPI* (*TLFileDeviceImageSPIFactory)();
bool TLInstallFileDeviceImageSPIFactory(TLFileDeviceImageSPIFactory factory);
// Destroys the manager's owned devices and default device (never a registered image
// provider, which stays its owner's): the
// runtime registers it as an exit callback.
void TLDestroyFileDeviceManager();
