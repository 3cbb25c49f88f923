// The ragdoll parameter view of a bone table (ChrMotionHooks.h).
#include <vector>

#include "Source/ChrMotion/ChrMotionHooks.h"
#include "Source/Res/Model/HkxPwvResCap.h"

namespace NS_ZARN {

namespace {

// Turns a loaded bone table into a list of bone ids and leg slots, plus a small view pointing into
// that list. The view borrows the caller's vector, so refilling or destroying the vector leaves
// its bone pointer dangling.
constexpr tl_uint32 CrpkFlagsOffset = 12;
constexpr tl_uint32 CrpkEntrySize = 8;
constexpr tl_uint32 CrpkLegSlotByte = 5;

}  // namespace

bool ReadRagdollParamView(const HkxPwvResCap& table, std::vector<ChrRagdollBoneInfo>* bones,
                          ChrRagdollParamView* out) {
  const tl_uint8* image = table.GetImage();
  if (!image || !bones || !out) return false;
  const tl_int32 count = table.GetBodyCount();
  const tl_int32 present = count < table.GetRigidCount() ? count : table.GetRigidCount();
  bones->assign(static_cast<size_t>(present > 0 ? present : 0), ChrRagdollBoneInfo());
  for (tl_int32 i = 0; i < present; ++i) {
    const tl_uint8* e = image + table.GetTable3() + CrpkEntrySize * static_cast<tl_uint32>(i);
    ChrRagdollBoneInfo& b = (*bones)[static_cast<size_t>(i)];
    b.id = static_cast<tl_int16>(table.GetRigidValue(i));
    const tl_int32 nibble = e[CrpkLegSlotByte] & 0xF;
    // Sign-extends the low four bits: 0x0F becomes 15 - 16 = -1 and 0xF4 becomes 4, so the upper
    // half of the byte has no effect and the slot stays within -8 to 7.
    b.legSlot = static_cast<tl_int8>(nibble >= 8 ? nibble - 16 : nibble);
  }
  out->flags = static_cast<tl_uint32>(image[CrpkFlagsOffset] | image[CrpkFlagsOffset + 1] << 8);
  out->count = present;
  out->bones = bones->empty() ? nullptr : bones->data();
  return present > 0;
}

}  // namespace NS_ZARN
