/*
 * Packs a parameter list into the block of a streak-quad cluster and derives bounds, vertices and
 * indices from it. The scale and colour curves go whole to the vertex builders, which work per
 * particle, while the multiplier curves are evaluated once per call and folded into base values.
 * Line vectors and seeds live in arrays of the base class, so Init and then Update must have run
 * before BuildVertices reads them. BuildVertices and BuildIndices use the same DrawnCount, which
 * keeps the indices within the vertices written.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_QuadLine.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLaneOps.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"

namespace QFX {

namespace {

constexpr char kQuadLineSource[] = "Source/Particle/Impl/FXClusterAppearance_QuadLine";
typedef FXClusterQuadLineBlock QB;

}  // namespace

FXClusterPart* FXClusterAppearance_QuadLine::CreateParameterBlock(FXParamSet* list,
                                                                  const FXClusterInitialParams* initial,
                                                                  TLKR::TLAllocator* heap) {
  // Entry 12 is the highest one read below, hence the minimum of 13.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  const FXClusterInitialParams& in = initial ? *initial : none;
  // With a fixed scale the initial Y curve is replaced by the empty parameter. The selector itself
  // is stored at the end of the block, where BuildVertices finds it.
  FXParam* scaleY = in.fixedScaleSelector != 0 ? FXGetEmptyFloatParam() : in.initialScaleY;
  FXParam* front = FXBlockArgs::Entry(list, 7);
  FXParam* back = FXBlockArgs::Entry(list, 8);
  FXParam* current = FXBlockArgs::Entry(list, 11);
  FXParam* multiplier = FXBlockArgs::Entry(list, 5);
  // The 26 slots of 8 bytes fill offsets 48 to 255 without a gap, right up to the fixed-scale
  // field at 256. BuildVertices walks parts of this run in steps of 8, so the order of the offsets
  // must hold.
  const FXParamSlotSpec slots[] = {
      {QB::kInitialScaleX, in.initialScaleX},
      {QB::kInitialScaleY, scaleY},
      {QB::kCurrentScaleX, FXBlockArgs::Entry(list, 9)},
      {QB::kCurrentScaleY, FXBlockArgs::Entry(list, 10)},
      {QB::kInitialColour, in.initialColour, 0},
      {QB::kInitialColour + 8, in.initialColour, 1},
      {QB::kInitialColour + 16, in.initialColour, 2},
      {QB::kInitialColour + 24, in.initialColour, 3},
      {QB::kInitialFrontColour, front, 0},
      {QB::kInitialFrontColour + 8, front, 1},
      {QB::kInitialFrontColour + 16, front, 2},
      {QB::kInitialFrontColour + 24, front, 3},
      {QB::kInitialBackColour, back, 0},
      {QB::kInitialBackColour + 8, back, 1},
      {QB::kInitialBackColour + 16, back, 2},
      {QB::kInitialBackColour + 24, back, 3},
      {QB::kCurrentColour, current, 0},
      {QB::kCurrentColour + 8, current, 1},
      {QB::kCurrentColour + 16, current, 2},
      {QB::kCurrentColour + 24, current, 3},
      {QB::kWidthMultiplier, FXBlockArgs::Entry(list, 3)},
      {QB::kLengthMultiplier, FXBlockArgs::Entry(list, 4)},
      {QB::kColourMultiplier, multiplier, 0},
      {QB::kColourMultiplier + 8, multiplier, 1},
      {QB::kColourMultiplier + 16, multiplier, 2},
      {QB::kColourMultiplier + 24, multiplier, 3},
  };
  FXParamBlockWriter writer;
  if (!writer.Measure(QB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 1);
  writer.PutFloat(QB::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(QB::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(QB::kLifeSpanRateRange, life.lifeSpanRateRange);
  // Not taken from the list: this kind of cluster stores 1 in all its blocks.
  writer.PutInt(QB::kFollow, 1);
  writer.PutFloat(QB::kListFloat, FXBlockArgs::Float(list, 12));
  writer.PutInt(QB::kBlendMode, FXBlockArgs::Int(list, 2));
  writer.PutInt(QB::kFixedScale, in.fixedScaleSelector);
  return writer.Finish(kQuadLineSource, __LINE__);
}

FXClusterPart* FXClusterAppearance_QuadLine::CreateObjectBlock(FXParamSet* list, void* work,
                                                              TLKR::TLAllocator* heap) {
  // A null work gives a block built from default initial values.
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

bool FXClusterAppearance_QuadLine::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  // 26 equals the number of slots written by CreateParameterBlock, so the two have to change
  // together.
  return InitArrays(cluster, allocator, 26);
}

void FXClusterAppearance_QuadLine::Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues* context,
                                          tl_uint32 newCount) {
  // Comes before the box test because new particles must be started even when the caller wants no
  // bounds.
  StartParticles(cluster, newCount);
  if (!box) return;
  const FXParamBlockView view(block_);
  // Takes a slot's bound instead of its value for one particle, so a single radius can serve the
  // whole cluster.
  auto bound = [&](tl_uint32 offset) { return QfxEvaluateParamSlotBound(view.Slot(offset), context); };
  const tl_float32 w = QfxMul(
      QfxMul(QfxMul(bound(QB::kInitialScaleX), bound(QB::kCurrentScaleX)), bound(QB::kWidthMultiplier)),
      cluster.scaleX);
  const tl_float32 l = QfxMul(
      QfxMul(QfxMul(bound(QB::kInitialScaleY), bound(QB::kCurrentScaleY)), bound(QB::kLengthMultiplier)),
      cluster.scaleY);
  // The radius is the diagonal of the largest quad: a width of 3 and a length of 4 give 5. Using
  // the full diagonal makes the result independent of how the quad is turned.
  const tl_float32 r = static_cast<tl_float32>(std::sqrt(static_cast<tl_float64>(QfxMulAdd(l, l, QfxMul(w, w)))));
  FXClusterWidenBounds(box, cluster, r);
}

tl_uint32 FXClusterAppearance_QuadLine::DrawnCount(const FXCluster& cluster) const {
  // The base class's count is limited further, because each particle uses four vertices: particle
  // 16383 takes 65532 to 65535, the last a 16-bit index can hold.
  const tl_uint32 n = FXClusterAppearance_Line::DrawnCount(cluster);
  return n < kMostParticles ? n : kMostParticles;
}

void FXClusterAppearance_QuadLine::BuildVertices(void* out, const FXCluster& cluster, const FXExternalValues* context,
                                                 const Mtx44& camera) const {
  const tl_uint32 n = DrawnCount(cluster);
  if (n == 0 || !out) return;
  const FXParamBlockView view(block_);
  const tl_uint32 pc = cluster.packedColor;
  // Reordered to red, green, blue, alpha, the order of the colour slots, so that one index c fits
  // both below.
  const tl_float32 base[4] = {FXClusterUnpackChannel(pc, 16), FXClusterUnpackChannel(pc, 8),
                              FXClusterUnpackChannel(pc, 0), FXClusterUnpackChannel(pc, 24)};
  // Evaluates a slot at the cluster's current tick for all particles together. The seed is a fresh
  // copy of the same constant on each call, so one evaluation cannot influence the next.
  auto now = [&](tl_uint32 offset) {
    tl_uint32 seed = kFXClusterDummySeed;
    return QfxEvaluateParamSlot(view.Slot(offset), cluster.currentTick, context, &seed);
  };
  const tl_float32 baseScaleX = QfxMul(now(QB::kWidthMultiplier), cluster.scaleX);
  const tl_float32 baseScaleY = QfxMul(now(QB::kLengthMultiplier), cluster.scaleY);
  tl_float32 colour[4];
  for (int c = 0; c < 4; ++c) colour[c] = QfxMul(now(QB::kColourMultiplier + 8 * c), base[c]);
  FXCurveRecord scale[4];
  // Reads offsets 48, 56, 64 and 72: initial X, initial Y, current X, current Y.
  for (int k = 0; k < 4; ++k) scale[k] = view.Slot(QB::kInitialScaleX + 8 * k);
  FXCurveRecord colours[16];
  // Four colours of four channels in block order: initial, front, back, current. k = 15 reads
  // offset 200, the current alpha.
  for (int k = 0; k < 16; ++k) colours[k] = view.Slot(QB::kInitialColour + 8 * k);
  // The builders receive 0 or 1, whatever nonzero selector the block holds.
  const tl_int32 fixed = view.Int(QB::kFixedScale) != 0 ? 1 : 0;
  const Vec4 cam = camera.Row(3);
  const tl_float32 rateMin = view.Float(QB::kLifeSpanRateMin), rateRange = view.Float(QB::kLifeSpanRateRange);
  // With n = 7 there is one group of four, and a tail of 3 starts at particle 4.
  const tl_uint32 groups = n / 4, tail = n % 4, at = 4 * groups;
  if (groups > 0) {
    QfxBuildQuadLineVertices4(out, groups, cluster.positionX, cluster.positionY, cluster.positionZ,
                              cluster.birthTick, cluster.lifeSeed, appearSeed_, lv_[0], lv_[1], lv_[2], context,
                              cluster.currentTick, cluster.particleToWorldMat.m, rateMin, rateRange, scale, fixed,
                              colours, baseScaleX, baseScaleY, colour[0], colour[1], colour[2], colour[3], cam.x,
                              cam.y, cam.z);
  }
  if (tail > 0) {
    // A particle fills four 16-byte vertices, so a tail at particle 4 begins at byte 256. Only the
    // seed arrays are tested for null before being offset; the line vectors are needed for each
    // quad.
    QfxBuildQuadLineVertices1(static_cast<tl_uint8*>(out) + 4 * kQfxLineVertexBytes * at, tail,
                              cluster.positionX + at, cluster.positionY + at, cluster.positionZ + at,
                              cluster.birthTick + at, cluster.lifeSeed ? cluster.lifeSeed + at : nullptr,
                              appearSeed_ ? appearSeed_ + at : nullptr, lv_[0] + at, lv_[1] + at, lv_[2] + at, context,
                              cluster.currentTick, cluster.particleToWorldMat.m, rateMin, rateRange, scale, fixed,
                              colours, baseScaleX, baseScaleY, colour[0], colour[1], colour[2], colour[3], cam.x,
                              cam.y, cam.z);
  }
}

void FXClusterAppearance_QuadLine::BuildIndices(tl_uint16* out, const FXCluster& cluster) const {
  const tl_uint32 n = DrawnCount(cluster);
  if (!out) return;
  // Writes 6 * n indices, so out needs that much room; with no drawn particles it is left
  // untouched.
  for (tl_uint32 p = 0; p < n; ++p) {
    // Cannot wrap: the largest p is 16383, which gives 65532, and b + 3 is then 65535.
    const tl_uint16 b = static_cast<tl_uint16>(4 * p);
    // Two triangles share the edge from b + 1 to b + 3. For p = 2 the indices are 8, 9, 11 and 9,
    // 10, 11.
    const tl_uint16 pattern[6] = {b, static_cast<tl_uint16>(b + 1), static_cast<tl_uint16>(b + 3),
                                  static_cast<tl_uint16>(b + 1), static_cast<tl_uint16>(b + 2),
                                  static_cast<tl_uint16>(b + 3)};
    for (int k = 0; k < 6; ++k) *out++ = pattern[k];
  }
}

}  // namespace QFX
