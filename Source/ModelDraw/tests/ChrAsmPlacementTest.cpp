// The character assembly's names, weapon placement and head-fit scale.
#include <gtest/gtest.h>

#include <string>

#include "Source/ModelDraw/ChrAsmPlacement.h"

namespace chr_asm_placement_test {

using namespace NS_ZARN;

// Checks three pure functions by value: face part names joined to binder paths, the dummy and
// action chosen for a weapon, and the scale that fits a head to its box. Path chains the two
// naming steps and turns a refusal by either one into an empty string, so a test compares a single
// value. The weapon cases run as table rows through one loop.
std::string Path(tl_int32 id, bool body, bool option2) {
  char name[32], path[64];
  if (!ChrAsmFacePartName(name, sizeof name, id, body, option2)) return "";
  if (!ChrAsmPartBinderPath(path, sizeof path, name)) return "";
  return path;
}

TEST(ChrAsmPlacement, FacePartBinderNames) {
  EXPECT_EQ("parts:/FC_M_9900_M.partsbnd", Path(9900, true, true));
  // Same flags as the line above but no _M at the end, so option2 alone does not decide the
  // suffix; the id counts too.
  EXPECT_EQ("parts:/FC_M_9000.partsbnd", Path(9000, true, true));
  EXPECT_EQ("parts:/FC_F_0012.partsbnd", Path(12, false, false));
  EXPECT_EQ("parts:/FC_F_0012_M.partsbnd", Path(12, false, true));
  EXPECT_EQ("", Path(-1, true, false));  // a negative id requests nothing
  // FC_M_9900_M needs 11 characters and a terminator, so 8 bytes cannot hold it.
  char small[8];
  EXPECT_FALSE(ChrAsmFacePartName(small, sizeof small, 9900, true, true));  // cut names are refused
}

TEST(ChrAsmPlacement, WeaponPlacesByKindAndGrip) {
  using P = ChrAsmWeaponPlace;
  const struct {
    tl_int32 hand, kind, grip;
    // Matters only for some rows: kind 47 at grip 0 turns from attach to detach with it, yet at
    // grip 1 it still attaches.
    bool detachStowed;
    P::Action action;
    tl_int16 id;
    bool option;
  } rows[] = {
      {0, 20, 1, false, P::kAttach, 21, false}, {1, 20, 1, false, P::kAttach, 20, false},
      {0, 20, 0, false, P::kAttach, 31, true},  {1, 20, 0, false, P::kAttach, 30, true},
      {0, 19, 0, false, P::kAttach, 30, true},  {0, 49, 0, false, P::kAttach, 30, true},  // row 0
      {0, 19, 2, false, P::kAttach, 21, false}, {1, 20, 3, false, P::kAttach, 24, false},
      {1, 20, 2, false, P::kAttach, 30, true},  {0, 20, 3, false, P::kAttach, 31, true},
      {0, 47, 0, true, P::kDetach, 34, true},   {1, 48, 2, true, P::kDetach, 47, true},
      {0, 47, 0, false, P::kAttach, 34, true},  {0, 47, 1, true, P::kAttach, 23, false},
      {0, 20, 4, false, P::kKeep, -1, false},
  };
  for (const auto& r : rows) {
    const P p = ChrAsmPlaceWeapon(r.hand, r.kind, r.grip, r.detachStowed);
    // The rows share these lines, so the message prints hand, kind and grip to tell which one
    // failed.
    EXPECT_EQ(r.action, p.action) << r.hand << " " << r.kind << " " << r.grip;
    EXPECT_EQ(r.id, p.dummyId) << r.hand << " " << r.kind << " " << r.grip;
    EXPECT_EQ(r.option, p.option) << r.hand << " " << r.kind << " " << r.grip;
  }
  // The sheath of a detached stowed weapon still goes to the stowed id.
  EXPECT_EQ(34, ChrAsmSheathDummy(0, 47));
  EXPECT_EQ(30, ChrAsmSheathDummy(1, 3));
}

TEST(ChrAsmPlacement, HeadFitScale) {
  const tl_float32 values[4] = {0.5f, 1.0f, 1.05f, 1.5f};
  const Vec4 lo = {-1.0f, -1.0f, -1.0f, 1.0f};
  const Vec4 ref = {1.0f, 1.0f, 1.0f, 1.0f};
  // Half the width over the reference gives x: (1.2 + 1) / 2 = 1.1, cut to 1.05.
  Vec4 s = ChrAsmHeadFitScale(lo, Vec4{1.2f, 1.0f, 0.9f, 1.0f}, ref, values);
  EXPECT_FLOAT_EQ(1.05f, s.x);  // 1.1 above its limit
  EXPECT_EQ(1.0f, s.y);
  EXPECT_EQ(1.0f, s.z);  // a smaller head is not shrunk
  EXPECT_EQ(1.0f, s.w);
  s = ChrAsmHeadFitScale(lo, Vec4{1.04f, 1.0f, 1.2f, 1.0f}, ref, values);
  EXPECT_FLOAT_EQ(1.02f, s.x);
  // Matches the upper bound alone, 1.2 / 1; half the depth would have given 1.1.
  EXPECT_FLOAT_EQ(1.2f, s.z);
  // An invalid generated box leaves the head as it is.
  s = ChrAsmHeadFitScale(Vec4{2.0f, 0.0f, 0.0f, 1.0f}, Vec4{1.5f, 1.0f, 1.5f, 1.0f}, ref, values);
  // The box's least x, 2.0, lies above its greatest, 1.5. That one bad axis also keeps z at 1,
  // though z runs properly from 0 to 1.5.
  EXPECT_EQ(1.0f, s.x);
  EXPECT_EQ(1.0f, s.z);
}

}  // namespace chr_asm_placement_test
