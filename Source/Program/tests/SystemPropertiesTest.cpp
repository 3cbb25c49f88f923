/*
 * Checks the system properties the game sets at start-up and what the engine then does with them.
 * The first test calls the hook directly on a property set of its own and compares the result with
 * a full table of keys and values. The second starts a whole runtime with a property file named on
 * its command line, and shows that the hook's return value decides whether that file is read. Its
 * fixture supplies a scratch folder and swaps the process-wide file system and device manager
 * around the test, so these have to be restored afterwards.
 */
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLRuntimeImpl.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/Program/ZarnSystemProperties.h"

namespace {

// Copies by data and size into a standard string, which the tests can compare with a u"" literal.
std::u16string Text(const TLSystemProperties::String& s) { return std::u16string(s.data(), s.size()); }

// One expected property. The values are kept as text, also for flags and numbers; the typed
// getters are tried on a few of them separately.
struct Default {
  const char16_t* key;
  const char16_t* value;
};

// Every key the game's hook writes, with its value.
const Default kDefaults[] = {
    {u"Core.System.TLTrace.Enabled", u"false"},
    {u"Core.System.TLAssert.Enabled", u"false"},
    {u"Core.Logging.Enabled", u"false"},
    {u"Core.IO.Alias.game", u"system:/"},
    {u"Core.IO.Alias.debug", u"game:/"},
    {u"Core.IO.Alias.dvdroot", u"game:/"},
    {u"Core.IO.Alias.capture", u"N:/ZARN/data/CAPTURE"},
    {u"Core.IO.Alias.interroot", u"N:/ZARN/data/INTERROOT_win32"},
    {u"Core.IO.Alias.model", u"dvdroot:/testdata"},
    {u"Core.IO.Alias.animation", u"dvdroot:/testdata"},
    {u"Core.IO.Alias.texture", u"dvdroot:/testdata"},
    {u"Core.IO.Alias.material", u"dvdroot:/testdata"},
    {u"Core.IO.Alias.loadlist", u"dvdroot:/testdata"},
    {u"Core.IO.Alias.shader", u"dvdbnd1:/shader"},
    {u"Core.IO.Alias.font", u"dvdbnd1:/font"},
    {u"Core.IO.Alias.msg", u"dvdbnd3:/msg"},
    {u"Core.IO.Alias.msgpatch", u"dvdbnd3:/msg"},
    {u"Core.IO.Alias.chr", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chrtpf", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chrflver", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chranibnd", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chrhkx", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chresd", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.chresdpatch", u"dvdbnd0:/chr"},
    {u"Core.IO.Alias.obj", u"dvdbnd1:/obj"},
    {u"Core.IO.Alias.objflver", u"dvdbnd1:/obj"},
    {u"Core.IO.Alias.objtpf", u"dvdbnd1:/obj"},
    {u"Core.IO.Alias.objhkx", u"dvdbnd1:/obj"},
    {u"Core.IO.Alias.objanibnd", u"dvdbnd1:/obj"},
    {u"Core.IO.Alias.item", u"dvdbnd0:/item"},
    {u"Core.IO.Alias.parts", u"dvdbnd1:/parts"},
    {u"Core.IO.Alias.map", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.mappatch", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.maptpf", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.mapflver", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.maphkx", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.navimesh", u"dvdbnd0:/map"},
    {u"Core.IO.Alias.remo", u"dvdbnd0:/remo"},
    {u"Core.IO.Alias.breakobj", u"dvdbnd0:/map/breakobj"},
    {u"Core.IO.Alias.msb", u"dvdbnd0:/map/mapstudio"},
    {u"Core.IO.Alias.mtd", u"dvdbnd1:/mtd"},
    {u"Core.IO.Alias.param", u"dvdbnd3:/param"},
    {u"Core.IO.Alias.parampatch", u"dvdbnd3:/param"},
    {u"Core.IO.Alias.paramdef", u"dvdbnd3:/paramdef"},
    {u"Core.IO.Alias.facegen", u"dvdbnd1:/facegen"},
    {u"Core.IO.Alias.movjp", u"dvdroot:/movjp"},
    {u"Core.IO.Alias.movna", u"dvdroot:/movna"},
    {u"Core.IO.Alias.moveu", u"dvdroot:/moveu"},
    {u"Core.IO.Alias.movww", u"dvdroot:/movww"},
    {u"Core.IO.Alias.sound", u"dvdbnd1:/sound"},
    {u"Core.IO.Alias.sndmap", u"dvdbnd1:/sound"},
    {u"Core.IO.Alias.sndchr", u"dvdbnd1:/sound"},
    {u"Core.IO.Alias.sndremo", u"dvdbnd1:/sound"},
    {u"Core.IO.Alias.fmod", u"dvdbnd1:/sound"},
    {u"Core.IO.Alias.other", u"dvdbnd1:/other"},
    {u"Core.IO.Alias.luascript", u"dvdbnd2:/script"},
    {u"Core.IO.Alias.luascriptpatch", u"dvdbnd2:/script"},
    {u"Core.IO.Alias.talkscript", u"dvdbnd2:/script/talk"},
    {u"Core.IO.Alias.talkscriptpatch", u"dvdbnd2:/script/talk"},
    {u"Core.IO.Alias.dbgscript", u"interroot:/script"},
    {u"Core.IO.Alias.dbgai", u"interroot:/script/ai"},
    {u"Core.IO.Alias.cap_param", u"capture:/param"},
    {u"Core.IO.Alias.cap_breakobj", u"capture:/breakobj"},
    {u"Core.IO.Alias.cap_scrshot", u"capture:/screenshot"},
    {u"Core.IO.Alias.cap_dbgrep", u"capture:/dbgreport"},
    {u"Core.IO.Alias.cap_mapstudio", u"capture:/mapstudio"},
    {u"Core.IO.Alias.cap_EnvLightMap", u"capture:/EnvLightMap"},
    {u"Core.IO.Alias.replay", u"capture:/Replay"},
    {u"Core.IO.Alias.config", u"dvdroot:/"},
    {u"Core.IO.Alias.qfx", u"interroot:/sfx/effects"},
    {u"Core.IO.Alias.qfxlua", u"interroot:/sfx/lua"},
    {u"Core.IO.Alias.qfxbnd", u"dvdbnd0:/sfx"},
    {u"Core.IO.Alias.qfxbndpatch", u"dvdbnd0:/sfx"},
    {u"Core.IO.Alias.qfxmodel", u"interroot:/sfx/model"},
    {u"Core.IO.Alias.qfxtex", u"interroot:/sfx/tex"},
    {u"Core.IO.Alias.qfxdebug", u"interroot:/sfx/debug"},
    {u"Core.IO.Alias.menutexture", u"dvdbnd1:/menu"},
    {u"Core.IO.Alias.menutexpatch", u"dvdbnd1:/menu"},
    {u"Core.IO.Alias.menuesd", u"dvdbnd1:/menu"},
    {u"Core.IO.Alias.event", u"dvdbnd2:/event"},
    {u"Core.IO.Alias.eventpatch", u"dvdbnd2:/event"},
    {u"Core.IO.Alias.cap_event", u"capture:/event"},
    {u"Core.IO.Alias.fmod_dlc", u"fmod:/"},
    {u"Core.IO.Alias.sound_dlc", u"sound:/"},
    {u"Core.IO.Alias.sndmap_dlc", u"sndmap:/"},
    {u"Core.IO.Alias.sndchr_dlc", u"sndchr:/"},
    {u"Core.IO.Alias.sndremo_dlc", u"sndremo:/"},
    {u"Core.IO.Alias.maptpf_dlc", u"maptpf:/"},
    {u"Core.IO.Alias.map_dlc", u"map:/"},
    {u"Core.IO.Alias.mtd_dlc", u"mtd:/"},
    {u"Core.IO.Alias.remobnd_dlc", u"remo:/"},
    {u"Core.IO.Alias.menu", u"dvdbnd1:/menu"},
    {u"Core.IO.Alias.menutex_dlc", u"menutexture:/"},
    {u"Core.IO.Alias.menuesd_dlc", u"menuesd:/"},
    {u"Core.IO.Alias.other_dlc", u"other:/"},
    {u"Core.IO.Alias.chranibnd_dlc", u"chranibnd:/"},
    {u"Core.IO.Alias.breakobj_dlc", u"breakobj:/"},
    {u"Core.IO.Cache.AutoMount", u"true"},
    {u"Core.IO.Cache.ClearOnMount", u"true"},
    {u"Xenon.IO.FileSystem.BufferSize", u"4194304"},
    {u"Xenon.IO.CacheDrive.ClusterSize", u"65536"},
    {u"Xenon.IO.CacheDrive.MemorySize", u"65536"},
    {u"Core.IO.PatchSystem.Enabled", u"false"},
    {u"Core.IO.Install.AutoMount", u"false"},
    {u"Core.IO.Install.Retry", u"true"},
    {u"Core.IO.Title.MaxRetry", u"-1"},
    {u"Core.IO.Certification.DebugCheck", u"false"},
    {u"Core.System.Debugger.Enabled", u"false"},
    {u"PS3.SPURS.MaxUsableSpu", u"5"},
    {u"PS3.SPURS.ThreadGroupPriority", u"250"},
    {u"Core.Resource.FileLoaderTempHeapSize", u"4096"},
    {u"Core.Resource.PostProcessorTempHeapSize", u"4096"},
    {u"Core.Logging.BackgroundStrategy.TempHeapSize", u"4096"},
    {u"SaveLoad2.TempHeapSize", u"4096"},
    {u"Wickerline2.MainThread.TempHeapSize", u"16384"},
    {u"Wickerline2.EventThread.TempHeapSize", u"8192"},
    {u"Wickerline2.SurveillanceThread.TempHeapSize", u"32768"},
    {u"PS3.PARAM.FSO.Rewrite", u"false"},
    {u"PS3.Title.ID", u"BLES08823"},
    {u"PS3.Title.Version", u"01.09"},
    {u"PS3.Title.Name", u"GLOAMWARD"},
    {u"SaveLoad2.Title.EncryptionKey", u"7D1C4A9E02B6F3585E8A0C7B1D4F2E96"},
    {u"Core.Resource.MaxFileLoadNum", u"128"},
    {u"Core.Resource.WorkBufferNum", u"4"},
    {u"Core.Resource.UseSystemCache", u"true"},
    {u"Core.Resource.SystemCacheSubDirNum", u"37"},
    {u"Core.Resource.CacheType", u"1"},
    {u"Ext.UserInput.CooperativeLevel.SetForeGround.Keyboard", u"true"},
};

// The table and the hook have to change together: a missing key, a changed value and an extra key
// each fail this test.
TEST(SystemPropertiesTest, TheHookWritesEveryDefault) {
  TLSystemProperties props(TLGetSystemHeap());
  // A value already present under one of the hook's keys must give way, and the table expects
  // dvdbnd0:/chr for this one. The language key below is not in the table and only has to survive,
  // which the count confirms.
  props.Set(u"Core.IO.Alias.chr", u"somewhere else");  // replaced
  props.Set(u"Core.System.Language", u"Japanese");      // left alone
  // The result 1 is part of the contract with the runtime. ReadTheFileAsWell below returns 2
  // instead, and there the property file gets read.
  EXPECT_EQ(1, NS_ZARN::ZarnSystemPropertiesHook(&props, TLGetSystemHeap()));
  for (const Default& d : kDefaults) {
    // Narrows the key one character at a time for the trace, which is enough because the keys are
    // plain ASCII.
    SCOPED_TRACE(std::string(d.key, d.key + std::char_traits<char16_t>::length(d.key)));
    // The fallback is a text that no row uses, so a missing key shows up as <absent> and can be
    // told from a wrong value.
    EXPECT_EQ(d.value, Text(props.GetString(d.key, u"<absent>")));
  }
  // The extra one is the language property set above. The loop alone would not notice a key that
  // the hook writes and the table lacks; the count does. It also fails if a key is listed twice in
  // the table, since a property set holds a key once.
  EXPECT_EQ(sizeof(kDefaults) / sizeof(kDefaults[0]) + 1, props.Count());
  // The fallback is true, the opposite of the stored value, so a false here must come from the
  // property itself. The numbers below use 0 as their fallback for the same reason.
  for (const char16_t* flag : {u"Core.System.TLAssert.Enabled", u"Core.System.TLTrace.Enabled", u"Core.Logging.Enabled"})
    EXPECT_FALSE(props.GetBool(flag, true));
  EXPECT_EQ(128, props.GetInt(u"Core.Resource.MaxFileLoadNum", 0));
  EXPECT_EQ(-1, props.GetInt(u"Core.IO.Title.MaxRetry", 0));
}

// Start-up through a runtime of the test's own with the game's hook, the property file
// beside a program in a scratch folder.
class RuntimeStartTest : public ::testing::Test {
 protected:
  // Builds a start-up environment in a new folder, so that the test neither depends on files of
  // the machine nor leaves any behind.
  void SetUp() override {
    // A writable array and not a pointer to a literal, because mkdtemp replaces the six X
    // characters in place.
    char pattern[] = "/tmp/gw-sysprop-XXXXXX";
    ASSERT_NE(nullptr, mkdtemp(pattern));
    root_ = pattern;
    // The device manager is shared by the whole process. Dropping it here and again in TearDown
    // keeps aliases from passing between this test and the others.
    TLDestroyFileDeviceManager();
    // The setter returns the file system that was in use, which TearDown needs to put back.
    previous_ = TLSY::TLSetRuntimeFileSystem(TLSY::TLGetEngineRuntimeFileSystem());
    // The first line competes with a default of the hook, the second adds a key the hook does not
    // write, so the test can tell both an override and a plain read. The stream is a temporary: it
    // is closed at the end of this statement, and the text is on disk before a runtime starts.
    std::ofstream(root_ + "/named.properties") << "Core.IO.Alias.chr = elsewhere:/chr\nFromFile = yes\n";
  }
  // Puts back the earlier file system before the device manager is dropped, so a manager made
  // later starts out with the restored one in place.
  void TearDown() override {
    TLSY::TLSetRuntimeFileSystem(previous_);
    TLDestroyFileDeviceManager();
    (void)!system(("rm -rf '" + root_ + "'").c_str());
  }
  // Turns a name in the scratch folder into the Windows form the runtime expects, with Z: standing
  // for the root of the host's file system. With a root of /tmp/gw-sysprop-ab12cd, the name
  // gloamward becomes Z:\tmp\gw-sysprop-ab12cd\gloamward. Characters are widened one by one, so
  // names have to be ASCII.
  std::u16string Z(const std::string& name) const {
    std::u16string w = u"Z:";
    for (char c : root_ + "/" + name) w.push_back(c == '/' ? u'\\' : static_cast<char16_t>(c));
    return w;
  }
  // Resolves a path through the aliases of the current device manager. It gives useful answers
  // only between StartupWide and Finalize, when the properties have been turned into aliases.
  std::u16string Expand(const char16_t* path) const {
    TLIO::TLWString text = TLIO::TLMakeWString(path, TLGetSystemHeap());
    // The expansion rewrites the string in place, hence the working copy made from the constant
    // path.
    TLGetFileDeviceManager()->ExpandAliases(text, false);
    return std::u16string(text.data(), text.size());
  }

  // The scratch folder in the host's form, with forward slashes and none at the end.
  std::string root_;
  TLSY::TLRuntimeFileSystem* previous_ = nullptr;
};

// A hook that differs from the game's in its result: it writes the same defaults, then returns 2
// to have the named file read on top of them.
tl_int32 ReadTheFileAsWell(TLSystemProperties* properties, TLKR::TLAllocator* heap) {
  NS_ZARN::ZarnSetSystemPropertyDefaults(properties);
  (void)heap;
  return 2;
}

TEST_F(RuntimeStartTest, TheNamedPropertyFileIsNotRead) {
  // No such program is created. Its path still matters, because the folder it names is where
  // system:/ is expected to lead.
  const std::u16string program = Z("gloamward");
  const std::u16string file = Z("named.properties");
  // Holds bare pointers into the two strings above, which therefore have to live as long as the
  // array is used, through both start-ups.
  const tl_wchar* args[] = {program.c_str(), u"--TLsysprop", file.c_str()};

  // The program's hook is the game's: the file is skipped.
  TLSY::TLRuntimeImpl runtime(&TLSystemPropertyDefaultsHook);
  runtime.StartupWide(3, args);
  TLSystemProperties* p = runtime.GetSystemProperties();
  EXPECT_EQ(u"dvdbnd0:/chr", Text(p->GetString(u"Core.IO.Alias.chr", u"")));
  // Nothing but the file could supply this key, so its absence proves that the file was skipped,
  // and not merely overruled by the defaults.
  EXPECT_FALSE(p->Contains(p->MakeString(u"FromFile")));
  EXPECT_FALSE(p->GetBool(u"Core.System.TLAssert.Enabled", true));
  // The aliases reach the file system: a character file lies in dvdbnd0, and the
  // archives' folder is the engine's system folder.
  EXPECT_EQ(u"dvdbnd0:/chr/c0001.chrbnd.dcx", Expand(u"chr:/c0001.chrbnd.dcx"));
  // dvdroot leads to game:/ and game to system:/, so the expansion has to follow more than one
  // alias to get here. The next line fixes where the chain ends: the program's own folder.
  EXPECT_EQ(Expand(u"system:/dvdbnd0.bhd5"), Expand(u"dvdroot:/dvdbnd0.bhd5"));
  EXPECT_EQ(Z("dvdbnd0.bhd5"), Expand(u"dvdroot:/dvdbnd0.bhd5"));
  // The first runtime is finished before the second one starts, so the two are not up at the same
  // time.
  runtime.Finalize();

  // The same file is read by a hook that asks for it.
  TLSY::TLRuntimeImpl reading(&ReadTheFileAsWell);
  // The arguments are the same as before, which leaves the hook as the only difference between the
  // two runs.
  reading.StartupWide(3, args);
  EXPECT_TRUE(reading.GetSystemProperties()->GetBool(u"FromFile", false));
  // The file is applied after the hook, so its value replaces the default dvdbnd0:/chr.
  EXPECT_EQ(u"elsewhere:/chr", Text(reading.GetSystemProperties()->GetString(u"Core.IO.Alias.chr", u"")));
  reading.Finalize();
}

}  // namespace
