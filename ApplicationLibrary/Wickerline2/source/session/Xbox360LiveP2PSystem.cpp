#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveP2PSystem.h"

#include <atomic>
#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLMiddleware.h"

#include "ApplicationLibrary/Wickerline2/source/session/Xbox360LiveSessionLight.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

bool MiddlewareSignedIn() { return TLWL::WLIsSignedIn(); }

std::atomic<TLWLD::Xbox360LiveP2PSystem::SignInQuery> g_signIn{&MiddlewareSignedIn};

}  // namespace

void TLWLD::Xbox360LiveP2PSystem::SetSignInQuery(SignInQuery query) {
  g_signIn.store(query ? query : &MiddlewareSignedIn);
}

TLWLD::P2PSystem* TLWLD::CreateLiveP2PSystem() {
  return new (alignof(Xbox360LiveP2PSystem), GetMiddlewareHeap()) Xbox360LiveP2PSystem();
}

TLWLD::Xbox360LiveP2PSystem::Xbox360LiveP2PSystem() : services_(GetSessionLightServices()) {}

TLWLD::Xbox360LiveP2PSystem::~Xbox360LiveP2PSystem() {
  TLScopedLock lock(connectionLock_);
  ReleaseLobby(kLeaveStopped);
}

bool TLWLD::Xbox360LiveP2PSystem::ToDescriptions(const TLWL::WLVector<TLWL::WLChannelConfig>& channels,
                                                 WLSocketDescriptorList& out) {
  out.clear();
  for (const TLWL::WLChannelConfig& c : channels) {
    WLSocketDescriptor d;
    d.id = c.channel;
    d.kind = c.protocol;
    d.port = static_cast<tl_uint16>(c.port);
    d.flags = static_cast<tl_uint32>(c.flags);
    d.bufferSizeA = c.sizeA;
    d.bufferSizeB = c.sizeB;
    d.receiveBuffer = c.sizeC;
    if (!TLWL::WLVectorAppend(out, d)) return false;
  }
  return true;
}

bool TLWLD::Xbox360LiveP2PSystem::Initialize(tl_uint32 mode, const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  TLScopedLock lock(connectionLock_);
  WLSocketDescriptorList settings;
  if (!ToDescriptions(channels, settings)) return false;
  socketSettings_.swap(settings);
  gameMode_ = mode;
  state_ = kStarted;
  return true;
}

void TLWLD::Xbox360LiveP2PSystem::Shutdown() {
  TLScopedLock lock(connectionLock_);
  if (state_ == kStopped) return;
  state_ = kStopping;
  if (lobby_) lobby_->Leave(kLeaveStopped);
}

bool TLWLD::Xbox360LiveP2PSystem::IsReady() {
  TLScopedLock lock(connectionLock_);
  return state_ == kReady;
}

tl_int32 TLWLD::Xbox360LiveP2PSystem::GetState() {
  TLScopedLock lock(connectionLock_);
  return state_;
}

bool TLWLD::Xbox360LiveP2PSystem::SetChannels(const TLWL::WLVector<TLWL::WLChannelConfig>& channels) {
  TLScopedLock lock(connectionLock_);
  WLSocketDescriptorList settings;
  if (!ToDescriptions(channels, settings)) return false;
  socketSettings_.swap(settings);
  return true;
}

tl_int32 TLWLD::Xbox360LiveP2PSystem::GetSessionInfo(void* buffer, tl_uint32 size) {
  TLScopedLock lock(connectionLock_);
  if (!buffer || size < kSessionInfoSize || !lobby_ || lobby_->GetState() != SessionLightImpl::kStarted) return -1;
  XSESSION_INFO info;
  lobby_->CopySessionInfo(&info);
  std::memcpy(buffer, &info, kSessionInfoSize);
  return static_cast<tl_int32>(kSessionInfoSize);
}

bool TLWLD::Xbox360LiveP2PSystem::AcceptPeer(const TLWL::WLRefHandle&, bool host) {
  // Only a hosted session takes peers, and only for a connection that waits for one:
  // there are none yet.
  (void)host;
  return false;
}

void TLWLD::Xbox360LiveP2PSystem::Post(tl_int32 kind, bool success) {
  services_.post(TLWL::WLEvent(kind, success, tl_uint32(0)));
}

bool TLWLD::Xbox360LiveP2PSystem::CreateLobby() {
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  const tl_uint32 number = repository ? repository->NextSessionNumber() : 0;
  auto* lobby = new (alignof(Xbox360LiveSessionLight), GetMiddlewareHeap())
      Xbox360LiveSessionLight(socketSettings_, this, true, number);
  if (!lobby) return false;
  lobby->AddRef();
  lobby_ = lobby;
  lobbyRegistered_ = repository && repository->AddSession(lobby);
  TLWL::WLVector<TLWL::WLValue> values;
  const bool listed = TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyTotalSlots, kLobbySlots, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyPrivateSlots, 0, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(kKeyGameType, 1, 0)) &&
                      TLWL::WLVectorAppend(values, TLWL::WLValue(32779, static_cast<tl_int32>(gameMode_), 0));
  if (!listed || !lobby->Create(values) || !lobby->RequestStart(true)) return false;
  lobby->Update();
  return true;
}

void TLWLD::Xbox360LiveP2PSystem::ReleaseLobby(tl_uint32 reason) {
  if (!lobby_) return;
  Xbox360LiveSessionLight* lobby = lobby_;
  lobby_ = nullptr;
  {
    // The session may outlive the system in the repository: it must not call back.
    TLScopedLock sessionLock(lobby->lock_);
    lobby->listener_ = nullptr;
  }
  if (lobby->GetState() != SessionLightImpl::kIdle) lobby->Leave(reason);
  // A registered session stays in the repository until it is idle and nobody holds it.
  lobbyRegistered_ = false;
  lobby->Release();
}

void TLWLD::Xbox360LiveP2PSystem::Update() {
  TLScopedLock lock(connectionLock_);
  const tl_uint64 now = services_.clock();
  if (state_ == kStarted && g_signIn.load()()) {
    state_ = kSignedIn;
    readyAt_ = now + kSignInDelayMs;
  }
  if (state_ == kSignedIn && now > readyAt_) state_ = kCreatingLobby;
  if (state_ == kCreatingLobby) {
    if (!lobby_) {
      if (!CreateLobby()) {
        Post(46, false);
        ReleaseLobby(kLeaveStopped);
        state_ = kStopping;
      }
    } else if (lobby_->GetState() == SessionLightImpl::kStarted) {
      state_ = kReady;
      Post(46, true);
    }
  }
  // Without a session manager nobody else runs the lobby session.
  if (lobby_ && !lobbyRegistered_) lobby_->Update();
  if (lobby_ && (state_ == kReady || state_ == kStopping || state_ == kCreatingLobby) &&
      lobby_->GetState() == SessionLightImpl::kIdle && lobby_->IsIdle()) {
    if (state_ == kCreatingLobby) Post(46, false);
    ReleaseLobby(kLeaveLobbyLost);
    state_ = kStopping;
  }
  if ((state_ == kReady || state_ == kStopping) && !lobby_) {
    state_ = kStopped;
    Post(47, true);
  }
}
