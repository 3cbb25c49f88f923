/*
 * Keeps one remembered target up to date and ranks it. The factories build fresh records;
 * MergeInto folds such a record into the remembered one, and Update then ages that record each
 * frame, steps its state and scores it again. The kind selects which of the two accessors,
 * character or position, speaks for the target. A life of 0 means no countdown is running, so
 * SetSeen stops forgetting and SetLife starts it. Scores above 100 are pinned and are not
 * recalculated.
 */
#include "Source/AiTarget/TargetInfo.h"

#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Ai/AiPlatoon.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

tl_uint16 TargetingSystemOwner::ThinkU16(tl_uint32 offset) const {
  const NpcThinkParamRef* ref = GetThinkParam();
  return ref ? ref->row.U16(offset, 0) : 0;
}

tl_uint8 TargetingSystemOwner::ThinkU8(tl_uint32 offset) const {
  const NpcThinkParamRef* ref = GetThinkParam();
  return ref ? ref->row.U8(offset, 0) : 0;
}

bool TargetingSystemOwner::HasThinkRow() const {
  const NpcThinkParamRef* ref = GetThinkParam();
  return ref && static_cast<bool>(ref->row);
}

// The parameter is a percentage: 150 becomes 1.5. The row is tested first because a missing one
// would read as 0 and cancel the hit bonus; without a row the rate is 1.
tl_float32 TargetingSystemOwner::GetHitRate() const {
  if (!HasThinkRow()) return 1.0f;
  return static_cast<tl_float32>(ThinkU16(npcthink::kHitRate)) / 100.0f;
}

TargetInfo TargetInfo::MakePosition(const Vec4& position) {
  TargetInfo t;
  t.pos.SetPosition(position);
  t.kind = kKindPosition;
  return t;
}

TargetInfo TargetInfo::MakeCharacter(tl_int32 handle) {
  TargetInfo t;
  t.chara.SetHandle(handle);
  t.kind = kKindCharacter;
  t.seen = true;
  return t;
}

TargetInfo TargetInfo::MakeCharacterFocused(tl_int32 handle) {
  TargetInfo t = MakeCharacter(handle);
  // Above the limit of 100, so Update leaves the score alone and the target outranks those with
  // calculated scores until the record is reset or assigned anew.
  t.score = 150.0f;
  t.focusTimer = kFocusTime;
  return t;
}

TargetInfo TargetInfo::MakeCharacterTop(tl_int32 handle) {
  TargetInfo t = MakeCharacter(handle);
  // The largest finite float, so no other finite score can outrank it.
  t.score = 3.4028235e38f;
  return t;
}

TargetInfo TargetInfo::MakeCharacterBattle(tl_int32 handle) {
  TargetInfo t = MakeCharacter(handle);
  t.state = kStateBattle;
  return t;
}

TargetInfo TargetInfo::MakeCharacterHit(tl_int32 handle, tl_float32 rate) {
  TargetInfo t = MakeCharacter(handle);
  t.SetHit(rate);
  return t;
}

TargetInfo& TargetInfo::Assign(const TargetInfo& o) {
  state = o.state;
  prevState = o.prevState;
  kind = o.kind;
  life = o.life;
  score = o.score;
  focusTimer = o.focusTimer;
  hitTimer = o.hitTimer;
  hitRate = o.hitRate;
  seen = o.seen;
  focused = o.focused;
  chara = o.chara;
  pos = o.pos;
  return *this;
}

// The cleared state is None, while a newly constructed record starts at Find. With kind None there
// is no accessor, so IsValid is false afterwards, and TargetList::Age drops the entry on that
// answer.
void TargetInfo::Reset() {
  state = kStateNone;
  prevState = kStateNone;
  kind = kKindNone;
  life = score = focusTimer = hitTimer = 0.0f;
  hitRate = 1.0f;
  seen = focused = false;
  chara.SetHandle(-1);
  pos.Clear();
}

const ITargetCharaAccessor* TargetInfo::GetAccessor() const {
  if (kind == kKindCharacter) return &chara;
  if (kind == kKindPosition) return &pos;
  return nullptr;
}

bool TargetInfo::IsValid() const {
  const ITargetCharaAccessor* a = GetAccessor();
  return a && a->IsValid();
}

bool TargetInfo::IsCharacter(tl_int32 handle) const {
  const ITargetCharaAccessor* a = GetAccessor();
  return handle != -1 && a && a->GetHandle() == handle;
}

bool TargetInfo::IsSameTarget(const TargetInfo& other) const {
  if (kind != other.kind) return false;
  // Compares the stored handles, without needing the characters to exist. Two unset handles (-1)
  // are not the same target.
  if (kind == kKindCharacter) return other.chara.GetStoredHandle() != -1 && other.chara.GetStoredHandle() == chara.GetStoredHandle();
  if (kind == kKindPosition) return pos.IsSamePosition(other.pos);
  return false;
}

// Acts on the change to focused only: a target that stays focused does not get its timer refilled.
// One that lost the focus and regains it early goes on with the time left.
void TargetInfo::StartFocus() {
  if (focused) return;
  focused = true;
  if (focusTimer <= 0.0f) focusTimer = kFocusTime;
}

void TargetInfo::SetLife(tl_float32 seconds) {
  seen = false;
  // A countdown already running is left as it is, so calling this on every pass cannot keep an
  // unseen target alive.
  if (life <= 0.0f) life = seconds;
}

void TargetInfo::SetSeen() {
  life = 0.0f;
  seen = true;
}

void TargetInfo::SetHit(tl_float32 rate) {
  hitTimer = kHitTime;
  hitRate = rate;
  life = 0.0f;
  seen = true;
}

void TargetInfo::SetHitBattle(tl_float32 rate) {
  SetHit(rate);
  state = kStateBattle;
}

void TargetInfo::MergeInto(TargetInfo& d) const {
  if (hitTimer > d.hitTimer) {
    d.hitTimer = hitTimer;
    d.hitRate = hitRate;
  }
  // The state only rises. A fresh record usually holds Find, so a remembered Caution becomes Find
  // while Battle stays. The score and focus timer are not carried over.
  if (state > d.state && state >= kStateNone && state <= kStateBattle) d.state = state;
  // Setting the handle also looks the entry up again, which renews a stale one in the remembered
  // record.
  if (d.kind == kKindCharacter) d.chara.SetHandle(chara.GetStoredHandle());
}

namespace {

tl_float32 Distance(const Vec4& a, const Vec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}

}  // namespace

void TargetInfo::Update(tl_float32 dt, const TargetingSystemOwner* owner) {
  if (life > 0.0f) {
    life -= dt;
    if (life <= 0.0f) Reset();
  }
  if (focusTimer > 0.0f) {
    focusTimer -= dt;
    if (focusTimer < 0.0f) focusTimer = 0.0f;
  }
  if (hitTimer > 0.0f) {
    hitTimer -= dt;
    if (hitTimer < 0.0f) hitTimer = 0.0f;
  }
  // Covers both a life that has just run out and a character that has become invalid, so the steps
  // below can rely on an accessor.
  if (!IsValid()) {
    Reset();
    return;
  }
  // Taken before the step, so a change from Find to Battle leaves the two states different until
  // the next Update.
  prevState = state;
  if (state == kStateFind && owner) {
    // The battle start distance (strict), or the owner's platoon in battle.
    Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
    GetAccessor()->GetPosition(&at);
    // Without a think row this is 0, which no distance is below, so only the platoon can then
    // start the battle.
    const tl_float32 start = static_cast<tl_float32>(owner->ThinkU16(npcthink::kBattleStartDistance));
    const AiPlatoonBase* platoon = static_cast<const AiPlatoonBase*>(owner->GetPlatoon());
    if (Distance(at, owner->GetPosition()) < start || (platoon && platoon->GetState() == AiPlatoonBase::kBattle))
      state = kStateBattle;
  }
  if (score <= 100.0f) score = CalcScore(owner);
}

// Nearness scaled by the hit and focus bonuses, plus the effect bonus. At distance 25 nearness is
// 0.75; a full hit timer at rate 1 doubles it to 1.5, and a full focus timer (8 * 0.0125 = 0.1)
// gives 1.65. From distance 100 on, only the effect bonus is left.
tl_float32 TargetInfo::CalcScore(const TargetingSystemOwner* owner) const {
  const ITargetCharaAccessor* a = GetAccessor();
  if (!a || !a->IsValid()) return 0.0f;
  Vec4 at{0.0f, 0.0f, 0.0f, 0.0f};
  a->GetPosition(&at);
  const Vec4 from = owner ? owner->GetPosition() : Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  const tl_float32 d = Distance(at, from);
  const tl_float32 proximity = d <= 100.0f ? 1.0f - d / 100.0f : 0.0f;
  tl_float32 s = (hitTimer / 10.0f * hitRate + 1.0f) * proximity;
  // The crowd factor counts the owner's team members on this target; without a team
  // record it is 1.
  const tl_float32 crowd = 1.0f;
  s = (focusTimer * 0.0125f + 1.0f) * crowd * s;
  return s + a->GetTargetScoreBonus();
}

void TargetInfo::DebugText(tl_wchar* out, tl_int32 capacity, const tl_wchar* prefix) const {
  if (capacity <= 0) return;
  // Terminated before the validity test, so an invalid target leaves an empty string and not old
  // text.
  out[0] = 0;
  const ITargetCharaAccessor* a = GetAccessor();
  if (!a || !a->IsValid()) return;
  TLFormatW(out, capacity, u"%S{%S} <%S>(%.2f)(hit:%.2f rate:%.2f)[%.2f]<%S>", a->GetName(), prefix ? prefix : u"",
            TargetStateName(state), static_cast<tl_float64>(score), static_cast<tl_float64>(hitTimer),
            static_cast<tl_float64>(hitRate), static_cast<tl_float64>(life), seen ? u"o" : u"X");
}

}  // namespace NS_ZARN
