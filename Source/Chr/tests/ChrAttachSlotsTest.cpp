// The character attach slot kinds over a recording effects and sound layer and a model
// whose dummy polygons a test sets: requested effects and their hand-over, the body
// sound, burns, camouflage, action points and the fade and body effect slots.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAttachLinks.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrWorldLinks.h"
#include "Source/GameRule/SpecialEffect.h"
#include <cstring>

namespace chrtest {

using namespace NS_ZARN;

namespace {

// One update at 30 frames a second, the default length of Step. Tests that count updates depend on
// it: 150 of them make 5 s and 90 make 3 s.
constexpr tl_float32 kSlotDt = 1.0f / 30.0f;

// Effects and sounds as the slots leave them: an instance lives until deleted or, once it
// stopped emitting, until a test finishes it; a dead instance may hand over to a fallback.
class AttachFakeFx : public AttachFxBackend {
 public:
  // The handle of an effect is its index in effects. Entries are never erased, so a handle stays
  // valid and a test can still look at an effect after its slot deleted it.
  struct Effect {
    tl_int32 id = -1;
    bool alive = true, stopped = false, deleted = false, tree = false, visible = true;
    // Starts at -1 so that a scale of 0 set by a slot can be told from one that was never set. The
    // trace test needs this for its coinciding points.
    tl_float32 scale = -1.0f;
    AttachMatrix at;
    tl_int32 fallback = -1;
  };
  struct Sound {
    tl_int32 type = -1, id = -1;
    tl_float32 pos[3] = {};
    bool stopped = false, released = false;
    // Counts only later position changes. PlaySound writes the first position itself and leaves
    // this at 0.
    tl_int32 moves = 0;
  };
  std::vector<Effect> effects;
  std::vector<Sound> sounds;
  std::vector<tl_int32> refused;  // effect ids that fail to spawn

  // Returns the index of the new entry, or -1 without recording anything when the id is negative
  // or listed in refused. Id 0 would be recorded, so a test that finds no effect 0 proves the slot
  // never asked for it.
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
  // Follows the fallback links until it meets a live effect or a handle out of range, which gives
  // -1. With effect 0 dead and its fallback set to a live effect 2, handle 0 resolves to 2.
  // Fallbacks of dead effects must not form a ring, or the loop would not end.
  tl_int32 ResolveEffect(tl_int32 h) override {
    while (h >= 0 && h < static_cast<tl_int32>(effects.size()) && !effects[h].alive) h = effects[h].fallback;
    return h >= 0 && h < static_cast<tl_int32>(effects.size()) ? h : -1;
  }
  // This and the other setters index the vector directly, so a slot has to pass a handle it got
  // from a successful spawn or resolve, never -1.
  void SetEffectTransform(tl_int32 h, const AttachMatrix& at) override { effects[h].at = at; }
  void SetEffectVisible(tl_int32 h, bool v) override { effects[h].visible = v; }
  void SetEffectScale(tl_int32 h, tl_float32 s) override { effects[h].scale = s; }
  // A stopped effect stays alive here. No time passes in this backend, so a test has to clear
  // alive itself to play the moment when the last particles are gone.
  void StopEmission(tl_int32 h) override { effects[h].stopped = true; }
  // Unlike StopEmission this ends the effect at once: from now on ResolveEffect skips it and Live
  // no longer counts it, while Spawned still does.
  void DeleteInstance(tl_int32 h) override { effects[h].alive = false, effects[h].deleted = true; }
  // Sets the same marks as DeleteInstance plus tree, which lets a test check which of the two
  // deletions a slot chose.
  void DeleteInstanceTree(tl_int32 h) override {
    effects[h].alive = false, effects[h].deleted = true, effects[h].tree = true;
  }
  // A sound is named by its type and number: a negative number names none.
  tl_int32 PlaySound(tl_int32 type, tl_int32 id, const tl_float32 p[3]) override {
    // The refused sound leaves no entry, so the size of sounds counts real starts only.
    if (id < 0) return -1;
    Sound s;
    s.type = type, s.id = id;
    for (int i = 0; i < 3; ++i) s.pos[i] = p[i];
    sounds.push_back(s);
    return static_cast<tl_int32>(sounds.size()) - 1;
  }
  void StopSound(tl_int32 h) override { sounds[h].stopped = true; }
  void SetSoundPosition(tl_int32 h, const tl_float32 p[3], bool force) override {
    // Every move a slot makes has to be a forced one. An unforced call fails whichever test is
    // running.
    EXPECT_TRUE(force);
    for (int i = 0; i < 3; ++i) sounds[h].pos[i] = p[i];
    ++sounds[h].moves;
  }
  void ReleaseSoundWhenDone(tl_int32 h) override { sounds[h].released = true; }

  // Effects that were stopped but not yet finished still count, because only alive is looked at.
  tl_int32 Live(tl_int32 id) const {
    tl_int32 n = 0;
    for (const Effect& e : effects) n += e.id == id && e.alive ? 1 : 0;
    return n;
  }
  // Counts all effects ever made with this id, deleted ones included. Comparing it with Live tells
  // an effect that was kept from one that was deleted and made again: one live and two spawned
  // means a respawn.
  tl_int32 Spawned(tl_int32 id) const {
    tl_int32 n = 0;
    for (const Effect& e : effects) n += e.id == id ? 1 : 0;
    return n;
  }
};

// Answers the slots' questions about the character from plain fields. A test changes a field
// between two updates to move a point, take away a polygon or move the player.
class AttachFakeLinks : public ChrAttachLinks {
 public:
  std::vector<ChrDmyPoly> polys;
  tl_uint8 burnVariant = 0;
  std::map<tl_int32, tl_uint8> npc;  // empty: no NPC row
  // This flag alone decides whether a row exists; the contents of npc do not. With the flag set,
  // an offset that is not in npc reads as 0.
  bool hasNpc = false;
  bool hasPlayer = true;
  tl_float32 playerPos[4] = {0, 0, 0, 1};
  // Every point handed out stays here until the links are destroyed, so a test can read its owner
  // and reference count after the slot has let it go.
  std::vector<ActPnt*> points;
  bool inactive = false;

  bool IsInactive(const ChrIns&) override { return inactive; }
  ~AttachFakeLinks() override {
    for (ActPnt* p : points) delete p;
  }
  // Adding the same id again makes another instance of that dummy polygon. Instances are collected
  // in the order they were added, and tests rely on it when they index delays or points.
  void AddPoly(tl_int16 id, tl_float32 x, tl_float32 y, tl_float32 z, tl_float32 value = 0.0f) {
    ChrDmyPoly p;
    p.world = AttachMatrix::Translation(x, y, z);
    p.refId = id, p.value = value;
    polys.push_back(p);
  }
  // Both ends of the id range count. The return value is the number of matches, not the number
  // written: with three matches and max 1 it writes one polygon and returns 3, so a caller has to
  // limit its own loop to max.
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
  bool GetNpcParamByte(const ChrIns&, tl_int32 offset, tl_uint8& out) override {
    if (!hasNpc) return false;
    out = npc.count(offset) ? npc[offset] : 0;
    return true;
  }
  // The position is written even when there is no local player; only the return value says whether
  // it may be used.
  bool GetLocalPlayerPosition(tl_float32 out[4]) override {
    for (int i = 0; i < 4; ++i) out[i] = playerPos[i];
    return hasPlayer;
  }
  // A new point starts with one reference, held by the slot that asked for it. The action point
  // test expects the slot's end to bring this to 0 and the owner to -1.
  ActPnt* AllocActPnt(tl_int32 handle) override {
    ActPnt* p = new ActPnt();
    p->owner = handle, p->refCount = 1;
    points.push_back(p);
    return p;
  }
};

// Drives a separate attach system, sys, with the update argument of chr. The system inside the
// character, chr->attachSys, is a different one and is not advanced by Step.
class ChrSlots : public ::testing::Test {
 protected:
  void SetUp() override {
    SetAttachFxBackend(&fx);
    SetChrAttachLinks(&links);
    // Placed on a 16-byte boundary in the default heap, and therefore released with TLDelete in
    // TearDown rather than with a plain delete.
    chr = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000000, u"c2300", 0, nullptr, -1, -1);
    arg = ChrAttachSys::MakeArg(*chr);
  }
  void TearDown() override {
    // The slots have to go first. Ending a slot can still reach the effects backend and the links,
    // for example to release action points, so both must be installed and the character must exist
    // until this call returns.
    sys.DestroyAllSlots();
    TLDelete(chr);
    SetChrAttachLinks(nullptr);
    SetAttachFxBackend(nullptr);
  }
  void Step(tl_float32 dt = kSlotDt) { sys.UpdateSlots(dt, arg); }
  // Walks the whole list, so it also returns slots whose key has become -1 and which a search by
  // their old key no longer finds. The kind number must belong to T, because the cast is not
  // checked.
  template <class T>
  std::vector<T*> Slots(tl_int32 kind) {
    std::vector<T*> out;
    for (AttachSysSlotBaseImpl* s = sys.head; s; s = s->next) {
      if (s->GetKind() == kind) out.push_back(static_cast<T*>(s));
    }
    return out;
  }
  // Asks for a hard end without the keep flag: the first false means the old effect is deleted
  // rather than left to finish, the second that the effect needs a new request before each update.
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
  links.AddPoly(5, 1, 2, 3);
  RequestSfx(7, 100);
  Step();
  ASSERT_EQ(fx.Live(100), 1);
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 2.0f);
  // A request counts for one update only. It is repeated before the second Step because a slot
  // without a fresh request would hand its effect over.
  RequestSfx(7, 100);
  Step();
  EXPECT_EQ(fx.Spawned(100), 1) << "the same request keeps the effect";
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u);

  // Another effect for the key: the old slot (key -1) follows until its effect is gone,
  // the new one answers the key.
  RequestSfx(7, 200);
  Step();
  auto slots = Slots<ChrSingleSfxSlot>(2);
  ASSERT_EQ(slots.size(), 2u);
  EXPECT_EQ(fx.Live(200), 1);
  EXPECT_EQ(fx.Live(100), 0) << "a hard end deletes the old effect";
  // Only the successor answers to key 7 now. The old slot is still in the list, which is why the
  // list holds two slots while the search finds the one with effect 200.
  ChrSingleSfxSlot* current = static_cast<ChrSingleSfxSlot*>(sys.FindSlot(2, 7));
  ASSERT_NE(current, nullptr);
  EXPECT_EQ(current->effectId, 200);
  // The old effect was deleted in the previous update, but its slot leaves only in the next one,
  // when its handle no longer resolves. That takes this second Step, again with a request for the
  // current effect.
  RequestSfx(7, 200);
  Step();
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u) << "the handed-over slot ends once its effect is gone";
}

TEST_F(ChrSlots, SoftEndLetsTheOldEffectFinishWhileFollowingTheBody) {
  links.AddPoly(5, 0, 0, 0);
  // The first true selects the soft end: on a change the old effect only stops emitting and may
  // finish.
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 100, -1, 5);
  Step();
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_TRUE(fx.effects[0].stopped);
  EXPECT_TRUE(fx.effects[0].alive);
  // Moves the polygon while both slots exist, so the old effect at index 0 shows whether a slot
  // that has been handed over still updates its transform.
  links.polys[0].world = AttachMatrix::Translation(4, 0, 0);
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_FLOAT_EQ(fx.effects[0].at.X(), 4.0f) << "the finishing effect still follows its point";
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 2u);
  // Plays the end of the old effect. Until this line its slot would stay for good, since a stopped
  // effect never dies by itself here.
  fx.effects[0].alive = false;
  sys.RequestSingleSfxSlot(3)->Configure(true, false, 200, -1, 5);
  Step();
  EXPECT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u);
}

TEST_F(ChrSlots, EffectZeroOrNoRequestHandsOverWithoutSuccessor) {
  // No dummy polygon 5 exists in this test, and the effect is spawned all the same.
  RequestSfx(1, 100);
  Step();
  // Id 0 stands for no effect: the slot gives up its key as it would for a change, but nothing
  // replaces it.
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
  // The second flag is the keep. One request is then enough for the three updates that follow,
  // where an ordinary slot would let go in the second.
  sys.RequestSingleSfxSlot(4)->Configure(false, true, 100, -1, -1);
  for (int i = 0; i < 3; ++i) Step();
  EXPECT_EQ(fx.Live(100), 1);
  // The sweep takes away the keep but not the slot. The effect goes in the first update after it
  // and the slot in the second, the same two stages as a request that was not renewed.
  sys.SweepSlotsOnDeath();
  ASSERT_EQ(Slots<ChrSingleSfxSlot>(2).size(), 1u) << "the slot survives the death sweep";
  Step();
  EXPECT_EQ(fx.Live(100), 0) << "the next update lets the effect go";
  Step();
  EXPECT_TRUE(Slots<ChrSingleSfxSlot>(2).empty());
}

TEST_F(ChrSlots, NegativeKeysSpawnOnceAndLandingDustIsOneOff) {
  // Neither the landing dust nor a request with key -1 can be found again by key, so neither can
  // be renewed. One update spawns both effects and removes both slots.
  sys.PlayLandingSfx();
  RequestSfx(-1, 300);
  Step();
  EXPECT_EQ(fx.Spawned(20344), 1);
  EXPECT_EQ(fx.Spawned(300), 1);
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrSlots, MultiEffectFollowsEveryInstanceAndDropsAllWhenTheCountChanges) {
  links.AddPoly(40, 0, 0, 0);
  links.AddPoly(40, 1, 0, 0);
  links.AddPoly(40, 2, 0, 0);
  auto request = [&] { sys.RequestMultiSfxSlot(9)->Configure(false, 500, 40); };
  request();
  Step();
  EXPECT_EQ(fx.Live(500), 3);
  // Going from three instances to two does not drop just the third effect. The slot no longer
  // matches its effects to the points and deletes all of them.
  links.polys.pop_back();
  request();
  Step();
  EXPECT_EQ(fx.Live(500), 0);
  auto* slot = static_cast<ChrMultiSfxSlot*>(sys.FindSlot(3, 9));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->effectCount, 0) << "goes on with none";
  // The slot is still requested and two polygons are still there, yet the total stays at 3: after
  // a count change the same slot does not start again.
  request();
  Step();
  EXPECT_EQ(fx.Spawned(500), 3) << "nothing respawns";
}

TEST_F(ChrSlots, TraceScalesByHalfTheDistanceAndNeedsARequestEveryFrame) {
  links.AddPoly(1, 0, 0, 0);
  links.AddPoly(2, 0, 4, 0);
  links.AddPoly(3, 0, 0, 0);
  // Points 1 and 2 lie 4 apart, so the effect sits at Y 2 with a scale of 4 / 2 = 2. Points 1 and
  // 3 coincide, which must give scale 0.
  sys.RequestSingleTraceSfx(0, 70, -1, 1, 2);
  sys.RequestSingleTraceSfx(1, 71, -1, 1, 3);
  Step();
  ASSERT_EQ(fx.effects.size(), 2u);
  // Picks the effects by id, so the test does not depend on the order in which the two slots are
  // updated.
  const auto& apart = fx.effects[0].id == 70 ? fx.effects[0] : fx.effects[1];
  const auto& together = fx.effects[0].id == 71 ? fx.effects[0] : fx.effects[1];
  EXPECT_FLOAT_EQ(apart.scale, 2.0f);
  EXPECT_FLOAT_EQ(apart.at.Y(), 2.0f) << "at the midpoint";
  EXPECT_FLOAT_EQ(together.scale, 0.0f) << "coinciding points";
  // Only key 0 is asked for again. The slot of key 1 ends in this update, leaving one.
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
  // The configured number is not the effect id itself: 156 leads to effect 191.
  one->Configure(156);
  Step();
  EXPECT_EQ(fx.Spawned(191), 1);
  // A one-shot slot needs no further requests; it lives as long as its effect and goes in the
  // update after the effect died.
  fx.effects[0].alive = false;
  Step();
  EXPECT_TRUE(Slots<ChrSingleOneshotSfxSlot>(13).empty());

  sys.RequestMagicGoodsUseSfx(0, 22723, -1, -1, false);
  Step();
  EXPECT_EQ(fx.Live(22723), 1);
  // The deletion happens inside the request, before any update. The new instance appears only with
  // the next Step, so none is alive in between.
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
  links.AddPoly(10, 1, 0, 0);
  links.AddPoly(11, 0, 5, 0);
  // The arguments are the sound type, the key, the sound number and the dummy polygon. Type and
  // number together name the sound; a change of the polygon alone is not a new sound.
  sys.RequestSingleSe(2, 0, 300, 10);
  Step();
  ASSERT_EQ(fx.sounds.size(), 1u);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[0], 1.0f);
  sys.RequestSingleSe(2, 0, 300, 11);  // same sound at a new point: only the emitter moves
  Step();
  EXPECT_EQ(fx.sounds.size(), 1u);
  EXPECT_EQ(fx.sounds[0].moves, 1);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[1], 5.0f);
  // Number 301 replaces 300 under the same key: the old sound is stopped and a second one is
  // started, instead of the first one being moved.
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
  // Two requests with key -1 are not merged. Each has a slot and a sound of its own, and the sound
  // is released to play to its end, not stopped, so both slots can leave in the first update.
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
  // Added out of order of distance on purpose: the delays keep the order of the polygons, while
  // the flames below must appear in order of time, so the second point lights first.
  links.AddPoly(200, 0.45f, 0, 0);
  links.AddPoly(200, 0.05f, 0, 0);
  links.AddPoly(200, 0.8f, 0, 0);
  const tl_float32 hit[3] = {0, 0, 0};
  sys.StartBurn(chr, hit);
  auto* slot = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 0));
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->delayCount, 3);
  EXPECT_NEAR(slot->ignitionDelays[0], 0.3f + 1.0f / 60.0f, 1e-5f);
  EXPECT_FLOAT_EQ(slot->ignitionDelays[1], 1.0f / 60.0f);
  // A delay of 0 marks a point that never ignites. A point right at the hit therefore gets 1/60 s
  // and not 0, or it could not be told from one out of reach.
  EXPECT_EQ(slot->ignitionDelays[2], 0.0f);
  EXPECT_EQ(slot->sfxId, 800);
  EXPECT_EQ(slot->soundId, 7900);

  // Two steps make up the shortest delay of 1/60 s, so the loop can see when each flame starts to
  // within one step. Its 120 steps cover 1 s, well past the last ignition at about 0.317 s.
  const tl_float32 dt = 1.0f / 120.0f;
  tl_float32 t = 0.0f;
  std::vector<tl_float32> lit;  // times at which the flames appeared
  for (int i = 0; i < 120 && sys.CountSlots() > 0; ++i) {
    const size_t before = fx.effects.size();
    Step(dt);
    t += dt;
    // Records one time for each effect made in this step, so two flames lit together would give
    // two equal entries.
    for (size_t k = before; k < fx.effects.size(); ++k) lit.push_back(t);
  }
  ASSERT_EQ(lit.size(), 2u) << "the point at 0.8 m never burns";
  EXPECT_NEAR(lit[0], 1.0f / 60.0f, 1e-4f);
  EXPECT_NEAR(lit[1], 0.3f + 1.0f / 60.0f, dt);
  // The burn has one sound for the whole slot, although two flames were lit.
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
  // The first hit is 0.7 away from the only burn point and the second is exactly on it. When both
  // fall in one frame the nearer one decides, which gives the smallest delay, 1/60 s.
  const tl_float32 far[3] = {0.5f, 0.0f, 0.7f}, near[3] = {0.5f, 0, 0};
  sys.StartBurnSecond(chr, far);
  sys.StartBurnSecond(chr, near);
  auto slots = Slots<ChrBurnSlot>(4);
  ASSERT_EQ(slots.size(), 1u) << "two hits in a frame burn one slot";
  EXPECT_FLOAT_EQ(slots[0]->ignitionDelays[0], 1.0f / 60.0f) << "the earlier delay";
  EXPECT_EQ(slots[0]->sfxId, 883);
  EXPECT_EQ(slots[0]->soundId, 8803);
  // The update closes the frame. Hits before it are merged into the slot, the next hit opens
  // another one, and three frames with a hit give three slots.
  Step();
  sys.StartBurnSecond(chr, near);
  Step();
  sys.StartBurnSecond(chr, near);
  Step();
  ASSERT_EQ(Slots<ChrBurnSlot>(4).size(), 3u);
  // Key 10 belongs to the first slot this family opened in the test, which makes it the oldest. It
  // is kept in a pointer because the next hit takes the key away from it.
  ChrBurnSlot* oldest = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 10));
  ASSERT_NE(oldest, nullptr);
  sys.StartBurnSecond(chr, near);
  EXPECT_EQ(oldest->GetKey(), -1) << "the fourth hit puts out the oldest burn";
  ChrBurnSlot* fresh = static_cast<ChrBurnSlot*>(sys.FindSlot(4, 10));
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, oldest);
  // A key alone would not prove a new burn. The different address and the elapsed time of 0 show
  // that key 10 now names a slot that starts from the beginning.
  EXPECT_EQ(fresh->elapsed, 0.0f);
  // Four slots are in the list before this update: three that burn and the one that was put out.
  // The update removes the latter.
  Step();
  EXPECT_EQ(Slots<ChrBurnSlot>(4).size(), 3u);
}

TEST_F(ChrSlots, BurnVariantsAndModelsWithoutBurnPoints) {
  links.hasNpc = true;
  // With byte 320 of the row at 2 and burn variant 1 the burn takes effect 10901, where the
  // earlier test, with no row and variant 0, got 800.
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
  // With two equal distances of 0.1 there is no span between them to spread a delay over. A point
  // closer than that ignites at once with 1/60 s and any other never burns. The limit is strict:
  // 0.1 itself already counts as outside.
  EXPECT_FLOAT_EQ(BurnIgnitionDelay(0.05f, 0.1f, 0.1f, 0.6f), 1.0f / 60.0f);
  EXPECT_EQ(BurnIgnitionDelay(0.1f, 0.1f, 0.1f, 0.6f), 0.0f);
  EXPECT_EQ(BurnIgnitionDelay(0.3f, 0.1f, 0.1f, 0.6f), 0.0f);
}

// ---- camouflage

TEST_F(ChrSlots, CamouflageHoldsBetweenItsDistancesAndStepsAlpha) {
  auto request = [&](tl_int32 prio, tl_float32 farAlpha) { sys.SetCamouflage(prio, 5.0f, 10.0f, farAlpha, 0.5f, true); };
  // Seven metres lies between the two distances 5 and 10, where a state is only kept, never
  // entered. A new slot starts in the near state, so it stays there.
  links.playerPos[0] = 7.0f;
  request(1, 0.0f);
  Step();
  auto* slot = static_cast<ChrCamouflageSlot*>(sys.FindSlot(21, 0));
  ASSERT_NE(slot, nullptr);
  EXPECT_FALSE(slot->flags & ChrCamouflageSlot::kFar);
  // Alpha moves by 0.05 an update toward its target instead of jumping: from 1.0 the first update
  // gives 0.95, and the character's own alpha factor follows it.
  EXPECT_FLOAT_EQ(slot->alpha, 0.95f);
  EXPECT_FLOAT_EQ(chr->alphaScale, 0.95f);
  EXPECT_TRUE(chr->stateFlags4 & 0x80);
  // Beyond 10 m the far state is entered. It then holds at 7 m and is left only below 5 m, so a
  // player standing near one limit does not make the character flicker.
  links.playerPos[0] = 11.0f;
  request(1, 0.0f);
  Step();
  EXPECT_TRUE(slot->flags & ChrCamouflageSlot::kFar);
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
  request(1, 0.3f);
  // The lower number wins and brings its own far alpha with it, here 0.3 instead of the 0.2 that
  // was asked for first.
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
  // Counts the Step already made above. The limit of 40 keeps the test from hanging; at 0.05 an
  // update even a climb from 0 takes little more than 20.
  int updates = 1;
  while (sys.CountSlots() > 0 && updates < 40) Step(), ++updates;
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_FLOAT_EQ(chr->alphaScale, 1.0f) << "drawn with factor 1.0 in its last update";
  Step();
  EXPECT_FALSE(chr->stateFlags4 & 0x80) << "held only while the slot runs";
}

// ---- action points

TEST_F(ChrSlots, ActionPointsOnePerInstanceWithTheirBitsAndValues) {
  links.AddPoly(221, 1, 0, 0);
  links.AddPoly(221, 2, 0, 0);
  // The third argument pair of value and height matters here: 254.6 is the polygon's own value,
  // which a point of id 228 rounds to its radius. The 221 points take byte 305 of the row, 9,
  // instead.
  links.AddPoly(228, 3, 0, 0, 254.6f);
  links.hasNpc = true;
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

  // The mask has one bit for each kind of point, not for each instance, so both 221 points become
  // invalid together.
  chr->actPntInvalidateMask = 0x02;  // both 221 points share bit 1
  sys.RequestActPnt(*chr);
  // One second of updates after a single request. The slot does not need renewing, and the
  // suppressed flag has time to appear.
  for (int i = 0; i < 30; ++i) Step();
  EXPECT_FALSE(links.points[0]->flags & ActPnt::kLockValid);
  EXPECT_FALSE(links.points[1]->flags & ActPnt::kLockValid);
  EXPECT_TRUE(links.points[0]->flags & ActPnt::kLockSuppressed);
  EXPECT_TRUE(links.points[2]->flags & ActPnt::kSpecialValid) << "the special point is unaffected";
  // The search looks at lock points only: the special point is still valid, but it is not
  // returned.
  EXPECT_EQ(slot->FindValidPoint(), nullptr);

  // The model losing points: only those present are read.
  links.polys.resize(1);
  Step();
  // The points can still be read after the slots are gone because the links own them; the slot
  // only drops its reference and clears the owner.
  sys.DestroyAllSlots();
  EXPECT_EQ(links.points[0]->owner, -1);
  EXPECT_EQ(links.points[0]->refCount, 0);
}

TEST_F(ChrSlots, SpecialPointValueClampsAndComesFromTheRowFirst) {
  struct Case {
    tl_float32 value;
    tl_uint8 rowByte;
    tl_uint8 expect;
  };
  // Byte 321 of the row wins when it is not 0, so 80 with byte 7 gives 7. With byte 0 the
  // polygon's value is used, rounded and held within 0 to 255: -3 gives 0, 300 gives 255 and 12.4
  // gives 12.
  for (const Case& c : {Case{-3.0f, 0, 0}, Case{300.0f, 0, 255}, Case{12.4f, 0, 12}, Case{80.0f, 7, 7}}) {
    links.polys.clear();
    links.AddPoly(228, 0, 0, 0, c.value);
    links.hasNpc = true;
    links.npc[321] = c.rowByte;
    // An action point slot lives on without requests, so the old one is removed to make the next
    // case read its own row and polygon.
    sys.DestroyAllSlots();
    sys.RequestActPnt(*chr);
    Step();
    ASSERT_FALSE(links.points.empty());
    // Points of earlier cases stay in the list, so the one just made is the last.
    EXPECT_EQ(links.points.back()->lockRadius, c.expect) << c.value;
  }
}

// ---- body effects and fades

TEST_F(ChrSlots, SoulDeadKeepsOpaqueThenFadesAndInstantHidesAtOnce) {
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  // Bit 0 is the suspend bit. The slot lives as long as it is set, and the test clears it at the
  // end to see the slot go.
  block.flags = 1;
  entry.actionFlags = &block;
  chr->entry = &entry;
  EXPECT_EQ(sys.RequestSoulDead(false), 0);
  tl_float32 t = 0.0f;
  tl_float32 firstFade = -1.0f, gone = -1.0f;
  // Steps of 1/300 s let both moments be measured to within 2 / 300 s. The loop covers about 3.3
  // s, more than the 1.5 s of full opacity and the 0.667 s of fading together.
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

  EXPECT_EQ(sys.RequestSoulDead(true), 0);
  Step();
  EXPECT_EQ(chr->alphaScale, 0.0f);
  block.flags = 0;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "ends once the suspend bit goes";
  // The entry and its flag block are locals of this test while the character lives until TearDown,
  // so the pointer has to be cleared here.
  chr->entry = nullptr;
}

TEST_F(ChrSlots, ShineSurvivesASweepAndRespawnsItsEffect) {
  int model = 0;
  // The address of an int is enough to give the slot a model that is not null; nothing may be read
  // through it as a model.
  arg.model = &model;
  links.AddPoly(90, 0, 1, 0);
  sys.RequestShineTreasureSlot()->Configure(99003);
  Step();
  EXPECT_EQ(fx.Live(99003), 1);
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 1.0f);
  // An ordinary sweep deletes the effect but leaves this slot with its settings, so the next
  // update spawns the effect again: two spawned in all, one alive.
  sys.SweepSlots();
  EXPECT_EQ(fx.Live(99003), 0);
  EXPECT_EQ(sys.CountSlots(), 1);
  Step();
  EXPECT_EQ(fx.Live(99003), 1);
  EXPECT_EQ(fx.Spawned(99003), 2);
  // The slot takes no part in the rule of one request per update. It ends when its on flag is
  // cleared, and then deletes its effect.
  static_cast<ChrShineTreasureSlot*>(sys.FindSlot(0, 0))->flags &= ~ChrShineTreasureSlot::kOn;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(fx.Live(99003), 0);
}

TEST_F(ChrSlots, ShinpanshaLivesWhileRequestedAndStatueFollowsItsPoints) {
  sys.RequestShinpanshaHara();
  Step();
  EXPECT_EQ(fx.Live(15045), 1);
  Step();
  EXPECT_EQ(fx.Live(15045), 0);
  EXPECT_EQ(sys.CountSlots(), 0);

  links.AddPoly(200, 0, 0, 0);
  links.AddPoly(200, 1, 0, 0);
  sys.RequestStatueDeadSlot()->stoneFlag = 1;
  Step();
  EXPECT_EQ(fx.Live(902), 2);
  // With one point fewer the slot starts over: it leaves its two effects running and spawns one
  // for the point that remains, which makes 2 + 1 = 3. The sweep does not delete them either.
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
  // The base has to come first, since it creates the character that is given the entry and the
  // flag here. Bit 0x08 and the active state must both be set for the character to count as shown.
  void SetUp() override {
    ChrSlots::SetUp();
    entry.state = WorldChrEntry::kStateActive;
    chr->entry = &entry;
    chr->stateFlags |= 0x08;
  }
  void TearDown() override {
    // The entry is a member of this fixture, so the character lets go of it before the base
    // deletes the character.
    chr->entry = nullptr;
    ChrSlots::TearDown();
  }
  WorldChrEntry entry;
};

TEST_F(ChrShownSlots, FootEffectTakesTheFloorByteAndStopsFollowingOnANewFloor) {
  // Only the low byte of the floor material counts: 0x34 is 52, and with the base 100 the effect
  // becomes 152.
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
  // From the update that sees the new material the effect no longer follows, so it keeps X 2 from
  // the update before although the point is at 3 now.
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
  // Clearing the drawn bit ends the slot in a different way from a change of floor: its effect is
  // deleted with everything it spawned, instead of playing on.
  chr->stateFlags &= static_cast<tl_uint8>(~0x08);
  Step();
  EXPECT_EQ(sys.CountSlots(), 0) << "no longer shown: the effect goes at once";
  EXPECT_TRUE(fx.effects[1].tree);
}

TEST_F(ChrShownSlots, ConditionEffectsPerInstanceAndOneSoundAtTheirMean) {
  links.AddPoly(30, 0, 0, 0);
  links.AddPoly(30, 3, 0, 0);
  links.AddPoly(30, 0, 6, 0);
  auto request = [&] { sys.StartConditionSfxSe(10002, 30, 165, 4000, 30, 170, -1, -1, 180, 4100); };
  request();
  Step();
  EXPECT_EQ(fx.Live(165), 3);
  EXPECT_EQ(fx.Live(170), 3) << "the start effect in a slot of its own";
  ASSERT_EQ(fx.sounds.size(), 1u);
  // The sound is placed at the mean of the three points: X is (0 + 3 + 0) / 3 = 1 and Y is (0 + 0
  // + 6) / 3 = 2.
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[0], 1.0f);
  EXPECT_FLOAT_EQ(fx.sounds[0].pos[1], 2.0f);
  EXPECT_EQ(fx.sounds[0].type, 5);
  // The request finds the slot by its key 10002, so it only renews it. The start effect belongs to
  // the making of the slot and is not played again.
  request();
  Step();
  EXPECT_EQ(fx.Spawned(170), 3) << "found again: no second start effect";

  // A frame without request releases: effects run out, sound stops, end effect plays.
  Step();
  EXPECT_EQ(sys.FindSlot(20, 10002), nullptr);
  // Goes through all effects because the list also holds the start and end effects, which follow
  // other rules than the running effect 165.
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
  EXPECT_NE(sys.FindSlot(20, 10002), nullptr);
  Step();
  // Three points played the start effect once for each of the two slots, so the total is 3 + 3 =
  // 6.
  EXPECT_EQ(fx.Spawned(170), 6);
}

TEST_F(ChrShownSlots, ConditionSurvivesTheDeathSweepAndReleasesLater) {
  sys.StartConditionSfxSe(5, -1, 166, -1, -1, -1, -1, -1, -1, -1);
  Step();
  // The death sweep spares the slot and does not release it either. The release comes with the
  // next update, for want of a request.
  sys.SweepSlotsOnDeath();
  EXPECT_NE(sys.FindSlot(20, 5), nullptr);
  Step();  // not asked for: released
  EXPECT_EQ(sys.FindSlot(20, 5), nullptr);
  // The released slot still waits for its running effect, so the effect has to die before the
  // count can reach 0.
  for (auto& e : fx.effects) e.alive = false;
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
}

// ---- contacts

TEST_F(ChrSlots, PlayerContactsWithNonPlayers) {
  PlayerIns* player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
  ASSERT_TRUE(player->IsPlayerIns());
  // A second non-player, so that both pairs can be tried: two non-players, which record nothing,
  // and a player with a non-player, which does.
  EnemyIns* other = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000002, u"c2300", 0, nullptr, -1, -1);

  EXPECT_EQ(chr->OnProxyContact(other, true), 1);
  EXPECT_EQ(chr->contacts.Count(), 0) << "non-players keep none of each other";
  EXPECT_EQ(player->OnProxyContact(other, false), 1) << "no entry yet";
  EXPECT_EQ(player->contacts.Count(), 0);
  EXPECT_EQ(player->OnProxyContact(other, true), 1);
  ASSERT_EQ(player->contacts.Count(), 1);
  EXPECT_FLOAT_EQ(player->contacts.head->pushFactor, 1.2f);

  // Touched every frame, the pass-through lasts 1.2 s.
  int frames = 0;
  // Each pass counts 0.1 s, so 1.2 s take 12 passes. The contact is touched before every ageing
  // because one that is not touched is dropped after two. The limit of 100 ends the loop if the
  // pass-through never does.
  while (player->contacts.head->passThrough && frames < 100) {
    player->TouchContact(other);
    player->AgeContacts(0.1f);
    ++frames;
  }
  EXPECT_EQ(frames, 12);
  // Once the pass-through is over the same contact answers 0 where it answered 1 before.
  EXPECT_EQ(player->OnProxyContact(other, false), 0);

  player->AgeContacts(0.1f);  // touched last frame: kept
  EXPECT_EQ(player->contacts.Count(), 1);
  player->AgeContacts(0.1f);  // untouched two frames: gone
  EXPECT_EQ(player->contacts.Count(), 0);
  // The contact list is empty by now, so the player holds nothing that refers to the character
  // deleted here.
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
  // Each call is kept as one line of its name and numbers, so a test can compare, count and order
  // calls of different kinds in a single list.
  std::vector<std::string> calls;
  // Drawn from the front, one for each call. An empty list gives 0, which keeps tests that do not
  // care about chance repeatable.
  std::vector<tl_uint32> randoms;
  std::vector<tl_int32> states;
  tl_int32 resonance = -1, resonanceBase = 0;
  tl_int32 freeLights = 512;
  // Only ever counts up, so a light that was freed and asked for again gets a new number.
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
  // Records the wish only. The kind stays in states, so HasActiveState goes on reporting it until
  // the test removes it.
  void CancelStateKind(ChrIns&, tl_int32 kind) override { calls.push_back("cancel " + std::to_string(kind)); }
  void CastMagic(ChrIns&, tl_int32 id, tl_int32 value, bool, bool) override {
    calls.push_back("cast " + std::to_string(id) + " " + std::to_string(value));
  }
  void ApplySpecialEffect(ChrIns&, tl_int32 id) override { calls.push_back("effect " + std::to_string(id)); }
  void GetResonance(tl_int32& current, tl_int32& base) override { current = resonance, base = resonanceBase; }
  void SetMenuResonanceLevel(tl_int32 level) override { calls.push_back("menu " + std::to_string(level)); }
  tl_int32 GetFloorLightId(const ChrIns&) override { return floorLight; }
  tl_int32 AllocPointLight(const tl_float32*, tl_int32 bank) override {
    // Noted before the check for free lights, so a test can see which bank was asked for even when
    // the request is refused.
    lastBank = bank;
    if (freeLights <= 0) return -1;
    --freeLights;
    return nextLight++;
  }
  void FreePointLight(tl_int32) override { ++freeLights, calls.push_back("free light"); }
  std::vector<AttachMatrix> enchantPoints;
  tl_int32 look = -1;
  tl_float32 lookIntensity = -1.0f;
  tl_int32 CollectPartDmyPolys(const ChrIns&, tl_int32 part, tl_int32 refId, AttachMatrix* out, tl_int32 max) override {
    // Enchant points exist for part 8 and id 206 alone; any other question is answered with none.
    // As with the other collecting calls, the return value is the full number even beyond max.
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
    // Replaces the links the base has just installed. From here on the slots see the polygons
    // added to state, and those added to links have no effect.
    SetChrAttachLinks(&state);
    // The player is updated through playerSys and PlayerStep, the enemy through sys and Step.
    // Keeping the two systems apart lets one test compare a player with a character that is not
    // one.
    player = new (16, TLGetDefaultHeap()) PlayerIns(nullptr, nullptr, 0x10000001, 0, nullptr, -1, -1);
    playerArg = ChrAttachSys::MakeArg(*player);
  }
  void TearDown() override {
    // The player's slots end while the player and the state links still exist; the base then does
    // the same for the enemy and takes the links away.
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
  // Seventy seconds at 30 frames a second. Posts fall due at about 5, 35 and 65 s, so exactly
  // three fit in.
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

  // Ten seconds on the enemy, twice the first wait. The slot is kept alive by the requests but
  // makes no post.
  for (int i = 0; i < 300; ++i) sys.RequestColiseumEntrant(), Step();
  EXPECT_EQ(state.calls.size(), 3u) << "a non-player never posts";
  EXPECT_EQ(sys.CountSlots(), 1);
}

TEST_F(ChrStateSlots, RescueSignsWaitThirtyOrFiveSecondsAndWithdrawWhenTheStateEnds) {
  // The first draw serves group 2, where 6 & 3 = 2 picks the row. The second serves group 3, where
  // 13 mod 12 = 1 does.
  state.randoms = {6, 13};
  auto run = [&](tl_float32 seconds, auto request) {
    for (tl_float32 t = 0; t < seconds; t += 0.5f) request(), PlayerStep(0.5f);
  };
  // 59 updates of 0.5 s reach 29.5 s, one update short of the 30 s wait. The single update of the
  // next run completes it, and only then is a sign sent.
  run(29.5f, [&] { playerSys.RequestRescueSign(2); });
  EXPECT_EQ(state.calls.size(), 0u);
  run(0.5f, [&] { playerSys.RequestRescueSign(2); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 8 120100") << "row 6 & 3";
  // An update without a request means the state has ended: the sign that was sent is withdrawn and
  // the slot goes.
  PlayerStep(0.5f);
  EXPECT_EQ(state.calls.back(), "remove 8");
  EXPECT_EQ(playerSys.CountSlots(), 0);

  state.calls.clear();
  run(30.0f, [&] { playerSys.RequestRescueSign(3); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 9 151022") << "13 mod 12 = row 1";
  PlayerStep(0.5f);

  state.calls.clear();
  // A request that names its row draws no random number and waits 5 s, here ten updates, instead
  // of 30.
  run(5.0f, [&] { playerSys.RequestRescueSignRow(1, 13); });
  ASSERT_EQ(state.calls.size(), 1u);
  EXPECT_EQ(state.calls[0], "sign 13 121330");
  playerSys.RequestRescueSignRow(0, 15);  // another row: the slot ends and withdraws
  PlayerStep(0.5f);
  EXPECT_EQ(Count("remove 12") + Count("remove 18"), 2);
  EXPECT_EQ(playerSys.CountSlots(), 0);

  // Two group-4 states each frame cancel each other: nothing is ever sent.
  state.calls.clear();
  // Twenty seconds are four times the wait of 5 s. The two rows keep replacing each other, so
  // neither ever waits long enough.
  run(20.0f, [&] {
    playerSys.RequestRescueSignRow(1, 12);
    playerSys.RequestRescueSignRow(1, 14);
  });
  EXPECT_EQ(Count("sign 12 121310") + Count("sign 14 121330"), 0);
}

TEST_F(ChrStateSlots, RetributionCastsOnFiveHitsInsideTheWindow) {
  state.states = {170};
  auto hit = [&] { sys.AddRetributionHit(); };
  // Four hits in the first 2 s and 3.5 s without any put the fifth hit 5.5 s after the first, too
  // late to count with it.
  for (int i = 0; i < 4; ++i) hit(), Step(0.5f);
  for (int i = 0; i < 7; ++i) Step(0.5f);  // 3.5 s
  hit();
  Step(0.5f);
  EXPECT_EQ(Count("cast 5710 8"), 0);
  // Forgets the hits of the first part. The next five come at 0, 1, 2, 3 and 4 s, all inside the
  // window, and the cast then cancels state 170 and ends the slot.
  sys.DestroyAllSlots();
  for (int i = 0; i < 5; ++i) hit(), Step(1.0f);
  EXPECT_EQ(Count("cast 5710 8"), 1);
  EXPECT_EQ(Count("cancel 170"), 1);
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrStateSlots, ResonanceLevelFollowsTheOnlineValue) {
  // An online value of 7 gives level 4. The level is passed to the menu as it is and picks special
  // effect 40 + 4 = 44.
  state.resonance = 7;
  sys.RequestResonanceMagic();
  Step();
  EXPECT_EQ(Count("effect 44"), 1);
  EXPECT_EQ(Count("menu 4"), 1);
  // With -1 there is no online value, and the level is built from the base instead: 1, plus 1 for
  // the active state 169, gives 2 and so effect 42.
  state.resonance = -1, state.resonanceBase = 1;
  state.states = {169};
  // 100 updates last 3.3 s. The level is looked at again only after 3 s, so the new one is applied
  // once in that time.
  for (int i = 0; i < 100; ++i) sys.RequestResonanceMagic(), Step();
  EXPECT_EQ(Count("effect 42"), 1) << "base 1 plus state 169, after 3 s";
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
}

TEST_F(ChrStateSlots, LanternVariantsLightsAndRetry) {
  int floor = 0;
  // The slot asks for a light only when the character stands on something, so any address that is
  // not null will do for the floor.
  chr->floorHit = &floor;
  state.floorLight = 0x0305;
  state.AddPoly(203, 0, 1, 0);
  state.AddPoly(201, 0, 2, 0);
  state.AddPoly(211, 0, 3, 0);
  sys.RequestLantern(true, true);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305 + 30) << "index + 30";
  // The three polygons have different heights to show which one is used: effect 209 sits at Y 2,
  // which is polygon 201.
  EXPECT_EQ(fx.Live(209), 1);
  EXPECT_EQ(fx.Live(20239), 0) << "both variants act as the second";
  EXPECT_FLOAT_EQ(fx.effects[0].at.Y(), 2.0f);
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(Count("free light"), 1);
  EXPECT_EQ(fx.Live(209), 0);

  // All lights taken: dark, and asked for again next update.
  state.freeLights = 0;
  // With no light free the slot still lives and remembers that it has none.
  sys.RequestLantern(false, false);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305);
  // Cleared so that the check after the next update proves a second attempt and not just the value
  // left over from the first.
  state.lastBank = -1;
  state.freeLights = 1;
  sys.RequestLantern(false, false);
  Step();
  EXPECT_EQ(state.lastBank, 0x0305);
  auto* lantern = static_cast<ChrLanternSlot*>(sys.FindSlot(12, 0));
  ASSERT_NE(lantern, nullptr);
  EXPECT_GE(lantern->lightIndex, 0);

  // Takes the floor away for the last case, and also keeps the character from pointing at a local
  // that ends with this test.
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
  state.enchantPoints = {AttachMatrix::Translation(0, 1, 0), AttachMatrix::Translation(0, 3, 0)};
  // Types 0 and 5 both give look 0 at intensity 0. The effect and sound ids do not change between
  // the two passes, so after both there are still two effects, one for each point, and one sound.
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
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(state.look, 13);
  // The look fades in: after one update its intensity equals the length of that update, 1/30.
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
  // Shortens the first row of the matrix to a length of 0.1 where a proper axis has length 1. The
  // slot takes this as a collapsed point and places nothing there, but the look does not need
  // points and is set to 12.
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
  // The source is at (5, 1, 0) and the point at (0, 1, 0), so the direction is +X without any
  // height. The effect's Z axis, elements 2, 6 and 10, must become (1, 0, 0).
  source->initialPosition[0] = 5.0f, source->initialPosition[1] = 1.0f;
  ChrSoulEatSlot* eat = sys.AddSoulEatSlot();
  ASSERT_NE(eat, nullptr);
  // The slot has to lie on a 16-byte boundary, and the attach system's own allocation must provide
  // that.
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
  // Deleted only after the slot has ended, because the running slot aims at this character.
  TLDelete(source);

  // Three rows of four, with the translation in the last column. Element 7 is the Y offset, 2, and
  // the rotation is the identity.
  const tl_float32 offset[12] = {1, 0, 0, 0, 0, 1, 0, 2, 0, 0, 1, 0};
  ChrRigidOffsetSfxSlot* rigid = sys.AddRigidOffsetSfxSlot();
  ASSERT_NE(rigid, nullptr);
  EXPECT_EQ(reinterpret_cast<uintptr_t>(rigid) % 16, 0u);
  rigid->Configure(offset, true, 77, 0);
  Step();
  ASSERT_EQ(fx.effects.size(), 2u);
  EXPECT_FLOAT_EQ(fx.effects[1].at.Y(), 2.0f) << "the offset from the character without physics";
  // Unlike the treasure shine, this slot does not survive a sweep, and its effect is deleted with
  // its whole tree.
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
  // An effect without a row gives -1 and null, meaning it shows nothing. The row handed out points
  // into the map, so a test must not replace that row while a slot could still read it.
  void GetEffectVisual(const SpecialEffectEntry& e, tl_int32& id, const tl_uint8*& row) override {
    id = -1, row = nullptr;
    auto it = rows.find(e.effectId);
    if (it != rows.end()) id = 1, row = it->second.data();
  }
  tl_uint32 GetFloorMapId(const ChrIns&) override { return floorMap; }
  // A condition visual: effect, start and end effects, group and priority.
  void AddCondition(tl_int32 effectId, tl_int32 sfx, tl_int32 startSfx, tl_uint8 group, tl_uint8 priority,
                    tl_uint8 b46 = 0) {
    // Builds the raw 48 bytes the code reads by offset: six 32-bit ids from 0, three 16-bit dummy
    // ids from 36, then the group at 44, the priority at 45 and the flag bits at 46. Ids not used
    // are -1, since 0 would be a real number.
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
    // The entries live only for this call. What a slot needs in a later Run has to be taken over
    // while the visuals are applied. The vector has its full size from the start, so the next
    // pointers stay valid.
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
  // Effects 1 and 2 share group 2 with priorities 5 and 3, so only the second is shown. Group 0
  // does not compete, and both of its effects appear whatever their priorities.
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
  // Bit 0x20 of byte 46 makes the ids depend on the map. The floor's map adds 12 x 100 + 10 =
  // 1210, so 600 becomes 1810 and the start effect 700 becomes 1910.
  visual.AddCondition(1, 600, 700, 0, 0, 0x20);
  visual.floorMap = 0x0C010000;  // area 12, block 1: (12 - 0) x 100 + 10
  int floor = 0;
  chr->floorHit = &floor;
  Apply({1});  // just entered the world: no start effect
  Run();
  EXPECT_EQ(fx.Live(1810), 1);
  EXPECT_EQ(fx.Spawned(1910), 0);
  chr->attachSys.DestroyAllSlots();
  // Clears the mark of having just entered the world, which held back the start effect in the
  // first part.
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
  // Reports every character as dead, which lets the state attachments take the path of a dying one
  // without a real death.
  bool IsActionDead(const ChrIns&) override { return true; }
};

TEST_F(ChrVisuals, StateAttachmentsOfADissolvingCharacter) {
  DeadLinks dead;
  SetChrAttachLinks(&dead);
  dead.AddPoly(200, 0, 1, 0);
  dead.AddPoly(221, 0, 2, 0);
  // The fade is already requested before the state attachments are asked for, so the test shows
  // that a running fade alone does not bring the soul conditions.
  chr->attachSys.RequestSoulDead(false);
  chr->UpdateStateAttachments();
  EXPECT_EQ(chr->attachSys.FindSlot(20, 10002), nullptr) << "init attribute 0: no soul-dead conditions";
  EXPECT_NE(chr->attachSys.FindSlot(16, 0), nullptr) << "the action-point slot";
  EXPECT_FALSE(chr->stateFlags5 & 0x02) << "no longer entering";
}

// The world's init attribute of the character.
class AttributeWorld : public ChrWorldLinks {
 public:
  // Returned for any question about init attributes. The value 1 makes the character a soul form;
  // the test above runs with 0 and gets no conditions.
  tl_int32 attribute = 1;
  tl_int32 GetInitAttributeByte(tl_int32, tl_int32) override { return attribute; }
};

TEST_F(ChrVisuals, ADeadSoulFormFadesWithItsConditions) {
  DeadLinks dead;
  SetChrAttachLinks(&dead);
  AttributeWorld world;
  SetChrWorldLinks(&world);
  chr->charaInitId = 1;
  WorldChrEntry entry;
  ChrActionFlagBlock block;
  block.flags = 1;  // suspended while dead
  entry.actionFlags = &block;
  chr->entry = &entry;
  chr->UpdateStateAttachments();
  auto* soul = static_cast<ChrSoulDeadSlot*>(chr->attachSys.FindSlot(22, 0));
  ASSERT_NE(soul, nullptr) << "the state attachments start the fade";
  EXPECT_FLOAT_EQ(soul->timer, 3.25f);
  EXPECT_EQ(chr->attachSys.FindSlot(20, 10002), nullptr) << "not running before its first update";
  // The conditions are added only when the fade slot has had an update, so a Run has to come
  // between the two calls.
  Run();
  chr->UpdateStateAttachments();
  auto* a = static_cast<ChrConditionSfxSeSlot*>(chr->attachSys.FindSlot(20, 10002));
  auto* b = static_cast<ChrConditionSfxSeSlot*>(chr->attachSys.FindSlot(20, 10003));
  ASSERT_NE(a, nullptr);
  ASSERT_NE(b, nullptr);
  EXPECT_EQ(a->sfxId, 165);
  EXPECT_EQ(a->dummyPolyId, 200);
  EXPECT_EQ(b->sfxId, 166);
  // The death from the action controller starts an instant fade.
  chr->attachSys.DestroyAllSlots();
  // Goes through the installed damage links, the way a death from the action controller does. The
  // timer starts at 0 instead of 3.25, so nothing holds the character opaque and the next update
  // hides it.
  GetChrDamageLinks().StartSoulDead(*chr);
  soul = static_cast<ChrSoulDeadSlot*>(chr->attachSys.FindSlot(22, 0));
  ASSERT_NE(soul, nullptr);
  EXPECT_EQ(soul->timer, 0.0f);
  Run();
  EXPECT_EQ(chr->alphaScale, 0.0f) << "gone from the next update";
  // The slots go before the entry and the world links are taken away, since both are locals of
  // this test.
  chr->attachSys.DestroyAllSlots();
  chr->entry = nullptr;
  SetChrWorldLinks(nullptr);
}

}  // namespace
}  // namespace chrtest

namespace chrtest {
namespace {

class CatalystLinks : public AttachFakeLinks {
 public:
  bool rightFlagB = true;
  bool GetHandWeaponFlags(const ChrIns&, bool left, bool& a, bool& b) override {
    // Sets only the second flag, and only for the right hand. The effect can therefore not come
    // from the left.
    a = false, b = !left && rightFlagB;
    return true;
  }
};

TEST_F(ChrStateSlots, SorceryWeaponEffectsAtTheCastingHand) {
  CatalystLinks catalyst;
  SetChrAttachLinks(&catalyst);
  catalyst.AddPoly(21, 0, 1, 0);
  catalyst.AddPoly(20, 0, 2, 0);
  // The fixture prepares only the enemy to be shown. The player needs an active entry and the
  // drawn bit too, or the slot would show nothing.
  WorldChrEntry playerEntry;
  playerEntry.state = WorldChrEntry::kStateActive;
  player->entry = &playerEntry;
  player->stateFlags |= 0x08;
  playerSys.RequestSorceryWepSlot()->Configure(false, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(710), 1) << "the right hand's catalyst";
  // The first argument says that the character is casting. The same slot then swaps effect 710 for
  // 23160 instead of showing both.
  playerSys.RequestSorceryWepSlot()->Configure(true, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(710), 0);
  EXPECT_EQ(fx.Live(23160), 1) << "casting: the alternative effect";
  // Being hidden removes the effect but not the slot, because it was requested for this update.
  // The update after it has no request, and that is what ends the slot.
  player->fadeScale = 0.4f;  // faded below half: not shown
  playerSys.RequestSorceryWepSlot()->Configure(true, false);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(fx.Live(23160), 0);
  EXPECT_EQ(playerSys.CountSlots(), 1);
  PlayerStep(1.0f / 30.0f);
  EXPECT_EQ(playerSys.CountSlots(), 0) << "not requested: ends";
  player->entry = nullptr;
}

}  // namespace
}  // namespace chrtest

#include "Source/Chr/ChrBreathSlot.h"

namespace chrtest {
namespace {

// The dragon, the bridge's dummy polygons and the damage manager's attacks, recorded.
class BreathFakeLinks : public ChrBreathLinks {
 public:
  struct Attack {
    tl_int32 attackId, parent;
    tl_float32 timeValue;
    tl_float32 pos[3] = {};
    // An ended attack stays in the list, so handles, which are indices here, remain valid.
    bool ended = false;
  };
  ChrIns* dragon = nullptr;
  // Only its address matters: it is what FindMapObject returns and what the collecting call must
  // hand back.
  int bridge = 0;
  bool hasBridge = true;
  std::vector<ChrDmyPoly> polys;
  std::vector<Attack> attacks;
  bool refuseAttacks = false;

  void AddPoly(tl_int16 id, tl_float32 x, tl_float32 z) {
    ChrDmyPoly p;
    p.world = AttachMatrix::Translation(x, 0.0f, z);
    p.refId = id;
    polys.push_back(p);
  }
  // Knows entity 1000 as the dragon and, in the next function, 2000 as the bridge, the two ids
  // that Start passes. Any other id finds nothing.
  ChrIns* FindCharacter(tl_int32 entity) override { return entity == 1000 ? dragon : nullptr; }
  void* FindMapObject(tl_int32 entity) override { return entity == 2000 && hasBridge ? &bridge : nullptr; }
  tl_int32 CollectObjectDmyPolys(void* object, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) override {
    EXPECT_EQ(object, &bridge);
    tl_int32 n = 0;
    for (const ChrDmyPoly& p : polys) {
      if (p.refId < lo || p.refId > hi) continue;
      if (n < max) out[n] = p;
      ++n;
    }
    return n;
  }
  tl_int32 CreateAttack(ChrIns& owner, tl_int32 attackId, tl_int32 parent, tl_float32 timeValue) override {
    EXPECT_EQ(&owner, dragon);
    if (refuseAttacks) return -1;
    attacks.push_back({attackId, parent, timeValue});
    return static_cast<tl_int32>(attacks.size()) - 1;
  }
  // False tells the slot that the attack has ended elsewhere, and it then drops it. The output is
  // left untouched in that case.
  bool GetAttackPosition(tl_int32 h, tl_float32 out[3]) override {
    if (attacks[h].ended) return false;
    for (int i = 0; i < 3; ++i) out[i] = attacks[h].pos[i];
    return true;
  }
  void SetAttackPosition(tl_int32 h, const tl_float32 p[3]) override {
    for (int i = 0; i < 3; ++i) attacks[h].pos[i] = p[i];
  }
  void EndAttack(tl_int32 h) override { attacks[h].ended = true; }
  tl_int32 Live() const {
    tl_int32 n = 0;
    for (const Attack& a : attacks) n += a.ended ? 0 : 1;
    return n;
  }
};

class ChrBreath : public ChrSlots {
 protected:
  void SetUp() override {
    ChrSlots::SetUp();
    breath.dragon = chr;
    SetChrBreathLinks(&breath);
    links.AddPoly(10, 0, 2, 0);  // the mouth; the dragon faces -z
  }
  void TearDown() override {
    // The slots must end before the breath links are taken away, since a breath slot ends its
    // attacks through them. The order is therefore the base first, then the links.
    ChrSlots::TearDown();
    SetChrBreathLinks(nullptr);
  }
  ChrHellkiteBreathSlot* Start(tl_int32 kind) {
    sys.StartHellkiteBreath(kind, 1000, 2000);
    // Breath slots all carry key -1, so this tells them from other kinds but not from each other.
    // With several running it returns one of them.
    return static_cast<ChrHellkiteBreathSlot*>(sys.FindSlot(32, -1));
  }
  BreathFakeLinks breath;
};

TEST_F(ChrBreath, FirePointsEruptInOrderOfDistance) {
  breath.AddPoly(10, 0, 0);     // at the mouth (behind it, within the rear range): the first update
  breath.AddPoly(10, 0, -10);   // 10 units in front: 0.4 s
  breath.AddPoly(11, 0, 8);     // behind, beyond the rear range 5: skipped
  breath.AddPoly(10, 0, -45);   // beyond the front range 40: skipped
  breath.AddPoly(200, 0, -5);   // never a fire point
  breath.AddPoly(203, 0, -8);   // a path point without an effect
  // Six polygons are on the bridge and three fire points remain: the two at 0 and 10 units in
  // front, and the path point 203, which is kept with effect -1.
  ChrHellkiteBreathSlot* slot = Start(3002);
  ASSERT_NE(slot, nullptr);
  ASSERT_EQ(slot->firePoints.size(), 3u);
  // The fire travels 5 units in 0.2 s, so 10 units take 0.4 s. Distance is measured along the
  // ground; the height of the mouth does not enter.
  EXPECT_FLOAT_EQ(slot->firePoints[1].delay, 0.4f);
  EXPECT_EQ(slot->firePoints[2].effectId, -1);
  // A front point whose Z axis looks away from the facing is turned about Y; a rear one
  // only when it looks along.
  EXPECT_FLOAT_EQ(slot->firePoints[0].transform.m[0], 1.0f);
  EXPECT_FLOAT_EQ(slot->firePoints[1].transform.m[0], -1.0f);
  EXPECT_FLOAT_EQ(slot->firePoints[2].transform.m[0], 1.0f) << "ids above 200 turn only when facing along";

  // This update and the ten that follow make 11 / 30 = 0.367 s, before the second point is due.
  // Two more reach 0.433 s and pass its delay of 0.4 s.
  Step();
  EXPECT_EQ(fx.Spawned(14010), 1);
  for (int i = 0; i < 10; ++i) Step();
  EXPECT_EQ(fx.Spawned(14010), 1) << "0.367 s: not yet";
  Step(), Step();
  EXPECT_EQ(fx.Spawned(14010), 2);
  EXPECT_EQ(fx.Spawned(14200), 0);
  EXPECT_EQ(fx.Spawned(14203), 0);
  EXPECT_EQ(slot->firePoints.size(), 2u) << "the point without an effect is gone";
}

TEST_F(ChrBreath, LanesPathsAndTheMainAttack) {
  breath.AddPoly(10, 0, -5);    // delay 0.2
  breath.AddPoly(11, 0, -10);   // delay 0.4: the side lanes stop here
  breath.AddPoly(10, 0, -15);   // delay 0.6
  ChrDmyPoly side;              // a side point facing along the breath
  side.world = AttachMatrix::Translation(5, 0, -5);
  // Element 10 is the Z part of the matrix's Z axis. Setting it to -1 makes the point look along
  // the breath, which goes toward -z.
  side.world.m[10] = -1.0f;
  // Side point 152 is paired with path point 202. Point 203 has no partner here, so it must not
  // add any path attacks.
  side.refId = 152;
  breath.polys.push_back(side);
  breath.AddPoly(202, 0, -20);  // its path point: delay 0.8
  breath.AddPoly(203, 0, -20);  // a path point of no side point
  ChrHellkiteBreathSlot* slot = Start(3001);
  ASSERT_NE(slot, nullptr);
  ASSERT_FALSE(breath.attacks.empty());
  EXPECT_EQ(breath.attacks[0].attackId, 5140);
  EXPECT_EQ(breath.attacks[0].parent, -1);
  EXPECT_FLOAT_EQ(breath.attacks[0].timeValue, 0.01f);
  EXPECT_FLOAT_EQ(breath.attacks[0].pos[1], 9.54f) << "the main attack at the mouth's place";
  // 6 waves x 3 lanes over the front set, 6 path attacks for the one matching pair.
  ASSERT_EQ(slot->attacks.size(), 24u);
  for (const auto& a : breath.attacks) {
    if (&a == &breath.attacks[0]) continue;
    EXPECT_EQ(a.parent, slot->mainAttack);
    EXPECT_FLOAT_EQ(a.timeValue, 10000.0f);
  }
  // Lanes are stored wave by wave as left, centre, right: indices 0 to 2 are the first wave, 3
  // begins the second, and the path attacks start at 18.
  const auto& left = slot->attacks[0].waypoints;
  const auto& centre = slot->attacks[1].waypoints;
  ASSERT_EQ(left.size(), 1u) << "a side lane stops at the first point that is not 10";
  ASSERT_EQ(centre.size(), 3u);
  // Each waypoint holds the time from the one before it, not from the start. The first is 0.5 s
  // plus its delay of 0.2, the next 0.4 - 0.2 and the last 0.6 - 0.4.
  EXPECT_FLOAT_EQ(centre[0].remaining, 0.5f + 0.2f);
  EXPECT_FLOAT_EQ(centre[1].remaining, 0.2f);
  EXPECT_FLOAT_EQ(centre[2].remaining, 0.2f);
  // Lane points are shifted by (x, 0, 6) in the point's own frame (turned about Y).
  EXPECT_FLOAT_EQ(left[0].transform.X(), 2.5f);
  // The point is at Z -5 and is turned half round, so the shift of 6 along its own Z becomes -6
  // and gives -11. The turn also changes the sign of the sideways shift.
  EXPECT_FLOAT_EQ(left[0].transform.Z(), -11.0f);
  EXPECT_FLOAT_EQ(slot->attacks[3].waypoints[0].remaining, 1.0f + 0.2f) << "the second wave starts 0.5 s later";
  const auto& path = slot->attacks[18].waypoints;
  ASSERT_EQ(path.size(), 2u);
  EXPECT_FLOAT_EQ(path[0].remaining, 0.2f + 0.8f);
  // The side point at (5, -5) is about 7.07 units away, so its fire arrives after 7.07 / 5 x 0.2 =
  // 0.283 s.
  const tl_float32 sideDelay = std::sqrt(50.0f) / 5.0f * 0.2f;
  // This comes to 0.883 - 1.0 = -0.117 s. A negative time is allowed: the waypoint is already due
  // when the attack gets there.
  EXPECT_NEAR(path[1].remaining, (0.2f + sideDelay + 0.4f) - (0.2f + 0.8f), 1e-5f);
}

TEST_F(ChrBreath, AttacksRunTheirWaypointsAndEnd) {
  breath.AddPoly(200, 0, -5);  // strafed by kind 3010
  ChrHellkiteBreathSlot* slot = Start(3010);
  ASSERT_NE(slot, nullptr);
  EXPECT_TRUE(slot->firePoints.empty()) << "reference id 200 never burns";
  ASSERT_EQ(slot->attacks.size(), 6u);
  // Index 0 in the recorded list is the main attack, so the slot's first attack is number 1 and
  // its sixth is number 6.
  EXPECT_EQ(breath.attacks[1].attackId, 5170);
  EXPECT_FLOAT_EQ(slot->attacks[0].waypoints[0].remaining, 0.5f + 0.2f);
  // Waypoint 0.7 s away from (0, 9.54, 0): a tenth of the time moves a tenth of the way.
  Step(0.07f);
  // The update covers 0.07 of 0.7 s. One tenth of the way from (0, 9.54, 0) to (0, 0, -5) gives Z
  // -0.5 and a height of 9.54 x 0.9 = 8.586.
  EXPECT_NEAR(breath.attacks[1].pos[2], -0.5f, 1e-5f);
  EXPECT_NEAR(breath.attacks[1].pos[1], 9.54f * 0.9f, 1e-4f);
  // An attack ended elsewhere is dropped; the others reach their point and end.
  breath.attacks[6].ended = true;
  Step(0.07f);
  EXPECT_EQ(slot->attacks.size(), 5u);
  // Runs for at most 10 s, so a slot that never ended would fail the check below instead of
  // hanging the test.
  for (int i = 0; i < 100 && sys.CountSlots(); ++i) Step(0.1f);
  EXPECT_EQ(sys.CountSlots(), 0) << "everything finished: the slot ends";
  EXPECT_FLOAT_EQ(breath.attacks[1].pos[2], -5.0f);
  EXPECT_EQ(breath.Live(), 0) << "the slot's end ends the main attack too";

  // A waypoint already due is passed at once; the frame goes on to the next one.
  ChrHellkiteBreathSlot* manual = sys.AddHellkiteBreathSlot();
  ASSERT_NE(manual, nullptr);
  ChrHellkiteBreathSlot::MovingAttack a;
  a.attackHandle = breath.CreateAttack(*chr, 1, -1, 1.0f);
  ChrHellkiteBreathSlot::Waypoint due, next;
  due.transform = AttachMatrix::Translation(100, 0, 0), due.remaining = 0.0f;
  next.transform = AttachMatrix::Translation(0, 0, 10), next.remaining = 0.1f;
  a.waypoints.push_back(due);
  a.waypoints.push_back(next);
  manual->attacks.push_back(std::move(a));
  // The first waypoint has no time left and is dropped without moving the attack to X 100. The
  // whole 0.05 s then counts for the second: half of its 0.1 s, so Z is 5.
  Step(0.05f);
  ASSERT_EQ(manual->attacks.size(), 1u);
  EXPECT_EQ(manual->attacks[0].waypoints.size(), 1u);
  EXPECT_FLOAT_EQ(breath.attacks.back().pos[0], 0.0f);
  EXPECT_FLOAT_EQ(breath.attacks.back().pos[2], 5.0f);
}

TEST_F(ChrBreath, SweepsMissingPartsAndRefusedAttacks) {
  breath.AddPoly(10, 0, 0);
  breath.AddPoly(10, 0, -10);
  Start(3002);
  Start(3002);
  EXPECT_EQ(sys.CountSlots(), 2) << "every start adds a slot";
  Step();
  // Each of the two slots has lit its own fire at the mouth; the second start neither replaced nor
  // joined the first.
  ASSERT_EQ(fx.Live(14010), 2);
  sys.SweepSlots();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(fx.Live(14010), 0);
  EXPECT_EQ(breath.Live(), 0) << "the sweep ends every attack, the main ones too";

  // No map object, no mouth, a kind outside the table: nothing built, ended next update.
  breath.hasBridge = false;
  Start(3002);
  breath.hasBridge = true;
  Start(1234);
  // Takes the dragon's mouth point away. Together with the two starts above this gives three slots
  // that found nothing to build from but were still added to the list.
  links.polys.clear();
  Start(3002);
  // Taken after the three starts, so the last check says that the update which removes these slots
  // makes no attacks either.
  const size_t made = breath.attacks.size();
  for (AttachSysSlotBaseImpl* s = sys.head; s; s = s->next) {
    EXPECT_TRUE(static_cast<ChrHellkiteBreathSlot*>(s)->firePoints.empty());
  }
  Step();
  EXPECT_EQ(sys.CountSlots(), 0);
  EXPECT_EQ(breath.attacks.size(), made);

  // Attacks the damage manager refuses are dropped at the first update; the fire runs.
  links.AddPoly(10, 0, 2, 0);
  breath.refuseAttacks = true;
  ChrHellkiteBreathSlot* slot = Start(3002);
  // 2 x 6 x 3 = 36. The slot lists its attacks before it looks at whether they could be made; each
  // has handle -1 and goes in the first update.
  EXPECT_EQ(slot->attacks.size(), 36u) << "front and rear lanes, none of them made";
  Step();
  EXPECT_TRUE(slot->attacks.empty());
  EXPECT_EQ(slot->firePoints.size(), 2u);
}

}  // namespace
}  // namespace chrtest

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrContacts.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ChrWorldLinks.h"

namespace chrtest {
namespace {

// A player's hands and casting, and visual rows carrying weapon-effect ids.
class PlayerStateLinks : public StateLinks {
 public:
  bool rightCatalyst = false, leftCatalyst = false, casting = false;
  std::map<tl_int32, std::vector<tl_uint8>> rows;
  bool GetHandWeaponFlags(const ChrIns&, bool left, bool& a, bool& b) override {
    a = false, b = left ? leftCatalyst : rightCatalyst;
    return true;
  }
  bool IsCasting(const ChrIns&) override { return casting; }
  void GetEffectVisual(const SpecialEffectEntry& e, tl_int32& id, const tl_uint8*& row) override {
    id = -1, row = nullptr;
    auto it = rows.find(e.effectId);
    if (it != rows.end()) id = 1, row = it->second.data();
  }
  // Writes only the bytes this test needs: the weapon effect id at 32, 3 at byte 42, group 0 at 44
  // and, for the second hand, bit 7 of byte 46. All others stay 0.
  void AddWeaponEffect(tl_int32 effectId, tl_int32 weaponEffect, bool secondHand) {
    std::vector<tl_uint8> v(48, 0);
    std::memcpy(v.data() + 32, &weaponEffect, 4);
    v[42] = 3, v[44] = 0, v[46] = secondHand ? 0x80 : 0;
    rows[effectId] = v;
  }
};

TEST_F(ChrStateSlots, PlayersAskForTheCastingWeaponAndWriteTheWeaponEffectWords) {
  // Hides the fixture's member of the same name and is installed in place of the state links, so
  // the rows and hand flags below are the ones the player's slots see.
  PlayerStateLinks links;
  SetChrAttachLinks(&links);
  auto hands = [&] {
    // Looks in the player's own attach system, where UpdateStateAttachments puts its slots, and
    // not in playerSys. Bit 0x100 of each hand tells whether that hand holds the casting weapon.
    auto* slot = static_cast<ChrSorceryWepSlot*>(player->attachSys.FindSlot(11, 0));
    EXPECT_NE(slot, nullptr);
    return slot ? std::pair<bool, bool>((slot->hands[0].entryFlags & 0x100) != 0, (slot->hands[1].entryFlags & 0x100) != 0)
                : std::pair<bool, bool>(false, false);
  };
  links.rightCatalyst = true;
  player->UpdateStateAttachments();
  EXPECT_EQ(hands(), std::make_pair(false, false)) << "a catalyst counts only while casting";
  links.casting = true;
  player->UpdateStateAttachments();
  EXPECT_EQ(hands(), std::make_pair(true, false));
  EXPECT_EQ(chr->attachSys.FindSlot(11, 0), nullptr) << "only players";

  ChrAsm* record = player->chrAsm;
  ASSERT_NE(record, nullptr);
  record->SetEquipId(ChrAsm::kSlotEffectRight, 5);
  record->SetEquipId(ChrAsm::kSlotEffectLeft, 6);
  // No special effect is active yet, so this call just resets both words. The values 5 and 6
  // written before make the reset visible.
  player->ApplyEffectVisuals();
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectRight), -1);
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectLeft), -1);
  links.AddWeaponEffect(1, 333, false);
  links.AddWeaponEffect(2, 444, true);
  // Also aimed at the second hand and applied after the 444. If -1 were written like any other id,
  // it would wipe the 444 out.
  links.AddWeaponEffect(3, -1, true);
  std::vector<SpecialEffectEntry> entries(3);
  for (int i = 0; i < 3; ++i) {
    entries[i].flags = SpecialEffectEntry::kRunning, entries[i].effectId = i + 1;
    if (i) entries[i - 1].next = &entries[i];
  }
  player->hp = 10;
  player->ApplyEffectVisualsOf(&entries[0]);
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectRight), 333);
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectLeft), 444) << "bit 7: the second hand; -1 writes nothing";
  // The entry point for one entry applies only rows whose byte 321 is 3.
  std::vector<tl_uint8> row(400, 0);
  entries[0].row = SoloRow(row.data(), 400);
  entries[0].next = nullptr;
  // Back to -1, because the 333 from the list above would otherwise hide that the first call wrote
  // nothing.
  record->SetEquipId(ChrAsm::kSlotEffectRight, -1);
  player->ApplyEffectVisualRowOfKind3(entries[0]);
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectRight), -1);
  row[321] = 3;
  player->ApplyEffectVisualRowOfKind3(entries[0]);
  EXPECT_EQ(record->GetEquipId(ChrAsm::kSlotEffectRight), 333);
  // Done here and not left to the fixture, as the links these slots use are a local of this test.
  player->attachSys.DestroyAllSlots();
}

// Map hit parts as the world describes them, and where a touched one goes.
class TouchWorld : public ChrWorldLinks {
 public:
  ChrFloorPart part;
  bool ReadFloorPart(const void*, ChrFloorPart& out) override {
    out = part;
    return true;
  }
};
class TouchRecorder : public ChrTouchLinks {
 public:
  std::vector<std::string> calls;
  void NoticeTouchHitPart(ChrIns&, void*) override { calls.push_back("notice"); }
  void HandHitPartToManipulator(ChrIns&, void*) override { calls.push_back("manipulator"); }
};

TEST_F(ChrSlots, TouchedHitPartsFloorValuesAndTheBaseLinks) {
  TouchWorld world;
  TouchRecorder touch;
  SetChrWorldLinks(&world);
  SetChrTouchLinks(&touch);
  int part = 0;
  // A part of type 11 is noticed and also handed to the manipulator, in that order. Type 12 is
  // only noticed, which gives three calls for the two touches.
  world.part.hitType = 11;
  chr->OnTouchHitPart(&part);
  world.part.hitType = 12;
  chr->OnTouchHitPart(&part);
  EXPECT_EQ(touch.calls, (std::vector<std::string>{"notice", "manipulator", "notice"}));

  // The floor's packed light id and block map id, read from the floor part.
  ChrAttachLinks base;
  EXPECT_EQ(base.GetFloorLightId(*chr), -1) << "no floor part";
  chr->floorHit = &part;
  world.part.lightId = 3, world.part.blockIndex = 5, world.part.blockMapId = 0x0C010000;
  // The light id goes in the high byte and the block index in the low one: 3 x 256 + 5 = 0x305. A
  // light id of -1 gives -1 as a whole and is not packed.
  EXPECT_EQ(base.GetFloorLightId(*chr), 0x305);
  EXPECT_EQ(base.GetFloorMapId(*chr), 0x0C010000u);
  world.part.lightId = -1;
  EXPECT_EQ(base.GetFloorLightId(*chr), -1);
  chr->floorHit = nullptr;
  SetChrTouchLinks(nullptr);
  SetChrWorldLinks(nullptr);

  // The frame's links ask for the state attachments and age the contacts; the time-act
  // links ask the attach system for their slots.
  ChrUpdateLinks frame;
  frame.RequestStateAttachments(*chr);
  EXPECT_NE(chr->attachSys.FindSlot(16, 0), nullptr) << "the action-point slot";
  ChrActionLinks events;
  // These calls take plain numbers as the time-act events supply them. The 1 turns into the soft
  // end flag, and 255 means no part and is turned into -1.
  events.StartSingleEffect(*chr, 7, 1, 0, 100, 255, 5);
  events.UpdateMultiEffect(*chr, 8, 1, 200, 6);
  events.RequestTraceEffect(*chr, 9, 300, 255, 1, 2);
  events.UpdateSingleSound(*chr, 10, 3, 0, 4000);
  events.StartFootEffect(*chr, 100, 1);  // not shown: nothing
  auto* single = static_cast<ChrSingleSfxSlot*>(chr->attachSys.FindSlot(2, 7));
  ASSERT_NE(single, nullptr);
  EXPECT_EQ(single->requestedEffectId, 100);
  EXPECT_EQ(single->part, -1);
  EXPECT_TRUE(single->flags & ChrSingleSfxSlot::kSoftEnd);
  auto* multi = static_cast<ChrMultiSfxSlot*>(chr->attachSys.FindSlot(3, 8));
  ASSERT_NE(multi, nullptr);
  EXPECT_TRUE(multi->flags & ChrMultiSfxSlot::kKeep);
  ASSERT_NE(chr->attachSys.FindSlot(14, 9), nullptr);
  auto* sound = static_cast<ChrSingleSeSlot*>(chr->attachSys.FindSlot(1, 10));
  ASSERT_NE(sound, nullptr);
  EXPECT_EQ(sound->requestedSoundId, 4000);
  // A foot effect slot would be kind 7 with key -1. The character has no entry here, so it does
  // not count as shown and no slot is added.
  EXPECT_EQ(chr->attachSys.FindSlot(7, -1), nullptr);
  chr->attachSys.DestroyAllSlots();
}

TEST_F(ChrSlots, SlotPagesShowTheirKindsLines) {
  DbgMenuStaticLabelNode* parent = NewDbgMenuStaticLabelNode(u"slots");
  // Has to be set before the slots are made: each new slot hangs its page under this node, which
  // gives the four children checked below.
  sys.debugParent = parent;
  ChrFootEffectSlot* foot = sys.AddFootEffectSlot();
  ChrConditionSfxSeSlot* condition = sys.RequestConditionSfxSeSlot(4);
  condition->Set(true, 200, 165, -1, -1, -1, -1);
  // The translation is again the last column, elements 3, 7 and 11, so the page must show 0.5,
  // 0.25 and 2.
  const tl_float32 offset[12] = {1, 0, 0, 0.5f, 0, 1, 0, 0.25f, 0, 0, 1, 2};
  sys.AddRigidOffsetSfxSlot()->Configure(offset, false, 77, 3);
  sys.RequestWepEnchant(1, 800, 900, 2, false);
  ASSERT_EQ(parent->GetChildCount(), 4u);
  struct Case {
    AttachSysSlotBaseImpl* slot;
    // Two lines come first on every page and the kind adds its own after them, 10 for the foot
    // effect. The numbers in shown count from 0 over the whole page, so its first own line is
    // number 2.
    size_t lines;
    std::vector<std::pair<size_t, std::u16string>> shown;
  } cases[] = {
      {foot, 2 + 10, {{2, u"------------------------------------------"}, {3, u"≪-1≫ < SFXID"},
                      {6, u"≪0.0000≫ < 強制用高さ [m]"}, {8, u"≪いいえ≫ < 表示するか"}, {11, u"≪0≫<高さタイプ ≪0≫<向きタイプ"}}},
      {condition, 2 + 18, {{3, u"≪165≫ < SFXID"}, {5, u"≪200≫ < 追従ダミポリID"}, {11, u"≪いいえ≫ < 更新済みか"}, {14, u"≪はい≫ < SFXによる自動更新をするか"}, {19, u"≪0≫ < SFX制御数"}}},
      {sys.FindSlot(8, -1), 2 + 11, {{3, u"≪77≫ < SFXID"}, {4, u"≪3≫ < 追従リジッドシステムインデックス"},
                                     {9, u"≪0.5000, 0.2500, 2.0000≫ < オフセット座標"}, {11, u"≪はい≫ < 表示するか"}}},
      {sys.FindSlot(18, 1), 2 + 12, {{4, u"≪800≫ < 要求SFXID"}, {11, u"≪はい≫ < 更新済みか"}, {13, u"≪0≫ < SFX数"}}},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.slot, nullptr);
    DbgMenuItemNode* page = c.slot->debugNode;
    ASSERT_NE(page, nullptr);
    SCOPED_TRACE(c.slot->GetKind());
    ASSERT_EQ(page->GetChildCount(), c.lines);
    // Compared inside EXPECT_TRUE, so a failure reports the line number given here, and the trace
    // above adds the slot's kind.
    for (const auto& [line, text] : c.shown) EXPECT_TRUE(dbgmenutest::DrawnLine(*page->GetChild(line)) == text) << line;
  }
  // Destroying the slots also takes their pages out of the tree. This comes before the parent is
  // deleted, so no slot is left with a page under a node that is gone.
  sys.DestroyAllSlots();
  EXPECT_EQ(parent->GetChildCount(), 0u);
  delete parent;
}

}  // namespace
}  // namespace chrtest
