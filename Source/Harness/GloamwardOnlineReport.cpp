// The online manager's part of the report: "online": the manager's events and databases
// (the written messages, bloodstains, meddled events, wandering ghosts, vagrants, statues,
// resonance casts and arena entrants), the save sections written and read, a save
// section's round trip, the network steps and the peer link's figures, and the ranking
// board (Source/Program/GloamwardOnlineLinks.cpp keeps what the links saw).
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "Source/Event/ZarnEventActManImp.h"
#include "Source/Event/ZarnEventConditionBlood.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Menu/MenuMan.h"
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
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Task/Task.h"

namespace NS_ZARN {
namespace onlinereport {
namespace {

ZarnNetManImp* Man() { return ZarnNetManImp::GetInstance(); }

ZarnNetSysStep* SysStep() {
  ZarnNetManImp* man = Man();
  TaskItem* item = man ? man->GetSysStepItem() : nullptr;
  return item ? static_cast<ZarnNetSysStep*>(item->GetTask()) : nullptr;
}

ZarnNetBloodMessageDb* MessageDb() {
  ZarnNetManImp* man = Man();
  return man ? dynamic_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4)) : nullptr;
}

ZarnNetRankingDb* RankingDb() {
  ZarnNetManImp* man = Man();
  return man ? dynamic_cast<ZarnNetRankingDb*>(man->GetDbAt(11)) : nullptr;
}

ZarnNetResonanceMagicDb* ResonanceDb(ZarnNetManImp* man) {
  return man ? dynamic_cast<ZarnNetResonanceMagicDb*>(man->GetDbAt(10)) : nullptr;
}

// A place (x, y, z) as the array "position".
void WritePosition(ReportWriter& out, const tl_float32 (&position)[3]) {
  out.BeginArray("position");
  for (tl_float32 v : position) out.Number("", v);
  out.EndArray();
}

// A network id as its text under `key`.
void WriteNetId(ReportWriter& out, const char* key, const tl_uint8 (&id)[16]) {
  tl_wchar text[17];
  ZarnNetManImp::NetIdToWide(id, text);
  out.WideText(key, text);
}

// A held item's network id under `key`, and whether it is the player's own ("own").
void WriteHolder(ReportWriter& out, const char* key, const tl_uint8 (&id)[16], const ZarnNetManImp& man) {
  WriteNetId(out, key, id);
  out.Boolean("own", std::memcmp(id, man.ownNetId, sizeof id) == 0);
}

// Whether a press of the action button now reads another player's bloodstain: its prompt
// is the current offer, usable (the stain is not resting after a read) and shown.
bool StainPromptReady() {
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  const ActionCandidate* current = prompts ? prompts->GetCurrent() : nullptr;
  return current && current->messageId == ZarnEventConditionBlood::kPrompt &&
         (current->bits & ActionCandidate::kUsable) && prompts->ShowsActionPrompt();
}

// Whether a press of the action button now reads another player's written message: its
// prompt is the current offer, usable and shown.
bool MessagePromptReady() {
  constexpr tl_int32 kDeliveredMessagePromptText = 50000210;
  const ZarnEventActManImp* prompts = ZarnEventActManImp::GetInstance();
  const ActionCandidate* current = prompts ? prompts->GetCurrent() : nullptr;
  return current && current->messageId == kDeliveredMessagePromptText && (current->bits & ActionCandidate::kUsable) &&
         prompts->ShowsActionPrompt();
}

void ReportRanking(ReportWriter& out, const OnlineLinkFigures& f) {
  out.BeginObject("ranking");
  ZarnNetRankingDb* db = RankingDb();
  out.Boolean("made", db != nullptr);
  out.Boolean("uploaded", f.rankingUploaded);
  out.Integer("writes_answered", db ? db->Boards().GetWritesAnswered() : 0);
  out.Integer("writes_failed", db ? db->Boards().GetWritesFailed() : 0);
  out.Integer("reads", f.rankingReads);
  out.BeginArray("rows");
  for (const OnlineRankingRow& row : *f.rankingRows) {
    out.BeginObject("");
    out.Integer("rank", row.rank);
    out.Integer("rating", row.rating);
    out.Text("name", row.name);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

void ReportEntrants(ReportWriter& out, ZarnNetManImp* man, const std::vector<OnlinePlacedEntrant>& placedInRun) {
  auto* entrants = man ? dynamic_cast<ZarnNetColiseumEntrantDb*>(man->GetDbAt(13)) : nullptr;
  out.BeginObject("arena_entrants");
  // The entrants held (the player's own and those received), each with its owner, map id,
  // place, angle and remaining life.
  out.BeginArray("held");
  for (tl_int32 i = 0; entrants && i < entrants->GetItemCount(); ++i) {
    const ZarnNetColiseumEntrantDbItem* item = entrants->GetItem(i);
    if (!item) continue;
    out.BeginObject("");
    WriteHolder(out, "owner", item->owner, *man);
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(item->mapId)));
    WritePosition(out, item->position);
    out.Number("angle", item->angle);
    out.Number("lifetime", item->lifetime);
    out.EndObject();
  }
  out.EndArray();
  // Every instance the world placed in the run (above), and those standing now: where,
  // their remaining life and whether their effect plays.
  const ColiseumEntrantInsMan* placed = entrants ? entrants->GetInsMan() : nullptr;
  out.Boolean("instance_manager", placed != nullptr);
  out.BeginArray("placed");
  for (const OnlinePlacedEntrant& record : placedInRun) {
    out.BeginObject("");
    out.Text("owner", record.owner);
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(record.mapId)));
    WritePosition(out, record.position);
    out.Number("angle", record.angle);
    out.Boolean("effect_started", record.effectStarted);
    out.Boolean("effect_made", record.effectMade);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("instances");
  for (const PlacedNetIns* ins = placed ? placed->First() : nullptr; ins; ins = ins->next) {
    out.BeginObject("");
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(ins->blockId)));
    WritePosition(out, ins->position);
    out.Number("angle", ins->angle);
    out.Number("lifetime", ins->lifetime);
    out.Boolean("effect_playing", (ins->flags & 1u) != 0);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// A section written now, read back and written again: the two must be the same bytes.
bool SaveRoundTrip(tl_uint32* bytes) {
  ZarnNetManImp* man = Man();
  *bytes = 0;
  if (!man) return false;
  std::vector<tl_uint8> first(4 + ZarnNetManImp::kSaveBlockSize), second(first.size());
  TLIO::TLMemoryOutputStream a(first.data(), static_cast<tl_uint32>(first.size()));
  if (!man->WriteSaveSection(a)) return false;
  // As a slot's load does: the databases are reset, then read.
  man->ResetDatabases();
  TLIO::TLMemoryInputStream in(first.data(), static_cast<tl_uint32>(first.size()));
  if (!man->ReadSaveSection(in, 0)) return false;
  TLIO::TLMemoryOutputStream b(second.data(), static_cast<tl_uint32>(second.size()));
  if (!man->WriteSaveSection(b)) return false;
  *bytes = static_cast<tl_uint32>(a.Tell());
  return first == second;
}

void ReportOnline(ReportWriter& out) {
  ZarnNetManImp* man = Man();
  const OnlineLinkFigures f = GetOnlineLinkFigures();
  out.BeginObject("online");
  out.Boolean("made", man != nullptr);
  out.Integer("updates", f.updates);
  out.Integer("databases", man ? [&] {
    int n = 0;
    for (tl_int32 i = 0; i < ZarnNetManImp::kDbCount; ++i) n += man->GetDbAt(i) ? 1 : 0;
    return n;
  }() : 0);
  out.Boolean("online", man && man->IsOnline());
  out.Boolean("saw_sign_in", man && man->sawSignIn);
  out.Boolean("saw_sign_out", man && man->sawSignOut);
  out.Boolean("saw_lan_connected", man && man->sawLanConnected);
  out.Integer("link_state", man ? man->linkState : 0);
  out.Integer("map_uid", man ? man->current.mapUid : -1);
  out.Integer("published", f.published);
  out.Boolean("world_attached", f.worldAttached);
  out.Integer("save_writes", f.saveWrites);
  out.Integer("save_reads", f.saveReads);
  out.Integer("save_read_failures", f.saveReadFailures);
  // The written messages before the save round trip resets the databases.
  ZarnNetBloodMessageDb* messages = MessageDb();
  out.BeginObject("messages");
  out.Integer("items", messages ? messages->GetItemCount() : 0);
  out.Integer("own", messages ? messages->GetOwnCount() : 0);
  out.Integer("own_good", messages && messages->GetOwn(0) ? messages->GetOwn(0)->record.good : 0);
  out.Integer("received", messages ? messages->receivedCount : 0);
  out.Integer("placed", messages ? messages->placedCount : 0);
  out.Integer("rated", f.messagesRated);
  // The instances in the world: the player's own and those delivered from peers.
  const BloodMessageInsMan* ownIns = messages ? messages->GetOwnInsMan() : nullptr;
  const BloodMessageInsMan* deliveredIns = messages ? messages->GetDeliveredInsMan() : nullptr;
  out.Integer("own_instances", ownIns ? ownIns->GetCount() : 0);
  out.Integer("delivered_instances", deliveredIns ? deliveredIns->GetCount() : 0);
  // The prompt of another player's message the player stands at, ready for a press.
  out.Boolean("prompt_ready", MessagePromptReady());
  out.EndObject();
  // The bloodstains and wandering ghosts the databases hold and received.
  auto* stains = man ? dynamic_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5)) : nullptr;
  out.BeginObject("bloodstains");
  out.Integer("items", stains ? stains->GetItemCount() : 0);
  out.Integer("own", stains ? stains->GetOwnCount() : 0);
  out.Integer("received", stains ? stains->receivedCount : 0);
  out.Integer("handed", stains ? stains->GetHandOverCount() : 0);
  // The prompt of a bloodstain the player stands at, ready for a press.
  out.Boolean("prompt_ready", StainPromptReady());
  out.EndObject();
  // The event ids taken (from peers or the page's receive test) and sent.
  auto* meddle = man ? dynamic_cast<ZarnNetEventMeddleDb*>(man->GetDbAt(8)) : nullptr;
  out.BeginObject("event_meddle");
  out.Integer("taken", meddle ? meddle->takenCount : 0);
  out.Integer("sent", meddle ? meddle->sentCount : 0);
  out.EndObject();
  auto* ghosts = man ? dynamic_cast<ZarnNetWanderingGhostDb*>(man->GetDbAt(3)) : nullptr;
  out.BeginObject("wandering_ghosts");
  out.Integer("items", ghosts ? ghosts->GetItemCount() : 0);
  out.Integer("received", ghosts ? ghosts->receivedCount : 0);
  out.Integer("picked", ghosts ? ghosts->pickedCount : 0);
  out.EndObject();
  // The vagrant items the store holds (the player's left items waiting to wander, and
  // received ones) with each one's item, count, wander count and whether it came from a
  // peer, and the restriction level.
  auto* vagrants = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr;
  out.BeginObject("vagrants");
  out.Integer("level", vagrants ? vagrants->level : 0);
  out.BeginArray("items");
  for (tl_int32 i = 0; vagrants && i < vagrants->GetItemCount(); ++i) {
    const ZarnNetItemVagrantDbItem* item = vagrants->GetItem(i);
    if (!item) continue;
    out.BeginObject("");
    out.Integer("item", static_cast<long long>(static_cast<tl_uint32>(item->record.itemId)));
    out.Integer("count", item->record.Quantity());
    out.Integer("wander", item->record.WanderCount());
    out.Integer("block", item->record.Block());
    out.Integer("hit", item->record.hitId);
    out.Boolean("received", item->Received());
    WritePosition(out, item->record.position);
    out.Number("angle", item->record.angle);
    out.EndObject();
  }
  out.EndArray();
  // The restriction's times, the vagrants lying on the ground as map items, and the
  // vagrant enemy slots of the loaded blocks with each one's character: whether it is
  // shown, its NPC row, its hit points and its position.
  out.Number("forbid", vagrants ? vagrants->forbidTime : 0.0);
  out.Number("grace", vagrants ? vagrants->graceTime : 0.0);
  const MapItemManImpl* mapItems = MapItemManImpl::GetInstance();
  out.Integer("ground", mapItems ? mapItems->GetVagrantCount() : 0);
  out.BeginArray("enemies");
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  for (tl_int32 i = 0; vagrants && i < vagrants->GetSlotCount(); ++i) {
    const ZarnNetItemVagrantDb::EnemySlot* slot = vagrants->GetSlot(i);
    if (!slot) continue;
    using Slot = ZarnNetItemVagrantDb::EnemySlot;
    out.BeginObject("");
    out.Integer("entity", slot->entityId);
    out.Integer("block", slot->block);
    out.Boolean("assigned", (slot->flags & Slot::kAssigned) != 0);
    out.Boolean("appeared", (slot->flags & Slot::kAppeared) != 0);
    out.Boolean("killed", (slot->flags & Slot::kKilled) != 0);
    out.Boolean("variant_a", (slot->flags & Slot::kVariantA) != 0);
    out.Integer("wander", (slot->flags & Slot::kAssigned) ? slot->vagrant.WanderCount() : -1);
    out.Integer("drop_lot", slot->dropLot);
    const tl_int32 handle = chrs ? chrs->FindChrHandleByEventEntityId(slot->entityId) : -1;
    const ChrIns* chr = handle == -1 ? nullptr : chrs->GetChrInsByHandle(handle);
    const auto* enemy = dynamic_cast<const EnemyIns*>(chr);
    out.Boolean("exists", chr != nullptr);
    out.Boolean("shown", chr && !chr->IsVagrantHidden());
    out.Boolean("dead", chr && chr->GetEntry() && chr->GetEntry()->IsDead());
    out.Integer("npc_row", enemy ? enemy->npcParam.id : -1);
    out.Integer("hp", chr ? chr->hp : -1);
    // Where the character stands (a hidden one stays where it was hidden).
    tl_float32 at[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    if (chr) chr->GetPosition(at);
    out.BeginArray("position");
    for (int k = 0; k < 3; ++k) out.Number("", at[k]);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  // The statue objects the event files registered: entity, map id, statue type and
  // whether each shows a statue.
  auto* statues = man ? dynamic_cast<ZarnNetSpiritualStatueDb*>(man->GetDbAt(7)) : nullptr;
  out.BeginObject("statues");
  out.Integer("items", statues ? statues->GetItemCount() : 0);
  out.BeginArray("objects");
  for (tl_int32 i = 0; statues && i < statues->GetObjectCount(); ++i) {
    const ZarnNetSpiritualStatueDb::StatueObject* object = statues->GetStatueObject(i);
    if (!object) continue;
    out.BeginObject("");
    out.Integer("entity", object->entityId);
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(object->mapId)));
    out.Integer("type", object->type);
    out.Boolean("shows", object->item != nullptr);
    out.EndObject();
  }
  out.EndArray();
  // The statues held (owner, own, shown by an object, place and type), the own statues'
  // count, and each listed object's map object as the world left it: drawn or not, and
  // where it stands (the translation of its placement).
  out.BeginArray("held");
  for (tl_int32 i = 0; statues && i < statues->GetItemCount(); ++i) {
    const ZarnNetSpiritualStatueDbItem* item = statues->GetItem(i);
    if (!item) continue;
    out.BeginObject("");
    WriteNetId(out, "owner", item->record.owner);
    out.Boolean("own", item->own);
    out.Boolean("in_use", item->inUse);
    out.Integer("type", item->record.type);
    out.Integer("pose", item->record.poseId);
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(item->record.mapId)));
    WritePosition(out, item->record.position);
    out.Number("angle", item->record.angle);
    out.EndObject();
  }
  out.EndArray();
  out.Integer("own", statues ? statues->GetOwnCount() : 0);
  // The own statues: slot, map, type, pose and place.
  out.BeginArray("own_statues");
  for (tl_int32 i = 0; statues && i < statues->GetOwnCount(); ++i) {
    const ZarnNetSpiritualStatueDb::OwnStatue* own = statues->GetOwn(i);
    if (!own) continue;
    out.BeginObject("");
    out.Integer("slot", own->slot);
    out.Integer("map", static_cast<long long>(static_cast<tl_uint32>(own->record.mapId)));
    out.Integer("type", own->record.type);
    out.Integer("pose", own->record.poseId);
    WritePosition(out, own->record.position);
    out.Number("angle", own->record.angle);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("placed");
  WorldObjManImp* world = WorldObjManImp::GetInstance();
  for (tl_int32 i = 0; statues && i < statues->GetObjectCount(); ++i) {
    const ZarnNetSpiritualStatueDb::StatueObject* object = statues->GetStatueObject(i);
    ObjIns* obj = object && world ? world->GetObjInsByHandle(world->FindObjHandleByEntityId(object->entityId)) : nullptr;
    if (!obj) continue;
    out.BeginObject("");
    out.Integer("entity", object->entityId);
    out.Boolean("drawn", (obj->VisibleBits() & 1u) != 0);
    const Mtx34& at = obj->GetPosRot();
    out.BeginArray("position");
    for (int r = 0; r < 3; ++r) out.Number("", at.m[r][3]);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
  // The resonance casts held (caster, own or a peer's, place, facing angle, block, vow
  // type, the life left), the instances placed in this world, the count in range, the
  // level and the level the resonance slot last gave the menus, and the highest of these
  // seen over the run.
  ZarnNetResonanceMagicDb* resonance = ResonanceDb(man);
  out.BeginObject("resonance");
  out.BeginArray("items");
  for (tl_int32 i = 0; resonance && i < resonance->GetItemCount(); ++i) {
    const ZarnNetResonanceMagicDbItem* item = resonance->GetItem(i);
    if (!item) continue;
    out.BeginObject("");
    WriteHolder(out, "caster", item->casterId, *man);
    WritePosition(out, item->position);
    out.Number("angle", item->angle);
    out.Integer("block", item->blockId);
    out.Integer("vow", item->vowType);
    out.Number("lifetime", item->lifetime);
    out.EndObject();
  }
  out.EndArray();
  const ResonanceMagicInsMan* placedResonance = resonance ? resonance->GetInsMan() : nullptr;
  out.Boolean("instance_manager", placedResonance != nullptr);
  out.BeginArray("instances");
  for (const PlacedNetIns* ins = placedResonance ? placedResonance->First() : nullptr; ins; ins = ins->next) {
    out.BeginObject("");
    WritePosition(out, ins->position);
    out.Number("angle", ins->angle);
    out.Integer("block", ins->blockId);
    out.Number("lifetime", ins->lifetime);
    out.Boolean("effect", (ins->flags & 1u) != 0);
    out.EndObject();
  }
  out.EndArray();
  out.Integer("count", resonance ? resonance->count : 0);
  out.Integer("level", resonance ? resonance->GetResonanceLevel() : 0);
  const MenuMan* menus = MenuMan::GetInstance();
  out.Integer("menu_level", menus ? menus->GetResonanceLevel() : -1);
  out.Integer("most_instances", f.mostResonanceInstances);
  out.Integer("highest_level", f.highestResonanceLevel);
  out.Integer("highest_menu_level", f.highestResonanceMenuLevel);
  out.EndObject();
  ReportEntrants(out, man, *f.entrantsPlaced);
  if (out.IsLive()) {
    // The round trip resets the databases: not while the run goes on.
    out.Null("save_round_trip");
    out.Null("save_section_bytes");
  } else {
    tl_uint32 bytes = 0;
    out.Boolean("save_round_trip", SaveRoundTrip(&bytes));
    out.Integer("save_section_bytes", bytes);
  }
  ZarnNetSysStep* sys = SysStep();
  ZarnNetConnectManStep* pool = sys ? sys->GetConnectMan() : nullptr;
  out.BeginObject("steps");
  out.Boolean("made", sys != nullptr);
  out.Integer("state", sys ? sys->GetState() : -1);
  out.Integer("active_channel", man ? man->activeChannel : -1);
  out.Integer("slots", pool ? pool->GetSlotCount() : 0);
  out.Integer("active_slots", pool ? pool->GetActiveCount() : 0);
  out.Integer("tickets", pool ? pool->tickets : 0);
  out.EndObject();
  out.BeginObject("peer");
  const OnlinePeerFigures& p = f.peer;
  out.Integer("links", p.links);
  out.Integer("up", p.up);
  out.Integer("accepted", p.accepted);
  out.Text("ended", p.ended);
  out.Integer("drops", p.drops);
  out.Integer("probes_sent", p.probesSent);
  out.BeginArray("probes_arrived");
  for (int n : p.probesArrived) out.Integer("", n);
  out.EndArray();
  out.Integer("probes_mismatched", p.probesMismatched);
  out.EndObject();
  ReportRanking(out, f);
  out.EndObject();
}

const bool g_onlineReportRegistered = (AddReportContributor(61, 1, &ReportOnline), true);

}  // namespace
}  // namespace onlinereport
}  // namespace NS_ZARN
