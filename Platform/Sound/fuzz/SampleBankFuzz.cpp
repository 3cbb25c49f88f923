// Fuzz harness: a sample-bank image from outside, read by the kit's sample-table reader
// and made into a sound from memory.
#include <cstddef>
#include <cstdint>

#include "Platform/Sound/SoundKit.h"
#include "Platform/Sound/SoundKitData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    soundkit::KVec<soundkit::SampleData> samples;
    soundkit::ReadSampleBank(data, size, &samples);
  }
  if (size == 0 || size > 0xFFFFFF) return 0;
  FMOD::EventSystem* system = nullptr;
  if (FMOD_EventSystem_Create(&system) != FMOD_OK) return 0;
  FMOD::System* low = nullptr;
  system->getSystemObject(&low);
  FMOD_CREATESOUNDEXINFO info{};
  info.cbsize = sizeof info;
  info.length = static_cast<unsigned int>(size);
  FMOD::Sound* sound = nullptr;
  if (low->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY, &info, &sound) == FMOD_OK) sound->release();
  system->release();
  return 0;
}
