#include "tools/sampledata/SampleGhostLooks.h"

#include <cstdint>
#include <cstdio>

#include "tools/mtdwrite/MtdWriter.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

bool GhostFail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

struct GhostLook {
  const char* name;
  float edge[4];       // g_GhostEdgeColor (w: how strongly the edge colour lies over the model)
  float tex[4];        // g_GhostTexColor (w: the look's opacity: the drawing blends a model in
                       // a look below 1 over the world behind it)
  float light[3];      // g_GhostLightColor
  float power;         // g_GhostLightColorPower
};

// The looks, by the names the material step registers. The summoned white phantom and the
// replay ghost glow a pale cyan white (bright, blue above green above red), the black and
// red invaders a deep red, the iron forms are their looks' greyer, solid kin (opacity 1).
// The sign preview's grey, the wandering ghosts and the replay ghosts keep opacity 1: they
// fade by their own alpha (the ghost's fade value, the preview's half).
const GhostLook kLooks[] = {
    {"Grey", {0.55f, 0.55f, 0.58f, 1.0f}, {0.30f, 0.30f, 0.30f, 1.0f}, {0.6f, 0.6f, 0.6f}, 1.0f},
    {"White", {0.68f, 0.80f, 0.92f, 1.0f}, {0.25f, 0.30f, 0.35f, 0.5f}, {0.7f, 0.85f, 1.0f}, 1.5f},
    {"Black", {0.55f, 0.04f, 0.02f, 1.0f}, {0.45f, 0.10f, 0.08f, 0.7f}, {1.0f, 0.2f, 0.1f}, 1.5f},
    {"Wander", {0.50f, 0.56f, 0.62f, 1.0f}, {0.20f, 0.22f, 0.25f, 1.0f}, {0.6f, 0.7f, 0.8f}, 1.0f},
    {"Replay", {0.66f, 0.78f, 0.90f, 1.0f}, {0.25f, 0.30f, 0.35f, 1.0f}, {0.7f, 0.8f, 1.0f}, 1.0f},
    {"Iron_Live", {0.40f, 0.40f, 0.42f, 1.0f}, {0.60f, 0.60f, 0.60f, 1.0f}, {0.5f, 0.5f, 0.5f}, 1.0f},
    {"Iron_White", {0.50f, 0.58f, 0.66f, 1.0f}, {0.45f, 0.48f, 0.52f, 1.0f}, {0.6f, 0.7f, 0.8f}, 1.0f},
    {"Iron_Black", {0.45f, 0.06f, 0.04f, 1.0f}, {0.55f, 0.25f, 0.22f, 1.0f}, {0.8f, 0.2f, 0.1f}, 1.0f},
    {"Treasure", {0.80f, 0.62f, 0.15f, 1.0f}, {0.40f, 0.35f, 0.20f, 0.6f}, {1.0f, 0.8f, 0.3f}, 2.0f},
    {"Enchant", {0.25f, 0.45f, 0.90f, 1.0f}, {0.50f, 0.55f, 0.70f, 0.8f}, {0.3f, 0.5f, 1.0f}, 1.5f},
    {"Light", {0.90f, 0.88f, 0.70f, 1.0f}, {0.40f, 0.40f, 0.35f, 0.6f}, {1.0f, 1.0f, 0.8f}, 2.0f},
    {"Curse", {0.30f, 0.18f, 0.36f, 1.0f}, {0.35f, 0.30f, 0.38f, 0.8f}, {0.5f, 0.3f, 0.6f}, 1.0f},
    {"grease", {0.85f, 0.42f, 0.10f, 1.0f}, {0.50f, 0.40f, 0.30f, 0.8f}, {1.0f, 0.5f, 0.1f}, 1.5f},
    {"Umbasa_a", {0.72f, 0.62f, 0.40f, 1.0f}, {0.40f, 0.38f, 0.32f, 0.6f}, {0.9f, 0.8f, 0.5f}, 1.0f},
    {"Iron_Umbasa_a", {0.55f, 0.48f, 0.32f, 1.0f}, {0.55f, 0.52f, 0.45f, 1.0f}, {0.8f, 0.7f, 0.5f}, 1.0f},
    {"Blue", {0.20f, 0.36f, 0.95f, 1.0f}, {0.25f, 0.30f, 0.45f, 0.5f}, {0.3f, 0.5f, 1.0f}, 1.5f},
    {"Iron_Blue", {0.18f, 0.28f, 0.70f, 1.0f}, {0.45f, 0.48f, 0.60f, 1.0f}, {0.3f, 0.4f, 0.9f}, 1.0f},
    {"Black_White", {0.62f, 0.40f, 0.62f, 1.0f}, {0.35f, 0.28f, 0.35f, 0.6f}, {0.8f, 0.5f, 0.8f}, 1.5f},
    {"Iron_Black_White", {0.48f, 0.32f, 0.48f, 1.0f}, {0.52f, 0.45f, 0.52f, 1.0f}, {0.7f, 0.5f, 0.7f}, 1.0f},
};

std::string Numbers(const float* v, int n) {
  std::string s;
  char one[32];
  for (int i = 0; i < n; ++i) {
    std::snprintf(one, sizeof one, " %.3f", static_cast<double>(v[i]));
    s += one;
  }
  return s;
}

}  // namespace

bool AddSampleGhostMaterials(std::vector<Bnd3Entry>& materials, std::string* error) {
  // Every look's light stands 1.2 m up and 0.6 m out from the model towards the camera and
  // fades from 0.5 m to 3 m.
  const float offset[3] = {0.6f, 1.2f, 0.0f};
  for (const GhostLook& look : kLooks) {
    const std::string text = "shader ZARN_Ghost_Tod.fx\ndataset\n"
                             "param g_GhostEdgeColor float4 f32" + Numbers(look.edge, 4) + "\n"
                             "param g_GhostTexColor float4 f32" + Numbers(look.tex, 4) + "\n"
                             "param g_GhostLightPosOffset float3 f32" + Numbers(offset, 3) + "\n"
                             "param g_GhostLightColor float3 f32" + Numbers(look.light, 3) + "\n"
                             "param g_GhostLightColorPower float f32" + Numbers(&look.power, 1) + "\n"
                             "param g_GhostLightFadeStart float f32 0.5\n"
                             "param g_GhostLightFadeEnd float f32 3\n";
    const std::vector<std::uint8_t> mtd = GWTools::MtdFromText(text);
    if (mtd.empty()) return GhostFail(error, std::string("the ghost material ") + look.name + " did not write");
    const std::string name = std::string("Ps_Ghost_Param_") + look.name + ".mtd";
    materials.push_back({std::u16string(name.begin(), name.end()), std::string(mtd.begin(), mtd.end()),
                         static_cast<std::uint32_t>(materials.size())});
  }
  return true;
}

bool GhostModelFragmentSlot(const std::string& slotName) {
  return slotName.rfind("ZARN_Gst_", 0) == 0 && slotName.find("Dep") == std::string::npos;
}

bool AssembleGhostModelProgram(std::string* bytes, std::string* error) {
  // Constants: the material colour c100, the ghost edge colour c136, texture colour c137
  // and pulse c138 (x), the colour multiplier c139. The look's opacity reaches the alpha
  // through the colour multiplier (the drawing multiplies it in), so the texture colour
  // tints only the colour.
  const char* source =
      "ps_3_0\n"
      "mul r0.xyz, c100, c137\n"
      "mov r0.w, c100.w\n"
      "mul r1.x, c136.w, c138.x\n"
      "mad r0.xyz, c136, r1.x, r0\n"
      "mul oC0, r0, c139\n";
  std::vector<std::uint32_t> tokens;
  std::string reason;
  if (!shaderasm::Assemble(source, &tokens, &reason)) return GhostFail(error, "the ghost model program: " + reason);
  bytes->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(std::uint32_t));
  return true;
}

}  // namespace gwtools
