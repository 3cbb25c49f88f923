/*
 * Packs a parameter list into the block of a cluster drawn as models, and keeps the per-particle
 * rotation, channel and seed arrays that go with it. CreateParameterBlock writes the block, and an
 * appearance built on it reads the slots back through FXParamBlockView. Init has to run before
 * Update: it decides from the block which arrays exist, and later code takes a null array as a
 * value that is not in use. Update seeds and advances the particles, then hands the largest sizes
 * to ComputeModelBounds, which a derived class supplies.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Model.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "Math/Matrix.h"
#include "Math/Orientation.h"
#include "Math/Scalar.h"

namespace QFX {

namespace {

constexpr char kClusterModelSource[] = "Source/Particle/Impl/FXClusterAppearance_Model";
typedef FXClusterModelBlock CM;

// Channels 0-2 and 3-4 lie in separate runs of 8-byte slots. Channel 4 has its initial value at
// 184 + 8 * 1 = 192 and its speed at 200 + 8 * 1 = 208.
tl_uint32 ModelInitialSlot(int c) { return c < 3 ? CM::kInitialRotation + 8 * c : CM::kChannelInitial + 8 * (c - 3); }
tl_uint32 ModelSpeedSlot(int c) { return c < 3 ? CM::kRotationSpeed + 8 * c : CM::kChannelSpeed + 8 * (c - 3); }

// The generator of the appearance seeds of every cluster model, seeded once on first use.
FXRandom& ClusterModelRandom() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

}  // namespace

// Builds the orientation that looks along d, then takes one angle after another off it: each is
// read from the matrix and undone, and the next is read from what remains. d has to be of unit
// length, since d.y is compared with fixed limits.
Vec4 FXClusterModelAnglesAlong(const Vec4& d) {
  const Vec4 origin = {0.0f, 0.0f, 0.0f, 1.0f};
  const Vec4 target = {d.x, d.y, d.z, 1.0f};
  // An up vector nearly parallel to d would leave the look-at without a usable side axis. For d =
  // (0, 0.6, 0.8) the Y axis serves; for d = (0, 1, 0) up becomes (0, 0, -1).
  const Vec4 up = d.y > 0.99f ? Vec4{0.0f, 0.0f, -1.0f, 0.0f}
                  : d.y < -0.99f ? Vec4{0.0f, 0.0f, 1.0f, 0.0f}
                                 : Vec4{0.0f, 1.0f, 0.0f, 0.0f};
  Mtx44 view, r;
  Mtx44LookAt(&view, &origin, &target, &up);
  // The view's rotation inverted (transposed): the orientation whose +Z is d.
  TransposeMatrix44(&r, &view);
  r.Row(3) = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  for (int k = 0; k < 3; ++k) r.m[k][3] = 0.0f;
  // The first row is the turned X axis. Undoing ay brings its z part to 0 and undoing az its y
  // part, so only the turn about X is left, which the second row shows. The three angles hold for
  // this order alone.
  const tl_float32 ay = -Float32Atan2(r.m[0][2], r.m[0][0]);
  Mtx44 turn, r1, r2;
  Mtx44RotationY(&turn, -ay);
  Mtx44Multiply(&r1, &r, &turn);
  const tl_float32 az = Float32Atan2(r1.m[0][1], r1.m[0][0]);
  Mtx44RotationZ(&turn, -az);
  Mtx44Multiply(&r2, &r1, &turn);
  const tl_float32 ax = Float32Atan2(r2.m[1][2], r2.m[1][1]);
  return Vec4{ax, ay, az, 0.0f};
}

FXClusterPart* FXClusterAppearance_Model::CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                                               TLKR::TLAllocator* heap) {
  // Entry 36 is the highest one read below, hence the minimum of 37.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  const FXClusterInitialParams& in = initial ? *initial : none;
  const tl_int32 orientation = FXBlockArgs::Int(list, 23);
  if (orientation < kFXOrientWorld || orientation > kFXOrientCameraFirstZ) return nullptr;
  // With one scale for all axes the initial Y and Z slots are written as empty, and Update takes
  // the X size for all three.
  const bool fixed = in.fixedScaleSelector != 0;
  // Each row pairs a byte offset in the block with the parameter stored there. The last number of
  // a colour row picks the component, so one colour fills four slots.
  const FXParamSlotSpec slots[] = {
      {CM::kInitialScale, in.initialScaleX},
      {CM::kInitialScale + 8, fixed ? FXGetEmptyFloatParam() : in.initialScaleY},
      {CM::kInitialScale + 16, fixed ? FXGetEmptyFloatParam() : in.initialThird},
      {CM::kCurrentScale, FXBlockArgs::Entry(list, 3)},
      {CM::kCurrentScale + 8, FXBlockArgs::Entry(list, 4)},
      {CM::kCurrentScale + 16, FXBlockArgs::Entry(list, 5)},
      {CM::kInitialRotation, FXBlockArgs::Entry(list, 14)},
      {CM::kInitialRotation + 8, FXBlockArgs::Entry(list, 15)},
      {CM::kInitialRotation + 16, FXBlockArgs::Entry(list, 16)},
      FXClusterRangedSlot(CM::kRotationSpeed, list, 8, 9),
      FXClusterRangedSlot(CM::kRotationSpeed + 8, list, 10, 11),
      FXClusterRangedSlot(CM::kRotationSpeed + 16, list, 12, 13),
      {CM::kFrameTermB, FXBlockArgs::Entry(list, 20)},
      {CM::kFrameTermA, FXBlockArgs::Entry(list, 19)},
      {CM::kChannelInitial, FXBlockArgs::Entry(list, 26)},
      {CM::kChannelInitial + 8, FXBlockArgs::Entry(list, 27)},
      {CM::kChannelSpeed, FXBlockArgs::Entry(list, 24)},
      {CM::kChannelSpeed + 8, FXBlockArgs::Entry(list, 25)},
      {CM::kInitialColour, in.initialColour, 0},
      {CM::kInitialColour + 8, in.initialColour, 1},
      {CM::kInitialColour + 16, in.initialColour, 2},
      {CM::kInitialColour + 24, in.initialColour, 3},
      FXClusterRangedSlot(CM::kCurrentColour, list, 6, 7, 0),
      FXClusterRangedSlot(CM::kCurrentColour + 8, list, 6, 7, 1),
      FXClusterRangedSlot(CM::kCurrentColour + 16, list, 6, 7, 2),
      FXClusterRangedSlot(CM::kCurrentColour + 24, list, 6, 7, 3),
  };
  FXParamBlockWriter writer;
  // The writer needs this order: Measure, Write, the Put calls, Finish. A failure in the first two
  // ends in null before a plain word is put.
  if (!writer.Measure(CM::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 2);
  writer.PutFloat(CM::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(CM::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(CM::kLifeSpanRateRange, life.lifeSpanRateRange);
  writer.PutInt(CM::kFollow, FXBlockArgs::Int(list, 21));
  writer.PutFloat(CM::kListFloat, FXBlockArgs::Float(list, 32));
  writer.PutInt(CM::kModelId, FXBlockArgs::Int(list, 1));
  writer.PutInt(CM::kOrientationType, orientation);
  writer.PutInt(CM::kResourceId, FXBlockArgs::Int(list, 28));
  writer.PutInt(CM::kDepthSort, FXBlockArgs::Int(list, 22));
  writer.PutInt(CM::kEntry33, FXBlockArgs::Int(list, 33));
  writer.PutInt(CM::kColumns, FXBlockArgs::Int(list, 17));
  writer.PutInt(CM::kFrameCount, FXBlockArgs::Int(list, 18));
  writer.PutInt(CM::kEntry29, FXBlockArgs::Int(list, 29));
  writer.PutInt(CM::kEntry30, FXBlockArgs::Int(list, 30));
  writer.PutInt(CM::kEntry31, FXBlockArgs::Int(list, 31));
  writer.PutFloat(CM::kEntry36, FXBlockArgs::Float(list, 36));
  writer.PutInt(CM::kFixedScale, in.fixedScaleSelector);
  return writer.Finish(kClusterModelSource, 709);
}

FXClusterPart* FXClusterAppearance_Model::CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap) {
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

FXClusterAppearance_Model::~FXClusterAppearance_Model() {
  // Without an allocator Init has made no arrays. Otherwise they go back to the allocator they
  // came from, which has to outlive this object.
  if (!allocator_) return;
  for (tl_float32*& c : channel_) {
    if (c) allocator_->Free(c);
    c = nullptr;
  }
  if (appearSeed_) allocator_->Free(appearSeed_);
  appearSeed_ = nullptr;
}

bool FXClusterAppearance_Model::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  // Stored before the first allocation, so that the destructor can release the arrays already made
  // when a later one fails.
  allocator_ = allocator;
  if (!allocator) return false;
  const FXParamBlockView view(block_);
  const bool along = view.Int(CM::kOrientationType) == kFXOrientParticle;
  const tl_size bytes = FXCluster::ArrayBytes(cluster.capacity);
  for (int c = 0; c < kChannelCount; ++c) {
    // A channel is made when it has an initial value or a speed. Orientation type 2 needs the
    // rotation channels anyway, because Update adds the direction angles to them.
    const bool needed = !view.IsAbsent(ModelInitialSlot(c)) || !view.IsAbsent(ModelSpeedSlot(c)) || (c < 3 && along);
    if (!needed) continue;
    channel_[c] = static_cast<tl_float32*>(allocator->AllocateAligned(bytes, 16));
    if (!channel_[c]) return false;
    std::memset(channel_[c], 0, bytes);
  }
  bool ranged = false;
  // Relies on the slots lying 8 bytes apart from 64 to 272; a plain word placed among them needs
  // its own exception here.
  for (tl_uint32 at = CM::kInitialScale; at <= CM::kCurrentColour + 24; at += 8) {
    // The sprite-sheet words between the slots are no slot.
    if (at == CM::kColumns) continue;
    ranged = ranged || FXClusterSlotIsRanged(view, at);
  }
  if (ranged) {
    appearSeed_ = static_cast<tl_uint32*>(allocator->AllocateAligned(bytes, 16));
    if (!appearSeed_) return false;
    std::memset(appearSeed_, 0, bytes);
  }
  return true;
}

void FXClusterAppearance_Model::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  // The seed moves with the angles, so that the particle keeps the same choice from the ranged
  // slots at its new index.
  for (tl_float32* c : channel_) {
    if (c) c[destination] = c[source];
  }
  if (appearSeed_) appearSeed_[destination] = appearSeed_[source];
}

void FXClusterAppearance_Model::Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context,
                                       tl_uint32 newCount) {
  const FXParamBlockView view(block_);
  const tl_uint32 start = cluster.liveCount;
  if (start > cluster.capacity) return;
  // Subtracting avoids the overflow that start + newCount could have. With capacity 100, 90 live
  // and 25 new particles, newCount becomes 10.
  if (newCount > cluster.capacity - start) newCount = cluster.capacity - start;
  // Seeds come before the integration, which takes them as input, and go to new particles only,
  // since a changed seed would change the ranged values of a living one.
  if (appearSeed_) {
    FXRandom& random = ClusterModelRandom();
    for (tl_uint32 i = 0; i < newCount; ++i) appearSeed_[start + i] = random.NextUInt();
  }
  tl_float32* channels[kChannelCount];
  FXCurveRecord initial[kChannelCount], speed[kChannelCount];
  tl_uint32 channelCount = 0;
  for (int c = 0; c < kChannelCount; ++c) {
    // Packs the existing channels without gaps, their slots at the same index: if only channels 1
    // and 4 exist, they become entries 0 and 1.
    if (!channel_[c]) continue;
    channels[channelCount] = channel_[c];
    initial[channelCount] = view.Slot(ModelInitialSlot(c));
    speed[channelCount] = view.Slot(ModelSpeedSlot(c));
    ++channelCount;
  }
  if (cluster.birthTick && channelCount != 0) {
    QfxIntegrateParticleChannels(start, newCount, channelCount, channels, cluster.birthTick, context, appearSeed_,
                                 cluster.currentTick, cluster.previousTick, initial, speed);
    QfxFoldParticleAngles(start + newCount, channel_[0], channel_[1], channel_[2]);
  }
  // Follows the integration, so that the direction is added to the initial rotation, and starts at
  // the new particles, so that each is turned along its velocity once and not at every update.
  if (view.Int(CM::kOrientationType) == kFXOrientParticle && cluster.velocityX && channel_[0] && channel_[1] &&
      channel_[2]) {
    for (tl_uint32 i = start; i < start + newCount; ++i) {
      const tl_float64 vx = cluster.velocityX[i], vy = cluster.velocityY[i], vz = cluster.velocityZ[i];
      const tl_float32 length = static_cast<tl_float32>(std::sqrt(vx * vx + vy * vy + vz * vz));
      // At rest (or without a finite direction) the particle keeps its initial rotation.
      if (!(length > 1.1920929e-7f) || !std::isfinite(length)) continue;
      // A velocity of (0, 3, 4) has length 5 and gives d = (0, 0.6, 0.8).
      const Vec4 d = {static_cast<tl_float32>(vx / length), static_cast<tl_float32>(vy / length),
                      static_cast<tl_float32>(vz / length), 0.0f};
      const Vec4 a = FXClusterModelAnglesAlong(d);
      channel_[0][i] = QfxAdd(channel_[0][i], a.x);
      channel_[1][i] = QfxAdd(channel_[1][i], a.y);
      channel_[2][i] = QfxAdd(channel_[2][i], a.z);
    }
  }
  if (!box) return;
  auto bound = [&](tl_uint32 at) { return QfxEvaluateParamSlotBound(view.Slot(at), context); };
  // With a fixed scale the X size counts for all axes: 2 * 1.5 * 2 = 6 on X gives 6 on Y and Z
  // too, whatever scaleY and scaleZ are.
  const tl_float32 sx = QfxMul(QfxMul(bound(CM::kInitialScale), bound(CM::kCurrentScale)), cluster.scaleX);
  tl_float32 sy = sx, sz = sx;
  if (view.Int(CM::kFixedScale) == 0) {
    sy = QfxMul(QfxMul(bound(CM::kInitialScale + 8), bound(CM::kCurrentScale + 8)), cluster.scaleY);
    sz = QfxMul(QfxMul(bound(CM::kInitialScale + 16), bound(CM::kCurrentScale + 16)), cluster.scaleZ);
  }
  ComputeModelBounds(box, cluster.boundsMin, cluster.boundsMax, cluster.particleToWorldMat, sx, sy, sz);
}

}  // namespace QFX
