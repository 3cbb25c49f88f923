// The debug tools beside the character pages: the characters' debug drawing into the
// field's drawer, the manager's page nodes (monitor, warp, experiments, debug pad), the
// block and generator nodes and their release, the model reload, the selection across
// an entry release, and the loop action's flag item.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Chr/ChrDebugDraw.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrDbgMenuTemplates.h"
#include "Source/Chr/ChrGenerator.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/PadManipulator.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/tests/BlockChrTestSupport.h"
#include "Source/Field/ObjActLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Field/ObjActState.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace chrtest {
namespace debugtoolstest {

using namespace NS_ZARN;
using dbgmenutest::DrawnLine;

DbgMenuInput In(tl_uint32 flags) {
  DbgMenuInput input;
  input.flags = flags;
  return input;
}

struct Drawn {
  EzDrawShapeKind kind;
  tl_float32 colour[4];
  Mtx34 world;
};

class Collect : public EzDrawReplaySink {
 public:
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override { ++lines; }
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override {
    shapes.push_back({kind, {state.primaryColor[0], state.primaryColor[1], state.primaryColor[2], state.primaryColor[3]}, world});
  }
  void Text(const Vec4&, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState& state) override {
    texts.push_back(text);
    textSizes.push_back(state.textSize);
  }
  std::vector<Drawn> shapes;
  std::vector<std::u16string> texts;
  std::vector<tl_float32> textSizes;
  int lines = 0;
};

class DrawLinks : public ChrDebugDrawLinks {
 public:
  EzDraw* GetEzDraw() override { return &ez; }
  EzDraw ez{nullptr, 0, 8192};
};

class ChrDebugToolsTest : public BlockChrTest {
 protected:
  void SetUp() override {
    BlockChrTest::SetUp();
    SetChrDebugDrawLinks(&draw);
  }
  void TearDown() override {
    SetChrDebugDrawLinks(nullptr);
    GetWorldChrManDbg().showOmission = 0;
    BlockChrTest::TearDown();
  }
  Collect Replay() {
    Collect c;
    draw.ez.GetCommandBuffer()->Replay(&c);
    draw.ez.GetCommandBuffer()->Restart(draw.ez.GetBlockSize(), draw.ez.GetBlock(draw.ez.GetBlockIndex()));
    return c;
  }
  DrawLinks draw;
};

TEST_F(ChrDebugToolsTest, HitCapsuleNameOmissionSpheresAndOneFrameRequests) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 1);
  EnemyIns& c = *chrs[0];
  c.debugName = u"c2300_0000";
  c.debugFlags = 0x04 | 0x01 | 0x08;  // Draw Hit, with the one-frame selection and request
  c.DrawDebug();
  Collect drawn = Replay();
  ASSERT_EQ(drawn.shapes.size(), 1u);
  EXPECT_EQ(drawn.shapes[0].kind, kEzDrawCapsule);
  // Not active in the world: the blue of a character outside its backread.
  EXPECT_FLOAT_EQ(drawn.shapes[0].colour[0], 0.211f);
  EXPECT_EQ(drawn.texts, std::vector<std::u16string>{u"c2300_0000"});
  EXPECT_EQ(drawn.textSizes[0], 24.0f);
  EXPECT_EQ(c.debugFlags, 0x04);  // bits 0, 1 and 3 last one frame

  // The update level: white while not active, else by the skip level.
  c.debugFlags = 0;
  GetWorldChrManDbg().showOmission = 1;
  struct Case {
    tl_int32 state, skip;
    tl_float32 r, g, b;
  };
  const Case cases[] = {{0, 0, 1, 1, 1}, {2, 0, 0, 1, 0}, {2, -2, 1, 1, 1}, {2, 2, 0, 0, 1}, {2, 5, 1, 0, 0}};
  for (const Case& k : cases) {
    c.entry->state = k.state;
    c.skipLevel = k.skip;
    c.DrawDebug();
    drawn = Replay();
    ASSERT_EQ(drawn.shapes.size(), 1u) << k.skip;
    EXPECT_EQ(drawn.shapes[0].kind, kEzDrawSphere);
    EXPECT_EQ(drawn.shapes[0].colour[0], k.r) << k.state << " " << k.skip;
    EXPECT_EQ(drawn.shapes[0].colour[1], k.g) << k.state << " " << k.skip;
    EXPECT_EQ(drawn.shapes[0].colour[2], k.b) << k.state << " " << k.skip;
  }
  GetWorldChrManDbg().showOmission = 0;
  c.entry->state = 0;

  // "Draw Direction" draws an arrow; the ladder's end flag its two end shapes.
  c.debugFlags2 = 0x40;
  c.DrawDebug();
  drawn = Replay();
  EXPECT_GT(drawn.lines, 0);
  c.debugFlags2 = 0;
  c.ladder.flags = 1;
  c.DrawDebug();
  drawn = Replay();
  ASSERT_EQ(drawn.shapes.size(), 2u);
  EXPECT_FLOAT_EQ(drawn.shapes[0].colour[0], 0.545f);
  EXPECT_FLOAT_EQ(drawn.shapes[1].colour[2], 0.801f);
  // Without a drawer nothing is recorded and the requests still end.
  SetChrDebugDrawLinks(nullptr);
  c.debugFlags = 0x0B;
  c.DrawDebug();
  EXPECT_EQ(c.debugFlags, 0);
}

TEST_F(ChrDebugToolsTest, PageMonitorWarpExperimentsAndDebugPad) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  chrs[1]->createValue = 2300;
  local->createValue = 7;
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  DbgMenuStaticLabelNode root(u"root");
  dbg.BuildDebugPage(&root);
  ASSERT_NE(dbg.pageNode, nullptr);
  ASSERT_NE(dbg.dbgPad, nullptr);
  EXPECT_TRUE(dbg.dbgPad->debugOwned);

  // The monitor shows the local player until a character is selected.
  tl_wchar text[128];
  dbg.GetMonitorText(*man, 0, text, 128);
  EXPECT_EQ(std::u16string(text), u"Target Chr Id 7");
  EXPECT_EQ(dbg.monitoredHandle, local->GetHandle());
  man->SelectDebugChr(chrs[1]);
  dbg.GetMonitorText(*man, 0, text, 128);
  EXPECT_EQ(std::u16string(text), u"Target Chr Id 2300");
  EXPECT_EQ(dbg.monitoredHandle, chrs[1]->GetHandle());
  dbg.GetMonitorText(*man, 4, text, 128);  // no controller: only the fixed text's absence
  EXPECT_EQ(std::u16string(text), u"");

  // The warp places the local player (its controller takes the point over).
  local->positionSet = 0;
  dbg.warpEdit[0] = 4.0f, dbg.warpEdit[1] = 5.0f, dbg.warpEdit[2] = -6.0f;
  dbg.RunPositionWarp(*man);
  EXPECT_EQ(local->positionSet, 1);
  dbg.warpEdit[0] = dbg.warpEdit[1] = dbg.warpEdit[2] = 0.0f;

  // The experiment values are on the page with their defaults: the hit-stop knockback
  // distance among them.
  DbgMenuStaticLabelNode tests(u"t");
  dbg.AddExperimentItems(&tests);
  EXPECT_EQ(tests.GetChildCount(), 21u);
  bool found = false;
  for (tl_size i = 0; i < tests.GetChildCount(); ++i) {
    found = found || DrawnLine(*tests.GetChild(i)) == u"【1.500】<ヒットストップ時ノックバック距離[?]";
  }
  EXPECT_TRUE(found);
  man->SelectDebugChr(nullptr);
  dbg.ReleaseDebugPad();
  dbg.ReleaseDebugPage();
}

TEST_F(ChrDebugToolsTest, SelectionEndsWithItsCharactersEntry) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  WorldChrManDbgImp& dbg = GetWorldChrManDbg();
  man->SelectDebugChr(chrs[0]);
  EXPECT_EQ(local->debugFlags2 & 3, 3);
  // Releasing the selected character's entry clears the selection on both sides and
  // gives the local player back its bits; the next selection does not reach the gone one.
  TLDelete(man->blocks[0].chrs.ReleaseEntry(0));
  EXPECT_EQ(man->GetDebugSelection(), nullptr);
  EXPECT_EQ(dbg.selectedChr, nullptr);
  EXPECT_EQ(local->debugFlags2 & 3, 0);
  man->SelectDebugChr(chrs[1]);
  EXPECT_EQ(dbg.selectedChr, chrs[1]);
  man->SelectDebugChr(nullptr);
}

TEST_F(ChrDebugToolsTest, BlockAndGeneratorNodesLiveWithTheBlock) {
  DbgMenuStaticLabelNode managerNode(u"WORLD CHR MAN");
  man->dbgNode = &managerNode;
  reswrite::MsbDesc d = Enemies(2);
  reswrite::MsbGeneratorData g;
  g.maxNum = 2;
  g.initialNum = 1;
  g.spawns[0] = 0;
  g.spawns[1] = 1;
  d.events = {reswrite::MsbGenerator("gen", 1403001, g)};
  MakeBlock(0, Load(d));
  WorldBlockChr& block = man->blocks[0];
  ASSERT_NE(block.dbgNode, nullptr);
  ASSERT_NE(block.dbgItem, nullptr);
  EXPECT_EQ(dbgmenutest::Title(*block.dbgNode), u"m10_00_00_00");
  // A placed character's page title ends with its block.
  ChrIns* placed = block.GetChrAt(0);
  ASSERT_NE(placed, nullptr);
  DbgMenuStaticLabelNode titled(u"t");
  placed->BuildDebugMenuRoot(&titled);
  const std::u16string title = dbgmenutest::Title(*placed->debugMenuNodes[0]);
  ASSERT_GE(title.size(), 6u);
  EXPECT_EQ(title.substr(title.size() - 6), u" A10B0");
  placed->ReleaseDebugMenuItems();
  ASSERT_EQ(block.generatorCount, 1);
  Generator* gen = reinterpret_cast<Generator*>(block.generators[0]);
  ASSERT_NE(gen->dbgItem, nullptr);
  DbgMenuLabelNode* page = static_cast<DbgMenuLabelNode*>(gen->dbgItem);
  EXPECT_EQ(dbgmenutest::Title(*page), u"Generator_00");
  // Toggle, three labels, three editors, two labels, four editors, the initial count,
  // and one line per spawn character.
  ASSERT_EQ(page->GetChildCount(), 1u + 3u + 3u + 2u + 4u + 1u + 2u);
  EXPECT_EQ(DrawnLine(*page->GetChild(4)), u"発生タイプ　Gen Type: 0");
  EXPECT_EQ(DrawnLine(*page->GetChild(5)), u"最大数 max num: 2");
  // An editor writes the layout's parameter block, which the generator reads.
  page->GetChild(5)->Update(In(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(DrawnLine(*page->GetChild(5)), u"最大数 max num: 3");
  EXPECT_EQ(DrawnLine(*page->GetChild(13)), u"[初期配置人数 1");
  EXPECT_EQ(DrawnLine(*page->GetChild(14)), u"[00]  通常");
  EXPECT_EQ(DrawnLine(*page->GetChild(15)), u"[01]  出待ち");  // held back beyond the initial count

  // A stepped release takes the nodes down once the characters are gone.
  man->ReleaseBlockChrs(block, true);
  while (!man->StepReleaseBlockChrs(block)) {
  }
  EXPECT_EQ(block.dbgNode, nullptr);
  EXPECT_EQ(block.dbgItem, nullptr);
  EXPECT_EQ(managerNode.GetChildCount(), 0u);
  man->dbgNode = nullptr;
}

TEST_F(ChrDebugToolsTest, ModelReloadWaitsForNamesAndPlayerHolds) {
  ChrDebugSwitches& sw = GetChrDebugSwitches();
  sw.enablePlayerReload = 0;
  EXPECT_TRUE(man->WaitModelReload(1.0f));  // nothing waits
  man->AddReloadName(nullptr);
  man->AddReloadName("C0000");  // the player's only with the switch on
  EXPECT_TRUE(man->WaitModelReload(1.0f));
  man->AddReloadName("c2300");
  EXPECT_EQ(man->reloadWait, 10.0f);
  // No registered table holds a character of the model: ready at once; finishing empties
  // the names.
  EXPECT_TRUE(man->WaitModelReload(1.0f));
  EXPECT_EQ(man->reloadWait, 9.0f);
  man->FinishModelReload();
  EXPECT_TRUE(man->WaitModelReload(1.0f));

  struct Command : WorldChrDbgCommand {
    const char* name = nullptr;
    const char* GetProperty(const char* key) const override { return std::string(key) == "ModelName" ? name : nullptr; }
  } command;
  PlayerModelHoldCommand(command);  // no "ModelName": nothing
  EXPECT_EQ(man->reloadResFlag, 0.0f);
  EXPECT_TRUE(man->WaitPlayerModels(1.0f));
  command.name = "c0000";
  PlayerModelHoldCommand(command);
  EXPECT_EQ(man->reloadResWait, 10.0f);
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  local->partsReady = 0;
  // The player's parts are not ready: it waits until the ten seconds are spent.
  EXPECT_FALSE(man->WaitPlayerModels(4.0f));
  EXPECT_EQ(local->modelHoldFlag, 1);
  EXPECT_TRUE(man->WaitPlayerModels(6.0f));
  man->ReleasePlayerModels();
  EXPECT_EQ(local->modelHoldFlag, 0);
  EXPECT_EQ(man->reloadResFlag, 0.0f);
  ModelReloadCommand(command);  // the player's name with the switch off: nothing waits
  EXPECT_TRUE(man->WaitModelReload(1.0f));
}

class FlagLinks : public ObjActLinks {
 public:
  bool HasEventFlagStore() override { return true; }
  bool GetEventFlag(tl_int32 id) override { return id == 5 && on; }
  void SetEventFlag(tl_int32 id, bool value) override {
    if (id == 5) on = value;
  }
  bool on = false;
};

TEST(ObjActOneLoopStateDebugTest, LineShowsTheNextValueAndDecideToggles) {
  FlagLinks flags;
  SetObjActLinks(&flags);
  ObjActOneLoopState state;
  state.SetEventFlagId(5);
  DbgMenuStaticLabelNode node(u"n");
  state.CreateDebugMenu(&node);
  ASSERT_EQ(node.GetChildCount(), 1u);
  DbgMenuItem& item = *node.GetChild(0);
  EXPECT_EQ(DrawnLine(item), u"EventFlg:5=>1");
  item.Update(In(DbgMenuInput::kIncrease), 0);  // not the decide bit
  EXPECT_FALSE(flags.on);
  item.Update(In(0x40), 0);
  EXPECT_TRUE(flags.on);
  EXPECT_EQ(DrawnLine(item), u"EventFlg:5=>0");
  state.DestroyDebugMenu();
  EXPECT_EQ(node.GetChildCount(), 0u);
  SetObjActLinks(nullptr);
}

}  // namespace debugtoolstest
}  // namespace chrtest

namespace chrtest {
namespace debugtoolstest {

// The game flow's hooks: the manager is made once over the world's tables and deleted
// again; the boot menu's start asks for the stored switches.
TEST_F(ChrDebugToolsTest, GameFlowMakesTheManagerOnceAndDeletesIt) {
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  ASSERT_NE(hooks, nullptr);
  hooks->create(&world);  // one exists: nothing
  EXPECT_EQ(WorldChrManImp::GetInstance(), man);
  // Without a page nothing is built; the characters leave before the layouts.
  delete man;
  man = nullptr;
  hooks->create(&world);
  WorldChrManImp* made = WorldChrManImp::GetInstance();
  ASSERT_NE(made, nullptr);
  EXPECT_EQ(made->blockCount, 3);
  hooks->destroy();
  EXPECT_EQ(WorldChrManImp::GetInstance(), nullptr);
  man = new WorldChrManImp(&world);

  TLSystemProperties properties(TLGetDefaultHeap());
  properties.Set(u"GameData.AllNoHit", u"true");
  ChrDebugSwitches& sw = GetChrDebugSwitches();
  sw.allNoHit = 0;
  WorldChrManDbgImp::ResetStoredSwitchRequestForTesting();
  hooks->requestStoredSwitches();
  WorldChrManDbgImp::LoadStoredSwitches(&properties);
  EXPECT_EQ(sw.allNoHit, 1);
  sw.allNoHit = 0;
}

}  // namespace debugtoolstest
}  // namespace chrtest

namespace chrtest {
namespace debugtoolstest {

std::u16string ItemText(ChrIns& c, tl_int32 id) {
  tl_wchar out[512];
  c.GetDebugItemText(id, out, 512);
  return out;
}

TEST_F(ChrDebugToolsTest, ItemLinesOverTheCharactersValues) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 1);
  EnemyIns& c = *chrs[0];
  c.armorSe = 3, c.armorSfx = 12, c.soundSpace = 1, c.playRegionId = 40;
  ChrPhysicsState& phys = links.physics[&c];
  phys.angles[1] = 1.0f;
  int part = 0;
  c.floorHit = &part;
  ChrFloorPart floor;
  floor.eventEntityId = 1500;
  floor.mapNameId = 77;
  for (int i = 0; i < 5; ++i) floor.viewParamIds[i] = static_cast<tl_int8>(i + 1);
  c.floorMaterial = 9;
  c.floorAlpha = 0.5f;
  phys.floorContact = 4;
  phys.position[0] = 12.0f, phys.position[1] = 1.5f, phys.position[2] = -3.0f;
  c.SADurability = 12.5f, c.ExtraSADurability = 3.0f;
  ThrowManLinks().SetEffectVariation(c, 29);  // what a throw writes
  floor.name = "h0001B0";
  floor.position[0] = 10.0f, floor.position[2] = -1.0f;
  links.floorParts[&part] = floor;
  struct Case {
    tl_int32 id;
    const char16_t* text;
  };
  const Case cases[] = {
      {57, u"石像か|StatueType:無し"},
      {103, u"Material> ArmorSE:03 ArmorSFX:12 SoundSpace:01 playRegionId:40"},
      {115, u"EventEntityID> [1500]"},
      {101, u"DispInfo> none"},
      {100, u"Material> Floor:09(004) FloorAlpha:0.50 MapNameId:77"},
      {102, u"DispInfo> LensFlareId:01 ShadowId:02 DofId:03 ToneMapId:04 ToneCorrectId:05"},
      {312, u"落下した高さ [0.000000] 接地なし 本当に接地なし"},
      {521, u"<Ang>rad(0.00 1.00 0.00) deg(0.00 57.30 0.00)"},
      {416, u""},  // no goods table: no row at the index
      {120, u"SFXバリエーションID sfx variation id 29"},
      {2000, u"SADurability : [12.50 / 0.00]"},
      {2001, u"ExtraSADurability : [3.00 / 0.00]"},
      {520, u"<igPos>(12.00 1.50 -3.00)(0.00) [h0001B0]<msPos>(2.00 1.50 -2.00)"},
  };
  for (const Case& k : cases) EXPECT_EQ(ItemText(c, k.id), k.text) << k.id;
  // With the name switch the root's title ends with the drawing floor part's name (this
  // character is not placed: no block in the title).
  DbgMenuStaticLabelNode titled(u"t");
  c.BuildDebugMenuRoot(&titled);
  auto endsWith = [](const std::u16string& text, const std::u16string& end) {
    return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
  };
  GetWorldChrManDbg().nameShowFloorHit = 1;
  c.drawPartRef = &part;
  EXPECT_TRUE(endsWith(dbgmenutest::Title(*c.debugMenuNodes[0]), u"○ (h0001B0)"));
  c.drawPartRef = nullptr;
  EXPECT_TRUE(endsWith(dbgmenutest::Title(*c.debugMenuNodes[0]), u"○ (None)"));
  GetWorldChrManDbg().nameShowFloorHit = 0;
  c.ReleaseDebugMenuItems();
  c.floorHit = nullptr;
  EXPECT_EQ(ItemText(c, 520), u"<Pos>(12.00 1.50 -3.00)(0.00)) [None]");
  EXPECT_EQ(ItemText(c, 115), u"EventEntityID> [none]");
  EXPECT_EQ(ItemText(c, 102), u"DispInfo> none");
  // The "Other" node carries the targeting's forget divisor among its items.
  DbgMenuStaticLabelNode parent(u"p");
  c.BuildDebugMenuRoot(&parent);
  c.RunDebugAction(1000);
  bool found = false;
  for (tl_size i = 0; i < c.debugMenuNodes[2]->GetChildCount(); ++i) {
    found = found || DrawnLine(*c.debugMenuNodes[2]->GetChild(i)) == u"ForgetTime Affected SpEffect: 5.0";
  }
  EXPECT_TRUE(found);
  // The details carry the special-effect list's own page.
  c.BuildDebugMenuDetails();
  ASSERT_NE(c.specialEffect, nullptr);
  EXPECT_NE(c.specialEffect->GetDebugNode(), nullptr);
  c.ReleaseDebugMenuItems();  // the list's page leaves with the root
  EXPECT_EQ(c.specialEffect->GetDebugNode(), nullptr);
}

// A ragdoll that keeps its mode; a link that records the direct attacks.
class ModeRagdoll : public ChrRagdoll {
 public:
  void SetResetFlag() override {}
  void UnlinkParams() override {}
  void SetKeep(bool) override {}
  void SetSecondState(tl_int32) override {}
  bool IsOff() const override { return mode == 0; }
  tl_uint8* GetBoneFlags(tl_int32* count) override { return *count = 0, nullptr; }
  tl_int32 GetMode() const override { return mode; }
  void SetMode(tl_int32 m) override { mode = m; }
  tl_int32 mode = 0;
};

class AttackRecord : public ChrAttackLinks {
 public:
  void DirectAttack(tl_int32 behaviorId, ChrIns& attacker, ChrIns& target, const tl_float32 offset[4]) override {
    calls.push_back({behaviorId, &attacker, &target, offset[1]});
  }
  struct Call {
    tl_int32 behaviorId;
    ChrIns* attacker;
    ChrIns* target;
    tl_float32 offsetY;
  };
  std::vector<Call> calls;
};

TEST_F(ChrDebugToolsTest, ControllerLinesAndPushActions) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 1);
  EnemyIns& c = *chrs[0];
  // Without a controller: an empty mask, no stick line.
  EXPECT_EQ(ItemText(c, 601), u"Hit> : nc□ec□tc□nm□em□tm□al□al□ : ge□bo□Jr□□□□□□");
  EXPECT_EQ(ItemText(c, 3000), u"");
  chrtest::PlainCtrl ctrl;
  ModeRagdoll ragdoll;
  ChrManipulator pad;
  ChrCtrl* const saved = c.ctrl;
  c.ctrl = &ctrl;
  ctrl.ragdoll = &ragdoll;
  ctrl.manipulator = &pad;
  ctrl.hitMask = 0x0102;  // ec, ge
  EXPECT_EQ(ItemText(c, 601), u"Hit> : nc□ec■tc□nm□em□tm□al□al□ : ge■bo□Jr□□□□□□");
  c.RunDebugAction(1);
  EXPECT_EQ(ctrl.hitMask, 0x0103u);
  EXPECT_EQ(c.debugFlags & 0x10, 0x10);
  pad.localStick = Vec4{0.5f, 0.0f, -1.0f, 0.0f};
  EXPECT_EQ(ItemText(c, 3000), u"stick dir 0.5 0.0 -1.0");
  EXPECT_EQ(ItemText(c, 313), u"最後に接地した位置 : 0.00 0.00 0.00");  // no physics character
  // Damage and dead ragdoll switch their mode on and off; the dead one is recorded while alive.
  c.hp = 5;
  c.RunDebugAction(3);
  EXPECT_EQ(ragdoll.mode, 1);
  c.RunDebugAction(4);
  EXPECT_EQ(ragdoll.mode, 2);
  EXPECT_EQ(c.backup->ragdollState, 2);
  c.RunDebugAction(4);
  EXPECT_EQ(ragdoll.mode, 0);
  EXPECT_EQ(c.backup->ragdollState, 0);
  // "Disable" flips the entry's first bit and the controller's collision flag with it.
  c.stateFlags |= 1, c.eventFlags |= 8;
  EXPECT_EQ(ItemText(c, 602), u"[OmissionLock:1] [Disable:0] [Invincible:1] [DisableCollection:0]");
  c.RunDebugAction(8);
  EXPECT_TRUE(c.GetEntry()->IsDead());
  EXPECT_EQ(ctrl.GetCollisionFlags() & 0x40, 0x40);
  EXPECT_EQ(ItemText(c, 602), u"[OmissionLock:1] [Disable:1] [Invincible:1] [DisableCollection:0]");
  c.RunDebugAction(8);
  EXPECT_FALSE(c.GetEntry()->IsDead());
  EXPECT_EQ(ctrl.GetCollisionFlags() & 0x40, 0);
  ctrl.ragdoll = nullptr;
  ctrl.manipulator = nullptr;
  c.ctrl = saved;
  // The direct attack goes from this character onto the local player, only with one.
  AttackRecord record;
  ChrAttackLinks* const before = &GetChrAttackLinks();
  SetChrAttackLinks(&record);
  c.RunDebugAction(120);
  EXPECT_TRUE(record.calls.empty());
  man->CreatePlayerTables();
  PlayerIns* local = man->CreateLocalPlayer(0, 0);
  ASSERT_NE(local, nullptr);
  c.RunDebugAction(120);
  ASSERT_EQ(record.calls.size(), 1u);
  EXPECT_EQ(record.calls[0].behaviorId, 10300);
  EXPECT_EQ(record.calls[0].attacker, &c);
  EXPECT_EQ(record.calls[0].target, local);
  EXPECT_EQ(record.calls[0].offsetY, -5.0f);
  SetChrAttackLinks(before);
}

// The first child of the node whose line is the text; null when none.
// (A node draws no line: its title counts.)
DbgMenuItem* FindLine(const DbgMenuItemNode& node, const std::u16string& text) {
  for (tl_size i = 0; i < node.GetChildCount(); ++i) {
    DbgMenuItem* child = node.GetChild(i);
    auto* sub = dynamic_cast<DbgMenuNode*>(child);
    if ((sub ? dbgmenutest::Title(*sub) : DrawnLine(*child)) == text) return child;
  }
  return nullptr;
}

TEST_F(ChrDebugToolsTest, ThrowNodePageOpensFromTheCharacterPage) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  EnemyIns& c = *chrs[0];
  DbgMenuStaticLabelNode parent(u"p");  // outlives the character's page below
  ThrowNode node, partner;
  ThrowNode::Init(&node, &c, true);
  ThrowNode::Init(&partner, chrs[1], false);
  // The characters get their own nodes back however the test ends.
  struct Lend {
    ChrIns* chrs[2];
    ThrowNode* saved[2];
    ~Lend() {
      chrs[0]->ReleaseDebugMenuItems();
      for (int i = 0; i < 2; ++i) chrs[i]->throwNode = saved[i];
    }
  } lend{{&c, chrs[1]}, {c.throwNode, chrs[1]->throwNode}};
  c.throwNode = &node, chrs[1]->throwNode = &partner;
  node.pairHandle = chrs[1]->GetHandle();
  ASSERT_EQ(node.GetPartnerChr(), chrs[1]);
  c.modelId = 2300;
  c.BuildDebugMenuRoot(&parent);
  c.BuildDebugMenuDetails();
  DbgMenuItem* entry = FindLine(*c.debugMenuNodes[0], u"[ThrowNode](*)");
  ASSERT_NE(entry, nullptr);
  EXPECT_EQ(entry->GetReplacement(In(0), 0), nullptr);  // opened only on decide
  auto* page = static_cast<DbgMenuItemNode*>(entry->GetReplacement(In(DbgMenuInput::kDecide), 0));
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(entry->GetReplacement(In(DbgMenuInput::kDecide), 0), page);  // built once
  EXPECT_NE(FindLine(*page, u"c2300"), nullptr);
  EXPECT_NE(FindLine(*page, u"Atk ThrowMask: □□□□□□□□ □□□□□□□□ □□□□□□□□ ■■■■■■■■"), nullptr);
  EXPECT_EQ(node.debugMask, 0xFF);
  EXPECT_NE(FindLine(*page, u"Current Throw Param ID:-1"), nullptr);
  EXPECT_NE(FindLine(*page, u"SelfEsc"), nullptr);
  // A draw switch toggles its bit and clears on reset.
  auto* draw = static_cast<DbgMenuItemNode*>(FindLine(*page, u"Draw"));
  ASSERT_NE(draw, nullptr);
  DbgMenuItem* mask = FindLine(*draw, u"投げマスク描画するか|Draw Throw Mask : 0");
  ASSERT_NE(mask, nullptr);
  mask->Update(In(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(node.debugFlags, 0x20u);
  mask->Update(In(DbgMenuInput::kReset), 0);
  EXPECT_EQ(node.debugFlags, 0u);
  // The death test: the partner becomes the thrower in a throw death, this node the thrown.
  DbgMenuCbLabelAction<ThrowNode>(&node, 1);
  EXPECT_EQ(partner.state, 5);
  EXPECT_EQ(node.state, 6);
  // The node's page leaves with the character's page, and with the node.
  c.ReleaseDebugMenuItems();
  EXPECT_EQ(node.debugNode, nullptr);
  c.BuildDebugMenuRoot(&parent);
  c.BuildDebugMenuDetails();
  entry = FindLine(*c.debugMenuNodes[0], u"[ThrowNode](*)");
  ASSERT_NE(entry, nullptr);
  ASSERT_NE(entry->GetReplacement(In(DbgMenuInput::kDecide), 0), nullptr);
  const tl_size withPage = c.debugMenuNodes[0]->GetChildCount();
  ThrowNode::Release(&node);
  EXPECT_EQ(c.debugMenuNodes[0]->GetChildCount(), withPage - 1);
}

}  // namespace debugtoolstest
}  // namespace chrtest
