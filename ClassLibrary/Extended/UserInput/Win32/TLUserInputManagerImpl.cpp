/*
 * Builds input devices from numeric ids and settles which attached pad each pad id reads.
 * Enumeration fills attached_, GetDeviceGuid picks a pad from it and records the choice in
 * assignments_, and CreateDevice opens that pad through DirectInput or falls back to a device
 * without an interface. The window, the XInput flag and the pad list therefore have to be in place
 * before pad devices are created. CreateDevice and the pad methods do not take the manager lock
 * themselves, so the caller holds it across enumeration and creation. A separate singleton lock
 * guards the process-wide instance.
 */
#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputManagerImpl.h"

#include <cstdio>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "ClassLibrary/Extended/UserInput/Win32/TLUserInputHardwareDevices.h"
#include "ClassLibrary/Extended/UserPreference/TLUserPreferenceService.h"
#include "Platform/Input/XInput.h"

namespace TLUID {

// The index is the XInput slot number. These values travel through attached_ and assignments_ like
// DirectInput instance GUIDs, and GetXInputIndex turns them back into slots, so they must stay
// distinct.
const GUID kXInputSlotGuids[4] = {
    {0xC1F082C2, 0x412C, 0x419A, {0x80, 0xD8, 0x8C, 0x7E, 0x21, 0xC1, 0x8A, 0x11}},
    {0xD1373D81, 0x1AEB, 0x4B32, {0xAD, 0xD0, 0x0E, 0x28, 0x25, 0x19, 0x62, 0x45}},
    {0x1F3951AE, 0x1808, 0x45E4, {0x8E, 0xD5, 0x70, 0xA5, 0x53, 0xAD, 0xCB, 0xC9}},
    {0x745BC7FD, 0xA62A, 0x4908, {0xA7, 0x75, 0x71, 0x08, 0x3A, 0x00, 0x73, 0x3B}},
};

namespace {

typedef TLUserInputManagerImpl<TLKR::TLMultiThreadingPolicy> Manager;

// Raw bytes, so no manager is constructed at load time; g_instance is non-null only while a
// constructed manager occupies them.
alignas(Manager) unsigned char g_storage[sizeof(Manager)];
Manager* g_instance = nullptr;
bool g_destroyed = false;
// The runtime start-up in which the manager was destroyed: only within it is a later use a
// dead reference.
tl_uint32 g_destroyedInStart = 0;

void DestroyManager() { Manager::DestroyInstance(); }

// The hexadecimal number of up to four digits after the first tag in the text; 0 when
// the tag is absent or no digit follows.
tl_uint32 ReadHexAfter(const WCHAR* text, const char* tag) {
  // The inner comparison cannot run past the text: a tag character is never the terminator, so a
  // mismatch comes at the end at the latest.
  for (const WCHAR* p = text; *p; ++p) {
    int i = 0;
    while (tag[i] && p[i] == static_cast<WCHAR>(tag[i])) ++i;
    if (tag[i]) continue;
    tl_uint32 value = 0;
    int digits = 0;
    // Reading stops at the fourth digit or the first other character: "045E&PID" gives 0x045E, and
    // "5E&" gives 0x5E.
    for (const WCHAR* q = p + i; *q && digits < 4; ++q, ++digits) {
      const WCHAR c = *q;
      tl_uint32 d;
      if (c >= u'0' && c <= u'9') d = c - u'0';
      else if (c >= u'A' && c <= u'F') d = c - u'A' + 10;
      else if (c >= u'a' && c <= u'f') d = c - u'a' + 10;
      else break;
      value = value * 16 + d;
    }
    return digits ? value : 0;
  }
  return 0;
}

bool Contains(const WCHAR* text, const char* tag) {
  for (const WCHAR* p = text; *p; ++p) {
    int i = 0;
    while (tag[i] && p[i] == static_cast<WCHAR>(tag[i])) ++i;
    if (!tag[i]) return true;
  }
  return false;
}

// productId has the layout of guidProduct.Data1: vendor in the low 16 bits, product in the high
// 16.
struct PnpSearch {
  tl_uint32 productId;
  bool found;
};

// Returning true asks for the next device id, false ends the enumeration once the answer is known.
bool PnpCallback(const WCHAR* deviceId, void* context) {
  PnpSearch* search = static_cast<PnpSearch*>(context);
  if (!Contains(deviceId, "IG_")) return true;
  const tl_uint32 vendor = ReadHexAfter(deviceId, "VID_");
  const tl_uint32 product = ReadHexAfter(deviceId, "PID_");
  // For "VID_045E&PID_028E&IG_00" this compares 0x028E * 65536 + 0x045E = 0x028E045E.
  if (product * 65536u + vendor == search->productId) {
    search->found = true;
    return false;
  }
  return true;
}

}  // namespace

template <class Policy>
TLUserInputManagerImplBase<Policy>::TLUserInputManagerImplBase() : heap_(TLGetDefaultHeap()) {}

template <class Policy>
TLUserInputManagerImpl<Policy>* TLUserInputManagerImpl<Policy>::GetInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  if (!g_instance) {
    if (g_destroyed) {
      // Cleared before the panic, so one destruction is reported at most once, even if the panic
      // leaves by an exception.
      g_destroyed = false;
      if (g_destroyedInStart == TLSY::TLGetRuntimeStartCount()) TL_PANIC("Dead Reference Detected.");
    }
    g_instance = new (g_storage) Manager();
    // Registered anew with each construction, because DestroyInstance ends the manager that the
    // earlier registration was for.
    TLSY::TLGetRuntime()->RegisterExitFunction(&DestroyManager, 1);
  }
  return g_instance;
}

template <class Policy>
TLUserInputManagerImpl<Policy>* TLUserInputManagerImpl<Policy>::FindInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  return g_instance;
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::DestroyInstance() {
  TLScopedLock guard(TLGetSingletonLock());
  // Lets the exit callback run after an explicit DestroyInstance without destroying the object
  // twice.
  if (!g_instance) return;
  g_instance->~Manager();
  g_instance = nullptr;
  g_destroyed = true;
  g_destroyedInStart = TLSY::TLGetRuntimeStartCount();
}

template <class Policy>
TLUserInputManagerImpl<Policy>::TLUserInputManagerImpl()
    : directInput_(nullptr),
      attached_(this->heap_),
      assignments_(this->heap_),
      devices_(this->heap_),
      window_(nullptr),
      dummy_(TLGetDefaultHeap()),
      comInitialised_(false),
      xinputSupport_(false),
      windowsKeyAllowed_(true) {
  void* created = nullptr;
  if (FAILED(DirectInput8Create(GetModuleHandleW(nullptr), DIRECTINPUT_VERSION, IID_IDirectInput8W, &created,
                                nullptr))) {
    TLPanic("ClassLibrary\\Extended\\UserInput\\Source\\detail\\Spec\\Win32\\TLUserInputManagerImpl_win32", 58,
            "Failed to initialize DirectInput");
  }
  directInput_ = static_cast<IDirectInput8W*>(created);
  HRESULT com = CoInitialize(nullptr);
  // RPC_E_CHANGED_MODE means the thread already belongs to the multithreaded apartment; joining it
  // in that mode succeeds and adds a reference of our own.
  if (com == RPC_E_CHANGED_MODE) com = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // S_FALSE (already initialised) counts as success too, and it needs its CoUninitialize just as
  // S_OK does.
  comInitialised_ = SUCCEEDED(com);
}

template <class Policy>
TLUserInputManagerImpl<Policy>::~TLUserInputManagerImpl() {
  if (comInitialised_) CoUninitialize();
  if (directInput_) directInput_->Release();
  directInput_ = nullptr;
}

template <class Policy>
BOOL TLUserInputManagerImpl<Policy>::EnumCallback(const DIDEVICEINSTANCEW* instance, void* context) {
  TLUserInputManagerImpl* self = static_cast<TLUserInputManagerImpl*>(context);
  // Tested only with XInput support on; otherwise such a pad stays in the list and is read through
  // DirectInput.
  if (self->xinputSupport_ && self->IsXInputDevice(instance->guidProduct.Data1)) return DIENUM_CONTINUE;
  if (instance->guidInstance == GUID_SysMouse || instance->guidInstance == GUID_SysKeyboard) return DIENUM_CONTINUE;
  self->attached_.push_back(instance->guidInstance);
  return DIENUM_CONTINUE;
}

template <class Policy>
HRESULT TLUserInputManagerImpl<Policy>::EnumerateDirectInputPads() {
  // Emptied before the check, so a failure leaves no pads from an earlier enumeration. Assignments
  // are kept, and a pad id that holds one still gets it.
  attached_.clear();
  if (!directInput_) return E_FAIL;
  return directInput_->EnumDevices(DI8DEVCLASS_GAMECTRL, &EnumCallback, this, DIEDFL_ATTACHEDONLY);
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::EnumerateXInputPads() {
  // Replaces whatever list was there: after this call attached_ holds slot GUIDs alone, in
  // ascending slot order.
  attached_.clear();
  for (DWORD slot = 0; slot < 4; ++slot) {
    XINPUT_STATE state;
    if (XInputGetState(slot, &state) == ERROR_SUCCESS) attached_.push_back(kXInputSlotGuids[slot]);
  }
}

template <class Policy>
bool TLUserInputManagerImpl<Policy>::IsXInputDevice(tl_uint32 productId) {
  // The query goes through WMI, which needs COM. Without it, or when the query fails, the pad
  // counts as a plain DirectInput one.
  if (!comInitialised_) return false;
  PnpSearch search = {productId, false};
  if (FAILED(WbemEnumPnpDeviceIds(&PnpCallback, &search))) return false;
  return search.found;
}

template <class Policy>
GUID TLUserInputManagerImpl<Policy>::GetDeviceGuid(tl_int32 id) {
  if (id == kDeviceIdKeyboard) return GUID_SysKeyboard;
  if (id == kDeviceIdMouse) return GUID_SysMouse;
  if (id < kDeviceIdPad0 || id > kDeviceIdPad3) return GUID_NULL;
  // n is the number of free pads to pass over, so that lower ids without a pad keep their turn.
  // Each lower id that already holds one reduces n, since its pad is no longer among the free
  // ones. With pads A and B and no assignments, id 4 starts at n = 1, passes A and takes B; if id
  // 3 holds A, n falls to 0 and B is the first free pad.
  tl_int32 n = id - kDeviceIdPad0;
  for (const Assignment& a : assignments_) {
    if (a.deviceId == id) return a.instance;
    if (a.deviceId < id) --n;
  }
  for (const GUID& pad : attached_) {
    bool held = false;
    for (const Assignment& a : assignments_)
      if (a.instance == pad) held = true;
    if (held) continue;
    if (n <= 0) {
      assignments_.push_back(Assignment{static_cast<tl_uint8>(id), pad});
      return pad;
    }
    --n;
  }
  return GUID_NULL;
}

// Frees the pad for the next GetDeviceGuid. System devices and GUIDs that no id holds are ignored,
// and one erase is enough because a pad is assigned only while no other id holds it.
template <class Policy>
void TLUserInputManagerImpl<Policy>::ReleaseDeviceGuid(const GUID& guid) {
  if (guid == GUID_NULL || guid == GUID_SysMouse || guid == GUID_SysKeyboard) return;
  for (auto it = assignments_.begin(); it != assignments_.end(); ++it) {
    if (it->instance == guid) {
      assignments_.erase(it);
      return;
    }
  }
}

template <class Policy>
IDirectInputDevice8W* TLUserInputManagerImpl<Policy>::CreateDirectInputDevice(const GUID& instance) {
  // The caller owns the returned interface. Null covers an id without a pad as well as an instance
  // that DirectInput refuses.
  if (instance == GUID_NULL || !directInput_) return nullptr;
  IDirectInputDevice8W* device = nullptr;
  if (directInput_->CreateDevice(instance, &device, nullptr) != DI_OK) return nullptr;
  return device;
}

template <class Policy>
tl_int32 TLUserInputManagerImpl<Policy>::GetXInputIndex(const GUID& guid) {
  for (tl_int32 slot = 3; slot >= 0; --slot)
    if (guid == kXInputSlotGuids[slot]) return slot;
  return -1;
}

template <class Policy>
typename TLUserInputManagerImpl<Policy>::Device* TLUserInputManagerImpl<Policy>::CreateDevice(tl_int32 id) {
  TLKR::TLAllocator* heap = this->heap_;
  const GUID guid = GetDeviceGuid(id);
  IDirectInputDevice8W* device = CreateDirectInputDevice(guid);
  Device* created = nullptr;
  HardwareDevice* hardware = nullptr;
  if (device) {
    DIDEVCAPS caps = {};
    caps.dwSize = sizeof caps;
    // Only the low byte of dwDevType is the device type. If the query fails, 0 matches none of the
    // tests below.
    const tl_uint32 t = SUCCEEDED(device->GetCapabilities(&caps)) ? (caps.dwDevType & 0xFF) : 0;
    // These are bit tests, not equalities, so their order matters. 0x17 contains the bits of 0x14,
    // 0x13 and 0x12 and must be taken as a pad first; likewise 0x13 contains 0x12, so the keyboard
    // test precedes the mouse test.
    if ((t & 0x15) == 0x15 || (t & 0x14) == 0x14) {
      hardware = new (alignof(PadDevice), heap) PadDevice(id, guid, device, window_, heap);
    } else if ((t & 0x13) == 0x13) {
      hardware = new (alignof(KeyboardDevice), heap) KeyboardDevice(id, device, window_, heap);
    } else if ((t & 0x12) == 0x12) {
      hardware = new (alignof(MouseDevice), heap) MouseDevice(id, device, window_, heap);
    } else {
      // No type matched: the interface is of no use to the device made by id.
      device->Release();
    }
    if (hardware) hardware->SetManager(this);
    created = hardware;
  }
  // No usable interface: the id alone picks the class. The device is made with a null interface,
  // and a pad also with GUID_NULL. An id outside 1 to 7 creates nothing and is not listed.
  if (!created) {
    switch (id) {
      case kDeviceIdKeyboard:
        hardware = new (alignof(KeyboardDevice), heap) KeyboardDevice(id, nullptr, window_, heap);
        break;
      case kDeviceIdMouse: hardware = new (alignof(MouseDevice), heap) MouseDevice(id, nullptr, window_, heap); break;
      case kDeviceIdMulti:
        created = new (alignof(VirtualMultiDevice<Policy>), heap) VirtualMultiDevice<Policy>(heap);
        break;
      default:
        if (id >= kDeviceIdPad0 && id <= kDeviceIdPad3)
          hardware = new (alignof(PadDevice), heap) PadDevice(id, GUID_NULL, nullptr, window_, heap);
        break;
    }
    if (hardware) {
      hardware->SetManager(this);
      created = hardware;
    }
  }
  if (!created) return nullptr;
  devices_.push_back(created);
  return created;
}

template <class Policy>
typename TLUserInputManagerImpl<Policy>::Device* TLUserInputManagerImpl<Policy>::CreateUserDevice(
    TLUP::TLUserKey user, tl_int32 deviceType) {
  TLUP::TLRegistry* registry = TLUP::TLUserPreferenceService::GetInstance()->FindRegistry(user);
  if (!registry) return nullptr;
  // Index 0 to 3 corresponds to pad ids 3 to 6, so index 1 gives id 4.
  tl_int32 index = 0;
  tl_uint32 size = sizeof index;
  if (!registry->Get("User.UserIndex", TLUP::kRegistryInt32, &index, &size)) return nullptr;
  tl_int32 id;
  switch (deviceType) {
    case kUserDevicePad: id = index + kDeviceIdPad0; break;
    case kUserDeviceKeyboard: id = kDeviceIdKeyboard; break;
    case kUserDeviceMouse: id = kDeviceIdMouse; break;
    default: return nullptr;
  }
  return this->CreateDevice(id);
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::DestroyDevice(Device* device) {
  if (!device) return;
  // Taken off the list before deletion, because SetWindowsKeyAllowed calls through every pointer
  // in it.
  for (auto it = devices_.begin(); it != devices_.end(); ++it) {
    if (*it == device) {
      devices_.erase(it);
      break;
    }
  }
  // The dummy is a member of the manager, not a heap object, and ends with it.
  if (device == &dummy_) return;
  TLDeleteToHeap(device, this->heap_);
}

// The flag is read during enumeration, so a list already built keeps its XInput pads until
// EnumerateDirectInputPads runs again.
template <class Policy>
void TLUserInputManagerImpl<Policy>::SetWindow(HWND window, bool xinputSupport) {
  window_ = window;
  xinputSupport_ = xinputSupport;
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::SetWindowsKeyAllowed(bool allowed) {
  // The lock keeps the flag and the device marks together. The devices are only marked here; the
  // keyboard applies the new level in its next Update.
  this->Lock();
  windowsKeyAllowed_ = allowed;
  for (Device* device : devices_) device->RequestCooperativeLevelRefresh();
  this->Unlock();
}

// Mappers and traits come from the manager's heap and must go back through DestroyObject, which
// deletes them to that same heap.
template <class Policy>
TLUserInputMapperImpl<Policy>* TLUserInputManagerImpl<Policy>::CreateMapper() {
  typedef TLUserInputMapperImpl<Policy> T;
  return new (alignof(T), this->heap_) T(this->heap_);
}

template <class Policy>
TLUserInputTraitsImpl<Policy>* TLUserInputManagerImpl<Policy>::CreateTraits() {
  typedef TLUserInputTraitsImpl<Policy> T;
  return new (alignof(T), this->heap_) T(this->heap_);
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::DestroyObject(TLUserInputMapperImpl<Policy>* mapper) {
  if (mapper) TLDeleteToHeap(mapper, this->heap_);
}

template <class Policy>
void TLUserInputManagerImpl<Policy>::DestroyObject(TLUserInputTraitsImpl<Policy>* traits) {
  if (traits) TLDeleteToHeap(traits, this->heap_);
}

// The member definitions are visible only in this source, so these instantiations supply the code
// that the header's extern templates refer to.
template class TLUserInputManagerImplBase<TLKR::TLMultiThreadingPolicy>;
template class TLUserInputManagerImpl<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUID
