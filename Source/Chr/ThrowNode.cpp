/*
 * Keeps one character's side of a throw: it builds, resets and frees the node, works out animation
 * ids and throw masks from the throw row, and turns escape input into progress. StepSelfEscape
 * drives the escape: it adds the frame's inputs to the running cycle, moves desiredWeight through
 * UpdateResist and lets UpdateCycle judge the cycle, which calls back into the node when enough
 * inputs arrived. Questions about the throw row, the manager and the character's conditions go
 * through one shared links object, so replacing it affects every node.
 */
#include "Source/Chr/ThrowNode.h"

#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrIns.h"

namespace NS_ZARN {

namespace {
ThrowNodeLinks g_defaultThrowLinks;
// Not owned: an installed object must outlive its use here. Null falls back to the default links,
// so passing null to SetThrowNodeLinks undoes a replacement.
ThrowNodeLinks* g_throwLinks = nullptr;
}  // namespace

ThrowNodeLinks& GetThrowNodeLinks() { return g_throwLinks ? *g_throwLinks : g_defaultThrowLinks; }
void SetThrowNodeLinks(ThrowNodeLinks* links) { g_throwLinks = links; }

// ---- self-escape

tl_float32 ThrowSelfEsc::UpdateResist(tl_int32 n, ThrowSelfEsc* record, tl_float32 weight, tl_float32 dt) {
  ThrowNodeLinks& links = GetThrowNodeLinks();
  record->resistTimer += dt;
  if (n != 0) {
    // With a step of 0.08, two inputs lift a weight of 0.50 to 0.66. The step depends on the input
    // count, not on dt.
    const tl_float32 w = weight + static_cast<tl_float32>(n) * links.GetResistStep();
    record->resistTimer = 0.0f;
    if (w < 0.0f) return 0.0f;
    return w < 1.0f ? w : 1.0f;
  }
  const tl_float32 delay = links.GetResistDelay();
  if (record->resistTimer < delay) return weight;
  // Pinned at the delay instead of restarted, so each further frame without input decays again
  // until an input zeroes the timer.
  record->resistTimer = delay;
  tl_float32 w = weight - links.GetResistDecay();
  if (w < 0.0f) w = 0.0f;
  return w < 1.0f ? w : 1.0f;
}

void ThrowSelfEsc::UpdateCycle(ThrowSelfEsc* record, tl_float32 dt) {
  record->curCycleTime += dt;
  if (record->curCycleTime < record->cycleTime) return;
  // Judged only when the time is up, so surplus inputs earn nothing: with a cycleCount of 2, five
  // inputs still give one callback.
  if (record->curCycleCount >= record->cycleCount && record->node) record->node->OnSelfEscapeCycle();
  record->curCycleCount = 0;
  record->curCycleTime = 0.0f;
}

// ---- the node

void ThrowNode::Init(ThrowNode* node, ChrIns* owner, bool withSelfEsc) {
  // The assignment below overwrites every field, so the record's pointer is saved first. The
  // temporary's destructor runs Release on its own null selfEsc and leaves this record alone.
  ThrowSelfEsc* kept = node->selfEsc;
  *node = ThrowNode();
  node->selfEsc = kept;
  node->owner = owner;
  if (withSelfEsc && !node->selfEsc) {
    void* mem = TLAllocate(sizeof(ThrowSelfEsc), 4, TLGetDefaultHeap());
    if (mem) {
      node->selfEsc = new (mem) ThrowSelfEsc();
      node->selfEsc->node = node;
    }
  } else if (node->selfEsc) {
    *node->selfEsc = ThrowSelfEsc();
    // The fresh record has a null back pointer; without this line UpdateCycle would never report a
    // finished cycle.
    node->selfEsc->node = node;
  }
}

void ThrowNode::Release(ThrowNode* node) {
  node->owner = nullptr;
  // Must come before the record is destroyed, because it writes to selfEsc->debugNode and the
  // page's items point at the record's fields.
  ReleaseDebugPage(node);
  if (node->selfEsc) {
    node->selfEsc->~ThrowSelfEsc();
    TLDeallocate(node->selfEsc);
    node->selfEsc = nullptr;
  }
}

void ThrowNode::ResetThrow(ThrowNode* node) {
  node->state = 0;
  node->alignPosition[0] = node->alignPosition[1] = node->alignPosition[2] = 0.0f;
  node->alignPosition[3] = 1.0f;
  for (tl_float32& a : node->alignAngles) a = 0.0f;
  node->alignSet = 0;
}

bool ThrowNode::GetOwnerPosition(const ThrowNode* node, tl_float32 out[4]) {
  if (!node->owner) return false;
  tl_float32 p[4], a[4];
  node->owner->GetPhysicsPosition(p);
  node->owner->GetPhysicsAngles(a);
  // The fourth slot carries the yaw, not a homogeneous 1.
  out[0] = p[0], out[1] = p[1], out[2] = p[2], out[3] = a[1];
  return true;
}

bool ThrowNode::IsActive(const ThrowNode* node) { return GetThrowNodeLinks().IsInActiveThrow(*node); }

bool ThrowNode::CanPlayAnim(const ThrowNode* node, tl_int32 animId) {
  return node->owner && GetThrowNodeLinks().HasAnim(*node->owner, animId);
}

tl_int32 ThrowNode::ResolveThrowAnimId(tl_int32 role, const ThrowNode* node) {
  ThrowNodeLinks& links = GetThrowNodeLinks();
  ThrowNodeLinks::ThrowParam param;
  if (!node->throwParam || !links.GetThrowParam(node->throwId, param)) return -1;
  if (role == 0) role = node->state;
  tl_int32 id = 0;
  bool variant = false;
  switch (role) {
    case 1:
    case 3:
    case 5:
      id = node->owner ? node->owner->ResolveWeaponAnimId(1, param.attackerAnimId) : param.attackerAnimId;
      // Arm style 3 uses a set of ids 1000 higher. If the weapon lookup gives 5000, role 3 yields
      // 6002, and the check at the end falls back to 5002 when the owner lacks that animation.
      if (node->owner && links.GetArmStyle(*node->owner) == 3) {
        id += 1000;
        variant = true;
      }
      id += role == 1 ? 0 : (role == 3 ? 2 : 1);
      break;
    case 2:
    case 4:
    case 6: id = param.defenderAnimId + (role == 2 ? 0 : (role == 4 ? 3 : 1)); break;
    default: id = 0; break;
  }
  if (variant && !CanPlayAnim(node, id)) return id - 1000;
  return id;
}

tl_int32 ThrowNode::GetResistAnimId(const ThrowNode* node) {
  ThrowNodeLinks& links = GetThrowNodeLinks();
  if (!links.UseResistAnim() || (node->state != 1 && node->state != 2) || !node->throwParam || !node->owner) return -1;
  ThrowNodeLinks::ThrowParam param;
  if (!links.GetThrowParam(node->throwId, param)) return -1;
  const tl_int32 id = node->state == 1 ? param.attackerAnimId + 3 : param.defenderAnimId + 4;
  return CanPlayAnim(node, id) ? id : -1;
}

tl_uint32 ThrowNode::AddConditionMask(const ThrowNode* node, tl_uint32 mask, bool asThrower, TLTX::TLString* text) {
  if (!node->owner) return mask;
  ThrowNodeLinks& links = GetThrowNodeLinks();
  auto add = [&](tl_int32 condition, tl_uint32 bits, const char* token) {
    if (!links.HasThrowCondition(*node->owner, condition)) return;
    mask |= bits;
    if (text) text->AppendNarrow(token, TLTX::TLString::npos, kTLTextEncodingNative);
  };
  if (asThrower) {
    add(5, kThrowMaskStrong, "|強化|");
    add(4, kThrowMaskFall, "|落下|");
    add(6, kThrowMaskSoulDrain, "|ソウルドレイン|");
  } else {
    add(2, kThrowMaskParry, "|パリィ|");
    add(3, kThrowMaskCoffin, "|棺|");
  }
  // Tested last because it overrides the rest: the caller's own bits are cleared too, while tokens
  // already appended to the text stay.
  if (links.HasThrowCondition(*node->owner, 1)) {
    mask = 0;
    if (text) text->AppendNarrow("|不可|", TLTX::TLString::npos, kTLTextEncodingNative);
  }
  return mask;
}

const char* ThrowNode::GetStateName(tl_int32 role) {
  switch (role) {
    case 0: return "投げ無効";
    case 1: return "攻撃側：投げ中";
    case 2: return "防御側：投げ中";
    case 3: return "攻撃側：投げ抜け";
    case 4: return "防御側：投げ抜け";
    case 5: return "攻撃側：投げ死亡";
    case 6: return "防御側：投げ死亡";
    default: return "Err:out side param";
  }
}

bool ThrowNode::CountStickSwing(tl_float32 distance) {
  if (distance > stickPeak) stickPeak = distance;
  if (!selfEsc) return false;
  // With thresholds 0.8 and 0.3, distances 0.9, 0.5, 0.2 count once, at 0.2. Clearing the peak
  // means the stick must pass the upper threshold again.
  if (stickPeak > selfEsc->stickMaxThreshold && distance < selfEsc->stickMinThreshold) {
    stickPeak = 0.0f;
    return true;
  }
  return false;
}

void ThrowNode::StepSelfEscape(tl_float32 dt) {
  if (!selfEsc || selfEsc->cycleTime <= 0.0f || selfEsc->cycleCount == 0) return;
  const tl_int32 n = GetThrowNodeLinks().ReadEscapeInput(*this);
  // Capped because the counter is one byte: 254 plus 3 would otherwise wrap to 1 and lose the
  // cycle.
  const tl_int32 count = selfEsc->curCycleCount + (n > 0 ? n : 0);
  selfEsc->curCycleCount = static_cast<tl_uint8>(count > 255 ? 255 : count);
  desiredWeight = ThrowSelfEsc::UpdateResist(n, selfEsc, desiredWeight, dt);
  ThrowSelfEsc::UpdateCycle(selfEsc, dt);
}

void ThrowTypeMaskFromKind(tl_uint32& mask, tl_int32 kind) {
  switch (kind) {
    // Kind 0 replaces the whole mask, so it discards bits gathered earlier; the other listed kinds
    // only add to it.
    case 0: mask = kThrowMaskOrdinary; break;
    case 8: mask |= 0x100; break;
    case 9: mask |= 0x200; break;
    case 10: mask |= 0x400; break;
    case 13: mask |= 0x800; break;
    case 11: mask |= 0x1000001; break;
    case 12: mask |= 0x1000100; break;
    case 14: mask |= 0x1000200; break;
    case 15: mask |= 0x1000400; break;
    case 16: mask |= 0x1000800; break;
    default: break;
  }
}

void FormatBits32(TLTX::TLString& text, tl_uint32 value) {
  for (tl_int32 bit = 31; bit >= 0; --bit) {
    if ((bit & 7) == 7) text.append(u" ");
    text.append((value >> bit) & 1u ? u"■" : u"□");
  }
}

}  // namespace NS_ZARN
