// The sample's ghost looks: the ghost-parameter materials carry the values a ghost look is
// drawn from, and the sample's character materials take other shader sets when drawn with
// the ghost shader variant than when drawn plainly (so a phantom runs the ghost program).
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "Source/Shader/MtdParam.h"
#include "Source/Shader/ShaderConstantGhost.h"
#include "Source/Shader/ShaderMan.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/SampleGhostLooks.h"

namespace sample_ghost_looks_test {

using gwtools::Bnd3Entry;
using NS_ZARN::MtdParam;

// A shader manager that knows the sample's model shader and answers slot k with handle k.
class Shaders : public NS_ZARN::MaterialShaderSource {
 public:
  tl_uint32 FindShaderBase(const tl_wchar* name) const override {
    return std::u16string(name) == u"ZARN_Phn_ColDif" ? 290u : 0u;
  }
  tl_uint32 UseShaderSet(tl_uint32 index) override { return index; }
};

class SampleGhostLooksTest : public ::testing::Test {
 protected:
  void SetUp() override { MtdParam::SetShaderSource(&shaders_); }
  void TearDown() override { MtdParam::SetShaderSource(nullptr); }
  static void Load(MtdParam* p, const Bnd3Entry& e) {
    ASSERT_TRUE(p->LoadFromMemory(e.data.data(), static_cast<tl_uint32>(e.data.size()), e.name.c_str()));
  }
  Shaders shaders_;
};

TEST_F(SampleGhostLooksTest, EveryGhostMaterialCarriesALookOfItsOwn) {
  std::vector<Bnd3Entry> materials;
  std::string error;
  ASSERT_TRUE(gwtools::AddSampleGhostMaterials(materials, &error)) << error;
  // The names the game's material step registers as its ghost slots (two of them twice).
  const std::set<std::u16string> wanted = {
      u"Grey", u"White", u"Black", u"Wander", u"Replay", u"Iron_Live", u"Iron_White", u"Iron_Black", u"Treasure",
      u"Enchant", u"Light", u"Curse", u"grease", u"Umbasa_a", u"Iron_Umbasa_a", u"Blue", u"Iron_Blue",
      u"Black_White", u"Iron_Black_White"};
  std::set<std::u16string> named;
  std::map<std::u16string, NS_ZARN::GhostLook> looks;
  for (const Bnd3Entry& e : materials) {
    const std::u16string prefix = u"Ps_Ghost_Param_", suffix = u".mtd";
    ASSERT_EQ(0u, e.name.rfind(prefix, 0));
    const std::u16string look = e.name.substr(prefix.size(), e.name.size() - prefix.size() - suffix.size());
    named.insert(look);
    MtdParam p;
    Load(&p, e);
    if (HasFatalFailure()) return;
    for (tl_uint32 index : {NS_ZARN::kMtdGhostEdgeColor, NS_ZARN::kMtdGhostTexColor, NS_ZARN::kMtdGhostLightPosOffset,
                            NS_ZARN::kMtdGhostLightColor, NS_ZARN::kMtdGhostLightColorPower,
                            NS_ZARN::kMtdGhostLightFadeStart, NS_ZARN::kMtdGhostLightFadeEnd}) {
      EXPECT_TRUE(p.IsParamFound(index)) << "parameter " << index << " of " << std::string(look.begin(), look.end());
    }
    const NS_ZARN::GhostLook& g = p.GetGhostLook();
    // A look lays its edge colour over the model (w above 0) and fades its light out
    // farther than it begins to.
    EXPECT_GT(g.edgeColor.w, 0.0f);
    EXPECT_GT(g.edgeColor.x + g.edgeColor.y + g.edgeColor.z, 0.0f);
    EXPECT_GT(g.lightFadeEnd, g.lightFadeStart);
    looks[look] = g;
  }
  EXPECT_EQ(wanted, named);
  // The summoned white phantom and the black invader do not look alike: a pale cool white
  // and a deep red.
  const NS_ZARN::GhostLook& white = looks[u"White"];
  const NS_ZARN::GhostLook& black = looks[u"Black"];
  EXPECT_GT(white.edgeColor.z, white.edgeColor.x);
  EXPECT_GT(black.edgeColor.x, black.edgeColor.z);
}

TEST_F(SampleGhostLooksTest, CharacterMaterialsTakeTheGhostSetsWhenDrawnAsAGhost) {
  std::vector<Bnd3Entry> materials;
  std::string error;
  ASSERT_TRUE(gwtools::AddSampleCharacterMaterial(materials, &error)) << error;
  ASSERT_FALSE(materials.empty());
  for (const Bnd3Entry& e : materials) {
    MtdParam p;
    Load(&p, e);
    if (HasFatalFailure()) return;
    for (tl_int32 form = 0; form < 2; ++form) {
      for (tl_int32 variant = 0; variant < 3; ++variant) {
        const tl_uint32 plain = NS_ZARN::SelectMaterialShaderSet(0, variant, form, false, NS_ZARN::kMtdModeNormal, &p);
        const tl_uint32 ghost = NS_ZARN::SelectMaterialShaderSet(0, variant, form, false, NS_ZARN::kMtdModeGhost, &p);
        ASSERT_NE(0u, plain);
        // The ghost shader sets are those from 1538 on; the plain ones lie below.
        EXPECT_LT(plain, 1538u) << std::string(e.name.begin(), e.name.end());
        EXPECT_GE(ghost, 1538u) << std::string(e.name.begin(), e.name.end());
      }
    }
  }
}

TEST(SampleGhostProgram, AssemblesAndTakesOnlyTheGhostSlots) {
  std::string bytes, error;
  ASSERT_TRUE(gwtools::AssembleGhostModelProgram(&bytes, &error)) << error;
  EXPECT_FALSE(bytes.empty());
  struct Case {
    const char* slot;
    bool ghost;
  };
  const Case cases[] = {{"ZARN_Gst_Dif____________________HemDir3", true},
                        {"ZARN_Gst_Dif______Mul_____Sdw_HemEnvPntS", true},
                        {"ZARN_Gst_FaceEye____", true},
                        {"ZARN_Phn_Dif________________Non", false},
                        {"ZARN_Phn_Dif____________________HemDir3", false},
                        {"ZARN_Phn_Dif________________Dep", false},
                        {"ZARN_Ghost", false}};
  for (const Case& c : cases) EXPECT_EQ(c.ghost, gwtools::GhostModelFragmentSlot(c.slot)) << c.slot;
}

}  // namespace sample_ghost_looks_test
