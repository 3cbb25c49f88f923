// The two tendency values (white and black, 0-100), kept as 7-bit fields of the event
// flag store at flag ids 500 and 550, with a two-byte copy. Made during the game
// manager's set-up after the flag store. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;

class TendencyManImp {
 public:
  static constexpr tl_int32 kWhiteFlagId = 500;
  static constexpr tl_int32 kBlackFlagId = 550;
  static constexpr tl_uint32 kFieldWidth = 7;
  static constexpr tl_int32 kMaxValue = 100;
  static constexpr tl_uint8 kResetValue = 50;

  // Makes the one instance (all fields zero); null when it exists already.
  static TendencyManImp* Create();
  static void Destroy();
  static TendencyManImp* GetInstance();

  // Writes 50 to both fields and both copies.
  void Reset();
  // which 0 white, anything else black: the field plus delta taken as a signed byte,
  // clamped to 0..100, written back (and to the copy for which 0 or 1).
  void Add(tl_int32 which, tl_int32 delta);
  // The field of which (0 white, else black; 0 when unmapped), plus the online
  // black-tendency addend for which 1, compared with the target byte by kind: 0 =, 1 !=,
  // 2 >, 3 <, 4 >=, 5 <=; any other kind is false.
  bool Compare(tl_int32 which, tl_int32 kind, tl_uint8 target) const;

  // The field's value in the store (0 without a store or when unmapped).
  static tl_uint8 ReadField(tl_int32 which);

  tl_uint8 white = 0;
  tl_uint8 black = 0;
  DbgMenuItemNode* debugNode = nullptr;
};

}  // namespace NS_ZARN
