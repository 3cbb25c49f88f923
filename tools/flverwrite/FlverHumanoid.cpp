#include "tools/flverwrite/FlverHumanoid.h"

#include <cmath>
#include <cstring>

namespace GWTools {

namespace {

constexpr std::uint32_t kDynamicStride = 36;

void PutU16(std::vector<std::uint8_t>& out, std::uint16_t v) {
  out.push_back(static_cast<std::uint8_t>(v));
  out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void PutF32(std::vector<std::uint8_t>& out, float v) {
  std::uint32_t bits;
  std::memcpy(&bits, &v, 4);
  for (int b = 0; b < 4; ++b) out.push_back(static_cast<std::uint8_t>(bits >> (8 * b)));
}

std::uint8_t Unit(float v) { return static_cast<std::uint8_t>(std::lround(v * 127.0f + 127.0f)); }

// Each texture has a material of its own, named after it (the texture times the
// material's colour).
FlverMaterial Material(const std::u16string& name, std::uint32_t texture, const std::u16string& base) {
  FlverMaterial m;
  m.name = name;
  m.mtdPath = u"N:\\Material\\" + HumanoidMaterialName(base);
  m.textureCount = 1;
  m.firstTexture = texture;
  return m;
}

FlverTexture Texture(const std::u16string& base) { return {u"N:\\Texture\\" + base + u".tga", u"g_Diffuse"}; }

}  // namespace

std::u16string HumanoidMaterialName(const std::u16string& texture) { return u"ZARN_Phn_ColDif_" + texture + u".mtd"; }

const std::vector<HumanoidBone>& HumanoidSkeleton() {
  // Offsets from the parent; the figure is 1.75 m tall, shoulders at 1.43 m, hips at 0.9 m.
  static const std::vector<HumanoidBone> bones = {
      {"BoneA0", -1, {0.0f, 0.0f, 0.0f}},       // 0 the feet (the character's position)
      {"BoneB0", 0, {0.0f, 0.1f, 0.0f}},        // 1 the body
      {"Spine", 1, {0.0f, 0.8f, 0.0f}},         // 2 the waist: what an upper-body play moves
      {"Head", 2, {0.0f, 0.62f, 0.0f}},         // 3 the neck, at 1.52 m
      {"L_UpperArm", 2, {0.24f, 0.53f, 0.0f}},   // 4 the left shoulder
      {"R_UpperArm", 2, {-0.24f, 0.53f, 0.0f}},  // 5 the right shoulder
      {"L_Forearm", 4, {0.0f, -0.3f, 0.0f}},    // 6 the left elbow
      {"R_Forearm", 5, {0.0f, -0.3f, 0.0f}},    // 7 the right elbow
      {"L_Thigh", 0, {0.1f, 0.9f, 0.0f}},       // 8 the left hip
      {"R_Thigh", 0, {-0.1f, 0.9f, 0.0f}},      // 9 the right hip
      {"L_Calf", 8, {0.0f, -0.45f, 0.0f}},      // 10 the left knee
      {"R_Calf", 9, {0.0f, -0.45f, 0.0f}},      // 11 the right knee
  };
  return bones;
}

int HumanoidBoneIndex(const char* name) {
  const std::vector<HumanoidBone>& bones = HumanoidSkeleton();
  for (std::size_t i = 0; i < bones.size(); ++i) {
    if (std::strcmp(bones[i].name, name) == 0) return static_cast<int>(i);
  }
  return -1;
}

void HumanoidBonePosition(int bone, float out[3]) {
  const std::vector<HumanoidBone>& bones = HumanoidSkeleton();
  out[0] = out[1] = out[2] = 0.0f;
  for (int b = bone; b >= 0 && b < static_cast<int>(bones.size()); b = bones[static_cast<std::size_t>(b)].parent) {
    for (int k = 0; k < 3; ++k) out[k] += bones[static_cast<std::size_t>(b)].offset[k];
  }
}

void SkinnedMeshBuilder::AddBox(std::uint32_t mesh, const SkinnedBox& box, std::uint8_t upper, std::uint8_t lower,
                                float jointY, float blend) {
  if (meshes_.size() <= mesh) meshes_.resize(mesh + 1);
  Mesh& m = meshes_[mesh];
  // Each face has its own four corners (so that each keeps its own normal): -x, +x, -y,
  // +y, -z, +z. The corners of a face go clockwise as seen from outside.
  static const int kFaces[6][4][3] = {
      {{-1, -1, -1}, {-1, 1, -1}, {-1, 1, 1}, {-1, -1, 1}}, {{1, -1, 1}, {1, 1, 1}, {1, 1, -1}, {1, -1, -1}},
      {{-1, -1, 1}, {1, -1, 1}, {1, -1, -1}, {-1, -1, -1}}, {{-1, 1, -1}, {1, 1, -1}, {1, 1, 1}, {-1, 1, 1}},
      {{1, -1, -1}, {1, 1, -1}, {-1, 1, -1}, {-1, -1, -1}}, {{-1, -1, 1}, {-1, 1, 1}, {1, 1, 1}, {1, -1, 1}}};
  static const float kNormals[6][3] = {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, {0, 0, -1}, {0, 0, 1}};
  for (int f = 0; f < 6; ++f) {
    const std::uint16_t first = static_cast<std::uint16_t>(m.vertices.size());
    for (const auto& c : kFaces[f]) {
      Vertex v{};
      for (int k = 0; k < 3; ++k) {
        v.p[k] = box.centre[k] + static_cast<float>(c[k]) * box.half[k];
        v.normal[k] = kNormals[f][k];
      }
      const float d = v.p[1] - jointY;
      if (upper == lower || d > blend) {
        v.bones[0] = v.bones[1] = upper;
        v.weight = 1.0f;
      } else if (d < -blend) {
        v.bones[0] = v.bones[1] = lower;
        v.weight = 1.0f;
      } else {
        v.bones[0] = upper;
        v.bones[1] = lower;
        v.weight = 0.5f;
      }
      m.vertices.push_back(v);
    }
    for (int k : {0, 1, 2, 0, 2, 3}) m.indices.push_back(static_cast<std::uint16_t>(first + k));
  }
}

void SkinnedMeshBuilder::Finish(FlverDescription& d, std::uint32_t meshes,
                                const std::vector<std::uint32_t>& bones) const {
  for (std::uint32_t i = 0; i < meshes; ++i) {
    const Mesh empty;
    const Mesh& m = i < meshes_.size() ? meshes_[i] : empty;
    FlverMesh mesh;
    mesh.dynamic = 1;
    mesh.material = i;
    mesh.boneIndices = bones;
    mesh.faceSets = {static_cast<std::uint32_t>(d.faceSets.size())};
    mesh.vertexBuffers = {static_cast<std::uint32_t>(d.vertexBuffers.size())};
    d.meshes.push_back(mesh);
    FlverFaceSet faces;
    faces.cull = 1;
    faces.indexCount = static_cast<std::uint32_t>(m.indices.size());
    for (std::uint16_t index : m.indices) PutU16(faces.indexData, index);
    d.faceSets.push_back(faces);
    FlverVertexBuffer buffer;
    buffer.stride = kDynamicStride;
    buffer.count = static_cast<std::uint32_t>(m.vertices.size());
    for (const Vertex& v : m.vertices) {
      for (float p : v.p) PutF32(buffer.data, p);
      // Bone indices (palette entries), then weights (four signed normalised 16-bit values).
      buffer.data.insert(buffer.data.end(), {v.bones[0], v.bones[1], 0, 0});
      const auto w = [](float x) { return static_cast<std::uint16_t>(std::lround(x * 32767.0f)); };
      PutU16(buffer.data, w(v.weight));
      PutU16(buffer.data, w(v.bones[0] == v.bones[1] ? 0.0f : 1.0f - v.weight));
      PutU16(buffer.data, 0);
      PutU16(buffer.data, 0);
      buffer.data.insert(buffer.data.end(), {Unit(v.normal[0]), Unit(v.normal[1]), Unit(v.normal[2]), 255});
      buffer.data.insert(buffer.data.end(), {255, 255, 255, 255});
      // Texture coordinates: the materials' textures are of one colour a part.
      PutU16(buffer.data, 0);
      PutU16(buffer.data, 0);
    }
    d.vertexBuffers.push_back(std::move(buffer));
  }
}

FlverDescription HumanoidFlver(const HumanoidLook& look) {
  FlverDescription d;
  const std::vector<HumanoidBone>& skeleton = HumanoidSkeleton();
  for (std::size_t i = 0; i < skeleton.size(); ++i) {
    const HumanoidBone& b = skeleton[i];
    FlverBone bone;
    bone.name.assign(b.name, b.name + std::strlen(b.name));
    bone.parent = b.parent;
    for (int k = 0; k < 3; ++k) {
      bone.translation[k] = b.offset[k] * look.scale;
      bone.boxMin[k] = -0.5f * look.scale;
      bone.boxMax[k] = 0.5f * look.scale;
    }
    // The family links: the first child and the next sibling of each bone.
    for (std::size_t c = 0; c < skeleton.size(); ++c) {
      if (skeleton[c].parent == static_cast<std::int16_t>(i)) {
        bone.firstChild = static_cast<std::int16_t>(c);
        break;
      }
    }
    for (std::size_t s = i + 1; s < skeleton.size(); ++s) {
      if (skeleton[s].parent == b.parent) {
        bone.nextSibling = static_cast<std::int16_t>(s);
        break;
      }
    }
    for (std::size_t s = i; s-- > 0;) {
      if (skeleton[s].parent == b.parent) {
        bone.previousSibling = static_cast<std::int16_t>(s);
        break;
      }
    }
    d.bones.push_back(bone);
  }
  d.materials = {Material(u"Skin", 0, look.skinTexture), Material(u"Cloth", 1, look.clothTexture),
                 Material(u"Legs", 2, look.legTexture)};
  d.textures = {Texture(look.skinTexture), Texture(look.clothTexture), Texture(look.legTexture)};

  enum : std::uint32_t { kSkin, kCloth, kLegs };
  const float s = look.scale;
  auto at = [&](const char* name) {
    float p[3];
    HumanoidBonePosition(HumanoidBoneIndex(name), p);
    return std::vector<float>{p[0] * s, p[1] * s, p[2] * s};
  };
  auto index = [](const char* name) { return static_cast<std::uint8_t>(HumanoidBoneIndex(name)); };
  SkinnedMeshBuilder mesh;
  std::uint32_t piece = HumanoidLook::kWhole;
  auto box = [&](std::uint32_t m, float cx, float cy, float cz, float hx, float hy, float hz, const char* upper,
                 const char* lower, float joint) {
    if (!(piece & look.pieces)) return;
    mesh.AddBox(m, {{cx, cy, cz}, {hx * s, hy * s, hz * s}}, index(upper), index(lower), joint, 0.06f * s);
  };
  // The torso (hips to shoulders) on the body bone, the head on its own.
  piece = HumanoidLook::kTorso;
  box(kCloth, 0.0f, 1.17f * s, 0.0f, 0.22f, 0.3f, 0.12f, "Spine", "BoneB0", 0.9f * s);
  piece = HumanoidLook::kHead | HumanoidLook::kHelm;
  box(kSkin, 0.0f, 1.65f * s, 0.0f, 0.11f, 0.13f, 0.12f, "Head", "Head", 0.0f);
  // A nose on the face's side (-z), so that the figure's front shows.
  box(kSkin, 0.0f, 1.63f * s, -0.13f * s, 0.03f, 0.03f, 0.03f, "Head", "Head", 0.0f);
  // The helm: a cap over the head and a crest from the brow to the nape.
  piece = HumanoidLook::kHelm;
  box(kCloth, 0.0f, 1.76f * s, 0.0f, 0.13f, 0.06f, 0.14f, "Head", "Head", 0.0f);
  box(kLegs, 0.0f, 1.86f * s, 0.01f * s, 0.025f, 0.06f, 0.15f, "Head", "Head", 0.0f);
  // The armour: a breastplate standing out of the chest and back, wider than the torso.
  piece = HumanoidLook::kArmour;
  box(kCloth, 0.0f, 1.27f * s, 0.0f, 0.27f, 0.19f, 0.16f, "Spine", "Spine", 0.0f);
  for (const char* side : {"L_", "R_"}) {
    const std::string p = side;
    const std::vector<float> shoulder = at((p + "UpperArm").c_str());
    const float out = shoulder[0] < 0 ? -1.0f : 1.0f;
    // A pauldron of leather over the shoulder, standing out beyond the arm.
    piece = HumanoidLook::kArmour;
    box(kLegs, shoulder[0] + out * 0.1f * s, shoulder[1] + 0.03f * s, 0.0f, 0.11f, 0.07f, 0.11f,
        (p + "UpperArm").c_str(), (p + "UpperArm").c_str(), 0.0f);
  }
  for (const char* side : {"L_", "R_"}) {
    const std::string p = side;
    const std::vector<float> shoulder = at((p + "UpperArm").c_str());
    const std::vector<float> elbow = at((p + "Forearm").c_str());
    const std::vector<float> hip = at((p + "Thigh").c_str());
    const std::vector<float> knee = at((p + "Calf").c_str());
    const float out = shoulder[0] < 0 ? -1.0f : 1.0f;
    piece = HumanoidLook::kArms;
    // The upper arm from the shoulder to the elbow, the forearm and the hand below it;
    // the corners at the elbow follow both bones.
    box(kCloth, shoulder[0] + out * 0.06f * s, (shoulder[1] + elbow[1]) / 2, 0.0f, 0.06f, 0.17f, 0.06f,
        (p + "UpperArm").c_str(), (p + "Forearm").c_str(), elbow[1]);
    box(kCloth, elbow[0] + out * 0.06f * s, elbow[1] - 0.13f * s, 0.0f, 0.055f, 0.15f, 0.055f,
        (p + "UpperArm").c_str(), (p + "Forearm").c_str(), elbow[1]);
    box(kSkin, elbow[0] + out * 0.06f * s, elbow[1] - 0.33f * s, 0.0f, 0.05f, 0.05f, 0.05f,
        (p + "Forearm").c_str(), (p + "Forearm").c_str(), 0.0f);
    // The thigh from the hip to the knee, the shin and the foot (longer to the front).
    piece = HumanoidLook::kLegs;
    box(kLegs, hip[0], (hip[1] + knee[1]) / 2 + 0.02f * s, 0.0f, 0.08f, 0.25f, 0.08f, (p + "Thigh").c_str(),
        (p + "Calf").c_str(), knee[1]);
    box(kLegs, knee[0], knee[1] / 2 + 0.03f * s, 0.0f, 0.07f, 0.22f, 0.07f, (p + "Thigh").c_str(),
        (p + "Calf").c_str(), knee[1]);
    box(kLegs, knee[0], 0.04f * s, -0.05f * s, 0.07f, 0.04f, 0.13f, (p + "Calf").c_str(), (p + "Calf").c_str(), 0.0f);
  }
  piece = HumanoidLook::kWhole;
  std::vector<std::uint32_t> palette;
  for (std::uint32_t b = 0; b < skeleton.size(); ++b) palette.push_back(b);
  mesh.Finish(d, 3, palette);
  return d;
}

FlverDescription HeldPieceFlver(HeldPiece piece, const std::u16string& texture, const std::u16string& boneA,
                                const std::u16string& boneB) {
  FlverDescription d;
  for (int b = 0; b < 2; ++b) {
    FlverBone bone;
    bone.name = b ? boneB : boneA;
    bone.parent = static_cast<std::int16_t>(b - 1);
    bone.firstChild = static_cast<std::int16_t>(b ? -1 : 1);
    bone.translation[1] = b ? 0.1f : 0.0f;
    for (int k = 0; k < 3; ++k) {
      bone.boxMin[k] = -0.6f;
      bone.boxMax[k] = 0.6f;
    }
    d.bones.push_back(bone);
  }
  d.materials = {Material(u"Piece", 0, texture)};
  d.textures = {Texture(texture)};
  SkinnedMeshBuilder mesh;
  auto box = [&](float cx, float cy, float cz, float hx, float hy, float hz) {
    mesh.AddBox(0, {{cx, cy, cz}, {hx, hy, hz}}, 0, 0, 0.0f, 0.0f);
  };
  switch (piece) {
    case HeldPiece::kSword:
      // The grip, the guard across it and a long thin blade ahead of the hand.
      box(0.0f, 0.0f, 0.0f, 0.025f, 0.025f, 0.08f);
      box(0.0f, 0.0f, -0.1f, 0.12f, 0.025f, 0.02f);
      box(0.0f, 0.0f, -0.55f, 0.035f, 0.012f, 0.45f);
      break;
    case HeldPiece::kMace:
      // A short haft and a big head.
      box(0.0f, 0.0f, -0.2f, 0.03f, 0.03f, 0.3f);
      box(0.0f, 0.0f, -0.55f, 0.12f, 0.12f, 0.12f);
      break;
    case HeldPiece::kShield:
      // A broad plate beside the hand, its face outward.
      box(0.0f, 0.0f, 0.0f, 0.03f, 0.3f, 0.22f);
      break;
  }
  mesh.Finish(d, 1, {0, 1});
  return d;
}

}  // namespace GWTools
