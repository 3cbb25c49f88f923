// The information messages' texts: lines split at the line feeds (which stay at the
// start of their line), texts replacing the slot's lines, the unique button types and
// the request records, and nothing done while the current index lies outside the slots.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/Menu/MenuInfoData.h"

namespace NS_ZARN {
namespace {

std::vector<std::u16string> Lines(const MenuInfoData::TextVector* lines) {
  std::vector<std::u16string> out;
  if (!lines) return out;
  for (const TLIO::TLWString& l : *lines) out.emplace_back(l.c_str(), l.size());
  return out;
}

TEST(InfoMessageText, TextsSplitAtTheirLineFeeds) {
  struct Case {
    const char16_t* text;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {
      {u"B0B0B0", {u"B0B0B0"}},
      {u"", {u""}},
      {u"A\nB", {u"A", u"\nB"}},
      {u"B0\n", {u"B0", u"\n"}},
      {u"\n\n", {u"", u"\n", u"\n"}},
  };
  for (const Case& c : cases) {
    MenuInfoData::TextVector lines;
    EXPECT_TRUE(SplitInfoMessageLines(c.text, lines));
    EXPECT_EQ(Lines(&lines), c.lines) << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
  }
  MenuInfoData::TextVector none;
  EXPECT_FALSE(SplitInfoMessageLines(nullptr, none));
  EXPECT_TRUE(none.empty());
}

TEST(InfoMessageText, ASecondTextReplacesTheFirstAndOutsideTheSlotsNothingHappens) {
  MenuInfoData data;
  data.Init();
  data.SetCurrentIndex(2);
  data.SetText(u"one\ntwo");
  EXPECT_EQ(Lines(data.GetSlot(2).textLines), (std::vector<std::u16string>{u"one", u"\ntwo"}));
  data.SetText(u"three");
  EXPECT_EQ(Lines(data.GetSlot(2).textLines), (std::vector<std::u16string>{u"three"}));
  data.SetText(nullptr);
  ASSERT_NE(data.GetSlot(2).textLines, nullptr);
  EXPECT_TRUE(data.GetSlot(2).textLines->empty());
  data.ReleaseLines();
  EXPECT_EQ(data.GetSlot(2).textLines, nullptr);
  // Outside 0..4 neither the text, the lines nor a request reach slot 0 (which the slot
  // accessor falls back to).
  data.SetCurrentIndex(0);
  data.SetText(u"kept");
  for (tl_int32 outside : {-1, 5}) {
    data.SetCurrentIndex(outside);
    data.SetText(u"lost");
    data.ReleaseLines();
    EXPECT_FALSE(data.AddRequest(MenuInfoData::tag_LINE_DATA()));
  }
  EXPECT_EQ(Lines(data.GetSlot(0).textLines), (std::vector<std::u16string>{u"kept"}));
  EXPECT_EQ(data.GetSlot(0).lineRecords, nullptr);
  // Requests: the list is made with the first.
  data.SetCurrentIndex(1);
  MenuInfoData::tag_LINE_DATA record;
  record.msgId = 77;
  EXPECT_TRUE(data.AddRequest(record));
  EXPECT_TRUE(data.AddRequest(record));
  ASSERT_NE(data.GetSlot(1).lineRecords, nullptr);
  EXPECT_EQ(data.GetSlot(1).lineRecords->size(), 2u);
  EXPECT_EQ((*data.GetSlot(1).lineRecords)[1].msgId, 77);
  data.Init();
  EXPECT_EQ(data.GetSlot(0).textLines, nullptr);
  EXPECT_EQ(data.GetSlot(1).lineRecords, nullptr);
  EXPECT_EQ(data.GetCurrentIndex(), 0);
}

TEST(InfoMessageText, ButtonTypesFourToSixLiveOnOneSlot) {
  MenuInfoData data;
  data.Init();
  data.GetSlot(1).buttonType = 4;
  struct Case {
    tl_int32 current, type;
    bool result;
    tl_int32 after;
  };
  const Case cases[] = {{3, 4, true, 1}, {1, 4, false, 1}, {3, 6, true, 3}, {3, 2, true, 3}, {3, 7, true, 3}};
  for (const Case& c : cases) {
    data.SetCurrentIndex(c.current);
    EXPECT_EQ(data.SelectUniqueType(c.type), c.result) << c.current << " " << c.type;
    EXPECT_EQ(data.GetCurrentIndex(), c.after) << c.current << " " << c.type;
  }
}

TEST(InfoMessageText, PushTakesTheFirstFreeSlotAndCompleteMarksIt) {
  MenuInfoData data;
  data.Init();
  data.SetCurrentIndex(3);
  EXPECT_EQ(data.Push(), 0);
  EXPECT_EQ(data.GetCurrentIndex(), 0);
  EXPECT_EQ(data.GetSavedIndex(), 3);
  // Until completed the slot is free: a second push takes it again.
  EXPECT_EQ(data.Push(), 0);
  data.Complete();
  EXPECT_EQ(data.GetSlot(0).isUsing, 1);
  EXPECT_EQ(data.GetSlot(0).complete, 1);
  EXPECT_TRUE(data.IsAnySlotInUse());
  for (tl_int32 i = 1; i < MenuInfoData::kSlots; ++i) {
    EXPECT_EQ(data.Push(), i);
    data.Complete();
  }
  // All five in use: nothing changes.
  data.SetCurrentIndex(2);
  data.SetSavedIndex(1);
  EXPECT_EQ(data.Push(), -1);
  EXPECT_EQ(data.GetCurrentIndex(), 2);
  EXPECT_EQ(data.GetSavedIndex(), 1);
  // Completing outside the slots does nothing.
  data.Init();
  data.SetCurrentIndex(5);
  data.Complete();
  EXPECT_FALSE(data.IsAnySlotInUse());
}

TEST(InfoMessageText, TheDebugPagesTestsFillRequestsAndReturnToTheSavedIndex) {
  struct Case {
    tl_int32 action, buttonType;
    std::vector<std::u16string> lines;
  };
  const Case cases[] = {{1, 4, {u"B0B0B0", u"\n"}},
                        {2, 6, {u"B0B0B0B0", u"\n"}},
                        {3, 2, {u"B0B0B0", u"\n"}},
                        {4, 7, {u"B0", u"\n"}}};
  for (const Case& c : cases) {
    MenuInfoData data;
    data.Init();
    data.DebugTest(c.action);
    const MenuInfoData::Slot& slot = data.GetSlot(0);
    EXPECT_EQ(slot.isUsing, 1) << c.action;
    EXPECT_EQ(slot.complete, 1) << c.action;
    EXPECT_EQ(slot.useTosMenu, 1) << c.action;
    EXPECT_EQ(slot.buttonType, c.buttonType) << c.action;
    EXPECT_EQ(slot.systemMsgId, -1) << c.action;
    EXPECT_EQ(slot.userId, 1) << c.action;
    EXPECT_EQ(Lines(slot.textLines), c.lines) << c.action;
    EXPECT_EQ(data.GetCurrentIndex(), 0) << c.action;
  }
  // "Info Test1" twice: the second finds type 4 on slot 0 and writes it again; slot 1,
  // which the push took, stays free.
  MenuInfoData data;
  data.Init();
  data.DebugTest(1);
  data.GetSlot(0).userId = 9;
  data.DebugTest(1);
  EXPECT_EQ(data.GetSlot(0).userId, 1);
  EXPECT_EQ(data.GetSlot(1).isUsing, 0);
  EXPECT_EQ(data.GetCurrentIndex(), 0);
  // The terms test runs on a stack of its own: this one is unchanged.
  MenuInfoData other;
  other.Init();
  other.DebugTest(0);
  EXPECT_FALSE(other.IsAnySlotInUse());
  // Unknown actions do nothing.
  other.DebugTest(5);
  other.DebugTest(-1);
  EXPECT_FALSE(other.IsAnySlotInUse());
}

}  // namespace
}  // namespace NS_ZARN
