// The program's one list of links (see ProgramLinks.h): every link the link files fill,
// with the family that reads it; GloamwardMain.cpp installs it before anything starts.
// The spine's own gates (the menu manager's, the game manager's, the action prompts', the
// pad queries' world link, the map items' hooks) come and go with the managers in
// ZarnSystem::CreateManagers and DestroyManagers; the run's and the effects' hooks are
// GloamwardMain.cpp's.
#include "Source/Program/ProgramLinks.h"

#include <cstdio>
#include <string_view>

namespace NS_ZARN {

namespace {

using namespace programlinks;

// reader, link, install, installed (nullptr: not checked).
constexpr ProgramLink kProgramLinks[] = {
    // The characters and the combat.
    {"the characters' attach links", "ChrAttachLinks", &InstallChrAttachLinks, &ChrAttachLinksInstalled},
    {"the characters' hit reception and save block", "ChrProgramLinks", &InstallChrLinks, nullptr},
    {"the hits' character reactions and debug drawing, the characters' game data and controller links",
     "DmgChrLinks, DmgDebugDraw, ChrGameDataLinks, ChrCtrlLinks", &InstallCombatChrLinks, &CombatChrLinksInstalled},
    {"the characters' session links", "ChrSessionLinks", &InstallChrSessionLinks, &ChrSessionLinksInstalled},
    {"the characters' online links", "ChrOnlineLinks", &InstallChrOnlineLinks, &ChrOnlineLinksInstalled},
    {"the network manipulators' links", "NetManipulatorLinks", &InstallNetManipulatorLinks,
     &NetManipulatorLinksInstalled},
    {"the user manager's links", "UserLinks", &InstallUserLinks, &UserLinksInstalled},
    {"the pad manipulator's game links", "PadManipulatorGameLinks", &InstallPadManipulatorGameLinks,
     &PadManipulatorGameLinksInstalled},
    {"the characters' rides over the physics world", "ChrRideLinks", &InstallChrRideLinks, &ChrRideLinksInstalled},
    {"the bullets' links", "BulletLinks", &InstallBulletLinks, &BulletLinksInstalled},
    {"the bullet emitters' links", "BulletEmitterLinks", &InstallBulletEmitterLinks, &BulletEmitterLinksInstalled},
    {"the navigation's character links", "NaviChrLinks", &InstallNaviChrLinks, &NaviChrLinksInstalled},
    {"the follow camera's action points", "FollowCamLinks", &InstallFollowCamLinks, &FollowCamLinksInstalled},
    {"the usability rules' world link", "RuleWorldLink", &InstallRuleWorldLink, &RuleWorldLinkInstalled},
    {"the game rules' game-data link", "RuleGameDataLink", &InstallRuleGameDataLink, &RuleGameDataLinkInstalled},
    {"the field area's links", "FieldAreaLinks", &InstallFieldAreaLinks, &FieldAreaLinksInstalled},
    {"the event layer's tutorial sign", "TutorialSignRecordReset", &InstallTutorialSignRecordReset,
     &TutorialSignRecordResetInstalled},
    // The models, the draw layer and the field.
    {"the player models' links", "PlayerModelLinks", &InstallModelLinks, nullptr},
    {"the map parts' texture links", "PartTextureLinks", &InstallPartTextureLinks, &PartTextureLinksInstalled},
    {"the field's point lights", "WorldPointLightBackend", &InstallWorldPointLightBackend,
     &WorldPointLightBackendInstalled},
    {"the resource steps' draw-parameter hooks", "ResManStepHooks", &InstallDrawParamManStep,
     &DrawParamManStepInstalled},
    {"the game renderer's hooks", "GameRendHooks", &InstallGameRendHooks, &GameRendHooksInstalled},
    {"the graphics manager's frame-end hook", "HgManImp::FrameEndHook", &InstallShaderFrameEnd, &ShaderFrameEndInstalled},
    {"the shader step's effect makers", "ShaderStepEffectMakers", &InstallShaderStepEffectMakers,
     &ShaderStepEffectMakersInstalled},
    {"the map items' links", "MapItemLinks", &InstallMapItemLinks, &MapItemLinksInstalled},
    {"the world services' links", "RumbleBankSource, StepListener", &InstallWorldLinks, &WorldLinksInstalled},
    // The debug steps and the debug report.
    {"the debug steps' links", "DebugStepLinks", &InstallDebugStepLinks, &DebugStepLinksInstalled},
    {"the debug report's world link", "DbgReportWorldLink", &InstallDbgReportWorldLink, &DbgReportWorldLinkInstalled},
    // The game flow's menu hooks.
    {"the game flow's menu state hooks", "MenuStateFlowHooks", &InstallMenuStateFlowHooks,
     &MenuStateFlowHooksInstalled},
    {"the game flow's title hooks", "MenuTitleFlowHooks", &InstallMenuTitleFlowHooks, &MenuTitleFlowHooksInstalled},
    {"the game flow's dialog hooks", "MenuDialogFlowHooks", &InstallMenuDialogFlowHooks,
     &MenuDialogFlowHooksInstalled},
    {"the game flow's menu system hooks", "MenuSysFlowHooks", &InstallMenuSysFlowHooks, &MenuSysFlowHooksInstalled},
    {"the game flow's option hooks", "MenuOptionFlowHooks", &InstallMenuOptionFlowHooks,
     &MenuOptionFlowHooksInstalled},
    {"the game flow's menu model hooks", "MenuModelFlowHooks", &InstallMenuModelFlowHooks,
     &MenuModelFlowHooksInstalled},
    {"the game flow's world services", "WorldFlowServices", &InstallWorldFlowServices,
     &WorldFlowServicesInstalled},
    {"the menus' player record reset", "MenuPcParamReset", &InstallMenuPcParamReset, &MenuPcParamResetInstalled},
    // The menus.
    {"the menus' player hooks", "MenuPlayerHooks", &InstallMenuPlayerHooks, &MenuPlayerHooksInstalled},
    {"the menus' companion hooks", "MenuCompanionHooks", &InstallMenuCompanionHooks, &MenuCompanionHooksInstalled},
    {"the menu models' parts", "MenuModelParts", &InstallMenuModelParts, &MenuModelPartsInstalled},
    {"the character sheet's face model links", "FaceModelLinks", &InstallFaceModelLinks, &FaceModelLinksInstalled},
    {"the menu lists' helper links", "MenuHelperLinks", &InstallMenuHelperLinks, &MenuHelperLinksInstalled},
    {"the equipment screen's links", "EquipScreenLinks", &InstallEquipScreenLinks, &EquipScreenLinksInstalled},
    {"the inventory's links", "InventoryLinks", &InstallInventoryLinks, &InventoryLinksInstalled},
    {"the shop's links", "ShopLinks", &InstallShopLinks, &ShopLinksInstalled},
    {"the level-up screen's links", "SoulStatusLinks", &InstallSoulStatusLinks, &SoulStatusLinksInstalled},
    {"the online menus' link", "OnlineMenuLink", &InstallOnlineMenuLink, &OnlineMenuLinkInstalled},
    {"the event scripts' revenge request", "RevengeRequestSource", &InstallRevengeRequestSource,
     &RevengeRequestSourceInstalled},
    {"the online menus' queries and openers", "MenuRankingOpenQuery", &InstallOnlineMenuQueries, &OnlineMenuQueriesInstalled},
    // The HUD.
    {"the HUD's links", "HudLinks", &InstallHudLinks, &HudLinksInstalled},
    {"the world's HUD hooks", "WorldHudHooks", &InstallWorldHudHooks, &WorldHudHooksInstalled},
    {"the HUD's item icons, feed and damage directions", "HudFeedHook", &InstallHudWorldFeeds, &HudWorldFeedsInstalled},
    // The cutscene queries.
    {"the action prompts' cutscene query", "ActManCutsceneQuery", &InstallActManCutsceneQuery,
     &ActManCutsceneQueryInstalled},
    {"the pad queries' cutscene query", "PadQueryCutsceneQuery", &InstallPadQueryCutsceneQuery,
     &PadQueryCutsceneQueryInstalled},
    // The session, the online manager and its databases.
    {"the world steps' session links", "WorldStepLinks", &InstallStepSessionLinks, &StepSessionLinksInstalled},
    {"the session's world links", "SessionWorldLinks", &InstallSessionWorldLinks, &SessionWorldLinksInstalled},
    {"the game manager's session gate", "GameSessionGate", &InstallGameSessionGate, &GameSessionGateInstalled},
    {"the network's shutdown hook", "NetworkShutdownHook", &InstallNetworkShutdown, &NetworkShutdownInstalled},
    {"the party record's links", "PartyLinks", &InstallPartyLinks, &PartyLinksInstalled},
    {"the spine's online hooks", "OnlineHooks", &InstallOnlineHooks, &OnlineHooksInstalled},
    {"the online lines' frame number", "ReportFrameObserver", &InstallOnlineFrameObserver, nullptr},
    {"the summon signs' links", "SosSignLinks", &InstallSosSignLinks, &SosSignLinksInstalled},
    {"the invitations' links", "ZarnNetInvitationLinks", &InstallInvitationLinks, &InvitationLinksInstalled},
    {"the wandering items' world links", "VagrantWorldLinks", &InstallVagrantWorldLinks, &VagrantWorldLinksInstalled},
    // The save files.
    {"the save files' kept-aside notice", "SLKeptAsideNotice", &InstallKeptAsideNotice, &KeptAsideNoticeInstalled},
    {"the title's saves folder check", "SavesFolderMissing", &InstallSavesFolderCheck, &SavesFolderCheckInstalled},
};

// Guards the install pass: the first InstallProgramLinks call sets it and nothing clears it, so a
// later call in the same process goes straight to the check. It is a plain bool without a lock,
// which fits one call from one thread at start-up; two threads calling at once would race on it.
bool g_installed = false;

}  // namespace

// The span views the constexpr array, which has static storage, so it stays valid for the whole
// run and nobody has to copy it. Its length follows the table: a row added there reaches the check
// by itself, and the install pass too when the caller passes this span on.
std::span<const ProgramLink> GetProgramLinks() { return kProgramLinks; }

// Works on two lists: it installs from `links` but checks kProgramLinks. A caller that passes
// GetProgramLinks() has the same list for both; one that passes a list with a row left out still
// gets that row reported, provided the row has a query and nothing else installed the link. A
// false answer undoes nothing: the links that went in stay in, and stopping the start-up is left
// to the caller.
bool InstallProgramLinks(std::span<const ProgramLink> links) {
  // On a second call `links` is ignored, even when it holds rows the first list lacked. An empty
  // span on the first call uses up the one install pass as well, and a later call with the full
  // list would then only check.
  if (!g_installed) {
    // The flag goes up before the loop, so an install function that called back into here would
    // not start the pass again; it would only run the check, over links that are partly in place.
    g_installed = true;
    // `install` is called without a null test, unlike `installed`, so each row needs a real
    // function. It returns nothing, so a failure can show only through the row's query below.
    for (const ProgramLink& link : links) link.install();
  }
  bool whole = true;
  // The check is a loop of its own, after the whole install pass, so it judges the final state: a
  // link that a later row cleared again is caught, which a query straight after each install would
  // miss.
  for (const ProgramLink& link : kProgramLinks) {
    // A null query counts as good. The rows ChrProgramLinks, PlayerModelLinks and
    // ReportFrameObserver have none, so a true answer says nothing about those three. The null
    // test has to stand first, because the second half calls through the pointer.
    if (!link.installed || link.installed()) continue;
    const std::string_view reader = link.reader;
    // Only the last letter picks the verb: "the shop's links" ends in "s" and takes "are", "the
    // event layer's tutorial sign" ends in "n" and takes "is". The empty test comes first because
    // back() on an empty view is undefined.
    const bool many = !reader.empty() && reader.back() == 's';  // "the shop's links", "the session gate"
    // Written straight to standard error and not through ProgramSay, so it shows without
    // --verbose. A row that names several links, such as "RumbleBankSource, StepListener", gives
    // one line for the group, since a single query answers for it.
    std::fprintf(stderr, "gloamward: start-up: %s (%s) %s not installed\n", link.reader, link.name,
                 many ? "are" : "is");
    // The loop goes on after a miss, so one start names every link the queries find absent, not
    // just the first.
    whole = false;
  }
  return whole;
}

}  // namespace NS_ZARN
