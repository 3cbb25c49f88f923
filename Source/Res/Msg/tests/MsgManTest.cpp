/*
 * Exercises the message manager with banks built in memory by the paramgen writer. The fixture
 * creates a new manager for each test and shuts it down afterwards, so no loaded bank carries over
 * from one test to the next. Most tests follow one path: entries become bank bytes, SetBank takes
 * or refuses them for a numbered slot, and texts are read back through the bank, through GetText
 * or through a getter for one kind of text. Two helpers read and overwrite single words in the
 * bytes, which lets a test move an offset or damage a valid bank.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Source/Res/Msg/MsgMan.h"
#include "tools/paramgen/ParamWriter.h"

using namespace NS_ZARN;

namespace msgmantest {

using paramgen::Bytes;

// The flag in each entry says whether the id has a text. With false the id still belongs to its
// group, but a lookup finds nothing, as id 11 shows in the first test.
Bytes Bank(const std::vector<paramgen::MsgEntry>& entries) {
  paramgen::MsgBankFile f;
  f.entries = entries;
  return paramgen::WriteMsgBank(f);
}

// Reads through At, one unit at a time, because a bank text may begin at an odd address where a
// char16_t pointer could not be used directly.
std::u16string Str(MsgText t) {
  std::u16string s;
  for (tl_size i = 0, n = t.Length(); i < n; ++i) s += t.At(i);
  return s;
}

// Copies bytes instead of casting, so the position needs no alignment. The value is written in the
// byte order of the host, and the four bytes from the position on must already lie inside the
// buffer.
void PutU32(Bytes& b, std::size_t at, std::uint32_t v) { std::memcpy(b.data() + at, &v, 4); }
std::uint32_t GetU32(const Bytes& b, std::size_t at) {
  std::uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}

class MsgManTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(MsgMan::Create()); }
  void TearDown() override { MsgMan::Shutdown(); }
  static MsgMan& Man() { return *MsgMan::GetInstance(); }
  // Returns the manager's own verdict, so tests can expect a refusal as well as a success.
  static bool Set(tl_int32 number, const Bytes& b) {
    return Man().SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test");
  }
};

TEST_F(MsgManTest, GroupBoundsAreFoundAndGapsAreNot) {
  // Groups 10..12 and 20..22, with 11 holding no text.
  ASSERT_TRUE(Set(5, Bank({{10, true, "ten"},
                           {11, false, ""},
                           {12, true, "twelve"},
                           {20, true, "twenty"},
                           {21, true, "x"},
                           {22, true, "twenty-two"}})));
  const MsgBank* bank = Man().GetBank(5);
  ASSERT_NE(nullptr, bank);
  const struct {
    tl_uint32 id;
    // A null here means the id must give a null text. The cases cover both ends of each group, the
    // gap between them (15), the ids just outside (9 and 23) and the largest id there is.
    const char16_t* text;
  } cases[] = {{10, u"ten"},  {12, u"twelve"}, {20, u"twenty"}, {22, u"twenty-two"},  {11, nullptr},
               {15, nullptr}, {9, nullptr},    {23, nullptr},   {0xFFFFFFFF, nullptr}};
  for (const auto& c : cases) {
    const MsgText t = bank->FindText(c.id);
    if (c.text) {
      EXPECT_TRUE(t.Equals(c.text)) << c.id;
    } else {
      EXPECT_TRUE(t.IsNull()) << c.id;
    }
  }
  EXPECT_TRUE(Man().GetText(5, 21).Equals(u"x"));
  // A zero entry falls back for a kind getter too.
  ASSERT_TRUE(Set(1, Bank({{11, false, ""}})));
  EXPECT_TRUE(Man().GetTalkMsg(11).Equals(u"?TalkMsg?"));
}

TEST_F(MsgManTest, ABankWithoutGroupsFindsNothing) {
  // A bank with no groups is well formed and must be taken. The search then has nothing to look
  // through, and must cope with that for the lowest and the highest id alike.
  ASSERT_TRUE(Set(0, Bank({})));
  for (tl_uint32 id : {0u, 1u, 0xFFFFFFFFu}) EXPECT_TRUE(Man().GetBank(0)->FindText(id).IsNull());
}

TEST_F(MsgManTest, SlotsOutsideTheRangeOrTakenAreRefused) {
  const Bytes a = Bank({{1, true, "a"}});
  const Bytes b = Bank({{1, true, "b"}});
  // 512 is the first number past the range and 511, used below, is the last one inside it.
  EXPECT_FALSE(Set(512, a));
  EXPECT_FALSE(Set(-1, a));
  EXPECT_EQ(nullptr, Man().GetBank(512));
  EXPECT_EQ(nullptr, Man().GetBank(-1));
  ASSERT_TRUE(Set(511, a));
  // A taken slot is not replaced. The text read next must still be "a", which shows that the
  // refused bank left the first one alone.
  EXPECT_FALSE(Set(511, b));
  EXPECT_TRUE(Man().GetText(511, 1).Equals(u"a"));
  Man().ReleaseBank(511);
  Man().ReleaseBank(511);  // an empty slot is ignored
  Man().ReleaseBank(600);
  EXPECT_EQ(nullptr, Man().GetBank(511));
  // Once released, the slot takes a new bank, and its texts come from that one.
  ASSERT_TRUE(Set(511, b));
  EXPECT_TRUE(Man().GetText(511, 1).Equals(u"b"));
}

TEST_F(MsgManTest, TheBankKeepsItsOwnCopy) {
  Bytes a = Bank({{3, true, "kept"}});
  ASSERT_TRUE(Set(7, a));
  // Overwrites the caller's bytes after loading. Were the bank still reading them, the text below
  // would no longer match.
  std::fill(a.begin(), a.end(), 0xEE);
  EXPECT_TRUE(Man().GetText(7, 3).Equals(u"kept"));
  // The copy must also begin at an address divisible by 16, whatever the alignment of the caller's
  // bytes.
  EXPECT_EQ(0u, reinterpret_cast<std::uintptr_t>(Man().GetBank(7)->GetData()) % 16);
}

TEST_F(MsgManTest, PlatformAndCommonMenuTextsAskTheirPatchBanksFirst) {
  // Banks 92 and 76 have patch banks 103 and 124, which GetText asks first. Bank 80 is the
  // counterexample: 121 is its patch for GetLineHelp, yet GetText(80, 1) must still give the base
  // text.
  ASSERT_TRUE(Set(92, Bank({{1, true, "base92"}, {2, true, "only92"}})));
  ASSERT_TRUE(Set(103, Bank({{1, true, "patch103"}})));
  ASSERT_TRUE(Set(76, Bank({{1, true, "base76"}})));
  ASSERT_TRUE(Set(124, Bank({{1, true, "patch124"}})));
  ASSERT_TRUE(Set(80, Bank({{1, true, "base80"}})));
  ASSERT_TRUE(Set(121, Bank({{1, true, "patch121"}})));
  EXPECT_TRUE(Man().GetText(92, 1).Equals(u"patch103"));
  EXPECT_TRUE(Man().GetText(92, 2).Equals(u"only92"));
  EXPECT_TRUE(Man().GetText(76, 1).Equals(u"patch124"));
  // Other banks are asked alone.
  EXPECT_TRUE(Man().GetText(80, 1).Equals(u"base80"));
  EXPECT_TRUE(Man().GetText(92, 3).IsNull());
  EXPECT_TRUE(Man().GetText(600, 1).IsNull());
}

TEST_F(MsgManTest, EveryKindAnswersFromItsBanksOrItsFallback) {
  typedef MsgText (MsgMan::*Getter)(tl_int32) const;
  const struct {
    Getter get;
    // A patch of -1 marks a kind that has no patch bank, and the patch loops below skip it.
    tl_int32 patch, base;
    const char16_t* fallback;
  } kinds[] = {
      {&MsgMan::GetTalkMsg, 104, 1, u"?TalkMsg?"},
      {&MsgMan::GetBloodMsg, 107, 2, u"?BloodMsg?"},
      {&MsgMan::GetMovieSubtitle, -1, 3, u"?MovieSubtitle?"},
      {&MsgMan::GetGoodsName, 111, 10, u"?GoodsName?"},
      {&MsgMan::GetWeaponName, 115, 11, u"?WeaponName?"},
      {&MsgMan::GetProtectorName, 117, 12, u"?ProtectorName?"},
      {&MsgMan::GetAccessoryName, 113, 13, u"?AccessoryName?"},
      {&MsgMan::GetMagicName, 118, 14, u"?MagicName?"},
      {&MsgMan::GetNpcName, 119, 18, u"?NpcName?"},
      {&MsgMan::GetPlaceName, 120, 19, u"?PlaceName?"},
      {&MsgMan::GetGoodsInfo, 110, 20, u"?GoodsInfo?"},
      {&MsgMan::GetWeaponInfo, 114, 21, u"?WeaponInfo?"},
      {&MsgMan::GetProtectorInfo, 116, 22, u"?ProtectorInfo?"},
      {&MsgMan::GetAccessoryInfo, 112, 23, u"?AccessoryInfo?"},
      {&MsgMan::GetGoodsCaption, 100, 24, u"?GoodsCaption?"},
      {&MsgMan::GetWeaponCaption, 106, 25, u"?WeaponCaption?"},
      {&MsgMan::GetProtectorCaption, 108, 26, u"?ProtectorCaption?"},
      {&MsgMan::GetAccessoryCaption, 109, 27, u"?AccessoryCaption?"},
      {&MsgMan::GetMagicCaption, 105, 29, u"?MagicCaption?"},
      {&MsgMan::GetActionEventInfo, 101, 30, u"?ActionEventInfo?"},
      {&MsgMan::GetInGameMenu, -1, 70, u"?InGameMenu?"},
      {&MsgMan::GetMenuCommon, 124, 76, u"?MenuCommon?"},
      {&MsgMan::GetMenuOther, 123, 77, u"?MenuOther?"},
      {&MsgMan::GetDialog, 102, 78, u"?Dialog?"},
      {&MsgMan::GetKeyGuide, 122, 79, u"?KeyGuide?"},
      {&MsgMan::GetLineHelp, 121, 80, u"?LineHelp?"},
      {&MsgMan::GetContentsHelp, -1, 81, u"?ContentsHelp?"},
      {&MsgMan::GetTagText, -1, 90, u"?Tag Error?"},
      {&MsgMan::GetSysMsg, -1, 91, u"?sysmsg?"},
      {&MsgMan::GetPlatMsg, 103, 92, u"?platmsg?"},
      {&MsgMan::GetTestText, -1, 500, u"?Test Error?"},
  };
  // Nothing loaded: every kind shows its fallback.
  for (const auto& k : kinds) {
    EXPECT_EQ(std::u16string(k.fallback), Str((Man().*k.get)(1))) << k.base;
  }
  // Base banks only: each kind answers from its base bank, ids it lacks fall back.
  for (const auto& k : kinds) {
    ASSERT_TRUE(Set(k.base, Bank({{1, true, "base" + std::to_string(k.base)}, {3, true, "three"}})));
  }
  for (const auto& k : kinds) {
    const std::string expect = "base" + std::to_string(k.base);
    EXPECT_EQ(std::u16string(expect.begin(), expect.end()), Str((Man().*k.get)(1))) << k.base;
    EXPECT_EQ(std::u16string(k.fallback), Str((Man().*k.get)(2))) << k.base;
  }
  // Patch banks answer first; an id the patch lacks still comes from the base.
  for (const auto& k : kinds) {
    if (k.patch < 0) continue;
    // The base banks stay loaded from the step before, and the patch holds id 1 alone. Id 1 must
    // therefore change to the patch's text while id 3 still gives "three" from the base.
    ASSERT_TRUE(Set(k.patch, Bank({{1, true, "patch" + std::to_string(k.patch)}})));
  }
  for (const auto& k : kinds) {
    if (k.patch < 0) continue;
    const std::string expect = "patch" + std::to_string(k.patch);
    EXPECT_EQ(std::u16string(expect.begin(), expect.end()), Str((Man().*k.get)(1))) << k.base;
    EXPECT_EQ(u"three", Str((Man().*k.get)(3))) << k.base;
  }
}

TEST_F(MsgManTest, AStandInTextIsSaidOnceOnStderrWithItsCategoryAndId) {
  ASSERT_TRUE(Set(78, Bank({{1, true, "Yes"}})));
  testing::internal::CaptureStderr();
  EXPECT_EQ(u"Yes", Str(Man().GetDialog(1)));
  // The same missing id is asked for twice here, then once under another category. One line for
  // the first pair and another for MenuOther show that reports are told apart by category as well
  // as id.
  EXPECT_EQ(u"?Dialog?", Str(Man().GetDialog(987654)));
  EXPECT_EQ(u"?Dialog?", Str(Man().GetDialog(987654)));
  EXPECT_EQ(u"?MenuOther?", Str(Man().GetMenuOther(987654)));
  // The top four bits are 3, which names no item category, so the report goes under ItemName
  // itself.
  EXPECT_EQ(u"?ItemName?", Str(Man().GetItemName(0x30000007)));
  const std::string said = testing::internal::GetCapturedStderr();
  const std::string dialog = "no text 987654 of category Dialog";
  ASSERT_NE(said.find(dialog), std::string::npos) << said;
  // Looks again from one unit past the first hit; any second hit means the line was written twice.
  EXPECT_EQ(said.find(dialog, said.find(dialog) + 1), std::string::npos) << "said twice: " << said;
  EXPECT_NE(said.find("no text 987654 of category MenuOther"), std::string::npos) << said;
  EXPECT_NE(said.find("of category ItemName"), std::string::npos) << said;
  // The space after the 1 keeps the search from matching a longer id that merely begins with 1.
  EXPECT_EQ(said.find("no text 1 "), std::string::npos) << "a found text was reported: " << said;
}

TEST_F(MsgManTest, ItemIdsPickTheirCategorysTexts) {
  ASSERT_TRUE(Set(11, Bank({{5, true, "weapon5"}})));
  ASSERT_TRUE(Set(12, Bank({{5, true, "protector5"}, {0xFFFFFFFF, true, "protector-1"}})));
  ASSERT_TRUE(Set(13, Bank({{5, true, "accessory5"}})));
  ASSERT_TRUE(Set(10, Bank({{5, true, "goods5"}})));
  ASSERT_TRUE(Set(22, Bank({{5, true, "protectorInfo5"}})));
  ASSERT_TRUE(Set(27, Bank({{5, true, "accessoryCaption5"}})));
  const struct {
    tl_uint32 id;
    const char16_t* name;
  } cases[] = {
      {0x00000005, u"weapon5"},     {0x10000005, u"protector5"},
      {0x1FFFFFFF, u"protector-1"},  // all 28 low bits set stand for -1
      {0x20000005, u"accessory5"},  {0x40000005, u"goods5"},
      {0x30000005, u"?ItemName?"},  {0x50000000, u"?ItemName?"},
      {0xFFFFFFFF, u"?ItemName?"},  {0x10000006, u"?ProtectorName?"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(std::u16string(c.name), Str(Man().GetItemName(static_cast<tl_int32>(c.id)))) << std::hex << c.id;
  }
  EXPECT_EQ(u"protectorInfo5", Str(Man().GetItemInfo(0x10000005)));
  EXPECT_EQ(u"?ItemInfo?", Str(Man().GetItemInfo(0x30000005)));
  EXPECT_EQ(u"accessoryCaption5", Str(Man().GetItemCaption(0x20000005)));
  EXPECT_EQ(u"?ItemCaption?", Str(Man().GetItemCaption(-1)));
}

TEST_F(MsgManTest, TextsAtOddOffsetsReadWhole) {
  Bytes b = Bank({{1, true, "x"}});
  // The word at 0x14 holds the position of the offset table, whose first entry belongs to id 1.
  const std::uint32_t table = GetU32(b, 0x14);
  b.push_back(0);  // one byte of filler: the text starts at an odd offset
  const std::uint32_t at = static_cast<std::uint32_t>(b.size());
  for (char16_t c : std::u16string(u"odd\u00e9")) {
    // Each unit is stored low byte first, so U+00E9 becomes E9 00. The two zero bytes after the
    // loop are the terminator.
    b.push_back(static_cast<std::uint8_t>(c));
    b.push_back(static_cast<std::uint8_t>(c >> 8));
  }
  b.push_back(0);
  b.push_back(0);
  // Points id 1 at the appended text; its former text stays in the file, but no entry leads to it
  // any more.
  PutU32(b, table, at);
  ASSERT_TRUE(Set(4, b));
  const MsgText t = Man().GetText(4, 1);
  EXPECT_EQ(u"odd\u00e9", Str(t));
  char16_t out[3];
  // The size passed to CopyTo counts the terminator. Three units of room give two characters, and
  // the return value counts only those.
  EXPECT_EQ(2u, t.CopyTo(out, 3));
  EXPECT_EQ(std::u16string(u"od"), std::u16string(out));
}

TEST_F(MsgManTest, MalformedBanksAreRefusedAndTheSlotStaysAsItWas) {
  // Ids 1 and 2 form one group and 9 another, so the bank has two group records and three offset
  // entries.
  const Bytes good = Bank({{1, true, "a"}, {2, true, "b"}, {9, true, "c"}});
  const std::uint32_t table = GetU32(good, 0x14);
  // Each case breaks one rule of the layout. Group records are 12 bytes from 0x1C on, with the
  // last id at +8, so 0x1C + 12 + 8 stretches the second group from 9..9 to 9..20, far beyond the
  // three offsets. A table placed 4 bytes before the end has room for one entry of the three. An
  // offset equal to the size points just past the last byte.
  const struct {
    const char* what;
    std::size_t at;  // where a word is replaced (SIZE_MAX: the bank is cut instead)
    std::uint32_t value;
    std::size_t cut;  // bytes kept
  } cases[] = {
      {"short header", SIZE_MAX, 0, 0x17},
      {"groups past the end", 0x0C, 1000, 0},
      {"offset table past the end", 0x14, static_cast<std::uint32_t>(good.size()) - 4, 0},
      {"group reaching past the table", 0x1C + 12 + 8, 20, 0},
      {"text offset past the end", table + 4, static_cast<std::uint32_t>(good.size()), 0},
      {"text without its terminator", SIZE_MAX, 0, good.size() - 2},
  };
  for (const auto& c : cases) {
    Bytes bad = good;
    if (c.at != SIZE_MAX) {
      PutU32(bad, c.at, c.value);
    } else {
      bad.resize(c.cut);
    }
    EXPECT_FALSE(Set(8, bad)) << c.what;
    EXPECT_EQ(nullptr, Man().GetBank(8)) << c.what;
  }
  // A null pointer is refused even when the size given is not zero.
  EXPECT_FALSE(Man().SetBank(8, nullptr, 64, u"null"));
  // After all those refusals the slot must still accept the undamaged bank.
  ASSERT_TRUE(Set(8, good));
  EXPECT_TRUE(Man().GetText(8, 9).Equals(u"c"));
}

}  // namespace msgmantest
