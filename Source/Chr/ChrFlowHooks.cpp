// Linking the characters puts the world character manager into the game flow: made with
// the world managers over the world the in-game step built, deleted with them; the
// in-world step's player creation, placement and frame passes reach it here.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCamView.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldRes.h"
#include "Source/Havok/HavokChara.h"
#include "Source/Task/WorldChrFlowHooks.h"

namespace NS_ZARN {

namespace {


void FlowCreateChrMan(WorldRes* world) {
  if (!world || WorldChrManImp::GetInstance()) return;
  WorldChrManImp* man = new (16, TLGetDefaultHeap()) WorldChrManImp(world);
  // The debug side's record lives from the manager's first frame on; its page is built now.
  GetWorldChrManDbg();
  if (man) OnWorldChrManCreated(*man);
}

void FlowDestroyChrMan() {
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) TLDelete(man);
}

ChrIns* FlowLocalPlayer() {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->localPlayer : nullptr;
}

ChrIns* FlowFocusChr() {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  return man ? man->GetFocusChr() : nullptr;
}

// The local player of the type and player number the game data gives; a character
// state kept from a loaded slot is applied once the player exists.
ChrIns* FlowCreatePlayer() {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return nullptr;
  ChrWorldLinks& links = GetChrWorldLinks();
  PlayerIns* player = man->CreateLocalPlayer(links.GetLocalPlayerChrType(), links.GetLocalPlayerNumber());
  if (player) man->ApplySavedChrState();
  return player;
}

// At the position with the angles: the start and home points, the physics record and
// the controller's proxy and rotation.
void FlowPlace(ChrIns* chr, const Vec4& position, const Vec4& angles) {
  const tl_float32 p[4] = {position.x, position.y, position.z, position.w};
  const tl_float32 a[4] = {angles.x, angles.y, angles.z, angles.w};
  chr->SetInitialPlacement(p, a);
  if (ChrCtrl* ctrl = chr->GetCtrl(); ctrl && ctrl->havokChara) ctrl->havokChara->SetPosition(position);
}

Vec4 FlowPositionOf(ChrIns* chr) {
  tl_float32 p[4];
  chr->GetPosition(p);
  return {p[0], p[1], p[2], p[3]};
}

void FlowSetMapId(ChrIns* chr, tl_int32 mapId) {
  if (chr->IsPlayerIns()) static_cast<PlayerIns*>(chr)->mapId = mapId;
}

tl_int32 FlowGetMapId(ChrIns* chr) {
  tl_int32 id = -1;
  if (chr->IsPlayerIns()) static_cast<PlayerIns*>(chr)->GetMapId(id);
  return id;
}

void FlowStepPlayer(ChrIns* chr, tl_float32 dt) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (man && chr == man->localPlayer) man->StepPlayer(dt);
}

// The schedule and the lock-on manager see the player camera's view volume.
void FlowUpdate(tl_float32 dt, ChrCam* camera) {
  ChrFrustumView view;
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->Update(dt, MakeChrCamView(camera, &view));
}

void FlowUpdateIdle(tl_float32 dt, ChrCam* camera) {
  ChrFrustumView view;
  if (WorldChrManImp* man = WorldChrManImp::GetInstance()) man->UpdatePaused(dt, MakeChrCamView(camera, &view));
}

// The field step's passes over the registered characters: presence wanted and taken,
// the generators of the active blocks, the model visuals and debug drawing.
void FlowUpdateBlocks(tl_float32 dt) {
  WorldChrManImp* man = WorldChrManImp::GetInstance();
  if (!man) return;
  man->UpdatePresenceRequests();
  man->UpdatePresence(dt);
  man->UpdateGenerators(dt);
  man->UpdateVisuals(dt);
}

tl_int32 FlowGetHp(ChrIns* chr) { return chr->hp; }
void FlowSetHp(ChrIns* chr, tl_int32 hp) { chr->SetHp(hp); }

bool FlowDrawGroupsEmpty(ChrIns* chr) {
  DrawGroupMask both;
  DrawGroupMask::And(&both, chr->dispGroup, chr->drawGroup);
  return !DrawGroupMask::IsNonZero(both);
}

// The resume position's answers: standing on the ground as the character's proxy finds
// it, the physics facing, and the play region and block of the floor part under it (the
// one it keeps, else the one its proxy stands on).
bool FlowIsGrounded(ChrIns* chr) {
  const ChrCtrl* ctrl = chr->GetCtrl();
  return ctrl && ctrl->havokChara && ctrl->havokChara->StandsOnGround();
}

Vec4 FlowAnglesOf(ChrIns* chr) {
  tl_float32 a[4] = {};
  chr->GetPhysicsAngles(a);
  return {a[0], a[1], a[2], a[3]};
}

// The part under the character: the floor it keeps, else the one its proxy stands on.
const void* FloorPartOf(ChrIns* chr) {
  if (chr->floorHit) return chr->floorHit;
  const ChrCtrl* ctrl = chr->GetCtrl();
  return ctrl && ctrl->havokChara ? ctrl->havokChara->FindFloorHitPart() : nullptr;
}

tl_int32 FlowGroundValue(ChrIns* chr) {
  if (chr->floorHit) return chr->playRegionId;
  ChrFloorPart part;
  const void* floor = FloorPartOf(chr);
  return floor && GetChrWorldLinks().ReadFloorPart(floor, part) ? part.playRegionId : -1;
}

tl_int32 FlowPartMapId(ChrIns* chr) {
  ChrFloorPart part;
  const void* floor = FloorPartOf(chr);
  if (!floor || !GetChrWorldLinks().ReadFloorPart(floor, part) || part.blockMapId == 0) return -1;
  return static_cast<tl_int32>(part.blockMapId);
}

const WorldChrFlowHooks kChrFlowHooks = {&FlowCreateChrMan, &FlowDestroyChrMan, &FlowLocalPlayer, &FlowFocusChr,
                                         &FlowCreatePlayer, &FlowPlace,         &FlowPositionOf,  &FlowSetMapId,
                                         &FlowGetMapId,     &FlowStepPlayer,    &FlowUpdate,      &FlowUpdateIdle,
                                         &FlowUpdateBlocks, &WorldChrManDbgImp::RequestStoredSwitches,
                                         &FlowGetHp,        &FlowSetHp,         &FlowDrawGroupsEmpty,
                                         &FlowIsGrounded,   &FlowAnglesOf,      &FlowGroundValue, &FlowPartMapId};
[[maybe_unused]] const bool g_chrFlowHooked = (SetWorldChrFlowHooks(&kChrFlowHooks), true);

}  // namespace

}  // namespace NS_ZARN
