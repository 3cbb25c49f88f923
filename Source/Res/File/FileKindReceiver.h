// The seam between a file kind's capsules and a resource manager that belongs to a
// system above the file layer: that system installs its manager's load and release here
// when it starts, and the kind's capsules call them.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;

// The receiver of a file kind whose resource manager belongs to a system that installs
// it when it starts (physics data, event files, cutscene binders): the manager's load
// (get-or-create by base name, one more reference) and release. Until one is installed
// the kind's capsules complete with their bytes left in the handle and no resource.
// Main thread; the installer keeps the receiver until the capsules it filled are gone.
template <class Cap>
class FileKindReceiver {
 public:
  typedef Cap* (*LoadFn)(const tl_wchar* name, const void* bytes, tl_uint32 size);
  typedef void (*ReleaseFn)(Cap* capsule);
  static void Install(LoadFn load, ReleaseFn release) {
    load_ = load;
    release_ = release;
  }
  static void Remove() { Install(nullptr, nullptr); }
  static bool IsInstalled() { return load_ != nullptr; }
  static Cap* Load(const tl_wchar* name, const void* bytes, tl_uint32 size) {
    return load_ ? load_(name, bytes, size) : nullptr;
  }
  static void Release(Cap* capsule) {
    if (capsule && release_) release_(capsule);
  }

  // The manager itself, made and deleted in its place by the resource start-up and
  // shutdown once its system has installed these (the create installs the receiver).
  typedef bool (*CreateManagerFn)(DbgMenuNode* debugRoot);
  typedef void (*DestroyManagerFn)();
  typedef bool (*ManagerExistsFn)();
  static void InstallManager(CreateManagerFn create, DestroyManagerFn destroy, ManagerExistsFn exists) {
    createManager_ = create;
    destroyManager_ = destroy;
    managerExists_ = exists;
  }
  static CreateManagerFn GetCreateManager() { return createManager_; }
  static DestroyManagerFn GetDestroyManager() { return destroyManager_; }
  static ManagerExistsFn GetManagerExists() { return managerExists_; }

 private:
  static inline LoadFn load_ = nullptr;
  static inline ReleaseFn release_ = nullptr;
  static inline CreateManagerFn createManager_ = nullptr;
  static inline DestroyManagerFn destroyManager_ = nullptr;
  static inline ManagerExistsFn managerExists_ = nullptr;
};

}  // namespace NS_ZARN
