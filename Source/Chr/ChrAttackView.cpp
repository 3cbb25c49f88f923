/*
 * Turns a character's attack request into an AttackSource by combining its behaviour row with its
 * special-effect modifiers.
 */
#include "Source/Chr/ChrAttackView.h"

#include "Source/Chr/ChrActionLinks.h"

namespace NS_ZARN {

bool FillChrAttackSource(const ChrIns& chr, const ChrAttackRequest& request, ChrAttackView& view,
                         AttackSource& source) {
  const tl_int32 kind = chr.GetBehaviorParamKind() == 1 ? 1 : 0;
  const BehaviorParamRef behavior(kind, request.behaviorId);
  // Leaves before anything is written, so on false the view and source keep their earlier
  // contents.
  if (!behavior.row || behavior.row.U8(9, 0) == 1) return false;
  view.Bind(&chr);
  source = AttackSource();
  // The source holds a pointer to the caller's view, so view and character must both outlive its
  // use.
  source.attacker = &view;
  source.attackId = behavior.row.U8(9, 0) ? -1 : behavior.row.S32(12, -1);
  source.attackKind = kind;
  source.category = behavior.row.U8(28, 0);
  source.tagWord = request.flags;
  SpecialEffectAttackModifiers modifiers;
  modifiers.attackKind = source.category;
  modifiers.attackMask = request.flags;
  // Without a list, the modifiers' initial values are copied below.
  if (const SpecialEffect* list = chr.GetSpecialEffect()) list->GetAttackModifiers(modifiers);
  for (tl_int32 i = 0; i < 4; ++i) {
    source.addends[i] = modifiers.addends[i];
    source.multipliers[i] = modifiers.multipliers[i];
    source.rates[i] = 1.0f;
  }
  source.dummyPolySource = request.hand;
  source.weaponId = request.weaponId;
  source.factors[0] = source.factors[1] = 1.0f;
  return true;
}

}  // namespace NS_ZARN
