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
