// The target bank: the one list of characters every targeting system looks for targets
// among (the active player characters and the active characters of the current world
// block), rebuilt every few seconds, and the refresh scheduler that spreads the targeting
// systems' rebuilds over the frames.
//
// The scheduler is a ring of 100 one-frame slots (1/30 s) counting the rebuilds booked
// into each; the slot at the cursor is the current frame. A booking goes into the slot
// its interval reaches, or, when that holds the maximum already, into the first later slot
// with room (100 probes at most), and answers the interval to use. A full ring books
// nothing and answers the interval + 100/30 s. Disabled, it books every rebuild where its
// interval falls (counters saturate at 255).
//
// One instance for the game, made by the in-game flow's set-up (Create) and deleted when
// the flow ends. One thread: the frame step after the world character manager's update,
// and the character pass that reads the list and books rebuilds.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class DbgMenuItemNode;
class DbgMenuNode;

class RefreshScheduler {
 public:
  enum : tl_int32 { kSlots = 100 };
  static constexpr tl_float32 kFrame = 1.0f / 30.0f;

  // The current frame ends: its slot clears and the cursor moves on.
  void Step();
  // Books a rebuild due in `interval` seconds; the interval to use.
  tl_float32 ScheduleRefresh(tl_float32 interval);

  tl_uint8 GetSlot(tl_int32 i) const { return i >= 0 && i < kSlots ? slots_[i] : 0; }
  tl_int32 GetCursor() const { return cursor_; }

  tl_uint8 maxPerSlot = 3;  // 1..100
  bool disabled = false;
  DbgMenuItemNode* debugNode = nullptr;  // "Time Schedular", in the bank's page

 private:
  tl_uint8 slots_[kSlots] = {};
  tl_int32 cursor_ = 0;
};

class TargetBankManImpl {
 public:
  // The one bank, made when absent, with its page "TargetBankMan" under the game's debug
  // parent (when there is one); Destroy takes the page down first.
  static TargetBankManImpl* Create();
  static void Destroy();
  static TargetBankManImpl* GetInstance();

  // One frame: the scheduler steps; once the rebuild interval has passed since the last
  // rebuild (at once after construction) the list is made again.
  void Update(tl_float32 dt);
  const std::vector<ChrIns*>& GetCharacters() const { return characters_; }
  // Takes the character out of the list (a character's teardown), keeping the order.
  void RemoveCharacter(const ChrIns* chr);
  // The list replaced until the next rebuild (tests and debug commands).
  void ReplaceCharacters(const std::vector<ChrIns*>& list) { characters_ = list; }
  tl_float32 ScheduleRefresh(tl_float32 interval) { return scheduler_.ScheduleRefresh(interval); }
  RefreshScheduler& GetScheduler() { return scheduler_; }
  tl_int32 GetRebuildCount() const { return rebuilds_; }

  // The page "TargetBankMan" (the interval, the time since the rebuild, the list ten
  // characters a page) with the scheduler's page "Time Schedular".
  void BuildDebugPage(DbgMenuNode* parent);
  void RemoveDebugPage();
  DbgMenuItemNode* GetDebugPage() const { return debugNode_; }
  // The list view's page: 0 next and 1 previous with wrap-around over 0..count / 10, 2 next
  // and 3 previous held inside it, 4 back to 0.
  enum : tl_int32 { kPageNext, kPagePrevious, kPageNextClamped, kPagePreviousClamped, kPageFirst };
  void StepDebugPage(tl_int32 command);

  tl_float32 rebuildInterval = 5.0f;
  tl_float32 sinceRebuild = 5.0f;
  tl_int32 debugPageNumber = 0;

 private:
  TargetBankManImpl() = default;
  void Rebuild();

  std::vector<ChrIns*> characters_;
  RefreshScheduler scheduler_;
  tl_int32 rebuilds_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
  static TargetBankManImpl* instance_;
};

}  // namespace NS_ZARN
