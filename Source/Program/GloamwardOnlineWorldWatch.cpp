// What the online databases bring into the program's world, told as it comes ("gloamward:
// ..."): the written messages, the bloodstains (GLOAMWARD_BLOODSTAIN), the ranking board
// (GLOAMWARD_RANKING), the statues, the resonance casts and the arena entrants. The online
// manager's update (GloamwardOnlineLinks.cpp) runs the watches.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjMan.h"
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
#include "Source/Harness/ProgramFigures.h"
#include "Source/Program/ZarnSystem.h"
#include "Source/Program/ProgramConsole.h"
#include "Source/Program/GloamwardOnlineLinkParts.h"

namespace NS_ZARN {
namespace onlinelinks {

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
    if (GetCheckWishes().dieOnceLinked) w.wish = "die";
  }
  ZarnNetManImp* man = Man();
  auto* db = man ? dynamic_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5)) : nullptr;
  if (!db) return;
  if (w.wish == "die" && !w.died && PeerLinksAccepted() > 0 && man->GetMapUid() != -1) {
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
    const CheckWishes& wishes = GetCheckWishes();
    if (wishes.rankingBounty) {
      w.wish = "bounty";
      w.points = wishes.rankingPoints;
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

void ForgetOnlineWorldWatch() {
  g_statuesTold.clear();
  g_resonanceTold.clear();
  g_resonance = ResonancePeaks();
  g_entrantsTold.clear();
  g_entrantsPlaced.clear();
}

void FillOnlineWorldWatchFigures(OnlineLinkFigures& f) {
  f.messagesRated = g_messages.rated;
  f.mostResonanceInstances = g_resonance.instances;
  f.highestResonanceLevel = g_resonance.highestLevel;
  f.highestResonanceMenuLevel = g_resonance.highestMenuLevel;
  f.entrantsPlaced = &g_entrantsPlaced;
  f.rankingUploaded = g_ranking.uploaded;
  f.rankingReads = g_ranking.reads;
  f.rankingRows = &g_ranking.rows;
}

}  // namespace onlinelinks
}  // namespace NS_ZARN
