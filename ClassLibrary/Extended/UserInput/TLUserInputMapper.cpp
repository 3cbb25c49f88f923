/*
 * Keeps the rules that tie physical keys and axes to virtual ones, and the settings that tune the
 * extensions. An Add call searches its list for a rule with the same identity and overwrites it,
 * or appends a new one, so repeating a call updates instead of duplicating. The directional
 * helpers only compute rectangles and hand them to AddAA2D. The traits setters fetch their setting
 * object through GetSetting and write into it. When an object cannot be obtained and comes back
 * null, the call is dropped without a report.
 */
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"

namespace TLUI {

namespace {

// Finds the context of a list whose identity matches, or appends a new one made on
// the heap; null when the heap cannot provide it. The list grows before the context
// is made, so a context once made is always kept.
template <class Context, class List, class Match>
Context* FindOrCreate(List& list, TLKR::TLAllocator* heap, Match match) {
  // A linear search in insertion order. A new context comes back default-constructed, so the
  // caller must write its identity fields before a later call can find it by them.
  for (Context* context : list) {
    if (match(*context)) return context;
  }
  list.reserve(list.size() + 1);
  Context* created = new (alignof(Context), heap) Context();
  if (created) list.push_back(created);
  return created;
}

template <class List>
void DestroyContexts(List& list) {
  // The lists hold plain pointers, so each context is deleted before clear drops the pointers.
  for (auto* context : list) TLDelete(context);
  list.clear();
}

// A range of an analog-to-digital rule: a bound of exactly 0 moves off 0 (the high
// one first), then the range widens by 0.001 on each side, in double precision.
void PrepareRange(float& low, float& high) {
  // At most one bound moves. A range of 0 to 1 becomes 0.0001 to 1 here and about -0.0009 to 1.001
  // after widening; -1 to 0 ends as about -1.001 to 0.0009. Negative zero also compares equal to
  // 0, so a bound negated from 0 takes the same path.
  if (high == 0.0f) {
    high = -0.0001f;
  } else if (low == 0.0f) {
    low = 0.0001f;
  }
  low = static_cast<float>(static_cast<double>(low) - 0.001);
  high = static_cast<float>(static_cast<double>(high) + 0.001);
}

}  // namespace

// The heap is kept because later Add calls allocate their contexts from it, so it must stay usable
// as long as rules are added.
template <class Policy>
TLUserInputMapper<Policy>::TLUserInputMapper(TLKR::TLAllocator* heap)
    : heap_(heap), a2a_(heap), d2d_(heap), d2a_(heap), a2d_(heap), aa2d_(heap) {}

template <class Policy>
TLUserInputMapper<Policy>::~TLUserInputMapper() {
  DestroyContexts(a2a_);
  DestroyContexts(a2d_);
  DestroyContexts(d2a_);
  DestroyContexts(aa2d_);
  DestroyContexts(d2d_);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddA2A(tl_int32 virtualAnalog, tl_int32 physicalAnalog) {
  TLUID::A2AMappingContext* context =
      FindOrCreate<TLUID::A2AMappingContext>(a2a_, heap_, [&](const TLUID::A2AMappingContext& c) {
        // Both ends form the identity, so several axes can feed one virtual analog, each with its
        // own rule.
        return c.GetTarget() == virtualAnalog && c.GetSource(0) == physicalAnalog;
      });
  if (!context) return;
  context->target = virtualAnalog;
  context->source = physicalAnalog;
}

template <class Policy>
void TLUserInputMapper<Policy>::AddD2D(tl_int32 virtualKey, tl_int32 physicalKey, tl_int32 requiredModifiers,
                                       tl_int32 excludedModifiers, tl_int32 option) {
  TLUID::D2DMappingContext* context =
      FindOrCreate<TLUID::D2DMappingContext>(d2d_, heap_, [&](const TLUID::D2DMappingContext& c) {
        // Both modifier masks belong to the identity but option does not. The same key pair with
        // required masks 1 and 2 makes two rules, while repeating one of them with another option
        // replaces that option.
        return c.GetTarget() == virtualKey && c.GetSource(0) == physicalKey &&
               c.GetRequiredModifiers() == requiredModifiers && c.GetExcludedModifiers() == excludedModifiers;
      });
  if (context) context->Set(virtualKey, physicalKey, requiredModifiers, excludedModifiers, option);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddD2A(tl_int32 virtualAnalog, tl_int32 physicalKey, float value,
                                       tl_int32 requiredModifiers, tl_int32 excludedModifiers, tl_int32 option) {
  TLUID::D2AMappingContext* context =
      FindOrCreate<TLUID::D2AMappingContext>(d2a_, heap_, [&](const TLUID::D2AMappingContext& c) {
        // The value is not part of the identity: adding 1.0 and then -1.0 for the same key, analog
        // and masks leaves one rule with -1.0. Two different keys can hold 1.0 and -1.0 side by
        // side.
        return c.GetTarget() == virtualAnalog && c.GetSource(0) == physicalKey &&
               c.GetRequiredModifiers() == requiredModifiers && c.GetExcludedModifiers() == excludedModifiers;
      });
  if (context) context->Set(virtualAnalog, physicalKey, value, requiredModifiers, excludedModifiers, option);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddA2D(tl_int32 virtualKey, tl_int32 physicalAnalog, float low, float high) {
  TLUID::A2DMappingContext* context =
      FindOrCreate<TLUID::A2DMappingContext>(a2d_, heap_, [&](const TLUID::A2DMappingContext& c) {
        // The range is left out of the identity, so a virtual key has one range per axis and a
        // second call replaces it.
        return c.GetTarget() == virtualKey && c.GetSource(0) == physicalAnalog;
      });
  if (!context) return;
  // Works on this call's own copies of the bounds, so repeating a call with the same arguments
  // does not widen the stored range further.
  PrepareRange(low, high);
  context->Set(virtualKey, physicalAnalog, low, high);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddAA2D(tl_int32 virtualKey, tl_int32 axisX, tl_int32 axisY, float xLow, float xHigh,
                                        float yLow, float yHigh) {
  TLUID::AA2DMappingContext* context =
      FindOrCreate<TLUID::AA2DMappingContext>(aa2d_, heap_, [&](const TLUID::AA2DMappingContext& c) {
        // Axis order counts: axes 0 and 1 make a different rule from axes 1 and 0. The rectangle
        // itself does not count, so a new one replaces the old.
        return c.GetTarget() == virtualKey && c.GetSource(0) == axisX && c.GetSource(1) == axisY;
      });
  if (!context) return;
  PrepareRange(xLow, xHigh);
  PrepareRange(yLow, yHigh);
  context->Set(virtualKey, axisX, axisY, xLow, xHigh, yLow, yHigh);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddAA2DHorizontal(tl_int32 negativeXKey, tl_int32 positiveXKey, tl_int32 axisX,
                                                  tl_int32 axisY, float threshold, float outer, float band) {
  // With threshold 0.5, outer 1 and band 0.1, across is 0.6: the positive key gets x from 0.5 to 1
  // and y from -0.6 to 0.6, before widening. The two keys must differ, or the second call
  // overwrites the first rectangle.
  const float across = threshold + band;
  AddAA2D(negativeXKey, axisX, axisY, -outer, -threshold, -across, across);
  AddAA2D(positiveXKey, axisX, axisY, threshold, outer, -across, across);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddAA2DVertical(tl_int32 positiveYKey, tl_int32 negativeYKey, tl_int32 axisX,
                                                tl_int32 axisY, float threshold, float outer, float band) {
  // The positive key comes first in this parameter list, unlike in the horizontal form, so keys
  // must not be passed in the same order to both.
  const float across = threshold + band;
  AddAA2D(negativeYKey, axisX, axisY, -across, across, -outer, -threshold);
  AddAA2D(positiveYKey, axisX, axisY, -across, across, threshold, outer);
}

template <class Policy>
void TLUserInputMapper<Policy>::AddAA2DFourWay(tl_int32 positiveYKey, tl_int32 negativeYKey, tl_int32 negativeXKey,
                                               tl_int32 positiveXKey, tl_int32 axisX, tl_int32 axisY,
                                               float threshold, float outer, float band) {
  // A positive band makes neighbouring directions overlap near the corners. With threshold 0.5,
  // outer 1 and band 0.1, the point (0.55, 0.55) lies in both positive rectangles, while (0.9,
  // 0.9) lies in none.
  const float across = threshold + band;
  AddAA2D(negativeXKey, axisX, axisY, -outer, -threshold, -across, across);
  AddAA2D(positiveXKey, axisX, axisY, threshold, outer, -across, across);
  AddAA2D(negativeYKey, axisX, axisY, -across, across, -outer, -threshold);
  AddAA2D(positiveYKey, axisX, axisY, -across, across, threshold, outer);
}

template <class Policy>
TLUserInputTraits<Policy>::TLUserInputTraits(TLKR::TLAllocator* heap) : heap_(heap), settings_(heap) {
  // The results are not checked here; each setter asks for its setting again and tests the
  // pointer. The try block sits inside the body so that settings_ is still alive in the handler.
  try {
    GetSetting<TLUserInputPhysicalAnalogModifierSetting>(false);
    GetSetting<TLUserInputDirectConverterSetting>(false);
    GetSetting<TLUserInputADConverterSetting>(false);
    GetSetting<TLUserInputDAConverterSetting>(false);
    GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  } catch (...) {
    // An abandoned construction leaves nothing behind.
    for (TLUID::UserInputExtensionSetting* setting : settings_) TLDelete(setting);
    // The destructor does not run for an object whose constructor throws, which is why the loop
    // above must free the settings; settings_ itself is destroyed as a completed member.
    throw;
  }
}

template <class Policy>
TLUserInputTraits<Policy>::~TLUserInputTraits() {
  // The traits object owns its settings and deletes whatever the list holds, not just the five
  // made at construction.
  for (TLUID::UserInputExtensionSetting* setting : settings_) TLDelete(setting);
  settings_.clear();
}

template <class Policy>
void TLUserInputTraits<Policy>::SetPhysicalAnalogModifier(tl_int32 physicalAnalog, float deadZone, tl_int32 partner,
                                                          float partnerDeadZone, float scale, float limit,
                                                          bool rescale) {
  TLUserInputPhysicalAnalogModifierSetting* setting = GetSetting<TLUserInputPhysicalAnalogModifierSetting>(false);
  if (setting) setting->Set(physicalAnalog, deadZone, partner, partnerDeadZone, scale, limit, rescale);
}

template <class Policy>
void TLUserInputTraits<Policy>::SetPhysicalAnalogModifierSingle(tl_int32 physicalAnalog, float deadZone, float scale,
                                                                float limit, bool rescale) {
  // Passes -1 as the partner axis with a partner dead zone of 0, and writes to the same setting
  // object as the paired form.
  SetPhysicalAnalogModifier(physicalAnalog, deadZone, -1, 0.0f, scale, limit, rescale);
}

template <class Policy>
void TLUserInputTraits<Policy>::SetVirtualAnalogThreshold(tl_int32 virtualAnalog, float value) {
  // This and the next three setters share one setting object, and each passes on a single
  // property. Index and value are handed over unchecked.
  TLUserInputVirtualAnalogModifierSetting* setting = GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  if (setting) setting->SetThreshold(virtualAnalog, value);
}

template <class Policy>
void TLUserInputTraits<Policy>::SetVirtualAnalogLimit(tl_int32 virtualAnalog, float value) {
  TLUserInputVirtualAnalogModifierSetting* setting = GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  if (setting) setting->SetLimit(virtualAnalog, value);
}

template <class Policy>
void TLUserInputTraits<Policy>::SetVirtualAnalogOffset(tl_int32 virtualAnalog, float value) {
  TLUserInputVirtualAnalogModifierSetting* setting = GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  if (setting) setting->SetOffset(virtualAnalog, value);
}

template <class Policy>
void TLUserInputTraits<Policy>::SetVirtualAnalogScale(tl_int32 virtualAnalog, float value) {
  TLUserInputVirtualAnalogModifierSetting* setting = GetSetting<TLUserInputVirtualAnalogModifierSetting>(false);
  if (setting) setting->SetScale(virtualAnalog, value);
}

// The member definitions live in this source file, so another threading policy would need its own
// instantiation here to link.
template class TLUserInputMapper<TLKR::TLMultiThreadingPolicy>;
template class TLUserInputTraits<TLKR::TLMultiThreadingPolicy>;

}  // namespace TLUI
