/*
 * Answers the questions targeting asks about a target: where it is, which way it faces, its
 * health, effects, mesh and name. The character queries are written once in a base that knows a
 * target only through GetChrEntry and GetChrIns; the accessor by handle and the accessor by entry
 * supply these, so a query on a character that is gone gives a neutral value instead of failing.
 * Sound targets hold a plain position with a valid flag. Vector and map id queries write into the
 * caller's buffer and return the same pointer.
 */
#include "Source/AiTarget/TargetCharaAccessor.h"

#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Navi/WorldNvmMan.h"

namespace NS_ZARN {

namespace {

Vec4* Put(Vec4* out, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 w) {
  out->x = x;
  out->y = y;
  out->z = z;
  out->w = w;
  return out;
}

// The entry's own effect list wins over the character's, so an entry that has one still answers
// effect queries while it holds no character. Null means there is no list at all, which callers
// treat as no effects.
const SpecialEffect* EffectsOf(const WorldChrEntry* entry) {
  if (!entry) return nullptr;
  if (entry->specialEffect) return entry->specialEffect;
  return entry->chr ? entry->chr->GetSpecialEffect() : nullptr;
}

// The SpEffectParam float that adds to a target's score.
constexpr tl_uint32 kScoreBonusOffset = 248;

}  // namespace

Vec4* NullTargetCharaAccessor::GetPosition(Vec4* out) const { return Put(out, 0.0f, 0.0f, 0.0f, 0.0f); }
Vec4* NullTargetCharaAccessor::GetFrontDirection(Vec4* out) const { return Put(out, 0.0f, 0.0f, 1.0f, 0.0f); }
Vec4* NullTargetCharaAccessor::GetRightDirection(Vec4* out) const { return Put(out, 1.0f, 0.0f, 0.0f, 0.0f); }

tl_int32* NullTargetCharaAccessor::GetMapId(tl_int32* out) const {
  *out = -1;
  return out;
}

const tl_wchar* NullTargetCharaAccessor::GetName() const { return u""; }

Vec4* FixedPosTarget::GetPosition(Vec4* out) const {
  *out = position_;
  return out;
}

Vec4* SoundTarget::GetPosition(Vec4* out) const {
  *out = position_;
  return out;
}

const tl_wchar* SoundTarget::GetName() const { return u"SoundTarget"; }

void SoundTarget::Clear() {
  position_ = Vec4{0.0f, 0.0f, 0.0f, 0.0f};
  valid_ = false;
}

void SoundTarget::SetPosition(const Vec4& p) {
  position_ = p;
  valid_ = true;
}

// Strictly within half a unit, compared as squares to spare the root. An offset of (0.3, 0, 0.3)
// gives 0.18 and matches; (0.5, 0, 0) gives exactly 0.25 and does not. A cleared target is at no
// position, not at the origin.
bool SoundTarget::IsAt(const Vec4& p) const {
  if (!valid_) return false;
  const tl_float32 dx = p.x - position_.x, dy = p.y - position_.y, dz = p.z - position_.z;
  return dx * dx + dy * dy + dz * dz < 0.25f;
}

// Both sides must be valid: the other is tested here, this one inside IsAt. Two cleared targets
// therefore never count as the same.
bool SoundTarget::IsSamePosition(const SoundTarget& other) const { return other.valid_ && IsAt(other.position_); }

// ---- the character queries

tl_int32 ChrInsTargetCharaAccessorBase::GetTeamType() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->GetTeamType() : 0;
}

bool ChrInsTargetCharaAccessorBase::IsGuard() const {
  const ChrIns* chr = GetChrIns();
  return chr && GetChrDamageLinks().IsGuarding(*chr);
}

bool ChrInsTargetCharaAccessorBase::IsBothHandMode() const {
  const ChrIns* chr = GetChrIns();
  return chr && chr->IsBothHandMode();
}

bool ChrInsTargetCharaAccessorBase::HasParalysis() const { return HasSpecialEffectAttribute(32); }

bool ChrInsTargetCharaAccessorBase::HasSpecialEffectAttribute(tl_int32 stateKind) const {
  const SpecialEffect* list = EffectsOf(GetChrEntry());
  return list && list->HasActiveState(stateKind);
}

bool ChrInsTargetCharaAccessorBase::HasSpecialEffectId(tl_int32 effectId) const {
  const SpecialEffect* list = EffectsOf(GetChrEntry());
  return list && list->HasEntryWithId(effectId);
}

// Matches on the id together with either of the flag bits 18 and 19 (0xC0000). The walk goes on
// past an entry with the right id and neither bit, since a later entry may carry the same id with
// one set.
bool ChrInsTargetCharaAccessorBase::IsSleepSpecialEffectId(tl_int32 effectId) const {
  const SpecialEffect* list = EffectsOf(GetChrEntry());
  if (!list) return false;
  for (const SpecialEffectEntry* e = list->GetHead(); e; e = e->next) {
    if (e->effectId == effectId && (e->flags & 0xC0000u) != 0) return true;
  }
  return false;
}

tl_int32 ChrInsTargetCharaAccessorBase::GetHp() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->hp : 0;
}

tl_float32 ChrInsTargetCharaAccessorBase::GetHpRatio() const {
  const ChrIns* chr = GetChrIns();
  if (!chr) return 0.0f;
  // Both sides are converted before the division; in integers 150 of 600 would give 0 instead of
  // 0.25.
  return static_cast<tl_float32>(chr->hp) / static_cast<tl_float32>(chr->maxHp);
}

tl_float32 ChrInsTargetCharaAccessorBase::GetHpRate() const { return GetHpRatio(); }

tl_int32 ChrInsTargetCharaAccessorBase::GetMp() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->mp : 0;
}

tl_int32 ChrInsTargetCharaAccessorBase::GetSp() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->stamina : 0;
}

Vec4* ChrInsTargetCharaAccessorBase::GetPosition(Vec4* out) const {
  const WorldChrEntry* entry = GetChrEntry();
  if (!entry || !entry->chr) return NullTargetCharaAccessor::GetPosition(out);
  // Preset as a point with w 1. Without a character the answer is the origin with w 0, so w can
  // differ between the two cases.
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  entry->chr->GetPhysicsPosition(p);
  return Put(out, p[0], p[1], p[2], p[3]);
}

Vec4* ChrInsTargetCharaAccessorBase::GetFrontDirection(Vec4* out) const {
  const ChrIns* chr = GetChrIns();
  if (!chr) return NullTargetCharaAccessor::GetFrontDirection(out);
  tl_float32 f[4] = {0.0f, 0.0f, 1.0f, 0.0f};
  chr->GetFrontDirection(f);
  // w is forced to 0, because this is a direction and must not pick up a translation when
  // transformed.
  return Put(out, f[0], f[1], f[2], 0.0f);
}

Vec4* ChrInsTargetCharaAccessorBase::GetRightDirection(Vec4* out) const {
  const ChrIns* chr = GetChrIns();
  if (!chr) return NullTargetCharaAccessor::GetRightDirection(out);
  tl_float32 r[4] = {1.0f, 0.0f, 0.0f, 0.0f};
  chr->GetRightAxisNegated(r);
  return Put(out, r[0], r[1], r[2], 0.0f);
}

// The mesh pointer stored with the character's navigation position is handed out only while the
// mesh manager still holds that mesh. Test this before the cast: without it a caller could receive
// a mesh the manager no longer has.
NaviMeshParts* ChrInsTargetCharaAccessorBase::GetMeshPart() const {
  const ChrIns* chr = GetChrIns();
  const ChrNavPosition* nav = chr ? chr->navPosition : nullptr;
  const WorldNvmManImpl* man = WorldNvmManImpl::GetInstance();
  if (!nav || !nav->navMesh || !man || !man->HoldsMesh(nav->navMesh)) return nullptr;
  return static_cast<NaviMeshParts*>(nav->navMesh);
}

tl_int32 ChrInsTargetCharaAccessorBase::GetMeshNodeIndex() const {
  const ChrIns* chr = GetChrIns();
  // A non-null mesh part already proves that the character and its navigation position exist, so
  // neither is tested again. A node index means something only within its mesh, hence -1 when
  // there is none.
  return GetMeshPart() ? chr->navPosition->node : -1;
}

tl_float32 ChrInsTargetCharaAccessorBase::GetRadius() const {
  const WorldChrEntry* entry = GetChrEntry();
  return entry && entry->chr ? entry->chr->GetPhysicsHeightB() : 0.0f;
}

tl_float32 ChrInsTargetCharaAccessorBase::GetHeight() const {
  const WorldChrEntry* entry = GetChrEntry();
  return entry && entry->chr ? entry->chr->GetPhysicsHeightA() : 0.0f;
}

tl_int32 ChrInsTargetCharaAccessorBase::GetHandle() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->GetHandle() : -1;
}

tl_int32 ChrInsTargetCharaAccessorBase::GetEventEntityId() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->GetEventEntityId() : -1;
}

// Sums the bonus field over the active entries; a row that cannot supply it adds 0. Active entries
// with 0.2 and 0.3 beside an inactive one with 0.5 give 0.5. TargetInfo::CalcScore adds the sum
// after its multipliers, so distance does not shrink it.
tl_float32 ChrInsTargetCharaAccessorBase::GetTargetScoreBonus() const {
  const SpecialEffect* list = EffectsOf(GetChrEntry());
  if (!list) return 0.0f;
  tl_float32 sum = 0.0f;
  for (const SpecialEffectEntry* e = list->GetHead(); e; e = e->next) {
    if (e->IsActive()) sum += e->row.F32(kScoreBonusOffset, 0.0f);
  }
  return sum;
}

tl_int32 ChrInsTargetCharaAccessorBase::GetCurrEquipMagicID() const {
  const ChrIns* chr = GetChrIns();
  return chr ? chr->GetCurrentMagicId() : -1;
}

tl_int32* ChrInsTargetCharaAccessorBase::GetMapId(tl_int32* out) const {
  const ChrIns* chr = GetChrIns();
  *out = chr && chr->partRef ? static_cast<tl_int32>(chr->partRef.GetMapId()) : -1;
  return out;
}

const tl_wchar* ChrInsTargetCharaAccessorBase::GetName() const {
  const ChrIns* chr = GetChrIns();
  if (!chr) return u"";
  // The pointer leads into the character's own strings. Use it at once and do not keep it beyond
  // the character's life or a change of name.
  return chr->debugName.empty() ? chr->modelName.c_str() : chr->debugName.c_str();
}

// ---- a character by handle

WorldChrEntry* ResolveChrEntry(tl_int32 handle) {
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return handle != -1 && man ? man->GetChrEntryByHandle(handle) : nullptr;
}

// Looks the entry up once and keeps it, so later queries skip the search. If nothing is found the
// handle is still kept, and the getters search again on each call until a new handle is set.
void ChrInsHandleTargetCharaAccessor::SetHandle(tl_int32 handle) {
  handle_ = handle;
  entry_ = ResolveChrEntry(handle);
}

WorldChrEntry* ChrInsHandleTargetCharaAccessor::GetChrEntry() const {
  // A kept entry that has lost its character answers null here; the search by handle is not tried
  // again.
  if (entry_) return entry_->chr ? entry_ : nullptr;
  return ResolveChrEntry(handle_);
}

ChrIns* ChrInsHandleTargetCharaAccessor::GetChrIns() const {
  if (entry_) return entry_->chr;
  const WorldChrManImp* man = WorldChrManImp::GetInstance();
  return handle_ != -1 && man ? man->GetChrInsByHandle(handle_) : nullptr;
}

bool ChrInsHandleTargetCharaAccessor::IsValid() const {
  if (handle_ == -1) return false;
  const WorldChrEntry* entry = GetChrEntry();
  if (!entry) return false;
  if (entry->flags & (WorldChrEntry::kDead | WorldChrEntry::kHide)) return false;
  // The action flag block is optional, so each use of it below is guarded against null.
  const ChrActionFlagBlock* life = entry->actionFlags;
  if ((entry->flags & WorldChrEntry::kGenerate) && (!life || !(life->flags & 1))) return false;
  // Any state other than active rules the target out, even if the character object is there.
  if (entry->state != WorldChrEntry::kStateActive) return false;
  if (!life) return true;
  return !(life->actionFlags[0] & (1u << 21)) && !(life->flags & 1);
}

ChrIns* EntryTargetCharaAccessor::GetChrIns() const { return entry_ ? entry_->chr : nullptr; }

// An inactive entry is refused in every mode. Mode 0 takes characters whose first life flag is
// clear, mode 1 those with it set, mode 2 both, and other modes take none. A missing flag block
// counts as clear, so it passes mode 0 and fails mode 1.
bool IsCharacterSelectable(const ChrIns* chr, tl_int32 mode) {
  if (!chr || chr->IsEntryInactive()) return false;
  const ChrActionFlagBlock* life = chr->GetEntry() ? chr->GetEntry()->actionFlags : nullptr;
  switch (mode) {
    case 0:
      return !life || !(life->flags & 1);
    case 1:
      return life && (life->flags & 1);
    case 2:
      return true;
    default:
      return false;
  }
}

const tl_wchar* TargetStateName(tl_int32 state) {
  // The names are padded to seven characters so that columns of debug text line up.
  static const tl_wchar* const kNames[4] = {u"NONE   ", u"CAUTION", u"FIND   ", u"BATTLE "};
  return state >= 0 && state < 4 ? kNames[state] : u"";
}

}  // namespace NS_ZARN
