/*
 * Steps the debugged variables from the input flags of an update and turns their current values
 * into printed lines. A numeric edit goes from the reset test through the direction test and the
 * accelerated step to a clamp or a wrap, and the result is stored straight in the owner's
 * variable. List boxes run that same path on a private index and then copy the chosen table value
 * to the target, while bool entries have a short rule of their own. Drawing reads the variables
 * afresh, so the pointers given at construction must stay valid as long as the items are used. The
 * templates are defined here and not in the header, so the explicit instantiations decide which
 * types other sources can link against.
 */
#include "Source/DbgMenu/DbgMenuTweaker.h"

#include <type_traits>

#include "Source/DbgMenu/DbgMenuDraw.h"

namespace NS_ZARN {

namespace {

// Opposite directions in one update cancel out: with both bits set, or neither, the result is
// false and the callers leave the value alone.
bool OneDirection(tl_uint32 flags) {
  const bool up = (flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (flags & DbgMenuInput::kDecrease) != 0;
  return up != down;
}

// The step with the acceleration multipliers, formed in the value type.
template <class T>
T AcceleratedStep(tl_uint32 flags, T step) {
  // The x10 and x100 bits have no effect unless acceleration itself is on.
  if (!(flags & DbgMenuInput::kAccelerate)) return step;
  // Both multipliers may apply together, so the factor is 1, 10, 100 or 1000.
  const tl_int32 factor = ((flags & DbgMenuInput::kTimes100) ? 100 : 1) * ((flags & DbgMenuInput::kTimes10) ? 10 : 1);
  if constexpr (std::is_floating_point_v<T>) {
    return static_cast<T>(step * static_cast<T>(factor));
  } else {
    typedef std::make_unsigned_t<T> U;
    // The product is formed in unsigned 64 bits and cut to the width of T, which avoids signed
    // overflow. A signed char step of 1 at x1000 keeps the low 8 bits of 1000, which is 232, or
    // -24 as a signed value. On an increase the sum is then below the old value, and
    // DbgMenuStepValue stops at the maximum.
    return static_cast<T>(static_cast<U>(static_cast<tl_uint64>(static_cast<U>(step)) * static_cast<tl_uint64>(factor)));
  }
}

// Sum and difference in the value type (integers wrap around the type).
template <class T>
T Add(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    return a + b;
  } else {
    typedef std::make_unsigned_t<T> U;
    // Overflow of a signed sum would be undefined, so the sum is made unsigned and converted back.
    // The wrapped result is wanted: the caller recognises it because it lies on the wrong side of
    // the old value. For unsigned char, 250 + 10 gives 4, which is less than 250.
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(b)));
  }
}
template <class T>
T Subtract(T a, T b) {
  if constexpr (std::is_floating_point_v<T>) {
    return a - b;
  } else {
    typedef std::make_unsigned_t<T> U;
    // The same method downwards: for unsigned char, 5 - 10 gives 251, and a result above the old
    // value tells the caller that the type wrapped.
    return static_cast<T>(static_cast<U>(static_cast<U>(a) - static_cast<U>(b)));
  }
}

// The displayed value: the variable, or value x scale computed in double and brought
// back to the value type (64 bits for the 64-bit and unsigned 32-bit types).
template <class T>
void PrintScaled(DbgMenuDraw& draw, const tl_wchar* label, T value, tl_float32 scale) {
  // A scale of exactly 1 skips the trip through double, which could not hold 64-bit integers
  // beyond 2^53 exactly.
  if (scale == 1.0f) {
    DbgMenuPrintValue(draw, label, value);
    return;
  }
  // The scale touches the printed number only; bounds, step and the stored variable stay in
  // unscaled units.
  const tl_float64 scaled = static_cast<tl_float64>(value) * static_cast<tl_float64>(scale);
  if constexpr (std::is_floating_point_v<T>) {
    DbgMenuPrintValue(draw, label, static_cast<tl_float32>(scaled));
  } else if constexpr (sizeof(T) == 8) {
    // Integer results are cut toward zero, not rounded: 7 at scale 0.5 is 3.5 and prints as 3, and
    // -7 prints as -3.
    DbgMenuPrintValue(draw, label, static_cast<tl_int64>(scaled));
  } else if constexpr (std::is_same_v<T, tl_uint32>) {
    // Converted through 64 bits; the label reads the low 32 of them.
    DbgMenuPrintValue(draw, label, static_cast<tl_uint32>(static_cast<tl_uint64>(static_cast<tl_int64>(scaled))));
  } else {
    DbgMenuPrintValue(draw, label, static_cast<T>(static_cast<tl_int32>(scaled)));
  }
}

// Reset, then one step.
template <class T>
void Tweak(const DbgMenuInput& input, tl_uint8 wrap, T step, T* value, T minimum, T maximum, T initial) {
  // Reset wins over any direction bit in the same update. The initial value is stored without a
  // bounds check, so a list box that began with no match goes back to index -1.
  if (input.flags & DbgMenuInput::kReset) {
    *value = initial;
    return;
  }
  DbgMenuStepValue<T>(input, wrap, step, value, minimum, maximum);
}

}  // namespace

// ---- the stepping rule

template <class T>
void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, T step, T* value, T minimum, T maximum) {
  const tl_uint32 flags = input.flags;
  // Without a single direction nothing is written, so a variable that its owner has put outside
  // the bounds stays there until the next step.
  if (!OneDirection(flags)) return;
  const T delta = AcceleratedStep(flags, step);
  const T old = *value;
  if (flags & DbgMenuInput::kIncrease) {
    // Wrapping needs the consent of both sides: the setting of the entry and the bit in the input.
    const bool mayWrap = wrap != 0 && (flags & DbgMenuInput::kWrapUp) != 0;
    const T next = Add(old, delta);
    bool outside;
    if constexpr (std::is_floating_point_v<T>) {
      // The second test catches a negative step, which would lower the value on an increase. If
      // the old value is NaN both comparisons are false, so it counts as inside and stays NaN.
      outside = next > maximum || old > next;
    } else {
      // The second test detects a wrap around the type that the bound alone would miss. With
      // signed char, maximum 127, 120 + 10 becomes -126, which is below the maximum but also below
      // 120. Only the upper bound is tested here, so an old value under the minimum climbs by the
      // step: index -1 goes to 0.
      outside = !(next <= maximum && next >= old);
    }
    // A wrap takes two steps, because the first one past the bound only lands on it. With bounds 0
    // to 10 and step 4, 8 goes to 10, and only the next increase goes to 0. The old value must
    // equal the bound exactly; one already beyond it is pulled back to the bound instead.
    if (!outside) {
      *value = next;
    } else {
      *value = (mayWrap && old == maximum) ? minimum : maximum;
    }
  } else {
    const bool mayWrap = wrap != 0 && (flags & DbgMenuInput::kWrapDown) != 0;
    const T next = Subtract(old, delta);
    bool outside;
    if constexpr (std::is_floating_point_v<T>) {
      outside = minimum > next || old < next;
    } else {
      // Mirror of the increase: with unsigned char and minimum 0, 3 - 5 becomes 254, which passes
      // the bound but exceeds 3, so the value stops at 0. An old value below the minimum is raised
      // to the minimum, so list index -1 moves to 0 in this direction as well.
      outside = !(next >= minimum && next <= old);
    }
    if (!outside) {
      *value = next;
    } else {
      *value = (mayWrap && old == minimum) ? maximum : minimum;
    }
  }
}

void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, tl_int32 step, tl_int32* value, tl_int32 minimum,
                      tl_int32 maximum, tl_int32 initial) {
  Tweak<tl_int32>(input, wrap, step, value, minimum, maximum, initial);
}

// The additional initial argument selects this overload instead of the template, and with it the
// reset handling. The vector entries step their components through it.
void DbgMenuStepValue(const DbgMenuInput& input, tl_uint8 wrap, tl_float32 step, tl_float32* value,
                      tl_float32 minimum, tl_float32 maximum, tl_float32 initial) {
  Tweak<tl_float32>(input, wrap, step, value, minimum, maximum, initial);
}

// ---- value printing

template <class T>
void DbgMenuPrintValue(DbgMenuDraw& draw, const tl_wchar* label, const T& value) {
  // The branches decide which conversion the label must contain, since the value goes out as a
  // printf-style argument. A bool is sent as the int 1 or 0.
  if constexpr (std::is_same_v<T, bool>) {
    draw.PrintLineF(label, value ? 1 : 0);
  } else if constexpr (std::is_floating_point_v<T>) {
    // Widened to double, the type that a %f conversion reads.
    draw.PrintLineF(label, static_cast<tl_float64>(value));
  } else if constexpr (std::is_integral_v<T> && sizeof(T) < sizeof(tl_int32)) {
    // Narrow integers become int with their sign kept, so a signed char of -5 prints as -5 with an
    // integer conversion.
    draw.PrintLineF(label, static_cast<tl_int32>(value));
  } else {
    // Int, unsigned int, 64-bit integers and text pointers go out unchanged, so a 64-bit value
    // needs a label with a 64-bit conversion.
    draw.PrintLineF(label, value);
  }
}

// ---- numeric tweakers

template <class T>
void DbgMenuTweaker<T>::Update(const DbgMenuInput& input, tl_uint32) {
  Tweak<T>(input, wrap_, step_, value_, minimum_, maximum_, initial_);
}

template <class T>
void DbgMenuTweaker<T>::Draw(DbgMenuDraw& draw, tl_uint32) {
  PrintScaled(draw, label_.c_str(), *value_, scale_);
}

// The settings are read at the time of the update, not copied at construction. A change to the
// shared template therefore reaches its tweakers at their next update, and the template must
// outlive them.
template <class T>
void DbgMenuTemplateTweaker<T>::Update(const DbgMenuInput& input, tl_uint32) {
  Tweak<T>(input, settings_->wrap, settings_->step, value_, settings_->minimum, settings_->maximum, initial_);
}

template <class T>
void DbgMenuTemplateTweaker<T>::Draw(DbgMenuDraw& draw, tl_uint32) {
  PrintScaled(draw, settings_->label.c_str(), *value_, settings_->scale);
}

// A type missing from these lists compiles against the header but fails to link. The lists must
// stay below the member definitions, because an explicit instantiation covers only members already
// defined at that point. The 64-bit integer has a plain tweaker but no template tweaker.
template class DbgMenuTweaker<tl_int32>;
template class DbgMenuTweaker<tl_uint32>;
template class DbgMenuTweaker<tl_float32>;
template class DbgMenuTweaker<signed char>;
template class DbgMenuTweaker<unsigned char>;
template class DbgMenuTweaker<short>;
template class DbgMenuTweaker<unsigned short>;
template class DbgMenuTweaker<tl_int64>;
template class DbgMenuTemplateTweaker<tl_int32>;
template class DbgMenuTemplateTweaker<tl_uint32>;
template class DbgMenuTemplateTweaker<tl_float32>;
template class DbgMenuTemplateTweaker<signed char>;
template class DbgMenuTemplateTweaker<unsigned char>;
template class DbgMenuTemplateTweaker<short>;
template class DbgMenuTemplateTweaker<unsigned short>;

// The six-argument rule for callers in other sources; this form does not look at the reset bit.
template void DbgMenuStepValue<tl_int32>(const DbgMenuInput&, tl_uint8, tl_int32, tl_int32*, tl_int32, tl_int32);
template void DbgMenuStepValue<tl_uint32>(const DbgMenuInput&, tl_uint8, tl_uint32, tl_uint32*, tl_uint32, tl_uint32);
template void DbgMenuStepValue<tl_float32>(const DbgMenuInput&, tl_uint8, tl_float32, tl_float32*, tl_float32,
                                           tl_float32);
template void DbgMenuStepValue<signed char>(const DbgMenuInput&, tl_uint8, signed char, signed char*, signed char,
                                            signed char);
template void DbgMenuStepValue<unsigned char>(const DbgMenuInput&, tl_uint8, unsigned char, unsigned char*,
                                              unsigned char, unsigned char);
template void DbgMenuStepValue<short>(const DbgMenuInput&, tl_uint8, short, short*, short, short);
template void DbgMenuStepValue<unsigned short>(const DbgMenuInput&, tl_uint8, unsigned short, unsigned short*,
                                               unsigned short, unsigned short);
template void DbgMenuStepValue<tl_int64>(const DbgMenuInput&, tl_uint8, tl_int64, tl_int64*, tl_int64, tl_int64);

// ---- list boxes

namespace {

// The search runs from the front, so the first of several entries with equal values wins. An empty
// table or a value not in it gives -1.
template <class T>
tl_int32 FindListIndex(const T* target, const DbgMenuListEntry* entries, tl_int32 count) {
  for (tl_int32 i = 0; i < count; ++i) {
    // The comparison is made in 32 bits: a signed char of -1 matches an entry value of -1, but an
    // unsigned char of 255 does not.
    if (entries[i].value == static_cast<tl_int32>(*target)) return i;
  }
  return -1;
}

void PrintListEntry(DbgMenuDraw& draw, const tl_wchar* label, const DbgMenuListEntry* entries, tl_int32 count,
                    tl_int32 index) {
  // Index -1, the result of a failed search, shows the error text instead of reading before the
  // table. With a count of 0 no index passes the test.
  const tl_wchar* text = (index >= 0 && index <= count - 1) ? entries[index].text : u"<ERROR>";
  draw.PrintLineF(label, text ? text : u"");
}

}  // namespace

// The base is constructed before index_, so it may store the address of index_ but must not read
// it. That is why the protected constructor with an explicit initial value is used, and why the
// search is made twice: once for the reset value and once for the index itself.
template <class T>
DbgMenuListBox<T>::DbgMenuListBox(const tl_wchar* label, T* target, const DbgMenuListEntry* entries, tl_int32 count)
    : DbgMenuTweaker<tl_int32>(&index_, label, 0, count - 1, 1, 1, 1.0f, FindListIndex(target, entries, count)),
      target_(target), entries_(entries), index_(FindListIndex(target, entries, count)) {}

template <class T>
void DbgMenuListBox<T>::Update(const DbgMenuInput& input, tl_uint32 unused) {
  DbgMenuTweaker<tl_int32>::Update(input, unused);
  // The target is written even when no input bit is set, so a value its owner stores in between is
  // replaced by that of the current entry; the index is not searched again. While the index is -1
  // the target is left untouched.
  if (index_ >= 0 && index_ <= maximum_) *target_ = static_cast<T>(entries_[index_].value);
}

template <class T>
void DbgMenuListBox<T>::Draw(DbgMenuDraw& draw, tl_uint32) {
  // The text follows the index, not the target. The maximum is the last index, so adding 1 gives
  // the entry count back.
  PrintListEntry(draw, label_.c_str(), entries_, maximum_ + 1, index_);
}

template class DbgMenuListBox<tl_int32>;
template class DbgMenuListBox<signed char>;
template class DbgMenuListBox<unsigned char>;

// The same construction order as in DbgMenuListBox. list_ repeats the settings pointer in its
// derived type, because the base keeps it as the plain int template, which has no entries. The
// settings must not be null, as they are read here.
DbgMenuTemplateListBox<tl_int32>::DbgMenuTemplateListBox(const DbgMenuListTemplate* settings, tl_int32* target)
    : DbgMenuTemplateTweaker<tl_int32>(settings, &index_, FindListIndex(target, settings->entries, settings->maximum + 1)),
      list_(settings), target_(target), index_(FindListIndex(target, settings->entries, settings->maximum + 1)) {}

void DbgMenuTemplateListBox<tl_int32>::Update(const DbgMenuInput& input, tl_uint32 unused) {
  DbgMenuTemplateTweaker<tl_int32>::Update(input, unused);
  if (index_ >= 0 && index_ <= list_->maximum) *target_ = list_->entries[index_].value;
}

void DbgMenuTemplateListBox<tl_int32>::Draw(DbgMenuDraw& draw, tl_uint32) {
  PrintListEntry(draw, list_->label.c_str(), list_->entries, list_->maximum + 1, index_);
}

// ---- bool entries

namespace {

struct BoolPair {
  const tl_wchar* yes;
  const tl_wchar* no;
};

// The row position is the pair number, which is also the template argument N of the bool classes:
// DbgMenuTweaker_Bool<4> shows row 4, On and Off. Rows must not be reordered or removed, not even
// the repeated ones, since later numbers would shift. New pairs belong at the end.
const BoolPair kBoolPairs[] = {
    {u"Yes", u"No"},         {u"yes", u"no"},         {u"YES", u"NO"},         {u"はい", u"いいえ"},
    {u"On", u"Off"},         {u"on", u"off"},         {u"ON", u"OFF"},         {u"オン", u"オフ"},
    {u"True", u"False"},     {u"true", u"false"},     {u"TRUE", u"FALSE"},     {u"真", u"偽"},
    {u"Enable", u"Disable"}, {u"enable", u"disable"}, {u"ENABLE", u"DISABLE"}, {u"有効", u"無効"},
    {u"o", u"x"},            {u"o", u"x"},            {u"o", u"x"},            {u"○", u"×"},
    {u"1", u"0"},            {u"1", u"0"},            {u"1", u"0"},            {u"１", u"０"},
    {u"する", u"しない"},    {u"ある", u"ない"},      {u"使う", u"使わない"},
};

}  // namespace

const tl_wchar* DbgMenuBoolText(tl_uint8 pair, bool value) {
  // The limit follows the size of the table, and the unsigned pair needs no lower check.
  if (pair >= sizeof(kBoolPairs) / sizeof(kBoolPairs[0])) return u"";
  return value ? kBoolPairs[pair].yes : kBoolPairs[pair].no;
}

void DbgMenuItem_Bool::Update(const DbgMenuInput& input, tl_uint32) {
  const tl_uint32 flags = input.flags;
  if (flags & DbgMenuInput::kReset) {
    *value_ = initial_ != 0;
    return;
  }
  if (!OneDirection(flags)) return;
  // Only a toggle of exactly 1 inverts. Otherwise a repeated increase keeps the value true, and
  // since one direction is certain here, the absence of increase means decrease.
  if (toggle_ == 1) {
    *value_ = !*value_;
  } else {
    *value_ = (flags & DbgMenuInput::kIncrease) != 0;
  }
}

const tl_wchar* DbgMenuItem_Bool::GetValueText() const { return DbgMenuBoolText(pair_, *value_); }

template <int N>
void DbgMenuTweaker_Bool<N>::Draw(DbgMenuDraw& draw, tl_uint32) {
  draw.PrintLineF(label_.c_str(), GetValueText());
}

template <int N>
void DbgMenuTemplateTweaker_Bool<N>::Update(const DbgMenuInput& input, tl_uint32 unused) {
  // The toggle is fetched again before the base uses it, so a change in the shared template takes
  // effect in this same update.
  toggle_ = settings_->toggle;
  DbgMenuItem_Bool::Update(input, unused);
}

template <int N>
void DbgMenuTemplateTweaker_Bool<N>::Draw(DbgMenuDraw& draw, tl_uint32) {
  draw.PrintLineF(settings_->label.c_str(), GetValueText());
}

template <int N>
void DbgMenuValLabel_Bool<N>::Draw(DbgMenuDraw& draw, tl_uint32) {
  draw.PrintLineF(label_.c_str(), GetValueText());
}

template <int N>
void DbgMenuStaticValLabel_Bool<N>::Draw(DbgMenuDraw& draw, tl_uint32) {
  // The format is a stored pointer, not a copy, so the text must outlive the item. It needs a
  // conversion for wide text, as the value arrives as a word and not as a number.
  draw.PrintLineF(format_ ? format_ : u"", GetValueText());
}

// These numbers mirror DbgMenuIsTweakerBoolPair in the header, and a new pair must be added in
// both places: the static_assert rejects a number missing there, and the linker one missing here.
// The constructor whose requires clause does not hold for N is left out of the instantiation.
template class DbgMenuTweaker_Bool<0>;
template class DbgMenuTweaker_Bool<2>;
template class DbgMenuTweaker_Bool<3>;
template class DbgMenuTweaker_Bool<4>;
template class DbgMenuTweaker_Bool<6>;
template class DbgMenuTweaker_Bool<7>;
template class DbgMenuTweaker_Bool<9>;
template class DbgMenuTweaker_Bool<12>;
template class DbgMenuTweaker_Bool<14>;
template class DbgMenuTweaker_Bool<15>;
template class DbgMenuTweaker_Bool<19>;
template class DbgMenuTweaker_Bool<20>;
template class DbgMenuTweaker_Bool<21>;
template class DbgMenuTweaker_Bool<23>;
template class DbgMenuTweaker_Bool<24>;
template class DbgMenuTweaker_Bool<26>;
// Pairs for the template tweakers and the labels are limited by the static_assert of their own
// class, so these lists change together with those.
template class DbgMenuTemplateTweaker_Bool<0>;
template class DbgMenuTemplateTweaker_Bool<2>;
template class DbgMenuTemplateTweaker_Bool<4>;
template class DbgMenuTemplateTweaker_Bool<12>;
template class DbgMenuValLabel_Bool<15>;
template class DbgMenuValLabel_Bool<24>;
template class DbgMenuStaticValLabel_Bool<0>;
template class DbgMenuStaticValLabel_Bool<3>;
template class DbgMenuStaticValLabel_Bool<10>;
template class DbgMenuStaticValLabel_Bool<17>;
template class DbgMenuStaticValLabel_Bool<25>;

// ---- vector entries

void DbgMenuTweaker_Vec4AL::Step(tl_int32 lane, const DbgMenuInput& input) {
  tl_float32 component = vector_->Lane(lane);
  // Passing the initial value selects the overload that honours reset; the write-back below
  // happens even if no step was made.
  DbgMenuStepValue(input, wrap_, step_, &component, minimum_, maximum_, initial_);
  vector_->Lane(lane) = component;
}

void DbgMenuTweaker_Vec4AL::Print(tl_int32 lane, DbgMenuDraw& draw) {
  // As with the numeric tweakers, the scale is for display only: a component of 0.25 at scale 100
  // prints as 25.
  draw.PrintLineF(label_.c_str(), static_cast<tl_float64>(vector_->Lane(lane) * scale_));
}

void DbgMenuTemplateTweaker_Vec4AL::Step(tl_int32 lane, const DbgMenuInput& input) {
  tl_float32 component = vector_->Lane(lane);
  DbgMenuStepValue(input, settings_->wrap, settings_->step, &component, settings_->minimum, settings_->maximum,
                   initial_);
  vector_->Lane(lane) = component;
}

void DbgMenuTemplateTweaker_Vec4AL::Print(tl_int32 lane, DbgMenuDraw& draw) {
  draw.PrintLineF(settings_->label.c_str(), static_cast<tl_float64>(vector_->Lane(lane) * settings_->scale));
}

void DbgMenuValLabel_Vec4AL::Print(tl_int32 lane, DbgMenuDraw& draw) {
  draw.PrintLineF(label_.c_str(), static_cast<tl_float64>(vector_->Lane(lane)));
}

const tl_wchar* DbgMenuColourLabel(tl_int32 lane) {
  static const tl_wchar* const kLabels[] = {u"Final Color Red     : %0.3f", u"Final Color Green   : %0.3f",
                                            u"Final Color Blue    : %0.3f", u"Final Color Alpha   : %0.3f"};
  // The mask keeps the index within the four labels for any lane: 5 gives the label of lane 1.
  return kLabels[lane & 3];
}

// ---- value labels

template void DbgMenuPrintValue<bool>(DbgMenuDraw&, const tl_wchar*, const bool&);
template void DbgMenuPrintValue<signed char>(DbgMenuDraw&, const tl_wchar*, const signed char&);
template void DbgMenuPrintValue<unsigned char>(DbgMenuDraw&, const tl_wchar*, const unsigned char&);
template void DbgMenuPrintValue<short>(DbgMenuDraw&, const tl_wchar*, const short&);
template void DbgMenuPrintValue<tl_int32>(DbgMenuDraw&, const tl_wchar*, const tl_int32&);
template void DbgMenuPrintValue<tl_uint32>(DbgMenuDraw&, const tl_wchar*, const tl_uint32&);
template void DbgMenuPrintValue<tl_float32>(DbgMenuDraw&, const tl_wchar*, const tl_float32&);
template void DbgMenuPrintValue<const tl_wchar*>(DbgMenuDraw&, const tl_wchar*, const tl_wchar* const&);

// Static labels keep both pointers and read the variable at each draw, so the text and the
// variable must live as long as the item.
DbgMenuItem* DbgMenuItem::AddStaticValLabelInt(DbgMenuNode* node, const tl_wchar* label, const tl_int32* value) {
  return DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_int32>(label, value));
}

DbgMenuItem* DbgMenuItem::AddStaticValLabelFloat(DbgMenuNode* node, const tl_wchar* label, const tl_float32* value) {
  return DbgMenuAddOwned(node, new DbgMenuStaticValLabel<tl_float32>(label, value));
}

// Despite New in its name, this adds the label to the node as owned, so the caller must not delete
// it.
DbgMenuStaticValLabel<short>* NewDbgMenuStaticValLabelShort(DbgMenuNode* node, const tl_wchar* label,
                                                            const short* value) {
  return DbgMenuAddOwned(node, new DbgMenuStaticValLabel<short>(label, value));
}

DbgMenuStaticValLabel<unsigned char>* AddDbgMenuByteLabel(DbgMenuNode* node, const tl_wchar* label,
                                                          const unsigned char* value) {
  return DbgMenuAddOwned(node, new DbgMenuStaticValLabel<unsigned char>(label, value));
}

// ---- Add and New functions

DbgMenuTweaker<signed char>* NewDbgMenuTweaker(signed char* value, const tl_wchar* label, signed char minimum,
                                               signed char maximum, tl_uint8 wrap, tl_float32 scale) {
  // No node is involved, so the caller holds the new item. The literal 1 is the step, and the
  // current *value becomes the reset value.
  return new DbgMenuTweaker<signed char>(value, label, minimum, maximum, 1, wrap, scale);
}

DbgMenuTweaker<unsigned char>* NewDbgMenuTweakerUChar(unsigned char* value, const tl_wchar* label,
                                                      unsigned char minimum, unsigned char maximum, tl_float32 scale) {
  // The two literals are the step and the wrap setting, in that order.
  return new DbgMenuTweaker<unsigned char>(value, label, minimum, maximum, 1, 1, scale);
}

// Adds to the node as owned; a null node gives null before anything is allocated.
DbgMenuTemplateTweaker<short>* NewDbgMenuTemplateTweakerShort(short* value, DbgMenuNode* node,
                                                              const DbgMenuTweakerTemplate<short>* settings) {
  return AddDbgMenuTemplateTweaker<short>(value, node, settings);
}

DbgMenuTweaker_Bool<4>* NewDbgMenuTweakerBool4(const tl_wchar* label, bool* value, tl_uint8 toggle) {
  return NewDbgMenuTweaker_Bool<4>(label, value, toggle);
}

// Unlike NewDbgMenuTweakerBool4, which only creates its item, this one hands it to the node.
DbgMenuTemplateTweaker_Bool<0>* NewDbgMenuTemplateTweakerBool0(bool* value, const DbgMenuBoolTemplate* settings,
                                                               DbgMenuNode* node) {
  return NewDbgMenuTemplateTweakerBool<0>(value, settings, node);
}

// X, Y, Z and W edit lanes 0 to 3 of the same vector as separate items, each taking its own
// component at construction as the reset value. A null node returns null without allocating.
DbgMenuTweaker_Vec4AL_X* AddDbgMenuTweaker_Vec4AL_X(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale) {
  return AddDbgMenuVec4Tweaker<DbgMenuTweaker_Vec4AL_X>(wrap, label, vector, node, minimum, maximum, step, scale);
}

DbgMenuTweaker_Vec4AL_Y* AddDbgMenuTweaker_Vec4AL_Y(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale) {
  return AddDbgMenuVec4Tweaker<DbgMenuTweaker_Vec4AL_Y>(wrap, label, vector, node, minimum, maximum, step, scale);
}

DbgMenuTweaker_Vec4AL_Z* AddDbgMenuTweaker_Vec4AL_Z(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale) {
  return AddDbgMenuVec4Tweaker<DbgMenuTweaker_Vec4AL_Z>(wrap, label, vector, node, minimum, maximum, step, scale);
}

DbgMenuTweaker_Vec4AL_W* AddDbgMenuTweaker_Vec4AL_W(tl_uint8 wrap, const tl_wchar* label, Vec4* vector,
                                                    DbgMenuNode* node, tl_float32 minimum, tl_float32 maximum,
                                                    tl_float32 step, tl_float32 scale) {
  return AddDbgMenuVec4Tweaker<DbgMenuTweaker_Vec4AL_W>(wrap, label, vector, node, minimum, maximum, step, scale);
}

}  // namespace NS_ZARN
