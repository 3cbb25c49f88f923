// Fuzz harness: an AI script binder from outside (its goal registration table, its name
// list and its chunks) loaded into a fresh AI state of a world AI manager: the table
// registers, the chunks run, the names are acquired and released, with no read outside
// the binder. One instruction budget covers each run, so chunks that loop without end
// stop; precompiled chunks are refused by the AI state itself.
//
// Then a think runs on each logic the binder registered under one of a few ids (0, 1, 10,
// 100): 60 updates with a user interrupt every fifth, so the binder's goal scripts change
// the tree from their own callbacks. After every update every node in use must hang in
// the tree below the top goal (else the harness aborts); the think is destroyed at the
// end, so a node or a goal's storage leaked or used after its return shows under ASan.
//
// The thinks keep a real observer set and see two targets (themselves and an enemy) whose
// places come from the input's first bytes, NaN included; after every update the set must
// hold at most 256 observers (one per 8-bit id). The same bytes then make a region record
// of every shape type (0 to 7, sizes NaN or huge alike) and test points against it.
//
// The thinks perceive through a real targeting system over a world of eight characters
// whose teams (19 and 20 outside the table), places, HP, presence and special effects
// (state kinds 132, 32, 7 and 53) come from the input; the think row's sight values too.
// The scripts' target queries (kinds 0-22) read its targets. Every update the targeting
// is also fed battle targets, hits, parry checks, reactions and an event target by
// handles from the input: characters of the world, stale ones (a character the input
// takes out of the world) and handles outside the manager's tables.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <deque>

extern "C" {
#include <lua.h>
#include <lauxlib.h>
}

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/TLResourceManager.h"
#include "ClassLibrary/Core/Resource/TLResourceManagerImpl.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Ai/AiLuaMan.h"
#include "Source/Ai/AiRegionShape.h"
#include "Source/Ai/AiThink.h"
#include "Source/Ai/TeamAi.h"
#include "Source/AiTarget/AiPlatoon.h"
#include "Source/AiTarget/AiAreaObserver.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Field/WorldRes.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/Res/Script/LuaResCap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"
#include "Source/Ai/AiThinkTargeting.h"
#include "Source/AiTarget/TargetBankManImpl.h"
#include "Source/AiTarget/TargetingSystem.h"
#include "Source/AiTarget/TargetingSystemOwner.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Sys/DelayDeleteManImp.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/SpEffectParamRow.h"

// The game's system heap (MemMan) comes with the game system module this program links
// for the targeting side.

using namespace NS_ZARN;

namespace {

class InputPort : public FileLoadPort {
 public:
  void Request(TLResourceFileHandle& out, const TLResourceFileRequest& request) override {
    TLResourceFileRequest copy(request);
    TLResourceInfo* info = TLResourceManagerImpl::GetInstance()->AcquireResourceInfo(copy);
    if (!info) return;
    out = TLResourceFileHandle(info);
    void* bytes = TLAllocate(size ? size : 1, 16, TLGetDefaultHeap());
    if (!bytes) std::abort();
    std::memcpy(bytes, data, size);
    info->SetData(bytes);
    info->SetSize(static_cast<tl_uint32>(size));
    TLResourceManagerImpl::GetInstance()->OnTransferFinished(info);
    info->MarkComplete(true);
    owners.push_back(request.userData);
  }
  void Update() override {}
  bool PeekEvent(void** out, tl_int32* code) override {
    if (owners.empty()) return false;
    *out = owners.front();
    *code = 1;
    return true;
  }
  void PopEvent() override { owners.pop_front(); }

  const std::uint8_t* data = nullptr;
  std::size_t size = 0;
  std::deque<void*> owners;
};

InputPort g_port;
WorldInfoOwner* g_world = nullptr;

constexpr int kHookEvery = 1000;
constexpr std::uint64_t kBudget = 2000000;
std::uint64_t g_spent = 0;

void OutOfBudget(lua_State* L, lua_Debug* event) {
  g_spent += event->event == LUA_HOOKCOUNT ? kHookEvery : 1;
  if (g_spent > kBudget) luaL_error(L, "instruction budget spent");
}

// Every node in use is reachable from the top goal, each below its parent.
void CheckTree(const AiThink& think) {
  std::deque<const GoalNode*> todo{think.GetTopGoal()};
  int reachable = 0;
  while (!todo.empty()) {
    const GoalNode* n = todo.back();
    todo.pop_back();
    if (!n) continue;
    if (!n->InUse() || ++reachable > AiThink::kPoolSize) std::abort();
    for (const GoalNode* sub : n->GetSubGoals()) {
      if (!sub || sub->GetParent() != n) std::abort();
      todo.push_back(sub);
    }
  }
  if (think.GetTopGoal() && reachable != think.CountNodesInUse()) std::abort();
}

// A float from four input bytes (any pattern: NaN, infinities, huge values).
tl_float32 FloatAt(const std::uint8_t* data, std::size_t size, std::size_t at) {
  std::uint8_t b[4] = {};
  for (std::size_t i = 0; i < 4; ++i) b[i] = at + i < size ? data[at + i] : 0;
  tl_float32 f;
  std::memcpy(&f, b, 4);
  return f;
}

// ---- the targeting side

// The input's bytes from `at` on, as one byte each (0 past the end).
std::uint8_t ByteAt(const std::uint8_t* data, std::size_t size, std::size_t at) { return at < size ? data[at] : 0; }

constexpr tl_int32 kWorldChrs = 8;
// SpEffectParam rows of the effects the input may put on a character: state kinds 132
// (team 15), 32 (paralysis), 7 and 53 (concealment counted for full viewers).
constexpr tl_int32 kEffectIds[] = {4701, 4702, 4703, 4704};
constexpr std::uint8_t kEffectKinds[] = {132, 32, 7, 53};

WorldInfoOwner* g_chrWorld = nullptr;
WorldChrManImp* g_chrs = nullptr;
EnemyIns* g_chr[kWorldChrs] = {};
tl_int32 g_ownerTeam = 0;
std::uint8_t g_thinkRow[0x100] = {};

void LoadEffectRows() {
  paramgen::ParamTable t;
  t.typeName = "SP_EFFECT_PARAM_ST";
  t.version = 3;
  for (std::size_t i = 0; i < sizeof kEffectIds / sizeof kEffectIds[0]; ++i) {
    paramgen::SpEffectRow row;
    row.Kind(kEffectKinds[i]);
    t.rows.push_back({static_cast<std::uint32_t>(kEffectIds[i]), "e", row.Get().Get()});
  }
  const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
  if (!ParamMan::GetInstance()->LoadParam(u"SpEffectParam", bytes.data(), static_cast<tl_uint32>(bytes.size()))) std::abort();
}

// The world's bytes are the input's last 256 (a binder reads by its own offsets, so bytes
// after its end leave it loadable); a shorter input gives them from its start.
std::size_t WorldBase(std::size_t size) { return size > 256 ? size - 256 : 0; }

// The world of the run: block 0 of a world character manager holds the eight characters.
// World bytes from 48 on: per character its team, presence, HP, maximum HP and effect
// mask; its place from the floats at 80 + 12 i. Bytes 44 to 47: the owner's team and the
// sight values of the think row.
void MakeWorld(const std::uint8_t* input, std::size_t inputSize) {
  const std::uint8_t* data = input + WorldBase(inputSize);
  const std::size_t size = inputSize - WorldBase(inputSize);
  g_chrs = new WorldChrManImp(g_chrWorld);
  WorldBlockChr& block = g_chrs->blocks[0];
  if (!block.chrs.Allocate(kWorldChrs)) std::abort();
  g_chrs->RegisterChrTable(0, &block.chrs);
  std::vector<ChrIns*> bank;
  for (tl_int32 i = 0; i < kWorldChrs; ++i) {
    const std::size_t at = 48 + 4 * static_cast<std::size_t>(i);
    EnemyIns* chr = new (16, TLGetDefaultHeap())
        EnemyIns(&block.chrs.entries[i], nullptr, MakeChrHandle(0, i), u"c2300", 0, nullptr, -1, -1);
    g_chr[i] = chr;
    block.chrs.entries[i].chr = chr;
    const std::uint8_t presence = ByteAt(data, size, at + 1);
    block.chrs.entries[i].state = (presence & 3) == 3 ? WorldChrEntry::kStateNone : WorldChrEntry::kStateActive;
    block.chrs.entries[i].flags = static_cast<tl_uint8>(presence >> 5);
    chr->teamType = ByteAt(data, size, at) % 21;
    chr->hp = ByteAt(data, size, at + 2);
    chr->maxHp = ByteAt(data, size, at + 3) & 0x7F;
    for (int k = 0; k < 3; ++k) chr->initialPosition[k] = FloatAt(data, size, 80 + 12 * static_cast<std::size_t>(i) + 4 * k);
    for (std::size_t e = 0; e < 4; ++e) {
      if ((presence >> (2 + e)) & 1) (void)chr->specialEffect->AddEffect(kEffectIds[e], 1.0f, 1.0f, -1, false, 1.0f, false);
    }
    chr->specialEffect->Update(1.0f / 30.0f, false);
    if (presence & 0x80) bank.push_back(chr);
    bank.push_back(chr);  // listed twice when the top bit is set
  }
  TargetBankManImpl::Create()->ReplaceCharacters(bank);
  g_ownerTeam = ByteAt(data, size, 44) % 20;
  std::memset(g_thinkRow, 0, sizeof g_thinkRow);
  for (tl_uint32 off : {npcthink::kEyeDistance, npcthink::kEarValue, npcthink::kNearSenseDistance,
                        npcthink::kSightForgetFrames, npcthink::kSoundForgetFrames, npcthink::kBattleStartDistance,
                        npcthink::kHitRate}) {
    g_thinkRow[off] = ByteAt(data, size, 45 + off % 3);
  }
  g_thinkRow[npcthink::kSightVerticalHalfAngle] = ByteAt(data, size, 46);
  g_thinkRow[npcthink::kSightHorizontalHalfAngle] = ByteAt(data, size, 47);
}

void DropWorld() {
  TargetBankManImpl::Destroy();
  delete g_chrs;  // releases the block's characters
  g_chrs = nullptr;
  for (EnemyIns*& c : g_chr) c = nullptr;
}

// A handle for the targeting from one input byte: a character of the world, one outside
// the block's table, one of another slot, -1, or a raw pattern.
tl_int32 HandleFrom(std::uint8_t b) {
  switch (b >> 5) {
    case 0:
    case 1:
    case 2: return MakeChrHandle(0, b % kWorldChrs);
    case 3: return MakeChrHandle(0, kWorldChrs + b % 32);
    case 4: return MakeChrHandle(1 + b % 60, b % 16);
    case 5: return -1;
    default: return static_cast<tl_int32>(0x9E3779B9u * b);
  }
}

class FuzzTargetOwner : public TargetingSystemOwner {
 public:
  explicit FuzzTargetOwner(AiThink* think) : think_(think) { row_.row = SoloRow(g_thinkRow, sizeof g_thinkRow); }
  tl_int32 GetTeamType() const override { return g_ownerTeam; }
  Vec4 GetPosition() const override {
    const AiVec4 p = think_->GetThinkOwner() ? think_->GetThinkOwner()->GetPosition() : AiVec4{0.0f, 0.0f, 0.0f, 1.0f};
    return Vec4{p.x, p.y, p.z, 1.0f};
  }
  Vec4 GetRotation() const override { return Vec4{0.0f, 0.0f, 0.0f, 1.0f}; }
  Vec4 GetForward() const override { return Vec4{0.0f, 0.0f, 1.0f, 0.0f}; }
  tl_float32 GetEyeHeight() const override { return 1.6f; }
  tl_float32 GetBodyRadius() const override { return 0.4f; }
  const NpcThinkParamRef* GetThinkParam() const override { return &row_; }
  bool UsesFullConcealment() const override { return (g_ownerTeam & 1) != 0; }
  bool CanSearch() const override { return true; }
  bool HasSpEffectPredicate2() const override { return false; }
  bool HasSpEffectPredicate1() const override { return false; }
  bool HasHearingBlock(tl_int32) const override { return false; }
  void GetHearingBlocks(bool out[3]) const override { (void)out; }

 private:
  AiThink* think_;
  NpcThinkParamRef row_;
};

// The think's targeting: the system over the fuzzed world.
class FuzzTargeting : public AiThinkTargeting {
 public:
  explicit FuzzTargeting(AiThink* think) : AiThinkTargeting(think), owner(think), system(&owner) {}
  void Update(tl_float32 dt) override {
    system.Update(dt);
    totalState = system.GetTotalState();
    previousTotalState = system.GetPreviousTotalState();
  }
  void CollectEvents(tl_uint32 out[2]) override { system.CollectEvents(out); }
  void ClearEvents() override {
    AiThinkTargeting::ClearEvents();
    system.ClearEvents();
  }
  bool AddBattleTargetByHandle(tl_int32 handle) override { return system.AddBattleTargetByHandle(handle); }
  bool SetEventTarget(tl_int32 handle) override { return system.SetEventTarget(handle); }
  bool HasTopTarget() const override { return system.GetTopTarget() != nullptr; }
  bool IsVisibleCurrTarget() const override { return system.IsVisibleCurrTarget(); }
  bool ChkNearLowHpFriend(tl_float32 rate, tl_float32 distance) override { return system.ChkNearLowHpFriend(rate, distance); }
  bool ChkNearCorpsePos(tl_float32 distance) override { return system.ChkNearCorpsePos(distance); }
  void StartReaction(tl_int32 handle) override { system.StartReaction(handle); }
  bool CheckParryTiming(tl_int32 handle) override { return system.CheckParryTiming(handle); }

  FuzzTargetOwner owner;
  TargetingSystem system;
};

AiThinkTargeting* MakeFuzzTargeting(AiThink& think) { return new FuzzTargeting(&think); }

// One update's handles from the world bytes 176 on: a battle target, a hit by a character, a parry
// check, a reaction and an event target; now and then a character leaves the world.
void FeedTargeting(AiThink& think, const std::uint8_t* input, std::size_t inputSize, int frame) {
  const std::uint8_t* data = input + WorldBase(inputSize);
  const std::size_t size = inputSize - WorldBase(inputSize);
  auto* t = static_cast<FuzzTargeting*>(think.GetTargeting());
  const std::size_t at = 176 + 4 * static_cast<std::size_t>(frame % 16);
  const tl_int32 handle = HandleFrom(ByteAt(data, size, at));
  t->system.AddBattleTargetByHandle(handle);
  if (frame % 7 == 3) t->system.ResetAndAddBattleTarget(HandleFrom(ByteAt(data, size, at + 1)));
  tl_uint32 bits[2] = {};
  t->system.OnDamaged(bits, g_chrs ? g_chrs->GetChrInsByHandle(HandleFrom(ByteAt(data, size, at + 2))) : nullptr,
                      (ByteAt(data, size, at + 3) & 1) != 0);
  t->system.CheckParryTiming(HandleFrom(ByteAt(data, size, at + 3)));
  t->system.StartReaction(handle);
  t->system.SetEventTarget(HandleFrom(ByteAt(data, size, at + 1)));
  if (frame % 13 == 12) {
    // A character goes: its entry empties and the bank lets it go, as its teardown does.
    const tl_int32 i = ByteAt(data, size, at) % kWorldChrs;
    g_chrs->blocks[0].chrs.entries[i].state = WorldChrEntry::kStateNone;
    TargetBankManImpl::GetInstance()->RemoveCharacter(g_chr[i]);
  }
  // A handle that resolves to no character adds nothing: every character entry names one
  // of the world's eight.
  for (const TargetEntry* e = t->system.GetList().GetHead(); e; e = e->next) {
    if (e->info.kind != TargetInfo::kKindCharacter) continue;
    bool known = false;
    for (const EnemyIns* c : g_chr) known = known || (c && c->GetHandle() == e->info.chara.GetStoredHandle());
    if (!known) std::abort();
  }
}

class FuzzOwner : public AiThinkOwner {
 public:
  bool HasCharacter() const override { return true; }
  AiVec4 GetPosition() const override { return AiVec4{at.x, at.y, at.z, 1.0f}; }
  AiVec4 GetAngles() const override { return AiVec4{0.0f, yaw, 0.0f, 0.0f}; }
  tl_float32 GetHp() const override { return 100.0f; }
  Vec4 at{0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 yaw = 0.0f;
};

// A think with an observer set, itself (kind -1) and one enemy (0..9) as targets.
class FuzzThink : public AiThink, public AiObserveThink {
 public:
  FuzzThink() : AiThink(nullptr, -1) {}
  // Kinds 0-9 the targeting's top enemy (the fake enemy while it has none), 10-19 its top
  // friend, 20 its event target, 22 its low-HP friend.
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override {
    if (kind == -1) return &self;
    const auto* t = static_cast<const FuzzTargeting*>(GetTargeting());
    if (kind >= 0 && kind <= 9) {
      const ITargetCharaAccessor* top = t ? t->system.GetTarget(0) : nullptr;
      return top ? top : &enemy;
    }
    if (!t) return nullptr;
    if (kind >= 10 && kind <= 19) return t->system.GetTarget(1);
    if (kind == 20) return t->system.GetEventTarget();
    if (kind == 22) {
      const TargetInfo* low = t->system.GetList().FirstOfKind(kTargetLowHpFriend);
      return low ? low->GetAccessor() : nullptr;
    }
    return nullptr;
  }
  bool GetTargetPosition(tl_int32 kind, tl_int32, tl_float32 distance, AiVec4* out) const override {
    const ITargetCharaAccessor* a = GetTargetByKind(kind);
    if (!a) return false;
    Vec4 p{0.0f, 0.0f, 0.0f, 1.0f};
    a->GetPosition(&p);
    *out = AiVec4{p.x, p.y + distance, p.z, 1.0f};
    return true;
  }
  void AddObserveArea(tl_int32 id, tl_int32 b, tl_int32 t, tl_int32 d, tl_float32 a, tl_float32 r) override {
    observers.AddObserveArea(id, b, t, d, a, r);
  }
  void AddObserveRegion(tl_int32 id, tl_int32 t, tl_int32 region) override { observers.AddObserveRegion(id, t, region); }
  void AddObserveChrDmySphere(tl_int32 id, tl_int32 t, tl_int32 dummy, tl_float32 r) override {
    observers.AddObserveChrDmySphere(id, t, dummy, r);
  }
  void DeleteObserve(tl_int32 id) override { observers.Remove(id); }
  bool IsInsideObserve(tl_int32 id) const override { return observers.IsInside(id, this); }
  bool AnyObserveInside() const override { return observers.AnyInside(this); }
  bool IsInsideTargetArea(const ITargetCharaAccessor* o, const ITargetCharaAccessor* b, tl_int32 dir, tl_float32 angle,
                          tl_float32 distance) const override {
    return IsInsideArea(o, b, dir, angle, distance);
  }
  const ITargetCharaAccessor* GetObserveTarget(tl_int32 kind) const override { return GetTargetByKind(kind); }
  bool IsObserveTargetInRegion(tl_int32 kind, tl_int32 region) const override {
    return const_cast<FuzzThink*>(this)->GetScript().IsInsideTargetRegion(kind, region);
  }
  Vec4 GetOwnDummyPolyPosition(tl_int32) const override { return self.position; }

  AiAreaObserver observers;
  aifake::FakeTarget self, enemy;
  FuzzOwner owner;
};

// Every shape type with the input's sizes, placement and a test point.
void TestRegions(const std::uint8_t* data, std::size_t size) {
  for (tl_int32 type = 0; type < 8; ++type) {
    MapPointParam r;
    r.shapeKind = type;
    r.hasShape = (size & 1) == 0;
    for (int i = 0; i < 3; ++i) {
      r.position[i] = FloatAt(data, size, 4 * i);
      r.rotation[i] = FloatAt(data, size, 12 + 4 * i);
      r.shape[i] = FloatAt(data, size, 24 + 4 * i);
    }
    const Vec4 p{FloatAt(data, size, 36), FloatAt(data, size, 40), FloatAt(data, size, 44), 1.0f};
    (void)IsPointInRegion(&r, p);
    (void)IsPointInRegion(&r, GetRegionPosition(r));
  }
}

// The thinks of one run are members of one team and one platoon, whose updates run after
// theirs: the team, help and platoon members meet mates, records, roles and states; the
// ladder members meet a handle no object answers to.
void RunThinks(WorldAiManImpl& man, const std::uint8_t* data, std::size_t size) {
  TeamAi team(nullptr);
  AiPlatoon platoon(0, 1);
  FuzzThink mate;  // a living mate next to the enemy, for the help calls and answers
  mate.owner.at = Vec4{FloatAt(data, size, 12), FloatAt(data, size, 16), FloatAt(data, size, 20), 1.0f};
  mate.AttachOwner(&mate.owner);
  team.AddMember(&mate);
  platoon.AddMember(&mate);
  mate.platoon = &platoon;
  for (tl_int32 id : {0, 1, 10, 100}) {
    LogicEntry* logic = man.FindCommonLogicFunc(id);
    if (!logic) continue;
    FuzzThink* think = new FuzzThink();
    team.AddMember(think);
    // The platoon and a ladder handle from the input (no object answers to it).
    platoon.AddMember(think);
    think->platoon = &platoon;
    think->ladderObjHandle = static_cast<tl_int32>(ByteAt(data, size, 28)) << 20 | ByteAt(data, size, 29);
    think->self.position = Vec4{FloatAt(data, size, 0), FloatAt(data, size, 4), FloatAt(data, size, 8), 1.0f};
    think->enemy.position = Vec4{FloatAt(data, size, 12), FloatAt(data, size, 16), FloatAt(data, size, 20), 1.0f};
    think->enemy.radius = FloatAt(data, size, 24);
    think->owner.at = think->self.position;
    think->AttachOwner(&think->owner);
    think->SetupWithLogic(-1);
    think->SetLogic(logic);
    for (int i = 0; i < 60 && g_spent <= kBudget; ++i) {
      if (i % 5 == 4) think->SetUserInterrupt(2);
      FeedTargeting(*think, data, size, i);
      think->Update(1.0f / 30.0f);
      team.Update(1.0f / 30.0f);
      platoon.Update();
      CheckTree(*think);
      if (think->observers.GetCount() > 256) std::abort();
    }
    platoon.RemoveMember(think);
    think->platoon = nullptr;
    delete think;
  }
  platoon.RemoveMember(&mate);
  mate.platoon = nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  TLDestroyFileDeviceManager();
  if (!TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10)) std::abort();
  if (!FileMan::CreateWithPort(&g_port) || !LuaMan::Create()) std::abort();
  g_world = new WorldInfoOwner();
  // The targeting's world: one block of characters, the effects' rows, the deferred
  // deletions of characters.
  g_chrWorld = new WorldInfoOwner();
  const tl_uint32 ids[] = {0x0A000000u};
  if (!g_chrWorld->BuildFromMapIdSet(ids, 1) || !CreateParamManagers() || !DelayDeleteManImp::Create()) std::abort();
  LoadEffectRows();
  SetAiThinkTargetingMaker(&MakeFuzzTargeting);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0 || size > 0x100000u) return 0;
  g_port.data = data;
  g_port.size = size;
  FileMan* files = FileMan::GetInstance();
  FileCap* capsule = files->RegisterFileCap(u"luascript:/aiCommon.luabnd", new (ResGetHeap()) LuabndFileCap());
  if (!capsule) std::abort();
  for (int i = 0; i < 3 && !capsule->IsComplete(); ++i) files->Update();
  if (!capsule->IsComplete()) std::abort();
  WorldAiManImpl* man = WorldAiManImpl::Create(g_world);
  if (!man || !man->GetAiLuaMan() || !man->GetAiLuaMan()->GetLua()) std::abort();
  g_spent = 0;
  lua_sethook(man->GetAiLuaMan()->GetLua()->GetMainState(), &OutOfBudget, LUA_MASKCOUNT | LUA_MASKCALL, kHookEvery);
  man->LoadCommonScripts(capsule, nullptr);
  MakeWorld(data, size);
  RunThinks(*man, data, size);
  DropWorld();
  TestRegions(data, size);
  WorldAiManImpl::Destroy();
  files->ReleaseFileCap(capsule);
  for (int i = 0; i < 8; ++i) files->Update();
  return 0;
}
