// Not in a unity build: its file-local helpers share names with those of the session files.
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSession.h"

#include <cstring>

#include "ApplicationLibrary/Wickerline2/source/WLCommon.h"
#include "ApplicationLibrary/Wickerline2/source/matching/SessionManager.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkHostService.h"
#include "ApplicationLibrary/Wickerline2/source/matching/xbox360/Xbox360SystemLinkSessionSearchService.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/SessionMessages.h"
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "Platform/Live/XLiveSession.h"

namespace {

constexpr tl_uint32 kVoiceExcludedFlags = TLWLD::WLSocketDescriptor::kFlagQvdp | TLWLD::WLSocketDescriptor::kFlagQvdpUnordered;

// True for a count of 0 as well. CreateHostService takes an all-zero half to mean that the session
// has no key pair yet.
bool AllZero(const tl_uint8* bytes, tl_size count) {
  for (tl_size i = 0; i < count; ++i) {
    if (bytes[i] != 0) return false;
  }
  return true;
}

// The kind must match exactly and neither QVDP flag may be set: a datagram description with
// kFlagQvdp is passed over, one without either flag is taken.
bool IsVoiceCandidate(const TLWLD::WLSocketDescriptor& description, tl_int32 kind) {
  return description.kind == kind && (description.flags & kVoiceExcludedFlags) == 0;
}

// The 60-byte blob of a session description: false when it has none.
bool ReadBlob(const TLWL::WLSessionInfo& info, tl_uint8 blob[TLWLD::Xbox360SystemLinkSession::kSessionInformationSize]) {
  const tl_uint32 size = TLWLD::Xbox360SystemLinkSession::kSessionInformationSize;
  // The size is compared before the copy, so a description without platform data, or with a blob
  // of another length, is refused and the caller's buffer is not used.
  return info.GetPlatformDataSize() == size && info.CopyPlatformData(blob, size);
}

}  // namespace

// ---- listeners ----

void TLWLD::Xbox360SystemLinkSession::Xbox360SessionListener::SetKeys(const tl_uint8 keyId[8], const tl_uint8 key[16]) {
  // Takes no lock itself: StoreKeys and UnregisterKeys call it with the session's platform lock
  // held, the lock under which ResolveMember copies the pair. A new caller must hold it too, or a
  // reader could get the id of one pair with the key of another.
  std::memcpy(keyId_, keyId, 8);
  std::memcpy(key_, key, 16);
}

// Copies the pair under the platform lock and lets the lock go before the member is made, so the
// translation and the player-data manager run without it. Events that arrive after UnregisterKeys
// has succeeded carry a zero pair.
TLWL::WLRefHandle TLWLD::Xbox360SystemLinkSession::Xbox360SessionListener::ResolveMember(
    const TLNW::TLSocketEvent& event) {
  tl_uint8 keyId[8];
  tl_uint8 key[16];
  {
    TLScopedLock lock(owner_->platformLock_);
    std::memcpy(keyId, keyId_, 8);
    std::memcpy(key, key_, 16);
  }
  return owner_->MakePlatformMember(event.remoteAddress, keyId, key);
}

// The same rule as for the session listener: the caller holds the platform lock.
void TLWLD::Xbox360SystemLinkSession::Xbox360UserSocketListener::SetKeys(const tl_uint8 keyId[8],
                                                                        const tl_uint8 key[16]) {
  std::memcpy(keyId_, keyId, 8);
  std::memcpy(key_, key, 16);
}

// Resolves senders on the user sockets in the same way as on the session port, from this
// listener's own copy of the pair. Both copies are written together, so a peer gets the same
// session id on either path.
TLWL::WLRefHandle TLWLD::Xbox360SystemLinkSession::Xbox360UserSocketListener::ResolveMember(
    const TLNW::TLSocketEvent& event) {
  tl_uint8 keyId[8];
  tl_uint8 key[16];
  {
    TLScopedLock lock(owner_->platformLock_);
    std::memcpy(keyId, keyId_, 8);
    std::memcpy(key, key_, 16);
  }
  return owner_->MakePlatformMember(event.remoteAddress, keyId, key);
}

// ---- the session ----

TLWLD::Xbox360SystemLinkSession::Xbox360SystemLinkSession(SystemLinkMatchingSystem* system, Xbox360VoiceChat* voice,
                                                         SocketManager* sockets)
    : SystemLinkSession(system), voiceChat_(voice), sockets_(sockets) {
  // The description in use starts as this default, so GetVoiceDescription has a usable answer
  // before a list of user sockets is set.
  defaultVoice_.id = 0;
  defaultVoice_.kind = WLSocketDescriptor::kKindVoiceData;
  defaultVoice_.port = kVoicePort;
  defaultVoice_.flags = 0;
  voice_ = defaultVoice_;
}

TLWLD::Xbox360SystemLinkSession::~Xbox360SystemLinkSession() {
  // The worker may still be in a request that reaches the platform parts.
  StopWorker();
  // During destruction virtual calls stop at this class, so the voice switch and the sockets used
  // here are this class's versions and not those of a derived class.
  TearDownVoice();
}

// A voice chat given to the constructor wins. Otherwise it is looked up anew on each call, and a
// missing manager, repository or voice chat gives null, which callers have to check.
TLWLD::Xbox360VoiceChat* TLWLD::Xbox360SystemLinkSession::Voice() {
  if (voiceChat_) return voiceChat_;
  SessionManager* manager = PeekSessionManager();
  SessionManagerRepository* repository = manager ? manager->GetRepository() : nullptr;
  return repository ? repository->GetVoiceChat() : nullptr;
}

bool TLWLD::Xbox360SystemLinkSession::IsVoiceSwitchOn() { return GetConfiguration()->IsVoiceChatEnabled(); }

// Picks the voice description from the user's list: the first plain voice-and-data entry, or the
// default when there is none or the switch is off.
void TLWLD::Xbox360SystemLinkSession::SetUserSocketDescriptions(const WLSocketDescriptorList& descriptions) {
  {
    TLScopedLock lock(platformLock_);
    // Starting again from the default keeps an entry of an earlier list from staying in use when
    // the new list has none.
    voice_ = defaultVoice_;
    if (IsVoiceSwitchOn()) {
      for (const WLSocketDescriptor& description : descriptions) {
        if (!IsVoiceCandidate(description, WLSocketDescriptor::kKindVoiceData)) continue;
        voice_ = description;
        break;
      }
    }
  }
  // The block above has ended, so the platform lock is not held while the base runs. The lock
  // order puts it inside the network lock, not around it.
  SystemLinkSession::SetUserSocketDescriptions(descriptions);
}

// Makes sure the list has a voice-and-data socket while the switch is on. An existing one leaves
// the list as it is; otherwise the first plain datagram entry is turned into one, and only a list
// without either gets the voice description appended. With two plain datagram entries, the first
// is turned and the second stays a datagram.
void TLWLD::Xbox360SystemLinkSession::AddPlatformSocketDescriptions(WLSocketDescriptorList& descriptions) {
  if (!IsVoiceSwitchOn()) return;
  for (const WLSocketDescriptor& description : descriptions) {
    if (IsVoiceCandidate(description, WLSocketDescriptor::kKindVoiceData)) return;
  }
  for (WLSocketDescriptor& description : descriptions) {
    if (!IsVoiceCandidate(description, WLSocketDescriptor::kKindDatagram)) continue;
    // Only the kind changes; the entry keeps its id, port and flags, and no entry is added.
    description.kind = WLSocketDescriptor::kKindVoiceData;
    return;
  }
  TLWL::WLVectorAppend(descriptions, GetVoiceDescription());
}

TLWLD::WLSocketDescriptor TLWLD::Xbox360SystemLinkSession::GetVoiceDescription() {
  TLScopedLock lock(platformLock_);
  return voice_;
}

// Both halves are copied under one lock, so the caller gets a matching pair even when the worker
// is storing another.
void TLWLD::Xbox360SystemLinkSession::GetSessionKeys(tl_uint8 keyId[8], tl_uint8 key[16]) {
  TLScopedLock lock(platformLock_);
  std::memcpy(keyId, keyId_, 8);
  std::memcpy(key, key_, 16);
}

void TLWLD::Xbox360SystemLinkSession::StoreKeys(const tl_uint8 keyId[8], const tl_uint8 key[16]) {
  // DoJoin calls this with the platform lock already held, so the lock must allow the same thread
  // to take it again.
  TLScopedLock lock(platformLock_);
  std::memcpy(keyId_, keyId, 8);
  std::memcpy(key_, key, 16);
  platformSessionListener_.SetKeys(keyId, key);
  platformUserSocketListener_.SetKeys(keyId, key);
}

void TLWLD::Xbox360SystemLinkSession::UnregisterKeys() {
  TLScopedLock lock(platformLock_);
  // When the platform refuses, the pair and the listeners' copies stay as they are. Once zeroed,
  // the pair no longer counts as present and the next CreateHostService makes a new one.
  if (XNetUnregisterKey(keyId_) != 0) return;
  const tl_uint8 zeroId[8] = {};
  const tl_uint8 zeroKey[16] = {};
  std::memcpy(keyId_, zeroId, 8);
  std::memcpy(key_, zeroKey, 16);
  platformSessionListener_.SetKeys(zeroId, zeroKey);
  platformUserSocketListener_.SetKeys(zeroId, zeroKey);
}

// There are three outcomes: an inactive session clears info, an active one without a valid host
// leaves info untouched, and otherwise info is replaced. A caller that reuses an object can
// therefore still see its former content in the second case.
void TLWLD::Xbox360SystemLinkSession::GetSessionInfo(TLWL::WLSessionInfo& info, bool withProperties) {
  if (!IsActive()) {
    info = TLWL::WLSessionInfo();
    return;
  }
  const TLWL::WLRefHandle host = GetCurrentHost();
  if (!host.IsValid()) return;
  TLWL::WLVector<TLWL::WLValue> properties;
  if (withProperties) CopySessionProperties(properties);
  tl_uint8 blob[kSessionInformationSize] = {};
  // Fills the layout that DoJoin and MakeHostMember read back: key id at 0 to 7, key at 8 to 23
  // and platform address at 24 to 59, so 8 + 16 + 36 = 60 bytes.
  GetSessionKeys(blob, blob + 8);
  Xbox360SystemLinkPlayerDataHelper data(host);
  data.GetXnAddr(blob + 24);
  info = TLWL::WLSessionInfo(properties, host.GetDisplayName(), host.GetOnlineIdData(), blob, sizeof blob);
}

bool TLWLD::Xbox360SystemLinkSession::IsMemberTalking(const TLWL::WLRefHandle& member) {
  Xbox360VoiceChat* voice = Voice();
  return voice && voice->IsTalking(this, member);
}

void TLWLD::Xbox360SystemLinkSession::Update() {
  SystemLinkSession::Update();
  if (Xbox360VoiceChat* voice = Voice()) voice->UpdateVoice();
}

// A session that already has a pair keeps it, so one that joined and now hosts goes on with the
// pair its peers registered. A new pair is made when either half is zero. Null means that the key
// or the service could not be made.
TLWLD::SystemLinkHostService* TLWLD::Xbox360SystemLinkSession::CreateHostService() {
  tl_uint8 keyId[8];
  tl_uint8 key[16];
  GetSessionKeys(keyId, key);
  if (AllZero(keyId, 8) || AllZero(key, 16)) {
    if (XNetCreateKey(keyId, key) != 0) return nullptr;
  }
  auto* service = new (alignof(Xbox360SystemLinkHostService), GetMiddlewareHeap()) Xbox360SystemLinkHostService(Sockets());
  if (!service) return nullptr;
  service->SetSessionKey(keyId, key);
  // Stored only once the service exists, so a failed allocation leaves the session's pair and the
  // listeners unchanged.
  StoreKeys(keyId, key);
  return service;
}

TLWLD::SystemLinkSessionSearchService* TLWLD::Xbox360SystemLinkSession::CreateSearchService() {
  auto* search = new (alignof(Xbox360SystemLinkSessionSearchService), GetMiddlewareHeap())
      Xbox360SystemLinkSessionSearchService(Sockets());
  if (search) search->SetRequestAddresses(GetSearchAddresses());
  return search;
}

TLWL::WLRefHandle TLWLD::Xbox360SystemLinkSession::MakePlatformMember(tl_uint32 address, const tl_uint8 keyId[8],
                                                                     const tl_uint8 key[16]) {
  TLWL::WLRefHandle handle;
  if (!IsPlayerDataManagerStarted()) return handle;
  in_addr in;
  // Addresses are in host order throughout the session, while in_addr wants network order.
  in.s_addr = htonl(address);
  XNADDR record;
  std::memset(&record, 0, sizeof record);
  tl_uint8 translatedId[8];
  // An address the platform cannot translate keeps a zero platform address: the member
  // is then known by its IPv4 address alone.
  XNetInAddrToXnAddr(in, &record, translatedId);
  tl_uint64 sessionId = 0;
  // The id's bytes are copied as they lie in memory, with no byte swap. MakeHostMember and
  // PrepareListedMember do the same, so equal key ids give equal numbers.
  std::memcpy(&sessionId, keyId, 8);
  Xbox360SystemLinkPlayerData data(sessionId, key, &record);
  data.SetAddress(address);
  // The same peer can be resolved many times; the manager is asked to find a matching entry before
  // it adds one.
  GetPlayerDataManager()->FindOrAddPlayerData(handle, data);
  return handle;
}

void TLWLD::Xbox360SystemLinkSession::MakeHostMember(TLWL::WLRefHandle& out) {
  // Emptied first, so that the early returns below leave an empty handle and not the caller's
  // former host.
  out.Reset();
  TLWL::WLSessionInfo target;
  CopyTargetSession(target);
  tl_uint8 blob[kSessionInformationSize];
  if (!ReadBlob(target, blob) || !IsPlayerDataManagerStarted()) return;
  tl_uint64 sessionId = 0;
  std::memcpy(&sessionId, blob, 8);
  TLScopedLock lock(platformLock_);
  Xbox360SystemLinkPlayerData data(sessionId, blob + 8, blob + 24);
  // Without an IPv4 address the host could not be reached, so no handle is made.
  // MakePlatformMember differs: there the IPv4 address is already known.
  if (!data.ResolveAddress()) return;
  GetPlayerDataManager()->FindOrAddPlayerData(out, data);
}

void TLWLD::Xbox360SystemLinkSession::PrepareListedMember(const TLWL::WLRefHandle& member) {
  if (IsLocal(member)) return;
  Xbox360SystemLinkPlayerDataHelper data(member);
  if (!data.IsValid()) return;
  tl_uint8 keyId[8];
  tl_uint8 key[16];
  GetSessionKeys(keyId, key);
  tl_uint64 sessionId = 0;
  std::memcpy(&sessionId, keyId, 8);
  TLScopedLock lock(platformLock_);
  // The platform translates an XNADDR into an IPv4 address together with a key id, so the keys are
  // set before the address is resolved.
  data.SetSessionKeys(sessionId, key);
  data.ResolveAddress();
}

bool TLWLD::Xbox360SystemLinkSession::ElectsBefore(const TLWL::WLRefHandle& first, const TLWL::WLRefHandle& second) {
  tl_uint8 a[36] = {};
  tl_uint8 b[36] = {};
  Xbox360SystemLinkPlayerDataHelper(first).GetXnAddr(a);
  Xbox360SystemLinkPlayerDataHelper(second).GetXnAddr(b);
  // The bytes compare as unsigned values from the first on, so a card address ending in 7F comes
  // before the same one ending in 80. Equal addresses give false both ways round. A buffer left
  // zero comes before any card address that is not zero.
  return std::memcmp(a + 10, b + 10, 6) < 0;
}

void TLWLD::Xbox360SystemLinkSession::OnJoinRequest(TLIO::TLInputStream* stream, const TLWL::WLRefHandle& sender) {
  TLWL::WLVector<TLWL::WLRefHandle> listed;
  // A request whose player list cannot be read gets no reply. An empty list is still answered, but
  // the sender's online id is then not set.
  if (!ReadPlayerList(stream, listed)) return;
  if (!listed.empty() && listed[0].IsValid()) {
    Xbox360SystemLinkPlayerDataHelper data(sender);
    // The sender was resolved from its network address, which tells nothing of the user; the first
    // listed player supplies the online id.
    data.SetOnlineId(listed[0].GetOnlineIdData());
  }
  SendJoinReply(sender);
}

void TLWLD::Xbox360SystemLinkSession::OnMemberJoining(const TLWL::WLRefHandle& member) {
  if (Xbox360VoiceChat* voice = Voice()) voice->AddTalker(this, member);
}

void TLWLD::Xbox360SystemLinkSession::OnMemberLeaving(const TLWL::WLRefHandle& member) {
  if (Xbox360VoiceChat* voice = Voice()) voice->RemoveTalker(this, member);
}

void TLWLD::Xbox360SystemLinkSession::ReleaseMemberAddress(tl_uint32 address) {
  in_addr in;
  in.s_addr = htonl(address);
  XNetUnregisterInAddr(in);
}

// Voice that is switched off counts as success, so creating or joining goes on without it. Both
// DoCreate and CanCompleteJoin come through here, and a failure stops them.
tl_uint32 TLWLD::Xbox360SystemLinkSession::SetUpVoice() {
  if (!IsVoiceSwitchOn() || !IsVoiceEnabled()) return kMatchingOk;
  const WLSocketDescriptor voice = GetVoiceDescription();
  // Only a description on the session's own voice port, 10004, has its socket opened here. One
  // chosen from the user's list with another port is only registered with the voice chat.
  if (voice.port == kVoicePort) {
    SocketManager* sockets = Sockets();
    if (!sockets || !sockets->OpenSocket(voice)) return kMatchingSocketsFailed;
  }
  Xbox360VoiceChat* chat = Voice();
  if (!chat) return kMatchingNoPlayerOrHost;
  // Removing an earlier registration first lets the setup run more than once for a session without
  // registering it twice.
  chat->UnregisterSession(this);
  return chat->RegisterSession(this, voice) ? kMatchingOk : kMatchingNoPlayerOrHost;
}

void TLWLD::Xbox360SystemLinkSession::TearDownVoice() {
  if (!IsVoiceSwitchOn()) return;
  const WLSocketDescriptor voice = GetVoiceDescription();
  // Mirrors SetUpVoice: only a socket on port 10004 is closed here. This also runs after a failed
  // join and in the destructor, when there may be nothing left to undo.
  if (voice.port == kVoicePort) {
    if (SocketManager* sockets = Sockets()) sockets->CloseSocket(voice);
  }
  if (Xbox360VoiceChat* chat = Voice()) chat->UnregisterSession(this);
}

tl_uint32 TLWLD::Xbox360SystemLinkSession::DoCreate() {
  // Voice comes first, so a failure there ends the creation before the base has begun.
  const tl_uint32 voice = SetUpVoice();
  if (voice != kMatchingOk) return voice;
  return SystemLinkSession::DoCreate();
}

tl_uint32 TLWLD::Xbox360SystemLinkSession::DoJoin() {
  TLWL::WLSessionInfo target;
  CopyTargetSession(target);
  tl_uint8 blob[kSessionInformationSize];
  if (!ReadBlob(target, blob)) return kMatchingNoReply;
  {
    TLScopedLock lock(platformLock_);
    // The host's key pair has to be known to the platform before the base's join begins to talk to
    // the host. Registering and storing share one lock, so no reader sees the old pair in between.
    if (XNetRegisterKey(blob, blob + 8) != 0) return kMatchingNoPlayerOrHost;
    StoreKeys(blob, blob + 8);
  }
  const tl_uint32 result = SystemLinkSession::DoJoin();
  // The base's join may have got as far as CanCompleteJoin, so voice is undone as well as the
  // keys. The join's own result is what the caller gets.
  if (result != kMatchingOk) {
    TearDownVoice();
    UnregisterKeys();
  }
  return result;
}

tl_uint32 TLWLD::Xbox360SystemLinkSession::DoLeave() {
  TearDownVoice();
  const tl_uint32 result = SystemLinkSession::DoLeave();
  // The keys go last, so they are still registered while the base leaves the session.
  UnregisterKeys();
  return result;
}
