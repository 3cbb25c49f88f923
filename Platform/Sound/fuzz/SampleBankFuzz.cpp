// Fuzz harness: a sample-bank image from outside, read by the kit's sample-table reader
// (every sample it accepts has its loop inside its frames and its 16-bit data inside the
// image: all of it is read here) and made into a sound from memory. The sound is then the
// bank "tones" of a small project whose events play its first samples, looping and once,
// at their own pitch and in 3D, so the bank's rates, frame counts, loop points and data
// offsets drive the mixer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Sound/SoundKit.h"
#include "Platform/Sound/SoundKitData.h"
#include "tools/soundwrite/SoundKitWriter.h"

namespace {

const char kProject[] =
    "project bankplay\n"
    "bank tones\n"
    "group main\n"
    "event main/first bank=tones sample=0 loop\n"
    "event main/second bank=tones sample=1 oneshot=1\n"
    "event main/third bank=tones sample=2 loop min=1 max=20\n"
    "event main/fourth bank=tones sample=3 oneshot=1 volume=0.5\n";

const std::vector<uint8_t>& ProjectImage() {
  static const std::vector<uint8_t> image = [] {
    std::vector<uint8_t> out;
    std::string error;
    if (!soundwrite::WriteEventProjectFromText(kProject, &out, &error)) std::abort();
    return out;
  }();
  return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    soundkit::KVec<soundkit::SampleData> samples;
    if (soundkit::ReadSampleBank(data, size, &samples)) {
      volatile uint32_t sum = 0;
      for (const soundkit::SampleData& s : samples) {
        if (s.frames != 0 && (s.loopStart >= s.loopEnd || s.loopEnd > s.frames)) std::abort();
        const uint64_t bytes = static_cast<uint64_t>(s.frames) * s.channels * 2;
        if (s.offset > size || bytes > size - s.offset) std::abort();
        for (uint64_t k = 0; k < bytes; ++k) sum = sum + data[s.offset + k];
      }
    }
  }
  if (size == 0 || size > 0xFFFFFF) return 0;
  FMOD::EventSystem* system = nullptr;
  if (FMOD_EventSystem_Create(&system) != FMOD_OK) return 0;
  FMOD::System* low = nullptr;
  system->getSystemObject(&low);
  low->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  system->init(16, 0, nullptr);
  FMOD_CREATESOUNDEXINFO info{};
  info.cbsize = sizeof info;
  info.length = static_cast<unsigned int>(size);
  FMOD::Sound* sound = nullptr;
  if (low->createSound(reinterpret_cast<const char*>(data), FMOD_OPENMEMORY, &info, &sound) == FMOD_OK) {
    int subsounds = 0;
    sound->getNumSubSounds(&subsounds);
    system->preloadFSB("tones", 0, sound);
    FMOD_EVENT_LOADINFO load{};
    load.size = sizeof load;
    load.loadfrommemory_length = static_cast<unsigned int>(ProjectImage().size());
    FMOD::EventProject* project = nullptr;
    if (system->load(reinterpret_cast<const char*>(ProjectImage().data()), &load, &project) == FMOD_OK) {
      int events = 0;
      project->getNumEvents(&events);
      for (int i = 0; i < events; ++i) {
        FMOD::Event* event = nullptr;
        if (project->getEventByProjectIndex(i, FMOD_EVENT_DEFAULT, &event) != FMOD_OK || !event) continue;
        FMOD_VECTOR at{2, 0, 3};
        event->set3DAttributes(&at, nullptr);
        event->start();
      }
      low->mixFrames(2048);
      low->mixFrames(4096);
    }
    system->unloadFSB("tones", 0);
    sound->release();
  }
  system->release();
  return 0;
}
