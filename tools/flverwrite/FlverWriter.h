// The writer of FLVER model files for tests, fuzz seeds and benchmarks: a description in
// memory (bones, dummy polygons, materials, textures, meshes, face sets of either layout,
// vertex buffers) becomes the file's bytes, little-endian, with the header, the tables
// back to back from 0x80, the strings and index tables after them and the data area
// (index and vertex data) last. Face sets of the 32-byte layout may share another face
// set's index data.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace GWTools {

struct FlverDummy {
  float position[3] = {0, 0, 0};
  std::uint32_t word = 0;
  float forward[3] = {0, 0, 1};
  std::int16_t id = 0;
  std::int16_t parent = 0;
  float upward[3] = {0, 1, 0};
  std::int16_t attachBone = 0;
  std::uint8_t attachFlag = 0;
  std::uint8_t useUpward = 0;
};

struct FlverMaterial {
  std::u16string name;
  std::u16string mtdPath;
  std::uint32_t textureCount = 0;
  std::uint32_t firstTexture = 0;
};

struct FlverBone {
  float translation[3] = {0, 0, 0};
  std::u16string name;
  float rotation[3] = {0, 0, 0};
  std::int16_t parent = -1;
  std::int16_t firstChild = -1;
  float scale[3] = {1, 1, 1};
  std::int16_t nextSibling = -1;
  std::int16_t previousSibling = -1;
  float boxMin[3] = {0, 0, 0};
  std::uint8_t flags = 0;
  float boxMax[3] = {0, 0, 0};
};

struct FlverMesh {
  std::uint8_t dynamic = 0;
  std::uint32_t material = 0;
  std::vector<std::uint32_t> boneIndices;
  std::vector<std::uint32_t> faceSets;
  std::vector<std::uint32_t> vertexBuffers;
};

struct FlverFaceSet {
  std::uint32_t flags = 0;
  std::uint8_t primitive = 0;
  std::uint8_t cull = 0;
  std::uint32_t indexCount = 0;
  std::vector<std::uint8_t> indexData;
  std::uint32_t firstIndex = 0;   // 32-byte layout only
  std::int32_t shareDataOf = -1;  // 32-byte layout: use that earlier face set's index data
};

struct FlverVertexBuffer {
  std::uint32_t flags = 0;
  std::uint32_t stride = 0;
  std::uint32_t count = 0;
  std::uint32_t dataSize = 0;  // as written; 0 means stride x count
  std::vector<std::uint8_t> data;
  std::uint32_t rawWord = 0;   // written at 0x1C instead of a data offset when flags bit 28 is set
};

struct FlverTexture {
  std::u16string path;
  std::u16string type;
};

struct FlverDescription {
  std::uint32_t version = 0x20009;
  std::uint8_t indexSize = 16;
  std::uint8_t drawStateFlag = 0;
  std::int32_t drawStateValue = 0;
  std::vector<FlverDummy> dummies;
  std::vector<FlverMaterial> materials;
  std::vector<FlverBone> bones;
  std::vector<FlverMesh> meshes;
  std::vector<FlverFaceSet> faceSets;
  std::vector<FlverVertexBuffer> vertexBuffers;
  std::uint32_t bufferLayouts = 0;
  std::vector<FlverTexture> textures;
  std::uint32_t extraRecords = 0;
};

// The record sizes of the format.
constexpr std::uint32_t kFlverHeaderSize = 0x80;
constexpr std::uint32_t kFlverDummySize = 64;
constexpr std::uint32_t kFlverMaterialSize = 32;
constexpr std::uint32_t kFlverBoneSize = 128;
constexpr std::uint32_t kFlverMeshSize = 48;
constexpr std::uint32_t kFlverVertexBufferSize = 32;
constexpr std::uint32_t kFlverBufferLayoutSize = 16;
constexpr std::uint32_t kFlverTextureSize = 32;
constexpr std::uint32_t kFlverExtraSize = 48;
// 16 bytes up to version 0x20008, 32 above.
std::uint32_t FlverFaceSetSize(std::uint32_t version);

std::vector<std::uint8_t> WriteFlver(const FlverDescription& description);

// A model of the given numbers of meshes and bones (a chain of bones, one material per
// mesh named "#n#" cycling, one 32-byte face set and one vertex buffer per mesh): the
// bench's and the program's sample.
FlverDescription SampleFlver(std::uint32_t meshes, std::uint32_t bones);
// A flat square of half size `half` at height 0 facing up: one bone, one mesh of four
// triangles (the two of the square in both windings; vertices of the static model layout,
// stride 28: position, bone indices, normal, colour, texture coordinates) and one
// material over the sample material and the diffuse texture `texture`.
FlverDescription FlatQuadFlver(float half, const std::u16string& texture);

// The program: flverwrite <output file> [meshes [bones]] writes the sample model;
// flverwrite <output file> humanoid the skinned humanoid of FlverHumanoid.h.
int RunFlverWrite(int argc, char** argv);

}  // namespace GWTools
