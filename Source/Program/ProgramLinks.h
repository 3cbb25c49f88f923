// The program's wiring. The rule: every link the program fills is filled from the one list
// in ProgramLinks.cpp, once at start-up before the managers are made, and a link that a
// running family needs but nobody filled stops the start-up with an error naming it.
//
// The families meet through their links (`*Links` and `*Hooks`), whose base answers as the
// program does while the other families are absent; a link left out would fail silently.
// Each link file keeps its link class and gives here the function that installs it and,
// where the family's getter shows it, the query that says it is installed.
#pragma once

#include <span>

namespace NS_ZARN {

// One entry of the list: the family that reads the link, the link's name, what installs
// it, and whether it is installed (nullptr: the family's setter shows nothing to ask; the
// entry is installed but not checked).
struct ProgramLink {
  const char* reader;
  const char* name;
  void (*install)();
  bool (*installed)();
};

// The program's list, in the order it installs.
std::span<const ProgramLink> GetProgramLinks();

// Installs every entry of `links` (once per process), then checks every checked entry of
// the program's whole list: each link not installed is told on the standard error
// ("gloamward: start-up: the shop's links (ShopLinks) are not installed"; "is" after a
// reader in the singular, "the game manager's session gate") and the answer is false; the
// program then does not start.
bool InstallProgramLinks(std::span<const ProgramLink> links);

// What the harness reads of the program (Source/Harness/ProgramFigures.h) and the spine's
// seam of the effects probe, filled by the program's executable (GloamwardHarnessLinks.cpp).
void InstallHarnessLinks();

// What the link files give the list (a file's own objects stay in it).
namespace programlinks {

// GloamwardActManLinks.cpp
void InstallActManCutsceneQuery();
bool ActManCutsceneQueryInstalled();
// GloamwardAttachLinks.cpp
void InstallChrAttachLinks();
bool ChrAttachLinksInstalled();
// GloamwardBulletLinks.cpp
void InstallBulletLinks();
bool BulletLinksInstalled();
// GloamwardChrLinks.cpp
void InstallChrLinks();
// GloamwardCombatChrLinks.cpp
void InstallCombatChrLinks();
bool CombatChrLinksInstalled();
// GloamwardChrSessionLinks.cpp
void InstallChrSessionLinks();
bool ChrSessionLinksInstalled();
void InstallChrOnlineLinks();
bool ChrOnlineLinksInstalled();
// GloamwardDebugLinks.cpp
void InstallDebugStepLinks();
bool DebugStepLinksInstalled();
void InstallDbgReportWorldLink();
bool DbgReportWorldLinkInstalled();
// GloamwardDrawParamLinks.cpp
void InstallWorldPointLightBackend();
bool WorldPointLightBackendInstalled();
void InstallDrawParamManStep();
bool DrawParamManStepInstalled();
// GloamwardEquipMenu.cpp
void InstallEquipScreenLinks();
bool EquipScreenLinksInstalled();
void InstallMenuHelperLinks();
bool MenuHelperLinksInstalled();
// GloamwardGestureMenu.cpp
void InstallPadManipulatorGameLinks();
bool PadManipulatorGameLinksInstalled();
// GloamwardFlowServices.cpp
void InstallWorldFlowServices();
bool WorldFlowServicesInstalled();
// GloamwardUserLinks.cpp
void InstallUserLinks();
bool UserLinksInstalled();
// GloamwardNetManipulatorLinks.cpp
void InstallNetManipulatorLinks();
bool NetManipulatorLinksInstalled();
// GloamwardRevengeLinks.cpp
void InstallRevengeRequestSource();
bool RevengeRequestSourceInstalled();
// GloamwardHudLinks.cpp
void InstallHudLinks();
bool HudLinksInstalled();
void InstallHudWorldFeeds();
bool HudWorldFeedsInstalled();
void InstallWorldHudHooks();
bool WorldHudHooksInstalled();
void InstallMenuCompanionHooks();
bool MenuCompanionHooksInstalled();
// GloamwardInventoryMenu.cpp
void InstallInventoryLinks();
bool InventoryLinksInstalled();
// GloamwardInvitationLinks.cpp
void InstallInvitationLinks();
bool InvitationLinksInstalled();
// GloamwardKeptAside.cpp
void InstallKeptAsideNotice();
bool KeptAsideNoticeInstalled();
// GloamwardTitleRoad.cpp
void InstallSavesFolderCheck();
bool SavesFolderCheckInstalled();
// GloamwardMapItemLinks.cpp
void InstallMapItemLinks();
bool MapItemLinksInstalled();
// GloamwardMenuLinks.cpp
void InstallMenuStateFlowHooks();
bool MenuStateFlowHooksInstalled();
void InstallMenuTitleFlowHooks();
bool MenuTitleFlowHooksInstalled();
void InstallMenuDialogFlowHooks();
bool MenuDialogFlowHooksInstalled();
void InstallMenuSysFlowHooks();
bool MenuSysFlowHooksInstalled();
void InstallMenuPcParamReset();
bool MenuPcParamResetInstalled();
// GloamwardMenuModels.cpp
void InstallMenuModelParts();
bool MenuModelPartsInstalled();
void InstallMenuModelFlowHooks();
bool MenuModelFlowHooksInstalled();
void InstallFaceModelLinks();
bool FaceModelLinksInstalled();
// GloamwardMenuPlayerLinks.cpp
void InstallMenuPlayerHooks();
bool MenuPlayerHooksInstalled();
// GloamwardModelLinks.cpp
void InstallModelLinks();
void InstallPartTextureLinks();
bool PartTextureLinksInstalled();
// GloamwardFollowCamLinks.cpp
void InstallFollowCamLinks();
bool FollowCamLinksInstalled();
// GloamwardNaviLinks.cpp
void InstallNaviChrLinks();
bool NaviChrLinksInstalled();
void InstallBulletEmitterLinks();
bool BulletEmitterLinksInstalled();
// GloamwardNetLinks.cpp
void InstallStepSessionLinks();
bool StepSessionLinksInstalled();
void InstallSessionWorldLinks();
bool SessionWorldLinksInstalled();
void InstallGameSessionGate();
bool GameSessionGateInstalled();
void InstallNetworkShutdown();
bool NetworkShutdownInstalled();
// GloamwardOnlineLinks.cpp
void InstallOnlineHooks();
bool OnlineHooksInstalled();
void InstallOnlineFrameObserver();
// GloamwardOnlineMenu.cpp
void InstallOnlineMenuLink();
bool OnlineMenuLinkInstalled();
void InstallOnlineMenuQueries();
bool OnlineMenuQueriesInstalled();
// GloamwardOptionMenus.cpp
void InstallMenuOptionFlowHooks();
bool MenuOptionFlowHooksInstalled();
// GloamwardPadQueryLinks.cpp
void InstallPadQueryCutsceneQuery();
bool PadQueryCutsceneQueryInstalled();
// GloamwardPartyLinks.cpp
void InstallPartyLinks();
bool PartyLinksInstalled();
// GloamwardRenderLinks.cpp
void InstallGameRendHooks();
bool GameRendHooksInstalled();
// GloamwardRuleLinks.cpp
void InstallRuleWorldLink();
bool RuleWorldLinkInstalled();
// GloamwardFieldAreaLinks.cpp
void InstallFieldAreaLinks();
bool FieldAreaLinksInstalled();
// GloamwardRideLinks.cpp
void InstallChrRideLinks();
bool ChrRideLinksInstalled();
// GloamwardWorldRuleLinks.cpp
void InstallRuleGameDataLink();
bool RuleGameDataLinkInstalled();
void InstallTutorialSignRecordReset();
bool TutorialSignRecordResetInstalled();
// GloamwardShaderLinks.cpp
void InstallShaderFrameEnd();
bool ShaderFrameEndInstalled();
void InstallShaderStepEffectMakers();
bool ShaderStepEffectMakersInstalled();
// GloamwardShopMenu.cpp
void InstallShopLinks();
bool ShopLinksInstalled();
// GloamwardSignLinks.cpp
void InstallSosSignLinks();
bool SosSignLinksInstalled();
// GloamwardSoulStatusMenu.cpp
void InstallSoulStatusLinks();
bool SoulStatusLinksInstalled();
// GloamwardVagrantLinks.cpp
void InstallVagrantWorldLinks();
bool VagrantWorldLinksInstalled();
// GloamwardWorldLinks.cpp
void InstallWorldLinks();
bool WorldLinksInstalled();

}  // namespace programlinks

}  // namespace NS_ZARN
