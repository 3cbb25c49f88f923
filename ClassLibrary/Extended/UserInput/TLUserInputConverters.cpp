/*
 * Shapes a device's raw analogs, turns them and its pressed keys into virtual bits and analogs
 * through the mapper's contexts, then shapes the virtual analogs. The work sits in the Run
 * functions; the Apply methods hand them the device's working or published layer, except that the
 * physical modifier has no layer to pick. The two modifiers find their per-analog numbers through
 * the traits. Order matters: the converters read the raw analogs that the physical modifier
 * rewrites, and the virtual modifier rebuilds its analogs from the device's positive and negative
 * parts. The latch lists carry state between runs for the direct and DA converters.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

namespace TLUI {

// Settings.

TLUserInputPhysicalAnalogModifierSetting::TLUserInputPhysicalAnalogModifierSetting(TLKR::TLAllocator* heap)
    : heap_(heap), entries_(heap) {}

TLUserInputPhysicalAnalogModifierSetting::~TLUserInputPhysicalAnalogModifierSetting() {}

// Ties the setting to the extension it configures. The other direction goes through the traits,
// where RunPhysicalModifier looks the setting up by its type.
TLRF::TLRuntimeClass* TLUserInputPhysicalAnalogModifierSetting::GetExtensionClass() const {
  return TLUserInputPhysicalAnalogModifier::GetRuntimeClassStatic();
}

// Keeps at most one entry per id, so RunPhysicalModifier shapes an analog once per run. A repeated
// call replaces all the numbers and keeps the entry's place in the order.
void TLUserInputPhysicalAnalogModifierSetting::Set(tl_int32 id, float deadZone, tl_int32 partner,
                                                   float partnerDeadZone, float scale, float limit, bool rescale) {
  Entry* entry = nullptr;
  for (Entry& e : entries_) {
    if (e.id == id) {
      entry = &e;
      break;
    }
  }
  // The appended entry is a placeholder that the assignment below overwrites, so new and existing
  // ids share one write. The initializer goes by field order, where partner comes before deadZone,
  // unlike the parameter order.
  if (!entry) entry = &entries_.emplace_back(Entry{id, 0, 0.0f, 0.0f, 0.0f, 0.0f, false});
  *entry = Entry{id, partner, deadZone, partnerDeadZone, scale, limit, rescale};
}

TLUserInputVirtualAnalogModifierSetting::TLUserInputVirtualAnalogModifierSetting(TLKR::TLAllocator* heap)
    : heap_(heap), entries_(heap) {}

TLUserInputVirtualAnalogModifierSetting::~TLUserInputVirtualAnalogModifierSetting() {}

TLRF::TLRuntimeClass* TLUserInputVirtualAnalogModifierSetting::GetExtensionClass() const {
  return TLUserInputVirtualAnalogModifier::GetRuntimeClassStatic();
}

// Returns an index, not a pointer, so the setters look the entry up after any growth of the
// vector. The search keeps ids unique, which stops RunVirtualModifier from applying offset and
// scale twice.
tl_int32 TLUserInputVirtualAnalogModifierSetting::FindOrAdd(tl_int32 id) {
  for (tl_size i = 0; i < entries_.size(); ++i) {
    if (entries_[i].id == id) return static_cast<tl_int32>(i);
  }
  // A neutral entry: threshold 0 and offset 0 change nothing, scale is 1, and limit 0 means
  // unlimited. Each setter can therefore change one number alone.
  entries_.push_back(Entry{id, -1, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f});
  return static_cast<tl_int32>(entries_.size() - 1);
}

TLRF::TLRuntimeClass* TLUserInputDirectConverterSetting::GetExtensionClass() const {
  return TLUserInputDirectConverter::GetRuntimeClassStatic();
}

TLRF::TLRuntimeClass* TLUserInputADConverterSetting::GetExtensionClass() const {
  return TLUserInputADConverter::GetRuntimeClassStatic();
}

TLRF::TLRuntimeClass* TLUserInputDAConverterSetting::GetExtensionClass() const {
  return TLUserInputDAConverter::GetRuntimeClassStatic();
}

namespace {

// Sets a virtual bit of the layer (ORs it in).
inline void SetBit(TLUID::VirtualInputData& layer, tl_int32 bit) { layer.bits.Set(bit); }

// One physical analog through a modifier entry.
float ModifyPhysical(TLUID::InputDeviceImpl* device, const TLUserInputPhysicalAnalogModifierSetting::Entry& e) {
  float v = device->GetAnalog(e.id);
  if (e.partner == -1) {
    // The bounds are strict: with a dead zone of 0.2, 0.1 becomes 0 but exactly 0.2 passes.
    if ((0.0f < v && v < e.deadZone) || (-e.deadZone < v && v < 0.0f)) {
      v = 0.0f;
    } else if (e.rescale) {
      const float f = 1.0f - e.deadZone;
      if (f == 0.0f) {
        // Nothing is left to rescale: full deflection keeps its side (and centre stays 0).
        v = v > 0.0f ? 1.0f : (v < 0.0f ? -1.0f : 0.0f);
      } else if (v >= e.deadZone) {
        // Stretches what lies beyond the dead zone back to the full range, so output starts at 0
        // at the edge instead of jumping. With a dead zone of 0.2, 0.6 becomes 0.4 / 0.8 = 0.5 and
        // 1.0 stays 1.0.
        v = (v - e.deadZone) / f;
      } else if (v <= -e.deadZone) {
        v = (v + e.deadZone) / f;
      } else {
        // With a positive dead zone only v = 0 gets here, and it stays 0.
        v = v / f;
      }
    }
  } else {
    const float p = device->GetAnalog(e.partner);
    // With a partner, the value is dropped only when both analogs are inside their zones, edges
    // included. With both zones at 0.2, v = 0.1 survives while the partner reads 0.5. The rescale
    // flag has no effect in this branch.
    if (-e.deadZone <= v && v <= e.deadZone && -e.partnerDeadZone <= p && p <= e.partnerDeadZone) v = 0.0f;
  }
  v = v * e.scale;
  // The limit applies after the scale, on both sides. Here a limit of 0 forces the result to 0,
  // unlike in RunVirtualModifier, where it means no limit.
  if (v > e.limit) v = e.limit;
  if (v < -e.limit) v = -e.limit;
  return v;
}

// Reads and writes the same raw analogs, so every run shapes what the last one left: with scale
// 0.5, 0.8 becomes 0.4 and, if not refreshed, 0.2 on a second run. Entries run in the order they
// were added, and a later entry reads its partner as already shaped.
void RunPhysicalModifier(TLUID::InputDeviceImpl* device, TLUID::InputTraits* traits) {
  if (!device || !traits) return;
  TLUserInputPhysicalAnalogModifierSetting* setting = traits->GetSetting<TLUserInputPhysicalAnalogModifierSetting>(false);
  if (!setting) return;
  for (tl_int32 i = 0; i < setting->Count(); ++i) {
    const TLUserInputPhysicalAnalogModifierSetting::Entry& e = setting->Get(i);
    device->SetAnalog(e.id, ModifyPhysical(device, e));
  }
}

// Works in two passes: the first applies thresholds to the positive and negative parts and
// rebuilds the layer's analogs from them, the second applies offset, scale and limit to the sums.
// Analogs without an entry are left alone.
void RunVirtualModifier(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer, TLUID::InputTraits* traits) {
  if (!device || !traits) return;
  TLUserInputVirtualAnalogModifierSetting* setting = traits->GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  if (!setting) return;
  TLUID::VirtualAnalogKeyInfo<float>& pos = device->GetPositive();
  TLUID::VirtualAnalogKeyInfo<float>& neg = device->GetNegative();
  // The arrays below are indexed directly, so this check is what keeps an id within 0 to 127.
  auto valid = [](tl_int32 index) { return index >= 0 && index < TLUID::kVirtualAnalogCount; };
  const tl_int32 count = setting->Count();
  for (tl_int32 i = 0; i < count; ++i) {
    const TLUserInputVirtualAnalogModifierSetting::Entry& e = setting->Get(i);
    if (!valid(e.id)) continue;
    const tl_size id = static_cast<tl_size>(e.id);
    // An out-of-range partner counts as none. The index 0 that p then gets is not read, because
    // the conditions below test partnerUsed first.
    const bool partnerUsed = e.partner != -1 && valid(e.partner);
    const tl_size p = partnerUsed ? static_cast<tl_size>(e.partner) : 0;
    float b = pos[id];
    // Each side is tested alone, before summing. With threshold 0.2 and no partner, parts 0.5 and
    // -0.1 give 0.5, not 0.4. A used partner must also be below its own threshold on the same side
    // for the part to be dropped.
    if (b < e.threshold && (!partnerUsed || pos[p] < e.partnerThreshold)) b = 0.0f;
    pos[id] = b;
    layer.analogs[id] = b + neg[id];
    float d = neg[id];
    if (d > -e.threshold && (!partnerUsed || neg[p] > -e.partnerThreshold)) d = 0.0f;
    neg[id] = d;
    // This sum of both filtered parts is the value the second pass starts from.
    layer.analogs[id] = pos[id] + d;
  }
  for (tl_int32 i = 0; i < count; ++i) {
    const TLUserInputVirtualAnalogModifierSetting::Entry& e = setting->Get(i);
    if (!valid(e.id)) continue;
    const tl_size id = static_cast<tl_size>(e.id);
    float v = layer.analogs[id];
    const float o = e.offset;
    // A positive offset pushes a nonzero value away from 0: with 0.1, 0.3 becomes 0.4 and -0.3
    // becomes -0.4. Zero is left out so that an idle analog stays idle.
    if (v != 0.0f && o > 0.0f) {
      if (v > 0.0f) {
        v = v + o;
      } else if (v < 0.0f) {
        v = v - o;
      }
    } else if (v != 0.0f && o < 0.0f) {
      // A negative offset pulls towards 0 without crossing it: with -0.2, 0.5 becomes 0.3, -0.5
      // becomes -0.3, and 0.1 becomes 0.
      if (v >= -o) {
        v = v + o;
      } else if (v <= o) {
        v = v - o;
      } else {
        v = 0.0f;
      }
    }
    v = v * e.scale;
    if (e.limit != 0.0f) {
      if (v > e.limit) v = e.limit;
      if (v < -e.limit) v = -e.limit;
    }
    layer.analogs[id] = v;
  }
}

// Sets the target bit while the analogs lie in the context's ranges, both ends included. It clears
// nothing, so several contexts can share a target and any match is enough.
void RunADConverter(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer, TLUID::InputMapper* mapper,
                    TLUID::InputTraits* traits) {
  if (!device || !mapper) return;
  if (traits) traits->GetSetting<TLUserInputADConverterSetting>(false);
  for (auto it = mapper->A2DIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::A2DMappingContext* c = it.Current();
    const float v = device->GetAnalog(c->GetSource(0));
    if (c->GetLow() <= v && v <= c->GetHigh()) SetBit(layer, c->GetTarget());
  }
  for (auto it = mapper->AA2DIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::AA2DMappingContext* c = it.Current();
    const float x = device->GetAnalog(c->GetSource(0));
    const float y = device->GetAnalog(c->GetSource(1));
    if (c->GetLowOf(0) <= x && x <= c->GetHighOf(0) && c->GetLowOf(1) <= y && y <= c->GetHighOf(1)) {
      SetBit(layer, c->GetTarget());
    }
  }
}

// A null device or mapper returns before the latch lists swap, so earlier decisions survive such a
// call.
void RunDirectConverter(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer, TLUID::InputMapper* mapper,
                        TLUID::InputTraits* traits, TLUID::LatchLists& latches) {
  if (!device || !mapper) return;
  if (traits) traits->GetSetting<TLUserInputDirectConverterSetting>(false);
  // Must run once per pass, before the first Decide, so that the decisions of the previous pass
  // become the ones Decide looks up.
  latches.BeginFrame();
  for (auto it = mapper->A2AIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::A2AMappingContext* c = it.Current();
    const tl_int32 s = c->GetSource(0);
    if (!device->IsAnalogAvailable(s)) continue;
    const float v = device->GetAnalog(s);
    // Zero contributes nothing, and neither does NaN, which fails both comparisons.
    if (v > 0.0f || v < 0.0f) device->ContributeAnalog(layer, c->GetTarget(), v);
  }
  for (auto it = mapper->D2DIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::D2DMappingContext* c = it.Current();
    // A key that is up skips Decide and leaves no latch record. That is how a release ends a
    // latch: the next press finds no record and decides afresh.
    if (!device->IsPressed(c->GetSource(0))) continue;
    if (latches.Decide(device, c->GetTarget(), c->GetSource(0), c->GetRequiredModifiers(), c->GetExcludedModifiers(),
                       c->GetFlags())) {
      SetBit(layer, c->GetTarget());
    }
  }
}

// Contributes the context's fixed value for as long as the key is down and the rule fires. The
// latch lists belong to this converter alone, so its analog targets cannot be confused with the
// direct converter's bit targets of the same number.
void RunDAConverter(TLUID::InputDeviceImpl* device, TLUID::VirtualInputData& layer, TLUID::InputMapper* mapper,
                    TLUID::LatchLists& latches) {
  if (!device || !mapper) return;
  latches.BeginFrame();
  for (auto it = mapper->D2AIterator(); it.HasCurrent(); it.Next()) {
    const TLUID::D2AMappingContext* c = it.Current();
    if (!device->IsPressed(c->GetSource(0))) continue;
    if (latches.Decide(device, c->GetTarget(), c->GetSource(0), c->GetRequiredModifiers(), c->GetExcludedModifiers(),
                       c->GetFlags())) {
      device->ContributeAnalog(layer, c->GetTarget(), c->GetValue());
    }
  }
}

}  // namespace

// Extensions. The physical modifier works on the raw layer, so its published form is
// the same as its working form.

void TLUserInputPhysicalAnalogModifier::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                         TLUID::InputTraits* traits, float) {
  RunPhysicalModifier(device, traits);
}

void TLUserInputPhysicalAnalogModifier::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                                  TLUID::InputTraits* traits, float) {
  RunPhysicalModifier(device, traits);
}

void TLUserInputVirtualAnalogModifier::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                        TLUID::InputTraits* traits, float) {
  // The null test is needed here although the Run function has its own, because GetWorking is
  // called on the device to build the argument.
  if (device) RunVirtualModifier(device, device->GetWorking(), traits);
}

void TLUserInputVirtualAnalogModifier::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper*,
                                                                 TLUID::InputTraits* traits, float) {
  if (device) RunVirtualModifier(device, device->GetPublished(), traits);
}

void TLUserInputADConverter::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                              TLUID::InputTraits* traits, float) {
  if (device) RunADConverter(device, device->GetWorking(), mapper, traits);
}

void TLUserInputADConverter::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                       TLUID::InputTraits* traits, float) {
  if (device) RunADConverter(device, device->GetPublished(), mapper, traits);
}

void TLUserInputDirectConverter::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                  TLUID::InputTraits* traits, float) {
  if (device) RunDirectConverter(device, device->GetWorking(), mapper, traits, latches_);
}

void TLUserInputDirectConverter::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                           TLUID::InputTraits* traits, float) {
  if (device) RunDirectConverter(device, device->GetPublished(), mapper, traits, latches_);
}

void TLUserInputDAConverter::ApplyWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                              TLUID::InputTraits*, float) {
  if (device) RunDAConverter(device, device->GetWorking(), mapper, latches_);
}

void TLUserInputDAConverter::ApplyPublishedWithMapping(TLUID::InputDeviceImpl* device, TLUID::InputMapper* mapper,
                                                       TLUID::InputTraits*, float) {
  if (device) RunDAConverter(device, device->GetPublished(), mapper, latches_);
}

// Registration.

TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPhysicalAnalogModifierSetting, "TLUserInputPhysicalAnalogModifierSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputPhysicalAnalogModifierSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputVirtualAnalogModifierSetting, "TLUserInputVirtualAnalogModifierSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputVirtualAnalogModifierSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputDirectConverterSetting, "TLUserInputDirectConverterSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputDirectConverterSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputADConverterSetting, "TLUserInputADConverterSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputADConverterSetting, TLUID::UserInputExtensionSetting);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputDAConverterSetting, "TLUserInputDAConverterSetting");
TL_RUNTIME_BASE_CLASS(TLUserInputDAConverterSetting, TLUID::UserInputExtensionSetting);

// The extensions, unlike the settings, also register a constructor. It takes a single allocator,
// as the constructors declared in the header do.
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputVirtualAnalogModifier, "TLUserInputVirtualAnalogModifier");
TL_RUNTIME_BASE_CLASS(TLUserInputVirtualAnalogModifier, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputVirtualAnalogModifier, "TLUserInputVirtualAnalogModifier", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputPhysicalAnalogModifier, "TLUserInputPhysicalAnalogModifier");
TL_RUNTIME_BASE_CLASS(TLUserInputPhysicalAnalogModifier, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputPhysicalAnalogModifier, "TLUserInputPhysicalAnalogModifier", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputDirectConverter, "TLUserInputDirectConverter");
TL_RUNTIME_BASE_CLASS(TLUserInputDirectConverter, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputDirectConverter, "TLUserInputDirectConverter", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputADConverter, "TLUserInputADConverter");
TL_RUNTIME_BASE_CLASS(TLUserInputADConverter, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputADConverter, "TLUserInputADConverter", TLKR::TLAllocator*);
TL_IMPLEMENT_RUNTIME_CLASS(TLUserInputDAConverter, "TLUserInputDAConverter");
TL_RUNTIME_BASE_CLASS(TLUserInputDAConverter, TLUID::UserInputExtension);
TL_RUNTIME_CONSTRUCTOR(TLUserInputDAConverter, "TLUserInputDAConverter", TLKR::TLAllocator*);

}  // namespace TLUI

namespace TLUID {

// Flips the index between 0 and 1, then clears. Clearing first would wipe the decisions that
// Decide still has to read.
void LatchLists::BeginFrame() {
  current_ = 1 - current_;
  lists_[current_].clear();
}

// A rule is recognised across passes by target, source and both modifier masks together. If a mask
// changes while the key is held, the rule counts as newly pressed.
bool LatchLists::Decide(InputDeviceImpl* device, tl_int32 target, tl_int32 source, tl_int32 required,
                        tl_int32 excluded, tl_int32 flags) {
  if ((flags & kMappingLatch) == 0) return device->AreModifiersHeld(required) && !device->IsAnyModifierHeld(excluded);
  bool active = false;
  bool found = false;
  for (const LatchRecord& r : lists_[1 - current_]) {
    if (r.target == target && r.source == source && r.required == required && r.excluded == excluded) {
      // Excluded modifiers are not tested again after the press. Because the stored result feeds
      // the next pass, a rule that dropped out stays off until the key is released: with left
      // shift required, letting go of shift and pressing it again does not revive it.
      active = r.active && device->AreModifiersHeld(required);
      found = true;
      break;
    }
  }
  if (!found) active = device->AreModifiersHeld(required) && !device->IsAnyModifierHeld(excluded);
  // Inactive results are recorded too; otherwise a refused press would be decided again on the
  // next pass and could fire late.
  lists_[current_].push_back(LatchRecord{target, source, required, excluded, active});
  return active;
}

}  // namespace TLUID
