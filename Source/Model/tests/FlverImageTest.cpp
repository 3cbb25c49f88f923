// The checked view of a FLVER image: what tools/flverwrite writes reads back field by
// field; the version gate; and every kind of damage is refused before anything is read.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Source/Model/FlverImage.h"
#include "tools/flverwrite/FlverHumanoid.h"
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

// A mesh's bone table is looked at in groups and a tail: a bad entry anywhere in it is
// refused, only the low half of an entry names the bone (whatever its high half), and a
// model without bones refuses any mesh that names one. The low halves read back as they
// stand, the high half dropped and bit 15 the sign.
TEST(FlverImage, EveryEntryOfAMeshsBoneTableCounts) {
  GWTools::FlverDescription d = GWTools::SampleFlver(2, 40);
  const Bytes good = GWTools::WriteFlver(d);
  const FlverImage ref(good.data(), good.size());
  ASSERT_TRUE(ref.Check());
  const FlverMeshRecord mesh = ref.GetMesh(1);
  ASSERT_EQ(38u, mesh.boneCount);
  const struct {
    std::uint32_t entry;
    std::uint32_t value;
    bool accepted;
  } cases[] = {{0, 40, false},          {3, 40, false},          {4, 0xFFFF, false},      {35, 41, false},
               {36, 0x8000, false},     {37, 40, false},         {0, 0x00010027, true},   {21, 0xFFFF0000, true},
               {37, 0x7FFF0027, true},  {36, 39, true}};
  for (const auto& c : cases) {
    Bytes bytes = good;
    PutU32(&bytes, mesh.bones + 4 * c.entry, c.value);
    const FlverImage image(bytes.data(), bytes.size());
    EXPECT_EQ(c.accepted, image.Check()) << c.entry << " " << c.value;
  }
  // Past the 38 the table may hold, nothing is looked at.
  d.meshes[1].boneIndices.push_back(0xFFFF);
  const Bytes longer = GWTools::WriteFlver(d);
  EXPECT_TRUE(FlverImage(longer.data(), longer.size()).Check());

  Bytes mixed = good;
  const std::uint32_t values[] = {0x7FFF, 0x8000, 0xFFFF, 0x12340005, 0x0000FFFE, 1, 0xABCD8001};
  for (std::uint32_t k = 0; k < mesh.boneCount; ++k) PutU32(&mixed, mesh.bones + 4 * k, values[k % 7] + k);
  const FlverImage image(mixed.data(), mixed.size());
  for (const std::uint32_t count : {38u, 17u, 8u, 7u}) {
    std::vector<tl_int16> out(count + 1, 0x5A5A);
    image.GetMeshBones(mesh, count, out.data());
    for (std::uint32_t k = 0; k < count; ++k) {
      EXPECT_EQ(static_cast<tl_int16>((values[k % 7] + k) & 0xFFFF), out[k]) << count << " " << k;
    }
    EXPECT_EQ(0x5A5A, out[count]) << count;
  }

  GWTools::FlverDescription none = GWTools::SampleFlver(1, 0);
  none.meshes[0].boneIndices = {0};
  const Bytes boneless = GWTools::WriteFlver(none);
  EXPECT_FALSE(FlverImage(boneless.data(), boneless.size()).Check());
  none.meshes[0].boneIndices.clear();
  const Bytes plain = GWTools::WriteFlver(none);
  EXPECT_TRUE(FlverImage(plain.data(), plain.size()).Check());
}

// The sample characters' skinned humanoid passes the check; the same model with a mesh
// palette entry past its bones, or a vertex buffer shorter than its count of vertices of
// its stride, is refused before anything is read. (A vertex's own blend index past the
// palette draws that vertex with no bone's share; a material's texture that no pack holds
// is held as the invalid texture: neither is the image's to refuse.)
TEST(FlverImage, TheSkinnedHumanoidIsAcceptedAndItsDamageRefused) {
  GWTools::HumanoidLook look;
  look.skinTexture = u"skin";
  look.clothTexture = u"cloth";
  look.legTexture = u"legs";
  const GWTools::FlverDescription base = GWTools::HumanoidFlver(look);
  const Bytes good = GWTools::WriteFlver(base);
  ASSERT_TRUE(FlverImage(good.data(), good.size()).Check());
  const std::uint32_t bones = static_cast<std::uint32_t>(base.bones.size());
  const struct {
    const char* what;
    std::function<void(GWTools::FlverDescription&)> damage;
  } cases[] = {
      {"a palette entry past the bones", [&](GWTools::FlverDescription& d) { d.meshes[1].boneIndices[3] = bones; }},
      {"the last palette entry past the bones",
       [&](GWTools::FlverDescription& d) { d.meshes[2].boneIndices.back() = bones + 7; }},
      {"one vertex more than the data holds", [](GWTools::FlverDescription& d) { d.vertexBuffers[2].count += 1; }},
      {"a stride wider than the data holds", [](GWTools::FlverDescription& d) { d.vertexBuffers[2].stride += 4; }},
      {"a data size word past the data", [](GWTools::FlverDescription& d) {
         d.vertexBuffers[1].dataSize = static_cast<std::uint32_t>(d.vertexBuffers[1].data.size()) * 4;
       }},
  };
  for (const auto& c : cases) {
    GWTools::FlverDescription d = base;
    c.damage(d);
    const Bytes bytes = GWTools::WriteFlver(d);
    EXPECT_FALSE(FlverImage(bytes.data(), bytes.size()).Check()) << c.what;
  }
}

// Names of every length up to a few blocks of units, at an even and an odd offset, at the
// very end of the image: terminated they are accepted with their length; unterminated they
// are refused, and their length runs to the end (the units past it read as zeros).
TEST(FlverImage, NamesOfEveryLengthEndWhereTheirTerminatorIs) {
  const Bytes good = GWTools::WriteFlver(Sample());
  const FlverImage ref(good.data(), good.size());
  const std::uint32_t typeField = ref.GetTableOffset(7) + 32 + 4;  // the second texture's type
  for (std::uint32_t pad = 0; pad < 2; ++pad) {
    for (std::uint32_t length = 0; length <= 20; ++length) {
      for (const bool terminated : {true, false}) {
        SCOPED_TRACE(testing::Message() << "pad " << pad << " length " << length << " terminated " << terminated);
        Bytes bytes = good;
        bytes.insert(bytes.end(), pad, 0xEE);
        const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
        for (std::uint32_t k = 0; k < length; ++k) bytes.insert(bytes.end(), {static_cast<std::uint8_t>('a' + k), 0});
        if (terminated) bytes.insert(bytes.end(), {0, 0});
        PutU32(&bytes, typeField, at);
        const FlverImage image(bytes.data(), bytes.size());
        EXPECT_EQ(terminated, image.Check());
        EXPECT_EQ(length, image.GetStringLength(at));
        for (std::uint32_t k = 0; k < length; ++k) EXPECT_EQ(u'a' + k, image.GetStringUnit(at, k));
      }
    }
  }
}

// A passed check keeps the length of every bone name, material definition path and
// texture path it measured, the same as measuring them again: names of every length, at
// even and odd offsets, at the very end of the image, and the offset 0 (no name).
TEST(FlverImage, ThePassedCheckKeepsTheLengthsOfTheNamesItMeasured) {
  const Bytes good = GWTools::WriteFlver(Sample());
  const FlverImage ref(good.data(), good.size());
  const std::uint32_t fields[] = {ref.GetTableOffset(2) + 128 * 1 + 0x0C,  // the second bone's name
                                  ref.GetTableOffset(1) + 32 * 1 + 0x04,   // the second material's path
                                  ref.GetTableOffset(7) + 32 * 1};         // the second texture's path
  const auto kept = [](const FlverNameLengths& lengths, int kind) {
    return kind == 0 ? lengths.boneNames[1] : kind == 1 ? lengths.materialPaths[1] : lengths.texturePaths[1];
  };
  for (int kind = 0; kind < 3; ++kind) {
    for (std::uint32_t pad = 0; pad < 2; ++pad) {
      for (std::uint32_t length = 0; length <= 20; ++length) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << " pad " << pad << " length " << length);
        Bytes bytes = good;
        bytes.insert(bytes.end(), pad, 0xEE);
        const std::uint32_t at = static_cast<std::uint32_t>(bytes.size());
        for (std::uint32_t k = 0; k < length; ++k) bytes.insert(bytes.end(), {static_cast<std::uint8_t>('a' + k), 0});
        bytes.insert(bytes.end(), {0, 0});
        PutU32(&bytes, fields[kind], length == 20 ? 0 : at);
        const FlverImage image(bytes.data(), bytes.size());
        FlverNameLengths lengths;
        ASSERT_TRUE(image.Check(&lengths));
        EXPECT_EQ(length == 20 ? 0u : length, kept(lengths, kind));
        for (std::uint32_t i = 0; i < image.GetBoneCount(); ++i) {
          EXPECT_EQ(image.GetStringLength(image.GetBoneName(i)), lengths.boneNames[i]) << "bone " << i;
        }
        for (std::uint32_t i = 0; i < image.GetMaterialCount(); ++i) {
          EXPECT_EQ(image.GetStringLength(image.GetMaterial(i).mtdPath), lengths.materialPaths[i]) << "material " << i;
        }
        for (std::uint32_t i = 0; i < image.GetTextureCount(); ++i) {
          EXPECT_EQ(image.GetStringLength(image.GetTexture(i).path), lengths.texturePaths[i]) << "texture " << i;
        }
      }
    }
  }
}

// The placement reader gives the bone record's own translation, rotation and scale, also
// for a record cut by the image end (the bytes past it read as zeros).
TEST(FlverImage, TheBonePlacementIsTheRecordsOwn) {
  GWTools::FlverDescription d = Sample();
  for (std::size_t b = 0; b < d.bones.size(); ++b) {
    for (int k = 0; k < 3; ++k) {
      d.bones[b].translation[k] = 1.5f * static_cast<float>(b + 1) + static_cast<float>(k);
      d.bones[b].rotation[k] = -0.25f * static_cast<float>(k + 1);
      d.bones[b].scale[k] = 2.0f + static_cast<float>(k);
    }
  }
  const Bytes whole = GWTools::WriteFlver(d);
  const FlverImage full(whole.data(), whole.size());
  const std::uint32_t bone1 = full.GetTableOffset(2) + 128;
  for (const std::size_t size : {whole.size(), std::size_t{bone1 + 0x26}, std::size_t{bone1 + 0x12}}) {
    const FlverImage image(whole.data(), size);
    for (tl_uint32 i = 0; i < 2; ++i) {
      SCOPED_TRACE(testing::Message() << "size " << size << " bone " << i);
      const FlverBoneRecord r = image.GetBone(i);
      const FlverBoneTransform t = image.GetBoneTransform(i);
      const FlverVec3 pairs[][2] = {{r.translation, t.translation}, {r.rotation, t.rotation}, {r.scale, t.scale}};
      for (const auto& p : pairs) {
        EXPECT_EQ(p[0].x, p[1].x);
        EXPECT_EQ(p[0].y, p[1].y);
        EXPECT_EQ(p[0].z, p[1].z);
      }
    }
  }
  EXPECT_EQ(d.bones[1].scale[2], full.GetBoneTransform(1).scale.z);
  EXPECT_EQ(0.0f, FlverImage(whole.data(), bone1 + 0x26).GetBoneTransform(1).scale.z);
}

}  // namespace flver_image_test
