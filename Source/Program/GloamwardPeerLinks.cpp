// The program's watch of the online manager's peer connections (the network steps on task
// line 4): the system step starts the peer-to-peer system once the user is signed in, and
// the connection manager keeps 26 slots, passive ones waiting for any peer. With
// GLOAMWARD_PEER=connect:NAME (on the local online service, GLOAMWARD_LIVE_BROKER set) the
// connection manager is asked once for a connection to the player NAME, the request the
// node database makes for a node's player. Once a slot's link has agreed on the channel,
// one probe packet goes out on every interface. The program tells what it sees
// ("gloamward: peer link ...", "gloamward: connection slot back to idle through states ...").
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Platform/Live/XLive.h"
#include "Source/Net/SessionLinks.h"
#include "Source/Net/Steps/ZarnNetSteps.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetInvitationDbs.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetWanderingGhostDb.h"
#include "Source/Net/ZarnNetDbIfMan.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Task/Task.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/GloamwardOnlineLinkParts.h"

namespace NS_ZARN {
namespace onlinelinks {

// ---- the peer connections of the network steps

constexpr tl_uint8 kProbeType = 7;

// What the program watches of the network steps: the system step's state, every slot's
// link (its probes and how it ended), and the one connection GLOAMWARD_PEER=connect:NAME
// asks the connection manager for, as the node database asks for a node's player. With
// GLOAMWARD_PEER=lobby the system step's lobby test switch is kept on once it is
// connected, and the lobby step's candidates and choosers are told.
struct PeerWatch {
  std::string wanted;
  bool lobby = false;
  bool lobbySaid = false;
  bool lobbyJoinedSaid = false;
  bool lobbyEndedSaid = false;
  std::vector<std::string> lobbyMet;
  bool asked = false;
  bool wantedUp = false;
  tl_float32 askTimer = 0.0f;
  bool connectedSaid = false;
  int linksMade = 0;
  int accepted = 0;
  int probesSent = 0;
  int probeArrived[ZarnNetDbIfMan::kInterfaceCount] = {};
  int probeMismatched = 0;
  bool allArrivedSaid = false;
  std::string ended;
  int drops = 0;
  std::vector<tl_int32> passedStates;  // the states a slot passed after its link went
  struct Slot {
    ZarnNetDbIfMan* link = nullptr;
    bool probed = false;
    bool droppedSaid = false;
    bool watching = false;  // after its link went, until the slot is idle again
    tl_int32 lastState = 0;
  } slots[32];
} g_peer;

void ReadPeerWish() {
  static bool read = false;
  if (read) return;
  read = true;
  // GLOAMWARD_PEER (read by the harness) over the local online service's broker.
  if (!std::getenv("GLOAMWARD_LIVE_BROKER")) return;
  const CheckWishes& wishes = GetCheckWishes();
  g_peer.wanted = wishes.peerConnect;
  if (wishes.peerLobby) g_peer.lobby = true;
}

// The lobby test: on once, then what the lobby step finds.
void WatchLobby(ZarnNetSysStep* sys) {
  PeerWatch& p = g_peer;
  if (!p.lobby || sys->GetState() != 6) return;
  if (!p.lobbySaid) {
    p.lobbySaid = true;
    sys->lobbyTest = true;
    Say("lobby test on");
    return;
  }
  ZarnNetLobbyStep* lobby = sys->GetLobbyStep();
  if (!lobby) {
    // A lobby step ends when its visit found somebody or the node database's lobby bomb
    // went off, and the switch goes off with it: the test turns it on again.
    if (!sys->lobbyTest) {
      if (!p.lobbyEndedSaid && p.lobbyJoinedSaid) Say("lobby step ended; the lobby test goes on");
      p.lobbyEndedSaid = p.lobbyEndedSaid || p.lobbyJoinedSaid;
      sys->lobbyTest = true;
    }
    return;
  }
  if (lobby->GetState() >= 9 && lobby->GetState() <= 11 && !p.lobbyJoinedSaid) {
    p.lobbyJoinedSaid = true;
    Say("lobby joined");
  }
  auto tell = [&](const char* what, const tl_uint8* id) {
    const std::string text = std::string(what) + " " + Narrow(id);
    for (const std::string& m : p.lobbyMet) {
      if (m == text) return;
    }
    p.lobbyMet.push_back(text);
    Say("lobby " + text);
  };
  for (tl_size i = 0; i < lobby->GetCandidateCount(); ++i) tell("candidate", lobby->GetCandidate(i).id);
  for (tl_size i = 0; i < lobby->GetChooserCount(); ++i) tell("chosen by", lobby->GetChooser(i).id);
}

ZarnNetSysStep* SysStep() {
  ZarnNetManImp* man = Man();
  TaskItem* item = man ? man->GetSysStepItem() : nullptr;
  return item ? static_cast<ZarnNetSysStep*>(item->GetTask()) : nullptr;
}

void SendProbes(ZarnNetDbIfMan* link) {
  for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
    ZarnNetDbIf* face = link->GetInterface(i);
    if (!face) continue;
    const tl_uint8 payload[4] = {'P', static_cast<tl_uint8>(i), 0, 0};
    face->Send(MakeDbPacket(kProbeType, payload, 4));
    ++g_peer.probesSent;
  }
}

// The probes waiting on a link's interfaces (the databases take them in their update).
void CountProbes(ZarnNetDbIfMan* link) {
  PeerWatch& p = g_peer;
  for (tl_int32 i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) {
    ZarnNetDbIf* face = link->GetInterface(i);
    if (!face) continue;
    for (ZarnNetPtrList::Node* n = face->receiveQueue.First(); n; n = n->next) {
      const ZarnNetDbPacket* packet = static_cast<const ZarnNetDbPacket*>(n->value);
      if (packet->type != kProbeType || packet->size != 4 || packet->data[0] != 'P') continue;
      if (packet->data[1] == i) {
        ++p.probeArrived[i];
      } else {
        ++p.probeMismatched;
      }
    }
  }
  if (!p.allArrivedSaid) {
    bool all = true;
    for (int n : p.probeArrived) all = all && n > 0;
    if (all) {
      p.allArrivedSaid = true;
      Say("peer link probes arrived on all 14 interfaces");
    }
  }
}

// Runs before the manager's update: what the slots' links delivered in the task update
// is still on the interfaces.
void WatchPeers(tl_float32 dt) {
  PeerWatch& p = g_peer;
  ZarnNetManImp* man = Man();
  ZarnNetSysStep* sys = SysStep();
  if (!man || !sys) return;
  ReadPeerWish();
  if (sys->GetState() == 6 && !p.connectedSaid) {
    p.connectedSaid = true;
    Say("network system step connected on channel " + std::to_string(man->activeChannel) + " as " +
        Narrow(man->ownNetId) + " at frame " + std::to_string(OnlineFrame()));
  }
  WatchLobby(sys);
  ZarnNetConnectManStep* pool = sys->GetConnectMan();
  if (!pool) return;
  // Asked again every 2 s until a link with the player came up, as a node that is still
  // known is asked for again by the node database.
  p.askTimer -= dt;
  if (!p.wanted.empty() && !p.wantedUp && p.askTimer <= 0.0f && pool->IsAccepting()) {
    p.askTimer = 2.0f;
    tl_uint8 id[16] = {};
    for (size_t i = 0; i < p.wanted.size() && i < 16; ++i) id[i] = static_cast<tl_uint8>(p.wanted[i]);
    if (pool->RequestNodeConnectionById(id) && !p.asked) {
      p.asked = true;
      Say("connection requested for " + p.wanted);
    }
  }
  for (tl_int32 i = 0; i < pool->GetSlotCount() && i < 32; ++i) {
    ZarnNetConnectStep* slot = pool->GetSlot(i);
    PeerWatch::Slot& w = p.slots[i];
    ZarnNetDbIfMan* link = slot ? slot->GetLink() : nullptr;
    const tl_int32 state = slot ? slot->GetState() : -1;
    if (link && link != w.link) {
      w = PeerWatch::Slot();
      w.link = link;
      ++p.linksMade;
      if (Narrow(slot->GetPeerId()) == p.wanted) p.wantedUp = true;
      Say("peer link up with " + Narrow(slot->GetPeerId()));
    }
    if (link && state == 13 && !w.probed) {
      w.probed = true;
      ++p.accepted;
      Say("peer link accepted on channel " + std::to_string(man->activeChannel));
      SendProbes(link);
    }
    if (link) CountProbes(link);
    if (link && link->IsDropped() && !w.droppedSaid) {
      w.droppedSaid = true;
      ++p.drops;
      p.ended = std::string("dropped: ") + link->GetDropReason();
      Say("peer link " + p.ended);
    }
    if (!link && w.link) {
      if (!w.droppedSaid) {
        p.ended = "ended: the connection closed";
        Say("peer link " + p.ended);
      }
      w.link = nullptr;
      w.watching = true;
      // The state that let the link go (14 for a drop) opens the list.
      p.passedStates.assign(1, w.lastState);
    }
    if (w.watching && state != w.lastState) {
      p.passedStates.push_back(state);
      if (slot && slot->IsIdle()) {
        w.watching = false;
        std::string states;
        for (tl_int32 s : p.passedStates) {
          if (!states.empty()) states += ',';
          states += std::to_string(s);
        }
        Say("connection slot back to idle through states " + states);
      }
    }
    w.lastState = state;
  }
}

int PeerLinksAccepted() { return g_peer.accepted; }

void FillPeerFigures(OnlinePeerFigures& out) {
  const PeerWatch& p = g_peer;
  out.links = p.linksMade;
  for (const PeerWatch::Slot& w : p.slots) out.up += w.link ? 1 : 0;
  out.accepted = p.accepted;
  out.ended = p.ended;
  out.drops = p.drops;
  out.probesSent = p.probesSent;
  for (int i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) out.probesArrived[i] = p.probeArrived[i];
  out.probesMismatched = p.probeMismatched;
}

}  // namespace onlinelinks
}  // namespace NS_ZARN
