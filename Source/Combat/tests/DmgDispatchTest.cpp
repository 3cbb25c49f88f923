// The dispatch by attacker and target kind, and the hit-record pools.
#include "Source/Chr/ChrModelLinks.h"
#include "Source/Combat/tests/DmgTestSupport.h"

namespace dmgtest {

class DmgDispatchTest : public DmgTest {
 protected:
  AttackHitInfo Hit(FieldInsBase* attacker, FieldInsBase* target, tl_int32 category = 0) {
    AttackHitInfo hit;
    hit.Init();
    hit.info.attackType = category;
    hit.attacker = attacker;
    hit.target = target;
    hit.part = -1;
    return hit;
  }
};

TEST_F(DmgDispatchTest, OneTableByAttackerAndTargetKind) {
  ChrIns* chrA = MakeChr(1);
  ChrIns* chrB = MakeChr(2);
  FakeField* object = MakeField(FieldInsBase::kKindObject, ObjHandle(1));
  FakeField* object2 = MakeField(FieldInsBase::kKindObject, ObjHandle(2));
  FakeField* part = MakeField(FieldInsBase::kKindHit, HitHandle(1));
  FakeField* bullet = MakeField(FieldInsBase::kKindBullet, BulletHandle(1));
  FakeField* bullet2 = MakeField(FieldInsBase::kKindBullet, BulletHandle(2));
  field_.bulletOwners[bullet] = ChrHandle(1);

  struct Case {
    const char* name;
    FieldInsBase* attacker;
    FieldInsBase* target;
    tl_int32 category;
    bool allNoHit;
    bool accepted;
    const char* reaction;  // the reaction that must (accepted) or must not run
  };
  const Case cases[] = {
      {"character on object of category 64", chrA, object, 64, false, false, "ObjOnHit"},
      {"character on object", chrA, object, 0, false, true, "OnObjectHit"},
      {"object on character under All No Hit", object, chrB, 0, true, false, "OnHitRecord"},
      {"object on character", object, chrB, 0, false, true, "OnHitRecord"},
      {"character on character under All No Hit", chrA, chrB, 0, true, false, "OnHitRecord"},
      {"character on map part", chrA, part, 0, false, true, "OnMapHit"},
      {"character on bullet", chrA, bullet, 0, false, false, "BulletOnChrHit"},
      {"object on object", object, object2, 0, false, true, "ObjOnHit"},
      {"object on itself", object, object, 0, false, false, "ObjOnHit"},
      {"bullet on bullet", bullet, bullet2, 0, false, false, "BulletOnChrHit"},
      {"bullet on character", bullet, chrB, 0, false, true, "BulletOnChrHit"},
      {"bullet on its shooter", bullet, chrA, 0, false, false, "BulletOnChrHit"},
      {"map part on character", part, chrB, 0, false, false, "OnHitRecord"},
      {"map part on object", part, object, 0, false, false, "ObjOnHit"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    chr_.calls.clear();
    field_.calls.clear();
    field_.allNoHit = c.allNoHit;
    AttackHitInfo hit = Hit(c.attacker, c.target, c.category);
    EXPECT_EQ(DmgHitDispatch(hit), c.accepted);
    const size_t ran = chr_.Named(c.reaction).size() + field_.Named(c.reaction).size();
    EXPECT_EQ(ran, c.accepted ? 1u : 0u);
  }
}

TEST_F(DmgDispatchTest, ASpecialHitBelowTheThresholdStartsTheRepelReactionAndDealsNoHit) {
  ChrIns* attacker = MakeChr(1);
  ChrIns* target = MakeChr(2);
  chr_.actionState = 99999;
  chr_.ctrlFlag4 = true;
  chr_.threshold = 5.0f;
  AttackHitInfo hit = Hit(attacker, target, 64);
  hit.info.type64Value = 1.0f;
  EXPECT_FALSE(DmgHitDispatch(hit));
  ASSERT_EQ(chr_.Named("StartHitReaction").size(), 1u);
  EXPECT_EQ(chr_.Named("StartHitReaction")[0].a, target);
  EXPECT_EQ(chr_.Named("StartHitReaction")[0].value, 1000 * 10 + 2);
  ASSERT_EQ(chr_.Named("SetRepelledFlag").size(), 1u);
  EXPECT_EQ(chr_.Named("SetRepelledFlag")[0].a, attacker);
  EXPECT_TRUE(chr_.Named("OnHitRecord").empty());

  // At the threshold the special hit lands: both reaction flags and the hit.
  chr_.calls.clear();
  hit = Hit(attacker, target, 64);
  hit.info.type64Value = 5.0f;
  EXPECT_TRUE(DmgHitDispatch(hit));
  ASSERT_EQ(chr_.Named("OnHitRecord").size(), 1u);
  EXPECT_EQ(chr_.Named("OnHitRecord")[0].hit.reactionFlags[0], 1);
  EXPECT_EQ(chr_.Named("OnHitRecord")[0].hit.reactionFlags[1], 1);

  // Without the attacker's special state nothing happens.
  chr_.calls.clear();
  chr_.actionState = 0;
  hit = Hit(attacker, target, 64);
  EXPECT_FALSE(DmgHitDispatch(hit));
  EXPECT_TRUE(chr_.Named("StartHitReaction").empty());
}

TEST_F(DmgDispatchTest, CharacterHitsAreNoisyAndAimedFromAttackerToTarget) {
  ChrIns* attacker = MakeChr(1);
  ChrIns* target = MakeChr(2);
  chr_.positions[attacker] = MakeVec4(0, 0, 0, 1);
  chr_.positions[target] = MakeVec4(0, 0, 2, 1);
  AttackHitInfo hit = Hit(attacker, target);
  hit.info.byte78 = 3;  // a hit-effect kind halves the noise
  EXPECT_TRUE(DmgHitDispatch(hit));
  ASSERT_EQ(chr_.Named("EmitNoise").size(), 1u);
  EXPECT_EQ(chr_.Named("EmitNoise")[0].value, 8 * 100 + 5);
  const Call landed = chr_.Named("OnHitRecord")[0];
  EXPECT_FLOAT_EQ(landed.hit.direction.z, 1.0f);
  EXPECT_EQ(chr_.Named("OnAttackLanded").size(), 1u);
  // A flagged part asks the attacker first and skips the landing notice.
  chr_.calls.clear();
  chr_.flagged.insert({target, 3});
  hit = Hit(attacker, target);
  hit.part = 3;
  EXPECT_TRUE(DmgHitDispatch(hit));
  EXPECT_TRUE(chr_.Named("OnAttackLanded").empty());
  EXPECT_EQ(chr_.Named("OnHitRecord")[0].hit.reactionFlags[0], 1);
}

TEST(DmgHitRecords, PoolsFirstThenTheHeap) {
  DmgHitRecordManImp records;
  std::vector<DmgHitRecord*> taken;
  for (int i = 0; i < 96; ++i) taken.push_back(records.GetRecord(0.0f));
  EXPECT_EQ(records.GetPooledRecordsInUse(), 96);
  EXPECT_EQ(records.GetHeapRecordsInUse(), 0);
  DmgHitRecord* extra = records.GetRecord(0.0f);
  ASSERT_NE(extra, nullptr);
  EXPECT_EQ(extra->control & DmgHitRecord::kPooled, 0u);
  EXPECT_EQ(records.GetHeapRecordsInUse(), 1);
  records.Release(extra);
  EXPECT_EQ(records.GetHeapRecordsInUse(), 0);
  // A pooled record goes back to the pool and comes out again first.
  records.Release(taken[5]);
  EXPECT_EQ(records.GetPooledRecordsInUse(), 95);
  EXPECT_EQ(records.GetRecord(0.0f), taken[5]);

  // Entries: sorted, no duplicates, -1 never entered, the 97th from the heap.
  DmgHitRecord* r = taken[0];
  for (tl_uint32 h : {0x10000005u, 0x10000001u, 0x10000003u, 0x10000001u, 0xFFFFFFFFu}) r->Insert(h);
  std::vector<tl_uint32> order;
  for (const DmgHitRecordEntry* e = r->first; e; e = e->next) order.push_back(e->handle);
  EXPECT_EQ(order, (std::vector<tl_uint32>{0x10000001u, 0x10000003u, 0x10000005u}));
  for (tl_uint32 h = 0; h < 94; ++h) r->Insert(0x20000000u + h);
  EXPECT_EQ(records.GetPooledEntriesInUse(), 96);
  EXPECT_EQ(records.GetHeapEntriesInUse(), 1);
  EXPECT_TRUE(r->HasCharacter());
  // Map collision parts are not entered by the external form.
  EXPECT_EQ(r->InsertUnlessStatic(0x00100001u), nullptr);
  records.Release(r);
  EXPECT_EQ(records.GetPooledEntriesInUse(), 0);
  EXPECT_EQ(records.GetHeapEntriesInUse(), 0);
  for (size_t i = 1; i < taken.size(); ++i) records.Release(taken[i]);
  EXPECT_EQ(records.GetPooledRecordsInUse(), 0);
}

// The base character link asks the character for its dummy polygons, which it answers as
// 3x4 forms (axes in the columns, the position in the last column), and gives the damage
// code 4x4 matrices with the axes and then the position as rows: an attack volume or a
// bullet's launch frame stands where the character's model puts the polygon.
TEST_F(DmgDispatchTest, TheBaseLinkGivesADummyPolygonsPositionInTheLastRow) {
  struct TwoForms : ChrModelLinks {
    tl_int32 GetDummyPolyMatrices(const ChrIns&, tl_int32 id, tl_float32* out, tl_int32 count) override {
      if (id != 990) return 0;
      const tl_int32 n = count < 2 ? count : 2;
      for (tl_int32 i = 0; i < n; ++i) {
        // A quarter turn about y (x axis to -z) at (3 + i, 1.5, -2).
        const tl_float32 form[12] = {0, 0, 1, 3.0f + static_cast<tl_float32>(i),
                                     0, 1, 0, 1.5f,
                                     -1, 0, 0, -2.0f};
        for (int k = 0; k < 12; ++k) out[12 * i + k] = form[k];
      }
      return n;
    }
  } forms;
  SetChrModelLinks(&forms);
  ChrIns* chr = MakeChr(1);
  DmgChrLinks base;
  Mtx44 m[3] = {};
  EXPECT_EQ(base.GetDmyPolyMatrices(chr, m, 990, -1, false, 3), 2);
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(i);
    EXPECT_FLOAT_EQ(m[i].m[3][0], 3.0f + static_cast<float>(i));
    EXPECT_FLOAT_EQ(m[i].m[3][1], 1.5f);
    EXPECT_FLOAT_EQ(m[i].m[3][2], -2.0f);
    EXPECT_FLOAT_EQ(m[i].m[3][3], 1.0f);
    // Row 0 is the x axis, turned to -z; row 2 the z axis, turned to +x.
    EXPECT_FLOAT_EQ(m[i].m[0][0], 0.0f);
    EXPECT_FLOAT_EQ(m[i].m[0][2], -1.0f);
    EXPECT_FLOAT_EQ(m[i].m[0][3], 0.0f);
    EXPECT_FLOAT_EQ(m[i].m[1][1], 1.0f);
    EXPECT_FLOAT_EQ(m[i].m[2][0], 1.0f);
  }
  // Asked for one, one is written; an unknown polygon writes none.
  EXPECT_EQ(base.GetDmyPolyMatrices(chr, m, 990, -1, false, 1), 1);
  EXPECT_EQ(base.GetDmyPolyMatrices(chr, m, 991, -1, false, 3), 0);
  SetChrModelLinks(nullptr);
}

}  // namespace dmgtest
