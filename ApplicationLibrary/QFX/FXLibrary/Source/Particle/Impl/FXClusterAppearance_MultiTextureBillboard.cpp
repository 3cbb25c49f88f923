/*
 * Packs the parameters of a layered billboard cluster into a block, advances each particle's
 * rotation and texture offsets, and fills vertex and index buffers from them. Init cuts the arrays
 * out of one allocation according to the slots the block uses, and has to come before Update.
 * Update seeds new particles and integrates the channels; the Build methods only read that state.
 * Vertices and indices agree because both take their counts from DrawnCount and
 * GetShapeVertexCount, so the buffers that are drawn together have to be built from the same
 * cluster state.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBillboardBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace QFX {

namespace {

constexpr char kMultiTextureSource[] = "Source/Particle/Impl/FXClusterAppearance_MultiTextureBillboard";
typedef FXMultiTextureBillboardBlock MB;

// The initial and the speed slot of channel c (rotation X, Y, Z; layer 1 U, V; ...).
tl_uint32 InitialSlot(int c) {
  // A layer takes 32 bytes: two initial values, then two speeds. Channel 6 is V of the second
  // layer, at 148 + 32 * 1 + 8 * 1 = 188, and its speed lies 16 bytes further, at 204.
  return c < 3 ? MB::kInitialRotation + 8 * c : MB::kLayer + 32 * ((c - 3) / 2) + 8 * ((c - 3) % 2);
}
tl_uint32 SpeedSlot(int c) { return c < 3 ? MB::kRotationSpeed + 8 * c : InitialSlot(c) + 16; }

// The class's own generator of the appearance seeds, seeded once on first use.
FXRandom& MultiTextureRandom() {
  // One sequence serves all clusters of this class, so the seeds of one depend on how many were
  // drawn before.
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

}  // namespace

FXClusterPart* FXClusterAppearance_MultiTextureBillboard::CreateParameterBlock(FXParamSet* list,
                                                                               const FXClusterInitialParams* initial,
                                                                               TLKR::TLAllocator* heap) {
  // Entry 44 is the highest one read below, hence the minimum of 45.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  const FXClusterInitialParams& in = initial ? *initial : none;
  const tl_int32 orientation = FXBlockArgs::Int(list, 5);
  // Blocks carry only orientation types the builder knows.
  if (orientation < kFXOrientWorld || orientation > kFXOrientCameraFirstZ) return nullptr;
  // With one scale for both axes the initial Y slot stays empty; the kFixedScale word tells
  // BuildVertices about it.
  FXParam* scaleY = in.fixedScaleSelector != 0 ? FXGetEmptyFloatParam() : in.initialScaleY;
  // 18 slots are listed here and the loop below adds 4 for each of 3 layers, which fills the 30.
  // One more row in the list moves the loop's first index, 18, and the array size with it.
  FXParamSlotSpec slots[30] = {
      {MB::kInitialScaleX, in.initialScaleX},
      {MB::kInitialScaleY, scaleY},
      {MB::kCurrentScaleX, FXBlockArgs::Entry(list, 19)},
      {MB::kCurrentScaleY, FXBlockArgs::Entry(list, 20)},
      {MB::kInitialRotation, FXBlockArgs::Entry(list, 25)},
      {MB::kInitialRotation + 8, FXBlockArgs::Entry(list, 26)},
      {MB::kInitialRotation + 16, FXBlockArgs::Entry(list, 27)},
      FXClusterRangedSlot(MB::kRotationSpeed, list, 28, 29),
      FXClusterRangedSlot(MB::kRotationSpeed + 8, list, 30, 31),
      FXClusterRangedSlot(MB::kRotationSpeed + 16, list, 32, 33),
      {MB::kInitialColour, in.initialColour, 0},
      {MB::kInitialColour + 8, in.initialColour, 1},
      {MB::kInitialColour + 16, in.initialColour, 2},
      {MB::kInitialColour + 24, in.initialColour, 3},
      FXClusterRangedSlot(MB::kCurrentColour, list, 22, 23, 0),
      FXClusterRangedSlot(MB::kCurrentColour + 8, list, 22, 23, 1),
      FXClusterRangedSlot(MB::kCurrentColour + 16, list, 22, 23, 2),
      FXClusterRangedSlot(MB::kCurrentColour + 24, list, 22, 23, 3),
  };
  // Layer k: initial U (entry 9 + 4k), initial V (10 + 4k), U speed (7 + 4k), V speed (8 + 4k).
  for (int k = 0; k < 3; ++k) {
    const tl_uint32 at = MB::kLayer + 32 * static_cast<tl_uint32>(k);
    // For k = 1 the slots 22 to 25 go to offsets 180, 188, 196 and 204 and take entries 13, 14, 11
    // and 12: the list has a layer's speeds first, the block its initial values.
    slots[18 + 4 * k] = {at, FXBlockArgs::Entry(list, 9 + 4 * k)};
    slots[19 + 4 * k] = {at + 8, FXBlockArgs::Entry(list, 10 + 4 * k)};
    slots[20 + 4 * k] = {at + 16, FXBlockArgs::Entry(list, 7 + 4 * k)};
    slots[21 + 4 * k] = {at + 24, FXBlockArgs::Entry(list, 8 + 4 * k)};
  }
  FXParamBlockWriter writer;
  // Measure has to come before Write, and Write before the Put calls and the conversion of the
  // rotations, which work on the written block.
  if (!writer.Measure(MB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 4);
  writer.PutFloat(MB::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(MB::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(MB::kLifeSpanRateRange, life.lifeSpanRateRange);
  writer.PutInt(MB::kFollow, FXBlockArgs::Int(list, 34));
  writer.PutFloat(MB::kListFloat, FXBlockArgs::Float(list, 43));
  for (tl_uint32 k = 0; k < 3; ++k) writer.PutInt(MB::kTexture + 4 * k, FXBlockArgs::Int(list, 1 + static_cast<tl_int32>(k)));
  writer.PutInt(MB::kOrientationType, orientation);
  writer.PutInt(MB::kBlendMode, FXBlockArgs::Int(list, 6));
  writer.PutInt(MB::kDepthSort, FXBlockArgs::Int(list, 39));
  // The list holds a flag, the block the vertex count itself: 0 gives 4, anything else 8.
  writer.PutInt(MB::kVertexCount, FXBlockArgs::Int(list, 40) != 0 ? 8 : 4);
  writer.PutInt(MB::kDrawSetting, FXBlockArgs::Int(list, 35));
  writer.PutInt(MB::kLightingSet, FXBlockArgs::Int(list, 36));
  writer.PutInt(MB::kEntry37, FXBlockArgs::Int(list, 37));
  writer.PutFloat(MB::kEntry44, FXBlockArgs::Float(list, 44));
  writer.PutInt(MB::kShaderVariant, FXBlockArgs::Int(list, 38));
  writer.PutFloat(MB::kTranslucent, FXBlockArgs::Float(list, 41));
  writer.PutInt(MB::kFixedScale, in.fixedScaleSelector);
  // The rotations come in degrees.
  if (tl_uint8* fixed = writer.Fixed()) {
    const FXParamBlockView view(fixed);
    for (tl_uint32 k = 0; k < 3; ++k) {
      for (tl_uint32 at : {MB::kInitialRotation + 8 * k, MB::kRotationSpeed + 8 * k}) {
        FXCurveRecord record = view.Slot(at);
        ConvertCurveDegreesToRadians(&record);
      }
    }
  }
  return writer.Finish(kMultiTextureSource, __LINE__);
}

FXClusterPart* FXClusterAppearance_MultiTextureBillboard::CreateObjectBlock(FXParamSet* list, void* work,
                                                                           TLKR::TLAllocator* heap) {
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

FXClusterAppearance_MultiTextureBillboard::~FXClusterAppearance_MultiTextureBillboard() {
  // The channels and seeds point into arrays_, so this one call releases them all, and none of
  // them may be freed on its own.
  if (allocator_ && arrays_) allocator_->Free(arrays_);
  arrays_ = nullptr;
}

bool FXClusterAppearance_MultiTextureBillboard::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  allocator_ = allocator;
  if (!allocator) return false;
  const FXParamBlockView view(block_);
  bool needed[kChannelCount];
  tl_size pieces = 0;
  // The arrays in use are counted first, because the size of the single allocation depends on
  // their number.
  for (int c = 0; c < kChannelCount; ++c) {
    needed[c] = !view.IsAbsent(InitialSlot(c)) || !view.IsAbsent(SpeedSlot(c));
    if (needed[c]) ++pieces;
  }
  bool ranged = false;
  // The slots from 68 to 300 follow one another every 8 bytes, 30 in all, with no plain word
  // between them. One ranged slot is enough to need the seeds.
  for (tl_uint32 at = MB::kInitialScaleX; at <= MB::kCurrentColour + 24; at += 8) {
    ranged = ranged || FXClusterSlotIsRanged(view, at);
  }
  if (ranged) ++pieces;
  // A block without rotation, scrolling or ranges needs no memory, which counts as success; the
  // null pointers then tell the other methods that there is nothing to read.
  if (pieces == 0) return true;
  const tl_size a = FXCluster::ArrayBytes(cluster.capacity);
  arrays_ = allocator->AllocateAligned(a * pieces, 16);
  if (!arrays_) return false;
  // Cleared, so that no byte of it depends on what the heap held before.
  std::memset(arrays_, 0, a * pieces);
  // Hands out the pieces in channel order with the seeds last. If only rotation Z, U of the first
  // layer and the seeds are needed, they start at 0, a and 2 * a. The conditions have to match the
  // count above, or a piece would lie outside the allocation.
  tl_uint8* next = static_cast<tl_uint8*>(arrays_);
  for (int c = 0; c < kChannelCount; ++c) {
    if (!needed[c]) continue;
    channel_[c] = reinterpret_cast<tl_float32*>(next);
    next += a;
  }
  if (ranged) appearSeed_ = reinterpret_cast<tl_uint32*>(next);
  return true;
}

void FXClusterAppearance_MultiTextureBillboard::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  // Null entries are channels the block does not use. The seed is copied too, so the particle
  // keeps its ranged values at the new index.
  for (tl_float32* c : channel_) {
    if (c) c[destination] = c[source];
  }
  if (appearSeed_) appearSeed_[destination] = appearSeed_[source];
}

void FXClusterAppearance_MultiTextureBillboard::Update(FXBounds* box, const FXCluster& cluster,
                                                       const FXExternalValues* context, tl_uint32 newCount) {
  const FXParamBlockView view(block_);
  // New particles occupy the places from liveCount on, which does not include them yet, and
  // newCount is cut to the room left: 60 live of 64 leaves 4.
  const tl_uint32 start = cluster.liveCount;
  if (start > cluster.capacity) return;
  if (newCount > cluster.capacity - start) newCount = cluster.capacity - start;
  if (appearSeed_) {
    FXRandom& random = MultiTextureRandom();
    // Drawn before the integration below, which reads them. Older particles keep their seeds, and
    // with them their choice from each range.
    for (tl_uint32 i = 0; i < newCount; ++i) appearSeed_[start + i] = random.NextUInt();
  }
  tl_float32* channels[kChannelCount];
  FXCurveRecord initial[kChannelCount], speed[kChannelCount];
  tl_uint32 channelCount = 0;
  // The integrator gets a list without gaps, so channel, initial value and speed are packed under
  // one common index.
  for (int c = 0; c < kChannelCount; ++c) {
    if (!channel_[c]) continue;
    channels[channelCount] = channel_[c];
    initial[channelCount] = view.Slot(InitialSlot(c));
    speed[channelCount] = view.Slot(SpeedSlot(c));
    ++channelCount;
  }
  if (cluster.birthTick && channelCount != 0) {
    QfxIntegrateParticleChannels(start, newCount, channelCount, channels, cluster.birthTick, context, appearSeed_,
                                 cluster.currentTick, cluster.previousTick, initial, speed);
    // Folds the three rotations only; the texture offsets are no angles and are left as
    // integrated.
    QfxFoldParticleAngles(start + newCount, channel_[0], channel_[1], channel_[2]);
  }
  if (!box) return;
  const tl_float32 w = QfxMul(QfxMul(QfxEvaluateParamSlotBound(view.Slot(MB::kInitialScaleX), context),
                                     QfxEvaluateParamSlotBound(view.Slot(MB::kCurrentScaleX), context)),
                              cluster.scaleX);
  const tl_float32 h = QfxMul(QfxMul(QfxEvaluateParamSlotBound(view.Slot(MB::kInitialScaleY), context),
                                     QfxEvaluateParamSlotBound(view.Slot(MB::kCurrentScaleY), context)),
                              cluster.scaleY);
  // Half the diagonal reaches the corners of the shape however it is turned, so one radius covers
  // every rotation. A size of 3 by 4 gives 0.5 * 5 = 2.5.
  const tl_float32 r =
      QfxMul(0.5f, static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(QfxMulAdd(h, h, QfxMul(w, w))))));
  FXClusterWidenBounds(box, cluster, r);
}

tl_uint32 FXClusterAppearance_MultiTextureBillboard::GetShapeVertexCount() const {
  // Any stored value other than 8 counts as a quad, so the result can be used as a divisor in
  // DrawnCount.
  return FXParamBlockView(block_).Int(MB::kVertexCount) == 8 ? 8u : 4u;
}

tl_int32 FXClusterAppearance_MultiTextureBillboard::GetShapeIndexCount() const {
  tl_int32 count = 0, kind = 0;
  // Asks for the shape's index table just to learn its length; the table itself and its kind are
  // not used.
  GetBillboardShapeIndices(static_cast<tl_int32>(GetShapeVertexCount()), &count, &kind);
  return count;
}

bool FXClusterAppearance_MultiTextureBillboard::IsDepthSorted() const {
  return FXParamBlockView(block_).Int(MB::kDepthSort) != 0;
}

bool FXClusterAppearance_MultiTextureBillboard::HasThirdLayer() const {
  // The third texture word lies 8 bytes after the first, and 0 there means two layers.
  return FXParamBlockView(block_).Int(MB::kTexture + 8) != 0;
}

tl_uint32 FXClusterAppearance_MultiTextureBillboard::DrawnCount(const FXCluster& cluster) const {
  // The index buffers are 16 bits wide and reach 65536 vertices, which is 16384 quads or 8192
  // octagons. Particles beyond that are left out of vertices and indices alike.
  const tl_uint32 most = kMostVertices / GetShapeVertexCount();
  const tl_uint32 n = cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
  return n < most ? n : most;
}

tl_uint32 FXClusterAppearance_MultiTextureBillboard::VertexCapacity(const FXCluster& cluster) const {
  // Rounded up because vertices are written for four particles at a time: 5 quads need room for 8,
  // which is 32 vertices. Both limits of DrawnCount divide by 4, so the rounding does not pass
  // 65536.
  return ((DrawnCount(cluster) + 3) / 4) * 4 * GetShapeVertexCount();
}

tl_uint32 FXClusterAppearance_MultiTextureBillboard::IndexCapacity(const FXCluster& cluster) const {
  // Not rounded up: 5 quads take 5 * 6 = 30 indices, and the vertices that fill up the last group
  // of four are not counted.
  return DrawnCount(cluster) * static_cast<tl_uint32>(GetShapeIndexCount());
}

void FXClusterAppearance_MultiTextureBillboard::BuildVertices(FXMultiTextureBillboardVertex* out,
                                                              const FXCluster& cluster,
                                                              const FXExternalValues* context,
                                                              const Mtx44& camera) const {
  const FXParamBlockView view(block_);
  const tl_uint32 n = DrawnCount(cluster);
  // The same rounding as in VertexCapacity, so out needs room for that many vertices.
  const tl_int32 groups = static_cast<tl_int32>((n + 3) / 4);
  if (groups == 0 || !out || !cluster.birthTick) return;
  const tl_uint32 v = GetShapeVertexCount();
  // The shape lives in temporary memory tied to this scope, so it has to stay open until the
  // vertices are built.
  TLKR::TLTemporaryHeap scope;
  auto* shape = static_cast<BillboardShapeVertex*>(
      TLKR::TLTemporaryHeap::AllocateAligned(v * sizeof(BillboardShapeVertex), 16));
  if (!FXClusterPrepareShape(shape, v, cluster)) return;
  Mtx34 orientation;
  if (!FXClusterOrientationMatrix(view.Int(MB::kOrientationType), camera, cluster, &orientation)) {
    // Blocks from effect data never get here: their builder refuses other types.
    TLPanic(kMultiTextureSource, __LINE__, "invalid orientationType.");
  }
  QfxMultiTextureBuild build = {};
  build.vertices = out;
  build.shape = shape;
  build.shapeCount = v;
  build.groups = groups;
  build.birthTick = cluster.birthTick;
  build.positionX = cluster.positionX;
  build.positionY = cluster.positionY;
  build.positionZ = cluster.positionZ;
  // An unused channel is passed on as a null pointer. Entries 0 to 2 of channel_ are the
  // rotations, 3 to 8 the U and V pairs of the layers.
  for (int k = 0; k < 3; ++k) build.rotation[k] = channel_[k];
  for (int k = 0; k < 6; ++k) build.offsets[k] = channel_[3 + k];
  build.lifeSeeds = cluster.lifeSeed;
  build.appearSeeds = appearSeed_;
  build.context = context;
  build.currentTick = cluster.currentTick;
  build.particleToWorldMat = cluster.particleToWorldMat;
  build.preTransformMatrix = orientation;
  build.lifeSpanRateMin = view.Float(MB::kLifeSpanRateMin);
  build.lifeSpanRateRange = view.Float(MB::kLifeSpanRateRange);
  build.translucent = view.Float(MB::kTranslucent);
  build.scale[0] = view.Slot(MB::kInitialScaleX);
  build.scale[1] = view.Slot(MB::kInitialScaleY);
  build.scale[2] = view.Slot(MB::kCurrentScaleX);
  build.scale[3] = view.Slot(MB::kCurrentScaleY);
  build.fixedScale = view.Int(MB::kFixedScale) != 0;
  // Entries 0 to 3 take the initial colour, 4 to 7 the current one, each in the order red, green,
  // blue, alpha.
  for (int c = 0; c < 4; ++c) {
    build.colour[c] = view.Slot(MB::kInitialColour + 8 * static_cast<tl_uint32>(c));
    build.colour[4 + c] = view.Slot(MB::kCurrentColour + 8 * static_cast<tl_uint32>(c));
  }
  // Set by a rotation channel about X or Y; one about Z alone leaves it false.
  build.preScale = channel_[0] != nullptr || channel_[1] != nullptr;
  QfxBuildMultiTextureBillboardVertices4(build);
}

void FXClusterAppearance_MultiTextureBillboard::BuildIndexList(tl_uint16* out, const FXCluster& cluster) const {
  // The last argument chooses between a list (false) and strips (true), here and in the sorted
  // forms.
  FXClusterBuildShapeIndices(out, DrawnCount(cluster), GetShapeVertexCount(), nullptr, false);
}

void FXClusterAppearance_MultiTextureBillboard::BuildIndexStrips(tl_uint16* out, const FXCluster& cluster) const {
  FXClusterBuildShapeIndices(out, DrawnCount(cluster), GetShapeVertexCount(), nullptr, true);
}

void FXClusterAppearance_MultiTextureBillboard::BuildSortedIndexList(tl_uint16* out, const FXCluster& cluster,
                                                                     const Mtx44& view,
                                                                     TLKR::TLAllocator* allocator) const {
  // Sorting touches the indices alone: the vertices stay in particle order, so the same vertex
  // buffer serves the sorted and the unsorted forms.
  FXClusterBuildSortedShapeIndices(out, cluster, DrawnCount(cluster), GetShapeVertexCount(), view, allocator, false);
}

void FXClusterAppearance_MultiTextureBillboard::BuildSortedIndexStrips(tl_uint16* out, const FXCluster& cluster,
                                                                       const Mtx44& view,
                                                                       TLKR::TLAllocator* allocator) const {
  FXClusterBuildSortedShapeIndices(out, cluster, DrawnCount(cluster), GetShapeVertexCount(), view, allocator, true);
}

}  // namespace QFX
