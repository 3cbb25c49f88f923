// The visible and audible cues of a hit that the attacker plays on the character hit:
// the hit effect fixed to the body with its extra effects, the hit sound at the hit
// point, the local player's rumble and damage-direction indicator, and the burns of two
// attack types. Effect and sound ids are built from digits of the record's values.
#include <cmath>
#include <cstdio>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrActions.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/GameRule/DamageRules.h"

namespace NS_ZARN {

namespace {

// The remainder with the sign of the dividend (C's %).
tl_int32 CueMod(tl_int32 a, tl_int32 b) { return a % b; }

}  // namespace

tl_int32 HitStrengthLevel(tl_int32 s) {
  static const tl_int32 kLevels[4] = {0, 2, 1, 2};
  return s >= 0 && s < 4 ? kLevels[s] : 0;
}

tl_int32 MakeHitSoundId(tl_int32 p, tl_int32 flag, tl_int32 level, tl_int32 big, tl_int32 armorSound) {
  return CueMod(p, 100) * 1000000 + CueMod(flag, 10) * 100000 + CueMod(level, 10) * 10000 + CueMod(big, 10) * 1000 +
         CueMod(armorSound, 100);
}

void FormatHitSoundName(char* out, tl_uint32 capacity, tl_int32 soundId) {
  if (!out || capacity == 0) return;
  std::snprintf(out, capacity, "z%09d", static_cast<int>(soundId));
}

void ChrIns::PlayHitCues(ChrIns* attacker, ChrIns* target, ChrHitRecord& hit, bool wasDead) {
  if (!target || !hit.AnyAttackValue()) return;
  ChrDamageLinks& links = GetChrDamageLinks();
  ChrIns& h = *target;
  if (!wasDead) {
    // 1
    const tl_int32 level = HitStrengthLevel(hit.strengthIndex);
    const bool heavy = hit.heavy && !(0.5f * static_cast<tl_float32>(h.maxHp) > hit.attackValues[0]);
    const tl_int32 effectId =
        MakeHitEffectId(hit.hitEffectKind, hit.hitEffectVariant, level, heavy ? 1 : 0, hit.armorEffectId);
    // 2: from the hit point towards the body's origin, moved in by the hit radius
    tl_float32 origin[12];
    h.GetRotationMatrix(origin);
    tl_float32 dir[4] = {origin[3] - hit.hitPosition[0], origin[7] - hit.hitPosition[1],
                         origin[11] - hit.hitPosition[2], 0.0f};
    const tl_float32 len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
    tl_float32 transform[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
    tl_float32 position[4] = {hit.hitPosition[0], hit.hitPosition[1], hit.hitPosition[2], 1.0f};
    if (len > 0.0f) {
      for (int i = 0; i < 3; ++i) {
        dir[i] /= len;
        position[i] += dir[i] * hit.hitRadius;
      }
      ChrLookAtMatrix(transform, position, dir);
    } else {
      transform[3] = position[0], transform[7] = position[1], transform[11] = position[2];
    }
    const bool flag = (hit.flagByte & ChrHitRecord::kFlagEffect) != 0;
    // 3-5
    h.SpawnHitEffect(effectId, hit.hitPart, transform, flag);
    if (links.GetActionStateWord(h) & 0x80000000u) h.SpawnHitEffect(190, hit.hitPart, transform, flag);
    if (!hit.guarded && h.saBreak == 0) h.SpawnHitEffect(193, hit.hitPart, transform, flag);
    // 6
    char name[16];
    FormatHitSoundName(name, sizeof name - 1,
                       MakeHitSoundId(hit.hitEffectKind, hit.flagByte & 1, level, hit.bigHit, hit.armorSoundId));
    links.PlaySound(name, hit.hitPosition);
    // 7-8
    // The damage-direction ring shows every hit on the local player, in play as the HUD
    // has it; the world character manager's damage-direction switch stays on its debug
    // page and no longer holds it back.
    if (h.IsLocalPlayer()) {
      if (!hit.noRumble) links.PadRumble(1);
      tl_float32 from[4] = {hit.hitPosition[0], hit.hitPosition[1], hit.hitPosition[2], 1.0f};
      if (attacker) attacker->GetPosition(from);
      tl_float32 to[4] = {0, 0, 0, 1};
      h.GetPosition(to);
      links.ShowDamageDirection(from, to);
    }
  }
  // 3-4: burns
  if (hit.hpDamage > 0 && (!wasDead || hit.throwId >= 0)) {
    const tl_float32 at[3] = {hit.hitPosition[0], hit.hitPosition[1], hit.hitPosition[2]};
    if (hit.attackType == 2) {
      h.RemoveSpecialEffectById(5006);
      if (!hit.guarded) h.attachSys.StartBurn(&h, at);
    } else if (hit.attackType == 6 && !hit.guarded) {
      h.attachSys.StartBurnSecond(&h, at);
    }
  }
}

void ChrIns::SpawnHitEffect(tl_int32 effectId, tl_int32 part, const tl_float32 transform[12], bool flag) {
  // The world transform in the body's frame: inverse(M) x transform, M rigid.
  tl_float32 m[12];
  GetRotationMatrix(m);
  if (!GetChrDamageLinks().BodyPartKnown(*this, part)) part = -1;
  tl_float32 local[12];
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) {
      // Row r of R^T is column r of R.
      tl_float32 v = 0.0f;
      for (int k = 0; k < 3; ++k) {
        const tl_float32 rt = m[k * 4 + r];
        v += rt * (c < 3 ? transform[k * 4 + c] : transform[k * 4 + 3] - m[k * 4 + 3]);
      }
      local[r * 4 + c] = v;
    }
  }
  if (effectId < 0) return;
  if (ChrRigidOffsetSfxSlot* slot = attachSys.AddRigidOffsetSfxSlot()) slot->Configure(local, flag, effectId, part);
}

}  // namespace NS_ZARN
