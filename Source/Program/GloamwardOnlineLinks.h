// What the program's online links saw over the run (GloamwardOnlineLinks.cpp), read by the
// harness's report: the manager's updates and the situations published, whether the world
// was attached, the save sections written and read, the written messages rated, the
// resonance peaks, the arena entrants placed, the peer link's figures and the ranking
// board's reads.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// An arena-entrant instance the world placed in the run: whose entry it is, where, and
// whether its effect was started and made.
struct OnlinePlacedEntrant {
  std::string owner;
  tl_int32 mapId = 0;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  bool effectStarted = false;
  bool effectMade = false;
};

// A row of the bounty board as read back.
struct OnlineRankingRow {
  int rank = 0;
  int rating = 0;
  std::string name;
};

// The peer connections of the network steps: the links made and up now, those accepted,
// how the last one ended, the drops, and the probes sent, arrived (by interface) and
// arrived on another interface.
struct OnlinePeerFigures {
  int links = 0;
  int up = 0;
  int accepted = 0;
  std::string ended;
  int drops = 0;
  int probesSent = 0;
  int probesArrived[14] = {};
  int probesMismatched = 0;
};

struct OnlineLinkFigures {
  long updates = 0;
  long published = 0;
  bool worldAttached = false;
  long saveWrites = 0;
  long saveReads = 0;
  long saveReadFailures = 0;
  int messagesRated = 0;
  tl_int32 mostResonanceInstances = 0;
  tl_int32 highestResonanceLevel = 0;
  tl_int32 highestResonanceMenuLevel = 0;
  const std::vector<OnlinePlacedEntrant>* entrantsPlaced = nullptr;
  OnlinePeerFigures peer;
  bool rankingUploaded = false;
  int rankingReads = 0;
  const std::vector<OnlineRankingRow>* rankingRows = nullptr;
};
OnlineLinkFigures GetOnlineLinkFigures();

}  // namespace NS_ZARN
