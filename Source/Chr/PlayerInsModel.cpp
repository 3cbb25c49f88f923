// The player's model assembly as far as the player decides it: the resource side and its
// parts requests, the body and assembled models entering and leaving the world and the
// draw scene, the assembled model following the body each frame, the face cycle of the
// assembled model's base part, which of the two is shown, the look byte, the dummies and
// the model colour. The models themselves are reached through PlayerInsLinks and the
// body-model gate (ChrModelLinks.h).
#include <cstring>

#include "Source/Anim/AnimMediator.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldInfo.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

bool PlayerIns::Query37() const { return gameData ? GetPlayerInsLinks().GetLookByte(gameData) != 0 : true; }

void PlayerIns::GetFaceCycle(bool& on, tl_float32& time) const {
  if (ChrTypeHidesHead(chrType, GetCharaInitAttribute()) || faceCycleTimer >= 3.0f) {
    on = true;
    time = 0.0f;
    return;
  }
  on = false;
  time = faceCycleTimer;
}

void PlayerIns::MakeModelFlags(tl_uint8 out[4]) const {
  const bool ghost = IsReplayGhost();
  out[0] = ghost ? 32 : 102;
  out[1] = ghost ? 0x03 : 0x33;
  out[2] = 15;
  out[3] = 0;
  if (IsNpcPlayer() && npcParamRef && npcParamRef->row) {
    const tl_uint8 b = npcParamRef->row.U8(300, 0);
    if (b >= 1) out[3] = b;
  }
}

void PlayerIns::EnterWorld() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if (aiManipulator) aiManipulator->Setup(this, 0);
  tl_uint8 flags[4];
  MakeModelFlags(flags);
  links.CreateModels(*this, flags);
  if (links.HasAsmModel(*this) && chrAsm) {
    links.ApplyEquipParts(*this, *chrAsm, IsSpecialChrType());
    GetChrModelLinks().SetAsmModelValue(*this, 4, 0);
  }
  ChrIns::EnterWorld();
  ApplyAnimIdOffset();
  BindToMapPartDraw(nullptr, drawPartPayload);
  AttachDebugLabel();
}

void PlayerIns::ReleaseModel() {
  UnbindFromMapPartDraw();
  GetPlayerInsLinks().ReleaseModels(*this);
  partsReady = 0;
  if (aiManipulator) aiManipulator->Release(0);
}

void PlayerIns::LeaveWorld() {
  ReleaseModel();
  ChrIns::LeaveWorld();
}

void PlayerIns::ResetPresence() {
  LeaveWorld();
  ChrModelLinks& models = GetChrModelLinks();
  if (!IsSpecialChrType()) models.CreateFaceModel(*this);
  models.CreateAsmResource(*this);
  RequestParts();
}

bool PlayerIns::IsResourceReady() const {
  if (!ChrIns::IsResourceReady()) return false;
  ChrModelLinks& models = GetChrModelLinks();
  if (!models.IsFaceModelReady(*this)) return false;
  return partsReady != 0 || !models.HasAsmResource(*this);
}

void PlayerIns::BindToMapPartDraw(void* stream, void* payload) {
  (void)stream;
  ChrModelLinks& models = GetChrModelLinks();
  if (partRef && !IsLocalPlayer()) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    const tl_int32 b = man && man->worldInfo ? man->worldInfo->FindBlockIndexByMapId(partRef.GetMapId()) : -1;
    if (b < 0) return;
    payload = GetChrWorldLinks().GetBlockDrawPayload(b);
  }
  // The local player, a remote one (a session member's character) and a replay ghost (a
  // wandering ghost, a bloodstain's ghost, the sign preview) enter the world with no
  // payload remembered: without a scene their models would never be drawn. Each draws in
  // the scene of the block it stands in; a ghost, which is shown beside the local player
  // and knows no block of its own, in the local player's; the first block while no block
  // is known.
  if (!payload && (IsLocalPlayer() || IsRemotePlayer() || IsReplayGhost())) {
    WorldChrManImp* man = WorldChrManImp::GetInstance();
    tl_int32 at = mapId;
    if (at == -1 && IsReplayGhost() && man && man->localPlayer) at = man->localPlayer->mapId;
    const tl_int32 b = man && man->worldInfo && at != -1
                           ? man->worldInfo->FindBlockIndexByMapId(static_cast<tl_uint32>(at))
                           : -1;
    payload = GetChrWorldLinks().GetBlockDrawPayload(b >= 0 ? b : 0);
  }
  // The assembled model draws the equipped player; the body stays bound for the plain
  // form ("Enable ChrAsm" off).
  ChrWorldLinks& world = GetChrWorldLinks();
  if (void* entity = models.GetAsmDrawEntity(*this)) world.QueueDrawCommand(56, payload, entity);
  if (ChrModelState* m = world.GetModel(*this)) world.QueueDrawCommand(56, payload, m->drawEntity);
  stateFlags4 = static_cast<tl_uint8>(stateFlags4 | 0x40);
  drawPartPayload = payload;
}

void PlayerIns::UnbindFromMapPartDraw() {
  if (!drawPartPayload || !(stateFlags4 & 0x40)) return;
  ChrWorldLinks& world = GetChrWorldLinks();
  if (void* entity = GetChrModelLinks().GetAsmDrawEntity(*this)) world.QueueDrawCommand(57, drawPartPayload, entity);
  if (ChrModelState* m = world.GetModel(*this)) world.QueueDrawCommand(57, drawPartPayload, m->drawEntity);
  stateFlags4 = static_cast<tl_uint8>(stateFlags4 & ~0x40);
}

void PlayerIns::SyncModelTransform() {
  if (ChrModelState* m = GetChrWorldLinks().GetModel(*this)) m->dirty |= ChrModelState::kDirtyWorld;
  ChrIns::SyncModelTransform();
  GetChrModelLinks().SyncAsmModel(*this);
}

void PlayerIns::Hook131(tl_int32 value) { GetChrModelLinks().SetAsmModelValue(*this, 0, value); }
void PlayerIns::SetModelFlagA(bool on) { GetChrModelLinks().SetAsmModelValue(*this, 1, on ? 1 : 0); }
void PlayerIns::SetModelFlagB(bool on) { GetChrModelLinks().SetAsmModelValue(*this, 2, on ? 1 : 0); }
void PlayerIns::SetModelFlagC(bool on) { GetChrModelLinks().SetAsmModelValue(*this, 3, on ? 1 : 0); }

tl_int32 PlayerIns::GetDummyPolyMatrices(void* out, tl_int32 id, tl_int32 count) {
  return GetDummyPolyMatricesOf(out, id, -1, true, count);
}

tl_int32 PlayerIns::GetDummyPolyMatricesOf(void* out, tl_int32 id, tl_int32 hand, bool bodyFlag, tl_int32 count) {
  if (!out || count <= 0) return 0;
  if (!bodyFlag) {
    const tl_int32 n =
        GetChrModelLinks().GetAsmDummyPolyMatrices(*this, id, hand, static_cast<tl_float32*>(out), count);
    if (n >= 0) return n;
  }
  return ChrIns::GetDummyPolyMatrices(out, id, count);
}

ChrAsmPartsRequest PlayerIns::MakePartsRequest() const {
  ChrAsmPartsRequest r;
  const bool plain = RequestsPlainParts();
  r.look = Query37();
  r.special = plain ? false : IsSpecialChrType();
  r.equipParts = plain ? true : ChrTypeShowsEquipParts(chrType);
  r.hiddenHead = ChrTypeHidesHead(chrType, GetCharaInitAttribute());
  r.plain = plain;
  r.modelHold = modelHoldFlag != 0;
  return r;
}

void PlayerIns::RequestParts() {
  if (!chrAsm) return;
  partsReady = GetPlayerInsLinks().RequestParts(*this, *chrAsm, MakePartsRequest()) ? 1 : 0;
}

void PlayerIns::Hook18(tl_int32 value) {
  (void)value;
  RequestParts();
  GetChrModelLinks().UpdateFaceModel(*this, ChrTypeHidesHead(chrType, GetCharaInitAttribute()));
}

void PlayerIns::UpdateModelVisual(tl_float32 dt) {
  ChrIns::UpdateModelVisual(dt);
  PlayerInsLinks& links = GetPlayerInsLinks();
  ChrModelLinks& models = GetChrModelLinks();
  models.UpdateFaceModel(*this, ChrTypeHidesHead(chrType, GetCharaInitAttribute()));
  if (!links.HasAsmModel(*this)) return;
  if ((playerFlags & 0x04) || !partsReady) {
    playerFlags = static_cast<tl_uint8>(playerFlags & ~0x04);
    if (const ChrModelState* body = GetChrWorldLinks().GetModel(*this)) {
      // The body's look, the alpha with #217; the part-kind and mode bytes the body holds.
      PlayerAsmLook look;
      look.displayByte = body->flagByte;
      look.lightIndex = static_cast<tl_uint8>(body->lightId);
      look.fogIndex = static_cast<tl_uint8>(body->fogId);
      look.scatteringIndex = static_cast<tl_uint8>(body->scatId);
      look.drawId = body->drawParamId;
      look.alpha = body->alpha * GetModelAlphaFactor();
      look.secondFloat = body->floorAlpha;
      look.colour = body->drawGroup;
      look.partKind = static_cast<tl_uint8>(body->drawClass & 0x7F);
      look.mode = static_cast<tl_uint8>(body->drawType);
      models.FollowBodyLook(*this, look);
    }
    RequestParts();
    if (chrAsm) links.ApplyEquipParts(*this, *chrAsm, IsSpecialChrType());
    const bool aiming = (stateFlags2 & 0x10) || (specialEffect && specialEffect->HasActiveState(15));
    const bool kind57 = specialEffect && specialEffect->HasActiveState(57);
    models.SetAsmModelValue(*this, 5, (aiming ? 1 : 0) | (kind57 ? 6 : 0));
  }
  // Step 5: the parts' animation step chosen by the AI notice kind, with the current
  // animation entry and its local time.
  PlayerAsmFrame frame;
  frame.dt = dt;
  GetCurrentAnimEntry(frame.animEntry, frame.animTime);
  frame.animStep = aiNoticeKind == 4 ? 0 : (aiNoticeKind == 0 || aiNoticeKind == 1 || aiNoticeKind == 5 || aiNoticeKind == 6) ? 1 : 2;
  frame.stage = 0;
  models.UpdateAsmModel(*this, frame);
  // Step 6: the face cycle, or only the stopped part physics.
  if (IsEntryInactive() || skipLevel < 0) {
    links.UpdatePartPhysics(*this, dt, true);
  } else {
    bool on = false;
    tl_float32 time = 0.0f;
    GetFaceCycle(on, time);
    links.UpdateBasePart(*this, on, time);
    links.UpdatePartPhysics(*this, dt, false);
  }
  // Steps 7 and 8: the assembled model's own update, then its eye scroll offset.
  frame.stage = 1;
  if (gameData) {
    // The game data's two four-float records at bytes 896 and 912.
    for (tl_uint32 i = 0; i < 4; ++i) {
      const tl_int32 a = links.GameDataWord(gameData, 896 + 4 * i);
      const tl_int32 b = links.GameDataWord(gameData, 912 + 4 * i);
      std::memcpy(&frame.colourA[i], &a, sizeof a);
      std::memcpy(&frame.colourB[i], &b, sizeof b);
    }
    frame.hasColours = true;
  }
  frame.eyeScroll[0] = eyeScrollU;
  frame.eyeScroll[1] = eyeScrollV;
  models.UpdateAsmModel(*this, frame);
}

void PlayerIns::GetCurrentAnimEntry(tl_int32& id, tl_float32& time) const {
  id = -1;
  time = 0.0f;
  const AnimMediator* mediator = ctrl ? ctrl->animMediator : nullptr;
  const AnimQueueCtrl* queues = mediator ? mediator->GetQueueCtrl() : nullptr;
  if (!queues) return;
  // The base (lower) animation while it runs, else the upper one.
  for (tl_int32 which : {1, 0}) {
    const AnimQueueHandle h = mediator->GetMainQueue(which);
    if (!queues->IsBusy(h)) continue;
    id = queues->GetCurrentAnimId(h);
    time = queues->GetLocalTime(h);
    return;
  }
}

void PlayerIns::UpdateModelVisibility() {
  PlayerInsLinks& links = GetPlayerInsLinks();
  if ((stateFlags2 & 0x80) && !IsEntryInactive()) {
    if (!links.HasAsmModel(*this)) return;
    links.ShowModels(*this, chrAsmEnabled != 0, chrAsmEnabled == 0);
    return;
  }
  links.ShowModels(*this, false, false);
}

void PlayerIns::GetModelColour(tl_float32 out[4]) const { GetPlayerInsLinks().GetModelColour(*this, out); }
void PlayerIns::GetModelColour2(tl_float32 out[4]) const { GetPlayerInsLinks().GetModelColour2(*this, out); }

tl_uint32 PlayerIns::GetPackedModelColour() const {
  tl_float32 c[4];
  GetModelColour(c);
  tl_uint32 packed = 0;
  for (int i = 0; i < 4; ++i) {
    const tl_float32 v = c[i] > 1.0f ? 1.0f : c[i];
    packed = (packed << 8) | (static_cast<tl_uint32>(static_cast<tl_int32>(v * 255.0f)) & 0xFFu);
  }
  return packed;
}

}  // namespace NS_ZARN
