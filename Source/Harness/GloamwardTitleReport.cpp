// The report's "title" object: the title result, the logo and title dialogs of the title
// menu step as they stand at the end, and what happened on the title road frame by frame
// (the logos opened and done, the title opened, the start press, the cursor's items, the
// decision with the fade it asked for, the result published, the new-game step entered).
#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/Menu/FadeMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgLogo.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/DebugSteps/DbgMenuStep.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleMenuStep.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace {

struct TitleEvent {
  long frame;
  std::string what;
  long long value;
};
std::vector<TitleEvent> g_titleEvents;

struct TitleSeen {
  bool logo = false;
  bool title = false;
  bool started = false;
  tl_int32 cursor = 0;
  tl_int32 fadeState = 0;
  tl_int32 result = 0;
  bool newGame = false;
  tl_int32 dialogType = 0;
  tl_int32 answer = -1;
  bool owner = false;
  float fadeSeconds = -1.0f;
} g_seen;

bool RunsTask(const ::TLRF::TLRuntimeClass* runtimeClass, const Task** found = nullptr) {
  const TaskManImp* tasks = TaskManImp::GetInstance();
  for (tl_int32 line = 0; tasks && line < TaskManImp::kLineCount; ++line) {
    const TaskLine* l = tasks->GetLine(line);
    for (const TaskItem* item = l ? l->GetHead() : nullptr; item; item = item->GetNext()) {
      const Task* task = item->GetTask();
      if (task && !item->IsFinished() && task->GetRuntimeClass() == runtimeClass) {
        if (found) *found = task;
        return true;
      }
    }
  }
  return false;
}

// The dialog of the name among the title menu step's systems.
template <class T>
T* FindTitleDialog(const tl_wchar* name) {
  const Task* task = nullptr;
  if (!RunsTask(TitleMenuStep::GetRuntimeClassStatic(), &task)) return nullptr;
  const auto* step = static_cast<const TitleMenuStep*>(task);
  for (tl_int32 i = 0; i < TitleMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (T* dialog = system ? dynamic_cast<T*>(system->FindDialog(name)) : nullptr) return dialog;
  }
  return nullptr;
}

void Note(long frame, const char* what, long long value) { g_titleEvents.push_back({frame, what, value}); }

void ObserveTitle(long frame) {
  // Told on the output as it happens, for a check that drives the title by what it sees.
  static bool s_titleShown = false;
  const bool titleShown = FindTitleDialog<ZarnMenuDlgTitle>(u"title") != nullptr;
  if (titleShown && !s_titleShown) {
    HarnessSay("gloamward: title open at frame %ld\n", frame);
    HarnessSayFlush();
  }
  s_titleShown = titleShown;
  // The title's keys: held while the flow's network check runs (menu state 172) or a file
  // read failed; a check presses its items once they are read.
  static bool s_keysOpen = false;
  const MenuMan* states = MenuMan::GetInstance();
  const bool keysOpen = titleShown && states && states->GetState(172) == 0 && !GetMenuManLinks().IsFileReadError();
  if (keysOpen != s_keysOpen) {
    HarnessSay("gloamward: title keys %s at frame %ld\n", keysOpen ? "open" : "held", frame);
    HarnessSayFlush();
  }
  s_keysOpen = keysOpen;
  if (g_titleEvents.size() > 400) return;
  const ZarnMenuDlgLogo* logo = FindTitleDialog<ZarnMenuDlgLogo>(u"logo");
  if ((logo != nullptr) != g_seen.logo) Note(frame, logo ? "logo_open" : "logo_closed", 0);
  g_seen.logo = logo != nullptr;
  const ZarnMenuDlgTitle* title = FindTitleDialog<ZarnMenuDlgTitle>(u"title");
  if ((title != nullptr) != g_seen.title) Note(frame, title ? "title_open" : "title_closed", 0);
  g_seen.title = title != nullptr;
  if (title) {
    if (title->started != g_seen.started) Note(frame, "started", title->started);
    if (title->cursor != g_seen.cursor) Note(frame, "cursor", title->cursor);
    if (title->fadeState != g_seen.fadeState) {
      const FadeMan* fades = FadeMan::GetInstance();
      Note(frame, "fade_state", title->fadeState);
      if (title->fadeState == 2 && fades) {
        const FadeColour target = fades->GetLayerTarget(0);
        Note(frame, "fade_remaining_ms", static_cast<long long>(fades->GetRemaining(0) * 1000.0f + 0.5f));
        Note(frame, "fade_target_alpha", static_cast<long long>(target.a * 255.0f + 0.5f));
      }
    }
    g_seen.started = title->started;
    g_seen.cursor = title->cursor;
    g_seen.fadeState = title->fadeState;
  }
  if (GetTitleResult() != g_seen.result) {
    const FadeMan* fades = FadeMan::GetInstance();
    Note(frame, "result", GetTitleResult());
    if (fades) Note(frame, "fade_remaining_ms", static_cast<long long>(fades->GetRemaining(0) * 1000.0f + 0.5f));
  }
  g_seen.result = GetTitleResult();
  // The general dialogs: each request's type and body id, the owner up and gone, the answer.
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 dialogType = menu ? menu->GetState(17) : 0;
  const GenDlgCtrl& request = GenDlgCtrl::Get();
  if (dialogType != g_seen.dialogType) {
    Note(frame, "dialog_type", dialogType);
    if (dialogType >= 1 && dialogType <= 10) Note(frame, "dialog_message", request.UI_MainID);
  }
  g_seen.dialogType = dialogType;
  if (IsGeneralDialogOwnerPresent() != g_seen.owner) Note(frame, g_seen.owner ? "dialog_gone" : "dialog_shown", 0);
  g_seen.owner = IsGeneralDialogOwnerPresent();
  if (request.Result_ButtonID != g_seen.answer) Note(frame, "dialog_answer", request.Result_ButtonID);
  g_seen.answer = request.Result_ButtonID;
  const bool newGame = RunsTask(NewGameStep::GetRuntimeClassStatic());
  if (newGame != g_seen.newGame) Note(frame, newGame ? "new_game_step" : "new_game_step_done", 0);
  g_seen.newGame = newGame;
}

void WriteRect(ReportWriter& out, const char* name, EzMenu::EzMenuDlgObj* object) {
  if (!object) {
    out.Null(name);
    return;
  }
  EzMenu::EzMenuRect r = object->GetRect();
  object->LocalToScreen(r);
  out.BeginArray(name);
  for (float v : {r.left, r.top, r.right, r.bottom}) out.Number(nullptr, v);
  out.EndArray();
}

void WriteTitle(ReportWriter& out) {
  out.BeginObject("title");
  out.Integer("result", GetTitleResult());
  const ZarnMenuDlgTitle* title = FindTitleDialog<ZarnMenuDlgTitle>(u"title");
  if (title) {
    out.BeginObject("dialog");
    out.Boolean("visible", title->IsVisible());
    out.Boolean("started", title->started);
    out.Integer("cursor", title->cursor);
    out.Integer("result", title->result);
    out.Integer("fade_state", title->fadeState);
    out.Boolean("has_saves", title->hasSaves);
    // The items shown, with the texts their shapes hold.
    out.BeginArray("items");
    for (tl_int32 item = 2; item <= 7; ++item) {
      tl_wchar name[16];
      TLFormatW(name, 16, u"button%d_0", item);
      EzMenu::EzMenuDlgObj* button = const_cast<ZarnMenuDlgTitle*>(title)->FindDlgObj(name);
      if (!button || !button->IsVisibleInDialog()) continue;
      tl_wchar text[64] = {};
      button->GetText(text, 64);
      out.BeginObject(nullptr);
      out.Integer("item", item);
      out.Text("text", ReportAscii(text));
      out.EndObject();
    }
    out.EndArray();
    out.EndObject();
  } else {
    out.Null("dialog");
  }
  if (const ZarnMenuDlgGeneral* general = FindShownGeneralDialog()) {
    out.BeginObject("general_dialog");
    out.Text("name", ReportAscii(general->GetName()));
    out.Integer("type", general->type);
    out.Integer("cursor", general->cursorIndex);
    out.Text("body", ReportAscii(general->GetBodyText().c_str()));
    WriteRect(out, "cursor_rect", general->FindDlgObj(u"cursor"));
    // The answer cells the cursor moves onto ("cursor_button0_<n>"), by answer.
    out.BeginArray("button_rects");
    for (const tl_wchar* cell : {u"cursor_button0_0", u"cursor_button0_1"}) {
      WriteRect(out, nullptr, general->FindDlgObj(cell));
    }
    out.EndArray();
    WriteRect(out, "box_rect", general->FindDlgObj(u"R03_bg"));
    out.EndObject();
  } else {
    out.Null("general_dialog");
  }
  out.BeginArray("events");
  for (const TitleEvent& e : g_titleEvents) {
    out.BeginObject(nullptr);
    out.Integer("frame", e.frame);
    out.Text("what", e.what);
    out.Integer("value", e.value);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

// The report's "debug_selection" object: whether the debug selection runs, its cursor and
// the entries it lists (as ASCII, other characters as '?').
void WriteDebugSelection(ReportWriter& out) {
  out.BeginObject("debug_selection");
  const Task* task = nullptr;
  const bool running = RunsTask(DbgMenuStep::GetRuntimeClassStatic(), &task);
  out.Boolean("running", running);
  out.Integer("cursor", running ? static_cast<const DbgMenuStep*>(task)->GetCursor() : -1);
  out.BeginArray("entries");
  for (tl_int32 i = 0; i < DbgMenuStep::GetEntryCount(); ++i) out.Text(nullptr, ReportAscii(DbgMenuStep::GetEntryText(i)));
  out.EndArray();
  out.EndObject();
}

const bool g_titleReportRegistered = [] {
  AddReportContributor(81, &WriteTitle);
  AddReportContributor(81, &WriteDebugSelection);
  AddReportFrameObserver(&ObserveTitle);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
