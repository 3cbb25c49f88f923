/*
 * Turns an in-memory FLVER description into the bytes of a model file and builds the descriptions
 * of the sample models. WriteFlver first works out where each table starts, allocates those tables
 * zeroed, then fills the records while strings, index lists and finally index and vertex data are
 * appended behind them. Records are therefore patched by offset in a buffer that keeps growing.
 * SampleFlver makes a plain model of any size, FlatQuadFlver reshapes its smallest form into a
 * square, and RunFlverWrite picks a description from the command line and writes the result to
 * disk.
 */
#include "tools/flverwrite/FlverWriter.h"

#include "tools/flverwrite/FlverHumanoid.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>

namespace GWTools {

namespace {

// The growing file image. The fixed-width setters overwrite bytes that must already exist, while
// String, Words and Blob append and return where the data landed. Positions are held as offsets,
// not pointers, because an append may reallocate the storage.
class Image {
 public:
  std::vector<std::uint8_t> bytes;

  void U8(std::uint32_t at, std::uint8_t v) { bytes[at] = v; }
  void U16(std::uint32_t at, std::uint16_t v) {
    bytes[at] = static_cast<std::uint8_t>(v);
    bytes[at + 1] = static_cast<std::uint8_t>(v >> 8);
  }
  void U32(std::uint32_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
  }
  void F32(std::uint32_t at, float v) {
    std::uint32_t bits;
    std::memcpy(&bits, &v, 4);
    U32(at, bits);
  }
  void F32x3(std::uint32_t at, const float* v) {
    for (int i = 0; i < 3; ++i) F32(at + 4 * i, v[i]);
  }
  void Align(std::uint32_t alignment) {
    while (bytes.size() % alignment) bytes.push_back(0);
  }
  // Appends and answers the offset.
  std::uint32_t String(const std::u16string& s) {
    Align(2);
    const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
    for (char16_t c : s) {
      bytes.push_back(static_cast<std::uint8_t>(c));
      bytes.push_back(static_cast<std::uint8_t>(c >> 8));
    }
    bytes.push_back(0);
    bytes.push_back(0);
    return at;
  }
  // Appends a list of 32-bit words on a 4-byte boundary. The space is added first, since U32 only
  // overwrites. An empty list returns 0 instead of a position, so its record holds a zero offset
  // next to its zero count.
  std::uint32_t Words(const std::vector<std::uint32_t>& words) {
    Align(4);
    const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
    bytes.resize(bytes.size() + 4 * words.size());
    for (std::size_t i = 0; i < words.size(); ++i) U32(at + 4 * static_cast<std::uint32_t>(i), words[i]);
    return words.empty() ? 0 : at;
  }
  // Returns the offset relative to `base`, unlike String and Words, which return file offsets.
  // Padding is counted from the start of the file, so the relative offset is a multiple of 16 only
  // if `base` is one too.
  std::uint32_t Blob(const std::vector<std::uint8_t>& data, std::uint32_t base) {
    Align(16);
    const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
    bytes.insert(bytes.end(), data.begin(), data.end());
    return at - base;
  }
};

}  // namespace

// WriteFlver also uses this size to decide which face set fields exist: 0x20008 gives 16 and the
// short record, 0x20009 gives 32 and the long one.
std::uint32_t FlverFaceSetSize(std::uint32_t version) { return version > 0x20008 ? 32 : 16; }

std::vector<std::uint8_t> WriteFlver(const FlverDescription& d) {
  const std::uint32_t faceSetSize = FlverFaceSetSize(d.version);
  const auto n = [](std::size_t count) { return static_cast<std::uint32_t>(count); };
  // Each table starts where the one before it ends, so this order is the file's layout. With one
  // material, bone, mesh, 32-byte face set, vertex buffer and texture and nothing else, materials
  // start at 0x80, bones at 0xA0, meshes at 0x120, face sets at 0x150, buffers at 0x170, textures
  // at 0x190, and the tables end at 0x1B0.
  const std::uint32_t dummies = kFlverHeaderSize;
  const std::uint32_t materials = dummies + n(d.dummies.size()) * kFlverDummySize;
  const std::uint32_t bones = materials + n(d.materials.size()) * kFlverMaterialSize;
  const std::uint32_t meshes = bones + n(d.bones.size()) * kFlverBoneSize;
  const std::uint32_t faceSets = meshes + n(d.meshes.size()) * kFlverMeshSize;
  const std::uint32_t buffers = faceSets + n(d.faceSets.size()) * faceSetSize;
  const std::uint32_t layouts = buffers + n(d.vertexBuffers.size()) * kFlverVertexBufferSize;
  const std::uint32_t textures = layouts + d.bufferLayouts * kFlverBufferLayoutSize;
  const std::uint32_t extras = textures + n(d.textures.size()) * kFlverTextureSize;
  const std::uint32_t end = extras + d.extraRecords * kFlverExtraSize;

  Image f;
  // All the tables must exist before the first append, or strings would land inside them. Zero
  // filling also settles every field that is not set below, including the whole of the extra
  // records.
  f.bytes.assign(end, 0);
  // The length is given explicitly because the signature contains zero bytes, at which a string
  // copy would stop.
  std::memcpy(f.bytes.data(), "FLVER\0L\0", 8);
  f.U32(0x08, d.version);
  f.U32(0x14, n(d.dummies.size()));
  f.U32(0x18, n(d.materials.size()));
  f.U32(0x1C, n(d.bones.size()));
  f.U32(0x20, n(d.meshes.size()));
  f.U32(0x24, n(d.vertexBuffers.size()));
  f.U8(0x48, d.indexSize);
  f.U8(0x4A, d.drawStateFlag);
  f.U32(0x4C, static_cast<std::uint32_t>(d.drawStateValue));
  f.U32(0x50, n(d.faceSets.size()));
  f.U32(0x54, d.bufferLayouts);
  f.U32(0x58, n(d.textures.size()));
  f.U32(0x60, d.extraRecords);

  for (std::size_t i = 0; i < d.dummies.size(); ++i) {
    const FlverDummy& x = d.dummies[i];
    const std::uint32_t at = dummies + n(i) * kFlverDummySize;
    f.F32x3(at, x.position);
    f.U32(at + 0x0C, x.word);
    f.F32x3(at + 0x10, x.forward);
    f.U16(at + 0x1C, static_cast<std::uint16_t>(x.id));
    f.U16(at + 0x1E, static_cast<std::uint16_t>(x.parent));
    f.F32x3(at + 0x20, x.upward);
    f.U16(at + 0x2C, static_cast<std::uint16_t>(x.attachBone));
    f.U8(at + 0x2E, x.attachFlag);
    f.U8(at + 0x2F, x.useUpward);
  }
  for (std::size_t i = 0; i < d.materials.size(); ++i) {
    const FlverMaterial& x = d.materials[i];
    const std::uint32_t at = materials + n(i) * kFlverMaterialSize;
    // The string is appended before U32 indexes the buffer, so the write reaches the current
    // storage even if the append moved it.
    f.U32(at, f.String(x.name));
    f.U32(at + 0x04, f.String(x.mtdPath));
    f.U32(at + 0x08, x.textureCount);
    f.U32(at + 0x0C, x.firstTexture);
  }
  for (std::size_t i = 0; i < d.bones.size(); ++i) {
    const FlverBone& x = d.bones[i];
    const std::uint32_t at = bones + n(i) * kFlverBoneSize;
    f.F32x3(at, x.translation);
    f.U32(at + 0x0C, f.String(x.name));
    f.F32x3(at + 0x10, x.rotation);
    // The casts keep the bit pattern of signed links: -1, for no bone, is stored as 0xFFFF.
    f.U16(at + 0x1C, static_cast<std::uint16_t>(x.parent));
    f.U16(at + 0x1E, static_cast<std::uint16_t>(x.firstChild));
    f.F32x3(at + 0x20, x.scale);
    f.U16(at + 0x2C, static_cast<std::uint16_t>(x.nextSibling));
    f.U16(at + 0x2E, static_cast<std::uint16_t>(x.previousSibling));
    f.F32x3(at + 0x30, x.boxMin);
    f.U8(at + 0x3C, x.flags);
    f.F32x3(at + 0x40, x.boxMax);
  }
  for (std::size_t i = 0; i < d.meshes.size(); ++i) {
    const FlverMesh& x = d.meshes[i];
    const std::uint32_t at = meshes + n(i) * kFlverMeshSize;
    f.U8(at, x.dynamic);
    f.U32(at + 0x04, x.material);
    f.U32(at + 0x14, n(x.boneIndices.size()));
    f.U32(at + 0x1C, f.Words(x.boneIndices));
    f.U32(at + 0x20, n(x.faceSets.size()));
    f.U32(at + 0x24, f.Words(x.faceSets));
    f.U32(at + 0x28, n(x.vertexBuffers.size()));
    f.U32(at + 0x2C, f.Words(x.vertexBuffers));
  }
  for (std::size_t i = 0; i < d.textures.size(); ++i) {
    const std::uint32_t at = textures + n(i) * kFlverTextureSize;
    f.U32(at, f.String(d.textures[i].path));
    f.U32(at + 0x04, f.String(d.textures[i].type));
  }
  // Every layout record points to a zero word of its own; its other fields stay zero.
  for (std::uint32_t i = 0; i < d.bufferLayouts; ++i) f.U32(layouts + i * kFlverBufferLayoutSize + 0x0C, f.Words({0}));

  // The data area.
  f.Align(16);
  // Offsets in face sets and vertex buffers count from here. It is fixed only after the last
  // string and word list, and aligned to 16 so that Blob's relative offsets are aligned as well.
  const std::uint32_t data = n(f.bytes.size());
  f.U32(0x0C, data);
  std::vector<std::uint32_t> faceData(d.faceSets.size(), 0);
  for (std::size_t i = 0; i < d.faceSets.size(); ++i) {
    const FlverFaceSet& x = d.faceSets[i];
    // Only an earlier face set can be shared, because its entry in faceData is already known. A
    // negative, own or later index, or the 16-byte layout, makes the set write its own data.
    const bool shared = faceSetSize == 32 && x.shareDataOf >= 0 && static_cast<std::size_t>(x.shareDataOf) < i;
    faceData[i] = shared ? faceData[x.shareDataOf] : f.Blob(x.indexData, data);
    const std::uint32_t at = faceSets + n(i) * faceSetSize;
    f.U32(at, x.flags);
    f.U8(at + 0x04, x.primitive);
    f.U8(at + 0x05, x.cull);
    f.U32(at + 0x08, x.indexCount);
    f.U32(at + 0x0C, faceData[i]);
    if (faceSetSize == 32) {
      // A sharing set records the byte size of the data it borrows, not that of its own indexData,
      // which is not written.
      const FlverFaceSet& owner = shared ? d.faceSets[x.shareDataOf] : x;
      f.U32(at + 0x10, n(owner.indexData.size()));
      f.U32(at + 0x14, x.firstIndex);
    }
  }
  for (std::size_t i = 0; i < d.vertexBuffers.size(); ++i) {
    const FlverVertexBuffer& x = d.vertexBuffers[i];
    const std::uint32_t at = buffers + n(i) * kFlverVertexBufferSize;
    f.U32(at, x.flags);
    f.U32(at + 0x08, x.stride);
    f.U32(at + 0x0C, x.count);
    f.U32(at + 0x18, x.dataSize);
    // With flag bit 28 set, the raw word takes the place of the offset and the buffer's data is
    // not appended at all.
    f.U32(at + 0x1C, (x.flags & 0x10000000u) ? x.rawWord : f.Blob(x.data, data));
  }
  return f.bytes;
}

FlverDescription SampleFlver(std::uint32_t meshCount, std::uint32_t boneCount) {
  FlverDescription d;
  for (std::uint32_t b = 0; b < boneCount; ++b) {
    FlverBone bone;
    // The letter runs through 26 values before the digit advances: bone 0 is BoneA0, bone 27 is
    // BoneB1. Names repeat from bone 260 on.
    bone.name = u"Bone" + std::u16string(1, static_cast<char16_t>(u'A' + b % 26)) + char16_t(u'0' + b / 26 % 10);
    // The bones form a single chain: each one's parent is the bone before it and its child the one
    // after, with -1 at both ends. No bone has a sibling, so those links keep their default of -1.
    bone.parent = static_cast<std::int16_t>(b == 0 ? -1 : static_cast<std::int32_t>(b) - 1);
    bone.firstChild = static_cast<std::int16_t>(b + 1 < boneCount ? static_cast<std::int32_t>(b) + 1 : -1);
    bone.translation[1] = 0.1f;
    bone.rotation[2] = 0.01f * static_cast<float>(b % 7);
    for (int k = 0; k < 3; ++k) {
      bone.boxMin[k] = -0.05f;
      bone.boxMax[k] = 0.05f;
    }
    d.bones.push_back(bone);
  }
  for (std::uint32_t m = 0; m < meshCount; ++m) {
    FlverMaterial material;
    material.name = u"#" + std::u16string(1, static_cast<char16_t>(u'0' + m % 10)) + u"#Body";
    material.mtdPath = u"N:\\Material\\ZARN_Phn_ColDif.mtd";
    material.textureCount = 1;
    // Each pass adds exactly one material, texture, face set and vertex buffer, so `m` is the
    // right index into all of those lists.
    material.firstTexture = m;
    d.materials.push_back(material);
    d.textures.push_back({u"N:\\Texture\\tex" + std::u16string(1, static_cast<char16_t>(u'a' + m % 26)) + u".tga", u"g_Diffuse"});
    FlverMesh mesh;
    mesh.material = m;
    // The palette holds at most 38 bones and starts one bone later for each mesh: with 3 bones,
    // mesh 1 gets 1, 2, 0. Without bones the loop does not run, so there is no division by zero.
    for (std::uint32_t b = 0; b < boneCount && b < 38; ++b) mesh.boneIndices.push_back((b + m) % boneCount);
    mesh.faceSets = {m};
    mesh.vertexBuffers = {m};
    d.meshes.push_back(mesh);
    FlverFaceSet faces;
    faces.indexCount = 3;
    // Indices 0, 1 and 2 as little-endian 16-bit values. The 36 bytes of vertex data below match 3
    // vertices of stride 12, all at the origin.
    faces.indexData = {0, 0, 1, 0, 2, 0};
    d.faceSets.push_back(faces);
    FlverVertexBuffer vertices;
    vertices.stride = 12;
    vertices.count = 3;
    vertices.data.assign(36, 0);
    d.vertexBuffers.push_back(vertices);
  }
  return d;
}

FlverDescription FlatQuadFlver(float half, const std::u16string& texture) {
  // Starting from one mesh and one bone guarantees that element 0 of each list used below exists;
  // the material and the links between tables are kept as they are.
  FlverDescription d = SampleFlver(1, 1);
  // The sample bone is raised and may be turned; clearing both keeps the square at height 0.
  d.bones[0].translation[1] = 0.0f;
  d.bones[0].rotation[2] = 0.0f;
  for (int k = 0; k < 3; ++k) {
    d.bones[0].boxMin[k] = k == 1 ? 0.0f : -half;
    d.bones[0].boxMax[k] = k == 1 ? 0.0f : half;
  }
  // The path is used as given, with no folder or extension added.
  d.textures[0].path = texture;
  // Both windings, so that the square shows from above and below whatever the cull mode.
  FlverFaceSet& faces = d.faceSets[0];
  faces.indexCount = 12;
  faces.indexData.clear();
  // Four triangles over the corners below; the last two repeat the first two with the opposite
  // winding. Twelve indices give 24 bytes.
  for (std::uint16_t i : {0, 2, 1, 0, 3, 2, 0, 1, 2, 0, 2, 3}) {
    faces.indexData.push_back(static_cast<std::uint8_t>(i & 0xFF));
    faces.indexData.push_back(static_cast<std::uint8_t>(i >> 8));
  }
  // The static model vertex of 28 bytes: position (three floats), bone indices, normal
  // and colour (four bytes each), texture coordinates (two 16-bit values).
  FlverVertexBuffer& vertices = d.vertexBuffers[0];
  vertices.stride = 28;
  vertices.count = 4;
  vertices.data.clear();
  const float corners[4][3] = {{-half, 0, -half}, {half, 0, -half}, {half, 0, half}, {-half, 0, half}};
  for (const auto& c : corners) {
    for (float v : c) {
      std::uint32_t bits;
      std::memcpy(&bits, &v, 4);
      for (int b = 0; b < 4; ++b) vertices.data.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
    }
    // The part of a vertex that is the same at all corners: these 16 bytes after the 12 of the
    // position make up the stride of 28.
    const std::uint8_t rest[16] = {0, 0, 0, 0, 127, 255, 127, 0, 255, 255, 255, 255, 0, 0, 0, 0};
    vertices.data.insert(vertices.data.end(), rest, rest + 16);
  }
  return d;
}

// Returns 0 on success, 1 if the file cannot be written and 2 without an output path.
int RunFlverWrite(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: flverwrite <output file> [meshes [bones] | humanoid]\n");
    return 2;
  }
  std::vector<std::uint8_t> bytes;
  if (argc > 2 && std::strcmp(argv[2], "humanoid") == 0) {
    // The skinned humanoid of the sample characters.
    HumanoidLook look;
    look.skinTexture = u"skin";
    look.clothTexture = u"cloth";
    look.legTexture = u"legs";
    bytes = WriteFlver(HumanoidFlver(look));
  } else {
    // Base 0 also accepts hexadecimal, so 0x10 means 16 meshes. Text that does not start with a
    // number counts as 0.
    const std::uint32_t meshes = argc > 2 ? static_cast<std::uint32_t>(std::strtoul(argv[2], nullptr, 0)) : 1;
    const std::uint32_t bones = argc > 3 ? static_cast<std::uint32_t>(std::strtoul(argv[3], nullptr, 0)) : 1;
    bytes = WriteFlver(SampleFlver(meshes, bones));
  }
  // Binary mode keeps bytes that look like line ends from being translated on Windows.
  std::ofstream out(argv[1], std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream in a failed state through the write, so this one test catches
  // it too.
  if (!out) {
    std::fprintf(stderr, "flverwrite: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}

}  // namespace GWTools
