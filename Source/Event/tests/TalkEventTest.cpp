/*
 * Sends numbered talk events with typed arguments to a talk event listener and checks what it does
 * to the game through recording fakes. A World is built first because its constructor installs the
 * links the listener calls. A test then builds the listener, sets the state it needs, sends events
 * and compares the log line by line, order included. Effects that leave no line, such as the
 * values kept in the talk instance, the slot record or the turn command, are read from the objects
 * themselves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/VaRerezTalkEvent.h"
#include "Source/Event/tests/TalkFakes.h"

namespace talk_event_test {

using namespace NS_ZARN;
using talk_fakes::World;
using VaRerez::VaRerezValue;
using Lines = std::vector<std::string>;

// Arguments are written from index 1 on, the id having gone to the constructor. The number of
// arguments is part of what is tested, since some handlers ignore an event with one too many.
void Send(VaRerezTalkEvent& listener, tl_int32 id, std::vector<VaRerezValue> args) {
  VaRerez::detail::VaRerezExternalEventTemp event(id);
  for (size_t i = 0; i < args.size(); ++i) event.SetArgument(static_cast<tl_int32>(i + 1), args[i]);
  listener.OnEvent(event, nullptr);
}

VaRerezValue I(tl_int32 v) { return VaRerezValue(v); }
VaRerezValue F(float v) { return VaRerezValue(v); }

// One event, the state it meets and the exact lines it must log. An empty `expected` means that
// the event has to be ignored.
struct Case {
  const char* name;
  tl_int32 id;
  std::vector<VaRerezValue> args;
  std::function<void(World&)> setUp;
  Lines expected;
};

TEST(TalkEvent, Events) {
  const auto none = [](World&) {};
  // Some results worked out: event 55 with level 7, factor 3 and scale 0.3 gives 6.3 and logs 6.
  // Event 47 divides 40 by -3 to -13, dropping the fraction toward zero. Event 57 keeps the low
  // byte of 0x1203, which is 3. Event 60 halves a counter of 9 to 4. Event 10 logs bonfire 2951 as
  // the flag and 3951, 1000 more, as the last bonfire.
  const Case cases[] = {
      // Menu states the talk script writes: 0 to 499 through event 49.
      {"49 index 500", 49, {I(3), I(500)}, [](World& w) { w.flags.set[3] = true; }, {}},
      {"49 index 499", 49, {I(3), I(499)}, [](World& w) { w.flags.set[3] = true; }, {"State 499 1"}},
      {"49 index -1", 49, {I(3), I(-1)}, none, {}},
      {"49 flag clear", 49, {I(4), I(12)}, none, {"State 12 0"}},
      {"49 without flag service", 49, {I(3), I(12)}, [](World& w) { TalkLinks::SetFlags(nullptr); (void)w; }, {}},
      // Soul cost: level x factor x scale.
      {"55", 55, {I(100), F(0.5f)}, [](World& w) { w.data.soulLevel = 10; }, {"SoulCostTag 500"}},
      {"56", 56, {I(100), F(0.5f)}, [](World& w) { w.data.soulLevel = 10; }, {"AddSoul -500"}},
      {"55 truncates", 55, {I(3), F(0.3f)}, [](World& w) { w.data.soulLevel = 7; }, {"SoulCostTag 6"}},
      // Tabs 0 to 14.
      {"70 tab 7", 70, {I(7)}, none, {"SelectTab 1 2"}},
      {"70 tab 15", 70, {I(15)}, none, {}},
      {"70 tab -1", 70, {I(-1)}, none, {}},
      {"24 kind 0", 24, {I(0)}, none, {"OpenCustomShop 0 1"}},
      {"24 kind 10", 24, {I(10)}, none, {"OpenCustomShop 0 2"}},
      {"24 kind 5", 24, {I(5)}, none, {}},
      {"48", 48, {}, none, {"OpenCustomShop 2 0"}},
      // Player parameters.
      {"47 divide by 0", 47, {I(5), I(3), I(0)}, [](World& w) { w.data.params[5] = 40; }, {"Param 5 0"}},
      {"47 remainder by 0", 47, {I(5), I(4), I(0)}, [](World& w) { w.data.params[5] = 40; }, {"Param 5 0"}},
      {"47 divide", 47, {I(5), I(3), I(-3)}, [](World& w) { w.data.params[5] = 40; }, {"Param 5 -13"}},
      {"47 set", 47, {I(5), I(5), I(9)}, none, {"Param 5 9"}},
      {"47 unknown op", 47, {I(5), I(6), I(9)}, [](World& w) { w.data.params[5] = 40; }, {"Param 5 0"}},
      // Movies: one argument, indices 0 to 6.
      {"21 movie 6", 21, {I(6)}, none, {"PlayMovie 6 0"}},
      {"21 movie 7", 21, {I(7)}, none, {}},
      {"21 movie -1", 21, {I(-1)}, none, {}},
      {"21 two arguments", 21, {I(2), I(1)}, none, {}},
      // Counts: exactly count - 1 arguments; unknown and empty ids do nothing.
      {"23 with an extra argument", 23, {I(1)}, none, {}},
      {"23", 23, {}, none, {"State 12 1"}},
      {"13", 13, {}, none, {}},
      {"71", 71, {}, none, {}},
      {"49 repair shop by flag", 49, {I(3), I(12)}, [](World& w) { w.flags.set[3] = true; }, {"State 12 1"}},
      {"1 show line", 1, {I(300), I(5), I(-1)}, none,
       {"ShowTalkLine 300 5 -1", "TalkShown true", "CurrentTalkId 42", "TalkId 42"}},
      {"6 prompt", 6, {I(2)}, none, {"SetTalkPrompt 42 2", "TalkPromptActive true"}},
      {"6 prompt cleared", 6, {I(-1)}, none, {"ClearTalkPrompt", "TalkPromptActive false"}},
      {"6 prompt -1 while a timed message shows", 6, {I(-1)}, [](World& w) { w.menu.states[9] = 4; },
       {"SetTalkPrompt 42 -1", "TalkPromptActive false"}},
      {"6 under a menu", 6, {I(2)}, [](World& w) { w.menu.flags = 1; }, {"ClearTalkPrompt"}},
      {"7 turn", 7, {}, none, {"AiTarget chr chr", "ReplaceGoals -1 2001"}},
      {"10 bonfire", 10, {I(0), I(0), I(0)}, [](World& w) { w.npcTalk.bonfire = 2951; },
       {"TalkId 42", "OpenTalkMessageBox 0 -1 0", "BonfireFlag 2951", "LastBonfire 3951"}},
      {"10 under a menu", 10, {I(0), I(0), I(0)}, [](World& w) { w.menu.flags = 2; }, {}},
      {"11 in range", 11, {I(1500), I(1)}, [](World& w) { w.npcTalk.flagRangeLow = 1000; w.npcTalk.flagRangeHigh = 1999; },
       {"WrittenFlag 1500", "Flag 1500 true"}},
      {"11 out of range", 11, {I(2500), I(1)}, [](World& w) { w.npcTalk.flagRangeLow = 1000; w.npcTalk.flagRangeHigh = 1999; },
       {}},
      {"15 talking", 15, {I(1)}, none, {"npc.TeamType 9"}},
      {"15 team 5 stays", 15, {I(0)}, [](World& w) { w.world.npc.teamType = 5; }, {}},
      {"17 dialog", 17, {I(3), I(1000), I(1), I(2), I(2)}, [](World& w) { w.talkManager.dialogOverride = 6; },
       {"DialogMessage 1000 1 2", "DialogShown true", "State 84 1", "RequestDialog 6", "State 78 -1", "State 79 -1"}},
      {"19 flag -1", 19, {I(8), I(80), I(-1)}, none, {"AddTalkListEntry 80 8"}},
      {"19 flag clear", 19, {I(8), I(80), I(9)}, none, {}},
      {"25 level up", 25, {}, none, {"LevelUpMode 1", "State 23 1"}},
      {"32 talk end", 32, {}, [](World& w) { w.menu.open = true; w.menu.states[67] = 3; },
       {"State 136 1", "State 17 0", "State 67 0"}},
      {"35 shop words", 35, {}, none,
       {"State 221 0", "State 222 0", "State 223 0", "State 224 0", "State 225 0", "State 227 0", "State 228 0"}},
      {"40 first inject", 40, {}, [](World& w) { w.npcTalk.bonfire = 2960; }, {"InjectAnim 2960 true"}},
      {"46 sell shop", 46, {I(10), I(20)}, [](World& w) { w.world.npc.entityId = 6001; },
       {"ShopRange 10 20", "State 64 1", "SellShopOwner 6001"}},
      {"50 full save", 50, {I(1)}, none, {"RequestSave 0 true 1"}},
      {"54 rest", 54, {}, [](World& w) { w.game.restValue = 1; w.game.bonfireLevel = 2; },
       {"player.BonfireRest 2", "PlayerRested 1"}},
      {"54 wrong character type", 54, {}, [](World& w) { w.game.restValue = 1; w.world.player.chrType = 2; }, {}},
      {"57 low byte", 57, {I(0x1203)}, none, {"ResetLineOrder 3"}},
      {"60 halves", 60, {}, [](World& w) { w.data.params[11] = 5; w.data.counters[2] = 9; },
       {"CounterByte 2 4", "RefreshNetwork"}},
      {"60 selector outside", 60, {}, [](World& w) { w.data.params[11] = 10; }, {"RefreshNetwork"}},
      {"62 effect", 62, {I(77)}, none, {"player.SpecialEffect 77 chr"}},
      {"63 code 0", 63, {I(0)}, none, {}},
      {"64 counter", 64, {}, [](World& w) { w.world.player.counter = 4; }, {"player.Counter 5", "SignRefresh"}},
      {"65 item get", 65, {I(3), I(200), I(2)}, none, {"ItemGet 1073741824 200 2"}},
      {"65 other type", 65, {I(9), I(200), I(2)}, none, {"ItemGet -1 200 2"}},
      {"66 gesture", 66, {I(4)}, none, {"Gesture 26"}},
      {"66 gesture outside", 66, {I(20)}, none, {"Gesture -1"}},
      {"67", 67, {I(1), I(2)}, none, {"CloseMenusForMode 7"}},
      {"68 hold", 68, {F(1.5f)}, none, {"InputHoldTime 1.5"}},
      {"68 hold from int", 68, {I(2)}, none, {"InputHoldTime 2"}},
  };
  for (const Case& c : cases) {
    // Names the case in a failure message, as the line number is the same for all of them.
    SCOPED_TRACE(c.name);
    // A fresh world for each case, so flags, states and parameters do not carry over. The listener
    // is declared after it and is therefore destroyed first, while the links are still installed.
    World w;
    TalkSlotRecord slot;
    // The talk id 42 given here is the one that turns up in expected lines such as "SetTalkPrompt
    // 42 2".
    VaRerezTalkEvent listener(&slot, &w.npcTalk, 42, 0);
    c.setUp(w);
    // Drops whatever the construction and the set-up logged, so the comparison sees the event's
    // own calls alone.
    w.log.lines.clear();
    Send(listener, c.id, c.args);
    EXPECT_EQ(c.expected, w.log.lines);
  }
}

TEST(TalkEvent, GiveItem) {
  // The category the fake world reports as stackable; it appears in the log in decimal, as
  // 1073741824.
  constexpr tl_int32 kGoods = 0x40000000;
  {
    SCOPED_TRACE("a count that overflows the stack drops exactly the excess");
    World w;
    VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
    // The fields are category, id, count, stack limit and equip slot. 95 held plus 7 given is 102,
    // 3 above the limit of 99: the full 7 goes to ConsumeItem, which caps the stack, and the 3
    // left over are dropped.
    w.data.items.push_back({kGoods, 300, 95, 99, -1});
    Send(listener, 52, {I(3), I(300), I(7)});
    EXPECT_EQ((Lines{"ConsumeItem 0 7", "Drop 1073741824 300 -1 3", "SpawnDrop"}), w.log.lines);
    EXPECT_EQ(99, w.data.items[0].count);
  }
  {
    SCOPED_TRACE("count 0 changes nothing");
    World w;
    VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
    w.data.items.push_back({kGoods, 300, 5, 99, -1});
    Send(listener, 52, {I(3), I(300), I(0)});
    EXPECT_EQ(5, w.data.items[0].count);
    // Looks for drop lines alone, so other calls made on the way are allowed as long as the count
    // stays at 5.
    for (const std::string& line : w.log.lines) EXPECT_EQ(std::string::npos, line.find("Drop")) << line;
  }
  {
    SCOPED_TRACE("new goods are added at once, weapons one by one");
    World w;
    VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
    Send(listener, 52, {I(3), I(301), I(4)});
    // Type 0 ends up in category 0, which the fake does not call stackable, so a count of 2
    // becomes two calls with a count of 1.
    Send(listener, 52, {I(0), I(1000), I(2)});
    EXPECT_EQ((Lines{"AddItem 1073741824 301 4", "AddItem 0 1000 1", "AddItem 0 1000 1"}), w.log.lines);
  }
  {
    SCOPED_TRACE("-2 of an equipped weapon removes two copies and unequips the one slot");
    World w;
    VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
    // Two copies, the first in equip slot 4 and the second in none. Removing index 0 moves the
    // second copy down to index 0, which is why both Remove lines name the same index. The slot
    // has to be read before the removal, since afterwards that index belongs to the other copy.
    w.data.items.push_back({0x10000000, 50, 1, 1, 4});
    w.data.items.push_back({0x10000000, 50, 1, 1, -1});
    Send(listener, 52, {I(1), I(50), I(-2)});
    EXPECT_EQ((Lines{"Remove 0 1", "Unequip 4", "Remove 0 1", "player.StatusPacket"}), w.log.lines);
    EXPECT_TRUE(w.data.items.empty());
  }
  {
    SCOPED_TRACE("no player game data");
    World w;
    // Takes away one link after the world installed it; the event must then end before it reaches
    // the inventory or the drop.
    TalkLinks::SetPlayerData(nullptr);
    VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
    Send(listener, 52, {I(3), I(300), I(7)});
    EXPECT_TRUE(w.log.lines.empty());
  }
}

TEST(TalkEvent, SecondTalkListEntryWithTheSameIdAddsNothing) {
  World w;
  VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
  Send(listener, 19, {I(8), I(80), I(-1)});
  // The first argument is the entry's id and the second its value. The same id 8 with the new
  // value 81 is refused, so 80 stays.
  Send(listener, 19, {I(8), I(81), I(-1)});
  ASSERT_EQ(1u, w.menu.talkList.size());
  EXPECT_EQ(80, w.menu.talkList[0].first);
}

TEST(TalkEvent, AbsentFamiliesAndTalkInstanceMakeEventsDoNothing) {
  World w;
  // Clears the links but keeps the fakes and their log alive, so a call that still got through
  // would show up as a line.
  w.Install(false);
  VaRerezTalkEvent listener(nullptr, nullptr, 1, 0);
  // 71 ids with six argument counts each make 426 events. They pass when none of them crashes or
  // logs a line, with neither a slot record nor a talk instance behind the listener.
  for (tl_int32 id = 0; id <= 70; ++id) {
    // Every count from none to five arguments, so each handler is reached.
    for (int n = 0; n <= 5; ++n) Send(listener, id, std::vector<VaRerezValue>(static_cast<size_t>(n), I(1)));
  }
  EXPECT_TRUE(w.log.lines.empty());
}

TEST(TalkEvent, PartnerAndTurnCommand) {
  World w;
  TalkSlotRecord slot;
  // 77 is the handle the fake world resolves to the player, who becomes the target of the NPC's
  // AI.
  slot.partnerHandle = 77;
  VaRerezTalkEvent listener(&slot, &w.npcTalk, 42, 3);
  Send(listener, 4, {});
  EXPECT_EQ((Lines{"AiTarget chr chr"}), w.log.lines);
  // The handle is used up by the first event, which is why the second one finds no partner and
  // logs nothing.
  EXPECT_EQ(-1, slot.partnerHandle);
  w.log.lines.clear();
  Send(listener, 4, {});
  EXPECT_TRUE(w.log.lines.empty());

  Send(listener, 7, {});
  EXPECT_TRUE(listener.IsTurnCmd());
  w.log.lines.clear();
  // While the goal runs, the update has to leave the turn command standing and touch nothing. Once
  // the goal is over, the same call ends the command and clears the AI target.
  w.world.goalBusy = true;
  listener.UpdateTurnCommand();
  EXPECT_TRUE(listener.IsTurnCmd()) << "the NPC is still busy with its goal";
  EXPECT_TRUE(w.log.lines.empty());
  w.world.goalBusy = false;
  listener.UpdateTurnCommand();
  EXPECT_FALSE(listener.IsTurnCmd());
  EXPECT_EQ((Lines{"AiTarget chr null"}), w.log.lines);
}

TEST(TalkEvent, ForceExitAndTalkValues) {
  World w;
  VaRerezTalkEvent listener(nullptr, &w.npcTalk, 42, 0);
  TalkAction& action = w.npcTalk.GetTalkAction();
  Send(listener, 8, {I(5)});
  EXPECT_EQ(-1, action.exitCode) << "no conversation runs: nothing to cut short";
  EXPECT_FALSE(action.needForceExit);
  // The same event is sent again with one thing changed, which shows that `talking` alone decides
  // whether the exit code is taken.
  action.talking = true;
  Send(listener, 8, {I(5)});
  EXPECT_EQ(5, action.exitCode);
  EXPECT_TRUE(action.needForceExit);
  EXPECT_TRUE(action.motionStopRequest);
  // Put in by hand so that the reset through event 9 has something to clear.
  action.curBlockTalkId = 1000;
  action.curPage = 2;
  Send(listener, 9, {});
  EXPECT_EQ(-1, action.exitCode);
  EXPECT_EQ(-1, action.curBlockTalkId);
  EXPECT_EQ(-1, action.curPage);
  // Each of these events stores its argument in the talk instance and is checked after the whole
  // batch. The -1 sent through event 6 is what gives a lineHelpState of 0.
  Send(listener, 37, {F(2.5f)});
  Send(listener, 38, {F(-1.0f)});
  Send(listener, 51, {I(12)});
  Send(listener, 33, {I(100), I(-1)});
  Send(listener, 6, {I(-1)});
  EXPECT_EQ(2.5f, w.npcTalk.maxUnTalkTime);
  EXPECT_EQ(-1.0f, w.npcTalk.updateDistance);
  EXPECT_EQ(12, w.npcTalk.paramC);
  EXPECT_EQ(0, w.npcTalk.lineHelpState);
  Send(listener, 6, {I(3)});
  EXPECT_EQ(1, w.npcTalk.lineHelpState);
  // The range was set to 100 and -1. Flag 5 lies below 100 and still counts as inside, so a single
  // -1 lifts the limit at both ends.
  EXPECT_TRUE(w.npcTalk.IsFlagInRange(5)) << "one open end";
}

TEST(TalkEvent, ApplyIntOperation) {
  // Operations 0 to 5 are add, subtract, multiply, divide, remainder and set; another number gives
  // 0. Division drops the fraction toward zero, so -7 by 2 is -3 with remainder -1. A zero divisor
  // gives 0 for both. INT32_MIN by -1 has no int32 result and is undefined in C++, so the function
  // has to treat it apart, as INT32_MIN with remainder 0.
  const struct {
    tl_int32 value, op, operand, result;
  } cases[] = {{7, 0, 3, 10},  {7, 1, 3, 4},  {7, 2, 3, 21},  {-7, 3, 2, -3}, {-7, 4, 2, -1}, {7, 5, 3, 3},
               {7, 6, 3, 0},   {7, 3, 0, 0},  {7, 4, 0, 0},   {INT32_MIN, 3, -1, INT32_MIN}, {INT32_MIN, 4, -1, 0}};
  for (const auto& c : cases) EXPECT_EQ(c.result, ApplyIntOperation(c.value, c.op, c.operand)) << c.value << c.op << c.operand;
}

TEST(TalkEvent, DebugPage) {
  World w;
  // The root lives in the outer scope so that it is still there to be inspected after the listener
  // has gone.
  DbgMenuLabelNode root(u"Talk VaRerez[TalkID:42]");
  {
    // The inner block ends the listener's life early. Its debug page hangs below the root and must
    // be taken out with it, or the root would keep a page that refers to a dead listener.
    VaRerezTalkEvent listener(nullptr, nullptr, 42, 0);
    listener.BuildDebugPage(&root);
    ASSERT_NE(nullptr, listener.GetDebugNode());
    EXPECT_EQ(1u, root.GetChildCount());
    EXPECT_EQ(4u, listener.GetDebugNode()->GetChildCount());
  }
  EXPECT_EQ(0u, root.GetChildCount()) << "the page goes with the listener";
}

}  // namespace talk_event_test
