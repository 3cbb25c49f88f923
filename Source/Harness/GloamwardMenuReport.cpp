// The report's "menu" object: the menu widget classes the program makes by name (each
// made and destroyed again, with the name of its registered base; null when nothing is
// made), the menu manager's menu states that are not 0, by index, and the widget dialogs
// open in the common menu step's systems with what they show (a slider's value and knob,
// an arrow dialog's arrows among them), the menu colours the widgets name by row, and the
// menus' player record: how often the menu update started it empty, and the current
// values it fills from the local player's game data at the end of the run.
#include <cstdio>
#include <string>
#include <utility>

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/MenuInGame/Equip/ZarnMenuPcParam.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"
#include "Source/Menu/Widgets/ZarnMenuDlgObjects.h"
#include "Source/Menu/Widgets/ZarnMenuDlgSmall.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportClassesByName.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace {

std::string MenuAscii(const tl_wchar* text) {
  std::string out;
  for (const tl_wchar* p = text; p && *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  return out;
}

std::string ObjectText(const EzMenu::EzMenuDlgObj* object) {
  tl_wchar text[300] = {};
  if (object) object->GetText(text, 300);
  return MenuAscii(text);
}

// The running common menu step, when there is one.
const CommonMenuStep* FindCommonMenuStep() {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (task && !item->IsFinished() && task->GetRuntimeClass() == CommonMenuStep::GetRuntimeClassStatic()) {
        return static_cast<const CommonMenuStep*>(task);
      }
    }
  }
  return nullptr;
}

// One entry per widget dialog of the common menu step's systems: its name, class and
// visibility, and what it holds.
void WriteWidgetDialogs(ReportWriter& out) {
  out.BeginArray("dialogs");
  const CommonMenuStep* common = FindCommonMenuStep();
  for (tl_int32 entry = 0; common && entry < CommonMenuStep::kSystemCount; ++entry) {
    const ZarnMenuSys* system = common->GetSystem(entry);
    for (tl_int32 n = 0; system && n < system->CountOpenDialogs(); ++n) {
      EzMenu::EzMenuDialog* dialog = system->GetDialogAt(n);
      auto* buttons = dynamic_cast<ZarnMenuDlgButtonGroup*>(dialog);
      auto* yesNo = dynamic_cast<ZarnMenuDlgYesNoMsgbox*>(dialog);
      auto* guide = dynamic_cast<ZarnMenuDlgKeyGuide*>(dialog);
      auto* help = dynamic_cast<ZarnMenuDlgOneLineHelp*>(dialog);
      auto* slider = dynamic_cast<ZarnMenuDlgSlider*>(dialog);
      auto* arrows = dynamic_cast<ZarnMenuDlgArrowShow*>(dialog);
      bool icons = false, tickers = false;
      for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
        icons = icons || dynamic_cast<const ZarnMenuDlgObjItemSelect*>(dialog->GetDlgObjAt(i)) != nullptr;
        tickers = tickers || dynamic_cast<const DmeCtrlScrollText*>(dialog->GetDlgObjAt(i)) != nullptr;
      }
      if (!buttons && !yesNo && !guide && !help && !slider && !arrows && !icons && !tickers) continue;
      out.BeginObject(nullptr);
      out.Text("name", MenuAscii(dialog->GetName()));
      out.Text("class", dialog->GetRuntimeClass()->GetName());
      out.Boolean("visible", dialog->IsVisible());
      if (buttons) {
        out.Integer("row", buttons->m_row);
        out.Integer("column", buttons->m_column);
      }
      if (yesNo) out.Text("choice", yesNo->m_choice == 1 ? "yes" : "no");
      if (slider) {
        out.Integer("value", slider->m_value);
        const EzMenu::EzMenuDlgObj* knob = slider->FindDlgObj(u"slider");
        if (knob) {
          out.Number("knob_left", knob->GetRect().left);
        } else {
          out.Null("knob_left");
        }
      }
      if (icons) {
        // Each item-select object: its icon id, whether it shows, and the texture cell
        // it copied out of the icon atlas.
        out.BeginArray("icons");
        for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
          const auto* icon = dynamic_cast<const ZarnMenuDlgObjItemSelect*>(dialog->GetDlgObjAt(i));
          if (!icon) continue;
          out.BeginObject(nullptr);
          out.Integer("id", icon->m_iconId);
          out.Boolean("visible", icon->IsVisible());
          tl_uint32 leftTop = 0, rightBottom = 0;
          if (const EzMenu::DynamicUI::CMenuShape* shape = icon->GetShape()) shape->GetTextureRect(leftTop, rightBottom);
          out.BeginArray("texture");
          for (tl_uint32 v : {leftTop & 0xFFFFu, leftTop >> 16, rightBottom & 0xFFFFu, rightBottom >> 16}) {
            out.Integer(nullptr, v);
          }
          out.EndArray();
          out.EndObject();
        }
        out.EndArray();
      }
      if (tickers) {
        // Each scrolling text: its speed, how far it runs past its box, its shift and its
        // scroll offset.
        out.BeginArray("scroll_texts");
        for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
          const auto* text = dynamic_cast<const DmeCtrlScrollText*>(dialog->GetDlgObjAt(i));
          if (!text) continue;
          out.BeginObject(nullptr);
          out.Number("speed", text->m_speed);
          out.Number("overflow", text->GetLastOverflow());
          out.Number("shift", text->GetLastShift());
          out.Number("offset", text->m_offset);
          out.EndObject();
        }
        out.EndArray();
      }
      if (arrows) {
        for (const auto& a : {std::make_pair("left", u"arrow_left"), std::make_pair("right", u"arrow_right")}) {
          const EzMenu::EzMenuDlgObj* arrow = arrows->FindDlgObj(a.second);
          if (arrow) {
            out.Boolean(a.first, arrow->IsVisible());
          } else {
            out.Null(a.first);
          }
        }
      }
      if (ZarnMenuDlgObjScrollMsg* line = guide ? guide->GetTextObject() : help ? help->GetTextObject() : nullptr) {
        out.Text("text", ObjectText(line));
        // How far the line runs past its box and where its scroll stands.
        out.Number("overflow", line->GetLastOverflow());
        out.Number("shift", line->GetLastShift());
        out.Number("offset", line->m_scrollOffset);
      }
      out.EndObject();
    }
  }
  out.EndArray();
}

void WritePlayerRecord(ReportWriter& out) {
  ZarnMenuPcParam& record = GetMenuPcParam();
  out.BeginObject("player_record");
  out.Integer("resets", record.resetCount);
  GameDataMan* data = GameDataMan::GetInstance();
  const PlayerGameData* player = data ? data->GetLocalPlayerGameData() : nullptr;
  if (player && !out.IsLive()) {
    // Filled afresh for the report: not while the run goes on.
    record.Reset();
    record.FillPrev(player, -1.0f);
    out.Integer("hp", static_cast<tl_int32>(record.prevF[ZarnMenuPcParam::kHp]));
    out.Integer("soul", record.prevI[ZarnMenuPcParam::kSoul]);
    out.Integer("def_base", record.prevI[ZarnMenuPcParam::kDefBase]);
    out.Integer("def_base_unequipped", record.defBaseDefault);
    out.Integer("luck", record.prevI[ZarnMenuPcParam::kLuck]);
    out.Integer("consume_magic", record.prevI[ZarnMenuPcParam::kConsumeMagicQuantity]);
    out.Integer("magic_slots", record.prevI[ZarnMenuPcParam::kMagicSlotSize]);
  }
  out.EndObject();
}

void WriteMenu(ReportWriter& out) {
  out.BeginObject("menu");
  WriteClassesMadeByName(out, "made_by_name",
                         {"ZarnMenuDlgListbox", "ZarnMenuDlgButtonGroup", "ZarnMenuDlgObjScrollBar", "ZarnMenuDlgCursor"});
  const MenuMan* menu = MenuMan::GetInstance();
  // The menu request word (menu state 8), 0 included: 0 once the start menu has closed.
  out.Integer("request", menu ? menu->GetState(8) : 0);
  if (!menu) {
    out.Null("states");
  } else {
    out.BeginObject("states");
    out.FieldsComeAndGo();
    for (tl_int32 i = 0; i < MenuMan::kStates; ++i) {
      if (menu->GetState(i) != 0) out.Integer(std::to_string(i).c_str(), menu->GetState(i));
    }
    out.EndObject();
  }
  WriteWidgetDialogs(out);
  // The colours the widgets name by row, as AARRGGBB; null for a row the table lacks.
  out.BeginObject("colours");
  for (tl_int32 row : {kMenuColourCode60, kMenuColourCode65, kMenuColourCode66}) {
    tl_uint32 colour = 0;
    if (MenuColourOfRow(row, colour)) {
      char hex[16];
      std::snprintf(hex, sizeof hex, "%08x", colour);
      out.Text(std::to_string(row).c_str(), hex);
    } else {
      out.Null(std::to_string(row).c_str());
    }
  }
  out.EndObject();
  WritePlayerRecord(out);
  out.EndObject();
}

const bool g_menuReportRegistered = [] {
  AddReportContributor(80, &WriteMenu);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
