// The platform's online ids: one shared object per 64-bit user id with the user's
// 16-character name, kept in a registry by the online-id data manager, which drops the
// objects nobody else holds and looks missing names up with the platform's user lookup.
//
// Names from the network keep printable ASCII characters only. A name stored once is not
// replaced by a name from a peer (StoreNameIfEmpty); only the platform's lookup renames.
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "Platform/Live/XLive.h"

namespace TLWLD {

class Xbox360OnlineIDData : public OnlineIDData {
 public:
  static constexpr tl_uint32 kNameSize = 16;
  static constexpr tl_uint32 kSerializedSize = 8;

  // name: narrow, at most 16 characters used (null: none).
  Xbox360OnlineIDData(tl_uint64 userId, const char* name);

  TLString GetText() override;
  // The 8 bytes of the user id in memory order; false below 8 bytes.
  bool WriteRaw(void* buffer, tl_uint32 length) override;
  // The same with an in/out size (8 on success).
  bool Serialize(void* buffer, tl_uint32* size);
  TLString GetTextRequestingName(bool force) override;
  bool Equals(OnlineIDData* other) override;

  tl_uint64 GetUserId();
  // Stores at most 16 characters and clears the lookup mark.
  void SetName(const char* name, tl_uint32 length);
  // Stores at most 16 characters and leaves the lookup mark.
  void StoreName(const char* name, tl_uint32 length);
  // StoreName, but only while no name is known; true when stored.
  bool StoreNameIfEmpty(const char* name, tl_uint32 length);
  // The 16-byte name field (not terminated when full).
  void GetName(char out[kNameSize]);
  bool IsNameRequested();

 private:
  void CopyName(const char* name, tl_uint32 length);

  tl_uint64 userId_;
  char name_[kNameSize] = {};
  bool nameRequested_ = false;
  LightMutex lock_;
};

class Xbox360OnlineIDDataManager : public OnlineIDDataManager {
 public:
  // The most objects the registry keeps; beyond it GetOrCreate purges, then refuses.
  static constexpr tl_size kRegistryLimit = 1024;

  Xbox360OnlineIDDataManager();
  ~Xbox360OnlineIDDataManager() override;

  OnlineIDData* Create(const tl_uint8* raw, tl_uint32 size) override;
  void Release(OnlineIDData* data) override;
  // Purge.
  void Prune() override { Purge(); }
  void GetOrCreate(TLWL::WLOnlineIdDataRef& out, const void* bytes, tl_uint32 count, const char* name) override;
  void RequestName(OnlineIDData* data) override;

  // Drops the objects only the registry holds, then runs the name lookup (Update), all
  // under the registry lock.
  void Purge();
  // One step of the name lookup.
  void Update();

  tl_size GetRegistrySize();
  tl_size GetPendingCount();
  bool IsLookupRunning();

 private:
  void PurgeLocked();
  void StartLookup();
  void Abandon();
  void FreeBlocks();

  TLWL::WLVector<TLWL::WLOnlineIdDataRef> registry_;
  LightMutex lock_;
  TLWL::WLVector<TLWL::WLOnlineIdDataRef> pending_;
  LightMutex pendingLock_;
  TLWL::WLVector<TLWL::WLOnlineIdDataRef> inFlight_;
  FIND_USER_INFO* lookupRequest_ = nullptr;
  void* lookupResult_ = nullptr;
  tl_uint32 lookupResultSize_ = 0;
  bool lookupRunning_ = false;
  XOVERLAPPED* overlapped_ = nullptr;  // with the blocks; all three exist while a lookup runs
};

// The platform's online-id data manager on the middleware heap (the player-data
// manager's factory).
OnlineIDDataManager* CreateXbox360OnlineIDDataManager();
// Installs that factory for the next player-data manager.
void InstallXbox360OnlineIDDataManager();

// The signed-in user's online id from the player-data manager: the 8-byte id with the
// user's name narrowed to 16 printable ASCII characters ('?' for any other), the name
// kept on the record unless it has one. Null in `out` when the manager makes none.
void MakeLocalOnlineId(TLWL::WLOnlineIdDataRef& out, tl_uint64 id, const TLString& name);

}  // namespace TLWLD
