#include "tools/shaderasm/FilterPrograms.h"

#include <cstdint>
#include <vector>

#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

std::string R(int n) { return std::to_string(n); }

// The screen quad: position through c0-c3, the texture coordinates passed on; with
// noise also the noise coordinates (vertex c68).
std::string QuadVertex(bool noise) {
  std::string s =
      "vs_3_0\n"
      "def c255, 1, 0, 0, 0\n"
      "dcl_position v0\n"
      "dcl_texcoord0 v1\n"
      "dcl_position o0\n"
      "dcl_texcoord0 o1\n";
  if (noise) s += "dcl_texcoord1 o2\n";
  s +=
      "mov r1, v0\n"
      "mov r1.w, c255.x\n"
      "dp4 o0.x, r1, c0\n"
      "dp4 o0.y, r1, c1\n"
      "dp4 o0.z, r1, c2\n"
      "dp4 o0.w, r1, c3\n"
      "mov o1, v1\n";
  if (noise) s += "mov r2, c255.yyyy\nmad r2.xy, v1.xy, c68.xy, c68.zw\nmov o2, r2\n";
  return s;
}

const char kHeader[] =
    "ps_3_0\n"
    "def c200, 0, 0, 0, 0\n"
    "def c201, 1, 0.5, 0.03125, 0.001\n"  // one, half, the first texel of a 16 x 16 target, epsilon
    "def c202, 0.2125, 0.7154, 0.0721, 0\n"  // luminance weights
    "dcl_texcoord0 v0.xy\n";

std::string Copy() { return std::string(kHeader) + "dcl_2d s0\ntexld r0, v0, s0\nmov oC0, r0\n"; }

// Taps at v0 + c[first + k]: averaged (weights null) or weighted by c[weights + k].
std::string Taps(int count, bool luminance, int weights) {
  std::string s = std::string(kHeader) + "dcl_2d s0\nmov r1, c200\nmov r2, c200\n";
  for (int k = 0; k < count; ++k) {
    s += "add r2.xy, v0, c" + R(22 + k) + "\ntexld r0, r2, s0\n";
    if (luminance) s += "dp3 r0.x, r0, c202\n";
    s += weights ? "mad r1, r0, c" + R(weights + k) + ", r1\n" : "add r1, r1, r0\n";
  }
  if (!weights) s += "def c203, " + std::to_string(1.0 / count) + ", 0, 0, 0\nmul r1, r1, c203.x\n";
  if (luminance) s += "mov r1, r1.xxxx\n";
  if (weights) s += "mov r1.w, c201.x\n";
  return s + "mov oC0, r1\n";
}

// The mean of the top-left 4 x 4 texels of a 16 x 16 luminance target.
std::string LumFinal() {
  std::string s = std::string(kHeader) + "dcl_2d s0\nmov r1, c200\nmov r2, c200\n";
  for (int i = 0; i < 4; ++i) {
    for (int j = 0; j < 4; ++j) {
      s += "def c" + R(210 + i * 4 + j) + ", " + std::to_string((j + 0.5) / 16.0) + ", " +
           std::to_string((i + 0.5) / 16.0) + ", 0, 0\n";
      s += "mov r2.xy, c" + R(210 + i * 4 + j) + "\ntexld r0, r2, s0\nadd r1.x, r1.x, r0.x\n";
    }
  }
  return s + "def c203, 0.0625, 0, 0, 0\nmul r1.x, r1.x, c203.x\nmov oC0, r1.xxxx\n";
}

// The previous adapted luminance (s0) moves towards the measured one (s1) by
// min(1, 3 x the frame's adaptation step).
const char kAdapted[] =
    "dcl_2d s0\n"
    "dcl_2d s1\n"
    "mov r2, c200\n"
    "mov r2.xy, c201.zz\n"
    "texld r0, r2, s0\n"
    "texld r1, r2, s1\n"
    "def c203, 3, 0, 0, 0\n"
    "mul_sat r3.x, c54.x, c203.x\n"
    "add r1.x, r1.x, -r0.x\n"
    "mad r0.x, r1.x, r3.x, r0.x\n"
    "mov oC0, r0.xxxx\n";

// What the scene holds above its normal range blooms: the luminance times the luminance
// scale (c56.z, which the tone map's first pass left in place; the scene is drawn at
// 1 / that scale) less twice the threshold (c11.x), never below 0, times key / adapted
// luminance (c55.x over the stage's luminance in s1), on the pixel's colour.
const char kBright[] =
    "dcl_2d s0\n"
    "dcl_2d s1\n"
    "texld r0, v0, s0\n"
    "dp3 r3.x, r0, c202\n"
    "mul r3.x, r3.x, c56.z\n"
    "add r3.y, c11.x, c11.x\n"
    "add r3.x, r3.x, -r3.y\n"
    "max r3.x, r3.x, c200.x\n"
    "mov r2, c200\n"
    "mov r2.xy, c201.zz\n"
    "texld r1, r2, s1\n"
    "add r1.x, r1.x, c201.w\n"
    "rcp r1.x, r1.x\n"
    "mul r1.x, r1.x, c55.x\n"
    "mul r3.x, r3.x, r1.x\n"
    "mul r0.xyz, r0, r3.x\n"
    "mov r0.w, c201.x\n"
    "mov oC0, r0\n";

// Eight steps towards the light's screen position, each weighted by the decay (c70.z)
// of the one before, times the intensity (c70.y).
std::string LightShaft() {
  std::string s = std::string(kHeader) +
                  "dcl_2d s0\n"
                  "def c203, 0.125, 0, 0, 0\n"
                  "mov r1, c200\n"
                  "mov r2, c200\n"
                  "mov r2.xy, v0\n"
                  "mov r3, c200\n"
                  "add r3.xy, c69, -v0\n"
                  "mul r3.xy, r3, c203.x\n"
                  "mov r4, c201.xxxx\n";
  for (int k = 0; k < 8; ++k) s += "texld r0, r2, s0\nmad r1, r0, r4.x, r1\nmul r4.x, r4.x, c70.z\nadd r2.xy, r2, r3\n";
  return s + "mul r1, r1, c203.x\nmul r1, r1, c70.y\nmov r1.w, c201.x\nmov oC0, r1\n";
}

// The combine: the scene, bloom times its strength (c56.x), light shafts while they run
// (c56.y) and the noise around one half times its blend (c68.x); with colour adjustment
// through the matrix c62-c65.
std::string Combine(bool adjust) {
  std::string s = std::string(kHeader) +
                  "dcl_texcoord1 v1.xy\n"
                  "dcl_2d s0\n"
                  "dcl_2d s1\n"
                  "dcl_2d s2\n"
                  "dcl_2d s3\n"
                  "texld r0, v0, s0\n"
                  "texld r1, v0, s1\n"
                  "mad r0.xyz, r1, c56.x, r0\n"
                  "texld r1, v0, s3\n"
                  "mad r0.xyz, r1, c56.y, r0\n"
                  "texld r1, v1, s2\n"
                  "add r1.xyz, r1, -c201.y\n"
                  "mad r0.xyz, r1, c68.x, r0\n"
                  "mov r0.w, c201.x\n";
  if (adjust) s += "dp4 r2.x, r0, c62\ndp4 r2.y, r0, c63\ndp4 r2.z, r0, c64\nmov r0.xyz, r2\n";
  return s + "mov_sat oC0, r0\n";
}

// Colour and depth from the two textures (depth in the second's red).
std::string ThruWithDepth() {
  return std::string(kHeader) + "dcl_2d s0\ndcl_2d s1\ntexld r0, v0, s0\ntexld r1, v0, s1\nmov oC0, r0\nmov oDepth, r1.x\n";
}

// The depth copies keep the targets as they are: the depth-colour target carries the
// depth pass's colours, no depth encoding to write back.
std::string KeepTargets() { return std::string(kHeader) + "mov r0, -c201.xxxx\ntexkill r0\nmov oC0, c200\n"; }

}  // namespace

namespace {

// The constants first, after the version line, wherever a generator wrote them.
std::string DefsFirst(const std::string& source) {
  std::string version, defs, rest, line;
  for (std::size_t at = 0; at < source.size();) {
    std::size_t end = source.find('\n', at);
    if (end == std::string::npos) end = source.size();
    line = source.substr(at, end - at) + "\n";
    at = end + 1;
    if (version.empty()) {
      version = line;
    } else if (line.rfind("def ", 0) == 0) {
      defs += line;
    } else {
      rest += line;
    }
  }
  return version + defs + rest;
}

std::string Source(const std::string& name, bool vertex);

}  // namespace

std::string FilterProgramSource(const std::string& name, bool vertex) {
  const std::string s = Source(name, vertex);
  return s.empty() ? s : DefsFirst(s);
}

namespace {

std::string Source(const std::string& name, bool vertex) {
  const bool filter = name.rfind("ZARN_Fil_", 0) == 0 || name.rfind("ZARN_FIL_", 0) == 0;
  if (!filter) return std::string();
  if (vertex) return QuadVertex(name == "ZARN_Fil_HDR");
  if (name == "ZARN_Fil_SampleLumInitial") return Taps(9, true, 0);
  if (name == "ZARN_Fil_SampleLumFinal") return LumFinal();
  if (name == "ZARN_Fil_CalcAdaptedLum") return std::string(kHeader) + kAdapted;
  if (name == "ZARN_Fil_DownScale4x4") return Taps(16, false, 0);
  if (name == "ZARN_Fil_DownScale2x2") return Taps(4, false, 0);
  if (name == "ZARN_Fil_GaussBlur5x5") return Taps(13, false, 38);
  if (name == "ZARN_Fil_Bloom") return Taps(15, false, 38);
  if (name == "ZARN_Fil_BrightPassFilter") return std::string(kHeader) + kBright;
  if (name == "ZARN_Fil_LightShaft") return LightShaft();
  if (name == "ZARN_Fil_HDR") return Combine(false);
  if (name == "ZARN_Fil_HDR_ColAdj") return Combine(true);
  if (name == "ZARN_FIL_ThruWithDepth") return ThruWithDepth();
  if (name == "ZARN_Fil_DepthCopy" || name == "ZARN_FIL_DepthCopy_MSAA") return KeepTargets();
  // The depth-of-field, camera-blur and debug programs copy their first texture.
  return Copy();
}

}  // namespace

bool AssembleFilterProgram(const std::string& name, bool vertex, std::string* bytes, std::string* error) {
  const std::string source = FilterProgramSource(name, vertex);
  if (source.empty()) {
    if (error) *error = "no filter program named " + name;
    return false;
  }
  std::vector<std::uint32_t> tokens;
  std::string reason;
  if (!shaderasm::Assemble(source, &tokens, &reason)) {
    if (error) *error = name + ": " + reason;
    return false;
  }
  bytes->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(std::uint32_t));
  return true;
}

}  // namespace gwtools
