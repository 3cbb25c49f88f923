// The characters' side of their models: the enemy's draw flags, body model, display mask
// and physics binding when it enters the world; the player's resource side, readiness,
// draw binding, dummies and assembled-model values; all against a recording model gate.
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Chr/tests/PlayerTestSupport.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/GameData/PlayerGameData.h"

namespace chrtest {

using namespace NS_ZARN;
using playertest::ParamTables;

namespace {

class RecordingModels : public ChrModelLinks {
 public:
  RecordingModels() { SetChrModelLinks(this); }
  ~RecordingModels() override { SetChrModelLinks(nullptr); }

  bool CreateBodyModel(ChrIns& chr, const tl_wchar* name, const tl_uint8 f[4]) override {
    names.push_back(std::u16string(name));
    for (int i = 0; i < 4; ++i) flags[i] = f[i];
    if (!loaded) return false;
    chr.model = &state;
    return true;
  }
  void ReleaseBodyModel(ChrIns& chr) override {
    ++released;
    chr.model = nullptr;
  }
  ChrModelState* GetModelState(const ChrIns& chr) override { return chr.model ? &state : nullptr; }
  void SetDisplayMask(ChrIns&, tl_uint32 a, tl_uint32 b) override { masks.push_back({a, b}); }
  bool BindPhysicsParts(ChrIns&, const EneDat*, bool flag) override { return bound.push_back(flag), true; }
  void QueueDrawCommand(tl_int32 command, void* payload, void* entity) override {
    commands.push_back({command, payload, entity});
  }
  void CreateAsmResource(PlayerIns&) override { resource = true; }
  bool HasAsmResource(const PlayerIns&) override { return resource; }
  void* GetAsmDrawEntity(const PlayerIns&) override { return asmEntity; }
  void SetAsmModelValue(PlayerIns&, tl_int32 which, tl_int32 value) override { values.push_back({which, value}); }
  void FollowBodyLook(PlayerIns&, const PlayerAsmLook& look) override { looks.push_back(look); }
  void UpdateAsmModel(PlayerIns&, const PlayerAsmFrame& frame) override { frames.push_back(frame); }
  void UpdateFaceModel(PlayerIns&, bool hiddenHead) override { faceUpdates.push_back(hiddenHead); }
  tl_int32 GetAsmDummyPolyMatrices(const PlayerIns&, tl_int32, tl_int32 hand, tl_float32* out, tl_int32) override {
    if (!asmEntity) return -1;
    out[3] = static_cast<tl_float32>(hand);
    return 1;
  }
  void* GetBlockDrawPayload(tl_int32 blockIndex) override {
    return blockIndex >= 0 ? reinterpret_cast<void*>(static_cast<std::uintptr_t>(0x500 + blockIndex)) : nullptr;
  }
  tl_int32 GetDummyPolyMatrices(const ChrIns& chr, tl_int32, tl_float32* out, tl_int32) override {
    if (!chr.model) return 0;
    out[3] = 100.0f;
    return 1;
  }

  struct Command {
    tl_int32 command;
    void* payload;
    void* entity;
  };
  bool loaded = true;
  bool resource = false;
  void* asmEntity = nullptr;
  ChrModelState state;
  std::vector<std::u16string> names;
  tl_uint8 flags[4] = {};
  std::vector<std::pair<tl_uint32, tl_uint32>> masks;
  std::vector<bool> bound;
  std::vector<Command> commands;
  std::vector<std::pair<tl_int32, tl_int32>> values;
  std::vector<PlayerAsmLook> looks;
  std::vector<PlayerAsmFrame> frames;
  std::vector<bool> faceUpdates;
  int released = 0;
};

}  // namespace

TEST(ChrModelLinksTest, EnemyDrawFlagsFromThePartAndTheNpcRow) {
  MapPartCommon plain;
  MapPartCommon all;
  for (int i = 0; i < 7; ++i) all.switches[i] = 1;
  all.ids[9] = 3;
  MapPartCommon lodZero;
  lodZero.ids[9] = 0;
  const struct {
    const MapPartCommon* common;
    tl_uint8 npcByte;
    tl_uint8 expected[4];
  } cases[] = {
      {nullptr, 0, {0x04, 0x33, 15, 0}},  {nullptr, 7, {0x04, 0x33, 15, 7}},
      {&plain, 2, {0x04, 0x33, 15, 2}},   {&all, 9, {0xCE, 0x33, 0, 3}},
      {&lodZero, 9, {0x04, 0x33, 15, 0}},  // a level-of-detail id of 0 wins and stays 0
  };
  for (const auto& c : cases) {
    tl_uint8 out[4];
    MakeEnemyDrawFlags(c.common, c.npcByte, out);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(c.expected[i], out[i]) << "byte " << i << " npc " << int(c.npcByte);
  }
}

TEST(ChrModelLinksTest, EnemyBodyModelDisplayMaskAndRelease) {
  ParamTables tables;
  ASSERT_TRUE(tables.Ready());
  paramgen::RowBuilder row;
  row.Size(332).At(300).U8(6).At(325).U8(0x02).At(326).U16(0x1234);
  ParamTables::Load(u"NpcParam", {{77, row}}, 332);
  RecordingModels models;
  EnemyIns* e = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 77, nullptr, -1, -1);

  // Not ready: no model is asked for.
  e->CreateModel(false);
  EXPECT_TRUE(models.names.empty());
  e->CreateModel(true);
  ASSERT_EQ(1u, models.names.size());
  EXPECT_EQ(u"c2300", models.names[0]);
  EXPECT_EQ(6, models.flags[3]);
  EXPECT_EQ(&models.state, e->model);
  EXPECT_NE(0u, models.state.dirty & ChrModelState::kDirtyDrawGroup);
  ASSERT_EQ(1u, models.masks.size());
  EXPECT_EQ(0u, models.masks[0].first);
  EXPECT_EQ(0x1234u, models.masks[0].second);
  EXPECT_TRUE(models.bound.empty());  // no enemy data with a rigid-body link

  // Slot 148's words: stored without effect until state bit 1 holds them in force.
  e->Hook148(5, 6);
  EXPECT_EQ(1u, models.masks.size());
  e->stateFlags2 = static_cast<tl_uint8>(e->stateFlags2 | 0x02);
  e->Hook148(7, 8);
  ASSERT_EQ(2u, models.masks.size());
  EXPECT_EQ(7u, models.masks[1].first);
  e->CreateModel(true);
  EXPECT_EQ(8u, models.masks.back().second);

  // Bound to a scene, then released: the unbind goes out before the model goes.
  e->drawPartPayload = reinterpret_cast<void*>(0x40);
  e->stateFlags4 = static_cast<tl_uint8>(e->stateFlags4 | 0x40);
  e->LeaveWorld();
  ASSERT_FALSE(models.commands.empty());
  EXPECT_EQ(57, models.commands.back().command);
  EXPECT_EQ(nullptr, e->model);
  EXPECT_EQ(1, models.released);

  // A FLVER that is not loaded leaves the enemy without a model.
  models.loaded = false;
  e->CreateModel(true);
  EXPECT_EQ(nullptr, e->model);
  EXPECT_EQ(3u, models.masks.size());  // no mask written without a model
  TLDelete(e);
}

TEST(ChrModelLinksTest, PlayerResourceReadinessBindingDummiesAndValues) {
  RecordingModels models;
  PlayerIns* p = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);

  // Without an assembly resource the player waits for nothing; with one, for its parts.
  EXPECT_FALSE(p->IsResourceReady());  // no character resource in this test
  p->ResetPresence();
  EXPECT_TRUE(models.resource);
  EXPECT_EQ(0, p->partsReady);  // the base player links load nothing

  // The body model's dummies by default; the weapon part of the hand on request.
  tl_float32 m[12] = {};
  EXPECT_EQ(0, p->GetDummyPolyMatrices(m, 10, 1));  // no model
  const tl_uint8 flags[4] = {102, 0x33, 15, 0};
  ASSERT_TRUE(models.CreateBodyModel(*p, u"c0000", flags));
  EXPECT_EQ(1, p->GetDummyPolyMatricesOf(m, 10, -2, false, 1));
  EXPECT_EQ(100.0f, m[3]);  // no assembled model: the body answers
  models.asmEntity = reinterpret_cast<void*>(0x99);
  EXPECT_EQ(1, p->GetDummyPolyMatricesOf(m, 10, -2, false, 1));
  EXPECT_EQ(-2.0f, m[3]);
  EXPECT_EQ(1, p->GetDummyPolyMatricesOf(m, 10, -2, true, 1));
  EXPECT_EQ(100.0f, m[3]);

  // Bound: the assembled and the body entity go into the payload's scene; unbound alike.
  models.state.drawEntity = reinterpret_cast<void*>(0x77);
  p->BindToMapPartDraw(nullptr, reinterpret_cast<void*>(0x40));
  ASSERT_EQ(2u, models.commands.size());
  EXPECT_EQ(reinterpret_cast<void*>(0x99), models.commands[0].entity);
  EXPECT_EQ(reinterpret_cast<void*>(0x77), models.commands[1].entity);
  EXPECT_EQ(reinterpret_cast<void*>(0x40), models.commands[1].payload);
  p->UnbindFromMapPartDraw();
  p->UnbindFromMapPartDraw();  // once only
  ASSERT_EQ(4u, models.commands.size());
  EXPECT_EQ(57, models.commands[3].command);

  // #131 and #192-#194 reach the assembled model's values.
  p->Hook131(3);
  p->SetModelFlagA(true);
  p->SetModelFlagB(true);
  p->SetModelFlagC(false);
  const std::vector<std::pair<tl_int32, tl_int32>> expected = {{0, 3}, {1, 1}, {2, 1}, {3, 0}};
  EXPECT_EQ(expected, models.values);

  // The transform sync marks the body's world bits.
  models.state.dirty = 0;
  p->SyncModelTransform();
  EXPECT_EQ(ChrModelState::kDirtyWorld, models.state.dirty & ChrModelState::kDirtyWorld);
  TLDelete(p);
  EXPECT_GE(models.released, 1);  // the destructor lets the body go
}

// A remote player (a session member's character, no map part) enters the world with no
// payload remembered: its models go into the scene of the block it stands in (the first
// while no block is known), as the local player's do; a payload it is given is taken as
// it is. Without a scene its figure would never be drawn.
TEST(ChrModelLinksTest, RemotePlayerWithoutPayloadDrawsInTheBlockScene) {
  RecordingModels models;
  PlayerIns* p = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000002, 0, nullptr, -1, -1);
  ASSERT_TRUE(p->IsRemotePlayer());
  models.asmEntity = reinterpret_cast<void*>(0x99);
  models.state.drawEntity = reinterpret_cast<void*>(0x77);
  const tl_uint8 flags[4] = {};
  ASSERT_TRUE(models.CreateBodyModel(*p, u"c0000", flags));
  const void* firstBlock = reinterpret_cast<void*>(0x500);
  struct Case {
    void* given;
    const void* scene;
  } cases[] = {{nullptr, firstBlock}, {reinterpret_cast<void*>(0x40), reinterpret_cast<void*>(0x40)}};
  for (const Case& c : cases) {
    models.commands.clear();
    p->BindToMapPartDraw(nullptr, c.given);
    ASSERT_EQ(2u, models.commands.size());
    for (const auto& command : models.commands) {
      EXPECT_EQ(56, command.command);
      EXPECT_EQ(c.scene, command.payload);
    }
    EXPECT_EQ(c.scene, p->drawPartPayload);
    p->UnbindFromMapPartDraw();
    ASSERT_EQ(4u, models.commands.size());
    EXPECT_EQ(c.scene, models.commands[3].payload);  // unbound from the same scene
  }
  TLDelete(p);
}

// A replay ghost (a wandering ghost, a bloodstain's ghost, the sign preview) is made with
// no map part and enters the world with no payload: it draws in the scene of its own
// block when it knows one, else in the local player's block's (it is shown beside the
// local player), else in the first block's; a payload it is given is taken as it is.
// Without a scene its figure would never be drawn.
class GhostDrawTest : public ChrWorldTest {};

TEST_F(GhostDrawTest, ReplayGhostWithoutPayloadDrawsInTheBlockScene) {
  RecordingModels models;
  models.asmEntity = reinterpret_cast<void*>(0x99);
  models.state.drawEntity = reinterpret_cast<void*>(0x77);
  PlayerIns* local = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  // The world's blocks: 0x0A000000 (0), 0x0A010000 (1), 0x0B000000 (2).
  struct Case {
    tl_int32 type;
    bool withLocal;
    tl_int32 localMap;
    tl_int32 ownMap;
    void* given;
    std::uintptr_t scene;
  } cases[] = {
      {ReplayGhostIns::kWanderingGhost, false, -1, -1, nullptr, 0x500},
      {ReplayGhostIns::kBloodstainGhost, true, -1, -1, nullptr, 0x500},
      {ReplayGhostIns::kWanderingGhost, true, 0x0A010000, -1, nullptr, 0x501},
      {ReplayGhostIns::kBloodstainGhost, true, 0x0B000000, -1, nullptr, 0x502},
      {ReplayGhostIns::kSignPreview, true, 0x0A010000, -1, nullptr, 0x501},
      {ReplayGhostIns::kWanderingGhost, true, 0x0A010000, 0x0B000000, nullptr, 0x502},  // its own block
      {ReplayGhostIns::kWanderingGhost, true, 0x0A010000, 0x0C000000, nullptr, 0x500},  // a block not in the world
      {ReplayGhostIns::kSignPreview, true, 0x0A010000, -1, reinterpret_cast<void*>(0x40), 0x40},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type << " local map " << c.localMap << " own map " << c.ownMap);
    man->localPlayer = c.withLocal ? local : nullptr;
    local->mapId = c.localMap;
    ReplayGhostIns* ghost =
        new (16, TLGetDefaultHeap()) ReplayGhostIns(nullptr, nullptr, -1, c.type, nullptr, -1, -1);
    ASSERT_TRUE(ghost->IsReplayGhost());
    ghost->mapId = c.ownMap;
    const tl_uint8 flags[4] = {};
    ASSERT_TRUE(models.CreateBodyModel(*ghost, u"c0000", flags));
    models.commands.clear();
    ghost->BindToMapPartDraw(nullptr, c.given);
    ASSERT_EQ(2u, models.commands.size());  // the assembled model and the body
    for (const auto& command : models.commands) {
      EXPECT_EQ(56, command.command);
      EXPECT_EQ(reinterpret_cast<void*>(c.scene), command.payload);
    }
    EXPECT_EQ(reinterpret_cast<void*>(c.scene), ghost->drawPartPayload);
    ghost->UnbindFromMapPartDraw();
    ASSERT_EQ(4u, models.commands.size());
    EXPECT_EQ(reinterpret_cast<void*>(c.scene), models.commands[3].payload);  // unbound from the same scene
    TLDelete(ghost);
  }
  man->localPlayer = nullptr;
  TLDelete(local);
}

TEST(ChrModelLinksTest, PlayerVisualStepsReachTheAssembly) {
  RecordingModels models;
  playertest::FakePlayerLinks links;
  SetPlayerInsLinks(&links);
  PlayerIns* p = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  const tl_float32 half = 0.5f;
  tl_int32 bits;
  std::memcpy(&bits, &half, sizeof bits);
  links.words[896] = bits;
  links.words[924] = bits;
  static PlayerGameData data;  // any data: the fake reads the words
  p->gameData = &data;
  p->chrType = 8;                                            // the head is hidden
  const tl_uint8 flags[4] = {};
  ASSERT_TRUE(models.CreateBodyModel(*p, u"c0000", flags));
  p->alpha = 0.25f;  // the body takes it in the core step
  models.state.drawType = 7;
  p->drawGroup.words[2] = 0x1234u;  // the body takes it in the core step

  // Without an assembled model only the face is updated.
  p->UpdateModelVisual(0.1f);
  EXPECT_EQ(std::vector<bool>{true}, models.faceUpdates);
  EXPECT_TRUE(models.frames.empty());

  // Parts not ready: the body's look goes over once; then the two stages of the frame.
  links.asmModel = true;
  const struct {
    tl_int32 notice;
    tl_int32 step;
  } cases[] = {{4, 0}, {5, 1}, {1, 1}, {2, 2}, {-1, 2}};
  for (const auto& c : cases) {
    models.frames.clear();
    p->aiNoticeKind = c.notice;
    p->UpdateModelVisual(0.1f);
    ASSERT_EQ(2u, models.frames.size()) << c.notice;
    EXPECT_EQ(0, models.frames[0].stage);
    EXPECT_EQ(c.step, models.frames[0].animStep) << c.notice;
    EXPECT_EQ(1, models.frames[1].stage);
    EXPECT_EQ(-1, models.frames[0].animEntry);  // no controller
  }
  ASSERT_FALSE(models.looks.empty());
  EXPECT_EQ(0.25f, models.looks[0].alpha);
  EXPECT_EQ(7, models.looks[0].mode);
  EXPECT_EQ(0x1234u, models.looks[0].colour.words[2]);  // the body's four-word colour
  // The animation byte after the parts: clear, then bit 0 while aiming.
  EXPECT_EQ((std::pair<tl_int32, tl_int32>{5, 0}), models.values.back());
  p->stateFlags2 |= 0x10;
  p->UpdateModelVisual(0.1f);
  EXPECT_EQ((std::pair<tl_int32, tl_int32>{5, 1}), models.values.back());
  const PlayerAsmFrame& last = models.frames[1];
  EXPECT_TRUE(last.hasColours);
  EXPECT_EQ(0.5f, last.colourA[0]);
  EXPECT_EQ(0.5f, last.colourB[3]);
  EXPECT_EQ(0.0f, last.colourA[1]);
  TLDelete(p);
  SetPlayerInsLinks(nullptr);
}

}  // namespace chrtest
