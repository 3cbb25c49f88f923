/*
 * Passes a hit record to the character, object or map part it struck, reaching both the tests and
 * the effects through the installed FieldOpsLinks. The bool tells whether the hit was handed on.
 */
#include "Source/Chr/FieldInsOps.h"

namespace NS_ZARN {

namespace {
FieldOpsLinks g_opsBase;
FieldOpsLinks* g_ops = nullptr;
constexpr tl_int32 kSpecialCodeNoDelivery = 64;
}  // namespace

FieldOpsLinks& GetFieldOpsLinks() { return g_ops ? *g_ops : g_opsBase; }
void SetFieldOpsLinks(FieldOpsLinks* links) { g_ops = links; }

bool DeliverHitToChr(ChrIns* chr, const FieldHitView& hit) {
  FieldOpsLinks& links = GetFieldOpsLinks();
  if (!chr) return false;
  if (links.ChrNoHit(chr) || links.AllNoHitSwitch() || hit.specialCode >= kSpecialCodeNoDelivery) return false;
  if (links.ChrHitFiltered(chr, (hit.flagByte & 1) != 0)) return false;
  tl_uint8 boneFlag = 0;
  // A negative part index skips the ragdoll question. Otherwise bit 0 of the bone's flag byte
  // stops the hit.
  if (hit.partIndex >= 0 && links.RagdollBoneFlag(chr, hit.partIndex, &boneFlag) && (boneFlag & 1)) return false;
  links.GiveHitToChrSlot(chr, hit);
  return true;
}

bool DeliverHitToObj(FieldInsBase* obj, const FieldHitView& hit) {
  if (!obj || hit.specialCode >= kSpecialCodeNoDelivery) return false;
  GetFieldOpsLinks().ObjHandleHit(obj, hit);
  return true;
}

bool DeliverHitToMapHit(FieldInsBase* hitPart, const FieldHitView& hit) {
  FieldOpsLinks& links = GetFieldOpsLinks();
  links.MarkAttackHit(hit);
  // Without a part the attack is still marked and the answer stays true.
  if (hitPart) links.PlayMapHitReaction(hitPart, hit);
  return true;
}

}  // namespace NS_ZARN
