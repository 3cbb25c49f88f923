/*
 * Owns the game's input: the key configuration, four profiles, a device per controller slot, the
 * debug pads and the six-axis detector. Construction fills the profiles and pushes them into every
 * device, with profile k always in mapper slot k. Update then runs once per frame: it switches
 * input on or off with the window's focus, updates the devices, steps the gesture request and
 * swaps the profiles when the key bindings change. The static functions work through one global
 * instance and fall back to null, 0 or false without it.
 */
#include "Source/Input/PadMan.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "Platform/Window/Win32Window.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/ZarnSixaxis.h"

namespace NS_ZARN {

namespace {

PadMan* g_padMan = nullptr;
// This link and the debug drawer are not owned and are independent of the instance: they can be
// set before Create and remain set after Destroy.
const PadUserLink* g_userLink = nullptr;
EzDrawLink* g_debugDrawer = nullptr;

// Slots 0 to 3 correspond to engine device ids 3 to 6.
constexpr tl_int32 kFirstDeviceId = 3;

// Uses the heap of the process-wide input manager. Arguments are taken by value.
template <class T, class... A>
T* NewOnInputHeap(A... args) {
  TLKR::TLAllocator* heap = TLUID::InputManager::GetInstance()->GetHeap();
  return new (alignof(T), heap) T(args...);
}

}  // namespace

// The order matters: the window is given to the manager first, the configuration exists before the
// profiles that read it, and the profiles are filled before they are pushed to the devices.
PadMan::PadMan(PadWindowLink* window, DbgMenuNode* debugRoot) : window_(window) {
  HWND handle = window_ ? static_cast<HWND>(window_->GetWindowHandle()) : nullptr;
  TLUID::InputManager* manager = TLUID::InputManager::GetInstance();
  manager->SetWindow(handle);
  manager->SetWindow(handle, true);
  manager->SetWindowsKeyAllowed(false);
  config_ = new (TLGetDefaultHeap()) PadConfig();
  for (PadProf*& profile : profiles_) profile = NewOnInputHeap<PadProf>();
  BuildProfiles();
  for (tl_int32 slot = 0; slot < kSlotCount; ++slot) devices_[slot] = NewOnInputHeap<PadDevice>(kFirstDeviceId + slot);
  PushProfiles();
  sixaxis_ = new (TLGetDefaultHeap()) ZarnSixaxis();
  // Without a debug root the four pads are not created, so GetDefaultPad and its siblings return
  // null. The devices work all the same.
  if (!debugRoot) return;
  debugNode_ = AddDbgMenuStaticLabelNode(debugRoot, u"PAD MAN");
  PadDevice* device = devices_[0];
  defaultPad_ = new (TLGetDefaultHeap()) DefaultPad(device);
  if (defaultPad_) defaultPad_->RegisterDebugMenu(debugNode_);
  camPad_ = new (TLGetDefaultHeap()) DbgCamPad(device);
  // DbgCamPad does not override RegisterDebugMenu, so this call adds no page.
  if (camPad_) camPad_->RegisterDebugMenu(debugNode_);
  menuPad_ = new (TLGetDefaultHeap()) DbgMenuPad(device);
  if (menuPad_) menuPad_->RegisterDebugMenu(debugNode_);
  mapWalkPad_ = new (TLGetDefaultHeap()) DbgMapWalkPad(device);
  if (mapWalkPad_) mapWalkPad_->RegisterDebugMenu(debugNode_);
  if (sixaxis_) sixaxis_->RegisterDebugMenu(debugNode_);
}

PadMan::~PadMan() {
  if (config_) TLDelete(config_);
  config_ = nullptr;
  if (sixaxis_) TLDelete(sixaxis_);
  sixaxis_ = nullptr;
  // The devices go before the profiles because their slots still hold the mapper sets; that is why
  // no pop is needed here.
  for (PadDevice*& device : devices_) {
    if (device) TLDelete(device);
    device = nullptr;
  }
  DestroyProfiles();
  // The pads still point at a deleted device, but their destructor touches only the debug node.
  // They must go before the parent node is removed below, since each takes its own page out of it.
  BasePad* pads[] = {defaultPad_, camPad_, menuPad_, mapWalkPad_};
  for (BasePad* pad : pads)
    if (pad) TLDelete(pad);
  defaultPad_ = nullptr;
  camPad_ = nullptr;
  menuPad_ = nullptr;
  mapWalkPad_ = nullptr;
  DbgMenuRemoveOwned(debugNode_);
}

// Only profiles 0 and 3 read the key configuration. The index used here is also the mapper slot,
// so the order must not change.
void PadMan::BuildProfiles() {
  DefaultPad::BuildProfile(profiles_[0], config_);
  DbgCamPad::BuildProfile(profiles_[1]);
  DbgMenuPad::BuildProfile(profiles_[2]);
  DbgMapWalkPad::BuildProfile(profiles_[3], config_);
}

void PadMan::PushProfiles() {
  for (PadDevice* device : devices_) {
    if (!device) continue;
    for (tl_int32 k = 0; k < kSlotCount; ++k)
      if (profiles_[k]) device->PushProfile(profiles_[k], k);
  }
}

// Has to run while the profiles still exist, since each pop names the profile to take out.
void PadMan::PopProfiles() {
  for (PadDevice* device : devices_) {
    if (!device) continue;
    for (tl_int32 k = 0; k < kSlotCount; ++k)
      if (profiles_[k]) device->PopProfile(profiles_[k], k);
  }
}

void PadMan::DestroyProfiles() {
  for (PadProf*& profile : profiles_) {
    if (profile) TLDelete(profile);
    profile = nullptr;
  }
}

// A second call is ignored together with its arguments until Destroy has run.
void PadMan::Create(PadWindowLink* window, DbgMenuNode* debugRoot) {
  if (g_padMan) return;
  // g_padMan is set only once the constructor has returned, so anything called from there still
  // sees no instance.
  g_padMan = new (TLGetDefaultHeap()) PadMan(window, debugRoot);
}

void PadMan::Destroy() {
  if (!g_padMan) return;
  TLDelete(g_padMan);
  g_padMan = nullptr;
}

PadMan* PadMan::GetInstance() { return g_padMan; }

void PadMan::Update(float elapsed) {
  // 1-2: the platform's overlay notifications, then the foreground test.
  bool inForeground = false;
  bool overlay = false;
  // Without a window both flags stay false, which counts as background, so input stays suspended.
  if (window_) {
    window_->PollNotifications();
    void* handle = window_->GetWindowHandle();
    inForeground = handle && GetForegroundWindow() == static_cast<HWND>(handle);
    window_->SetInForeground(inForeground);
    overlay = window_->GetOverlayFlag() != 0;
  }
  // 3: no profile lights anything while the game is in the background or the overlay is up.
  if (overlay || !inForeground) {
    // Repeating this every frame is harmless, as the device ignores a slot that is already
    // suspended. The devices are still updated below, so pending rumble is sent and cleared.
    inputActive_ = false;
    for (PadDevice* device : devices_)
      if (device)
        for (tl_int32 k = 0; k < kSlotCount; ++k) device->SuspendSlot(k);
  } else {
    inputActive_ = true;
    for (PadDevice* device : devices_)
      if (device)
        for (tl_int32 k = 0; k < kSlotCount; ++k) device->ResumeSlot(k);
  }
  // 4: rumble out and the input frame, slot 0 first.
  for (PadDevice* device : devices_)
    if (device) device->Update(elapsed);
  // 5: the gesture latch.
  bool recognise = false;
  // A cancel beats a request made in the same frame, whichever came first.
  if (gestureCancelled_) gestureRequested_ = false;
  if (gestureRequested_) {
    if (gestureCountdown_ > 0) {
      // The request has to be repeated every frame, because it is cleared below and one frame
      // without it restarts the count. With a countdown of 2, the first two requested frames take
      // it to 1 and 0, and the third and later ones set recognise.
      --gestureCountdown_;
    } else {
      recognise = true;
    }
  } else {
    gestureCountdown_ = kGestureCountdown;
  }
  gestureRequested_ = false;
  gestureCancelled_ = false;
  // 6: the six-axis detector.
  if (sixaxis_) {
    sixaxis_->Update(recognise);
    sixaxis_->DrawDebug(g_debugDrawer);
  }
  // 7: a changed key configuration replaces every profile before the next frame.
  if (config_ && config_->RefreshFromOptions()) {
    // Popping comes before destruction, or the devices would be left with deleted mapper sets. As
    // the devices have already run this frame, the new keys count from the next one.
    PopProfiles();
    DestroyProfiles();
    for (PadProf*& profile : profiles_) profile = NewOnInputHeap<PadProf>();
    BuildProfiles();
    PushProfiles();
  }
}

// Offers the message to the devices from slot 0 up. The first nonzero result ends the search and
// is returned; 0 means no device took it.
tl_int32 PadMan::HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam, std::intptr_t lParam) {
  if (!g_padMan) return 0;
  for (PadDevice* device : g_padMan->devices_) {
    TLUID::InputDevice* input = device ? device->GetInputDevice() : nullptr;
    if (!input) continue;
    if (const tl_int32 result = input->HandleWindowMessage(window, message, wParam, lParam)) return result;
  }
  return 0;
}

bool PadMan::IsInputActive() { return g_padMan && g_padMan->inputActive_; }
float PadMan::GetRumbleGain() { return g_padMan ? g_padMan->rumbleGain_ : 0.0f; }
void PadMan::SetRumbleGain(float gain) {
  if (g_padMan) g_padMan->rumbleGain_ = gain;
}
bool PadMan::GetReservedFlag() { return false; }
// Only raises a flag for the next Update, which uses it up.
void PadMan::RequestGesture() {
  if (g_padMan) g_padMan->gestureRequested_ = true;
}
void PadMan::CancelGestureRequest() {
  if (g_padMan) g_padMan->gestureCancelled_ = true;
}
ZarnSixaxis* PadMan::GetSixaxis() { return g_padMan ? g_padMan->sixaxis_ : nullptr; }

PadDevice* PadMan::GetDevice(tl_int32 slot) {
  return g_padMan && slot >= 0 && slot < kSlotCount ? g_padMan->devices_[slot] : nullptr;
}

namespace {
// A negative index means no active user; a missing link gives the same answer.
tl_int32 ControllerIndex() { return g_userLink ? g_userLink->GetControllerIndex() : -1; }
// The remainder of a negative number is negative in C++, so 4 is added before the second one: -1
// gives 3.
tl_int32 Mod4(tl_int32 v) { return ((v % 4) + 4) % 4; }
}  // namespace

// With an active user the slots are counted from that user's controller and wrap: user 2, slot 3
// is device 1. Without one the slot is used as it is, and one out of range gives null.
PadDevice* PadMan::GetUserDevice(tl_int32 slot) {
  const tl_int32 user = ControllerIndex();
  return GetDevice(user < 0 ? slot : Mod4(user + slot));
}

tl_int32 PadMan::GetUserSlot() {
  const tl_int32 user = ControllerIndex();
  return user < 0 ? 0 : Mod4(user);
}

// Overwrites any earlier request of the frame. The next device update applies the gain, limits the
// values and clears them, so a lasting rumble needs a call every frame.
void PadMan::SetUserRumble(float large, float small) {
  if (PadDevice* device = GetDevice(GetUserSlot())) {
    device->largeRumble = large;
    device->smallRumble = small;
  }
}

DefaultPad* PadMan::GetDefaultPad() { return g_padMan ? g_padMan->defaultPad_ : nullptr; }
DbgCamPad* PadMan::GetCamPad() { return g_padMan ? g_padMan->camPad_ : nullptr; }
DbgMenuPad* PadMan::GetMenuPad() { return g_padMan ? g_padMan->menuPad_ : nullptr; }
DbgMapWalkPad* PadMan::GetMapWalkPad() { return g_padMan ? g_padMan->mapWalkPad_ : nullptr; }

void PadMan::SetUserLink(const PadUserLink* link) { g_userLink = link; }
void PadMan::SetDebugDrawer(EzDrawLink* drawer) { g_debugDrawer = drawer; }

}  // namespace NS_ZARN
