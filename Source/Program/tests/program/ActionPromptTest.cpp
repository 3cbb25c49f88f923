// The action-button prompt in the whole program: the sample world's door offers its
// object action through the prompt manager while the player stands in front of it, and
// the prompt's menu state values carry the door's text; away from it the prompt is gone.
// Also: the event Lua state of the running program reaches a script function of every
// family of the function table (the registrations survive the linker).
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Platform/Live/XLiveInitialize.h"
#include "Platform/Stats/SteamStats.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Program/ZarnHeadlessWindow.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/MoveMapStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TitleStep_forWin32.h"
#include "Source/Task/WorldChrFlowHooks.h"
#include "Source/Program/tests/program/ProgramTestClock.h"

namespace NS_ZARN {
namespace {

// The sample door's prompt text (its object action parameter row).
constexpr tl_int32 kDoorPrompt = 10010;

void ResetPromptProgram() {
  ZarnSystem::DeleteForTesting();
  SteamLocalReset();
  XLiveLocalResetInitialize();
}

InGameStep* PromptTitleInGameStep() {
  TaskItem* root = ZarnSystem::GetInstance() ? ZarnSystem::GetInstance()->GetRootItem() : nullptr;
  SysStep* sys = root ? static_cast<SysStep*>(root->GetTask()) : nullptr;
  TaskItem* item = sys ? sys->GetTitleItem() : nullptr;
  TitleStep_forWin32* title = item ? static_cast<TitleStep_forWin32*>(item->GetTask()) : nullptr;
  const char* state = title ? TitleStep_forWin32::GetStateName(title->GetState()) : nullptr;
  return state && std::string("STEP_NO_Title") == state ? title->GetInGameStep() : nullptr;
}

// Runs the program to the sample visit's play with its start block active; then calls
// step(frame) after each further frame until it returns false or the frames run out.
template <class Step>
void RunSampleVisit(int playFrames, Step step) {
  InGameStep* game = nullptr;
  int played = 0;
  const double deadline = ProgramTestDeadline();
  for (int frame = 1; (frame <= 1500 || ProgramTestSeconds() < deadline) && played < playFrames; ++frame) {
    ASSERT_TRUE(ZarnSystem::Frame());
    if (!game && (game = PromptTitleInGameStep()) != nullptr) {
      StartDebugCharacter();  // the debug start's character, as the debug selection makes it
      InGameStep::SelectMap(game, 0x0A000000);
    }
    TaskItem* item = game ? game->GetInWorldItem() : nullptr;
    MoveMapStep* visit = item ? static_cast<MoveMapStep*>(item->GetTask()) : nullptr;
    const FieldFlowHooks* field = GetFieldFlowHooks();
    WorldRes* world = field ? field->getWorld() : nullptr;
    const bool startBlockActive = world && world->GetBlockResCount() > 0 && world->GetBlockRes(0)->GetState() == 7;
    if (!visit || visit->GetState() != MoveMapStep::kUpdateState || !startBlockActive) continue;
    if (!step(++played)) return;
  }
  ASSERT_EQ(playFrames, played) << "the visit never reached play";
}

// At the position, facing +z (yaw pi), in the start block: the sample has no floor
// collision from which the character would learn its block, so the placement gives it.
void PlacePlayer(ChrIns* player, const tl_float32 (&at)[3]) {
  const WorldChrFlowHooks* hooks = GetWorldChrFlowHooks();
  ASSERT_NE(nullptr, hooks);
  hooks->place(player, Vec4{at[0], at[1], at[2], 1.0f}, Vec4{0.0f, 3.14159265f, 0.0f, 0.0f});
  player->fallbackId = 0;
}

TEST(ActionPromptTest, TheDoorOffersItsPromptWhileThePlayerStandsInFrontOfIt) {
  ResetPromptProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  ASSERT_NE(nullptr, ZarnEventActManImp::GetInstance()) << "the prompt manager comes with the menus";
  tl_int32 nearMessage = 0, nearShow = 0, farMessage = 0, farShow = 0;
  bool observed = false;
  RunSampleVisit(120, [&](int frame) {
    WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    WorldObjManImp* objects = WorldObjManImp::GetInstance();
    ChrIns* player = chrs ? chrs->localPlayer : nullptr;
    ObjIns* door = objects ? objects->GetObjIns(0, 1) : nullptr;
    if (!player || !door) return true;
    const Mtx34& t = door->GetPosRot();
    // In front of the door (1 m before it, facing it) for 60 frames, then 20 m away.
    const tl_float32 front[3] = {t.m[0][3], t.m[1][3], t.m[2][3] - 1.0f};
    const tl_float32 away[3] = {t.m[0][3] + 20.0f, t.m[1][3], t.m[2][3] + 20.0f};
    PlacePlayer(player, frame <= 60 ? front : away);
    const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
    if (frame == 60) {
      nearMessage = prompts->GetOutputState(510);
      nearShow = prompts->GetOutputState(513);
      ZarnEventMan* man = ZarnEventMan::GetInstance();
      observed = man && dynamic_cast<ZarnEventObserver*>(man->observer) && prompts->HasObserver();
    }
    if (frame == 120) {
      farMessage = prompts->GetOutputState(510);
      farShow = prompts->GetOutputState(513);
    }
    return true;
  });
  EXPECT_TRUE(observed) << "the event manager's observer is the real one";
  EXPECT_EQ(kDoorPrompt, nearMessage);
  EXPECT_EQ(1, nearShow);
  EXPECT_EQ(-1, farMessage);
  EXPECT_EQ(-1, farShow);
  ResetPromptProgram();
  EXPECT_EQ(nullptr, ZarnEventActManImp::GetInstance());
}

TEST(ActionPromptTest, TheRunningProgramsEventStateReachesEveryFamily) {
  ResetPromptProgram();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  ZarnHeadlessWindow window(-1);
  ZarnSystem::CreateManagers(&window);
  std::string answers;
  bool blocking = false;
  RunSampleVisit(2, [&](int frame) {
    if (frame < 2) return true;
    // Whether a fade or a blocking menu is up at this point depends on how far the visit's
    // fades ran; the movie query must answer the same.
    MenuMan* menu = MenuMan::GetInstance();
    blocking = menu && menu->IsMenuBlockingPlay();
    ZarnEventMan* man = ZarnEventMan::GetInstance();
    if (!man || !man->proxy || !man->proxy->GetLua()) return false;
    // One name of every family, and one of the parameter block's (through a handler).
    const char* chunk =
        "local p = __proxy\n"
        "local calls = {\n"
        "  function() return p:OnRegionIn(1, 10000, 1, 'h', true) end,\n"    // places
        "  function() return p:OnCharacterDead(1, 1, 'h', true) end,\n"      // characters
        "  function() return p:IsCompleteEvent(1) end,\n"                    // completion
        "  function() return p:IsHost() end,\n"                              // online
        "  function() return p:Warp(10000, 1) end,\n"                        // warps
        "  function() return p:PlayAnimation(10000, 1) end,\n"               // animation
        "  function() return p:GetHp(10000) end,\n"                          // character state
        "  function() return p:ValidSfx(1) end,\n"                           // objects
        "  function() return p:ClearTarget(1) end,\n"                        // AI
        "  function() return p:SetDisableGravity(1, true) end,\n"            // pose
        "  function() return p:IsLivePlayer() end,\n"                        // ghosts
        "  function() return p:ClearSosSign() end,\n"                        // summons
        "  function() return p:AddRumble(1, 1, 1, 0.5, 0.5) end,\n"          // spells
        "  function() return p:IsRegionDrop(1, 1, 1, 1, 1) end,\n"           // regions
        "  function() return p:CloseMenu() end,\n"                           // warps and menus
        "  function() return p:IsPlayMovie() end,\n"                        // menus
        "  function() return p:SetEnableEventPad(true) end,\n"               // map
        "  function() return p:SaveRequest() end,\n"                         // progress
        "  function() return p:DivideRest(7, 3) end,\n"                      // utility
        "}\n"
        "__answers = ''\n"
        "for i, f in ipairs(calls) do\n"
        "  local ok, v = pcall(f)\n"
        "  __answers = __answers .. (ok and tostring(v) or 'error') .. ' '\n"
        "end\n";
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(), man->proxy->GetLua()->CreateObjectProxy(
                                                            ZarnEventProxy::GetRuntimeClassStatic(), man->proxy));
    man->proxy->GetLua()->SetGlobal("__proxy", self);
    EXPECT_EQ(0, man->proxy->GetLua()->Execute(chunk, -1));
    TLSC::TLScriptObjectHolder value;
    man->proxy->GetLua()->GetGlobal(value, "__answers");
    if (value.Get()) answers = value.Get()->GetString() ? value.Get()->GetString() : "";
    return false;
  });
  // The places family's region registration and the characters family's HP one are built:
  // they register and answer true; the characters' methods play the player's animation
  // and read its HP; a warp always answers true; the movie query is the menu manager's
  // blocking test; the ghosts' "IsLivePlayer" reads the local player's character type
  // (0, living).
  EXPECT_EQ(std::string("true true false false true true 421 false false nil true nil nil false nil ") +
                (blocking ? "true" : "false") + " nil nil 1 ",
            answers);
  ResetPromptProgram();
}

}  // namespace
}  // namespace NS_ZARN
