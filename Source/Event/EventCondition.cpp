/*
 * Evaluates the tests an event instance waits on, sorted into numbered AND and OR groups.
 * AddCondition files a test at the end of its group; UpdateConditions then refreshes every test
 * and latches the groups that became true into the instance's mask. Queries such as GetGroupState,
 * IsLatched and IsReachedInGroup read those stored results without running a test. The set owns
 * its groups and conditions until ClearGroups, and debug nodes mirror them with pointers back, so
 * nodes and objects have to be released together.
 */
#include "Source/Event/EventCondition.h"

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventIns.h"

namespace NS_ZARN {

EventCondition::~EventCondition() { DetachDebugNode(); }

namespace {

// The label is built anew on each request, so the sign and fields follow the live state. Other
// record kinds are ignored and also answer 0.
tl_int32 ConditionTitle(EventCondition* c, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind == 2 && record.text && c) record.text->append(c->GetDebugLabel().c_str());
  return 0;
}

// The two force switches: item 0 the force bit, item 1 the forced result; a decision or a
// step either way flips the switch.
void UpdateForceItem(EventCondition* c, const DbgMenuInput& input, tl_int32 item) {
  const tl_uint32 flip = DbgMenuInput::kDecide | DbgMenuInput::kIncrease | DbgMenuInput::kDecrease;
  if (!c || !(input.flags & flip)) return;
  const bool force = (c->debugFlags & EventCondition::kDebugForce) != 0;
  const bool forced = (c->debugFlags & EventCondition::kDebugForcedResult) != 0;
  // SetForced rewrites both bits, so the switch that is not being flipped is passed along
  // unchanged.
  if (item == 0) {
    c->SetForced(!force, forced);
  } else if (item == 1) {
    c->SetForced(force, !forced);
  }
}

void DrawForceItem(EventCondition* c, DbgMenuDraw& draw, tl_int32 item) {
  if (!c) return;
  if (item == 0) {
    draw.PrintLineF(u"≪%ls≫ < 条件成立状態を強制", (c->debugFlags & EventCondition::kDebugForce) ? u"有効" : u"無効");
  } else if (item == 1) {
    draw.PrintLineF(u"≪%ls≫ < 強制する状態",
                    (c->debugFlags & EventCondition::kDebugForcedResult) ? u"成立" : u"不成立");
  } else {
    draw.PrintLineF(u"unknown");
  }
}

}  // namespace

void EventCondition::AttachDebugNode(DbgMenuItemNode* parent) {
  DetachDebugNode();
  const tl_wchar* caption = GetDebugCaption();
  if (!parent || !caption) return;
  typedef DbgMenuEzCbExStaticLabelNode<EventCondition, tl_int32> ConditionNode;
  // The node and its two items hold a raw pointer to this condition, which is why the destructor
  // detaches them.
  debugNode_ = DbgMenuAddOwned(parent, new ConditionNode(u"", this, &ConditionTitle, 0));
  if (!debugNode_) return;
  for (tl_int32 item = 0; item < 2; ++item) {
    DbgMenuAddOwned(debugNode_,
                    new DbgMenuEzCbItem<EventCondition, tl_int32>(this, &UpdateForceItem, &DrawForceItem, item));
  }
}

void EventCondition::DetachDebugNode() {
  if (!debugNode_) return;
  DbgMenuItem* entry = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(entry);
}

std::u16string EventCondition::GetDebugLabel() const {
  std::u16string text = GetDebugCaption() ? GetDebugCaption() : u"";
  text += GetEffectiveResult() ? u":[○]" : u":[×]";
  AppendDebugFields(text);
  return text;
}

const tl_wchar* EventCompareText(tl_int32 code) {
  static const tl_wchar* const kTexts[] = {u"=", u"!=", u">", u"<", u">=", u"<="};
  return code >= 0 && code <= 5 ? kTexts[code] : u"謎";
}

void EcTestEventFlagState::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[48];
  TLFormatW(field, 47, u"[%d][%ls]", flag_, target_ ? u"ON" : u"OFF");
  text += field;
}

void EcTestPassTime::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[48];
  TLFormatW(field, 47, u"[%.3f]", static_cast<double>(remaining_));
  text += field;
}

void EcTestConditionGroupConditionState::AppendDebugFields(std::u16string& text) const {
  tl_wchar field[48];
  if (group_ == 0) {
    TLFormatW(field, 47, u"[実行条件][%d]", static_cast<tl_int32>(target_));
  } else if (group_ > 0) {
    TLFormatW(field, 47, u"[AND%d][%d]", static_cast<tl_int32>(group_), static_cast<tl_int32>(target_));
  } else {
    // Group numbers of OR groups are negative, so -3 is shown as OR3.
    TLFormatW(field, 47, u"[OR%d][%d]", -static_cast<tl_int32>(group_), static_cast<tl_int32>(target_));
  }
  text += field;
}

void EventConditionGroup::Update(tl_float32 dt, ZarnEventIns* instance) {
  // The next pointer is read after the test has run, so a condition must not delete itself or
  // leave the list in its Update.
  for (EventCondition* c = first; c; c = c->next) c->Update(dt, instance);
}

// Together the groups fill all 16 bits: 1 gives 0x0001, 8 gives 0x0080, -1 gives bit 7 + 1 or
// 0x0100, and -8 gives 0x8000.
tl_uint16 EventGroupBit(tl_int32 number) {
  if (number >= 1 && number <= 8) return static_cast<tl_uint16>(1u << (number - 1));
  if (number <= -1 && number >= -8) return static_cast<tl_uint16>(1u << (7 - number));
  return 0;
}

EventConditionGroup* FindGroup(const EventConditionSet& set, tl_int32 number) {
  for (EventConditionGroup* g = set.first; g; g = g->next) {
    if (g->number == number) return g;
  }
  return nullptr;
}

namespace {

tl_int32 GroupTitle(EventConditionGroup* group, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind == 2 && record.text && group) record.text->append(EventGroupLabel(*group).c_str());
  return 0;
}

void DropNode(DbgMenuItemNode*& node) {
  DbgMenuItem* entry = node;
  node = nullptr;
  DbgMenuDeleteEntry(entry);
}

}  // namespace

std::u16string EventGroupLabel(const EventConditionGroup& group) {
  tl_wchar name[16];
  if (group.number == 0) {
    TLFormatW(name, 15, u"実行条件");
  } else if (group.number > 0) {
    TLFormatW(name, 15, u"AND%d", static_cast<tl_int32>(group.number));
  } else {
    TLFormatW(name, 15, u"OR%d", -static_cast<tl_int32>(group.number));
  }
  tl_wchar text[64];
  TLFormatW(text, 63, u"[%ls]:[%ls]:[%d/%d]", name, EvaluateGroup(group) ? u"○" : u"×", CountTrueConditions(group),
            CountConditions(group));
  return text;
}

// Groups already in the set get no node from this, so it has to run before conditions are filed
// for them to show up. A second call keeps the first node.
void AttachSetDebugNode(EventConditionSet& set, DbgMenuItemNode* instanceNode) {
  if (!instanceNode || set.debugParent) return;
  set.debugParent = DbgMenuAddOwned(instanceNode, new DbgMenuStaticLabelNode(u"EventCondition"));
}

// Works from the leaves up, so no condition or group still points to a node when the one above it
// is deleted.
void DetachSetDebugNodes(EventConditionSet& set) {
  for (EventConditionGroup* g = set.first; g; g = g->next) {
    for (EventCondition* c = g->first; c; c = c->next) c->DetachDebugNode();
    DropNode(g->debugNode);
  }
  DropNode(set.debugParent);
}

EventConditionGroup* FindOrCreateGroup(EventConditionSet& set, tl_int32 number) {
  // Checked before the cast to 8 bits, where a number such as 257 would turn into 1 and land in a
  // real group.
  if (number < -8 || number > 8) return nullptr;
  if (EventConditionGroup* g = FindGroup(set, number)) return g;
  EventConditionGroup* g = new EventConditionGroup(static_cast<tl_int8>(number));
  g->next = set.first;
  set.first = g;
  if (set.debugParent) {
    typedef DbgMenuEzCbExStaticLabelNode<EventConditionGroup, tl_int32> GroupNode;
    g->debugNode = DbgMenuAddOwned(set.debugParent, new GroupNode(u"", g, &GroupTitle, 0));
  }
  return g;
}

// Ownership passes to the set whatever the answer: after false a non-null condition no longer
// exists, and the caller must not touch it.
bool AddCondition(EventConditionSet& set, tl_int32 number, EventCondition* condition) {
  if (!condition) return false;
  EventConditionGroup* group = FindOrCreateGroup(set, number);
  if (!group) {
    delete condition;
    return false;
  }
  condition->next = nullptr;
  condition->groupNumber = static_cast<tl_int8>(number);
  // Walking the links themselves lets an empty list and a filled one share the same append. Adding
  // at the end keeps the filing order that IsReachedInGroup depends on.
  EventCondition** tail = &group->first;
  while (*tail) tail = &(*tail)->next;
  *tail = condition;
  if (group->debugNode) condition->AttachDebugNode(group->debugNode);
  return true;
}

void UpdateConditions(ZarnEventIns& instance, EventConditionSet& set, tl_float32 dt) {
  // All groups are updated before any is latched, so the mask reflects this update's results
  // throughout.
  for (EventConditionGroup* g = set.first; g; g = g->next) g->Update(dt, &instance);
  LatchGroups(instance, set);
}

void LatchGroups(ZarnEventIns& instance, EventConditionSet& set) {
  // Once the synced index has caught up with the progress index, the mask is left as it is.
  if (set.syncedIndex >= set.progressIndex) return;
  tl_uint16 mask = instance.GetLatchedMask();
  for (EventConditionGroup* g = set.first; g; g = g->next) {
    const tl_uint16 bit = EventGroupBit(g->number);
    // Bits are only added here, so a group that was true once stays latched even if its tests turn
    // false later. The main group has no bit and is skipped.
    if (bit && !(mask & bit) && EvaluateGroup(*g)) mask = static_cast<tl_uint16>(mask | bit);
  }
  instance.SetLatchedMask(mask);
}

bool EvaluateGroup(const EventConditionGroup& group) {
  // Needed for OR groups, whose loop below would answer false when there is nothing to test.
  if (!group.first) return true;
  // With the results true and false, group 2 is false but group -2 is true.
  if (group.number >= 0) {
    for (const EventCondition* c = group.first; c; c = c->next) {
      if (!c->GetEffectiveResult()) return false;
    }
    return true;
  }
  for (const EventCondition* c = group.first; c; c = c->next) {
    if (c->GetEffectiveResult()) return true;
  }
  return false;
}

// A missing group counts as satisfied. The 2 for the main group is above 0 too, so callers that
// test for more than 0 treat it as satisfied; a fresh set, with both indexes at -1, already
// answers 2.
tl_int32 GetGroupState(const EventConditionSet& set, tl_int32 number) {
  if (number == 0 && set.syncedIndex >= set.progressIndex) return 2;
  const EventConditionGroup* g = FindGroup(set, number);
  return !g || EvaluateGroup(*g) ? 1 : 0;
}

bool IsLatched(const ZarnEventIns& instance, tl_int32 number) {
  // Group 0 and numbers out of range have no bit and are therefore never latched.
  const tl_uint16 bit = EventGroupBit(number);
  return bit && (instance.GetLatchedMask() & bit) != 0;
}

// Tells whether evaluation in filing order would get as far as this condition, that is, whether no
// earlier one has settled the group: a false one settles AND, a true one settles OR. With true,
// false, true in an AND group, the second is reached and the third is not.
bool IsReachedInGroup(const EventConditionGroup& group, const EventCondition* condition) {
  for (const EventCondition* c = group.first; c && c != condition; c = c->next) {
    const bool r = c->GetEffectiveResult();
    if (group.number >= 0 ? !r : r) return false;
  }
  return true;
}

tl_int32 CountTrueConditions(const EventConditionGroup& group) {
  tl_int32 n = 0;
  for (const EventCondition* c = group.first; c; c = c->next) n += c->GetEffectiveResult() ? 1 : 0;
  return n;
}

tl_int32 CountConditions(const EventConditionGroup& group) {
  tl_int32 n = 0;
  for (const EventCondition* c = group.first; c; c = c->next) ++n;
  return n;
}

// Each object is unlinked before it is deleted. Conditions go before their group's node, because
// their destructors still detach their own nodes beneath it. The set's own node stays and is
// released by DetachSetDebugNodes.
void ClearGroups(EventConditionSet& set) {
  while (EventConditionGroup* g = set.first) {
    set.first = g->next;
    while (EventCondition* c = g->first) {
      g->first = c->next;
      delete c;
    }
    DropNode(g->debugNode);
    delete g;
  }
}

// The flag is sampled once, now: if it is on, the target is 0 and the test turns true when the
// flag goes off. The caller receives a new object to file or delete.
EcTestEventFlagState* EcTestEventFlagState::WaitForChange(tl_int32 flag) {
  return new EcTestEventFlagState(flag, ZarnEventFlagManImp::GetEventFlagOfStore(flag) ? 0 : 1);
}

// Uses a temporary test that never joins a group, so nothing is left to clean up.
bool EcTestEventFlagState::EvaluateOnce(tl_int32 flag, tl_uint8 target, ZarnEventIns* instance) {
  EcTestEventFlagState test(flag, target);
  test.Update(0.0f, instance);
  return test.GetEffectiveResult();
}

void EcTestEventFlagState::Update(tl_float32, ZarnEventIns*) {
  // Both sides are reduced to 0 or 1, so any nonzero target means on.
  SetResult((ZarnEventFlagManImp::GetEventFlagOfStore(flag_) ? 1 : 0) == (target_ ? 1 : 0));
}

void EcTestConditionGroupConditionState::Update(tl_float32, ZarnEventIns* instance) {
  // Without an instance the previous result stands.
  if (!instance) return;
  // Groups update newest first, so a tested group older than this one still shows the results of
  // the previous update.
  const bool satisfied = GetGroupState(instance->GetConditions(), group_) > 0;
  SetResult((satisfied ? 1 : 0) == target_);
}

bool EcTestMultiEventFlagState::EvaluateOnce(tl_uint8 mode, tl_int32 first, tl_int32 last, ZarnEventIns* instance) {
  EcTestMultiEventFlagState test(first, last, mode);
  test.Update(0.0f, instance);
  return test.GetEffectiveResult();
}

void EcTestMultiEventFlagState::Update(tl_float32, ZarnEventIns*) {
  // Unsigned arithmetic keeps the distance between the ids from overflowing; a negative id becomes
  // a very large one.
  const tl_uint32 first = static_cast<tl_uint32>(first_), last = static_cast<tl_uint32>(last_);
  // The difference is one less than the number of flags, so ids 0 to 999999 pass as exactly
  // kMaxFlags and one more is refused.
  if (mode_ > 3 || last < first || last - first >= kMaxFlags) {
    SetResult(false);
    return;
  }
  tl_uint32 on = 0;
  for (tl_uint32 id = first;; ++id) {
    on += ZarnEventFlagManImp::GetEventFlagOfStore(static_cast<tl_int32>(id)) ? 1 : 0;
    // The end is tested after the visit because a loop on id <= last would never stop if last were
    // the largest unsigned value.
    if (id == last) break;
  }
  // Both ends count: ids 100 to 103 are 4 flags. With 3 of them on, modes 0 and 1 are false while
  // 2 and 3 are true.
  const tl_uint32 count = last - first + 1;
  switch (mode_) {
    case 0:
      SetResult(on == count);
      break;
    case 1:
      SetResult(on == 0);
      break;
    case 2:
      SetResult(on > 0);
      break;
    // Only mode 3 arrives here, since larger modes were turned away above.
    default:
      SetResult(on < count);
      break;
  }
}

void EcTestPassTime::Update(tl_float32 dt, ZarnEventIns*) {
  // The time keeps falling below 0, so the test stays true once it has run out. FromFrames(30)
  // starts at about one second.
  remaining_ -= dt;
  SetResult(remaining_ <= 0.0f);
}

// The 64-bit operands let signed and unsigned 32-bit values be compared without changing their
// value.
bool EventCompare(tl_int32 code, tl_int64 left, tl_int64 right) {
  switch (code) {
    case 0:
      return left == right;
    case 1:
      return left != right;
    case 2:
      return left > right;
    case 3:
      return left < right;
    case 4:
      return left >= right;
    case 5:
      return left <= right;
    default:
      return true;
  }
}

}  // namespace NS_ZARN
