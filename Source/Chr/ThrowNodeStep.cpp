// The throw node's per-frame step, its position tests, the animation starts of both
// roles, the escape input and escape HP, the cancel and escape-state packets and the
// node's debug view; the base answers of ThrowNodeLinks.
#include <cmath>
#include <cstdio>

#include "Source/Anim/AnimCtrl.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/GameData/EquipAsm.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/GameBankMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kThrowNodePi = 3.14159265358979f;
constexpr tl_float32 kArrivalDistance = 0.05f;

// The exact comparison works because the value is assigned, never computed. A target lying exactly
// at the origin therefore counts as no target.
bool IsNoTarget(const tl_float32 p[4]) { return p[0] == 0.0f && p[1] == 0.0f && p[2] == 0.0f && p[3] == 1.0f; }

void SetNoTarget(tl_float32 p[4]) {
  p[0] = p[1] = p[2] = 0.0f;
  p[3] = 1.0f;
}

void Copy4(tl_float32 out[4], const tl_float32 in[4]) {
  for (int i = 0; i < 4; ++i) out[i] = in[i];
}

// Narrow texts are in the engine's native encoding.
void Narrow(TLTX::TLString& text, const char* narrow) {
  text.AppendNarrow(narrow, TLTX::TLString::npos, kTLTextEncodingNative);
}

tl_int32 CountBits(tl_uint32 v) {
  tl_int32 n = 0;
  // Each pass clears the lowest set bit: binary 1100 becomes 1000, then 0, giving 2.
  for (; v; v &= v - 1) ++n;
  return n;
}

}  // namespace

// ---- the base links

bool ThrowNodeLinks::HasThrowCondition(const ChrIns& owner, tl_int32 condition) {
  const SpecialEffect* list = owner.GetSpecialEffect();
  return list && list->HasRowByte346(condition);
}

bool ThrowNodeLinks::HasAnim(const ChrIns& owner, tl_int32 animId) {
  const ChrCtrl* ctrl = owner.GetCtrl();
  return ctrl && ctrl->actionCtrl && ctrl->actionCtrl->KnowsAnim(animId);
}

tl_int32 ThrowNodeLinks::GetArmStyle(const ChrIns& owner) {
  const ChrAsm* assembly = static_cast<const ChrAsm*>(owner.GetChrAsmConst());
  return assembly ? assembly->armStyle : -1;
}

bool ThrowNodeLinks::GetThrowParam(tl_int32 throwId, ThrowParam& out) {
  const SoloRow row = ThrowBankMan::FindThrowParamSafe(throwId);
  if (!row) return false;
  out.attackerAnimId = row.S32(36, -1);
  out.defenderAnimId = row.S32(40, -1);
  out.escapeHp = row.S16(44, 0);
  out.cycleTimeMs = row.U16(46, 0);
  out.attackerDummy = row.U8(54, 0);
  out.defenderDummy = row.U8(55, 0);
  out.throwType = row.U8(56, 0);
  out.cycleCount = row.U8(57, 0);
  out.turnMode = row.U8(58, 0);
  out.flags = row.U8(59, 0);
  return true;
}

ThrowNode* ThrowNodeLinks::FindNodeByHandle(tl_int32 handle) {
  // The handle -1 stands for no partner and is answered without a lookup.
  ChrIns* chr = handle != -1 ? GetThrowManLinks().GetChrByHandle(handle) : nullptr;
  return chr ? chr->throwNode : nullptr;
}

void ThrowNodeLinks::Escape(ThrowNode& node) {
  ThrowManImpl* man = ThrowManImpl::GetInstance();
  ThrowNode* partner = FindNodeByHandle(node.pairHandle);
  if (!man || !partner) return;
  // The manager takes the thrower first. Only state 1 marks this node as the thrower; in any other
  // state the partner is passed in that place.
  if (node.state == 1) {
    man->Escape(&node, partner);
  } else {
    man->Escape(partner, &node);
  }
}

tl_int32 ThrowNodeLinks::ReadEscapeInput(ThrowNode& node) { return node.ReadEscapeInput(); }

bool ThrowNodeLinks::IsInActiveThrow(const ThrowNode& node) {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  return man && man->IsInPair(&node);
}

bool ThrowNodeLinks::UseResistAnim() {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  return man && man->useResistAnim != 0;
}

tl_float32 ThrowNodeLinks::GetResistStep() {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  return man ? man->EscTargetWeightRise : 0.08f;
}

tl_float32 ThrowNodeLinks::GetResistDelay() {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  return man ? man->EscWeightDecayStartTime : 0.5f;
}

tl_float32 ThrowNodeLinks::GetResistDecay() {
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  return man ? man->EscTargetWeightDecay : 0.5f;
}

// ---- small members

bool ThrowNode::GetParam(ThrowParam& out) const {
  // The pointer is tested first, so a throwId left over from an earlier throw is not looked up.
  return throwParam != nullptr && GetThrowNodeLinks().GetThrowParam(throwId, out);
}

ChrIns* ThrowNode::GetPartnerChr() const {
  return pairHandle != -1 ? GetThrowManLinks().GetChrByHandle(pairHandle) : nullptr;
}

void ThrowNode::ClearTarget() {
  m_needAdjustMoveToPairDmy = 0;
  m_needAdjustTurnToPairDir = 0;
  alignSet = 0;
  SetNoTarget(alignPosition);
  for (tl_float32& a : alignAngles) a = 0.0f;
}

// Leaves the row, throwId, escape HP and self-escape record as they are. The resist weights follow
// in the next Update, which zeroes them in state 0.
void ThrowNode::ResetPair() {
  state = 0;
  pairHandle = -1;
  ClearTarget();
}

bool ThrowNode::IsAtTarget() const {
  // Without a stored target there is nothing to wait for, so the side counts as arrived, even with
  // no owner. A target that only turns the character also counts as arrived, through the no-target
  // position below.
  if (!alignSet) return true;
  if (!owner) return false;
  if (IsNoTarget(alignPosition)) return true;
  tl_float32 p[4];
  owner->GetPhysicsPosition(p);
  const tl_float32 dx = p[0] - alignPosition[0], dy = p[1] - alignPosition[1], dz = p[2] - alignPosition[2];
  return std::sqrt(dx * dx + dy * dy + dz * dz) <= kArrivalDistance;
}

bool ThrowNode::IsPairInPosition() const {
  ChrIns* partner = GetPartnerChr();
  if (!partner || !partner->throwNode) return false;
  return IsAtTarget() && partner->throwNode->IsAtTarget();
}

bool ThrowNode::GetDummyPolyPose(tl_int32 throwId, ChrIns* partner, bool attackerSide, tl_float32 position[4],
                                 tl_float32 rotation[4]) {
  if (throwId == 0 || !partner) return false;
  ThrowParam p;
  if (!GetThrowNodeLinks().GetThrowParam(throwId, p)) return false;
  // At most one side is placed by a dummy polygon. If the row names an attacker dummy, the
  // defender goes to it and the attacker gets none; only when that is 0 does the attacker go to
  // the defender's dummy.
  const tl_uint8 dummy = attackerSide ? p.attackerDummy : (p.attackerDummy == 0 ? p.defenderDummy : 0);
  if (dummy == 0) return false;
  tl_float32 m[12];
  partner->GetDummyPolyMatrix(dummy, m);
  static const tl_float32 kIdentity[12] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0};
  // An untouched identity matrix is taken to mean that the model lacks the dummy polygon, so the
  // caller falls back to turning.
  bool identity = true;
  for (int i = 0; i < 12 && identity; ++i) identity = m[i] == kIdentity[i];
  if (identity) return false;
  // The matrix is three rows of four, with the translation in the last column, hence the indices
  // 3, 7 and 11.
  position[0] = m[3], position[1] = m[7], position[2] = m[11], position[3] = 1.0f;
  rotation[0] = 0.0f;
  rotation[1] = std::atan2(m[8], -m[10]);
  rotation[2] = 0.0f;
  rotation[3] = 1.0f;
  return true;
}

// ---- the per-frame step

namespace {

// The target of one side (4.2 of the step): the partner's dummy polygon, else turning
// toward the partner (or keeping the heading for turn mode 255).
void ComputeTarget(ThrowNode& node, ChrIns& partner, bool partnerAttackerSide) {
  // A stored target blocks any recomputation, so the partner's later movement does not shift it
  // until alignSet is cleared.
  if (node.alignSet || !(node.m_needAdjustMoveToPairDmy || node.m_needAdjustTurnToPairDir)) return;
  ChrIns& self = *node.owner;
  ThrowNode::ThrowParam p;
  const bool hasRow = node.GetParam(p);
  tl_float32 position[4], rotation[4];
  if (!ThrowNode::GetDummyPolyPose(node.throwId, &partner, partnerAttackerSide, position, rotation)) {
    SetNoTarget(position);
    if (!hasRow || p.turnMode != 255) {
      tl_float32 a[4], b[4];
      self.GetPhysicsPosition(a);
      partner.GetPhysicsPosition(b);
      tl_float32 nx = b[0] - a[0], nz = b[2] - a[2];
      const tl_float32 ny = b[1] - a[1];
      const tl_float32 len = std::sqrt(nx * nx + ny * ny + nz * nz);
      if (len > 0.0f) nx /= len, nz /= len;
      // Only the ratio of nx and nz matters. From the origin to a partner at (3, 0, 4), the
      // direction is (0.6, 0.8) and the yaw is -atan2(0.6, -0.8), about -2.50; turn mode 1 adds pi
      // and gives about 0.64, the opposite heading.
      tl_float32 yaw = -std::atan2(nx, -nz);
      if (hasRow && p.turnMode == 1) yaw += kThrowNodePi;
      rotation[0] = 0.0f, rotation[1] = yaw, rotation[2] = 0.0f, rotation[3] = 0.0f;
    } else {
      self.GetPhysicsAngles(rotation);
    }
  }
  // With remoteStart set, no target is stored or handed to the mover, yet the move request below
  // is still used up and throwPosition is still recorded for the debug drawing.
  if (!node.remoteStart) {
    Copy4(node.alignPosition, position);
    Copy4(node.alignAngles, rotation);
    node.alignSet = 1;
    GetThrowManLinks().SetMoveTarget(self, position, rotation);
  }
  node.m_needAdjustMoveToPairDmy = 0;
  if (IsNoTarget(position)) {
    self.GetPhysicsPosition(node.throwPosition);
  } else {
    Copy4(node.throwPosition, position);
  }
}

}  // namespace

// Runs once per frame. The defender's side computes the resist weights for both nodes, and the
// move and turn requests must be set before the call to have an effect in it.
void ThrowNode::Update(tl_float32 dt) {
  if (!owner) return;
  ThrowManLinks& links = GetThrowManLinks();
  const ThrowManImpl* man = ThrowManImpl::GetInstance();
  const tl_float32 playSpeed = man ? man->AnimPlaySpeed : 1.0f;
  // 1. The throw bit of the local player's per-frame controller flags.
  if (state != 0 && owner->IsLocalPlayer()) {
    if (ChrCtrl* ctrl = owner->GetCtrl()) ctrl->ctrlFlags = static_cast<tl_uint8>(ctrl->ctrlFlags | 0x04);
  }
  // 2, 3 (the speed is read and written back only where a role changes it: writing
  // back the speed as read changes nothing)
  bool setSpeed = false;
  tl_float32 speed = 1.0f;
  ThrowParam p;
  const bool hasRow = GetParam(p);
  // Raised again on each frame the attacker spends in these states; ApplyThrowNodeFlags consumes
  // it.
  if ((state == 1 || state == 5) && hasRow && (p.throwType == 13 || p.throwType == 16)) soulDrain = 1;

  if (state == 1) {
    // A dead thrower stops both animations. The state is not changed here, so this repeats on
    // later frames until something else ends the throw.
    if (owner->hp <= 0) SendCancel();
    ChrIns* partner = GetPartnerChr();
    if (partner && partner->throwNode) ComputeTarget(*this, *partner, false);
    speed = playSpeed, setSpeed = true;
  } else if (state == 2) {
    ChrIns* partner = GetPartnerChr();
    if (!partner) {
      // A missing partner still gets the throw's play speed. A partner that exists but has no node
      // leaves the speed untouched.
      speed = playSpeed, setSpeed = true;
    } else if (ThrowNode* other = partner->throwNode) {
      ComputeTarget(*this, *partner, true);
      // A zero cycle time, input count or escape HP turns the self-escape off for this throw.
      if (selfEsc && selfEsc->cycleTime > 0.0f && selfEsc->cycleCount > 0 && hasRow && p.escapeHp != 0) {
        StepSelfEscape(dt);
      }
      // The current weight follows the desired one at a limited rate, never beyond it.
      const tl_float32 rise = man ? man->EscCurrentWeightRise : 0.02f;
      const tl_float32 fall = man ? man->EscCurrentWeightDecay : 0.06f;
      const tl_float32 d = desiredWeight - currentWeight;
      if (d > 0.0f) {
        // With a rise of 0.02 and a desired weight of 0.50, 0.45 goes to 0.47, 0.49 and then lands
        // on 0.50, because the remaining 0.01 is smaller than the step. The rates are per frame
        // and not scaled by dt.
        currentWeight = rise > d ? desiredWeight : currentWeight + rise;
      } else if (d < 0.0f) {
        currentWeight = fall > -d ? desiredWeight : currentWeight - fall;
      }
      // The thrower computes no weight of its own, so it takes over the smoothed one. Its escape
      // packet sends desiredWeight, which is why that field is filled as well.
      other->desiredWeight = currentWeight;
      other->currentWeight = currentWeight;
      speed = playSpeed, setSpeed = true;
    }
  } else if (state == 0) {
    // Repeated on every idle frame, so values left by a finished throw cannot carry into the next
    // one.
    remoteStart = 0;
    alignSet = 0;
    desiredWeight = 0.0f;
    currentWeight = 0.0f;
  }
  if (setSpeed) links.SetAnimSpeed(*owner, speed);
  // A turn request lasts for one Update, whether or not a target came of it.
  m_needAdjustTurnToPairDir = 0;
}

void ApplyThrowNodeFlags(ChrIns& chr, ActionFlags& flags) {
  ThrowNode* node = chr.throwNode;
  if (!node) return;
  const bool inThrow = node->state >= 1 && node->state <= 4;
  if (inThrow || node->animStarted) {
    if (!chr.IsPlayingSubEventAnimation()) {
      // animStarted is kept while nothing plays, so the single bit below still follows once the
      // animation is running.
      if (inThrow) flags.actionFlags |= 0x800u | 0x1000u | 0x4000u | 0x8000u | 0x10000u;
    } else if (node->animStarted) {
      // In states 1 to 4 a playing animation closes the full set of flags above; this bit is
      // raised for one call only.
      flags.actionFlags |= 0x1000u;
      node->animStarted = 0;
    }
  }
  if (node->soulDrain) {
    flags.actionFlags |= 0x4000u;
    node->soulDrain = 0;
  }
}

// ---- the animation starts

void ThrowNode::PlayAttackerAnim() {
  if (!owner) return;
  ThrowManLinks& links = GetThrowManLinks();
  if (ChrIns* partner = GetPartnerChr()) {
    links.SetEffectVariation(*owner, partner->IsSpecialChrType() ? 29 : links.GetBaseEffectVariation(*partner));
  }
  links.ClearMoveRequest(*owner);
  // Role 0 resolves from the current state, so the state has to be set before this call.
  const bool played = owner->PlaySubEventAnimation(ResolveThrowAnimId(0, this));
  animStarted = 1;
  ClearTarget();
  // If the animation did not start, this side drops out of the throw at once; the partner's state
  // is not touched here.
  if (!played) state = 0;
}

void ThrowNode::PlayDefenderAnim(tl_uint8 kind) {
  if (!owner) return;
  ThrowParam p;
  const bool hasRow = GetParam(p);
  bool played = false;
  // A hit that is not applied also skips the animation, and the state falls back to 0 at the end.
  if (ChrIns::ApplyThrowHit(throwId, hasRow, GetPartnerChr(), owner, kind)) {
    played = owner->PlaySubEventAnimation(ResolveThrowAnimId(0, this));
  }
  animStarted = 1;
  ClearTarget();
  if (selfEsc && hasRow) {
    // The row holds milliseconds: 1500 becomes 1.5 seconds. Both counters restart so that inputs
    // from an earlier throw do not count.
    selfEsc->cycleTime = static_cast<tl_float32>(p.cycleTimeMs) / 1000.0f;
    selfEsc->cycleCount = p.cycleCount;
    selfEsc->curCycleTime = 0.0f;
    selfEsc->curCycleCount = 0;
  }
  if (!played) state = 0;
}

// ---- escapes

tl_int32 ThrowNode::ReadEscapeInput() {
  tl_uint32 word = 0;
  tl_float32 stick[2] = {0.0f, 0.0f};
  GetThrowManLinks().ReadEscapePad(&word, stick);
  // Keeps bits 9 to 16, each of which adds one input: two set bits and a completed stick swing
  // make 3.
  tl_int32 n = CountBits(word & (0xFFu << 9));
  const tl_float32 length = std::sqrt(stick[0] * stick[0] + stick[1] * stick[1]);
  if (length > stickPeak) stickPeak = length;
  // Without a record the fallbacks equal the record's own defaults, so a swing is judged alike in
  // both cases.
  const tl_float32 upper = selfEsc ? selfEsc->stickMaxThreshold : 0.8f;
  const tl_float32 lower = selfEsc ? selfEsc->stickMinThreshold : 0.3f;
  if (stickPeak > upper && length < lower) {
    stickPeak = 0.0f;
    ++n;
  }
  return n;
}

void ThrowNode::OnSelfEscapeCycle() {
  ThrowParam p;
  if (!GetParam(p) || p.escapeHp == 0) return;
  ThrowNode* partner = GetThrowNodeLinks().FindNodeByHandle(pairHandle);
  // The escape HP that counts is the partner's: the thrown side's inputs wear down the thrower's
  // hold.
  if (partner && partner->owner) partner->owner->AddThrowEscHp(-1);
}

void ChrIns::AddThrowEscHp(tl_int32 delta) {
  if (hp <= 0 || !throwNode) return;
  ThrowNode::ThrowParam p;
  if (!throwNode->GetParam(p) || p.escapeHp == 0) return;
  const tl_int32 before = throwNode->escHp;
  tl_int32 value = before + delta;
  // Clamped before the narrowing to 16 bits, where a larger value would change its sign.
  if (value < 0) value = 0;
  if (value > 32767) value = 32767;
  throwNode->escHp = static_cast<tl_int16>(value);
  // Only a real change is sent, and it goes out before the escape below. At 0 the escape is
  // requested even if the value did not change.
  if (value != before) throwNode->SendEscapeState();
  if (value <= 0) {
    if (ThrowManImpl* man = ThrowManImpl::GetInstance()) man->EscapeFromChr(throwNode->GetPartnerChr(), throwNode);
  }
}

// ---- packets

void ThrowNode::SendCancel() {
  ThrowManLinks& links = GetThrowManLinks();
  ChrIns* self = owner;
  ChrIns* partner = GetPartnerChr();
  // Both animations stop before the session test, so the cancel works locally even when the owner
  // has no session id and no packet is sent.
  if (self) self->StopSubEventAnimation();
  if (partner) partner->StopSubEventAnimation();
  const tl_int32 own = self ? links.GetSessionIdOfChr(*self) : -1;
  if (own == -1) return;
  ThrowCancelPacket packet;
  // Without a partner, -1 becomes 65535 in the unsigned field.
  packet.partnerId = static_cast<tl_uint16>(partner ? links.GetSessionIdOfChr(*partner) : -1);
  packet.ownId = static_cast<tl_uint16>(own);
  tl_uint8 bytes[kThrowCancelPacketSize];
  WriteThrowCancelPacket(packet, bytes);
  links.SendPacketToAll(kThrowCancelPacketKind, bytes, sizeof bytes);
}

void ThrowNode::SendEscapeState() {
  ThrowManLinks& links = GetThrowManLinks();
  const tl_int32 own = owner ? links.GetSessionIdOfChr(*owner) : -1;
  if (own == -1) return;
  ThrowEscapePacket packet;
  packet.chrId = static_cast<tl_uint16>(own);
  // One byte each on the wire: an escape HP of 300 is sent as 255, and a weight of 0.5 gives
  // 127.5, cut to 127. Receivers therefore get rounded values.
  packet.escHp = static_cast<tl_uint8>(escHp < 0 ? 0 : (escHp > 255 ? 255 : escHp));
  const tl_float32 w = desiredWeight * 255.0f;
  packet.weight = static_cast<tl_uint8>(w >= 255.0f ? 255 : (w > 0.0f ? static_cast<tl_int32>(w) : 0));
  tl_uint8 bytes[kThrowEscapePacketSize];
  WriteThrowEscapePacket(packet, bytes);
  links.SendPacketToAll(kThrowEscapePacketKind, bytes, sizeof bytes);
}

// ---- the debug view

void ThrowNode::DrawDebug(tl_uint32 flags) {
  ThrowManLinks& links = GetThrowManLinks();
  if (!owner || !links.PassesDrawChecks(*owner)) return;
  // The caller's switches and the node's own are combined, so either side can turn a part on, but
  // neither can turn off what the other set.
  flags |= debugFlags;
  tl_float32 pos[4];
  owner->GetPhysicsPosition(pos);
  if (flags & 0x01) {
    static const tl_float32 kOrange[4] = {0.945f, 0.411f, 0.101f, 1.0f};
    static const tl_float32 kBlue[4] = {0.211f, 0.478f, 0.639f, 1.0f};
    tl_float32 height = 0.0f;
    if (const ChrCtrl* ctrl = owner->GetCtrl()) height = ctrl->GetFallHeight();
    const tl_float32 top[4] = {pos[0], pos[1] + height + 0.5f, pos[2], 1.0f};
    links.DrawLine(pos, top, owner->IsPlayerIns() ? kBlue : kOrange, 0.0f);
  }
  // throwPosition is compared with the no-target value (0, 0, 0, 1), while its initial value is
  // all zeros.
  if ((flags & 0x02) && !IsNoTarget(throwPosition)) {
    static const tl_float32 kLine[4] = {0.545f, 0.411f, 0.101f, 1.0f};
    links.DrawLine(throwPosition, startPosition, kLine, 0.005f);
    const tl_float32 tick[4] = {startPosition[0], startPosition[1] + 0.08f, startPosition[2], 1.0f};
    links.DrawLine(startPosition, tick, kLine, 0.013f);
    if (owner->IsLocalPlayer()) {
      const tl_float32 mark[4] = {startDummyPosition[0], startDummyPosition[1] + 0.08f, startDummyPosition[2], 1.0f};
      links.DrawLine(startDummyPosition, mark, kLine, 0.013f);
    }
  }
  // These are the five text switches; when none is set, the text is neither built nor drawn.
  if (!(flags & 0x7C)) return;
  TLTX::TLString text;
  char line[96];
  if (flags & 0x04) {
    Narrow(text, "state:");
    Narrow(text, GetStateName(state));
    Narrow(text, "\n");
  }
  if (flags & 0x08) {
    std::snprintf(line, sizeof line, "EscHp:%d\n", static_cast<int>(escHp));
    Narrow(text, line);
  }
  if (flags & 0x10) {
    std::snprintf(line, sizeof line, "Weight:%.2f/%.2f\n", static_cast<double>(currentWeight),
                  static_cast<double>(desiredWeight));
    Narrow(text, line);
  }
  if (flags & 0x20) {
    Narrow(text, "AtkSpMask:");
    // Called for the tokens it appends; the returned mask is dropped.
    AddConditionMask(this, 0xFF, true, &text);
    Narrow(text, "\nDefSpMask:");
    AddConditionMask(this, 0xFF, false, &text);
    Narrow(text, "\n");
  }
  if (flags & 0x40) {
    // The controller and its flags may both be absent, in which case the two state names stay
    // blank.
    const ActionFlags* af = owner->GetCtrl() ? owner->GetCtrl()->GetActionFlags() : nullptr;
    const char* atk = af ? af->GetThrowStateName(true) : nullptr;
    const char* def = af ? af->GetThrowStateName(false) : nullptr;
    Narrow(text, "AtkChrState:");
    Narrow(text, atk ? atk : "");
    Narrow(text, "\nDefChrState:");
    Narrow(text, def ? def : "");
    Narrow(text, "\n");
  }
  links.DrawText(pos, text.c_str(), 18.0f);
}

}  // namespace NS_ZARN
