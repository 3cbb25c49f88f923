// Input extensions and their settings.
//
// An extension post-processes a device's virtual layer once per frame; its setting
// (kept in a traits object, one per setting class) tells it what to do with which
// virtual key or analog, and names the extension's runtime class, so that a mapper
// slot can create one extension per setting by class with a heap as the only
// constructor argument. The device-style forms work on the device's working layer,
// the published forms on its published layer.
#pragma once

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputFwd.h"

namespace TLUID {

class UserInputExtension {
  TL_DECLARE_RUNTIME_CLASS();
  virtual ~UserInputExtension();
  // Forgets all per-key state.
  virtual void Reset();
  virtual TLRF::TLTypeKey GetTypeKey() const = 0;
  // Processes the device's working layer with the given mapper and traits.
  virtual void ApplyWithMapping(InputDeviceImpl* device, InputMapper* mapper, InputTraits* traits, float dt);
  // The same processing on the device's published layer.
  virtual void ApplyPublishedWithMapping(InputDeviceImpl* device, InputMapper* mapper, InputTraits* traits, float dt);
  // The two forms above with the device's own mapper and traits.
  virtual void ApplyPublished(InputDeviceImpl* device, float dt) = 0;
  virtual void Apply(InputDeviceImpl* device, float dt) = 0;

 protected:
  UserInputExtension() {}
  static InputMapper* OwnMapper(InputDeviceImpl* device);
  static InputTraits* OwnTraits(InputDeviceImpl* device);
};

class UserInputExtensionSetting {
  TL_DECLARE_RUNTIME_CLASS();
  virtual ~UserInputExtensionSetting();
  virtual TLRF::TLTypeKey GetTypeKey() const = 0;
  // The runtime class of the extension this setting configures.
  virtual TLRF::TLRuntimeClass* GetExtensionClass() const = 0;

 protected:
  UserInputExtensionSetting() {}
};

}  // namespace TLUID

// Inside an extension or setting class: its runtime class and its type key.
#define TLUID_DECLARE_INPUT_CLASS(Class)                                                              \
 public:                                                                                              \
  static ::TLRF::TLRuntimeClass* GetRuntimeClassStatic();                                             \
  ::TLRF::TLRuntimeClass* GetRuntimeClass() const override;                                           \
  static ::TLRF::TLTypeKey GetStaticTypeKey() {                                                       \
    return ::TLRF::TLGetTypeKey<Class, ::TLRF::TLTypeForm::kValue>();                                 \
  }                                                                                                   \
  ::TLRF::TLTypeKey GetTypeKey() const override { return GetStaticTypeKey(); }

// Inside an extension class: the two forms that use the device's own mapper and traits.
#define TLUID_APPLY_WITH_OWN_MAPPING()                                                      \
  void ApplyPublished(::TLUID::InputDeviceImpl* device, float dt) override {              \
    ApplyPublishedWithMapping(device, OwnMapper(device), OwnTraits(device), dt);           \
  }                                                                                         \
  void Apply(::TLUID::InputDeviceImpl* device, float dt) override {                       \
    ApplyWithMapping(device, OwnMapper(device), OwnTraits(device), dt);                    \
  }
