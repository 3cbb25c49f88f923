// Fuzz harness: an event-project image from outside, read by the kit's project reader and
// then loaded whole into an event system from memory (every group, event and property
// looked at); every event then plays for a while on a small bank named "tones" (the
// seeds' bank), so the authored pitch, loop, distances and sync points drive the mixer.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "Platform/Sound/SoundKit.h"
#include "Platform/Sound/SoundKitData.h"

namespace {

void Put16(std::vector<uint8_t>& b, uint32_t v) {
  b.push_back(static_cast<uint8_t>(v));
  b.push_back(static_cast<uint8_t>(v >> 8));
}
void Put32(std::vector<uint8_t>& b, uint32_t v) {
  Put16(b, v & 0xFFFF);
  Put16(b, v >> 16);
}

// Two short samples, mono at 48 kHz and stereo at 22050 Hz, looping over their second half.
const std::vector<uint8_t>& Bank() {
  static const std::vector<uint8_t> bank = [] {
    std::vector<uint8_t> b = {'S', 'B', 'K', '1'};
    Put32(b, 2);
    const uint32_t frames = 64;
    uint32_t offset = 8 + 2 * (2 + 1 + 1 + 5 * 4);
    for (int i = 0; i < 2; ++i) {
      Put16(b, 1);
      b.push_back(static_cast<uint8_t>('a' + i));
      b.push_back(static_cast<uint8_t>(i + 1));
      Put32(b, i == 0 ? 48000 : 22050);
      Put32(b, frames);
      Put32(b, frames / 2);
      Put32(b, frames);
      Put32(b, offset);
      offset += frames * (i + 1) * 2;
    }
    for (uint32_t k = 0; k < 64 * 3; ++k) Put16(b, (k * 977) & 0xFFFF);
    return b;
  }();
  return bank;
}

// Files are not the harness's business: the project image is read from memory, every
// bank but the preloaded one is missing.
struct Image {
  const char* data;
  unsigned int size, at;
};
FMOD_RESULT OpenImage(const char* name, int, unsigned int* size, void** handle, void**) {
  if (std::strncmp(name, "FEV1", 5) != 0) return FMOD_ERR_FILE_NOTFOUND;
  *handle = new Image{name, *size, 0};
  return FMOD_OK;
}
FMOD_RESULT CloseImage(void* handle, void*) {
  delete static_cast<Image*>(handle);
  return FMOD_OK;
}
FMOD_RESULT ReadImage(void* handle, void* buffer, unsigned int size, unsigned int* read, void*) {
  Image* image = static_cast<Image*>(handle);
  unsigned int n = size < image->size - image->at ? size : image->size - image->at;
  std::memcpy(buffer, image->data + image->at, n);
  image->at += n;
  *read = n;
  return n ? FMOD_OK : FMOD_ERR_FILE_BAD;
}
FMOD_RESULT SeekImage(void*, unsigned int, void*) { return FMOD_ERR_FILE_BAD; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    soundkit::ProjectData project;
    soundkit::ReadProject(data, size, &project);
  }
  if (size == 0 || size > 0xFFFFFF) return 0;
  FMOD::EventSystem* system = nullptr;
  if (FMOD_EventSystem_Create(&system) != FMOD_OK) return 0;
  FMOD::System* low = nullptr;
  system->getSystemObject(&low);
  low->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
  low->setFileSystem(OpenImage, CloseImage, ReadImage, SeekImage, 0);
  system->init(16, 0, nullptr);
  FMOD_CREATESOUNDEXINFO soundInfo{};
  soundInfo.length = static_cast<unsigned int>(Bank().size());
  FMOD::Sound* sound = nullptr;
  if (low->createSound(reinterpret_cast<const char*>(Bank().data()), FMOD_OPENMEMORY, &soundInfo, &sound) != FMOD_OK) {
    system->release();
    return 0;
  }
  system->preloadFSB("tones", 0, sound);
  FMOD_EVENT_LOADINFO info{};
  info.size = sizeof info;
  info.loadfrommemory_length = static_cast<unsigned int>(size);
  FMOD::EventProject* project = nullptr;
  if (system->load(reinterpret_cast<const char*>(data), &info, &project) == FMOD_OK) {
    int events = 0;
    project->getNumEvents(&events);
    for (int i = 0; i < events; ++i) {
      FMOD::Event* event = nullptr;
      if (project->getEventByProjectIndex(i, FMOD_EVENT_INFOONLY, &event) != FMOD_OK) continue;
      char* name = nullptr;
      FMOD_EVENT_INFO eventInfo{};
      event->getInfo(nullptr, &name, &eventInfo);
      int value = 0;
      event->getPropertyByIndex(FMOD_EVENTPROPERTY_ONESHOT, &value);
      FMOD::EventGroup* group = nullptr;
      event->getParentGroup(&group);
      if (group) group->getProperty("StopDistance", &value);
      FMOD::Event* playing = nullptr;
      if (project->getEventByProjectIndex(i, FMOD_EVENT_DEFAULT, &playing) == FMOD_OK) {
        FMOD_VECTOR at{3, 0, 4};
        playing->set3DAttributes(&at, nullptr);
        playing->start();
      }
    }
    low->mixFrames(1024);
  }
  system->unloadFSB("tones", 0);
  sound->release();
  system->release();
  return 0;
}
