// The sample's materials (the material binder).
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/sampledata/SampleObjectModels.h"

#include <cstdint>
#include <string>
#include <vector>

#include "tools/archive/ArchiveWriter.h"
#include "tools/mtdwrite/MtdWriter.h"
#include "tools/sampledata/SampleBell.h"
#include "tools/sampledata/SampleWalls.h"
#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/SampleGhostLooks.h"
#include "tools/sampledata/SampleMapTextures.h"

namespace gwtools::sampledata {

// The materials gather in one list that becomes a single file at the end. Only the last step adds
// to files, so a failure on the way leaves it as it was.
bool BuildSampleMaterials(std::vector<SampleFile>& files, std::string* error) {
  std::string dcx;
  std::vector<Bnd3Entry> materials;
  // The ghost materials come first in the list. The entries pushed in this function are numbered
  // by the list's length at that moment, so moving a step renumbers those after it.
  if (!gwtools::AddSampleGhostMaterials(materials, error)) return false;
  // The map pieces' material: opaque, in a green far from the clear colours (the sample's
  // model programs draw the diffuse colour as it stands).
  const std::vector<std::uint8_t> ground = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 0.2 0.8 0.3\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  // An empty result counts as a failure; the test comes before the push so that no empty material
  // gets into the binder.
  if (ground.empty()) return Fail(error, "the map pieces' material did not write");
  // The size is read before the entry is added, so the id equals the entry's place: with two
  // entries ahead of it, this one is number 2.
  materials.push_back({u"ZARN_Phn_ColDif.mtd", std::string(ground.begin(), ground.end()),
                       static_cast<std::uint32_t>(materials.size())});
  // The bright-quad variant's square: white, the brightest the scene holds.
  const std::vector<std::uint8_t> bright = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 1 1 1\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (bright.empty()) return Fail(error, "the bright material did not write");
  materials.push_back({u"ZARN_Phn_ColDif_Bright.mtd", std::string(bright.begin(), bright.end()),
                       static_cast<std::uint32_t>(materials.size())});
  // The effects-black variant's square: black.
  const std::vector<std::uint8_t> black = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_DiffuseMapColor float3 f32 0 0 0\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (black.empty()) return Fail(error, "the black material did not write");
  materials.push_back({u"ZARN_Phn_ColDif_Black.mtd", std::string(black.begin(), black.end()),
                       static_cast<std::uint32_t>(materials.size())});
  const std::vector<std::uint8_t> wall = gwtools::SampleWallMaterial();
  materials.push_back({gwtools::kSampleWallMaterial, std::string(wall.begin(), wall.end()),
                       static_cast<std::uint32_t>(materials.size())});
  if (!AddSampleCharacterMaterial(materials, error)) return false;
  // The ground material uses the same shader file as the three texts above but adds g_LightingType
  // 3, under a file name of its own so that both kinds can sit in the binder together.
  if (!gwtools::AddSampleGroundMaterial(materials, error)) return false;
  if (!gwtools::AddSampleObjectMaterial(materials, error)) return false;
  if (!gwtools::AddSampleBellMaterials(materials, error)) return false;
  // Packs the list as it stands, so a material added after this call would not reach the file.
  if (!BinderInContainer(materials, dcx, error)) return false;
  files.push_back({1, u"/mtd/mtd.mtdbnd.dcx", dcx});
  return true;
}

}  // namespace gwtools::sampledata
