// The report's "level_up" object: what the level-up screen's value line "Ins_C01_ref0"
// showed through the run, each change of its row, before and after texts with the frame
// it was first seen on; the preview's maximum-HP tag (70) and its page while the preview is open; and the character menus' dialog classes the program makes by name
// (each made and destroyed again, with the name of its registered base; null when it
// cannot be made).
#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/GameData/EquipGameData.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatus.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusRefParam.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgSoulStatusSimple.h"
#include "Source/MenuInGame/Status/ZarnMenuDlgStatus.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportClassesByName.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

constexpr const tl_wchar* kValueLine = u"Ins_C01_ref0";
constexpr std::size_t kMaxShown = 64;

struct Shown {
  long frame;
  tl_int32 row;
  std::string before, after;
};
std::vector<Shown> g_shown;
// The preview's maximum-HP tag while the preview "Ins_C01_04" is open, each change.
std::vector<std::pair<long, std::string>> g_previewMaxHp;
constexpr tl_int32 kPreviewMaxHpTag = 70;
// The preview's page while it is open, each change: its page counter (0 the status page,
// 1..4 the weapon slots' pages) and the page dialog it shows (0 status, 1..3 by weapon).
struct PreviewPage {
  long frame;
  tl_int32 counter, shown;
};
std::vector<PreviewPage> g_previewPages;

// The status screen's reference panel "Ins_I05_ref" while it is visible: each change of its
// item and slot and of the After attacks (left and right, first and second weapon) it left
// in the menus' player record; and the inventory entries of the player's four weapon slots.
struct RefShown {
  long frame;
  tl_int32 item, slot, index, same;
  tl_int32 attacks[4];
};
std::vector<RefShown> g_refShown;

// The texts of the attack, defence and tolerance tags, as last seen while the status
// screen's reference panel (status tags) or the level-up preview (level-up tags) was up.
constexpr tl_int32 kStatusTags[] = {34, 35, 36, 37, 38, 40, 41, 42, 43, 45, 47, 49, 50, 51, 52, 53};
constexpr tl_int32 kPreviewTags[] = {75, 76, 77, 78, 79, 81, 82, 83, 84, 86, 88, 90, 91, 92, 93, 94};
std::vector<std::pair<std::string, std::string>> g_statusTagTexts, g_previewTagTexts;

std::string Ascii(const tl_wchar* text) {
  std::string out;
  for (const tl_wchar* c = text; c && *c; ++c) out += *c < 0x80 ? static_cast<char>(*c) : '?';
  return out;
}

template <std::size_t N>
void TakeTagTexts(const tl_int32 (&slots)[N], std::vector<std::pair<std::string, std::string>>& out) {
  const MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags) return;
  out.clear();
  for (tl_int32 slot : slots) {
    tl_wchar text[64] = {};
    tags->GetTagText(slot).CopyTo(text, 64);
    out.push_back({Ascii(tags->GetTagName(slot)), Ascii(text)});
  }
}

void WriteTagTexts(ReportWriter& out, const char* name, const std::vector<std::pair<std::string, std::string>>& texts) {
  out.BeginObject(name);
  for (const auto& [tag, text] : texts) out.Text(tag.c_str(), text);
  out.EndObject();
}

const InGameMenuStep* FindStep() { return FindRunningReportStep<InGameMenuStep>(); }

std::string TextOf(EzMenu::EzMenuDialog* dialog, const tl_wchar* object) {
  const EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(object);
  tl_wchar text[64] = {};
  if (!o || !o->GetText(text, 64)) return std::string();
  return Ascii(text);
}

void ObservePreview(const InGameMenuStep* step, long frame) {
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    EzMenu::EzMenuDialog* preview = system ? system->FindDialog(u"Ins_C01_04") : nullptr;
    if (!preview) continue;
    if (const auto* pages = dynamic_cast<const ZarnMenuDlgSoulStatusSimple*>(preview)) {
      const bool same = !g_previewPages.empty() && g_previewPages.back().counter == pages->pageCounter &&
                        g_previewPages.back().shown == pages->shownPage;
      if (!same && g_previewPages.size() < kMaxShown) {
        g_previewPages.push_back({frame, pages->pageCounter, pages->shownPage});
      }
    }
    const MsgTagManImp* tags = MsgTagManImp::GetInstance();
    tl_wchar text[64] = {};
    if (tags) tags->GetTagText(kPreviewMaxHpTag).CopyTo(text, 64);
    std::string ascii;
    for (const tl_wchar* c = text; *c; ++c) ascii += *c < 0x80 ? static_cast<char>(*c) : '?';
    if ((g_previewMaxHp.empty() || g_previewMaxHp.back().second != ascii) && g_previewMaxHp.size() < kMaxShown) {
      g_previewMaxHp.push_back({frame, ascii});
    }
    TakeTagTexts(kPreviewTags, g_previewTagTexts);
    return;
  }
}

void ObserveRefPanel(const InGameMenuStep* step, long frame) {
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    auto* panel = system ? dynamic_cast<ZarnMenuDlgStatusRefParam*>(system->FindDialog(u"Ins_I05_ref")) : nullptr;
    if (!panel || !panel->IsVisible()) continue;
    TakeTagTexts(kStatusTags, g_statusTagTexts);
    const ZarnMenuPcParam& record = GetMenuPcParam();
    RefShown now{frame, panel->item, panel->slot, panel->inventoryIndex, record.isSame,
                 {record.afterI[ZarnMenuPcParam::kAtkMainLeft], record.afterI[ZarnMenuPcParam::kAtkMainRight],
                  record.afterI[ZarnMenuPcParam::kAtkSubLeft], record.afterI[ZarnMenuPcParam::kAtkSubRight]}};
    const RefShown* last = g_refShown.empty() ? nullptr : &g_refShown.back();
    const bool same = last && last->item == now.item && last->slot == now.slot && last->index == now.index &&
                      last->same == now.same &&
                      std::equal(now.attacks, now.attacks + 4, last->attacks);
    if (!same && g_refShown.size() < kMaxShown) g_refShown.push_back(now);
    return;
  }
}

// The first row's nested arrow dialog "INS_arrow0_0" while the list is up: each change of
// its two arrows' visibility (lower, raise).
struct ArrowsShown {
  long frame;
  bool lower, raise;
};
std::vector<ArrowsShown> g_rowArrows;

void ObserveRowArrows(const InGameMenuStep* step, long frame) {
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    EzMenu::EzMenuDialog* arrows = system ? system->FindDialog(u"INS_arrow0_0") : nullptr;
    if (!arrows) continue;
    const EzMenu::EzMenuDlgObj* left = arrows->FindDlgObj(u"arrow_left");
    const EzMenu::EzMenuDlgObj* right = arrows->FindDlgObj(u"arrow_right");
    const ArrowsShown now{frame, left && left->IsVisible(), right && right->IsVisible()};
    const bool same = !g_rowArrows.empty() && g_rowArrows.back().lower == now.lower && g_rowArrows.back().raise == now.raise;
    if (!same && g_rowArrows.size() < kMaxShown) g_rowArrows.push_back(now);
    return;
  }
}

// The level-up list as it stands now (none while no list is up): its new values, new
// level, the souls owed and the count of raises taken.
struct ListNow {
  bool up = false;
  tl_int32 values[soulstatus::kStatRows] = {};
  tl_int32 level = 0, cost = 0, raised = 0;
};
ListNow g_list;

void ObserveList(const InGameMenuStep* step) {
  g_list.up = false;
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    auto* list = system ? dynamic_cast<ZarnMenuDlgSoulStatusList*>(system->FindDialog(ZarnMenuDlgSoulStatusList::kName))
                        : nullptr;
    if (!list) continue;
    g_list.up = true;
    g_list.raised = 0;
    for (tl_int32 r = 0; r < soulstatus::kStatRows; ++r) {
      g_list.values[r] = list->newValue[r];
      g_list.raised += list->newValue[r] - list->startValue[r];
    }
    g_list.level = list->newLevel;
    g_list.cost = list->accumulatedCost;
    return;
  }
}

void ObserveLevelUp(long frame) {
  const InGameMenuStep* step = FindStep();
  ObservePreview(step, frame);
  ObserveRefPanel(step, frame);
  ObserveRowArrows(step, frame);
  ObserveList(step);
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    auto* line = system ? dynamic_cast<ZarnMenuDlgSoulStatusRefParam*>(system->FindDialog(kValueLine)) : nullptr;
    if (!line || !line->IsVisible()) continue;
    Shown now{frame, line->valueRow, TextOf(line, u"text_param_before"), TextOf(line, u"text_param_after")};
    const bool same = !g_shown.empty() && g_shown.back().row == now.row && g_shown.back().before == now.before &&
                      g_shown.back().after == now.after;
    if (!same && g_shown.size() < kMaxShown) g_shown.push_back(now);
    return;
  }
}

void WriteLevelUp(ReportWriter& out) {
  out.BeginObject("level_up");
  if (g_list.up) {
    out.BeginObject("list");
    out.BeginArray("new_values");
    for (tl_int32 v : g_list.values) out.Integer(nullptr, v);
    out.EndArray();
    out.Integer("new_level", g_list.level);
    out.Integer("cost", g_list.cost);
    out.Integer("raised", g_list.raised);
    out.EndObject();
  } else {
    out.Null("list");
  }
  out.BeginArray("value_line");
  for (const Shown& s : g_shown) {
    out.BeginObject(nullptr);
    out.Integer("frame", s.frame);
    out.Integer("row", s.row);
    out.Text("before", s.before);
    out.Text("after", s.after);
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("preview_max_hp");
  for (const auto& [frame, text] : g_previewMaxHp) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, frame);
    out.Text(nullptr, text);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("preview_pages");
  for (const PreviewPage& page : g_previewPages) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, page.frame);
    out.Integer(nullptr, page.counter);
    out.Integer(nullptr, page.shown);
    out.EndArray();
  }
  out.EndArray();
  out.BeginArray("row0_arrows");
  for (const ArrowsShown& a : g_rowArrows) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, a.frame);
    out.Integer(nullptr, a.lower ? 1 : 0);
    out.Integer(nullptr, a.raise ? 1 : 0);
    out.EndArray();
  }
  out.EndArray();
  WriteTagTexts(out, "preview_tags", g_previewTagTexts);
  WriteTagTexts(out, "status_tags", g_statusTagTexts);
  out.BeginArray("status_ref_panel");
  for (const RefShown& s : g_refShown) {
    out.BeginObject(nullptr);
    out.Integer("frame", s.frame);
    out.Integer("item", s.item);
    out.Integer("slot", s.slot);
    out.Integer("inventory_index", s.index);
    out.Integer("same", s.same);
    out.BeginArray("after_attacks");
    for (tl_int32 a : s.attacks) out.Integer(nullptr, a);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
  out.BeginArray("weapon_slot_entries");
  if (const PlayerGameData* player = FindLocalPlayerGameData()) {
    for (tl_int32 k = 0; k < 4; ++k) out.Integer(nullptr, player->equipGameData.GetSlotInventoryIndex(k));
  }
  out.EndArray();
  WriteClassesMadeByName(out, "made_by_name",
                         {"ZarnMenuDlgSoulStatus", "ZarnMenuDlgSoulStatusList", "ZarnMenuDlgSoulStatusRefParam",
                          "ZarnMenuDlgSoulStatusUp", "ZarnMenuDlgSoulStatusSimple", "ZarnMenuDlgIngameStatus",
                          "ZarnMenuDlgStatus", "ZarnMenuDlgSoulStatusParam", "ZarnMenuDlgStatusRefParam",
                          "ZarnMenuDlgSpellPlate", "ZarnMenuDlgObjSkillPlate", "ZarnMenuDlgSpellTab",
                          "ZarnMenuDlgSkillCheck"});
  out.EndObject();
}

const bool g_levelUpReportRegistered = [] {
  AddReportFrameObserver(&ObserveLevelUp);
  AddReportContributor(88, &WriteLevelUp);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
