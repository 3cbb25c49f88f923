/*
 * Holds the steps cluster appearances share, both for building their parameter blocks and for
 * turning live particles into vertices and indices. Range entries of a parameter list become
 * life-span values or ranged slots. At draw time the shape template is scaled and tinted, an
 * orientation matrix is chosen and index lists are written. The sorted path allocates keys, fills
 * them from view depth, writes the indices in key order and frees the keys. The functions keep no
 * state between calls and work on the cluster and buffers they are given.
 */
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXClusterAppearance.h"

#include <cmath>

#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamBlockWriter.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParamClasses.h"
#include "ApplicationLibrary/QFX/FXLibrary/Include/QFX/Utility/FXParameterUtility.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Builder/QfxBuilderHelpers.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/FXParticleRecords.h"
#include "ApplicationLibrary/QFX/FXLibrary/Source/Particle/Impl/FXParticleAppearance_Billboard.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"

namespace QFX {

FXClusterAppearance::~FXClusterAppearance() {}

bool FXClusterAppearance::HandleCommand(tl_int32, void*) { return false; }

// Both ends get the fallback first, so each early return leaves them set. With fallback 1, an
// array {0.5, 2, 9} gives 0.5 and 2, an array {0.5} gives 1 and 1, and an int 3 gives 3 and 3.
void FXClusterRangeEntry(FXParamSet* list, tl_int32 index, tl_float32 fallback, tl_float32* lower,
                         tl_float32* upper) {
  *lower = *upper = fallback;
  FXParam* p = FXBlockArgs::Entry(list, index);
  if (!p) return;
  if (p->GetDataType() == kFXDataFloatArray) {
    auto* array = static_cast<FXFloatArrayParam*>(p);
    if (array->GetCount(nullptr) >= 2) {
      *lower = array->GetElement(nullptr, 0);
      *upper = array->GetElement(nullptr, 1);
    }
    return;
  }
  if (p->GetDataType() == kFXDataFloat || p->GetDataType() == kFXDataInt) {
    *lower = *upper = FXBlockArgs::Float(list, index, fallback);
  }
}

// A range of 1 to 3 has span 2 and mean 2, which gives the rates 0.5 and 1: a life is then mean *
// (0.5 + t * 1) for t from 0 to 1.
FXClusterLifeSpan FXClusterLifeSpanFromEntry(FXParamSet* list, tl_int32 index) {
  tl_float32 lower, upper;
  FXClusterRangeEntry(list, index, 0.0f, &lower, &upper);
  const tl_float32 span = QfxSub(upper, lower);
  FXClusterLifeSpan life{QfxMulAdd(span, 0.5f, lower), 0.0f, 1.0f};
  // Skips the divisions for a mean near 0, such as a missing entry or the range -1 to 1, and keeps
  // the rates 0 and 1 set above.
  if (!(std::fabs(life.lifeSpanSec) <= 1.1920929e-7f)) {
    life.lifeSpanRateMin = static_cast<tl_float32>(static_cast<tl_float64>(lower) / life.lifeSpanSec);
    life.lifeSpanRateRange = static_cast<tl_float32>(static_cast<tl_float64>(span) / life.lifeSpanSec);
  }
  return life;
}

FXParamSlotSpec FXClusterRangedSlot(tl_uint32 offset, FXParamSet* list, tl_int32 valueEntry, tl_int32 rangeEntry,
                                    tl_int32 component) {
  FXParamSlotSpec s{offset, FXBlockArgs::Entry(list, valueEntry), component};
  tl_float32 lo, hi;
  FXClusterRangeEntry(list, rangeEntry, 1.0f, &lo, &hi);
  // Set even when no range entry exists; the ends are then 1 and 1.
  s.ranged = true;
  s.lower = lo;
  s.upper = hi;
  return s;
}

void FXClusterWidenBounds(FXBounds* box, const FXCluster& cluster, tl_float32 r) {
  box->min = Vec4{QfxSub(cluster.boundsMin.x, r), QfxSub(cluster.boundsMin.y, r), QfxSub(cluster.boundsMin.z, r),
                  cluster.boundsMin.w};
  box->max = Vec4{QfxAdd(cluster.boundsMax.x, r), QfxAdd(cluster.boundsMax.y, r), QfxAdd(cluster.boundsMax.z, r),
                  cluster.boundsMax.w};
}

bool FXClusterSlotIsRanged(const FXParamBlockView& view, tl_uint32 offset) {
  const tl_int32 kind = view.Int(offset);
  // The bounds are tested before the parity because an odd value that is negative or at least
  // kFXCurveZero is not a ranged kind.
  return kind >= 0 && kind < kFXCurveZero && (kind & 1) != 0;
}

void FXClusterBuildDepthKeys(tl_uint32* keys, tl_uint32 count, const FXCluster& cluster, const Mtx44& view) {
  // The depth column of (particle-to-world as 4x4) x view, in the row-vector form the
  // keys read: depth = px m02 + py m12 + pz m22 + m32.
  tl_float32 depth[4][4] = {};
  const Mtx34& w = cluster.particleToWorldMat;
  for (int k = 0; k < 4; ++k) {
    // Only the translation row picks up the view's own depth offset, as its fourth component is 1
    // and that of the other rows is 0.
    tl_float64 sum = k == 3 ? static_cast<tl_float64>(view.m[3][2]) : 0.0;
    // The cluster matrix keeps its translation in column 3, so it is read as m[j][k] to transpose
    // it into row-vector form.
    for (int j = 0; j < 3; ++j) sum += static_cast<tl_float64>(w.m[j][k]) * view.m[j][2];
    depth[k][2] = static_cast<tl_float32>(sum);
  }
  // The depth range: the extremes of the bounds' eight corners.
  tl_float32 nearZ = 3.4028235e38f, farZ = -3.4028235e38f;
  // The bits of c pick the corner: c = 5 takes maximum x, minimum y and maximum z. Under a rotated
  // view any corner can be the nearest or farthest, so all eight are tried.
  for (int c = 0; c < 8; ++c) {
    const tl_float32 px = (c & 1) ? cluster.boundsMax.x : cluster.boundsMin.x;
    const tl_float32 py = (c & 2) ? cluster.boundsMax.y : cluster.boundsMin.y;
    const tl_float32 pz = (c & 4) ? cluster.boundsMax.z : cluster.boundsMin.z;
    const tl_float32 d = QfxMulAdd(pz, depth[2][2], QfxMulAdd(py, depth[1][2], QfxMulAdd(px, depth[0][2], depth[3][2])));
    nearZ = d < nearZ ? d : nearZ;
    farZ = d > farZ ? d : farZ;
  }
  QfxBuildDepthSortKeys(keys, count, cluster.positionX, cluster.positionY, cluster.positionZ, depth,
                        Vec4{0.0f, 0.0f, nearZ, 1.0f}, Vec4{0.0f, 0.0f, farZ, 1.0f});
}

// A channel byte of 0x80 gives 128 / 255, about 0.502, and 0xFF gives exactly 1.
tl_float32 FXClusterUnpackChannel(tl_uint32 packed, int shift) {
  return static_cast<tl_float32>(static_cast<tl_float64>((packed >> shift) & 0xFFu) / 255.0);
}

bool FXClusterPrepareShape(BillboardShapeVertex* out, tl_uint32 v, const FXCluster& cluster) {
  const BillboardShapeVertex* source = GetBillboardShapeVertices(static_cast<tl_int32>(v));
  if (!out || !source) return false;
  const tl_uint32 pc = cluster.packedColor;
  // Reorders the packed alpha, red, green, blue bytes into the red, green, blue, alpha order of
  // the vertex colour.
  const tl_float32 base[4] = {FXClusterUnpackChannel(pc, 16), FXClusterUnpackChannel(pc, 8),
                              FXClusterUnpackChannel(pc, 0), FXClusterUnpackChannel(pc, 24)};
  const tl_float32 scale[3] = {cluster.scaleX, cluster.scaleY, cluster.scaleZ};
  for (tl_uint32 i = 0; i < v; ++i) {
    // Copies the whole record first so that fields other than position and colour keep their
    // template values.
    out[i] = source[i];
    for (int k = 0; k < 3; ++k) out[i].position[k] = QfxMul(source[i].position[k], scale[k]);
    for (int k = 0; k < 4; ++k) out[i].colour[k] = QfxMul(source[i].colour[k], base[k]);
  }
  return true;
}

bool FXClusterOrientationMatrix(tl_int32 type, const Mtx44& camera, const FXCluster& cluster, Mtx34* out) {
  Mtx44 m = camera;
  // Drops the camera's translation so that only its axes turn the shape.
  m.Row(3) = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
  switch (type) {
    case kFXOrientWorld:
      m = Mtx44Identity;
      break;
    case kFXOrientCamera:
      break;
    case kFXOrientParticle:
      for (int r = 0; r < 3; ++r) m.Row(r) = cluster.emitterMatrix.Row(r);
      m.Row(3) = Vec4{0.0f, 0.0f, 0.0f, 1.0f};
      break;
    case kFXOrientCameraFirstX:
      // Only this row is replaced and the other two stay the camera's, so the rows need not be at
      // right angles to each other.
      m.Row(0) = Vec4{1.0f, 0.0f, 0.0f, 0.0f};
      break;
    case kFXOrientCameraSecondY:
      m.Row(1) = Vec4{0.0f, 1.0f, 0.0f, 0.0f};
      break;
    case kFXOrientCameraFirstZ:
      m.Row(0) = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
      break;
    default:
      return false;
  }
  for (int r = 0; r < 3; ++r) out->Row(r) = m.Row(r);
  return true;
}

// The output needs room for count times the template's index count. Indices are 16 bits wide, so
// particle * v plus the template index has to fit, and with strips it must stay below the 0xFFFF
// end mark.
void FXClusterBuildShapeIndices(tl_uint16* out, tl_uint32 count, tl_uint32 v, const tl_uint32* keys, bool strips) {
  tl_int32 k = 0, kind = 0;
  const tl_uint16* table = GetBillboardShapeIndices(static_cast<tl_int32>(v), &k, &kind);
  if (!out || !table) return;
  for (tl_uint32 i = 0; i < count; ++i) {
    // The upper half of a key is the particle number: key 0x00031234 means particle 3, whose
    // vertices start at 12 in a four-vertex shape.
    const tl_uint32 particle = keys ? keys[i] >> 16 : i;
    const tl_uint16 base = static_cast<tl_uint16>(particle * v);
    for (tl_int32 j = 0; j < k; ++j) {
      *out++ = strips && j == k - 1 ? static_cast<tl_uint16>(0xFFFF) : static_cast<tl_uint16>(table[j] + base);
    }
  }
}

void FXClusterBuildSortedShapeIndices(tl_uint16* out, const FXCluster& cluster, tl_uint32 count, tl_uint32 v,
                                      const Mtx44& view, TLKR::TLAllocator* allocator, bool strips) {
  if (count == 0) return;
  // Rounds the key memory up to whole groups of four: 5 keys need 20 bytes and get 32, room for 8.
  tl_uint32* keys = allocator && cluster.positionX
                        ? static_cast<tl_uint32*>(allocator->AllocateAligned(((4 * count + 15) / 16) * 16, 16))
                        : nullptr;
  // Lack of an allocator, positions or memory costs only the order; the particles are still
  // indexed.
  if (!keys) {
    FXClusterBuildShapeIndices(out, count, v, nullptr, strips);
    return;
  }
  FXClusterBuildDepthKeys(keys, count, cluster, view);
  FXClusterBuildShapeIndices(out, count, v, keys, strips);
  allocator->Free(keys);
}

}  // namespace QFX
