// The model data of a FLVER file: the version gate and the name, bones and bounds,
// matrices, materials with their masks and definitions, textures with their types, and
// refusal of a damaged image.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/tests/TestSupport.h"
#include "Math/Matrix.h"
#include "Math/MatrixCompose.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Shader/MtdMan.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace flver_model_test {

using namespace NS_ZARN;
using Bytes = std::vector<std::uint8_t>;

class FlverModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(MtdMan::Create());
    ASSERT_TRUE(TexMan::Create(nullptr));
    const Bytes plain = GWTools::MtdFromText(
        "shader S.spx\ndataset\ntexmap g_Diffuse 7 0\ntexmap g_Specular 8 0\n");
    const Bytes lit = GWTools::MtdFromText(
        "shader S.spx\ndataset\nparam g_BlendMode int s32 34\nparam g_TexScrollType int s32 1\n"
        "texmap g_Diffuse 5 0\n");
    plain_ = MtdMan::GetInstance()->GetResCap(u"Plain", plain.data(), static_cast<tl_uint32>(plain.size()));
    lit_ = MtdMan::GetInstance()->GetResCap(u"Lit", lit.data(), static_cast<tl_uint32>(lit.size()));
  }
  void TearDown() override {
    MtdMan::GetInstance()->ReleaseResCap(plain_);
    MtdMan::GetInstance()->ReleaseResCap(lit_);
    TexMan::Destroy();
    MtdMan::Delete();
  }
  static GWTools::FlverDescription Model() {
    GWTools::FlverDescription d = GWTools::SampleFlver(0, 3);
    d.bones[2].flags = 1;
    d.bones[2].boxMax[0] = 100.0f;  // a flagged bone's box is not counted
    d.materials.push_back({u"#3#", u"N:\\m\\Plain.mtd", 2, 0});
    d.materials.push_back({u"#35#", u"Lit.mtd", 1, 2});
    d.materials.push_back({u"##", u"Plain", 2, 3});  // runs past the texture table
    d.materials.push_back({u"#123a", u"Unknown.mtd", 0, 0});
    for (const char16_t* t : {u"a\\t0.tga", u"t1.tga", u"t2.dds", u"t3", u"t4.tga"}) d.textures.push_back({t, u"x"});
    d.drawStateFlag = 1;
    d.drawStateValue = 9;
    return d;
  }

  MtdResCap* plain_ = nullptr;
  MtdResCap* lit_ = nullptr;
};

TEST_F(FlverModelTest, TheVersionGateTheNameAndParsingTwice) {
  GWTools::FlverDescription d = Model();
  d.version = 0x10006;
  const Bytes old = GWTools::WriteFlver(d);
  const std::string text = gwtest::PanicText([&] { FlverModel m(u"c5000", old.data(), old.size(), nullptr); });
  EXPECT_NE(std::string::npos, text.find("[model=c5000]"));
  EXPECT_NE(std::string::npos, text.find("SIB"));
  EXPECT_DEATH(
      {
        TLSetPanicMode(kTLPanicCoreDump);
        FlverModel m(u"c5000", old.data(), old.size(), nullptr);
      },
      "Model.FlverModel\\(208\\)");

  const Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"c1234_56789xyz", bytes.data(), bytes.size(), nullptr);
  EXPECT_EQ(std::u16string(u"c1234_56789"), model.GetName());
  EXPECT_EQ(std::u16string(u"FaceGen"), FlverModel().GetName());
  EXPECT_EQ(3, model.bones.recordCount);
  EXPECT_EQ(2, model.bones.boneCount);
  EXPECT_TRUE(model.drawStateFlag);
  EXPECT_EQ(9, model.drawStateValue);
  EXPECT_EQ(3u, model.drawInfo.count);
  ASSERT_TRUE(model.Parse(bytes.data(), bytes.size(), nullptr));
  EXPECT_EQ(3, model.bones.recordCount);
  EXPECT_EQ(4u, model.materials.count);
  // Each texture is held once (the second parse let the first holds go).
  EXPECT_EQ(1, TexMan::GetInstance()->FindTexture(u"t0")->GetHoldCount());
}

TEST_F(FlverModelTest, BonesMatricesAndBounds) {
  const Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  ASSERT_EQ(3, model.bindMatrices.matrixCount);
  EXPECT_EQ(MdlMtx::kModeModel, model.bindMatrices.mode);
  EXPECT_EQ(MdlMtx::kModeLocal, model.localMatrices.mode);
  Mtx34 expected;
  model.localMatrices.matrices[1].Mtx34MultiplyTo(&expected, &model.bindMatrices.matrices[0]);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_NEAR(expected.m[r][c], model.bindMatrices.matrices[1].m[r][c], 1e-6f);
  Mtx34 identity;
  model.inverseBindMatrices.matrices[2].Mtx34MultiplyTo(&identity, &model.bindMatrices.matrices[2]);
  EXPECT_NEAR(1.0f, identity.m[0][0], 1e-5f);
  EXPECT_NEAR(0.0f, identity.m[1][3], 1e-5f);

  Vec4 lo = {0, 0, 0, 1}, hi = {0, 0, 0, 1};
  model.AccumulateBounds(&lo, &hi, model.bindMatrices);
  EXPECT_LT(hi.x, 1.0f);  // the flagged bone's wide box is not counted
  EXPECT_GT(hi.y, 0.1f);  // the second bone sits 0.1 up
  FlverModel empty;
  Vec4 a = {1, 2, 3, 1}, b = {4, 5, 6, 1};
  empty.AccumulateBounds(&a, &b, model.bindMatrices);
  EXPECT_EQ(1.0f, a.x);
  EXPECT_EQ(6.0f, b.z);
}

// Every matrix the build keeps is the one formed bone by bone with the separate factors
// (scale, the three axis rotations, translation), chained to the parent and inverted, to
// the bit: bones sharing a rotation and scale, zeros of both signs, zero scales, a NaN
// angle, distinct translations and parents out of turn.
TEST_F(FlverModelTest, TheBuiltMatricesAreTheBoneByBoneFormsToTheBit) {
  GWTools::FlverDescription d = GWTools::SampleFlver(2, 40);
  for (std::size_t b = 0; b < d.bones.size(); ++b) {
    GWTools::FlverBone& bone = d.bones[b];
    const float k = static_cast<float>(b);
    bone.translation[0] = 0.01f * k;
    bone.translation[2] = b % 3 ? -0.0f : 0.0f;
    bone.rotation[0] = b % 5 == 0 ? 0.3f : 0.0f;
    bone.rotation[1] = b % 4 == 1 ? -0.0f : 0.0f;
    bone.scale[1] = b % 6 == 2 ? 2.0f : 1.0f;
    if (b % 9 == 4) bone.parent = static_cast<std::int16_t>(b / 2);
  }
  d.bones[17].rotation[2] = std::numeric_limits<float>::quiet_NaN();
  // Two leaves of zero scale, of either sign.
  d.bones[38].parent = 36;
  for (const std::size_t b : {37u, 39u}) {
    d.bones[b].rotation[0] = d.bones[b].rotation[1] = 0.0f;
    d.bones[b].rotation[2] = 0.0f;
    d.bones[b].scale[0] = b == 37 ? 0.0f : -0.0f;
  }
  const Bytes bytes = GWTools::WriteFlver(d);
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  const int n = static_cast<int>(d.bones.size());
  ASSERT_EQ(n, model.localMatrices.matrixCount);
  ASSERT_EQ(n, model.bindMatrices.matrixCount);
  ASSERT_EQ(n, model.inverseBindMatrices.matrixCount);
  auto same = [](float got, float want) {
    return std::isnan(want) ? std::isnan(got) : std::bit_cast<std::uint32_t>(got) == std::bit_cast<std::uint32_t>(want);
  };
  std::vector<Mtx34> bind(n);
  for (int i = 0; i < n; ++i) {
    const GWTools::FlverBone& bone = d.bones[i];
    Mtx34 rx, rz, ry, xz, r, sc, rs, tr, local;
    Mtx34RotationX(&rx, bone.rotation[0]);
    Mtx34RotationZ(&rz, bone.rotation[2]);
    Mtx34RotationY(&ry, bone.rotation[1]);
    rx.Mtx34MultiplyTo(&xz, &rz);
    xz.Mtx34MultiplyTo(&r, &ry);
    Mtx34Scale(&sc, bone.scale[0], bone.scale[1], bone.scale[2]);
    sc.Mtx34MultiplyTo(&rs, &r);
    Mtx34Translation(&tr, bone.translation[0], bone.translation[1], bone.translation[2]);
    rs.Mtx34MultiplyTo(&local, &tr);
    if (bone.parent >= 0) {
      local.Mtx34MultiplyTo(&bind[i], &bind[bone.parent]);
    } else {
      bind[i] = local;
    }
    Mtx34 inverse;
    Vec4 det;
    bind[i].Mtx34Inverse(&inverse, &det);
    for (int row = 0; row < 3; ++row) {
      for (int c = 0; c < 4; ++c) {
        ASSERT_TRUE(same(model.localMatrices.matrices[i].m[row][c], local.m[row][c])) << "local " << i << " [" << row << "][" << c << "]";
        ASSERT_TRUE(same(model.bindMatrices.matrices[i].m[row][c], bind[i].m[row][c])) << "bind " << i << " [" << row << "][" << c << "]";
        ASSERT_TRUE(same(model.inverseBindMatrices.matrices[i].m[row][c], inverse.m[row][c]))
            << "inverse " << i << " [" << row << "][" << c << "]";
      }
    }
  }
}

TEST_F(FlverModelTest, MaterialsAndTextures) {
  const Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  const MdlMat& m = model.materials;
  ASSERT_EQ(4u, m.count);
  const struct {
    std::uint32_t mask32;
    std::uint16_t mask16;
  } masks[] = {{8, 0}, {0, 8}, {1, 0}, {~0u, 0xFFFF}};
  for (std::uint32_t i = 0; i < 4; ++i) {
    EXPECT_EQ(masks[i].mask32, m.entries[i].mask32) << i;
    EXPECT_EQ(masks[i].mask16, m.GetMeshMask16(i)) << i;
  }
  EXPECT_EQ(&plain_->GetParam(), m.entries[0].param);
  EXPECT_EQ(&plain_->GetParam(), m.entries[2].param);  // a path without directory or extension
  EXPECT_EQ(nullptr, m.entries[3].param);
  EXPECT_EQ(0u, m.entries[0].flags & 0x40);
  EXPECT_EQ(0x40u, m.entries[1].flags & 0x40);  // blend mode 34 has bit 5
  EXPECT_EQ(2u, m.GetTextureCount(0));
  EXPECT_TRUE(model.hasScrollingMaterial);

  const MdlTex& t = model.textures;
  ASSERT_EQ(5u, t.count);
  const std::int16_t types[] = {7, 8, 5, 7, 8};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(types[i], t.entries[i].type) << i;
  EXPECT_EQ(TexMan::GetInstance()->FindTexture(u"t3"), t.entries[3].capsule);
  EXPECT_EQ(1u, t.entries[0].flags & 1);
  // The file's texture list stays as base names, whatever the entries hold later.
  const std::u16string names[] = {u"t0", u"t1", u"t2", u"t3", u"t4"};
  for (std::uint32_t i = 0; i < 5; ++i) EXPECT_EQ(names[i], std::u16string(t.GetFileTextureName(i))) << i;
  EXPECT_EQ(nullptr, t.GetFileTextureName(5));

  // A material that claims nothing leaves its textures at -1; a range past the table
  // sets only the entries inside it.
  GWTools::FlverDescription d = Model();
  d.materials.resize(1);
  d.materials[0].firstTexture = 4;
  const Bytes other = GWTools::WriteFlver(d);
  FlverModel second(u"n", other.data(), other.size(), nullptr);
  EXPECT_EQ(-1, second.textures.entries[0].type);
  EXPECT_EQ(7, second.textures.entries[4].type);
}

// Materials in a row that name one definition (by other paths, or one missing) each get
// it; the definition after them is looked up on its own.
TEST_F(FlverModelTest, MaterialsSharingADefinition) {
  GWTools::FlverDescription d = GWTools::SampleFlver(0, 1);
  const struct {
    const char16_t* path;
    const MtdParam* param;
  } cases[] = {{u"N:\\a\\Lit.mtd", &lit_->GetParam()}, {u"Z:/b/Lit.x", &lit_->GetParam()}, {u"Lit", &lit_->GetParam()},
               {u"Plain.mtd", &plain_->GetParam()},     {u"Missing.mtd", nullptr},           {u"Missing", nullptr},
               {u"Lit.mtd", &lit_->GetParam()},         {u"lit.mtd", &lit_->GetParam()}};
  for (const auto& c : cases) d.materials.push_back({u"m", c.path, 0, 0});
  const Bytes bytes = GWTools::WriteFlver(d);
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  ASSERT_EQ(std::size(cases), model.materials.count);
  for (std::uint32_t i = 0; i < model.materials.count; ++i) EXPECT_EQ(cases[i].param, model.materials.entries[i].param) << i;
}

// Each texture's base name is cut straight into the model's name list: a path longer
// than the name buffer is cut to 259 units, an empty path gives an empty name, and no
// name runs into the next.
TEST_F(FlverModelTest, TextureBaseNamesOfEveryFormKeepTheirPlace) {
  GWTools::FlverDescription d = Model();
  d.textures.clear();
  const std::u16string longName(300, u'q');
  const struct {
    std::u16string path, name;
  } cases[] = {{u"", u""},
               {u"x", u"x"},
               {u"dir/a.b.c", u"a"},
               {u"N:\\deep\\dir\\..\\name.tga", u"name"},
               {u"dir\\", u""},
               {u".tga", u""},
               {longName, longName.substr(0, 259)},
               {u"a\\" + longName + u".tga", longName.substr(0, 259)},
               {u"last.dds", u"last"}};
  std::vector<std::pair<std::u16string, std::u16string>> all;
  for (const auto& c : cases) all.emplace_back(c.path, c.name);
  // Separators and dots on every side of the eight-unit groups.
  for (std::size_t length = 1; length <= 27; ++length) {
    for (std::size_t mark = 0; mark < length; mark += 3) {
      std::u16string path(length, u'k');
      path[mark] = mark % 2 ? u'/' : u'\\';
      const std::size_t dot = (mark + length) / 2;
      if (dot > mark && dot < length) path[dot] = u'.';
      std::u16string name = path.substr(path.find_last_of(u"/\\") + 1);
      name = name.substr(0, name.find(u'.'));
      all.emplace_back(path, name);
    }
  }
  for (const auto& c : all) d.textures.push_back({c.first, u"x"});
  const Bytes bytes = GWTools::WriteFlver(d);
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  ASSERT_EQ(all.size(), model.textures.count);
  for (std::uint32_t i = 0; i < all.size(); ++i) {
    EXPECT_EQ(all[i].second, std::u16string(model.textures.GetFileTextureName(i))) << i;
  }
}

TEST_F(FlverModelTest, TexturesAreReplacedByNameOrByAnEntity) {
  const Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  MdlTex& t = model.textures;
  EXPECT_FALSE(t.ReplaceTextureByName(0, u"never_loaded"));
  EXPECT_EQ(TexMan::GetInstance()->FindTexture(u"t0"), t.entries[0].capsule);
  EXPECT_FALSE(t.ReplaceTextureByName(9, u"t1"));
  ASSERT_TRUE(t.ReplaceTextureByName(0, u"t1"));
  EXPECT_EQ(TexMan::GetInstance()->FindTexture(u"t1"), t.entries[0].capsule);
  EXPECT_EQ(2, t.entries[0].capsule->GetHoldCount());
  EXPECT_EQ(nullptr, TexMan::GetInstance()->FindTexture(u"t0"));  // its only hold went
  t.SetTextureEntity(1, nullptr);
  EXPECT_EQ(0u, t.entries[1].flags & 1);
  EXPECT_EQ(std::u16string(u"t0"), std::u16string(t.GetFileTextureName(0)));
  EXPECT_EQ(std::u16string(u"t1"), std::u16string(t.GetFileTextureName(1)));
  EXPECT_EQ(1, TexMan::GetInstance()->FindTexture(u"t1")->GetHoldCount());
}

TEST_F(FlverModelTest, ADamagedImageBuildsNothing) {
  Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  ASSERT_EQ(3, model.bones.recordCount);
  bytes.resize(bytes.size() / 2);
  EXPECT_FALSE(model.Parse(bytes.data(), bytes.size(), nullptr));
  EXPECT_EQ(0, model.bones.recordCount);
  EXPECT_EQ(0, model.bindMatrices.matrixCount);
  EXPECT_EQ(0u, model.materials.count);
  EXPECT_EQ(0u, model.textures.count);
  EXPECT_EQ(nullptr, TexMan::GetInstance()->FindTexture(u"t0"));  // its holds went with the tables
}

TEST_F(FlverModelTest, TheBodyShapeTableFillsTheDrawWords) {
  const Bytes bytes = GWTools::WriteFlver(Model());
  FlverModel model(u"m", bytes.data(), bytes.size(), nullptr);
  const std::uint8_t wrong[8] = {};
  EXPECT_FALSE(model.ApplyBoneShapeInfo(wrong, 2));
  EXPECT_EQ(0u, model.drawInfo.flags);
  // Bone 0: axes x and z, value 2; bone 1: no axis (index 15); bone 2: value 6 (too big).
  const std::uint8_t table[12] = {110, 90, 0x5 | 2 << 3, 0, 100, 100, 0 | 1 << 3, 0, 0, 255, 0x2 | 6 << 3, 0};
  ASSERT_TRUE(model.ApplyBoneShapeInfo(table, 3));
  EXPECT_EQ(4u, model.drawInfo.flags & 4u);
  EXPECT_EQ((0xF6u << 16) | (10u << 8) | (0x5u << 1 | 2u << 4), model.drawInfo.words[0]);
  EXPECT_EQ(15u << 4, model.drawInfo.words[1]);
  EXPECT_EQ((155u << 16) | (156u << 8) | (0x2u << 1 | 15u << 4), model.drawInfo.words[2]);
}

TEST_F(FlverModelTest, TheCapsuleMakesItsModelAndRefusesADamagedOrForeignFile) {
  ASSERT_TRUE(FlverMan::Create());
  static const FlverModelMaker kMaker = {
      [](const tl_wchar* name, const void* bytes, tl_uint32 size) { return FlverModel::MakeChecked(name, bytes, size); },
      &FlverModel::Delete,
      [](const FlverModel* m, tl_uint32 index) { return m->textures.GetFileTextureName(index); }};
  FlverMan::SetModelMaker(&kMaker);
  FlverMan* man = FlverMan::GetInstance();
  const Bytes good = GWTools::WriteFlver(Model());
  FlverResCap* model = man->LoadFlver(u"c1234", good.data(), static_cast<tl_uint32>(good.size()));
  ASSERT_NE(nullptr, model);
  ASSERT_NE(nullptr, model->GetModel());
  EXPECT_EQ(3, model->GetModel()->bones.recordCount);
  EXPECT_EQ(std::u16string(u"c1234"), model->GetModel()->GetName());
  ASSERT_NE(nullptr, model->GetTextureName(4));  // the file's texture list, through the capsule
  EXPECT_EQ(std::u16string(u"t4"), std::u16string(model->GetTextureName(4)));
  EXPECT_EQ(nullptr, model->GetTextureName(5));

  // An old version and a cut file end their own load: no panic, no model.
  GWTools::FlverDescription d = Model();
  d.version = 0x10006;
  const Bytes old = GWTools::WriteFlver(d);
  Bytes cut = good;
  cut.resize(cut.size() / 2);
  FlverResCap* refused[2] = {};
  EXPECT_EQ(gwtest::kNoPanic, gwtest::PanicText([&] {
              refused[0] = man->LoadFlver(u"old", old.data(), static_cast<tl_uint32>(old.size()));
              refused[1] = man->LoadFlver(u"cut", cut.data(), static_cast<tl_uint32>(cut.size()));
            }));
  for (FlverResCap* r : refused) {
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(nullptr, r->GetModel());
    EXPECT_EQ(nullptr, r->GetTextureName(0));
    man->ReleaseFlver(r);
  }
  man->ReleaseFlver(model);
  EXPECT_EQ(nullptr, TexMan::GetInstance()->FindTexture(u"t0"));  // the model's holds went with it
  FlverMan::SetModelMaker(nullptr);
  FlverMan::Destroy();
}

}  // namespace flver_model_test
