// The face data files and the face instance.
//
// Of the face data binder's entries, the face kit reads its own formats through the four
// wrappers (ZarnFgCtlIns, ZarnFgTriIns, ZarnFgEgmIns, ZarnFgEgtIns); a file the kit
// refuses leaves the wrapper's model null. The game's own formats:
//   - the "F2TR" mapping: for every mesh of the head model, the generated vertex each mesh
//     vertex takes. It is read through a checked view over its bytes: nothing is written
//     into them, and a block whose resolved byte (5) is already 1 reads as resolved too.
//     Every entry's name, index list and count must lie inside the mapping, else the
//     whole mapping is unusable;
//   - the mean face images: 24-bit bottom-up bitmaps; an image whose size or rows do not
//     fit in its entry decodes as an empty image.
// The face instance holds a face's coordinates, read from and stored into the 100 face
// bytes of the player's FaceData, with its morph weights per generated mesh.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace FG {
class FgControlSet;
class FgTriangleModel;
class FgShapeModel;
class FgTextureModel;
class FgFaceCoordC;
}  // namespace FG

namespace NS_ZARN {

class PlayerGameData;

// ---- "F2TR" mapping

class TriFlverMappingIns {
 public:
  static constexpr tl_uint32 kHeaderSize = 16;
  static constexpr tl_uint32 kEntrySize = 12;

  TriFlverMappingIns() {}
  virtual ~TriFlverMappingIns() {}

  // Takes the mapping's bytes (the caller passes at least 16) and checks them; usable
  // when the magic is "F2TR", the format byte 0, the version at least 1.0, the resolved
  // byte 0 or 1 (1: resolved before) and every entry inside the mapping.
  void Parse(const tl_uint8* data, tl_uint32 size);

  bool IsUsable() const { return usable_; }
  tl_uint32 GetEntryCount() const;
  // The entry's name unit k (0 past the mapping or the name's end), index count and
  // index k (a usable mapping only).
  tl_wchar GetNameUnit(tl_uint32 entry, tl_uint32 k) const;
  tl_uint32 GetIndexCount(tl_uint32 entry) const;
  tl_uint16 GetIndex(tl_uint32 entry, tl_uint32 k) const;
  // 0 for a name beginning "face.", 1 for "eye.", else 2.
  tl_int32 GetKind(tl_uint32 entry) const;

  const tl_uint8* header = nullptr;
  const tl_uint8* entries = nullptr;

 private:
  tl_uint32 Word32(tl_uint32 offset) const;
  tl_uint16 Word16(tl_uint32 offset) const;

  tl_uint32 size_ = 0;
  bool usable_ = false;
};

// ---- images

class ZarnFgImageRGB {
 public:
  virtual ~ZarnFgImageRGB();
  // Nothing when unchanged; else new storage (contents undefined). False without memory
  // (the image is then empty).
  bool Resize(tl_uint32 w, tl_uint32 h);
  tl_uint32 width = 0, height = 0;
  tl_uint8* pixels = nullptr;  // red, green, blue; rows top first
};

class ZarnFgImageARGB {
 public:
  virtual ~ZarnFgImageARGB();
  // Nothing when unchanged; else new zero-filled storage.
  bool Resize(tl_uint32 w, tl_uint32 h);
  tl_uint32 width = 0, height = 0;
  tl_uint8* pixels = nullptr;  // blue, green, red, alpha; rows top first
};

class ZarnFgImageFloatCh3 {
 public:
  virtual ~ZarnFgImageFloatCh3();
  bool Resize(tl_uint32 w, tl_uint32 h);
  void Clear();
  tl_uint32 width = 0, height = 0;
  tl_float32* planes[3] = {nullptr, nullptr, nullptr};
};

// A decoded mean face image. The size is checked against the entry: an image of more
// than 4096 pixels a side, or whose rows do not fit, stays empty.
class ZarnFgMeanImageIns {
 public:
  static constexpr tl_uint32 kPixelOffset = 54;
  static constexpr tl_uint32 kMaxSide = 4096;

  ZarnFgMeanImageIns(const tl_uint8* data, tl_uint32 size);
  virtual ~ZarnFgMeanImageIns() {}
  // The file's row stride: width·3 rounded up to 4.
  static tl_uint32 RowStride(tl_uint32 width) { return (width * 3 + 3) & ~3u; }

  ZarnFgImageRGB image;
};

// ---- face-kit model wrappers: each owns the kit's model, null when the kit refused the
// bytes (with a trace naming the reason).

class ZarnFgCtlIns {
 public:
  ZarnFgCtlIns(const void* data, tl_uint32 size);
  virtual ~ZarnFgCtlIns();
  FG::FgControlSet* model = nullptr;
};

class ZarnFgTriIns {
 public:
  ZarnFgTriIns(const void* data, tl_uint32 size);
  virtual ~ZarnFgTriIns();
  tl_int32 GetVertexCount() const;
  FG::FgTriangleModel* model = nullptr;
};

class ZarnFgEgmIns {
 public:
  ZarnFgEgmIns(const void* data, tl_uint32 size);
  virtual ~ZarnFgEgmIns();
  FG::FgShapeModel* model = nullptr;
};

class ZarnFgEgtIns {
 public:
  ZarnFgEgtIns(const void* data, tl_uint32 size);
  virtual ~ZarnFgEgtIns();
  FG::FgTextureModel* model = nullptr;
};

// ---- morph weights

class tagMorphParam {
 public:
  tagMorphParam() {}
  virtual ~tagMorphParam();
  tagMorphParam(const tagMorphParam&) = delete;
  tagMorphParam& operator=(const tagMorphParam&) = delete;
  void ResizeDiff(tl_int32 n);
  void ResizeStat(tl_int32 n);

  tl_int32 diffCount = 0;
  tl_int32 statCount = 0;
  tl_float32* diffWeights = nullptr;
  tl_float32* statWeights = nullptr;
};

// ---- the face instance

class ZarnFgFgIns {
 public:
  static constexpr tl_int32 kCoordHeader = 5;
  static constexpr tl_int32 kSymShapeRows = 50;
  static constexpr tl_int32 kAsymShapeRows = 30;
  static constexpr tl_int32 kSymTextureRows = 50;
  static constexpr tl_int32 kAsymTextureRows = 0;

  // Sizes both morph parameters from the manager's first triangle model (when loaded),
  // then loads the face bytes through the virtual slot.
  ZarnFgFgIns(ZarnFgCtlIns* ctl, PlayerGameData* owner);
  virtual ~ZarnFgFgIns();
  ZarnFgFgIns(const ZarnFgFgIns&) = delete;
  ZarnFgFgIns& operator=(const ZarnFgFgIns&) = delete;

  // Slot 1: the coordinates from the owner's face bytes; both dirty flags set.
  virtual void LoadFaceData();
  // Slots 2 to 4: the edit instance's operations; nothing here.
  virtual void SetParamAndCommit(tl_int32, tl_int32) {}
  virtual void SetParam(tl_int32, tl_int32) {}
  virtual tl_uint8 GetParam(tl_int32) { return 0; }

  void StoreFaceData();
  tl_float32 GetAge() const;
  tl_float32 GetGender() const;
  void SetAge(tl_float32 value);
  void SetGender(tl_float32 value);

  // (value − low)·255/(high − low), clamped to 0..255, plus 0.0039, truncated.
  static tl_uint8 RangeToByte(tl_float32 value, tl_float32 low, tl_float32 high);
  // The byte encoding of a coordinate.
  static tl_float32 ByteToCoordinate(tl_uint8 b);
  static tl_uint8 CoordinateToByte(tl_float32 value);

  ZarnFgCtlIns* ctl = nullptr;
  FG::FgFaceCoordC* coords = nullptr;
  tl_uint8 textureDirty = 0;
  tl_uint8 geometryDirty = 0;
  tl_uint8 alternateSet = 0;
  tl_int32 stateWord = 0;
  tagMorphParam morph[2];
  PlayerGameData* owner = nullptr;
};

}  // namespace NS_ZARN
