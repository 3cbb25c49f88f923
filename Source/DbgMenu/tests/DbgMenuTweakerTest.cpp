/*
 * Exercises the menu's value editors, list boxes and value labels directly, with no menu manager,
 * page navigation or real drawer taking part. Each entry is bound to a local variable by address.
 * The stepping tests pass a flag word through Input to Update and then read that variable back;
 * the display tests compare the text that DrawnLine returns for an entry. Many tests carry one
 * variable through several updates, so the order of their statements matters: each expectation
 * starts from the value the previous update left. Variables and shared settings are declared
 * before the entries that point at them, and so outlive them.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace NS_ZARN {
namespace {

using dbgmenutest::DrawnLine;
using dbgmenutest::Input;

// Bits are combined with | into one word per update. The wrap bits act only together with the
// matching direction, and the two multiplier bits count only when kAccel is set as well.
constexpr tl_uint32 kUp = 0x4;
constexpr tl_uint32 kDown = 0x8;
constexpr tl_uint32 kWrapUp = 0x40;
constexpr tl_uint32 kWrapDown = 0x80;
constexpr tl_uint32 kReset = 0x100;
constexpr tl_uint32 kX10 = 0x200;
constexpr tl_uint32 kX100 = 0x400;
constexpr tl_uint32 kAccel = 0x800;

// One step of a fresh tweaker of the type over the variable; the variable afterwards.
template <class T>
T StepOnce(T start, T minimum, T maximum, T step, tl_uint8 wrap, tl_uint32 flags) {
  // The tweaker writes through the address of this local, so the result can be read after the
  // single update. The format is never used here because nothing is drawn, and the scale of 1
  // plays no part in stepping.
  T value = start;
  DbgMenuTweaker<T> tweaker(&value, u"%d", minimum, maximum, step, wrap, 1.0f);
  tweaker.Update(Input(flags), 0);
  return value;
}

// One table over the eight value types: (type, start, min, max, step, wrap, input, expected).
struct StepCase {
  const char* what;
  // A plain function pointer lets rows of different value types share one array, since the type is
  // fixed inside the function.
  std::int64_t (*run)();
  // 64 bits signed holds every expected value in the table, including the largest unsigned 32-bit
  // one.
  std::int64_t expected;
};

// The lambda has no capture, which is what lets it convert to the function pointer in StepCase.
// The arguments of a row must therefore be constants, not local variables of the test.
#define STEP(T, start, lo, hi, step, wrap, flags, expected, what)                                      \
  StepCase {                                                                                          \
    what, [] { return static_cast<std::int64_t>(StepOnce<T>(start, lo, hi, step, wrap, flags)); }, \
        static_cast<std::int64_t>(expected)                                                           \
  }

// A step that would pass a bound stops on it, and only a further step from the bound wraps: 9997 +
// 5 gives 9999, not -1. Wrapping needs both the tweaker's wrap setting and the wrap bit of that
// direction. Overflow counts as passing the bound: 4294967290 + 10 would be 4 in 32 bits, yet the
// maximum is expected. The multiplied step is narrowed to the type first, so 3 x 100 = 300 becomes
// 44 in 8 bits, while 100 + 200 stops at 255.
TEST(DbgMenuStepping, OneRuleOverEveryType) {
  const StepCase cases[] = {
      STEP(tl_int32, 9999, -1, 9999, 1, 1, kUp, 9999, "int at the maximum stays without the wrap bit"),
      STEP(tl_int32, 9999, -1, 9999, 1, 1, kUp | kWrapUp, -1, "int at the maximum wraps with 0x40"),
      STEP(tl_int32, 9999, -1, 9999, 1, 0, kUp | kWrapUp, 9999, "int without wrap never wraps"),
      STEP(tl_int32, 9998, -1, 9999, 1, 1, kUp | kWrapUp, 9999, "int below the maximum steps to it"),
      STEP(tl_int32, 9990, -1, 9999, 5, 1, kUp | kWrapUp, 9995, "int plain step"),
      STEP(tl_int32, 9997, -1, 9999, 5, 1, kUp | kWrapUp, 9999, "int past the maximum stops there first"),
      STEP(tl_int32, -1, -1, 9999, 1, 1, kDown | kWrapDown, 9999, "int at the minimum wraps down with 0x80"),
      STEP(tl_int32, -1, -1, 9999, 1, 1, kDown | kWrapUp, -1, "int decrease ignores 0x40"),
      STEP(tl_int32, 5, 0, 10, 1, 1, kUp | kDown, 5, "both directions do nothing"),
      STEP(tl_int32, 5, 0, 10, 1, 1, 0, 5, "no direction does nothing"),
      STEP(tl_int32, 0, 0, 100000, 1, 0, kUp | kAccel | kX10 | kX100, 1000, "x1000 with acceleration"),
      STEP(tl_int32, 0, 0, 100000, 1, 0, kUp | kAccel | kX100, 100, "x100 with acceleration"),
      STEP(tl_int32, 0, 0, 100000, 1, 0, kUp | kAccel | kX10, 10, "x10 with acceleration"),
      STEP(tl_int32, 0, 0, 100000, 1, 0, kUp | kX10 | kX100, 1, "multipliers need acceleration"),
      STEP(tl_int32, 0, 0, 100000, 1, 0, kUp | kX10, 1, "x10 alone does nothing"),
      STEP(tl_int32, 0x7FFFFFFE, 0, 0x7FFFFFFF, 5, 0, kUp, 0x7FFFFFFF, "int sum around the type stops at max"),
      STEP(tl_uint32, 4294967290u, 0u, 4294967295u, 10u, 0, kUp, 4294967295u, "unsigned sum wraps the type"),
      STEP(tl_uint32, 4294967290u, 3u, 4294967295u, 10u, 1, kUp | kWrapUp, 4294967295u, "not yet at max"),
      STEP(tl_uint32, 4294967295u, 3u, 4294967295u, 10u, 1, kUp | kWrapUp, 3u, "at max wraps to min"),
      STEP(tl_uint32, 5u, 0u, 100u, 10u, 0, kDown, 0u, "unsigned difference below zero stops at min"),
      STEP(signed char, 120, -128, 127, 10, 0, kUp, 127, "8-bit sum around the type"),
      STEP(signed char, -120, -128, 127, 10, 1, kDown | kWrapDown, -128, "8-bit decrease to the bound"),
      STEP(unsigned char, 0, 0, 255, 2, 0, kUp | kAccel | kX100, 200, "8-bit step x100 in the type"),
      STEP(unsigned char, 100, 0, 255, 2, 0, kUp | kAccel | kX100, 255, "8-bit x100 sum past the type"),
      STEP(unsigned char, 0, 0, 255, 3, 0, kUp | kAccel | kX100, 44, "8-bit step 300 truncated to 44"),
      STEP(short, 32000, -5, 32767, 1000, 0, kUp, 32767, "16-bit sum around the type"),
      STEP(short, -5, -5, 100, 1, 1, kDown | kWrapDown, 100, "16-bit wrap down"),
      STEP(unsigned short, 65535, 1, 65535, 1, 1, kUp | kWrapUp, 1, "unsigned 16-bit wrap up"),
      STEP(unsigned short, 10, 1, 65535, 100, 0, kDown, 1, "unsigned 16-bit below min"),
      STEP(tl_int64, 0x7FFFFFFFFFFFFFF0LL, 0, 0x7FFFFFFFFFFFFFFFLL, 0x20, 0, kUp, 0x7FFFFFFFFFFFFFFFLL,
           "64-bit sum around the type"),
      STEP(tl_int64, 1LL << 40, 0, 1LL << 50, 1LL << 30, 0, kUp, (1LL << 40) + (1LL << 30), "64-bit step"),
  };
  // The row's text is printed on failure, as the compared numbers alone would not tell which case
  // broke.
  for (const StepCase& c : cases) EXPECT_EQ(c.expected, c.run()) << c.what;
}

#undef STEP

// Floats follow the same clamp and wrap order as the integers: 0.9 + 0.25 stops at 1.0, and only a
// start of exactly 1.0 wraps to 0.0.
TEST(DbgMenuStepping, FloatRangeTest) {
  struct Case {
    float start, lo, hi, step;
    tl_uint8 wrap;
    tl_uint32 flags;
    float expected;
  };
  const Case cases[] = {
      {0.5f, 0.0f, 1.0f, 0.25f, 0, kUp, 0.75f},
      {0.9f, 0.0f, 1.0f, 0.25f, 1, kUp | kWrapUp, 1.0f},
      {1.0f, 0.0f, 1.0f, 0.25f, 1, kUp | kWrapUp, 0.0f},
      {0.1f, 0.0f, 1.0f, 0.25f, 0, kDown, 0.0f},
      {0.0f, 0.0f, 1.0f, 0.25f, 1, kDown | kWrapDown, 1.0f},
      {0.0f, 0.0f, 1000.0f, 0.5f, 0, kUp | kAccel | kX10 | kX100, 500.0f},
      // A negative step makes the increase go down: out of range, so the maximum.
      {0.5f, 0.0f, 1.0f, -0.25f, 0, kUp, 1.0f},
  };
  for (const Case& c : cases) {
    float value = c.start;
    // Calls the stepping function without a tweaker around it. The last argument is the value a
    // reset restores; no row sets kReset, so 0.125 must not show up in these results.
    DbgMenuStepValue(Input(c.flags), c.wrap, c.step, &value, c.lo, c.hi, 0.125f);
    EXPECT_FLOAT_EQ(c.expected, value) << c.start << " flags " << c.flags;
  }
  float value = 0.5f;
  // Reset wins over a direction in the same update: the result is 0.125, not 0.125 + 0.25 or 0.5 +
  // 0.25.
  DbgMenuStepValue(Input(kReset | kUp), 0, 0.25f, &value, 0.0f, 1.0f, 0.125f);
  EXPECT_FLOAT_EQ(0.125f, value);
}

TEST(DbgMenuStepping, ResetRestoresTheValueAtConstruction) {
  signed char small = 7;
  // This helper is given the range, the wrap setting and the scale but no step; the move from 7 to
  // 8 below fixes the step at one. The test owns the returned object and deletes it.
  DbgMenuTweaker<signed char>* tweaker = NewDbgMenuTweaker(&small, u"%d", -10, 10, 0, 1.0f);
  ASSERT_NE(nullptr, tweaker);
  tweaker->Update(Input(kUp), 0);
  EXPECT_EQ(8, small);
  small = -3;  // the owner changes it
  // The value comes from the tweaker's own copy taken at construction, so neither the 8 it wrote
  // nor the owner's -3 matters, and kUp adds nothing on top.
  tweaker->Update(Input(kReset | kUp), 0);
  EXPECT_EQ(7, small);
  delete tweaker;

  tl_int32 wide = 40;
  // Range, step, wrap and scale live in a separate object that several entries can share, while
  // the variable and its reset value belong to the single entry.
  DbgMenuTweakerTemplate<tl_int32> settings(u"%d", 0, 100, 5, 0, 1.0f);
  DbgMenuTemplateTweaker<tl_int32> shared(&settings, &wide);
  shared.Update(Input(kUp), 0);
  EXPECT_EQ(45, wide);
  settings.step = 10;  // read at every use
  shared.Update(Input(kUp), 0);
  EXPECT_EQ(55, wide);
  // Changing the shared step did not disturb the reset value, which is still the 40 that the
  // variable held when the entry was built.
  shared.Update(Input(kReset), 0);
  EXPECT_EQ(40, wide);
}

TEST(DbgMenuStepping, UnsignedCharTweakerStepsByOneAndWraps) {
  unsigned char byte = 3;
  // No step or wrap argument exists here: from the maximum 3 the wrap bit leads to 1, and the next
  // step gives 2.
  DbgMenuTweaker<unsigned char>* tweaker = NewDbgMenuTweakerUChar(&byte, u"%d", 1, 3, 1.0f);
  tweaker->Update(Input(kUp | kWrapUp), 0);
  EXPECT_EQ(1, byte);
  tweaker->Update(Input(kUp), 0);
  EXPECT_EQ(2, byte);
  delete tweaker;
}

TEST(DbgMenuStepping, BoolStepping) {
  struct Case {
    bool start;
    // With 0, up sets true and down sets false whatever the value was. With 1, either direction
    // flips it. Both directions together, or multiplier bits alone, leave it unchanged in either
    // mode.
    tl_uint8 toggle;
    tl_uint32 flags;
    bool expected;
  };
  const Case cases[] = {
      {false, 0, kDown, false}, {false, 1, kDown, true}, {true, 0, kUp, true},         {true, 1, kUp, false},
      {false, 0, kUp, true},    {true, 0, kDown, false}, {false, 1, kUp | kDown, false}, {false, 1, kAccel | kX100, false},
  };
  for (const Case& c : cases) {
    bool value = c.start;
    DbgMenuTweaker_Bool<4> tweaker(u"%s", &value, c.toggle);
    tweaker.Update(Input(c.flags), 0);
    EXPECT_EQ(c.expected, value) << c.start << " toggle " << int(c.toggle) << " flags " << c.flags;
  }
  bool value = true;
  DbgMenuTweaker_Bool<2> fixed(u"%s", &value);  // pair 2 never toggles
  fixed.Update(Input(kUp), 0);
  EXPECT_TRUE(value);
  value = false;
  // The variable was true at construction, so the reset brings true back even though false was
  // assigned from outside.
  fixed.Update(Input(kReset), 0);
  EXPECT_TRUE(value);
}

// ---- display

TEST(DbgMenuDisplay, ScaledValues) {
  float quarter = 0.25f;
  // The scale applies to the drawn text only: 0.25 x 100 is shown as 25, and the variable stays
  // 0.25.
  DbgMenuTweaker<float> percent(&quarter, u"%f", 0.0f, 1.0f, 0.01f, 0, 100.0f);
  EXPECT_EQ(u"25.000000", DrawnLine(percent));
  EXPECT_FLOAT_EQ(0.25f, quarter);

  tl_int32 count = 7;
  DbgMenuTweaker<tl_int32> halves(&count, u"[%d]", 0, 10, 1, 0, 0.5f);
  EXPECT_EQ(u"[3]", DrawnLine(halves));  // 3.5 truncated
  DbgMenuTweaker<tl_int32> plain(&count, u"ShopLv : %d", 0, 10, 1, 0, 1.0f);
  EXPECT_EQ(u"ShopLv : 7", DrawnLine(plain));

  signed char small = 100;
  // The scaled value is converted back to the variable's type before formatting, so 200 - 256 =
  // -56 appears.
  DbgMenuTweaker<signed char> doubled(&small, u"%d", -128, 127, 1, 0, 2.0f);
  EXPECT_EQ(u"-56", DrawnLine(doubled));  // 200 narrowed to 8 bits

  // Larger than the signed 32-bit maximum of 2147483647, so a detour through a signed int would
  // show up in the text.
  tl_uint32 big = 3000000000u;
  DbgMenuTweaker<tl_uint32> unsignedScaled(&big, u"%u", 0u, 4294967295u, 1u, 0, 1.0f);
  EXPECT_EQ(u"3000000000", DrawnLine(unsignedScaled));

  tl_int64 huge = 1LL << 40;
  // 2 x 2^40 = 2^41 needs the 64-bit format; a 32-bit conversion would lose every set bit.
  DbgMenuTweaker<tl_int64> hugeScaled(&huge, u"%I64d", 0, 1LL << 50, 1, 0, 2.0f);
  EXPECT_EQ(u"2199023255552", DrawnLine(hugeScaled));
}

TEST(DbgMenuDisplay, BoolPairs) {
  struct Case {
    tl_uint8 pair;
    const char16_t* yes;
    const char16_t* no;
  };
  const Case cases[] = {{0, u"Yes", u"No"},      {3, u"はい", u"いいえ"}, {11, u"真", u"偽"},
                        {16, u"o", u"x"},        {19, u"○", u"×"},        {23, u"１", u"０"},
                        {26, u"使う", u"使わない"}, {27, u"", u""},         {255, u"", u""}};
  for (const Case& c : cases) {
    // Building a std::u16string from the expected text makes the comparison go by content rather
    // than by address.
    EXPECT_EQ(std::u16string(c.yes), DbgMenuBoolText(c.pair, true)) << int(c.pair);
    EXPECT_EQ(std::u16string(c.no), DbgMenuBoolText(c.pair, false)) << int(c.pair);
  }
  bool on = true;
  // The template argument picks the word pair, and the variable is read at each draw, so the text
  // follows the assignment below without an update.
  DbgMenuTweaker_Bool<23>* digits = NewDbgMenuTweaker_Bool<23>(u"<%s>", &on);
  EXPECT_EQ(u"<１>", DrawnLine(*digits));
  on = false;
  EXPECT_EQ(u"<０>", DrawnLine(*digits));
  delete digits;

  DbgMenuBoolTemplate settings(u"T:%s", 1);
  // The variable is still false from the lines above. The settings carry toggle mode 1, so one
  // step up flips it to true, and the two labels below then draw their true words.
  DbgMenuTemplateTweaker_Bool<12> shared(&on, &settings);
  EXPECT_EQ(u"T:Disable", DrawnLine(shared));
  shared.Update(Input(kUp), 0);
  EXPECT_TRUE(on);
  DbgMenuValLabel_Bool<24> valueLabel(u"%s", &on);
  valueLabel.Update(Input(kUp), 0);
  EXPECT_TRUE(on);
  EXPECT_EQ(u"する", DrawnLine(valueLabel));
  DbgMenuStaticValLabel_Bool<25> staticLabel(u"-%s-", &on);
  EXPECT_EQ(u"-ある-", DrawnLine(staticLabel));
}

TEST(DbgMenuDisplay, ListBoxes) {
  // The boxes are handed this array together with its length, and one table serves boxes over
  // different integer types.
  static const DbgMenuListEntry kEntries[] = {{u"zero", 0}, {u"ten", 10}, {u"twenty", 20}};
  tl_int32 target = 5;  // in no entry
  DbgMenuListBox<tl_int32>* box = NewDbgMenuListBox(u"mode %s", &target, kEntries, 3);
  EXPECT_EQ(u"mode <ERROR>", DrawnLine(*box));
  box->Update(Input(0), 0);
  EXPECT_EQ(u"mode <ERROR>", DrawnLine(*box));
  EXPECT_EQ(5, target);
  // With no matching entry, a step up selects the first one rather than the second, and only then
  // is the variable written. The idle update before it left 5 in place.
  box->Update(Input(kUp), 0);
  EXPECT_EQ(u"mode zero", DrawnLine(*box));
  EXPECT_EQ(0, target);
  box->Update(Input(kUp), 0);
  box->Update(Input(kUp), 0);
  EXPECT_EQ(20, target);
  // From the last entry the wrap bit leads back to the first, although the box was created without
  // a wrap argument.
  box->Update(Input(kUp | kWrapUp), 0);
  EXPECT_EQ(0, target);
  delete box;

  unsigned char byte = 20;
  DbgMenuListBox<unsigned char> bytes(u"%s", &byte, kEntries, 3);
  EXPECT_EQ(u"twenty", DrawnLine(bytes));
  bytes.Update(Input(kDown), 0);
  EXPECT_EQ(10, byte);
  // Reset returns to 20, the value at construction, and the drawn text follows it.
  bytes.Update(Input(kReset), 0);
  EXPECT_EQ(u"twenty", DrawnLine(bytes));

  DbgMenuListTemplate list(u"[%s]", kEntries, 3);
  tl_int32 picked = 10;
  DbgMenuTemplateListBox<tl_int32> shared(&list, &picked);
  EXPECT_EQ(u"[ten]", DrawnLine(shared));
  shared.Update(Input(kUp), 0);
  EXPECT_EQ(20, picked);
  EXPECT_EQ(u"[twenty]", DrawnLine(shared));
}

TEST(DbgMenuDisplay, VectorEditorsTouchOnlyTheirComponent) {
  Vec4 colour{0.1f, 0.2f, 0.3f, 0.4f};
  DbgMenuStaticLabelNode page(u"colour");
  // The whole vector is passed, but the entry is bound to z alone: 0.3 + 0.5 = 0.8, with the other
  // three components checked for change.
  DbgMenuTweaker_Vec4AL_Z* blue = AddDbgMenuTweaker_Vec4AL_Z(0, u"B %0.3f", &colour, &page, 0.0f, 1.0f, 0.5f, 1.0f);
  ASSERT_NE(nullptr, blue);
  blue->Update(Input(kUp), 0);
  EXPECT_FLOAT_EQ(0.8f, colour.z);
  EXPECT_FLOAT_EQ(0.1f, colour.x);
  EXPECT_FLOAT_EQ(0.2f, colour.y);
  EXPECT_FLOAT_EQ(0.4f, colour.w);
  EXPECT_EQ(u"B 0.800", DrawnLine(*blue));
  blue->Update(Input(kReset), 0);
  EXPECT_FLOAT_EQ(0.3f, colour.z);

  DbgMenuTweaker_Vec4AL_W* alpha = AddDbgMenuTweaker_Vec4AL_W(0, u"A %0.1f", &colour, &page, 0.0f, 1.0f, 0.1f, 10.0f);
  // 0.4 x 10 is displayed while the component itself keeps 0.4.
  EXPECT_EQ(u"A 4.0", DrawnLine(*alpha));

  DbgMenuTweakerTemplate<float> settings(u"%0.2f", 0.0f, 1.0f, 0.05f, 0, 1.0f);
  DbgMenuTemplateTweaker_Vec4AL_X red(&settings, &colour);
  // 0.1 - 0.05 = 0.05 in x; the z check guards against a write to the wrong component.
  red.Update(Input(kDown), 0);
  EXPECT_FLOAT_EQ(0.05f, colour.x);
  EXPECT_FLOAT_EQ(0.3f, colour.z);
  EXPECT_EQ(u"0.05", DrawnLine(red));

  DbgMenuValLabel_Vec4AL_Y green(&colour);
  EXPECT_EQ(u"Final Color Green   : 0.200", DrawnLine(green));
}

TEST(DbgMenuDisplay, ValueLabels) {
  DbgMenuStaticLabelNode page(u"values");
  tl_int32 souls = 1234;
  EXPECT_EQ(u"Total Get Soul : 1234", DrawnLine(*DbgMenuItem::AddStaticValLabelInt(&page, u"Total Get Soul : %d", &souls)));
  float ratio = 0.5f;
  EXPECT_EQ(u"0.500", DrawnLine(*DbgMenuItem::AddStaticValLabelFloat(&page, u"%0.3f", &ratio)));
  short offset = -2;
  EXPECT_EQ(u"-2", DrawnLine(*NewDbgMenuStaticValLabelShort(&page, u"%d", &offset)));
  unsigned char byte = 200;
  EXPECT_EQ(u"200", DrawnLine(*AddDbgMenuByteLabel(&page, u"%d", &byte)));
  // All four helpers above attached their label to the page, including the one whose name begins
  // with New.
  EXPECT_EQ(4u, page.GetChildCount());

  const tl_wchar* name = u"name";
  // The label is bound to the address of the pointer variable, not to the text itself, hence
  // &name.
  DbgMenuValLabel<const tl_wchar*>* text = NewDbgMenuValLabel(u"[%s]", &name);
  EXPECT_EQ(u"[name]", DrawnLine(*text));
  delete text;
  bool flag = true;
  DbgMenuValLabel<bool> flagLabel(u"%d", &flag);
  EXPECT_EQ(u"1", DrawnLine(flagLabel));
  signed char negative = -5;
  DbgMenuValLabel<signed char> negativeLabel(u"%d", &negative);
  // The sign must survive the widening to int for %d; treated as unsigned, the byte would print
  // 251.
  EXPECT_EQ(u"-5", DrawnLine(negativeLabel));
}

}  // namespace
}  // namespace NS_ZARN
