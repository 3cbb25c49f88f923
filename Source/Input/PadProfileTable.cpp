/*
 * Turns the constant tables of a pad profile into calls on its input mapper and input traits.
 * AddPadMappings takes the mapper's lock itself, while the Apply functions take none and rely on
 * the caller holding a PadTraitsLock around them. Tables are walked in order from the first entry,
 * and a missing profile, mapper or traits object makes the call do nothing. The functions for
 * suppressions, presses, repeats and holds first fetch their setting object from the traits and
 * skip the whole table when there is none.
 */
#include "Source/Input/PadProfileTable.h"

#include "ClassLibrary/Extended/UserInput/TLUserInputConverters.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputDetectors.h"
#include "ClassLibrary/Extended/UserInput/TLUserInputMapper.h"
#include "Source/Input/PadDevice.h"

namespace NS_ZARN {

// The meaning of a to e depends on the op. MapFourWay(1, 2, 3, 4, 5, 6) stores target 1, a 5, b 2,
// c 3, d 4 and e 6, so the mapper receives the bits 1, 2, 3, 4 and then the axes 5 and 6.
void AddPadMappings(PadProf* profile, PadTable<PadMapEntry> mappings, PadConfig* config) {
  if (!profile || !profile->mapper) return;
  TLUID::InputMapper* m = profile->mapper;
  m->Lock();
  for (tl_int32 i = 0; i < mappings.count; ++i) {
    const PadMapEntry& e = mappings.entries[i];
    switch (e.op) {
      case PadMapEntry::kD2D: m->AddD2D(e.target, e.a, 0, 0, 0); break;
      case PadMapEntry::kD2A: m->AddD2A(e.target, e.a, e.value, 0, 0, 0); break;
      case PadMapEntry::kA2A: m->AddA2A(e.target, e.a); break;
      case PadMapEntry::kA2D: m->AddA2D(e.target, e.a, e.value, e.high); break;
      case PadMapEntry::kFourWay:
        m->AddAA2DFourWay(e.target, e.b, e.c, e.d, e.a, e.e, kPadDirectionThreshold, kPadDirectionOuter,
                          kPadDirectionBand);
        break;
      case PadMapEntry::kHorizontal:
        m->AddAA2DHorizontal(e.target, e.b, e.a, e.a, kPadDirectionThreshold, kPadDirectionOuter, kPadDirectionBand);
        break;
      case PadMapEntry::kVertical:
        m->AddAA2DVertical(e.target, e.b, e.a, e.a, kPadDirectionThreshold, kPadDirectionOuter, kPadDirectionBand);
        break;
      // For key entries a is the binding group and b the index in it, not a second bit. Without a
      // configuration only these entries drop out; the rest of the table is still added.
      case PadMapEntry::kKey:
        if (config) config->MapBinding(m, e.target, e.a, e.b);
        break;
      case PadMapEntry::kKeyAnalog:
        if (config) config->MapBindingToAnalog(m, e.target, e.a, e.b, e.value);
        break;
      default: break;
    }
  }
  // Pairs with the Lock above. A new case must leave the switch with break, because a return would
  // keep the mapper locked.
  m->Unlock();
}

// Keeps the traits pointer itself, so the destructor unlocks the same object that was locked here.
// The traits must therefore outlive this lock.
PadTraitsLock::PadTraitsLock(PadProf* profile) : traits_(profile ? profile->traits : nullptr) {
  if (traits_) traits_->Lock();
}

PadTraitsLock::~PadTraitsLock() {
  if (traits_) traits_->Unlock();
}

void ApplyPhysicalModifiers(TLUID::InputTraits* traits, PadTable<PadPhysicalModifier> table) {
  if (!traits) return;
  for (tl_int32 i = 0; i < table.count; ++i) {
    const PadPhysicalModifier& p = table.entries[i];
    // Plain() stores partner -1 and so takes this form, in which partnerDeadZone is not used.
    if (p.partner < 0) {
      traits->SetPhysicalAnalogModifierSingle(p.analog, p.deadZone, p.scale, p.limit, p.rescale);
    } else {
      traits->SetPhysicalAnalogModifier(p.analog, p.deadZone, p.partner, p.partnerDeadZone, p.scale, p.limit,
                                        p.rescale);
    }
  }
}

// With StickModifier's numbers an input of 1.0 becomes (1.0 - 0.37) x 1.5873016, about 1.0, so
// offset and scale must be changed together.
void ApplyVirtualModifiers(TLUID::InputTraits* traits, PadTable<PadVirtualModifier> table) {
  if (!traits) return;
  for (tl_int32 i = 0; i < table.count; ++i) {
    const PadVirtualModifier& v = table.entries[i];
    traits->SetVirtualAnalogThreshold(v.analog, v.threshold);
    traits->SetVirtualAnalogOffset(v.analog, v.offset);
    traits->SetVirtualAnalogScale(v.analog, v.scale);
    traits->SetVirtualAnalogLimit(v.analog, v.limit);
  }
}

void ApplySuppressions(TLUID::InputTraits* traits, PadTable<PadBitPair> table) {
  if (!traits) return;
  TLUI::TLUserInputSuppressorSetting* s = traits->GetSetting<TLUI::TLUserInputSuppressorSetting>(false);
  if (!s) return;
  for (tl_int32 i = 0; i < table.count; ++i) s->AddSuppression(table.entries[i].a, table.entries[i].b, false);
}

// Only switches press detection on; bits that are not in the table are left as they were.
void ApplyPresses(TLUID::InputTraits* traits, PadTable<tl_int16> bits) {
  if (!traits) return;
  TLUI::TLUserInputPressDetectorSetting* s = traits->GetSetting<TLUI::TLUserInputPressDetectorSetting>(false);
  if (!s) return;
  for (tl_int32 i = 0; i < bits.count; ++i) s->SetPress(bits.entries[i], true);
}

// The interval comes before the first delay, in the table as in the call. Both are floats, so
// swapped values would still compile.
void ApplyRepeats(TLUID::InputTraits* traits, PadTable<PadRepeat> table) {
  if (!traits) return;
  TLUI::TLUserInputRepeatDetectorSetting* s = traits->GetSetting<TLUI::TLUserInputRepeatDetectorSetting>(false);
  if (!s) return;
  for (tl_int32 i = 0; i < table.count; ++i)
    s->SetRepeat(table.entries[i].bit, table.entries[i].interval, table.entries[i].firstDelay);
}

void ApplyHolds(TLUID::InputTraits* traits, PadTable<PadHold> table) {
  if (!traits) return;
  TLUI::TLUserInputHoldDetectorSetting* s = traits->GetSetting<TLUI::TLUserInputHoldDetectorSetting>(false);
  if (!s) return;
  for (tl_int32 i = 0; i < table.count; ++i) s->SetHold(table.entries[i].bit, table.entries[i].seconds);
}

}  // namespace NS_ZARN
