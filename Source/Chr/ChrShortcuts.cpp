// Shortcuts the AI and animation side ask of a character.
#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/GameRule/StatusRules.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

// The draw works on the chosen generator by reference and so advances it. The fallback is static,
// which lets its sequence continue between calls while there is no GameMan.
tl_float32 ChrFrameLinks::NextSharedRandom() {
  static SimpleRandom fallback;
  GameMan* game = GameMan::GetInstance();
  return RandomUnitFloat(game ? game->simpleRandom : fallback);
}

// One state serves the whole program, so a percentage stepped for one character is the starting
// point for the next.
ChrAnimBlendState& GetChrAnimBlendState() {
  static ChrAnimBlendState state;
  return state;
}

// A positive override wins, then the flag's headshot rate, and only then the shared percentage.
// That one is drawn once, while it is still -1, and afterwards moves by its addend on each call:
// 90 with an addend of 30 becomes 120 % 101 = 19, answered as 0.19. The modulus is 101 so that
// 100, a full 1.0, can occur.
tl_float32 ChrIns::GetAnimBlendRandom(bool flag, tl_int32 index) {
  ChrAnimBlendState& s = GetChrAnimBlendState();
  const tl_int32 i = index == 1 ? 1 : 0;
  if (s.overrides[i] > 0.0f) return s.overrides[i];
  if (flag) return DrawHeadshotBlendRate();
  if (s.percents[i] == -1) s.percents[i] = static_cast<tl_int32>(GetChrFrameLinks().NextSharedRandom() * 100.0f);
  s.percents[i] = (s.percents[i] + s.addends[i]) % 101;
  return static_cast<tl_float32>(s.percents[i]) / 100.0f;
}

bool ChrIns::ApplySpecialEffectFromSelf(tl_int32 effectId) {
  if (!specialEffect) return false;
  return ApplySpecialEffect(effectId, this);
}

bool ChrIns::AddSpecialEffectTo(ChrIns* target, tl_int32 effectId) {
  if (!specialEffect) return false;
  return AddSpecialEffectEntry(effectId, 0, target, this, -1, 1.0f, 1.0f, 1.0f);
}

bool ChrIns::RemoveSpecialEffectById(tl_int32 effectId) {
  return specialEffect && specialEffect->RemoveEntryWithId(effectId);
}

bool ChrIns::HasSpecialEffectEntry(tl_int32 effectId) const {
  return specialEffect && specialEffect->HasEntryWithId(effectId);
}

void ChrIns::CancelStateKind15() {
  if (specialEffect) specialEffect->CancelStateKind(15);
}

bool ChrIns::IsInStateKind15() const { return specialEffect && specialEffect->HasActiveState(15); }
bool ChrIns::IsInStateKind102() const { return specialEffect && specialEffect->HasActiveState(102); }
bool ChrIns::IsLocalPlayerInStateKind148() const {
  return specialEffect && IsLocalPlayer() && specialEffect->HasActiveState(148);
}

// State 117 is tested first, so it decides when 136 is active as well. RequestStatueSlot reads 2
// as stone and 1 as not.
tl_int32 ChrIns::GetStatueState() const {
  if (!specialEffect) return 0;
  if (specialEffect->HasActiveState(117)) return 1;
  return specialEffect->HasActiveState(136) ? 2 : 0;
}

bool ChrIns::AnyEffectPassesTest1() const { return specialEffect && specialEffect->AnyEntryPasses(1); }
bool ChrIns::AnyEffectPassesTest2() const { return specialEffect && specialEffect->AnyEntryPasses(2); }

// Without special effects the three bytes are left as they were, so the caller clears them
// beforehand, as HasSpecialEffectFlag does.
void ChrIns::GetSpecialEffectFlagBits(tl_uint8 out[3]) const {
  if (specialEffect) specialEffect->CollectRowFlags(out[0], out[1], out[2]);
}

bool ChrIns::HasSpecialEffectFlag(tl_int32 kind) const {
  if (!specialEffect || (kind != 39 && kind != 176 && kind != 177)) return false;
  tl_uint8 bits[3] = {};
  GetSpecialEffectFlagBits(bits);
  return bits[kind == 39 ? 0 : (kind == 176 ? 1 : 2)] != 0;
}

// The reference is filled in either case, but its row may be read only when the answer is true.
bool ChrIns::HasBehaviorParamRow(tl_int32 behaviorId, KindedParamRowRef& out) const {
  GetBehaviorParamRow(out, behaviorId, GetBehaviorParamKind());
  return static_cast<bool>(out.row);
}

namespace {

// The special effect a behaviour row names (reference kind 2), else -1.
tl_int32 BehaviorEffectId(const KindedParamRowRef& ref) { return ref.row.U8(9, 0) == 2 ? ref.row.S32(12, -1) : -1; }

}  // namespace

bool ChrIns::ApplyBehaviorSpecialEffect(tl_int32 behaviorId) {
  BehaviorParamRef ref;
  if (!HasBehaviorParamRow(behaviorId, ref)) return false;
  // A row whose reference kind is not 2 still gets here, with -1 as the effect id.
  return ApplySpecialEffect(BehaviorEffectId(ref), this);
}

bool ChrIns::ApplyBehaviorSpecialEffect2(tl_int32 behaviorId, tl_int32 unused) {
  (void)unused;
  return ApplyBehaviorSpecialEffect(behaviorId);
}

bool ChrIns::RemoveBehaviorSpecialEffect(tl_int32 behaviorId) {
  BehaviorParamRef ref;
  if (!HasBehaviorParamRow(behaviorId, ref)) return false;
  return RemoveSpecialEffectById(BehaviorEffectId(ref));
}

bool ChrIns::CanUseCurrentMagic() {
  const tl_int32 id = GetSelectedMagicId();
  const MagicParamRef magic(id);
  return magic.row && Query112(-1, id);
}

// The two action bits are tested one after the other, so with both set the magic row decides, even
// when it yields -1. The const_cast is there because the action-frame link takes a non-const
// character.
tl_int32 ChrIns::GetUseEffectBase() const {
  const ChrActionFrame* af = GetChrUpdateLinks().GetActionFrame(const_cast<ChrIns&>(*this));
  const tl_uint32 kind = af ? af->actionKind : 0;
  tl_int32 base = -1;
  if (kind & 0x80) {
    GoodsParamRef goods;
    goods.Set(currentItemId);
    base = goods.row ? goods.row.S32(4, -1) : -1;
  }
  if (kind & 0x100) {
    const MagicParamRef magic(GetCurrentMagicId());
    base = magic.row ? magic.row.S8(28, -1) : -1;
  }
  return base;
}

// The base picks the last two digits and the id the hundreds: base 3 with id 2 gives 203. A
// negative value on either side gives -1 instead of a meaningless sum.
tl_int32 ChrIns::GetUseEffectId(tl_int32 id) const {
  const tl_int32 base = GetUseEffectBase();
  if (id < 0 || base < 0) return -1;
  return base + id * 100;
}

// Kinds 1, 8 and 9 are remapped by character type and others pass through. The mask holds one bit
// per type that answers 10: type 3 finds its bit set and gives 10, type 8 gives 1. Limiting the
// type to 14 keeps the shift within the word, so -1 also ends at 1.
tl_int32 ChrIns::AdjustKindForChrType(tl_int32 kind) const {
  if (kind != 1 && kind != 8 && kind != 9) return kind;
  const tl_uint32 t = static_cast<tl_uint32>(chrType) > 14 ? 14 : static_cast<tl_uint32>(chrType);
  constexpr tl_uint32 kTenFor = (1u << 1) | (1u << 2) | (1u << 3) | (1u << 4) | (1u << 10) | (1u << 11) | (1u << 12);
  return ((kTenFor >> t) & 1u) ? 10 : 1;
}

namespace {

// A character without an NPC reference or row reads 0, so the flag tests built on this answer
// false. For IsDeathNotSaved that means such a character's death does go into the saved state.
tl_uint8 NpcRowByte(const ChrIns& chr, tl_uint32 at) {
  const NpcParamRef* npc = chr.GetNpcParamRef();
  return npc && npc->row ? npc->row.U8(at, 0) : 0;
}

}  // namespace

tl_uint8 ChrIns::NpcParamByte320() const { return NpcRowByte(*this, 320); }
tl_uint8 ChrIns::NpcParamByte322() const { return NpcRowByte(*this, 322); }
bool ChrIns::NpcParamFlag325Bit4() const { return (NpcRowByte(*this, 325) & 0x10) != 0; }
bool ChrIns::IsDeathNotSaved() const { return (NpcRowByte(*this, 329) & 0x08) != 0; }

// True means that the character has an AI think object, not that the mode changed: a value of 6 or
// more is ignored and still answers true.
bool ChrIns::SetAiThinkMode(tl_uint32 value) {
  ChrManipulator* ai = GetAiManipulator();
  ChrFrameLinks& links = GetChrFrameLinks();
  void* think = ai ? links.GetAiThink(ai) : nullptr;
  if (!think) return false;
  if (value <= 5) links.SetAiThinkMode(think, value);
  return true;
}

void ChrIns::RaiseAiThinkFlag() {
  ChrManipulator* ai = GetAiManipulator();
  ChrFrameLinks& links = GetChrFrameLinks();
  if (void* think = ai ? links.GetAiThink(ai) : nullptr) links.RaiseAiThinkFlag(think);
}

}  // namespace NS_ZARN
