// The nearest-enemy search over visited characters.
#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Combat/NearEnemyFinder.h"

namespace {

using namespace NS_ZARN;

// Places characters by hand, feeds them to the search one at a time through Visit, then reads
// which one best holds. The test fills the set that decides who is inactive. The fixture owns the
// characters and frees them after the test body, so best stays valid while checked.
class Finder : public NearEnemyFinder {
 public:
  using NearEnemyFinder::NearEnemyFinder;
  bool IsInactive(ChrIns* ch) const override { return inactive.count(ch) != 0; }
  std::set<ChrIns*> inactive;
};

class NearEnemy : public ::testing::Test {
 protected:
  ~NearEnemy() override {
    for (EnemyIns* e : made) TLDelete(e);
  }
  EnemyIns* Chr(float x, float y, float z, tl_int32 team) {
    // The growing count gives each character its own handle, so the push must follow construction.
    EnemyIns* e = new (16, TLGetDefaultHeap())
        EnemyIns(nullptr, nullptr, 0x10000000 + static_cast<tl_int32>(made.size()), u"c2300", 0, nullptr, -1, -1);
    e->teamType = team;
    e->initialPosition[0] = x;
    e->initialPosition[1] = y;
    e->initialPosition[2] = z;
    made.push_back(e);
    return e;
  }
  std::vector<EnemyIns*> made;
};

// Team 3 (an enemy) searching: team 1 is hostile to it, team 3 is not.
TEST_F(NearEnemy, KeepsTheFirstOfEqualAndSkipsFriendsAndInactive) {
  EnemyIns* friendNear = Chr(0, 0, 1, 3);
  EnemyIns* gone = Chr(0, 0, 2, 1);
  EnemyIns* first = Chr(3, 0, 0, 1);
  EnemyIns* second = Chr(-3, 0, 0, 1);
  EnemyIns* far = Chr(0, 0, 9, 1);
  Finder f(Vec4{0, 0, 0, 1}, 3);
  f.inactive.insert(gone);
  // First (3) displaces far (9); second, also at 3, does not displace first.
  for (EnemyIns* e : {far, friendNear, gone, first, second}) EXPECT_FALSE(f.Visit(e));
  EXPECT_FALSE(f.Visit(nullptr));
  EXPECT_EQ(f.best, first);
  EXPECT_FLOAT_EQ(f.bestDistance, 3.0f);
}

TEST_F(NearEnemy, HeightLimits) {
  EnemyIns* low = Chr(0, -1, 1, 1);
  EnemyIns* high = Chr(0, 5, 1, 1);
  EnemyIns* mid = Chr(0, 2, 3, 1);
  Finder off(Vec4{0, 0, 0, 1}, 3);
  // Distances are about 3.6, 5.1 and 1.4, so low wins although visited last.
  for (EnemyIns* e : {mid, high, low}) off.Visit(e);
  EXPECT_EQ(off.best, low);
  // Heights from 0 to +3 pass: low (-1) and high (5) drop out, so 0 is a real limit.
  Finder limited(Vec4{0, 0, 0, 1}, 3, 3.0f, 0.0f);
  for (EnemyIns* e : {low, high, mid}) limited.Visit(e);
  EXPECT_EQ(limited.best, mid);
}

}  // namespace
