/*
 * Holds the fixed data of the shader boot step: the vertex declarations, the catalogue of shader
 * sets and the material names that point into it. The builders work through one SetBuilder, which
 * fills a single ShaderSetDef and hands it to the sink at End, so no finished set is stored here.
 * Many numbers are computed as a first set, declaration or program plus a variant offset, so the
 * order of the declaration table, the offset tables and the program slots must agree. The step
 * asks for one group of sets per state, 6 to 11, and the groups' set numbers do not overlap.
 */
#include "Source/Task/ShaderStepTables.h"

#include <cstdio>

namespace NS_ZARN {

// ---------------------------------------------------------------------------------------
// Vertex declarations.

namespace {

enum : tl_uint32 { kPos = 0, kBlendWeight = 1, kBlendIndex = 2, kNrm = 3, kTex = 5, kTan = 6, kBin = 7, kCol = 10 };

#define E(stream, offset, type, usage, index) VertexElementDesc{stream, offset, type, usage, index}
// The three shared elements fix where the rest of a stream 0 layout begins: position fills bytes 0
// to 11, blend indices 12 to 15 and blend weights 16 to 23. The next element thus sits at 16
// without weights and at 24 with them.
#define P E(0, 0, 2, kPos, 0)
#define BI E(0, 12, 17, kBlendIndex, 0)
#define BW E(0, 16, 26, kBlendWeight, 0)

// One vertex layout. Entries of e past count are zero and not meant to be read; the longest
// layouts, 25 and 41, fill all nine.
struct DeclDef {
  tl_uint32 count;
  VertexElementDesc e[9];
};

// Declarations 10 to 41 form four blocks of eight that the set builders reach by adding: plus 8
// brings in blend weights, and plus 16 moves everything after the blend data to stream 1, starting
// at offset 0. Inside a block the place is the value of R: declaration 15 is 10 + 5, with a second
// texture coordinate, and its two-stream form is 31. Inserting or moving a row here breaks that
// arithmetic.
const DeclDef kDeclarations[kShaderStepDeclarations] = {
    /* 1 */ {3, {P, E(0, 12, 1, kTex, 0), E(0, 20, 16, kCol, 0)}},
    /* 2 */ {3, {P, E(0, 12, 2, kNrm, 0), E(0, 24, 1, kTex, 0)}},
    /* 3 */ {3, {P, E(0, 12, 2, kNrm, 0), E(0, 24, 2, kTex, 0)}},
    /* 4 */ {3, {E(0, 0, 21, kPos, 0), E(0, 4, 16, kCol, 0), E(0, 8, 21, kTex, 0)}},
    /* 5 */ {3, {P, E(0, 12, 1, kTex, 0), E(0, 20, 16, kCol, 0)}},
    /* 6 */ {6, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kTan, 0), E(0, 24, 19, kCol, 0), E(0, 28, 21, kTex, 0)}},
    /* 7 */ {7, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kTan, 0), E(0, 32, 19, kCol, 0), E(0, 36, 21, kTex, 0)}},
    /* 8 */ {6, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 21, kTex, 0)}},
    /* 9 */ {7, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 21, kTex, 0)}},
    /* 10 */ {5, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kCol, 0), E(0, 24, 21, kTex, 0)}},
    /* 11 */ {5, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kCol, 0), E(0, 24, 22, kTex, 0)}},
    /* 12 */ {6, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kTan, 0), E(0, 24, 19, kCol, 0), E(0, 28, 21, kTex, 0)}},
    /* 13 */ {6, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kTan, 0), E(0, 24, 19, kCol, 0), E(0, 28, 22, kTex, 0)}},
    /* 14 */ {5, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kCol, 0), E(0, 24, 22, kTex, 0)}},
    /* 15 */ {6, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kCol, 0), E(0, 24, 22, kTex, 0), E(0, 32, 21, kTex, 1)}},
    /* 16 */ {7, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kTan, 0), E(0, 24, 19, kBin, 0), E(0, 28, 19, kCol, 0),
                  E(0, 32, 22, kTex, 0)}},
    /* 17 */ {8, {P, BI, E(0, 16, 19, kNrm, 0), E(0, 20, 19, kTan, 0), E(0, 24, 19, kBin, 0), E(0, 28, 19, kCol, 0),
                  E(0, 32, 22, kTex, 0), E(0, 40, 21, kTex, 1)}},
    /* 18 */ {6, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kCol, 0), E(0, 32, 21, kTex, 0)}},
    /* 19 */ {6, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kCol, 0), E(0, 32, 22, kTex, 0)}},
    /* 20 */ {7, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kTan, 0), E(0, 32, 19, kCol, 0), E(0, 36, 21, kTex, 0)}},
    /* 21 */ {7, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kTan, 0), E(0, 32, 19, kCol, 0), E(0, 36, 22, kTex, 0)}},
    /* 22 */ {6, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kCol, 0), E(0, 32, 22, kTex, 0)}},
    /* 23 */ {7, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kCol, 0), E(0, 32, 22, kTex, 0), E(0, 40, 21, kTex, 1)}},
    /* 24 */ {8, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kTan, 0), E(0, 32, 19, kBin, 0), E(0, 36, 19, kCol, 0),
                  E(0, 40, 22, kTex, 0)}},
    /* 25 */ {9, {P, BI, BW, E(0, 24, 19, kNrm, 0), E(0, 28, 19, kTan, 0), E(0, 32, 19, kBin, 0), E(0, 36, 19, kCol, 0),
                  E(0, 40, 22, kTex, 0), E(0, 48, 21, kTex, 1)}},
    /* 26 */ {5, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 21, kTex, 0)}},
    /* 27 */ {5, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0)}},
    /* 28 */ {6, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 21, kTex, 0)}},
    /* 29 */ {6, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 22, kTex, 0)}},
    /* 30 */ {5, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0)}},
    /* 31 */ {6, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0), E(1, 16, 21, kTex, 1)}},
    /* 32 */ {7, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kBin, 0), E(1, 12, 19, kCol, 0),
                  E(1, 16, 22, kTex, 0)}},
    /* 33 */ {8, {P, BI, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kBin, 0), E(1, 12, 19, kCol, 0),
                  E(1, 16, 22, kTex, 0), E(1, 24, 21, kTex, 1)}},
    /* 34 */ {6, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 21, kTex, 0)}},
    /* 35 */ {6, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0)}},
    /* 36 */ {7, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 21, kTex, 0)}},
    /* 37 */ {7, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kCol, 0), E(1, 12, 22, kTex, 0)}},
    /* 38 */ {6, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0)}},
    /* 39 */ {7, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kCol, 0), E(1, 8, 22, kTex, 0), E(1, 16, 21, kTex, 1)}},
    /* 40 */ {8, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kBin, 0), E(1, 12, 19, kCol, 0),
                  E(1, 16, 22, kTex, 0)}},
    /* 41 */ {9, {P, BI, BW, E(1, 0, 19, kNrm, 0), E(1, 4, 19, kTan, 0), E(1, 8, 19, kBin, 0), E(1, 12, 19, kCol, 0),
                  E(1, 16, 22, kTex, 0), E(1, 24, 21, kTex, 1)}},
    /* 42 */ {8, {P, E(0, 12, 19, kNrm, 0), E(0, 16, 19, kTan, 0), E(0, 20, 19, kBin, 0), E(0, 24, 16, kCol, 0),
                  E(0, 28, 1, kTex, 0), E(0, 36, 0, kTex, 1), E(0, 40, 0, kTex, 2)}},
    /* 43 */ {5, {P, E(0, 12, 16, kCol, 0), E(0, 16, 3, kTex, 0), E(0, 32, 1, kTex, 1), E(0, 40, 1, kTex, 2)}},
    /* 44 */ {2, {P, E(0, 12, 1, kTex, 0)}},
    /* 45 */ {2, {P, E(0, 12, 16, kCol, 0)}},
    /* 46 */ {3, {P, E(0, 12, 1, kTex, 0), E(0, 20, 1, kTex, 1)}},
    /* 47 */ {2, {E(0, 0, 3, kPos, 0), E(0, 16, 16, kCol, 0)}},
    /* 48 */ {3, {P, E(0, 12, 19, kCol, 0), E(0, 16, 1, kTex, 0)}},
};

#undef BW
#undef BI
#undef P
#undef E

}  // namespace

// Ids count from 1, so id 10 reads entry 9. An id outside the range gives null and a count of 0,
// and count itself may be null. The result points into the constant table and is not to be freed.
const VertexElementDesc* ShaderStepDeclaration(tl_uint32 id, tl_uint32* count) {
  if (id < 1 || id > kShaderStepDeclarations) {
    if (count) *count = 0;
    return nullptr;
  }
  if (count) *count = kDeclarations[id - 1].count;
  return kDeclarations[id - 1].e;
}

// ---------------------------------------------------------------------------------------
// Shader-set catalogue.

namespace {

// Every pass of every set carries this same parameter.
constexpr tl_float32 kWeight = 0.5f;

// Collects one set at a time: Begin, then the passes in order, then End. The same def serves all
// sets, so a sink that needs the data later must copy it during OnShaderSet.
struct SetBuilder {
  ShaderSetSink& sink;
  ShaderSetDef def;

  void Begin(tl_uint32 set, tl_uint32 context, bool velocity = false) {
    // Passes past the count are never read: only the header is reset.
    def.set = set;
    def.contextSlot = context;
    def.velocity = velocity;
    def.count = 0;
  }
  void Pass(tl_uint32 stage, tl_uint32 d1, tl_uint32 d2, tl_uint32 vertex, tl_uint32 fragment) {
    const tl_uint32 n = def.count;
    // A pass beyond the limit is dropped without notice. The largest sets built here, 2852 to
    // 2857, have eight passes.
    if (n >= kShaderStepMaxPasses) return;
    ShaderPassDesc& p = def.passes[n];
    p.pass = stage;
    p.declarationSlot = d1;
    p.edgeDeclarationSlot = d2;
    p.vertexProgram = vertex;
    p.fragmentProgram = fragment;
    p.parameter = kWeight;
    def.count = n + 1;
  }
  void End() { sink.OnShaderSet(def); }
};

// Declaration and vertex offset of a variant: Lit adds 1, Bmp 2 and Mul 4 (Spc shares its
// programs with the variant without it).
const tl_uint32 kR[16] = {0, 1, 0, 1, 2, 3, 2, 3, 4, 5, 4, 5, 6, 7, 6, 7};
inline tl_uint32 R(tl_uint32 v) { return kR[v & 15]; }

// Fragment offsets weigh the same bits differently: Lit adds 1, Mul 2, Bmp 4 and Spc 8. Variant 10
// (Mul and Spc) gives 2 + 8 = 10, variant 9 (Mul and Lit) gives 3. No value repeats, so the 16
// variants get 16 separate fragment programs.
const tl_uint32 kDefaultOffsets[16] = {0, 1, 8, 9, 4, 5, 12, 13, 2, 3, 10, 11, 6, 7, 14, 15};
// Here Lit and Spc make no difference: Mul adds 1 and Bmp 2, so four fragment programs serve 16
// variants.
const tl_uint32 kDebugNormalOffsets[16] = {0, 0, 0, 0, 2, 2, 2, 2, 1, 1, 1, 1, 3, 3, 3, 3};
// All variants share the one fragment program passed as g.
const tl_uint32 kZeroOffsets[16] = {};

// Builds the 16 variants of one material as sets s to s + 15. The vertex programs start at e for
// pass 0, at f for pass 4 and at v for the others, and move with R, as do both declarations. With
// the first family of state 7, k = 9 (Mul and Lit) is set 299: r = 5, declarations 15 and 31,
// vertex programs 90, 106 and 58, fragment 75 + 3 = 78.
void Family16(SetBuilder& b, tl_uint32 s, tl_uint32 d1, tl_uint32 d2, tl_uint32 v, tl_uint32 e, tl_uint32 f,
              tl_uint32 g, const tl_uint32* offsets = kDefaultOffsets) {
  for (tl_uint32 k = 0; k < 16; ++k) {
    const tl_uint32 r = R(k);
    b.Begin(s + k, 4);
    b.Pass(0, d1 + r, d2 + r, e + r, 699);
    // Variants from 8 up have Mul and take the other fragment program in this pass.
    b.Pass(4, d1 + r, d2 + r, f + r, k <= 7 ? 700 : 701);
    const tl_uint32 fragment = g + offsets[k];
    b.Pass(8, d1 + r, d2 + r, v + r, fragment);
    b.Pass(16, d1 + r, d2 + r, v + r, fragment);
    b.Pass(24, d1 + r, d2 + r, v + r, fragment);
    b.End();
  }
}

// Covers sets 1 to 86 and 2811 to 2863. Layouts that have no two-stream form pass the same
// declaration for both slots.
void BuildBaseSets(SetBuilder& b) {
  b.Begin(1, 1);
  for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 28u}) b.Pass(stage, 1, 1, 1, 1);
  b.End();
  const tl_uint32 prim[4][3] = {{2, 2, 2}, {2, 2, 3}, {3, 3, 4}, {2, 2, 5}};  // declaration, vertex, fragment
  for (tl_uint32 i = 0; i < 4; ++i) {
    b.Begin(2 + i, 2);
    for (tl_uint32 stage : {0u, 4u, 8u, 12u, 16u, 24u}) b.Pass(stage, prim[i][0], prim[i][0], prim[i][1], prim[i][2]);
    b.End();
  }
  // The columns are declaration, vertex and fragment, as in prim.
  const tl_uint32 menu[4][3] = {{4, 4, 6}, {4, 4, 7}, {5, 5, 7}, {5, 6, 8}};
  for (tl_uint32 i = 0; i < 4; ++i) {
    b.Begin(6 + i, 3);
    for (tl_uint32 stage : {8u, 16u, 24u}) b.Pass(stage, menu[i][0], menu[i][0], menu[i][1], menu[i][2]);
    b.End();
  }
  // Water: reflection 10, environment 22, their skinned forms 34 and 46.
  struct Water {
    tl_uint32 set, fragment;
    bool skinned;
  };
  // The skinned forms lie 24 sets further on and reuse the fragment programs of the plain ones;
  // just the declarations and vertex programs change. Set 36 is n = 2 of the block at 34:
  // declarations 20 and 36, vertex 8, fragment 9 + 2 = 11.
  for (const Water& w : {Water{10, 9, false}, Water{22, 21, false}, Water{34, 9, true}, Water{46, 21, true}}) {
    const tl_uint32 d1 = w.skinned ? 20 : 12, d2 = w.skinned ? 36 : 28;
    for (tl_uint32 n = 0; n < 12; ++n) {
      b.Begin(w.set + n, 4);
      for (tl_uint32 stage : {8u, 16u, 24u, 20u}) b.Pass(stage, d1, d2, w.skinned ? 8 : 7, w.fragment + n);
      // Passes 19 and 18 use one fixed fragment program each, numbered right after the two blocks
      // of twelve (9 to 20 and 21 to 32).
      b.Pass(19, d1, d2, w.skinned ? 10 : 9, 33);
      b.Pass(18, d1, d2, w.skinned ? 12 : 11, 34);
      b.End();
    }
  }
  for (int lit = 0; lit < 2; ++lit) {
    const tl_uint32 set = lit ? 70 : 58, g = lit ? 47 : 35, d1 = lit ? 13 : 12, d2 = lit ? 29 : 28;
    for (tl_uint32 n = 0; n < 12; ++n) {
      b.Begin(set + n, 4);
      b.Pass(0, d1, d2, lit ? 87 : 88, 699);
      for (tl_uint32 stage : {8u, 16u, 24u, 20u}) b.Pass(stage, d1, d2, lit ? 14 : 13, g + n);
      b.Pass(18, d1, d2, lit ? 16 : 15, 59);
      b.End();
    }
  }
  for (tl_uint32 i = 0; i < 2; ++i) {
    // These layouts sit outside the blocks of eight: the two-stream form of 6 is 8 and that of 7
    // is 9, so the step is 2 and not 16.
    const tl_uint32 d1 = 6 + i, d2 = 8 + i, v = 17 + i;
    b.Begin(82 + i, 4);
    // Fragment 0 names no slot, since program slots count from 1.
    b.Pass(0, d1, d2, v, 0);
    for (tl_uint32 stage : {4u, 8u, 16u, 24u}) b.Pass(stage, d1, d2, v, 60);
    b.End();
  }
  for (tl_uint32 i = 0; i < 3; ++i) {
    b.Begin(84 + i, 4);
    b.Pass(0, 10, 26, 183, 1309);
    b.Pass(4, 10, 26, 183, 1309);
    for (tl_uint32 stage : {8u, 16u, 24u}) b.Pass(stage, 10, 26, i == 1 ? 182 : 181, 1306 + i);
    b.End();
  }
  // Vertex program for each of the 32 sets; many share 194, while the fragment program is its own
  // for each set. Set 2813 is k = 2: vertex 186, fragment 1312.
  const tl_uint32 filterVertex[32] = {184, 185, 186, 187, 188, 187, 188, 189, 189, 190, 191, 192, 193, 194, 194, 194,
                                      194, 194, 194, 194, 194, 194, 194, 195, 195, 194, 194, 194, 194, 196, 194, 194};
  for (tl_uint32 k = 0; k < 32; ++k) {
    b.Begin(2811 + k, 5);
    for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u}) b.Pass(stage, 48, 48, filterVertex[k], 1310 + k);
    b.End();
  }
  // Passes shared by the two loops below. Passes 0 and 4 stand apart because they use different
  // vertex and fragment programs.
  const tl_uint32 spriteStages[] = {8, 16, 24, 25, 18};
  for (tl_uint32 i = 0; i < 4; ++i) {
    b.Begin(2843 + i, 6);
    b.Pass(0, 42, 42, 209 + i, 1359 + i);
    b.Pass(4, 42, 42, 209 + i, 1359 + i);
    for (tl_uint32 stage : spriteStages) b.Pass(stage, 42, 42, 197 + i, 1342 + i);
    b.End();
  }
  for (tl_uint32 i = 0; i < 4; ++i) {
    b.Begin(2847 + i, 6);
    b.Pass(0, 43, 43, 213 + i, 1363 + i);
    b.Pass(4, 43, 43, 213 + i, 1363 + i);
    for (tl_uint32 stage : spriteStages) b.Pass(stage, 43, 43, 201 + i, 1346 + i);
    b.End();
  }
  b.Begin(2851, 6);
  for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 25u, 18u}) b.Pass(stage, 45, 45, 206, 1356);
  b.End();
  for (tl_uint32 i = 0; i < 6; ++i) {
    b.Begin(2852 + i, 6);
    for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 25u, 26u, 18u}) b.Pass(stage, 44, 44, 205, 1350 + i);
    b.End();
  }
  b.Begin(2858, 6);
  for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 26u}) b.Pass(stage, 46, 46, 207, 1357);
  b.End();
  b.Begin(2859, 6);
  for (tl_uint32 stage : {0u, 4u, 8u, 16u, 24u, 25u, 18u}) b.Pass(stage, 47, 47, 208, 1358);
  b.End();
  // The columns are declaration, two-stream declaration, vertex and fragment. The last two rows
  // are the first two with blend weights: declarations 8 higher, fragment programs unchanged.
  const tl_uint32 wave[4][4] = {{10, 26, 217, 1304}, {14, 30, 218, 1305}, {18, 34, 219, 1304}, {22, 38, 220, 1305}};
  for (tl_uint32 i = 0; i < 4; ++i) {
    b.Begin(2860 + i, 4);
    b.Pass(18, wave[i][0], wave[i][1], wave[i][2], wave[i][3]);
    b.End();
  }
}

// A group is 96 sets, six families of 16: three without blend weights, then the same three with
// them. The second half reuses the 48 fragment programs of the first, while its vertex programs
// lie 8 higher, one block of R values further. In state 7, group 1 starts at set 386 with fragment
// 123; set 439 is its fourth family at k = 5, so r = 3, declarations 21 and 37, vertex 53 + 8 + 3
// = 64, fragment 123 + 5 = 128.
void BuildPhongSets(SetBuilder& b, tl_uint32 base, tl_uint32 groups, tl_uint32 vNon, tl_uint32 vSdw,
                    tl_uint32 fragment) {
  for (tl_uint32 i = 0; i < groups; ++i) {
    const tl_uint32 s = base + 96 * i, g = fragment + 48 * i;
    Family16(b, s, 10, 26, vNon, 85, 101, g);
    Family16(b, s + 16, 10, 26, vSdw, 85, 101, g + 16);
    Family16(b, s + 32, 10, 26, vNon, 85, 101, g + 32);
    Family16(b, s + 48, 18, 34, vNon + 8, 93, 109, g);
    Family16(b, s + 64, 18, 34, vSdw + 8, 93, 109, g + 16);
    Family16(b, s + 80, 18, 34, vNon + 8, 93, 109, g + 32);
  }
}

void BuildFaceEyeSets(SetBuilder& b) {
  // Indexed by n % 3, so the middle set of each three takes 77. For n = 4 that is set 2694 with
  // fragment 1284.
  const tl_uint32 vertex[3] = {61, 77, 61};
  for (tl_uint32 n = 0; n < 24; ++n) {
    b.Begin(2690 + n, 4);
    b.Pass(0, 18, 34, 93, 699);
    b.Pass(4, 18, 34, 109, 700);
    for (tl_uint32 stage : {8u, 16u, 24u}) b.Pass(stage, 18, 34, vertex[n % 3], 1280 + n);
    b.Pass(21, 18, 34, 125, 702);
    b.Pass(22, 18, 34, 141, 703);
    b.End();
  }
}

void BuildDepthVelocitySets(SetBuilder& b) {
  // The columns are first set, declaration, two-stream declaration, and the vertex programs of the
  // two kinds of set built per variant.
  const tl_uint32 depth[2][5] = {{2714, 10, 26, 85, 101}, {2730, 18, 34, 93, 109}};
  for (const auto& d : depth) {
    for (tl_uint32 v = 0; v < 16; ++v) {
      const tl_uint32 r = R(v);
      b.Begin(d[0] + v, 4);
      b.Pass(24, d[1] + r, d[2] + r, d[3] + r, 699);
      b.End();
      // The second kind lies 32 sets on, past the first kind of both rows, so sets do not reach
      // the sink in number order. For the second row and v = 9 this is set 2771: r = 5,
      // declarations 23 and 39, vertex 114, fragment 701.
      b.Begin(d[0] + 32 + v, 4);
      b.Pass(24, d[1] + r, d[2] + r, d[4] + r, v <= 7 ? 700 : 701);
      b.End();
    }
  }
  const tl_uint32 velocity[2][5] = {{2778, 10, 26, 117, 133}, {2794, 18, 34, 125, 141}};
  for (const auto& d : velocity) {
    for (tl_uint32 v = 0; v < 16; ++v) {
      const tl_uint32 r = R(v);
      // Marked as velocity sets, which ManagerSink passes on without a count: both passes below
      // must be present and in this order, or leftovers from an earlier set would be read.
      b.Begin(d[0] + v, 7, true);
      b.Pass(21, d[1] + r, d[2] + r, d[3] + r, 702);
      b.Pass(22, d[1] + r, d[2] + r, d[4] + r, 703);
      b.End();
    }
  }
}

void BuildDebugSets(SetBuilder& b) {
  Family16(b, 87, 10, 26, 19, 85, 101, 61, kDebugNormalOffsets);
  Family16(b, 103, 18, 34, 27, 93, 109, 61, kDebugNormalOffsets);
  Family16(b, 119, 10, 26, 19, 85, 101, 65, kDebugNormalOffsets);
  Family16(b, 135, 18, 34, 27, 93, 109, 65, kDebugNormalOffsets);
  // The columns are first set and fragment program. Rows are 32 sets apart to leave room for the
  // skinned family that the second loop puts at plus 16.
  const tl_uint32 counts[4][2] = {{151, 69}, {183, 70}, {215, 71}, {247, 73}};
  for (const auto& c : counts) Family16(b, c[0], 10, 26, 35, 85, 101, c[1], kZeroOffsets);
  for (const auto& c : counts) Family16(b, c[0] + 16, 18, 34, 43, 93, 109, c[1], kZeroOffsets);
  const tl_uint32 fragment[5] = {74, 69, 70, 71, 73};
  for (tl_uint32 j = 0; j < 5; ++j) {
    for (tl_uint32 s = 0; s < 2; ++s) {
      const tl_uint32 d1 = s ? 13 : 12, d2 = s ? 29 : 28;
      // Pairs of sets, s choosing the declaration. For j = 2 and s = 1 this is set 284:
      // declarations 13 and 29, vertex 38, fragment 70.
      const tl_uint32 vertex = j == 0 ? 51 + s : (j <= 2 ? 37 + s : 37);
      b.Begin(279 + 2 * j + s, 4);
      b.Pass(0, d1, d2, vertex, 0);
      b.Pass(8, d1, d2, vertex, fragment[j]);
      b.Pass(18, d1, d2, 15, 59);
      b.End();
    }
  }
}

}  // namespace

// The cases are the step's own state numbers; any other state builds nothing. The two Phong calls
// meet exactly: 13 groups of 96 from 290 end at 1537, and 12 groups from 1538 end at 2689, just
// before the face and eye sets. Changing a group count means moving everything behind it.
void BuildShaderSetsOfState(tl_int32 state, ShaderSetSink& sink) {
  SetBuilder b{sink, ShaderSetDef()};
  switch (state) {
    case 6: BuildBaseSets(b); break;
    case 7: BuildPhongSets(b, 290, 13, 53, 69, 75); break;
    case 8: BuildPhongSets(b, 1538, 12, 149, 165, 704); break;
    case 9: BuildFaceEyeSets(b); break;
    case 10: BuildDepthVelocitySets(b); break;
    case 11: BuildDebugSets(b); break;
    default: break;
  }
}

namespace {

// Maps a material name to its first set number; several names may share one. The ColDif names
// follow the variant bits of Family16, so SpcBmpMul is 290 + 2 + 4 + 8 = 304. A set number changed
// in the builders must be changed here too.
const MaterialShaderNameDef kMaterialNames[] = {
    {"GW_Water_Reflect", 10}, {"ZARN_Water_Reflect", 10}, {"GW_Water_Env", 22}, {"ZARN_Water_Env", 22},
    {"GW_Snow", 58}, {"ZARN_Snow", 58}, {"GW_Snow_Lit", 70}, {"ZARN_Snow_Lit", 70},
    {"GW_WaterWaveSfx", 2860}, {"ZARN_WaterWaveSfx", 2860}, {"GW_WaterWaveSfxMul", 2861},
    {"ZARN_WaterWaveSfxMul", 2861}, {"GW_Ghost_Tod", 82}, {"GW_Ghost_ParamTod", 82}, {"ZARN_Ghost_Tod", 82},
    {"ZARN_Ghost_ParamTod", 82}, {"GW_Phn_FaceEye", 2690}, {"ZARN_Phn_FaceEye", 2690},
    {"GW_NormalToAlpha", 84}, {"ZARN_NormalToAlpha", 84},
    {"GW_Phn_ColDif", 290}, {"GW_Phn_ColDifLit", 291}, {"GW_Phn_ColDifSpc", 292}, {"GW_Phn_ColDifSpcLit", 293},
    {"GW_Phn_ColDifBmp", 294}, {"GW_Phn_ColDifBmpLit", 295}, {"GW_Phn_ColDifSpcBmp", 296},
    {"GW_Phn_ColDifSpcBmpLit", 297}, {"GW_Phn_ColDifMul", 298}, {"GW_Phn_ColDifMulLit", 299},
    {"GW_Phn_ColDifSpcMul", 300}, {"GW_Phn_ColDifSpcMulLit", 301}, {"GW_Phn_ColDifBmpMul", 302},
    {"GW_Phn_ColDifBmpMulLit", 303}, {"GW_Phn_ColDifSpcBmpMul", 304}, {"GW_Phn_ColDifSpcBmpMulLit", 305},
    {"ZARN_Phn_ColDif", 290}, {"ZARN_Phn_ColDifLit", 291}, {"ZARN_Phn_ColDifSpc", 292},
    {"ZARN_Phn_ColDifSpcLit", 293}, {"ZARN_Phn_ColDifBmp", 294}, {"ZARN_Phn_ColDifBmpLit", 295},
    {"ZARN_Phn_ColDifSpcBmp", 296}, {"ZARN_Phn_ColDifSpcBmpLit", 297}, {"ZARN_Phn_ColDifMul", 298},
    {"ZARN_Phn_ColDifMulLit", 299}, {"ZARN_Phn_ColDifSpcMul", 300}, {"ZARN_Phn_ColDifSpcMulLit", 301},
    {"ZARN_Phn_ColDifBmpMul", 302}, {"ZARN_Phn_ColDifBmpMulLit", 303}, {"ZARN_Phn_ColDifSpcBmpMul", 304},
    {"ZARN_Phn_ColDifSpcBmpMulLit", 305},
};

}  // namespace

// The table stays owned by this code, and count may be null.
const MaterialShaderNameDef* ShaderStepMaterialNames(tl_uint32* count) {
  if (count) *count = sizeof(kMaterialNames) / sizeof(kMaterialNames[0]);
  return kMaterialNames;
}

}  // namespace NS_ZARN
