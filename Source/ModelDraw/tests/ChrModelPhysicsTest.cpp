// A character model driven by a physics instance: filters, placing, warping, stopping,
// simulating and resetting, and the physics set sent in place of the animated one.
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelDraw/tests/ModelDrawTestSupport.h"

namespace chr_model_physics_test {

using namespace modeldrawtest;

// Takes one character model through the life of its physics object: attach, first update, warp,
// stop, resume, send and destroy. The recording object turns each call into a string in a log
// owned by the test, which is cleared between steps so that a comparison covers one step and its
// order. Its Simulate also writes a marker into the result, which the test later looks for in the
// recorded bone packet.
class RecordingPhysics : public ChrModelPhysics {
 public:
  explicit RecordingPhysics(std::vector<std::string>* log) : log_(log) {}
  ~RecordingPhysics() override { log_->push_back("deleted"); }
  void SetCollisionFilters(tl_uint32 a, tl_uint32 b) override {
    log_->push_back("filters " + std::to_string(a) + " " + std::to_string(b));
  }
  void SetTransform(const Mtx34& w) override { log_->push_back("place " + std::to_string(w.m[0][3])); }
  void AddToWorld() override { log_->push_back("add"); }
  void RemoveFromWorld() override { log_->push_back("remove"); }
  void Warp() override { log_->push_back("warp"); }
  void Stop(MdlMtx*) override { log_->push_back("stop"); }
  void Simulate(const MdlMtx& target, tl_float32, MdlMtx* result, const tl_int32 params[8]) override {
    log_->push_back("simulate " + std::to_string(target.matrices[0].m[0][3]) + " p3=" + std::to_string(params[3]));
    result->matrices[0].m[1][3] = 9.0f;  // the solver's answer
  }
  void ResetToPose(const MdlMtx&) override { log_->push_back("reset"); }

 private:
  std::vector<std::string>* log_;
};

class ChrModelPhysicsTest : public ModelDrawFixture {};

TEST_F(ChrModelPhysicsTest, PhysicsDrivesTheBones) {
  // Declared before the model because the physics object writes to it from its destructor, which
  // runs while the model is destroyed.
  std::vector<std::string> log;
  TestModel data(1, 2);
  auto m = std::make_unique<ChrModel>(data.Get(), ZarnDrawFlags{}, &system_);
  Track(m->GetDrawEntity());
  m->GetOwnMdlMtx()->mode = MdlMtx::kModeModel;
  Mtx34 world = TestModel::Identity();
  world.m[0][3] = 2.0f;
  m->SetWorldMatrix(world);
  m->AttachPhysics(new RecordingPhysics(&log), false);
  EXPECT_EQ(std::vector<std::string>{"filters 53 1073741837"}, log);  // 0x4000000D
  // Both getters give the same object, and its first matrix already carries the world's x of 2
  // before any update.
  EXPECT_EQ(m->GetOwnMdlMtx(), &m->GetPhysicsMdlMtx());
  EXPECT_EQ(2.0f, m->GetPhysicsMdlMtx().matrices[0].m[0][3]);
  log.clear();

  // Mask 0x8 is bit 3, so the 7 arrives in params[3] and shows as p3=7.
  m->SetPhysicsParams(0x8, 7);
  m->UpdatePhysics(0.1f, false);  // placed, added, then simulated
  EXPECT_EQ((std::vector<std::string>{"place 2.000000", "add", "simulate 2.000000 p3=7"}), log);
  log.clear();
  m->RequestPhysicsWarp();
  m->UpdatePhysics(0.1f, false);
  // No second "add": the object is already in the world, so the warp takes that place between
  // placing and simulating.
  EXPECT_EQ(std::vector<std::string>({"place 2.000000", "warp", "simulate 2.000000 p3=7"}), log);
  log.clear();
  m->UpdatePhysics(0.1f, true);
  EXPECT_EQ(std::vector<std::string>{"stop"}, log);
  EXPECT_FALSE(m->IsSimulating());
  log.clear();
  m->UpdatePhysics(0.1f, true);  // already stopped
  EXPECT_TRUE(log.empty());
  m->UpdatePhysics(0.1f, false);
  // The first running update after a stop only resets to the pose; no simulate call is made in it.
  EXPECT_EQ(std::vector<std::string>{"reset"}, log);
  EXPECT_TRUE(m->IsSimulating());

  // Pending matrices go out from the physics set (world space, the solver's answer).
  Replay();
  m->Update(0.0f);
  std::vector<drawtest::Packet> bones;
  for (const drawtest::Packet& p : Recorded())
    if (p.code == 0x8037) bones.push_back(p);
  // Must hold before bones[0] is read below.
  ASSERT_EQ(1u, bones.size());
  Mtx34 first;
  // The first matrix starts 16 bytes into the payload; copying it out avoids reading floats
  // through a byte pointer.
  std::memcpy(&first, bones[0].payload.data() + 16, sizeof first);
  EXPECT_EQ(9.0f, first.m[1][3]);
  Replay();
  log.clear();
  m.reset();
  // The object leaves the world before it is deleted, and the model is the one that deletes it.
  EXPECT_EQ((std::vector<std::string>{"remove", "deleted"}), log);
  Replay();
}

}  // namespace chr_model_physics_test
