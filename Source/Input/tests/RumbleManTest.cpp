/*
 * Tests RumbleManImp, which plays entries of a rumble bank in 256 fixed slots. A running list
 * holds slot numbers: the first GetActiveCount of them are playing and the rest are free.
 * StartRumble takes the next free one, Update ages or retires the playing ones by time and group
 * mask, and GetOutput and DrawDebug report the result. The fixture supplies the bank through
 * SetBankSource, which has to happen before a manager is constructed, since construction looks the
 * bank up.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Input/ZarnSixaxis.h"

namespace rumble_man_test {

using namespace NS_ZARN;

// The rumble-bank manager's stand-in: one bank named "Default" (any case).
class FakeBanks : public RumbleBankSource {
 public:
  const RumbleBank* FindBank(const tl_wchar* name) const override {
    const std::u16string wanted = u"default";
    std::u16string folded;
    // Folds the letters A to Z by adding 32, which is enough for the ASCII name searched for.
    for (const tl_wchar* p = name; *p; ++p) folded.push_back(*p >= u'A' && *p <= u'Z' ? *p + 32 : *p);
    return folded == wanted ? &bank : nullptr;
  }
  // Each entry is an id and a duration in seconds. The tests pick 11 (0.5 s) as the one that soon
  // expires and 12 (100 s) as the one that stays; they also compare entry addresses, so this
  // object must outlive the managers that use it.
  RumbleBankEntry entries[3] = {{10, 1.0f}, {11, 0.5f}, {12, 100.0f}};
  RumbleBank bank{entries, 3};
};

constexpr float kOrigin[4] = {0.0f, 0.0f, 0.0f, 1.0f};
constexpr float kParameters[2] = {0.0f, 0.0f};

// Flags as the character side builds them: not positional, expiring, the group mask
// in bits 16 to 23.
constexpr tl_uint32 Flags(tl_uint32 groupMask, bool expires = true) { return (expires ? 0x100u : 0u) | groupMask << 16; }

class RumbleManTest : public ::testing::Test {
 protected:
  RumbleManTest() { RumbleManImp::SetBankSource(&banks); }
  ~RumbleManTest() override {
    // The process-wide manager goes before its bank source is taken away, so that no test inherits
    // an instance from the one before.
    RumbleManImp::Destroy();
    RumbleManImp::SetBankSource(nullptr);
  }
  FakeBanks banks;
};

TEST_F(RumbleManTest, ConstructionFindsTheDefaultBankAndWithoutItStartsNothing) {
  RumbleManImp withBank;
  EXPECT_EQ(&banks.bank, withBank.GetBank());
  // The running list starts with the slots in order, which is why the first start lands in slot 0.
  for (tl_int32 i = 0; i < RumbleManImp::kCapacity; ++i) EXPECT_EQ(i, withBank.GetRunningSlot(i));
  const RumbleIns& fresh = withBank.GetRumble(7);
  EXPECT_EQ(1.0f, fresh.position[3]);
  EXPECT_EQ(2.0f, fresh.farRadius);
  EXPECT_EQ(1, fresh.positional);
  EXPECT_EQ(1, fresh.timed);
  EXPECT_EQ(nullptr, fresh.entry);

  withBank.StartRumble(99, kOrigin, kParameters, Flags(1));
  EXPECT_EQ(0, withBank.GetActiveCount()) << "an id the bank does not hold";

  RumbleManImp::SetBankSource(nullptr);
  // The source is read at construction, so a new manager is needed to see the null one.
  RumbleManImp noBank;
  EXPECT_EQ(nullptr, noBank.GetBank());
  noBank.StartRumble(10, kOrigin, kParameters, Flags(1));
  EXPECT_EQ(0, noBank.GetActiveCount());
}

TEST_F(RumbleManTest, StartFillsTheFirstFreeSlot) {
  RumbleManImp man;
  const float position[4] = {1.0f, 2.0f, 3.0f, 1.0f};
  const float parameters[2] = {0.5f, 4.0f};
  // From the low byte up, 0x0A020101 holds positional 1, timed 1, group mask 2 and spare 0x0A,
  // which the checks below read back. The two parameters are the near and far radius.
  man.StartRumble(11, position, parameters, 0x0A020101u);
  ASSERT_EQ(1, man.GetActiveCount());
  const RumbleIns& r = man.GetRumble(man.GetRunningSlot(0));
  EXPECT_EQ(0, man.GetRunningSlot(0));
  EXPECT_EQ(&banks.entries[1], r.entry);
  EXPECT_EQ(2.0f, r.position[1]);
  EXPECT_EQ(4.0f, r.farRadius);
  EXPECT_EQ(1, r.positional);
  EXPECT_EQ(1, r.timed);
  EXPECT_EQ(2, r.groupMask);
  EXPECT_EQ(0x0A, r.spare);
  EXPECT_EQ(0.0f, r.elapsed);
}

TEST_F(RumbleManTest, The257thStartIsDroppedAndAFreedSlotIsReused) {
  RumbleManImp man;
  // Slot 0 plays the short entry; the rest the long one.
  man.StartRumble(11, kOrigin, kParameters, Flags(1));
  for (int i = 1; i < RumbleManImp::kCapacity; ++i) man.StartRumble(12, kOrigin, kParameters, Flags(1));
  ASSERT_EQ(256, man.GetActiveCount());
  man.StartRumble(10, kOrigin, kParameters, Flags(1));
  EXPECT_EQ(256, man.GetActiveCount());
  // Entry 10 must not have overwritten a slot that was already playing.
  for (tl_int32 i = 0; i < 256; ++i) EXPECT_NE(&banks.entries[0], man.GetRumble(i).entry) << "slot " << i;

  man.Update(0.6f, 1);  // slot 0 expires: the last running slot moves into its place
  ASSERT_EQ(255, man.GetActiveCount());
  // Slot 0 swaps places with slot 255 in the running list and so becomes the first free one at
  // position 255, where the next start finds it.
  EXPECT_EQ(255, man.GetRunningSlot(0));
  man.StartRumble(10, kOrigin, kParameters, Flags(1));
  ASSERT_EQ(256, man.GetActiveCount());
  EXPECT_EQ(0, man.GetRunningSlot(255));
  EXPECT_EQ(&banks.entries[0], man.GetRumble(0).entry);
  // The reused slot had aged 0.6 s; starting again must set its time back to zero.
  EXPECT_EQ(0.0f, man.GetRumble(0).elapsed);
}

TEST_F(RumbleManTest, GroupRules) {
  RumbleManImp man;
  // In the cases here a rumble ages while its mask shares a bit with the frame's mask. Without a
  // shared bit, group 2 is removed but group 1 just waits.
  man.StartRumble(12, kOrigin, kParameters, Flags(2));  // slot 0: group 2
  man.StartRumble(12, kOrigin, kParameters, Flags(1));  // slot 1: group 1
  // A group-2 rumble under a mask-1 frame retires at once; group 1 ages.
  man.Update(0.25f, 1);
  ASSERT_EQ(1, man.GetActiveCount());
  EXPECT_EQ(1, man.GetRunningSlot(0));
  EXPECT_EQ(0.25f, man.GetRumble(1).elapsed);
  // Group 1 under mask 2 pauses (no bit 1) and resumes afterwards.
  man.Update(0.25f, 2);
  man.Update(0.25f, 2);
  ASSERT_EQ(1, man.GetActiveCount());
  EXPECT_EQ(0.25f, man.GetRumble(1).elapsed);
  man.Update(0.25f, 1);
  EXPECT_EQ(0.5f, man.GetRumble(1).elapsed);
}

TEST_F(RumbleManTest, NonExpiringRunsPastItsDurationUntilTheGroupRuleRemovesIt) {
  RumbleManImp man;
  // Mask 3 shares bit 1 with the ten frames of mask 1, so the rumble goes on to 2.5 s although its
  // entry lasts 0.5 s. Mask 4 shares no bit with it and ends it. Steps of 0.25 add up exactly in a
  // float, which allows the exact comparison.
  man.StartRumble(11, kOrigin, kParameters, Flags(3, false));
  for (int i = 0; i < 10; ++i) man.Update(0.25f, 1);
  ASSERT_EQ(1, man.GetActiveCount());
  EXPECT_EQ(2.5f, man.GetRumble(0).elapsed);
  man.Update(0.25f, 4);
  EXPECT_EQ(0, man.GetActiveCount());
}

TEST_F(RumbleManTest, TwoRetiringInOneUpdateBothGoWhereverTheyStand) {
  // Retiring moves the last running slot into the gap. If position 0 of [short, long, short] goes
  // first, the other short one lands there and must still be tested in the same update, or it
  // would survive it.
  for (int last : {0, 1}) {
    SCOPED_TRACE(last);
    RumbleManImp man;
    // Running order: [short, long, short] or [long, short, short].
    man.StartRumble(last ? 12 : 11, kOrigin, kParameters, Flags(1));
    man.StartRumble(last ? 11 : 12, kOrigin, kParameters, Flags(1));
    man.StartRumble(11, kOrigin, kParameters, Flags(1));
    man.Update(0.75f, 1);
    ASSERT_EQ(1, man.GetActiveCount());
    EXPECT_EQ(&banks.entries[2], man.GetRumble(man.GetRunningSlot(0)).entry);
  }
}

TEST_F(RumbleManTest, OutputWithoutRumbleIsTheIdentityAndZeroStrengths) {
  RumbleManImp man;
  RumbleOutput out;
  // The output is filled with 9 beforehand to show that GetOutput overwrites it and does not add
  // to it.
  for (float& f : out.transform) f = 9.0f;
  out.largeStrength = out.smallStrength = 9.0f;
  man.GetOutput(out, 1, kOrigin);
  for (int i = 0; i < 16; ++i) EXPECT_EQ(i % 5 == 0 ? 1.0f : 0.0f, out.transform[i]) << i;
  EXPECT_EQ(0.0f, out.largeStrength);
  EXPECT_EQ(0.0f, out.smallStrength);
}

// Turns the drawing calls into strings so that their order can be compared as a whole. Only some
// arguments are kept, such as red and alpha of the primary colour; std::to_string prints six
// decimals, hence "0.700000".
struct RecordingDrawer : EzDrawLink {
  void SetPrimaryColor(float r, float, float, float a) override { calls.push_back("primary " + std::to_string(r) + " " + std::to_string(a)); }
  void DrawLine2D(float, float, float, float) override { calls.push_back("line"); }
  void SetSecondaryColor(float r, float, float, float) override { calls.push_back("secondary " + std::to_string(r)); }
  void DrawSphere(const float (&p)[4], float radius) override {
    calls.push_back("sphere " + std::to_string(p[0]) + " " + std::to_string(radius));
  }
  float GetTextSize() const override { return size; }
  void SetTextSize(float s) override {
    // The size is stored so that the next GetTextSize returns what was set.
    size = s;
    calls.push_back("size");
  }
  void DrawLabel(const float (&)[4], const tl_wchar* text) override {
    std::string t;
    for (const tl_wchar* c = text; *c; ++c) t.push_back(static_cast<char>(*c));
    calls.push_back("label " + t);
  }
  std::vector<std::string> calls;
  float size = 12.0f;
};

TEST_F(RumbleManTest, DebugDrawShowsRunningPositionalRumbles) {
  RumbleManImp man;
  const float at[4] = {5.0f, 0.0f, 0.0f, 1.0f};
  const float radii[2] = {1.0f, 3.0f};
  man.StartRumble(10, at, radii, 0x00010101u);   // positional
  man.StartRumble(12, kOrigin, radii, Flags(1));  // not positional
  RecordingDrawer drawer;
  man.DrawDebug(drawer);
  // The sphere is centred at x = 5 and has the far radius, 3. Slot 1 leaves no trace because it is
  // not positional.
  const std::vector<std::string> expected = {"primary 0.700000 1.000000", "secondary 0.700000", "sphere 5.000000 3.000000",
                                             "size", "label ID:10"};
  EXPECT_EQ(expected, drawer.calls);
  // The size is set only when it differs; an instance past its duration is not drawn.
  for (int i = 0; i < 2; ++i) {
    // The cast is allowed because man itself is not const; the test needs it to age the instances
    // without calling Update, which would retire the first.
    RumbleIns& r = const_cast<RumbleIns&>(man.GetRumble(i));
    r.elapsed = 2.0f;
  }
  drawer.calls.clear();
  man.DrawDebug(drawer);
  // The two colours are set even when no instance is drawn.
  const std::vector<std::string> later = {"primary 0.700000 1.000000", "secondary 0.700000"};
  EXPECT_EQ(later, drawer.calls);
}

TEST_F(RumbleManTest, TheProcessWideManagerIsMadeOnce) {
  CountingHeap heap;
  RumbleManImp* first = RumbleManImp::Create(&heap);
  ASSERT_NE(nullptr, first);
  // The manager must sit on a 16-byte boundary.
  EXPECT_EQ(0u, reinterpret_cast<tl_size>(first) % 16);
  EXPECT_EQ(first, RumbleManImp::Create(&heap));
  EXPECT_EQ(first, RumbleManImp::GetInstance());
  // Destroy has to run inside the test: the heap is a local variable and is gone before the
  // fixture's destructor runs.
  RumbleManImp::Destroy();
  EXPECT_EQ(nullptr, RumbleManImp::GetInstance());
  EXPECT_EQ(heap.allocations, heap.frees);
}

}  // namespace rumble_man_test
