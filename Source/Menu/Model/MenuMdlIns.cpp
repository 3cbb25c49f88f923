/*
 * Holds a dressed character for the menus, drives its model through an installed builder and aims
 * an orbiting camera at it. The base constructor fills a bare outfit; each derived constructor
 * then sets its framing and calls ApplyCamera, since the base one doesn't. Per frame, BuildModel
 * makes the model once and Update advances it and records readiness. Turning or resetting the view
 * changes yaw and pitch and goes through ApplyCamera, the one place where the matrix is rebuilt.
 */
#include "Source/Menu/Model/MenuMdlIns.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Math/Matrix.h"
#include "Source/Camera/ZarnHgCam.h"
#include "Source/Menu/MenuMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr tl_float64 kPi = 3.14159265358979323846;

// Row vector times matrix, so translation sits in row 3 and a product applies its left factor
// first.
Vec4 RowTimes(const Vec4& v, const Mtx44& m) {
  Vec4 out;
  for (int c = 0; c < 4; ++c) {
    out.Lane(c) = v.x * m.m[0][c] + v.y * m.m[1][c] + v.z * m.m[2][c] + v.w * m.m[3][c];
  }
  return out;
}

// A zero vector is left as it is, which avoids a division by zero.
void Normalise3(tl_float32 v[3]) {
  const tl_float32 length = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
  if (length > 0.0f) {
    for (int i = 0; i < 3; ++i) v[i] /= length;
  }
}

void Cross3(const tl_float32 a[3], const tl_float32 b[3], tl_float32 out[3]) {
  out[0] = a[1] * b[2] - a[2] * b[1];
  out[1] = a[2] * b[0] - a[0] * b[2];
  out[2] = a[0] * b[1] - a[1] * b[0];
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The instance

MenuAsmMdlIns::MenuAsmMdlIns(const tl_float32 clearColour[4], const tl_wchar* textureName, tl_int32 width,
                             tl_int32 height)
    : EzTexRend(width, height, textureName, clearColour),
      EzMenuAsmMdlIns(EzTexRendManImp::GetInstance() ? EzTexRendManImp::GetInstance()->GetSystem() : nullptr,
                      GetScene()) {
  // EzTexRend is the first base and so already constructed when GetScene() supplies the scene to
  // the second one.
  for (tl_int32 slot = 0; slot < 8; ++slot) assembly.SetEquipId(slot, -1);
  assembly.SetEquipId(ChrAsm::kSlotHelmet, 900000);
  assembly.SetEquipId(ChrAsm::kSlotArmor, 901000);
  assembly.SetEquipId(ChrAsm::kSlotGauntlet, 902000);
  assembly.SetEquipId(ChrAsm::kSlotLeggings, 903000);
  assembly.SetEquipId(ChrAsm::kSlotHair, 500000);
  bodyScale.Clear();
  SetAnimMode(sex);
}

void MenuAsmMdlIns::SetEquipment(const ChrAsm& source) {
  // The copy comes first, so the stripping below changes only this instance. Hair isn't among the
  // replaced slots and stays as in the source. A missing menu manager counts as the switch being
  // off.
  assembly.Assign(source);
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu || !menu->IsShowEquipInFaceMaking()) {
    for (tl_int32 slot = 0; slot < 8; ++slot) assembly.SetEquipId(slot, -1);
    assembly.SetEquipId(ChrAsm::kSlotHelmet, 900000);
    assembly.SetEquipId(ChrAsm::kSlotArmor, 901000);
    assembly.SetEquipId(ChrAsm::kSlotGauntlet, 902000);
    assembly.SetEquipId(ChrAsm::kSlotLeggings, 903000);
  }
  SetAnimation(kEquipAnimation);
}

namespace {
// Stored as given and not deleted here, so the installer must keep it alive while instances use
// it.
MenuModelParts* g_modelParts = nullptr;
}  // namespace

void MenuModelParts::Install(MenuModelParts* parts) { g_modelParts = parts; }
MenuModelParts* MenuModelParts::Get() { return g_modelParts; }

void MenuAsmMdlIns::BuildModel() {
  if (HasPartResource()) return;
  if (MenuModelParts* parts = MenuModelParts::Get()) parts->BuildModel(*this);
}

bool MenuAsmMdlIns::Update(tl_float32 dt) {
  // Without a part resource there is nothing to draw and the instance stays not ready.
  MenuModelParts* parts = MenuModelParts::Get();
  const bool all = HasPartResource() && parts && parts->UpdateModel(*this, dt);
  // Recomputed on each call, so a ready instance turns not ready again when UpdateModel reports
  // false.
  notReady_ = !all;
  return all;
}

void MenuAsmMdlIns::Turn(tl_float32 dx, tl_float32 dy, tl_float32 minPitch, tl_float32 maxPitch) {
  tl_float64 turned = static_cast<tl_float64>(yaw + 1.5f * dx);
  // Adding half a turn with the sign of the angle makes trunc count the whole turns to remove. For
  // 3.3: (3.3 + 3.1416) / 6.2832 = 1.03, so one turn goes and yaw becomes about -2.98.
  const tl_float64 shifted = turned + (turned < 0.0 ? -kPi : kPi);
  turned -= std::trunc(shifted / (2.0 * kPi)) * (2.0 * kPi);
  yaw = static_cast<tl_float32>(turned);
  tl_float32 p = pitch + 1.5f * dy;
  if (p < minPitch) p = minPitch;
  if (p > maxPitch) p = maxPitch;
  pitch = p;
  ApplyCamera();
}

// Changes to target, distance, yaw, pitch, fov or aspect reach the camera only through this call.
// At yaw and pitch 0 the eye lies at target.z - distance, looking along +z.
void MenuAsmMdlIns::ApplyCamera() {
  Mtx44 rx, ry, t, rxy, orbit;
  Mtx44RotationX(&rx, pitch);
  Mtx44RotationY(&ry, yaw);
  Mtx44Translation(&t, target.x, target.y, target.z);
  Mtx44Multiply(&rxy, &rx, &ry);
  Mtx44Multiply(&orbit, &rxy, &t);
  const Vec4 eye = RowTimes(Vec4{0.0f, 0.0f, -distance, 1.0f}, orbit);
  tl_float32 forward[3] = {target.x - eye.x, target.y - eye.y, target.z - eye.z};
  Normalise3(forward);
  const tl_float32 up[3] = {0.0f, 1.0f, 0.0f};
  tl_float32 right[3];
  // This product vanishes when the view is vertical; the pitch limits passed by the Rotate methods
  // stay short of that.
  Cross3(up, forward, right);
  Normalise3(right);
  tl_float32 upAxis[3];
  Cross3(forward, right, upAxis);
  Normalise3(upAxis);
  Mtx44 m = Mtx44Identity;
  for (int c = 0; c < 3; ++c) {
    m.m[0][c] = right[c];
    m.m[1][c] = upAxis[c];
    m.m[2][c] = forward[c];
  }
  m.m[0][3] = m.m[1][3] = m.m[2][3] = 0.0f;
  m.m[3][0] = eye.x;
  m.m[3][1] = eye.y;
  m.m[3][2] = eye.z;
  m.m[3][3] = 1.0f;
  // Kept before the camera test, so GetCameraMatrix is current even without a camera.
  cameraMatrix_ = m;
  if (ZarnPersCam* camera = GetCamera()) {
    camera->SetFov(fov);
    camera->SetAspect(aspect);
    camera->SetMatrix44(m);
    camera->ApplyToEntity();
  }
}

// ---------------------------------------------------------------------------------------
// The three instances

const tl_wchar* MenuProfMdlIns::TextureName(tl_int32 index) {
  static const tl_wchar* const kNames[4] = {u"SYSTEX_MENU_PROF00", u"SYSTEX_MENU_PROF01", u"SYSTEX_MENU_PROF02",
                                            u"SYSTEX_MENU_PROF03"};
  // An index outside 0-3 falls back to the first name.
  return index >= 0 && index < 4 ? kNames[index] : kNames[0];
}

MenuProfMdlIns::MenuProfMdlIns(tl_int32 index) : MenuAsmMdlIns(kBlack, TextureName(index), 128, 128) {
  target = {0.0f, 1.55f, -0.04f, 1.0f};
  distance = 0.46f;
  partFlagA = 1;
  ApplyCamera();
}

MenuFaceMdlIns::MenuFaceMdlIns() : MenuAsmMdlIns(kBlack, u"SYSTEX_MENU_FACE", 512, 512) {
  ownRandom_.Seed(5489);
  target = {-0.04f, 1.53f, 0.0f, 1.0f};
  distance = 1.3f;
  fov = 0.29670596f;
  ApplyCamera();
  ResetView();
  SetAnimation(kEquipAnimation);
}

void MenuFaceMdlIns::ResetView() {
  yaw = kResetYaw;
  pitch = kResetPitch;
  ApplyCamera();
}

// Alternates glances with rests at the centre. The timer starts at 0, so the first update with a
// positive dt picks a glance; this runs even before a model exists.
bool MenuFaceMdlIns::Update(tl_float32 dt) {
  lookTimer -= dt;
  if (lookTimer <= 0.0f) {
    // Only a glance longer than about 0.09 is followed by a rest. (0.10, 0.02) gives 0.0104 and
    // returns to the centre, while (0.05, 0.05) gives 0.005 and leads straight to another glance.
    if (lookOffset[0] * lookOffset[0] + lookOffset[1] * lookOffset[1] <= 0.008f) {
      lookOffset[0] = (2.0f * NextUnit() - 1.0f) * 0.16f;
      lookOffset[1] = (2.0f * NextUnit() - 1.0f) * 0.08f;
      const tl_float32 r = 2.0f * NextUnit();
      lookTimer = r > 1.0f ? r : 1.0f;
    } else {
      lookOffset[0] = 0.0f;
      lookOffset[1] = 0.0f;
      lookTimer = 4.0f * NextUnit() + 2.0f;
    }
  }
  if (GetModel()) {
    cycleTime += dt;
    // Restarts at 0 and drops the overshoot.
    if (cycleTime > 5.0f) cycleTime = 0.0f;
  }
  return MenuAsmMdlIns::Update(dt);
}

tl_float32 MenuPlayerMdlIns::defaultDistance = 2.5f;

MenuPlayerMdlIns::MenuPlayerMdlIns() : MenuAsmMdlIns(kBlack, u"SYSTEX_MENU_MDL", 512, 512) {
  target = {0.0f, 0.85f, 0.0f, 1.0f};
  // Read once here; changing the default later doesn't move an existing instance.
  distance = defaultDistance;
  aspect = 0.7855626f;
  SetAnimation(0);
  ApplyCamera();
}

void MenuPlayerMdlIns::ResetView() {
  yaw = 0.0f;
  pitch = 0.0f;
  ApplyCamera();
}

}  // namespace NS_ZARN
