// The equipment assembly: its fresh state, pseudo slots, copies, saved form, the weapon
// row queries and the body-scale factors.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/tests/PlayerTestSupport.h"

namespace {

using namespace NS_ZARN;
using playertest::ParamTables;

// Slots -6 to -1 are pseudo slots and 22 is one past the last stored id, so both sides of the
// valid range must answer -1 as an empty slot does.
TEST(ChrAsm, AFreshAssemblyHoldsNothing) {
  ChrAsm a;
  EXPECT_EQ(a.armStyle, 1);
  for (tl_int32 i = 0; i < ChrAsm::kSelections; ++i) EXPECT_EQ(a.selections[i], 0);
  for (tl_int32 slot = -6; slot < ChrAsm::kAllIds; ++slot) EXPECT_EQ(a.GetEquipId(slot), -1) << slot;
  EXPECT_EQ(a.GetEquipId(22), -1);
  EXPECT_EQ(a.GetEquipId(-7), -1);
}

TEST(ChrAsm, PseudoSlotsResolveByTheirSelections) {
  ChrAsm a;
  a.selections[ChrAsm::kRight] = 1;
  a.selections[ChrAsm::kLeftArrow] = 1;
  a.selections[ChrAsm::kLeftBolt] = 0;
  struct Case {
    tl_int32 slot, want;
  };
  // The right hand picks 1 + 2 * selection, so selection 1 gives slot 3, while the left hand with
  // selection 0 stays at slot 0. Slot 7 is already a real slot, and -7 and 25 lie outside the
  // ranges, so all three come back unchanged.
  const Case cases[] = {{-1, 3}, {-2, 0}, {-6, 6}, {-4, 5}, {-3, 5}, {-5, 4}, {7, 7}, {-7, -7}, {25, 25}};
  for (const Case& c : cases) EXPECT_EQ(a.ResolveEquipSlot(c.slot), c.want) << c.slot;
  // Writing goes through the same resolution as reading, so the id lands in slot 3 and slot -1 has
  // no storage of its own.
  a.SetEquipId(-1, 1200);
  EXPECT_EQ(a.equipIds[3], 1200);
  EXPECT_EQ(a.GetEquipId(-1), 1200);
}

TEST(ChrAsm, AssignKeepsTheWeaponEffectIds) {
  ChrAsm source;
  source.armStyle = 3;
  source.selections[5] = 1;
  for (tl_int32 i = 0; i < ChrAsm::kAllIds; ++i) source.equipIds[i] = 100 + i;
  ChrAsm target;
  target.equipIds[20] = 7;
  target.equipIds[21] = 8;
  // Ids 0 to 19 are copied but 20 and 21 belong to the target, which is why 7 and 8 survive
  // instead of becoming 120 and 121.
  target.Assign(source);
  EXPECT_EQ(target.armStyle, 3);
  EXPECT_EQ(target.selections[5], 1);
  EXPECT_EQ(target.equipIds[19], 119);
  EXPECT_EQ(target.equipIds[20], 7);
  EXPECT_EQ(target.equipIds[21], 8);
  ChrAsm::StoreToGameData(source, nullptr);  // no block: nothing
  ChrAsm loaded;
  ChrAsm::LoadFromGameData(nullptr, loaded);
  EXPECT_EQ(loaded.equipIds[0], -1);
  ChrAsm::LoadFromGameData(&source, loaded);
  EXPECT_EQ(loaded.equipIds[0], 100);
}

// A stream over a byte buffer that takes or gives at most `limit` bytes in all.
class BufferStream : public GameDataStream {
 public:
  BufferStream(bool reading, std::size_t limit) : reading_(reading), limit_(limit) {}
  tl_uint32 Transfer(void* buffer, tl_uint32 size) override {
    // Counted even when the transfer falls short, so a test can tell at which block Serialize gave
    // up.
    ++transfers;
    // used_ grows by no more than the room left, so this unsigned subtraction cannot wrap.
    const std::size_t room = limit_ - used_;
    const tl_uint32 n = static_cast<tl_uint32>(size < room ? size : room);
    if (reading_) {
      // Only limit_ bounds the copy, so a reading test must first fill bytes with at least as much
      // as will be asked for.
      std::memcpy(buffer, bytes.data() + used_, n);
    } else {
      bytes.insert(bytes.end(), static_cast<tl_uint8*>(buffer), static_cast<tl_uint8*>(buffer) + n);
    }
    used_ += n;
    return n;
  }
  bool IsReading() const override { return reading_; }
  std::vector<tl_uint8> bytes;
  int transfers = 0;

 private:
  bool reading_;
  std::size_t limit_;
  std::size_t used_ = 0;
};

TEST(ChrAsm, SerializeWritesAndReadsTheSavedForm) {
  ChrAsm a;
  a.armStyle = 2;
  a.selections[1] = 1;
  a.equipIds[0] = 0x01020304;
  a.equipIds[19] = 77;
  a.equipIds[20] = 55;  // not saved
  BufferStream out(false, 1000);
  ASSERT_TRUE(ChrAsm::Serialize(a, out));
  // The arm style takes 4 bytes, the six selections 24 and the first twenty ids 80, each block in
  // one transfer. Selection 1 therefore starts at 4 + 4 = 8 and id 0 at 28, low byte first.
  ASSERT_EQ(out.bytes.size(), 4u + 24u + 80u);
  EXPECT_EQ(out.transfers, 3);
  EXPECT_EQ(out.bytes[0], 2);
  EXPECT_EQ(out.bytes[8], 1);
  EXPECT_EQ(out.bytes[28], 0x04);
  EXPECT_EQ(out.bytes[31], 0x01);

  BufferStream in(true, 1000);
  in.bytes = out.bytes;
  ChrAsm b;
  ASSERT_TRUE(ChrAsm::Serialize(b, in));
  EXPECT_EQ(b.armStyle, 2);
  EXPECT_EQ(b.selections[1], 1);
  EXPECT_EQ(b.equipIds[0], 0x01020304);
  EXPECT_EQ(b.equipIds[19], 77);
  EXPECT_EQ(b.equipIds[20], -1);
}

TEST(ChrAsm, SerializeStopsAtTheFirstShortTransfer) {
  ChrAsm a;
  BufferStream out(false, 10);
  EXPECT_FALSE(ChrAsm::Serialize(a, out));
  // The arm style uses 4 of the 10 bytes, the selections get 6 of their 24, and the ids are never
  // asked for.
  EXPECT_EQ(out.transfers, 2);
  // A short read changes nothing.
  BufferStream in(true, 10);
  in.bytes.assign(108, 0x11);
  ChrAsm b;
  EXPECT_FALSE(ChrAsm::Serialize(b, in));
  // The arm style itself arrived whole, so its old value shows that nothing is stored until every
  // block has been read.
  EXPECT_EQ(b.armStyle, 1);
  EXPECT_EQ(b.equipIds[0], -1);
}

class ChrAsmRowsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(tables_.Ready()); }
  // A weapon row: category at 227, byte 235, i32 at 236, flag bytes 257 and 258, and the
  // followed id at 8.
  static paramgen::RowBuilder Weapon(tl_uint8 category, tl_uint8 b257 = 0, tl_uint8 b258 = 0, tl_int32 follow = -1) {
    paramgen::RowBuilder r;
    // Covers the last flag byte at 258 and matches the row size of 260 the tests pass to Load.
    r.Size(260);
    r.At(8).S32(follow);
    r.At(227).U8(category);
    r.At(235).U8(9);
    r.At(236).S32(4321);
    r.At(257).U8(b257);
    r.At(258).U8(b258);
    return r;
  }
  ParamTables tables_;
};

TEST_F(ChrAsmRowsTest, HoldClassByCategory) {
  ParamTables::Load(u"EquipParamWeapon",
                    {{1000, Weapon(19)}, {1100, Weapon(49)}, {1200, Weapon(25)}, {1300, Weapon(44)}, {1400, Weapon(3, 0, 0, 1200)}},
                    260);
  ChrAsm a;
  EXPECT_EQ(a.GetWeaponHoldClass(0, false), 1);  // no row
  struct Case {
    tl_int32 id, want;
  };
  const Case cases[] = {{1000, 0}, {1100, 0}, {1200, 2}, {1300, 1}, {1400, 0}};
  for (const Case& c : cases) {
    a.equipIds[0] = c.id;
    EXPECT_EQ(a.GetWeaponHoldClass(0, false), c.want) << c.id;
  }
  a.equipIds[1] = 1400;
  // Row 1400 has category 3, which alone gives class 0; following it to row 1200, category 25,
  // gives 2.
  EXPECT_EQ(a.GetWeaponHoldClass(1, true), 2);  // the row named at byte 8
  a.equipIds[1] = 1450;                         // rounded down to 1400
  EXPECT_EQ(a.GetWeaponKind(-1), 3);
  // Slot 0 still holds 1400 from the loop, so the -1 comes from asking with a plain slot number,
  // not from a missing weapon.
  EXPECT_EQ(a.GetWeaponKind(0), -1);
  EXPECT_EQ(a.GetWeaponValue236(-1), 4321);
  EXPECT_EQ(a.GetRightWeaponByte235(), 9);
}

TEST_F(ChrAsmRowsTest, FlagQueriesFollowTheArmStyle) {
  // 0x01 sets bit 0 of byte 257, and 0x50 sets bits 4 and 6 of byte 258.
  ParamTables::Load(u"EquipParamWeapon", {{2000, Weapon(3, 0x01, 0x50)}}, 260);
  ChrAsm a;
  a.equipIds[0] = 2000;
  a.equipIds[1] = 2000;
  EXPECT_FALSE(a.TwoHandedWeaponFlag4());  // arm style 1
  EXPECT_TRUE(a.LeftWeaponFlag4());
  EXPECT_TRUE(a.RightWeaponFlag0());
  EXPECT_TRUE(a.HeldWeaponFlag6());
  a.armStyle = 3;
  EXPECT_TRUE(a.TwoHandedWeaponFlag4());
  // The left weapon is still equipped; arm style 3 alone turns its answer off.
  EXPECT_FALSE(a.LeftWeaponFlag4());
  a.armStyle = 0;
  EXPECT_FALSE(a.HeldWeaponFlag6());
  EXPECT_FALSE(a.RightWeaponFlag4());
}

TEST(ChrAsm, HasWeaponIdLooksAtTheHeldWeaponsThenEverySlot) {
  ChrAsm a;
  // With fresh selections the held weapons are slots 0 and 1, so 900 is found by the pass over the
  // slots.
  a.equipIds[6] = 900;
  EXPECT_TRUE(a.HasWeaponId(900));
  EXPECT_FALSE(a.HasWeaponId(901));
  a.selections[ChrAsm::kLeft] = 9;  // slot 18 is past the weapons: skipped
  a.equipIds[18] = 901;
  EXPECT_FALSE(a.HasWeaponId(901));
}

TEST(ChrAsm, ChrTypeTables) {
  for (tl_int32 t = 0; t <= 14; ++t) {
    const bool hidden = t == 0 || t == 3 || t == 4 || t == 8 || t == 10 || t == 11 || t == 13;
    EXPECT_EQ(ChrTypeShowsEquipParts(t), !hidden) << t;
  }
  EXPECT_TRUE(ChrTypeHidesHead(8, 0));
  EXPECT_TRUE(ChrTypeHidesHead(5, 4));
  EXPECT_TRUE(ChrTypeHidesHead(9, 4));
  // Type 9 depends on the second argument, 4 hiding the head and 3 not, while type 0 keeps its
  // head even with 4.
  EXPECT_FALSE(ChrTypeHidesHead(9, 3));
  EXPECT_FALSE(ChrTypeHidesHead(0, 4));
}

TEST_F(ChrAsmRowsTest, BodyScaleFromPercents) {
  paramgen::RowBuilder row;
  row.Size(232);
  const tl_uint8 percents[5] = {100, 50, 0, 255, 1};
  for (tl_uint32 i = 0; i < 5; ++i) row.At(214 + i).U8(percents[i]);
  ParamTables::Load(u"CharaInitParam", {{2100, row}}, 232);
  CharaInitParamRef ref;
  ref.Set(2100);
  ChrBodyScale scale;
  ChrBodyScale::LoadFromPercents(ref, scale);
  const tl_float32 want[5] = {1.0f, 0.5f, 0.0f, 2.55f, 0.01f};
  // The comparison is exact, so the conversion must round to the same float as each literal;
  // multiplying by 0.01f may not.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(scale.factors[i], want[i]) << i;
  ChrBodyScale copy;
  ChrBodyScale::CopyFactors(scale, copy);
  EXPECT_EQ(copy.factors[3], 2.55f);
  CharaInitParamRef none;
  // No row 2101 exists, and copy still holds the earlier factors, so the zeros show that a failed
  // lookup overwrites them.
  none.Set(2101);
  ChrBodyScale::LoadFromPercents(none, copy);
  for (tl_float32 f : copy.factors) EXPECT_EQ(f, 0.0f);
}

}  // namespace
