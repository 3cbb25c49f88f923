// What the action control asks of its character and of the neighbours that are not in
// this program yet (the character's event control and aim state, the throw rules). An installed link; the base answers as the program does
// while those parts are absent: no action script, nothing event-driven, no throws.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ChrIns;
class EsdResCap;

class ActionCtrlLinks {
 public:
  virtual ~ActionCtrlLinks() {}
  // The character's action script: the capsule of its resource record, only while it
  // holds a loaded project.
  virtual EsdResCap* GetActionScript(ChrIns& chr) { return (void)chr, nullptr; }
  // The character's event-control bit: map events drive it.
  virtual bool IsEventDriven(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsPlayingEventAnimation(const ChrIns& chr) { return (void)chr, false; }
  virtual bool IsPlayer(const ChrIns& chr);
  // The character reports itself ready (its resources are in place).
  virtual bool IsReady(const ChrIns& chr);
  // The aim bit (or special-effect state 15) and its setter.
  virtual bool IsAiming(const ChrIns& chr) { return (void)chr, false; }
  virtual void SetAimBit(ChrIns& chr, bool on) { (void)chr, (void)on; }
  // The character's second-hand counter is above 0.
  virtual bool SecondHandCounterPositive(const ChrIns& chr) { return (void)chr, false; }
  // The first id of the character's data record (0 without one).
  virtual tl_int32 GetDataId(const ChrIns& chr) { return (void)chr, 0; }
  // Whether a row of the throw parameters names the character as thrower, and a throw
  // attempt of the role (3 attacker by the right hand, 4 by the left).
  virtual bool IsThrower(const ChrIns& chr) { return (void)chr, false; }
  virtual void TryThrows(ChrIns& chr, tl_int32 role) { (void)chr, (void)role; }
};

ActionCtrlLinks& GetActionCtrlLinks();
void SetActionCtrlLinks(ActionCtrlLinks* links);  // null restores the base

}  // namespace NS_ZARN
