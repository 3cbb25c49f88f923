// The event flag store: id resolution, single flags and bit fields, the two banks and
// their clears, and the store's life outside Build and Release.
#include <gtest/gtest.h>

#include <vector>

#include "Source/Event/tests/EventFlagFakes.h"

namespace flagstoretest {

using NS_ZARN::ZarnEventFlagManImp;
using eventtest::ScopedFlagStore;

constexpr tl_uint32 kOwn = ZarnEventFlagManImp::kOwnBankBytes;
constexpr tl_uint32 kVisited = ZarnEventFlagManImp::kVisitedBankBytes;

// The byte offset of a thousands slot in the own-world bank, by the storage order.
tl_uint32 OwnSlotOffset(tl_int32 group, tl_int32 block, tl_int32 thousands) {
  const tl_uint32 groupStart[10] = {0, 1280, 0, 0, 0, 24320, 47360, 70400, 0, 0};
  return groupStart[group] + static_cast<tl_uint32>(block) * 1280 + static_cast<tl_uint32>(thousands) * 128;
}

bool AllZeroExcept(const std::vector<tl_uint8>& bytes, tl_uint32 from, tl_uint32 to) {
  for (tl_uint32 i = 0; i < bytes.size(); ++i) {
    if ((i < from || i >= to) && bytes[i] != 0) return false;
  }
  return true;
}

TEST(EventFlagStore, BuildsBothBanksOnce) {
  ScopedFlagStore s;
  ASSERT_NE(s.store, nullptr);
  EXPECT_TRUE(s.store->IsReady());
  EXPECT_EQ(ZarnEventFlagManImp::GetInstance(), s.store);
  EXPECT_EQ(ZarnEventFlagManImp::Create(), nullptr);
  EXPECT_EQ(s.store->GetBankByteCount(0), 93440u);
  EXPECT_EQ(s.store->GetBankByteCount(1), 47360u);
  EXPECT_EQ(s.store->GetSelectedBank(), 0);
  EXPECT_EQ(s.store->debugBitWidth, 8);
  EXPECT_TRUE(AllZeroExcept(s.Bank(0), 0, 0));
  EXPECT_TRUE(AllZeroExcept(s.Bank(1), 0, 0));
}

TEST(EventFlagStore, FlagOneIsTheSecondBitOfTheFirstWord) {
  ScopedFlagStore s;
  s.store->SetEventFlag(1, false, true);
  const std::vector<tl_uint8> own = s.Bank(0);
  EXPECT_EQ(own[0], 0x00);
  EXPECT_EQ(own[1], 0x00);
  EXPECT_EQ(own[2], 0x00);
  EXPECT_EQ(own[3], 0x40);
  EXPECT_TRUE(AllZeroExcept(own, 0, 4));
  EXPECT_TRUE(AllZeroExcept(s.Bank(1), 0, 0));
  EXPECT_TRUE(s.store->GetEventFlag(1, false));
  EXPECT_FALSE(s.store->GetEventFlag(0, false));
  s.store->SetEventFlag(1, false, false);
  EXPECT_TRUE(AllZeroExcept(s.Bank(0), 0, 0));
}

// Where ids land: (id, built-in list allowed, field area, own-bank byte and mask, or
// unmapped).
struct IdCase {
  tl_int32 id;
  bool builtIn;
  bool fieldArea;
  tl_int32 byte;  // -1: unmapped
  tl_uint8 mask;
};

TEST(EventFlagStore, IdsResolveToTheirBlockSlots) {
  const IdCase cases[] = {
      {-1, true, false, -1, 0},
      {90000000, true, false, -1, 0},            // group 9 has no records
      {30000000, true, true, -1, 0},             // nor has group 3
      {11217060, true, false, 9860, 0x08},       // group 1, 12_1 = slot 6, thousands 7, flag 60
      {11217060, false, false, -1, 0},           // without the list: unmapped
      {11217060, false, true, 9860, 0x08},       // the world's 12_1 is running index 5
      {111217060, true, false, 9860, 0x08},      // digits above the eighth are ignored
      {19900005, false, false, 1283, 0x04},      // area 99: block slot 0
      {10000, true, true, -1, 0},                // area 00 block 1: no such block
      {1000000, true, false, -1, 0},             // group 0 names 10_0: slot 1 is past its one record
      {51810999, false, true, static_cast<tl_int32>(OwnSlotOffset(5, 17, 0)) + 127, 0x01},  // 18_1, last slot of group 5
      {6999, false, false, 6 * 128 + 127, 0x01},
  };
  for (const IdCase& c : cases) {
    ScopedFlagStore s;
    if (c.fieldArea) s.links.UseBuiltInWorld();
    SCOPED_TRACE(c.id);
    s.store->SetEventFlag(c.id, c.builtIn, true);
    const std::vector<tl_uint8> own = s.Bank(0);
    if (c.byte < 0) {
      EXPECT_EQ(s.store->GetFlagSlot(c.id, c.builtIn), nullptr);
      EXPECT_FALSE(s.store->GetEventFlag(c.id, c.builtIn));
      EXPECT_TRUE(AllZeroExcept(own, 0, 0));
      EXPECT_TRUE(AllZeroExcept(s.Bank(1), 0, 0));
      continue;
    }
    EXPECT_EQ(own[static_cast<size_t>(c.byte)], c.mask);
    EXPECT_TRUE(AllZeroExcept(own, static_cast<tl_uint32>(c.byte), static_cast<tl_uint32>(c.byte) + 1));
    EXPECT_TRUE(s.store->GetEventFlag(c.id, c.builtIn));
    // The own-world form answers alike where the built-in list is not needed.
    if (!c.builtIn || c.fieldArea) {
      EXPECT_TRUE(s.store->GetOwnWorldEventFlag(c.id));
    }
  }
}

TEST(EventFlagStore, FieldAreaSlotIsTheRunningIndexPlusOne) {
  ScopedFlagStore s;
  s.links.fieldArea = true;
  // A world of two blocks: 15_1 first, then 0_3 (an area-00 block).
  s.links.worldBlocks = {{15, 1}, {0, 3}};
  s.store->SetEventFlag(11510000, false, true);
  s.store->SetEventFlag(60030000, false, true);
  const std::vector<tl_uint8> own = s.Bank(0);
  EXPECT_EQ(own[OwnSlotOffset(1, 1, 0) + 3], 0x80);
  EXPECT_EQ(own[OwnSlotOffset(6, 2, 0) + 3], 0x80);
  // The built-in list does not take part while a field area exists.
  EXPECT_EQ(s.store->GetFlagSlot(11000000, true), nullptr);
}

TEST(EventFlagStore, OfStoreFormsAnswerWhetherTheIdWasMapped) {
  EXPECT_FALSE(ZarnEventFlagManImp::SetEventFlagOfStore(5, true));
  EXPECT_FALSE(ZarnEventFlagManImp::GetEventFlagOfStore(5));
  ScopedFlagStore s;
  EXPECT_TRUE(ZarnEventFlagManImp::SetEventFlagOfStore(5, true));
  EXPECT_TRUE(ZarnEventFlagManImp::GetEventFlagOfStore(5));
  EXPECT_FALSE(ZarnEventFlagManImp::SetEventFlagOfStore(90000000, true));
  // The list of built-in blocks does not take part.
  EXPECT_FALSE(ZarnEventFlagManImp::SetEventFlagOfStore(11217060, true));
  EXPECT_TRUE(AllZeroExcept(s.Bank(0), 3, 4));
}

TEST(EventFlagStore, BitFieldRunsFromOneWordIntoTheNext) {
  ScopedFlagStore s;
  s.store->SetEventFlagBits(30, 4, 0xF);
  const std::vector<tl_uint8> own = s.Bank(0);
  // Word 0 = 0x00000003, word 1 = 0xC0000000, little-endian.
  const tl_uint8 expected[8] = {0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xC0};
  for (int i = 0; i < 8; ++i) EXPECT_EQ(own[static_cast<size_t>(i)], expected[i]) << i;
  EXPECT_TRUE(AllZeroExcept(own, 0, 8));
  EXPECT_EQ(s.store->GetEventFlagBits(30, false, 4), 15u);
  for (tl_int32 flag = 30; flag <= 33; ++flag) EXPECT_TRUE(s.store->GetEventFlag(flag, false)) << flag;
  EXPECT_FALSE(s.store->GetEventFlag(29, false));
  EXPECT_FALSE(s.store->GetEventFlag(34, false));
  // Writing keeps the bits around the field.
  s.store->SetEventFlag(29, false, true);
  s.store->SetEventFlag(34, false, true);
  s.store->SetEventFlagBits(30, 4, 0x5);
  EXPECT_EQ(s.store->GetEventFlagBits(29, false, 6), 0x2Bu);  // 1 0101 1
  // Only the low bits of the value are stored; width 0 reads 0 and writes nothing.
  s.store->SetEventFlagBits(100, 8, 0x1FF);
  EXPECT_EQ(s.store->GetEventValue8(100), 0xFF);
  EXPECT_EQ(s.store->GetEventFlagBits(100, false, 9), 0x1FEu);
  s.store->SetEventFlagBits(200, 0, 0xFFFFFFFF);
  EXPECT_EQ(s.store->GetEventFlagBits(200, false, 32), 0u);
  EXPECT_EQ(s.store->GetEventFlagBits(100, false, 0), 0u);
  // A whole word, and a 32-bit field across two words.
  s.store->SetEventFlagBits(320, 32, 0x89ABCDEF);
  EXPECT_EQ(s.store->GetEventFlagBits(320, false, 32), 0x89ABCDEFu);
  s.store->SetEventFlagBits(400, 32, 0x12345678);
  EXPECT_EQ(s.store->GetEventFlagBits(400, false, 32), 0x12345678u);
  EXPECT_EQ(s.store->GetEventFlagBits(400, false, 4), 0x1u);
}

TEST(EventFlagStore, BitFieldsStayInsideTheirSlot) {
  ScopedFlagStore s;
  s.links.UseBuiltInWorld();
  // The last flags of each bank's last slot: group 7 (own) and group 6 (visited), 18_1,
  // thousands slot 9, flags 996-999 of word 31.
  s.store->SetEventFlagBits(71819996, 4, 0xF);
  std::vector<tl_uint8> own = s.Bank(0);
  EXPECT_EQ(own[kOwn - 1], 0x0F);
  EXPECT_TRUE(AllZeroExcept(own, kOwn - 1, kOwn));
  EXPECT_EQ(s.store->GetEventFlagBits(71819996, false, 4), 0xFu);
  s.store->SelectFlagBank(1);
  s.store->SetEventFlagBits(61819996, 4, 0xF);
  std::vector<tl_uint8> visited = s.Bank(1);
  EXPECT_EQ(visited[kVisited - 1], 0x0F);
  EXPECT_TRUE(AllZeroExcept(visited, kVisited - 1, kVisited));
  EXPECT_EQ(s.store->GetEventFlagBits(61819996, false, 4), 0xFu);
  // A field that would run past bit 1,023 of its slot is refused, and so is a width
  // above 32.
  s.store->SetEventFlagBits(61819999, 32, 0xFFFFFFFF);
  s.store->SetEventFlagBits(61819000, 33, 0xFFFFFFFF);
  EXPECT_EQ(s.Bank(1), visited);
  EXPECT_EQ(s.store->GetEventFlagBits(61819999, false, 32), 0u);
}

TEST(EventFlagStore, VisitedBankSharesFlags6000To8999) {
  ScopedFlagStore s;
  s.store->SelectFlagBank(1);
  s.store->SetEventFlag(6500, false, true);
  s.store->SetEventFlag(1500, false, true);
  s.store->SetEventFlag(8999, false, true);
  EXPECT_TRUE(s.store->GetEventFlag(1500, false));
  EXPECT_FALSE(s.store->GetOwnWorldEventFlag(1500));
  EXPECT_TRUE(s.store->GetOwnWorldEventFlag(6500));
  s.store->SelectFlagBank(0);
  EXPECT_TRUE(s.store->GetEventFlag(6500, false));
  EXPECT_TRUE(s.store->GetEventFlag(8999, false));
  EXPECT_FALSE(s.store->GetEventFlag(1500, false));
  // Groups 5 and 7 exist in the own-world bank only.
  s.store->SelectFlagBank(1);
  EXPECT_EQ(s.store->GetFlagSlot(50000000, false), nullptr);
  EXPECT_NE(s.store->GetFlagSlot(60000000, false), nullptr);
  s.store->SelectFlagBank(2);
  EXPECT_EQ(s.store->GetSelectedBank(), 1);
  // Clearing the visited-world bank before a visit keeps the shared flags.
  s.store->ClearVisitedWorldBank();
  EXPECT_FALSE(s.store->GetEventFlag(1500, false));
  EXPECT_TRUE(s.store->GetEventFlag(6500, false));
  EXPECT_TRUE(AllZeroExcept(s.Bank(1), 0, 0));
}

// Every byte of the own-world bank and every flag of the visited-world bank set.
void FillBanks(ScopedFlagStore& s) {
  s.links.UseBuiltInWorld();
  s.store->SelectFlagBank(0);
  for (tl_int32 group : {0, 1, 5, 6, 7}) {
    for (tl_int32 block = 0; block < (group == 0 ? 1 : 18); ++block) {
      const tl_int32 area = block == 0 ? 0 : s.links.worldBlocks[static_cast<size_t>(block - 1)].first;
      const tl_int32 number = block == 0 ? 0 : s.links.worldBlocks[static_cast<size_t>(block - 1)].second;
      for (tl_int32 thousands = 0; thousands < 10; ++thousands) {
        tl_uint8* slot = s.store->GetFlagSlot(group * 10000000 + area * 100000 + number * 10000 + thousands * 1000,
                                              false);
        std::fill(slot, slot + 128, 0xFF);
      }
    }
  }
  s.store->SelectFlagBank(1);
  for (tl_int32 group : {0, 1, 6}) {
    for (tl_int32 block = 0; block < (group == 0 ? 1 : 18); ++block) {
      const tl_int32 area = block == 0 ? 0 : s.links.worldBlocks[static_cast<size_t>(block - 1)].first;
      const tl_int32 number = block == 0 ? 0 : s.links.worldBlocks[static_cast<size_t>(block - 1)].second;
      for (tl_int32 thousands = 0; thousands < 10; ++thousands) {
        if (group == 0 && thousands >= 6 && thousands <= 8) continue;
        tl_uint8* slot = s.store->GetFlagSlot(group * 10000000 + area * 100000 + number * 10000 + thousands * 1000,
                                              false);
        std::fill(slot, slot + 128, 0xFF);
      }
    }
  }
  s.store->SelectFlagBank(0);
}

// The own-world slots (group, thousands, every block of the group) a clear leaves zero.
struct ClearCase {
  const char* name;
  void (ZarnEventFlagManImp::*clear)();
  std::vector<std::pair<tl_int32, tl_int32>> ownSlots;
};

TEST(EventFlagStore, ClearsTouchExactlyTheirSlots) {
  const ClearCase cases[] = {
      {"ClearRange7000", &ZarnEventFlagManImp::ClearRange7000, {{0, 7}}},
      {"ClearSetA", &ZarnEventFlagManImp::ClearSetA, {{0, 5}, {1, 5}, {1, 6}}},
      {"ClearSetB", &ZarnEventFlagManImp::ClearSetB, {{0, 4}, {0, 5}, {1, 5}, {1, 6}}},
  };
  for (const ClearCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedFlagStore s;
    FillBanks(s);
    std::vector<tl_uint8> ownExpected = s.Bank(0);
    const std::vector<tl_uint8> visitedBefore = s.Bank(1);
    for (const auto& [group, thousands] : c.ownSlots) {
      for (tl_int32 block = 0; block < (group == 0 ? 1 : 18); ++block) {
        const tl_uint32 at = OwnSlotOffset(group, block, thousands);
        std::fill(ownExpected.begin() + at, ownExpected.begin() + at + 128, 0);
      }
    }
    (s.store->*c.clear)();
    EXPECT_EQ(s.Bank(0), ownExpected);
    EXPECT_EQ(s.Bank(1), visitedBefore);
  }
}

TEST(EventFlagStore, ClearAllKeepsOnly6000To6999) {
  ScopedFlagStore s;
  FillBanks(s);
  s.store->ClearAllKeeping6000();
  EXPECT_TRUE(AllZeroExcept(s.Bank(0), 768, 896));
  const std::vector<tl_uint8> own = s.Bank(0);
  for (tl_uint32 i = 768; i < 896; ++i) ASSERT_EQ(own[i], 0xFF) << i;
  EXPECT_TRUE(AllZeroExcept(s.Bank(1), 0, 0));
  for (tl_int32 bank = 0; bank < 2; ++bank) {
    s.store->SelectFlagBank(bank);
    EXPECT_TRUE(s.store->GetEventFlag(6000, false));
    EXPECT_TRUE(s.store->GetEventFlag(6999, false));
    EXPECT_FALSE(s.store->GetEventFlag(7000, false));
    EXPECT_FALSE(s.store->GetEventFlag(7999, false));
  }
}

TEST(EventFlagStore, NothingHappensOutsideBuildAndRelease) {
  eventtest::FakeFlagLinks links;
  NS_ZARN::EventFlagLinks::Set(&links);
  auto exercise = [](ZarnEventFlagManImp& store) {
    store.SetEventFlag(1, true, true);
    store.SetEventFlagBits(30, 4, 0xF);
    store.SetEventValue8(100, 7);
    store.ClearAllKeeping6000();
    store.ClearRange7000();
    store.ClearSetA();
    store.ClearSetB();
    store.ClearVisitedWorldBank();
    EXPECT_FALSE(store.GetEventFlag(1, true));
    EXPECT_FALSE(store.GetOwnWorldEventFlag(1));
    EXPECT_EQ(store.GetEventFlagBits(30, true, 4), 0u);
    EXPECT_EQ(store.GetEventValue8(100), 0);
    EXPECT_EQ(store.GetFlagSlot(1, true), nullptr);
    EXPECT_EQ(store.GetBankBytes(0), nullptr);
    EXPECT_EQ(store.BuildVisitRecord(nullptr), 0u);
    const tl_uint8 record[16] = {'I', 'N', 'F', 'E', 1, 0, 0, 0, 12, 0, 0, 0};
    EXPECT_EQ(store.ApplyVisitRecord(record, sizeof record), 0u);
  };
  {
    ZarnEventFlagManImp unbuilt;
    EXPECT_FALSE(unbuilt.IsReady());
    exercise(unbuilt);
  }
  {
    ZarnEventFlagManImp released;
    ASSERT_TRUE(released.Build());
    released.SetEventFlag(1, false, true);
    released.Release();
    EXPECT_FALSE(released.IsReady());
    exercise(released);
    // Built again, the banks start empty.
    ASSERT_TRUE(released.Build());
    EXPECT_FALSE(released.GetEventFlag(1, false));
  }
  NS_ZARN::EventFlagLinks::Set(nullptr);
}

}  // namespace flagstoretest
