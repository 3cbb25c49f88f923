// The character attach slot kinds over a recording effects and sound layer and a model
// whose dummy polygons a test sets: requested effects and their hand-over, the body
// sound, burns, camouflage, action points and the fade and body effect slots.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Game/Chr/ChrAttachLinks.h"
#include "Source/Game/Chr/ChrAttachSlots.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/WorldChrEntry.h"
#include "Source/Game/Chr/WorldChrManDbgImp.h"
#include "Source/Game/Rule/SpecialEffect.h"
#include <cstring>

namespace chrtest {

using namespace NS_ZARN;

namespace {

constexpr tl_float32 kSlotDt = 1.0f / 30.0f;

// Effects and sounds as the slots leave them: an instance lives until deleted or, once it
// stopped emitting, until a test finishes it; a dead instance may hand over to a fallback.
class AttachFakeFx : public AttachFxBackend {
 public:
  // A handle is the index of its entry in effects. Entries are marked dead but not erased, so
  // handles stay valid and a test can still inspect an effect after its deletion. A scale of -1
  // shows that no scale was ever set.
  struct Effect {
    tl_int32 id = -1;
    bool alive = true, stopped = false, deleted = false, tree = false, visible = true;
    tl_float32 scale = -1.0f;
    AttachMatrix at;
    // Handle that ResolveEffect moves on to once this effect is dead; -1 ends the chain.
    tl_int32 fallback = -1;
  };
  struct Sound {
    tl_int32 type = -1, id = -1;
    tl_float32 pos[3] = {};
    bool stopped = false, released = false;
    tl_int32 moves = 0;
  };
  std::vector<Effect> effects;
  std::vector<Sound> sounds;
  std::vector<tl_int32> refused;  // effect ids that fail to spawn

  tl_int32 SpawnEffect(tl_int32 id, const AttachMatrix& at) override {
    for (tl_int32 r : refused) {
      if (r == id) return -1;
    }
    if (id < 0) return -1;
    Effect e;
    e.id = id, e.at = at;
    effects.push_back(e);
    return static_cast<tl_int32>(effects.size()) - 1;
  }
  // Walks from a dead effect to its fallback until it meets a live one or leaves the valid range.
  // A dead effect 0 with fallback -1 leaves the loop with h at -1, so the caller learns that
  // nothing is left to follow.
  tl_int32 ResolveEffect(tl_int32 h) override {
    while (h >= 0 && h < static_cast<tl_int32>(effects.size()) && !effects[h].alive) h = effects[h].fallback;
    return h >= 0 && h < static_cast<tl_int32>(effects.size()) ? h : -1;
  }
  void SetEffectTransform(tl_int32 h, const AttachMatrix& at) override { effects[h].at = at; }
  void SetEffectVisible(tl_int32 h, bool v) override { effects[h].visible = v; }
  void SetEffectScale(tl_int32 h, tl_float32 s) override { effects[h].scale = s; }
  // Leaves alive set. A slot waiting for the effect to run out therefore keeps waiting until the
  // test clears alive by hand.
  void StopEmission(tl_int32 h) override { effects[h].stopped = true; }
  void DeleteInstance(tl_int32 h) override { effects[h].alive = false, effects[h].deleted = true; }
  // Sets tree on top of what DeleteInstance sets, so a test can tell which of the two deletions a
  // slot chose.
  void DeleteInstanceTree(tl_int32 h) override {
    effects[h].alive = false, effects[h].deleted = true, effects[h].tree = true;
  }
  // A sound is named by its type and number: a negative number names none.
  tl_int32 PlaySound(tl_int32 type, tl_int32 id, const tl_float32 p[3]) override {
    if (id < 0) return -1;
    Sound s;
    s.type = type, s.id = id;
    for (int i = 0; i < 3; ++i) s.pos[i] = p[i];
    sounds.push_back(s);
    return static_cast<tl_int32>(sounds.size()) - 1;
  }
  void StopSound(tl_int32 h) override { sounds[h].stopped = true; }
  // Each position update from a slot must be a forced one. moves counts the calls, which lets a
  // test tell a moved sound from one that was started again.
  void SetSoundPosition(tl_int32 h, const tl_float32 p[3], bool force) override {
    EXPECT_TRUE(force);
    for (int i = 0; i < 3; ++i) sounds[h].pos[i] = p[i];
    ++sounds[h].moves;
  }
  void ReleaseSoundWhenDone(tl_int32 h) override { sounds[h].released = true; }

  // Counts effects that stopped emitting as well, because only deletion or the test itself clears
  // alive. Spawned also counts the dead ones, so comparing the two reveals a respawn: Live 1 with
  // Spawned 2 means the effect was started twice.
  tl_int32 Live(tl_int32 id) const {
    tl_int32 n = 0;
    for (const Effect& e : effects) n += e.id == id && e.alive ? 1 : 0;
    return n;
  }
  tl_int32 Spawned(tl_int32 id) const {
    tl_int32 n = 0;
    for (const Effect& e : effects) n += e.id == id ? 1 : 0;
    return n;
  }
};

// Answers the slots' questions about the character from public fields that a test sets between
// updates. It owns the action points it hands out, so they can still be read after the slots that
// used them are destroyed.
class AttachFakeLinks : public ChrAttachLinks {
 public:
  std::vector<ChrDmyPoly> polys;
  tl_uint8 burnVariant = 0;
  std::map<tl_int32, tl_uint8> npc;  // empty: no NPC row
  bool hasNpc = false;
  bool hasPlayer = true;
  tl_float32 playerPos[4] = {0, 0, 0, 1};
  std::vector<ActPnt*> points;
  bool inactive = false;

  bool IsInactive(const ChrIns&) override { return inactive; }
  ~AttachFakeLinks() override {
    for (ActPnt* p : points) delete p;
  }
  void AddPoly(tl_int16 id, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 value = 0.0f) {
    ChrDmyPoly p;
    p.world = AttachMatrix::Translation(x, y, z);
    p.refId = id, p.value = value;
    polys.push_back(p);
  }
  // Returns the number of matches even when it exceeds max, but writes no more than max entries.
  // With three matches and max 2, two are written and 3 is returned, so a caller must clamp before
  // reading out.
  tl_int32 CollectDmyPolys(const ChrIns&, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) override {
    tl_int32 n = 0;
    for (const ChrDmyPoly& p : polys) {
      if (p.refId < lo || p.refId > hi) continue;
      if (n < max) out[n] = p;
      ++n;
    }
    return n;
  }
  tl_uint8 GetBurnVariant(const ChrIns&) override { return burnVariant; }
  // False means the character has no row at all. With a row, an offset the test didn't set reads
  // as 0; the count check keeps that lookup from inserting an entry into the map.
  bool GetNpcParamByte(const ChrIns&, tl_int32 offset, tl_uint8& out) override {
    if (!hasNpc) return false;
    out = npc.count(offset) ? npc[offset] : 0;
    return true;
  }
  // Fills out even when it reports that there is no player, so the return value has to be checked
  // before the position is used.
  bool GetLocalPlayerPosition(tl_float32 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = playerPos[i];
    return hasPlayer;
  }
  // The point starts with one reference and its owner's handle. The slot is expected to undo both
  // when it is destroyed, which the action point test reads back from points.
  ActPnt* AllocActPnt(tl_int32 handle) override {
    ActPnt* p = new ActPnt();
    p->owner = handle, p->refCount = 1;
    points.push_back(p);
    return p;
  }
};

class ChrSlots : public ::testing::Test {
 protected:
  // The effect layer and the links are registered before the character exists, so both are
  // available to anything its construction or the slots ask for. arg is built once here from that
  // character and reused by every Step.
  void SetUp() override {
    SetAttachFxBackend(&fx);
    SetChrAttachLinks(&links);
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
    arg = ChrAttachSys::MakeArg(*chr);
  }
  // Slots go first, while the effects, the links and the character they refer to still exist. The
  // global pointers are cleared last, since fx and links die with the fixture.
  void TearDown() override {
    sys.DestroyAllSlots();
    TLDelete(chr);
    SetChrAttachLinks(nullptr);
    SetAttachFxBackend(nullptr);
  }
  // Runs the fixture's own slot system, not the one inside the character. Slots requested through
  // chr->attachSys need that system's UpdateSlots instead.
  void Step(tl_float32 dt = kSlotDt) { sys.UpdateSlots(dt, arg); }
  // Collects slots by kind whatever their key, so it also finds those that gave up their key and
  // that FindSlot no longer returns. The cast is unchecked: T has to be the class that belongs to
  // the kind number, such as ChrSingleSfxSlot for 2.
  template <class T>
  std::vector<T*> Slots(tl_int32 kind) {
    std::vector<T*> out;
    for (AttachSysSlotBaseImpl* s = sys.head; s; s = s->next) {
      if (s->GetKind() == kind) out.push_back(static_cast<T*>(s));
    }
    return out;
  }
  // Both flags are false here: the effect is deleted rather than left to finish, and it isn't kept
  // without requests. Tests that need a soft end or a keep call Configure themselves.
  void RequestSfx(tl_int32 key, tl_int32 effect, tl_int32 dummy = 5) {
    sys.RequestSingleSfxSlot(key)->Configure(false, false, effect, -1, dummy);
  }

  AttachFakeFx fx;
  AttachFakeLinks links;
  ChrAttachSys sys;
  EnemyIns* chr = nullptr;
  CHR_ATTACHSYS_SLOT_UPDATE_ARG arg;
};

// ---- requested effects

TEST_F(ChrSlots, SingleEffectLivesWhileRequestedAndHandsOverOnAChange) {
  // The three coordinates differ so that a mixed-up axis would show: the effect must appear at Y =
  // 2, the height of this point.
  links.AddPoly(5, 1, 2, 3);
  RequestSfx(7, 100);
  Step();
  ASSERT_EQ(fx.Live(100), 1);
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 2.0f);
  RequestSfx(7, 100);
  Step();
  EXPECT_EQ(fx.Spawned(100), 1) << "the same request keeps the effect";
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u);

  // Another effect for the key: the old slot (key -1) follows until its effect is gone,
  // the new one answers the key.
  RequestSfx(7, 200);
  // Within this one update the old slot loses its key and deletes effect 100, and the new slot
  // spawns 200. The old slot itself is removed one update later, hence two slots now and one after
  // the next Step.
  Step();
  auto slots = Slots<ChrSingleSfxSlot>(2);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(fx.Live(200), 1);
  EXPECT_EQ(fx.Live(100), 0) << "a hard end deletes the old effect";
  ChrSingleSfxSlot* current = static_cast<ChrSingleSfxSlot*>(sys.FindSlot(2, 7));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->effectId, 200);
  RequestSfx(7, 200);
  Step();
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u) << "the handed-over slot ends once its effect is gone";
}

TEST_F(ChrSlots, SoftEndLetsTheOldEffectFinishWhileFollowingTheBody) {
  links.AddPoly(5, 0, 0, 0);
  // The first argument asks for a soft end: when the effect is replaced it stops emitting but
  // lives on, where the previous test saw it deleted.
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 100, -1, 5);
  Step();
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_TRUE(fx.effects[0].stopped);
  EXPECT_TRUE(fx.effects[0].alive);
  // The point moves after the hand-over, so X = 4 on effect 0 can only come from the keyless old
  // slot still updating its transform.
  links.polys[0].world = AttachMatrix::Translation(4, 0, 0);
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_FLOAT_EQ(fx.effects[0].at.X(), 4.0f) << "the finishing effect still follows its point";
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 2u);
  // Nothing in the fake finishes an effect by itself. Clearing alive plays that part, and the old
  // slot notices in the next update.
  fx.effects[0].alive = false;
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u);
}

TEST_F(ChrSlots, EffectZeroOrNoRequestHandsOverWithoutSuccessor) {
  RequestSfx(1, 100);
  Step();
  // Effect 0 counts as a request for no effect: the running one is let go, the key becomes free
  // and nothing new is spawned.
  RequestSfx(1, 0);
  Step();
  EXPECT_EQ(sys.FindSlot(2, 1), nullptr);
  EXPECT_EQ(fx.Live(100), 0);
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u) << "handed over, no successor";
  Step();
  EXPECT_TRUE(Slots<ChrSingleSfxSlot>(2).empty()) << "its effect gone, the slot ends";
  EXPECT_EQ(fx.Spawned(0), 0);

  RequestSfx(2, 100);
  Step();
  Step();  // no request
  EXPECT_EQ(fx.Live(100), 0);
  Step();
  EXPECT_TRUE(Slots<ChrSingleSfxSlot>(2).empty());
}

TEST_F(ChrSlots, KeptEffectStaysUntilTheDeathSweepDropsTheKeep) {
  // The second argument keeps the effect alive without further requests, which is why three
  // updates with a single request leave it running. With dummy -1 it spawns although the model has
  // no dummy polygons at all.
  sys.RequestSingleSfxSlot(4)->Configure(false, true, 100, -1, -1);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(fx.Live(100), 1);
  // The sweep removes the keep and not the slot. Without a request or a keep, the next update
  // deletes the effect, and the slot goes in the update after that.
  sys.SweepSlotsOnDeath();
  ASSERT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u) << "the slot survives the death sweep";
  Step();
  EXPECT_EQ(fx.Live(100), 0) << "the next update lets the effect go";
  Step();
  EXPECT_TRUE(Slots<ChrSingleSfxSlot>(2).empty());
}

TEST_F(ChrSlots, NegativeKeysSpawnOnceAndLandingDustIsOneOff) {
  // Neither request leaves a slot behind: after one update both effects have been spawned and
  // nothing follows them any more.
  sys.PlayLandingSfx();
  RequestSfx(-1, 300);
  Step();
  EXPECT_EQ(fx.Spawned(20344), 1);
  EXPECT_EQ(fx.Spawned(300), 1);
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrSlots, MultiEffectFollowsEveryInstanceAndDropsAllWhenTheCountChanges) {
  // Three polygons share id 40, and the slot spawns one effect for each of them.
  links.AddPoly(40, 0, 0, 0);
  links.AddPoly(40, 1, 0, 0);
  links.AddPoly(40, 2, 0, 0);
  auto request = [&] { sys.RequestMultiSfxSlot(9)->Configure(false, 500, 40); };
  request();
  Step();
  EXPECT_EQ(fx.Live(500), 3);
  // The count falls from 3 to 2. The slot doesn't drop just the missing one: it deletes all three
  // effects, stays under its key with effectCount 0 and ignores the points that remain.
  links.polys.pop_back();
  request();
  Step();
  EXPECT_EQ(fx.Live(500), 0);
  auto* slot = static_cast<ChrMultiSfxSlot*>(sys.FindSlot(3, 9));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->effectCount, 0) << "goes on with none";
  request();
  Step();
  EXPECT_EQ(fx.Spawned(500), 3) << "nothing respawns";
}

TEST_F(ChrSlots, TraceScalesByHalfTheDistanceAndNeedsARequestEveryFrame) {
  // Points 1 and 2 are 4 apart along Y, so the trace between them gets scale 4 / 2 = 2 and sits at
  // Y = 2. Points 1 and 3 coincide, which has to give scale 0 and not an invalid transform.
  links.AddPoly(1, 0, 0, 0);
  links.AddPoly(2, 0, 4, 0);
  links.AddPoly(3, 0, 0, 0);
  sys.RequestSingleTraceSfx(0, 70, -1, 1, 2);
  sys.RequestSingleTraceSfx(1, 71, -1, 1, 3);
  Step();
  ASSERT_EQ(fx.effects.size(), 2u);
  // Looks the effects up by id, so the test doesn't depend on which of the two slots is updated
  // first.
  const auto& apart = fx.effects[0].id == 70 ? fx.effects[0] : fx.effects[1];
  const auto& together = fx.effects[0].id == 71 ? fx.effects[0] : fx.effects[1];
  EXPECT_FLOAT_EQ(apart.scale, 2.0f);
  EXPECT_FLOAT_EQ(apart.at.Y(), 2.0f) << "at the midpoint";
  EXPECT_FLOAT_EQ(together.scale, 0.0f) << "coinciding points";
  // Only key 0 is requested again, so the slot of key 1 ends in this update and a single slot of
  // kind 14 remains.
  sys.RequestSingleTraceSfx(0, 70, -1, 1, 2);
  Step();
  EXPECT_EQ(Slots<ChrSingleTraceSfxSlot>(14).size(), 1u);
  sys.RequestSingleTraceSfx(0, 72, -1, 1, 2);  // other values: the old slot is let go
  Step();
  EXPECT_EQ(fx.Spawned(72), 1);
  EXPECT_EQ(fx.Live(70), 0);
}

TEST_F(ChrSlots, OneshotAndGoodsUseEffects) {
  ChrSingleOneshotSfxSlot* one = sys.AddSingleOneshotSfxSlot();
  // The value given to Configure isn't itself the effect id: 156 leads to effect 191.
  one->Configure(156);
  Step();
  EXPECT_EQ(fx.Spawned(191), 1);
  fx.effects[0].alive = false;
  Step();
  EXPECT_TRUE(Slots<ChrSingleOneshotSfxSlot>(13).empty());

  sys.RequestMagicGoodsUseSfx(0, 22723, -1, -1, false);
  Step();
  EXPECT_EQ(fx.Live(22723), 1);
  // The last argument deletes the running effect inside the request, which the check before the
  // next Step proves. The slot then spawns a new one in its update.
  sys.RequestMagicGoodsUseSfx(0, 22723, -1, -1, true);  // restart: deleted at once
  EXPECT_EQ(fx.Live(22723), 0);
  Step();
  EXPECT_EQ(fx.Live(22723), 1);
  Step();  // not requested: deleted, key -1
  EXPECT_EQ(fx.Live(22723), 0);
  EXPECT_EQ(sys.FindSlot(15, 0), nullptr);
}

// ---- the body sound

TEST_F(ChrSlots, SoundMovesWithTheBodyAndRestartsOnlyForAnotherSound) {
  // The two points differ in both X and Y, so the recorded position shows which of them the sound
  // took.
  links.AddPoly(10, 1, 0, 0);
  links.AddPoly(11, 0, 5, 0);
  sys.RequestSingleSe(2, 0, 300, 10);
  Step();
  ASSERT_EQ(fx.sounds.size(), 1u);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[0], 1.0f);
  sys.RequestSingleSe(2, 0, 300, 11);  // same sound at a new point: only the emitter moves
  Step();
  EXPECT_EQ(fx.sounds.size(), 1u);
  EXPECT_EQ(fx.sounds[0].moves, 1);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[1], 5.0f);
  // Another sound id can't reuse the playing sound: the old one is stopped and the new one is
  // recorded at index 1.
  sys.RequestSingleSe(2, 0, 301, 11);
  Step();
  ASSERT_EQ(fx.sounds.size(), 2u);
  EXPECT_TRUE(fx.sounds[0].stopped);
  Step();  // no request: stopped, slot gone
  EXPECT_TRUE(fx.sounds[1].stopped);
  EXPECT_EQ(sys.CountSlots(), 0);

  sys.RequestSingleSe(0, 1, -1, -1);
  Step();
  EXPECT_EQ(fx.sounds.size(), 2u) << "type 0 sound -1 plays nothing";
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrSlots, NegativeSoundKeyPlaysOncePerRequest) {
  // With a negative key the requests aren't merged, although they are identical: each plays a
  // sound. Both are released to finish on their own, so no slot remains and a further update plays
  // nothing.
  sys.RequestSingleSe(1, -1, 50, -1);
  sys.RequestSingleSe(1, -1, 50, -1);
  Step();
  ASSERT_EQ(fx.sounds.size(), 2u);
  EXPECT_TRUE(fx.sounds[0].released && fx.sounds[1].released);
  EXPECT_EQ(sys.CountSlots(), 0);
  Step();
  EXPECT_EQ(fx.sounds.size(), 2u);
}

// ---- burns

TEST_F(ChrSlots, BurnPointsIgniteByTheirDistanceFromTheHit) {
  // The points lie 0.45, 0.05 and 0.8 from the hit at the origin, deliberately not sorted by
  // distance, since the delays are stored in the order in which the polygons are collected.
  links.AddPoly(200, 0.45f, 0, 0);
  links.AddPoly(200, 0.05f, 0, 0);
  links.AddPoly(200, 0.8f, 0, 0);
  const tl_float32 hit[3] = {0, 0, 0};
  sys.StartBurn(chr, hit);
  auto* slot = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 0));
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->delayCount, 3);
  // The delay grows with the distance. At 0.05 it is the bare minimum of 1/60 s, at 0.45 another
  // 0.3 s come on top. A delay of exactly 0 doesn't mean at once but marks a point that stays
  // unlit, which is why the smallest real delay is above zero.
  EXPECT_NEAR(slot->ignitionDelays[0], 0.3f + 1.0f / 60.0f, 1e-5f);
  EXPECT_FLOAT_EQ(slot->ignitionDelays[1], 1.0f / 60.0f);
  EXPECT_EQ(slot->ignitionDelays[2], 0.0f);
  EXPECT_EQ(slot->sfxId, 800);
  EXPECT_EQ(slot->soundId, 7900);

  // Half the minimum delay per step: the near flame is due after two steps, at 1/60 s, and the 120
  // steps make up one second, well past the second flame at about 0.317 s.
  const tl_float32 dt = 1.0f / 120.0f;
  tl_float32 t = 0.0f;
  std::vector<tl_float32> lit;  // times at which the flames appeared
  for (int i = 0; i < 120 && sys.CountSlots() > 0; ++i) {
    // Effects are only ever appended, so everything beyond the old size was spawned in this step,
    // and its time of ignition is the accumulated t.
    const size_t before = fx.effects.size();
    Step(dt);
    t += dt;
    for (size_t k = before; k < fx.effects.size(); ++k) lit.push_back(t);
  }
  ASSERT_EQ(lit.size(), 2u) << "the point at 0.8 m never burns";
  EXPECT_NEAR(lit[0], 1.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(lit[1], 0.3f + 1.0f / 60.0f, dt);
  // Both flames share one sound of type 5; the slot doesn't start one per point.
  ASSERT_EQ(fx.sounds.size(), 1u);
  EXPECT_EQ(fx.sounds[0].type, 5);
  EXPECT_EQ(fx.sounds[0].id, 7900);
  for (auto& e : fx.effects) e.alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "ends once every flame has died out";
  EXPECT_TRUE(fx.sounds[0].stopped);
}

TEST_F(ChrSlots, BurnFamiliesShareHitsInAFrameAndRelightTheOldest) {
  links.AddPoly(200, 0.5f, 0, 0);
  links.burnVariant = 3;
  // The point lies at (0.5, 0, 0), so far is 0.7 away from it and near is right on it. Hitting
  // with far first shows that a later hit in the same frame can still shorten the delay to 1/60 s.
  const tl_float32 far[3] = {0.5f, 0.0f, 0.7f}, near[3] = {0.5f, 0, 0};
  sys.StartBurnSecond(chr, far);
  sys.StartBurnSecond(chr, near);
  auto slots = Slots<ChrBurnSlot>(4);
  ASSERT_EQ(slots.size(), 1u) << "two hits in a frame burn one slot";
  EXPECT_FLOAT_EQ(slots[0]->ignitionDelays[0], 1.0f / 60.0f) << "the earlier delay";
  EXPECT_EQ(slots[0]->sfxId, 883);
  EXPECT_EQ(slots[0]->soundId, 8803);
  // The update closes the frame. The next hit therefore opens a slot of its own, and after two
  // more rounds three burns run side by side.
  Step();
  sys.StartBurnSecond(chr, near);
  Step();
  sys.StartBurnSecond(chr, near);
  Step();
  ASSERT_EQ(Slots<ChrBurnSlot>(4).size(), 3u);
  // Key 10 belongs to the first slot of this burn family, which is the oldest of the three here.
  ChrBurnSlot* oldest = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 10));
  ASSERT_NE(oldest, nullptr);
  // With three burns running, the fourth hit takes over key 10: the oldest slot is left with key
  // -1 and a new slot starts under 10 with its time at zero. The old one is gone after the next
  // update, so the count stays at three.
  sys.StartBurnSecond(chr, near);
  EXPECT_EQ(oldest->GetKey(), -1) << "the fourth hit puts out the oldest burn";
  ChrBurnSlot* fresh = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 10));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldest);
  EXPECT_EQ(fresh->elapsed, 0.0f);
  Step();
  EXPECT_EQ(Slots<ChrBurnSlot>(4).size(), 3u);
}

TEST_F(ChrSlots, BurnVariantsAndModelsWithoutBurnPoints) {
  // The row byte at offset 320 together with burn variant 1 selects effect 10901, where a
  // character without a row and with variant 0 got 800 in the earlier test.
  links.hasNpc = true;
  links.npc[320] = 2;
  links.burnVariant = 1;
  const tl_float32 hit[3] = {0, 0, 0};
  sys.StartBurn(chr, hit);
  auto* slot = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 0));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->sfxId, 10901);
  EXPECT_EQ(slot->delayCount, 0);
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "no dummy polygon 200: ends in its first update";
}

TEST_F(ChrSlots, EqualBurnDistancesBurnOnlyInsideTheBeginDistance) {
  // The arguments are the distance, the begin and end distances and the longest spread in seconds.
  // With begin equal to end there is no range to spread over: 0.05 lies inside and burns after
  // 1/60 s, while 0.1, exactly on the limit, already counts as outside and gives 0.
  EXPECT_FLOAT_EQ(BurnIgnitionDelay(0.05f, 0.1f, 0.1f, 0.6f), 1.0f / 60.0f);
  EXPECT_EQ(BurnIgnitionDelay(0.1f, 0.1f, 0.1f, 0.6f), 0.0f);
  EXPECT_EQ(BurnIgnitionDelay(0.3f, 0.1f, 0.1f, 0.6f), 0.0f);
}

// ---- camouflage

TEST_F(ChrSlots, CamouflageHoldsBetweenItsDistancesAndStepsAlpha) {
  // 5 and 10 are the near and far distances. Beyond 10 the slot enters the far state and below 5
  // it leaves it; in between it keeps what it had, so a player hovering near one limit doesn't
  // make it flicker.
  auto request = [&](tl_int32 prio, tl_float32 farAlpha) { sys.SetCamouflage(prio, 5.0f, 10.0f, farAlpha, 0.5f, true); };
  // First update at 7, between the limits: the far state starts out clear and stays clear. Alpha
  // moves a single step of 0.05 from 1.0 to 0.95 and doesn't jump to its goal.
  links.playerPos[0] = 7.0f;
  request(1, 0.0f);
  Step();
  auto* slot = static_cast<ChrCamouflageSlot*>(sys.FindSlot(21, 0));
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->flags & ChrCamouflageSlot::kFar);
  EXPECT_FLOAT_EQ(slot->alpha, 0.95f);
  EXPECT_FLOAT_EQ(chr->alphaScale, 0.95f);
  EXPECT_TRUE(chr->stateFlags4 & 0x80);
  links.playerPos[0] = 11.0f;
  request(1, 0.0f);
  Step();
  EXPECT_TRUE(slot->flags & ChrCamouflageSlot::kFar);
  // Back at 7, the same distance as in the first update, but now the far flag must stay set. Only
  // the 4 further down clears it.
  links.playerPos[0] = 7.0f;
  request(1, 0.0f);
  Step();
  EXPECT_TRUE(slot->flags & ChrCamouflageSlot::kFar) << "7 m keeps the far state";
  links.playerPos[0] = 4.0f;
  request(1, 0.0f);
  Step();
  EXPECT_FALSE(slot->flags & ChrCamouflageSlot::kFar);

  // Priority 1 beats 3 whichever comes first.
  request(3, 0.2f);
  // The lower number wins. Here it arrives second and replaces the far alpha 0.2 with 0.3; in the
  // next frame it arrives first and the request with 3 is ignored.
  request(1, 0.3f);
  EXPECT_EQ(slot->priority, 1);
  EXPECT_FLOAT_EQ(slot->farAlpha, 0.3f);
  Step();
  request(1, 0.3f);
  request(3, 0.2f);
  EXPECT_FLOAT_EQ(slot->farAlpha, 0.3f);
  Step();

  // No more requests: alpha climbs 0.05 an update and the slot ends past 1.0.
  const tl_float32 a = slot->alpha;
  Step();
  EXPECT_NEAR(slot->alpha, a + 0.05f, 1e-6f);
  // At 0.05 an update even a climb from 0 to 1 takes about 20 updates, so the limit of 40 only
  // matters if the slot fails to end.
  int updates = 1;
  while (sys.CountSlots() > 0 && updates < 40) Step(), ++updates;
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_FLOAT_EQ(chr->alphaScale, 1.0f) << "drawn with factor 1.0 in its last update";
  Step();
  EXPECT_FALSE(chr->stateFlags4 & 0x80) << "held only while the slot runs";
}

// ---- action points

TEST_F(ChrSlots, ActionPointsOnePerInstanceWithTheirBitsAndValues) {
  // Two points with id 221 and one with 228. The slot creates an action point for each polygon,
  // not for each id, so it counts three.
  links.AddPoly(221, 1, 0, 0);
  links.AddPoly(221, 2, 0, 0);
  links.AddPoly(228, 3, 0, 0, 254.6f);
  links.hasNpc = true;
  // The row byte at offset 305 becomes the lock radius of the 221 points. The 228 point takes its
  // radius from the value of its polygon, because the byte at 321 isn't set here and reads as 0.
  links.npc[305] = 9;
  sys.RequestActPnt(*chr);
  auto* slot = static_cast<ChrActPntSlot*>(sys.FindSlot(16, 0));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->pointCount, 3);
  chr->hp = 10;
  Step();
  ASSERT_EQ(links.points.size(), 3u);
  EXPECT_EQ(links.points[0]->lockRadius, 9);
  EXPECT_EQ(links.points[2]->lockRadius, 255) << "254.6 rounds to 255";
  EXPECT_TRUE(links.points[0]->flags & ActPnt::kLockValid);
  EXPECT_TRUE(links.points[2]->flags & ActPnt::kSpecialValid);
  EXPECT_FLOAT_EQ(links.points[1]->position.x, 2.0f);
  EXPECT_EQ(slot->FindValidPoint(), links.points[0]);

  // The mask works per polygon id and not per point, so one bit switches off both 221 points. The
  // 228 point keeps its valid flag, yet FindValidPoint returns null, so it doesn't count there.
  chr->actPntInvalidateMask = 0x02;  // both 221 points share bit 1
  sys.RequestActPnt(*chr);
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FALSE(links.points[0]->flags & ActPnt::kLockValid);
  EXPECT_FALSE(links.points[1]->flags & ActPnt::kLockValid);
  EXPECT_TRUE(links.points[0]->flags & ActPnt::kLockSuppressed);
  EXPECT_TRUE(links.points[2]->flags & ActPnt::kSpecialValid) << "the special point is unaffected";
  EXPECT_EQ(slot->FindValidPoint(), nullptr);

  // The model losing points: only those present are read.
  links.polys.resize(1);
  Step();
  sys.DestroyAllSlots();
  // The points are owned by links, so they can be read after the slots are gone: the slot gave
  // back its reference and cleared the owner.
  EXPECT_EQ(links.points[0]->owner, -1);
  EXPECT_EQ(links.points[0]->refCount, 0);
}

TEST_F(ChrSlots, SpecialPointValueClampsAndComesFromTheRowFirst) {
  struct Case {
    tl_float32 value;
    tl_uint8 rowByte;
    tl_uint8 expect;
  };
  // Below the range -3 becomes 0, above it 300 becomes 255, and 12.4 rounds to 12. In the last
  // case the row byte 7 beats the 80 of the polygon; a row byte of 0, as in the first three,
  // leaves the choice to the polygon.
  for (const Case& c : {Case{-3.0f, 0, 0}, Case{300.0f, 0, 255}, Case{12.4f, 0, 12}, Case{80.0f, 7, 7}}) {
    links.polys.clear();
    links.AddPoly(228, 0, 0, 0, c.value);
    links.hasNpc = true;
    links.npc[321] = c.rowByte;
    // Ends the slot of the previous case, so the request creates a new action point. points keeps
    // the old ones too, which is why the check reads the last entry.
    sys.DestroyAllSlots();
    sys.RequestActPnt(*chr);
    Step();
    ASSERT_FALSE(links.points.empty());
    EXPECT_EQ(links.points.back()->lockRadius, c.expect) << c.value;
  }
}

// ---- body effects and fades

TEST_F(ChrSlots, SoulDeadKeepsOpaqueThenFadesAndInstantHidesAtOnce) {
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  // Bit 0 is the suspend bit. While it is set the slot stays, even after the fade has run out;
  // clearing it further down is what ends the slot.
  block.flags = 1;
  entry.actionFlags = &block;
  chr->entry = &entry;
  EXPECT_EQ(sys.RequestSoulDead(false), 0);
  tl_float32 t = 0.0f;
  tl_float32 firstFade = -1.0f, gone = -1.0f;
  // Small steps keep the tolerance tight: 2 * dt is under 7 ms. The 1000 steps cover about 3.3 s,
  // while the character stays opaque for 1.5 s and is gone after another 0.667 s, at about 2.17 s.
  const tl_float32 dt = 1.0f / 300.0f;
  for (int i = 0; i < 1000; ++i) {
    Step(dt);
    t += dt;
    if (firstFade < 0 && chr->alphaScale < 1.0f) firstFade = t;
    if (gone < 0 && chr->alphaScale <= 0.0f) gone = t;
  }
  EXPECT_NEAR(firstFade, 1.5f, 2 * dt);
  EXPECT_NEAR(gone - 1.5f, 0.6667f, 2 * dt);
  EXPECT_EQ(sys.RequestSoulDead(false), 0) << "the fade has run out";
  sys.DestroyAllSlots();

  // With true there is neither a hold nor a fade: alpha is 0 after a single update.
  EXPECT_EQ(sys.RequestSoulDead(true), 0);
  Step();
  EXPECT_EQ(chr->alphaScale, 0.0f);
  block.flags = 0;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "ends once the suspend bit goes";
  // entry and block are locals, while the character lives until TearDown, so the pointer has to be
  // dropped before they go out of scope.
  chr->entry = nullptr;
}

TEST_F(ChrSlots, ShineSurvivesASweepAndRespawnsItsEffect) {
  int model = 0;
  arg.model = &model;
  links.AddPoly(90, 0, 1, 0);
  sys.RequestShineTreasureSlot()->Configure(99003);
  Step();
  EXPECT_EQ(fx.Live(99003), 1);
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 1.0f);
  // The sweep deletes the effect at once but leaves the slot in place. The next update finds it
  // without an effect and spawns a second one, hence Spawned 2 with Live 1.
  sys.SweepSlots();
  EXPECT_EQ(fx.Live(99003), 0);
  EXPECT_EQ(sys.CountSlots(), 1);
  Step();
  EXPECT_EQ(fx.Live(99003), 1);
  EXPECT_EQ(fx.Spawned(99003), 2);
  // This slot needs no request per frame. It runs as long as its kOn flag is set, and clearing the
  // flag removes both slot and effect in the next update.
  static_cast<ChrShineTreasureSlot*>(sys.FindSlot(0, 0))->flags &= ~ChrShineTreasureSlot::kOn;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(fx.Live(99003), 0);
}

TEST_F(ChrSlots, ShinpanshaLivesWhileRequestedAndStatueFollowsItsPoints) {
  sys.RequestShinpanshaHara();
  Step();
  EXPECT_EQ(fx.Live(15045), 1);
  // An update without a request deletes the effect and the slot together; there is no extra update
  // for the slot as with the single effects.
  Step();
  EXPECT_EQ(fx.Live(15045), 0);
  EXPECT_EQ(sys.CountSlots(), 0);

  links.AddPoly(200, 0, 0, 0);
  links.AddPoly(200, 1, 0, 0);
  sys.RequestStatueDeadSlot()->stoneFlag = 1;
  Step();
  EXPECT_EQ(fx.Live(902), 2);
  // The number of points drops from 2 to 1. Unlike the multi effect slot, this one leaves the two
  // old effects running and adds one for the remaining point, which makes three; the sweep doesn't
  // touch them either.
  links.polys.pop_back();
  Step();
  EXPECT_EQ(fx.Live(902), 3) << "old effects left running, one new per point";
  sys.SweepSlots();
  EXPECT_EQ(fx.Live(902), 3);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

// A character that passes the shown test: drawable, its entry active and visible.
class ChrShownSlots : public ChrSlots {
 protected:
  // The base SetUp has to run first because it creates the character. The entry state and bit 0x08
  // of stateFlags are both needed: clearing that bit alone makes a foot effect vanish in the test
  // below.
  void SetUp() override {
    ChrSlots::SetUp();
    entry.state = WorldChrEntry::kStateActive;
    chr->entry = &entry;
    chr->stateFlags |= 0x08;
  }
  void TearDown() override {
    // entry is a member of this fixture, so the character has to let go of it before the base
    // class deletes the character.
    chr->entry = nullptr;
    ChrSlots::TearDown();
  }
  WorldChrEntry entry;
};

TEST_F(ChrShownSlots, FootEffectTakesTheFloorByteAndStopsFollowingOnANewFloor) {
  // The low byte of the material is added to the base: 0x34 is 52, so base 100 gives effect 152.
  chr->floorMaterial = 0x1234;
  links.AddPoly(20, 1, 0, 0);
  sys.StartFootEffect(*chr, 100, 20);
  sys.StartFootEffect(*chr, -1, 20);
  ASSERT_EQ(sys.CountSlots(), 1) << "base -1 adds no slot";
  Step();
  ASSERT_EQ(fx.effects.size(), 1u);
  EXPECT_EQ(fx.effects[0].id, 152);
  links.polys[0].world = AttachMatrix::Translation(2, 0, 0);
  Step();
  EXPECT_FLOAT_EQ(fx.effects[0].at.X(), 2.0f);
  // The low byte changes from 0x34 to 0x35 while the point moves on to X = 3. The effect was made
  // for the old floor, so it stops following and remains at X = 2 until it ends.
  chr->floorMaterial = 0x1235;
  links.polys[0].world = AttachMatrix::Translation(3, 0, 0);
  Step();
  EXPECT_FLOAT_EQ(fx.effects[0].at.X(), 2.0f) << "stays where it is";
  EXPECT_TRUE(fx.effects[0].alive) << "and plays on";
  fx.effects[0].alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);

  sys.StartFootEffect(*chr, 100, -1);
  Step();
  // Bit 0x08 is one of the conditions for being shown. Losing it removes the effect as a whole
  // tree, unlike the new floor above, which let it play on. It is effect 1, since the finished
  // effect 0 keeps its index.
  chr->stateFlags &= static_cast<tl_uint8>(~0x08);
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "no longer shown: the effect goes at once";
  EXPECT_TRUE(fx.effects[1].tree);
}

TEST_F(ChrShownSlots, ConditionEffectsPerInstanceAndOneSoundAtTheirMean) {
  // Three points at (0,0,0), (3,0,0) and (0,6,0): each gets its own effect, while the single sound
  // is placed at their mean, X = 3 / 3 = 1 and Y = 6 / 3 = 2.
  links.AddPoly(30, 0, 0, 0);
  links.AddPoly(30, 3, 0, 0);
  links.AddPoly(30, 0, 6, 0);
  // In order: the key 10002, point 30 with effect 165 and sound 4000 for the running condition,
  // point 30 with effect 170 for its start, and at the end effect 180 with sound 4100. The other
  // values are -1 and ask for nothing.
  auto request = [&] { sys.StartConditionSfxSe(10002, 30, 165, 4000, 30, 170, -1, -1, 180, 4100); };
  request();
  Step();
  EXPECT_EQ(fx.Live(165), 3);
  EXPECT_EQ(fx.Live(170), 3) << "the start effect in a slot of its own";
  ASSERT_EQ(fx.sounds.size(), 1u);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[0], 1.0f);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[1], 2.0f);
  EXPECT_EQ(fx.sounds[0].type, 5);
  request();
  Step();
  EXPECT_EQ(fx.Spawned(170), 3) << "found again: no second start effect";

  // A frame without request releases: effects run out, sound stops, end effect plays.
  Step();
  EXPECT_EQ(sys.FindSlot(20, 10002), nullptr);
  for (const auto& e : fx.effects) {
    if (e.id == 165) {
      EXPECT_TRUE(e.stopped && e.alive) << "let run out";
    }
  }
  EXPECT_TRUE(fx.sounds[0].stopped);
  EXPECT_EQ(fx.Spawned(180), 1);
  ASSERT_GE(fx.sounds.size(), 2u);
  EXPECT_EQ(fx.sounds[1].id, 4100);

  // Asking again makes a new slot and replays the start effect.
  request();
  // The released slot no longer answers to the key, so finding one proves that the request made a
  // new slot. Being new, it plays the start effect at all three points again: 3 + 3 = 6.
  EXPECT_NE(sys.FindSlot(20, 10002), nullptr);
  Step();
  EXPECT_EQ(fx.Spawned(170), 6);
}

TEST_F(ChrShownSlots, ConditionSurvivesTheDeathSweepAndReleasesLater) {
  sys.StartConditionSfxSe(5, -1, 166, -1, -1, -1, -1, -1, -1, -1);
  Step();
  // The sweep neither removes the slot nor takes its key. The release comes from the next update
  // without a request, and the keyless slot then lasts until its effect has finished.
  sys.SweepSlotsOnDeath();
  EXPECT_NE(sys.FindSlot(20, 5), nullptr);
  Step();  // not asked for: released
  EXPECT_EQ(sys.FindSlot(20, 5), nullptr);
  for (auto& e : fx.effects) e.alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
}

// ---- contacts

TEST_F(ChrSlots, PlayerContactsWithNonPlayers) {
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  ASSERT_TRUE(player->IsPlayerIns());
  EnemyIns* other = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000002, u"c2300", 0, nullptr, -1, -1);

  // A result of 1 lets the two pass through each other, 0 makes them block. Between two
  // non-players it is 1 without any contact being stored.
  EXPECT_EQ(chr->OnProxyContact(other, true), 1);
  EXPECT_EQ(chr->contacts.Count(), 0) << "non-players keep none of each other";
  EXPECT_EQ(player->OnProxyContact(other, false), 1) << "no entry yet";
  EXPECT_EQ(player->contacts.Count(), 0);
  // Passing true is what creates the entry; the call with false before it only asked and left the
  // list empty.
  EXPECT_EQ(player->OnProxyContact(other, true), 1);
  ASSERT_EQ(player->contacts.Count(), 1);
  EXPECT_FLOAT_EQ(player->contacts.head->pushFactor, 1.2f);

  // Touched every frame, the pass-through lasts 1.2 s.
  int frames = 0;
  while (player->contacts.head->passThrough && frames < 100) {
    // Touching before aging keeps the entry in the list, so only its pass-through time runs down:
    // 12 rounds of 0.1 s use up 1.2 s. After that the same query returns 0.
    player->TouchContact(other);
    player->AgeContacts(0.1f);
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  EXPECT_EQ(player->OnProxyContact(other, false), 0);

  // The touch from the last round of the loop still counts, so one aging without a touch leaves
  // the entry in place and the second one drops it.
  player->AgeContacts(0.1f);  // touched last frame: kept
  EXPECT_EQ(player->contacts.Count(), 1);
  player->AgeContacts(0.1f);  // untouched two frames: gone
  EXPECT_EQ(player->contacts.Count(), 0);
  // By now the player's contact list is empty, so nothing in it refers to the character deleted
  // here.
  TLDelete(other);
  TLDelete(player);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

// The online, magic and light side of the state slots, recorded.
class StateLinks : public AttachFakeLinks {
 public:
  // One text line per call, in order of arrival, with the arguments the tests care about. Tests
  // compare whole lines, so changing the wording here breaks them.
  std::vector<std::string> calls;
  std::vector<tl_uint32> randoms;
  std::vector<tl_int32> states;
  tl_int32 resonance = -1, resonanceBase = 0;
  tl_int32 freeLights = 512;
  tl_int32 nextLight = 0;
  tl_int32 floorLight = -1;
  tl_int32 lastBank = -1;

  void PostColiseumEntrant(const tl_float32*, tl_uint32 mapId, tl_float32) override {
    calls.push_back("post " + std::to_string(mapId));
  }
  void SendSummonSignAt(ChrIns&, tl_int32 kind, tl_uint32, const tl_float32*, tl_float32, tl_int32 point) override {
    calls.push_back("sign " + std::to_string(kind) + " " + std::to_string(point));
  }
  void RemoveSign(tl_int32 id) override { calls.push_back("remove " + std::to_string(id)); }
  // Hands out the queued numbers from the front and then 0, so a test decides each draw in
  // advance.
  tl_uint32 NextRandom() override {
    const tl_uint32 r = randoms.empty() ? 0 : randoms.front();
    if (!randoms.empty()) randoms.erase(randoms.begin());
    return r;
  }
  bool HasActiveState(const ChrIns&, tl_int32 kind) override {
    for (tl_int32 s : states) {
      if (s == kind) return true;
    }
    return false;
  }
  // Records the request but leaves states alone, so HasActiveState goes on reporting the state
  // until the test removes it.
  void CancelStateKind(ChrIns&, tl_int32 kind) override { calls.push_back("cancel " + std::to_string(kind)); }
  void CastMagic(ChrIns&, tl_int32 id, tl_int32 value, bool, bool) override {
    calls.push_back("cast " + std::to_string(id) + " " + std::to_string(value));
  }
  void ApplySpecialEffect(ChrIns&, tl_int32 id) override { calls.push_back("effect " + std::to_string(id)); }
  void GetResonance(tl_int32& current, tl_int32& base) override { current = resonance, base = resonanceBase; }
  void SetMenuResonanceLevel(tl_int32 level) override { calls.push_back("menu " + std::to_string(level)); }
  tl_int32 GetFloorLightId(const ChrIns&) override { return floorLight; }
  // Notes the bank before checking for a free light, so a test can see that a slot asked even when
  // it got -1. Light numbers count upward and aren't handed out twice.
  tl_int32 AllocPointLight(const tl_float32*, tl_int32 bank) override {
    lastBank = bank;
    if (freeLights <= 0) return -1;
    --freeLights;
    return nextLight++;
  }
  void FreePointLight(tl_int32) override { ++freeLights, calls.push_back("free light"); }
  std::vector<AttachMatrix> enchantPoints;
  tl_int32 look = -1;
  tl_float32 lookIntensity = -1.0f;
  // Knows points for part 8 and polygon 206 alone, anything else has none. As in CollectDmyPolys,
  // the full count is returned even if max cut the copying short.
  tl_int32 CollectPartDmyPolys(const ChrIns&, tl_int32 part, tl_int32 refId, AttachMatrix* out, tl_int32 max) override {
    if (part != 8 || refId != 206) return 0;
    const tl_int32 n = static_cast<tl_int32>(enchantPoints.size());
    for (tl_int32 i = 0; i < n && i < max; ++i) out[i] = enchantPoints[i];
    return n;
  }
  void SetPartEnchantLook(ChrIns&, tl_int32, tl_int32 l, tl_float32 intensity, bool) override {
    look = l, lookIntensity = intensity;
  }
};

class ChrStateSlots : public ChrShownSlots {
 protected:
  void SetUp() override {
    ChrShownSlots::SetUp();
    // Replaces the links that the base SetUp registered. From here on polygons and answers must be
    // set on state, because the inherited links object is no longer asked.
    SetChrAttachLinks(&state);
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
    playerArg = ChrAttachSys::MakeArg(*player);
  }
  void TearDown() override {
    // The player's slots are destroyed before the player they were updated with. state stays
    // registered throughout, and the base TearDown clears the pointer at the very end.
    playerSys.DestroyAllSlots();
    TLDelete(player);
    ChrShownSlots::TearDown();
  }
  void PlayerStep(tl_float32 dt) { playerSys.UpdateSlots(dt, playerArg); }
  tl_int32 Count(const std::string& call) const {
    tl_int32 n = 0;
    for (const std::string& c : state.calls) n += c == call ? 1 : 0;
    return n;
  }

  StateLinks state;
  PlayerIns* player = nullptr;
  CHR_ATTACHSYS_SLOT_UPDATE_ARG playerArg;
  ChrAttachSys playerSys;
};

TEST_F(ChrStateSlots, ColiseumPostsAfterFiveSecondsThenEveryThirty) {
  std::vector<int> posts;
  // 2100 frames are 70 s. The first post is due after 5 s and the others 30 s apart, at 35 and 65
  // s, so exactly three fit.
  for (int frame = 1; frame <= 30 * 70; ++frame) {
    playerSys.RequestColiseumEntrant();
    const size_t before = state.calls.size();
    PlayerStep(1.0f / 30.0f);
    if (state.calls.size() > before) posts.push_back(frame);
  }
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_NEAR(posts[0], 150, 1);
  EXPECT_NEAR(posts[1] - posts[0], 900, 1);
  EXPECT_EQ(state.calls[0], "post " + std::to_string(0x0C010000));
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(playerSys.CountSlots(), 0) << "a frame without request ends it";

  // 300 updates are 10 s, twice the wait before a first post, so the silence comes from the
  // character being no player. Its slot still lives, because it is requested each time.
  for (int i = 0; i < 300; ++i) sys.RequestColiseumEntrant(), Step();
  EXPECT_EQ(state.calls.size(), 3u) << "a non-player never posts";
  EXPECT_EQ(sys.CountSlots(), 1);
}

TEST_F(ChrStateSlots, RescueSignsWaitThirtyOrFiveSecondsAndWithdrawWhenTheStateEnds) {
  // The two draws are used in order. The first sign takes 6 & 3 = 2 as its row, the second 13 mod
  // 12 = 1.
  state.randoms = {6, 13};
  auto run = [&](tl_float32 seconds, auto request) {
    for (tl_float32 t = 0; t < seconds; t += 0.5f) request(), PlayerStep(0.5f);
  };
  // 59 half-second updates reach 29.5 s and must stay silent; the single one after them completes
  // the 30 s. Steps of 0.5 add up exactly in floating point, so the limit is hit without rounding.
  run(29.5f, [&] { playerSys.RequestRescueSign(2); });
  EXPECT_EQ(state.calls.size(), 0u);
  run(0.5f, [&] { playerSys.RequestRescueSign(2); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 8 120100") << "row 6 & 3";
  PlayerStep(0.5f);
  EXPECT_EQ(state.calls.back(), "remove 8");
  EXPECT_EQ(playerSys.CountSlots(), 0);

  state.calls.clear();
  run(30.0f, [&] { playerSys.RequestRescueSign(3); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 9 151022") << "13 mod 12 = row 1";
  PlayerStep(0.5f);

  state.calls.clear();
  run(5.0f, [&] { playerSys.RequestRescueSignRow(1, 13); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 13 121330");
  playerSys.RequestRescueSignRow(0, 15);  // another row: the slot ends and withdraws
  PlayerStep(0.5f);
  EXPECT_EQ(Count("remove 12") + Count("remove 18"), 2);
  EXPECT_EQ(playerSys.CountSlots(), 0);

  // Two group-4 states each frame cancel each other: nothing is ever sent.
  state.calls.clear();
  // 20 s is four times the 5 s wait of these rows. Because each request displaces the other one's
  // row, neither wait ever completes.
  run(20.0f, [&] {
    playerSys.RequestRescueSignRow(1, 12);
    playerSys.RequestRescueSignRow(1, 14);
  });
  EXPECT_EQ(Count("sign 12 121310") + Count("sign 14 121330"), 0);
}

TEST_F(ChrStateSlots, RetributionCastsOnFiveHitsInsideTheWindow) {
  state.states = {170};
  auto hit = [&] { sys.AddRetributionHit(); };
  // Four hits at 0, 0.5, 1 and 1.5 s, then a pause, and the fifth at 5.5 s. By then the first has
  // dropped out of the window, so five hits in total aren't enough.
  for (int i = 0; i < 4; ++i) hit(), Step(0.5f);
  for (int i = 0; i < 7; ++i) Step(0.5f);  // 3.5 s
  hit();
  Step(0.5f);
  EXPECT_EQ(Count("cast 5710 8"), 0);
  sys.DestroyAllSlots();
  // Hits one second apart put the fifth 4 s after the first, which is still inside the window. The
  // cast also cancels state 170 and ends the slot, so it happens once.
  for (int i = 0; i < 5; ++i) hit(), Step(1.0f);
  EXPECT_EQ(Count("cast 5710 8"), 1);
  EXPECT_EQ(Count("cancel 170"), 1);
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrStateSlots, ResonanceLevelFollowsTheOnlineValue) {
  state.resonance = 7;
  sys.RequestResonanceMagic();
  Step();
  EXPECT_EQ(Count("effect 44"), 1);
  EXPECT_EQ(Count("menu 4"), 1);
  // An online value of -1 means none is available, so the level comes from the base: 1 plus 1 for
  // state 169 makes 2, and level 2 applies effect 42 just as level 4 applied 44.
  state.resonance = -1, state.resonanceBase = 1;
  state.states = {169};
  // 100 updates are about 3.3 s, just past the 3 s after which the level is looked at again. A
  // count of one shows that the effect isn't applied in every update.
  for (int i = 0; i < 100; ++i) sys.RequestResonanceMagic(), Step();
  EXPECT_EQ(Count("effect 42"), 1) << "base 1 plus state 169, after 3 s";
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrStateSlots, LanternVariantsLightsAndRetry) {
  int floor = 0;
  chr->floorHit = &floor;
  state.floorLight = 0x0305;
  // The three candidate points have different heights, so the Y of the effect tells which one was
  // used: 2 means polygon 201.
  state.AddPoly(203, 0, 1, 0);
  state.AddPoly(201, 0, 2, 0);
  state.AddPoly(211, 0, 3, 0);
  sys.RequestLantern(true, true);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305 + 30) << "index + 30";
  EXPECT_EQ(fx.Live(209), 1);
  EXPECT_EQ(fx.Live(20239), 0) << "both variants act as the second";
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 2.0f);
  // Without a request the slot ends, and it must give its light back as well as delete its effect;
  // a light that isn't freed would be missing from the limited supply.
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(Count("free light"), 1);
  EXPECT_EQ(fx.Live(209), 0);

  // All lights taken: dark, and asked for again next update.
  state.freeLights = 0;
  sys.RequestLantern(false, false);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305);
  // Reset so that the next check can't pass on the bank recorded by the refused attempt. Seeing
  // 0x0305 again proves that the slot asked a second time.
  state.lastBank = -1;
  state.freeLights = 1;
  sys.RequestLantern(false, false);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305);
  auto* lantern = static_cast<ChrLanternSlot*>(sys.FindSlot(12, 0));
  ASSERT_NE(lantern, nullptr);
  EXPECT_GE(lantern->lightIndex, 0);

  // Clears the pointer for the case without a floor and also because floor is a local that the
  // character outlives.
  chr->floorHit = nullptr;
  sys.DestroyAllSlots();
  state.lastBank = -1;
  sys.RequestLantern(false, true);
  Step();
  EXPECT_EQ(state.lastBank, -1) << "no floor, no light";
  EXPECT_EQ(fx.Live(20239), 0);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

TEST_F(ChrStateSlots, EnchantLookTypesAndPoints) {
  // Two points at heights 1 and 3: each gets an effect, and the single sound goes to their centre
  // at 2.
  state.enchantPoints = {AttachMatrix::Translation(0, 1, 0), AttachMatrix::Translation(0, 3, 0)};
  // Types 0 and 5 both lead to look 0 with no intensity. The second round repeats the effect and
  // the sound, so there are still two effects and one sound afterwards.
  for (tl_int32 lookType : {0, 5}) {
    playerSys.RequestWepEnchant(0, 600, 6000, lookType, true);
    PlayerStep(1.0f / 30.0f);
    EXPECT_EQ(state.look, 0) << lookType;
    EXPECT_EQ(state.lookIntensity, 0.0f);
  }
  EXPECT_EQ(fx.Live(600), 2);
  ASSERT_EQ(fx.sounds.size(), 1u);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[1], 2.0f) << "at the centre of the points";
  playerSys.RequestWepEnchant(0, 600, 6000, 2, true);
  // The look fades in by time: after one update of 1/30 s the intensity is about 0.0333, the
  // length of that update.
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(state.look, 13);
  EXPECT_FLOAT_EQ(state.lookIntensity, 0.033333335f);
  PlayerStep(1.0f / 30.0f);  // no request: effects and sound go, the look fades
  EXPECT_EQ(fx.Live(600), 0);
  EXPECT_TRUE(fx.sounds[0].stopped);
  EXPECT_EQ(playerSys.CountSlots(), 0);

  // A fresh enchant with a sound and no effect plays nothing.
  playerSys.RequestWepEnchant(0, -1, 6001, 1, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.sounds.size(), 1u);

  // Collapsed enchant points: no effects, no sound, the look still applies.
  playerSys.DestroyAllSlots();
  state.enchantPoints = {AttachMatrix()};
  // Shrinks one axis of the only point to a length of 0.1. The slot treats such a matrix as
  // unusable and spawns nothing on it, but the weapon look doesn't depend on the points and is
  // still set.
  state.enchantPoints[0].m[0] = 0.1f, state.enchantPoints[0].m[1] = 0.0f;
  playerSys.RequestWepEnchant(0, 601, 6002, 1, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Spawned(601), 0);
  EXPECT_EQ(state.look, 12);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

TEST_F(ChrShownSlots, SoulEatAimsAtItsSourceAndRigidOffsetFollowsItsBody) {
  links.AddPoly(7, 0, 1, 0);
  EnemyIns* source = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000003, u"c2300", 0, nullptr, -1, -1);
  // The source is at (5, 1) and the point at (0, 1), so the direction to the source is purely +X.
  // The third matrix column, m[2] and m[6], must then be 1 and 0.
  source->initialPosition[0] = 5.0f, source->initialPosition[1] = 1.0f;
  ChrSoulEatSlot* eat = sys.AddSoulEatSlot();
  ASSERT_NE(eat, nullptr);
  // The slot must come from an allocation aligned to 16 bytes; the same is checked for the rigid
  // offset slot below.
  EXPECT_EQ(reinterpret_cast<uintptr_t>(eat) % 16, 0u);
  eat->Start(false, false, source, false, 255);
  Step();
  ASSERT_EQ(fx.effects.size(), 1u);
  EXPECT_EQ(fx.effects[0].id, 189);
  const AttachMatrix& at = fx.effects[0].at;
  EXPECT_NEAR(at.m[2], 1.0f, 1e-6f) << "its +Z turned toward the source";
  EXPECT_NEAR(at.m[6], 0.0f, 1e-6f);
  EXPECT_FLOAT_EQ(at.Y(), 1.0f);
  fx.effects[0].alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  // The slot was given a plain pointer to source, so the source is deleted only after the slot has
  // ended.
  TLDelete(source);

  // Three rows of four values: no rotation, and the last column is the translation, so index 7
  // moves the effect up by 2.
  const tl_float32 offset[12] = {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0};
  ChrRigidOffsetSfxSlot* rigid = sys.AddRigidOffsetSfxSlot();
  ASSERT_NE(rigid, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rigid) % 16, 0u);
  rigid->Configure(offset, true, 77, 0);
  Step();
  ASSERT_EQ(fx.effects.size(), 2u);
  EXPECT_FLOAT_EQ(fx.effects[1].at.Y(), 2.0f) << "the offset from the character without physics";
  sys.SweepSlots();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_TRUE(fx.effects[1].tree);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

// Visual rows as the visual table holds them, handed out per special-effect id.
class VisualLinks : public AttachFakeLinks {
 public:
  std::map<tl_int32, std::vector<tl_uint8>> rows;
  tl_uint32 floorMap = 0;
  // The row points into the map's own vector, so it stays valid only until a test replaces that
  // effect's row. An unknown effect gives id -1 and a null row.
  void GetEffectVisual(const SpecialEffectEntry& e, tl_int32& id, const tl_uint8*& row) override {
    id = -1, row = nullptr;
    auto it = rows.find(e.effectId);
    if (it != rows.end()) id = 1, row = it->second.data();
  }
  tl_uint32 GetFloorMapId(const ChrIns&) override { return floorMap; }
  // A condition visual: effect, start and end effects, group and priority.
  void AddCondition(tl_int32 effectId, tl_int32 sfx, tl_int32 startSfx, tl_uint8 group, tl_uint8 priority,
                    tl_uint8 b46 = 0) {
    // The row is 48 bytes: six ids from byte 0, three dummy ids from byte 36, then group, priority
    // and flags at 44 to 46. The unused ids must be written as -1, because a zeroed field would
    // name id 0.
    std::vector<tl_uint8> v(48, 0);
    const tl_int32 words[6] = {sfx, -1, startSfx, -1, -1, -1};
    std::memcpy(v.data(), words, sizeof(words));
    const tl_int16 dummies[3] = {-1, -1, -1};
    std::memcpy(v.data() + 36, dummies, sizeof(dummies));
    v[44] = group, v[45] = priority, v[46] = b46;
    rows[effectId] = v;
  }
};

class ChrVisuals : public ChrShownSlots {
 protected:
  void SetUp() override {
    ChrShownSlots::SetUp();
    SetChrAttachLinks(&visual);
  }
  // Active entries of the given ids, linked in order.
  void Apply(std::vector<tl_int32> ids) {
    // The vector gets its full size before any linking, so the next pointers can't be invalidated
    // by growth. The list dies when Apply returns; it is valid for the duration of the call below
    // and no longer.
    std::vector<SpecialEffectEntry> entries(ids.size());
    for (size_t i = 0; i < ids.size(); ++i) {
      entries[i].flags = SpecialEffectEntry::kRunning;
      entries[i].effectId = ids[i];
      if (i > 0) entries[i - 1].next = &entries[i];
    }
    chr->ApplyEffectVisualsOf(entries.empty() ? nullptr : &entries[0]);
  }
  // The character's own attach system runs these slots.
  void Run() { chr->attachSys.UpdateSlots(1.0f / 30.0f, arg); }
  VisualLinks visual;
};

TEST_F(ChrVisuals, GroupsShowTheirLowestPriorityAndGroupZeroShowsAll) {
  // In group 2, priority 3 beats 5, so effect 502 shows and 501 doesn't. Group 0 has no such
  // contest, so 503 and 504 both show despite their priorities 9 and 1.
  visual.AddCondition(1, 501, -1, 2, 5);
  visual.AddCondition(2, 502, -1, 2, 3);
  visual.AddCondition(3, 503, -1, 0, 9);
  visual.AddCondition(4, 504, -1, 0, 1);
  chr->stateFlags5 = 0;
  Apply({1, 2, 3, 4});
  Run();
  EXPECT_EQ(fx.Live(501), 0);
  EXPECT_EQ(fx.Live(502), 1);
  EXPECT_EQ(fx.Live(503), 1);
  EXPECT_EQ(fx.Live(504), 1);
}

TEST_F(ChrVisuals, MapDependentIdsNeedAFloorAndStartEffectsWaitForTheFirstFrame) {
  // The flag 0x20 makes the ids depend on the map. The floor adds 12 x 100 + 10 = 1210, which
  // turns 600 into 1810 and the start effect 700 into 1910.
  visual.AddCondition(1, 600, 700, 0, 0, 0x20);
  visual.floorMap = 0x0C010000;  // area 12, block 1: (12 - 0) x 100 + 10
  int floor = 0;
  chr->floorHit = &floor;
  Apply({1});  // just entered the world: no start effect
  Run();
  EXPECT_EQ(fx.Live(1810), 1);
  EXPECT_EQ(fx.Spawned(1910), 0);
  chr->attachSys.DestroyAllSlots();
  // Clears the entering mark that a new character carries. With it set, the same entry showed its
  // effect without the start effect.
  chr->stateFlags5 = 0;
  Apply({1});
  Run();
  EXPECT_EQ(fx.Spawned(1910), 1) << "the start effect once the character is in the world";
  chr->attachSys.DestroyAllSlots();
  chr->floorHit = nullptr;
  Apply({1});
  auto* slot = static_cast<ChrConditionSfxSeSlot*>(chr->attachSys.FindSlot(20, 1));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->sfxId, -1) << "without a floor the ids become -1";
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

class DeadLinks : public VisualLinks {
 public:
  bool IsActionDead(const ChrIns&) override { return true; }
};

TEST_F(ChrVisuals, StateAttachmentsOfADissolvingCharacter) {
  DeadLinks dead;
  SetChrAttachLinks(&dead);
  // Point 200 would serve a dead body's conditions and point 221 an action point. Having both
  // shows that the missing condition slot isn't due to a missing polygon.
  dead.AddPoly(200, 0, 1, 0);
  dead.AddPoly(221, 0, 2, 0);
  chr->attachSys.RequestSoulDead(false);
  chr->UpdateStateAttachments();
  EXPECT_EQ(chr->attachSys.FindSlot(20, 10002), nullptr) << "init attribute 0: no soul-dead conditions";
  EXPECT_NE(chr->attachSys.FindSlot(16, 0), nullptr) << "the action-point slot";
  EXPECT_FALSE(chr->stateFlags5 & 0x02) << "no longer entering";
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

class CatalystLinks : public AttachFakeLinks {
 public:
  bool rightFlagB = true;
  // Both hands have a weapon, but flag b is set for the right one alone, so just one hand can
  // produce an effect.
  bool GetHandWeaponFlags(const ChrIns&, bool left, bool& a, bool& b) override {
    a = false, b = !left && rightFlagB;
    return true;
  }
};

TEST_F(ChrStateSlots, SorceryWeaponEffectsAtTheCastingHand) {
  CatalystLinks catalyst;
  SetChrAttachLinks(&catalyst);
  // The shown test also applies to the player, which is why it gets an active entry and bit 0x08
  // before the first request.
  catalyst.AddPoly(21, 0, 1, 0);
  catalyst.AddPoly(20, 0, 2, 0);
  WorldChrEntry playerEntry;
  playerEntry.state = WorldChrEntry::kStateActive;
  player->entry = &playerEntry;
  player->stateFlags |= 0x08;
  playerSys.RequestSorceryWepSlot()->Configure(false, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(710), 1) << "the right hand's catalyst";
  // The first argument says that a spell is being cast. The running effect 710 is swapped for
  // 23160 within one update.
  playerSys.RequestSorceryWepSlot()->Configure(true, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(710), 0);
  EXPECT_EQ(fx.Live(23160), 1) << "casting: the alternative effect";
  // The slot is still requested, so being hidden removes its effect but not the slot itself. It
  // takes an update without a request to end it.
  player->fadeScale = 0.4f;  // faded below half: not shown
  playerSys.RequestSorceryWepSlot()->Configure(true, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(23160), 0);
  EXPECT_EQ(playerSys.CountSlots(), 1);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(playerSys.CountSlots(), 0) << "not requested: ends";
  // playerEntry is a local and the player is deleted later, in TearDown, so the pointer must not
  // outlast this test.
  player->entry = nullptr;
}

}  // namespace
}  // namespace chrtest
