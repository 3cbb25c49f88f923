// The user-input manager: the one owner of the platform's input services. It creates
// the DirectInput interface and starts COM, lists the attached pads (DirectInput game
// controllers and XInput pads, which share one list through four fixed slot GUIDs),
// hands each pad device id the pad it is to read, and creates devices by id and the
// mappers and traits on its heap. Devices call back into it, under its lock, when they
// (re)connect to hardware.
#pragma once

#include "ClassLibrary/Core/Kernel/Sync/TLLightMutex.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"
#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceTypes.h"
#include "Platform/Input/DirectInput.h"

namespace TLUID {

// Device ids of CreateDevice and GetDeviceGuid.
enum : tl_int32 {
  kDeviceIdKeyboard = 1,
  kDeviceIdMouse = 2,
  kDeviceIdPad0 = 3,
  kDeviceIdPad3 = 6,
  kDeviceIdMulti = 7,
};
// Device types of CreateUserDevice.
enum : tl_int32 { kUserDevicePad = 0, kUserDeviceKeyboard = 1, kUserDeviceMouse = 2 };

// The GUIDs that stand for XInput user slots 0 to 3.
extern const GUID kXInputSlotGuids[4];

template <class Policy>
class TLUserInputManagerImplBase {
 public:
  virtual ~TLUserInputManagerImplBase() {}
  void Lock() { lock_.Lock(TLKR::kTLInfinite); }
  void Unlock() { lock_.Unlock(); }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

 protected:
  TLUserInputManagerImplBase();

  TLUT::TLLifecycleAdapter<TLKR::TLPlainLightMutex> lock_;
  TLKR::TLAllocator* heap_;
};

template <class Policy>
class TLUserInputManagerImpl : public TLUserInputManagerImplBase<Policy> {
 public:
  typedef TLUserInputDeviceImpl<Policy> Device;
  struct Assignment {
    tl_uint8 deviceId;
    GUID instance;
  };

  // The process-wide manager, created on first use (its destruction joins the
  // runtime's exit callbacks).
  static TLUserInputManagerImpl* GetInstance();
  // The process-wide manager while it lives, never created by asking (null once the
  // runtime's end destroyed it, or before first use).
  static TLUserInputManagerImpl* FindInstance();
  // Destroys the process-wide manager; a later GetInstance in the same runtime start-up
  // reports "Dead Reference Detected." and creates it anew (after a new start-up it is
  // made anew without the report).
  static void DestroyInstance();

  // A manager of its own (the process-wide one is one of these). DirectInput that
  // cannot be created is the panic "Failed to initialize DirectInput".
  TLUserInputManagerImpl();
  ~TLUserInputManagerImpl() override;
  TLUserInputManagerImpl(const TLUserInputManagerImpl&) = delete;
  TLUserInputManagerImpl& operator=(const TLUserInputManagerImpl&) = delete;

  // Rebuilds the attached-pad list from DirectInput; the DirectInput result.
  virtual HRESULT EnumerateDirectInputPads();
  // Device type 0 pad (id User.UserIndex + 3), 1 keyboard, 2 mouse; null without the
  // user's registry or index.
  virtual Device* CreateUserDevice(TLUP::TLUserKey user, tl_int32 deviceType);
  virtual Device* CreateDevice(tl_int32 id);
  virtual void DestroyDevice(Device* device);

  void SetWindow(HWND window, bool xinputSupport);
  void SetWindow(HWND window) { window_ = window; }
  void SetWindowsKeyAllowed(bool allowed);
  bool IsWindowsKeyAllowed() const { return windowsKeyAllowed_; }
  bool IsXInputSupported() const { return xinputSupport_; }
  HWND GetWindow() const { return window_; }

  // Callers hold the manager lock.
  GUID GetDeviceGuid(tl_int32 id);
  void ReleaseDeviceGuid(const GUID& guid);
  IDirectInputDevice8W* CreateDirectInputDevice(const GUID& instance);
  void EnumerateXInputPads();
  static tl_int32 GetXInputIndex(const GUID& guid);
  // The plug-and-play test: whether the product id (vendor low, product high) is a pad
  // that XInput serves ("IG_" in its device id).
  bool IsXInputDevice(tl_uint32 productId);

  TLUserInputMapperImpl<Policy>* CreateMapper();
  TLUserInputTraitsImpl<Policy>* CreateTraits();
  void DestroyObject(TLUserInputMapperImpl<Policy>* mapper);
  void DestroyObject(TLUserInputTraitsImpl<Policy>* traits);

  // For the tests.
  const TLUT::TLVector<GUID>& GetAttachedPads() const { return attached_; }
  const TLUT::TLVector<Assignment>& GetAssignments() const { return assignments_; }
  tl_int32 GetDeviceCount() const { return static_cast<tl_int32>(devices_.size()); }
  DummyDevice<Policy>* GetDummyDevice() { return &dummy_; }
  bool IsComInitialised() const { return comInitialised_; }

 private:
  static BOOL EnumCallback(const DIDEVICEINSTANCEW* instance, void* context);

  IDirectInput8W* directInput_;
  TLUT::TLVector<GUID> attached_;
  TLUT::TLVector<Assignment> assignments_;
  TLUT::TLVector<Device*> devices_;
  HWND window_;
  DummyDevice<Policy> dummy_;
  bool comInitialised_;
  bool xinputSupport_;
  bool windowsKeyAllowed_;
};

typedef TLUserInputManagerImpl<TLKR::TLMultiThreadingPolicy> InputManager;

extern template class TLUserInputManagerImplBase<TLKR::TLMultiThreadingPolicy>;
extern template class TLUserInputManagerImpl<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUID
