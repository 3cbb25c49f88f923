// The throw manager and the throw nodes' step: starts and their refusals, pairs moving
// into position with the timeout and the stop-before-animation switch, the node's
// targets and weights, the escape input and escape HP, the session packets between two
// peers over a loopback, bad packets, and removal of a node that records still name.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <deque>
#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrHitRecord.h"
#include "Source/Chr/ChrMotion.h"
#include "Source/Chr/ThrowMan.h"
#include "Source/Chr/ThrowNode.h"
#include "Source/Chr/tests/ChrActionTestSupport.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ThrowParamRows.h"

namespace chrtest {
namespace throwman {

using namespace NS_ZARN;
using paramgen::ThrowParamRow;

constexpr tl_float32 kPi = 3.14159265358979f;

struct Packet {
  tl_int32 kind;
  std::vector<tl_uint8> bytes;
};

// One peer's view: session ids and handles of its characters, its inbox, what it sent,
// the pad and the controller requests.
class PeerLinks : public ThrowManLinks {
 public:
  void Add(ChrIns* chr, tl_int32 sessionId) {
    byHandle[chr->GetHandle()] = chr;
    if (sessionId >= 0) ids[chr] = sessionId;
  }
  bool SendPacketToAll(tl_int32 kind, const tl_uint8* data, tl_uint32 size) override {
    sent.push_back({kind, std::vector<tl_uint8>(data, data + size)});
    if (other) other->inbox.push_back(sent.back());
    return other != nullptr;
  }
  tl_uint32 ReceivePacket(tl_int32 kind, tl_uint8* buffer, tl_uint32 capacity) override {
    for (auto it = inbox.begin(); it != inbox.end(); ++it) {
      if (it->kind != kind) continue;
      const tl_uint32 size = static_cast<tl_uint32>(it->bytes.size());
      if (size > capacity || size == 0) return 0;
      std::memcpy(buffer, it->bytes.data(), size);
      inbox.erase(it);
      return size;
    }
    return 0;
  }
  tl_int32 GetSessionIdOfChr(const ChrIns& chr) override {
    auto it = ids.find(&chr);
    return it == ids.end() ? -1 : it->second;
  }
  ChrIns* GetChrBySessionId(tl_int32 id) override {
    for (const auto& [chr, sid] : ids)
      if (sid == id) return const_cast<ChrIns*>(chr);
    return nullptr;
  }
  ChrIns* GetChrByHandle(tl_int32 handle) override {
    auto it = byHandle.find(handle);
    return it == byHandle.end() ? nullptr : it->second;
  }
  void ReadEscapePad(tl_uint32* word, tl_float32 s[2]) override {
    *word = buttons;
    s[0] = stick[0], s[1] = stick[1];
  }
  void SetMoveTarget(ChrIns& chr, const tl_float32 p[4], const tl_float32 r[4]) override {
    moveTargets[&chr] = {p[0], p[1], p[2], p[3], r[0], r[1], r[2], r[3]};
  }
  void ClearMoveRequest(ChrIns& chr) override { ++moveClears[&chr]; }
  void SetAnimSpeed(ChrIns& chr, tl_float32 s) override { speeds[&chr] = s; }
  tl_uint32 GetActionFlags2(const ChrIns& chr) override { return flags2.count(&chr) ? flags2[&chr] : 0u; }
  void SetEffectVariation(ChrIns& chr, tl_int32 v) override { variations[&chr] = v; }
  ChrIns* GetFocusChr() override { return focus; }
  void DrawText(const tl_float32*, const tl_wchar* text, tl_float32 size) override {
    texts.push_back(std::u16string(text));
    textSize = size;
  }
  void DrawLine(const tl_float32*, const tl_float32*, const tl_float32*, tl_float32) override { ++lines; }
  void DrawCapsule(const tl_float32*, const tl_float32*, tl_float32 radius, const tl_float32* colour) override {
    capsules.push_back({radius, colour[0]});
  }
  tl_int32 GetBaseEffectVariation(const ChrIns&) override { return 7; }
  std::vector<Packet> SentOf(tl_int32 kind) const {
    std::vector<Packet> out;
    for (const Packet& p : sent)
      if (p.kind == kind) out.push_back(p);
    return out;
  }

  PeerLinks* other = nullptr;
  std::map<const ChrIns*, tl_int32> ids;
  std::map<tl_int32, ChrIns*> byHandle;
  std::deque<Packet> inbox;
  std::vector<Packet> sent;
  tl_uint32 buttons = 0;
  tl_float32 stick[2] = {0.0f, 0.0f};
  std::map<const ChrIns*, std::vector<tl_float32>> moveTargets;
  std::map<const ChrIns*, int> moveClears;
  std::map<const ChrIns*, tl_float32> speeds;
  std::map<const ChrIns*, tl_uint32> flags2;
  std::map<const ChrIns*, tl_int32> variations;
  ChrIns* focus = nullptr;
  std::vector<std::u16string> texts;
  tl_float32 textSize = 0.0f;
  int lines = 0;
  std::vector<std::pair<tl_float32, tl_float32>> capsules;
};

// The action links with the sub event animation playing or not.
class ThrowActLinks : public FakeActionLinks {
 public:
  bool IsHandleActive(const ChrIns&, tl_int32, tl_int32) override { return playing; }
  bool playing = false;
};

// The rows the tests use.
std::map<std::uint32_t, ThrowParamRow> Rows() {
  ThrowParamRow plain;
  plain.attackerAnimId = 3000;
  plain.defenderAnimId = 4000;
  plain.escapeHp = 2;
  plain.cycleTimeMs = 1000;
  plain.cycleCount = 2;
  std::map<std::uint32_t, ThrowParamRow> rows;
  rows[100] = plain;
  ThrowParamRow r = plain;
  r.attackerDummy = 10;
  rows[101] = r;
  r = plain;
  r.escapeHp = -3;
  rows[102] = r;
  r = plain;
  r.defenderDummy = 20;
  rows[103] = r;
  r = plain;
  r.flags = 1;
  rows[104] = r;
  for (std::uint8_t type : {5, 13, 16}) {
    r = plain;
    r.throwType = type;
    rows[200u + type] = r;
  }
  r = plain;
  r.turnMode = 1;
  rows[120] = r;
  r.turnMode = 255;
  rows[121] = r;
  r = plain;
  r.escapeHp = 0;
  rows[130] = r;
  return rows;
}

class ThrowManTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(ThrowBankMan::Create());
    const paramgen::Bytes bytes = paramgen::WriteParamTable(paramgen::ThrowParamTable(Rows()));
    table = ParamMan::GetInstance()->LoadParam(u"ThrowParam", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(table, nullptr);
    act.animCtrl = true;
    act.actionCtrl = true;
    act.anims = {3000, 3002, 4000, 4003};
    SetChrActionLinks(&act);
    SetThrowManLinks(&peer);
    man = ThrowManImpl::Create();
    ASSERT_NE(man, nullptr);
  }
  void TearDown() override {
    for (ActingChr* c : chrs) TLDelete(c);
    ThrowManImpl::Destroy();
    SetThrowManLinks(nullptr);
    SetChrActionLinks(nullptr);
    ParamMan::GetInstance()->ReleaseParam(table);
    ThrowBankMan::Destroy();
    DestroyParamManagers();
  }
  // A character at (x, 0, z) with a node, known to the peer by its session id.
  ActingChr* Chr(tl_float32 x, tl_float32 z, tl_int32 sessionId, PeerLinks* to = nullptr) {
    ActingChr* c = NewActingChr(0x10000000 + static_cast<tl_int32>(chrs.size()) + 1);
    c->initialPosition[0] = x;
    c->initialPosition[2] = z;
    c->hp = 100;
    chrs.push_back(c);
    (to ? to : &peer)->Add(c, sessionId);
    return c;
  }
  void GiveSelfEscape(ActingChr* c) { ThrowNode::Init(c->throwNode, c, true); }
  void Frame(tl_float32 dt, ThrowManImpl* m = nullptr) {
    for (ActingChr* c : chrs) {
      if (c->throwNode) c->throwNode->Update(dt);
    }
    (m ? m : man)->UpdatePairs(dt);
  }
  static void SetDummy(FakeActionLinks& links, const ChrIns* chr, tl_int32 id, tl_float32 x, tl_float32 z,
                       tl_float32 m20 = 0.0f, tl_float32 m22 = -1.0f) {
    links.dummyPolys[{chr, id}] = {1, 0, 0, x, 0, 1, 0, 0, m20, 0, m22, z};
  }

  ParamResCap* table = nullptr;
  ThrowActLinks act;
  PeerLinks peer;
  ThrowManImpl* man = nullptr;
  std::vector<ActingChr*> chrs;
};

// ---- starts

TEST_F(ThrowManTest, StartRefusesWithoutTouchingAndSetsTheRolesByTheRow) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  ActingChr* b = Chr(1, 0, 3);
  ThrowNode* an = a->throwNode;
  ThrowNode* dn = d->throwNode;
  ThrowNode* bn = b->throwNode;
  ASSERT_TRUE(an && dn && bn);

  // No row: -1 and nothing changes.
  EXPECT_EQ(man->StartThrow(an, dn, 999), -1);
  EXPECT_EQ(an->state, 0);
  EXPECT_EQ(dn->pairHandle, -1);
  EXPECT_TRUE(man->GetPairs().empty());

  // The roles by the row's dummy polygons and flag bit 0: {attacker turn, move},
  // {defender turn, move}.
  const struct {
    tl_int32 row;
    tl_uint8 at, am, dt, dm;
  } cases[] = {{101, 1, 0, 0, 0}, {103, 0, 0, 1, 0}, {100, 0, 1, 1, 0}, {104, 1, 0, 0, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ASSERT_EQ(man->StartThrow(an, dn, c.row), c.row);
    EXPECT_EQ(an->m_needAdjustTurnToPairDir, c.at);
    EXPECT_EQ(an->m_needAdjustMoveToPairDmy, c.am);
    EXPECT_EQ(dn->m_needAdjustTurnToPairDir, c.dt);
    EXPECT_EQ(dn->m_needAdjustMoveToPairDmy, c.dm);
    EXPECT_EQ(an->state, 1);
    EXPECT_EQ(dn->state, 2);
    EXPECT_EQ(an->pairHandle, d->GetHandle());
    EXPECT_EQ(dn->pairHandle, a->GetHandle());
    EXPECT_EQ(an->escHp, 2);
    an->ResetPair();
    dn->ResetPair();
    while (!man->GetPairs().empty()) man->UpdatePairs(1.0f);  // expire the pair
  }

  // A negative escape HP in the row gives 0.
  ASSERT_EQ(man->StartThrow(an, dn, 102), 102);
  EXPECT_EQ(an->escHp, 0);

  // The defender is in that pair: a second attacker is refused and neither its node nor
  // the running pair's defender changes.
  EXPECT_EQ(man->StartThrow(bn, dn, 100), -1);
  EXPECT_EQ(bn->state, 0);
  EXPECT_EQ(bn->pairHandle, -1);
  EXPECT_EQ(dn->pairHandle, a->GetHandle());
  EXPECT_EQ(dn->throwId, 102);
  ASSERT_EQ(man->GetPairs().size(), 1u);
  EXPECT_EQ(man->GetPairs()[0]->attacker, an);
}

// ---- pairs

TEST_F(ThrowManTest, TheDefenderMovesOnceTheAttackerHasTurnedAndArrivesWithin5cm) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1.06f, 2);
  SetDummy(act, a, 10, 0.0f, -1.0f);
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 101), 101);
  Frame(0.1f);
  // The attacker turned (no position to reach): arrived; the defender's move flag rises.
  EXPECT_TRUE(a->throwNode->alignSet);
  EXPECT_EQ(d->throwNode->m_needAdjustMoveToPairDmy, 1);
  Frame(0.1f);
  // The defender's target is the attacker's dummy polygon; 6 cm away it has not arrived.
  ASSERT_TRUE(peer.moveTargets.count(d));
  EXPECT_FLOAT_EQ(peer.moveTargets[d][2], -1.0f);
  EXPECT_EQ(man->GetPairs().size(), 1u);
  EXPECT_FALSE(d->throwNode->IsAtTarget());
  EXPECT_FALSE(a->throwNode->IsPairInPosition());
  d->initialPosition[2] = -1.04f;
  EXPECT_TRUE(a->throwNode->IsPairInPosition());
  Frame(0.1f);
  // Both in place: the animations start and the start is queued.
  EXPECT_TRUE(man->GetPairs().empty());
  EXPECT_EQ(a->throwNode->animStarted, 1);
  EXPECT_EQ(d->throwNode->animStarted, 1);
  EXPECT_EQ(man->GetStarts().size(), 1u);
  EXPECT_EQ(a->throwNode->state, 1);
  EXPECT_EQ(d->throwNode->state, 2);
  EXPECT_EQ(peer.moveClears[a], 1);
  EXPECT_EQ(peer.variations[a], 7);  // the partner's base value (not a listed type)
  ASSERT_GE(act.played.size(), 4u);
  EXPECT_EQ(act.played[0].id, 3000);
  EXPECT_EQ(act.played[2].id, 4000);
}

TEST_F(ThrowManTest, ArrivingInTheFrameTheTimerRunsOutAbandonsTheThrow) {
  for (tl_float32 timeout : {0.5f, 0.75f}) {
    SCOPED_TRACE(timeout);
    ActingChr* a = Chr(0, 0, 1);
    ActingChr* d = Chr(0, -1, 2);  // standing on the attacker's dummy polygon
    SetDummy(act, a, 10, 0.0f, -1.0f);
    man->TimeoutValue = timeout;
    ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 101), 101);
    Frame(0.25f);  // the attacker arrives, the defender starts to move
    EXPECT_EQ(man->GetPairs().size(), 1u);
    Frame(0.25f);  // the defender arrives; the timer reaches 0 with 0.5
    EXPECT_TRUE(man->GetPairs().empty());
    const tl_uint8 expect = timeout == 0.5f ? 0 : 1;
    EXPECT_EQ(a->throwNode->state, expect);
    EXPECT_EQ(a->throwNode->animStarted, expect);
    EXPECT_EQ(d->throwNode->pairHandle, timeout == 0.5f ? -1 : a->GetHandle());
  }
}

TEST_F(ThrowManTest, StopBeforeAnimationHoldsThePairWithItsTimer) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  man->stopBeforeAnim = 1;
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 100), 100);
  for (int i = 0; i < 20; ++i) Frame(0.25f);
  ASSERT_EQ(man->GetPairs().size(), 1u);
  EXPECT_FLOAT_EQ(man->GetPairs()[0]->timer, 0.5f);
  EXPECT_EQ(a->throwNode->animStarted, 0);
  man->stopBeforeAnim = 0;
  Frame(0.25f);
  EXPECT_TRUE(man->GetPairs().empty());
  EXPECT_EQ(a->throwNode->animStarted, 1);
}

TEST_F(ThrowManTest, ADeadDefenderEndsOnlyThrowTypes13And16) {
  const struct {
    tl_int32 row;
    tl_uint8 attackerState;
  } cases[] = {{213, 0}, {216, 0}, {205, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ActingChr* a = Chr(0, 0, 1);
    ActingChr* d = Chr(0, -1, 2);
    d->hp = 0;
    ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, c.row), c.row);
    Frame(0.1f);
    EXPECT_TRUE(man->GetPairs().empty());
    EXPECT_EQ(a->throwNode->state, c.attackerState);
  }
  // A dead attacker always ends it.
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 205), 205);
  a->hp = 0;
  Frame(0.1f);  // the dying attacker cancels both animations; the pair waits
  EXPECT_EQ(d->throwNode->state, 0);
  EXPECT_EQ(man->GetPairs().size(), 1u);
  Frame(0.5f);
  EXPECT_TRUE(man->GetPairs().empty());
  EXPECT_EQ(a->throwNode->animStarted, 0);
}

// ---- the node's step

TEST_F(ThrowManTest, TheCurrentWeightFollowsWithoutOvershootAndThePartnerTakesIt) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 130), 130);  // no escape HP: no self escape
  ThrowNode* dn = d->throwNode;
  const struct {
    tl_float32 current, desired, expect;
  } steps[] = {{0.0f, 1.0f, 0.02f}, {0.0f, 0.01f, 0.01f}, {0.5f, 0.1f, 0.44f}, {0.03f, 0.0f, 0.0f}, {0.3f, 0.3f, 0.3f}};
  for (const auto& s : steps) {
    dn->currentWeight = s.current;
    dn->desiredWeight = s.desired;
    dn->Update(1.0f / 30.0f);
    EXPECT_FLOAT_EQ(dn->currentWeight, s.expect);
    EXPECT_FLOAT_EQ(a->throwNode->currentWeight, s.expect);
    EXPECT_FLOAT_EQ(a->throwNode->desiredWeight, s.expect);
  }
  // The manager's play speed applies in the throw; state 0 clears the node.
  man->AnimPlaySpeed = 0.5f;
  dn->Update(0.1f);
  EXPECT_FLOAT_EQ(peer.speeds[d], 0.5f);
  dn->state = 0;
  dn->remoteStart = 1;
  dn->Update(0.1f);
  EXPECT_EQ(dn->currentWeight, 0.0f);
  EXPECT_EQ(dn->desiredWeight, 0.0f);
  EXPECT_EQ(dn->remoteStart, 0);
  EXPECT_EQ(dn->alignSet, 0);
  EXPECT_FLOAT_EQ(peer.speeds[d], 0.5f);  // outside a throw the speed stays as read
}

TEST_F(ThrowManTest, TurnTargetsFaceThePartnerByTheRowsTurnMode) {
  // Row 100 moves the attacker without a dummy polygon: it turns toward the defender at
  // +x (yaw -pi/2); turn mode 1 adds 180 degrees; 255 keeps the heading.
  const struct {
    tl_int32 row;
    tl_float32 yaw;
  } cases[] = {{100, -kPi / 2}, {120, kPi / 2}, {121, 0.25f}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.row);
    ActingChr* a = Chr(0, 0, 1);
    ActingChr* d = Chr(2, 0, 2);
    a->initialAngles[1] = 0.25f;
    ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, c.row), c.row);
    a->throwNode->Update(0.1f);
    EXPECT_NEAR(a->throwNode->alignAngles[1], c.yaw, 1e-5f);
    EXPECT_EQ(a->throwNode->alignPosition[3], 1.0f);
    EXPECT_EQ(a->throwNode->m_needAdjustMoveToPairDmy, 0);
    ASSERT_TRUE(peer.moveTargets.count(a));
    EXPECT_NEAR(peer.moveTargets[a][5], c.yaw, 1e-5f);
    man->UpdatePairs(1.0f);
  }
}

TEST_F(ThrowManTest, DummyPolygonPosesAndTheFallbackWhenThePartnerHasNone) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -3, 2);
  // yaw = atan2(m20, -m22).
  SetDummy(act, a, 10, 0.5f, -1.0f, 0.5f, -0.8660254f);
  tl_float32 p[4], r[4];
  ASSERT_TRUE(ThrowNode::GetDummyPolyPose(101, a, true, p, r));
  EXPECT_FLOAT_EQ(p[0], 0.5f);
  EXPECT_FLOAT_EQ(p[2], -1.0f);
  EXPECT_EQ(p[3], 1.0f);
  EXPECT_NEAR(r[1], std::atan2(0.5f, 0.8660254f), 1e-6f);
  EXPECT_EQ(r[3], 1.0f);
  // The defender side uses the defender's dummy polygon only without an attacker one.
  EXPECT_FALSE(ThrowNode::GetDummyPolyPose(101, a, false, p, r));
  SetDummy(act, d, 20, 0.0f, -2.0f);
  EXPECT_TRUE(ThrowNode::GetDummyPolyPose(103, d, false, p, r));
  EXPECT_FALSE(ThrowNode::GetDummyPolyPose(0, d, false, p, r));
  EXPECT_FALSE(ThrowNode::GetDummyPolyPose(100, d, true, p, r));

  // A partner whose model lacks the dummy polygon: the defender turns toward it.
  act.dummyPolys.clear();
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 101), 101);
  Frame(0.1f);
  ThrowNode* dn = d->throwNode;
  ASSERT_EQ(dn->m_needAdjustMoveToPairDmy, 1);
  dn->Update(0.1f);
  EXPECT_TRUE(dn->alignSet);
  EXPECT_EQ(dn->alignPosition[0], 0.0f);
  EXPECT_EQ(dn->alignPosition[3], 1.0f);
  EXPECT_NEAR(std::fabs(dn->alignAngles[1]), kPi, 1e-5f);  // the attacker lies at +z of it
  EXPECT_FLOAT_EQ(dn->throwPosition[2], -3.0f);  // its own position for the debug view
}

// ---- escape input and escape HP

TEST_F(ThrowManTest, EscapeInputCountsButtonsAndFullStickWaggles) {
  ActingChr* d = Chr(0, 0, 2);
  GiveSelfEscape(d);
  ThrowNode* dn = d->throwNode;
  const struct {
    tl_uint32 word;
    tl_int32 n;
  } words[] = {{0x1FE00u, 8}, {(1u << 9) | (1u << 12), 2}, {(1u << 8) | (1u << 17), 0}, {0u, 0}};
  for (const auto& w : words) {
    peer.buttons = w.word;
    EXPECT_EQ(dn->ReadEscapeInput(), w.n) << std::hex << w.word;
  }
  peer.buttons = 0;
  const struct {
    std::vector<tl_float32> path;
    tl_int32 n;
  } sticks[] = {{{0.9f, 0.2f}, 1}, {{0.5f, 0.5f, 0.5f, 0.5f}, 0}, {{0.85f, 0.5f, 0.5f, 0.29f}, 1},
                {{0.9f, 0.1f, 0.9f, 0.1f}, 2}, {{0.7f, 0.1f}, 0}};
  for (const auto& s : sticks) {
    dn->stickPeak = 0.0f;
    tl_int32 n = 0;
    for (tl_float32 length : s.path) {
      peer.stick[0] = length * 0.6f, peer.stick[1] = length * 0.8f;
      n += dn->ReadEscapeInput();
    }
    EXPECT_EQ(n, s.n);
  }
}

// A hit on a character being thrown takes its throw damage from the escape HP of the
// character's node through the node's own step (which tells the partner); a mirrored hit
// takes nothing.
TEST_F(ThrowManTest, ThrowDamageOfAHitTakesEscapeHp) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 100), 100);
  Frame(0.125f);
  ASSERT_EQ(a->throwNode->escHp, 2);
  struct BeingThrown : ChrDamageLinks {
    tl_uint32 GetActionStateWord(const ChrIns&) override { return 1u << 15; }
  } links;
  SetChrDamageLinks(&links);
  const size_t sent = peer.SentOf(kThrowEscapePacketKind).size();
  ChrHitRecord hit;
  hit.throwDamageValue = 1.75f;
  a->ApplyHitRecord(nullptr, &hit, true);
  EXPECT_EQ(hit.throwDamage, 1);
  EXPECT_EQ(a->throwNode->escHp, 2);
  a->ApplyHitRecord(nullptr, &hit, false);
  EXPECT_EQ(a->throwNode->escHp, 1);
  EXPECT_EQ(peer.SentOf(kThrowEscapePacketKind).size(), sent + 1);
  SetChrDamageLinks(nullptr);
}

TEST_F(ThrowManTest, SelfEscapeCyclesTakeEscapeHpAndEscapeAtZero) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  GiveSelfEscape(d);
  ASSERT_EQ(man->StartThrow(a->throwNode, d->throwNode, 100), 100);
  Frame(0.125f);
  ASSERT_EQ(a->throwNode->animStarted, 1);
  ASSERT_FLOAT_EQ(d->throwNode->selfEsc->cycleTime, 1.0f);
  ASSERT_EQ(a->throwNode->escHp, 2);
  // One cycle of 8 frames with a button in two of them.
  auto cycle = [&](std::vector<tl_uint32> words) {
    words.resize(8, 0u);
    for (tl_uint32 w : words) {
      peer.buttons = w;
      Frame(0.125f);
    }
    peer.buttons = 0;
  };
  cycle({1u << 9, 0, 0, 1u << 10});
  EXPECT_EQ(a->throwNode->escHp, 1);
  ASSERT_EQ(peer.SentOf(kThrowEscapePacketKind).size(), 1u);
  EXPECT_EQ(peer.SentOf(kThrowEscapePacketKind)[0].bytes[2], 1);
  cycle({1u << 9});  // one input: no escape HP taken
  EXPECT_EQ(a->throwNode->escHp, 1);
  cycle({1u << 9, 1u << 11});
  EXPECT_EQ(a->throwNode->escHp, 0);
  EXPECT_EQ(a->throwNode->state, 3);
  EXPECT_EQ(d->throwNode->state, 4);
  ASSERT_EQ(man->GetEscapes().size(), 1u);
  // The escape animations wait for the attacker's action flags.
  const size_t played = act.played.size();
  Frame(0.125f);
  EXPECT_EQ(man->GetEscapes().size(), 1u);
  EXPECT_EQ(act.played.size(), played);
  peer.flags2[a] = 1u << 13;
  Frame(0.125f);
  EXPECT_TRUE(man->GetEscapes().empty());
  ASSERT_EQ(act.played.size(), played + 4);
  EXPECT_EQ(act.played[played].id, 3002);
  EXPECT_EQ(act.played[played + 2].id, 4003);
}

// ---- packets between two peers

class ThrowNetTest : public ThrowManTest {
 protected:
  void SetUp() override {
    ThrowManTest::SetUp();
    peer.other = &remote;
    remote.other = &peer;
    a0 = Chr(0, 0, 0x0801);
    d0 = Chr(0.5f, -1.0f, 0x0802);
    a0->initialAngles[1] = 0.75f;
    a1 = Chr(3, 3, 0x0801, &remote);
    d1 = Chr(4, 4, 0x0802, &remote);
    // The remote peer's manager; its characters' nodes are listed there.
    other = new (16, TLGetDefaultHeap()) ThrowManImpl();
    for (ActingChr* c : {a1, d1}) {
      man->RemoveNode(c->throwNode);
      c->throwNode = other->CreateNode(c, false);
    }
  }
  void TearDown() override {
    for (ActingChr* c : {a1, d1}) {
      other->RemoveNode(c->throwNode);
      c->throwNode = nullptr;
    }
    TLDelete(other);
    ThrowManTest::TearDown();
  }
  void AsRemote() { SetThrowManLinks(&remote); }
  void AsLocal() { SetThrowManLinks(&peer); }

  PeerLinks remote;
  ThrowManImpl* other = nullptr;
  ActingChr *a0 = nullptr, *d0 = nullptr, *a1 = nullptr, *d1 = nullptr;
};

tl_float32 F32At(const std::vector<tl_uint8>& b, size_t at) {
  tl_float32 f;
  std::memcpy(&f, b.data() + at, 4);
  return f;
}
tl_uint32 U16At(const std::vector<tl_uint8>& b, size_t at) { return b[at] | (b[at + 1] << 8); }

TEST_F(ThrowNetTest, AStartIsAnnouncedOnceAndPlayedByTheOtherPeer) {
  ASSERT_EQ(man->StartThrow(a0->throwNode, d0->throwNode, 100), 100);
  Frame(0.1f);
  man->SendStartNotifications();
  ASSERT_EQ(peer.SentOf(kThrowStartPacketKind).size(), 1u);
  const std::vector<tl_uint8> b = peer.SentOf(kThrowStartPacketKind)[0].bytes;
  ASSERT_EQ(b.size(), 44u);
  EXPECT_EQ(F32At(b, 0), 0.0f);
  EXPECT_EQ(F32At(b, 12), 0.75f);  // the attacker's yaw
  EXPECT_EQ(F32At(b, 16), 0.5f);
  EXPECT_EQ(F32At(b, 24), -1.0f);
  EXPECT_EQ(U16At(b, 32), 0x0802u);
  EXPECT_EQ(U16At(b, 34), 0x0801u);
  EXPECT_EQ(U16At(b, 36) | (U16At(b, 38) << 16), 100u);
  EXPECT_EQ(b[40], 0);
  EXPECT_EQ(b[41] | b[42] | b[43], 0);
  EXPECT_TRUE(man->GetStarts().empty());

  // The other peer takes both characters into the throw at the received poses.
  AsRemote();
  other->ReceiveNetworkThrows();
  EXPECT_EQ(a1->throwNode->state, 1);
  EXPECT_EQ(d1->throwNode->state, 2);
  EXPECT_EQ(a1->throwNode->remoteStart, 1);
  EXPECT_EQ(d1->throwNode->pairHandle, a1->GetHandle());
  EXPECT_EQ(a1->throwNode->animStarted, 1);
  ASSERT_TRUE(remote.moveTargets.count(d1));
  EXPECT_EQ(remote.moveTargets[d1][0], 0.5f);
  EXPECT_EQ(remote.moveTargets[a1][5], 0.75f);
  // ... and announces nothing back.
  Frame(0.1f, other);
  other->SendStartNotifications();
  EXPECT_TRUE(remote.sent.empty());
  AsLocal();

  // A defender without a session id is not announced.
  peer.ids.erase(d0);
  a0->throwNode->ResetPair();
  d0->throwNode->ResetPair();
  ASSERT_EQ(man->StartThrow(a0->throwNode, d0->throwNode, 100), 100);
  Frame(0.1f);
  EXPECT_EQ(man->GetStarts().size(), 1u);
  man->SendStartNotifications();
  EXPECT_EQ(peer.SentOf(kThrowStartPacketKind).size(), 1u);
}

TEST_F(ThrowNetTest, EscapeStatesAndCancels) {
  // Packet 46: [u16 id][u8 escape HP][u8 desired weight x 255].
  ASSERT_EQ(man->StartThrow(a0->throwNode, d0->throwNode, 100), 100);
  a0->throwNode->desiredWeight = 0.5f;
  a0->AddThrowEscHp(-1);
  ASSERT_EQ(peer.SentOf(kThrowEscapePacketKind).size(), 1u);
  EXPECT_EQ(peer.SentOf(kThrowEscapePacketKind)[0].bytes, (std::vector<tl_uint8>{0x01, 0x08, 1, 127}));

  // A received 0 breaks only a throw in states 1 and 2.
  AsRemote();
  const struct {
    tl_uint8 a, d, ea, ed;
  } cases[] = {{1, 2, 3, 4}, {3, 4, 3, 4}, {5, 6, 5, 6}, {1, 0, 1, 0}};
  for (const auto& c : cases) {
    a1->throwNode->state = c.a;
    d1->throwNode->state = c.d;
    a1->throwNode->throwId = d1->throwNode->throwId = 100;
    a1->throwNode->throwParam = d1->throwNode->throwParam = a0->throwNode->throwParam;
    a1->throwNode->pairHandle = d1->GetHandle();
    d1->throwNode->pairHandle = a1->GetHandle();
    remote.inbox.push_back({kThrowEscapePacketKind, {0x01, 0x08, 0, 51}});
    other->ReceiveNetworkThrows();
    EXPECT_EQ(a1->throwNode->state, c.ea);
    EXPECT_EQ(d1->throwNode->state, c.ed);
    EXPECT_EQ(a1->throwNode->escHp, 0);
    EXPECT_FLOAT_EQ(d1->throwNode->desiredWeight, 0.2f);
  }
  AsLocal();

  // Packet 54: [u16 partner][u16 own]; both sub event animations stop, here and there.
  a0->throwNode->state = 1;
  d0->throwNode->state = 2;
  a0->throwNode->SendCancel();
  EXPECT_EQ(a0->throwNode->state, 0);
  EXPECT_EQ(d0->throwNode->state, 0);
  ASSERT_EQ(peer.SentOf(kThrowCancelPacketKind).size(), 1u);
  EXPECT_EQ(peer.SentOf(kThrowCancelPacketKind)[0].bytes, (std::vector<tl_uint8>{0x02, 0x08, 0x01, 0x08}));
  AsRemote();
  a1->throwNode->state = 1;
  d1->throwNode->state = 2;
  other->ReceiveNetworkThrows();
  EXPECT_EQ(a1->throwNode->state, 0);
  EXPECT_EQ(d1->throwNode->state, 0);
  AsLocal();
}

TEST_F(ThrowNetTest, BadPacketsChangeNothing) {
  AsRemote();
  ThrowStartPacket start;
  start.attackerId = 0x0801;
  start.defenderId = 0x0802;
  start.throwId = 100;
  tl_uint8 good[kThrowStartPacketSize];
  WriteThrowStartPacket(start, good);
  std::vector<Packet> bad = {
      {kThrowStartPacketKind, std::vector<tl_uint8>(good, good + 43)},
      {kThrowEscapePacketKind, {0x01, 0x08, 0}},
      {kThrowCancelPacketKind, {0x01, 0x08}},
      {kThrowCancelPacketKind, {0x33, 0x03, 0x44, 0x04}},  // unknown ids
      {kThrowEscapePacketKind, {0xFF, 0xFF, 0, 255}},
  };
  start.defenderId = 0x0999;
  WriteThrowStartPacket(start, good);
  bad.push_back({kThrowStartPacketKind, std::vector<tl_uint8>(good, good + 44)});
  for (tl_float32 v : {NAN, INFINITY}) {
    start.defenderId = 0x0802;
    start.defenderPose[1] = v;
    WriteThrowStartPacket(start, good);
    bad.push_back({kThrowStartPacketKind, std::vector<tl_uint8>(good, good + 44)});
  }
  a1->throwNode->state = 1;
  d1->throwNode->state = 2;
  for (const Packet& p : bad) remote.inbox.push_back(p);
  other->ReceiveNetworkThrows();
  EXPECT_TRUE(remote.inbox.empty());
  EXPECT_EQ(a1->throwNode->state, 1);
  EXPECT_EQ(d1->throwNode->state, 2);
  EXPECT_EQ(a1->throwNode->remoteStart, 0);
  EXPECT_TRUE(remote.moveTargets.empty());
  EXPECT_TRUE(act.played.empty());
  AsLocal();
}

// ---- removal

TEST_F(ThrowManTest, ADestroyedAttackerLeavesNoRecordNamingIt) {
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d1 = Chr(0, -1, 2);
  ActingChr* d2 = Chr(1, 0, 3);
  SetDummy(act, a, 10, 5.0f, 5.0f);  // far from both: the second pair waits
  ASSERT_EQ(man->StartThrow(a->throwNode, d1->throwNode, 100), 100);
  Frame(0.1f);  // the first resolves: a start record names the attacker
  ASSERT_EQ(man->StartThrow(a->throwNode, d2->throwNode, 101), 101);
  man->Escape(a->throwNode, d2->throwNode);  // an escape record names it too
  ASSERT_EQ(man->GetStarts().size(), 1u);
  ASSERT_EQ(man->GetPairs().size(), 1u);
  ASSERT_EQ(man->GetEscapes().size(), 1u);
  const ThrowNode* gone = a->throwNode;
  const tl_int32 before = man->GetNodeCount();
  chrs.erase(chrs.begin());
  peer.byHandle.erase(a->GetHandle());  // the world forgets it first
  peer.ids.erase(a);
  TLDelete(a);
  EXPECT_EQ(man->GetNodeCount(), before - 1);
  EXPECT_FALSE(man->IsNamedByAnyRecord(gone));
  EXPECT_TRUE(man->GetPairs().empty());
  EXPECT_TRUE(man->GetStarts().empty());
  EXPECT_TRUE(man->GetEscapes().empty());
  for (int i = 0; i < 3; ++i) Frame(0.1f);
  man->SendStartNotifications();
  // A node that is not listed (any more) is refused.
  ThrowNode* node = d1->throwNode;
  d1->throwNode = nullptr;
  EXPECT_TRUE(man->RemoveNode(node));
  EXPECT_FALSE(man->RemoveNode(node));
}

// ---- the controller's reading of the node

TEST_F(ThrowManTest, TheControllerTurnsTheNodeIntoActionFlags) {
  ActingChr* a = Chr(0, 0, 1);
  PlainCtrl ctrl;
  ctrl.chrIns = a;
  int handler = 0;
  ctrl.taeEventHandler = &handler;
  ActionFlags& f = ctrl.actionCtrl->flags;
  ThrowNode* n = a->throwNode;
  ChrMotionSteps steps;
  constexpr tl_uint32 kHeld = 0x800u | 0x1000u | 0x4000u | 0x8000u | 0x10000u;
  // In a throw without the sub event animation: the five bits.
  n->state = 1;
  n->animStarted = 1;
  steps.ApplyTimeActEvents(ctrl);
  EXPECT_EQ(f.actionFlags & kHeld, kHeld);
  EXPECT_EQ(n->animStarted, 1);
  // While it plays: bit 12 once for the start; the special-type request bit 14 once.
  act.playing = true;
  n->soulDrain = 1;
  steps.ApplyTimeActEvents(ctrl);
  EXPECT_EQ(f.actionFlags & kHeld, 0x1000u | 0x4000u);
  EXPECT_EQ(n->animStarted, 0);
  EXPECT_EQ(n->soulDrain, 0);
  steps.ApplyTimeActEvents(ctrl);
  EXPECT_EQ(f.actionFlags & kHeld, 0u);
  // Out of the throw nothing is raised.
  act.playing = false;
  n->state = 0;
  steps.ApplyTimeActEvents(ctrl);
  EXPECT_EQ(f.actionFlags & kHeld, 0u);
  ctrl.chrIns = nullptr;
}

// ---- the debug page and view

TEST_F(ThrowManTest, TheDebugPageTestsSwitchesAndView) {
  DbgMenuStaticLabelNode root(u"root");
  ActingChr* a = Chr(0, 0, 1);
  ActingChr* d = Chr(0, -1, 2);
  // Nothing is drawn without the page.
  man->drawAll = true;
  man->nodeDrawFlags = 0x0C;
  man->DrawDebug();
  EXPECT_TRUE(peer.texts.empty());
  man->BuildDebugPage(&root);
  ASSERT_NE(man->GetDebugPage(), nullptr);

  // "Test Throw" starts the selected nodes' throw with the test id.
  man->attackerSelection = 0;
  man->defenderSelection = 1;
  man->testThrowParamId = 100;
  man->RunDebugTest(2);
  EXPECT_EQ(a->throwNode->state, 1);
  EXPECT_EQ(d->throwNode->state, 2);
  man->DrawDebug();
  ASSERT_EQ(peer.texts.size(), 2u);
  EXPECT_EQ(peer.texts[0], u"state:攻撃側：投げ中\nEscHp:2\n");
  EXPECT_EQ(peer.textSize, 18.0f);
  // The escape and throw-death tests act on the focus character's throw.
  peer.focus = a;
  man->RunDebugTest(0);
  EXPECT_EQ(a->throwNode->state, 3);
  EXPECT_EQ(d->throwNode->state, 4);
  man->RunDebugTest(1);
  EXPECT_EQ(a->throwNode->state, 5);
  EXPECT_EQ(d->throwNode->state, 6);

  // Value items: a change toggles, the reset clears.
  man->UpdateDebugValue(200, DbgMenuInput::kIncrease);
  EXPECT_EQ(man->warpMove, 1);
  EXPECT_TRUE(GetActionCtrlLinks().DebugSwitch(ActionCtrlLinks::kSwitchPlaceThrowTarget));
  man->UpdateDebugValue(200, DbgMenuInput::kDecrease);
  EXPECT_EQ(man->warpMove, 0);
  man->UpdateDebugValue(202, DbgMenuInput::kReset);
  EXPECT_EQ(man->useResistAnim, 0);
  man->UpdateDebugValue(106, DbgMenuInput::kIncrease);
  EXPECT_EQ(man->nodeDrawFlags, 0x4Cu);
  man->UpdateDebugValue(102, DbgMenuInput::kReset);
  EXPECT_EQ(man->nodeDrawFlags, 0x48u);

  // The recorded sphere casts: hit and clear in their two colours.
  man->drawSphereCasts = 1;
  man->sphereCasts[0].radius = 0.3f;
  man->sphereCasts[0].hit = 1;
  man->sphereCasts[1].radius = 0.2f;
  man->DrawDebug();
  ASSERT_EQ(peer.capsules.size(), 2u);
  EXPECT_EQ(peer.capsules[0].first, 0.3f);
  EXPECT_FLOAT_EQ(peer.capsules[0].second, 0.945f);
  EXPECT_NE(peer.capsules[1].second, 0.945f);
  // The page leaves with the manager (before its parent).
  ThrowManImpl::Destroy();
  EXPECT_EQ(a->throwNode, nullptr);
}

// ---- the world character manager and the action control

class ThrowWorldWiringTest : public ChrWorldTest {};

TEST_F(ThrowWorldWiringTest, TheWorldMakesTheManagerAndTheActionControlStartsThrows) {
  ThrowManImpl* made = ThrowManImpl::GetInstance();
  ASSERT_NE(made, nullptr);
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  ASSERT_NE(chrs[0]->throwNode, nullptr);
  EXPECT_EQ(made->GetNodeCount(), 2);
  // Without a throw bank the zero-filled row is used.
  ActionCtrlLinks& links = GetActionCtrlLinks();
  EXPECT_EQ(links.StartThrow(*chrs[0], *chrs[1], 5), 5);
  EXPECT_EQ(links.AskChr(*chrs[0], ActionChrFact::ThrowNodeState, 0), 1);
  EXPECT_EQ(links.AskChr(*chrs[1], ActionChrFact::ThrowPartnerHandle, 0), chrs[0]->GetHandle());
  made->sphereCastOff = 1;
  EXPECT_TRUE(links.DebugSwitch(ActionCtrlLinks::kSwitchIgnoreThrowObstruction));
  EXPECT_FALSE(links.DebugSwitch(ActionCtrlLinks::kSwitchPlaceThrowTarget));
  // The world's frame steps the pairs: these characters are not updated (not in the
  // world), so the pair runs out of time and is reset.
  man->Update(0.25f, nullptr);
  EXPECT_EQ(made->GetPairs().size(), 1u);
  man->Update(0.25f, nullptr);
  EXPECT_TRUE(made->GetPairs().empty());
  EXPECT_EQ(chrs[0]->throwNode->state, 0);
  delete man;
  man = nullptr;
  EXPECT_EQ(ThrowManImpl::GetInstance(), nullptr);
  man = new WorldChrManImp(&world);
}

}  // namespace throwman
}  // namespace chrtest
