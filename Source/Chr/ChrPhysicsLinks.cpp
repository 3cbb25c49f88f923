/*
 * Answers the physics code's questions by turning its untyped field pointers back into characters
 * and forwarding to ChrIns. ChrOf does that conversion and yields null for a null pointer or
 * another kind of field instance, so the queries fall back to a neutral answer and the actions do
 * nothing. Questions about map hits go through HitTypeOf instead, which reads the part through the
 * world links.
 */
#include "Source/Chr/ChrPhysicsLinks.h"

#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/Field/FieldInsBase.h"

namespace NS_ZARN {

namespace {

// Physics instances keep their owners as the field instance pointers.
FieldInsBase* FieldOf(void* field) { return static_cast<FieldInsBase*>(field); }

// The kind is checked before the downcast, which is unchecked itself. The pointer must have been
// stored as a FieldInsBase pointer, since the cast from void adjusts nothing.
ChrIns* ChrOf(void* field) {
  FieldInsBase* f = FieldOf(field);
  return f && f->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(f) : nullptr;
}

// The hit type of a map hit part; -1 when the field links cannot read it.
tl_int32 HitTypeOf(void* hit) {
  ChrFloorPart part;
  return hit && GetChrWorldLinks().ReadFloorPart(hit, part) ? part.hitType : -1;
}

}  // namespace

tl_int32 ChrInsPhysicsLink::GetFieldKind(void* field) { return field ? FieldOf(field)->GetKind() : -1; }

bool ChrInsPhysicsLink::IsPlayer(void* chr) {
  const ChrIns* c = ChrOf(chr);
  return c && c->IsPlayerIns();
}

// 0 also stands for "not a character", so it can't be told apart from a character whose type is 0.
tl_int32 ChrInsPhysicsLink::GetChrType(void* chr) {
  const ChrIns* c = ChrOf(chr);
  return c ? c->GetChrType() : 0;
}

// The order of the pair matters: a non-player first and a player second asks the player's contact,
// while the same two swapped answer true at once.
bool ChrInsPhysicsLink::PassThroughRule(void* first, void* second) {
  ChrIns* a = ChrOf(first);
  ChrIns* b = ChrOf(second);
  if (!a || !b || !b->IsPlayerIns() || a->IsPlayerIns()) return true;
  return b->OnProxyContact(a, false) != 0;
}

// The notice goes out before the type is tested, so a hit of type 5 is still reported although the
// answer is false.
bool ChrInsPhysicsLink::CanTouchMapHit(void* hit, void* chr) {
  ChrIns* c = ChrOf(chr);
  if (!hit || !c) return false;
  GetChrTouchLinks().NoticeTouchHitPart(*c, hit);
  return HitTypeOf(hit) == 11;
}

void ChrInsPhysicsLink::TouchMapHit(void* hit, void* chr) {
  if (ChrIns* c = ChrOf(chr)) c->OnTouchHitPart(hit);
}

void ChrInsPhysicsLink::TouchCharacter(void* chr, void* touched) {
  ChrIns* c = ChrOf(chr);
  // A touched instance that is not a character reaches TouchContact as null.
  if (c) c->TouchContact(ChrOf(touched));
}

bool ChrInsPhysicsLink::ManipulatorAnswersYes(void* chr) { return (void)chr, false; }
void ChrInsPhysicsLink::SetPushedByManipulator(void* chr) { (void)chr; }
void ChrInsPhysicsLink::UpdateTouchedObjectRecord(void* chr, void* obj) { (void)chr, (void)obj; }

tl_int32 ChrInsPhysicsLink::GetUpdateInterval(void* chr) {
  const ChrIns* c = ChrOf(chr);
  return c ? c->GetEffectiveSkipLevel() : -1;
}

bool ChrInsPhysicsLink::IsRagdollDriven(void* chr) { return (void)chr, false; }
bool ChrInsPhysicsLink::HasPendingFloorRefresh(void* chr) { return (void)chr, false; }
void ChrInsPhysicsLink::ClearPendingFloorRefresh(void* chr) { (void)chr; }
void ChrInsPhysicsLink::RunPendingFloorRefresh(void* chr) { (void)chr; }
void ChrInsPhysicsLink::ClearContactFlags(void* chr) { (void)chr; }

bool ChrInsPhysicsLink::AcceptsHitPart(void* chr, void* hit) {
  const ChrIns* c = ChrOf(chr);
  return c && hit && c->TouchedHitQualifies(hit);
}

void ChrInsPhysicsLink::AppendTouchedHit(void* chr, void* hit) {
  ChrIns* c = ChrOf(chr);
  if (c && hit) c->AppendTouchedHit(hit);
}

bool ChrInsPhysicsLink::WasPushingCharacterUpdated() { return false; }

// Folds the -1 of an unreadable part into 0, so callers never see a negative kind.
tl_int32 ChrInsPhysicsLink::GetHitPartKind(void* hit) {
  const tl_int32 type = HitTypeOf(hit);
  return type < 0 ? 0 : type;
}

tl_int16 ChrInsPhysicsLink::GetObjectHitMaterial(void* obj) { return (void)obj, -1; }
bool ChrInsPhysicsLink::IsObjectEnabled(void* obj) { return (void)obj, false; }
bool ChrInsPhysicsLink::ObjectReactsToTouch(void* obj) { return (void)obj, false; }
void ChrInsPhysicsLink::OnObjectTouched(void* obj) { (void)obj; }

ChrInsPhysicsLink& GetChrInsPhysicsLink() {
  static ChrInsPhysicsLink link;
  return link;
}

}  // namespace NS_ZARN
