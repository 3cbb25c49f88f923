/*
 * Gives the talking characters and the keeper looks of their own in two separate steps: one points
 * a block's parts at newly listed models, the other writes the binders. Both build names from the
 * same model numbers, which keeps them matching.
 */
#include "tools/sampledata/SampleNpcModels.h"

#include "tools/sampledata/SampleWriterParts.h"

namespace gwtools {

namespace {

std::string ModelName(int number) { return "c" + std::to_string(number); }

// The returned index is the new entry's position, so models may later be appended to the list but
// not reordered.
std::int32_t AddModel(reswrite::MsbDesc& layout, int number) {
  layout.models.push_back(reswrite::MsbModel(ModelName(number), 2));
  return static_cast<std::int32_t>(layout.models.size() - 1);
}

}  // namespace

void UseSampleNpcModels(reswrite::MsbDesc& layout, int block) {
  // A model is listed once, when a part of the block names it.
  std::int32_t talker = -1, keeper = -1;
  // Block 1 gives "c2230_0011"; the other two names compared below are the same for every block.
  const std::string talkerPart = "c2230_001" + std::to_string(block);
  for (reswrite::MsbEntryDesc& part : layout.parts) {
    if (part.name == talkerPart || part.name == "c2230_0030") {
      if (talker < 0) talker = AddModel(layout, kSampleTalkerModel);
      part.modelIndex = talker;
    }
    if (part.name == "c2230_0040") {
      if (keeper < 0) keeper = AddModel(layout, kSampleKeeperModel);
      part.modelIndex = keeper;
    }
  }
}

bool AddSampleNpcModelBinders(std::vector<SampleFile>& files, std::string* error) {
  // 2240 gets no binders here, since its NPC row loads 2241's instead.
  for (int number : {kSampleNpcBodyModel, kSampleKeeperModel}) {
    const std::string narrow = ModelName(number);
    const std::u16string name(narrow.begin(), narrow.end());
    std::string chrbnd, anibnd;
    // The same body, physics and clips as the enemy kind's; the colours are their own.
    if (!sampledata::CharacterBinders(name, true, chrbnd, anibnd, error)) return false;
    files.push_back({0, u"/chr/" + name + u".chrbnd.dcx", chrbnd});
    files.push_back({0, u"/chr/" + name + u".anibnd.dcx", anibnd});
  }
  return true;
}

// Spelled out by hand, so these must change along with kSampleTalkerModel and kSampleKeeperModel.
std::vector<std::u16string> SampleNpcScriptModels() { return {u"c2240", u"c2250"}; }

}  // namespace gwtools
