// The program's summon signs: the sign manager the in-world online step owns, and the
// world and session it reaches (GloamwardSignLinks.cpp).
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

// What the links saw of the signs over the run, for the report: whether the player's sign
// went down and its menu was asked for, the own sign's prompt last told (-1 none), the
// session's largest member count while the signs were watched, and the preview figure
// (asked for, made, its largest translucency).
struct SignLinkFigures {
  bool put = false;
  bool menuAsked = false;
  tl_int32 ownPromptSaid = -1;
  int mostMembers = 0;
  bool previewAsked = false;
  bool previewMade = false;
  tl_float32 previewFade = 0.0f;
};
SignLinkFigures GetSignLinkFigures();

}  // namespace NS_ZARN
