/*
 * Joins a lobby, lets its members choose one another over several search rounds, asks the owning
 * step to connect to those that chose this player, and leaves again. A state table drives it:
 * register for events, pass six states, join, wait, repeat rounds, leave, wait and end; a visit
 * that met nobody starts over at state 1. The event callback queues copies under a lock, and the
 * waiting states process them later without it. Answers are paired with requests by tag, so the
 * listener is registered before the join and removed before the step goes.
 */
#include <atomic>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(ZarnNetLobbyStep);

namespace {

// Tags of the lobby steps and their searches: a range of their own.
std::atomic<tl_uint32> g_nextLobbyTag{0x4C420000u};

// OnEvent tests 40 to 44 as one range and ProcessEvents indexes lists_ with the kind minus 40, so
// these numbers must stay consecutive: kLobbyList, 42, lands in lists_[2].
constexpr tl_int32 kServerList = 40;
constexpr tl_int32 kWorldList = 41;
constexpr tl_int32 kLobbyList = 42;
constexpr tl_int32 kJoined = 43;
constexpr tl_int32 kLeft = 44;
constexpr tl_int32 kSearched = 45;

bool SameMember(const tl_uint8* a, const tl_uint8* b) { return std::memcmp(a, b, 16) == 0; }

bool IsNoMember(const tl_uint8* id) {
  for (tl_int32 i = 0; i < 16; ++i) {
    if (id[i]) return false;
  }
  return true;
}

}  // namespace

// state_ is the index into this table and the handlers assign it as plain numbers, so moving an
// entry breaks them: 7 joins, 10 starts a round, 12 leaves, 14 ends.
const ZarnNetLobbyStep::StateFunction ZarnNetLobbyStep::kStates[kTableSize] = {
    &ZarnNetLobbyStep::Register,  &ZarnNetLobbyStep::Pass,       &ZarnNetLobbyStep::Pass,
    &ZarnNetLobbyStep::Pass,      &ZarnNetLobbyStep::Pass,       &ZarnNetLobbyStep::Pass,
    &ZarnNetLobbyStep::Pass,      &ZarnNetLobbyStep::Join,       &ZarnNetLobbyStep::WaitJoin,
    &ZarnNetLobbyStep::StartVisit, &ZarnNetLobbyStep::Round,     &ZarnNetLobbyStep::WaitRound,
    &ZarnNetLobbyStep::Leave,     &ZarnNetLobbyStep::WaitLeave,  &ZarnNetLobbyStep::End};

// One tag serves both the join and the leave, whose answers differ by kind, and each search gets
// its own. Search 0 collects candidates; the others look for members that chose this player.
ZarnNetLobbyStep::ZarnNetLobbyStep(ZarnNetConnectManStep* owner, tl_uint8 channel)
    : Step(kStates, kTableSize), owner_(owner), channel_(channel), tag_(g_nextLobbyTag.fetch_add(1)) {
  if (owner_) owner_->AddReference();
  for (tl_int32 i = 0; i < kSearchCount; ++i) {
    searches_[i].tag = g_nextLobbyTag.fetch_add(1);
    searches_[i].candidate = i == 0;
    searches_[i].chooser = i != 0;
  }
  ResetOwnProfile();
  BuildDebugPage();
}

ZarnNetLobbyStep::~ZarnNetLobbyStep() {
  // The page's items point to this step and its fields, so they go while these still exist.
  RemoveDebugPage();
  // The listener goes first: no event refers to the step afterwards.
  if (listening_) ZarnNetStepServices::Get().RemoveListener(&OnEvent, this);
  listening_ = false;
  ReleaseLobby();
  {
    TLScopedLock lock(lock_);
    incoming_.clear();
  }
  working_.clear();
  candidates_.clear();
  choosers_.clear();
  // Balances the constructor's AddReference, which keeps the owner alive for
  // RequestLobbyConnection.
  if (owner_) Task::Release(owner_);
  owner_ = nullptr;
}

const tl_uint8* ZarnNetLobbyStep::OwnId() const {
  ZarnNetManImp* manager = ZarnNetManImp::GetInstance();
  return manager ? manager->ownNetId : noId_;
}

void ZarnNetLobbyStep::ReleaseLobby() {
  if (!lobby_) return;
  lobby_->Release();
  lobby_ = nullptr;
}

void ZarnNetLobbyStep::ResetOwnProfile() {
  own_ = ZarnNetLobbyMemberProfile();
  // The tag sits in the low 6 bits and the channel in the 4 above them: channel 3 adds 3 << 6 =
  // 0xC0, and BuildAttributes gets 3 back with (value >> 6) & 0x0F.
  own_.tagChannel = static_cast<tl_uint16>(kProfileTag | ((channel_ & 0x0F) << 6));
}

bool ZarnNetLobbyStep::BuildAttributes(const ZarnNetLobbyMemberProfile& profile, const tl_uint8 ownId[16],
                                       tl_uint8 channel, bool inLobby, ZarnNetProfile& out) {
  (void)channel;
  out.clear();
  // The chain stops at the first value that cannot be set and the loop below is then skipped, so
  // after a false return out may be partly filled.
  bool ok = AddProfileMatchPair(out) && SetProfileInt32(out, 0x1000000Cu, profile.tagChannel & 0x3F) &&
            SetProfileInt32(out, 0x1000000Du, (profile.tagChannel >> 6) & 0x0F) &&
            SetProfileBytes16(out, 0x2000000Eu, 0x2000000Fu, ownId) && SetProfileInt32(out, 0x10000011u, profile.a) &&
            SetProfileInt32(out, 0x10000012u, profile.b) && SetProfileInt32(out, 0x10000013u, profile.c) &&
            SetProfileInt32(out, 0x10000014u, profile.d);
  for (tl_int32 i = 0; ok && i < 3; ++i) {
    ok = SetProfileBytes16(out, kTargetKeys[i][0], kTargetKeys[i][1], profile.targets[i]);
  }
  return ok && SetProfileInt32(out, kInLobbyKey, inLobby ? 1 : 0);
}

// Kind 1 asks by tag and channel alone; kinds 2 to 4 add the own id, to be matched with the
// members' first, second or third target. Round passes the search index plus one.
bool ZarnNetLobbyStep::BuildQuery(tl_int32 kind, const tl_uint8 ownId[16], tl_uint8 channel, ZarnNetProfile& out) {
  out.clear();
  bool ok = AddProfileMatchPair(out) && SetProfileInt32(out, kQueryTagKey, kProfileTag) &&
            SetProfileInt32(out, kQueryChannelKey, channel);
  if (ok && kind >= 2) ok = SetProfileBytes16(out, kQueryIdKeys[0], kQueryIdKeys[1], ownId);
  return ok && SetProfileInt32(out, kQueryKindKey, kind);
}

// Missing numbers get defaults, -1 for a and 0 for b to d. The tag and channel come from the
// caller, not from the entry.
void ZarnNetLobbyStep::ReadProfile(const ZarnNetProfile& values, tl_uint16 tagChannel,
                                   ZarnNetLobbyMemberProfile& out) {
  out = ZarnNetLobbyMemberProfile();
  out.a = GetProfileInt32(values, 0x10000011u, -1);
  out.b = static_cast<tl_int16>(GetProfileInt32(values, 0x10000012u, 0));
  out.c = static_cast<tl_int16>(GetProfileInt32(values, 0x10000013u, 0));
  out.d = static_cast<tl_int16>(GetProfileInt32(values, 0x10000014u, 0));
  out.tagChannel = tagChannel;
  for (tl_int32 i = 0; i < 3; ++i) GetProfileBytes16(values, kTargetKeys[i][0], kTargetKeys[i][1], out.targets[i]);
}

bool ZarnNetLobbyStep::Publish(bool inLobby) {
  ZarnNetProfile attributes;
  if (!BuildAttributes(own_, OwnId(), channel_, inLobby, attributes)) return false;
  return lobby_ && lobby_->SetAttributes(attributes);
}

// Picks out this step's events by tag and queues copies; the states do the work later. The result
// is false for own and foreign events alike.
bool ZarnNetLobbyStep::OnEvent(const TLWL::WLEvent* event, void* user) {
  auto* self = static_cast<ZarnNetLobbyStep*>(user);
  if (!event || !self) return false;
  const tl_int32 kind = event->GetKind();
  bool mine = false;
  if (kind >= kServerList && kind <= kLeft) {
    mine = event->GetTag() == self->tag_;
  } else if (kind == kSearched) {
    for (const Search& s : self->searches_) mine = mine || event->GetTag() == s.tag;
  }
  if (!mine) return false;
  TLScopedLock lock(self->lock_);
  if (!TLWL::WLVectorAppend(self->incoming_, *event)) TLTrace("ZarnNetLobbyStep: event %d dropped\n", kind);
  return false;
}

void ZarnNetLobbyStep::HandleResult(const Search& search, const TLWL::WLEvent& event) {
  if (!event.GetResult()) return;
  const tl_uint8* ownId = OwnId();
  for (const TLWL::WLLobbyEntry& entry : event.GetLobbyResults()) {
    Member member;
    GetProfileOnlineId(entry.GetValues(), member.id);
    // A member without a name cannot be asked for; the player is not its own peer.
    if (IsNoMember(member.id) || SameMember(member.id, ownId)) continue;
    ReadProfile(entry.GetValues(), own_.tagChannel, member.profile);
    if (search.candidate) {
      if (candidates_.size() >= static_cast<tl_size>(kMaxCandidates)) continue;
      bool held = false;
      for (const Member& m : candidates_) held = held || SameMember(m.id, member.id);
      if (!held) TLWL::WLVectorAppend(candidates_, member);
    } else if (search.chooser) {
      bool chose = false;
      // The profile itself is checked, whatever the query asked for: a member counts as a chooser
      // only if one of its targets is the own id.
      for (const auto& target : member.profile.targets) chose = chose || SameMember(target, ownId);
      bool held = false;
      for (const Member& m : choosers_) held = held || SameMember(m.id, member.id);
      if (!chose || held) continue;
      if (choosers_.size() >= kMaxChoosers) {
        TLTrace("ZarnNetLobbyStep: a chooser dropped, the list is full\n");
        continue;
      }
      TLWL::WLVectorAppend(choosers_, member);
    }
  }
  // Target slot i takes candidate i and keeps it once its first byte is set. With two candidates,
  // slots 0 and 1 are filled and slot 2 waits for a third. The publish below makes the choice
  // visible to the members chosen.
  for (tl_size i = 0; i < 3 && i < candidates_.size(); ++i) {
    if (own_.targets[i][0] == 0) std::memcpy(own_.targets[i], candidates_[i].id, 16);
  }
  Publish(true);
}

void ZarnNetLobbyStep::ProcessEvents() {
  {
    // The lock covers just the move to working_. HandleResult calls into the lobby, and events
    // arriving meanwhile can still be queued.
    TLScopedLock lock(lock_);
    for (const TLWL::WLEvent& e : incoming_) TLWL::WLVectorAppend(working_, e);
    incoming_.clear();
  }
  for (const TLWL::WLEvent& e : working_) {
    switch (e.GetKind()) {
      case kServerList:
      case kWorldList:
      case kLobbyList: {
        ListResult& list = lists_[e.GetKind() - kServerList];
        if (!list.requested) break;
        list.requested = false;
        if (e.GetResult()) list.result = e;
        break;
      }
      // The answer ends the wait whether or not the join succeeded; WaitJoin then asks the lobby
      // itself.
      case kJoined: joinPending_ = false; break;
      case kLeft: leavePending_ = false; break;
      case kSearched:
        for (Search& s : searches_) {
          if (s.tag != e.GetTag() || !s.pending) continue;
          // Cleared for a failed search too, otherwise WaitRound would wait forever.
          s.pending = false;
          if (!e.GetResult()) {
            TLTrace("ZarnNetLobbyStep: a member search failed\n");
          } else if (!e.GetLobbyResults().empty()) {
            TLTrace("ZarnNetLobbyStep: a member search listed %u members\n",
                    static_cast<tl_uint32>(e.GetLobbyResults().size()));
          }
          HandleResult(s, e);
        }
        break;
      default: break;
    }
  }
  working_.clear();
}

void ZarnNetLobbyStep::Register(float, TaskItem*) {
  if (!listening_) ZarnNetStepServices::Get().AddListener(&OnEvent, this);
  listening_ = true;
  state_ = 1;
  changed_ = 1;
}

// Serves states 1 to 6, moving on by one each time until Join at 7.
void ZarnNetLobbyStep::Pass(float, TaskItem*) {
  ++state_;
  changed_ = 1;
}

void ZarnNetLobbyStep::Join(float, TaskItem*) {
  ResetOwnProfile();
  // On a repeated visit the lobby of the last one is still held, since leaving does not release
  // it.
  ReleaseLobby();
  lobby_ = ZarnNetStepServices::Get().CreateLobby();
  ZarnNetProfile attributes;
  if (!lobby_ || !BuildAttributes(own_, OwnId(), channel_, true, attributes) || !lobby_->Join(attributes, tag_)) {
    state_ = 14;
    return;
  }
  // Setting the flag after the call loses no early answer: OnEvent only queues it, and WaitJoin
  // processes the queue later.
  joinPending_ = true;
  state_ = 8;
}

void ZarnNetLobbyStep::WaitJoin(float, TaskItem*) {
  ProcessEvents();
  if (joinPending_) return;
  state_ = lobby_ && lobby_->IsJoined() ? 9 : 14;
  changed_ = 1;
}

void ZarnNetLobbyStep::StartVisit(float, TaskItem*) {
  accessesLeft = maxAccesses;
  // The timer starts full, so the first round waits restTime as well.
  accessTimer = restTime;
  state_ = 10;
}

void ZarnNetLobbyStep::Round(float dt, TaskItem*) {
  accessTimer -= dt;
  if (accessTimer > 0.0f) return;
  accessTimer = restTime;
  --accessesLeft;
  Publish(true);
  const tl_uint8* ownId = OwnId();
  for (tl_int32 i = 0; i < kSearchCount; ++i) {
    ZarnNetProfile query;
    if (!lobby_ || !BuildQuery(i + 1, ownId, channel_, query) ||
        !lobby_->SearchMembers(query, kSearchMaximum, searches_[i].tag)) {
      // A search that is not taken ends the visit. Those started before it stay pending, and
      // WaitRound still waits for their answers.
      endRequest = true;
      break;
    }
    searches_[i].pending = true;
  }
  state_ = 11;
  changed_ = 1;
}

void ZarnNetLobbyStep::WaitRound(float, TaskItem*) {
  ProcessEvents();
  for (const Search& s : searches_) {
    if (s.pending) return;
  }
  if (endRequest) {
    state_ = 12;
    return;
  }
  // With maxAccesses 3 the rounds leave 2, 1 and 0: the first two go back to Round, the third goes
  // on to the result.
  if (accessesLeft > 0) {
    state_ = 10;
    return;
  }
  noCandidates = candidates_.empty() && choosers_.empty();
  // The chosen side asks for the connection. Candidates get no request here; one running the same
  // step finds this player among its own choosers.
  for (const Member& m : choosers_) {
    if (owner_) owner_->RequestLobbyConnection(m.id);
  }
  state_ = 12;
}

void ZarnNetLobbyStep::Leave(float, TaskItem*) {
  // An emptied profile with the in-lobby value 0 is published before leaving, so member searches,
  // which ask for 1, no longer match it. Tag and channel stay.
  ZarnNetLobbyMemberProfile cleared;
  cleared.tagChannel = own_.tagChannel;
  ZarnNetProfile attributes;
  if (lobby_ && BuildAttributes(cleared, OwnId(), channel_, false, attributes)) lobby_->SetAttributes(attributes);
  if (!lobby_ || !lobby_->Leave(tag_)) {
    state_ = 14;
    return;
  }
  leavePending_ = true;
  state_ = 13;
}

void ZarnNetLobbyStep::WaitLeave(float, TaskItem*) {
  ProcessEvents();
  if (leavePending_) return;
  // If nobody was met and no end was asked for, a new visit starts at state 1. Both member lists
  // are empty then, so Join has none to clear.
  if (endRequest || !noCandidates) {
    state_ = 14;
    changed_ = 1;
    return;
  }
  noCandidates = false;
  state_ = 1;
}

void ZarnNetLobbyStep::End(float, TaskItem*) {
  if (listening_) ZarnNetStepServices::Get().RemoveListener(&OnEvent, this);
  listening_ = false;
  state_ = -1;
}

}  // namespace NS_ZARN
