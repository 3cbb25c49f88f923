// The node record's packed form and the receiver's acceptance rule.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "Source/Net/ZarnNetNodeRecord.h"

namespace NS_ZARN {
namespace {

// Packs sample records, reads single bit fields out of the 32 bytes through Word, and unpacks them
// again to see what survives. Word assembles four bytes in little-endian order, so the bit
// positions hold on any host. The tests vary one Sample record at a time, covering rounding,
// clamping, refused area codes, ticket halving and the limits a receiver applies.
tl_uint32 Word(const tl_uint8* p) { return p[0] | p[1] << 8 | p[2] << 16 | static_cast<tl_uint32>(p[3]) << 24; }

// The fractions are chosen so that packing visibly loses something: 29.6 comes back as 29, and
// 10.0 as 9.96.
ZarnNetNodeRecord Sample() {
  ZarnNetNodeRecord r;
  for (int i = 0; i < 5; ++i) r.playerId[i] = static_cast<tl_uint8>('A' + i);
  r.mapId = 0x0A010000;
  r.position[0] = 10.0f;
  r.angle = 0.5f;
  r.chrType = 0;
  r.vow = 2;
  r.level = 50;
  r.playArea = 123456;
  r.lifetime = 29.6f;
  return r;
}

TEST(NodeRecord, FieldsTravelInTheirCodes) {
  tl_uint8 p[32];
  ZarnNetNodeRecord in = Sample();
  PackNodeRecord(in, 4, p);
  const tl_uint32 w16 = Word(p + 16);
  EXPECT_EQ((w16 >> 6) & 15, 3u);
  EXPECT_EQ((w16 >> 18) & 0xFF, 29u);
  EXPECT_EQ(w16 >> 26, 4u);
  // 8275 is 8192 + 83: the x position sits around the middle of a 14-bit field, and 83 steps of
  // 0.12 give the 9.96 expected below.
  EXPECT_EQ((Word(p + 20) >> 8) & 0x3FFF, 8275u);
  EXPECT_EQ(Word(p + 28) >> 14, 0u);
  ZarnNetNodeRecord out;
  UnpackNodeRecord(p, out);
  EXPECT_EQ(std::memcmp(out.playerId, in.playerId, 16), 0);
  EXPECT_EQ(out.mapId, 0x0A010000);
  EXPECT_NEAR(out.position[0], 9.96f, 1e-4f);
  EXPECT_EQ(out.playArea, 123012);
  EXPECT_EQ(out.lifetime, 29.0f);
  EXPECT_EQ(out.tickets, 4);
  EXPECT_EQ(out.level, 50);
  EXPECT_EQ(out.vow, 2);
  EXPECT_EQ(out.chrType, 0);
}

TEST(NodeRecord, EdgesOfTheCodes) {
  // Lifetime has eight bits and tickets six, so 300.4 is held at 255 and 70 at 63, while -3
  // becomes 0. Play areas 99999 and 250000 come back as -1 without affecting the map.
  struct Case {
    tl_int32 mapId;
    tl_int32 playArea;
    tl_float32 lifetime;
    tl_uint32 handed;
    tl_int32 wantMap;
    tl_int32 wantArea;
    tl_float32 wantLifetime;
    tl_uint8 wantTickets;
  } cases[] = {
      {9 << 24, 123456, 300.4f, 70, -1, -1, 255.0f, 63},  // area 9: no map, no place
      {20 << 24, 123456, 10.0f, 1, -1, -1, 10.0f, 1},     // area 20: the same
      {0x0B000000, 99999, 0.0f, 0, 0x0B000000, -1, 0.0f, 0},
      {0x0B000000, 250000, -3.0f, 2, 0x0B000000, -1, 0.0f, 2},
  };
  for (const Case& c : cases) {
    ZarnNetNodeRecord in = Sample();
    in.mapId = c.mapId;
    in.playArea = c.playArea;
    in.lifetime = c.lifetime;
    tl_uint8 p[32];
    PackNodeRecord(in, c.handed, p);
    ZarnNetNodeRecord out;
    UnpackNodeRecord(p, out);
    EXPECT_EQ(out.mapId, c.wantMap) << c.mapId;
    EXPECT_EQ(out.playArea, c.wantArea) << c.playArea;
    EXPECT_EQ(out.lifetime, c.wantLifetime) << c.lifetime;
    EXPECT_EQ(out.tickets, c.wantTickets) << c.handed;
    // Sample has a non-zero position and angle, so zeros here show that the place is dropped along
    // with the map. Lifetime and tickets still travel.
    if (c.wantMap == -1) {
      EXPECT_EQ(out.position[0], 0.0f);
      EXPECT_EQ(out.angle, 0.0f);
    }
  }
}

// Area codes 1-10 name areas 10-19; 11-15 name no map the game has (and Pack never
// writes them): the record is refused, nothing of its place kept.
TEST(NodeRecord, AreaCodesThatNameNoMapAreRefused) {
  ZarnNetNodeRecord in = Sample();
  tl_uint8 p[32];
  PackNodeRecord(in, 2, p);
  for (tl_uint32 code = 1; code <= 15; ++code) {
    tl_uint8 q[32];
    std::memcpy(q, p, 32);
    // Replaces only the low four bits, which hold the area code; the upper half of the byte
    // belongs to other fields.
    q[16] = static_cast<tl_uint8>((q[16] & 0xF0) | code);
    ZarnNetNodeRecord out;
    const bool taken = UnpackNodeRecord(q, out);
    if (code <= 10) {
      EXPECT_TRUE(taken) << code;
      // Code 1 gives 0x0A010000 and code 10 gives 0x13010000; the 1 << 16 comes from Sample's map.
      EXPECT_EQ(out.mapId, static_cast<tl_int32>((code + 9) << 24 | 1 << 16)) << code;
    } else {
      EXPECT_FALSE(taken) << code;
      EXPECT_EQ(out.mapId, -1) << code;
      EXPECT_EQ(out.playArea, -1) << code;
      EXPECT_EQ(out.position[0], 0.0f) << code;
    }
    // What was decoded packs back to the same map.
    tl_uint8 again[32];
    PackNodeRecord(out, out.tickets, again);
    ZarnNetNodeRecord back;
    UnpackNodeRecord(again, back);
    EXPECT_EQ(back.mapId, out.mapId) << code;
  }
}

TEST(NodeRecord, TicketsHalveAndLifetimesAreBounded) {
  // Half, rounded up: of 7 tickets 4 go and 3 stay, then 2 of those 3. A last ticket is handed
  // over whole, leaving the giver none.
  EXPECT_EQ(NodeTicketsHandedOver(7), 4u);
  EXPECT_EQ(NodeTicketsHandedOver(7 - 4), 2u);
  EXPECT_EQ(NodeTicketsHandedOver(1), 1u);
  EXPECT_EQ(NodeTicketsHandedOver(0), 0u);
  ZarnNetNodeRecord r = Sample();
  // The limit itself is still accepted.
  r.lifetime = 30.0f;
  EXPECT_TRUE(IsAcceptableNodeRecord(r, 30.0f));
  r.lifetime = 31.0f;
  EXPECT_FALSE(IsAcceptableNodeRecord(r, 30.0f));
  // Back within the limit, so that only the NaN can cause the refusal.
  r.lifetime = 1.0f;
  r.position[2] = std::nanf("");
  EXPECT_FALSE(IsAcceptableNodeRecord(r, 30.0f));
  r.position[2] = 5000.0f;
  EXPECT_TRUE(IsAcceptableNodeRecord(r, 30.0f));
  // More than a full turn (about 6.28). The position was just accepted, so the angle alone
  // decides.
  r.angle = 7.0f;
  EXPECT_FALSE(IsAcceptableNodeRecord(r, 30.0f));
}

}  // namespace
}  // namespace NS_ZARN
