/*
 * Answers game property queries from one shared TLSystemProperties store that
 * CreateGamePropertyTable makes and DestroyGamePropertyTable drops. Each getter passes its key and
 * default to Bool, Int or Float, which ask the store or, while there is none, return the default
 * themselves. Getters are therefore usable before creation and after destruction. They cache
 * nothing, so a value put into the store through GetGamePropertyTable shows on the next call. The
 * shared pointer is used without a lock.
 */
#include "Source/Sys/GamePropertyTable.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace NS_ZARN {

// A plain global with no property key: creating or destroying the table does not touch it.
tl_uint8 HumanityDropSwitch = 1;

namespace {

// Owned by the create and destroy functions below; null whenever no table exists.
TLSystemProperties* g_gameProperties = nullptr;

// The default is applied in two places: here when there is no table, and inside the store when the
// key is absent. Both must get the same value, or a getter's answer would depend on whether the
// table was created. Int and Float follow the same pattern.
bool Bool(const tl_wchar* key, bool defaultValue) {
  return g_gameProperties ? g_gameProperties->GetBool(key, defaultValue) : defaultValue;
}
tl_int32 Int(const tl_wchar* key, tl_int32 defaultValue) {
  return g_gameProperties ? g_gameProperties->GetInt(key, defaultValue) : defaultValue;
}
tl_float32 Float(const tl_wchar* key, tl_float32 defaultValue) {
  return g_gameProperties ? g_gameProperties->GetFloat(key, defaultValue) : defaultValue;
}

}  // namespace

bool CreateGamePropertyTable() {
  // The default heap is named twice: once as the place for the object itself and once as the
  // constructor's argument. The null check makes a repeated call keep the present table, so its
  // entries and pointers already handed out stay valid.
  if (!g_gameProperties) g_gameProperties = new (TLGetDefaultHeap()) TLSystemProperties(TLGetDefaultHeap());
  return g_gameProperties != nullptr;
}

void DestroyGamePropertyTable() {
  // The pointer must be reset after the delete. Otherwise the getters would go on using the freed
  // store, and a later CreateGamePropertyTable would take it for a live one and make nothing.
  TLDelete(g_gameProperties);
  g_gameProperties = nullptr;
}

// Lends the store without giving up ownership. The result is null before creation, and a pointer
// kept across DestroyGamePropertyTable dangles.
TLSystemProperties* GetGamePropertyTable() { return g_gameProperties; }

// From here on the default is fixed in the getter. The key text is what the store is searched for,
// so changing a letter of it silently turns the getter into one that returns its default.
bool GamePropZarnNetEnableZarnNet() { return Bool(u"ZarnNet.EnableZarnNet", true); }
tl_int32 GamePropMoveMapMenuDefSelectIdx() { return Int(u"MoveMapMenu.Def.SelectIdx", 0); }
tl_int32 GamePropModelViewerMenuDefSelectIdx() { return Int(u"ModelViewerMenu.Def.SelectIdx", 0); }
// Each colour channel, like each axis of scale, size and position below, has its own key, so one
// can be set while the others keep their defaults.
tl_float32 GamePropDbgMenuDefActiveWindowColR() { return Float(u"DbgMenu.Def.ActiveWindowCol.R", 0.0f); }
tl_float32 GamePropDbgMenuDefActiveWindowColG() { return Float(u"DbgMenu.Def.ActiveWindowCol.G", 0.0f); }
tl_float32 GamePropDbgMenuDefActiveWindowColB() { return Float(u"DbgMenu.Def.ActiveWindowCol.B", 0.0f); }
tl_float32 GamePropDbgMenuDefActiveWindowColA() { return Float(u"DbgMenu.Def.ActiveWindowCol.A", 0.1f); }
tl_float32 GamePropDbgMenuDefWindowColR() { return Float(u"DbgMenu.Def.WindowCol.R", 0.0f); }
tl_float32 GamePropDbgMenuDefWindowColG() { return Float(u"DbgMenu.Def.WindowCol.G", 0.0f); }
tl_float32 GamePropDbgMenuDefWindowColB() { return Float(u"DbgMenu.Def.WindowCol.B", 0.0f); }
tl_float32 GamePropDbgMenuDefWindowColA() { return Float(u"DbgMenu.Def.WindowCol.A", 0.1f); }
tl_float32 GamePropDbgMenuDefWindowScaleX() { return Float(u"DbgMenu.Def.WindowScale.X", 1.0f); }
tl_float32 GamePropDbgMenuDefWindowScaleY() { return Float(u"DbgMenu.Def.WindowScale.Y", 1.0f); }
tl_float32 GamePropDbgMenuDefWindowSizeX() { return Float(u"DbgMenu.Def.WindowSize.X", 512.0f); }
tl_float32 GamePropDbgMenuDefWindowSizeY() { return Float(u"DbgMenu.Def.WindowSize.Y", 512.0f); }
tl_float32 GamePropDbgMenuDefWindowPosX() { return Float(u"DbgMenu.Def.WindowPos.X", 96.0f); }
tl_float32 GamePropDbgMenuDefWindowPosY() { return Float(u"DbgMenu.Def.WindowPos.Y", 96.0f); }
bool GamePropHgManDbgDrawInfoTriNumEnable() { return Bool(u"HgMan.DbgDrawInfo.TriNumEnable", false); }
bool GamePropHgManDbgDrawInfoVtxCacheEnable() { return Bool(u"HgMan.DbgDrawInfo.VtxCacheEnable", false); }
bool GamePropGameSaveDataBindSaveDataEnable() { return Bool(u"Game.SaveData.BindSaveDataEnable", true); }
bool GamePropGameNetworkAcceptForceJoin() { return Bool(u"Game.Network.AcceptForceJoin", true); }
bool GamePropGameIsUseChrFollowCam() { return Bool(u"Game.IsUseChrFollowCam", true); }
bool GamePropSfxDebugger() { return Bool(u"Sfx.Debugger", false); }
// The default here is true, unlike the debug drawing switches around it. The key also has an
// underscore that the function name lacks.
bool GamePropAINavigationIsDbgDrawMapforNvm() { return Bool(u"AI.Navigation.IsDbgDrawMap_forNvm", true); }
bool GamePropAINavigationIsDbgDrawPlayerAroundNvm() { return Bool(u"AI.Navigation.IsDbgDrawPlayerAroundNvm", false); }
bool GamePropAITargetingIsDbgDrawCurrentTarget() { return Bool(u"AI.Targeting.IsDbgDrawCurrentTarget", false); }
bool GamePropAIIsDbgDrawPathFindingResult() { return Bool(u"AI.IsDbgDrawPathFindingResult", false); }
bool GamePropGameRuleIsDbgMaxBaseEquipWeight() { return Bool(u"GameRule.IsDbgMaxBaseEquipWeight", false); }
tl_int32 GamePropGameInitEquipParamId() { return Int(u"Game.InitEquipParamId", 9000); }
tl_int32 GamePropGameDeadRagdollKickType() { return Int(u"Game.DeadRagdollKickType", 2); }
bool GamePropGameEventTrueDead() { return Bool(u"Game.Event.TrueDead", true); }
bool GamePropGameAIIsUseInterRoot() { return Bool(u"Game.AI.IsUseInterRoot", false); }
bool GamePropMenuIsEnableMakeOptionData() { return Bool(u"Menu.IsEnableMakeOptionData", false); }
bool GamePropHavokDebuggerPerf() { return Bool(u"Havok.DebuggerPerf", false); }
bool GamePropHavokDebugger() { return Bool(u"Havok.Debugger", false); }

// From here on the caller's value is the fallback, so the result can be assigned straight back to
// the setting. With no stored key, a current value of true returns true and nothing changes; a
// stored value wins even when it differs. The getter itself writes nothing.
bool GamePropGameDataEnablePlayerReload(bool current) { return Bool(u"GameData.EnablePlayerReload", current); }
bool GamePropGameDataAllNoMagicQtyConsume(bool current) { return Bool(u"GameData.AllNoMagicQtyConsume", current); }
bool GamePropGameDataAllNoArrowConsume(bool current) { return Bool(u"GameData.AllNoArrowConsume", current); }
bool GamePropGameDataAllNoMpConsume(bool current) { return Bool(u"GameData.AllNoMpConsume", current); }
bool GamePropGameDataAllNoStaminaConsume(bool current) { return Bool(u"GameData.AllNoStaminaConsume", current); }
bool GamePropGameDataAllNoMove(bool current) { return Bool(u"GameData.AllNoMove", current); }
bool GamePropGameDataAllNoAttack(bool current) { return Bool(u"GameData.AllNoAttack", current); }
bool GamePropGameDataAllNoHit(bool current) { return Bool(u"GameData.AllNoHit", current); }
bool GamePropGameDataAllNoDamage(bool current) { return Bool(u"GameData.AllNoDamage", current); }
bool GamePropGameDataPlayerExterminate(bool current) { return Bool(u"GameData.PlayerExterminate", current); }
bool GamePropGameDataAllNoDead(bool current) { return Bool(u"GameData.AllNoDead", current); }
bool GamePropGameDataPlayerNoDead(bool current) { return Bool(u"GameData.PlayerNoDead", current); }
// The stored number is returned as it is, with no range check here, so a caller that needs a
// bounded value has to limit it.
tl_int32 GamePropGameOptionSoundVoiceVol(tl_int32 current) { return Int(u"Game.Option.Sound.VoiceVol", current); }
tl_int32 GamePropGameOptionSoundSeVol(tl_int32 current) { return Int(u"Game.Option.Sound.SeVol", current); }
tl_int32 GamePropGameOptionSoundMusicVol(tl_int32 current) { return Int(u"Game.Option.Sound.MusicVol", current); }
tl_int32 GamePropGameOptionSoundSoundType(tl_int32 current) { return Int(u"Game.Option.Sound.SoundType", current); }
tl_int32 GamePropGameOptionDispBrightness(tl_int32 current) { return Int(u"Game.Option.Disp.Brightness", current); }
tl_int32 GamePropGameOptionDispBlood(tl_int32 current) { return Int(u"Game.Option.Disp.Blood", current); }
tl_int32 GamePropGameOptionControlRumble(tl_int32 current) { return Int(u"Game.Option.Control.Rumble", current); }
tl_int32 GamePropGameOptionControlRotSpeed(tl_int32 current) { return Int(u"Game.Option.Control.RotSpeed", current); }
bool GamePropGameOptionDispSubtitle(bool current) { return Bool(u"Game.Option.Disp.Subtitle", current); }
bool GamePropGameOptionControlRotUD(bool current) { return Bool(u"Game.Option.Control.RotUD", current); }
bool GamePropGameOptionControlRotLR(bool current) { return Bool(u"Game.Option.Control.RotLR", current); }

// Builds the key at run time: area 10 asks for "MapTexDbg.DisableMaptpfbnd.m10" and area 5 for
// "m05" at the end. The two digits are a minimum width, so 100 gives "m100".
bool GamePropMapTexDbgDisableMaptpfbnd(tl_int32 area) {
  tl_wchar key[64];
  // The fixed text is 28 characters and a 32-bit number adds at most 11, so the longest key is 39
  // and fits in the 64-element buffer.
  TLFormatW(key, 63, u"MapTexDbg.DisableMaptpfbnd.m%02d", area);
  return Bool(key, false);
}

}  // namespace NS_ZARN
