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
SAMPLE_SIGHT_FLAG = 1113

-- The sample enemy (its entity id) and the event whose handler sets its flag when the
-- player first comes within SAMPLE_ENEMY_NEAR_DISTANCE metres of it.
SAMPLE_ENEMY_ID = 1000200
SAMPLE_ENEMY_NEAR_EVENT_ID = 1114
SAMPLE_ENEMY_NEAR_DISTANCE = 6.5

-- What the region's handler does to the sample enemy: its event animation (a still pose
-- of 3 s), the behaviour whose special effect it takes and the value it sends to event
-- request slot SAMPLE_ENEMY_EVENT_SLOT of the enemy's AI think.
SAMPLE_ENEMY_EVENT_ANIM = 7000
SAMPLE_ENEMY_EVENT_BEHAVIOR = 223100
SAMPLE_ENEMY_EVENT_SLOT = 1
SAMPLE_ENEMY_EVENT_REQUEST = 2.5
-- The effect the region's handler spawns at the region (the sample set's f0000110, which
-- ends itself after 2 s).
SAMPLE_REGION_EFFECT = 110
-- The effect the region's handler sets on the dummy polygons of the first block's bonfire
-- (every sample object's model has dummy polygon 192, 1 m up): the sample set's
-- f0099000, which runs until it is deleted.
SAMPLE_OBJ_SFX_DUMMY = 192
SAMPLE_OBJ_SFX_EFFECT = 99000

-- The simple talk the region's handler starts (its prompt's flag is the talk's id): two
-- lines from TalkParam row SAMPLE_TALK_PARAM on, subtitles shown (option bit 4), taken at
-- the player's own place.
SAMPLE_TALK_ID = 1111
SAMPLE_TALK_PARAM = 10100
-- Its prompt's action text ("Listen"): a help id of 0 would hide the map-action prompt
-- (and every offer behind it) wherever the player stands until the talk is heard.
SAMPLE_TALK_HELP = 10010120
SAMPLE_TALK_SUBTITLES = 4

-- The first block's breakable object (its entity id) and the event whose handler sets its
-- flag when the object is destroyed.
SAMPLE_BREAKABLE_ID = 1000100
SAMPLE_DESTROY_EVENT_ID = 1112

-- The briefing the destroy handler opens (action-event text 10120), closed by the pad.
SAMPLE_BRIEFING_MSG = 10120

-- The first block's second region and the event whose handler warps the player to the
-- second block (m10_01_00_00) at its warp point.
SAMPLE_WARP_REGION_ID = 1000510
SAMPLE_WARP_EVENT_ID = 1115
SAMPLE_WARP_POINT_ID = 1010980

-- The new game's first map's road to the vale (a region behind its start) and the event
-- whose handler sends the player who walks into it to the first block's start, so that a
-- new character's first steps lead into the sample area.
SAMPLE_ROAD_REGION_ID = 1810500
SAMPLE_ROAD_EVENT_ID = 1150

-- The warp menu's journey to the Lantern Bridge bonfire (the second block's, its talk id)
-- arrives at the second block's warp point.
SAMPLE_WARP_BRIDGE_BONFIRE = 1011961
-- The journey to the Ashen Shrine (the destination table's first bonfire) stands the first
-- block's start in for the shrine: it arrives at the block's start point (no point of its
-- own), so that a new game's first map leads into the sample area.
SAMPLE_WARP_SHRINE_BONFIRE = 1021960

-- Registration of a handler that runs once.
EVENT_ONCE = true
EVENT_REPEAT = false

-- The map item the player picks up (the item condition's event, pick-up value 1) and the
-- item notice that its handler and the region's show through "GetItem": the sample goods
-- with the category word of goods (the HUD's gift line reads the pair).
SAMPLE_PICK_UP_EVENT_ID = 4010
SAMPLE_NOTICE_ITEM = 200
-- The inventory's category word of goods.
SAMPLE_GOODS_CATEGORY = 0x40000000

-- The first block's bonfire (its object's entity id) and its condition's event; the rest
-- prompt the player is offered within SAMPLE_BONFIRE_REST_DISTANCE metres of it (message
-- SAMPLE_BONFIRE_REST_HELP), whose handler asks the bonfire for the respawn that makes it
-- the player's return point.
SAMPLE_BONFIRE_ID = 1001960
SAMPLE_BONFIRE_EVENT_ID = 1116
SAMPLE_BONFIRE_REACH = 2.5
SAMPLE_BONFIRE_REST_EVENT_ID = 1117
SAMPLE_BONFIRE_REST_DISTANCE = 2.5
SAMPLE_BONFIRE_REST_HELP = 10010300
-- The event animation the player sits down with at the rest (the sample character's 3 s
-- still pose).
SAMPLE_BONFIRE_REST_ANIM = 7000
-- The information box the rest shows: its title and text (action-event texts).
SAMPLE_BONFIRE_INFO_TITLE = 10130
SAMPLE_BONFIRE_INFO_TEXT = 10131
-- The flag the rest sets for the bonfire's keeper, whose talk then offers the bonfire's
-- menu (travel to another bonfire, or leave) once the information box has gone.
SAMPLE_BONFIRE_REST_FLAG = 11000961
-- Joining another player's world: the session's join hook ("OnJoinMutiplay") tells the
-- script, which starts this event with parameter 1.
SAMPLE_JOIN_EVENT_ID = 1118

-- The first block's placed point light (its lamp), which the bonfire rest puts out.
SAMPLE_LAMP_ID = 1001770

-- The second block's region (entity id 1010500, a sphere of 1 m ahead of the block's
-- start, on which nothing else waits) and the event whose handler shows an information
-- box of item lines: three of the sample goods, two of the inventory screen's goods and
-- the sample ring go into the inventory and the box lists them (the sample's box shows a
-- list of three lines or more).
SAMPLE_ITEM_LIST_REGION_ID = 1010500
SAMPLE_ITEM_LIST_EVENT_ID = 11000220
SAMPLE_ITEM_LIST_COUNT = 3
SAMPLE_ITEM_LIST_HERB = 270
SAMPLE_ITEM_LIST_HERB_COUNT = 2
SAMPLE_ITEM_LIST_RING = 1357
-- The inventory's category word of rings.
SAMPLE_RING_CATEGORY = 0x20000000

-- The second block's ending region (entity id 1010550, a sphere of 1 m right of the
-- block's start): entering it reaches the sample's ending. Its handler marks the vale's
-- end as reached in the record that outlives a cycle (flag 6000, in the kept thousands
-- group of the flags) and sets the ending flag (20); the in-world flow then ends play
-- with the ending, the ending's movie plays, and a new cycle starts on the new game's
-- first map, with the flags of the world cleared (the region's own once-event flag
-- among them) and the kept group left as it was.
SAMPLE_ENDING_REGION_ID = 1010550
SAMPLE_ENDING_EVENT_ID = 11010550
SAMPLE_ENDING_FLAG = 20
SAMPLE_ENDING_KEPT_FLAG = 6000

-- The first block's event file hands its bystander event over to the scripts' call 4050
-- (its instruction 2003[12]); the handler plays the sample cutscene 100101 with event id
-- SAMPLE_CUTSCENE_END_EVENT_ID, whose end (kind 12, parameter 100, "cutscene ended")
-- calls the handler that sets that id's flag.
SAMPLE_CUTSCENE_CALL_EVENT_ID = 4050
SAMPLE_CUTSCENE_ID = 100101
SAMPLE_CUTSCENE_END_EVENT_ID = 11000202
SAMPLE_CUTSCENE_ENDED = 100

-- The first block's question and sign: the action button in the question's region asks
-- whether to ring the old bell (a yes/no question; yes sets the question's flag), in the
-- sign's region it opens the tutorial's sign message.
SAMPLE_QUESTION_REGION_ID = 1000540
SAMPLE_QUESTION_EVENT_ID = 1121
SAMPLE_QUESTION_PROMPT = 10010420
SAMPLE_QUESTION_ANSWER_EVENT_ID = 1122
SAMPLE_QUESTION_MSG = 18060
SAMPLE_QUESTION_FLAG = 11000541
-- The old bell's group of map pieces and collisions (the bell variant's), hidden and disabled by the yes.
SAMPLE_BELL_GROUP = 1000550
SAMPLE_SIGN_REGION_ID = 1000550
SAMPLE_SIGN_EVENT_ID = 1123
SAMPLE_SIGN_PROMPT = 10010410

-- The first block's moving platform (its entity id) and its trip animation, which the
-- event whose id follows plays again whenever it ends.
SAMPLE_PLATFORM_ID = 1000106
SAMPLE_PLATFORM_TRIP_ANIM = 0
SAMPLE_PLATFORM_EVENT_ID = 1130

-- The local player's death (the event on the player's lying dead after its death animation)
-- sends it back to its return point: the bonfire it last rested at (the return point's
-- map point stands beside it). The rest there sets SAMPLE_BONFIRE_RESTED_FLAG (kept in the
-- save). A player who has not rested there goes back to the first block's start instead:
-- the new game's return point is the shrine, which the sample does not hold (as the warp
-- menu's journey to the shrine does).
SAMPLE_PLAYER_DEAD_EVENT_ID = 1140
SAMPLE_BONFIRE_RESTED_FLAG = 11000962
SAMPLE_DEATH_POINT_NUMBER = -1
-- The own bloodstain: taking it (its prompt within reach) gives back the souls and the
-- humanity the death left there.
SAMPLE_OWN_STAIN_EVENT_ID = 1141
SAMPLE_OWN_STAIN_MASK = 255
