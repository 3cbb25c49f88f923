/*
 * Adds one block's navigation to a map: two navmesh models with their parts go into the layout,
 * and the meshes, packed in one binder, join the .mcp and .mcg files built from the same
 * description.
 */
#include "tools/sampledata/SampleBlockNavigation.h"

#include "tools/navwrite/NavWriter.h"

namespace gwtools {

bool AddFloorBlockNavigation(const std::string& mapName, int block, const std::string& area,
                             reswrite::MsbDesc& layout, std::vector<SampleFile>& files, std::string* error) {
  // Widens char by char without decoding, so names must be ASCII.
  const auto wide = [](const std::string& t) { return std::u16string(t.begin(), t.end()); };
  const NavBlockDesc nav = TwoPartBlock(-10.0f, false, false, -1);
  std::vector<std::pair<std::u16string, std::string>> entries;
  for (int k = 0; k < 2; ++k) {
    const std::string model = "n000" + std::to_string(k) + "B" + std::to_string(block);
    reswrite::MsbEntryDesc entry = reswrite::MsbModel(model, 6);
    entry.path = "N:\\FRPG\\data\\Model\\map\\" + mapName + "\\navimesh\\" + model + ".sib";
    layout.models.push_back(entry);
    const float at[3] = {nav.offsets[k][0], nav.offsets[k][1], nav.offsets[k][2]};
    // The part refers to its model by index, so this must follow the push above.
    layout.parts.push_back(reswrite::MsbNavmeshPart(model, static_cast<std::int32_t>(layout.models.size() - 1), at,
                                                    {1u, 0u, 0u, 0u}));
    // With k = 1, block 0 and area "10", model n0001B0 gets the mesh n0001B0A10.nvm.
    entries.push_back({wide("N:\\FRPG\\data\\Model\\map\\" + mapName + "\\navimesh\\" + model + "A" + area + ".nvm"),
                       WriteNvm(nav.parts[k])});
  }
  std::string nvmbnd;
  // On failure no file is added, but layout already holds both models and parts.
  if (!WriteNvmBinder(entries, nvmbnd, error)) return false;
  const std::u16string name = wide(mapName);
  files.push_back({0, u"/map/" + name + u"/" + name + u".nvmbnd.dcx", nvmbnd});
  files.push_back({0, u"/map/" + name + u"/" + name + u".mcp", WriteMcp(nav.mcp)});
  files.push_back({0, u"/map/" + name + u"/" + name + u".mcg", WriteMcg(nav.gates, nav.edges)});
  return true;
}

}  // namespace gwtools
