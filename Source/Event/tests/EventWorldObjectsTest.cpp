// The event scripts' object, sound, region, drop and multi-wall methods called from Lua
// against a fake world of the local player, an enemy (1000200), two objects (2000 with a
// model, 2001 without), a map point (3000) and one observer region: what they switch, the
// event cue slots, this frame's hit and item reports, the watch pairs and the entity-id
// arithmetic.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/EventManLinks.h"
#include "Source/Event/EventWorldLinks.h"
#include "Source/Event/InfomationBuffer.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventObserver.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {
namespace {

using NS_ZARN::EventActorLinks;
using NS_ZARN::EventConditionLinks;
using NS_ZARN::EventManLinks;
using NS_ZARN::EventWorldLinks;
using NS_ZARN::ZarnEventMan;

// One object of the fake world and what the scripts did to it. A switch never set reads false
// through the map's operator[], and the counters start at 0, so a test can tell one call from two.
struct WorldObject {
  EventWorldLinks::ObjState state;
  std::map<EventWorldLinks::ObjSwitch, bool> switches;
  tl_int32 model = 10, variant = -1, restores = 0, firstSpeeds = 0;
  tl_float32 placement[12] = {};
  std::map<tl_int32, Vec4> dummyPolys;
};

// Serves all four link interfaces at once, so a script call that reads an object through one
// interface and changes it through another meets the same state. The tests change the public
// members to set a scene and read them to see the effects.
class ObjectWorld : public EventConditionLinks, public EventActorLinks, public EventWorldLinks, public EventManLinks {
 public:
  std::map<tl_int32, WorldObject> objs;
  // Doubles as the list of characters that exist: GetChr and SetChrDrawn refuse an id without an
  // entry here, whatever the drawn flag says.
  std::map<tl_int32, bool> chrDrawn{{10000, true}, {1000200, true}};
  std::map<tl_int32, tl_uint16> hitFlags;
  // The map id holds the area in its top byte and the block in the next, so this is area 12, block
  // 1, or 0x0C010000.
  tl_int32 currentMap = 12 << 24 | 1 << 16;
  // Counted up before use, so the first cue is 101 and none of the tests' cues is 0, the value of
  // an empty cue slot.
  tl_uint32 nextCue = 100;
  std::vector<tl_uint32> playing, stopped;
  std::vector<std::pair<tl_uint32, tl_int32>> given;  // category, item id
  std::vector<std::pair<tl_int32, tl_int32>> relots;

  // Registers the same object with each of the four link classes, so it must exist before a script
  // call needs a link. Object 2000 gets a model and two dummy polygons whose heights, 1.0 and 3.5,
  // feed the ladder test; 2001 exists without either.
  ObjectWorld() {
    WorldObject withModel;
    withModel.state.exists = withModel.state.hasModel = true;
    withModel.dummyPolys[1] = {0.0f, 1.0f, 0.0f, 1.0f};
    withModel.dummyPolys[2] = {0.0f, 3.5f, 0.0f, 1.0f};
    objs[2000] = withModel;
    WorldObject bare;
    bare.state.exists = true;
    objs[2001] = bare;
    EventConditionLinks::Set(this);
    EventActorLinks::Set(this);
    EventWorldLinks::Set(this);
    EventManLinks::Set(this);
  }
  // Clears the four registrations, since they hold plain pointers that would otherwise outlast
  // this object and reach into the next test.
  ~ObjectWorld() override {
    EventConditionLinks::Set(nullptr);
    EventActorLinks::Set(nullptr);
    EventWorldLinks::Set(nullptr);
    EventManLinks::Set(nullptr);
  }

  // The handle is the id plus 1, so a test can see whether a method passed on the handle or the
  // entity id: 1000200 has handle 1000201. An unknown id gives the default Chr.
  Chr GetChr(tl_int32 id) override {
    Chr c;
    if (!chrDrawn.count(id)) return c;
    c.exists = true;
    c.handle = id + 1;
    c.position = {0.0f, 0.0f, 0.0f, 1.0f};
    return c;
  }
  Obj GetObj(tl_int32 id) override {
    Obj o;
    auto it = objs.find(id);
    if (it == objs.end()) return o;
    o.exists = true;
    // A negative value other than -1, so that an object's real hit points can't be mistaken for
    // the answer for a missing object.
    o.hp = -3;
    o.position = {9.0f, 0.0f, 9.0f, 1.0f};
    return o;
  }
  tl_int32 GetCurrentMapId() override { return currentMap; }
  // Objects use an offset of 7 where characters use 1, so a stored handle also shows which kind of
  // lookup made it: 2000 gives 2007.
  tl_int32 GetObjHandle(tl_int32 id) override { return objs.count(id) ? id + 7 : -1; }
  // An id seen for the first time starts from 0. The other bits are kept both ways, and the casts
  // bring the int that the bit operators yield back to 16 bits.
  void SetHitFlagBits(tl_int32 id, tl_uint16 bits, bool on) override {
    hitFlags[id] = on ? static_cast<tl_uint16>(hitFlags[id] | bits) : static_cast<tl_uint16>(hitFlags[id] & ~bits);
  }
  // Knows the one point 3000 and leaves both outputs untouched for any other id, so a caller has
  // to test the result before it uses them.
  bool GetMapPoint(tl_int32 id, Vec4* position, Vec4* rotation) override {
    if (id != 3000) return false;
    *position = {1.0f, 0.0f, 1.0f, 1.0f};
    *rotation = {};
    return true;
  }
  // Fails alike for an unknown object and for a polygon the object lacks, again without writing
  // the outputs.
  bool GetObjDummyPoly(tl_int32 id, tl_int32 poly, Vec4* position, tl_float32* yaw) override {
    auto it = objs.find(id);
    if (it == objs.end() || !it->second.dummyPolys.count(poly)) return false;
    *position = it->second.dummyPolys[poly];
    *yaw = 0.0f;
    return true;
  }

  // Returns a copy with the destroyed flag taken from the switch map, so breaking and restoring
  // show up in the next query. A test that wrote state.destroyed directly would see it overwritten
  // here; hasModel and breakVariants do come from the stored state.
  ObjState GetObjState(tl_int32 id) override {
    auto it = objs.find(id);
    if (it == objs.end()) return ObjState();
    ObjState s = it->second.state;
    s.destroyed = it->second.switches[ObjSwitch::kDestroyed];
    return s;
  }
  // at() throws for an unknown id, so a method that skipped its existence check would fail the
  // test instead of quietly creating an object. The other setters for objects rely on the same
  // thing.
  void SetObjSwitch(tl_int32 id, ObjSwitch which, bool on) override { objs.at(id).switches[which] = on; }
  // Counts the call and clears the destroyed switch, the one GetObjState reads, so IsDestroyed
  // turns false again.
  void RestoreObj(tl_int32 id) override {
    ++objs.at(id).restores;
    objs.at(id).switches[ObjSwitch::kDestroyed] = false;
  }
  void ChangeObjModel(tl_int32 id, tl_int32 model, tl_int32 variant) override {
    objs.at(id).model = model;
    objs.at(id).variant = variant;
  }
  void SetObjFirstSpeed(tl_int32 id, const tl_float32*) override { ++objs.at(id).firstSpeeds; }
  // Lets the base class fill the rows first, then sets the x translation for an object with a
  // model. That gives 2000 a placement that differs from the default one, while 2001 keeps the
  // default.
  void GetObjDummyPolyMatrix(tl_int32 id, tl_int32 poly, tl_float32 rows[12]) override {
    EventWorldLinks::GetObjDummyPolyMatrix(id, poly, rows);
    if (objs.count(id) && objs.at(id).state.hasModel) rows[3] = 4.0f;  // moved along x
  }
  // Copies all twelve values. The array starts as zeros, so a zero in element 0 means that no
  // placement was written: an identity matrix would put 1 there.
  void SetObjPlacement(tl_int32 id, const tl_float32 rows[12]) override {
    for (int i = 0; i < 12; ++i) objs.at(id).placement[i] = rows[i];
  }
  // Refuses an unknown character before the assignment, because operator[] would otherwise add the
  // id and make GetChr report it as existing.
  bool SetChrDrawn(tl_int32 id, bool on) override {
    if (!chrDrawn.count(id)) return false;
    chrDrawn[id] = on;
    return true;
  }
  // Ignores the type, the sound id and the place and hands out the next cue number, which counts
  // as playing until StopCue removes it.
  tl_uint32 PlaySoundAt(tl_int32, tl_int32, const Vec4&) override {
    playing.push_back(++nextCue);
    return nextCue;
  }
  bool IsCuePlaying(tl_uint32 cue) override {
    for (tl_uint32 c : playing) {
      if (c == cue) return true;
    }
    return false;
  }
  // Notes each request, even for a cue that isn't playing. The loop ends right after the erase
  // because erasing from a vector invalidates the iterator.
  void StopCue(tl_uint32 cue) override {
    stopped.push_back(cue);
    for (auto it = playing.begin(); it != playing.end(); ++it) {
      if (*it == cue) {
        playing.erase(it);
        break;
      }
    }
  }
  bool GiveItem(tl_uint32 category, tl_int32 id, tl_int32) override {
    given.push_back({category, id});
    return true;
  }
  // Accepts and records each request, so a relot that should not have happened shows up as an
  // extra entry.
  bool RelotMapItem(tl_int32 mapItemId, tl_int32 lotId) override {
    relots.push_back({mapItemId, lotId});
    return true;
  }
  // The area index behind the first multi-wall count: index 1 is the one expected to give 11.
  tl_int32 GetFieldAreaIndex() override { return 1; }

  std::vector<std::vector<tl_int32>> gauges;  // slot, handle, name
  std::vector<tl_int32> movies;
  std::vector<std::pair<tl_int32, bool>> movieRequests;
  std::vector<std::vector<tl_int32>> remos;
  void SetBossGauge(tl_int32 slot, tl_int32 handle, tl_int32 name) override { gauges.push_back({slot, handle, name}); }
  // Notes the movie even when the size is wrong, but answers true only for 1280 by 720, so the
  // result depends on the size the caller passes.
  bool PlayMovie(tl_int32 id, tl_float32 width, tl_float32 height) override {
    movies.push_back(id);
    return width == 1280.0f && height == 720.0f;
  }
  void SetMovieRequest(tl_int32 index, bool noSkip) override { movieRequests.push_back({index, noSkip}); }
  // Keeps the five values in call order, so element 4 of an entry is the character handle that the
  // cutscene test reads.
  bool RequestRemo(tl_int32 id, tl_int32 a, tl_int32 b, tl_int32 c, tl_int32 handle) override {
    remos.push_back({id, a, b, c, handle});
    return true;
  }
};

// Binds a Lua proxy to a fresh event manager for each test. The world registers its links when it
// is constructed, before SetUp runs, and stays registered through TearDown, so the links are there
// for the manager's whole life.
class WorldObjectsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
  }
  // Runs while the members are still alive. A test that destroys the manager itself makes a new
  // one before it ends, so there is one to destroy here.
  void TearDown() override { NS_ZARN::DestroyEventMan(); }
  std::string Eval(const std::string& expression) { return EvalLua(proxy, expression); }
  ZarnEventMan& man() { return *ZarnEventMan::GetInstance(); }
  // Throws for an id the world doesn't have, so a mistyped id in a test can't create an object.
  WorldObject& obj(tl_int32 id) { return world.objs.at(id); }

  ScriptScope scope;
  ObjectWorld world;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(WorldObjectsTest, ShowingCollidingBreakingAndMoving) {
  // An id that names nothing: false, nothing changed.
  EXPECT_EQ("false", Eval("proxy:SetDrawEnable(4444, false)"));
  EXPECT_EQ("true", Eval("proxy:SetDrawEnable(2000, false)"));
  EXPECT_FALSE(obj(2000).switches[EventWorldLinks::ObjSwitch::kDrawn]);
  // The same Lua method takes objects and characters: 2000 ended in the object's switches, 1000200
  // ends in the character's drawn flag.
  EXPECT_EQ("true", Eval("proxy:SetDrawEnable(1000200, false)"));
  EXPECT_FALSE(world.chrDrawn[1000200]);
  // A character's collision: the collision-off bit set when disabling, cleared when enabling.
  EXPECT_EQ("true", Eval("proxy:SetColiEnable(1000200, false)"));
  // The flags start at 0, so setting the bit gives exactly 0x2 and clearing it must bring back 0;
  // a stray extra bit would fail either check.
  EXPECT_EQ(0x2, world.hitFlags[1000200]);
  Eval("proxy:SetColiEnable(1000200, true)");
  EXPECT_EQ(0, world.hitFlags[1000200]);
  EXPECT_EQ("false", Eval("proxy:SetColiEnable(4444, true)"));

  // Breaking and restoring.
  EXPECT_EQ("false", Eval("proxy:IsDestroyed(2000)"));
  EXPECT_EQ("true", Eval("proxy:SetBrokenPiece(2000)"));
  EXPECT_EQ("true", Eval("proxy:IsDestroyed(2000)"));
  EXPECT_EQ("true", Eval("proxy:RestorePiece(2000)"));
  EXPECT_EQ("false", Eval("proxy:IsDestroyed(2000)"));
  EXPECT_EQ("false", Eval("proxy:SetBrokenPiece(4444)"));
  // ReconstructBreak with model -1 keeps the model and marks the object destroyed; without
  // break variants its pieces get the first speed.
  Eval("proxy:ReconstructBreak(2000, -1)");
  // 10 is the model each fake object starts with, so -1 was taken as "keep" and not stored as a
  // model number.
  EXPECT_EQ(10, obj(2000).model);
  EXPECT_EQ("true", Eval("proxy:IsDestroyed(2000)"));
  EXPECT_EQ(1, obj(2000).firstSpeeds);
  // With variants: one of 1..n with the new model, no first speed.
  obj(2000).state.breakVariants = 3;
  Eval("proxy:ReconstructBreak(2000, 12)");
  EXPECT_EQ(12, obj(2000).model);
  // The test fixes the range 1 to 3 and not the value, since any of the three variants is a valid
  // pick.
  EXPECT_GE(obj(2000).variant, 1);
  EXPECT_LE(obj(2000).variant, 3);
  // Still the 1 from the first ReconstructBreak: the call with variants must not add a second.
  EXPECT_EQ(1, obj(2000).firstSpeeds);
  EXPECT_EQ("true", Eval("proxy:ChangeModel(2000, 13)"));
  // ReconstructBreak left a variant from 1 to 3 here, so -1 shows that a plain model change passes
  // no variant on.
  EXPECT_EQ(-1, obj(2000).variant);

  // Root moves: without a model (identity placement) false and nothing moves.
  EXPECT_EQ("false", Eval("proxy:ObjRootMtxMove(2001)"));
  EXPECT_EQ(0.0f, obj(2001).placement[0]);
  EXPECT_EQ("true", Eval("proxy:ObjRootMtxMove(2000)"));
  // The 4.0 comes from the fake's GetObjDummyPolyMatrix and arrives through SetObjPlacement, which
  // shows that the matrix read is the one written back.
  EXPECT_EQ(4.0f, obj(2000).placement[3]);
  EXPECT_EQ("false", Eval("proxy:ObjRootMtxMoveByChrDmyPoly(2000, 1000200, 1)"));  // the fake's character has no model

  // Items: item id 0 gives nothing and shows no notice.
  EXPECT_EQ("false", Eval("proxy:AddInventoryItem(0, 1073741824, 1)"));
  // Checks the world as well as the answer: a false result alone would not show that GiveItem was
  // never reached.
  EXPECT_TRUE(world.given.empty());
  EXPECT_EQ("true", Eval("proxy:AddInventoryItem(200, 1073741824, 1)"));
  ASSERT_EQ(1u, world.given.size());
  // 1073741824 in the Lua call is 0x40000000, so the category arrives unchanged in its unsigned
  // form.
  EXPECT_EQ(0x40000000u, world.given[0].first);
}

TEST_F(WorldObjectsTest, EventCueSlots) {
  // A second sound into a busy slot: false, the first keeps playing; the stop frees it.
  EXPECT_EQ("true", Eval("proxy:PlayPointSE(3000, 3, 500, 4)"));
  // The last argument of PlayPointSE is the slot, and the slot keeps the cue number, which is what
  // a later stop needs to find the sound.
  const tl_uint32 first = man().eventCues[4];
  EXPECT_NE(0u, first);
  EXPECT_EQ("false", Eval("proxy:PlayPointSE(3000, 3, 501, 4)"));
  EXPECT_EQ(first, man().eventCues[4]);
  // Asked of the world too, because an unchanged slot number would not show whether the sound
  // behind it had been stopped.
  EXPECT_TRUE(world.IsCuePlaying(first));
  EXPECT_EQ("true", Eval("proxy:StopPointSE(4)"));
  EXPECT_FALSE(world.IsCuePlaying(first));
  EXPECT_EQ(0u, man().eventCues[4]);
  // The slot went back to 0 with the first stop, so a second stop finds nothing and answers false.
  EXPECT_EQ("false", Eval("proxy:StopPointSE(4)"));
  EXPECT_EQ("true", Eval("proxy:PlayPointSE(3000, 3, 501, 4)"));
  // Slots and types outside their tables, and a missing point, play nothing.
  const size_t made = world.playing.size();
  // The limits on both sides: slots 20 and -1 are refused, and so is type 12, while type 11 is
  // accepted further down. Point 3001 doesn't exist, though its slot and type are valid.
  for (const char* call : {"proxy:PlayPointSE(3000, 3, 1, 20)", "proxy:PlayPointSE(3000, 3, 1, -1)",
                           "proxy:PlayPointSE(3000, 12, 1, 5)", "proxy:PlayPointSE(3001, 3, 1, 5)",
                           "proxy:StopPointSE(20)", "proxy:StopPointSE(-1)", "proxy:PlayTypeSE(2000, 12, 1)"}) {
    EXPECT_EQ("false", Eval(call)) << call;
  }
  // The refusals must happen before a sound starts; a cue made and then dropped would change this
  // count.
  EXPECT_EQ(made, world.playing.size());
  // Object sounds at the object's place.
  EXPECT_EQ("true", Eval("proxy:PlayObjectSE(2000, 7)"));
  // Character ids work here as well as object ids, and 11 is the highest type the tests expect to
  // be accepted.
  EXPECT_EQ("true", Eval("proxy:PlayTypeSE(1000200, 11, 7)"));
  EXPECT_EQ("false", Eval("proxy:PlayObjectSE(4444, 7)"));
}

TEST_F(WorldObjectsTest, ReportsBindingsDropsAndMultiWalls) {
  // The entity id in the current map: 1234567 in m12_01_00_00.
  EXPECT_EQ("1214567", Eval("proxy:CalcGetCurrentMapEntityId(1234567)"));
  world.currentMap = -1;
  // With -1 for the current map there is no area or block to put in, so the id comes back
  // unchanged.
  EXPECT_EQ("1234567", Eval("proxy:CalcGetCurrentMapEntityId(1234567)"));
  world.currentMap = 15 << 24 | 2 << 16;
  // Records the map that the multi-wall ids are built from, so it has to run before the next call:
  // 15 * 100000 + 2 * 10000 + 4567 = 1524567.
  Eval("proxy:SetMultiWallMapUid()");
  EXPECT_EQ("1524567", Eval("proxy:CalcGetMultiWallEntityId(1234567)"));

  // The multi-wall count by the recorded index: 1 gives 11, 2 gives -1, outside -1.
  EXPECT_EQ("11", Eval("proxy:GetMultiWallNum()"));
  // Writes the recorded index directly, which reaches values the fake's GetFieldAreaIndex would
  // never give. The negative and the large index check that the lookup stays inside its table.
  for (const auto& [index, count] : std::vector<std::pair<tl_int32, const char*>>{
           {0, "2"}, {2, "-1"}, {10, "7"}, {16, "-1"}, {17, "-1"}, {-1, "-1"}, {1000, "-1"}}) {
    man().multiWallAreaIndex = index;
    EXPECT_EQ(count, Eval("proxy:GetMultiWallNum()")) << index;
  }

  // Ladders: polygons 2.5 m apart in height give 2; a missing polygon or object 0.
  EXPECT_EQ("2", Eval("proxy:GetLadderCount(2000, 1, 2)"));
  EXPECT_EQ("0", Eval("proxy:GetLadderCount(2000, 1, 3)"));
  EXPECT_EQ("0", Eval("proxy:GetLadderCount(2000, -1, 2)"));
  EXPECT_EQ("0", Eval("proxy:GetLadderCount(4444, 1, 2)"));

  // The corpse watches: 20 pairs, then false.
  for (int i = 0; i < ZarnEventMan::kWatchPairCount; ++i) {
    EXPECT_EQ("true", Eval("proxy:AddCorpseEvent(" + std::to_string(5000 + i) + ", 1000200)")) << i;
  }
  EXPECT_EQ("false", Eval("proxy:AddCorpseEvent(6000, 1000200)"));
  // Corpse and treasure watches share one table, so the corpse pairs leave no room for a treasure
  // either.
  EXPECT_EQ("false", Eval("proxy:AddTreasureEvent(6001, 2000)"));
  man().watchPairs[3] = ZarnEventMan::WatchPair();
  // An entry is free now, so this false comes from the missing character 4444. It must not use up
  // the entry either: the next call still finds it.
  EXPECT_EQ("false", Eval("proxy:AddCorpseEvent(6000, 4444)"));
  EXPECT_EQ("true", Eval("proxy:AddTreasureEvent(6001, 2000)"));
  // The freed entry 3 was taken again, and it holds the object's handle, 2000 + 7, not its entity
  // id.
  EXPECT_EQ(2007, man().watchPairs[3].handle);

  // The generator map keeps its first registration.
  Eval("proxy:AddGeneEvent(77, 1)");
  Eval("proxy:AddGeneEvent(77, 2)");
  // The second call used the same key 77 with value 2, so 1 shows that it did not overwrite the
  // entry.
  EXPECT_EQ(1, man().generatorMessages.at(77));

  // This frame's hit reports.
  man().hitPairs.push_back({1000200, 300});
  man().hitTriples.push_back({1000200, 301, 9});
  EXPECT_EQ("true", Eval("proxy:CheckChrHit_Wall(1000200, 300)"));
  EXPECT_EQ("false", Eval("proxy:CheckChrHit_Wall(10000, 300)"));
  // -1 as the character matches whoever made the hit; the next line names a character that made
  // none.
  EXPECT_EQ("true", Eval("proxy:CheckChrHit_Obj(-1, 301)"));
  EXPECT_EQ("false", Eval("proxy:CheckChrHit_Obj(10000, 301)"));
  // The same two numbers that satisfied the wall check: a hit pair must not count as a character
  // event.
  EXPECT_EQ("false", Eval("proxy:CheckEventChr_Proxy(1000200, 300)"));

  // Instances.
  EXPECT_EQ("true", Eval("proxy:IsValidInstance(2000, 0)"));
  EXPECT_EQ("true", Eval("proxy:IsValidInstance(1000200, 1)"));
  EXPECT_EQ("false", Eval("proxy:IsValidInstance(1000200, 0)"));
  EXPECT_EQ("false", Eval("proxy:IsValidInstance(2000, 3)"));
  // The value passes through as it is, with no clamping at 0, and stays distinct from the -1 of a
  // missing object.
  EXPECT_EQ("-3", Eval("proxy:GetObjHp(2000)"));
  EXPECT_EQ("-1", Eval("proxy:GetObjHp(4444)"));
  EXPECT_EQ("true", Eval("proxy:SetObjDisableBreak(2000, true)"));
  EXPECT_TRUE(obj(2000).switches[EventWorldLinks::ObjSwitch::kNoBreak]);

  // The drop check without a region in the observer answers false, whatever the report.
  man().itemReport.set = 1;
  man().itemReport.ids[0] = 0x40000000;
  man().itemReport.ids[1] = 200;
  EXPECT_EQ("false", Eval("proxy:IsDropCheck_Only(10000, -1, 0, 1000500)"));
  EXPECT_EQ("false", Eval("proxy:IsRegionDrop(9, 10000, -1, 0, 1000500)"));
  // IsRegionDrop changes the map item only after the drop check succeeds, so a failed check must
  // leave no relot behind.
  EXPECT_TRUE(world.relots.empty());
}

TEST_F(WorldObjectsTest, InformationMenusGaugesTalksMoviesAndCutscenes) {
  // Two information menus in a row leave one.
  EXPECT_EQ("false", Eval("proxy:InfomationMenu(0, 1, 2, 3, 4)"));
  NS_ZARN::InfomationMessage* first = NS_ZARN::InfomationBuffer::GetPending();
  ASSERT_NE(nullptr, first);
  Eval("proxy:AddInfomationList(1, 2, 3)");
  // The list entry went into the message already pending, which is why the pointer taken before
  // the call can show it.
  EXPECT_EQ(1u, first->lines.size());
  Eval("proxy:InfomationMenu(0, 5, 6, 7, 8)");
  NS_ZARN::InfomationMessage* second = NS_ZARN::InfomationBuffer::GetPending();
  ASSERT_NE(nullptr, second);
  // Judged by content and not by comparing the pointers, since new memory may have the same
  // address. No lines and the new header mean a fresh message; the first pointer is not read
  // again.
  EXPECT_TRUE(second->lines.empty());
  EXPECT_EQ(5, second->header[1]);
  // A list item with count 0, or of an unknown category, adds nothing.
  EXPECT_EQ("0", Eval("proxy:AddInfomationListItem(200, 0, 10)"));
  EXPECT_EQ("0", Eval("proxy:AddInfomationListItem(200, 1, 99)"));
  EXPECT_TRUE(second->lines.empty());
  // The pending message is reached through a static call and doesn't belong to the fixture, so it
  // is dropped here and not left for a later test.
  NS_ZARN::InfomationBuffer::Discard();

  // Boss gauges: slots 0 and 1 only, for a character that exists.
  Eval("proxy:SetBossGauge(1000200, 2, 77)");
  Eval("proxy:SetBossGauge(1000200, -1, 77)");
  Eval("proxy:SetBossGauge(4444, 0, 77)");
  // Slots 2 and -1 and the missing character 4444 must all be stopped before the link is called.
  EXPECT_TRUE(world.gauges.empty());
  Eval("proxy:SetBossGauge(1000200, 1, 77)");
  ASSERT_EQ(1u, world.gauges.size());
  // The script passes character, slot, name; the link receives slot, handle, name, with the id
  // 1000200 turned into its handle 1000201.
  EXPECT_EQ((std::vector<tl_int32>{1, 1000201, 77}), world.gauges[0]);

  // Movies by the seven-entry table: index 6 plays movie 3; outside 0..6 nothing.
  Eval("proxy:RequestPlayMovie(6, true)");
  Eval("proxy:RequestPlayMovie(7, true)");
  Eval("proxy:RequestPlayMoviePlus(-1, true)");
  Eval("proxy:RequestPlayMoviePlus(2, false)");
  // Two of the four calls get through, in order: index 6 gives movie 3 and index 2 gives movie 2.
  EXPECT_EQ((std::vector<tl_int32>{3, 2}), world.movies);
  ASSERT_EQ(2u, world.movieRequests.size());
  // The link's flag means "no skip", and the recorded values are the reverse of the script's
  // arguments: true came out as false, and false as true.
  EXPECT_FALSE(world.movieRequests[0].second);
  EXPECT_TRUE(world.movieRequests[1].second);
  EXPECT_EQ(1, man().movieFlag);
  EXPECT_EQ("false", Eval("proxy:IsPlayMovie()"));  // no movie player: nothing blocks play

  // Simple talks (the list the manager's set-up makes): an id no body has closes nothing.
  man().simpleTalks = new (alignof(NS_ZARN::SimpleTalkList), TLGetDefaultHeap())
      NS_ZARN::SimpleTalkList(TLKR::TLStdAllocator<NS_ZARN::SimpleTalkSequence*>(TLGetDefaultHeap()));
  // Needs the list made just above; 50 is the id under which the calls below find the talk.
  EXPECT_EQ("true", Eval("proxy:RegistSimpleTalk(50, 10000, -1, 0)"));
  EXPECT_EQ("false", Eval("proxy:CloseTalk(51)"));
  EXPECT_EQ("true", Eval("proxy:CloseTalk(50)"));
  EXPECT_EQ("true", Eval("proxy:IsValidTalk(50)"));
  EXPECT_EQ("true", Eval("proxy:SetValidTalk(50, false)"));
  EXPECT_EQ("false", Eval("proxy:IsValidTalk(50)"));
  EXPECT_EQ("false", Eval("proxy:TalkNextPage(51)"));
  // Talk 50 was closed and marked invalid by now, yet it is still in the list, so turning the page
  // finds it.
  EXPECT_EQ("true", Eval("proxy:TalkNextPage(50)"));

  // Cutscenes with the character's handle (-1 for none or a missing one).
  EXPECT_EQ("true", Eval("proxy:RequestRemo(100000, 1, 2, 3)"));
  EXPECT_EQ("true", Eval("proxy:RequestRemoPlus(100001, 1, 2, 3, 1000200)"));
  // A missing character doesn't stop the cutscene: the request goes out with -1 for the handle.
  EXPECT_EQ("true", Eval("proxy:RequestRemoPlus(100002, 1, 2, 3, 4444)"));
  ASSERT_EQ(3u, world.remos.size());
  EXPECT_EQ(-1, world.remos[0][4]);
  EXPECT_EQ(1000201, world.remos[1][4]);
  EXPECT_EQ(-1, world.remos[2][4]);

  // Without the event manager the registrations and the cutscene requests answer false.
  NS_ZARN::DestroyEventMan();
  EXPECT_EQ("false", Eval("proxy:OnTextEffectEnd(1, 2, 'h')"));
  EXPECT_EQ("false", Eval("proxy:OnTextEffectEndPlus(1, 2, 3, 'h')"));
  EXPECT_EQ("false", Eval("proxy:OnRequestMenuEnd(1, 'h')"));
  // These two give the script no value at all, so it sees nil where the registrations give false.
  EXPECT_EQ("nil", Eval("proxy:RequestOpenBriefingMsgPlus(1, true)"));
  EXPECT_EQ("nil", Eval("proxy:PauseTutorial()"));
  EXPECT_EQ("false", Eval("proxy:RequestRemo(100000, 1, 2, 3)"));
  EXPECT_EQ("false", Eval("proxy:CloseTalk(50)"));
  // Still the three from before, so the refused request never reached the link.
  EXPECT_EQ(3u, world.remos.size());
  NS_ZARN::CreateEventMan();
}

// The region of the drop and region tests: a box from (-1, -1, -1) to (1, 1, 1), entity
// id 1000500.
struct DropBoxRecord {
  // The tests pass a pointer to this record as a MapPointParam, and the first hook casts it back
  // to read the id. Nothing else of a real parameter is there.
  tl_int32 entityId;
};
// The entries are matched to the hook fields by position, so their order must follow
// EventRegionHooks. A region is just a heap int behind a cast pointer, created by one hook and
// deleted as an int by another.
const NS_ZARN::EventRegionHooks kDropBoxHooks = {
    [](const NS_ZARN::MapPointParam* r, tl_int32* id, tl_int32* shape) {
      *id = reinterpret_cast<const DropBoxRecord*>(r)->entityId;
      *shape = 5;
      return true;
    },
    [](tl_int32) { return reinterpret_cast<NS_ZARN::ZarnRegion*>(new int(0)); },
    [](NS_ZARN::ZarnRegion*, NS_ZARN::MapPointParam*, tl_int32) { return true; },
    [](NS_ZARN::ZarnRegion* region) { delete reinterpret_cast<int*>(region); },
    nullptr,
    nullptr,
    [](const NS_ZARN::ZarnRegion*, const Vec4& p) {
      // The comparisons are strict, so a point exactly on a face, such as x = 1, is outside.
      return p.x > -1 && p.x < 1 && p.y > -1 && p.y < 1 && p.z > -1 && p.z < 1;
    },
    nullptr,
    nullptr,
    nullptr,
    [](const NS_ZARN::ZarnRegion*, Vec4* position, Vec4* facing) {
      *position = {0, 0, 0, 1};
      *facing = {0, 0, 1, 0};
    },
};

TEST_F(WorldObjectsTest, DropsAndRegions) {
  // Must be set before AddRegion, which depends on the hooks to read the record and make the
  // region.
  NS_ZARN::SetEventRegionHooks(&kDropBoxHooks);
  // Kept so that the manager gets its own observer back at the end; the test's observer is
  // destroyed separately.
  NS_ZARN::EventObserver* own = man().observer;
  NS_ZARN::ZarnEventObserver* observer = NS_ZARN::CreateZarnEventObserver();
  man().observer = observer;
  DropBoxRecord box{1000500};
  ASSERT_TRUE(observer->AddRegion(reinterpret_cast<NS_ZARN::MapPointParam*>(&box), 0));

  EXPECT_EQ("true", Eval("proxy:IsValidInstance(1000500, 2)"));
  EXPECT_EQ("true", Eval("proxy:IsRegionIn(10000, 1000500)"));  // the fake's characters stand at the origin
  EXPECT_EQ("false", Eval("proxy:IsRegionIn(10000, 1000501)"));
  // Character 4444 doesn't exist, so the region itself is never the question.
  EXPECT_EQ("false", Eval("proxy:IsRegionIn(4444, 1000500)"));
  // A sound at the region's place.
  EXPECT_EQ("true", Eval("proxy:PlayObjectSE(1000500, 7)"));

  // A reference into the manager, so each change below is seen by the next Lua call.
  ZarnEventMan::ItemReport& report = man().itemReport;
  report.set = 1;
  report.ids[0] = 0x40000000;
  report.ids[1] = 200;
  report.data = 31;
  struct Row {
    const char* call;
    const char* result;
  };
  // The first row matches fully. The second has the wrong id and the third the wrong category,
  // which shows that both are compared.
  const Row rows[] = {
      {"IsDropCheck_Only(10000, 1073741824, 200, 1000500)", "true"},
      {"IsDropCheck_Only(10000, 1073741824, 201, 1000500)", "false"},
      {"IsDropCheck_Only(10000, 0, 200, 1000500)", "false"},
      // Category -1 ignores the category and the id.
      {"IsDropCheck_Only(10000, -1, 999, 1000500)", "true"},
      {"IsDropCheck_Only(4444, -1, 0, 1000500)", "false"},
      {"IsDropCheck_Only(10000, -1, 0, 1000501)", "false"},
  };
  for (const Row& row : rows) EXPECT_EQ(row.result, Eval(std::string("proxy:") + row.call)) << row.call;
  // Outside the region, or without the report, no drop.
  report.position[0] = 5.0f;
  EXPECT_EQ("false", Eval("proxy:IsDropCheck_Only(10000, -1, 0, 1000500)"));
  // Back inside the box, so that the next check can succeed.
  report.position[0] = 0.0f;
  EXPECT_EQ("true", Eval("proxy:IsRegionDrop(9, 10000, -1, 0, 1000500)"));
  ASSERT_EQ(1u, world.relots.size());
  // The report's data, 31, names the map item, and the first script argument, 9, is the lot it
  // changes to.
  EXPECT_EQ(31, world.relots[0].first);
  EXPECT_EQ(9, world.relots[0].second);
  report.set = 0;
  EXPECT_EQ("false", Eval("proxy:IsRegionDrop(9, 10000, -1, 0, 1000500)"));
  // Without the set flag the old ids and position are still in the report, but they must not cause
  // a second relot.
  EXPECT_EQ(1u, world.relots.size());

  // The order matters: the manager gets its own observer back before the test's one is destroyed,
  // so it never points to freed memory. The hooks go last because the function that deletes a
  // region is among them.
  man().observer = own;
  NS_ZARN::DestroyZarnEventObserver(observer);
  NS_ZARN::SetEventRegionHooks(nullptr);
}

// Without the event manager every method of these families answers its failure value.
TEST_F(WorldObjectsTest, FailureValuesWithoutTheEventManager) {
  NS_ZARN::DestroyEventMan();
  // Some rows aren't plain failures: GetLadderCount needs just the world and still gives 2, and
  // CalcGetMultiWallEntityId returns the id unchanged because no map is recorded.
  const std::pair<const char*, const char*> rows[] = {
      {"SetDrawEnable(2000, false)", "false"}, {"SetColiEnable(2000, false)", "false"},
      {"IsDestroyed(2000)", "false"}, {"SetBrokenPiece(2000)", "false"}, {"RestorePiece(2000)", "false"},
      {"SetFirstSpeed(2000)", "false"}, {"ObjRootMtxMove(2000)", "false"},
      {"ValidSfx(1)", "false"}, {"InvalidSfx(1, true)", "false"}, {"ValidPointLight(1)", "false"},
      {"InvalidPointLight(1)", "false"}, {"PlayObjectSE(2000, 1)", "false"},
      {"PlayPointSE(3000, 3, 1, 0)", "false"}, {"StopPointSE(0)", "false"},
      {"IsValidInstance(2000, 0)", "false"}, {"IsRegionIn(10000, 1)", "false"},
      {"CheckChrHit_Wall(10000, 1)", "false"}, {"AddCorpseEvent(1, 1000200)", "false"},
      {"AddTreasureEvent(1, 2000)", "false"}, {"IsDropCheck_Only(10000, -1, 0, 1)", "false"},
      {"GetLadderCount(2000, 1, 2)", "2"}, {"GetMultiWallNum()", "-1"},
      {"CalcGetMultiWallEntityId(1234567)", "1234567"}, {"RegistObjAct(2000, 1, 1, 1, 1)", "false"},
      // These act without the event manager.
      {"ChangeModel(2000, 3)", "true"}, {"TreasureDispModeChange(2000, true)", "false"},
      {"TreasureDispModeChange2(2000, true, 5)", "true"}, {"GetRateItem(1)", "true"},
      {"GetObjHp(2000)", "-3"},
  };
  for (const auto& [call, failure] : rows) {
    EXPECT_EQ(failure, Eval(std::string("proxy:") + call)) << call;
  }
  // Checks the side effects too: SetBrokenPiece and the sound calls above must give up before they
  // reach the world.
  EXPECT_FALSE(obj(2000).switches[EventWorldLinks::ObjSwitch::kDestroyed]);
  EXPECT_TRUE(world.playing.empty());
  // Lua expressions for NaN, both infinities and values at or beyond the edges of 32-bit integers,
  // all of which a script can pass where a method expects a whole number.
  const char* const odd[] = {"0/0", "1/0", "-1/0", "2^40", "-2^40", "4294967295", "-2147483648"};
  // The calls below need a manager, otherwise many would return early and never use the odd
  // number.
  NS_ZARN::CreateEventMan();
  for (const char* n : odd) {
    for (const std::string call :
         {"PlayPointSE(3000, 3, 1, %)", "StopPointSE(%)", "PlayTypeSE(2000, %, 1)", "GetLadderCount(2000, %, %)",
          "CalcGetCurrentMapEntityId(%)", "SetFirstSpeedPlus(2000, %, %, %, %)", "AddCorpseEvent(%, %)",
          "IsValidInstance(%, %)", "ReconstructBreak(2000, %)", "AddInventoryItem(%, %, %)"}) {
      std::string text = call;
      // Puts the number in for each % in turn, so AddInventoryItem(%, %, %) with 1/0 gets it three
      // times. The loop ends because none of the numbers contains a %.
      for (size_t at = text.find('%'); at != std::string::npos; at = text.find('%')) text.replace(at, 1, n);
      // The answers don't matter here: pcall gives true as long as no Lua error was raised, and a
      // crash would end the test run.
      RunLua(proxy, ("__ok = pcall(function() return proxy:" + text + " end)").c_str());
      EXPECT_EQ("true", LuaGlobal(proxy, "__ok")) << text;
    }
  }
}

}  // namespace
}  // namespace eventtest
