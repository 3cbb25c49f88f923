/*
 * Carries a cue from binding to its end. BindEvent reads an event's properties and builds the
 * routing, TakeEvent swaps it for a playable instance, and Play merely records a request that
 * Update acts on once loading, range and delay allow. A cue can turn virtual: Virtualize gives the
 * kit instance back while the cue lives on, and Devirtualize fetches a new one, so event_ may
 * become null in the middle of an update. The kit's event callback reports start and finish
 * through two atomics that Update reads. Bank, emitter, mixers and multichannel set are counted
 * references, each given back when the cue releases its resources.
 */
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCue.h"

#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ApplicationLibrary/Vellacord_fmod/VCFmodBankPack.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodCallback.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodEmitter.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMixer.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodMultiChannel.h"
#include "ApplicationLibrary/Vellacord_fmod/VCRuntime.h"
#include "ApplicationLibrary/Vellacord_fmod/VCFmodSoundManager.h"
#include "ApplicationLibrary/Vellacord_fmod/VCSoundManager.h"

namespace TLVC {

namespace {

// Playable instances: non-blocking, with the cue's own DSP routing.
constexpr FMOD_EVENT_MODE kInstanceMode = FMOD_EVENT_NONBLOCKING | FMOD_EVENT_USERDSP;

FMOD::EventSystem* KitEvents() {
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  return manager ? manager->GetEventSystem() : nullptr;
}

TLKR::TLAllocator* CueHeap() { return VCRuntime::GetInstance()->GetGeneralHeap(); }

// 0.5 gives about -6 dB; zero and negative values give the floor of -60, which avoids the
// logarithm of zero.
tl_float32 ToDb(tl_float32 linear) { return linear > 0.0f ? 20.0f * std::log10(linear) : -60.0f; }

}  // namespace

TL_IMPLEMENT_RUNTIME_CLASS(TLVC::IVCCue, "IVCCue");
TL_IMPLEMENT_RUNTIME_CLASS(TLVC::VCFmodCueBase, "VCFmodCueBase");
TL_RUNTIME_BASE_CLASS(TLVC::VCFmodCueBase, TLVC::IVCCue);
TL_IMPLEMENT_RUNTIME_CLASS(TLVC::VCFmodCue, "VCFmodCue");
TL_RUNTIME_BASE_CLASS(TLVC::VCFmodCue, TLVC::VCFmodCueBase);
TL_IMPLEMENT_RUNTIME_CLASS(TLVC::VCFmodDivideListenerCue, "VCFmodDivideListenerCue");
TL_RUNTIME_BASE_CLASS(TLVC::VCFmodDivideListenerCue, TLVC::VCFmodCueBase);

VCFmodCueBase::VCFmodCueBase()
    : mixers_(TLKR::TLStdAllocator<VCFmodMixer*>(CueHeap())),
      parameters_(TLKR::TLStdAllocator<const char*>(CueHeap())) {
  // Pending means that Play may still work out the delay from the distance; SetStartDelay clears
  // it so that an explicit delay wins.
  delayEnabled_ = IsSoundDelayEnabled();
  delayPending_ = delayEnabled_;
}

VCFmodCue::VCFmodCue() {
  // The setting is taken once, at construction; Update also asks the manager for its current state
  // before it applies a gain.
  if (VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance()) drEnabled_ = manager->IsDynamicRangeEnabled();
}

VCFmodCueBase::~VCFmodCueBase() {
  if (emitter_) emitter_->ReleaseReference();
  emitter_ = nullptr;
}

void VCFmodCueBase::SetName(const char* name) {
  // A longer name is cut at kNameCapacity, so the buffer needs one byte more for the terminating
  // zero.
  const tl_size length = name ? strnlen(name, kNameCapacity) : 0;
  if (length) std::memcpy(name_, name, length);
  name_[length] = 0;
}

void VCFmodCueBase::AttachEmitter(IVCEmitter* emitter) {
  // The new reference is taken before the old one is dropped, so attaching the same emitter again
  // cannot destroy it.
  if (emitter) emitter->AddReference();
  if (emitter_) emitter_->ReleaseReference();
  emitter_ = emitter;
}

VCFmodCue::~VCFmodCue() {
  Release();
  shape_ = nullptr;
}

void VCFmodCue::AttachEmitter(IVCEmitter* emitter) {
  VCFmodCueBase::AttachEmitter(emitter);
  // shape_ is a second, uncounted view of the emitter. It is null for any other emitter class, and
  // the cue then plays at the listener without range tests.
  shape_ = dynamic_cast<VCFmodEmitter*>(emitter);
}

void VCFmodCue::AttachDefinition(VCEventRecord* record, tl_uint32* counter, const VCItlEntry* itl,
                                 VCFmodSoundBank* bank) {
  // The new bank is referenced before the old one is released, so re-attaching the same bank never
  // lets its count touch zero. The instance count moves from the old counter to the new one in the
  // same call.
  if (bank) bank->AddRef();
  record_ = record;
  itl_ = itl;
  if (counter_ && *counter_ > 0) --*counter_;
  counter_ = counter;
  if (counter_) ++*counter_;
  if (bank_) bank_->Release();
  bank_ = bank;
}

bool VCFmodCue::BankUnloading() const { return bank_ && bank_->IsUnloading(); }

bool VCFmodCue::IsOneShot() const { return record_ && record_->property35 != 0; }

// Not simply the opposite of IsOneShot: without a record the event is asked, a failed query counts
// as not looping, and with neither record nor event the answer is true.
bool VCFmodCue::IsLooping() const {
  if (record_) return record_->property35 == 0;
  int oneShot = 0;
  if (event_ && event_->getPropertyByIndex(35, &oneShot) != FMOD_OK) return false;
  return oneShot == 0;
}

bool VCFmodCue::MakeDummyGroup() {
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  FMOD::System* system = manager ? manager->GetKitSystem() : nullptr;
  // Without a kit system the cue goes on unrouted; false is kept for a group that could not be
  // made.
  if (!system) return true;
  char name[kNameCapacity + 40];
  // The object's address keeps the group names of cues with the same name apart.
  std::snprintf(name, sizeof name, "%s_%llx_DummyGroup", name_,
                static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(this)));
  FMOD::ChannelGroup* group = nullptr;
  if (system->createChannelGroup(name, &group) == FMOD_ERR_MEMORY || !group) return false;
  dummyGroup_ = group;
  FMOD::ChannelGroup* master = nullptr;
  if (system->getMasterChannelGroup(&master) == FMOD_OK && master) master->addGroup(group);
  dummyHead_ = nullptr;
  group->getDSPHead(&dummyHead_);
  // Joining the master group linked the head to it. All links are cut here, so the group is silent
  // until it is wired to mixers or, in ConnectRoute, to the master again.
  if (dummyHead_) dummyHead_->disconnectAll(true, true);
  return true;
}

void VCFmodCueBase::ReleaseDummyGroup() {
  // Releasing the group frees its head with every link into and out of it.
  if (dummyGroup_) dummyGroup_->release();
  dummyGroup_ = nullptr;
  dummyHead_ = nullptr;
  // These pointers belong to the graph that was just released; SendSpeakerMatrix relies on
  // eventLink_ being null to stay away from it.
  eventHead_ = nullptr;
  eventLink_ = nullptr;
  firstInput_ = nullptr;
}

void VCFmodCue::ReadAuthoredVolume() {
  float volume = 1.0f;
  if (event_ && event_->getPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume) == FMOD_OK) {
    authoredLinear_ = volume;
    authoredDb_ = ToDb(volume);
  }
}

// Bit 0x1 of request_ must be set beforehand. The id is kept so that TakeEvent can refuse an
// instance meant for another event.
bool VCFmodCue::BindEvent(FMOD::Event* event, tl_uint16 id) {
  if (!event || !(request_ & 0x1)) return false;
  eventId_ = id;
  event_ = event;
  parent_ = nullptr;
  // The parent group is kept because playable instances are later fetched from it by name and
  // given back to it.
  event->getParentGroup(&parent_);
  instances_ = nullptr;
  if (event->getParameter("NumCueInstances", &instances_) != FMOD_OK) instances_ = nullptr;
  char* kitName = nullptr;
  eventName_[0] = 0;
  if (event->getInfo(nullptr, &kitName, nullptr) == FMOD_OK && kitName) {
    const tl_size length = strnlen(kitName, kNameCapacity);
    std::memcpy(eventName_, kitName, length);
    eventName_[length] = 0;
  }
  if (!MakeDummyGroup()) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  // The mixer buses the event feeds: the first missing "mixerID_%d" ends the list.
  int mixerCount = 0;
  if (manager && event->getProperty("mixerNum", &mixerCount) == FMOD_OK) {
    for (int i = 0; i < mixerCount; ++i) {
      char key[32];
      std::snprintf(key, sizeof key, "mixerID_%d", i);
      int mixerId = 0;
      if (event->getProperty(key, &mixerId) != FMOD_OK) break;
      VCFmodMixer* mixer = manager->GetMixerManager().FindMixer(static_cast<tl_uint16>(mixerId));
      // An unknown mixer id is skipped, while a missing property ends the list. Each entry in
      // mixers_ holds one reference, dropped in ReleaseRouting.
      if (!mixer) continue;
      mixer->AddReference();
      if (mixer->GetInputUnit() && dummyHead_) mixer->GetInputUnit()->addInput(dummyHead_, nullptr);
      mixers_.push_back(mixer);
    }
  }
  FMOD::EventCategory* category = nullptr;
  char* categoryName = nullptr;
  if (manager && event->getCategory(&category) == FMOD_OK && category &&
      category->getInfo(nullptr, &categoryName) == FMOD_OK && categoryName)
    categoryIndex_ = manager->GetCategoryIndex(categoryName);
  int setId = 0;
  if (manager && event->getProperty("MultichannelID", &setId) == FMOD_OK) {
    multichannel_ = manager->GetMultiChannelManager().Find(static_cast<tl_uint16>(setId));
    if (multichannel_) multichannel_->AddUse();
  }
  BindUserParameters(manager);
  ReadAuthoredVolume();
  return true;
}

// On failure the output is left untouched, so callers set it to the origin first.
bool VCFmodCue::ListenerPosition(int index, Point3* out) const {
  FMOD::EventSystem* system = KitEvents();
  FMOD_VECTOR position = {};
  if (!system || system->get3DListenerAttributes(index, &position, nullptr, nullptr, nullptr) != FMOD_OK)
    return false;
  *out = Point3{position.x, position.y, position.z};
  return true;
}

tl_float32 VCFmodCue::ListenerDistance() const {
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  const tl_uint32 count = manager ? manager->GetListenerCount() : 1;
  // When no listener can be read the result stays FLT_MAX, which TestRange takes as out of range.
  // shape_ must not be null here.
  tl_float32 best = FLT_MAX;
  for (tl_uint32 i = 0; i < count; ++i) {
    Point3 listener;
    if (!ListenerPosition(static_cast<int>(i), &listener)) continue;
    const tl_float32 d = shape_->Distance(listener);
    if (d < best) best = d;
  }
  return best;
}

// Decides whether a cue that begins out of range is worth keeping: a looping one stays and waits
// for the listener, a one-shot is refused. With a stop distance of 200 and the listener at 250, a
// loop returns true with outOfRange_ set.
bool VCFmodCue::CheckInitialRange() {
  if (!shape_ || !record_) return true;
  Point3 listener{0.0f, 0.0f, 0.0f};
  ListenerPosition(0, &listener);
  if (shape_->Distance(listener) <= record_->stopDistance) return true;
  outOfRange_ = true;
  if (record_->returnType && !Virtualize()) return false;
  return IsLooping();
}

bool VCFmodCue::HdrAllowed() const { return drEnabled_ && !(record_ && record_->noHdr); }

bool VCFmodCue::AcquireEvent() {
  FMOD::Event* instance = nullptr;
  if (!parent_ || parent_->getEvent(eventName_, kInstanceMode, &instance) != FMOD_OK || !instance) return false;
  event_ = instance;
  // Cleared before the callback is installed; the other way round, a finish reported by the new
  // instance could be wiped out.
  finished_.store(false, std::memory_order_release);
  instance->setCallback(&VCFmodCue::EventCallback, this);
  kitState_ = 0;
  seenKitState_ = 0;
  // A fresh instance knows nothing of the cue's volume, so ApplyVolume has to send it again.
  volumeDirty_ = true;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (manager && manager->IsDynamicRangeEnabled() && HdrAllowed()) {
    // Silent until the first update sets the gain.
    ReadAuthoredVolume();
    float silent = 0.0f;
    // The last argument limits the change to this instance, so the authored volume stays readable
    // for others.
    instance->setPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &silent, true);
  }
  return true;
}

bool VCFmodCue::TakeEvent(tl_uint16 id) {
  // A virtual cue (0x80) or one waiting for its restart (0x100) needs no instance now, which
  // counts as success.
  if (state_ & ~0x7Fu) return true;
  if (id != eventId_) return false;
  if (event_) {
    FMOD_EVENT_STATE kit = 0;
    // An info-only event can simply be dropped. A playable instance is refused instead, since
    // overwriting the pointer would lose it.
    if (event_->getState(&kit) != FMOD_OK || !(kit & FMOD_EVENT_STATE_INFOONLY)) return false;
    event_ = nullptr;
  }
  if (!(request_ & 0x1)) return false;
  if (!AcquireEvent()) return false;
  // Values set on an earlier event do not carry over to the new instance.
  ApplyParameters();
  return true;
}

bool VCFmodCue::Devirtualize() {
  if (!AcquireEvent()) return false;
  if (!dummyGroup_ && !MakeDummyGroup()) return false;
  // Releasing the old group cut its links to the mixers, but the cue kept its mixer references, so
  // only the links are made anew.
  for (VCFmodMixer* mixer : mixers_)
    if (mixer->GetInputUnit() && dummyHead_) mixer->GetInputUnit()->addInput(dummyHead_, nullptr);
  if (counter_) ++*counter_;
  return true;
}

// The kit hands an instance out until it is given back, so every cue gives its own
// instance back, not only the last one of its event: otherwise each cue that ends while
// another plays the same event would keep an instance for good.
void VCFmodCue::ReleaseInstance() {
  if (counter_ && *counter_ > 0) --*counter_;
  if (parent_ && event_) parent_->freeEventData(event_, true);
}

bool VCFmodCue::Virtualize() {
  // The mark is set even without an event, so that Update treats the cue as virtual rather than
  // unbound.
  state_ |= 0x80;
  if (!event_) return true;
  FMOD_EVENT_STATE kit = 0;
  event_->getState(&kit);
  const bool infoOnly = (kit & FMOD_EVENT_STATE_INFOONLY) != 0;
  if (!infoOnly) {
    if (kitState_ == FMOD_EVENT_STATE_READY) event_->start();
    event_->setPaused(false);
    event_->stop(true);
  }
  // The routing goes while the instance still exists. The mixer references stay, for Devirtualize.
  ReleaseDummyGroup();
  ReleaseInstance();
  if (!infoOnly) event_->setCallback(nullptr, nullptr);
  event_ = nullptr;
  return true;
}

void VCFmodCue::Release() {
  if (event_) {
    FMOD_EVENT_STATE kit = 0;
    event_->getState(&kit);
    const bool infoOnly = (kit & FMOD_EVENT_STATE_INFOONLY) != 0;
    // While the bank unloads, the kit's event is left alone and just the pointer is dropped.
    if (!infoOnly && !BankUnloading()) {
      event_->setMute(false);
      event_->stop(true);
      event_->setCallback(nullptr, nullptr);
    }
    if (parent_ && !infoOnly && !BankUnloading()) parent_->freeEventData(event_, true);
    event_ = nullptr;
  }
  ReleaseRouting();
  // A cue that gave up its instance in Virtualize has already lowered the counter there, so bit
  // 0x80 prevents a second decrement.
  if (counter_ && !(state_ & 0x80) && *counter_ > 0) --*counter_;
  counter_ = nullptr;
  if (bank_) bank_->Release();
  bank_ = nullptr;
}

void VCFmodCueBase::ReleaseRouting() {
  for (VCFmodMixer* mixer : mixers_) mixer->RemoveReference();
  mixers_.clear();
  mixers_.shrink_to_fit();
  // The names point into the bank's records, so the list is emptied before Release drops the bank
  // reference.
  parameters_.clear();
  parameters_.shrink_to_fit();
  ReleaseDummyGroup();
  if (multichannel_) multichannel_->RemoveUse();
  multichannel_ = nullptr;
  // With bit 0x1 gone, BindEvent refuses until a new request is made.
  request_ = 0;
}

void VCFmodCue::Play() {
  if (!event_) {
    if (request_ & 0x1) request_ |= 0x2;
    return;
  }
  if (delayEnabled_ && IsOneShot() && delayPending_ && shape_) {
    Point3 listener{0.0f, 0.0f, 0.0f};
    ListenerPosition(0, &listener);
    const tl_float32 speed = GetSpeedOfSound();
    // The time the sound needs to reach the first listener, in seconds: a distance of 680 at a
    // speed of 340 delays the start by 2.
    if (speed > 0.0f) startDelay_ = shape_->Distance(listener) / speed;
  }
  request_ |= 0x2;
}

void VCFmodCueBase::SetStartDelay(tl_uint32 ms) {
  // Converted to seconds less 0.15: 1000 ms gives 0.85, and 100 ms gives -0.05, which an elapsed
  // time of 0 already exceeds.
  startDelay_ = static_cast<tl_float32>(ms) / 1000.0f - 0.15f;
  delayPending_ = false;
}

void VCFmodCueBase::SendSpeakerMatrix() {
  // Before the link exists the levels are just remembered; ConnectRoute sends them once it has
  // made one.
  if (!eventLink_) return;
  for (int i = 0; i < 8; ++i) eventLink_->setLevels(i, matrix_[i], 8);
}

void VCFmodCueBase::SetSpeakerRow(const tl_float32* levels, tl_uint8 row) {
  if (row > 7) return;
  std::memcpy(matrix_[row], levels, sizeof matrix_[row]);
  matrixSet_ = true;
  SendSpeakerMatrix();
}

void VCFmodCueBase::SetSpeakerMatrix(const tl_float32* levels) {
  std::memcpy(matrix_, levels, sizeof matrix_);
  matrixSet_ = true;
  SendSpeakerMatrix();
}

void VCFmodCueBase::StopIfMixed() {
  if (!mixers_.empty()) Stop(false);
}

// ---- parameters ----

tl_uint16 VCFmodCue::FindParameter(const char* name) const {
  // 0xFFFF stands for "not found", also when there is no record.
  if (!record_ || !name) return 0xFFFF;
  for (tl_uint16 i = 0; i < record_->parameterCount; ++i)
    if (record_->parameterNames[i] && std::strcmp(record_->parameterNames[i], name) == 0) return i;
  return 0xFFFF;
}

tl_float32 VCFmodCue::GetParameter(tl_uint16 index) const {
  FMOD::EventParameter* parameter = nullptr;
  float value = 0.0f;
  if (!event_ || event_->getParameterByIndex(index, &parameter) != FMOD_OK || !parameter) return 0.0f;
  parameter->getValue(&value);
  return value;
}

bool VCFmodCue::SetParameter(tl_uint16 index, tl_float32 value) {
  FMOD::EventParameter* parameter = nullptr;
  if (!event_ || event_->getParameterByIndex(index, &parameter) != FMOD_OK || !parameter) return false;
  return parameter->setValue(value) == FMOD_OK;
}

bool VCFmodCue::SetParameterByName(const char* name, tl_float32 value) {
  FMOD::EventParameter* parameter = nullptr;
  if (!event_ || !name || event_->getParameter(name, &parameter) != FMOD_OK || !parameter) return false;
  return parameter->setValue(value) == FMOD_OK;
}

// The cue keeps the names of the user parameters it follows, not their records: a game
// thread may remove a record at any time, and the value is read under the settings lock.
void VCFmodCue::BindUserParameters(VCFmodSoundManager* manager) {
  parameters_.clear();
  if (!manager || !record_) return;
  for (tl_uint16 i = 0; i < record_->parameterCount; ++i)
    if (manager->FindUserParameter(record_->parameterNames[i])) parameters_.push_back(record_->parameterNames[i]);
}

bool VCFmodCue::ApplyParameters() {
  if (!event_) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager) return true;
  for (const char* name : parameters_) {
    tl_float32 value = 0.0f;
    // A user parameter removed since binding is skipped and leaves the event's value as it was; a
    // failed setValue is what makes this return false.
    if (!manager->GetUserParameterValueByName(name, &value)) continue;
    FMOD::EventParameter* parameter = nullptr;
    if (event_->getParameter(name, &parameter) != FMOD_OK || !parameter) continue;
    if (parameter->setValue(value) != FMOD_OK) return false;
  }
  return true;
}

bool VCFmodCue::BindParameters() {
  parameters_.clear();
  if (!event_) return false;
  BindUserParameters(VCFmodSoundManager::FindInstance());
  return true;
}

void VCFmodCue::SetPitch(tl_float32 value, tl_int32 unit) {
  if (event_ && unit >= 0 && unit <= 3) event_->setPitch(value, unit);
}

tl_uint32 VCFmodCue::SetPaused(bool paused) {
  if (event_) {
    // If the kit refuses, the pause bit stays as it was. A virtual cue that had started has no
    // event to pause, so the bit alone is changed, and Update applies it after the restart.
    if (event_->setPaused(paused) != FMOD_OK) return state_;
  } else if (!((state_ & 0x80) && started_)) {
    return state_;
  }
  if (paused)
    state_ |= 0x40;
  else
    state_ &= ~0x40u;
  return state_;
}

void VCFmodCue::Stop(bool immediate) {
  if (event_) {
    bool paused = false;
    // An instance that is ready but not yet started is started first and then stopped at once,
    // whatever the caller asked for.
    if (kitState_ == FMOD_EVENT_STATE_READY) {
      event_->start();
      immediate = true;
    }
    if (event_->getPaused(&paused) == FMOD_OK && paused) {
      event_->setPaused(false);
      immediate = true;
    }
    state_ &= ~0x80u;
    if (event_->stop(immediate) == FMOD_OK) state_ |= 0x20;
  } else if (state_ & 0x80) {
    state_ |= 0x20;
  }
  // Clearing the whole request also cancels a Play that has not been acted on.
  request_ = 0;
}

bool VCFmodCue::StopIfLooping() {
  if (!record_) return false;
  if (record_->property35 == 0) Stop(false);
  // True means that a record exists, not that the cue was stopped.
  return true;
}

void VCFmodCue::Suspend() {
  if (started_) {
    if (Virtualize()) suspended_ = true;
    return;
  }
  // Not started yet: Update sees this bit right after the start and turns the cue virtual at once.
  request_ |= 0x10;
  suspended_ = true;
}

void VCFmodCue::Resume() {
  // Virtualize set 0x80, so the exclusive-or clears it, and 0x100 asks Update to start the new
  // instance: 0x88 becomes 0x108. Out of range the cue stays virtual, and TestRange brings it back
  // later.
  if (suspended_ && !outOfRange_ && !event_ && Devirtualize()) state_ = (state_ ^ 0x80) | 0x100;
  suspended_ = false;
}

tl_uint32 VCFmodCue::GetState() const {
  // Kit state is folded into state_ only when it changed since the last query; an error wipes all
  // bits.
  if (event_ && kitState_ != seenKitState_) {
    seenKitState_ = kitState_;
    if (kitState_ & (FMOD_EVENT_STATE_READY | FMOD_EVENT_STATE_PLAYING))
      state_ |= 0x4;
    else
      state_ &= ~0x4u;
    if (kitState_ & FMOD_EVENT_STATE_ERROR) state_ = 0;
  }
  return state_;
}

bool VCFmodCue::StartEvent() {
  if (!event_ || event_->start() != FMOD_OK) return false;
  started_ = true;
  return true;
}

void VCFmodCue::ApplyVolume() {
  if (volumeDirty_ && event_) {
    VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
    const tl_float32 category =
        manager && categoryIndex_ != 0xFFFF ? manager->GetCategoryVolume(categoryIndex_) : 1.0f;
    // A cue volume of 0.5 in a category at 0.8 gives 0.4. The multichannel levels below are
    // applied on every call, not just when the volume is dirty.
    event_->setVolume(volume_ * category);
    volumeDirty_ = false;
  }
  if (multichannel_ && event_) {
    FMOD::ChannelGroup* group = nullptr;
    event_->getChannelGroup(&group);
    multichannel_->Apply(firstInput_, group, false);
  }
}

void VCFmodCue::ConnectRoute() {
  if (!event_ || !dummyGroup_ || !dummyHead_) return;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  // Without mixers the group must reach the master itself, or the cue would be inaudible; with
  // mixers, their input units carry it.
  if (mixers_.empty() && manager && manager->GetKitSystem()) {
    FMOD::ChannelGroup* master = nullptr;
    if (manager->GetKitSystem()->getMasterChannelGroup(&master) == FMOD_OK && master) master->addGroup(dummyGroup_);
  }
  FMOD::ChannelGroup* group = nullptr;
  if (event_->getChannelGroup(&group) != FMOD_OK || !group) return;
  eventHead_ = nullptr;
  group->getDSPHead(&eventHead_);
  if (!eventHead_) return;
  FMOD::DSP* output = nullptr;
  FMOD::DSPConnection* link = nullptr;
  // The event's head is cut from its normal output and fed into the cue's own head instead;
  // otherwise it would sound by both routes.
  if (eventHead_->getOutput(0, &output, &link) == FMOD_OK && output) {
    if (link) link->setMix(0.0f);
    eventHead_->disconnectFrom(output);
  }
  eventLink_ = nullptr;
  dummyHead_->addInput(eventHead_, &eventLink_);
  if (matrixSet_) SendSpeakerMatrix();
  int inputs = 0;
  firstInput_ = nullptr;
  if (dummyHead_->getNumInputs(&inputs) == FMOD_OK && inputs > 0) {
    dummyHead_->getInput(0, nullptr, &firstInput_);
    if (multichannel_) multichannel_->Apply(firstInput_, group, true);
  }
}

// ---- dynamic range and levels ----

bool VCFmodCue::IsCulledByDynamicRange() const {
  // Loops are never culled, since they may become audible again. For the rest, an authored -40 dB
  // under a top of 0 gives a gain of 0.01 to hold against the mark.
  if (!HdrAllowed() || IsLooping()) return false;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager) return false;
  const tl_float32 gain = std::pow(10.0f, (authoredDb_ - manager->GetDynamicRangeTop()) / 20.0f);
  return gain < manager->GetDynamicRangeCullingMarkLinear();
}

void VCFmodCue::GetLevelDb(tl_float32* current, tl_float32* previous) const {
  tl_float32 level = -60.0f;
  if (event_ && HdrAllowed()) {
    FMOD_EVENT_INFO info = {};
    event_->getInfo(nullptr, nullptr, &info);
    const tl_float32 a = info.audibility;
    // Dividing by the last gain undoes the dynamic range step, so the cue's measured level does
    // not depend on its own attenuation: audibility 0.05 at gain 0.1 gives 0.5, about -6 dB, to
    // which the authored level is added.
    tl_float32 x = lastGain_ != 0.0f ? a / lastGain_ : a;
    // Nothing audible is reported, so the level is estimated from the authored volume and the
    // distance to the first listener. A distance of zero skips the division.
    if (a == 0.0f) {
      x = 1.0f;
      if (shape_) {
        Point3 listener{0.0f, 0.0f, 0.0f};
        ListenerPosition(0, &listener);
        const tl_float32 distance = shape_->Distance(listener);
        x = std::pow(10.0f, authoredDb_ / 10.0f);
        if (distance != 0.0f) x /= distance;
      }
    }
    level = x > 0.0f ? 20.0f * std::log10(x) : -60.0f;
    if (lastGain_ != 0.0f) level += authoredDb_;
  }
  *previous = levelDb_;
  *current = level;
  // Each call replaces the stored level, so "previous" means the previous call.
  levelDb_ = level;
}

tl_int32 VCFmodCue::GetAutoParameter(tl_float32* value) const {
  if (!event_ || !record_ || !(record_->stopDistance > 0.0f) || !itl_ || itl_->id == 0) {
    *value = -1.0f;
    return 0;
  }
  tl_float32 v = itl_->value;
  if (shape_) {
    Point3 listener{0.0f, 0.0f, 0.0f};
    ListenerPosition(0, &listener);
    // Falls linearly to zero at the stop distance: a value of 10 with a stop distance of 200 and a
    // listener at 50 gives 7.5.
    v *= (record_->stopDistance - shape_->Distance(listener)) / record_->stopDistance;
  }
  *value = v;
  return static_cast<tl_int32>(itl_->id);
}

// False reports a failure that makes Update return false as well; being out of range is not a
// failure. A one-shot that leaves its range is stopped for good, while a loop is virtualized or
// paused, depending on returnType, and comes back here.
bool VCFmodCue::TestRange(tl_float32 distance) {
  if (!record_) return true;
  const bool inRange = !shape_ || distance <= record_->stopDistance;
  if (outOfRange_) {
    if (!inRange) {
      if (!IsLooping()) Stop(true);
      return true;
    }
    if (started_ && !suspended_) {
      if (record_->returnType) {
        if (!event_) {
          if (!Devirtualize()) return false;
          state_ = (state_ ^ 0x80) | 0x100;
        }
      } else if (event_) {
        // Without a returnType the event was paused rather than given back, so it is resumed in
        // place; if it is not paused, it is started again.
        bool paused = false;
        if (event_->getPaused(&paused) == FMOD_OK && paused) {
          event_->setPaused(false);
          state_ &= ~0x40u;
        } else if (!StartEvent()) {
          return false;
        }
      }
    }
    outOfRange_ = false;
    return true;
  }
  if (inRange) return true;
  if (!IsLooping()) {
    Stop(true);
    return true;
  }
  outOfRange_ = true;
  if (record_->returnType) return Virtualize();
  if (event_ && event_->setPaused(true) != FMOD_OK) return false;
  return true;
}

// True keeps the cue going; false means that it is finished, was given up or has failed. The early
// exits matter, because steps in between can take event_ away.
bool VCFmodCue::Update(tl_float32 dt) {
  if (!event_) {
    if (!(state_ & 0x80)) return (request_ & 0x1) != 0;
    if (BankUnloading()) return false;
    if (shape_ && !TestRange(ListenerDistance())) return false;
    if ((request_ & 0x2) && !outOfRange_ && !started_ && !suspended_) {
      if (!Devirtualize()) return false;
      started_ = true;
      // Clears the virtual bit, marks the cue as played (0x8) and leaves the actual start to the
      // next update through 0x100.
      state_ = (state_ ^ 0x80) | 0x108;
    }
    return !(state_ & 0x20);
  }
  if (event_->getState(&kitState_) == FMOD_ERR_INVALID_HANDLE) return false;
  if (finished_.load(std::memory_order_acquire)) return false;
  // Stopped before the kit reported a start: the cue ends here instead of waiting for a finish.
  if (!kitStarted_.load(std::memory_order_acquire) && (state_ & 0x20)) return false;
  const bool loading = (kitState_ & FMOD_EVENT_STATE_LOADING) != 0;
  if ((state_ & 0x20) && loading && (state_ & 0x100)) return false;
  // A stopping cue waits for the finished flag, and a loading one for its data; neither gets
  // volume, position or range work.
  if ((state_ & 0x20) || loading) return true;
  if (state_ & 0x100) {
    if (event_->start() != FMOD_OK) return false;
    ConnectRoute();
    // The new instance does not know of a pause set while the cue was virtual.
    if (state_ & 0x40) SetPaused(true);
    state_ &= ~0x100u;
  }
  ApplyVolume();
  if (instances_) {
    FMOD_EVENT_INFO info = {};
    if (event_->getInfo(nullptr, nullptr, &info) == FMOD_OK) instances_->setValue(static_cast<float>(info.instancesactive));
  }
  if (shape_) {
    const Point3* p = shape_->Position();
    const Point3* v = shape_->Velocity();
    const FMOD_VECTOR position{p->x, p->y, p->z};
    const FMOD_VECTOR velocity{v->x, v->y, v->z};
    event_->set3DAttributes(&position, &velocity);
    if (!TestRange(ListenerDistance())) return false;
    // TestRange may have virtualized the cue, so nothing below may touch the event.
    if (!event_) return !(state_ & 0x20);
  } else {
    Point3 listener{0.0f, 0.0f, 0.0f};
    ListenerPosition(0, &listener);
    const FMOD_VECTOR position{listener.x, listener.y, listener.z};
    event_->set3DAttributes(&position, nullptr);
  }
  if ((request_ & 0x2) && !outOfRange_ && !started_) {
    // A one-shot waits until the elapsed time exceeds the delay; a loop starts at once.
    if (!IsOneShot() || elapsed_ > startDelay_) {
      if (!StartEvent()) return false;
      ConnectRoute();
      state_ = (state_ | 0x8) & ~0x80u;
      if (request_ & 0x10) Virtualize();
      request_ = 0;
    }
    elapsed_ += dt;
  }
  // A suspend requested before the start has just given the event back.
  if (!event_) return true;
  VCFmodSoundManager* manager = VCFmodSoundManager::FindInstance();
  if (!manager) return true;
  // Dynamic range: the authored level against the loudest level heard.
  if (manager->IsDynamicRangeEnabled() && HdrAllowed()) {
    // An authored -12 dB under a top of -6 dB gives 10^(-6/20), about 0.5.
    float gain = std::pow(10.0f, (authoredDb_ - manager->GetDynamicRangeTop()) / 20.0f);
    lastGain_ = gain;
    event_->setPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &gain, true);
    // Below the culling mark a one-shot ends here, while a loop goes on and skips the limiter for
    // this update.
    if (manager->GetDynamicRangeCullingMarkLinear() > gain) return IsLooping();
  }
  // Limiter: the smoothed share the loudest cues take from this one.
  if (itl_ && itl_->id != 2) {
    tl_float32 target = 0.0f;
    manager->GetLimiterLevel(static_cast<tl_int32>(itl_->id), &target);
    const tl_uint32 period = manager->GetUpdatePeriod();
    // Scales the step by the time passed, with the period in microseconds: a dt of 0.02 against
    // 40000 gives 0.5. A period of zero freezes the limiter.
    const tl_float32 ratio = period ? dt * 1000000.0f / static_cast<tl_float32>(period) : 0.0f;
    const tl_float32 rate = target < limiter_ ? manager->GetDynamicRangeRelease() : manager->GetDynamicRangeAttack();
    // Moves part of the way to the target: from 0 towards 50 at rate 0.2 and ratio 1 it reaches
    // 10, which leaves 90 percent of the authored volume.
    limiter_ = rate * ratio * (target - limiter_) + limiter_;
    float volume = (1.0f - limiter_ * 0.01f) * authoredLinear_;
    event_->setPropertyByIndex(FMOD_EVENTPROPERTY_VOLUME, &volume, true);
  }
  return true;
}

FMOD_RESULT VCFmodCue::EventCallback(FMOD::Event*, FMOD_EVENT_CALLBACKTYPE type, void* param1, void*, void* user) {
  VCFmodThreadGuard guard;
  VCFmodCue* cue = static_cast<VCFmodCue*>(user);
  switch (type) {
    case FMOD_EVENT_CALLBACKTYPE_SYNCPOINT:
      // The game's sync callback runs right here, on the thread the kit called from.
      if (cue && cue->syncCallback_) cue->syncCallback_(static_cast<const char*>(param1), cue->userValue_);
      return FMOD_OK;
    case FMOD_EVENT_CALLBACKTYPE_EVENTFINISHED:
      if (!cue) return static_cast<FMOD_RESULT>(85);
      // A virtual cue has no event and no callback; a new instance clears the flag.
      cue->finished_.store(true, std::memory_order_release);
      return FMOD_OK;
    case FMOD_EVENT_CALLBACKTYPE_EVENTSTARTED:
      if (!cue) return static_cast<FMOD_RESULT>(85);
      cue->kitStarted_.store(true, std::memory_order_release);
      return FMOD_OK;
    default:
      return FMOD_OK;
  }
}

}  // namespace TLVC
