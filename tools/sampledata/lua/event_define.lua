-- The sample world's event constants: read before global_event.

-- The sample handler's key: LuaCall(SAMPLE_EVENT_ID, SAMPLE_EVENT_PARAM, ...).
SAMPLE_EVENT_ID = 100
SAMPLE_EVENT_PARAM = 1

-- Registration of a handler that runs once.
EVENT_ONCE = true
EVENT_REPEAT = false
