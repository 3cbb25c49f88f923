/*
 * Decides which physics objects may meet, from the filter word of each and the owner behind it.
 * The constructor parses text rows into 64-bit layer masks and adds the pairs the kick type asks
 * for; the queries only read that table. A body pair goes through the layer, group and owner tests
 * in turn, and the first refusal ends it, while a ray against a body takes the first two alone.
 * The overloads working on shape keys give fixed answers.
 */
#include "Source/Havok/ZarnCollisionFilter.h"

#include "Source/Havok/ZarnPhysIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Sys/GamePropertyTable.h"

namespace NS_ZARN {

namespace {

// The layers each layer collides with (rows as the first object of a pair). Row 0
// collides with everything. The pairs 8-9, 9-11 and 9-12 depend on the kick type.
const char* const kLayerRows[64] = {
    "",  // 0: all
    "0-2, 4, 11, 12, 17-20, 27, 28, 31, 44, 54",
    "0-2, 11, 12, 17-20, 27, 28, 30, 31, 44",
    "0, 27, 28",
    "0, 1, 17-20, 27, 28",
    "0, 5, 17-20, 27, 28, 30, 31",
    "0, 17-20, 27, 28, 31",
    "0, 17-20, 27, 28, 30, 31",
    "0, 13, 15, 21-25, 47",
    "0, 9, 17-22, 26, 28, 47, 48",
    "0, 10, 17-19, 21-25, 27, 28, 47",
    "0-2, 13, 15, 21-25, 44, 45, 47, 52",
    "0-2, 13, 15, 21-25, 36, 44, 45, 47",
    "0, 8, 11, 12, 16",
    "0, 16",
    "0, 8, 11, 12, 16",
    "0, 13-15",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 36, 37, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 37, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 10, 17-25, 27, 28, 40-43, 46-48, 51",
    "0-2, 4-7, 9, 17-22, 27, 28, 40-43, 46-48, 51",
    "0, 8-12, 17-21, 26, 28, 47, 48",
    "0, 8-12, 17-20, 26, 28, 48",
    "0, 8, 10-12, 17-19, 27, 28, 34, 35",
    "0, 8, 10-12, 17-19, 26, 28, 34, 35",
    "0, 8, 10-12, 17-19, 35",
    "0, 9, 21, 22, 24, 41-43, 46, 48",
    "0-7, 10, 17-20, 23, 36-38, 40, 51, 54, 55",
    "0-7, 9, 10, 17-24, 36-38, 40, 42, 43, 46, 48, 51, 54, 55",
    "0, 36",
    "0, 2, 5, 7, 38",
    "0-2, 5-7, 38, 40",
    "33",
    "32, 34",
    "0, 23, 24, 33",
    "0, 23-25",
    "0, 12, 17, 27-29",
    "0, 17, 18, 27, 28",
    "0, 27, 28, 30, 31, 39",
    "0, 38",
    "0, 17-20, 27, 28, 31",
    "0, 17-20, 26",
    "0, 17-20, 26, 28",
    "0, 17-20, 26, 28",
    "0-2, 11, 12, 44",
    "0, 11, 12",
    "0, 17-20, 26, 28",
    "0, 8-12, 17-21, 47, 48",
    "0, 9, 17-22, 26, 28, 47, 48",
    "0, 50",
    "0, 49",
    "0, 17-20, 27, 28",
    "11",
    "",
    "0, 1, 27, 28, 54",
    "0, 27, 28",
    "", "", "", "", "", "", "", "",
};

// Moves p past the digits it reads; without a digit it answers 0 and leaves p in place.
tl_uint32 ReadNumber(const char*& p) {
  tl_uint32 n = 0;
  while (*p >= '0' && *p <= '9') n = n * 10 + static_cast<tl_uint32>(*p++ - '0');
  return n;
}

const ZarnPhysIns* OwnerInstance(const hkpCollidable& collidable) { return GetCollidableInstance(&collidable); }

}  // namespace

ZarnCollisionFilter::ZarnCollisionFilter() {
  // Building only ever sets bits, so the rows must start empty. The virtual call that follows runs
  // this class's version, even when a derived class overrides it.
  for (tl_uint64& row : layers_) row = 0;
  BuildLayerTable();
}

void ZarnCollisionFilter::BuildLayerTable() {
  const bool kickType1 = GamePropGameDeadRagdollKickType() == 1;
  const bool kickType2 = GamePropGameDeadRagdollKickType() == 2;
  layers_[0] = ~0ull;
  for (tl_uint32 row = 1; row < 64; ++row) {
    // "0-2, 4" gives first 0 and last 2, enabling layers 0, 1 and 2, then 4 as a range of one.
    // Rows may hold only digits, hyphens, commas and blanks: the loop would never get past another
    // character.
    for (const char* p = kLayerRows[row]; *p;) {
      const tl_uint32 first = ReadNumber(p);
      tl_uint32 last = first;
      if (*p == '-') last = ReadNumber(++p);
      for (tl_uint32 layer = first; layer <= last; ++layer) EnableLayerPair(row, layer);
      while (*p == ',' || *p == ' ') ++p;
    }
  }
  // None of the pairs added below is in the text rows, so with other kick types they stay
  // disabled.
  if (kickType1) {
    EnableLayerPair(9, 11);
    EnableLayerPair(9, 12);
    EnableLayerPair(1, 9);
    EnableLayerPair(2, 9);
    EnableLayerPair(9, 54);
  }
  if (kickType2) {
    EnableLayerPair(8, 9);
    EnableLayerPair(9, 11);
    EnableLayerPair(9, 12);
  }
}

void ZarnCollisionFilter::EnableLayerPair(tl_uint32 a, tl_uint32 b) {
  // The masks let callers pass whole filter words: 0x4B is group 1, layer 11, and only the 11
  // counts here.
  layers_[a & 63] |= 1ull << (b & 63);
  layers_[b & 63] |= 1ull << (a & 63);
}

bool ZarnCollisionFilter::IsLayerPairEnabled(tl_uint32 a, tl_uint32 b) const {
  return (layers_[a & 63] >> (b & 63) & 1) != 0;
}

bool ZarnCollisionFilter::SubIdsAllowPair(tl_uint32 a, tl_uint32 b) {
  const tl_uint32 subA = a >> 24 & 63, subB = b >> 24 & 63;
  return subA == 0 || subB == 0 || subA != subB;
}

bool ZarnCollisionFilter::GroupsAllowPair(tl_uint32 a, tl_uint32 b) {
  // A low byte under 64 means group 0, which meets every group. 0x49 and 0x4B are both group 1 and
  // are refused; 0x49 and 0x8B are groups 1 and 2 and pass.
  return (a & 0xFF) < 64 || (b & 0xFF) < 64 || (a >> 6 & 3) != (b >> 6 & 3);
}

hkBool ZarnCollisionFilter::isCollisionEnabled(const hkpCollidable& a, const hkpCollidable& b) const {
  const tl_uint32 infoA = a.getCollisionFilterInfo(), infoB = b.getCollisionFilterInfo();
  if (!IsLayerPairEnabled(infoA, infoB)) return false;
  if (!GroupsAllowPair(infoA, infoB)) return false;
  const ZarnPhysIns* insA = OwnerInstance(a);
  const ZarnPhysIns* insB = OwnerInstance(b);
  // Without an instance on both sides there is no owner to compare, so the layer and group answer
  // stands.
  if (!insA || !insB) return true;
  // Within one owner only the sub-part ids decide; the own-owner bit matters just between
  // different owners, where either side's bit refuses the pair.
  if (insA->GetOwner() == insB->GetOwner()) return SubIdsAllowPair(infoA, infoB);
  return ((infoA | infoB) & kOwnOwnerOnly) == 0;
}

hkBool ZarnCollisionFilter::isCollisionEnabled(const hkpCollidable&, const hkpShapeContainer&, hkpShapeKey) const {
  return true;
}

hkBool ZarnCollisionFilter::isCollisionEnabled(const hkpShapeContainer&, hkpShapeKey, const hkpShapeContainer&,
                                               hkpShapeKey) const {
  return false;
}

hkBool ZarnCollisionFilter::isCollisionEnabled(const hkpWorldRayCastInput&, const hkpShapeContainer&,
                                               hkpShapeKey) const {
  return true;
}

// The ray brings a filter word but no collidable, so owners and sub-part ids play no part.
hkBool ZarnCollisionFilter::isCollisionEnabled(const hkpWorldRayCastInput& input, const hkpCollidable& b) const {
  const tl_uint32 info = b.getCollisionFilterInfo();
  return IsLayerPairEnabled(input.m_filterInfo, info) && GroupsAllowPair(input.m_filterInfo, info);
}

ZarnBroadPhaseBorder::ZarnBroadPhaseBorder(hkpWorld* world) : hkpBroadPhaseBorder(world, BROAD_PHASE_ENTITY, false) {}

void ZarnBroadPhaseBorder::maxPositionExceededCallback(hkpEntity*) {}

}  // namespace NS_ZARN
