#include "tools/sampledata/SampleObjectModels.h"

#include "tools/mtdwrite/MtdWriter.h"
#include "tools/sampledata/SampleWalls.h"

namespace gwtools {

const char16_t kSampleObjectMaterial[] = u"ZARN_Phn_ColDif_Wood.mtd";

bool AddSampleObjectMaterial(std::vector<Bnd3Entry>& materials, std::string* error) {
  const std::vector<std::uint8_t> mtd = GWTools::MtdFromText(
      "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
      "param g_LightingType int s32 3\n"
      "param g_DiffuseMapColor float3 f32 0.55 0.36 0.2\nparam g_DiffuseMapColorPower float f32 1\n"
      "texmap g_Diffuse 0 0\n");
  if (mtd.empty()) {
    if (error) *error = "the objects' material did not write";
    return false;
  }
  materials.push_back(
      {kSampleObjectMaterial, std::string(mtd.begin(), mtd.end()), static_cast<std::uint32_t>(materials.size())});
  return true;
}

std::vector<HkxBoxDesc> SampleObjectCollisionBoxes(int bodies) {
  // The box bodies of the file, each at its place with its shape's half sizes.
  const HkxFile file = BoxSystemFile(bodies);
  std::vector<HkxBoxDesc> boxes;
  for (const HkxObject& object : file.objects) {
    for (const HkxSystem& system : object.physics.systems) {
      for (const HkxBody& b : system.bodies) {
        if (b.shape >= system.shapes.size()) continue;
        const HkxShape& shape = system.shapes[b.shape];
        if (shape.kind != 2 || shape.values.size() < 3) continue;
        boxes.push_back({b.position[0], b.position[1], b.position[2], shape.values[0], shape.values[1],
                         shape.values[2]});
      }
    }
  }
  return boxes;
}

GWTools::FlverDescription SampleObjectFlver(int bodies, bool door) {
  std::vector<HkxBoxDesc> boxes = SampleObjectCollisionBoxes(bodies);
  if (door && !boxes.empty()) {
    HkxBoxDesc slab = boxes[0];
    slab.hz = 0.05f;
    boxes = {slab};
  }
  GWTools::FlverDescription d = WallsFlver(boxes);
  d.materials[0].mtdPath = std::u16string(u"N:\\Material\\") + kSampleObjectMaterial;
  // The second bone of the objects' skeleton (the door's leaf, the box's second piece).
  const GWTools::FlverDescription two = GWTools::SampleFlver(1, 2);
  GWTools::FlverBone second = two.bones[1];
  second.parent = 0;
  second.firstChild = -1;
  d.bones.resize(1);
  d.bones[0].firstChild = 1;
  d.bones.push_back(second);
  return d;
}

}  // namespace gwtools
