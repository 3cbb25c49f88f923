/*
 * Runs one controller slot, the key bindings and the mapping profiles on top of the engine's input
 * manager. A PadDevice joins pad, mouse and keyboard under one multi-device and, each frame, sends
 * rumble out before it updates the input. PadConfig turns the player's bindings into engine key
 * codes with required and excluded modifiers and adds them to a mapper. PadProf owns the mapper,
 * traits and set that are pushed into a device's slot, and must be popped, or outlive the device,
 * before it is destroyed. Both PadDevice and PadProf remember their heap so they can still free
 * their objects after the process-wide manager has ended.
 */
#include "Source/Input/PadDevice.h"

#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputRecorder.h"
#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputHardwareDevices.h"
#include "Source/Input/PadMan.h"

namespace NS_ZARN {

namespace {

// A null argument selects the process-wide manager; the constructors record that choice in
// processWide_ for use at destruction.
TLUID::InputManager* ManagerOr(TLUID::InputManager* manager) {
  return manager ? manager : TLUID::InputManager::GetInstance();
}

// The manager a device or profile was made from, while it lives: the process-wide one
// ends with the runtime (its exit functions), leaving what it made to its makers.
TLUID::InputManager* LiveManager(TLUID::InputManager* manager, bool processWide) {
  // Only the process-wide manager can be checked for having ended. A manager passed in by the
  // caller is taken as alive, so it must outlive whatever was made from it.
  return processWide && TLUID::InputManager::FindInstance() != manager ? nullptr : manager;
}

// Gives a device back to the manager that made it; once that manager has ended, the
// device goes to the heap it came from (its stand-in device, a part of the manager,
// went with it).
void ReleaseDevice(TLUID::InputManager* manager, bool processWide, TLKR::TLAllocator* heap, TLUID::InputDevice* device) {
  // The manager's DestroyDevice takes its own Device type, so a pointer given here must have come
  // from CreateDevice.
  auto* made = static_cast<TLUID::InputManager::Device*>(device);
  if (TLUID::InputManager* live = LiveManager(manager, processWide)) return live->DestroyDevice(made);
  // The manager may already be gone, so only addresses are compared and nothing is read through
  // its pointer. A device lying inside the manager's own storage was never a heap block and must
  // not be deleted.
  const char* at = reinterpret_cast<const char*>(made);
  const char* start = reinterpret_cast<const char*>(manager);
  if (at >= start && at < start + sizeof(TLUID::InputManager)) return;
  TLDeleteToHeap(made, heap);
}

// Builds the extension on the device's own heap and hands the same heap to it, so both come from
// one allocator. No pointer to it is kept here.
template <class T>
void AppendExtension(TLUID::InputDeviceImpl* device) {
  TLKR::TLAllocator* heap = device->GetAllocator();
  device->AddExtension(new (alignof(T), heap) T(heap));
}

// The first binding of each group, and the group sizes.
constexpr tl_int32 kGroupStart[PadConfig::kGroupCount + 1] = {0, 8, 13, 17, 25, 28, 38};

// Shared by every PadConfig and not owned. It stays null until SetOptionSource is called, and the
// bindings then keep their current values.
PadOptionSource* g_optionSource = nullptr;

// Compares only the six defined modifier bits and ignores the spare byte, so stray data in either
// does not count as a change and does not cause the profiles to be rebuilt.
bool SameBinding(const KeyBinding& a, const KeyBinding& b) {
  return a.virtualKey == b.virtualKey && (a.modifiers & 0x3F) == (b.modifiers & 0x3F);
}

}  // namespace

// ---- pad device ----

PadDevice::PadDevice(tl_int32 deviceId, TLUID::InputManager* manager)
    : manager_(ManagerOr(manager)), processWide_(manager == nullptr), heap_(manager_->GetHeap()) {
  // The manager stays locked from the pad enumeration to the device's creation, so both see the
  // same list of pads.
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  inputDevice_ = manager_->CreateDevice(TLUID::kDeviceIdMulti);
  manager_->Unlock();
  // The cast yields null when there is no device or it is of another kind; the detectors are then
  // left out and the device still works as a plain one.
  if (TLUID::InputDeviceImpl* multi = dynamic_cast<TLUID::InputDeviceImpl*>(inputDevice_)) {
    AppendExtension<TLUI::TLUserInputSuppressor>(multi);
    AppendExtension<TLUI::TLUserInputHoldDetector>(multi);
    AppendExtension<TLUI::TLUserInputRepeatDetector>(multi);
    AppendExtension<TLUI::TLUserInputPressDetector>(multi);
    AppendExtension<TLUI::TLUserInputFillipDetector>(multi);
    AppendExtension<TLUI::TLUserInputRecorder>(multi);
    AppendExtension<TLUI::TLUserInputPlayer>(multi);
  }
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  pad_ = manager_->CreateDevice(deviceId);
  mouse_ = manager_->CreateDevice(TLUID::kDeviceIdMouse);
  keyboard_ = manager_->CreateDevice(TLUID::kDeviceIdKeyboard);
  manager_->Unlock();
  // Children are attached only after all three are made; one that could not be created is skipped
  // and the others still feed the multi-device.
  if (inputDevice_) {
    for (TLUID::InputDevice* child : {pad_, mouse_, keyboard_})
      if (child) inputDevice_->AddDevice(child);
  }
}

// Each child is detached before it is released and the multi-device goes last, so it never refers
// to a freed child.
PadDevice::~PadDevice() {
  for (TLUID::InputDevice** child : {&pad_, &mouse_, &keyboard_}) {
    if (!*child) continue;
    if (inputDevice_) inputDevice_->RemoveDevice(*child);
    ReleaseDevice(manager_, processWide_, heap_, *child);
    *child = nullptr;
  }
  if (inputDevice_) ReleaseDevice(manager_, processWide_, heap_, inputDevice_);
  inputDevice_ = nullptr;
}

// To be called once per frame. Motor strength is set before the input update, and the requests are
// cleared whether or not a rumble interface was found.
void PadDevice::Update(float elapsed) {
  TLUID::InputDeviceImpl* multi = static_cast<TLUID::InputDeviceImpl*>(inputDevice_);
  if (multi) {
    TLUI::TLUserInputDeviceRumbleInterface* rumble = static_cast<TLUI::TLUserInputDeviceRumbleInterface*>(
        multi->GetOutputInterface(TLUI::TLUserInputDeviceRumbleInterface::GetRuntimeClassStatic()));
    if (rumble) {
      const PadMan* padMan = PadMan::GetInstance();
      // The instance is tested here because GetRumbleGain itself returns 0 without a pad manager,
      // which would silence a device used on its own.
      const float g = padMan ? PadMan::GetRumbleGain() : 1.0f;
      float large = largeRumble * g;
      large = large < 0.0f ? 0.0f : large > 1.0f ? 1.0f : large;
      float small = smallRumble * g;
      small = small < 0.0f ? 0.0f : small > 1.0f ? 1.0f : small;
      // Each strength is first cut to 0 to 255 and then widened. The large motor spans the full 16
      // bits, 255 * 257 = 65535, while the small one stops near half, 255 * 128 + 127 = 32767. A
      // large request of 0.5 becomes 127, then 32639.
      const tl_uint32 L = static_cast<tl_uint32>(large * 255.0f);
      const tl_uint32 S = static_cast<tl_uint32>(small * 255.0f);
      rumble->SetMotors(static_cast<tl_uint16>(L * 257), static_cast<tl_uint16>(S * 128 + S / 2));
    }
  }
  // A request lasts one frame: a caller that wants a longer rumble has to set it again before each
  // update.
  largeRumble = 0.0f;
  smallRumble = 0.0f;
  if (multi) multi->Update(elapsed);
}

float PadDevice::GetAnalog(tl_int32 index) const {
  return inputDevice_ ? inputDevice_->GetPublished().GetAnalog(index) : 0.0f;
}

float* PadDevice::GetStickWithDeadZone(tl_int32 xIndex, float* out, tl_int32 yIndex) const {
  const float x = GetAnalog(xIndex), y = GetAnalog(yIndex);
  out[0] = x;
  out[1] = y;
  const float squared = x * x + y * y;
  const float length = squared == 0.0f ? 0.0f : std::sqrt(squared);
  // This return also protects the divisions below, since length is above 0.37 from here on.
  if (length <= 0.37f) {
    out[0] = out[1] = 0.0f;
    return out;
  }
  double factor = (static_cast<double>(length) - static_cast<double>(0.37f)) * 1.7241379474239884;
  // Lengths past 0.95, such as a corner where both axes are 1, are held to a unit-length result.
  factor = factor < 0.0 ? 0.0 : factor > 1.0 ? 1.0 : factor;
  out[0] = static_cast<float>(x / length * factor);
  out[1] = static_cast<float>(y / length * factor);
  return out;
}

void PadDevice::PushProfile(PadProf* profile, tl_int32 slot) {
  if (profile && inputDevice_) inputDevice_->PushMapperSet(slot, profile->mapperSet, true);
}

// Needs the same profile and slot as the push, and must come before the profile is deleted,
// because the slot refers to its mapper set.
void PadDevice::PopProfile(PadProf* profile, tl_int32 slot) {
  if (profile && inputDevice_) inputDevice_->PopMapperSet(slot, profile->mapperSet);
}

// The pad manager calls this every frame while input is off; suspended_ lets only the first call
// through, so suspends and resumes on the engine device stay paired. Slots outside 0 to 3 are
// ignored.
void PadDevice::SuspendSlot(tl_int32 slot) {
  if (slot < 0 || slot >= 4 || suspended_[slot]) return;
  suspended_[slot] = true;
  if (inputDevice_) inputDevice_->SuspendMapperSlot(slot, true);
}

void PadDevice::ResumeSlot(tl_int32 slot) {
  if (slot < 0 || slot >= 4 || !suspended_[slot]) return;
  suspended_[slot] = false;
  if (inputDevice_) inputDevice_->ResumeMapperSlot(slot);
}

// ---- key configuration ----

PadConfig::PadConfig() {
  // The order is the contract with kGroupStart: groups of 8, 5, 4, 8, 3 and 10 bindings follow one
  // another. The first group holds W, S, D, A, then the same four with left Shift (0x04).
  static const KeyBinding kDefaults[kBindingCount] = {
      {0x57, 0, 0}, {0x53, 0, 0}, {0x44, 0, 0}, {0x41, 0, 0},
      {0x57, 0x04, 0}, {0x53, 0x04, 0}, {0x44, 0x04, 0}, {0x41, 0x04, 0},
      {0x52, 0, 0}, {0x56, 0, 0}, {0x54, 0, 0}, {0x45, 0, 0}, {0x46, 0, 0},
      {0x31, 0, 0}, {0x32, 0, 0}, {0x33, 0, 0}, {0x34, 0, 0},
      {96, 0, 0}, {97, 0, 0}, {98, 0, 0}, {99, 0, 0}, {100, 0, 0}, {101, 0, 0}, {102, 0, 0}, {103, 0, 0},
      {33, 0x04, 0}, {103, 0x04, 0}, {35, 0, 0},
      {38, 0, 0}, {40, 0, 0}, {37, 0, 0}, {39, 0, 0}, {13, 0, 0}, {8, 0, 0}, {13, 0x08, 0}, {13, 0x02, 0},
      {46, 0, 0}, {45, 0, 0}};
  for (tl_int32 i = 0; i < kBindingCount; ++i) bindings_[i] = kDefaults[i];
}

// The source is kept as a bare pointer, so it must stay alive until another one, or null, is set.
void PadConfig::SetOptionSource(PadOptionSource* source) { g_optionSource = source; }

// Returns true once per change: the new bindings are copied in, so the next call finds them equal.
// The source must supply all 38 entries. With no source or no data, the current bindings stay.
bool PadConfig::RefreshFromOptions() {
  const KeyBinding* options = g_optionSource ? g_optionSource->GetKeyBindings() : nullptr;
  if (!options) return false;
  bool changed = false;
  for (tl_int32 i = 0; i < kBindingCount; ++i) {
    if (!SameBinding(bindings_[i], options[i])) {
      bindings_[i] = options[i];
      changed = true;
    }
  }
  return changed;
}

KeyBinding* PadConfig::GetBinding(tl_int32 group, tl_int32 index) {
  if (group < 0 || group >= kGroupCount) return nullptr;
  // An index beyond its group would name another group's binding.
  if (index < 0 || index >= kGroupStart[group + 1] - kGroupStart[group]) return nullptr;
  // Group 4, index 1 is bindings_[25 + 1]; index 3 is refused because that group has 28 - 25 = 3
  // entries. The pointer leads into this object, and what it points to can change at the next
  // refresh.
  return &bindings_[kGroupStart[group] + index];
}

// Turns a Windows virtual-key code into the key code the mapper expects; callers must be ready for
// -1.
tl_int32 PadConfig::KeyCodeOf(const KeyBinding& b) {
  const tl_uint16 vk = b.virtualKey;
  if (vk == 0) {
    // With no main key the modifier itself is the key. The table order decides when several bits
    // are set: 0x05, left Control with left Shift, gives 82 for left Control.
    static const struct {
      tl_uint8 bit;
      tl_int32 key;
    } kAlone[] = {{0x10, 109}, {0x20, 171}, {0x01, 82}, {0x02, 160}, {0x04, 95}, {0x08, 107}};
    for (const auto& m : kAlone)
      if (b.modifiers & m.bit) return m.key;
    return -1;
  }
  // Indexed by the distance from A: W is 87, entry 22, which gives 70.
  static const tl_int32 kLetters[26] = {83, 101, 99, 85, 71, 86, 87, 88, 76, 89, 90, 91, 103,
                                        102, 77, 78, 69, 72, 84, 73, 75, 100, 70, 98, 74, 97};
  static const tl_int32 kPad[10] = {135, 132, 133, 134, 128, 129, 130, 124, 125, 126};
  if (vk >= 65 && vk <= 90) return kLetters[vk - 65];
  if (vk >= 96 && vk <= 105) return kPad[vk - 96];
  // The engine's digits run 1 to 9 and then 0, so 0 takes 64, right after 63 for 9, and needs its
  // own test.
  if (vk == 48) return 64;
  if (vk >= 49 && vk <= 57) return 55 + (vk - 49);
  switch (vk) {
    case 8: return 67;
    case 9: return 68;
    case 13: return 81;
    case 20: return 111;
    case 27: return 54;
    case 32: return 110;
    case 33: return 175;
    case 34: return 180;
    case 35: return 178;
    case 37: return 176;
    case 38: return 174;
    case 39: return 177;
    case 40: return 179;
    case 45: return 181;
    case 46: return 182;
    case 108: return 159;
    // The sided modifier codes 160 to 165 give the same results as the kAlone table, so both ways
    // of storing a lone modifier lead to one key.
    case 160: return 95;
    case 161: return 107;
    case 162: return 82;
    case 163: return 160;
    case 164: return 109;
    case 165: return 171;
    default: return -1;
  }
}

// The stored bits and the engine's flags are separate numberings, so masks must pass through here
// before they are compared with the engine's. Bits above 0x20 are dropped.
tl_int32 PadConfig::ModifierMaskOf(tl_uint8 modifiers) {
  tl_int32 mask = 0;
  if (modifiers & 0x01) mask |= TLUID::kModifierLeftControl;
  if (modifiers & 0x02) mask |= TLUID::kModifierRightControl;
  if (modifiers & 0x04) mask |= TLUID::kModifierLeftShift;
  if (modifiers & 0x08) mask |= TLUID::kModifierRightShift;
  if (modifiers & 0x10) mask |= TLUID::kModifierLeftAlt;
  if (modifiers & 0x20) mask |= TLUID::kModifierRightAlt;
  return mask;
}

// Works out which modifiers must be up as well as down, so that two bindings on one key don't both
// fire. On a bad group or index found is false and the rest is 0. found can be true with key -1,
// which the callers test for.
void PadConfig::ResolveBinding(tl_int32 group, tl_int32 index, bool* found, tl_int32* key, tl_int32* required,
                               tl_int32* excluded) {
  *found = false;
  *key = 0;
  *required = 0;
  *excluded = 0;
  const KeyBinding* b = GetBinding(group, index);
  if (!b) return;
  *key = KeyCodeOf(*b);
  *required = ModifierMaskOf(b->modifiers);
  *found = true;
  // These sets are in the engine's mask bits and choose which modifiers of a rival binding count.
  // A binding that needs no modifier considers all six; one that needs only left Alt considers
  // none and so excludes nothing.
  tl_int32 candidates = 0;
  if (*required == 0) candidates = 0x3F;
  if (*required & TLUID::kModifierRightShift) candidates |= 0x37;
  if (*required & TLUID::kModifierLeftShift) candidates |= 0x36;
  if (*required & TLUID::kModifierRightControl) candidates |= 0x26;
  if (*required & TLUID::kModifierLeftControl) candidates |= 0x24;
  if (*required & TLUID::kModifierRightAlt) candidates |= 0x04;
  for (tl_int32 i = 0; i < kBindingCount; ++i) {
    const KeyBinding& other = bindings_[i];
    // Only other bindings on the same key matter; the address comparison skips the binding itself.
    if (&other == b || other.virtualKey != b->virtualKey) continue;
    const tl_int32 m = ModifierMaskOf(other.modifiers);
    // With W and left Shift + W bound, plain W gets left Shift as excluded and stays off during
    // the chord. Seen from the chord, plain W has mask 0 and adds nothing. The rival's whole mask
    // is added, not just the part that overlaps.
    if (m & candidates) *excluded |= m;
  }
}

// A binding with no usable key adds no source and reports nothing; the bit keeps its other
// sources.
void PadConfig::MapBinding(TLUID::InputMapper* mapper, tl_int32 bit, tl_int32 group, tl_int32 index) {
  bool found;
  tl_int32 key, required, excluded;
  ResolveBinding(group, index, &found, &key, &required, &excluded);
  if (mapper && found && key >= 0) mapper->AddD2D(bit, key, required, excluded, 1);
}

// Same rules as MapBinding, but the key drives the analog with the given value.
void PadConfig::MapBindingToAnalog(TLUID::InputMapper* mapper, tl_int32 analog, tl_int32 group, tl_int32 index,
                                   float value) {
  bool found;
  tl_int32 key, required, excluded;
  ResolveBinding(group, index, &found, &key, &required, &excluded);
  if (mapper && found && key >= 0) mapper->AddD2A(analog, key, value, required, excluded, 0);
}

// ---- pad profile ----

PadProf::PadProf(TLUID::InputManager* manager)
    : manager_(ManagerOr(manager)), processWide_(manager == nullptr), heap_(manager_->GetHeap()) {
  // Mapper and traits are each created under their own lock, so other threads may use the manager
  // in between.
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  mapper = manager_->CreateMapper();
  manager_->Unlock();
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  traits = manager_->CreateTraits();
  manager_->Unlock();
  TLKR::TLAllocator* heap = manager_->GetHeap();
  mapperSet = new (alignof(TLUID::InputMapperSet), heap) TLUID::InputMapperSet(heap);
  if (mapperSet) mapperSet->Add(mapper, traits, 0);
}

// The set goes first because it refers to the mapper and traits, which follow in reverse order of
// creation.
PadProf::~PadProf() {
  if (mapperSet) TLDelete(mapperSet);
  mapperSet = nullptr;
  // With the manager gone there is nothing to lock or ask, so both objects are returned straight
  // to the heap remembered at construction.
  if (!LiveManager(manager_, processWide_)) {
    TLDeleteToHeap(traits, heap_);
    TLDeleteToHeap(mapper, heap_);
    traits = nullptr;
    mapper = nullptr;
    return;
  }
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  manager_->DestroyObject(traits);
  manager_->Unlock();
  manager_->Lock();
  manager_->EnumerateDirectInputPads();
  manager_->DestroyObject(mapper);
  manager_->Unlock();
}

}  // namespace NS_ZARN
