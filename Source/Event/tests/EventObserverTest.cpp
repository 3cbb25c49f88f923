// The event observer: the region store, the per-frame pass over the conditions (deletion,
// re-sort, update, removal of finished ones), network messages, "DeleteEvent", the guarded
// append, and the condition base's debug text.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/tests/TestParentAllocator.h"
#include "Source/Event/EventSupport.h"
#include "Source/Event/ZarnEventCondition.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace NS_ZARN {
// The fake regions: only their identity matters here.
struct MapPointParam {
  // The first hook returns this as its result. When it is false AddRegion refuses the point,
  // whatever its shape.
  bool hasEntity;
  tl_int32 entityId;
  tl_int32 shape;
};
// Each region is made and freed by the hooks below, so g_liveRegions follows every one that
// exists.
class ZarnRegion {
 public:
  tl_int32 shape = 0;
  // Receives the second argument of AddRegion through the third hook, which is how the 9 passed in
  // the first test comes back from FindRegion.
  tl_int32 value = 0;
};
}  // namespace NS_ZARN

namespace eventtest {
namespace {

using NS_ZARN::MapPointParam;
using NS_ZARN::ZarnEventCondition;
using NS_ZARN::ZarnEventObserver;
using NS_ZARN::ZarnRegion;

// Goes up in the create hook and down in the destroy hook. It is global because the hooks are
// captureless lambdas, so a test that leaves a region alive would shift the counts of later tests.
int g_liveRegions = 0;
// The entries are positional, so their order must follow the members of EventRegionHooks: read a
// point, create, set up, destroy. The remaining hooks are null.
const NS_ZARN::EventRegionHooks kFakeRegionHooks = {
    [](const MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = r->entityId;
      *shape = r->shape;
      // Id and shape are written even when the point has no entity, so the caller has to go by the
      // return value and not by the outputs.
      return r->hasEntity;
    },
    [](tl_int32 shape) {
      ++g_liveRegions;
      ZarnRegion* region = new ZarnRegion;
      region->shape = shape;
      return region;
    },
    [](ZarnRegion* region, MapPointParam*, tl_int32 value) { return region->value = value, true; },
    [](ZarnRegion* region) {
      --g_liveRegions;
      delete region;
    },
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
    nullptr,
};

// A condition that logs its updates; it fires when told, answers net messages as the
// condition base does with (param2, param3), or, as the HP condition, ends without
// taking the message.
class LogCondition : public ZarnEventCondition {
 public:
  LogCondition(std::vector<std::string>* log, const std::string& name, tl_int32 eventId, tl_int32 mode, bool once,
               tl_int32 actionKind)
      : ZarnEventCondition(nullptr, eventId, mode, once, actionKind), log_(log), name_(name) {}
  // The name is logged before anything else, so a pass that finishes or spawns still shows up in
  // the log. The result is always false; a condition leaves the list through its finished flag,
  // not through this return value.
  bool Update(NS_ZARN::ZarnEventProxy*, tl_float32) override {
    log_->push_back(name_);
    if (finishOnUpdate) finished = 1;
    if (spawn) {
      // Needs owner to be set, so this condition must itself have been added to an observer first.
      // Clearing spawn afterwards keeps a second update from adding the same object twice.
      owner->AddCondition(spawn);
      spawn = nullptr;
    }
    return false;
  }
  // With hpLike the condition marks itself finished on a matching kind and id but still answers
  // false, so the observer goes on to offer the message to the next condition. The parameters p2
  // and p3 are not compared in that case.
  bool MatchNetMessage(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3) override {
    if (hpLike) {
      if (kind == eventMode && p1 == eventId) finished = 1;
      return false;
    }
    return ZarnEventCondition::MatchNetMessage(kind, p1, p2, p3);
  }
  // The comma expression stores both values and then yields true. A message for this condition
  // therefore has to carry 7 and 8: (13, 30, 7, 8) matches and (13, 30, 7, 9) does not.
  bool GetNetMatchParams(tl_int32* p2, tl_int32* p3) const override { return *p2 = 7, *p3 = 8, true; }
  // Clears the text first, so a line other than 0 gives an empty string and not what the caller's
  // buffer held before.
  void PrintDebug(std::u16string* text, tl_int8 line) override {
    text->clear();
    if (line == 0) *text = u"Condition:Log";
  }
  bool finishOnUpdate = false;
  bool hpLike = false;
  // Belongs to the observer once Update has added it; until then nothing here frees it.
  ZarnEventCondition* spawn = nullptr;

 private:
  // Borrowed from the fixture, so the log must outlive every condition that writes to it.
  std::vector<std::string>* log_;
  std::string name_;
};

class EventObserverTest : public ::testing::Test {
 protected:
  // The member initialisers run before this body, so the observer is already built when the hooks
  // are set. Only the region calls made later depend on them.
  EventObserverTest() { NS_ZARN::SetEventRegionHooks(&kFakeRegionHooks); }
  // The observer goes first, its regions through the hooks.
  ~EventObserverTest() override {
    // Must come before the hooks are reset, because the observer frees its remaining regions
    // through the destroy hook. The log is still alive here, since members are destroyed only
    // after this body.
    delete observerStorage;
    NS_ZARN::SetEventRegionHooks(nullptr);
  }
  // Allocates from the observer's own heap, because the observer disposes of the conditions added
  // to it. The tests never delete them, so each one made has to be added.
  LogCondition* Make(const std::string& name, tl_int32 eventId, tl_int32 actionKind, bool once = true,
                     tl_int32 mode = 3) {
    return new (alignof(LogCondition), observer.GetHeap()) LogCondition(&log, name, eventId, mode, once, actionKind);
  }
  // The log of one pass, without the built-ins (which log nothing).
  std::vector<std::string> Pass() {
    // Emptied first so that the result holds this pass alone. The proxy handed to the update is
    // null, which LogCondition never touches.
    log.clear();
    observer.Update(nullptr, 1.0f / 30);
    return log;
  }

  std::vector<std::string> log;
  // Held by pointer and not as a plain member, so that the destructor can end it while the hooks
  // are still set.
  ZarnEventObserver* observerStorage = new ZarnEventObserver(TLGetDefaultHeap());
  ZarnEventObserver& observer = *observerStorage;
};

TEST_F(EventObserverTest, RegionsAreFiledByEntityIdForShapesOneToFive) {
  const struct {
    MapPointParam point;
    bool added;
  } cases[] = {
      {{true, 100, 0}, true},   // a plain point: true, nothing stored
      {{true, 101, 1}, true},   {{true, 102, 5}, true},  {{true, 101, 2}, false},  // filed already
      {{true, 103, 6}, false},  // no such shape
      {{false, 104, 1}, false},  // no entity id
  };
  for (const auto& c : cases) {
    // AddRegion takes a pointer to a mutable point, and the table is const, so each case is
    // copied.
    MapPointParam point = c.point;
    EXPECT_EQ(c.added, observer.AddRegion(&point, 9)) << point.entityId << " " << point.shape;
  }
  // Only 101 and 102 were stored. The second point with id 101 was refused and did not replace the
  // first.
  EXPECT_EQ(2u, observer.GetRegions().size());
  EXPECT_EQ(nullptr, observer.FindRegion(100));
  ASSERT_NE(nullptr, observer.FindRegion(102));
  EXPECT_EQ(5, observer.FindRegion(102)->shape);
  EXPECT_EQ(9, observer.FindRegion(102)->value);
  // Removal frees the region at once through the destroy hook: the live count falls from 2 to 1,
  // leaving 102.
  observer.RemoveRegion(101);
  EXPECT_EQ(nullptr, observer.FindRegion(101));
  EXPECT_EQ(1, g_liveRegions);
  NS_ZARN::SetEventRegionHooks(nullptr);
  MapPointParam point{true, 105, 1};
  EXPECT_FALSE(observer.AddRegion(&point, 0)) << "without the field's hooks no region is made";
  NS_ZARN::SetEventRegionHooks(&kFakeRegionHooks);
  {
    ZarnEventObserver other(TLGetDefaultHeap());
    MapPointParam p{true, 1, 3};
    // The live count is 2 here, 102 and this one, and returns to 1 when the inner observer goes
    // out of scope.
    EXPECT_TRUE(other.AddRegion(&p, 0));
  }
  EXPECT_EQ(1, g_liveRegions) << "the observer's destruction frees its regions";
}

TEST_F(EventObserverTest, TheFiveBuiltInsComeFirstWithEventIdMinusOne) {
  ASSERT_EQ(5, observer.GetConditionCount());
  const tl_int32 kinds[] = {5, 4, 17, 0, 1};
  const tl_int32 modes[] = {0, 0, 0, 44, 55};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(-1, observer.GetCondition(i)->eventId);
    EXPECT_EQ(kinds[i], observer.GetCondition(i)->actionKind);
    EXPECT_EQ(modes[i], observer.GetCondition(i)->eventMode);
  }
  EXPECT_EQ(nullptr, observer.GetCondition(5));
  EXPECT_EQ(nullptr, observer.GetCondition(-1));
  std::u16string text;
  observer.GetCondition(0)->PrintDebug(&text, 0);
  EXPECT_EQ(u"Condition:Blood", text);
  // The text still holds the Blood line from the call above, so the empty result shows that
  // PrintDebug overwrites it.
  observer.GetCondition(0)->PrintDebug(&text, 8);
  EXPECT_EQ(u"", text) << "a line past the last is empty";
}

TEST(EventConditionClassesTest, TheListHoldsEveryClassOnceWithItsKinds) {
  std::set<std::string> names;
  for (const NS_ZARN::EventConditionClass& c : NS_ZARN::kEventConditionClasses) names.insert(c.name);
  // Names are collected in a set, so a duplicate would make it smaller than the class count.
  EXPECT_EQ(static_cast<size_t>(NS_ZARN::kEventConditionClassCount), names.size());
  const NS_ZARN::EventConditionClass* distance = NS_ZARN::FindEventConditionClass("Distance");
  ASSERT_NE(nullptr, distance);
  EXPECT_EQ(61, distance->kinds[4]);
  EXPECT_EQ(-1, distance->kinds[5]);
  const NS_ZARN::EventConditionClass* selfSos = NS_ZARN::FindEventConditionClass("SelfSos");
  ASSERT_NE(nullptr, selfSos);
  EXPECT_EQ(55, selfSos->kinds[0]);
  EXPECT_EQ(33, selfSos->firedKind);
  EXPECT_EQ(1, selfSos->promptKind);
  EXPECT_EQ(nullptr, NS_ZARN::FindEventConditionClass("Nothing"));
  EXPECT_EQ(nullptr, NS_ZARN::FindEventConditionClass(nullptr));
}

TEST_F(EventObserverTest, TheResortOrdersByPriorityNumberAndKeepsRegistrationOrder) {
  // Kinds 2 (priority 0), 0 (9), 7 (3), 20 (no entry: 0), 10 (9), 17 (3).
  observer.AddCondition(Make("p0", 1, 2, false));
  observer.AddCondition(Make("p9", 2, 0, false));
  observer.AddCondition(Make("p3", 3, 7, false));
  observer.AddCondition(Make("none", 4, 20, false));
  observer.AddCondition(Make("p9b", 5, 10, false));
  observer.AddCondition(Make("p3b", 6, 17, false));
  // Adding only appends and asks for a sort; the order changes in the next pass, before the
  // conditions are updated.
  EXPECT_TRUE(observer.IsSortRequested());
  EXPECT_EQ((std::vector<std::string>{"p9", "p9b", "p3", "p3b", "p0", "none"}), Pass());
  EXPECT_FALSE(observer.IsSortRequested());
  // The whole list: a condition of a higher priority than a built-in's, added after it,
  // is tested before it (kind 0, priority 9, before Blood's 8); the built-in without a
  // prompt (kind 0) leads its group by registration.
  const tl_int32 order[][2] = {{-1, 0}, {2, 0}, {5, 10}, {-1, 5}, {-1, 4}, {-1, 1},
                               {-1, 17}, {3, 7}, {6, 17}, {1, 2}, {4, 20}};
  // Five built-ins and the six added here. The order table lists event id and action kind, so the
  // rows with -1 are the built-ins.
  ASSERT_EQ(11, observer.GetConditionCount());
  for (int i = 0; i < 11; ++i) {
    EXPECT_EQ(order[i][0], observer.GetCondition(i)->eventId) << i;
    EXPECT_EQ(order[i][1], observer.GetCondition(i)->actionKind) << i;
  }
}

TEST_F(EventObserverTest, DeletedConditionsAreNotTestedAndFinishedOnesGoAfterTheirUpdate) {
  LogCondition* a = Make("a", 10, 0);
  LogCondition* b = Make("b", 11, 0);
  b->finishOnUpdate = true;
  LogCondition* spawned = Make("spawned", 12, 0);
  a->spawn = spawned;
  observer.AddCondition(a);
  observer.AddCondition(b);
  // A condition added during the pass is updated in the same pass.
  EXPECT_EQ((std::vector<std::string>{"a", "b", "spawned"}), Pass());
  // Five built-ins, a and spawned.
  EXPECT_EQ(7, observer.GetConditionCount());  // b is gone
  // Marking only sets a flag. The next pass drops the condition before updating it, so its name is
  // missing from that log.
  observer.MarkDeletedById(10);
  EXPECT_EQ((std::vector<std::string>{"spawned"}), Pass());
  // An id without conditions flags nothing; the built-ins (event id -1) stay even for -1.
  observer.MarkDeletedById(99);
  observer.MarkDeletedById(-1);
  EXPECT_EQ((std::vector<std::string>{"spawned"}), Pass());
  // One fewer than before: a has gone, while the five built-ins and spawned remain.
  EXPECT_EQ(6, observer.GetConditionCount());
}

TEST_F(EventObserverTest, ANetworkMessageEndsAtMostOneConditionTheFirstThatTakesIt) {
  LogCondition* hp = Make("hp", 30, 0, true, 13);
  hp->hpLike = true;
  LogCondition* first = Make("first", 30, 0, true, 13);
  LogCondition* second = Make("second", 30, 0, true, 13);
  LogCondition* repeating = Make("repeating", 31, 0, false, 13);
  observer.AddCondition(hp);
  observer.AddCondition(first);
  observer.AddCondition(second);
  observer.AddCondition(repeating);
  // The conditions are asked in list order: hp finishes but answers false, first finishes and
  // answers true, and the search stops there, so second is never asked.
  EXPECT_TRUE(observer.MatchNetMessage(13, 30, 7, 8));
  EXPECT_TRUE(hp->finished) << "the HP condition ends but passes the message on";
  EXPECT_TRUE(first->finished);
  EXPECT_FALSE(second->finished);
  EXPECT_FALSE(observer.MatchNetMessage(13, 31, 7, 8)) << "a repeating condition ignores it";
  // The condition second is still open for id 30, so it is the 9 against its 8 that makes this
  // fail.
  EXPECT_FALSE(observer.MatchNetMessage(13, 30, 7, 9)) << "its parameters differ";
  EXPECT_FALSE(observer.MatchNetMessage(68, 30, 7, 8)) << "no such message kind";
  EXPECT_FALSE(observer.MatchNetMessage(-1, 30, 7, 8));
  EXPECT_FALSE(second->finished);
  // The ended conditions still get their update in the next pass, then go.
  EXPECT_EQ((std::vector<std::string>{"hp", "first", "second", "repeating"}), Pass());
  // Five built-ins plus second and repeating; hp and first were removed after their last update.
  EXPECT_EQ(7, observer.GetConditionCount());
}

// "DeleteEvent" through the event manager's own observer: an id without conditions only
// flags the handler registrations, which the next pass frees; the built-ins stay.
TEST(EventObserverInManagerTest, DeleteEventWithoutConditionsOnlyFlagsTheHandlers) {
  ScriptScope scope;
  NS_ZARN::CreateEventMan();
  NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, man);
  NS_ZARN::EventManSetUp(man, -1);
  ASSERT_NE(nullptr, man->proxy);
  auto* observer = dynamic_cast<ZarnEventObserver*>(man->observer);
  ASSERT_NE(nullptr, observer) << "the manager's default links make the real observer";
  EXPECT_TRUE(man->proxy->LuaCall(99, 1, "H", true));
  EXPECT_EQ(1u, man->proxy->GetMsgMap().GetHandlerCount());
  man->proxy->DeleteEvent(99);
  // Event 99 has a Lua handler but no condition, so the delete request must leave every condition
  // in the observer unflagged.
  for (const ZarnEventCondition* c : observer->GetConditions()) EXPECT_FALSE(c->deleteRequested);
  NS_ZARN::EventManUpdate(man, 1.0f / 30);
  EXPECT_EQ(0u, man->proxy->GetMsgMap().GetHandlerCount());
  EXPECT_EQ(5, observer->GetConditionCount());
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ(nullptr, NS_ZARN::ZarnEventMan::GetInstance());
}

TEST_F(EventObserverTest, TheGuardedAppendReportsAFailedGrowthAndKeepsTheArray) {
  TestParentAllocator heap;
  std::vector<tl_uint32, TLKR::TLStdAllocator<tl_uint32>> array{TLKR::TLStdAllocator<tl_uint32>(&heap)};
  EXPECT_TRUE(NS_ZARN::TLStdVectorTryPushBack(array, 1u));
  // Drops spare capacity, so that the next append has to allocate. With room left it would succeed
  // without reaching the failing heap.
  array.shrink_to_fit();
  // Makes the next allocation fail; -1 further down lets allocations succeed again.
  heap.failAfter = 0;
  EXPECT_FALSE(NS_ZARN::TLStdVectorTryPushBack(array, 2u));
  ASSERT_EQ(1u, array.size());
  EXPECT_EQ(1u, array[0]);
  heap.failAfter = -1;
  // The failed append left the array usable, so 3 lands at index 1 and the 2 was never stored.
  EXPECT_TRUE(NS_ZARN::TLStdVectorTryPushBack(array, 3u));
  EXPECT_EQ(2u, array.size());
}

}  // namespace
}  // namespace eventtest
