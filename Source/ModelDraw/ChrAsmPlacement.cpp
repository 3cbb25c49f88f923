/*
 * Turns ids, weapon kinds, grip styles and head boxes into names, dummy ids and scales. The
 * functions keep no state, so they can be called in any order; the weapon functions share one
 * constant table, indexed through ChrAsmWeaponKindRow. A placement picks a row by kind, a half by
 * hand and a column by grip, while the sheath lookup takes the stowed column of the same row.
 */
#include "Source/ModelDraw/ChrAsmPlacement.h"

#include <cstdio>

namespace NS_ZARN {

namespace {

// Per row: part 7 stowed, grip 1, grip 2, part 8 stowed, grip 1, grip 2.
struct KindRow {
  tl_int16 ids[2][3];
};

constexpr KindRow kStandard = {{{31, 21, 24}, {30, 20, 24}}};
constexpr KindRow kLarge = {{{36, 21, 24}, {35, 20, 24}}};

// The row index is the kind minus 19, so the order of the rows matters and the 30 entries must
// match the range that ChrAsmWeaponKindRow returns.
constexpr KindRow kRows[30] = {
    {{{30, 21, 21}, {30, 20, 24}}},  // 0
    kStandard, kStandard, kStandard, kStandard, kStandard,  // 1-5
    kLarge, kLarge,                                         // 6, 7
    kStandard, kStandard, kStandard, kStandard, kStandard,  // 8-12
    kLarge,                                                 // 13
    kStandard, kStandard,                                   // 14, 15
    {{{36, 21, 24}, {37, 20, 24}}},                         // 16
    {{{38, 21, 24}, {37, 20, 24}}}, {{{38, 21, 24}, {37, 20, 24}}}, {{{38, 21, 24}, {37, 20, 24}}},
    {{{38, 21, 24}, {37, 20, 24}}}, {{{38, 21, 24}, {37, 20, 24}}},  // 17-21
    {{{50, 21, 24}, {49, 20, 24}}},                                  // 22
    {{{28, 27, 27}, {29, 20, 20}}},                                  // 23
    {{{52, 21, 24}, {51, 20, 24}}},                                  // 24
    {{{40, 19, 21}, {40, 18, 21}}},                                  // 25
    {{{40, 21, 21}, {40, 20, 21}}},                                  // 26
    {{{39, 21, 24}, {41, 20, 24}}},                                  // 27
    {{{34, 23, 25}, {33, 22, 25}}},                                  // 28
    {{{48, 23, 25}, {47, 22, 25}}},                                  // 29
};

}  // namespace

bool ChrAsmFacePartName(char* out, tl_size size, tl_int32 id, bool bodyFlag, bool option2) {
  if (id < 0 || !out || size == 0) return false;
  const bool suffix = option2 && id != 9000;
  const int n = std::snprintf(out, size, "FC_%s_%04d%s", bodyFlag ? "M" : "F", static_cast<int>(id),
                              suffix ? "_M" : "");
  // snprintf returns the length the whole name needs, so a result equal to size already means the
  // name was cut off.
  return n >= 0 && static_cast<tl_size>(n) < size;
}

bool ChrAsmPartBinderPath(char* out, tl_size size, const char* partName) {
  if (!out || size == 0 || !partName) return false;
  const int n = std::snprintf(out, size, "parts:/%s.partsbnd", partName);
  return n >= 0 && static_cast<tl_size>(n) < size;
}

// Kind 20 gives row 1 and kind 48 gives row 29; 19, 49 and -1 all fall back to row 0, so the index
// stays inside kRows.
tl_int32 ChrAsmWeaponKindRow(tl_int32 kind) { return kind >= 20 && kind <= 48 ? kind - 19 : 0; }

ChrAsmWeaponPlace ChrAsmPlaceWeapon(tl_int32 hand, tl_int32 kind, tl_int32 gripStyle, bool detachStowed) {
  const tl_int16* ids = kRows[ChrAsmWeaponKindRow(kind)].ids[hand == 0 ? 0 : 1];
  ChrAsmWeaponPlace place = {ChrAsmWeaponPlace::kKeep, -1, false};
  if (gripStyle < 0 || gripStyle > 3) return place;
  // Part 7 holds in styles 1 and 2, part 8 in styles 1 and 3.
  tl_int32 column = 0;
  // Kind 25 uses row 6: in style 2, hand 0 takes column 2 (id 24), while hand 1 stays stowed in
  // column 0 (id 35).
  if (gripStyle == 1)
    column = 1;
  else if ((hand == 0 && gripStyle == 2) || (hand != 0 && gripStyle == 3))
    column = 2;
  place.dummyId = ids[column];
  place.option = column == 0;
  place.action = ChrAsmWeaponPlace::kAttach;
  if (column == 0 && detachStowed) {
    const tl_int16 id = ids[0];
    // Only rows 28 and 29 (kinds 47 and 48) have these stowed ids. The dummy id and option stay
    // filled in on a detach.
    const bool detach = hand == 0 ? (id == 34 || id == 48) : (id == 33 || id == 47);
    if (detach) place.action = ChrAsmWeaponPlace::kDetach;
  }
  return place;
}

tl_int16 ChrAsmSheathDummy(tl_int32 hand, tl_int32 kind) {
  return kRows[ChrAsmWeaponKindRow(kind)].ids[hand == 0 ? 0 : 1][0];
}

Vec4 ChrAsmHeadFitScale(const Vec4& generatedMin, const Vec4& generatedMax, const Vec4& referenceMax,
                        const tl_float32 values[4]) {
  Vec4 scale = {1.0f, 1.0f, 1.0f, 1.0f};
  const bool valid = generatedMax.x >= generatedMin.x && generatedMax.y >= generatedMin.y &&
                     generatedMax.z >= generatedMin.z;
  if (!valid) return scale;
  auto axis = [](tl_float32 generated, tl_float32 reference, tl_float32 weight, tl_float32 limit) {
    tl_float32 r = reference != 0.0f ? generated / reference : 1.0f;
    // The negated test also turns a NaN ratio into 1.
    if (!(r >= 1.0f)) r = 1.0f;
    tl_float32 v = 1.0f + (r - 1.0f) * weight;
    if (v < 1.0f) v = 1.0f;
    // The limit is applied last, so it wins over the floor of 1. A ratio of 1.2 with weight 0.5
    // gives 1.1, which a limit of 1.05 cuts to 1.05.
    if (v > limit) v = limit;
    return v;
  };
  scale.x = axis(generatedMax.x, referenceMax.x, values[0], values[2]);
  scale.z = axis(generatedMax.z, referenceMax.z, values[1], values[3]);
  return scale;
}

}  // namespace NS_ZARN
