// The whole program, with the game families linked as the game links them, run headless
// over the sample archives beside the test program.
#include <gtest/gtest.h>

#include <string>
#include <time.h>
#include <vector>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Chr/ChrDamageRules.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/ObjLinks.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {
namespace {

// The monotonic clock's seconds: the waits below end by frames or by this clock.
double VisitClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}


// The sample blocks' treasure (the sample data's item lot 1000 and 1001): three of goods
// 200 (sort id 15) and weapon 100000 (sort id 7, weight 4).
constexpr tl_int32 kSampleGoodsId = 200;
constexpr tl_int32 kSampleGoodsCount = 3;
constexpr tl_int32 kSampleGoodsSortId = 15;
constexpr tl_int32 kSampleWeaponId = 100000;
constexpr tl_int32 kSampleWeaponSortId = 7;
constexpr tl_float32 kSampleWeaponWeight = 4.0f;
// The debug start's own weapon in the first right-hand slot.
constexpr tl_float32 kSampleStartWeaponWeight = 3.0f;

class FieldVisitTest : public ::testing::Test {
 protected:
  void SetUp() override { Reset(); }
  void TearDown() override { Reset(); }
  static void Reset() {
    ZarnSystem::DeleteForTesting();
    SteamLocalReset();
    XLiveLocalResetInitialize();
  }
  static SysStep* Root() {
    TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
    return root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  }
};

// The whole program over the sample archives: choosing area 10 at the title menu loads its
// list, builds the world of both its blocks with its object manager and makes the field
// area, whose frames over the real file manager bring the start block it forces to active
// with its objects. The other block is wanted by nothing (this program places no player
// and has no navigation, so background reading offers nothing) until a caller forces it
// through the field area every frame: the running visit takes those one-frame requests
// even without a player, and the block comes in beside the start block.
TEST_F(FieldVisitTest, ChoosingTheSampleAreaAtTheTitleBringsBothItsBlocksToActive) {
  // The archives beside the program, as the program's own start-up finds them.
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  InGameStep* game = nullptr;
  WorldRes* world = nullptr;
  FieldArea* area = nullptr;
  int activeFrame = -1;
  // The title's screens and the area's loads come by the clock, and headless frames are not
  // paced: on a loaded machine 600 frames can pass before the title menu shows. At least
  // 600 frames, and up to two minutes of the clock.
  const auto deadline = VisitClockSeconds() + 120.0;
  for (int frame = 1; (frame <= 600 || VisitClockSeconds() < deadline) && activeFrame < 0; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    TaskItem* titleItem = Root() ? Root()->GetTitleItem() : nullptr;
    TitleStep_forWin32* title = titleItem ? static_cast<TitleStep_forWin32*>(titleItem->GetTask()) : nullptr;
    const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
    if (!game && state && std::string("STEP_NO_Title") == state) {
      game = title->GetInGameStep();
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);  // m10_00_00_00
    }
    const FieldFlowHooks* hooks = GetFieldFlowHooks();
    world = hooks ? hooks->getWorld() : nullptr;
    TaskItem* visit = game ? game->GetInWorldItem() : nullptr;
    if (visit) area = static_cast<MoveMapStep*>(visit->GetTask())->GetFieldArea();
    if (world && world->GetBlockResCount() > 0 && world->GetBlockRes(0)->GetState() == 7) activeFrame = frame;
  }
  ASSERT_NE(nullptr, game) << "the title menu was never reached";
  ASSERT_NE(nullptr, world) << "no world was built from the area's load list";
  ASSERT_EQ(2, world->GetBlockResCount());
  EXPECT_EQ(0x0A000000u, world->GetBlockInfo(0)->GetMapId());
  EXPECT_EQ(0x0A010000u, world->GetBlockInfo(1)->GetMapId());
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(world, area->GetWorld());
  EXPECT_GE(activeFrame, 0) << "the start block never became active";
  EXPECT_EQ(0, world->GetBlockRes(1)->GetState());  // nothing wants it yet
  // The start block's layout built its six objects (a breakable one, a door, the
  // bonfire, the statue object, the locked door and the moving platform); the other block
  // has none.
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  ASSERT_NE(nullptr, objects);
  EXPECT_EQ(6, objects->GetBlock(0)->GetObjCount());
  EXPECT_EQ(0, objects->GetBlock(1)->GetObjCount());
  // The world managers include the world character manager, over the world's blocks.
  ASSERT_NE(nullptr, WorldChrManImp::GetInstance());
  EXPECT_EQ(world->GetBlockCount(), WorldChrManImp::GetInstance()->blockCount);
  // The layout's warp point is found through the field area over the loaded block.
  Vec4 p, r;
  EXPECT_TRUE(area->FindWarpPoint(&p, &r, 1000980, kNoMapId));
  // Forcing the second block every frame of the running visit brings it in too; each
  // frame takes the request and empties the forced slots.
  MoveMapStep* visitStep = static_cast<MoveMapStep*>(game->GetInWorldItem()->GetTask());
  int secondFrame = -1;
  const auto secondDeadline = VisitClockSeconds() + 120.0;
  for (int frame = 1; (frame <= 600 || VisitClockSeconds() < secondDeadline) && secondFrame < 0; ++frame) {
    if (visitStep->GetState() == MoveMapStep::kUpdateState) {
      ASSERT_TRUE(area->ForceBlockThisFrame(1));
    }
    ASSERT_TRUE(ZarnSystem::Frame());
    ASSERT_EQ(-1, area->GetForcedBlock(0));
    if (world->GetBlockRes(1)->GetState() == 7) secondFrame = frame;
  }
  EXPECT_GE(secondFrame, 0) << "the forced second block never became active";
  EXPECT_EQ(7, world->GetBlockRes(0)->GetState());
  EXPECT_EQ(MoveMapStep::kUpdateState, visitStep->GetState());
  EXPECT_EQ(2, objects->GetBlock(1)->GetObjCount());
  EXPECT_TRUE(area->FindWarpPoint(&p, &r, 1010980, kNoMapId));
  // With every draw group wanted (no player here to read the back-read groups), the start
  // block's objects build their instances from their binders: the breakable box its model
  // and its two pieces in the physics world, the door its model, its leaf and its
  // animation control.
  ASSERT_NE(nullptr, GameMan::GetInstance());
  GameMan::GetInstance()->allDrawGroupsSwitch = 1;
  const auto builtDeadline = VisitClockSeconds() + 120.0;
  for (int frame = 0; (frame < 120 || VisitClockSeconds() < builtDeadline) &&
                      objects->GetObjIns(0, 1)->GetInstanceState() != 2;
       ++frame) {
    ASSERT_TRUE(area->ForceBlockThisFrame(1));  // the second block stays in
    ASSERT_TRUE(ZarnSystem::Frame());
  }
  for (int i = 0; i < 2; ++i) {
    ObjIns* obj = objects->GetObjIns(0, i);
    ASSERT_EQ(2, obj->GetInstanceState()) << i;
    const ObjInstanceSet& set = obj->GetInstances();
    EXPECT_NE(nullptr, set.model) << i;
    ASSERT_NE(nullptr, set.physics) << i;
    EXPECT_EQ(i == 0 ? 2 : 1, GetObjLinks().GetBodyCount(set.physics));
    EXPECT_EQ(i == 1, set.anim != nullptr) << i;
  }
  // The breakable object's treasure holds the sample item lot as one map item (the lot's
  // two rows share no taken flag): three of the sample goods and the sample weapon.
  MapItemManImpl* items = MapItemManImpl::GetInstance();
  ASSERT_NE(nullptr, items);
  const tl_int32 boxHandle = objects->GetObjIns(0, 0)->GetHandle();
  MapItemEntry* treasure = items->GetListHead(kMapItemTreasure);
  while (treasure && treasure->record.owner != boxHandle) treasure = treasure->next;
  ASSERT_NE(nullptr, treasure) << "the breakable object holds no treasure";
  EXPECT_TRUE(treasure->record.IsActive());
  ASSERT_EQ(2, treasure->record.contents.lineCount);
  EXPECT_EQ(static_cast<tl_int32>(0x40000000u | kSampleGoodsId), treasure->record.contents.lines[0].packedId);
  EXPECT_EQ(kSampleGoodsCount, treasure->record.contents.lines[0].count);
  EXPECT_EQ(kSampleWeaponId, treasure->record.contents.lines[1].packedId);
  // A scripted pick-up: the item leaves the map and its lines reach the player's
  // inventory, each at the display index of its row's sort id.
  PlayerGameData* player = FindLocalPlayerGameData();
  ASSERT_NE(nullptr, player);
  EquipGameData& equipment = player->equipGameData;
  EXPECT_EQ(0, equipment.GetItemCount(kItemGoods, kSampleGoodsId));
  const tl_int32 key = treasure->record.key;
  items->PickUp(key);
  EXPECT_EQ(nullptr, items->FindEntryByKey(key));
  const tl_int32 goods = equipment.FindInventoryIndex(kSampleGoodsId, kItemGoods);
  ASSERT_GE(goods, 0);
  EXPECT_EQ(kSampleGoodsCount, equipment.GetEntryQuantity(goods));
  EXPECT_EQ(kSampleGoodsSortId << 12 | goods, equipment.GetInventoryEntry(goods)->displayIndex);
  const tl_int32 weapon = equipment.FindInventoryIndex(kSampleWeaponId, kItemWeapon);
  ASSERT_GE(weapon, 0);
  EXPECT_EQ(kSampleWeaponSortId * 100 << 12 | weapon, equipment.GetInventoryEntry(weapon)->displayIndex);
  // Using one of the goods through the character's links consumes it.
  EXPECT_EQ(kSampleGoodsCount - 1, GetPlayerInsLinks().UseInventoryItem(player, goods, false));
  EXPECT_EQ(kSampleGoodsCount - 1, equipment.GetItemCount(kItemGoods, kSampleGoodsId));
  // Equipped in the right hand in place of the debug start's weapon, the weapon's weight
  // reaches the player's equip load.
  const PlayerIns* chr = WorldChrManImp::GetInstance()->localPlayer;
  ASSERT_NE(nullptr, chr);
  ASSERT_GT(chr->GetLoadCapacity(), 0.0f);
  const tl_float32 bare = equipment.GetEquipWeight();
  const tl_int32 bareLoad = chr->Query169();
  equipment.SetSlot(1, kSampleWeaponId, weapon, true);
  EXPECT_EQ(kSampleWeaponId, equipment.GetSlotItemId(1));
  EXPECT_FLOAT_EQ(bare - kSampleStartWeaponWeight + kSampleWeaponWeight, equipment.GetEquipWeight());
  EXPECT_GT(chr->Query169(), bareLoad);
  EXPECT_FLOAT_EQ(bare - kSampleStartWeaponWeight + kSampleWeaponWeight, GetPlayerInsLinks().GetEquipWeight(player));
  // The visit's cutscene manager starts its debug cutscene in the world's first area.
  ASSERT_NE(nullptr, RemoManStep::GetInstance());
  EXPECT_EQ(10, RemoManStep::GetInstance()->GetDebugArea());
  EXPECT_EQ(0, RemoManStep::GetInstance()->GetDebugBlock());
  // A cutscene's world over the visit: the start block and the parts its layout places, by
  // name without regard to case, bound to the world's own instances; hiding the object
  // for a cut clears its first visibility switch and showing it sets it again.
  const RemoServices remo = StepLinks().GetRemoServices();
  ASSERT_NE(nullptr, remo.world);
  tl_int32 areaIndex = -1;
  tl_uint32 mapId = 0;
  Mtx44 placement;
  ASSERT_TRUE(remo.world->GetBlock(0, &areaIndex, &mapId, &placement));
  EXPECT_EQ(0, areaIndex);
  EXPECT_EQ(0x0A000000u, mapId);
  EXPECT_EQ(0, remo.world->FindAreaIndex(10));
  // The cutscene manager finds a cutscene's block in the same list.
  ASSERT_EQ(2, StepLinks().GetAreaBlockCount(area));
  EXPECT_EQ(0x0A010000, StepLinks().GetAreaBlockMapId(area, 1));
  EXPECT_EQ(-1, StepLinks().GetAreaBlockMapId(area, 2));
  RemoLayoutPart part;
  ASSERT_TRUE(remo.world->FindLayoutPart(10, 0, "O1001_0000", &part));
  EXPECT_EQ(1, part.kind);
  EXPECT_STREQ("o1001", part.modelName);
  EXPECT_STREQ("m10_00_00_00", part.mapName);
  ObjIns* door = objects->GetObjIns(0, 1);
  ASSERT_NE(nullptr, door);
  EXPECT_EQ(door, part.instance);
  remo.world->SetPlacedVisible(1, part.instance, false);
  EXPECT_EQ(0, door->GetByteB() & ObjIns::kVisible0);
  remo.world->SetPlacedVisible(1, part.instance, true);
  EXPECT_NE(0, door->GetByteB() & ObjIns::kVisible0);
  // The second block is active too, and its parts are found by their own block number.
  EXPECT_TRUE(remo.world->FindLayoutPart(10, 1, "o1001_0001", &part));
  EXPECT_FALSE(remo.world->FindLayoutPart(10, 0, "o1001_0001", &part));
  // The block's map piece, with its cutscene show bit.
  ASSERT_TRUE(remo.world->FindLayoutPart(10, 0, "m0000b0", &part));
  EXPECT_EQ(0, part.kind);
  WorldMapManImp* maps = WorldMapManImp::GetInstance();
  ASSERT_NE(nullptr, maps);
  MapIns* piece = maps->GetMapIns(0, 0);
  ASSERT_NE(nullptr, piece);
  EXPECT_EQ(piece, part.instance);
  remo.world->SetPlacedVisible(0, part.instance, false);
  EXPECT_EQ(0, piece->show & kMapShowCutscene);
  remo.world->SetPlacedVisible(0, part.instance, true);
  EXPECT_NE(0, piece->show & kMapShowCutscene);
  // The visit's world families hang their pages under the game manager's first debug
  // parent (its node under the debug-menu root), after the event debug system's and the
  // game rule's pages made with the game manager, in the order the visit makes them: the object manager, the lock-on
  // targets, the field area, the cutscene manager. The tear-down deletes them, with the
  // steps that made them, before the game manager deletes the parent (a page left in a
  // deleted parent would show under the sanitizers).
  const DbgMenuItemNode* gameParent = GameMan::GetInstance()->GetDebugParent(0);
  ASSERT_NE(nullptr, gameParent);
  ASSERT_NE(nullptr, ZarnSystem::GetInstance());
  EXPECT_EQ(ZarnSystem::GetInstance()->GetDebugMenuRoot(), gameParent->GetParent());
  std::vector<std::u16string> titles;
  for (tl_size i = 0; i < gameParent->GetChildCount(); ++i) {
    auto* child = dynamic_cast<DbgMenuNode*>(gameParent->GetChild(i));
    if (!child) continue;
    DbgMenuString text;
    child->GetText(text);
    titles.emplace_back(text.c_str(), text.size());
  }
  // The event pages come with the event play state and the event debug system with the
  // event flag services, before the game rules.
  ASSERT_GE(titles.size(), 3u);
  EXPECT_EQ(u"EVENT", titles[0]);
  EXPECT_EQ(u"ZarnEventDbgSys", titles[1]);
  EXPECT_EQ(u"GameRule", titles[2]);
  size_t found = 0;
  const std::vector<std::u16string> wanted = {u"WORLD OBJ MAN", u"LOCK_TGT_MAN", u"FIELD AREA", u"REMO MAN"};
  for (const std::u16string& title : titles) {
    if (found < wanted.size() && title == wanted[found]) ++found;
  }
  EXPECT_EQ(wanted.size(), found) << "of " << titles.size() << " pages";
  // The breakable box (its ObjectParam row: 10 hit points) hit for 20 by the local player
  // through the object damage path: it breaks, takes its broken variant and its two pieces
  // are loose debris in the physics world, queued for the session as a local break.
  ObjIns* box = objects->GetObjIns(0, 0);
  ASSERT_TRUE(box->IsBreakable());
  EXPECT_EQ(10, box->GetHp());
  // The arrival's sweep (the in-world step's: radius 0.5 from 1.6 above, 1.3 down) breaks
  // quietly only an object it touches that a blow would break: not one out of its reach,
  // not one ignoring damage. Its own filter 40 does not meet a breakable object's layer 21
  // in the layer table, so the step's sweep leaves the box; a filter of layer 0 (which
  // meets every layer) reaches it. The box is restored afterwards for the blow below.
  {
    const Mtx34& place = box->GetPosRot();
    const Vec4 at = {place.m[0][3], place.m[1][3], place.m[2][3], 1.0f};
    struct SweepCase {
      const char* what;
      tl_float32 dx;
      tl_uint32 filter;
      bool ignoreDamage;
      bool breaks;
    };
    const SweepCase cases[] = {
        {"the step's filter", 0.0f, 40, false, false},
        {"out of reach", 6.0f, 0, false, false},
        {"ignoring damage", 0.0f, 0, true, false},
        {"at the box", 0.0f, 0, false, true},
    };
    for (const SweepCase& c : cases) {
      box->SetDamageIgnored(c.ignoreDamage);
      WorldLinks().SwitchObjectsAround(Vec4{at.x + c.dx, at.y + 1.6f, at.z, 1.0f}, Vec4{0.0f, -1.3f, 0.0f, 0.0f}, 0.5f,
                                       c.filter);
      EXPECT_EQ(c.breaks, box->IsBroken()) << c.what;
      if (c.breaks) {
        EXPECT_EQ(1, box->GetVariant()) << c.what;
        EXPECT_EQ(0, box->GetHp()) << c.what;
        EXPECT_EQ(0, objects->GetBlock(0)->GetPendingBreakCount(0)) << "a quiet break is not queued";
      }
      box->SetDamageIgnored(false);
    }
    box->Restore();
  }
  ObjHitRecord blow;
  blow.damage = 20.0f;
  blow.attacker = WorldChrManImp::GetInstance()->localPlayer;
  EXPECT_TRUE(box->OnHit(blow, false));
  EXPECT_TRUE(box->IsBroken());
  EXPECT_FALSE(box->IsBreakable());
  EXPECT_EQ(1, box->GetVariant());
  EXPECT_EQ(ObjIns::kDebris, box->GetBehavior());
  ASSERT_NE(nullptr, box->GetInstances().physics);
  EXPECT_EQ(2, GetObjLinks().GetBodyCount(box->GetInstances().physics));
  EXPECT_TRUE(GetObjLinks().HasDynamicBodies(box->GetInstances().physics));
  EXPECT_EQ(1, objects->GetBlock(0)->GetPendingBreakCount(0));
  // A hit on the local player starts the hit rumble (id 1) of the rumble binder the in-game
  // step's resident list loaded. This program links no game renderer: the rumble manager
  // is made here as the renderer makes it, and aged and evaluated as its frame does: the
  // curve gives both motors their strengths, fading over its 20 frames.
  ASSERT_EQ(nullptr, RumbleManImp::GetInstance());
  RumbleManImp* rumble = RumbleManImp::Create(TLGetDefaultHeap());
  ASSERT_NE(nullptr, rumble);
  ASSERT_NE(nullptr, rumble->GetBank()) << "no rumble binder \"default\" was loaded";
  // The hit's cues go through the combat rules' damage links, as the program installs them.
  ChrDamageLinks* installed = &GetChrDamageLinks();
  ChrRuleDamageLinks rules;
  SetChrDamageLinks(&rules);
  ChrHitRecord hit;
  hit.attackValues[0] = 5.0f;
  ChrIns::PlayHitCues(nullptr, WorldChrManImp::GetInstance()->localPlayer, hit, false);
  SetChrDamageLinks(installed);
  ASSERT_EQ(1, rumble->GetActiveCount());
  EXPECT_EQ(1, rumble->GetRumble(rumble->GetRunningSlot(0)).entry->id);
  const float listener[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  RumbleOutput first, later;
  rumble->GetOutput(first, 1, listener);
  for (int frame = 0; frame < 10; ++frame) rumble->Update(ZarnSystem::kFrameTime, 1);
  rumble->GetOutput(later, 1, listener);
  EXPECT_NEAR(1.0f, first.largeStrength, 1e-6f);           // the large motor's curve starts at 255
  EXPECT_NEAR(128.0f / 255.0f, first.smallStrength, 1e-6f);  // the small one's at 128
  EXPECT_GT(later.largeStrength, 0.0f);
  EXPECT_LT(later.largeStrength, first.largeStrength);
  EXPECT_LT(later.smallStrength, first.smallStrength);
  RumbleManImp::Destroy();
  // The tear-down deletes the task tree, and the visit with it, while the archives the
  // world's files came from are still mounted; the runtime ends after that.
  ZarnSystem::DeleteForTesting();
  TLSY::TLRuntime::RunRegisteredCallbacks();
}

}  // namespace
}  // namespace NS_ZARN
