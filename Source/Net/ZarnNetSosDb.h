// The summon-sign database (kind 2, table index 2): the local player's own sign requests,
// republished as sign records every few seconds; the sign records of other players, aged,
// merged copy by copy and handed on to peers one per send credit (nearer and closer in
// level more often); the candidates offered to the world's sign manager; and the summon
// requests that go to a sign's owner, who keeps one per sign or answers with a refusal.
// ZarnNetSosManImp is the stateless front on the online manager's database. Nothing is
// saved. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Net/ZarnNetDb.h"
#include "Source/Net/ZarnNetEntryId.h"

namespace NS_ZARN {

class ZarnNetManImp;
class ZarnBlockPlayerList;

class ZarnNetSosDbItem : public ZarnNetDbItem {
 public:
  tl_int32 signType = 0;
  tl_uint8 ownerName[16] = {};
  tl_uint32 serialHigh = 0;
  tl_uint32 serialLow = 0;
  tl_int32 mapUid = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 regionId = -1;
  tl_int32 level = 0;
  tl_int32 vowType = 0;
  tl_int32 multiplayCount = 0;
  tl_uint8 appearance[64] = {};
  tl_float32 lifetime = 0.0f;
  tl_uint8 generation = 0;
  tl_uint8 tickets = 0;
  tl_uint8 held = 0;
  tl_uint8 flags = 0;

  // Moves one ticket into the holds (nothing without one); true when it did.
  bool TakeHold();
  void ReleaseHold();
};

// What the world's sign manager is handed.
struct ZarnNetSosSignInfo {
  tl_int32 handle = -1;
  tl_int32 mapUid = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 regionId = -1;
  tl_int16 level = 0;
  tl_int16 vowType = 0;
  tl_int16 multiplayCount = 0;
  tl_int16 signType = 0;
  tl_wchar ownerName[17] = {};
  tl_uint8 appearance[64] = {};
  tl_int32 ownerEntityId = -1;
  tl_int32 initFlag = -1;
  tl_int32 endFlag = -1;
};

// The values of a sign the local player puts down.
struct ZarnNetSosRequestValues {
  tl_int32 mapUid = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 regionId = -1;
  tl_int32 level = 0;
  tl_int32 vowType = 0;
  tl_int32 multiplayCount = 0;
  tl_int32 signType = 0;
  tl_uint8 appearance[64] = {};
};

struct MySosRequest {
  tl_uint8 ownerName[16] = {};
  ZarnNetEntryId serial;
  ZarnNetSosRequestValues values;
  tl_float32 refreshTimer = 0.0f;
  ZarnNetSosDbItem* item = nullptr;
  tl_int32 summonLength = 0;
  tl_uint8* summonData = nullptr;
};

struct ZarnNetSosCandidate {
  enum : tl_uint8 { kNew = 0, kTaken = 1, kChanged = 2, kRemoved = 3 };
  ZarnNetSosDbItem* item = nullptr;
  ZarnNetSosSignInfo* info = nullptr;
  tl_uint8 state = kNew;
  tl_uint8 generation = 0;
};

struct ZarnNetSosSummonRequest {
  tl_int32 handle = -1;
  tl_int32 length = 0;
  tl_uint8* data = nullptr;
  tl_int16 connectAttempts = 1;
  tl_int16 triesLeft = 5;
  tl_float32 timer = 0.0f;
};

// The connection manager's side: a connection to the owner of a sign, or to a requester.
class ZarnNetSosConnector {
 public:
  virtual ~ZarnNetSosConnector() {}
  virtual bool RequestSosConnection(const tl_uint8 id[16]) = 0;
};

class ZarnNetSosDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kSignPacket = 0;
  static constexpr tl_uint8 kSummonPacket = 1;
  static constexpr tl_uint8 kRefusalPacket = 2;
  static constexpr tl_uint16 kSignSize = 124;
  static constexpr tl_uint16 kSummonHeaderSize = 16;
  static constexpr tl_int32 kMaxSummonData = 512;
  static constexpr tl_uint16 kRefusalSize = 12;
  static constexpr tl_int32 kMaxCandidates = 32;
  static constexpr tl_int32 kMaxSignType = 18;
  enum Refusal : tl_int32 { kNotStored = 0, kAlreadyRequested = 1, kBlocked = 2, kNoSuchSign = 3 };

  explicit ZarnNetSosDb(ZarnNetManImp& manager);
  ~ZarnNetSosDb() override;

  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override {
    return HandlePacket(from, packet);
  }
  // Malformed packets are dropped with a trace.
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;
  // The page "SOS DB": the own sign's three settings, the counts and one line per record.
  void BuildDebugPage(DbgMenuNode* root) override;

  bool AddOwnRequest(const ZarnNetSosRequestValues& values);
  void RemoveSign(tl_int32 signType);
  void ReleaseRequest(MySosRequest* request);
  void RequestSummon(tl_int32 handle, const tl_uint8* data, tl_int32 length);
  ZarnNetSosSignInfo* TakeNewSign(tl_uint32 typeMask);
  tl_int32 TakeRemovedSign();
  bool IsSignAnswered(tl_int32 handle) const;
  bool IsBusy() const { return !ownRequests_.Empty() || !withdrawnRequests_.Empty(); }
  // The first own request that has received summon data (null: none).
  MySosRequest* FindAnsweredRequest() const;
  bool HasOutgoingSummons() const { return !outgoingSummons_.Empty(); }

  // The connection-management step while it runs (null: offline).
  void SetConnector(ZarnNetSosConnector* connector) { connector_ = connector; }
  ZarnNetSosConnector* GetConnector() const { return connector_; }
  // The block list asked before a summon request is kept (null: the session manager's).
  void SetBlockList(const ZarnBlockPlayerList* list) { blockList_ = list; }

  // A record as stored or merged (null when it failed the checks); the database owns it.
  ZarnNetSosDbItem* AddSign(ZarnNetSosDbItem* item);
  bool IsSummonable(const ZarnNetSosDbItem& item) const;
  bool SendSign(ZarnNetDbIf* face, ZarnNetSosDbItem* item, tl_int32 n);
  bool SendSummonRequest(ZarnNetDbIf* face, const ZarnNetSosDbItem& item, const ZarnNetSosSummonRequest& request);
  // The weighted pick's weight of a record for the peer's node.
  static tl_int32 ForwardWeight(const ZarnNetSosDbItem& item, const ZarnNetConnectNodeInfo& peer);

  tl_int32 GetSignCount() const { return signs_.Count(); }
  ZarnNetSosDbItem* GetSignAt(tl_int32 index) const;
  tl_int32 GetCandidateCount() const { return candidates_.Count(); }
  ZarnNetSosCandidate* GetCandidateAt(tl_int32 index) const;
  tl_int32 GetOwnRequestCount() const { return ownRequests_.Count(); }
  MySosRequest* GetOwnRequestAt(tl_int32 index) const;
  tl_int32 GetOutgoingCount() const { return outgoingSummons_.Count(); }

  tl_float32 refreshInterval = 10.0f;
  tl_float32 initialLifetime = 30.0f;
  tl_int32 initialTickets = 12;

 private:
  ZarnNetSosDbItem* MakeItem(const MySosRequest& request, tl_uint8 generation) const;
  void AddSignFromPacket(ZarnNetDbIf* from, const ZarnNetDbPacket& packet);
  void HandleSummonRequest(ZarnNetDbIf* from, const ZarnNetDbPacket& packet);
  void HandleRefusal(ZarnNetDbIf* from, const ZarnNetDbPacket& packet);
  void SendRefusal(ZarnNetDbIf* face, tl_uint32 high, tl_uint32 low, tl_int32 reason);
  void DeleteRequest(MySosRequest* request);
  void DropCandidateRecord(ZarnNetSosCandidate* candidate);
  ZarnNetSosCandidate* FindCandidate(const ZarnNetSosDbItem* item) const;
  ZarnNetSosCandidate* FindCandidateByHandle(tl_int32 handle) const;
  bool IsRequestItem(const ZarnNetSosDbItem* item) const;
  bool IsBlocked(const tl_uint8 name[16]) const;
  void UpdateCandidates();
  void Forward();
  void UpdateSummons(tl_float32 dt);
  void GoOffline(tl_float32 dt);

  ZarnNetManImp& manager_;
  ZarnNetSosConnector* connector_ = nullptr;
  const ZarnBlockPlayerList* blockList_ = nullptr;
  ZarnNetPtrList signs_;
  ZarnNetPtrList ownRequests_;
  ZarnNetPtrList withdrawnRequests_;
  ZarnNetPtrList candidates_;
  ZarnNetPtrList outgoingSummons_;
  tl_int32 nextHandle_ = 1;
};

// The front the game calls; each goes to the online manager's database of kind 2 (nothing
// without it).
class ZarnNetSosManImp {
 public:
  static ZarnNetSosDb* GetDb();
  static bool PutRequest(const ZarnNetSosRequestValues& values);
  static void RemoveSign(tl_int32 signType);
  static void ReleaseRequest(MySosRequest* request);
  static void RequestSummon(tl_int32 handle, const tl_uint8* data, tl_int32 length);
  static ZarnNetSosSignInfo* TakeNewSign(tl_uint32 typeMask);
  static tl_int32 TakeRemovedSign();
  static bool IsSignAnswered(tl_int32 handle);
  static bool IsBusy();
  // The own-sign flag and kind the player character sets for its signs of group 0
  // (-1: none put down in this run).
  static void SetOwnSignKind(tl_int32 kind);
  static tl_int32 GetOwnSignKind();
};

}  // namespace NS_ZARN
