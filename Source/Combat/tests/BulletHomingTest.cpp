// The homing turn of a flying bullet toward its target point.
#include <gtest/gtest.h>

#include <cmath>

#include "Source/Combat/BulletIns.h"

namespace {

using namespace NS_ZARN;

struct Flight {
  Flight() : bullet(0x30000000u) {
    bullet.position = Vec4{0, 0, 0, 1};
    bullet.velocity = Vec4{0, 0, 10, 0};
    bullet.distance = 5.0f;
    bullet.target.SetWorldPoint(Vec4{10, 0, 0, 1});
  }
  BulletIns bullet;
};

tl_float32 Speed(const Vec4& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST(BulletHoming, TurnsAtTheRateKeepingSpeed) {
  Flight f;
  f.bullet.Home(90.0f, 0.0f, 0.0f, 0.5f);  // 45 degrees toward +x
  EXPECT_NEAR(f.bullet.velocity.x, 7.0710678f, 0.05f);
  EXPECT_NEAR(f.bullet.velocity.z, 7.0710678f, 0.05f);
  EXPECT_NEAR(f.bullet.velocity.y, 0.0f, 1e-5f);
  EXPECT_NEAR(Speed(f.bullet.velocity), 10.0f, 1e-3f);
  // A turn larger than the angle left ends pointing at the target.
  f.bullet.Home(180.0f, 0.0f, 0.0f, 0.5f);
  EXPECT_NEAR(f.bullet.velocity.x, 10.0f, 0.05f);
  EXPECT_NEAR(f.bullet.velocity.z, 0.0f, 0.1f);
}

TEST(BulletHoming, RateZeroNegativeAndStartDistance) {
  struct Case {
    float rate;
    float moved;
    float start;
    bool turns;
  };
  const Case cases[] = {
      {0.0f, 5.0f, 0.0f, false},   // turns by 0
      {-1.0f, 5.0f, 0.0f, false},  // disabled
      {90.0f, 1.0f, 2.0f, false},  // not yet the start distance
      {90.0f, 2.0f, 2.0f, false},  // must exceed it
      {90.0f, 3.0f, 2.0f, true},
  };
  for (const Case& c : cases) {
    Flight f;
    f.bullet.distance = c.moved;
    f.bullet.Home(c.rate, c.start, 0.0f, 0.5f);
    EXPECT_EQ(f.bullet.velocity.x > 1.0f, c.turns) << c.rate << " " << c.moved;
    EXPECT_NE(f.bullet.flags & BulletIns::kHoming, 0);
  }
  // Without a valid target nothing turns.
  Flight f;
  f.bullet.target.SetNone();
  f.bullet.Home(90.0f, 0.0f, 0.0f, 0.5f);
  EXPECT_EQ(f.bullet.velocity.x, 0.0f);
}

TEST(BulletHoming, StopDistanceEndsHomingForTheFlight) {
  Flight f;
  f.bullet.Home(90.0f, 0.0f, 12.0f, 0.5f);  // the target is 10 away
  EXPECT_EQ(f.bullet.flags & BulletIns::kHoming, 0);
  EXPECT_EQ(f.bullet.velocity.x, 0.0f);
  f.bullet.target.SetWorldPoint(Vec4{100, 0, 0, 1});
  f.bullet.Home(90.0f, 0.0f, 12.0f, 0.5f);
  EXPECT_EQ(f.bullet.velocity.x, 0.0f);
}

}  // namespace
