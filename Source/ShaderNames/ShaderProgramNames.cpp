/*
 * Turns a program slot number into its shader name. Each of the two public functions first
 * searches a table of single names, then the families, where a first slot and a format string
 * stand for a run of 12, 16 or 48 consecutive slots and the offset in the run picks the parts of
 * the name. The runs and the single names fill the slot ranges without overlapping, so a slot has
 * one name whichever table is searched first. All tables are constant and the text goes to the
 * caller's buffer, so no state is kept between calls.
 */
#include "Source/ShaderNames/ShaderProgramNames.h"

#include <cstdio>
#include <cstddef>

namespace NS_ZARN {
namespace {

// In the direct tables this is one slot and its full name. In the family tables slot is the first
// of the run and name is a printf format, whose number of %s must match the arguments passed where
// the table is used.
struct SlotName {
  tl_uint32 slot;
  const char* name;
};

// The gaps in the numbers, 19 to 50 and 53 to 180, are the runs of kVertexFamilies. A name added
// here must not take a slot from them, since this table is searched first and would hide the
// family's name.
const SlotName kVertexNames[] = {
    {1, "DbgFont"}, {2, "DbgPrim_Common"}, {3, "DbgPrim_UVW"}, {4, "ZARN_Menu_Common"}, {5, "ZARN_Menu_Font"},
    {6, "ZARN_Menu_Font_AL"}, {7, "ZARN_Water"}, {8, "ZARN_Water_Skin"}, {9, "ZARN_Water_Mask"},
    {10, "ZARN_Water_Mask_Skin"}, {11, "ZARN_Water_HeightMap"}, {12, "ZARN_Water_HeightMap_Skin"},
    {13, "ZARN_Snow_______"}, {14, "ZARN_Snow_Lit___"}, {15, "ZARN_Snow_HeightMap"}, {16, "ZARN_Snow_HeightMap_Lit"},
    {17, "ZARN_Ghost_Tod"}, {18, "ZARN_Ghost_Skin"}, {51, "ZARN_Dbg_Snow_D_Nrm"}, {52, "ZARN_Dbg_Snow_DL_Nrm"},
    {181, "ZARN_NtoA_PIN_Non"}, {182, "ZARN_NtoA_PIN_Sdw"}, {183, "ZARN_NtoA_PIN_Dep"},
    {184, "ZARN_Fil_Dof_DofRate"}, {185, "ZARN_Fil_Dof_DownSample"}, {186, "ZARN_Fil_Dof_NearRate"},
    {187, "ZARN_Fil_Dof_GaussX"}, {188, "ZARN_Fil_Dof_GaussY"}, {189, "ZARN_Fil_Dof_Unfocus3x3"},
    {190, "ZARN_Fil_Dof_BlurUpSample"}, {191, "ZARN_Fil_Dof_StretchAlphaX"}, {192, "ZARN_Fil_Dof_StretchAlphaY"},
    {193, "ZARN_Fil_Dof"}, {194, "ZARN_Fil_Quad"}, {195, "ZARN_Fil_HDR"}, {196, "ZARN_FIL_DepthCopy_MSAA"},
    {197, "ZARN_Sfx_SimpleSpriteType0"}, {198, "ZARN_Sfx_SimpleSpriteType1"}, {199, "ZARN_Sfx_SimpleSpriteType2"},
    {200, "ZARN_Sfx_SimpleSpriteType3"}, {201, "ZARN_Sfx_SimpleSpriteType5"}, {202, "ZARN_Sfx_SimpleSpriteType6"},
    {203, "ZARN_Sfx_SimpleSpriteType7"}, {204, "ZARN_Sfx_SimpleSpriteType8"}, {205, "ZARN_Sfx_DistortionType0"},
    {206, "ZARN_Sfx_LineType0"}, {207, "ZARN_Sfx_BlurType1"}, {208, "ZARN_Sfx_PointSpriteType0"},
    {209, "ZARN_Sfx_SimpleSprite_DepthType0"}, {210, "ZARN_Sfx_SimpleSprite_DepthType1"},
    {211, "ZARN_Sfx_SimpleSprite_DepthType2"}, {212, "ZARN_Sfx_SimpleSprite_DepthType3"},
    {213, "ZARN_Sfx_SimpleSprite_DepthType5"}, {214, "ZARN_Sfx_SimpleSprite_DepthType6"},
    {215, "ZARN_Sfx_SimpleSprite_DepthType7"}, {216, "ZARN_Sfx_SimpleSprite_DepthType8"},
    {217, "ZARN_WWS_PIN_D_WaterWave"}, {218, "ZARN_WWS_PIN_DD_WaterWave"}, {219, "ZARN_WWS_PIWN_D_WaterWave"},
    {220, "ZARN_WWS_PIWN_DD_WaterWave"},
};

// The gaps are filled by the runs of 12 (9 to 32, 35 to 58, 1280 to 1303) and of 48 (75 to 698,
// 704 to 1279).
const SlotName kFragmentNames[] = {
    {1, "DbgFont"}, {2, "DbgPrim_Col"}, {3, "DbgPrim_ColTex"}, {4, "DbgPrim_ColTex_Cube"},
    {5, "DbgPrim_ColTexNrmDcd"}, {6, "ZARN_Menu_Col"}, {7, "ZARN_Menu_ColTex"}, {8, "ZARN_Menu_FontSharpen"},
    {33, "ZARN_Water_Mask"}, {34, "ZARN_Water_HeightMap"}, {59, "ZARN_Snow_HeightMap"}, {60, "ZARN_Ghost"},
    {61, "ZARN_Dbg_Dif________________Nrm"}, {62, "ZARN_Dbg_Dif______Mul_______Nrm"},
    {63, "ZARN_Dbg_Dif___Bmp__________Nrm"}, {64, "ZARN_Dbg_Dif___BmpMul_______Nrm"},
    {65, "ZARN_Dbg_Dif________________NrmErr"}, {66, "ZARN_Dbg_Dif______Mul_______NrmErr"},
    {67, "ZARN_Dbg_Dif___Bmp__________NrmErr"}, {68, "ZARN_Dbg_Dif___BmpMul_______NrmErr"},
    {69, "ZARN_Dbg_PntNum_Pnt"}, {70, "ZARN_Dbg_PntNum_PntS"}, {71, "ZARN_Dbg_PntNum_PntSS"},
    {72, "ZARN_Dbg_PntNum_PntSSS"}, {73, "ZARN_Dbg_PntNum_PntSSSS"}, {74, "ZARN_Dbg_Snow_Nrm"},
    {699, "ZARN_Phn_Dif________________Dep"}, {700, "ZARN_Phn_Dif________________DepAlp"},
    {701, "ZARN_Phn_Dif______Mul_______DepAlp"}, {702, "ZARN_Phn_Dif________________Vel"},
    {703, "ZARN_Phn_Dif________________VelAlp"}, {1304, "ZARN_WWS_Dif________________WaterWave"},
    {1305, "ZARN_WWS_Dif______Mul_______WaterWave"}, {1306, "ZARN_NtoA_Non"}, {1307, "ZARN_NtoA_Sdw"},
    {1308, "ZARN_NtoA_Csd"}, {1309, "ZARN_NtoA_DepAlp"}, {1310, "ZARN_Fil_Dof_DofRate"},
    {1311, "ZARN_Fil_Dof_DownSample"}, {1312, "ZARN_Fil_Dof_NearRate"}, {1313, "ZARN_Fil_Dof_GaussX"},
    {1314, "ZARN_Fil_Dof_GaussY"}, {1315, "ZARN_Fil_Dof_GaussX_Adv"}, {1316, "ZARN_Fil_Dof_GaussY_Adv"},
    {1317, "ZARN_Fil_Dof_UnFocus3x3"}, {1318, "ZARN_Fil_Dof_UnFocusNearRate3x3"}, {1319, "ZARN_Fil_Dof_BlurUpSample"},
    {1320, "ZARN_Fil_Dof_StretchAlphaX"}, {1321, "ZARN_Fil_Dof_StretchAlphaY"}, {1322, "ZARN_Fil_Dof"},
    {1323, "ZARN_Fil_SampleLumInitial"}, {1324, "ZARN_Fil_SampleLumFinal"}, {1325, "ZARN_Fil_CalcAdaptedLum"},
    {1326, "ZARN_Fil_GaussBlur5x5"}, {1327, "ZARN_Fil_DownScale4x4"}, {1328, "ZARN_Fil_DownScale2x2"},
    {1329, "ZARN_Fil_BrightPassFilter"}, {1330, "ZARN_Fil_Bloom"}, {1331, "ZARN_Fil_Star"},
    {1332, "ZARN_Fil_LightShaft"}, {1333, "ZARN_Fil_HDR"}, {1334, "ZARN_Fil_HDR_ColAdj"},
    {1335, "ZARN_Fil_CameraBlur"}, {1336, "ZARN_Fil_CameraBlurPower"}, {1337, "ZARN_Fil_Bilateral"},
    {1338, "ZARN_Fil_DepthCopy"}, {1339, "ZARN_FIL_DepthCopy_MSAA"}, {1340, "ZARN_FIL_ThruWithDepth"},
    {1341, "ZARN_Fil_Dbg_LogTex"}, {1342, "ZARN_Sfx_SimpleSpriteType0"}, {1343, "ZARN_Sfx_SimpleSpriteType1"},
    {1344, "ZARN_Sfx_SimpleSpriteType2"}, {1345, "ZARN_Sfx_SimpleSpriteType3"}, {1346, "ZARN_Sfx_SimpleSpriteType5"},
    {1347, "ZARN_Sfx_SimpleSpriteType6"}, {1348, "ZARN_Sfx_SimpleSpriteType7"}, {1349, "ZARN_Sfx_SimpleSpriteType8"},
    {1350, "ZARN_Sfx_DistortionType0"}, {1351, "ZARN_Sfx_DistortionType1"}, {1352, "ZARN_Sfx_DistortionType2"},
    {1353, "ZARN_Sfx_DistortionType3"}, {1354, "ZARN_Sfx_DistortionType4"}, {1355, "ZARN_Sfx_DistortionType5"},
    {1356, "ZARN_Sfx_LineType0"}, {1357, "ZARN_Sfx_BlurType3"}, {1358, "ZARN_Sfx_PointSpriteType0"},
    {1359, "ZARN_Sfx_SimpleSprite_DepthType0"}, {1360, "ZARN_Sfx_SimpleSprite_DepthType1"},
    {1361, "ZARN_Sfx_SimpleSprite_DepthType2"}, {1362, "ZARN_Sfx_SimpleSprite_DepthType3"},
    {1363, "ZARN_Sfx_SimpleSprite_DepthType5"}, {1364, "ZARN_Sfx_SimpleSprite_DepthType6"},
    {1365, "ZARN_Sfx_SimpleSprite_DepthType7"}, {1366, "ZARN_Sfx_SimpleSprite_DepthType8"},
};

// Sixteen vertex variants: skinning, tangents and the second UV set.
const char* const kVertexVariants[16] = {
    "_PIN_D_",   "_PIN_DL_",   "_PINT_D_",   "_PINT_DL_",   "_PIN_DD_",   "_PIN_DDL_",   "_PINTT_DD_",   "_PINTT_DDL_",
    "_PIWN_D_",  "_PIWN_DL_",  "_PIWNT_D_",  "_PIWNT_DL_",  "_PIWN_DD_",  "_PIWN_DDL_",  "_PIWNTT_DD_",  "_PIWNTT_DDL_"};
// Each row covers 16 slots, one for each entry of kVertexVariants in that order. The order works
// like bits of the offset: 1 adds the L, 2 the T part, 4 turns D into DD and 8 adds the W.
// Reordering the variants would rename slots in every family.
const SlotName kVertexFamilies[] = {
    {19, "ZARN_Dbg%sNrm"},    {35, "ZARN_Dbg%sPntNum"}, {53, "ZARN_Phn%sNon"},    {69, "ZARN_Phn%sSdw"},
    {85, "ZARN_Phn%sDep"},    {101, "ZARN_Phn%sDepAlp"}, {117, "ZARN_Phn%sVel"},  {133, "ZARN_Phn%sVelAlp"},
    {149, "ZARN_Gst%sNon"},   {165, "ZARN_Gst%sSdw"},
};

// Chosen by the offset divided by 3. The step from two S to four is part of the data: offsets 9 to
// 11 give PntSSSS.
const char* const kPointSuffixes[4] = {"", "PntS", "PntSS", "PntSSSS"};
// Chosen by the offset modulo 3, for the rows of kTwelveNcs.
const char* const kNcsList[3] = {"___", "Ncs", "Csd"};
// Differs from kNcsList in the middle entry alone, and serves the rows of kTwelveSdw.
const char* const kSdwList[3] = {"___", "Sdw", "Csd"};
// Each row covers 12 slots: three list entries times four point suffixes. The first %s takes the
// list entry, the second the suffix.
const SlotName kTwelveNcs[] = {
    {9, "ZARN_Water_Reflect_%s%s"}, {21, "ZARN_Water_Env_%s%s"}, {35, "ZARN_Snow____%s%s"}, {47, "ZARN_Snow_Lit%s%s"}};
const SlotName kTwelveSdw[] = {{1280, "ZARN_Phn_FaceEye_%s%s"}, {1292, "ZARN_Gst_FaceEye_%s%s"}};
// Each row covers 48 slots: 16 combinations of four on/off parts, times three shadow parts. The
// single %s takes the whole part built from the offset.
const SlotName kFortyEight[] = {
    {75, "ZARN_Phn_%s_Non"},           {123, "ZARN_Phn_%s_HemDir3"},          {171, "ZARN_Phn_%s_HemDir3PntS"},
    {219, "ZARN_Phn_%s_HemDir3PntSS"}, {267, "ZARN_Phn_%s_HemDir3PntSSSS"},   {315, "ZARN_Phn_%s_HemEnv"},
    {363, "ZARN_Phn_%s_HemEnvPntS"},   {411, "ZARN_Phn_%s_HemEnvPntSS"},      {459, "ZARN_Phn_%s_HemEnvPntSSSS"},
    {507, "ZARN_Phn_%s_HemEnvLerp"},   {555, "ZARN_Phn_%s_HemEnvLerpPntS"},   {603, "ZARN_Phn_%s_HemEnvLerpPntSS"},
    {651, "ZARN_Phn_%s_HemEnvLerpPntSSSS"}, {704, "ZARN_Gst_%s_HemDir3"},     {752, "ZARN_Gst_%s_HemDir3PntS"},
    {800, "ZARN_Gst_%s_HemDir3PntSS"}, {848, "ZARN_Gst_%s_HemDir3PntSSSS"},   {896, "ZARN_Gst_%s_HemEnv"},
    {944, "ZARN_Gst_%s_HemEnvPntS"},   {992, "ZARN_Gst_%s_HemEnvPntSS"},      {1040, "ZARN_Gst_%s_HemEnvPntSSSS"},
    {1088, "ZARN_Gst_%s_HemEnvLerp"},  {1136, "ZARN_Gst_%s_HemEnvLerpPntS"},  {1184, "ZARN_Gst_%s_HemEnvLerpPntSS"},
    {1232, "ZARN_Gst_%s_HemEnvLerpPntSSSS"},
};

// A name too long for the buffer is cut, still terminated, and still reported as true; false means
// there was no buffer to write to.
bool Put(char* buf, tl_uint32 capacity, const char* text) {
  if (!buf || capacity == 0) return false;
  std::snprintf(buf, capacity, "%s", text);
  return true;
}

// Returns false so that a caller can clear the text and report the failure in one statement. A
// null or zero-sized buffer is left alone.
bool Empty(char* buf, tl_uint32 capacity) {
  if (buf && capacity) buf[0] = '\0';
  return false;
}

// False means either that the slot is not in the table or that Put had no buffer. The callers then
// go on to the families and, for want of a buffer, end with false there too.
bool FromDirect(const SlotName* table, size_t n, tl_uint32 slot, char* buf, tl_uint32 capacity) {
  for (size_t i = 0; i < n; ++i)
    if (table[i].slot == slot) return Put(buf, capacity, table[i].name);
  return false;
}

}  // namespace

// Slot 61, for example, is not in the direct table; it falls in the family that starts at 53 with
// offset 8, whose variant is _PIWN_D_, giving ZARN_Phn_PIWN_D_Non. Slot 0 and slots above 220
// match nothing and leave an empty text.
bool ShaderStepVertexProgramName(tl_uint32 slot, char* buf, tl_uint32 capacity) {
  if (FromDirect(kVertexNames, sizeof(kVertexNames) / sizeof(kVertexNames[0]), slot, buf, capacity)) return true;
  for (const SlotName& family : kVertexFamilies) {
    if (slot >= family.slot && slot < family.slot + 16) {
      char name[96];
      // The format comes from the constant table and never from a caller, so its single %s always
      // has its argument.
      std::snprintf(name, sizeof(name), family.name, kVertexVariants[slot - family.slot]);
      return Put(buf, capacity, name);
    }
  }
  return Empty(buf, capacity);
}

bool ShaderStepFragmentProgramName(tl_uint32 slot, char* buf, tl_uint32 capacity) {
  if (FromDirect(kFragmentNames, sizeof(kFragmentNames) / sizeof(kFragmentNames[0]), slot, buf, capacity))
    return true;
  char name[96];
  // The two forms differ in their table, its row count and the list for the first %s; the
  // arithmetic is shared.
  for (int form = 0; form < 2; ++form) {
    const SlotName* table = form == 0 ? kTwelveNcs : kTwelveSdw;
    // These are the row counts of kTwelveNcs and kTwelveSdw, written by hand: a row added to
    // either table is not seen until its number here grows too.
    const size_t n = form == 0 ? 4 : 2;
    const char* const* second = form == 0 ? kNcsList : kSdwList;
    for (size_t f = 0; f < n; ++f) {
      // The lower bound has to be tested before the subtraction below, as the slot is unsigned and
      // would wrap to a huge offset.
      if (slot < table[f].slot || slot >= table[f].slot + 12) continue;
      const tl_uint32 at = slot - table[f].slot;
      // The list entry changes fastest. Slot 26 is offset 5 in the row that starts at 21: 5 % 3 =
      // 2 gives Csd and 5 / 3 = 1 gives PntS, so the name is ZARN_Water_Env_CsdPntS.
      std::snprintf(name, sizeof(name), table[f].name, second[at % 3], kPointSuffixes[at / 3]);
      return Put(buf, capacity, name);
    }
  }
  for (const SlotName& family : kFortyEight) {
    if (slot < family.slot || slot >= family.slot + 48) continue;
    const tl_uint32 i = slot - family.slot;
    char part[24];
    // The low four bits switch the four parts, and a part that is off is written as three
    // underscores to keep the width fixed. Bits 16 and 32 choose the last part; they are never
    // both set, as the offset stays below 48. Slot 100 is offset 25 = 16 + 8 + 1 from 75, giving
    // DifSpc______LitSdw and the name ZARN_Phn_DifSpc______LitSdw_Non. The part has 18 characters
    // at every offset, so it fits the array.
    std::snprintf(part, sizeof(part), "Dif%s%s%s%s%s", (i & 8) ? "Spc" : "___", (i & 4) ? "Bmp" : "___",
                  (i & 2) ? "Mul" : "___", (i & 1) ? "Lit" : "___",
                  (i & 32) ? "Csd" : ((i & 16) ? "Sdw" : "___"));
    std::snprintf(name, sizeof(name), family.name, part);
    return Put(buf, capacity, name);
  }
  return Empty(buf, capacity);
}

}  // namespace NS_ZARN
