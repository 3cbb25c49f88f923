/*
 * Tests runtime start-up, finalisation and configuration against a file system in memory that logs
 * each request, so the order of steps can be read from the log. At start-up the defaults hook
 * fills the properties, and its answer together with the command line decides whether and how the
 * main property file and the additional files it names are loaded. The file system, default
 * locale, panic mode and trace switch are process-wide, so the fixture resets them after each
 * test. The core configuration test runs without that fixture and undoes its changes itself.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/Kernel/Debug/TLThreadDebugger.h"
#include "ClassLibrary/Core/System/TLConfigureCore.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Win32/Win32Locale.h"

namespace {

typedef TLSystemProperties::String String;

std::u16string Text(const String& s) { return std::u16string(s.data(), s.size()); }

// A file system in memory that records what the runtime asks of it.
class FakeFileSystem : public TLSY::TLRuntimeFileSystem {
 public:
  std::map<std::u16string, std::string> files;
  std::vector<std::u16string> log;

  void SetSystemAliasFromProgram(const tl_wchar* program) override { log.push_back(u"program " + std::u16string(program)); }
  // The request is logged before the lookup, so a file that does not exist still appears in the
  // log; the bytes are parsed as Shift-JIS.
  bool LoadPropertyFile(const tl_wchar* path, TLSystemProperties* properties, bool overwrite) override {
    log.push_back(u"load " + std::u16string(path) + (overwrite ? u" overwrite" : u" keep"));
    auto found = files.find(path);
    if (found == files.end()) return false;
    properties->LoadFromMemory(found->second.data(), found->second.size(), kTLTextEncodingShiftJis, overwrite);
    return true;
  }
  bool SetFileAlias(const tl_wchar* name, const tl_wchar* target) override {
    log.push_back(u"alias " + std::u16string(name) + u"=" + target);
    return true;
  }
  bool SetFilePatch(const tl_wchar* mount, const tl_wchar* path) override {
    log.push_back(u"patch " + std::u16string(mount) + u"=" + path);
    return true;
  }
  bool SetFileRetryPolicy(const tl_wchar* device, const TLSY::TLRuntimeRetryPolicy& p) override {
    log.push_back(u"retry " + std::u16string(device) + u" " + Num(p.mode) + u" " + Num(p.count));
    return true;
  }
  // Answering false means there is no policy to report, and the output parameter stays untouched.
  bool GetFileRetryPolicy(const tl_wchar* device, TLSY::TLRuntimeRetryPolicy*) override {
    log.push_back(u"get retry " + std::u16string(device));
    return false;
  }
  void SetPatchSystemEnabled(bool enabled) override { log.push_back(enabled ? u"patches on" : u"patches off"); }
  void DebugCheckCertification() override { log.push_back(u"certification"); }

  static std::u16string Num(int v) {
    const std::string s = std::to_string(v);
    return std::u16string(s.begin(), s.end());
  }
};

// The defaults hook of the test at hand.
tl_int32 g_hookAnswer = 1;
// Writes two keys: Kept, which the test files also set, shows who wins, and Game.Default, which
// they leave alone, shows whether the properties were cleared.
tl_int32 TestHook(TLSystemProperties* properties, TLKR::TLAllocator* heap) {
  EXPECT_EQ(TLGetSystemHeap(), heap);
  properties->Set(u"Game.Default", u"built-in");
  properties->Set(u"Kept", u"built-in");
  return g_hookAnswer;
}

class Runtime : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = TLSY::TLSetRuntimeFileSystem(&fs);
    Win32SetDefaultLocaleOverride(0x0411);
  }
  void TearDown() override {
    // Finalising comes first, while the fake file system is still installed, and a test that has
    // already finalised the runtime loses nothing by the second call.
    runtime.Finalize();
    TLSY::TLSetRuntimeFileSystem(previous_);
    Win32SetDefaultLocaleOverride(0);
    TLSetPanicMode(kTLPanicThrowException);
    TLTraceSetEnabled(false);
  }
  void Start(std::vector<const tl_wchar*> args) { runtime.StartupWide(static_cast<int>(args.size()), args.data()); }
  std::u16string Get(const tl_wchar* key) { return Text(runtime.GetSystemProperties()->GetString(key, u"<absent>")); }

  FakeFileSystem fs;
  // Declared after fs, so it is destroyed before the file system it was using.
  TLSY::TLRuntimeImpl runtime{&TestHook};

 private:
  TLSY::TLRuntimeFileSystem* previous_ = nullptr;
};

TEST(RuntimeCommandLine, PathAndOverwriteSwitch) {
  const tl_wchar* both[] = {u"game.exe", u"--TLsysprop", u"data:/my.properties", u"--TLsysprop_nooverwrite"};
  TLSY::TLRuntimeCommandLine c = TLSY::TLParseRuntimeCommandLine(4, both);
  EXPECT_EQ(std::u16string(u"data:/my.properties"), c.path);
  EXPECT_FALSE(c.overwrite);
  // The switch has no path after it here, so the default path stays.
  const tl_wchar* last[] = {u"game.exe", u"--TLsysprop"};
  c = TLSY::TLParseRuntimeCommandLine(2, last);
  EXPECT_EQ(std::u16string(u"system:/system.properties"), c.path);
  EXPECT_TRUE(c.overwrite);
  // Switch names are case-sensitive: the lower-case form is ignored along with its argument.
  const tl_wchar* other[] = {u"game.exe", u"--tlsysprop", u"x", u"--headless"};
  c = TLSY::TLParseRuntimeCommandLine(4, other);
  EXPECT_EQ(std::u16string(u"system:/system.properties"), c.path);
}

TEST(RuntimeNames, LanguageAndRegion) {
  // The low ten bits of an id are the primary language and the rest the sublanguage. 0x0409 and
  // 0x0C09 share language 0x09 and both give English, but their sublanguages 1 and 3 lead to
  // America and Oceania. Ids without a language name of their own, such as 0x0436, fall back to
  // English.
  const struct {
    tl_uint16 id;
    const char16_t* language;
    const char16_t* region;
  } cases[] = {{0x0404, u"Chinese_T", u"China"},  {0x0804, u"Chinese_S", u"China"},    {0x0C04, u"English", u"China"},
               {0x0411, u"Japanese", u"Japan"},   {0x0412, u"Korean", u"Korea"},       {0x0409, u"English", u"America"},
               {0x0C09, u"English", u"Oceania"},  {0x0407, u"German", u"Europe"},      {0x040C, u"French", u"Europe"},
               {0x0416, u"Portuguese", u"America"}, {0x0401, u"English", u"Asia"},     {0x0419, u"Russian", u"Europe"},
               {0x041D, u"Swedish", u"Europe"},   {0x0436, u"English", u"RestWorldAll"}};
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(c.language), TLSY::TLLanguageName(c.id)) << std::hex << c.id;
    EXPECT_EQ(std::u16string(c.region), TLSY::TLRegionName(c.id)) << std::hex << c.id;
  }
}

TEST_F(Runtime, HookAnswerOneReadsNoFile) {
  g_hookAnswer = 1;
  // The file is there so that its value would show up if start-up read it.
  fs.files[u"system:/system.properties"] = "Kept = file\n";
  Win32SetDefaultLocaleOverride(0x0404);
  Start({u"Z:\\game\\gloamward", u"--headless"});
  EXPECT_EQ(u"Chinese_T", Get(u"Core.System.Language"));
  EXPECT_EQ(u"China", Get(u"Core.System.Region"));
  EXPECT_EQ(u"Windows", Get(u"Core.System.PlatformString"));
  EXPECT_EQ(u"built-in", Get(u"Kept"));
  // Two keys from the hook and the three Core.System keys checked above.
  EXPECT_EQ(5u, runtime.GetSystemProperties()->Count());
  EXPECT_EQ(u"program Z:\\game\\gloamward", fs.log.at(0));
  // rfind with position 0 can match only at the start, so a result of 0 means the line begins with
  // load.
  for (const std::u16string& line : fs.log) EXPECT_NE(0u, line.rfind(u"load", 0)) << "no file is read";
}

TEST_F(Runtime, HookAnswersChooseClearingAndOverwriting) {
  // Answer 0 clears the properties, hook defaults and platform keys alike, before loading. Answer
  // 2 keeps them and lets the file overwrite unless the switch forbids it, while 3 and -1 keep
  // existing values even without the switch. FromFile arrives in every row, because keeping
  // protects existing keys only.
  const struct {
    tl_int32 answer;
    bool nooverwriteSwitch;
    const char16_t* kept;
    const char16_t* language;  // the platform key, gone after a clear
    const char16_t* load;
  } cases[] = {
      {0, false, u"file", u"<absent>", u"load system:/system.properties overwrite"},
      {2, false, u"file", u"Japanese", u"load system:/system.properties overwrite"},
      {2, true, u"built-in", u"Japanese", u"load system:/system.properties keep"},
      {3, false, u"built-in", u"Japanese", u"load system:/system.properties keep"},
      {-1, false, u"built-in", u"Japanese", u"load system:/system.properties keep"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.answer);
    TLSY::TLRuntimeImpl rt(&TestHook);
    g_hookAnswer = c.answer;
    fs.log.clear();
    fs.files[u"system:/system.properties"] = "Kept = file\nFromFile = yes\n";
    std::vector<const tl_wchar*> args = {u"game"};
    if (c.nooverwriteSwitch) args.push_back(u"--TLsysprop_nooverwrite");
    rt.StartupWide(static_cast<int>(args.size()), args.data());
    TLSystemProperties* p = rt.GetSystemProperties();
    EXPECT_EQ(c.kept, Text(p->GetString(u"Kept", u"")));
    EXPECT_EQ(c.language, Text(p->GetString(u"Core.System.Language", u"<absent>")));
    EXPECT_EQ(u"yes", Text(p->GetString(u"FromFile", u"")));
    EXPECT_EQ(c.answer == 0 ? u"<absent>" : u"built-in", Text(p->GetString(u"Game.Default", u"<absent>")));
    ASSERT_GE(fs.log.size(), 2u);
    EXPECT_EQ(c.load, fs.log[1]);
    // The realtime service manager allows one instance, so this runtime ends before the next row
    // starts another.
    rt.Finalize();
  }
}

TEST_F(Runtime, PropertyPathFromTheCommandLineAndAdditionalFilesInOrder) {
  g_hookAnswer = 2;
  // The suffix orders the files by number, 1, 2, 10, not as text, and x, which is no number, comes
  // first. The key with AdditionalPropertyX is not taken. Kept goes from main to b: a.txt may not
  // overwrite, b.txt may. That first.txt does not exist does not stop the files after it.
  fs.files[u"data:/main.properties"] =
      "Core.System.AdditionalProperty.2 = b.txt\n"
      "Core.System.AdditionalProperty.1 = nooverwrite, a.txt\n"
      "Core.System.AdditionalProperty.10 = ${Dir}/c.txt\n"
      "Core.System.AdditionalProperty.x = first.txt\n"
      "Core.System.AdditionalPropertyX.0 = not-me.txt\n"
      "Dir = data:\n"
      "Kept = main\n";
  fs.files[u"a.txt"] = "Kept = a\nFromA = a\n";
  fs.files[u"b.txt"] = "Kept = b\nFromA = b\n";
  Start({u"game", u"--TLsysprop", u"data:/main.properties"});
  // Drops the first entry, the program path; entries beyond the expected loads are cut off in the
  // comparison.
  const std::vector<std::u16string> loads(fs.log.begin() + 1, fs.log.end());
  const std::vector<std::u16string> expected = {u"load data:/main.properties overwrite", u"load first.txt overwrite",
                                                u"load a.txt keep", u"load b.txt overwrite",
                                                u"load data:/c.txt overwrite"};
  EXPECT_EQ(expected, std::vector<std::u16string>(loads.begin(), loads.begin() + std::min(loads.size(), expected.size())));
  EXPECT_EQ(u"b", Get(u"Kept"));
  EXPECT_EQ(u"b", Get(u"FromA"));
}

// "--TLsysprop_nooverwrite" keeps what the defaults hook wrote against the additional
// files too, not only the main one.
TEST_F(Runtime, NoOverwriteSwitchHoldsForTheAdditionalFiles) {
  g_hookAnswer = 2;
  fs.files[u"data:/main.properties"] = "Core.System.AdditionalProperty.1 = more.txt\nFromMain = yes\n";
  fs.files[u"more.txt"] = "Kept = more\nFromMore = yes\n";
  Start({u"game", u"--TLsysprop", u"data:/main.properties", u"--TLsysprop_nooverwrite"});
  // Keys that were not there before are still added; only Kept is protected.
  EXPECT_EQ(u"built-in", Get(u"Kept"));
  EXPECT_EQ(u"yes", Get(u"FromMain"));
  EXPECT_EQ(u"yes", Get(u"FromMore"));
  ASSERT_GE(fs.log.size(), 3u);
  EXPECT_EQ(u"load more.txt keep", fs.log[2]);
}

TEST_F(Runtime, NarrowArgumentsAreShiftJis) {
  g_hookAnswer = 3;
  const char* args[] = {"game", "--TLsysprop", "data:/日本.properties"};  // Shift-JIS literals
  runtime.StartupNarrow(3, args);
  ASSERT_GE(fs.log.size(), 2u);
  EXPECT_EQ(u"load data:/日本.properties keep", fs.log[1]);
}

TEST_F(Runtime, ExitListsRunLastFirstListZeroBeforeOne) {
  // Static so that lambdas without captures, which can turn into plain function pointers, may use
  // it; cleared because it outlives one run of the test.
  static std::string order;
  order.clear();
  struct Listener : TLSY::TLExitEventListener {
    void Notify() override { order += "L"; }
  } listener;
  g_hookAnswer = 1;
  Start({u"game"});
  EXPECT_TRUE(runtime.RegisterExitFunction([] { order += "1a"; }, 1));
  EXPECT_TRUE(runtime.RegisterExitFunction([] { order += "1b"; }, 1));
  EXPECT_TRUE(runtime.RegisterExitFunction([] { order += "1c"; }, 1));
  EXPECT_TRUE(runtime.RegisterExitFunction([] { order += "0a"; }, 0));
  EXPECT_TRUE(runtime.RegisterExitListener(&listener, 0));
  EXPECT_TRUE(runtime.RegisterExitFunction([] { order += "2a"; }, 2));
  EXPECT_FALSE(runtime.RegisterExitFunction([] { order += "3"; }, 3));
  runtime.Finalize();
  // List 0 runs first, last entry first: the listener, then 0a. List 1 follows as 1c, 1b, 1a. List
  // 2 accepts its function, but Finalize does not run it.
  EXPECT_EQ("L0a1c1b1a", order);
  EXPECT_TRUE(TLThreadDebugger::IsShutDown());  // finalisation ends the thread debugger too
  runtime.Finalize();  // once per start-up
  EXPECT_EQ("L0a1c1b1a", order);
}

TEST_F(Runtime, ServicesAndVersion) {
  EXPECT_EQ("Logical error. m_pRSMgr is NULL", gwtest::PanicText([&] { runtime.GetRealtimeServiceManager(); }));
  g_hookAnswer = 1;
  Start({u"game"});
  EXPECT_NE(nullptr, runtime.GetRealtimeServiceManager());
  EXPECT_NE(nullptr, runtime.GetAssertEventManager());
  EXPECT_TRUE(runtime.IsCacheAreaMounted());
  EXPECT_FALSE(runtime.IsExitRequested());
  EXPECT_EQ(std::u16string(u"tessaline2 v8.2.96#0 (build:Fri May 18 19:03:58 2012)"), runtime.GetVersionString());
  EXPECT_EQ(runtime.GetVersionString(), runtime.GetVersionString());
  runtime.Finalize();
  EXPECT_EQ("Logical error. m_pRSMgr is NULL", gwtest::PanicText([&] { runtime.GetRealtimeServiceManager(); }));

  TLKR::TLAllocator* before = TLKR::TLDefaultMemoryAllocTraits::GetAllocator();
  runtime.SetDefaultContainerHeap(TLGetSystemHeap());
  EXPECT_EQ(TLGetSystemHeap(), TLKR::TLDefaultMemoryAllocTraits::GetAllocator());
  EXPECT_EQ(TLGetSystemHeap(), TLKR::TLStdAllocator<int>().GetHeap());
  // Null brings back the allocator that was in use before the change.
  runtime.SetDefaultContainerHeap(nullptr);
  EXPECT_EQ(before, TLKR::TLDefaultMemoryAllocTraits::GetAllocator());
}

TEST_F(Runtime, StandardOutputReachesTheTerminalAsUtf8) {
  ::testing::internal::CaptureStdout();
  TLSY::StdOStreamAdapter* out = runtime.GetStdOut()->Acquire(-1, true);
  ASSERT_NE(nullptr, out);
  const char16_t text[] = u"\u65E5\u672C\n";
  // The 6 is a length in bytes: three UTF-16 units of two bytes, without the terminator.
  out->Write(text, 6);
  out->Flush();
  runtime.GetStdOut()->Release();
  EXPECT_EQ("\xE6\x97\xA5\xE6\x9C\xAC\n", ::testing::internal::GetCapturedStdout());
}

TEST(RuntimeDeathTest, ExitUsesTheLowByteOfTheCode) {
  TLSY::TLRuntimeImpl runtime(&TestHook);
  // 0x1FF has the low byte 0xFF, which is 255, and 0x102 has 0x02. Exit ends the process, so both
  // calls run in a child.
  EXPECT_EXIT(runtime.Exit(0x1FF), ::testing::ExitedWithCode(255), "");
  EXPECT_EXIT(runtime.Exit(0x102), ::testing::ExitedWithCode(2), "");
}

TEST_F(Runtime, CacheAutoMountFollowsItsProperty) {
  g_hookAnswer = 2;
  fs.files[u"system:/system.properties"] = "Core.IO.Cache.AutoMount = no\n";
  Start({u"game"});
  EXPECT_FALSE(runtime.IsCacheAreaMounted());
}

TEST(CoreConfiguration, PanicTraceAliasesPatchesAndRetries) {
  FakeFileSystem fs;
  TLSY::TLRuntimeFileSystem* previous = TLSY::TLSetRuntimeFileSystem(&fs);
  TLSystemProperties p(TLGetSystemHeap());
  p.Set(u"Core.System.TLPanic.Mode", u"CoreDump");
  p.Set(u"Core.System.TLTrace.Enabled", u"yes");
  p.Set(u"Core.IO.Install.Retry", u"true");
  // The alias name ends at the next dot, so chr.long sets chr once more. Repeated dots count as
  // one, as in the map key, while core in lower case and a key with no name after the dot match
  // nothing. ${Root} expands although Root is set last.
  p.Set(u"Core.IO.Alias.chr", u"${Root}/chr");
  p.Set(u"Core.IO.Alias.chr.long", u"last wins");
  p.Set(u"Core..IO...Alias.map", u"data:/map");
  p.Set(u"core.IO.Alias.no", u"x");
  p.Set(u"Core.IO.Alias.", u"x");
  p.Set(u"Core.IO.Patch.data", u"patch:/data");
  // A number gives retry mode 1 with that count, 5 for dvd; text that is no number gives a count
  // of 0.
  p.Set(u"Core.IO.MaxRetry.dvd", u"5");
  p.Set(u"Core.IO.MaxRetry.hdd", u"many");
  p.Set(u"Core.IO.Title.MaxRetry", u"3");
  p.Set(u"Core.IO.Certification.DebugCheck", u"TRUE");
  p.Set(u"Root", u"data:");
  TLConfigureCore(&p);
  EXPECT_EQ(kTLPanicCoreDump, TLGetPanicMode());
  ::testing::internal::CaptureStderr();
  TLTrace("probe");
  EXPECT_NE(std::string::npos, ::testing::internal::GetCapturedStderr().find("[TRACE] probe"));
  // The title policy is asked for, but the fake file system answers false, so the 3 from
  // Title.MaxRetry is not set; the line retry title 3 -1 is mode 3 with count -1 and comes from
  // Install.Retry.
  const std::vector<std::u16string> expected = {
      u"retry title 3 -1",     u"patches on",          u"alias map=data:/map", u"alias chr=data:/chr",
      u"alias chr=last wins",  u"patch data=patch:/data", u"retry dvd 1 5",    u"retry hdd 1 0",
      u"get retry title",      u"certification"};
  EXPECT_EQ(expected, fs.log);

  // Unknown mode texts keep the mode; an absent patch switch turns patches on.
  const tl_wchar* modes[] = {u"coredump", u"InvokeDebugger ", u""};
  // Mode names match exactly, so lower case or a trailing space leaves the CoreDump set earlier in
  // force.
  for (const tl_wchar* mode : modes) {
    TLSystemProperties q(TLGetSystemHeap());
    q.Set(u"Core.System.TLPanic.Mode", mode);
    q.Set(u"Core.IO.PatchSystem.Enabled", u"no");
    fs.log.clear();
    TLConfigureCore(&q);
    EXPECT_EQ(kTLPanicCoreDump, TLGetPanicMode());
    EXPECT_EQ(std::vector<std::u16string>{u"patches off"}, fs.log);
  }
  TLSystemProperties r(TLGetSystemHeap());
  r.Set(u"Core.System.TLPanic.Mode", u"ThrowException");
  TLConfigureCore(&r);
  EXPECT_EQ(kTLPanicThrowException, TLGetPanicMode());
  TLTraceSetEnabled(false);
  // The fake file system is a local, so it must be uninstalled before it is destroyed at the end
  // of this test.
  TLSY::TLSetRuntimeFileSystem(previous);
}

}  // namespace
