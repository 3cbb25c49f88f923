// Small members of the character-control classes the character code relies on: the
// gesture table with its reference, and the word copies of parameter-row references
// that the walk and turn animators and the AI read.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

class ChrManipulator;

// One gesture: the menu's animation id, that id plus 120000, and the pad action.
struct GestureEntry {
  tl_int32 firstId;
  tl_int32 secondId;
  tl_int32 padAction;
};
constexpr tl_int32 kGestureCount = 16;
extern const GestureEntry kGestureTable[kGestureCount];

// {gesture number, entry}; the entry is null for numbers outside 0..15.
struct GestureRef {
  tl_int32 number = -1;
  const GestureEntry* entry = nullptr;
  static void Set(GestureRef& ref, tl_int32 gesture);
};

// A MoveParam row reference whose id groups feed the walk animator: group A the walk
// ids (bytes 4-16), B the dash ids (20-32), C the turn ids (56-68); -1 each without a
// row.
struct FootIkParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloMoveParam, newId); }
  static void CopyGroupA(const FootIkParamRef& ref, tl_int32 out[4]);
  static void CopyGroupB(const FootIkParamRef& ref, tl_int32 out[4]);
  static void CopyGroupC(const FootIkParamRef& ref, tl_int32 out[4]);
};

// A MoveParam row reference for the flying kinds' bank table: group A bytes 80-96, B
// bytes 100-116; -1 each without a row.
struct TurnParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloMoveParam, newId); }
  static void CopyGroupA(const TurnParamRef& ref, tl_int32 out[5]);
  static void CopyGroupB(const TurnParamRef& ref, tl_int32 out[5]);
};

// An NpcThinkParam row reference: the seven words from byte 96; nothing written
// without a row.
struct ThinkParamRef : ParamRowRef {
  void Set(tl_int32 newId) { SoloSetRowRef(*this, kSoloNpcThinkParam, newId); }
  static void CopySevenWords(const ThinkParamRef& ref, tl_int32 out[7]);
};

// The pad's stick into a request record: the movement request in both its local and its
// world form.
struct PadInput {
  static void SetStickVector(const Vec4& vector, ChrManipulator& record);
};

}  // namespace NS_ZARN
