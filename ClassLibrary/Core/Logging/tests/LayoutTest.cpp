/*
 * Compares the exact text that the simple and the pattern layout write for one prepared event. The
 * fixture builds that event with a fixed date and thread id, so whole lines can be compared, and
 * the tests then vary the switches, the pattern or single fields of the event. FormatWith runs a
 * layout into a memory writer and returns the UTF-16 text; the tests on widths use a writer with a
 * limit instead.
 */
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"
#include "ClassLibrary/Core/System/TLTrace.h"

using namespace TLLG;
using logtest::LoggingTest;

namespace {

// Uses a new writer for each call, so results never run together. Format writes the event alone:
// the byte order mark comes from GetHeader and is not part of this text.
std::u16string FormatWith(TLLayout& layout, const TLLoggingEvent& event) {
  logtest::MemoryWriter writer;
  layout.Format(event, writer);
  return writer.Text();
}

}  // namespace

// The event is logged as Game.Core but processed by Game, so a layout that mixed up the two names
// would be noticed. TearDown frees the event before the base class destroys the manager, whose
// repository owns the category it points to.
class LayoutTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    repo = ForegroundRepository();
    event = logtest::NewEvent(kTLLogLevelInfo, u"Game.Core", u"Hello", repo->CreateCategory(u"Game"));
  }
  void TearDown() override {
    TLDestroyLoggingEvent(event);
    LoggingTest::TearDown();
  }
  TLCategoryRepository* repo = nullptr;
  TLLoggingEvent* event = nullptr;
};

TEST_F(LayoutTest, SimpleLayoutWithTheDefaultSwitches) {
  TLSimpleLayout layout;
  EXPECT_EQ(29, layout.GetSwitches());
  EXPECT_EQ(u"[INFO]  Game.Core [thread:0x1a2c] Hello \n", FormatWith(layout, *event));
}

TEST_F(LayoutTest, SimpleLayoutWithEverySwitchButTheContext) {
  TLSimpleLayout layout;
  layout.SetLogLevelNumberEnabled(true);
  layout.SetProcessorCategoryEnabled(true);
  layout.SetDateEnabled(true);
  layout.SetTimeEnabled(true);
  layout.SetFilePathEnabled(true);
  layout.SetFileLineEnabled(true);
  EXPECT_EQ(u"[INFO]  (1000000001)  Game.Core (Game) [thread:0x1a2c] 2014/11/28 13:05:09 Hello [] (0) \n",
            FormatWith(layout, *event));
  // The diagnostic context is never available: its switch writes nothing.
  layout.SetNDCEnabled(true);
  EXPECT_TRUE(layout.IsNDCEnabled());
  EXPECT_EQ(u"[INFO]  (1000000001)  Game.Core (Game) [thread:0x1a2c] 2014/11/28 13:05:09 Hello [] (0) \n",
            FormatWith(layout, *event));
  // The root's own name is empty, so the layout writes ROOT in its place. With the other fields
  // off, only that field, its blank and the line feed remain.
  event->processorCategory = repo->GetRootCategory();
  layout.SetLogLevelEnabled(false);
  layout.SetLogLevelNumberEnabled(false);
  layout.SetEventCategoryEnabled(false);
  layout.SetThreadIDEnabled(false);
  layout.SetDateEnabled(false);
  layout.SetTimeEnabled(false);
  layout.SetMessageEnabled(false);
  layout.SetFilePathEnabled(false);
  layout.SetFileLineEnabled(false);
  EXPECT_EQ(u"(ROOT) \n", FormatWith(layout, *event));
}

TEST_F(LayoutTest, FormattedFieldsAreCutToTheirBuffer) {
  // At 300 characters the path is far beyond the 127 that a field may fill. The checks set an
  // upper bound, not an exact length, and require that the cut falls inside the path, so that the
  // closing bracket is kept.
  const std::u16string path(300, u'a');
  event->filePath = path.c_str();
  TLSimpleLayout simple;
  simple.SetLogLevelEnabled(false);
  simple.SetThreadIDEnabled(false);
  simple.SetMessageEnabled(false);
  simple.SetEventCategoryEnabled(false);
  simple.SetFilePathEnabled(true);
  const std::u16string line = FormatWith(simple, *event);
  EXPECT_EQ(0u, line.rfind(u"[aaaa", 0));
  EXPECT_EQ(u"] \n", line.substr(line.size() - 3));
  EXPECT_GE(127u + 2u, line.size());  // the field, its blank and the line feed
  TLPatternLayout pattern(u"%f");
  const std::u16string field = FormatWith(pattern, *event);
  EXPECT_GE(127u, field.size());
  EXPECT_EQ(std::u16string(field.size(), u'a'), field);
  event->filePath = u"";
}

TEST_F(LayoutTest, PatternConversionsAndModifiers) {
  // Three segments make the counts distinguishable: {1} gives Ai, {2} gives Core.Ai and {5} the
  // whole name.
  event->eventCategory.assign(u"Game.Core.Ai");
  // An empty pattern writes the same as "%p %n". A precision keeps the end of the text, so %.3m
  // turns Hello into llo, and in %10.3m the cut text is not padded back to ten. Precisions too
  // large for 32 bits leave the text whole. Zero, a negative count or no number in %c{} selects
  // the full name, and an unknown conversion is copied as it stands.
  const struct {
    const char16_t* pattern;
    const char16_t* expected;
  } cases[] = {
      {u"", u"1000000001 \n"},
      {u"%d [%P] %c{1} - %m%n", u"2014/11/28 13:05:09  [INFO] Ai - Hello\n"},
      {u"%-10P|", u"INFO      |"},
      {u"%10P|", u"      INFO|"},
      {u"%.3m", u"llo"},
      {u"%10.3m", u"llo"},
      {u"%.3000000000m|%.99999999999m", u"Hello|Hello"},
      {u"[%5x]", u"[     ]"},
      {u"[%x]", u"[]"},
      {u"%%", u"%"},
      {u"50%", u"50%"},
      {u"%q and %-5q", u"%q and %-5q"},
      {u"%5.q", u"%5.q"},
      {u"%c{2}", u"Core.Ai"},
      {u"%c{5}", u"Game.Core.Ai"},
      {u"%c{0}|%c{x}", u"Game.Core.Ai|Game.Core.Ai"},
      {u"%c{ 2}|%c{+1}|%c{-1}", u"Core.Ai|Ai|Game.Core.Ai"},  // read as strtol reads: blanks, a sign
      {u"%c{ end", u"Game.Core.Ai{ end"},
      {u"%d{HH}", u"2014/11/28 13:05:09 {HH}"},
      {u"%t %p %f %l", u"0x1a2c 1000000001  0"},
  };
  for (const auto& c : cases) {
    TLPatternLayout layout(c.pattern);
    EXPECT_EQ(std::u16string(c.expected), FormatWith(layout, *event)) << std::string(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
  }
}

// Widths and precisions above the bound are refused when the pattern is set: the
// conversion is written without them, the rest of the pattern keeps its modifiers, and a
// trace names the conversion. The writer fails the test past 64 KiB rather than padding
// for ever.
TEST_F(LayoutTest, WidthsAboveTheBoundAreRefusedWhenThePatternIsSet) {
  // "Hello" takes 5 of the 4096 columns, leaving 4091 blanks. 4096 is the largest width accepted
  // and 4097 is refused, also when it is negative for left alignment.
  const std::u16string pad4091(4091, u' ');
  const struct {
    const char16_t* pattern;
    std::u16string expected;
    bool traced;
  } cases[] = {
      {u"%999999999m%n", u"Hello\n", true},
      {u"[%-4097P]", u"[INFO]", true},
      {u"%.5000m|%10P", u"Hello|      INFO", true},
      {u"%4096m", pad4091 + u"Hello", false},
      {u"%.4096m", u"Hello", false},
      {u"%99999999.q", u"%99999999.q", false},  // no conversion: literal text as before
  };
  TLTraceSetEnabled(true);  // an earlier core configuration may have switched it off
  for (const auto& c : cases) {
    const std::string name(c.pattern, c.pattern + std::char_traits<char16_t>::length(c.pattern));
    // Only the constructor runs under the capture, so the trace has to come from setting the
    // pattern and not from formatting.
    testing::internal::CaptureStderr();
    TLPatternLayout layout(c.pattern);
    const std::string trace = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.traced, trace.find("[TRACE] TLPatternLayout: the width or precision of conversion") != std::string::npos)
        << name << ": " << trace;
    logtest::MemoryWriter writer;
    // The widest accepted case writes 4096 characters, 8192 bytes, and so stays well within the
    // limit.
    writer.limit = 64 * 1024;
    layout.Format(*event, writer);
    EXPECT_EQ(c.expected, writer.Text()) << name;
  }
}

TEST_F(LayoutTest, PatternIsReplacedWhole) {
  TLPatternLayout layout;
  EXPECT_EQ(u"%p %n", logtest::U(layout.GetPattern()));
  // Nothing of the default pattern may remain: "Hello!" has neither the level number nor a line
  // feed, as the new pattern has no %n.
  layout.SetPattern(u"%m!");
  EXPECT_EQ(u"Hello!", FormatWith(layout, *event));
}

TEST_F(LayoutTest, HeaderIsTheByteOrderMarkAndThereIsNoFooter) {
  TLSimpleLayout simple;
  TLPatternLayout pattern;
  // The casts give both elements the same pointer type, which the initializer list needs in order
  // to be deduced.
  for (TLLayout* layout : {static_cast<TLLayout*>(&simple), static_cast<TLLayout*>(&pattern)}) {
    ASSERT_NE(nullptr, layout->GetHeader());
    EXPECT_EQ(std::u16string(1, u'\xFEFF'), std::u16string(layout->GetHeader()));
    EXPECT_EQ(nullptr, layout->GetFooter());
  }
}
