/*
 * Turns a short text description into a settings image, loads it, and checks variable defaults,
 * clamping, curve evaluation, parameter updates and the refusal of damaged images. The fixture
 * hands LoadRPC a heap copy and then loads the curve manager from the image and curve block the
 * setting reports, so the two loads must run in that order. It keeps its own byte copy, which one
 * test damages in different places. The last test drives the text writer without the fixture.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "ApplicationLibrary/Vellacord_fmod/tests/SoundTestSupport.h"

using namespace soundtest;

namespace {

// A variable line gives name, default, minimum and maximum, so room starts at 2 within 1 to 10. A
// curve line gives its variable, a kind number and x:y points. Tests address curves by order:
// group 0 holds three, group 1 holds one, whose two points at x 10 make a jump from 1 to 3.
const char kSettings[] =
    "variable sd_reverb_size 0.5 0 1\n"
    "variable room 2 1 10\n"
    "group\n"
    "curve room 3 0:0 10:1\n"
    "curve sd_reverb_size 1 0.5:0.25\n"
    "curve room 0\n"
    "group\n"
    "curve room 2 0:0 10:1 10:3 20:5\n";

// Copies the bytes because an offset into the vector need not be aligned for a 32-bit read. The
// caller keeps at + 4 within the vector.
tl_uint32 Read32(const std::vector<uint8_t>& b, size_t at) {
  tl_uint32 v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
void Write32(std::vector<uint8_t>& b, size_t at, tl_uint32 v) { std::memcpy(b.data() + at, &v, 4); }


}  // namespace

class RpcSettings : public ::testing::Test {
 protected:
  void SetUp() override {
    image = RpcImage(kSettings);
    ASSERT_TRUE(global.LoadRPC(HeapImage(image), static_cast<tl_uint32>(image.size())));
    ASSERT_TRUE(curves.LoadCurves(global.GetImage(), global.GetCurveBlock()));
  }
  // Dereferences the group unchecked, and GetCurveGroup gives null past the last group, so only
  // groups 0 and 1 may be asked for.
  const VCRPCCurve& Curve(tl_uint32 group, tl_uint32 index) { return (*curves.GetCurveGroup(group))[index]; }

  std::vector<uint8_t> image;
  VCFmodGlobalSetting global;
  VCRPCManager curves{TLGetDefaultHeap()};
};


TEST_F(RpcSettings, VariablesLoadWithTheirDefaults) {
  ASSERT_EQ(2u, global.GetVariableCount());
  EXPECT_EQ(0, global.FindVariableId("sd_reverb_size"));
  EXPECT_EQ(1, global.FindVariableId("room"));
  // Names must match in full: a prefix of "room" gets 0xFFFF, the same answer as a null name.
  EXPECT_EQ(0xFFFF, global.FindVariableId("roo"));
  EXPECT_EQ(0xFFFF, global.FindVariableId(nullptr));
  const VCRPCVariable* room = global.GetVariable(1);
  ASSERT_NE(nullptr, room);
  EXPECT_EQ(2.0f, room->GetValue());
  // A variable counts as changed straight after loading, so tests that look for a change call
  // ClearChanged first.
  EXPECT_TRUE(room->IsChanged());
  EXPECT_EQ(nullptr, global.GetVariable(2));
  ASSERT_EQ(2u, curves.GetGroupCount());
  EXPECT_EQ(3u, curves.GetCurveGroup(0)->size());
  EXPECT_EQ(nullptr, curves.GetCurveGroup(2));
}

TEST_F(RpcSettings, SettingClampsToTheRangeAndTheCurrentValueChangesNothing) {
  VCRPCVariable* room = global.GetVariable(1);
  global.ClearChanged();
  global.SetVariable(1, 2.0f);
  EXPECT_FALSE(room->IsChanged());
  // The range is 1 to 10, so -5 and 0.5 store 1 and 11 stores 10. The 0.5 and 11 cases clamp to
  // the value already stored and still must mark the variable changed, so the flag can't be
  // decided by comparing stored values.
  const struct {
    tl_float32 in, stored;
  } cases[] = {{-5.0f, 1.0f}, {0.5f, 1.0f}, {4.0f, 4.0f}, {10.0f, 10.0f}, {11.0f, 10.0f}};
  for (const auto& c : cases) {
    global.ClearChanged();
    global.SetVariable(1, c.in);
    EXPECT_EQ(c.stored, room->GetValue()) << c.in;
    EXPECT_TRUE(room->IsChanged()) << c.in;
  }
  // An unknown id is ignored, leaving the 10 stored by the last case.
  global.SetVariable(0xFFFF, 3.0f);
  EXPECT_EQ(10.0f, room->GetValue());
}

TEST_F(RpcSettings, CurvesInterpolateBetweenTheirPoints) {
  const VCRPCCurve& line = Curve(0, 0);   // (0,0) (10,1)
  const VCRPCCurve& one = Curve(0, 1);    // (0.5, 0.25)
  const VCRPCCurve& none = Curve(0, 2);   // no points
  const VCRPCCurve& steps = Curve(1, 0);  // (0,0) (10,1) (10,3) (20,5)
  EXPECT_EQ(3, line.GetKind());
  EXPECT_EQ(1, line.GetVariableId());
  // On the first curve, 5 lies halfway and gives 0.5, 12 holds the last level, and -10 follows the
  // slope of 0.1 down to -1. A single point gives its level everywhere, and a curve with no points
  // gives 1. On the stepped curve, 10 gives 1 rather than 3, and 15 lies halfway between 3 and 5.
  const struct {
    const VCRPCCurve* curve;
    tl_float32 x, level;
  } cases[] = {
      {&line, 5.0f, 0.5f},   {&line, 0.0f, 0.0f},   {&line, 10.0f, 1.0f},  {&line, 12.0f, 1.0f},
      {&line, -10.0f, -1.0f},  // below the first point: the first segment extended
      {&one, -3.0f, 0.25f},  {&one, 7.0f, 0.25f},   {&none, 4.0f, 1.0f},
      {&steps, 10.0f, 1.0f},  // equal to a point: the segment that ends there
      {&steps, 15.0f, 4.0f}, {&steps, 25.0f, 5.0f},
  };
  for (const auto& c : cases) EXPECT_FLOAT_EQ(c.level, Evaluate(*c.curve, c.x)) << c.x;
}

TEST_F(RpcSettings, ParametersFollowTheirVariable) {
  VCRPCVariable* room = global.GetVariable(1);
  VCRPCParameter parameter(&Curve(0, 0), room);
  // The value is ready without an Update: room is 2, which the line from (0,0) to (10,1) maps to
  // 0.2.
  EXPECT_FLOAT_EQ(0.2f, parameter.GetValue());
  EXPECT_EQ(3, parameter.GetCurveKind());
  EXPECT_TRUE(parameter.IsBoundTo(room));
  EXPECT_FALSE(parameter.IsBoundTo(global.GetVariable(0)));
  global.ClearChanged();
  // Update reports false while the variable's changed flag is clear; after the set to 5 it reports
  // true and the value becomes 0.5.
  EXPECT_FALSE(parameter.Update(0));
  global.SetVariable(1, 5.0f);
  EXPECT_TRUE(parameter.Update(0));
  EXPECT_FLOAT_EQ(0.5f, parameter.GetValue());
  VCFixedParameter fixed(0.75f);
  EXPECT_FALSE(fixed.Update(0));
  EXPECT_EQ(0.75f, fixed.GetValue());
  EXPECT_EQ(0, fixed.GetCurveKind());
  EXPECT_FALSE(fixed.IsBoundTo(room));
}

TEST_F(RpcSettings, ADamagedImageIsRefusedWholeAndTheOldSettingsStay) {
  // Offsets stored in the image count from its start, so they index the byte vector directly. The
  // header leads to the two blocks, and those lead to the variable records, the groups and the
  // first group's curves, which the cases below overwrite.
  const size_t variableBlock = Read32(image, 8), records = Read32(image, variableBlock + 8);
  const size_t curveBlock = Read32(image, 12), groups = Read32(image, curveBlock + 4);
  const size_t curvesAt = Read32(image, groups + 4);
  const struct {
    const char* why;
    void (*damage)(std::vector<uint8_t>&, size_t, size_t, size_t, size_t, size_t);
  } cases[] = {
      {"short", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) { b.resize(12); }},
      {"magic", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) { b[0] = 'X'; }},
      {"version", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) { Write32(b, 4, 0x20000); }},
      {"variable block", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) {
         // The offset lies inside the image but leaves only four bytes for the block.
         Write32(b, 8, static_cast<tl_uint32>(b.size() - 4));
       }},
      {"variable count", [](std::vector<uint8_t>& b, size_t vb, size_t, size_t, size_t, size_t) {
         Write32(b, vb, 0x4000000);
       }},
      {"name outside", [](std::vector<uint8_t>& b, size_t, size_t r, size_t, size_t, size_t) {
         // An offset equal to the size is the first one outside the image.
         Write32(b, r + 16, static_cast<tl_uint32>(b.size()));
       }},
      {"name unterminated", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) { b.back() = 'x'; }},
      {"group array", [](std::vector<uint8_t>& b, size_t, size_t, size_t cb, size_t, size_t) {
         Write32(b, cb, 0x10000000);
       }},
      {"curve variable", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t c) { b[c] = 2; }},
      {"points", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t c) {
         Write32(b, c + 4, 0x20000000);
       }},
      {"third block", [](std::vector<uint8_t>& b, size_t, size_t, size_t, size_t, size_t) {
         Write32(b, 16, static_cast<tl_uint32>(b.size()));
       }},
  };
  for (const auto& c : cases) {
    // Each case damages a fresh copy, so one refusal can't hide behind another.
    std::vector<uint8_t> bad = image;
    c.damage(bad, variableBlock, records, curveBlock, groups, curvesAt);
    EXPECT_NE(nullptr, VCCheckRpcImage(bad.data(), static_cast<tl_uint32>(bad.size()))) << c.why;
    // The 7 marks the old settings. Finding it after the refused load, with the count and name
    // lookup intact, shows that nothing was partly replaced.
    global.SetVariable(1, 7.0f);
    EXPECT_FALSE(global.LoadRPC(HeapImage(bad), static_cast<tl_uint32>(bad.size()))) << c.why;
    EXPECT_EQ(2u, global.GetVariableCount()) << c.why;
    EXPECT_EQ(7.0f, global.GetVariable(1)->GetValue()) << c.why;
    EXPECT_EQ(1, global.FindVariableId("room")) << c.why;
  }
  EXPECT_FALSE(global.LoadRPC(nullptr, 0));
}

TEST_F(RpcSettings, ASoundImageReplacesTheOldOne) {
  const std::vector<uint8_t> next = RpcImage("variable speed 1 0 2\n");
  EXPECT_TRUE(global.LoadRPC(HeapImage(next), static_cast<tl_uint32>(next.size())));
  EXPECT_EQ(1u, global.GetVariableCount());
  EXPECT_EQ(0, global.FindVariableId("speed"));
  EXPECT_EQ(0xFFFF, global.FindVariableId("room"));
}

TEST(RpcWriter, MalformedDescriptionsNameTheirLine) {
  std::vector<uint8_t> out;
  std::string error;
  EXPECT_FALSE(soundwrite::WriteRpcImageFromText("variable a 1 0\n", &out, &error));
  EXPECT_EQ(0u, error.find("line 1"));
  EXPECT_FALSE(soundwrite::WriteRpcImageFromText("variable a 1 0 2\ncurve a 0 0:1\n", &out, &error));
  EXPECT_EQ(0u, error.find("line 2"));
  EXPECT_FALSE(soundwrite::WriteRpcImageFromText("group\ncurve b 0\n", &out, &error));
  EXPECT_FALSE(soundwrite::WriteRpcImageFromText("group\ncurve 0 0 1-2\n", &out, &error));
  // A text with only a comment and blank lines is valid and gives an image that passes the check.
  EXPECT_TRUE(soundwrite::WriteRpcImageFromText("# nothing\n\n", &out, &error));
  EXPECT_EQ(nullptr, VCCheckRpcImage(out.data(), static_cast<tl_uint32>(out.size())));
}
