-- The sample enemies' common think logic: the plan waits half a second (the built-in
-- wait goal, turning toward nothing) and then watches; interrupts are left to the goals.
SAMPLE_LOGIC_ID = 100
SAMPLE_WATCH_GOAL_ID = 9100
TOP_GOAL_ID = 0
GOAL_WAIT_ID = 2000
TARGET_NONE = -2

function SampleLogic_Plan(ai)
  ai:AddTopGoal(GOAL_WAIT_ID, 0.5, TARGET_NONE)
  ai:AddTopGoal(SAMPLE_WATCH_GOAL_ID, 10)
end

function SampleLogic_Interupt(ai, goal)
  return false
end

REGISTER_LOGIC_FUNC(SAMPLE_LOGIC_ID, "SampleLogic_Plan", "SampleLogic_Interupt")
