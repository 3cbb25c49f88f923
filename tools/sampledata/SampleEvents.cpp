// The sample's event scripts, AI scripts and event files.
#include "tools/sampledata/SampleWriterParts.h"

#include <cstdint>
#include <string>
#include <vector>
#include <utility>

#include "tools/archive/ArchiveWriter.h"
#include "tools/emevdasm/EmevdAssembler.h"
#include "tools/sampledata/AiBinderWriter.h"
#include "tools/sampledata/SampleLua.h"
#include "tools/sampledata/SampleEventRows.h"

namespace gwtools::sampledata {

bool BuildSampleEventScripts(std::vector<SampleFile>& files, std::string* error) {
  // The common event scripts ("luascriptpatch:/eventCommon.luabnd"): the constants, then
  // the script whose g_Initialize the map start calls.
  std::string eventCommon, eventCommonData;
  if (!WriteBnd3({{u"script\\event\\event_define.lua", GWTools::kSampleEventDefineLua, 0},
                  {u"script\\event\\global_event.lua", GWTools::kSampleGlobalEventLua, 1}},
                 Bnd3Options(), eventCommon, eventCommonData, error)) {
    return false;
  }
  files.push_back({2, u"/script/eventCommon.luabnd", eventCommon});
  return true;
}

// The AI binders: "luascript:/aiCommon.luabnd" (the common logic, its goal, the top goal
// (id 0) and the built-in wait goal it plans first, with their
// registration table and global names) and block m10_00_00_00's own goal, which its chunk
// registers (a second registration of the id in the block would go to the common table).
bool BuildSampleAiScripts(std::vector<SampleFile>& files, std::string* error) {
  std::string common, block, blockDcx;
  if (!gwtools::WriteAiBinder({{u"script\\ai\\common_logic.lua", GWTools::kSampleAiCommonLogicLua, 1000},
                               {u"script\\ai\\common_goal.lua", GWTools::kSampleAiCommonGoalLua, 1001}},
                              {{9100, "SampleWatch", "", false, false},
                               {0, "SampleTop", "", false, false},
                               {2000, "Wait", "", false, false},
                               {5, "NonBattleAct", "", false, false},
                               {2015, "ApproachTarget", "", false, false},
                               {2019, "MoveToSomewhere", "", false, false},
                               {2200, "CommonAttack", "", false, false},
                               {100, "SampleLogic_Plan", "SampleLogic_Interupt", false, true}},
                              {"SAMPLE_LOGIC_ID", "SAMPLE_WATCH_GOAL_ID", "TOP_GOAL_ID", "GOAL_WAIT_ID", "TARGET_NONE",
                               "GOAL_NON_BATTLE_ACT_ID", "GOAL_APPROACH_TARGET_ID", "GOAL_MOVE_TO_SOMEWHERE_ID",
                               "GOAL_COMMON_ATTACK_ID", "TARGET_SELF", "TARGET_ENE_0", "POINT_MOVE_POINT",
                               "SAMPLE_ATTACK_ACTION", "SAMPLE_APPROACH_RANGE", "SAMPLE_ATTACK_RANGE",
                               "NonBattleAct_Activate", "NonBattleAct_Terminate", "NonBattleAct_Interupt",
                               "ApproachTarget_Activate", "ApproachTarget_Terminate", "ApproachTarget_Interupt",
                               "CommonAttack_Terminate", "CommonAttack_Interupt", "SAMPLE_BATTLE_GOAL_ID",
                               "AI_DIR_TYPE_F", "AI_DIR_TYPE_ToB", "SAMPLE_REACH_OBSERVER", "SAMPLE_REACH_ANGLE",
                               "SAMPLE_REACH_DISTANCE", "SAMPLE_SIGHT_EVENT_ID", "SAMPLE_SIGHT_FLAG", "SAMPLE_TURN_TIME",
                               "SAMPLE_FIRST_PLAN_NUMBER", "SampleBattle_Activate", "SampleBattle_Run",
                               "SampleBattle_Update", "SampleBattle_Terminate", "SampleBattle_Interupt",
                               "SampleLogic_Plan", "SampleLogic_Interupt",
                               "SampleWatch_Activate", "SampleWatch_Update", "SampleWatch_Terminate",
                               "SampleWatch_Interupt", "SampleTop_Activate", "SampleTop_Update", "SampleTop_Terminate",
                               "SampleTop_Interupt"},
                              common, error) ||
      !gwtools::WriteAiBinder({{u"script\\ai\\m10_00_00_00_goal.lua", GWTools::kSampleAiBlockGoalLua, 1000}},
                              {},
                              {"SAMPLE_BLOCK_GOAL_ID", "SampleHoldGround_Activate", "SampleHoldGround_Update",
                               "SampleHoldGround_Terminate", "SampleHoldGround_Interupt"},
                              block, error) ||
      !InContainer(block, blockDcx, error)) {
    return false;
  }
  files.push_back({2, u"/script/aiCommon.luabnd", common});
  // The blocks ask for their binders in a container.
  files.push_back({2, u"/script/m10_00_00_00.luabnd.dcx", blockDcx});
  return true;
}

// The event files ("eventpatch:/" and "event:/", both the archive's /event): the common
// script (event 50 empty, event 0 waiting on flag 1900 before it starts event 51), one
// script per sample block whose event 0 starts the block's own event (slot 0), which ends
// at once and so sets its flag, one of the block's own range (11000100, 11010100); in the
// first block also event 11000110, which files the player's entering the block's region
// (1000500) into group 1, waits on that group and ends on its latched bit, setting its flag
// (were the bit not latched it would wait 1000 s instead), and event 11000130, which
// waits until the block's enemy (1000200) is in battle (a wait needs an instruction after
// it: the last instruction's end ends the event), and event 11000140, which waits until the
// player stands on the block's floor (map hit 1000300), and event 11000150, which ends at
// once while its flag is off and, having restart digit 1, comes back on the events' reload
// to find its flag on and wait (1000 s), as does the block's reload event 1000000000, and
// event 11000170, which waits until the player hosts a session whose first guest (player
// number 2, entity 10003) is in the world as a white phantom (group 1, all of: host or no
// session, 10003 of character type 1), which a guest never sees itself, and so goes on
// there only when its host's wait message arrives, and event 11000180, which acts once the
// region event's flag is on: it sets flags 11000181 to 11000183, registers a recovery spring
// through the scripts' hook (whose sample handler sets flag 11000184) and waits for that
// flag before it ends (the door's flag 11000160 stays clear of it), and moves the block's
// bystander (1000230) to its point (1000530), not the enemy: the region lies on the way to
// the enemy, whose battle checks need it where it stands,
// and events 11000190 and 11000191, which wait until the player's blow hurts the block's
// enemy (1000200) and reaches its breakable box (1000100) and so end in the frame of the
// blow, and event 11007400, which registers the block's two statue objects (1007400 for
// any map and statue type 0, 1007401 for this block and type 1); an empty area script, the
// names of each and the instruction definitions.
bool BuildSampleEvents(std::vector<SampleFile>& files, std::string* error) {
  struct Script {
    const char16_t* stem;
    const char* text;
  };
  const Script kScripts[] = {
      {u"common",
       "event 50 name=\"Start\"\n"
       "event 0 name=\"Waits for flag 1900\"\n"
       "3[0] g=0 mode=1 r=0 flag=1900\n"
       "2000[0] slot=0 event=51\n"
       "event 51\n"},
      {u"m10_00_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11000100\n"
       "2000[0] slot=0 event=11000110\n"
       "2000[0] slot=0 event=11000130\n"
       "2000[0] slot=0 event=11000140\n"
       "2000[0] slot=0 event=11000150\n"
       "2000[0] slot=0 event=11000170\n"
       "2000[0] slot=0 event=11000180\n"
       "2000[0] slot=0 event=11000190\n"
       "2000[0] slot=0 event=11000191\n"
       "2000[0] slot=0 event=11007400\n"
       "event 11000100 name=\"Block 10_0 entered\"\n"
       "2003[22] first=200 last=200 on=1\n"
       "2003[22] first=205 last=205 on=1\n"
       "event 11000110 name=\"The player entered the block's region\"\n"
       "3[2] g=1 target=1 chr=10000 region=1000500\n"
       "1000[0] target=1 group=1\n"
       "1000[8] kind=0 target=1 group=1\n"
       "1001[0] seconds=1000\n"
       "event 11000130 name=\"The block's enemy is in battle\"\n"
       "4[9] g=0 chr=1000200 kind=3\n"
       "1000[3] n=0\n"
       "event 11000140 name=\"The player stands on the block's floor\"\n"
       "11[2] g=0 hit=1000300\n"
       "1000[3] n=0\n"
       "event 11000150 restart=1 name=\"Waits once it came back\"\n"
       "1003[2] kind=0 target=0 r=0 flag=11000150\n"
       "1001[0] seconds=1000\n"
       "1000[3] n=0\n"
       "event 11000170 name=\"A white phantom came to the host\"\n"
       "3[6] g=1 kind=0\n"
       "4[3] g=1 chr=10003 type=1\n"
       "1000[0] target=1 group=1\n"
       "1000[3] n=0\n"
       "event 11000180 name=\"The region event's actions\"\n"
       "1003[0] mode=1 r=0 flag=11000110\n"
       "2003[22] first=11000181 last=11000183 on=1\n"
       "2004[3] chr=1000230 kind=1 target=1000530 dmypoly=-1\n"
       "2009[5] first=11000184 second=1\n"
       "1003[0] mode=1 r=0 flag=11000184\n"
       "1000[3] n=0\n"
       "event 11000190 name=\"The player hurt the block's enemy\"\n"
       "4[1] g=0 chr=1000200 attacker=10000\n"
       "1000[3] n=0\n"
       "event 11000191 name=\"The player's blow reached the block's box\"\n"
       "5[1] g=0 obj=1000100 attacker=10000\n"
       "1000[3] n=0\n"
       "event 11007400 name=\"The block's statue objects\"\n"
       "2005[10] id=1007400 area=99 block=0 value=0\n"
       "2005[10] id=1007401 area=10 block=0 value=1\n"
       "event 1000000000 name=\"The world was reloaded\"\n"
       "1001[0] seconds=1000\n"
       "1000[3] n=0\n"},
      {u"m10_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11010100\n"
       "2000[0] slot=0 event=11010140\n"
       "event 11010100 name=\"Block 10_1 entered\"\n"
       "event 11010140 name=\"The player walked into the return region\"\n"
       "3[2] g=1 target=1 chr=10000 region=1010540\n"
       "1000[0] target=1 group=1\n"
       "2003[27]\n"},
      {u"m10", ""},
      // The new game's first map opens the warp menu's first two destinations too, so
      // the journey to area 10 can start there.
      {u"m18_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11810100\n"
       "event 11810100 name=\"Block 18_1 entered\"\n"
       "2003[22] first=200 last=200 on=1\n"
       "2003[22] first=205 last=205 on=1\n"},
      {u"m18", ""},
      // The arena: the player who walks into the entrants' ring (1210500) takes the arena
      // entrant's special effect (223400).
      {u"m12_01_00_00",
       "event 0\n"
       "2000[0] slot=0 event=11210100\n"
       "event 11210100 name=\"The player entered the arena's ring\"\n"
       "3[2] g=1 target=1 chr=10000 region=1210500\n"
       "1000[0] target=1 group=1\n"
       "2004[8] chr=10000 effect=223400\n"},
      {u"m12", ""},
  };
  for (const Script& script : kScripts) {
    gwtools::EmevdFileDesc desc;
    std::string message;
    const std::string text = std::string(script.text) + (script.stem == std::u16string(u"m10_00_00_00") ? gwtools::SampleBlockEventRows() : "");
    if (!gwtools::AssembleEmevd(text, &desc, &message)) return Fail(error, "the sample event files: " + message);
    for (const auto& [suffix, bytes] : {std::pair<const char16_t*, std::vector<std::uint8_t>>{u".emevd", gwtools::WriteEmevd(desc)},
                                        {u".emeld", gwtools::WriteEmeld(desc)}}) {
      std::string dcx;
      if (!InContainer(std::string(bytes.begin(), bytes.end()), dcx, error)) return false;
      files.push_back({2, u"/event/" + std::u16string(script.stem) + suffix + u".dcx", dcx});
    }
  }
  const std::vector<std::uint8_t> definitions = gwtools::WriteEmedf(gwtools::EmevdRowDefinitions());
  std::string dcx;
  if (!InContainer(std::string(definitions.begin(), definitions.end()), dcx, error)) return false;
  files.push_back({2, u"/event/common.emedf.dcx", dcx});
  return true;
}

}  // namespace gwtools::sampledata
