-- The sample world's common event script. g_Initialize registers the sample handler and
-- lets the action buttons offer their prompts; the play start fires the handler once. The
-- player's entering the sample region sets the region event's flag and starts the sample
-- simple talk, whose lines the player's next press of the action button shows, and makes
-- the sample enemy play its event animation and take its event special effect; the sample
-- enemy's first sight of the player sets the sight flag, and the player's first coming near
-- it sets the near flag. Breaking the first block's
-- breakable object sets the destroy event's flag. The region also hands the player the
-- sample goods, and so does picking up a map item: both show the item notice ("GetItem");
-- it also sets an effect on the dummy polygons of the first block's bonfire ("SetObjSfx").
-- Entering the first block's second region warps the player to the second block's warp
-- point ("WarpNextStage": a map change that the game flow carries out). Entering the
-- second block's region shows an information box listing the goods it gives. A journey
-- the warp menu hands over to the Lantern Bridge arrives at that same warp point. Walking
-- into the region behind the new game's first map's start goes on to the first block's
-- start.
-- The first block's bonfire burns under its bonfire condition; its rest prompt, taken
-- within reach, lets the player sit down by it (an event animation), asks for the respawn
-- that sets the player's return point to it, tells the player so in an information box,
-- gives one of the sample goods and puts out the block's lamp (its placed point light);
-- then the bonfire's keeper offers the bonfire's menu, whose travel opens the warp list.
-- The block's event file's call 4050 plays a cutscene whose end sets a flag. The engine's
-- other hooks are here and do nothing. The action button by the first block's old bell asks
-- whether to ring it (a yes/no question), by its sign it opens the tutorial's sign message.
-- The block's moving platform plays its trip out and back again whenever it ends.
-- When the local player has died and lies dead, it goes back to its return point, the
-- bonfire it last rested at, revived with full HP: the world is read anew, so that the
-- enemies stand again. Its souls and humanity stay in its bloodstain where it fell, and
-- taking that stain gives them back. Walking into the second block's ending region ends
-- the game: the ending, then a new cycle.

sample_calls = 0

function g_Initialize(proxy)
  proxy:LuaCall(SAMPLE_EVENT_ID, SAMPLE_EVENT_PARAM, "OnSampleLuaCall", EVENT_ONCE)
  proxy:SetEnableEventPad(true)
  proxy:OnRegionJustIn(SAMPLE_REGION_EVENT_ID, 10000, SAMPLE_REGION_ID, "OnSampleRegionIn", EVENT_ONCE)
  proxy:CustomLuaCall(SAMPLE_SIGHT_EVENT_ID, "OnSampleEnemySight", EVENT_ONCE)
  proxy:OnDistanceJustIn(SAMPLE_ENEMY_NEAR_EVENT_ID, 10000, SAMPLE_ENEMY_ID, "OnSampleEnemyNear",
                         SAMPLE_ENEMY_NEAR_DISTANCE, EVENT_ONCE)
  proxy:OnObjectDestroy(SAMPLE_DESTROY_EVENT_ID, SAMPLE_BREAKABLE_ID, "OnSampleObjectDestroy", EVENT_ONCE)
  proxy:LuaCall(SAMPLE_PICK_UP_EVENT_ID, 1, "OnSampleItemPickUp", EVENT_REPEAT)
  proxy:OnRegionJustIn(SAMPLE_WARP_EVENT_ID, 10000, SAMPLE_WARP_REGION_ID, "OnSampleWarpRegionIn", EVENT_ONCE)
  proxy:OnRegionJustIn(SAMPLE_ROAD_EVENT_ID, 10000, SAMPLE_ROAD_REGION_ID, "OnSampleRoadRegionIn", EVENT_ONCE)
  proxy:OnRegionJustIn(SAMPLE_ENDING_EVENT_ID, 10000, SAMPLE_ENDING_REGION_ID, "OnSampleEndingRegionIn", EVENT_ONCE)
  proxy:OnRegionJustIn(SAMPLE_ITEM_LIST_EVENT_ID, 10000, SAMPLE_ITEM_LIST_REGION_ID, "OnSampleItemListRegionIn",
                       EVENT_ONCE)
  proxy:CustomLuaCall(SAMPLE_CUTSCENE_CALL_EVENT_ID, "OnSampleCutsceneCall", EVENT_ONCE)
  proxy:OnBonfireEvent(SAMPLE_BONFIRE_EVENT_ID, SAMPLE_BONFIRE_ID, SAMPLE_BONFIRE_REACH, 180.0, 0)
  proxy:OnDistanceAction(SAMPLE_BONFIRE_REST_EVENT_ID, 10000, SAMPLE_BONFIRE_ID, "OnSampleBonfireRest",
                         SAMPLE_BONFIRE_REST_DISTANCE, SAMPLE_BONFIRE_REST_HELP, 0, 180.0, EVENT_REPEAT)
  proxy:OnPlayerActionInRegion(SAMPLE_QUESTION_EVENT_ID, SAMPLE_QUESTION_REGION_ID, "OnSampleQuestionAsked",
                               SAMPLE_QUESTION_PROMPT, EVENT_REPEAT)
  proxy:OnPlayerActionInRegion(SAMPLE_SIGN_EVENT_ID, SAMPLE_SIGN_REGION_ID, "OnSampleSignRead", SAMPLE_SIGN_PROMPT,
                               EVENT_REPEAT)
  proxy:OnCharacterDead(SAMPLE_PLAYER_DEAD_EVENT_ID, 10000, "OnSamplePlayerDead", EVENT_ONCE)
  proxy:OnSelfBloodMark(SAMPLE_OWN_STAIN_EVENT_ID, "OnSampleOwnStainTaken", SAMPLE_OWN_STAIN_MASK, EVENT_REPEAT)
  proxy:OnObjAnimEnd(SAMPLE_PLATFORM_EVENT_ID, SAMPLE_PLATFORM_ID, SAMPLE_PLATFORM_TRIP_ANIM, "OnSamplePlatformTripEnd",
                     EVENT_REPEAT)
end

-- The player's death: the player is revived into its plain form with full HP and MP (so
-- that the map change's save keeps a living character). Having rested at the bonfire, the
-- next map is that of its return point (the rested bonfire's), arriving at the return
-- point, and the next stage starts the map change; else it goes to the first block's start.
function OnSamplePlayerDead(proxy, param)
  proxy:RevivePlayer()
  if proxy:IsCompleteEvent(SAMPLE_BONFIRE_RESTED_FLAG) then
    proxy:SetDefaultMapUid(SAMPLE_DEATH_POINT_NUMBER)
    proxy:WarpNextStageKick()
  else
    proxy:WarpNextStage(10, 0, 0, 0, -1)
  end
end

-- The own bloodstain taken: its souls and humanity are back with the player; the stain
-- and its mark go.
function OnSampleOwnStainTaken(proxy, param)
  proxy:InvalidMyBloodMarkInfo()
end

-- The moving platform goes on its trip again as soon as the last one ends.
function OnSamplePlatformTripEnd(proxy, param)
  proxy:PlayAnimation(SAMPLE_PLATFORM_ID, SAMPLE_PLATFORM_TRIP_ANIM)
end

-- The question by the old bell, answered "Yes" or "No" (style 1): until it is rung, the
-- action button asks it; a yes rings
-- it (its flag) and takes the bell's group of map pieces out of the picture and its
-- collisions out of play; a no leaves it to be asked again.
function OnSampleQuestionAsked(proxy, param)
  if proxy:IsCompleteEvent(SAMPLE_QUESTION_FLAG) then
    return
  end
  proxy:OnYesNoDialog(SAMPLE_QUESTION_ANSWER_EVENT_ID, "OnSampleQuestionYes", SAMPLE_QUESTION_MSG, 1, 2, EVENT_ONCE)
end

function OnSampleQuestionYes(proxy, param)
  proxy:SetEventFlag(SAMPLE_QUESTION_FLAG, 1)
  proxy:SetDrawEnableArray(SAMPLE_BELL_GROUP, false)
  proxy:SetColiEnableArray(SAMPLE_BELL_GROUP, false)
end

function OnSampleSignRead(proxy, param)
  proxy:OpenSOSMsg_Tutorial()
end

function OnSampleBonfireRest(proxy, param)
  proxy:PlayAnimation(10000, SAMPLE_BONFIRE_REST_ANIM)
  proxy:Util_RequestRespawn(SAMPLE_BONFIRE_ID)
  -- The rest refills the player's healing flasks to the bonfire's replenish count.
  proxy:Util_RequestRegene(SAMPLE_BONFIRE_ID)
  -- The rest renews the player's tendency effects and sends its whole state to the other
  -- players with every update until the next rest elsewhere asks for the normal updates.
  if proxy:ResetEventQwcSpEffect(10000) then
    proxy:RequestForceUpdateNetwork(10000)
  end
  proxy:InfomationMenu(1, -1, 30, SAMPLE_BONFIRE_INFO_TITLE, 1)
  proxy:AddInfomationBuffer(SAMPLE_BONFIRE_INFO_TEXT)
  proxy:RecallMenuEvent(0, SAMPLE_BONFIRE_INFO_TITLE)
  proxy:AddInventoryItem(SAMPLE_NOTICE_ITEM, SAMPLE_GOODS_CATEGORY, 1)
  -- By the fire the block's lamp is not needed: the rest puts it out.
  proxy:InvalidPointLight(SAMPLE_LAMP_ID)
  -- The bonfire's keeper offers the bonfire's menu after the rest.
  proxy:SetEventFlag(SAMPLE_BONFIRE_REST_FLAG, 1)
  -- A death from now on returns the player here.
  proxy:SetEventFlag(SAMPLE_BONFIRE_RESTED_FLAG, 1)
end

-- The engine calls this when the player has joined another player's world.
function OnJoinMutiplay(proxy)
  proxy:LuaCallStart(SAMPLE_JOIN_EVENT_ID, 1)
end

function OnSampleWarpRegionIn(proxy, param)
  proxy:WarpNextStage(10, 1, 0, 0, SAMPLE_WARP_POINT_ID)
end

-- The road out of the new game's first map: on to the first block's start (-1).
function OnSampleRoadRegionIn(proxy, param)
  proxy:WarpNextStage(10, 0, 0, 0, -1)
end

-- The warp menu hands over its journey (from the bonfire it was opened at, to the one
-- chosen): to the Lantern Bridge it goes to the second block's warp point, to the Ashen
-- Shrine to the first block's start point (-1: the block's start); the sample has no other
-- arrival point, so other journeys go nowhere.
function Lua_Warp(proxy, origin, target)
  if target == SAMPLE_WARP_BRIDGE_BONFIRE then
    proxy:WarpNextStage(10, 1, 0, 0, SAMPLE_WARP_POINT_ID)
  elseif target == SAMPLE_WARP_SHRINE_BONFIRE then
    proxy:WarpNextStage(10, 0, 0, 0, -1)
  end
end

-- An information box of item lines (the header of an item list: no title, the single
-- button): the goods go into the inventory and become the box's line.
function OnSampleItemListRegionIn(proxy, param)
  proxy:InfomationMenu(0, 0, 30, 0, 1)
  proxy:AddInfomationListItem(SAMPLE_NOTICE_ITEM, SAMPLE_ITEM_LIST_COUNT, SAMPLE_GOODS_CATEGORY)
  proxy:AddInfomationListItem(SAMPLE_ITEM_LIST_HERB, SAMPLE_ITEM_LIST_HERB_COUNT, SAMPLE_GOODS_CATEGORY)
  proxy:AddInfomationListItem(SAMPLE_ITEM_LIST_RING, 1, SAMPLE_RING_CATEGORY)
end

function OnSampleEndingRegionIn(proxy, param)
  proxy:SetEventFlag(SAMPLE_ENDING_KEPT_FLAG, 1)
  proxy:SetEventFlag(SAMPLE_ENDING_FLAG, 1)
end

function OnSampleItemPickUp(proxy, param)
  proxy:GetItem(SAMPLE_NOTICE_ITEM, SAMPLE_GOODS_CATEGORY)
end

function OnSampleEnemySight(proxy, param)
  proxy:SetEventFlag(SAMPLE_SIGHT_FLAG, 1)
end

function OnSampleEnemyNear(proxy, param)
  proxy:SetEventFlag(SAMPLE_ENEMY_NEAR_EVENT_ID, 1)
end

function OnSampleObjectDestroy(proxy, param)
  proxy:SetEventFlag(SAMPLE_DESTROY_EVENT_ID, 1)
  proxy:RequestOpenBriefingMsg(SAMPLE_BRIEFING_MSG, true)
end

function OnSampleRegionIn(proxy, param)
  proxy:SetEventFlag(SAMPLE_REGION_EVENT_ID, 1)
  proxy:PlayAnimation(SAMPLE_ENEMY_ID, SAMPLE_ENEMY_EVENT_ANIM)
  proxy:SetEventSpecialEffect(SAMPLE_ENEMY_ID, SAMPLE_ENEMY_EVENT_BEHAVIOR)
  proxy:SendEventRequest(SAMPLE_ENEMY_ID, SAMPLE_ENEMY_EVENT_SLOT, SAMPLE_ENEMY_EVENT_REQUEST)
  proxy:ForceSetOmissionLevel(SAMPLE_ENEMY_ID, true, 2)
  proxy:SetEventGenerate(SAMPLE_ENEMY_ID, true)
  proxy:CreateSfx(SAMPLE_REGION_ID, SAMPLE_REGION_EFFECT)
  proxy:SetObjSfx(SAMPLE_BONFIRE_ID, SAMPLE_OBJ_SFX_DUMMY, SAMPLE_OBJ_SFX_EFFECT, false)
  proxy:GetItem(SAMPLE_NOTICE_ITEM, SAMPLE_GOODS_CATEGORY)
  proxy:SetEventSimpleTalk(SAMPLE_TALK_ID, 10000, 10000, SAMPLE_TALK_PARAM, 1.0, SAMPLE_TALK_HELP, 0, 180.0, 0.0, 0.0, 0.0, 255,
                           SAMPLE_TALK_SUBTITLES, EVENT_ONCE)
end

-- The event file's call: the sample cutscene, whose end calls OnSampleCutsceneEnded.
function OnSampleCutsceneCall(proxy, param)
  proxy:LuaCall(SAMPLE_CUTSCENE_END_EVENT_ID, SAMPLE_CUTSCENE_ENDED, "OnSampleCutsceneEnded", EVENT_ONCE)
  proxy:RequestRemo(SAMPLE_CUTSCENE_ID, 0, SAMPLE_CUTSCENE_END_EVENT_ID, 0)
end

function OnSampleCutsceneEnded(proxy, param)
  proxy:SetEventFlag(SAMPLE_CUTSCENE_END_EVENT_ID, 1)
end

function OnSampleLuaCall(proxy, param)
  sample_calls = sample_calls + 1
end

function InGameStart(proxy)
  proxy:LuaCallStart(SAMPLE_EVENT_ID, SAMPLE_EVENT_PARAM)
end

function OnLanCutError(proxy) end
function OnNpServerSignOut(proxy) end
function OnPartyChatError(proxy) end
function OnFpsDisconnection(proxy) end
function OnFailedGetBlockNum(proxy) end
function OnLeaveMagic(proxy) end
function OnSpEffectRevive(proxy) end
function OnReviveMagic(proxy) end
function OnBeBlackKickOut(proxy) end

-- The event files' recovery-spring hook (their instruction 2009[5]): the sample records the
-- registration by setting the event flag of its first value.
function Regist_RecoverSpring(proxy, first, second)
  proxy:SetEventFlag(first, 1)
end
