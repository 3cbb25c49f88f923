// The five built-in extensions that turn a device's physical layer into its virtual
// layer each frame, in their running order:
//   physical analog modifier  shapes raw analogs (dead zones, rescale, scale, limit);
//   direct converter          analog to analog and digital to digital contexts;
//   AD converter              analog to digital and two-analogs to digital contexts;
//   DA converter              digital to analog contexts;
//   virtual analog modifier   shapes the virtual analogs (threshold, offset, scale, limit).
// Setting a virtual bit ORs it into the layer; an analog receives contributions
// (largest positive plus most negative of the frame).
#pragma once

#include "ClassLibrary/Core/Util/TLVector.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputExtension.h"

namespace TLUI {

class TLUserInputPhysicalAnalogModifierSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPhysicalAnalogModifierSetting);

  struct Entry {
    tl_int32 id;        // physical analog
    tl_int32 partner;   // physical analog or -1
    float deadZone;
    float partnerDeadZone;
    float scale;
    float limit;
    bool rescale;
  };

  explicit TLUserInputPhysicalAnalogModifierSetting(TLKR::TLAllocator* heap);
  ~TLUserInputPhysicalAnalogModifierSetting() override;
  TLRF::TLRuntimeClass* GetExtensionClass() const override;

  // Writes every field of the entry of that id (appended when new).
  void Set(tl_int32 id, float deadZone, tl_int32 partner, float partnerDeadZone, float scale, float limit,
           bool rescale);
  tl_int32 Count() const { return static_cast<tl_int32>(entries_.size()); }
  const Entry& Get(tl_int32 index) const { return entries_[static_cast<tl_size>(index)]; }

 private:
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<Entry> entries_;
};

class TLUserInputVirtualAnalogModifierSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputVirtualAnalogModifierSetting);

  struct Entry {
    tl_int32 id;       // virtual analog
    tl_int32 partner;  // virtual analog or -1
    float partnerThreshold;
    float threshold;
    float scale;
    float limit;
    float offset;
  };

  explicit TLUserInputVirtualAnalogModifierSetting(TLKR::TLAllocator* heap);
  ~TLUserInputVirtualAnalogModifierSetting() override;
  TLRF::TLRuntimeClass* GetExtensionClass() const override;

  // The index of the entry of that id; a new entry {id, -1, 0, 0, 1, 0, 0} when none.
  tl_int32 FindOrAdd(tl_int32 id);
  void SetThreshold(tl_int32 id, float value) { entries_[static_cast<tl_size>(FindOrAdd(id))].threshold = value; }
  void SetScale(tl_int32 id, float value) { entries_[static_cast<tl_size>(FindOrAdd(id))].scale = value; }
  void SetLimit(tl_int32 id, float value) { entries_[static_cast<tl_size>(FindOrAdd(id))].limit = value; }
  void SetOffset(tl_int32 id, float value) { entries_[static_cast<tl_size>(FindOrAdd(id))].offset = value; }
  tl_int32 Count() const { return static_cast<tl_int32>(entries_.size()); }
  const Entry& Get(tl_int32 index) const { return entries_[static_cast<tl_size>(index)]; }

 private:
  TLKR::TLAllocator* heap_;
  TLUT::TLVector<Entry> entries_;
};

// Present in a traits, these make a mapper-set instance create their converter.
class TLUserInputDirectConverterSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputDirectConverterSetting);
  explicit TLUserInputDirectConverterSetting(TLKR::TLAllocator*) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
};
class TLUserInputADConverterSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputADConverterSetting);
  explicit TLUserInputADConverterSetting(TLKR::TLAllocator*) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
};
class TLUserInputDAConverterSetting : public TLUID::UserInputExtensionSetting {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputDAConverterSetting);
  explicit TLUserInputDAConverterSetting(TLKR::TLAllocator*) {}
  TLRF::TLRuntimeClass* GetExtensionClass() const override;
};

class TLUserInputPhysicalAnalogModifier : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputPhysicalAnalogModifier);
  explicit TLUserInputPhysicalAnalogModifier(TLKR::TLAllocator*) {}
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()
};

class TLUserInputVirtualAnalogModifier : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputVirtualAnalogModifier);
  explicit TLUserInputVirtualAnalogModifier(TLKR::TLAllocator*) {}
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()
};

class TLUserInputADConverter : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputADConverter);
  explicit TLUserInputADConverter(TLKR::TLAllocator*) {}
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()
};

}  // namespace TLUI

namespace TLUID {

// The decision a latched digital rule took at its press, carried from frame to frame.
struct LatchRecord {
  tl_int32 target;
  tl_int32 source;
  tl_int32 required;
  tl_int32 excluded;
  bool active;
};

// The two latch lists of the converters of digital sources: this frame's and the
// previous frame's, swapped rather than reallocated.
class LatchLists {
 public:
  explicit LatchLists(TLKR::TLAllocator* heap) : lists_{TLUT::TLVector<LatchRecord>(heap), TLUT::TLVector<LatchRecord>(heap)} {}
  // Swaps current and previous and empties the new current list.
  void BeginFrame();
  // Whether a digital rule fires while its key is down (the caller tests the key):
  // unlatched, when the required modifiers are held and no excluded one; latched, as
  // decided at the press, dropping out when a required modifier is released.
  bool Decide(InputDeviceImpl* device, tl_int32 target, tl_int32 source, tl_int32 required, tl_int32 excluded,
              tl_int32 flags);
  const TLUT::TLVector<LatchRecord>& GetCurrent() const { return lists_[current_]; }

 private:
  TLUT::TLVector<LatchRecord> lists_[2];
  tl_int32 current_ = 0;
};

}  // namespace TLUID

namespace TLUI {

class TLUserInputDirectConverter : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputDirectConverter);
  explicit TLUserInputDirectConverter(TLKR::TLAllocator* heap) : latches_(heap) {}
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  TLUID::LatchLists latches_;
};

class TLUserInputDAConverter : public TLUID::UserInputExtension {
  TLUID_DECLARE_INPUT_CLASS(TLUserInputDAConverter);
  explicit TLUserInputDAConverter(TLKR::TLAllocator* heap) : latches_(heap) {}
  void ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper, TLUID::InputTraits* traits,
                        float dt) override;
  void ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                 TLUID::InputTraits* traits, float dt) override;
  TLUID_APPLY_WITH_OWN_MAPPING()

 private:
  TLUID::LatchLists latches_;
};

}  // namespace TLUI
