// The debug pages and debug drawing of the animation layer: the controller's
// "Animation" and "TrackTable" pages, its skeleton, bone-name and root-motion drawing,
// the mediator's and the queues' pages and the package page.
#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextCodecs.h"
#include "Math/Matrix.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/AnimDebugDraw.h"
#include "Source/Anim/AnimMediator.h"
#include "Source/Anim/AnimQueue.h"
#include "Source/Anim/HvkAnim.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

void AddSwitch(DbgMenuNode* node, const tl_wchar* label, bool* value) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<3>(label, value, 1));
}

// A bone's weight in the arm-less mask; the set action (decide) makes it 255.
class TrackWeightTweaker : public DbgMenuTweaker<unsigned char> {
 public:
  TrackWeightTweaker(unsigned char* value, const tl_wchar* label)
      : DbgMenuTweaker<unsigned char>(value, label, 0, 255, 1, 0, 1.0f) {}
  // A decide press returns before the base update runs, so the same input can't step the value
  // away from the 255 just set.
  void Update(const DbgMenuInput& input, tl_uint32 unused) override {
    if (input.flags & DbgMenuInput::kDecide) {
      *value_ = 255;
      return;
    }
    DbgMenuTweaker<unsigned char>::Update(input, unused);
  }
};

// "<bone name> :[%d]" with any '%' of the name doubled, so that the name stays text.
void BoneLabel(const char* name, tl_wchar* out, tl_int32 capacity) {
  tl_wchar wide[96];
  tl_size length = name ? std::strlen(name) : 0;
  const tl_size units = name ? TLCp932Decode(wide, 95, name, &length) : 0;
  tl_int32 n = 0;
  // The reserve of 12 covers a doubled '%' on the last pass, the suffix and the terminator. With a
  // capacity of 128 the loop stops once n reaches 116, or 117 after a doubled '%'. The 6 suffix
  // units then end at 123, where the terminator goes.
  for (tl_size i = 0; i < units && n < capacity - 12; ++i) {
    if (wide[i] == u'%') out[n++] = u'%';
    out[n++] = wide[i];
  }
  const tl_wchar suffix[] = u" :[%d]";
  for (tl_int32 i = 0; suffix[i]; ++i) out[n++] = suffix[i];
  out[n] = 0;
}

// Plain function for the menu callbacks; the item's integer parameter arrives as the line number
// that DrawDebugLine switches on.
void DrawCtrlLine(AnimCtrl* owner, DbgMenuDraw& draw, tl_int32 line) { owner->DrawDebugLine(draw, line); }

// The page is built on the decide press alone. Any other input just asks for the page there is, so
// moving the cursor over the entry doesn't create the tweakers for the bones.
DbgMenuItem* OpenTrackTable(AnimCtrl* owner, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kDecide) return owner->BuildTrackTablePage();
  return owner->GetTrackTablePage();
}

Vec4 ToWorld(const hkVector4& p, const Mtx44& world) {
  // A w of 1 makes the world matrix's translation apply; with 0 the bones would be drawn around
  // the origin.
  Vec4 v{p.x, p.y, p.z, 1.0f};
  Vec4 out;
  TransformVector4(&out, &v, &world);
  return out;
}

}  // namespace

// ---- the controller

void AnimCtrl::ReleaseDebugState() {
  DbgMenuRemoveOwned(debugNode_);
  DbgMenuRemoveOwned(trackTablePage_);
  TLDeallocateToHeap(trace_, heap_);
  trace_ = nullptr;
  traceCount_ = traceNext_ = 0;
}

void AnimCtrl::RemoveDebugMenu() {
  DbgMenuRemoveOwned(trackTablePage_);
  DbgMenuRemoveOwned(debugNode_);
}

// A second call does nothing while the node exists, so the entries aren't doubled. The items hold
// this controller or the addresses of its fields, so they have to be removed before the controller
// goes.
void AnimCtrl::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Animation");
  if (!debugNode_) return;
  DbgMenuNode* page = debugNode_;
  AddDbgMenuTweaker<tl_float32>(page, &debugSpeed_, u"Debug Play Speed %.3f", -10.0f, 10.0f, 0.01f, 0, 1.0f);
  AddDbgMenuCallbackItem<AnimCtrl>(page, this, nullptr, DrawCtrlLine, 0);
  AddSwitch(page, u"スケルトン描画 Draw Skeleton【%s】", &drawSkeleton);
  AddSwitch(page, u"ボーン名描画 Draw BoneName【%s】", &drawBoneNames);
  AddSwitch(page, u"移動量描画 Draw Extract Motion【%s】", &drawExtractMotion);
  AddDbgMenuTweaker<tl_int32>(page, &skipSpread_, u"スキップ移動量計上カウント %d", 1, 20, 1, 0, 1.0f);
  AddSwitch(page, u"AnimSlotLog【%s】", &slotLog);
  AddSwitch(page, u"前アニメ強制フェードアウト使用【%s】", &forcedFadeOut_);
  DbgMenuAddOwned(page, new DbgMenuEzReplaceCbItem<AnimCtrl>(this, OpenTrackTable, DrawCtrlLine, 4));
  for (tl_int32 line = 1; line <= 3; ++line) AddDbgMenuCallbackItem<AnimCtrl>(page, this, nullptr, DrawCtrlLine, line);
}

// Returns the existing page on later calls, so opening the entry again keeps the same tweakers.
DbgMenuItemNode* AnimCtrl::BuildTrackTablePage() {
  if (trackTablePage_) return trackTablePage_;
  trackTablePage_ = NewDbgMenuStaticLabelNode(u"TrackTable");
  if (!trackTablePage_) return nullptr;
  AddSwitch(trackTablePage_, u"特殊合成タイプ使うか？【%s】", &specialBlendType_);
  // Without mask 3 the page holds the blend-type switch alone.
  if (masks_[3]) {
    for (int bone = 0; bone < skeleton_->m_numBones; ++bone) {
      tl_wchar label[128];
      BoneLabel(skeleton_->m_bones[bone].m_name, label, 128);
      // The tweaker writes straight into the mask's byte for this bone, so an edit changes the
      // mask itself, and the mask array must stay allocated while the page exists.
      DbgMenuAddOwned(trackTablePage_, new TrackWeightTweaker(&masks_[3][bone], label));
    }
  }
  return trackTablePage_;
}

// The line numbers are the ones BuildDebugMenu hands to its items; a number without a case draws
// nothing.
void AnimCtrl::DrawDebugLine(DbgMenuDraw& draw, tl_int32 line) const {
  switch (line) {
    case 0: {
      const tl_int32 sum = idOffsets_[0] + idOffsets_[1] + idOffsets_[2] + idOffsets_[3];
      draw.PrintLineF(u"アニメIDオフセット[Nml:%d NpcParam2:%d TAE:%d SpEffect:%d = Sum:%d]", idOffsets_[0],
                      idOffsets_[1], idOffsets_[2], idOffsets_[3], sum);
      break;
    }
    case 1: {
      const hkVector4& m = lastRootMotion_;
      // Length over x, y and z, leaving w out: a motion of (3, 0, 4) prints 5.000.
      const tl_float32 length = std::sqrt(m.x * m.x + m.y * m.y + m.z * m.z);
      draw.PrintLineF(u"移動量 distance [%.3f, %.3f, %.3f], %.3f", static_cast<double>(m.x),
                      static_cast<double>(m.y), static_cast<double>(m.z), static_cast<double>(length));
      break;
    }
    case 2:
      draw.PrintLineF(u"移動アニメ中か？ isMoveAnim:[%d]", static_cast<tl_int32>(moving_));
      break;
    case 3:
      for (tl_uint32 i = 0; i < slotCount_; ++i) {
        const AnimSlot& s = slots_[i];
        // This test has to stay ahead of the print, which dereferences control without checking
        // it. The entry may be null, and its id then shows as -1.
        if (!s.IsBusy()) continue;
        draw.PrintLineF(u"[%02d] Id %d, Wei %.2f, Spd %.2f, Time %.3f %s Over %d", static_cast<tl_int32>(i),
                        s.entry ? s.entry->id : -1, static_cast<double>(s.control->getWeight()),
                        static_cast<double>(s.control->getPlaybackSpeed()),
                        static_cast<double>(s.control->getLocalTime()), s.weightApplied ? u"○" : u"×",
                        static_cast<tl_int32>(s.control->getOverflowCount()));
      }
      break;
    case 4:
      draw.PrintLine(u"TrackTable作成|Delay init debug menu(Push Enter)");
      break;
    default:
      break;
  }
}

// Called with the switch off, it frees the ring, so the trace costs memory only while it is wanted
// and starts empty when switched on again.
void AnimCtrl::RecordMotionTrace(const Vec4& worldPosition) {
  if (!drawExtractMotion) {
    TLDeallocateToHeap(trace_, heap_);
    trace_ = nullptr;
    traceCount_ = traceNext_ = 0;
    return;
  }
  // Without a new sample lastRootMotion_ is still the previous one, and recording it again would
  // put the same motion into the trace twice.
  if (!newSample_) return;
  // The root motion is added as it stands, without a rotation, and w is taken over from the
  // position.
  const Vec4 moved{worldPosition.x + lastRootMotion_.x, worldPosition.y + lastRootMotion_.y,
                   worldPosition.z + lastRootMotion_.z, worldPosition.w};
  // The ring is allocated on first use. If that fails nothing is recorded, and the next call tries
  // again.
  if (!trace_) {
    trace_ = static_cast<MotionTrace*>(TLAllocate(sizeof(MotionTrace) * kMotionTraceSize, 16, heap_));
    if (!trace_) return;
    traceCount_ = traceNext_ = 0;
  }
  trace_[traceNext_].position = worldPosition;
  trace_[traceNext_].moved = moved;
  // The index wraps and the count stops at the ring's size. Once the ring is full, traceNext_
  // therefore points at the oldest entry, the next one to be overwritten.
  traceNext_ = (traceNext_ + 1) % kMotionTraceSize;
  if (traceCount_ < kMotionTraceSize) ++traceCount_;
}

// Adds a point without asking for the switch or a new sample. Position and moved get the same
// value, so both drawn paths run through this point. With the switch off, the next
// RecordMotionTrace frees the ring again.
void AnimCtrl::PushMotionTracePosition(const Vec4& worldPosition) {
  if (!trace_) {
    trace_ = static_cast<MotionTrace*>(TLAllocate(sizeof(MotionTrace) * kMotionTraceSize, 16, heap_));
    if (!trace_) return;
    traceCount_ = traceNext_ = 0;
  }
  trace_[traceNext_].position = worldPosition;
  trace_[traceNext_].moved = worldPosition;
  traceNext_ = (traceNext_ + 1) % kMotionTraceSize;
  if (traceCount_ < kMotionTraceSize) ++traceCount_;
}

const AnimCtrl::MotionTrace* AnimCtrl::GetMotionTrace(tl_int32 i) const {
  if (!trace_ || i < 0 || i >= traceCount_) return nullptr;
  // Index 0 is the oldest entry. In a ring of 4 after 6 records, traceNext_ is 2 and the count 4:
  // index 0 reads entry 2, and index 3 reads (2 + 3) % 4 = 1, the newest.
  const tl_int32 oldest = traceCount_ < kMotionTraceSize ? 0 : traceNext_;
  return &trace_[(oldest + i) % kMotionTraceSize];
}

void AnimCtrl::DebugDraw(const Mtx44& world, AnimDebugDrawSink* sink) {
  if (!sink) return;
  if (drawSkeleton || drawBoneNames) {
    // Fetched once for both drawings; the call brings the model-space pose up to date before
    // returning it.
    const hkQsTransform* model = pose_->getSyncedPoseModelSpace();
    if (drawSkeleton) {
      static const tl_float32 kBone[4] = {0.05f, 0.7f, 0.05f, 1.0f};
      sink->SetColor(kBone);
      for (int bone = 0; bone < skeleton_->m_numBones; ++bone) {
        const int parent = skeleton_->m_parentIndices ? skeleton_->m_parentIndices[bone] : -1;
        // Roots have a negative parent and get no line. The upper bound keeps a parent index from
        // reading past the pose. Without a parent table every bone counts as a root.
        if (parent < 0 || parent >= skeleton_->m_numBones) continue;
        sink->AddLine3D(ToWorld(model[bone].m_translation, world), ToWorld(model[parent].m_translation, world));
      }
    }
    if (drawBoneNames) {
      for (int bone = 0; bone < skeleton_->m_numBones; ++bone) {
        tl_wchar text[128];
        const char* name = skeleton_->m_bones[bone].m_name;
        // The name is an argument here and not part of the format, so its '%' needs no doubling as
        // in BoneLabel.
        TLFormatW(text, 127, u"%hS[ID:%d]", name ? name : "", bone);
        sink->AddText3D(ToWorld(model[bone].m_translation, world), text);
      }
    }
  }
  // A line needs two points, so n entries give n - 1 lines per path. The loops stay below
  // traceCount_, which is why the results of GetMotionTrace are used without a null test.
  if (drawExtractMotion && traceCount_ > 1) {
    static const tl_float32 kPath[4] = {0.05f, 0.05f, 0.7f, 1.0f};
    static const tl_float32 kMoved[4] = {0.7f, 0.05f, 0.05f, 1.0f};
    sink->SetColor(kPath);
    for (tl_int32 i = 1; i < traceCount_; ++i) sink->AddLine3D(GetMotionTrace(i - 1)->position, GetMotionTrace(i)->position);
    sink->SetColor(kMoved);
    for (tl_int32 i = 1; i < traceCount_; ++i) sink->AddLine3D(GetMotionTrace(i - 1)->moved, GetMotionTrace(i)->moved);
  }
}

// ---- the mediator

namespace {

// Shows the slot's requested id, which may differ from what its queue is playing; -1 means no
// request.
void DrawMediatorSlot(AnimMediator* owner, DbgMenuDraw& draw, tl_int32 slot) {
  draw.PrintLineF(u"[%s] AnimId %d", AnimMediator::GetSlotName(slot), owner->GetSlot(slot).animId);
}

DbgMenuItem* OpenMediatorPage(AnimMediator* owner, const DbgMenuInput& input, tl_int32) {
  if (input.flags & DbgMenuInput::kDecide) return owner->BuildDebugPage();
  return owner->GetDebugPage();
}

// The "(*)" marks a page that hasn't been built yet and goes away after the first decide press.
void DrawMediatorEntry(AnimMediator* owner, DbgMenuDraw& draw, tl_int32) {
  draw.PrintLine(owner->GetDebugPage() ? u"[Animation Mediator]" : u"[Animation Mediator](*)");
}

}  // namespace

void AnimMediator::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuEzReplaceCbItem<AnimMediator>(this, OpenMediatorPage,
                                                                                DrawMediatorEntry, 0));
}

DbgMenuItemNode* AnimMediator::BuildDebugPage() {
  if (debugPage_) return debugPage_;
  debugPage_ = NewDbgMenuStaticLabelNode(u"Animation Mediator");
  if (!debugPage_) return nullptr;
  // The slot index travels as the item's parameter, so one callback serves all the slots.
  for (tl_int32 i = 0; i < kSlotCount; ++i) AddDbgMenuCallbackItem<AnimMediator>(debugPage_, this, nullptr, DrawMediatorSlot, i);
  return debugPage_;
}

// ---- the queues

namespace {
void DrawQueueLines(AnimQueueCtrl* owner, DbgMenuDraw& draw, tl_int32) { owner->DrawDebugLines(draw); }
}  // namespace

void AnimQueueCtrl::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuStaticLabelNode(parent, u"Animation Queue");
  AddDbgMenuCallbackItem<AnimQueueCtrl>(debugNode_, this, nullptr, DrawQueueLines, 0);
}

void AnimQueueCtrl::DrawDebugLines(DbgMenuDraw& draw) const {
  for (const AnimQueue& q : queues_) {
    if (q.IsIdle()) continue;
    // The current handle may no longer be playing while entries still wait; then the play line is
    // left out and the waiting ids are still listed.
    if (ctrl_->IsSlotPlaying(q.GetCurrent()))
      draw.PrintLineF(u"■Play[ID %d] [time = %.2f]", ctrl_->GetSlotAnimId(q.GetCurrent()),
                      static_cast<double>(ctrl_->GetSlotLocalTime(q.GetCurrent())));
    for (tl_int32 i = 0; i < q.GetPendingCount(); ++i) draw.PrintLineF(u"  Wait[ID %d]", q.GetPending(i)->animId);
    for (const AnimQueueLink& l : q.GetLinks())
      draw.PrintLineF(u"   [%d → %d %s]", l.fromId, l.toId, AnimQueueLinkModeText(l.mode));
  }
}

// ---- the package

namespace {
void ZeroInterpolateTimes(HvkAnim* owner, tl_int32) { owner->ClearInterpolateTimes(); }
void ResetInterpolateTimes(HvkAnim* owner, tl_int32) { owner->ReloadTaeValues(); }
void ClearCache(HvkAnim* owner, tl_int32) { owner->FlushChunkCache(); }
}  // namespace

// The entries call back into this package, so the node has to be removed before the package is
// destroyed.
void HvkAnim::BuildDebugMenu(DbgMenuNode* parent) {
  if (!parent || debugNode_) return;
  debugNode_ = AddDbgMenuLabelNode(parent, name_.c_str());
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<HvkAnim>(u"ZeroClear All InterorateTime (Push Enter)", this,
                                                          ZeroInterpolateTimes, 0));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<HvkAnim>(u"Reset All InterorateTime (Push Enter)", this,
                                                          ResetInterpolateTimes, 0));
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<HvkAnim>(u"Clear All Cacshe (Push Enter)", this, ClearCache, 0));
  // Listed for the page's layout; it does nothing.
  DbgMenuAddOwned(debugNode_, new DbgMenuCbLabel<HvkAnim>(u"Print reuse anim (Push Enter)", this, nullptr, 0));
}

}  // namespace NS_ZARN
