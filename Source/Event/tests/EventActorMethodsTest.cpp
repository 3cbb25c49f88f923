// The event scripts' character and object methods called from Lua against a fake world of
// three characters (the local player 10000, enemies 1000200 and 1000201) and one object
// (2000): event animations and actions, HP, switches and masks, distances and turns, and
// the special effects; then every one of them without its target and without the event
// manager, with out-of-range and NaN arguments.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/Event/EventActorLinks.h"
#include "Source/Event/EventBody.h"
#include "Source/Event/EventConditionLinks.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventProxy.h"
#include "Source/Event/tests/EventScriptFakes.h"

namespace eventtest {
namespace {

using NS_ZARN::EventActionRecord;
using NS_ZARN::EventActorLinks;
using NS_ZARN::EventConditionLinks;

// State of one fake character. The fake's setters write here and the tests read it back directly,
// so the defaults are chosen to show a write: -1 for no animation and no command, -2 for a target
// never touched.
struct FakeChr {
  tl_int32 hp = 100, maxHp = 100;
  Vec4 position = {0, 0, 0, 1};
  // Index 1 is the yaw in radians; GetChr derives the front vector from it, and the copy and turn
  // tests read it back.
  tl_float32 angles[4] = {0, 0, 0, 1};  // yaw 0 faces +z
  // -1 means none; GetChr reports an event animation as playing for any value of 0 or more.
  tl_int32 eventAnim = -1;
  bool eventLoop = false, stayCancel = false;
  tl_int32 eventAnimStarts = 0;
  EventActionRecord record;
  tl_int32 commands[4] = {-1, -1, -1, -1};
  bool moveDisable = false, logic = true;
  tl_uint16 hitFlags = 0;
  tl_uint32 disp[2] = {0xFFFFFFFFu, 0xFFFFFFFFu};
  tl_uint8 eventFlagByte = 0;
  tl_int32 hitMask = -1;
  bool ragdollDrive = false;
  bool player = false;
  // The player's second HP record, kept apart from hp and maxHp so that a test can see which of
  // the two pairs a call wrote. GetPlayerDataHp hands it out for players only.
  tl_int32 dataHp = 0, dataMaxHp = 0;
  struct Effect {
    tl_int32 id, owner;
  };
  std::vector<Effect> effects;
  bool refusesEffects = false;
  tl_int32 warps = 0;
  // Flags, type and team, fade, the action-point mask and the AI.
  std::map<NS_ZARN::EventChrFlag, bool> flags;
  tl_int32 chrType = 0, teamType = 1, searchResets = 0, omissionLevel = -1;
  // The current alpha of 0.25 differs from the start values the fade tests pass, so a fadeFrom of
  // 0.25 shows that the current alpha was used instead of the argument.
  tl_float32 alpha = 0.25f, fadeFrom = -1.0f, fadeSeconds = 0.0f;
  bool fadeIn = false;
  tl_uint8 actPntMask = 0;
  // Independent switches: a character can be driven from the network without having a think, and
  // the AI test relies on that mix for 1000201.
  bool hasThink = false, netDriven = false;
  tl_float32 requests[4] = {-1, -1, -1, -1};
  // -2 means never set, which keeps it apart from -1, the value stored when a target is cleared.
  tl_int32 forcedTarget = -2, offeredTarget = -2;
  NS_ZARN::EventNetAiRecord net;
  tl_int32 rideHandle = -1, ridePoly = -1;
  bool hasDummyPoly = false;
};

// State of the one object, id 2000. Plain starts and jumps to the end are counted apart, so a test
// can tell which form reached it.
struct FakeObj {
  Vec4 position = {5, 0, 0, 1};
  tl_int32 animId = -1;
  bool playing = false;
  tl_int32 starts = 0, endShows = 0;
};

// Implements both link interfaces over plain maps and vectors, and registers itself as the active
// one for its lifetime. It mostly stores what it is given, so that rules such as leaving a running
// animation alone have to come from the methods under test.
class FakeWorld : public EventConditionLinks, public EventActorLinks {
 public:
  // The placement gives round figures: 1000200 stands 10 straight ahead of the player, and 1000201
  // at (3, 0, 4) is 5 away and about 36.87 degrees off its front. The default map entries already
  // exist when this body runs, so the indexing only changes them.
  FakeWorld() {
    chrs[10000].player = true;
    chrs[10000].dataHp = 80, chrs[10000].dataMaxHp = 90;
    chrs[1000200].position = {0, 0, 10, 1};
    chrs[1000201].position = {3, 0, 4, 1};
    EventConditionLinks::Set(this);
    EventActorLinks::Set(this);
  }
  // Both registrations are withdrawn, since the link pointers would otherwise outlive the object
  // they point to.
  ~FakeWorld() override {
    EventConditionLinks::Set(nullptr);
    EventActorLinks::Set(nullptr);
  }
  // Looks up without inserting, unlike indexing the map, so asking for an unknown id cannot create
  // a character. The pointer stays valid while other entries are added, as map nodes do not move.
  FakeChr* C(tl_int32 id) {
    auto it = chrs.find(id);
    return it == chrs.end() ? nullptr : &it->second;
  }

  // ---- what the methods read
  Chr GetChr(tl_int32 id) override {
    Chr out;
    if (FakeChr* c = C(id)) {
      out.exists = true;
      out.hp = c->hp, out.maxHp = c->maxHp;
      out.position = c->position;
      // Yaw 0 gives (0, 0, 1) and a quarter turn gives (1, 0, 0), the convention behind the
      // atan2(x, z) angles expected in the tests.
      out.front = {std::sin(c->angles[1]), 0, std::cos(c->angles[1]), 0};
      // Only whether something plays is passed on, not which animation. IsEventAnim therefore has
      // no id to compare for a character, whereas GetObj does supply one.
      out.playingEventAnimation = c->eventAnim >= 0;
    }
    return out;
  }
  Obj GetObj(tl_int32 id) override {
    Obj out;
    // Any id but 2000 gets the default-constructed record, which stands for a missing object.
    if (id != 2000) return out;
    out.exists = true;
    out.animId = obj.animId, out.animPlaying = obj.playing;
    out.position = obj.position;
    return out;
  }
  // On an unknown id the output array is left untouched, so a caller has to look at the result
  // before using the angles.
  bool GetChrRotationAngles(tl_int32 id, tl_float32 out[4]) override {
    FakeChr* c = C(id);
    if (c) std::copy(c->angles, c->angles + 4, out);
    return c != nullptr;
  }
  void SetChrRotationAngles(tl_int32 id, const tl_float32 a[4]) override {
    if (FakeChr* c = C(id)) std::copy(a, a + 4, c->angles);
  }
  // Goes through the fuller form with loop and stay-cancel off, so starts by either route land in
  // the same counter.
  bool PlayChrEventAnimation(tl_int32 id, tl_int32 anim) override { return PlayChrEventAnim(id, anim, false, false); }

  // ---- what they change
  bool PlayChrEventAnim(tl_int32 id, tl_int32 anim, bool loop, bool stay) override {
    FakeChr* c = C(id);
    if (!c) return false;
    c->eventAnim = anim, c->eventLoop = loop, c->stayCancel = stay;
    ++c->eventAnimStarts;
    return true;
  }
  void StopChrEventAnim(tl_int32 id) override {
    if (FakeChr* c = C(id)) c->eventAnim = -1;
  }
  void PlayObjAnim(tl_int32 id, tl_int32 anim, bool toEnd) override {
    if (id != 2000) return;
    // Nothing in the fake ever sets playing back to false, so after its first animation the object
    // counts as playing for the rest of the test.
    obj.animId = anim, obj.playing = true;
    ++(toEnd ? obj.endShows : obj.starts);
  }
  void SetChrLogic(tl_int32 id, bool on) override {
    if (FakeChr* c = C(id)) c->logic = on;
  }
  bool GetEventAction(tl_int32 id, EventActionRecord* out) override {
    FakeChr* c = C(id);
    if (c) *out = c->record;
    return c != nullptr;
  }
  bool PutEventAction(tl_int32 id, const EventActionRecord& r) override {
    FakeChr* c = C(id);
    if (c) c->record = r;
    return c != nullptr;
  }
  // Refuses an index outside 0..3 before touching the four-word array; the refusal is reported,
  // not clamped to a neighbouring word.
  bool SetEventCommandWord(tl_int32 id, tl_int32 index, tl_int32 command) override {
    FakeChr* c = C(id);
    if (!c || index < 0 || index > 3) return false;
    c->commands[index] = command;
    return true;
  }
  void SetMoveDisable(tl_int32 id, bool on) override {
    if (FakeChr* c = C(id)) c->moveDisable = on;
  }
  // Idle here means that the character exists and its move lock is off; animations and event
  // actions do not count.
  bool IsChrActionIdle(tl_int32 id) override { return C(id) && !C(id)->moveDisable; }
  // Holds HP to 0..maxHp as it stands now. A caller raising both must write the maximum first:
  // going from 300 to 600, an HP of 600 written before the new maximum would be cut to 300.
  void SetChrHp(tl_int32 id, tl_int32 hp) override {
    if (FakeChr* c = C(id)) c->hp = hp < 0 ? 0 : hp > c->maxHp ? c->maxHp : hp;
  }
  // The maximum never goes below 1, which keeps a rate computed from it free of a division by
  // zero. Current HP is not adjusted here, even when it exceeds the new maximum.
  void SetChrMaxHp(tl_int32 id, tl_int32 maxHp) override {
    if (FakeChr* c = C(id)) c->maxHp = maxHp < 1 ? 1 : maxHp;
  }
  // Fails for a character that is not a player and leaves both outputs unwritten, so callers can
  // use the result as the test for having player data.
  bool GetPlayerDataHp(tl_int32 id, tl_int32* hp, tl_int32* maxHp) override {
    FakeChr* c = C(id);
    if (!c || !c->player) return false;
    *hp = c->dataHp, *maxHp = c->dataMaxHp;
    return true;
  }
  // Stores the pair as given, without clamping. When the HP test sees 90 after setting 200, the
  // limit was applied by the method under test.
  void SetPlayerDataHp(tl_int32 id, tl_int32 hp, tl_int32 maxHp) override {
    if (FakeChr* c = C(id); c && c->player) c->dataHp = hp, c->dataMaxHp = maxHp;
  }
  void SetHitFlagBits(tl_int32 id, tl_uint16 bits, bool on) override {
    // The bit operations are done in int after promotion, hence the cast back to 16 bits. Bits
    // outside the argument keep their state, so the switches sharing this word do not disturb each
    // other.
    if (FakeChr* c = C(id)) c->hitFlags = static_cast<tl_uint16>(on ? c->hitFlags | bits : c->hitFlags & ~bits);
  }
  bool GetDispMask(tl_int32 id, tl_uint32 w[2]) override {
    FakeChr* c = C(id);
    if (c) w[0] = c->disp[0], w[1] = c->disp[1];
    return c != nullptr;
  }
  void SetDispMask(tl_int32 id, const tl_uint32 w[2]) override {
    // Also raises bit 0x2 of the event byte, which nothing in the fake lowers again; one masked
    // write is enough for a test to see it.
    if (FakeChr* c = C(id)) c->disp[0] = w[0], c->disp[1] = w[1], c->eventFlagByte |= 0x2;
  }
  bool GetHitMask(tl_int32 id, tl_int32* mask) override {
    FakeChr* c = C(id);
    if (c) *mask = c->hitMask;
    return c != nullptr;
  }
  void SetHitMask(tl_int32 id, tl_int32 mask) override {
    // The drive flag follows the sign of the mask: 0 turns it off and 2 turns it on, while a mask
    // with bit 31 set is negative and counts as off.
    if (FakeChr* c = C(id)) c->hitMask = mask, c->ragdollDrive = mask > 0;
  }
  void WarpChr(tl_int32 id, const Vec4& at, bool) override {
    // Counts the warp as well as moving the character, so a test can tell a warp from a push that
    // only stored a velocity.
    if (FakeChr* c = C(id)) c->position = at, ++c->warps;
  }
  bool GetMapPoint(tl_int32 id, Vec4* position, Vec4* rotation) override {
    // The single map point lies 20 behind the player's start with a yaw of 1.5. On another id
    // neither output is written.
    if (id != 3000) return false;
    *position = {0, 0, -20, 1}, *rotation = {0, 1.5f, 0, 0};
    return true;
  }
  // Behaviour ids refer to effect id behaviour - 1000 when above 1000, else to none.
  tl_int32 ResolveBehaviorSpEffect(tl_int32, tl_int32 behaviorId) override {
    // For example 1050 gives effect 50, while 10 and 1000 itself both give -1, meaning that the
    // behaviour refers to no effect.
    return behaviorId > 1000 ? behaviorId - 1000 : -1;
  }
  // A missing target or a negative effect id fails whatever the flag says; a character that
  // refuses effects fails only when the caller asks for the rejection test. Duplicates are
  // appended as separate entries, and id 0 is accepted here.
  bool AddChrSpEffect(tl_int32 target, tl_int32 effect, tl_int32 owner, bool testRejection) override {
    FakeChr* c = C(target);
    if (!c || effect < 0) return false;
    if (testRejection && c->refusesEffects) return false;
    c->effects.push_back({effect, owner});
    return true;
  }
  bool EraseChrSpEffect(tl_int32 id, tl_int32 effect) override {
    FakeChr* c = C(id);
    if (!c) return false;
    for (auto it = c->effects.begin(); it != c->effects.end(); ++it) {
      // Removes only the first match. Returning at once matters, because the erase invalidates the
      // iterator that the loop would advance next.
      if (it->id == effect) return c->effects.erase(it), true;
    }
    return false;
  }

  // ---- spells and effects
  tl_int32 GetChrHandle(tl_int32 id) override { return C(id) ? id + 1 : -1; }
  tl_int32 GetObjHandle(tl_int32 id) override { return id == 2000 ? 9000 : -1; }
  // The arguments of one cast, kept in call order so that tests can check both how many casts went
  // out and what each carried.
  struct Cast {
    tl_int32 caster, behavior;
    Vec4 position, rotation;
    tl_int32 target, magic;
  };
  void CastBehavior(tl_int32 caster, tl_int32 behavior, const Vec4& position, const Vec4& rotation, tl_int32 target,
                    tl_int32 magic) override {
    casts.push_back({caster, behavior, position, rotation, target, magic});
  }
  tl_uint32 CreateCameraEffect(tl_int32 effectId) override {
    cameraEffects.push_back(effectId);
    // The handle is the number of effects created so far, which makes the first one 1 and never
    // yields 0. Deleting does not shrink the list, so handles are not reused.
    return static_cast<tl_uint32>(cameraEffects.size());
  }
  void DeleteCameraEffect(tl_uint32 handle) override { deletedCameraEffects.push_back(handle); }

  // ---- flags, queries, AI and the player's items
  void SetChrFlag(tl_int32 id, NS_ZARN::EventChrFlag flag, bool on) override {
    if (FakeChr* c = C(id)) c->flags[flag] = on;
  }
  // Looking up a flag that was never set adds it to the map as false. The failure test compares
  // whole maps, keys included, so there a read of this kind on an existing character would show as
  // a difference.
  bool GetChrFlag(tl_int32 id, NS_ZARN::EventChrFlag flag) override { return C(id) && C(id)->flags[flag]; }
  // Distinguishes a missing character (-1) from a query without a stored value (0). Placement is
  // reported as active for any character that exists.
  tl_int32 QueryChr(tl_int32 id, NS_ZARN::EventChrQuery query) override {
    FakeChr* c = C(id);
    if (!c) return -1;
    if (query == NS_ZARN::EventChrQuery::kChrType) return c->chrType;
    if (query == NS_ZARN::EventChrQuery::kTeamType) return c->teamType;
    if (query == NS_ZARN::EventChrQuery::kPlacementActive) return 1;
    return 0;
  }
  void SetOmissionLevel(tl_int32 id, tl_int32 level) override {
    if (FakeChr* c = C(id)) c->omissionLevel = level;
  }
  void SetTeamType(tl_int32 id, tl_int32 team) override {
    if (FakeChr* c = C(id)) c->teamType = team;
  }
  void ResetTargetSearch(tl_int32 id) override {
    if (FakeChr* c = C(id)) ++c->searchResets;
  }
  void StartFade(tl_int32 id, bool in, tl_float32 seconds, tl_float32 from) override {
    // Only records the request; alpha itself stays as it was, so later fades in the same test
    // still find 0.25 as the current value.
    if (FakeChr* c = C(id)) c->fadeIn = in, c->fadeSeconds = seconds, c->fadeFrom = from;
  }
  tl_float32 GetChrAlpha(tl_int32 id) override { return C(id) ? C(id)->alpha : 1.0f; }
  bool GetActPntMask(tl_int32 id, tl_uint8* mask) override {
    FakeChr* c = C(id);
    if (c) *mask = c->actPntMask;
    return c != nullptr;
  }
  void SetActPntMask(tl_int32 id, tl_uint8 mask) override {
    if (FakeChr* c = C(id)) c->actPntMask = mask;
  }
  bool HasAiThink(tl_int32 id) override { return C(id) && C(id)->hasThink; }
  // Kind 0 writes the forced target and other kinds the offered one. Without a think nothing is
  // stored and the call fails, even though the character exists.
  bool SetAiTarget(tl_int32 id, tl_int32 kind, tl_int32 handle) override {
    FakeChr* c = C(id);
    if (!c || !c->hasThink) return false;
    (kind == 0 ? c->forcedTarget : c->offeredTarget) = handle;
    // Offering nobody also drops the forced target, which is why ChangeTarget with 0 clears what
    // ForceChangeTarget had set.
    if (kind == 1 && handle == -1) c->forcedTarget = -1;
    return true;
  }
  // Neither id nor index is checked: the caller must already know that the character exists and
  // that the index is 0..3. The same holds for the read below.
  void SetAiEventRequest(tl_int32 id, tl_int32 index, tl_float32 value) override { C(id)->requests[index] = value; }
  tl_float32 GetAiEventRequest(tl_int32 id, tl_int32 index) override { return C(id)->requests[index]; }
  // The new think id is ignored; the answer only says whether there is a think to switch.
  bool ChangeAiThink(tl_int32 id, tl_int32) override { return C(id) && C(id)->hasThink; }
  // Answers only for a character driven from the network. Callers learn from the failure that
  // there is no record to mirror into.
  bool GetNetAiRecord(tl_int32 id, NS_ZARN::EventNetAiRecord* out) override {
    FakeChr* c = C(id);
    if (!c || !c->netDriven) return false;
    *out = c->net;
    return true;
  }
  void PutNetAiRecord(tl_int32 id, const NS_ZARN::EventNetAiRecord& r) override {
    if (FakeChr* c = C(id)) c->net = r;
  }
  // A player without a ride still answers true, with a handle of -1, so callers must look at the
  // handle and not just at the result.
  bool GetRideObject(tl_int32 id, tl_int32* handle, tl_int32* poly) override {
    FakeChr* c = C(id);
    if (!c || !c->player) return false;
    *handle = c->rideHandle, *poly = c->ridePoly;
    return true;
  }
  void SetRideObject(tl_int32 id, tl_int32 handle, tl_int32 poly) override {
    if (FakeChr* c = C(id)) c->rideHandle = handle, c->ridePoly = poly;
  }
  // The twelve numbers are three rows of four with the translation in the last column, and the
  // third column is the forward direction. Here forward is (1, 0, 0), so a yaw taken from it is
  // atan2(1, 0), a quarter turn.
  bool GetChrDummyPolyMatrix(tl_int32 id, tl_int32, tl_float32 rows[12]) override {
    FakeChr* c = C(id);
    if (!c || !c->hasDummyPoly) return false;
    // Forward along +x at (7, 1, 2).
    const tl_float32 m[12] = {0, 0, 1, 7, 0, 1, 0, 1, -1, 0, 0, 2};
    std::copy(m, m + 12, rows);
    return true;
  }
  // Two fixed items count as equipped. Category and id must match together: 200 is equipped under
  // 0x40000000 and not under another category.
  bool IsEquipped(tl_uint32 category, tl_int32 itemId) override {
    return (category == 0 && itemId == 100000) || (category == 0x40000000u && itemId == 200);
  }
  // The last argument is ignored. An entry whose count has dropped to 0 no longer counts as held.
  bool HasItem(tl_uint32 category, tl_int32 itemId, bool) override {
    for (const auto& e : inventory)
      if (e.category == category && e.id == itemId && e.count > 0) return true;
    return false;
  }
  // Takes one unit and leaves the entry in place even at 0. The order and indices seen through
  // GetGoodsEntry therefore do not shift after a removal.
  bool RemoveInventoryUnit(tl_uint32 category, tl_int32 itemId) override {
    for (auto& e : inventory)
      if (e.category == category && e.id == itemId && e.count > 0) return --e.count, true;
    return false;
  }
  // The index runs over the goods entries alone, not over the whole inventory, so other categories
  // are skipped without leaving gaps. False past the end tells a caller walking the list to stop.
  bool GetGoodsEntry(tl_int32 index, tl_int32* id, tl_int32* count) override {
    std::vector<const Entry*> goods;
    for (const auto& e : inventory)
      if (e.category == 0x40000000u) goods.push_back(&e);
    if (index < 0 || index >= static_cast<tl_int32>(goods.size())) return false;
    *id = goods[index]->id, *count = goods[index]->count;
    return true;
  }
  bool GetGoodsRow(tl_int32 id, tl_uint8* flags, tl_int32* maxCount) override {
    const auto it = goodsRows.find(id);
    if (it == goodsRows.end()) return false;
    *flags = it->second.first, *maxCount = it->second.second;
    return true;
  }
  struct Entry {
    tl_uint32 category;
    tl_int32 id, count;
  };
  // Entry order matters, because it sets the indices that GetGoodsEntry hands out.
  std::vector<Entry> inventory;
  std::map<tl_int32, std::pair<tl_uint8, tl_int32>> goodsRows;  // flags, maximum

  std::map<tl_int32, FakeChr> chrs{{10000, {}}, {1000200, {}}, {1000201, {}}};
  FakeObj obj;
  std::vector<Cast> casts;
  std::vector<tl_int32> cameraEffects;
  std::vector<tl_uint32> deletedCameraEffects;
};

// Gives each test a fresh event manager, fake world and bound script proxy. Tests call the methods
// as Lua text through Eval or Run, then inspect the fake's fields directly.
class ActorMethodsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    NS_ZARN::CreateEventMan();
    BindProxy(proxy, scope.record);
  }
  // Runs while the world is still registered, so effects deleted along with the manager reach the
  // fake. Some tests have already destroyed the manager by then, so this second call must be
  // harmless.
  void TearDown() override { NS_ZARN::DestroyEventMan(); }
  // Results come back as text, so comparisons are against strings such as "true", "nil" or "5".
  std::string Eval(const std::string& expression) { return EvalLua(proxy, expression); }
  void Run(const std::string& text) { RunLua(proxy, text.c_str()); }
  FakeChr& enemy() { return *world.C(1000200); }

  // Declaration order matters: the world registers itself before the proxy is built, and
  // destruction runs in reverse, so the proxy goes first while the links are still in place.
  ScriptScope scope;
  FakeWorld world;
  NS_ZARN::ZarnEventProxy proxy{TLGetDefaultHeap()};
};

TEST_F(ActorMethodsTest, EventAnimationsOnCharactersAndObjects) {
  EXPECT_EQ("true", Eval("proxy:PlayAnimation(1000200, 7000)"));
  EXPECT_EQ(7000, enemy().eventAnim);
  EXPECT_EQ("true", Eval("proxy:IsEventAnim(1000200, 1)"));  // the id is not compared
  // Already in an event animation: the plain form leaves it, the forced one replaces it.
  EXPECT_EQ("true", Eval("proxy:PlayAnimation(1000200, 7001)"));
  // The plain form answered true although it started nothing; only the unchanged id reveals it.
  EXPECT_EQ(7000, enemy().eventAnim);
  Run("proxy:ForcePlayAnimation(1000200, 7001)");
  EXPECT_EQ(7001, enemy().eventAnim);
  // Two starts: 7000 and the forced 7001. The ignored plain request for 7001 never reached the
  // fake.
  EXPECT_EQ(2, enemy().eventAnimStarts);
  Run("proxy:StopLoopAnimation(1000200)");
  EXPECT_EQ("false", Eval("proxy:IsEventAnim(1000200, 7001)"));
  // The stay-cancel and loop forms.
  Run("proxy:PlayAnimationStayCancel(1000200, 7002)");
  // The stop above freed the character, so a plain form could start 7002. Since 7002 is still
  // playing, the loop below needs its forced form.
  EXPECT_TRUE(enemy().stayCancel);
  EXPECT_FALSE(enemy().eventLoop);
  Run("proxy:ForcePlayLoopAnimation(1000200, 7003)");
  EXPECT_TRUE(enemy().eventLoop);
  EXPECT_FALSE(enemy().stayCancel);
  // Objects: played unless already playing, forced always, ended unless already playing.
  Run("proxy:PlayAnimation(2000, 1) proxy:PlayAnimation(2000, 1)");
  // The second call found the object playing and was dropped. The forced call that follows counts
  // as start number two even with the same animation id.
  EXPECT_EQ(1, world.obj.starts);
  Run("proxy:ForcePlayAnimation(2000, 1)");
  EXPECT_EQ(2, world.obj.starts);
  EXPECT_EQ("true", Eval("proxy:IsEventAnim(2000, 1)"));
  // An object's animation id is compared, unlike a character's, because the fake reports it.
  EXPECT_EQ("false", Eval("proxy:IsEventAnim(2000, 2)"));
  Run("proxy:EndAnimation(2000, 1)");
  // Animation 1 is already playing on the object, so nothing jumps to its end; asking for 2 does,
  // since another id is current.
  EXPECT_EQ(0, world.obj.endShows);
  Run("proxy:EndAnimation(2000, 2)");
  EXPECT_EQ(1, world.obj.endShows);
  EXPECT_EQ(2, world.obj.animId);
}

TEST_F(ActorMethodsTest, EventActionCountsAndCommands) {
  // The last two numbers act as the starting count and the limit. Here the count runs 0, 1, 2, 3
  // and the action is still on at 3; the fourth addition makes 4, which is above the limit of 3.
  EXPECT_EQ("true", Eval("proxy:BeginAction(1000200, 5, 0, 3)"));
  EXPECT_EQ("1", Eval("proxy:GetEventMode(1000200)"));
  EXPECT_EQ("true", Eval("proxy:IsAction(1000200, true)"));
  EXPECT_EQ("false", Eval("proxy:IsAction(1000200, false)"));
  EXPECT_EQ("false", Eval("proxy:AddActionCount(1000200, 0)"));
  EXPECT_EQ("false", Eval("proxy:AddActionCount(1000200, 0)"));
  EXPECT_EQ("false", Eval("proxy:AddActionCount(1000200, 0)"));
  // With the count standing at the limit of 3, the query with false now holds, though the action
  // has not ended yet.
  EXPECT_EQ("true", Eval("proxy:IsAction(1000200, false)"));
  // The fourth passes the limit: the action ends.
  EXPECT_EQ("true", Eval("proxy:AddActionCount(1000200, 0)"));
  EXPECT_EQ("0", Eval("proxy:GetEventMode(1000200)"));
  // Ending an action puts the whole record back to rest, not just the mode: limit 0, first hover
  // value -0.1 and loop check -1.
  EXPECT_EQ(0, enemy().record.limit);
  EXPECT_FLOAT_EQ(-0.1f, enemy().record.hoverValues[0]);
  EXPECT_EQ(-1, enemy().record.loopCheck);
  // Counting down below 0 hands the command to word 0.
  Run("proxy:BeginAction(1000200, 2, 1, 3)");
  // The count started at 1 and is now 0, which is not yet below 0, so no command is handed over.
  // The next call takes it to -1, ends the action and stores 44.
  EXPECT_EQ("false", Eval("proxy:SubActionCount(1000200, 44)"));
  EXPECT_EQ(-1, enemy().commands[0]);
  EXPECT_EQ("true", Eval("proxy:SubActionCount(1000200, 44)"));
  EXPECT_EQ(44, enemy().commands[0]);
  EXPECT_EQ(0, enemy().record.mode);
  // ActionEnd also lets the character move again; the loop check starts once.
  Run("proxy:BeginAction(1000200, 2, 0, 1) proxy:DisableMove(1000200, true)");
  EXPECT_TRUE(enemy().moveDisable);
  Run("proxy:BeginLoopCheck(1000200)");
  // 0 means that the loop check has started, as opposed to -1 for not running; ActionEnd returns
  // it to -1.
  EXPECT_EQ(0, enemy().record.loopCheck);
  EXPECT_EQ("true", Eval("proxy:ActionEnd(1000200)"));
  EXPECT_FALSE(enemy().moveDisable);
  EXPECT_EQ(-1, enemy().record.loopCheck);
  // Command words 0..3 only.
  EXPECT_EQ("true", Eval("proxy:SetEventCommand(1000200, 9)"));
  EXPECT_EQ("true", Eval("proxy:SetEventCommandIndex(1000200, 12, 3)"));
  EXPECT_EQ("false", Eval("proxy:SetEventCommandIndex(1000200, 13, 4)"));
  EXPECT_EQ("false", Eval("proxy:SetEventCommandIndex(1000200, 13, -1)"));
  EXPECT_EQ(9, enemy().commands[0]);
  EXPECT_EQ(12, enemy().commands[3]);
  // Words 1 and 2 still hold -1, so the refused indices 4 and -1 did not spill into another word.
  EXPECT_EQ(-1, enemy().commands[1]);
  EXPECT_EQ(-1, enemy().commands[2]);
  EXPECT_EQ("true", Eval("proxy:EnableLogic(1000200, false)"));
  EXPECT_FALSE(enemy().logic);
}

TEST_F(ActorMethodsTest, TurningWithoutAnimation) {
  // The player at the origin faces +z; enemy 1000201 stands at (3, 0, 4), about 37 degrees
  // off. Within the angle nothing turns; beyond it the yaw faces the target at once.
  FakeChr& player = *world.C(10000);
  player.angles[1] = 0.5f;  // within 10 degrees of atan2(3, 4) = 0.6435
  // The answer is false in all three calls of this test, the one that turns included, so the yaw
  // is what tells them apart. Here 0.5 rad is about 8 degrees short of the target, well inside 30.
  EXPECT_EQ("false", Eval("proxy:NoAnimeTurnCharactor(10000, 1000201, 30)"));
  EXPECT_FLOAT_EQ(0.5f, player.angles[1]);
  player.angles[1] = 0.0f;
  // From yaw 0 the target is 36.87 degrees off: inside 40, so the yaw stays, but outside the 30 of
  // the next call, which sets it to 0.6435.
  EXPECT_EQ("false", Eval("proxy:NoAnimeTurnCharactor(10000, 1000201, 40)"));
  EXPECT_FLOAT_EQ(0.0f, player.angles[1]);
  EXPECT_EQ("false", Eval("proxy:NoAnimeTurnCharactor(10000, 1000201, 30)"));
  EXPECT_NEAR(0.6435f, player.angles[1], 1e-4f);
  EXPECT_EQ(0, player.eventAnimStarts);
  EXPECT_EQ(Vec4({0, 0, 0, 1}).z, player.position.z);
}

TEST_F(ActorMethodsTest, HpAndPlayerGameData) {
  FakeChr& player = *world.C(10000);
  enemy().maxHp = 101;
  // The argument is a rate of the maximum, and the fraction is dropped: 101 * 0.5 is 50.5 and
  // becomes 50.
  EXPECT_EQ("true", Eval("proxy:SetHp(1000200, 0.5)"));
  EXPECT_EQ(50, enemy().hp);
  EXPECT_EQ("50", Eval("proxy:GetHp(1000200)"));
  EXPECT_NEAR(50.0 / 101.0, std::stod(Eval("proxy:GetHpRate(1000200)")), 1e-6);
  enemy().maxHp = 300, enemy().hp = 10;
  // The argument multiplies the maximum, 300 * 2.0 = 600, and HP is filled up to the new value
  // from 10. As the fake clamps HP, this works only if the maximum is written first.
  EXPECT_EQ("true", Eval("proxy:SetMaxHp(1000200, 2.0)"));
  EXPECT_EQ(600, enemy().maxHp);
  EXPECT_EQ(600, enemy().hp);
  EXPECT_EQ(80, player.dataHp);  // a non-player leaves the player's data alone
  EXPECT_EQ(90, player.dataMaxHp);
  // A player: its game-data HP follows, held to its game-data maximum.
  player.maxHp = 200;
  EXPECT_EQ("true", Eval("proxy:SetHp(10000, 1.0)"));
  EXPECT_EQ(200, player.hp);
  // The character's own HP is 200, but its game data allows 90, so the data copy stops there.
  EXPECT_EQ(90, player.dataHp);
  // 200 * 1.5 = 300 goes into the game data as well, replacing its separate maximum of 90. Once
  // that has risen, the data HP can follow to 300.
  EXPECT_EQ("true", Eval("proxy:SetMaxHp(10000, 1.5)"));
  EXPECT_EQ(300, player.dataMaxHp);
  EXPECT_EQ(300, player.dataHp);
  EXPECT_EQ("true", Eval("proxy:IsAlive(10000)"));
  Run("proxy:SetHp(10000, 0)");
  EXPECT_EQ("false", Eval("proxy:IsAlive(10000)"));
}

TEST_F(ActorMethodsTest, SwitchesAndMasks) {
  Run("proxy:DisableMapHit(1000200, true) proxy:SetIgnoreHit(1000200, true) proxy:SetBossUnitJrHit(1000200, true)");
  // Three switches share one word: 0x400, 0x80 and 0x10 together make 0x490. Turning SetIgnoreHit
  // off takes away 0x80 alone.
  EXPECT_EQ(0x490, enemy().hitFlags);
  Run("proxy:SetIgnoreHit(1000200, false)");
  EXPECT_EQ(0x410, enemy().hitFlags);
  // False is the answer on an existing character too, so the result says nothing about whether the
  // target was found.
  EXPECT_EQ("false", Eval("proxy:SetSuperArmor(1000200, true)"));
  // Display mask: bits 0-31 the second word, 32-63 the first.
  EXPECT_EQ("true", Eval("proxy:SubDispMaskByBit(1000200, 40)"));
  EXPECT_EQ(~(1u << 8), enemy().disp[0]);
  EXPECT_EQ(0xFFFFFFFFu, enemy().disp[1]);
  EXPECT_EQ(0x2, enemy().eventFlagByte);
  Run("proxy:SubDispMaskByBit(1000200, 3)");
  EXPECT_EQ(~(1u << 3), enemy().disp[1]);
  Run("proxy:SubDispMaskByBit(1000200, 70)");  // above 63: bit 70 mod 32 of the first word
  EXPECT_EQ(~((1u << 8) | (1u << 6)), enemy().disp[0]);
  // Switching flips the given bits of the second word: 9 is bits 0 and 3, so bit 3, cleared above,
  // comes back on and bit 0 goes off. The first word is not touched.
  Run("proxy:SwitchDispMask(1000200, 9)");
  EXPECT_EQ(~(1u << 3) ^ 9u, enemy().disp[1]);
  EXPECT_EQ(~((1u << 8) | (1u << 6)), enemy().disp[0]);
  // Setting replaces both words, which is why the first one becomes 0 here while switching left it
  // alone.
  Run("proxy:SetDispMask(1000200, 5)");
  EXPECT_EQ(0u, enemy().disp[0]);
  EXPECT_EQ(5u, enemy().disp[1]);
  // Hit mask and the ragdoll's drive.
  Run("proxy:SetHitMask(1000200, 0)");
  EXPECT_EQ(0, enemy().hitMask);
  EXPECT_FALSE(enemy().ragdollDrive);
  // The hit mask is a single word, so bit 33 wraps to bit 1 and gives 2, where the display mask
  // would have moved on to its other word.
  EXPECT_EQ("true", Eval("proxy:AddHitMaskByBit(1000200, 33)"));
  EXPECT_EQ(2, enemy().hitMask);
  EXPECT_TRUE(enemy().ragdollDrive);
  // Adding bit 4 gives 18, and taking away bit 33, again bit 1, leaves 16. The switch below flips
  // 17 against that and leaves 1.
  Run("proxy:AddHitMaskByBit(1000200, 4) proxy:SubHitMaskByBit(1000200, 33)");
  EXPECT_EQ(16, enemy().hitMask);
  Run("proxy:SwitchHitMask(1000200, 17)");
  EXPECT_EQ(1, enemy().hitMask);
  Run("proxy:SubHitMask(1000200, 1)");
  EXPECT_EQ(0, enemy().hitMask);
  EXPECT_FALSE(enemy().ragdollDrive);
  // No move lock was set in this test, so the fake reports the character as idle.
  EXPECT_EQ("true", Eval("proxy:IsPlayerStay(1000200)"));
}

TEST_F(ActorMethodsTest, DistancesAnglesAndPlacement) {
  // Distance 0 against a range of 0 holds, so the limit is inclusive, as it is for exactly 5
  // below. A negative range never matches.
  EXPECT_EQ("true", Eval("proxy:IsDistance(1000200, 1000200, 0)"));
  EXPECT_EQ("true", Eval("proxy:IsDistance(2000, 2000, 0)"));
  EXPECT_EQ("true", Eval("proxy:IsDistance(10000, 1000201, 5)"));
  EXPECT_EQ("false", Eval("proxy:IsDistance(10000, 1000201, 4.9)"));
  EXPECT_EQ("false", Eval("proxy:IsDistance(10000, 1000201, -1)"));
  EXPECT_EQ("5", Eval("proxy:GetDistance(10000, 1000201)"));
  EXPECT_EQ("20", Eval("proxy:GetDistance(10000, 3000)"));  // a map point
  // An id that is neither character, object nor map point gives 0, the same number as two entities
  // at one spot, so 0 alone does not prove nearness.
  EXPECT_EQ("0", Eval("proxy:GetDistance(10000, 4444)"));
  // The player faces +z: the enemy straight ahead lies within any angle, the one 37 degrees
  // off within 80 but not 60; a yaw offset of 37 degrees brings it ahead.
  EXPECT_EQ("true", Eval("proxy:IsAngle(10000, 1000200, 10)"));
  // The angle is the full width of the cone: 80 allows 40 to either side and takes in 36.87, while
  // 60 allows only 30.
  EXPECT_EQ("true", Eval("proxy:IsAngle(10000, 1000201, 80)"));
  EXPECT_EQ("false", Eval("proxy:IsAngle(10000, 1000201, 60)"));
  EXPECT_EQ("true", Eval("proxy:IsAnglePlus(10000, 1000201, 10, 36.87)"));
  // The hover target: a map point's position and rotation, or a character's position.
  EXPECT_EQ("true", Eval("proxy:HoverMoveVal(1000200, 3000, 2.5)"));
  // The map point gives the position and also turns the character, whose yaw becomes the point's
  // 1.5. A character used as the target is checked for its position only.
  EXPECT_FLOAT_EQ(-20.0f, enemy().record.hoverPosition[2]);
  EXPECT_FLOAT_EQ(2.5f, enemy().record.hoverValues[1]);
  EXPECT_FLOAT_EQ(1.5f, enemy().angles[1]);
  EXPECT_EQ("true", Eval("proxy:HoverMoveVal(1000200, 1000201, 1.0)"));
  EXPECT_FLOAT_EQ(3.0f, enemy().record.hoverPosition[0]);
  EXPECT_EQ("false", Eval("proxy:HoverMoveVal(1000200, 4444, 1.0)"));
  // The push: within the range a velocity toward the target, beyond it a warp.
  Run("proxy:SetExVelocity(10000, 1000201, 2.0, 10.0)");
  // The direction to (3, 0, 4) is (0.6, 0, 0.8) at unit length; times the speed of 2 that makes
  // 1.2 and 1.6. The distance of 5 lies inside the range of 10, so no warp follows.
  EXPECT_FLOAT_EQ(1.2f, world.C(10000)->record.velocity[0]);
  EXPECT_FLOAT_EQ(1.6f, world.C(10000)->record.velocity[2]);
  EXPECT_EQ(0, world.C(10000)->warps);
  // The velocity was only stored, so the player is still 5 away. With a range of 1 that is too
  // far, and the player is put at the target's position.
  Run("proxy:SetExVelocity(10000, 1000201, 2.0, 1.0)");
  EXPECT_EQ(1, world.C(10000)->warps);
  EXPECT_FLOAT_EQ(4.0f, world.C(10000)->position.z);
}

TEST_F(ActorMethodsTest, SpecialEffectsAndTheirOwners) {
  EXPECT_EQ("true", Eval("proxy:SetEventSpecialEffect(1000200, 1050)"));
  ASSERT_EQ(1u, enemy().effects.size());
  // Behaviour 1050 resolves to effect 50, and without a named owner the character owns the effect
  // itself.
  EXPECT_EQ(50, enemy().effects[0].id);
  EXPECT_EQ(1000200, enemy().effects[0].owner);
  EXPECT_EQ("false", Eval("proxy:SetEventSpecialEffect(1000200, 10)"));  // no reference: adds nothing
  // The behaviour form owns the effect by the target, the _2 form by the owner.
  EXPECT_EQ("true", Eval("proxy:SetEventSpecialEffectOwner(10000, 1000200, 1060)"));
  EXPECT_EQ(1000200, enemy().effects.back().owner);
  EXPECT_EQ("true", Eval("proxy:SetEventSpecialEffectOwner_2(10000, 1000200, 70)"));
  EXPECT_EQ(10000, enemy().effects.back().owner);
  // The fake would accept effect 0, so this refusal comes from the method itself.
  EXPECT_EQ("false", Eval("proxy:SetEventSpecialEffectOwner_2(10000, 1000200, 0)"));
  enemy().refusesEffects = true;
  // The owner form asks for the rejection test and is turned away; the plain _2 form below does
  // not ask and still adds effect 80.
  EXPECT_EQ("false", Eval("proxy:SetEventSpecialEffectOwner_2(10000, 1000200, 71)"));
  EXPECT_EQ("true", Eval("proxy:SetEventSpecialEffect_2(1000200, 80)"));
  // The list now holds 50, 60, 70 and 80, so none of the failed calls left an entry behind.
  EXPECT_EQ(4u, enemy().effects.size());
  // Erasing takes the behaviour id and resolves it just as adding did, so 1050 removes effect 50.
  // The _2 form names the effect directly.
  EXPECT_EQ("true", Eval("proxy:EraseEventSpecialEffect(1000200, 1050)"));
  EXPECT_EQ("false", Eval("proxy:EraseEventSpecialEffect(1000200, 1050)"));
  EXPECT_EQ("true", Eval("proxy:EraseEventSpecialEffect_2(1000200, 80)"));
  EXPECT_EQ("false", Eval("proxy:EraseEventSpecialEffect_2(1000200, 80)"));
  EXPECT_EQ(2u, enemy().effects.size());
}

TEST_F(ActorMethodsTest, SpellsAtPointsAndTargets) {
  // At the object (5, 0, 0) from the player, the angles in degrees as radians.
  EXPECT_EQ("true", Eval("proxy:CastPointSpellPlus(10000, 2000, 77, 0, 90, 0, 1, 2, 3)"));
  ASSERT_EQ(1u, world.casts.size());
  // The three last arguments are an offset added to the place: (5, 0, 0) plus (1, 2, 3) gives (6,
  // 2, 3).
  EXPECT_FLOAT_EQ(6.0f, world.casts[0].position.x);
  EXPECT_FLOAT_EQ(2.0f, world.casts[0].position.y);
  EXPECT_FLOAT_EQ(3.0f, world.casts[0].position.z);
  EXPECT_FLOAT_EQ(1.0f, world.casts[0].position.w);
  EXPECT_NEAR(1.5707963f, world.casts[0].rotation.y, 1e-6f);
  // Without a homing argument, target and magic are both passed as -1 for none.
  EXPECT_EQ(-1, world.casts[0].target);
  EXPECT_EQ(-1, world.casts[0].magic);
  EXPECT_EQ(77, world.casts[0].behavior);
  EXPECT_EQ("true", Eval("proxy:CastPointSpell(10000, 1000201, 78, 0, 0, 0)"));
  EXPECT_FLOAT_EQ(4.0f, world.casts[1].position.z);
  // Homing: the character's handle, an object's; none for an unknown id (still cast).
  Run("proxy:CastPointSpell_Horming(10000, 1000201, 1, 0, 0, 0, 1000200)"
      " proxy:CastPointSpellPlus_Horming(10000, 1000201, 1, 0, 0, 0, 0, 0, 0, 2000)"
      " proxy:CastPointSpell_Horming(10000, 1000201, 1, 0, 0, 0, 4444)");
  // One offset cast, one plain cast and three homing casts make five; the homing cast at unknown
  // id 4444 still counts.
  ASSERT_EQ(5u, world.casts.size());
  // This is the handle of 1000200, its id plus one, and only by coincidence also the id of the
  // other enemy.
  EXPECT_EQ(1000201, world.casts[2].target);
  EXPECT_EQ(9000, world.casts[3].target);
  EXPECT_EQ(-1, world.casts[4].target);
  // An unknown place and an unknown caster both fail before anything is cast. The count of six
  // after the next successful call confirms it.
  EXPECT_EQ("false", Eval("proxy:CastPointSpell(10000, 4444, 1, 0, 0, 0)"));
  EXPECT_EQ("false", Eval("proxy:CastPointSpell(4444, 2000, 1, 0, 0, 0)"));
  // At a target: aimed 1 m above it from the source, the magic id passed.
  EXPECT_EQ("true", Eval("proxy:CastTargetSpellPlus(10000, 10000, -1, 1000200, 5, 66)"));
  ASSERT_EQ(6u, world.casts.size());
  // The target stands 10 ahead and the aim point is 1 above it, so the pitch is atan2(1, 10),
  // about 0.0997 rad.
  EXPECT_NEAR(std::atan2(1.0f, 10.0f), world.casts[5].rotation.x, 1e-6f);
  // The yaw is measured from the target back to the source. The minus on the zero matters:
  // atan2(-0, -10) is minus pi, while a plain 0 would give plus pi and fail the comparison.
  EXPECT_NEAR(std::atan2(-0.0f, -10.0f), world.casts[5].rotation.y, 1e-6f);
  EXPECT_EQ(1000201, world.casts[5].target);
  EXPECT_EQ(66, world.casts[5].magic);
}

TEST_F(ActorMethodsTest, CameraAndObjectEffects) {
  // Only the first call creates anything: slot 0 is taken when 501 arrives, and 5 and -1 are not
  // accepted as slots.
  Run("proxy:CreateCamSfx(500, 0) proxy:CreateCamSfx(501, 0) proxy:CreateCamSfx(502, 5) proxy:CreateCamSfx(503, -1)");
  EXPECT_EQ(std::vector<tl_int32>({500}), world.cameraEffects);
  Run("proxy:DeleteCamSfx(5) proxy:DeleteCamSfx(1) proxy:DeleteCamSfx(0) proxy:DeleteCamSfx(0)");
  // Of the four deletions only the first one for slot 0 finds an effect, the one with handle 1;
  // the repeat finds the slot empty.
  EXPECT_EQ(std::vector<tl_uint32>({1}), world.deletedCameraEffects);
  Run("proxy:CreateCamSfx(504, 0)");
  // The freed slot takes a new effect, to which the fake gives handle 2.
  EXPECT_EQ(2u, world.cameraEffects.size());
  // Object effect records: none for a missing object; -1 removes every record of one.
  EXPECT_EQ("false", Eval("proxy:SetObjSfx(4444, 1, 600, false)"));
  EXPECT_EQ("true", Eval("proxy:SetObjSfx(2000, 1, 600, false)"));
  EXPECT_EQ("true", Eval("proxy:SetObjSfx(2000, 2, 601, true)"));
  // Neither record is on polygon 3, so nothing is removed and the answer is false. The answers
  // throughout say whether at least one record went.
  EXPECT_EQ("false", Eval("proxy:DeleteObjSfxDmyPlyID(2000, 3)"));
  EXPECT_EQ("true", Eval("proxy:DeleteObjSfxDmyPlyID(2000, -1)"));
  EXPECT_EQ("false", Eval("proxy:DeleteObjSfxDmyPlyID(2000, -1)"));
  EXPECT_EQ("false", Eval("proxy:DeleteObjSfxAll()"));
  Run("proxy:SetObjSfx(2000, 1, 600, false)");
  EXPECT_EQ("true", Eval("proxy:DeleteObjSfxEventID(2000)"));
  Run("proxy:SetObjSfx(2000, 1, 600, false)");
  EXPECT_EQ("true", Eval("proxy:DeleteObjSfxAll()"));
  // The camera's effects go with the manager.
  NS_ZARN::DestroyEventMan();
  // Handle 2 was still in its slot when the manager was destroyed and is deleted now; handle 1 is
  // not deleted a second time.
  EXPECT_EQ(std::vector<tl_uint32>({1, 2}), world.deletedCameraEffects);
}

TEST_F(ActorMethodsTest, EventBodies) {
  NS_ZARN::ZarnEventMan* man = NS_ZARN::ZarnEventMan::GetInstance();
  // The failed creation must not use up a slot, or the loop below could not fill every one of
  // them.
  EXPECT_EQ("false", Eval("proxy:CreateEventBody(800, 4444, 'OnBody', 100, 1.0, false)"));
  // Fills the whole table, with the damage check on for the second body only. That makes 800 and
  // 801 the pair compared below, and any further creation fails.
  for (int i = 0; i < NS_ZARN::ZarnEventMan::kEventBodyCount; ++i) {
    EXPECT_EQ("true", Eval("proxy:CreateEventBody(" + std::to_string(800 + i) + ", 1000200, 'OnBody', 100, 1.0, " +
                           (i == 1 ? "true" : "false") + ")"))
        << i;
  }
  EXPECT_EQ("false", Eval("proxy:CreateEventBody(900, 1000200, 'OnBody', 100, 1.0, false)"));
  EXPECT_EQ("false", Eval("proxy:CreateEventBodyPlus(900, 1000200, 'OnBody', 100, 1.0, 0.5, false)"));
  // The body in slot 0 carries the first id, so slots are filled from the front. The test keeps
  // this pointer and reads the later changes through it.
  NS_ZARN::EventBody* body = man->eventBodies[0].body;
  ASSERT_NE(nullptr, body);
  EXPECT_EQ(800, body->eventId);
  EXPECT_FLOAT_EQ(1.0f, body->propagationRate);
  EXPECT_FLOAT_EQ(1.0f, body->bulletRate);
  // Without the damage check the body comes back to full; with it the check starts.
  body->hp = 10;
  Run("proxy:CheckEventBody(800)");
  EXPECT_EQ(body->maxHp, body->hp);
  NS_ZARN::EventBody* checked = man->eventBodies[1].body;
  checked->hp = 10;
  Run("proxy:CheckEventBody(801)");
  // The body with the damage check keeps its lowered HP; the started death counter is the sign
  // that the call did reach it.
  EXPECT_EQ(10, checked->hp);
  EXPECT_EQ(1, checked->deathCounterEnabled);
  Run("proxy:SetEventBodyMaterialSeAndSfx(800, 11, 12) proxy:SetEventBodyBulletCorrect(800, 0.25)"
      " proxy:SetDisableDamage(800, true) proxy:SetEventBodyMaxHp(800, 250)"
      " proxy:AddEventParts(800, 1000200, 'head') proxy:AddEventParts_Ignore(800, 1000200, 'tail')"
      " proxy:AddEventParts(800, 4444, 'arm') proxy:AddEventParts(999, 1000200, 'arm')");
  EXPECT_EQ(11, body->idA);
  EXPECT_EQ(12, body->idB);
  EXPECT_FLOAT_EQ(0.25f, body->bulletRate);
  EXPECT_EQ(1, body->noDamage);
  EXPECT_EQ(250, body->baseMaxHp);
  ASSERT_NE(nullptr, body->GetPart(0));
  EXPECT_EQ("head", body->GetPart(0)->name);
  ASSERT_NE(nullptr, body->GetPart(1));
  EXPECT_EQ(1, body->GetPart(1)->ignore);
  // Only two parts exist: the one for missing character 4444 and the one for unknown body 999 were
  // both dropped.
  EXPECT_EQ(nullptr, body->GetPart(2));
  Run("proxy:MultiDoping_AllEventBody()");
  // The body's death message calls the handler registered under kind 42.
  RunLua(proxy, "dead = 0 function OnBody(p, param) dead = dead + 1 end");
  // The handler was defined only just before, after the bodies were created with its name, so the
  // name is looked up when the message arrives.
  proxy.StartEventMessage(42, 800, 1000200, 0);
  EXPECT_EQ("1", LuaGlobal(proxy, "dead"));
}

TEST_F(ActorMethodsTest, AiRequestsTargetsTeamsAndFades) {
  enemy().hasThink = true;
  // Event requests: slots 0..3 stored, another index answers true and stores nothing, and
  // reads -1.0 even with a think.
  EXPECT_EQ("true", Eval("proxy:SendEventRequest(1000200, 2, 7.5)"));
  EXPECT_EQ("true", Eval("proxy:SendEventRequest(1000200, 4, 9)"));
  EXPECT_EQ("7.5", Eval("proxy:GetEventRequest(1000200, 2)"));
  // The fake indexes its request array unchecked, so the -1 for slots 4 and -1 has to come from
  // the method before it gets there.
  EXPECT_EQ("-1", Eval("proxy:GetEventRequest(1000200, 4)"));
  EXPECT_EQ("-1", Eval("proxy:GetEventRequest(1000200, -1)"));
  // 1000201 has no think and is not network-driven yet, so the request has nowhere to go. The same
  // call succeeds in reaching a record further down.
  EXPECT_EQ("false", Eval("proxy:SendEventRequest(1000201, 2, 7.5)"));  // no think
  EXPECT_EQ("-1", Eval("proxy:GetEventRequest(1000201, 2)"));
  // Targets: a character's handle forced or offered; 0 clears the forced target either way.
  EXPECT_EQ("true", Eval("proxy:ForceChangeTarget(1000200, 10000)"));
  // The handle of the player, its id plus one, is stored and not the id.
  EXPECT_EQ(10001, enemy().forcedTarget);
  EXPECT_EQ("true", Eval("proxy:ForceChangeTarget(1000200, 0)"));
  EXPECT_EQ(-1, enemy().forcedTarget);
  Run("proxy:ForceChangeTarget(1000200, 10000)");
  // The forced target was set again just before, so the -1 that follows can only come from this
  // call.
  EXPECT_EQ("true", Eval("proxy:ChangeTarget(1000200, 0)"));
  EXPECT_EQ(-1, enemy().forcedTarget);
  EXPECT_EQ("true", Eval("proxy:ChangeTarget(1000200, 1000201)"));
  EXPECT_EQ(1000202, enemy().offeredTarget);
  EXPECT_EQ("false", Eval("proxy:ForceChangeTarget(1000200, 4444)"));
  // A character driven from the network mirrors the requests into its AI record.
  FakeChr& other = *world.C(1000201);
  other.netDriven = true;
  EXPECT_EQ("false", Eval("proxy:ChangeThink(1000201, -3)"));
  EXPECT_EQ("false", Eval("proxy:ChangeThink(1000201, 12)"));  // no think to switch
  // The answer was false as there is no think to switch, yet the id still went into the network
  // record. A failed result therefore does not mean that nothing was stored.
  EXPECT_EQ(12, other.net.thinkId);
  Run("proxy:SendEventRequest(1000201, 1, 3.0) proxy:ForceChangeTarget(1000201, 0) proxy:ResetThink(1000201)"
      " proxy:DisableInterupt(1000201, true) proxy:SetEventTarget(1000201, 10000)");
  EXPECT_FLOAT_EQ(3.0f, other.net.requests[1]);
  EXPECT_EQ(1, other.net.targetCleared);
  EXPECT_EQ(1, other.net.resetThink);
  EXPECT_EQ(1, other.net.interruptDisabled);
  EXPECT_EQ(10001, other.net.eventTarget);
  // There is still no think, so the 3 is read back from the network record.
  EXPECT_EQ("3", Eval("proxy:GetEventRequest(1000201, 1)"));
  // Teams: CHR_TYPE 3 changes nothing; TEAM_TYPE 5 keeps its team, the search still reset.
  enemy().chrType = 3;
  Run("proxy:SetTeamType(1000200, 7)");
  EXPECT_EQ(1, enemy().teamType);
  // With this character type the call stops before the search reset too, unlike the case below,
  // where only the team is kept.
  EXPECT_EQ(0, enemy().searchResets);
  enemy().chrType = 14;  // above 13 counts as 14: not special
  enemy().teamType = 5;
  Run("proxy:SetTeamType(1000200, 7)");
  EXPECT_EQ(5, enemy().teamType);
  EXPECT_EQ(1, enemy().searchResets);
  enemy().teamType = 1;
  Run("proxy:SetTeamTypePlus(1000200, 7, false)");
  EXPECT_EQ(7, enemy().teamType);
  // The last argument of false suppresses the search reset: the count stays at 1 although the team
  // changed to 7.
  EXPECT_EQ(1, enemy().searchResets);
  // Fades: a start alpha outside 0..1 keeps the current alpha.
  Run("proxy:ChrFadeIn(1000200, 2.0, 1.5)");
  EXPECT_TRUE(enemy().fadeIn);
  // A start of 1.5 lies outside 0..1, so the current 0.25 is passed on, whereas the 0.75 of the
  // next fade is used as given.
  EXPECT_FLOAT_EQ(0.25f, enemy().fadeFrom);
  Run("proxy:ChrFadeOut(1000200, 1.0, 0.75)");
  EXPECT_FALSE(enemy().fadeIn);
  EXPECT_FLOAT_EQ(0.75f, enemy().fadeFrom);
  Run("proxy:ChrFadeIn(1000200, 1.0, 0/0)");
  // NaN is neither below 0 nor above 1, so two plain comparisons would let it through; it must be
  // treated as out of range like 1.5.
  EXPECT_FLOAT_EQ(0.25f, enemy().fadeFrom);
  // Dead modes: the second only while alive.
  Run("proxy:SetDeadMode2(1000200, true)");
  EXPECT_TRUE(enemy().flags[NS_ZARN::EventChrFlag::kNoDamage]);
  enemy().hp = 0;
  Run("proxy:SetDeadMode2(1000200, false)");
  // This flag was raised by the first call, when the character had HP. At 0 HP the call with false
  // leaves it as it is.
  EXPECT_TRUE(enemy().flags[NS_ZARN::EventChrFlag::kNoDead]);
  // Facing a target: the yaw from it plus half a turn, wrapped.
  Run("proxy:SetAngleFoward(10000, 1000201)");
  // The yaw toward the target is 0.6435; half a turn added and wrapped gives about -2.498, so the
  // player faces away from 1000201.
  EXPECT_NEAR(std::atan2(0.6f, 0.8f) - 3.14159265f, world.C(10000)->angles[1], 1e-5f);
  EXPECT_FLOAT_EQ(1.0f, world.C(10000)->angles[3]);
}

TEST_F(ActorMethodsTest, PoseEquipmentAndInventory) {
  // Action points 220..227 only.
  Run("proxy:SetLockActPntInvalidateMask(1000200, 219, true) proxy:SetLockActPntInvalidateMask(1000200, 228, true)");
  // 219 and 228 are the neighbours just outside the range and set no bit, not even a wrapped one.
  EXPECT_EQ(0, enemy().actPntMask);
  Run("proxy:SetLockActPntInvalidateMask(1000200, 227, true) proxy:SetLockActPntInvalidateMask(1000200, 220, true)");
  // The bit is the point minus 220: 227 gives 0x80 and 220 gives 0x01.
  EXPECT_EQ(0x81, enemy().actPntMask);
  Run("proxy:SetLockActPntInvalidateMask(1000200, 220, false)");
  EXPECT_EQ(0x80, enemy().actPntMask);
  // Equipment categories.
  EXPECT_EQ("true", Eval("proxy:IsEquip(0, 100000)"));
  EXPECT_EQ("true", Eval("proxy:IsEquip(0x40000000, 200)"));
  EXPECT_EQ("false", Eval("proxy:IsEquip(0x80000000, 200)"));
  EXPECT_EQ("false", Eval("proxy:IsEquip(0x30000000, 200)"));
  // One unit goes, however many are held.
  world.inventory = {{0x40000000u, 200, 3}, {0x40000000u, 201, 1}, {0x40000000u, 202, 5}};
  EXPECT_EQ("true", Eval("proxy:IsInventoryEquip(0x40000000, 200)"));
  EXPECT_EQ("true", Eval("proxy:RemoveInventoryEquip(0x40000000, 200)"));
  EXPECT_EQ(2, world.inventory[0].count);
  EXPECT_EQ("false", Eval("proxy:RemoveInventoryEquip(0x40000000, 999)"));
  // Supplies: a row maximum below 1 counts as 99; bit 7 always.
  world.goodsRows = {{200, {0x01, 2}}, {201, {0x40, 0}}, {202, {0x01, 0}}};
  // 200 is at its maximum of 2 and 201 lacks both deciding bits. Only 202 qualifies, with 5 held
  // against a maximum of 0 that counts as 99; raising it to 99 below removes the last candidate.
  EXPECT_EQ("true", Eval("proxy:HasSuppleItem()"));
  world.inventory[2].count = 99;
  EXPECT_EQ("false", Eval("proxy:HasSuppleItem()"));
  world.goodsRows[201] = {0xC0, 0};
  // 201 now has bit 7 and counts regardless of amount, although 200 and 202 are still full.
  EXPECT_EQ("true", Eval("proxy:HasSuppleItem()"));
  EXPECT_EQ("201", Eval("proxy:GetTravelItemParamId()"));
  // A ride object is replaced only when there is one.
  FakeChr& player = *world.C(10000);
  Run("proxy:SetSyncRideObjInfo(10000, 2000, 4)");
  // The player had no ride, so the request was dropped instead of creating one; with 55 in place
  // the same call stores the object's handle.
  EXPECT_EQ(-1, player.rideHandle);
  player.rideHandle = 55;
  Run("proxy:SetSyncRideObjInfo(10000, 2000, 4)");
  EXPECT_EQ(9000, player.rideHandle);
  EXPECT_EQ(4, player.ridePoly);
  Run("proxy:ResetSyncRideObjInfo(10000)");
  EXPECT_EQ(-1, player.rideHandle);
  // Two and three arguments: the position and angles copied, or placed at the polygon.
  world.C(1000201)->angles[1] = 0.3f;
  EXPECT_EQ("true", Eval("proxy:CharactorCopyPosAng(1000201, 1000200)"));
  EXPECT_FLOAT_EQ(4.0f, enemy().position.z);
  EXPECT_FLOAT_EQ(0.3f, enemy().angles[1]);
  // The polygon is looked up on the source, which has none yet, so the target keeps its earlier
  // copy.
  EXPECT_EQ("false", Eval("proxy:CharactorCopyPosAng(1000201, 3, 1000200)"));  // no polygon
  world.C(1000201)->hasDummyPoly = true;
  EXPECT_EQ("true", Eval("proxy:CharactorCopyPosAng(1000201, 3, 1000200)"));
  EXPECT_FLOAT_EQ(7.0f, enemy().position.x);
  EXPECT_FLOAT_EQ(2.0f, enemy().position.z);
  // The yaw comes from the polygon's forward direction along +x, a quarter turn, and the pitch is
  // 0.
  EXPECT_NEAR(1.5707963f, enemy().angles[1], 1e-6f);
  EXPECT_FLOAT_EQ(0.0f, enemy().angles[0]);
  // Flags by name.
  Run("proxy:SetDisableGravity(1000200, true) proxy:EnableInvincible(1000200, true)"
      " proxy:ForceSetOmissionLevel(1000200, true, 3)");
  EXPECT_TRUE(enemy().flags[NS_ZARN::EventChrFlag::kNoGravity]);
  EXPECT_TRUE(enemy().flags[NS_ZARN::EventChrFlag::kInvincible]);
  EXPECT_TRUE(enemy().flags[NS_ZARN::EventChrFlag::kOmissionLock]);
  EXPECT_EQ(3, enemy().omissionLevel);
}

// Every method of these families with a missing target answers its failure value and
// changes nothing; so does every one needing the event manager while there is none; and
// out-of-range or NaN numbers on a real target crash nothing.
struct FailureRow {
  // A printf format that must hold exactly one %d. The other arguments name entities that exist,
  // so the tested id is the only missing one; in a few rows that id is an event body or a slot.
  const char* call;  // %d: the entity id
  // Written as Eval returns it. For some rows the answer for a missing target is "true", as with
  // PlayAnimation.
  const char* failure;
  bool needsEventMan;  // false: the row acts without the event manager
};

// A new row is picked up by both tests below. Mark it false in the last column if the method works
// without the manager, or the second pass would run it on a real enemy and see the change.
const FailureRow kFailureRows[] = {
    {"PlayAnimation(%d, 1)", "true", true}, {"ForcePlayAnimation(%d, 1)", "nil", true},
    {"PlayAnimationStayCancel(%d, 1)", "true", true}, {"ForcePlayAnimationStayCancel(%d, 1)", "nil", true},
    {"PlayLoopAnimation(%d, 1)", "true", true}, {"ForcePlayLoopAnimation(%d, 1)", "nil", true},
    {"IsEventAnim(%d, 1)", "false", true}, {"EndAnimation(%d, 1)", "nil", true},
    {"StopLoopAnimation(%d)", "nil", true}, {"EnableLogic(%d, true)", "true", true},
    {"EnableAction(%d, 1, true)", "nil", true}, {"BeginAction(%d, 1, 0, 1)", "false", true},
    {"ActionEnd(%d)", "false", true}, {"GetEventMode(%d)", "0", true},
    {"IsAction(%d, true)", "false", true}, {"AddActionCount(%d, 0)", "false", true},
    {"SubActionCount(%d, 0)", "false", true}, {"BeginLoopCheck(%d)", "nil", false},
    {"SetEventCommand(%d, 1)", "false", true}, {"SetEventCommandIndex(%d, 1, 0)", "false", true},
    {"NoAnimeTurnCharactor(%d, 10000, 0)", "false", true}, {"GetHp(%d)", "-1", true},
    {"GetHpRate(%d)", "0", false}, {"SetHp(%d, 1)", "false", true},
    {"SetMaxHp(%d, 1)", "false", true}, {"IsAlive(%d)", "false", true},
    {"DisableMove(%d, true)", "true", true}, {"DisableMapHit(%d, true)", "true", true},
    {"SetIgnoreHit(%d, true)", "nil", true}, {"SetBossUnitJrHit(%d, true)", "nil", true},
    {"SetSuperArmor(%d, true)", "false", true}, {"SetDispMask(%d, 1)", "false", true},
    {"SwitchDispMask(%d, 1)", "false", true}, {"SubDispMaskByBit(%d, 1)", "false", true},
    {"SetHitMask(%d, 1)", "false", true}, {"SwitchHitMask(%d, 1)", "false", true},
    {"SubHitMask(%d, 1)", "false", true}, {"AddHitMaskByBit(%d, 1)", "false", true},
    {"SubHitMaskByBit(%d, 1)", "false", true}, {"IsPlayerStay(%d)", "false", true},
    {"IsDistance(%d, 10000, 100)", "false", true}, {"GetDistance(%d, 10000)", "0", true},
    {"IsAngle(%d, 10000, 360)", "false", true}, {"IsAnglePlus(%d, 10000, 360, 0)", "false", true},
    {"HoverMoveVal(%d, 10000, 1)", "false", true}, {"HoverMoveValDmy(%d, 2000, 1, 1)", "false", true},
    {"SetExVelocity(%d, 10000, 1, 1)", "nil", false}, {"SetEventSpecialEffect(%d, 1050)", "false", true},
    {"SetEventSpecialEffectOwner(%d, 10000, 1050)", "false", true},
    {"EraseEventSpecialEffect(%d, 1050)", "false", true}, {"SetEventSpecialEffect_2(%d, 50)", "false", true},
    {"SetEventSpecialEffectOwner_2(%d, 10000, 50)", "false", true},
    {"EraseEventSpecialEffect_2(%d, 50)", "false", true},
    {"CastPointSpell(%d, 2000, 1, 0, 0, 0)", "false", true},
    {"CastPointSpellPlus(%d, 2000, 1, 0, 0, 0, 1, 1, 1)", "false", true},
    {"CastPointSpell_Horming(%d, 2000, 1, 0, 0, 0, 10000)", "false", true},
    {"CastPointSpellPlus_Horming(%d, 2000, 1, 0, 0, 0, 1, 1, 1, 10000)", "false", true},
    {"CastTargetSpell(%d, 10000, -1, 10000, 1)", "false", true},
    {"CastTargetSpellPlus(%d, 10000, -1, 10000, 1, 1)", "false", true},
    {"CreateSfx(%d, 1)", "nil", true}, {"CreateSfx_DummyPoly(%d, 1, 1)", "nil", true},
    {"CreateCamSfx(1, %d)", "nil", true}, {"DeleteCamSfx(%d)", "nil", true},
    {"SetObjSfx(%d, 1, 1, false)", "false", true}, {"DeleteObjSfxDmyPlyID(%d, -1)", "false", true},
    {"DeleteObjSfxEventID(%d)", "false", true},
    {"CreateDamage_NoCollision(1, %d, 10000, 0, 0, 0)", "nil", false},
    {"AddRumble(1, %d, -1, 1, 2)", "nil", false},
    {"CreateEventBody(1, %d, 'h', 10, 1, false)", "false", true},
    {"CreateEventBodyPlus(1, %d, 'h', 10, 1, 1, false)", "false", true},
    {"SetEventBodyMaterialSeAndSfx(%d, 1, 1)", "nil", true}, {"SetEventBodyBulletCorrect(%d, 1)", "nil", true},
    {"SetEventBodyMaxHp(%d, 1)", "nil", true}, {"AddEventParts(%d, 10000, 'p')", "nil", true},
    {"AddEventParts_Ignore(%d, 10000, 'p')", "nil", true}, {"CheckEventBody(%d)", "nil", true},
    {"SetDisableDamage(%d, true)", "nil", true},
    {"ChrDisableUpDate(%d, true)", "nil", true}, {"SetAlive(%d, 1)", "nil", true},
    {"ChangeThink(%d, 1)", "false", true}, {"ForceChangeTarget(%d, 10000)", "false", true},
    {"ChangeTarget(%d, 10000)", "false", true}, {"ClearTarget(%d)", "false", true},
    {"SetMovePoint(%d, 10000, 1)", "false", true}, {"SetEventTarget(%d, 10000)", "false", true},
    {"GetTargetChrID(%d)", "-1", true}, {"AddEventGoal(%d, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0)", "false", true},
    {"IsProcessEventGoal(%d)", "false", true}, {"GetEventGoalState(%d)", "-1", true},
    {"DisableInterupt(%d, true)", "false", true}, {"SendEventRequest(%d, 0, 1)", "false", true},
    {"GetEventRequest(%d, 0)", "-1", true}, {"ResetThink(%d)", "false", true},
    {"SetInsideBattleArea(%d, true)", "false", true}, {"ChangeWander(%d)", "false", true},
    {"SetDisable(%d, true)", "false", true}, {"SetAngleFoward(%d, 10000)", "nil", true},
    {"ForceDead(%d)", "nil", true}, {"OpeningDead(%d, true)", "nil", true},
    {"OpeningDeadPlus(%d, true, true, true)", "nil", true}, {"SetEventMovePointType(%d, 1)", "false", true},
    {"AddCustomRoutePoint(%d, 1)", "nil", true}, {"SetDefaultRoutePoint(%d)", "nil", true},
    {"SetTeamType(%d, 1)", "nil", true}, {"SetTeamTypePlus(%d, 1, true)", "nil", true},
    {"SetTeamTypeDefault(%d)", "nil", true}, {"SetDeadMode(%d, true)", "nil", false},
    {"SetDeadMode2(%d, true)", "nil", false}, {"IsDisable(%d)", "false", true},
    {"ChrFadeIn(%d, 1, 0.5)", "nil", false}, {"ChrFadeOut(%d, 1, 0.5)", "nil", false},
    {"SetDisableGravity(%d, true)", "nil", true}, {"EnableHide(%d, true)", "nil", true},
    {"DisableDamage(%d, true)", "nil", true}, {"EnableInvincible(%d, true)", "nil", true},
    {"ChangeInitPosAng(%d, 3000)", "nil", true}, {"SetDrawGroup(%d, 1)", "nil", true},
    {"SetHitInfo(%d, 1)", "nil", true}, {"ForceSetOmissionLevel(%d, true, 1)", "nil", true},
    {"ForceUpdateNextFrame(%d)", "nil", true}, {"SetDisableBackread_forEvent(%d, true)", "nil", true},
    {"SetAlwayEnableBackread_forEvent(%d, true)", "nil", false}, {"DisableCollection(%d, true)", "nil", true},
    {"DisableHpGauge(%d, true)", "nil", true}, {"SetSpStayAndDamageAnimId(%d, 1, 2)", "nil", true},
    {"SetSpStayAndDamageAnimIdPlus(%d, 1, 2, 3)", "nil", true},
    {"SetLockActPntInvalidateMask(%d, 220, true)", "nil", false}, {"CharacterAllAttachSys(%d)", "false", false},
    {"SetNoNetSync(%d, true)", "nil", false}, {"ChrResetRequest(%d)", "nil", false},
    {"ChrResetAnimation(%d)", "nil", false}, {"PlayerChrResetAnimation_RemoOnly(%d)", "nil", false},
    {"SetAlwaysDrawForEvent(%d, true)", "nil", false}, {"SetSyncRideObjInfo(%d, 2000, 1)", "nil", false},
    {"ResetSyncRideObjInfo(%d)", "nil", false}, {"SetCompletelyNoMove(%d, true)", "nil", false},
    {"GetFloorMaterial(%d)", "-1", false}, {"IsLand(%d)", "false", false}, {"IsFireDead(%d)", "false", false},
    {"SetDisableWeakDamageAnim(%d, true)", "nil", false}, {"SetDisableWeakDamageAnim_light(%d, true)", "nil", false},
    {"SetFootIKInterpolateType(%d, 1, 2)", "nil", true}, {"CharactorCopyPosAng(%d, 10000)", "false", true},
    {"CharactorCopyPosAng(10000, 1, %d)", "false", false}, {"IsAppearancePlayer(%d)", "false", false},
};

std::string CallOf(const FailureRow& row, tl_int32 id) {
  // Roomy enough for the longest row with a seven-digit id; a longer call would be cut off by
  // snprintf and reach Lua as broken text.
  char text[160];
  std::snprintf(text, sizeof text, row.call, id);
  return std::string("proxy:") + text;
}

TEST_F(ActorMethodsTest, FailureValuesWithoutTargetOrEventManager) {
  // A full copy taken before any call. The check below compares a selection of its fields, so a
  // method changing some other field needs that field added there.
  const std::map<tl_int32, FakeChr> before = world.chrs;
  // Compares all three characters, not just the target, because many rows name the player as the
  // second entity and must not alter it either.
  auto unchanged = [&] {
    for (const auto& [id, c] : before) {
      const FakeChr& now = world.chrs.at(id);
      if (now.flags != c.flags || now.teamType != c.teamType || now.actPntMask != c.actPntMask ||
          now.fadeFrom != c.fadeFrom || now.rideHandle != c.rideHandle || now.position.x != c.position.x ||
          now.angles[1] != c.angles[1])
        return false;
      if (now.hp != c.hp || now.eventAnim != c.eventAnim || now.record.mode != c.record.mode ||
          now.hitMask != c.hitMask || now.disp[0] != c.disp[0] || now.effects.size() != c.effects.size() ||
          now.commands[0] != c.commands[0] || now.warps != c.warps || now.hitFlags != c.hitFlags)
        return false;
    }
    return world.obj.starts == 0 && world.obj.endShows == 0;
  };
  // None of these is an entity. 10001 is, however, the fake's handle for the player, so a method
  // mixing up ids and handles would show here.
  for (const tl_int32 missing : {-1, 4444, 10001, 14096}) {
    for (const FailureRow& row : kFailureRows) {
      const std::string call = CallOf(row, missing);
      EXPECT_EQ(row.failure, Eval(call)) << call;
      EXPECT_TRUE(unchanged()) << call;
    }
  }
  NS_ZARN::DestroyEventMan();
  for (const FailureRow& row : kFailureRows) {
    // These rows do their work without the manager, so on the real enemy they would succeed and
    // change the world.
    if (!row.needsEventMan) continue;
    const std::string call = CallOf(row, 1000200);
    // Rows that answer "true" for a missing target answer "false" once the manager is gone; the
    // other rows keep their failure value.
    const std::string failure = std::string(row.failure) == "true" ? "false" : row.failure;
    EXPECT_EQ(failure, Eval(call)) << call;
    EXPECT_TRUE(unchanged()) << call;
  }
}

TEST_F(ActorMethodsTest, OutOfRangeAndNaNNumbersCrashNothing) {
  // NaN and both infinities, values beyond 32 bits in either direction, the largest unsigned and
  // the lowest signed 32-bit number, all as Lua text.
  const char* const numbers[] = {"0/0", "1/0", "-1/0", "2^40", "-2^40", "4294967295", "-2147483648"};
  for (const FailureRow& row : kFailureRows) {
    for (const char* n : numbers) {
      std::string call = CallOf(row, 1000200);
      // Every number argument after the entity becomes the odd one.
      std::string odd;
      for (size_t i = 0; i < call.size(); ++i) {
        // A number counts only after a space or a minus. The entity id follows the opening bracket
        // and the 2 of a _2 name follows an underscore, so both survive: "SetTeamTypePlus(1000200,
        // 1, true)" becomes "SetTeamTypePlus(1000200, 0/0, true)".
        const bool digitRun = std::isdigit(static_cast<unsigned char>(call[i])) && i > 0 &&
                              (call[i - 1] == ' ' || call[i - 1] == '-');
        if (digitRun) {
          size_t j = i;
          while (j < call.size() && (std::isdigit(static_cast<unsigned char>(call[j])) || call[j] == '.')) ++j;
          // The minus was already copied and has to go: with "-2^40" put behind it the text would
          // hold two dashes, which start a comment in Lua.
          if (call[i - 1] == '-') odd.pop_back();  // the odd number replaces the signed one
          odd += n;
          // Steps back by one because the loop's own increment then lands on the first character
          // after the number.
          i = j - 1;
        } else {
          odd += call[i];
        }
      }
      // pcall turns a script error into false, so a failing call is reported with its text and the
      // loop goes on. The enemy is not reset between calls, so each one meets whatever state the
      // earlier ones left.
      RunLua(proxy, ("__ok = pcall(function() return " + odd + " end)").c_str());
      EXPECT_EQ("true", LuaGlobal(proxy, "__ok")) << odd;
    }
  }
  // Mask bit numbers wrap within their words.
  EXPECT_EQ("true", Eval("proxy:AddHitMaskByBit(1000200, 4294967295)"));
  EXPECT_EQ("true", Eval("proxy:SubDispMaskByBit(1000200, 4294967295)"));
  EXPECT_EQ("true", Eval("proxy:SetHp(1000200, 0/0)"));
  // A NaN rate is accepted and ends as 0 HP, not as an arbitrary integer from converting NaN.
  EXPECT_EQ(0, enemy().hp);
}

}  // namespace
}  // namespace eventtest
