// Fuzz harness: a FLVER model image from outside (an exact-size copy, so a read past the
// caller's bytes shows). The view is checked; when the check passes, every record, every
// string and every mesh table entry is read, and every range the check accepted must lie
// inside the image.
#include <cstdint>
#include <vector>

#include "Source/Model/FlverImage.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::vector<std::uint8_t> bytes(data, data + size);
  const NS_ZARN::FlverImage image(bytes.empty() ? nullptr : bytes.data(), bytes.size());
  if (!image.Check()) return 0;
  volatile tl_uint32 sink = 0;
  auto readString = [&](tl_uint32 offset) {
    const tl_uint32 n = image.GetStringLength(offset);
    for (tl_uint32 k = 0; k < n; ++k) sink = sink + image.GetStringUnit(offset, k);
  };
  for (tl_uint32 i = 0; i < image.GetDummyCount(); ++i) sink = sink + image.GetDummy(i).word;
  for (tl_uint32 i = 0; i < image.GetMaterialCount(); ++i) {
    readString(image.GetMaterial(i).name);
    readString(image.GetMaterial(i).mtdPath);
  }
  for (tl_uint32 i = 0; i < image.GetBoneCount(); ++i) readString(image.GetBone(i).name);
  for (tl_uint32 i = 0; i < image.GetTextureCount(); ++i) {
    readString(image.GetTexture(i).path);
    readString(image.GetTexture(i).type);
  }
  for (tl_uint32 i = 0; i < image.GetFaceSetCount(); ++i) {
    const NS_ZARN::FlverFaceSetRecord f = image.GetFaceSet(i);
    if (f.indexCount && f.indexBytes) {
      const tl_uint8* p = image.GetData(f.indexData);
      if (p < bytes.data() || p + f.indexBytes > bytes.data() + bytes.size()) __builtin_trap();
      sink = sink + p[0] + p[f.indexBytes - 1];
    }
  }
  for (tl_uint32 i = 0; i < image.GetVertexBufferCount(); ++i) {
    const NS_ZARN::FlverVertexBufferRecord v = image.GetVertexBuffer(i);
    if ((v.flags & 0x10000000u) == 0 && v.dataSize) {
      const tl_uint8* p = image.GetData(v.data);
      if (p < bytes.data() || p + v.dataSize > bytes.data() + bytes.size()) __builtin_trap();
      sink = sink + p[0] + p[v.dataSize - 1];
    }
  }
  for (tl_uint32 i = 0; i < image.GetMeshCount(); ++i) {
    const NS_ZARN::FlverMeshRecord m = image.GetMesh(i);
    for (tl_uint32 k = 0; k < m.faceSetCount; ++k) {
      if (image.GetMeshFaceSet(m, k) >= image.GetFaceSetCount()) __builtin_trap();
    }
    for (tl_uint32 k = 0; k < m.vertexBufferCount; ++k) {
      if (image.GetMeshVertexBuffer(m, k) >= image.GetVertexBufferCount()) __builtin_trap();
    }
  }
  return 0;
}
