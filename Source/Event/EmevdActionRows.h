// The action banks of the event files: system, cutscenes and game state (2000, 2002,
// 2003), characters (2004), and objects, effects, messages, camera, script hooks, sound,
// map hits and map parts (2005-2012). Most rows do what an event script method does, and
// call that method's body on the event manager's proxy; without the manager or its proxy
// they do nothing. Each row reads a fixed argument record; shorter arguments run nothing
// (the instruction table reports it once).
#pragma once

#include <vector>

#include "Source/Event/EmevdInstructions.h"

namespace NS_ZARN {

class ZarnEventProxy;

// Appends the action rows of the bank (nothing for a bank without any).
void AppendSystemRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);
void AppendChrRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);
void AppendObjectRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);

namespace emevdrows {

// The event manager's proxy, or null.
ZarnEventProxy* Proxy();
// Argument reads on top of the instruction table's.
tl_int16 ArgI16(const tl_uint8* args, tl_uint32 at);
inline bool ArgOn(const tl_uint8* args, tl_uint32 at) { return args[at] != 0; }

}  // namespace emevdrows

}  // namespace NS_ZARN
