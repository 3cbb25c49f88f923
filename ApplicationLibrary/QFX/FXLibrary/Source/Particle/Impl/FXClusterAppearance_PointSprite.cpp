/*
 * Packs a parameter list into the block of a point-sprite cluster, then reads that block to turn
 * live particles into vertices and an optional depth-ordered index list. The curve slots in the
 * block decide in Init whether a seed is kept per particle. Update fills the seeds of new
 * particles, CopyParticle carries a seed along when a particle moves, and BuildVertices hands them
 * to the builders, so Init has to come first. A null seed array is a normal state, meaning that no
 * slot is ranged. Vertices and indices both take their number from DrawnCount and so cover the
 * same particles.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXClusterAppearance_PointSprite.h"

#include <cstring>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXRandom.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxLineBuilders.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

namespace {

constexpr char kPointSpriteSource[] = "Source/Particle/Impl/FXClusterAppearance_PointSprite";
typedef FXClusterPointSpriteBlock PB;

// The class-wide generator of the appearance seeds, seeded once on first use.
FXRandom& PointSpriteRandom() {
  // Every point-sprite cluster draws from this one sequence, so the seeds a cluster gets depend on
  // the order in which clusters are updated.
  static FXRandom random(static_cast<tl_int32>(QfxTimerSeed()));
  return random;
}

}  // namespace

FXClusterPart* FXClusterAppearance_PointSprite::CreateParameterBlock(FXParamSet* list,
                                                                     const FXClusterInitialParams* initial,
                                                                     TLKR::TLAllocator* heap) {
  // The highest entry read below is 16, so 17 entries make all the fixed indices valid.
  if (!list || list->count < kMinimumEntries) return nullptr;
  const FXClusterInitialParams none;
  const FXClusterInitialParams& in = initial ? *initial : none;
  // Entry 6 counts only when it is a float sequence; with another kind the four current colour
  // slots are written without a companion.
  FXParam* companion = FXBlockArgs::Kind(list, 6) == kFXDataFloatSequence ? FXBlockArgs::Entry(list, 6) : nullptr;
  FXParam* current = FXBlockArgs::Entry(list, 7);
  // Each row gives a slot's byte offset and its source, with a channel number for colours. Slots
  // are 8 bytes apart, so the initial colour at 72 puts red, green, blue and alpha at 72, 80, 88
  // and 96.
  const FXParamSlotSpec slots[] = {
      {PB::kInitialSize, in.initialScaleX},
      {PB::kCurrentSize, FXBlockArgs::Entry(list, 4)},
      {PB::kInitialColour, in.initialColour, 0},
      {PB::kInitialColour + 8, in.initialColour, 1},
      {PB::kInitialColour + 16, in.initialColour, 2},
      {PB::kInitialColour + 24, in.initialColour, 3},
      {PB::kCurrentColour, current, 0, false, 1.0f, 1.0f, companion},
      {PB::kCurrentColour + 8, current, 1, false, 1.0f, 1.0f, companion},
      {PB::kCurrentColour + 16, current, 2, false, 1.0f, 1.0f, companion},
      {PB::kCurrentColour + 24, current, 3, false, 1.0f, 1.0f, companion},
  };
  FXParamBlockWriter writer;
  // Measuring comes before writing, so a value without a block form ends the work before the heap
  // is used.
  if (!writer.Measure(PB::kBytes, slots, sizeof(slots) / sizeof(slots[0]))) return nullptr;
  if (!writer.Write(kTypeCode, heap)) return nullptr;
  const FXClusterLifeSpan life = FXClusterLifeSpanFromEntry(list, 2);
  writer.PutFloat(PB::kLifeSpanSec, life.lifeSpanSec);
  writer.PutFloat(PB::kLifeSpanRateMin, life.lifeSpanRateMin);
  writer.PutFloat(PB::kLifeSpanRateRange, life.lifeSpanRateRange);
  writer.PutInt(PB::kFollow, FXBlockArgs::Int(list, 9));
  writer.PutFloat(PB::kListFloat, FXBlockArgs::Float(list, 16));
  writer.PutInt(PB::kTexture, FXBlockArgs::Int(list, 1));
  writer.PutInt(PB::kBlendMode, FXBlockArgs::Int(list, 3));
  writer.PutInt(PB::kSorted, FXBlockArgs::Int(list, 14));
  writer.PutInt(PB::kDrawSetting, FXBlockArgs::Int(list, 10));
  writer.PutInt(PB::kInt11, FXBlockArgs::Int(list, 11));
  writer.PutInt(PB::kInt12, FXBlockArgs::Int(list, 12));
  writer.PutFloat(PB::kFloat15, FXBlockArgs::Float(list, 15));
  return writer.Finish(kPointSpriteSource, __LINE__);
}

FXClusterPart* FXClusterAppearance_PointSprite::CreateObjectBlock(FXParamSet* list, void* work,
                                                                 TLKR::TLAllocator* heap) {
  // A null work stays null through the cast and so selects the default initial values.
  return CreateParameterBlock(list, static_cast<const FXClusterInitialParams*>(work), heap);
}

FXClusterAppearance_PointSprite::~FXClusterAppearance_PointSprite() {
  // Init allocates from allocator_ after any replacement of it, so the seeds go back to the
  // allocator they came from.
  if (allocator_ && appearSeed_) allocator_->Free(appearSeed_);
  appearSeed_ = nullptr;
}

bool FXClusterAppearance_PointSprite::Init(const FXCluster& cluster, TLKR::TLAllocator* allocator) {
  // A null argument keeps the allocator given to the constructor.
  if (allocator) allocator_ = allocator;
  const FXParamBlockView view(block_);
  bool ranged = false;
  // Relies on the size and colour slots lying back to back: k = 0 reads offset 56, the initial
  // size, and k = 9 reads 128, the current alpha. A new slot placed elsewhere would not be checked
  // here.
  for (tl_uint32 k = 0; k < 10; ++k) ranged = ranged || FXClusterSlotIsRanged(view, PB::kInitialSize + 8 * k);
  if (!ranged) return true;
  if (!allocator_) return false;
  const tl_size bytes = FXCluster::ArrayBytes(cluster.capacity);
  appearSeed_ = static_cast<tl_uint32*>(allocator_->AllocateAligned(bytes, 16));
  if (!appearSeed_) return false;
  // Zeroed so that entries which Update has not yet reached hold a defined value.
  std::memset(appearSeed_, 0, bytes);
  return true;
}

void FXClusterAppearance_PointSprite::CopyParticle(tl_uint32 destination, tl_uint32 source) {
  if (appearSeed_) appearSeed_[destination] = appearSeed_[source];
}

void FXClusterAppearance_PointSprite::Update(FXBounds* box, const FXCluster& cluster, const FXExternalValues*,
                                             tl_uint32 newCount) {
  // New particles lie directly behind the live ones, so this must run before liveCount is raised
  // to include them.
  const tl_uint32 start = cluster.liveCount;
  if (appearSeed_ && start <= cluster.capacity) {
    // The test above keeps this unsigned subtraction from wrapping. With capacity 100, 98 live and
    // 5 new, only 2 seeds are written.
    if (newCount > cluster.capacity - start) newCount = cluster.capacity - start;
    FXRandom& random = PointSpriteRandom();
    for (tl_uint32 i = 0; i < newCount; ++i) appearSeed_[start + i] = random.NextUInt();
  }
  if (box) {
    box->min = cluster.boundsMin;
    box->max = cluster.boundsMax;
  }
}

tl_uint32 FXClusterAppearance_PointSprite::DrawnCount(const FXCluster& cluster) const {
  // A result of 0 makes both build methods return before they touch an array.
  if (!cluster.birthTick || !cluster.positionX) return 0;
  const tl_uint32 n = cluster.liveCount < cluster.capacity ? cluster.liveCount : cluster.capacity;
  return n < kMostParticles ? n : kMostParticles;
}

// BuildSortedIndices does not look at this flag; the choice to sort is left to its caller.
bool FXClusterAppearance_PointSprite::IsSorted() const { return FXParamBlockView(block_).Int(PB::kSorted) != 0; }

void FXClusterAppearance_PointSprite::BuildVertices(void* out, const FXCluster& cluster,
                                                    const FXExternalValues* context) const {
  const tl_uint32 n = DrawnCount(cluster);
  if (n == 0 || !out) return;
  const FXParamBlockView view(block_);
  const tl_uint32 pc = cluster.packedColor;
  // The packed colour holds alpha in the top byte, then red, green and blue: 0x80FF4000 gives
  // alpha 0x80, red 0xFF, green 0x40 and blue 0.
  const tl_float32 r = FXClusterUnpackChannel(pc, 16), g = FXClusterUnpackChannel(pc, 8),
                   b = FXClusterUnpackChannel(pc, 0), a = FXClusterUnpackChannel(pc, 24);
  const FXCurveRecord size[2] = {view.Slot(PB::kInitialSize), view.Slot(PB::kCurrentSize)};
  FXCurveRecord colour[8];
  // Entries 0 to 3 become the initial channels and 4 to 7 the current ones.
  for (int c = 0; c < 4; ++c) {
    colour[c] = view.Slot(PB::kInitialColour + 8 * c);
    colour[4 + c] = view.Slot(PB::kCurrentColour + 8 * c);
  }
  const tl_float32 rateMin = view.Float(PB::kLifeSpanRateMin), rateRange = view.Float(PB::kLifeSpanRateRange);
  // Whole groups of four go to the wide builder and the rest to the single one: n = 10 gives 2
  // groups, a tail of 2 and at = 8.
  const tl_uint32 groups = n / 4, tail = n % 4, at = 4 * groups;
  if (groups > 0) {
    QfxBuildPointSpriteVertices4(out, groups, cluster.positionX, cluster.positionY, cluster.positionZ,
                                 cluster.birthTick, cluster.lifeSeed, appearSeed_, context, cluster.currentTick,
                                 cluster.particleToWorldMat.m, rateMin, rateRange, size, colour, cluster.scaleX, r, g,
                                 b, a);
  }
  if (tail > 0) {
    // The output and the arrays all advance by the particles already written; at = 8 starts at
    // byte 160. The seed arrays may be null and must then stay null, as an offset would make them
    // look present.
    QfxBuildPointSpriteVertices1(static_cast<tl_uint8*>(out) + kQfxPointSpriteVertexBytes * at, tail,
                                 cluster.positionX + at, cluster.positionY + at, cluster.positionZ + at,
                                 cluster.birthTick + at, cluster.lifeSeed ? cluster.lifeSeed + at : nullptr,
                                 appearSeed_ ? appearSeed_ + at : nullptr, context, cluster.currentTick,
                                 cluster.particleToWorldMat.m, rateMin, rateRange, size, colour, cluster.scaleX, r, g,
                                 b, a);
  }
}

void FXClusterAppearance_PointSprite::BuildSortedIndices(tl_uint16* out, const FXCluster& cluster, const Mtx44& view,
                                                         TLKR::TLAllocator* allocator) const {
  const tl_uint32 n = DrawnCount(cluster);
  if (n == 0 || !out) return;
  // Each particle needs a 4-byte key, and the size is rounded up to a multiple of 16: 5 particles
  // take 20 bytes, rounded to 32.
  tl_uint32* keys =
      allocator ? static_cast<tl_uint32*>(allocator->AllocateAligned(((4 * n + 15) / 16) * 16, 16)) : nullptr;
  // Without key memory the particles are still drawn, in storage order.
  if (!keys) {
    for (tl_uint32 i = 0; i < n; ++i) out[i] = static_cast<tl_uint16>(i);
    return;
  }
  FXClusterBuildDepthKeys(keys, n, cluster, view);
  // The particle index sits in the upper 16 bits of its key, which is enough because DrawnCount
  // stops at 65536.
  for (tl_uint32 i = 0; i < n; ++i) out[i] = static_cast<tl_uint16>(keys[i] >> 16);
  allocator->Free(keys);
}

}  // namespace QFX
