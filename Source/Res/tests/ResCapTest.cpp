#include <gtest/gtest.h>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Source/Res/ResCap.h"
#include "Source/Res/ResText.h"

using namespace NS_ZARN;

namespace res_cap_test {

int g_parses = 0;
int g_destroyed = 0;

class CountingCap : public ResCap {
 public:
  ~CountingCap() override { ++g_destroyed; }
  int parsed = 0;
};

class NameTable : public ::testing::Test {
 protected:
  void SetUp() override {
    g_parses = 0;
    g_destroyed = 0;
    ASSERT_TRUE(table_.Init(127, ResGetHeap(), ResGetHeap()));
  }
  void TearDown() override {
    table_.ForEach([this](ResCap* c) {
      table_.Remove(c);
      TLDelete(c);
    });
  }
  CountingCap* Load(const tl_wchar* name) {
    return ResLoad<CountingCap>(table_, name, [](CountingCap* c) {
      ++c->parsed;
      ++g_parses;
    });
  }
  ResNameHashTable table_;
};

}  // namespace res_cap_test

using namespace res_cap_test;

TEST(ResName, HashAndCompareFoldOnlyAsciiCapitals) {
  EXPECT_EQ(0u, HashResNameNoCase(u""));
  EXPECT_EQ(97u * 137u + 98u, HashResNameNoCase(u"Ab"));
  EXPECT_EQ(HashResNameNoCase(u"ab"), HashResNameNoCase(u"AB"));
  // The arithmetic wraps at 32 bits.
  tl_uint32 h = 0;
  for (const tl_wchar* p = u"EquipParamWeapon"; *p; ++p) h = h * 137u + ((*p >= u'A' && *p <= u'Z') ? *p + 32u : *p);
  EXPECT_EQ(h, HashResNameNoCase(u"EquipParamWeapon"));

  EXPECT_TRUE(CompareResNameNoCase(u"ParamName", u"paramNAME"));
  EXPECT_FALSE(CompareResNameNoCase(u"abc", u"abcd"));
  EXPECT_FALSE(CompareResNameNoCase(u"abcd", u"abc"));
  // '[' and '{' are 32 apart but neither is a capital letter.
  EXPECT_FALSE(CompareResNameNoCase(u"[", u"{"));
  // A with diaeresis, upper and lower: different names.
  EXPECT_FALSE(CompareResNameNoCase(u"\u00C4bc", u"\u00E4bc"));
}

TEST_F(NameTable, NamesDifferingInAsciiCaseShareOneCapsuleParsedOnce) {
  CountingCap* first = Load(u"abc");
  ASSERT_NE(nullptr, first);
  CountingCap* second = Load(u"Abc");
  EXPECT_EQ(first, second);
  EXPECT_EQ(2, first->GetRefCount());
  EXPECT_EQ(1, first->parsed);
  EXPECT_EQ(1, g_parses);
  // The duplicate made by the second load died unparsed; the first keeps its spelling.
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(std::u16string(u"abc"), std::u16string(first->GetName()));
  EXPECT_EQ(first, table_.Find(u"ABC"));

  // A capital that is not ASCII makes another name.
  CountingCap* other = Load(u"\u00C4bc");
  CountingCap* lower = Load(u"\u00E4bc");
  EXPECT_NE(other, lower);
  EXPECT_NE(first, other);
  EXPECT_EQ(3, g_parses);
}

TEST_F(NameTable, TheFirstCapsuleInsertedKeepsTheName) {
  CountingCap* a = new (ResGetHeap()) CountingCap;
  CountingCap* b = new (ResGetHeap()) CountingCap;
  EXPECT_EQ(a, table_.Insert(a, u"Name"));
  EXPECT_EQ(a, table_.Insert(b, u"NAME"));
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(a, table_.Insert(nullptr, u"name"));
  EXPECT_EQ(nullptr, table_.Insert(nullptr, u"absent"));
  EXPECT_EQ(a, table_.Remove(a));
  EXPECT_EQ(nullptr, table_.Find(u"name"));
  // Removing a capsule that is not in the table does nothing.
  EXPECT_EQ(nullptr, table_.Remove(a));
  TLDelete(a);
}

TEST_F(NameTable, ReleaseDestroysOnlyWhenBothCountsAreSpent) {
  CountingCap* c = Load(u"c0000");
  ASSERT_NE(nullptr, c);
  c->AddHold();
  EXPECT_FALSE(ResRelease(table_, c));
  EXPECT_EQ(0, c->GetRefCount());
  EXPECT_EQ(c, table_.Find(u"c0000"));
  EXPECT_EQ(0, g_destroyed);
  EXPECT_TRUE(ResReleaseHold(table_, c));
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(nullptr, table_.Find(u"c0000"));

  CountingCap* d = Load(u"d");
  Load(u"D");
  EXPECT_FALSE(ResRelease(table_, d));
  EXPECT_EQ(d, table_.Find(u"d"));
  EXPECT_TRUE(ResRelease(table_, d));
  EXPECT_EQ(nullptr, table_.Find(u"d"));
  EXPECT_EQ(3, g_destroyed);  // the duplicate of "D" and d
}

TEST_F(NameTable, BucketsCollectTheirChainsAndDestructionLeavesCapsulesAlone) {
  // Names in one bucket of a 7-bucket table chain newest first.
  ResNameHashTable small;
  ASSERT_TRUE(small.Init(7, ResGetHeap(), ResGetHeap()));
  const tl_wchar* names[] = {u"a", u"h", u"o"};  // 97, 104, 111: all 6 modulo 7
  CountingCap* caps[3];
  for (int i = 0; i < 3; ++i) {
    caps[i] = ResLoad<CountingCap>(small, names[i], [](CountingCap*) {});
    ASSERT_NE(nullptr, caps[i]);
  }
  TLUT::TLVector<ResCap*> found;
  EXPECT_EQ(3, small.CollectBucket(6, found));
  ASSERT_EQ(3u, found.size());
  EXPECT_EQ(caps[2], found[0]);
  EXPECT_EQ(caps[0], found[2]);
  EXPECT_EQ(0, small.CollectBucket(7, found));
  EXPECT_EQ(0, small.CollectBucket(0, found));
  // Taking the middle of the chain out keeps the others reachable.
  EXPECT_EQ(caps[1], small.Remove(caps[1]));
  EXPECT_EQ(caps[0], small.Find(u"A"));
  EXPECT_EQ(caps[2], small.Find(u"O"));
  TLDelete(caps[1]);

  small.FreeBuckets();
  EXPECT_EQ(1, g_destroyed);
  EXPECT_EQ(nullptr, small.Find(u"a"));
  EXPECT_EQ(nullptr, small.Insert(nullptr, u"a"));
  TLDelete(caps[0]);
  TLDelete(caps[2]);
}

TEST(ResCapClass, TheBaseRegistersUnderItsName) {
  TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("ResCap");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(ResCap::GetRuntimeClassStatic(), record);
  EXPECT_EQ(nullptr, record->GetBaseClass());
}

TEST(ResText, NarrowNamesDecodeFromCodePage932) {
  // "ab", katakana A (0x83 0x41) and a lead byte cut off by the end.
  const char bytes[] = {'a', 'b', '\x83', '\x41', '\x83'};
  tl_wchar* wide = ResDecodeNarrow(bytes, sizeof bytes, ResGetHeap());
  ASSERT_NE(nullptr, wide);
  EXPECT_EQ(std::u16string(u"ab\u30A2"), std::u16string(wide));
  TLDeallocate(wide);
  tl_wchar empty[1] = {u'x'};
  EXPECT_EQ(0u, ResDecodeNarrowInto(empty, "", 0));
  EXPECT_EQ(0, empty[0]);
}
