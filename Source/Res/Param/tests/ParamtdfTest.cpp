/*
 * Loads small text lists through ParamtdfMan and checks the names, value kinds and entries that
 * come out. The first token is the list name, the second the value type, and the rest are read as
 * pairs of name and value. One list is written by paramgen; the others are spelled out by hand
 * through Text, so that separators, quotes, long tokens and bad numbers can be controlled exactly.
 */
#include "Source/Res/Param/tests/ParamTestSupport.h"

using namespace NS_ZARN;
using namespace paramtest;

namespace {

// Adds no terminating zero, so the loader has to stop at the size it is given.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class Paramtdf : public ParamTest {};

}  // namespace

TEST_F(Paramtdf, AListOfTwoPairsHoldsTwoEntriesInFileOrder) {
  paramgen::Paramtdf desc;
  desc.listName = "ON_OFF";
  desc.typeName = "u8";
  desc.entries = {{"ON", "1"}, {"OFF", "0x0"}};
  ParamtdfResCap* list = LoadTdf(u"OnOff", paramgen::WriteParamtdf(desc));
  ASSERT_TRUE(list->IsLoaded());
  EXPECT_EQ(std::u16string(u"ON_OFF"), list->GetListName());
  EXPECT_EQ(std::u16string(u"u8"), list->GetTypeName());
  EXPECT_EQ(kParamU8, list->GetValueKind());
  ASSERT_EQ(2, list->GetEntryCount());
  EXPECT_EQ(std::u16string(u"ON"), list->GetEntry(0)->name);
  EXPECT_EQ(1u, list->GetEntry(0)->value.u);
  EXPECT_EQ(std::u16string(u"OFF"), list->GetEntry(1)->name);
  EXPECT_EQ(0u, list->GetEntry(1)->value.u);
  // An index past the last entry gives null.
  EXPECT_EQ(nullptr, list->GetEntry(2));
  EXPECT_EQ(1, ParamtdfMan::GetInstance()->GetListCount());
  ParamtdfMan::GetInstance()->ReleaseParamtdf(list);
  EXPECT_EQ(0, ParamtdfMan::GetInstance()->GetListCount());
}

TEST_F(Paramtdf, TokensSplitAtEverySeparatorAndSkipEmptyRuns) {
  // Names in code page 932 become wide text; a trailing name is no entry.
  ParamtdfResCap* list = LoadTdf(u"Mixed", Text("\r\n\"LIST\"\n,,f32\r\n\"\x96\xbc\",-1.5,\"b\",\"2e1\"\r\ntail"));
  ASSERT_TRUE(list->IsLoaded());
  // The leading line break and the quotes yield no token, and the doubled comma before f32 does
  // not count as an empty type name.
  EXPECT_EQ(std::u16string(u"LIST"), list->GetListName());
  EXPECT_EQ(kParamF32, list->GetValueKind());
  // Five tokens follow the type: two full pairs, and "tail", which has no value and is dropped.
  ASSERT_EQ(2, list->GetEntryCount());
  EXPECT_EQ(std::u16string(u"\u540D"), list->GetEntry(0)->name);
  EXPECT_EQ(-1.5f, list->GetEntry(0)->value.f);
  EXPECT_EQ(20.0f, list->GetEntry(1)->value.f);

  // The last column is the value as 32 raw bits. Negative numbers are sign-extended from their
  // narrow type, so -128 as s8 reads 0xFFFFFF80 and -0x10 as s16 reads 0xFFFFFFF0.
  const struct {
    const char* type;
    const char* value;
    tl_int32 kind;
    tl_uint32 bits;
  } values[] = {
      {"s8", "-128", kParamS8, static_cast<tl_uint32>(-128)}, {"dummy8", "7", kParamDummy8, 7},
      {"s16", "-0x10", kParamS16, static_cast<tl_uint32>(-16)}, {"u16", "65535", kParamU16, 65535},
      {"s32", "-2147483648", kParamS32, 0x80000000u}, {"b32", "0xFFFFFFFF", kParamB32, 0xFFFFFFFFu},
      {"other", "12", kParamS32, 12},
  };
  for (const auto& v : values) {
    // The type text doubles as the resource name, giving each row its own capsule.
    ParamtdfResCap* one = LoadTdf(std::u16string(v.type, v.type + std::strlen(v.type)).c_str(),
                                  Text(std::string("L\n") + v.type + "\nx," + v.value));
    ASSERT_TRUE(one->IsLoaded()) << v.type;
    EXPECT_EQ(v.kind, one->GetValueKind()) << v.type;
    ASSERT_EQ(1, one->GetEntryCount()) << v.type;
    EXPECT_EQ(v.bits, one->GetEntry(0)->value.u) << v.type;
  }
}

TEST_F(Paramtdf, ATokenOverLongIsCutAt127Characters) {
  const std::string longName(200, 'n');
  ParamtdfResCap* list = LoadTdf(u"Long", Text(std::string(130, 'L') + "\nu8\n" + longName + ",3\nshort,4"));
  ASSERT_TRUE(list->IsLoaded());
  // The 3 characters beyond 127 are thrown away. If they became a token of their own, "LLL" would
  // be taken as the type and the later pairs would shift.
  EXPECT_EQ(std::u16string(127, u'L'), list->GetListName());
  ASSERT_EQ(2, list->GetEntryCount());
  EXPECT_EQ(std::u16string(127, u'n'), list->GetEntry(0)->name);
  EXPECT_EQ(3u, list->GetEntry(0)->value.u);
  EXPECT_EQ(std::u16string(u"short"), list->GetEntry(1)->name);
}

TEST_F(Paramtdf, ShortAndMalformedLists) {
  // Without a second token: the list name and no entries.
  ParamtdfResCap* bare = LoadTdf(u"Bare", Text("ONLY\r\n"));
  ASSERT_TRUE(bare->IsLoaded());
  EXPECT_EQ(std::u16string(u"ONLY"), bare->GetListName());
  // A missing type gives an empty text, not null.
  EXPECT_EQ(std::u16string(u""), bare->GetTypeName());
  EXPECT_EQ(0, bare->GetEntryCount());
  // Nothing but separators: no list at all.
  EXPECT_FALSE(LoadTdf(u"Empty", Text("\r\n,\"\"\n"))->IsLoaded());
  EXPECT_FALSE(LoadTdf(u"Null", Bytes())->IsLoaded());
  // A value that is not a number of the type refuses the whole list.
  const char* bad[] = {"L\nu8\na,256", "L\nu8\na,-1", "L\ns8\na,1x", "L\nf32\na,fast",
                       "L\ns32\na,2147483648", "L\nu16\na,0x"};
  // Counts up the last letter, BadA to BadF, so that each text is really read and not answered by
  // an earlier capsule.
  int n = 0;
  // The limits are exact: 256 is one above u8, -1 one below it, and 2147483648 one above s32.
  // Trailing characters, as in "1x", and a "0x" without digits are refused too.
  for (const char* text : bad) {
    const std::u16string name = u"Bad" + std::u16string(1, static_cast<char16_t>(u'A' + n++));
    ParamtdfResCap* list = LoadTdf(name.c_str(), Text(text));
    EXPECT_FALSE(list->IsLoaded()) << text;
    EXPECT_EQ(0, list->GetEntryCount()) << text;
  }
  // Bare is the one list that loaded; the refused ones are not counted.
  EXPECT_EQ(1, ParamtdfMan::GetInstance()->GetListCount());
  TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("ParamtdfResCap");
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(ResCap::GetRuntimeClassStatic(), record->GetBaseClass());
}
