/*
 * Checks the lookup tables behind the shader step without any draw system: program names by slot,
 * vertex declarations by id, the shader sets of states 6 to 11, and the material names that lead
 * to a set. Names and declarations are asked for one at a time, while the set builder pushes its
 * sets into a ShaderSetSink. The catalogue fixture gathers that stream into a map by set id before
 * each of its tests. Slots and ids count from 1, so the tests also probe 0 and the first value
 * past the end.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "Source/Task/ShaderStepTables.h"

namespace NS_ZARN {
namespace testing {
namespace {

TEST(ShaderStepProgramNames, EverySlotIsNamedOnceAndNamesAreDistinctPerKind) {
  for (int kind = 0; kind < 2; ++kind) {
    SCOPED_TRACE(kind == 0 ? "vertex" : "fragment");
    const tl_uint32 last = kind == 0 ? kShaderStepVertexSlots : kShaderStepFragmentSlots;
    // Cleared for each kind, so a vertex and a fragment program may share a name, but two slots of
    // one kind may not.
    std::set<std::string> seen;
    for (tl_uint32 slot = 1; slot <= last; ++slot) {
      char name[128];
      const bool ok = kind == 0 ? ShaderStepVertexProgramName(slot, name, sizeof(name))
                                : ShaderStepFragmentProgramName(slot, name, sizeof(name));
      ASSERT_TRUE(ok) << slot;
      ASSERT_NE('\0', name[0]) << slot;
      EXPECT_TRUE(seen.insert(name).second) << "slot " << slot << " repeats " << name;
    }
    // The buffer starts as "x" so that the empty string below proves a refused slot still writes a
    // terminator and leaves no old name behind.
    char name[8] = "x";
    EXPECT_FALSE(kind == 0 ? ShaderStepVertexProgramName(last + 1, name, sizeof(name))
                           : ShaderStepFragmentProgramName(last + 1, name, sizeof(name)));
    EXPECT_STREQ("", name);
    EXPECT_FALSE(kind == 0 ? ShaderStepVertexProgramName(0, name, sizeof(name))
                           : ShaderStepFragmentProgramName(0, name, sizeof(name)));
  }
}

TEST(ShaderStepProgramNames, RuleNamesLandInTheirSlots) {
  struct Case {
    bool vertex;
    tl_uint32 slot;
    const char* name;
  };
  // The sums show the place in a family: fragment slots 76 to 122 are written as 75 + n where n
  // selects the variant, so 75 + 47 asks for slot 122.
  for (const Case& c : {Case{false, 76, "ZARN_Phn_Dif_________Lit____Non"}, Case{false, 13, "ZARN_Water_Reflect_NcsPntS"},
                        Case{false, 9, "ZARN_Water_Reflect____"}, Case{false, 1291, "ZARN_Phn_FaceEye_CsdPntSSSS"},
                        Case{false, 75 + 47, "ZARN_Phn_DifSpcBmpMulLitCsd_Non"},
                        Case{false, 75 + 16, "ZARN_Phn_Dif____________Sdw_Non"},
                        Case{true, 19, "ZARN_Dbg_PIN_D_Nrm"}, Case{true, 180, "ZARN_Gst_PIWNTT_DDL_Sdw"},
                        Case{true, 80, "ZARN_Phn_PIWNT_DL_Sdw"}, Case{true, 52, "ZARN_Dbg_Snow_DL_Nrm"}}) {
    char name[128];
    ASSERT_TRUE(c.vertex ? ShaderStepVertexProgramName(c.slot, name, sizeof(name))
                         : ShaderStepFragmentProgramName(c.slot, name, sizeof(name)));
    EXPECT_STREQ(c.name, name) << c.slot;
  }
  // A short buffer keeps its terminator inside the capacity.
  char small[8];
  // Cutting a name short still counts as success: 8 bytes take the 7 characters "ZARN_Ph" and the
  // terminator. A caller can't tell a cut name from the return value.
  ASSERT_TRUE(ShaderStepFragmentProgramName(76, small, sizeof(small)));
  EXPECT_STREQ("ZARN_Ph", small);
}

TEST(ShaderStepDeclarations, StreamSizesFollowTheFormatCodes) {
  struct Case {
    tl_uint32 id;
    tl_uint32 count;
    tl_uint8 stride0, stride1;
  };
  // 1: 12 + 8 + 4; 8: position and indices, then four 4-byte elements on stream 1;
  // 42: two texcoords of code 0 add 4 each; 43: a 16-byte code 3 texcoord; 47: code 3 position.
  for (const Case& c : {Case{1, 3, 24, 0}, Case{8, 6, 16, 16}, Case{9, 7, 24, 16}, Case{25, 9, 52, 0},
                        Case{42, 8, 44, 0}, Case{43, 5, 48, 0}, Case{47, 2, 20, 0}}) {
    SCOPED_TRACE(c.id);
    tl_uint32 count = 0;
    // The table gives back both the elements and their count, and the strides are then computed
    // from the elements. Declaration 8 has 6 elements: 12 + 4 bytes on stream 0 and 4 * 4 on
    // stream 1, hence 16 and 16.
    const VertexElementDesc* e = ShaderStepDeclaration(c.id, &count);
    ASSERT_NE(nullptr, e);
    EXPECT_EQ(c.count, count);
    const StreamLayout layout = ComputeStreamLayout(e, count);
    EXPECT_EQ(c.stride0, layout.stride[0]);
    EXPECT_EQ(c.stride1, layout.stride[1]);
  }
  tl_uint32 count = 0;
  const VertexElementDesc* e = ShaderStepDeclaration(8, &count);
  // Declaration 8 is split over two streams, so its normal and colour must be reported on stream
  // 1, apart from the position on stream 0.
  EXPECT_EQ(1u, ComputeStreamLayout(e, count).normalStream);
  EXPECT_EQ(1u, ComputeStreamLayout(e, count).colourStream);
  // The count still holds 6 from declaration 8, so the zero below shows that a refused id resets
  // it.
  EXPECT_EQ(nullptr, ShaderStepDeclaration(49, &count));
  EXPECT_EQ(0u, count);
  EXPECT_EQ(nullptr, ShaderStepDeclaration(0, &count));
  for (tl_uint32 id = 1; id <= kShaderStepDeclarations; ++id) {
    e = ShaderStepDeclaration(id, &count);
    ASSERT_GT(count, 0u) << id;
    EXPECT_EQ(0u, e[0].usage) << id;  // every declaration starts with its position
  }
}

// Keeps the sets by id. A repeated id fails the test and the first definition stays, since emplace
// doesn't overwrite.
class Collect : public ShaderSetSink {
 public:
  void OnShaderSet(const ShaderSetDef& def) override {
    EXPECT_TRUE(sets.emplace(def.set, def).second) << "set " << def.set << " twice";
  }
  std::map<tl_uint32, ShaderSetDef> sets;
};

// Gives the first pass for the stage, or null when the set has none. The result points into the
// passes of def, so it is used while the map entry lives.
const ShaderPassDesc* FindPass(const ShaderSetDef& def, tl_uint32 stage) {
  for (tl_uint32 i = 0; i < def.count; ++i)
    if (def.passes[i].pass == stage) return &def.passes[i];
  return nullptr;
}

class ShaderSetCatalogue : public ::testing::Test {
 protected:
  void SetUp() override {
    // All six states go into one sink, so an id built by two different states is reported as well
    // as one repeated within a state.
    for (tl_int32 state = 6; state <= 11; ++state) BuildShaderSetsOfState(state, all);
  }
  Collect all;
};

TEST_F(ShaderSetCatalogue, CoversItsRangesWithValidSlots) {
  // 1..2863 less the two ids left free: after the debug sets and after the velocity sets.
  EXPECT_EQ(2861u, all.sets.size());
  // Together with the size and the two ends, the gaps prove the rest complete: ids 1 to 2863 less
  // these two make 2861, and a map counts no id twice.
  EXPECT_EQ(0u, all.sets.count(289));
  EXPECT_EQ(0u, all.sets.count(2810));
  EXPECT_EQ(1u, all.sets.begin()->first);
  EXPECT_EQ(2863u, all.sets.rbegin()->first);
  for (const auto& [id, def] : all.sets) {
    ASSERT_GT(def.count, 0u) << id;
    for (tl_uint32 i = 0; i < def.count; ++i) {
      const ShaderPassDesc& p = def.passes[i];
      EXPECT_LT(p.pass, 32u) << id;
      EXPECT_TRUE(p.declarationSlot >= 1 && p.declarationSlot <= 48) << id;
      EXPECT_TRUE(p.edgeDeclarationSlot >= 1 && p.edgeDeclarationSlot <= 48) << id;
      EXPECT_TRUE(p.vertexProgram >= 1 && p.vertexProgram <= kShaderStepVertexSlots) << id;
      // Zero is allowed here, unlike for the vertex program: set 282 has fragment 0 in its stage 0
      // pass.
      EXPECT_LE(p.fragmentProgram, kShaderStepFragmentSlots) << id;
      EXPECT_EQ(0.5f, p.parameter) << id;
    }
  }
  // Nothing outside states 6..11.
  Collect none;
  BuildShaderSetsOfState(5, none);
  BuildShaderSetsOfState(12, none);
  EXPECT_TRUE(none.sets.empty());
}

TEST_F(ShaderSetCatalogue, SetsTakeTheirProgramsAndDeclarations) {
  struct Case {
    tl_uint32 set, stage, d1, d2, vertex, fragment, context;
  };
  // In these rows the edge declaration lies 16 above the plain one, as 21 and 37, except for set
  // 2811 + 29, which has 48 for both. Face-eye fragments count from set 2690: set 2713 is n = 23,
  // giving 1280 + 23 = 1303.
  for (const Case& c : {Case{551, 8, 21, 37, 80, 192, 4}, Case{551, 16, 21, 37, 80, 192, 4},
                        Case{551, 24, 21, 37, 80, 192, 4}, Case{551, 0, 21, 37, 96, 699, 4},
                        Case{551, 4, 21, 37, 112, 700, 4},
                        // debug sets: 286 and 288 keep vertex 37, 280..284 take the next one
                        Case{286, 8, 13, 29, 37, 71, 4}, Case{288, 8, 13, 29, 37, 73, 4},
                        Case{280, 8, 13, 29, 52, 74, 4}, Case{282, 0, 13, 29, 38, 0, 4},
                        Case{284, 8, 13, 29, 38, 70, 4}, Case{279, 18, 12, 28, 15, 59, 4},
                        // face-eye sets take fragment 1280 + n
                        Case{2690, 8, 18, 34, 61, 1280, 4}, Case{2691, 16, 18, 34, 77, 1281, 4},
                        Case{2713, 24, 18, 34, 61, 1303, 4}, Case{2713, 22, 18, 34, 141, 703, 4},
                        // variant 8 of a family moves to depth-alpha fragment 701
                        Case{298, 4, 14, 30, 105, 701, 4}, Case{1538 + 15, 8, 17, 33, 156, 704 + 15, 4},
                        Case{2811 + 29, 8, 48, 48, 196, 1339, 5}, Case{2862, 18, 18, 34, 219, 1304, 4},
                        Case{2809, 22, 25, 41, 148, 703, 7}, Case{2777, 24, 25, 41, 116, 701, 4},
                        Case{46 + 11, 18, 20, 36, 12, 34, 4}, Case{70, 0, 13, 29, 87, 699, 4}}) {
    SCOPED_TRACE(::testing::Message() << "set " << c.set << " stage " << c.stage);
    // Checked before the lookup because operator[] would quietly add an empty set for a missing
    // id.
    ASSERT_EQ(1u, all.sets.count(c.set));
    const ShaderSetDef& def = all.sets[c.set];
    EXPECT_EQ(c.context, def.contextSlot);
    const ShaderPassDesc* p = FindPass(def, c.stage);
    ASSERT_NE(nullptr, p);
    EXPECT_EQ(c.d1, p->declarationSlot);
    EXPECT_EQ(c.d2, p->edgeDeclarationSlot);
    EXPECT_EQ(c.vertex, p->vertexProgram);
    EXPECT_EQ(c.fragment, p->fragmentProgram);
  }
  // Sets 2777 and 2778 are neighbours on either side of the start of the velocity sets, so a range
  // moved by one shows here.
  EXPECT_TRUE(all.sets[2778].velocity);
  EXPECT_EQ(2u, all.sets[2778].count);
  EXPECT_FALSE(all.sets[2777].velocity);
}

TEST(ShaderStepMaterialNames, PhongNamesMapToTheirVariant) {
  tl_uint32 count = 0;
  const MaterialShaderNameDef* names = ShaderStepMaterialNames(&count);
  ASSERT_EQ(52u, count);
  std::map<std::string, tl_uint32> byName;
  // The keys are strings, so names are compared by their text, and a name listed twice fails.
  for (tl_uint32 i = 0; i < count; ++i) EXPECT_TRUE(byName.emplace(names[i].name, names[i].base).second);
  // A missing name would read as 0, which matches none of the expected ids. The variant is added
  // to the family's first set: 297 is 290 + 7 and 305 is 290 + 15.
  EXPECT_EQ(297u, byName["ZARN_Phn_ColDifSpcBmpLit"]);
  EXPECT_EQ(305u, byName["GW_Phn_ColDifSpcBmpMulLit"]);
  EXPECT_EQ(82u, byName["GW_Ghost_ParamTod"]);
  EXPECT_EQ(2861u, byName["ZARN_WaterWaveSfxMul"]);
}

}  // namespace
}  // namespace testing
}  // namespace NS_ZARN
