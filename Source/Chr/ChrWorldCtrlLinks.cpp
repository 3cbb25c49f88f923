// The world links' controller operations (ChrWorldLinks.h): they run the character's own
// controller, which every program that links the characters has; and the character's
// debug label handed to its controller.
#include "Source/Anim/AnimCtrl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace NS_ZARN {

namespace {

Vec4 CwcVec(const tl_float32 v[4]) { return Vec4{v[0], v[1], v[2], v[3]}; }

}  // namespace

bool ChrWorldLinks::GetCtrlTransform(const ChrIns& chr, tl_float32 out[12]) {
  const ChrCtrl* c = chr.GetCtrl();
  if (!c) return false;
  for (int r = 0; r < 3; ++r)
    for (int k = 0; k < 4; ++k) out[r * 4 + k] = c->modelMatrix.m[r][k];
  return true;
}

void ChrWorldLinks::SetRotationAngles(ChrIns& chr, const tl_float32 angles[4]) {
  if (ChrCtrl* c = chr.GetCtrl()) c->SetRotationAngles(CwcVec(angles));
}

void ChrWorldLinks::SetupCtrl(ChrIns& chr) {
  ChrCtrl* c = chr.GetCtrl();
  if (!c) return;
  // Set up twice (entering again without leaving) would lose the first animation side.
  if (c->animCtrl || c->animMediator || c->walkAnim || c->ragdoll) c->Release();
  c->Setup();
}

void ChrWorldLinks::LeaveCtrl(ChrIns& chr) {
  if (ChrCtrl* c = chr.GetCtrl()) c->Release();
}

void ChrWorldLinks::RebuildCtrlTransform(ChrIns& chr) {
  if (ChrCtrl* c = chr.GetCtrl()) c->ResetPosition();
}

void ChrWorldLinks::SetCtrlPosition(ChrIns& chr, const tl_float32 p[4], const tl_float32 a[4]) {
  if (ChrCtrl* c = chr.GetCtrl()) c->RequestWarp(CwcVec(p), CwcVec(a));
}

void ChrWorldLinks::AttachProxyListener(ChrIns& chr, ChrInsProxyListener* listener) {
  ChrCtrl* c = chr.GetCtrl();
  if (c && c->havokChara) c->havokChara->AttachProxyListener(listener);
}

void ChrWorldLinks::DetachProxyListener(ChrIns& chr) {
  ChrCtrl* c = chr.GetCtrl();
  if (c && c->havokChara) c->havokChara->DetachProxyListener();
}

bool ChrWorldLinks::CtrlGroundTest(const ChrIns& chr) {
  const ChrCtrl* c = chr.GetCtrl();
  return c && c->StandsOnGround();
}

}  // namespace NS_ZARN
