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

-- The sample battle goal. It keeps an area observer on the enemy in front within reach;
-- the first time it starts (the enemy has just seen the player) it tells the event script
-- through a custom Lua call, whose handler sets the sight flag. Every update: within reach
-- and in front it requests its attack, else it walks toward the player. The think's numbers
-- record it: 1 the call was made, 2 the enemy read the sight flag set, 3 it was in reach.
REGISTER_GOAL(SAMPLE_BATTLE_GOAL_ID, "SampleBattle")

function SampleBattle_Activate(ai, goal)
  ai:AddObserveArea(SAMPLE_REACH_OBSERVER, TARGET_SELF, TARGET_ENE_0, AI_DIR_TYPE_F, SAMPLE_REACH_ANGLE,
                    SAMPLE_REACH_DISTANCE)
  if ai:GetNumber(1) == 0 then
    ai:SetNumber(1, 1)
    ai:KickLuaCall(SAMPLE_SIGHT_EVENT_ID, 0, 0)
  end
end

function SampleBattle_Update(ai, goal, step)
  if ai:IsEventFlag(SAMPLE_SIGHT_FLAG) then
    ai:SetNumber(2, 1)
  end
  if ai:IsInsideObserve(SAMPLE_REACH_OBSERVER) and ai:IsInsideTarget(TARGET_ENE_0, AI_DIR_TYPE_F, SAMPLE_REACH_ANGLE) then
    ai:SetNumber(3, 1)
    ai:DoEzAction(0.5, SAMPLE_ATTACK_ACTION)
  else
    ai:MoveTo(TARGET_ENE_0, AI_DIR_TYPE_ToB, 1.0, true, 0)
  end
  return 0
end

function SampleBattle_Terminate(ai, goal)
end

function SampleBattle_Interupt(ai, goal)
  return false
end
