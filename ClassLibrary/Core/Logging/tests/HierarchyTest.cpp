/*
 * Checks how dotted names resolve to categories, and how an event travels from its category up
 * towards the root. Most tests use a strategy that delivers at once and hand events straight to
 * the repository, so the recorders can be read as soon as Dispatch returns. Each recorded entry
 * also names the category that processed the event, which tells a lookup result from the name that
 * was logged. The last test polls instead, because it needs a gap between logging an event and
 * delivering it.
 */
#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"

using namespace TLLG;
using logtest::LoggingTest;
using logtest::U;

class HierarchyTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    repo = ForegroundRepository();
    // A fatal failure in SetUp makes the framework skip the test body, so the tests can use repo
    // unchecked.
    ASSERT_NE(nullptr, repo);
  }
  // Dispatches an event processed by the category of name.
  void Dispatch(tl_int32 level, const tl_wchar* name, const tl_wchar* message) {
    // The event keeps the full name, while its processor is the nearest existing category. With
    // Game and Game.Core created, "Game.Core.Ai" is processed by Game.Core. The event is freed
    // right after DispatchEvent, so nothing may hold on to it.
    TLLoggingEvent* e = logtest::NewEvent(level, name, message, repo->GetCategory(name));
    repo->DispatchEvent(*e);
    TLDestroyLoggingEvent(e);
  }
  TLCategoryRepository* repo = nullptr;
};

TEST_F(HierarchyTest, WithoutConfigurationEverythingResolvesToTheRootWithTheConsole) {
  TLCategory* root = repo->GetCategory(u"Net.Socket");
  ASSERT_NE(nullptr, root);
  EXPECT_EQ(root, repo->GetRootCategory());
  EXPECT_EQ(u"", U(root->GetName()));
  EXPECT_EQ(kTLLogLevelDebug, static_cast<tl_int32>(root->GetLevel()));
  ASSERT_TRUE(root->HasAppenders());
  TLAppender* console = *root->GetFirstAppender();
  EXPECT_STREQ("TLConsoleAppender", console->GetRuntimeClass()->GetName());
  // An unknown or null name yields the root's console appender, not null. Only HasAppender tells
  // whether a name is really registered.
  EXPECT_EQ(console, repo->GetAppender(u"NotRegistered"));
  EXPECT_EQ(console, repo->GetAppender(nullptr));
  EXPECT_FALSE(repo->HasAppender(u"NotRegistered"));
  EXPECT_STREQ("TLSimpleLayout", repo->GetLayout(u"Nope")->GetRuntimeClass()->GetName());
}

TEST_F(HierarchyTest, CreateCategoryBuildsThePathAndNamesTheCategory) {
  // Empty segments are dropped, so a leading or doubled dot does not create a nameless level.
  EXPECT_EQ(u"A.B", U(repo->CreateCategory(u".A..B")->GetName()));
  TLCategory* abc = repo->CreateCategory(u"X.Y.Z");
  EXPECT_EQ(u"X.Y.Z", U(abc->GetName()));
  // HasCategory is true for nodes that were made only as part of a path, so it does not promise
  // that GetCategory returns a category of that name.
  EXPECT_TRUE(repo->HasCategory(u"X.Y"));
  EXPECT_TRUE(repo->HasCategory(u"X"));
  EXPECT_FALSE(repo->HasCategory(u"X.Q"));
  // X.Y is only a node: lookups under it reach the root.
  EXPECT_EQ(repo->GetRootCategory(), repo->GetCategory(u"X.Y.Q"));
  EXPECT_EQ(abc, repo->GetCategory(u"X.Y.Z.Deeper"));
  EXPECT_EQ(abc, repo->LookupCategory(u"X.Y.Z"));
  // A segment compares whole: X.Yb is not under X.Y.
  EXPECT_EQ(repo->GetRootCategory(), repo->GetCategory(u"X.Yb.Z"));
}

TEST_F(HierarchyTest, RemoveCategoryKeepsDeeperCategories) {
  TLCategory* ab = repo->CreateCategory(u"A.B");
  repo->CreateCategory(u"A");
  repo->RemoveCategory(u"A");
  EXPECT_EQ(ab, repo->GetCategory(u"A.B.C"));
  EXPECT_EQ(repo->GetRootCategory(), repo->GetCategory(u"A.X"));
  // The node of A has to stay, as A.B hangs below it. Only its category is gone, which is why A.X
  // resolves to the root above.
  EXPECT_TRUE(repo->HasCategory(u"A"));
}

TEST_F(HierarchyTest, CachedLookupsAreDroppedByPrefix) {
  static const tl_wchar socket[] = u"Net.Socket";
  static const tl_wchar network[] = u"Network.Io";
  TLCategory* root = repo->GetRootCategory();
  EXPECT_EQ(root, repo->GetCategoryCached(socket));
  EXPECT_EQ(root, repo->GetCategoryCached(network));
  // Both names are cached as root by now, and "Net" is also the leading text of "Network.Io". An
  // entry kept too long would still answer root below.
  TLCategory* net = repo->CreateCategory(u"Net");
  TLCategory* networkCategory = repo->CreateCategory(u"Network");
  EXPECT_EQ(net, repo->GetCategoryCached(socket));
  EXPECT_EQ(networkCategory, repo->GetCategoryCached(network));
}

TEST_F(HierarchyTest, DispatchWalksUpAndStopsAtATerminatingCategory) {
  logtest::RecordingAppender rootSink, gameSink, coreSink;
  repo->GetRootCategory()->ClearAppenders();
  repo->GetRootCategory()->AddAppender(&rootSink);
  TLCategory* game = repo->CreateCategory(u"Game");
  TLCategory* core = repo->CreateCategory(u"Game.Core");
  game->AddAppender(&gameSink);
  core->AddAppender(&coreSink);
  core->SetLevel(kTLLogLevelWarn);

  // Below Game.Core's level: not written there, still written by the ancestors.
  Dispatch(kTLLogLevelInfo, u"Game.Core.Ai", u"info");
  EXPECT_TRUE(coreSink.entries.empty());
  ASSERT_EQ(1u, gameSink.entries.size());
  EXPECT_EQ(u"Game.Core.Ai", gameSink.entries[0].eventCategory);
  EXPECT_EQ(u"Game.Core", gameSink.entries[0].via);
  EXPECT_EQ(1u, rootSink.entries.size());

  // The counts carry over from the first event: core 0, game 1, root 1. ERROR passes Game.Core's
  // WARN and then Game, giving 1 and 2, and the root stays at 1.
  game->SetTerminating(true);
  Dispatch(kTLLogLevelError, u"Game.Core", u"error");
  EXPECT_EQ(1u, coreSink.entries.size());
  EXPECT_EQ(2u, gameSink.entries.size());
  EXPECT_EQ(1u, rootSink.entries.size());  // stopped at Game

  // A terminating category stops the walk even when its level refused the event.
  game->SetLevel(kTLLogLevelFatal);
  Dispatch(kTLLogLevelError, u"Game", u"refused");
  EXPECT_EQ(2u, gameSink.entries.size());
  EXPECT_EQ(1u, rootSink.entries.size());
}

TEST_F(HierarchyTest, TerminatingCategoryWithoutAppendersUsesTheConsole) {
  std::u16string seen;
  // Starting from the current services keeps the fixed thread id that the expected line contains;
  // only the console output is replaced.
  TLLoggingServices services = TLGetLoggingServices();
  // The service is a plain function pointer, so the lambda can't capture seen and reaches it
  // through this static instead.
  static std::u16string* out;
  out = &seen;
  services.consoleOutput = [](const tl_wchar* text, tl_uint32, tl_uint32) { *out += text; };
  TLSetLoggingServices(services);
  repo->GetRootCategory()->ClearAppenders();
  TLCategory* quiet = repo->CreateCategory(u"Quiet");
  Dispatch(kTLLogLevelInfo, u"Quiet", u"passes up");
  EXPECT_EQ(u"", seen);  // neither Quiet nor the root has an appender
  quiet->SetTerminating(true);
  Dispatch(kTLLogLevelInfo, u"Quiet", u"to console");
  EXPECT_EQ(u"[INFO]  Quiet [thread:0x1a2c] to console \n", seen);
}

TEST_F(HierarchyTest, RegistriesRefuseTakenNamesAndCreateByClassName) {
  TLAppender* made = repo->CreateAppender("TLFileAppender", u"File");
  ASSERT_NE(nullptr, made);
  EXPECT_EQ(u"File", U(made->GetName()));
  EXPECT_TRUE(repo->HasAppender(u"File"));
  // The requested class is not compared with the registered one: the caller gets the
  // TLFileAppender back. Don't cast the result on the strength of the class name passed in.
  EXPECT_EQ(made, repo->CreateAppender("TLConsoleAppender", u"File"));  // already registered
  EXPECT_EQ(nullptr, repo->CreateAppender("TLSimpleLayout", u"Wrong"));  // not an appender
  EXPECT_EQ(nullptr, repo->CreateAppender("NoSuchClass", u"Wrong"));
  EXPECT_EQ(nullptr, repo->CreateAppender(nullptr, u"Wrong"));
  TLLayout* layout = repo->CreateLayout("TLPatternLayout", u"Plain");
  ASSERT_NE(nullptr, layout);
  EXPECT_EQ(layout, repo->GetLayout(u"Plain"));
  EXPECT_TRUE(repo->HasLayout(u"Plain"));
  EXPECT_EQ(4, repo->GetUserValue());
}

TEST_F(LoggingTest, EventsOfARemovedCategoryAreDeliveredFromItsNodeUpwards) {
  TLLogManagerConfig record;
  // With polling, a logged event waits in the queue until Flush, which leaves room to remove its
  // category in between.
  record.strategyClass = "TLPollingStrategy";
  TLLogManagerImpl* manager = TLLogManager::GetInstance();
  ASSERT_TRUE(manager->Initialize(&record));
  TLCategoryRepository* repo = manager->GetCategoryRepository();
  logtest::RecordingAppender rootSink, aSink;
  repo->GetRootCategory()->ClearAppenders();
  repo->GetRootCategory()->AddAppender(&rootSink);
  repo->CreateCategory(u"A")->AddAppender(&aSink);
  TLLogger logger = {u"A.B", nullptr, 0, 0};
  ASSERT_NE(nullptr, logger.Info(u"queued"));
  // Removing a category has to change the generation, so that what was resolved earlier can be
  // recognised as out of date.
  const tl_uint32 before = TLLogManager::GetGeneration();
  repo->RemoveCategory(u"A");
  EXPECT_NE(before, TLLogManager::GetGeneration());
  manager->Flush();
  // A's appender gets nothing, although it was attached when the event was logged: appenders are
  // looked up at delivery. The event still names A as its processor and goes on to the root.
  EXPECT_TRUE(aSink.entries.empty());
  ASSERT_EQ(1u, rootSink.entries.size());
  EXPECT_EQ(u"A", rootSink.entries[0].via);  // the removed category is still readable
  manager->Shutdown();
}
