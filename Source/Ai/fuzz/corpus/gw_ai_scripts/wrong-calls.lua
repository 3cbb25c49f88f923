REGISTER_GOAL(3000)
ai:AddTopGoal()
goal:SetTimer("x", {})
REGISTER_GOAL_UPDATE_TIME(3000, nil, 1)
while true do end
