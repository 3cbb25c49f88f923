#include <map>
#include <memory>

#include "ClassLibrary/Core/Logging/TLLogCondition.h"
#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"

using namespace TLLG;
using logtest::LoggingTest;
using logtest::U;

namespace {

// Files in memory: a file written by a writer keeps what was written when the writer
// is closed, cut at its end; paths listed in locked cannot be opened.
class MemoryFiles final : public TLLogFileSystem {
 public:
  class FileWriter final : public logtest::MemoryWriter {
   public:
    FileWriter(MemoryFiles* files, std::u16string path) : files_(files), path_(std::move(path)) {}
    void Flush() override {
      ++flushes;
      files_->contents[path_] = data;
    }
    void Close() override {
      Flush();
      open = false;
    }

   private:
    MemoryFiles* files_;
    std::u16string path_;
  };

  bool Exists(const tl_wchar* path) override {
    // Bounded, so that a search that would never end fails instead of hanging.
    if (++existsQueries > 1000) return false;
    return contents.count(path) != 0;
  }
  TLIO::TLWriter* Open(const tl_wchar* path) override {
    ++opens;
    if (locked.count(path)) return nullptr;
    contents[path];  // the file now exists, from its start
    return new FileWriter(this, path);
  }
  void Release(TLIO::TLWriter* writer) override { delete static_cast<FileWriter*>(writer); }

  std::map<std::u16string, std::vector<unsigned char>> contents;
  std::map<std::u16string, bool> locked;
  int opens = 0;
  int existsQueries = 0;
};

std::vector<unsigned char> Utf16Bytes(const std::u16string& text) {
  std::vector<unsigned char> out;
  for (char16_t c : text) {
    out.push_back(static_cast<unsigned char>(c & 0xFF));
    out.push_back(static_cast<unsigned char>(c >> 8));
  }
  return out;
}

std::vector<std::u16string>* consoleLines;
void CaptureConsole(const tl_wchar* text, tl_uint32 count, tl_uint32) {
  consoleLines->push_back(std::u16string(text, count));
  EXPECT_EQ(count, TLWcslen(text));  // zero-terminated after count units
}

}  // namespace

class AppenderTest : public LoggingTest {
 protected:
  void SetUp() override {
    LoggingTest::SetUp();
    TLLoggingServices services = TLGetLoggingServices();
    services.fileSystem = &files;
    consoleLines = &console;
    services.consoleOutput = &CaptureConsole;
    TLSetLoggingServices(services);
    repo = ForegroundRepository();
  }
  MemoryFiles files;
  std::vector<std::u16string> console;
  TLCategoryRepository* repo = nullptr;
};

TEST_F(AppenderTest, DateStampedNamesCountUpWhileTheFileExists) {
  TLFileAppender* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  ASSERT_NE(nullptr, file);
  const struct {
    const char16_t* path;
    const char16_t* expected;
  } cases[] = {
      {u"capture:/game.log", u"capture:/game_20141128_130509.log"},
      {u"capture:/game", u"capture:/game_20141128_130509"},
      {u"a.b\\c", u"a.b\\c_20141128_130509"},
      {u"a.b/c", u"a_20141128_130509.b/c"},
  };
  file->SetFilePath(u"capture:/plain.log");  // createDate off: unchanged
  EXPECT_EQ(u"capture:/plain.log", U(file->GetFilePath()));
  file->SetCreateDate(true);
  EXPECT_EQ(u"capture:/plain.log", U(file->GetFilePath()));  // only SetFilePath applies it
  for (const auto& c : cases) {
    file->SetFilePath(c.path);
    EXPECT_EQ(std::u16string(c.expected), U(file->GetFilePath()));
  }
  files.contents[u"capture:/game_20141128_130509.log"];
  file->SetFilePath(u"capture:/game.log");
  EXPECT_EQ(u"capture:/game_20141128_130509_0.log", U(file->GetFilePath()));
  files.contents[u"capture:/game_20141128_130509_0.log"];
  file->SetFilePath(u"capture:/game.log");
  EXPECT_EQ(u"capture:/game_20141128_130509_1.log", U(file->GetFilePath()));

  // Names are cut at 127 characters: when the cut leaves no room for the counter, the
  // existing name is taken instead of counting without end.
  const std::u16string longPath = u"capture:/" + std::u16string(130, u'x');
  file->SetFilePath(longPath.c_str());
  const std::u16string cut = U(file->GetFilePath());
  EXPECT_GE(127u, cut.size());
  EXPECT_EQ(0u, cut.rfind(u"capture:/xxxx", 0));
  files.contents[cut];
  files.existsQueries = 0;
  file->SetFilePath(longPath.c_str());
  EXPECT_EQ(cut, U(file->GetFilePath()));
  EXPECT_EQ(1, files.existsQueries);
}

TEST_F(AppenderTest, LogFilesAreUtf16WithALeadingByteOrderMarkAndStartFresh) {
  files.contents[u"capture:/game.log"] = {'o', 0, 'l', 0, 'd', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0,
                                          'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0,
                                          'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0, 'x', 0};
  TLFileAppender* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  file->SetFilePath(u"capture:/game.log");
  TLCategory* game = repo->CreateCategory(u"Game");
  game->AddAppender(file);
  game->SetTerminating(true);
  TLLogger logger = {u"Game.Core", nullptr, 0, 0};
  ASSERT_NE(nullptr, logger.Info(u"Hello"));
  ASSERT_NE(nullptr, logger.Warn("%d", 5));
  std::vector<unsigned char> expected = {0xFF, 0xFE};
  for (unsigned char b : Utf16Bytes(u"[INFO]  Game.Core [thread:0x1a2c] Hello \n[WARN]  Game.Core [thread:0x1a2c] 5 \n")) {
    expected.push_back(b);
  }
  EXPECT_EQ(expected, files.contents[u"capture:/game.log"]);
  EXPECT_EQ(1, files.opens);
  EXPECT_TRUE(console.empty());
}

TEST_F(AppenderTest, AFileThatCannotBeOpenedIsReportedOncePerEventWithoutRecursion) {
  files.locked[u"capture:/locked.log"] = true;
  TLFileAppender* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  file->SetFilePath(u"capture:/locked.log");
  // The appender sits on the root, so its own report comes back to it.
  repo->GetRootCategory()->AddAppender(file);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  ASSERT_NE(nullptr, logger.Info(u"first"));
  // The console (also on the root) shows the event and one report; the report
  // reaching the failing appender again makes no second report.
  ASSERT_EQ(2u, console.size());
  EXPECT_EQ(u"[INFO]  Game [thread:0x1a2c] first \n", console[0]);
  EXPECT_EQ(u"[ERROR]  File [thread:0x1a2c] Failed to Open. \n", console[1]);
  EXPECT_EQ(2, files.opens);  // the event and the report each tried
  ASSERT_NE(nullptr, logger.Info(u"second"));
  EXPECT_EQ(4u, console.size());
  // Once the file can be opened, the next event opens it and writes it.
  files.locked.clear();
  ASSERT_NE(nullptr, logger.Info(u"third"));
  const auto& bytes = files.contents[u"capture:/locked.log"];
  ASSERT_GE(bytes.size(), 2u);
  EXPECT_EQ(0xFF, bytes[0]);
  EXPECT_EQ(0xFE, bytes[1]);
}

TEST_F(AppenderTest, PlainWriterAppenderNeverHasAWriter) {
  TLAppender* plain = repo->CreateAppender("TLWriterAppender", u"Plain");
  ASSERT_NE(nullptr, plain);
  TLCategory* game = repo->CreateCategory(u"Game");
  game->AddAppender(plain);
  game->SetTerminating(true);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  logger.Info(u"one");
  logger.Info(u"two");
  // The report goes to the root's console; nothing else is written.
  EXPECT_EQ((std::vector<std::u16string>{u"[ERROR]  Plain [thread:0x1a2c] Failed to Open. \n",
                                         u"[ERROR]  Plain [thread:0x1a2c] Failed to Open. \n"}),
            console);
}

TEST_F(AppenderTest, ConsoleWriterSkipsTheByteOrderMarkAndSplitsLongTexts) {
  TLConsoleAppender::ConsoleWriter writer;
  writer.WriteWString(u"\xFEFF" u"abc");
  writer.Flush();
  ASSERT_EQ(1u, console.size());
  EXPECT_EQ(u"abc", console[0]);

  std::u16string longText;
  for (int i = 0; i < 1200; ++i) longText.push_back(static_cast<char16_t>(u'A' + i % 26));
  writer.WriteWChars(longText.c_str(), static_cast<tl_int32>(longText.size()));
  writer.Flush();
  ASSERT_EQ(4u, console.size());
  EXPECT_EQ(511u, console[1].size());
  EXPECT_EQ(511u, console[2].size());
  EXPECT_EQ(longText, console[1] + console[2] + console[3]);
  writer.Close();
  EXPECT_FALSE(writer.IsOpen());
}

TEST_F(AppenderTest, ConsoleAppenderWritesEachEventAtOnce) {
  TLConsoleAppender* appender = static_cast<TLConsoleAppender*>(repo->CreateAppender("TLConsoleAppender", u"Con"));
  appender->SetChannel(3);
  EXPECT_EQ(3u, appender->GetChannel());
  TLLoggingEvent* e = logtest::NewEvent(kTLLogLevelWarn, u"Net", u"late");
  appender->Append(*e);
  TLDestroyLoggingEvent(e);
  EXPECT_EQ((std::vector<std::u16string>{u"[WARN]  Net [thread:0x1a2c] late \n"}), console);
}

TEST(FilterByIDTest, IdModeAndRangeMode) {
  Condition::FilterByID filter;
  auto passes = [&](tl_int32 level) {
    TLLoggingEvent e(TLGetDefaultHeap(), TLGetDefaultHeap());
    e.logLevel = level;
    return filter.Check(e);
  };
  EXPECT_FALSE(passes(kTLLogLevelInfo));  // empty set, no bounds
  filter.AddId(kTLLogLevelInfo);
  EXPECT_TRUE(passes(kTLLogLevelInfo));
  EXPECT_FALSE(passes(kTLLogLevelWarn));
  filter.SetLower(kTLLogLevelWarn);  // range mode: the set is not consulted
  EXPECT_FALSE(passes(kTLLogLevelInfo));
  EXPECT_TRUE(passes(kTLLogLevelFatal));
  filter.SetUpper(kTLLogLevelError);
  EXPECT_TRUE(passes(kTLLogLevelWarn));
  EXPECT_TRUE(passes(kTLLogLevelError));
  EXPECT_FALSE(passes(kTLLogLevelFatal));
  filter.SetUpper(5);
  filter.AddId(7);  // back to id mode, bounds forgotten
  EXPECT_TRUE(passes(7));
  EXPECT_FALSE(passes(5));
  EXPECT_TRUE(passes(kTLLogLevelInfo));  // still stored from before
  filter.RemoveId(12345);
  EXPECT_TRUE(passes(7));
  filter.SetLower(1);
  filter.ClearId();  // in range mode nothing visible changes
  EXPECT_TRUE(passes(7));
  filter.AddId(9);  // id mode again: the set holds only 9 now
  EXPECT_TRUE(passes(9));
  EXPECT_FALSE(passes(7));
  filter.ClearId();
  EXPECT_FALSE(passes(9));
  filter.SetLower(10);
  filter.SetUpper(5);
  EXPECT_FALSE(passes(7));
  EXPECT_FALSE(passes(10));
  // Unsigned comparisons: a negative level is a large number.
  Condition::FilterByID high;
  high.SetLower(0x80000000u);
  TLLoggingEvent e(TLGetDefaultHeap(), TLGetDefaultHeap());
  e.logLevel = -1;
  EXPECT_TRUE(high.Check(e));
}

TEST_F(AppenderTest, ConditionalAppenderRoutesByTheCondition) {
  logtest::RecordingAppender* yes = new (TLAllocate(sizeof(logtest::RecordingAppender), 8, TLGetDefaultHeap()))
      logtest::RecordingAppender();
  logtest::RecordingAppender* no = new (TLAllocate(sizeof(logtest::RecordingAppender), 8, TLGetDefaultHeap()))
      logtest::RecordingAppender();
  yes->SetName(u"Yes");
  no->SetName(u"No");
  ASSERT_TRUE(repo->AddAppender(yes));
  ASSERT_TRUE(repo->AddAppender(no));
  TLConditionalAppender* cond = static_cast<TLConditionalAppender*>(repo->CreateAppender("TLConditionalAppender", u"C"));
  TLLoggingEvent* info = logtest::NewEvent(kTLLogLevelInfo, u"T", u"info");
  TLLoggingEvent* warn = logtest::NewEvent(kTLLogLevelWarn, u"T", u"warn");
  cond->Append(*info);  // no condition: dropped
  auto* filter = new (TLAllocate(sizeof(Condition::FilterByID), 8, TLGetDefaultHeap())) Condition::FilterByID();
  filter->AddId(kTLLogLevelWarn);
  cond->SetFilter(filter);
  cond->SetAppender(yes, nullptr);
  cond->Append(*info);  // chosen branch missing: dropped
  cond->SetAppender(yes, no);
  cond->Append(*info);
  cond->Append(*warn);
  EXPECT_EQ((std::vector<std::u16string>{u"warn"}), yes->Messages());
  EXPECT_EQ((std::vector<std::u16string>{u"info"}), no->Messages());
  cond->SetDefaultAllow(false);
  cond->Append(*info);
  EXPECT_EQ((std::vector<std::u16string>{u"warn", u"info"}), yes->Messages());
  EXPECT_EQ(filter, cond->GetFilter());
  EXPECT_EQ(no, cond->GetAppender(false));
  TLDestroyLoggingEvent(info);
  TLDestroyLoggingEvent(warn);
}

namespace {

// A standard output that can refuse acquisition; what it receives is kept.
class FakeStdOut final : public TLLogStdOut {
 public:
  TLIO::TLWriter* Acquire() override {
    ++acquisitions;
    return available ? &writer : nullptr;
  }
  void Release(TLIO::TLWriter*) override { ++releases; }
  logtest::MemoryWriter writer;
  bool available = false;
  int acquisitions = 0;
  int releases = 0;
};

}  // namespace

TEST_F(AppenderTest, StandardOutputWritesTheHeaderWithoutItsMarkOnceAndDropsWhenBusy) {
  FakeStdOut out;
  TLLoggingServices services = TLGetLoggingServices();
  services.stdOut = &out;
  TLSetLoggingServices(services);
  TLAppender* appender = repo->CreateAppender("TLStdOutAppender", u"Out");
  ASSERT_NE(nullptr, appender);
  TLLoggingEvent* e = logtest::NewEvent(kTLLogLevelInfo, u"Game", u"one");
  appender->Append(*e);  // cannot acquire: dropped
  EXPECT_TRUE(out.writer.data.empty());
  EXPECT_EQ(0, out.releases);
  out.available = true;
  appender->Append(*e);
  e->message.assign(u"two");
  appender->Append(*e);
  TLDestroyLoggingEvent(e);
  // The header is U+FEFF alone: without its mark nothing of it remains.
  EXPECT_EQ(u"[INFO]  Game [thread:0x1a2c] one \n[INFO]  Game [thread:0x1a2c] two \n", out.writer.Text());
  EXPECT_EQ(3, out.acquisitions);
  EXPECT_EQ(2, out.releases);
  EXPECT_EQ(2, out.writer.flushes);
}
