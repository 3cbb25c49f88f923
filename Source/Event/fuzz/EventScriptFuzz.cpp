// Fuzz harness: script text from outside run in the event Lua state, with the event proxy
// as the global "proxy" and a handler call's parameter block as "param": scripts that
// call the proxy's methods with wrong counts and types get Lua errors, never a crash. One
// instruction budget covers the whole run, so scripts that loop without end stop; the
// proxy's Lua state is made fresh for every input. Precompiled chunks are the game's own
// build output, never data from outside: inputs with the binary signature are skipped.
// Around the proxy stands the event side of a world without its neighbours: the event
// manager with the observer and the action-button prompt manager, whose pass and update
// run after each script (the registration and prompt functions reach them). A small world
// of characters, an object, players and TalkParam rows stands behind the condition links;
// the input's last bytes become the menu manager's words the dialog and menu conditions
// read (the yes/no answer, 53, 54 and 95, the selection's answer, 16 and 56, the state
// flags) and the frames' damage reports on the characters (amount and fire value), and
// the observer passes three frames, so that the registered conditions test, fire, rewind
// and end. The game manager and the game
// data stand beside it, so that the utility functions (random ranges, counters, the
// death state, the menu switches, the number packing) act. The observer files one region,
// a box around the characters' places with entity id 1100500, so that the region, network
// region and talk-at-a-region conditions find it (the player walks through it). The
// character methods' links keep those characters' event-action records, masks and
// special effects. The online links answer with records the input's last bytes shape: a
// bloodstain and a hero stain (their ids, places and hero points), the summon result,
// the bonfire requests and the player list's entity ids, which may name no slot (14095
// among them), and the killer of a hit on the player. After the frames the engine's hooks
// call into the script with a join kind and a summon result from the input's last bytes.
#include <algorithm>
#include <cstdint>
#include <map>
#include <cstdlib>

extern "C" {
#include <lauxlib.h>
#include <lua.h>
}

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Extended/Lua/TLLua.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/EventOnlineLinks.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/ObjSfxSet.h"
#include "Source/Event/ScriptCallParam.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Sys/GameMan/GameMan.h"

using namespace NS_ZARN;

namespace {

constexpr int kHookEvery = 1000;
constexpr std::uint64_t kCallCost = 100;
constexpr std::uint64_t kBudget = 4000000;
std::uint64_t g_spent = 0;

void OutOfBudget(lua_State* L, lua_Debug* event) {
  g_spent += event->event == LUA_HOOKCOUNT ? kHookEvery : event->event == LUA_HOOKCALL ? kCallCost : 0;
  if (g_spent > kBudget) luaL_error(L, "instruction budget spent");
}

void Quiet(const char*) {}

class FuzzScriptWorld : public EventConditionLinks {
 public:
  tl_int32 frame = 0;
  Chr GetChr(tl_int32 id) override {
    Chr c;
    if (id != 10000 && id != 5000 && id != 5001) return c;
    c.exists = true;
    c.hp = id == 5001 ? 0 : 100 - 10 * frame;
    c.maxHp = id == 5001 ? 0 : 100;
    c.dead = id == 5001;
    c.handle = id;
    c.killerHandle = id == 5000 ? 10000 : -1;
    c.eventMsgId = frame == 1 ? 20 : -1;
    c.position = {id == 10000 ? 0.5f * static_cast<tl_float32>(frame) : 0.0f, 0.0f, 1.0f, 1.0f};
    c.front = {0.0f, 0.0f, id == 10000 ? -1.0f : 1.0f, 0.0f};
    return c;
  }
  Obj GetObj(tl_int32 id) override {
    Obj o;
    o.exists = id == 3000;
    o.destroyed = frame > 0;
    return o;
  }
  tl_int32 selectResult = -1;
  tl_uint32 menuFlags = 0;
  tl_int32 GetSelectDialogResult() override { return selectResult; }
  tl_uint32 GetMenuStateFlags() override { return menuFlags; }
  tl_int32 GetPlayerCount() override { return 1; }
  tl_int32 playerEntityId = 10001;
  tl_int32 GetPlayerEntityId(tl_int32 index) override { return index == 0 ? playerEntityId : -1; }
  tl_int32 GetPlayerChrType(tl_int32 index) override { return index == 0 ? frame % 3 : -1; }
  bool GetPlayerPosition(tl_int32 index, Vec4* out) override {
    *out = {0.0f, 0.0f, 1.0f, 1.0f};
    return index == 0;
  }
  bool GetTalkParamRow(tl_int32 row, tl_int32* message, tl_int32* voice) override {
    if (row < 100 || row > 102) return false;
    *message = row * 10;
    *voice = row;
    return true;
  }
  bool GetChrTurnAnim(tl_int32 id, tl_int32, TurnAnim* out) override {
    if (id != 10000) return false;
    *out = {frame < 2, 0.25f * static_cast<tl_float32>(frame), frame == 1 ? 0.0f : 1.0f, frame < 2};
    return true;
  }
  bool GetChrRotationAngles(tl_int32 id, tl_float32 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = 0.0f;
    return id == 10000;
  }
};
FuzzScriptWorld g_world;

// The online records of one input.
class FuzzOnlineWorld : public EventOnlineLinks {
 public:
  Stain stain, hero;
  tl_int32 summonResult = -1;
  tl_int32 request = -1;
  tl_int32 remoteId = 0;
  std::map<tl_int32, BonfireItem> bonfires;
  bool FindNearestStain(const Vec4&, tl_float32, Stain* out) override { return *out = stain, stain.id >= 0; }
  bool FindOwnStain(const Vec4&, tl_float32, Vec4* out) override { return *out = stain.position, stain.id >= 0; }
  bool FindNearestStainRecord(const Vec4&, tl_float32, Stain* out) override { return *out = hero, hero.id >= 0; }
  tl_int32 GetSummonResult() override { return summonResult; }
  bool IsSessionEstablished() override { return summonResult == 0; }
  bool GetRemotePlayerId(tl_int32 index, tl_int32* id) override { return *id = remoteId, index == 0; }
  bool IsAssessmentReady() override { return summonResult > 3; }
  tl_int32 TakeAssessmentSoul() override { return remoteId * 1000; }
  bool FindBonfire(tl_int32 id, BonfireItem* out) override {
    auto it = bonfires.find(id);
    return it != bonfires.end() && (*out = it->second, true);
  }
  bool CreateBonfire(tl_int32 id) override {
    if (bonfires.size() < 8) bonfires[id];
    return bonfires.count(id) != 0;
  }
  void SetBonfireRegistered(tl_int32 id, tl_int32 flag) override {
    if (CreateBonfire(id)) bonfires[id].registered = static_cast<tl_uint8>(flag);
  }
  void AddBonfireCounts(tl_int32 id, tl_int32 points, tl_int32 pending, tl_int32) override {
    if (!CreateBonfire(id)) return;
    BonfireItem& item = bonfires[id];
    item.levelPoints = std::max(0, std::min(40, item.levelPoints + points));
    item.pendingRests = std::max(0, std::min(40, item.pendingRests + pending));
  }
  tl_int32 GetBonfireLevel(tl_int32 id) override {
    auto it = bonfires.find(id);
    return it == bonfires.end() ? 0 : it->second.levelPoints / 10;
  }
  tl_int32 GetBonfireRequest(BonfireRequest) override { return request; }
  bool IsInMultiplay() override { return summonResult == 2; }
};
FuzzOnlineWorld g_online;

// The event-action records, masks and effects of those characters, kept so that the
// character methods read back what they wrote.
class FuzzActorWorld : public EventActorLinks {
 public:
  struct State {
    EventActionRecord record;
    tl_uint32 disp[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
    tl_int32 hitMask = 0;
    tl_int32 effects = 0;
    tl_uint8 actPnt = 0;
  };
  State* Of(tl_int32 id) {
    if (id == 10000) return &states[0];
    if (id == 5000) return &states[1];
    if (id == 5001) return &states[2];
    return nullptr;
  }
  void Reset() {
    for (State& s : states) s = State();
  }
  bool GetEventAction(tl_int32 id, EventActionRecord* out) override {
    State* s = Of(id);
    if (s) *out = s->record;
    return s != nullptr;
  }
  bool PutEventAction(tl_int32 id, const EventActionRecord& r) override {
    State* s = Of(id);
    if (s) s->record = r;
    return s != nullptr;
  }
  bool SetEventCommandWord(tl_int32 id, tl_int32 index, tl_int32) override {
    return Of(id) != nullptr && index >= 0 && index < 4;
  }
  bool GetDispMask(tl_int32 id, tl_uint32 w[2]) override {
    State* s = Of(id);
    if (s) w[0] = s->disp[0], w[1] = s->disp[1];
    return s != nullptr;
  }
  void SetDispMask(tl_int32 id, const tl_uint32 w[2]) override {
    if (State* s = Of(id)) s->disp[0] = w[0], s->disp[1] = w[1];
  }
  bool GetHitMask(tl_int32 id, tl_int32* mask) override {
    State* s = Of(id);
    if (s) *mask = s->hitMask;
    return s != nullptr;
  }
  void SetHitMask(tl_int32 id, tl_int32 mask) override {
    if (State* s = Of(id)) s->hitMask = mask;
  }
  bool GetActPntMask(tl_int32 id, tl_uint8* mask) override {
    State* s = Of(id);
    if (s) *mask = s->actPnt;
    return s != nullptr;
  }
  void SetActPntMask(tl_int32 id, tl_uint8 mask) override {
    if (State* s = Of(id)) s->actPnt = mask;
  }
  tl_int32 ResolveBehaviorSpEffect(tl_int32, tl_int32 behaviorId) override { return behaviorId % 7; }
  bool AddChrSpEffect(tl_int32 target, tl_int32 effectId, tl_int32, bool) override {
    State* s = Of(target);
    return s && effectId > 0 && ++s->effects > 0;
  }
  bool EraseChrSpEffect(tl_int32 id, tl_int32) override {
    State* s = Of(id);
    return s && s->effects > 0 && s->effects-- > 0;
  }
  tl_uint32 CreateCameraEffect(tl_int32 effectId) override { return effectId > 0 ? 1u : 0u; }
  State states[3];
};
FuzzActorWorld g_actors;

// The one region: a box from (-1, -1, 0) to (1, 1, 2), facing +z, with its angle.
struct FuzzRegionRecord {
  tl_int32 entityId;
};
struct FuzzRegion {
  tl_float32 angle = 0.0f;
};
FuzzRegionRecord g_regionRecord{1100500};
bool InBox(const Vec4& p) { return p.x > -1 && p.x < 1 && p.y > -1 && p.y < 1 && p.z > 0 && p.z < 2; }
const EventRegionHooks kRegionHooks = {
    [](const MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = reinterpret_cast<const FuzzRegionRecord*>(r)->entityId;
      *shape = 5;
      return true;
    },
    [](tl_int32) { return reinterpret_cast<ZarnRegion*>(new FuzzRegion); },
    [](ZarnRegion*, MapPointParam*, tl_int32) { return true; },
    [](ZarnRegion* region) { delete reinterpret_cast<FuzzRegion*>(region); },
    nullptr,
    nullptr,
    [](const ZarnRegion*, const Vec4& p) { return InBox(p); },
    [](ZarnRegion*, tl_float32, const Vec4& p, const Vec4& facing) { return InBox(p) && facing.z < 0.0f; },
    [](const ZarnRegion* region) { return reinterpret_cast<const FuzzRegion*>(region)->angle; },
    [](ZarnRegion* region, tl_float32 degrees) { reinterpret_cast<FuzzRegion*>(region)->angle = degrees; },
    [](const ZarnRegion*, Vec4* position, Vec4* facing) {
      *position = {0.0f, 0.0f, 1.0f, 1.0f};
      *facing = {0.0f, 0.0f, 1.0f, 0.0f};
    },
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0 && data[0] == 0x1B) return 0;
  static const bool ready = [] {
    TLTraceSetEnabled(false);
    EventPlayState::Create();
    ZarnEventFlagManImp::Create();
    ZarnEventActManImp::Create();
    GameMan::Create();
    GameDataMan::CreateGameDataMan();
    CreateEventMan();
    return ZarnEventMan::GetInstance() != nullptr && GameMan::GetInstance() != nullptr;
  }();
  if (!ready) std::abort();
  ZarnEventMan* man = ZarnEventMan::GetInstance();
  SetEventRegionHooks(&kRegionHooks);
  ZarnEventObserver* observer = CreateZarnEventObserver();
  man->observer = observer;
  observer->AddRegion(reinterpret_cast<MapPointParam*>(&g_regionRecord), 0);
  if (!man->simpleTalks) {
    man->simpleTalks = new (alignof(SimpleTalkList), TLGetDefaultHeap())
        SimpleTalkList(TLKR::TLStdAllocator<SimpleTalkSequence*>(TLGetDefaultHeap()));
  }
  EventConditionLinks::Set(&g_world);
  EventActorLinks::Set(&g_actors);
  g_actors.Reset();
  g_world.frame = 0;
  // The menu words from the input's last four bytes (signed, so -1 and other values come).
  auto word = [&](std::size_t back) {
    return size > back ? static_cast<tl_int32>(static_cast<std::int8_t>(data[size - 1 - back])) : 0;
  };
  g_world.SetYesNoDialogResult(word(0));
  g_world.SetMenuStateValue(53, word(1));
  g_world.SetMenuStateValue(54, word(2));
  g_world.SetMenuStateValue(95, word(3));
  g_world.selectResult = word(4);
  g_world.SetMenuStateValue(16, word(5));
  g_world.SetMenuStateValue(56, word(6));
  g_world.menuFlags = static_cast<tl_uint32>(word(7)) & 0x1FFu;
  const tl_int32 damage = word(8) * 10, fire = word(9);
  // The online records: a stain and a hero stain near the player (or none), the summon
  // result, a bonfire request and a player-list entity id that may name no slot.
  g_online.bonfires.clear();
  g_online.stain = {word(10), {0.1f * static_cast<tl_float32>(word(11)), 0.0f, 1.0f, 1.0f}, word(12)};
  g_online.hero = {word(13), {0.0f, 0.05f * static_cast<tl_float32>(word(11)), 1.0f, 1.0f}, word(12) * 100};
  g_online.summonResult = word(14);
  g_online.request = word(15) * 1000;
  g_online.remoteId = word(16);
  static const tl_int32 kListIds[] = {10001, 14095, 10000, -1, 10004};
  g_world.playerEntityId = kListIds[static_cast<tl_uint32>(word(17)) % 5];
  EventOnlineLinks::Set(&g_online);
  ZarnEventProxy proxy(TLGetDefaultHeap());
  TLLU::TLLua* lua = proxy.GetLua();
  if (!lua) std::abort();
  proxy.Initialize(EventPlayState::GetInstance());
  lua->SetPrintOutput(&Quiet);
  lua->SetErrorOutput(&Quiet);
  lua->Execute("dofile = nil loadfile = nil", -1);
  ScriptCallParam param(true, 1, 2, 3, 4);
  {
    TLSC::TLScriptObjectHolder self(TLGetDefaultHeap(),
                                    lua->CreateObjectProxy(ZarnEventProxy::GetRuntimeClassStatic(), &proxy));
    TLSC::TLScriptObjectHolder block(TLGetDefaultHeap(),
                                     lua->CreateObjectProxy(ScriptCallParam::GetRuntimeClassStatic(), &param));
    lua->SetGlobal("proxy", self);
    lua->SetGlobal("param", block);
  }
  g_spent = 0;
  lua_sethook(lua->GetMainState(), &OutOfBudget, LUA_MASKCOUNT | LUA_MASKCALL, kHookEvery);
  lua->ExecuteString("fuzz", reinterpret_cast<const char*>(data), static_cast<tl_int32>(size));
  // Whatever the script registered, a message of every kind dispatches without a crash.
  for (tl_int32 kind = 0; kind <= ZarnEventProxy::kLastMessageKind; ++kind) {
    proxy.GetMsgMap().Dispatch(kind, 0, 0, 0, lua, &proxy, 0, false);
  }
  for (tl_int32 frame = 0; frame < 3; ++frame) {
    g_world.frame = frame;
    // This frame's hits: the player on 5000, an unknown attacker (-2) on 5001.
    man->damageReports.push_back({5000, 5000, 10000, 10000, damage, fire});
    man->damageReports.push_back({5001, 5001, -1, -2, damage, fire});
    // A hit on the player by the listed entity id (a player slot or none).
    man->damageReports.push_back({10000, 10000, 7, g_world.playerEntityId, damage, fire});
    man->observer->Update(&proxy, 0.75f);
    man->ClearReports();
    ZarnEventMan::UpdateSimpleTalks(man->simpleTalks, 0.75f);
    ZarnEventActManImp::GetInstance()->Update(1.0f / 30);
  }
  // The engine's hooks into the script (within the same budget), with a join kind and a
  // summon result from the input: kinds without a name and results without a function
  // among them. What the return to the title leaves is taken back for the next input.
  man->proxy = &proxy;
  GameMan* game = GameMan::GetInstance();
  game->joinCode = word(18);
  EventLuaHook_JoinSession();
  EventLuaHook_BeJoinStart();
  EventLuaHook_JoinMultiplay();
  EventLuaHook_RoomDisappeared();
  EventLuaHook_SummonResult(word(19));
  EventLuaHook_SummonSuccess(word(19));
  EventLuaHook_Warp(word(18), word(19));
  EventLuaHook_RegistLadderAction(word(17), word(18), word(19));
  EventLuaHook_BonfireFirstInjectAnim(word(18), word(19) > 0);
  game->onlineMode = game->networkWatch = 1;
  EventLuaHook_OnPartyChatError(nullptr);
  EventLuaHook_OnLanCutError();
  EventLuaHook_ReturnTitleWait();
  // The session's and party's reports with a reason and an end kind from the input.
  JoinAccepted(word(17));
  PartyMemberLeft(word(17), word(18));
  SessionEnded(man, word(19));
  SessionHostLost(man);
  SessionFailedAtSign(man);
  PlayerForceJoinBlack(man);
  if (EventPlayState* record = proxy.GetStateRecord()) record->flagInitState = 0;
  proxy.SetActionButtonLock(0);
  game->onlineMode = 1;
  game->networkWatch = 0;
  game->returnToTitleRequested = 0;
  ZarnEventFlagManImp::SetEventFlagOfStore(4047, false);
  man->proxy = nullptr;
  lua_sethook(lua->GetMainState(), nullptr, 0, 0);
  DestroyZarnEventObserver(man->observer);
  man->observer = nullptr;
  SetEventRegionHooks(nullptr);
  for (SimpleTalkSequence* talk : *man->simpleTalks) TLDelete(talk);
  man->simpleTalks->clear();
  // The bodies, object effects and camera effects the script made go with its proxy.
  man->DeleteEventBodies(ZarnEventMan::kAllMaps);
  DeleteAllObjSfxSets();
  for (tl_uint32& effect : man->camSfx) effect = 0;
  EventConditionLinks::Set(nullptr);
  EventActorLinks::Set(nullptr);
  EventOnlineLinks::Set(nullptr);
  return 0;
}
