// The engine's calls into the event scripts: the join hooks named by the pending join kind
// with the sign clearing, session bytes and save request around them, the joined byte,
// the summon results that call something and those that do not, and the session code's
// hooks by the names it gives.
#include <gtest/gtest.h>

#include <string>

#include "Source/Event/EventLuaHooks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventOnlineFakes.h"
#include "Source/Event/tests/EventScriptFakes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace eventtest {
namespace {

class SignsAndBytes : public FakeOnline, public NS_ZARN::EventManLinks {
 public:
  int signsCleared = 0, bytesCleared = 0;
  SignsAndBytes() { NS_ZARN::EventManLinks::Set(this); }
  ~SignsAndBytes() override { NS_ZARN::EventManLinks::Set(nullptr); }
  void WithdrawAllOwnSigns() override { ++signsCleared; }
  void ClearSessionBytes() override { ++bytesCleared; }
};

class EventLuaHooksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::GameMan::Create();
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
    man().proxy = &proxy;
    RunLua(proxy,
           "calls = ''\n"
           "local names = {'JoinSession_White', 'JoinSession_Black', 'JoinSession_ForceSummon',\n"
           "  'OnBeJoinStart_Detect', 'OnJoinMutiplay', 'OnRoomDisappeared', 'OnRoomTimeOut',\n"
           "  'SummonSuccess_White', 'SummonSuccess_Black', 'OnSummonResult_Empty',\n"
           "  'OnSummonResult_OtherError'}\n"
           "for _, n in ipairs(names) do\n"
           "  _G[n] = function(p) calls = calls .. n .. (type(p) == 'userdata' and ' ' or '(no proxy) ') end\n"
           "end");
  }
  void TearDown() override {
    // The proxy is the test's own: the manager must not free it.
    if (NS_ZARN::ZarnEventMan::GetInstance()) man().proxy = nullptr;
    NS_ZARN::DestroyEventMan();
    NS_ZARN::GameMan::Destroy();
  }
  NS_ZARN::ZarnEventMan& man() { return *NS_ZARN::ZarnEventMan::GetInstance(); }
  NS_ZARN::GameMan& game() { return *NS_ZARN::GameMan::GetInstance(); }
  std::string Calls() {
    const std::string c = LuaGlobal(proxy, "calls");
    RunLua(proxy, "calls = ''");
    return c;
  }

  ScriptScope scope;
  SignsAndBytes links;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(EventLuaHooksTest, JoinHooksFollowThePendingJoinKind) {
  struct Case {
    tl_int32 kind;
    const char* name;
  };
  const Case cases[] = {{-1, "White"}, {-2, "Black"}, {-3, "ForceJoin"}, {-4, "Detect"}, {-7, "InvadeDazu"},
                        {-10, "Dragonewt"}, {-11, "InvadeBounty"}, {-12, "Coliseum"}, {1, "ForceSummon"},
                        {1020980, "ForceSummon"}, {0, nullptr}, {-5, nullptr}, {-13, nullptr}};
  for (const Case& c : cases) {
    const char* name = NS_ZARN::JoinHookKindName(c.kind);
    EXPECT_EQ(c.name ? std::string(c.name) : std::string("(none)"), name ? std::string(name) : std::string("(none)"))
        << c.kind;
  }
  // A join completed: the kind's function with the proxy, then the signs, the session bytes
  // and the save request.
  game().joinCode = -2;
  game().profileSaveRequested = 0;
  NS_ZARN::EventLuaHook_JoinSession();
  EXPECT_EQ("JoinSession_Black ", Calls());
  EXPECT_EQ(1, links.signsCleared);
  EXPECT_EQ(1, links.bytesCleared);
  EXPECT_EQ(1, game().profileSaveRequested);
  // A kind without a name calls nothing but still clears the signs and the bytes.
  game().joinCode = -5;
  NS_ZARN::EventLuaHook_JoinSession();
  EXPECT_EQ("", Calls());
  EXPECT_EQ(2, links.signsCleared);
  EXPECT_EQ(2, links.bytesCleared);
  // Saving disabled: no save request.
  game().saveEnabled = 0;
  game().profileSaveRequested = 0;
  game().joinCode = -1;
  NS_ZARN::EventLuaHook_ByName("JoinSession");
  EXPECT_EQ("JoinSession_White ", Calls());
  EXPECT_EQ(0, game().profileSaveRequested);
  game().saveEnabled = 1;
  // The join start of another player by the same kinds.
  game().joinCode = -4;
  NS_ZARN::EventLuaHook_ByName("OnBeJoinStart");
  EXPECT_EQ("OnBeJoinStart_Detect ", Calls());
  // Without a proxy only the session bytes and the save request.
  man().proxy = nullptr;
  game().profileSaveRequested = 0;
  NS_ZARN::EventLuaHook_JoinSession();
  EXPECT_EQ(3, links.signsCleared);  // the three joins with a proxy
  EXPECT_EQ(4, links.bytesCleared);
  EXPECT_EQ(1, game().profileSaveRequested);
  EXPECT_FALSE(NS_ZARN::EventLuaHookCall("OnRoomTimeOut"));
  man().proxy = &proxy;
  EXPECT_EQ("", Calls());
}

TEST_F(EventLuaHooksTest, SessionHooksByNameSummonResultsAndSuccesses) {
  // Joining another world raises the joined byte first.
  NS_ZARN::EventLuaHook_ByName("OnJoinMutiplay");
  EXPECT_EQ(1, game().joinedSession);
  // The room gone: the signs first.
  NS_ZARN::EventLuaHook_ByName("OnRoomDisappeared");
  EXPECT_EQ(1, links.signsCleared);
  NS_ZARN::EventLuaHook_ByName("OnRoomTimeOut");
  // A function the scripts do not define changes nothing.
  NS_ZARN::EventLuaHook_ByName("OnFailedJoinSession");
  EXPECT_EQ("OnJoinMutiplay OnRoomDisappeared OnRoomTimeOut ", Calls());
  // Results 2, 4, 5 and 8 call their function and answer true (missing ones too).
  struct Case {
    tl_int32 result;
    bool answer;
    const char* calls;
  };
  const Case cases[] = {{2, true, "OnSummonResult_Empty "}, {4, true, ""}, {5, true, ""},
                        {8, true, "OnSummonResult_OtherError "}, {3, false, ""}, {0, false, ""}, {-1, false, ""}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.answer, NS_ZARN::EventLuaHook_SummonResult(c.result)) << c.result;
    EXPECT_EQ(c.calls, Calls()) << c.result;
  }
  NS_ZARN::EventLuaHook_SummonSuccess(1);
  NS_ZARN::EventLuaHook_SummonSuccess(2);
  NS_ZARN::EventLuaHook_SummonSuccess(3);
  EXPECT_EQ("SummonSuccess_White SummonSuccess_Black ", Calls());
  // Without the event manager nothing is called and the byte stays.
  man().proxy = nullptr;
  NS_ZARN::DestroyEventMan();
  game().joinedSession = 0;
  NS_ZARN::EventLuaHook_ByName("OnJoinMutiplay");
  EXPECT_EQ(0, game().joinedSession);
  EXPECT_FALSE(NS_ZARN::EventLuaHook_SummonResult(2));
}

TEST_F(EventLuaHooksTest, NetworkErrorHooksActOnlyWhileOnlineAndWatched) {
  RunLua(proxy,
         "for _, n in ipairs({'OnFailedGetBlockNum', 'OnPartyChatError', 'OnNpServerSignOut',\n"
         "  'OnFpsDisconnection', 'OnLanCutError'}) do\n"
         "  _G[n] = function(p) calls = calls .. n .. ' ' end\n"
         "end");
  auto all = [](tl_uint8* record) {
    NS_ZARN::EventLuaHook_OnFailedGetBlockNum();
    NS_ZARN::EventLuaHook_OnPartyChatError(record);
    NS_ZARN::EventLuaHook_OnNpServerSignOut(record);
    NS_ZARN::EventLuaHook_OnFpsDisconnection();
    NS_ZARN::EventLuaHook_OnLanCutError();
  };
  // Not watched: nothing, not even the sign-out.
  game().onlineMode = 1;
  game().networkWatch = 0;
  all(nullptr);
  EXPECT_EQ("", Calls());
  EXPECT_EQ(0, game().returnToTitleRequested);
  // Watched but offline: only the sign-out, which asks for the title and forgets the slot.
  game().onlineMode = 0;
  game().networkWatch = 1;
  game().saveSlotIndex = 2;
  all(nullptr);
  EXPECT_EQ("OnNpServerSignOut ", Calls());
  EXPECT_EQ(1, game().returnToTitleRequested);
  EXPECT_EQ(-1, game().saveSlotIndex);
  // Both set: every hook; the cable cut and the frame rate keep the slot.
  game().onlineMode = 1;
  game().returnToTitleRequested = 0;
  game().saveSlotIndex = 2;
  NS_ZARN::EventLuaHook_OnLanCutError();
  NS_ZARN::EventLuaHook_OnFpsDisconnection();
  EXPECT_EQ(1, game().returnToTitleRequested);
  EXPECT_EQ(2, game().saveSlotIndex);
  all(nullptr);
  EXPECT_EQ("OnLanCutError OnFpsDisconnection OnFailedGetBlockNum OnPartyChatError OnNpServerSignOut "
            "OnFpsDisconnection OnLanCutError ",
            Calls());
  // An error record is told once.
  tl_uint8 record = 0;
  NS_ZARN::EventLuaHook_OnPartyChatError(&record);
  NS_ZARN::EventLuaHook_OnPartyChatError(&record);
  EXPECT_EQ(1, record);
  EXPECT_EQ("OnPartyChatError ", Calls());
}

TEST_F(EventLuaHooksTest, HooksWithValuesPassThemAfterTheProxy) {
  RunLua(proxy,
         "for _, n in ipairs({'Lua_BonfireFirstInjectAnim', 'Lua_BonfireInjectAnim', 'Lua_BonfireLoopAnimBegin',\n"
         "  'Lua_BonfireLoopAnimEnd', 'Lua_Warp', 'Lua_MultiDoping', 'Regist_RecoverSpring', 'Regist_WanderDemon',\n"
         "  'Init_WanderDemon', 'Regist_LadderAction'}) do\n"
         "  _G[n] = function(p, ...) calls = calls .. n .. '(' .. table.concat(arg, ',') .. ') ' end\n"
         "end");
  NS_ZARN::EventLuaHook_BonfireFirstInjectAnim(1001960, true);
  NS_ZARN::EventLuaHook_BonfireFirstInjectAnim(1001960, false);
  NS_ZARN::EventLuaHook_BonfireLoopAnimBegin(1001960);
  NS_ZARN::EventLuaHook_BonfireLoopAnimEnd();
  EXPECT_EQ("Lua_BonfireFirstInjectAnim(1001960) Lua_BonfireInjectAnim(1001960) Lua_BonfireLoopAnimBegin(1001960) "
            "Lua_BonfireLoopAnimEnd() ",
            Calls());
  NS_ZARN::EventLuaHook_Warp(-1, 1002960);
  NS_ZARN::EventLuaHook_MultiDoping(7);
  NS_ZARN::EventLuaHook_RegistRecoverSpring(1, -2);
  NS_ZARN::EventLuaHook_RegistWanderDemon(3, 4, 5);
  NS_ZARN::EventLuaHook_InitWanderDemon(6, 7, 8);
  NS_ZARN::EventLuaHook_RegistLadderAction(-2147483647 - 1, 0, 2147483647);
  EXPECT_EQ("Lua_Warp(-1,1002960) Lua_MultiDoping(7) Regist_RecoverSpring(1,-2) Regist_WanderDemon(3,4,5) "
            "Init_WanderDemon(6,7,8) Regist_LadderAction(-2147483648,0,2147483647) ",
            Calls());
  // The proxy refuses more than four values and a missing list.
  const tl_int32 five[5] = {1, 2, 3, 4, 5};
  EXPECT_FALSE(proxy.CallLuaFunctionWith("Lua_Warp", five, 5));
  EXPECT_FALSE(proxy.CallLuaFunctionWith("Lua_Warp", nullptr, 2));
  EXPECT_EQ("", Calls());
}

}  // namespace
}  // namespace eventtest
