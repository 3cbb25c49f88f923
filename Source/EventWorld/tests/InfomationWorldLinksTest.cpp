// Not in a unity build: the menu links it reads bring the sound layer's region record, whose
// name the other tests' namespace directives make ambiguous.
// The information buffer's hand-over to the menu manager's info requests: the header, the
// text and the lines as the info dialogs read them, the slot the next message takes while
// a request is shown, and a request the menu has released being free again; the events'
// menu-event operation into the menu's recall channels.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/EventWorld/InfomationWorldLinks.h"
#include "Source/Menu/MenuInfoData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuRecallTexts.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/paramgen/RuleParamRows.h"

namespace {

using namespace NS_ZARN;

std::u16string Line(const MenuInfoData::Slot& slot, tl_size i) {
  return slot.textLines && i < slot.textLines->size() ? std::u16string((*slot.textLines)[i].c_str()) : u"<none>";
}

class InfomationWorldLinksTest : public ::testing::Test {
 protected:
  void SetUp() override {
    InfomationLinks::Set(&GetInfomationWorldLinks());
    MenuMan::Create();
    menu_ = MenuMan::GetInstance();
    ASSERT_NE(nullptr, menu_);
  }
  void TearDown() override {
    InfomationBuffer::Discard();
    DestroyMenuManagers();
    InfomationLinks::Set(nullptr);
  }
  // A text message as the script's "InfomationMenu" and "AddInfomationBuffer" make it.
  void PostText(const char16_t* text, tl_int32 title) {
    InfomationBuffer::Begin(1, -1, 30, title, 1);
    InfomationBuffer::SetActionEventText(0);
    ASSERT_NE(nullptr, InfomationBuffer::GetPending());
    InfomationBuffer::GetPending()->text = text;
    InfomationBuffer::Update();
  }
  MenuMan* menu_ = nullptr;
};

TEST_F(InfomationWorldLinksTest, ATextBecomesARequestWithItsTitleAndLines) {
  menu_->GetInfoData().SetCurrentIndex(3);
  PostText(u"You rest by the bonfire.\nHere you will return.", 10130);
  const MenuInfoData::Slot& slot = menu_->GetInfoData().GetSlot(0);
  EXPECT_EQ(1, slot.isUsing);
  EXPECT_EQ(1, slot.title.kind);
  EXPECT_EQ(-1, slot.title.iconId);
  EXPECT_EQ(30, slot.title.msgCategory);
  EXPECT_EQ(10130, slot.title.msgId);
  EXPECT_EQ(1, slot.buttonType);
  EXPECT_EQ(0, slot.useTosMenu);
  EXPECT_EQ(nullptr, slot.lineRecords);
  ASSERT_NE(nullptr, slot.textLines);
  ASSERT_EQ(2u, slot.textLines->size());
  EXPECT_EQ(u"You rest by the bonfire.", Line(slot, 0));
  EXPECT_EQ(u"Here you will return.", Line(slot, 1));
  // The current index is back where it was; the menu's choice shows the text (mode 1).
  EXPECT_EQ(3, menu_->GetInfoData().GetCurrentIndex());
  menu_->SelectMapAction();
  EXPECT_EQ(0, menu_->GetInfoData().GetCurrentIndex());
  EXPECT_EQ(1, menu_->GetState(35));
}

// The item lines of "AddInfomationListItem": the goods row's weight is the line's unit
// value (three of 0.5 weigh 1.5), the icon is the installed lookup's for category |
// number, the items go into the local player's inventory; an item without a row adds
// nothing, and without a player to take it the inventory's "cannot take" (-2) comes back.
TEST_F(InfomationWorldLinksTest, ItemLinesTakeTheRowsWeightTheIconAndTheInventory) {
  ASSERT_TRUE(CreateParamManagers());
  const paramgen::RuleParamType& goods = paramgen::EquipParamGoodsType();
  const paramgen::Bytes bytes = paramgen::WriteParamTable(
      paramgen::RuleParamTable(goods, {{200, paramgen::RuleRow(goods).Set("weight", 0.5).Set("iconId", 77)}}));
  const std::u16string table(goods.tableName, goods.tableName + std::strlen(goods.tableName));
  ASSERT_NE(nullptr, ParamMan::GetInstance()->LoadParam(table.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size())));
  SetInfomationItemIconLookup([](tl_int32 itemId) { return itemId == (kItemGoods | 200) ? 77 : -1; });
  ASSERT_NE(nullptr, GameDataMan::CreateGameDataMan());
  PlayerGameData* player = GameDataMan::GetInstance()->GetLocalPlayerGameData();
  ASSERT_NE(nullptr, player);

  InfomationBuffer::BeginForItems();
  EXPECT_EQ(0, InfomationBuffer::AddItem(kItemGoods, 200, 3));
  EXPECT_EQ(0, InfomationBuffer::AddItem(kItemGoods, 201, 1));  // no row: no line, nothing stored
  EXPECT_EQ(3, player->equipGameData.GetItemCount(kItemGoods, 200));
  EXPECT_EQ(0, player->equipGameData.GetItemCount(kItemGoods, 201));
  InfomationBuffer::Update();
  const MenuInfoData::Slot& slot = menu_->GetInfoData().GetSlot(0);
  EXPECT_EQ(1, slot.isUsing);
  ASSERT_NE(nullptr, slot.lineRecords);
  ASSERT_EQ(1u, slot.lineRecords->size());
  const MenuInfoData::tag_LINE_DATA& line = (*slot.lineRecords)[0];
  EXPECT_EQ(2, line.kind);
  EXPECT_EQ(10, line.msgCategory);  // the goods names' bank
  EXPECT_EQ(200, line.msgId);
  EXPECT_EQ(77, line.iconId);
  EXPECT_EQ(3, line.count);
  EXPECT_FLOAT_EQ(1.5f, line.weight);
  // While the dialog stands the event item list is the message's item lines: entry 0
  // gives the line's count and weight to the menu's line; another entry leaves both.
  const struct {
    tl_int32 index;
    bool found;
    tl_int32 count;
    tl_float32 weight;
  } kEntries[] = {{0, true, 3, 1.5f}, {1, false, -7, -0.5f}, {-1, false, -7, -0.5f}};
  for (const auto& e : kEntries) {
    tl_int32 count = -7;
    tl_float32 weight = -0.5f;
    EXPECT_EQ(e.found, GetMenuManLinks().GetEventItemEntry(e.index, count, weight)) << e.index;
    EXPECT_EQ(e.count, count) << e.index;
    EXPECT_FLOAT_EQ(e.weight, weight) << e.index;
  }

  GameDataMan::DeleteGameDataMan();
  InfomationBuffer::BeginForItems();
  EXPECT_EQ(-2, InfomationBuffer::AddItem(kItemGoods, 200, 1));
  ASSERT_NE(nullptr, InfomationBuffer::GetPending());
  EXPECT_TRUE(InfomationBuffer::GetPending()->lines.empty());

  SetInfomationItemIconLookup(nullptr);
  ResNameHashTable& tables = const_cast<ResNameHashTable&>(ParamMan::GetInstance()->GetTable());
  tables.ForEach([&tables](ResCap* c) {
    tables.Remove(c);
    TLDelete(c);
  });
  DestroyParamManagers();
}

TEST_F(InfomationWorldLinksTest, ListLinesBecomeLineRecords) {
  InfomationBuffer::Begin(1, 0, 30, 0, 1);
  InfomationBuffer::ReportAddItemFailure(-1);  // the inventory's refusal: bank 70, text 8001
  InfomationBuffer::AddMessageLine(70, 5, 8100);
  InfomationBuffer::Update();
  const MenuInfoData::Slot& slot = menu_->GetInfoData().GetSlot(0);
  EXPECT_EQ(1, slot.isUsing);
  EXPECT_EQ(nullptr, slot.textLines);
  ASSERT_NE(nullptr, slot.lineRecords);
  ASSERT_EQ(2u, slot.lineRecords->size());
  const MenuInfoData::tag_LINE_DATA& refusal = (*slot.lineRecords)[0];
  EXPECT_EQ(0, refusal.kind);
  EXPECT_EQ(70, refusal.msgCategory);
  EXPECT_EQ(8001, refusal.msgId);
  EXPECT_EQ(-1, refusal.count);
  EXPECT_EQ(5, (*slot.lineRecords)[1].count);  // a value goes with its message
  // Message lines are no entries of the event item list: the menu's line keeps its own.
  tl_int32 count = 9;
  tl_float32 weight = 2.0f;
  EXPECT_FALSE(GetMenuManLinks().GetEventItemEntry(1, count, weight));
  EXPECT_EQ(9, count);
  EXPECT_FLOAT_EQ(2.0f, weight);
  menu_->SelectMapAction();
  EXPECT_EQ(4, menu_->GetState(35));  // two line records
}

TEST_F(InfomationWorldLinksTest, ARequestInUseKeepsItsSlotUntilTheMenuReleasesIt) {
  PostText(u"first", 1);
  PostText(u"second", 2);
  MenuInfoData& data = menu_->GetInfoData();
  EXPECT_EQ(u"first", Line(data.GetSlot(0), 0));
  EXPECT_EQ(u"second", Line(data.GetSlot(1), 0));
  // The info dialog's close releases the current request; the next message takes it.
  data.SetCurrentIndex(0);
  menu_->ReleaseMapActionEntry();
  EXPECT_EQ(0, data.GetSlot(0).isUsing);
  PostText(u"third", 3);
  EXPECT_EQ(u"third", Line(data.GetSlot(0), 0));
  EXPECT_EQ(3, data.GetSlot(0).title.msgId);
  EXPECT_EQ(u"second", Line(data.GetSlot(1), 0));
  // With all five in use a message is not handed over, and none is overwritten.
  PostText(u"4", 4);
  PostText(u"5", 5);
  PostText(u"6", 6);
  PostText(u"lost", 7);
  for (tl_int32 i = 0; i < MenuInfoData::kSlots; ++i) EXPECT_NE(u"lost", Line(data.GetSlot(i), 0)) << i;
  EXPECT_FALSE(InfomationBuffer::IsPendingFlagSet());
}

TEST_F(InfomationWorldLinksTest, ATypedTextAsksForTheTermsBoxWithItsPriority) {
  InfomationBuffer::Begin(0, -1, 0, -1, 1);
  InfomationBuffer::SetText(0, 78);  // "?Dialog?" without the messages
  InfomationBuffer::SetDialogTypeId(7);
  InfomationBuffer::Update();
  const MenuInfoData::Slot& slot = menu_->GetInfoData().GetSlot(0);
  EXPECT_EQ(1, slot.isUsing);
  EXPECT_EQ(1, slot.useTosMenu);
  EXPECT_EQ(7, slot.userId);
  EXPECT_EQ(u"?Dialog?", Line(slot, 0));
  menu_->SelectMapAction();
  EXPECT_EQ(1, menu_->GetState(57));
  EXPECT_EQ(0, menu_->GetState(35));
}

// The menu-event operation: the action-event text of the id (its visible fallback without
// a message manager) goes into the recall channel the value names and raises the recall
// request (state 54); a channel the window does not have takes nothing.
TEST_F(InfomationWorldLinksTest, TheMenuEventOperationPutsTheTextIntoTheRecallChannel) {
  RecallTexts* recall = menu_->GetRecallTexts();
  ASSERT_NE(nullptr, recall);
  EXPECT_EQ(0, menu_->GetState(54));
  EXPECT_TRUE(RecallMenuEvent(1, 140180));
  EXPECT_EQ(1, menu_->GetState(54));
  const TLString& shown = recall->GetChannel(1)->texts[0];
  EXPECT_EQ(u"?ActionEventInfo?", std::u16string(shown.data(), shown.size()));
  EXPECT_TRUE(recall->IsChannelEmpty(0));
  menu_->SetState(54, 0);
  EXPECT_FALSE(RecallMenuEvent(2, 140180));
  EXPECT_TRUE(recall->IsChannelEmpty(0));
  EXPECT_FALSE(RecallMenuEvent(-1, 140180));
  EXPECT_TRUE(recall->IsChannelEmpty(0));
  DestroyMenuManagers();
  EXPECT_FALSE(RecallMenuEvent(0, 140180));  // no menu: nothing shown
}

}  // namespace
