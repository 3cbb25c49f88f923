// Camera tracks: a small relocatable animation file (the "sibcam" member of a cutscene
// bundle, and the camera-shake entries of a rumble binder). Ap2AnimDat keeps the file as
// loaded; SibcamDat finds its camera: the first element of kind 3 of the first node (in
// header order) that has one.
//
// Header: 0 node count, 4 offset of a table of node offsets. Node: 4 first frame, 8 last
// frame (30 frames per second), 12 element array offset, 16 element count. Element (244
// bytes): 4 kind. Offsets are from the start of the file, 0 for none; the copy is read
// through them, never given pointers, and whatever leaves the copy reads as none.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class Ap2AnimDat {
 public:
  Ap2AnimDat() {}
  Ap2AnimDat(const Ap2AnimDat&) = delete;
  Ap2AnimDat& operator=(const Ap2AnimDat&) = delete;
  virtual ~Ap2AnimDat();

  // Copies the file into a 16-byte aligned block; no bytes or no size leaves it empty.
  // False when nothing was kept.
  bool Load(const void* bytes, tl_uint32 size);
  const tl_uint8* GetImage() const { return image_; }
  tl_uint32 GetSize() const { return size_; }
  // The header's count, cut to the slots of the node table that lie inside the copy.
  tl_int32 GetNodeCount() const;
  // The offset of node i in the copy (0 when it is none or leaves the copy).
  tl_uint32 GetNode(tl_int32 index) const;
  tl_int32 ReadS32(tl_uint32 offset) const;

 protected:
  void Free();

 private:
  tl_uint8* image_ = nullptr;
  tl_uint32 size_ = 0;
};

class SibcamDat : public Ap2AnimDat {
 public:
  static constexpr tl_int32 kCameraKind = 3;
  static constexpr tl_uint32 kNodeSize = 52;
  static constexpr tl_uint32 kElementSize = 244;

  bool Load(const void* bytes, tl_uint32 size);
  // Offsets of the camera node and element in the copy, 0 when the file has none.
  tl_uint32 GetCameraNode() const { return cameraNode_; }
  tl_uint32 GetCameraElement() const { return cameraElement_; }
  // The camera node's first and last frames, and the frames between them (0 without a
  // camera; negative when the last frame comes first).
  tl_int32 GetFirstFrame() const;
  tl_int32 GetLastFrame() const;
  tl_int64 GetFrameCount() const {
    return cameraNode_ ? static_cast<tl_int64>(GetLastFrame()) - GetFirstFrame() : 0;
  }

 private:
  tl_uint32 cameraNode_ = 0;
  tl_uint32 cameraElement_ = 0;
};

}  // namespace NS_ZARN
