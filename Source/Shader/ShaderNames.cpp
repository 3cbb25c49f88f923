/*
 * Holds the fixed table of material shader names and base set numbers, and registers every entry
 * with the shader manager under two prefixes.
 */
#include "Source/Shader/ShaderNames.h"

#include "Source/Shader/ShaderMan.h"

namespace NS_ZARN {

namespace {

// The Phong family: "Phn_ColDif" with the optional parts Spc (+2), Bmp (+4), Mul (+8) and
// Lit (+1), written in that order, from base 290.
constexpr MaterialShaderName kNames[] = {
    {"Water_Reflect", 10},
    {"Water_Env", 22},
    {"Snow", 58},
    {"Snow_Lit", 70},
    {"Ghost_Tod", 82},
    {"Ghost_ParamTod", 82},
    {"NormalToAlpha", 84},
    {"Phn_ColDif", 290},
    {"Phn_ColDifLit", 291},
    {"Phn_ColDifSpc", 292},
    {"Phn_ColDifSpcLit", 293},
    {"Phn_ColDifBmp", 294},
    {"Phn_ColDifBmpLit", 295},
    {"Phn_ColDifSpcBmp", 296},
    {"Phn_ColDifSpcBmpLit", 297},
    {"Phn_ColDifMul", 298},
    {"Phn_ColDifMulLit", 299},
    {"Phn_ColDifSpcMul", 300},
    {"Phn_ColDifSpcMulLit", 301},
    {"Phn_ColDifBmpMul", 302},
    {"Phn_ColDifBmpMulLit", 303},
    {"Phn_ColDifSpcBmpMul", 304},
    {"Phn_ColDifSpcBmpMulLit", 305},
    {"Phn_FaceEye", 2690},
    {"WaterWaveSfx", 2860},
    {"WaterWaveSfxMul", 2861},
};

}  // namespace

// The count must not be null. The names come without prefixes, and the array is static, so callers
// do not free it.
const MaterialShaderName* GetMaterialShaderNames(tl_uint32* count) {
  *count = sizeof kNames / sizeof kNames[0];
  return kNames;
}

// Each name is registered twice with the same base: Snow gives ZARN_Snow and GW_Snow, both 58. The
// manager must already exist.
void RegisterMaterialShaderNames(ShaderMan* man) {
  for (const char* prefix : {"ZARN_", "GW_"}) {
    for (const MaterialShaderName& n : kNames) {
      tl_wchar wide[64];
      tl_uint32 at = 0;
      for (const char* p = prefix; *p; ++p) wide[at++] = static_cast<tl_wchar>(*p);
      // Stops at 63 characters so the terminator fits. Widening one char at a time suffices
      // because the names are plain ASCII.
      for (const char* p = n.name; *p && at + 1 < 64; ++p) wide[at++] = static_cast<tl_wchar>(*p);
      wide[at] = 0;
      man->RegisterShaderName(wide, n.base);
    }
  }
}

}  // namespace NS_ZARN
