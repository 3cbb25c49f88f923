#include "tools/sampledata/SampleCharacterModels.h"
#include "tools/sampledata/SampleLanterns.h"

#include <cmath>
#include <cstdint>
#include <cstdio>

#include "tools/mtdwrite/MtdWriter.h"
#include "tools/sampledata/SampleWriterParts.h"
#include "tools/shaderasm/ShaderAsm.h"

namespace gwtools {

namespace {

constexpr float kPi = 3.14159265f;
// The palette entries the skinned model program weighs (the humanoid's bones and more).
constexpr int kSkinnedPaletteEntries = 16;
// The weapons' steel.
constexpr std::uint32_t kMetal = 0xFFC8C8D8u;

bool Fail(std::string* error, const std::string& why) {
  if (error) *error = why;
  return false;
}

// A clip of `frames` frames in the reference pose, each key then turned by `pose`
// (frame phase 0..1, bone index, key to turn in place).
template <typename Pose>
HkxAnimation Clip(const HkxSkeleton& skeleton, float duration, std::uint32_t frames, Pose pose) {
  HkxAnimation a = PoseClip(skeleton, duration, frames);
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    const float phase = static_cast<float>(f) / static_cast<float>(a.frames - 1);
    for (std::uint32_t t = 0; t < a.tracks; ++t) pose(phase, static_cast<int>(t), a.keys[f * a.tracks + t]);
  }
  return a;
}

// The key turned about the x axis (positive: what hangs down swings forward, to -z).
void TurnX(HkxTransform& key, float degrees) {
  const HkxTransform r = Rotation(1, 0, 0, degrees);
  for (int k = 0; k < 4; ++k) key.r[k] = r.r[k];
}

int Bone(const char* name) { return GWTools::HumanoidBoneIndex(name); }

// Smoothly from 0 to 1 and back over phase a..b..c.
float Bump(float phase, float a, float b, float c) {
  if (phase <= a || phase >= c) return 0.0f;
  const float x = phase < b ? (phase - a) / (b - a) : (c - phase) / (c - b);
  return x * x * (3.0f - 2.0f * x);
}

struct Colours {
  std::uint32_t skin, cloth, legs;
};

// The player in blue over brown, the enemy kind in red over purple, the talking
// characters' body (c2241) in magenta over pale grey, the bonfire keeper (c2250) in
// yellow over dark brown, with a paler and a darker row of texels in each so that
// the texture is not one colour.
Colours ColoursOf(const std::u16string& name) {
  if (name == u"c0000") return {0xFFE8B894u, 0xFF2858D0u, 0xFF8A6038u};
  if (name == u"c2241") return {0xFFE0B090u, 0xFFC028B8u, 0xFFC0C0B0u};
  if (name == u"c2250") return {0xFFD0A080u, 0xFFE8C020u, 0xFF503018u};
  return {0xFF9CB880u, 0xFFB42020u, 0xFF6A3C90u};
}

// One-colour textures with a paler line across their middle and a darker one at the foot.
bool Pack(const std::vector<std::pair<std::string, std::uint32_t>>& textures, std::string& out, std::string* error) {
  const auto lines = [](const std::string&, std::uint32_t argb, std::vector<std::uint32_t>& pixels) {
    const auto scaled = [argb](float f) {
      std::uint32_t c = argb & 0xFF000000u;
      for (int shift : {0, 8, 16}) {
        const float v = static_cast<float>((argb >> shift) & 0xFF) * f;
        c |= static_cast<std::uint32_t>(v > 255.0f ? 255.0f : v) << shift;
      }
      return c;
    };
    for (std::uint32_t x = 0; x < 16; ++x) {
      pixels[7 * 16 + x] = scaled(1.25f);
      pixels[15 * 16 + x] = scaled(0.7f);
    }
  };
  return sampledata::TexturePack(textures, out, error, lines);
}

std::string Narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }

}  // namespace

HkxSkeleton SampleCharacterSkeleton() {
  HkxSkeleton s;
  for (const GWTools::HumanoidBone& b : GWTools::HumanoidSkeleton()) {
    HkxBone bone;
    bone.name = b.name;
    bone.parent = b.parent;
    for (int k = 0; k < 3; ++k) bone.reference.t[k] = b.offset[k];
    s.bones.push_back(bone);
  }
  return s;
}

HkxAnimation SampleCharacterWalk(const HkxSkeleton& skeleton, float stride, float duration) {
  HkxAnimation a = Clip(skeleton, duration, 31, [](float phase, int bone, HkxTransform& key) {
    const float swing = 35.0f * std::sin(2 * kPi * phase);
    // The knee bends while its leg swings forward; the elbows bend as the arms swing.
    const float bend = 55.0f * std::fmax(0.0f, std::sin(2 * kPi * phase));
    if (bone == Bone("L_Thigh")) TurnX(key, swing);
    if (bone == Bone("R_Thigh")) TurnX(key, -swing);
    if (bone == Bone("L_Calf")) TurnX(key, -bend);
    if (bone == Bone("R_Calf")) TurnX(key, -55.0f * std::fmax(0.0f, -std::sin(2 * kPi * phase)));
    if (bone == Bone("L_UpperArm")) TurnX(key, -1.2f * swing);
    if (bone == Bone("R_UpperArm")) TurnX(key, 1.2f * swing);
    if (bone == Bone("L_Forearm") || bone == Bone("R_Forearm")) TurnX(key, 30.0f + std::fabs(swing));
  });
  for (std::uint32_t f = 0; f < a.frames; ++f) {
    HkxTransform root;
    root.t[2] = -stride * static_cast<float>(f) / static_cast<float>(a.frames - 1);
    a.root.push_back(root);
  }
  return a;
}

HkxAnimation SampleCharacterAttack(const HkxSkeleton& skeleton, float duration) {
  return Clip(skeleton, duration, 31, [](float phase, int bone, HkxTransform& key) {
    // Raised to 160 degrees (over the head) by a third, struck down to 70 (ahead) by two
    // thirds, back to the side at the end.
    float arm;
    if (phase < 1.0f / 3) {
      arm = 160.0f * Bump(phase, 0.0f, 1.0f / 3, 2.0f);
    } else if (phase < 2.0f / 3) {
      arm = 160.0f - 90.0f * (phase - 1.0f / 3) * 3.0f;
    } else {
      arm = 70.0f * (1.0f - (phase - 2.0f / 3) * 3.0f);
    }
    if (bone == Bone("R_UpperArm")) TurnX(key, arm);
    if (bone == Bone("R_Forearm")) TurnX(key, 30.0f * Bump(phase, 0.0f, 0.33f, 0.8f));
    // The left arm comes forward a little as a guard; the body leans into the blow.
    if (bone == Bone("L_UpperArm")) TurnX(key, 40.0f * Bump(phase, 0.0f, 0.5f, 1.0f));
    if (bone == Bone("L_Thigh")) TurnX(key, 20.0f * Bump(phase, 0.2f, 0.6f, 1.0f));
  });
}

HkxAnimation SampleCharacterUse(const HkxSkeleton& skeleton, float duration) {
  return Clip(skeleton, duration, 31, [](float phase, int bone, HkxTransform& key) {
    const float lift = Bump(phase, 0.0f, 0.45f, 1.0f);
    if (bone == Bone("L_UpperArm")) TurnX(key, 75.0f * lift);
    if (bone == Bone("L_Forearm")) TurnX(key, 100.0f * lift);
    if (bone == Bone("Head")) TurnX(key, -25.0f * lift);
  });
}

HkxAnimation SampleCharacterDamage(const HkxSkeleton& skeleton, float duration) {
  return Clip(skeleton, duration, 31, [](float phase, int bone, HkxTransform& key) {
    // Thrown back at once, held a moment, then recovered: the body bends back from the
    // waist, the head snaps back, the arms fly forward and up and the knees give.
    const float held =
        phase < 0.15f ? Bump(phase, 0.0f, 0.15f, 2.0f) : (phase < 0.5f ? 1.0f : Bump(phase, 0.0f, 0.5f, 1.0f));
    if (bone == Bone("Spine")) TurnX(key, 35.0f * held);
    if (bone == Bone("Head")) TurnX(key, 25.0f * held);
    if (bone == Bone("L_UpperArm") || bone == Bone("R_UpperArm")) TurnX(key, 100.0f * held);
    if (bone == Bone("L_Forearm") || bone == Bone("R_Forearm")) TurnX(key, 45.0f * held);
    if (bone == Bone("L_Thigh") || bone == Bone("R_Thigh")) TurnX(key, 20.0f * held);
    if (bone == Bone("L_Calf") || bone == Bone("R_Calf")) TurnX(key, -30.0f * held);
  });
}

HkxAnimation SampleCharacterDeath(const HkxSkeleton& skeleton, float duration) {
  return Clip(skeleton, duration, 31, [](float phase, int bone, HkxTransform& key) {
    const float fall = phase < 0.5f ? Bump(phase, 0.0f, 0.5f, 2.0f) : 1.0f;
    // The death plays over the upper body (the bones below "Spine"): the body folds back
    // from the waist (towards +z), the head drops and the arms fly up and out.
    if (bone == Bone("Spine")) TurnX(key, 80.0f * fall);
    if (bone == Bone("Head")) TurnX(key, 30.0f * fall);
    if (bone == Bone("L_UpperArm")) TurnX(key, 120.0f * fall);
    if (bone == Bone("R_UpperArm")) TurnX(key, 150.0f * fall);
    if (bone == Bone("L_Forearm") || bone == Bone("R_Forearm")) TurnX(key, 40.0f * fall);
  });
}

GWTools::FlverDescription SampleCharacterFlver(const std::u16string& name) {
  GWTools::HumanoidLook look;
  look.skinTexture = name + u"_skin";
  look.clothTexture = name + u"_cloth";
  look.legTexture = name + u"_legs";
  GWTools::FlverDescription d = GWTools::HumanoidFlver(look);
  // The grips at the hands (a hand's polygon follows its forearm, 0.33 m below the
  // elbow), each facing the body's front; the stowed places at the hips.
  struct Place {
    std::int16_t id;
    const char* bone;
    float at[3];
  };
  const Place places[] = {{20, "R_Forearm", {-0.06f, -0.33f, 0.0f}}, {24, "R_Forearm", {-0.06f, -0.33f, 0.0f}},
                          {21, "L_Forearm", {0.06f, -0.33f, 0.0f}}, {30, "BoneB0", {-0.2f, 0.85f, 0.1f}},
                          {31, "BoneB0", {0.2f, 0.85f, 0.1f}}};
  for (const Place& p : places) {
    GWTools::FlverDummy dummy;
    dummy.id = p.id;
    dummy.parent = static_cast<std::int16_t>(GWTools::HumanoidBoneIndex(p.bone));
    dummy.attachBone = dummy.parent;
    for (int k = 0; k < 3; ++k) dummy.position[k] = p.at[k];
    // The piece's axis (+z of its model, which it points along -z) follows the hand.
    dummy.forward[0] = 0.0f, dummy.forward[1] = 0.0f, dummy.forward[2] = 1.0f;
    dummy.upward[0] = 0.0f, dummy.upward[1] = 1.0f, dummy.upward[2] = 0.0f;
    dummy.useUpward = 1;
    d.dummies.push_back(dummy);
  }
  AddSampleLanternPlaces(d);
  return d;
}

bool SampleCharacterTextures(const std::u16string& name, const std::u16string& dir, Bnd3Entry& entry,
                             std::string* error) {
  const Colours c = ColoursOf(name);
  const std::string base = Narrow(name);
  std::string pack;
  if (!Pack({{base + "_skin", c.skin}, {base + "_cloth", c.cloth}, {base + "_legs", c.legs}}, pack, error)) {
    return false;
  }
  entry = {dir + name + u".tpf", pack, 100};
  return true;
}

bool SampleBodyPartModels(std::vector<SamplePartModel>& out, std::string* error) {
  struct Part {
    const char16_t* name;
    std::uint32_t pieces;
  };
  const Part parts[] = {{u"HD_A_9000", GWTools::HumanoidLook::kHead},
                        {u"BD_A_9000", GWTools::HumanoidLook::kTorso},
                        {u"AM_A_9000", GWTools::HumanoidLook::kArms},
                        {u"LG_A_9000", GWTools::HumanoidLook::kLegs},
                        {u"HD_A_1100", GWTools::HumanoidLook::kHelm},
                        {u"BD_A_1200", GWTools::HumanoidLook::kTorso | GWTools::HumanoidLook::kArmour}};
  const std::u16string dir = u"N:\\FRPG\\data\\Model\\parts\\";
  for (const Part& part : parts) {
    GWTools::HumanoidLook look;
    look.skinTexture = u"c0000_skin";
    look.clothTexture = u"c0000_cloth";
    look.legTexture = u"c0000_legs";
    look.pieces = part.pieces;
    const std::vector<std::uint8_t> model = GWTools::WriteFlver(GWTools::HumanoidFlver(look));
    std::string file, data;
    if (!WriteBnd3({{dir + part.name + u".flver", std::string(model.begin(), model.end()), 200}}, Bnd3Options(),
                   file, data, error)) {
      return false;
    }
    out.push_back({part.name, file});
  }
  return true;
}

bool AddSampleCharacterMaterial(std::vector<Bnd3Entry>& materials, std::string* error) {
  std::vector<std::pair<std::string, std::uint32_t>> textures = {{"WP_A_metal", kMetal}};
  for (const char16_t* name : {u"c0000", u"c2230", u"c2241", u"c2250"}) {
    const Colours c = ColoursOf(name);
    const std::string base = Narrow(name);
    textures.push_back({base + "_skin", c.skin});
    textures.push_back({base + "_cloth", c.cloth});
    textures.push_back({base + "_legs", c.legs});
  }
  for (const auto& [texture, argb] : textures) {
    char colour[64];
    std::snprintf(colour, sizeof colour, "%.3f %.3f %.3f", static_cast<double>((argb >> 16) & 0xFF) / 255.0,
                  static_cast<double>((argb >> 8) & 0xFF) / 255.0, static_cast<double>(argb & 0xFF) / 255.0);
    // Lighting type 1: drawn with the ghost shader variant (a phantom's or a ghost's model)
    // the material takes the ghost shader sets; drawn plainly, it takes the same flat-colour
    // programs as before.
    const std::vector<std::uint8_t> mtd = GWTools::MtdFromText(
        "shader ZARN_Phn_ColDif.spx\ndataset\nparam g_IsNew bool u8 1\nparam g_BlendMode int s32 0\n"
        "param g_LightingType int s32 1\nparam g_DiffuseMapColor float3 f32 " +
        std::string(colour) + "\nparam g_DiffuseMapColorPower float f32 1\ntexmap g_Diffuse 0 0\n");
    if (mtd.empty()) return Fail(error, "a character material did not write");
    const std::u16string wide(texture.begin(), texture.end());
    materials.push_back({GWTools::HumanoidMaterialName(wide), std::string(mtd.begin(), mtd.end()),
                         static_cast<std::uint32_t>(materials.size())});
  }
  return true;
}

bool SkinnedModelVertexSlot(const std::string& slotName) { return slotName.find("_PIW") != std::string::npos; }

bool AssembleSkinnedModelProgram(bool depth, std::string* bytes, std::string* error) {
  // Without relative addressing (which the program translation refuses without a constant
  // table) each palette entry k is weighed in turn: its weight is the sum of the vertex's
  // first two weights whose indices are k, and the position is the weighted sum of the
  // entries' transforms.
  std::string source =
      "vs_3_0\n"
      "def c255, 1, 0, 0.5, 0\n"
      "dcl_position v0\n"
      "dcl_blendindices v1\n"
      "dcl_blendweight v2\n"
      "dcl_position o0\n";
  if (depth) source += "dcl_texcoord7 o7\n";
  source +=
      "mov r1, v0\n"
      "mov r1.w, c255.x\n"
      "mov r0, c255.y\n"
      // r8.x: the entry's index less a half, r8.y: plus a half.
      "mov r8.x, -c255.z\n"
      "mov r8.y, c255.z\n";
  for (int k = 0; k < kSkinnedPaletteEntries; ++k) {
    // Built by appending: g++ at -O3 takes "c" + a temporary for an impossible copy.
    std::string c0 = "c", c1 = "c", c2 = "c";
    c0 += std::to_string(8 + 3 * k);
    c1 += std::to_string(9 + 3 * k);
    c2 += std::to_string(10 + 3 * k);
    source +=
        "sge r5.xy, v1.xy, r8.x\n"
        "slt r6.xy, v1.xy, r8.y\n"
        "mul r5.xy, r5, r6\n"
        "mul r5.xy, r5, v2\n"
        "add r5.x, r5.x, r5.y\n"
        "dp4 r7.x, r1, " + c0 + "\n"
        "dp4 r7.y, r1, " + c1 + "\n"
        "dp4 r7.z, r1, " + c2 + "\n"
        "mad r0.xyz, r7, r5.x, r0\n"
        "add r8.xy, r8, c255.x\n";
  }
  source +=
      "mov r0.w, c255.x\n"
      "dp4 r4.x, r0, c0\n"
      "dp4 r4.y, r0, c1\n"
      "dp4 r4.z, r0, c2\n"
      "dp4 r4.w, r0, c3\n"
      "mov o0, r4\n";
  if (depth) source += "mov o7, r4\n";
  std::vector<std::uint32_t> tokens;
  std::string reason;
  if (!shaderasm::Assemble(source, &tokens, &reason)) return Fail(error, "the skinned model program: " + reason);
  bytes->assign(reinterpret_cast<const char*>(tokens.data()), tokens.size() * sizeof(std::uint32_t));
  return true;
}

GWTools::FlverDescription SampleWeaponFlver(SampleWeaponShape shape) {
  return GWTools::HeldPieceFlver(shape == SampleWeaponShape::kSword ? GWTools::HeldPiece::kSword
                                                                    : GWTools::HeldPiece::kMace,
                                 u"WP_A_metal");
}

bool SampleWeaponTextures(const std::u16string& dir, Bnd3Entry& entry, std::string* error) {
  std::string pack;
  if (!Pack({{"WP_A_metal", kMetal}}, pack, error)) return false;
  entry = {dir + u"WP_A_metal.tpf", pack, 100};
  return true;
}

}  // namespace gwtools
