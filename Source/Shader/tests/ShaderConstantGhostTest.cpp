// The ghost block: its slot command, the cached look, the pulse, the fade-in and the
// placed, flickering light.
#include <gtest/gtest.h>

#include <cmath>
#include <iterator>
#include <vector>

#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/tests/ShaderTestSupport.h"

namespace shader_constant_ghost_test {

using namespace NS_ZARN;
using namespace TLHG;

class TestLook : public GhostLookSource {
 public:
  explicit TestLook(const GhostLook& look) : look_(look) {}
  const GhostLook& GetGhostLook() const override { return look_; }

 private:
  GhostLook look_;
};

const GhostLook kGrey = {{0.5f, 0.5f, 0.5f, 1}, {0.25f, 0.25f, 0.25f, 1}, {3, 1, 4, 0}, {1, 0.5f, 0.25f, 0}, 2.0f,
                         1.0f, 5.0f};
const GhostLook kBlue = {{0, 0, 1, 1}, {0, 0, 0.5f, 1}, {0, 2, 0, 0}, {0, 0, 1, 0}, 4.0f, 2.0f, 2.0f};

class GhostTest : public shadertest::ShaderFixture {
 protected:
  void SetUp() override {
    ShaderFixture::SetUp();
    handle_ = Make<ShaderConstant_GhostParamEntitySeed>();
    ghost_ = Get<ShaderConstant_GhostParamEntity>(handle_);
    context_ = new hgdrawtest::ScopedDrawContext(device_, &system_);
    (*context_)->AttachConstants(ghost_);
    store_ = (*context_)->GetConstantSet();
  }
  void TearDown() override {
    delete context_;
    ShaderFixture::TearDown();
  }
  void Fill(tl_uint32 slot, const TestLook* look) {
    WriteGhostParamSlot(W(), handle_, slot, look);
    Replay();
  }
  std::vector<float> Ps(tl_uint32 r) { return Reg(store_->pixel, r); }

  tl_uint32 handle_ = 0;
  ShaderConstant_GhostParamEntity* ghost_ = nullptr;
  hgdrawtest::ScopedDrawContext* context_ = nullptr;
  HGShaderConstantSet* store_ = nullptr;
  TestLook grey_{kGrey}, blue_{kBlue};
};

TEST_F(GhostTest, TheSlotCommandStoresItsRecordAndIgnoresSlotsPastTheTable) {
  Fill(5, &grey_);
  EXPECT_EQ(&grey_, ghost_->GetSlot(5));
  const Dispatched d = Dispatch(ghost_, kCmdGhostParamSlot, [&](HGCommandWriter* w) {
    w->PutU32(22);
    w->PutAddress(&blue_);
  });
  EXPECT_TRUE(d.handled);
  EXPECT_EQ(16u, d.consumed);
  EXPECT_TRUE(Dispatch(ghost_, kCmdShaderConstantFrameReset, nullptr).handled);
  EXPECT_FALSE(Dispatch(ghost_, 0x8025, nullptr).handled);
}

TEST_F(GhostTest, ALooksOpacityIsItsTextureColoursAlphaWithinZeroAndOne) {
  const struct {
    float alpha, opacity;
  } rows[] = {{0.5f, 0.5f}, {1.0f, 1.0f}, {4.0f, 1.0f}, {-1.0f, 0.0f}, {std::nanf(""), 0.0f}};
  std::vector<TestLook> records;
  records.reserve(std::size(rows));
  for (const auto& r : rows) {
    GhostLook look = kGrey;
    look.texColor.w = r.alpha;
    records.emplace_back(look);
    Fill(7, &records.back());
    EXPECT_EQ(r.opacity, ghost_->GetOpacity(7)) << r.alpha;
  }
  // No look, an empty slot and an index past the table: solid.
  EXPECT_EQ(1.0f, ghost_->GetOpacity(0));
  EXPECT_EQ(1.0f, ghost_->GetOpacity(8));
  EXPECT_EQ(1.0f, ghost_->GetOpacity(22));
  EXPECT_EQ(1.0f, ghost_->GetOpacity(-1));
}

TEST_F(GhostTest, IndexZeroChangesNothingAndAFullWeightLookIsCached) {
  Fill(3, &grey_);
  Clean(store_);
  ghost_->ApplyGhost(1.0f, 0, 1.0f, 0, nullptr);
  EXPECT_TRUE(Dirty(store_->pixel).empty());

  ghost_->ApplyGhost(1.0f, 3, 1.0f, 0, nullptr);
  EXPECT_EQ((std::vector<float>{0.5f, 0.5f, 0.5f, 1}), Ps(136));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), Ps(138));
  EXPECT_EQ(3, ghost_->GetCurrentIndex());
  // The same look again: the colours are not recomputed (a changed register stays).
  ghost_->SetEdgeColor({9, 9, 9, 9});
  ghost_->ApplyGhost(1.0f, 3, 1.0f, 0, nullptr);
  EXPECT_EQ(9.0f, Ps(136)[0]);
  // A new frame forgets it.
  EXPECT_TRUE(Dispatch(ghost_, kCmdShaderConstantFrameReset, nullptr).handled);
  ghost_->ApplyGhost(1.0f, 3, 1.0f, 0, nullptr);
  EXPECT_EQ(0.5f, Ps(136)[0]);
  // Without a light source the light is off.
  EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), Ps(180));
  ghost_->ApplyGhost(1.0f, 30, 1.0f, 0, nullptr);  // past the table: ignored
  EXPECT_EQ(3, ghost_->GetCurrentIndex());
}

TEST_F(GhostTest, ThePulsingSlotRunsBetweenHalfAndOneAndAFadeSquaresTheWeight) {
  Fill(11, &grey_);
  ghost_->ApplyGhost(0.0f, 11, 1.0f, 0, nullptr);
  EXPECT_NEAR(0.5f, Ps(138)[0], 1e-4f);
  ghost_->ApplyGhost(1.0f, 11, 1.0f, 0, nullptr);
  EXPECT_NEAR(1.0f, Ps(138)[0], 1e-4f);

  Fill(4, &grey_);
  ghost_->ApplyGhost(0.0f, 4, 0.5f, 0, nullptr);
  EXPECT_EQ((std::vector<float>{0.25f, 0, 0, 0}), Ps(138));
  EXPECT_EQ((std::vector<float>{0.25f, 0.25f, 0.25f, 1}), Ps(137));
  EXPECT_EQ(0, ghost_->GetCurrentIndex());

  // With a second look the colours blend from it towards the first.
  Fill(6, &blue_);
  const GhostLightSource light = {{10, 0, 0, 1}, {0, 0, 0, 1}};
  ghost_->ApplyGhost(0.0f, 4, 0.25f, 6, &light);
  EXPECT_EQ((std::vector<float>{0.125f, 0.125f, 0.875f, 1}), Ps(136));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), Ps(138));
}

TEST_F(GhostTest, TheLightStandsBetweenThePointsAndFlickers) {
  Fill(2, &grey_);
  Fill(7, &blue_);
  // Points 0.05 apart: exactly at point B.
  const GhostLightSource close = {{1.05f, 0, 2, 1}, {1, 7, 2, 1}};
  ghost_->ApplyGhost(0.0f, 2, 1.0f, 0, &close);
  EXPECT_EQ(1.0f, Ps(180)[0]);
  EXPECT_EQ(7.0f, Ps(180)[1]);
  EXPECT_EQ(0.25f, Ps(180)[3]);  // 1 / (5 - 1)
  // Far apart: the offset's horizontal length from B towards A, its height above B.
  const GhostLightSource far = {{10, 0, 0, 1}, {0, 0, 0, 1}};
  ghost_->ApplyGhost(0.0f, 2, 1.0f, 0, &far);
  EXPECT_EQ((std::vector<float>{5, 1, 0, 0.25f}), Ps(180));
  // At phase 0 the flicker factor is 1: colour x power, fade end in w.
  EXPECT_EQ((std::vector<float>{2, 1, 0.5f, 5}), Ps(181));
  // Fade start equal to fade end.
  ghost_->ApplyGhost(0.0f, 7, 1.0f, 0, &far);
  EXPECT_EQ(100000.0f, Ps(180)[3]);

  EXPECT_NEAR(1.3f, ShaderConstant_GhostParamEntity::Flicker(0.5f), 1e-3f);
  EXPECT_NEAR(1.2f, ShaderConstant_GhostParamEntity::Flicker(1.2f), 1e-3f);
  EXPECT_NEAR(1.2f, ShaderConstant_GhostParamEntity::Flicker(2.35f), 1e-3f);
  EXPECT_EQ(1.0f, ShaderConstant_GhostParamEntity::Flicker(2.6f));
}

TEST_F(GhostTest, ApplyingARecordDirectlyTurnsTheLightOffAndPulsesFully) {
  ghost_->ApplyGhostParam(blue_);
  EXPECT_EQ((std::vector<float>{0, 0, 1, 1}), Ps(136));
  EXPECT_EQ((std::vector<float>{1, 0, 0, 0}), Ps(138));
  EXPECT_EQ((std::vector<float>{0, 0, 0, 1}), Ps(181));
}

}  // namespace shader_constant_ghost_test
