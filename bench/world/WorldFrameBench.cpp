// 10000 frames of the in-world step's play state over stand-in managers, beside calling
// the same stand-ins in the same order directly. The step's own work (world-active
// rules, timers, the frame-rate watch, the end-of-play checks) should add at most 20%.
#include <benchmark/benchmark.h>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/MoveMapLinks.h"
#include "Source/Task/MoveMapStep.h"

namespace {

using namespace NS_ZARN;

// One benchmark iteration covers this many frames, so a reported time divides by 10000 to give the
// cost of a frame: 5 ms an iteration is 500 ns a frame. Both benchmarks loop over the same count,
// which lets their times be compared directly.
constexpr int kFrames = 10000;
constexpr float kDt = 0.033333335f;

// Every stand-in call does a little work on a shared sum.
struct Sink {
  // The multiplication makes each value depend on the one before, so the sum records the order of
  // the calls as well as their number: from 0, touching 1 then 2 gives 33, while 2 then 1 gives
  // 63. Overflow simply wraps, as the type is unsigned.
  tl_uint64 sum = 0;
  void Touch(tl_uint64 v) { sum = sum * 31 + v; }
};
Sink g_sink;

// Makes a recognisable non-null address to pass where an object pointer is wanted. Only an int
// lies behind it, so it may be handed around and compared but not dereferenced. The index must be
// 0 to 7. Each type gets its own array, so the same type and index give the same address on every
// call, as the setup and the direct loop need.
template <class T>
T* Token(int i) {
  static int tokens[8];
  return reinterpret_cast<T*>(&tokens[i]);
}

// Keeps menu states in a plain array, so a value set in one frame is read back later. The index is
// not checked and must stay within 0 to 499; the highest one DirectFrame uses is 250.
class StandInFlow : public GameFlowLinks {
 public:
  tl_int32 GetMenuState(tl_int32 n) override {
    g_sink.Touch(n);
    return menu[n];
  }
  void SetMenuState(tl_int32 n, tl_int32 v) override {
    g_sink.Touch(n);
    menu[n] = v;
  }
  tl_int32 GetSessionVisitPhase() override {
    g_sink.Touch(1);
    return 0;
  }
  tl_int32 menu[500] = {};
};

// An expression rather than a statement, so the overrides below can write it before a comma and
// still return a value. The cast wraps negative arguments: -1 becomes the largest 64-bit value.
#define TOUCH(v) g_sink.Touch(static_cast<tl_uint64>(v))

// The answers are fixed to describe ordinary play: no cutscene, pause, menu block or load request,
// and a player standing on the current block. Changing one can send the step down another branch,
// and DirectFrame's list of calls would then have to change with it to stay comparable.
class StandInWorld : public MoveMapLinks {
 public:
  // Time moves by calls, not by the clock: 33333 ticks at 1000000 a second is about 33.3 ms,
  // matching kDt when it is read once a frame. A second read in the same frame would make that
  // frame look twice as long.
  tl_int64 GetCounter() override { return counter += 33333; }
  tl_int64 GetCounterFrequency() override { return 1000000; }
  bool GetEventFlag(tl_int32 id) override {
    TOUCH(id);
    return false;
  }
  void SetEventFlag(tl_int32 id, bool) override { TOUCH(id); }
  bool IsEventFlagManReady() override { return true; }
  FieldArea* CreateFieldArea(WorldRes*, AreaInfoOwner*, GameRend*, tl_int32, ChrCam*) override {
    return Token<FieldArea>(1);
  }
  bool CreatePlayerCamera(ChrCam** camera) override {
    *camera = Token<ChrCam>(2);
    return true;
  }
  ChrIns* GetPlayer() override {
    TOUCH(3);
    return Token<ChrIns>(3);
  }
  // Returns the same token as GetPlayer, so the focus is the player, but touches a different
  // number to keep the two calls distinct in the sum.
  ChrIns* GetFocusCharacter() override {
    TOUCH(4);
    return Token<ChrIns>(3);
  }
  tl_float32 GetFadeAlpha(tl_int32 layer) override {
    TOUCH(layer);
    return 0.0f;
  }
  void SetMapTransitionMark(bool) override { TOUCH(5); }
  void SetFrameScene(GameRend*) override { TOUCH(6); }
  void SetWorldSoundRunning() override { TOUCH(7); }
  void SetFileWorldFrame() override { TOUCH(8); }
  bool IsInRemo() override { return TOUCH(9), false; }
  bool IsRemoCameraActive() override { return TOUCH(10), false; }
  bool IsRemoWorldRunning() override { return TOUCH(11), false; }
  bool IsMenuBlockingPlay() override { return TOUCH(12), false; }
  bool HasLoadOrTitleRequest() override { return TOUCH(13), false; }
  bool HasMenuPause() override { return TOUCH(14), false; }
  void SetGameInputEnabled() override { TOUCH(15); }
  // The flag is added to the base number, giving 16 or 17, which is why the next method starts at
  // 18. The other methods that add a flag or a kind leave the same gap after them.
  void UpdateBlockManagers(FieldArea*, tl_float32, bool paused) override { TOUCH(16 + paused); }
  bool IsPromptSwitchPressed() override { return TOUCH(18), false; }
  bool ApplyDebugWarp() override { return TOUCH(19), false; }
  bool AreEventsStopped() override { return TOUCH(20), false; }
  void UpdateEvents(tl_float32) override { TOUCH(21); }
  void UpdateMapItems() override { TOUCH(22); }
  void StepNavigation() override { TOUCH(23); }
  tl_int32 GetRequestWord() override { return TOUCH(24), 0; }
  bool TakeCameraResetRequest(ChrIns*) override { return TOUCH(25), false; }
  void SetControllerCameraSettled(ChrIns*, bool settled) override { TOUCH(26 + settled); }
  void UpdateCharactersMain(tl_float32, ChrCam*) override { TOUCH(28); }
  void UpdateAiTargetObservers() override { TOUCH(29); }
  void RunPlayerInputHook(ChrIns*) override { TOUCH(30); }
  bool HasSpecialEffect(ChrIns*, tl_int32 id) override { return TOUCH(id), false; }
  void UpdateWorldAi() override { TOUCH(31); }
  void UpdateBullets(tl_float32) override { TOUCH(32); }
  void SetBulletCamera(ChrCam*) override { TOUCH(33); }
  tl_int32 GetFloorCameraValue(ChrIns*) override { return TOUCH(34), 7; }
  void SetLockOnFloorValue(ChrCam*, tl_int32 v) override { TOUCH(v); }
  bool IsPadBit(tl_int32 word, tl_int32 bit) override { return TOUCH(word * 32 + bit), false; }
  void UpdatePlayerCamera(ChrCam*, tl_float32, ChrIns*, bool) override { TOUCH(35); }
  void ApplyPlayerCamera(ChrCam*, GameRend*) override { TOUCH(36); }
  void UpdateCharacterBlocks(tl_float32) override { TOUCH(37); }
  void PublishOnlineStatus(ChrIns*, FieldArea*) override { TOUCH(38); }
  // The top byte, 0x0A, is 10, the value GetSoundAreaByte returns, and GetCharacterMapId gives the
  // same id. These answers have to agree, or the character would seem to be in another area than
  // the sound.
  tl_int32 GetCurrentBlockMapId(FieldArea*) override { return TOUCH(39), 0x0A020000; }
  tl_int32 GetCharacterMapId(ChrIns*) override { return TOUCH(40), 0x0A020000; }
  void SetMenuBlockMapId(tl_int32 id) override { TOUCH(id); }
  void UpdateDamage(tl_float32) override { TOUCH(41); }
  void RunDamageReleasePasses() override { TOUCH(42); }
  bool IsWorldChrFrozen() override { return TOUCH(43), false; }
  void UpdateCurrentPart(FieldArea*, ChrIns*, GameRend*) override { TOUCH(44); }
  void TickFieldAreaCountdown() override { TOUCH(45); }
  bool IsDrawGroupCombinationEmpty(ChrIns*) override { return TOUCH(46), false; }
  void UpdateBackgroundReading(FieldArea*, ChrIns*) override { TOUCH(47); }
  bool UpdateFieldResources(FieldArea*, tl_float32) override { return TOUCH(48), true; }
  tl_int32 GetSessionState() override { return TOUCH(49), 0; }
  tl_int32 GetSessionMemberCount() override { return TOUCH(50), 0; }
  void UpdateRemotePlayers(tl_float32) override { TOUCH(51); }
  void PostUpdateBlockCharacters() override { TOUCH(52); }
  tl_uint8 GetHudDisplayByte() override { return TOUCH(53), 1; }
  bool IsStartMenuPressed() override { return TOUCH(54), false; }
  tl_float32 GetCombinedFadeAlpha() override { return TOUCH(55), 0.0f; }
  void UpdateEventDebug() override { TOUCH(56); }
  bool IsPromptForbidden(ChrIns*) override { return TOUCH(57), false; }
  tl_uint32 GetMenuStateFlags() override { return TOUCH(58), 0; }
  bool IsPlayingEventAnimation(ChrIns*) override { return TOUCH(59), false; }
  bool IsActionIdle(ChrIns*) override { return TOUCH(60), true; }
  // Returns false and leaves both output pointers unwritten, so a caller may read them only after
  // a true result. Indices 0 and 1 touch 61 and 62.
  bool GetActionCandidate(tl_int32 i, tl_int32*, tl_int32*) override { return TOUCH(61 + i), false; }
  void SetTalkPrompt(bool, tl_int32 v) override { TOUCH(v); }
  void CopyCamerasToRenderer(GameRend*, ChrCam*) override { TOUCH(63); }
  void UpdateDamageDirIndicator(GameRend*, ChrCam*, tl_float32) override { TOUCH(64); }
  void SetMapPartLighting(GameRend*, ChrIns*) override { TOUCH(65); }
  tl_float32 GetPartHeight(ChrIns*) override { return TOUCH(66), 1.5f; }
  void SetRendererHeight(GameRend*, tl_float32) override { TOUCH(67); }
  void SetRendererWorldDrawn(GameRend*, bool drawn) override { TOUCH(68 + drawn); }
  void UpdateRenderer(GameRend*, tl_float32) override { TOUCH(70); }
  void SetEffectsCamera(GameRend*) override { TOUCH(71); }
  tl_int32 GetCharacterPartMapId(ChrIns*) override { return TOUCH(72), 0x0A020000; }
  tl_int32 GetSoundAreaByte() override { return TOUCH(73), 10; }
  void SetSoundAreaByte(tl_int32 v) override { TOUCH(v); }
  void SetSoundArea(tl_int32 v) override { TOUCH(v); }
  void SetSoundListener(GameRend*) override { TOUCH(74); }
  void PushPointLightCommand(GameRend*, tl_int32 kind) override { TOUCH(kind); }
  void UpdateHudModels(GameRend*) override { TOUCH(75); }
  bool HasWhiteOutBit(ChrIns*) override { return TOUCH(76), false; }
  void SetFadeLayerFlags(tl_int32 layer, bool, bool) override { TOUCH(layer); }
  bool HasRankingDialog() override { return TOUCH(77), false; }
  bool GetPlayerStatus(bool, PlayerStatusValues*) override { return TOUCH(78), false; }
  void TickScriptGarbage(tl_int32 kind, tl_float32) override { TOUCH(79 + kind); }
  bool IsGrounded(ChrIns*) override { return TOUCH(81), false; }
  bool HasMenuMan() override { return TOUCH(82), true; }
  bool HasEventMan() override { return TOUCH(83), true; }
  void AddPlayTime(tl_float32) override { TOUCH(84); }
  void UpdateGiMapMaker() override { TOUCH(85); }
  void SetFileNoWorldUpdate(bool on) override { TOUCH(86 + on); }

  tl_int64 counter = 1;
};

// The same stand-in calls in the update's order, for a frame of play with the world
// active, the player on its block and no cutscene, menu or save.
void DirectFrame(MoveMapLinks& w, GameFlowLinks& f, FieldArea* area, GameRend* r, ChrCam* cam, float dt) {
  // Both alphas are 0, so both layers are asked and the mark is cleared. A positive answer for
  // layer 3 would skip the question for layer 2 as well.
  if (w.GetFadeAlpha(3) <= 0.0f && w.GetFadeAlpha(2) <= 0.0f) w.SetMapTransitionMark(false);
  w.SetFrameScene(r);
  w.SetWorldSoundRunning();
  w.SetFileWorldFrame();
  w.GetFadeAlpha(3);
  w.IsInRemo();
  w.IsRemoCameraActive();
  w.IsRemoWorldRunning();
  // Asked into a variable first so that the call is made in every frame. Folded into the condition
  // below, it would be skipped, because HasLoadOrTitleRequest answers false.
  const bool blocking = w.IsMenuBlockingPlay();
  if (w.HasLoadOrTitleRequest() && blocking) return;
  if (w.HasMenuPause()) w.GetMenuStateFlags();
  w.SetGameInputEnabled();
  w.UpdateBlockManagers(area, dt, false);
  // StandInWorld does not override SwitchActionPrompts; its false answer here keeps that call out
  // of the frame.
  if (w.IsPromptSwitchPressed()) w.SwitchActionPrompts();
  w.ApplyDebugWarp();
  if (!w.AreEventsStopped()) w.UpdateEvents(dt);
  w.UpdateMapItems();
  w.StepNavigation();
  ChrIns* player = w.GetPlayer();
  w.GetRequestWord();
  w.TakeCameraResetRequest(player);
  w.SetControllerCameraSettled(player, true);
  w.UpdateCharactersMain(dt, cam);
  w.UpdateAiTargetObservers();
  w.RunPlayerInputHook(player);
  w.HasSpecialEffect(w.GetFocusCharacter(), 4613);
  w.UpdateWorldAi();
  w.UpdateBullets(dt);
  w.SetBulletCamera(cam);
  // The player is fetched again although the pointer cannot have changed: each fetch is a virtual
  // call that belongs to the measured sequence, so reusing the earlier result would make the
  // direct frame too cheap.
  player = w.GetPlayer();
  w.SetLockOnFloorValue(cam, w.GetFloorCameraValue(player));
  w.IsPadBit(0, 22);
  w.UpdatePlayerCamera(cam, dt, w.GetFocusCharacter(), true);
  w.ApplyPlayerCamera(cam, r);
  w.UpdateCharacterBlocks(dt);
  w.PublishOnlineStatus(w.GetPlayer(), area);
  player = w.GetPlayer();
  const tl_int32 block = w.GetCurrentBlockMapId(area);
  w.GetCharacterMapId(player);
  // The masked term is zero, so the id passed on is the second call's result unchanged; the term
  // only makes use of the first call's result.
  w.SetMenuBlockMapId(w.GetCurrentBlockMapId(area) + (block & 0));
  w.UpdateDamage(dt);
  w.RunDamageReleasePasses();
  ChrIns* focus = w.GetFocusCharacter();
  if (!w.IsWorldChrFrozen()) w.UpdateCurrentPart(area, focus, r);
  w.TickFieldAreaCountdown();
  w.IsDrawGroupCombinationEmpty(w.GetFocusCharacter());
  player = w.GetPlayer();
  if (!w.IsWorldChrFrozen()) w.UpdateBackgroundReading(area, player);
  w.UpdateFieldResources(area, dt);
  // State 0 is not 3, so the member count is asked too, and 0 members is below 2: both questions
  // and the update run in each frame.
  if (w.GetSessionState() == 3 || w.GetSessionMemberCount() < 2) w.UpdateRemotePlayers(dt);
  w.PostUpdateBlockCharacters();
  f.GetMenuState(9);
  f.GetMenuState(174);
  const tl_int32 hud = w.GetHudDisplayByte() ? 1 : 0;
  f.SetMenuState(172, 0);
  f.SetMenuState(173, 0);
  f.SetMenuState(0, hud);
  w.IsStartMenuPressed();
  w.GetCombinedFadeAlpha();
  w.UpdateEventDebug();
  f.GetMenuState(9);
  player = w.GetPlayer();
  w.IsPromptForbidden(player);
  w.GetMenuStateFlags();
  w.IsPlayingEventAnimation(player);
  w.IsActionIdle(player);
  tl_int32 entity, value;
  w.GetActionCandidate(0, &entity, &value);
  w.GetActionCandidate(1, &entity, &value);
  w.SetTalkPrompt(false, -1);
  w.CopyCamerasToRenderer(r, cam);
  w.UpdateDamageDirIndicator(r, cam, dt);
  focus = w.GetFocusCharacter();
  w.SetMapPartLighting(r, focus);
  w.SetRendererHeight(r, w.GetPartHeight(focus));
  w.SetRendererWorldDrawn(r, true);
  w.UpdateRenderer(r, dt);
  w.SetEffectsCamera(r);
  focus = w.GetFocusCharacter();
  const tl_int32 mapId = w.GetCharacterPartMapId(focus);
  // The cast to unsigned comes before the shift so that an id with its top bit set does not turn
  // negative. Here 0x0A020000 shifted by 24 gives 10, equal to the sound area byte, so
  // SetSoundAreaByte is not called, while SetSoundArea below receives 10 regardless.
  const tl_int32 area10 = static_cast<tl_int32>(static_cast<tl_uint32>(w.GetCharacterMapId(focus)) >> 24);
  if (area10 != w.GetSoundAreaByte()) w.SetSoundAreaByte(area10);
  w.SetSoundArea(static_cast<tl_int32>(static_cast<tl_uint32>(mapId) >> 24));
  w.SetSoundListener(r);
  w.PushPointLightCommand(r, -1);
  w.UpdateHudModels(r);
  w.HasWhiteOutBit(w.GetPlayer());
  w.SetFadeLayerFlags(6, false, false);
  f.GetMenuState(47);
  w.HasRankingDialog();
  PlayerStatusValues values;
  w.GetPlayerStatus(false, &values);
  w.TickScriptGarbage(0, dt);
  w.TickScriptGarbage(1, dt);
  w.GetEventFlag(20);
  w.GetEventFlag(21);
  if (w.IsEventFlagManReady()) {
    w.SetEventFlag(20, false);
    w.SetEventFlag(21, false);
  }
  f.GetSessionVisitPhase();
  w.GetRequestWord();
  f.GetMenuState(135);
  f.SetMenuState(250, 0);
  w.IsGrounded(w.GetPlayer());
  w.GetCounter();
  w.GetCounterFrequency();
  if (w.HasMenuMan()) w.HasEventMan();
  w.AddPlayTime(dt);
  w.UpdateGiMapMaker();
  w.SetFileNoWorldUpdate(false);
}

// Installs pointers to its own members as the links, so it must stay at one address for as long as
// the links are used; Get's static does that. The members are built before the constructor's body
// runs, so they are ready when registered.
struct World {
  World() {
    GameMan::Create();
    SetGameFlowLinks(&flow);
    SetMoveMapLinks(&world);
    step = new (alignof(MoveMapStep), TLGetDefaultHeap()) MoveMapStep(nullptr, nullptr, Token<GameRend>(4));
    step->SetStartMapId(0x0A020000);
    while (step->GetState() != MoveMapStep::kUpdateState) step->Run(kDt);
    // Past the entry autosave and the start fade-in.
    for (int i = 0; i < 8; ++i) step->Run(kDt);
  }
  StandInFlow flow;
  StandInWorld world;
  MoveMapStep* step = nullptr;
};

// Built on the first call, by whichever benchmark runs first, and then shared. Menu states, the
// counter and the step's state therefore carry over from one benchmark run to the next.
World& Get() {
  static World w;
  return w;
}

void BM_StepFrames(benchmark::State& state) {
  // Fetched before the timed loop, so creating the step and running it up to play are not part of
  // the measurement.
  World& w = Get();
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) w.step->Run(kDt);
    benchmark::DoNotOptimize(g_sink.sum);
  }
}
BENCHMARK(BM_StepFrames);

void BM_DirectFrames(benchmark::State& state) {
  // Needed even though the step is not run here: World's constructor installs the links fetched on
  // the next two lines, so this has to come first.
  World& w = Get();
  MoveMapLinks& links = WorldLinks();
  GameFlowLinks& flow = FlowLinks();
  FieldArea* area = Token<FieldArea>(1);
  GameRend* renderer = Token<GameRend>(4);
  ChrCam* camera = Token<ChrCam>(2);
  benchmark::DoNotOptimize(w.step);
  for (auto _ : state) {
    for (int i = 0; i < kFrames; ++i) DirectFrame(links, flow, area, renderer, camera, kDt);
    benchmark::DoNotOptimize(g_sink.sum);
  }
}
BENCHMARK(BM_DirectFrames);

}  // namespace
