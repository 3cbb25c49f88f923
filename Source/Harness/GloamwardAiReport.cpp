// The AI's part of the end-of-run report: "ai", the thinks of the world AI manager's
// blocks with what their debug records saw (plan calls, goal activations, updates), the
// goal at the front of each top goal and the rows the think runs on, the action it requests
// and its observers, its team and the sounds it heard, each think's course of goals over
// the run, and the target bank;
// null without a manager. And the tests' hit of a character by the local player.
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/Ai/AiThink.h"
#include "Source/Ai/TeamAi.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Harness/GloamwardHarness.h"
#include "Source/AiChr/ChrAiTargeting.h"
#include "Source/AiChr/ChrAiThink.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ComManipulator.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {

// The think's movement (GloamwardRouteReport.cpp).
void WriteThinkMovement(ReportWriter& out, AiThink& think);

namespace {

const char* ChrName(const ChrIns* chr) {
  return chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
}

// What the think's targeting system knows: its total state, the think's battle state,
// how often it rebuilt, the first total states it changed to, its top target (by part name; "" for a character without one,
// such as the player), its enemies with their states, its last target and its sounds.
void WriteTargeting(ReportWriter& out, AiThink& think) {
  TargetingSystem* t = GetTargetingSystemOf(&think);
  if (!t) {
    out.Null("targeting");
    return;
  }
  static const char* const kStates[4] = {"NONE", "CAUTION", "FIND", "BATTLE"};
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  out.BeginObject("targeting");
  const tl_int32 state = t->GetTotalState();
  out.Text("total_state", state >= 0 && state < 4 ? kStates[state] : "");
  out.Boolean("battle_state", think.IsBattleState());
  out.Integer("rebuilds", t->GetRebuildCount());
  out.BeginArray("state_changes");
  if (const auto* mine = dynamic_cast<const ChrAiThinkTargeting*>(think.GetTargeting())) {
    for (tl_int32 i = 0; i < mine->GetStateHistoryCount(); ++i) {
      const tl_int32 s = mine->GetStateHistory(i);
      out.Text(nullptr, s >= 0 && s < 4 ? kStates[s] : "");
    }
  }
  out.EndArray();
  const ITargetCharaAccessor* top = t->GetTopTarget();
  const ChrIns* topChr = top && chrs ? chrs->GetChrInsByHandle(top->GetHandle()) : nullptr;
  if (topChr) {
    const char* name = ChrName(topChr);
    out.Text("top_target", name ? name : "");
    out.Boolean("top_target_is_local_player", topChr->IsLocalPlayer());
  } else {
    out.Null("top_target");
  }
  out.BeginArray("enemies");
  for (const TargetEntry* e = t->GetList().GetHead(); e; e = e->next) {
    if (e->Kind() != kTargetEnemy) continue;
    const ChrIns* chr = chrs ? chrs->GetChrInsByHandle(e->info.chara.GetStoredHandle()) : nullptr;
    out.BeginObject(nullptr);
    const char* name = ChrName(chr);
    out.Text("character", name ? name : "");
    out.Boolean("local_player", chr && chr->IsLocalPlayer());
    out.Text("state", e->info.state >= 0 && e->info.state < 4 ? kStates[e->info.state] : "");
    out.Boolean("seen", e->info.seen);
    out.EndObject();
  }
  out.EndArray();
  // The last target the think remembered (the common attack's target): whether there is
  // one and whether it is the local player.
  const TargetInfo* last = t->GetList().FirstOfKind(kTargetLastTarget);
  const ChrIns* lastChr = last && chrs ? chrs->GetChrInsByHandle(last->chara.GetStoredHandle()) : nullptr;
  out.Boolean("has_last_target", last != nullptr);
  out.Boolean("last_target_is_local_player", lastChr && lastChr->IsLocalPlayer());
  // The sounds it heard: the entry kind and where.
  static const char* const kSoundKinds[3] = {"NormalSound", "SoulCoin", "Hallucination"};
  out.BeginArray("sounds");
  for (const TargetEntry* e = t->GetList().GetHead(); e; e = e->next) {
    if (e->Kind() < kTargetNormalSound || e->Kind() > kTargetHallucination || !e->info.pos.IsValid()) continue;
    out.BeginObject(nullptr);
    out.Text("kind", kSoundKinds[e->Kind() - kTargetNormalSound]);
    out.BeginArray("position");
    out.Number(nullptr, e->info.pos.Position().x);
    out.Number(nullptr, e->info.pos.Position().y);
    out.Number(nullptr, e->info.pos.Position().z);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// The think's team: the members, its role and support flag, its team's blackboard records
// (kinds) and the role assignments so far; null without a team.
void WriteTeam(ReportWriter& out, AiThink& think) {
  TeamAi* team = think.team;
  if (!team) {
    out.Null("team");
    return;
  }
  out.BeginObject("team");
  out.Integer("members", static_cast<tl_int32>(team->GetMembers().size()));
  out.Number("role", think.teamOrder[0]);
  out.Number("support", think.teamOrder[1]);
  out.Integer("assignments", team->GetAssignments());
  out.BeginArray("records");
  if (const Blackbord* board = team->GetBlackboard()) {
    for (const TeamRecord& r : board->GetRecords()) out.Integer(nullptr, r.kind);
  }
  out.EndArray();
  out.EndObject();
}

bool ThinkPagePath(DbgMenuItemNode* from, const DbgMenuItem* target, std::vector<long long>& path, int depth) {
  if (depth > 16) return false;
  for (tl_size i = 0; i < from->GetChildCount(); ++i) {
    DbgMenuItem* child = from->GetChild(i);
    path.push_back(static_cast<long long>(i));
    if (child == target) return true;
    if (auto* node = dynamic_cast<DbgMenuItemNode*>(child); node && ThinkPagePath(node, target, path, depth + 1)) return true;
    path.pop_back();
  }
  return false;
}

void WriteThink(ReportWriter& out, tl_int32 block, AiThink& think) {
  out.BeginObject(nullptr);
  out.Integer("block", block);
  const auto* chr = dynamic_cast<ChrAiThink*>(&think);
  const ChrIns* ins = chr ? chr->GetChrIns() : nullptr;
  const char* name = ins && ins->partRef ? ins->partRef.layout->GetEntryName(ins->partRef.part) : nullptr;
  if (name) {
    out.Text("character", name);
  } else {
    out.Null("character");
  }
  out.Integer("npc_think_param", think.npcThinkParam.id);
  out.Integer("npc_param", think.npcParam.id);
  out.Boolean("has_logic", think.GetLogic() != nullptr);
  // The think's debug page hangs under its character's debug node.
  const DbgMenuItemNode* page = think.GetDebugMenuNode();
  out.Boolean("debug_menu_under_character", page && ins && ins->debugMenuNodes[0] &&
                                                page->GetParent() == ins->debugMenuNodes[0]);
  // The index path from the debug root to the think's page "AI" (null when it is not
  // under the root), and the think's draw switches.
  std::vector<long long> path;
  DbgMenuItemNode* root = GetProgramFigures().debugMenuRoot();
  if (page && root && ThinkPagePath(root, page, path, 0)) {
    out.BeginArray("debug_menu_path");
    for (long long i : path) out.Integer(nullptr, i);
    out.EndArray();
  } else {
    out.Null("debug_menu_path");
  }
  out.Integer("draw_switches", static_cast<tl_int32>(think.GetDebugRecord().drawFlags[0]));
  const GoalNode* top = think.GetTopGoal();
  const GoalNode* front = top ? top->FrontSubGoal() : nullptr;
  out.Integer("top_goal", front ? front->GetGoalId() : -1);
  const AiThink::DebugRecord& debug = think.GetDebugRecord();
  out.Integer("plan_calls", debug.planCalls);
  out.Integer("activations", debug.activations);
  out.Integer("updates", debug.updates);
  out.BeginArray("numbers");
  for (tl_float32 n : think.numbers) out.Number(nullptr, n);
  out.EndArray();
  // The action the think requests (its timed action's id, -1 none) and its observers
  // with their tests now.
  out.Integer("attack_request", think.attackRequest);
  out.Integer("ez_action", think.ezActionId);
  // Its guard (the manipulator's secondary code, -1 none) and its dash (the run wish).
  out.Integer("guard_request", think.guardRequest);
  out.Boolean("dash", think.dash);
  // What the character's AI manipulator made of it (its action type request).
  const auto* manipulator = chr ? static_cast<const ComManipulator*>(think.GetOwner()) : nullptr;
  out.Integer("manipulator_action", manipulator ? manipulator->actionTypeRequest : -1);
  out.BeginArray("observers");
  if (chr) {
    const AiAreaObserver& observers = chr->GetObservers();
    for (tl_int32 i = 0; i < observers.GetCount(); ++i) {
      const AiAreaObserveBase* o = observers.GetAt(i);
      out.BeginObject(nullptr);
      out.Integer("id", o->GetId());
      out.Integer("type", o->GetType());
      out.Boolean("inside", o->IsInside(chr));
      out.EndObject();
    }
  }
  out.EndArray();
  WriteTargeting(out, think);
  WriteThinkMovement(out, think);
  WriteTeam(out, think);
  // The ladder objects its ladder sensing found: how often, the first (its update and its
  // object's entity id) and the one it holds now.
  const AiThink::MoveRecord& record = think.GetMoveRecord();
  out.BeginObject("ladder");
  out.Integer("senses", record.ladderSenses);
  out.Integer("first_update", record.firstLadderUpdate);
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  const ObjIns* first = objects && record.firstLadderHandle != -1 ? objects->GetObjInsByHandle(record.firstLadderHandle)
                                                                  : nullptr;
  out.Integer("first_entity_id", first ? first->GetEntityId() : -1);
  out.Integer("handle", think.ladderObjHandle);
  out.EndObject();
  out.EndObject();
}

// Each think's course over the run, by its character's part name: a line whenever the
// goal at the front of its top goal or its requested action changes (a think made again,
// as after a world reset or a load, goes on in its character's lines). The end-of-run
// values alone cannot show an attack that came and went before the run ended.
struct GoalCourse {
  std::string character;
  tl_int32 goal = -2;
  tl_int32 attack = -2;
  std::vector<std::array<long, 3>> changes;  // frame, goal, attack request
};
constexpr size_t kKeptCourses = 16;
// A think that attacks changes course about forty times a visit: room for every visit of
// three sessions in one launch.
constexpr size_t kKeptGoalChanges = 512;
std::vector<GoalCourse> g_goalCourses;

void TrackGoals(long frame) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man) return;
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    WorldBlockAi* block = man->GetBlockAi(b);
    if (!block) continue;
    for (AiThink* think : block->GetThinks()) {
      const auto* chr = dynamic_cast<ChrAiThink*>(think);
      const char* name = ChrName(chr ? chr->GetChrIns() : nullptr);
      if (!name) continue;
      GoalCourse* course = nullptr;
      for (GoalCourse& c : g_goalCourses) {
        if (c.character == name) course = &c;
      }
      if (!course) {
        if (g_goalCourses.size() == kKeptCourses) continue;
        g_goalCourses.push_back({name, -2, -2, {}});
        course = &g_goalCourses.back();
      }
      const GoalNode* top = think->GetTopGoal();
      const GoalNode* front = top ? top->FrontSubGoal() : nullptr;
      const tl_int32 goal = front ? front->GetGoalId() : -1;
      if (goal == course->goal && think->attackRequest == course->attack) continue;
      course->goal = goal;
      course->attack = think->attackRequest;
      if (course->changes.size() < kKeptGoalChanges) course->changes.push_back({frame, goal, think->attackRequest});
    }
  }
}

void WriteAi(ReportWriter& out) {
  WorldAiManImpl* man = WorldAiManImpl::GetInstance();
  if (!man) {
    out.Null("ai");
    return;
  }
  out.BeginObject("ai");
  // "goal_courses": [{character, changes: [[frame, top goal, attack request]]}].
  out.BeginArray("goal_courses");
  for (const GoalCourse& c : g_goalCourses) {
    out.BeginObject(nullptr);
    out.Text("character", c.character.c_str());
    out.BeginArray("changes");
    for (const auto& [frame, goal, attack] : c.changes) {
      out.BeginArray(nullptr);
      out.Integer(nullptr, frame);
      out.Integer(nullptr, goal);
      out.Integer(nullptr, attack);
      out.EndArray();
    }
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("thinks");
  for (tl_int32 b = 0; b < man->GetBlockCount(); ++b) {
    WorldBlockAi* block = man->GetBlockAi(b);
    if (!block) continue;
    for (AiThink* think : block->GetThinks()) {
      if (think) WriteThink(out, b, *think);
    }
  }
  out.EndArray();
  // The target bank: its list of characters (by name) and how often it was rebuilt.
  if (const TargetBankManImpl* bank = TargetBankManImpl::GetInstance()) {
    out.BeginObject("target_bank");
    out.Integer("rebuilds", bank->GetRebuildCount());
    out.BeginArray("characters");
    for (const ChrIns* chr : bank->GetCharacters()) {
      const char* name = chr && chr->partRef ? chr->partRef.layout->GetEntryName(chr->partRef.part) : nullptr;
      out.Text(nullptr, name ? name : "");
    }
    out.EndArray();
    out.EndObject();
  } else {
    out.Null("target_bank");
  }
  out.EndObject();
}

const bool g_aiReportRegistered = [] {
  AddReportFrameObserver(&TrackGoals);
  AddReportContributor(70, &WriteAi);
  return true;
}();

}  // namespace

bool GloamwardHitPlayer(const char* amount) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* player = chrs ? chrs->localPlayer : nullptr;
  const long hp = amount ? std::strtol(amount, nullptr, 10) : 0;
  if (!player || hp < 1) return false;
  const long left = static_cast<long>(player->hp) - hp;
  player->SetHp(static_cast<tl_int32>(left < 0 ? 0 : left));
  return true;
}

// The physical attack power of the harness's hit on a character.
constexpr tl_float32 kCharacterBlow = 100.0f;

namespace {
// The character of the map part of that name in the world's blocks (null when none).
ChrIns* FindChrByPartName(const WorldChrManImp& chrs, const char* name) {
  for (tl_int32 b = 0; b < chrs.blockCount; ++b) {
    const WorldChrEntryTable& table = chrs.blocks[b].chrs;
    for (tl_int32 i = 0; i < table.count; ++i) {
      ChrIns* chr = table.entries[i].chr;
      const char* part = ChrName(chr);
      if (part && std::strcmp(part, name) == 0) return chr;
    }
  }
  return nullptr;
}
}  // namespace

bool GloamwardHitCharacter(const char* name) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* player = chrs ? chrs->localPlayer : nullptr;
  if (!player || !name) return false;
  ChrIns* target = FindChrByPartName(*chrs, name);
  if (!target) return false;
  AttackHitInfo hit;
  hit.Init();
  hit.attacker = player;
  hit.target = target;
  hit.info.attackValues[0] = kCharacterBlow;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  target->GetPhysicsPosition(p);
  hit.position = Vec4{p[0], p[1], p[2], 1.0f};
  return DmgHitDispatch(hit);
}

bool GloamwardHitPlayerBy(const char* name, int effectId) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* player = chrs ? chrs->localPlayer : nullptr;
  ChrIns* attacker = player && name ? FindChrByPartName(*chrs, name) : nullptr;
  if (!attacker || attacker == player) return false;
  AttackHitInfo hit;
  hit.Init();
  hit.attacker = attacker;
  hit.target = player;
  hit.info.attackValues[0] = kCharacterBlow;
  if (effectId > 0) hit.info.carriedIds[0] = effectId;
  tl_float32 p[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  player->GetPhysicsPosition(p);
  hit.position = Vec4{p[0], p[1], p[2], 1.0f};
  return DmgHitDispatch(hit);
}

bool GloamwardHitObject(const char* name, float power) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  ChrIns* player = chrs ? chrs->localPlayer : nullptr;
  WorldObjManImp* objects = WorldObjManImp::GetInstance();
  if (!player || !objects || !name || !(power > 0.0f)) return false;
  ObjIns* target = nullptr;
  for (tl_int32 b = 0; b < objects->GetBlockCount() && !target; ++b) {
    const WorldBlockObj* block = objects->GetBlock(b);
    for (tl_int32 i = 0; block && i < block->GetObjCount() && !target; ++i) {
      ObjIns* obj = block->GetObjIns(i);
      if (!obj) continue;
      TLTX::TLString debugName;
      obj->GetDebugName(debugName);
      std::string text;
      for (tl_wchar c : debugName) text += c < 0x80 ? static_cast<char>(c) : '?';
      if (text.rfind("OBJ:", 0) == 0) text.erase(0, 4);
      if (text == name) target = obj;
    }
  }
  if (!target) return false;
  const tl_int32 hpBefore = target->GetHp();
  const bool brokenBefore = target->IsBroken();
  AttackHitInfo hit;
  hit.Init();
  hit.attacker = player;
  hit.target = target;
  hit.info.attackValues[0] = power;
  const Mtx34& at = target->GetPosRot();
  hit.position = Vec4{at.m[0][3], at.m[1][3], at.m[2][3], 1.0f};
  DmgHitDispatch(hit);
  // Taken when the object lost hit points or broke (the player's own answer to a hit on an
  // object says whether it recoils, not whether the object was damaged).
  return target->GetHp() < hpBefore || (target->IsBroken() && !brokenBefore);
}

}  // namespace NS_ZARN
