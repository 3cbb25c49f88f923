/*
 * Builds the models the viewer shows from a loaded file and plays their animations, with up to
 * four slots in a set. Build casts the file by its kind, fills the slots through SetSlot and drops
 * a set that got no model. Start then chooses an animation of a slot, and Advance poses the
 * selected slot and moves its placement. A slot owns its model, control and bone map and holds one
 * use of the animation package until Release. The hook table at the end hands these methods to the
 * viewer through a static initializer.
 */
#include "Source/Task/DebugSteps/Models/DbgModelSet.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/Model/MdlbndResCap.h"

namespace NS_ZARN {

namespace {

// Two animation slots: the one playing and the one it hands over to.
constexpr tl_uint32 kAnimSlots = 2;

// The caller fixes how many slots are read: 4 for an object binder, 2 for a parts binder. An index
// without a model leaves its slot empty.
template <class Binder>
void FillFromBinder(DbgModelSet* set, const Binder* binder, tl_int32 slots) {
  if (!binder) return;
  for (tl_int32 i = 0; i < slots; ++i) set->SetSlot(i, binder->GetModel(i), binder->GetAnimationPackage(i));
}

// A load list: its first model ("flver" or "chrbnd") with the animations of its last
// "anibnd".
void FillFromLoadList(DbgModelSet* set, const LoadlistFileCap* list) {
  FlverResCap* model = nullptr;
  AnibndResCap* animations = nullptr;
  for (tl_int32 i = 0; i < list->GetLineCount(); ++i) {
    const LoadlistFileCap::Entry* e = list->GetEntry(i);
    if (!e || !e->capsule) continue;
    // An entry whose resource is null leaves model null, so a later model entry can still supply
    // it.
    if (!model && e->kind == LoadlistFileCap::kFlver) {
      if (const auto* f = dynamic_cast<const FlverFileCap*>(e->capsule)) model = f->GetResource();
    } else if (!model && e->kind == LoadlistFileCap::kChrbnd) {
      if (const auto* c = dynamic_cast<const ChrbndFileCap*>(e->capsule)) model = c->GetModel();
    } else if (e->kind == LoadlistFileCap::kAnibnd) {
      if (const auto* a = dynamic_cast<const AnibndFileCap*>(e->capsule)) animations = a->GetResource();
    }
  }
  set->SetSlot(0, model, animations);
}

// The translation sits in the fourth column of the 3x4 matrix, the same place GetPosition reads it
// from.
void Translate(Mtx34& m, const Vec4& at) {
  m = Mtx34Identity;
  m.m[0][3] = at.x;
  m.m[1][3] = at.y;
  m.m[2][3] = at.z;
}

}  // namespace

DbgModelSet* DbgModelSet::New() { return new (TLGetDefaultHeap()) DbgModelSet(); }

// The kind decides which cast is tried. A file of another type fills nothing, so the set is
// deleted below and the result is null. The caller owns a returned set.
DbgModelSet* DbgModelSet::Build(FileCap* file, DbgModelFileKind kind) {
  if (!file) return nullptr;
  DbgModelSet* set = New();
  if (!set) return nullptr;
  switch (kind) {
    case DbgModelFileKind::kLoadList:
      if (const auto* list = dynamic_cast<const LoadlistFileCap*>(file)) FillFromLoadList(set, list);
      break;
    case DbgModelFileKind::kObjbnd:
      if (const auto* cap = dynamic_cast<const ObjbndFileCap*>(file)) FillFromBinder(set, cap->GetResource(), 4);
      break;
    case DbgModelFileKind::kPartsbnd:
      if (const auto* cap = dynamic_cast<const PartsbndFileCap*>(file)) FillFromBinder(set, cap->GetResource(), 2);
      break;
    default: break;
  }
  for (const Slot& slot : set->slots_) {
    if (slot.model) return set;
  }
  TLDelete(set);
  return nullptr;
}

DbgModelSet::~DbgModelSet() {
  for (Slot& slot : slots_) Release(slot);
}

// The bone map was made from the control and the model's bone table, so it goes before both. The
// package is let go after the control that was created from it. Assigning a fresh Slot clears the
// pointers, so a second Release finds nothing to free.
void DbgModelSet::Release(Slot& slot) {
  if (slot.boneMap) AniSklToMdlMtx::Destroy(slot.boneMap);
  if (slot.anim) AnimCtrl::Destroy(slot.anim);
  if (slot.package) slot.package->ReleaseUse();
  TLDelete(slot.model);
  slot = Slot();
}

bool DbgModelSet::SetSlot(tl_int32 index, FlverResCap* model, AnibndResCap* animations) {
  if (!InRange(index)) return false;
  Slot& slot = slots_[index];
  // The old contents go before the checks, so a call that returns false leaves the slot empty
  // instead of keeping the former model.
  Release(slot);
  if (!model || !model->GetModel()) return false;
  ZarnDrawFlags flags = {};
  ZarnModel::MakeDrawFlags(&flags, 2);
  slot.model = new (TLGetDefaultHeap()) ObjModel(flags, model->GetModel());
  if (!slot.model) return false;
  if (animations && animations->GetAnim()) {
    slot.anim = AnimCtrl::Create(animations, TLGetDefaultHeap(), kAnimSlots, 1, false);
    // The use is taken only once a control exists, which keeps it paired with the ReleaseUse in
    // Release. Without a control the model still stands in the slot, but its animation count is 0.
    if (slot.anim) {
      animations->AddUse();
      slot.package = animations;
      slot.boneMap = AniSklToMdlMtx::Create(slot.anim, slot.model->GetBoneTable(), nullptr);
    }
  }
  Place(slot);
  return true;
}

tl_int32 DbgModelSet::GetAnimationCount(tl_int32 index) const {
  if (!InRange(index) || !slots_[index].anim || !slots_[index].package) return 0;
  return slots_[index].package->GetAnim()->GetEntryCount();
}

void DbgModelSet::Start(tl_int32 index, tl_int32 animation) {
  // The count is 0 for a bad index or a slot without animations, so this test also guards the
  // pointers used below. With 5 animations, index 5 is refused because 5 <= 5.
  if (GetAnimationCount(index) <= animation || animation < 0) return;
  Slot& slot = slots_[index];
  const tl_int32 id = slot.package->GetAnim()->AnimIdAt(animation);
  slot.anim->ReleaseAllSlots();
  // The handle is kept because the play time and the loop count are later asked for by it.
  slot.handle = slot.anim->Play(id, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  slot.index = animation;
  slot.loops = 0;
  slot.placement = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  Place(slot);
}

void DbgModelSet::Place(Slot& slot) {
  if (!slot.model) return;
  Mtx34 world;
  Translate(world, slot.placement);
  slot.model->SetWorldMatrix(world);
}

// Needs a model, a control and a started animation; Advance checks these before calling.
void DbgModelSet::Pose(Slot& slot, tl_float32 step, bool movement) {
  hkQsTransform root, skipped;
  tl_int32 skips = 0;
  slot.anim->Update(step, &root, &skipped, &skips);
  slot.anim->SamplePose();
  slot.anim->ApplyPoseToMdlMtx(slot.model->GetOwnMdlMtx(), slot.boneMap ? slot.boneMap->GetMap() : nullptr);
  slot.model->MarkBonesChanged();
  // The placement follows the root motion while movement is on, and returns to the
  // origin when the animation starts again.
  const tl_uint32 loops = slot.anim->GetSlotLoopCount(slot.handle);
  // A step that crosses the loop's end drops its own root motion as well, so the next round begins
  // exactly at the origin.
  if (loops != slot.loops || !movement) {
    slot.placement = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  } else {
    slot.placement.x += root.m_translation.x;
    slot.placement.y += root.m_translation.y;
    slot.placement.z += root.m_translation.z;
  }
  // Stored while movement is off too; otherwise switching it on would compare with an old count
  // and reset the placement once more.
  slot.loops = loops;
  Place(slot);
}

void DbgModelSet::Advance(tl_int32 selected, tl_float32 step, bool movement) {
  for (tl_int32 i = 0; i < kSlots; ++i) {
    Slot& slot = slots_[i];
    if (!slot.model) continue;
    if (i == selected && slot.anim && slot.index >= 0) Pose(slot, step, movement);
    // Unselected models are still updated, but with a step of 0.
    slot.model->Update(i == selected ? step : 0.0f);
  }
}

bool DbgModelSet::GetInfo(tl_int32 index, DbgAnimationInfo* out) const {
  // Until Start has run the index is -1 and there is nothing to report. An index of 0 or more
  // means Start found a package, so it is used below without a check.
  if (!InRange(index) || !slots_[index].anim || slots_[index].index < 0) return false;
  const Slot& slot = slots_[index];
  const AnimEntry* e = slot.package->GetAnim()->GetEntry(slot.index);
  if (!e) return false;
  *out = DbgAnimationInfo();
  out->id = e->id;
  // The order of the cases matters: a full copy is reported as such even if it also names a motion
  // source. A source equal to the entry's own id is no reuse.
  if (e->copiedId >= 0 || (e->tae && e->tae.GetInfoKind() == 1)) {
    out->reuse = DbgAnimationInfo::kFullCopy;
    out->sourceId = e->copiedId >= 0 ? e->copiedId : e->tae.GetCopiedId();
  } else if (e->tae && e->tae.GetSourceId() >= 0 && e->tae.GetSourceId() != e->id) {
    out->reuse = DbgAnimationInfo::kMotionOnly;
    out->sourceId = e->tae.GetSourceId();
  } else if (e->tae && !e->binding) {
    out->reuse = DbgAnimationInfo::kEventsOnly;
  }
  out->time = slot.anim->GetSlotLocalTime(slot.handle);
  if (out->time < 0.0f) out->time = 0.0f;
  const tl_float32 length = e->GetDuration();
  out->length = length > 0.0f ? length : 0.0f;
  return true;
}

bool DbgModelSet::GetPosition(tl_int32 index, Vec4* out) const {
  if (!InRange(index) || !slots_[index].model) return false;
  Mtx34 world;
  slots_[index].model->CopyWorldMatrix(&world);
  *out = Vec4{world.m[0][3], world.m[1][3], world.m[2][3], 1.0f};
  return true;
}

namespace {

DbgModelSet* BuildSet(FileCap* file, DbgModelFileKind kind) { return DbgModelSet::Build(file, kind); }
void ReleaseSet(DbgModelSet* set) { TLDelete(set); }
tl_int32 Count(DbgModelSet* set, tl_int32 slot) { return set->GetAnimationCount(slot); }
void StartSlot(DbgModelSet* set, tl_int32 slot, tl_int32 index) { set->Start(slot, index); }
void AdvanceSet(DbgModelSet* set, tl_int32 selected, tl_float32 step, bool movement) {
  set->Advance(selected, step, movement);
}
bool Info(DbgModelSet* set, tl_int32 slot, DbgAnimationInfo* out) { return set->GetInfo(slot, out); }
bool Position(DbgModelSet* set, tl_int32 slot, Vec4* out) { return set->GetPosition(slot, out); }

// The entries are matched by position, so their order must stay that of the members of
// DbgModelHooks.
const DbgModelHooks kHooks = {&BuildSet, &ReleaseSet, &Count, &StartSlot, &AdvanceSet, &Info, &Position};
[[maybe_unused]] const bool g_installed = (SetDbgModelHooks(&kHooks), true);

}  // namespace

}  // namespace NS_ZARN
