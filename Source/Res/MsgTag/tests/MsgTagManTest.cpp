/*
 * Drives the message tag manager through its public calls, using a manager that the fixture makes
 * anew for each test. A test writes a slot by number, then reads it back raw with GetTagText or
 * through Expand, which runs the whole mark expansion. Looked-up texts come from message banks
 * that Bank builds in memory and SetBank hands to MsgMan. Values, texts and flags stay in their
 * slots until set again, so the order of the calls within a test matters.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/Solo/tests/SoloTestSupport.h"
#include "Source/Res/ResCap.h"

using namespace NS_ZARN;

namespace msgtagtest {

// Goes by Length and At alone, so the text needs no terminator; a length of 0 gives an empty
// string.
std::u16string Str(MsgText t) {
  std::u16string s;
  for (tl_size i = 0, n = t.Length(); i < n; ++i) s += t.At(i);
  return s;
}

paramgen::Bytes Bank(const std::vector<paramgen::MsgEntry>& entries) {
  paramgen::MsgBankFile f;
  f.entries = entries;
  return paramgen::WriteMsgBank(f);
}

// Numbers like "8-17, 55" as a list.
std::vector<int> Bands(const std::string& text) {
  // "8-17, 55" is read as 8, then 17 behind the dash, pushing 8 to 17; the comma and blank are
  // skipped and 55 is pushed as a range of one. The text may hold only numbers, dashes, commas and
  // blanks, since strtol does not move on from anything else.
  std::vector<int> out;
  const char* p = text.c_str();
  while (*p) {
    char* end;
    const long a = std::strtol(p, &end, 10);
    long b = a;
    p = end;
    // The comma operator puts both assignments under the if, so p moves to the second number's end
    // only for a range.
    if (*p == '-') b = std::strtol(p + 1, &end, 10), p = end;
    for (long i = a; i <= b; ++i) out.push_back(static_cast<int>(i));
    while (*p == ',' || *p == ' ') ++p;
  }
  return out;
}

class MsgTagTest : public solotest::SoloTest {
 protected:
  void SetUp() override {
    solotest::SoloTest::SetUp();
    // A fatal failure here keeps gtest from running the test body, so the tests may use Tags()
    // without checking for null.
    ASSERT_TRUE(MsgTagManImp::Create());
  }
  void TearDown() override {
    // The link may point at a local of the test body, which no longer exists here if an assertion
    // left the body early. It is cleared before the manager goes.
    MsgTagManImp::SetPadLink(nullptr);
    MsgTagManImp::Destroy();
    solotest::SoloTest::TearDown();
  }
  static MsgTagManImp& Tags() { return *MsgTagManImp::GetInstance(); }
  static bool SetBank(tl_int32 number, const paramgen::Bytes& b) {
    return MsgMan::GetInstance()->SetBank(number, b.data(), static_cast<tl_uint32>(b.size()), u"test");
  }
  // The answer may point into out, so it is copied into the returned string before out is
  // destroyed. The text must not be null, because a null answer cannot become a string.
  static std::u16string Expand(const tl_wchar* text) {
    TLString out;
    return Tags().ExpandTags(text, out);
  }
};

// ---- the built-in table -------------------------------------------------------------------

TEST_F(MsgTagTest, TheTableHoldsEverySlotInOrderWithItsCapacityAndKind) {
  const struct {
    int slot;
    const char16_t* name;
  } names[] = {{0, u"OKBtn"},      {1, u"NGBtn"},     {5, u"pcName"},   {128, u"weight"},
               {365, u"dataSize"}, {398, u"keyGuide"}, {399, u"lineHelp"}, {400, u"loadHintName"},
               {412, u"conclusion"}, {413, u"cancel"}, {489, u"em2"},    {501, u"hlp"}};
  for (const auto& n : names) {
    // Fatal, because the comparison below would read through a null name.
    ASSERT_NE(nullptr, Tags().GetTagName(n.slot));
    EXPECT_EQ(std::u16string(n.name), Tags().GetTagName(n.slot)) << n.slot;
  }
  EXPECT_EQ(nullptr, Tags().GetTagName(502));
  EXPECT_EQ(nullptr, Tags().GetTagName(-1));

  const struct {
    int capacity;
    const char* slots;
  } capacities[] = {
    {1, "214, 489-501"},
    {2, "8-17, 55, 183-186, 255-259, 363-364"},
    {3, "18, 27, 39, 44, 46, 48, 110-114, 123, 126-127, 139-141, 151-156, 172-173, 178, 187-190, 215, 228-251, 260-263, 270-274, 362, 476-477, 483-485, 487"},
    {4, "25-26, 29, 133-135, 146, 157-161, 166-168, 324-325, 466-473"},
    {5, "128, 136-138, 142-145, 162-165, 169-171, 174-177, 192-202, 365"},
    {6, "330-339, 361"},
    {8, "295"},
    {9, "56-57, 350-359"},
    {10, "291, 488"},
    {16, "4, 59-68, 95-96, 124-125, 463"},
    {17, "69, 72-73, 317-323, 326-329, 340-349"},
    {18, "54, 70-71, 75-89"},
    {19, "30-31, 34-38, 40-43, 45, 47, 49-53, 74, 90-94, 203-213"},
    {20, "28, 97-104, 289-290"},
    {21, "32-33"},
    {24, "216-227"},
    {25, "58"},
    {32, "264, 297-306"},
    {33, "5"},
    {64, "428, 464"},
    {255, "398-399"},
  };
  // Slots that no band lists stay at 0, so the loop below also proves that they have no buffer.
  std::vector<int> expected(MsgTagManImp::kSlotCount, 0);
  for (const auto& c : capacities) {
    for (int s : Bands(c.slots)) expected[s] = c.capacity;
  }
  // Works as the capacities do: a slot outside the three lists must be of kind none.
  std::vector<MsgTagKind> kinds(MsgTagManImp::kSlotCount, kMsgTagNone);
  for (int s : Bands("8-18, 25-27, 29, 39, 44, 46, 48, 55-57, 110-114, 123-127, 133-135, 137-141, 146, 151-156, "
                     "159-161, 166-173, 178, 183-190, 192-215, 228-251, 255-263, 270-274, 295, 324-325, 350-359, "
                     "361, 463, 466-473, 476-477, 483-485, 487-488"))
    kinds[s] = kMsgTagInteger;
  for (int s : Bands("128, 142-145, 174-177")) kinds[s] = kMsgTagFloat;
  for (int s : Bands("2, 388-397, 451-462")) kinds[s] = kMsgTagSingleId;
  for (int s = 0; s < MsgTagManImp::kSlotCount; ++s) {
    EXPECT_EQ(expected[s], Tags().GetTagCapacity(s)) << s;
    EXPECT_EQ(kinds[s], Tags().GetTagKind(s)) << s;
    EXPECT_EQ(u"", Str(Tags().GetTagText(s))) << s;
  }
}

TEST_F(MsgTagTest, FifteenTemplateCategoriesAndTheirBaseIds) {
  const struct {
    const char16_t* name;
    tl_int32 base;
  } cats[] = {{u"em2", 30000}, {u"npl", 31000}, {u"nam", 32000}, {u"job", 33000}, {u"etc", 34000},
              {u"trp", 40000}, {u"dir", 40100}, {u"som", 40200}, {u"cls", 40300}, {u"rat", 40500},
              {u"got", 40600}, {u"fel", 40700}, {u"hlp", 40800}, {u"low", 0},     {u"upr", 970000}};
  for (int i = 0; i < 15; ++i) {
    EXPECT_EQ(std::u16string(cats[i].name), MsgTagManImp::GetCategoryName(i));
    EXPECT_EQ(cats[i].base, MsgTagManImp::GetCategoryBaseId(i));
  }
  EXPECT_EQ(nullptr, MsgTagManImp::GetCategoryName(15));

  // The first mark that names a category decides: "<?job@3?>" gives 33000 although upr follows,
  // and what stands behind the @ is no part of the name. As low has base 0, only -1 means that
  // nothing was found.
  const struct {
    const char16_t* text;
    tl_int32 base;
  } finds[] = {
      {u"no marks", -1},
      {u"<?pcName?> then <?job@3?> and <?upr?>", 33000},
      {u"<?low?>", 0},
      {u"<?jobx?><?etc?>", 34000},  // a name that only starts like a category is none
      {u"<?unknown?><?em2?>", 30000},
      {u"<?upr", -1},                 // unclosed
      {u"<?Job?>", -1},               // case counts
  };
  // The failure message narrows the first four units of the text, so each text in the list needs
  // at least four.
  for (const auto& f : finds) EXPECT_EQ(f.base, Tags().FindInsertOffset(f.text)) << std::string(f.text, f.text + 4);
}

// ---- computed texts -----------------------------------------------------------------------

TEST_F(MsgTagTest, IntegerTagsWriteTheirLowDigitsAndASignWhenThereIsRoom) {
  // Digits are cut from the left: 12345 in 3 places leaves 345. A sign is written only while
  // digits and sign together stay below the capacity: -5 in 3 needs 2 and keeps it, -45 would need
  // all 3 and shows 45. The smallest value has ten digits, of which nine fit.
  const struct {
    tl_int32 slot;  // 18 pcLevel: capacity 3; 8 pcVitality: 2; 56 souls: 9
    tl_int32 value;
    const char16_t* text;
  } cases[] = {{18, 12345, u"345"}, {18, -5, u"-5"},   {18, 0, u"0"},     {18, 7, u"7"},       {18, -45, u"45"},
               {8, -5, u"5"},       {8, 99, u"99"},    {56, 123456789, u"123456789"},         {56, -2147483647 - 1, u"147483648"},
               {56, -1234567, u"-1234567"}};
  for (const auto& c : cases) {
    Tags().SetTagValue(c.slot, c.value);
    // ResolveTag takes the bare name with its length, so this checks the computed text without the
    // mark scanner.
    TLString name(Tags().GetTagName(c.slot));
    EXPECT_EQ(std::u16string(c.text), Str(Tags().ResolveTag(name.c_str(), name.size()))) << c.slot << " " << c.value;
  }
}

TEST_F(MsgTagTest, TheBlankFlagEmptiesTheNextComputedTextOnce) {
  Tags().SetTagValue(18, 42);
  // The flag hides the text but leaves the value: the first expansion clears the flag and shows
  // nothing, the second shows 42 without a new SetTagValue.
  Tags().SetTagFlags(18, MsgTagManImp::kBlankFlag);
  EXPECT_EQ(u"[]", Expand(u"[<?pcLevel?>]"));
  EXPECT_EQ(0u, Tags().GetTagFlags(18));
  EXPECT_EQ(u"[42]", Expand(u"[<?pcLevel?>]"));

  Tags().SetTagFloatValue(128, 2.25f);
  Tags().SetTagFlags(128, MsgTagManImp::kBlankFlag);
  EXPECT_EQ(u"", Expand(u"<?weight?>"));
  // 2.25 is exact in binary, so one decimal is a true tie, and the expected text goes to the even
  // digit.
  EXPECT_EQ(u"2.2", Expand(u"<?weight?>"));  // 2.25 as a float, one decimal
}

TEST_F(MsgTagTest, FloatTagsShowOneDecimalCutAtTheirCapacity) {
  // Rounding comes before the cut, and the cut keeps the front: 12345.6 becomes "12345.6" and then
  // its first five units. Integer tags keep their last digits instead.
  const struct {
    float value;
    const char16_t* text;
  } cases[] = {{12.5f, u"12.5"}, {0.0f, u"0.0"}, {-3.76f, u"-3.8"}, {12345.6f, u"12345"}};
  for (const auto& c : cases) {
    Tags().SetTagFloatValue(128, c.value);  // weight: capacity 5
    EXPECT_EQ(std::u16string(c.text), Expand(u"<?weight?>"));
  }
}

TEST_F(MsgTagTest, ComputedSlotsWithoutABufferAnswerTheirMarkers) {
  // The fixture's manager has to go first, so that Create builds a new one from the heap below.
  MsgTagManImp::Destroy();
  // A heap that gives the manager itself and then nothing: every slot lacks its buffer.
  struct OneBlockHeap : CountingHeap {
    void* AllocateAligned(tl_size size, tl_size alignment) override {
      // The first request is served and counted by the base class; from then on the count is at
      // least 1 and each request gets null.
      return allocations >= 1 ? nullptr : CountingHeap::AllocateAligned(size, alignment);
    }
  } heap;
  TLKR::TLAllocator* before = ResGetHeap();
  ResSetHeap(&heap);
  const bool made = MsgTagManImp::Create();
  // Put back before the assertion, so that a failure cannot leave the global heap pointer on a
  // local object.
  ResSetHeap(before);
  ASSERT_TRUE(made);
  EXPECT_EQ(u"?CB_Integer?", Expand(u"<?pcLevel?>"));
  EXPECT_EQ(u"?CB_Float?", Expand(u"<?weight?>"));
  // A slot without a buffer keeps the pointer it is given.
  static const tl_wchar kName[] = u"Solaire";
  Tags().SetTagText(5, kName);
  EXPECT_EQ(u"Solaire", Expand(u"<?pcName?>"));
  // Formatted texts need a buffer: nothing is kept.
  Tags().SetTagInt(-1, 18, 5);
  Tags().SetTagZeroPadded(18, 5, 3);
  EXPECT_EQ(u"", Str(Tags().GetTagText(18)));
  // The manager lives in the local heap's block, so it must be destroyed before that heap leaves
  // scope. Equal counts then show that the block was given back.
  MsgTagManImp::Destroy();
  EXPECT_EQ(heap.allocations, heap.frees);
  // Leaves the test with a manager from the usual heap, as SetUp did.
  ASSERT_TRUE(MsgTagManImp::Create());
}

TEST_F(MsgTagTest, TextsAreCutAtTheCapacityAndBufferlessSlotsKeepThePointer) {
  const std::u16string forty(40, u'n');
  // The capacity counts text units: 33 of the 40 letters remain.
  Tags().SetTagText(5, forty.c_str());  // pcName: 33
  EXPECT_EQ(std::u16string(33, u'n'), Expand(u"<?pcName?>"));
  Tags().SetTagText(5, static_cast<const tl_wchar*>(nullptr));
  // The first "<" is followed by another "<" and so opens no mark; it stays, as does the last ">".
  // A null text therefore shows as nothing between them.
  EXPECT_EQ(u"<>", Expand(u"<<?pcName?>>"));

  tl_wchar own[] = u"first";
  Tags().SetTagText(400, own);  // loadHintName: no buffer
  // The change shows in the expansion only because the slot holds the address of own and no copy.
  // Such a text must live as long as the slot uses it.
  own[0] = u'F';
  EXPECT_EQ(u"First", Expand(u"<?loadHintName?>"));
  Tags().SetTagText(502, u"ignored");
  Tags().SetTagText(-1, u"ignored");
  Tags().SetTagValue(502, 1);
  // A slot outside the table answers a null text, which differs from the empty text of an unset
  // slot.
  EXPECT_TRUE(Tags().GetTagText(502).IsNull());
}

TEST_F(MsgTagTest, ReleasingABankEmptiesTheTagTextsThatLieInIt) {
  ASSERT_TRUE(SetBank(11, Bank({{7, true, "Fang"}})));
  ASSERT_TRUE(SetBank(12, Bank({{7, true, "Kept"}})));
  // Two slots without a buffer keep texts of the two banks by pointer.
  tl_int32 other = -1;
  // Takes the first slot other than 400 that has neither buffer nor computed kind, as only such a
  // slot shows a text kept by pointer.
  for (tl_int32 slot = 0; slot < MsgTagManImp::kSlotCount && other < 0; ++slot) {
    if (slot != 400 && Tags().GetTagCapacity(slot) == 0 && Tags().GetTagKind(slot) == kMsgTagNone) other = slot;
  }
  ASSERT_GE(other, 0);
  const std::u16string otherMark = u"<?" + std::u16string(Tags().GetTagName(other)) + u"?>";
  Tags().SetTagText(400, MsgMan::GetInstance()->GetText(11, 7));  // loadHintName
  Tags().SetTagText(other, MsgMan::GetInstance()->GetText(12, 7));
  EXPECT_EQ(u"Fang|Kept", Expand((u"<?loadHintName?>|" + otherMark).c_str()));
  // Slot 400 points into this bank's memory and would dangle if it were not emptied. The other
  // slot points into bank 12 and must keep its text.
  MsgMan::GetInstance()->ReleaseBank(11);
  EXPECT_EQ(u"|Kept", Expand((u"<?loadHintName?>|" + otherMark).c_str()));
  EXPECT_EQ(0u, Tags().ResolveTag(u"loadHintName", 12).Length());
  MsgMan::GetInstance()->ReleaseBank(12);
  EXPECT_EQ(u"|", Expand((u"<?loadHintName?>|" + otherMark).c_str()));
}

TEST_F(MsgTagTest, FormattedSettersWriteTheirTexts) {
  // The first argument is the colour row; -1 asks for no colour, so the number is written bare.
  Tags().SetTagInt(-1, 56, -1234);  // souls: 9
  EXPECT_EQ(u"-1234", Str(Tags().GetTagText(56)));
  Tags().SetTagFloat(-1, 142, 2.25f);  // wpCutPhysical: 5
  EXPECT_EQ(u"2.2", Str(Tags().GetTagText(142)));
  Tags().SetTagZeroPadded(56, 7, 3);
  EXPECT_EQ(u"007", Str(Tags().GetTagText(56)));
  // Formatted texts keep their front when cut, so 12345 gives 123 here, while the computed text of
  // the same slot would give 345.
  Tags().SetTagZeroPadded(18, 12345, 0);  // cut at capacity 3
  EXPECT_EQ(u"123", Str(Tags().GetTagText(18)));
  Tags().SetDataSizeTag(1.56f);
  EXPECT_EQ(u"1.6", Str(Tags().GetTagText(365)));
  Tags().SetTagColouredText(-1, 5, u"plain");
  EXPECT_EQ(u"plain", Str(Tags().GetTagText(5)));
}

TEST_F(MsgTagTest, AColourRowWrapsTheTextInColourMarkup) {
  solotest::RowBuilder red;
  // The row stores red, green, blue, alpha, but the markup puts alpha first: FF 10 02 80 becomes
  // 80ff1002.
  red.U8(0xFF).U8(0x10).U8(0x02).U8(0x80);  // red, green, blue, alpha
  ASSERT_NE(nullptr, Load(u"MenuColorTableParam", solotest::Table({{3, red}})));

  // The markup counts against the capacity: 12 units before the number, 3 digits and 2 behind make
  // 17 of 20.
  Tags().SetTagInt(3, 28, 250);  // pcMaxStamina: 20
  EXPECT_EQ(u"#c[80ff1002]250#c", Str(Tags().GetTagText(28)));
  Tags().SetTagFloat(3, 28, 0.5f);
  EXPECT_EQ(u"#c[80ff1002]0.5#c", Str(Tags().GetTagText(28)));
  Tags().SetTagColouredText(3, 464, u"Title");  // title: 64
  EXPECT_EQ(u"#c[80ff1002]Title#c", Str(Tags().GetTagText(464)));
  Tags().SetTagInt(9, 56, 250);  // no such row
  EXPECT_EQ(u"250", Str(Tags().GetTagText(56)));
  // Nine units hold only "#c[80ff10", so neither the number nor the closing mark is left.
  Tags().SetTagInt(3, 56, 5);  // souls: 9 cut the markup
  EXPECT_EQ(u"#c[80ff10", Str(Tags().GetTagText(56)));
  // A slot without a buffer gets the caller's text without markup.
  static const tl_wchar kHint[] = u"hint";
  Tags().SetTagColouredText(3, 400, kHint);
  EXPECT_EQ(u"hint", Str(Tags().GetTagText(400)));
}

// ---- expansion ----------------------------------------------------------------------------

TEST_F(MsgTagTest, TextsWithoutACompleteMarkComeBackAsThemselves) {
  const tl_wchar* texts[] = {u"plain text", u"", u"<? not closed", u"half <", u"?> only", u"<?"};
  for (const tl_wchar* t : texts) {
    TLString out(u"left alone");
    // Both sides are pointers, so this compares addresses: the caller's own text comes back
    // uncopied and out stays untouched.
    EXPECT_EQ(t, Tags().ExpandTags(t, out));
    EXPECT_EQ(u"left alone", std::u16string(out.c_str()));
  }
  TLString out;
  EXPECT_EQ(nullptr, Tags().ExpandTags(nullptr, out));
}

TEST_F(MsgTagTest, MarksAreReplacedUnknownOnesDroppedUnclosedOnesKept) {
  Tags().SetTagText(5, u"Oscar");
  const struct {
    const char16_t* text;
    const char16_t* shown;
  } cases[] = {
      {u"a<?nobody?>b", u"ab"},
      {u"Hi <?pcName?>!", u"Hi Oscar!"},
      {u"<?pcName?><?pcName?>", u"OscarOscar"},
      {u"<?pcName?> <?pcName", u"Oscar <?pcName"},
      {u"<?pcName?> <? x", u"Oscar <? x"},
      {u"<?<?pcName?>", u""},  // the body "<?pcName" names nothing
      {u"<?" u"?>x", u"x"},
      {u"<?pcName@12?>", u"Oscar"},  // an argument of a plain tag is ignored
      {u"<?pcname?>", u""},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(c.shown), Expand(c.text)) << std::u16string(c.text).size();
}

TEST_F(MsgTagTest, TagTextsAreExpandedInTurnAndSelfReferenceStops) {
  Tags().SetTagText(5, u"Oscar");
  // The slot's text holds a mark itself, which is expanded before the result goes into the outer
  // text.
  Tags().SetTagText(366, u"[<?pcName?>]");  // menuTitle: no buffer
  EXPECT_EQ(u"Title [Oscar]", Expand(u"Title <?menuTitle?>"));

  // A tag whose text names itself shows its text as it stands at the depth limit.
  Tags().SetTagText(4, u"a<?Test?>");
  EXPECT_EQ(u"aaaaaaaa<?Test?>", Expand(u"<?Test?>"));
  // Two tags naming each other several times are bounded as a whole.
  static const tl_wchar kLoop[] = u"<?loadHintCaption?><?loadHintCaption?><?loadHintCaption?><?loadHintCaption?>";
  // Each text holds four marks of the other tag, so the depth limit alone does not keep the result
  // small: eight levels would end in 4^7 = 16384 texts of 64 units, 1048576 in all. The bound
  // checked below is lower than that.
  Tags().SetTagText(400, kLoop);
  Tags().SetTagText(401, u"<?loadHintName?><?loadHintName?><?loadHintName?><?loadHintName?>");
  const std::u16string shown = Expand(u"<?loadHintName?>");
  EXPECT_LT(shown.size(), 1000000u);
  // Marks left in the result show that expansion stopped and kept the remaining text as it stands.
  EXPECT_NE(std::u16string::npos, shown.find(u"<?load"));
}

TEST_F(MsgTagTest, ALiteralTagShowsItsMarksAsTheyStandUntilItIsSetAgain) {
  Tags().SetTagText(5, u"Oscar");
  // Another player's name holding a mark: shown as it stands, never expanded.
  Tags().SetLiteralTagText(340, u"<?pcName?>x");
  // Masked, so that the check looks at the literal bit alone.
  EXPECT_EQ(MsgTagManImp::kLiteralFlag, Tags().GetTagFlags(340) & MsgTagManImp::kLiteralFlag);
  EXPECT_EQ(u"1st <?pcName?>x!", Expand(u"1st <?rankPlayerName1?>!"));
  // Set again as the game's own text, it is expanded as every other tag.
  Tags().SetTagText(340, u"<?pcName?>x");
  // The plain setter must clear the bit, or the game's own text would go on showing its marks.
  EXPECT_EQ(0u, Tags().GetTagFlags(340) & MsgTagManImp::kLiteralFlag);
  EXPECT_EQ(u"1st Oscarx!", Expand(u"1st <?rankPlayerName1?>!"));
  // Slots outside the table are ignored.
  Tags().SetLiteralTagText(-1, u"<?pcName?>");
  Tags().SetLiteralTagText(MsgTagManImp::kSlotCount, u"<?pcName?>");
}

TEST_F(MsgTagTest, SingleIdTagsLookTheirTextsUp) {
  // Id 0 is what a missing or unreadable argument falls back to, so "<?weaponNameId?>" and
  // "<?WepName@x?>" both show its text.
  ASSERT_TRUE(SetBank(11, Bank({{0, true, "Bare Hands"}, {1000000, true, "Fang"}})));
  ASSERT_TRUE(SetBank(91, Bank({{7, true, "system seven"}})));
  ASSERT_TRUE(SetBank(92, Bank({{7, true, "platform seven"}})));
  ASSERT_TRUE(SetBank(90, Bank({{5, true, "origin five"}})));
  // 0xFFFFFFFE is the unsigned form of -2, the id that "<?gdsparam@-2?>" asks for.
  ASSERT_TRUE(SetBank(10, Bank({{0xFFFFFFFEu, true, "minus two"}})));
  // The two banks answer crosswise: systemMsgId and sysmsg read bank 92, platformMsgId and platmsg
  // bank 91. An id that is not in its bank, or a bank that was not set, gives the marker of that
  // tag.
  const struct {
    const char16_t* text;
    const char16_t* shown;
  } cases[] = {
      {u"<?weaponNameId@1000000?>", u"Fang"},
      {u"<?weaponNameId?>", u"Bare Hands"},
      {u"<?WepName@x?>", u"Bare Hands"},
      {u"<?wepparam@ 1000000?>", u"Fang"},
      {u"<?weaponNameId@55?>", u"?WeaponName?"},
      {u"<?systemMsgId@7?>", u"platform seven"},
      {u"<?platformMsgId@7?>", u"system seven"},
      {u"<?sysmsg@7?>", u"platform seven"},
      {u"<?platmsg@7?>", u"system seven"},
      {u"<?originId@5?>", u"origin five"},
      {u"<?gdsparam@-2?>", u"minus two"},
      {u"<?mapNameId@1?>", u"?PlaceName?"},
  };
  for (const auto& c : cases) EXPECT_EQ(std::u16string(c.shown), Expand(c.text));
}

TEST_F(MsgTagTest, MarkScannersStopAtTheTerminator) {
  const tl_wchar text[] = u"ab<?x?>c<?";
  // Both scanners return where their two units begin and move the cursor behind them: "<?" at 2
  // leaves it at 4, "?>" at 5 leaves it at 7. The text between 4 and 5 is the mark's body.
  const tl_wchar* cursor = text;
  EXPECT_EQ(text + 2, MsgTagManImp::FindMarkStart(cursor));
  EXPECT_EQ(text + 4, cursor);
  EXPECT_EQ(text + 5, MsgTagManImp::SkipMarkEnd(cursor));
  EXPECT_EQ(text + 7, cursor);
  EXPECT_EQ(text + 8, MsgTagManImp::FindMarkStart(cursor));
  EXPECT_EQ(text + 10, cursor);
  EXPECT_EQ(nullptr, MsgTagManImp::SkipMarkEnd(cursor));
  // A failed search leaves the cursor on the terminator, so a further call is allowed and finds
  // nothing.
  EXPECT_EQ(text + 10, cursor);
  EXPECT_EQ(nullptr, MsgTagManImp::FindMarkStart(cursor));

  // A text that ends in "<" or "?" is not read past its terminator: the units behind it
  // would complete a mark.
  const tl_wchar tricky[] = {u'a', u'<', 0, u'?', u'x', u'?', u'>', 0};
  cursor = tricky;
  EXPECT_EQ(nullptr, MsgTagManImp::FindMarkStart(cursor));
  // The second "?" is the last unit before the terminator. A scanner that looked for ">" beyond it
  // would wrongly close the mark.
  const tl_wchar endsInQuestion[] = {u'<', u'?', u'?', 0, u'>', 0};
  cursor = endsInQuestion;
  ASSERT_NE(nullptr, MsgTagManImp::FindMarkStart(cursor));
  EXPECT_EQ(nullptr, MsgTagManImp::SkipMarkEnd(cursor));
  EXPECT_EQ(u"<??", Expand(endsInQuestion));
}

// ---- system texts -------------------------------------------------------------------------

struct SwapFlag : MsgTagPadLink {
  bool swapped = false;
  // Answers from the field, so a test can flip the buttons between two calls of SetSystemTagTexts.
  bool IsConfirmCancelSwapped() const override { return swapped; }
};

TEST_F(MsgTagTest, SystemTagTextsFollowTheSwapFlag) {
  // The banks must be there before SetSystemTagTexts looks its texts up. Id 0 is the text that
  // dush and chamgeItem show below, and selectD finds no entry and shows the error marker.
  ASSERT_TRUE(SetBank(90, Bank({{100010, true, "confirm"},
                                {100011, true, "back"},
                                {100080, true, "up"},
                                {100050, true, "turn"},
                                {0, true, "none"}})));
  // The button texts follow the flag too: OKBtn shows 10001 when swapped and 10002 when not.
  ASSERT_TRUE(SetBank(500, Bank({{10001, true, "ten-one"}, {10002, true, "ten-two"}})));
  SwapFlag pad;
  MsgTagManImp::SetPadLink(&pad);

  pad.swapped = true;
  Tags().SetSystemTagTexts();
  EXPECT_EQ(u"confirm|back|ten-one|ten-two", Expand(u"<?conclusion?>|<?cancel?>|<?OKBtn?>|<?NGBtn?>"));
  EXPECT_EQ(u"up turn turn none none ?Tag Error?", Expand(u"<?selectU?> <?spin?> <?run?> <?dush?> <?chamgeItem?> <?selectD?>"));
  EXPECT_EQ(u"テストバッファ", Expand(u"<?Test?>"));

  pad.swapped = false;
  // Flipping the flag alone is not enough for the texts below; the slots are filled again here.
  Tags().SetSystemTagTexts();
  EXPECT_EQ(u"back|confirm|ten-two|ten-one", Expand(u"<?conclusion?>|<?cancel?>|<?OKBtn?>|<?NGBtn?>"));

  // Without the pad manager the buttons are not swapped; without bank 500 the test
  // texts fall back.
  MsgTagManImp::SetPadLink(nullptr);
  MsgMan::GetInstance()->ReleaseBank(500);
  // Only the texts from bank 500 turn into markers; bank 90 is still loaded, so conclusion keeps a
  // real text.
  Tags().SetSystemTagTexts();
  EXPECT_EQ(u"back|?Test Error?", Expand(u"<?conclusion?>|<?OKBtn?>"));
}

}  // namespace msgtagtest
