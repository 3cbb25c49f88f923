// The local player's wear and humanity in the report ("chr_world"): each change of the
// durability of the weapons in its two right-hand slots (equipment slots 1 and 3) and of
// its humanity (the player block's hero points), with the frame that first saw it, and
// its vow type at the end; each change of its first spell slot (the attuned spell and
// the uses left); and each change of the humanity counters of the area table's rows (the
// first four: row id, points, level), read from the event flags.
#include <array>

#include "Source/Event/AreaCounterFlags.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Res/Param/ParamTable.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"

namespace NS_ZARN {
namespace chrworldreport {
namespace {

ReportChanges<long long, 2> g_durability;
ReportChanges<long long, 1> g_humanity;
ReportChanges<long long, 2> g_firstSpell;
constexpr tl_int32 kReportedAreas = 4;
ReportChanges<long long, 3 * kReportedAreas> g_areas;

void ObserveAreas(long frame) {
  SoloParamMan* man = SoloParamMan::GetInstance();
  const ParamResCap* table = man ? man->GetSlotTable(kSoloGameAreaParam) : nullptr;
  if (!table) return;
  AreaCounterFlags flags(ZarnEventFlagManImp::GetInstance());
  std::array<long long, 3 * kReportedAreas> row;
  row.fill(-1);
  for (tl_int32 i = 0; i < kReportedAreas && i < ParamGetRowCount(table->GetData()); ++i) {
    ParamRowRef area;
    const tl_int32 id = ParamGetRowIdAt(table->GetData(), i);
    SoloSetRowRef(area, kSoloGameAreaParam, id);
    row[static_cast<size_t>(3 * i)] = id;
    row[static_cast<size_t>(3 * i + 1)] = GetAreaCount(area, flags);
    row[static_cast<size_t>(3 * i + 2)] = GetAreaLevel(area, flags);
  }
  g_areas.Note(frame, row);
}

void Observe(long frame) {
  ObserveAreas(frame);
  const PlayerGameData* player = FindLocalPlayerGameData();
  if (!player) return;
  g_durability.Note(frame, {player->equipGameData.GetSlotItemDurability(1), player->equipGameData.GetSlotItemDurability(3)});
  g_humanity.Note(frame, {player->param.humanity});
  if (const EquipMagicData* magic = const_cast<PlayerGameData*>(player)->equipGameData.GetMagicData())
    g_firstSpell.Note(frame, {magic->GetMagicId(0), magic->GetUses(0)});
}

void Write(ReportWriter& out) {
  out.BeginObject("chr_world");
  g_durability.Write(out, "right_weapon_durability");
  g_humanity.Write(out, "humanity");
  g_firstSpell.Write(out, "first_spell_slot");
  g_areas.Write(out, "area_counters");
  const PlayerGameData* player = FindLocalPlayerGameData();
  out.Integer("vow_type", player ? player->param.VowType : -1);
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(88, &Write);
  return true;
}();

}  // namespace
}  // namespace chrworldreport
}  // namespace NS_ZARN
