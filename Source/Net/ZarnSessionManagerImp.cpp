/*
 * Runs the local player's network session, from creating or joining it to the clean-up after
 * leaving. A request only starts work in the middleware; answers come through OnMiddlewareEvent
 * into pending_, and Update lets HandleEvent act on them and move state_ on. A remote member is
 * tied by its handle to a slot binding and a PacketStorage, made in OnMemberJoined and dropped in
 * OnMemberLeft or EndSession. ReceivePump fills the storages and ReceivePacket empties them, while
 * reliable packets that could not be sent wait for FlushRetries. Create must come first, then
 * Update once a frame, since timers, events and retries advance there.
 */
#include "Source/Net/ZarnSessionManagerImp.h"

#include "Source/Net/NetCodes.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/GwPlayerDataMan.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/PartyMemberInfo.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/ZarnBlockPlayerList.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

// The debug page's end (ZarnSessionManagerDebug.cpp).
void RemoveSessionDebugPage(DbgMenuNode*& page);

namespace {

ZarnSessionManagerImp* g_sessionManager = nullptr;

// The two process-wide packet buffers (main thread only).
tl_uint8 g_sendBuffer[kPacketMaxSize];
tl_uint8 g_receiveBuffer[kPacketMaxSize];

// GetMember returns a reference, so an index out of range needs a handle that outlives the call; a
// temporary would dangle.
const TLWL::WLRefHandle g_noMember;

void SmTrace(const char* what) { std::fprintf(stderr, "session: %s\n", what); }

PlayerGameData* SmLocalData() {
  GameDataMan* gd = GameDataMan::GetInstance();
  return gd ? gd->GetLocalPlayerGameData() : nullptr;
}

SessionWorldLinks& World() { return GetSessionWorldLinks(); }

void CallHook(const char* name) {
  if (World().HasEventManager()) World().CallEventHook(name);
}

bool IsHumanChrType(tl_int32 type) { return type == 0 || type == 1; }

}  // namespace

// Copies the framed bytes, because g_sendBuffer is overwritten by the next send while this packet
// may wait many frames for a retry.
ZarnSessionManagerImp::Packet::Packet(const tl_uint8* framed, tl_int32 size)
    : size(size), bytes(framed, framed + size) {}

ZarnSessionManagerImp* ZarnSessionManagerImp::Create() {
  if (!g_sessionManager) g_sessionManager = new ZarnSessionManagerImp();
  return g_sessionManager;
}

void ZarnSessionManagerImp::Destroy() {
  delete g_sessionManager;
  g_sessionManager = nullptr;
}

ZarnSessionManagerImp* ZarnSessionManagerImp::GetInstance() { return g_sessionManager; }

ZarnSessionManagerImp::ZarnSessionManagerImp() {
  playerData_ = std::make_unique<GwPlayerDataMan>(*this);
  blockList_ = std::make_unique<ZarnBlockPlayerList>();
  // The middleware is initialised before StartPlatformServices adds the listener and starts the
  // services. A failed start is not fatal here: servicesStarted_ stays 0 and the next host or join
  // request tries again.
  GetSessionMiddleware().Initialize();
  StartPlatformServices();
  host_.Reset();
}

ZarnSessionManagerImp::~ZarnSessionManagerImp() {
  // The order matters. The debug rows and the listener both refer to this object by raw pointer,
  // so both are taken away before any field is cleared.
  RemoveSessionDebugPage(debugPage_);
  GetSessionMiddleware().RemoveListener(&ZarnSessionManagerImp::OnMiddlewareEvent, this);
  storages_.clear();
  ClearRetryQueues();
  if (servicesStarted_) {
    waiting_.clear();
    bindings_.clear();
    GetSessionMiddleware().StopServices();
    servicesStarted_ = 0;
  }
  holder_.Close();
  GetSessionMiddleware().Shutdown();
}

// ---- queries ----

bool ZarnSessionManagerImp::IsMultiplayClient() const { return state_ == kSessionClient; }
bool ZarnSessionManagerImp::IsMultiplayHost() const { return state_ == kSessionHost; }
bool ZarnSessionManagerImp::IsInMultiplay() const { return !members_.empty(); }

tl_int32 ZarnSessionManagerImp::GetRemotePlayerSlot(const TLWL::WLRefHandle& member) const {
  for (const SlotBinding& b : bindings_) {
    if (b.member.Equals(member)) return b.slot;
  }
  return -1;
}

TLWL::WLRefHandle ZarnSessionManagerImp::FindMemberBySlot(tl_int32 slot) const {
  for (const SlotBinding& b : bindings_) {
    if (b.slot == slot) return b.member;
  }
  return TLWL::WLRefHandle();
}

tl_int32 ZarnSessionManagerImp::GetPeerIndexOnHost(const TLWL::WLRefHandle& member) const {
  return state_ == kSessionHost ? GetPlayerNumber(member) : -1;
}

// Gives a bound member a new player number. The number must lie between 1 and the maximum and be
// used neither by the local player nor by another binding, or nothing changes. Passing the
// member's present number succeeds, since its own binding is left out of the clash test.
bool ZarnSessionManagerImp::AdoptPlayerNumber(const TLWL::WLRefHandle& member, tl_int32 number) {
  if (number < 1 || number > GwPlayerDataMan::kMaxPlayerNumber) return false;
  if (PlayerGameData* local = SmLocalData()) {
    if (local->param.PlayerNo == number) return false;
  }
  SlotBinding* own = nullptr;
  for (SlotBinding& b : bindings_) {
    if (b.member.Equals(member)) {
      own = &b;
    } else if (b.playerNumber == number) {
      return false;
    }
  }
  if (!own) return false;
  own->playerNumber = number;
  return true;
}

tl_int32 ZarnSessionManagerImp::GetPlayerNumber(const TLWL::WLRefHandle& member) const {
  for (const SlotBinding& b : bindings_) {
    if (b.member.Equals(member)) return b.playerNumber;
  }
  return -1;
}

const TLWL::WLRefHandle& ZarnSessionManagerImp::GetMember(tl_int32 index) const {
  return index >= 0 && index < GetMemberCount() ? members_[static_cast<tl_size>(index)] : g_noMember;
}

tl_int32 ZarnSessionManagerImp::GetQueuedPacketCount() const {
  // Broadcast and member queues count together, so QueueRetry's limit is for the whole session and
  // not for one member.
  tl_size count = broadcastQueue_.size();
  for (const auto& q : memberQueues_) count += q->packets.size();
  return static_cast<tl_int32>(count);
}

PacketStorage* ZarnSessionManagerImp::FindStorage(const TLWL::WLRefHandle& member) const {
  for (const Storage& s : storages_) {
    if (s.member.Equals(member)) return s.storage.get();
  }
  return nullptr;
}

tl_int32 ZarnSessionManagerImp::GetPendingEventCount() {
  TLScopedLock lock(eventLock_);
  return static_cast<tl_int32>(pending_.size());
}

void ZarnSessionManagerImp::ClearPendingEvents() {
  TLScopedLock lock(eventLock_);
  pending_.clear();
}

// ---- the listener ----

bool ZarnSessionManagerImp::OnMiddlewareEvent(const TLWL::WLEvent* event, void* context) {
  auto* self = static_cast<ZarnSessionManagerImp*>(context);
  if (!event || !self) return false;
  switch (event->GetKind()) {
    // Only these kinds are kept; the rest are dropped without taking the lock. A kind that
    // HandleEvent is to act on must also be listed here, or it will never arrive.
    case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 12: case 14: case 15: case 18: case 30:
    case 34: case 40: case 41: {
      TLScopedLock lock(self->eventLock_);
      // The event is only stored, under the lock that ProcessEvents takes for its swap. State
      // changes wait for Update, so HandleEvent never runs inside this callback.
      TLWL::WLVectorAppend(self->pending_, *event);
      return false;
    }
    default:
      return false;
  }
}

// ---- start-up ----

bool ZarnSessionManagerImp::StartPlatformServices() {
  if (servicesStarted_) return false;
  SessionMiddleware& mw = GetSessionMiddleware();
  mw.AddListener(&ZarnSessionManagerImp::OnMiddlewareEvent, this);
  if (!mw.StartServices()) return false;
  forceJoinArmed_ = 0;
  servicesStarted_ = 1;
  return true;
}

void ZarnSessionManagerImp::ConfigureChannels() {
  // Two channels are set up: the send methods put reliable kinds on index 1 and the others on
  // index 0. ReceivePump reads exactly these two, so a third channel would need its loop widened.
  TLWL::WLVector<TLWL::WLChannelConfig> channels;
  TLWL::WLVectorAppend(channels, TLWL::WLChannelConfig(0, 4097, 6001, 0, 65536, 65536, 262144));
  TLWL::WLVectorAppend(channels, TLWL::WLChannelConfig(1, 4097, 6002, 32, 65536, 65536, 262144));
  holder_.ConfigureChannels(channels);
}

tl_int32 ZarnSessionManagerImp::LobbyIndexForMap(tl_int32 mapId) {
  // Takes area and block from the two top bytes of the map id. For 0x0D010000 the area is 13 and
  // the block 1, which makes 1301 and gives lobby 4. A map not listed gives 9.
  const tl_int32 area = (mapId >> 24) & 0xFF;
  const tl_int32 block = (mapId >> 16) & 0xFF;
  switch (area * 100 + block) {
    case 1000: case 1002: return 0;
    case 1001: return 1;
    case 1100: case 1700: return 8;
    case 1200: return 2;
    case 1300: return 3;
    case 1301: case 1302: case 1401: return 4;
    case 1400: return 5;
    case 1500: return 6;
    case 1501: return 7;
    default: return 9;
  }
}

void ZarnSessionManagerImp::SelectLobbyForMap(tl_int32 mapId) {
  if (!GetSessionMiddleware().IsSignedIn() || lobbies_.empty()) return;
  tl_int32 index = LobbyIndexForMap(mapId);
  const tl_int32 last = static_cast<tl_int32>(lobbies_.size()) - 1;
  // There may be fewer lobbies than the table assumes: with four lobbies, index 9 becomes 3, the
  // last one.
  if (index > last) index = last;
  GetSessionMiddleware().UseLobby(lobbies_[static_cast<tl_size>(index)]);
}

void ZarnSessionManagerImp::BuildHostAttributes(TLWL::WLVector<TLWL::WLValue>& out) const {
  out.clear();
  TLWL::WLVectorAppend(out, TLWL::WLValue(static_cast<tl_int32>(0x80000001u), memberLimit_, 0));
  TLWL::WLVectorAppend(out, TLWL::WLValue(static_cast<tl_int32>(0x80000002u), 0, 0));
  TLWL::WLVectorAppend(out, TLWL::WLValue(static_cast<tl_int32>(0x80000006u), 0, 0));
  // The eight values run from 10005 for key 0 to 80005 for key 7. JoinByMatching builds its
  // criteria with the same formula, so the two must change together or the criteria no longer
  // agree with what hosts announce.
  for (tl_int32 key = 0; key < 8; ++key) TLWL::WLVectorAppend(out, TLWL::WLValue(key, (key + 1) * 10000 + 5, 0));
}

// ---- requests ----

bool ZarnSessionManagerImp::RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout) {
  // Names left from the last session are dropped here, even if the request is then refused.
  // EndSession keeps them so that they can still be read after a session.
  notEvaluated_.clear();
  SessionMiddleware& mw = GetSessionMiddleware();
  if (!mw.IsSignedIn()) return false;
  if (holder_.IsActive()) {
    // Asking again while creating or hosting is a success that can only lengthen the timeout: 30
    // over 10 gives 30, but 10 over 30 stays 30. In any other active state the request fails
    // through the hook.
    if (state_ == kSessionTryToCreate || state_ == kSessionHost) {
      if (roomTimeout > roomTimeout_) roomTimeout_ = roomTimeout;
      return true;
    }
    CallHook("OnFailedCreateSession");
    return false;
  }
  if (!servicesStarted_) StartPlatformServices();
  lock_ = 0;
  SelectLobbyForMap(mapId);
  mw.CreateSession(holder_);
  if (!holder_.IsActive()) {
    CallHook("OnFailedCreateSession");
    return false;
  }
  TLWL::WLVector<TLWL::WLValue> attributes;
  BuildHostAttributes(attributes);
  ConfigureChannels();
  // The state is set before Host is called, and a true result means only that creation is under
  // way. BecomeHost runs later, when event kind 7 brings a good result.
  state_ = kSessionTryToCreate;
  if (holder_.Host(attributes)) {
    if (roomTimeout > roomTimeout_) roomTimeout_ = roomTimeout;
    return true;
  }
  state_ = kSessionFailedToCreate;
  holder_.Close();
  CallHook("OnFailedCreateSession");
  return false;
}

bool ZarnSessionManagerImp::JoinSession(const TLWL::WLSessionInfo& target) {
  notEvaluated_.clear();
  SessionMiddleware& mw = GetSessionMiddleware();
  if (!mw.IsSignedIn()) return false;
  joinTarget_ = target;
  if (GameMan* gm = GameMan::GetInstance()) {
    gm->ReleaseObjState(false);
    gm->ReleaseChrState(false);
  }
  // An active holder is a success only for a guest already in a session; while hosting, connecting
  // or leaving, the request fails through the hook at the end. So does a target without platform
  // data.
  if (holder_.IsActive()) {
    if (state_ == kSessionClient) return true;
  } else if (target.HasPlatformData()) {
    if (!servicesStarted_) StartPlatformServices();
    lock_ = 0;
    mw.CreateSession(holder_);
    if (holder_.IsActive()) {
      ConfigureChannels();
      state_ = kSessionTryToJoin;
      if (holder_.Join(target)) {
        // The join hook runs at the next update: its sign clean-up must not reach the sign
        // database while a sign answer that asked for this join still holds its request.
        joinHookPending_ = 1;
        return true;
      }
      holder_.Close();
      state_ = kSessionFailedToJoin;
    }
  }
  CallHook("OnFailedJoinSession");
  return false;
}

bool ZarnSessionManagerImp::JoinByMatching() {
  SessionMiddleware& mw = GetSessionMiddleware();
  if (!mw.IsSignedIn()) return false;
  if (holder_.IsActive()) return true;
  if (!servicesStarted_) StartPlatformServices();
  lock_ = 0;
  mw.CreateSession(holder_);
  if (!holder_.IsActive()) return false;
  TLWL::WLVector<TLWL::WLValue> criteria;
  TLWL::WLVector<TLWL::WLValue> keys;
  for (tl_int32 key = 0; key < 8; ++key) {
    TLWL::WLVectorAppend(criteria, TLWL::WLValue(key, (key + 1) * 10000 + 5, 1));
    TLWL::WLVectorAppend(keys, TLWL::WLValue(key));
  }
  ConfigureChannels();
  if (holder_.MatchAndJoin(criteria, keys)) {
    state_ = kSessionTryToJoin;
    return true;
  }
  holder_.Close();
  state_ = kSessionFailedToJoin;
  return false;
}

void ZarnSessionManagerImp::BeginLeaveSession() {
  if (state_ == kSessionNone) return;
  // Set first, so that event kind 12 no longer finds a guest in session and does not report an
  // irregular leave.
  state_ = kSessionOnLeaveSession;
  chrTypeAtLeave_ = kNoChrType;
  // If the middleware accepts the leave, EndSession waits for its event; the character type is
  // noted now, since the player may have another by then. Otherwise the session is ended at once.
  if (holder_.IsActive() && holder_.Leave()) {
    chrTypeAtLeave_ = World().GetLocalChrType();
    return;
  }
  EndSession();
}

void ZarnSessionManagerImp::EnterInWorldPhase() {
  phase_ = kPhaseInWorld;
  if (playerData_) {
    for (const TLWL::WLRefHandle& m : waiting_) playerData_->SendSyncRequest(m);
  }
  // A guest enters as the phantom its join code makes it.
  if (state_ != kSessionClient) return;
  if (PlayerGameData* local = SmLocalData()) {
    GameMan* game = GameMan::GetInstance();
    bool visit = false;
    PartyMemberInfo::ApplyJoinKindToPlayer(local, game ? game->joinCode : 0, &visit);
    if (game && visit) game->multiplayVisit = 1;
    World().RefreshLocalChrType();
    joinKindApplied_ = 1;
  }
}

void ZarnSessionManagerImp::OnPlayStart() {
  inPlay_ = 1;
  blockList_->Raise(13.0f);
}

void ZarnSessionManagerImp::EndSessionMap() {
  forceJoinArmed_ = 0;
  forceJoinKind_ = 0;
  forceJoinTimer_ = kForceJoinSeconds;
}

// Hands out one waiting member per call, the first whose slot data is complete, and an invalid
// handle when none is ready. Before the in-world phase it gives none, so nobody is brought in too
// early. The member leaves waiting_ but keeps its slot binding.
TLWL::WLRefHandle ZarnSessionManagerImp::TakeReadyWaitingMember() {
  if (phase_ != kPhaseInWorld) return TLWL::WLRefHandle();
  GameDataMan* gd = GameDataMan::GetInstance();
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    const tl_int32 slot = GetRemotePlayerSlot(*it);
    if (gd && gd->IsRemoteSlotComplete(slot)) {
      TLWL::WLRefHandle member = *it;
      waiting_.erase(it);
      return member;
    }
  }
  return TLWL::WLRefHandle();
}

void ZarnSessionManagerImp::KickWaitingMembers() {
  // With the lock up, OnMemberJoined turns away later arrivals while hosting. It stays up until
  // the session ends or a new one is requested. The entries remain in waiting_ until OnMemberLeft
  // or EndSession removes them.
  lock_ = 1;
  for (const TLWL::WLRefHandle& m : waiting_) {
    if (IsMultiplayHost() && holder_.IsActive() && m.IsValid()) holder_.RemoveMember(m);
  }
}

bool ZarnSessionManagerImp::SendToHost(tl_int32 kind, const void* data, tl_int32 size) {
  if (!holder_.IsActive() || !host_.IsValid()) return false;
  return SendPacketToMember(host_, kind, data, size);
}

bool ZarnSessionManagerImp::BroadcastChrType() { return playerData_ && playerData_->SendChrType(nullptr); }

void ZarnSessionManagerImp::SendAssessment(tl_int32 value, tl_int32 slot) {
  ++assess_.sentCount;
  const TLWL::WLRefHandle member = FindMemberBySlot(slot);
  if (slot >= 0 && slot <= 2) {
    const TLString name = member.GetOnlineIdText();
    for (tl_size i = 0; i < 16 && i < name.length(); ++i) assess_.evaluatedNames[slot][i] = name.c_str()[i];
  }
  tl_uint8 payload[4];
  // Writes the value low byte first, whatever the machine's own order: 258 becomes 2, 1, 0, 0.
  for (int b = 0; b < 4; ++b) payload[b] = static_cast<tl_uint8>(static_cast<tl_uint32>(value) >> (8 * b));
  SendPacketToMember(member, 32, payload, 4);
}

// The pointer goes straight into notEvaluated_, so it must not be kept across a new host or join
// request, DropMemberRecords or the adding of another name. An index out of range gives null.
const tl_wchar* ZarnSessionManagerImp::GetNotEvaluatedName(tl_int32 index) const {
  if (index < 0 || index >= static_cast<tl_int32>(notEvaluated_.size())) return nullptr;
  return notEvaluated_[static_cast<size_t>(index)].data();
}

tl_int32 ZarnSessionManagerImp::TakeSentAssessmentCount() {
  const tl_int32 n = assess_.sentCount;
  assess_.sentCount = 0;
  return n;
}

void ZarnSessionManagerImp::ClearReceivedAssessments() {
  for (tl_int32& v : assess_.received) v = 0;
}

bool ZarnSessionManagerImp::IsAllEvaluated() const {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 slot = 0; gd && slot < 3; ++slot) {
    const PlayerGameData* data = gd->GetRemotePlayerGameData(slot);
    // Empty slots and characters of other types need no assessment, so a session without human
    // partners counts as fully evaluated. The same holds when there is no GameDataMan.
    if (!data || data->param.PlayerNo == -1 || !IsHumanChrType(data->param.ChrType)) continue;
    if (assess_.received[slot] == 0) return false;
  }
  return true;
}

void ZarnSessionManagerImp::GetLocalOnlineIdText(TLString& out) const {
  TLWL::WLRefHandle member;
  GetSessionMiddleware().GetLocalMember(member);
  out = member.IsValid() ? member.GetOnlineIdText() : TLString();
}

void ZarnSessionManagerImp::SetForceJoinKind(tl_int32 kind) {
  // Kinds 1, 6 and 11 arm the timer and are stored as 1, 2 and 3; 0 marks a kind that does not arm
  // it. Arming again restarts the full countdown.
  const tl_uint8 armed = kind == 1 ? 1 : kind == 6 ? 2 : kind == 11 ? 3 : 0;
  if (armed) {
    forceJoinArmed_ = 1;
    forceJoinKind_ = armed;
    forceJoinTimer_ = kForceJoinSeconds;
    return;
  }
  if (World().KeepsForceJoin(kind)) return;
  if (forceJoinArmed_) CallHook("OnCancelForceJoinBlack");
  forceJoinArmed_ = 0;
  forceJoinKind_ = 0;
  forceJoinTimer_ = kForceJoinSeconds;
}

void ZarnSessionManagerImp::RefreshLocalPlayer() {
  if (members_.empty() || !SmLocalData()) return;
  World().RefreshLocalChrType();
  TLWL::WLRefHandle member;
  GetSessionMiddleware().GetLocalMember(member);
  if (member.IsValid()) World().SetLocalPeerHandle(member);
}

void ZarnSessionManagerImp::NotifyArrival() {
  if (playerData_) playerData_->SendAllPlayerDataToAll();
  GameMan* game = GameMan::GetInstance();
  if (game && game->partyMemberInfo) game->partyMemberInfo->UpdateConnectedCount(GetMemberCount());
}

void ZarnSessionManagerImp::DropMemberRecords() {
  notEvaluated_.clear();
  assess_ = PlayerAssessRecord();
}

// Finds the member behind a player character for DismissPlayer and KickPlayer, on the host only.
// The world is told of the removal before the member is looked up, so this is more than a query:
// the result can be invalid after the notice went out. The local member is left out so that the
// host cannot remove itself.
TLWL::WLRefHandle ZarnSessionManagerImp::RemovalTarget(const void* player, tl_int32 variant) {
  const void* peer = nullptr;
  tl_int32 number = 0;
  if (!IsMultiplayHost() || !player || !World().DescribePlayer(player, &peer, &number)) return TLWL::WLRefHandle();
  World().NotifyPlayerRemoval(number, variant);
  if (!holder_.IsActive() || !peer) return TLWL::WLRefHandle();
  for (const TLWL::WLRefHandle& m : members_) {
    if (m.GetReferent() == peer && !m.Equals(local_)) return m;
  }
  return TLWL::WLRefHandle();
}

bool ZarnSessionManagerImp::DismissPlayer(const void* player) {
  const TLWL::WLRefHandle member = RemovalTarget(player, 2);
  if (!member.IsValid()) return false;
  const tl_uint8 zero[1] = {0};
  // Asks the guest to leave by itself: its Update takes kind 37 from the host, pays the reward and
  // leaves. One byte is sent because SendPacketToMember needs data and the receiver checks for a
  // length of 1. KickPlayer removes the member directly.
  return SendPacketToMember(member, 37, zero, 1);
}

bool ZarnSessionManagerImp::KickPlayer(const void* player) {
  const TLWL::WLRefHandle member = RemovalTarget(player, 1);
  if (!member.IsValid()) return false;
  holder_.RemoveMember(member);
  return true;
}

TLWL::WLSessionInfo& ZarnSessionManagerImp::GetSessionInfo() {
  holder_.GetSessionInfo(joinTarget_, 0);
  return joinTarget_;
}

// ---- packets ----

bool ZarnSessionManagerImp::SendPacketToAll(tl_int32 kind, const void* data, tl_int32 size) {
  // The member list includes the local player, so a size of 1 means there is nobody to send to.
  if (!holder_.IsActive() || members_.size() <= 1) return false;
  if (kind < 0 || kind >= kPacketKinds) return false;
  const bool reliable = IsReliableKind(kind);
  if (size < 0 || size > kPacketMaxPayload) return false;
  if (!PassesPhaseGate(kind, phase_)) return false;
  if (size > 0 && !data) return false;
  FramePacket(g_sendBuffer, kind, data, size);
  const tl_int32 framed = size + kPacketHeaderSize;
  TLIO::TLOutputStream* out = holder_.GetAllOutputStream(reliable ? 1 : 0);
  if (!out) return false;
  bool sent = false;
  const tl_uint32 room = out->GetWritableSize();
  // The frame must fit with more than four bytes to spare: 100 framed bytes need a room of at
  // least 105. The test for room above 4 comes first because the subtraction is unsigned and would
  // wrap to a huge number.
  if (room > 4 && room - 4 > static_cast<tl_uint32>(framed) && out->Write(g_sendBuffer, framed) == framed) {
    // One write serves all the other members, so its size is counted once for each: 100 bytes in a
    // session of three add 200.
    bytesSent_ += (static_cast<tl_int32>(members_.size()) - 1) * framed;
    out->Flush();
    sent = true;
  }
  holder_.ReleaseAllOutputStream(reliable ? 1 : 0, out);
  // Only reliable packets are kept for FlushRetries, yet the result is still false. A caller that
  // sends again on false could deliver a reliable packet twice.
  if (!sent && reliable) QueueRetry(nullptr, g_sendBuffer, framed);
  return sent;
}

bool ZarnSessionManagerImp::SendPacketToMember(const TLWL::WLRefHandle& member, tl_int32 kind, const void* data,
                                               tl_int32 size) {
  if (!holder_.IsActive() || members_.size() <= 1) return false;
  if (!member.IsValid() || member.Equals(local_) || member.GetPlayerDataFlag()) return false;
  if (kind < 0 || kind >= kPacketKinds || !PassesPhaseGate(kind, phase_)) return false;
  const bool reliable = IsReliableKind(kind);
  if (size < 0 || size > kPacketMaxPayload) return false;
  if (!data) return false;
  FramePacket(g_sendBuffer, kind, data, size);
  const tl_int32 framed = size + kPacketHeaderSize;
  bool sent = false;
  if (TLIO::TLOutputStream* out = holder_.GetOutputStream(member, reliable ? 1 : 0)) {
    const tl_uint32 room = out->GetWritableSize();
    if (room > 4 && room - 4 > static_cast<tl_uint32>(framed) && out->Write(g_sendBuffer, framed) == framed) {
      bytesSent_ += framed;
      out->Flush();
      sent = true;
    }
    holder_.ReleaseOutputStream(out);
  } else if (!reliable) {
    return false;
  }
  if (!sent && reliable) {
    MemberQueue* queue = nullptr;
    for (auto& q : memberQueues_) {
      if (q->member.Equals(member)) queue = q.get();
    }
    if (!queue) {
      memberQueues_.push_back(std::make_unique<MemberQueue>());
      queue = memberQueues_.back().get();
      queue->member = member;
    }
    QueueRetry(queue, g_sendBuffer, framed);
  }
  return sent;
}

bool ZarnSessionManagerImp::QueueRetry(MemberQueue* queue, const tl_uint8* framed, tl_int32 size) {
  // At the limit the whole session is left and the queues are emptied, which also frees the object
  // that queue points to. That is why the method returns at once and its callers do not touch the
  // queue afterwards.
  if (GetQueuedPacketCount() >= kRetryLimit) {
    SmTrace("more than 1000 packets wait for a retry: the session is left");
    CallHook("OnIrregularLeaveSession");
    BeginLeaveSession();
    ClearRetryQueues();
    return false;
  }
  auto packet = std::make_unique<Packet>(framed, size);
  if (queue) {
    queue->packets.push_back(std::move(packet));
  } else {
    broadcastQueue_.push_back(std::move(packet));
  }
  return true;
}

void ZarnSessionManagerImp::ClearRetryQueues() {
  memberQueues_.clear();
  broadcastQueue_.clear();
}

void ZarnSessionManagerImp::FlushRetries() {
  auto flush = [](TLIO::TLOutputStream* out, std::deque<std::unique_ptr<Packet>>& packets) {
    for (auto it = packets.begin(); it != packets.end();) {
      const tl_uint32 room = out->GetWritableSize();
      const Packet& p = **it;
      if (room > 4 && static_cast<tl_uint32>(p.size) < room - 4 && out->Write(p.bytes.data(), p.size) == p.size) {
        out->Flush();
        it = packets.erase(it);
      } else {
        ++it;
      }
    }
  };
  for (auto& q : memberQueues_) {
    if (q->packets.empty()) continue;
    if (TLIO::TLOutputStream* out = holder_.GetOutputStream(q->member, 1)) {
      flush(out, q->packets);
      holder_.ReleaseOutputStream(out);
    }
  }
  if (!broadcastQueue_.empty()) {
    if (TLIO::TLOutputStream* out = holder_.GetAllOutputStream(1)) {
      flush(out, broadcastQueue_);
      holder_.ReleaseAllOutputStream(1, out);
    }
  }
}

void ZarnSessionManagerImp::DropMemberStream(const TLWL::WLRefHandle& member) {
  SmTrace("a member's stream announced a packet outside the format: its stream is dropped");
  // The host removes just this member and keeps the session; a guest leaves the session as a
  // whole. On the host the storage goes at once, so nothing more is taken from that stream.
  if (state_ == kSessionHost) {
    DeleteStorage(member);
    if (holder_.IsActive()) holder_.RemoveMember(member);
  } else {
    BeginLeaveSession();
  }
}

void ZarnSessionManagerImp::ReceivePump() {
  if (!holder_.IsActive() || members_.empty()) return;
  // Walks a copy, because DropMemberStream can end the session and clear members_ in the middle of
  // the loop.
  const TLWL::WLVector<TLWL::WLRefHandle> members = members_;
  for (const TLWL::WLRefHandle& m : members) {
    bool broken = false;
    for (tl_int32 channel = 0; channel < 2 && !broken; ++channel) {
      // A bounded number of reads per frame: a peer that never stops sending cannot hold the frame.
      for (tl_int32 reads = 0; reads < 256 && !broken; ++reads) {
        TLIO::TLInputStream* in = holder_.GetInputStream(m, channel);
        if (!in) break;
        // A member without a storage is not read, so its bytes stay in the stream until
        // OnMemberJoined has made one.
        PacketStorage* storage = FindStorage(m);
        bool more = false;
        if (storage && in->GetRemaining() > 0) {
          const tl_int32 count = in->Read(g_receiveBuffer, kPacketMaxSize);
          if (count > 0) {
            more = true;
            bytesReceived_ += count;
            if (storage->Receive(g_receiveBuffer, count, channel) == PacketStorage::kStreamBroken) broken = true;
          }
        }
        holder_.ReleaseInputStream(in);
        if (!more) break;
      }
    }
    // Done only here, after the input stream has been released, since dropping the member may
    // close the session the stream belongs to.
    if (broken) DropMemberStream(m);
  }
}

tl_int32 ZarnSessionManagerImp::ReceivePacket(const TLWL::WLRefHandle& member, tl_int32 kind, void* buffer,
                                              tl_int32 capacity) {
  if (!holder_.IsActive()) return 0;
  // These kinds are handed out even before the member's character exists; the others stay in
  // storage until it does. Kind 1, the input records, has to wait, while the dismissal, kind 37,
  // can be taken at once.
  const bool free = (kind >= 5 && kind <= 11) || kind == 14 || kind == 15 || kind == 23 ||
                    (kind >= 24 && kind <= 32) || kind == 37 || kind == 38 || kind == 40;
  if (!free && !World().HasPlayerCharacter(member)) return 0;
  PacketStorage* storage = FindStorage(member);
  const tl_int32 taken = storage ? storage->Take(kind, buffer, capacity) : 0;
  if (taken > 0 && kind >= 0 && kind < kPacketKinds) {
    ++receivedKindCount_[kind];
    receivedKindBytes_[kind] += taken + kPacketHeaderSize;
  }
  return taken;
}

tl_int32 ZarnSessionManagerImp::TakePlayerInputRecords(const TLWL::WLRefHandle& member,
                                                       void (*apply)(const PlayerInputStatus&, void*), void* context) {
  constexpr tl_int32 kStatusKind = 1;
  tl_int32 handed = 0;
  // Every take removes a record, and the kind's queue holds at most kDatagramQueueLimit.
  for (;;) {
    tl_uint8 record[kPacketMaxPayload];
    const tl_int32 size = ReceivePacket(member, kStatusKind, record, kPacketMaxPayload);
    if (size <= 0) break;
    PlayerInputStatus status;
    // A record that cannot be read is already gone from storage, so the loop moves on to the next
    // one instead of meeting it again. It is not counted. A null apply still drains the queue.
    if (!ReadPlayerInputRecord(record, size, &status)) continue;
    if (apply) apply(status, context);
    ++handed;
  }
  return handed;
}

tl_int32 ZarnSessionManagerImp::GetReceivedKindCount(tl_int32 kind) const {
  return kind >= 0 && kind < kPacketKinds ? receivedKindCount_[kind] : 0;
}

tl_int32 ZarnSessionManagerImp::GetReceivedKindBytes(tl_int32 kind) const {
  return kind >= 0 && kind < kPacketKinds ? receivedKindBytes_[kind] : 0;
}

tl_int32 ZarnSessionManagerImp::ReceiveFromHost(tl_int32 kind, void* buffer, tl_int32 capacity) {
  if ((state_ != kSessionHost && state_ != kSessionClient) || !host_.IsValid()) return 0;
  return ReceivePacket(host_, kind, buffer, capacity);
}

// ---- members ----

void ZarnSessionManagerImp::SyncMembers() {
  if ((state_ == kSessionHost || state_ == kSessionClient) && holder_.IsActive()) {
    // In any state but host or client the list is empty, so IsInMultiplay is false and the send
    // methods refuse. BecomeHost and BecomeClient do not fill it, which is why Update calls this
    // again after ProcessEvents.
    holder_.GetMembers(members_);
    host_ = holder_.GetHostMember();
  } else {
    members_.clear();
    host_.Reset();
  }
}

void ZarnSessionManagerImp::ResetRemoteSlots() {
  if (GameDataMan* gd = GameDataMan::GetInstance()) {
    for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) gd->ReleaseRemoteSlot(i);
  }
}

void ZarnSessionManagerImp::ResetForceJoin() {
  forceJoinArmed_ = 0;
  forceJoinTimer_ = kForceJoinSeconds;
  forceJoinKind_ = 0;
  chrTypeAtLeave_ = kNoChrType;
}

void ZarnSessionManagerImp::BecomeHost() {
  state_ = kSessionHost;
  host_ = holder_.GetHostMember();
  phase_ = kPhaseInWorld;
  holder_.GetSessionInfo(joinTarget_, 0);
  bindings_.clear();
  ResetRemoteSlots();
  storages_.clear();
  std::memset(assess_.received, 0, sizeof assess_.received);
  assess_.reserved = 0;
  nextPlayerNumber_ = 1;
  if (PlayerGameData* local = SmLocalData()) {
    // The host is number 1, so guests are counted from 2. Without local data the counter stays 1,
    // and SetLocalPeer below gets 0 instead of 1.
    nextPlayerNumber_ = 2;
    local->param.PlayerNo = 1;
  }
  World().SetLocalPeer(local_, nextPlayerNumber_ == 2 ? 1 : 0);
  ResetForceJoin();
}

void ZarnSessionManagerImp::BecomeClient() {
  state_ = kSessionClient;
  host_ = holder_.GetHostMember();
  // Kept apart from host_, which SyncMembers refreshes; OnMemberLeft needs the host this guest
  // first joined.
  joinedHost_ = host_;
  phase_ = kPhaseJoined;
  bindings_.clear();
  ResetRemoteSlots();
  storages_.clear();
  std::memset(assess_.received, 0, sizeof assess_.received);
  assess_.reserved = 0;
  if (PlayerGameData* local = SmLocalData()) local->param.PlayerNo = 0;
  CallHook("OnJoinMutiplay");
  if (PlayerGameData* local = SmLocalData()) ++local->param.MultiPlayCount;
  ResetForceJoin();
}

tl_int32 ZarnSessionManagerImp::NextPlayerNumber() {
  GameDataMan* gd = GameDataMan::GetInstance();
  for (tl_int32 tries = 0; tries < GwPlayerDataMan::kMaxPlayerNumber; ++tries) {
    // Keeps the counter between 2 and the maximum, since 1 belongs to the host. With the counter
    // at 2 and numbers 2 and 3 in use, 4 is returned and the counter stands at 5, given a maximum
    // of 4 or more.
    if (nextPlayerNumber_ < 2 || nextPlayerNumber_ > GwPlayerDataMan::kMaxPlayerNumber) nextPlayerNumber_ = 2;
    const tl_int32 candidate = nextPlayerNumber_++;
    if (!gd || !gd->FindPlayerGameData(candidate)) return candidate;
  }
  return nextPlayerNumber_;
}

void ZarnSessionManagerImp::OnMemberJoined(const TLWL::WLRefHandle& member) {
  // Run first, so that host_ is current when the new member is compared with it below.
  SyncMembers();
  if (!holder_.IsActive() || !member.IsValid() || member.GetPlayerDataFlag()) return;
  if (state_ == kSessionHost) {
    const TLString name = member.GetOnlineIdText();
    if (lock_ || blockList_->Contains(name.c_str())) {
      holder_.RemoveMember(member);
      return;
    }
  }
  // A repeated join event must not give the member a second slot.
  if (GetRemotePlayerSlot(member) >= 0) return;
  waiting_.push_back(member);
  GameDataMan* gd = GameDataMan::GetInstance();
  tl_int32 slot = gd ? gd->FindFreeRemoteSlot() : -1;
  // Slots 0 to 2 have player data; 3 is the fallback when none is free. Such a member still gets a
  // number and a storage, but no PlayerNo is written for it.
  if (slot < 0) slot = 3;
  if (gd) gd->TakeRemoteSlot(slot);
  SlotBinding binding;
  binding.member = member;
  binding.slot = slot;
  // A guest knows the host as player 1 (the number the host gives itself); the others are
  // numbered from the counter.
  binding.playerNumber = state_ == kSessionClient && member.Equals(host_) ? 1 : NextPlayerNumber();
  bindings_.push_back(binding);
  if (gd && slot <= 2) {
    if (PlayerGameData* data = gd->GetRemotePlayerGameData(slot)) data->param.PlayerNo = binding.playerNumber;
  }
  if (!FindStorage(member)) storages_.push_back(Storage{member, std::make_unique<PacketStorage>(&phase_)});
  World().MarkSummonArrived(member.GetOnlineIdText().c_str());
  // A negative value switches off the room timeout in Update, since someone has arrived.
  roomTimeout_ = -1.0f;
  if (state_ == kSessionHost && playerData_) {
    // Sent when binding and storage are already in place. If it fails, those records stay until
    // OnMemberLeft or EndSession clears them.
    if (!playerData_->SendJoinSnapshot(member)) {
      SmTrace("the join snapshot could not be sent: the member is removed");
      holder_.RemoveMember(member);
    }
    if (PlayerGameData* local = SmLocalData()) ++local->param.CoopPlaySuccessCount;
  }
}

// Remembers one value per online id. A known id is updated in place and keeps its age, so the
// entry first added is the first dropped when the list is full. A value outside 0 to 2 is refused,
// and so is an id without a single non-zero byte.
bool ZarnSessionManagerImp::RecordRevenge(const tl_uint8 (&onlineId)[16], tl_int32 value) {
  if (value < 0 || value > 2) return false;
  bool any = false;
  for (tl_uint8 b : onlineId) any = any || b != 0;
  if (!any) return false;
  for (RevengeEntry& e : revenge_) {
    if (std::memcmp(e.onlineId, onlineId, sizeof e.onlineId) == 0) {
      e.value = value;
      return true;
    }
  }
  while (revenge_.size() >= kRevengeEntries) revenge_.erase(revenge_.begin());
  RevengeEntry entry;
  std::memcpy(entry.onlineId, onlineId, sizeof entry.onlineId);
  entry.value = value;
  revenge_.push_back(entry);
  return true;
}

// The list holds the two latest names: after A, B and C it has B and C. A name found there already
// is not added again and keeps its place.
void ZarnSessionManagerImp::AddNotEvaluated(const tl_wchar* name) {
  for (const auto& n : notEvaluated_) {
    if (std::char_traits<tl_wchar>::compare(n.data(), name, n.size()) == 0) return;
  }
  while (notEvaluated_.size() >= 2) notEvaluated_.erase(notEvaluated_.begin());
  std::vector<tl_wchar> text;
  for (const tl_wchar* p = name; *p && text.size() < 16; ++p) text.push_back(*p);
  text.push_back(0);
  notEvaluated_.push_back(std::move(text));
}

void ZarnSessionManagerImp::OnMemberLeft(const TLWL::WLRefHandle& member) {
  // Decided at the top, because a BeginLeaveSession call further down can change state_ and reset
  // joinedHost_.
  const bool hostLost = state_ == kSessionClient && member.Equals(joinedHost_);
  World().RemoveSummonsOf(member.GetOnlineIdText().c_str());
  SyncMembers();
  DeleteStorage(member);
  DeleteMemberQueue(member);
  tl_int32 slot = -1;
  tl_int32 number = -1;
  for (auto it = bindings_.begin(); it != bindings_.end(); ++it) {
    if (it->member.Equals(member)) {
      slot = it->slot;
      number = it->playerNumber;
      bindings_.erase(it);
      break;
    }
  }
  GameDataMan* gd = GameDataMan::GetInstance();
  if (slot >= 0 && slot <= 2 && number != -1 && gd) {
    PlayerGameData* data = gd->GetRemotePlayerGameData(slot);
    PlayerGameData* local = SmLocalData();
    if (data && local && IsHumanChrType(local->param.ChrType) && IsHumanChrType(data->param.ChrType)) {
      const TLString name = member.GetOnlineIdText();
      AddNotEvaluated(name.c_str());
    }
  }
  for (auto it = waiting_.begin(); it != waiting_.end(); ++it) {
    if (it->Equals(member)) {
      waiting_.erase(it);
      break;
    }
  }
  World().RemovePlayerCharacter(member);
  if (gd && slot >= 0) gd->ReleaseRemoteSlot(slot);
  SyncMembers();
  // The local player is alone now: a cleared room is left at once, otherwise 10 seconds pass
  // before Update acts on the vanished room.
  if (members_.size() <= 1) {
    if (World().IsClearedRoom()) {
      BeginLeaveSession();
    } else {
      roomVanishTimer_ = 10.0f;
    }
  }
  if (!World().IsClearedRoom() && (!holder_.IsActive() || !holder_.GetHostMember().IsValid())) roomVanishTimer_ = 10.0f;
  roomTimeout_ = 10.0f;
  // The host whose world this guest is in is gone: the guest goes back to single play.
  if (hostLost) {
    CallHook("OnIrregularLeaveSession");
    roomVanishTimer_ = -1.0f;
    BeginLeaveSession();
  }
}

void ZarnSessionManagerImp::DeleteStorage(const TLWL::WLRefHandle& member) {
  for (auto it = storages_.begin(); it != storages_.end(); ++it) {
    if (it->member.Equals(member)) {
      storages_.erase(it);
      return;
    }
  }
}

void ZarnSessionManagerImp::DeleteMemberQueue(const TLWL::WLRefHandle& member) {
  for (auto it = memberQueues_.begin(); it != memberQueues_.end(); ++it) {
    if ((*it)->member.Equals(member)) {
      memberQueues_.erase(it);
      return;
    }
  }
}

void ZarnSessionManagerImp::EndSession() {
  // Characters and slots must not vanish in the middle of a transition or cutscene. The whole
  // clean-up is put off, and Update calls again while endPending_ is set; until then the bindings
  // and the holder stay as they are.
  if (phase_ == kPhaseTransition || World().IsCutscenePlaying() || endHold_) {
    endPending_ = 1;
    return;
  }
  endPending_ = 0;
  host_.Reset();
  phase_ = kPhaseNone;
  GameDataMan* gd = GameDataMan::GetInstance();
  PlayerGameData* local = SmLocalData();
  for (const SlotBinding& b : bindings_) {
    World().RemovePlayerCharacter(b.member);
    if (b.slot >= 0 && b.slot <= 2 && b.playerNumber != -1 && gd && local) {
      PlayerGameData* data = gd->GetRemotePlayerGameData(b.slot);
      // The type noted by BeginLeaveSession wins over the present one, which may have changed
      // while the leave was under way.
      const tl_int32 leaveType = chrTypeAtLeave_ == kNoChrType ? local->param.ChrType : chrTypeAtLeave_;
      if (data && IsHumanChrType(leaveType) && IsHumanChrType(data->param.ChrType)) {
        const TLString name = b.member.GetOnlineIdText();
        AddNotEvaluated(name.c_str());
      }
    }
    if (gd && b.slot >= 0) gd->ReleaseRemoteSlot(b.slot);
  }
  bindings_.clear();
  if (local) local->param.PlayerNo = 0;
  // A guest that entered as a phantom is itself again once the session is over.
  if (joinKindApplied_ && PartyMemberInfo::RestoreChrType(local)) World().RefreshLocalChrType();
  joinKindApplied_ = 0;
  World().SetLocalPeer(TLWL::WLRefHandle(), 0);
  waiting_.clear();
  joinedHost_.Reset();
  holder_.Close();
  storages_.clear();
  ClearRetryQueues();
  members_.clear();
  state_ = kSessionNone;
  lock_ = 0;
  chrTypeAtLeave_ = kNoChrType;
}

// ---- events ----

bool ZarnSessionManagerImp::HandleEvent(const TLWL::WLEvent& event) {
  switch (event.GetKind()) {
    case 2:
      if (World().IsNetworkEventFlag()) connectionLostPending_ = 1;
      return true;
    case 3:
      if (!World().IsNetworkEventFlag()) connectionLostPending_ = 0;
      return true;
    case 4:
      signInRequested_ = 0;
      return true;
    case 5:
      if (!World().IsNetworkEventFlag()) signedOut_ = 0;
      blockList_->Clear();
      return true;
    case 6:
      if (World().IsNetworkEventFlag() && GetSessionMiddleware().IsOnline()) signedOut_ = 1;
      blockList_->Clear();
      return true;
    case 7:
      if (event.GetResult()) {
        BecomeHost();
      } else {
        state_ = kSessionNone;
        EndSession();
        CallHook("OnFailedCreateSession");
      }
      return true;
    case 8:
    case 9:
      if (event.GetResult()) {
        BecomeClient();
      } else {
        state_ = kSessionNone;
        EndSession();
        CallHook("OnFailedJoinSession");
      }
      return true;
    case 12:
      if (phase_ == kPhaseTransition) return false;
      // A guest whose session went while it was not leaving lost its host.
      if (state_ == kSessionClient) CallHook("OnIrregularLeaveSession");
      state_ = kSessionNone;
      EndSession();
      return true;
    case 14:
      OnMemberJoined(event.GetMember());
      return true;
    case 15:
      if (event.GetMember().GetPlayerDataFlag()) return true;
      if (World().IsCutscenePlaying() || phase_ == kPhaseTransition) return false;
      OnMemberLeft(event.GetMember());
      return true;
    case 30:
      if (phase_ == kPhaseTransition) return false;
      CallHook(World().IsClearedRoom() ? "OnJoinClearedRoom" : "OnBeKickOut");
      BeginLeaveSession();
      return true;
    case 40:
      servers_ = event.GetServers();
      if (!servers_.empty()) {
        GetSessionMiddleware().RequestLobbies(servers_[0], 0);
      } else {
        noServers_ = 1;
        // Update asks for lists only while this status is 0, so 4 stops further requests.
        networkStatus_ = 4;
      }
      listsRequested_ = 0;
      return true;
    case 41:
      lobbies_ = event.GetLobbyResults();
      if (!lobbies_.empty()) GetSessionMiddleware().UseLobby(lobbies_[0]);
      listsRequested_ = 0;
      return true;
    default:
      return true;
  }
}

void ZarnSessionManagerImp::ProcessEvents() {
  TLWL::WLVector<TLWL::WLEvent> events;
  {
    TLScopedLock lock(eventLock_);
    // The swap keeps the lock short. Handlers run without it, so they may call the middleware even
    // if it reports an event in return.
    events.swap(pending_);
  }
  TLWL::WLVector<TLWL::WLEvent> deferred;
  for (const TLWL::WLEvent& e : events) {
    if (!HandleEvent(e)) TLWL::WLVectorAppend(deferred, e);
  }
  if (!deferred.empty()) {
    TLScopedLock lock(eventLock_);
    // Deferred events stay in front of the ones that arrived meanwhile.
    for (const TLWL::WLEvent& e : pending_) TLWL::WLVectorAppend(deferred, e);
    pending_.swap(deferred);
  }
}

void ZarnSessionManagerImp::Update(tl_float32 dt) {
  if (joinHookPending_) {
    joinHookPending_ = 0;
    CallHook("JoinSession");
  }
  SessionMiddleware& mw = GetSessionMiddleware();
  mw.GetLocalMember(local_);
  if (mw.IsSignedIn()) {
    if (networkStatus_ == kNetworkStatusUnread) {
      networkStatus_ = mw.ReadNetworkStatus();
      noServers_ = 0;
    }
    if (networkStatus_ == 0 && !listsRequested_) {
      if (servers_.empty()) {
        listsRequested_ = 1;
        mw.RequestServerList(10, 0);
      } else if (lobbies_.empty()) {
        listsRequested_ = 1;
        mw.RequestLobbies(servers_[0], 0);
      }
    }
  }
  if (playerData_) playerData_->Update();
  // Runs before ProcessEvents, so an assessment already stored can be read before OnMemberLeft
  // deletes its sender's storage.
  if (playerData_) playerData_->ReceiveAssessments();
  SyncMembers();
  ReceivePump();
  FlushRetries();
  ProcessEvents();
  SyncMembers();
  trafficTimer_ += dt;
  if (trafficTimer_ > 1.0f) {
    sentLastSecond_ = bytesSent_;
    receivedLastSecond_ = bytesReceived_;
    bytesSent_ = 0;
    bytesReceived_ = 0;
    trafficTimer_ = 0.0f;
  }
  // Runs only while the host is alone. With 0.01 left and a frame of 0.016 the value falls below 0
  // and the session is left; with a summon pending it is set back to 0 and the question comes up
  // again next frame.
  if (state_ == kSessionHost && members_.size() <= 1 && roomTimeout_ >= 0.0f) {
    roomTimeout_ -= dt;
    if (roomTimeout_ < 0.0f) {
      if (World().HasPendingSummons()) {
        // The room waits for the summon under way; it runs out once none is pending.
        roomTimeout_ = 0.0f;
      } else {
        CallHook("OnRoomTimeOut");
        BeginLeaveSession();
      }
    }
  }
  if (forceJoinArmed_ && forceJoinTimer_ > 0.0f) {
    forceJoinTimer_ -= dt;
    // A timer that lands on 0 exactly has run out too (it would never drop again).
    if (forceJoinTimer_ <= 0.0f) {
      World().OnForceJoinTimeOut(forceJoinKind_);
      forceJoinArmed_ = 0;
      forceJoinKind_ = 0;
      forceJoinTimer_ = kForceJoinSeconds;
    }
  }
  if (holder_.IsActive() && HasOwnNetHeap() && GetNetHeap()->GetFreeBytes() < kHeapGuardBytes) {
    CallHook("OnIrregularLeaveSession");
    BeginLeaveSession();
  }
  // Raised only after the whole batch of events, so a kind 3 event in the same batch can still
  // withdraw it.
  if (connectionLostPending_) {
    connectionLostRaised_ = 1;
    connectionLostPending_ = 0;
  }
  if (endPending_ && !World().IsCutscenePlaying() && phase_ != kPhaseTransition) EndSession();
  if (roomVanishTimer_ > 0.0f) {
    roomVanishTimer_ -= dt;
    if (roomVanishTimer_ <= 0.0f) {
      if (mw.IsSignedIn() && mw.IsOnline()) {
        // A transition is not interrupted: the timer is set to 1 and the check comes round again a
        // second later.
        if (phase_ != kPhaseTransition) {
          if (!World().IsClearedRoom()) CallHook("OnRoomDisappeared");
          BeginLeaveSession();
          roomVanishTimer_ = -1.0f;
        } else {
          roomVanishTimer_ = 1.0f;
        }
      }
    }
  }
  if (phase_ != kPhaseTransition) {
    tl_uint8 payload[1];
    if (ReceiveFromHost(37, payload, 1) == 1 && state_ == kSessionClient) {
      // The soul earned in the host's world since the visit began is paid once more as the
      // host's thanks, and the snapshot moves on.
      if (PlayerGameData* local = SmLocalData()) {
        MultiplayRecord& record = GetMultiplayRecord();
        // With a snapshot of 1000 and 1500 now, AddSoul gets 500. Storing the new total afterwards
        // keeps the same gain from being paid twice.
        local->AddSoul(local->param.Soul - record.soulSnapshot);
        record.soulSnapshot = local->param.Soul;
      }
      if (!World().IsClearedRoom()) CallHook("OnBeThxKickOut");
      BeginLeaveSession();
    }
  }
}

}  // namespace NS_ZARN
