// A read-only view of a FLVER model file image. The image is never patched: fields are
// read little-endian where they lie, and offsets are resolved through the accessors
// below, which stay inside the image. Check verifies, before any model data is built,
// everything the build reads: every table (count x record size) inside the image, every
// name and path a terminated string inside it, every index a table entry (a mesh's
// material, bones, face sets and vertex buffers; a dummy polygon's bones; a parent bone
// before its child), and every face set's index data and vertex buffer's data inside the
// data area. A damaged image fails the check with a trace naming the first fault.
#pragma once

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// The source file the version gate's panic names.
inline constexpr char kFlverModelSource[] = "..\\Source\\Model\\FlverModel";
inline constexpr tl_int32 kFlverVersionPanicLine = 208;

struct FlverVec3 {
  tl_float32 x, y, z;
};

struct FlverDummyRecord {
  FlverVec3 position;
  tl_uint32 word;
  FlverVec3 forward;
  tl_int16 id;
  tl_int16 parent;
  FlverVec3 upward;
  tl_int16 attachBone;
  tl_uint8 attachFlag;
  tl_uint8 useUpward;
};

struct FlverMaterialRecord {
  tl_uint32 name;     // file offset of the name, 0 for none
  tl_uint32 mtdPath;  // file offset of the definition's path, 0 for none
  tl_uint32 textureCount;
  tl_uint32 firstTexture;
};

struct FlverBoneRecord {
  FlverVec3 translation;
  tl_uint32 name;
  FlverVec3 rotation;
  tl_int16 parent;
  tl_int16 firstChild;
  FlverVec3 scale;
  tl_int16 nextSibling;
  tl_int16 previousSibling;
  FlverVec3 boxMin;
  tl_uint8 flags;
  FlverVec3 boxMax;
};

struct FlverMeshRecord {
  tl_uint8 dynamic;
  tl_uint32 material;
  tl_uint32 boneCount;
  tl_uint32 bones;  // file offset of the 32-bit bone indices
  tl_uint32 faceSetCount;
  tl_uint32 faceSets;
  tl_uint32 vertexBufferCount;
  tl_uint32 vertexBuffers;
};

struct FlverFaceSetRecord {
  tl_uint32 flags;
  tl_uint8 primitive;
  tl_uint8 cull;
  tl_uint32 indexCount;
  tl_uint32 indexData;  // data offset
  tl_uint32 indexBytes;  // 32-byte layout: 0x10; 16-byte layout: computed from the count
  tl_uint32 firstIndex;  // 32-byte layout only
};

struct FlverVertexBufferRecord {
  tl_uint32 flags;
  tl_uint32 stride;
  tl_uint32 count;
  tl_uint32 dataSize;  // 0 in the file means stride x count; this is the size in effect
  tl_uint32 data;      // data offset (or the raw word when flags bit 28 is set)
};

struct FlverTextureRecord {
  tl_uint32 path;
  tl_uint32 type;
};

// A bone's placement: the fields translation, rotation and scale of its record.
struct FlverBoneTransform {
  FlverVec3 translation;
  FlverVec3 rotation;
  FlverVec3 scale;
};

// The lengths (in units) of the names a passed check measured, for the builders that
// read those names again: the first kKept bone names, material definition paths and
// texture paths.
struct FlverNameLengths {
  static constexpr tl_uint32 kKept = 256;
  tl_uint32 boneNames[kKept];
  tl_uint32 materialPaths[kKept];
  tl_uint32 texturePaths[kKept];
};

class FlverImage {
 public:
  static constexpr tl_uint32 kHeaderSize = 0x80;

  FlverImage(const void* data, tl_size size);

  // Whether the image holds a header at all (the rest is meaningless otherwise).
  bool HasHeader() const { return size_ >= kHeaderSize && data_; }
  tl_uint32 GetVersion() const { return U32(0x08); }
  // Above 0x10006.
  bool IsVersionSupported() const { return HasHeader() && GetVersion() > 0x10006; }
  bool HasWideFaceSets() const { return GetVersion() > 0x20008; }
  tl_uint32 GetFaceSetSize() const { return HasWideFaceSets() ? 32 : 16; }
  tl_uint32 GetDataOffset() const { return U32(0x0C); }
  tl_uint32 GetDummyCount() const { return U32(0x14); }
  tl_uint32 GetMaterialCount() const { return U32(0x18); }
  tl_uint32 GetBoneCount() const { return U32(0x1C); }
  tl_uint32 GetMeshCount() const { return U32(0x20); }
  tl_uint32 GetVertexBufferCount() const { return U32(0x24); }
  tl_uint8 GetIndexSize() const { return U8(0x48); }
  tl_uint8 GetDrawStateFlag() const { return U8(0x4A); }
  tl_int32 GetDrawStateValue() const { return static_cast<tl_int32>(U32(0x4C)); }
  tl_uint32 GetFaceSetCount() const { return U32(0x50); }
  tl_uint32 GetBufferLayoutCount() const { return U32(0x54); }
  tl_uint32 GetTextureCount() const { return U32(0x58); }
  tl_uint32 GetExtraCount() const { return U32(0x60); }

  // Every check of the header comment; false (with a trace naming the fault) at the
  // first one that fails. The accessors below may be used only after it passed. With
  // `lengths`, the names it measured on the way are kept there (its contents are
  // meaningful only when the check passed).
  bool Check(FlverNameLengths* lengths = nullptr) const;

  FlverDummyRecord GetDummy(tl_uint32 index) const;
  // The record readers below are formed where they are used, as GetBone.
  FlverMaterialRecord GetMaterial(tl_uint32 index) const {
    const tl_uint64 at = tables_[kMaterialTable] + 32ull * index;
    return Fits(at, kMaterialFields) ? MaterialAt(PlainFields{data_ + at}) : GetMaterialAtTheEdge(index);
  }
  // Read where it is used (its fields go straight where the caller puts them).
  FlverBoneRecord GetBone(tl_uint32 index) const {
    const tl_uint64 at = tables_[kBoneTable] + 128ull * index;
    return Fits(at, kBoneFields) ? BoneAt(PlainFields{data_ + at}) : GetBoneAtTheEdge(index);
  }
  // A bone's name offset alone (the field GetBone(index).name).
  tl_uint32 GetBoneName(tl_uint32 index) const;
  // A bone's placement alone (those fields of GetBone(index)), read where it is used.
  FlverBoneTransform GetBoneTransform(tl_uint32 index) const {
    const tl_uint64 at = tables_[kBoneTable] + 128ull * index;
    if (Fits(at, kBoneTransformBytes)) {
      const tl_uint8* p = data_ + at;
      return {LoadVec3(p), LoadVec3(p + 0x10), LoadVec3(p + 0x20)};
    }
    return {Vec3(at), Vec3(at + 0x10), Vec3(at + 0x20)};
  }
  FlverMeshRecord GetMesh(tl_uint32 index) const {
    const tl_uint64 at = tables_[kMeshTable] + 48ull * index;
    return Fits(at, kMeshFields) ? MeshAt(PlainFields{data_ + at}) : GetMeshAtTheEdge(index);
  }
  FlverFaceSetRecord GetFaceSet(tl_uint32 index) const;
  FlverVertexBufferRecord GetVertexBuffer(tl_uint32 index) const;
  FlverTextureRecord GetTexture(tl_uint32 index) const {
    const tl_uint64 at = tables_[kTextureTable] + 32ull * index;
    if (Fits(at, 0x08)) {
      const PlainFields r{data_ + at};
      return {r.U32(0), r.U32(0x04)};
    }
    return {U32(at), U32(at + 0x04)};
  }
  // Entry k of a mesh's bone, face-set or vertex-buffer table.
  tl_uint32 GetMeshBone(const FlverMeshRecord& mesh, tl_uint32 k) const { return U32(mesh.bones + 4 * k); }
  tl_uint32 GetMeshFaceSet(const FlverMeshRecord& mesh, tl_uint32 k) const { return U32(mesh.faceSets + 4 * k); }
  // The low halves of a mesh's first `count` bone entries (GetMeshBone(mesh, k) & 0xFFFF).
  void GetMeshBones(const FlverMeshRecord& mesh, tl_uint32 count, tl_int16* out) const;
  tl_uint32 GetMeshVertexBuffer(const FlverMeshRecord& mesh, tl_uint32 k) const {
    return U32(mesh.vertexBuffers + 4 * k);
  }

  // The units of the string at a file offset (0: none, length 0). Inline, so that each
  // builder's loop keeps its own branches, which follow the lengths of its own names.
  [[gnu::always_inline]] tl_uint32 GetStringLength(tl_uint32 offset) const {
    if (offset == 0) return 0;
    // Whole units straight from the bytes; a unit at the edge (and the zeros past it) checked.
    const tl_uint64 skipped = SkipUnits(offset);
    tl_uint32 n = static_cast<tl_uint32>((skipped - offset) / 2);
    for (tl_uint64 at = skipped; at + 1 < size_; at += 2, ++n) {
      if ((data_[at] | data_[at + 1]) == 0) return n;
    }
    while (U16(offset + 2ull * n) != 0) ++n;
    return n;
  }
  tl_wchar GetStringUnit(tl_uint32 offset, tl_uint32 k) const { return static_cast<tl_wchar>(U16(offset + 2 * k)); }
  // The bytes of a string's first `length` units when they lie wholly inside the image
  // (nullptr otherwise, and for offset 0: read those unit by unit); UnitAt reads unit k.
  const tl_uint8* GetStringBytes(tl_uint32 offset, tl_uint32 length) const {
    return offset != 0 && Fits(offset, 2ull * length) ? data_ + offset : nullptr;
  }
  static tl_wchar UnitAt(const tl_uint8* bytes, tl_uint32 k) {
    tl_uint16 unit;
    __builtin_memcpy(&unit, bytes + 2ull * k, sizeof unit);
    if constexpr (std::endian::native == std::endian::big) unit = __builtin_bswap16(unit);
    return static_cast<tl_wchar>(unit);
  }
  // The bytes at a data offset (checked ranges only).
  const tl_uint8* GetData(tl_uint32 dataOffset) const { return data_ + GetDataOffset() + dataOffset; }

  tl_uint32 GetTableOffset(tl_uint32 table) const { return static_cast<tl_uint32>(tables_[table]); }

 private:
  // Little-endian fields; bytes past the image read as 0 (one bound check for a field
  // that lies wholly inside, byte by byte at the edge).
  tl_uint8 U8(tl_size at) const { return at < size_ ? data_[at] : 0; }
  tl_uint16 U16(tl_size at) const {
    if (at < size_ && size_ - at >= 2) {
      tl_uint16 v;
      __builtin_memcpy(&v, data_ + at, sizeof v);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
      return v;
    }
    return static_cast<tl_uint16>(U8(at) | U8(at + 1) << 8);
  }
  tl_uint32 U32(tl_size at) const {
    if (at < size_ && size_ - at >= 4) {
      tl_uint32 v;
      __builtin_memcpy(&v, data_ + at, sizeof v);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
      return v;
    }
    return static_cast<tl_uint32>(U8(at)) | static_cast<tl_uint32>(U8(at + 1)) << 8 |
           static_cast<tl_uint32>(U8(at + 2)) << 16 | static_cast<tl_uint32>(U8(at + 3)) << 24;
  }
  tl_float32 F32(tl_size at) const {
    const tl_uint32 bits = U32(at);
    tl_float32 v;
    __builtin_memcpy(&v, &bits, sizeof v);
    return v;
  }
  FlverVec3 Vec3(tl_size at) const { return {F32(at), F32(at + 4), F32(at + 8)}; }
  // Three little-endian floats from bytes known to lie inside, each loaded on its own.
  static tl_float32 LoadF32(const tl_uint8* p) {
    tl_uint32 bits;
    __builtin_memcpy(&bits, p, sizeof bits);
    if constexpr (std::endian::native == std::endian::big) bits = __builtin_bswap32(bits);
    return std::bit_cast<tl_float32>(bits);
  }
  static FlverVec3 LoadVec3(const tl_uint8* p) { return {LoadF32(p), LoadF32(p + 4), LoadF32(p + 8)}; }
  static constexpr tl_uint32 kBoneTable = 2;
  static constexpr tl_uint64 kBoneTransformBytes = 0x2C;
  // A terminated string at the offset (0 allowed: no string); with its length in units
  // (0 for offset 0) when it is.
  bool StringFits(tl_uint32 offset) const;
  bool StringFits(tl_uint32 offset, tl_uint32* length) const;
  // Past the whole words of four nonzero units from `at` (the units left to look at one by
  // one), or up to the first zero unit.
  [[gnu::always_inline]] tl_uint64 SkipUnits(tl_uint64 at) const {
#if defined(__SSE2__)
    // Eight units at a time while they lie inside; in the first eight that hold a zero, up
    // to that zero.
    const __m128i zero = _mm_setzero_si128();
    while (at + 16 <= size_) {
      const __m128i units = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data_ + at));
      const unsigned zeros = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi16(units, zero)));
      if (zeros != 0) return at + (static_cast<unsigned>(std::countr_zero(zeros)) & ~1u);
      at += 16;
    }
#endif
    // Four units at a time while they lie inside and none of them is zero.
    while (at + 8 <= size_ && !HasZeroUnit(Word(data_ + at))) at += 8;
    return at;
  }
  // Whether any of the four 16-bit units of a little-endian word is zero.
  static bool HasZeroUnit(tl_uint64 w) { return ((w - 0x0001000100010001ull) & ~w & 0x8000800080008000ull) != 0; }
  // Eight bytes as a little-endian word.
  static tl_uint64 Word(const tl_uint8* p) {
    tl_uint64 w;
    __builtin_memcpy(&w, p, sizeof w);
    if constexpr (std::endian::native == std::endian::big) w = __builtin_bswap64(w);
    return w;
  }
  bool Fits(tl_uint64 offset, tl_uint64 bytes) const { return offset <= size_ && bytes <= size_ - offset; }
  bool DataFits(tl_uint64 dataOffset, tl_uint64 bytes) const;
  // The record readers' field access: checked (as U8 ... F32 above) or, for a record whose
  // fields lie wholly inside the image, plain loads from its bytes.
  struct CheckedFields;
  // Whole little-endian fields loaded at once (the bytes are swapped on a big-endian host).
  struct PlainFields {
    const tl_uint8* p;
    tl_uint8 U8(tl_size o) const { return p[o]; }
    tl_uint16 U16(tl_size o) const {
      tl_uint16 v;
      __builtin_memcpy(&v, p + o, sizeof v);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap16(v);
      return v;
    }
    tl_uint32 U32(tl_size o) const {
      tl_uint32 v;
      __builtin_memcpy(&v, p + o, sizeof v);
      if constexpr (std::endian::native == std::endian::big) v = __builtin_bswap32(v);
      return v;
    }
    tl_float32 F32(tl_size o) const {
      const tl_uint32 bits = U32(o);
      tl_float32 v;
      __builtin_memcpy(&v, &bits, sizeof v);
      return v;
    }
    FlverVec3 Vec3(tl_size o) const { return {F32(o), F32(o + 4), F32(o + 8)}; }
  };
  // The bone record's layout, read through either field access.
  template <class R>
  static FlverBoneRecord BoneAt(const R& r) {
    return {r.Vec3(0),
            r.U32(0x0C),
            r.Vec3(0x10),
            static_cast<tl_int16>(r.U16(0x1C)),
            static_cast<tl_int16>(r.U16(0x1E)),
            r.Vec3(0x20),
            static_cast<tl_int16>(r.U16(0x2C)),
            static_cast<tl_int16>(r.U16(0x2E)),
            r.Vec3(0x30),
            r.U8(0x3C),
            r.Vec3(0x40)};
  }
  static constexpr tl_uint64 kBoneFields = 0x4C;
  // GetFaceSet with the layout's fields given; GetVertexBuffer.
  FlverFaceSetRecord FaceSetIn(tl_uint32 index, bool wide, tl_uint64 indexUnit) const;
  FlverVertexBufferRecord VertexBufferIn(tl_uint32 index) const;
  // A bone record that does not lie wholly inside the image, field by field.
  FlverBoneRecord GetBoneAtTheEdge(tl_uint32 index) const;
  template <class R>
  static FlverMaterialRecord MaterialAt(const R& r) {
    return {r.U32(0), r.U32(0x04), r.U32(0x08), r.U32(0x0C)};
  }
  static constexpr tl_uint64 kMaterialFields = 0x10;
  FlverMaterialRecord GetMaterialAtTheEdge(tl_uint32 index) const;
  template <class R>
  static FlverMeshRecord MeshAt(const R& r) {
    return {r.U8(0), r.U32(0x04), r.U32(0x14), r.U32(0x1C), r.U32(0x20), r.U32(0x24), r.U32(0x28), r.U32(0x2C)};
  }
  static constexpr tl_uint64 kMeshFields = 0x30;
  FlverMeshRecord GetMeshAtTheEdge(tl_uint32 index) const;
  static constexpr tl_uint32 kMaterialTable = 1, kMeshTable = 3, kTextureTable = 7;

  const tl_uint8* data_;
  tl_size size_;
  // Where each table starts: dummies, materials, bones, meshes, face sets, vertex
  // buffers, buffer layouts, textures, extra records, end.
  tl_uint64 tables_[10] = {};
};

// The mesh masks a material name gives: by default all meshes (32-bit mask all ones,
// 16-bit mask all ones). A name whose first unit is "#" and that has another "#" among
// its units 1 to 3 selects one mesh group by the digits before that "#" (other units are
// skipped): N below 32 gives the 32-bit mask 1 << N and an empty 16-bit mask; N of 32 and
// above an empty 32-bit mask and bit N - 32 of the 16-bit mask (none for 48 and above).
struct FlverMeshMasks {
  tl_uint32 mask32;
  tl_uint16 mask16;
};
FlverMeshMasks FlverMaterialMeshMasks(const FlverImage& image, tl_uint32 nameOffset);

// The version gate: a version not above 0x10006 panics with the report that names the
// model (the source file and line of the model loader).
void FlverCheckVersion(const FlverImage& image, const tl_wchar* modelName);

}  // namespace NS_ZARN
