/*
 * Checks which events a logger accepts, which category it resolves to and what its events carry. A
 * logger keeps the category and level it found and looks them up again after the configuration
 * changes. A non-null result means that the logger accepted the event, not that an appender wrote
 * it; the recorder on the root shows the difference.
 */
#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"

using namespace TLLG;
using logtest::LoggingTest;
using logtest::U;

// The recorder is a member, so it still exists when TearDown destroys the manager that refers to
// it.
class LoggerTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    repo = ForegroundRepository();
    repo->GetRootCategory()->ClearAppenders();
    repo->GetRootCategory()->AddAppender(&sink);
  }
  TLCategoryRepository* repo = nullptr;
  logtest::RecordingAppender sink;
};

TEST_F(LoggerTest, ResolvesToTheNearestCategoryAndFollowsConfigurationChanges) {
  repo->GetRootCategory()->SetLevel(kTLLogLevelWarn);
  // The logger starts without a category; the first call resolves it, here to the root, as Net
  // does not exist yet.
  TLLogger logger = {u"Net.Socket", nullptr, 0, 0};
  EXPECT_EQ(nullptr, logger.Info(u"quiet"));
  EXPECT_NE(nullptr, logger.Warn(u"loud %d", 1));
  ASSERT_EQ(1u, sink.entries.size());
  EXPECT_EQ(u"Net.Socket", sink.entries[0].eventCategory);
  EXPECT_EQ(u"", sink.entries[0].via);  // the root processed it
  EXPECT_EQ(u"loud 1", sink.entries[0].message);
  EXPECT_EQ(logger.category, repo->GetRootCategory());

  repo->CreateCategory(u"Net")->SetLevel(kTLLogLevelDebug);
  EXPECT_NE(nullptr, logger.Info(u"now"));
  EXPECT_EQ(u"Net", U(logger.category->GetName()));
  EXPECT_EQ(kTLLogLevelDebug, logger.level);
  // The event still reaches the root's appender (Net passes it up), where WARN refuses it.
  EXPECT_EQ(1u, sink.entries.size());
}

TEST_F(LoggerTest, LevelsCompareNumerically) {
  TLCategory* root = repo->GetRootCategory();
  root->SetLevel(kTLLogLevelWarn);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  // WARN is 1300000001 and the comparison includes equality, so one less is refused and the exact
  // value passes. Levels between the named ones are therefore allowed.
  EXPECT_EQ(nullptr, logger.Log(1300000000, u"just below"));
  EXPECT_NE(nullptr, logger.Log(1300000001, "narrow %s", "text"));
  // This threshold lies above FATAL and shuts out even that, so the recorder keeps its single
  // entry.
  root->SetLevel(kTLLogLevelNever);
  EXPECT_EQ(nullptr, logger.Fatal(u"never"));
  ASSERT_EQ(1u, sink.entries.size());
  EXPECT_EQ(u"narrow text", sink.entries[0].message);
  EXPECT_EQ(1300000001, sink.entries[0].level);
}

TEST_F(LoggerTest, EventsCarryTheInjectedClockAndThreadAndShiftJisTextIsDecoded) {
  TLLogger logger = {u"Game", nullptr, 0, 0};
  // Copies the fields while Append runs, because the event is only lent to the appender for the
  // call.
  struct Capture : TLAppender {
    void Append(const TLLoggingEvent& e) override {
      stamp = e.timeStamp;
      thread = e.threadId;
      second = e.dateTime.GetSecond();
      message = U(e.message);
      ndcEncoding = e.ndc.GetEncoding();
      ndcEmpty = e.ndc.empty();
    }
    tl_int64 stamp = 0;
    tl_uint32 thread = 0;
    tl_int32 second = 0;
    std::u16string message;
    tl_uint8 ndcEncoding = 0;
    bool ndcEmpty = false;
  } capture;
  repo->GetRootCategory()->AddAppender(&capture);
  // "日本" in Shift-JIS.
  EXPECT_NE(nullptr, logger.Info(kTLTextEncodingShiftJis, "\x93\xfa\x96\x7b"));
  EXPECT_EQ(12345, capture.stamp);
  EXPECT_EQ(0x1a2cu, capture.thread);
  EXPECT_EQ(9, capture.second);
  // The four Shift-JIS bytes form two characters, so two UTF-16 units arrive.
  EXPECT_EQ(u"\u65e5\u672c", capture.message);
  EXPECT_EQ(kTLTextEncodingUtf16, capture.ndcEncoding);
  EXPECT_TRUE(capture.ndcEmpty);
  // Taken out here because capture is a local and ends before TearDown.
  repo->GetRootCategory()->RemoveAppender(&capture);
}
