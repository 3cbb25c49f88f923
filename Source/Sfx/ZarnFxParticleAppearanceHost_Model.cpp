/*
 * Plays a skeletal animation on a particle's effect model. The creator reads the parameter block,
 * finds model and binder through a replaceable source, and returns a host only once the
 * controller, a playing slot and the bone map all exist. Each update then advances the controller,
 * writes the pose into the host's bone set, adds the root motion to a running total, moves the
 * frame's world matrix by it and sends the bones to the sink. Counters shared by all hosts record
 * this.
 */
#include "Source/Sfx/ZarnFxParticleAppearanceHost_Model.h"

#include <cmath>
#include <cstring>
#include <new>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Model.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"

namespace NS_ZARN {

namespace {

const FlverModel* FlverManModel(const tl_wchar* name) {
  const FlverMan* models = FlverMan::GetInstance();
  const FlverResCap* capsule = models ? models->FindFlver(name) : nullptr;
  return capsule ? capsule->GetModel() : nullptr;
}

AnimPackageCapsule* AnibndManBinder(const tl_wchar* name) {
  const AnibndMan* binders = AnibndMan::GetInstance();
  return binders ? binders->FindAnibnd(name) : nullptr;
}

const ZarnFxModelAnimationSource kAnimManagers = {&FlverManModel, &AnibndManBinder};
const ZarnFxModelAnimationSource* g_animSource = &kAnimManagers;
ZarnFxModelAnimationStats g_animStats;

// A root-motion step as a 3x4 matrix (basis in the first three columns).
Mtx34 RootMotionMatrix(const hkQsTransform& motion) {
  // The source is column-major, so element (r, c) sits at c * 4 + r: the x translation, m[12],
  // lands in out.m[0][3].
  hkReal m[16];
  motion.get4x4ColumnMajor(m);
  Mtx34 out;
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 4; ++c) out.m[r][c] = m[c * 4 + r];
  }
  return out;
}

}  // namespace

void ZarnFxSetModelAnimationSource(const ZarnFxModelAnimationSource* source) {
  // Only the pointer is kept, so an installed source must outlive its use; null restores the
  // managers, which keeps g_animSource non-null.
  g_animSource = source ? source : &kAnimManagers;
}

const ZarnFxModelAnimationStats& ZarnFxGetModelAnimationStats() { return g_animStats; }
void ZarnFxResetModelAnimationStats() { g_animStats = ZarnFxModelAnimationStats(); }

QFX::FXAppearanceHost* CreateModelAnimationHost(const void* block, TLKR::TLAllocator* heap) {
  using Host = ZarnFxParticleAppearanceHost_Model;
  if (!block || !heap) return nullptr;
  const QFX::FXParamBlockView view(block);
  const tl_int32 anim = view.Int(Host::kAnimNumber);
  if (anim == 0) return nullptr;
  ++g_animStats.asked;
  Host* host = new (16, heap) Host();
  if (!host) return nullptr;
  tl_wchar name[16];
  ZarnFxFormatModelName(view.Int(QFX::FXParticleModelBlock::kModelId), name);
  const FlverModel* model = g_animSource->findModel ? g_animSource->findModel(name) : nullptr;
  ZarnFxFormatModelName(anim, name);
  // The binder is looked up only when the model was found, so a controller further down implies a
  // non-null model.
  AnimPackageCapsule* binder = model && g_animSource->findBinder ? g_animSource->findBinder(name) : nullptr;
  if (binder) host->ctrl_ = AnimCtrl::Create(binder, heap, 1, 1, false);
  if (host->ctrl_) {
    if (ChrAnimTable* table = host->ctrl_->GetTable()) table->RefreshActivePackage();
  }
  if (!host->ctrl_ || !host->ctrl_->HasAnim(anim)) {
    // The destructor skips null members, so a half-built host can be deleted here.
    TLDelete(host);
    return nullptr;
  }
  host->slot_ = host->ctrl_->Play(anim, 0.0f, static_cast<tl_int8>(view.Int(Host::kAnimFlag) & 0xFF),
                                  kInvalidAnimPlayHandle, 0, false);
  tl_uint32 seed = 0;
  const tl_float32 start = QFX::QfxEvaluateParamSlot(view.Slot(Host::kAnimStart), 0.0f, nullptr, &seed);
  if (host->slot_ != kInvalidAnimPlayHandle) host->ctrl_->SetSlotLocalTime(host->slot_, start);
  host->map_ = AniSklToMdlMtx::Create(host->ctrl_, &model->bones, heap);
  if (host->slot_ == kInvalidAnimPlayHandle || !host->map_) {
    TLDelete(host);
    return nullptr;
  }
  host->bones_.CopyFrom(model->bindMatrices);
  host->root_ = Mtx34Identity;
  ++g_animStats.made;
  g_animStats.lastAnim = anim;
  g_animStats.lastBones = host->bones_.matrixCount;
  return host;
}

ZarnFxParticleAppearanceHost_Model::~ZarnFxParticleAppearanceHost_Model() {
  if (map_) AniSklToMdlMtx::Destroy(map_);
  if (ctrl_) AnimCtrl::Destroy(ctrl_);
}

void ZarnFxParticleAppearanceHost_Model::Update(QFX::FXAppearanceHostSink* host, QFX::FXUpdateInfo* frame) {
  if (!frame) return;
  const tl_float32 dt = frame->time - lastTime_;
  // Stored before the early return, so time spent without an active slot does not pile up into one
  // large step later.
  lastTime_ = frame->time;
  if (!ctrl_ || !map_ || !ctrl_->IsSlotActive(slot_)) return;
  hkQsTransform motion;
  ctrl_->Update(dt, &motion, nullptr, nullptr);
  ctrl_->SamplePose();
  ctrl_->ApplyPoseToMdlMtx(&bones_, map_->GetMap());
  ++g_animStats.updates;
  // The step first, then what came before; the instance's world after the animation's.
  const Mtx34 step = RootMotionMatrix(motion);
  Mtx34 root;
  Mtx34Multiply(&root, &step, &root_);
  root_ = root;
  // Straight distance from the start, not path length: a total translation of (3, 0, 4) gives 5,
  // and a loop back to the start gives 0.
  const tl_float32 travel = std::sqrt(root_.m[0][3] * root_.m[0][3] + root_.m[1][3] * root_.m[1][3] +
                                      root_.m[2][3] * root_.m[2][3]);
  if (travel > g_animStats.farthestRoot) g_animStats.farthestRoot = travel;
  Mtx34 world;
  std::memcpy(world.m, frame->world, sizeof(frame->world));
  Mtx34 moved;
  // root_ holds the whole travel so far, so frame->world must arrive without it; a matrix still
  // carrying the last result would be moved twice.
  Mtx34Multiply(&moved, &root_, &world);
  std::memcpy(frame->world, moved.m, sizeof(frame->world));
  // Without a sink or bones only the sending is skipped; the pose and the world matrix have
  // already been updated.
  if (host && bones_.matrixCount > 0) {
    host->SendBytes(kZarnFxBoneMatricesWord, bones_.matrices,
                    static_cast<tl_uint32>(bones_.matrixCount) * static_cast<tl_uint32>(sizeof(Mtx34)));
    ++g_animStats.boneBlocks;
  }
}

}  // namespace NS_ZARN
