/*
 * Holds the gesture table with its range-checked lookup and copies runs of 32-bit words out of
 * parameter rows. The group copies share one helper and differ only in byte offset and word count.
 */
#include "Source/Chr/ChrCtrlInline.h"

#include "Source/Chr/ChrManipulator.h"

namespace NS_ZARN {

// In rows 1 to 15 the pad action is firstId minus 6978, as 7001 and 23 show.
const GestureEntry kGestureTable[kGestureCount] = {
    {-1, -1, -1},          {7001, 127001, 23}, {7008, 127008, 30}, {7009, 127009, 31},
    {7000, 127000, 22},    {7006, 127006, 28}, {7003, 127003, 25}, {7013, 127013, 35},
    {7002, 127002, 24},    {7004, 127004, 26}, {7005, 127005, 27}, {7010, 127010, 32},
    {7011, 127011, 33},    {7012, 127012, 34}, {7014, 127014, 36}, {7007, 127007, 29}};

void GestureRef::Set(GestureRef& ref, tl_int32 gesture) {
  ref.number = gesture;
  ref.entry = gesture >= 0 && gesture < kGestureCount ? &kGestureTable[gesture] : nullptr;
}

namespace {
void CopyWords(const ParamRowRef& ref, tl_uint32 at, tl_int32 count, tl_int32* out) {
  for (tl_int32 i = 0; i < count; ++i) out[i] = ref.row ? ref.row.S32(at + 4u * static_cast<tl_uint32>(i), -1) : -1;
}
}  // namespace

void FootIkParamRef::CopyGroupA(const FootIkParamRef& ref, tl_int32 out[4]) { CopyWords(ref, 4, 4, out); }
void FootIkParamRef::CopyGroupB(const FootIkParamRef& ref, tl_int32 out[4]) { CopyWords(ref, 20, 4, out); }
void FootIkParamRef::CopyGroupC(const FootIkParamRef& ref, tl_int32 out[4]) { CopyWords(ref, 56, 4, out); }
void TurnParamRef::CopyGroupA(const TurnParamRef& ref, tl_int32 out[5]) { CopyWords(ref, 80, 5, out); }
void TurnParamRef::CopyGroupB(const TurnParamRef& ref, tl_int32 out[5]) { CopyWords(ref, 100, 5, out); }

void ThinkParamRef::CopySevenWords(const ThinkParamRef& ref, tl_int32 out[7]) {
  // The test keeps the caller's values when there is no row; CopyWords alone would overwrite them
  // with -1.
  if (ref.row) CopyWords(ref, 96, 7, out);
}

void PadInput::SetStickVector(const Vec4& vector, ChrManipulator& record) {
  record.moveDir = vector;
  record.worldMoveDir = vector;
}

}  // namespace NS_ZARN
