/*
 * Decodes face files held in memory and converts a player's face between stored bytes and float
 * coordinates. Bad input leaves an unusable mapping, an empty image or a null model, so callers
 * have to test the result. The mapping points into the caller's bytes, which must outlive it,
 * while images are copied into storage of their own. A face instance sizes its morph weights from
 * the manager's triangle models during construction, so those must be loaded first. Loading the
 * face bytes or setting age or gender raises both dirty flags.
 */
#include "Source/FaceGen/FaceGenFiles.h"

#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/FaceKit/FaceKit.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/GameData/PlayerGameData.h"

namespace NS_ZARN {

namespace {

// Builds a little-endian value byte by byte, so p needs no alignment. The top byte is cast first
// because a value of 128 or more would shift into the sign bit of an int.
tl_uint32 Read32(const tl_uint8* p) {
  return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<tl_uint32>(p[3]) << 24);
}

template <class T>
T* AllocateArray(tl_uint64 count, tl_size alignment) {
  // Keeps the byte count within 32 bits, so the cast below cannot cut it off; for 4-byte floats
  // the largest count is 1073741823. Zero also gives null, which callers must tell apart from a
  // failed allocation.
  if (!count || count > 0xFFFFFFFFu / sizeof(T)) return nullptr;
  return static_cast<T*>(TLAllocate(static_cast<tl_size>(count * sizeof(T)), alignment, TLGetDefaultHeap()));
}

}  // namespace

// ---- "F2TR" mapping

tl_uint32 TriFlverMappingIns::Word32(tl_uint32 offset) const { return Read32(header + offset); }
// No bounds check: the offset must already have passed Parse or a test against size_.
tl_uint16 TriFlverMappingIns::Word16(tl_uint32 offset) const {
  return static_cast<tl_uint16>(header[offset] | (header[offset + 1] << 8));
}

void TriFlverMappingIns::Parse(const tl_uint8* data, tl_uint32 size) {
  header = data;
  size_ = size;
  // Stays false until the last check has passed, so after any early return the accessors report no
  // entries.
  usable_ = false;
  entries = nullptr;
  if (!data || size < kHeaderSize) return;
  const tl_uint32 table = Word16(10);
  entries = data + table;
  // Two 16-bit halves, the major one first: 1 and 0 give 0x10000, the lowest version accepted.
  const tl_uint32 version = (static_cast<tl_uint32>(Word16(6)) << 16) | Word16(8);
  if (std::memcmp(data, "F2TR", 4) != 0 || data[4] != 0 || version < 0x10000u || data[5] > 1) {
    TLTrace("FaceGen: the head mapping is not a usable F2TR block; no head information is built\n");
    return;
  }
  const tl_uint32 count = Word16(12);
  // Must precede the loop, which reads the entries unchecked. A table at 16 with 3 entries needs
  // 16 + 3 * 12 = 52 bytes.
  if (static_cast<tl_uint64>(table) + static_cast<tl_uint64>(count) * kEntrySize > size) {
    TLTrace("FaceGen: the head mapping's entry table passes its end; no head information is built\n");
    return;
  }
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 at = table + i * kEntrySize;
    // Held in 64 bits so that the sums below cannot wrap for offsets near the 32-bit limit.
    const tl_uint64 name = Word32(at);
    const tl_uint64 list = Word32(at + 4);
    const tl_uint64 n = Word16(at + 8);
    // The index list is proved to lie inside as a whole, but the name just for its first unit;
    // GetNameUnit checks the others as it walks.
    if (name + 2 > size || list + n * 2 > size) {
      TLTrace("FaceGen: entry %u of the head mapping passes its end; no head information is built\n", i);
      return;
    }
  }
  usable_ = true;
}

tl_uint32 TriFlverMappingIns::GetEntryCount() const { return usable_ ? Word16(12) : 0; }

tl_wchar TriFlverMappingIns::GetNameUnit(tl_uint32 entry, tl_uint32 k) const {
  if (!usable_ || entry >= GetEntryCount()) return 0;
  const tl_uint64 name = Word32(static_cast<tl_uint32>(entries - header) + entry * kEntrySize);
  // Walks from the start instead of jumping to unit k, so that a terminator before k gives 0 and
  // not the data behind the name.
  for (tl_uint32 j = 0; j <= k; ++j) {
    const tl_uint64 at = name + 2ull * j;
    if (at + 2 > size_) return 0;
    const tl_wchar c = Word16(static_cast<tl_uint32>(at));
    if (j == k) return c;
    if (!c) return 0;
  }
  return 0;
}

tl_uint32 TriFlverMappingIns::GetIndexCount(tl_uint32 entry) const {
  if (!usable_ || entry >= GetEntryCount()) return 0;
  return Word16(static_cast<tl_uint32>(entries - header) + entry * kEntrySize + 8);
}

tl_uint16 TriFlverMappingIns::GetIndex(tl_uint32 entry, tl_uint32 k) const {
  // The count is 0 for an unusable mapping or an entry out of range, so this one test covers those
  // cases too.
  if (k >= GetIndexCount(entry)) return 0;
  const tl_uint32 list = Word32(static_cast<tl_uint32>(entries - header) + entry * kEntrySize + 4);
  return Word16(list + 2 * k);
}

tl_int32 TriFlverMappingIns::GetKind(tl_uint32 entry) const {
  static const tl_wchar kFace[] = u"face.";
  static const tl_wchar kEye[] = u"eye.";
  bool face = true, eye = true;
  // Tests both prefixes in one pass; the shorter one takes part for k = 0 to 3. A name that ends
  // early yields 0 and matches neither.
  for (tl_uint32 k = 0; k < 5; ++k) {
    const tl_wchar c = GetNameUnit(entry, k);
    if (c != kFace[k]) face = false;
    if (k < 4 && c != kEye[k]) eye = false;
  }
  return face ? 0 : eye ? 1 : 2;
}

// ---- images

ZarnFgImageRGB::~ZarnFgImageRGB() { TLDeallocate(pixels); }

bool ZarnFgImageRGB::Resize(tl_uint32 w, tl_uint32 h) {
  if (w == width && h == height) return true;
  // The old pixels go before the new ones are requested, so a failure also loses the previous
  // image.
  TLDeallocate(pixels);
  pixels = AllocateArray<tl_uint8>(static_cast<tl_uint64>(w) * h * 3, 1);
  width = pixels ? w : 0;
  height = pixels ? h : 0;
  // A zero side gives null pixels as well, but counts as success; the size then becomes 0 x 0.
  return pixels || !w || !h;
}

ZarnFgImageARGB::~ZarnFgImageARGB() { TLDeallocate(pixels); }

bool ZarnFgImageARGB::Resize(tl_uint32 w, tl_uint32 h) {
  if (w == width && h == height) return true;
  TLDeallocate(pixels);
  const tl_uint64 bytes = static_cast<tl_uint64>(w) * h * 4;
  pixels = AllocateArray<tl_uint8>(bytes, 4);
  if (pixels) std::memset(pixels, 0, static_cast<tl_size>(bytes));
  width = pixels ? w : 0;
  height = pixels ? h : 0;
  return pixels || !w || !h;
}

ZarnFgImageFloatCh3::~ZarnFgImageFloatCh3() {
  for (tl_float32*& p : planes) TLDeallocate(p);
}

bool ZarnFgImageFloatCh3::Resize(tl_uint32 w, tl_uint32 h) {
  if (w == width && h == height) return true;
  bool ok = true;
  for (tl_float32*& p : planes) {
    TLDeallocate(p);
    p = AllocateArray<tl_float32>(static_cast<tl_uint64>(w) * h, 4);
    ok = ok && p;
  }
  // All three planes or none: one failed allocation frees the others, so width and height hold for
  // every plane.
  if (!ok) {
    for (tl_float32*& p : planes) {
      TLDeallocate(p);
      p = nullptr;
    }
  }
  width = ok ? w : 0;
  height = ok ? h : 0;
  return ok || !w || !h;
}

void ZarnFgImageFloatCh3::Clear() {
  for (tl_float32* p : planes) {
    if (p) std::memset(p, 0, sizeof(tl_float32) * width * height);
  }
}

ZarnFgMeanImageIns::ZarnFgMeanImageIns(const tl_uint8* data, tl_uint32 size) {
  if (!data || size < kPixelOffset) {
    TLTrace("FaceGen: a mean face image is shorter than its headers; it stays empty\n");
    return;
  }
  tl_int32 w = static_cast<tl_int32>(Read32(data + 18));
  tl_int32 h = static_cast<tl_int32>(Read32(data + 22));
  // Both taken as positive.
  const tl_uint32 width = w < 0 ? 0u - static_cast<tl_uint32>(w) : static_cast<tl_uint32>(w);
  // Negated as unsigned because the lowest int has no positive counterpart; it becomes 2147483648
  // and the side limit refuses it.
  const tl_uint32 height = h < 0 ? 0u - static_cast<tl_uint32>(h) : static_cast<tl_uint32>(h);
  // The side limit is tested first, so RowStride cannot wrap when it is evaluated. A 2 x 3 image
  // has a stride of 8 and needs 54 + 24 = 78 bytes.
  if (width > kMaxSide || height > kMaxSide ||
      kPixelOffset + static_cast<tl_uint64>(RowStride(width)) * height > size) {
    TLTrace("FaceGen: a mean face image of %u x %u does not fit in its %u bytes; it stays empty\n", width, height,
            size);
    return;
  }
  if (!image.Resize(width, height)) return;
  const tl_uint32 stride = RowStride(width);
  for (tl_uint32 k = 0; k < height; ++k) {
    const tl_uint8* row = data + kPixelOffset + static_cast<tl_size>(k) * stride;
    // The file's rows run bottom to top: with a height of 3, row 0 goes to output row 2. Output
    // rows are packed, without the file's padding.
    tl_uint8* out = image.pixels + static_cast<tl_size>(height - 1 - k) * width * 3;
    for (tl_uint32 x = 0; x < width; ++x) {
      // The file holds blue, green, red; the swap gives red, green, blue.
      out[x * 3 + 0] = row[x * 3 + 2];
      out[x * 3 + 1] = row[x * 3 + 1];
      out[x * 3 + 2] = row[x * 3 + 0];
    }
  }
}

// ---- kit wrappers

namespace {

// Returns a model the caller owns, or null when allocation or reading fails. The error text comes
// from the model, so it is traced before the model is deleted.
template <class M>
M* ReadKitModel(const void* data, tl_uint32 size, const char* what) {
  M* model = new (16, TLGetDefaultHeap()) M();
  if (!model) return nullptr;
  if (!model->Read(data, size)) {
    TLTrace("FaceGen: the %s is refused: %s\n", what, model->GetError());
    TLDelete(model);
    return nullptr;
  }
  return model;
}

}  // namespace

ZarnFgCtlIns::ZarnFgCtlIns(const void* data, tl_uint32 size)
    : model(ReadKitModel<FG::FgControlSet>(data, size, "control set")) {}
ZarnFgCtlIns::~ZarnFgCtlIns() { TLDelete(model); }

ZarnFgTriIns::ZarnFgTriIns(const void* data, tl_uint32 size)
    : model(ReadKitModel<FG::FgTriangleModel>(data, size, "triangle model")) {}
ZarnFgTriIns::~ZarnFgTriIns() { TLDelete(model); }
tl_int32 ZarnFgTriIns::GetVertexCount() const {
  return model ? static_cast<tl_int32>(model->vertices.size()) : 0;
}

ZarnFgEgmIns::ZarnFgEgmIns(const void* data, tl_uint32 size)
    : model(ReadKitModel<FG::FgShapeModel>(data, size, "statistical shape model")) {}
ZarnFgEgmIns::~ZarnFgEgmIns() { TLDelete(model); }

ZarnFgEgtIns::ZarnFgEgtIns(const void* data, tl_uint32 size)
    : model(ReadKitModel<FG::FgTextureModel>(data, size, "statistical texture model")) {}
ZarnFgEgtIns::~ZarnFgEgtIns() { TLDelete(model); }

// ---- morph weights

tagMorphParam::~tagMorphParam() {
  TLDeallocate(diffWeights);
  TLDeallocate(statWeights);
}

namespace {

// Old weights are not carried over. Afterwards count is above 0 only if weights holds that many
// zeroed floats, so a loop up to count needs no null test.
void ResizeWeights(tl_float32*& weights, tl_int32& count, tl_int32 n) {
  TLDeallocate(weights);
  weights = nullptr;
  count = n > 0 ? n : 0;
  if (count) {
    weights = AllocateArray<tl_float32>(static_cast<tl_uint64>(count), 4);
    if (weights) {
      for (tl_int32 i = 0; i < count; ++i) weights[i] = 0.0f;
    } else {
      count = 0;
    }
  }
}

}  // namespace

void tagMorphParam::ResizeDiff(tl_int32 n) { ResizeWeights(diffWeights, diffCount, n); }
void tagMorphParam::ResizeStat(tl_int32 n) { ResizeWeights(statWeights, statCount, n); }

// ---- face instance

ZarnFgFgIns::ZarnFgFgIns(ZarnFgCtlIns* controls, PlayerGameData* player) : ctl(controls), owner(player) {
  coords = new (16, TLGetDefaultHeap()) FG::FgFaceCoordC(ctl ? ctl->model : nullptr, kCoordHeader, kSymShapeRows,
                                                         kAsymShapeRows, kSymTextureRows, kAsymTextureRows);
  // Morph weights are sized per mesh from that mesh's triangle model, so that a build of
  // mesh 1 never reads past its weights.
  if (FaceGenManImp* man = FaceGenManImp::GetInstance()) {
    for (int i = 0; i < 2; ++i) {
      const ZarnFgTriIns* tri = man->tri[i];
      if (tri && tri->model) {
        morph[i].ResizeDiff(static_cast<tl_int32>(tri->model->diffMorphs.size()));
        morph[i].ResizeStat(static_cast<tl_int32>(tri->model->targetMorphs.size()));
      }
    }
  }
  // During construction a virtual call reaches this class's own version; a derived override does
  // not run here.
  LoadFaceData();
}

ZarnFgFgIns::~ZarnFgFgIns() {
  TLDelete(coords);
  coords = nullptr;
}

// Maps 0..255 onto -10..10. Byte 127 gives about -0.039 and 128 about 0.039, so no byte decodes to
// exactly 0.
tl_float32 ZarnFgFgIns::ByteToCoordinate(tl_uint8 b) { return static_cast<tl_float32>(b * 20.0 / 255.0 - 10.0); }

tl_uint8 ZarnFgFgIns::CoordinateToByte(tl_float32 value) { return RangeToByte(value, -10.0f, 10.0f); }

tl_uint8 ZarnFgFgIns::RangeToByte(tl_float32 value, tl_float32 low, tl_float32 high) {
  // For the range -10..10, a value of 0 gives 127.5 and is stored as 127.
  tl_float32 v = static_cast<tl_float32>((static_cast<double>(value) - low) * 255.0 / (static_cast<double>(high) - low));
  // Written as a negated comparison so that NaN, which fails every comparison, becomes 0 instead
  // of reaching the integer cast.
  if (!(v > 0.0f)) v = 0.0f;
  if (!(v < 255.0f)) v = 255.0f;
  // The cast truncates, so the small addition rescues values that rounding left just under a whole
  // number: 126.999 still gives 127.
  return static_cast<tl_uint8>(static_cast<tl_float32>(v + 0.0039));
}

void ZarnFgFgIns::LoadFaceData() {
  if (!owner || !coords) return;
  const FaceData& face = owner->faceData;
  std::vector<float>& shape = coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  std::vector<float>& texture = coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  // Bounded by both sizes; coordinates beyond the stored bytes keep their values.
  for (tl_size i = 0; i < shape.size() && i < FaceData::kCoordinateCount; ++i) shape[i] = ByteToCoordinate(face.Shape()[i]);
  for (tl_size i = 0; i < texture.size() && i < FaceData::kCoordinateCount; ++i)
    texture[i] = ByteToCoordinate(face.Texture()[i]);
  textureDirty = 1;
  geometryDirty = 1;
}

// Storing loses precision: values outside -10..10 are clamped and the others fall to steps of
// about 0.078. The asymmetric arrays are neither loaded nor stored.
void ZarnFgFgIns::StoreFaceData() {
  if (!owner || !coords) return;
  FaceData& face = owner->faceData;
  const std::vector<float>& shape = coords->arrays[FG::FgFaceCoordC::kSymShape].data;
  const std::vector<float>& texture = coords->arrays[FG::FgFaceCoordC::kSymTexture].data;
  for (tl_size i = 0; i < shape.size() && i < FaceData::kCoordinateCount; ++i) face.Shape()[i] = CoordinateToByte(shape[i]);
  for (tl_size i = 0; i < texture.size() && i < FaceData::kCoordinateCount; ++i)
    face.Texture()[i] = CoordinateToByte(texture[i]);
}

// A result of 0 can also mean that there are no valid coordinates.
tl_float32 ZarnFgFgIns::GetAge() const { return coords && coords->IsValid() ? coords->GetLinear(0) : 0.0f; }
tl_float32 ZarnFgFgIns::GetGender() const { return coords && coords->IsValid() ? coords->GetLinear(1) : 0.0f; }

// Shape and texture each take the age, so both are set to keep them in step. The owner's bytes
// stay as they are until StoreFaceData runs.
void ZarnFgFgIns::SetAge(tl_float32 value) {
  if (coords) {
    coords->SetLinearShape(0, value);
    coords->SetLinearTexture(0, value);
  }
  textureDirty = 1;
  geometryDirty = 1;
}

void ZarnFgFgIns::SetGender(tl_float32 value) {
  if (coords) {
    coords->SetLinearShape(1, value);
    coords->SetLinearTexture(1, value);
  }
  textureDirty = 1;
  geometryDirty = 1;
}

}  // namespace NS_ZARN
