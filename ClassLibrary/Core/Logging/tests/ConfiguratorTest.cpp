/*
 * Feeds property lists built in memory to the log manager and checks the categories, appenders,
 * layouts and conditions that come out. A list is sorted by key, handed over through
 * ApplyProperties, and its effects are read back from the repository that the fixture fetched
 * beforehand. Keys have the form Core_Logging, a kind, an object name and, for a setting, a method
 * name; the value names a class or carries the arguments. The later tests count live instances of
 * a condition class to check who owns it, and end the manager themselves, after which the
 * fixture's repository pointer must not be used.
 */
#include <map>

#include "ClassLibrary/Core/Logging/TLLogCondition.h"
#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/TLLoggingConfigurator.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"
#include "ClassLibrary/Core/System/TLTrace.h"

using namespace TLLG;
using logtest::LoggingTest;
using logtest::U;

namespace {

// A property list in key order, as the store hands it over.
class Properties {
 public:
  // The map sorts by code unit, so an object's own key comes before its settings (Appender.A
  // before Appender.A.Filter), whatever order a test writes them in. Of two equal keys the first
  // is kept and the second is dropped silently.
  Properties(std::initializer_list<std::pair<std::u16string, std::u16string>> pairs) {
    std::map<std::u16string, std::u16string> sorted(pairs.begin(), pairs.end());
    for (const auto& p : sorted) {
      keys_.emplace_back(p.first.c_str());
      values_.emplace_back(p.second.c_str());
    }
    // Addresses are taken only after both vectors are full. Taken inside the loop above, they
    // would dangle as soon as emplace_back moved the strings to larger storage.
    for (size_t i = 0; i < keys_.size(); ++i) list_.push_back(TLLoggingProperty{&keys_[i], &values_[i]});
  }
  const TLLoggingProperty* data() const { return list_.data(); }
  size_t size() const { return list_.size(); }

 private:
  std::vector<TLString> keys_;
  std::vector<TLString> values_;
  // Points into keys_ and values_, so the Properties object has to outlive every use of data(),
  // and a copy of it would still refer to the strings of its source.
  std::vector<TLLoggingProperty> list_;
};

// False means that at least one entry was refused, not that nothing was done: the other entries
// may have taken effect, so tests check the repository as well as the result.
bool ApplyProperties(const Properties& p) { return TLLogManager::ConfigureFromProperties(p.data(), p.size(), nullptr); }

}  // namespace

class ConfiguratorTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    repo = ForegroundRepository();
    // A fatal failure in SetUp makes the test framework skip the test body, so the tests can use
    // repo without checking it.
    ASSERT_NE(nullptr, repo);
  }
  // A null name asks for the default appender, the one that the root and categories without a
  // usable appender are expected to hold.
  TLAppender* Console() { return repo->GetAppender(nullptr); }
  // Compares addresses, not names, so another appender with the same name does not count.
  bool Holds(TLCategory* c, TLAppender* a) {
    for (auto it = c->GetFirstAppender(); it != c->GetAppenderEnd(); ++it) {
      if (*it == a) return true;
    }
    return false;
  }
  TLCategoryRepository* repo = nullptr;
};

// Runs without the fixture, so no repository is set up first. While logging is disabled even a
// well-formed list is refused.
TEST(ConfiguratorDisabled, DoesNothing) {
  TLLogManager::SetEnabled(false);
  Properties p{{u"Core_Logging.RootLogger", u"WARN"}};
  EXPECT_FALSE(ApplyProperties(p));
}

// Names are case-sensitive: WARN is a level and warn is not. The word LogLevel alone is already
// accepted as 0, and so is LogLevel with an unreadable number; a number in parentheses without the
// word is no level.
TEST_F(ConfiguratorTest, LevelSyntax) {
  const struct {
    const char16_t* text;
    bool ok;
    tl_int32 level;
  } cases[] = {{u"NEVER", true, 0},
               {u"WARN", true, kTLLogLevelWarn},
               {u"warn", false, 0},
               {u"LogLevel(1200000000)", true, 1200000000},
               {u"LogLevel ( -7 )", true, -7},
               {u"LogLevel", true, 0},
               {u"LogLevel(x1)", true, 0},
               {u"LogLevelX", false, 0},
               {u"(1200000000)", false, 0}};
  for (const auto& c : cases) {
    // No row expects -99, so a parser that returned true without storing a level would be caught.
    tl_int32 level = -99;
    const std::u16string text(c.text);
    EXPECT_EQ(c.ok, TLParseLogLevel(text.c_str(), text.size(), level)) << std::string(text.begin(), text.end());
    if (c.ok) {
      EXPECT_EQ(c.level, level);
    }
  }
}

TEST_F(ConfiguratorTest, CategoriesTakeLevelsFlagsAndAppenders) {
  Properties p{{u"Core_Logging.RootLogger", u"WARN"},
               {u"Core_Logging.Logger.Net.Socket", u"ERROR, TERMINATE, File"},
               {u"Core_Logging.Logger.Game", u"INFO TERMINATE THROUGH"},
               {u"Core_Logging.Logger.Net", u"LogLevel(1200000000)"},
               {u"Core_Logging.Logger.Ai", u"LogLevel (1200000000)"},
               {u"Core_Logging.Other.Thing", u"TLConsoleAppender"},
               {u"Something.Else", u"x"}};
  // Something.Else lies outside the Core_Logging prefix; it is passed over and does not turn the
  // result to false.
  EXPECT_TRUE(ApplyProperties(p));
  TLCategory* root = repo->GetRootCategory();
  EXPECT_EQ(kTLLogLevelWarn, static_cast<tl_int32>(root->GetLevel()));
  EXPECT_TRUE(Holds(root, Console()));
  ASSERT_TRUE(repo->HasCategory(u"Net.Socket"));
  TLCategory* socket = repo->GetCategory(u"Net.Socket");
  EXPECT_EQ(u"Net.Socket", U(socket->GetName()));
  EXPECT_EQ(kTLLogLevelError, static_cast<tl_int32>(socket->GetLevel()));
  EXPECT_TRUE(socket->IsTerminating());
  EXPECT_TRUE(Holds(socket, Console()));  // File was never created
  // The words are applied from left to right: TERMINATE sets the flag and THROUGH, coming after
  // it, clears it again.
  EXPECT_FALSE(repo->GetCategory(u"Game")->IsTerminating());
  EXPECT_EQ(kTLLogLevelInfo, static_cast<tl_int32>(repo->GetCategory(u"Game")->GetLevel()));
  EXPECT_EQ(1200000000, static_cast<tl_int32>(repo->GetCategory(u"Net")->GetLevel()));
  // The blank splits the value. The first token, LogLevel, reads as 0 and the second,
  // (1200000000), is no level and names no appender, so Ai gets level 0 and the default console.
  // Net, written without the blank, gets the full number.
  TLCategory* ai = repo->GetCategory(u"Ai");
  EXPECT_EQ(0, static_cast<tl_int32>(ai->GetLevel()));
  EXPECT_TRUE(Holds(ai, Console()));
  // "Other" is an object kind: a console appender named Thing was created.
  EXPECT_TRUE(repo->HasAppender(u"Thing"));
}

// ROOT used as a category name reaches the root category itself.
TEST_F(ConfiguratorTest, RootByName) {
  Properties p{{u"Core_Logging.Logger.ROOT", u"FATAL"}};
  EXPECT_TRUE(ApplyProperties(p));
  EXPECT_EQ(kTLLogLevelFatal, static_cast<tl_int32>(repo->GetRootCategory()->GetLevel()));
}

TEST_F(ConfiguratorTest, ObjectsAreCreatedAndConfiguredThroughReflection) {
  TLLoggingServices services = TLGetLoggingServices();
  TLSetLoggingServices(services);
  // The date stamp depends on key order: CreateDate sorts before FilePath, and SetFilePath applies
  // the stamp only if the flag is already on. References need the opposite care:
  // Appender.File.Layout sorts before Layout.Plain, so the layout must exist by the time the
  // setter receives it, although its key comes later.
  Properties p{{u"Core_Logging.Appender.File", u"TLFileAppender"},
               {u"Core_Logging.Appender.File.CreateDate", u"yes"},
               {u"Core_Logging.Appender.File.FilePath", u"capture:/game.log"},
               {u"Core_Logging.Appender.File.Layout", u"Plain"},
               {u"Core_Logging.Layout.Plain", u"TLPatternLayout"},
               {u"Core_Logging.Layout.Plain.Pattern", u"%d [%P] %c{1} - %m%n"},
               {u"Core_Logging.Layout.Simple", u"TLSimpleLayout"},
               {u"Core_Logging.Layout.Simple.DateEnabled", u"true"},
               {u"Core_Logging.Layout.Simple.ThreadIDEnabled", u"no"},
               {u"Core_Logging.Condition.OnlyWarn", u"FilterByID"},
               {u"Core_Logging.Condition.OnlyWarn.AddId", u"1300000001"},
               {u"Core_Logging.Appender.Route", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.Route.Filter", u"OnlyWarn"},
               {u"Core_Logging.Appender.Route.Appender", u"File, NULL"},
               {u"Core_Logging.Appender.Con", u"TLConsoleAppender"},
               {u"Core_Logging.Appender.Con.Channel", u"7"},
               {u"Core_Logging.Logger.Game", u"DEBUG, Route"}};
  EXPECT_TRUE(ApplyProperties(p));
  ASSERT_TRUE(repo->HasAppender(u"File"));
  auto* file = static_cast<TLFileAppender*>(repo->GetAppender(u"File"));
  EXPECT_EQ(u"capture:/game_20141128_130509.log", U(file->GetFilePath()));
  ASSERT_TRUE(repo->HasLayout(u"Plain"));
  // The same address, not an equal layout: the appender refers to the registered object.
  EXPECT_EQ(repo->GetLayout(u"Plain"), &file->GetLayout());
  EXPECT_EQ(u"%d [%P] %c{1} - %m%n", U(static_cast<TLPatternLayout*>(repo->GetLayout(u"Plain"))->GetPattern()));
  // The setting DateEnabled reaches SetDateEnabled, while AddId above is called by its full name.
  // Both true and yes are taken as true, and no as false.
  auto* simple = static_cast<TLSimpleLayout*>(repo->GetLayout(u"Simple"));
  EXPECT_TRUE(simple->IsDateEnabled());
  EXPECT_FALSE(simple->IsThreadIDEnabled());
  auto* route = static_cast<TLConditionalAppender*>(repo->GetAppender(u"Route"));
  ASSERT_NE(nullptr, route->GetFilter());
  // The value "File, NULL" becomes two arguments: the name is looked up as an appender and NULL
  // becomes a null pointer, which leaves the branch for refused events empty.
  EXPECT_EQ(file, route->GetAppender(true));
  EXPECT_EQ(nullptr, route->GetAppender(false));
  EXPECT_EQ(7u, static_cast<TLConsoleAppender*>(repo->GetAppender(u"Con"))->GetChannel());
  TLLoggingEvent e(TLGetDefaultHeap(), TLGetDefaultHeap());
  e.logLevel = kTLLogLevelWarn;
  EXPECT_TRUE(route->GetFilter()->Check(e));
  EXPECT_TRUE(Holds(repo->GetCategory(u"Game"), route));
}

TEST_F(ConfiguratorTest, FailuresAreReportedAndTheRunGoesOn) {
  Properties p{{u"Core_Logging.Appender.File", u"NoSuchClass"},
               {u"Core_Logging.Appender.File.FilePath", u"capture:/x.log"},
               {u"Core_Logging.Appender.Con", u"TLConsoleAppender"},
               {u"Core_Logging.Appender.Con.NoSuchSetter", u"1"},
               {u"Core_Logging.RootLogger", u"ERROR"}};
  // Two entries cannot work: the unknown class, which leaves File.FilePath without an object, and
  // the unknown setter. RootLogger sorts after all of them, so its level shows that the run went
  // on past the failures.
  EXPECT_FALSE(ApplyProperties(p));
  EXPECT_FALSE(repo->HasAppender(u"File"));
  EXPECT_TRUE(repo->HasAppender(u"Con"));
  EXPECT_EQ(kTLLogLevelError, static_cast<tl_int32>(repo->GetRootCategory()->GetLevel()));
}

TEST_F(ConfiguratorTest, SameObjectNameIsCreatedOnceAndExistingAppendersAreReused) {
  TLAppender* existing = repo->CreateAppender("TLConsoleAppender", u"Out");
  Properties p{{u"Core_Logging.Appender.Out", u"TLFileAppender"},  // exists: taken as it is
               {u"Core_Logging.Layout.Twice", u"TLSimpleLayout"},
               {u"Core_Logging.Zlayout.Twice", u"TLPatternLayout"},  // same object name: skipped
               {u"Core_Logging.Appender.Out.Channel", u"4"}};
  // Neither repeat is a failure. Out keeps its console appender although a file appender was asked
  // for, and then takes Channel. The kind is not part of an object's name, so Layout.Twice and
  // Zlayout.Twice both mean Twice, and the first in key order wins.
  EXPECT_TRUE(ApplyProperties(p));
  EXPECT_EQ(existing, repo->GetAppender(u"Out"));
  EXPECT_EQ(4u, static_cast<TLConsoleAppender*>(existing)->GetChannel());
  EXPECT_STREQ("TLSimpleLayout", repo->GetLayout(u"Twice")->GetRuntimeClass()->GetName());
}

TEST_F(ConfiguratorTest, OnlyLoggingClassesAndTheirSettersAreReachable) {
  // Reflected classes outside the logging framework cannot be created from properties,
  // and getters (or any method that is no setter) cannot be called.
  EXPECT_FALSE(TLLoggingConfigurator::IsConfigurableClass(TLCategory::GetRuntimeClassStatic()));
  EXPECT_TRUE(TLLoggingConfigurator::IsConfigurableClass(Condition::FilterByID::GetRuntimeClassStatic()));
  Properties p{{u"Core_Logging.Thing.Cat", u"TLCategory"},
               {u"Core_Logging.Layout.Simple", u"TLSimpleLayout"},
               {u"Core_Logging.Layout.Simple.GetHeader", u"true"},
               {u"Core_Logging.Layout.Simple.IsDateEnabled", u"true"}};
  // One result stands for three refused entries: the category and the two getters. The layout
  // between them is still created.
  EXPECT_FALSE(ApplyProperties(p));
  EXPECT_TRUE(repo->HasLayout(u"Simple"));
}

TEST_F(ConfiguratorTest, UnconvertibleTokenPassesTheWholeValue) {
  // "Pattern" with blanks: the first token is no level, bool or number, so the setter
  // receives the whole text.
  Properties p{{u"Core_Logging.Layout.P", u"TLPatternLayout"},
               {u"Core_Logging.Layout.P.Pattern", u"[%P] %m %n"}};
  EXPECT_TRUE(ApplyProperties(p));
  // Cut at its blanks the value would be three tokens, [%P], %m and %n; the pattern comes back
  // with both blanks in place.
  EXPECT_EQ(u"[%P] %m %n", U(static_cast<TLPatternLayout*>(repo->GetLayout(u"P"))->GetPattern()));
}

// A pattern width of a billion is refused when the configuration is applied: the layout
// then writes the message itself instead of padding without end (the writer stops the
// test past 64 KiB).
TEST_F(ConfiguratorTest, AnOversizedPatternWidthIsRefusedAndTheLayoutLogs) {
  Properties p{{u"Core_Logging.Layout.P", u"TLPatternLayout"},
               {u"Core_Logging.Layout.P.Pattern", u"%999999999m%n"}};
  TLTraceSetEnabled(true);  // an earlier core configuration may have switched it off
  // Capturing has to start before the properties are applied, because the refusal is traced during
  // that call and not when the layout is first used.
  testing::internal::CaptureStderr();
  // The setter call itself succeeds; the excessive width shows only in the trace and in what the
  // layout writes.
  EXPECT_TRUE(ApplyProperties(p));
  const std::string trace = testing::internal::GetCapturedStderr();
  EXPECT_NE(std::string::npos, trace.find("the width or precision of conversion %m is above 4096")) << trace;
  TLLayout* layout = repo->GetLayout(u"P");
  ASSERT_NE(nullptr, layout);
  TLLoggingEvent* event = logtest::NewEvent(kTLLogLevelInfo, u"Game", u"Hello");
  logtest::MemoryWriter writer;
  writer.limit = 64 * 1024;
  layout->Format(*event, writer);
  TLDestroyLoggingEvent(event);
  EXPECT_EQ(u"Hello\n", writer.Text());
}

TEST_F(ConfiguratorTest, NumbersThatReadAsZeroAreNotConvertible) {
  // A number argument is one that reads as non-zero; 0e999 reads as zero, so the
  // setter receives the whole text, which a number setter refuses.
  Properties p{{u"Core_Logging.Appender.Con", u"TLConsoleAppender"},
               {u"Core_Logging.Appender.Con.Channel", u"0e999"}};
  EXPECT_FALSE(ApplyProperties(p));
  EXPECT_EQ(0u, static_cast<TLConsoleAppender*>(repo->GetAppender(u"Con"))->GetChannel());
  // Con exists from the first run and is reused. 12e-1 is 1.2, which is not zero and therefore a
  // number; the channel is an integer, so it becomes 1.
  Properties q{{u"Core_Logging.Appender.Con", u"TLConsoleAppender"},
               {u"Core_Logging.Appender.Con.Channel", u"12e-1"}};
  EXPECT_TRUE(ApplyProperties(q));
  EXPECT_EQ(1u, static_cast<TLConsoleAppender*>(repo->GetAppender(u"Con"))->GetChannel());
}

namespace configurator_ownership {

// A condition that counts its live instances, creatable by name.
class CountedCondition final : public TLLogCondition {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Only this constructor counts up. A copied condition would count down at its end without ever
  // having been counted.
  CountedCondition() { ++live; }
  // An override, so destruction through a TLLogCondition pointer is counted too.
  ~CountedCondition() override { --live; }
  bool Check(const TLLoggingEvent&) override { return true; }
  // Shared by the tests below. Each expects to start from 0, so each has to destroy the manager
  // and bring the count back before it ends.
  static int live;
};
int CountedCondition::live = 0;

// Property values must spell this registered name, not the C++ class name; any other spelling
// would fail like NoSuchClass above.
TL_IMPLEMENT_RUNTIME_CLASS(CountedCondition, "ConfiguratorTestCountedCondition");
TL_RUNTIME_BASE_CLASS(CountedCondition, TLLogCondition);
TL_RUNTIME_CONSTRUCTOR(CountedCondition, "ConfiguratorTestCountedCondition");

}  // namespace configurator_ownership

using configurator_ownership::CountedCondition;

TEST_F(ConfiguratorTest, AConditionHasOneOwnerAndIsDestroyedOnce) {
  {
    // Two appenders given the same condition: the second is refused.
    Properties p{{u"Core_Logging.Condition.C", u"ConfiguratorTestCountedCondition"},
                 {u"Core_Logging.Appender.A", u"TLConditionalAppender"},
                 {u"Core_Logging.Appender.A.Filter", u"C"},
                 {u"Core_Logging.Appender.B", u"TLConditionalAppender"},
                 {u"Core_Logging.Appender.B.Filter", u"C"}};
    // A sorts before B, so A receives C and B's request is the one that fails. A second owner
    // would mean a second destruction of the same object.
    EXPECT_FALSE(ApplyProperties(p));
    auto* a = static_cast<TLConditionalAppender*>(repo->GetAppender(u"A"));
    auto* b = static_cast<TLConditionalAppender*>(repo->GetAppender(u"B"));
    ASSERT_NE(nullptr, a->GetFilter());
    EXPECT_EQ(nullptr, b->GetFilter());
    EXPECT_EQ(1, CountedCondition::live);
  }
  // Appenders end with the manager, so a and b were confined to the block above and cannot be used
  // past this call.
  TLLG::TLLogManager::DestroyInstance();  // the repository's end destroys C once
  EXPECT_EQ(0, CountedCondition::live);
}

TEST_F(ConfiguratorTest, AConditionLetGoByItsAppenderIsNotUsedAgain) {
  // A's filter is set to C, then to D, which destroys C: B must not receive it.
  Properties p{{u"Core_Logging.Condition.C", u"ConfiguratorTestCountedCondition"},
               {u"Core_Logging.Condition.D", u"ConfiguratorTestCountedCondition"},
               {u"Core_Logging.Appender.A", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.A.Filter", u"C"},
               {u"Core_Logging.Appender.A.SetFilter", u"D"},
               {u"Core_Logging.Appender.B", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.B.Filter", u"C"}};
  // Filter and SetFilter call the same method, and Filter sorts first. A therefore takes C and
  // then D, and B asks for C when it is already gone.
  EXPECT_FALSE(ApplyProperties(p));
  EXPECT_EQ(nullptr, static_cast<TLConditionalAppender*>(repo->GetAppender(u"B"))->GetFilter());
  // Two conditions were created; C ended when D replaced it, so only D is left.
  EXPECT_EQ(1, CountedCondition::live);
  TLLG::TLLogManager::DestroyInstance();
  EXPECT_EQ(0, CountedCondition::live);
}

TEST_F(ConfiguratorTest, ObjectsAttachedNowhereAreDestroyedAtTheEnd) {
  Properties p{{u"Core_Logging.Condition.Loose", u"ConfiguratorTestCountedCondition"},
               {u"Core_Logging.Condition.Kept", u"ConfiguratorTestCountedCondition"},
               {u"Core_Logging.Appender.A", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.A.Filter", u"Kept"}};
  EXPECT_TRUE(ApplyProperties(p));
  // Loose is already gone when the call returns, before the manager ends; Kept lives on because A
  // owns it.
  EXPECT_EQ(1, CountedCondition::live);
  // Strategies and repositories are attached nowhere, so none is made (a background
  // strategy would start a thread that outlives the run).
  EXPECT_FALSE(TLLoggingConfigurator::IsConfigurableClass(TLRF::TLRuntimeClass::FindByName(u"TLBackgroundStrategy")));
  EXPECT_FALSE(TLLoggingConfigurator::IsConfigurableClass(TLRF::TLRuntimeClass::FindByName(u"TLHierarchy")));
  Properties q{{u"Core_Logging.Strategy.S", u"TLBackgroundStrategy"},
               {u"Core_Logging.Repository.R", u"TLHierarchy"}};
  EXPECT_FALSE(ApplyProperties(q));
  TLLG::TLLogManager::DestroyInstance();
  EXPECT_EQ(0, CountedCondition::live);
}

TEST_F(ConfiguratorTest, AppendersThatForwardBackToThemselvesAreRefused) {
  Properties p{{u"Core_Logging.Appender.Con", u"TLConsoleAppender"},
               {u"Core_Logging.Condition.C", u"ConfiguratorTestCountedCondition"},
               {u"Core_Logging.Appender.A", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.A.Filter", u"C"},
               {u"Core_Logging.Appender.A.Appender", u"A, A"},
               {u"Core_Logging.Appender.B", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.B.Appender", u"A, Con"},
               {u"Core_Logging.Appender.C2", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.C2.Appender", u"B, NULL"},
               {u"Core_Logging.Appender.D", u"TLConditionalAppender"},
               {u"Core_Logging.Appender.D.Appender", u"B, B"},
               {u"Core_Logging.Logger.Game", u"DEBUG, A"}};
  // A naming itself in both branches is what has to fail. The setters run in key order, A, B, C2,
  // D, so B can still take A afterwards, as A has no branches and the chain ends there.
  EXPECT_FALSE(ApplyProperties(p));
  auto* a = static_cast<TLConditionalAppender*>(repo->GetAppender(u"A"));
  auto* b = static_cast<TLConditionalAppender*>(repo->GetAppender(u"B"));
  auto* d = static_cast<TLConditionalAppender*>(repo->GetAppender(u"D"));
  // The refused call leaves A without a branch; nothing is half set.
  EXPECT_EQ(nullptr, a->GetAppender(true));
  EXPECT_EQ(a, b->GetAppender(true));
  EXPECT_EQ(b, d->GetAppender(true)) << "a shared branch is no loop";
  // A -> B -> A is refused when A is the one being set.
  EXPECT_FALSE(a->SetAppender(b, nullptr));
  // The console forwards to nothing, so this chain ends and is accepted, even though B still leads
  // to A.
  EXPECT_TRUE(a->SetAppender(repo->GetAppender(u"Con"), nullptr));
  TLLogger logger = {u"Game", nullptr, 0, 0};
  // Game holds A, whose condition C accepts every event, so the event takes the true branch to
  // Con. Without C the appender would drop it. A loop left among the appenders would keep this
  // call from returning.
  logger.Error(u"reaches the console once");
}
