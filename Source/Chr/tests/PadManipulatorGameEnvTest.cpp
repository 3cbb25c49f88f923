// The pad manipulator's game environment: without a pad manager every input is quiet,
// the character's values come from its instance and controller, and the replay file is
// written whole or not at all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PadManipulatorGameEnv.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

// Runs PadManipulatorGameEnv over a real EnemyIns and a stack controller, in a program where these
// tests create no pad manager. The environment is asked directly, then through the factory's pad
// form, then through the controller's own Update and PostUpdate, from where a status record
// reaches the installed links. The links are a global pointer and the controllers are locals, so a
// test that sets either has to take it back before the object it points to is gone.
TEST(PadManipulatorGameEnv, WithoutAPadEverythingIsQuietAndTheCharacterAnswers) {
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  PlainCtrl ctrl;
  chr->ctrl = &ctrl;
  chr->hp = 40;
  chr->maxHp = 80;
  PadManipulatorGameEnv env(chr);
  for (tl_int32 input : {59, 60, 61, 62, 63, 65, 67, 90, 91, 93, 104}) EXPECT_FALSE(env.Held(input)) << input;
  for (tl_int32 input : {69, 77, 80, 92}) EXPECT_FALSE(env.Pressed(input)) << input;
  for (tl_int32 input : {16, 17, 18, 19}) EXPECT_EQ(env.Analog(input), 0.0f) << input;
  EXPECT_FALSE(env.IsPlayerCharacter());
  EXPECT_EQ(env.GetHp(), 40);
  EXPECT_EQ(env.GetMaxHp(), 80);
  EXPECT_EQ(env.GetActionFlags(), &ctrl.actionCtrl->flags);
  env.SetCommandResetRequest();
  EXPECT_EQ(ctrl.actionCtrl->commandResetRequest, 1);
  // The override comes back unchanged as the gesture kind, 30 for 30. It returns to -1 before the
  // pad form runs below, so that frame starts without a gesture asked for.
  ctrl.padRequestOverride = 30;
  EXPECT_EQ(env.GetDebugGestureKind(), 30);
  ctrl.padRequestOverride = -1;
  EXPECT_FALSE(env.IsRecording());

  // The factory's pad form over this environment: a frame without a pad asks for
  // nothing.
  ChrManipulator* pad = CreateManipulatorOfKind(*chr, ChrManipulator::kKindPad, -1, -1);
  ASSERT_NE(pad, nullptr);
  EXPECT_EQ(pad->GetKind(), ChrManipulator::kKindPad);
  pad->Update(1.0f / 30, &ctrl);
  EXPECT_FALSE(pad->hasRequest);
  EXPECT_EQ(pad->moveDir.x, 0.0f);
  EXPECT_EQ(pad->moveDir.z, 0.0f);
  TLDelete(pad);
  // Detached before the delete: the controller lives on the stack, so the character's destruction
  // must not find it.
  chr->ctrl = nullptr;
  TLDelete(chr);
}

TEST(PadManipulatorGameEnv, ReplayFileIsWrittenWholeOrNotAtAll) {
  gwtest::ScratchFolder scratch("gw-replay-test");
  gwtest::ScopedEnvironment tmpdir("TMPDIR", scratch.Path());
  // No character is needed: the write depends on the path and the bytes handed in.
  PadManipulatorGameEnv env(nullptr);
  const std::vector<tl_uint8> bytes = {1, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0, 9, 8, 7, 6};
  const std::string path = gwtest::Narrow(scratch.Z("record03.rcd").c_str());
  ASSERT_TRUE(env.WriteReplayFile(path.c_str(), bytes));
  EXPECT_EQ(gwtest::ReadFile(scratch.Path("record03.rcd")), std::string(bytes.begin(), bytes.end()));
  // A folder that does not exist: nothing is written.
  const std::string missing = gwtest::Narrow(scratch.Z("no/such/record04.rcd").c_str());
  EXPECT_FALSE(env.WriteReplayFile(missing.c_str(), bytes));
}

namespace {

class StatusLinks : public PadManipulatorGameLinks {
 public:
  void SendStatus(tl_int32 kind, const tl_uint8 (&record)[PadStatusRecord::kSize]) override {
    kinds.push_back(kind);
    // The HP field is two bytes, low byte first, at offsets 24 and 25.
    hpFields.push_back(static_cast<tl_int32>(record[24] | (record[25] << 8)));
  }
  bool HasCurrentTarget(const ChrIns&, tl_float32 p[3]) override {
    p[0] = p[1] = p[2] = 1.0f;
    return target;
  }
  std::vector<tl_int32> kinds, hpFields;
  bool target = false;
};

}  // namespace

TEST(PadManipulatorGameEnv, TheControllersFramesSendTheStatusEveryFifthFrame) {
  StatusLinks links;
  SetPadManipulatorGameLinks(&links);
  EnemyIns* chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 7, nullptr, -1, -1);
  chr->maxHp = 100000;
  // More than 16 bits hold. The field must read 65535, the cap, and not 70000 - 65536 = 4464,
  // which a plain cut to 16 bits would give.
  chr->hp = 70000;
  {
    PlainCtrl ctrl;
    ctrl.chrIns = chr;
    chr->ctrl = &ctrl;
    ChrManipulator* pad = CreateGamePadManipulator(*chr);
    ASSERT_NE(pad, nullptr);
    ctrl.manipulator = pad;
    for (int frame = 0; frame < 11; ++frame) {
      // The index counts from 0, so 5 is the sixth frame, one of those that send; the records
      // before and after it go out without a target.
      links.target = frame == 5;
      ctrl.Update(1.0f / 30);
      ctrl.PostUpdate(1.0f / 30);
    }
    EXPECT_EQ(links.kinds, (std::vector<tl_int32>{28, 36, 28}));  // frames 1, 6 (a target) and 11
    EXPECT_EQ(links.hpFields, (std::vector<tl_int32>{65535, 65535, 65535}));
    chr->ctrl = nullptr;
    TLDelete(pad);
  }
  TLDelete(chr);
  SetPadManipulatorGameLinks(nullptr);
}

}  // namespace chrtest
