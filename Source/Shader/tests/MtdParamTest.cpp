// Material parameters: reading a definition into the fixed fields, the shader-set
// resolution against a recording shader manager, the selection of a handle for a draw,
// and the material manager with its capsules and debug nodes.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Shader/MtdMan.h"
#include "Source/Shader/ShaderMan.h"
#include "tools/mtdwrite/MtdWriter.h"

namespace mtd_param_test {

using NS_ZARN::MtdMan;
using NS_ZARN::MtdParam;
using NS_ZARN::MtdResCap;

// Lifts every slot clear of 0, so that slot 0 becomes handle 100000 and cannot be mistaken for an
// empty table entry.
constexpr tl_uint32 kHandleBase = 100000;
tl_uint32 H(tl_int32 slot) { return kHandleBase + static_cast<tl_uint32>(slot); }

// A shader manager that knows a few names and answers slot k with handle 100000 + k,
// noting every slot it was asked for.
class RecordingShaders : public NS_ZARN::MaterialShaderSource {
 public:
  // An unknown name answers base 0, which is how the tests below stand in for an unregistered
  // shader.
  tl_uint32 FindShaderBase(const tl_wchar* name) const override {
    const auto it = bases.find(name);
    return it == bases.end() ? 0 : it->second;
  }
  tl_uint32 UseShaderSet(tl_uint32 index) override {
    used.insert(index);
    return H(static_cast<tl_int32>(index));
  }
  std::map<std::u16string, tl_uint32> bases = {{u"ZARN_Water_Reflect", 10}, {u"ZARN_Snow_Lit", 70},
                                                {u"ZARN_Phn_ColDif", 290}, {u"ZARN_Phn_FaceEye", 2690},
                                                {u"ZARN_Ghost_Tod", 82}};
  std::set<tl_uint32> used;
};

// The parameter text is appended as it is, so each parameter or texture map line has to bring its
// own newline.
std::vector<std::uint8_t> Material(const std::string& shader, const std::string& params) {
  return GWTools::MtdFromText("shader " + shader + "\ndataset\n" + params);
}

class MtdParamTest : public ::testing::Test {
 protected:
  // The source is a static pointer to a member of this fixture. TearDown clears it before the
  // fixture dies and puts both static overrides back to -1, so no test inherits another's
  // settings.
  void SetUp() override { MtdParam::SetShaderSource(&shaders_); }
  void TearDown() override {
    MtdParam::SetShaderSource(nullptr);
    MtdMan::ForceShaderChangeMode = -1;
    MtdMan::ForcePointLightTypeChangeMode = -1;
  }
  void Load(MtdParam* p, const std::string& shader, const std::string& params) {
    const std::vector<std::uint8_t> bytes = Material(shader, params);
    // A failed ASSERT here returns from Load only. The calling test carries on with whatever the
    // material then holds.
    ASSERT_TRUE(p->LoadFromMemory(bytes.data(), static_cast<tl_uint32>(bytes.size()), u"Material"));
  }
  // Every handle of every table, as the slots they stand for (0 entries skipped).
  static std::set<tl_uint32> SlotsInTables(const MtdParam& p) {
    std::set<tl_uint32> out;
    // Walks a table of any rank as one flat run of handles, which is why callers pass the address
    // of the first element and the size in bytes.
    auto add = [&](const tl_uint32* first, size_t bytes) {
      for (size_t i = 0; i < bytes / sizeof(tl_uint32); ++i) {
        if (first[i]) out.insert(first[i] - kHandleBase);
      }
    };
    add(&p.ShaderSetTable[0][0][0][0], sizeof p.ShaderSetTable);
    add(&p.ExtraShaderSets[0][0], sizeof p.ExtraShaderSets);
    add(p.ExtraShaderSets2, sizeof p.ExtraShaderSets2);
    add(p.DbgNrmShaderSet, sizeof p.DbgNrmShaderSet);
    add(p.DbgNrmErrShaderSet, sizeof p.DbgNrmErrShaderSet);
    add(&p.DbgPntNumShaderSet[0][0], sizeof p.DbgPntNumShaderSet);
    return out;
  }
  static bool TablesAreZero(const MtdParam& p) {
    // The larger tables are compared with those of a freshly constructed material, so the answer
    // relies on the constructor zeroing them. The two-entry tables are compared with 0 directly.
    const MtdParam empty;
    return std::memcmp(p.ShaderSetTable, empty.ShaderSetTable, sizeof p.ShaderSetTable) == 0 &&
           std::memcmp(p.ExtraShaderSets, empty.ExtraShaderSets, sizeof p.ExtraShaderSets) == 0 &&
           p.ExtraShaderSets2[0] == 0 && p.ExtraShaderSets2[1] == 0 && p.DbgNrmShaderSet[0] == 0 &&
           p.DbgNrmShaderSet[1] == 0 && p.DbgNrmErrShaderSet[0] == 0 && p.DbgNrmErrShaderSet[1] == 0 &&
           std::memcmp(p.DbgPntNumShaderSet, empty.DbgPntNumShaderSet, sizeof p.DbgPntNumShaderSet) == 0;
  }

  RecordingShaders shaders_;
};

// ---- reading

TEST_F(MtdParamTest, ParametersTakeTheirValuesDefaultsAndFixUps) {
  struct Case {
    const char* what;
    std::string params;
    std::function<void(const MtdParam&)> check;
  };
  const Case cases[] = {
      {"lighting type 2 reads 1", "param g_LightingType int s32 2\n",
       [](const MtdParam& p) { EXPECT_EQ(1, p.LightingType); }},
      {"snow alone", "param g_SnowColor float4 f32 0.5 0.25 1 1\n",
       [](const MtdParam& p) {
         // Neither the limit nor the lighting type is in the text: the snow colour alone brings in
         // 1.0 and 3. The next row shows that a limit given in the text is kept.
         EXPECT_EQ(1.0f, p.SnowDeltaHeightLimit);
         EXPECT_EQ(3, p.LightingType);
         EXPECT_EQ(0.25f, p.SnowColor[1]);
       }},
      {"snow with its own limit", "param g_SnowColor float4 f32 1 1 1 1\nparam g_SnowDeltaHeightLimit float f32 0.5\n",
       [](const MtdParam& p) { EXPECT_EQ(0.5f, p.SnowDeltaHeightLimit); }},
      {"defaults", "param g_BlendMode int s32 2\n",
       [](const MtdParam& p) {
         EXPECT_EQ(1.0f, p.ShadowPowMul);
         EXPECT_EQ(4, p.MaxPntLitNum);
         EXPECT_EQ(2, p.BlendMode);
         // A default fills the field without marking the parameter as found. The row after this
         // one gives a light count of 0, which stays 0 and is not replaced by the default 4.
         EXPECT_FALSE(p.IsParamFound(NS_ZARN::kMtdShadowPowMul));
       }},
      {"present shadow and light count", "param g_ShadowPowMul float f32 0.25\nparam g_MaxPntLitNum int s32 0\n",
       [](const MtdParam& p) {
         EXPECT_EQ(0.25f, p.ShadowPowMul);
         EXPECT_EQ(0, p.MaxPntLitNum);
       }},
      {"a flag of value 0 counts", "param g_IsGhost bool u8 0\n",
       [](const MtdParam& p) { EXPECT_TRUE(p.IsParamFound(NS_ZARN::kMtdIsGhost)); }},
      {"normal to alpha makes lighting 3", "param g_Normal2Alpha_MinAngle float f32 30\n",
       [](const MtdParam& p) {
         EXPECT_EQ(3, p.LightingType);
         EXPECT_EQ(30.0f, p.Normal2AlphaMinAngle);
       }},
      {"a float4 of integers keeps the raw words", "param g_WaterColor int2 s32 1 2\n",
       [](const MtdParam& p) {
         tl_uint32 words[4];
         // Copies the bits because the field is declared as floats. The two integers arrive
         // unconverted as words 1 and 2, and the two missing components are 0.
         std::memcpy(words, p.WaterColor, sizeof words);
         EXPECT_EQ((std::vector<tl_uint32>{1, 2, 0, 0}), std::vector<tl_uint32>(words, words + 4));
       }},
      {"a float of the wrong type reads 0", "param g_SpecularPower int s32 7\n",
       [](const MtdParam& p) {
         EXPECT_EQ(0.0f, p.SpecularPower);
         // Presence is tracked apart from the value: the integer 7 is not converted, yet the
         // parameter counts as found.
         EXPECT_TRUE(p.IsParamFound(NS_ZARN::kMtdSpecularPower));
       }},
      {"the ghost look", "param g_GhostEdgeColor float4 f32 1 0.5 0 1\nparam g_GhostLightColor float3 f32 1 2 3\n"
                         "param g_GhostLightColorPower float f32 4\nparam g_GhostLightFadeEnd float f32 6\n"
                         "param g_GhostTexScroll_1 float2 f32 0.5 0.75\n",
       [](const MtdParam& p) {
         const NS_ZARN::GhostLook& g = p.GetGhostLook();
         EXPECT_EQ(0.5f, g.edgeColor.y);
         EXPECT_EQ(3.0f, g.lightColor.z);
         EXPECT_EQ(4.0f, g.lightColorPower);
         EXPECT_EQ(6.0f, g.lightFadeEnd);
         // The row is four floats wide, so a float2 fills the first two and leaves 0 in the rest.
         EXPECT_EQ((std::vector<float>{0.5f, 0.75f, 0, 0}),
                   std::vector<float>(p.GhostTexScroll[1], p.GhostTexScroll[1] + 4));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Each case gets its own material, so found bits and derived values cannot leak from one row
    // to the next.
    MtdParam p;
    Load(&p, "S.spx", c.params);
    c.check(p);
  }
}

// The name starts after the last slash of either kind and ends at the first dot, so "x.y.z" gives
// "x" and not "x.y". A path ending in a slash gives an empty name.
TEST_F(MtdParamTest, TheShaderNameIsTheBaseNameOfThePath) {
  const struct {
    const char* path;
    const char16_t* name;
  } cases[] = {{"a/b\\ZARN_Phn_ColDif.spx", u"ZARN_Phn_ColDif"},
               {"dir\\NoDot", u"NoDot"},
               {"x.y.z", u"x"},
               {"ends/", u""}};
  for (const auto& c : cases) {
    MtdParam p;
    Load(&p, c.path, "");
    EXPECT_EQ(std::u16string(c.name), std::u16string(p.ShaderName.c_str())) << c.path;
  }
}

TEST_F(MtdParamTest, TextureMapsPastSixteenAreCutAndTheCountToo) {
  std::string maps;
  // Writes 17 maps where map i carries the pair i and 100 + i. Entry 15 must then hold 15 and 115,
  // and the map numbered 16 is dropped.
  for (int i = 0; i < 17; ++i) maps += "texmap T" + std::to_string(i) + " " + std::to_string(i) + " " + std::to_string(100 + i) + "\n";
  MtdParam p;
  Load(&p, "S.spx", maps);
  EXPECT_EQ(16, p.TexmapCount);
  EXPECT_EQ(15, p.Texmaps[15][0]);
  EXPECT_EQ(115, p.Texmaps[15][1]);
}

TEST_F(MtdParamTest, AnImageTheReaderRefusesGivesAnEmptyMaterial) {
  MtdParam p;
  const char junk[] = "this is no material";
  EXPECT_FALSE(p.LoadFromMemory(junk, sizeof junk, u"Junk"));
  EXPECT_TRUE(TablesAreZero(p));
  EXPECT_EQ(1.0f, p.ShadowPowMul);
  // The three words are OR-ed together, so a single found bit anywhere would fail the check.
  EXPECT_EQ(0u, p.ParamFoundBits[0] | p.ParamFoundBits[1] | p.ParamFoundBits[2]);
  EXPECT_TRUE(p.ShaderName.empty());
  EXPECT_TRUE(shaders_.used.empty());
  // Nothing at all: the same.
  EXPECT_FALSE(p.LoadFromMemory(nullptr, 0, u"None"));
  EXPECT_EQ(1.0f, p.ShadowPowMul);
}

// ---- resolution

TEST_F(MtdParamTest, WithoutIsNewOrWithIsParamOnlyNothingResolves) {
  MtdParam a, b;
  Load(&a, "ZARN_Phn_ColDif.spx", "param g_LightingType int s32 1\n");
  Load(&b, "ZARN_Phn_ColDif.spx", "param g_IsNew bool u8 1\nparam g_IsParamOnly bool u8 1\n");
  EXPECT_TRUE(TablesAreZero(a));
  EXPECT_TRUE(TablesAreZero(b));
  // Checks the requests as well as the results: no shader set was even asked for, so none was
  // looked up and then thrown away.
  EXPECT_TRUE(shaders_.used.empty());
}

TEST_F(MtdParamTest, WaterWinsOverSnow) {
  MtdParam p;
  Load(&p, "ZARN_Water_Reflect.spx",
       "param g_IsNew bool u8 1\nparam g_ReflectBand float f32 1\nparam g_SnowColor float4 f32 1 1 1 1\n");
  // With base 10, light count 1 adds 3 and variant 2 adds 2, giving slot 15; mode 4 and form 1 add
  // nothing. In the next check light count 4 adds 9, not 12.
  EXPECT_EQ(H(10 + 3 + 2), p.ShaderSetTable[4][1][2][1]);
  EXPECT_EQ(H(10 + 9 + 1), p.ShaderSetTable[0][4][1][0]);
  EXPECT_EQ(H(10), p.DbgPntNumShaderSet[2][1]);  // not the snow debug slots
  EXPECT_EQ(H(10), p.ExtraShaderSets[1][0]);
  // Equality works both ways: each set requested ended up in some table, and no table holds a
  // handle that was not requested.
  EXPECT_EQ(shaders_.used, SlotsInTables(p));
}

TEST_F(MtdParamTest, TheLitShaderTableAndTheEyeTablesComeFromTheirSlots) {
  MtdParam lit;
  Load(&lit, "ZARN_Phn_ColDif.spx", "param g_IsNew bool u8 1\nparam g_LightingType int s32 1\n");
  // The base is 290, so this is base + 96. The second form lies 48 further on in both modes
  // checked: 386 to 434, and 1538 to 1586.
  EXPECT_EQ(H(386), lit.ShaderSetTable[0][0][0][0]);
  EXPECT_EQ(H(434), lit.ShaderSetTable[0][0][0][1]);
  EXPECT_EQ(H(1538), lit.ShaderSetTable[1][0][0][0]);
  EXPECT_EQ(H(1586), lit.ShaderSetTable[1][0][0][1]);
  EXPECT_EQ(H(290 + 864 + 32), lit.ShaderSetTable[4][0][2][0]);  // HemEnvLerp row, variant 2
  // Below base 338: E = B + 2424, F = B + 2488, G = B - 203.
  EXPECT_EQ(H(290 + 2424 + 16 + 32), lit.ExtraShaderSets[1][1]);
  EXPECT_EQ(H(290 + 2488 + 16), lit.ExtraShaderSets2[1]);
  EXPECT_EQ(H(290 - 203 + 48), lit.DbgNrmErrShaderSet[1]);
  // Light counts 3 and 4 share one debug set.
  EXPECT_EQ(lit.DbgPntNumShaderSet[3][0], lit.DbgPntNumShaderSet[4][0]);
  EXPECT_EQ(shaders_.used, SlotsInTables(lit));

  // Forgets the first material's requests, so that the final comparison covers the eye material
  // alone.
  shaders_.used.clear();
  MtdParam eye;
  Load(&eye, "ZARN_Phn_FaceEye.spx", "param g_IsNew bool u8 1\nparam g_IsFaceEye bool u8 1\n");
  for (tl_int32 d = 0; d < 5; ++d) {
    // The debug slots climb by 32 per light count, from 153 to 281, whatever the material's own
    // base; both forms use the same slot.
    EXPECT_EQ(H(153 + 32 * d), eye.DbgPntNumShaderSet[d][0]) << d;
    EXPECT_EQ(H(153 + 32 * d), eye.DbgPntNumShaderSet[d][1]) << d;
  }
  // Light count 2 adds 6 and variant 1 adds 1, giving 2697, and the 12 for this mode makes 2709.
  // The next check finds 2697 itself in mode 3 with the other form.
  EXPECT_EQ(H(2690 + 6 + 1 + 12), eye.ShaderSetTable[1][2][1][0]);  // the ghost mode reads 12 further
  EXPECT_EQ(H(2690 + 6 + 1), eye.ShaderSetTable[3][2][1][1]);
  EXPECT_EQ(shaders_.used, SlotsInTables(eye));
}

TEST_F(MtdParamTest, AnUnregisteredLitShaderTakesNoSlotOutsideTheTable) {
  MtdParam p;
  Load(&p, "Unknown.spx", "param g_IsNew bool u8 1\n");
  // Base 0: the debug slots would lie below slot 0 and name nothing.
  EXPECT_EQ(0u, p.DbgNrmShaderSet[0]);
  // Slot 0 is still requested for the main table, and its handle is non-zero.
  EXPECT_EQ(H(0), p.ShaderSetTable[0][0][0][0]);
  // Slots are unsigned, so an offset below slot 0 would wrap to a huge number and fail this check
  // too.
  for (tl_uint32 slot : shaders_.used) EXPECT_LT(slot, 2864u);
}

// ---- selection

class SelectionTest : public MtdParamTest {
 protected:
  // Fills the tables by hand, so each main table value spells out its own indices: mode 4, light
  // count 2, variant 1, form 1 holds 4212. The added 1 keeps the very first entry from being 0,
  // which means no set.
  void SetUp() override {
    MtdParamTest::SetUp();
    for (int m = 0; m < 5; ++m)
      for (int d = 0; d < 5; ++d)
        for (int v = 0; v < 3; ++v)
          for (int f = 0; f < 2; ++f) p_.ShaderSetTable[m][d][v][f] = 1000 * m + 100 * d + 10 * v + f + 1;
    p_.DbgNrmShaderSet[1] = 6002;
    p_.DbgNrmErrShaderSet[0] = 7001;
    for (int d = 0; d < 5; ++d) p_.DbgPntNumShaderSet[d][1] = 8000 + 10 * d + 2;
  }
  tl_uint32 Select(tl_int32 lights, tl_int32 variant, tl_int32 form, bool lerp, tl_int32 mode) {
    return NS_ZARN::SelectMaterialShaderSet(lights, variant, form, lerp, mode, &p_);
  }
  MtdParam p_;
};

TEST_F(SelectionTest, ModesOverridesAndCounts) {
  p_.LightingType = 3;
  // Lighting type 3 moves mode 0 to mode 3, and the lerp flag moves that on to mode 4, giving
  // 4212. Without the flag the next check stays in mode 3 and reads 3211.
  EXPECT_EQ(4000u + 200 + 10 + 1 + 1, Select(2, 1, 1, true, 0));  // 0 -> HemEnv -> HemEnvLerp
  EXPECT_EQ(3000u + 200 + 10 + 1, Select(2, 1, 0, false, 0));
  p_.LightingType = 0;
  // With lighting type 0 the lerp flag has no effect on mode 0, so the very first entry is read.
  EXPECT_EQ(1u, Select(0, 0, 0, true, 0));

  MtdMan::ForcePointLightTypeChangeMode = 1;
  // The forced count replaces the 3 asked for, giving 2101. A forced value of 4 reads light count
  // 3, giving 2301, which is also the count asked for there.
  EXPECT_EQ(2000u + 100 + 1, Select(3, 0, 0, false, 2));
  MtdMan::ForcePointLightTypeChangeMode = 4;
  EXPECT_EQ(2000u + 300 + 1, Select(3, 0, 0, false, 2));
  MtdMan::ForcePointLightTypeChangeMode = -1;

  MtdMan::ForceShaderChangeMode = 8;
  // Forced mode 8 reads the debug table by light count and form alone: 8000 + 20 + 2. The second
  // call changes variant, lerp and mode and gets the same handle.
  EXPECT_EQ(8022u, Select(2, 0, 1, false, 1));
  EXPECT_EQ(8022u, Select(2, 2, 1, true, 4));
  MtdMan::ForceShaderChangeMode = 3;
  // The lerp flag still acts on a forced mode: forced mode 3 with lerp reads mode 4, even though
  // the caller asked for mode 1.
  EXPECT_EQ(4001u, Select(0, 0, 0, true, 1));
  EXPECT_TRUE(NS_ZARN::IsForcedHemEnvShading());
  MtdMan::ForceShaderChangeMode = 6;
  EXPECT_EQ(6002u, Select(0, 0, 1, false, 0));
  EXPECT_FALSE(NS_ZARN::IsForcedHemEnvShading());
  MtdMan::ForceShaderChangeMode = -1;

  // This debug table is reached through the mode argument, with no override set.
  EXPECT_EQ(7001u, Select(0, 0, 0, false, 7));
  EXPECT_EQ(0u, Select(0, 0, 0, false, 5));
  EXPECT_EQ(0u, Select(5, 0, 0, false, 0));  // a count past the table
  EXPECT_EQ(0u, Select(0, 0, 2, false, 0));  // a form past the pair
  // Both getters answer 0 for an index outside their table, tested at 2, just past the end, and at
  // -1.
  p_.ExtraShaderSets[1][0] = 9;
  p_.ExtraShaderSets2[1] = 11;
  EXPECT_EQ(9u, NS_ZARN::GetMaterialShaderSet2x2(1, 0, &p_));
  EXPECT_EQ(0u, NS_ZARN::GetMaterialShaderSet2x2(2, 0, &p_));
  EXPECT_EQ(11u, NS_ZARN::GetMaterialShaderSetPair(1, &p_));
  EXPECT_EQ(0u, NS_ZARN::GetMaterialShaderSetPair(-1, &p_));
}

// ---- the manager

class MtdManTest : public MtdParamTest {
 protected:
  void TearDown() override {
    // Runs before the base class clears the shader source. Some tests have already deleted the
    // manager by then, so this call also has to work when none is left.
    MtdMan::Delete();
    MtdParamTest::TearDown();
  }
};

TEST_F(MtdManTest, OneNameLoadsOnceIntoOneCapsuleWithAReferencePerRequest) {
  ASSERT_TRUE(MtdMan::Create());
  MtdMan* man = MtdMan::GetInstance();
  EXPECT_EQ(nullptr, man->GetDbgNode());
  const std::vector<std::uint8_t> bytes = Material("ZARN_Phn_ColDif.spx", "param g_LightingType int s32 1\n");
  const std::vector<std::uint8_t> other = Material("Other.spx", "param g_LightingType int s32 3\n");
  MtdResCap* c = man->GetResCap(u"Stone", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, c);
  // The name matches regardless of case, so the second request gets the first capsule and its
  // bytes are not read: the lighting type stays 1, not 3.
  EXPECT_EQ(c, man->GetResCap(u"STONE", other.data(), static_cast<tl_uint32>(other.size())));
  EXPECT_EQ(2, c->GetRefCount());
  EXPECT_EQ(1, c->GetParam().LightingType);
  EXPECT_EQ(c->GetName(), c->GetParam().ResName);
  EXPECT_EQ(c, man->FindResCap(u"stone"));
  man->ReleaseResCap(c);
  EXPECT_EQ(c, man->FindResCap(u"stone"));
  // Gives back the second of two references, after which the capsule is no longer filed. The
  // lookups in between took none, or two releases would not be enough.
  man->ReleaseResCap(c);
  EXPECT_EQ(nullptr, man->FindResCap(u"stone"));
}

TEST_F(MtdManTest, TheDebugNodesExistOnlyWithADebugRoot) {
  NS_ZARN::DbgMenuStaticLabelNode* root = NS_ZARN::NewDbgMenuStaticLabelNode(u"Root");
  ASSERT_TRUE(MtdMan::Create(root));
  MtdMan* man = MtdMan::GetInstance();
  ASSERT_NE(nullptr, man->GetDbgNode());
  EXPECT_EQ(1u, root->GetChildCount());
  EXPECT_EQ(7u, man->GetDbgOptionNode()->GetChildCount());

  const std::vector<std::uint8_t> bytes =
      Material("S.spx", "param g_BlendMode int s32 0\nparam g_IsNew bool u8 1\nparam g_MaxPntLitNum int s32 2\n");
  MtdResCap* c = man->GetResCap(u"Stone", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_EQ(2u, man->GetDbgNode()->GetChildCount());  // "Option" and the material's line
  NS_ZARN::DbgMenuInput decide;
  decide.flags = NS_ZARN::DbgMenuInput::kDecide;
  // The decide input makes the material's page. The later call with an empty input returns the
  // same page, so it is built once and kept.
  NS_ZARN::DbgMenuItem* page = man->GetDbgNode()->GetChild(1)->GetReplacement(decide, 0);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(page, c->GetParam().DbgItem);
  // One entry per present leading parameter: the blend list, the "IsNew" label, the count.
  EXPECT_EQ(3u, static_cast<NS_ZARN::DbgMenuItemNode*>(page)->GetChildCount());
  EXPECT_EQ(page, man->GetDbgNode()->GetChild(1)->GetReplacement(NS_ZARN::DbgMenuInput(), 0));
  man->ReleaseResCap(c);
  EXPECT_EQ(1u, man->GetDbgNode()->GetChildCount());
  // A material still filed when the manager goes loses its entry first.
  MtdResCap* left = man->GetResCap(u"Left", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  // Deleting the manager removes its nodes from the root and clears the capsule's menu pointer but
  // does not free the capsule, so it can still be read below.
  MtdMan::Delete();
  EXPECT_EQ(0u, root->GetChildCount());
  EXPECT_EQ(nullptr, left->GetParam().DbgItem);
  TLDelete(left);  // its owner's to free once the manager is gone
  delete root;
}

TEST_F(MtdManTest, TheOptionListsWriteTheSwitches) {
  NS_ZARN::DbgMenuStaticLabelNode* root = NS_ZARN::NewDbgMenuStaticLabelNode(u"Root");
  ASSERT_TRUE(MtdMan::Create(root));
  NS_ZARN::DbgMenuItemNode* option = MtdMan::GetInstance()->GetDbgOptionNode();
  NS_ZARN::DbgMenuInput up;
  up.flags = NS_ZARN::DbgMenuInput::kIncrease;
  // One step up takes the switch from -1, meaning no override, to 0.
  option->GetChild(1)->Update(up, 0);  // the shader mode: DEFAULT -> Normal
  EXPECT_EQ(0, MtdMan::ForceShaderChangeMode.load());
  option->GetChild(0)->Update(up, 0);  // the bool toggles
  EXPECT_FALSE(MtdMan::LodReflectTestEnabled.load());
  // The second toggle is more than a check: TearDown does not reset this static switch, so it has
  // to be left on for other tests.
  option->GetChild(0)->Update(up, 0);
  EXPECT_TRUE(MtdMan::LodReflectTestEnabled.load());
  // The manager goes before the root, so that it can still take its nodes out of a living menu.
  MtdMan::Delete();
  delete root;
}

}  // namespace mtd_param_test
