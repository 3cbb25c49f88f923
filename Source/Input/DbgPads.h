// The debug pads (the debug menu's DbgMenuPad and the free camera's DbgCamPad) and the
// map-walk pad, the player's action pad with the keyboard bindings and the mouse.
#pragma once

#include "Source/Input/GamePad.h"

namespace NS_ZARN {

class DbgMenuPad : public BasePad {
 public:
  using BasePad::BasePad;
  static void BuildProfile(PadProf* profile);
  void RegisterDebugMenu(DbgMenuNode* parent) override;

 protected:
  void PrintDebug(DbgMenuDraw& draw, tl_int32 key) override;
};

// The free debug camera's motion. The speed factor m is 10 while bit 113 is on, times
// 0.1 while bit 114 is on.
class DbgCamPad : public BasePad {
 public:
  using BasePad::BasePad;
  static void BuildProfile(PadProf* profile);

  bool IsBit128() const { return IsOn(128); }
  bool IsBit127() const { return IsOn(127); }
  bool IsBit126() const { return IsOn(126); }
  bool IsBit125() const { return IsOn(125); }
  bool IsBit124() const { return IsOn(124); }
  bool IsBit123() const { return IsOn(123); }
  bool IsBit122() const { return IsOn(122); }
  bool IsBit121() const { return IsOn(121); }
  bool IsBit118() const { return IsOn(118); }
  bool IsBit116() const { return IsOn(116); }
  bool IsBit115() const { return IsOn(115); }
  double GetSpeedFactor() const;
  float GetPitchStep() const;
  float GetYawStep() const;
  float GetPitchRate() const;
  float GetYawRate() const;
  float GetRise() const;
  float GetStrafe() const;
  float GetAdvance() const;
};

class DbgMapWalkPad : public BasePad {
 public:
  using BasePad::BasePad;
  // Without a configuration every keyboard source is left out.
  static void BuildProfile(PadProf* profile, PadConfig* config);
  void RegisterDebugMenu(DbgMenuNode* parent) override;

 protected:
  void PrintDebug(DbgMenuDraw& draw, tl_int32 key) override;
};

}  // namespace NS_ZARN
