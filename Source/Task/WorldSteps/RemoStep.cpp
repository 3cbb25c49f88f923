/*
 * Plays one cutscene as a state machine: state_ picks the function in kStates, and each function
 * moves state_ on once its gate, poll or sound check allows it. States 0 to 8 fetch the archive,
 * build the scene, place it and start it with its sound. State 9 advances it and refreshes the
 * camera, cut location and play instance that the getters hand out. An abort before the scene
 * starts finishes the step at once; from state 8 on it passes through state 10, so that the cue
 * and sound bank are let go. A state_ of -1 ends the step.
 */
#include "Source/Task/WorldSteps/RemoStep.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Cutscene/RemoCutIns.h"
#include "Source/Cutscene/RemoScnIns.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/WorldStepLinks.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(RemoStep);

namespace {

constexpr tl_int32 kSubtitleSlot = 1;
constexpr tl_int32 kNoSubtitleValue = 0xFFFF;

}  // namespace

// An entry's position is its state number. kStateEnd (10), kStateNoScene (11) and the plain
// numbers assigned to state_ below all depend on this order.
const RemoStep::StateFunction RemoStep::kStates[kStateCount] = {
    &RemoStep::Load,       &RemoStep::WaitLoad,    &RemoStep::Build,      &RemoStep::WaitBuilt,
    &RemoStep::Prepare,    &RemoStep::Place,       &RemoStep::WaitPlaced, &RemoStep::StartScene,
    &RemoStep::WaitSound,  &RemoStep::Play,        &RemoStep::End,        &RemoStep::NoScene,
    &RemoStep::NoSceneNext, &RemoStep::NoSceneEnd, nullptr,
};

RemoStep::RemoStep() : Step(kStates, kStateCount) {
  // Identity until Play copies the first matrix from the scene.
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) camera_.m[r][c] = r == c ? 1.0f : 0.0f;
}

RemoStep::~RemoStep() {
  WorldStepLinks& links = StepLinks();
  // The scene was built on the archive's data, so it must go before the archive is released.
  if (scene_) {
    TLDelete(scene_);
    scene_ = nullptr;
    playIns_ = nullptr;
  }
  if (archive_) {
    links.ReleaseRemobnd(archive_);
    archive_ = nullptr;
  }
  links.StopRemoCue(sound_);
  // The load was given the address of this member, so a link still in use has to be detached
  // before the step's memory goes.
  if (!loadLink_.IsFree()) links.DetachLink(&loadLink_);
}

tl_int32 RemoStep::SubtitleAlpha(tl_float32 opacity) {
  // An opacity of 0.5 gives 127.5 + 0.5 = 128; 1.2 gives 306, which is cut to 255.
  const tl_int32 alpha = static_cast<tl_int32>(static_cast<double>(opacity) * 255.0 + 0.5);
  return alpha < 0 ? 0 : alpha > 255 ? 255 : alpha;
}

bool RemoStep::Poll() { return scene_ && scene_->PollReady(blockIndex_); }

bool RemoStep::FinishOnAbort() {
  if (!abort_) return false;
  state_ = -1;
  return true;
}

// Withdraws the camera and the cut location at the start of a frame, so they count only in a frame
// where Play advanced the scene. camera_ and fov_ keep their old values, which is why readers must
// ask IsCameraValid() first.
void RemoStep::RefreshPublished() {
  playIns_ = scene_ ? &scene_->GetPlayIns() : nullptr;
  cameraValid_ = 0;
  cutLocation_ = nullptr;
}

void RemoStep::TearDownRunningCut() {
  if (scene_) scene_->ReleaseRunningCut();
}

void RemoStep::HandSubtitle() {
  WorldStepLinks& links = StepLinks();
  if (!playIns_ || !links.HasMenuMan()) return;
  const tl_int32 id = playIns_->GetOverlayId();
  const tl_float32 opacity = playIns_->GetOverlayWeight();
  if (id >= 0 && opacity > 0.0f) {
    links.SetMenuIdPair(id, SubtitleAlpha(opacity), kSubtitleSlot);
  } else {
    links.SetMenuIdPair(-1, kNoSubtitleValue, kSubtitleSlot);
  }
  // The overlay is used up each frame: unless it is set again before the next call, that call
  // clears the subtitle slot.
  playIns_->SetOverlay(-1, 0.0f);
}

// 0: request the archive once the load gate opens.
void RemoStep::Load(float, TaskItem*) {
  if (FinishOnAbort()) return;
  if (!gates_[kGateLoad]) return;
  WorldStepLinks& links = StepLinks();
  if (!loadLink_.IsFree()) links.DetachLink(&loadLink_);
  tl_wchar path[64];
  // The id is padded to six digits: 1234 asks for remo:/scn001234.remobnd.
  TLFormatW(path, 63, u"remo:/scn%06d.remobnd", remoId_);
  archive_ = links.RequestRemobnd(path, &loadLink_);
  state_ = 1;
  changed_ = 1;
}

// 1: the archive has loaded once the link has no owner.
void RemoStep::WaitLoad(float, TaskItem*) {
  if (FinishOnAbort()) return;
  if (!loadLink_.IsFree()) return;
  state_ = 2;
  changed_ = 1;
}

// 2: the scene on the archive's data, bound to the character and set up for the block.
void RemoStep::Build(float, TaskItem*) {
  if (FinishOnAbort()) return;
  if (!gates_[kGateBuild]) return;
  WorldStepLinks& links = StepLinks();
  scene_ = new (alignof(RemoScnIns), TLGetDefaultHeap())
      RemoScnIns(links.GetRemoScnDat(archive_), links.GetRemoOwner(renderer_), links.GetRemoServices());
  if (!scene_) {
    // The step cannot go on without its scene: it ends as if aborted.
    TLTrace("RemoStep: no memory for the scene of cutscene %d\n", remoId_);
    state_ = -1;
    return;
  }
  playIns_ = &scene_->GetPlayIns();
  scene_->AddDebugNode(RemoManStep::GetDebugNodeOfManager());
  scene_->SetUp(chrHandle_, blockIndex_);
  // The answer is not used here; WaitBuilt acts on its own poll.
  Poll();
  state_ = 3;
}

// 3: until the scene's first poll answers ready.
void RemoStep::WaitBuilt(float, TaskItem*) {
  const bool ready = Poll();
  if (FinishOnAbort()) return;
  if (!ready) return;
  state_ = 4;
  changed_ = 1;
}

// 4: the second preparation of the cuts.
void RemoStep::Prepare(float, TaskItem*) {
  if (FinishOnAbort()) return;
  if (!gates_[kGateBuild]) return;
  scene_->SetUpCuts(chrHandle_);
  Poll();
  state_ = 5;
}

// 5: the first cut's hit becomes the scene's current one once the place gate opens.
void RemoStep::Place(float, TaskItem*) {
  // A scene without cuts sets no hit but still moves on once the gate is open.
  if (gates_[kGatePlace] && scene_->GetCutCount() > 0) scene_->SetCurrentHit(scene_->GetCut(0)->GetHitIns());
  Poll();
  if (FinishOnAbort()) return;
  if (gates_[kGatePlace]) state_ = 6;
}

// 6: until the scene polls ready again after Place made the first cut's hit current.
void RemoStep::WaitPlaced(float, TaskItem*) {
  const bool ready = Poll();
  if (FinishOnAbort()) return;
  if (!ready) return;
  state_ = 7;
  changed_ = 1;
}

// 7: start the scene, its sound bank and its cue.
void RemoStep::StartScene(float, TaskItem*) {
  Poll();
  if (FinishOnAbort()) return;
  WorldStepLinks& links = StepLinks();
  if (!gates_[kGateStart] || !links.IsAreaReadyForRemo(area_)) return;
  scene_->Start(blockIndex_);
  links.LoadRemoSoundBank(remoId_);
  // Cutscene 1234 plays cue 1234001.
  sound_ = links.PlayRemoCue(remoId_ * 1000 + 1);
  state_ = 8;
  changed_ = 1;
}

// 8: until the sound bank is ready and the cue has settled.
void RemoStep::WaitSound(float, TaskItem*) {
  RefreshPublished();
  Poll();
  WorldStepLinks& links = StepLinks();
  // The bank and the cue were already requested, so the step may not finish here. Play finds
  // abort_ still set in its next call and leads on to End.
  if (abort_) {
    TearDownRunningCut();
    state_ = 9;
    return;
  }
  if (links.IsRemoSoundBankReady(remoId_) && links.IsRemoCueSettled(sound_)) {
    state_ = 9;
    changed_ = 1;
  }
}

// 9: play.
void RemoStep::Play(float dt, TaskItem*) {
  RefreshPublished();
  if (abort_) {
    TearDownRunningCut();
    state_ = kStateEnd;
  } else if (gates_[kGateAdvance]) {
    scene_->Advance(dt);
    camera_ = scene_->GetCameraMatrix();
    fov_ = scene_->GetFovY();
    if (scene_->IsFinished()) {
      // A natural end raises the same flag as an abort, so IsAborted() is true after both.
      abort_ = 1;
      state_ = kStateEnd;
    } else {
      cameraValid_ = 1;
      cutLocation_ = scene_->GetCurrentHit();
      Poll();
    }
  } else {
    // With the advance gate closed the scene stands still: it is polled, but no camera is
    // published.
    Poll();
  }
  HandSubtitle();
}

// 10: stop the cue, release the sound bank, clear the subtitle.
void RemoStep::End(float, TaskItem*) {
  WorldStepLinks& links = StepLinks();
  cameraValid_ = 0;
  links.StopRemoCue(sound_);
  links.ReleaseRemoSoundBank(remoId_);
  if (links.HasMenuMan()) links.SetMenuIdPair(-1, kNoSubtitleValue, kSubtitleSlot);
  state_ = -1;
}

// 11: a request without scene data waits for the advance gate only.
void RemoStep::NoScene(float, TaskItem*) {
  if (gates_[kGateAdvance]) {
    state_ = 12;
    changed_ = 1;
  }
  // Runs last so that an abort replaces the 12 set above with -1.
  FinishOnAbort();
}

void RemoStep::NoSceneNext(float, TaskItem*) {
  state_ = 13;
  changed_ = 1;
  FinishOnAbort();
}

void RemoStep::NoSceneEnd(float, TaskItem*) { state_ = -1; }

}  // namespace NS_ZARN
