#include "tools/sampledata/DbgShaders.h"

#include <cstdint>
#include <cstring>
#include <vector>

#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

// Primitives: the position (w = 1) through the world rows and the view-projection, the
// block's colour and the texture coordinates passed on. Colours travel as the second
// texture coordinate set.
const char kPrimVertex[] =
    "vs_3_0\n"
    "def c255, 1, 0, 0, 0\n"
    "dcl_position v0\n"
    "dcl_texcoord0 v1\n"
    "dcl_position o0\n"
    "dcl_texcoord1 o1\n"
    "dcl_texcoord0 o2\n"
    "mov r1, v0\n"
    "mov r1.w, c255.x\n"
    "dp4 r0.x, r1, c8\n"
    "dp4 r0.y, r1, c9\n"
    "dp4 r0.z, r1, c10\n"
    "mov r0.w, c255.x\n"
    "dp4 o0.x, r0, c0\n"
    "dp4 o0.y, r0, c1\n"
    "dp4 o0.z, r0, c2\n"
    "dp4 o0.w, r0, c3\n"
    "mov o1, c12\n"
    "mov o2, v1\n";

// Text: the same transform, the glyph vertex's own colour.
const char kFontVertex[] =
    "vs_3_0\n"
    "def c255, 1, 0, 0, 0\n"
    "dcl_position v0\n"
    "dcl_texcoord0 v1\n"
    "dcl_color v2\n"
    "dcl_position o0\n"
    "dcl_texcoord1 o1\n"
    "dcl_texcoord0 o2\n"
    "mov r1, v0\n"
    "mov r1.w, c255.x\n"
    "dp4 r0.x, r1, c8\n"
    "dp4 r0.y, r1, c9\n"
    "dp4 r0.z, r1, c10\n"
    "mov r0.w, c255.x\n"
    "dp4 o0.x, r0, c0\n"
    "dp4 o0.y, r0, c1\n"
    "dp4 o0.z, r0, c2\n"
    "dp4 o0.w, r0, c3\n"
    "mov o1, v2\n"
    "mov o2, v1\n";

// Screen sprites (the lens flare's elements, over the 12-byte vertex): the position in
// pixels times 8 and the texture coordinates with 4096 = 1.0 as 16-bit integers, through
// the menu block's world rows (c8-c10) and view-projection (c0-c3); the vertex colour
// passed on as the second texture coordinate set.
const char kSpriteVertex[] =
    "vs_3_0\n"
    "def c255, 1, 0, 0.125, 0.000244140625\n"
    "dcl_position v0\n"
    "dcl_color v1\n"
    "dcl_texcoord0 v2\n"
    "dcl_position o0\n"
    "dcl_texcoord1 o1\n"
    "dcl_texcoord0 o2\n"
    "mul r1.xy, v0.xy, c255.z\n"
    "mov r1.z, c255.y\n"
    "mov r1.w, c255.x\n"
    "dp4 r0.x, r1, c8\n"
    "dp4 r0.y, r1, c9\n"
    "dp4 r0.z, r1, c10\n"
    "mov r0.w, c255.x\n"
    "dp4 o0.x, r0, c0\n"
    "dp4 o0.y, r0, c1\n"
    "dp4 o0.z, r0, c2\n"
    "dp4 o0.w, r0, c3\n"
    "mov o1, v1\n"
    "mul o2.xy, v2.xy, c255.w\n"
    "mov o2.zw, c255.yx\n";

const char kColour[] =
    "ps_3_0\n"
    "dcl_texcoord1 v0\n"
    "mov oC0, v0\n";

const char kColourTexture[] =
    "ps_3_0\n"
    "dcl_texcoord1 v0\n"
    "dcl_texcoord0 v1.xy\n"
    "dcl_2d s0\n"
    "texld r0, v1, s0\n"
    "mul oC0, r0, v0\n";

const char kColourCube[] =
    "ps_3_0\n"
    "dcl_texcoord1 v0\n"
    "dcl_texcoord0 v1.xyz\n"
    "dcl_cube s0\n"
    "texld r0, v1, s0\n"
    "mul oC0, r0, v0\n";

// The sample's model programs: the position (w = 1) through palette entry 0 (c8-c10, a
// 3x4 world matrix) and the view-projection (c0-c3); the fragment is the material's
// diffuse colour (c100) times the draw's colour multiplier (c139), no texture. The vertex
// program also hands the lit programs their inputs: the texture coordinates (16-bit,
// 1024 to a repeat) in texcoord 0, the world normal (its bytes' 0..1 as -1..1) in
// texcoord 1, and the world position in texcoord 2 with, in w, the fog's share at the
// view depth (VS c128: begin, reciprocal range, unused, the fog's strength).
const char kModelVertex[] =
    "vs_3_0\n"
    "def c255, 1, 0, 0, 0\n"
    "def c254, 0.0009765625, 2, -1, 0\n"
    "dcl_position v0\n"
    "dcl_normal v1\n"
    "dcl_texcoord0 v2\n"
    "dcl_position o0\n"
    "dcl_texcoord0 o1\n"
    "dcl_texcoord1 o2\n"
    "dcl_texcoord2 o3\n"
    "mov r1, v0\n"
    "mov r1.w, c255.x\n"
    "dp4 r0.x, r1, c8\n"
    "dp4 r0.y, r1, c9\n"
    "dp4 r0.z, r1, c10\n"
    "mov r0.w, c255.x\n"
    "dp4 r4.x, r0, c0\n"
    "dp4 r4.y, r0, c1\n"
    "dp4 r4.z, r0, c2\n"
    "dp4 r4.w, r0, c3\n"
    "mov o0, r4\n"
    "mul o1.xy, v2.xy, c254.x\n"
    "mov o1.zw, c255.y\n"
    "mad r2.xyz, v1.xyz, c254.y, c254.z\n"
    "dp3 r3.x, r2, c8\n"
    "dp3 r3.y, r2, c9\n"
    "dp3 r3.z, r2, c10\n"
    "mov r3.w, c255.y\n"
    "mov o2, r3\n"
    "add r5.x, r4.w, -c128.x\n"
    "mul_sat r5.x, r5.x, c128.y\n"
    "mul r0.w, r5.x, c128.w\n"
    "mov o3, r0\n";

const char kModelFragment[] =
    "ps_3_0\n"
    "mul oC0, c100, c139\n";

// The depth pass: the clip position also in texcoord 7; the fragment stores z / w
// (below 1) as frac(d x (1, 255, 65025)) less each next channel's share.
const char kModelDepthVertex[] =
    "vs_3_0\n"
    "def c255, 1, 0, 0, 0\n"
    "dcl_position v0\n"
    "dcl_position o0\n"
    "dcl_texcoord7 o7\n"
    "mov r1, v0\n"
    "mov r1.w, c255.x\n"
    "dp4 r0.x, r1, c8\n"
    "dp4 r0.y, r1, c9\n"
    "dp4 r0.z, r1, c10\n"
    "mov r0.w, c255.x\n"
    "dp4 r2.x, r0, c0\n"
    "dp4 r2.y, r0, c1\n"
    "dp4 r2.z, r0, c2\n"
    "dp4 r2.w, r0, c3\n"
    "mov o0, r2\n"
    "mov o7, r2\n";

const char kModelDepthFragment[] =
    "ps_3_0\n"
    "def c200, 1, 255, 65025, 0.99998\n"
    "def c201, 0.003921569, 0, 1, 0\n"
    "dcl_texcoord7 v0\n"
    "rcp r0.x, v0.w\n"
    "mul r0.x, v0.z, r0.x\n"
    "max r0.x, r0.x, c201.y\n"
    "min r0.x, r0.x, c200.w\n"
    "mul r1.xyz, r0.x, c200\n"
    "frc r1.xyz, r1\n"
    "mul r2.xy, r1.yzzz, c201.x\n"
    "add r1.xy, r1, -r2\n"
    "mov r1.w, c201.z\n"
    "mov oC0, r1\n";

struct Program {
  const char* name;
  bool vertex;
  const char* source;
};

const Program kPrograms[] = {
    {"DbgFont", true, kFontVertex},          {"DbgPrim_Common", true, kPrimVertex},
    {"DbgPrim_UVW", true, kPrimVertex},      {"DbgFont", false, kColourTexture},
    {"DbgPrim_Col", false, kColour},         {"DbgPrim_ColTex", false, kColourTexture},
    {"DbgPrim_ColTex_Cube", false, kColourCube}, {"DbgPrim_ColTexNrmDcd", false, kColourTexture},
    {"ZARN_Menu_Common", true, kSpriteVertex}, {"ZARN_Menu_Col", false, kColour},
    {"ZARN_Menu_ColTex", false, kColourTexture},
};

}  // namespace

const char* DbgProgramSource(const std::string& name, bool vertex) {
  for (const Program& p : kPrograms) {
    if (p.vertex == vertex && name == p.name) return p.source;
  }
  return nullptr;
}

const char* ModelProgramSource(bool vertex) { return vertex ? kModelVertex : kModelFragment; }

namespace {

bool AssembleSource(const std::string& name, const char* source, std::string* bytes, std::string* error) {
  std::vector<std::uint32_t> tokens;
  std::string reason;
  if (!shaderasm::Assemble(source, &tokens, &reason)) {
    if (error) *error = name + ": " + reason;
    return false;
  }
  bytes->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(std::uint32_t));
  return true;
}

}  // namespace

bool AssembleDbgProgram(const std::string& name, bool vertex, std::string* bytes, std::string* error) {
  const char* source = DbgProgramSource(name, vertex);
  if (!source) {
    if (error) *error = "no debug program named " + name;
    return false;
  }
  return AssembleSource(name, source, bytes, error);
}

const char* ModelDepthProgramSource(bool vertex) { return vertex ? kModelDepthVertex : kModelDepthFragment; }

bool AssembleModelDepthProgram(bool vertex, std::string* bytes, std::string* error) {
  return AssembleSource(vertex ? "the model depth vertex program" : "the model depth fragment program",
                        ModelDepthProgramSource(vertex), bytes, error);
}

bool AssembleModelProgram(bool vertex, std::string* bytes, std::string* error) {
  return AssembleSource(vertex ? "the model vertex program" : "the model fragment program", ModelProgramSource(vertex),
                        bytes, error);
}

}  // namespace gwtools
