// Program entry: the platform services, the engine runtime from the command line, the
// game window, the managers, the frame loop and the shutdown.
//
// The options are those of ProgramOptions.cpp (`gloamward --help` prints them); the
// harness (input script, report, start-up checks) runs in the frame loop's hooks, the
// scripted input through Source/Harness/GloamwardInputScript.h, the title's load slot and
// answered dialogs through Source/Harness/GloamwardStartChoices.h. SIGINT
// or SIGTERM closes the window at the next frame and the program shuts down as usual,
// ending with the exit code 128 + the signal's number; a second signal ends it at once.
// A lost connection to the display (the X server gone under the window) closes the window
// too; the program shuts down as usual and ends with the exit code 1.
//
// The wiring: every family's links are filled from the one list of ProgramLinks.cpp at the
// start, and a link a running family needs but nobody filled is an error naming it (exit
// code 1) before the first frame.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include <unistd.h>

#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLConfigureCore.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Platform/D3D9/D3D9Local.h"
#include "Platform/Input/XInput.h"
#include "Platform/Win32/Win32HostPath.h"
#include "Platform/Win32/Win32Utf8.h"
#include "Platform/Window/Win32Window.h"
#include "Source/Fx/ZarnFxLibrary.h"
#include "Source/ChrModel/ChrBodyModels.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Map/MapName.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgLogo.h"
#include "Source/Program/FrameClock.h"
#include "Source/Program/GloamwardEffectsLinks.h"
#include "Source/Harness/GloamwardHarness.h"
#include "Source/Harness/GloamwardInputScript.h"
#include "Source/Harness/GloamwardStartChoices.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Program/ProgramOptions.h"
#include "Source/Program/GloamwardSaveNotices.h"
#include "Source/SaveLoad/ZarnSaveLoadMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/ZarnTitle.h"
#include "Source/Program/ZarnWindow.h"
#include "Source/Task/DebugSteps/DbgMenuStep.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStep.h"
#include "Source/Task/SysStep.h"
#include "Source/Task/TitleStep_forWin32.h"

namespace {

const char* GetEnvironment(const char* name) { return std::getenv(name); }

// The run's harness: the report's path and the window the input script's keys go to.
std::string g_reportPath;
NS_ZARN::ZarnWindow* g_window = nullptr;
bool g_startupFailed = false;
// "--map": the map chosen once the title is reached (empty: none, or already chosen).
std::u16string g_startMap;

// "--map" named a map whose layout the mounted archives do not hold (exit code 2).
bool g_unknownStartMap = false;
// A condition of the input script named a report path the report has no field for (exit
// code 2).
bool g_unknownReportPath = false;
// A condition of the input script did not come true within its frames (exit code 3).
bool g_conditionFailed = false;

// Whether the mounted archives hold the --map map's layout, which its visit loads first.
bool StartMapExists() {
  const std::u16string path = u"map:/MapStudio/" + g_startMap + u".msb";
  TLIO::TLFileHandle file(path.c_str(), TLGetDefaultHeap(), 0, false);
  return file.IsOpen();
}

// Once the title stands at its menu, chooses the --map map as the title's own choice would.
void ChooseStartMap() {
  if (g_startMap.empty()) return;
  const NS_ZARN::ZarnSystem* system = NS_ZARN::ZarnSystem::GetInstance();
  NS_ZARN::TaskItem* root = system ? system->GetRootItem() : nullptr;
  NS_ZARN::TaskItem* item = root ? static_cast<NS_ZARN::SysStep*>(root->GetTask())->GetTitleItem() : nullptr;
  if (!item || item->GetTask()->GetRuntimeClass() != NS_ZARN::TitleStep_forWin32::GetRuntimeClassStatic()) return;
  auto* title = static_cast<NS_ZARN::TitleStep_forWin32*>(item->GetTask());
  const char* state = NS_ZARN::TitleStep_forWin32::GetStateName(title->GetState());
  NS_ZARN::InGameStep* game = title->GetInGameStep();
  if (!game || !state || std::strcmp(state, "STEP_NO_Title") != 0) return;
  // The debug start's character ("Game.InitEquipParamId", row 9000 by default).
  if (g_startMap.size() < static_cast<size_t>(NS_ZARN::kMapNameLength)) return;
  NS_ZARN::StartDebugCharacter();
  // The flow plays it as the title's own choice would, and waits for the game to end.
  if (!title->PlayMapFromTitle(static_cast<tl_int32>(NS_ZARN::MapIdFromMapName(g_startMap.c_str())))) return;
  g_startMap.clear();
}

// Loads the --TLsysprop file into the system properties (the built-in ones stay where
// --TLsysprop_nooverwrite asks); false when it cannot be opened. The runtime's start-up
// has configured the file aliases already, so the aliases are configured again: a folder
// alias the file names ("Core.IO.Alias.replay") takes effect.
bool LoadSystemPropertyFile(const std::string& path, bool noOverwrite, TLSystemProperties* properties) {
  TLSY::TLRuntimeFileSystem* files = TLSY::TLGetRuntimeFileSystem();
  if (!files) return false;
  std::u16string wide(path.begin(), path.end());
  if (!files->LoadPropertyFile(wide.c_str(), properties, !noOverwrite)) return false;
  TLConfigureFileAliases(properties);
  return true;
}

void WriteReport() {
  if (g_reportPath.empty()) return;
  std::string why;
  if (!NS_ZARN::WriteProgramReport(g_reportPath, &why)) std::fprintf(stderr, "gloamward: report %s\n", why.c_str());
}

// A known folder of the window's (a Windows path) as the host's path; empty when unknown.
std::string HostFolder(const tl_wchar* folder) {
  std::string host;
  if (!folder || !folder[0] || !Win32ToHostPath(folder, &host)) return std::string();
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

// The saves folder as the saves go there, with the user's level (the online name the
// title's storage selection reads, the first user's "User.G4W.OnlineName"), made now as
// the first save would make it.
void MakeSaveFolder(TLString& folder) {
  tl_wchar name[16] = {};
  NS_ZARN::ReadFirstUserOnlineName(name);
  NS_ZARN::ZarnTitle::GetSaveFolderFor(name, folder);
}

// A folder as the player knows it, also one whose path is too long for the system's calls
// (shown as the host would name it).
std::string ShownFolder(const tl_wchar* folder) {
  std::string host = HostFolder(folder);
  if (!host.empty() || !folder || !folder[0]) return host;
  host = Win32Utf16ToUtf8(folder);
  if (host.size() >= 2 && host[1] == ':') host.erase(0, 2);
  for (char& c : host) {
    if (c == '\\') c = '/';
  }
  while (host.size() > 1 && host.back() == '/') host.pop_back();
  return host;
}

// The one line a plain run prints at its start: where the settings file and the saves
// are (the window found the folders when it was made, before the first frame).
void TellWhereFilesAreKept() {
  const std::string settings = HostFolder(NS_ZARN::ZarnTitle::GetLocalAppDataFolder());
  TLString folder;
  if (NS_ZARN::ZarnTitle::GetDocumentsFolder()[0]) MakeSaveFolder(folder);
  const std::string saves = HostFolder(folder.c_str());
  std::printf("gloamward: settings in %s, saves in %s\n",
              settings.empty() ? "(no settings folder)" : (settings + "/OSTR/Gloamward/Gloamward.ini").c_str(),
              saves.empty() ? "(no save folder)" : (saves + "/").c_str());
  std::fflush(stdout);
}

// A settings or saves folder that cannot be made: said once at the start, with the level
// that could not be made and why (the settings file asked for its folder as the game
// started; the saves folder is made now, as the first save would make it).
void TellFolderFailures() {
  TLString folder;
  MakeSaveFolder(folder);
  using NS_ZARN::ZarnTitle::KnownFolder;
  const struct {
    KnownFolder which;
    const char* name;
    const char* effect;
  } kinds[] = {{KnownFolder::kSettings, "settings", "the settings are not kept"},
               {KnownFolder::kSaves, "saves", "the game cannot save"}};
  for (const auto& kind : kinds) {
    TLString level;
    tl_uint32 error = 0;
    if (!NS_ZARN::ZarnTitle::GetFolderFailure(kind.which, &folder, &level, &error)) continue;
    const std::string host = ShownFolder(folder.c_str()), at = ShownFolder(level.c_str());
    if (error == NS_ZARN::ZarnTitle::kFolderNotNamed) {
      std::fprintf(stderr, "gloamward: the %s folder cannot be made (%s); %s\n", kind.name,
                   NS_ZARN::ZarnTitle::DescribeFolderError(error), kind.effect);
      continue;
    }
    std::fprintf(stderr, "gloamward: the %s folder %s cannot be made (%s: %s); %s\n", kind.name,
                 host.empty() ? "(unknown)" : host.c_str(), at.empty() ? "(unknown)" : at.c_str(),
                 NS_ZARN::ZarnTitle::DescribeFolderError(error), kind.effect);
  }
  std::fflush(stderr);
}

bool OnFrameStart(tl_int32 frame) {
  if (frame == 1 && NS_ZARN::ZarnSystem::GetArchiveMountFailures() > 0) {
    std::fprintf(stderr, "gloamward: the game cannot start: %d of 4 game archives are missing or damaged\n",
                 static_cast<int>(NS_ZARN::ZarnSystem::GetArchiveMountFailures()));
    g_startupFailed = true;
    return false;
  }
  if (frame == 1 && !g_startMap.empty() && !StartMapExists()) {
    std::fprintf(stderr, "gloamward: --map %s: the game archives hold no such map\n",
                 std::string(g_startMap.begin(), g_startMap.end()).c_str());
    g_startupFailed = true;
    g_unknownStartMap = true;
    return false;
  }
  if (frame == 1) {
    TellWhereFilesAreKept();
    TellFolderFailures();
    NS_ZARN::TellLastRunLosses();
  }
  NS_ZARN::TellPlaySaveFailures();
  if (frame == 1 && !NS_ZARN::GloamwardCheckInputScriptPaths()) {
    g_startupFailed = true;
    g_unknownReportPath = true;
    return false;
  }
  ChooseStartMap();
  NS_ZARN::GloamwardChooseLoadSlot(!g_startMap.empty());
  NS_ZARN::GloamwardAnswerShownDialog(frame, !g_startMap.empty());
  NS_ZARN::GloamwardTellDebugSelectionShown(frame);
  NS_ZARN::RunReportFrameObservers(frame);
  if (NS_ZARN::GloamwardHasInputScript()) {
    void* sdl = g_window ? WindowLocalGetSdlWindow(static_cast<HWND>(g_window->GetWindowHandle())) : nullptr;
    if (!NS_ZARN::GloamwardPlayInputScript(frame, sdl)) {
      g_conditionFailed = true;
      return false;
    }
  }
  return true;
}

// A headless run's frames are unpaced; GW_HEADLESS_FRAME_MS gives them a least length
// (for the tests, whose frame counts were measured on frames that took that long or
// longer: what loads, saves or plays on its own thread by the clock then lands in about the
// same frame however fast the frames themselves are). Under the fixed-step clock it keeps
// the game's time from running ahead of the wall clock's, which the network's time-outs
// towards another instance go by.
int g_frameFloorMs = 0;
double g_lastFrameEnd = 0.0;  // seconds of the monotonic clock; 0 before the first frame

// The least frame length of GW_HEADLESS_FRAME_MS: 0 when unset; -1 when it is not a whole
// number of milliseconds from 0 to 100.
int FrameFloorSetting() {
  const char* text = std::getenv("GW_HEADLESS_FRAME_MS");
  if (!text || !*text) return 0;
  char* end = nullptr;
  errno = 0;
  const long value = std::strtol(text, &end, 10);
  if (errno != 0 || *end != '\0' || value < 0 || value > 100) return -1;
  return static_cast<int>(value);
}

void OnFrameEnd(tl_int32 frame) {
  NS_ZARN::GloamwardHarnessFrameEnd(frame);
  if (g_frameFloorMs <= 0) return;
  const double now = NS_ZARN::GloamwardMonotonicSeconds();
  const double left = g_lastFrameEnd + g_frameFloorMs / 1000.0 - now;
  if (g_lastFrameEnd > 0.0 && left > 0.0) {
    // At most 100 ms: the wait ends well before a quit could be missed.
    timespec wait;
    wait.tv_sec = 0;
    wait.tv_nsec = static_cast<long>(left * 1e9);
    while (nanosleep(&wait, &wait) != 0 && errno == EINTR) {
    }
  }
  g_lastFrameEnd = NS_ZARN::GloamwardMonotonicSeconds();
}

void OnLastFrameDone(tl_int32) { WriteReport(); }

bool EndsHere(tl_int32) { return NS_ZARN::GloamwardInputScriptEnded(); }

const NS_ZARN::ZarnSystem::RunHooks kRunHooks = {&OnFrameStart, &OnFrameEnd, &OnLastFrameDone, &EndsHere};

constexpr int kDisplayLossDeadlineSeconds = 45;

NS_ZARN::Task* MakeDebugMenu() { return new (TLGetDefaultHeap()) NS_ZARN::DbgMenuStep(); }

// Prints a property's expanded value (UTF-16, shown as ASCII; others as '?').
void PrintProperty(TLSystemProperties* properties, const tl_wchar* key, const char* label) {
  const TLTX::TLString value = properties->GetString(key, u"");
  std::string text;
  for (tl_wchar c : value) text += c < 0x80 ? static_cast<char>(c) : '?';
  NS_ZARN::ProgramSay("gloamward: %s %s\n", label, text.c_str());
}

}  // namespace

int main(int argc, char** argv) {
  NS_ZARN::ProgramOptions options;
  std::string error;
  switch (NS_ZARN::ParseProgramOptions(argc, argv, options, &error, &GetEnvironment)) {
    case NS_ZARN::ProgramParse::kHelp:
      std::fputs(NS_ZARN::ProgramUsage().c_str(), stdout);
      return 0;
    case NS_ZARN::ProgramParse::kError:
      std::fprintf(stderr, "gloamward: %s\n", error.c_str());
      return 2;
    case NS_ZARN::ProgramParse::kRun: break;
  }
  // Every family's links, from the program's one list; a link a running family needs that
  // is not installed stops the program here, before anything starts.
  if (!NS_ZARN::InstallProgramLinks(NS_ZARN::GetProgramLinks())) return 1;
  NS_ZARN::InstallHarnessLinks();
  // A script that cannot be read stops the program before anything starts.
  int scriptClock = 0;
  if (!options.inputScript.empty() && !NS_ZARN::GloamwardLoadInputScript(options.inputScript, &scriptClock, &error)) {
    std::fprintf(stderr, "gloamward: %s\n", error.c_str());
    return 2;
  }
  g_reportPath = options.report;
  NS_ZARN::SetProgramReportAsked(!g_reportPath.empty());
  NS_ZARN::SetProgramVerbose(options.verbose);
  // The shutdown measures itself for the verbose lines only when they or the report are asked for.
  NS_ZARN::ZarnSystem::SetShutdownMeasured(options.verbose || !g_reportPath.empty());
  NS_ZARN::SetProgramProbes(options.probes);
  for (const NS_ZARN::ProgramOptions::Screenshot& shot : options.screenshots) {
    NS_ZARN::GloamwardAddScreenshot(shot.frame, shot.file.c_str());
  }
  for (const NS_ZARN::ProgramOptions::FadeRequest& fade : options.fades) {
    NS_ZARN::GloamwardAddFade(fade.frame, fade.layer, fade.colour, fade.seconds);
  }
  for (const NS_ZARN::ProgramOptions::MenuStateRequest& request : options.menuStates) {
    NS_ZARN::GloamwardAddMenuState(request.frame, request.state, request.value);
  }
  for (const NS_ZARN::ProgramOptions::HitRequest& hit : options.hits) {
    NS_ZARN::GloamwardAddHit(hit.frame, hit.name.c_str(), hit.onPlayer);
  }
  for (const NS_ZARN::ProgramOptions::BlowRequest& blow : options.blows) {
    NS_ZARN::GloamwardAddBlowOnPlayer(blow.frame, blow.name.c_str(), blow.effectId);
  }
  NS_ZARN::GloamwardSetLoadSlot(options.loadSlot);
  NS_ZARN::GetChrBodyModels().SetHidden(options.hideCharacters);
  for (const NS_ZARN::ProgramOptions::FrameReport& report : options.frameReports) {
    NS_ZARN::GloamwardAddFrameReport(report.frame, report.file.c_str());
  }
  g_startMap.assign(options.map.begin(), options.map.end());
  if (options.skipLogos) NS_ZARN::ZarnMenuDlgLogo::SetDefaultTimes(0.0f, 0.0f);
  NS_ZARN::GloamwardSetAnswerDialogs(options.answerDialogs, options.answerDialogsUntil,
                                     !options.map.empty() && !options.answerDialogs);

  const int frameFloor = FrameFloorSetting();
  if (frameFloor < 0) {
    std::fprintf(stderr, "gloamward: GW_HEADLESS_FRAME_MS must be a whole number of milliseconds from 0 to 100\n");
    return 2;
  }
  // The fixed-step clock: each frame's game time is one step, and a frame ends once its
  // loads have landed; a least frame length is then only asked for where the run meets
  // another instance over the network.
  const bool fixedStep = NS_ZARN::UsesFixedStep(options, scriptClock);
  // On the wall clock the frames whose draws are held keep a window's pace: their game time
  // is what a player's frames would have.
  NS_ZARN::GloamwardDrawOnlyBeforeShots(options.drawBeforeShots, fixedStep);
  if (fixedStep) NS_ZARN::FrameClock::Start(NS_ZARN::ZarnSystem::kFrameTime);
  if (options.headless) g_frameFloorMs = frameFloor;

  NS_ZARN::ZarnSystem::InstallQuitSignals();
  WindowLocalSetHeadless(options.headless);
  // A stop after a lost display takes a second or so; one that never comes (a thread held
  // in Xlib) is cut short.
  WindowLocalSetDisplayLossDeadline(kDisplayLossDeadlineSeconds);
  XInputLocalSetHeadless(options.headless);
  // The game draws with OpenGL (memory only where no context can be made, or where
  // GW_D3D9_RENDERER says "memory").
  D3D9LocalSetDefaultRenderer(D3D9LocalRenderer::kOpenGl);
  // The device's call log and recorded draws are the tests' views; kept, they would grow
  // by every call of every frame.
  D3D9LocalSetRecording(false);
  NS_ZARN::ZarnSystem::StartPlatform();
  TLSY::TLInstallEngineRuntimeFileSystem();
  TLRuntimeStartupFromProcessCommandLine();
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime->GetSystemProperties();
  if (!options.systemPropertyFile.empty() &&
      !LoadSystemPropertyFile(options.systemPropertyFile, options.systemPropertyNoOverwrite, properties)) {
    std::fprintf(stderr, "gloamward: system-property file %s (--TLsysprop): cannot be opened or read\n",
                 options.systemPropertyFile.c_str());
    WriteReport();
    std::exit(1);
  }
  const bool debugMenu = options.debugMenu || properties->GetBool(u"Gloamward.DebugMenu", false);
  // The flip gammas the run keeps (2.2, the graphics manager's own, where one is not given).
  const float sourceGamma = properties->GetFloat(u"Gloamward.SourceGamma", 0.0f);
  const float displayGamma = properties->GetFloat(u"Gloamward.DisplayGamma", 0.0f);
  if (sourceGamma > 0.0f || displayGamma > 0.0f) {
    const float s = sourceGamma > 0.0f ? sourceGamma : 2.2f, d = displayGamma > 0.0f ? displayGamma : 2.2f;
    const float gammas[6] = {s, s, s, d, d, d};
    NS_ZARN::GloamwardSetFlipGammas(gammas);
  }
  if (debugMenu) NS_ZARN::SysStep::SetTitleLineMaker(&MakeDebugMenu);
  NS_ZARN::ZarnSystem::SetRunHooks(&kRunHooks);

  NS_ZARN::ProgramSay("gloamward: engine start (%s)\n", options.headless ? "headless" : "windowed");
  std::string version;
  for (const tl_wchar* p = runtime->GetVersionString(); *p; ++p) version += static_cast<char>(*p);
  NS_ZARN::ProgramSay("gloamward: runtime %s\n", version.c_str());
  PrintProperty(properties, u"Core.System.Language", "language");
  PrintProperty(properties, u"Core.System.Region", "region");
  NS_ZARN::ProgramSay("gloamward: panic mode %d\n", static_cast<int>(TLGetPanicMode()));
  NS_ZARN::ProgramSayFlush();

  // The game's appearance kinds go into the effects library when it starts.
  // The game's effects manager comes with it.
  static NS_ZARN::ZarnSystem::EffectsHooks effectsHooks = {&NS_ZARN::ZarnFxAfterLibraryStartup,
                                                           &NS_ZARN::ZarnFxBeforeLibraryShutdown};
  NS_ZARN::GloamwardInstallEffects(&effectsHooks);
  NS_ZARN::ZarnSystem::SetEffectsHooks(&effectsHooks);
  NS_ZARN::ZarnWindow window(nullptr, 1);
  g_window = &window;
  NS_ZARN::GloamwardInstallHarness();
  const tl_int32 frames = NS_ZARN::ZarnRunGame(window, static_cast<tl_int32>(options.frames));
  NS_ZARN::TellSaveStop();
  // The report gains what the shutdown did (the saves it could not write).
  if (!g_reportPath.empty()) {
    std::string why;
    if (!NS_ZARN::AddStopFieldsToProgramReport(g_reportPath, &why)) std::fprintf(stderr, "gloamward: report %s\n", why.c_str());
  }
  if (NS_ZARN::ZarnSystem::GetRunEnd() == NS_ZARN::ZarnSystem::RunEnd::kStopped) g_startupFailed = true;
  std::printf("gloamward: %d frames run; shut down\n", static_cast<int>(frames));
  // The graphics frames include the shutdown's last one.
  const NS_ZARN::HgManImp* hgMan = NS_ZARN::HgManImp::GetInstance();
  NS_ZARN::ProgramSay("gloamward: %u graphics frames submitted\n", hgMan ? hgMan->GetSubmitCount() : 0u);
  // Where the title flow stood when the window closed.
  const NS_ZARN::ZarnSystem* system = NS_ZARN::ZarnSystem::GetInstance();
  const NS_ZARN::TaskItem* root = system ? system->GetRootItem() : nullptr;
  const NS_ZARN::TaskItem* title =
      root ? static_cast<const NS_ZARN::SysStep*>(root->GetTask())->GetTitleItem() : nullptr;
  if (title && title->GetTask()->GetRuntimeClass() == NS_ZARN::TitleStep_forWin32::GetRuntimeClassStatic()) {
    const char* name = NS_ZARN::TitleStep_forWin32::GetStateName(
        static_cast<const NS_ZARN::TitleStep_forWin32*>(title->GetTask())->GetState());
    NS_ZARN::ProgramSay("gloamward: title flow at %s\n", name ? name : "(no state)");
  }
  // The files the run asked for: every one of them should have arrived.
  tl_int32 capsules = 0, complete = 0, empty = 0;
  NS_ZARN::ZarnSystem::GetFileReport(&capsules, &complete, &empty);
  if (capsules == complete) {
    NS_ZARN::ProgramSay("gloamward: %d file capsules, all complete; %d files arrived without bytes\n",
                static_cast<int>(capsules), static_cast<int>(empty));
  } else {
    NS_ZARN::ProgramSay("gloamward: %d file capsules, %d not complete; %d files arrived without bytes\n",
                static_cast<int>(capsules), static_cast<int>(capsules - complete), static_cast<int>(empty));
  }
  bool soundStarted = false;
  tl_int32 mainBanks = 0;
  NS_ZARN::ZarnSystem::GetSoundReport(&soundStarted, &mainBanks);
  if (soundStarted) {
    NS_ZARN::ProgramSay("gloamward: sound library started; %d of 4 main sound banks registered\n", static_cast<int>(mainBanks));
  } else {
    NS_ZARN::ProgramSay("gloamward: sound off\n");
  }
  bool effectsStarted = false, appearances = false, effectsStopped = false;
  tl_int32 holders = 0, pools = 0;
  NS_ZARN::ZarnSystem::GetEffectsReport(&effectsStarted, &holders, &pools, &appearances, &effectsStopped);
  if (effectsStarted) {
    NS_ZARN::ProgramSay(
        "gloamward: effects library started; %d pool holders of %d pools on the effects heap; appearance kinds %s; "
        "%s\n",
        static_cast<int>(holders), static_cast<int>(pools), appearances ? "registered" : "not registered",
        effectsStopped ? "shut down cleanly" : "shut down leaving blocks on the effects heap");
  } else {
    NS_ZARN::ProgramSay("gloamward: effects library did not start\n");
  }
  NS_ZARN::ProgramSay("gloamward: %d effect definitions from effect images\n",
              static_cast<int>(NS_ZARN::ZarnSystem::GetEffectDefinitionCount()));
  NS_ZARN::ProgramSay("gloamward: %d effect definitions from serialized files; %d effect capsules\n",
              static_cast<int>(NS_ZARN::ZarnSystem::GetSerializedEffectDefinitionCount()),
              static_cast<int>(NS_ZARN::ZarnSystem::GetEffectCapsuleCount()));
  NS_ZARN::ProgramSay("gloamward: %d blocks bound to the lists of serialized definitions\n",
              static_cast<int>(NS_ZARN::ZarnSystem::GetSerializedEffectBlockCount()));
  // The effect types' registration runs among the static initialisers of the effects
  // library; one type of each run, found by name, shows that both reached the program.
  for (const char* type : {"FXMatrixParamPointer", "FXEvaluatableResetLevel"}) {
    NS_ZARN::ProgramSay("gloamward: effect type %s %s\n", type,
                TLRF::TLRuntimeClass::FindByName(type) ? "known by name" : "not known");
  }
  if (title && debugMenu) {
    NS_ZARN::ProgramSay("gloamward: debug selection running (%s)\n", title->GetTask()->GetRuntimeClass()->GetName());
  }
  const int quitSignal = NS_ZARN::ZarnSystem::GetQuitSignal();
  if (quitSignal) std::printf("gloamward: stopped by signal %d\n", quitSignal);
  const bool displayLost = WindowLocalIsDisplayLost();
  if (displayLost) {
    std::printf("gloamward: stopped: the connection to the display %s was lost\n",
                WindowLocalLostDisplayName().c_str());
  }
  std::fflush(stdout);
  // A condition of the input script that still held it when the run ended.
  NS_ZARN::GloamwardTellHeldInputScriptCondition();
  const bool harnessDone = NS_ZARN::GloamwardFinishHarness();
  g_window = nullptr;
  // The runtime's exit callbacks have run. The exit code is 0, 1 after a start-up error,
  // when a screenshot or frame report asked for was not written or when the display was
  // lost, 2 for a --map or an input script condition's report path the game does not have,
  // 3 when a condition of the input script did not come true within its frames, or 128 +
  // the number of the signal that stopped the program, as a shell reports a process that
  // the signal ended.
  int code = quitSignal ? 128 + quitSignal : 0;
  if (g_startupFailed || (!quitSignal && !harnessDone)) code = 1;
  if (g_unknownStartMap || g_unknownReportPath) code = 2;
  if (g_conditionFailed) code = 3;
  if (displayLost) {
    // The libraries over the lost connection (the GL vendor library among them) speak to
    // the X server from their exit-time destructors and would wait for its answer for
    // ever. Every thread of the game has been stopped and joined, and every save finished
    // or given up: the process ends without them.
    std::fflush(nullptr);
    _exit(1);
  }
  if (NS_ZARN::ZarnSaveLoadMan::GetStopRecord().sessionThreadLeft) {
    // A write the system still holds keeps the save library's thread past the stop's
    // bound. The stop's record, the report and the note of what may be lost are written;
    // the exit-time destructors (the save library's among them, and the heaps the thread
    // writes from) would run under the thread or wait for it, so the process ends without
    // them, and the thread with it.
    std::fflush(nullptr);
    _exit(code);
  }
  std::exit(code);
}
