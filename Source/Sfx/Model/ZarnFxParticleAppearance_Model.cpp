/*
 * Draws a single particle as a model and holds the helpers that the cluster model drawing shares.
 * CreateParticleModelAppearance checks the incoming data, takes a use of a remembered model and
 * builds the appearance that owns it. On each Draw the appearance follows its effect's
 * draw-parameter ids, evaluates size, colour and frame at the particle's age, and passes the
 * result to its own draw entity. ZarnFxFollowDrawParamIds and ZarnFxModelReach work on whatever
 * ids or entity the caller gives them. The counters are separate from the cluster's.
 */
#include "Source/Sfx/Model/ZarnFxParticleAppearance_Model.h"

#include <atomic>
#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Fx/ZarnFxParticleAppearances.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Sfx/ZarnFxModelAppearance.h"

namespace NS_ZARN {

namespace {

using PM = QFX::FXParticleModelBlock;

std::atomic<tl_int32> g_modelsMade{0};
std::atomic<tl_int32> g_modelsRefused{0};
std::atomic<tl_int32> g_modelParticlesDrawn{0};
std::atomic<tl_int32> g_modelBoundsComputed{0};
// Stays -1 until a particle has been drawn, and returns to -1 on a reset.
std::atomic<tl_int32> g_lastModelDrawn{-1};

tl_float32 ModelSlotAt(const QFX::FXParamBlockView& view, tl_uint32 at, tl_float32 time, const QFX::FXParticle& particle,
                  const QFX::FXExternalValues* context) {
  // Each evaluation gets a fresh copy of the particle's seed, so its result does not depend on
  // which slots were evaluated before it, and the particle itself is left unchanged.
  tl_uint32 seed = particle.seed;
  return QfxEvaluateParamSlot(view.Slot(at), time, context, &seed);
}

}  // namespace

ZarnFxParticleAppearance_Model::ZarnFxParticleAppearance_Model(const void* block, TLHG::HGSystem* system,
                                                               const ZarnModelDrawEntitySeed& seed,
                                                               const MdlMtx& bindPose, tl_uint32 blendKind,
                                                               const ZarnFxModelUse& use)
    : QFX::FXParticleAppearance_Model(block), held_(use), entity_(system, 0, seed), blendKind_(blendKind) {
  // The appearance keeps its own copy of the pose because SetBoneMatrices may overwrite it, and
  // that must not reach other users of the model.
  bones_.CopyFrom(bindPose);
  const QFX::FXParamBlockView view(block);
  own_[0] = static_cast<tl_int16>(view.Int(PM::kEntry19));
  own_[1] = static_cast<tl_int16>(view.Int(PM::kEntry20));
  own_[2] = own_[1];
  // The raw ids stay in own_, where exactly -1 means "take the record's id"; the applied ids are
  // what the entity was last given. An own id of -3 is applied as -1 and never follows the record.
  for (int k = 0; k < 3; ++k) applied_[k] = ZarnFxModelIdAtLeastNone(own_[k]);
  entity_.SetDrawParamIds(applied_[0], applied_[1], applied_[2]);
}

void ZarnFxParticleAppearance_Model::UpdateDrawParamIds(const tl_uint8* record, tl_uint32 size) {
  if (ZarnFxFollowDrawParamIds(own_, applied_, record, size)) entity_.SetDrawParamIds(applied_[0], applied_[1], applied_[2]);
}

bool ZarnFxParticleAppearance_Model::SetBoneMatrices(tl_int32 word, const void* data) {
  const auto* block = static_cast<const QFX::FXParameterBytes*>(data);
  // Changes only the stored bones; the entity sees them at the next UpdateBoneMatrices. Missing
  // data is passed on as a null pointer with size 0, and the helper's answer is returned as it is.
  return ZarnFxSetBoneMatrices(&bones_, static_cast<tl_uint32>(word), block ? block->bytes : nullptr,
                               block ? block->size : 0);
}

void ZarnFxParticleAppearance_Model::Draw(void* drawArguments, const QFX::FXParticle& particle,
                                          const QFX::FXExternalValues* context) {
  const auto* args = static_cast<const ZE4VA::FXHGDrawArguments*>(drawArguments);
  if (!args || !args->context || !args->entity) return;
  TLHG::HGDrawContext* dc = args->context;
  // A pass that shares no stage bit with the effect's entity ends here, before any id is followed
  // or parameter evaluated.
  if (!(dc->stageMask & args->entity->GetStageMask())) return;
  // Zero alpha skips the draw only for a blend kind other than 0; with kind 0 the model is drawn
  // whatever its alpha byte.
  if (blendKind_ != 0 && (particle.packedColor >> 24) == 0) return;
  if (const auto* fx = dynamic_cast<const ZE4VA::FXHGDrawEntity*>(args->entity)) {
    tl_uint32 size = 0;
    const tl_uint8* record = fx->GetDrawParamRecord(&size);
    UpdateDrawParamIds(record, size);
  }
  const QFX::FXParamBlockView view(block_);
  const tl_float32 age = particle.currentAge;
  // The particle's own matrix in row-vector form, oriented by the block's type.
  Mtx44 own, camera = Mtx44Identity;
  Matrix44FromMatrix34(&own, &particle.particleToWorldMat);
  // If the context's camera is not a camera entity, the identity matrix set above is used for the
  // orientation.
  if (auto* cam = dynamic_cast<TLHG::HGCameraEntity*>(dc->GetCamera())) camera = cam->GetWorldMatrix();
  const Mtx44 o = ZarnFxModelOrientation(view.Int(PM::kOrientationType), own, camera, false);
  const tl_float32 sx = ModelSlotAt(view, PM::kSize, age, particle, context) * particle.scaleX;
  // With a fixed size the x result serves all three axes: a parameter of 2 and a scaleX of 1.5
  // give 3 on each, and scaleY and scaleZ are ignored.
  tl_float32 sy = sx, sz = sx;
  if (view.Int(PM::kFixedSize) == 0) {
    // The y and z size slots follow the x slot at offsets 8 and 16.
    sy = ModelSlotAt(view, PM::kSize + 8, age, particle, context) * particle.scaleY;
    sz = ModelSlotAt(view, PM::kSize + 16, age, particle, context) * particle.scaleZ;
  }
  // The colour bytes are blue, green, red, alpha from the low byte up.
  const tl_uint32 packed = particle.packedColor;
  const tl_float32 bytes[4] = {static_cast<tl_float32>(packed >> 16 & 0xFF), static_cast<tl_float32>(packed >> 8 & 0xFF),
                               static_cast<tl_float32>(packed & 0xFF), static_cast<tl_float32>(packed >> 24 & 0xFF)};
  tl_float32 colour[4];
  for (int k = 0; k < 4; ++k) {
    // Example: a parameter of 0.5 with a byte of 204 gives 0.5 * 204 / 255 = 0.4. The product is
    // not clamped.
    colour[k] = ModelSlotAt(view, PM::kColour + 8 * static_cast<tl_uint32>(k), age, particle, context) * bytes[k] / 255.0f;
  }
  // The start frame is evaluated at time 0, so it does not move with the age; the second term
  // advances the animation. A start of 3 and a term of 2.5 give frame 5.5.
  const tl_float32 frame =
      ModelSlotAt(view, PM::kStartFrame, 0.0f, particle, context) + ModelSlotAt(view, PM::kFrame, age, particle, context);
  const Vec4 offset =
      ZarnFxModelTextureOffset(view.Int(PM::kColumns), view.Int(PM::kFrameCount), frame, GetValue(0), GetValue(1));
  Mtx44 scale, w44;
  Mtx44Scale(&scale, sx, sy, sz);
  // Scale comes first in row-vector order. No translation is written afterwards, as the cluster's
  // PlacePoint does, so the particle's place must already be in the orientation matrix.
  Mtx44Multiply(&w44, &scale, &o);
  Mtx34 world;
  Matrix34FromMatrix44(&world, &w44);
  entity_.SetColor(colour[0], colour[1], colour[2], colour[3]);
  entity_.GetTexScroll()->UseStOffsetForQfx();
  if (ZarnTexScr* scroll = entity_.GetTexScroll()->Get()) scroll->SetStOffset(offset);
  // Bounds computation leaves the entity's bones at a scale matrix, so they have to be placed in
  // the world again before each draw.
  entity_.UpdateBoneMatrices(bones_, world);
  entity_.Draw(dc, args->drawKind);
  g_modelParticlesDrawn.fetch_add(1, std::memory_order_relaxed);
  g_lastModelDrawn.store(view.Int(PM::kModelId), std::memory_order_relaxed);
}

void ZarnFxParticleAppearance_Model::ComputeModelBounds(QFX::FXBounds* box, const Mtx34& world, tl_float32 x,
                                                        tl_float32 y, tl_float32 z) {
  if (!box) return;
  const tl_float32 l = ZarnFxModelReach(entity_, bones_, x, y, z);
  // In this 3x4 form the translation is the last column, whereas the 4x4 row form used in Draw
  // keeps it in row 3.
  const Vec4 t = {world.m[0][3], world.m[1][3], world.m[2][3], 1.0f};
  // The reach is a length, so the box is a cube that holds the model however it is turned about
  // its origin. Example: a centre of x = 10 with a reach of 2 spans 8 to 12.
  box->min = Vec4{t.x - l, t.y - l, t.z - l, 1.0f};
  box->max = Vec4{t.x + l, t.y + l, t.z + l, 1.0f};
  g_modelBoundsComputed.fetch_add(1, std::memory_order_relaxed);
}

void* CreateParticleModelAppearance(const void* block, const void* resources, void* particle,
                                    TLKR::TLAllocator* heap) {
  const auto* r = static_cast<const ZE4VA::FXHGAppearanceResources*>(resources);
  if (!block || !particle || !heap || !r || !r->system || !r->record ||
      r->recordSize != sizeof(ModelAppearanceResources)) {
    g_modelsRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // The orientation type comes from the effect's data: one the draw would panic over
  // makes no draw object.
  const tl_int32 orientation = QFX::FXParamBlockView(block).Int(PM::kOrientationType);
  if (orientation < 0 || orientation > 5) {
    g_modelsRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  ModelAppearanceResources record;
  // The size was compared above, so this copies exactly one record, and it works for any alignment
  // of the source.
  std::memcpy(&record, r->record, sizeof record);
  HgSysHeapMdlMtx pose;
  ZarnFxModelUse use;
  // The acquire is the last test, so the refusals before it leave no use to release.
  if (!record.drawEnv || record.model < 0 || !ZarnFxAcquireRememberedModel(record.model, &pose, &use)) {
    g_modelsRefused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  const ZarnModelDrawEntitySeed seed(0u, 0u, record.drawEnv, kZarnFxModelDrawFlags, use.model);
  auto* made = new (16, heap) ZarnFxParticleAppearance_Model(block, r->system, seed, pose, record.blendKind, use);
  // Without an object nothing owns the use, so it is released here. After construction held_ owns
  // it, and TLDelete on a failed Init gives it back once; releasing it there as well would do so
  // twice.
  if (!made) ZarnFxReleaseRememberedModel(&use);
  if (made && !made->Init(*static_cast<QFX::FXParticle*>(particle))) {
    TLDelete(made);
    made = nullptr;
  }
  if (made) {
    g_modelsMade.fetch_add(1, std::memory_order_relaxed);
  } else {
    g_modelsRefused.fetch_add(1, std::memory_order_relaxed);
  }
  // A void pointer carries no type, so the address is first fixed to the base class. The receiver
  // must cast back to that same base, not to the derived class.
  return made ? static_cast<QFX::FXParticleAppearance*>(made) : nullptr;
}

bool ZarnFxFollowDrawParamIds(const tl_int16 own[3], tl_int16 applied[3], const tl_uint8* record, tl_uint32 size) {
  ZE4VA::FXHGDrawParamIds ids;
  // A record that cannot be read leaves the applied ids as they were.
  if (!record || !ZE4VA::FXHGReadDrawParamIds(record, size, &ids)) return false;
  const tl_int16 from[3] = {ids.light, ids.fog, ids.scattering};
  bool changed = false;
  for (int k = 0; k < 3; ++k) {
    // Example: own {5, -1, -1}, applied {5, -1, -1} and a record of {9, 3, -1} give the candidates
    // 5, 3 and -1. Only fog differs, so applied becomes {5, 3, -1} and the result is true.
    const tl_int16 candidate = own[k] == -1 ? from[k] : own[k];
    if (candidate >= -1 && candidate != applied[k]) {
      applied[k] = candidate;
      changed = true;
    }
  }
  return changed;
}

tl_float32 ZarnFxModelReach(ZarnModelDrawEntity& entity, const MdlMtx& bones, tl_float32 x, tl_float32 y,
                            tl_float32 z) {
  Mtx34 scale;
  Mtx34Scale(&scale, x, y, z);
  // The order matters: the box is computed from the bones just placed, and the core is read after
  // that. The entity keeps these bones, so a caller that draws with it must set them again.
  entity.UpdateBoneMatrices(bones, scale);
  entity.ComputeBounds();
  const ModelDrawCore& core = entity.Core();
  if (!core.BoxValid()) return 0.0f;
  const Vec4& lo = core.BoxMin();
  const Vec4& hi = core.BoxMax();
  // Takes the side of the box farther from the origin on each axis, and then the distance to that
  // corner. Example: x from -3 to 1, y from 0 to 4 and z flat at 0 give 3, 4 and 0, so a reach of
  // 5.
  const tl_float32 ex = std::fmax(std::fabs(lo.x), std::fabs(hi.x));
  const tl_float32 ey = std::fmax(std::fabs(lo.y), std::fabs(hi.y));
  const tl_float32 ez = std::fmax(std::fabs(lo.z), std::fabs(hi.z));
  return std::sqrt(ex * ex + ey * ey + ez * ez);
}

ZarnFxModelDrawStats ZarnFxGetModelDrawStats() {
  ZarnFxModelDrawStats s;
  s.made = g_modelsMade.load(std::memory_order_relaxed);
  s.refused = g_modelsRefused.load(std::memory_order_relaxed);
  s.drawn = g_modelParticlesDrawn.load(std::memory_order_relaxed);
  s.bounded = g_modelBoundsComputed.load(std::memory_order_relaxed);
  s.lastModel = g_lastModelDrawn.load(std::memory_order_relaxed);
  return s;
}

void ZarnFxResetModelDrawStats() {
  // The counters are cleared one after another, so work counted meanwhile may survive in some of
  // them and not in others.
  g_modelsMade = 0;
  g_modelsRefused = 0;
  g_modelParticlesDrawn = 0;
  g_modelBoundsComputed = 0;
  g_lastModelDrawn = -1;
}

}  // namespace NS_ZARN
