/*
 * Turns the dummy records of a model image into attachment points sorted by id, and computes their
 * matrices from a pose. Build fills one block with the records followed by an id table, and the
 * lookups binary-search that table to find runs of neighbouring records. Placed puts a record's
 * local matrix under its bone; WorldMatrix44, OrthoMatrix44 and FrameMatrix44 start from that
 * result and differ in how they rebuild the axes. The Get and Append methods apply one of the
 * three across a run or an id range. The 4x4 matrices are in row-vector form, with the translation
 * in row 3.
 */
#include "Source/Model/MdlDmy.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Model/FlverImage.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"

namespace NS_ZARN {

namespace {

const Vec4 kUp = {0, 1, 0, 0};

Vec4 Normalise(const Vec4& v) {
  const tl_float32 length = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
  // Written as a negated test so that a NaN length also takes this branch. A zero vector therefore
  // gives a zero row instead of a division by zero.
  if (!(length > 0.0f)) return {0, 0, 0, 0};
  return {v.x / length, v.y / length, v.z / length, 0};
}

Vec4 Cross(const Vec4& a, const Vec4& b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x, 0};
}

Vec4 Row(const Mtx44& m, int r) { return {m.m[r][0], m.m[r][1], m.m[r][2], m.m[r][3]}; }

void SetRow(Mtx44* m, int r, const Vec4& v) {
  m->m[r][0] = v.x;
  m->m[r][1] = v.y;
  m->m[r][2] = v.z;
  m->m[r][3] = v.w;
}

// The 4x4 row-vector form of a 3x4: its columns become rows, (0, 0, 0, 1) appended.
Mtx44 To44(const Mtx34& in) {
  Mtx44 out;
  for (int c = 0; c < 4; ++c) {
    // The translation, column 3 of the 3x4, lands in row 3 here.
    for (int r = 0; r < 3; ++r) out.m[c][r] = in.m[r][c];
    out.m[c][3] = c == 3 ? 1.0f : 0.0f;
  }
  return out;
}

Mtx34 To34(const Mtx44& in) {
  Mtx34 out;
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) out.m[r][c] = in.m[c][r];
  return out;
}

Mtx44 Times(const Mtx44& a, const Mtx44& b) {  // a first
  Mtx44 out;
  a.Mtx44MultiplyTo(&out, &b);
  return out;
}

const Mtx34& BoneOr(const MdlMtx& set, tl_int32 index) {
  // An index outside the set, negative ones included, means no bone transform, so callers need no
  // range check of their own.
  return index >= 0 && index < set.matrixCount ? set.matrices[index] : Mtx34Identity;
}

// Rows X, Y, Z of the orthonormalised frame of D.
void OrthoRows(const Mtx44& d, bool oriented, Vec4* x, Vec4* y, Vec4* z) {
  *z = Normalise(Row(d, 2));
  // With orientation, Y is recomputed from Z and X, so the three rows are perpendicular even if
  // row 1 of D was not. Without it, Y is the fixed up axis and Z keeps its tilt, so Y and Z are
  // perpendicular only for a level forward; a forward parallel to up gives a zero X.
  if (oriented) {
    *x = Normalise(Cross(Row(d, 1), *z));
    *y = Normalise(Cross(*z, *x));
  } else {
    *x = Normalise(Cross(kUp, *z));
    *y = kUp;
  }
}

}  // namespace

void MdlDmy::Clear() {
  // The id table lies in the same block as the records, so this one call releases both. Pointers
  // handed out by the lookups and range methods end here too.
  if (dummies) TLDeallocate(dummies);
  dummies = nullptr;
  idTable = nullptr;
  dummyCount = 0;
  idCount = 0;
}

// The image must have passed its Check before this call. On an empty or oversized table or a
// failed allocation the object stays cleared, and the lookups then find nothing.
void MdlDmy::Build(const FlverImage& image, const MdlMtx& bindPose) {
  Clear();
  const tl_uint32 n = image.GetDummyCount();
  // Record indices and the closing count are stored as 16-bit signed values in the id table, hence
  // the upper limit.
  if (n == 0 || n > 0x7FFF) return;
  FlverDummyRecord* source = static_cast<FlverDummyRecord*>(TLAllocate(sizeof(FlverDummyRecord) * n, 4, TLGetDefaultHeap()));
  if (!source) return;
  for (tl_uint32 i = 0; i < n; ++i) source[i] = image.GetDummy(i);
  // Sorting makes equal ids neighbours, so an id can be described by a start index alone.
  // Stability keeps records of one id in file order, which decides the one the GetFirst methods
  // return.
  std::stable_sort(source, source + n, [](const FlverDummyRecord& a, const FlverDummyRecord& b) { return a.id < b.id; });
  tl_int32 ids = 0;
  for (tl_uint32 i = 0; i < n; ++i) ids += i == 0 || source[i].id != source[i - 1].id;
  // One entry per distinct id plus a closing one. Ids 10, 10, 20, 30 give the entries (10, 0),
  // (20, 2), (30, 3) and (-1, 4).
  const tl_size bytes = sizeof(MdlDmyRecord) * n + sizeof(MdlDmyId) * (static_cast<tl_size>(ids) + 1);
  void* block = TLAllocate(bytes, 16, TLGetDefaultHeap());
  if (!block) {
    TLDeallocate(source);
    return;
  }
  dummies = static_cast<MdlDmyRecord*>(block);
  idTable = reinterpret_cast<MdlDmyId*>(dummies + n);
  dummyCount = static_cast<tl_int32>(n);
  idCount = ids;
  tl_int32 k = 0;
  for (tl_uint32 i = 0; i < n; ++i) {
    const FlverDummyRecord& f = source[i];
    if (i == 0 || f.id != source[i - 1].id) idTable[k++] = {f.id, static_cast<tl_int16>(i)};
    MdlDmyRecord* d = ::new (&dummies[i]) MdlDmyRecord();
    d->hasOrientation = f.useUpward;
    d->inBindPose = f.attachFlag;
    d->refId = f.id;
    d->parentBone = f.parent;
    d->attachBone = f.attachBone;
    d->fileValue = f.word;
    // Placed follows the parent bone for these records and the attach bone for bind-pose ones, so
    // the index it will use falls back to bone 0. A bind-pose record keeps a negative parent,
    // which BoneOr turns into identity below.
    if (!d->inBindPose && d->parentBone < 0) d->parentBone = 0;
    if (d->inBindPose && d->attachBone < 0) d->attachBone = 0;
    const Vec4 forward = {f.forward.x, f.forward.y, f.forward.z, 0};
    // Kept separately because the local matrix stores the forward axis normalised and loses its
    // length.
    d->forwardLength = std::sqrt(forward.x * forward.x + forward.y * forward.y + forward.z * forward.z);
    const Vec4 z = Normalise(forward);
    Vec4 x = {1, 0, 0, 0}, y = {0, 1, 0, 0};
    if (d->hasOrientation == 1) {
      x = Normalise(Cross({f.upward.x, f.upward.y, f.upward.z, 0}, z));
      y = Normalise(Cross(z, x));
    }
    SetRow(&d->localMatrix, 0, x);
    SetRow(&d->localMatrix, 1, y);
    SetRow(&d->localMatrix, 2, z);
    SetRow(&d->localMatrix, 3, {f.position.x, f.position.y, f.position.z, 1.0f});
    // Moves the record from its parent bone's space into that of the bind pose, which is why
    // Placed applies an inverse matrix before the posed one for these records.
    if (d->inBindPose) d->localMatrix = Times(d->localMatrix, To44(BoneOr(bindPose, d->parentBone)));
  }
  // Closes the last run: its length is this index minus its own start. The entry is not counted in
  // idCount, so the searches do not compare its -1.
  idTable[k] = {-1, static_cast<tl_int16>(n)};
  TLDeallocate(source);
}

const MdlDmyId* MdlDmy::LowerBoundId(tl_int16 id) const {
  if (!idTable) return nullptr;
  const MdlDmyId* e = std::lower_bound(idTable, idTable + idCount, id,
                                       [](const MdlDmyId& entry, tl_int16 v) { return entry.refId < v; });
  return e == idTable + idCount ? nullptr : e;
}

// Gives the entry after the last id not above the argument. That may be the closing entry, whose
// index is still a valid end of range; null means that no id is low enough.
const MdlDmyId* MdlDmy::UpperBoundId(tl_int16 id) const {
  if (!idTable || idCount == 0 || idTable[0].refId > id) return nullptr;
  return std::upper_bound(idTable, idTable + idCount, id,
                          [](tl_int16 v, const MdlDmyId& entry) { return v < entry.refId; });
}

const MdlDmyId* MdlDmy::FindId(tl_int16 id) const {
  const MdlDmyId* e = LowerBoundId(id);
  return e && e->refId == id ? e : nullptr;
}

tl_int32 MdlDmy::Run(tl_int16 id, tl_int32* first) const {
  const MdlDmyId* e = FindId(id);
  if (!e) return 0;
  *first = e->firstIndex;
  // With the entries (20, 2) and (30, 3), id 20 has 3 - 2 = 1 record. Reading e[1] is valid for
  // the last id because of the closing entry.
  return e[1].firstIndex - e->firstIndex;
}

Mtx44 MdlDmy::Placed(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse, const MdlObjIdxTrans* trans,
                     Mtx44* boneMatrix) const {
  const tl_int32 bone = d.inBindPose ? d.attachBone : d.parentBone;
  // The translation applies to the pose index alone; the inverse matrix below is looked up with
  // the untranslated bone, as that set follows this model's own numbering.
  const tl_int32 target = trans ? trans->Translate(bone) : bone;
  Mtx34 r = BoneOr(pose, target);
  if (d.inBindPose) {
    Mtx34 skin;
    BoneOr(inverse, bone).Mtx34MultiplyTo(&skin, &r);
    r = skin;
  }
  *boneMatrix = To44(r);
  return Times(d.localMatrix, *boneMatrix);
}

Mtx44 MdlDmy::WorldMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse,
                            const MdlObjIdxTrans* trans) const {
  Mtx44 bone;
  Mtx44 out = Placed(d, pose, inverse, trans, &bone);
  // An oriented record keeps the placed axes as they are, including any scale from the bone.
  // Otherwise X and Z are rebuilt around the up axis, and row 3 keeps the position.
  if (d.hasOrientation) return out;
  const Vec4 f = Row(out, 2);
  SetRow(&out, 0, Normalise(Cross(kUp, f)));
  SetRow(&out, 1, kUp);
  SetRow(&out, 2, Normalise(f));
  return out;
}

Mtx44 MdlDmy::OrthoMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse) const {
  Mtx44 bone;
  Mtx44 out = Placed(d, pose, inverse, nullptr, &bone);
  Vec4 x, y, z;
  OrthoRows(out, d.hasOrientation != 0, &x, &y, &z);
  SetRow(&out, 0, x);
  SetRow(&out, 1, y);
  SetRow(&out, 2, z);
  return out;
}

Mtx44 MdlDmy::FrameMatrix44(const MdlDmyRecord& d, const MdlMtx& pose, const MdlMtx& inverse,
                            const MdlObjIdxTrans* trans) const {
  Mtx44 bone;
  const Mtx44 placed = Placed(d, pose, inverse, trans, &bone);
  Vec4 x, y, z;
  OrthoRows(placed, d.hasOrientation != 0, &x, &y, &z);
  // The bone keeps its own translation in row 3 and takes the placed record's axes, then the local
  // matrix is applied under that new frame.
  SetRow(&bone, 0, x);
  SetRow(&bone, 1, y);
  SetRow(&bone, 2, z);
  return Times(d.localMatrix, bone);
}

tl_int32 MdlDmy::GetMatrices44(tl_int16 id, Mtx44* out, tl_int32 max, const MdlMtx& pose,
                               const MdlMtx& inverse) const {
  tl_int32 first = 0;
  // A negative max counts as 0. With a null out nothing is written, but the clamped count is still
  // returned.
  const tl_int32 n = std::min(Run(id, &first), std::max(max, 0));
  for (tl_int32 i = 0; out && i < n; ++i) out[i] = WorldMatrix44(dummies[first + i], pose, inverse);
  return n;
}

tl_int32 MdlDmy::GetMatrices34(tl_int16 id, Mtx34* out, tl_int32 max, const MdlMtx& pose,
                               const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = std::min(Run(id, &first), std::max(max, 0));
  for (tl_int32 i = 0; out && i < n; ++i) out[i] = To34(WorldMatrix44(dummies[first + i], pose, inverse));
  return n;
}

tl_int32 MdlDmy::GetFirstOrthoMatrix34(tl_int16 id, Mtx34* out, const MdlMtx& pose, const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = std::min(Run(id, &first), 1);
  if (out && n) *out = To34(OrthoMatrix44(dummies[first], pose, inverse));
  return n;
}

tl_int32 MdlDmy::GetFirstMatrix44Trans(tl_int16 id, Mtx44* out, const MdlObjIdxTrans* trans, const MdlMtx& pose,
                                       const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = std::min(Run(id, &first), 1);
  if (out && n) *out = WorldMatrix44(dummies[first], pose, inverse, trans);
  return n;
}

tl_int32 MdlDmy::GetFrameMatrices34Trans(tl_int16 id, Mtx34* out, tl_int32 max, const MdlObjIdxTrans* trans,
                                         const MdlMtx& pose, const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = std::min(Run(id, &first), std::max(max, 0));
  for (tl_int32 i = 0; out && i < n; ++i) out[i] = To34(FrameMatrix44(dummies[first + i], pose, inverse, trans));
  return n;
}

tl_int32 MdlDmy::AppendMatrices44(tl_int16 id, TLUT::TLVector<Mtx44>* out, const MdlMtx& pose,
                                  const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = Run(id, &first);
  // Unlike the Get methods there is no limit, and a null out still yields the full count.
  if (!out || n == 0) return n;
  out->reserve(out->size() + static_cast<tl_size>(n));
  for (tl_int32 i = 0; i < n; ++i) out->push_back(WorldMatrix44(dummies[first + i], pose, inverse));
  return n;
}

tl_int32 MdlDmy::AppendId206Matrices44Trans(TLUT::TLVector<Mtx44>* out, const MdlObjIdxTrans* trans,
                                            const MdlMtx& pose, const MdlMtx& inverse) const {
  tl_int32 first = 0;
  const tl_int32 n = Run(206, &first);
  if (!out || n == 0) return n;
  out->reserve(out->size() + static_cast<tl_size>(n));
  for (tl_int32 i = 0; i < n; ++i) out->push_back(WorldMatrix44(dummies[first + i], pose, inverse, trans));
  return n;
}

const MdlDmyRecord* MdlDmy::AppendRangeMatrices44(tl_int16 lo, tl_int16 hi, TLUT::TLVector<Mtx44>* out,
                                                  const MdlMtx& pose, const MdlMtx& inverse) const {
  const MdlDmyId* a = LowerBoundId(lo);
  const MdlDmyId* b = UpperBoundId(hi);
  // Catches a range that falls between ids: for ids 10, 20 and 30, lo 11 and hi 19 both lead to
  // the entry of 20. It also catches lo above hi.
  if (!a || !b || a >= b) return nullptr;
  const tl_int32 from = a->firstIndex, to = b->firstIndex;
  if (out) {
    out->reserve(out->size() + static_cast<tl_size>(to - from));
    for (tl_int32 i = from; i < to; ++i) out->push_back(WorldMatrix44(dummies[i], pose, inverse));
  }
  // Points at the first record of the range inside this object's own block, and is returned even
  // when out is null.
  return &dummies[from];
}

const MdlDmyRecord* MdlDmy::AppendRangeMatrices34(tl_int16 lo, tl_int16 hi, TLUT::TLVector<Mtx34>* out,
                                                  const MdlMtx& pose, const MdlMtx& inverse) const {
  const MdlDmyId* a = LowerBoundId(lo);
  const MdlDmyId* b = UpperBoundId(hi);
  if (!a || !b || a >= b) return nullptr;
  const tl_int32 from = a->firstIndex, to = b->firstIndex;
  if (out) {
    out->reserve(out->size() + static_cast<tl_size>(to - from));
    // Record i is appended in id order, so the matrices match the records that follow the returned
    // pointer one for one.
    for (tl_int32 i = from; i < to; ++i) out->push_back(To34(WorldMatrix44(dummies[i], pose, inverse)));
  }
  return &dummies[from];
}

}  // namespace NS_ZARN
