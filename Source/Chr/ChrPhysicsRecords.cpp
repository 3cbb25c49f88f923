/*
 * Copies values between a character's physics character and the two records the character code
 * works on. The records hang on the physics character, are created at the first Take and die with
 * it. The frame record makes a round trip: TakeChrPhysicsFrame fills it, the character code
 * changes it, and PutChrPhysicsFrame hands the gravity values back. The warp and velocity calls go
 * straight to the physics character and touch no record.
 */
#include "Source/Chr/ChrPhysicsRecords.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace {

// Allocated from the default heap on first use and then reused, so a pointer handed out by a Take
// stays valid until the physics character is destroyed.
ChrPhysicsRecords* RecordsOf(ChrPhysicsChara& body) {
  if (!body.records) body.records = new (alignof(ChrPhysicsRecords), TLGetDefaultHeap()) ChrPhysicsRecords();
  return body.records;
}

void Put(tl_float32 out[4], const Vec4& v) {
  out[0] = v.x;
  out[1] = v.y;
  out[2] = v.z;
  out[3] = v.w;
}

}  // namespace

ChrPhysicsChara::~ChrPhysicsChara() {
  if (records) TLDelete(records);
  records = nullptr;
}

ChrPhysicsChara* FindChrPhysicsChara(const ChrIns& chr) {
  const ChrCtrl* ctrl = chr.GetCtrl();
  return ctrl ? ctrl->havokChara : nullptr;
}

// Each call refills the same record, so values read through an earlier pointer change too; copy
// what must survive the next call.
ChrPhysicsState* TakeChrPhysicsState(const ChrIns& chr) {
  ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  ChrPhysicsRecords* records = body ? RecordsOf(*body) : nullptr;
  if (!records) return nullptr;
  ChrPhysicsState& s = records->state;
  Put(s.position, body->GetPosition());
  // Points get w = 1 and angles w = 0 whatever the body holds; velocity keeps the body's own w.
  s.position[3] = 1.0f;
  Put(s.prevPosition, body->GetPreviousPosition());
  s.prevPosition[3] = 1.0f;
  Put(s.angles, body->GetAngles());
  s.angles[3] = 0.0f;
  Put(s.velocity, body->GetVelocity());
  s.floorContact = body->GetGroundContact();
  // The part under the feet is a sphere cast of its own: the record's readers that want
  // it ask TakeChrGroundPart (the links' GetGroundPart), so the many readers of the
  // position alone (targeting reads every target's, every frame) cast nothing.
  s.groundPart = nullptr;
  return &s;
}

void* TakeChrGroundPart(const ChrIns& chr) {
  const ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  return body ? body->FindFloorHitPart() : nullptr;
}

bool WarpChrPhysics(const ChrIns& chr, const tl_float32 position[4]) {
  ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  if (!body) return false;
  // The caller's fourth component is ignored: a point is passed with 1 here, a velocity with 0
  // below.
  body->WarpTo(Vec4{position[0], position[1], position[2], 1.0f});
  return true;
}

bool AddChrPhysicsVelocity(const ChrIns& chr, const tl_float32 velocity[4]) {
  ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  if (!body) return false;
  body->AddDisplacement(Vec4{velocity[0], velocity[1], velocity[2], 0.0f});
  return true;
}

// A second Take before the Put overwrites the gravity values: a gravityFactor set to 0.5 in the
// record would be replaced by the body's old one.
ChrPhysicsFrame* TakeChrPhysicsFrame(const ChrIns& chr) {
  ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  ChrPhysicsRecords* records = body ? RecordsOf(*body) : nullptr;
  if (!records) return nullptr;
  ChrPhysicsFrame& f = records->frame;
  f.grounded = body->GetGroundContact();
  f.floorMaterial = body->GetFloorMaterial();
  f.floorAlpha = body->GetFloorAlpha();
  f.height = body->GetPosition().y;
  f.pointHeight = body->GetLastGroundHeight();
  body->GetNoGravityBytes(f.noGravity);
  f.gravityFactor = body->GetGravityFactor();
  f.appearanceYOnly = body->GetAppearanceYOnly() ? 1 : 0;
  f.stateBits = body->GetCreationFlags();
  return &f;
}

void PutChrPhysicsFrame(const ChrIns& chr) {
  ChrPhysicsChara* body = FindChrPhysicsChara(chr);
  // Creates no record, since one that was never filled would push default gravity values into the
  // body.
  if (!body || !body->records) return;
  const ChrPhysicsFrame& f = body->records->frame;
  body->SetNoGravityBytes(f.noGravity[0], f.noGravity[1]);
  body->SetGravityFactor(f.gravityFactor);
  body->SetAppearanceYOnly(f.appearanceYOnly != 0);
}

}  // namespace NS_ZARN
