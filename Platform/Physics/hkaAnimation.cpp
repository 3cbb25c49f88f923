/*
 * Samples keyframed animation, advances playback controls and blends their results into a skeleton
 * pose. Tracks are read at a time by finding two neighbouring frames and interpolating, either
 * straight from the animation's arrays or through a mutex-guarded cache of copied frame blocks. A
 * control holds the local time, cycle count and ease weight; the animated skeleton steps its
 * controls, then averages their samples by weight, with the reference pose filling in where weight
 * is short. Root motion for a step is worked out from the control's time before the step, so it
 * must be asked for before the update. The pose class keeps local and model transforms in step
 * lazily through per-bone dirty flags.
 */
#include "Platform/Physics/hkaAnimation.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

// ---- transforms

hkQuaternion hkQuatMul(const hkQuaternion& a, const hkQuaternion& b) {
  // Hamilton product: used as a rotation, the result turns by b first and then by a, so the order
  // of the arguments matters.
  const hkVector4& p = a.m_vec;
  const hkVector4& q = b.m_vec;
  hkQuaternion r;
  r.m_vec.set(p.w * q.x + p.x * q.w + p.y * q.z - p.z * q.y, p.w * q.y - p.x * q.z + p.y * q.w + p.z * q.x,
              p.w * q.z + p.x * q.y - p.y * q.x + p.z * q.w, p.w * q.w - p.x * q.x - p.y * q.y - p.z * q.z);
  return r;
}

// For a unit quaternion this is also the inverse, which is how hkQuatRotate and setMulInverseMul
// use it.
hkQuaternion hkQuatConjugate(const hkQuaternion& q) {
  hkQuaternion r;
  r.m_vec.set(-q.m_vec.x, -q.m_vec.y, -q.m_vec.z, q.m_vec.w);
  return r;
}

// The axis need not be unit length, because the sine is divided by its length. Axis (0, 0, 2) with
// angle pi gives len 2 and s 0.5, so z is 1 and w is 0. A zero axis has no direction and gives the
// default quaternion.
hkQuaternion hkQuatAxisAngle(hkReal ax, hkReal ay, hkReal az, hkReal angle) {
  const hkReal len = std::sqrt(ax * ax + ay * ay + az * az);
  hkQuaternion r;
  if (len <= 0) return r;
  const hkReal s = std::sin(angle * 0.5f) / len;
  r.m_vec.set(ax * s, ay * s, az * s, std::cos(angle * 0.5f));
  return r;
}

// Computes q * v * conjugate(q) with v as a quaternion of w 0. This is a pure rotation only when q
// has unit length; otherwise the vector is also scaled by the squared length of q.
hkVector4 hkQuatRotate(const hkQuaternion& q, const hkVector4& v) {
  hkQuaternion p;
  p.m_vec.set(v.x, v.y, v.z, 0);
  const hkQuaternion r = hkQuatMul(hkQuatMul(q, p), hkQuatConjugate(q));
  return hkVector4(r.m_vec.x, r.m_vec.y, r.m_vec.z, 0);
}

namespace {

// A zero-length input would divide by zero, so it gives the default quaternion instead.
hkQuaternion Normalized(const hkQuaternion& q) {
  const hkVector4& v = q.m_vec;
  const hkReal len = std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z + v.w * v.w);
  hkQuaternion r;
  if (len > 0) r.m_vec.set(v.x / len, v.y / len, v.z / len, v.w / len);
  return r;
}

hkReal Dot(const hkQuaternion& a, const hkQuaternion& b) {
  return a.m_vec.x * b.m_vec.x + a.m_vec.y * b.m_vec.y + a.m_vec.z * b.m_vec.z + a.m_vec.w * b.m_vec.w;
}

hkVector4 Lerp(const hkVector4& a, const hkVector4& b, hkReal t) {
  return hkVector4(a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t, a.w + (b.w - a.w) * t);
}

// Blends from a (t 0) to b (t 1). The rotation is a straight blend of the four components that is
// normalized afterwards, not a constant-speed arc.
void Interpolate(const hkQsTransform& a, const hkQsTransform& b, hkReal t, hkQsTransform& out) {
  out.m_translation = Lerp(a.m_translation, b.m_translation, t);
  out.m_scale = Lerp(a.m_scale, b.m_scale, t);
  hkQuaternion q = b.m_rotation;
  // A quaternion and its negation are the same rotation. Flipping b when the dot product is
  // negative makes the blend take the shorter way round and keeps it from passing near zero.
  if (Dot(a.m_rotation, q) < 0) q.m_vec.set(-q.m_vec.x, -q.m_vec.y, -q.m_vec.z, -q.m_vec.w);
  hkQuaternion r;
  r.m_vec = Lerp(a.m_rotation.m_vec, q.m_vec, t);
  out.m_rotation = Normalized(r);
}

// x composed with itself `count` times (a whole number, 0 or more): by squaring, so a
// step that spans millions of cycles of a very short animation costs a few products.
hkQsTransform Repeated(const hkQsTransform& x, double count) {
  // Walks the binary digits of count, doubling the power each round. For count 5 (binary 101) the
  // result takes x, skips x^2, then takes x^4. The order of the factors does not matter here,
  // since they are all powers of the same transform.
  hkQsTransform result;
  result.setIdentity();
  hkQsTransform power = x;
  while (count >= 1) {
    if (std::fmod(count, 2.0) >= 1) result.setMul(result, power);
    power.setMul(power, power);
    count = std::floor(count / 2);
  }
  return result;
}

// A cycle count of a time as the callbacks take it: whole, and at most the largest count.
hkUint32 CycleCount(double cycles) { return cycles >= 4294967295.0 ? 0xFFFFFFFFu : static_cast<hkUint32>(cycles); }

// Frame position of a time: the frame before it and the fraction towards the next.
void FrameOf(hkReal time, hkReal duration, int frames, int& frame, hkReal& fraction) {
  // Frames are spread evenly, the first at 0 and the last at the duration. With 5 frames over 2
  // seconds, time 0.75 gives 0.75 / 2 * 4 = 1.5, so frame 1 and fraction 0.5. Times outside the
  // range stick to the nearer end, and a NaN time lands on frame 0 because the tests are written
  // as negations.
  frame = 0;
  fraction = 0;
  if (frames < 2 || !(duration > 0)) return;
  if (!(time > 0)) return;
  if (time >= duration) {
    // The end is given as the second-last frame with fraction 1, so that a caller with two or more
    // frames can read frame + 1 without a check of its own.
    frame = frames - 2;
    fraction = 1;
    return;
  }
  const hkReal at = time / duration * static_cast<hkReal>(frames - 1);
  frame = static_cast<int>(at);
  // Rounding can lift a time just under the duration to the last frame; the clamp keeps frame + 1
  // inside the array, and the fraction then comes out as 1.
  if (frame > frames - 2) frame = frames - 2;
  fraction = at - static_cast<hkReal>(frame);
}

}  // namespace

// Applies b first and then a: b's translation is scaled and turned by a before a's is added. The
// product is built in a local and stored last, so either argument may be this object, as in
// result.setMul(result, power).
void hkQsTransform::setMul(const hkQsTransform& a, const hkQsTransform& b) {
  hkVector4 scaled(b.m_translation.x * a.m_scale.x, b.m_translation.y * a.m_scale.y, b.m_translation.z * a.m_scale.z);
  const hkVector4 moved = hkQuatRotate(a.m_rotation, scaled);
  hkQsTransform r;
  r.m_translation.set(a.m_translation.x + moved.x, a.m_translation.y + moved.y, a.m_translation.z + moved.z, 0);
  r.m_rotation = Normalized(hkQuatMul(a.m_rotation, b.m_rotation));
  r.m_scale.set(a.m_scale.x * b.m_scale.x, a.m_scale.y * b.m_scale.y, a.m_scale.z * b.m_scale.z, 0);
  *this = r;
}

// Gives b as seen from a, that is inverse(a) * b: the offset between them is turned back by a's
// rotation and then divided by a's scale. An axis on which a has scale 0 cannot be inverted and
// gives 0 for both translation and scale.
void hkQsTransform::setMulInverseMul(const hkQsTransform& a, const hkQsTransform& b) {
  const hkQuaternion inv = hkQuatConjugate(a.m_rotation);
  const hkVector4 d(b.m_translation.x - a.m_translation.x, b.m_translation.y - a.m_translation.y,
                    b.m_translation.z - a.m_translation.z);
  const hkVector4 local = hkQuatRotate(inv, d);
  hkQsTransform r;
  r.m_translation.set(a.m_scale.x ? local.x / a.m_scale.x : 0, a.m_scale.y ? local.y / a.m_scale.y : 0,
                      a.m_scale.z ? local.z / a.m_scale.z : 0, 0);
  r.m_rotation = Normalized(hkQuatMul(inv, b.m_rotation));
  r.m_scale.set(a.m_scale.x ? b.m_scale.x / a.m_scale.x : 0, a.m_scale.y ? b.m_scale.y / a.m_scale.y : 0,
                a.m_scale.z ? b.m_scale.z / a.m_scale.z : 0, 0);
  *this = r;
}

// Each column is a scaled unit axis after rotation. m must have room for 16 values; the
// translation goes to elements 12 to 14.
void hkQsTransform::get4x4ColumnMajor(hkReal* m) const {
  const hkVector4 axes[3] = {hkQuatRotate(m_rotation, hkVector4(m_scale.x, 0, 0)),
                             hkQuatRotate(m_rotation, hkVector4(0, m_scale.y, 0)),
                             hkQuatRotate(m_rotation, hkVector4(0, 0, m_scale.z))};
  for (int c = 0; c < 3; ++c) {
    m[c * 4 + 0] = axes[c].x;
    m[c * 4 + 1] = axes[c].y;
    m[c * 4 + 2] = axes[c].z;
    m[c * 4 + 3] = 0;
  }
  m[12] = m_translation.x;
  m[13] = m_translation.y;
  m[14] = m_translation.z;
  m[15] = 1;
}

// Splits a matrix into translation, scale and rotation. The scale of each axis is the length of
// its column, and what is left after dividing it out is read as a rotation, so shear is not kept.
// The work is done in double to limit rounding before the result is narrowed.
void hkQsTransform::set4x4ColumnMajor(const hkReal* m) {
  m_translation.set(m[12], m[13], m[14], 0);
  double axis[3][3];
  double scale[3];
  for (int c = 0; c < 3; ++c) {
    for (int r = 0; r < 3; ++r) axis[c][r] = m[c * 4 + r];
    scale[c] = std::sqrt(axis[c][0] * axis[c][0] + axis[c][1] * axis[c][1] + axis[c][2] * axis[c][2]);
  }
  const double det = axis[0][0] * (axis[1][1] * axis[2][2] - axis[1][2] * axis[2][1]) -
                     axis[1][0] * (axis[0][1] * axis[2][2] - axis[0][2] * axis[2][1]) +
                     axis[2][0] * (axis[0][1] * axis[1][2] - axis[0][2] * axis[1][1]);
  // A negative determinant means the matrix mirrors, which no quaternion can express. The
  // mirroring is put into the X scale, and dividing the X column by that negative value below
  // turns the axes back into a right-handed set.
  if (det < 0) scale[0] = -scale[0];
  for (int c = 0; c < 3; ++c) {
    if (scale[c] == 0) {
      // A column of length 0 has no direction, so the matching unit axis stands in for it and the
      // division is avoided.
      for (int r = 0; r < 3; ++r) axis[c][r] = r == c ? 1 : 0;
    } else {
      for (int r = 0; r < 3; ++r) axis[c][r] /= scale[c];
    }
  }
  m_scale.set(static_cast<hkReal>(scale[0]), static_cast<hkReal>(scale[1]), static_cast<hkReal>(scale[2]), 0);
  // Rotation matrix (columns are the axes) to a unit quaternion, from its largest term.
  const double m00 = axis[0][0], m11 = axis[1][1], m22 = axis[2][2];
  // The branch is chosen by the largest component so that the divisor s stays well away from 0. A
  // half turn about X has diagonal (1, -1, -1) and trace -1, so the second branch runs: s is 4, x
  // is 1 and w is 0.
  const double trace = m00 + m11 + m22;
  double x, y, z, w;
  if (trace > 0) {
    const double s = std::sqrt(trace + 1.0) * 2;
    w = 0.25 * s;
    x = (axis[1][2] - axis[2][1]) / s;
    y = (axis[2][0] - axis[0][2]) / s;
    z = (axis[0][1] - axis[1][0]) / s;
  } else if (m00 > m11 && m00 > m22) {
    const double s = std::sqrt(1.0 + m00 - m11 - m22) * 2;
    w = (axis[1][2] - axis[2][1]) / s;
    x = 0.25 * s;
    y = (axis[1][0] + axis[0][1]) / s;
    z = (axis[2][0] + axis[0][2]) / s;
  } else if (m11 > m22) {
    const double s = std::sqrt(1.0 + m11 - m00 - m22) * 2;
    w = (axis[2][0] - axis[0][2]) / s;
    x = (axis[1][0] + axis[0][1]) / s;
    y = 0.25 * s;
    z = (axis[2][1] + axis[1][2]) / s;
  } else {
    const double s = std::sqrt(1.0 + m22 - m00 - m11) * 2;
    w = (axis[0][1] - axis[1][0]) / s;
    x = (axis[2][0] + axis[0][2]) / s;
    y = (axis[2][1] + axis[1][2]) / s;
    z = 0.25 * s;
  }
  const double n = std::sqrt(x * x + y * y + z * z + w * w);
  m_rotation.m_vec.set(static_cast<hkReal>(x / n), static_cast<hkReal>(y / n), static_cast<hkReal>(z / n),
                       static_cast<hkReal>(w / n));
}

// ---- skeleton and animation

int hkaSkeleton::findBone(const char* name) const {
  // A linear search that gives the first bone of that name, or -1 for a null or unknown name;
  // bones without a name are passed over.
  if (!name) return -1;
  for (int i = 0; i < m_numBones; ++i) {
    if (m_bones[i].m_name && std::strcmp(m_bones[i].m_name, name) == 0) return i;
  }
  return -1;
}

hkUint32 hkaAnimation::getChunkKey(int block) const {
  // Built from the animation's address, so it holds only while the object stays where it is, and
  // two animations can share a key. The cache therefore compares more than the key before it takes
  // a chunk.
  return static_cast<hkUint32>(reinterpret_cast<hkUlong>(this) >> 4) * 31u + static_cast<hkUint32>(block);
}

// Gives the frames a block covers, including the first frame of the block after it, so that a
// frame and its successor can be read from one block. For 10 frames in 3 blocks the size is 4: the
// blocks start at 0, 4 and 8 and hold 5, 5 and 2 frames.
bool hkaAnimation::getBlockFrames(int block, int& first, int& count) const {
  const int blocks = m_numBlocks > 0 ? m_numBlocks : 1;
  if (block < 0 || block >= blocks || m_numFrames < 1) return false;
  const int size = (m_numFrames + blocks - 1) / blocks;
  first = block * size;
  // Rounding the size up can leave blocks at the end with no frames: 4 frames in 3 blocks give
  // size 2, and block 2 would start at frame 4.
  if (first >= m_numFrames) return false;
  const int last = first + size < m_numFrames ? first + size : m_numFrames - 1;
  count = last - first + 1;
  return true;
}

void hkaAnimation::sampleTracks(hkReal time, hkQsTransform* transforms, hkReal* floats, hkaChunkCache* cache) const {
  int frame;
  hkReal f;
  FrameOf(time, m_duration, m_numFrames, frame, f);
  // A single frame is blended with itself, as there is no next one to read.
  const int next = m_numFrames > 1 ? frame + 1 : frame;
  const bool chunked = m_type == HK_WAVELET_COMPRESSED_ANIMATION || m_type == HK_DELTA_COMPRESSED_ANIMATION;
  // The cache is asked only for the two chunked types. When it declines, the loops below read the
  // same frames straight from the animation's arrays. Either output pointer may be null; otherwise
  // it needs room for one value per track.
  if (cache && chunked && cache->sampleFrames(*this, frame, next, f, transforms, floats)) return;
  for (int t = 0; transforms && m_transforms && t < m_numberOfTransformTracks; ++t) {
    Interpolate(m_transforms[frame * m_numberOfTransformTracks + t], m_transforms[next * m_numberOfTransformTracks + t],
                f, transforms[t]);
  }
  for (int t = 0; floats && m_floats && t < m_numberOfFloatTracks; ++t) {
    const hkReal a = m_floats[frame * m_numberOfFloatTracks + t], b = m_floats[next * m_numberOfFloatTracks + t];
    floats[t] = a + (b - a) * f;
  }
}

// The root frames have their own count but span the same duration as the tracks. Without root
// motion the result is identity.
void hkaAnimation::sampleRoot(hkReal time, hkQsTransform& out) const {
  out.setIdentity();
  if (m_numRootFrames < 1 || !m_rootMotion) return;
  int frame;
  hkReal f;
  FrameOf(time, m_duration, m_numRootFrames, frame, f);
  const int next = m_numRootFrames > 1 ? frame + 1 : frame;
  Interpolate(m_rootMotion[frame], m_rootMotion[next], f, out);
}

// ---- the default chunk cache

struct hkaDefaultChunkCache::State {
  struct Chunk {
    // The key finds and flushes a chunk; the fields after it confirm that the chunk really belongs
    // to the animation and layout being sampled.
    hkUint32 key = 0;
    const hkaAnimation* animation = nullptr;
    const hkQsTransform* source = nullptr;  // the animation's frames when decompressed
    int first = 0, count = 0, tracks = 0, floatTracks = 0;
    std::vector<hkQsTransform> transforms;
    std::vector<hkReal> floats;
    // The clock value at the last use. The chunk with the lowest value is the one dropped when the
    // cache is full.
    unsigned long long used = 0;
  };
  int maxChunks = 1;
  std::vector<Chunk> chunks;
  unsigned long long clock = 0;
  long long hits = 0, misses = 0, flushes = 0;
  // Guards the chunks, the clock and the counters.
  mutable std::mutex lock;
};

hkaDefaultChunkCache::hkaDefaultChunkCache(int maxChunks) : state_(new State) {
  // At least one chunk is allowed, since sampleFrames has to store the block it reads from.
  state_->maxChunks = maxChunks > 0 ? maxChunks : 1;
}

hkaDefaultChunkCache::~hkaDefaultChunkCache() { delete state_; }

// Drops the chunks with this key, which may include those of another animation that shares it;
// they are copied again at their next use. Returns whether there were any.
bool hkaDefaultChunkCache::flushKey(hkUint32 key) {
  std::lock_guard<std::mutex> hold(state_->lock);
  auto& chunks = state_->chunks;
  const auto before = chunks.size();
  chunks.erase(std::remove_if(chunks.begin(), chunks.end(), [&](const State::Chunk& c) { return c.key == key; }),
               chunks.end());
  state_->flushes += static_cast<long long>(before - chunks.size());
  return chunks.size() != before;
}

// Blends two frames out of the cached copy of their block, making the copy first on a miss. False
// means that nothing was written and the caller must sample by itself.
bool hkaDefaultChunkCache::sampleFrames(const hkaAnimation& a, int frame, int next, hkReal f,
                                        hkQsTransform* transforms, hkReal* floats) {
  const int blocks = a.m_numBlocks > 0 ? a.m_numBlocks : 1;
  const int size = (a.m_numFrames + blocks - 1) / blocks;
  if (size < 1 || frame < 0 || frame >= a.m_numFrames) return false;
  // The block is chosen by the earlier frame. With blocks of 4, frames 3 and 4 both come from
  // block 0, whose copy runs on to frame 4.
  const int block = frame / size;
  int first = 0, count = 0;
  if (!a.getBlockFrames(block, first, count) || next < first || next >= first + count) return false;
  const hkUint32 key = a.getChunkKey(block);
  // Held until the samples are written, not just during the search, because another thread's miss
  // could otherwise erase or move the chunk that is being read.
  std::lock_guard<std::mutex> hold(state_->lock);
  auto& chunks = state_->chunks;
  State::Chunk* chunk = nullptr;
  for (State::Chunk& c : chunks) {
    // A chunk of an animation since freed and another placed at its address is not taken.
    if (c.key == key && c.animation == &a && c.source == a.m_transforms && c.first == first && c.count == count &&
        c.tracks == a.m_numberOfTransformTracks && c.floatTracks == a.m_numberOfFloatTracks) {
      chunk = &c;
      break;
    }
  }
  if (chunk) {
    ++state_->hits;
  } else {
    ++state_->misses;
    // Room is made before the new chunk is added, so the count never exceeds the maximum and the
    // new chunk cannot be the one dropped.
    if (static_cast<int>(chunks.size()) >= state_->maxChunks) {
      chunks.erase(std::min_element(chunks.begin(), chunks.end(),
                                    [](const State::Chunk& x, const State::Chunk& y) { return x.used < y.used; }));
    }
    State::Chunk c;
    c.key = key;
    c.animation = &a;
    c.source = a.m_transforms;
    c.first = first;
    c.count = count;
    c.tracks = a.m_numberOfTransformTracks;
    c.floatTracks = a.m_numberOfFloatTracks;
    // Data that the animation lacks leaves its vector empty, and the loops below then leave that
    // output untouched.
    if (a.m_transforms)
      c.transforms.assign(a.m_transforms + static_cast<std::size_t>(first) * c.tracks,
                          a.m_transforms + static_cast<std::size_t>(first + count) * c.tracks);
    if (a.m_floats)
      c.floats.assign(a.m_floats + static_cast<std::size_t>(first) * c.floatTracks,
                      a.m_floats + static_cast<std::size_t>(first + count) * c.floatTracks);
    chunks.push_back(std::move(c));
    chunk = &chunks.back();
  }
  // Hits and misses both renew the stamp; this makes the eviction above take the least recently
  // used chunk.
  chunk->used = ++state_->clock;
  // The chunk's arrays start at the block's first frame, so frame numbers are made relative to it.
  const int at = frame - first, to = next - first;
  for (int t = 0; transforms && !chunk->transforms.empty() && t < chunk->tracks; ++t) {
    Interpolate(chunk->transforms[static_cast<std::size_t>(at * chunk->tracks + t)],
                chunk->transforms[static_cast<std::size_t>(to * chunk->tracks + t)], f, transforms[t]);
  }
  for (int t = 0; floats && !chunk->floats.empty() && t < chunk->floatTracks; ++t) {
    const hkReal x = chunk->floats[static_cast<std::size_t>(at * chunk->floatTracks + t)];
    const hkReal y = chunk->floats[static_cast<std::size_t>(to * chunk->floatTracks + t)];
    floats[t] = x + (y - x) * f;
  }
  return true;
}

int hkaDefaultChunkCache::getNumChunks() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return static_cast<int>(state_->chunks.size());
}
long long hkaDefaultChunkCache::getHits() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->hits;
}
long long hkaDefaultChunkCache::getMisses() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->misses;
}
long long hkaDefaultChunkCache::getFlushes() const {
  std::lock_guard<std::mutex> hold(state_->lock);
  return state_->flushes;
}

// ---- controls

hkaAnimationControl::hkaAnimationControl(const hkaAnimationBinding* binding) : binding_(nullptr) {
  setAnimationBinding(binding);
}

void hkaAnimationControl::setAnimationBinding(const hkaAnimationBinding* binding) {
  binding_ = binding;
  // Each transform track starts at full weight (255), and weights set for an earlier binding are
  // lost. If memory runs out the list stays short, and the blending treats the tracks beyond its
  // end as 255.
  trackWeights_.clear();
  const int tracks = binding && binding->m_animation ? binding->m_animation->m_numberOfTransformTracks : 0;
  for (int i = 0; i < tracks; ++i) {
    if (!trackWeights_.pushBack(255)) break;
  }
}

hkaDefaultAnimationControl::hkaDefaultAnimationControl(const hkaAnimationBinding* binding, bool startEasedIn)
    : hkaAnimationControl(binding) {
  weight_ = 1;
  // An eased-out start has weight 0 and adds nothing to the blend until easeIn is called.
  if (!startEasedIn) {
    easeState_ = EASED_OUT;
    easeWeight_ = 0;
    weight_ = 0;
  }
}

void hkaDefaultAnimationControl::setEaseInCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3) {
  easeIn_[0] = y0, easeIn_[1] = y1, easeIn_[2] = y2, easeIn_[3] = y3;
}

void hkaDefaultAnimationControl::setEaseOutCurve(hkReal y0, hkReal y1, hkReal y2, hkReal y3) {
  easeOut_[0] = y0, easeOut_[1] = y1, easeOut_[2] = y2, easeOut_[3] = y3;
}

namespace {
// A cubic Bezier curve over four values: t 0 gives y[0], t 1 gives y[3], and the middle two shape
// the way between. Values 0, 0, 1, 1 at t 0.5 give 0.375 + 0.125 = 0.5.
hkReal Cubic(const hkReal* y, hkReal t) {
  const hkReal u = 1 - t;
  return u * u * u * y[0] + 3 * u * u * t * y[1] + 3 * u * t * t * y[2] + t * t * t * y[3];
}
}  // namespace

// Starts the ease, which update then carries forward, and returns the time it will take. A
// duration of 0 or less finishes it here and tells the listeners at once; weight_ itself follows
// at the next update.
hkReal hkaDefaultAnimationControl::easeIn(hkReal duration) {
  easeDuration_ = duration;
  if (duration <= 0) {
    easeState_ = EASED_IN;
    easeT_ = 1;
    easeWeight_ = Cubic(easeIn_, 1);
    for (auto* l : listeners_) l->easedInCallback(this, 0);
    return 0;
  }
  easeState_ = EASING_IN;
  easeT_ = 0;
  return duration;
}

// The counterpart of easeIn, along its own curve. The curve supplies the weight directly, so it
// has to fall towards 0 for the control to fade out.
hkReal hkaDefaultAnimationControl::easeOut(hkReal duration) {
  easeDuration_ = duration;
  if (duration <= 0) {
    easeState_ = EASED_OUT;
    easeT_ = 1;
    easeWeight_ = Cubic(easeOut_, 1);
    for (auto* l : listeners_) l->easedOutCallback(this, 0);
    return 0;
  }
  easeState_ = EASING_OUT;
  easeT_ = 0;
  return duration;
}

void hkaDefaultAnimationControl::addDefaultControlListener(hkaDefaultAnimationControlListener* listener) {
  // Null and repeated listeners are ignored, so a listener is called once per event however often
  // it was added.
  if (listener && listeners_.indexOf(listener) < 0) listeners_.pushBack(listener);
}

void hkaDefaultAnimationControl::removeDefaultControlListener(hkaDefaultAnimationControlListener* listener) {
  const int i = listeners_.indexOf(listener);
  if (i >= 0) listeners_.removeAt(i);
}

hkReal hkaDefaultAnimationControl::Duration() const {
  return binding_ && binding_->m_animation ? binding_->m_animation->m_duration : 0;
}

// Predicts where update would leave the local time after this step, without changing the control
// or calling listeners.
hkReal hkaDefaultAnimationControl::getFutureTime(hkReal stepDelta) const {
  const hkReal d = Duration();
  hkReal t = localTime_ + stepDelta * speed_;
  if (!(d > 0)) return 0;
  const bool unlimited = cycleLimit_ == 0;
  // The wraps still possible before the last cycle ends. With limit 3 and 1 overflow, left is 1:
  // for a duration of 2, time 2.5 is one wrap and gives 0.5, while 4.5 is two wraps and gives the
  // end, 2.
  const hkUint32 left = unlimited ? 0xFFFFFFFFu : (cycleLimit_ > overflows_ ? cycleLimit_ - overflows_ - 1 : 0);
  if (t >= d) {
    const hkReal cycles = std::floor(t / d);
    if (!unlimited && cycles > static_cast<hkReal>(left)) return d;
    t -= cycles * d;
  } else if (t < 0) {
    if (!unlimited) return 0;
    // floor rounds downwards, so a negative time moves up into the clip: -0.5 with duration 2
    // gives -0.5 + 2 = 1.5.
    t -= std::floor(t / d) * d;
  }
  return t;
}

// Moves the local time on, wraps or stops it at the clip's ends, then advances the ease and
// derives the weight. Loop listeners run before the new time is stored, so they still read the
// time from before the step.
void hkaDefaultAnimationControl::update(hkReal stepDelta) {
  const hkReal d = Duration();
  hkReal t = localTime_ + stepDelta * speed_;
  if (d > 0) {
    if (t >= d) {
      hkUint32 cycles = CycleCount(std::floor(static_cast<double>(t) / d));
      if (cycleLimit_ != 0 && overflows_ + cycles >= cycleLimit_) {
        // The last cycle: the control stands at its end.
        cycles = cycleLimit_ > overflows_ ? cycleLimit_ - overflows_ : 0;
        overflows_ += cycles;
        t = d;
      } else {
        overflows_ += cycles;
        t -= static_cast<hkReal>(cycles) * d;
      }
      // A control that has used up its cycles stands at its end and comes through here at each
      // forward step with cycles 0; the test keeps its listeners from being called again.
      if (cycles)
        for (auto* l : listeners_) l->loopOverflowCallback(this, stepDelta, cycles);
    } else if (t < 0) {
      if (cycleLimit_ == 0) {
        // Rounds up to the cycles needed to reach 0 or more: -0.5 with duration 2 takes one and
        // ends at 1.5, while -4 takes two and ends at 0. Running backwards does not lower
        // overflows_. With a cycle limit the time stops at 0 instead.
        const hkUint32 cycles = CycleCount(std::ceil(-static_cast<double>(t) / d));
        t += static_cast<hkReal>(cycles) * d;
        for (auto* l : listeners_) l->loopUnderflowCallback(this, stepDelta, cycles);
      } else {
        t = 0;
      }
    }
  } else {
    t = 0;
  }
  localTime_ = t;
  // Ease.
  if (easeState_ == EASING_IN || easeState_ == EASING_OUT) {
    // The ease runs on the step itself, not on the playback speed: a step of 0.1 with an ease of
    // 0.5 adds 0.2 even when speed_ is 0.
    easeT_ += easeDuration_ > 0 ? stepDelta / easeDuration_ : 1;
    if (easeT_ >= 1) easeT_ = 1;
    // Read once up front, because the state changes below and a listener may start another ease
    // from its callback. The state is set before the calls, so such a new ease is not overwritten.
    const bool in = easeState_ == EASING_IN;
    easeWeight_ = Cubic(in ? easeIn_ : easeOut_, easeT_);
    if (easeT_ >= 1) {
      easeState_ = in ? EASED_IN : EASED_OUT;
      for (auto* l : listeners_) {
        if (in)
          l->easedInCallback(this, stepDelta);
        else
          l->easedOutCallback(this, stepDelta);
      }
    }
  }
  weight_ = masterWeight_ * easeWeight_;
}

// The root's movement over the coming step, relative to where the root is now. It starts from
// localTime_ and overflows_ as they stand, so it must be called before update for the same step.
void hkaDefaultAnimationControl::getExtractedMotionDeltaReferenceFrame(hkReal stepDelta, hkQsTransform& out) const {
  out.setIdentity();
  const hkaAnimation* a = binding_ ? binding_->m_animation : nullptr;
  const hkReal d = Duration();
  if (!a || a->m_numRootFrames < 1 || !(d > 0)) return;
  const hkReal t0 = localTime_;
  hkReal t1 = t0 + stepDelta * speed_;
  hkQsTransform start, end, part;
  a->sampleRoot(t0, start);
  // Inside one cycle the motion is simply the end frame seen from the start frame; this holds
  // forwards and, in the next case, backwards.
  if (t1 >= t0 && t1 <= d) {
    a->sampleRoot(t1, end);
    out.setMulInverseMul(start, end);
    return;
  }
  if (t1 < t0 && t1 >= 0) {
    a->sampleRoot(t1, end);
    out.setMulInverseMul(start, end);
    return;
  }
  // The step crosses an end of the clip. The root jumps back there when the clip wraps, so the
  // motion is pieced together from parts that each stay within one cycle.
  hkQsTransform first, last, cycle;
  a->sampleRoot(0, first);
  a->sampleRoot(d, last);
  cycle.setMulInverseMul(first, last);
  const bool unlimited = cycleLimit_ == 0;
  if (t1 > d) {
    // To the end, whole cycles, then from the start.
    out.setMulInverseMul(start, last);
    // In the last allowed cycle the motion stops at the clip's end, where update also leaves the
    // time.
    if (!unlimited && overflows_ + 1 >= cycleLimit_) return;
    t1 -= d;
    if (t1 > d) {
      // The whole cycles between, then what is left of the last one, in (0, d].
      if (!std::isfinite(t1)) return;
      // With duration 2, time 1.5 and a step of 5, t1 is 4.5 here: 0.5 was covered up to the end,
      // two whole cycles add 4 and the remaining 0.5 is sampled from the start, which makes 5.
      double whole = std::floor(static_cast<double>(t1) / d);
      double left = static_cast<double>(t1) - whole * d;
      // An exact multiple is counted as one cycle fewer plus a full one: 4 with duration 2 becomes
      // one whole cycle and a last piece from 0 to 2.
      if (left <= 0) {
        whole -= 1;
        left += d;
      }
      out.setMul(out, Repeated(cycle, whole));
      t1 = static_cast<hkReal>(std::min<double>(std::max<double>(left, 0), d));
    }
    a->sampleRoot(t1, end);
    part.setMulInverseMul(first, end);
    out.setMul(out, part);
  } else {
    out.setMulInverseMul(start, first);
    // With a cycle limit the time stops at 0, so the motion ends at the first frame.
    if (!unlimited) return;
    t1 += d;
    // One whole cycle played backwards: the first root frame seen from the last.
    const hkQsTransform back = [&] {
      hkQsTransform b;
      b.setMulInverseMul(last, first);
      return b;
    }();
    if (t1 < 0) {
      // As many cycles back as bring the time into [0, d).
      if (!std::isfinite(t1)) return;
      // With duration 2, time 0.5 and a step of -5, t1 is -2.5 here: two cycles back bring it to
      // 1.5. The pieces are 0.5 down to the start, 4 for the cycles and 0.5 from the end down to
      // 1.5.
      const double whole = std::ceil(-static_cast<double>(t1) / d);
      out.setMul(out, Repeated(back, whole));
      t1 = static_cast<hkReal>(std::min<double>(std::max<double>(static_cast<double>(t1) + whole * d, 0), d));
    }
    a->sampleRoot(t1, end);
    part.setMulInverseMul(last, end);
    out.setMul(out, part);
  }
}

// ---- pose

hkaPose::hkaPose(const hkaSkeleton* skeleton) : skeleton_(skeleton) {
  const int bones = skeleton ? skeleton->m_numBones : 0;
  for (int i = 0; i < bones; ++i) {
    local_.pushBack(hkQsTransform());
    model_.pushBack(hkQsTransform());
    flags_.pushBack(F_BONE_MODEL_DIRTY);
  }
  for (int i = 0; skeleton && i < skeleton->m_numFloatSlots; ++i) floats_.pushBack(0);
  setToReferencePose();
}

// The bone must be a valid index. Requiring a smaller parent index means that walks and recursion
// towards the root always end.
int hkaPose::parentOf(int bone) const {
  const int parent = skeleton_->m_parentIndices ? skeleton_->m_parentIndices[bone] : -1;
  // Parents precede their children; anything else counts as a root.
  return parent >= 0 && parent < bone ? parent : -1;
}

// True for children, grandchildren and so on, but not for the bone itself.
bool hkaPose::isBelow(int bone, int ancestor) const {
  for (int b = parentOf(bone); b >= 0; b = parentOf(b))
    if (b == ancestor) return true;
  return false;
}

void hkaPose::setToReferencePose() {
  for (int i = 0; i < local_.getSize(); ++i) {
    local_[i] = skeleton_->m_referencePose ? skeleton_->m_referencePose[i] : hkQsTransform();
    flags_[i] = F_BONE_MODEL_DIRTY;
  }
  for (int i = 0; i < floats_.getSize(); ++i) floats_[i] = skeleton_->m_referenceFloats ? skeleton_->m_referenceFloats[i] : 0;
}

// The caller may write any local transform through the pointer, so all model transforms are marked
// as out of date beforehand. A local that was itself out of date is not refreshed here; call
// getSyncedPoseLocalSpace first where its value matters.
hkQsTransform* hkaPose::accessUnsyncedPoseLocalSpace() {
  for (int i = 0; i < flags_.getSize(); ++i) flags_[i] = F_BONE_MODEL_DIRTY;
  return local_.begin();
}

// Rebuilds the model transform only when it is marked, first settling the parent by recursion.
// Clearing the flag lets later calls, including those for its children, use the stored result.
const hkQsTransform& hkaPose::getBoneModelSpace(int bone) {
  if (flags_[bone] & F_BONE_MODEL_DIRTY) {
    const int parent = parentOf(bone);
    if (parent >= 0) {
      model_[bone].setMul(getBoneModelSpace(parent), local_[bone]);
    } else {
      model_[bone] = local_[bone];
    }
    flags_[bone] &= ~F_BONE_MODEL_DIRTY;
  }
  return model_[bone];
}

// The reverse of getBoneModelSpace: the local transform is the bone's model transform seen from
// its parent's.
const hkQsTransform& hkaPose::getBoneLocalSpace(int bone) {
  if (flags_[bone] & F_BONE_LOCAL_DIRTY) {
    const int parent = parentOf(bone);
    if (parent >= 0) {
      local_[bone].setMulInverseMul(getBoneModelSpace(parent), model_[bone]);
    } else {
      local_[bone] = model_[bone];
    }
    flags_[bone] &= ~F_BONE_LOCAL_DIRTY;
  }
  return local_[bone];
}

void hkaPose::setBoneLocalSpace(int bone, const hkQsTransform& t) {
  // The bones below keep their locals: bring those up to date while the model side
  // they come from is still valid.
  for (int i = bone + 1; i < local_.getSize(); ++i)
    if ((flags_[i] & F_BONE_LOCAL_DIRTY) && isBelow(i, bone)) getBoneLocalSpace(i);
  local_[bone] = t;
  flags_[bone] = F_BONE_MODEL_DIRTY;
  // Model transforms depend on the whole chain of parents, so all bones below are marked, not just
  // the children. Parents precede children, so the search can start after the bone.
  for (int i = bone + 1; i < local_.getSize(); ++i)
    if (isBelow(i, bone)) flags_[i] = F_BONE_MODEL_DIRTY;
}

void hkaPose::setBoneModelSpace(int bone, const hkQsTransform& t) {
  // The children keep their model transforms: settle them before the parent moves.
  for (int i = bone + 1; i < model_.getSize(); ++i)
    if (parentOf(i) == bone) getBoneModelSpace(i);
  model_[bone] = t;
  flags_[bone] = F_BONE_LOCAL_DIRTY;
  // Only direct children need new locals. Deeper bones hang from children whose model transforms
  // have not changed, so theirs stay correct.
  for (int i = bone + 1; i < model_.getSize(); ++i)
    if (parentOf(i) == bone) flags_[i] = F_BONE_LOCAL_DIRTY;
}

const hkQsTransform* hkaPose::getSyncedPoseModelSpace() {
  // Going upwards in index settles parents before their children, which keeps the recursion
  // shallow. The array stays in step only until the pose is next changed.
  for (int i = 0; i < model_.getSize(); ++i) getBoneModelSpace(i);
  return model_.begin();
}

const hkQsTransform* hkaPose::getSyncedPoseLocalSpace() {
  for (int i = 0; i < local_.getSize(); ++i) getBoneLocalSpace(i);
  return local_.begin();
}

// ---- animated skeleton

hkaAnimatedSkeleton::hkaAnimatedSkeleton(const hkaSkeleton* skeleton) : skeleton_(skeleton) {}

// Gives back the reference that addAnimationControl took for each list entry.
hkaAnimatedSkeleton::~hkaAnimatedSkeleton() {
  for (hkaAnimationControl* c : controls_) c->removeReference();
}

bool hkaAnimatedSkeleton::addAnimationControl(hkaAnimationControl* control) {
  // The reference is taken only once the list has accepted the control, so a failed add leaves its
  // count unchanged. A control added twice is in the list twice and needs two removals.
  if (!control || !controls_.pushBack(control)) return false;
  control->addReference();
  return true;
}

void hkaAnimatedSkeleton::removeAnimationControl(hkaAnimationControl* control) {
  const int i = controls_.indexOf(control);
  if (i < 0) return;
  // The entry goes before the reference does, since that reference may be the last one and the
  // list must not hold a dead pointer.
  controls_.removeAt(i);
  control->removeReference();
}

void hkaAnimatedSkeleton::stepDeltaTime(hkReal time) {
  for (hkaAnimationControl* c : controls_) c->update(time);
}

// Writes one local transform per bone as the weighted average of the controls' samples, and the
// float slots likewise when floatSlots is given. If the accumulators cannot be allocated, the
// outputs are left as they were.
void hkaAnimatedSkeleton::sampleAndCombineAnimations(hkQsTransform* localTransforms, hkReal* floatSlots,
                                                     hkaChunkCache* cache) const {
  const int bones = skeleton_ ? skeleton_->m_numBones : 0;
  const int slots = skeleton_ ? skeleton_->m_numFloatSlots : 0;
  // Accumulators in the kit's memory: translation, rotation, scale, weight per bone.
  struct Acc {
    hkVector4 t, q, s;
    hkReal w;
    hkReal fw, f;
  };
  // One array serves both: row i gathers bone i and also float slot i, in separate fields. It
  // needs the larger of the two counts, and at least one row.
  const int rows = bones > slots ? bones : slots;
  Acc* acc = static_cast<Acc*>(hkKitAllocate(sizeof(Acc) * static_cast<std::size_t>(rows ? rows : 1)));
  if (!acc) return;
  for (int i = 0; i < rows; ++i) acc[i] = Acc{{}, {}, {}, 0, 0, 0};
  // The sample buffers are shared by the controls in turn, so they are sized for the animation
  // with the most tracks.
  int maxTracks = 1, maxFloats = 1;
  for (const hkaAnimationControl* c : controls_) {
    const hkaAnimationBinding* b = c->getAnimationBinding();
    if (b && b->m_animation) {
      if (b->m_animation->m_numberOfTransformTracks > maxTracks) maxTracks = b->m_animation->m_numberOfTransformTracks;
      if (b->m_animation->m_numberOfFloatTracks > maxFloats) maxFloats = b->m_animation->m_numberOfFloatTracks;
    }
  }
  hkQsTransform* sampled = static_cast<hkQsTransform*>(hkKitAllocate(sizeof(hkQsTransform) * static_cast<std::size_t>(maxTracks)));
  hkReal* sampledFloats = static_cast<hkReal*>(hkKitAllocate(sizeof(hkReal) * static_cast<std::size_t>(maxFloats)));
  // Without the sample buffers no control is added, and the loops below then give the reference
  // pose.
  if (sampled && sampledFloats) {
    for (const hkaAnimationControl* c : controls_) {
      const hkaAnimationBinding* b = c->getAnimationBinding();
      const hkReal weight = c->getWeight();
      if (!b || !b->m_animation || !(weight > 0)) continue;
      const hkaAnimation& a = *b->m_animation;
      a.sampleTracks(c->getLocalTime(), sampled, sampledFloats, cache);
      for (int t = 0; t < a.m_numberOfTransformTracks && t < b->m_numTrackToBone; ++t) {
        const int bone = b->m_transformTrackToBoneIndices[t];
        if (bone < 0 || bone >= bones) continue;
        // A track weight is a share of 255: a control at 0.5 with track weight 51 counts as 0.5 *
        // 51 / 255 = 0.1. Float tracks below use the control's weight alone.
        const hkReal w = weight * (t < c->getNumTransformTrackWeights() ? c->getTransformTrackWeight(t) : 255) / 255.0f;
        if (!(w > 0)) continue;
        Acc& r = acc[bone];
        const hkQsTransform& s = sampled[t];
        hkVector4 q = s.m_rotation.m_vec;
        // Rotations join the hemisphere of the first one added.
        if (r.w > 0 && r.q.x * q.x + r.q.y * q.y + r.q.z * q.z + r.q.w * q.w < 0) q.set(-q.x, -q.y, -q.z, -q.w);
        r.t.set(r.t.x + s.m_translation.x * w, r.t.y + s.m_translation.y * w, r.t.z + s.m_translation.z * w);
        r.q.set(r.q.x + q.x * w, r.q.y + q.y * w, r.q.z + q.z * w, r.q.w + q.w * w);
        r.s.set(r.s.x + s.m_scale.x * w, r.s.y + s.m_scale.y * w, r.s.z + s.m_scale.z * w);
        r.w += w;
      }
      for (int t = 0; t < a.m_numberOfFloatTracks && t < b->m_numFloatTrackToSlot; ++t) {
        const int slot = b->m_floatTrackToFloatSlotIndices[t];
        if (slot < 0 || slot >= slots) continue;
        acc[slot].f += sampledFloats[t] * weight;
        acc[slot].fw += weight;
      }
    }
  }
  for (int i = 0; i < bones; ++i) {
    Acc& r = acc[i];
    const hkQsTransform ref = skeleton_->m_referencePose ? skeleton_->m_referencePose[i] : hkQsTransform();
    // With threshold 0.1 and a gathered weight of 0.04, the reference pose adds 0.06, so a control
    // fading out eases into it without a jump. A bone that no control moved takes the reference
    // pose whole, with weight 1.
    if (r.w < threshold_) {
      // The reference pose fills the weight up to the threshold.
      const hkReal w = r.w > 0 ? threshold_ - r.w : 1;
      hkVector4 q = ref.m_rotation.m_vec;
      if (r.w > 0 && r.q.x * q.x + r.q.y * q.y + r.q.z * q.z + r.q.w * q.w < 0) q.set(-q.x, -q.y, -q.z, -q.w);
      r.t.set(r.t.x + ref.m_translation.x * w, r.t.y + ref.m_translation.y * w, r.t.z + ref.m_translation.z * w);
      r.q.set(r.q.x + q.x * w, r.q.y + q.y * w, r.q.z + q.z * w, r.q.w + q.w * w);
      r.s.set(r.s.x + ref.m_scale.x * w, r.s.y + ref.m_scale.y * w, r.s.z + ref.m_scale.z * w);
      r.w += w;
    }
    hkQsTransform& out = localTransforms[i];
    // Translation and scale are divided by the total weight; the summed rotation needs only
    // normalizing, as its length carries no meaning.
    out.m_translation.set(r.t.x / r.w, r.t.y / r.w, r.t.z / r.w);
    hkQuaternion q;
    q.m_vec = r.q;
    out.m_rotation = Normalized(q);
    out.m_scale.set(r.s.x / r.w, r.s.y / r.w, r.s.z / r.w);
  }
  for (int i = 0; floatSlots && i < slots; ++i) {
    const hkReal ref = skeleton_->m_referenceFloats ? skeleton_->m_referenceFloats[i] : 0;
    // Float slots have no threshold: with any weight at all the average is used, and otherwise the
    // reference value.
    floatSlots[i] = acc[i].fw > 0 ? acc[i].f / acc[i].fw : ref;
  }
  hkKitFree(sampled);
  hkKitFree(sampledFloats);
  hkKitFree(acc);
}

// Blends the controls' root motions for the coming step by weight. Each one is read from its
// control's current time, so call this before stepDeltaTime. The scale of the result stays that of
// the identity.
void hkaAnimatedSkeleton::getDeltaReferenceFrame(hkReal stepDelta, hkQsTransform& out) const {
  hkVector4 t, q;
  hkReal total = 0;
  for (const hkaAnimationControl* c : controls_) {
    const hkReal w = c->getWeight();
    if (!(w > 0)) continue;
    hkQsTransform d;
    c->getExtractedMotionDeltaReferenceFrame(stepDelta, d);
    hkVector4 r = d.m_rotation.m_vec;
    if (total > 0 && q.x * r.x + q.y * r.y + q.z * r.z + q.w * r.w < 0) r.set(-r.x, -r.y, -r.z, -r.w);
    t.set(t.x + d.m_translation.x * w, t.y + d.m_translation.y * w, t.z + d.m_translation.z * w);
    q.set(q.x + r.x * w, q.y + r.y * w, q.z + r.z * w, q.w + r.w * w);
    total += w;
  }
  out.setIdentity();
  if (!(total > 0)) return;
  // Weights below the threshold are filled with no motion.
  const hkReal divide = total > threshold_ ? total : threshold_;
  // With threshold 0.1 and a total weight of 0.04 the sum is divided by 0.1, which leaves 40
  // percent of the motion, so movement fades out together with the controls.
  out.m_translation.set(t.x / divide, t.y / divide, t.z / divide);
  hkQuaternion id;
  const hkReal rest = divide - total;
  // The weight missing up to the threshold is given to the identity rotation; above the threshold
  // rest is 0 and this changes nothing.
  q.set(q.x + id.m_vec.x * rest, q.y + id.m_vec.y * rest, q.z + id.m_vec.z * rest, q.w + id.m_vec.w * rest);
  hkQuaternion r;
  r.m_vec = q;
  out.m_rotation = Normalized(r);
}

// ---- listeners live in the kit's memory

void* hkaDefaultAnimationControlListener::operator new(std::size_t size) {
  // A plain operator new may not return null, because the constructor would then run on it.
  void* block = hkKitAllocate(size);
  // As for every kit object: without memory it cannot be made.
  if (!block) std::abort();
  return block;
}

// Must stay paired with the operator new above, as the block comes from the kit's allocator and
// not from the global heap.
void hkaDefaultAnimationControlListener::operator delete(void* p) { hkKitFree(p); }
