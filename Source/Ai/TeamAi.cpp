// The team AI and its blackboard (TeamAi.h).
#include "Source/Ai/TeamAi.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <new>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/AiThinkTargeting.h"

namespace NS_ZARN {

namespace {
// Runs a team's per-frame step over its members' thinks and keeps the short-lived records they
// share on the blackboard. TeamAi::Update hands out roles when the timer has run out, ages the
// records, then recounts how many members aim at each target. Roles and support flags are written
// into each think's teamOrder, while records are read back through the blackboard's count and
// search methods. Distance questions about bare handles go through one link object shared by every
// team, and without it no handle resolves.
TeamCharacterLinks* g_teamLinks = nullptr;

tl_float32 TeamDistance3(const AiVec4& a, const AiVec4& b) {
  const tl_float32 dx = a.x - b.x, dy = a.y - b.y, dz = a.z - b.z;
  return std::sqrt(dx * dx + dy * dy + dz * dz);
}
}  // namespace

bool TeamCharacterLinks::Locate(tl_int32 handle, AiVec4* position, tl_float32* radius) const {
  (void)handle, (void)position, (void)radius;
  return false;
}
// Only the pointer is kept and nothing here deletes it, so the object must outlive its use or be
// replaced with null first.
void SetTeamCharacterLinks(TeamCharacterLinks* links) { g_teamLinks = links; }
TeamCharacterLinks* GetTeamCharacterLinks() { return g_teamLinks; }

// ---- blackboard

bool Blackbord::AddRecord(tl_int32 kind, tl_float32 life, tl_float32 value, tl_int32 subject, tl_int32 writer) {
  for (TeamRecord& r : records_) {
    // A match returns before the life is looked at, so writing the same record again does not
    // extend it.
    if (r.writer == writer && r.kind == kind && r.subject == subject) {
      r.value = value;
      return true;
    }
  }
  TeamRecord r;
  r.kind = kind;
  // -1 becomes 60 seconds, but -0.5 is stored as it is and the next tick drops the record.
  r.life = life <= -1.0f ? TeamRecord::kDefaultLife : life;
  r.writer = writer;
  r.subject = subject;
  r.value = value;
  try {
    records_.push_back(r);
  } catch (...) {
    return false;
  }
  return true;
}

bool Blackbord::RemoveRecords(tl_int32 writer, tl_int32 kind) {
  const size_t before = records_.size();
  records_.erase(std::remove_if(records_.begin(), records_.end(),
                                [&](const TeamRecord& r) { return r.writer == writer && (kind == -1 || r.kind == kind); }),
                 records_.end());
  return records_.size() != before;
}

tl_int32 Blackbord::CountRecords(tl_float32 maxDistance, tl_int32 kind, tl_int32 reference, tl_int32 subject) const {
  if (disabled || kind == TeamRecord::kRescue) return 0;
  tl_int32 n = 0;
  for (const TeamRecord& r : records_) {
    if (r.kind != kind || (subject != -1 && r.subject != subject)) continue;
    if (maxDistance > 0.0f) {
      AiVec4 pw, pr;
      tl_float32 rw = 0.0f, rr = 0.0f;
      // Both ends must resolve, even when the writer is the reference itself; otherwise the record
      // is not counted.
      if (!g_teamLinks || !g_teamLinks->Locate(r.writer, &pw, &rw) || !g_teamLinks->Locate(reference, &pr, &rr)) continue;
      // Radii are taken off the centre distance: centres 5 apart with radii 0.5 and 1 leave 3.5,
      // which counts for a limit of 4 but not for 3.5.
      if (r.writer != reference && !(TeamDistance3(pw, pr) - rw - rr < maxDistance)) continue;
    }
    ++n;
  }
  return n;
}

bool Blackbord::HasRecordOfKind(tl_int32 kind) const {
  return std::any_of(records_.begin(), records_.end(), [kind](const TeamRecord& r) { return r.kind == kind; });
}

void Blackbord::CollectRecordsOfKind5(std::vector<TeamRecord>* out) const {
  if (!out) return;
  // Appends to the caller's vector without clearing it first.
  for (const TeamRecord& r : records_)
    if (r.kind == TeamRecord::kHelpCall) out->push_back(r);
}

tl_int32 Blackbord::FindNearestRescueSubject(const AiVec4& position) const {
  tl_int32 best = -1;
  tl_float32 bestD2 = 0.0f;
  for (const TeamRecord& r : records_) {
    // -1 marks "nothing found yet" in best, so a record without a subject must be passed over.
    if (r.kind != TeamRecord::kRescue || r.subject == -1) continue;
    AiVec4 p;
    tl_float32 radius = 0.0f;
    if (!g_teamLinks || !g_teamLinks->Locate(r.subject, &p, &radius)) continue;
    const tl_float32 dx = p.x - position.x, dy = p.y - position.y, dz = p.z - position.z;
    const tl_float32 d2 = dx * dx + dy * dy + dz * dz;
    // Squared distances order the same way as real ones, so no root is needed; on a tie the
    // earlier record stays.
    if (best == -1 || d2 < bestD2) best = r.subject, bestD2 = d2;
  }
  return best;
}

void Blackbord::TickRecords(tl_float32 dt) {
  // Rebuilt from zero on each tick, so a rescue record added between ticks shows in the interrupt
  // bits only after the next one.
  rescueCount_ = 0;
  // Survivors are moved down over the expired records in one pass, which keeps their order; the
  // tail is erased afterwards.
  auto out = records_.begin();
  for (auto it = records_.begin(); it != records_.end(); ++it) {
    if (it->life > 0.0f) it->life -= dt;
    if (it->life <= 0.0f) continue;
    if (it->kind == TeamRecord::kRescue) ++rescueCount_;
    *out++ = *it;
  }
  records_.erase(out, records_.end());
}

void Blackbord::GetInterruptBits(tl_uint32 out[2]) const {
  out[0] = rescueCount_ > 0 ? 0x80000u : 0u;
  out[1] = 0;
}

// ---- team

tl_float32 TeamAi::s_updateInterval = 1.0f;
tl_int32 TeamAi::s_attackCount = 4;
tl_int32 TeamAi::s_surroundCount = 5;
bool TeamAi::s_influenceMethod = true;

// The allocation may yield null instead of throwing, which is why later uses test blackboard_
// first.
TeamAi::TeamAi(WorldBlockAi* block) : block_(block), blackboard_(new (std::nothrow) Blackbord(this)) {
  try {
    targetCounts_.reserve(4);
  } catch (...) {
  }
}

TeamAi::~TeamAi() {
  // The debug page goes first because removing it still reaches into the blackboard deleted below.
  DeleteDebugPage();
  // Members are not owned; they only lose their pointer back to this team, and only if they have
  // not moved to another.
  for (AiThink* t : members_)
    if (t->team == this) t->team = nullptr;
  delete blackboard_;
}

bool TeamAi::AddMember(AiThink* think) {
  if (!think) return false;
  // Adding a member twice keeps a single list entry, so its influence is not summed twice, but
  // still points the think at this team.
  if (std::find(members_.begin(), members_.end(), think) == members_.end()) {
    try {
      members_.push_back(think);
    } catch (...) {
      return false;
    }
  }
  think->team = this;
  return true;
}

bool TeamAi::RemoveMember(AiThink* think) {
  auto it = std::find(members_.begin(), members_.end(), think);
  if (it == members_.end()) return false;
  if (think->team == this) think->team = nullptr;
  members_.erase(it);
  return true;
}

bool TeamAi::IsActiveMember(const AiThink& think) {
  const AiThinkOwner* owner = think.GetThinkOwner();
  return owner && owner->HasCharacter() && owner->GetHp() > 0.0f && owner->IsUsableInWorld();
}

bool TeamAi::IsNearer(const AiThink* a, const AiVec4& point, const AiThink* b) {
  if (!a) return false;
  if (!b) return true;
  const AiThinkOwner* oa = a->GetThinkOwner();
  const AiThinkOwner* ob = b->GetThinkOwner();
  if (!oa || !oa->HasCharacter()) return false;
  if (!ob || !ob->HasCharacter()) return true;
  return TeamDistance3(oa->GetPosition(), point) < TeamDistance3(ob->GetPosition(), point);
}

void TeamAi::Update(tl_float32 dt) {
  // The timer starts at 0, so the first update assigns at once. With an interval of 1 and steps of
  // 0.25 it reaches 0 after four updates, and the fifth assigns again.
  if (roleTimer <= 0.0f) {
    AssignRoles();
    roleTimer = s_updateInterval;
  }
  if (blackboard_) blackboard_->TickRecords(dt);
  RecountTargets();
  roleTimer -= dt;
}

void TeamAi::RecountTargets() {
  targetCounts_.clear();
  for (AiThink* m : members_) {
    if (!IsActiveMember(*m)) continue;
    AiThinkTargeting* t = m->GetTargeting();
    if (!t || !t->HasTopTarget()) continue;
    const tl_int32 h = t->GetTopTargetHandle();
    if (h == -1) continue;
    // Linear search over the distinct targets: members aiming at 7, 7 and 9 give the entries {7,
    // 2} and {9, 1}.
    auto it = std::find_if(targetCounts_.begin(), targetCounts_.end(), [h](const TargetCount& c) { return c.handle == h; });
    if (it != targetCounts_.end()) {
      ++it->count;
    } else {
      try {
        targetCounts_.push_back(TargetCount{h, 1});
      } catch (...) {
      }
    }
  }
}

tl_int32 TeamAi::GetTargetMemberCount(tl_int32 handle) const {
  if (handle == -1) return 0;
  for (const TargetCount& c : targetCounts_)
    if (c.handle == handle) return c.count;
  return 0;
}

void TeamAi::AssignRoles() {
  ++assignments_;
  struct Target {
    tl_int32 handle;
    AiVec4 position;
  };
  // First pass: gathers each distinct target once, with the position reported by the first member
  // that has it, so the whole group is sorted against one point.
  std::vector<Target> targets;
  for (AiThink* m : members_) {
    const AiThinkOwner* owner = m->GetThinkOwner();
    // A member without a character is skipped before its role is touched and keeps the last one.
    if (!owner || !owner->HasCharacter()) continue;
    AiThinkTargeting* t = m->GetTargeting();
    if (owner->GetHp() < 1.0f || !t || !t->HasTopTarget()) {
      m->teamOrder[0] = static_cast<tl_float32>(kRoleNone);
      continue;
    }
    const tl_int32 h = t->GetTopTargetHandle();
    if (std::none_of(targets.begin(), targets.end(), [h](const Target& x) { return x.handle == h; })) {
      Target x{h, {}};
      tl_float32 p[4];
      t->GetTopTargetPosition(p);
      x.position = AiVec4{p[0], p[1], p[2], p[3]};
      targets.push_back(x);
    }
  }
  for (const Target& target : targets) {
    std::vector<AiThink*> group;
    for (AiThink* m : members_) {
      AiThinkTargeting* t = m->GetTargeting();
      // Second pass: a target's group holds just the active members aiming at it, and may be
      // empty.
      if (!IsActiveMember(*m) || !t || !t->HasTopTarget() || t->GetTopTargetHandle() != target.handle) continue;
      group.push_back(m);
    }
    // Stable: members at equal distance keep their list order, so replays agree.
    std::stable_sort(group.begin(), group.end(),
                     [&](const AiThink* a, const AiThink* b) { return IsNearer(a, target.position, b); });
    // The running sum restarts for each target, so every enemy gets its own share of attackers.
    tl_int32 sum = 0;
    for (size_t i = 0; i < group.size(); ++i) {
      tl_int32 role;
      if (s_influenceMethod) {
        // The member's own influence is added before the comparison. With totals of 100 and 100,
        // influences 60, 40, 50, 60 sum to 60, 100, 150, 210: attack, attack, surround, watch. The
        // sum never falls, so one heavy member near the front also pushes back those behind it.
        sum += group[i]->npcThinkParam.row.U8(0x50, 0);
        role = sum <= totalAttackInfluence                            ? kRoleAttack
               : sum <= totalAttackInfluence + totalSurroundInfluence ? kRoleSurround
                                                                      : kRoleWatch;
      } else {
        const tl_int32 n = static_cast<tl_int32>(i);
        // By count, with 4 and 5, indices 0 to 3 attack, 4 to 8 surround and the rest watch.
        role = n < s_attackCount ? kRoleAttack : n < s_attackCount + s_surroundCount ? kRoleSurround : kRoleWatch;
      }
      group[i]->teamOrder[0] = static_cast<tl_float32>(role);
    }
  }
}

void TeamAi::SetSupportFlags(AiThink* caller, tl_float32 radius) {
  if (!caller) return;
  const AiThinkOwner* co = caller->GetThinkOwner();
  const bool hasChr = co && co->HasCharacter();
  const AiVec4 cp = hasChr ? co->GetPosition() : AiVec4{};
  for (AiThink* m : members_) {
    if (m == caller) continue;
    const AiThinkOwner* o = m->GetThinkOwner();
    // Stays false if either side lacks a character, so a caller without one sets every other
    // member's flag to -1.
    bool within = false;
    if (hasChr && o && o->HasCharacter()) {
      const AiVec4 p = o->GetPosition();
      const tl_float32 dx = p.x - cp.x, dy = p.y - cp.y, dz = p.z - cp.z, dw = p.w - cp.w;
      within = std::sqrt(dx * dx + dy * dy + dz * dz + dw * dw) <= radius;
    }
    m->teamOrder[1] = within ? 1.0f : -1.0f;
  }
  // The caller is both writer and subject, so calling again while the record lives does not add a
  // second one.
  if (hasChr && blackboard_) blackboard_->AddRecord(TeamRecord::kRescue, 5.0f, 0.0f, co->GetHandle(), co->GetHandle());
}

}  // namespace NS_ZARN
