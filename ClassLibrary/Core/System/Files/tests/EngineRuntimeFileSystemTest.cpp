/*
 * Exercises the engine file system as the runtime sees it: property files reached through aliases,
 * the text format carried by memory streams, and a start-up that finds its files beside the
 * program. The fixture installs the engine instance for each test and puts the previous one back
 * afterwards. It also destroys the file device manager on both sides, so that no test works with
 * one left by another.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Platform/Win32/Win32Locale.h"

namespace {

std::u16string Text(const TLSystemProperties::String& s) { return std::u16string(s.data(), s.size()); }

// A scratch folder of the test's own, seen as "Z:\...".
class EngineFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    TLDestroyFileDeviceManager();
    previous_ = TLSY::TLSetRuntimeFileSystem(TLSY::TLGetEngineRuntimeFileSystem());
  }
  void TearDown() override {
    TLSY::TLSetRuntimeFileSystem(previous_);
    TLDestroyFileDeviceManager();
  }
  void Write(const std::string& name, const std::string& bytes) { gwtest::WriteFile(scratch_.Path(name), bytes); }
  std::u16string Z(const std::string& name) const { return scratch_.Z(name); }

  gwtest::ScratchFolder scratch_{"gw-rt-files"};
  // What SetUp replaced, held only so that TearDown can restore it.
  TLSY::TLRuntimeFileSystem* previous_ = nullptr;
};

TEST_F(EngineFiles, PropertyFilesLoadWithAndWithoutOverwriting) {
  // The two lines end differently, and the value "from file" must come back without the carriage
  // return.
  Write("a.properties", "Key = from file\r\nOther = 2\n");
  ASSERT_TRUE(TLSetFileAlias(u"cfg", Z("").c_str()));
  TLSY::TLRuntimeFileSystem* fs = TLSY::TLGetEngineRuntimeFileSystem();
  TLSystemProperties props(TLGetSystemHeap());
  props.Set(u"Key", u"built-in");
  EXPECT_TRUE(fs->LoadPropertyFile(u"cfg:/a.properties", &props, false));
  EXPECT_EQ(u"built-in", Text(props.GetString(u"Key", u"")));
  // Without overwriting, a key that was absent is still added; only the existing Key keeps its
  // value.
  EXPECT_EQ(2, props.GetInt(u"Other", 0));
  EXPECT_TRUE(fs->LoadPropertyFile(u"cfg:/a.properties", &props, true));
  EXPECT_EQ(u"from file", Text(props.GetString(u"Key", u"")));
  EXPECT_FALSE(fs->LoadPropertyFile(u"cfg:/missing.properties", &props, true));
  // Key and Other: loading the file twice made no duplicates, and the missing file added nothing.
  EXPECT_EQ(2u, props.Count());
}

TEST_F(EngineFiles, StreamsCarryTheTextFormat) {
  TLSystemProperties props(TLGetSystemHeap());
  props.Set(u"b", u"2");
  props.Set(u"a", u"1");
  // Zero-filled, because the comparison and strlen below rely on a terminator after the 16 bytes
  // of text.
  char buffer[64] = {};
  TLIO::TLMemoryOutputStream out(buffer, sizeof(buffer));
  out.Seek(0, 0);
  EXPECT_TRUE(props.SaveToStream(&out, kTLTextEncodingShiftJis));
  // The keys come out as a, then b, although b was set first.
  EXPECT_STREQ("a\t = \t1\nb\t = \t2\n", buffer);
  TLIO::TLMemoryInputStream in(buffer, static_cast<tl_uint32>(std::strlen(buffer)));
  TLSystemProperties copy(TLGetSystemHeap());
  EXPECT_TRUE(copy.LoadFromStream(&in, kTLTextEncodingShiftJis, true));
  EXPECT_EQ(u"2", Text(copy.GetString(u"b", u"")));
  EXPECT_EQ(2u, copy.Count());
}

// Supplies the built-in Kept that the files compete with in the two start-ups below.
tl_int32 AnswerTwo(TLSystemProperties* properties, TLKR::TLAllocator*) {
  properties->Set(u"Kept", u"built-in");
  return 2;
}

TEST_F(EngineFiles, StartUpReadsTheFilesBesideTheProgram) {
  // The second property names a further file through the system alias and asks for no overwriting,
  // so more.properties may add More but must not replace Kept.
  Write("system.properties",
        "Kept = main\n"
        "Core.System.AdditionalProperty.1 = nooverwrite system:/more.properties\n");
  Write("more.properties", "Kept = more\nMore = yes\n");
  Win32SetDefaultLocaleOverride(0x0411);
  TLSY::TLRuntimeImpl runtime(&AnswerTwo);
  // No file of this name is written; the path only tells the runtime which folder to use. The
  // string must outlive both start-ups, since the argument arrays point into it.
  const std::u16string program = Z("gloamward");
  const tl_wchar* args[] = {program.c_str()};
  runtime.StartupWide(1, args);
  TLSystemProperties* p = runtime.GetSystemProperties();
  // The main file replaced "built-in", and the additional file did not replace "main" with "more".
  EXPECT_EQ(u"main", Text(p->GetString(u"Kept", u"")));
  EXPECT_TRUE(p->GetBool(u"More", false));
  runtime.Finalize();
  Win32SetDefaultLocaleOverride(0);

  // With --TLsysprop_nooverwrite the built-in value stays.
  TLSY::TLRuntimeImpl second(&AnswerTwo);
  const tl_wchar* keep[] = {program.c_str(), u"--TLsysprop_nooverwrite"};
  second.StartupWide(2, keep);
  EXPECT_EQ(u"built-in", Text(second.GetSystemProperties()->GetString(u"Kept", u"")));
  second.Finalize();
}

}  // namespace
