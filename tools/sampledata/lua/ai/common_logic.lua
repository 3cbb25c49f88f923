-- The sample enemies' common think logic: the plan puts the sample watch goal on top;
-- interrupts are left to the goals.
SAMPLE_LOGIC_ID = 100
SAMPLE_WATCH_GOAL_ID = 9100

function SampleLogic_Plan(ai)
  ai:AddTopGoal(SAMPLE_WATCH_GOAL_ID, 10)
end

function SampleLogic_Interupt(ai, goal)
  return false
end

REGISTER_LOGIC_FUNC(SAMPLE_LOGIC_ID, "SampleLogic_Plan", "SampleLogic_Interupt")
