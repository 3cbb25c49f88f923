// The node database (kind 1, table index 1): spreads a node record of every online player
// (who, where, character values, play area) through the connected peers, each record with
// tickets halved at every hop and a lifetime, picks the next node the connection layer
// should connect to, and passes the lobby bomb between the peers. It saves nothing.
#pragma once

#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetNodeRecord.h"

namespace NS_ZARN {

class ZarnNetManImp;

// A shared timer passed between peers; its holder, when it goes off, asks the lobby step
// to leave the lobby.
class LobbyBomb {
 public:
  struct Settings {
    tl_float32 baseTime = 10.0f;
    tl_float32 nodeTime = 20.0f;
    tl_float32 decreaseRate = 0.01f;
    tl_float32 noThrowBaseTime = 2.0f;
  };
  static Settings& GetSettings();

  explicit LobbyBomb(ZarnNetManImp& manager);
  void Reset();
  void Update(tl_int32 nodes, tl_float32 dt);
  bool MayThrow() const { return noThrowTimer <= 0.0f; }
  // Resets and answers true once the elapsed time reached the threshold.
  bool WentOff();
  void HandOver(tl_float32* outElapsed, tl_float32* outThreshold);
  void TakeOver(tl_float32 receivedElapsed, tl_float32 receivedThreshold);

  tl_float32 elapsed = 0.0f;
  tl_float32 threshold = 0.0f;
  tl_float32 noThrowTimer = 0.0f;

 private:
  void ArmNoThrow();
  ZarnNetManImp& manager_;
};

class ZarnNetNodeDbItem : public ZarnNetDbItem {
 public:
  ZarnNetNodeRecord record;
};

// The connection-management and lobby steps as the node database reaches them.
class ZarnNetNodeConnector {
 public:
  virtual ~ZarnNetNodeConnector() {}
  // A connection to the node's player; false when it was not taken.
  virtual bool RequestNodeConnection(const ZarnNetNodeRecord& node) = 0;
  virtual tl_int32 GetConnectionTickets() = 0;
};
class ZarnNetNodeLobby {
 public:
  virtual ~ZarnNetNodeLobby() {}
  virtual void RequestExit() = 0;
};

class ZarnNetNodeDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kNodeRecord = 0;
  static constexpr tl_uint8 kLobbyBomb = 1;
  // Items kept per player and in all.
  static constexpr tl_int32 kItemsPerPlayer = 4;
  static constexpr tl_int32 kMaxItems = 256;
  static constexpr tl_float32 kMaxBombSeconds = 999.0f;
  // Records taken from one peer in a window: an honest peer spends one send credit a
  // record (three at most, then one every 5 s), so six in 10 s is never reached by it.
  static constexpr tl_int32 kRecordsPerPeerWindow = 6;
  static constexpr tl_float32 kPeerWindowSeconds = 10.0f;

  explicit ZarnNetNodeDb(ZarnNetManImp& manager);
  ~ZarnNetNodeDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override;
  void Update(tl_float32 dt) override;
  // The page "ノード DB": the own record's settings with the connected maps, the lobby
  // bomb's page and one node per held record (the first kPageSlots).
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_int32 kPageSlots = 16;
  ZarnNetManImp& GetManager() const { return manager_; }

  // Set by the network steps while they run (null otherwise).
  void SetConnector(ZarnNetNodeConnector* connector) { connector_ = connector; }
  ZarnNetNodeConnector* GetConnector() const { return connector_; }
  void SetLobby(ZarnNetNodeLobby* lobby) { lobby_ = lobby; }
  ZarnNetNodeLobby* GetLobby() const { return lobby_; }
  void ClearItems();
  tl_int32 GetItemCount() const { return items_.Count(); }
  ZarnNetNodeDbItem* GetItem(tl_int32 index) const;
  // Appends a record as an item (false when the caps refuse it or it cannot be made).
  bool AddItem(const ZarnNetNodeRecord& record);

  tl_float32 ownLifetime = 30.0f;
  tl_int32 ownTickets = 12;
  tl_float32 publishInterval = 45.0f;
  tl_float32 publishTimer = 0.0f;
  tl_float32 sendTimer = 0.0f;
  tl_int32 skipCounter = 0;
  LobbyBomb bomb;

 private:
  void Age(tl_float32 dt);
  void PublishOwn(tl_float32 dt);
  void ConnectionPass(tl_float32 dt);
  void Spread();
  void UpdateBomb(tl_float32 dt);
  bool IsAttachedPeer(const tl_uint8 id[16]) const;
  tl_uint32 Random(tl_uint32 n);
  // False once the peer's records of the window are spent (null: no peer, no limit).
  bool TakePeerRecord(const ZarnNetDbIf* from);
  void AgePeerWindows(tl_float32 dt);

  // Records counted per peer interface (compared by address only, never followed).
  struct PeerWindow {
    const ZarnNetDbIf* face = nullptr;
    tl_float32 left = 0.0f;
    tl_int32 count = 0;
    bool said = false;
  };
  static constexpr tl_int32 kPeerWindows = 32;
  PeerWindow windows_[kPeerWindows];

  ZarnNetManImp& manager_;
  ZarnNetPtrList items_;
  ZarnNetNodeConnector* connector_ = nullptr;
  ZarnNetNodeLobby* lobby_ = nullptr;
};

}  // namespace NS_ZARN
