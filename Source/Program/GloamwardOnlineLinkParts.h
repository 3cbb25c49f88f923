// What the parts of the program's online links share: the manager's links
// (GloamwardOnlineLinks.cpp), the watch of its peer connections (GloamwardPeerLinks.cpp)
// and the watch of what its databases bring into the world
// (GloamwardOnlineWorldWatch.cpp).
#pragma once

#include <string>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnNetManImp;
// The figures the report reads (Source/Harness/ProgramFigures.h).
struct OnlinePeerFigures;
struct OnlineLinkFigures;

namespace onlinelinks {

// The online manager (null before the start-up's network step made it and after it went).
ZarnNetManImp* Man();
// A line of the program's own ("gloamward: TEXT"), and a net id's printable characters.
void Say(const std::string& text);
std::string Narrow(const tl_uint8* id);
// The frame the report's frame observers were last told, for the lines that say when.
long OnlineFrame();

// ---- the peer connections (GloamwardPeerLinks.cpp)
// Runs before the manager's update: what the slots' links delivered in the task update is
// still on the interfaces.
void WatchPeers(tl_float32 dt);
// The links accepted so far.
int PeerLinksAccepted();
void FillPeerFigures(OnlinePeerFigures& out);

// ---- what the databases bring into the world (GloamwardOnlineWorldWatch.cpp), after the
// manager's update
void WatchMessages();
void WatchStatues(ZarnNetManImp* man);
void WatchResonance(ZarnNetManImp* man);
void WatchEntrants(ZarnNetManImp* man);
void WatchStains();
void WatchRanking(tl_float32 dt);
// At the manager's shutdown: the statues, resonance casts and entrants told are forgotten.
void ForgetOnlineWorldWatch();
void FillOnlineWorldWatchFigures(OnlineLinkFigures& out);

}  // namespace onlinelinks
}  // namespace NS_ZARN
