// The character assembly's rules of values: the face-part and part binder names, the
// weapon placement by weapon kind and grip style, and the head-fit scale of a generated
// face. The assembly itself (equipment requests and commits) is built on these.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

// The face-part name of id: "FC_M_%04d" / "FC_F_%04d" by the body flag, with "_M" when
// option flag 2 is set (never for id 9000). False (nothing written) for a negative id or
// a buffer too small.
bool ChrAsmFacePartName(char* out, tl_size size, tl_int32 id, bool bodyFlag, bool option2);
// "parts:/%s.partsbnd"; false for a buffer too small.
bool ChrAsmPartBinderPath(char* out, tl_size size, const char* partName);

// Row of the weapon-kind dummy table: kinds 20 to 48 use kind - 19, any other row 0.
tl_int32 ChrAsmWeaponKindRow(tl_int32 kind);

// Where one weapon part goes: attach at a dummy id with an option, detach, or stay.
struct ChrAsmWeaponPlace {
  enum Action : tl_uint8 { kKeep, kAttach, kDetach };
  Action action;
  tl_int16 dummyId;
  bool option;
};
// Part 7 (hand 0) or 8 (hand 1) for the weapon kind and grip style; with detachStowed
// (assembly flags bit 0) a stowed place at 34 or 48 (part 7) or 33 or 47 (part 8) detaches.
ChrAsmWeaponPlace ChrAsmPlaceWeapon(tl_int32 hand, tl_int32 kind, tl_int32 gripStyle, bool detachStowed);
// The sheath of that hand's weapon: the stowed id, option 1.
tl_int16 ChrAsmSheathDummy(tl_int32 hand, tl_int32 kind);

// The head-fit scale (x, 1, z, 1) from the generated and reference head box maxima and
// the committed values (x weight, z weight, x limit, z limit); (1, 1, 1, 1) when the
// generated box is not valid.
Vec4 ChrAsmHeadFitScale(const Vec4& generatedMin, const Vec4& generatedMax, const Vec4& referenceMax,
                        const tl_float32 values[4]);

}  // namespace NS_ZARN
