// The report's "spell_slots" object: the spell-slot screen's state (menu state 25) at
// each change, the lineup range and the spells its list held while it was open, the
// local player's twelve magic slots {magic id, uses} and slot count at the end, and the
// screen's four dialog classes made by name (each made and destroyed again, with the
// name of its registered base; null when it cannot be made).
#include <string>
#include <utility>
#include <vector>

#include "Source/GameData/EquipMagicData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Magic/ZarnMenuDlgMagicEquip.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportClassesByName.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/InGameMenuStep.h"

namespace NS_ZARN {
namespace spellslotreport {
namespace {

constexpr std::size_t kMaxChanges = 64;

std::vector<std::pair<long, tl_int32>> g_changes;
tl_int32 g_last = 0;
std::vector<tl_int32> g_listed;

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(magicequip::kScreenState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    auto* list = system ? dynamic_cast<ZarnMenuDlgMagicEquip*>(system->FindDialog(u"Ins_C05_list")) : nullptr;
    if (!list || list->spells.empty()) continue;
    g_listed.clear();
    for (const magicequip::SpellListEntry& e : list->spells) g_listed.push_back(e.magicId);
    return;
  }
}

void Write(ReportWriter& out) {
  out.BeginObject("spell_slots");
  out.BeginArray("changes");
  for (const auto& [frame, value] : g_changes) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Integer(nullptr, value);
    out.EndArray();
  }
  out.EndArray();
  const MenuMan* menu = MenuMan::GetInstance();
  out.Integer("lineup_start", menu ? menu->GetShopLineupStart() : -1);
  out.Integer("lineup_end", menu ? menu->GetShopLineupEnd() : -1);
  out.BeginArray("listed");
  for (tl_int32 id : g_listed) out.Integer(nullptr, id);
  out.EndArray();
  PlayerGameData* player = FindLocalPlayerGameData();
  EquipMagicData* magic = player ? player->equipGameData.GetMagicData() : nullptr;
  out.Integer("slot_count", magicequip::PlayerSlotCount(player));
  out.BeginArray("slots");
  for (tl_int32 i = 0; magic && i < EquipMagicData::kSlots; ++i) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, magic->GetMagicId(i));
    out.Integer(nullptr, magic->GetUses(i));
    out.EndArray();
  }
  out.EndArray();
  WriteClassesMadeByName(out, "made_by_name",
                         {"ZarnMenuDlgMagicEquip", "ZarnMenuDlgMagicEquipCell", "ZarnMenuDlgMagicEquipSlotList",
                          "ZarnMenuDlgMagicEquipOwner"});
  out.EndObject();
}

const bool g_registered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(89, &Write);
  return true;
}();

}  // namespace
}  // namespace spellslotreport
}  // namespace NS_ZARN
