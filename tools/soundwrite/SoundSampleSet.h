// The sound sample set of the sample game archives' "sound" folder: the three event
// projects of the sound configuration ("zarn_stationary.fev", "zarn_mixer.fev",
// "zdlc_stationary.fev"), its RPC, mixer and multichannel files, the four main banks
// ("zarn_main", "zarn_smain", "zdlc_main", "zdlc_smain") and the banks of map area 10
// ("zarn_m10", "zarn_sm10", "zarn_xm10") with the area's "y" event. The categories are
// "master", "Default", "Ghost", "SE", "Music" and "Voice". Streamed banks keep their
// samples in their own ".fsb" beside the project.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace soundwrite {

struct SampleSetFile {
  std::string name;  // the file name in the "sound" folder
  std::vector<uint8_t> bytes;
};

// Every file of the set; false with a message when a description does not compile.
bool WriteSoundSampleSet(std::vector<SampleSetFile>* out, std::string* error);

}  // namespace soundwrite
