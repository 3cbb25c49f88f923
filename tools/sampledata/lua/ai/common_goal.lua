-- The sample watch goal: look around for a few seconds, then it is done.
REGISTER_GOAL(SAMPLE_WATCH_GOAL_ID, "SampleWatch")
REGISTER_GOAL_UPDATE_TIME(SAMPLE_WATCH_GOAL_ID, 0.5, 1.5)

function SampleWatch_Activate(ai, goal)
  goal:SetTimer(0, 3)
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
