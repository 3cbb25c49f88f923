// The world AI manager's debug side: the root page under the game's debug root with its
// drawing switches, measuring tables, AI Lua page and common goal list; the area and
// block pages following the loads and releases; the selected AI's highlighting; and the
// debug parameters that scripts register while the debug menu exists.
#include "Source/Draw/EzDraw.h"
#include "Source/Ai/AiSoundTargets.h"
#include "Source/Ai/AiScriptPerf.h"
#include "Source/Ai/tests/AiTestSupport.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Sys/GameMan/GameMan.h"
#include "Source/Sys/GameMan/GameManLinks.h"

namespace aitest {

namespace {

// GameMan asks these links for its companions while it is created. Filling parent 0 here is what
// gives the manager a debug root, and with it the pages under test.
class RootLinks : public GameManLinks {
 public:
  void CreateCompanions(GameMan& game) override { game.debugParents[0] = new DbgMenuStaticLabelNode(u"root"); }
};

// The character of a think is its owner; the marks are counted per character.
class CharacterLinks : public AiDebugCharacterLinks {
 public:
  // Returning the owner lets a test pass the address of a plain int as a character and later
  // compare the marks with that address.
  void* GetCharacter(AiThink& think) override { return think.GetOwner(); }
  void MarkDebugSelected(void* character) override { marked.push_back(character); }
  // Without a player both outputs are left as they were, so a caller must look at the result
  // before reading them.
  bool GetLocalPlayer(tl_float32 position[4], tl_int32* handle) override {
    if (!hasPlayer) return false;
    for (int i = 0; i < 4; ++i) position[i] = player[i];
    *handle = playerHandle;
    return true;
  }
  std::vector<void*> marked;
  bool hasPlayer = false;
  tl_float32 player[4] = {3.0f, 1.0f, -2.0f, 1.0f};
  tl_int32 playerHandle = 0x1234;
};

// What the world debug drawer recorded: the spheres (centre, radius, colour).
struct SphereRecorder : EzDrawReplaySink {
  struct Sphere {
    tl_float32 x, y, z, radius;
    tl_float32 colour[4];
  };
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
  // The centre is read from the matrix's translation column and the radius from its first diagonal
  // element, which holds for a sphere scaled evenly and not rotated. Other shapes are dropped.
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override {
    if (kind != kEzDrawSphere) return;
    Sphere s{world.m[0][3], world.m[1][3], world.m[2][3], world.m[0][0], {}};
    for (int i = 0; i < 4; ++i) s.colour[i] = state.primaryColor[i];
    spheres.push_back(s);
  }
  std::vector<Sphere> spheres;
};

AiThink* MakeThink(void* owner, tl_int32 worldBlockIndex) { return new AiThink(owner, worldBlockIndex); }

// A node is described by its title and a plain item by the line it draws. The node cast is tried
// first; a null item becomes a visible placeholder instead of a crash.
std::u16string Text(DbgMenuItem* item) {
  if (auto* node = dynamic_cast<DbgMenuNode*>(item)) return dbgmenutest::Title(*node);
  return item ? dbgmenutest::DrawnLine(*item) : u"(none)";
}

// A null node gives an empty list, so a page that was not found fails the comparison with the
// expected lines and does not crash the test.
std::vector<std::u16string> Texts(DbgMenuItemNode* node) {
  std::vector<std::u16string> out;
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) out.push_back(Text(node->GetChild(i)));
  return out;
}

// Returns the first child with this title. Titles can repeat, as the four TeamAi pages of a block
// do, and then only the first is reachable this way. Plain items are skipped even if their text
// matches.
DbgMenuItemNode* Child(DbgMenuItemNode* node, const std::u16string& title) {
  for (tl_size i = 0; node && i < node->GetChildCount(); ++i) {
    auto* n = dynamic_cast<DbgMenuItemNode*>(node->GetChild(i));
    if (n && dbgmenutest::Title(*n) == title) return n;
  }
  return nullptr;
}

class WorldAiManDebugTest : public AiFixture {
 protected:
  // The links must be set before GameMan is created, because the root is made during creation. The
  // root must in turn exist before the base set-up, since a manager that finds no root builds no
  // pages.
  void SetUp() override {
    GameMan::SetLinks(&links_);
    GameMan::Create();
    root = GameMan::GetInstance()->GetDebugParent(0);
    ASSERT_NE(nullptr, root);
    AiFixture::SetUp();
  }
  // Undoes the set-up in reverse, so the manager goes while the root still exists. The character
  // links are cleared here as well, because a test that stops at a failed assertion would
  // otherwise leave a pointer to its destroyed local object.
  void TearDown() override {
    AiFixture::TearDown();
    WorldAiManImpl::SetDebugCharacterLinks(nullptr);
    GameMan::Destroy();
    GameMan::SetLinks(nullptr);
  }
  // Searches anew on each call and keeps no pointer, so it can also show that the page has gone.
  DbgMenuItemNode* Page() { return Child(root, u"WorldAiMan"); }

  RootLinks links_;
  DbgMenuItemNode* root = nullptr;
};

TEST_F(WorldAiManDebugTest, TheRootPageHoldsTheSwitchesTablesLuaPageAndCommonGoalsAndGoesWithTheManager) {
  DbgMenuItemNode* page = Page();
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(page, man->GetDebugRoot());
  const std::vector<std::u16string> expected = {
      u"Un Use hi quality path find:Off", u"LUAグローバル名管理デバッグ表示(□+○)", u"OnChr", u"AI Total  Perf",
      u"AI Script Perf", u"Path Perf", u"AiLuaMan", u"Common Goals"};
  EXPECT_EQ(expected, Texts(page));
  EXPECT_EQ((std::vector<std::u16string>{u"Distance Draw on chr:20.0", u"Only Enable Draw on chr:Off",
                                         u"Draw Goal On Chr:0", u"Draw Battle State On Chr:0",
                                         u"Draw Entity ID On Chr:0", u"Draw Ladder Flg On Chr:0"}),
            Texts(Child(page, u"OnChr")));
  // With no goals registered the list still has its heading line, so the goals themselves start at
  // child 1.
  EXPECT_EQ((std::vector<std::u16string>{u"GoalID|Update(rate min-max)|Interrupt|ComboAttackCancel|Name"}),
            Texts(Child(page, u"Common Goals")));
  // The path switch is the manager's flag.
  page->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(man->unUseHiQualityPathFind);
  // The root belongs to GameMan and outlives the manager, so the manager has to take its own page
  // out of it.
  WorldAiManImpl::Destroy();
  EXPECT_EQ(nullptr, Page());
}

TEST_F(WorldAiManDebugTest, EachDrawToggleFlipsItsOwnBitAndAResetClearsIt) {
  DbgMenuItemNode* onChr = Child(Page(), u"OnChr");
  ASSERT_NE(nullptr, onChr);
  struct Case {
    tl_size item;
    tl_int32 bit;
    const char16_t* on;
  };
  // The order of the items is not the order of the bits: item 2 drives bit 1 and item 3 drives bit
  // 0. For item 2 the expected mask is 1 << 1 = 2.
  const Case cases[] = {{2, 1, u"Draw Goal On Chr:1"},
                        {3, 0, u"Draw Battle State On Chr:1"},
                        {4, 2, u"Draw Entity ID On Chr:1"},
                        {5, 4, u"Draw Ladder Flg On Chr:1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.bit);
    DbgMenuItem* item = onChr->GetChild(c.item);
    man->debugDrawBits = 0;
    // Decrease switches the bit on and increase switches it off again: either input flips the
    // state, whatever its direction.
    item->Update(dbgmenutest::Input(DbgMenuInput::kDecrease), 0);
    EXPECT_EQ(1 << c.bit, man->debugDrawBits);
    EXPECT_EQ(c.on, Text(item));
    item->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
    EXPECT_EQ(0, man->debugDrawBits);
    // Starting with all five low bits set shows that a reset touches only its own. For bit 4 the
    // result is 0x1F without 0x10, which is 0x0F.
    man->debugDrawBits = 0x1F;
    item->Update(dbgmenutest::Input(DbgMenuInput::kReset), 0);
    EXPECT_EQ(0x1F & ~(1 << c.bit), man->debugDrawBits);
  }
  // The distance steps by 0.1 within -1..100.
  onChr->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_NEAR(20.1f, man->debugDrawDistance, 1e-4f);
}

TEST_F(WorldAiManDebugTest, TheAiLuaPageShowsTheStateAndItsTestButtonCallsTheCommonTestFunction) {
  DbgMenuItemNode* lua = Child(Page(), u"AiLuaMan");
  ASSERT_NE(nullptr, lua);
  AiLuaMan* aiLua = man->GetAiLuaMan();
  aiLua->worldAreaIndex = 3;
  aiLua->areaNo = 10;
  aiLua->UpdateCollection(0.2f, false);
  std::vector<std::u16string> lines = Texts(lua);
  ASSERT_EQ(6u, lines.size());
  EXPECT_EQ(u"WorldAreaIdx:3", lines[0]);
  EXPECT_EQ(u"AreaNo:10", lines[1]);
  EXPECT_EQ(u"CGTimer:0.300000", lines[2]);
  // The memory figure varies from run to run, so the expected line is formatted from the live
  // value.
  tl_wchar memory[64];
  TLFormatW(memory, 64, u"メモリ使用量[kByte]:%d", aiLua->GetMemoryUsageKB());
  EXPECT_EQ(std::u16string(memory), lines[3]);
  EXPECT_EQ(u"Clear Registed Global Value≪push enter≫", lines[4]);
  EXPECT_EQ(u"Test G Clear ≪push enter≫", lines[5]);
  ASSERT_TRUE(Run(-1, "calls = 0 function _COMMON_Test(...) calls = calls + 1 got = select('#', ...) end"));
  lua->GetChild(4)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  // Turned into text because Global is compared with strings. The count is still 0 here: the clear
  // button does not call the test function.
  ASSERT_TRUE(Run(-1, "calls = tostring(calls)"));
  EXPECT_EQ("0", Global("calls"));
  // Puts a number back, as the tostring above left a string in the variable.
  ASSERT_TRUE(Run(-1, "calls = 0"));
  lua->GetChild(5)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  lua->GetChild(5)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);  // no decision, no call
  ASSERT_TRUE(Run(-1, "calls = tostring(calls) got = tostring(got)"));
  EXPECT_EQ("1", Global("calls"));
  // The button passes no arguments to the function.
  EXPECT_EQ("0", Global("got"));
  // Without the function the button does nothing else.
  ASSERT_TRUE(Run(-1, "_COMMON_Test = nil"));
  lua->GetChild(5)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
}

TEST_F(WorldAiManDebugTest, AreaAndBlockPagesFollowLoadsAndReleasesWithTheBlockScriptList) {
  ASSERT_TRUE(man->RequestAreaLoad(0));
  DbgMenuItemNode* area = Child(Page(), u"World Area Ai[AreaNo:10]");
  ASSERT_NE(nullptr, area);
  EXPECT_EQ(area, man->GetAreaAi(0)->GetDebugNode());
  // The script registers 9001 twice and the goal table brings 9002, so one load covers both
  // sources and a duplicate id.
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd",
                                     {{u"a.lua", "REGISTER_GOAL(9001, 'BlockGoal') REGISTER_GOAL(9001, 'Again')", 1000}},
                                     {{9002, "TableGoal", "", 0, 0}});
  ASSERT_TRUE(man->RequestBlockLoad(0, binder));
  Drop(binder);
  DbgMenuItemNode* block = Child(area, u"WorldBlockAi≪m10_00≫");
  ASSERT_NE(nullptr, block);
  EXPECT_EQ((std::vector<std::u16string>{u"Script List", u"TeamAi", u"TeamAi", u"TeamAi", u"TeamAi", u"AiPlatoonMan", u"ObjActCtrl",
                                          u"通常AI音", u"Select AiVector Idx:-1"}), Texts(block));
  // The goal from the table is listed before the one from the script. The repeated 9001 does not
  // appear a second time here.
  EXPECT_EQ((std::vector<std::u16string>{u"TableGoal≪9002≫", u"BlockGoal≪9001≫"}),
            Texts(Child(block, u"Script List")));
  // The second 9001 went to the common table and its list.
  DbgMenuItemNode* common = Child(Page(), u"Common Goals");
  // One heading plus the single goal that overflowed from the block.
  ASSERT_EQ(2u, common->GetChildCount());
  EXPECT_EQ(u"9001|0(0.1-0.1)|0|0|Again", Text(common->GetChild(1)));
  // The second column follows this flag. The line changes from 0 to 1 without the item being
  // rebuilt, so its text is made from the goal's current state.
  man->SetGoalNoUpdate(9001, true);
  EXPECT_EQ(u"9001|1(0.1-0.1)|0|0|Again", Text(common->GetChild(1)));
  // Releasing the block takes its page away; the area's node stays until the area goes.
  man->RequestBlockRelease(0);
  man->Update(1.0f / 30);
  EXPECT_EQ(nullptr, Child(area, u"WorldBlockAi≪m10_00≫"));
  // The block must also forget its script list node, which was a child of the page that has just
  // gone.
  EXPECT_EQ(nullptr, man->GetBlockAi(0)->GetScriptListNode());
  man->RequestAreaRelease(0);
  man->Update(1.0f / 30);
  EXPECT_EQ(nullptr, Child(Page(), u"World Area Ai[AreaNo:10]"));
  EXPECT_EQ(nullptr, man->GetAreaAi(0)->GetDebugNode());
}

TEST_F(WorldAiManDebugTest, TheSoundPageListsTheSourcesMakesATestSoundAtThePlayerAndDrawsThem) {
  // A local object registered through a static pointer: the links have to be cleared before it
  // goes out of scope, which the end of the test does.
  CharacterLinks characters;
  WorldAiManImpl::SetDebugCharacterLinks(&characters);
  ASSERT_TRUE(man->RequestAreaLoad(0));
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd", {{u"a.lua", "x = 1", 1000}});
  ASSERT_TRUE(man->RequestBlockLoad(0, binder));
  Drop(binder);
  DbgMenuItemNode* page = Child(man->GetBlockAi(0)->GetDebugNode(), u"通常AI音");
  ASSERT_NE(nullptr, page);
  AiSoundTargetManager* sounds = man->GetBlockAi(0)->GetSoundTargets();
  // With no sounds the third item draws an empty line; it shows the source's details once one
  // exists.
  EXPECT_EQ((std::vector<std::u16string>{u"音源描画: Off", u"アクティブな音数:0", u"", u"Create Sound[push enter]"}),
            Texts(page));
  // Without a local player the action registers nothing.
  page->GetChild(3)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_TRUE(sounds->GetEntries().empty());
  // With one: a normal sound of key 4 (10 m, 2 s) at the player, from the player.
  characters.hasPlayer = true;
  page->GetChild(3)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);  // no decision, no sound
  EXPECT_TRUE(sounds->GetEntries().empty());
  page->GetChild(3)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  ASSERT_EQ(1u, sounds->GetEntries().size());
  // This refers to an element of the sound list. It is last read when the coin is made, before
  // AddSound can change the list.
  const AiSoundEntry& e = sounds->GetEntries()[0];
  EXPECT_EQ(AiSoundEntry::kNormal, e.type);
  EXPECT_EQ(0x1234, e.source);
  EXPECT_FLOAT_EQ(10.0f, e.range);
  EXPECT_FLOAT_EQ(2.0f, e.life);
  EXPECT_FLOAT_EQ(3.0f, e.position[0]);
  EXPECT_FLOAT_EQ(-2.0f, e.position[2]);
  EXPECT_EQ(u"アクティブな音数:1", Text(page->GetChild(1)));
  // The cycle value is not fixed, so the expected text is built from the entry. It consists of
  // ASCII characters only, which makes widening them one by one to UTF-16 correct.
  const std::string cycle = std::to_string(e.cycle);
  EXPECT_EQ(u"Type:0 Life:2.0 Cycle:" + std::u16string(cycle.begin(), cycle.end()) + u" Range:10.0",
            Text(page->GetChild(2)));
  // Drawing waits for the switch; then one sphere of the range in the type's colour.
  EzDraw ez(nullptr, 0, 65536);
  // The switch is still off and a sound is already listed, so the empty recording proves that the
  // switch, not a lack of sounds, stops the drawing.
  sounds->DrawSounds(&ez);
  SphereRecorder none;
  ez.GetCommandBuffer()->Replay(&none);
  EXPECT_TRUE(none.spheres.empty());
  page->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(sounds->drawFlag);
  EXPECT_EQ(u"音源描画: On", Text(page->GetChild(0)));
  // A second sound of another type, moved to x = 40 so that the two spheres can be told apart by
  // position.
  AiSoundEntry coin = AiSoundTargetManager::MakeRegistration(AiSoundEntry::kSoulCoin2, e.position, 7, 1.0f, 1.0f);
  coin.position[0] = 40.0f;
  ASSERT_TRUE(sounds->AddSound(coin, 9, 1.0f));
  sounds->DrawSounds(&ez);
  SphereRecorder drawn;
  ez.GetCommandBuffer()->Replay(&drawn);
  // Nothing was recorded while the switch was off, so both spheres come from the second draw. They
  // appear in the order in which the sounds were added.
  ASSERT_EQ(2u, drawn.spheres.size());
  EXPECT_FLOAT_EQ(3.0f, drawn.spheres[0].x);
  EXPECT_FLOAT_EQ(10.0f, drawn.spheres[0].radius);
  EXPECT_FLOAT_EQ(0.945f, drawn.spheres[0].colour[0]);
  EXPECT_FLOAT_EQ(40.0f, drawn.spheres[1].x);
  EXPECT_FLOAT_EQ(13.0f, drawn.spheres[1].radius);
  EXPECT_FLOAT_EQ(0.258f, drawn.spheres[1].colour[0]);
  WorldAiManImpl::SetDebugCharacterLinks(nullptr);
}

TEST_F(WorldAiManDebugTest, AnAreaReleasedUnderALiveBlockTakesTheBlockPageWithIt) {
  man->RequestAreaLoad(0);
  man->Update(1.0f / 30);
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd", {{u"a.lua", "x = 1", 1000}});
  man->RequestBlockLoad(0, binder);
  Drop(binder);
  ASSERT_NE(nullptr, man->GetBlockAi(0)->GetDebugNode());
  // Only the area is released here. The block stays loaded, which is the case where its page is
  // removed from above and not by the block's own release.
  man->RequestAreaRelease(0);
  man->Update(1.0f / 30);
  // The block's page is a child of the area's page and goes with it. The block's pointer has to
  // become null at the same time, or its later release would work on a node that no longer exists.
  EXPECT_EQ(nullptr, man->GetBlockAi(0)->GetDebugNode());
  // Losing the page does not change the block's state.
  EXPECT_EQ(kAiActive, man->GetBlockAi(0)->GetState());
  // Its later release and a new load are safe without the node.
  man->RequestBlockRelease(0);
  man->Update(1.0f / 30);
  EXPECT_EQ(kAiReleased, man->GetBlockAi(0)->GetState());
}

TEST_F(WorldAiManDebugTest, TheSelectedAiOfABlockIsHighlightedEveryFrameAndIsTheOnlyOneSelected) {
  CharacterLinks characters;
  WorldAiManImpl::SetDebugCharacterLinks(&characters);
  WorldAiManImpl::SetThinkMaker(&MakeThink);
  man->RequestAreaLoad(0);
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd", {{u"a.lua", "x = 1", 1000}});
  man->RequestBlockLoad(0, binder);
  Drop(binder);
  // Only the addresses matter; they serve as the identities of two characters.
  int chrA = 0, chrB = 0;
  AiThink* a = man->CreateAiThink(kBlockA, &chrA, false);
  AiThink* b = man->CreateAiThink(kBlockA, &chrB, false);
  ASSERT_NE(nullptr, b);
  // Nothing selected: nothing marked.
  man->DebugDraw();
  EXPECT_TRUE(characters.marked.empty());
  EXPECT_FALSE(man->IsDebugSelected(a));
  // The page's tweaker moves the index: -1 -> 0 -> 1.
  DbgMenuItemNode* page = man->GetBlockAi(0)->GetDebugNode();
  ASSERT_NE(nullptr, page);
  // The selection item is the last child of the block's page, so it is found from the end and does
  // not depend on how many pages come before it.
  DbgMenuItem* select = page->GetChild(page->GetChildCount() - 1);
  select->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  select->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_EQ(1, man->GetBlockAi(0)->GetSelectedAi());
  EXPECT_EQ(u"Select AiVector Idx:1", Text(select));
  man->DebugDraw();
  man->DebugDraw();
  // One mark per DebugDraw: two draws mark the second character twice and the first not at all.
  // The highlight has to be renewed each frame.
  EXPECT_EQ((std::vector<void*>{&chrB, &chrB}), characters.marked);
  EXPECT_TRUE(man->IsDebugSelected(b));
  EXPECT_FALSE(man->IsDebugSelected(a));
  // An index past the list selects nobody.
  man->GetBlockAi(0)->SetSelectedAi(7);
  characters.marked.clear();
  man->DebugDraw();
  EXPECT_TRUE(characters.marked.empty());
  EXPECT_FALSE(man->IsDebugSelected(b));
  // Without the characters' links nothing is selected.
  man->GetBlockAi(0)->SetSelectedAi(0);
  // Index 0 is valid again at this point, so the false answer below comes from the missing links
  // alone.
  WorldAiManImpl::SetDebugCharacterLinks(nullptr);
  EXPECT_FALSE(man->IsDebugSelected(a));
  man->DebugDraw();
  EXPECT_TRUE(characters.marked.empty());
  // The thinks were made by the manager and are handed back to it before the fixture takes the
  // manager down.
  man->DestroyAiThink(a);
  man->DestroyAiThink(b);
}

TEST_F(WorldAiManDebugTest, DebugGoalParametersAreStoredWhileTheDebugMenuExists) {
  // The last call names goal 9199, which is never registered. It must be ignored without an error,
  // or the whole script would fail.
  ASSERT_TRUE(Run(-1, "REGISTER_GOAL(9100, 'Dbg') REGISTER_DBG_GOAL_PARAM(9100, 1, 'range', 5) "
                      "REGISTER_DBG_GOAL_PARAM(9100, 2, 'angle', -3) REGISTER_DBG_GOAL_PARAM(9199, 1, 'none', 1)"));
  GoalImpl* goal = Find(-1, 9100);
  ASSERT_NE(nullptr, goal);
  // The parameters are kept in the order they were registered, and a negative value survives.
  ASSERT_EQ(2u, goal->GetDebugParams().size());
  EXPECT_EQ(1, goal->GetDebugParams()[0].index);
  EXPECT_STREQ("range", goal->GetDebugParams()[0].name.c_str());
  EXPECT_EQ(5, goal->GetDebugParams()[0].value);
  EXPECT_STREQ("angle", goal->GetDebugParams()[1].name.c_str());
  EXPECT_EQ(-3, goal->GetDebugParams()[1].value);
  // Registering a parameter does not create the goal it names.
  EXPECT_EQ(nullptr, Find(-1, 9199));
}

// Without the game's debug root the manager builds no page and stores no debug
// parameter; its areas and blocks work as before.
TEST_F(AiFixture, WithoutTheDebugMenuNoPagesAreBuiltAndNoDebugParametersStored) {
  // This test uses the base fixture, which sets up no debug root; that alone turns the debug side
  // off.
  EXPECT_EQ(nullptr, man->GetDebugRoot());
  EXPECT_EQ(nullptr, man->GetPerf(WorldAiManImpl::kPerfScript));
  ASSERT_TRUE(man->RequestAreaLoad(0));
  EXPECT_EQ(nullptr, man->GetAreaAi(0)->GetDebugNode());
  // The parameter function still exists for scripts and returns normally, so scripts that call it
  // run unchanged. Only the storing is left out.
  ASSERT_TRUE(Run(0, "REGISTER_GOAL(9100, 'Dbg') REGISTER_DBG_GOAL_PARAM(9100, 1, 'range', 5)"));
  GoalImpl* goal = Find(0, 9100);
  ASSERT_NE(nullptr, goal);
  EXPECT_TRUE(goal->GetDebugParams().empty());
  man->BeginPerf(WorldAiManImpl::kPerfScript, 1, "x");  // no table: nothing
  man->DebugDraw();
}

TEST_F(WorldAiManDebugTest, MeasuringHooksReachTheirTablesOnlyWhileTheirSwitchIsOn) {
  AiScriptPerf* script = man->GetPerf(WorldAiManImpl::kPerfScript);
  AiScriptPerf* path = man->GetPerf(WorldAiManImpl::kPerfPath);
  AiScriptPerf* total = man->GetPerf(WorldAiManImpl::kPerfTotal);
  ASSERT_TRUE(script && path && total);
  // Measured with the switches still off: a complete begin and end pair and a whole sample both
  // leave their tables without an entry.
  man->BeginPerf(WorldAiManImpl::kPerfScript, 2000, "Goal_Wait");
  man->EndPerf(WorldAiManImpl::kPerfScript, 2000);
  man->RecordTotalPerf(1, "total", 100);
  EXPECT_EQ(0u, script->GetEntryCount());
  EXPECT_EQ(0u, total->GetEntryCount());
  // The page's switch turns measuring on.
  DbgMenuItemNode* page = Child(Page(), u"AI Script Perf");
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(u"計測 Off", Text(page->GetChild(0)));
  page->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kIncrease), 0);
  EXPECT_TRUE(script->measuring);
  man->BeginPerf(WorldAiManImpl::kPerfScript, 2000, "Goal_Wait");
  man->EndPerf(WorldAiManImpl::kPerfScript, 2000);
  man->EndPerf(WorldAiManImpl::kPerfScript, 2000);  // no measurement running: not counted
  // Each table has its own switch: the script table is measuring, yet the path table still ignores
  // this call.
  man->BeginPerf(WorldAiManImpl::kPerfPath, 5, "path");
  ASSERT_NE(nullptr, script->Find(2000));
  // Two ends were sent for one begin, and only the first of them counts.
  EXPECT_EQ(1, script->Find(2000)->count);
  EXPECT_STREQ("Goal_Wait", script->Find(2000)->name);
  EXPECT_EQ(0u, path->GetEntryCount());
  // The total table takes whole samples only.
  total->measuring = true;
  // Even with measuring on, a begin enters nothing in the total table; only RecordTotalPerf fills
  // it.
  man->BeginPerf(WorldAiManImpl::kPerfTotal, 1, "x");
  EXPECT_EQ(0u, total->GetEntryCount());
  man->RecordTotalPerf(7, "AVeryLongGoalNameIndeed", 2500);
  man->RecordTotalPerf(7, "other", 833);
  ASSERT_NE(nullptr, total->Find(7));
  // Both samples share key 7 and merge into one entry. It keeps the first name, cut to 15
  // characters, and the ticks add up to 2500 + 833 = 3333.
  EXPECT_EQ(2, total->Find(7)->count);
  EXPECT_STREQ("AVeryLongGoalNa", total->Find(7)->name);
  EXPECT_EQ(3333, total->GetTotalTicks());
}

TEST(AiScriptPerfPage, TheSummaryAndEntryLinesGiveShareCountTimeAndCounter) {
  AiScriptPerf perf(u"AI Total  Perf");
  perf.measuring = true;
  perf.Record(2000, "Goal_Wait", 1000);       // 1 ms: 3.0 % of a 1/30 s frame
  perf.Record(5, "Goal_NonBattleAct", 10000);  // 10 ms: 30.0 %
  // A null name is allowed for a key that already has an entry; the entry keeps the name from its
  // first sample.
  perf.Record(5, nullptr, 10000);
  dbgmenutest::RecordingDraw draw;
  perf.DrawLines(draw);
  // One summary line and one line per key, so the two samples of key 5 share a line.
  ASSERT_EQ(3u, draw.lines.size());
  // A thousand ticks are one millisecond. The samples total 21 ms, and 21 / 33.33 of a frame is 63
  // %.
  EXPECT_EQ(u"Total Goal Update : 63.0％", draw.lines[0]);
  // The name is cut to 15 characters, then follow the share, the number of samples, the
  // milliseconds and the raw ticks. This entry is drawn first although it was recorded second.
  EXPECT_EQ(u"[Goal_NonBattleA]   " u"    60.0％ [2](   20.00)<20000>", draw.lines[1]);
  EXPECT_EQ(u"[Goal_Wait]          " u"    3.0％ [1](    1.00)<1000>", draw.lines[2]);
  // A table made without arguments starts with measuring off and a default title, so both calls
  // are dropped.
  AiScriptPerf off;
  off.Record(1, "x", 5);
  off.Begin(2, "y");
  EXPECT_EQ(0u, off.GetEntryCount());
  EXPECT_EQ(std::u16string(u"Perf"), off.GetTitle());
}

}  // namespace

}  // namespace aitest

namespace aitest {
namespace {

TEST_F(WorldAiManDebugTest, TheBlockPagesTeamsBlackboardsAndPlatoons) {
  ASSERT_TRUE(man->RequestAreaLoad(0));
  LuabndFileCap* binder = LoadBinder(u"luascript:/m10_00_00_00.luabnd", {{u"a.lua", "x = 1", 1000}});
  ASSERT_TRUE(man->RequestBlockLoad(0, binder));
  Drop(binder);
  DbgMenuItemNode* block = man->GetBlockAi(0)->GetDebugNode();
  ASSERT_NE(nullptr, block);
  // The block has four pages with this title; the lookup returns the first, which belongs to team
  // 0 as used below.
  DbgMenuItemNode* team = Child(block, u"TeamAi");
  ASSERT_NE(nullptr, team);
  EXPECT_EQ((std::vector<std::u16string>{u"同時攻撃人数 team attack num 100", u"とりまき人数 team spectator num 100",
                                         u"チーム更新間隔 update interval 1.00",
                                         u"チームメンバー詳細を描画するか draw team detail Off",
                                         u"役割割り当てを総攻撃影響力方式で行うか？ On", u"総攻撃影響力 0",
                                         u"総取り巻き 0", u"チーム合計:0", u"Blackbord"}),
            Texts(team));
  DbgMenuItemNode* board = Child(team, u"Blackbord");
  ASSERT_NE(nullptr, board);
  // The page acts on these records directly, so presses in the menu can be checked on the team's
  // own blackboard.
  Blackbord* records = man->GetBlockAi(0)->GetTeam(0)->GetBlackboard();
  board->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  board->GetChild(0)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);  // the same record again
  // The second press finds the existing record and adds no other.
  ASSERT_EQ(1u, records->GetRecords().size());
  EXPECT_FLOAT_EQ(60.0f, records->GetRecords()[0].life);
  board->GetChild(1)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  EXPECT_EQ(1, records->debugCount);
  EXPECT_EQ(u"Disable Blackbord(黒板の無効化): Off", Text(board->GetChild(2)));
  // The records are listed after the three fixed items, so the first one is child 3. Its line ends
  // with a newline that is part of the text.
  EXPECT_EQ(u"AttackReserve [Life:60.0][ChrInsID:-1]\n", Text(board->GetChild(3)));
  // The platoon manager's page with a platoon of two.
  AiThink a(nullptr, 0), b(nullptr, 0);
  // No platoon is set up beforehand; joining under the same number brings both thinks into one
  // platoon, and its page appears under the manager's.
  a.JoinPlatoon(4);
  b.JoinPlatoon(4);
  DbgMenuItemNode* platoons = Child(block, u"AiPlatoonMan");
  ASSERT_NE(nullptr, platoons);
  EXPECT_EQ(u"Disable Platoon : Off", Text(platoons->GetChild(0)));
  DbgMenuItemNode* platoon = Child(platoons, u"Platoon");
  ASSERT_NE(nullptr, platoon);
  EXPECT_EQ(u"Draw Visual Platoon : Off", Text(platoon->GetChild(0)));
  platoon->GetChild(1)->Update(dbgmenutest::Input(DbgMenuInput::kDecide), 0);
  // The press has to reach every member, not just the first.
  for (const AiPlatoonBase::Member& m : a.platoon->GetMembers()) EXPECT_GE(m.requested, 1);
  // The page is expected to be gone once both have left. Leaving here also takes the two local
  // thinks out of the platoon before they are destroyed.
  b.LeavePlatoon();
  a.LeavePlatoon();
  EXPECT_EQ(nullptr, Child(platoons, u"Platoon"));
}

}  // namespace
}  // namespace aitest
