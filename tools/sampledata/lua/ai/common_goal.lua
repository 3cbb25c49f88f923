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
