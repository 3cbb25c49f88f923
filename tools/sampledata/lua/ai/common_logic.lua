-- The sample enemies' common think logic: out of battle the plan waits half a second
-- (the built-in wait goal, turning toward nothing) and then watches; in battle it runs the
-- battle goal. Interrupts are left to the goals.
SAMPLE_LOGIC_ID = 100
SAMPLE_WATCH_GOAL_ID = 9100
SAMPLE_BATTLE_GOAL_ID = 9110
TOP_GOAL_ID = 0
GOAL_WAIT_ID = 2000
TARGET_NONE = -2
TARGET_SELF = -1
TARGET_ENE_0 = 0
AI_DIR_TYPE_F = 1
AI_DIR_TYPE_ToB = 6

-- The battle goal's reach observer, the sample event script's sight call (a custom Lua
-- call, event id 1120, handled by the sample event script) and the flag its handler sets
-- (the numbers of event_define.lua), and the attack the enemy requests within reach.
SAMPLE_REACH_OBSERVER = 1
SAMPLE_REACH_ANGLE = 90
SAMPLE_REACH_DISTANCE = 3.0
SAMPLE_SIGHT_EVENT_ID = 1120
SAMPLE_SIGHT_FLAG = 1113
SAMPLE_ATTACK_ACTION = 3000

function SampleLogic_Plan(ai)
  if ai:IsBattleState() then
    ai:AddTopGoal(SAMPLE_BATTLE_GOAL_ID, -1)
    return
  end
  ai:AddTopGoal(GOAL_WAIT_ID, 0.5, TARGET_NONE)
  ai:AddTopGoal(SAMPLE_WATCH_GOAL_ID, 10)
end

function SampleLogic_Interupt(ai, goal)
  return false
end

REGISTER_LOGIC_FUNC(SAMPLE_LOGIC_ID, "SampleLogic_Plan", "SampleLogic_Interupt")
