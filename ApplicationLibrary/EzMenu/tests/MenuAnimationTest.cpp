// Layout animations, scenes and the slots that play them, over writer-made layouts: the
// interpolation strategies, one animation's evaluation, scene keys stepped frame by
// frame, the shape-host and dialog scene slots.
#include <gtest/gtest.h>

#include <bit>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/menulayout/MenuLayoutWriter.h"

using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuRect;
using EzMenu::DynamicUI::CMenuResourceFactory;
using EzMenu::DynamicUI::MenuLayoutAnimation;
using EzMenu::DynamicUI::MenuLayoutScene;

namespace animtest {

// A menu system with its object allocator, a factory over a writer-made layout and the
// dialogs opened from it.
class AnimationTest : public ::testing::Test {
 protected:
  // Initialising before a test body runs matters because Load hands the address of system to the
  // factory and Open passes it on to each dialog.
  AnimationTest() { system.Initialize(nullptr); }
  ~AnimationTest() override {
    // Teardown runs against the order of creation: the dialogs go back through the factory that
    // made them, then the factory goes, then the system both were given. Resetting the factory
    // first would leave no object to call DestroyDialog on.
    for (EzMenuDialog* d : dialogs) factory->DestroyDialog(d);
    factory.reset();
    system.Terminate();
  }
  // Writes the text as a binary block and hands it to a new factory. It returns void because the
  // ASSERT macros need a void function.
  void Load(const std::string& text) {
    const gwtools::MenuLayoutResult result = gwtools::WriteMenuLayout(text);
    ASSERT_TRUE(result.ok) << result.error;
    // The factory is given a pointer into this buffer. Keeping it in a member rather than a local
    // means the pointer stays valid after Load returns.
    bytes = result.bytes;
    factory = std::make_unique<CMenuResourceFactory>(TLGetDefaultHeap(), &system);
    ASSERT_TRUE(factory->Load(bytes.data(), static_cast<tl_uint32>(bytes.size())));
  }
  // Opens a dialog by its record name. The fixture keeps ownership: a dialog that was created is
  // noted for the destructor, so a test must not destroy it itself, and a null result is not
  // noted.
  EzMenuDialog* Open(const tl_wchar* record) {
    EzMenuDialog* d = factory->CreateDialog(VaRerez::VaRerezValue(), record, &system, nullptr);
    if (d) dialogs.push_back(d);
    return d;
  }
  const MenuLayoutAnimation* Anim(const tl_wchar* name) { return factory->FindAnimationObject(name); }
  const MenuLayoutScene* Scene(const tl_wchar* name) { return factory->FindSceneObject(name); }

  // Members are destroyed in reverse order, so system and bytes, declared ahead of factory, also
  // outlive it by language rule.
  EzMenu::EzMenuSystem system{TLGetDefaultHeap()};
  std::vector<std::uint8_t> bytes;
  std::unique_ptr<CMenuResourceFactory> factory;
  std::vector<EzMenuDialog*> dialogs;
};

// Holds what one evaluation writes. The defaults are the identity: no offset, scale 1, neutral
// tint, no angle. An anchor still at -1 shows that the evaluation did not set one.
struct Sample {
  float ox = 0, oy = 0, sx = 1, sy = 1;
  tl_uint32 tint = EzMenu::kEzMenuNeutralColour;
  float angle = 0;
  tl_int32 anchor = -1;
};

// Evaluates an animation at a time in frames, over a rectangle given as left, top, right, bottom.
// Tint and angle go in as well as out, so the caller can pass starting values and see whether the
// keys combine with them or replace them.
Sample Eval(const MenuLayoutAnimation* a, double t, const EzMenuRect& r = EzMenuRect{0, 0, 100, 50},
            float angleIn = 0.0f, tl_uint32 tintIn = EzMenu::kEzMenuNeutralColour) {
  Sample s;
  s.angle = angleIn;
  s.tint = tintIn;
  a->Evaluate(t, r, 1.0f, 1.0f, s.tint, s.angle, s.ox, s.oy, s.sx, s.sy, s.anchor);
  return s;
}

// The smallest pieces a dialog statement can refer to by name: a Null shape n and a Static control
// st. Tests that only look up animations prepend it too, though they open no dialog.
const char kShapes[] = "shape n Null i16:0 i16:0 i16:100 i16:50\ncontrol st Static\n";

TEST_F(AnimationTest, InterpolationStrategies) {
  // After its frame a key carries an interpolation byte (0 holds, 1 is straight, 2 is eased) and a
  // flag that is 1 for relative and 0 for absolute. The first key of a pair decides how the pair
  // runs, so the eased pairs can end in a key with byte 1.
  Load(std::string(kShapes) +
       "anim linear 10 0 0 0\ntrack 0\nkey 0 1 1 i16:0 i16:0\nkey 10 1 1 i16:100 i16:0\n"
       "anim none 10 0 0 0\ntrack 0\nkey 0 0 1 i16:0 i16:0\nkey 10 0 1 i16:100 i16:0\n"
       "anim equal 10 0 0 0\ntrack 0\nkey 4 1 1 i16:0 i16:0\nkey 4 1 1 i16:100 i16:0\n"
       "anim ease 10 0 0 0\ntrack 0\nkey 0 2 1 i16:0 i16:0 ease 0.42 0 0.58 1\nkey 10 1 1 i16:1000 i16:0\n"
       "anim diag 10 0 0 0\ntrack 0\nkey 0 2 1 i16:0 i16:0 ease 0.25 0.25 0.75 0.75\nkey 10 1 1 i16:1000 i16:0\n");
  // A tolerance of 0 demands the exact value; the eased rows allow for the curve being solved
  // numerically.
  struct Case {
    const tl_wchar* anim;
    double time;
    float x;
    float tolerance;
  };
  // Before the first key the straight line is continued: at -5 the progress is -5/10, giving -50.
  // A held pair stays at 0 up to 9.99 and jumps at 10. The two keys of "equal" share frame 4, so
  // there is no span to divide by, and the result lies halfway at 50.
  const Case cases[] = {
      {u"linear", 5, 50, 0},       {u"linear", -5, -50, 0},      {u"linear", 10, 100, 0},
      {u"none", 9.99, 0, 0},       {u"none", 10, 100, 0},        {u"equal", 2, 50, 0},
      {u"ease", 1, 19.6f, 10},     {u"ease", 5, 500, 0.5f},      {u"ease", 9, 980.4f, 10},
      {u"diag", 1, 100, 0.001f},   {u"diag", 5, 500, 0.001f},    {u"diag", 9, 900, 0.001f},
  };
  for (const Case& c : cases) {
    const MenuLayoutAnimation* a = Anim(c.anim);
    ASSERT_NE(nullptr, a);
    // The message narrows the first letter of the name to char. "equal" and "ease" both print e,
    // and the time tells them apart.
    EXPECT_NEAR(c.x, Eval(a, c.time).ox, c.tolerance) << static_cast<char>(c.anim[0]) << " at " << c.time;
  }
  // The eased progress itself.
  const float ease[4] = {0.42f, 0.0f, 0.58f, 1.0f};
  // Called directly, the strategy takes start, end, time and the four ease floats, and gives
  // progress rather than a blended value. The ease floats are symmetric about the middle, so time
  // 5 of 10 must give 0.5, and the results at 1 and 9 must add up to about 1.
  const EzMenu::DynamicUI::DMEBilinearInterpolationStrategy bilinear;
  EXPECT_NEAR(0.02, bilinear.Interpolate(0, 10, 1, ease), 0.01);
  EXPECT_NEAR(0.5, bilinear.Interpolate(0, 10, 5, ease), 1e-6);
  EXPECT_NEAR(0.98, bilinear.Interpolate(0, 10, 9, ease), 0.01);
  const float diag[4] = {0.25f, 0.25f, 0.75f, 0.75f};
  // With both control points on the diagonal the curve is the straight line itself, so progress
  // equals the time that went in.
  for (double u : {0.1, 0.3, 0.5, 0.7, 0.9}) EXPECT_NEAR(u, bilinear.Interpolate(0, 1, u, diag), 1e-6) << u;
  float roots[3];
  // The arguments are the coefficients of s squared, s and the constant, with a leading 1: the
  // product expands to s^3 - 1.5s^2 - 1.5s + 1. Only the number of roots is checked, not their
  // order.
  ASSERT_EQ(3, EzMenu::DynamicUI::MenuSolveCubic(-1.5f, -1.5f, 1.0f, roots));  // (s - 0.5)(s - 2)(s + 1)
}

// Colour keys blend channel by channel; the channels are worked out together, so this
// holds them to the one-channel rule: each product cut to 0..255 and truncated, the sum
// at most 255; the relative tint multiplied in as EzMenuColourMultiply does.
TEST_F(AnimationTest, ColourBlendsMatchTheOneChannelRuleAlsoBeforeTheKeys) {
  // Both animations hold the same two colours and differ only in the relative flag, so one
  // expected colour serves the tint path and the corner path.
  Load(std::string(kShapes) +
       "anim rel 10 0 0 0\ntrack 2\nkey 0 1 1 i16:2 pad:2 col:FF00807F\nkey 10 1 1 i16:2 pad:2 col:01FF33C8\n"
       "anim abs 10 0 0 0\ntrack 2\nkey 0 1 0 i16:2 pad:2 col:FF00807F\nkey 10 1 0 i16:2 pad:2 col:01FF33C8\n");
  // Written as "not greater than 0" so that a NaN also ends up as 0 and never reaches the integer
  // cast.
  auto cut = [](float v) -> tl_uint32 {
    if (!(v > 0.0f)) return 0;
    if (v > 255.0f) return 255;
    return static_cast<tl_uint32>(v);
  };
  // Expected colour for progress t, worked out one byte at a time. t may be negative, for times
  // before the first key.
  auto blend = [&](tl_uint32 a, tl_uint32 b, float t) {
    tl_uint32 out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
      // Each product is truncated before the sum, so rounding loss counts twice: 255 and 1 at t =
      // 0.5 give 127 + 0 = 127, not 128. At t = -0.5 the first product is 382.5 and is cut to 255,
      // while the second is negative and is cut to 0.
      tl_uint32 v = cut(static_cast<float>((a >> shift) & 0xFFu) * (1.0f - t)) +
                    cut(static_cast<float>((b >> shift) & 0xFFu) * t);
      out |= (v > 255 ? 255 : v) << shift;
    }
    return out;
  };
  // The times cover both sides of the pair, its two ends, and fractions whose products do not come
  // out whole.
  for (double time : {-5.0, -0.5, 0.0, 1.0, 2.5, 3.3, 7.0, 9.9, 10.0, 12.0, 25.0}) {
    const float t = static_cast<float>(time / 10.0);
    // From the last key on its value holds; before the first the pair runs on.
    const tl_uint32 col = time >= 10.0 ? 0x01FF33C8u : blend(0xFF00807Fu, 0x01FF33C8u, t);
    // Neutral, all ones, all zeros and a mixed tint are each tried, so the multiply is checked
    // where it changes nothing, raises, clears and differs by channel.
    for (tl_uint32 tintIn : {EzMenu::kEzMenuNeutralColour, 0xFFFFFFFFu, 0x00000000u, 0x7F01FF80u}) {
      EXPECT_EQ(EzMenu::EzMenuColourMultiply(tintIn, col),
                Eval(Anim(u"rel"), time, EzMenuRect{0, 0, 100, 50}, 0.0f, tintIn).tint)
          << time << " " << tintIn;
    }
    // The absolute key replaces the corner colour entirely, so nothing of the 0x11223344 passed in
    // may show in the result.
    EXPECT_EQ(col, Anim(u"abs")->EvaluateCornerColour(time, 0x11223344u, 1)) << time;
  }
}

TEST_F(AnimationTest, EvaluateScaleAngleAndColour) {
  // The last number of an anim statement comes back as the anchor, 5 for the two spins. In the
  // angle and colour keys the first i16 picks the form of the value: for angles 0 reads radians as
  // a float and 1 whole turns as an integer, and for colours 0 reads a lone alpha byte.
  Load(std::string(kShapes) +
       "anim grow 10 4 0 0\ntrack 1\nkey 0 1 0 i16:200 i16:200\n"
       "anim spin7 10 0 0 5\ntrack 3\nkey 0 1 1 i16:0 pad:2 f32:7.0\n"
       "anim spin2pi 10 0 0 5\ntrack 3\nkey 0 1 0 i16:0 pad:2 f32:6.2831855\n"
       "anim turns 0 0 0 0\ntrack 3\nkey 0 1 0 i16:1 pad:2 i32:2\n"
       "anim alphaRel 10 0 0 0\ntrack 2\nkey 0 1 1 i16:0 pad:2 u8:64\n"
       "anim alphaAbs 10 0 0 0\ntrack 2\nkey 0 1 0 i16:0 pad:2 u8:64\n"
       "anim bilinearNoEase 10 0 0 0\ntrack 0\nkey 0 2 1 i16:0 i16:0\nkey 10 1 1 i16:100 i16:0\n"
       "anim far 10 0 0 0\ntrack 3\nkey 0 1 0 i16:0 pad:2 f32:1e30\n"
       "anim inf 10 0 0 0\ntrack 3\nkey 0 1 0 i16:0 pad:2 f32:inf\n");
  // A key of 200 is 200 percent, so the scale is 2. The offset keeps the middle of the 100 by 50
  // rectangle in place: growing by 100 and 50 moves the top left corner back by half of each, -50
  // and -25.
  const Sample grow = Eval(Anim(u"grow"), 0);
  EXPECT_FLOAT_EQ(2.0f, grow.sx);
  EXPECT_FLOAT_EQ(2.0f, grow.sy);
  EXPECT_FLOAT_EQ(-50.0f, grow.ox);
  EXPECT_FLOAT_EQ(-25.0f, grow.oy);

  const Sample spin = Eval(Anim(u"spin7"), 0);
  // 7 radians is more than one turn, and two turns are taken off, leaving about -5.57. The result
  // keeps within one turn but may be negative.
  EXPECT_FLOAT_EQ(7.0f - 12.566371f, spin.angle);
  EXPECT_EQ(5, spin.anchor);
  // Exactly one turn is kept and not folded to 0. The incoming angle of 3 has no effect because
  // the key is absolute.
  EXPECT_FLOAT_EQ(6.2831855f, Eval(Anim(u"spin2pi"), 0, EzMenuRect{0, 0, 100, 50}, 3.0f).angle);
  // Whole turns over a length-0 animation: one frame long, two turns at its end.
  EXPECT_EQ(1, Anim(u"turns")->GetLength());
  EXPECT_NEAR(0.0f, Eval(Anim(u"turns"), 0).angle, 1e-6);

  // A relative alpha key tints only the alpha; an absolute one leaves the tint neutral
  // and sets the corners' alpha.
  const Sample rel = Eval(Anim(u"alphaRel"), 0, EzMenuRect{0, 0, 100, 50}, 0.0f, 0x80FF4020u);
  // Alpha 64 against the neutral 128 is a factor of one half, so 0x80 becomes 0x40 while the three
  // colour channels pass through unchanged.
  EXPECT_EQ(0x40FF4020u, rel.tint);
  EXPECT_EQ(0x11223344u, Anim(u"alphaRel")->EvaluateCornerColour(0, 0x11223344u, 2));
  const Sample abs = Eval(Anim(u"alphaAbs"), 0, EzMenuRect{0, 0, 100, 50}, 0.0f, 0x10FF4020u);
  EXPECT_EQ(EzMenu::kEzMenuNeutralColour, abs.tint);
  // Only the top byte is replaced, 0x11 by 0x40 (64); the rest of the corner colour stays.
  EXPECT_EQ(0x40223344u, Anim(u"alphaAbs")->EvaluateCornerColour(0, 0x11223344u, 2));

  // Angles far out or not finite stay within a turn either way.
  EXPECT_LE(std::fabs(Eval(Anim(u"far"), 0).angle), 6.2831855f);
  // Infinity cannot be reduced by whole turns, so the expected answer is exactly 0, whereas the
  // finite 1e30 only has to land within the bound.
  EXPECT_EQ(0.0f, Eval(Anim(u"inf"), 0).angle);

  // An ease without its four floats runs straight.
  EXPECT_FLOAT_EQ(30.0f, Eval(Anim(u"bilinearNoEase"), 3).ox);
}

TEST_F(AnimationTest, EachTrackFindsItsOwnKeysWhetherOrNotTheTracksShareTheirFrames) {
  // "apart": position keyed at 0 and 10, scale at 0 and 20 (straight), a relative alpha
  // held at 0, 5 and 20.
  // "shared": the same three tracks keyed at 0 and 20.
  Load(std::string(kShapes) +
       "anim apart 20 0 0 0\ntrack 0\nkey 0 1 1 i16:0 i16:0\nkey 10 1 1 i16:100 i16:0\n"
       "track 1\nkey 0 1 1 i16:100 i16:100\nkey 20 1 1 i16:300 i16:100\n"
       "track 2\nkey 0 0 1 i16:0 pad:2 u8:128\nkey 5 0 1 i16:0 pad:2 u8:64\nkey 20 0 1 i16:0 pad:2 u8:32\n"
       "anim shared 20 0 0 0\ntrack 0\nkey 0 1 1 i16:0 i16:0\nkey 20 1 1 i16:100 i16:0\n"
       "track 1\nkey 0 1 1 i16:100 i16:100\nkey 20 1 1 i16:300 i16:100\n"
       "track 2\nkey 0 1 1 i16:0 pad:2 u8:128\nkey 20 1 1 i16:0 pad:2 u8:64\n");
  const EzMenuRect r{0, 0, 0, 0};  // scale moves nothing
  // Scale at frame 15 of 20 is 1 + 2 * 15/20 = 2.5 in both animations. In "apart" the alpha is
  // still that of the key at 5, 64 = 0x40. In "shared" it blends to 128 * 0.25 + 64 * 0.75 = 80 =
  // 0x50. A key lookup shared across the tracks of "apart" would get one of these wrong.
  const struct {
    const tl_wchar* anim;
    double frame;
    float ox, sx;
    tl_uint32 tint;
  } cases[] = {
      {u"apart", 15, 100.0f, 2.5f, 0x40808080u},   // position held past its last key
      {u"apart", 4, 40.0f, 1.4f, 0x80808080u},     // before the colour's second key
      {u"shared", 15, 75.0f, 2.5f, 0x50808080u},
      {u"shared", 5, 25.0f, 1.5f, 0x70808080u},
  };
  for (const auto& c : cases) {
    const Sample s = Eval(Anim(c.anim), c.frame, r);
    EXPECT_FLOAT_EQ(c.ox, s.ox) << c.frame;
    EXPECT_FLOAT_EQ(c.sx, s.sx) << c.frame;
    EXPECT_EQ(c.tint, s.tint) << c.frame;
  }
}

// Animations of shared, held or straight keys without orbit or angle keys evaluate
// through their packed segments; a relative orbit of angle 0 adds exactly nothing but
// sends the same keys through the general path: both agree to the bit, before, between,
// on and after the keys.
TEST_F(AnimationTest, PackedSegmentsGiveTheGeneralPathsResultsToTheBit) {
  // Two keys on frame 7 make a jump: the first ends the span from 0, the second begins the span to
  // 19. Held and straight keys alternate, so both kinds of span are compared.
  const std::string tracks =
      "track 0\nkey 0 1 1 i16:3 i16:-7\nkey 7 0 1 i16:40 i16:11\nkey 7 0 1 i16:-5 i16:9\nkey 19 1 1 i16:77 i16:-30\n"
      "track 1\nkey 0 0 0 i16:90 i16:130\nkey 7 1 0 i16:210 i16:70\nkey 7 0 0 i16:33 i16:100\nkey 19 1 0 i16:150 i16:260\n"
      "track 2\nkey 0 1 1 i16:2 pad:2 col:FF00807F\nkey 7 0 1 i16:1 pad:2 col:01FF33C8\nkey 7 0 1 i16:2 pad:2 col:7F10F020\n"
      "key 19 1 1 i16:2 pad:2 col:20304050\n";
  // The orbit keys sit on the same frames as the other tracks, repeated 7 included, so they do not
  // add a frame of their own.
  const std::string orbit = "track 100\nkey 0 1 1 f32:0\nkey 7 1 1 f32:0\nkey 7 1 1 f32:0\nkey 19 1 1 f32:0\n";
  Load(std::string(kShapes) + "anim packed 20 5 0 0\n" + tracks + "anim general 20 5 0 0\n" + tracks + orbit +
       "anim absolute 20 8 4 0\ntrack 0\nkey 0 1 0 i16:10 i16:20\nkey 9 1 0 i16:50 i16:-20\n"
       "track 2\nkey 0 1 0 i16:2 pad:2 col:FF00807F\nkey 9 1 0 i16:2 pad:2 col:01FF33C8\n");
  const EzMenuRect r{12.5f, -3.0f, 131.0f, 47.25f};
  // Sampling starts before the first key and ends after the last one at 19 and after the length of
  // 20. The 0.37 step gives fractional times, where a different order of float operations would
  // show.
  for (double t = -4.0; t < 24.0; t += 0.37) {
    const Sample p = Eval(Anim(u"packed"), t, r, 0.0f, 0x90A0B0C0u);
    const Sample g = Eval(Anim(u"general"), t, r, 0.0f, 0x90A0B0C0u);
    // Comparing the bits is stricter than comparing floats, which would accept -0 for 0.
    EXPECT_EQ(std::bit_cast<tl_uint32>(p.ox), std::bit_cast<tl_uint32>(g.ox)) << t;
    EXPECT_EQ(std::bit_cast<tl_uint32>(p.oy), std::bit_cast<tl_uint32>(g.oy)) << t;
    EXPECT_EQ(std::bit_cast<tl_uint32>(p.sx), std::bit_cast<tl_uint32>(g.sx)) << t;
    EXPECT_EQ(std::bit_cast<tl_uint32>(p.sy), std::bit_cast<tl_uint32>(g.sy)) << t;
    EXPECT_EQ(p.tint, g.tint) << t;
  }
  // An absolute position against its anchor, an absolute colour leaving the tint neutral.
  const Sample a = Eval(Anim(u"absolute"), 4.5, r, 0.0f, 0x90A0B0C0u);
  // Halfway through, at 4.5 of 9, the keys give x = (10 + 50) / 2 = 30 and y = (20 - 20) / 2 = 0.
  // The offset is that point less the middle of the rectangle (71.75, 22.125), so about -41.75 and
  // -22.125.
  EXPECT_FLOAT_EQ(a.ox, 30.0f - (12.5f + (131.0f - 12.5f) * 0.5f));
  EXPECT_FLOAT_EQ(a.oy, 0.0f - (-3.0f + (47.25f + 3.0f) * 0.5f));
  EXPECT_EQ(a.tint, EzMenu::kEzMenuNeutralColour);
}

// Start 10, span 30, on an animation of length 10, stepped frame by frame as a dialog
// slot would, the object's slot advancing one frame between steps.
class SceneKeyTest : public AnimationTest {
 protected:
  // State of the object's slot right after the scene step for a frame and before the slot itself
  // advances.
  struct Seen {
    int frame;
    int time;  // in frames
    bool stopped;
    float speed;
  };
  // Plays one scene key in the given mode over the frames from..to, both included, and returns
  // what slot 0 showed. The key covers frames 10 to 39. With backwards set, from must be the
  // larger number, or the loop never meets its end.
  std::vector<Seen> Run(int mode, bool backwards, int from, int to) {
    Load(std::string(kShapes) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n" +
         "anim a10 10 0 0 0\ntrack 0\nkey 0 1 1 i16:0 i16:0\nkey 10 1 1 i16:10 i16:0\n"
         "scene s 40\nstrack o\nskey 10 30 1 " + std::to_string(mode) + " 0 0\n");
    EzMenuDialog* d = Open(u"d");
    EzMenuDlgObj* o = d->FindDlgObj(u"o");
    const MenuLayoutScene* scene = Scene(u"s");
    std::vector<Seen> seen;
    const int step = backwards ? -1 : 1;
    // Stopping one step beyond the end keeps the last frame in the run in either direction.
    for (int f = from; f != to + step; f += step) {
      // The scene acts first and the slot advances afterwards, so the frame where a key starts
      // shows the start time itself and the next frame shows one frame more.
      scene->Step(d, f, backwards, 1.0f, 0);
      if (o->GetSlotAnimation(0)) {
        // Slot times are seconds in floating point; times 60 and rounded, they become whole frames
        // that can be compared exactly. Frames without an animation in the slot are left out, so
        // the first entry is the frame where the key took effect.
        seen.push_back(Seen{f, static_cast<int>(std::lround(o->GetAnimationTime(0) * 60)), o->IsAnimationStopped(0),
                            o->GetAnimationSpeed(0)});
      }
      o->Update(1.0f / 60);
    }
    return seen;
  }
  // Gives null for a frame that was not recorded, so callers that dereference the result must ask
  // only for frames from the key's start on.
  static const Seen* At(const std::vector<Seen>& seen, int frame) {
    for (const Seen& s : seen) {
      if (s.frame == frame) return &s;
    }
    return nullptr;
  }
};

TEST_F(SceneKeyTest, LoopModeForwardsRestartsEveryLengthAndStopsAtItsPosition) {
  // Restarts fall at 10, 20 and 30. Frame 39 is the key's last, position (39 - 10) mod 10 = 9, and
  // the slot stays there through frame 45.
  const std::vector<Seen> seen = Run(0, false, 0, 45);
  EXPECT_EQ(10, seen.front().frame);
  for (int f : {10, 20, 30}) EXPECT_EQ(0, At(seen, f)->time) << f;
  EXPECT_EQ(9, At(seen, 29)->time);
  EXPECT_EQ(8, At(seen, 38)->time);  // no restart at 39
  EXPECT_TRUE(At(seen, 39)->stopped);
  EXPECT_EQ(9, At(seen, 39)->time);
  EXPECT_EQ(9, At(seen, 45)->time);
}

TEST_F(SceneKeyTest, StretchModeRunsAtAThirdAndStopsAtTheEnd) {
  const std::vector<Seen> seen = Run(1, false, 0, 45);
  // Ten frames of animation are spread over a span of 30, so the speed is 10/30. The stop at frame
  // 39 sets the time to the full length of 10, although 29 steps at a third make only about 9.7.
  EXPECT_NEAR(1.0f / 3, At(seen, 10)->speed, 1e-6);
  EXPECT_FALSE(At(seen, 38)->stopped);
  EXPECT_TRUE(At(seen, 39)->stopped);
  EXPECT_EQ(10, At(seen, 39)->time);
}

TEST_F(SceneKeyTest, LoopModeBackwardsStartsFromTheEndAndStopsAtPositionOne) {
  // Running down, the key is entered at its last frame, 39, with the animation at its end, 10.
  // Nine steps later, at 30, it has reached 1, and it restarts from 10 at 29 and 19. Position 0 is
  // never shown.
  const std::vector<Seen> seen = Run(0, true, 45, 0);
  EXPECT_EQ(39, seen.front().frame);
  EXPECT_EQ(10, At(seen, 39)->time);
  EXPECT_EQ(-1.0f, At(seen, 39)->speed);
  EXPECT_EQ(1, At(seen, 30)->time);
  for (int f : {29, 19}) EXPECT_EQ(10, At(seen, f)->time) << f;
  EXPECT_TRUE(At(seen, 10)->stopped);
  EXPECT_EQ(1, At(seen, 10)->time);
}

TEST_F(SceneKeyTest, EndlessModeNeverStopsAndMakesTheSceneEndless) {
  // The run goes on to frame 60, well beyond frame 40 where the span ends, so a stop at the end of
  // the span would be seen.
  const std::vector<Seen> seen = Run(2, false, 0, 60);
  for (const Seen& s : seen) EXPECT_FALSE(s.stopped) << s.frame;
  EXPECT_TRUE(Scene(u"s")->IsEndless());
}

TEST_F(AnimationTest, RescalingDoublesEachDrivenObjectOnce) {
  // Object o is named by two tracks and would get a speed of 1.5 * 2 * 2 = 6 if each track
  // rescaled it. The track "missing" names no object of the dialog and must be passed over.
  Load(std::string(kShapes) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\nobject p n st\n" +
       "anim a10 10 0 0 0\ntrack 0\nkey 0 1 1 i16:0 i16:0\n"
       "scene s 40\nstrack o\nskey 0 30 1 0 0 0\nstrack o\nskey 0 30 1 0 0 0\nstrack p\nskey 0 30 1 0 0 0\n"
       "strack missing\nskey 0 30 1 0 0 0\n");
  EzMenuDialog* d = Open(u"d");
  const MenuLayoutScene* s = Scene(u"s");
  s->Step(d, 0, false, 1.5f, 3);
  s->RescaleDrivenSpeeds(d, 2.0f, 3);
  EXPECT_FLOAT_EQ(3.0f, d->FindDlgObj(u"o")->GetAnimationSpeed(3));
  EXPECT_FLOAT_EQ(3.0f, d->FindDlgObj(u"p")->GetAnimationSpeed(3));
  // A factor of 0 is ignored. Had it been applied, the speed would be 0 and no later factor could
  // bring it back.
  s->RescaleDrivenSpeeds(d, 0.0f, 3);
  EXPECT_FLOAT_EQ(3.0f, d->FindDlgObj(u"p")->GetAnimationSpeed(3));
}

// The three animations differ only in their x value, and scene abc starts them on frames 1, 2 and
// 3. Scenes are also addressed by position (abc 0, short 1, long 2), so a new one belongs after
// these; inserting it earlier would shift the numbers used in dialog records.
const char kSlots[] =
    "shape n Null i16:0 i16:0 i16:100 i16:50\ncontrol st Static\n"
    "anim A 30 0 0 0\ntrack 0\nkey 0 1 1 i16:1 i16:0\n"
    "anim B 30 0 0 0\ntrack 0\nkey 0 1 1 i16:2 i16:0\nanim C 30 0 0 0\ntrack 0\nkey 0 1 1 i16:3 i16:0\n"
    "scene abc 5\nstrack o\nskey 1 1 1 0 0 0\nskey 2 1 1 0 1 0\nskey 3 1 1 0 2 0\n"
    "scene short 2\nstrack o\nskey 0 1 1 0 0 0\n"
    "scene long 100\nstrack o\nskey 0 1 1 0 0 0\n";

TEST_F(AnimationTest, AStepCrossingThreeFramesAppliesAllThreeInOrder) {
  Load(std::string(kSlots) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n");
  EzMenuDialog* d = Open(u"d");
  EzMenuDlgObj* o = d->FindDlgObj(u"o");
  // The arguments are scene, start time in seconds, speed and slot. One advance of 3/60 then
  // crosses three frames at once.
  d->PlayAnimation(Scene(u"abc"), 0.0, 1.0f, 0);
  d->AdvanceScenes(3.0f / 60);
  EXPECT_EQ(Anim(u"C"), o->GetSlotAnimation(0));  // 1, 2, 3: the last applied is C
  EXPECT_EQ(3, EzMenuDialog::SceneFrame(d->GetSceneTime(0)));

  // Emptying the slot first means that the A found below can only come from the backward run.
  o->ClearAnimation(0);
  d->PlayAnimation(Scene(u"abc"), 3.0 / 60, -1.0f, 0);
  d->AdvanceScenes(3.0f / 60);
  EXPECT_EQ(Anim(u"A"), o->GetSlotAnimation(0));  // 3, 2, 1: the last applied is A
  EXPECT_TRUE(d->IsAnimationPlaying(0));
  d->AdvanceScenes(1.0f / 60);  // frame(-1/60) is still 0
  EXPECT_TRUE(d->IsAnimationPlaying(0));
  d->AdvanceScenes(1.0f / 60);
  EXPECT_FALSE(d->IsAnimationPlaying(0));  // below frame 0, not looping: finished
  EXPECT_TRUE(d->HasSceneBlock());         // the scene stays in its slot
}

TEST_F(AnimationTest, AFarJumpOfAnEndlessSceneAppliesABoundedNumberOfFrames) {
  Load(std::string(kSlots) + "scene forever 10\nstrack o\nskey 0 1 1 2 0 0\n" +
       "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n");
  EzMenuDialog* d = Open(u"d");
  // The key in mode 2 makes this scene endless, so it has no end at which the stepping could stop
  // by itself. That the call returns at all is part of what is checked.
  d->PlayAnimation(Scene(u"forever"), 0.0, 1.0e30f, 0);
  d->AdvanceScenes(1.0f);  // far past any frame: the steps stop at the bound
  EXPECT_TRUE(d->IsAnimationPlaying(0));
  // The backward run uses slot 1, leaving slot 0 occupied by the forward one.
  d->PlayAnimation(Scene(u"forever"), 0.0, -1.0e30f, 1);
  d->AdvanceScenes(1.0f);
  EXPECT_TRUE(d->IsAnimationPlaying(1));
  d->PlayAnimation(Scene(u"short"), 0.0, std::nanf(""), 2);
  d->AdvanceScenes(1.0f);
  EXPECT_FALSE(d->IsAnimationPlaying(2));  // a time that is not a number reads as before frame 0
}

TEST_F(AnimationTest, ABlockingSlotMakesTheDialogBusyUntilItFinishes) {
  Load(std::string(kSlots) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n");
  EzMenuDialog* d = Open(u"d");
  d->PlayAnimationLooped(Scene(u"long"), 0.0, 1.0f, 1);
  // Only the blocking slot counts towards busy. The looped scene in slot 1 goes on playing while
  // the dialog already reports that it is free.
  d->PlayAnimationBlocking(Scene(u"short"), 0.0, 1.0f, 2);
  EXPECT_TRUE(d->IsBusy());
  EXPECT_TRUE(system.IsBusy());
  // The short scene is two frames long, so three updates carry it past its end.
  for (int i = 0; i < 3; ++i) d->Update(1.0f / 60);
  EXPECT_FALSE(d->IsBusy());
  EXPECT_FALSE(d->IsAnimationPlaying(2));
  // Slot -1 asks about the dialog as a whole: still true because of slot 1, though slot 2 has
  // finished.
  EXPECT_TRUE(d->IsAnimationPlaying(-1));
  // A looping slot wraps at its end instead of finishing.
  for (int i = 0; i < 150; ++i) d->Update(1.0f / 60);
  EXPECT_TRUE(d->IsAnimationPlaying(1));
  // Slots and indices outside the slots and records play nothing.
  EXPECT_FALSE(d->StartScene(Scene(u"short"), 0.0, 1.0f, 8));
  EXPECT_FALSE(d->StartScene(Scene(u"short"), 0.0, 1.0f, -1));
  // Every scene record of this dialog is 65535 and names no scene. The refused calls must also
  // leave the current index at -1.
  EXPECT_FALSE(d->PlaySceneByIndex(3, 0));
  EXPECT_FALSE(d->PlaySceneByIndex(-1, 0));
  EXPECT_FALSE(d->PlaySceneIndex(3, 0));
  EXPECT_EQ(-1, d->GetCurrentSceneIndex());
  EXPECT_FALSE(d->SetAnimationSpeed(2.0f, 9));
}

TEST_F(AnimationTest, DefaultSceneRecordsAndTheCurrentScene) {
  // Scenes by index: abc 0, short 1, long 2. Open record 0 (abc), close record 1 (short),
  // indexed records abc, short, long.
  Load(std::string(kSlots) + "dialog d n st 0 0 100 50 0 1 0 1 2\nobject o n st\n");
  EzMenuDialog* d = Open(u"d");
  EXPECT_TRUE(d->PlayCurrentScene(0));
  EXPECT_EQ(Scene(u"abc"), d->GetSlotScene(0));
  EXPECT_EQ(1.0f, d->GetAnimationSpeed(0));
  // Choosing index -1 succeeds and brings the open record back into use, so the next
  // PlayCurrentScene runs abc forwards again.
  EXPECT_TRUE(d->PlaySceneIndex(-1, 0));
  EXPECT_TRUE(d->PlayCurrentScene(0));
  EXPECT_EQ(Scene(u"abc"), d->GetSlotScene(0));  // still record 0 as stored
  EXPECT_EQ(1.0f, d->GetAnimationSpeed(0));
  EXPECT_TRUE(d->PlaySceneIndex(1, 0));
  EXPECT_EQ(Scene(u"short"), d->GetSlotScene(0));  // indexed record 1
  EXPECT_TRUE(d->PlayCurrentScene(0));
  EXPECT_EQ(Scene(u"short"), d->GetSlotScene(0));  // record 1, reversed: from its end
  EXPECT_EQ(-1.0f, d->GetAnimationSpeed(0));
  // A reversed scene starts at its own length, two frames for "short", given in seconds.
  EXPECT_DOUBLE_EQ(2.0 / 60, d->GetSceneTime(0));
}

TEST_F(AnimationTest, ShapeHostSlotsStopAtTheirEndsAndKeepTheParentCountExact) {
  Load(std::string(kSlots) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n");
  EzMenuDialog* d = Open(u"d");
  EzMenuDlgObj* o = d->FindDlgObj(u"o");
  o->PlayAnimation(Anim(u"A"), 0.0, 1.0f, 0);
  EXPECT_TRUE(o->IsAnimating());
  EXPECT_EQ(1, d->GetAnimatingChildCount());
  // A lasts 30 frames, so after 29 it must still run. The next two updates take it to the end,
  // where the time is held at exactly 30/60 = 0.5 and does not run over.
  for (int i = 0; i < 29; ++i) d->Update(1.0f / 60);
  EXPECT_TRUE(o->IsAnimating());
  d->Update(1.0f / 60);
  d->Update(1.0f / 60);
  EXPECT_FALSE(o->IsAnimating());
  EXPECT_DOUBLE_EQ(0.5, o->GetAnimationTime(0));
  // The dialog counts its animating children; the count has to drop when the slot stops by itself,
  // not only when it is cleared.
  EXPECT_EQ(0, d->GetAnimatingChildCount());
  EXPECT_TRUE(o->HasAnimationBlock());
  o->ClearAnimation(0);
  EXPECT_FALSE(o->HasAnimationBlock());  // the block goes back with the last animation

  // Slot 7 is the highest one. Starting at time 0 with a negative speed leaves nothing to play, so
  // the first update stops it and holds the time at 0.
  o->PlayAnimation(Anim(u"A"), 0.0, -1.0f, 7);
  o->Update(1.0f / 60);
  EXPECT_FALSE(o->IsAnimating());
  EXPECT_EQ(0.0, o->GetAnimationTime(7));
  o->PlayAnimation(Anim(u"A"), 0.0, 1.0f, 8);  // no such slot
  EXPECT_EQ(nullptr, o->GetSlotAnimation(8));
  // Slot 3 exists but holds no animation, so there is no speed to set.
  EXPECT_FALSE(o->SetAnimationSpeed(2.0f, 3));
}

TEST_F(AnimationTest, DrawingGoesThroughTheObjectAnimation) {
  Load(std::string(kShapes) + "shape r MonoRect i16:10 i16:10 i16:20 i16:20 u8:1 pad:2 u8:1 i32:0 col:FF000000\n" +
       "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o r st\n"
       "anim move 10 0 0 0\ntrack 0\nkey 0 1 1 i16:5 i16:7\ntrack 2\nkey 0 1 1 i16:0 pad:2 u8:64\n");
  EzMenuDialog* d = Open(u"d");
  EzMenuDlgObj* o = d->FindDlgObj(u"o");
  o->PlayAnimation(Anim(u"move"), 0.0, 1.0f, 0);
  // A recording draw target. Transform and colour are really stored, because the drawing code
  // changes them through the getters and setters before it fills; the other calls do nothing.
  struct Target : EzMenu::EzMenuDrawContext {
    EzMenu::EzMenuMatrix transform;
    tl_uint32 colour = EzMenu::kEzMenuNeutralColour;
    std::vector<std::pair<float, float>> points;
    std::vector<tl_uint32> colours;
    void SetDrawMode(tl_uint8) override {}
    // Notes where the top left corner lands under the current transform, and the colour state at
    // that moment. The fill colour passed as an argument is ignored, since the tint arrives
    // through SetColour.
    void FillRect(const EzMenuRect& r, tl_uint32) override {
      float x = r.left, y = r.top;
      transform.Apply(x, y);
      points.emplace_back(x, y);
      colours.push_back(colour);
    }
    void FrameRect(const EzMenuRect&, tl_uint32, float) override {}
    void FillRect4(const EzMenuRect&, const tl_uint32*) override {}
    void FrameRect4(const EzMenuRect&, const tl_uint32*, float) override {}
    void SetTexture(tl_uint32) override {}
    void SetTextureEx(tl_uint32, tl_uint32) override {}
    void DrawSprite(const EzMenuRect&, const float*, tl_uint32) override {}
    void DrawSprite4(const EzMenuRect&, const float*, const tl_uint32*) override {}
    void DrawSpriteCorners(const EzMenuRect&, const tl_uint32*, tl_uint32) override {}
    void DrawSpriteCorners4(const EzMenuRect&, const tl_uint32*, const tl_uint32*) override {}
    tl_uint32 GetColour() override { return colour; }
    void SetColour(tl_uint32 c) override { colour = c; }
    EzMenu::EzMenuMatrix GetTransform() override { return transform; }
    void SetTransform(const EzMenu::EzMenuMatrix& m, bool) override { transform = m; }
    bool IsRotated() override { return false; }
    void PushClip(const EzMenuRect&) override {}
    void PopClip() override {}
    EzMenu::EzMenuFontPrinter* GetFontPrinter(tl_uint16) override { return nullptr; }
    void ReleaseFontPrinter(EzMenu::EzMenuFontPrinter*) override {}
  } target;
  d->Draw(&target);
  // Must be an ASSERT: the lines below index the first entry, which would not exist if nothing was
  // drawn.
  ASSERT_EQ(1u, target.points.size());
  EXPECT_FLOAT_EQ(15.0f, target.points[0].first);   // moved by (5, 7)
  EXPECT_FLOAT_EQ(17.0f, target.points[0].second);
  EXPECT_EQ(0x40808080u, target.colours[0]);  // the tint's alpha
  EzMenuRect r = o->GetRect();
  // The conversion has to include the running animation, so hit areas and drawing agree: left 10 +
  // 5 = 15 and bottom 20 + 7 = 27.
  o->LocalToScreen(r);
  EXPECT_FLOAT_EQ(15.0f, r.left);
  EXPECT_FLOAT_EQ(27.0f, r.bottom);
}

TEST_F(AnimationTest, KeysOfLengthZeroAnimationsDoNotLoopAndOtherInterpolationBytesHold) {
  Load(std::string(kShapes) + "dialog d n st 0 0 100 50 65535 65535 65535 65535 65535\nobject o n st\n" +
       "anim empty 0 0 0 0\ntrack 0\nkey 0 1 1 i16:4 i16:0\n"
       "anim odd 10 0 0 0\ntrack 0\nkey 0 7 1 i16:0 i16:0\nkey 10 1 1 i16:100 i16:0\n"
       "scene s 10\nstrack o\nskey 0 5 1 0 0 0\nskey 0 5 1 2 0 0\n");
  EzMenuDialog* d = Open(u"d");
  EzMenuDlgObj* o = d->FindDlgObj(u"o");
  // The object is not updated between steps; what counts is that both a looping and an endless key
  // get through on an animation of length 0, in either direction, and leave it in the slot.
  for (int f = 0; f < 8; ++f) Scene(u"s")->Step(d, f, false, 1.0f, 0);
  EXPECT_EQ(Anim(u"empty"), o->GetSlotAnimation(0));
  for (int f = 7; f >= 0; --f) Scene(u"s")->Step(d, f, true, 1.0f, 0);
  EXPECT_EQ(Anim(u"empty"), o->GetSlotAnimation(0));
  // Straight interpolation would give 95 here, so 0 shows that byte 7 is treated as a hold.
  EXPECT_FLOAT_EQ(0.0f, Eval(Anim(u"odd"), 9.5).ox);  // a byte other than 0 to 2 holds
}

}  // namespace animtest
