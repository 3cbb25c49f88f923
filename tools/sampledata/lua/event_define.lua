-- The sample world's event constants: read before global_event.

-- The sample handler's key: LuaCall(SAMPLE_EVENT_ID, SAMPLE_EVENT_PARAM, ...).
SAMPLE_EVENT_ID = 100
SAMPLE_EVENT_PARAM = 1

-- The sample block's region (its entity id) and the event that waits on the player
-- entering it; its handler sets the event's flag.
SAMPLE_REGION_ID = 1000500
SAMPLE_REGION_EVENT_ID = 1110

-- The sample enemy's first sight of the player: its AI calls this custom Lua call and the
-- handler sets the sight flag, which the enemy reads back.
SAMPLE_SIGHT_EVENT_ID = 1120
SAMPLE_SIGHT_FLAG = 1111

-- Registration of a handler that runs once.
EVENT_ONCE = true
EVENT_REPEAT = false
