// The program's links of the online step to the game session manager: the step's session
// block (state, members by index, packets, joins and leaves) goes to the one
// ZarnSessionManagerImp, made when the online step first updates the session and destroyed
// at exit. The end-of-run report gains "session": the manager's state, phase, members,
// updates and the packet figures.
#include <cstring>
#include <vector>

#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

namespace {

// Counts UpdateSession calls across the whole run and is read only by ReportSession.
long g_sessionUpdates = 0;

// May be null until one of the Create calls below has run, so its callers test the result and fall
// back to a neutral answer.
ZarnSessionManagerImp* Session() { return ZarnSessionManagerImp::GetInstance(); }

// Turns a member handle into its current position in the manager's list: a handle equal to the
// second member's gives 1. No manager, an invalid handle or no match gives -1.
tl_int32 IndexOf(const TLWL::WLRefHandle& member) {
  ZarnSessionManagerImp* s = Session();
  if (!s || !member.IsValid()) return -1;
  for (tl_int32 i = 0; i < s->GetMemberCount(); ++i) {
    if (s->GetMember(i).Equals(member)) return i;
  }
  return -1;
}

class NetStepSessionLinks : public WorldStepLinks {
 public:
  tl_int32 GetSessionState() override { return Session() ? Session()->GetState() : 0; }
  tl_int32 GetSessionMode() override { return 0; }
  bool IsMultiplayHost() override { return Session() && Session()->IsMultiplayHost(); }
  bool IsMultiplayClient() override { return Session() && Session()->IsMultiplayClient(); }
  bool IsSessionActive() override { return Session() && Session()->IsSessionActive(); }
  void UpdateSession(tl_float32 dt) override {
    // Create, not Session, because this call may be the one that has to make the manager.
    ZarnSessionManagerImp::Create()->Update(dt);
    ++g_sessionUpdates;
  }
  tl_int32 GetMemberCount() override { return Session() ? Session()->GetMemberCount() : 0; }
  tl_int32 GetHostMember() override { return Session() ? IndexOf(Session()->GetHostHandle()) : -1; }
  tl_int32 GetMaxPlayers() override { return Session() ? Session()->GetMemberLimit() : 4; }
  bool IsAnnounceFlagSet() override { return Session() && Session()->GetPlayerDataMan() != nullptr; }
  bool SendPacketToAll(tl_uint32 size, tl_int32 kind, const void* payload) override {
    // The size is checked while still unsigned, so a huge value is refused here and cannot turn
    // negative in the cast.
    return Session() && size <= static_cast<tl_uint32>(kPacketMaxPayload) &&
           Session()->SendPacketToAll(kind, payload, static_cast<tl_int32>(size));
  }
  tl_int32 TakePacket(tl_int32 member, tl_int32 kind, void* buffer, tl_uint32 capacity) override {
    ZarnSessionManagerImp* s = Session();
    if (!s || member < 0 || member >= s->GetMemberCount()) return -1;
    tl_uint8 whole[kPacketMaxSize];
    const tl_int32 size = s->ReceivePacket(s->GetMember(member), kind, whole, kPacketMaxPayload);
    if (size <= 0) return -1;
    // Copies no more than the caller's capacity but returns the full size: a 100-byte packet with
    // capacity 64 copies 64 bytes and returns 100. A result above the capacity therefore means the
    // data was cut short.
    const tl_uint32 copied = static_cast<tl_uint32>(size) < capacity ? static_cast<tl_uint32>(size) : capacity;
    if (buffer && copied) std::memcpy(buffer, whole, copied);
    return size;
  }
  bool PopJoinedMember(tl_int32* member) override {
    // A null result pointer is refused before the take, so no member is taken without a place to
    // report it.
    if (!Session() || !member) return false;
    const TLWL::WLRefHandle ready = Session()->TakeReadyWaitingMember();
    *member = IndexOf(ready);
    // When no listed member matches, *member has already been set to -1 and the result is false.
    return *member >= 0;
  }
  tl_int32 GetRemotePlayerSlot(tl_int32 member) override {
    ZarnSessionManagerImp* s = Session();
    if (!s || member < 0 || member >= s->GetMemberCount()) return -1;
    return s->GetRemotePlayerSlot(s->GetMember(member));
  }
  void BeginLeaveSession() override {
    if (Session()) Session()->BeginLeaveSession();
  }
  void RequestHostSession(tl_int32 mapId, tl_float32 roomTimeout) override {
    // Hosting and joining also go through Create, so either request can make the manager before
    // the first update.
    ZarnSessionManagerImp::Create()->RequestHostSession(mapId, roomTimeout);
  }
  void RequestJoinSession() override { ZarnSessionManagerImp::Create()->JoinByMatching(); }
};

void ReportSession(ReportWriter& out) {
  ZarnSessionManagerImp* s = Session();
  out.BeginObject("session");
  // Tells a missing manager apart from one whose figures are really 0.
  out.Boolean("made", s != nullptr);
  out.Integer("updates", g_sessionUpdates);
  out.Integer("state", s ? s->GetState() : 0);
  out.Integer("phase", s ? s->GetPhase() : 0);
  out.Integer("members", s ? s->GetMemberCount() : 0);
  out.Boolean("multiplay", s && s->IsInMultiplay());
  out.Integer("storages", s ? s->GetStorageCount() : 0);
  out.Integer("queued_packets", s ? s->GetQueuedPacketCount() : 0);
  out.EndObject();
}

// Defined before the installer, so it is destroyed after it and the registered pointer stays valid
// until withdrawn.
NetStepSessionLinks g_netStepLinks;

struct NetLinksInstaller {
  NetLinksInstaller() {
    SetStepSessionLinks(&g_netStepLinks);
    AddReportContributor(60, &ReportSession);
  }
  ~NetLinksInstaller() {
    // The links are withdrawn before the manager they forward to is destroyed.
    SetStepSessionLinks(nullptr);
    ZarnSessionManagerImp::Destroy();
  }
} g_netLinksInstaller;

}  // namespace

}  // namespace NS_ZARN
