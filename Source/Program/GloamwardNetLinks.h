// The program's session links (GloamwardNetLinks.cpp): the party record they make with the
// session manager. What they keep over the run goes to the harness
// (Source/Harness/ProgramFigures.h).
#pragma once

namespace NS_ZARN {

class PartyMemberInfo;

// The game manager's party record, which the links make with the session manager (null
// without a game manager).
PartyMemberInfo* ProgramSessionParty();

}  // namespace NS_ZARN
