// The action banks of the event files: system, cutscenes and game state (2000, 2002,
// 2003), characters (2004), and objects, effects, messages, camera, script hooks, sound,
// map hits and map parts (2005-2012). Most rows do what an event script method does, and
// call that method's body on the event manager's proxy; without the manager or its proxy
// they do nothing. Each row reads a fixed argument record; shorter arguments run nothing
// (the instruction table reports it once).
#pragma once

#include <vector>

#include "Math/MathTypes.h"
#include "Source/Event/EmevdInstructions.h"

namespace NS_ZARN {

class ZarnEventProxy;

// Appends the action rows of the bank (nothing for a bank without any).
void AppendSystemRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);
void AppendChrRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);
void AppendObjectRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);

// The map id of the block whose navigation an entity id names (row 2003[13]): area
// (id / 100000) mod 100 and block (id / 10000) mod 10; area 99 stands for the player's
// block (its map id given). 0xFFFFFFFF (none) for a negative id.
tl_uint32 NavigationMapIdOf(tl_int32 entityId, tl_int32 playerBlockMapId);

// The place of a cutscene set relative to a character (row 2002[5]): the reference's
// position plus the offset (x, y, z) turned about the vertical by the angle in degrees; w
// holds that angle in radians within one turn (0 to 2 pi).
Vec4 CutscenePlacementFrom(const Vec4& reference, tl_float32 offsetX, tl_float32 offsetY, tl_float32 offsetZ,
                           tl_int32 angleDegrees);

namespace emevdrows {

// The event manager's proxy, or null.
ZarnEventProxy* Proxy();
// Argument reads on top of the instruction table's.
tl_int16 ArgI16(const tl_uint8* args, tl_uint32 at);
inline bool ArgOn(const tl_uint8* args, tl_uint32 at) { return args[at] != 0; }

}  // namespace emevdrows

}  // namespace NS_ZARN
