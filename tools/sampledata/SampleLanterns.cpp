/*
 * Supplies both sides of the lantern: dummy points hung on humanoid bones in a model description,
 * and the light rows of the point-light bank, with the placed lamp's row after them.
 */
#include "tools/sampledata/SampleLanterns.h"

#include <string>

namespace gwtools {

void AddSampleLanternPlaces(GWTools::FlverDescription& d) {
  struct Place {
    std::int16_t id;
    const char* bone;
    float at[3];
  };
  // At the belt's front left (the body faces -z), and the left hand's grip.
  const Place places[] = {{203, "BoneB0", {-0.15f, 0.85f, -0.18f}},
                          {211, "BoneB0", {-0.15f, 0.85f, -0.18f}},
                          {201, "L_Forearm", {0.06f, -0.33f, 0.0f}}};
  for (const Place& p : places) {
    GWTools::FlverDummy dummy;
    dummy.id = p.id;
    // Parent and attach bone are the same bone, looked up by name, so the names in the table must
    // be ones the humanoid skeleton has.
    dummy.parent = static_cast<std::int16_t>(GWTools::HumanoidBoneIndex(p.bone));
    dummy.attachBone = dummy.parent;
    for (int k = 0; k < 3; ++k) dummy.position[k] = p.at[k];
    dummy.forward[0] = 0.0f, dummy.forward[1] = 0.0f, dummy.forward[2] = 1.0f;
    dummy.upward[0] = 0.0f, dummy.upward[1] = 1.0f, dummy.upward[2] = 0.0f;
    dummy.useUpward = 1;
    d.dummies.push_back(dummy);
  }
}

paramgen::ParamTable SamplePointLightBank() {
  paramgen::ParamTable bank;
  bank.typeName = "POINT_LIGHT_BANK";
  bank.version = 1;
  paramgen::RowBuilder lantern;
  // The order of these calls is the order of the row's fields: near and far reach, three colour
  // values, intensity; the lamp's row below repeats it.
  lantern.F32(kSampleLanternReach[0]).F32(kSampleLanternReach[1]);
  for (const std::int16_t c : kSampleLanternColour) lantern.S16(c);
  // Gives ids 0 to 3 and 30 to 33, eight rows with identical data.
  for (const std::uint32_t first : {0u, 30u}) {
    for (std::uint32_t block = 0; block < 4; ++block) {
      const std::uint32_t id = first + block;
      bank.rows.push_back({id, "r" + std::to_string(id), lantern.Get()});
    }
  }
  paramgen::RowBuilder lamp;
  lamp.F32(0.0f).F32(10.0f).S16(255).S16(255).S16(255).S16(100);
  const std::uint32_t lampRow = static_cast<std::uint32_t>(kSampleLampLightRow);
  bank.rows.push_back({lampRow, "r" + std::to_string(lampRow), lamp.Get()});
  return bank;
}

}  // namespace gwtools
