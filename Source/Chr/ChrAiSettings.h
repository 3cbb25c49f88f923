// The character's AI settings record: what events and talk told the character's mind, kept
// on the character so that a think made later (or made again) starts from it. Written
// only while the character is driven by the AI manipulator (kind 6); the manipulator's
// think applies it when it is made. Also the character's event-goal flag and counter,
// which the think's event goals set.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct ChrAiSettings {
  tl_uint8 eventControl = 0;      // interrupts in event mode ("DisableInterupt")
  tl_uint8 replanPending = 0;     // the think replans at its next update
  tl_uint8 removeAllRequest = 0;  // the targeting system drops every target
  tl_int32 thinkParamId = -1;     // a NpcThinkParam id to change to ("ChangeThink")
  tl_int32 forcedBattleTargetHandle = -1;
  tl_int32 battleTargetHandle = -1;
  tl_int32 eventTargetHandle = -1;
  tl_float32 eventMoveTargetPos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_float32 eventMoveTargetDir[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 eventMoveTargetRadius = 0.0f;
  tl_float32 eventRequest[4] = {-1.0f, -1.0f, -1.0f, -1.0f};
  // The event goal: set with the counter at 0 when an event goal is added; cleared with
  // the counter at -2 when it terminates.
  tl_uint8 eventGoal = 0;
  tl_int32 eventGoalCounter = -2;
};

}  // namespace NS_ZARN
