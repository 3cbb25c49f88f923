#include "tools/sampledata/SampleLights.h"

#include <cstdint>

#include "tools/dcxwrite/DcxWriter.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

bool LightsFail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

std::string LightsBytes(const paramgen::Bytes& b) { return std::string(b.begin(), b.end()); }

// The blocks' light bank. A direction is (pitch, yaw) in degrees, the way the light
// travels; a colour is red, green, blue (0-255) and a percentage. Row 0, the one an
// effect's light id 0 names, is the default row's (no direct light, an orange ambient:
// the effects keep the colour they have everywhere); row 1 lights the map pieces.
paramgen::ParamTable SampleLightBank() {
  paramgen::ParamTable light;
  light.typeName = "LIGHT_BANK";
  light.version = 4;
  struct Row {
    std::int16_t sun[2], sunColour[4], fill[2], fillColour[4], sky[4], ground[4];
  };
  const Row rows[2] = {{{-45, 0}, {0, 0, 0, 0}, {0, 0}, {0, 0, 0, 0}, {255, 128, 64, 100}, {255, 128, 64, 100}},
                       // The sun down at 50 degrees from the front left, a cool fill from behind
                       // on the right, the ambient from the sky (normals up) and the ground.
                       {{50, 30}, {255, 240, 220, 70}, {30, 210}, {140, 160, 200, 20}, {150, 170, 210, 45},
                        {110, 100, 90, 30}}};
  for (std::uint32_t i = 0; i < 2; ++i) {
    const Row& r = rows[i];
    paramgen::RowBuilder row;
    auto colour = [&row](const std::int16_t c[4]) { row.S16(c[0]).S16(c[1]).S16(c[2]).S16(c[3]); };
    const std::int16_t none[4] = {0, 0, 0, 0};
    row.S16(r.sun[0]).S16(r.sun[1]);
    colour(r.sunColour);
    row.S16(r.fill[0]).S16(r.fill[1]);
    colour(r.fillColour);
    row.S16(0).S16(0);  // a third light, dark
    colour(none);
    colour(r.sky);
    colour(r.ground);
    row.S16(0).S16(0);  // direction 3
    colour(none);
    colour(none);  // colours 6 and 7
    colour(none);
    row.S16(0).S16(0).S16(0).S16(0).S16(0);  // the environment textures' ids
    light.rows.push_back({i, "r" + std::to_string(i), row.Get()});
  }
  return light;
}

// The blocks' fog bank: row 0 the default row's (none, for the effects), row 1 from 4 m,
// full at 40 m, to 70 % in a pale sky blue (the far side of a block lies in a haze).
paramgen::ParamTable SampleFogBank() {
  paramgen::ParamTable fog;
  fog.typeName = "FOG_BANK";
  paramgen::RowBuilder none, haze;
  none.S16(0).S16(1000).S16(0).S16(0).S16(0).S16(0).S16(0).S16(0);
  haze.S16(4).S16(40).S16(0).S16(70).S16(150).S16(172).S16(205).S16(100);
  fog.rows.push_back({0, "r0", none.Get()});
  fog.rows.push_back({1, "r1", haze.Get()});
  return fog;
}

}  // namespace

void AddSampleAreaLights(std::vector<Bnd3Entry>& tables) {
  bool hasFog = false;
  std::uint32_t next = 0;
  for (const Bnd3Entry& e : tables) {
    hasFog = hasFog || e.name.find(u"FogBank") != std::u16string::npos;
    next = e.id + 1 > next ? e.id + 1 : next;
  }
  tables.push_back({u"DrawParam\\m10_LightBank.param", LightsBytes(paramgen::WriteParamTable(SampleLightBank())), next++});
  if (!hasFog) tables.push_back({u"DrawParam\\m10_FogBank.param", LightsBytes(paramgen::WriteParamTable(SampleFogBank())), next});
}

bool AddSampleAreaLightBinders(std::vector<SampleFile>& files, std::string* error) {
  for (const char* area : {"12", "18"}) {
    const std::string a = area;
    const std::u16string w(a.begin(), a.end());
    const std::vector<Bnd3Entry> tables = {
        {u"DrawParam\\m" + w + u"_LightBank.param", LightsBytes(paramgen::WriteParamTable(SampleLightBank())), 0},
        {u"DrawParam\\m" + w + u"_FogBank.param", LightsBytes(paramgen::WriteParamTable(SampleFogBank())), 1}};
    std::string binder, unused, dcx;
    if (!WriteBnd3(tables, Bnd3Options(), binder, unused, error)) return false;
    std::vector<tl_uint8> packed;
    if (!GWTools::WriteContainer(GWTools::ContainerOptions(), binder.data(), binder.size(), &packed, error)) return false;
    files.push_back({3, u"/param/drawparam/a" + w + u"_drawparam.parambnd.dcx", std::string(packed.begin(), packed.end())});
  }
  return true;
}

void NameSampleBlockLightRows(std::int8_t entityBytes[3]) {
  entityBytes[0] = kSampleBlockLightRow;
  entityBytes[1] = kSampleBlockLightRow;
}

bool LitModelFragmentSlot(const std::string& slotName, int* pointLights) {
  if (slotName.rfind("ZARN_Phn_", 0) != 0) return false;
  const std::size_t at = slotName.find("_HemEnv");
  if (at == std::string::npos) return false;
  const std::size_t pnt = slotName.find("Pnt", at);
  *pointLights = pnt == std::string::npos ? 0 : static_cast<int>(slotName.size() - (pnt + 3));
  return *pointLights == 0 || *pointLights == 1 || *pointLights == 2 || *pointLights == 4;
}

bool AssembleLitModelProgram(int pointLights, std::string* bytes, std::string* error) {
  if (pointLights != 0 && pointLights != 1 && pointLights != 2 && pointLights != 4) {
    return LightsFail(error, "the lit model program takes 0, 1, 2 or 4 point lights");
  }
  // Inputs from the static model vertex program: the texture coordinates (texcoord 0),
  // the world normal (1) and the world position with the fog's share in w (2).
  // A point light wraps half way round (its share is (1 + n.l) / 2 of the colour over
  // its reach), so that a light at the floor's own height still lights the floor.
  // Constants: directional lights c92-c94 with colours c95-c97, the ambient pair c98
  // (sky) and c99 (ground), the material colour c100, the fog colour c103, the point
  // lights c112-c115 (position, reciprocal range) and c116-c119 (colour, far range), the
  // colour multiplier c139. The light bank's third directional light is dark in every row
  // (SampleLightBank), so the program lights with the first two only.
  // Per point light the direction stays unnormalised: its n.l is scaled by the
  // reciprocal distance instead (one product instead of three).
  std::string s =
      "ps_3_0\n"
      "def c250, 0.5, 0, 1, 0\n"
      "dcl_texcoord0 v0.xy\n"
      "dcl_texcoord1 v1.xyz\n"
      "dcl_texcoord2 v2\n"
      "dcl_2d s0\n"
      "texld r0, v0, s0\n"
      "mul r0, r0, c100\n"
      "nrm r1.xyz, v1\n"
      "mad r2.x, r1.y, c250.x, c250.x\n"
      "lrp r3.xyz, r2.x, c98, c99\n"
      "dp3_sat r2.x, r1, -c92\n"
      "mad r3.xyz, c95, r2.x, r3\n"
      "dp3_sat r2.x, r1, -c93\n"
      "mad r3.xyz, c96, r2.x, r3\n";
  for (int k = 0; k < pointLights; ++k) {
    const std::string place = "c" + std::to_string(112 + k), colour = "c" + std::to_string(116 + k);
    s += "add r4.xyz, " + place + ", -v2\n"
         "dp3 r4.w, r4, r4\n"
         "rsq r5.x, r4.w\n"
         "rcp r5.y, r5.x\n"
         "add r5.z, " + colour + ".w, -r5.y\n"
         "mul_sat r5.z, r5.z, " + place + ".w\n"
         "dp3 r5.w, r1, r4\n"
         "mul r5.w, r5.w, r5.x\n"
         "mad_sat r5.w, r5.w, c250.x, c250.x\n"
         "mul r5.w, r5.w, r5.z\n"
         "mad r3.xyz, " + colour + ", r5.w, r3\n";
  }
  s +=
      "mul r0.xyz, r0, r3\n"
      "lrp r0.xyz, v2.w, c103, r0\n"
      "mul oC0, r0, c139\n";
  std::vector<std::uint32_t> tokens;
  std::string reason;
  if (!shaderasm::Assemble(s, &tokens, &reason)) return LightsFail(error, "the lit model program: " + reason);
  bytes->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(std::uint32_t));
  return true;
}

}  // namespace gwtools
