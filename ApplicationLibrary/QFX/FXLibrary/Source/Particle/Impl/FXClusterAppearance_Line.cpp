/*
 * Builds the parameter block for line clusters and turns each live particle into a two-vertex
 * streak. Per-particle state is a line vector and, when a slot is ranged, a seed, all inside one
 * allocation that InitArrays divides up. Update starts new particles with a zero vector,
 * BuildVertices reads the vectors, and StoreLineVectors then replaces them with the current
 * velocities. That order matters, because a draw is meant to use the vectors stored after the one
 * before it.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_Line.h"

#include <cmath>
#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

namespace {

constexpr char kLineSource[] = "Source/Particle/Impl/FXClusterAppearance_Line";
typedef FXClusterLineBlock LB;

// The class-wide generator of the appearance seeds, seeded once on first use.
FXRandom& LineRandom() {
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

}  // namespace

// Follows the writer's sequence of Measure, Write, the Put calls and Finish. A list that is too
// short or a value that cannot be stored ends in null before the heap is used.
FXClusterPart* FXClusterAppearance_Line::CreateParameterBlock(FXParamSet* list, const FXClusterInitialParams* initial,
                                                              TLKR::TLAllocator* heap) {
  // Eleven entries cover indices 0 to 10, and 10 is the highest one read below.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  const FXClusterInitialParams& in = initial ? *initial : none;
  FXParam* front = FXBlockArgs::Entry(list, 6);
  FXParam* back = FXBlockArgs::Entry(list, 7);
  FXParam* current = FXBlockArgs::Entry(list, 9);
  FXParam* multiplier = FXBlockArgs::Entry(list, 4);
  // The 23 slots fill the block without a gap from offset 48 to its end at 232. InitArrays and
  // BuildVertices step through them by adding 8, so a slot that is moved or inserted changes what
  // those loops read.
  const FXParamSlotSpec slots[] = {
      {LB::kInitialScale, in.initialScaleY},
      {LB::kCurrentScale, FXBlockArgs::Entry(list, 8)},
      {LB::kInitialColour, in.initialColour, 0},
      {LB::kInitialColour + 8, in.initialColour, 1},
      {LB::kInitialColour + 16, in.initialColour, 2},
      {LB::kInitialColour + 24, in.initialColour, 3},
      {LB::kInitialFrontColour, front, 0},
      {LB::kInitialFrontColour + 8, front, 1},
      {LB::kInitialFrontColour + 16, front, 2},
      {LB::kInitialFrontColour + 24, front, 3},
      {LB::kInitialBackColour, back, 0},
      {LB::kInitialBackColour + 8, back, 1},
      {LB::kInitialBackColour + 16, back, 2},
      {LB::kInitialBackColour + 24, back, 3},
      {LB::kCurrentColour, current, 0},
      {LB::kCurrentColour + 8, current, 1},
      {LB::kCurrentColour + 16, current, 2},
      {LB::kCurrentColour + 24, current, 3},
      {LB::kScaleMultiplier, FXBlockArgs::Entry(list, 3)},
      {LB::kColourMultiplier, multiplier, 0},
      {LB::kColourMultiplier + 8, multiplier, 1},
      {LB::kColourMultiplier + 16, multiplier, 2},
      {LB::kColourMultiplier + 24, multiplier, 3},
  };
  FXParamBlockWriter writer;
  if (!writer.Measure(LB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 1);
  writer.PutFloat(LB::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(LB::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(LB::kLifeSpanRateRange, life.lifeSpanRateRange);
  // Always 1 for lines; no list entry supplies it.
  writer.PutInt(LB::kFollow, 1);
  writer.PutFloat(LB::kListFloat, FXBlockArgs::Float(list, 10));
  writer.PutInt(LB::kBlendMode, FXBlockArgs::Int(list, 2));
  return writer.Finish(kLineSource, __LINE__);
}

FXClusterPart* FXClusterAppearance_Line::CreateObjectBlock(FXParamSet* list, void* work, TLKR::TLAllocator* heap) {
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

// One Free releases everything, since lv_ and appearSeed_ point into arrays_ and own nothing
// themselves.
FXClusterAppearance_Line::~FXClusterAppearance_Line() {
  if (allocator_ && arrays_) allocator_->Free(arrays_);
  arrays_ = nullptr;
}

// Makes one allocation holding the X, Y and Z vector arrays in that order, followed by the seeds
// if a slot is ranged. The slot count is a parameter, so the caller decides how far the scan from
// offset 48 reaches.
bool FXClusterAppearance_Line::InitArrays(const FXCluster& cluster, TLKR::TLAllocator* allocator,
                                          tl_uint32 slotCount) {
  // A repeated call keeps the first allocation, whose size came from the capacity at that time.
  if (arrays_) return true;
  allocator_ = allocator;
  if (!allocator) return false;
  const tl_size a = FXCluster::ArrayBytes(cluster.capacity);
  const FXParamBlockView view(block_);
  bool seeds = false;
  for (tl_uint32 k = 0; k < slotCount; ++k) seeds = seeds || FXClusterSlotIsRanged(view, 48 + 8 * k);
  // With 64 bytes per array this gives 192 bytes, or 256 with seeds, which then begin at byte 192.
  const tl_size bytes = a * (seeds ? 4 : 3);
  // An empty cluster counts as a failure, so success means that arrays_ is set.
  if (bytes == 0) return false;
  arrays_ = allocator->AllocateAligned(bytes, 16);
  if (!arrays_) return false;
  std::memset(arrays_, 0, bytes);
  arraysBytes_ = bytes;
  tl_uint8* start = static_cast<tl_uint8*>(arrays_);
  for (int k = 0; k < 3; ++k) lv_[k] = reinterpret_cast<tl_float32*>(start + a * k);
  appearSeed_ = seeds ? reinterpret_cast<tl_uint32*>(start + 3 * a) : nullptr;
  return true;
}

bool FXClusterAppearance_Line::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  // The slots run from 48 to 232, and 184 bytes at 8 each make 23.
  return InitArrays(cluster, allocator, 23);
}

void FXClusterAppearance_Line::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  // The three vector pointers are set together with arrays_, so this one test covers them all.
  if (!arrays_) return;
  for (tl_float32* lv : lv_) lv[destination] = lv[source];
  if (appearSeed_) appearSeed_[destination] = appearSeed_[source];
}

// Prepares the slots just behind the live particles, so it relies on liveCount not yet including
// the new ones. The count is cut to the free room: with capacity 50 and 48 live, a request for 5
// starts 2.
void FXClusterAppearance_Line::StartParticles(const FXCluster& cluster, tl_uint32 newCount) {
  const tl_uint32 start = cluster.liveCount;
  if (!arrays_ || start > cluster.capacity) return;
  if (newCount > cluster.capacity - start) newCount = cluster.capacity - start;
  for (tl_uint32 i = 0; i < newCount; ++i) {
    // A slot may still hold the vector of an earlier particle, which would give the new one a
    // streak that is not its own.
    for (tl_float32* lv : lv_) lv[start + i] = 0.0f;
  }
  if (appearSeed_) {
    FXRandom& random = LineRandom();
    for (tl_uint32 i = 0; i < newCount; ++i) appearSeed_[start + i] = random.NextUInt();
  }
}

// Starting particles comes before the box test, so a caller without a box still gets them started.
void FXClusterAppearance_Line::Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context,
                                      tl_uint32 newCount) {
  StartParticles(cluster, newCount);
  if (!box) return;
  const FXParamBlockView view(block_);
  const tl_float32 l = QfxMul(QfxMul(QfxMul(QfxEvaluateParamSlotBound(view.Slot(LB::kInitialScale), context),
                                            QfxEvaluateParamSlotBound(view.Slot(LB::kCurrentScale), context)),
                                     QfxEvaluateParamSlotBound(view.Slot(LB::kScaleMultiplier), context)),
                              cluster.scaleX);
  // The length l goes in as both sides of a square, so the margin is its diagonal, about 1.41
  // times l. A bound of 2 widens the box by about 2.83.
  const tl_float32 r = static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(QfxMulAdd(l, l, QfxMul(l, l)))));
  FXClusterWidenBounds(box, cluster, r);
}

// Zero until Init has succeeded and the cluster has birth ticks and positions, which lets
// BuildVertices use its pointers after a single test.
tl_uint32 FXClusterAppearance_Line::DrawnCount(const FXCluster& cluster) const {
  if (!arrays_ || !cluster.birthTick || !cluster.positionX) return 0;
  return cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
}

// Evaluates the cluster-wide scale and colour once, then builds whole groups of four particles and
// the rest singly. Unlike a build rounded up to four, this writes vertices for exactly the live
// particles.
void FXClusterAppearance_Line::BuildVertices(void* out, const FXCluster& cluster,
                                             const FXExternalValues* context) const {
  const tl_uint32 n = DrawnCount(cluster);
  if (n == 0 || !out) return;
  const FXParamBlockView view(block_);
  const tl_uint32 pc = cluster.packedColor;
  // Reads the packed colour as alpha, red, green, blue from the top byte down and reorders it to
  // match the red, green, blue, alpha slots. In 0x80FF4020 red is FF, green 40, blue 20 and alpha
  // 80.
  const tl_float32 base[4] = {FXClusterUnpackChannel(pc, 16), FXClusterUnpackChannel(pc, 8),
                              FXClusterUnpackChannel(pc, 0), FXClusterUnpackChannel(pc, 24)};
  tl_uint32 seed = kFXClusterDummySeed;
  const tl_float32 baseScale =
      QfxMul(QfxEvaluateParamSlot(view.Slot(LB::kScaleMultiplier), cluster.currentTick, context, &seed),
             cluster.scaleX);
  tl_float32 colour[4];
  for (int c = 0; c < 4; ++c) {
    // The multipliers belong to the cluster and not to a particle, so a fixed seed stands in for a
    // particle's. It is passed by pointer and set again here so that each channel starts from the
    // same value.
    seed = kFXClusterDummySeed;
    colour[c] = QfxMul(QfxEvaluateParamSlot(view.Slot(LB::kColourMultiplier + 8 * c), cluster.currentTick, context,
                                            &seed),
                       base[c]);
  }
  FXCurveRecord scale[2] = {view.Slot(LB::kInitialScale), view.Slot(LB::kCurrentScale)};
  FXCurveRecord colours[16];
  // Sixteen consecutive slots from 64 to 184: the initial, front, back and current colours, four
  // channels each. The scale multiplier follows at 192 and stays out.
  for (int k = 0; k < 16; ++k) colours[k] = view.Slot(LB::kInitialColour + 8 * k);
  const tl_float32 rateMin = view.Float(LB::kLifeSpanRateMin), rateRange = view.Float(LB::kLifeSpanRateRange);
  // Seven particles make one group and a tail of 3 that starts at particle 4.
  const tl_uint32 groups = n / 4, tail = n % 4, at = 4 * groups;
  if (groups > 0) {
    QfxBuildLineVertices4(out, groups, cluster.positionX, cluster.positionY, cluster.positionZ, cluster.birthTick,
                          cluster.lifeSeed, appearSeed_, lv_[0], lv_[1], lv_[2], context, cluster.currentTick,
                          cluster.particleToWorldMat.m, rateMin, rateRange, scale, colours, baseScale, colour[0],
                          colour[1], colour[2], colour[3]);
  }
  if (tail > 0) {
    // Every per-particle pointer moves on by the particles already built, and the output by two
    // vertices for each of them. The optional seed arrays are tested first, so that a missing one
    // stays null instead of becoming an offset from null.
    QfxBuildLineVertices1(static_cast<tl_uint8*>(out) + 2 * kQfxLineVertexBytes * at, tail, cluster.positionX + at,
                          cluster.positionY + at, cluster.positionZ + at, cluster.birthTick + at,
                          cluster.lifeSeed ? cluster.lifeSeed + at : nullptr, appearSeed_ ? appearSeed_ + at : nullptr,
                          lv_[0] + at, lv_[1] + at, lv_[2] + at, context, cluster.currentTick,
                          cluster.particleToWorldMat.m, rateMin, rateRange, scale, colours, baseScale, colour[0],
                          colour[1], colour[2], colour[3]);
  }
}

// Has to run after BuildVertices; run earlier, it would overwrite the vectors that draw still
// needs.
void FXClusterAppearance_Line::StoreLineVectors(const FXCluster& cluster) {
  if (!arrays_ || !cluster.velocityX || !cluster.velocityY || !cluster.velocityZ) return;
  const tl_uint32 n = cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
  const Mtx34& m = cluster.particleToWorldMat;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_float32 v[3] = {cluster.velocityX[i], cluster.velocityY[i], cluster.velocityZ[i]};
    for (int r = 0; r < 3; ++r) {
      // Multiplies by the first three columns and leaves out the fourth, since a velocity is a
      // direction and must not pick up the cluster's position. A row of 0, -1, 0 turns the
      // velocity 3, 4, 0 into -4 for that axis.
      lv_[r][i] = QfxMulAdd(m.m[r][2], v[2], QfxMulAdd(m.m[r][1], v[1], QfxMul(m.m[r][0], v[0])));
    }
  }
}

}  // namespace QFX
