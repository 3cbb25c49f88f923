// The pad manager: the game's single owner of player input. It owns the four pad
// devices (controller slots 0 to 3), the four pad profiles pushed on every device, the
// key configuration, the six-axis gesture detector and the four game pads over slot 0.
// Made once at start-up with the game window; updated once per frame; window messages
// are offered to it. Main thread only.
//
// The accessors are static and read the one pad manager; without one they answer
// false, 0 or null and the setters do nothing.
#pragma once

#include <cstdint>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class BasePad;
class DbgCamPad;
class DbgMapWalkPad;
class DbgMenuItemNode;
class DbgMenuNode;
class DefaultPad;
class DbgMenuPad;
class EzDrawLink;
class PadConfig;
class PadDevice;
class PadProf;
class ZarnSixaxis;

// What the pad manager needs of the game window: its handle, its platform
// notifications (the overlay flag, 0 or 1) and the foreground flag it writes.
class PadWindowLink {
 public:
  virtual ~PadWindowLink() {}
  virtual void* GetWindowHandle() const = 0;
  virtual void PollNotifications() = 0;
  virtual tl_int32 GetOverlayFlag() const = 0;
  virtual void SetInForeground(bool inForeground) = 0;
};

// What the pad side reads of the user manager: the active user's controller index,
// -1 while nobody is signed in.
class PadUserLink {
 public:
  virtual ~PadUserLink() {}
  virtual tl_int32 GetControllerIndex() const = 0;
};

class PadMan {
 public:
  static constexpr tl_int32 kSlotCount = 4;
  static constexpr tl_int32 kGestureCountdown = 3;

  virtual ~PadMan();
  PadMan(const PadMan&) = delete;
  PadMan& operator=(const PadMan&) = delete;

  // Makes the pad manager (nothing when one exists); the game pads and the debug pages
  // exist only with a debug-menu root.
  static void Create(PadWindowLink* window, DbgMenuNode* debugRoot = nullptr);
  static void Destroy();
  static PadMan* GetInstance();

  // The per-frame update with the frame's time step.
  void Update(float elapsed);
  // Offers the message to each slot's input device; the first non-zero answer, else 0.
  static tl_int32 HandleWindowMessage(void* window, tl_uint32 message, std::uintptr_t wParam, std::intptr_t lParam);

  static bool IsInputActive();
  static float GetRumbleGain();
  static void SetRumbleGain(float gain);
  static bool GetReservedFlag();
  static void RequestGesture();
  static void CancelGestureRequest();
  static ZarnSixaxis* GetSixaxis();
  // Null outside 0 to 3.
  static PadDevice* GetDevice(tl_int32 slot);
  // The device of (user + slot) mod 4, or of the slot while nobody is signed in.
  static PadDevice* GetUserDevice(tl_int32 slot);
  // The active user's slot: the controller index mod 4, 0 while nobody is signed in.
  static tl_int32 GetUserSlot();
  // The two strengths that the next update sends to the active user's pad.
  static void SetUserRumble(float large, float small);

  static DefaultPad* GetDefaultPad();
  static DbgCamPad* GetCamPad();
  static DbgMenuPad* GetMenuPad();
  static DbgMapWalkPad* GetMapWalkPad();
  PadProf* GetProfile(tl_int32 index) const { return index >= 0 && index < kSlotCount ? profiles_[index] : nullptr; }
  PadConfig* GetConfig() const { return config_; }
  DbgMenuItemNode* GetDebugNode() const { return debugNode_; }

  // Where the controller index comes from (none: -1).
  static void SetUserLink(const PadUserLink* link);
  // The debug drawer the six-axis detector draws its view with (none: not drawn).
  static void SetDebugDrawer(EzDrawLink* drawer);

 private:
  PadMan(PadWindowLink* window, DbgMenuNode* debugRoot);
  void BuildProfiles();
  void PushProfiles();
  void PopProfiles();
  void DestroyProfiles();

  PadWindowLink* window_;
  PadDevice* devices_[kSlotCount] = {};
  PadProf* profiles_[kSlotCount] = {};
  ZarnSixaxis* sixaxis_ = nullptr;
  PadConfig* config_ = nullptr;
  bool gestureRequested_ = false;
  bool gestureCancelled_ = false;
  tl_int8 gestureCountdown_ = kGestureCountdown;
  bool reservedFlag_ = false;
  float rumbleGain_ = 1.0f;
  bool inputActive_ = false;
  DbgMenuItemNode* debugNode_ = nullptr;
  DefaultPad* defaultPad_ = nullptr;
  DbgCamPad* camPad_ = nullptr;
  DbgMenuPad* menuPad_ = nullptr;
  DbgMapWalkPad* mapWalkPad_ = nullptr;
};

}  // namespace NS_ZARN
