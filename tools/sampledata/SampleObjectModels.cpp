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

namespace {

HkxBoxDesc DoorSlab() {
  HkxBoxDesc slab = SampleObjectCollisionBoxes(1)[0];
  slab.hz = 0.05f;
  return slab;
}

}  // namespace

void SampleDoorHinge(float out[3]) {
  const HkxBoxDesc slab = DoorSlab();
  out[0] = slab.cx - slab.hx;
  out[1] = 0.0f;
  out[2] = slab.cz;
}

HkxFile SampleDoorCollisionFile() {
  // One key-framed body named after the leaf bone, standing at the hinge as the bone does,
  // with the slab's box moved out from the hinge to where the drawn leaf stands: the bone's
  // pose is the body's, so the body turns with the leaf as the door opens and closes.
  const HkxBoxDesc slab = DoorSlab();
  float hinge[3];
  SampleDoorHinge(hinge);
  HkxSystem system;
  system.name = "Door";
  system.shapes.push_back(BoxShape(slab.hx, slab.hy, slab.hz));
  HkxShape leaf;
  leaf.kind = 6;
  leaf.children = {0};
  leaf.values = {slab.cx - hinge[0], slab.cy - hinge[1], slab.cz - hinge[2]};
  system.shapes.push_back(leaf);
  HkxBody body;
  body.name = "BoneB0";
  body.shape = 1;
  body.motion = 4;
  body.quality = 1;
  for (int k = 0; k < 3; ++k) body.position[k] = hinge[k];
  system.bodies.push_back(body);
  HkxPhysicsData data;
  data.systems.push_back(system);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

namespace {

HkxBoxDesc PlatformSlab() { return {0.0f, kSamplePlatformTop * 0.5f, 0.0f, 1.0f, kSamplePlatformTop * 0.5f, 1.0f}; }

// Each piece: its box in the frame of its bone, the bone's name and its place in the
// object's frame.
struct Piece {
  HkxBoxDesc box;
  std::u16string bone;
  float at[3];
};

// The pieces' model: with `leaf`, a first bone at the object's origin and the one piece
// under it; else the first piece is the root and the others stand under it.
GWTools::FlverDescription PiecesFlver(const std::vector<Piece>& pieces, bool leaf);

}  // namespace

GWTools::FlverDescription SampleObjectFlver(int bodies, bool door) {
  // The door's leaf at the hinge, the box's pieces at their bodies.
  std::vector<Piece> pieces;
  if (door) {
    Piece leaf{DoorSlab(), u"BoneB0", {0, 0, 0}};
    SampleDoorHinge(leaf.at);
    leaf.box.cx -= leaf.at[0];
    leaf.box.cy -= leaf.at[1];
    leaf.box.cz -= leaf.at[2];
    pieces.push_back(leaf);
  } else {
    int index = 0;
    for (const HkxBoxDesc& b : SampleObjectCollisionBoxes(bodies)) {
      const std::string name = "Box" + std::to_string(index++);
      pieces.push_back({{0, 0, 0, b.hx, b.hy, b.hz}, std::u16string(name.begin(), name.end()), {b.cx, b.cy, b.cz}});
    }
  }
  return PiecesFlver(pieces, door);
}

GWTools::FlverDescription SamplePlatformFlver() { return PiecesFlver({{PlatformSlab(), u"BoneB0", {0, 0, 0}}}, true); }

HkxFile SamplePlatformCollisionFile() {
  // One key-framed body named after the slab's bone, at the bone's place (the object's
  // origin): the animated bone's pose is the body's.
  const HkxBoxDesc slab = PlatformSlab();
  HkxSystem system;
  system.name = "Platform";
  system.shapes.push_back(BoxShape(slab.hx, slab.hy, slab.hz));
  HkxShape placed;
  placed.kind = 6;
  placed.children = {0};
  placed.values = {slab.cx, slab.cy, slab.cz};
  system.shapes.push_back(placed);
  HkxBody body;
  body.name = "BoneB0";
  body.shape = 1;
  body.motion = 4;
  body.quality = 1;
  system.bodies.push_back(body);
  HkxPhysicsData data;
  data.systems.push_back(system);
  HkxFile file;
  file.listsAnimation = false;
  file.objects.push_back(PhysicsObject(data));
  return file;
}

namespace {

GWTools::FlverDescription PiecesFlver(const std::vector<Piece>& pieces, bool leaf) {
  GWTools::FlverDescription d;
  // A leaf's first bone stays at the object's origin, the leaf under it; else the first
  // piece is the root, the others under it.
  if (leaf) {
    GWTools::FlverBone root;
    root.name = u"BoneA0";
    for (int k = 0; k < 3; ++k) root.boxMin[k] = root.boxMax[k] = 0.0f;
    root.boxMin[0] = 1.0f;  // no box of its own
    d.bones.push_back(root);
  }
  const std::size_t first = d.bones.size();
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    const Piece& p = pieces[i];
    const GWTools::FlverDescription shape = WallsFlver({p.box});
    GWTools::FlverBone bone;
    bone.name = p.bone;
    const bool root = d.bones.empty();
    const float* parentAt = root || first + i == first ? nullptr : pieces[0].at;
    for (int k = 0; k < 3; ++k) {
      bone.translation[k] = p.at[k] - (parentAt ? parentAt[k] : 0.0f);
      bone.boxMin[k] = shape.bones[0].boxMin[k];
      bone.boxMax[k] = shape.bones[0].boxMax[k];
    }
    const auto index = [](std::size_t n) { return static_cast<std::uint32_t>(n); };
    const std::uint32_t boneIndex = index(d.bones.size());
    if (!root) bone.parent = static_cast<std::int16_t>(leaf ? 0 : first);
    d.bones.push_back(bone);
    GWTools::FlverMaterial material = shape.materials[0];
    material.mtdPath = std::u16string(u"N:\\Material\\") + kSampleObjectMaterial;
    material.firstTexture = index(d.textures.size());
    d.textures.push_back(shape.textures[0]);
    GWTools::FlverMesh mesh = shape.meshes[0];
    mesh.material = index(d.materials.size());
    mesh.boneIndices = {boneIndex};
    mesh.faceSets = {index(d.faceSets.size())};
    mesh.vertexBuffers = {index(d.vertexBuffers.size())};
    d.materials.push_back(material);
    d.faceSets.push_back(shape.faceSets[0]);
    d.vertexBuffers.push_back(shape.vertexBuffers[0]);
    d.meshes.push_back(mesh);
  }
  // The family links: every bone after the parent's first child is its previous one's
  // next sibling.
  for (std::size_t b = 0; b < d.bones.size(); ++b) {
    std::int16_t previous = -1;
    for (std::size_t c = 0; c < d.bones.size(); ++c) {
      if (d.bones[c].parent != static_cast<std::int16_t>(b)) continue;
      if (previous < 0) {
        d.bones[b].firstChild = static_cast<std::int16_t>(c);
      } else {
        d.bones[static_cast<std::size_t>(previous)].nextSibling = static_cast<std::int16_t>(c);
        d.bones[c].previousSibling = previous;
      }
      previous = static_cast<std::int16_t>(c);
    }
  }
  return d;
}

}  // namespace

}  // namespace gwtools
