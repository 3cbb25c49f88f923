// The character's time-act event handler over time-act files written by taewrite: what
// each event type starts or sets, frame by frame.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "Source/Anim/TaeEvent.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrAttachSlots.h"
#include "Source/Chr/ChrFrameLinks.h"
#include "Source/Chr/ChrTaeAnimEvent.h"
#include "Source/Chr/ChrUpdateLinks.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/tests/ChrActionTestSupport.h"
#include "Source/GameRule/tests/RuleTestSupport.h"
#include "tools/taewrite/ChrTaeParams.h"

namespace chrtest {

using namespace NS_ZARN;
using gwtools::ChrTaeEvent;

namespace {

// One animation (id 1) of a written time-act file, stepped at 30 frames a second.
class TaeRun {
 public:
  explicit TaeRun(std::vector<gwtools::TaeEventDesc> events) {
    gwtools::TaeFileDesc file;
    gwtools::TaeAnimDesc anim;
    anim.id = 1;
    anim.events = std::move(events);
    file.anims.push_back(anim);
    bytes_ = gwtools::WriteTae(file);
    const char* why = nullptr;
    // The image is attached to the memory of bytes_, so the buffer is a member declared before
    // image_ and is destroyed after it.
    attached_ = image_.Attach(reinterpret_cast<tl_uint8*>(bytes_.data()), static_cast<tl_uint32>(bytes_.size()), &why);
  }
  bool Attached() const { return attached_; }
  // Frames 0..n-1: windows (i / 30, (i + 1) / 30], the first from 0.
  void Frames(int n, TaeAnimEvent& handler) {
    const TaeAnimation a = image_.FindAnimation(1);
    for (int i = 0; i < n; ++i) FireEventsInWindow(a, i / 30.0f, (i + 1) / 30.0f, handler);
  }

 private:
  std::string bytes_;
  TaeImage image_;
  bool attached_ = false;
};

// Keeps hero points in a map keyed by the game data's address. The pointer is never followed, so a
// test may use any distinct address as game data. An address not yet in the map reads as 0.
class TaeHeroPoints : public ChrFrameLinks {
 public:
  tl_int32 GetHeroPoint(const PlayerGameData* d) override { return points[d]; }
  void SetHeroPoint(PlayerGameData* d, tl_int32 v) override { points[d] = v; }
  std::map<const PlayerGameData*, tl_int32> points;
};

// Answers the handler's questions from plain fields that a test sets, and records the model
// parameters it is handed.
class TaeChr : public ActingChr {
 public:
  explicit TaeChr(tl_int32 handle) : ActingChr(handle) {}
  tl_int32 GetVowType() const override { return vowType; }
  tl_int32 GetVowPoints(tl_int32) const override { return vowPoints; }
  void SetModelParam(tl_uint32 index, tl_float32 value) override { modelParams.push_back({index, value}); }
  void* GetChrAsm() override { return assembly; }
  ChrAsm* assembly = nullptr;
  tl_int32 vowType = 0, vowPoints = 0;
  std::vector<std::pair<tl_uint32, tl_float32>> modelParams;
};

class ChrTaeEventTest : public ::testing::Test {
 protected:
  void SetUp() override {
    SetChrActionLinks(&links);
    chr = new (16, TLGetDefaultHeap()) TaeChr(0x10000000);
    handler = new ChrTaeAnimEvent(nullptr, chr);
    // The handler writes into the fixture's flags, where the tests can read them after a run.
    handler->SetActionFlagsForTest(&flags);
  }
  void TearDown() override {
    // The handler was built on chr and is deleted before it.
    delete handler;
    // Some tests point this at a node on their own stack, which is gone by now; it must be cleared
    // before the character is destroyed.
    chr->throwNode = nullptr;
    TLDelete(chr);
    SetChrActionLinks(nullptr);
    SetChrFrameLinks(nullptr);
  }
  // Each call writes a new file and starts again at frame 0, so events limited to the first frame
  // fire once per call. The flags and the character are not reset in between: what one run sets is
  // still there in the next.
  void Run(std::vector<gwtools::TaeEventDesc> events, int frames) {
    TaeRun run(std::move(events));
    ASSERT_TRUE(run.Attached());
    run.Frames(frames, *handler);
  }
  FakeActionLinks links;
  TaeChr* chr = nullptr;
  ChrTaeAnimEvent* handler = nullptr;
  ActionFlags flags;
};

}  // namespace

TEST_F(ChrTaeEventTest, SpecialChrTypesStartNoAttackButKeepTheirFlags) {
  chr->chrType = 4;
  // Type 1 starts no attack for chrType 4, but the run must still leave its action flag set.
  Run({ChrTaeEvent(0.0f, 1.0f, 1, {0, 2, 100}), ChrTaeEvent(0.0f, 1.0f, 0, {5})}, 3);
  EXPECT_TRUE(links.created.empty());
  EXPECT_NE(flags.actionFlags & (1u << 2), 0u);
  chr->chrType = 5;
  Run({ChrTaeEvent(0.0f, 1.0f, 1, {0, 2, 100})}, 3);
  ASSERT_EQ(links.created.size(), 1u);  // kept alive by the later frames
  // The behaviour id is built from the event's last parameter: 200000000 + 100. The parameter
  // before it, 2, picks the attack slot.
  EXPECT_EQ(links.created[0].behaviorId, 200000100);
  EXPECT_EQ(chr->attackSlots[2].handle, 100);
}

TEST_F(ChrTaeEventTest, KeyGateOfSingleEffects) {
  // The last parameter is the key. With -1 the effect starts in the first frame only, once in
  // three frames; with key 3 it is requested in every frame, so three times.
  Run({ChrTaeEvent(0.0f, 1.0f, 96, {300, 10, -1})}, 3);
  ASSERT_EQ(links.singleEffects.size(), 1u);
  EXPECT_EQ(links.singleEffects[0].effectId, 300);
  EXPECT_EQ(links.singleEffects[0].dummyPoly, 10);
  links.singleEffects.clear();
  Run({ChrTaeEvent(0.0f, 1.0f, 96, {300, 10, 3})}, 3);
  EXPECT_EQ(links.singleEffects.size(), 3u);
}

// Types 114 and 115 request the use effect of the key (kind 2 on part 8; no goods or
// spell in use gives effect -1), a negative key only in the first frame; type 306 hands
// the interpolated value to the model parameter of its index every frame.
TEST_F(ChrTaeEventTest, UseEffectsAndModelParameters) {
  Run({ChrTaeEvent(0.0f, 1.0f, 114, {7, 2, 30, 4})}, 2);
  const auto* slot = static_cast<const ChrMagicGoodsUseSfxSlot*>(chr->attachSys.FindSlot(15, 4));
  ASSERT_NE(slot, nullptr);
  EXPECT_EQ(slot->effectId, -1);
  EXPECT_EQ(slot->part, 8);
  EXPECT_EQ(slot->dummyId, 30);
  const tl_int32 before = chr->attachSys.CountSlots();
  // Three frames with a negative key add exactly one slot.
  Run({ChrTaeEvent(0.0f, 1.0f, 115, {7, 1, 30, -1})}, 3);
  EXPECT_EQ(chr->attachSys.CountSlots(), before + 1);
  // The value runs from 0 to 1 over the event, so two frames give two entries with the second
  // larger. The last parameter, 3, is the index.
  Run({ChrTaeEvent(0.0f, 1.0f, 306, {0.0, 1.0, 3})}, 2);
  ASSERT_EQ(chr->modelParams.size(), 2u);
  EXPECT_EQ(chr->modelParams[0].first, 3u);
  EXPECT_LT(chr->modelParams[0].second, chr->modelParams[1].second);
  chr->chrType = 4;  // a special CHR_TYPE: neither
  Run({ChrTaeEvent(0.0f, 1.0f, 306, {0.0, 1.0, 3}), ChrTaeEvent(0.0f, 1.0f, 114, {7, 2, 30, -1})}, 1);
  EXPECT_EQ(chr->modelParams.size(), 2u);
  EXPECT_EQ(chr->attachSys.CountSlots(), before + 1);
}

// Sub-types 12 and 47 kill the character.
TEST_F(ChrTaeEventTest, DeathSubTypesKill) {
  for (int sub : {12, 47}) {
    // Health is refilled for each sub-type; otherwise the second would pass on the zero left by
    // the first.
    chr->maxHp = chr->hp = 10;
    Run({ChrTaeEvent(0.0f, 1.0f, 0, {static_cast<double>(sub)})}, 2);
    EXPECT_EQ(chr->hp, 0) << sub;
  }
}

TEST_F(ChrTaeEventTest, FlagWordAndConditionalFlags) {
  // Bit 32 lies outside the 32-bit word and must be ignored. It runs first because the word has to
  // be still empty for that check; bit 31 is the last valid one.
  Run({ChrTaeEvent(0.0f, 1.0f, 227, {32})}, 1);
  EXPECT_EQ(flags.eventBits, 0u);
  Run({ChrTaeEvent(0.0f, 1.0f, 227, {31})}, 1);
  EXPECT_EQ(flags.eventBits, 0x80000000u);

  // Kind 5 reads slot 49 (0.0 here); from = to = 0 gives v = 0: u equals v.
  Run({ChrTaeEvent(0.0f, 1.0f, 300, {5, 0.0, 0.0, 4})}, 1);
  EXPECT_FALSE(flags.isAnimCancel[0]);
  EXPECT_EQ(flags.actionFlags2 & (1u << 29), 0u);
  // On equality flag 93 is set while flag 4, just above, is not.
  Run({ChrTaeEvent(0.0f, 1.0f, 300, {5, 0.0, 0.0, 93})}, 1);
  EXPECT_NE(flags.actionFlags2 & (1u << 29), 0u);
  // Now v is 1.0 and the slot's 0.0 lies below it, which is what flag 4 needs.
  Run({ChrTaeEvent(0.0f, 1.0f, 300, {5, 1.0, 1.0, 4})}, 1);  // below
  EXPECT_TRUE(flags.isAnimCancel[0]);
}

TEST_F(ChrTaeEventTest, TheCharactersOwnActionSubTypes) {
  // The bit is set beforehand so that its clearing can be seen.
  chr->stateFlags2 = static_cast<tl_uint8>(chr->stateFlags2 | 0x10);
  Run({ChrTaeEvent(0.0f, 1.0f, 0, {88}), ChrTaeEvent(0.0f, 1.0f, 0, {46})}, 1);
  EXPECT_EQ(chr->stateFlags2 & 0x10, 0);
  EXPECT_NE(flags.actionFlags2 & (1u << 27), 0u);
  ASSERT_NE(chr->GetEntry(), nullptr);
  EXPECT_TRUE(chr->GetEntry()->IsDead());
  // Sub-type 20 is refused to special characters, also in its first frame.
  chr->chrType = 4;
  // The refused run has to come first, since the flags carry over and the accepted run sets the
  // very bit that is tested.
  Run({ChrTaeEvent(0.0f, 1.0f, 0, {20})}, 1);
  EXPECT_EQ(flags.actionFlags & (1u << 19), 0u);
  chr->chrType = 5;
  Run({ChrTaeEvent(0.0f, 1.0f, 0, {20})}, 1);
  EXPECT_NE(flags.actionFlags & (1u << 19), 0u);
}

TEST_F(ChrTaeEventTest, SubTypeEightySevenIsTheUnionOfItsParts) {
  Run({ChrTaeEvent(0.0f, 1.0f, 0, {87})}, 1);
  ActionFlags parts;
  // From here the handler fills a second, empty set, so the single sub-type and the six separate
  // ones can be compared field by field.
  handler->SetActionFlagsForTest(&parts);
  std::vector<gwtools::TaeEventDesc> events;
  for (int sub : {1, 9, 10, 21, 25, 30}) events.push_back(ChrTaeEvent(0.0f, 1.0f, 0, {static_cast<double>(sub)}));
  Run(events, 1);
  auto same = [](const bool* a, const bool* b) { return std::equal(a, a + kActionRequestKinds, b); };
  EXPECT_TRUE(same(flags.isCancelAtk, parts.isCancelAtk));
  EXPECT_TRUE(same(flags.isLACBegin, parts.isLACBegin));
  EXPECT_TRUE(same(flags.isAnimCancel, parts.isAnimCancel));
  EXPECT_TRUE(same(flags.windowA, parts.windowA));
  EXPECT_EQ(flags.actionFlags, parts.actionFlags);
  EXPECT_EQ(flags.actionFlags2, parts.actionFlags2);
  // Two empty sets would also be equal; this makes sure that something was set at all.
  EXPECT_TRUE(flags.isCancelAtk[0]);
}

TEST_F(ChrTaeEventTest, HeroPointTransferTakesWhatThePartnerHolds) {
  TaeHeroPoints points;
  SetChrFrameLinks(&points);
  TaeChr* partner = new (16, TLGetDefaultHeap()) TaeChr(0x10000009);
  // The two addresses serve only as distinct keys of the points map.
  PlayerGameData* mine = reinterpret_cast<PlayerGameData*>(&points);
  PlayerGameData* theirs = reinterpret_cast<PlayerGameData*>(&links);
  chr->gameData = mine;
  partner->gameData = theirs;
  points.points[theirs] = 2;
  chr->vowType = 4, chr->vowPoints = 40;  // offset 5
  links.chrs[0x10000009] = partner;
  ThrowNode node;
  ThrowNode::Init(&node, chr, false);
  // The partner is found by this handle through the action links, so it must match the key under
  // which it was entered there.
  node.pairHandle = 0x10000009;
  chr->throwNode = &node;
  // The partner's 2 points all move over, from 2 and 0 to 0 and 2. The effect id is the first
  // parameter plus the vow's offset: 1000 + 5.
  Run({ChrTaeEvent(0.0f, 1.0f, 121, {1000, 7, 2, 1})}, 1);
  EXPECT_EQ(points.points[mine], 2);
  EXPECT_EQ(points.points[theirs], 0);
  ASSERT_EQ(links.singleEffects.size(), 1u);
  EXPECT_EQ(links.singleEffects[0].effectId, 1005);
  TLDelete(partner);
}

TEST_F(ChrTaeEventTest, ThrowEffectsTakeThePartnersMaterial) {
  TaeChr* partner = new (16, TLGetDefaultHeap()) TaeChr(0x10000009);
  partner->armorSfx = 12;
  links.chrs[0x10000009] = partner;
  ThrowNode node;
  ThrowNode::Init(&node, chr, false);
  node.pairHandle = 0x10000009;
  chr->throwNode = &node;
  chr->chrType = 4;  // the event runs for special characters too
  // The partner's material is added to the base id: 500 + 12 = 512. With a negative key, two
  // frames still give one effect.
  Run({ChrTaeEvent(0.0f, 1.0f, 116, {500, 3, -1})}, 2);
  partner->chrType = 10;
  // With the partner now of chrType 10 its armorSfx of 12 is passed over and 29 is added instead:
  // 500 + 29 = 529.
  Run({ChrTaeEvent(0.0f, 1.0f, 116, {500, 3, -1})}, 2);
  ASSERT_EQ(links.singleEffects.size(), 2u);
  EXPECT_EQ(links.singleEffects[0].effectId, 512);
  EXPECT_EQ(links.singleEffects[1].effectId, 529);
  TLDelete(partner);
}

TEST_F(ChrTaeEventTest, SoundsRemapTheirTypeAndNumber) {
  chr->floorMaterial = 7;
  chr->armorSe = 42;
  // Type 8 adds the floor material to the number (1500 + 7), type 9 the armour's sound (2500 +
  // 42), and both change the sound type; type 3 keeps its own. Frame one plays all three in file
  // order and frame two only the one with key 4, which makes four sounds.
  Run({ChrTaeEvent(0.0f, 1.0f, 128, {8, 1500}), ChrTaeEvent(0.0f, 1.0f, 129, {9, 2500, -1, 4}),
       ChrTaeEvent(0.0f, 1.0f, 129, {3, 900, -1, -1})},
      2);
  ASSERT_EQ(links.sounds2.size(), 4u);  // 128 and the keyless 129 in the first frame; the keyed 129 twice
  EXPECT_EQ(links.sounds2[0].key, -1);
  EXPECT_EQ(links.sounds2[0].type, 1);
  EXPECT_EQ(links.sounds2[0].number, 1507);
  EXPECT_EQ(links.sounds2[1].key, 4);
  EXPECT_EQ(links.sounds2[1].number, 2542);
  EXPECT_EQ(links.sounds2[2].type, 3);
  EXPECT_EQ(links.sounds2[3].key, 4);
  // 8 and 9 are replaced by a type that depends on the second argument; 5 passes through
  // unchanged.
  EXPECT_EQ(RemapTaeSoundType(8, 4), 10);
  EXPECT_EQ(RemapTaeSoundType(9, 8), 1);
  EXPECT_EQ(RemapTaeSoundType(5, 4), 5);
}

TEST_F(ChrTaeEventTest, EffectIdByCharacterKind) {
  // The event lists four effect ids and the chrType picks one: 8 takes the second, 1 the third, 2
  // and 12 the fourth, and 5 falls to the first. The fifth parameter is the dummy poly.
  const struct {
    tl_int32 chrType, expected;
  } cases[] = {{2, 13}, {12, 13}, {8, 11}, {1, 12}, {5, 10}};
  for (const auto& c : cases) {
    chr->chrType = c.chrType;
    // Cleared for each case, because the key -1 must give exactly one effect per run.
    links.multiEffects.clear();
    Run({ChrTaeEvent(0.0f, 1.0f, 120, {10, 11, 12, 13, 6, -1})}, 2);
    ASSERT_EQ(links.multiEffects.size(), 1u) << c.chrType;
    EXPECT_EQ(links.multiEffects[0].effectId, c.expected) << c.chrType;
    EXPECT_EQ(links.multiEffects[0].dummyPoly, 6);
  }
}

TEST_F(ChrTaeEventTest, BlendModeFollowsTheInterpolatedValue) {
  const std::vector<std::uint32_t> words = gwtools::ChrTaeParams(228, {0.0, 2.0});
  // The call is built by hand so that its time can be set exactly, which the frame stepping would
  // not allow.
  TaeEventCall call;
  call.type = 228;
  call.params = reinterpret_cast<const tl_uint8*>(words.data());
  // Two words of four bytes; they stay in words, which has to outlive the calls.
  call.paramSize = 8;
  call.span[0] = 0.0f, call.span[1] = 1.0f;
  // The value v runs from 0 to 2 over one second and the weight is 1 - v. At 0.25 v is 0.5, which
  // gives mode 2 with weight 0.5. A weight of 1 gives mode 1, and zero or below gives -1 with the
  // weight passed on unclamped, as -0.5 at 0.75 shows.
  const struct {
    tl_float32 time;
    tl_int32 mode;
    tl_float32 weight;
  } cases[] = {{0.0f, 1, 1.0f}, {0.25f, 2, 0.5f}, {0.5f, -1, 0.0f}, {0.75f, -1, -0.5f}};
  for (const auto& c : cases) {
    call.time = c.time;
    handler->Dispatch(call);
    ASSERT_FALSE(links.blends.empty());
    EXPECT_EQ(links.blends.back().first, c.mode) << c.time;
    EXPECT_FLOAT_EQ(links.blends.back().second, c.weight) << c.time;
  }
}

TEST_F(ChrTaeEventTest, ShortOrMissingBlocksChangeNothing) {
  // Three little-endian words: 0, 2 and 100, the parameters of an attack event.
  const tl_uint8 bytes[12] = {0, 0, 0, 0, 2, 0, 0, 0, 100, 0, 0, 0};
  TaeEventCall call;
  call.type = 1;
  call.params = bytes;
  // Eight bytes leave out the third word, so the event must be dropped before it is read.
  call.paramSize = 8;
  call.begin = 1;
  handler->Dispatch(call);
  EXPECT_TRUE(links.created.empty());
  // The size is now sufficient but there is no block.
  call.params = nullptr;
  call.paramSize = 12;
  handler->Dispatch(call);
  EXPECT_TRUE(links.created.empty());
  call.params = bytes;
  // The same call with a full block does start the attack, so the two refusals above were due to
  // the block alone.
  handler->Dispatch(call);
  EXPECT_EQ(links.created.size(), 1u);
}

// Type 32 sets the arm style; type 33 (first frame, the local player or an AI player
// driven here) makes a hand one-handed or toggles the ammunition of a bow: only to a slot
// that holds an id, and for index 3 the left bow decides only while held with both hands.
class ChrTaeArmTest : public ruletest::RuleTest {
 protected:
  void SetUp() override {
    ruletest::RuleTest::SetUp();
    // Weapon 1000 is the only row, and its guardClass of 10 is what makes it a bow in these tests.
    LoadTable(paramgen::EquipParamWeaponType(), {{1000, paramgen::RuleRow(paramgen::EquipParamWeaponType()).Set("guardClass", 10)}});
    chr = new (16, TLGetDefaultHeap()) TaeChr(0x10000000);
    chr->assembly = &assembly;
    handler = new ChrTaeAnimEvent(nullptr, chr);
  }
  void TearDown() override {
    delete handler;
    TLDelete(chr);
    ruletest::RuleTest::TearDown();
  }
  void Run(std::vector<gwtools::TaeEventDesc> events) {
    TaeRun run(std::move(events));
    ASSERT_TRUE(run.Attached());
    // Two frames, so an event that must act in the first frame only is really tested: a toggle
    // running twice would end where it began.
    run.Frames(2, *handler);
  }
  ChrAsm assembly;
  TaeChr* chr = nullptr;
  ChrTaeAnimEvent* handler = nullptr;
};

TEST_F(ChrTaeArmTest, ArmStyleAndSlotSwitches) {
  chr->stateFlags2 = 0x10;
  Run({ChrTaeEvent(0.0f, 1.0f, 32, {3})});
  EXPECT_EQ(assembly.armStyle, ChrAsm::kRightBothHand);
  EXPECT_EQ(chr->stateFlags2 & 0x10, 0);

  Run({ChrTaeEvent(0.0f, 1.0f, 33, {1})});  // not the local player: nothing
  EXPECT_EQ(assembly.armStyle, ChrAsm::kRightBothHand);
  chr->local = true;
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {1})});
  EXPECT_EQ(assembly.armStyle, ChrAsm::kOneHand);

  // equipIds 4 and 6 are the two ammunition places of the left bow. With only 4 filled the toggle
  // has nowhere to go and the selection stays 0.
  assembly.equipIds[0] = 1000;  // a bow in the left hand
  assembly.equipIds[4] = 2000;
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {2})});
  EXPECT_EQ(assembly.selections[ChrAsm::kLeftArrow], 0);  // the other slot is empty
  assembly.equipIds[6] = 2001;
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {2})});
  EXPECT_EQ(assembly.selections[ChrAsm::kLeftArrow], 1);
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {3})});  // the right hand holds no bow
  EXPECT_EQ(assembly.selections[ChrAsm::kLeftArrow], 1);
  // Held with both hands, the left bow now decides for index 3, and the selection goes back from 1
  // to 0.
  assembly.armStyle = ChrAsm::kLeftBothHand;
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {3})});
  EXPECT_EQ(assembly.selections[ChrAsm::kLeftArrow], 0);
  Run({ChrTaeEvent(0.0f, 1.0f, 33, {7})});  // no defined use
  EXPECT_EQ(assembly.selections[ChrAsm::kLeftArrow], 0);
}

// Type 2 with game data: a behaviour whose HeroPoint cost (row byte 29) is above what the
// character holds is not used; sub-type 62 raises the physics character's push-back byte.
TEST_F(ChrTaeArmTest, BehaviourHeroPointTestAndPushBack) {
  const paramgen::RuleParamType& beh = paramgen::BehaviorParamType(false);
  // The event's 5 leads to row 200000000 + 5. Using it costs 10 stamina and requires 3 hero
  // points.
  LoadTable(beh, {{200000005, paramgen::RuleRow(beh).Set("flatCost", 10).Set("heroPointCost", 3)}});
  FakeActionLinks links;
  SetChrActionLinks(&links);
  TaeHeroPoints points;
  SetChrFrameLinks(&points);
  PlayerGameData* data = reinterpret_cast<PlayerGameData*>(&points);
  chr->gameData = data;
  chr->stamina = chr->maxStamina = 100;
  // 2 points are below the cost of 3, so the behaviour is refused and no stamina is taken.
  points.points[data] = 2;
  Run({ChrTaeEvent(0.0f, 1.0f, 2, {0, 0, 5, 0, 0})});
  EXPECT_EQ(chr->stamina, 100);
  // Holding exactly the cost is enough. The stamina drops to 90 and not to 80, so the second frame
  // does not charge again.
  points.points[data] = 3;
  Run({ChrTaeEvent(0.0f, 1.0f, 2, {0, 0, 5, 0, 0})});
  EXPECT_EQ(chr->stamina, 90);

  // Hands out the same physics frame for every character, so the byte can be read after the run.
  struct PushBack : ChrUpdateLinks {
    ChrPhysicsFrame pf;
    ChrPhysicsFrame* GetPhysicsFrame(ChrIns&) override { return &pf; }
  } frames;
  SetChrUpdateLinks(&frames);
  Run({ChrTaeEvent(0.0f, 1.0f, 0, {62})});
  EXPECT_EQ(frames.pf.pushBack, 1);
  // The three link objects are local to this test and the fixture does not reset them, so the
  // global pointers must be cleared before they go out of scope.
  SetChrUpdateLinks(nullptr);
  SetChrFrameLinks(nullptr);
  SetChrActionLinks(nullptr);
}

}  // namespace chrtest
