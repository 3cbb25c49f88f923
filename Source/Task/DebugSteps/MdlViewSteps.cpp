/*
 * Shows a list of model files and runs a viewer on the chosen one. MdlViewListStep2 loads the
 * list, starts MdlViewStep2 as a child task for an entry of a known kind, and shows the list again
 * once that task is done. The viewer loads the file and the sound banks its name implies, builds
 * the models, then each frame flies the camera, reads the pad, advances the selected animation and
 * draws text, grid and scene. Its renderer, banks, file and models are given back together by
 * ReleaseAll, from the Release state or the destructor. Everything outside goes through
 * DebugLinks() and FlowLinks().
 */
#include "Source/Task/DebugSteps/MdlViewSteps.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Task/FlowStepSupport.h"
#include "Source/Task/GameFlowLinks.h"
#include "Source/Task/InGameStayStep.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

ZARN_IMPLEMENT_STEP(MdlViewStep2);
ZARN_IMPLEMENT_STEP(MdlViewListStep2);

namespace {


bool IsDigit(tl_wchar c) { return c >= u'0' && c <= u'9'; }

}  // namespace

InGameStayStep* KeepDebugStayStep() {
  InGameStayStep* stay = InGameStayStep::GetOrCreateStayStep(nullptr);
  // The caller owns this reference and must hand the pointer to LetGoDebugStayStep.
  if (stay) stay->AddReference();
  return stay;
}

void LetGoDebugStayStep(InGameStayStep*& stay) {
  if (!stay) return;
  // The resident hold is given up while the pointer is still valid, as Task::Release may drop the
  // last reference. The caller's pointer is nulled, so a second call does nothing.
  InGameStayStep::ReleaseResident(stay);
  Task::Release(stay);
  stay = nullptr;
}

// ---- MdlViewStep2

const MdlViewStep2::StateFunction MdlViewStep2::kStates[kStateCount] = {
    &MdlViewStep2::Load, &MdlViewStep2::WaitFile, &MdlViewStep2::BuildModels,
    &MdlViewStep2::View, &MdlViewStep2::Release,  &MdlViewStep2::End,
};

MdlViewStep2::MdlViewStep2() : Step(kStates, kStateCount) {}

// Covers a step destroyed in any state; after the Release state there is nothing left to give
// back.
MdlViewStep2::~MdlViewStep2() { ReleaseAll(); }

// The viewer loads by this kind and the list step filters by it, so a new file kind needs a line
// here as well as a loader.
DbgModelFileKind MdlViewStep2::KindOf(const tl_wchar* name) {
  if (DbgHasExtension(name, u"loadlist")) return DbgModelFileKind::kLoadList;
  if (DbgHasExtension(name, u"objbnd")) return DbgModelFileKind::kObjbnd;
  if (DbgHasExtension(name, u"partsbnd")) return DbgModelFileKind::kPartsbnd;
  return DbgModelFileKind::kNone;
}

void MdlViewStep2::ParseModelName(const tl_wchar* name, tl_int32* character, tl_int32* area) {
  *character = -1;
  *area = -1;
  const tl_wchar* base = DbgListScreen::LastComponent(name);
  if (!base) return;
  tl_int32 length = 0;
  while (base[length] && base[length] != u'.') ++length;
  // Counts the characters up to the first dot, and only five will do: "c1234.partsbnd" gives
  // character 1234, while "c123" or "c12345" gives neither number.
  if (length != 5) return;
  if (base[0] == u'c') {
    tl_int32 number = 0;
    for (tl_int32 i = 1; i < 5; ++i) {
      // One character that is not a digit rejects the whole name, and character stays -1.
      if (!IsDigit(base[i])) return;
      number = number * 10 + (base[i] - u'0');
    }
    *character = number;
  } else if (base[0] == u'o' && IsDigit(base[1])) {
    const tl_int32 digit = base[1] - u'0';
    // Only the first digit names the area: "o31234" is too long, "o3123" gives area 3, and "o0123"
    // leaves it at -1.
    if (digit != 0) *area = digit;
  }
}

// Running past an end lands on the opposite end and the excess is not carried over: with 5
// animations, index 3 plus 10 gives 0 and index 1 minus 10 gives 4. An empty list gives -1.
tl_int32 MdlViewStep2::StepAnimationIndex(tl_int32 index, tl_int32 delta, tl_int32 count) {
  if (count <= 0) return -1;
  index += delta;
  if (index < 0) return count - 1;
  if (index >= count) return 0;
  return index;
}

tl_int32 MdlViewStep2::BuildGridLines(const Vec4& centre, tl_float32 spacing, tl_float32 radius, Vec4 (*lines)[2],
                                     tl_int32 capacity) {
  if (spacing <= 0.0f || radius <= 0.0f) return 0;
  tl_int32 count = 0;
  const tl_int32 steps = static_cast<tl_int32>(radius / spacing);
  for (tl_int32 i = -steps; i <= steps; ++i) {
    const tl_float32 offset = static_cast<tl_float32>(i) * spacing;
    // Half the chord of the circle at this offset, so the line ends trace a disc: with spacing 1
    // and radius 5, offset 3 gives 4, and offset 5 gives a line of no length. The 11 offsets make
    // 22 lines.
    const tl_float32 half = std::sqrt(radius * radius - offset * offset);
    if (count < capacity) {  // along z at x = offset
      lines[count][0] = Vec4{centre.x + offset, centre.y, centre.z - half, 1.0f};
      lines[count][1] = Vec4{centre.x + offset, centre.y, centre.z + half, 1.0f};
    }
    // Counted even when there was no room to store it, so the result may exceed the capacity and
    // the caller has to clamp its loop.
    ++count;
    if (count < capacity) {  // along x at z = offset
      lines[count][0] = Vec4{centre.x - half, centre.y, centre.z + offset, 1.0f};
      lines[count][1] = Vec4{centre.x + half, centre.y, centre.z + offset, 1.0f};
    }
    ++count;
  }
  return count;
}

void MdlViewStep2::DrawGrid() {
  if (!gridVisible_) return;
  static const tl_float32 kGridColour[4] = {0.1f, 0.4f, 0.1f, 1.0f};
  DebugStepLinks& links = DebugLinks();
  Vec4 centre = {0.0f, 0.0f, 0.0f, 1.0f};
  // Without a model the call leaves centre alone and the grid lies around the origin.
  links.GetModelPosition(models_, selected_, &centre);
  // Enough for 15 steps to either side, which make 62 lines. At 16 steps there are 66, and the
  // last two are not drawn.
  Vec4 lines[64][2];
  const tl_int32 n = BuildGridLines(centre, gridSpacing_, gridRadius_, lines, 64);
  for (tl_int32 i = 0; i < n && i < 64; ++i) links.DrawLine(lines[i][0], lines[i][1], kGridColour);
}

void MdlViewStep2::FormatAnimationLines(const DbgAnimationInfo& info, tl_float32 dt,
                                        tl_wchar (*lines)[DbgSteps::kTextLine]) {
  // One less than the buffer size, which leaves a place for the terminator.
  constexpr tl_int32 kRoom = DbgSteps::kTextLine - 1;
  // Starts empty, so an animation with its own data gets no note after its id.
  tl_wchar note[DbgSteps::kTextLine] = {};
  switch (info.reuse) {
    case DbgAnimationInfo::kFullCopy:
      TLFormatW(note, kRoom, u"　（完全使いまわし  元アニメID %d）", info.sourceId);
      break;
    case DbgAnimationInfo::kMotionOnly:
      TLFormatW(note, kRoom, u"　（HKXのみ使いまわし  元アニメID %d ）", info.sourceId);
      break;
    case DbgAnimationInfo::kEventsOnly: TLFormatW(note, kRoom, u"　（TAEデータのみ　HKXデータがありません）"); break;
    default: break;
  }
  TLFormatW(lines[0], kRoom, u"アニメID = %d%s", info.id, note);
  TLFormatW(lines[1], kRoom, u"アニメ再生時間 = %f", static_cast<double>(info.time));
  // The frame length comes from the current time step; 1/30 second stands in when that is not
  // positive and avoids a division by zero.
  const tl_float32 frame = dt > 0.0f ? dt : 1.0f / 30.0f;
  // The small addition keeps a time lying on a frame boundary from being cut to the frame before:
  // 0.1 s at 1/30 s shows 3 even if the quotient comes out just under it.
  TLFormatW(lines[2], kRoom, u"アニメ再生フレーム = %d / %d", static_cast<tl_int32>((info.time + 0.00001f) / frame),
            static_cast<tl_int32>((info.length + 0.00001f) / frame));
}

// Held for 2 seconds it gives 10, for 6 seconds 20. Exactly 1.5 still gives 1, and exactly 5 gives
// 10.
tl_int32 MdlViewStep2::AnimationStepSize(tl_float32 heldTime) {
  if (heldTime > 5.0f) return 20;
  if (heldTime > 1.5f) return 10;
  return 1;
}

void MdlViewStep2::Load(float, TaskItem*) {
  DebugStepLinks& links = DebugLinks();
  if (!renderer_) renderer_ = links.CreateRenderer();
  kind_ = KindOf(name_.c_str());
  file_ = links.LoadModelFile(kind_, name_.c_str());
  ParseModelName(name_.c_str(), &character_, &area_);
  if (character_ >= 0) {
    links.AcquireChrSoundBank(character_);
    // Remembers that a bank was asked for, so that ReleaseAll gives back only what this step took.
    holdsCharacterBank_ = true;
  }
  if (area_ > 0) {
    links.LoadMapSoundBanks(0, area_);
    holdsAreaBanks_ = true;
  }
  DrawGrid();
  state_ = 1;
}

void MdlViewStep2::WaitFile(float, TaskItem*) {
  DrawGrid();
  // A file that could not be requested is null and counts as loaded; BuildModels then gets no
  // models and the view runs without any.
  if (DebugLinks().IsModelFileLoading(file_)) return;
  state_ = 2;
}

void MdlViewStep2::BuildModels(float, TaskItem*) {
  DebugStepLinks& links = DebugLinks();
  if (!models_) models_ = links.BuildModels(file_, kind_);
  for (tl_int32 slot = 0; slot < kSlots; ++slot) {
    // Slots with animations start at their first one. The others hold -1, also when there are no
    // models at all.
    animation_[slot] = links.GetAnimationCount(models_, slot) > 0 ? 0 : -1;
    if (animation_[slot] >= 0) links.StartAnimation(models_, slot, 0);
  }
  state_ = 3;
  changed_ = 1;
}

void MdlViewStep2::View(float dt, TaskItem*) {
  GameFlowLinks& flow = FlowLinks();
  DebugStepLinks& links = DebugLinks();
  // 1-2: the camera with the listener (the renderer's plan is drawn with the scene, 6).
  links.FlyCamera();
  // 3: the animation controls of the selected slot.
  const tl_int32 pad = FlowActivePadSlot();
  const tl_int32 count = links.GetAnimationCount(models_, selected_);
  // Either button keeps the time running, and letting go of both resets it, so the step size falls
  // back to 1.
  if (flow.IsPadOn(pad, kForwardHeld) || flow.IsPadOn(pad, kBackwardHeld)) {
    heldTime_ += dt;
  } else {
    heldTime_ = 0.0f;
  }
  const tl_int32 step = AnimationStepSize(heldTime_);
  tl_int32 delta = 0;
  if (flow.IsPadOn(pad, kForward)) delta += step;
  if (flow.IsPadOn(pad, kBackward)) delta -= step;
  // Pressing both directions at once cancels out to 0 and leaves the animation alone.
  if (delta != 0 && count > 0) {
    animation_[selected_] = StepAnimationIndex(animation_[selected_], delta, count);
    links.StartAnimation(models_, selected_, animation_[selected_]);
    playTime_ = 0.0f;
  }
  if (flow.IsPadOn(pad, kPauseToggle)) paused_ = !paused_;
  if (flow.IsPadOn(pad, kMoveToggle)) movement_ = !movement_;
  // While paused the step is 0 unless a frame button is on, which moves time by one dt forward or
  // back.
  frameStep_ = 0.0f;
  if (paused_) {
    if (flow.IsPadOn(pad, kFrameForward)) frameStep_ += dt;
    if (flow.IsPadOn(pad, kFrameBack)) frameStep_ -= dt;
  } else {
    frameStep_ = dt;
  }
  // Called with a step of 0 too, because the models are still refreshed while time stands still.
  links.AdvanceModels(models_, selected_, frameStep_, movement_);
  // The viewer's own clock, shown only when the hooks give no animation info. Stepping back stops
  // it at 0.
  playTime_ += frameStep_;
  if (playTime_ < 0.0f) playTime_ = 0.0f;

  // 4: the info text of the selected slot.
  DbgAnimationInfo info;
  if (!links.GetAnimationInfo(models_, selected_, &info)) {
    info.id = animation_[selected_];
    info.time = playTime_;
  }
  tl_wchar lines[3][DbgSteps::kTextLine];
  // Takes dt and not frameStep_, so the frame numbers stay right while paused, when frameStep_ may
  // be 0.
  FormatAnimationLines(info, dt, lines);
  flow.DrawDebugText(96.0f, 96.0f, name_.c_str());
  flow.DrawDebugText(96.0f, 124.0f, lines[0]);
  flow.DrawDebugText(96.0f, 152.0f, lines[1]);
  flow.DrawDebugText(96.0f, 180.0f, lines[2]);
  flow.DrawDebugText(96.0f, 650.0f,
                     u"○:アニメID進める ×:アニメID戻す □:一時停止 L1R1:一時停止中にコマ送り △:移動量使用");
  // 5-6: the grid, then the scene.
  DrawGrid();
  links.DrawScene(renderer_, dt);
}

void MdlViewStep2::ReleaseAll() {
  DebugStepLinks& links = DebugLinks();
  // Models go before the file they were built from.
  if (models_) links.ReleaseModels(models_);
  models_ = nullptr;
  if (holdsAreaBanks_) links.ReleaseMapSoundBanks(0);
  if (holdsCharacterBank_) links.ReleaseChrSoundBank(character_);
  // Cleared along with the pointers, so the destructor may call this again after the Release state
  // without giving anything back twice.
  holdsAreaBanks_ = false;
  holdsCharacterBank_ = false;
  if (file_) links.ReleaseModelFile(file_);
  file_ = nullptr;
  links.DestroyRenderer(renderer_);
  renderer_ = nullptr;
}

void MdlViewStep2::Release(float, TaskItem*) {
  ReleaseAll();
  state_ = 5;
}

void MdlViewStep2::End(float, TaskItem*) { state_ = -1; }

// ---- MdlViewListStep2

const MdlViewListStep2::StateFunction MdlViewListStep2::kStates[kStateCount] = {
    &MdlViewListStep2::RequestList, &MdlViewListStep2::WaitList,   &MdlViewListStep2::ShowSpare,
    &MdlViewListStep2::List,        &MdlViewListStep2::WaitViewer, &MdlViewListStep2::ReleaseList,
};

MdlViewListStep2::MdlViewListStep2() : Step(kStates, kStateCount) {
  screen_.SetSelection(DebugLinks().GetSelectIndex(DebugStepLinks::kModelViewerList));
  // Held for the life of the list step, across all the viewers it starts.
  stay_ = KeepDebugStayStep();
}

MdlViewListStep2::~MdlViewListStep2() {
  // The viewer task is released first, while the list and the stay step are still held.
  ReleaseTask(child_);
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
  LetGoDebugStayStep(stay_);
}

void MdlViewListStep2::RequestList(float, TaskItem*) {
  list_ = DebugLinks().RequestList(u"loadlist:/mdlviewlist.loadlistlist");
  state_ = 1;
}

void MdlViewListStep2::WaitList(float, TaskItem*) {
  if (DebugLinks().IsListLoading(list_)) return;
  state_ = 2;
}

void MdlViewListStep2::ShowSpare(float, TaskItem*) {
  DbgListScreen::SetSparePlan(true);
  state_ = 3;
}

void MdlViewListStep2::List(float, TaskItem*) {
  tl_int32 index = -1;
  switch (screen_.Update(list_, false, &index)) {
    case DbgListScreen::kConfirm: {
      const tl_wchar* name = DebugLinks().GetListName(list_, index);
      // Entries the viewer could not load are ignored and the list stays up.
      if (MdlViewStep2::KindOf(name) == DbgModelFileKind::kNone) break;
      MdlViewStep2* viewer = new (16, TLGetDefaultHeap()) MdlViewStep2();
      if (!viewer) break;
      // Set before the task starts, since Load takes the file kind, the file and the sound banks
      // from the name.
      viewer->SetModelFileName(name);
      ReleaseTask(child_);
      child_ = StartTask(viewer, DbgSteps::kDebugLine, 0);
      state_ = 4;
      break;
    }
    // From 3 to 5, past WaitViewer to ReleaseList.
    case DbgListScreen::kBack: state_ += 2; break;
    default: break;
  }
}

void MdlViewListStep2::WaitViewer(float, TaskItem*) {
  if (!IsTaskDone(child_)) return;
  ReleaseTask(child_);
  // Straight back to List, as the list file is still held. screen_ is a member of this step, so it
  // is the same screen object that is shown again.
  state_ = 3;
}

void MdlViewListStep2::ReleaseList(float, TaskItem*) {
  if (list_) DebugLinks().ReleaseList(list_);
  list_ = nullptr;
  state_ = -1;
}

}  // namespace NS_ZARN
