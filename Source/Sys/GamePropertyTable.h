// The game property table: one engine property store, made empty at start-up and
// dropped at shutdown, with one getter per game key. A getter returns the stored value
// (booleans accept the texts the store reads as true) or, when the key is absent or the
// table does not exist, its default. Nothing in the game fills the table, so every
// getter answers its default; some defaults are the caller's current value.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLSystemProperties;

namespace NS_ZARN {

// Made on the default heap; nothing when it exists. False when it could not be made.
bool CreateGamePropertyTable();
void DestroyGamePropertyTable();
TLSystemProperties* GetGamePropertyTable();

// The game settings' humanity-drop switch: while it is 0, a boss kill gives no humanity
// drop. Nothing in this program writes it, so it stays on and a boss kill counts up its
// area's humanity points as a player expects.
extern tl_uint8 HumanityDropSwitch;

// Getters with a fixed default.
bool GamePropZarnNetEnableZarnNet();
tl_int32 GamePropMoveMapMenuDefSelectIdx();
tl_int32 GamePropModelViewerMenuDefSelectIdx();
tl_float32 GamePropDbgMenuDefActiveWindowColR();
tl_float32 GamePropDbgMenuDefActiveWindowColG();
tl_float32 GamePropDbgMenuDefActiveWindowColB();
tl_float32 GamePropDbgMenuDefActiveWindowColA();
tl_float32 GamePropDbgMenuDefWindowColR();
tl_float32 GamePropDbgMenuDefWindowColG();
tl_float32 GamePropDbgMenuDefWindowColB();
tl_float32 GamePropDbgMenuDefWindowColA();
tl_float32 GamePropDbgMenuDefWindowScaleX();
tl_float32 GamePropDbgMenuDefWindowScaleY();
tl_float32 GamePropDbgMenuDefWindowSizeX();
tl_float32 GamePropDbgMenuDefWindowSizeY();
tl_float32 GamePropDbgMenuDefWindowPosX();
tl_float32 GamePropDbgMenuDefWindowPosY();
bool GamePropHgManDbgDrawInfoTriNumEnable();
bool GamePropHgManDbgDrawInfoVtxCacheEnable();
bool GamePropGameSaveDataBindSaveDataEnable();
bool GamePropGameNetworkAcceptForceJoin();
bool GamePropGameIsUseChrFollowCam();
bool GamePropSfxDebugger();
bool GamePropAINavigationIsDbgDrawMapforNvm();
bool GamePropAINavigationIsDbgDrawPlayerAroundNvm();
bool GamePropAITargetingIsDbgDrawCurrentTarget();
bool GamePropAIIsDbgDrawPathFindingResult();
bool GamePropGameRuleIsDbgMaxBaseEquipWeight();
tl_int32 GamePropGameInitEquipParamId();
tl_int32 GamePropGameDeadRagdollKickType();
bool GamePropGameEventTrueDead();
bool GamePropGameAIIsUseInterRoot();
bool GamePropMenuIsEnableMakeOptionData();
bool GamePropHavokDebuggerPerf();
bool GamePropHavokDebugger();

// Getters whose default is the caller's current value.
bool GamePropGameDataEnablePlayerReload(bool current);
bool GamePropGameDataAllNoMagicQtyConsume(bool current);
bool GamePropGameDataAllNoArrowConsume(bool current);
bool GamePropGameDataAllNoMpConsume(bool current);
bool GamePropGameDataAllNoStaminaConsume(bool current);
bool GamePropGameDataAllNoMove(bool current);
bool GamePropGameDataAllNoAttack(bool current);
bool GamePropGameDataAllNoHit(bool current);
bool GamePropGameDataAllNoDamage(bool current);
bool GamePropGameDataPlayerExterminate(bool current);
bool GamePropGameDataAllNoDead(bool current);
bool GamePropGameDataPlayerNoDead(bool current);
tl_int32 GamePropGameOptionSoundVoiceVol(tl_int32 current);
tl_int32 GamePropGameOptionSoundSeVol(tl_int32 current);
tl_int32 GamePropGameOptionSoundMusicVol(tl_int32 current);
tl_int32 GamePropGameOptionSoundSoundType(tl_int32 current);
tl_int32 GamePropGameOptionDispBrightness(tl_int32 current);
tl_int32 GamePropGameOptionDispBlood(tl_int32 current);
tl_int32 GamePropGameOptionControlRumble(tl_int32 current);
tl_int32 GamePropGameOptionControlRotSpeed(tl_int32 current);
bool GamePropGameOptionDispSubtitle(bool current);
bool GamePropGameOptionControlRotUD(bool current);
bool GamePropGameOptionControlRotLR(bool current);

// "MapTexDbg.DisableMaptpfbnd.m%02d" with the area number; false by default.
bool GamePropMapTexDbgDisableMaptpfbnd(tl_int32 area);

}  // namespace NS_ZARN
