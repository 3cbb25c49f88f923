/*
 * Loads a binary animation file into an aligned copy, checks its tables once, and then samples a
 * camera's pose and view angle from it by time. The copy is kept as raw bytes, and nodes,
 * elements, tracks and keys are addressed by byte offset, with 0 standing for "none". The load
 * check walks the node table down to the key indices, and the sampler relies on that check instead
 * of repeating it. A successful load also picks the camera node and element that the sampling
 * calls read. The playing instance at the end turns its own time into track time, samples,
 * converts the axes and applies a base matrix.
 */
#include "Source/CameraTrack/SibcamDat.h"

#include <cmath>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Math/Matrix.h"
#include "Math/Scalar.h"

namespace NS_ZARN {

namespace {

// Channels of a key in file order; the node's absent-value bytes follow the same order.
enum Channel : tl_uint32 {
  // The values serve as indices in two places: a key holds its pool index at 4 + 4 * channel, and
  // the node holds its absent byte at 44 + channel. kRotation (3) is thus read at key + 16 and
  // node + 47, so reordering these breaks both reads.
  kTranslation = 0,
  kTranslationIn,
  kTranslationOut,
  kRotation,
  kRotationIn,
  kRotationOut,
  // Scale has no tangent channels, which is why the sampler blends it linearly while translation
  // and rotation follow a curve.
  kScale,
  kChannelCount
};

constexpr tl_float32 kFramesPerSecond = 30.0f;
constexpr tl_float32 kTwoPi = 6.2831855f;

// Keys store whole frames, while callers pass seconds: frame 45 is 1.5 s.
tl_float32 FrameTime(tl_int32 frame) { return static_cast<tl_float32>(frame) / kFramesPerSecond; }

}  // namespace

// ---- Ap2AnimDat

Ap2AnimDat::~Ap2AnimDat() { Free(); }

// With size_ at 0 the readers return 0 for every offset, so a freed object behaves like a file
// without nodes.
void Ap2AnimDat::Free() {
  if (image_) TLDeallocate(image_);
  image_ = nullptr;
  size_ = 0;
  valid_ = false;
}

// True means that the bytes were copied, not that they are usable: a damaged file also returns
// true, with valid_ false. The old image is freed before the copy, so `bytes` must not point into
// it, and a failed load leaves the object empty.
bool Ap2AnimDat::Load(const void* bytes, tl_uint32 size) {
  Free();
  if (!bytes || !size) return false;
  image_ = static_cast<tl_uint8*>(TLAllocate(size, 16, TLGetDefaultHeap()));
  if (!image_) return false;
  std::memcpy(image_, bytes, size);
  size_ = size;
  valid_ = Check();
  return true;
}

// Returns 0 outside the image, which callers take as "no offset" or "no entries". The sum is made
// in 64 bits because an offset such as 0xFFFFFFFE plus 4 would wrap to 2 and pass the test. The
// memcpy allows offsets that are not multiples of four.
tl_int32 Ap2AnimDat::ReadS32(tl_uint32 offset) const {
  if (!image_ || static_cast<tl_uint64>(offset) + 4 > size_) return 0;
  tl_int32 v;
  std::memcpy(&v, image_ + offset, 4);
  return v;
}

tl_float32 Ap2AnimDat::ReadF32(tl_uint32 offset) const {
  if (!image_ || static_cast<tl_uint64>(offset) + 4 > size_) return 0.0f;
  tl_float32 v;
  std::memcpy(&v, image_ + offset, 4);
  return v;
}

tl_int32 Ap2AnimDat::GetNodeCount() const {
  // No more nodes than the node table holds inside the copy.
  const tl_int32 n = ReadS32(0);
  const tl_uint32 table = static_cast<tl_uint32>(ReadS32(4));
  if (n <= 0 || !table || table >= size_) return 0;
  // With 100 bytes and the table at 80 there are 5 slots, so a stated count of 9 is cut to 5.
  const tl_uint32 slots = (size_ - table) / 4;
  return static_cast<tl_uint32>(n) < slots ? n : static_cast<tl_int32>(slots);
}

// Gives the node's offset, or 0 for an index out of range, an empty entry or a node that does not
// fit in the image; callers must test for 0 before reading fields.
tl_uint32 Ap2AnimDat::GetNode(tl_int32 index) const {
  if (index < 0 || index >= GetNodeCount()) return 0;
  const tl_uint32 table = static_cast<tl_uint32>(ReadS32(4));
  const tl_uint64 slot = static_cast<tl_uint64>(table) + 4ull * static_cast<tl_uint64>(index);
  const tl_uint32 node = static_cast<tl_uint32>(ReadS32(static_cast<tl_uint32>(slot)));
  if (!node || !Inside(node, kNodeSize)) return 0;
  return node;
}

// A count of 0 passes whatever the table offset is; a positive count needs the whole table inside
// the image, since the loop below reads each entry.
bool Ap2AnimDat::Check() const {
  if (size_ < 8) {
    TLTrace("Ap2AnimDat: the file is shorter than its header; no nodes");
    return false;
  }
  const tl_int32 count = ReadS32(0);
  const tl_uint32 table = static_cast<tl_uint32>(ReadS32(4));
  if (count < 0 || (count > 0 && (!table || !Inside(table, 4ull * static_cast<tl_uint32>(count))))) {
    TLTrace("Ap2AnimDat: the node table (%d nodes) leaves the file", count);
    return false;
  }
  // Nodes, elements and tracks may share bytes; a file whose tables would be walked far
  // more often than its size allows is refused rather than walked (no honest file
  // comes near: each key and element is read once).
  tl_uint64 budget = size_ / 4 + 1024;
  // The budget is passed by reference and shared by all nodes, so elements reached through several
  // nodes are paid for each time. A file of 4096 bytes allows 2048 steps.
  for (tl_int32 n = 0; n < count; ++n) {
    const tl_uint32 node = static_cast<tl_uint32>(ReadS32(table + 4 * static_cast<tl_uint32>(n)));
    if (!node) continue;  // an empty entry: skipped
    if (!Inside(node, kNodeSize) || !CheckNode(node, budget)) {
      TLTrace("Ap2AnimDat: node %d is damaged; the file is not used", n);
      return false;
    }
  }
  return true;
}

bool Ap2AnimDat::CheckNode(tl_uint32 node, tl_uint64& budget) const {
  const tl_uint32 elements = static_cast<tl_uint32>(ReadS32(node + 12));
  const tl_int32 count = ReadS32(node + 16);
  if (count < 0 || (count > 0 && (!elements || !Inside(elements, static_cast<tl_uint64>(kElementSize) * count))))
    return false;
  const tl_uint32 pool = static_cast<tl_uint32>(ReadS32(node + 20));
  if (pool && !OffsetOk(pool)) return false;
  // The pool is taken to run to the end of the image, counted in whole entries. Without a pool the
  // count is 0, so a non-negative index on a present channel is refused later.
  const tl_uint32 poolCount = pool ? (size_ - pool) / kPoolEntrySize : 0;
  for (tl_uint32 field : {24u, 36u}) {
    const tl_uint32 offset = static_cast<tl_uint32>(ReadS32(node + field));
    if (offset && !OffsetOk(offset)) return false;
  }
  for (tl_int32 e = 0; e < count; ++e)
    if (!CheckElement(elements + kElementSize * static_cast<tl_uint32>(e), node, poolCount, budget)) return false;
  return true;
}

bool Ap2AnimDat::CheckElement(tl_uint32 element, tl_uint32 node, tl_uint32 poolCount, tl_uint64& budget) const {
  // Each element costs one step. At 0 the unsigned value wraps after the test, which does no harm
  // because the failure ends the whole check.
  if (!budget--) {
    TLTrace("Ap2AnimDat: the tables are walked too often for the file's size");
    return false;
  }
  for (tl_uint32 field : {0u, 60u, 72u}) {
    const tl_uint32 offset = static_cast<tl_uint32>(ReadS32(element + field));
    if (offset && !OffsetOk(offset)) return false;
  }
  // Three offsets to records whose field at 48 is an offset.
  if (const tl_uint32 record = static_cast<tl_uint32>(ReadS32(element + 64))) {
    if (!Inside(record, 12)) return false;
    for (tl_uint32 i = 0; i < 3; ++i) {
      const tl_uint32 sub = static_cast<tl_uint32>(ReadS32(record + 4 * i));
      if (!sub) continue;
      if (!Inside(sub, 52)) return false;
      const tl_uint32 inner = static_cast<tl_uint32>(ReadS32(sub + 48));
      if (inner && !OffsetOk(inner)) return false;
    }
  }
  if (const tl_uint32 curve = static_cast<tl_uint32>(ReadS32(element + 68))) {
    if (!Inside(curve, 12)) return false;
    const tl_uint32 keys = static_cast<tl_uint32>(ReadS32(curve + 4));
    const tl_int32 count = ReadS32(curve + 8);
    if (count < 0 || (count > 0 && (!keys || !Inside(keys, static_cast<tl_uint64>(kFovKeySize) * count))))
      return false;
    if (!count && keys && !OffsetOk(keys)) return false;
  }
  if (const tl_uint32 track = static_cast<tl_uint32>(ReadS32(element + 56))) {
    if (!Inside(track, 12)) return false;
    const tl_uint32 keys = static_cast<tl_uint32>(ReadS32(track));
    const tl_int32 count = ReadS32(track + 4);
    if (count < 0 || (count > 0 && (!keys || !Inside(keys, static_cast<tl_uint64>(kKeySize) * count))))
      return false;
    if (!count && keys && !OffsetOk(keys)) return false;
    // A track of another kind may be empty: the search then finds no key and the sampler gives its
    // default pose.
    if (count == 0 && ReadS32(track + 8) == SibcamDat::kKeyedTrackKind) {
      TLTrace("Ap2AnimDat: a keyed track without keys");
      return false;
    }
    // This must come before the subtraction, or the unsigned budget would wrap to a huge value and
    // stop limiting anything.
    if (static_cast<tl_uint64>(count) > budget) {
      TLTrace("Ap2AnimDat: the tables are walked too often for the file's size");
      return false;
    }
    budget -= static_cast<tl_uint64>(count);
    for (tl_int32 k = 0; k < count; ++k) {
      const tl_uint32 key = keys + kKeySize * static_cast<tl_uint32>(k);
      for (tl_uint32 c = 0; c < kChannelCount; ++c) {
        if (image_[node + 44 + c]) continue;  // an absent channel never reads the pool
        // A negative index means "no value" and passes. With 10 pool entries index 9 passes and 10
        // is refused; Fetch depends on this, as it does not compare the index again. The test uses
        // this node's own pool and absent bytes, so a track shared by two nodes is checked for
        // each.
        const tl_int32 index = ReadS32(key + 4 + 4 * c);
        if (index >= 0 && static_cast<tl_uint32>(index) >= poolCount) {
          TLTrace("Ap2AnimDat: key %d uses pool entry %d of %u", k, index, poolCount);
          return false;
        }
      }
    }
  }
  return true;
}

// ---- SibcamDat

bool SibcamDat::Load(const void* bytes, tl_uint32 size) {
  // Cleared first, because these are offsets into the image that the base load is about to free; a
  // failed load must not leave them set.
  cameraNode_ = cameraElement_ = 0;
  if (!Ap2AnimDat::Load(bytes, size)) return false;
  if (!IsValid()) return true;
  // The first element of the camera kind decides: the search ends there whether or not it has a
  // key track. True is returned without a camera too, so callers have to ask HasCamera().
  for (tl_int32 n = 0; n < GetNodeCount() && !cameraNode_; ++n) {
    const tl_uint32 node = GetNode(n);
    if (!node) continue;
    const tl_uint32 elements = static_cast<tl_uint32>(ReadS32(node + 12));
    const tl_int32 count = ReadS32(node + 16);
    for (tl_int32 e = 0; e < count; ++e) {
      const tl_uint32 at = elements + static_cast<tl_uint32>(e) * kElementSize;
      if (ReadS32(at + 4) != kCameraKind) continue;
      if (!ReadS32(at + 56)) {
        TLTrace("SibcamDat: the camera element has no key track; no camera");
        return true;
      }
      cameraNode_ = node;
      cameraElement_ = at;
      break;
    }
  }
  return true;
}

tl_int32 SibcamDat::GetFirstFrame() const { return cameraNode_ ? ReadS32(cameraNode_ + 4) : 0; }
tl_int32 SibcamDat::GetLastFrame() const { return cameraNode_ ? ReadS32(cameraNode_ + 8) : 0; }

namespace {

// What the key search gives: the previous key's translation value and out-tangent,
// rotation value and out-tangent and scale value, the next key's translation value and
// in-tangent, rotation value and in-tangent and scale value (pool indices, -1 none),
// the interval and the fraction.
struct KeyPair {
  // The defaults describe an empty track: no values, and a zero interval that gives fraction 0.
  tl_int32 prevT = -1, prevTOut = -1, prevR = -1, prevROut = -1, prevS = -1;
  tl_int32 nextT = -1, nextTIn = -1, nextR = -1, nextRIn = -1, nextS = -1;
  tl_float32 t0 = 0.0f, t1 = 0.0f, r = 0.0f;
};

Vec4 MakeVec(tl_float32 x, tl_float32 y, tl_float32 z) { return Vec4{x, y, z, 1.0f}; }

// Cubic Hermite weights for the start value, end value, start tangent and end tangent. At r = 0
// only H00 is 1 and at r = 1 only H01 is, the rest being 0, so the curve passes through its keys;
// H00 + H01 is 1 throughout.
tl_float32 H00(tl_float32 r) { return 2 * r * r * r - 3 * r * r + 1; }
tl_float32 H01(tl_float32 r) { return 3 * r * r - 2 * r * r * r; }
tl_float32 H10(tl_float32 r) { return r * r * r - 2 * r * r + r; }
tl_float32 H11(tl_float32 r) { return r * r * r - r * r; }

}  // namespace

// The sampler reads a copy that passed the load check: every offset and index below is
// inside it.
class SibcamSampler {
 public:
  // Needs a track with a camera, which SampleTransform tests first. The offsets are taken once and
  // the track is held by reference, so a sampler must not be kept across a new Load.
  SibcamSampler(const SibcamDat& d) : d_(d), node_(d.GetCameraNode()) {
    pool_ = static_cast<tl_uint32>(d.ReadS32(node_ + 20));
  }

  // Finds the keys around t. With keys at frames 0, 30 and 60, t = 1.5 gives the second and third
  // keys and r = 0.5. A track that is not of the keyed kind uses its first key for both ends, with
  // r = 0.
  KeyPair Search(tl_float32 t) const {
    KeyPair p;
    const tl_uint32 track = static_cast<tl_uint32>(d_.ReadS32(d_.GetCameraElement() + 56));
    const tl_uint32 keys = static_cast<tl_uint32>(d_.ReadS32(track));
    const tl_int32 count = d_.ReadS32(track + 4);
    if (count <= 0) return p;
    tl_uint32 prev = keys, next = keys;
    if (d_.ReadS32(track + 8) == SibcamDat::kKeyedTrackKind) {
      // Only the previous key's index is kept in the walk (a long track is walked key by
      // key at every update); the times are read again after it. Without a previous key
      // the first key serves with t0 = 0.
      const tl_uint8* image = d_.GetImage() + keys;
      tl_int32 prevIndex = -1, k = 0;
      for (; k < count; ++k) {
        tl_int32 frame;
        std::memcpy(&frame, image + Ap2AnimDat::kKeySize * static_cast<tl_uint32>(k), 4);
        const tl_float32 kt = FrameTime(frame);
        // Both tests hold when t falls exactly on a key, so previous and next are then the same
        // key.
        if (t >= kt) prevIndex = k;
        if (kt >= t) break;
      }
      // Past the last key the walk runs out and the last key serves as both ends, which holds the
      // final pose.
      const tl_int32 nextIndex = k < count ? k : count - 1;
      next = keys + Ap2AnimDat::kKeySize * static_cast<tl_uint32>(nextIndex);
      p.t1 = FrameTime(d_.ReadS32(next));
      if (prevIndex >= 0) {
        prev = keys + Ap2AnimDat::kKeySize * static_cast<tl_uint32>(prevIndex);
        p.t0 = FrameTime(d_.ReadS32(prev));
      }
    }
    p.prevT = Index(prev, kTranslation);
    p.prevTOut = Index(prev, kTranslationOut);
    p.prevR = Index(prev, kRotation);
    p.prevROut = Index(prev, kRotationOut);
    p.prevS = Index(prev, kScale);
    p.nextT = Index(next, kTranslation);
    p.nextTIn = Index(next, kTranslationIn);
    p.nextR = Index(next, kRotation);
    p.nextRIn = Index(next, kRotationIn);
    p.nextS = Index(next, kScale);
    if (p.t0 > t) t = p.t0;
    if (t > p.t1) t = p.t1;
    // The clamps above keep t within the interval, and equal times (an exact hit, or t past the
    // end) must skip the division by zero.
    p.r = p.t0 == p.t1 ? 0.0f : (t - p.t0) / (p.t1 - p.t0);
    return p;
  }

  // A pool vector (w 1): an absent channel reads (0, 0, 0), except scale, which reads
  // (1, 1, 1) like a scale without value; a negative index gives `none`.
  Vec4 Fetch(tl_int32 index, Channel channel, const Vec4& none) const {
    if (index < 0) return none;
    if (d_.GetImage()[node_ + 44 + channel]) return channel == kScale ? MakeVec(1, 1, 1) : MakeVec(0, 0, 0);
    const tl_uint32 at = pool_ + Ap2AnimDat::kPoolEntrySize * static_cast<tl_uint32>(index);
    return MakeVec(d_.ReadF32(at), d_.ReadF32(at + 4), d_.ReadF32(at + 8));
  }

  void Sample(tl_float32 t, SibcamInterpolation how, Vec4* translation, Vec4* rotation, Vec4* scale) const {
    const Vec4 zero = MakeVec(0, 0, 0), one = MakeVec(1, 1, 1);
    *translation = zero;
    *rotation = zero;
    *scale = one;
    const KeyPair p = Search(t);
    // Takes one key's value unblended, switching to the next key at the middle of the interval: r
    // = 0.49 gives the previous one, 0.5 the next.
    if (how == kSibcamNearest) {
      const bool first = p.r < 0.5f;
      if (p.prevT >= 0) *translation = Fetch(first ? p.prevT : p.nextT, kTranslation, zero);
      if (p.prevR >= 0) *rotation = Fetch(first ? p.prevR : p.nextR, kRotation, zero);
      if (p.prevS >= 0) *scale = Fetch(first ? p.prevS : p.nextS, kScale, one);
    } else {
      // The interval in frames, since the stored tangents are per frame: keys at 0 s and 1 s give
      // m = 30. At r = 0.5 the values weigh 0.5 each and the scaled tangents 0.125 and -0.125.
      const tl_float32 m = (p.t1 - p.t0) * kFramesPerSecond;
      const tl_float32 h00 = H00(p.r), h01 = H01(p.r), h10 = H10(p.r), h11 = H11(p.r);
      auto hermite = [&](tl_int32 v0, tl_int32 out0, tl_int32 v1, tl_int32 in1, Channel value, Channel outC,
                         Channel inC, Vec4* result) {
        const Vec4 p0 = Fetch(v0, value, zero), p1 = Fetch(v1, value, zero);
        const Vec4 o0 = Fetch(out0, outC, zero), i1 = Fetch(in1, inC, zero);
        result->x = h00 * p0.x + h01 * p1.x + h10 * (m * o0.x) + h11 * (m * i1.x);
        result->y = h00 * p0.y + h01 * p1.y + h10 * (m * o0.y) + h11 * (m * i1.y);
        result->z = h00 * p0.z + h01 * p1.z + h10 * (m * o0.z) + h11 * (m * i1.z);
        result->w = 1.0f;
      };
      if (p.prevT >= 0)
        hermite(p.prevT, p.prevTOut, p.nextT, p.nextTIn, kTranslation, kTranslationOut, kTranslationIn, translation);
      if (p.prevR >= 0) hermite(p.prevR, p.prevROut, p.nextR, p.nextRIn, kRotation, kRotationOut, kRotationIn, rotation);
      if (p.prevS >= 0) {
        const Vec4 s0 = Fetch(p.prevS, kScale, one), s1 = Fetch(p.nextS, kScale, one);
        *scale = MakeVec(s0.x + (s1.x - s0.x) * p.r, s0.y + (s1.y - s0.y) * p.r, s0.z + (s1.z - s0.z) * p.r);
      }
    }
    // Reduced only after blending; wrapping the key angles beforehand could make the curve turn
    // the long way round.
    rotation->x = SibcamReduceAngle(rotation->x);
    rotation->y = SibcamReduceAngle(rotation->y);
    rotation->z = SibcamReduceAngle(rotation->z);
  }

 private:
  tl_int32 Index(tl_uint32 key, Channel channel) const { return d_.ReadS32(key + 4 + 4 * channel); }

  const SibcamDat& d_;
  tl_uint32 node_;
  tl_uint32 pool_ = 0;
};

// Brings an angle to within half a turn of zero: 4.0 / 6.283 rounds to 1, so 4.0 becomes about
// -2.283.
tl_float32 SibcamReduceAngle(tl_float32 angle) { return angle - kTwoPi * std::round(angle / kTwoPi); }

// Row 2 becomes row 1, row 1 negated becomes row 2, and row 0 is rebuilt as their cross product.
// Identity gives rows (1,0,0), (0,0,1), (0,-1,0). The input's row 0 is not read, so its scale is
// not carried over. `out` must not be `m`: row 1 is written before the old row 1 is read.
void SibcamConvertBasis(const Mtx44* m, Mtx44* out) {
  const Vec4& up = m->Row(2);
  const Vec4& y = m->Row(1);
  out->m[1][0] = up.x, out->m[1][1] = up.y, out->m[1][2] = up.z, out->m[1][3] = up.w;
  out->m[2][0] = -y.x, out->m[2][1] = -y.y, out->m[2][2] = -y.z, out->m[2][3] = -y.w;
  const tl_float32* a = out->m[1];
  const tl_float32* b = out->m[2];
  out->m[0][0] = a[1] * b[2] - a[2] * b[1];
  out->m[0][1] = a[2] * b[0] - a[0] * b[2];
  out->m[0][2] = a[0] * b[1] - a[1] * b[0];
  out->m[0][3] = 0.0f;
  for (int c = 0; c < 4; ++c) out->m[3][c] = m->m[3][c];
}

bool SibcamDat::SampleTransform(tl_float32 time, SibcamInterpolation how, Mtx44* out) const {
  if (!HasCamera()) {
    Mtx44SetIdentity(out);
    return false;
  }
  Vec4 t, r, s;
  SibcamSampler(*this).Sample(time, how, &t, &r, &s);
  const Point3 e{r.x, r.y, r.z};
  const Point3 scale{s.x, s.y, s.z};
  Mtx44Compose(out, &t, &e, &scale);
  return true;
}

bool SibcamDat::SampleCameraTransform(tl_float32 time, SibcamInterpolation how, Mtx44* out) const {
  Mtx44 m;
  const bool ok = SampleTransform(time, how, &m);
  // Without a camera the plain identity is passed on, with no axis conversion.
  if (!ok) {
    *out = m;
    return false;
  }
  SibcamConvertBasis(&m, out);
  return true;
}

bool SibcamDat::HasFovCurve() const { return HasCamera() && ReadS32(cameraElement_ + 68) != 0; }

// Follows the same key walk as the pose, but always on the Hermite curve. The curve's angle spans
// a 1280-wide view and the result is the matching angle for 720: 90 degrees gives tan 45 = 1,
// times 0.5625, or about 58.7 degrees. `out` is left untouched when there is no curve.
bool SibcamDat::SampleFov(tl_float32 time, tl_float32* out) const {
  if (!HasFovCurve()) return false;
  const tl_uint32 curve = static_cast<tl_uint32>(ReadS32(cameraElement_ + 68));
  const tl_float32 initial = ReadF32(curve);
  const tl_uint32 keys = static_cast<tl_uint32>(ReadS32(curve + 4));
  const tl_int32 count = ReadS32(curve + 8);
  tl_float32 v = initial;
  if (count > 0) {
    // Before the first key the curve starts from the initial value at time 0 with a flat tangent,
    // so a first key at frame 30 is approached over one second.
    tl_float32 t0 = 0.0f, y0 = initial, o0 = 0.0f, t1 = 0.0f, y1 = initial, i1 = 0.0f;
    for (tl_int32 k = 0; k < count; ++k) {
      const tl_uint32 key = keys + kFovKeySize * static_cast<tl_uint32>(k);
      const tl_float32 kt = FrameTime(ReadS32(key));
      const tl_float32 value = ReadF32(key + 4);
      if (kt <= time) {
        t0 = kt;
        y0 = value;
        o0 = ReadF32(key + 12);
      }
      y1 = value;
      i1 = ReadF32(key + 8);
      t1 = kt;
      if (kt >= time) break;
    }
    tl_float32 t = time;
    if (t0 > t) t = t0;
    if (t > t1) t = t1;
    const tl_float32 r = t0 == t1 ? 0.0f : (t - t0) / (t1 - t0);
    const tl_float32 m = (t1 - t0) * kFramesPerSecond;
    v = H00(r) * y0 + H01(r) * y1 + H10(r) * (m * o0) + H11(r) * (m * i1);
  }
  *out = 2.0f * Float32Atan(Float32Tan(v / 2.0f) * 720.0f / 1280.0f);
  return true;
}

// A missing curve and an angle of zero or less both fall back to the default.
tl_float32 SibcamDat::GetFovAt(tl_float32 time) const {
  tl_float32 fov;
  if (SampleFov(time, &fov) && fov > 0.0f) return fov;
  return kDefaultFov;
}

// ---- SibcamIns

SibcamIns::SibcamIns(const SibcamDat* track) : track_(track) {
  Mtx44SetIdentity(&camera_);
  Mtx44SetIdentity(&base_);
  UpdateWith(0.0f, kSibcamHermite);
}

bool SibcamIns::Update(tl_float32 time) { return UpdateWith(time, kSibcamNearest); }

// Copies the matrix but leaves camera_ as it was; the new base shows from the next update on.
void SibcamIns::SetBaseMatrix(const Mtx44* base) { base_ = *base; }

bool SibcamIns::UpdateWith(tl_float32 time, SibcamInterpolation how) {
  time_ = time;
  // Without a camera the time is still stored, while the camera matrix and view angle keep their
  // last values.
  if (!track_ || !track_->HasCamera()) return false;
  // `time` counts from the track's first frame: with first frame 60, a time of 0.5 samples at 2.5
  // s.
  const tl_float32 trackTime = FrameTime(track_->GetFirstFrame()) + time;
  Mtx44 local;
  track_->SampleCameraTransform(trackTime, how, &local);
  // With row vectors, the sampled camera comes first and the base is applied after it, so the
  // track plays relative to the base.
  Mtx44Multiply(&camera_, &local, &base_);
  if (track_->HasFovCurve()) {
    tl_float32 fov = 0.0f;
    track_->SampleFov(trackTime, &fov);
    fov_ = fov > 0.0f ? fov : SibcamDat::kDefaultFov;
  }
  return true;
}

}  // namespace NS_ZARN
