/*
 * Supplies base behaviour for a character controller's parts and holds the installed motion steps
 * and character links. Each getter returns the installed object, or the base while the pointer is
 * null, so passing null to a setter restores the base. The setters store only the pointer: the
 * caller keeps the object alive while it is installed.
 */
#include "Source/Chr/ChrCtrlParts.h"

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrMotion.h"

namespace NS_ZARN {

namespace {
// The real motion steps are the default; tests install their own.
ChrMotionSteps g_ctrlMotionBase;
ChrCtrlChrLinks g_ctrlChrLinksBase;
ChrCtrlMotion* g_ctrlMotion = nullptr;
ChrCtrlChrLinks* g_ctrlChrLinks = nullptr;
}  // namespace

// Ignores the angles: position (5, 0, 2) gives identity axes with 5, 0, 2 in column 3.
void ChrPhysicsChara::GetMatrix(Mtx34* out) const {
  const Vec4 p = GetPosition();
  const tl_float32 t[3] = {p.x, p.y, p.z};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out->m[r][c] = c == 3 ? t[r] : (r == c ? 1.0f : 0.0f);
}

ChrCtrlMotion& GetChrCtrlMotion() { return g_ctrlMotion ? *g_ctrlMotion : g_ctrlMotionBase; }
void SetChrCtrlMotion(ChrCtrlMotion* motion) { g_ctrlMotion = motion; }
ChrCtrlChrLinks& GetChrCtrlChrLinks() { return g_ctrlChrLinks ? *g_ctrlChrLinks : g_ctrlChrLinksBase; }
void SetChrCtrlChrLinks(ChrCtrlChrLinks* links) { g_ctrlChrLinks = links; }

bool ChrCtrlChrLinks::LadderStateByteSet(const ChrIns& chr) { return GetChrMotionLinks().GetLadderStateByte(chr) != 0; }

tl_float32 ChrCtrlChrLinks::GetStaminaRecoveryDelay(const ChrIns& chr) { return chr.dashDisableTimer; }

bool ChrCtrlChrLinks::StepMovingPlatform(ChrIns& chr, const Vec4& correction, tl_float32 dt) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  // Without a controller the ride starts from the origin, plus the correction.
  const Vec4 p = ctrl ? ctrl->GetPhysicsPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const tl_float32 at[4] = {p.x + correction.x, p.y + correction.y, p.z + correction.z, p.w};
  return chr.RideMovingObject(dt, at);
}

}  // namespace NS_ZARN
