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
#include "Source/AiTarget/AiAreaObserver.h"
#include "Source/AiTarget/tests/FakeTargetAccessor.h"
#include "Source/Game/Field/MapLayoutRecords.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Game/Field/WorldRes.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/File/Kind/BinderFileCaps.h"
#include "Source/Res/Script/LuaResCap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"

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
  const ITargetCharaAccessor* GetTargetByKind(tl_int32 kind) const override {
    if (kind == -1) return &self;
    return kind >= 0 && kind <= 9 ? &enemy : nullptr;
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

// The thinks of one run are members of one team, whose update runs after theirs: the team
// and help members meet mates, records and roles.
void RunThinks(WorldAiManImpl& man, const std::uint8_t* data, std::size_t size) {
  TeamAi team(nullptr);
  FuzzThink mate;  // a living mate next to the enemy, for the help calls and answers
  mate.owner.at = Vec4{FloatAt(data, size, 12), FloatAt(data, size, 16), FloatAt(data, size, 20), 1.0f};
  mate.AttachOwner(&mate.owner);
  team.AddMember(&mate);
  for (tl_int32 id : {0, 1, 10, 100}) {
    LogicEntry* logic = man.FindCommonLogicFunc(id);
    if (!logic) continue;
    FuzzThink* think = new FuzzThink();
    team.AddMember(think);
    think->self.position = Vec4{FloatAt(data, size, 0), FloatAt(data, size, 4), FloatAt(data, size, 8), 1.0f};
    think->enemy.position = Vec4{FloatAt(data, size, 12), FloatAt(data, size, 16), FloatAt(data, size, 20), 1.0f};
    think->enemy.radius = FloatAt(data, size, 24);
    think->owner.at = think->self.position;
    think->AttachOwner(&think->owner);
    think->SetupWithLogic(-1);
    think->SetLogic(logic);
    for (int i = 0; i < 60 && g_spent <= kBudget; ++i) {
      if (i % 5 == 4) think->SetUserInterrupt(2);
      think->Update(1.0f / 30.0f);
      team.Update(1.0f / 30.0f);
      CheckTree(*think);
      if (think->observers.GetCount() > 256) std::abort();
    }
    delete think;
  }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  TLDestroyFileDeviceManager();
  if (!TLResourceManager::Setup(TLGetDefaultHeap(), 0, 1572864, 256, 256, 10)) std::abort();
  if (!FileMan::CreateWithPort(&g_port) || !LuaMan::Create()) std::abort();
  g_world = new WorldInfoOwner();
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
  RunThinks(*man, data, size);
  TestRegions(data, size);
  WorldAiManImpl::Destroy();
  files->ReleaseFileCap(capsule);
  for (int i = 0; i < 8; ++i) files->Update();
  return 0;
}
