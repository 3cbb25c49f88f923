// The controller's damage test: a debug run that, once started from its debug page,
// plays every damage reaction of the character in turn through the action control.
// Phase 0 steps the damage settings (direction 0..2, then damage level 1..5, then guard
// level 0..4, then the fire flag off and on), four requests each, one every 0.5 s;
// phase 1 plays the kinds 5, 1000, 1001 and 1002 four times each and phase 2 the kind
// 2 four times without and four times with fire, one every 2.5 s after resetting the
// actions. Each phase ends without a request of its own and hands over to the next at
// once; after phase 2 the test stops (timer -1).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Source/Chr/ChrCtrl.h"

namespace NS_ZARN {

// What one step of the test asks for.
struct ChrDamageTestRequest {
  bool resetActions = false;
  tl_int32 kind = 0;
  tl_int32 direction = 0;
  tl_int32 damageLevel = 0;
  tl_int32 guardLevel = 0;
  bool fire = false;
  tl_int32 step = 0;  // the repetition of the setting, from 1
};

// Counts the test's timer down by dt (nothing while it is negative); when it runs out,
// advances the test and answers whether a request is to be issued (filled into out).
bool StepChrDamageTest(ChrCtrl::DamageTest& test, tl_float32 dt, ChrDamageTestRequest* out);
// The test's counters back to their start: timer -1, fire off.
void ResetChrDamageTestCounters(ChrCtrl::DamageTest& test);
// "通常", "死亡", "パリィ", "ガードされてはじかれる", "ガードブレイク", "背後攻撃"; "" for other kinds.
const tl_wchar* ChrDamageKindName(tl_int32 kind);
// The line written after a request into `buffer` of `size` characters.
void FormatChrDamageTestLine(const ChrDamageTestRequest& r, tl_wchar* buffer, tl_int32 size);

}  // namespace NS_ZARN
