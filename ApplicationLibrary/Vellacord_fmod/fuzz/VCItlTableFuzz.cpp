// Fuzz harness: arbitrary bytes read as ".itl" tables. The bytes sit in a block of
// exactly their size, so that a read past the image stops the run; every entry read
// must carry a terminated name of at most 24 characters, and a table is either read
// whole or not at all. The table is then matched against the events of a small project
// (names that an entry may carry, one that none does, one of 24 characters) as a sound
// bank matches it: every event's entry is null or carries the event's own name.
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Sound/SoundKit.h"
#include "tools/soundwrite/SoundKitWriter.h"

using namespace TLVC;

namespace {

const char kProject[] =
    "project proj\n"
    "group g\n"
    "event g/a\n"
    "event g/b\n"
    "event g/footstep_left_01\n"
    "event g/abcdefghijklmnopqrstuvwx\n"
    "group h\n"
    "event h/a2\n";

// The project, loaded once into an event system without a device.
FMOD::EventProject* Project() {
  static FMOD::EventProject* project = [] {
    // The bank's event index takes its nodes from the runtime's object heap.
    VCRuntime::GetInstance()->SetObjectHeap(TLGetDefaultHeap());
    static std::vector<uint8_t> image;
    std::string error;
    if (!soundwrite::WriteEventProjectFromText(kProject, &image, &error)) std::abort();
    FMOD::EventSystem* system = nullptr;
    if (FMOD_EventSystem_Create(&system) != FMOD_OK) std::abort();
    FMOD::System* low = nullptr;
    system->getSystemObject(&low);
    low->setOutput(FMOD_OUTPUTTYPE_NOSOUND);
    system->init(16, 0, nullptr);
    FMOD_EVENT_LOADINFO info{};
    info.size = sizeof info;
    info.loadfrommemory_length = static_cast<unsigned int>(image.size());
    FMOD::EventProject* loaded = nullptr;
    if (system->load(reinterpret_cast<const char*>(image.data()), &info, &loaded) != FMOD_OK) std::abort();
    return loaded;
  }();
  return project;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > (1u << 20)) return 0;
  std::vector<uint8_t> image(data, data + size);
  const tl_uint32 n = static_cast<tl_uint32>(size);
  const tl_uint32 count = VCReadItlTable(image.data(), n, nullptr, 0);
  if (count > n / 32) std::abort();
  std::vector<VCItlEntry> entries(count + 1);
  const tl_uint32 read = VCReadItlTable(image.data(), n, entries.data(), count + 1);
  if (read != count) std::abort();
  for (tl_uint32 i = 0; i < read; ++i)
    if (std::strlen(entries[i].name) > 24) std::abort();

  VCFmodSoundBank bank(TLGetDefaultHeap(), "proj", Project());
  bank.SetItlTable(image.data(), n);
  if (bank.GetItlCount() != count) std::abort();
  if (!bank.BuildEventTable()) std::abort();
  VCEventNameCursor cursor;
  bank.GetEventNames(&cursor);
  if (cursor.count != 5) std::abort();
  volatile float values = 0.0f;
  for (const char* name = cursor.first; name < cursor.end; name += std::strlen(name) + 1) {
    const VCEventIndexEntry* entry = bank.FindEntry(name);
    if (!entry) std::abort();
    if (entry->itl && std::strcmp(entry->itl->name, name) != 0) std::abort();
    if (entry->itl) values = values + entry->itl->value + static_cast<float>(entry->itl->id);
  }
  bank.Detach();
  return 0;
}
