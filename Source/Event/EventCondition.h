// The condition groups of an event instance: every test an instruction files is an
// EventCondition under a numbered group of the instance's EventConditionSet. Group 0 is
// the main group the instance waits on; 1 to 8 are AND groups and -1 to -8 OR groups,
// whose satisfied state is latched into the instance's 16-bit mask (AND group n: bit
// n - 1; OR group -n: bit 7 + n). A number outside -8..8 files nothing.
//
// Groups are kept newest first; a group updates its conditions in insertion order. The
// effective result of a condition is its forced result while its force bit is set.
// Main thread only, inside the event manager's update.
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class ZarnEventIns;

class EventCondition {
 public:
  static constexpr tl_uint8 kDebugForce = 0x01;
  static constexpr tl_uint8 kDebugForcedResult = 0x02;

  EventCondition() {}
  EventCondition(const EventCondition&) = delete;
  EventCondition& operator=(const EventCondition&) = delete;
  // Gives back its debug node.
  virtual ~EventCondition();
  // Runs the test and writes the result. The base does nothing.
  virtual void Update(tl_float32 dt, ZarnEventIns* instance) { (void)dt, (void)instance; }

  // ---- the debug page: a class with a caption hangs a label node under its group's node
  // ("<caption>:[○]..." with the effective result and the class's fields), with the two
  // force switches beneath it; a class without one (null) has no node.
  virtual const tl_wchar* GetDebugCaption() const { return nullptr; }
  // The bracketed fields after the result sign (none in the base).
  virtual void AppendDebugFields(std::u16string& text) const { (void)text; }
  // Detaches first; nothing without a parent or a caption.
  void AttachDebugNode(DbgMenuItemNode* parent);
  void DetachDebugNode();
  std::u16string GetDebugLabel() const;
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  bool GetEffectiveResult() const {
    return (debugFlags & kDebugForce) ? (debugFlags & kDebugForcedResult) != 0 : (result & 1) != 0;
  }
  void SetResult(bool on) { result = static_cast<tl_uint8>((result & ~1u) | (on ? 1u : 0u)); }
  // The debug menu's two switches.
  void SetForced(bool force, bool forcedResult) {
    debugFlags = static_cast<tl_uint8>((force ? kDebugForce : 0) | (forcedResult ? kDebugForcedResult : 0));
  }

  EventCondition* next = nullptr;
  tl_uint8 result = 0;
  tl_int8 groupNumber = 0;
  tl_int32 identifier = -1;
  tl_uint8 debugFlags = 0;

 private:
  DbgMenuItemNode* debugNode_ = nullptr;
};

// The debug text of a comparison code ("=", "!=", ">", "<", ">=", "<="; "謎" for others).
const tl_wchar* EventCompareText(tl_int32 code);

class EventConditionGroup {
 public:
  explicit EventConditionGroup(tl_int8 n) : number(n) {}
  EventConditionGroup(const EventConditionGroup&) = delete;
  EventConditionGroup& operator=(const EventConditionGroup&) = delete;
  virtual ~EventConditionGroup() {}
  virtual void Update(tl_float32 dt, ZarnEventIns* instance);

  tl_int8 number;
  EventCondition* first = nullptr;
  EventConditionGroup* next = nullptr;
  DbgMenuItemNode* debugNode = nullptr;
};

struct EventConditionSet {
  EventConditionGroup* first = nullptr;
  tl_int32 progressIndex = -1;
  tl_int32 syncedIndex = -1;
  // The "EventCondition" node under the instance's debug node, or null; every group made
  // while it exists gets its label node there.
  DbgMenuItemNode* debugParent = nullptr;
};

// The group's label: "[%s]:[%s]:[%d/%d]" with its name ("実行条件", "AND%d", "OR%d"), "○"
// when it evaluates true and "×" when not, its true and its whole condition counts.
std::u16string EventGroupLabel(const EventConditionGroup& group);
// Hangs the set's "EventCondition" node under the instance node (nothing without one).
void AttachSetDebugNode(EventConditionSet& set, DbgMenuItemNode* instanceNode);
// Gives back every group's node and the set's node.
void DetachSetDebugNodes(EventConditionSet& set);

// The mask bit of a group number (0 for the main group and for numbers outside -8..8).
tl_uint16 EventGroupBit(tl_int32 number);

// Files the condition under the group of that number (made when missing). A number
// outside -8..8 files nothing: the condition is deleted and false answered.
bool AddCondition(EventConditionSet& set, tl_int32 number, EventCondition* condition);
EventConditionGroup* FindGroup(const EventConditionSet& set, tl_int32 number);
EventConditionGroup* FindOrCreateGroup(EventConditionSet& set, tl_int32 number);
// Updates every group (newest first), then latches.
void UpdateConditions(ZarnEventIns& instance, EventConditionSet& set, tl_float32 dt);
// While the synced index is below the progress index, sets the bit of every numbered
// group that evaluates true.
void LatchGroups(ZarnEventIns& instance, EventConditionSet& set);
// AND and main groups: all true; OR groups: any true; an empty group is true.
bool EvaluateGroup(const EventConditionGroup& group);
// 0 or 1: the first group of the number (1 when none); the main group answers 2 while
// the synced index is not below the progress index.
tl_int32 GetGroupState(const EventConditionSet& set, tl_int32 number);
bool IsLatched(const ZarnEventIns& instance, tl_int32 number);
bool IsReachedInGroup(const EventConditionGroup& group, const EventCondition* condition);
tl_int32 CountTrueConditions(const EventConditionGroup& group);
tl_int32 CountConditions(const EventConditionGroup& group);
// Destroys every condition and group; the list becomes empty.
void ClearGroups(EventConditionSet& set);

// The event flag test: true when the flag's state equals the target (1 on, 0 off).
class EcTestEventFlagState : public EventCondition {
 public:
  EcTestEventFlagState(tl_int32 flag, tl_uint8 target) : flag_(flag), target_(target) {}
  // The wait-for-change form: the target is the opposite of the flag's state now.
  static EcTestEventFlagState* WaitForChange(tl_int32 flag);
  // The one-shot form.
  static bool EvaluateOnce(tl_int32 flag, tl_uint8 target, ZarnEventIns* instance);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"イベントフラグがONか"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_int32 flag_;
  tl_uint8 target_;
};

// A range of flags (ids first to last, inclusive): mode 0 all on, 1 all off, 2 at least
// one on, 3 at least one off; any other mode, last below first, or a range of more than
// kMaxFlags ids (more than the store holds) is false.
class EcTestMultiEventFlagState : public EventCondition {
 public:
  static constexpr tl_uint32 kMaxFlags = 1000000;
  EcTestMultiEventFlagState(tl_int32 first, tl_int32 last, tl_uint8 mode) : first_(first), last_(last), mode_(mode) {}
  static bool EvaluateOnce(tl_uint8 mode, tl_int32 first, tl_int32 last, ZarnEventIns* instance);
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"複数イベントフラグがONか"; }

 private:
  tl_int32 first_;
  tl_int32 last_;
  tl_uint8 mode_;
};

// A timer in event time: the remaining seconds go down by each update's time; true at 0
// or below.
class EcTestPassTime : public EventCondition {
 public:
  static constexpr tl_float32 kFrameSeconds = 0.033333335f;
  explicit EcTestPassTime(tl_float32 seconds) : remaining_(seconds) {}
  static EcTestPassTime* FromFrames(tl_int32 frames) {
    return new EcTestPassTime(static_cast<tl_float32>(frames) * kFrameSeconds);
  }
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  tl_float32 GetRemaining() const { return remaining_; }
  const tl_wchar* GetDebugCaption() const override { return u"タイマー"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_float32 remaining_;
};

// The outcome of a comparison decided when the instruction ran.
class EcTestConstant : public EventCondition {
 public:
  explicit EcTestConstant(bool value) : value_(value ? 1 : 0) {}
  void Update(tl_float32, ZarnEventIns*) override { SetResult(value_ != 0); }

 private:
  tl_uint8 value_;
};

// Another group of the owning instance: satisfied (state above 0) equal to the target.
class EcTestConditionGroupConditionState : public EventCondition {
 public:
  EcTestConditionGroupConditionState(tl_int32 group, tl_uint8 target)
      : group_(static_cast<tl_int8>(group)), target_(target) {}
  void Update(tl_float32 dt, ZarnEventIns* instance) override;
  const tl_wchar* GetDebugCaption() const override { return u"対象条件グループが成立か"; }
  void AppendDebugFields(std::u16string& text) const override;

 private:
  tl_int8 group_;
  tl_uint8 target_;
};

// The comparison codes: 0 "=", 1 "!=", 2 ">", 3 "<", 4 ">=", 5 "<="; any other code is
// true (the comparing tests' rule; flow control does nothing for such a code instead).
bool EventCompare(tl_int32 code, tl_int64 left, tl_int64 right);

}  // namespace NS_ZARN
