/*
 * Turns an FMOD project and its wave data into a pack that cues can be set up from. The pack owns
 * a sound bank, which copies event names, parameter names and properties out of FMOD into its own
 * tables, and a wave bank, which loads samples as an event group, from memory or as a stream.
 * FinishLoad builds the tables, and SetupCue then hands cues pointers into them. Unload only
 * begins the end: Update goes on returning true until the sound bank's cue references reach zero,
 * so the tables can outlive the cues that use them.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"

#include <cstdio>
#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLVC {

namespace {

// Assembled byte by byte, low byte first, so the image needs no alignment and the host's byte
// order does not matter: 0x34 0x12 gives 0x1234.
tl_uint16 ReadU16(const tl_uint8* p) { return static_cast<tl_uint16>(p[0] | (p[1] << 8)); }
tl_uint32 ReadU32(const tl_uint8* p) {
  return static_cast<tl_uint32>(p[0]) | (static_cast<tl_uint32>(p[1]) << 8) | (static_cast<tl_uint32>(p[2]) << 16) |
         (static_cast<tl_uint32>(p[3]) << 24);
}

// The caller owns the copy and returns it through Free; null means the allocation failed. text
// must not be null, since strlen reads it.
char* Copy(TLKR::TLAllocator* heap, const char* text) {
  const tl_size length = std::strlen(text);
  char* copy = static_cast<char*>(TLAllocate(length + 1, 1, heap));
  if (copy) std::memcpy(copy, text, length + 1);
  return copy;
}

void Free(void* block) {
  if (block) TLDeallocate(block);
}

FMOD::EventSystem* EventSystem() {
  // Looked up on each call, so without a manager this gives null and the callers skip or fail
  // their FMOD work.
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  return manager ? manager->GetEventSystem() : nullptr;
}

// A user property of the event, else of its parent group, that group's parent and so on.
bool ReadUserProperty(FMOD::Event* event, const char* name, void* value) {
  if (event->getProperty(name, value) == FMOD_OK) return true;
  FMOD::EventGroup* group = nullptr;
  if (event->getParentGroup(&group) != FMOD_OK) return false;
  while (group) {
    if (group->getProperty(name, value) == FMOD_OK) return true;
    FMOD::EventGroup* parent = nullptr;
    if (group->getParentGroup(&parent) != FMOD_OK) return false;
    group = parent;
  }
  // No level has the property; the caller then writes its own default, such as 200.0f for
  // StopDistance.
  return false;
}

constexpr tl_uint32 kItlEntrySize = 32;
constexpr tl_uint32 kWaveBankRoom = 32;

}  // namespace

// With a null out it only validates and counts, so SetItlTable can size its array first and call
// again to fill it. A malformed image and an empty table both give 0.
tl_uint32 VCReadItlTable(const void* image, tl_uint32 size, VCItlEntry* out, tl_uint32 capacity) {
  const tl_uint8* bytes = static_cast<const tl_uint8*>(image);
  // 46 bytes is the least that makes the version byte at 45 readable. The first word must equal
  // the size, which refuses a cut-off image.
  if (!bytes || size < 46 || ReadU32(bytes) != size) return 0;
  const tl_uint8 version = bytes[45];
  tl_uint32 offset;
  if (version < 3) {
    offset = ReadU16(bytes + 4);
  } else {
    // This layout keeps a 32-bit offset in bytes 48 to 51, hence 52 bytes; versions below 3 have a
    // 16-bit one at byte 4.
    if (size < 52) return 0;
    offset = ReadU32(bytes + 48);
  }
  const tl_uint32 count = ReadU16(bytes + 10);
  // Testing the offset first keeps size - offset from wrapping. With size 112 and offset 48, 64
  // bytes remain, so a count of 2 passes and 3 is refused.
  if (offset > size || count > (size - offset) / kItlEntrySize) return 0;
  if (!out) return count;
  const tl_uint32 n = count < capacity ? count : capacity;
  for (tl_uint32 i = 0; i < n; ++i) {
    const tl_uint8* e = bytes + offset + i * kItlEntrySize;
    std::memcpy(&out[i].value, e, 4);
    out[i].id = ReadU32(e + 4);
    std::memcpy(out[i].name, e + 8, 24);
    // The 24 bytes in the image may have no terminator, and MatchItl compares the name with
    // strcmp.
    out[i].name[24] = 0;
  }
  return n;
}

// ---- sound bank ----

VCFmodSoundBank::VCFmodSoundBank(TLKR::TLAllocator* heap, const char* name, FMOD::EventProject* project)
    : heap_(heap), project_(project), streamNames_(TLKR::TLStdAllocator<char*>(heap)) {
  // A nameLength_ of 0 marks a bank without a usable name: BuildEventTable refuses it and the
  // destructor sends no notice.
  if (name && *name) {
    name_ = Copy(heap, name);
    nameLength_ = name_ ? static_cast<tl_uint32>(std::strlen(name_)) : 0;
  }
}

VCFmodSoundBank::~VCFmodSoundBank() {
  // Cues are handed pointers into the records, counters and itl entries, so these must outlive the
  // references.
  if (cueReferences_ > 0) TLPanic(__FILE__, __LINE__, "SoundBankがCueから参照されているのに消えようとしています。");
  for (char* name : streamNames_) Free(name);
  streamNames_.clear();
  // The manager is told while name_ is still allocated, so this has to come before the frees
  // below.
  if (nameLength_ > 0)
    if (VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance()) manager->NotifyLoadCallback(name_);
  FreeTables();
  Free(itl_);
  Free(name_);
}

// Resets the pointers only; the counts, built_ and index_ keep their values. That suits the
// destructor, but a caller that goes on using the bank would have to reset them too.
void VCFmodSoundBank::FreeTables() {
  Free(names_);
  Free(parameterNames_);
  Free(slots_);
  Free(records_);
  Free(counters_);
  Free(entries_);
  names_ = parameterNames_ = nullptr;
  slots_ = nullptr;
  records_ = nullptr;
  counters_ = nullptr;
  entries_ = nullptr;
}

void VCFmodSoundBank::SetItlTable(const void* image, tl_uint32 size) {
  Free(itl_);
  // Cleared before reading, so a refused image or a failed allocation leaves no table instead of a
  // pointer to freed memory.
  itl_ = nullptr;
  itlCount_ = 0;
  const tl_uint32 count = VCReadItlTable(image, size, nullptr, 0);
  if (count == 0) return;
  itl_ = static_cast<VCItlEntry*>(TLAllocate(sizeof(VCItlEntry) * count, alignof(VCItlEntry), heap_));
  if (!itl_) return;
  for (tl_uint32 i = 0; i < count; ++i) new (&itl_[i]) VCItlEntry();
  itlCount_ = static_cast<tl_uint16>(VCReadItlTable(image, size, itl_, count));
}

const VCItlEntry* VCFmodSoundBank::MatchItl(const char* name) const {
  for (tl_uint32 i = 0; i < itlCount_; ++i)
    if (std::strcmp(itl_[i].name, name) == 0) return &itl_[i];
  return nullptr;
}

const VCEventIndexEntry* VCFmodSoundBank::FindEntry(const char* name) {
  if (!entries_ || !name) return nullptr;
  const tl_uint32 i = index_.Find(name);
  // The bound rejects an index outside the table. eventCount_ is set only once the rows are
  // complete, so it also covers a build that stopped half-way.
  return i < eventCount_ ? &entries_[i] : nullptr;
}

tl_uint16 VCFmodSoundBank::GetEventId(const char* name) {
  const VCEventIndexEntry* entry = FindEntry(name);
  // Only the low 16 bits are kept: system id 0x10005 gives 5. 0xFFFF stands for a name that is not
  // in the table.
  return entry ? static_cast<tl_uint16>(entry->systemId & 0xFFFF) : 0xFFFF;
}

void VCFmodSoundBank::GetEventNames(VCEventNameCursor* out) const {
  *out = VCEventNameCursor();
  if (!names_ || eventCount_ == 0) return;
  out->count = eventCount_;
  out->first = names_;
  // The names lie back to back, each with its terminator, and end is one past the last one: "a"
  // and "bc" take 5 bytes.
  out->end = names_ + namesSize_;
}

// Refreshes the system ids of a built table after matching events by name, leaving records and
// counters alone so that pointers to them stay valid. An event that is not in the index makes it
// fail.
bool VCFmodSoundBank::RebuildIds() {
  for (tl_uint32 i = 0; i < eventCount_; ++i) {
    FMOD::Event* event = nullptr;
    FMOD_EVENT_INFO info = {};
    char* name = nullptr;
    if (project_->getEventByProjectIndex(static_cast<int>(i), FMOD_EVENT_INFOONLY, &event) != FMOD_OK || !event ||
        event->getInfo(nullptr, &name, &info) != FMOD_OK || !name)
      return false;
    const tl_uint32 at = index_.Find(name);
    if (at >= eventCount_) return false;
    // One id that is already current ends the pass: the ids are taken to change together or not at
    // all.
    if (entries_[at].systemId == info.systemid) return true;
    entries_[at].systemId = info.systemid;
  }
  return true;
}

// The first build goes over the events twice: one pass measures the strings and slots, then single
// blocks are allocated, and the second pass fills them. Once built_ is set, a further call only
// refreshes the ids.
bool VCFmodSoundBank::BuildEventTable() {
  if (nameLength_ == 0) return false;
  // Without a project there is nothing to read; that counts as success, so such a pack can still
  // finish loading.
  if (!project_) return true;
  if (built_) return RebuildIds();
  int count = 0;
  if (project_->getNumEvents(&count) != FMOD_OK || count < 0) return false;
  if (count == 0) {
    built_ = true;
    return true;
  }
  const tl_uint32 n = static_cast<tl_uint32>(count);
  if (!index_.Create(n)) return false;
  records_ = static_cast<VCEventRecord*>(TLAllocate(sizeof(VCEventRecord) * n, alignof(VCEventRecord), heap_));
  counters_ = static_cast<tl_uint32*>(TLAllocate(sizeof(tl_uint32) * n, 4, heap_));
  entries_ = static_cast<VCEventIndexEntry*>(TLAllocate(sizeof(VCEventIndexEntry) * n, alignof(VCEventIndexEntry), heap_));
  // Blocks already allocated stay in their members on failure, and FreeTables releases them in the
  // destructor.
  if (!records_ || !counters_ || !entries_) return false;
  for (tl_uint32 i = 0; i < n; ++i) {
    new (&records_[i]) VCEventRecord();
    counters_[i] = 0;
    new (&entries_[i]) VCEventIndexEntry();
  }
  tl_uint32 namesSize = 0, parametersSize = 0, slotCount = 0;
  for (tl_uint32 i = 0; i < n; ++i) {
    FMOD::Event* event = nullptr;
    char* name = nullptr;
    if (project_->getEventByProjectIndex(static_cast<int>(i), FMOD_EVENT_INFOONLY, &event) != FMOD_OK || !event ||
        event->getInfo(nullptr, &name, nullptr) != FMOD_OK || !name)
      return false;
    namesSize += static_cast<tl_uint32>(std::strlen(name)) + 1;
    int parameters = 0;
    event->getNumParameters(&parameters);
    // A parameter whose name cannot be read still counts one byte and a slot, so slot j stays
    // parameter j. The second pass leaves that slot null.
    for (int j = 0; j < parameters; ++j) {
      FMOD::EventParameter* parameter = nullptr;
      char* parameterName = nullptr;
      if (event->getParameterByIndex(j, &parameter) == FMOD_OK && parameter &&
          parameter->getInfo(nullptr, &parameterName) == FMOD_OK && parameterName)
        parametersSize += static_cast<tl_uint32>(std::strlen(parameterName)) + 1;
      else
        parametersSize += 1;
    }
    // Events with 2, 0 and 3 parameters need 5 slots in all; their first slots are then 0, 2 and
    // 2.
    slotCount += static_cast<tl_uint32>(parameters > 0 ? parameters : 0);
  }
  names_ = static_cast<char*>(TLAllocate(namesSize, 1, heap_));
  if (!names_) return false;
  if (parametersSize) {
    parameterNames_ = static_cast<char*>(TLAllocate(parametersSize, 1, heap_));
    if (!parameterNames_) return false;
  }
  if (slotCount) {
    slots_ = static_cast<const char**>(TLAllocate(sizeof(char*) * slotCount, alignof(char*), heap_));
    if (!slots_) return false;
    for (tl_uint32 i = 0; i < slotCount; ++i) slots_[i] = nullptr;
  }
  namesSize_ = namesSize;
  parameterNamesSize_ = parametersSize;
  slotCount_ = slotCount;

  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  tl_uint32 nameAt = 0, parameterAt = 0, slotAt = 0;
  FMOD_EVENT_WAVEBANKINFO banks[kWaveBankRoom];
  for (tl_uint32 i = 0; i < n; ++i) {
    FMOD::Event* event = nullptr;
    char* name = nullptr;
    FMOD_EVENT_INFO info = {};
    info.maxwavebanks = kWaveBankRoom;
    info.wavebankinfo = banks;
    if (project_->getEventByProjectIndex(static_cast<int>(i), FMOD_EVENT_INFOONLY, &event) != FMOD_OK || !event ||
        event->getInfo(nullptr, &name, &info) != FMOD_OK || !name)
      return false;
    const tl_uint32 length = static_cast<tl_uint32>(std::strlen(name)) + 1;
    // The second pass must not write more than the first one measured, so a name that has grown in
    // between stops here before the copy.
    if (nameAt + length > namesSize_) TLPanic(__FILE__, __LINE__, "m_pEventName overflow.");
    std::memcpy(names_ + nameAt, name, length);
    // The key is the copy in names_, not FMOD's string, so its memory belongs to the bank. The
    // value i is the row that FindEntry looks up.
    index_.Insert(names_ + nameAt, static_cast<tl_int32>(i));
    entries_[i].systemId = info.systemid;
    // The clamp keeps the loop inside the 32-element array if getInfo leaves a larger number in
    // maxwavebanks.
    const int listed = info.maxwavebanks < static_cast<int>(kWaveBankRoom) ? info.maxwavebanks : kWaveBankRoom;
    for (int b = 0; b < listed; ++b) {
      if (!banks[b].streamed || !manager) continue;
      banks[b].name[sizeof banks[b].name - 1] = 0;
      // The name is kept only when the manager returns true; ReleaseStreamReferences later walks
      // this list to give the references back.
      if (manager->AddWaveBankReference(banks[b].name))
        if (char* copy = Copy(heap_, banks[b].name)) streamNames_.push_back(copy);
    }
    VCEventRecord& record = records_[i];
    // property14 receives the event's priority and property35 its one-shot property; the user
    // properties below may also come from a parent group.
    event->getPropertyByIndex(FMOD_EVENTPROPERTY_PRIORITY, &record.property14);
    event->getPropertyByIndex(FMOD_EVENTPROPERTY_ONESHOT, &record.property35);
    if (!ReadUserProperty(event, "StopDistance", &record.stopDistance)) record.stopDistance = 200.0f;
    if (!ReadUserProperty(event, "PlayDistance", &record.playDistance)) record.playDistance = 200.0f;
    if (!ReadUserProperty(event, "returnType", &record.returnType)) record.returnType = 0;
    if (!ReadUserProperty(event, "NoHDR", &record.noHdr)) record.noHdr = 0;
    int parameters = 0;
    event->getNumParameters(&parameters);
    for (int j = 0; j < parameters; ++j) {
      FMOD::EventParameter* parameter = nullptr;
      char* parameterName = nullptr;
      if (slotAt + static_cast<tl_uint32>(j) >= slotCount_) TLPanic(__FILE__, __LINE__, "m_ppNameArray overflow.");
      if (event->getParameterByIndex(j, &parameter) != FMOD_OK || !parameter ||
          parameter->getInfo(nullptr, &parameterName) != FMOD_OK || !parameterName)
        continue;
      const tl_uint32 size = static_cast<tl_uint32>(std::strlen(parameterName)) + 1;
      if (parameterAt + size > parameterNamesSize_) TLPanic(__FILE__, __LINE__, "m_pParamName overflow.");
      std::memcpy(parameterNames_ + parameterAt, parameterName, size);
      slots_[slotAt + static_cast<tl_uint32>(j)] = parameterNames_ + parameterAt;
      parameterAt += size;
    }
    record.parameterCount = static_cast<tl_uint16>(parameters > 0 ? parameters : 0);
    // For an event without parameters this points at the next event's slots or past the end, so
    // readers must go by parameterCount.
    record.parameterNames = slots_ ? slots_ + slotAt : nullptr;
    slotAt += record.parameterCount;
    entries_[i].record = &record;
    entries_[i].instanceCounter = &counters_[i];
    // Matched once, as a pointer into itl_, so SetItlTable has to run before the build and the
    // array must stay in place afterwards.
    entries_[i].itl = MatchItl(names_ + nameAt);
    nameAt += length;
  }
  // Set last, so lookups by name see the rows only when they are complete.
  eventCount_ = n;
  built_ = true;
  return true;
}

// ---- wave bank ----

VCFmodWaveBank::VCFmodWaveBank(TLKR::TLAllocator* heap) : heap_(heap) {}

VCFmodWaveBank::~VCFmodWaveBank() {
  // Unloading needs name_ or groupPath_, so it comes before they are freed. The sound itself goes
  // last, after the event system has been told to unload it.
  if (!released_) Release();
  if (preloaded_ && name_) {
    if (VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance()) {
      manager->RemoveBankName(name_);
      manager->RemoveWaveBankReference(name_);
    }
  }
  Free(name_);
  Free(groupPath_);
  if (sound_) sound_->release();
}

bool VCFmodWaveBank::CopyName(const char* name) {
  Free(name_);
  name_ = name ? Copy(heap_, name) : nullptr;
  return name_ != nullptr;
}

// Loads the wave data of an event group, trying the name as given and then under each loaded
// project. On success groupPath_ holds the path that worked, which Release uses to find the group
// again.
bool VCFmodWaveBank::LoadGroup(const char* name) {
  data_ = nullptr;
  size_ = 0;
  released_ = 0;
  preloaded_ = 0;
  if (!CopyName(name)) return false;
  FMOD::EventSystem* system = EventSystem();
  if (!system) return false;
  FMOD::EventGroup* group = nullptr;
  char* path = nullptr;
  if (system->getGroup(name, false, &group) != FMOD_OK || !group) {
    group = nullptr;
    int projects = 0;
    system->getNumProjects(&projects);
    for (int i = 0; i < projects && !group; ++i) {
      FMOD::EventProject* project = nullptr;
      FMOD_EVENT_PROJECTINFO info = {};
      if (system->getProjectByIndex(i, &project) != FMOD_OK || !project || project->getInfo(&info) != FMOD_OK)
        continue;
      info.name[sizeof info.name - 1] = 0;
      char full[600];
      // For a project "main" and the name "sfx/step" this tries "main/sfx/step".
      std::snprintf(full, sizeof full, "%s/%s", info.name, name);
      FMOD::EventGroup* found = nullptr;
      if (system->getGroup(full, false, &found) == FMOD_OK && found) {
        group = found;
        path = Copy(heap_, full);
      }
    }
  } else {
    path = Copy(heap_, name);
  }
  // On failure name_ is dropped too, so IsUnreferenced answers false for this bank.
  if (!group || group->loadEventData(0, 9) != FMOD_OK) {
    Free(path);
    Free(name_);
    name_ = nullptr;
    return false;
  }
  Free(groupPath_);
  groupPath_ = path;
  return true;
}

bool VCFmodWaveBank::LoadMemory(const void* data, tl_uint32 size, const char* name, bool secondary) {
  data_ = data;
  size_ = size;
  released_ = 0;
  // Set before the attempt, so that cleanup takes the unloadFSB route even if a later step fails.
  preloaded_ = 1;
  if (!CopyName(name)) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager || !manager->GetKitSystem() || !manager->GetEventSystem()) return false;
  FMOD_CREATESOUNDEXINFO info = {};
  info.cbsize = sizeof info;
  // FMOD_OPENMEMORY makes the first argument of createSound the data itself, so FMOD needs the
  // length from here.
  info.length = size;
  info.suggestedsoundtype = FMOD_SOUND_TYPE_FSB;
  FMOD_MODE mode = FMOD_CREATECOMPRESSEDSAMPLE | FMOD_OPENMEMORY | FMOD_IGNORETAGS | FMOD_LOWMEM;
  if (secondary) mode |= FMOD_LOADSECONDARYRAM;
  if (manager->GetKitSystem()->createSound(static_cast<const char*>(data), mode, &info, &sound_) != FMOD_OK)
    return false;
  return manager->GetEventSystem()->preloadFSB(name_, 0, sound_) == FMOD_OK;
}

bool VCFmodWaveBank::LoadStream(const char* path, const char* name) {
  data_ = nullptr;
  size_ = 0;
  released_ = 0;
  preloaded_ = 1;
  if (!CopyName(name)) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager || !manager->GetKitSystem() || !manager->GetEventSystem()) return false;
  // The sound is opened from path but registered under name_, the key that unloadFSB and the
  // manager's references use.
  if (manager->GetKitSystem()->createSound(path, FMOD_CREATESTREAM, nullptr, &sound_) != FMOD_OK) return false;
  if (manager->GetKitSystem()->setStreamBufferSize(1000, FMOD_TIMEUNIT_MS) != FMOD_OK) return false;
  return manager->GetEventSystem()->preloadFSB(name_, 0, sound_) == FMOD_OK;
}

// Undoes the load by the route that made it: preloaded banks by name, group banks by path.
// released_ is set even without an event system, so that Update does not wait for this bank.
void VCFmodWaveBank::Release() {
  ++releaseCount_;
  FMOD::EventSystem* system = EventSystem();
  if (system && preloaded_ && name_) {
    system->unloadFSB(name_, 0);
  } else if (system && groupPath_) {
    FMOD::EventGroup* group = nullptr;
    // The null event frees the data of the whole group.
    if (system->getGroup(groupPath_, false, &group) == FMOD_OK && group) group->freeEventData(nullptr, true);
  }
  released_ = 1;
}

bool VCFmodWaveBank::IsUnreferenced() const {
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  // Without a name or a manager the answer is false, so Update does not start an unload on missing
  // information.
  return name_ && manager && manager->IsWaveBankUnreferenced(name_);
}

// ---- bank pack ----

VCFmodBankPack::VCFmodBankPack(tl_int32 id, VCFmodSoundBank* soundBank, VCFmodWaveBank* waveBank)
    : id_(id), soundBank_(soundBank), waveBank_(waveBank) {}

VCFmodBankPack::~VCFmodBankPack() {
  // The pack owns all three objects. A sound bank with cue references panics in its destructor, so
  // delete the pack only once IsBusy is false.
  if (soundBank_) TLDelete(soundBank_);
  if (waveBank_) TLDelete(waveBank_);
  if (auxiliary_) TLDelete(auxiliary_);
}

void VCFmodBankPack::SetAuxiliary(VCBankPackAuxiliary* object) {
  // The pack takes ownership. Passing the current object again must not delete it, and null just
  // drops the old one.
  if (auxiliary_ && auxiliary_ != object) TLDelete(auxiliary_);
  auxiliary_ = object;
}

VCFmodBankPack* VCFmodBankPack::Create(TLKR::TLAllocator* heap, tl_int32 id, const char* name,
                                       FMOD::EventProject* project) {
  VCFmodWaveBank* wave = new (alignof(VCFmodWaveBank), heap) VCFmodWaveBank(heap);
  VCFmodSoundBank* sound = new (alignof(VCFmodSoundBank), heap) VCFmodSoundBank(heap, name, project);
  VCFmodBankPack* pack = (wave && sound) ? new (alignof(VCFmodBankPack), heap) VCFmodBankPack(id, sound, wave) : nullptr;
  // Until the pack exists nobody owns the two parts, so whichever was made is deleted here.
  if (!pack) {
    if (wave) TLDelete(wave);
    if (sound) TLDelete(sound);
  }
  return pack;
}

bool VCFmodBankPack::FinishLoad() {
  if (!soundBank_ || soundBank_->BuildEventTable()) {
    state_ = kVCBankLoaded;
    return true;
  }
  // A failed table build puts the pack into the unloading state, so Update can report when it may
  // go.
  Unload();
  return false;
}

void VCFmodBankPack::Unload() {
  if (waveBank_) waveBank_->Release();
  // The tables stay allocated here, as cues may still use them; SetupCue refuses new cues from now
  // on.
  if (soundBank_) soundBank_->SetUnloading();
  state_ = kVCBankUnloading;
}

bool VCFmodBankPack::Update(tl_float32) {
  if (waveBank_ && waveBank_->IsUnreferenced()) Unload();
  if (state_ != kVCBankUnloading) return true;
  const bool soundFree = !soundBank_ || soundBank_->GetCueReferences() == 0;
  const bool waveFree = !waveBank_ || waveBank_->IsReleased();
  // False means that nothing holds the pack any more. With 2 cue references left, calls return
  // true until both are gone.
  if (soundFree && waveFree) return false;
  if (waveBank_) waveBank_->Release();
  return true;
}

// Returns 0 when the cue has taken its event, 2 when the pack is going away or does not have the
// event, 3 when the initial range check fails, and 1 for the other failures.
tl_int32 VCFmodBankPack::SetupCue(const char* soundId, IVCCue* base) {
  if (!soundBank_ || state_ == kVCBankReleasing || state_ == kVCBankUnloading) return 2;
  VCFmodCue* cue = dynamic_cast<VCFmodCue*>(base);
  if (!cue) return 1;
  FMOD::EventSystem* system = EventSystem();
  FMOD::Event* event = nullptr;
  const VCEventIndexEntry* entry = nullptr;
  tl_uint16 id = 0xFFFF;
  if (system && system->getEvent(soundId, FMOD_EVENT_INFOONLY, &event) != FMOD_OK) event = nullptr;
  // The lookups go from FMOD's own by soundId, to the manager's, to this bank's table, which
  // supplies a system id to ask FMOD with.
  if (!event)
    if (VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance()) manager->FindBankEvent(soundId, &event);
  if (!event) {
    entry = soundBank_->FindEntry(soundId);
    if (!entry) return 2;
    id = static_cast<tl_uint16>(entry->systemId & 0xFFFF);
    if (!system || system->getEventBySystemID(id, FMOD_EVENT_INFOONLY, &event) != FMOD_OK || !event) return 1;
  } else {
    FMOD_EVENT_INFO info = {};
    char* name = nullptr;
    if (event->getInfo(nullptr, &name, &info) != FMOD_OK || !name) return 1;
    id = static_cast<tl_uint16>(info.systemid & 0xFFFF);
    // FMOD may find an event that belongs to another bank, so the event's name must also be in
    // this table.
    entry = soundBank_->FindEntry(name);
    if (!entry) return 2;
  }
  cue->AttachDefinition(entry->record, entry->instanceCounter, entry->itl, soundBank_);
  if (!cue->BindEvent(event, id)) return 1;
  if (!cue->CheckInitialRange()) return 3;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (manager && manager->IsDynamicRangeEnabled() && cue->IsCulledByDynamicRange()) return 1;
  return cue->TakeEvent(id) ? 0 : 1;
}

// Attaches only the table row; unlike SetupCue it asks FMOD for no event and makes no range
// checks.
bool VCFmodBankPack::BindCue(const char* soundId, IVCCue* base) {
  VCFmodCue* cue = dynamic_cast<VCFmodCue*>(base);
  if (!cue || !soundBank_) return false;
  const VCEventIndexEntry* entry = soundBank_->FindEntry(soundId);
  if (!entry) return false;
  cue->AttachDefinition(entry->record, entry->instanceCounter, entry->itl, soundBank_);
  return true;
}

bool VCFmodBankPack::LoadWaveGroup(const char* name) {
  resident_ = 1;
  return waveBank_ && waveBank_->LoadGroup(name);
}

bool VCFmodBankPack::LoadWaveStream(const char* path, const char* name) {
  // Only the stream route clears resident_; the group and memory routes set it.
  resident_ = 0;
  return waveBank_ && waveBank_->LoadStream(path, name);
}

bool VCFmodBankPack::LoadWaveMemory(const void* data, tl_uint32 size, const char* name, bool secondary) {
  resident_ = 1;
  return waveBank_ && waveBank_->LoadMemory(data, size, name, secondary);
}

tl_uint16 VCFmodBankPack::GetEventId(const char* soundId) {
  return soundBank_ ? soundBank_->GetEventId(soundId) : 0xFFFF;
}

bool VCFmodBankPack::ReleaseStreamReferences() {
  if (!soundBank_) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  // The names stay in the list, so a second call would release the same references again.
  for (tl_uint32 i = 0; i < soundBank_->GetStreamNameCount(); ++i)
    if (manager) manager->ReleaseWaveBankReference(soundBank_->GetStreamName(i));
  return true;
}

void VCFmodBankPack::GetEventNames(VCEventNameCursor* out) const {
  if (soundBank_) {
    soundBank_->GetEventNames(out);
  } else {
    *out = VCEventNameCursor();
  }
}

// A pack without a sound bank has no table to rebuild, which counts as success.
bool VCFmodBankPack::RebuildEventTable() { return !soundBank_ || soundBank_->BuildEventTable(); }

void VCFmodBankPack::DetachFromProject() {
  if (soundBank_) soundBank_->Detach();
}

// A bank whose name has length 0 gives null, not an empty string.
const char* VCFmodBankPack::GetName() const { return soundBank_ && soundBank_->GetNameLength() ? soundBank_->GetName() : nullptr; }

tl_uint32 VCFmodBankPack::GetNameLength() const { return soundBank_ ? soundBank_->GetNameLength() : 0; }

bool VCFmodBankPack::IsBusy() const { return soundBank_ && soundBank_->GetCueReferences() > 0; }

}  // namespace TLVC
