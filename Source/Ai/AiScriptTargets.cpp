// The AiScript members that measure and test targets, read the target characters and
// the targeting system, keep observers, take part in the team and raise events. Target
// kinds and positions come from the think (GetTargetByKind, GetTargetPosition); the
// observers and the characters' answers from the think's character side; the events
// through AiEventLinks. Every member answers its neutral value without a think.
#include <cfloat>
#include <cmath>
#include <stdexcept>

#include "Source/Ai/AiEventLinks.h"
#include "Source/Ai/AiScript.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/Ai/TargetCharaAccessor.h"

namespace NS_ZARN {

namespace {

constexpr tl_int32 kKickLuaCallKind = 54;
constexpr tl_int32 kScriptLocalPlayerKind = 21;
constexpr tl_float32 kScriptRadiansPerDegree = 0.017453292f;

Vec4 ScriptTargetPosition(const ITargetCharaAccessor& a) {
  Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
  a.GetPosition(&p);
  return p;
}

tl_float32 ScriptLength3(tl_float32 x, tl_float32 y, tl_float32 z) { return std::sqrt(x * x + y * y + z * z); }

// Half an angle in degrees as radians, wrapped into one turn about 0.
tl_float32 ScriptHalfAngle(tl_float32 degrees) {
  constexpr tl_float32 kPi = 3.14159265f, kTwoPi = 6.2831853f;
  const tl_float32 h = degrees / 2.0f * kScriptRadiansPerDegree;
  // The shift by half a turn before trunc picks the number of whole turns to remove. For 400
  // degrees, h is 3.491 (200 degrees), the quotient truncates to 1 and the result is -2.793 (-160
  // degrees), which has the same cosine.
  return h - kTwoPi * std::trunc((h >= 0.0f ? h + kPi : h - kPi) / kTwoPi);
}

// Normalises a pair; a zero pair stays zero.
void ScriptNormalise2(tl_float32* a, tl_float32* b) {
  const tl_float32 l = std::sqrt(*a * *a + *b * *b);
  if (l > 0.0f) *a /= l, *b /= l;
}

// The character's own position (its controller's); false without a character.
bool ScriptOwnPosition(const AiThink* think, AiVec4* out) {
  const AiThinkOwner* owner = think ? think->GetThinkOwner() : nullptr;
  // An owner can be present without a character, so both are tested before the position is read.
  if (!owner || !owner->HasCharacter()) return false;
  *out = owner->GetPosition();
  return true;
}

}  // namespace

// ---- distances and positions

float AiScript::GetDist(int kind) const {
  // Measures in three dimensions to the kind's position for direction type 6, where the XZ and Y
  // variants below use type 0. A missing character or position gives -1, which a real distance
  // cannot be.
  AiVec4 self, at;
  if (!ScriptOwnPosition(think_, &self)) return -1.0f;
  // For this kind, character type 2 gets the fixed distance 0.4 and no position is looked up. The
  // character test above still comes first, so without a character the answer is -1 here too.
  if (kind == kScriptLocalPlayerKind && think_->GetLocalPlayerChrType() == 2) return 0.4f;
  if (!think_->GetTargetPosition(kind, 6, 0.0f, &at)) return -1.0f;
  return ScriptLength3(at.x - self.x, at.y - self.y, at.z - self.z);
}
float AiScript::GetDist_Point(int kind) const { return GetDist(kind); }
float AiScript::GetDistXZ(int kind) const {
  AiVec4 self, at;
  if (!ScriptOwnPosition(think_, &self) || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return -1.0f;
  const tl_float32 dx = at.x - self.x, dz = at.z - self.z;
  return std::sqrt(dx * dx + dz * dz);
}
float AiScript::GetDistY(int kind) const {
  AiVec4 self, at;
  if (!ScriptOwnPosition(think_, &self) || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return -1.0f;
  return std::fabs(at.y - self.y);
}
// Positive when the target is higher: from y = 10 to y = 7 this gives -3, where GetDistY gives 3.
float AiScript::GetDistYSigned(int kind) const {
  AiVec4 self, at;
  if (!ScriptOwnPosition(think_, &self) || !think_->GetTargetPosition(kind, 0, 0.0f, &at)) return -1.0f;
  return at.y - self.y;
}
float AiScript::GetDistAtoB(int kindA, int kindB) const {
  const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kindA) : nullptr;
  const ITargetCharaAccessor* b = think_ ? think_->GetTargetByKind(kindB) : nullptr;
  if (!a || !b) return -1.0f;
  const Vec4 p = ScriptTargetPosition(*a), q = ScriptTargetPosition(*b);
  return ScriptLength3(p.x - q.x, p.y - q.y, p.z - q.z) - (a->GetRadius() + b->GetRadius());
}
int AiScript::GetMyBlockID() const {
  if (!think_) return -1;
  const ITargetCharaAccessor* self = think_->GetTargetByKind(-1);
  if (!self) return -1;
  tl_int32 mapId = -1;
  self->GetMapId(&mapId);
  // Takes bits 16 to 23 of the map id, so 0x1E020000 gives 2.
  return static_cast<int>((static_cast<tl_uint32>(mapId) >> 16) & 0xFFu);
}
// Takes a point 10 units from the target along the chosen axis of the target, then answers which
// side of the character is nearer to it: 4 for its right, 3 for its left, 0 when either is
// missing. With the character at the origin, its right along +x, and a target at (0, 0, 5) facing
// +x, the point is (10, 0, 5); the squares are 106 and 146, so the answer is 4.
int AiScript::GetTurnAroundOptimizedDirection(int kind, int direction) const {
  const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kind) : nullptr;
  const ITargetCharaAccessor* self = think_ ? think_->GetTargetByKind(-1) : nullptr;
  if (!a || !self) return 0;
  Vec4 v{0.0f, 0.0f, 0.0f, 0.0f};
  tl_float32 sign = 1.0f;
  // Directions pair up: 2 and 6 are the back, 3 and 7 the left, 4 and 8 the right, and every other
  // value is the front. Back and left are the front and right axes with the sign turned.
  switch (direction) {
    case 2: case 6: a->GetFrontDirection(&v), sign = -1.0f; break;
    case 3: case 7: a->GetRightDirection(&v), sign = -1.0f; break;
    case 4: case 8: a->GetRightDirection(&v); break;
    default: a->GetFrontDirection(&v); break;
  }
  const Vec4 t = ScriptTargetPosition(*a), s = ScriptTargetPosition(*self);
  const Vec4 p{t.x + 10.0f * sign * v.x, t.y + 10.0f * sign * v.y, t.z + 10.0f * sign * v.z, 0.0f};
  Vec4 r{1.0f, 0.0f, 0.0f, 0.0f};
  self->GetRightDirection(&r);
  // The squared distance from the point to a spot k units along the character's right. The two
  // results are only compared with each other, so no root is needed.
  auto square = [&](tl_float32 k) {
    const tl_float32 dx = p.x - (s.x + k * r.x), dy = p.y - (s.y + k * r.y), dz = p.z - (s.z + k * r.z);
    return dx * dx + dy * dy + dz * dz;
  };
  // A tie, with the point straight ahead or behind, goes to 4.
  return square(1.0f) <= square(-1.0f) ? 4 : 3;
}

// ---- sectors, regions and facing

bool AiScript::IsSearchTarget(int kind) const { return think_ && think_->GetTargetByKind(kind) != nullptr; }
bool AiScript::IsVisibleTarget(int kind) const {
  if (!think_) return false;
  // These kinds count as visible without any lookup, even when nothing currently stands behind
  // them. Every other kind gets the answer for the current target, whichever kind was asked for.
  if (kind == -2 || kind == -1 || (kind >= 20 && kind <= 22) || (kind >= 100 && kind <= 120)) return true;
  return IsVisibleCurrTarget();
}
bool AiScript::IsVisibleCurrTarget() const {
  const AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  return t && t->IsVisibleCurrTarget();
}
bool AiScript::IsInsideTarget(int kind, int direction, float angle) const {
  if (!think_) return false;
  const ITargetCharaAccessor* target = think_->GetTargetByKind(kind);
  if (!target) return false;
  // FLT_MAX lifts the distance limit, so only the angle decides.
  return think_->IsInsideTargetArea(target, think_->GetTargetByKind(-1), direction, angle, FLT_MAX);
}
// The sector is centred on baseKind instead of the character itself, and here the distance limit
// is the caller's.
bool AiScript::IsInsideTargetEx(int baseKind, int kind, int direction, float angle, float distance) const {
  if (!think_) return false;
  return think_->IsInsideTargetArea(think_->GetTargetByKind(kind), think_->GetTargetByKind(baseKind), direction, angle,
                                    distance);
}
// The sector of the horizontal angle about the direction type's axis of the character,
// then the elevation: measured in the vertical plane through the axis, the angle of the
// offset above or below the horizontal against the axis's own, strictly within half the
// vertical angle.
bool AiScript::IsInsideTarget(int kind, int direction, float horizontal, float vertical) const {
  if (!think_) return false;
  const ITargetCharaAccessor* target = think_->GetTargetByKind(kind);
  const ITargetCharaAccessor* self = think_->GetTargetByKind(-1);
  AiVec4 s;
  // The offset starts at the owner's position while the axis comes from the accessor of kind -1,
  // so both have to be there.
  if (!target || !self || !ScriptOwnPosition(think_, &s)) return false;
  const Vec4 t = ScriptTargetPosition(*target);
  const tl_float32 d[3] = {t.x - s.x, t.y - s.y, t.z - s.z};
  Vec4 u{0.0f, 0.0f, 1.0f, 0.0f};
  tl_float32 sign = 1.0f;
  switch (direction) {
    case 2: case 6: self->GetFrontDirection(&u), sign = -1.0f; break;
    case 3: case 7: self->GetRightDirection(&u), sign = -1.0f; break;
    case 4: case 8: self->GetRightDirection(&u); break;
    default: self->GetFrontDirection(&u); break;
  }
  const tl_float32 r[3] = {sign * u.x, sign * u.y, sign * u.z};
  // The horizontal test normalises copies, because the elevation test below still needs the
  // original lengths of r and d.
  tl_float32 rx = r[0], rz = r[2], dx = d[0], dz = d[2];
  ScriptNormalise2(&rx, &rz);
  ScriptNormalise2(&dx, &dz);
  // A horizontal angle of 90 compares against cos 45, about 0.707. A target straight above or
  // below has a zero horizontal offset and a dot product of 0, so it passes only when the half
  // angle exceeds 90 degrees. Writing the test as a negated greater-than also rejects a NaN.
  if (!(rx * dx + rz * dz > std::cos(ScriptHalfAngle(horizontal)))) return false;
  // Each vector is reduced to its horizontal length and its height, which removes the sideways
  // angle already tested. With a level axis (1, 0), an offset 4 out and 3 up becomes (0.8, 0.6)
  // and the dot product is 0.8: inside a vertical angle of 90 (cos 45 = 0.707) but outside one of
  // 60 (cos 30 = 0.866).
  tl_float32 rh = std::sqrt(r[0] * r[0] + r[2] * r[2]), ry = r[1];
  tl_float32 dh = std::sqrt(d[0] * d[0] + d[2] * d[2]), dy = d[1];
  ScriptNormalise2(&rh, &ry);
  ScriptNormalise2(&dh, &dy);
  return rh * dh + ry * dy > std::cos(ScriptHalfAngle(vertical));
}
// Tests where the target character stands, so the kind must resolve to a character.
bool AiScript::IsInsideTargetRegion(int kind, int regionId) const {
  const ITargetCharaAccessor* target = think_ ? think_->GetTargetByKind(kind) : nullptr;
  return target && GetAiEventLinks().IsPointInEventRegion(regionId, ScriptTargetPosition(*target));
}
// Tests the point at the given distance in a direction from the kind, so a script can ask about a
// spot before moving there. A kind that has a position is enough.
bool AiScript::IsInsideMsbRegion(int kind, int direction, float distance, int regionId) const {
  AiVec4 at;
  if (!think_ || !think_->GetTargetPosition(kind, direction, distance, &at)) return false;
  return GetAiEventLinks().IsPointInEventRegion(regionId, Vec4{at.x, at.y, at.z, at.w});
}
// The forms without a kind use the think's current turnTargetKind, so their answer changes with
// it; this one also fixes the angle at 10.
bool AiScript::IsLookToTarget() const { return think_ && think_->IsLookToTarget(think_->turnTargetKind, 10.0f); }
bool AiScript::IsLookToTarget(float angle) const { return think_ && think_->IsLookToTarget(think_->turnTargetKind, angle); }
bool AiScript::IsLookToTarget(int kind, float angle) const { return think_ && think_->IsLookToTarget(kind, angle); }

// ---- the target characters

#define GW_AI_TARGET_QUERY(member, R, def, call)                                        \
  R AiScript::member(int kind) const {                                                  \
    const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kind) : nullptr;   \
    return a ? a->call : def;                                                           \
  }
// The last argument is pasted after the accessor's arrow, so it has to be a complete call. A kind
// without a character gives the third argument: -1 for the magic id, 0 or false for the rest.
// Weapon index 0 is the right hand and 1 the left.
GW_AI_TARGET_QUERY(GetTeamType, int, 0, GetTeamType())
GW_AI_TARGET_QUERY(IsTargetGuard, bool, false, IsGuard())
GW_AI_TARGET_QUERY(IsBothHandMode, bool, false, IsBothHandMode())
GW_AI_TARGET_QUERY(HasParalysis, bool, false, HasParalysis())
GW_AI_TARGET_QUERY(GetHp, int, 0, GetHp())
GW_AI_TARGET_QUERY(GetMp, int, 0, GetMp())
GW_AI_TARGET_QUERY(GetSp, int, 0, GetSp())
GW_AI_TARGET_QUERY(GetHpRate, float, 0.0f, GetHpRate())
GW_AI_TARGET_QUERY(GetCurrEquipMagicID, int, -1, GetCurrEquipMagicID())
GW_AI_TARGET_QUERY(GetWepCateRight, int, 0, GetWeaponCategory(0))
GW_AI_TARGET_QUERY(GetWepCateLeft, int, 0, GetWeaponCategory(1))
#undef GW_AI_TARGET_QUERY

bool AiScript::HasSpecialEffectAttribute(int kind, int stateKind) const {
  const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kind) : nullptr;
  return a && a->HasSpecialEffectAttribute(stateKind);
}
bool AiScript::HasSpecialEffectId(int kind, int effectId) const {
  const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kind) : nullptr;
  return a && a->HasSpecialEffectId(effectId);
}
bool AiScript::IsSleepSpecialEffectId(int kind, int effectId) const {
  const ITargetCharaAccessor* a = think_ ? think_->GetTargetByKind(kind) : nullptr;
  return a && a->IsSleepSpecialEffectId(effectId);
}
int AiScript::GetNumFriend(float radius) const { return think_ ? think_->CountFriendsWithin(radius) : 0; }
bool AiScript::IsLocalPlayer() const { return think_ && think_->IsOwnLocalPlayer(); }
bool AiScript::IsNpcPlayer() const { return think_ && think_->IsOwnNpcPlayer(); }

// ---- the targeting system

bool AiScript::IsChangeState() const {
  const AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  // True only while the two states differ, so it ends once the previous state has caught up.
  return t && t->GetTotalState() != t->GetPreviousTotalState();
}
bool AiScript::IsInsideBattleArea() const {
  const AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  return t && t->IsInsideBattleArea();
}
void AiScript::SetEnableInterrupt_LookedTarget(bool on) {
  if (AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr) t->SetFacingCheckEnabled(on);
}
bool AiScript::ChkNearCorpsePos(float maxDistance) {
  AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  return t && t->ChkNearCorpsePos(maxDistance);
}
bool AiScript::ChkNearLowHpFriend(float maxHpRate, float maxDistance) {
  AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  return t && t->ChkNearLowHpFriend(maxHpRate, maxDistance);
}
void AiScript::ShiftCurrTargetBattleState() {
  if (AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr) t->ShiftCurrTargetBattleState();
}
bool AiScript::IsApparentAnyFriend() const {
  const AiThinkTargeting* t = think_ ? think_->GetTargeting() : nullptr;
  return t && t->HasFriendEntry();
}

// ---- the team: the think's own values (the records: AiScriptTeam.cpp)

void AiScript::ClearTeam_Support() {
  // Clears slot 1 only; slot 0 keeps its order. -1 is also what GetTeamOrder answers for an index
  // other than 0 and 1, so a cleared slot and a bad index read alike.
  if (think_) think_->teamOrder[1] = -1.0f;
}
float AiScript::GetTeamOrder(int index) const {
  return think_ && (index == 0 || index == 1) ? think_->teamOrder[index] : -1.0f;
}
void AiScript::TeamHelp_ValidateCall() {
  if (think_) think_->isAlreadyCallHelp = false;
}
void AiScript::TeamHelp_ValidateReply() {
  if (think_) think_->isAlreadyReply = false;
}
// The parameter row stores the time in tenths: a byte of 25 gives 2.5, and 25.5 is the longest a
// byte can hold. The maximum is read the same way from the next byte.
float AiScript::TeamHelp_GetMinWaitTime() const {
  return think_ && think_->npcThinkParam.row ? static_cast<tl_float32>(think_->npcThinkParam.row.U8(0x58, 0)) * 0.1f
                                             : 0.0f;
}
float AiScript::TeamHelp_GetMaxWaitTime() const {
  return think_ && think_->npcThinkParam.row ? static_cast<tl_float32>(think_->npcThinkParam.row.U8(0x59, 0)) * 0.1f
                                             : 0.0f;
}

// ---- observers

void AiScript::AddObserveArea(int id, int baseKind, int kind, int direction, float angle, float distance) {
  // DeleteObserve and IsInsideObserve take the id alone, with no word on whether it names an area,
  // a region or a sphere.
  if (think_) think_->AddObserveArea(id, baseKind, kind, direction, angle, distance);
}
void AiScript::AddObserveRegion(int id, int kind, int regionId) {
  if (think_) think_->AddObserveRegion(id, kind, regionId);
}
void AiScript::AddObserveChrDmySphere(int id, int kind, int dummyId, float radius) {
  if (think_) think_->AddObserveChrDmySphere(id, kind, dummyId, radius);
}
void AiScript::DeleteObserve(int id) {
  if (think_) think_->DeleteObserve(id);
}
bool AiScript::IsInsideObserve(int id) const { return think_ && think_->IsInsideObserve(id); }

// ---- interrupts, event requests and events

bool AiScript::IsInterupt(int bit) const {
  if (!think_) return false;
  // The think reports a bad bit through ok, separately from the answer, so false can still mean a
  // valid bit that is not set. Without a think the method returns before this test and does not
  // throw.
  bool ok = true;
  const bool on = think_->IsInterrupt(bit, &ok);
  // A bit outside 0..63 fails the script call (the binding turns this into its error).
  if (!ok) throw std::out_of_range("IsInterupt: interrupt bit outside 0..63");
  return on;
}
float AiScript::GetEventRequest() const { return think_ ? think_->eventRequest[0] : 0.0f; }
// The index is checked against the four request slots; outside 0 to 3 the answer is 0, the same as
// an empty request.
float AiScript::GetEventRequest(int index) const {
  return think_ && index >= 0 && index < 4 ? think_->eventRequest[index] : 0.0f;
}
// Maps the request value to a part code after dropping its fraction: 10.9 gives 1, 20.5 gives 20,
// and anything else gives 0. An index out of range reads as 0 and so gives 0 too.
int AiScript::GetPartsDmg(int index) const {
  const tl_float32 v = std::trunc(GetEventRequest(index));
  if (v == 10.0f) return 1;
  if (v == 20.0f) return 20;
  return 0;
}
// Goes straight to the event links without consulting the think, so it also works on a script
// object that has none. The true says only that the call was passed on.
bool AiScript::KickLuaCall(int eventId, int param, int param2) {
  GetAiEventLinks().EventLuaCall(kKickLuaCallKind, eventId, param, param2);
  return true;
}
// Event flags are held behind the event links and not in the think, so both flag methods work
// without a think.
void AiScript::SetEventFlag(unsigned int flagId, bool on) { GetAiEventLinks().SetEventFlag(flagId, on); }
bool AiScript::IsEventFlag(unsigned int flagId) const { return GetAiEventLinks().GetEventFlag(flagId); }

}  // namespace NS_ZARN
