// A block's team AI and its blackboard.
//
// Every think of a block joins the block's first team when it is created listed. Once a
// second (the role timer) the team gives each member a role toward the enemy it targets:
// attack (0), surround (1) or watch (2), nearest first, by the members' attack influence
// against the team's totals or by fixed counts; -1 for a member without HP, targeting
// system or target. Every frame it counts how many usable members target each enemy.
//
// The blackboard holds the team's short-lived records (attack reservations, sideways
// moves, attack orders, rescue requests, help calls), each with a life that counts down;
// while a rescue record (kind 4) lives every member sees interrupt 19.
//
// One thread: the block AI's update and the character pass that runs the thinks (the
// world lock's holder); nothing here is locked.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class AiThink;
class DbgMenuItemNode;
class DbgMenuNode;
class TeamAi;
class WorldBlockAi;
struct AiVec4;

struct TeamRecord {
  enum : tl_int32 { kAttackReserve = 0, kSideLeft = 1, kSideRight = 2, kAttackOrder = 3, kRescue = 4,
                    kHelpCall = 5, kHelpReserve = 6 };
  static constexpr tl_float32 kDefaultLife = 60.0f;
  tl_int32 kind = -1;
  tl_float32 life = 0.0f;
  tl_int32 writer = -1;
  tl_int32 subject = -1;
  tl_float32 value = 0.0f;
};

// How the blackboard's distance-limited counts find characters: the position and body
// radius of a character handle; false when the handle resolves to nothing.
class TeamCharacterLinks {
 public:
  virtual ~TeamCharacterLinks() {}
  virtual bool Locate(tl_int32 handle, AiVec4* position, tl_float32* radius) const;
};
void SetTeamCharacterLinks(TeamCharacterLinks* links);  // null: nothing resolves
TeamCharacterLinks* GetTeamCharacterLinks();

class Blackbord {
 public:
  explicit Blackbord(TeamAi* team) : team_(team) {}
  TeamAi* GetTeam() const { return team_; }

  // Same writer, kind and subject: only the value changes; else a new record (a life of
  // -1 or less lives 60 s).
  bool AddRecord(tl_int32 kind, tl_float32 life, tl_float32 value, tl_int32 subject, tl_int32 writer);
  // The writer's records of the kind (-1: every kind); whether any went.
  bool RemoveRecords(tl_int32 writer, tl_int32 kind);
  // Records of the kind (and of the subject unless -1); kind 4 never counts. With a
  // distance above 0 only records whose writer lies within it of the reference character
  // (surface distance, the same character always) count.
  tl_int32 CountRecords(tl_float32 maxDistance, tl_int32 kind, tl_int32 reference, tl_int32 subject) const;
  bool HasRecordOfKind(tl_int32 kind) const;
  void CollectRecordsOfKind5(std::vector<TeamRecord>* out) const;
  // The subject of a live rescue record nearest to the position (its handle, -1 none).
  tl_int32 FindNearestRescueSubject(const AiVec4& position) const;
  void TickRecords(tl_float32 dt);
  // Bit 19 of the first word while a rescue record lived at the last tick.
  void GetInterruptBits(tl_uint32 out[2]) const;
  tl_int32 GetRescueCount() const { return rescueCount_; }
  const std::vector<TeamRecord>& GetRecords() const { return records_; }

  // The page "Blackbord" under the parent: the two test buttons (a record of kind 0
  // added; the count of kind-0 records taken), the disabling switch and one line
  // "%s [Life:%.1f][ChrInsID:%d]" a record (its kind's name, life and writer).
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  static const tl_wchar* KindName(tl_int32 kind);

  bool disabled = false;
  tl_int32 debugCount = 0;  // the last "Test GetCount"

 private:
  DbgMenuItemNode* debugNode_ = nullptr;
  TeamAi* team_;
  std::vector<TeamRecord> records_;
  tl_int32 rescueCount_ = 0;
};

class TeamAi {
 public:
  struct TargetCount {
    tl_int32 handle;
    tl_int32 count;
  };
  // Settings shared by every team.
  static tl_float32 s_updateInterval;  // 1.0 s
  static tl_int32 s_attackCount;       // 4
  static tl_int32 s_surroundCount;     // 5
  static bool s_influenceMethod;       // on
  enum : tl_int32 { kRoleNone = -1, kRoleAttack = 0, kRoleSurround = 1, kRoleWatch = 2 };

  explicit TeamAi(WorldBlockAi* block);
  virtual ~TeamAi();
  TeamAi(const TeamAi&) = delete;
  TeamAi& operator=(const TeamAi&) = delete;

  WorldBlockAi* GetBlock() const { return block_; }
  bool AddMember(AiThink* think);
  bool RemoveMember(AiThink* think);
  const std::vector<AiThink*>& GetMembers() const { return members_; }
  // The block's per-frame step: roles when the timer ran out, the blackboard's tick, the
  // target counts, the timer.
  void Update(tl_float32 dt);
  void AssignRoles();
  void RecountTargets();
  tl_int32 GetTargetMemberCount(tl_int32 handle) const;
  const std::vector<TargetCount>& GetTargetCounts() const { return targetCounts_; }
  // "ReqTeam_Support": every other member's support flag by its distance to the caller,
  // then a rescue record of the caller.
  void SetSupportFlags(AiThink* caller, tl_float32 radius);
  Blackbord* GetBlackboard() const { return blackboard_; }
  tl_int32 GetAssignments() const { return assignments_; }

  // The team's page under the parent (the block AI's): the two numbers, the shared
  // update interval, the detail drawing and role-method switches, and the blackboard's
  // page; deleted with the team.
  void BuildDebugPage(DbgMenuNode* parent);
  void DeleteDebugPage();
  // The page's totals of the members' attack influence (their NpcThinkParam byte at
  // 0x50): of the members in the attack role, of those in the surround role, and of all
  // members ("総攻撃影響力 %d", "総取り巻き %d", "チーム合計:%d").
  struct InfluenceTotals {
    tl_int32 attack = 0;
    tl_int32 surround = 0;
    tl_int32 total = 0;
  };
  InfluenceTotals GetInfluenceTotals() const;

  tl_float32 roleTimer = 0.0f;
  bool drawTeamDetail = false;
  tl_int32 totalAttackInfluence = 100;
  tl_int32 totalSurroundInfluence = 100;

  // Whether the member counts for targets and roles: a character with HP left, usable
  // in the character manager.
  static bool IsActiveMember(const AiThink& think);
  // Nearer of two members to the point (null a: false, null b: true).
  static bool IsNearer(const AiThink* a, const AiVec4& point, const AiThink* b);

 private:
  WorldBlockAi* block_;
  std::vector<AiThink*> members_;
  Blackbord* blackboard_;
  std::vector<TargetCount> targetCounts_;
  tl_int32 assignments_ = 0;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
