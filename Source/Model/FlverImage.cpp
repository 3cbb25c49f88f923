#include "Source/Model/FlverImage.h"

#include <cstring>

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace NS_ZARN {

namespace {

enum Table : tl_uint32 { kDummies, kMaterials, kBones, kMeshes, kFaceSets, kBuffers, kLayouts, kTextures, kExtras, kEnd };
constexpr tl_uint32 kRecordSize[] = {64, 32, 128, 48, 0, 32, 16, 32, 48};

bool Fail(const char* what, tl_uint32 index) {
  TLTrace("FlverImage: %s (entry %u); the model is refused", what, index);
  return false;
}

}  // namespace

FlverImage::FlverImage(const void* data, tl_size size) : data_(static_cast<const tl_uint8*>(data)), size_(data ? size : 0) {
  if (!HasHeader()) return;
  const tl_uint64 counts[] = {GetDummyCount(),      GetMaterialCount(),     GetBoneCount(),
                              GetMeshCount(),       GetFaceSetCount(),      GetVertexBufferCount(),
                              GetBufferLayoutCount(), GetTextureCount(),    GetExtraCount()};
  tl_uint64 at = kHeaderSize;
  for (tl_uint32 t = 0; t < kEnd; ++t) {
    tables_[t] = at;
    at += counts[t] * (t == kFaceSets ? GetFaceSetSize() : kRecordSize[t]);
  }
  tables_[kEnd] = at;
}

bool FlverImage::StringFits(tl_uint32 offset) const {
  if (offset == 0) return true;
  for (tl_uint64 at = offset; at + 1 < size_; at += 2) {
    if ((data_[at] | data_[at + 1]) == 0) return true;
  }
  return false;
}

tl_uint32 FlverImage::GetStringLength(tl_uint32 offset) const {
  if (offset == 0) return 0;
  tl_uint32 n = 0;
  while (U16(offset + 2ull * n) != 0) ++n;
  return n;
}

bool FlverImage::DataFits(tl_uint64 dataOffset, tl_uint64 bytes) const {
  const tl_uint64 base = GetDataOffset();
  return base <= size_ && Fits(base + dataOffset, bytes);
}

bool FlverImage::Check() const {
  if (!HasHeader()) return Fail("no header", 0);
  if (!Fits(0, tables_[kEnd])) return Fail("the tables run past the image", 0);
  if (GetDataOffset() > size_) return Fail("the data area starts past the image", 0);
  const tl_uint32 bones = GetBoneCount(), materials = GetMaterialCount(), faceSets = GetFaceSetCount();
  const tl_uint32 buffers = GetVertexBufferCount();
  if (bones > 0x7FFF) return Fail("more bones than a 16-bit index reaches", bones);
  for (tl_uint32 i = 0; i < GetDummyCount(); ++i) {
    const FlverDummyRecord d = GetDummy(i);
    const tl_int32 bone = d.attachFlag ? d.attachBone : d.parent;
    if (bone >= static_cast<tl_int32>(bones) && bones > 0) return Fail("a dummy polygon names a bone past the table", i);
  }
  for (tl_uint32 i = 0; i < materials; ++i) {
    const FlverMaterialRecord m = GetMaterial(i);
    if (!StringFits(m.name) || !StringFits(m.mtdPath)) return Fail("a material's name or path runs past the image", i);
  }
  for (tl_uint32 i = 0; i < bones; ++i) {
    const FlverBoneRecord b = GetBone(i);
    if (!StringFits(b.name)) return Fail("a bone's name runs past the image", i);
    if (b.parent >= static_cast<tl_int32>(i)) return Fail("a bone's parent does not come before it", i);
  }
  for (tl_uint32 i = 0; i < faceSets; ++i) {
    const FlverFaceSetRecord f = GetFaceSet(i);
    if (f.indexCount != 0 && !DataFits(f.indexData, f.indexBytes)) return Fail("a face set's indices run past the image", i);
    if (HasWideFaceSets() && f.indexCount != 0) {
      const tl_uint64 unit = (f.flags & 0x40000000u) ? 1 : (GetIndexSize() == 16 ? 2 : 4);
      if ((static_cast<tl_uint64>(f.firstIndex) + f.indexCount) * unit > f.indexBytes) {
        return Fail("a face set draws past its index data", i);
      }
    }
  }
  for (tl_uint32 i = 0; i < buffers; ++i) {
    const FlverVertexBufferRecord v = GetVertexBuffer(i);
    if ((v.flags & 0x10000000u) == 0 && !DataFits(v.data, v.dataSize)) {
      return Fail("a vertex buffer's data runs past the image", i);
    }
  }
  for (tl_uint32 i = 0; i < GetMeshCount(); ++i) {
    const FlverMeshRecord m = GetMesh(i);
    if (m.material >= materials) return Fail("a mesh names a material past the table", i);
    if ((m.boneCount && !Fits(m.bones, 4ull * m.boneCount)) || (m.faceSetCount && !Fits(m.faceSets, 4ull * m.faceSetCount)) ||
        (m.vertexBufferCount && !Fits(m.vertexBuffers, 4ull * m.vertexBufferCount))) {
      return Fail("a mesh's index tables run past the image", i);
    }
    const tl_uint32 used = m.boneCount < 38 ? m.boneCount : 38;
    for (tl_uint32 k = 0; k < used; ++k) {
      if ((GetMeshBone(m, k) & 0xFFFF) >= bones) return Fail("a mesh names a bone past the table", i);
    }
    for (tl_uint32 k = 0; k < m.faceSetCount; ++k) {
      if (GetMeshFaceSet(m, k) >= faceSets) return Fail("a mesh names a face set past the table", i);
    }
    for (tl_uint32 k = 0; k < m.vertexBufferCount; ++k) {
      if (GetMeshVertexBuffer(m, k) >= buffers) return Fail("a mesh names a vertex buffer past the table", i);
    }
  }
  for (tl_uint32 i = 0; i < GetTextureCount(); ++i) {
    const FlverTextureRecord t = GetTexture(i);
    if (!StringFits(t.path) || !StringFits(t.type)) return Fail("a texture's path or type runs past the image", i);
  }
  return true;
}

FlverDummyRecord FlverImage::GetDummy(tl_uint32 index) const {
  const tl_size at = tables_[kDummies] + 64ull * index;
  return {Vec3(at),
          U32(at + 0x0C),
          Vec3(at + 0x10),
          static_cast<tl_int16>(U16(at + 0x1C)),
          static_cast<tl_int16>(U16(at + 0x1E)),
          Vec3(at + 0x20),
          static_cast<tl_int16>(U16(at + 0x2C)),
          U8(at + 0x2E),
          U8(at + 0x2F)};
}

FlverMaterialRecord FlverImage::GetMaterial(tl_uint32 index) const {
  const tl_size at = tables_[kMaterials] + 32ull * index;
  return {U32(at), U32(at + 0x04), U32(at + 0x08), U32(at + 0x0C)};
}

FlverBoneRecord FlverImage::GetBone(tl_uint32 index) const {
  const tl_size at = tables_[kBones] + 128ull * index;
  return {Vec3(at),
          U32(at + 0x0C),
          Vec3(at + 0x10),
          static_cast<tl_int16>(U16(at + 0x1C)),
          static_cast<tl_int16>(U16(at + 0x1E)),
          Vec3(at + 0x20),
          static_cast<tl_int16>(U16(at + 0x2C)),
          static_cast<tl_int16>(U16(at + 0x2E)),
          Vec3(at + 0x30),
          U8(at + 0x3C),
          Vec3(at + 0x40)};
}

FlverMeshRecord FlverImage::GetMesh(tl_uint32 index) const {
  const tl_size at = tables_[kMeshes] + 48ull * index;
  return {U8(at),         U32(at + 0x04), U32(at + 0x14), U32(at + 0x1C),
          U32(at + 0x20), U32(at + 0x24), U32(at + 0x28), U32(at + 0x2C)};
}

FlverFaceSetRecord FlverImage::GetFaceSet(tl_uint32 index) const {
  const tl_size at = tables_[kFaceSets] + static_cast<tl_uint64>(GetFaceSetSize()) * index;
  FlverFaceSetRecord f = {U32(at), U8(at + 0x04), U8(at + 0x05), U32(at + 0x08), U32(at + 0x0C), 0, 0};
  if (HasWideFaceSets()) {
    f.indexBytes = U32(at + 0x10);
    f.firstIndex = U32(at + 0x14);
  } else {
    const tl_uint64 unit = (f.flags & 0x40000000u) ? 1 : (GetIndexSize() == 16 ? 2 : 4);
    const tl_uint64 bytes = unit * f.indexCount;
    f.indexBytes = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<tl_uint32>(bytes);
  }
  return f;
}

FlverVertexBufferRecord FlverImage::GetVertexBuffer(tl_uint32 index) const {
  const tl_size at = tables_[kBuffers] + 32ull * index;
  FlverVertexBufferRecord v = {U32(at), U32(at + 0x08), U32(at + 0x0C), U32(at + 0x18), U32(at + 0x1C)};
  if (v.dataSize == 0) {
    const tl_uint64 bytes = static_cast<tl_uint64>(v.stride) * v.count;
    v.dataSize = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<tl_uint32>(bytes);
  }
  return v;
}

FlverTextureRecord FlverImage::GetTexture(tl_uint32 index) const {
  const tl_size at = tables_[kTextures] + 32ull * index;
  return {U32(at), U32(at + 0x04)};
}

FlverMeshMasks FlverMaterialMeshMasks(const FlverImage& image, tl_uint32 nameOffset) {
  FlverMeshMasks masks = {0xFFFFFFFFu, 0xFFFFu};
  const tl_uint32 length = image.GetStringLength(nameOffset);
  if (length == 0 || image.GetStringUnit(nameOffset, 0) != u'#') return masks;
  tl_uint32 n = 0;
  for (tl_uint32 k = 1; k <= 3 && k < length; ++k) {
    const tl_wchar c = image.GetStringUnit(nameOffset, k);
    if (c >= u'0' && c <= u'9') {
      n = n * 10 + static_cast<tl_uint32>(c - u'0');
    } else if (c == u'#') {
      if (n < 32) {
        masks = {1u << n, 0};
      } else {
        const tl_uint32 bit = (n - 32) % 32;
        masks = {0, static_cast<tl_uint16>(bit < 16 ? 1u << bit : 0u)};
      }
      return masks;
    }
  }
  return masks;
}

void FlverCheckVersion(const FlverImage& image, const tl_wchar* modelName) {
  if (image.IsVersionSupported()) return;
  char name[12] = {};
  for (tl_int32 i = 0; modelName && i < 11 && modelName[i]; ++i) {
    name[i] = modelName[i] < 0x80 ? static_cast<char>(modelName[i]) : '?';
  }
  TLPanic(kFlverModelSource, kFlverVersionPanicLine,
          "<#REPORT[user=gd][model=%s]>サポートしていない古い形式のモデルデータです.SIBを再変換してください", name);
}

}  // namespace NS_ZARN
