/*
 * Starts animations through the mediator, decides whether a character may move and turn, and snaps
 * a look yaw to coarse steps. The last two are plain functions of their arguments and touch no
 * controller, so a caller gathers the inputs first.
 */
#include "Source/Game/Chr/ChrCtrl.h"

#include <cmath>

#include "Math/Matrix.h"
#include "Source/Anim/AnimCtrl.h"

namespace {
constexpr double kChrCtrlPi = 3.14159265358979323846;
}

namespace NS_ZARN {

ChrCtrl::ChrCtrl() {
  Mtx34SetIdentity(&modelMatrix);
  Mtx34SetIdentity(&invModelMatrix);
}

ChrCtrl::~ChrCtrl() {}

MediatorHandle ChrCtrl::PlayAnim(tl_int32 animId, tl_int32 mediatorSlot, tl_int8 loop, tl_float32 blendTime,
                                 tl_int32 maskIndex) {
  if (!animMediator || mediatorSlot < 0 || mediatorSlot >= AnimMediator::kSlotCount) return kInvalidMediatorHandle;
  const tl_uint8 skipByte = animCtrl ? animCtrl->GetAnimSkipByte(animId) : 0;
  // Only skip bytes 0 and 1 select a factor; higher ones play with 0. Without an animation control
  // the byte is taken as 0, so factor 0 is still asked for.
  const tl_float32 skipFactor = skipByte <= 1 ? GetAnimSkipFactor(skipByte) : 0.0f;
  return animMediator->Request(mediatorSlot, animId, blendTime, skipFactor, loop, maskIndex);
}

ChrCtrlPermissions EvaluateChrCtrlPermissions(const ChrCtrlPermissionInput& in) {
  ChrCtrlPermissions p;
  p.turnAllowed = !in.actionFlagBit0;                                           // a
  p.moveAllowed = in.moveAllowedDefault;                                        // a
  if (in.specialState15) p.moveAllowed = false;                                 // b
  if (in.hasParamRef && (in.paramRowMissing || in.walkAnimType == 0)) p = {};   // c
  if (in.moveOnlyInBattle && !in.battleState) p.moveAllowed = false;            // d
  if (in.ladderState != -1) p.turnAllowed = false;                              // e
  if (in.moveLocked || (in.ctrlFlags & 0x03) != 0x03) p = {};                   // f
  // Grants both again over every denial above, so for a network-driven character only h and i can
  // still stop it. With ctrlFlags 0x01, rule f denies both and this line gives them back.
  if (in.networkDriven) p = {true, true};                                       // g
  if (in.ladderStateByteSet) p = {};                                            // h
  if (in.noMove) p = {};                                                        // i
  return p;
}

tl_float32 QuantiseNetLookYaw(tl_float32 yaw, tl_float32 turnFactor) {
  const double d = std::fabs(static_cast<double>(turnFactor) * yaw * 57.29578);
  const double sign = yaw > 0.0f ? 1.0 : -1.0;
  // The limits are tested from the largest down. Yaw -0.8 with factor 1 gives d of about 45.8,
  // which passes only the 30 limit and returns -pi/4.
  if (d > 100.0) return static_cast<tl_float32>(sign * kChrCtrlPi);
  if (d > 60.0) return static_cast<tl_float32>(sign * kChrCtrlPi / 2.0);
  if (d > 30.0) return static_cast<tl_float32>(sign * kChrCtrlPi / 4.0);
  return yaw;
}

}  // namespace NS_ZARN
