#include "Source/EventWorld/EventConditionWorldLinks.h"

#include <cmath>

#include "Source/Event/EventConditionLinks.h"
#include "Source/EventWorld/EventEntityLookups.h"
#include "Source/Ai/AiThink.h"
#include "Source/AiChr/ChrAiTargeting.h"
#include "Source/Ai/TargetCharaAccessor.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Field/ObjLinks.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Field/WorldRes.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadMan.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameRule/TeamRelation.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Field/WorldFeatureSeams.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Sound/ZarnSoundSystem.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

Vec4 FromArray(const tl_float32 v[4], tl_float32 w) { return {v[0], v[1], v[2], w}; }

ChrIns* LocalPlayerChr() {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->localPlayer : nullptr;
}

// The character's action control (null without a controller or one).
ActionCtrl* ActionOf(const ChrIns* chr) {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  return ctrl ? ctrl->actionCtrl : nullptr;
}

// A kept effect's handle to the backend's (-1 for none or one out of range).
tl_int32 KeptBackendHandle(tl_uint32 handle) {
  return handle != 0 && handle <= 0x7FFFFFFFu ? static_cast<tl_int32>(handle - 1u) : -1;
}

bool KeptFiniteRows(const tl_float32 rows[12]) {
  for (tl_int32 i = 0; i < 12; ++i) {
    if (!std::isfinite(rows[i])) return false;
  }
  return true;
}

// A placement at the position turned about the up axis to face along the axis's ground
// part (no turn for none); the backend's translation is in the last column.
AttachMatrix KeptPlacement(const Vec4& position, const Vec4& axisZ) {
  AttachMatrix m = AttachMatrix::Translation(position.x, position.y, position.z);
  const tl_float32 len = std::sqrt(axisZ.x * axisZ.x + axisZ.z * axisZ.z);
  if (std::isfinite(len) && len > 1e-6f) {
    const tl_float32 sn = axisZ.x / len, c = axisZ.z / len;
    m.m[0] = c, m.m[2] = sn;
    m.m[8] = -sn, m.m[10] = c;
  }
  return m;
}

tl_uint32 SpawnKeptEffect(tl_int32 effectId, const AttachMatrix& at) {
  AttachFxBackend* fx = GetAttachFxBackend();
  if (!fx || !std::isfinite(at.X()) || !std::isfinite(at.Y()) || !std::isfinite(at.Z())) return 0u;
  const tl_int32 handle = fx->SpawnEffect(effectId, at);
  return handle >= 0 ? static_cast<tl_uint32>(handle) + 1u : 0u;
}

bool IsAlive(const ChrIns* chr) { return chr && chr->hp > 0 && !(chr->GetEntry() && chr->GetEntry()->IsDead()); }

// The character stands on a collision part with the hit's entity id (the floor part its
// physics body finds).
bool StandsOnHit(const ChrIns* chr, tl_int32 hitEntityId) {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  const ChrPhysicsChara* body = ctrl ? ctrl->havokChara : nullptr;
  const HitIns* part = body ? static_cast<const HitIns*>(body->FindFloorHitPart()) : nullptr;
  return part && part->GetInfo().GetEventEntityId() == hitEntityId;
}

// Some character of the active blocks or of the player list passes the test.
template <class Test>
bool AnyWorldChr(Test test) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return false;
  for (tl_int32 b = 0; b < man->activeBlockCount; ++b) {
    const WorldBlockChr* block = man->activeBlocks[b];
    for (tl_int32 i = 0; block && i < block->chrs.count; ++i) {
      if (test(block->chrs.GetChr(i))) return true;
    }
  }
  for (tl_int32 i = 0; man->players.entries && i < man->players.count; ++i) {
    if (test(man->players.entries[i].chr)) return true;
  }
  return false;
}

class WorldConditionLinks : public EventConditionLinks {
 public:
  Chr GetChr(tl_int32 entityId) override {
    Chr out;
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return out;
    out.exists = true;
    out.hp = chr->hp;
    out.maxHp = chr->maxHp;
    out.dead = chr->GetEntry() && chr->GetEntry()->IsDead();
    out.chrType = chr->GetChrType();
    out.playingEventAnimation = chr->IsPlayingEventAnimation();
    tl_float32 v[4];
    chr->GetPosition(v);
    out.position = FromArray(v, 1.0f);
    chr->GetFrontDirection(v);
    out.front = FromArray(v, 0.0f);
    tl_float32 m[12];
    chr->GetRotationMatrix(m);
    out.axisZ = {m[2], m[6], m[10], 0.0f};
    out.handle = chr->GetHandle();
    out.killerHandle = chr->killerHandle;
    // Its background reading is done once its manager entry is active in the world.
    out.backReadReady = chr->GetEntry() && chr->GetEntry()->state == WorldChrEntry::kStateActive;
    out.manipulatorState6 = chr->ManipulatorStateIs6();
    // The message its action machines post to the events (-1 none).
    if (const ActionCtrl* action = ActionOf(chr)) out.eventMsgId = action->flags.messageId;
    // The AI: its targeting system's total state and its top target's event entity id.
    if (AiThink* think = GetAiThinkOfChrIns(chr)) {
      out.hasAiData = true;
      const TargetingSystem* targeting = GetTargetingSystemOf(think);
      out.alertState = targeting ? targeting->GetTotalState() : -1;
      const ITargetCharaAccessor* top = targeting ? targeting->GetTopTarget() : nullptr;
      const WorldChrManImp* man = WorldChrManImp::GetInstance();
      const ChrIns* target = top && man ? man->GetChrInsByHandle(top->GetHandle()) : nullptr;
      out.aiTargetId = target ? target->GetEventEntityId() : -1;
    }
    return out;
  }

  bool GetChrTurnAnim(tl_int32 entityId, tl_int32 animId, TurnAnim* out) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
    const AnimCtrl* anim = ctrl ? ctrl->animCtrl : nullptr;
    if (!anim) return false;
    out->slotActive = chr->IsPlayingEventAnimation();
    out->localTime = anim->GetLocalTimeOfAnim(animId);
    out->duration = anim->GetAnimDuration(animId);
    out->running = out->slotActive && out->localTime >= 0.0f && out->localTime < out->duration;
    return true;
  }

  Vec4 PlaceOnChrGround(tl_int32 entityId, const Vec4& point) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return point;
    const tl_float32 in[4] = {point.x, point.y, point.z, point.w};
    tl_float32 out[4];
    chr->AdjustPointToFloorSurface(in, out);
    return {out[0], out[1], out[2], out[3]};
  }
  bool GetChrRotationAngles(tl_int32 entityId, tl_float32 out[4]) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
    if (!ctrl) return false;
    const Vec4 a = ctrl->GetAngles();
    out[0] = a.x;
    out[1] = a.y;
    out[2] = a.z;
    out[3] = a.w;
    return true;
  }

  void SetChrRotationAngles(tl_int32 entityId, const tl_float32 angles[4]) override {
    if (ChrIns* chr = FindChrInsByEntityId(entityId)) chr->SetRotationAngles(angles);
  }

  bool PlayChrEventAnimation(tl_int32 entityId, tl_int32 animId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    chr->PlayEventAnimation(animId, 0);
    return true;
  }

  bool ChrHasSpEffect(tl_int32 entityId, tl_int32 effectId) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    const SpecialEffect* list = chr ? chr->GetSpecialEffect() : nullptr;
    return list && list->HasEntryWithId(effectId);
  }

  bool GetChrReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return false;
    tl_float32 m[12];
    chr->GetRotationMatrix(m);
    *axisZ = {m[2], m[6], m[10], 0.0f};
    if (dummyPoly >= 0) chr->GetDummyPolyMatrix(dummyPoly, m);
    *position = {m[3], m[7], m[11], 1.0f};
    return true;
  }

  Obj GetObj(tl_int32 entityId) override {
    Obj out;
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return out;
    out.exists = true;
    out.hp = static_cast<tl_int16>(obj->GetHp());
    out.destroyed = obj->IsBroken();
    out.animId = obj->GetAnimId();
    out.animPlaying = (obj->GetByteC() & ObjIns::kAnimAdvanced) != 0;
    const Mtx34& t = obj->GetPosRot();
    out.position = {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
    out.axisZ = {t.m[0][2], t.m[1][2], t.m[2][2], 0.0f};
    return out;
  }

  // The local player's own data: its lantern slot (attachment kind 12, key 0), the
  // starting class and soul level of its game data, its covenant and its blocking state.
  LocalPlayer GetLocalPlayer() override {
    LocalPlayer out;
    ChrIns* player = LocalPlayerChr();
    if (!player) return out;
    out.exists = true;
    const SpecialEffect* list = player->GetSpecialEffect();
    out.blockingState = list && list->HasActiveState(185);
    const AttachSysSlotBaseImpl* lantern = player->attachSys.FindSlot(12, 0);
    out.lanternMode = lantern && (static_cast<const ChrLanternSlot*>(lantern)->flags & 0x10) != 0;
    out.covenant = player->GetVowType();
    if (const PlayerGameData* data = player->GetPlayerGameData()) {
      out.archeType = data->param.ArcheType;
      out.soulLevel = data->param.SoulLv;
    }
    return out;
  }

  // Possession in the local player's game data: the inventory, then (itemBox) the item
  // box. A category key of -1 (an unknown category kind) names no item: the empty
  // entries of both stores carry key -1 and must not count as held.
  bool HasItem(tl_uint32 categoryKey, tl_int32 itemId, bool itemBox) override {
    ChrIns* player = LocalPlayerChr();
    PlayerGameData* data = player ? player->GetPlayerGameData() : nullptr;
    if (!data || categoryKey == 0xFFFFFFFFu) return false;
    const tl_int32 category = static_cast<tl_int32>(categoryKey);
    if (data->equipGameData.FindInventoryIndex(itemId, category) >= 0) return true;
    const RepositoryData* box = itemBox ? data->GetItemBox() : nullptr;
    return box && box->FindItemIndex(category, itemId) >= 0;
  }

  tl_uint32 GetClearCount() override {
    const GameDataMan* data = GameDataMan::GetInstance();
    return data ? static_cast<tl_uint32>(data->m_clearCount) : 0;
  }

  tl_int32 GetOnlineMode() override {
    const GameMan* game = GameMan::GetInstance();
    return game ? game->onlineMode : 0;
  }

  // The cutscene step's playing flag (false when the cutscene steps are not linked).
  bool IsRemoPlaying() override {
    const WorldStepHooks* steps = GetWorldStepHooks();
    return steps && steps->isInRemo && steps->isInRemo();
  }

  bool IsMultiplayHost() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsMultiplayHost();
  }
  bool IsMultiplayClient() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session && session->IsMultiplayClient();
  }

  // The object's reference at its dummy polygon when the id is not negative and its model
  // has that dummy; else its own position and orientation.
  bool GetObjReference(tl_int32 entityId, tl_int32 dummyPoly, Vec4* position, Vec4* axisZ) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    if (!obj) return false;
    const Mtx34& t = obj->GetPosRot();
    *position = {t.m[0][3], t.m[1][3], t.m[2][3], 1.0f};
    *axisZ = {t.m[0][2], t.m[1][2], t.m[2][2], 0.0f};
    Mtx44 m;
    if (dummyPoly >= 0 && GetObjLinks().GetDmyPolyMatrix(obj->GetInstances().model, dummyPoly, &m)) {
      *position = {m.m[3][0], m.m[3][1], m.m[3][2], 1.0f};
      *axisZ = {m.m[2][0], m.m[2][1], m.m[2][2], 0.0f};
    }
    return true;
  }

  // ---- effects kept by handle, through the attach slots' effect backend (none without a
  // backend). A handle is the backend's handle plus one (0: none was made).
  tl_uint32 SpawnObjEffectKept(tl_int32 entityId, tl_int32 dummyPoly, tl_int32 effectId) override {
    Vec4 position, axisZ;
    if (effectId < 0 || !GetObjReference(entityId, dummyPoly, &position, &axisZ)) return 0u;
    return SpawnKeptEffect(effectId, KeptPlacement(position, axisZ));
  }
  tl_uint32 SpawnPlayerEffectKept(tl_int32 effectId, const tl_float32 rows[12]) override {
    if (effectId < 0 || !rows || !KeptFiniteRows(rows)) return 0u;
    return SpawnKeptEffect(effectId, AttachMatrix::FromRows34(rows));
  }
  bool IsEffectLive(tl_uint32 handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = KeptBackendHandle(handle);
    return fx && h >= 0 && fx->ResolveEffect(h) == h;
  }
  void MoveEffect(tl_uint32 handle, const tl_float32 rows[12]) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = KeptBackendHandle(handle);
    if (fx && h >= 0 && rows && KeptFiniteRows(rows)) fx->SetEffectTransform(h, AttachMatrix::FromRows34(rows));
  }
  // The flame that goes out stops emitting; what it has emitted burns out.
  void StopEffect(tl_uint32 handle) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    const tl_int32 h = KeptBackendHandle(handle);
    if (fx && h >= 0) fx->StopEmission(h);
  }

  tl_int32 CollectObjDummyPolys(tl_int32 entityId, tl_int32 first, tl_int32 last, Vec4* out,
                                tl_int32 capacity) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    return obj ? GetObjLinks().CollectDmyPolyPositions(obj->GetInstances().model, first, last, out, capacity) : 0;
  }

  tl_int32 GetPlayerCount() override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (!man || !man->players.entries) return 0;
    tl_int32 n = 0;
    for (tl_int32 i = 0; i < man->players.count; ++i) n += man->players.entries[i].chr ? 1 : 0;
    return n;
  }

  bool GetPlayerPosition(tl_int32 index, Vec4* out) override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (!man || !man->players.entries) return false;
    for (tl_int32 i = 0; i < man->players.count; ++i) {
      ChrIns* chr = man->players.entries[i].chr;
      if (!chr || index-- > 0) continue;
      tl_float32 v[4];
      chr->GetPhysicsPosition(v);
      *out = FromArray(v, 1.0f);
      return true;
    }
    return false;
  }

  tl_int32 GetPlayerChrType(tl_int32 index) override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (!man || !man->players.entries) return -1;
    for (tl_int32 i = 0; i < man->players.count; ++i) {
      ChrIns* chr = man->players.entries[i].chr;
      if (!chr || index-- > 0) continue;
      return chr->GetChrType();
    }
    return -1;
  }

  tl_int32 GetPlayerEntityId(tl_int32 index) override {
    const ChrIns* chr = PresentPlayer(index);
    return chr ? chr->GetEventEntityId() : -1;
  }

  // The player-data type word of the local player's record while it is a guest (a
  // session client) and of every remote data slot in use.
  tl_int32 CountSessionPlayersOfType(tl_int32 type) override {
    GameDataMan* data = GameDataMan::GetInstance();
    if (!data) return 0;
    tl_int32 count = 0;
    const PlayerGameData* local = data->GetLocalPlayerGameData();
    if (local && IsMultiplayClient() && local->param.InvadeType == type) ++count;
    for (tl_int32 i = 0; i < GameDataMan::kRemoteSlots; ++i) {
      const PlayerGameData* remote = data->GetRemoteState(i) != 0 ? data->GetRemotePlayerGameData(i) : nullptr;
      if (remote && remote->param.InvadeType == type) ++count;
    }
    return count;
  }
  // Voices are sound type 7 of the game's sound layer (none while its library is off): at
  // the speaker when it is found, else without a position; a cue's stop and stopped test
  // go through the field's sound backend.
  tl_uint32 StartVoice(tl_int32 voiceId, tl_int32 speakerEntityId) override {
    if (!ZarnSoundSystem::GetInstance() || ZarnSoundSystem::IsSoundOff() || voiceId < 0) return 0;
    const Chr speaker = speakerEntityId > 0 ? GetChr(speakerEntityId) : Chr();
    if (speaker.exists) return PlaySoundById(kVoiceSoundType, voiceId, speaker.position, nullptr).cue;
    return GetMenuManLinks().CreateSoundHandleFromCategoryId(kVoiceSoundType, voiceId).GetCue().GetId();
  }
  bool IsVoiceStopped(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    return cue == 0 || !sound || sound->IsStopped(WorldSoundHandle{cue, 0});
  }
  void StopVoice(tl_uint32 cue) override {
    WorldSoundBackend* sound = GetWorldSoundBackend();
    if (cue != 0 && sound) sound->Stop(WorldSoundHandle{cue, 0});
  }
  static constexpr tl_int32 kVoiceSoundType = 7;

  // The event-action record's current value is the event mode of the character's event
  // command record.
  bool GetChrEventActionValue(tl_int32 entityId, tl_int32* value) override {
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    const ChrEventCommand* cmd = chr ? chr->GetEventCommand() : nullptr;
    if (!cmd) return false;
    *value = cmd->mode;
    return true;
  }
  // The command goes into the command word of the index of the character's action control.
  void KeepChrCommand(tl_int32 entityId, tl_int32 commandId, tl_int32 commandIndex) override {
    ActionCtrl* action = ActionOf(FindChrInsByEntityId(entityId));
    if (action && commandIndex >= 0 && commandIndex <= 3) action->flags.commandIds[commandIndex] = commandId;
  }

  bool GetTalkParamRow(tl_int32 rowId, tl_int32* messageId, tl_int32* voiceId) override {
    if (rowId < 0) return false;
    const SoloRow row = SoloFindRow(kSoloTalkParam, rowId);
    if (!row) return false;
    *messageId = row.S32(0x00, -1);
    *voiceId = row.S32(0x04, -1);
    return true;
  }

  // The menu manager's own states (0-499), its flags and dialogs. The two words after
  // them that the talk lines write are the menu manager's talk display: value 502 is the
  // talk message id and the low byte of value 503 the next-page icon byte, which the
  // talk window shows and clears once a frame (so a line writes them every frame it is
  // up); the links' table keeps what was last written there too (the words as the talk
  // lines asked for them, whatever the window has consumed). Other words beyond the
  // states stay in the links' table.
  void SetMenuStateValue(tl_int32 index, tl_int32 value) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (menu && index >= 0 && index < MenuMan::kStates) {
      menu->SetState(index, value);
      return;
    }
    if (menu && index == kTalkMessageValue) menu->SetTalkMessage(value, menu->GetTalkIconEnable());
    if (menu && index == kTalkIconValue) menu->SetTalkMessage(menu->GetTalkMsgId(), value & 0xFF);
    EventConditionLinks::SetMenuStateValue(index, value);
  }
  tl_int32 GetMenuStateValue(tl_int32 index) override {
    const MenuMan* menu = MenuMan::GetInstance();
    if (menu && index >= 0 && index < MenuMan::kStates) return menu->GetState(index);
    if (menu && index == kTalkMessageValue) return menu->GetTalkMsgId();
    if (menu && index == kTalkIconValue) return menu->GetTalkIconEnable() & 0xFF;
    return EventConditionLinks::GetMenuStateValue(index);
  }
  static constexpr tl_int32 kTalkMessageValue = 502;
  static constexpr tl_int32 kTalkIconValue = 503;
  tl_uint32 GetMenuStateFlags() override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu ? menu->GetMenuStateFlags() : 0;
  }
  bool IsMenuOrDialogOpen() override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->IsMenuOrDialogOpen();
  }
  void CloseGeneralDialog() override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseGeneralDialog();
  }
  // The scripts' questions are the general message dialog: the message from the dialog
  // texts with the layout pair's two buttons, requested as the kind's dialog type (its
  // answer reset to -1); the yes/no and the selection conditions read its answer (1 the
  // first button, 2 the second, 0 cancelled; -1 while it is open or without the menus).
  void OpenGeneralDialog(tl_int32 messageId, tl_int32 layoutA, tl_int32 layoutB, tl_int32 kind) override {
    EventConditionLinks::OpenGeneralDialog(messageId, layoutA, layoutB, kind);
    if (!MenuMan::GetInstance()) return;
    GenDlgCtrl& dialog = GenDlgCtrl::Get();
    dialog.SetMessage(messageId, layoutA, layoutB);
    dialog.RequestDialog(kind);
  }
  tl_int32 GetYesNoDialogResult() override { return DialogAnswer(); }
  // The selection menu opens the same dialog from the style (the layout pair) and the kind.
  void OpenSelectDialog(tl_int32 style, tl_int32 kind, tl_int32 messageId) override {
    const tl_int32 layoutA = style == 0 ? 3 : style == 1 ? 1 : 0;
    const tl_int32 layoutB = style == 0 ? 4 : style == 1 ? 2 : 0;
    OpenGeneralDialog(messageId, layoutA, layoutB, kind == 1 ? 7 : kind == 2 ? 8 : kind == 6 ? 9 : kind);
  }
  tl_int32 GetSelectDialogResult() override { return DialogAnswer(); }
  static tl_int32 DialogAnswer() {
    if (!MenuMan::GetInstance()) return -1;
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    return answer >= 0 && answer <= 2 ? answer : -1;
  }
  // The briefing message: its id and pad flag kept by the menu manager, which shows it
  // (state 56) unless a menu state flag is up.
  void SetBriefingMessage(tl_int32 messageId, bool flag) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->OpenBriefing(messageId, flag ? 1 : 0);
  }

  tl_int32 FindNearestMapItem(tl_int32 list, tl_float32 reach, tl_float32 height, tl_uint32* flags) override {
    const MapItemManImpl* items = MapItemManImpl::GetInstance();
    const tl_int32 key = items ? items->FindNearestItem(list, reach, height) : 0;
    const MapItemEntry* entry = key ? items->FindEntryByKey(key) : nullptr;
    if (!entry) return 0;
    *flags = entry->record.flags;
    return key;
  }
  void PickUpMapItem(tl_int32 key) override {
    if (MapItemManImpl* items = MapItemManImpl::GetInstance()) items->PickUp(key);
  }

  // Kind 2: the local player, alive with HP above 0, stands on a collision part with the
  // hit's entity id. Kind 0: a living character of the active blocks or the player list
  // stands on it and moves (its action control is not idle). The thrashing kind (1) has no
  // state of the character controller to read: nobody thrashes there.
  bool IsChrOnHit(tl_int32 hitEntityId, tl_int32 kind) override {
    if (hitEntityId < 0) return false;
    if (kind == 2) {
      ChrIns* player = LocalPlayerChr();
      return IsAlive(player) && StandsOnHit(player, hitEntityId);
    }
    if (kind != 0) return false;
    return AnyWorldChr([&](const ChrIns* chr) {
      const ActionCtrl* action = ActionOf(chr);
      return IsAlive(chr) && action && !action->IsIdle() && StandsOnHit(chr, hitEntityId);
    });
  }

  bool HasEventMeddle(tl_int32 id) override { return NS_ZARN::HasEventMeddle(id); }

  // A marked drop (flag 0x80000) whose taken flag is set is held.
  bool HasHeldDropItem() override {
    const MapItemManImpl* items = MapItemManImpl::GetInstance();
    return items && items->HasMarkedTakenDrop();
  }

  tl_int32 GetCurrentMapId() override {
    const WorldRes* world = GetEventWorld();
    return world ? static_cast<tl_int32>(world->GetCurrentMapId()) : -1;
  }

  // ---- the dialog, timer, damage, menu, object, input and flow conditions
  // A matched VaRerez message is consumed.
  void ClearChrVaRerezMessage(tl_int32 entityId) override {
    if (ActionCtrl* action = ActionOf(FindChrInsByEntityId(entityId))) action->flags.messageId = -1;
  }
  // The local player's action control: idle, and its action flag word (bits 20 and 21 are
  // the item prompts' flags A and B). Without a player or an action control: idle, 0.
  // The written-message condition's commit: the local player writes the composed message.
  void PostLocalPlayerMessage() override {
    if (auto* player = dynamic_cast<PlayerIns*>(LocalPlayerChr())) player->WriteBloodMessage();
  }
  bool IsLocalPlayerActionIdle() override {
    const ActionCtrl* action = ActionOf(LocalPlayerChr());
    return !action || action->IsIdle();
  }
  tl_uint32 GetLocalPlayerActionFlags() override {
    const ActionCtrl* action = ActionOf(LocalPlayerChr());
    return action ? action->flags.actionFlags : 0;
  }
  // The current user's pad: the action button (bit 13 of the button word, the map-walk
  // word of bits 64 to 95: bit 77), the second button (its bit 21: bit 85, the prompt
  // manager's second press) and the movement stick with its dead zone.
  Pad GetLocalPad() override {
    Pad out;
    PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
    if (!device) return out;
    DbgMapWalkPad pad(device);
    out.action = pad.IsOn(64 + 13);
    out.second = pad.IsOn(64 + 21);
    float stick[2] = {};
    device->GetStickWithDeadZone(17, stick, 16);
    out.horizontal = stick[0];
    out.vertical = stick[1];
    return out;
  }
  // The character's fade: in from alpha 0, out from alpha 1, over the seconds.
  void StartChrFade(tl_int32 entityId, bool fadeIn, tl_float32 seconds) override {
    ChrIns* chr = FindChrInsByEntityId(entityId);
    if (!chr) return;
    if (fadeIn)
      chr->StartFadeIn(0.0f, seconds);
    else
      chr->StartFadeOut(false, 1.0f, seconds);
  }
  // The end of the game: the return point forgotten, both bloodstains cleared, the
  // player data's clear-item byte set and, with saving enabled, a save requested.
  void StartEndFlow() override {
    if (GameMan* game = GameMan::GetInstance()) {
      game->returnPointEntityId = -1;
      game->SaveRequest(1);  // raises nothing while saving is disabled
    }
    if (GameDataMan* data = GameDataMan::GetInstance()) {
      data->ClearOwnBloodStain();
      data->ClearSecondBloodStain();
    }
    ChrIns* player = LocalPlayerChr();
    if (PlayerGameData* data = player ? player->GetPlayerGameData() : nullptr) data->param.ClearItem = 1;
  }
  tl_int32 GetSaveLoadState() override {
    const GameMan* game = GameMan::GetInstance();
    return game ? game->saveLoadState : 0;
  }
  tl_int32 GetSessionState() override {
    const ZarnSessionManagerImp* session = ZarnSessionManagerImp::GetInstance();
    return session ? session->GetState() : 0;
  }
  // The object attacks of the damage manager: an object whose model is there may carry
  // one at a dummy polygon; query 0 is the attack's hit flag, 1 whether it hit a
  // character.
  bool IsObjActionState6(tl_int32 entityId) override {
    const ObjIns* obj = FindObjInsByEntityId(entityId);
    return obj && obj->GetInstances().model != nullptr;
  }
  tl_int32 CreateObjAttack(tl_int32 objectId, tl_int32 behaviorId, tl_int32 dmyPolyId, tl_float32 radius) override {
    DmgManImpl* dmg = DmgManImpl::GetInstance();
    ObjIns* obj = FindObjInsByEntityId(objectId);
    if (!dmg || !obj) return -1;
    return static_cast<tl_int32>(dmg->CreateBehaviorAttack(behaviorId, dmyPolyId, radius, obj));
  }
  void ReleaseAttack(tl_int32 handle) override {
    if (DmgManImpl* dmg = DmgManImpl::GetInstance()) dmg->ReleaseAttackByHandle(static_cast<tl_uint32>(handle));
  }
  void MoveObjAttack(tl_int32 handle, tl_int32 objectId, tl_int32 dmyPolyId) override {
    DmgManImpl* dmg = DmgManImpl::GetInstance();
    const ObjIns* obj = FindObjInsByEntityId(objectId);
    Mtx44 m;
    if (!dmg || !obj || !GetObjLinks().GetDmyPolyMatrix(obj->GetInstances().model, dmyPolyId, &m)) return;
    // The dummy's row-vector frame as the attack's column frame.
    Mtx34 at;
    for (int r = 0; r < 3; ++r) {
      for (int c = 0; c < 3; ++c) at.m[r][c] = m.m[c][r];
      at.m[r][3] = m.m[3][r];
    }
    dmg->SetAttackMatrix(static_cast<tl_uint32>(handle), at);
  }
  bool QueryAttackHit(tl_int32 handle, tl_int32 query) override {
    const DmgManImpl* dmg = DmgManImpl::GetInstance();
    if (!dmg) return false;
    const tl_uint32 h = static_cast<tl_uint32>(handle);
    return query == 0 ? dmg->GetAttackHitFlag(h) : query == 1 && dmg->HasAttackHitCharacter(h);
  }

  // ---- the sign menu: the player's sign-use bit it clears and the player's summon sign
  void SetLocalPlayerSignUseBits(tl_uint8 bits) override {
    if (PlayerIns* player = dynamic_cast<PlayerIns*>(LocalPlayerChr())) {
      player->playerFlags = static_cast<tl_uint8>(player->playerFlags | bits);
    }
  }
  // A character of the world's loaded blocks bound to the entity id.
  bool IsChrBoundTo(tl_int32 entityId) override {
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    return chrs && entityId != -1 && chrs->FindChrHandleByEventEntityId(entityId) != -1;
  }
  void ClearLocalPlayerSignUseBits(tl_uint8 bits) override {
    if (PlayerIns* player = dynamic_cast<PlayerIns*>(LocalPlayerChr())) {
      player->playerFlags = static_cast<tl_uint8>(player->playerFlags & ~bits);
    }
  }
  bool IsChrHostileToLocalPlayer(tl_int32 entityId) override {
    const ChrIns* local = LocalPlayerChr();
    const ChrIns* chr = FindChrInsByEntityId(entityId);
    return local && chr && chr != local && LookupTeamEnemyRelation(local->GetTeamType(), chr->GetTeamType()) != 0;
  }
  void SendLocalPlayerSummonSign(tl_int32 kind) override {
    if (PlayerIns* player = dynamic_cast<PlayerIns*>(LocalPlayerChr())) player->SendSummonSign(kind);
  }

  // ---- the bonfire condition
  bool GetBonfireReachRadius(tl_float32* radius) override {
    const SoloRow behavior = SoloFindRow(kSoloBehaviorParam, kBonfireBehaviorRow);
    if (!behavior || behavior.U8(9, 0) != 1) return false;
    const SoloRow bullet = SoloFindRow(kSoloBullet, behavior.S32(12, -1));
    if (!bullet) return false;
    *radius = bullet.F32(68, 0.0f);
    return true;
  }
  bool GetPlayerBonfire(tl_int32 index, tl_int32* entityId) override {
    const PlayerIns* player = PresentPlayer(index);
    if (!player) return false;
    *entityId = player->bonfireInReach;
    return true;
  }
  void SetPlayerBonfire(tl_int32 index, tl_int32 entityId) override {
    if (PlayerIns* player = PresentPlayer(index)) player->bonfireInReach = entityId;
  }
  void RaiseRespawnPending() override {
    if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->RequestChrReset();
  }
  void RegenerateLocalPlayer(tl_int32 count) override {
    if (PlayerIns* player = dynamic_cast<PlayerIns*>(LocalPlayerChr())) player->RefillAtRest(count);
  }
  void RestoreLocalPlayerGoods() override {
    PlayerIns* player = dynamic_cast<PlayerIns*>(LocalPlayerChr());
    if (player && player->gameData) GetPlayerInsLinks().RefillEquipRecord(player->gameData);
  }

 private:
  static constexpr tl_int32 kBonfireBehaviorRow = 50;
  // The player of the index among the list's present players, as GetPlayerPosition
  // counts them; null when that entry is no player.
  static PlayerIns* PresentPlayer(tl_int32 index) {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    if (!man || !man->players.entries) return nullptr;
    for (tl_int32 i = 0; i < man->players.count; ++i) {
      ChrIns* chr = man->players.entries[i].chr;
      if (!chr || index-- > 0) continue;
      return dynamic_cast<PlayerIns*>(chr);
    }
    return nullptr;
  }
};

WorldConditionLinks g_links;

}  // namespace

EventConditionLinks& GetEventConditionWorldLinks() { return g_links; }

}  // namespace NS_ZARN
