-- The first sample block's own goal: its enemies hold their ground.
SAMPLE_BLOCK_GOAL_ID = 9200
REGISTER_GOAL(SAMPLE_BLOCK_GOAL_ID, "SampleHoldGround")

function SampleHoldGround_Activate(ai, goal)
end

function SampleHoldGround_Update(ai, goal, step)
  return 0
end

function SampleHoldGround_Terminate(ai, goal)
end

function SampleHoldGround_Interupt(ai, goal)
  return false
end
