// Not in a unity build: its report's tracks share names with the option menus' report.
// The report's "ingame_menu" object: how the start menu went through the run. Every
// change of the start-menu phase (state 8), the selected tab (75), the system tab's state
// (42), the open flag (125) and the back plate's closing state (62), each with the frame
// it was first seen on; the frames on which the back plate and the start menu's dialogs
// and the system menu were open; and, at the end, the help texts the tab row showed last.

#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/MenuInGame/ZarnMenuDlgStartTab.h"
#include "Source/MenuInGame/ZarnMenuDlgSystem.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {

const InGameMenuStep* FindRunningInGameMenuStep() { return FindRunningReportStep<InGameMenuStep>(); }

EzMenu::EzMenuDialog* FindInGameMenuDialog(const InGameMenuStep* step, const tl_wchar* name) {
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (EzMenu::EzMenuDialog* d = system ? system->FindDialog(name) : nullptr) return d;
  }
  return nullptr;
}

namespace {

constexpr tl_int32 kWatched[] = {8, 75, 42, 125, 62, 23, 228, 21};
constexpr std::size_t kMaxChanges = 256;
ReportMenuStateTracks g_tracks(kWatched, sizeof kWatched / sizeof kWatched[0], kMaxChanges);

struct Span {
  long first = -1;
  long last = -1;
  long frames = 0;
  void See(long frame) {
    if (first < 0) first = frame;
    last = frame;
    ++frames;
  }
};
Span g_plateOpen, g_startTabOpen, g_commonTabOpen, g_systemOpen;
tl_int32 g_lineHelp = -1, g_keyGuide = -1;
// The line help's message while the strip is up (none before the first).
ReportChanges<tl_int32, 1> g_lineHelpChanges(kMaxChanges, {-1});
// The system menu's cursor row while it shows (-1 while it does not).
ReportChanges<tl_int32, 1> g_systemCursorRows(kMaxChanges, {-1});

tl_int32 SystemCursorRow(const ZarnMenuDlgSystem* system) { return system && system->IsVisible() ? system->row : -1; }

tl_int32 HelpIdOf(EzMenu::EzMenuDialog* dialog) {
  auto* text = dialog ? dynamic_cast<ZarnMenuDlgObjScrollMsg*>(dialog->FindDlgObj(u"text_help0")) : nullptr;
  return text ? text->m_messageId : -1;
}

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  g_tracks.Observe(frame, menu);
  const InGameMenuStep* step = FindRunningInGameMenuStep();
  if (FindInGameMenuDialog(step, u"backplate")) g_plateOpen.See(frame);
  if (FindInGameMenuDialog(step, u"StartTab")) g_startTabOpen.See(frame);
  if (FindInGameMenuDialog(step, u"commontab")) g_commonTabOpen.See(frame);
  EzMenu::EzMenuDialog* system = FindInGameMenuDialog(step, u"System");
  if (system) g_systemOpen.See(frame);
  g_systemCursorRows.Note(frame, {SystemCursorRow(dynamic_cast<const ZarnMenuDlgSystem*>(system))});
  if (EzMenu::EzMenuDialog* help = FindInGameMenuDialog(step, ZarnMenuDlgStartTab::kLineHelpDialog)) {
    g_lineHelp = HelpIdOf(help);
    g_lineHelpChanges.Note(frame, {g_lineHelp});
  }
  if (EzMenu::EzMenuDialog* guide = FindInGameMenuDialog(step, ZarnMenuDlgStartTab::kKeyGuideDialog)) g_keyGuide = HelpIdOf(guide);
}

void WriteSpan(ReportWriter& out, const char* key, const Span& span) {
  if (span.first < 0) {
    out.Null(key);
    return;
  }
  out.BeginObject(key);
  out.Integer("first", span.first);
  out.Integer("last", span.last);
  out.Integer("frames", span.frames);
  out.EndObject();
}

void WriteInGameMenu(ReportWriter& out) {
  out.BeginObject("ingame_menu");
  g_tracks.Write(out, "changes");
  WriteSpan(out, "back_plate_open", g_plateOpen);
  WriteSpan(out, "start_tab_open", g_startTabOpen);
  WriteSpan(out, "common_tab_open", g_commonTabOpen);
  WriteSpan(out, "system_menu_open", g_systemOpen);
  const auto* system = dynamic_cast<const ZarnMenuDlgSystem*>(FindInGameMenuDialog(FindRunningInGameMenuStep(), u"System"));
  WriteDialogCursor(out, "system_cursor", system, SystemCursorRow(system));
  g_systemCursorRows.Write(out, "system_cursor_rows");
  out.Integer("line_help", g_lineHelp);
  g_lineHelpChanges.Write(out, "line_help_changes");
  // The texts of those line helps, as the message files give them.
  out.BeginArray("line_help_texts");
  const MsgMan* messages = MsgMan::GetInstance();
  for (std::size_t i = 0; i < g_lineHelpChanges.Count(); ++i) {
    const tl_int32 id = g_lineHelpChanges.RowAt(i)[0];
    tl_wchar text[128] = {};
    if (messages && id >= 0) messages->GetLineHelp(id).CopyTo(text, 128);
    out.BeginArray(nullptr);
    out.Integer(nullptr, g_lineHelpChanges.FrameAt(i));
    out.WideText(nullptr, text);
    out.EndArray();
  }
  out.EndArray();
  out.Integer("key_guide", g_keyGuide);
  // The item discovery tag the menus print (31), as its text.
  if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    tl_wchar text[32] = {};
    tags->GetTagText(31).CopyTo(text, 32);
    out.WideText("discovery_tag", text);
  } else {
    out.Null("discovery_tag");
  }
  out.EndObject();
}

const bool g_inGameMenuReportRegistered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteInGameMenu);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
