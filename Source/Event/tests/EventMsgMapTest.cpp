// The message map: which handlers a message calls, once handlers and the completed list,
// and handlers that change the map while a dispatch runs.
#include <gtest/gtest.h>

extern "C" {
#include <lua.h>
}

#include "Source/Event/ZarnEventMsgMap.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {
namespace {

using NS_ZARN::ZarnEventMsgMap;
using NS_ZARN::ZarnEventProxy;

class EventMsgMapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(nullptr, proxy.GetLua());
    proxy.Initialize(scope.record);
    // Every handler appends its name and its parameter block to "trace".
    RunLua(proxy,
           "trace = ''\n"
           "function Note(name, param)\n"
           "  trace = trace .. name .. '(' .. param:GetParam1() .. ',' .. param:GetParam2() .. ',' ..\n"
           "          param:GetParam3() .. ',' .. param:GetPlayID() .. ',' .. tostring(param:IsNetMessage()) .. ')'\n"
           "end\n"
           "function A(proxy, param) Note('A', param) end\n"
           "function B(proxy, param) Note('B', param) end\n");
  }
  std::string Trace() {
    std::string t = LuaGlobal(proxy, "trace");
    RunLua(proxy, "trace = ''");
    return t;
  }
  tl_int32 Dispatch(tl_int32 kind, tl_int32 p1, tl_int32 p2, tl_int32 p3) {
    return map().Dispatch(kind, p1, p2, p3, proxy.GetLua(), &proxy, 9, false);
  }
  ZarnEventMsgMap& map() { return proxy.GetMsgMap(); }

  ScriptScope scope;
  ZarnEventProxy proxy{TLGetDefaultHeap()};
};

// A once handler outside the system ids is remembered: its message answers -1 and a new
// registration of it does not run; inside 4000..4095 it is forgotten.
TEST_F(EventMsgMapTest, OnceHandlersAreRememberedUnlessTheirIdIsTheSystemsOrRepeat) {
  struct Case {
    tl_int32 param1;
    tl_uint8 repeat;
    bool remembered;
  } cases[] = {{1000, 0, true}, {4005, 0, false}, {4000, 0, false}, {4095, 0, false}, {3999, 0, true},
               {4096, 0, true}, {1000, 1, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.param1);
    ZarnEventProxy fresh{TLGetDefaultHeap()};
    fresh.Initialize(scope.record);
    RunLua(fresh, "n = 0 function H() n = n + 1 end");
    ZarnEventMsgMap& m = fresh.GetMsgMap();
    ASSERT_TRUE(m.AddHandler(14, "H", true, c.param1, 0, 0, 1, c.repeat));
    EXPECT_EQ(1, m.Dispatch(14, c.param1, 0, 0, fresh.GetLua(), &fresh, 0, false));
    EXPECT_EQ(0u, m.GetHandlerCount());
    EXPECT_EQ(c.remembered ? -1 : 0, m.Dispatch(14, c.param1, 0, 0, fresh.GetLua(), &fresh, 0, false));
    ASSERT_TRUE(m.AddHandler(14, "H", true, c.param1, 0, 0, 1, c.repeat));
    EXPECT_EQ(c.remembered ? -1 : 1, m.Dispatch(14, c.param1, 0, 0, fresh.GetLua(), &fresh, 0, false));
    EXPECT_EQ(c.remembered ? "1" : "2", LuaGlobal(fresh, "n"));
  }
}

// Matching by kind: (entry kind, p1, p2, p3) against (message kind, p1, p2, p3).
TEST_F(EventMsgMapTest, MessagesMatchTheirHandlersByTheRuleOfTheirKind) {
  struct Case {
    tl_int32 entry[4];
    tl_int32 message[4];
    bool runs;
  } cases[] = {
      {{12, 100, 7, 5}, {12, 100, 7, 5}, false},  // kind 12: the entry's param3 must be 0
      {{12, 100, 7, 5}, {12, 100, 7, 0}, false},
      {{12, 100, 7, 0}, {12, 100, 7, 21}, true},  // ... and then any message param3 matches
      {{12, 100, 7, 0}, {12, 100, 8, 0}, false},
      {{57, 3, 4, 0}, {57, 3, 4, 99}, true},
      {{43, 7, 0, 0}, {43, 7, 21, 0}, true},     // kinds 32, 33, 43, 54: param1 only
      {{54, 100, 0, 0}, {54, 100, 7, 3}, true},
      {{33, 5, 0, 0}, {33, 5, 1, 1}, true},
      {{32, 5, 1, 0}, {32, 5, 1, 0}, false},     // ... with the entry's param2 and param3 0
      {{3, 1, 2, 3}, {3, 1, 2, 3}, true},        // any other kind: all four
      {{3, 1, 2, 3}, {3, 1, 2, 4}, false},
      {{3, 1, 2, 3}, {4, 1, 2, 3}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.entry[0] << " " << c.entry[1] << " " << c.entry[2] << " " << c.entry[3]
                                    << " <- " << c.message[0] << " " << c.message[1] << " " << c.message[2] << " "
                                    << c.message[3]);
    ASSERT_TRUE(map().AddHandler(c.entry[0], "A", false, c.entry[1], c.entry[2], c.entry[3], 1, 0));
    EXPECT_EQ(c.runs ? 1 : 0, Dispatch(c.message[0], c.message[1], c.message[2], c.message[3]));
    EXPECT_TRUE(map().RemoveHandlers(c.entry[0], c.entry[1], c.entry[2], c.entry[3]));
    Trace();
  }
}

TEST_F(EventMsgMapTest, HandlersRunInRegistrationOrderWithTheMessageInTheirBlock) {
  ASSERT_TRUE(map().AddHandler(43, "B", false, 7, 0, 0, 1, 0));
  ASSERT_TRUE(map().AddHandler(43, "A", false, 7, 0, 0, 1, 0));
  EXPECT_EQ(2, Dispatch(43, 7, 21, 0));
  EXPECT_EQ("B(7,21,0,9,false)A(7,21,0,9,false)", Trace());
  EXPECT_EQ(2, map().Dispatch(43, 7, 1, 2, proxy.GetLua(), &proxy, 4, true));
  EXPECT_EQ("B(7,1,2,4,true)A(7,1,2,4,true)", Trace());
  ASSERT_EQ(2u, map().GetHandlerCount());
  EXPECT_STREQ("B", map().GetHandlerAt(0)->functionName);
  EXPECT_EQ(3, map().GetHandlerAt(0)->state);
  EXPECT_EQ(nullptr, map().GetHandlerAt(2));
  EXPECT_EQ(nullptr, map().GetHandlerAt(-1));
}

TEST_F(EventMsgMapTest, MarkedHandlersStayUntilThePurge) {
  ASSERT_TRUE(map().AddHandler(3, "A", false, 50, 0, 0, 1, 0));
  ASSERT_TRUE(map().AddHandler(3, "B", false, 51, 0, 0, 1, 0));
  map().MarkDeletedById(50);
  EXPECT_EQ(1, Dispatch(3, 50, 0, 0));
  map().PurgeDeleted();
  EXPECT_EQ(0, Dispatch(3, 50, 0, 0));
  EXPECT_EQ(1, Dispatch(3, 51, 0, 0));
  EXPECT_FALSE(map().RemoveHandlers(3, 50, 0, 0));
}

// A handler that registers a matching handler does not run it in that dispatch; the next
// dispatch runs both.
TEST_F(EventMsgMapTest, AHandlerRegisteredDuringADispatchWaitsForTheNext) {
  RunLua(proxy,
         "function Grow(proxy, param) Note('G', param) proxy:LuaCall(100, 7, 'A', false) end\n");
  ASSERT_TRUE(map().AddHandler(12, "Grow", false, 100, 7, 0, 1, 0));
  EXPECT_EQ(1, Dispatch(12, 100, 7, 0));
  EXPECT_EQ(2u, map().GetHandlerCount());
  EXPECT_EQ(2, Dispatch(12, 100, 7, 0));
}

// Handlers that change the map while the dispatch walks it, through native functions
// the test gives the script: a purge of marked entries and the removal of a key. Removed
// handlers, the running one included, do not run afterwards, and nothing freed is touched
// (the sanitizer build checks that).
ZarnEventMsgMap* g_map = nullptr;
int PurgeNow(lua_State*) {
  g_map->PurgeDeleted();
  return 0;
}
int RemoveKey(lua_State* L) {
  g_map->RemoveHandlers(static_cast<tl_int32>(lua_tonumber(L, 1)), static_cast<tl_int32>(lua_tonumber(L, 2)), 0, 0);
  return 0;
}

TEST_F(EventMsgMapTest, HandlersRemovedDuringADispatchDoNotRunAndAreFreedAfterIt) {
  g_map = &map();
  lua_State* L = proxy.GetLua()->GetMainState();
  lua_pushcfunction(L, &PurgeNow);
  lua_setglobal(L, "PurgeNow");
  lua_pushcfunction(L, &RemoveKey);
  lua_setglobal(L, "RemoveKey");
  RunLua(proxy,
         "function Cut(proxy, param) Note('C', param) proxy:DeleteEvent(param:GetParam1()) PurgeNow() end\n"
         "function First(proxy, param) Note('F', param) RemoveKey(8, param:GetParam1()) end\n");
  // DeleteEvent marks the whole id, the purge inside the dispatch takes the marked
  // entries out: the handler after Cut does not run.
  ASSERT_TRUE(map().AddHandler(3, "Cut", true, 100, 0, 0, 1, 0));
  ASSERT_TRUE(map().AddHandler(3, "A", false, 100, 0, 0, 1, 0));
  ASSERT_TRUE(map().AddHandler(3, "B", false, 101, 0, 0, 1, 0));
  EXPECT_EQ(1, Dispatch(3, 100, 0, 0));
  EXPECT_EQ("C(100,0,0,9,false)", Trace());
  ASSERT_EQ(1u, map().GetHandlerCount());
  EXPECT_STREQ("B", map().GetHandlerAt(0)->functionName);
  // Cut was a once handler that removed itself first: it is not remembered as completed.
  EXPECT_EQ(0u, map().GetCompletedCount());
  // The first handler of a key removes the key: the others of it do not run.
  ASSERT_TRUE(map().AddHandler(8, "First", false, 2, 0, 0, 1, 0));
  ASSERT_TRUE(map().AddHandler(8, "A", false, 2, 0, 0, 1, 0));
  EXPECT_EQ(1, Dispatch(8, 2, 0, 0));
  EXPECT_EQ("F(2,0,0,9,false)", Trace());
  EXPECT_EQ(1u, map().GetHandlerCount());
  EXPECT_EQ(0, Dispatch(8, 2, 0, 0));
  g_map = nullptr;
}

// A handler that fires its own message again nests until the depth limit refuses it.
TEST_F(EventMsgMapTest, NestedDispatchStopsAtItsDepthLimit) {
  RunLua(proxy, "depth = 0 function Again(proxy, param) depth = depth + 1 proxy:LuaCallStart(200, 1) end");
  ASSERT_TRUE(map().AddHandler(12, "Again", false, 200, 1, 0, 0, 0));
  proxy.LuaCallStart(200, 1);
  EXPECT_EQ(std::to_string(ZarnEventMsgMap::kMaxDispatchDepth), LuaGlobal(proxy, "depth"));
  EXPECT_EQ(0, map().GetDispatchDepth());
}

}  // namespace
}  // namespace eventtest
