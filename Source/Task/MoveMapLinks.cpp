/*
 * Implements the links through which the world's steps reach the menus, events, field, renderer,
 * effects, camera, sound and player data. A call goes either to a singleton, which is looked up
 * anew each time, or to a hook table that the program installs by pointer. When the target is
 * missing the call does nothing or gives a neutral answer, chosen so that a step waiting on it can
 * go on. Table pointers are stored and not copied, so the tables must outlive their use. The links
 * object in use can itself be replaced through SetMoveMapLinks, with a plain instance of this
 * class as the fallback.
 */
#include "Source/Task/MoveMapLinks.h"

#include <map>
#include <string>

#include "ClassLibrary/Core/System/TLDateTime.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/TalkLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Event/ZarnDbgEvent.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Task/WorldFlowServices.h"
#include "Source/Navi/PathSearch.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/EffectsLayerHooks.h"
#include "Source/Task/MenuFlowHooks.h"
#include "Source/Task/DamageManHooks.h"
#include "Source/Task/MapItemHooks.h"
#include "Source/Task/PlayerCameraHooks.h"
#include "Source/Task/FieldFlowHooks.h"
#include "Source/Task/GameRendHooks.h"
#include "Source/User/UserManImp.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"
#include "Source/Input/PadQuery.h"
#include "Source/Sound/ZarnSoundSystem.h"

namespace NS_ZARN {

namespace {

// The fallback object: g_linksInUse starts with its address, and SetMoveMapLinks(nullptr) returns
// to it, so the pointer is not left null.
MoveMapLinks g_absentWorldLinks;
const WorldStepHooks* g_worldStepHooks = nullptr;

// Null while there is no runtime; both clock getters below turn that into 0.
TLSY::TLTimer* WorldClockTimer() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  return runtime ? runtime->GetTimer() : nullptr;
}

}  // namespace

void SetWorldStepHooks(const WorldStepHooks* hooks) { g_worldStepHooks = hooks; }
const WorldStepHooks* GetWorldStepHooks() { return g_worldStepHooks; }

tl_float32 MoveMapLinks::GetFadeAlpha(tl_int32 layer) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  // Both the table and the single entry are tested, so a partly filled table still works. A
  // missing entry reads as alpha 0, as if the layer were transparent.
  return h && h->getFadeLayerAlpha ? h->getFadeLayerAlpha(static_cast<tl_uint32>(layer)) : 0.0f;
}
tl_float32 MoveMapLinks::GetFadeTargetRed(tl_int32 layer) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  return h && h->getFadeTargetRed ? h->getFadeTargetRed(static_cast<tl_uint32>(layer)) : 0.0f;
}
tl_float32 MoveMapLinks::GetCombinedFadeAlpha() {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  return h && h->getCombinedFadeAlpha ? h->getCombinedFadeAlpha() : 0.0f;
}
void MoveMapLinks::SetFadeLayerFlags(tl_int32 layer, bool hidden, bool paused) {
  const MenuFlowHooks* h = GetMenuFlowHooks();
  if (h && h->setFadeLayerFlags) h->setFadeLayerFlags(static_cast<tl_uint32>(layer), hidden, paused);
}

bool MoveMapLinks::GetValueRecord(tl_int32 tag, tl_float32* held, bool* tracked) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  // When the table or the entry is missing, neither held nor tracked is written, so the caller may
  // read them only after a true answer.
  return h && h->getValueRecord && h->getValueRecord(tag, held, tracked);
}

void MoveMapLinks::SetValueRecord(tl_int32 tag, tl_float32 value) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->setValueRecord) h->setValueRecord(tag, value);
}

bool MoveMapLinks::HasMenuMan() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->exists && h->exists();
}
bool MoveMapLinks::IsMenuBlockingPlay() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->isBlockingPlay && h->isBlockingPlay();
}
bool MoveMapLinks::HasRankingDialog() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->isRankingOpen && h->isRankingOpen();
}
tl_uint32 MoveMapLinks::GetMenuStateFlags() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  return h && h->getStateFlags ? h->getStateFlags() : 0;
}
void MoveMapLinks::CloseMenusForMode(tl_int32 mode) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->closeMenusForMode) h->closeMenusForMode(mode);
}
void MoveMapLinks::SetHideHud() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->setHideHud) h->setHideHud();
}
void MoveMapLinks::SetMenuBlockMapId(tl_int32 mapId) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->setBlockMapId) h->setBlockMapId(mapId);
}
void MoveMapLinks::ResetPlaceNameWords() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->resetPlaceNames) h->resetPlaceNames();
}
void MoveMapLinks::SetPlaceNameId(tl_int32 id) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->setPlaceNameId) h->setPlaceNameId(id);
}
void MoveMapLinks::SetPlaceNameSuppression() {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  if (h && h->suppressPlaceName) h->suppressPlaceName();
}
const tl_wchar* MoveMapLinks::GetMenuCommonText(tl_int32 id) {
  const MenuManFlowHooks* h = GetMenuManFlowHooks();
  const tl_wchar* text = h && h->commonText ? h->commonText(id) : nullptr;
  // A visible placeholder stands in for a missing text, so callers can print the result without a
  // null test.
  return text ? text : u"?MenuCommon?";
}

void MoveMapLinks::MarkRichPresencePlaying() {
  if (UserManImp* users = UserManImp::GetInstance()) users->SetPlaying();
}

// The remo calls test the table but, apart from getRemoCutLocation, not the single entry. A table
// that is installed must therefore fill the others.
bool MoveMapLinks::IsInRemo() { return g_worldStepHooks && g_worldStepHooks->isInRemo(); }
bool MoveMapLinks::IsRemoCameraActive() { return g_worldStepHooks && g_worldStepHooks->isRemoCameraActive(); }
bool MoveMapLinks::IsRemoWorldRunning() { return g_worldStepHooks && g_worldStepHooks->isRemoWorldRunning(); }
bool MoveMapLinks::GetRemoRequest(tl_int32* remoId, tl_int32* flags) {
  return g_worldStepHooks && g_worldStepHooks->getRemoRequest(remoId, flags);
}
void MoveMapLinks::SetRemoSkipRequested() {
  if (g_worldStepHooks) g_worldStepHooks->markRemoSkipRequested();
}
bool MoveMapLinks::GetRemoCutLocation(tl_int32* areaNo, tl_int32* mapId) {
  return g_worldStepHooks && g_worldStepHooks->getRemoCutLocation &&
         g_worldStepHooks->getRemoCutLocation(areaNo, mapId);
}
void MoveMapLinks::AbortRemo() {
  if (g_worldStepHooks) g_worldStepHooks->abortRemo();
}
Task* MoveMapLinks::CreateTestNetStep(GameRend* renderer) {
  return g_worldStepHooks ? g_worldStepHooks->createTestNet(renderer) : nullptr;
}
Task* MoveMapLinks::CreateRemoManStep(GameRend* renderer, FieldArea* area, WorldRes* world) {
  if (!g_worldStepHooks) return nullptr;
  // Both numbers stay 0 when the field layer cannot tell the world's first area, and the step is
  // still created with them.
  tl_int32 debugArea = 0, debugBlock = 0;
  const FieldFlowHooks* field = GetFieldFlowHooks();
  if (field && field->getFirstAreaNumbers) field->getFirstAreaNumbers(world, &debugArea, &debugBlock);
  return g_worldStepHooks->createRemoMan(renderer, area, debugArea, debugBlock);
}
void MoveMapLinks::FinishWorldStep(Task* step) {
  if (g_worldStepHooks) g_worldStepHooks->finish(step);
}

tl_int64 MoveMapLinks::GetCounter() {
  TLSY::TLTimer* timer = WorldClockTimer();
  return timer ? timer->GetCounter() : 0;
}

tl_int64 MoveMapLinks::GetCounterFrequency() {
  TLSY::TLTimer* timer = WorldClockTimer();
  // 0 means that there is no timer, so a caller that turns counter values into seconds must test
  // for it before dividing.
  return timer ? timer->GetFrequency() : 0;
}

tl_uint64 MoveMapLinks::GetLocalMilliseconds() {
  // Whole milliseconds of local wall time; the division drops the rest. This does not come from
  // the runtime timer, so it should not be mixed with GetCounter values.
  return TLDateTime::GetLocalNow().GetTicks() / static_cast<tl_uint64>(TLDateTime::TicksPerMillisecond);
}

// ---- the event manager

bool MoveMapLinks::HasEventScript(FieldArea* area) {
  const FieldFlowHooks* hooks = GetFieldFlowHooks();
  return area && hooks && hooks->hasEventCommon && hooks->hasEventCommon(area);
}

void MoveMapLinks::StartMapEvents(FieldArea*) {
  // The map-start reset of the flag store, then the event scripts, then the manager's
  // map start.
  if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ClearSetB();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  // The flag reset above has already happened by now: it needs only the flag store, while the
  // scripts and the map start need the event manager.
  if (!man) return;
  EventManLoadScripts(man);
  EventManStartMap(man);
}

void MoveMapLinks::ReleaseEventScript(FieldArea* area) {
  const FieldFlowHooks* hooks = GetFieldFlowHooks();
  if (area && hooks && hooks->releaseEventCommon) hooks->releaseEventCommon(area);
}

bool MoveMapLinks::HasEventMan() { return ZarnEventMan::GetInstance() != nullptr; }

bool MoveMapLinks::HasMenuPause() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->tutorialPauseFlag != 0;
}

bool MoveMapLinks::HasGameData() { return GameDataMan::GetInstance() != nullptr; }

tl_uint32 MoveMapLinks::GetVisitWord() {
  const GameDataMan* data = GameDataMan::GetInstance();
  // The visit word is the game data's clear count. The casts here and in SetVisitWord keep the
  // bits, so a value that is read and written back is unchanged.
  return data ? static_cast<tl_uint32>(data->m_clearCount) : 0;
}

void MoveMapLinks::SetVisitWord(tl_uint32 word) {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->m_clearCount = static_cast<tl_int32>(word);
}

void MoveMapLinks::SetGuestRecord(bool guest, tl_uint8 summonByte) {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  // The summon byte counts only on the way in; leaving the guest role rewinds the record and
  // ignores it.
  if (guest) player->SetGuestRecord(summonByte);
  else player->RewindGuestRecord();
}

void MoveMapLinks::ConsumeGuestGoods() {
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  constexpr tl_int32 kGuestGoods = 111;
  constexpr tl_int32 kGoodsCategory = 0x40000000;
  constexpr tl_uint8 kInvadingGuest = 3;
  // One item is taken only from an invading guest whose use was marked beforehand. The mark by
  // itself, or another guest byte, costs nothing.
  if (player->guest.guestByte == kInvadingGuest && player->IsUseConsumeInvadeType != 0) {
    // The carried stock is tried first and the item box only when it holds none, so at most one
    // item goes. The two searches take their arguments in opposite order: id then category here,
    // category then id for the box.
    const tl_int32 carried = player->equipGameData.FindInventoryIndex(kGuestGoods, kGoodsCategory);
    if (carried >= 0) {
      player->equipGameData.ConsumeItem(carried, -1, true, false, true);
    } else if (RepositoryData* box = player->GetItemBox()) {
      const tl_int32 boxed = box->FindItemIndex(kGoodsCategory, kGuestGoods);
      if (boxed >= 0) box->AddQuantity(-1, boxed);
    }
  }
  // Cleared whether or not an item was found, so one marked use cannot be charged again by a later
  // call.
  player->IsUseConsumeInvadeType = 0;
}

void MoveMapLinks::SetEnding(tl_int32 kind) {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  constexpr tl_int32 kEndingChrType = 8;
  data->m_clearState = kind;
  // Only a request: the character type changes when ApplyPendingChrType runs and copies it into
  // the player's data.
  data->m_nextChrType = kEndingChrType;
}

void MoveMapLinks::ApplyPendingChrType() {
  GameDataMan* data = GameDataMan::GetInstance();
  // -1 stands for no request, so repeated calls change nothing until a new type is set.
  if (!data || data->m_nextChrType == -1) return;
  if (PlayerGameData* player = FindLocalPlayerGameData()) {
    player->param.ChrType = data->m_nextChrType;
    // A loaded slot's type stands in for the player data's at creation: it follows too.
    if (data->m_savedChrType >= 0) data->m_savedChrType = data->m_nextChrType;
  }
  // Reached with or without a local player, so the request lasts for one call only.
  data->m_nextChrType = -1;
}

void MoveMapLinks::ClearBloodStains() {
  GameDataMan* data = GameDataMan::GetInstance();
  if (!data) return;
  data->ClearOwnBloodStain();
  data->ClearSecondBloodStain();
  // The presence bytes are reset apart from the two records, so that neither stain counts as
  // present after its data has gone.
  data->m_ownBloodStainPresent = 0;
  data->m_secondBloodStainPresent = 0;
}

void MoveMapLinks::RemoveCycleItems() {
  if (PlayerGameData* player = FindLocalPlayerGameData()) player->equipGameData.RemoveItemsForNextCycle();
}

void MoveMapLinks::AddPlayTime(tl_float32 dt) {
  if (GameDataMan* data = GameDataMan::GetInstance()) data->UpdatePlayTime(dt);
}

bool MoveMapLinks::HasEventProxy() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->proxy;
}

void MoveMapLinks::ClearEventLoadPending() {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->loadPending = 0;
}

void MoveMapLinks::ClearEventMessagePending() {
  if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->messagePending = 0;
}

bool MoveMapLinks::AreEventsStopped() {
  const ZarnEventMan* man = ZarnEventMan::GetInstance();
  return man && man->debugPause;
}

void MoveMapLinks::SwitchActionPrompts() {
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->RequestChange();
}

bool MoveMapLinks::GetActionCandidate(tl_int32 index, tl_int32* entity, tl_int32* value) {
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  // There are two talk slots, 0 and 1. On a false answer entity and value are left as they were;
  // on a true one they receive the slot's talk id and help id, and both pointers must be valid.
  if (!prompts || index < 0 || index > 1) return false;
  const ZarnEventActManImp::TalkSlot& slot = prompts->GetTalkSlot(index);
  if (!slot.valid) return false;
  *entity = slot.talkId;
  *value = slot.helpId;
  return true;
}

bool MoveMapLinks::RequestActionButton(tl_int32 kind, tl_int32 entity, bool allowed, tl_int32 button,
                                       tl_int32 forced, tl_int32 suppressed) {
  ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  // The integer arguments are reduced to yes or no, so forced = 2 counts the same as 1. A missing
  // prompt manager answers false, as a refused request does.
  return prompts && prompts->RequestActionButton(255, kind, -1, entity, allowed ? 1 : 0, button, forced != 0,
                                                 suppressed != 0);
}

void MoveMapLinks::SetTalkPrompt(bool shown, tl_int32 value) {
  (void)value;
  if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->SetTalkPromptActive(shown);
}

void MoveMapLinks::SetTalkButton(bool pressed, tl_int32 talkId) {
  if (TalkManagerLink* talk = TalkLinks::GetTalkManager()) talk->SetTalkButton(pressed, talkId);
}

void MoveMapLinks::ClearActionIdPairs() {
  if (ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance()) prompts->ClearTalkSlots();
}

void MoveMapLinks::UpdateEvents(tl_float32 dt) {
  EventManUpdate(ZarnEventMan::GetInstance(), dt);
  // The event pages' support drawing, while the event manager exists.
  if (ZarnEventMan::GetInstance()) {
    if (ZarnDbgEvent* dbg = ZarnDbgEvent::GetInstance()) dbg->Draw();
  }
}

// The counterpart of UpdateEvents for stopped events: it calls EventManTick instead of
// EventManUpdate and draws no debug pages.
void MoveMapLinks::UpdateEventsStopped(tl_float32 dt) { EventManTick(ZarnEventMan::GetInstance(), dt); }

// The network-error functions go through their hooks' guards; any other is called as it
// stands.
void MoveMapLinks::CallEventFunction(const char* name) {
  if (!name) return;
  // Copied into a string so that the tests below compare the characters and not the pointers. They
  // are exact and case-sensitive; a name that differs in one letter falls through to the plain
  // call at the end.
  const std::string n = name;
  if (n == "OnLanCutError") return NS_ZARN::EventLuaHook_OnLanCutError();
  if (n == "OnNpServerSignOut") return NS_ZARN::EventLuaHook_OnNpServerSignOut(nullptr);
  if (n == "OnPartyChatError") return NS_ZARN::EventLuaHook_OnPartyChatError(nullptr);
  if (n == "OnFpsDisconnection") return NS_ZARN::EventLuaHook_OnFpsDisconnection();
  if (n == "OnFailedGetBlockNum") return NS_ZARN::EventLuaHook_OnFailedGetBlockNum();
  NS_ZARN::EventLuaHookCall(name);
}

void MoveMapLinks::RunReturnTitleWait() { NS_ZARN::EventLuaHook_ReturnTitleWait(); }

void MoveMapLinks::SetProxyReturning() {
  // The proxy is owned by the event manager's record and may be absent while the manager exists,
  // so both are tested.
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  if (man && man->proxy) man->proxy->SetReturning();
}

namespace {
ScriptGarbageTick g_aiGarbageTick = nullptr;
}  // namespace

void SetAiScriptGarbageTick(ScriptGarbageTick tick) { g_aiGarbageTick = tick; }

void MoveMapLinks::TickScriptGarbage(tl_int32 state, tl_float32 dt) {
  // State 0 is the event scripts' and state 1 the AI scripts'; any other value does nothing. The
  // AI tick is a function installed from outside and is skipped until it is set.
  if (state == 0) {
    EventManTickGarbage(dt);
  } else if (state == 1 && g_aiGarbageTick) {
    g_aiGarbageTick(dt);
  }
}

bool MoveMapLinks::GetEventFlag(tl_int32 id) { return ZarnEventFlagManImp::GetEventFlagOfStore(id); }

void MoveMapLinks::SetEventFlag(tl_int32 id, bool on) { ZarnEventFlagManImp::SetEventFlagOfStore(id, on); }

bool MoveMapLinks::IsEventFlagManReady() {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  return flags && flags->IsReady();
}

void MoveMapLinks::SetFrameScene(GameRend* renderer) {
  // The graphics manager keeps this renderer until ClearGameScene sets it to null, which has to
  // happen before the renderer is deleted.
  if (HgManImp* graphics = HgManImp::GetInstance()) graphics->SetGameRend(renderer);
}

void MoveMapLinks::CopyCamerasToRenderer(GameRend* renderer, ChrCam*) {
  const GameRendHooks* hooks = GetGameRendHooks();
  // Here, as in the height, focus and update calls below, only the table and the renderer are
  // tested. An installed table must fill those entries, whereas the ones tested by name may stay
  // null.
  if (hooks && renderer) hooks->copyCameras(renderer);
}

void MoveMapLinks::SetSoundListener(GameRend* renderer) {
  const GameRendHooks* hooks = GetGameRendHooks();
  ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance();
  tl_float32 matrix[16];
  // The matrix starts uninitialised, and the hook that fills it is asked last. A false answer
  // returns here, so unset values do not reach the sound system.
  if (!renderer || !sound || !hooks || !hooks->getCameraMatrix || !hooks->getCameraMatrix(renderer, matrix)) return;
  sound->SetSoundListenerMatrix(matrix);
}

void MoveMapLinks::SetRendererHeight(GameRend* renderer, tl_float32 height) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && renderer) hooks->setReflectionHeight(renderer, height);
}

void MoveMapLinks::SetRendererWorldDrawn(GameRend* renderer, bool drawn) {
  const GameRendHooks* hooks = GetGameRendHooks();
  // Drawing the world or not is handed to the renderer as its focus override.
  if (hooks && renderer) hooks->setFocusOverride(renderer, drawn);
}

void MoveMapLinks::UpdateRenderer(GameRend* renderer, tl_float32 dt) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && renderer) hooks->update(renderer, dt);
}

void MoveMapLinks::SetMapPartLighting(GameRend* renderer, ChrIns* character) {
  const GameRendHooks* hooks = GetGameRendHooks();
  // Only the renderer is tested; a null character is passed on to the hook as it is.
  if (hooks && hooks->setDrawParamTargets && renderer) hooks->setDrawParamTargets(renderer, character);
}

void MoveMapLinks::PushPointLightCommand(GameRend* renderer, tl_int32 typeMask) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && hooks->cullPointLights && renderer) hooks->cullPointLights(renderer, typeMask);
}

void MoveMapLinks::GiMapMakerSetArea(FieldArea* area) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && hooks->giMapSetArea) hooks->giMapSetArea(area);
}

void MoveMapLinks::GiMapMakerReleaseArea() {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && hooks->giMapReleaseArea) hooks->giMapReleaseArea();
}

void MoveMapLinks::UpdateGiMapMaker() {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && hooks->giMapUpdate) hooks->giMapUpdate();
}

void MoveMapLinks::SetEffectMode(tl_int32 mask) {
  // The effects table is fetched for each call and lives only in this condition, so a table
  // installed later is picked up at once.
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->requestDisplayMask) fx->requestDisplayMask(mask);
}

void MoveMapLinks::SetEffectsCamera(GameRend* renderer) {
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->setCamera && renderer) fx->setCamera(renderer);
}

void MoveMapLinks::ClearAllEffects() {
  if (const EffectsLayerHooks* fx = EffectsLayer(); fx && fx->deleteAllEffects) fx->deleteAllEffects();
}

void MoveMapLinks::ClearGameScene() {
  if (HgManImp* graphics = HgManImp::GetInstance()) graphics->SetGameRend(nullptr);
}

// The start menu's press (bit 14 of the second button word: Start, or the menu key) with
// the pad query's gates: no menu state, no item use or action press, saved characters,
// the player alive and free to act, no blocking timer and no talk.
bool MoveMapLinks::IsStartMenuPressed() {
  // The raw bit is read first because IsPadBit also holds back the press while the debug menu is
  // open and when Start belongs to its chord. The pad query below is asked only after that.
  if (!IsPadBit(1, 14)) return false;
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return false;
  DbgMapWalkPad pad(device);
  return PadQuery::IsMenuOpenPressed(pad);
}

bool MoveMapLinks::IsPromptSwitchPressed() {
  // Word 1, bit 12 is pad index (1 + 1) * 32 + 12 = 76. As with the start menu, the raw bit comes
  // first and the pad query's own conditions second.
  if (!IsPadBit(1, 12)) return false;
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return false;
  DbgMapWalkPad pad(device);
  return PadQuery::IsChangeArmStyleMulti(pad);
}

// Not while the debug menu over the game has the pad: the keys that drive the menu, and
// the chord that closes it (the left stick pressed in with Start), do not reach the world's
// start menu, cutscene skip or lock-on switch.
namespace {
// In the numbering of IsPadBit these are word 1, bit 14 (2 * 32 + 14 = 78) and word 0, bit 25 (32
// + 25 = 57).
constexpr tl_int32 kStartIndex = 78, kLeftStickIndex = 57;
}  // namespace

bool MoveMapLinks::IsPadBit(tl_int32 word, tl_int32 bit) {
  const DbgMenuMan* debugMenu = DbgMenuMan::GetInstance();
  // Reads as released, not as unknown, so steps that wait for a press simply see none while the
  // debug menu is open.
  if (debugMenu && debugMenu->IsOpen()) return false;
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return false;
  // The map-walk pad over the current user's device, for this one read. The in-play
  // steps count their button words from the map-walk range: the first word is bits 32 to
  // 63 (its bit 22, the lock-on switch, is bit 54), the second bits 64 to 95 (its bit 14,
  // the start menu and cutscene skip, is bit 78).
  DbgMapWalkPad pad(device);
  const tl_int32 index = (word + 1) * 32 + bit;
  // Start with the left stick pressed in (bit 57) is the debug menu's toggle, in the frame
  // it closes the menu too: it is not the world's Start.
  if (index == kStartIndex && pad.IsOn(kLeftStickIndex)) return false;
  return pad.IsOn(index);
}

namespace {
const FieldFlowHooks* g_fieldHooks = nullptr;
}  // namespace

void SetFieldFlowHooks(const FieldFlowHooks* hooks) { g_fieldHooks = hooks; }
const FieldFlowHooks* GetFieldFlowHooks() { return g_fieldHooks; }

tl_int32 MoveMapLinks::GetFloorCameraValue(ChrIns*) {
  // The character argument is not used: the hook answers for the player. -1 means that there is no
  // value.
  return g_fieldHooks && g_fieldHooks->getPlayerLockCamParamId ? g_fieldHooks->getPlayerLockCamParamId() : -1;
}

tl_int32 MoveMapLinks::FindBlockIndexByMapId(WorldRes* world, tl_int32 mapId) {
  // -1 is the answer for a missing table or world, so the result must be tested before it is used
  // as an index.
  return g_fieldHooks && world ? g_fieldHooks->findBlockIndex(world, mapId) : -1;
}

FieldArea* MoveMapLinks::CreateFieldArea(WorldRes* world, AreaInfoOwner* area, GameRend* renderer, tl_int32 startBlock,
                                         ChrCam* camera) {
  // Null when there is no table or no world. The other field calls accept that null area and do
  // nothing with it, so the step can go on without a field.
  return g_fieldHooks && world ? g_fieldHooks->create(world, area, renderer, startBlock, camera) : nullptr;
}

void MoveMapLinks::DestroyFieldArea(FieldArea* area) {
  if (g_fieldHooks && area) g_fieldHooks->destroy(area);
}

void MoveMapLinks::RequestFieldResources(FieldArea* area) {
  if (g_fieldHooks && area) g_fieldHooks->load(area);
}

bool MoveMapLinks::UpdateFieldResources(FieldArea* area, tl_float32 dt) {
  // True means that nothing is left to load. Without a field this is answered at once, because a
  // step waiting for false to turn true would otherwise not get past the load.
  return g_fieldHooks && area ? g_fieldHooks->updateResources(area, dt) : true;
}

void MoveMapLinks::UpdateBlockManagers(FieldArea* area, tl_float32 dt, bool step) {
  if (g_fieldHooks && area) g_fieldHooks->updateBlockManagers(area, dt, step);
}

bool MoveMapLinks::FindMapPoint(FieldArea* area, tl_int32 entityId, Vec4* position, Vec4* rotation) {
  return g_fieldHooks && area && g_fieldHooks->findPoint(area, entityId, position, rotation);
}

bool MoveMapLinks::AreBlockResourcesReady(FieldArea* area, tl_float32 dt) {
  // Each missing piece counts as ready for the same reason, and the hook is asked only when all of
  // them are there.
  return !g_fieldHooks || !g_fieldHooks->areBlocksReady || !area || g_fieldHooks->areBlocksReady(area, dt);
}

void MoveMapLinks::PlaceAtStartPoint(FieldArea* area, tl_int32 mapId, tl_int32 startPoint, Vec4* position,
                                     Vec4* rotation) {
  if (g_fieldHooks && g_fieldHooks->placeAtStartPoint && area) {
    // The hook takes the start point before the map id, the reverse of this method's own order.
    // Both are plain integers, so the compiler would not notice a swap. Position and rotation keep
    // the caller's values when the hook is missing.
    g_fieldHooks->placeAtStartPoint(area, startPoint, mapId, position, rotation);
  }
}

void MoveMapLinks::SetPlayerBlock(FieldArea* area, tl_int32 mapId, const Vec4& position) {
  if (g_fieldHooks && area) g_fieldHooks->setPlayerBlock(area, mapId, position);
}

tl_int32 MoveMapLinks::GetCurrentBlockMapId(FieldArea* area) {
  // -1 stands for no map here too, as when the field or the table is missing.
  return g_fieldHooks && area ? g_fieldHooks->getCurrentBlockMapId(area) : -1;
}

void MoveMapLinks::SwitchObjectsAround(const Vec4& from, const Vec4& direction, tl_float32 radius, tl_uint32 filter) {
  if (g_fieldHooks && g_fieldHooks->switchObjectsAround) g_fieldHooks->switchObjectsAround(from, direction, radius, filter);
}

void MoveMapLinks::StepWorldObjects(tl_float32 dt, tl_int32 mapId) {
  if (g_fieldHooks && g_fieldHooks->stepObjects) g_fieldHooks->stepObjects(dt, mapId);
}

bool MoveMapLinks::IsWorldObjectEndRequested() {
  return g_fieldHooks && g_fieldHooks->isObjectEndRequested && g_fieldHooks->isObjectEndRequested();
}

void MoveMapLinks::UpdateBackgroundReading(FieldArea* area, ChrIns* player) {
  // The reading follows the player's position, so without a player nothing is asked for.
  if (g_fieldHooks && area && player) g_fieldHooks->updateBackRead(area, GetPosition(player));
}

// Set to the address of a static object, so the links can be used before anyone has called
// SetMoveMapLinks.
MoveMapLinks* movemap_detail::g_linksInUse = &g_absentWorldLinks;

void MoveMapLinks::SendClientArrival() {
  // Arriving as a guest means asking the host for the shared items. This entry may be null, unlike
  // releaseLists and update, which are called below without a test.
  const MapItemHooks* items = GetMapItemHooks();
  if (items && items->requestItemList) items->requestItemList();
}

void MoveMapLinks::SetMultiplayerByte(bool on) {
  if (GameMan* game = GameMan::GetInstance()) game->multiplayer = on ? 1 : 0;
}

// The object is not owned. Whoever installs one must pass null before deleting it, which puts the
// fallback back in use.
void SetMoveMapLinks(MoveMapLinks* links) { movemap_detail::g_linksInUse = links ? links : &g_absentWorldLinks; }

namespace {
AiTargetBankUpdater g_targetBankUpdater = nullptr;
}  // namespace

void SetAiTargetBankUpdater(AiTargetBankUpdater updater) { g_targetBankUpdater = updater; }

void MoveMapLinks::UpdateAiTargetObservers() {
  if (g_targetBankUpdater) g_targetBankUpdater();
}

void MoveMapLinks::ReleaseMapItemLists() {
  if (const MapItemHooks* hooks = GetMapItemHooks()) hooks->releaseLists();
}

void MoveMapLinks::UpdateMapItems() {
  if (const MapItemHooks* hooks = GetMapItemHooks()) hooks->update();
}

// The path searches of the frame, after the map items.
void MoveMapLinks::StepNavigation() {
  PathSearchEnv* env = PathSearchEnv::GetInstance();
  // The scheduler hangs on the search environment, so a missing environment and a missing
  // scheduler both skip the frame's searches.
  if (PathSearchScheduler* scheduler = env ? env->GetScheduler() : nullptr) scheduler->Update();
}

void MoveMapLinks::UpdateBullets(tl_float32 dt) {
  if (const BulletManHooks* hooks = GetBulletManHooks()) hooks->update(dt);
}

void MoveMapLinks::SetBulletCamera(ChrCam* camera) {
  if (const BulletManHooks* hooks = GetBulletManHooks()) hooks->setCamera(camera);
}

void MoveMapLinks::UpdateDamage(tl_float32 dt) {
  if (const DamageManHooks* hooks = GetDamageManHooks()) hooks->update(dt);
}

namespace {
const PlayerCameraHooks* g_cameraHooks = nullptr;
}  // namespace

void SetPlayerCameraHooks(const PlayerCameraHooks* hooks) { g_cameraHooks = hooks; }
const PlayerCameraHooks* GetPlayerCameraHooks() { return g_cameraHooks; }

bool MoveMapLinks::CreatePlayerCamera(ChrCam** camera) {
  *camera = nullptr;
  // True without hooks means that the request is finished, not that a camera exists: the pointer
  // has been set to null above. A caller must test both, and the camera methods below that test
  // for null then do nothing.
  return g_cameraHooks ? g_cameraHooks->create(camera) : true;
}

void MoveMapLinks::DestroyPlayerCamera(ChrCam* camera) {
  if (g_cameraHooks && camera) g_cameraHooks->destroy(camera);
}

void MoveMapLinks::SetLockOnCamera(ChrCam* camera) {
  // A null camera is passed on here, unlike in most of the camera calls, so the hook has to accept
  // it.
  if (g_cameraHooks) g_cameraHooks->setLockOnCamera(camera);
}

bool MoveMapLinks::IsLockOnActive() {
  return g_cameraHooks && g_cameraHooks->isLockOnActive && g_cameraHooks->isLockOnActive();
}

void MoveMapLinks::SetLockOnAlternate(bool on) {
  if (g_cameraHooks && g_cameraHooks->setLockOnRequest) g_cameraHooks->setLockOnRequest(on);
}

void MoveMapLinks::MarkCameraReset(ChrCam* camera) {
  if (g_cameraHooks && camera) g_cameraHooks->markReset(camera);
}

void MoveMapLinks::UpdatePlayerCamera(ChrCam* camera, tl_float32 dt, ChrIns* focus, bool cameraInput) {
  // The focus character is not tested and may reach the hook as null; cameraInput is handed on
  // unchanged.
  if (g_cameraHooks && camera) g_cameraHooks->update(camera, dt, focus, cameraInput);
}

void MoveMapLinks::ApplyPlayerCamera(ChrCam* camera, GameRend* renderer) {
  if (g_cameraHooks && camera) g_cameraHooks->apply(camera, renderer);
}

namespace {
HudFeedHook g_hudFeed = nullptr;
const WorldHudHooks* g_worldHud = nullptr;
}  // namespace

void SetWorldHudHooks(const WorldHudHooks* hooks) { g_worldHud = hooks; }
const WorldHudHooks* GetWorldHudHooks() { return g_worldHud; }

void MoveMapLinks::CreateMenuManagerSingletons() {
  // This and the other HUD calls test each entry, so the table may be installed with only some of
  // them filled.
  if (g_worldHud && g_worldHud->createSingletons) g_worldHud->createSingletons();
}
void MoveMapLinks::DestroyMenuManagerSingletons() {
  if (g_worldHud && g_worldHud->destroySingletons) g_worldHud->destroySingletons();
}
void MoveMapLinks::CreateDamageDirIndicator() {
  if (g_worldHud && g_worldHud->createDamageDir) g_worldHud->createDamageDir();
}
void MoveMapLinks::DestroyDamageDirIndicator() {
  if (g_worldHud && g_worldHud->destroyDamageDir) g_worldHud->destroyDamageDir();
}
void MoveMapLinks::UpdateDamageDirIndicator(GameRend*, ChrCam* camera, tl_float32 dt) {
  // The renderer argument is not used; the indicator is updated from the camera and the frame time
  // alone.
  if (g_worldHud && g_worldHud->updateDamageDir) g_worldHud->updateDamageDir(camera, dt);
}

void SetHudFeedHook(HudFeedHook hook) { g_hudFeed = hook; }
HudFeedHook GetHudFeedHook() { return g_hudFeed; }

// The HUD option: the option data's byte; shown while no option block exists.
tl_uint8 MoveMapLinks::GetHudDisplayByte() {
  const OptionData* options = FindOptionData();
  return options ? options->bytes[OptionData::kHudVisible] : 1;
}

void MoveMapLinks::FeedHudRecords(ChrCam* camera) {
  if (g_hudFeed) g_hudFeed(camera);
}

void MoveMapLinks::SetImageFilterMode(GameRend* renderer, tl_int32 mode) {
  const GameRendHooks* hooks = GetGameRendHooks();
  if (hooks && hooks->setImageFilterMode && renderer) hooks->setImageFilterMode(renderer, mode);
}

void MoveMapLinks::SetLockOnFloorValue(ChrCam* camera, tl_int32 id) {
  // The camera is not tested here, so the hook must cope with null. The id goes through unchanged,
  // including the -1 that GetFloorCameraValue gives when it has no value.
  if (g_cameraHooks) g_cameraHooks->setLockCamParamId(camera, id);
}

}  // namespace NS_ZARN

namespace NS_ZARN {

void MoveMapLinks::PublishOnlineStatus(ChrIns* player, FieldArea* area) {
  GameOnlineGate* online = GetGameOnlineGate();
  // Without an online gate there is nobody to tell, and without a player there is no position to
  // send.
  if (!online || !player) return;
  OnlinePlayerStatus status;
  const Vec4 at = GetPosition(player);
  status.position[0] = at.x;
  status.position[1] = at.y;
  status.position[2] = at.z;
  // The field's current block is preferred; the character's own map id is used only when there is
  // no field area.
  status.mapUid = area ? GetCurrentBlockMapId(area) : GetCharacterMapId(player);
  GameDataMan* data = GameDataMan::GetInstance();
  // Type, covenant and level keep the defaults of the status record when no local player data
  // exists; the position and the map are still sent.
  if (PlayerGameData* local = data ? data->GetLocalPlayerGameData() : nullptr) {
    status.chrType = local->param.ChrType;
    status.vowType = local->param.VowType;
    status.level = local->param.SoulLv;
  }
  online->PublishPlayerStatus(status);
}

}  // namespace NS_ZARN

// ---- the services the in-world step reaches beyond the hook tables above

namespace NS_ZARN {

namespace {

// The entries of this table are tested one by one where they are used, so it may be filled in
// part.
const WorldFlowServices* g_flowServices = nullptr;

// The text stays until the next ask of the same kind (main thread only).
const tl_wchar* KeepText(std::u16string& buffer, const MsgText& text) {
  buffer.clear();
  // An empty text returns a literal and not the buffer, so the result is never null. Other results
  // point into the caller's buffer and change with the next call that passes the same one.
  if (!text) return u"";
  for (tl_size i = 0, n = text.Length(); i < n; ++i) buffer.push_back(text.At(i));
  return buffer.c_str();
}

}  // namespace

void SetWorldFlowServices(const WorldFlowServices* services) { g_flowServices = services; }
const WorldFlowServices* GetWorldFlowServices() { return g_flowServices; }

// A plain mark kept in the links object itself, so replacing the object through SetMoveMapLinks
// does not carry it over.
void MoveMapLinks::SetMapTransitionMark(bool on) { transitionMark_ = on; }
bool MoveMapLinks::IsMapTransitionMarked() { return transitionMark_; }

void MoveMapLinks::UseHostFlagStore(bool host) {
  // Bank 1 is the host's and bank 0 the guest's; flags read or written after this call depend on
  // the choice.
  if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->SelectFlagBank(host ? 1 : 0);
}

tl_int32 MoveMapLinks::GetCurrentMapId(FieldArea* area) {
  return area && g_flowServices && g_flowServices->getAreaMapId ? g_flowServices->getAreaMapId(area) : -1;
}

bool MoveMapLinks::IsModelReady(ChrIns* chr) {
  // A missing character, table or entry counts as ready, so a wait for the model ends at once when
  // there is nothing to wait for.
  return !chr || !g_flowServices || !g_flowServices->isModelReady || g_flowServices->isModelReady(chr);
}

bool MoveMapLinks::HasSpecialEffect(ChrIns* chr, tl_int32 effectId) {
  // The opposite default to IsModelReady: an effect that cannot be looked up counts as not
  // present.
  return chr && g_flowServices && g_flowServices->hasSpecialEffect && g_flowServices->hasSpecialEffect(chr, effectId);
}

bool MoveMapLinks::HasActionFlag22(ChrIns* chr) {
  return chr && g_flowServices && g_flowServices->hasActionFlag && g_flowServices->hasActionFlag(chr, 22);
}

bool MoveMapLinks::IsPlayingEventAnimation(ChrIns* chr) {
  return chr && g_flowServices && g_flowServices->isPlayingEventAnimation &&
         g_flowServices->isPlayingEventAnimation(chr);
}

bool MoveMapLinks::IsActionIdle(ChrIns* chr) {
  // Idle is the default, again because steps wait for it; a missing character must not hold them
  // up.
  return !chr || !g_flowServices || !g_flowServices->isActionIdle || g_flowServices->isActionIdle(chr);
}

bool MoveMapLinks::TakeCameraResetRequest(ChrIns* chr) {
  return chr && g_flowServices && g_flowServices->takeCameraResetRequest &&
         g_flowServices->takeCameraResetRequest(chr);
}

bool MoveMapLinks::GetReplayKeptPoints(ChrIns* chr, Vec4* position, Vec4* angles) {
  // Both output pointers are required, and nothing is written unless the hook is reached.
  return chr && position && angles && g_flowServices && g_flowServices->getReplayKeptPoints &&
         g_flowServices->getReplayKeptPoints(chr, position, angles);
}

void MoveMapLinks::ResetAreaChangeRecord() {
  if (TendencyManImp* tendency = TendencyManImp::GetInstance()) tendency->Reset();
}

void MoveMapLinks::ClearFlagsForNewCycle() {
  if (ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance()) flags->ClearAllKeeping6000();
}

tl_int32 MoveMapLinks::GetRequestWord() {
  const EventPlayState* state = EventPlayState::GetInstance();
  // 0 is also what a missing play state gives, so it cannot be told apart from a stored 0.
  return state ? state->playState : 0;
}

void MoveMapLinks::SetRequestWord(tl_int32 word) {
  if (EventPlayState* state = EventPlayState::GetInstance()) state->playState = word;
}

void MoveMapLinks::CloseLoadingScreenState() {
  // Reading and writing are needed together, so one missing entry skips the whole step.
  if (!g_flowServices || !g_flowServices->getLoadingScreenState || !g_flowServices->setLoadingScreenState) return;
  const tl_int32 state = g_flowServices->getLoadingScreenState();
  // States 0, 3 and 4 are left alone; any other, such as 1, is moved to 3. Calling this again is
  // harmless, since the state is then already 3.
  if (state != 0 && state != 3 && state != 4) g_flowServices->setLoadingScreenState(3);
}

// The local player's record (the ranking detail's copy is the menus'; without one there
// is nothing to print).
bool MoveMapLinks::GetPlayerStatus(bool ranking, PlayerStatusValues* out) {
  // The ranking copy is not served from here, so that request answers false and leaves out
  // untouched, as a missing player does.
  if (ranking || !out) return false;
  PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return false;
  // Static because out->name points into it. The pointer holds until the next call, so a caller
  // that needs the name for longer must copy it.
  static std::u16string name;
  name.clear();
  // Ends at the first zero or at the end of the array, so a name that fills the whole field
  // without a terminator is still read within bounds.
  for (tl_uint16 c : player->param.Name) {
    if (!c) break;
    name.push_back(static_cast<char16_t>(c));
  }
  const PlayerParamRecord& p = player->param;
  out->name = name.c_str();
  out->covenant = p.VowType;
  // Seven covenants have a counter. Type 7 or above would index past the ones used here, so it is
  // given 0.
  out->covenantCounter = p.VowType < 7 ? p.VowPoint[p.VowType] : 0;
  // Tags 8 to 18 by their names: "pcVitality", "pcWill", "pcEndur", "pcStrength",
  // "pcDexter", "pcDurability", "pcIntellect", "pcForce", "pcLuck", "pcHeroic" (the
  // humanity) and "pcLevel".
  const tl_int32 attributes[11] = {p.vitality,   p.willpower, p.endurance, p.strength, p.dexterity, p.durability,
                                   p.magic,      p.faith,     p.luck,      p.humanity, p.SoulLv};
  // The order of the array fixes which message tag each value belongs to, so a new attribute
  // cannot be put in the middle without shifting the tags after it.
  for (tl_int32 i = 0; i < 11; ++i) out->attributes[i] = attributes[i];
  // "pcHP", "pcMP", "pcStamina", "pcMaxMp"; "pcMaxHp", "pcMaxStamina"; "souls".
  const tl_int32 slotWords[4] = {p.Hp, p.Mp, p.Sp, p.MaxMp};
  for (tl_int32 i = 0; i < 4; ++i) out->slotWords[i] = slotWords[i];
  out->trackedWords[0] = p.MaxHp;
  out->trackedWords[1] = p.MaxSp;
  out->word56 = p.Soul;
  EquipGameData& equip = player->equipGameData;
  // Quick slots are not packed together: if slot 2 is empty, the item of slot 3 still goes to
  // index 3.
  for (tl_int32 i = 0; i < 5; ++i) {
    const tl_int32 index = equip.GetSlotInventoryIndex(EquipGameData::kFirstQuickSlot + i);
    const InventoryEntry* entry = index >= 0 ? equip.GetInventoryEntry(index) : nullptr;
    // An empty slot leaves its three output words as the caller set them, so out must come in with
    // its empty values already in place.
    if (!entry || entry->itemId < 0) continue;
    out->itemIds[i] = entry->itemId;
    out->itemCategories[i] = static_cast<tl_uint32>(entry->category);
    out->itemThirdWords[i] = entry->quantity;
  }
  return true;
}

// A tag without a buffer of its own keeps the text it is given: the gate keeps a copy per
// tag, so that the texts the getters hand out (one buffer each, reused) stay as written.
void MoveMapLinks::SetTagText(tl_int32 tag, const tl_wchar* text) {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  // A map keeps its entries in place when others are added, so the pointers given out for earlier
  // tags stay good. A vector could move the strings and break them.
  static std::map<tl_int32, std::u16string> kept;
  std::u16string& copy = kept[tag];
  copy = text ? text : u"";
  // Has to follow each change of the copy: a longer text may move the string's storage, and the
  // tag manager would still hold the old address.
  tags->SetTagText(tag, copy.c_str());
}

void MoveMapLinks::SetTagNumber(tl_int32 tag, tl_int32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagValue(tag, value);
}

void MoveMapLinks::SetTagInt(tl_int32 tag, tl_int32 value) {
  // This and the float setter pass -1 as their first argument, which SetTagNumber's call does not
  // have; the three go to different functions of the tag manager.
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagInt(-1, tag, value);
}

void MoveMapLinks::SetTagFloat(tl_int32 tag, tl_float32 value) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagFloat(-1, tag, value);
}

const tl_wchar* MoveMapLinks::GetItemNameText(tl_int32 itemId) {
  static std::u16string buffer;
  const MsgMan* messages = MsgMan::GetInstance();
  // Id -1 means no item and gives an empty text. Names and infos have a buffer each, so one of
  // both can be held at the same time, but two names cannot: the second call overwrites the first.
  return messages && itemId != -1 ? KeepText(buffer, messages->GetItemName(itemId)) : u"";
}

const tl_wchar* MoveMapLinks::GetItemInfoText(tl_int32 itemId) {
  static std::u16string buffer;
  const MsgMan* messages = MsgMan::GetInstance();
  return messages && itemId != -1 ? KeepText(buffer, messages->GetItemInfo(itemId)) : u"";
}

void MoveMapLinks::SetWorldSoundRunning() {
  if (g_flowServices && g_flowServices->setWorldSoundPlayAllowed) g_flowServices->setWorldSoundPlayAllowed(1);
}

void MoveMapLinks::SetSoundArea(tl_int32 area) {
  if (ZarnSoundSystem* sound = ZarnSoundSystem::GetInstance()) {
    // The sound system takes a byte, so anything outside 0 to 255 becomes 255 before the cast: -1
    // and 300 both give 255, while 16 stays 16. Without the test, 300 would wrap to 44 and name
    // another area.
    sound->RequestAreaSound(static_cast<tl_uint8>(area < 0 || area > 255 ? 255 : area));
  }
}

void MoveMapLinks::StopAllSound() { ZarnSoundSystem::StopAllSoundCues(); }

bool MoveMapLinks::HasFileIoError() {
  const FileMan* files = FileMan::GetInstance();
  // A missing file manager counts as no error.
  return files && files->HasReadError();
}

}  // namespace NS_ZARN
