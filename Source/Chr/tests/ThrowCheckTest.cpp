// The throw attempt check over a small row table and two parties.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ActionCtrlLinks.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/ThrowCheck.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"
#include "Source/Chr/tests/ChrTestSupport.h"
#include "Source/Res/Param/GameBankMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/paramgen/ParamWriter.h"

namespace chrtest {
namespace throwtest {

using namespace NS_ZARN;

// Tests which throw row, if any, one character may start on another. The first tests call
// CheckThrow directly with a row array, a Pair of parties and a World that answers the obstruction
// query and records starts. The later ones place characters with bodies in the world and go
// through TryThrowsInWorld, TryThrowAt and the action links, with rows loaded by ParamMan and
// ThrowLinks supplying ids, busy state and clear casts. An attempt yields the started row's id or
// -1, and the recorded starts are checked beside it.
class World : public ThrowWorld {
 public:
  bool SphereCastClear(const Vec4&, const Vec4&, tl_float32, tl_float32) override {
    ++casts;
    return clear;
  }
  tl_int32 StartThrow(tl_int32 rowId) override {
    started.push_back(rowId);
    return rowId;
  }
  bool clear = true;
  int casts = 0;
  std::vector<tl_int32> started;
};

// Fits an untouched Pair: the chr ids are 1 and 2, the distance of 1 is below 2, and the target
// stands dead ahead inside the 45 degree cone. A test can therefore spoil one value and know that
// this value caused the refusal. The role keeps its default, which a request for role 3 accepts.
ThrowRow Row(tl_int32 id) {
  ThrowRow r;
  r.rowId = id;
  r.throwerChrId = 1;
  r.targetChrId = 2;
  r.maxDistance = 2.0f;
  r.yawDiffMin = 0.0f;
  r.yawDiffMax = 180.0f;
  r.maxHeight = 1.0f;
  r.maxDepth = 1.0f;
  r.coneHalfAngle = 45.0f;
  r.upperRadiusPercent = r.lowerRadiusPercent = 50;
  r.conditionCode = 7;  // leaves the mask at 255
  return r;
}

struct Pair {
  Pair() {
    thrower.chrId = 1;
    target.chrId = 2;
    target.position = Vec4{0.0f, 0.0f, -1.0f, 0.0f};  // in front
    thrower.radius = target.radius = 0.4f;
    thrower.height = target.height = 1.8f;
  }
  ThrowParty thrower, target;
};

TEST(ThrowCheck, FirstFittingRowStartsTheThrow) {
  Pair p;
  World w;
  const ThrowRow rows[] = {Row(10), Row(11)};
  EXPECT_EQ(CheckThrow(rows, 2, p.thrower, p.target, 3, 0, w), 10);
  // One row costs two casts. Row 11 differs only in its id and would fit as well, so a search that
  // went on would have cast four times.
  EXPECT_EQ(w.casts, 2);
  EXPECT_EQ(w.started, std::vector<tl_int32>{10});
}

TEST(ThrowCheck, RolesAndDistanceEdges) {
  Pair p;
  World w;
  const ThrowRow rows[] = {Row(10)};
  // The same row passes for role 3, so the role argument alone refuses 4 here and 2 below.
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 4, 0, w), -1);
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 2, 0, w), -1);
  ThrowRow byteRole = Row(12);
  byteRole.role = 5;
  EXPECT_EQ(CheckThrow(&byteRole, 1, p.thrower, p.target, 5, 0, w), 12);
  // Exactly at the maximum distance fails; just inside passes.
  p.target.position = Vec4{0.0f, 0.0f, -2.0f, 0.0f};
  // The distance runs between the positions, not the surfaces: less the two radii of 0.4 the gap
  // would be 1.2, and the row would pass.
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), -1);
  p.target.position = Vec4{0.0f, 0.0f, -1.99f, 0.0f};
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), 10);
  // Behind the thrower is outside the cone.
  p.target.position = Vec4{0.0f, 0.0f, 1.0f, 0.0f};
  // The target is only 1 away, inside the limit of 2, so the distance cannot be what refuses it.
  EXPECT_EQ(CheckThrow(rows, 1, p.thrower, p.target, 3, 0, w), -1);
}

TEST(ThrowCheck, AnObstructionOnTheFirstFittingRowEndsTheSearch) {
  Pair p;
  World w;
  w.clear = false;
  ThrowRow open = Row(11);
  // This row would start if the search moved on after the blocked row 10, so the -1 below shows
  // that an obstruction ends the whole search and not just its row.
  open.flags = 4;  // would need no line test
  const ThrowRow rows[] = {Row(10), open};
  EXPECT_EQ(CheckThrow(rows, 2, p.thrower, p.target, 3, 0, w), -1);
  EXPECT_EQ(w.casts, 1);  // the second cast is skipped
  EXPECT_TRUE(w.started.empty());
}

TEST(ThrowCheck, ConditionCodeZeroFailsWhenEitherSideZeroesTheMask) {
  Pair p;
  World w;
  ThrowRow row = Row(10);
  // Replaces the helper's code 7, under which the parties' condition kinds would not show in the
  // result.
  row.conditionCode = 0;
  // With no kinds set on either side the row passes, so each -1 in the loop comes from the single
  // bit its case sets.
  EXPECT_EQ(CheckThrow(&row, 1, p.thrower, p.target, 3, 0, w), 10);
  struct Case {
    tl_uint32 targetKinds, throwerKinds;
  };
  for (const Case& k : {Case{1u << 1, 0u}, Case{0u, 1u << 1}, Case{0u, 1u << 5}, Case{1u << 3, 0u}}) {
    // Both sides are written on each pass, so a bit from the previous case cannot linger.
    p.target.effectConditionKinds = k.targetKinds;
    p.thrower.effectConditionKinds = k.throwerKinds;
    EXPECT_EQ(CheckThrow(&row, 1, p.thrower, p.target, 3, 0, w), -1);
  }
  // The two bits widen the mask to 0x5FF, that is bits 0 to 8 and bit 10.
  EXPECT_EQ(ThrowPairConditionMask(1u << 2, 1u << 4), 0x1FFu | 0x400u);
  // Code 11 keeps the low 255 and adds bit 24.
  EXPECT_EQ(ThrowRowConditionMask(11), 0x10000FFu);
}

// Each refusal gets a fresh Pair with one field changed, while the World is shared, so the empty
// list at the end covers all three.
TEST(ThrowCheck, BusyOrForbiddenPartiesNeverThrow) {
  World w;
  const ThrowRow rows[] = {Row(10)};
  Pair busy;
  busy.thrower.nodeState = 2;
  EXPECT_EQ(CheckThrow(rows, 1, busy.thrower, busy.target, 3, 0, w), -1);
  Pair guarded;
  guarded.target.throwDefState = 255;
  EXPECT_EQ(CheckThrow(rows, 1, guarded.thrower, guarded.target, 3, 0, w), -1);
  Pair noNode;
  noNode.target.hasNode = false;
  EXPECT_EQ(CheckThrow(rows, 1, noNode.thrower, noNode.target, 3, 0, w), -1);
  EXPECT_TRUE(w.started.empty());
}

// ---- the attempt over the world's characters and the loaded throw table

// A physics character that stands where it is put.
class Body : public ChrPhysicsChara {
 public:
  explicit Body(const Vec4& p) : position(p) {}
  Vec4 GetPosition() const override { return position; }
  Vec4 GetPreviousPosition() const override { return position; }
  // Zero angles make the body face -z, which is why targets in front have a negative z.
  Vec4 GetAngles() const override { return Vec4{0.0f, 0.0f, 0.0f, 0.0f}; }
  tl_uint8 GetGroundContact() const override { return 1; }
  bool StandsOnGround() const override { return true; }
  bool IsFallDisplacementZero() const override { return true; }
  void GetCapsule(tl_float32* radius, tl_float32* height) const override { *radius = 0.4f, *height = 1.8f; }
  // Displacement is dropped, so a body moves only through SetPosition.
  void AddDisplacement(const Vec4&) override {}
  void SetPosition(const Vec4& p) override { position = p; }
  void ResetPlacement() override {}
  void PostStep() override {}
  void AddPhantoms() override {}
  void RemovePhantoms() override {}
  void RefreshGroundFlag() override {}
  Vec4 position;
};

class ThrowLinks : public ActionCtrlLinks {
 public:
  tl_int32 GetDataId(const ChrIns& chr) override { return chrIds.count(&chr) ? chrIds.at(&chr) : 0; }
  tl_int32 AskChr(const ChrIns& chr, ActionChrFact fact, tl_int32 arg) override {
    // Looks for the key and ignores the stored bool: a character is freed by erasing its entry,
    // not by setting it to false. State 2 is the one that also refuses a throw in the direct
    // tests.
    if (fact == ActionChrFact::ThrowNodeState) return busy.count(&chr) ? 2 : 0;
    return ActionCtrlLinks::AskChr(chr, fact, arg);
  }
  bool SphereCastClear(const Vec4&, const Vec4&, tl_float32, tl_float32) override { return true; }
  tl_int32 StartThrow(ChrIns& thrower, ChrIns& target, tl_int32 rowId) override {
    started.push_back({&thrower, &target, rowId});
    busy[&thrower] = true;  // a started throw makes the thrower's node busy
    return rowId;
  }
  struct Start {
    ChrIns* thrower;
    ChrIns* target;
    tl_int32 rowId;
  };
  std::map<const ChrIns*, tl_int32> chrIds;
  std::map<const ChrIns*, bool> busy;
  std::vector<Start> started;
};

// Writes the fields at their byte offsets in the row. The angle, height, depth and cone values
// equal those of Row().
paramgen::RowBuilder ThrowParamRow(std::int32_t thrower, std::int32_t target, float distance) {
  paramgen::RowBuilder r;
  r.Size(ThrowBankMan::kRowSize);
  r.At(0).S32(thrower).At(4).S32(target).At(8).F32(distance);
  r.At(12).F32(0.0f).At(16).F32(180.0f).At(20).F32(1.0f).At(24).F32(1.0f).At(28).F32(45.0f);
  r.At(59).U8(2 | 4);  // any weapon, no line test
  return r;
}

class ThrowWorldTest : public ChrWorldTest {
 protected:
  void SetUp() override {
    ChrWorldTest::SetUp();
    ASSERT_TRUE(CreateParamManagers());
    ASSERT_TRUE(ThrowBankMan::Create());
    SetActionCtrlLinks(&links);
  }
  void TearDown() override {
    // Links is a member of this fixture, so the global pointer is cleared before the fixture goes
    // away.
    SetActionCtrlLinks(nullptr);
    // Stays null in a test that loads no rows; otherwise it must be released while ParamMan still
    // exists.
    if (table) ParamMan::GetInstance()->ReleaseParam(table);
    ThrowBankMan::Destroy();
    DestroyParamManagers();
    ChrWorldTest::TearDown();
  }
  void LoadRows(const std::vector<std::pair<std::uint32_t, paramgen::RowBuilder>>& rows) {
    paramgen::ParamTable t;
    t.typeName = "THROW_INFO_BANK";
    t.version = 3;
    for (const auto& r : rows) t.rows.push_back({r.first, "r", r.second.Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    table = ParamMan::GetInstance()->LoadParam(u"ThrowParam", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    // A failed assertion leaves only this helper; the calling test carries on.
    ASSERT_NE(table, nullptr);
  }
  // A controller with a body at the position; the character's chr id and team.
  void Place(ChrIns* chr, const Vec4& at, tl_int32 chrId, tl_int32 team) {
    auto* ctrl = new (16, TLGetDefaultHeap()) PlainCtrl();
    ctrl->chrIns = chr;
    ctrl->havokChara = new (16, TLGetDefaultHeap()) Body(at);
    chr->SetCtrl(ctrl);
    chr->teamType = team;
    links.chrIds[chr] = chrId;
  }
  ThrowLinks links;
  ParamResCap* table = nullptr;
};

TEST_F(ThrowWorldTest, TheWalkTriesEveryOtherCharacterTheTeamTableAllows) {
  LoadRows({{10, ThrowParamRow(1, 2, 2.0f)}, {20, ThrowParamRow(1, 3, 2.0f)}});
  std::vector<EnemyIns*> chrs = FillBlock(0, 4);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  // The thrower (chr id 1, team 3) faces -z; a 2 in front, a 3 in front of an enemy
  // team the table does not allow, another 2 beyond the distance.
  Place(chrs[0], Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 1, 3);
  Place(chrs[1], Vec4{0.0f, 0.0f, -1.0f, 1.0f}, 2, 1);
  // About 1.04 away and 17 degrees off the axis, so row 20 would fit and only team 6 keeps this
  // character out.
  Place(chrs[2], Vec4{0.3f, 0.0f, -1.0f, 1.0f}, 3, 6);
  // Exactly at the row's maximum of 2, which already counts as too far.
  Place(chrs[3], Vec4{0.0f, 0.0f, -2.0f, 1.0f}, 2, 1);
  EXPECT_TRUE(GetActionCtrlLinks().IsThrower(*chrs[0]));
  // Chr id 2 appears in the rows only as a target.
  EXPECT_FALSE(GetActionCtrlLinks().IsThrower(*chrs[1]));

  // The thrower's action script opens its attack state (it starts at 255, closed).
  chrs[0]->GetCtrl()->actionCtrl->flags.throwAtkState = 0;
  EXPECT_EQ(GetActionCtrlLinks().TryThrows(*chrs[0], 3), 10);
  ASSERT_EQ(links.started.size(), 1u);
  EXPECT_EQ(links.started[0].target, chrs[1]);
  EXPECT_TRUE(chrs[0]->GetCtrl()->actionCtrl->flags.controlFlags & (1u << 21));
  // The thrower is busy now: nothing more starts.
  EXPECT_EQ(TryThrowsInWorld(*chrs[0], 3), -1);
  EXPECT_EQ(links.started.size(), 1u);

  // Role 4 never matches; the one-target attempt of role -1 needs the row's kind.
  links.busy.clear();
  // Clears bit 21 left by the first start, so that the later check sees it raised anew.
  chrs[0]->GetCtrl()->actionCtrl->flags.controlFlags = 0;
  EXPECT_EQ(TryThrowsInWorld(*chrs[0], 4), -1);
  EXPECT_EQ(TryThrowAt(*chrs[0], *chrs[1], 1), -1);
  EXPECT_EQ(TryThrowAt(*chrs[0], *chrs[1], 0), 10);
  EXPECT_TRUE(chrs[0]->GetCtrl()->actionCtrl->flags.controlFlags & (1u << 21));
  EXPECT_EQ(TryThrowAt(*chrs[0], *chrs[0], 0), -1);  // never itself
}

TEST_F(ThrowWorldTest, WithoutATableOrAWorldNothingIsTried) {
  std::vector<EnemyIns*> chrs = FillBlock(0, 2);
  man->RegisterChrTable(0, &man->blocks[0].chrs);
  Place(chrs[0], Vec4{0.0f, 0.0f, 0.0f, 1.0f}, 1, 3);
  Place(chrs[1], Vec4{0.0f, 0.0f, -1.0f, 1.0f}, 2, 1);
  // Ids, teams, distance and attack state match the attempt that succeeds in the test above, which
  // leaves the absent table as the reason nothing starts.
  chrs[0]->GetCtrl()->actionCtrl->flags.throwAtkState = 0;
  EXPECT_FALSE(GetActionCtrlLinks().IsThrower(*chrs[0]));
  EXPECT_EQ(TryThrowsInWorld(*chrs[0], 3), -1);
  EXPECT_TRUE(links.started.empty());
}

}  // namespace
}  // namespace chrtest
