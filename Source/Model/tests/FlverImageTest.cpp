// The checked view of a FLVER image: what tools/flverwrite writes reads back field by
// field; the version gate; and every kind of damage is refused before anything is read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/Model/FlverImage.h"
#include "tools/flverwrite/FlverWriter.h"

namespace flver_image_test {

using namespace NS_ZARN;
using Bytes = std::vector<std::uint8_t>;

GWTools::FlverDescription Sample() {
  GWTools::FlverDescription d = GWTools::SampleFlver(2, 3);
  d.bones[2].flags = 1;
  d.bones[1].boxMax[1] = 2.5f;
  GWTools::FlverDummy dummy;
  dummy.id = 7;
  dummy.parent = 2;
  dummy.word = 0xABCD;
  dummy.forward[0] = 3.0f;
  d.dummies.push_back(dummy);
  d.faceSets[1].shareDataOf = 0;
  d.faceSets[1].firstIndex = 1;
  d.faceSets[1].indexCount = 2;
  d.vertexBuffers[1].dataSize = 0;
  return d;
}

std::u16string Name(const FlverImage& image, tl_uint32 offset) {
  std::u16string s;
  for (tl_uint32 k = 0; k < image.GetStringLength(offset); ++k) s.push_back(image.GetStringUnit(offset, k));
  return s;
}

void PutU32(Bytes* b, std::uint32_t at, std::uint32_t v) {
  for (int i = 0; i < 4; ++i) (*b)[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}
std::uint32_t GetU32(const Bytes& b, std::uint32_t at) {
  std::uint32_t v = 0;
  for (int i = 0; i < 4; ++i) v |= static_cast<std::uint32_t>(b[at + i]) << (8 * i);
  return v;
}

TEST(FlverImage, AWrittenModelReadsBackFieldByField) {
  const GWTools::FlverDescription d = Sample();
  const Bytes bytes = GWTools::WriteFlver(d);
  const FlverImage image(bytes.data(), bytes.size());
  ASSERT_TRUE(image.Check());
  EXPECT_EQ(0x20009u, image.GetVersion());
  EXPECT_EQ(32u, image.GetFaceSetSize());
  ASSERT_EQ(3u, image.GetBoneCount());
  const FlverBoneRecord bone = image.GetBone(1);
  EXPECT_EQ(d.bones[1].name, Name(image, bone.name));
  EXPECT_EQ(0, bone.parent);
  EXPECT_EQ(2, bone.firstChild);
  EXPECT_EQ(2.5f, bone.boxMax.y);
  EXPECT_EQ(0.1f, bone.translation.y);
  EXPECT_EQ(1u, image.GetBone(2).flags);
  const FlverMaterialRecord material = image.GetMaterial(1);
  EXPECT_EQ(u"#1#Body", Name(image, material.name));
  EXPECT_EQ(d.materials[1].mtdPath, Name(image, material.mtdPath));
  EXPECT_EQ(1u, material.firstTexture);
  const FlverDummyRecord dummy = image.GetDummy(0);
  EXPECT_EQ(7, dummy.id);
  EXPECT_EQ(2, dummy.parent);
  EXPECT_EQ(0xABCDu, dummy.word);
  EXPECT_EQ(3.0f, dummy.forward.x);
  const FlverMeshRecord mesh = image.GetMesh(1);
  EXPECT_EQ(1u, mesh.material);
  EXPECT_EQ(3u, mesh.boneCount);
  EXPECT_EQ(2u, image.GetMeshBone(mesh, 1));
  tl_int16 meshBones[3] = {-1, -1, -1};
  image.GetMeshBones(mesh, 3, meshBones);
  for (tl_uint32 k = 0; k < 3; ++k) EXPECT_EQ(static_cast<tl_int16>(image.GetMeshBone(mesh, k)), meshBones[k]);
  EXPECT_EQ(1u, image.GetMeshFaceSet(mesh, 0));
  const FlverFaceSetRecord shared = image.GetFaceSet(1);
  EXPECT_EQ(image.GetFaceSet(0).indexData, shared.indexData);
  EXPECT_EQ(1u, shared.firstIndex);
  EXPECT_EQ(6u, shared.indexBytes);
  const FlverVertexBufferRecord vb = image.GetVertexBuffer(1);
  EXPECT_EQ(36u, vb.dataSize);  // 0 in the file: stride x count
  EXPECT_EQ(u"g_Diffuse", Name(image, image.GetTexture(0).type));
}

// A record or string the image's end cuts reads its fields inside as they stand and zeros
// past the end (the plain reads serve only what lies wholly inside); the same names read
// whole from the uncut image.
TEST(FlverImage, RecordsAndStringsCutByTheImageEndReadZerosPastIt) {
  const Bytes whole = GWTools::WriteFlver(Sample());
  const FlverImage full(whole.data(), whole.size());
  ASSERT_TRUE(full.Check());
  const tl_uint32 bone = full.GetTableOffset(2) + 128;  // bone 1
  const FlverBoneRecord expected = full.GetBone(1);
  EXPECT_EQ(expected.name, full.GetBoneName(1));
  // Cut inside bone 1: after its name offset, then in the middle of its rotation's y.
  for (const tl_uint32 cut : {bone + 0x10, bone + 0x16}) {
    SCOPED_TRACE(cut);
    const FlverImage image(whole.data(), cut);
    const FlverBoneRecord b = image.GetBone(1);
    EXPECT_EQ(expected.translation.y, b.translation.y);
    EXPECT_EQ(expected.name, b.name);
    EXPECT_EQ(expected.name, image.GetBoneName(1));
    EXPECT_EQ(0.0f, b.rotation.z);
    EXPECT_EQ(0, b.parent);
    EXPECT_EQ(0.0f, b.boxMax.y);
  }
  // A mesh's bone table cut one byte into its second entry: the rest reads as zeros.
  const FlverMeshRecord mesh = full.GetMesh(1);
  ASSERT_GE(mesh.boneCount, 2u);
  const FlverImage cutBones(whole.data(), mesh.bones + 5);
  tl_int16 bones[2] = {-1, -1};
  cutBones.GetMeshBones(mesh, 2, bones);
  EXPECT_EQ(static_cast<tl_int16>(full.GetMeshBone(mesh, 0)), bones[0]);
  EXPECT_EQ(static_cast<tl_int16>(cutBones.GetMeshBone(mesh, 1)), bones[1]);
  // A string cut after k bytes of its units: k / 2 whole units, and the odd byte as a unit.
  const tl_uint32 name = expected.name;
  const tl_uint32 length = full.GetStringLength(name);
  ASSERT_GT(length, 2u);
  ASSERT_NE(nullptr, full.GetStringBytes(name, length));
  EXPECT_EQ(full.GetStringUnit(name, 1), FlverImage::UnitAt(full.GetStringBytes(name, length), 1));
  for (const tl_uint32 bytes : {4u, 5u}) {
    SCOPED_TRACE(bytes);
    const FlverImage image(whole.data(), name + bytes);
    const tl_uint32 units = image.GetStringLength(name);
    EXPECT_EQ(bytes / 2 + bytes % 2, units);
    EXPECT_NE(nullptr, image.GetStringBytes(name, bytes / 2));
    EXPECT_EQ(nullptr, image.GetStringBytes(name, bytes / 2 + 1));
    for (tl_uint32 k = 0; k < bytes / 2; ++k) EXPECT_EQ(full.GetStringUnit(name, k), image.GetStringUnit(name, k));
  }
}

TEST(FlverImage, TheVersionGateAndTheFaceSetLayouts) {
  GWTools::FlverDescription d = Sample();
  for (const auto& [version, size] : {std::pair{0x10007u, 16u}, {0x20008u, 16u}, {0x20009u, 32u}}) {
    d.version = version;
    d.faceSets[1].shareDataOf = -1;
    const Bytes bytes = GWTools::WriteFlver(d);
    const FlverImage image(bytes.data(), bytes.size());
    EXPECT_EQ(size, image.GetFaceSetSize()) << version;
    EXPECT_TRUE(image.Check()) << version;
    EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] { FlverCheckVersion(image, u"c0000"); }));
  }
  d.version = 0x10006;
  const Bytes old = GWTools::WriteFlver(d);
  const FlverImage image(old.data(), old.size());
  const std::string text = gwtest::PanicText([&] { FlverCheckVersion(image, u"c1234_abcdefgh"); });
  EXPECT_EQ("<#REPORT[user=gd][model=c1234_abcde]>サポートしていない古い形式のモデルデータです.SIBを再変換してください", text);
}

TEST(FlverImage, DamageIsRefusedBeforeAnythingIsRead) {
  const GWTools::FlverDescription base = Sample();
  const Bytes good = GWTools::WriteFlver(base);
  const FlverImage ref(good.data(), good.size());
  const std::uint32_t bones = ref.GetTableOffset(2), meshes = ref.GetTableOffset(3);
  const std::uint32_t faceSets = ref.GetTableOffset(4), buffers = ref.GetTableOffset(5);
  const struct {
    const char* what;
    std::function<void(Bytes*)> damage;
  } cases[] = {
      {"truncated header", [](Bytes* b) { b->resize(0x40); }},
      {"tables past the end", [](Bytes* b) { PutU32(b, 0x1C, 0x10000); }},
      {"data area past the end", [](Bytes* b) { PutU32(b, 0x0C, static_cast<std::uint32_t>(b->size()) + 1); }},
      {"bone name past the end", [&](Bytes* b) { PutU32(b, bones + 0x0C, static_cast<std::uint32_t>(b->size()) - 1); }},
      {"parent after its child", [&](Bytes* b) { (*b)[bones + 128 + 0x1C] = 2; }},
      {"mesh material", [&](Bytes* b) { PutU32(b, meshes + 0x04, 2); }},
      {"mesh bone", [&](Bytes* b) { PutU32(b, GetU32(*b, meshes + 0x1C), 3); }},
      {"mesh bone, the last the mesh names", [&](Bytes* b) { PutU32(b, GetU32(*b, meshes + 48 + 0x1C) + 8, 0xFFFF); }},
      {"mesh face set", [&](Bytes* b) { PutU32(b, GetU32(*b, meshes + 0x24), 2); }},
      {"mesh vertex buffer", [&](Bytes* b) { PutU32(b, GetU32(*b, meshes + 0x2C), 9); }},
      {"mesh table past the end", [&](Bytes* b) { PutU32(b, meshes + 0x20, 0x40000000); }},
      {"face-set data past the end", [&](Bytes* b) { PutU32(b, faceSets + 0x10, 0x100000); }},
      {"face set drawing past its data", [&](Bytes* b) { PutU32(b, faceSets + 32 + 0x14, 3); }},
      {"vertex data past the end", [&](Bytes* b) { PutU32(b, buffers + 0x18, 0x7FFFFFFF); }},
      {"vertex count overflowing", [&](Bytes* b) {
         PutU32(b, buffers + 32 + 0x08, 0xFFFFFFFF);
         PutU32(b, buffers + 32 + 0x0C, 0xFFFFFFFF);
       }},
      {"dummy bone", [&](Bytes* b) { (*b)[0x80 + 0x1E] = 5; }},
      {"unterminated string", [&](Bytes* b) {
         const std::uint32_t at = static_cast<std::uint32_t>(b->size());
         b->insert(b->end(), {'x', 0, 'x', 0});
         PutU32(b, ref.GetTableOffset(7) + 32 + 4, at);  // the second texture's type
       }},
  };
  for (const auto& c : cases) {
    Bytes bytes = good;
    c.damage(&bytes);
    const FlverImage image(bytes.data(), bytes.size());
    EXPECT_FALSE(image.Check()) << c.what;
  }
  // A vertex buffer whose data word is not an offset (flags bit 28) is not checked as one.
  Bytes raw = good;
  PutU32(&raw, buffers + 0x1C, 0xFFFFFFF0);
  EXPECT_FALSE(FlverImage(raw.data(), raw.size()).Check());
  PutU32(&raw, buffers, 0x10000000);
  EXPECT_TRUE(FlverImage(raw.data(), raw.size()).Check());
  EXPECT_FALSE(FlverImage(nullptr, 100).Check());
}

TEST(FlverImage, MaterialNamesGiveTheirMeshMasks) {
  const struct {
    const char16_t* name;
    std::uint32_t mask32;
    std::uint16_t mask16;
  } cases[] = {{u"#3#", 8, 0},          {u"#35#", 0, 8},          {u"##Body", 1, 0},     {u"#4x#", 16, 0},
               {u"#50#", 0, 0},         {u"#123a", ~0u, 0xFFFF},  {u"Skin", ~0u, 0xFFFF}, {u"#31#", 0x80000000u, 0},
               {u"#", ~0u, 0xFFFF},     {u"#7", ~0u, 0xFFFF}};
  GWTools::FlverDescription d;
  for (const auto& c : cases) d.materials.push_back({c.name, u"m.mtd", 0, 0});
  const Bytes bytes = GWTools::WriteFlver(d);
  const FlverImage image(bytes.data(), bytes.size());
  ASSERT_TRUE(image.Check());
  for (std::uint32_t i = 0; i < d.materials.size(); ++i) {
    const FlverMeshMasks m = FlverMaterialMeshMasks(image, image.GetMaterial(i).name);
    EXPECT_EQ(cases[i].mask32, m.mask32) << i;
    EXPECT_EQ(cases[i].mask16, m.mask16) << i;
  }
  EXPECT_EQ(~0u, FlverMaterialMeshMasks(image, 0).mask32);  // no name
}

}  // namespace flver_image_test
