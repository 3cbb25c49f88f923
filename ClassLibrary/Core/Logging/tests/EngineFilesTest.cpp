// The file appender over the engine file system and the configurator over a system
// property store, with real files in a scratch folder.
#include <fstream>

#include "ClassLibrary/Core/Logging/TLLogger.h"
#include "ClassLibrary/Core/Logging/tests/LoggingTestSupport.h"
#include "ClassLibrary/Core/System/TLConfigureCore.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/TestSupport.h"

using namespace TLLG;
using logtest::U;

namespace {

// Widens text to UTF-16LE by putting a zero byte after each character, so "Hi" becomes 48 00 69
// 00. That holds for ASCII input only; any other byte would give the wrong code unit. The result
// is compared byte for byte with the contents of a log file.
std::string Utf16(const std::string& ascii) {
  std::string out;
  for (char c : ascii) {
    out.push_back(c);
    out.push_back('\0');
  }
  return out;
}

using gwtest::ReadFile;
using gwtest::ZPath;

}  // namespace

// The base SetUp has to run first, since it enables logging and installs the fixed clock that the
// expected file names and lines depend on. The root's appenders are then cleared, so events reach
// nothing but what a test adds itself.
class EngineFilesTest : public logtest::LoggingTest {
 protected:
  void SetUp() override {
    logtest::LoggingTest::SetUp();
    repo = ForegroundRepository();
    repo->GetRootCategory()->ClearAppenders();
  }
  // Declared before root because members are initialised in declaration order and root reads
  // scratch.Path().
  gwtest::ScratchFolder scratch{"gw-log-test"};
  const std::string root = scratch.Path();
  TLCategoryRepository* repo = nullptr;
};

TEST_F(EngineFilesTest, FileAppenderWritesUtf16FilesFromTheirStart) {
  {
    // The 500 old bytes are more than the new log needs (2 for the mark plus 41 characters of 2
    // bytes, 84 in all), so an uncut tail would show in the comparison. The inner block closes
    // this stream before the appender opens the file.
    std::ofstream old(root + "/game.log", std::ios::binary);
    old << std::string(500, 'x');
  }
  auto* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  ASSERT_NE(nullptr, file);
  file->SetFilePath(ZPath(root + "/game.log").c_str());
  repo->GetRootCategory()->AddAppender(file);
  TLLogger logger = {u"Game.Core", nullptr, 0, 0};
  ASSERT_NE(nullptr, logger.Info(u"Hello"));
  TLLogManager::GetInstance()->Shutdown();  // closes the file: it is cut after what was written
  EXPECT_EQ("\xFF\xFE" + Utf16("[INFO]  Game.Core [thread:0x1a2c] Hello \n"), ReadFile(root + "/game.log"));
}

TEST_F(EngineFilesTest, DateStampedNamesSkipExistingFiles) {
  auto* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  // Set before the path, because SetFilePath builds the final name: GetFilePath already returns
  // the stamped one, with no event written. The fixed clock, 2014-11-28 13:05:09, gives
  // _20141128_130509 in front of the extension.
  file->SetCreateDate(true);
  file->SetFilePath(ZPath(root + "/game.log").c_str());
  EXPECT_EQ(ZPath(root + "/game_20141128_130509.log"), U(file->GetFilePath()));
  { std::ofstream(root + "/game_20141128_130509.log") << "x"; }
  // Setting the same path again looks at the disk anew. The stamped name is now taken, so a
  // counter starting at 0 is appended to it.
  file->SetFilePath(ZPath(root + "/game.log").c_str());
  EXPECT_EQ(ZPath(root + "/game_20141128_130509_0.log"), U(file->GetFilePath()));
  repo->GetRootCategory()->AddAppender(file);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  logger.Warn(u"w");
  TLLogManager::GetInstance()->Shutdown();
  EXPECT_EQ("\xFF\xFE" + Utf16("[WARN]  Game [thread:0x1a2c] w \n"), ReadFile(root + "/game_20141128_130509_0.log"));
}

TEST_F(EngineFilesTest, AFolderThatDoesNotExistCannotBeOpened) {
  auto* file = static_cast<TLFileAppender*>(repo->CreateAppender("TLFileAppender", u"File"));
  file->SetFilePath(ZPath(root + "/missing/game.log").c_str());
  logtest::RecordingAppender sink;
  repo->GetRootCategory()->AddAppender(&sink);
  repo->GetRootCategory()->AddAppender(file);
  TLLogger logger = {u"Game", nullptr, 0, 0};
  logger.Info(u"lost");
  // The recorder was added before the file appender, so it has "lost" as entry 0. The open is
  // tried only when the event arrives, and its failure is logged as a second event whose category
  // is the appender's name.
  ASSERT_EQ(2u, sink.entries.size());
  EXPECT_EQ(u"Failed to Open.", sink.entries[1].message);
  EXPECT_EQ(u"File", sink.entries[1].eventCategory);
  // The recorder is a local, while the repository lives on until TearDown destroys the manager.
  repo->GetRootCategory()->RemoveAppender(&sink);
}

TEST_F(EngineFilesTest, ConfiguresFromASystemPropertyStore) {
  TLSystemProperties store(TLGetDefaultHeap());
  const std::u16string folder = ZPath(root);
  // LogFolder is defined after the line that refers to it, so the reference can't be expanded
  // while that line is being read. The folder is narrowed one code unit at a time, which is right
  // for ASCII paths only.
  const std::string text = "Core_Logging.RootLogger = WARN\n"
                           "Core_Logging.Appender.File = TLFileAppender\n"
                           "Core_Logging.Appender.File.FilePath = ${LogFolder}/x.log\n"
                           "LogFolder = " + std::string(folder.begin(), folder.end()) + "\n";
  ASSERT_TRUE(store.LoadFromMemory(text.data(), text.size(), kTLTextEncodingShiftJis, true));
  EXPECT_TRUE(TLLogManager::ConfigureFromProperties(store, nullptr));
  EXPECT_EQ(kTLLogLevelWarn, static_cast<tl_int32>(repo->GetRootCategory()->GetLevel()));
  ASSERT_TRUE(repo->HasAppender(u"File"));
  EXPECT_EQ(folder + u"/x.log", U(static_cast<TLFileAppender*>(repo->GetAppender(u"File"))->GetFilePath()));
}

TEST_F(EngineFilesTest, TheCoreConfigurationSwitchesLoggingAndRunsTheConfigurator) {
  TLSystemProperties store(TLGetDefaultHeap());
  const std::string text = "Core.Logging.Enabled = true\nCore_Logging.RootLogger = ERROR\n";
  ASSERT_TRUE(store.LoadFromMemory(text.data(), text.size(), kTLTextEncodingShiftJis, true));
  // Switched off first, so that IsEnabled can become true only through TLConfigureCore. The level
  // is then read through the repo pointer taken in SetUp, which relies on the configuration
  // working on that same repository.
  TLLogManager::SetEnabled(false);
  TLConfigureCore(&store);
  EXPECT_TRUE(TLLogManager::IsEnabled());
  EXPECT_EQ(kTLLogLevelError, static_cast<tl_int32>(repo->GetRootCategory()->GetLevel()));

  // Configuration by properties can be switched off on its own.
  const std::string off = "Core.Logging.ConfigureBySystemProperty = false\nCore_Logging.RootLogger = FATAL\n";
  ASSERT_TRUE(store.LoadFromMemory(off.data(), off.size(), kTLTextEncodingShiftJis, true));
  // The store now asks for FATAL, so a level that is still ERROR proves the configurator was
  // skipped.
  TLConfigureCore(&store);
  EXPECT_EQ(kTLLogLevelError, static_cast<tl_int32>(repo->GetRootCategory()->GetLevel()));

  const std::string disabled = "Core.Logging.Enabled = false\n";
  ASSERT_TRUE(store.LoadFromMemory(disabled.data(), disabled.size(), kTLTextEncodingShiftJis, true));
  TLConfigureCore(&store);
  EXPECT_FALSE(TLLogManager::IsEnabled());
  // With logging off the manager hands out no repository, so code that asks for one has to expect
  // null.
  EXPECT_EQ(nullptr, TLLogManager::GetInstance()->GetCategoryRepository());
}

TEST_F(EngineFilesTest, StandardOutputAppenderReachesTheRuntimesStream) {
  TLAppender* appender = repo->CreateAppender("TLStdOutAppender", u"Out");
  ASSERT_NE(nullptr, appender);
  TLLoggingEvent* e = logtest::NewEvent(kTLLogLevelInfo, u"Game", u"to stdout");
  testing::internal::CaptureStdout();
  // Append is called directly, past all categories and levels. The event stays owned by the test,
  // which destroys it afterwards. The output is one plain line without the byte order mark that
  // the file appender writes first.
  appender->Append(*e);
  const std::string out = testing::internal::GetCapturedStdout();
  TLDestroyLoggingEvent(e);
  EXPECT_EQ("[INFO]  Game [thread:0x1a2c] to stdout \n", out);
}
