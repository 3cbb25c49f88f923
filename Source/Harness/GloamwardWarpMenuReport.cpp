// The warp menu's part of the report ("warp_menu"): every change of
// the warp state (menu state 36) with its frame, the frames the list was open, the
// bonfires it listed and the place names its first three name tags showed while it was
// open, the text its label plate showed, the list row its cursor stood on each time it
// changed while the list read the pad and its cursor as it stands, and the journeys
// handed to the event scripts.
// And the contents help's ("contents_help"): the changes of menu state 67, the frames the
// pop-up was open, and what it showed last: its item, text, cursor and pop-up rectangles.
#include <string>
#include <vector>

#include "Source/Event/WarpDestinations.h"
#include "Source/MenuInGame/World/ZarnMenuDlgContentsHelp.h"
#include "Source/MenuInGame/World/ZarnMenuDlgWarp.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuWarp.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/CommonMenuStep.h"
#include "Source/Task/InGameMenuStep.h"
#include "Source/Task/Task.h"
#include "Source/Task/TaskManImp.h"

namespace NS_ZARN {
namespace warpmenureport {
namespace {

constexpr std::size_t kMaxChanges = 64;

struct Change {
  long frame;
  tl_int32 value;
};
std::vector<Change> g_changes;
tl_int32 g_last = 0;
long g_openFirst = -1, g_openLast = -1;
std::vector<tl_int32> g_listed;
std::vector<std::u16string> g_names;
std::u16string g_plateLabel;
// The list row under the cursor while the list reads the pad (-1 before).
ReportChanges<tl_int32, 1> g_cursorRows(256, {-1});

template <class Dialog, class Step>
Dialog* FindStepDialog(const tl_wchar* name) {
  const Step* step = FindRunningReportStep<Step>();
  for (tl_int32 i = 0; step && i < Step::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (auto* d = system ? dynamic_cast<Dialog*>(system->FindDialog(name)) : nullptr) return d;
  }
  return nullptr;
}

// The contents help's part.
std::vector<Change> g_helpChanges;
tl_int32 g_helpLast = 0;
long g_helpFirst = -1, g_helpLastFrame = -1;
tl_int32 g_helpItem = -1;
std::u16string g_helpText;
EzMenu::EzMenuRect g_helpCursor, g_helpPopup;

void ObserveHelp(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  const tl_int32 state = menu ? menu->GetState(ZarnMenuDlgContentsHelp::kState) : 0;
  if (state != g_helpLast && g_helpChanges.size() < kMaxChanges) g_helpChanges.push_back({frame, state});
  g_helpLast = state;
  const ZarnMenuDlgContentsHelp* help = FindStepDialog<ZarnMenuDlgContentsHelp, CommonMenuStep>(u"ContentsHelp");
  if (!help) return;
  if (g_helpFirst < 0) g_helpFirst = frame;
  g_helpLastFrame = frame;
  if (!help->IsVisible()) return;
  g_helpItem = help->currentItem;
  tl_wchar text[256] = {};
  if (help->textObject) help->textObject->GetText(text, 256);
  g_helpText = text;
  if (const EzMenu::EzMenuDlgObj* cursor = help->FindDlgObj(u"cursor")) g_helpCursor = cursor->GetRect();
  if (help->popupObject) g_helpPopup = help->popupObject->GetRect();
}

void WriteRect(ReportWriter& out, const char* key, const EzMenu::EzMenuRect& r) {
  out.BeginArray(key);
  for (float v : {r.left, r.top, r.right, r.bottom}) out.Integer(nullptr, static_cast<long>(v));
  out.EndArray();
}

void WriteContentsHelp(ReportWriter& out) {
  out.BeginObject("contents_help");
  WriteFrameValues(out, "changes", g_helpChanges);
  if (g_helpFirst < 0) {
    out.Null("open");
  } else {
    out.BeginObject("open");
    out.Integer("first", g_helpFirst);
    out.Integer("last", g_helpLastFrame);
    out.EndObject();
  }
  out.Integer("item", g_helpItem);
  out.WideText("text", g_helpText.c_str());
  WriteRect(out, "cursor", g_helpCursor);
  WriteRect(out, "popup", g_helpPopup);
  out.EndObject();
}

ZarnMenuDlgWarp* FindWarpDialog() { return FindStepDialog<ZarnMenuDlgWarp, InGameMenuStep>(u"Warp"); }

void Observe(long frame) {
  ObserveHelp(frame);
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(WarpMenuRecord::kState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
  // The label plate's text while it is open.
  if (const auto* plate = FindStepDialog<ZarnMenuDlgWarpPlate, InGameMenuStep>(u"WarpPlate")) {
    if (const EzMenu::EzMenuDlgObj* label = plate->FindDlgObj(u"block_name")) {
      tl_wchar text[64] = {};
      label->GetText(text, 64);
      g_plateLabel = text;
    }
  }
  const ZarnMenuDlgWarp* warp = FindWarpDialog();
  if (!warp) return;
  if (g_openFirst < 0) g_openFirst = frame;
  g_openLast = frame;
  // The list and its name tags as the player sees them while the list reads the pad.
  if (state != 3 || !warp->IsVisible()) return;
  g_cursorRows.Note(frame, {ListCursorRow(warp)});
  g_listed.clear();
  for (const WarpDestination& d : warp->destinations) g_listed.push_back(d.bonfireId);
  g_names.clear();
  if (const MsgTagManImp* tags = MsgTagManImp::GetInstance()) {
    for (tl_int32 i = 0; i < 3; ++i) {
      tl_wchar text[64] = {};
      tags->GetTagText(ZarnMenuDlgWarp::kFirstNameTag + i).CopyTo(text, 64);
      g_names.push_back(text);
    }
  }
}

void WriteWarpMenu(ReportWriter& out) {
  out.BeginObject("warp_menu");
  WriteFrameValues(out, "changes", g_changes);
  if (g_openFirst < 0) {
    out.Null("open");
  } else {
    out.BeginObject("open");
    out.Integer("first", g_openFirst);
    out.Integer("last", g_openLast);
    out.EndObject();
  }
  out.BeginArray("listed");
  for (tl_int32 b : g_listed) out.Integer(nullptr, b);
  out.EndArray();
  out.BeginArray("names");
  for (const std::u16string& n : g_names) out.WideText(nullptr, n.c_str());
  out.EndArray();
  out.WideText("plate_label", g_plateLabel.c_str());
  g_cursorRows.Write(out, "cursor_rows");
  WriteListCursor(out, "cursor", FindWarpDialog());
  // The destinations unlocked at the end, by table row.
  out.BeginArray("unlocked_rows");
  for (tl_int32 row = 0; row < kWarpDestinationCount; ++row) {
    if (IsWarpDestinationUnlocked(row)) out.Integer(nullptr, row);
  }
  out.EndArray();
  const WarpMenuRecord& record = WarpMenuRecord::Get();
  out.Integer("origin", record.origin);
  out.Integer("requested", record.requested);
  out.BeginArray("handed");
  for (tl_int32 i = 0; i < record.handedCount; ++i) {
    out.BeginObject(nullptr);
    out.Integer("origin", record.handed[i].origin);
    out.Integer("target", record.handed[i].target);
    out.EndObject();
  }
  out.EndArray();
  out.EndObject();
}

const bool g_warpMenuReportRegistered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteWarpMenu);
  AddReportContributor(81, &WriteContentsHelp);
  return true;
}();

}  // namespace
}  // namespace warpmenureport
}  // namespace NS_ZARN
