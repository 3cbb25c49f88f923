/*
 * Draws a particle cluster as models, one draw per live point, all through a single draw entity
 * whose colour, texture offset and bones are rewritten for each point.
 * CreateClusterModelAppearance checks the incoming data, takes a use of a remembered model and
 * hands it to the appearance, which gives it back when destroyed. Draw brings the draw-parameter
 * ids up to date, works out one orientation for the cluster, sorts the points if asked, and has
 * PlacePoint compute each one. ComputeModelBounds borrows the same entity to measure the model.
 */
#include "Source/Sfx/Model/ZarnFxClusterAppearance_Model.h"

#include <atomic>
#include <bit>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGAppearanceObjects.h"
#include "ApplicationLibrary/QFX/ZE4VA/Source/FXHGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/Matrix.h"
#include "Math/MatrixInverse.h"
#include "Math/Quaternion.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/ModelFlver/FlverModel.h"

namespace NS_ZARN {

namespace {

using CM = QFX::FXClusterModelBlock;

// Relaxed order is enough for these counters, because no other data is published through them.
std::atomic<tl_int32> g_made{0};
std::atomic<tl_int32> g_refused{0};
std::atomic<tl_int32> g_clusters{0};
std::atomic<tl_int32> g_points{0};
std::atomic<tl_int32> g_bounded{0};
std::atomic<tl_int32> g_lastModel{-1};

// The block's own light and fog ids.
constexpr tl_uint32 kLightId = CM::kEntry29;
constexpr tl_uint32 kFogId = CM::kEntry30;

// The caller's seed goes in by address, so one running seed serves all of a point's evaluations.
// Adding or moving a call in PlacePoint can therefore change the values after it.
tl_float32 At(const QFX::FXParamBlockView& view, tl_uint32 at, tl_float32 time, const QFX::FXExternalValues* context,
              tl_uint32* seed) {
  return QFX::QfxEvaluateParamSlot(view.Slot(at), time, context, seed);
}

}  // namespace

ZarnFxClusterAppearance_Model::ZarnFxClusterAppearance_Model(const void* block, TLHG::HGSystem* system,
                                                             const ZarnModelDrawEntitySeed& seed,
                                                             const MdlMtx& bindPose, tl_uint32 blendKind,
                                                             const ZarnFxModelUse& use, TLKR::TLAllocator* heap)
    : QFX::FXClusterAppearance_Model(block),
      held_(use),
      entity_(system, 0, seed),
      blendKind_(blendKind),
      heap_(heap) {
  bones_.CopyFrom(bindPose);
  const QFX::FXParamBlockView view(block);
  own_[0] = static_cast<tl_int16>(view.Int(kLightId));
  own_[1] = static_cast<tl_int16>(view.Int(kFogId));
  // The block has no scattering id of its own here, so the fog id stands for both.
  own_[2] = own_[1];
  // own_ keeps the raw value because -1 alone means "follow the record". An own id of -5 is
  // applied as -1 and stays there, since ZarnFxFollowDrawParamIds rejects candidates below -1.
  for (int k = 0; k < 3; ++k) applied_[k] = ZarnFxModelIdAtLeastNone(own_[k]);
  // The entity starts from the block's ids, not the applied ones: light -1 draws with
  // light 0 until the effect's record changes an applied id.
  entity_.SetDrawParamIds(own_[0] == -1 ? static_cast<tl_int16>(0) : own_[0], own_[1], -1);
}

void ZarnFxClusterAppearance_Model::UpdateDrawParamIds(const tl_uint8* record, tl_uint32 size) {
  // The entity takes the three ids as a set, so a change in one passes on the other two applied
  // ids as well. This is also the moment the entity leaves its starting ids.
  if (ZarnFxFollowDrawParamIds(own_, applied_, record, size)) entity_.SetDrawParamIds(applied_[0], applied_[1], applied_[2]);
}

ZarnFxClusterAppearance_Model::Point ZarnFxClusterAppearance_Model::PlacePoint(
    const QFX::FXCluster& cluster, tl_uint32 i, const Mtx44& orientation, const QFX::FXExternalValues* context) const {
  const QFX::FXParamBlockView view(block_);
  Point out;
  const tl_float32 birth = cluster.birthTick[i];
  // Through its life: the age over the point's own life span.
  const tl_float32 t = QFX::QfxParticleTick(birth, cluster.lifeSeed ? cluster.lifeSeed[i] : 0u, cluster.currentTick,
                                            view.Float(CM::kLifeSpanRateMin), view.Float(CM::kLifeSpanRateRange));
  const tl_uint32* seeds = GetAppearSeeds();
  // Without a seed array the bits of the point's x position serve as the seed. That gives the same
  // seed on every draw for as long as x stays the same, and equal seeds to points with equal x.
  tl_uint32 seed = seeds ? seeds[i] : std::bit_cast<tl_uint32>(cluster.positionX[i]);
  const tl_float32 base[3] = {cluster.scaleX, cluster.scaleY, cluster.scaleZ};
  tl_float32 s[3];
  const bool uniform = view.Int(CM::kFixedScale) != 0;
  for (int k = 0; k < 3; ++k) {
    if (k > 0 && uniform) {
      // A fixed scale copies the finished x size, so the cluster's scaleY and scaleZ and the y and
      // z parameters have no effect.
      s[k] = s[0];
      continue;
    }
    // The parameter slots of one group lie 8 apart, so x, y and z are at offsets 0, 8 and 16.
    const tl_uint32 d = 8 * static_cast<tl_uint32>(k);
    const tl_float32 first = At(view, CM::kInitialScale + d, birth, context, &seed);
    const tl_float32 second = At(view, CM::kCurrentScale + d, t, context, &seed);
    s[k] = first * second * base[k];
  }
  // The colour bytes are blue, green, red, alpha from the low byte up.
  const tl_uint32 packed = cluster.packedColor;
  // Example: 0x80FF4020 gives red 255, green 64, blue 32 and alpha 128.
  const tl_float32 bytes[4] = {static_cast<tl_float32>(packed >> 16 & 0xFF), static_cast<tl_float32>(packed >> 8 & 0xFF),
                               static_cast<tl_float32>(packed & 0xFF), static_cast<tl_float32>(packed >> 24 & 0xFF)};
  for (int k = 0; k < 4; ++k) {
    const tl_uint32 d = 8 * static_cast<tl_uint32>(k);
    const tl_float32 first = At(view, CM::kInitialColour + d, birth, context, &seed);
    const tl_float32 second = At(view, CM::kCurrentColour + d, t, context, &seed);
    // The division brings the byte to the range 0 to 1, but the product is not clamped: parameters
    // 2 and 1 with a byte of 255 give 2.0.
    out.colour[k] = first * second * bytes[k] / 255.0f;
  }
  const tl_int32 frames = view.Int(CM::kFrameCount);
  // With fewer than two frames there is nothing to animate, and the offset comes from the point's
  // own channels 3 and 4, or 0 where a channel is absent.
  if (frames >= 2) {
    const tl_float32 frame = At(view, CM::kFrameTermB, 0.0f, context, &seed) + At(view, CM::kFrameTermA, t, context, &seed);
    out.offset = ZarnFxModelTextureOffset(view.Int(CM::kColumns), frames, frame, 0.0f, 0.0f);
  } else {
    const tl_float32* u = GetChannel(3);
    const tl_float32* v = GetChannel(4);
    out.offset = Vec4{u ? u[i] : 0.0f, v ? v[i] : 0.0f, 0.0f, 0.0f};
  }
  const tl_float32 angle[3] = {GetChannel(0) ? GetChannel(0)[i] : 0.0f, GetChannel(1) ? GetChannel(1)[i] : 0.0f,
                               GetChannel(2) ? GetChannel(2)[i] : 0.0f};
  Mtx44 scale, turn, st, w;
  Mtx44Scale(&scale, s[0], s[1], s[2]);
  Mtx44FromEuler(&turn, angle[0], angle[1], angle[2]);
  // Vectors are rows, so the left factor acts first: scale, then the point's own turn, then the
  // cluster's orientation. Another order would skew or misplace the turn under an uneven scale.
  Mtx44Multiply(&st, &scale, &turn);
  Mtx44Multiply(&w, &st, &orientation);
  // The point's place through the cluster's matrix (row form: row 3 the translation).
  Mtx44 own;
  Matrix44FromMatrix34(&own, &cluster.particleToWorldMat);
  const tl_float32 p[3] = {cluster.positionX[i], cluster.positionY[i], cluster.positionZ[i]};
  for (int c = 0; c < 3; ++c) {
    // Only the translation row is replaced, so the cluster's matrix moves the point without
    // turning or scaling the model a second time. Example: with unrotated axes and a translation
    // of (10, 0, 0), a point at (1, 2, 3) lands at (11, 2, 3).
    w.m[3][c] = own.m[3][c] + p[0] * own.m[0][c] + p[1] * own.m[1][c] + p[2] * own.m[2][c];
  }
  w.m[3][3] = 1.0f;
  Matrix34FromMatrix44(&out.world, &w);
  return out;
}

void ZarnFxClusterAppearance_Model::Draw(void* drawArguments, const QFX::FXCluster& cluster,
                                         const QFX::FXExternalValues* context) {
  // Cleared before the early returns, so that a skipped draw reports no points. The entries of
  // lastOrder_ are left alone and mean something only below this count.
  lastDrawn_ = 0;
  const auto* args = static_cast<const ZE4VA::FXHGDrawArguments*>(drawArguments);
  if (!args || !args->context || !args->entity) return;
  // The count is held to the capacity of the per-point arrays: 40 live points with a capacity of
  // 32 draw 32.
  const tl_uint32 n = cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
  if (n == 0 || !cluster.birthTick || !cluster.positionX || !cluster.positionY || !cluster.positionZ) return;
  TLHG::HGDrawContext* dc = args->context;
  if (!(dc->stageMask & args->entity->GetStageMask())) return;
  if (blendKind_ != 0 && (cluster.packedColor >> 24) == 0) return;
  // Ids are followed only once the cluster is known to be drawn. An entity of another type has no
  // record to offer, and the ids then stay as they are.
  if (const auto* fx = dynamic_cast<const ZE4VA::FXHGDrawEntity*>(args->entity)) {
    tl_uint32 size = 0;
    const tl_uint8* record = fx->GetDrawParamRecord(&size);
    UpdateDrawParamIds(record, size);
  }
  const QFX::FXParamBlockView view(block_);
  Mtx44 own, camera = Mtx44Identity;
  Matrix44FromMatrix34(&own, &cluster.particleToWorldMat);
  if (auto* cam = dynamic_cast<TLHG::HGCameraEntity*>(dc->GetCamera())) camera = cam->GetWorldMatrix();
  // The orientation depends on the cluster and the camera but not on the point, so it is computed
  // once before the loop. Without a camera entity the identity stands in for the camera.
  const Mtx44 o = ZarnFxModelOrientation(view.Int(CM::kOrientationType), own, camera, true);
  // Far to near when the definition asks for it (the point index in each key's upper
  // half); in index order without the room for the keys.
  tl_uint32* keys = nullptr;
  if (view.Int(CM::kDepthSort) != 0 && heap_) {
    // The key count is rounded up to a multiple of four, giving whole 16-byte blocks: 5 points
    // take 8 keys, or 32 bytes.
    keys = static_cast<tl_uint32*>(heap_->AllocateAligned(((n + 3) / 4) * 4 * sizeof(tl_uint32), 16));
    if (keys) {
      Mtx44 viewMatrix;
      // The view matrix is the inverse of the camera's world matrix. The rigid inverse relies on
      // that matrix holding rotation and translation only.
      InverseRigidMatrix44(&viewMatrix, &camera);
      QFX::FXClusterBuildDepthKeys(keys, n, cluster, viewMatrix);
    }
  }
  entity_.GetTexScroll()->UseStOffsetForQfx();
  for (tl_uint32 j = 0; j < n; ++j) {
    // The shift drops the depth half of the key: 0x00031234 means point 3.
    const tl_uint32 i = keys ? keys[j] >> 16 : j;
    if (i >= n) continue;
    const Point point = PlacePoint(cluster, i, o, context);
    // The entity still holds the previous point's state, so colour, offset and bones must all be
    // set before its Draw.
    entity_.SetColor(point.colour[0], point.colour[1], point.colour[2], point.colour[3]);
    if (ZarnTexScr* scroll = entity_.GetTexScroll()->Get()) scroll->SetStOffset(point.offset);
    entity_.UpdateBoneMatrices(bones_, point.world);
    entity_.Draw(dc, args->drawKind);
    if (lastDrawn_ < kOrderKept) lastOrder_[lastDrawn_] = i;
    ++lastDrawn_;
  }
  if (keys) heap_->Free(keys);
  g_clusters.fetch_add(1, std::memory_order_relaxed);
  g_points.fetch_add(static_cast<tl_int32>(lastDrawn_), std::memory_order_relaxed);
  g_lastModel.store(view.Int(CM::kModelId), std::memory_order_relaxed);
}

void ZarnFxClusterAppearance_Model::ComputeModelBounds(QFX::FXBounds* box, const Vec4& minimum, const Vec4& maximum,
                                                       const Mtx34&, tl_float32 x, tl_float32 y, tl_float32 z) {
  if (!box) return;
  // The reach is measured on the drawing entity and leaves its bones at a bare scale matrix. Draw
  // sets them again for each point, so this does not carry over.
  const tl_float32 l = ZarnFxModelReach(entity_, bones_, x, y, z);
  // Example: points from x = -1 to 4 with a reach of 2 give a box from -3 to 6.
  box->min = Vec4{minimum.x - l, minimum.y - l, minimum.z - l, 1.0f};
  box->max = Vec4{maximum.x + l, maximum.y + l, maximum.z + l, 1.0f};
  g_bounded.fetch_add(1, std::memory_order_relaxed);
}

QFX::FXClusterPart* CreateClusterModelAppearance(const void* block, const void* cluster, const void* resources,
                                                 TLKR::TLAllocator* heap) {
  const auto* r = static_cast<const ZE4VA::FXHGAppearanceResources*>(resources);
  if (!block || !cluster || !heap || !r || !r->system || !r->record ||
      r->recordSize != sizeof(ModelAppearanceResources)) {
    g_refused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  // The orientation type comes from the effect's data: one the draw would panic over
  // makes no draw object.
  const tl_int32 orientation = QFX::FXParamBlockView(block).Int(CM::kOrientationType);
  if (orientation < 0 || orientation > 5) {
    g_refused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  ModelAppearanceResources record;
  // Copied out rather than read through a cast pointer, so the record's bytes need no particular
  // alignment. The size check above makes the copy fit exactly.
  std::memcpy(&record, r->record, sizeof record);
  HgSysHeapMdlMtx pose;
  ZarnFxModelUse use;
  // Acquiring comes last in the condition, so a record refused by the earlier tests holds no use
  // that would have to be given back.
  if (!record.drawEnv || record.model < 0 || !ZarnFxAcquireRememberedModel(record.model, &pose, &use)) {
    g_refused.fetch_add(1, std::memory_order_relaxed);
    return nullptr;
  }
  const ZarnModelDrawEntitySeed seed(0u, 0u, record.drawEnv, kZarnFxModelDrawFlags, use.model);
  auto* made = new (16, heap) ZarnFxClusterAppearance_Model(block, r->system, seed, pose, record.blendKind, use, heap);
  // If the allocation fails there is no holder yet, so the use is given back by hand. Once the
  // object exists its held_ member does this, which is why the failed Init below only deletes.
  if (!made) ZarnFxReleaseRememberedModel(&use);
  if (made && !made->Init(*static_cast<const QFX::FXCluster*>(cluster), heap)) {
    TLDelete(made);
    made = nullptr;
  }
  (made ? g_made : g_refused).fetch_add(1, std::memory_order_relaxed);
  return made;
}

ZarnFxClusterModelDrawStats ZarnFxGetClusterModelDrawStats() {
  // Each counter is loaded on its own, so a reading taken while drawing goes on need not be one
  // consistent moment.
  ZarnFxClusterModelDrawStats s;
  s.made = g_made.load(std::memory_order_relaxed);
  s.refused = g_refused.load(std::memory_order_relaxed);
  s.clusters = g_clusters.load(std::memory_order_relaxed);
  s.points = g_points.load(std::memory_order_relaxed);
  s.bounded = g_bounded.load(std::memory_order_relaxed);
  s.lastModel = g_lastModel.load(std::memory_order_relaxed);
  return s;
}

void ZarnFxResetClusterModelDrawStats() {
  g_made = 0;
  g_refused = 0;
  g_clusters = 0;
  g_points = 0;
  g_bounded = 0;
  g_lastModel = -1;
}

}  // namespace NS_ZARN
