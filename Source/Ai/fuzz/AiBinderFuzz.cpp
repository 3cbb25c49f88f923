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
#include "Source/Ai/AiThink.h"
#include "Source/Ai/GoalImpl.h"
#include "Source/Ai/GoalNode.h"
#include "Source/Ai/WorldAiManImpl.h"
#include "Source/Game/Field/WorldRes.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/File/Kind/BinderFileCaps.h"
#include "Source/Res/Script/LuaResCap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLHeapHooks.h"

// This program keeps the game's system heap (MemMan): the runtime classes of every module
// it links, the effect types among them, do not fit the kernel's default.
TL_SET_SYSTEM_HEAP_SIZE(0x80000, 128)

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

void RunThinks(WorldAiManImpl& man) {
  for (tl_int32 id : {0, 1, 10, 100}) {
    LogicEntry* logic = man.FindCommonLogicFunc(id);
    if (!logic) continue;
    AiThink* think = new AiThink(nullptr, -1);
    think->SetupWithLogic(-1);
    think->SetLogic(logic);
    for (int i = 0; i < 60 && g_spent <= kBudget; ++i) {
      if (i % 5 == 4) think->SetUserInterrupt(2);
      think->Update(1.0f / 30.0f);
      CheckTree(*think);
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
  RunThinks(*man);
  WorldAiManImpl::Destroy();
  files->ReleaseFileCap(capsule);
  for (int i = 0; i < 8; ++i) files->Update();
  return 0;
}
