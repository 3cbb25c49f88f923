// The built-in goals of the fixed ids that move the character, hold it in place, step,
// guard and attack (GoalMovement.cpp, GoalAction.cpp), and what they share: parameter
// reads, sub-goals with parameters and the ladder and door escape.
#pragma once

#include <initializer_list>

#include "Source/Ai/GoalImpl.h"

namespace NS_ZARN {

class AiThink;
class GoalNode;

// The built-in goal of an id of these two groups, or null.
GoalImpl* CreateBuiltinMovementGoal(tl_int32 id);
GoalImpl* CreateBuiltinActionGoal(tl_int32 id);

namespace goalbase {

constexpr tl_int32 kLadderGoal = 2055;
constexpr tl_int32 kDoorGoal = 2056;
constexpr tl_int32 kMoveGoal = 2019;
constexpr tl_int32 kGuardGoal = 2101;
constexpr tl_int32 kAttackGoal = 2200;
constexpr tl_int32 kStepGoal = 2020;

// A parameter as an integer (truncated toward zero).
tl_int32 IntParam(const GoalNode& node, tl_int32 index);
bool AddSub(GoalNode& node, tl_int32 id, tl_float32 life, std::initializer_list<tl_float32> params, bool front = false);
bool HasEnemyTarget(const AiThink& think);
bool OnLadder(const AiThink& think);
// The ladder escape: mode 0 from Update (the character is on a ladder), 1 from Interrupt
// (a ladder node was sensed); true when it added a ladder goal.
bool LadderEscape(AiThink& think, GoalNode& node, tl_int32 mode);
// The Interrupt of goals whose only reaction is the ladder escape.
bool LadderInterrupt(AiThink& think, GoalNode& node);

}  // namespace goalbase
}  // namespace NS_ZARN
