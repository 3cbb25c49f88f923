/*
 * Keeps, under one mutex, an ordered list of sessions keyed by pointer, each with a voice socket
 * and at most 16 talkers. A session is registered first and remote talkers are added to it
 * afterwards; an unknown key takes none. UpdateVoice drives the state: from idle, a non-empty list
 * starts the thread; in the running state the front of the list becomes the current session, or an
 * empty list resets the object. The two talker queries can answer true only for that current
 * session. ReceiveBuffer stands apart and reads nothing but its arguments.
 */
#include "ApplicationLibrary/Wickerline2/source/session/VoiceChat.h"

#include "ApplicationLibrary/Wickerline2/source/surveillance/Surveillance.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserPreference/TLRegistry.h"
#include "Platform/Live/XLive.h"

TLWLD::Xbox360VoiceChat::Xbox360VoiceChat() : Xbox360VoiceChat(GetConfiguration()->IsVoiceChatEnabled()) {}

TLWLD::Xbox360VoiceChat::Xbox360VoiceChat(bool enabled)
    : Thread("Wickerline VoiceChatWorking", 8192, 33333), enabled_(enabled) {}

// Stop runs before the lock is taken, as in UpdateVoice, so lock_ is not held while the thread is
// being stopped. Shutdown needs the lock and frees the records that are left.
TLWLD::Xbox360VoiceChat::~Xbox360VoiceChat() {
  Stop();
  TLScopedLock lock(lock_);
  Shutdown();
}

TLWLD::Xbox360VoiceChat::State TLWLD::Xbox360VoiceChat::GetState() {
  TLScopedLock lock(lock_);
  return state_;
}

tl_size TLWLD::Xbox360VoiceChat::GetSessionCount() {
  TLScopedLock lock(lock_);
  return sessions_.size();
}

// Answers 0 both for an unknown key and for a session without talkers.
tl_size TLWLD::Xbox360VoiceChat::GetMemberCount(const void* sessionKey) {
  TLScopedLock lock(lock_);
  for (SessionRecord* record : sessions_) {
    if (record->key == sessionKey) return record->members.size();
  }
  return 0;
}

// The caller holds lock_. sessions_ owns the records and current_ only points at one of them, so
// both are cleared together. Back in kIdle, a later registration lets UpdateVoice start the thread
// again.
void TLWLD::Xbox360VoiceChat::Shutdown() {
  // No engine exists in this program: nothing to unregister or release.
  engine_ = nullptr;
  for (SessionRecord* record : sessions_) TLDelete(record);
  sessions_.clear();
  current_ = nullptr;
  state_ = kIdle;
  localTalkerRegistered_ = false;
  remoteTalkerCount_ = 0;
}

bool TLWLD::Xbox360VoiceChat::RegisterSession(const void* sessionKey, const WLSocketDescriptor& voiceSocket) {
  TLScopedLock lock(lock_);
  if (!enabled_) return false;
  if (voiceSocket.kind != WLSocketDescriptor::kKindVoiceData) return false;
  for (tl_size i = 0; i < sessions_.size(); ++i) {
    if (sessions_[i]->key == sessionKey) {
      // A re-registered session moves to the end.
      SessionRecord* record = sessions_[i];
      // UpdateVoice takes the front as the current session, so order counts: with A, B in the
      // list, registering A again gives B, A. The record keeps its talkers.
      sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
      sessions_.push_back(record);  // room was there a moment ago
      return true;
    }
  }
  auto* record = new (alignof(SessionRecord), GetMiddlewareHeap()) SessionRecord();
  if (!record) return false;
  record->key = sessionKey;
  record->voiceSocket = voiceSocket;
  // Room for the talkers is made now so that AddTalker can append without allocating. If either
  // step fails, no list holds the record yet and it has to be deleted here.
  if (!TLWL::WLVectorReserve(record->members, kMaxMembers) || !TLWL::WLVectorAppend(sessions_, record)) {
    TLDelete(record);
    return false;
  }
  return true;
}

bool TLWLD::Xbox360VoiceChat::UnregisterSession(const void* sessionKey) {
  TLScopedLock lock(lock_);
  if (!enabled_) return true;
  for (tl_size i = 0; i < sessions_.size(); ++i) {
    SessionRecord* record = sessions_[i];
    if (record->key != sessionKey) continue;
    // current_ has to let go of the record before it is deleted below.
    if (record == current_) {
      remoteTalkerCount_ = 0;  // the remote talkers go with the current session
      current_ = nullptr;
    }
    sessions_.erase(sessions_.begin() + static_cast<std::ptrdiff_t>(i));
    TLDelete(record);
    break;
  }
  // An unknown key answers true as well, so the call can be repeated.
  return true;
}

// Sign-in status 0 refuses. Any other status but 2, or a missing user index, permits without a
// look at the privileges. With status 2 the general communications privilege permits anyone with a
// platform id; without it, the friends-only privilege permits a member the platform confirms as a
// friend. A privilege that can't be read counts as not granted.
bool TLWLD::Xbox360VoiceChat::IsPermitted(const TLWL::WLRefHandle& member) {
  PlayerData* data = member.GetReferent();
  if (!data || data->GetPlatformUserId() == 0) return false;
  TLUP::TLRegistry* registry = GetCurrentUserRegistry();
  tl_int32 status = 0;
  if (!registry || !registry->GetInt("User.SigninStatus", &status) || status == 0) return false;
  const tl_int32 userIndex = GetUserIndex();
  if (userIndex == -1 || status != 2) return true;
  bool communications = false;
  if (registry->GetBool("User.Privilege.Communications", &communications) && communications) return true;
  bool friendsOnly = false;
  if (!registry->GetBool("User.Privilege.CommunicationsFriendsOnly", &friendsOnly) || !friendsOnly) return false;
  const XUID id = data->GetPlatformUserId();
  BOOL isFriend = FALSE;
  return XUserAreUsersFriends(static_cast<DWORD>(userIndex), &id, 1, &isFriend, nullptr) == ERROR_SUCCESS && isFriend;
}

bool TLWLD::Xbox360VoiceChat::AddTalker(const void* sessionKey, const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!enabled_) return false;
  if (member.GetPlayerDataFlag()) return true;  // the local player: accepted, not added
  if (!IsPermitted(member)) return false;
  bool taken = false;
  // A full session is passed over, which leaves the answer false. Duplicates are not looked for: a
  // member added twice takes two places and needs two removals.
  for (SessionRecord* record : sessions_) {
    if (record->key != sessionKey || record->members.size() >= kMaxMembers) continue;
    record->members.push_back(member);  // reserved for 16
    taken = true;
  }
  return taken;
}

void TLWLD::Xbox360VoiceChat::RemoveTalker(const void* sessionKey, const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!enabled_ || member.GetPlayerDataFlag()) return;
  for (SessionRecord* record : sessions_) {
    if (record->key != sessionKey) continue;
    for (tl_size i = 0; i < record->members.size(); ++i) {
      // Talkers are matched by referent. Removing a from a, b, c leaves c, b, so the order of the
      // list is not kept.
      if (record->members[i].GetReferent() == member.GetReferent()) {
        // The last handle takes the freed place.
        record->members[i] = record->members.back();
        record->members.pop_back();
        break;
      }
    }
  }
}

bool TLWLD::Xbox360VoiceChat::IsTalking(const void* sessionKey, const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!enabled_ || !current_ || current_->key != sessionKey || !engine_) return false;
  (void)member;
  return false;  // the engine's talking queries: no engine here
}

bool TLWLD::Xbox360VoiceChat::IsTalkerRegistered(const void* sessionKey, const TLWL::WLRefHandle& member) {
  TLScopedLock lock(lock_);
  if (!enabled_ || !current_ || current_->key != sessionKey) return false;
  PlayerData* data = member.GetReferent();
  if (!data) return false;
  const tl_uint64 id = data->GetPlatformUserId();
  XUSER_SIGNIN_INFO signIn{};
  // The local user is never in remoteTalkers_ by way of AddTalker, so the member's id is compared
  // with the signed-in user's id first.
  if (id != 0 && XUserGetSigninInfo(static_cast<DWORD>(GetUserIndex()), 0, &signIn) == ERROR_SUCCESS &&
      signIn.xuid == id) {
    return true;
  }
  for (tl_int32 i = 0; i < remoteTalkerCount_ && i < 16; ++i) {
    if (remoteTalkers_[i] == id) return true;
  }
  return false;
}

void TLWLD::Xbox360VoiceChat::UpdateVoice() {
  // The request is taken and cleared under the lock but acted on after the block, so Stop runs
  // with lock_ released.
  bool stop = false;
  {
    TLScopedLock lock(lock_);
    if (!enabled_) return;
    if (state_ == kIdle && !sessions_.empty()) {
      if (Start()) {
        state_ = kWorkerStarted;
      } else {
        Shutdown();
      }
    } else if (state_ == kRunning) {
      if (sessions_.empty()) {
        Shutdown();
      } else {
        current_ = sessions_.front();
      }
    }
    stop = stopRequested_;
    stopRequested_ = false;
  }
  if (stop) Stop();
}

tl_uint32 TLWLD::Xbox360VoiceChat::ReceiveBuffer(tl_uint64 userId, const tl_uint8* bytes, tl_uint32 size) {
  (void)userId;
  if (!bytes) return 0;
  tl_uint32 packets = 0;
  tl_uint32 at = 0;
  // at never passes size, so the unsigned subtraction can't wrap. With 8 bytes holding lengths 2
  // and 5, the first packet ends at 5 and is counted; the second header moves at to 8, where 5 is
  // more than the 0 bytes left, and the answer is 1.
  while (size - at > 2) {
    const tl_uint32 length = bytes[at + 1] | (tl_uint32(bytes[at + 2]) << 8);
    at += 3;
    if (length > size - at) break;
    // The packet body would go to the engine under the member's user id.
    at += length;
    ++packets;
  }
  return packets;
}
