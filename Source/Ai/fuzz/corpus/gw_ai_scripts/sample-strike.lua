-- The sample enemies' common think logic. The first plan waits half a second (the
-- built-in wait goal, turning toward nothing), watches, and stands for 15 seconds more
-- (number 4 notes it was made). Later plans out of battle patrol the character's route
-- (the built-in non-battle act walks to each move point in turn). In battle the plan runs
-- the battle goal, which approaches the enemy along a path and attacks it within reach.
-- Interrupts are left to the goals.
SAMPLE_LOGIC_ID = 100
SAMPLE_WATCH_GOAL_ID = 9100
SAMPLE_BATTLE_GOAL_ID = 9110
TOP_GOAL_ID = 0
GOAL_WAIT_ID = 2000
GOAL_NON_BATTLE_ACT_ID = 5
GOAL_APPROACH_TARGET_ID = 2015
GOAL_MOVE_TO_SOMEWHERE_ID = 2019
GOAL_COMMON_ATTACK_ID = 2200
TARGET_NONE = -2
TARGET_SELF = -1
TARGET_ENE_0 = 0
AI_DIR_TYPE_F = 1
AI_DIR_TYPE_ToB = 6
POINT_MOVE_POINT = 103

-- The battle goal's reach observer, the sample event script's sight call (a custom Lua
-- call, event id 1120, handled by the sample event script) and the flag its handler sets
-- (the numbers of event_define.lua), and the attack the enemy requests within reach. The
-- battle goal first turns toward the enemy for a while, then approaches it to within the
-- approach range; the common attack reaches the attack range beyond the own radius.
SAMPLE_REACH_OBSERVER = 1
SAMPLE_REACH_ANGLE = 90
SAMPLE_REACH_DISTANCE = 3.0
SAMPLE_SIGHT_EVENT_ID = 1120
SAMPLE_SIGHT_FLAG = 1113
SAMPLE_ATTACK_ACTION = 3000
SAMPLE_TURN_TIME = 3
SAMPLE_APPROACH_RANGE = 2.5
SAMPLE_ATTACK_RANGE = 3.5
SAMPLE_FIRST_PLAN_NUMBER = 4
-- The strike before the common attack: a scripted goal that requests the attack as a
-- timed action for its seconds while it waits turned toward the enemy. Its mark (its
-- fifteenth argument, an extra parameter) goes to the think's number 5, and number 6
-- counts its starts.
SAMPLE_STRIKE_GOAL_ID = 9120
SAMPLE_STRIKE_TIME = 1
SAMPLE_STRIKE_MARK = 7
SAMPLE_STRIKE_MARK_NUMBER = 5
SAMPLE_STRIKE_COUNT_NUMBER = 6

function SampleLogic_Plan(ai)
  if ai:IsBattleState() then
    ai:AddTopGoal(SAMPLE_BATTLE_GOAL_ID, -1)
  elseif ai:GetNumber(SAMPLE_FIRST_PLAN_NUMBER) == 0 then
    ai:SetNumber(SAMPLE_FIRST_PLAN_NUMBER, 1)
    ai:AddTopGoal(GOAL_WAIT_ID, 0.5, TARGET_NONE)
    ai:AddTopGoal(SAMPLE_WATCH_GOAL_ID, 10)
    ai:AddTopGoal(GOAL_WAIT_ID, 15, TARGET_NONE)
  else
    ai:AddTopGoal(GOAL_NON_BATTLE_ACT_ID, -1, -1, 0)
  end
end

function SampleLogic_Interupt(ai, goal)
  return false
end

REGISTER_LOGIC_FUNC(SAMPLE_LOGIC_ID, "SampleLogic_Plan", "SampleLogic_Interupt")
-- The top goal (id 0) of every think: the plans hang below it; it does nothing itself,
-- so it is done when its last sub-goal is.
REGISTER_GOAL(TOP_GOAL_ID, "SampleTop")

function SampleTop_Activate(ai, goal)
end

function SampleTop_Update(ai, goal, step)
  return 0
end

function SampleTop_Terminate(ai, goal)
end

function SampleTop_Interupt(ai, goal)
  return false
end

-- The built-in wait goal the sample logic plans first.
REGISTER_GOAL(GOAL_WAIT_ID, "Wait")

-- The sample watch goal: look around for a few seconds, then it is done. Every start
-- counts in the think's number 0.
REGISTER_GOAL(SAMPLE_WATCH_GOAL_ID, "SampleWatch")
REGISTER_GOAL_UPDATE_TIME(SAMPLE_WATCH_GOAL_ID, 0.5, 1.5)

function SampleWatch_Activate(ai, goal)
  goal:SetTimer(0, 3)
  ai:SetNumber(0, ai:GetNumber(0) + 1)
end

function SampleWatch_Update(ai, goal, step)
  if goal:GetTimer(0) <= 0 then
    return 1
  end
  return 0
end

function SampleWatch_Terminate(ai, goal)
end

function SampleWatch_Interupt(ai, goal)
  return false
end

-- The built-in goals the plans use. The non-battle act walks to the current move point
-- of the patrol route (the move goal steps the route on arrival); the approach follows a
-- path to the enemy until it is within the range of parameter 1; the common attack
-- requests its attack once the enemy is within its range and angle.
REGISTER_GOAL(GOAL_NON_BATTLE_ACT_ID, "NonBattleAct")
REGISTER_GOAL(GOAL_APPROACH_TARGET_ID, "ApproachTarget")
REGISTER_GOAL(GOAL_MOVE_TO_SOMEWHERE_ID, "MoveToSomewhere")
REGISTER_GOAL(GOAL_COMMON_ATTACK_ID, "CommonAttack")

function NonBattleAct_Activate(ai, goal)
  goal:AddSubGoal(GOAL_MOVE_TO_SOMEWHERE_ID, -1, POINT_MOVE_POINT, 0, 0.5, TARGET_SELF, 1)
end

function NonBattleAct_Terminate(ai, goal)
end

function NonBattleAct_Interupt(ai, goal)
  return false
end

function ApproachTarget_Activate(ai, goal)
  goal:AddSubGoal(GOAL_MOVE_TO_SOMEWHERE_ID, goal:GetLife(), TARGET_ENE_0, 0, goal:GetParam(1), TARGET_SELF, 1)
end

function ApproachTarget_Terminate(ai, goal)
end

function ApproachTarget_Interupt(ai, goal)
  return false
end

function CommonAttack_Terminate(ai, goal)
end

function CommonAttack_Interupt(ai, goal)
  return false
end

-- The sample battle goal. It keeps an area observer on the enemy in front within reach;
-- the first time it starts (the enemy has just seen the player) it tells the event script
-- through a custom Lua call, whose handler sets the sight flag. Every update: within reach
-- and in front, or within the attack range, it attacks (the common attack below it), else
-- it turns toward the player for its first seconds and then approaches along a path (the
-- approach below it). The
-- think's numbers record it: 1 the call was made, 2 the enemy read the sight flag set, 3 it
-- was in reach; the goal's number 0 names the sub-goal it runs (1 approach, 2 attack).
REGISTER_GOAL(SAMPLE_BATTLE_GOAL_ID, "SampleBattle")

function SampleBattle_Activate(ai, goal)
  ai:AddObserveArea(SAMPLE_REACH_OBSERVER, TARGET_SELF, TARGET_ENE_0, AI_DIR_TYPE_F, SAMPLE_REACH_ANGLE,
                    SAMPLE_REACH_DISTANCE)
  if ai:GetNumber(1) == 0 then
    ai:SetNumber(1, 1)
    ai:KickLuaCall(SAMPLE_SIGHT_EVENT_ID, 0, 0)
  end
  goal:SetTimer(0, SAMPLE_TURN_TIME)
end

function SampleBattle_Run(goal, kind)
  if goal:GetNumber(0) == kind and goal:GetSubGoalNum() > 0 then
    return
  end
  goal:ClearSubGoal()
  goal:SetNumber(0, kind)
  if kind == 1 then
    goal:AddSubGoal(GOAL_APPROACH_TARGET_ID, 20, TARGET_ENE_0, SAMPLE_APPROACH_RANGE)
  else
    goal:AddSubGoal(SAMPLE_STRIKE_GOAL_ID, SAMPLE_STRIKE_TIME + 1, SAMPLE_ATTACK_ACTION, SAMPLE_STRIKE_TIME, 0, 0, 0, 0,
                    0, 0, 0, 0, 0, 0, SAMPLE_STRIKE_MARK)
    goal:AddSubGoal(GOAL_COMMON_ATTACK_ID, 5, SAMPLE_ATTACK_ACTION, TARGET_ENE_0, SAMPLE_ATTACK_RANGE, SAMPLE_REACH_ANGLE,
                    1, 30, 0)
  end
end

function SampleBattle_Update(ai, goal, step)
  if ai:IsEventFlag(SAMPLE_SIGHT_FLAG) then
    ai:SetNumber(2, 1)
  end
  local inFront = ai:IsInsideObserve(SAMPLE_REACH_OBSERVER) and
                  ai:IsInsideTarget(TARGET_ENE_0, AI_DIR_TYPE_F, SAMPLE_REACH_ANGLE)
  local distance = ai:GetDist(TARGET_ENE_0)
  if inFront or (distance >= 0 and distance <= SAMPLE_ATTACK_RANGE) then
    ai:SetNumber(3, 1)
    SampleBattle_Run(goal, 2)
  elseif goal:GetTimer(0) > 0 then
    ai:TurnTo(TARGET_ENE_0)
  else
    SampleBattle_Run(goal, 1)
  end
  return 0
end

function SampleBattle_Terminate(ai, goal)
end

function SampleBattle_Interupt(ai, goal)
  return false
end

-- The sample strike: it requests its action (parameter 0) as a timed action for its
-- seconds (parameter 1) and waits as long turned toward the enemy (the wait goal with
-- only a life); done when its timer runs out or the wait is over. Its mark (parameter
-- 12, from its fifteenth argument) and the count of its starts go to the think's numbers.
REGISTER_GOAL(SAMPLE_STRIKE_GOAL_ID, "SampleStrike")

function SampleStrike_Activate(ai, goal)
  goal:SetTimer(0, goal:GetParam(1))
  goal:SetNumber(0, goal:GetParam(0))
  ai:DoEzAction(goal:GetParam(1), goal:GetNumber(0))
  ai:SetNumber(SAMPLE_STRIKE_MARK_NUMBER, goal:GetParam(12))
  ai:SetNumber(SAMPLE_STRIKE_COUNT_NUMBER, ai:GetNumber(SAMPLE_STRIKE_COUNT_NUMBER) + 1)
  goal:AddSubGoal(GOAL_WAIT_ID, goal:GetParam(1))
end

function SampleStrike_Update(ai, goal, step)
  if goal:IsFinishTimer(0) then
    return 1
  end
  return goal:UpdateSubGoal()
end

function SampleStrike_Terminate(ai, goal)
end

function SampleStrike_Interupt(ai, goal)
  return false
end
