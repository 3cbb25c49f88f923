// The tendency values over the flag store, and the event companions of the game
// manager: made in their order, saved and read back with the save-slot image.
#include <gtest/gtest.h>

#include <vector>

#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/Event/EventCompanions.h"
#include "Source/Event/EventPlayState.h"
#include "Source/Event/TendencyManImp.h"
#include "Source/Event/tests/EventFlagFakes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace tendencytest {

using NS_ZARN::EventPlayState;
using NS_ZARN::GameMan;
using NS_ZARN::TendencyManImp;
using NS_ZARN::ZarnEventFlagManImp;
using eventtest::ScopedFlagStore;

// Owns the single tendency instance for one test. Create gives null while an instance exists, so
// the destructor must free it before the next test can make its own; a copy would destroy it
// twice, hence no copying.
class ScopedTendency {
 public:
  ScopedTendency() { tendency = TendencyManImp::Create(); }
  ~ScopedTendency() { TendencyManImp::Destroy(); }
  ScopedTendency(const ScopedTendency&) = delete;
  ScopedTendency& operator=(const ScopedTendency&) = delete;
  TendencyManImp* tendency;
};

TEST(Tendency, ResetWritesFiftyIntoBothSevenBitFields) {
  // The store is declared first so that it outlives the tendency object, which is destroyed before
  // it.
  ScopedFlagStore s;
  ScopedTendency t;
  ASSERT_NE(t.tendency, nullptr);
  EXPECT_EQ(TendencyManImp::Create(), nullptr);
  // Creation alone leaves the copy at 0; the starting value of 50 comes only with Reset.
  EXPECT_EQ(t.tendency->white, 0);
  t.tendency->Reset();
  EXPECT_EQ(t.tendency->white, 50);
  EXPECT_EQ(t.tendency->black, 50);
  // 50 = 0110010 over flags 500-506 and 550-556, nothing beside them.
  const bool bits[7] = {false, true, true, false, false, true, false};
  // The lowest flag id holds the highest bit: 501, 502 and 505 are set, which reads as 32 + 16 + 2
  // = 50.
  for (tl_int32 i = 0; i < 7; ++i) {
    EXPECT_EQ(s.store->GetEventFlag(500 + i, false), bits[i]) << i;
    EXPECT_EQ(s.store->GetEventFlag(550 + i, false), bits[i]) << i;
  }
  EXPECT_FALSE(s.store->GetEventFlag(499, false));
  EXPECT_FALSE(s.store->GetEventFlag(507, false));
  EXPECT_FALSE(s.store->GetEventFlag(557, false));
}

TEST(Tendency, AddTakesTheDeltaAsASignedByteAndClamps) {
  struct Case {
    tl_int32 which;
    tl_uint8 start;
    tl_int32 delta;
    tl_uint8 expected;
  };
  // A delta of 246 is -10 as a signed byte, so 50 becomes 40 and 5 stops at 0. 0x10A keeps its low
  // byte 10, so 30 becomes 40. At the other end, 100 + 127 stops at 100.
  const Case cases[] = {
      {0, 95, 10, 100}, {1, 50, 246, 40}, {1, 5, 246, 0}, {0, 0, -1, 0},
      {1, 100, 127, 100}, {0, 30, 0x10A, 40},  // only the low byte counts
      {2, 60, 1, 61},                           // black, without the copy
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.which << " " << int{c.start} << " " << c.delta);
    ScopedFlagStore s;
    ScopedTendency t;
    // Which 1 and 2 both address the black field at 550; they differ in whether the member copy
    // follows.
    const tl_int32 id = c.which == 0 ? 500 : 550;
    // The start value goes into the flags alone while the member copies are still 0, so the
    // expected results show that Add works from the stored field and not from the copy.
    s.store->SetEventFlagBits(id, 7, c.start);
    t.tendency->Add(c.which, c.delta);
    EXPECT_EQ(s.store->GetEventFlagBits(id, false, 7), c.expected);
    const tl_uint8 copy = c.which == 0 ? t.tendency->white : t.tendency->black;
    EXPECT_EQ(copy, c.which == 2 ? 0 : c.expected);
  }
}

TEST(Tendency, CompareAddsTheOnlineAddendToBlackOnly) {
  ScopedFlagStore s;
  ScopedTendency t;
  t.tendency->Reset();
  s.links.addend = 10;
  EXPECT_TRUE(t.tendency->Compare(1, 2, 55));   // 60 > 55
  EXPECT_FALSE(t.tendency->Compare(2, 2, 55));  // the addend is for which 1 only
  EXPECT_FALSE(t.tendency->Compare(0, 2, 55));
  // The value is the left side: kind 2 passes above the target and 3 below it, while 4 and 5 also
  // pass on equality. These codes differ from those of CompareByOperator, where 2 passes for a
  // smaller left side. Unknown kinds 6 and -1 are false even at 50 against 50.
  struct Case {
    tl_int32 kind;
    tl_uint8 target;
    bool expected;
  };
  // White is 50.
  for (const Case& c : {Case{0, 50, true}, Case{0, 51, false}, Case{1, 50, false}, Case{1, 49, true},
                        Case{2, 49, true}, Case{2, 50, false}, Case{3, 51, true}, Case{3, 50, false},
                        Case{4, 50, true}, Case{4, 51, false}, Case{5, 50, true}, Case{5, 49, false},
                        Case{6, 50, false}, Case{-1, 50, false}}) {
    EXPECT_EQ(t.tendency->Compare(0, c.kind, c.target), c.expected) << c.kind << " " << int{c.target};
  }
}

TEST(Tendency, WithoutAStoreValuesReadZero) {
  ScopedTendency t;
  // With no flag store the old value reads as 0 and there is nowhere to write the sum, yet the
  // copy still takes 0 + 30.
  t.tendency->Add(0, 30);
  EXPECT_EQ(t.tendency->white, 30);
  // Compare reads the field and not the copy: it sees 0 here although white is 30.
  EXPECT_TRUE(t.tendency->Compare(0, 0, 0));
  EXPECT_EQ(TendencyManImp::ReadField(1), 0);
}

// The game manager's other companions, present and writing nothing, so that a whole
// save-slot image can be written and read.
class SlotLinks : public NS_ZARN::EventGameManLinks {
 public:
  // The writers put out no bytes and the readers take none, so both directions stay aligned in the
  // stream.
  bool WriteSaveSection(TLIO::TLOutputStream&, tl_int32*, const GameMan&) override { return true; }
  bool ReadSaveSection(tl_int32, TLIO::TLInputStream&, NS_ZARN::SlotGameDataMarks&) override { return true; }
  bool WriteSaveExtra(TLIO::TLOutputStream&) override { return true; }
  bool ReadSaveExtra(tl_int32, TLIO::TLInputStream&) override { return true; }
  bool WriteSaveExtra2(TLIO::TLOutputStream&) override { return true; }
  bool ReadSaveExtra2(TLIO::TLInputStream&) override { return true; }
  bool WriteNetSaveData(TLIO::TLOutputStream&) override { return true; }
  bool ReadNetSaveData(tl_int32, TLIO::TLInputStream&) override { return true; }
};

// The links are set before Create and withdrawn only after Destroy, so the game manager has them
// through set-up and tear-down. The manager is handed the address of this object's own member,
// which is another reason not to copy it.
class ScopedGameMan {
 public:
  ScopedGameMan() {
    GameMan::SetLinks(&links);
    GameMan::Create();
  }
  ~ScopedGameMan() {
    GameMan::Destroy();
    GameMan::SetLinks(nullptr);
  }
  ScopedGameMan(const ScopedGameMan&) = delete;
  ScopedGameMan& operator=(const ScopedGameMan&) = delete;
  GameMan& man() { return *GameMan::GetInstance(); }
  SlotLinks links;
};

TEST(EventCompanions, GameManagerSetUpMakesAndDropsThem) {
  {
    // The inner scope ends the manager's life before the null checks below.
    ScopedGameMan g;
    ASSERT_NE(EventPlayState::GetInstance(), nullptr);
    ASSERT_NE(ZarnEventFlagManImp::GetInstance(), nullptr);
    ASSERT_NE(TendencyManImp::GetInstance(), nullptr);
    EXPECT_TRUE(ZarnEventFlagManImp::GetInstance()->IsReady());
    EXPECT_TRUE(g.links.HasEventSystemState());
    EXPECT_TRUE(g.links.IsEventFlagManActive());
    EXPECT_EQ(EventPlayState::GetInstance()->trueDead, 1);
    EXPECT_EQ(EventPlayState::GetInstance()->mapId, -1);
    EXPECT_EQ(EventPlayState::Create(), nullptr);
  }
  EXPECT_EQ(EventPlayState::GetInstance(), nullptr);
  EXPECT_EQ(ZarnEventFlagManImp::GetInstance(), nullptr);
  EXPECT_EQ(TendencyManImp::GetInstance(), nullptr);
}

TEST(EventCompanions, PlayStateTakesTrueDeathFromTheProperty) {
  TLSystemProperties* properties = TLSY::TLGetRuntime()->GetSystemProperties();
  // The property must be set before Create, so each value gets a fresh instance. Ending on true
  // leaves the shared runtime with the value that gives trueDead 1, as the set-up test expects.
  properties->Set(u"Game.Event.TrueDead", u"false");
  ASSERT_NE(EventPlayState::Create(), nullptr);
  EXPECT_EQ(EventPlayState::GetInstance()->trueDead, 0);
  EventPlayState::Destroy();
  properties->Set(u"Game.Event.TrueDead", u"true");
  ASSERT_NE(EventPlayState::Create(), nullptr);
  EXPECT_EQ(EventPlayState::GetInstance()->trueDead, 1);
  EventPlayState::Destroy();
}

TEST(EventCompanions, SaveSlotCarriesTheFlagsAndTheSavedByte) {
  ScopedGameMan g;
  ZarnEventFlagManImp& store = *ZarnEventFlagManImp::GetInstance();
  EventPlayState& state = *EventPlayState::GetInstance();
  store.SetEventFlag(1234, false, true);
  store.SetEventFlag(6100, false, true);
  state.saved = 1;
  std::vector<tl_uint8> image(GameMan::kSlotImageSize);
  ASSERT_TRUE(g.man().SerializeSaveSlot(image.data()));
  // Writing the image raises this mark, and reading one back clears it again.
  EXPECT_EQ(state.written, 1);
  // The header records the flags' section: its offset and its 93,441 bytes.
  const tl_int32 sectionSize = image[14 * 4] | image[14 * 4 + 1] << 8 | image[14 * 4 + 2] << 16;
  // The size is word 14 of the header, lowest byte first: 93441 is 0x16D01, stored as 01 6D 01, so
  // three bytes are enough to rebuild it.
  EXPECT_EQ(sectionSize, 93441);

  // One saved flag is cleared and one unsaved flag is set, so loading has to replace the bank:
  // merging the saved bits in would leave 777 on.
  store.SetEventFlag(1234, false, false);
  store.SetEventFlag(777, false, true);
  state.saved = 0;
  ASSERT_TRUE(g.man().DeserializeSaveSlot(image.data()));
  EXPECT_TRUE(store.GetEventFlag(1234, false));
  EXPECT_TRUE(store.GetEventFlag(6100, false));
  EXPECT_FALSE(store.GetEventFlag(777, false));
  EXPECT_EQ(state.saved, 1);
  EXPECT_EQ(state.written, 0);
  // A current image adds none of the flags of older ones.
  EXPECT_FALSE(store.GetEventFlag(11217060, true));
}

TEST(EventCompanions, FailedImageLeavesTheFlagsAsTheyWere) {
  ScopedGameMan g;
  ZarnEventFlagManImp& store = *ZarnEventFlagManImp::GetInstance();
  EventPlayState& state = *EventPlayState::GetInstance();
  store.SetEventFlag(1234, false, true);
  std::vector<tl_uint8> image(GameMan::kSlotImageSize);
  ASSERT_TRUE(g.man().SerializeSaveSlot(image.data()));

  store.SetEventFlag(1234, false, false);
  store.SetEventFlag(777, false, true);
  // These values stand out from what a load would leave; written, for one, would drop to 0 on
  // success, so a partly applied image shows up.
  state.saved = 6;
  state.written = 1;
  state.mapId = 3;
  // The whole bank is copied, so a change to flags the test does not name is caught too.
  const std::vector<tl_uint8> before(store.GetBankBytes(0), store.GetBankBytes(0) + store.GetBankByteCount(0));
  // Cut after the flags: the world states are missing, so the image fails after the
  // flags' section was read.
  const tl_uint32 cut = 84 + 93441 + 2;
  // The limit is 93527 bytes: the flags' section is complete and readable, but it must not reach
  // the live bank until the rest of the image has been read as well.
  ASSERT_FALSE(g.man().DeserializeSaveSlot(image.data(), cut));
  EXPECT_EQ(std::vector<tl_uint8>(store.GetBankBytes(0), store.GetBankBytes(0) + store.GetBankByteCount(0)), before);
  EXPECT_EQ(state.saved, 6);
  EXPECT_EQ(state.written, 1);
  EXPECT_EQ(state.mapId, 3);
  // Cut inside the flags.
  ASSERT_FALSE(g.man().DeserializeSaveSlot(image.data(), 84 + 1000));
  // The image holds the reverse of both flags, 1234 on and 777 off, so either one would show a
  // partial load.
  EXPECT_TRUE(store.GetEventFlag(777, false));
  EXPECT_FALSE(store.GetEventFlag(1234, false));
}

TEST(EventCompanions, OlderImagesGetTheDownloadFlags) {
  ScopedGameMan g;
  ZarnEventFlagManImp& store = *ZarnEventFlagManImp::GetInstance();
  std::vector<tl_uint8> image(GameMan::kSlotImageSize);
  ASSERT_TRUE(g.man().SerializeSaveSlot(image.data()));
  // Only the version byte is changed; the rest of the image stays as the current writer laid it
  // out.
  image[0] = 56;  // version 56: the full bank, no download byte
  ASSERT_TRUE(g.man().DeserializeSaveSlot(image.data()));
  // 11,217,060 through the built-in block list: group 1, 12_1, flag 7060.
  EXPECT_EQ(store.GetBankBytes(0)[9860], 0x08);
  // The saved flags were not given this one, so it comes from the load itself. The slot test above
  // holds the other half of the rule: a current image leaves 11217060 clear.
  EXPECT_TRUE(store.GetEventFlag(11217090, true));
}

}  // namespace tendencytest
