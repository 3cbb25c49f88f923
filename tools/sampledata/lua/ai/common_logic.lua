-- The sample enemies' common think logic. The first plan waits half a second (the
-- built-in wait goal, turning toward nothing), watches, and stands for 15 seconds more. Later plans patrol the
-- character's route out of battle (the built-in non-battle act walks to each move point
-- in turn) and, in battle, turn toward the enemy for three seconds, approach it along a
-- path and attack it.
SAMPLE_LOGIC_ID = 100
SAMPLE_WATCH_GOAL_ID = 9100
TOP_GOAL_ID = 0
GOAL_WAIT_ID = 2000
GOAL_NON_BATTLE_ACT_ID = 5
GOAL_APPROACH_TARGET_ID = 2015
GOAL_MOVE_TO_SOMEWHERE_ID = 2019
GOAL_COMMON_ATTACK_ID = 2200
TARGET_NONE = -2
TARGET_SELF = -1
TARGET_ENE_0 = 0
POINT_MOVE_POINT = 103
SAMPLE_ATTACK_ACTION = 3000
SAMPLE_APPROACH_RANGE = 2.5
SAMPLE_ATTACK_RANGE = 3.5

function SampleLogic_Plan(ai)
  if ai:GetNumber(1) == 0 then
    ai:SetNumber(1, 1)
    ai:AddTopGoal(GOAL_WAIT_ID, 0.5, TARGET_NONE)
    ai:AddTopGoal(SAMPLE_WATCH_GOAL_ID, 10)
    ai:AddTopGoal(GOAL_WAIT_ID, 15, TARGET_NONE)
  elseif ai:IsBattleState() then
    ai:AddTopGoal(GOAL_WAIT_ID, 3, TARGET_ENE_0)
    ai:AddTopGoal(GOAL_APPROACH_TARGET_ID, 20, TARGET_ENE_0, SAMPLE_APPROACH_RANGE)
    ai:AddTopGoal(GOAL_COMMON_ATTACK_ID, 5, SAMPLE_ATTACK_ACTION, TARGET_ENE_0, SAMPLE_ATTACK_RANGE, 90, 1, 30)
  else
    ai:AddTopGoal(GOAL_NON_BATTLE_ACT_ID, -1, -1, 0)
  end
end

function SampleLogic_Interupt(ai, goal)
  return false
end

REGISTER_LOGIC_FUNC(SAMPLE_LOGIC_ID, "SampleLogic_Plan", "SampleLogic_Interupt")
