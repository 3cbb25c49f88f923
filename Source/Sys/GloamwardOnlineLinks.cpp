// The program's online manager: made in the start-up's network step, updated in the
// frame's network step, destroyed before the network shutdown. It answers the game flow,
// the world and the save slots through the online gate (GameOnlineGate.h): the status
// bytes, the database resets, the player's situation published each world frame and the
// online section of every save slot.
//
// The manager runs the network steps on task line 4: the system step starts the
// peer-to-peer system once the user is signed in, and the connection manager keeps 26
// slots, passive ones waiting for any peer. With GLOAMWARD_PEER=connect:NAME (on the
// local online service, GLOAMWARD_LIVE_BROKER set) the connection manager is asked once
// for a connection to the player NAME, the request the node database makes for a node's
// player. Once a slot's link has agreed on the channel, one probe packet goes out on
// every interface. The program tells what it sees ("gloamward: peer link ...",
// "gloamward: connection slot back to idle through states ...").
//
// What the links saw for the report ("online": the updates, the save sections written and
// read, the peer link's figures ...) is read through GloamwardOnlineLinks.h; the report's
// part is the harness's (Source/Harness/GloamwardOnlineReport.cpp).
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLTimer.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Game/Chr/PlayerIns.h"
#include "Source/Game/Chr/PlayerInsLinks.h"
#include "Source/Game/Chr/EnemyIns.h"
#include "Source/Game/Chr/WorldChrEntry.h"
#include "Source/Game/Chr/WorldChrManImp.h"
#include "Source/Game/Field/MapItemMan.h"
#include "Source/Game/Field/WorldObjMan.h"
#include "Source/Game/Field/WorldObjects.h"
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
#include "Source/Net/ZarnNetRankingDb.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameOnlineGate.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Sys/GloamwardOnlineLinks.h"
#include "Source/Sys/ZarnSystem.h"
#include "Source/Task/Task.h"
#include "Source/Sys/ProgramConsole.h"

namespace NS_ZARN {

namespace {

ZarnNetManImp* Man() { return ZarnNetManImp::GetInstance(); }

long g_updates = 0;
long g_published = 0;
long g_saveWrites = 0;
long g_saveReads = 0;
long g_saveReadFailures = 0;
bool g_worldAttached = false;
// The stand-in peers' vagrants have been received since the databases' last reset
// (GLOAMWARD_VAGRANTS, below).
bool g_standInVagrantsDone = false;

class ProgramOnlineGate : public GameOnlineGate {
 public:
  bool IsLinkLost() override { return Man() && Man()->IsLinkLostStatus(); }
  bool IsSignInChanged() override { return Man() && Man()->IsSignInChangedStatus(); }
  void ResetStatus() override {
    if (Man()) Man()->ResetStatus();
  }
  void SetTitleByte(tl_uint8 value) override {
    if (Man()) Man()->titleByte = value;
  }
  void ResetDatabasesForTitle() override {
    if (Man()) Man()->NotifyTitle();
    g_standInVagrantsDone = false;
  }
  void ResetDatabasesForCharacter() override {
    if (Man()) Man()->ResetDatabases();
    g_standInVagrantsDone = false;
  }
  // The session manager's network status word and its no-servers byte.
  tl_int32 GetServiceStatus() override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    return s ? s->GetNetworkStatus() : ZarnSessionManagerImp::kNetworkStatusUnread;
  }
  tl_uint8 GetStatusDetail() override {
    ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance();
    return s ? s->GetNoServers() : 0;
  }
  bool IsNetworkConnected() override { return GetSessionMiddleware().IsLinkUp(); }
  bool IsSignedInOnline() override { return GetSessionMiddleware().IsSignedIn(); }
  bool GetSecondSignInFlag() override { return GetSessionMiddleware().IsOnline(); }
  void GetErrors(bool* lanCut, bool* signOut, bool* partyChat) override {
    *lanCut = Man() && Man()->IsLinkLostStatus();
    *signOut = Man() && Man()->IsSignInChangedStatus();
    *partyChat = false;
  }
  void PublishPlayerStatus(const OnlinePlayerStatus& s) override {
    if (!Man()) return;
    Man()->SetPlayerState(s.position, s.nearMapUidCount, s.nearMapUids, s.mapUid, s.regionId, s.angle, s.chrType,
                          s.vowType, s.level);
    ++g_published;
  }
  // The online step attaches every frame it runs.
  void AttachWorld() override { g_worldAttached = true; }
  void DetachWorld() override { g_worldAttached = false; }
  bool WriteSaveSection(TLIO::TLOutputStream& stream) override {
    ++g_saveWrites;
    return Man() && Man()->WriteSaveSection(stream);
  }
  bool ReadSaveSection(tl_int32 saveVersion, TLIO::TLInputStream& stream) override {
    ++g_saveReads;
    const bool ok = Man() && Man()->ReadSaveSection(stream, saveVersion);
    if (!ok) ++g_saveReadFailures;
    return ok;
  }
};

ProgramOnlineGate g_gate;

// ---- the peer connections of the network steps

void Say(const std::string& text) {
  ProgramSay("gloamward: %s\n", text.c_str());
  ProgramSayFlush();
}

std::string Narrow(const tl_uint8* id) {
  std::string out;
  for (int i = 0; i < 16 && id[i]; ++i) out.push_back(id[i] >= 0x20 && id[i] <= 0x7E ? static_cast<char>(id[i]) : '?');
  return out;
}

constexpr tl_uint8 kProbeType = 7;

// The frame the report's frame observers were last told, for the lines that say when.
long g_frame = 0;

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
  const char* v = std::getenv("GLOAMWARD_PEER");
  if (v && std::getenv("GLOAMWARD_LIVE_BROKER") && std::strncmp(v, "connect:", 8) == 0) g_peer.wanted = v + 8;
  if (v && std::getenv("GLOAMWARD_LIVE_BROKER") && std::strcmp(v, "lobby") == 0) g_peer.lobby = true;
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
        Narrow(man->ownNetId) + " at frame " + std::to_string(g_frame));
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

// ---- the hooks

// The engine timer in milliseconds: a peer's stall is measured in real time, whatever
// this machine's frame rate.
tl_uint64 EngineMillis() {
  TLSY::TLTimer* timer = TLSY::TLGetWallTimer();
  const tl_int64 frequency = timer ? timer->GetFrequency() : 0;
  return frequency > 0 ? static_cast<tl_uint64>(timer->GetCounter() / (frequency / 1000 ? frequency / 1000 : 1)) : 0;
}

// The arena uploads' scores: numbers in the game's event flags (none while the flag
// store is not set up).
bool ReadRankingFlags(tl_int32 flag, tl_uint32 width, tl_uint32* value) {
  ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
  if (!flags || !flags->IsReady()) return false;
  *value = flags->GetEventFlagBits(flag, false, width);
  return true;
}

// ---- vagrants from peers
//
// No peer of a test has wandered an item often enough to be carried by a vagrant enemy;
// GLOAMWARD_VAGRANTS=W[,W...] stands in for such peers: once the item parameters are
// read (the database checks a received item against its row), one goods 270 (the
// sample's wandering goods) for each wander count W arrives at the vagrant-item database
// as a peer's vagrant packet, lying 2 m ahead of the sample start on the first collision
// part of world block 0 (ground handle 0). The block's load then settles each as the
// database decides. Every reset of the databases (a new character, the title) sends
// them again.

void ReceiveStandInVagrants(ZarnNetManImp* man) {
  if (g_standInVagrantsDone) return;
  const char* wish = std::getenv("GLOAMWARD_VAGRANTS");
  auto* db = man && wish ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr;
  VagrantWorldLinks::ItemRow row;
  if (!wish) g_standInVagrantsDone = true;
  if (!db || !GetVagrantWorldLinks().GetItemRow(0x40000000 | 270, &row)) return;
  g_standInVagrantsDone = true;
  Say("stand-in vagrants received: " + std::string(wish));
  for (const char* at = wish; *at;) {
    char* end = nullptr;
    const long wander = std::strtol(at, &end, 10);
    if (end == at || wander < 0 || wander > ZarnNetItemVagrantDb::kMaxWanderCount) {
      Say("GLOAMWARD_VAGRANTS takes wander counts 0 to 999 separated by commas, not \"" + std::string(wish) + "\"");
      return;
    }
    VagrantRecord record;
    record.position[0] = -2.5f;
    record.position[1] = 0.0f;
    record.position[2] = 4.3f;
    record.hitId = 0;
    record.itemId = record.sourceItemId = 0x40000000 | 270;
    record.SetQuantity(1);
    record.SetWanderCount(static_cast<tl_int32>(wander));
    tl_uint8 payload[VagrantRecord::kSize];
    record.Write(payload);
    if (ZarnNetDbPacket* packet = MakeDbPacket(ZarnNetItemVagrantDb::kVagrantPacket, payload, sizeof payload))
      DeleteDbPacket(db->HandlePacket(nullptr, packet));
    at = *end == ',' ? end + 1 : end;
  }
}

void CreateOnline(DbgMenuItemNode* debugRoot) {
  ZarnNetDbIfMan::SetClock(&EngineMillis);
  SetRankingFlagReader(&ReadRankingFlags);
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSY::TLTimer* timer = runtime ? runtime->GetTimer() : nullptr;
  const tl_uint32 seed = timer ? static_cast<tl_uint32>(timer->GetCounter()) : 0u;
  if (ZarnNetManImp* man = ZarnNetManImp::Create(seed)) {
    man->BuildDebugPage(debugRoot);
    SetGameOnlineGate(&g_gate);
  }
}

// ---- written messages
//
// The player writes a message through the message composition (a message goods' use);
// the program tells each own message that comes ("gloamward: own written message placed
// in block N"). Another player's message is read at its prompt, which opens the message
// display, and rated from there through the rating menu; the program tells each delivered
// message that comes, shows, and is rated ("gloamward: written message ...").
struct MessageWatch {
  int ownPlacedSaid = 0;
  tl_int32 ownGoodSaid = 0;
  int placedSaid = 0;
  int shownSaid = 0;
  bool ownShownSaid = false;
  bool ownHeld = false;
  tl_int32 ownPromptSaid = -1;
  int rated = 0;
} g_messages;

// The own message's prompt among the action-button candidates: -1 when not there, else its
// state bits (usable, requested, current, ...).
tl_int32 OwnMessagePromptBits() {
  constexpr tl_int32 kOwnMessagePromptText = 50000500;
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  if (!prompts) return -1;
  for (const ActionCandidate* head : {prompts->GetActiveHead(), prompts->GetHeldHead(), prompts->GetNewHead()}) {
    for (const ActionCandidate* c = head; c; c = c->next) {
      if (c->messageId == kOwnMessagePromptText) return c->bits;
    }
  }
  return -1;
}

ZarnNetBloodMessageDb* MessageDb() {
  ZarnNetManImp* man = Man();
  return man ? dynamic_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4)) : nullptr;
}

void WatchMessages() {
  MessageWatch& m = g_messages;
  ZarnNetManImp* man = Man();
  ZarnNetBloodMessageDb* db = MessageDb();
  if (!man || !db) return;
  // (An erased request makes room: the next own message is told again.)
  if (db->GetOwnCount() < m.ownPlacedSaid) m.ownPlacedSaid = db->GetOwnCount();
  for (int i = m.ownPlacedSaid; i < db->GetOwnCount(); ++i) {
    const MyBloodMessageRequest* own = db->GetOwn(i);
    if (!own) break;
    m.ownPlacedSaid = i + 1;
    Say("own written message (" + std::to_string(own->record.bodyId) + ", " + std::to_string(own->record.insertId) +
        ") placed in block " + std::to_string(own->record.mapBlockId));
  }
  if (const MyBloodMessageRequest* own = db->GetOwn(0)) {
    if (own->record.good > m.ownGoodSaid) {
      m.ownGoodSaid = own->record.good;
      Say("own written message rated: good " + std::to_string(own->record.good));
    }
  }
  // How the own message's prompt stands, each time that changes: a check can tell why a
  // press at the message did or did not erase it.
  if (m.ownHeld) {
    const tl_int32 bits = OwnMessagePromptBits();
    if (bits != m.ownPromptSaid) {
      m.ownPromptSaid = bits;
      Say(bits < 0 ? std::string("own written message prompt withdrawn")
                   : "own written message prompt offered, state " + std::to_string(bits));
    }
  }
  // The own requests all retired (the erase question answered "erase", or the menu's
  // erase): said once, with the own instances left in the world.
  if (db->GetOwnCount() > 0) {
    m.ownHeld = true;
  } else if (m.ownHeld) {
    m.ownHeld = false;
    const BloodMessageInsMan* own = db->GetOwnInsMan();
    Say("own written message erased: own instances " + std::to_string(own ? own->GetCount() : 0));
  }
  if (!m.ownShownSaid) {
    BloodMessageInsMan* own = db->GetOwnInsMan();
    for (BloodMessageIns* ins = own ? own->First() : nullptr; ins; ins = ins->next) {
      if ((ins->flags & BloodMessageIns::kVisible) && ins->effect != 0) {
        m.ownShownSaid = true;
        Say("own written message shown with its mark");
        break;
      }
    }
  }
  BloodMessageInsMan* delivered = db->GetDeliveredInsMan();
  int placed = 0, ratedNow = 0;
  for (BloodMessageIns* ins = delivered ? delivered->First() : nullptr; ins; ins = ins->next) {
    if (!ins->item) continue;
    ++placed;
    if (placed > m.placedSaid) {
      m.placedSaid = placed;
      Say("written message from " + Narrow(ins->author) + " placed as type " + std::to_string(ins->Type()));
    }
    if (placed > m.shownSaid && (ins->flags & BloodMessageIns::kVisible) && ins->effect != 0) {
      m.shownSaid = placed;
      Say("written message from " + Narrow(ins->author) + " shown with its mark");
    }
    if ((ins->item->flags & ZarnNetBloodMessageDbItem::kRated) && ++ratedNow > m.rated) {
      m.rated = ratedNow;
      Say("written message from " + Narrow(ins->author) + " read and rated: good " +
          std::to_string(ins->item->record.good) + ", bad " + std::to_string(ins->item->record.bad));
    }
  }
}


// ---- bloodstains
//
// GLOAMWARD_BLOODSTAIN=die has the local player die once a peer link has been accepted
// (the online death record, as the death handling gives it), which leaves its bloodstain
// with the recorded seconds. Every run tells of the stains its database receives and
// hands to the world ("gloamward: bloodstain ...").
struct StainWatch {
  std::string wish;
  bool read = false;
  bool died = false;
  int receivedSaid = 0;
  int handedSaid = 0;
} g_stains;

void WatchStains() {
  StainWatch& w = g_stains;
  if (!w.read) {
    w.read = true;
    if (const char* v = std::getenv("GLOAMWARD_BLOODSTAIN")) w.wish = v;
  }
  ZarnNetManImp* man = Man();
  auto* db = man ? dynamic_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5)) : nullptr;
  if (!db) return;
  if (w.wish == "die" && !w.died && g_peer.accepted > 0 && man->GetMapUid() != -1) {
    WorldChrManImp* chr = WorldChrManImp::GetInstance();
    if (PlayerIns* player = chr ? chr->localPlayer : nullptr) {
      w.died = true;
      GetPlayerInsLinks().RecordOnlineDeath(*player);
      if (const ZarnNetBloodStainDbItem* own = db->GetOwnCount() > 0 ? db->GetItem(db->GetItemCount() - 1) : nullptr)
        Say("bloodstain left in block " + std::to_string(own->record.mapBlockId) + " with a replay of " +
            std::to_string(own->record.uncompressedSize) + " bytes");
      else
        Say("bloodstain not left");
    }
  }
  if (db->receivedCount > w.receivedSaid) {
    w.receivedSaid = db->receivedCount;
    Say("bloodstain received: " + std::to_string(db->receivedCount));
  }
  if (db->GetHandOverCount() > w.handedSaid) {
    w.handedSaid = db->GetHandOverCount();
    Say("bloodstain handed to the world: " + std::to_string(w.handedSaid));
  }
}

// GLOAMWARD_RANKING=bounty:POINTS uploads the player's bounty score (POINTS, as the save
// data would give it) once the middleware runs signed in, then reads ranks 1 to 10 of the
// bounty board again and again: it asks for the rows until each has come or has none,
// tells them ("gloamward: ranking rows: N: NAME RATING, ..."), and leaves the board alone
// for 8 s so that the next read asks the board anew.
struct RankingWatch {
  std::string wish;
  bool read = false;
  int points = 0;
  bool uploaded = false;
  int writesSaid = 0;
  bool reading = false;
  tl_float32 pause = 0.0f;
  int reads = 0;
  using Row = OnlineRankingRow;
  std::vector<Row> rows;
} g_ranking;

ZarnNetRankingDb* RankingDb() {
  ZarnNetManImp* man = Man();
  return man ? dynamic_cast<ZarnNetRankingDb*>(man->GetDbAt(11)) : nullptr;
}

void WatchRanking(tl_float32 dt) {
  RankingWatch& w = g_ranking;
  if (!w.read) {
    w.read = true;
    const char* v = std::getenv("GLOAMWARD_RANKING");
    if (v && std::strncmp(v, "bounty:", 7) == 0) {
      w.wish = "bounty";
      w.points = std::atoi(v + 7);
    }
  }
  ZarnNetRankingDb* db = RankingDb();
  if (w.wish.empty() || !db || !GetSessionMiddleware().IsSignedIn()) return;
  RankingBoardMan& boards = db->Boards();
  if (!w.uploaded) {
    RankingPlayerSource player;
    char name[17] = {};
    XUserGetName(0, name, sizeof name);
    for (int i = 0; i < 16 && name[i]; ++i) player.name[i] = static_cast<tl_wchar>(static_cast<unsigned char>(name[i]));
    player.bountyPoints = w.points;
    w.uploaded = db->UploadBountyScore(player);
    if (w.uploaded) Say("ranking upload queued: bounty " + std::to_string(w.points));
  }
  if (boards.GetWritesAnswered() > w.writesSaid) {
    w.writesSaid = boards.GetWritesAnswered();
    Say("ranking writes answered: " + std::to_string(w.writesSaid) + ", failed " +
        std::to_string(boards.GetWritesFailed()));
  }
  if (w.writesSaid == 0) return;  // read once the own score is on the board
  if (!w.reading) {
    w.pause -= dt;
    if (w.pause > 0.0f) return;
    w.reading = true;
    ++w.reads;
    Say("ranking read asked: " + std::to_string(w.reads));
  }
  RankingRowRecord rows[10];
  db->GetBountyRows(0, 10, rows, 10, false);
  std::vector<RankingWatch::Row> found;
  for (int r = 1; r <= 10; ++r) {
    const RankingBoardIns* ins = boards.FindInstance(0, r);
    if (!ins || ins->state < RankingBoardIns::kListComplete) return;  // still coming
    if (ins->state != RankingBoardIns::kListComplete) continue;
    RankingWatch::Row row;
    row.rank = ins->row.rank;
    row.rating = ins->row.values[0];
    for (int i = 0; i < 16 && ins->row.idText[i]; ++i) row.name.push_back(ins->row.idText[i]);
    found.push_back(row);
  }
  w.rows = found;
  std::string text = "ranking rows: " + std::to_string(found.size()) + ":";
  for (const RankingWatch::Row& row : found) {
    text += " " + std::to_string(row.rank) + " " + row.name + " " + std::to_string(row.rating) + ",";
  }
  Say(text);
  w.reading = false;
  w.pause = 8.0f;
}

// ---- statues
//
// Each time one of the world's statue objects starts showing a statue that came from a peer
// (not one of the player's own), the program tells whose it is and which object shows it
// ("gloamward: statue from ... shown by object N"). Each object's last told statue (owner
// and serial) is kept, so a statue it goes on showing is told once.
struct ToldStatue {
  tl_int32 entityId = 0;
  tl_uint8 owner[16] = {};
  tl_int32 serialHigh = 0;
  tl_int32 serialLow = 0;
};
std::vector<ToldStatue> g_statuesTold;

void WatchStatues(ZarnNetManImp* man) {
  auto* statues = dynamic_cast<ZarnNetSpiritualStatueDb*>(man->GetDbAt(7));
  if (!statues) return;
  std::vector<ToldStatue> now;
  for (tl_int32 i = 0; i < statues->GetObjectCount(); ++i) {
    const ZarnNetSpiritualStatueDb::StatueObject* object = statues->GetStatueObject(i);
    const ZarnNetSpiritualStatueDbItem* item = object ? object->item : nullptr;
    if (!item || item->own) continue;
    ToldStatue told;
    told.entityId = object->entityId;
    std::memcpy(told.owner, item->record.owner, sizeof told.owner);
    told.serialHigh = item->record.serialHigh;
    told.serialLow = item->record.serialLow;
    bool before = false;
    for (const ToldStatue& t : g_statuesTold) {
      before = before || (t.entityId == told.entityId && t.serialHigh == told.serialHigh &&
                          t.serialLow == told.serialLow && std::memcmp(t.owner, told.owner, sizeof t.owner) == 0);
    }
    if (!before) Say("statue from " + Narrow(told.owner) + " shown by object " + std::to_string(told.entityId));
    now.push_back(told);
  }
  g_statuesTold.swap(now);
}

// ---- resonance casts
//
// Each time the resonance instances gain one (a peer's cast placed in this world), the
// program tells whose cast it is and where it stands ("gloamward: resonance cast from ...
// placed at (x, y, z)"). The caster is that of the held item at the instance's place. The
// places of the instances told are kept, so an instance is told once. A change of the
// resonance level is told too ("gloamward: resonance level N of count C"), and of the
// level the resonance attachment last gave the menus ("gloamward: resonance on the menus
// N"); the most
// instances and the highest levels seen (the database's and the menus') go to the report,
// since an instance lives only 30 s. An own cast the database comes to hold is told once
// with where the player stands and faces as it is first seen ("gloamward: own resonance
// cast held at (x, y, z) angle A, the player at (x, y, z) facing A"): by the end of the run
// the player may stand elsewhere, or have been killed.
struct ToldResonance {
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
};
std::vector<ToldResonance> g_resonanceTold;
std::vector<ToldResonance> g_ownResonanceTold;
struct ResonancePeaks {
  tl_int32 level = 0;
  tl_int32 instances = 0;
  tl_int32 highestLevel = 0;
  tl_int32 highestMenuLevel = 0;
  tl_int32 menuLevel = -1;
} g_resonance;

ZarnNetResonanceMagicDb* ResonanceDb(ZarnNetManImp* man) {
  return man ? dynamic_cast<ZarnNetResonanceMagicDb*>(man->GetDbAt(10)) : nullptr;
}

bool SamePlace(const tl_float32 a[3], tl_float32 angleA, const tl_float32 b[3], tl_float32 angleB) {
  return std::memcmp(a, b, 3 * sizeof(tl_float32)) == 0 && angleA == angleB;
}

void WatchResonance(ZarnNetManImp* man) {
  ZarnNetResonanceMagicDb* db = ResonanceDb(man);
  const ResonanceMagicInsMan* placed = db ? db->GetInsMan() : nullptr;
  std::vector<ToldResonance> now;
  for (const PlacedNetIns* ins = placed ? placed->First() : nullptr; ins; ins = ins->next) {
    ToldResonance told;
    std::memcpy(told.position, ins->position, sizeof told.position);
    told.angle = ins->angle;
    bool before = false;
    for (const ToldResonance& t : g_resonanceTold)
      before = before || SamePlace(t.position, t.angle, told.position, told.angle);
    if (!before) {
      std::string caster = "?";
      for (tl_int32 i = 0; i < db->GetItemCount(); ++i) {
        const ZarnNetResonanceMagicDbItem* item = db->GetItem(i);
        if (item && SamePlace(item->position, item->angle, told.position, told.angle)) caster = Narrow(item->casterId);
      }
      char where[96];
      std::snprintf(where, sizeof where, "(%.3f, %.3f, %.3f)", told.position[0], told.position[1], told.position[2]);
      Say("resonance cast from " + caster + " placed at " + where);
    }
    now.push_back(told);
  }
  g_resonanceTold.swap(now);
  if (!db) return;
  for (tl_int32 i = 0; i < db->GetItemCount(); ++i) {
    const ZarnNetResonanceMagicDbItem* item = db->GetItem(i);
    if (!item || std::memcmp(item->casterId, man->ownNetId, sizeof item->casterId) != 0) continue;
    bool before = false;
    for (const ToldResonance& t : g_ownResonanceTold)
      before = before || SamePlace(t.position, t.angle, item->position, item->angle);
    if (before) continue;
    ToldResonance told;
    std::memcpy(told.position, item->position, sizeof told.position);
    told.angle = item->angle;
    g_ownResonanceTold.push_back(told);
    const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
    const PlayerIns* player = chrs ? chrs->localPlayer : nullptr;
    tl_float32 p[4] = {0, 0, 0, 1}, a[4] = {};
    if (player) {
      player->GetPhysicsPosition(p);
      player->GetPhysicsAngles(a);
    }
    char held[96], stands[96] = ", no player";
    std::snprintf(held, sizeof held, "own resonance cast held at (%.4f, %.4f, %.4f) angle %.4f", item->position[0],
                  item->position[1], item->position[2], item->angle);
    if (player)
      std::snprintf(stands, sizeof stands, ", the player at (%.4f, %.4f, %.4f) facing %.4f", p[0], p[1], p[2], a[1]);
    Say(std::string(held) + stands);
  }
  const tl_int32 level = db->GetResonanceLevel();
  if (level != g_resonance.level) Say("resonance level " + std::to_string(level) + " of count " + std::to_string(db->count));
  g_resonance.level = level;
  const tl_int32 instances = static_cast<tl_int32>(now.size());
  if (instances > g_resonance.instances) g_resonance.instances = instances;
  if (level > g_resonance.highestLevel) g_resonance.highestLevel = level;
  const MenuMan* menus = MenuMan::GetInstance();
  if (!menus) return;
  const tl_int32 menuLevel = menus->GetResonanceLevel();
  if (menuLevel != g_resonance.menuLevel) Say("resonance on the menus " + std::to_string(menuLevel));
  g_resonance.menuLevel = menuLevel;
  if (menuLevel > g_resonance.highestMenuLevel) g_resonance.highestMenuLevel = menuLevel;
}

// ---- arena entrants
//
// Each arena-entrant instance the world places for an entrant received from a peer goes to
// the log once, with whose entry it is (the held item at the same place) and where it
// stands ("gloamward: arena entrant from ... placed at (x, y, z)"). The instances told are
// kept while they stand (by address and place: a new one may take a gone one's memory), and
// every one placed in the run is remembered for the report (the world forgets its instances
// with its blocks at the end), with whether its effect was started and made.
using PlacedEntrant = OnlinePlacedEntrant;
std::vector<PlacedEntrant> g_entrantsPlaced;
struct ToldEntrant {
  const PlacedNetIns* ins = nullptr;
  tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
  tl_float32 angle = 0.0f;
  std::size_t placed = 0;  // its entry in g_entrantsPlaced
  bool Is(const PlacedNetIns& other) const {
    return ins == &other && std::memcmp(position, other.position, sizeof position) == 0 && angle == other.angle;
  }
};
std::vector<ToldEntrant> g_entrantsTold;

const ZarnNetColiseumEntrantDbItem* EntrantAt(const ZarnNetColiseumEntrantDb& db, const PlacedNetIns& ins) {
  for (tl_int32 i = 0; i < db.GetItemCount(); ++i) {
    const ZarnNetColiseumEntrantDbItem* item = db.GetItem(i);
    if (item && std::memcmp(item->position, ins.position, sizeof ins.position) == 0 && item->angle == ins.angle)
      return item;
  }
  return nullptr;
}

void WatchEntrants(ZarnNetManImp* man) {
  auto* entrants = dynamic_cast<ZarnNetColiseumEntrantDb*>(man->GetDbAt(13));
  const ColiseumEntrantInsMan* placed = entrants ? entrants->GetInsMan() : nullptr;
  std::vector<ToldEntrant> now;
  for (const PlacedNetIns* ins = placed ? placed->First() : nullptr; ins; ins = ins->next) {
    ToldEntrant told;
    told.ins = ins;
    std::memcpy(told.position, ins->position, sizeof told.position);
    told.angle = ins->angle;
    const ToldEntrant* before = nullptr;
    for (const ToldEntrant& t : g_entrantsTold) before = before ? before : t.Is(*ins) ? &t : nullptr;
    if (before) {
      told.placed = before->placed;
    } else {
      const ZarnNetColiseumEntrantDbItem* item = EntrantAt(*entrants, *ins);
      PlacedEntrant record;
      record.owner = item ? Narrow(item->owner) : std::string("?");
      record.mapId = ins->blockId;
      std::memcpy(record.position, ins->position, sizeof record.position);
      record.angle = ins->angle;
      told.placed = g_entrantsPlaced.size();
      g_entrantsPlaced.push_back(record);
      char at[96];
      std::snprintf(at, sizeof at, "(%.2f, %.2f, %.2f)", ins->position[0], ins->position[1], ins->position[2]);
      Say("arena entrant from " + record.owner + " placed at " + at);
    }
    PlacedEntrant& record = g_entrantsPlaced[told.placed];
    record.effectStarted = record.effectStarted || (ins->flags & 1u) != 0;
    record.effectMade = record.effectMade || ins->effect != 0;
    now.push_back(told);
  }
  g_entrantsTold.swap(now);
}

void UpdateOnline(float dt) {
  WatchPeers(dt);
  if (ZarnNetManImp* man = Man()) {
    ReceiveStandInVagrants(man);
    man->Update(dt);
    ++g_updates;
    WatchMessages();
    WatchStatues(man);
    WatchResonance(man);
    WatchEntrants(man);
    WatchStains();
    WatchRanking(dt);
  }
}

void ShutdownOnline() {
  g_statuesTold.clear();
  g_resonanceTold.clear();
  g_resonance = ResonancePeaks();
  g_entrantsTold.clear();
  g_entrantsPlaced.clear();
  SetGameOnlineGate(nullptr);
  SetRankingFlagReader(nullptr);
  ZarnNetManImp::Destroy();
}

const ZarnSystem::OnlineHooks kOnlineHooks = {&CreateOnline, &UpdateOnline, &ShutdownOnline};

struct OnlineLinksInstaller {
  OnlineLinksInstaller() {
    ZarnSystem::SetOnlineHooks(&kOnlineHooks);
    // The frame number for the lines that say when (the report's frame observers are told
    // it first thing in every frame).
    AddReportFrameObserver([](long frame) { g_frame = frame; });
  }
} g_onlineLinksInstaller;

}  // namespace

OnlineLinkFigures GetOnlineLinkFigures() {
  OnlineLinkFigures f;
  f.updates = g_updates;
  f.published = g_published;
  f.worldAttached = g_worldAttached;
  f.saveWrites = g_saveWrites;
  f.saveReads = g_saveReads;
  f.saveReadFailures = g_saveReadFailures;
  f.messagesRated = g_messages.rated;
  f.mostResonanceInstances = g_resonance.instances;
  f.highestResonanceLevel = g_resonance.highestLevel;
  f.highestResonanceMenuLevel = g_resonance.highestMenuLevel;
  f.entrantsPlaced = &g_entrantsPlaced;
  const PeerWatch& p = g_peer;
  f.peer.links = p.linksMade;
  for (const PeerWatch::Slot& w : p.slots) f.peer.up += w.link ? 1 : 0;
  f.peer.accepted = p.accepted;
  f.peer.ended = p.ended;
  f.peer.drops = p.drops;
  f.peer.probesSent = p.probesSent;
  for (int i = 0; i < ZarnNetDbIfMan::kInterfaceCount; ++i) f.peer.probesArrived[i] = p.probeArrived[i];
  f.peer.probesMismatched = p.probeMismatched;
  f.rankingUploaded = g_ranking.uploaded;
  f.rankingReads = g_ranking.reads;
  f.rankingRows = &g_ranking.rows;
  return f;
}

}  // namespace NS_ZARN
