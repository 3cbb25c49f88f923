// The player-data manager: makes player-data objects from descriptions through the
// engine's runtime classes, lets equal descriptions share one object, keeps the local
// player's, and drops objects nobody holds any more. It owns the online-id data manager.
//
// A player-data class derives from TLWLD::PlayerData as its first base and registers
// its runtime class with TLWLD::PlayerData as a base (TL_RUNTIME_BASE_CLASS).
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

namespace TLWLD {

class PlayerDataManager {
 public:
  struct Entry {
    PlayerData* object = nullptr;
    TLWL::WLRefHandle handle;
  };

  PlayerDataManager();
  PlayerDataManager(const PlayerDataManager&) = delete;
  PlayerDataManager& operator=(const PlayerDataManager&) = delete;
  ~PlayerDataManager();

  void CreatePlayerData(Entry& out, const PlayerDataDescription& description);
  void GetLocalPlayerData(TLWL::WLRefHandle& out);
  void FindOrCreate(TLWL::WLRefHandle& out, const PlayerDataDescription& description);
  void SetLocalPlayerData(const PlayerDataDescription& description);
  void Prune();
  tl_size GetEntryCount();

  // A new online-id data object from raw bytes, with one count for the caller.
  OnlineIDData* CreateOnlineIdData(const tl_uint8* raw, tl_uint32 size);
  void ReleaseOnlineIdData(OnlineIDData* data);

  // The most player-data objects registered at once; a registration beyond it first
  // prunes, then is refused.
  static constexpr tl_size kRegistryLimit = 256;
  // The first registered usable object equal to the candidate (registered one on the
  // left), else a newly registered copy of it (Clone); empty when the candidate makes no
  // copy or the registry is full.
  void FindOrAddPlayerData(TLWL::WLRefHandle& out, PlayerData& candidate);
  // Finds or registers the object and keeps it as the local player's.
  void SetLocalPlayer(PlayerData& candidate);
  // The online-id data manager (lives as long as this manager).
  OnlineIDDataManager* GetOnlineIdDataManager() { return onlineIds_; }
  // The online id of the id bytes (see OnlineIDDataManager::GetOrCreate).
  void GetOrCreateOnlineId(TLWL::WLOnlineIdDataRef& out, const void* bytes, tl_uint32 count, const char* name);

 private:
  TLWL::WLVector<Entry> entries_;
  TLWL::WLRefHandle local_;
  OnlineIDDataManager* onlineIds_ = nullptr;
  LightMutex lock_;
};

PlayerDataManager* GetPlayerDataManager();
void StartPlayerDataManager();
void StopPlayerDataManager();
bool IsPlayerDataManagerStarted();
// The main thread's cycle: prunes while the manager is started.
void PrunePlayerData();
// An online-id data object from raw bytes through the player-data manager (one count
// for the caller), or null.
OnlineIDData* CreateOnlineIdData(const tl_uint8* raw, tl_uint32 size);

// Makes the platform's online-id data manager on the middleware heap; null on failure.
typedef OnlineIDDataManager* (*OnlineIDDataManagerFactory)();
// Sets the factory the next player-data manager uses (null: the basic manager, which
// keeps the 8 raw bytes and shows them as 16 hexadecimal digits).
void SetOnlineIDDataManagerFactory(OnlineIDDataManagerFactory factory);
OnlineIDDataManager* CreateBasicOnlineIDDataManager();

}  // namespace TLWLD
