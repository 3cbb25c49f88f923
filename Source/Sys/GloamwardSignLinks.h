// The program's summon signs: the sign manager the in-world online step owns, and the
// world and session it reaches (GloamwardSignLinks.cpp).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SosSignMan;

// The step's manager: made on the first update, let go with the step's online managers.
void UpdateProgramSigns(tl_float32 dt);
void ClearProgramSigns();
void ReleaseProgramSigns();
// Null while the step has none.
SosSignMan* ProgramSigns();
// The invitation database's tendency in effect, which a host sends its members (kind 51),
// and the host's value a guest received.
tl_int32 ProgramInvitationTendency();
void SetProgramHostTendency(tl_int32 value);

}  // namespace NS_ZARN
