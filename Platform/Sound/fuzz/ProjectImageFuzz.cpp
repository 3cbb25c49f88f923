// Fuzz harness: an event-project image from outside, read by the kit's project reader and
// then loaded whole into an event system from memory (every group, event and property
// looked at).
#include <cstddef>
#include <cstdint>

#include "Platform/Sound/SoundKit.h"
#include "Platform/Sound/SoundKitData.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  {
    soundkit::ProjectData project;
    soundkit::ReadProject(data, size, &project);
  }
  if (size == 0 || size > 0xFFFFFF) return 0;
  FMOD::EventSystem* system = nullptr;
  if (FMOD_EventSystem_Create(&system) != FMOD_OK) return 0;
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
    }
  }
  system->release();
  return 0;
}
