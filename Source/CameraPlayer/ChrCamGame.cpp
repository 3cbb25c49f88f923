// The player camera in the game: the character instance behind ChrCamChr, the game's own
// ChrCamLinks over the world character manager, the lock-on manager, the menu and talk
// managers and the player's pad, the lock-on manager's camera notifications, and the
// hooks through which the in-world step makes, updates and applies the controller.
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/Camera/CameraMan.h"
#include "Source/CameraPlayer/ChrCam.h"
#include "Source/CameraPlayer/ChrInsCamChr.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DrawRender/GameRend.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameData/OptionData.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadMan.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Talk/WorldTalkManImpl.h"
#include "Source/Task/PlayerCameraHooks.h"

namespace NS_ZARN {

// ---- the character instance

void ChrInsCamChr::RowsFromColumns(const tl_float32 m[12], Mtx44* out) {
  for (int axis = 0; axis < 4; ++axis) {
    out->m[axis][0] = m[axis];
    out->m[axis][1] = m[4 + axis];
    out->m[axis][2] = m[8 + axis];
    out->m[axis][3] = axis == 3 ? 1.0f : 0.0f;
  }
}

void ChrInsCamChr::ColumnsFromRows(const Mtx44& m, Mtx34* out) {
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = m.m[c][r];
}

Vec4 ChrInsCamChr::GetProxyPosition() const {
  if (chr_->ctrl && chr_->ctrl->havokChara) return chr_->ctrl->havokChara->GetPosition();
  tl_float32 p[4];
  chr_->GetPhysicsPosition(p);
  return {p[0], p[1], p[2], p[3]};
}

void ChrInsCamChr::GetProxyMatrix(Mtx44* out) const {
  if (chr_->ctrl && chr_->ctrl->havokChara) {
    Mtx34 m;
    chr_->ctrl->havokChara->GetMatrix(&m);
    RowsFromColumns(&m.m[0][0], out);
    return;
  }
  GetOrientation(out);
}

Vec4 ChrInsCamChr::GetCameraInput() const {
  const ChrManipulator* m = chr_->GetActiveManipulator();
  return m ? m->cameraInput : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
}

void ChrInsCamChr::GetOrientation(Mtx44* out) const {
  tl_float32 m[12];
  chr_->GetRotationMatrix(m);
  RowsFromColumns(m, out);
}

bool ChrInsCamChr::IsAiming() const { return chr_->IsAiming(); }

bool ChrInsCamChr::HasEffectState(tl_int32 kind) const {
  const SpecialEffect* effects = chr_->GetSpecialEffect();
  return effects && effects->HasActiveState(kind);
}

void ChrInsCamChr::SetAimCameraMatrix(const Mtx44& matrix) {
  Mtx34 m;
  ColumnsFromRows(matrix, &m);
  chr_->SetAimCameraMatrix(m);
}

void ChrInsCamChr::ClearAimCameraMatrixValid() { chr_->stateFlags2 = static_cast<tl_uint8>(chr_->stateFlags2 & ~0x20); }

void ChrInsCamChr::SetCameraAngles(const Vec4& angles) {
  if (ChrManipulator* m = chr_->GetActiveManipulator()) m->cameraAngles = angles;
}

void ChrCam::UpdateCamera(tl_float32 dt, ChrIns* chr, ZarnPhysWorld* world, bool cameraInput) {
  if (!chr) {
    UpdateCamera(dt, static_cast<ChrCamChr*>(nullptr), world, cameraInput);
    return;
  }
  ChrInsCamChr view(chr);
  UpdateCamera(dt, &view, world, cameraInput);
}

// ---- the game's links

namespace {

ChrCamLinks g_gameLinks;
ChrCamLinks* g_links = nullptr;

// Bits 24 and 25 of the third state word.
constexpr tl_int32 kZoomInBit = 2 * 32 + 24;
constexpr tl_int32 kZoomOutBit = 2 * 32 + 25;

}  // namespace

void SetChrCamLinks(ChrCamLinks* links) { g_links = links; }
ChrCamLinks& GetChrCamLinks() { return g_links ? *g_links : g_gameLinks; }

// The game data manager's option block, as the option screens left it: the camera speed,
// the lock-on automatic switch and the automatic wall avoidance (the follow camera's new
// camera).
bool ChrCamLinks::GetOptions(ChrCamOptions* out) {
  const OptionData* options = FindOptionData();
  if (!options) return false;
  out->cameraSpeed = options->bytes[OptionData::kCameraSpeed];
  out->byte16 = options->bytes[OptionData::kLockOnAutoSwitch];
  out->byte17 = options->bytes[OptionData::kAutoWallAvoidance];
  return true;
}

void ChrCamLinks::SetLockOnOption(tl_uint8 value) {
  if (LockTgtManImp* lock = LockTgtManImp::GetInstance()) lock->AutoChangeEnabled = value != 0;
}

void ChrCamLinks::TakeCameraCarry(Vec4* linear, Vec4* angular) {
  WorldChrManImp* world = WorldChrManImp::GetInstance();
  if (!world) {
    *linear = *angular = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
    return;
  }
  *linear = {world->fieldVecA[0], world->fieldVecA[1], world->fieldVecA[2], world->fieldVecA[3]};
  *angular = {world->fieldVecB[0], world->fieldVecB[1], world->fieldVecB[2], world->fieldVecB[3]};
  world->ClearCameraCarry();
}

bool ChrCamLinks::GetFallFlag() {
  WorldChrManImp* world = WorldChrManImp::GetInstance();
  return world && world->fallDeathCamera != 0;
}

// The menu manager keeps no aim-view record yet.
ChrCamMenuAimFlags* ChrCamLinks::GetMenuAimFlags() { return nullptr; }

tl_int32 ChrCamLinks::GetZoomInput() {
  if (MenuMan* menu = MenuMan::GetInstance(); menu && menu->GetMenuStateFlags() != 0) return 0;
  if (WorldTalkManImpl* talk = WorldTalkManImpl::GetInstance(); talk && talk->IsTalking()) return 0;
  PadDevice* device = PadMan::GetDevice(PadMan::GetUserSlot());
  if (!device) return 0;
  const DbgMapWalkPad pad(device);
  return (pad.IsOn(kZoomOutBit) ? 1 : 0) - (pad.IsOn(kZoomInBit) ? 1 : 0);
}

// ---- the lock-on manager's camera notifications

namespace {

// Takes the camera notifications and hands every other question to the links that were
// in use before.
class ChrCamLockLinks : public LockTgtCamLinks {
 public:
  // Once for every camera made; the links stay while any of them lives.
  void Install() {
    if (users_++ > 0) return;
    previous_ = &GetLockTgtCamLinks();
    SetLockTgtCamLinks(this);
  }
  void Remove() {
    if (users_ == 0 || --users_ > 0) return;
    // Someone who came later keeps their links.
    if (&GetLockTgtCamLinks() == this) SetLockTgtCamLinks(previous_);
  }

  void NotifyLockRefused(ChrCam* cam) override {
    if (cam) cam->RequestReset();
  }
  void NotifyNoLockTarget(ChrCam* cam) override {
    if (cam) cam->RequestFrontTurn();
  }
  void SetCamLockTarget(ChrCam* cam, const Vec4& position, bool typeSeven) override {
    if (cam) cam->SetLockOnTarget(position, typeSeven);
  }
  bool GetCamMatrices(ChrCam* cam, Mtx44* view, Mtx44* projection, tl_float32* nearDistance) override {
    if (!cam) return false;
    cam->GetInverseMatrix(view);
    ZarnCam::GetProjectionMatrix(cam, projection);
    *nearDistance = cam->GetNear();
    return true;
  }

  bool GetCamWorldMatrix(ChrCam* cam, Mtx44* out) override {
    if (!cam) return false;
    cam->GetMatrix(out);
    return true;
  }

  void ShowEnemyGauge(tl_int32 handle) override { previous_->ShowEnemyGauge(handle); }
  bool HasNoGauge(ChrIns* chr) override { return previous_->HasNoGauge(chr); }
  bool IsChrTypeSeven(ChrIns* chr) override { return previous_->IsChrTypeSeven(chr); }
  void SetLockOnState(ChrIns* chr, bool on, const Vec4* target) override { previous_->SetLockOnState(chr, on, target); }
  ChrIns* FindChr(tl_int32 handle) override { return previous_->FindChr(handle); }
  tl_int32 GetTeamType(ChrIns* chr) override { return previous_->GetTeamType(chr); }
  void GetCameraStick(tl_float32* x, tl_float32* y) override { previous_->GetCameraStick(x, y); }
  void GetBody(ChrIns* chr, Vec4* position, tl_float32* height, Vec4* facing) override {
    previous_->GetBody(chr, position, height, facing);
  }

 private:
  LockTgtCamLinks* previous_ = nullptr;
  tl_int32 users_ = 0;
};

ChrCamLockLinks g_lockLinks;

// ---- the in-world step's hooks

bool CreateCamera(ChrCam** camera) {
  ChrCam* made = new (16, TLGetDefaultHeap()) ChrCam();
  *camera = made;
  if (!made) return false;
  if (DbgMenuItemNode* root = DbgMenuMan::GetProgramRoot()) made->SetupDbgMenu(root);
  g_lockLinks.Install();
  return true;
}

void DestroyCamera(ChrCam* camera) {
  LockTgtManImp::ForgetGameCamera(camera);
  g_lockLinks.Remove();
  TLDelete(camera);
}

void SetLockOnCamera(ChrCam* camera) { LockTgtManImp::SetGameCamera(camera); }

void MarkReset(ChrCam* camera) { camera->RequestReset(); }

void SetLockCamParamId(ChrCam* camera, tl_int32 id) {
  if (camera) camera->SetFollowLockParamId(id);
  if (LockTgtManImp* lock = LockTgtManImp::GetInstance()) lock->MapLockCamParamId = id;
}

void UpdateCamera(ChrCam* camera, tl_float32 dt, ChrIns* focus, bool cameraInput) {
  ZarnHavokManImp* physics = ZarnHavokManImp::GetInstance();
  camera->UpdateCamera(dt, focus, physics ? physics->GetWorld() : nullptr, cameraInput);
}

}  // namespace

// The renderer's fields the controller writes and reads: the aim-view ring is the
// renderer's focus (start, end, strength), the look-point continuity check its automatic
// MSAA switching (enabled, travel distance, switch mode, camera reported).
void ReadCameraRendFields(const GameRend& renderer, ChrCamRendFields* out) {
  out->ringBegin = renderer.focusStart;
  out->ringEnd = renderer.focusEnd;
  out->ringStrength = renderer.focusStrength;
  out->continuityCheck = renderer.msaaAuto;
  out->continuityRadius = renderer.travelDistance;
  out->continuityResult = 0;
  out->continuityWritten = 0;
}

void WriteCameraRendFields(const ChrCamRendFields& fields, GameRend* renderer) {
  renderer->focusStart = fields.ringBegin;
  renderer->focusEnd = fields.ringEnd;
  renderer->focusStrength = fields.ringStrength;
  if (fields.continuityWritten) {
    renderer->msaaMode = fields.continuityResult;
    renderer->cameraReported = 1;
  }
}

namespace {

// Without a renderer the controller writes and reads no renderer fields.
void ApplyCamera(ChrCam* camera, GameRend* renderer) {
  ChrCamRendFields fields;
  ChrCamRendFields* rend = nullptr;
  if (renderer) {
    ReadCameraRendFields(*renderer, &fields);
    rend = &fields;
  }
  camera->WriteAimBlurParams(rend);
  if (DbgCamera* view = CameraMan::GetViewCamera()) ZarnCam::CopyCamera(view, camera);
  camera->UpdateLookPoint(rend);
  if (renderer) WriteCameraRendFields(fields, renderer);
  camera->PostUpdateFollowCam();
}

bool IsLockOnActive() {
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  return lock && lock->IsLockMode;
}

void SetLockOnRequest(bool on) {
  if (LockTgtManImp* lock = LockTgtManImp::GetInstance()) lock->lockRequest = on ? 1 : 0;
}

const PlayerCameraHooks kHooks = {CreateCamera,      DestroyCamera, SetLockOnCamera, MarkReset,
                                  SetLockCamParamId, UpdateCamera,  ApplyCamera,     IsLockOnActive,
                                  SetLockOnRequest};

[[maybe_unused]] const bool g_hooked = (SetPlayerCameraHooks(&kHooks), true);

}  // namespace

}  // namespace NS_ZARN
