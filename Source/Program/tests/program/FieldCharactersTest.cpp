// The characters of a map visit in the whole program: the world character manager made
// with the world managers, the local player created and placed as the visit starts, and
// both gone with the world.
#include <gtest/gtest.h>

#include <time.h>

#include <string>
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Chr/ChrRes.h"

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldHooks.h"
#include "Source/Field/WorldRes.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace NS_ZARN {
namespace {

double ClockSeconds() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<double>(now.tv_sec) + now.tv_nsec / 1e9;
}

void ResetProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

InGameStep* TitleInGameStep() {
  TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
  SysStep* sys = root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  TaskItem* item = sys ? sys->GetTitleItem() : nullptr;
  TitleStep_forWin32* title = item ? static_cast<TitleStep_forWin32*>(item->GetTask()) : nullptr;
  const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
  return state && std::string("STEP_NO_Title") == state ? title->GetInGameStep() : nullptr;
}

TEST(FieldCharactersTest, ChoosingTheSampleAreaMakesTheCharacterManagerAndPlacesThePlayerAtTheStart) {
  ResetProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  InGameStep* game = nullptr;
  MoveMapStep* visit = nullptr;
  int playFrames = 0;
  EneDat* requested = nullptr;
  EneDat* missing = nullptr;  // a model the archives have no binders of
  int readyFrames = 0;
  int playerReadyFrames = 0;
  tl_float32 placedAt[4] = {};
  tl_uint32 inViewFlags = 0;
  // The title, the visit's loads and the characters' resources come by the clock, and
  // headless frames are not paced: a run whose files are in the cache runs many more frames
  // before they land. At least 1200 frames, and up to two minutes of the clock.
  const double deadline = ClockSeconds() + 120.0;
  for (int frame = 1; frame <= 1200 || ClockSeconds() < deadline; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    if (!game && (game = TitleInGameStep()) != nullptr) {
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);  // m10_00_00_00
    }
    TaskItem* item = game ? game->GetInWorldItem() : nullptr;
    visit = item ? static_cast<MoveMapStep*>(item->GetTask()) : nullptr;
    // A few frames of play after the start block came in, so the characters' own frames
    // have run.
    const FieldFlowHooks* field = GetFieldFlowHooks();
    WorldRes* world = field ? field->getWorld() : nullptr;
    const bool startBlockActive = world && world->GetBlockResCount() > 0 && world->GetBlockRes(0)->GetState() == 7;
    if (!visit || visit->GetState() != MoveMapStep::kUpdateState || !startBlockActive) continue;
    // Then the enemy's data asked for as its resource record asks for it, until it has been
    // ready for a few frames (by then the player, resource-ready too, is scheduled in view).
    if (++playFrames == 10) {
      EneDatManImp* eneDat = ChrResGetLinks().GetEneDatMan();
      ASSERT_NE(nullptr, eneDat) << "the resource start-up made no enemy-data manager";
      requested = eneDat->Request("c2230", -1, -1, -1);
      missing = eneDat->Request("c2231", -1, -1, -1);
    }
    // The player as it came into the world: where it stood on its first resource-ready
    // frame, and whether the schedule then saw it in the camera's view.
    if (WorldChrManImp* chrs = WorldChrManImp::GetInstance(); chrs && chrs->localPlayer &&
                                                              chrs->localPlayer->IsResourceReady()) {
      if (++playerReadyFrames == 1) chrs->localPlayer->GetPosition(placedAt);
      if (playerReadyFrames == 2) inViewFlags = chrs->localPlayer->stateFlags & 0x18;
    }
    // Both the enemy's data ready for ten frames and the player seen ready for two.
    if (requested && requested->IsReady()) ++readyFrames;
    if (readyFrames >= 10 && playerReadyFrames >= 2) break;
  }
  ASSERT_NE(nullptr, game) << "the title menu was never reached";
  ASSERT_NE(nullptr, visit) << "no visit was started";
  EXPECT_EQ(MoveMapStep::kUpdateState, visit->GetState());
  // The manager spans the world's two blocks and holds the player and replay-ghost tables.
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ASSERT_NE(nullptr, chrs);
  EXPECT_EQ(2, chrs->blockCount);
  EXPECT_EQ(WorldChrManImp::kPlayerCount, chrs->players.count);
  // The start block's characters were prepared from its layout and registered when it
  // became active; the other block, never loaded, has no table registered.
  EXPECT_EQ(&chrs->blocks[0].chrs, chrs->slotTables[0]);
  // Its layout's enemy exists, as the block's first character, handle and entity id
  // matched. The player stands on the block's floor collision part, whose display and
  // back-read group 1 the enemy shares: it is wanted and has entered the world.
  ChrIns* enemy = chrs->blocks[0].GetChrAt(0);
  ASSERT_NE(nullptr, enemy);
  EXPECT_FALSE(enemy->IsPlayerIns());
  EXPECT_EQ(MakeChrHandle(0, 0), enemy->GetHandle());
  EXPECT_EQ(enemy->GetHandle(), chrs->FindChrHandleByEventEntityId(1000200));
  // The menus find the same character by its entity id and read its hit points by its
  // handle; no entity and no handle give none, and no remote player plays in this world.
  MenuManLinks& menuLinks = GetMenuManLinks();
  EXPECT_EQ(enemy->GetHandle(), menuLinks.GetChrHandleByEntityId(1000200));
  EXPECT_EQ(-1, menuLinks.GetChrHandleByEntityId(1000299));
  enemy->hp = 37;
  tl_int32 menuHp = -1;
  ASSERT_TRUE(menuLinks.GetChrHpByHandle(enemy->GetHandle(), menuHp));
  EXPECT_EQ(37, menuHp);
  EXPECT_FALSE(menuLinks.GetChrHpByHandle(-1, menuHp));
  EXPECT_EQ(-1, menuLinks.GetHostileRemotePlayerHandle(0));
  ASSERT_NE(nullptr, enemy->entry);
  EXPECT_EQ(WorldChrEntry::kStateActive, enemy->entry->state);
  EXPECT_NE(nullptr, enemy->proxyListener);
  EXPECT_EQ(1u, chrs->blocks[0].viewGroupMask.words[0] & 1u);
  EXPECT_EQ(1u, chrs->blocks[0].activeGroupMask.words[0] & 1u);
  // The block's collision parts came with its activation (the collision manager's slot of
  // the world hooks): the part the player stands on, built into the physics world, and the
  // old bell's (under its group, far beyond the block's edge). Releasing the start block's
  // collision through its slot removes them.
  WorldHitManImp* hits = WorldHitManImp::GetInstance();
  ASSERT_NE(nullptr, hits);
  ASSERT_EQ(2, hits->GetBlockPart(0)->GetInsCount());
  HitIns* floor = hits->GetBlockPart(0)->GetIns(0);
  EXPECT_STREQ("h0000B0_bell", hits->GetBlockPart(0)->GetIns(1)->GetInfo().GetName());
  EXPECT_STREQ("h0000B0", floor->GetInfo().GetName());
  EXPECT_TRUE(floor->GetLow().IsBuilt());
  ASSERT_NE(nullptr, floor->GetLow().GetSystem());
  EXPECT_NE(nullptr, static_cast<ZarnPhysSysIns*>(static_cast<ZarnPhysIns*>(floor->GetLow().GetSystem()))->GetWorld());
  EXPECT_EQ(floor, FieldArea::FindPartUnderPlayer());
  // Its enemy data, asked for by name, came through the file manager from the sample
  // archives ("chr:/c2230.chrbnd" with the model and a physics system of one body,
  // "chranibnd:/c2230.anibnd" with the skeleton): ready, with its model number, the
  // skeleton-to-model link and the rigid-body link of its one body.
  ASSERT_NE(nullptr, requested);
  EXPECT_TRUE(requested->IsReady());
  EXPECT_EQ(2230, requested->GetModelNumber());
  EXPECT_NE(nullptr, requested->GetCharacterBinder());
  EXPECT_NE(nullptr, requested->GetAnimationBinder());
  EXPECT_NE(nullptr, requested->GetSkeletonLink());
  ASSERT_NE(nullptr, requested->GetRigidLink());
  EXPECT_EQ(1, static_cast<const PhysRigidToMdlMtx*>(requested->GetRigidLink())->bodyCount);
  // The missing model's binders finished without their data: its enemy data never becomes
  // ready, so characters of that model would stay out of the world.
  ASSERT_NE(nullptr, missing);
  EXPECT_FALSE(missing->IsReady());
  ASSERT_NE(nullptr, missing->GetCharacterBinder());
  EXPECT_TRUE(EneDatGetFiles().IsLoaded(missing->GetCharacterBinder()));
  EXPECT_TRUE(EneDatGetFiles().IsEmpty(missing->GetCharacterBinder()));
  EXPECT_EQ(nullptr, missing->GetSkeletonLink());
  EXPECT_EQ(nullptr, missing->GetRigidLink());
  ChrResGetLinks().GetEneDatMan()->Release(missing);
  ChrResGetLinks().GetEneDatMan()->Release(requested);
  EXPECT_EQ(nullptr, chrs->slotTables[1]);
  // The local player is player entry 0, at the start position the visit chose, in the
  // start block.
  PlayerIns* player = chrs->localPlayer;
  ASSERT_NE(nullptr, player);
  EXPECT_TRUE(player->IsLocalPlayer());
  EXPECT_EQ(player, chrs->players.GetChr(0));
  // The player is resource-ready over the player model's enemy data, whose binders came
  // from the sample archives ("chr:/c0000.chrbnd", "chranibnd:/c0000.anibnd").
  ASSERT_NE(nullptr, player->res);
  EXPECT_TRUE(player->IsResourceReady());
  ASSERT_NE(nullptr, player->res->GetEneDat());
  EXPECT_TRUE(player->res->GetEneDat()->IsReady());
  EXPECT_EQ(0, player->res->GetEneDat()->GetModelNumber());
  EXPECT_NE(nullptr, player->res->GetEneDat()->GetSkeletonLink());
  // The schedule saw the player camera's view volume: the player, followed by the
  // camera, was visible (bit 3) and inside the frustum (bit 4) as it came in.
  EXPECT_LE(2, playerReadyFrames);
  EXPECT_EQ(0x18u, inViewFlags);
  GameMan* gameMan = GameMan::GetInstance();
  ASSERT_NE(nullptr, gameMan);
  // The start: the start block's player part without an entity id (the sample layout's
  // "c0000_0000"), not the built-in default (5, 3, -20).
  EXPECT_FLOAT_EQ(-1.5f, gameMan->lastStartPos.x);
  EXPECT_FLOAT_EQ(0.25f, gameMan->lastStartPos.y);
  EXPECT_FLOAT_EQ(6.0f, gameMan->lastStartPos.z);
  EXPECT_NEAR(0.5235988f, gameMan->lastStartDir.y, 1e-6f);  // the layout's 30 degrees
  EXPECT_FLOAT_EQ(gameMan->lastStartPos.x, placedAt[0]);
  EXPECT_FLOAT_EQ(gameMan->lastStartPos.y, placedAt[1]);
  EXPECT_FLOAT_EQ(gameMan->lastStartPos.z, placedAt[2]);
  tl_int32 mapId = 0;
  player->GetMapId(mapId);
  EXPECT_EQ(0x0A000000, mapId);
  // A humanity change the map items receive (a peer's reply) is the local player's own: a
  // gain sets the player's gain mark, and the game data's value stays within 0 to 99.
  if (PlayerGameData* data = player->GetPlayerGameData()) {
    data->param.humanity = 98;
    player->playerFlags = static_cast<tl_uint8>(player->playerFlags & ~0x20);
    GetMapItemLinks().AddHeroPoint(5);
    EXPECT_EQ(99, data->param.humanity);
    EXPECT_TRUE(player->playerFlags & 0x20);
    player->playerFlags = static_cast<tl_uint8>(player->playerFlags & ~0x20);
    GetMapItemLinks().AddHeroPoint(-200);
    EXPECT_EQ(0, data->param.humanity);
    EXPECT_FALSE(player->playerFlags & 0x20);  // a loss is no gain
  } else {
    ADD_FAILURE() << "the local player has no game data";
  }
  {
    const FieldFlowHooks* field = GetFieldFlowHooks();
    WorldRes* world = field->getWorld();
    WorldHookCall call = {kHookBlockHitsRelease, world, nullptr, world->GetBlockRes(0), 0.0f, nullptr};
    ASSERT_NE(nullptr, world->GetHooks().fn[kHookBlockHitsRelease]);
    world->GetHooks().fn[kHookBlockHitsRelease](world->GetHooks().user, call);
    EXPECT_EQ(0, hits->GetBlockPart(0)->GetInsCount());
  }
  // The tear-down deletes the visit and the world managers with the characters.
  ZarnSystem::DeleteForTesting();
  EXPECT_EQ(nullptr, WorldChrManImp::GetInstance());
  // The runtime stays up: the process's other whole-program visits end it.
  ResetProgram();
}

}  // namespace
}  // namespace NS_ZARN
