// The sample movie writer: frames and a tone generated in code and encoded with FFmpeg's
// own encoders (WMV2 video, WMA2 audio) into an ASF file. The picture is eight coloured
// bars with the frame number drawn as five bit boxes along the bottom.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace MovieGen {

struct Params {
  int width = 320;
  int height = 180;
  int frames = 30;
  int fps = 30;
  bool audio = true;
  int toneHz = 440;
  // Non-zero: the sample rate the audio stream's header claims (the sound is still encoded
  // at 44.1 kHz), for files that ask for what a player must refuse.
  int declaredAudioRate = 0;
};

// The bar colours from left to right (0xRRGGBB).
extern const uint32_t kBarColours[8];

// The picture of frame n as top-down RGB24 rows (width x 3 bytes each).
std::vector<uint8_t> MakeFrame(const Params& params, int n);

// The encoded file; empty on failure, with the reason in *error.
std::vector<uint8_t> Encode(const Params& params, std::string* error);
bool WriteFile(const std::string& path, const Params& params, std::string* error);

}  // namespace MovieGen
