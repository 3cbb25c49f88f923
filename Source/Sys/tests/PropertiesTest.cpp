/*
 * Checks the typed getters of the game property table and then the network properties with their
 * debug menu page. A getter is first asked with nothing stored, so its default answers, then with
 * texts stored under dotted keys, which it must parse into its own type. The network part creates
 * one object, reads its starting values, hangs its page under a menu root and edits values by
 * sending input to the page's children. The order matters there: starting values are read before
 * the edits change them, and the object is destroyed while the root is still alive, so that the
 * page can be seen leaving it.
 */
#include <gtest/gtest.h>

#include <string>

#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Sys/NetworkPropertiesImp.h"

namespace NS_ZARN {
namespace {

// A node that keeps no children.
class PropertiesRefusingRoot : public DbgMenuNode {
 public:
  // None of these overrides deals with children, so adding one falls to what DbgMenuNode itself
  // does. The page test relies on that to have its page turned away.
  void Update(const DbgMenuInput&, tl_uint32) override {}
  void Draw(DbgMenuDraw&, tl_uint32) override {}
  void GetText(DbgMenuString& text) override { text = u"root"; }
};

// Gives each test a fresh table, so a value stored by one test can't reach the next. If creation
// fails, the fatal assertion in SetUp makes gtest skip the test body, but TearDown still runs.
class GamePropertyTableTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(CreateGamePropertyTable()); }
  void TearDown() override { DestroyGamePropertyTable(); }
};

// One row for a getter without arguments. Going through double lets bool, integer and float
// getters share one list, since double holds their values exactly; the lambdas capture nothing, so
// they convert to the plain function pointer.
struct GetterCase {
  const char* name;
  double (*get)();
  // Written with the getter's own type in mind: 0.1f widened to double is about 0.1000000015, so a
  // default of 0.1f has to be listed as 0.1f. Listing 0.1 would fail the comparison in double
  // precision.
  double expected;
};

// Nothing is stored in the table here, so what comes back is the fallback: built into the getter
// for the listed cases, handed in by the caller for the getters called after the loop.
TEST_F(GamePropertyTableTest, EveryGetterAnswersItsDefault) {
  const GetterCase cases[] = {
      {"GamePropZarnNetEnableZarnNet", [] { return static_cast<double>(GamePropZarnNetEnableZarnNet()); }, true},
      {"GamePropMoveMapMenuDefSelectIdx", [] { return static_cast<double>(GamePropMoveMapMenuDefSelectIdx()); }, 0},
      {"GamePropModelViewerMenuDefSelectIdx", [] { return static_cast<double>(GamePropModelViewerMenuDefSelectIdx()); }, 0},
      {"GamePropDbgMenuDefActiveWindowColR", [] { return static_cast<double>(GamePropDbgMenuDefActiveWindowColR()); }, 0.0f},
      {"GamePropDbgMenuDefActiveWindowColG", [] { return static_cast<double>(GamePropDbgMenuDefActiveWindowColG()); }, 0.0f},
      {"GamePropDbgMenuDefActiveWindowColB", [] { return static_cast<double>(GamePropDbgMenuDefActiveWindowColB()); }, 0.0f},
      {"GamePropDbgMenuDefActiveWindowColA", [] { return static_cast<double>(GamePropDbgMenuDefActiveWindowColA()); }, 0.1f},
      {"GamePropDbgMenuDefWindowColR", [] { return static_cast<double>(GamePropDbgMenuDefWindowColR()); }, 0.0f},
      {"GamePropDbgMenuDefWindowColG", [] { return static_cast<double>(GamePropDbgMenuDefWindowColG()); }, 0.0f},
      {"GamePropDbgMenuDefWindowColB", [] { return static_cast<double>(GamePropDbgMenuDefWindowColB()); }, 0.0f},
      {"GamePropDbgMenuDefWindowColA", [] { return static_cast<double>(GamePropDbgMenuDefWindowColA()); }, 0.1f},
      {"GamePropDbgMenuDefWindowScaleX", [] { return static_cast<double>(GamePropDbgMenuDefWindowScaleX()); }, 1.0f},
      {"GamePropDbgMenuDefWindowScaleY", [] { return static_cast<double>(GamePropDbgMenuDefWindowScaleY()); }, 1.0f},
      {"GamePropDbgMenuDefWindowSizeX", [] { return static_cast<double>(GamePropDbgMenuDefWindowSizeX()); }, 512.0f},
      {"GamePropDbgMenuDefWindowSizeY", [] { return static_cast<double>(GamePropDbgMenuDefWindowSizeY()); }, 512.0f},
      {"GamePropDbgMenuDefWindowPosX", [] { return static_cast<double>(GamePropDbgMenuDefWindowPosX()); }, 96.0f},
      {"GamePropDbgMenuDefWindowPosY", [] { return static_cast<double>(GamePropDbgMenuDefWindowPosY()); }, 96.0f},
      {"GamePropHgManDbgDrawInfoTriNumEnable", [] { return static_cast<double>(GamePropHgManDbgDrawInfoTriNumEnable()); }, false},
      {"GamePropHgManDbgDrawInfoVtxCacheEnable", [] { return static_cast<double>(GamePropHgManDbgDrawInfoVtxCacheEnable()); }, false},
      {"GamePropGameSaveDataBindSaveDataEnable", [] { return static_cast<double>(GamePropGameSaveDataBindSaveDataEnable()); }, true},
      {"GamePropGameNetworkAcceptForceJoin", [] { return static_cast<double>(GamePropGameNetworkAcceptForceJoin()); }, true},
      {"GamePropGameIsUseChrFollowCam", [] { return static_cast<double>(GamePropGameIsUseChrFollowCam()); }, true},
      {"GamePropSfxDebugger", [] { return static_cast<double>(GamePropSfxDebugger()); }, false},
      {"GamePropAINavigationIsDbgDrawMapforNvm", [] { return static_cast<double>(GamePropAINavigationIsDbgDrawMapforNvm()); }, true},
      {"GamePropAINavigationIsDbgDrawPlayerAroundNvm", [] { return static_cast<double>(GamePropAINavigationIsDbgDrawPlayerAroundNvm()); }, false},
      {"GamePropAITargetingIsDbgDrawCurrentTarget", [] { return static_cast<double>(GamePropAITargetingIsDbgDrawCurrentTarget()); }, false},
      {"GamePropAIIsDbgDrawPathFindingResult", [] { return static_cast<double>(GamePropAIIsDbgDrawPathFindingResult()); }, false},
      {"GamePropGameRuleIsDbgMaxBaseEquipWeight", [] { return static_cast<double>(GamePropGameRuleIsDbgMaxBaseEquipWeight()); }, false},
      {"GamePropGameInitEquipParamId", [] { return static_cast<double>(GamePropGameInitEquipParamId()); }, 9000},
      {"GamePropGameDeadRagdollKickType", [] { return static_cast<double>(GamePropGameDeadRagdollKickType()); }, 2},
      {"GamePropGameEventTrueDead", [] { return static_cast<double>(GamePropGameEventTrueDead()); }, true},
      {"GamePropGameAIIsUseInterRoot", [] { return static_cast<double>(GamePropGameAIIsUseInterRoot()); }, false},
      {"GamePropMenuIsEnableMakeOptionData", [] { return static_cast<double>(GamePropMenuIsEnableMakeOptionData()); }, false},
      {"GamePropHavokDebuggerPerf", [] { return static_cast<double>(GamePropHavokDebuggerPerf()); }, false},
      {"GamePropHavokDebugger", [] { return static_cast<double>(GamePropHavokDebugger()); }, false},
  };
  // The name is streamed because a failure would otherwise show just two numbers, with no hint of
  // which row they came from.
  for (const GetterCase& c : cases) EXPECT_DOUBLE_EQ(c.expected, c.get()) << c.name;
  // These getters take the fallback as an argument and return it when their key is not stored.
  // Asking with both true and false matters: a getter that ignored its argument and answered a
  // constant would pass one of the two and fail the other.
  EXPECT_TRUE(GamePropGameDataEnablePlayerReload(true));
  EXPECT_FALSE(GamePropGameDataEnablePlayerReload(false));
  EXPECT_TRUE(GamePropGameDataAllNoMagicQtyConsume(true));
  EXPECT_FALSE(GamePropGameDataAllNoMagicQtyConsume(false));
  EXPECT_TRUE(GamePropGameDataAllNoArrowConsume(true));
  EXPECT_FALSE(GamePropGameDataAllNoArrowConsume(false));
  EXPECT_TRUE(GamePropGameDataAllNoMpConsume(true));
  EXPECT_FALSE(GamePropGameDataAllNoMpConsume(false));
  EXPECT_TRUE(GamePropGameDataAllNoStaminaConsume(true));
  EXPECT_FALSE(GamePropGameDataAllNoStaminaConsume(false));
  EXPECT_TRUE(GamePropGameDataAllNoMove(true));
  EXPECT_FALSE(GamePropGameDataAllNoMove(false));
  EXPECT_TRUE(GamePropGameDataAllNoAttack(true));
  EXPECT_FALSE(GamePropGameDataAllNoAttack(false));
  EXPECT_TRUE(GamePropGameDataAllNoHit(true));
  EXPECT_FALSE(GamePropGameDataAllNoHit(false));
  EXPECT_TRUE(GamePropGameDataAllNoDamage(true));
  EXPECT_FALSE(GamePropGameDataAllNoDamage(false));
  EXPECT_TRUE(GamePropGameDataPlayerExterminate(true));
  EXPECT_FALSE(GamePropGameDataPlayerExterminate(false));
  EXPECT_TRUE(GamePropGameDataAllNoDead(true));
  EXPECT_FALSE(GamePropGameDataAllNoDead(false));
  EXPECT_TRUE(GamePropGameDataPlayerNoDead(true));
  EXPECT_FALSE(GamePropGameDataPlayerNoDead(false));
  // The integer options follow the same rule, with 7 as a fallback that must come back unchanged.
  EXPECT_EQ(7, GamePropGameOptionSoundVoiceVol(7));
  EXPECT_EQ(7, GamePropGameOptionSoundSeVol(7));
  EXPECT_EQ(7, GamePropGameOptionSoundMusicVol(7));
  EXPECT_EQ(7, GamePropGameOptionSoundSoundType(7));
  EXPECT_EQ(7, GamePropGameOptionDispBrightness(7));
  EXPECT_EQ(7, GamePropGameOptionDispBlood(7));
  EXPECT_EQ(7, GamePropGameOptionControlRumble(7));
  EXPECT_EQ(7, GamePropGameOptionControlRotSpeed(7));
  EXPECT_TRUE(GamePropGameOptionDispSubtitle(true));
  EXPECT_FALSE(GamePropGameOptionDispSubtitle(false));
  EXPECT_TRUE(GamePropGameOptionControlRotUD(true));
  EXPECT_FALSE(GamePropGameOptionControlRotUD(false));
  EXPECT_TRUE(GamePropGameOptionControlRotLR(true));
  EXPECT_FALSE(GamePropGameOptionControlRotLR(false));
  // The argument here is a number that selects the key, not a fallback. With no key stored for 10,
  // the answer is false.
  EXPECT_FALSE(GamePropMapTexDbgDisableMaptpfbnd(10));
}

// Each stored text differs from what the getter would answer by itself, so a getter that missed
// its key would be noticed: "no" against true, 1234 against 9000, 12.5 against 96, and "YES"
// against the false passed in. The last one also shows that upper case is accepted for a bool.
TEST_F(GamePropertyTableTest, StoredValuesAreRead) {
  // The pointer is good only until DestroyGamePropertyTable is called further down; nothing may go
  // through it after that.
  TLSystemProperties* table = GetGamePropertyTable();
  table->Set(u"ZarnNet.EnableZarnNet", u"no");
  table->Set(u"Game.InitEquipParamId", u"1234");
  table->Set(u"DbgMenu.Def.WindowPos.X", u"12.5");
  table->Set(u"GameData.AllNoHit", u"YES");
  table->Set(u"MapTexDbg.DisableMaptpfbnd.m05", u"true");
  EXPECT_FALSE(GamePropZarnNetEnableZarnNet());
  EXPECT_EQ(1234, GamePropGameInitEquipParamId());
  EXPECT_FLOAT_EQ(12.5f, GamePropDbgMenuDefWindowPosX());
  EXPECT_TRUE(GamePropGameDataAllNoHit(false));
  // The number is turned into a two-digit part of the key, so 5 finds the "m05" stored above. 15
  // looks for a different key, finds none and answers false.
  EXPECT_TRUE(GamePropMapTexDbgDisableMaptpfbnd(5));
  EXPECT_FALSE(GamePropMapTexDbgDisableMaptpfbnd(15));
  // Without the table the defaults answer.
  DestroyGamePropertyTable();
  // The stored 1234 and "no" went with the table, so 9000 and true are back. TearDown will destroy
  // the table a second time, so this test also needs DestroyGamePropertyTable to accept a call
  // when there is none.
  EXPECT_EQ(9000, GamePropGameInitEquipParamId());
  EXPECT_TRUE(GamePropZarnNetEnableZarnNet());
}

TEST(NetworkProperties, DefaultsAndThePage) {
  // Literal values for a selection of fields. They guard the numbers in kKeys themselves, which
  // the loop over the whole of kKeys can't do because it takes its expectation from there.
  const struct {
    NetworkPropertiesImp::Field field;
    tl_int32 value;
  } defaults[] = {
      {NetworkPropertiesImp::kSosInterval, 10},
      {NetworkPropertiesImp::kSosNum, 10},
      {NetworkPropertiesImp::kSosFirstLevelRangeMax, 3},
      {NetworkPropertiesImp::kSosSecondLevelRangeMin, 5},
      {NetworkPropertiesImp::kSosThirdLevelRangeMax, 10},
      {NetworkPropertiesImp::kBlackSosNum, 5},
      {NetworkPropertiesImp::kBlackSosThirdLevelRangeMin, 10},
      {NetworkPropertiesImp::kInvadeNum, 5},
      {NetworkPropertiesImp::kInvadeFirstLevelRangeMax, -6},
      {NetworkPropertiesImp::kInvadeFirstLevelRangeMin, 8},
      {NetworkPropertiesImp::kInvadeSecondLevelRangeMax, -4},
      {NetworkPropertiesImp::kInvadeSecondLevelRangeMin, 10},
      {NetworkPropertiesImp::kInvadeThirdLevelRangeMax, -2},
      {NetworkPropertiesImp::kInvadeThirdLevelRangeMin, 12},
      {NetworkPropertiesImp::kForceSummonFirstLevelRangeMax, 10},
      {NetworkPropertiesImp::kForceSummonThirdLevelRangeMin, 40},
      {NetworkPropertiesImp::kBloodMessageInterval, 300},
      {NetworkPropertiesImp::kBloodMessageNum, 100},
      {NetworkPropertiesImp::kBloodStainInterval, 300},
      {NetworkPropertiesImp::kBloodStainNum, 100},
      {NetworkPropertiesImp::kGhostInterval, 20},
      {NetworkPropertiesImp::kGhostNum, 5},
      {NetworkPropertiesImp::kGroupDistance, 15},
      {NetworkPropertiesImp::kGroupLimitSize, 2},
      {NetworkPropertiesImp::kNetworkVersion, 100},
  };
  NetworkPropertiesImp* properties = NetworkPropertiesImp::Create();
  ASSERT_NE(nullptr, properties);
  for (const auto& d : defaults) EXPECT_EQ(d.value, properties->Get(d.field)) << "field " << d.field;
  // kKeys is indexed by the field's enumerator, so its rows must stay in the order of Field. A row
  // out of place would pair a field with another one's default or label.
  for (tl_int32 i = 0; i < NetworkPropertiesImp::kFieldCount; ++i) {
    EXPECT_EQ(NetworkPropertiesImp::kKeys[i].defaultValue, properties->Get(NetworkPropertiesImp::Field(i)));
  }

  // No root, or a refusing one: no page.
  properties->BuildDebugPage(nullptr);
  // A failed build must leave the page pointer null, not pointing to a page that has no parent.
  EXPECT_EQ(nullptr, properties->GetDebugPage());
  PropertiesRefusingRoot refusing;
  properties->BuildDebugPage(&refusing);
  EXPECT_EQ(nullptr, properties->GetDebugPage());

  // Unlike the refusing root, this node keeps children, so the third build attempt succeeds on the
  // same object after two that did not.
  DbgMenuStaticLabelNode root(u"root");
  properties->BuildDebugPage(&root);
  DbgMenuStaticLabelNode* page = properties->GetDebugPage();
  ASSERT_NE(nullptr, page);
  DbgMenuString title;
  page->GetText(title);
  EXPECT_EQ(std::u16string(u"NetworkProperties"), title.c_str());
  // Fatal on purpose, since children 1, 16 and 29 are used below. The count follows from the
  // groups: 2 + 6 for Sos, 1 + 6 for BlackSos, 1 + 6 for Invade, 6 for ForceSummon and 6 for
  // messages, stains and ghosts give 34.
  ASSERT_EQ(34u, page->GetChildCount());
  const struct {
    size_t child;
    const char16_t* label;
    NetworkPropertiesImp::Field field;
  } labels[] = {
      {0, u"【%03d】<SosInterval", NetworkPropertiesImp::kSosInterval},
      {1, u"【%03d】<SosNum", NetworkPropertiesImp::kSosNum},
      {2, u"【%03d】<Sos.FirstLevelRangeMax", NetworkPropertiesImp::kSosFirstLevelRangeMax},
      {8, u"【%03d】<BlackSosNum", NetworkPropertiesImp::kBlackSosNum},
      {15, u"【%03d】<InvadeNum", NetworkPropertiesImp::kInvadeNum},
      {22, u"【%03d】<ForceSummon.FirstLevelRangeMax", NetworkPropertiesImp::kForceSummonFirstLevelRangeMax},
      {28, u"【%03d】<BloodMessageInterval", NetworkPropertiesImp::kBloodMessageInterval},
      {29, u"【%03d】<BloodMessageNum", NetworkPropertiesImp::kBloodMessageNum},
      {30, u"【%03d】<BloodStainInterval", NetworkPropertiesImp::kBloodStainInterval},
      {31, u"【%03d】<BloodStainNum", NetworkPropertiesImp::kBloodStainNum},
      {32, u"【%03d】<GhostInterval", NetworkPropertiesImp::kGhostInterval},
      {33, u"【%03d】<GhostNum", NetworkPropertiesImp::kGhostNum},
  };
  // Wrapped in std::u16string so that the characters are compared; two char16_t pointers would be
  // compared by address.
  for (const auto& l : labels) EXPECT_EQ(std::u16string(l.label), NetworkPropertiesImp::kKeys[l.field].label);

  // The editors step by one within the page's range, without wrap.
  DbgMenuInput up;
  // The wrap flag is set along with the increase to show that these editors ignore it: at the top
  // of the range they stop instead of jumping to the bottom.
  up.flags = DbgMenuInput::kIncrease | DbgMenuInput::kWrapUp;
  page->GetChild(1)->Update(up, 0);
  // 10 plus one step. The edit reaches the properties directly, so Get sees it without any commit
  // step.
  EXPECT_EQ(11, properties->Get(NetworkPropertiesImp::kSosNum));
  // 100 is above the page's maximum of 50: an increase lands on the maximum.
  page->GetChild(29)->Update(up, 0);
  // 100 + 1 is limited to 50, so an increase can lower a value that started outside the range.
  EXPECT_EQ(50, properties->Get(NetworkPropertiesImp::kBloodMessageNum));
  DbgMenuInput down;
  down.flags = DbgMenuInput::kDecrease;
  // -6 is below the page's minimum of 0: a decrease lands on the minimum.
  page->GetChild(16)->Update(down, 0);
  // The mirror case: -6 - 1 is limited to 0, so this decrease raises the value.
  EXPECT_EQ(0, properties->Get(NetworkPropertiesImp::kInvadeFirstLevelRangeMax));

  // Destroy also frees the page, so page and properties are dead from here on. It must run before
  // the local root goes out of scope; the empty child list shows that the page was taken out of
  // it.
  NetworkPropertiesImp::Destroy();
  EXPECT_EQ(0u, root.GetChildCount());
}

}  // namespace
}  // namespace NS_ZARN
