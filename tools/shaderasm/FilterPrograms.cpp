#include "tools/shaderasm/FilterPrograms.h"

#include <cstdint>
#include <vector>

#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

std::string R(int n) { return std::to_string(n); }

// The constant register cN. Built by appending: g++ 12 at -O3 takes `"c" + temporary`
// for an overlapping copy of an impossible size.
std::string ConstReg(int n) {
  std::string reg = "c";
  reg += std::to_string(n);
  return reg;
}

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

// ---- depth of field and camera blur
//
// The depth-colour target holds the depth pass's z / w in three bytes (red, green and
// blue, each 1/255 of the one before; the cleared target reads as the far plane);
// c7 = (near, far, near - far, near x far) turns it back into view distance:
// near x far / (far + d x (near - far)).
const char kDepthDefs[] =
    "def c204, 1, 0.003921569, 0.0000153787, 0\n"
    "def c205, 1, 0, -1, 2\n";

// r5.x the stored depth at the coordinate in the register, r5.y its view distance.
std::string ReadDepth(const std::string& coord, int sampler) {
  return "texld r6, " + coord + ", s" + R(sampler) +
         "\n"
         "dp3_sat r5.x, r6, c204\n"
         "mad r5.y, r5.x, c7.z, c7.y\n"
         "rcp r5.y, r5.y\n"
         "mul r5.y, r5.y, c7.w\n";
}

// The far blur rate: 0 before the far start (c8.x), rising to the far strength (c8.z) at
// the far end (c8.y); the focus override (c10: start, 1 / length, strength) where larger.
std::string DofRate() {
  return std::string(kHeader) + kDepthDefs + "dcl_2d s1\n" + ReadDepth("v0", 1) +
         "add r1.x, c8.y, -c8.x\n"
         "max r1.x, r1.x, c201.w\n"
         "rcp r1.x, r1.x\n"
         "add r1.y, r5.y, -c8.x\n"
         "mul_sat r1.y, r1.y, r1.x\n"
         "mul r1.y, r1.y, c8.z\n"
         "add r1.z, r5.y, -c10.x\n"
         "mul_sat r1.z, r1.z, c10.y\n"
         "mul r1.z, r1.z, c10.z\n"
         "max r1.w, r1.y, r1.z\n"
         "mov_sat r0, r1.wwww\n"
         "mov oC0, r0\n";
}

// The near blur rate: the near strength (c9.z) up to the near end (c9.y), falling to 0 at
// the near start (c9.x).
std::string DofNearRate() {
  return std::string(kHeader) + kDepthDefs + "dcl_2d s1\n" + ReadDepth("v0", 1) +
         "add r1.x, c9.x, -c9.y\n"
         "abs r1.x, r1.x\n"
         "max r1.x, r1.x, c201.w\n"
         "rcp r1.x, r1.x\n"
         "add r1.y, c9.x, -r5.y\n"
         "mul_sat r1.y, r1.y, r1.x\n"
         "mul_sat r0, r1.yyyy, c9.z\n"
         "mov oC0, r0\n";
}

// Taps of s0 at v0 + (dx, dy) texels of the size vector c12 (its zw the texel), averaged.
std::string TexelTaps(const std::vector<std::pair<float, float>>& taps) {
  std::string s = std::string(kHeader) + "dcl_2d s0\nmov r1, c200\nmov r2, c200\n";
  for (std::size_t k = 0; k < taps.size(); ++k) {
    const std::string reg = ConstReg(160 + static_cast<int>(k));
    s += "def " + reg + ", " + std::to_string(taps[k].first) + ", " + std::to_string(taps[k].second) + ", 0, 0\n";
    s += "mad r2.xy, " + reg + ", c12.zw, v0\ntexld r0, r2, s0\nadd r1, r1, r0\n";
  }
  s += "def c203, " + std::to_string(1.0 / static_cast<double>(taps.size())) + ", 0, 0, 0\nmul r1, r1, c203.x\n";
  return s + "mov oC0, r1\n";
}

std::vector<std::pair<float, float>> Grid3x3() {
  std::vector<std::pair<float, float>> t;
  for (int y = -1; y <= 1; ++y)
    for (int x = -1; x <= 1; ++x) t.push_back({static_cast<float>(x), static_cast<float>(y)});
  return t;
}

std::vector<std::pair<float, float>> Box2x2() { return {{-0.5f, -0.5f}, {0.5f, -0.5f}, {-0.5f, 0.5f}, {0.5f, 0.5f}}; }

// The separable Gaussian: nine taps at 0 and +-(1.5, 3.5, 5.5, 7.5) texels (c21 carries
// 16 / size on the axis), weighted by c13-c17; the wide form takes twice the spacing.
std::string DofGauss(bool y, bool wide) {
  std::string s = std::string(kHeader) +
                  "dcl_2d s0\n"
                  "def c206, 0.0625, 0.125, 0, 0\n"
                  "mov r1, c200\n"
                  "mov r3, c200\n";
  s += std::string(y ? "mov r3.y, c21.w\n" : "mov r3.x, c21.x\n");
  s += std::string(wide ? "mul r3, r3, c206.y\n" : "mul r3, r3, c206.x\n");
  s += "texld r0, v0, s0\nmul r1, r0, c13.x\nmov r2, c200\n";
  const float offsets[4] = {1.5f, 3.5f, 5.5f, 7.5f};
  for (int i = 0; i < 4; ++i) {
    const std::string reg = ConstReg(170 + i);
    s += "def " + reg + ", " + std::to_string(offsets[i]) + ", " + std::to_string(-offsets[i]) + ", 0, 0\n";
    s += "mad r2.xy, r3, " + reg + ".x, v0\ntexld r0, r2, s0\nmad r1, r0, c" + R(14 + i) + ".x, r1\n";
    s += "mad r2.xy, r3, " + reg + ".y, v0\ntexld r0, r2, s0\nmad r1, r0, c" + R(14 + i) + ".x, r1\n";
  }
  return s + "mov oC0, r1\n";
}

// The alpha stretched along one axis: the largest alpha within two texels, the colour
// of the pixel itself.
std::string DofStretchAlpha(bool y) {
  std::string s = std::string(kHeader) + "dcl_2d s0\ntexld r1, v0, s0\nmov r3, c200\n";
  s += std::string(y ? "mov r3.y, c12.w\n" : "mov r3.x, c12.z\n");
  s += "mov r2, c200\n";
  for (int k : {-2, -1, 1, 2}) {
    const std::string reg = ConstReg(180 + k + 2);
    s += "def " + reg + ", " + R(k) + ", 0, 0, 0\n";
    s += "mad r2.xy, r3, " + reg + ".x, v0\ntexld r0, r2, s0\nmax r1.w, r1.w, r0.w\n";
  }
  return s + "mov oC0, r1\n";
}

// The composite: the rate is the larger of the scene's far rate (s0 alpha) and the
// blurred near rate (s4 alpha); the ramps w = saturate(rate x c66 + c67) step from the
// scene to the half copy (s1), the half blur (s2) and the quarter blur (s3).
std::string DofComposite() {
  return std::string(kHeader) +
         "dcl_2d s0\n"
         "dcl_2d s1\n"
         "dcl_2d s2\n"
         "dcl_2d s3\n"
         "dcl_2d s4\n"
         "texld r0, v0, s0\n"
         "texld r4, v0, s4\n"
         "max r5.x, r0.w, r4.w\n"
         "mad_sat r5.yzw, r5.x, c66.xxyz, c67.xxyz\n"
         "texld r1, v0, s1\n"
         "lrp r6.xyz, r5.y, r0, r1\n"
         "texld r2, v0, s2\n"
         "lrp r7.xyz, r5.z, r6, r2\n"
         "texld r3, v0, s3\n"
         "lrp r6.xyz, r5.w, r7, r3\n"
         "mov r6.w, c201.x\n"
         "mov oC0, r6\n";
}

// The camera blur's power: what lies close to the camera blurs less (the stored depth,
// 0 at the near plane, 1 at the far).
std::string CameraBlurPower() {
  return std::string(kHeader) + kDepthDefs + "dcl_2d s0\ntexld r6, v0, s0\ndp3_sat r0.w, r6, c204\nmov oC0, r0.wwww\n";
}

// The camera blur: the pixel (at the far plane) taken back through last frame's view
// (c58-c61, row vectors) gives where it was; eight samples of s0 along the way there,
// the offset scale (c57.x) times the power (s0 alpha) long, weighted by c38 and c39. A
// place that last frame's view puts behind the camera (w at or below 0.001) does not move,
// and the way is at most c57.z thousandths of the target's width long: the eight point
// samples stay within a few texels of each other, so a fast turn smears the picture
// instead of repeating it.
std::string CameraBlur() {
  std::string s = std::string(kHeader) + kDepthDefs +
                  "dcl_2d s0\n"
                  "dcl_2d s1\n"
                  "dcl_2d s2\n"
                  "def c206, 0.142857149, 0.001, 0.000000000001, 0\n"
                  "texld r0, v0, s0\n"
                  "mul r1, c58, v0.x\n"
                  "mad r1, c59, v0.y, r1\n"
                  "add r1, c60, r1\n"
                  "add r1, c61, r1\n"
                  "max r4.x, r1.w, c206.y\n"
                  "rcp r4.x, r4.x\n"
                  "mul r1.xy, r1, r4.x\n"
                  "add r1.xy, r1, -v0\n"
                  "add r4.y, r1.w, -c206.y\n"
                  "cmp r1.xy, r4.y, r1, c200\n"
                  "mul r1.xy, r1, c57.x\n"
                  "mul r1.xy, r1, r0.w\n"
                  "dp2add r4.z, r1, r1, c206.z\n"
                  "rsq r4.z, r4.z\n"
                  "mul r4.w, c57.z, c206.y\n"
                  "mul r4.w, r4.w, r4.z\n"
                  "min r4.w, r4.w, c201.x\n"
                  "mul r1.xy, r1, r4.w\n"
                  "mul r1.xy, r1, c206.x\n"
                  "mov r2, c200\n"
                  "mov r2.xy, v0\n"
                  "mov r3, c200\n";
  const char* const weights[8] = {"c38.x", "c38.y", "c38.z", "c38.w", "c39.x", "c39.y", "c39.z", "c39.w"};
  for (int k = 0; k < 8; ++k) {
    s += "texld r0, r2, s0\nmad r3.xyz, r0, " + std::string(weights[k]) + ", r3\nadd r2.xy, r2, r1\n";
  }
  return s + "mov r3.w, c201.x\nmov oC0, r3\n";
}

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
  if (name == "ZARN_Fil_Dof_DofRate") return DofRate();
  if (name == "ZARN_Fil_Dof_NearRate") return DofNearRate();
  if (name == "ZARN_Fil_Dof_DownSample") return TexelTaps(Box2x2());
  if (name == "ZARN_Fil_Dof_UnFocus3x3" || name == "ZARN_Fil_Dof_UnFocusNearRate3x3") return TexelTaps(Grid3x3());
  if (name == "ZARN_Fil_Dof_BlurUpSample") return TexelTaps(Box2x2());
  if (name == "ZARN_Fil_Dof_GaussX") return DofGauss(false, false);
  if (name == "ZARN_Fil_Dof_GaussY") return DofGauss(true, false);
  if (name == "ZARN_Fil_Dof_GaussX_Adv") return DofGauss(false, true);
  if (name == "ZARN_Fil_Dof_GaussY_Adv") return DofGauss(true, true);
  if (name == "ZARN_Fil_Dof_StretchAlphaX") return DofStretchAlpha(false);
  if (name == "ZARN_Fil_Dof_StretchAlphaY") return DofStretchAlpha(true);
  if (name == "ZARN_Fil_Dof") return DofComposite();
  if (name == "ZARN_Fil_CameraBlurPower") return CameraBlurPower();
  if (name == "ZARN_Fil_CameraBlur") return CameraBlur();
  // The debug programs copy their first texture.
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
