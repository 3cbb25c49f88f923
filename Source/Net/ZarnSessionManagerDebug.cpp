// The session manager's debug page "Network": its state and figures, the packets taken
// by kind, leaving the session, the auto-matching switch and the three event flags.
#include <cwchar>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/ZarnSessionManagerImp.h"

namespace NS_ZARN {

// The manager's destructor reaches this through a forward declaration in its own file, so the
// signature must stay the same in both places.
void RemoveSessionDebugPage(DbgMenuNode*& page) { DbgMenuRemoveOwned(page); }

// Holds the row callbacks in pairs: an Update that reacts to input and a Draw that prints, both
// given the manager and the number passed at registration.
struct SessionManagerDebugPage {
  using Manager = ZarnSessionManagerImp;

  static const tl_wchar* OnOff(bool on) { return on ? u"ON" : u"OFF"; }
  static bool Decided(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kDecide) != 0; }

  static const tl_wchar* StateName(tl_int32 state) {
    static const tl_wchar* const kNames[] = {u"None",          u"TryToCreate", u"FailedToCreate",
                                             u"Host",          u"TryToJoin",   u"FailedToJoin",
                                             u"Client",        u"OnLeaveSession", u"FailedToLeave"};
    // Names are found by position, so their order must follow the state numbers: 3 gives Host,
    // while 9 or -1 gives the question mark instead of reading past the array.
    return state >= 0 && state <= 8 ? kNames[state] : u"?";
  }

  static void DrawState(Manager* m, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"State : %s(%d)  Member Limit : %d", StateName(m->state_), m->state_, m->memberLimit_);
    draw.PrintLineF(u"SignIn : %s  Lock : %s  Network System : %d", OnOff(GetSessionMiddleware().IsSignedIn()),
                    OnOff(m->lock_ != 0), m->networkStatus_);
  }

  static void DrawCounts(Manager* m, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"Member : %d  PacketStorage : %d  Waiting : %d  RetryPacket : %d", m->GetMemberCount(),
                    m->GetStorageCount(), m->GetWaitingCount(), m->GetQueuedPacketCount());
    // The byte figures are the totals Update copied at its last traffic window, not running
    // counts. Summon is the number of slot bindings, which includes members still waiting.
    draw.PrintLineF(u"Send : %d Byte/s  Recieve : %d Byte/s  Summon : %d", m->sentLastSecond_, m->receivedLastSecond_,
                    static_cast<tl_int32>(m->bindings_.size()));
  }

  static void DrawTimers(Manager* m, DbgMenuDraw& draw, tl_int32) {
    // This row shows roomVanishTimer_, the countdown OnMemberLeft starts at 10, and not
    // roomTimeout_. Zero or less means it is not running.
    draw.PrintLineF(u"Room Timeout Timer : %f(秒)", static_cast<double>(m->roomVanishTimer_));
    draw.PrintLineF(u"ForceJoin Timer : %f(秒)", static_cast<double>(m->forceJoinTimer_));
  }

  static void DrawPlayers(Manager* m, DbgMenuDraw& draw, tl_int32) {
    TLString id;
    m->GetLocalOnlineIdText(id);
    draw.PrintLineF(u"Local Player : %s", id.empty() ? u"---" : id.c_str());
    // Only slots 0 to 2 are listed. A member bound to the fallback slot 3 is counted in DrawCounts
    // but has no line here.
    for (tl_int32 slot = 0; slot < 3; ++slot) {
      const Manager::SlotBinding* bound = nullptr;
      for (const Manager::SlotBinding& b : m->bindings_) {
        if (b.slot == slot) bound = &b;
      }
      if (bound) {
        draw.PrintLineF(u"Remote Player[%d] : PlayerNo %d", slot, bound->playerNumber);
      } else {
        draw.PrintLineF(u"Remote Player[%d] : ---", slot);
      }
    }
  }

  static void DrawKind(Manager* m, DbgMenuDraw& draw, tl_int32 kind) {
    // Counts packets that ReceivePacket has handed out, not those still in storage, and the size
    // includes each packet's header.
    draw.PrintLineF(u"PacketType[%02d] :  Count[%2d]  TotalSize[%8d]Byte", kind, m->GetReceivedKindCount(kind),
                    m->GetReceivedKindBytes(kind));
  }

  static void UpdateLeave(Manager* m, const DbgMenuInput& input, tl_int32) {
    if (Decided(input)) m->BeginLeaveSession();
  }
  static void DrawLeave(Manager*, DbgMenuDraw& draw, tl_int32) { draw.PrintLineF(u"Leave Session"); }

  static void UpdateAutoMatching(Manager* m, const DbgMenuInput& input, tl_int32) {
    if (Decided(input)) m->debugAutoMatching_ = m->debugAutoMatching_ ? 0 : 1;
  }
  static void DrawAutoMatching(Manager* m, DbgMenuDraw& draw, tl_int32) {
    draw.PrintLineF(u"Debug AutoMatching 【%s】", OnOff(m->debugAutoMatching_ != 0));
  }

  static tl_uint8& EventFlag(Manager* m, tl_int32 which) {
    // Returns a reference so that the test row reads and raises the very same byte. The order must
    // match kLabels in DrawEventTest.
    return which == 0 ? m->connectionLostRaised_ : which == 1 ? m->signOutRaised_ : m->signInChangeRaised_;
  }
  static void UpdateEventTest(Manager* m, const DbgMenuInput& input, tl_int32 which) {
    // Raises the flag directly, without a middleware event or connectionLostPending_, and pressing
    // again does not lower it.
    if (Decided(input)) EventFlag(m, which) = 1;
  }
  static void DrawEventTest(Manager* m, DbgMenuDraw& draw, tl_int32 which) {
    static const tl_wchar* const kLabels[3] = {u"Test ConnectionLost", u"Test SignOut", u"Test SignInChange"};
    draw.PrintLineF(u"%s 【%s】", kLabels[which], OnOff(EventFlag(m, which) != 0));
  }
};

void ZarnSessionManagerImp::BuildDebugPage(DbgMenuNode* root) {
  using Page = SessionManagerDebugPage;
  // A page already built is left alone, so a second call adds no duplicate rows. If the label node
  // cannot be made, debugPage_ stays null and a later call may try again.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"Network");
  if (!debugPage_) return;
  // Rows with a null update are display only. Each row is registered with this manager, which is
  // why the destructor removes the page before anything else.
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, nullptr, &Page::DrawState, 0);
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, nullptr, &Page::DrawCounts, 0);
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, nullptr, &Page::DrawTimers, 0);
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, nullptr, &Page::DrawPlayers, 0);
  if (DbgMenuNode* kinds = AddDbgMenuStaticLabelNode(debugPage_, u"Recieve Paket Info")) {
    for (tl_int32 kind = 0; kind < kPacketKinds; ++kind) {
      AddDbgMenuCallbackItem<ZarnSessionManagerImp>(kinds, this, nullptr, &Page::DrawKind, kind);
    }
  }
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, &Page::UpdateLeave, &Page::DrawLeave, 0);
  AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, &Page::UpdateAutoMatching, &Page::DrawAutoMatching, 0);
  for (tl_int32 i = 0; i < 3; ++i) {
    AddDbgMenuCallbackItem<ZarnSessionManagerImp>(debugPage_, this, &Page::UpdateEventTest, &Page::DrawEventTest, i);
  }
}

}  // namespace NS_ZARN
