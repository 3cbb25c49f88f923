/*
 * Gives extensions do-nothing defaults for the hooks they may leave out, and looks up the device's
 * own mapper and traits for the forms that are called without them.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"

namespace TLUID {

UserInputExtension::~UserInputExtension() {}

void UserInputExtension::Reset() {}

void UserInputExtension::ApplyWithMapping(InputDeviceImpl*, InputMapper*, InputTraits*, float) {}

void UserInputExtension::ApplyPublishedWithMapping(InputDeviceImpl*, InputMapper*, InputTraits*, float) {}

// A null device yields a null mapper, so the WithMapping form then receives null for both.
InputMapper* UserInputExtension::OwnMapper(InputDeviceImpl* device) { return device ? device->GetMapper() : nullptr; }

InputTraits* UserInputExtension::OwnTraits(InputDeviceImpl* device) { return device ? device->GetTraits() : nullptr; }

UserInputExtensionSetting::~UserInputExtensionSetting() {}

TL_IMPLEMENT_RUNTIME_CLASS(UserInputExtension, "UserInputExtension");
TL_IMPLEMENT_RUNTIME_CLASS(UserInputExtensionSetting, "UserInputExtensionSetting");

}  // namespace TLUID
