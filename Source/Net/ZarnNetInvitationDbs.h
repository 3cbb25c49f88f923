// Two small broadcast databases that keep nothing saved.
// ZarnNetDazuInvitationDb (kind 14, table index 12): a qualifying player in his own world
// sends an invitation to every peer every 50 s; receivers keep each sender's latest for
// 60 s (at most 16) and place at most five as invitation signs in their world, one per
// update; the shown count gives the world's invitation tendency, which the host shares.
// ZarnNetEventMeddleDb (kind 10, table index 8): an event id sent to every peer is held by
// the receivers for two updates, visible to the event-interference test after the first.
// Main thread only.
#pragma once

#include "Source/Net/ZarnNetDb.h"

namespace NS_ZARN {

class ZarnNetManImp;
class ZarnBlockPlayerList;

class ZarnNetDazuInvitationDbItem : public ZarnNetDbItem {
 public:
  static constexpr tl_uint16 kWireSize = 44;
  ~ZarnNetDazuInvitationDbItem() override;
  // The 44-byte wire form; the lifetime starts at the initial lifetime.
  void ReadWire(const tl_uint8* wire);
  void WriteWire(tl_uint8* wire) const;
  // A coordinate outside -5000..5000, the angle outside a turn either way, or the lifetime
  // outside 0..the initial lifetime (NaN included).
  bool IsInvalid() const;
  // Creates or removes the item's sign through the sign service (once each way).
  void SetMaterialized(bool on);
  void RefreshSign();

  tl_uint8 senderName[16] = {};
  tl_int32 mapUid = -1;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  tl_int32 ownerValue = 0;
  tl_int32 level = 0;
  tl_float32 lifetime = 0.0f;
  bool placed = false;
  tl_int32 signHandle = -1;
};

// What the invitation database asks of the world around it; the base answers as a game
// without a world would.
class ZarnNetInvitationLinks {
 public:
  virtual ~ZarnNetInvitationLinks() {}
  // The sign service: an invitation sign for the item (its handle, -1 none) and its removal.
  virtual tl_int32 PlaceInvitationSign(const ZarnNetDazuInvitationDbItem& item) { return (void)item, -1; }
  virtual void RemoveInvitationSign(tl_int32 handle) { (void)handle; }
  // The sign manager's rate limits of the invitation sign type.
  virtual void RaiseInvitationLimit() {}
  virtual void ClearSignLimits() {}
  // The player is in his own world; the player character's map (-1 without one).
  virtual bool IsInOwnWorld() { return true; }
  virtual tl_int32 GetPlayerMapUid() { return -1; }
  // A player in his own world of character type 0, covenant 6 and state 185.
  struct Sender {
    tl_int32 mapUid = -1;
    tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 angle = 0.0f;
    tl_int32 ownerValue = 0;
    tl_int32 level = 0;
    tl_int32 hp = 0;
    bool stateFlag20 = false;
    bool regionAccepted = false;
  };
  virtual bool GetQualifyingSender(Sender& out) { return (void)out, false; }
  virtual bool IsHosting() { return false; }
  virtual tl_int32 GetGameClearCount() { return 0; }
  // Game packet kind 51 to every session member, and the host's value once received.
  virtual void SendTendency(tl_int32 value) { (void)value; }
  virtual bool GetHostTendency(tl_int32& value) { return (void)value, false; }
  virtual void ClearEventFlag8000() {}
};
ZarnNetInvitationLinks& GetInvitationLinks();
void SetInvitationLinks(ZarnNetInvitationLinks* links);

class ZarnNetDazuInvitationDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kInvitationPacket = 1;
  static constexpr tl_uint8 kStopPacket = 2;
  static constexpr tl_uint16 kStopSize = 4;
  static constexpr tl_int32 kMaxInvitations = 16;
  // The shared settings (debug-tunable).
  struct Settings {
    tl_float32 lifetime = 60.0f;
    tl_float32 deliveryInterval = 50.0f;
    tl_int32 maxPlaced = 5;
  };
  static Settings& GetSettings();

  explicit ZarnNetDazuInvitationDb(ZarnNetManImp& manager);
  ~ZarnNetDazuInvitationDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override {
    return HandlePacket(from, packet);
  }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  void Update(tl_float32 dt) override;
  // The page "ニトの招待状 DB": the settings, the re-delivery time, the tendencies, the two
  // stop switches and one line per held invitation.
  void BuildDebugPage(DbgMenuNode* root) override;
  void AddInvitation(const tl_uint8* payload);
  void ResetStopFlags() {
    deliveryStopped = false;
    displayStopped = false;
  }
  tl_int32 GetTendency() const { return tendencyNow; }
  void RaiseInvitationLimit() { GetInvitationLinks().RaiseInvitationLimit(); }
  void SetBlockList(const ZarnBlockPlayerList* list) { blockList_ = list; }

  tl_int32 GetInvitationCount() const { return invitations_.Count(); }
  ZarnNetDazuInvitationDbItem* GetInvitationAt(tl_int32 index) const;
  tl_int32 GetPlacedCount() const;

  tl_int32 tendencyNow = 0;
  tl_int32 tendencyOwn = 0;
  tl_int32 tendencyHost = 0;
  tl_float32 deliveryTimer;
  bool deliveryStopped = false;
  bool displayStopped = false;

 private:
  bool IsBlocked(const tl_uint8 name[16]) const;
  // One stop per peer per delivery interval raises the limit.
  bool TakeStop(const tl_uint8 name[16]);
  void Broadcast(tl_uint8 type, const tl_uint8* payload, tl_uint16 size);
  void UpdateDelivery(tl_float32 dt);

  ZarnNetManImp& manager_;
  const ZarnBlockPlayerList* blockList_ = nullptr;
  ZarnNetPtrList invitations_;
  struct StopMark {
    tl_uint8 name[16];
    tl_float32 timer;
  };
  StopMark stops_[8] = {};
  tl_int32 stopCount_ = 0;
};

class ZarnNetEventMeddleDbItem : public ZarnNetDbItem {
 public:
  tl_int32 eventId = 0;
  bool aged = false;
};

class ZarnNetEventMeddleDb : public ZarnNetDb {
 public:
  static constexpr tl_uint8 kEventPacket = 0;
  static constexpr tl_uint16 kEventSize = 4;
  static constexpr tl_int32 kMaxAllowed = 256;
  ~ZarnNetEventMeddleDb() override;
  ZarnNetDbPacket* ReceivePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet) override {
    return HandlePacket(from, packet);
  }
  ZarnNetDbPacket* HandlePacket(ZarnNetDbIf* from, ZarnNetDbPacket* packet);
  // Takes what arrived, then ages: a fresh id becomes visible, a visible one goes.
  void Update(tl_float32 dt) override;
  void Broadcast(tl_int32 eventId);
  bool HasEvent(tl_int32 eventId) const;
  // The ids the loaded event scripts send; with a list installed only these answer
  // HasEvent (null or 0 ids: every id answers).
  void SetAllowedEvents(const tl_int32* ids, tl_int32 count);
  // Adds an id as if a peer had sent it (the debug page's local injection).
  void Inject(tl_int32 eventId);
  tl_int32 GetItemCount() const { return ids_.Count(); }
  const ZarnNetEventMeddleDbItem* GetItemAt(tl_int32 index) const;
  // The page "イベント干渉 DB": the send and receive test ids (each acts on the two-button
  // decide) and one node per held id (the first kPageSlots).
  void BuildDebugPage(DbgMenuNode* root) override;
  static constexpr tl_int32 kPageSlots = 8;
  static constexpr tl_int32 kMaxDebugId = 999999;
  tl_int32 debugSendId = 0;
  tl_int32 debugReceiveId = 0;
  // Ids taken (received or injected) and packets queued to peers since start (the
  // program's report).
  tl_int32 takenCount = 0;
  tl_int32 sentCount = 0;

 private:
  ZarnNetPtrList ids_;
  tl_int32 allowed_[kMaxAllowed] = {};
  tl_int32 allowedCount_ = -1;
};

// The event system's front on the online manager's event-interference database.
bool BroadcastEventMeddle(tl_int32 eventId);
bool HasEventMeddle(tl_int32 eventId);

}  // namespace NS_ZARN
