// The report's "title" object: the title result, the logo and title dialogs of the title
// menu step as they stand at the end, and what happened on the title road frame by frame
// (the logos opened and done, the title opened, the start press, the cursor's items, the
// decision with the fade it asked for, the result published, the new-game step entered).
#include <string>
#include <vector>

#include "Source/Menu/FadeMan.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgLogo.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Sys/ProgramReport.h"
#include "Source/Task/NewGameStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/TitleMenuStep.h"

namespace NS_ZARN {
namespace {

// One line of the timeline. The meaning of value depends on what: 0 for openings and closings, the
// new number for state changes, milliseconds or a 0 to 255 alpha for fades.
struct TitleEvent {
  long frame;
  std::string what;
  long long value;
};
std::vector<TitleEvent> g_titleEvents;

// What the previous observed frame showed. A change is noted only against these values, so a state
// that already differs from the defaults on the first frame is noted then.
struct TitleSeen {
  bool logo = false;
  bool title = false;
  bool started = false;
  tl_int32 cursor = 0;
  tl_int32 fadeState = 0;
  tl_int32 result = 0;
  bool newGame = false;
  float fadeSeconds = -1.0f;
} g_seen;

// Searches every task line for an unfinished task whose runtime class is exactly the given one; a
// derived class does not match. found is written only on success, so the caller must initialise
// it.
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
  // The cast holds because RunsTask matched the exact runtime class.
  const auto* step = static_cast<const TitleMenuStep*>(task);
  for (tl_int32 i = 0; i < TitleMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    // A dialog of this name but another type counts as not found here, and the search goes on with
    // the next system.
    if (T* dialog = system ? dynamic_cast<T*>(system->FindDialog(name)) : nullptr) return dialog;
  }
  return nullptr;
}

void Note(long frame, const char* what, long long value) { g_titleEvents.push_back({frame, what, value}); }

void ObserveTitle(long frame) {
  // Tested once per frame, before anything is noted: a frame that starts with 200 events still
  // adds all of its own, and from 201 on neither the events nor g_seen change again.
  if (g_titleEvents.size() > 200) return;
  const ZarnMenuDlgLogo* logo = FindTitleDialog<ZarnMenuDlgLogo>(u"logo");
  if ((logo != nullptr) != g_seen.logo) Note(frame, logo ? "logo_open" : "logo_closed", 0);
  g_seen.logo = logo != nullptr;
  const ZarnMenuDlgTitle* title = FindTitleDialog<ZarnMenuDlgTitle>(u"title");
  if ((title != nullptr) != g_seen.title) Note(frame, title ? "title_open" : "title_closed", 0);
  g_seen.title = title != nullptr;
  // While the title is closed its last cursor, start and fade values stay in g_seen, so a reopened
  // dialog is compared with those of the earlier one.
  if (title) {
    if (title->started != g_seen.started) Note(frame, "started", title->started);
    if (title->cursor != g_seen.cursor) Note(frame, "cursor", title->cursor);
    if (title->fadeState != g_seen.fadeState) {
      const FadeMan* fades = FadeMan::GetInstance();
      Note(frame, "fade_state", title->fadeState);
      // The fade details are noted only on the frame the state becomes 2, since the remaining time
      // shrinks afterwards.
      if (title->fadeState == 2 && fades) {
        const FadeColour target = fades->GetLayerTarget(0);
        // Adding 0.5 before the cast rounds to the nearest whole number: 0.0166 s gives 17.1 and
        // is stored as 17.
        Note(frame, "fade_remaining_ms", static_cast<long long>(fades->GetRemaining(0) * 1000.0f + 0.5f));
        // The same rounding turns an alpha of 0.5 into 128 and 1.0 into 255.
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
  const bool newGame = RunsTask(NewGameStep::GetRuntimeClassStatic());
  if (newGame != g_seen.newGame) Note(frame, newGame ? "new_game_step" : "new_game_step_done", 0);
  g_seen.newGame = newGame;
}

// The dialog is looked up anew when the report is written, so it is null if the title has closed
// by then, while the events still tell what it did.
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
    out.EndObject();
  } else {
    out.Null("dialog");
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

// Initialising this constant runs the lambda once at static initialisation, which registers both
// functions; the returned true only gives the constant a value.
const bool g_titleReportRegistered = [] {
  AddReportContributor(81, &WriteTitle);
  AddReportFrameObserver(&ObserveTitle);
  return true;
}();

}  // namespace
}  // namespace NS_ZARN
