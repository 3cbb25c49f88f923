// What the program's session links keep over the run (GloamwardNetLinks.cpp), read by the
// harness's report: the session updates, the event hooks the session called, the world's
// bloodstain and wandering-ghost managers, the replay ghosts seen and the form and
// animation words recorded and played.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class BloodStainMan;
class WanderGhostMan;
class PartyMemberInfo;

struct SessionLinkFigures {
  long updates = 0;
  const std::vector<std::string>* hooks = nullptr;
  // The local player's character type in its game data (14 without one), and that of the
  // player bound to remote slot 0 (-1 without one).
  tl_int32 localChrType = 14;
  tl_int32 slot0ChrType = -1;
  // Null while the in-world step has none.
  const BloodStainMan* stains = nullptr;
  const WanderGhostMan* wander = nullptr;
  tl_int32 ghostsSeen = 0;
  tl_int32 bloodstainGhostsSeen = 0;
  tl_int32 wanderingGhostsSeen = 0;
  tl_int32 mostGhostFramesPlayed = 0;
  tl_int32 fileGhostsSeen = 0;
  const std::vector<tl_uint32>* recordedFormWords = nullptr;
  const std::vector<tl_uint32>* recordedAnimWords = nullptr;
  const std::vector<tl_uint32>* playedFormWords = nullptr;
  const std::vector<tl_uint32>* ghostEventAnims = nullptr;
};
SessionLinkFigures GetSessionLinkFigures();

// The game manager's party record, which the links make with the session manager (null
// without a game manager).
PartyMemberInfo* ProgramSessionParty();

// A throw or event form word of a replay sample (the state word -1 of a missing machine
// aside).
inline bool IsReplayFormWord(tl_uint32 up) { return (up >> 31) != 0 && up != 0xFFFFFFFFu; }

}  // namespace NS_ZARN
