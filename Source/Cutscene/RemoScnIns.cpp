/*
 * Drives the cuts of a scene along one time line. Advance scales the frame time and calls Step
 * until that time is used up or the scene ends; each Step starts a cut, runs the current one,
 * wraps a loop or finishes. The time a cut leaves over passes on to the next cut, so a frame can
 * span several cuts. The cuts share one RemoPlayIns, whose kept slots are swept here as time is
 * used. Request flags and cut limits are public fields that the debug menu writes and the next
 * update reads.
 */
#include "Source/Cutscene/RemoScnIns.h"

#include <string>

#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Cutscene/RemoCutIns.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

// The camera starts as the identity, which is what readers get until a cut with a camera has run.
// In a scene without cuts, cuts_ stays null and endCutIdx becomes -1.
RemoScnIns::RemoScnIns(const RemoScnDat* scene, const RemoScnOwner* owner, const RemoServices& services)
    : scene_(scene), owner_(owner), play_(this, services) {
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) camera_.m[r][c] = r == c ? 1.0f : 0.0f;
  cutCount_ = scene_ ? scene_->GetCutCount() : 0;
  if (cutCount_ > 0) {
    cuts_ = new RemoCutIns*[cutCount_];
    for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i] = new RemoCutIns(scene_->GetCut(i), &play_);
  }
  endCutIdx = cutCount_ - 1;
}

RemoScnIns::~RemoScnIns() {
  // The debug items hold pointers to this scene and its fields, so they leave the menu first. The
  // cuts are deleted in this body because they point to play_, which is destroyed after it.
  ReleaseDebugEntry();
  for (tl_int32 i = 0; i < cutCount_; ++i) delete cuts_[i];
  delete[] cuts_;
}

void RemoScnIns::SetUp(tl_int32 playerChrHandle, tl_int32 blockSlot) {
  RemoWorldService* world = play_.GetServices().world;
  tl_uint8 bodyType = 1;
  tl_int32 soundNo = -1;
  // The two defaults reach SetPlayer only when the lookup succeeds; otherwise the play instance
  // keeps its own values.
  if (world && world->GetPlayer(playerChrHandle, &bodyType, &soundNo)) play_.SetPlayer(bodyType, soundNo);
  for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i]->PrepareForArea(blockSlot);
}

void RemoScnIns::ReleaseDebugEntry() {
  if (!debugNode_) return;
  if (DbgMenuNode* parent = debugNode_->GetParent()) parent->RemoveChild(debugNode_);
  debugNode_ = nullptr;
}

void RemoScnIns::CopyFirstCutValue() {
  if (cutCount_ != 0) firstCutValue_ = cuts_[0]->GetHitIns();
}

// The next step that finds no running cut raises -1 to beginCutIdx. A cut that is already running
// is not stopped by this.
void RemoScnIns::ResetCutState() {
  cutIndex_ = -1;
  cutTime_ = 0.0f;
}

void RemoScnIns::UpdateCuts() {
  for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i]->Ready();
}

void RemoScnIns::ReleaseHeldObject() {
  if (!heldObject_) return;
  if (RemoWorldService* world = play_.GetServices().world) world->ReleaseObject(heldObject_, 1);
  heldObject_ = nullptr;
  heldObjectReleased_ = true;
}

void RemoScnIns::RegisterFieldHits() {
  RemoWorldService* world = play_.GetServices().world;
  if (!world) return;
  for (tl_int32 i = 0; i < cutCount_; ++i) {
    const void* hit = cuts_[i]->GetHitIns();
    if (!hit) continue;
    // Slots fill from the front, so the first empty one ends the search. Hits A, B, A on empty
    // slots give A, B, and calling again every frame takes no further slots.
    for (tl_int32 slot = 0; slot < kKeptHits; ++slot) {
      const void* kept = world->GetKeptHit(slot);
      if (kept == hit) break;
      if (!kept) {
        world->SetKeptHit(slot, hit);
        break;
      }
    }
  }
  if (currentHit_) world->SetCurrentHit(currentHit_);
}

bool RemoScnIns::PollReady(tl_int32 blockSlot) {
  (void)blockSlot;  // every cut keeps the slot it was prepared for
  RemoWorldService* world = play_.GetServices().world;
  RegisterFieldHits();
  bool ready = true;
  // Ready() stands on the left of && so that it runs for every cut, even after one was not ready.
  // Swapped, the later cuts would not request their files until the earlier ones had finished.
  for (tl_int32 i = 0; i < cutCount_; ++i) ready = cuts_[i]->Ready() && ready;
  return ready && (!world || world->IsReady());
}

void RemoScnIns::SetUpCuts(tl_int32 playerChrHandle) {
  for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i]->BindParts(playerChrHandle, owner_);
}

void RemoScnIns::Start(tl_int32 blockSlot) {
  (void)blockSlot;  // every cut keeps the slot it was prepared for
  for (tl_int32 i = 0; i < cutCount_; ++i) cuts_[i]->CreateModels();
}

// Needs a running cut. When the cut has no camera, the matrix and field of view of the previous
// one stay in place.
void RemoScnIns::TakeCamera() {
  const SibcamIns* cam = currentCut_->GetCamera();
  if (!cam) return;
  camera_ = cam->GetCameraMatrix();
  fovY_ = cam->GetFov();
}

void RemoScnIns::Advance(tl_float32 dt) {
  if (cutCount_ == 0) {
    finished_ = true;
    return;
  }
  // The limits can be written in any combination, so begin is clamped first and end is then pulled
  // up to it. With 5 cuts, begin 7 and end 2 become 4 and 4.
  if (beginCutIdx >= cutCount_) beginCutIdx = cutCount_ - 1;
  if (beginCutIdx < 0) beginCutIdx = 0;
  if (endCutIdx >= cutCount_) endCutIdx = cutCount_ - 1;
  if (endCutIdx < beginCutIdx) endCutIdx = beginCutIdx;
  // The negated comparison also turns a NaN rate into the minimum.
  if (!(playRate >= kMinPlayRate)) playRate = kMinPlayRate;
  if (playRate > kMaxPlayRate) playRate = kMaxPlayRate;
  // A single step takes two updates. The first finds the scene paused, lifts the pause and leaves
  // frameSend set, so this update plays; the second finds it running, pauses again and clears
  // frameSend.
  if (frameSend) {
    if (isPause) {
      isPause = false;
    } else {
      isPause = true;
      frameSend = false;
    }
  }
  tl_float32 remaining = dt * playRate;
  // An update without time stops here, so skip requests wait for one that has some.
  if (!(remaining > 0.0f)) return;
  // A looping scene whose cuts all last 0 would never use time: a pass back to the
  // begin cut after a whole pass that used none ends the update.
  bool used = false, wrappedBefore = false;
  for (;;) {
    const tl_float32 before = remaining;
    wrapped_ = false;
    const bool done = Step(&remaining);
    // Starting a cut or wrapping uses no time and must not sweep, or kept slots would be released
    // before the new cut's events could refresh them. Finishing sets the remaining time to 0, so
    // it does sweep and releases slots not refreshed since the previous sweep.
    if (remaining < before) {
      play_.SweepKept();
      used = true;
    }
    if (done || !(remaining > 0.0f)) break;
    if (wrapped_) {
      // The first wrap may follow a pass that began in the middle of the scene, so only a second
      // one can end the update. Resetting the flag below judges each pass by itself.
      if (wrappedBefore && !used) break;
      wrappedBefore = true;
      used = false;
    }
  }
}

bool RemoScnIns::Step(tl_float32* remaining) {
  // A scene skip wins over a cut skip, and both requests are cleared. With endCutIdx 4 it sets the
  // index to 5, past the range, so the code below finishes the scene, or wraps it when looping.
  if (requestScnSkip || requestCutSkip) {
    if (currentCut_) {
      currentCut_->End(true);
      currentCut_ = nullptr;
    }
    cutIndex_ = requestScnSkip ? endCutIdx + 1 : cutIndex_ + 1;
    requestScnSkip = false;
    requestCutSkip = false;
  }
  if (!currentCut_) {
    if (cutIndex_ < beginCutIdx) cutIndex_ = beginCutIdx;
    if (cutIndex_ >= beginCutIdx && cutIndex_ <= endCutIdx && cutIndex_ < cutCount_) {
      currentCut_ = cuts_[cutIndex_];
      // Starting leaves the remaining time alone; the next Step spends it on this cut. This comes
      // before the pause test, so a skip during a pause still brings up the next cut.
      currentCut_->Start(owner_);
      currentHit_ = currentCut_->GetHitIns();
      return false;
    }
    // Paused past the last cut, the scene neither finishes nor wraps; zeroing the time just ends
    // this update.
    if (isPause) {
      *remaining = 0.0f;
      return false;
    }
    if (isLoop) {
      cutIndex_ = beginCutIdx;
      wrapped_ = true;
      return false;
    }
    *remaining = 0.0f;
    finished_ = true;
    return true;
  }
  // Advancing by 0 keeps the paused cut processed and its camera current without moving it on.
  if (isPause) {
    *remaining = currentCut_->Advance(0.0f);
    TakeCamera();
    return false;
  }
  *remaining = currentCut_->Advance(*remaining);
  // The camera is taken before the cut can end, so its last view stays when no other cut follows.
  TakeCamera();
  // Time left over is the sign that the cut is done. A cut that lands exactly on its end returns 0
  // and stays current until a later update.
  if (*remaining > 0.0f) {
    currentCut_->End(false);
    ++cutIndex_;
    currentCut_ = nullptr;
  }
  return false;
}

void RemoScnIns::ReleaseRunningCut() {
  if (currentCut_) currentCut_->End(true);
  currentCut_ = nullptr;
  finished_ = true;
}

void RemoScnIns::DrawDebugLabel(RemoScnIns* s, DbgMenuDraw& draw, tl_int32 id) {
  const RemoCutIns* cut = s->currentCut_;
  switch (id) {
    case kLabelCutIdx:
      draw.PrintLineF(u"CutIdx《%d》", static_cast<int>(s->cutIndex_));
      return;
    case kLabelCutTimeSec:
      if (!cut) {
        draw.PrintLine(u"CutTime《???》");
      } else {
        draw.PrintLineF(u"CutTime《%0.3f/%0.3f[sec]》", static_cast<double>(cut->GetTime()),
                        static_cast<double>(cut->GetLength()));
      }
      return;
    case kLabelCutTimeFrame:
      if (!cut) {
        draw.PrintLine(u"CutFrame《???》");
      } else {
        // Seconds become frames at 30 per second, rounded to the nearest: 1.49 s gives 44.7 + 0.5
        // = 45.2, shown as 45.
        draw.PrintLineF(u"CutTime《%d/%d[frame]》", static_cast<int>(cut->GetTime() * 30.0f + 0.5f),
                        static_cast<int>(cut->GetLength() * 30.0f + 0.5f));
      }
      return;
    case kLabelHitIns: {
      tl_wchar name[64] = {};
      RemoWorldService* world = s->play_.GetServices().world;
      // At most 63 characters are requested, which leaves the last element for the terminator set
      // below.
      if (!s->currentHit_ || !world || !world->GetHitName(s->currentHit_, name, 63)) {
        draw.PrintLine(u"DispHitIns《none》");
        return;
      }
      name[63] = 0;
      std::u16string line = u"DispHitIns《";
      line += name;
      line += u"》";
      draw.PrintLine(line.c_str());
      return;
    }
    case kLabelFovY:
      // Radians to degrees: the default 0.75049156 shows as 43.000.
      draw.PrintLineF(u"CamFovY:《%0.3f》[deg]", static_cast<double>(s->fovY_ * 57.29578f));
      return;
    case kLabelPosX:
    case kLabelPosY:
    case kLabelPosZ: {
      static const tl_wchar* const kFormats[] = {u"CamPosX:《%0.3f》", u"CamPosY:《%0.3f》", u"CamPosZ:《%0.3f》"};
      // The id offset picks both the format and the column of the translation row, so the three
      // position labels must stay consecutive in X, Y, Z order.
      draw.PrintLineF(kFormats[id - kLabelPosX], static_cast<double>(s->camera_.m[3][id - kLabelPosX]));
      return;
    }
    default:
      draw.PrintLine(u"unknown");
      return;
  }
}

void RemoScnIns::AddDebugNode(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  const tl_wchar* name = scene_ && scene_->GetName() ? scene_->GetName() : u"";
  DbgMenuItemNode* node = DbgMenuAddOwned(parent, new DbgMenuLabelNode(name));
  if (!node) return;
  debugNode_ = node;
  typedef DbgMenuEzCbItem<RemoScnIns> Live;
  // Each live item stores this scene and a label id, and DrawDebugLabel reads the values when the
  // item is drawn.
  auto live = [this](DbgMenuNode* to, tl_int32 id) { DbgMenuAddOwned(to, new Live(this, nullptr, &DrawDebugLabel, id)); };
  auto flag = [](DbgMenuNode* to, const tl_wchar* label, bool* value) {
    DbgMenuAddOwned(to, NewDbgMenuTweaker_Bool<0>(label, value, 1));
  };
  live(node, kLabelCutIdx);
  live(node, kLabelCutTimeSec);
  live(node, kLabelCutTimeFrame);
  flag(node, u"IsLoop:【%s】", &isLoop);
  flag(node, u"IsPause:【%s】", &isPause);
  flag(node, u"FrameSend:【%s】", &frameSend);
  flag(node, u"RequestScnSkip:【%s】", &requestScnSkip);
  flag(node, u"RequestCutSkip:【%s】", &requestCutSkip);
  // An empty scene gets the range 0 to 0 instead of an upper limit of -1.
  const tl_int32 last = cutCount_ > 0 ? cutCount_ - 1 : 0;
  // Each tweaker limits its own index only; a begin above the end is sorted out by the next
  // Advance.
  AddDbgMenuTweaker<tl_int32>(node, &beginCutIdx, u"BeginCutIdx:【%d】", 0, last, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(node, &endCutIdx, u"EndCutIdx:【%d】", 0, last, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(node, &playRate, u"PlayRate:【%0.3f】", kMinPlayRate, kMaxPlayRate, 0.1f, 0, 1.0f);
  flag(node, u"DispSe:【%s】", &play_.dispSe);
  flag(node, u"DispSfx:【%s】", &play_.dispSfx);
  flag(node, u"DispPointLight:【%s】", &play_.dispPointLight);
  flag(node, u"DispParts:【%s】", &play_.dispParts);
  live(node, kLabelHitIns);
  DbgMenuItemNode* camera = DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(u"Camera"));
  live(camera, kLabelFovY);
  live(camera, kLabelPosX);
  live(camera, kLabelPosY);
  live(camera, kLabelPosZ);
}

}  // namespace NS_ZARN
