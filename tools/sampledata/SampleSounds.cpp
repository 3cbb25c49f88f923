// The sample's sound set.
#include "tools/sampledata/SampleWriterParts.h"

#include <string>
#include <vector>

#include "tools/soundwrite/SoundSampleSet.h"

namespace gwtools::sampledata {

bool BuildSampleSounds(std::vector<SampleFile>& files, std::string* error) {
  // The sound set: the library's configuration files, the main banks and one map area's.
  std::vector<soundwrite::SampleSetFile> sound;
  std::string soundError;
  if (!soundwrite::WriteSoundSampleSet(&sound, &soundError)) return Fail(error, "the sound set: " + soundError);
  for (const soundwrite::SampleSetFile& f : sound) {
    files.push_back({1, u"/sound/" + std::u16string(f.name.begin(), f.name.end()),
                     std::string(f.bytes.begin(), f.bytes.end())});
  }
  return true;
}

}  // namespace gwtools::sampledata
