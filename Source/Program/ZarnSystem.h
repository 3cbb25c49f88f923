// The spine of the program: platform start-up, the fixed order in which the managers
// are made, one frame step per main-loop pass with the fixed time step, and the
// shutdown. Everything here runs on the main thread.
//
// The system object, made during start-up, holds the root task item: the root system
// step on task line 1, created by the first frame. The main loop ends after a frame in
// which the root step is found finished or the window was destroyed (the quit flag),
// and before a frame once the window's pump has received the quit message.
//
// Managers of subsystems that do not exist yet keep their places in the orders below
// and are skipped: the window is created at the graphics manager's place and pumped at
// the graphics frame's place.
#pragma once

#include "Source/Sys/PhysicsSpineHooks.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}
namespace TLHG {
class HGSystemWindow;
}
namespace QFX {
class FXCreatableEffect;
}

namespace NS_ZARN {

class TaskItem;
class DbgMenuItemNode;
class ZarnHeadlessWindow;
class ZarnWindow;
class ActManLinks;
class MenuManLinks;
class PadQueryWorldLink;

class ZarnSystem {
 public:
  // Every per-frame update receives this time step (the float nearest 1/30 s).
  static constexpr float kFrameTime = 0.033333335f;

  ZarnSystem() {}
  virtual ~ZarnSystem();
  ZarnSystem(const ZarnSystem&) = delete;
  ZarnSystem& operator=(const ZarnSystem&) = delete;

  // The stats platform (its statistics are requested when it starts) and the online
  // platform, with the title language's locale.
  static void StartPlatform();
  // Makes the managers in their fixed order; nothing when the system object exists.
  static void CreateManagers(TLHG::HGSystemWindow* window);
  // The system object: holding the Delete key while the stats platform is up resets
  // its statistics and achievements; then the four game archives are mounted.
  static void CreateSystemObject();
  // One frame; false when the main loop must end.
  static bool Frame();
  // Creates the root step in the first frame; false once it has finished (its item is
  // released and task line 1 destroyed).
  static bool CheckRootTask();
  // Runs once: the engine's stop steps, the managers' shutdown, the runtime's exit
  // callbacks. Always false.
  static bool Shutdown();

  static ZarnSystem* GetInstance();
  TaskItem* GetRootItem() const { return rootItem_; }
  // The debug menu's root node, made at start-up once the debug-menu manager exists
  // (null without one); the families hang their pages under it.
  DbgMenuItemNode* GetDebugMenuRoot() const { return debugMenuRoot_; }

  // Whether the stats platform started.
  static bool IsSteamAvailable();
  // Ctrl-C in a terminal and a service manager's stop: the first SIGINT or SIGTERM asks
  // the program to quit the way closing the window does (the main loop closes the
  // window at its next pass, the frame ends and the shutdown runs in its order); a
  // second one ends the process at once, by the signal's default action. Installed
  // before the platform starts, so that no library takes the signals first.
  static void InstallQuitSignals();
  // The signal that asked the program to quit (SIGINT or SIGTERM); 0 while none has.
  static int GetQuitSignal();
  // The file capsules that stood in the file manager when the shutdown drained its
  // queues, how many of them were complete, and how many requests of the run ended
  // without bytes (all 0 before the shutdown).
  static void GetFileReport(tl_int32* capsules, tl_int32* complete, tl_int32* empty);
  // Whether the sound library was running when the shutdown reached the sound system, and
  // how many of the four main sound banks were registered with it then (false, 0 before).
  static void GetSoundReport(bool* started, tl_int32* mainBanks);
  // The effects library: whether it started, its pool holders on the effects heap, the
  // pools of each, whether the game's appearance kinds were registered, and whether its
  // shutdown gave the effects heap back every block it took.
  static void GetEffectsReport(bool* started, tl_int32* holdersOnHeap, tl_int32* pools, bool* appearances,
                               bool* stoppedCleanly);
  // The game's side of the effects library: called right after the library has started
  // (registers the game's appearance kinds; false when one was refused) and right
  // before it shuts down. Without them the library runs with no game kinds.
  struct EffectsHooks {
    bool (*afterStartup)();
    void (*beforeShutdown)();
    // The game's effects manager: made once the debug-menu root exists (its page goes
    // under it), its frame started with the frame, stepped in the effects update, and
    // finalised with its report before the effects library stops. Each may be null.
    void (*startManager)(TLKR::TLAllocator* heap, DbgMenuItemNode* debugRoot) = nullptr;
    void (*beginFrame)() = nullptr;
    void (*update)(tl_float32 dt) = nullptr;
    void (*stopManager)() = nullptr;
  };
  static void SetEffectsHooks(const EffectsHooks* hooks);
  // The effects probe's seam: the harness's effects script (the manager's script that
  // measures the effects library beside the game) is started through it only when
  // `--probe effects-script` asks, right after the library started, on the effects heap
  // (false when it could not be made); stepped in the frame's effects step (the script,
  // then its manager's update) with the first loaded definition; told every loaded
  // definition and its effect id; stopped and its figures told (behind --verbose) at the
  // effects' shutdown, and stopped before a test's restart. The program installs it when
  // it links the harness; without it the spine runs the game alone. The hooks stay the
  // caller's (a static table); null removes them.
  struct EffectsProbeHooks {
    bool (*start)(TLKR::TLAllocator* heap);
    void (*frame)(tl_float32 timeStep, QFX::FXCreatableEffect* definition);
    void (*know)(tl_int32 effectId, QFX::FXCreatableEffect* definition);
    void (*stop)();
    bool (*isRunning)();
    void (*finish)();
  };
  static void SetEffectsProbeHooks(const EffectsProbeHooks* hooks);
  // Whether the shutdown measures itself: the effect definitions and capsules, the main
  // sound banks, the file capsules below and what the game's effects give back, figures
  // only the verbose lines tell. On by default; the program measures only when --verbose
  // or --report asks (unmeasured, they keep the values of before the shutdown).
  static void SetShutdownMeasured(bool measured);
  static bool IsShutdownMeasured();
  // The effect-definition capsules whose effect images became definitions, counted when
  // the shutdown began.
  static tl_int32 GetEffectDefinitionCount();
  // The definitions read from serialized effect files, and the effect capsules, at the
  // same moment.
  static tl_int32 GetSerializedEffectDefinitionCount();
  // The blocks the serializer built for (or read with) the lists of those definitions.
  static tl_int32 GetSerializedEffectBlockCount();
  static tl_int32 GetEffectCapsuleCount();
  // The window procedure's report that the window was destroyed.
  static void SetQuitFlag();
  static bool IsQuitFlagSet();
  // Set by the in-world step when the effects must not advance in this frame; the
  // frame clears it after the graphics frame.
  static void SetEffectsHold();
  static bool IsEffectsHeld();

  // The physics manager's calls in the spine (Source/Sys/PhysicsSpineHooks.h): made after
  // the task manager (with the debug-menu root), the step and post-step of every frame
  // around the effects update, and the shutdown that deletes it. The physics module
  // installs them when it is linked; without them the spine skips physics.
  using PhysicsHooks = PhysicsSpineHooks;
  static void SetPhysicsHooks(const PhysicsHooks* hooks);
  // The network session's shutdown (the session manager and the middleware's threads),
  // run in the shutdown's network step; the session family installs it when linked.
  static void SetNetworkShutdownHook(void (*shutdown)());
  static auto GetNetworkShutdownHook() -> void (*)();
  // The online manager: made in the start-up's network step, updated in the frame's
  // network step and destroyed before the network shutdown; the online family installs
  // them when linked.
  struct OnlineHooks {
    void (*create)(DbgMenuItemNode* debugRoot);
    void (*update)(float dt);
    void (*shutdown)();
  };
  static void SetOnlineHooks(const OnlineHooks* hooks);
  static const OnlineHooks* GetOnlineHooks();

  // The program's harness around the frames of ZarnRunGame: `frameStart` before each
  // frame with its number (from 1; false ends the run before that frame, as a start-up
  // error does), `frameEnd` after it, and `lastFrameDone` once after the last frame,
  // before the shutdown, with the frames run. Any of them may be null.
  struct RunHooks {
    bool (*frameStart)(tl_int32 frame);
    void (*frameEnd)(tl_int32 frame);
    void (*lastFrameDone)(tl_int32 frames);
    // Whether the run ends in this frame as at its frame limit (the input script's end;
    // null: only the frame limit ends it so).
    bool (*endsHere)(tl_int32 frame);
  };
  static void SetRunHooks(const RunHooks* hooks);
  // Why the last ZarnRunGame ended its frames (kDisplayLost: the window closed because
  // the connection to its display was lost).
  enum class RunEnd {
    kNone,
    kFrameLimit,
    kQuitSignal,
    kWindowClosed,
    kRootFinished,
    kExitRequested,
    kStopped,
    kDisplayLost
  };
  static RunEnd GetRunEnd();
  // The frames the current (or last) ZarnRunGame has run so far.
  static tl_int32 GetFramesRun();
  static const char* GetRunEndName(RunEnd end);
  // The game archives whose mount failed when the system object was made (0 to 4).
  static tl_int32 GetArchiveMountFailures();

  // For tests: called with the name of every start-up, frame and shutdown step that
  // runs (see ZarnSystem.cpp) and the time step it is given (0 for none).
  typedef void (*Observer)(const char* step, float dt);
  static void SetObserver(Observer observer);
  // For tests: deletes the system object and the task manager and clears the flags,
  // so that start-up can run again; the saves go to a scratch folder of the process.
  static void DeleteForTesting();

 private:
  TaskItem* rootItem_ = nullptr;
  DbgMenuItemNode* debugMenuRoot_ = nullptr;
};

// The program entry's body after the runtime has started: the managers, a frame per
// pass while the window's handle is set, then the shutdown. Returns the frames run. Once
// a quit signal has come (InstallQuitSignals), the next pass closes the window.
tl_int32 ZarnRunGame(ZarnHeadlessWindow& window);
// The same over the game window; with a frame limit N >= 0 the window is closed in the
// frame N (0: no frame runs), a negative limit runs until the window closes.
tl_int32 ZarnRunGame(ZarnWindow& window, tl_int32 frameLimit);

// The action-button prompt manager's links the system installs with the menus: the
// menus, the pad, the talk manager, the game session and the cutscene manager step.
ActManLinks& GetSystemActManLinks();
// The menu manager's links the system installs (the option bytes, the game manager's
// random generator, the user's pad, the session's players, the talk manager's input block).
MenuManLinks& GetSystemMenuLinks();
// Whether the cutscene manager step is busy (a cutscene queued, prepared or playing). The
// world steps lie above the game system, so the program hands the prompt manager's links
// this query; without it no cutscene is busy.
void SetActManCutsceneQuery(bool (*isCutsceneBusy)());
auto GetActManCutsceneQuery() -> bool (*)();
// The pad queries' view of the world the system installs with the game data: the option
// block's camera directions, the saved characters' count and whether the cutscene
// manager step's camera drives the view (the action button is not read then).
const PadQueryWorldLink& GetSystemPadQueryLink();
// Whether a cutscene's camera is active. The world steps lie above the game system, so
// the program hands the pad queries' link this query; without it no cutscene plays.
void SetPadQueryCutsceneQuery(bool (*isCutsceneCameraActive)());
auto GetPadQueryCutsceneQuery() -> bool (*)();

}  // namespace NS_ZARN
