/*
 * Turns one mesh of the face kit's data into positions, packed normals and bounds, in arrays sized
 * once by the constructor. BuildBase leaves the shaped face in basePositions, ApplyMorphs copies
 * it to positions and adds the morph offsets, and BuildNormals mirrors positions in place and
 * fills normals. Each stage reads what the one before it left, so the order matters and
 * BuildNormals needs a fresh ApplyMorphs before each run. The stages don't touch the state word
 * themselves.
 */
#include "Source/FaceGen/ZarnFgGeoIns.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Thread/TLThread.h"
#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/FaceGenFiles.h"
#include "Source/FaceGen/FaceGenManImp.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kHuge = 3.4028235e38f;

// An inverted box: the first Extend with ordinary coordinates replaces both corners. A box that
// never meets a point stays inverted, with its minimum above its maximum.
void MakeEmpty(FaceBounds& b) {
  for (int i = 0; i < 3; ++i) {
    b.minimum[i] = kHuge;
    b.maximum[i] = -kHuge;
  }
  b.minimum[3] = b.maximum[3] = 1.0f;
}

void Extend(FaceBounds& b, const tl_float32* p) {
  for (int i = 0; i < 3; ++i) {
    if (p[i] < b.minimum[i]) b.minimum[i] = p[i];
    if (p[i] > b.maximum[i]) b.maximum[i] = p[i];
  }
}

// Returns uninitialised floats, so callers that add into the block must clear it first. The upper
// limit keeps the byte size below 4 GiB: 0x3FFFFFFF floats take 0xFFFFFFFC bytes.
tl_float32* Floats(tl_int64 n) {
  if (n <= 0 || n > 0x3FFFFFFF) return nullptr;
  return static_cast<tl_float32*>(TLAllocate(static_cast<tl_size>(n) * 4, 16, TLGetDefaultHeap()));
}

const FG::FgTriangleModel* Tri(tl_int32 mesh) {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  return man && mesh >= 0 && mesh < 2 && man->tri[mesh] ? man->tri[mesh]->model : nullptr;
}

const FG::FgShapeModel* Egm(tl_int32 mesh) {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  return man && mesh >= 0 && mesh < 2 && man->egm[mesh] ? man->egm[mesh]->model : nullptr;
}

}  // namespace

ZarnFgGeoIns::ZarnFgGeoIns(ZarnFgFgIns* face, tl_int32 mesh) : faceInstance(face), meshIndex(mesh) {
  MakeEmpty(baseBounds);
  MakeEmpty(bounds);
  const FG::FgTriangleModel* t = Tri(mesh);
  if (!t || t->vertices.empty()) return;
  const tl_int64 n = static_cast<tl_int64>(t->vertices.size());
  basePositions = Floats(n * 3);
  positions = Floats(n * 3);
  normals = static_cast<tl_uint8*>(TLAllocate(static_cast<tl_size>(n) * 4, 16, TLGetDefaultHeap()));
  // All three arrays or none: vertexCount stays 0 after a failed allocation, which makes CanBuild
  // false and turns the three stages into no-ops.
  if (basePositions && positions && normals) {
    vertexCount = static_cast<tl_int32>(n);
  } else {
    TLDeallocate(basePositions);
    TLDeallocate(positions);
    TLDeallocate(normals);
    basePositions = positions = nullptr;
    normals = nullptr;
  }
}

ZarnFgGeoIns::~ZarnFgGeoIns() {
  TLDeallocate(basePositions);
  TLDeallocate(positions);
  TLDeallocate(normals);
}

// The arrays were sized from the model the constructor saw. If the manager now holds one with
// another vertex count, the stages could run past the arrays or the vertex list, so the build is
// refused.
bool ZarnFgGeoIns::CanBuild() const {
  const FG::FgTriangleModel* t = Tri(meshIndex);
  return vertexCount > 0 && faceInstance && faceInstance->coords && t &&
         t->vertices.size() == static_cast<tl_size>(vertexCount) && Egm(meshIndex);
}

FaceBounds ZarnFgGeoIns::GetBounds() {
  lock_.Lock(-1);
  const FaceBounds b = bounds;
  lock_.Unlock();
  return b;
}

void ZarnFgGeoIns::BuildBase() {
  if (!CanBuild()) return;
  TLSleep();
  const FG::FgTriangleModel& t = *Tri(meshIndex);
  const FG::FgShapeModel& e = *Egm(meshIndex);
  MakeEmpty(baseBounds);
  for (tl_int32 k = 0; k < vertexCount; ++k) {
    tl_float32* p = basePositions + 3 * k;
    p[0] = t.vertices[k].x;
    p[1] = t.vertices[k].y;
    p[2] = t.vertices[k].z;
    Extend(baseBounds, p);
  }
  tl_float32* acc = Floats(static_cast<tl_int64>(vertexCount) * 3);
  // Without the accumulator the stage ends with the unshaped model vertices in basePositions.
  if (!acc) return;
  std::memset(acc, 0, sizeof(tl_float32) * 3 * vertexCount);
  TLSleep();
  if (!e.symmetric.empty()) {
    const std::vector<FG::FgShapeModel::Mode>* lists[2] = {&e.symmetric, &e.asymmetric};
    const FG::FgColumn* coords[2] = {&faceInstance->coords->arrays[FG::FgFaceCoordC::kSymShape],
                                     &faceInstance->coords->arrays[FG::FgFaceCoordC::kAsymShape]};
    for (int l = 0; l < 2; ++l) {
      const tl_size modes = lists[l]->size();
      // Mode j is paired with coordinate row j, so a list whose count differs from the face's is
      // left out whole; the other list can still count.
      if (modes != static_cast<tl_size>(coords[l]->rows) || modes == 0) continue;
      for (tl_size j = 0; j < modes; ++j) {
        const FG::FgShapeModel::Mode& mode = (*lists[l])[j];
        if (mode.offsets.size() != t.vertices.size()) continue;
        const tl_float32 w = coords[l]->data[j * coords[l]->columns];
        if (w == 0.0f) continue;
        for (tl_int32 k = 0; k < vertexCount; ++k) {
          acc[3 * k + 0] += static_cast<tl_float32>(mode.offsets[k].x * w);
          acc[3 * k + 1] += static_cast<tl_float32>(mode.offsets[k].y * w);
          acc[3 * k + 2] += static_cast<tl_float32>(mode.offsets[k].z * w);
        }
      }
    }
  }
  TLSleep();
  for (tl_int32 i = 0; i < 3 * vertexCount; ++i) basePositions[i] += acc[i];
  TLDeallocate(acc);
}

void ZarnFgGeoIns::ApplyMorphs() {
  if (!CanBuild()) return;
  TLSleep();
  const FG::FgTriangleModel& t = *Tri(meshIndex);
  const tagMorphParam& p = faceInstance->morph[meshIndex];
  // Starting again from basePositions keeps the morphs from piling up when this stage runs
  // repeatedly.
  std::memcpy(positions, basePositions, sizeof(tl_float32) * 3 * vertexCount);
  tl_float32* acc = Floats(static_cast<tl_int64>(vertexCount) * 3);
  if (!acc) return;
  std::memset(acc, 0, sizeof(tl_float32) * 3 * vertexCount);
  // The base vertex count: below every target morph's first target vertex.
  tl_uint32 n = static_cast<tl_uint32>(vertexCount);
  // With 100 vertices and target morphs starting at 80 and 90, n becomes 80, so the difference
  // morphs below move vertices 0 to 79 and leave the stored targets alone.
  for (const FG::FgTriangleModel::TargetMorph& m : t.targetMorphs) {
    if (m.firstTarget < n) n = m.firstTarget;
  }
  if (p.diffWeights) {
    const tl_size count = t.diffMorphs.size() < static_cast<tl_size>(p.diffCount) ? t.diffMorphs.size() : p.diffCount;
    for (tl_size j = 0; j < count; ++j) {
      const tl_float32 w = p.diffWeights[j];
      if (w == 0.0f) continue;
      const FG::FgTriangleModel::DiffMorph& m = t.diffMorphs[j];
      // A morph with too few offsets ends the loop, so later difference morphs are dropped as
      // well; those already added stay.
      if (m.offsets.size() < n) break;
      for (tl_uint32 k = 0; k < n; ++k) {
        acc[3 * k + 0] += static_cast<tl_float32>(m.offsets[k].x * w);
        acc[3 * k + 1] += static_cast<tl_float32>(m.offsets[k].y * w);
        acc[3 * k + 2] += static_cast<tl_float32>(m.offsets[k].z * w);
      }
    }
  }
  TLSleep();
  if (p.statWeights) {
    const tl_size count = t.targetMorphs.size() < static_cast<tl_size>(p.statCount) ? t.targetMorphs.size() : p.statCount;
    bool stop = false;
    for (tl_size j = 0; j < count && !stop; ++j) {
      const tl_float32 w = p.statWeights[j];
      if (w == 0.0f) continue;
      // A target morph refers to absolute positions: model vertex firstTarget + k is where vertex
      // indices[k] arrives at weight 1.
      const FG::FgTriangleModel::TargetMorph& m = t.targetMorphs[j];
      const tl_uint64 f = m.firstTarget, count2 = m.indices.size();
      if (static_cast<tl_uint64>(vertexCount) < f + count2) break;
      for (tl_size k = 0; k < count2; ++k) {
        const tl_uint32 v = static_cast<tl_uint32>(m.indices[k]);
        // Offsets gathered before this index, including those of the same morph, are still applied
        // below.
        if (v >= static_cast<tl_uint32>(vertexCount)) {
          stop = true;
          break;
        }
        const tl_float32* target = basePositions + 3 * (f + k);
        const tl_float32* from = basePositions + 3 * static_cast<tl_size>(v);
        // Both ends come from basePositions and not from the sums so far, so the morphs blend by
        // addition. With from at 1, target at 3 and weight 0.5, the vertex gains 1.
        for (int c = 0; c < 3; ++c) acc[3 * v + c] += static_cast<tl_float32>(static_cast<tl_float32>(target[c] - from[c]) * w);
      }
    }
  }
  TLSleep();
  for (tl_int32 i = 0; i < 3 * vertexCount; ++i) positions[i] += acc[i];
  TLDeallocate(acc);
  // The box grows in a local and is copied under the lock, so a reader waits only for the copy.
  FaceBounds b;
  MakeEmpty(b);
  for (tl_int32 k = 0; k < vertexCount; ++k) Extend(b, positions + 3 * k);
  lock_.Lock(-1);
  bounds = b;
  lock_.Unlock();
}

void ZarnFgGeoIns::BuildNormals() {
  if (!CanBuild()) return;
  TLSleep();
  const FG::FgTriangleModel& t = *Tri(meshIndex);
  // Negating in place means a second run without ApplyMorphs in between would undo the mirror. It
  // comes first so that the normals are computed in the mirrored space.
  for (tl_int32 k = 0; k < vertexCount; ++k) positions[3 * k + 2] = -positions[3 * k + 2];
  tl_float32* sums = Floats(static_cast<tl_int64>(vertexCount) * 3);
  if (!sums) return;
  for (tl_int32 k = 0; k < vertexCount; ++k) {
    sums[3 * k + 0] = 0.0f;
    sums[3 * k + 1] = 0.0f;
    // Each sum starts as the unit vector +z, not zero, so a vertex that no triangle uses ends with
    // the normal (0, 0, 1).
    sums[3 * k + 2] = 1.0f;
  }
  TLSleep();
  for (tl_size i = 0; i + 2 < t.triangles.size(); i += 3) {
    const tl_int32 i0 = t.triangles[i], i1 = t.triangles[i + 1], i2 = t.triangles[i + 2];
    // The kit's reader keeps triangles inside the vertex list.
    const tl_float32* p0 = positions + 3 * i0;
    const tl_float32* p1 = positions + 3 * i1;
    const tl_float32* p2 = positions + 3 * i2;
    const tl_float32 ax = p0[0] - p2[0], ay = p0[1] - p2[1], az = p0[2] - p2[2];
    const tl_float32 bx = p1[0] - p2[0], by = p1[1] - p2[1], bz = p1[2] - p2[2];
    // This is b × a. Mirroring z reverses the winding, and the swapped order makes up for it: the
    // result is the mirror image of a × b taken before the mirror.
    const tl_float32 nx = by * az - bz * ay;
    const tl_float32 ny = bz * ax - az * bx;
    const tl_float32 nz = ay * bx - by * ax;
    const tl_float32 l = std::sqrt(nx * nx + ny * ny + nz * nz);
    // Skips triangles without area, and NaN lengths, which fail the comparison too. The division
    // below gives each remaining triangle the same say, whatever its size.
    if (!(l > 0.0f)) continue;
    for (tl_int32 v : {i0, i1, i2}) {
      sums[3 * v + 0] += nx / l;
      sums[3 * v + 1] += ny / l;
      sums[3 * v + 2] += nz / l;
    }
  }
  TLSleep();
  // Truncation maps -1 to 0, 0 to 127 and 1 to 254, so a component rounded slightly above 1 still
  // fits the byte.
  auto pack = [](tl_float32 c) {
    return static_cast<tl_uint8>((static_cast<double>(c) * 0.49803999066352844 + 0.49803999066352844) * 255.0);
  };
  for (tl_int32 k = 0; k < vertexCount; ++k) {
    tl_float32* s = sums + 3 * k;
    const tl_float32 l = std::sqrt(s[0] * s[0] + s[1] * s[1] + s[2] * s[2]);
    tl_float32 n[3] = {0.0f, 0.0f, 0.0f};
    if (l > 0.0f) {
      for (int c = 0; c < 3; ++c) n[c] = s[c] / l;
    }
    tl_uint8* out = normals + 4 * k;
    // The bytes are a constant 127, then z, y and x: the normal (0, 0, 1) is stored as 127, 254,
    // 127, 127.
    out[0] = 127;
    out[1] = pack(n[2]);
    out[2] = pack(n[1]);
    out[3] = pack(n[0]);
  }
  TLSleep();
  TLDeallocate(sums);
}

}  // namespace NS_ZARN
