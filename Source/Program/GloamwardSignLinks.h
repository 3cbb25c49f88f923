// The program's summon signs: the sign manager the in-world online step owns, and the
// world and session it reaches (GloamwardSignLinks.cpp). What the links saw of the signs
// goes to the harness (Source/Harness/ProgramFigures.h).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class SosSignMan;
class PlayerIns;
class ZarnSessionManagerImp;

// The session manager (null while there is none), the local player (null without one) and
// the play region of the floor part it stands on, as the signs and the invitations see them.
ZarnSessionManagerImp* SignSession();
PlayerIns* SignLocalPlayer();
tl_int32 SignPlayRegion(PlayerIns* player);

// The step's manager: made on the first update, let go with the step's online managers.
void UpdateProgramSigns(tl_float32 dt);
void ClearProgramSigns();
void ReleaseProgramSigns();
// Null while the step has none.
SosSignMan* ProgramSigns();
// The invitation database's tendency in effect, which a host sends its members (kind 51),
// and the host's value a guest received (GloamwardInvitationLinks.cpp).
tl_int32 ProgramInvitationTendency();
void SetProgramHostTendency(tl_int32 value);

}  // namespace NS_ZARN
