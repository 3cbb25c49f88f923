/*
 * Connects the damage code to characters, bullets and other field instances through three
 * replaceable gates and one event sink. A gate getter answers the installed object, or a static
 * base object while none is installed, so its callers get a reference in either case; the sink has
 * no base and may be null. The base methods reshape the damage code's data into what the character
 * and bullet classes take, and pass the question on. Where a method tests its instance, a null
 * one, or one that is not a bullet, gets a fixed answer and no call.
 */
#include "Source/Combat/DmgLinks.h"

#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/FieldInsLookup.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/DmgTypes.h"

namespace NS_ZARN {

namespace {
DmgChrLinks g_chrBase;
DmgChrLinks* g_chr = nullptr;
DmgFieldLinks g_fieldBase;
DmgFieldLinks* g_field = nullptr;
DmgDebugDraw g_drawBase;
DmgDebugDraw* g_draw = nullptr;
const DmgEventHitSink* g_eventHits = nullptr;
}  // namespace

const DmgEventHitSink* GetDmgEventHitSink() { return g_eventHits; }
void SetDmgEventHitSink(const DmgEventHitSink* sink) { g_eventHits = sink; }

// The choice is made at each call, and setting null brings the base back. A reference kept across
// SetDmgChrLinks still names the earlier gate, so fetch it again after a change.
DmgChrLinks& GetDmgChrLinks() { return g_chr ? *g_chr : g_chrBase; }
void SetDmgChrLinks(DmgChrLinks* links) { g_chr = links; }
DmgFieldLinks& GetDmgFieldLinks() { return g_field ? *g_field : g_fieldBase; }
void SetDmgFieldLinks(DmgFieldLinks* links) { g_field = links; }
DmgDebugDraw& GetDmgDebugDraw() { return g_draw ? *g_draw : g_drawBase; }
void SetDmgDebugDraw(DmgDebugDraw* draw) { g_draw = draw; }

tl_int32 DmgChrLinks::GetDmyPolyMatrices(ChrIns* chr, Mtx44* out, tl_int32 id, tl_int32 reference, bool bodyFlag,
                                         tl_int32 maxCount) {
  (void)reference, (void)bodyFlag;
  if (!chr || !out || maxCount <= 0) return 0;
  // The character answers 3x4 forms (axes in the columns, the position in the last);
  // the damage code wants the axes and the position as rows of a 4x4.
  constexpr tl_int32 kBatch = 16;
  tl_float32 forms[12 * kBatch];
  // The local buffer holds 16 forms, so a larger request is cut to 16, whatever room the caller
  // has in out.
  if (maxCount > kBatch) maxCount = kBatch;
  tl_int32 n = chr->GetDummyPolyMatrices(forms, id, maxCount);
  // The character's count is held to 0..maxCount before it bounds the loop, so a negative answer
  // writes nothing and a larger one cannot run past forms or out.
  n = n < 0 ? 0 : n > maxCount ? maxCount : n;
  for (tl_int32 i = 0; i < n; ++i) {
    const tl_float32* f = forms + 12 * i;
    Mtx44& m = out[i];
    for (int c = 0; c < 4; ++c) {
      // Transposes the form: column c becomes row c. With c = 3 the values f[3], f[7] and f[11]
      // become the position row, whose last element is 1; the axis rows end in 0.
      for (int r = 0; r < 3; ++r) m.m[c][r] = f[4 * r + c];
      m.m[c][3] = c == 3 ? 1.0f : 0.0f;
    }
  }
  return n;
}

bool DmgChrLinks::IsPlayer(ChrIns* chr) { return chr && chr->IsPlayerIns(); }
bool DmgChrLinks::IsLocalPlayer(ChrIns* chr) { return chr && chr->IsLocalPlayer(); }
bool DmgChrLinks::IsNoHit(ChrIns* chr) { return chr && (chr->debugFlags & 0x80) != 0; }
bool DmgChrLinks::IsFlaggedPart(ChrIns* chr, tl_int32 part) { return ChrIns::IsFlaggedPart(chr, part); }

void DmgChrLinks::GetPosition(ChrIns* chr, Vec4* out) {
  tl_float32 p[4] = {0, 0, 0, 1};
  if (chr) chr->GetPosition(p);
  *out = MakeVec4(p[0], p[1], p[2], 1.0f);
}

void DmgChrLinks::GetForward(ChrIns* chr, Vec4* out) {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  // A null character and one without a controller take the same way out, with +Z as the forward
  // axis.
  if (!ctrl) {
    *out = MakeVec4(0, 0, 1, 0);
    return;
  }
  // The controller's matrix holds the axes in its columns.
  const Mtx34& m = ctrl->modelMatrix;
  *out = MakeVec4(m.m[0][2], m.m[1][2], m.m[2][2], 0.0f);
}

bool DmgChrLinks::AcceptsHit(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit, bool bulletFlag) {
  ChrHitRecord record;
  // The one field filled in before the query; the rest of the record stays as its constructor
  // leaves it. The full record is built in OnHitRecord.
  record.fromEvent = hit.info.flags1 & 1;
  return ChrIns::AcceptsHitFrom(target, attacker, record, bulletFlag);
}

namespace {
// Reduces a hit to the contact that the attacker's map and object reactions take. The knockback
// rate is the last of the hit's six rates, index 5.
ChrFieldContact ContactOf(const AttackHitInfo& hit) {
  ChrFieldContact c;
  c.point[0] = hit.position.x, c.point[1] = hit.position.y, c.point[2] = hit.position.z, c.point[3] = hit.position.w;
  c.normal[0] = hit.normal.x, c.normal[1] = hit.normal.y, c.normal[2] = hit.normal.z, c.normal[3] = hit.normal.w;
  c.material = hit.material;
  c.knockbackRate = hit.rates[5];
  return c;
}
}  // namespace

tl_int32 DmgChrLinks::GetActionStateValue(ChrIns* chr) {
  const ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
  // A gap anywhere in the chain from character to controller to flags gives 0, which is a
  // different answer from the 99999 of an idle action control.
  const ActionFlags* flags = ctrl ? ctrl->GetActionFlags() : nullptr;
  return flags ? flags->damageKind : 0;
}

void DmgChrLinks::StartHitReaction(ChrIns* target, AttackHitInfo& hit, tl_int32 reaction, tl_int32 mode) {
  ChrCtrl* ctrl = target ? target->GetCtrl() : nullptr;
  if (!ctrl || !ctrl->actionCtrl) return;
  ActionDamageHit request;
  // The request takes the four attack values and the direction from the hit; the reaction id and
  // the mode travel beside it as arguments.
  for (int e = 0; e < 4; ++e) request.damage[e] = hit.info.attackValues[e];
  request.direction = hit.direction;
  ctrl->actionCtrl->RequestDamage(request, reaction, mode);
}

void DmgChrLinks::EmitNoise(ChrIns* chr, tl_int32 kind, tl_float32 radius, const Vec4& position) {
  if (!chr) return;
  const tl_float32 at[4] = {position.x, position.y, position.z, 1.0f};
  chr->EmitAiSoundAt(kind, radius, at);
}

bool DmgChrLinks::OnMapHit(ChrIns* attacker, FieldInsBase* part, AttackHitInfo& hit, bool attribute16) {
  // Without an attacker there is nobody to ask, and the answer is true. OnObjectHit follows the
  // same rule.
  return !attacker || attacker->OnMapHit(part, hit.info, ContactOf(hit), attribute16);
}

bool DmgChrLinks::OnObjectHit(ChrIns* attacker, FieldInsBase* object, AttackHitInfo& hit, bool allowed) {
  return !attacker || attacker->OnObjectHit(object, hit.info, ContactOf(hit), allowed);
}

void DmgChrLinks::OnHitRecord(ChrIns* target, ChrIns* attacker, AttackHitInfo& hit) {
  if (!target) return;
  // The character's record of the hit, taken from the damage manager's.
  ChrHitRecord record;
  // The attack's part is filled in first, so the assignments below have the last word on the
  // fields they set.
  FillHitRecordAttack(hit.info, record);
  record.hitPart = hit.part;
  const Vec4& p = hit.position;
  const Vec4& d = hit.direction;
  record.hitPosition[0] = p.x, record.hitPosition[1] = p.y, record.hitPosition[2] = p.z, record.hitPosition[3] = 1.0f;
  record.direction[0] = d.x, record.direction[1] = d.y, record.direction[2] = d.z, record.direction[3] = 0.0f;
  record.attacker = attacker;
  record.victim = target;
  // An ownerless hit is still recorded, with a null attacker and the handle -1.
  record.attackerHandle = attacker ? attacker->GetHandle() : -1;
  // The record lives on this stack frame, so its pointer is valid only during the call.
  target->OnHitRecord(attacker, &record);
}

FieldInsBase* DmgFieldLinks::FindByHandle(tl_uint32 handle) {
  return GetFieldInsByHandle(static_cast<tl_int32>(handle));
}

namespace {

// The cast needs both the bullet kind and exactly the runtime class of BulletIns; an instance
// reporting another class, even a derived one, gives null. The bullet methods below go through
// here and treat null as no bullet.
BulletIns* AsBullet(FieldInsBase* ins) {
  return ins && ins->GetKind() == FieldInsBase::kKindBullet &&
                 ins->GetRuntimeClass() == TLRF::TLGetRuntimeClassOf<BulletIns>()
             ? static_cast<BulletIns*>(ins)
             : nullptr;
}

}  // namespace

bool DmgFieldLinks::BulletAcceptsHit(FieldInsBase* bullet, AttackHitInfo& hit) {
  BulletIns* b = AsBullet(bullet);
  if (!b || !hit.target) return false;
  const BulletState& stage = b->GetCurrentState();
  bool reacts = false;
  // The target's kind picks which of the stage's reactions counts. A kind not listed leaves reacts
  // false, so the hit is refused without asking the stage's filter.
  switch (hit.target->GetKind()) {
    case FieldInsBase::kKindHit:
      reacts = stage.ReactsToMap();
      break;
    case FieldInsBase::kKindChr:
      reacts = stage.ReactsToChr();
      break;
    case FieldInsBase::kKindObject:
      reacts = stage.ReactsToObject();
      break;
    default:
      break;
  }
  return reacts && BulletState::AcceptsHit(hit, stage);
}

void DmgFieldLinks::GetBulletDirection(FieldInsBase* bullet, const Vec4& hitPosition, Vec4* out) {
  BulletIns* b = AsBullet(bullet);
  *out = b ? b->GetHitDirection(hitPosition) : MakeVec4(0, 0, 0, 0);
}

tl_uint32 DmgFieldLinks::GetBulletOwner(FieldInsBase* bullet) {
  BulletIns* b = AsBullet(bullet);
  // An instance that is not a bullet answers kNoOwner, since 0 could be mistaken for a handle.
  return b ? b->launch.owner : kNoOwner;
}

tl_int32 DmgFieldLinks::GetBulletValue(FieldInsBase* bullet) {
  BulletIns* b = AsBullet(bullet);
  return b ? b->GetStageHitValue() : 0;
}

bool DmgFieldLinks::GetBulletHitFlag(FieldInsBase* bullet) {
  BulletIns* b = AsBullet(bullet);
  return b && b->GetStageAcceptFlag() != 0;
}

bool DmgFieldLinks::BulletOnMapHit(FieldInsBase* bullet, AttackHitInfo& hit) {
  BulletIns* b = AsBullet(bullet);
  return b && b->OnHitMap(hit);
}

bool DmgFieldLinks::BulletOnChrHit(FieldInsBase* bullet, ChrIns* target, AttackHitInfo& hit) {
  BulletIns* b = AsBullet(bullet);
  return b && b->OnHitCharacter(target, hit);
}

void DmgFieldLinks::BulletOnObjHit(FieldInsBase* bullet, FieldInsBase* object, AttackHitInfo& hit, bool handled) {
  if (BulletIns* b = AsBullet(bullet)) b->OnHitObject(object, hit, handled);
}

}  // namespace NS_ZARN
