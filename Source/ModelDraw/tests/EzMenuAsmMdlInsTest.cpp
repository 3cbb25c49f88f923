// The menu model instance: releasing the model and its resources, the world matrix and
// the animation choice, against a recording controller.
#include <memory>
#include <string>
#include <vector>

#include "Source/ModelDraw/ChrAsmModelRes.h"
#include "Source/ModelDraw/EzMenuAsmMdlIns.h"
#include "Source/ModelDraw/ZarnAsmModel.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace ez_menu_asm_mdl_ins_test {

using namespace modeldrawtest;

// Runs the menu model instance against a fake controller and fake resources that append to one
// shared log, so the order of calls across them can be compared. The tests cover release with and
// without a model, the restart rules of SetAnimation, and the weapon id that turns into an
// animation id. The log is cleared before a step whose calls are compared afterwards, and it is
// declared before the instance because the fakes write to it while they are destroyed.
struct Log {
  std::vector<std::string> calls;
};

class FakeAnim : public EzMenuAnimCtrl {
 public:
  explicit FakeAnim(Log* log) : log_(log) {}
  ~FakeAnim() override { log_->calls.push_back("anim deleted"); }
  void SetHoldValue(tl_int32 v) override { log_->calls.push_back("hold " + std::to_string(v)); }
  // Printed as signed so that a handle with all bits set reads as -1.
  void Stop(tl_uint32 h) override { log_->calls.push_back("stop " + std::to_string(static_cast<tl_int32>(h))); }
  void SettleSlots() override { log_->calls.push_back("settle"); }
  tl_uint32 StartLooping(tl_int32 id) override {
    log_->calls.push_back("start " + std::to_string(id));
    // The handle carries the id, 7 giving 107, so a later "stop 107" names the start it ends.
    return 100u + static_cast<tl_uint32>(id);
  }

 private:
  Log* log_;
};

class FakeRes : public EzMenuResourceRef {
 public:
  FakeRes(Log* log, int n) : log_(log), n_(n) {}
  // Deletes itself after logging, so it must come from new and must not be touched after this
  // call.
  void Release() override {
    log_->calls.push_back("res " + std::to_string(n_));
    delete this;
  }

 private:
  Log* log_;
  int n_;
};

class EzMenuAsmMdlInsTest : public ModelDrawFixture {};

TEST_F(EzMenuAsmMdlInsTest, ReleaseWithoutAModelStillReleasesEverything) {
  Log log;
  EzMenuAsmMdlIns ins(&system_, 0x80000001u);
  ins.SetAnimCtrl(new FakeAnim(&log));
  for (int i = 0; i < 3; ++i) ins.SetResource(i, new FakeRes(&log, i));
  ins.SetAnimation(5);
  log.calls.clear();
  ins.ReleaseModel();
  // The controller goes between resources 1 and 2, so this order is part of what is checked.
  EXPECT_EQ((std::vector<std::string>{"res 0", "res 1", "anim deleted", "res 2"}), log.calls);
  EXPECT_EQ(-1, ins.GetAnimationId());
  EXPECT_EQ(EzMenuAnimCtrl::kInvalidHandle, ins.GetAnimHandle());
  log.calls.clear();
  ins.ReleaseModel();  // twice: nothing left to release
  EXPECT_TRUE(log.calls.empty());
}

TEST_F(EzMenuAsmMdlInsTest, AnimationChoice) {
  Log log;
  TestModel body(1, 2);
  EzMenuAsmMdlIns ins(&system_, 0x80000001u);
  ZarnDrawFlags flags = {};
  ins.SetModel(new ZarnAsmModel(flags, body.Get(), 1, &system_));
  ins.SetAnimCtrl(new FakeAnim(&log));
  ins.SetAnimation(7);
  // The starting mode holds 2000000, mode 1 below holds 0. The old handle is stopped even on the
  // first choice, when there is none yet, hence -1.
  EXPECT_EQ((std::vector<std::string>{"hold 2000000", "stop -1", "settle", "start 7"}), log.calls);
  EXPECT_EQ(107u, ins.GetAnimHandle());
  log.calls.clear();
  ins.SetAnimation(7);  // same id, same mode
  EXPECT_TRUE(log.calls.empty());
  ins.SetAnimMode(1);
  ins.SetAnimation(7);  // the changed mode restarts it
  EXPECT_EQ((std::vector<std::string>{"hold 0", "stop 107", "settle", "start 7"}), log.calls);
  log.calls.clear();
  // Moves the bone off its reference place, so the 0 read back below proves that the pose was
  // reset.
  ins.GetModel()->GetBodyMdlMtx()->matrices[0].m[0][3] = 4.0f;  // an animated pose
  // Cleared so that bit 0x2 below can come only from SetAnimation(-1).
  ins.GetModel()->ClearOneShotBits();
  ins.SetAnimation(-1);
  // Choosing -1 stops the running animation but neither settles the slots nor starts another.
  EXPECT_EQ((std::vector<std::string>{"hold 0", "stop 107"}), log.calls);
  EXPECT_EQ(EzMenuAnimCtrl::kInvalidHandle, ins.GetAnimHandle());
  EXPECT_TRUE(ins.GetPoseReset());
  ASSERT_EQ(2, ins.GetPose().matrixCount);
  EXPECT_EQ(0.0f, ins.GetPose().matrices[0].m[0][3]);  // the reference pose
  EXPECT_EQ(0x2u, ins.GetModel()->GetOneShotBits());
  // The value pair reaches the model's two-value setter, marked only when it changes.
  ins.GetModel()->ClearOneShotBits();
  // The pair already is 0, 0, so no bit is set; changing only the first value to 0.5 sets bit 16.
  ins.SetModelValuePair(0.0f, 0.0f);
  EXPECT_EQ(0u, ins.GetModel()->GetOneShotBits());
  ins.SetModelValuePair(0.5f, 0.0f);
  EXPECT_EQ(1u << 16, ins.GetModel()->GetOneShotBits());

  // Read now because the model is gone after ReleaseModel.
  const tl_uint32 entity = ins.GetModel()->GetDrawEntity();
  Track(entity);
  Replay();
  ins.ReleaseModel();
  bool dropped = false;
  // The drop is addressed to the id given to the instance's constructor, not to the model's draw
  // entity.
  for (const drawtest::Packet& p : Recorded()) dropped |= p.code == 57 && p.target == 0x80000001u;
  EXPECT_TRUE(dropped);
  EXPECT_EQ(nullptr, ins.GetModel());
  W()->Reset(W()->GetBase(), W()->GetSize());
}

TEST_F(EzMenuAsmMdlInsTest, WithoutAControllerOnlyTheIdIsKept) {
  EzMenuAsmMdlIns ins(&system_, 0x80000001u);
  ins.SetAnimation(3);
  EXPECT_EQ(3, ins.GetAnimationId());
  EXPECT_FALSE(ins.GetPoseReset());
  ins.SetModelValuePair(1.0f, 2.0f);  // no model: nothing
}

// Weapon id n has animation-set byte n; 0 and below have no row.
class WeaponRows : public ChrAsmPartRows {
 public:
  bool FindProtector(tl_int32, bool, bool, ChrAsmProtectorInfo*) const override { return false; }
  bool FindWeapon(tl_int32 id, bool, bool, ChrAsmWeaponInfo* out) const override {
    if (id <= 0) return false;
    // Ids up to 255 keep their value in the byte; 200 would turn negative if read as signed.
    out->animSet = static_cast<tl_uint8>(id);
    return true;
  }
  bool GetDefaultProtectorModel(tl_int32, bool, char*, tl_size) const override { return false; }
};

TEST_F(EzMenuAsmMdlInsTest, WeaponAnimationOfTheRightHandSlot) {
  EzMenuAsmMdlIns ins(&system_, 0x80000001u);
  const WeaponRows rows;
  // The last id is the one looked up: 3 * 10000 = 30000, and the 7 plays no part.
  ins.SetWeaponIds(0, 7, 3);
  ins.SetWeaponIds(1, 9, 200);
  ins.SelectWeaponAnimation(rows);
  EXPECT_EQ(30000, ins.GetAnimationId());
  ins.SetRightWeaponSlot(1);
  ins.SelectWeaponAnimation(rows);
  // 200 * 10000; a signed byte would be -56 and give -560000.
  EXPECT_EQ(2000000, ins.GetAnimationId());  // the byte is read unsigned
  ins.SetWeaponIds(1, 9, 0);                  // no row
  ins.SelectWeaponAnimation(rows);
  // A missing row clears the choice instead of keeping the animation of the weapon before.
  EXPECT_EQ(-1, ins.GetAnimationId());
}

}  // namespace ez_menu_asm_mdl_ins_test
