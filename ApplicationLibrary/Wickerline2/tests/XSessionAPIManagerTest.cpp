#include <gtest/gtest.h>

#include <unistd.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataBlocks.h"
#include "ApplicationLibrary/Wickerline2/source/playerdata/PlayerDataManager.h"
#include "ApplicationLibrary/Wickerline2/source/session/XSessionAPIManager.h"
#include "Platform/Live/XLiveSession.h"

namespace wl_xsession_test {

using TLWL::WLValue;
using TLWL::WLVector;
using TLWLD::XSessionAPIManager;

tl_uint64 g_now = 0;
tl_uint64 TestClock() { return g_now; }
constexpr tl_int32 K(tl_uint32 key) { return static_cast<tl_int32>(key); }

// What the replaced platform calls saw and answer.
struct Recorded {
  int arbitrationCalls = 0;
  DWORD arbitrationAnswer = ERROR_INSUFFICIENT_BUFFER;
  int searchCalls = 0;
  std::vector<XUSER_CONTEXT> contexts;
  std::vector<XUSER_PROPERTY> properties;
  int findCalls = 0;
  bool withHostId = true;
  DWORD resultCount = 1;
  bool failSecondSearch = false;
};
Recorded g_rec;

DWORD FakeArbitration(HANDLE, DWORD, ULONGLONG, DWORD* size, XSESSION_REGISTRATION_RESULTS*, XOVERLAPPED*) {
  ++g_rec.arbitrationCalls;
  *size = 64;
  return g_rec.arbitrationAnswer;
}

// One result of 2 open public, 1 open private, 3 filled public, 0 filled private slots.
DWORD FakeSearch(DWORD, DWORD, DWORD, WORD propertyCount, WORD contextCount, const XUSER_PROPERTY* properties,
                 const XUSER_CONTEXT* contexts, DWORD* size, XSESSION_SEARCHRESULT_HEADER* results, XOVERLAPPED*) {
  ++g_rec.searchCalls;
  if (!results) {
    *size = 4096;
    return ERROR_INSUFFICIENT_BUFFER;
  }
  if (g_rec.failSecondSearch) return ERROR_FUNCTION_FAILED;
  g_rec.contexts.assign(contexts, contexts + contextCount);
  g_rec.properties.assign(properties, properties + propertyCount);
  auto* list = reinterpret_cast<XSESSION_SEARCHRESULT*>(results + 1);
  auto* props = reinterpret_cast<XUSER_PROPERTY*>(list + g_rec.resultCount);
  auto* name = reinterpret_cast<WCHAR*>(props + 3);
  const char16_t host[] = u"HostName";
  std::memcpy(name, host, sizeof host);
  for (DWORD i = 0; i < g_rec.resultCount; ++i) {
    XSESSION_SEARCHRESULT& r = list[i];
    std::memset(&r, 0, sizeof r);
    r.info.sessionID[0] = static_cast<std::uint8_t>(0x40 + i);
    r.dwOpenPublicSlots = 2;
    r.dwOpenPrivateSlots = 1;
    r.dwFilledPublicSlots = 3;
    r.dwFilledPrivateSlots = 0;
    r.pProperties = props;
    r.cProperties = g_rec.withHostId ? 2 : 1;
  }
  props[0].dwPropertyId = XPROPERTY_HOST_NAME;
  props[0].value.type = XUSER_DATA_TYPE_UNICODE;
  props[0].value.string.cbData = sizeof host;
  props[0].value.string.pwszData = name;
  props[1].dwPropertyId = XPROPERTY_HOST_XUID;
  props[1].value.type = XUSER_DATA_TYPE_INT64;
  props[1].value.i64Data = 0x777;
  results->dwSearchResults = g_rec.resultCount;
  results->pResults = list;
  return ERROR_SUCCESS;
}

DWORD FakeFindUsers(XUID, DWORD count, const FIND_USER_INFO* users, DWORD, void* buffer, void*) {
  ++g_rec.findCalls;
  auto* response = static_cast<FIND_USERS_RESPONSE*>(buffer);
  auto* entries = reinterpret_cast<FIND_USER_INFO*>(response + 1);
  for (DWORD i = 0; i < count; ++i) {
    entries[i] = users[i];
    entries[i].qwUserId = 0x888 + i;
  }
  response->dwResults = count;
  response->pUsers = entries;
  return ERROR_SUCCESS;
}

class XSessionQueueTest : public ::testing::Test {
 protected:
  void SetUp() override {
    g_now = 1000;
    g_rec = Recorded();
    XLiveLocalReset();
    XLiveLocalResetSessions();
    ASSERT_EQ(XLiveLocalSetOnline(0, TRUE), ERROR_SUCCESS);
    TLWLD::InstallLivePlayerData();
    TLWLD::StartPlayerDataManager();
  }
  void TearDown() override {
    TLWLD::SetXSessionPlatformCalls(nullptr);
    TLWLD::StopPlayerDataManager();
    TLWLD::SetOnlineIDDataManagerFactory(nullptr);
    TLWLD::SetLivePlayerDataClass(nullptr);
    XLiveLocalReset();
    XLiveLocalResetSessions();
  }
  // Runs the queue until the task is finished; its result.
  tl_uint32 Drain(XSessionAPIManager& queue, tl_uint32 id, int runs = 5) {
    for (int i = 0; i < runs && !queue.FindResult(id); ++i) queue.RunQueue();
    XSessionAPIManager::XSessionTaskInfo* task = queue.FindResult(id);
    return task ? task->result : 0xFFFFFFFFu;
  }
  void Create(XSessionAPIManager& queue) {
    const tl_uint32 id = queue.QueueCreate(XSESSION_CREATE_HOST, 0, 2, 0, nullptr);
    ASSERT_EQ(Drain(queue, id), 0u);
    ASSERT_NE(queue.GetSessionHandle(), nullptr);
  }
};

TEST_F(XSessionQueueTest, CallsWithoutASessionHandleMakeNoPlatformCall) {
  XSessionAPIManager queue(&TestClock);
  const tl_uint8 info[60] = {};
  struct Case {
    const char* what;
    tl_uint32 id;
    tl_uint32 result;
  } cases[] = {
      {"start", queue.QueueStart(), 6},
      {"end", queue.QueueEnd(), 6},
      {"modify", queue.QueueModify(0, 2, 0), 6},
      {"join remote", queue.QueueJoinRemote(5, 0), 6},
      {"join local", queue.QueueJoinLocal(0, 1), 6},
      {"leave remote", queue.QueueLeaveRemote(5), 6},
      {"leave local", queue.QueueLeaveLocal(0), 6},
      {"become host", queue.QueueBecomeHost(0), 6},
      {"follow host", queue.QueueFollowHost(info), 6},
      {"arbitration", queue.QueueArbitrationRegister(9), 6},
      {"delete", queue.QueueDelete(), 0},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.id, 0u) << c.what;
    EXPECT_EQ(Drain(queue, c.id, 20), c.result) << c.what;
  }
  EXPECT_EQ(XLiveLocalCountOverlappedCalls(), 0u);
}

TEST_F(XSessionQueueTest, ASessionIsCreatedUsedAndDeletedThroughTheService) {
  XSessionAPIManager queue(&TestClock);
  Create(queue);
  EXPECT_EQ(XLiveLocalCountSessions(), 1u);
  EXPECT_EQ(Drain(queue, queue.QueueStart()), 0u);
  EXPECT_EQ(Drain(queue, queue.QueueModify(0, 3, 1)), 0u);
  EXPECT_EQ(Drain(queue, queue.QueueJoinLocal(0, 0)), 0u);
  EXPECT_EQ(Drain(queue, queue.QueueJoinLocal(0, 0)), static_cast<tl_uint32>(ERROR_INVALID_PARAMETER));  // already in
  EXPECT_EQ(Drain(queue, queue.QueueEnd()), 0u);
  const tl_uint32 becomeHost = queue.QueueBecomeHost(0);
  EXPECT_EQ(Drain(queue, becomeHost), 0u);
  auto* migrated = static_cast<XSessionAPIManager::XSessionMigrateHostTaskInfo*>(queue.FindResult(becomeHost));
  XNADDR own{};
  XNetGetTitleXnAddr(&own);
  EXPECT_EQ(std::memcmp(&migrated->info.hostAddress, &own, sizeof own), 0);
  EXPECT_EQ(Drain(queue, queue.QueueLeaveLocal(0)), 0u);
  EXPECT_EQ(Drain(queue, queue.QueueDelete()), 0u);
  EXPECT_EQ(queue.GetSessionHandle(), nullptr);
  EXPECT_EQ(XLiveLocalCountSessions(), 0u);
  // A delete with a handle the service no longer knows still closes and clears it.
  Create(queue);
  XLiveLocalResetSessions();
  EXPECT_EQ(Drain(queue, queue.QueueDelete()), static_cast<tl_uint32>(ERROR_INVALID_HANDLE));
  EXPECT_EQ(queue.GetSessionHandle(), nullptr);
}

TEST_F(XSessionQueueTest, APendingCallIsCancelledAtItsDeadline) {
  XSessionAPIManager queue(&TestClock);
  Create(queue);
  XLiveLocalHoldCompletions(TRUE);
  const tl_uint32 id = queue.QueueStart();
  queue.RunQueue();
  queue.RunQueue();
  EXPECT_EQ(queue.FindResult(id), nullptr);  // pending
  // At the deadline the cancel is refused: the task waits.
  XLiveLocalRefuseCancel(TRUE);
  g_now += queue.GetTaskTimeout();
  queue.RunQueue();
  EXPECT_EQ(queue.FindResult(id), nullptr);
  XLiveLocalRefuseCancel(FALSE);
  queue.RunQueue();
  ASSERT_NE(queue.FindResult(id), nullptr);
  EXPECT_EQ(queue.FindResult(id)->result, 1460u);
  XLiveLocalHoldCompletions(FALSE);  // the cancelled call never completes
  // The delete wait has no time-out.
  XLiveLocalHoldCompletions(TRUE);
  const tl_uint32 del = queue.QueueDelete();
  queue.RunQueue();
  g_now += 10 * queue.GetTaskTimeout();
  queue.RunQueue();
  EXPECT_EQ(queue.FindResult(del), nullptr);
  EXPECT_NE(queue.GetSessionHandle(), nullptr);
  XLiveLocalHoldCompletions(FALSE);
  queue.RunQueue();
  EXPECT_EQ(queue.GetQueuedCount(), 0u);
  EXPECT_EQ(queue.GetSessionHandle(), nullptr);
}

TEST_F(XSessionQueueTest, ArbitrationSizeQueryOutcomes) {
  static TLWLD::XSessionPlatformCalls calls;
  calls.arbitrationRegister = &FakeArbitration;
  XSessionAPIManager queue(&TestClock);
  Create(queue);
  TLWLD::SetXSessionPlatformCalls(&calls);
  g_rec.arbitrationAnswer = ERROR_INVALID_PARAMETER;
  EXPECT_EQ(Drain(queue, queue.QueueArbitrationRegister(1)), static_cast<tl_uint32>(ERROR_INVALID_PARAMETER));
  EXPECT_EQ(g_rec.arbitrationCalls, 1);  // no second call
  // 122 goes on to the call with a buffer of the asked size.
  g_rec.arbitrationCalls = 0;
  g_rec.arbitrationAnswer = ERROR_INSUFFICIENT_BUFFER;
  const tl_uint32 id = queue.QueueArbitrationRegister(1);
  Drain(queue, id);
  EXPECT_EQ(g_rec.arbitrationCalls, 2);
  auto* task = static_cast<XSessionAPIManager::XSessionArbitrationRegisterTaskInfo*>(queue.FindResult(id));
  ASSERT_NE(task, nullptr);
  EXPECT_NE(task->results, nullptr);
  EXPECT_EQ(task->resultsSize, 64u);
  // The service answers the registrants of its session: the host that joined.
  TLWLD::SetXSessionPlatformCalls(nullptr);
  ASSERT_EQ(Drain(queue, queue.QueueJoinLocal(0, 0)), 0u);
  ULONGLONG nonce = 0;
  for (tl_uint32 serial = 1; serial < 3; ++serial) {
    auto* created = dynamic_cast<XSessionAPIManager::XSessionCreateTaskInfo*>(queue.FindResult(serial));
    if (created) nonce = created->nonce;
  }
  const tl_uint32 real = queue.QueueArbitrationRegister(nonce);
  ASSERT_EQ(Drain(queue, real), 0u);
  auto* registered = static_cast<XSessionAPIManager::XSessionArbitrationRegisterTaskInfo*>(queue.FindResult(real));
  const auto* results = static_cast<const XSESSION_REGISTRATION_RESULTS*>(registered->results);
  ASSERT_EQ(results->wNumRegistrants, 1u);
  XUID own = 0;
  XUserGetXUID(0, &own);
  EXPECT_EQ(results->rgRegistrants[0].rgUsers[0], own);
}

TEST_F(XSessionQueueTest, SearchValuesBecomeContextsAndProperties) {
  static TLWLD::XSessionPlatformCalls calls;
  calls.search = &FakeSearch;
  calls.findUsers = &FakeFindUsers;
  TLWLD::SetXSessionPlatformCalls(&calls);
  WLVector<TLWL::WLSessionInfo> out;
  WLVector<WLValue> noProcedure;
  noProcedure.push_back(WLValue(5, 1, 0));
  EXPECT_FALSE(XSessionAPIManager::SearchSessions(noProcedure, 4, out));
  WLVector<WLValue> negative;
  negative.push_back(WLValue(K(0x80000008u), -1, 0));
  EXPECT_FALSE(XSessionAPIManager::SearchSessions(negative, 4, out));
  EXPECT_FALSE(XSessionAPIManager::SearchSessions(WLVector<WLValue>(), 4, out));
  EXPECT_EQ(g_rec.searchCalls, 0);

  WLVector<WLValue> values;
  values.push_back(WLValue(K(0x80000008u), 3, 0));
  values.push_back(WLValue(0x00000005, 9, 0));
  values.push_back(WLValue(0x10008011, 4, 0));
  values.push_back(WLValue(K(0x80000001u), 2, 0));
  values.push_back(WLValue(0x800A, 7, 0));
  ASSERT_TRUE(XSessionAPIManager::SearchSessions(values, 4, out));
  ASSERT_EQ(g_rec.contexts.size(), 3u);
  EXPECT_EQ(g_rec.contexts[0].dwContextId, 0x800Au);
  EXPECT_EQ(g_rec.contexts[0].dwValue, 7u);
  EXPECT_EQ(g_rec.contexts[1].dwContextId, 0x800Bu);
  EXPECT_EQ(g_rec.contexts[1].dwValue, 0u);
  EXPECT_EQ(g_rec.contexts[2].dwContextId, 5u);
  ASSERT_EQ(g_rec.properties.size(), 1u);
  EXPECT_EQ(g_rec.properties[0].dwPropertyId, 0x10008011u);
  EXPECT_EQ(g_rec.properties[0].value.nData, 4);
  // The result carries the host id: no lookup, the id under 0x8000000A.
  EXPECT_EQ(g_rec.findCalls, 0);
  ASSERT_EQ(out.size(), 1u);
  WLVector<WLValue> got = out[0].GetValues();
  auto find = [&](tl_uint32 key) -> const WLValue* {
    for (const WLValue& v : got) {
      if (static_cast<tl_uint32>(v.GetKey()) == key) return &v;
    }
    return nullptr;
  };
  const std::pair<tl_uint32, tl_int32> slots[] = {
      {0x80000001u, 6}, {0x80000002u, 1}, {0x80000003u, 3}, {0x80000004u, 3}, {0x80000005u, 0}};
  for (const auto& [key, value] : slots) {
    ASSERT_NE(find(key), nullptr) << std::hex << key;
    EXPECT_EQ(find(key)->ToInt32(), value) << std::hex << key;
  }
  ASSERT_NE(find(0x8000000Au), nullptr);
  EXPECT_EQ(find(0x8000000Au)->ToInt64(), 0x777);
  EXPECT_EQ(out[0].GetOnlineId().GetText(), TLString(u"HostName"));

  // Without the host id the lookup by name gives it, matched by position.
  g_rec.withHostId = false;
  g_rec.resultCount = 2;
  out.clear();
  ASSERT_TRUE(XSessionAPIManager::SearchSessions(values, 4, out));
  EXPECT_EQ(g_rec.findCalls, 1);
  ASSERT_EQ(out.size(), 2u);
  got = out[1].GetValues();
  ASSERT_NE(find(0x8000000Au), nullptr);
  EXPECT_EQ(find(0x8000000Au)->ToInt64(), 0x889);
}

TEST_F(XSessionQueueTest, SearchTasksRunOnTheWorkerAndReportFailure) {
  static TLWLD::XSessionPlatformCalls calls;
  calls.search = &FakeSearch;
  TLWLD::SetXSessionPlatformCalls(&calls);
  XSessionAPIManager queue(&TestClock);
  WLVector<WLValue> values;
  values.push_back(WLValue(K(0x80000008u), 0, 0));
  auto run = [&](tl_uint32 id) {
    for (int i = 0; i < 2000 && !queue.FindResult(id); ++i) {
      queue.RunQueue();
      usleep(1000);
    }
    return static_cast<XSessionAPIManager::XSessionSearchTaskInfo*>(queue.FindResult(id));
  };
  auto* found = run(queue.QueueSearch(values, 4));
  ASSERT_NE(found, nullptr);
  EXPECT_EQ(found->result, 0u);
  EXPECT_EQ(found->results.size(), 1u);
  g_rec.resultCount = 0;
  auto* none = run(queue.QueueSearch(values, 4));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->result, 0u);  // it ran and found nothing
  EXPECT_TRUE(none->results.empty());
  g_rec.failSecondSearch = true;
  auto* failed = run(queue.QueueSearch(values, 4));
  ASSERT_NE(failed, nullptr);
  EXPECT_EQ(failed->result, XSessionAPIManager::kSearchFailed);
  auto* bad = run(queue.QueueSearch(WLVector<WLValue>(), 4));
  ASSERT_NE(bad, nullptr);
  EXPECT_EQ(bad->result, XSessionAPIManager::kSearchFailed);
}

}  // namespace wl_xsession_test
