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
SAMPLE_SIGHT_FLAG = 1111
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
