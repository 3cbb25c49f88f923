/*
 * Turns a parameter list into a flat block for billboard clusters, then simulates and draws a
 * cluster from that block. CreateParameterBlock writes the block; an instance reads it back
 * through FXParamBlockView and keeps its own per-particle state in optional rotation and seed
 * arrays, where a null pointer means the block needs no such array. Init has to run before Update,
 * which starts and turns particles, and CopyParticle carries that state to another index. The
 * vertex and index methods are const and share DrawnCount and GetShapeVertexCount, so buffers
 * sized by the capacity methods match what is written.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Billboard.h"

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

constexpr char kClusterBillboardSource[] = "Source/Particle/Impl/FXClusterAppearance_Billboard";
typedef FXClusterBillboardBlock CB;

// The class-wide generator of the appearance seeds, seeded once on first use.
FXRandom& ClusterBillboardRandom() {
  // One generator serves every instance, so the seeds a cluster gets depend on the order in which
  // clusters are updated.
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

}  // namespace

// Describes the value slots in a table, lets the writer measure and then write them, and last
// fills in the plain fields by offset. The early returns come before Finish, so a caller gets
// either a finished block or null.
FXClusterPart* FXClusterAppearance_Billboard::CreateParameterBlock(FXParamSet* list,
                                                                   const FXClusterInitialParams* initial,
                                                                   TLKR::TLAllocator* heap) {
  // The minimum of 33 covers entries 0 to 32, the highest index read without a further check;
  // entry 35 has its own test below.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  // A null initial falls back to a default record, so the code below needs no second path.
  const FXClusterInitialParams& in = initial ? *initial : none;
  const tl_int32 orientation = FXBlockArgs::Int(list, 4);
  // Blocks carry only orientation types the builders know.
  if (orientation < kFXOrientWorld || orientation > kFXOrientCameraFirstZ) return nullptr;
  // A nonzero selector replaces the caller's Y scale with the empty parameter. The selector is
  // stored in kFixedScale, from which BuildVertices tells the builder about it.
  FXParam* scaleY = in.fixedScaleSelector != 0 ? FXGetEmptyFloatParam() : in.initialScaleY;
  // Slots lie 8 bytes apart, so component c of a colour sits at its base plus 8 * c. The trailing
  // number in the colour rows picks the component: one colour parameter feeds four slots, and
  // entries 12 and 13 together feed the four current colour slots.
  const FXParamSlotSpec slots[] = {
      {CB::kInitialScaleX, in.initialScaleX},
      {CB::kInitialScaleY, scaleY},
      {CB::kCurrentScaleX, FXBlockArgs::Entry(list, 10)},
      {CB::kCurrentScaleY, FXBlockArgs::Entry(list, 11)},
      {CB::kInitialRotation, FXBlockArgs::Entry(list, 14)},
      {CB::kInitialRotation + 8, FXBlockArgs::Entry(list, 15)},
      {CB::kInitialRotation + 16, FXBlockArgs::Entry(list, 16)},
      FXClusterRangedSlot(CB::kRotationSpeed, list, 17, 18),
      FXClusterRangedSlot(CB::kRotationSpeed + 8, list, 19, 20),
      FXClusterRangedSlot(CB::kRotationSpeed + 16, list, 21, 22),
      {CB::kInitialColour, in.initialColour, 0},
      {CB::kInitialColour + 8, in.initialColour, 1},
      {CB::kInitialColour + 16, in.initialColour, 2},
      {CB::kInitialColour + 24, in.initialColour, 3},
      FXClusterRangedSlot(CB::kCurrentColour, list, 12, 13, 0),
      FXClusterRangedSlot(CB::kCurrentColour + 8, list, 12, 13, 1),
      FXClusterRangedSlot(CB::kCurrentColour + 16, list, 12, 13, 2),
      FXClusterRangedSlot(CB::kCurrentColour + 24, list, 12, 13, 3),
      {CB::kInitialFrame, FXBlockArgs::Entry(list, 8)},
      {CB::kCurrentFrame, FXBlockArgs::Entry(list, 9)},
  };
  FXParamBlockWriter writer;
  // Measuring comes before the heap is involved, so a value that cannot be stored is refused
  // without an allocation.
  if (!writer.Measure(CB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 3);
  const tl_int32 secondTexture = FXBlockArgs::Int(list, 2);
  const tl_float32 translucent = FXBlockArgs::Float(list, 30);
  // The first test matches the one for the lit builder in GetBuilder, so lit blocks made here have
  // the 5-vertex shape whatever entry 29 says. With second texture 0 and translucent 0.0 the
  // result is 5; with translucent -1.0 entry 29 decides, 8 when nonzero and 4 otherwise.
  const tl_int32 shape = secondTexture == 0 && translucent >= 0.0f ? 5 : FXBlockArgs::Int(list, 29) != 0 ? 8 : 4;
  writer.PutFloat(CB::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(CB::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(CB::kLifeSpanRateRange, life.lifeSpanRateRange);
  writer.PutInt(CB::kFollow, FXBlockArgs::Int(list, 23));
  writer.PutFloat(CB::kListFloat, FXBlockArgs::Float(list, 32));
  writer.PutInt(CB::kTexture, FXBlockArgs::Int(list, 1));
  writer.PutInt(CB::kSecondTexture, secondTexture);
  writer.PutInt(CB::kOrientationType, orientation);
  writer.PutInt(CB::kBlendMode, FXBlockArgs::Int(list, 5));
  writer.PutInt(CB::kDepthSort, FXBlockArgs::Int(list, 28));
  writer.PutInt(CB::kColumns, FXBlockArgs::Int(list, 6));
  writer.PutInt(CB::kFrameCount, FXBlockArgs::Int(list, 7));
  writer.PutInt(CB::kShapeCount, shape);
  writer.PutInt(CB::kDrawSetting, FXBlockArgs::Int(list, 24));
  writer.PutInt(CB::kLightingSet, FXBlockArgs::Int(list, 25));
  writer.PutInt(CB::kEntry26, FXBlockArgs::Int(list, 26));
  // Lists of 33 to 35 entries are accepted but have no entry 35, so they get 0 here.
  writer.PutFloat(CB::kEntry35, list->count > 35 ? FXBlockArgs::Float(list, 35) : 0.0f);
  writer.PutInt(CB::kShaderVariant, FXBlockArgs::Int(list, 27));
  writer.PutFloat(CB::kTranslucent, translucent);
  writer.PutInt(CB::kFixedScale, in.fixedScaleSelector);
  return writer.Finish();
}

FXClusterPart* FXClusterAppearance_Billboard::CreateObjectBlock(FXParamSet* list, void* work,
                                                               TLKR::TLAllocator* heap) {
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

// Init may have stopped halfway, so each array is tested by itself. A null allocator_ means that
// Init never got as far as allocating.
FXClusterAppearance_Billboard::~FXClusterAppearance_Billboard() {
  if (!allocator_) return;
  for (tl_float32*& r : rotation_) {
    if (r) allocator_->Free(r);
    r = nullptr;
  }
  if (appearSeed_) allocator_->Free(appearSeed_);
  appearSeed_ = nullptr;
}

bool FXClusterAppearance_Billboard::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  // Stored before the first allocation, because the destructor needs it to free whatever a failed
  // Init leaves behind.
  allocator_ = allocator;
  if (!allocator) return false;
  const FXParamBlockView view(block_);
  const tl_size bytes = FXCluster::ArrayBytes(cluster.capacity);
  for (int axis = 0; axis < 3; ++axis) {
    // An axis with neither a starting angle nor a speed keeps a null array. Update, CopyParticle
    // and BuildVertices take that null to mean that the axis is not turned.
    if (view.IsAbsent(CB::kInitialRotation + 8 * axis) && view.IsAbsent(CB::kRotationSpeed + 8 * axis)) continue;
    rotation_[axis] = static_cast<tl_float32*>(allocator->AllocateAligned(bytes, 16));
    if (!rotation_[axis]) return false;
    std::memset(rotation_[axis], 0, bytes);
  }
  bool ranged = false;
  for (tl_uint32 k = 0; k < 10; ++k) {
    // Ten slots from 64 end at 136 and ten from 152 end at 224, which together are the block's 20
    // slots. The bytes from 144 to 151 between the runs hold the column and frame counts, which
    // are plain integers and must not be read as slots.
    ranged = ranged || FXClusterSlotIsRanged(view, CB::kInitialScaleX + 8 * k) || FXClusterSlotIsRanged(view, CB::kInitialFrame + 8 * k);
  }
  if (ranged) {
    appearSeed_ = static_cast<tl_uint32*>(allocator->AllocateAligned(bytes, 16));
    if (!appearSeed_) return false;
    std::memset(appearSeed_, 0, bytes);
  }
  return true;
}

// Copies one particle's state over another's. The indices are not checked, so both must lie below
// the capacity given to Init.
void FXClusterAppearance_Billboard::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  for (tl_float32* r : rotation_) {
    if (r) r[destination] = r[source];
  }
  if (appearSeed_) appearSeed_[destination] = appearSeed_[source];
}

// Seeds the new particles, advances the rotation channels and widens the bounds. The new particles
// are taken to sit just behind the live ones, so this has to run while cluster.liveCount still
// excludes them.
void FXClusterAppearance_Billboard::Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context,
                                           tl_uint32 newCount) {
  const FXParamBlockView view(block_);
  const tl_uint32 start = cluster.liveCount;
  // Nothing reads past the arrays: the new particles stay within the capacity.
  if (start > cluster.capacity) return;
  // The return above keeps the subtraction from wrapping. With capacity 100 and 90 live particles,
  // a request for 20 is cut to 10.
  if (newCount > cluster.capacity - start) newCount = cluster.capacity - start;
  // Seeds are drawn before the integration below, which already reads them for the new particles.
  if (appearSeed_) {
    FXRandom& random = ClusterBillboardRandom();
    for (tl_uint32 i = 0; i < newCount; ++i) appearSeed_[start + i] = random.NextUInt();
  }
  tl_float32* channels[3];
  FXCurveRecord initial[3], speed[3];
  tl_uint32 channelCount = 0;
  // Packs the axes in use to the front, keeping array, initial angle and speed at the same index.
  // If only Z turns, channels[0] is rotation_[2] and channelCount is 1; entries past channelCount
  // stay unset and must not be read.
  for (int axis = 0; axis < 3; ++axis) {
    if (!rotation_[axis]) continue;
    channels[channelCount] = rotation_[axis];
    initial[channelCount] = view.Slot(CB::kInitialRotation + 8 * axis);
    speed[channelCount] = view.Slot(CB::kRotationSpeed + 8 * axis);
    ++channelCount;
  }
  if (cluster.birthTick && channelCount != 0) {
    QfxIntegrateParticleChannels(start, newCount, channelCount, channels, cluster.birthTick, context, appearSeed_,
                                 cluster.currentTick, cluster.previousTick, initial, speed);
    // Takes the old and new particles together, and the arrays in fixed X, Y, Z order instead of
    // the packed one, so an unused axis arrives as null.
    QfxFoldParticleAngles(start + newCount, rotation_[0], rotation_[1], rotation_[2]);
  }
  // Without a box the particles have still been started and turned; the bounds are the one thing
  // skipped.
  if (!box) return;
  const tl_float32 w = QfxMul(QfxMul(QfxEvaluateParamSlotBound(view.Slot(CB::kInitialScaleX), context),
                                     QfxEvaluateParamSlotBound(view.Slot(CB::kCurrentScaleX), context)),
                              cluster.scaleX);
  const tl_float32 h = QfxMul(QfxMul(QfxEvaluateParamSlotBound(view.Slot(CB::kInitialScaleY), context),
                                     QfxEvaluateParamSlotBound(view.Slot(CB::kCurrentScaleY), context)),
                              cluster.scaleY);
  // Half the diagonal of the largest w by h rectangle, a reach that turning about the centre does
  // not change. A width of 3 and a height of 4 give 2.5.
  const tl_float32 r =
      QfxMul(0.5f, static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(QfxMulAdd(h, h, QfxMul(w, w))))));
  FXClusterWidenBounds(box, cluster, r);
}

// Stored values other than 5 and 8 count as 4, so the result is never zero and DrawnCount can
// divide by it.
tl_uint32 FXClusterAppearance_Billboard::GetShapeVertexCount() const {
  const tl_int32 v = FXParamBlockView(block_).Int(CB::kShapeCount);
  return v == 5 || v == 8 ? static_cast<tl_uint32>(v) : 4u;
}

tl_int32 FXClusterAppearance_Billboard::GetShapeIndexCount() const {
  tl_int32 count = 0, kind = 0;
  GetBillboardShapeIndices(static_cast<tl_int32>(GetShapeVertexCount()), &count, &kind);
  return count;
}

// A second texture wins over the translucent value. Without one, a translucent value of 0 or more
// selects the lit builder and a negative one the plain builder.
FXClusterAppearance_Billboard::Builder FXClusterAppearance_Billboard::GetBuilder() const {
  const FXParamBlockView view(block_);
  if (view.Int(CB::kSecondTexture) != 0) return Builder::kTangent;
  return view.Float(CB::kTranslucent) >= 0.0f ? Builder::kLit : Builder::kPlain;
}

// Caps the live count by the array capacity and by what 16-bit indices can reach: 16384 quads,
// 13107 five-vertex shapes or 8192 octagons. The vertex and index methods must all use this count,
// or indices could name vertices that were not built.
tl_uint32 FXClusterAppearance_Billboard::DrawnCount(const FXCluster& cluster) const {
  const tl_uint32 most = kMostVertices / GetShapeVertexCount();
  tl_uint32 n = cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
  return n < most ? n : most;
}

tl_uint32 FXClusterAppearance_Billboard::VertexCapacity(const FXCluster& cluster) const {
  // The builders work on whole groups of four particles. Five quads round up to 8 particles and
  // need 32 vertices.
  return ((DrawnCount(cluster) + 3) / 4) * 4 * GetShapeVertexCount();
}

tl_uint32 FXClusterAppearance_Billboard::IndexCapacity(const FXCluster& cluster) const {
  // Not rounded up, unlike the vertices: the padding particles of the last group get no indices
  // and so are not drawn.
  return DrawnCount(cluster) * static_cast<tl_uint32>(GetShapeIndexCount());
}

// Collects the block's values and the cluster's arrays in one record and hands it to the builder
// the block selects. The out buffer needs room for VertexCapacity vertices, since the last group
// is written whole even when fewer particles are live.
void FXClusterAppearance_Billboard::BuildVertices(FXBillboardVertex* out, const FXCluster& cluster,
                                                  const FXExternalValues* context, const Mtx44& camera,
                                                  const Vec4& lightDir, const Vec4 lighting[3]) const {
  const FXParamBlockView view(block_);
  const tl_uint32 n = DrawnCount(cluster);
  const tl_int32 groups = static_cast<tl_int32>((n + 3) / 4);
  if (groups == 0 || !out || !cluster.birthTick) return;
  const tl_uint32 v = GetShapeVertexCount();
  // Declared at function level because the shape memory taken under it is still read by the
  // builder call at the end.
  TLKR::TLTemporaryHeap scope;
  auto* shape = static_cast<BillboardShapeVertex*>(
      TLKR::TLTemporaryHeap::AllocateAligned(v * sizeof(BillboardShapeVertex), 16));
  // Nothing has been written to out yet, so a failure here leaves the buffer as it was.
  if (!FXClusterPrepareShape(shape, v, cluster)) return;
  Mtx34 orientation;
  if (!FXClusterOrientationMatrix(view.Int(CB::kOrientationType), camera, cluster, &orientation)) {
    // Blocks from effect data never get here: their builder refuses other types.
    TLPanic(kClusterBillboardSource, __LINE__, "invalid orientationType.");
  }
  QfxBillboardBuild build = {};
  build.vertices = out;
  build.shape = shape;
  build.shapeCount = v;
  build.groups = groups;
  build.birthTick = cluster.birthTick;
  build.positionX = cluster.positionX;
  build.positionY = cluster.positionY;
  build.positionZ = cluster.positionZ;
  build.rotationX = rotation_[0];
  build.rotationY = rotation_[1];
  build.rotationZ = rotation_[2];
  build.lifeSeeds = cluster.lifeSeed;
  build.appearSeeds = appearSeed_;
  build.context = context;
  build.currentTick = cluster.currentTick;
  build.particleToWorldMat = cluster.particleToWorldMat;
  build.preTransformMatrix = orientation;
  build.lifeSpanRateMin = view.Float(CB::kLifeSpanRateMin);
  build.lifeSpanRateRange = view.Float(CB::kLifeSpanRateRange);
  build.scale[0] = view.Slot(CB::kInitialScaleX);
  build.scale[1] = view.Slot(CB::kInitialScaleY);
  build.scale[2] = view.Slot(CB::kCurrentScaleX);
  build.scale[3] = view.Slot(CB::kCurrentScaleY);
  build.fixedScale = view.Int(CB::kFixedScale) != 0;
  build.sprite = QfxSpriteSheet{view.Int(CB::kColumns), view.Int(CB::kFrameCount), view.Slot(CB::kInitialFrame),
                                view.Slot(CB::kCurrentFrame)};
  // Entries 0 to 3 take the initial red, green, blue and alpha, and 4 to 7 the current ones. For c
  // = 3 the offsets are 192 and 224.
  for (int c = 0; c < 4; ++c) {
    build.colour[c] = view.Slot(CB::kInitialColour + 8 * c);
    build.colour[4 + c] = view.Slot(CB::kCurrentColour + 8 * c);
  }
  // Set when the particles turn about X or Y; turning about Z alone leaves it false.
  build.preScale = rotation_[0] != nullptr || rotation_[1] != nullptr;
  const tl_float32 translucent = view.Float(CB::kTranslucent);
  // The tangent builder receives the translucent value even when it is negative, while the plain
  // builder does not receive it.
  switch (GetBuilder()) {
    case Builder::kTangent:
      QfxBuildTangentBillboardVertices4(build, translucent);
      break;
    case Builder::kLit: {
      const QfxBillboardLight light{{lightDir.x, lightDir.y, lightDir.z}, lighting[0], lighting[1], lighting[2]};
      QfxBuildLitBillboardVertices4(build, light, translucent);
      break;
    }
    case Builder::kPlain:
      QfxBuildBillboardVertices4(build);
      break;
  }
}

// Null keys leave the particles in array order. The count is the one IndexCapacity uses, so the
// output fits a buffer of that size.
void FXClusterAppearance_Billboard::BuildIndices(tl_uint16* out, const FXCluster& cluster, const tl_uint32* keys,
                                                 bool strips) const {
  FXClusterBuildShapeIndices(out, DrawnCount(cluster), GetShapeVertexCount(), keys, strips);
}

void FXClusterAppearance_Billboard::BuildIndexList(tl_uint16* out, const FXCluster& cluster) const {
  BuildIndices(out, cluster, nullptr, false);
}

void FXClusterAppearance_Billboard::BuildIndexStrips(tl_uint16* out, const FXCluster& cluster) const {
  BuildIndices(out, cluster, nullptr, true);
}

// Sorting is limited to the first DrawnCount particles, the ones BuildVertices writes. Above the
// limit, particles drop out by array position and not by distance.
void FXClusterAppearance_Billboard::BuildSorted(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                                                TLKR::TLAllocator* allocator, bool strips) const {
  FXClusterBuildSortedShapeIndices(out, cluster, DrawnCount(cluster), GetShapeVertexCount(), view, allocator, strips);
}

void FXClusterAppearance_Billboard::BuildSortedIndexList(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                                                         TLKR::TLAllocator* allocator) const {
  BuildSorted(out, cluster, view, allocator, false);
}

void FXClusterAppearance_Billboard::BuildSortedIndexStrips(tl_uint16* out, const FXCluster& cluster,
                                                           const Mtx44& view, TLKR::TLAllocator* allocator) const {
  BuildSorted(out, cluster, view, allocator, true);
}

}  // namespace QFX
