// Camera tracks: a small relocatable animation file (the "sibcam" member of a cutscene
// bundle, and the camera-shake entries of a rumble binder). Ap2AnimDat keeps the file as
// loaded and checks it once; SibcamDat finds its camera: the first element of kind 3 of
// the first node (in header order) that has one, and samples it; SibcamIns is one
// playing camera placed in the world.
//
// All integers are little-endian 32-bit; offsets are from the start of the file, 0 for
// none. The copy is read through its offsets at use, never given pointers.
//   Header: 0 node count, 4 offset of the table of node offsets.
//   Node (52 bytes): 4 first frame, 8 last frame (30 frames per second), 12 element
//     array (244-byte elements), 16 element count, 20 vector pool (three f32 per entry,
//     up to the end of the file), 24 and 36 offsets not read here, 44..50 the
//     absent-value bytes (translation, its in- and out-tangent, rotation, its in- and
//     out-tangent, scale): a set byte makes every value of that channel read (0, 0, 0).
//   Element: 0 offset, 4 kind (3 = camera), 56 transform key track, 60 offset, 64 record
//     of three offsets to records whose field at 48 is an offset, 68 field-of-view
//     curve, 72 offset.
//   Key track: 0 keys, 4 key count, 8 track kind (only kind 3 carries keys). Key (32
//     bytes): 0 frame, then pool indices of translation, its in- and out-tangent,
//     rotation (Euler x, y, z in radians), its in- and out-tangent, scale; negative is
//     no value.
//   Field-of-view curve: 0 default (f32, horizontal, radians), 4 keys, 8 key count. Key
//     (16 bytes): frame, value, in-tangent, out-tangent (f32; tangents per frame).
//
// The load check: the node count and table, every node, every offset and count (all
// inside the copy), every pool index a key may use (below the pool's entry count). A
// zero node-table entry is skipped; a kind-3 key track without keys, or a camera element
// without a key track, leaves the file without camera. Tables that share bytes are
// allowed, but a file whose check would read more elements and keys than a quarter of
// its size in bytes (an honest file reads each once) is refused. A file failing the check keeps
// its bytes but has no camera (with a trace); nothing is ever read outside the copy.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class Ap2AnimDat {
 public:
  static constexpr tl_uint32 kNodeSize = 52;
  static constexpr tl_uint32 kElementSize = 244;
  static constexpr tl_uint32 kKeySize = 32;
  static constexpr tl_uint32 kFovKeySize = 16;
  static constexpr tl_uint32 kPoolEntrySize = 12;

  Ap2AnimDat() {}
  Ap2AnimDat(const Ap2AnimDat&) = delete;
  Ap2AnimDat& operator=(const Ap2AnimDat&) = delete;
  virtual ~Ap2AnimDat();

  // Copies the file into a 16-byte aligned block and checks it; no bytes or no size
  // leaves it empty. False when nothing was kept.
  bool Load(const void* bytes, tl_uint32 size);
  const tl_uint8* GetImage() const { return image_; }
  tl_uint32 GetSize() const { return size_; }
  // True when the copy passed the load check.
  bool IsValid() const { return valid_; }
  // The header's count, cut to the slots of the node table that lie inside the copy.
  tl_int32 GetNodeCount() const;
  // The offset of node i in the copy (0 when it is none or leaves the copy).
  tl_uint32 GetNode(tl_int32 index) const;
  // 0 for a read that leaves the copy.
  tl_int32 ReadS32(tl_uint32 offset) const;
  tl_float32 ReadF32(tl_uint32 offset) const;

 protected:
  void Free();

 private:
  bool Check() const;
  // budget: how many more elements and keys the check may read.
  bool CheckNode(tl_uint32 node, tl_uint64& budget) const;
  bool CheckElement(tl_uint32 element, tl_uint32 node, tl_uint32 poolCount, tl_uint64& budget) const;
  bool Inside(tl_uint64 offset, tl_uint64 bytes) const { return offset + bytes <= size_; }
  bool OffsetOk(tl_uint32 offset) const { return offset < size_; }

  tl_uint8* image_ = nullptr;
  tl_uint32 size_ = 0;
  bool valid_ = false;
};

enum SibcamInterpolation : tl_int32 {
  kSibcamNearest = 0,  // the cutscene's sampling
  kSibcamHermite = 1,  // construction and camera shakes
};

class SibcamDat : public Ap2AnimDat {
 public:
  static constexpr tl_int32 kCameraKind = 3;
  static constexpr tl_int32 kKeyedTrackKind = 3;
  // 43 degrees: the vertical field of view without a curve.
  static constexpr tl_float32 kDefaultFov = 0.75049156f;

  bool Load(const void* bytes, tl_uint32 size);
  // Offsets of the camera node and element in the copy, 0 when the file has none.
  tl_uint32 GetCameraNode() const { return cameraNode_; }
  tl_uint32 GetCameraElement() const { return cameraElement_; }
  bool HasCamera() const { return cameraNode_ != 0; }
  // The camera node's first and last frames, and the frames between them (0 without a
  // camera; negative when the last frame comes first).
  tl_int32 GetFirstFrame() const;
  tl_int32 GetLastFrame() const;
  tl_int64 GetFrameCount() const {
    return cameraNode_ ? static_cast<tl_int64>(GetLastFrame()) - GetFirstFrame() : 0;
  }

  // The camera element's transform at `time` seconds of the track (no first-frame
  // offset): scale, then rotation about X, Z, Y, then translation (row vectors). False
  // (identity) without a camera.
  bool SampleTransform(tl_float32 time, SibcamInterpolation how, Mtx44* out) const;
  // The same turned into a camera's basis (see SibcamConvertBasis).
  bool SampleCameraTransform(tl_float32 time, SibcamInterpolation how, Mtx44* out) const;
  bool HasFovCurve() const;
  // The vertical field of view of the curve at `time`; false without camera or curve.
  bool SampleFov(tl_float32 time, tl_float32* out) const;
  // The field-of-view query at a raw track time: the curve's sample, or 43 degrees
  // without a curve or when the sample is not above 0.
  tl_float32 GetFovAt(tl_float32 time) const;

 private:
  tl_uint32 cameraNode_ = 0;
  tl_uint32 cameraElement_ = 0;
};

// The camera basis of a track transform m: row 1 = m's row 2, row 2 = m's row 1
// negated, row 0 = row 1 x row 2 (w 0), row 3 = m's row 3 (the track's Z axis becomes
// the camera's up axis and its -Y the viewing direction). out must not be m.
void SibcamConvertBasis(const Mtx44* m, Mtx44* out);
// An angle reduced into -pi..pi by whole turns, the turn count rounded half away from 0.
tl_float32 SibcamReduceAngle(tl_float32 angle);

// One playing camera of a track: the time, the camera matrix placed in the world by
// the base matrix, and the vertical field of view. Allocated 16-byte aligned.
class alignas(16) SibcamIns {
 public:
  // Time 0, 43 degrees, both matrices identity, then one Hermite update at time 0. The
  // track is not owned and must outlive the instance.
  explicit SibcamIns(const SibcamDat* track);
  virtual ~SibcamIns() {}
  SibcamIns(const SibcamIns&) = delete;
  SibcamIns& operator=(const SibcamIns&) = delete;

  // Nearest-key sampling at `time` seconds after the track's first frame. False (only
  // the time kept) when the track has no camera.
  bool Update(tl_float32 time);
  // The matrix that places the track in the world; used from the next update on.
  void SetBaseMatrix(const Mtx44* base);

  const Mtx44& GetCameraMatrix() const { return camera_; }
  const Mtx44& GetBaseMatrix() const { return base_; }
  tl_float32 GetFov() const { return fov_; }
  tl_float32 GetTime() const { return time_; }
  const SibcamDat* GetTrack() const { return track_; }

 private:
  bool UpdateWith(tl_float32 time, SibcamInterpolation how);

  Mtx44 camera_;
  Mtx44 base_;
  const SibcamDat* track_;
  tl_float32 time_ = 0.0f;
  tl_float32 fov_ = SibcamDat::kDefaultFov;
};

}  // namespace NS_ZARN
