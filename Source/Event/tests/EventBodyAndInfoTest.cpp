// The information buffer and the item notice, event bodies, object dummy-polygon effects
// and the proxy's small utility functions, each against fakes of what lies outside.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/EventBody.h"
#include "Source/Event/EventFlagLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventCondition.h"
#include "Source/Event/ZarnEventConditionDistance.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

using NS_ZARN::EventBody;
using NS_ZARN::GetItemNotice;
using NS_ZARN::InfomationBuffer;
using NS_ZARN::InfomationLinks;

// The menu's state values in a map of their own.
class MenuStates : public NS_ZARN::EventConditionLinks {
 public:
  // Installs itself as the one global set of links, so at most one may live at a time; the
  // destructor takes it out again and leaves null.
  MenuStates() { NS_ZARN::EventConditionLinks::Set(this); }
  ~MenuStates() override { NS_ZARN::EventConditionLinks::Set(nullptr); }
  void SetMenuStateValue(tl_int32 index, tl_int32 value) override { states[index] = value; }
  // Looks up without inserting: an index nobody wrote reads as 0 and the map stays as it was.
  tl_int32 GetMenuStateValue(tl_int32 index) override {
    const auto it = states.find(index);
    return it == states.end() ? 0 : it->second;
  }
  std::map<tl_int32, tl_int32> states;
};

// Item rows for every category with icon 40 + id and unit value 10, and an inventory that
// answers the code given.
class InfoFakes : public InfomationLinks {
 public:
  InfoFakes() { InfomationLinks::Set(this); }
  // The pending message and the notice are static and would leak into the next test. They are
  // dropped first, while the links are still installed.
  ~InfoFakes() override {
    InfomationBuffer::Discard();
    GetItemNotice::Release();
    InfomationLinks::Set(nullptr);
  }
  std::u16string GetActionEventInfoText(tl_int32 id) override { return u"info " + Num(id); }
  std::u16string GetDialogText(tl_int32 id) override { return u"dialog " + Num(id); }
  // Succeeds for whatever category and id it is given, so a missing line in a test never comes
  // from a missing row. Id 7 gives icon 47.
  bool GetItemRow(tl_uint32, tl_int32 itemId, tl_int32* icon, tl_float32* unitValue) override {
    *icon = 40 + itemId;
    *unitValue = 10.0f;
    return true;
  }
  // Ignores the item and answers with the code the test chose, which is how the refusals are
  // provoked.
  tl_int32 AddInventoryItem(tl_uint32, tl_int32, tl_int32) override { return inventoryCode; }
  // Widens the decimal digits one by one; they and the minus sign are ASCII, so each is a single
  // UTF-16 unit.
  static std::u16string Num(tl_int32 v) {
    std::u16string out;
    for (char c : std::to_string(v)) out.push_back(static_cast<char16_t>(c));
    return out;
  }
  tl_int32 inventoryCode = kAddItemOk;
};

// The menu is declared first and so destroyed last: the cleanup in the destructor of InfoFakes can
// still write menu states.
class InfomationTest : public ::testing::Test {
 protected:
  MenuStates menu;
  InfoFakes info;
};

TEST_F(InfomationTest, TheSecondTextReplacesTheFirstAndOtherBanksShowTheDialogFallback) {
  InfomationBuffer::Begin(1, 2, 3, 4, 5);
  InfomationBuffer::SetText(11, 30);
  // The second argument picks the text bank: 30 answers with the action event text, 78 with the
  // dialog text. The later call wins, so no trace of id 11 is left.
  InfomationBuffer::SetText(12, 78);
  ASSERT_NE(nullptr, InfomationBuffer::GetPending());
  EXPECT_EQ(u"dialog 12", InfomationBuffer::GetPending()->text);
  EXPECT_EQ(InfomationBuffer::kKindTypedText, InfomationBuffer::GetPendingKind());
  // Bank 5 is neither of the two, so the fixed fallback text appears instead of one looked up by
  // id.
  InfomationBuffer::SetText(12, 5);
  EXPECT_EQ(u"?Dialog?", InfomationBuffer::GetPending()->text);
  // Needs no bank, and also changes the kind of the pending message, not just its text.
  InfomationBuffer::SetActionEventText(13);
  EXPECT_EQ(u"info 13", InfomationBuffer::GetPending()->text);
  EXPECT_EQ(InfomationBuffer::kKindActionEventText, InfomationBuffer::GetPendingKind());
  // Without a pending message the setters change nothing.
  InfomationBuffer::Discard();
  InfomationBuffer::SetText(14, 30);
  InfomationBuffer::AddMessageLine(70, -1, 8001);
  EXPECT_EQ(nullptr, InfomationBuffer::GetPending());
}

TEST_F(InfomationTest, BeginForItemsTwiceKeepsOneMessageWithBothItemLines) {
  InfomationBuffer::BeginForItems();
  EXPECT_EQ(0, InfomationBuffer::AddItem(0x40000000, 7, 3));
  // Kept to prove below that the second begin reuses this message instead of making a new one.
  const NS_ZARN::InfomationMessage* first = InfomationBuffer::GetPending();
  InfomationBuffer::BeginForItems();
  EXPECT_EQ(0, InfomationBuffer::AddItem(0, 8, 1));
  ASSERT_EQ(first, InfomationBuffer::GetPending());
  // A reference into the pending message; it is not used after the Begin at the end, which puts
  // another message in its place.
  const auto& lines = first->lines;
  ASSERT_EQ(2u, lines.size());
  EXPECT_EQ(2, lines[0].form);
  EXPECT_EQ(7, lines[0].id);
  EXPECT_EQ(10, lines[0].value);  // goods
  EXPECT_EQ(3, lines[0].count);
  // The total is the count times the row's unit value: 3 * 10 = 30.
  EXPECT_FLOAT_EQ(30.0f, lines[0].total);
  EXPECT_EQ(47, lines[0].icon);
  EXPECT_EQ(11, lines[1].value);  // weapon
  EXPECT_EQ(InfomationBuffer::kKindItemLines, InfomationBuffer::GetPendingKind());
  // The third header value, the same position in which other tests pass 30 to Begin.
  EXPECT_EQ(30, first->header[2]);
  // A begin of another kind makes a new message.
  InfomationBuffer::Begin(0, 0, 0, 0, 0);
  EXPECT_TRUE(InfomationBuffer::GetPending()->lines.empty());
}

TEST_F(InfomationTest, InventoryRefusalsGiveNoLineAndTheirFailureLine) {
  // Inventory code, AddItem's result, and the id of the failure line. Codes 1 and 2 have answers
  // of their own; 3, 4 and 9 all end as -3 with 8003.
  const struct {
    tl_int32 code, result, message;
  } cases[] = {{1, -1, 8001}, {2, -2, 8002}, {3, -3, 8003}, {4, -3, 8003}, {9, -3, 8003}};
  for (const auto& c : cases) {
    info.inventoryCode = c.code;
    InfomationBuffer::Begin(0, 0, 30, 0, 1);
    const tl_int32 result = InfomationBuffer::AddItem(10, 5, 1);
    EXPECT_EQ(c.result, result) << c.code;
    // A refused item leaves no line by itself; the failure line comes only from the separate
    // report below.
    EXPECT_TRUE(InfomationBuffer::GetPending()->lines.empty()) << c.code;
    // The report returns the result it was given, so a caller can pass it straight on.
    EXPECT_EQ(c.result, InfomationBuffer::ReportAddItemFailure(result));
    const auto& lines = InfomationBuffer::GetPending()->lines;
    ASSERT_EQ(1u, lines.size()) << c.code;
    EXPECT_EQ(70, lines[0].form);
    EXPECT_EQ(-1, lines[0].value);
    EXPECT_EQ(c.message, lines[0].id);
  }
  // Other categories, and counts of 0, add nothing.
  info.inventoryCode = InfomationLinks::kAddItemOk;
  InfomationBuffer::Begin(0, 0, 30, 0, 1);
  // An unknown category is not an error: the result is 0, as for an item that was added.
  EXPECT_EQ(0, InfomationBuffer::AddItem(99, 5, 1));
  EXPECT_EQ(0, InfomationBuffer::AddItem(10, 5, 0));
  // 0 means no failure, so the report adds no line for it.
  EXPECT_EQ(0, InfomationBuffer::ReportAddItemFailure(0));
  EXPECT_TRUE(InfomationBuffer::GetPending()->lines.empty());
}

TEST_F(InfomationTest, ManyItemLinesGrowTheMessage) {
  // From a single line to thousands, so that the storage must grow many times without losing a
  // line.
  for (tl_int32 count : {1, 16, 200, 5000}) {
    InfomationBuffer::Begin(0, 0, 30, 0, 1);
    for (tl_int32 i = 0; i < count; ++i) ASSERT_EQ(0, InfomationBuffer::AddItem(10, i, 1));
    EXPECT_EQ(static_cast<size_t>(count), InfomationBuffer::GetPending()->lines.size());
    // The message moves into the first free slot, number 0. The slot is reset at the end of each
    // round, or the next message would go to slot 1.
    InfomationBuffer::Update();
    EXPECT_EQ(static_cast<size_t>(count), info.GetSlot(0)->entries.size());
    *info.GetSlot(0) = InfomationLinks::Slot();
  }
}

TEST_F(InfomationTest, TheHandOverFillsTheFirstFreeSlotOrKeepsTheMessageWhenAllAreBusy) {
  // Three lines of different make: a message with value -1, a message with a value, and an item.
  // The entries' values below tell them apart.
  InfomationBuffer::Begin(0, 0, 30, 0, 1);
  InfomationBuffer::AddMessageLine(70, -1, 8001);
  InfomationBuffer::AddMessageLine(71, 5, 8002);
  ASSERT_EQ(0, InfomationBuffer::AddItem(10, 3, 2));
  // Slot 0 is taken, so the hand-over must pick slot 1.
  info.GetSlot(0)->busy = true;
  // A marker: filling slot 1 must not move the current slot away from 4.
  info.SetCurrentSlot(4);
  InfomationBuffer::Update();
  const InfomationLinks::Slot& slot = *info.GetSlot(1);
  EXPECT_TRUE(slot.busy);
  ASSERT_EQ(3u, slot.entries.size());
  // A message line with value -1 gives 1, one with a real value gives 2, and an item line gives 4,
  // in the order the lines were added.
  EXPECT_EQ(1, slot.entries[0].values);
  EXPECT_EQ(2, slot.entries[1].values);
  EXPECT_EQ(4, slot.entries[2].values);
  EXPECT_EQ(4, info.GetCurrentSlot());
  // After a successful hand-over both the flag and the kind are back to nothing pending.
  EXPECT_FALSE(InfomationBuffer::IsPendingFlagSet());
  EXPECT_EQ(InfomationBuffer::kKindNone, InfomationBuffer::GetPendingKind());

  // All five busy: the flag clears, the message stays.
  for (tl_int32 i = 0; i < InfomationLinks::kSlotCount; ++i) *info.GetSlot(i) = InfomationLinks::Slot();
  for (tl_int32 i = 0; i < InfomationLinks::kSlotCount; ++i) info.GetSlot(i)->busy = true;
  InfomationBuffer::Begin(0, 0, 30, 0, 1);
  InfomationBuffer::SetText(3, 78);
  InfomationBuffer::Update();
  EXPECT_FALSE(InfomationBuffer::IsPendingFlagSet());
  // The message is kept although its flag is clear, so the flag alone does not tell whether a
  // message exists.
  ASSERT_NE(nullptr, InfomationBuffer::GetPending());
  for (tl_int32 i = 0; i < InfomationLinks::kSlotCount; ++i) EXPECT_TRUE(info.GetSlot(i)->text.empty());

  // The dialog's close signal frees it.
  menu.states[InfomationBuffer::kClosedState] = 1;
  InfomationBuffer::Update();
  EXPECT_EQ(nullptr, InfomationBuffer::GetPending());
}

TEST_F(InfomationTest, TheTypedTextDialogTakesTheTypeIdAndText) {
  InfomationBuffer::Begin(0, 0, 0, 0, 0);
  InfomationBuffer::SetText(9, 30);
  // Set after the text; the id travels with the pending message and reaches the slot at the next
  // Update.
  InfomationBuffer::SetDialogTypeId(7);
  InfomationBuffer::Update();
  const InfomationLinks::Slot& slot = *info.GetSlot(0);
  EXPECT_TRUE(slot.busy && slot.shown);
  EXPECT_EQ(7, slot.dialogTypeId);
  EXPECT_EQ(u"info 9", slot.text);
  // The slot's answer fields are prepared at the hand-over: result 1 and no selection (-1), so no
  // answer of an earlier dialog remains.
  EXPECT_EQ(1, slot.result);
  EXPECT_EQ(-1, slot.selection[0]);
}

TEST_F(InfomationTest, GetItemCarriesItsValuesForTwoSecondsAndRestarts) {
  // Thirty frames a second, so two seconds are about 60 updates.
  const tl_float32 dt = 1.0f / 30.0f;
  NS_ZARN::ZarnEventProxy proxy(TLGetDefaultHeap());
  // False is what the call returns in both uses here, although the notice does start.
  EXPECT_FALSE(proxy.GetItem(1500, 2));
  // Runs half of the two seconds, so that the next call comes while the notice is still active.
  for (int frame = 1; frame <= 30; ++frame) {
    GetItemNotice::Update(dt);
    EXPECT_EQ(1500, menu.states[507]) << frame;
    EXPECT_EQ(2, menu.states[508]) << frame;
  }
  // A second call within the two seconds: new values, two seconds again.
  EXPECT_FALSE(proxy.GetItem(1600, 3));
  int frames = 0;
  // Without the restart only about 30 frames would be left. The bound of 200 keeps a notice that
  // never ends from hanging the test.
  while (GetItemNotice::IsActive() && frames < 200) {
    GetItemNotice::Update(dt);
    ++frames;
    // The update that ends the notice also resets the states, so the values are checked only while
    // it is still active.
    if (GetItemNotice::IsActive()) {
      EXPECT_EQ(1600, menu.states[507]);
      EXPECT_EQ(3, menu.states[508]);
    }
  }
  // One frame of slack on each side, because 1/30 is not exact in a float and the sum may cross
  // two seconds a frame early or late.
  EXPECT_GE(frames, 59);
  EXPECT_LE(frames, 61);
  // The end writes -1 for the item and 0 for the count.
  EXPECT_EQ(-1, menu.states[507]);
  EXPECT_EQ(0, menu.states[508]);
  // Nothing more is written once it is gone.
  menu.states[507] = 77;
  GetItemNotice::Update(dt);
  EXPECT_EQ(77, menu.states[507]);
}

// ---- event bodies

class BodyWorld : public NS_ZARN::EventBodyLinks {
 public:
  BodyWorld() { NS_ZARN::EventBodyLinks::Set(this); }
  ~BodyWorld() override { NS_ZARN::EventBodyLinks::Set(nullptr); }
  // Knows a single character, entity 5000 with handle 77, and only while it is present; -1 stands
  // for not found.
  tl_int32 FindChrHandle(tl_int32 entityId) override { return entityId == 5000 && present ? 77 : -1; }
  bool IsChrHandleValid(tl_int32 handle) override { return handle == 77 && present; }
  tl_int32 GetChrHp(tl_int32) override { return ownerHp; }
  // Writes the rate in any case; the return value says whether the caller may use it.
  bool GetChrHpRate(tl_int32, tl_float32* rate) override {
    *rate = hpRate;
    return hasRate;
  }
  // Gives the index of the first part with that name, or -1, which is also the answer while the
  // part list is empty.
  tl_int32 FindChrPart(tl_int32, const char* name) override {
    for (size_t i = 0; i < parts.size(); ++i) {
      if (parts[i] == name) return static_cast<tl_int32>(i);
    }
    return -1;
  }
  tl_int32 GetChrPartCount(tl_int32) override { return static_cast<tl_int32>(parts.size()); }
  // Records the index only, in call order, so a test can see both which part was flagged and how
  // often.
  void SetChrPartFlag(tl_int32, tl_int32 index) override { flagged.push_back(index); }
  // The owner's state, changed in the middle of a test to make it vanish, die or gain parts.
  bool present = true;
  tl_int32 ownerHp = 100;
  bool hasRate = false;
  tl_float32 hpRate = 1.0f;
  std::vector<std::string> parts;
  std::vector<tl_int32> flagged;
};

class EventBodyTest : public ::testing::Test {
 protected:
  // The manager comes first, then the proxy's Lua state, then the script, and last the handler
  // that names the script's function.
  void SetUp() override {
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
    RunLua(proxy, "deaths = 0 function OnBodyDead(p, param) deaths = deaths + 1 end");
    // Listens for message 42 with event id 900 and owner 5000, the values the bodies in these
    // tests are built with. A body with another id would not be counted.
    ASSERT_TRUE(proxy.GetMsgMap().AddHandler(42, "OnBodyDead", false, 900, 5000, 0, 0, 1));
  }
  // Runs before the members are destroyed, so the manager goes while the proxy and the links are
  // still there.
  void TearDown() override { NS_ZARN::DestroyEventMan(); }
  // The script's counter as text. It runs on through a whole test, so later checks compare running
  // totals.
  std::string Deaths() { return LuaGlobal(proxy, "deaths"); }

  ScriptScope scope;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
  BodyWorld world;
};

TEST_F(EventBodyTest, DamageIsScaledTakenAndPassedOn) {
  // A pool of 200, event id 900, damage rate 0.5, owner 5000 and propagation rate 0.2.
  EventBody body(200, 900, 0.5f, &proxy, 5000, 0.2f, false, 0);
  // 100 * 0.5 = 50 is taken from the pool (200 - 50 = 150), and 50 * 0.2 = 10 is returned to be
  // passed on to the owner.
  EXPECT_FLOAT_EQ(10.0f, body.ApplyDamage(100.0f, false));
  EXPECT_EQ(150, body.hp);
  // The three fields keep the last hit's stages: the raw 100, the scaled 50 and the returned 10.
  EXPECT_EQ(100, body.passDamage);
  EXPECT_EQ(50, body.partsDamage);
  EXPECT_EQ(10, body.returnedDamage);
  body.bulletRate = 0.5f;
  // With true the bullet rate counts too: 100 * 0.5 * 0.5 = 25 leaves 150 - 25 = 125, and 25 * 0.2
  // = 5 is returned.
  EXPECT_FLOAT_EQ(5.0f, body.ApplyDamage(100.0f, true));
  EXPECT_EQ(125, body.hp);
  // Nothing without the owner, with an owner at 0 HP, with no damage set or dead.
  world.ownerHp = 0;
  EXPECT_FLOAT_EQ(0.0f, body.ApplyDamage(100.0f, false));
  world.ownerHp = 100;
  body.SetNoDamage(1);
  EXPECT_FLOAT_EQ(0.0f, body.ApplyDamage(100.0f, false));
  body.SetNoDamage(0);
  world.present = false;
  EXPECT_FLOAT_EQ(0.0f, body.ApplyDamage(100.0f, false));
  // The hit also refreshed the handle: with the owner gone it is -1, not the old 77.
  EXPECT_EQ(-1, body.ownerHandle);
  // None of the refused hits touched the pool.
  EXPECT_EQ(125, body.hp);
}

TEST_F(EventBodyTest, TheHitThatUsesThePoolUpSendsMessage42Once) {
  EventBody body(30, 900, 1.0f, &proxy, 5000, 0.0f, false, 0);
  body.ApplyDamage(50.0f, false);
  // The pool is not held at 0: 30 - 50 = -20 is kept as it is.
  EXPECT_EQ(-20, body.hp);
  EXPECT_EQ("1", Deaths());
  body.ApplyDamage(50.0f, false);
  // Once below 0 the pool takes nothing more, so the value stays and no second message goes out.
  EXPECT_EQ(-20, body.hp);
  EXPECT_EQ("1", Deaths());

  // A pool at exactly 0 takes further hits silently.
  EventBody exact(30, 900, 1.0f, &proxy, 5000, 0.0f, false, 0);
  // 30 - 30 = 0 also counts as used up, hence the second death overall.
  exact.ApplyDamage(30.0f, false);
  EXPECT_EQ(0, exact.hp);
  EXPECT_EQ("2", Deaths());
  exact.ApplyDamage(0.0f, false);
  exact.ApplyDamage(10.0f, false);
  EXPECT_EQ("2", Deaths());

  // The no-death-message byte keeps it silent.
  EventBody quiet(30, 900, 1.0f, &proxy, 5000, 0.0f, false, 0);
  // The total stays at 2 although 30 - 40 uses the pool up.
  quiet.noDeathMessage = 1;
  quiet.ApplyDamage(40.0f, false);
  EXPECT_EQ("2", Deaths());
}

TEST_F(EventBodyTest, PartsResolveOnceTheOwnerHasThemAndThe31stPartIsRefused) {
  EventBody body(100, 900, 1.0f, &proxy, 5000, 0.0f, false, 0);
  // The part is only noted by name here; its index is looked up in Update, when the owner may have
  // its parts.
  EXPECT_TRUE(body.AddPart("head", true));
  EXPECT_TRUE(body.AddPart("", false));  // dropped
  body.Update();
  // The owner has no parts yet, so the lookup is left open for a later Update instead of being
  // given up.
  EXPECT_EQ(0, body.GetPart(0)->resolved);
  EXPECT_EQ(-1, body.GetPart(0)->index);
  // "head" stands second, so the index to find is 1 and cannot be mistaken for a default of 0.
  world.parts = {"arm", "head"};
  body.Update();
  EXPECT_EQ(1, body.GetPart(0)->resolved);
  EXPECT_EQ(1, body.GetPart(0)->index);
  // Exactly one entry: the part was flagged when it was resolved, and not in the update before.
  EXPECT_EQ(std::vector<tl_int32>{1}, world.flagged);
  // "head" holds slot 0 and the dropped empty name took none, so the remaining slots can all be
  // filled; one more call is then refused.
  for (int i = 1; i < EventBody::kPartSlots; ++i) EXPECT_TRUE(body.AddPart("arm", false)) << i;
  EXPECT_FALSE(body.AddPart("arm", false));
}

TEST_F(EventBodyTest, TheHpFollowTheOwnersRateAndTheDeathCounterEndsTheBody) {
  // The rate must be in place before the body is built, since the constructor already scales its
  // HP.
  world.hasRate = true;
  world.hpRate = 1.5f;
  EventBody body(100, 900, 1.0f, &proxy, 5000, 0.0f, false, 0);
  // 100 * 1.5 = 150, for the maximum and the current HP alike.
  EXPECT_EQ(150, body.maxHp);
  EXPECT_EQ(150, body.hp);
  body.deathCounterEnabled = 1;
  // Set directly, past ApplyDamage, so that only the counter in Update can end the body.
  body.hp = 0;
  // Three updates at 0 HP are not enough; the fourth sets the dead mark, after which hits are
  // refused.
  for (int i = 0; i < 3; ++i) body.Update();
  EXPECT_EQ(0, body.dead);
  body.Update();
  EXPECT_EQ(1, body.dead);
  EXPECT_FLOAT_EQ(0.0f, body.ApplyDamage(10.0f, false));
}

TEST_F(EventBodyTest, TheManagersSlotsOwnTheBodiesAndFindThemByCharacter) {
  NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
  // Fills every slot. Only the body with i == 3 belongs to entity 5000, the rest to 5001, so the
  // search has exactly one right answer.
  for (int i = 0; i < NS_ZARN::ZarnEventMan::kEventBodyCount; ++i) {
    // Allocated with new because the slots take the bodies over; a body on the stack could not be
    // deleted by the manager.
    EventBody* body = new (alignof(EventBody), TLGetDefaultHeap()) EventBody(10, 900 + i, 1.0f, &proxy,
                                                                                5000 + (i == 3 ? 0 : 1), 0.0f, false, 0);
    // With -1 the body takes a free slot rather than a given one, which is why the same call works
    // until all are full.
    ASSERT_TRUE(man->AddScriptEventBody(body, -1)) << i;
  }
  EventBody* extra = new (alignof(EventBody), TLGetDefaultHeap()) EventBody(10, 1, 1.0f, &proxy, 5000, 0.0f, false, 0);
  EXPECT_FALSE(man->AddScriptEventBody(extra, -1));
  ASSERT_NE(nullptr, man->FindScriptEventBodyOf(5000));
  // 900 + 3 identifies the body by the id it was made with.
  EXPECT_EQ(903, man->FindScriptEventBodyOf(5000)->eventId);
  man->DeleteEventBodies(NS_ZARN::ZarnEventMan::kAllMaps);
  EXPECT_EQ(nullptr, man->FindScriptEventBodyOf(5000));
}

// ---- object dummy-polygon effects

class SfxWorld : public NS_ZARN::ObjSfxLinks {
 public:
  SfxWorld() { NS_ZARN::ObjSfxLinks::Set(this); }
  // The sets go first: releasing their effects calls back into these links.
  ~SfxWorld() override {
    NS_ZARN::DeleteAllObjSfxSets();
    NS_ZARN::ObjSfxLinks::Set(nullptr);
  }
  // Answers for one object and one dummy polygon id; anything else has 0 matrices, like an object
  // that is not loaded.
  tl_int32 GetDmyPolyMatrices(tl_int32 objEntityId, tl_int32 dmyPolyId, tl_float32 (*out)[16],
                              tl_int32 capacity) override {
    if (objEntityId != 1000100 || dmyPolyId != 200) return 0;
    // Never writes past the caller's capacity, and the return value is the number written, not the
    // number that exist.
    for (tl_int32 i = 0; i < polys && i < capacity; ++i) {
      // Elements 0, 5, 10 and 15 are the diagonal of a 4x4 matrix, so this is the identity.
      // Element 12 then carries the polygon's index, by which a spawned effect can be told.
      for (int k = 0; k < 16; ++k) out[i][k] = k % 5 == 0 ? 1.0f : 0.0f;
      out[i][12] = static_cast<tl_float32>(i);
    }
    return polys < capacity ? polys : capacity;
  }
  NS_ZARN::ObjSfxHandle SpawnEffect(tl_int32 effectId, const tl_float32 (&m)[16]) override {
    spawned.push_back({effectId, m[12]});
    alive.push_back(true);
    // Handles count from 1, as the size after the push, so 0 stays free to mean no effect. IsAlive
    // takes the 1 off again.
    return static_cast<NS_ZARN::ObjSfxHandle>(alive.size());
  }
  bool IsAlive(NS_ZARN::ObjSfxHandle h) override { return h > 0 && h <= alive.size() && alive[h - 1]; }
  void SetPlacement(NS_ZARN::ObjSfxHandle h, const tl_float32 (&)[16]) override { placed.push_back(h); }
  // The two kinds of deletion go to separate lists, so a test can tell which one a set used.
  void DeleteInstance(NS_ZARN::ObjSfxHandle h) override { deletedAlone.push_back(h); }
  void DeleteInstanceTree(NS_ZARN::ObjSfxHandle h) override { deletedTree.push_back(h); }

  // How many polygons the object has now; changing it between updates plays a model that loads and
  // unloads.
  tl_int32 polys = 0;
  std::vector<std::pair<tl_int32, tl_float32>> spawned;
  std::vector<bool> alive;
  std::vector<NS_ZARN::ObjSfxHandle> placed, deletedAlone, deletedTree;
};

TEST(ObjSfxSetTest, EffectsFollowTheDummyPolygonsAsTheyComeAndGo) {
  SfxWorld world;
  NS_ZARN::ObjSfxSet* set = NS_ZARN::AddObjSfxSet(true, 1000100, 200, 777, false, -1);
  ASSERT_NE(nullptr, set);
  // The model is not loaded yet: nothing spawns until it is.
  NS_ZARN::UpdateObjSfxSets();
  EXPECT_EQ(0, set->GetEffectCount());
  // More than a set can hold: 20 of the 25 get an effect.
  world.polys = 25;
  NS_ZARN::UpdateObjSfxSets();
  EXPECT_EQ(NS_ZARN::ObjSfxSet::kMaxEffects, set->GetEffectCount());
  ASSERT_EQ(20u, world.spawned.size());
  EXPECT_EQ(777, world.spawned[0].first);
  // The last one sits on polygon 19, so it is the first 20 that were used, in order.
  EXPECT_FLOAT_EQ(19.0f, world.spawned[19].second);
  // Two die: their handles clear, nothing respawns while the polygons exist.
  world.alive[2] = world.alive[5] = false;
  NS_ZARN::UpdateObjSfxSets();
  NS_ZARN::UpdateObjSfxSets();
  EXPECT_EQ(0u, set->GetHandle(2));
  EXPECT_EQ(0u, set->GetHandle(5));
  // The count is of places, not of living effects, so it stays at 20 with two handles at 0. That
  // keeps the ended ones from being spawned again.
  EXPECT_EQ(20, set->GetEffectCount());
  EXPECT_EQ(20u, world.spawned.size());
  // Two updates moved the 18 living effects each, 2 * 18 = 36. The update that spawned them placed
  // none.
  EXPECT_EQ(36u, world.placed.size());
  // The polygons go: every effect goes with its tree; they come back: all spawn again.
  world.polys = 0;
  NS_ZARN::UpdateObjSfxSets();
  EXPECT_EQ(0, set->GetEffectCount());
  // Only the 18 that were still alive are deleted; the cleared handles are skipped.
  EXPECT_EQ(18u, world.deletedTree.size());
  world.polys = 3;
  NS_ZARN::UpdateObjSfxSets();
  EXPECT_EQ(3, set->GetEffectCount());
  // The count restarts from nothing once the polygons have gone: 20 + 3 = 23.
  EXPECT_EQ(23u, world.spawned.size());
}

TEST(ObjSfxSetTest, RemovalsMatchTheirKeysAndReleaseByTheDeleteMode) {
  SfxWorld world;
  world.polys = 2;
  // The fifth argument picks the delete mode: true removes the effect alone, false removes it with
  // its tree.
  NS_ZARN::AddObjSfxSet(true, 1000100, 200, 1, true, -1);
  // The last argument ties this set to a map, the key by which it is removed below.
  NS_ZARN::AddObjSfxSet(true, 1000100, 200, 2, false, -1, 0x0A000000);
  NS_ZARN::AddObjSfxSet(false, 1000100, 200, 3, false, -1);  // no owner: never spawns
  NS_ZARN::AddObjSfxSet(true, 1000100, -1, 4, false, -1);    // no dummy polygon id
  NS_ZARN::UpdateObjSfxSets();
  // Only the first two sets spawn, one effect for each of the 2 polygons: 2 * 2 = 4.
  EXPECT_EQ(4u, world.spawned.size());
  // Another object's id matches nothing, and false says that no set was removed.
  EXPECT_FALSE(NS_ZARN::DeleteObjSfxSetsOf(1000101, -1));
  EXPECT_TRUE(NS_ZARN::DeleteObjSfxSetsOfMap(0x0A000000));
  // Only the set tied to the map went, with its 2 effects, in tree mode.
  EXPECT_EQ(2u, world.deletedTree.size());
  // Takes both sets left with dummy polygon 200: the first, whose 2 effects go alone, and the one
  // without an owner, which has none.
  EXPECT_TRUE(NS_ZARN::DeleteObjSfxSetsOf(1000100, 200));
  EXPECT_EQ(2u, world.deletedAlone.size());
  EXPECT_EQ(1u, NS_ZARN::GetObjSfxSets()->size());  // the set with id -1
  EXPECT_TRUE(NS_ZARN::DeleteObjSfxSetsOfEntity(1000100));
  // The entity call above took the last set, so there is nothing left to report.
  EXPECT_FALSE(NS_ZARN::DeleteAllObjSfxSets());
}

// ---- the utility functions

class UtilityTest : public ::testing::Test {
 protected:
  // The event manager is left out on purpose: several functions answer differently without it, and
  // the tests that need it create it themselves.
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::GameDataMan::CreateGameDataMan();
    BindProxy(proxy, scope.record);
  }
  // Also runs for tests that never made an event manager. The data and game managers go in the
  // reverse order of their creation.
  void TearDown() override {
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameDataMan::DeleteGameDataMan();
    NS_ZARN::GameMan::Destroy();
  }
  // The expression must give a value, since tostring raises an error when it gets none.
  std::string Eval(const std::string& expression) {
    RunLua(proxy, ("__v = tostring(" + expression + ")").c_str());
    return LuaGlobal(proxy, "__v");
  }

  ScriptScope scope;
  MenuStates menu;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(UtilityTest, NumberPackingFromTheScripts) {
  // The 211 form packs 16, 8 and 8 bits: 1 * 65536 + 2 * 256 + 3 = 66051. The 22 form packs two
  // halves of 16 bits: 2 * 65536 + 1 = 131073. Its halves come back signed, so a half of 0xFFFF
  // reads as -1: the upper one in 4294901760, the lower one in 65535.
  const struct {
    const char* call;
    const char* result;
  } cases[] = {
      {"proxy:VariableOrder_211(1, 2, 3)", "66051"},
      {"proxy:VariableExpand_211_param2(66051)", "2"},
      {"proxy:VariableExpand_211_param1(66051)", "1"},
      {"proxy:VariableExpand_211_param3(66051)", "3"},
      {"proxy:VariableOrder_22(65535, 65535)", "4294967295"},
      {"proxy:VariableExpand_22_param1(4294901760)", "-1"},
      {"proxy:VariableExpand_22_param2(4294901760)", "0"},
      {"proxy:VariableExpand_22_param2(65535)", "-1"},
      {"proxy:VariableOrder_22(2, 1)", "131073"},
  };
  for (const auto& c : cases) EXPECT_EQ(c.result, Eval(c.call)) << c.call;
}

TEST_F(UtilityTest, RandomRangesAdvanceTheGameManagersSeeds) {
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  // An ordinary range, a single value, and reversed bounds. A reversed range by one, such as (5,
  // 4) or (0, -1), gives a span of exactly 0.
  const struct {
    int min, max;
  } cases[] = {{5, 5}, {5, 4}, {0, -1}, {10, 3}, {-3, 3}};
  for (const auto& c : cases) {
    // A copy, so drawing from it predicts the next number without moving the game's own seeds.
    NS_ZARN::SimpleRandom expected = game->simpleRandom;
    const tl_uint32 draw = expected.Next();
    // Unsigned arithmetic wraps instead of overflowing: (-3, 3) gives 7, (5, 4) gives 0, and (10,
    // 3) gives 4294967290.
    const tl_uint32 span = static_cast<tl_uint32>(c.max) - static_cast<tl_uint32>(c.min) + 1u;
    // A span of 0 must be caught before the modulo, which would divide by zero; the result is then
    // the lower bound. The sum is unsigned as well, so a negative lower bound wraps back
    // correctly.
    const int want = span == 0 ? c.min : static_cast<int>(static_cast<tl_uint32>(c.min) + draw % span);
    EXPECT_EQ(std::to_string(want), Eval("proxy:GetRandom(" + std::to_string(c.min) + ", " + std::to_string(c.max) + ")"))
        << c.min << " " << c.max;
    // The seeds move by one draw on each call, even where the span of 0 leaves the draw unused.
    EXPECT_EQ(expected.a, game->simpleRandom.a);
    EXPECT_EQ(expected.b, game->simpleRandom.b);
  }
  EXPECT_EQ("5", Eval("proxy:GetRandom(5, 5)"));
}

TEST_F(UtilityTest, CountersNeedTheirManagersAndStayAtTheirLimit) {
  NS_ZARN::GameDataMan* data = NS_ZARN::GameDataMan::GetInstance();
  // There is no event manager yet, so these calls change nothing although the counters' owner
  // exists.
  proxy.AddDeathCount();
  proxy.AddTrueDeathCount();
  EXPECT_EQ(0u, data->m_deathNum);
  EXPECT_EQ(0u, data->m_trueDeathNum);
  NS_ZARN::CreateEventMan();
  RunLua(proxy, "proxy:AddDeathCount() proxy:AddTrueDeathCount() proxy:AddKillBlackGhost() proxy:AddHelpWhiteGhost()");
  EXPECT_EQ(1u, data->m_deathNum);
  EXPECT_EQ(1u, data->m_trueDeathNum);
  EXPECT_EQ(1u, data->m_killBlack);
  EXPECT_EQ(1u, data->m_rescueWhite);
  // The largest 32-bit value: one more would wrap to 0, so the counters must stop here.
  data->m_deathNum = data->m_killBlack = 0xFFFFFFFFu;
  proxy.AddDeathCount();
  proxy.AddKillBlackGhost();
  EXPECT_EQ(0xFFFFFFFFu, data->m_deathNum);
  EXPECT_EQ(0xFFFFFFFFu, data->m_killBlack);
  data->m_deathState = 4;
  data->m_deathPenaltySkip = 1;
  EXPECT_EQ("4", Eval("proxy:GetDeathState()"));
  EXPECT_EQ("true", Eval("proxy:IsDeathPenaltySkip()"));
  // Clears the death state and the penalty skip together.
  proxy.InitDeathState();
  EXPECT_EQ(0, data->m_deathState);
  EXPECT_EQ("false", Eval("proxy:IsDeathPenaltySkip()"));
}

TEST_F(UtilityTest, MenuSwitchesWriteTheirStateValues) {
  // State 8 is already in use, so opening the camp menu must neither overwrite the 3 nor set state
  // 125.
  menu.states[8] = 3;
  proxy.OpenCampMenu();
  EXPECT_EQ(3, menu.states[8]);
  EXPECT_EQ(0, menu.states[125]);
  EXPECT_EQ("false", Eval("proxy:IsShow_CampMenu()"));
  // With state 8 at 0 the menu opens: 7 goes into state 8 and 1 into state 125, and the query then
  // answers true.
  menu.states[8] = 0;
  proxy.OpenCampMenu();
  EXPECT_EQ(7, menu.states[8]);
  EXPECT_EQ(1, menu.states[125]);
  EXPECT_EQ("true", Eval("proxy:IsShow_CampMenu()"));
  // The calls write to different states: 12 reaches 210 as it was given, while 175, 47 and 170 are
  // plain switches.
  RunLua(proxy, "proxy:SetSubMenuBrake(true) proxy:ShowRankingDialog(12) proxy:SetMenuBrake()");
  EXPECT_EQ(1, menu.states[175]);
  EXPECT_EQ(12, menu.states[210]);
  EXPECT_EQ(1, menu.states[47]);
  EXPECT_EQ(1, menu.states[170]);
  // The two undoing calls put 175 and 47 back to 0.
  RunLua(proxy, "proxy:SetSubMenuBrake(false) proxy:CloseRankingDialog()");
  EXPECT_EQ(0, menu.states[175]);
  EXPECT_EQ(0, menu.states[47]);
  EXPECT_EQ("true", Eval("proxy:SOSMsgGetResult_Tutorial()"));
  menu.states[57] = 1;
  EXPECT_EQ("true", Eval("proxy:IsShowMenu_InfoMenu()"));
}

TEST_F(UtilityTest, GameManagerFlagsAndTheProxysModes) {
  NS_ZARN::GameMan* game = NS_ZARN::GameMan::GetInstance();
  RunLua(proxy,
         "proxy:Tutorial_begin() proxy:RequestEnding() proxy:SetCamModeParamTargetId(31) "
         "proxy:SetCamModeParamTargetIdForBossLock(32) proxy:SetReturnPointEntityId(1000980) proxy:SetLoadWait()");
  EXPECT_EQ(1, game->tutorial);
  EXPECT_EQ(1, game->endingRequested);
  EXPECT_EQ(31, game->camModeParamTargetId);
  EXPECT_EQ(32, game->camModeParamTargetIdForBossLock);
  EXPECT_EQ(1000980, game->returnPointEntityId);
  EXPECT_EQ("true", Eval("proxy:IsLoadWait()"));
  // Returns true besides setting the start flag in the game manager.
  EXPECT_EQ("true", Eval("proxy:SetSummonedPos()"));
  EXPECT_EQ(1, game->startAtSummonedPos);
  proxy.Tutorial_end();
  EXPECT_EQ(0, game->tutorial);
  // 0 without an event manager, 1 as soon as there is one.
  EXPECT_EQ("0", Eval("proxy:GetHostPlayerNo()"));
  NS_ZARN::CreateEventMan();
  EXPECT_EQ("1", Eval("proxy:GetHostPlayerNo()"));
  proxy.PauseTutorial();
  EXPECT_EQ(1, NS_ZARN::ZarnEventMan::GetInstance()->tutorialPauseFlag);
  // The pause comes with a hold time of 0.2, set along with the flag.
  EXPECT_FLOAT_EQ(0.2f, NS_ZARN::ZarnEventMan::GetInstance()->tutorialPauseHold);
}

TEST_F(UtilityTest, FlagValuesAndTheTimedFlag) {
  // The store needs a world layout that knows the blocks of the flags used here, or they would
  // have no place to be stored.
  scope.flags.links.UseBuiltInWorld();
  // Flag 11000999: its own bit and the seven that follow it in the slot.
  proxy.SetEventFlagValue(11000999, 0xA5);
  EXPECT_EQ("165", Eval("proxy:GetEventFlagValue(11000999)"));
  EXPECT_TRUE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000999));
  // The flag before it stays clear: the field extends upward only.
  EXPECT_FALSE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000998));
  // 0x81 sets only the two outer bits, which are flags 11000100 and 11000107; 11000101 between
  // them stays clear.
  proxy.SetEventFlagValue(11000100, 0x81);
  EXPECT_TRUE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000100));
  EXPECT_TRUE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000107));
  EXPECT_FALSE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000101));

  // Only one timed flag exists at a time: starting the second clears the first at once, without
  // waiting for its time.
  RunLua(proxy, "proxy:SetSystemIgnore(11000200, 1.0) proxy:SetSystemIgnore(11000201, 1.0)");
  EXPECT_FALSE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000200));
  EXPECT_TRUE(NS_ZARN::ZarnEventFlagManImp::GetEventFlagOfStore(11000201));
  EXPECT_EQ(11000201, proxy.GetTimedFlag());
}

// ---- the event debug pages

namespace dbgpages {

class CaptureLinks : public FakeFlagLinks {
 public:
  // A refusal records nothing, so the list holds successful writes only. The bytes are copied,
  // because the caller's buffer need not outlive the call.
  bool WriteCaptureFile(const tl_wchar* path, const void* bytes, tl_uint32 size) override {
    if (refuseWrites) return false;
    written.push_back({path, std::vector<tl_uint8>(static_cast<const tl_uint8*>(bytes),
                                                   static_cast<const tl_uint8*>(bytes) + size)});
    return true;
  }
  bool refuseWrites = false;
  std::vector<std::pair<std::u16string, std::vector<tl_uint8>>> written;
};

class EventDebugPagesTest : public ::testing::Test {
 protected:
  // The links must be set before the store is created on them. The play state is destroyed first
  // so that one left over from elsewhere is not reused.
  void SetUp() override {
    NS_ZARN::EventFlagLinks::Set(&links);
    store = NS_ZARN::ZarnEventFlagManImp::Create();
    NS_ZARN::EventPlayState::Destroy();
    NS_ZARN::EventPlayState::Create();
    NS_ZARN::ZarnEventActManImp::Create();
  }
  // The pages go first, since they show the other managers' state, and the links last, since the
  // store works through them.
  void TearDown() override {
    NS_ZARN::ZarnDbgEvent::Destroy();
    NS_ZARN::ZarnEventActManImp::Destroy();
    NS_ZARN::EventPlayState::Destroy();
    NS_ZARN::ZarnEventFlagManImp::Destroy();
    NS_ZARN::EventFlagLinks::Set(nullptr);
  }
  static NS_ZARN::DbgMenuInput Input(tl_uint32 flags) {
    NS_ZARN::DbgMenuInput input;
    input.flags = flags;
    return input;
  }

  CaptureLinks links;
  // Not owned: the store is a singleton that TearDown destroys.
  NS_ZARN::ZarnEventFlagManImp* store = nullptr;
  // The pages hang under this node. It outlives them, because TearDown runs before members are
  // destroyed.
  NS_ZARN::DbgMenuStaticLabelNode root{u"root"};
};

TEST_F(EventDebugPagesTest, PagesExistOnlyUnderAParentAfterThePlayState) {
  EXPECT_EQ(nullptr, NS_ZARN::ZarnDbgEvent::Create(nullptr));
  NS_ZARN::EventPlayState::Destroy();
  EXPECT_EQ(nullptr, NS_ZARN::ZarnDbgEvent::Create(&root));
  NS_ZARN::EventPlayState::Create();
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // A second Create gives back the existing pages and builds no second tree.
  EXPECT_EQ(dbg, NS_ZARN::ZarnDbgEvent::Create(&root));
  ASSERT_NE(nullptr, dbg->GetRootNode());
}

TEST_F(EventDebugPagesTest, FlagRowsShowToggleAndTheBitWidthResets) {
  links.UseBuiltInWorld();
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // Row n shows flag base + n, so row 3 is 11000103.
  store->debugBaseFlagId = 11000100;
  store->SetEventFlag(11000103, true, true);
  EXPECT_EQ(u"Flag[11000103] : 1", dbg->FlagRowLabel(3));
  EXPECT_EQ(u"Flag[11000100] : 0", dbg->FlagRowLabel(0));
  // Decide toggles: flag 11000103 goes from 1 to 0 and 11000100 from 0 to 1. An increase on row 1
  // is ignored.
  dbg->FlagRowInput(3, Input(NS_ZARN::DbgMenuInput::kDecide));
  dbg->FlagRowInput(0, Input(NS_ZARN::DbgMenuInput::kDecide));
  dbg->FlagRowInput(1, Input(NS_ZARN::DbgMenuInput::kIncrease));
  EXPECT_FALSE(store->GetEventFlag(11000103, true));
  EXPECT_TRUE(store->GetEventFlag(11000100, true));
  EXPECT_FALSE(store->GetEventFlag(11000101, true));
  // No block holds this id, so the row says "none" rather than 0.
  store->debugBaseFlagId = 99000000;
  EXPECT_EQ(u"Flag[99000000] : none", dbg->FlagRowLabel(0));
  // Short ids are padded to four places.
  store->debugBaseFlagId = 5;
  EXPECT_EQ(u"Flag[   5] : 0", dbg->FlagRowLabel(0));

  EXPECT_EQ(u"UseBitNum:【8】", dbg->BitWidthLabel());
  // More steps than the range has, so the width must stop at its upper end, 32.
  for (int i = 0; i < 40; ++i) dbg->BitWidthInput(Input(NS_ZARN::DbgMenuInput::kIncrease));
  EXPECT_EQ(u"UseBitNum:【32】", dbg->BitWidthLabel());
  dbg->BitWidthInput(Input(NS_ZARN::DbgMenuInput::kReset));
  EXPECT_EQ(8, store->debugBitWidth);
  // The same at the lower end: from 8 it stops at 0 and does not go negative.
  for (int i = 0; i < 40; ++i) dbg->BitWidthInput(Input(NS_ZARN::DbgMenuInput::kDecrease));
  EXPECT_EQ(0, store->debugBitWidth);
}

TEST_F(EventDebugPagesTest, TheCaptureWritesTheVisitRecordOrNothing) {
  links.UseBuiltInWorld();
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // Without a player, or with one button only, nothing is written.
  EXPECT_FALSE(dbg->CaptureVisitFlags());
  links.PlacePlayer(14, 1);
  // Decide alone is not enough; the capture needs the second button held too, as below.
  dbg->CaptureInput(Input(NS_ZARN::DbgMenuInput::kDecide));
  EXPECT_TRUE(links.written.empty());
  store->SetEventFlag(11410000, true, true);
  dbg->CaptureInput(Input(NS_ZARN::DbgMenuInput::kDecide | NS_ZARN::DbgMenuInput::kTimes100));
  ASSERT_EQ(1u, links.written.size());
  // The name is made of the area 14, the block 1 and a closing "000".
  EXPECT_EQ(u"cap_event:/ev141000.nfd", links.written[0].first);
  const std::vector<tl_uint8>& bytes = links.written[0].second;
  // Called with null the function only reports the size; the second call fills the buffer and must
  // report the same size.
  std::vector<tl_uint8> record(store->BuildVisitRecord(nullptr));
  ASSERT_EQ(record.size(), store->BuildVisitRecord(record.data()));
  // The file is an 8-byte header followed by the record.
  ASSERT_EQ(8 + record.size(), bytes.size());
  // Compared as memory, because the header contains zero bytes at which a text comparison would
  // stop.
  EXPECT_EQ(0, std::memcmp(bytes.data(), "DFPN\x02\x00\x00\x00", 8));
  EXPECT_TRUE(std::equal(record.begin(), record.end(), bytes.begin() + 8));
  // The capture reads back as a visit flag file.
  links.file.bytes = bytes;
  links.file.loaded = true;
  store->LoadVisitFile(1410);
  // The applied count is the record's size, without the 8 header bytes.
  EXPECT_EQ(record.size(), store->ApplyVisitFile());
  store->ReleaseVisitFile();
  // A mount that cannot be written: failure, nothing kept.
  links.refuseWrites = true;
  EXPECT_FALSE(dbg->CaptureVisitFlags());
  EXPECT_EQ(1u, links.written.size());
  // The top byte of the number is the area and the next one the block: 0x0A gives 10 and block 0.
  // For -1 both bytes are 255, and nothing is padded or cut.
  EXPECT_EQ(u"cap_event:/ev100000.nfd", NS_ZARN::ZarnDbgEvent::CapturePath(0x0A000000));
  EXPECT_EQ(u"cap_event:/ev255255000.nfd", NS_ZARN::ZarnDbgEvent::CapturePath(-1));
}

TEST_F(EventDebugPagesTest, TheActionButtonPageListsTheManagersState) {
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // An empty place shows dashes, and each of the three lists starts out empty.
  for (tl_int32 list = 0; list < 3; ++list) EXPECT_EQ(u"00:---", dbg->CandidateRowLabel(list, 0));
  EXPECT_EQ(u"Disp:0 Action:0 Change:0 Gray:0", dbg->ActManStateLabel(0));
  EXPECT_EQ(u"ExecAction:0 RequestExec:0 Change:0", dbg->ActManStateLabel(1));
  // The first prompt place is filled, and row 2 shows it; row 3 shows the next place, still at its
  // -1 values.
  NS_ZARN::ZarnEventActManImp::GetInstance()->SetTalkPrompt(100000, 10010);
  EXPECT_EQ(u"No0 TalkId:100000 HelpId:10010 IsValid:1", dbg->ActManStateLabel(2));
  EXPECT_EQ(u"No1 TalkId:-1 HelpId:-1 IsValid:0", dbg->ActManStateLabel(3));
  NS_ZARN::ZarnEventActManImp::GetInstance()->RequestChange();
  EXPECT_EQ(u"ExecAction:0 RequestExec:0 Change:1", dbg->ActManStateLabel(1));
}

// The titles of a node's children (nodes by their title, rows by their first drawn line).
std::vector<std::u16string> ChildTitles(NS_ZARN::DbgMenuItemNode* node) {
  std::vector<std::u16string> titles;
  // A null node gives an empty list, so a failed lookup shows up as a difference instead of a
  // crash.
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    NS_ZARN::DbgMenuItem* child = node->GetChild(i);
    // Only nodes have a title to ask for; any other row is listed as "-", which still keeps its
    // position and the count.
    if (auto* n = dynamic_cast<NS_ZARN::DbgMenuItemNode*>(child)) {
      NS_ZARN::DbgMenuString title;
      n->GetText(title);
      titles.emplace_back(title.c_str());
    } else {
      titles.emplace_back(u"-");
    }
  }
  return titles;
}

// Gives the first child node with that title, or null. A null node is accepted, so lookups can be
// nested.
NS_ZARN::DbgMenuItemNode* ChildNode(NS_ZARN::DbgMenuItemNode* node, const std::u16string& title) {
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* n = dynamic_cast<NS_ZARN::DbgMenuItemNode*>(node->GetChild(i));
    NS_ZARN::DbgMenuString text;
    if (n) n->GetText(text);
    if (n && title == text.c_str()) return n;
  }
  return nullptr;
}

TEST_F(EventDebugPagesTest, TheTreeHoldsEveryPageInItsOrderAndTheShapeHolders) {
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // The order is part of the check, since the list is compared as a whole.
  EXPECT_EQ((std::vector<std::u16string>{u"-", u"NewEventFlag", u"Draw", u"Control", u"Information", u"EventBoss",
                                         u"EventBody", u"EventPad", u"EventMakerEx", u"Tendency", u"EVENT ACT MAN"}),
            ChildTitles(dbg->GetRootNode()));
  NS_ZARN::DbgMenuItemNode* draw = ChildNode(dbg->GetRootNode(), u"Draw");
  EXPECT_EQ((std::vector<std::u16string>{u"SupportDraw", u"RegionDraw", u"DistanceDraw"}), ChildTitles(draw));
  // The accessors must give the very nodes in the tree, because conditions and bodies add their
  // own rows there.
  EXPECT_EQ(ChildNode(draw, u"RegionDraw"), dbg->GetRegionDrawNode());
  EXPECT_EQ(ChildNode(draw, u"DistanceDraw"), dbg->GetDistanceDrawNode());
  EXPECT_EQ(ChildNode(dbg->GetRootNode(), u"EventBoss"), dbg->GetEventBossNode());
  EXPECT_EQ(std::vector<std::u16string>(6, u"-"), ChildTitles(ChildNode(draw, u"SupportDraw")));
  // Control: the bulk flags, fifteen block clears, the message id pair, revive, the values.
  EXPECT_EQ(27u, ChildNode(dbg->GetRootNode(), u"Control")->GetChildCount());
  EXPECT_EQ((std::vector<std::u16string>{u"ConditionList", u"MsgMapList", u"Timer"}),
            ChildTitles(ChildNode(dbg->GetRootNode(), u"Information")));
}

TEST_F(EventDebugPagesTest, TheIdEditorSetsTheBaseDigitByDigitAndTheValueRowWritesTheField) {
  links.UseBuiltInWorld();
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  using In = NS_ZARN::DbgMenuInput;
  store->debugBaseFlagId = 11000100;
  // The brackets mark the digit under the cursor, in the pattern and in the id alike. The last
  // field is the value found at that id.
  EXPECT_EQ(u"ID【CAABRXX[X]】:【1100010[0]】 : 値 0", dbg->FlagIdLabel());
  dbg->FlagIdInput(Input(In::kDecide));  // the ones digit up
  EXPECT_EQ(11000101, store->debugBaseFlagId);
  dbg->FlagIdInput(Input(In::kIncrease | In::kWrapUp));  // the cursor past the ones digit wraps to the top
  EXPECT_EQ(u"ID【[C]AABRXXX】:【[1]1000101】 : 値 0", dbg->FlagIdLabel());
  dbg->FlagIdInput(Input(In::kDecide));
  // The cursor is on the top digit, so decide adds 10000000.
  EXPECT_EQ(21000101, store->debugBaseFlagId);
  dbg->FlagIdInput(Input(In::kDecrease | In::kWrapDown));  // back to the ones digit
  // Only the digit itself wraps: 1, 0, 9, 8 turns ...101 into ...108 without borrowing from the
  // tens.
  for (int i = 0; i < 3; ++i) dbg->FlagIdInput(Input(In::kReset));  // lowered, wrapping 1 -> 0 -> 9 -> 8
  EXPECT_EQ(21000108, store->debugBaseFlagId);
  EXPECT_EQ(u"Flag[21000108] : none", dbg->FlagRowLabel(0));  // no such block
  // The value row: stepped, then written as a field of the chosen width at the id.
  store->debugBaseFlagId = 11000100;
  // An accelerated step counts 10, so 20 of them make 200.
  for (int i = 0; i < 20; ++i) dbg->SetValueInput(Input(In::kIncrease | In::kAccelerate));
  EXPECT_EQ(u"SetEventValue【200】:Push Enter", dbg->SetValueLabel());
  dbg->SetValueInput(Input(In::kDecide));
  // 200 fits the default width of 8 bits, so the whole value is read back.
  EXPECT_EQ(200u, store->GetEventFlagBits(11000100, true, 8));
  EXPECT_EQ(u"ID【CAABRXX[X]】:【1100010[0]】 : 値 200", dbg->FlagIdLabel());
  // 30 steps of 10 would lead to -100; the value stops at 0.
  for (int i = 0; i < 30; ++i) dbg->SetValueInput(Input(In::kDecrease | In::kAccelerate));
  EXPECT_EQ(0, store->debugValue);  // never below 0
  // Decide and reset together clear every digit.
  dbg->FlagIdInput(Input(In::kDecide | In::kReset));
  EXPECT_EQ(0, store->debugBaseFlagId);
}

TEST_F(EventDebugPagesTest, TheControlRowsSetTheirFlags) {
  ASSERT_NE(nullptr, NS_ZARN::ZarnDbgEvent::Create(&root));
  NS_ZARN::ZarnDbgEvent::SetValidAllNpcFlags();
  for (tl_int32 id : NS_ZARN::ZarnDbgEvent::kValidAllNpcFlags) EXPECT_TRUE(store->GetEventFlag(id, true)) << id;
  // A flag next to the list's ids that must not be set with them.
  EXPECT_FALSE(store->GetEventFlag(1061, true));
  // Row 3 sets flag 5, an offset of 2 between row and flag.
  NS_ZARN::ZarnDbgEvent::SetBlockClearFlag(3);  // m12_00
  EXPECT_TRUE(store->GetEventFlag(5, true));
  EXPECT_FALSE(store->GetEventFlag(4, true));
  // By that offset row 15 would reach flag 17, so that is the flag to watch. The last real row is
  // 14.
  NS_ZARN::ZarnDbgEvent::SetBlockClearFlag(15);  // past the rows: nothing
  EXPECT_FALSE(store->GetEventFlag(17, true));
  EXPECT_EQ(std::u16string(u"m12_00 Clear:○ Enter"), NS_ZARN::ZarnDbgEvent::BlockClearName(3));
  EXPECT_EQ(std::u16string(u"m18_01 Clear:○ Enter"), NS_ZARN::ZarnDbgEvent::BlockClearName(14));
  // FlagReset clears the own-world bank.
  store->ClearOwnWorldBank();
  EXPECT_FALSE(store->GetEventFlag(1060, true));
}

// Puts the player at (1, 0, 1) and knows the id 1234 as a character and as an object, at different
// x, so that the end of a line tells which of them it leads to.
class DbgDrawLinks : public NS_ZARN::ZarnDbgEventLinks {
 public:
  // The comma operator writes the position first and then returns the second operand, so the
  // position is filled in even when the answer is false.
  bool GetPlayerPosition(Vec4* out) override { return *out = {1, 0, 1, 1}, player; }
  bool GetChrPosition(tl_int32 id, Vec4* out) override { return *out = {2, 0, 0, 1}, id == 1234; }
  bool GetObjPosition(tl_int32 id, Vec4* out) override { return *out = {3, 0, 0, 1}, id == 1234; }
  bool GetRegionPosition(tl_int32, Vec4*) override { return false; }
  // Keeps just three numbers: the start's height shows the raising, the end's x the target, and
  // the red part the colour chosen.
  void DrawLine(const Vec4& from, const Vec4& to, const tl_float32 (&colour)[4]) override {
    lines.push_back({from.y, to.x, colour[0]});
  }
  void DrawObjDummyPoly(tl_int32 id, tl_int32 dummy, const tl_float32 (&)[4]) override { dummies.push_back({id, dummy}); }
  struct Line {
    float fromY, toX, red;
  };
  bool player = true;
  std::vector<Line> lines;
  std::vector<std::pair<tl_int32, tl_int32>> dummies;
};

TEST_F(EventDebugPagesTest, ADistanceConditionsNodeEditsItsShapeAndGoesWithTheConditionOrThePages) {
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  // Declared after the fixture's members, so it is gone before TearDown; both conditions refer to
  // it and are deleted before the test ends.
  NS_ZARN::ZarnEventObserver observer(TLGetDefaultHeap());
  NS_ZARN::EventDistanceParams params;
  params.distance = 2.0f;
  params.angle = 45.0f;
  // Made with plain new and not added to the observer, so the test owns them and decides when each
  // one ends.
  auto* a = new NS_ZARN::ZarnEventConditionDistance(&observer, 42, 3, true, params);
  auto* b = new NS_ZARN::ZarnEventConditionDistance(&observer, 1114, 3, true, params);
  NS_ZARN::DbgMenuItemNode* holder = dbg->GetDistanceDrawNode();
  // Each condition adds its node in its constructor, titled with its number padded to four places.
  ASSERT_EQ((std::vector<std::u16string>{u"0042", u"1114"}), ChildTitles(holder));
  EXPECT_EQ(2, dbg->GetShapeNodeCount());
  // The rows edit the condition's own fields.
  auto* node = dynamic_cast<NS_ZARN::DbgMenuItemNode*>(holder->GetChild(0));
  ASSERT_NE(nullptr, node);
  ASSERT_EQ(7u, node->GetChildCount());
  // One step is 0.1: the distance goes from 2.0 to 2.1 in the condition itself, not in a copy.
  node->GetChild(5)->Update(Input(NS_ZARN::DbgMenuInput::kIncrease), 0);  // "Range"
  EXPECT_FLOAT_EQ(2.1f, a->p.distance);
  node->GetChild(6)->Update(Input(NS_ZARN::DbgMenuInput::kDecide), 0);  // "IsDisp"
  EXPECT_EQ(1, a->debugShow);
  for (int i = 0; i < 200; ++i) node->GetChild(3)->Update(Input(NS_ZARN::DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(180, a->p.angleOffset);  // "OffsetAng" stops at 180
  // Drawn under a cursor, the node highlights its condition for that draw.
  NS_ZARN::DbgMenuString title;
  node->GetText(title);
  // Drawing without a cursor must leave the mark off, which makes the cursor the only cause of the
  // change below.
  EXPECT_EQ(0, a->debugHighlight);
  node->SetCursorViews(1);
  node->GetText(title);
  EXPECT_EQ(1, a->debugHighlight);
  // The condition's end takes its node; the pages' end first leaves the other's number
  // harmless.
  delete a;
  EXPECT_EQ((std::vector<std::u16string>{u"1114"}), ChildTitles(holder));
  // The pages go while b still holds the number of its node; deleting b afterwards must cope with
  // a number that leads nowhere.
  NS_ZARN::ZarnDbgEvent::Destroy();
  delete b;
  // Without the pages a condition makes no node.
  NS_ZARN::ZarnEventConditionDistance plain(&observer, 7, 3, true, params);
  // 0 stands for no node.
  EXPECT_EQ(0u, plain.debugNode);
}

TEST_F(EventDebugPagesTest, SupportDrawingLinksThePlayerToTheChosenEntity) {
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  DbgDrawLinks draw;
  // A local object is installed here, so it has to be taken out again at the end of the test.
  NS_ZARN::ZarnDbgEventLinks::Set(&draw);
  using In = NS_ZARN::DbgMenuInput;
  // No id chosen, or no switch: nothing.
  dbg->supportDraw = true;
  dbg->Draw();
  EXPECT_TRUE(draw.lines.empty());
  // -1 means that no id was chosen, which is why the switch alone draws nothing.
  EXPECT_EQ(-1, dbg->GetChosenEntityId());
  // 1234 through the seven-digit editor: 4 in the ones, then 3, 2, 1 upward.
  for (int digit : {4, 3, 2, 1}) {
    // Each round presses decide digit times and then moves the cursor one place up: 4 + 30 + 200 +
    // 1000 = 1234. The cursor ends on the fifth digit, as the label shows.
    for (int i = 0; i < digit; ++i) dbg->EntityIdInput(Input(In::kDecide));
    dbg->EntityIdInput(Input(In::kDecrease | In::kWrapDown));
  }
  EXPECT_EQ(1234, dbg->GetChosenEntityId());
  EXPECT_EQ(u"EntityID【AA[B]RXXX】:【00[0]1234】", dbg->EntityIdLabel());
  dbg->supportDraw = false;
  dbg->Draw();
  EXPECT_TRUE(draw.lines.empty());
  // The line switch works by itself, with the support switch still off.
  dbg->dispLine = true;
  dbg->Draw();
  // The character's line, then the object's, both ends raised by 1 (no region of the id).
  ASSERT_EQ(2u, draw.lines.size());
  // The player stands at height 0, so a start at 1 shows the raising.
  EXPECT_FLOAT_EQ(1.0f, draw.lines[0].fromY);
  EXPECT_FLOAT_EQ(2.0f, draw.lines[0].toX);
  EXPECT_FLOAT_EQ(0.205f, draw.lines[0].red);
  EXPECT_FLOAT_EQ(3.0f, draw.lines[1].toX);
  EXPECT_FLOAT_EQ(0.75f, draw.lines[1].red);
  EXPECT_TRUE(draw.dummies.empty());
  // The dummy polygon once its id is chosen and its switch is on.
  dbg->dispDummyPoly = true;
  dbg->Draw();
  // The switch alone is not enough while no dummy polygon id is set.
  EXPECT_TRUE(draw.dummies.empty());
  dbg->dummyPolyId = 100;
  dbg->Draw();
  ASSERT_EQ(1u, draw.dummies.size());
  EXPECT_EQ(std::make_pair(1234, 100), draw.dummies[0]);
  // Without the player no line.
  draw.lines.clear();
  draw.player = false;
  dbg->Draw();
  EXPECT_TRUE(draw.lines.empty());
  NS_ZARN::ZarnDbgEventLinks::Set(nullptr);
}

}  // namespace dbgpages

}  // namespace
}  // namespace eventtest

namespace eventtest {
namespace {

TEST_F(EventBodyTest, ABodyShowsItsRowsUnderTheEventPages) {
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  ASSERT_NE(nullptr, NS_ZARN::ZarnDbgEvent::Create(&root));
  {
    // The seventh argument is shown as "Once"; it is true here, unlike in the other tests.
    EventBody body(200, 900, 0.5f, &proxy, 5000, 0.2f, true, 0);
    ASSERT_NE(nullptr, body.GetDebugNode());
    EXPECT_EQ(static_cast<tl_size>(EventBody::kDebugRows), body.GetDebugNode()->GetChildCount());
    body.ApplyDamage(100.0f, false);
    EXPECT_EQ(u"OwnerID:[ 5000]", body.DebugRowLabel(0));
    // 100 * 0.5 = 50 was taken from 200. The owner has no HP rate, so both maximum values are 200.
    EXPECT_EQ(u"baseMaxHp:[200] MaxHp:[200] Hp:[150]", body.DebugRowLabel(1));
    EXPECT_EQ(u"Once:[1]", body.DebugRowLabel(2));
    EXPECT_EQ(u"PassDam:[100]  PartsDam:[50]  RetDam:[10]", body.DebugRowLabel(8));
    NS_ZARN::DbgMenuInput up;
    up.flags = NS_ZARN::DbgMenuInput::kIncrease;
    NS_ZARN::DbgMenuInput down;
    down.flags = NS_ZARN::DbgMenuInput::kDecrease;
    // One step is 0.01: 0.5 becomes 0.51.
    body.DebugRowInput(3, up);
    EXPECT_FLOAT_EQ(0.51f, body.damageRate);
    // 600 steps would add 6, so the rate must stop at its upper limit of 5; the same number
    // downward stops at 0.
    for (int i = 0; i < 600; ++i) body.DebugRowInput(5, up);
    EXPECT_FLOAT_EQ(5.0f, body.propagationRate);
    for (int i = 0; i < 600; ++i) body.DebugRowInput(4, down);
    EXPECT_FLOAT_EQ(0.0f, body.bulletRate);
    EXPECT_TRUE(body.AddPart("head", false));
    // No Update has run, so the part is known by name but still without an index.
    EXPECT_EQ(u"Parts[0] index:[-1]", body.DebugRowLabel(6));
    // Going down from the first part wraps to the last slot, 29, which is empty.
    body.DebugRowInput(6, down);
    EXPECT_EQ(u"Parts[29] dataNone:[-1]", body.DebugRowLabel(6));
  }
  // The body took its rows away with it.
  EXPECT_EQ(0u, NS_ZARN::ZarnDbgEvent::GetInstance()->GetEventBodyNode()->GetChildCount());
  NS_ZARN::ZarnDbgEvent::Destroy();
  // Without the pages a body has no rows.
  EventBody plain(10, 901, 1.0f, &proxy, 5000, 0.0f, false, 0);
  EXPECT_EQ(nullptr, plain.GetDebugNode());
}

TEST_F(EventBodyTest, TheInformationPagesShowTheConditionsAndHandlersAndPushMessages) {
  NS_ZARN::DbgMenuStaticLabelNode root(u"root");
  NS_ZARN::ZarnDbgEvent* dbg = NS_ZARN::ZarnDbgEvent::Create(&root);
  ASSERT_NE(nullptr, dbg);
  NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
  ASSERT_NE(nullptr, man);
  NS_ZARN::ZarnEventObserver observer(TLGetDefaultHeap());
  // Allocated on the observer's own heap, since the condition is handed over to the observer.
  observer.AddCondition(new (alignof(NS_ZARN::ZarnEventConditionNeutral), observer.GetHeap())
                            NS_ZARN::ZarnEventConditionNeutral(&observer, "Region", 77, 0, true, 3));
  // The manager's own pointers are kept and put back at the end: the observer here is local, and
  // the manager would otherwise still point at it in TearDown.
  NS_ZARN::EventObserver* oldObserver = man->observer;
  NS_ZARN::ZarnEventProxy* oldProxy = man->proxy;
  man->observer = &observer;
  man->proxy = &proxy;
  // Nothing under the cursors at first (-1).
  EXPECT_EQ(u"EventID:<-1>", dbg->ConditionRowLabel(2));
  EXPECT_EQ(u"", dbg->ConditionRowLabel(4));
  EXPECT_FALSE(dbg->PushMessage(false));
  // The condition just added is the last one, at count - 1.
  dbg->conditionCursor = observer.GetConditionCount() - 1;
  EXPECT_EQ(u"EventID:<77>", dbg->ConditionRowLabel(2));
  EXPECT_EQ(u"ActionPriority:<3>", dbg->ConditionRowLabel(3));
  EXPECT_EQ(u"Condition:Region", dbg->ConditionRowLabel(4));
  EXPECT_FALSE(dbg->ForceConditionSuccess());  // the stand-in has none
  // The handler the fixture registered: its rows, then its message pushed locally and as
  // received from player 2.
  dbg->msgMapCursor = 0;
  EXPECT_EQ(u"MsgNum:<1>", dbg->MsgMapRowLabel(0));
  EXPECT_EQ(u"OnBodyDead", dbg->MsgMapRowLabel(3));
  EXPECT_EQ(u"msg:<42>", dbg->MsgMapRowLabel(4));
  EXPECT_EQ(u"param1: 900", dbg->MsgMapRowLabel(5));
  EXPECT_EQ(u"param2:5000", dbg->MsgMapRowLabel(6));
  EXPECT_TRUE(dbg->PushMessage(false));
  EXPECT_EQ("1", Deaths());
  // The player row under the handler; it counts only for the push made as received.
  dbg->msgSubRow = 2;
  EXPECT_TRUE(dbg->PushMessage(true));
  EXPECT_EQ("2", Deaths());
  // Past the single handler, so the push is refused and no script runs.
  dbg->msgMapCursor = 5;
  EXPECT_FALSE(dbg->PushMessage(false));
  man->observer = oldObserver;
  man->proxy = oldProxy;
  NS_ZARN::ZarnDbgEvent::Destroy();
}

}  // namespace
}  // namespace eventtest
