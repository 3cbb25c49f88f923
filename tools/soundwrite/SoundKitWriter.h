// Writers of the sound kit's own formats: event projects (".fev", compiled from text) and
// sample banks (".fsb", tones and noise).
//
// An event-project description, one item a line ("#" starts a comment):
//   project <name>
//   bank <name> [streamed]
//   category <path>                    "a", "a/x"; parents are made on demand
//   group <path>                       "g", "g/sub"; parents are made on demand
//   event <group path>/<name> [key=value ...] [loop] [stream]
//        keys: volume, pitch, p14, oneshot (property 35), min, max (distances),
//              bank (a bank name), sample (index), category (a path)
//   parameter <name> <min> <max>       of the last event
//   sync <name> <frame>                of the last event
//   property <name> int|float|text <value>   of the last group or event line
//
// A sample-bank description:
//   tone <name> <hz> <seconds> [amplitude=1] [rate=48000] [channels=1]
//   noise <name> <seconds> [amplitude=1] [rate=48000] [channels=1] [seed=1]
// A tone of amplitude 1 peaks at 32767. Looping events loop over the whole sample.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace soundwrite {

// Compiles a project description into its image.
bool WriteEventProjectFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);

struct SampleSpec {
  std::string name;
  int channels = 1;
  uint32_t rate = 48000;
  uint32_t loopStart = 0, loopEnd = 0;  // loopEnd 0: the whole sample
  std::vector<int16_t> pcm;             // interleaved
};

// A full-scale-by-amplitude sine tone.
SampleSpec MakeTone(const std::string& name, double hz, double seconds, double amplitude = 1.0,
                    uint32_t rate = 48000, int channels = 1);
// Uniform noise from a fixed generator.
SampleSpec MakeNoise(const std::string& name, double seconds, double amplitude = 1.0, uint32_t rate = 48000,
                     int channels = 1, uint32_t seed = 1);

std::vector<uint8_t> WriteSampleBank(const std::vector<SampleSpec>& samples);
bool WriteSampleBankFromText(const std::string& text, std::vector<uint8_t>* out, std::string* error);

}  // namespace soundwrite
