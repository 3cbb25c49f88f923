// The FLVER writer: the header's counts and data-area offset, the tables back to back
// from 0x80, strings and index tables by offset, and index data shared between face sets
// of the 32-byte layout.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tools/flverwrite/FlverWriter.h"

namespace flver_writer_test {

using namespace GWTools;

std::uint32_t U32(const std::vector<std::uint8_t>& b, std::uint32_t at) {
  return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}
std::u16string Text(const std::vector<std::uint8_t>& b, std::uint32_t at) {
  std::u16string s;
  for (;; at += 2) {
    const char16_t c = static_cast<char16_t>(b[at] | b[at + 1] << 8);
    if (!c) return s;
    s.push_back(c);
  }
}

TEST(FlverWriter, TablesFollowTheHeaderAndOffsetsPointAtTheirData) {
  FlverDescription d;
  d.dummies.resize(2);
  d.materials.push_back({u"#3#Skin", u"a\\M.mtd", 1, 0});
  d.bones.resize(3);
  d.bones[1].name = u"Spine";
  d.meshes.push_back({1, 0, {0, 1}, {0, 1}, {0}});
  FlverFaceSet first;
  first.indexCount = 3;
  first.indexData = {0, 0, 1, 0, 2, 0};
  FlverFaceSet second = first;
  second.shareDataOf = 0;
  second.firstIndex = 1;
  d.faceSets = {first, second};
  FlverVertexBuffer vb;
  vb.stride = 4;
  vb.count = 3;
  vb.data = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
  d.vertexBuffers.push_back(vb);
  d.textures.push_back({u"t.tga", u"g_Diffuse"});
  const std::vector<std::uint8_t> b = WriteFlver(d);

  EXPECT_EQ(0x20009u, U32(b, 0x08));
  EXPECT_EQ(2u, U32(b, 0x14));
  EXPECT_EQ(3u, U32(b, 0x1C));
  EXPECT_EQ(2u, U32(b, 0x50));
  const std::uint32_t materials = 0x80 + 2 * 64, bones = materials + 32, meshes = bones + 3 * 128;
  const std::uint32_t faceSets = meshes + 48, buffers = faceSets + 2 * 32, textures = buffers + 32;
  EXPECT_EQ(u"#3#Skin", Text(b, U32(b, materials)));
  EXPECT_EQ(u"Spine", Text(b, U32(b, bones + 128 + 0x0C)));
  EXPECT_EQ(1u, U32(b, U32(b, meshes + 0x1C) + 4));
  EXPECT_EQ(u"g_Diffuse", Text(b, U32(b, textures + 4)));
  const std::uint32_t data = U32(b, 0x0C);
  EXPECT_EQ(0u, data % 16);
  EXPECT_EQ(U32(b, faceSets + 0x0C), U32(b, faceSets + 32 + 0x0C));  // shared index data
  EXPECT_EQ(6u, U32(b, faceSets + 32 + 0x10));
  EXPECT_EQ(1u, U32(b, faceSets + 32 + 0x14));
  EXPECT_EQ(0, std::memcmp(vb.data.data(), &b[data + U32(b, buffers + 0x1C)], vb.data.size()));
  // The 16-byte layout up to version 0x20008: the vertex buffers follow two 16-byte face sets.
  d.version = 0x20008;
  const std::vector<std::uint8_t> old = WriteFlver(d);
  EXPECT_EQ(3u, U32(old, faceSets + 2 * 16 + 0x0C));
  EXPECT_EQ(4u, U32(old, faceSets + 2 * 16 + 0x08));
}

}  // namespace flver_writer_test
