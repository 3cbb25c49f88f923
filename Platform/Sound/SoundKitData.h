// The kit's two file formats, read field by field (little-endian). A damaged image is
// refused whole; nothing is read past its end.
//
// Text: u16 length, then that many bytes (no terminator, no zero byte inside).
//
// Event project (".fev"):
//   "FEV1", a zero byte, u16 version (1), text project name
//   u16 bank count;      per bank: text name (without ".fsb"), u8 flags (bit 0 streamed)
//   u16 category count;  per category: text name, i16 parent (-1: below "master"; else an
//                        earlier category)
//   u16 group count;     per group: text name, i16 parent (-1: top level; else an earlier
//                        group), u16 user property count, the properties
//   u16 event count;     per event: text name, u16 group, i16 category (-1: "master"),
//                        f32 volume (property 1), f32 pitch (a frequency ratio, above 0
//                        and at most 16), i32
//                        property 14, i32 property 35, u8 flags (bit 0 loop, bit 1
//                        stream), f32 minimum distance (above 0: a 3D event), f32 maximum
//                        distance, u16 bank (0xFFFF: none), u16 sample,
//                        u16 parameter count; per parameter: text name, f32 min, f32 max
//                        u16 user property count, the properties
//                        u16 sync point count; per sync point: text name, u32 frame
//   user property: text name, u8 type (0 int, 1 float, 2 text), then i32, f32 or text
//   The image ends there.
//
// Sample bank (".fsb"):
//   "SBK1", u32 sample count; per sample: text name, u8 channels (1 or 2), u32 rate
//   (8000 to 192000), u32 frames, u32 loop start, u32 loop end (0: the end), u32 offset of
//   the samples from the start of the image; the samples are frames x channels 16-bit
//   values, interleaved, inside the image.
#pragma once

#include <cstdint>

#include "Platform/Sound/SoundKitMemory.h"

namespace soundkit {

struct UserProperty {
  KString name;
  int type = 0;
  int32_t i = 0;
  float f = 0;
  KString s;
};

struct CategoryData {
  KString name;
  int parent = -1;
};

struct GroupData {
  KString name;
  int parent = -1;
  KVec<UserProperty> properties;
};

struct ParameterData {
  KString name;
  float minimum = 0, maximum = 0;
};

struct SyncPointData {
  KString name;
  uint32_t frame = 0;
};

struct EventData {
  KString name;
  int group = 0;
  int category = -1;
  float volume = 1, pitch = 1;
  int32_t property14 = 0, property35 = 0;
  uint8_t flags = 0;
  float minDistance = 0, maxDistance = 0;
  int bank = -1;
  int sample = 0;
  KVec<ParameterData> parameters;
  KVec<UserProperty> properties;
  KVec<SyncPointData> syncPoints;
};

struct BankRefData {
  KString name;
  bool streamed = false;
};

struct ProjectData {
  KString name;
  KVec<BankRefData> banks;
  KVec<CategoryData> categories;
  KVec<GroupData> groups;
  KVec<EventData> events;
};

constexpr uint8_t kEventLoop = 0x1;
constexpr uint8_t kEventStream = 0x2;

// False for a damaged or foreign image (out is then unspecified).
bool ReadProject(const unsigned char* data, size_t size, ProjectData* out);

struct SampleData {
  KString name;
  int channels = 1;
  uint32_t rate = 48000;
  uint32_t frames = 0;
  uint32_t loopStart = 0, loopEnd = 0;
  uint32_t offset = 0;  // of the 16-bit samples in the image
};

// Reads the sample table; every sample lies inside the image.
bool ReadSampleBank(const unsigned char* data, size_t size, KVec<SampleData>* out);

}  // namespace soundkit
