/*
 * Takes one peer connection from waiting for a target, through listening or dialling, to the data
 * exchange and back to idle. The request methods only record a kind and an id; WaitTarget picks
 * the route from the kind, and all routes meet in Connected, where the link that carries the data
 * is made. resetRequest returns the slot to idle for reuse, while endRequest finishes it for good.
 * The owner's lists rely on kind_ staying set until Idle finds the connection idle again.
 */
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Stream/TLStream.h"
#include "Source/Net/NetHeap.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ZarnNetConnectStep);

namespace {
// Only the first four bytes are tested, so RequestActive turns down an id that starts with four
// zeros whatever follows.
bool IsZeroWord(const tl_uint8 id[16]) { return id[0] == 0 && id[1] == 0 && id[2] == 0 && id[3] == 0; }
}  // namespace

// Positions matter, since states are set by number. Entries 4-5, 6-7 and 8-9 are the lobby, node
// and sign routes; they share code, and each wait must directly follow its Connect, which advances
// by one.
const ZarnNetConnectStep::StateFunction ZarnNetConnectStep::kStates[kTableSize] = {
    &ZarnNetConnectStep::Idle,          &ZarnNetConnectStep::WaitTarget,   &ZarnNetConnectStep::Listen,
    &ZarnNetConnectStep::WaitIncoming,  &ZarnNetConnectStep::Connect,      &ZarnNetConnectStep::WaitOutgoing,
    &ZarnNetConnectStep::Connect,       &ZarnNetConnectStep::WaitOutgoing, &ZarnNetConnectStep::Connect,
    &ZarnNetConnectStep::WaitOutgoing,  &ZarnNetConnectStep::Connected,    &ZarnNetConnectStep::OpenDatabases,
    &ZarnNetConnectStep::StartAll,      &ZarnNetConnectStep::Exchange,     &ZarnNetConnectStep::Disconnect,
    &ZarnNetConnectStep::End,           nullptr};

ZarnNetConnectStep::ZarnNetConnectStep(ZarnNetConnectManStep* owner) : Step(kStates, kTableSize), owner_(owner) {
  // Creation may fail. The slot then reports an idle connection and number -1, and any attempt to
  // listen or connect falls back to state 0.
  connection_ = ZarnNetStepServices::Get().CreateConnection();
  number_ = connection_ ? connection_->GetNumber() : -1;
  if (owner_) BuildDebugPage(owner_->GetDebugPage());
}

ZarnNetConnectStep::~ZarnNetConnectStep() {
  RemoveDebugPage();
  // The request was made on the connection, so it is destroyed before the connection is released.
  DestroyRequest();
  DestroyLink();
  if (connection_) connection_->Release();
  connection_ = nullptr;
}

void ZarnNetConnectStep::Execute(float dt, TaskItem* item) {
  Step<ZarnNetConnectStep>::Execute(dt, item);
  // Copied after the state has run, because the state may have replaced or deleted the link.
  if (link_) link_->keepAlive = keepAlive_;
}

tl_int32 ZarnNetConnectStep::GetConnectionState() const {
  return connection_ ? connection_->GetState() : ZarnNetPeerConnection::kIdle;
}

bool ZarnNetConnectStep::RequestPassive() {
  if (kind_ != kNone) return false;
  kind_ = kPassive;
  std::memset(peerId_, 0, sizeof peerId_);
  return true;
}

bool ZarnNetConnectStep::RequestActive(Kind kind, const tl_uint8 id[16]) {
  // kind_ doubles as the reservation: a slot with a target refuses another until Idle has cleared
  // it.
  if (kind_ != kNone || !id || IsZeroWord(id)) return false;
  kind_ = kind;
  std::memcpy(peerId_, id, sizeof peerId_);
  return true;
}

bool ZarnNetConnectStep::RequestLobby(const tl_uint8 id[16]) { return RequestActive(kLobby, id); }
bool ZarnNetConnectStep::RequestNode(const tl_uint8 id[16]) { return RequestActive(kNode, id); }
bool ZarnNetConnectStep::RequestSos(const tl_uint8 id[16]) { return RequestActive(kSos, id); }

void ZarnNetConnectStep::ArmKeepAlive() {
  keepAlive_ = true;
  keepAliveTimer_ = kKeepAliveSeconds;
}

void ZarnNetConnectStep::UpdateKeepAlive(tl_float32 dt) {
  if (!keepAlive_) return;
  keepAliveTimer_ -= dt;
  if (keepAliveTimer_ > 0.0f) return;
  keepAlive_ = false;
  keepAliveTimer_ = 0.0f;
  tl_uint8 peer[16];
  // When the time is up, a peer still in the session gets another full period. Otherwise the
  // protection lapses and the owner may drop the slot again.
  if (connection_ && connection_->GetPeerId(peer) && ZarnNetStepServices::Get().IsSessionMember(peer)) ArmKeepAlive();
}

void ZarnNetConnectStep::Go(tl_int32 state, bool now) {
  state_ = state;
  if (now) changed_ = 1;
}

// States call this last, so a pending request overrides the state they chose. The end is tested
// after the reset and wins when both are set. With viaDisconnect both go through state 14, which
// tears down the link first.
void ZarnNetConnectStep::CommonChecks(bool viaDisconnect) {
  if (viaDisconnect) {
    if (resetRequest || endRequest) state_ = 14;
    return;
  }
  if (resetRequest) state_ = 0;
  if (endRequest) state_ = 15;
}

void ZarnNetConnectStep::DestroyRequest() {
  if (request_) TLDelete(request_);
  request_ = nullptr;
}

void ZarnNetConnectStep::DestroyLink() {
  if (link_) TLDelete(link_);
  link_ = nullptr;
}

// Can run more than once, as End does after Disconnect, because the destroy methods null their
// pointers.
void ZarnNetConnectStep::Teardown() {
  DestroyLink();
  DestroyRequest();
  if (connection_) connection_->Disconnect();
}

// Called by the owner's destructor. Clearing owner_ and moving to state 15 means the task, if it
// runs again, just ends without reaching for the owner.
void ZarnNetConnectStep::Abandon() {
  // The node goes with its owner's page.
  RemoveDebugPage();
  Teardown();
  owner_ = nullptr;
  endRequest = true;
  state_ = 15;
}

void ZarnNetConnectStep::Idle(float, TaskItem*) {
  const tl_int32 state = GetConnectionState();
  // Until the connection is idle this state repeats and keeps asking for a disconnect. kind_ stays
  // set meanwhile, so the owner doesn't take the slot back too early.
  if (state == ZarnNetPeerConnection::kIdle) {
    kind_ = kNone;
    std::memset(peerId_, 0, sizeof peerId_);
    resetRequest = false;
    keepAlive_ = false;
    keepAliveTimer_ = 0.0f;
    idle_ = true;
    // What a previous peer left on the channel is thrown away.
    if (connection_) {
      if (TLIO::TLInputStream* in = connection_->OpenInputStream(ZarnNetDbIfMan::kChannel)) {
        tl_uint8 block[128];
        while (in->GetRemaining() > 0) {
          const tl_uint32 left = in->GetRemaining();
          // Leftovers are read in blocks of up to 128 bytes, so 300 bytes go as 128, 128 and 44. A
          // read that returns nothing stops the loop, which would otherwise never end.
          if (in->Read(block, static_cast<tl_int32>(left < sizeof block ? left : sizeof block)) <= 0) break;
        }
        connection_->ReleaseInputStream(ZarnNetDbIfMan::kChannel, in);
      }
    }
    state_ = 1;
  } else {
    DestroyRequest();
    if (connection_) connection_->Disconnect();
  }
  if (endRequest) state_ = 15;
}

void ZarnNetConnectStep::WaitTarget(float, TaskItem*) {
  switch (kind_) {
    case kPassive:
      state_ = 2;
      idle_ = false;
      break;
    case kLobby:
      state_ = 4;
      idle_ = false;
      break;
    case kNode:
      state_ = 6;
      idle_ = false;
      break;
    case kSos:
      state_ = 8;
      idle_ = false;
      break;
    default:
      break;
  }
  CommonChecks(false);
}

void ZarnNetConnectStep::Listen(float, TaskItem*) {
  // A failed listen goes to Idle, which clears the kind, so the slot returns to the owner's free
  // list instead of retrying.
  state_ = connection_ && connection_->Listen() ? 3 : 0;
  CommonChecks(false);
}

void ZarnNetConnectStep::WaitIncoming(float, TaskItem*) {
  const tl_int32 state = GetConnectionState();
  if (state == ZarnNetPeerConnection::kConnected) {
    Go(10, true);
  } else if (state == ZarnNetPeerConnection::kIdle && connection_) {
    // A channel that fell back to idle without a peer is set listening again, and the slot keeps
    // waiting.
    connection_->Listen();
  }
  CommonChecks(false);
}

void ZarnNetConnectStep::Connect(float, TaskItem*) {
  DestroyRequest();
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  const tl_uint8 channel = manager ? manager->activeChannel : 0;
  request_ = connection_ ? ZarnNetStepServices::Get().CreateConnectRequest(connection_, channel) : nullptr;
  // The id goes through its text form and back, as every online name does.
  tl_wchar text[17];
  ZarnNetManImp::NetIdToWide(peerId_, text);
  tl_uint8 id[16];
  ZarnNetManImp::NetIdFromWide(id, text);
  if (request_ && request_->Start(id)) {
    // Leads to the wait state of the same route, 5, 7 or 9.
    state_ = state_ + 1;
  } else {
    DestroyRequest();
    state_ = 0;
  }
  CommonChecks(false);
}

void ZarnNetConnectStep::WaitOutgoing(float, TaskItem*) {
  // Once the request has finished, an idle connection means failure and a connected one success.
  // In any other state the slot stays here and looks again next time.
  if (!request_ || !request_->IsPending()) {
    DestroyRequest();
    const tl_int32 state = GetConnectionState();
    if (state == ZarnNetPeerConnection::kIdle) {
      state_ = 0;
    } else if (state == ZarnNetPeerConnection::kConnected) {
      Go(10, true);
    }
  }
  CommonChecks(false);
}

void ZarnNetConnectStep::Connected(float, TaskItem*) {
  readyTimer_ = kReadySeconds;
  if (connection_) {
    tl_uint8 peer[16];
    // A passive slot learns here whom it is talking to. The id has to be known before the link is
    // built from it, and the owner compares it to avoid a second connection to that peer.
    if (connection_->GetPeerId(peer)) std::memcpy(peerId_, peer, sizeof peerId_);
  }
  DestroyLink();
  if (ZarnNetManImp* manager = ZarnNetManImp::GetInstance()) {
    link_ = new (alignof(ZarnNetDbIfMan), GetNetHeap()) ZarnNetDbIfMan(*manager, peerId_);
  }
  if (link_) link_->StartFirst();
  Go(11, true);
  CommonChecks(false);
}

void ZarnNetConnectStep::OpenDatabases(float dt, TaskItem*) {
  const tl_int32 state = GetConnectionState();
  if (link_ && connection_) link_->Update(dt, *connection_);
  // The failures below only set resetRequest; CommonChecks then overrides a move to state 12 made
  // in the same call.
  if (state != ZarnNetPeerConnection::kConnected) resetRequest = true;
  if (!link_) {
    resetRequest = true;
  } else if (link_->IsDropped()) {
    resetRequest = true;
  } else if (link_->IsChannelAnswered()) {
    if (link_->IsChannelAccepted()) {
      Go(12, true);
    } else {
      resetRequest = true;
    }
  } else {
    // The time limit runs only while the peer hasn't answered.
    readyTimer_ -= dt;
    if (readyTimer_ <= 0.0f) resetRequest = true;
  }
  CommonChecks(true);
}

void ZarnNetConnectStep::StartAll(float, TaskItem*) {
  if (link_) link_->StartAll();
  Go(13, true);
  CommonChecks(false);
}

void ZarnNetConnectStep::Exchange(float dt, TaskItem*) {
  const tl_int32 state = GetConnectionState();
  if (link_ && connection_) link_->Update(dt, *connection_);
  if (state != ZarnNetPeerConnection::kConnected) resetRequest = true;
  // A link that stalled or read an oversize header ends the connection.
  if (!link_ || link_->IsDropped()) resetRequest = true;
  CommonChecks(true);
}

void ZarnNetConnectStep::Disconnect(float, TaskItem*) {
  Teardown();
  // resetRequest is left set here and cleared in Idle once the connection is really idle.
  state_ = endRequest ? 15 : 0;
}

void ZarnNetConnectStep::End(float, TaskItem*) {
  Teardown();
  state_ = -1;
}

}  // namespace NS_ZARN
