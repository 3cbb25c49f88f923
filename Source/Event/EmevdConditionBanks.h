// The condition rows of the instruction banks: tests filed into groups (banks 1, 3, 4,
// 5 and 11 beyond the flag and timer rows), the random timed waits (1001), the play-state
// and map flow (1003 rows 5 to 8) and the object flow (1005). EmevdInstructions.cpp adds
// them to its built-in banks.
#pragma once

#include <vector>

#include "Source/Event/EmevdInstructions.h"

namespace NS_ZARN {

// Appends the bank's condition rows (nothing for a bank without any).
void AppendConditionRows(tl_int32 bank, std::vector<EmevdInstructionRow>& rows);

}  // namespace NS_ZARN
