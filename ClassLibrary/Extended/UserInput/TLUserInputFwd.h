// Forward declarations of the user-input classes and the names of the one threading
// policy this system instantiates them with.
#pragma once

namespace TLKR {
class TLAllocator;
struct TLMultiThreadingPolicy;
}  // namespace TLKR

namespace TLRF {
class TLRuntimeClass;
}

namespace TLUI {
template <class Policy>
class TLUserInputDevice;
template <class Policy>
class TLUserInputMapper;
template <class Policy>
class TLUserInputTraits;
template <class Policy>
class TLUserInputMapperSet;
}  // namespace TLUI

namespace TLUID {
template <class Policy>
class TLUserInputDeviceImpl;
template <class Policy>
class TLUserInputMapperImpl;
template <class Policy>
class TLUserInputTraitsImpl;
template <class Policy>
class UserInputMapperSlot;
class UserInputExtension;
class UserInputExtensionSetting;
class TLUserInputDeviceOutputInterface;
class VirtualInputData;

typedef TLUI::TLUserInputDevice<TLKR::TLMultiThreadingPolicy> InputDevice;
typedef TLUserInputDeviceImpl<TLKR::TLMultiThreadingPolicy> InputDeviceImpl;
typedef TLUI::TLUserInputMapper<TLKR::TLMultiThreadingPolicy> InputMapper;
typedef TLUI::TLUserInputTraits<TLKR::TLMultiThreadingPolicy> InputTraits;
typedef TLUI::TLUserInputMapperSet<TLKR::TLMultiThreadingPolicy> InputMapperSet;
typedef UserInputMapperSlot<TLKR::TLMultiThreadingPolicy> InputMapperSlot;
}  // namespace TLUID
