// The process-wide entry of the user preferences: it creates users, each with its
// registry, keeps the list of users taken into play and owns the notify service.
#pragma once

#include <list>
#include <map>

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace TLUP {

class TLUserPreferenceNotifyService;

class TLUserPreferenceService {
 public:
  // The singleton, created on first use on the service heap.
  static TLUserPreferenceService* GetInstance();
  // The heap of the service's containers, registries and notify service; set before
  // first use (the engine's default heap otherwise).
  static void SetHeap(TLKR::TLAllocator* heap);
  // Destroys the singleton (the runtime's exit list calls it); a later GetInstance in the
  // same runtime start-up panics "Dead Reference Detected." and then creates the service
  // anew (after a new start-up it is made anew without the panic).
  static void DestroyInstance();
  // Test harnesses that end and start the runtime again in one process: the next
  // GetInstance creates the service anew without the dead-reference panic.
  static void ReviveForTesting();

  // A service of its own on the heap (the singleton is one of these).
  explicit TLUserPreferenceService(TLKR::TLAllocator* heap);
  virtual ~TLUserPreferenceService();
  TLUserPreferenceService(const TLUserPreferenceService&) = delete;
  TLUserPreferenceService& operator=(const TLUserPreferenceService&) = delete;

  TLUserKey CreateUser(TLUserKey* key);
  TLRegistry* FindRegistry(TLUserKey key);
  TLUserKey GetRegisteredUserAt(tl_uint32 index);
  bool AddUser(TLUserKey key);
  bool IsUserListed(TLUserKey key);
  TLUserKey GetUserAt(tl_uint32 index);
  void ClearUsers();
  TLUserPreferenceNotifyService* GetNotifyService() { return notify_; }

 private:
  typedef TLKR::TLStdAllocator<std::pair<const TLUserKey, TLRegistry*>> MapAlloc;
  typedef std::map<TLUserKey, TLRegistry*, std::less<TLUserKey>, MapAlloc> UserMap;
  typedef std::list<TLUserKey, TLKR::TLStdAllocator<TLUserKey>> UserList;

  static bool IsListedCallback(void* self, TLUserKey key);

  TLKR::TLAllocator* heap_;
  UserMap users_;
  UserList listed_;
  // The notify thread asks IsUserListed while the game changes the list.
  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> listLock_;
  TLUserPreferenceNotifyService* notify_ = nullptr;
};

}  // namespace TLUP
