// The event proxy: script loading by stem, completion and flags, script-to-script calls,
// the message brackets and the event packets between two peers.
#include <gtest/gtest.h>

#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {
namespace {

using NS_ZARN::EventSessionLinks;
using NS_ZARN::ZarnEventFlagManImp;
using NS_ZARN::ZarnEventProxy;

const char kDefine[] = "EVENT_DEFINED = 1\n";
const char kGlobal[] =
    "initialized = initialized or 0\n"
    "function g_Initialize(proxy) initialized = initialized + 1 seen = EVENT_DEFINED end\n";

class EventProxyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    EventSessionLinks::Set(&peerA);
    LoopbackPeer::Join(peerA, peerB);
  }
  void TearDown() override { EventSessionLinks::Set(nullptr); }

  ScriptScope scope;
  LoopbackPeer peerA, peerB;
};

TEST_F(EventProxyTest, TheEventStateOpensOnlyTheSafeLibraries) {
  ZarnEventProxy proxy(TLGetDefaultHeap());
  ASSERT_NE(nullptr, proxy.GetLua());
  RunLua(proxy,
         "r = type(io) .. type(os) .. type(debug) .. type(loadlib) .. type(package) .. ' ' .. type(string) ..\n"
         "    type(table) .. type(math) .. type(coroutine) .. type(print) .. type(loadfile) .. type(dofile)");
  EXPECT_EQ("nilnilnilnilnil tabletabletabletablefunctionfunctionfunction", LuaGlobal(proxy, "r"));
}

// The two chunks by stem: whatever mount, folders, extension and letter case the request
// carries, and inner file names with folders of their own.
TEST_F(EventProxyTest, ScriptsAreFoundByTheStemOfTheirPath) {
  scope.Register(WriteBundle({{u"N:\\script\\event_define.lua", kDefine, 0},
                              {u"N:\\script\\global_event.lua", kGlobal, 1},
                              {u"info.bin", "not lua", 1000000}}));
  ZarnEventProxy proxy(TLGetDefaultHeap());
  ASSERT_TRUE(proxy.Initialize(scope.record));
  ASSERT_TRUE(proxy.LoadScript(nullptr, u"dbgscript:/event_define.lua"));
  for (const tl_wchar* path : {u"dbgscript:/global_event.lua", u"other:/global_event.lua", u"x:/a/b\\global_event.txt",
                               u"GLOBAL_EVENT", u"dbgscript:/Global_Event.LUA.bak"}) {
    SCOPED_TRACE(std::u16string(path).size());
    EXPECT_TRUE(proxy.LoadScript("g_Initialize", path));
  }
  EXPECT_EQ("5", LuaGlobal(proxy, "initialized"));
  EXPECT_EQ("1", LuaGlobal(proxy, "seen"));
  EXPECT_EQ(6u, proxy.GetScriptResourceCount());
  EXPECT_FALSE(proxy.LoadScript("g_Initialize", u"dbgscript:/info.lua"));
  EXPECT_FALSE(proxy.LoadScript("g_Initialize", u"dbgscript:/"));
  EXPECT_FALSE(proxy.LoadScript("g_Missing", u"dbgscript:/global_event.lua"));
}

TEST_F(EventProxyTest, ManagerLoadingRunsBothChunksAndInitializeOnce) {
  struct Case {
    const char* name;
    std::vector<BundleFile> files;
    bool loaded;
    const char* initialized;
  } cases[] = {
      {"both chunks", {{u"event_define.lua", kDefine, 0}, {u"global_event.lua", kGlobal, 1}}, true, "1"},
      // A syntax error in the first chunk: the second and g_Initialize still run.
      {"broken define", {{u"event_define.lua", "this is not lua (", 0}, {u"global_event.lua", kGlobal, 1}}, true, "1"},
      {"no global_event", {{u"event_define.lua", kDefine, 0}}, false, ""},
      {"no event_define", {{u"global_event.lua", kGlobal, 1}}, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScriptScope local;
    local.Register(WriteBundle(c.files));
    NS_ZARN::CreateEventMan();
    NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
    ASSERT_NE(nullptr, man);
    EXPECT_FALSE(NS_ZARN::EventManSetUp(man, 0x0A000000));
    ASSERT_NE(nullptr, man->proxy);
    EXPECT_EQ(0x0A000000, local.record->mapId);
    EXPECT_EQ(c.loaded, NS_ZARN::EventManLoadScripts(man));
    EXPECT_EQ(c.initialized, LuaGlobal(*man->proxy, "initialized"));
    EXPECT_EQ(c.loaded ? 1 : 0, man->debug.initializeCalls);
    NS_ZARN::DestroyEventMan();
    EXPECT_EQ(nullptr, NS_ZARN::ZarnEventMan::GetInstance());
  }
}

TEST_F(EventProxyTest, CompletionAndFlagsFollowTheStore) {
  ZarnEventProxy proxy(TLGetDefaultHeap());
  // Without the state record: no completion, but the packet goes all the same.
  EXPECT_FALSE(proxy.CompleteEvent(37));
  EXPECT_FALSE(proxy.IsCompleteEvent(37));
  EXPECT_EQ(1u, peerA.SentOfKind(EventSessionLinks::kEventFlagPacket));
  EXPECT_FALSE(proxy.SetFlagInitState(1));
  proxy.Initialize(scope.record);
  // A flag id of remainder 37 is bit 26 of the slot's word 1.
  ASSERT_TRUE(proxy.CompleteEvent(37));
  const tl_uint8* slot = scope.flags.store->GetFlagSlot(37, false);
  ASSERT_NE(nullptr, slot);
  const tl_uint32 word1 = slot[4] | (slot[5] << 8) | (slot[6] << 16) | (static_cast<tl_uint32>(slot[7]) << 24);
  EXPECT_EQ(1u << 26, word1);
  EXPECT_TRUE(proxy.IsCompleteEvent(37));
  EXPECT_EQ(1, proxy.IsCompleteEventValue(37));
  EXPECT_EQ(Words({37}), peerA.sent.back().bytes);
  // An id without a slot: nothing is set, the event still counts as completed and the
  // packet still goes.
  const tl_int32 unmapped = 99999999;
  ASSERT_EQ(nullptr, scope.flags.store->GetFlagSlot(unmapped, false));
  EXPECT_TRUE(proxy.CompleteEvent(unmapped));
  EXPECT_FALSE(proxy.IsCompleteEvent(unmapped));
  EXPECT_EQ(3u, peerA.SentOfKind(EventSessionLinks::kEventFlagPacket));
  // SetEventFlag answers 1 and sends nothing.
  EXPECT_EQ(1, proxy.SetEventFlag(38, 5));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(38));
  EXPECT_EQ(1, proxy.SetEventFlag(38, 0));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(38));
  EXPECT_EQ(1, proxy.SetEventFlag(unmapped, 1));
  EXPECT_EQ(3u, peerA.sent.size());
  // Flag-initialisation states 0 to 2 are kept; any other stores 0.
  for (tl_int32 state : {0, 1, 2}) {
    EXPECT_TRUE(proxy.SetFlagInitState(state));
    EXPECT_EQ(state, scope.record->flagInitState);
  }
  EXPECT_FALSE(proxy.SetFlagInitState(3));
  EXPECT_EQ(0, scope.record->flagInitState);
  EXPECT_FALSE(proxy.SetFlagInitState(-1));
  EXPECT_FALSE(proxy.DeleteEvent(5));
}

// LuaCall and CustomLuaCall, their starts, and the once rule between ids.
TEST_F(EventProxyTest, ScriptCallsRunTheHandlersTheirKeyNames) {
  ZarnEventProxy proxy(TLGetDefaultHeap());
  proxy.Initialize(scope.record);
  RunLua(proxy,
         "trace = ''\n"
         "function H7(p, q) trace = trace .. 'H7:' .. q:GetParam2() .. ';' end\n"
         "function H8(p, q) trace = trace .. 'H8:' .. q:GetParam2() .. ';' end\n"
         "function C1(p, q) trace = trace .. 'C1:' .. q:GetParam2() .. ';' end\n"
         "function C2(p, q) trace = trace .. 'C2:' .. q:GetParam2() .. '/' .. q:GetParam3() .. ';' end\n"
         "function Setup(p)\n"
         "  a = p:LuaCall(100, 7, 'H7', false)\n"
         "  b = p:LuaCall(100, 8, 'H8', false)\n"
         "  c = p:CustomLuaCall(100, 'C1', false)\n"
         "  d = p:CustomLuaCall(100, 'C2', false)\n"
         "  r1 = p:LuaCallStart(100, 7)\n"
         "  r2 = p:CustomLuaCallStart(100, 7)\n"
         "  r3 = p:LuaCallStart(100, 9)\n"
         "  r4 = p:CustomLuaCallStartPlus(100, 3, 4)\n"
         "  r5 = p:LuaCallStartPlus(100, 8, 2)\n"
         "end\n");
  ASSERT_TRUE(proxy.CallLuaFunction("Setup"));
  EXPECT_EQ("H7:7;C1:7;C2:7/0;C1:3;C2:3/4;H8:8;", LuaGlobal(proxy, "trace"));
  RunLua(proxy,
         "s = tostring(a) .. tostring(b) .. tostring(c) .. tostring(d) .. ' ' .. tostring(r1) .. tostring(r2) ..\n"
         "    tostring(r3) .. tostring(r4) .. tostring(r5)");
  EXPECT_EQ("truetruetruetrue truetruefalsetruetrue", LuaGlobal(proxy, "s"));
}

TEST_F(EventProxyTest, OnceHandlersOfSystemIdsAndRepeatModeCanRunAgain) {
  ZarnEventProxy proxy(TLGetDefaultHeap());
  proxy.Initialize(scope.record);
  RunLua(proxy, "n = 0 function H(p, q) n = n + 1 end");
  struct Case {
    tl_int32 id;
    bool repeat;
    int runs;          // after two registrations and starts
    bool secondStart;  // the start's result after the first run
  } cases[] = {{4050, false, 2, false}, {1234, false, 1, true}, {1235, true, 2, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.id);
    RunLua(proxy, "n = 0");
    if (c.repeat) {
      EXPECT_TRUE(proxy.RepeatMessage_begin());
    }
    ASSERT_TRUE(proxy.LuaCall(c.id, 0, "H", true));
    EXPECT_TRUE(proxy.LuaCallStart(c.id, 0));
    // A completed key runs nothing and answers true (the low byte of -1).
    EXPECT_EQ(c.secondStart, proxy.LuaCallStart(c.id, 0));
    ASSERT_TRUE(proxy.LuaCall(c.id, 0, "H", true));
    proxy.LuaCallStart(c.id, 0);
    if (c.repeat) {
      EXPECT_TRUE(proxy.RepeatMessage_end());
    }
    EXPECT_EQ(std::to_string(c.runs), LuaGlobal(proxy, "n"));
  }
}

// Two peers: the brackets, the send switch, and a received message with its sender.
TEST_F(EventProxyTest, MessagesReachTheOtherPeerUnlessRegisteredOutsideTheNetwork) {
  ZarnEventProxy a(TLGetDefaultHeap());
  ZarnEventProxy b(TLGetDefaultHeap());
  a.Initialize(scope.record);
  b.Initialize(scope.record);
  const char* script =
      "trace = ''\n"
      "function H(p, q) trace = trace .. q:GetParam1() .. ':' .. tostring(q:IsNetMessage()) .. ':' .. q:GetPlayID()"
      " .. ';' end\n";
  RunLua(a, script);
  RunLua(b, script);
  RecordingManLinks links;
  NS_ZARN::EventManLinks::Set(&links);
  links.playId = 77;

  // Registered between the brackets: fires locally, and the start sends nothing.
  EXPECT_FALSE(a.NotNetMessage_begin());
  ASSERT_TRUE(a.LuaCall(300, 1, "H", false));
  EXPECT_TRUE(a.NotNetMessage_end());
  EXPECT_TRUE(a.LuaCallStart(300, 1));
  EXPECT_EQ("300:false:77;", LuaGlobal(a, "trace"));
  EXPECT_EQ(0u, peerA.SentOfKind(EventSessionLinks::kEventMessagePacket));
  // The switch stays as the last handler left it: a message nobody handles is not sent
  // either, until a handler registered in network mode runs.
  EXPECT_FALSE(a.LuaCallStart(301, 1));
  EXPECT_EQ(0u, peerA.SentOfKind(EventSessionLinks::kEventMessagePacket));
  ASSERT_TRUE(a.LuaCall(302, 1, "H", false));
  ASSERT_TRUE(b.LuaCall(302, 1, "H", false));
  EXPECT_TRUE(a.LuaCallStart(302, 1));
  ASSERT_EQ(1u, peerA.SentOfKind(EventSessionLinks::kEventMessagePacket));
  EXPECT_EQ(Words({12, 302, 1, 0, 77}), peerA.sent.back().bytes);

  // The other peer receives it in its frame step with the sender's play id.
  links.playId = 5;
  EventSessionLinks::Set(&peerB);
  b.ReceiveNetMessages(1.0f / 30);
  EXPECT_EQ("302:true:77;", LuaGlobal(b, "trace"));
  EXPECT_TRUE(peerB.incoming.empty());
  EXPECT_EQ(0u, peerB.sent.size());  // received messages are not sent back
  NS_ZARN::EventManLinks::Set(nullptr);
}

// What a peer sends is accepted only in its exact form.
TEST_F(EventProxyTest, MalformedEventPacketsRunNothing) {
  ZarnEventProxy b(TLGetDefaultHeap());
  b.Initialize(scope.record);
  RunLua(b, "n = 0 function H(p, q) n = n + 1 end");
  ASSERT_TRUE(b.LuaCall(10, 1, "H", false));
  EventSessionLinks::Set(&peerB);
  struct Case {
    const char* name;
    tl_int32 kind;
    std::vector<tl_uint8> bytes;
    int runs;
  } cases[] = {
      {"good", 12, Words({12, 10, 1, 0, 3}), 1},
      {"short", 12, std::vector<tl_uint8>(19, 0), 0},
      {"long", 12, Words({12, 10, 1, 0, 3, 0}), 0},
      {"empty", 12, {}, 0},
      {"negative kind", 12, Words({-1, 10, 1, 0, 3}), 0},
      {"kind 68", 12, Words({68, 10, 1, 0, 3}), 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RunLua(b, "n = 0");
    peerB.incoming.push_back({c.kind, c.bytes});
    b.ReceiveNetMessages(0.0f);
    EXPECT_TRUE(peerB.incoming.empty());
    EXPECT_EQ(std::to_string(c.runs), LuaGlobal(b, "n"));
  }
  // A message from a member index beyond the session's members is never read.
  peerB.members = 0;
  peerB.incoming.push_back({12, Words({12, 10, 1, 0, 3})});
  b.ReceiveNetMessages(0.0f);
  EXPECT_EQ(1u, peerB.incoming.size());
  peerB.incoming.clear();
  peerB.members = 1;
  // Completed flags: 4 bytes set the flag; other sizes and ids without a slot change
  // nothing.
  peerB.incoming.push_back({13, Words({40})});
  peerB.incoming.push_back({13, Words({41, 0})});
  peerB.incoming.push_back({13, std::vector<tl_uint8>(3, 0)});
  peerB.incoming.push_back({13, Words({99999999})});
  const std::vector<tl_uint8> before = scope.flags.Bank(0);
  b.ReceiveNetMessages(0.0f);
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(40));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(41));
  ZarnEventFlagManImp::SetEventFlagOfStore(40, false);
  EXPECT_EQ(before, scope.flags.Bank(0));
}

TEST_F(EventProxyTest, ATimedFlagClearsWhenItsTimeHasRunOut) {
  ZarnEventProxy proxy(TLGetDefaultHeap());
  RecordingManLinks links;
  NS_ZARN::EventManLinks::Set(&links);
  ZarnEventFlagManImp::SetEventFlagOfStore(42, true);
  proxy.SetTimedFlag(42, 0.1f);
  proxy.SetActionButtonLock(1);
  int frames = 0;
  while (ZarnEventFlagManImp::GetEventFlagOfStore(42) && frames < 100) {
    proxy.ReceiveNetMessages(1.0f / 30);
    ++frames;
  }
  // Three frames take the 0.1 s (within the float's rounding), the next clears it.
  EXPECT_GE(frames, 4);
  EXPECT_LE(frames, 5);
  EXPECT_EQ(-1, proxy.GetTimedFlag());
  EXPECT_EQ(static_cast<size_t>(frames), links.Count("Lock 1"));
  NS_ZARN::EventManLinks::Set(nullptr);
}

}  // namespace
}  // namespace eventtest
