/*
 * Checks the queries that turn pad bits and analogs into game actions, each of which may be held
 * back by the state of menus, talks and the world. The fixture installs changeable fakes as the
 * static links and writes bits and analogs straight into a device's published state. Nothing
 * updates the device, so a bit stays set until the test clears it. Most tests first show a query
 * answering true, then close one gate at a time and open it again, so that a false answer can be
 * put down to that gate.
 */
#include <gtest/gtest.h>

#include <initializer_list>

#include "Platform/Input/XInput.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadQuery.h"

namespace pad_query_test {

using namespace NS_ZARN;

// The default values leave the gates open, so assigning a fresh FakeMenu resets them while the
// object, and with it the installed link, stays in place.
struct FakeMenu : PadQueryMenuLink {
  tl_uint32 GetMenuStateFlags() const override { return flags; }
  tl_int32 GetDialogKind() const override { return dialogKind; }
  tl_int32 GetMode() const override { return mode; }
  tl_int32 GetRequestLock() const override { return requestLock; }
  float GetBlockingTimer() const override { return blockingTimer; }
  tl_uint32 flags = 0;
  tl_int32 dialogKind = 0, mode = 0, requestLock = 0;
  float blockingTimer = 0.0f;
};

struct FakeTalk : PadQueryTalkLink {
  float GetInputHoldTime() const override { return holdTime; }
  bool IsTalkRunning() const override { return running; }
  // Any value above zero holds action input back; running is a separate gate that some queries
  // also check.
  float holdTime = 0.0f;
  bool running = false;
};

struct FakeCharacter : PadQueryCharacter {
  bool IsDead() const override { return dead; }
  tl_int32 GetHp() const override { return hp; }
  bool GetStatusBit0() const override { return status; }
  tl_int32 GetThrowKind() const override { return throwKind; }
  // One effect kind can be active at a time; the default 0 matches neither of the kinds that the
  // menu test uses.
  bool HasActiveSpecialEffectState(tl_int32 kind) const override { return kind == effectState; }
  bool dead = false, status = false;
  tl_int32 hp = 100, throwKind = 0, effectState = 0;
};

struct FakeWorld : PadQueryWorldLink {
  tl_int32 CountActionButtonPrompts() const override { return prompts; }
  bool IsCutscenePlaying() const override { return cutscene; }
  // Null stands for no player character, in which case the character's other fields are not
  // reachable.
  const PadQueryCharacter* GetFocusCharacter() const override { return hasCharacter ? &character : nullptr; }
  bool HasOptionData() const override { return hasOptions; }
  tl_uint8 GetCameraXDirection() const override { return xDirection; }
  tl_uint8 GetCameraYDirection() const override { return yDirection; }
  tl_int32 GetSaveCharacterCount() const override { return characters; }
  tl_int32 prompts = 0, characters = 1;
  bool cutscene = false, hasCharacter = true, hasOptions = true;
  // A direction byte of 1 keeps the sign of the turn value and 0 reverses it.
  tl_uint8 xDirection = 1, yDirection = 1;
  FakeCharacter character;
};

class PadQueryTest : public ::testing::Test {
 protected:
  // The fakes are declared after the pad, but their addresses are used only in the body, when the
  // members are already built.
  PadQueryTest() : device(3, &manager), pad(&device) {
    XInputLocalSetHeadless(true);
    PadQuery::SetMenuLink(&menu);
    PadQuery::SetTalkLink(&talk);
    PadQuery::SetWorldLink(&world);
  }
  ~PadQueryTest() override {
    // The links are static and point at members of this fixture, so they must not outlive it.
    PadQuery::SetMenuLink(nullptr);
    PadQuery::SetTalkLink(nullptr);
    PadQuery::SetWorldLink(nullptr);
  }
  void Press(std::initializer_list<tl_int32> bits, bool on = true) {
    for (tl_int32 bit : bits) device.GetInputDevice()->GetPublished().bits.Assign(bit, on);
  }
  void Analog(tl_int32 index, float value) { device.GetInputDevice()->GetPublished().SetAnalog(index, value); }

  // The order matters: the device takes the manager's address and the pad takes the device's, and
  // members are built in the order of declaration.
  TLUID::InputManager manager;
  PadDevice device;
  DefaultPad pad;
  FakeMenu menu;
  FakeTalk talk;
  FakeWorld world;
};

// Which conditions silence a bit: none, an open menu or a talk, or the same two with an exception
// for menu state 8 under certain dialogs.
enum Gates { kNone, kMenuTalk, kMenuUnlessDialogTalk };

struct GatedBit {
  bool (*query)(const BasePad&);
  tl_int32 bit;
  Gates gates;
};

// Also used by the test without a device, so a query added here is checked against a null device
// as well.
const GatedBit kGatedBits[] = {
    {PadQuery::IsBit78, 78, kNone},  {PadQuery::IsBit54, 54, kNone},
    {PadQuery::IsBit69, 69, kMenuTalk}, {PadQuery::IsBit92, 92, kMenuTalk}, {PadQuery::IsBit91, 91, kMenuTalk},
    {PadQuery::IsBit85, 85, kMenuUnlessDialogTalk}, {PadQuery::IsBit67, 67, kMenuUnlessDialogTalk},
    {PadQuery::IsBit65, 65, kMenuUnlessDialogTalk}, {PadQuery::IsBit63, 63, kMenuUnlessDialogTalk},
    {PadQuery::IsBit62, 62, kMenuUnlessDialogTalk}, {PadQuery::IsBit61, 61, kMenuUnlessDialogTalk},
    {PadQuery::IsBit60, 60, kMenuUnlessDialogTalk}, {PadQuery::IsBit59, 59, kMenuUnlessDialogTalk},
};

TEST_F(PadQueryTest, GatedBitsReadThePadOnlyWhileTheirGatesAreOpen) {
  for (const GatedBit& g : kGatedBits) {
    SCOPED_TRACE(g.bit);
    menu = FakeMenu();
    talk = FakeTalk();
    // The bit is still off here, which shows that open gates alone do not make a query true.
    EXPECT_FALSE(g.query(pad)) << "bit off";
    Press({g.bit});
    EXPECT_TRUE(g.query(pad));
    // An open menu (bits 7, 11 and 31 do not count).
    menu.flags = 1u << 7 | 1u << 11 | 1u << 31;
    EXPECT_TRUE(g.query(pad));
    menu.flags |= 1;
    // Bit 0 is added on top of the ignored bits, so they must not hide a state that does count.
    EXPECT_EQ(g.gates == kNone, g.query(pad));
    // Menu state 8 alone with a dialog of kind 0 or 9 lets the dialog family through.
    menu.flags = 8;
    for (tl_int32 kind : {0, 9, 3}) {
      menu.dialogKind = kind;
      // Ungated bits pass for every kind. The dialog family passes for kinds 0 and 9 but not for
      // 3, and the plain menu family is closed for all three.
      EXPECT_EQ(g.gates == kNone || (g.gates == kMenuUnlessDialogTalk && kind != 3), g.query(pad)) << kind;
    }
    menu = FakeMenu();
    // A talk holding the action input back.
    talk.holdTime = 0.5f;
    EXPECT_EQ(g.gates == kNone, g.query(pad));
    talk.holdTime = 0.0f;
    EXPECT_TRUE(g.query(pad));
    // Released so that the next entry starts with no bit held.
    Press({g.bit}, false);
  }
}

TEST_F(PadQueryTest, MenuVerticalStep) {
  // Bit 89 counts +1 and bit 88 counts -1, so both together cancel to 0.
  const struct {
    bool down, up;
    tl_int32 step;
  } cases[] = {{true, false, 1}, {false, true, -1}, {true, true, 0}, {false, false, 0}};
  for (const auto& c : cases) {
    Press({89}, c.down);
    Press({88}, c.up);
    EXPECT_EQ(c.step, PadQuery::GetMenuVerticalStep(pad)) << c.down << c.up;
  }
  Press({89});
  Press({88}, false);
  menu.flags = 1u << 7;  // any menu state, ignored bits included
  EXPECT_EQ(0, PadQuery::GetMenuVerticalStep(pad));
  menu.flags = 0;
  talk.holdTime = 1.0f;
  EXPECT_EQ(0, PadQuery::GetMenuVerticalStep(pad));
}

TEST_F(PadQueryTest, ArmStyleDependsOnTheCountedPrompts) {
  // Both bits stay held throughout, so the prompt count alone decides which of the two queries
  // answers.
  Press({80, 76});
  world.prompts = 2;
  EXPECT_TRUE(PadQuery::IsChangeArmStyleMulti(pad));
  EXPECT_FALSE(PadQuery::IsChangeArmStyleSingle(pad));
  world.prompts = 0;
  EXPECT_FALSE(PadQuery::IsChangeArmStyleMulti(pad));
  EXPECT_TRUE(PadQuery::IsChangeArmStyleSingle(pad));
  menu.flags = 2;
  EXPECT_FALSE(PadQuery::IsChangeArmStyleSingle(pad));
  menu.flags = 0;
  talk.holdTime = 1.0f;
  EXPECT_FALSE(PadQuery::IsChangeArmStyleSingle(pad));
}

TEST_F(PadQueryTest, UseItemAndActionGates) {
  Press({90});
  EXPECT_TRUE(PadQuery::IsUseItemHeld(pad));
  // Expects the query to be closed by the gate just set, then resets the fakes and expects it open
  // again. Without the second half, a gate left over from an earlier step could pass for the one
  // under test.
  const auto closed = [&](const char* gate) {
    SCOPED_TRACE(gate);
    EXPECT_FALSE(PadQuery::IsUseItemHeld(pad));
    menu = FakeMenu();
    talk = FakeTalk();
    EXPECT_TRUE(PadQuery::IsUseItemHeld(pad));
  };
  menu.flags = 4;
  closed("menu");
  menu.blockingTimer = 0.1f;
  closed("blocking timer");
  talk.holdTime = 0.1f;
  closed("talk");
  talk.running = true;
  closed("a talk running");

  // Action: false while the use input is held or a cutscene plays.
  Press({77});
  // Bit 90 is still held from above and takes precedence over the action bit.
  EXPECT_FALSE(PadQuery::IsActionPressed(pad));
  Press({90}, false);
  EXPECT_TRUE(PadQuery::IsActionPressed(pad));
  world.cutscene = true;
  EXPECT_FALSE(PadQuery::IsActionPressed(pad));
}

TEST_F(PadQueryTest, GestureRequest) {
  Press({24});
  EXPECT_TRUE(PadQuery::IsGestureRequested(pad));
  const struct {
    const char* name;
    // Each entry changes a single field. The lambdas capture nothing, as they must to convert to
    // plain function pointers.
    void (*close)(FakeMenu&, FakeTalk&, FakeWorld&);
  } gates[] = {
      {"menu state", [](FakeMenu& m, FakeTalk&, FakeWorld&) { m.flags = 1u << 31; }},
      {"request lock", [](FakeMenu& m, FakeTalk&, FakeWorld&) { m.requestLock = 1; }},
      {"talk running", [](FakeMenu&, FakeTalk& t, FakeWorld&) { t.running = true; }},
      {"mode 4", [](FakeMenu& m, FakeTalk&, FakeWorld&) { m.mode = 4; }},
      {"mode 1", [](FakeMenu& m, FakeTalk&, FakeWorld&) { m.mode = 1; }},
      {"talk", [](FakeMenu&, FakeTalk& t, FakeWorld&) { t.holdTime = 1.0f; }},
      {"blocking timer", [](FakeMenu& m, FakeTalk&, FakeWorld&) { m.blockingTimer = 1.0f; }},
      {"dead", [](FakeMenu&, FakeTalk&, FakeWorld& w) { w.character.dead = true; }},
      {"no hp", [](FakeMenu&, FakeTalk&, FakeWorld& w) { w.character.hp = 0; }},
      {"status", [](FakeMenu&, FakeTalk&, FakeWorld& w) { w.character.status = true; }},
      {"thrown", [](FakeMenu&, FakeTalk&, FakeWorld& w) { w.character.throwKind = 2; }},
  };
  for (const auto& g : gates) {
    g.close(menu, talk, world);
    // The menu state entry uses bit 31, which the gated bits above ignore; here it blocks the
    // request.
    EXPECT_FALSE(PadQuery::IsGestureRequested(pad)) << g.name;
    menu = FakeMenu();
    talk = FakeTalk();
    // The world is reset too, since several gates sit in the character.
    world = FakeWorld();
    EXPECT_TRUE(PadQuery::IsGestureRequested(pad)) << g.name;
  }
  // Modes 1 and 4 and throw kind 2 close the gate, but not every non-zero value does: mode 5 with
  // throw kind 3 passes.
  menu.mode = 5;
  world.character.throwKind = 3;
  EXPECT_TRUE(PadQuery::IsGestureRequested(pad));
  // Holding another action input alongside blocks the gesture, even though its own bit 24 stays
  // set.
  for (tl_int32 bit : {90, 77, 65, 66, 67, 68}) {
    Press({bit});
    EXPECT_FALSE(PadQuery::IsGestureRequested(pad)) << bit;
    Press({bit}, false);
  }
  // No player character: only the pad and the menus decide.
  world.hasCharacter = false;
  // Would block the request if the character were looked at.
  world.character.dead = true;
  EXPECT_TRUE(PadQuery::IsGestureRequested(pad));
}

TEST_F(PadQueryTest, MenuOpen) {
  Press({78});
  EXPECT_TRUE(PadQuery::IsMenuOpenPressed(pad));
  // Without a saved character there is nothing to open the menu for, whatever the pad says.
  world.characters = 0;
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad)) << "no saved character";
  world.characters = 1;
  // Either of these two effect states on the character blocks the menu.
  for (tl_int32 kind : {117, 136}) {
    world.character.effectState = kind;
    EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad)) << kind;
  }
  world.character.effectState = 0;
  world.character.hp = 0;
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad));
  // One point is enough; the gate closes at 0, not at a low value.
  world.character.hp = 1;
  Press({77});
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad)) << "action pressed";
  Press({77}, false);
  menu.blockingTimer = 0.5f;
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad));
  menu.blockingTimer = 0.0f;
  // Bit 11 counts here, although the gated bits ignore it.
  menu.flags = 1u << 11;
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad)) << "any menu state";
}

TEST_F(PadQueryTest, ActionButtonsAndSticks) {
  Press({105, 107, 112, 113, 104});
  // Five bits are held but three are counted, so the result is not simply the number of pressed
  // bits.
  EXPECT_EQ(3, PadQuery::CountActionButtons(pad));

  Analog(17, 1.0f);
  Analog(16, 0.0f);
  // Analog 17 is the horizontal and 16 the vertical movement.
  EXPECT_EQ(1.0f, PadQuery::GetMoveX(pad));
  EXPECT_EQ(0.0f, PadQuery::GetMoveY(pad));
  Analog(17, 0.2f);  // inside the dead zone
  EXPECT_EQ(0.0f, PadQuery::GetMoveX(pad));
  Analog(21, -1.0f);
  // Filled with 9 so that the zero expected in the first element proves that it was written.
  float stick[2] = {9.0f, 9.0f};
  EXPECT_EQ(stick, PadQuery::GetMoveStick2(pad, stick));
  EXPECT_EQ(0.0f, stick[0]);
  EXPECT_EQ(-1.0f, stick[1]);

  Analog(18, 0.0f);
  Analog(19, 1.0f);
  // The raw vertical turn already reverses the analog: +1 on analog 19 reads -1. The option byte
  // is applied on top of that, so 0 turns it back to +1.
  EXPECT_EQ(-1.0f, PadQuery::GetTurnYRaw(pad));
  EXPECT_EQ(-1.0f, PadQuery::GetTurnY(pad)) << "the default direction byte";
  world.yDirection = 0;
  EXPECT_EQ(1.0f, PadQuery::GetTurnY(pad));
  Analog(19, 0.0f);
  Analog(18, -1.0f);
  // The raw horizontal turn keeps the sign of the analog, unlike the vertical one.
  EXPECT_EQ(-1.0f, PadQuery::GetTurnXRaw(pad));
  world.xDirection = 0;
  EXPECT_EQ(1.0f, PadQuery::GetTurnX(pad));
  world.hasOptions = false;
  // The direction byte is still 0 here, but without option data it is not used.
  EXPECT_EQ(-1.0f, PadQuery::GetTurnX(pad)) << "no option data: sign 1";
}

TEST_F(PadQueryTest, NoDeviceAndNoLinksAnswerNoInput) {
  PadQuery::SetMenuLink(nullptr);
  PadQuery::SetTalkLink(nullptr);
  PadQuery::SetWorldLink(nullptr);
  // Without links the families are absent: the pad decides.
  Press({59, 89, 90});
  // A missing link counts as an open gate, not a closed one.
  EXPECT_TRUE(PadQuery::IsBit59(pad));
  EXPECT_EQ(1, PadQuery::GetMenuVerticalStep(pad));
  EXPECT_TRUE(PadQuery::IsUseItemHeld(pad));
  Press({78});
  // The menu query is the exception: it needs a character count from the world link, so without
  // one it stays false although its bit is set.
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(pad)) << "no save data, no character count";

  // A pad may be built without a device; its queries must then answer false or zero instead of
  // reaching through the null pointer.
  DefaultPad none(nullptr);
  for (const GatedBit& g : kGatedBits) EXPECT_FALSE(g.query(none)) << g.bit;
  EXPECT_EQ(0, PadQuery::GetMenuVerticalStep(none));
  EXPECT_FALSE(PadQuery::IsChangeArmStyleSingle(none));
  EXPECT_FALSE(PadQuery::IsChangeArmStyleMulti(none));
  EXPECT_FALSE(PadQuery::IsGestureRequested(none));
  EXPECT_FALSE(PadQuery::IsUseItemHeld(none));
  EXPECT_FALSE(PadQuery::IsActionPressed(none));
  EXPECT_FALSE(PadQuery::IsMenuOpenPressed(none));
  EXPECT_EQ(0, PadQuery::CountActionButtons(none));
  float stick[2] = {9.0f, 9.0f};
  // The output array is still written without a device, so the caller does not keep the old 9s.
  PadQuery::GetMoveStick2(none, stick);
  EXPECT_EQ(0.0f, stick[0]);
  EXPECT_EQ(0.0f, stick[1]);
  EXPECT_EQ(0.0f, PadQuery::GetMoveX(none));
  EXPECT_EQ(0.0f, PadQuery::GetMoveY(none));
  EXPECT_EQ(0.0f, PadQuery::GetTurnX(none));
  EXPECT_EQ(0.0f, PadQuery::GetTurnY(none));
}

}  // namespace pad_query_test
