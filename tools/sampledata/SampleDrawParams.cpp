// The sample's draw parameters: the default banks and area 10's.
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/sampledata/SampleLights.h"
#include "tools/sampledata/SampleDrawParamSets.h"
#include "tools/sampledata/SampleLanterns.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/paramgen/ParamWriter.h"

namespace gwtools::sampledata {

// The lens-flare direction of the sample area: pitch and yaw in degrees (the source lies
// opposite the direction). The flare-occluded variant turns it behind the bright quad.
void SampleFlareDirection(std::int16_t* pitch, std::int16_t* yaw);

void SampleFlareDirection(std::int16_t* pitch, std::int16_t* yaw) {
  if (g_variant == SampleVariant::kFlareOccluded) {
    *pitch = kFlareBehindQuad[0];
    *yaw = kFlareBehindQuad[1];
  } else {
    *pitch = kFlareInSky[0];
    *yaw = kFlareInSky[1];
  }
}

bool BuildSampleAreaDrawParams(std::string& dcx, std::string* error) {
  std::int16_t pitch = 0, yaw = 0;
  SampleFlareDirection(&pitch, &yaw);
  paramgen::ParamTable ex;
  ex.typeName = "LENS_FLARE_EX_BANK";
  paramgen::RowBuilder exRow;
  exRow.S16(pitch).S16(yaw).S16(255).S16(255).S16(255).S16(255).F32(300.0f);
  ex.rows.push_back({0, "r0", exRow.Get()});
  paramgen::ParamTable flare;
  flare.typeName = "LENS_FLARE_BANK";
  struct Element {
    std::int8_t texture;
    float axis, scale;
    std::int16_t r, g, b, a;
  } const elements[] = {{0, 1.0f, 4.0f, 255, 224, 160, 255},
                        {1, 0.5f, 2.0f, 160, 200, 255, 200},
                        {2, 1.5f, 3.0f, 255, 160, 200, 160},
                        {3, 2.0f, 1.5f, 200, 255, 160, 200}};
  std::uint32_t id = 0;
  for (const Element& e : elements) {
    paramgen::RowBuilder row;
    row.S8(e.texture).U8(0).U8(0).U8(0).F32(e.axis).F32(e.scale).S16(e.r).S16(e.g).S16(e.b).S16(e.a);
    flare.rows.push_back({id, "r" + std::to_string(id), row.Get()});
    ++id;
  }
  paramgen::ParamTable dof;
  dof.typeName = "DOF_BANK";
  paramgen::RowBuilder dofRow;
  // Far blur from 10 m, full at 60 m (the floor's far edge blurs); no near blur.
  const std::uint8_t farStrength = g_variant == SampleVariant::kNoDof ? 0 : 100;
  dofRow.F32(10.0f).F32(60.0f).U8(farStrength).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f);
  dof.rows.push_back({0, "r0", dofRow.Get()});
  // Row 1, the second floor's: the far blur from 30 m, full at 90 m.
  paramgen::RowBuilder dofFar;
  dofFar.F32(30.0f).F32(90.0f).U8(farStrength).Pad(3).F32(1.0f).F32(0.0f).U8(0).Pad(3).F32(5.0f);
  dof.rows.push_back({1, "r1", dofFar.Get()});
  std::vector<Bnd3Entry> tables = {{u"DrawParam\\m10_LensFlareExBank.param", Bytes(paramgen::WriteParamTable(ex)), 0},
                                   {u"DrawParam\\m10_LensFlareBank.param", Bytes(paramgen::WriteParamTable(flare)), 1},
                                   {u"DrawParam\\m10_DofBank.param", Bytes(paramgen::WriteParamTable(dof)), 2}};
  if (g_variant == SampleVariant::kSecondFog) {
    // Fog from 10 m, full at 100 m: row 0 red, row 1 blue (colours at full intensity).
    paramgen::ParamTable fog;
    fog.typeName = "FOG_BANK";
    const std::int16_t colours[2][3] = {{255, 0, 0}, {0, 0, 255}};
    for (std::uint32_t row = 0; row < 2; ++row) {
      paramgen::RowBuilder r;
      r.S16(10).S16(100).S16(0).S16(100).S16(colours[row][0]).S16(colours[row][1]).S16(colours[row][2]).S16(100);
      fog.rows.push_back({row, "r" + std::to_string(row), r.Get()});
    }
    tables.push_back({u"DrawParam\\m10_FogBank.param", Bytes(paramgen::WriteParamTable(fog)), 3});
  }
  gwtools::AddSampleAreaLights(tables);
  gwtools::AddSampleSecondDrawParamSet(tables);
  return BinderInContainer(tables, dcx, error);
}

// The sample's default light, fog and light-scattering rows (the banks every area
// without its own falls back to, in every variant; row 0 is the one an effect's light id
// 0 names): a light of no direct colour whose two ambient colours are one orange
// (1, 128/255, 64/255), so a lit effect's colour is its own times that colour whatever
// its normals; a fog of factor 0 (none); a plain light scattering.
void AddEffectsDefaultDrawParams(std::vector<Bnd3Entry>& tables) {
  paramgen::ParamTable light;
  light.typeName = "LIGHT_BANK";
  light.version = 4;
  paramgen::RowBuilder lightRow;
  const std::int16_t ambient[4] = {kEffectsAmbient[0], kEffectsAmbient[1], kEffectsAmbient[2], 100};
  auto colour = [&lightRow](const std::int16_t c[4]) { lightRow.S16(c[0]).S16(c[1]).S16(c[2]).S16(c[3]); };
  const std::int16_t none[4] = {0, 0, 0, 0};
  lightRow.S16(-45).S16(0);  // direction 0 (pitch, yaw)
  colour(none);              // its colour: no direct light
  lightRow.S16(0).S16(0);    // direction 1
  colour(none);
  lightRow.S16(0).S16(0);  // direction 2
  colour(none);
  colour(ambient);  // the two ambient colours, the same
  colour(ambient);
  lightRow.S16(0).S16(0);  // direction 3
  colour(none);
  colour(none);  // colours 6 and 7
  colour(none);
  lightRow.S16(0).S16(0).S16(0).S16(0).S16(0);  // the environment textures' ids
  light.rows.push_back({0, "r0", lightRow.Get()});
  paramgen::ParamTable fog;
  fog.typeName = "FOG_BANK";
  paramgen::RowBuilder fogRow;
  fogRow.S16(0).S16(1000).S16(0).S16(0).S16(0).S16(0).S16(0).S16(0);
  fog.rows.push_back({0, "r0", fogRow.Get()});
  paramgen::ParamTable scattering;
  scattering.typeName = "LIGHT_SCATTERING_BANK";
  paramgen::RowBuilder scatterRow;
  scatterRow.S16(-45).S16(0).S16(100).S16(255).S16(255).S16(255).S16(100).S16(0);
  scatterRow.F32(0.8f).F32(1.0f).F32(1.0f).S16(100).S16(255).S16(255).S16(255).S16(100);
  scattering.rows.push_back({0, "r0", scatterRow.Get()});
  const std::uint32_t next = static_cast<std::uint32_t>(tables.size());
  tables.push_back({u"DrawParam\\default_LightBank.param", Bytes(paramgen::WriteParamTable(light)), next});
  tables.push_back({u"DrawParam\\default_FogBank.param", Bytes(paramgen::WriteParamTable(fog)), next + 1});
  tables.push_back(
      {u"DrawParam\\default_LightScatteringBank.param", Bytes(paramgen::WriteParamTable(scattering)), next + 2});
}

bool BuildSampleDrawParams(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  // The common point-light bank (the default slot every area falls back to): the
  // characters' lanterns and the placed lamp (SampleLanterns.h).
  std::vector<Bnd3Entry> defaultTables = {
      {u"DrawParam\\default_PointLightBank.param", Bytes(paramgen::WriteParamTable(gwtools::SamplePointLightBank())), 0}};
  AddEffectsDefaultDrawParams(defaultTables);
  if (!BinderInContainer(defaultTables, dcx, error)) return false;
  files.push_back({3, u"/param/drawparam/default_drawparam.parambnd.dcx", dcx});
  // Area 10's draw parameters (the sample map's; its floor part names row 0 of each
  // kind): the extra lens-flare row puts the light source ahead of the start view, up in
  // the sky, in white; the lens-flare bank's four elements use the textures
  // "lensflare_00" to "lensflare_03" (16 x 16 each), the first at the screen's centre
  // (axis position 1) scaled to 64 x 64; the depth-of-field row is the defaults'.
  if (!BuildSampleAreaDrawParams(dcx, error)) return false;
  files.push_back({3, u"/param/drawparam/a10_drawparam.parambnd.dcx", dcx});
  if (!gwtools::AddSampleAreaLightBinders(files, error)) return false;
  return true;
}

}  // namespace gwtools::sampledata
