/*
 * Reads a model's records in place from a byte image. The constructor adds up the header's counts
 * to find where each table starts, and the getters then form a record from its index: straight
 * from memory when its fields lie inside the image, field by field through the image's own readers
 * otherwise. Check walks the tables and stops at the first entry that doesn't hold together, so it
 * comes before offsets and indices from the records are followed. The image keeps the caller's
 * pointer, so the bytes must stay alive as long as it is used.
 */
#include "Source/Model/FlverImage.h"

#include <bit>
#include <cstring>


#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

// The order is the order of the tables in the image. It also indexes kRecordSize, the
// constructor's counts and tables_, so these must change together. kEnd is the slot for the end of
// the last table.
enum Table : tl_uint32 { kDummies, kMaterials, kBones, kMeshes, kFaceSets, kBuffers, kLayouts, kTextures, kExtras, kEnd };
// Bytes per record. Face sets have 0 here because their size depends on the header and is asked
// for at run time.
constexpr tl_uint32 kRecordSize[] = {64, 32, 128, 48, 0, 32, 16, 32, 48};

// Returns false so that a check can trace and refuse in one return statement.
bool Fail(const char* what, tl_uint32 index) {
  TLTrace("FlverImage: %s (entry %u); the model is refused", what, index);
  return false;
}

}  // namespace

// Offers the same field calls as PlainFields, so one record template serves both ways of reading.
// Offsets are relative to the record start held in at.
struct FlverImage::CheckedFields {
  const FlverImage* image;
  tl_size at;
  tl_uint8 U8(tl_size o) const { return image->U8(at + o); }
  tl_uint16 U16(tl_size o) const { return image->U16(at + o); }
  tl_uint32 U32(tl_size o) const { return image->U32(at + o); }
  FlverVec3 Vec3(tl_size o) const { return image->Vec3(at + o); }
};

// Null data counts as size 0 whatever size was passed, so the later range tests refuse it.
FlverImage::FlverImage(const void* data, tl_size size) : data_(static_cast<const tl_uint8*>(data)), size_(data ? size : 0) {
  if (!HasHeader()) return;
  // The counts are widened to 64 bits before they are multiplied, so a huge count gives an end far
  // past the image instead of wrapping to a small one.
  const tl_uint64 counts[] = {GetDummyCount(),      GetMaterialCount(),     GetBoneCount(),
                              GetMeshCount(),       GetFaceSetCount(),      GetVertexBufferCount(),
                              GetBufferLayoutCount(), GetTextureCount(),    GetExtraCount()};
  tl_uint64 at = kHeaderSize;
  for (tl_uint32 t = 0; t < kEnd; ++t) {
    // Each table starts where the one before ends: with 2 dummies of 64 bytes, the materials start
    // 128 bytes after the header.
    tables_[t] = at;
    at += counts[t] * (t == kFaceSets ? GetFaceSetSize() : kRecordSize[t]);
  }
  tables_[kEnd] = at;
}

// Formed where it is used (each loop that checks names keeps its own branches, which
// follow the lengths of its own kind of name).
[[gnu::always_inline]] inline bool FlverImage::StringFits(tl_uint32 offset) const {
  // Offset 0 stands for no name and passes.
  if (offset == 0) return true;
  // Both bytes of a unit must be inside the image. A string ends at a unit whose two bytes are
  // zero; one that reaches the end without it doesn't fit.
  for (tl_uint64 at = SkipUnits(offset); at + 1 < size_; at += 2) {
    if ((data_[at] | data_[at + 1]) == 0) return true;
  }
  return false;
}

// Also gives the length in two-byte units without the terminator: offset 100 with the terminator
// at 108 gives 4. The length is 0 for offset 0 and for a string that doesn't fit.
[[gnu::always_inline]] inline bool FlverImage::StringFits(tl_uint32 offset, tl_uint32* length) const {
  *length = 0;
  if (offset == 0) return true;
  for (tl_uint64 at = SkipUnits(offset); at + 1 < size_; at += 2) {
    if ((data_[at] | data_[at + 1]) == 0) {
      *length = static_cast<tl_uint32>((at - offset) / 2);
      return true;
    }
  }
  return false;
}

bool FlverImage::DataFits(tl_uint64 dataOffset, tl_uint64 bytes) const {
  const tl_uint64 base = GetDataOffset();
  // The base is tested first, so the sum starts from a value inside the image.
  return base <= size_ && Fits(base + dataOffset, bytes);
}

namespace {

// The record layouts, read through either field access.
template <class R>
FlverDummyRecord DummyAt(const R& r) {
  // The values follow the order of the record's members. The 16-bit indices become signed, so
  // 0xFFFF reads as -1.
  return {r.Vec3(0),
          r.U32(0x0C),
          r.Vec3(0x10),
          static_cast<tl_int16>(r.U16(0x1C)),
          static_cast<tl_int16>(r.U16(0x1E)),
          r.Vec3(0x20),
          static_cast<tl_int16>(r.U16(0x2C)),
          r.U8(0x2E),
          r.U8(0x2F)};
}
// The last field read is the byte at 0x2F, so a dummy needs only 48 of its 64 bytes inside the
// image for the plain path.
constexpr tl_uint64 kDummyFields = 0x30;




// The wide layout's last two words are read apart (the narrow one ends at 0x10). Each
// field is set on its own: a braced record would have the compiler clear it (padding
// included) with a string store before the fields go in.
template <class R>
FlverFaceSetRecord FaceSetAt(const R& r, bool wide) {
  FlverFaceSetRecord f;
  f.flags = r.U32(0);
  f.primitive = r.U8(0x04);
  f.cull = r.U8(0x05);
  f.indexCount = r.U32(0x08);
  f.indexData = r.U32(0x0C);
  // The narrow layout stores neither word. The zero byte count is filled in by FaceSetIn.
  f.indexBytes = wide ? r.U32(0x10) : 0;
  f.firstIndex = wide ? r.U32(0x14) : 0;
  return f;
}

template <class R>
FlverVertexBufferRecord VertexBufferAt(const R& r) {
  return {r.U32(0), r.U32(0x08), r.U32(0x0C), r.U32(0x18), r.U32(0x1C)};
}
constexpr tl_uint64 kVertexBufferFields = 0x20;

}  // namespace

// The index must be below the dummy count: the test here is against the end of the image, not the
// end of the table.
FlverDummyRecord FlverImage::GetDummy(tl_uint32 index) const {
  const tl_size at = tables_[kDummies] + 64ull * index;
  return Fits(at, kDummyFields) ? DummyAt(PlainFields{data_ + at}) : DummyAt(CheckedFields{this, at});
}

FlverMaterialRecord FlverImage::GetMaterialAtTheEdge(tl_uint32 index) const {
  // The header's readers index tables_ with their own constants, so these must match the enum
  // here.
  static_assert(kMaterials == kMaterialTable && kMeshes == kMeshTable && kTextures == kTextureTable, "the readers' tables");
  return MaterialAt(CheckedFields{this, tables_[kMaterials] + 32ull * index});
}

FlverBoneRecord FlverImage::GetBoneAtTheEdge(tl_uint32 index) const {
  static_assert(kBones == kBoneTable && kBoneTransformBytes <= kBoneFields, "the bone readers' table and fields");
  return BoneAt(CheckedFields{this, tables_[kBones] + 128ull * index});
}

// Writes count entries to out, which must have room for them. Each four-byte entry is cut to its
// low 16 bits on every path.
void FlverImage::GetMeshBones(const FlverMeshRecord& mesh, tl_uint32 count, tl_int16* out) const {
  if (count && Fits(mesh.bones, 4ull * count)) {
    const PlainFields r{data_ + mesh.bones};
    tl_uint32 k = 0;
#if defined(__SSE2__)
    // Eight entries at a time: each entry's low half, sign-extended, then packed (every
    // value fits, so nothing saturates).
    const auto eight = [&r, out](tl_uint32 at) {
      const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.p + 4ull * at));
      const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(r.p + 4ull * at + 16));
      // The shift pair keeps the low half with its sign: 0x0001FFFF becomes -1.
      const __m128i halves = _mm_packs_epi32(_mm_srai_epi32(_mm_slli_epi32(a, 16), 16), _mm_srai_epi32(_mm_slli_epi32(b, 16), 16));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + at), halves);
    };
    for (; k + 8 <= count; k += 8) eight(k);
    // The last entries as the last eight (some formed twice, to the same values).
    if (k < count && count >= 8) {
      // For 11 entries, the loop writes 0 to 7 and this call writes 3 to 10. Fewer than eight go
      // to the plain loop, since count - 8 would wrap.
      eight(count - 8);
      return;
    }
#endif
    for (; k < count; ++k) out[k] = static_cast<tl_int16>(r.U16(4ull * k));
    return;
  }
  // The list doesn't lie wholly inside the image, so each entry goes through GetMeshBone. A count
  // of 0 also ends here and writes nothing.
  for (tl_uint32 k = 0; k < count; ++k) out[k] = static_cast<tl_int16>(GetMeshBone(mesh, k) & 0xFFFF);
}

tl_uint32 FlverImage::GetBoneName(tl_uint32 index) const { return U32(tables_[kBones] + 128ull * index + 0x0C); }

FlverMeshRecord FlverImage::GetMeshAtTheEdge(tl_uint32 index) const {
  return MeshAt(CheckedFields{this, tables_[kMeshes] + 48ull * index});
}

// The face set and vertex buffer readers, formed where they are used (the check reads
// every record, with the header's layout fields read once).
[[gnu::always_inline]] inline FlverFaceSetRecord FlverImage::FaceSetIn(tl_uint32 index, bool wide,
                                                                        tl_uint64 indexUnit) const {
  const tl_size at = tables_[kFaceSets] + (wide ? 32ull : 16ull) * index;
  FlverFaceSetRecord f = Fits(at, wide ? 0x18 : 0x10) ? FaceSetAt(PlainFields{data_ + at}, wide)
                                                      : FaceSetAt(CheckedFields{this, at}, wide);
  if (!wide) {
    // The narrow layout has no byte count, so it is worked out: 300 indices take 600 bytes with
    // two-byte indices, or 300 when flag 0x40000000 makes them single bytes.
    const tl_uint64 unit = (f.flags & 0x40000000u) ? 1 : indexUnit;
    const tl_uint64 bytes = unit * f.indexCount;
    // Capped instead of cut off: 0x40000000 indices of four bytes would otherwise become 0 bytes
    // and pass the range test.
    f.indexBytes = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<tl_uint32>(bytes);
  }
  return f;
}

FlverFaceSetRecord FlverImage::GetFaceSet(tl_uint32 index) const {
  // A size of 16 means two-byte indices; other values are taken as four bytes.
  return FaceSetIn(index, HasWideFaceSets(), GetIndexSize() == 16 ? 2 : 4);
}

[[gnu::always_inline]] inline FlverVertexBufferRecord FlverImage::VertexBufferIn(tl_uint32 index) const {
  const tl_size at = tables_[kBuffers] + 32ull * index;
  FlverVertexBufferRecord v =
      Fits(at, kVertexBufferFields) ? VertexBufferAt(PlainFields{data_ + at}) : VertexBufferAt(CheckedFields{this, at});
  // A stored size of 0 means that it follows from the layout: stride 32 and 100 vertices give 3200
  // bytes. The product is formed in 64 bits and capped, as for face sets.
  if (v.dataSize == 0) {
    const tl_uint64 bytes = static_cast<tl_uint64>(v.stride) * v.count;
    v.dataSize = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<tl_uint32>(bytes);
  }
  return v;
}

FlverVertexBufferRecord FlverImage::GetVertexBuffer(tl_uint32 index) const { return VertexBufferIn(index); }

// lengths may be null. Otherwise it receives the string lengths of the first kKept materials,
// bones and textures, so that they needn't be measured again. A refused image may leave it partly
// filled, so it counts only when the result is true.
bool FlverImage::Check(FlverNameLengths* lengths) const {
  if (!HasHeader()) return Fail("no header", 0);
  // With the end of the last table inside the image, every record the loops below ask for is
  // inside it too.
  if (!Fits(0, tables_[kEnd])) return Fail("the tables run past the image", 0);
  if (GetDataOffset() > size_) return Fail("the data area starts past the image", 0);
  // The header's fields, read once.
  const tl_uint32 bones = GetBoneCount(), materials = GetMaterialCount(), faceSets = GetFaceSetCount();
  const tl_uint32 buffers = GetVertexBufferCount(), dummies = GetDummyCount(), meshes = GetMeshCount();
  const tl_uint32 textures = GetTextureCount();
  const bool wide = HasWideFaceSets();
  const tl_uint64 indexUnit = GetIndexSize() == 16 ? 2 : 4;
  const tl_uint64 dataBase = GetDataOffset();
  // DataFits over the data offset read above.
  const auto dataFits = [this, dataBase](tl_uint64 dataOffset, tl_uint64 bytes) {
    return dataBase <= size_ && Fits(dataBase + dataOffset, bytes);
  };
  if (bones > 0x7FFF) return Fail("more bones than a 16-bit index reaches", bones);
  for (tl_uint32 i = 0; i < dummies; ++i) {
    const FlverDummyRecord d = GetDummy(i);
    // The attach flag chooses which bone counts. A negative index names no bone and passes, and a
    // model without bones isn't tested.
    const tl_int32 bone = d.attachFlag ? d.attachBone : d.parent;
    if (bone >= static_cast<tl_int32>(bones) && bones > 0) return Fail("a dummy polygon names a bone past the table", i);
  }
  for (tl_uint32 i = 0; i < materials; ++i) {
    const FlverMaterialRecord m = GetMaterial(i);
    tl_uint32 pathLength;
    // The path length is set only when the name fits. When it doesn't, the function returns before
    // the length is used.
    if (!StringFits(m.name) || !StringFits(m.mtdPath, &pathLength)) {
      return Fail("a material's name or path runs past the image", i);
    }
    if (lengths && i < FlverNameLengths::kKept) lengths->materialPaths[i] = pathLength;
  }
  for (tl_uint32 i = 0; i < bones; ++i) {
    // Only the two fields checked here are read (the fields of GetBone(i).name and .parent).
    const tl_uint64 at = tables_[kBones] + 128ull * i;
    tl_uint32 nameLength;
    if (!StringFits(U32(at + 0x0C), &nameLength)) return Fail("a bone's name runs past the image", i);
    if (lengths && i < FlverNameLengths::kKept) lengths->boneNames[i] = nameLength;
    // The parent is read as signed, so -1 marks a root and bone 0 can only be one. Parents before
    // children rule out cycles and let a single forward pass build the bones.
    if (static_cast<tl_int16>(U16(at + 0x1C)) >= static_cast<tl_int32>(i)) {
      return Fail("a bone's parent does not come before it", i);
    }
  }
  for (tl_uint32 i = 0; i < faceSets; ++i) {
    const FlverFaceSetRecord f = FaceSetIn(i, wide, indexUnit);
    // An empty face set may carry any data offset.
    if (f.indexCount != 0 && !dataFits(f.indexData, f.indexBytes)) return Fail("a face set's indices run past the image", i);
    if (wide && f.indexCount != 0) {
      const tl_uint64 unit = (f.flags & 0x40000000u) ? 1 : indexUnit;
      // First index 10 with 20 two-byte indices needs 60 bytes. Narrow sets start at 0 and have
      // their byte count worked out from the index count, so they skip this.
      if ((static_cast<tl_uint64>(f.firstIndex) + f.indexCount) * unit > f.indexBytes) {
        return Fail("a face set draws past its index data", i);
      }
    }
  }
  for (tl_uint32 i = 0; i < buffers; ++i) {
    const FlverVertexBufferRecord v = VertexBufferIn(i);
    // A buffer with flag 0x10000000 isn't held to the image's data area, so a true result says
    // nothing about its data offset.
    if ((v.flags & 0x10000000u) == 0 && !dataFits(v.data, v.dataSize)) {
      return Fail("a vertex buffer's data runs past the image", i);
    }
  }
  for (tl_uint32 i = 0; i < meshes; ++i) {
    const FlverMeshRecord m = GetMesh(i);
    if (m.material >= materials) return Fail("a mesh names a material past the table", i);
    // A table's offset matters only when its count isn't 0.
    if ((m.boneCount && !Fits(m.bones, 4ull * m.boneCount)) || (m.faceSetCount && !Fits(m.faceSets, 4ull * m.faceSetCount)) ||
        (m.vertexBufferCount && !Fits(m.vertexBuffers, 4ull * m.vertexBufferCount))) {
      return Fail("a mesh's index tables run past the image", i);
    }
    // The three tables lie inside the image (checked above): their entries read plainly.
    const tl_uint32 used = m.boneCount < 38 ? m.boneCount : 38;
    // An empty table's offset wasn't checked, so the pointer stays at the image start and isn't
    // read.
    const PlainFields meshBones{data_ + (m.boneCount ? m.bones : 0)};
    const PlainFields meshFaceSets{data_ + (m.faceSetCount ? m.faceSets : 0)};
    const PlainFields meshBuffers{data_ + (m.vertexBufferCount ? m.vertexBuffers : 0)};
    // Whether any bone the mesh names is past the table, then one test (every entry is
    // still looked at).
    tl_uint32 k = 0;
    bool pastTable = false;
#if defined(__SSE2__)
    // Four entries at a time: their low halves against the last bone (all of them fail
    // for a model without bones).
    const __m128i low = _mm_set1_epi32(0xFFFF);
    // For 5 bones the last is 4, so an entry of 5 fails. The masked entries are never negative,
    // which keeps the signed comparison right.
    const __m128i last = _mm_set1_epi32(static_cast<tl_int32>(bones) - 1);
    __m128i past = _mm_setzero_si128();
    const auto four = [&meshBones, low, last](tl_uint32 at) {
      const __m128i entries = _mm_loadu_si128(reinterpret_cast<const __m128i*>(meshBones.p + 4ull * at));
      return _mm_cmpgt_epi32(_mm_and_si128(entries, low), last);
    };
    for (; k + 4 <= used; k += 4) past = _mm_or_si128(past, four(k));
    // The last entries as the last four (some looked at twice).
    if (k < used && used >= 4) {
      // For 38 entries, the loop covers 0 to 35 and this call covers 34 to 37. Setting k then
      // skips the loop below.
      past = _mm_or_si128(past, four(used - 4));
      k = used;
    }
    pastTable = _mm_movemask_epi8(past) != 0;
#endif
    // Takes lists of fewer than four entries, or the whole list without SSE2.
    for (; k < used; ++k) pastTable |= meshBones.U16(4ull * k) >= bones;
    if (pastTable) return Fail("a mesh names a bone past the table", i);
    for (tl_uint32 k = 0; k < m.faceSetCount; ++k) {
      // Face set and buffer entries are compared with all 32 bits, unlike the bones.
      if (meshFaceSets.U32(4ull * k) >= faceSets) return Fail("a mesh names a face set past the table", i);
    }
    for (tl_uint32 k = 0; k < m.vertexBufferCount; ++k) {
      if (meshBuffers.U32(4ull * k) >= buffers) return Fail("a mesh names a vertex buffer past the table", i);
    }
  }
  for (tl_uint32 i = 0; i < textures; ++i) {
    const FlverTextureRecord t = GetTexture(i);
    tl_uint32 pathLength;
    if (!StringFits(t.path, &pathLength) || !StringFits(t.type)) {
      return Fail("a texture's path or type runs past the image", i);
    }
    if (lengths && i < FlverNameLengths::kKept) lengths->texturePaths[i] = pathLength;
  }
  return true;
}

// A name that starts with a number between two # signs selects a single mesh bit; other names keep
// all bits set. "#05#" gives 0x20 in the first mask and 0 in the second, while "#35#" gives 0 and
// bit 3, which is 8.
FlverMeshMasks FlverMaterialMeshMasks(const FlverImage& image, tl_uint32 nameOffset) {
  FlverMeshMasks masks = {0xFFFFFFFFu, 0xFFFFu};
  if (nameOffset == 0) return masks;
  // Only the name's first four units are looked at: it is read no further.
  tl_wchar units[4];
  tl_uint32 length = 0;
  while (length < 4 && (units[length] = image.GetStringUnit(nameOffset, length)) != 0) ++length;
  if (length == 0 || units[0] != u'#') return masks;
  tl_uint32 n = 0;
  // The closing # must be among the first four units, so at most two digits count. Other
  // characters in between are skipped.
  for (tl_uint32 k = 1; k <= 3 && k < length; ++k) {
    const tl_wchar c = units[k];
    if (c >= u'0' && c <= u'9') {
      n = n * 10 + static_cast<tl_uint32>(c - u'0');
    } else if (c == u'#') {
      if (n < 32) {
        masks = {1u << n, 0};
      } else {
        // Numbers from 32 on select a bit of the second mask and repeat every 32, so 64 gives bit
        // 0 again. The mask has only 16 bits, so 50 works out as bit 18 and leaves both masks 0.
        const tl_uint32 bit = (n - 32) % 32;
        masks = {0, static_cast<tl_uint16>(bit < 16 ? 1u << bit : 0u)};
      }
      return masks;
    }
  }
  return masks;
}

// Does nothing for a supported version; otherwise it panics with the model's name in the message.
void FlverCheckVersion(const FlverImage& image, const tl_wchar* modelName) {
  if (image.IsVersionSupported()) return;
  char name[12] = {};
  // At most 11 characters are copied into the zeroed buffer, so the text stays terminated. A null
  // name gives an empty one, and characters outside ASCII become question marks.
  for (tl_int32 i = 0; modelName && i < 11 && modelName[i]; ++i) {
    name[i] = modelName[i] < 0x80 ? static_cast<char>(modelName[i]) : '?';
  }
  TLPanic(kFlverModelSource, kFlverVersionPanicLine,
          "<#REPORT[user=gd][model=%s]>サポートしていない古い形式のモデルデータです.SIBを再変換してください", name);
}

}  // namespace NS_ZARN
