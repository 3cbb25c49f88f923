-- The sample world's common event script. g_Initialize registers the sample handler and
-- lets the action buttons offer their prompts; the play start fires the handler once.
-- The engine's other hooks are here and do nothing.

sample_calls = 0

function g_Initialize(proxy)
  proxy:LuaCall(SAMPLE_EVENT_ID, SAMPLE_EVENT_PARAM, "OnSampleLuaCall", EVENT_ONCE)
  proxy:SetEnableEventPad(true)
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
