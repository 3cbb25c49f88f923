#include "tools/facegen/SampleFaceHead.h"

#include <cstdint>
#include <cstring>

#include "tools/flverwrite/FlverHumanoid.h"

namespace GWTools {

namespace {

// The face spans x -0.1..0.1 and y 0.02..0.22 above the neck (the head bone), in front of
// the head box's front (z -0.12); the nose stands out 3 cm.
constexpr int kFaceSide = 5;
constexpr float kFaceFront = -0.125f;

float FaceDepth(int column, int row) {
  if (column == 2 && row == 2) return kFaceFront - 0.03f;  // the tip of the nose
  if (column == 2 && row == 1) return kFaceFront - 0.015f;  // below it
  if (column == 0 || column == kFaceSide - 1) return kFaceFront + 0.003f;
  return kFaceFront;
}

// The static vertex of 28 bytes: position, bone indices (palette entry 0), normal, colour
// and texture coordinates. The colour's first byte 0xFF keeps the model's own normal.
void PutVertex(std::vector<std::uint8_t>& out, const float* p) {
  for (int k = 0; k < 3; ++k) {
    std::uint32_t bits;
    std::memcpy(&bits, &p[k], 4);
    for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
  }
  const std::uint8_t rest[16] = {0, 0, 0, 0, 127, 127, 0, 255, 255, 255, 255, 255, 0, 0, 0, 0};
  out.insert(out.end(), rest, rest + 16);
}

}  // namespace

FgTriangleModelDesc SampleFaceTriangleModel(int mesh) {
  FgTriangleModelDesc d;
  // Vertices as the head model has them (z toward the face's back mirrored on writing).
  auto add = [&d](float x, float y, float z) { d.vertices.insert(d.vertices.end(), {x, y, -z}); };
  // Each quad a, a + 1, a + side, a + side + 1 in rows from the chin up, wound clockwise
  // as seen from the front once mirrored back (the face set culls the other side).
  auto quads = [&d](int first, int side) {
    for (int y = 0; y + 1 < side; ++y) {
      for (int x = 0; x + 1 < side; ++x) {
        const std::int32_t a = first + y * side + x, b = a + 1, c = a + side, e = c + 1;
        d.triangles.insert(d.triangles.end(), {a, b, c, b, e, c});
      }
    }
  };
  if (mesh == 0) {
    for (int row = 0; row < kFaceSide; ++row) {
      for (int column = 0; column < kFaceSide; ++column) {
        add(-0.1f + 0.05f * static_cast<float>(column), 0.02f + 0.05f * static_cast<float>(row), FaceDepth(column, row));
      }
    }
    quads(0, kFaceSide);
  } else {
    // Two eyes 3.6 x 2.4 cm, 6 cm either side of the nose, just before the face (clear of
    // the nose's slopes).
    for (float centre : {-0.06f, 0.06f}) {
      for (float y : {0.148f, 0.172f}) {
        for (float x : {centre - 0.018f, centre + 0.018f}) add(x, y, kFaceFront - 0.007f);
      }
    }
    quads(0, 2);
    quads(4, 2);
  }
  return d;
}

FlverDescription SampleFaceHeadFlver() {
  HumanoidLook bonesOnly;
  bonesOnly.pieces = 0;
  FlverDescription d;
  d.bones = HumanoidFlver(bonesOnly).bones;
  const std::uint32_t head = static_cast<std::uint32_t>(HumanoidBoneIndex("Head"));
  // The face in the player's skin, the eyes black.
  d.textures = {{u"N:\\Texture\\c0000_skin.tga", u"g_Diffuse"}, {u"N:\\Texture\\c0000_skin.tga", u"g_Diffuse"}};
  d.materials = {{u"Face", u"N:\\Material\\" + HumanoidMaterialName(u"c0000_skin"), 1, 0},
                 {u"Eye", u"N:\\Material\\ZARN_Phn_ColDif_Black.mtd", 1, 1}};
  for (std::uint32_t m = 0; m < 2; ++m) {
    const FgTriangleModelDesc tri = SampleFaceTriangleModel(static_cast<int>(m));
    FlverMesh mesh;
    mesh.material = m;
    mesh.boneIndices = {head};
    mesh.faceSets = {m};
    mesh.vertexBuffers = {m};
    d.meshes.push_back(mesh);
    FlverFaceSet faces;
    faces.cull = 1;
    faces.indexCount = static_cast<std::uint32_t>(tri.triangles.size());
    for (std::int32_t i : tri.triangles) {
      faces.indexData.push_back(static_cast<std::uint8_t>(i & 0xFF));
      faces.indexData.push_back(static_cast<std::uint8_t>(i >> 8));
    }
    d.faceSets.push_back(faces);
    FlverVertexBuffer buffer;
    buffer.stride = 28;
    buffer.count = static_cast<std::uint32_t>(tri.vertices.size() / 3);
    for (std::size_t k = 0; k + 2 < tri.vertices.size(); k += 3) {
      const float p[3] = {tri.vertices[k], tri.vertices[k + 1], -tri.vertices[k + 2]};
      PutVertex(buffer.data, p);
    }
    d.vertexBuffers.push_back(buffer);
  }
  return d;
}

F2trDesc SampleFaceHeadMapping() {
  F2trDesc map;
  const char16_t* names[2] = {u"face.mesh", u"eye.mesh"};
  for (int m = 0; m < 2; ++m) {
    F2trEntryDesc e;
    e.name = names[m];
    const std::size_t n = SampleFaceTriangleModel(m).vertices.size() / 3;
    for (std::size_t k = 0; k < n; ++k) e.indices.push_back(static_cast<std::uint16_t>(k));
    map.entries.push_back(e);
  }
  return map;
}

}  // namespace GWTools
