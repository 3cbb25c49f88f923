// The program's map-item and bullet links spawn, move and end their effects through the
// attach effect backend (the program's is the effects manager): a recording backend
// stands in for it.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "Source/Combat/BulletLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/MapItemLinks.h"

namespace program_effect_links_test {

using namespace NS_ZARN;

class RecordingFx : public AttachFxBackend {
 public:
  struct Spawn {
    tl_int32 id;
    AttachMatrix at;
  };
  tl_int32 SpawnEffect(tl_int32 effectId, const AttachMatrix& placement) override {
    if (refuse) return -1;
    spawns.push_back({effectId, placement});
    live.push_back(true);
    return static_cast<tl_int32>(spawns.size()) - 1;
  }
  tl_int32 ResolveEffect(tl_int32 handle) override {
    return handle >= 0 && handle < static_cast<tl_int32>(live.size()) && live[handle] ? handle : -1;
  }
  void SetEffectTransform(tl_int32 handle, const AttachMatrix& placement) override { moves.push_back({handle, placement}); }
  void SetEffectVisible(tl_int32, bool) override {}
  void SetEffectScale(tl_int32, tl_float32) override {}
  void StopEmission(tl_int32 handle) override { stopped.push_back(handle); }
  void DeleteInstance(tl_int32 handle) override {
    deleted.push_back(handle);
    live[handle] = false;
  }
  void DeleteInstanceTree(tl_int32 handle) override { DeleteInstance(handle); }
  tl_int32 PlaySound(tl_int32, tl_int32, const tl_float32[3]) override { return -1; }
  void StopSound(tl_int32) override {}
  void SetSoundPosition(tl_int32, const tl_float32[3], bool) override {}
  void ReleaseSoundWhenDone(tl_int32) override {}

  bool refuse = false;
  std::vector<Spawn> spawns, moves;
  std::vector<tl_int32> stopped, deleted;
  std::vector<bool> live;
};

class ProgramEffectLinks : public ::testing::Test {
 protected:
  void SetUp() override { SetAttachFxBackend(&fx_); }
  void TearDown() override { SetAttachFxBackend(nullptr); }
  RecordingFx fx_;
};

TEST_F(ProgramEffectLinks, AnItemsGlowStandsAtTheItemTurnedByItsAngleFollowsItAndStopsOnRelease) {
  MapItemLinks& links = GetMapItemLinks();
  const tl_float32 at[4] = {1.0f, 2.0f, 3.0f, 1.5707964f};
  const tl_int32 glow = links.SpawnEffect(99044, at, -1);
  ASSERT_EQ(0, glow);
  ASSERT_EQ(1u, fx_.spawns.size());
  const AttachMatrix& m = fx_.spawns[0].at;
  EXPECT_EQ(99044, fx_.spawns[0].id);
  EXPECT_EQ(1.0f, m.X());
  EXPECT_EQ(2.0f, m.Y());
  EXPECT_EQ(3.0f, m.Z());
  // A quarter turn about the vertical axis: x goes to -z, z to x; y stays.
  EXPECT_NEAR(0.0f, m.m[0], 1e-6f);
  EXPECT_NEAR(1.0f, m.m[2], 1e-6f);
  EXPECT_NEAR(-1.0f, m.m[8], 1e-6f);
  EXPECT_EQ(1.0f, m.m[5]);
  const tl_float32 moved[4] = {4.0f, 2.0f, 3.0f, 0.0f};
  links.MoveEffect(glow, moved);
  ASSERT_EQ(1u, fx_.moves.size());
  EXPECT_EQ(4.0f, fx_.moves[0].at.X());
  EXPECT_EQ(1.0f, fx_.moves[0].at.m[0]);
  links.ReleaseEffect(glow);
  EXPECT_EQ(std::vector<tl_int32>{glow}, fx_.stopped);
  // A handle that names nothing live is left alone; a refused spawn gives none.
  links.MoveEffect(7, moved);
  links.ReleaseEffect(-1);
  EXPECT_EQ(1u, fx_.moves.size());
  EXPECT_EQ(1u, fx_.stopped.size());
  fx_.refuse = true;
  EXPECT_EQ(-1, links.SpawnEffect(99044, at, -1));
}

TEST_F(ProgramEffectLinks, ABulletsEffectFollowsItsFrameAndGoesWhenDeleted) {
  BulletLinks& links = GetBulletLinks();
  links.SpawnHitEffect(211003, Vec4{5.0f, 6.0f, 7.0f, 1.0f});
  ASSERT_EQ(1u, fx_.spawns.size());
  EXPECT_EQ(211003, fx_.spawns[0].id);
  EXPECT_EQ(5.0f, fx_.spawns[0].at.X());
  EXPECT_EQ(7.0f, fx_.spawns[0].at.Z());
  // The hit effect's handle is the stage effect's stand-in here: it lives, follows a frame
  // (axes in the columns) and is deleted once.
  const tl_int32 effect = 0;
  EXPECT_TRUE(links.IsEffectLive(effect));
  Mtx34 frame = {};
  frame.m[0][2] = 1.0f;
  frame.m[1][1] = 1.0f;
  frame.m[2][0] = -1.0f;
  frame.m[0][3] = 8.0f;
  links.MoveEffect(effect, frame);
  ASSERT_EQ(1u, fx_.moves.size());
  EXPECT_EQ(8.0f, fx_.moves[0].at.X());
  EXPECT_EQ(1.0f, fx_.moves[0].at.m[2]);
  EXPECT_EQ(-1.0f, fx_.moves[0].at.m[8]);
  links.DeleteEffect(effect);
  EXPECT_FALSE(links.IsEffectLive(effect));
  links.DeleteEffect(effect);
  links.MoveEffect(effect, frame);
  EXPECT_EQ(std::vector<tl_int32>{effect}, fx_.deleted);
  EXPECT_EQ(1u, fx_.moves.size());
  // No effect id, no spawn; without a backend nothing lives.
  links.SpawnHitEffect(-1, Vec4{0.0f, 0.0f, 0.0f, 1.0f});
  EXPECT_EQ(1u, fx_.spawns.size());
  SetAttachFxBackend(nullptr);
  EXPECT_FALSE(links.IsEffectLive(effect));
}

}  // namespace program_effect_links_test
