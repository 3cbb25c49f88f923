// The online menus' part of the report: the "online_menus" object: the changes of the sub
// menu's state (27), the composition scene (18), the display (31), the rating (51), the
// own-message list (65), the commit states (169, 268) and the sub menu's choice (270), the
// texts the composition previewed, the write request at the end and the player's own
// messages in the database; the sign display (32, its answer 153) and the assessment (33)
// with the texts they showed and the assessments sent; the ranking screen (47), its first
// row's tags and the ranked player the status page showed; and what the online menus'
// links did (Source/Program/GloamwardOnlineMenu.cpp).
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgRanking.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgKick.h"
#include "Source/MenuInGame/Online/ZarnMenuDlgSOSMsgDisplay.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportChanges.h"
#include "Source/Harness/ReportGeneralDialog.h"
#include "Source/Harness/ProgramFigures.h"

namespace NS_ZARN {
namespace onlinemenusreport {
namespace {

ZarnNetBloodMessageDb* MessageDb() {
  ZarnNetManImp* man = ZarnNetManImp::GetInstance();
  return man ? dynamic_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4)) : nullptr;
}


constexpr tl_int32 kWatched[] = {27, 18, 31, 51, 65, 169, 268, 270, 32, 33, 153, 47, 40, 92, 16};
constexpr std::size_t kMaxChanges = 256;
ReportMenuStateTracks g_tracks(kWatched, sizeof kWatched / sizeof kWatched[0], kMaxChanges);
std::vector<std::u16string> g_previews;
// The distinct texts the sign display's and the assessment's objects showed, in order.
struct ShownTexts {
  const tl_wchar* dialog;
  const tl_wchar* object;
  std::vector<std::u16string> seen;
};
ShownTexts g_shown[] = {{u"SosDisp", u"text_param_name", {}},      {u"SosDisp", u"text_question", {}},
                        {u"SosDisp", u"text_param_s", {}},         {u"Assess", u"text_counter", {}},
                        {u"Assess", u"text_00", {}},               {u"Ins_MsgDetail", u"text_param_message", {}}};

// The ranking rows' tags (first row's rank and name, the category) while a ranking
// screen is up.
std::vector<std::u16string> g_rankingTags;

void ObserveRankingTags() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  if (!tags || !GetRankingGlobals().open) return;
  std::u16string line;
  for (tl_int32 slot : {330, 340, 360}) {
    const MsgText t = tags->GetTagText(slot);
    for (tl_size i = 0; i < t.Length() && i < 64; ++i) line += t.At(i);
    line += u"|";
  }
  if ((g_rankingTags.empty() || g_rankingTags.back() != line) && g_rankingTags.size() < kMaxChanges) {
    g_rankingTags.push_back(line);
  }
}

// The revenge request's seconds (tag 324) while its state is up, each value once.
std::vector<std::u16string> g_revengeSeconds;

void ObserveRevengeSeconds() {
  MsgTagManImp* tags = MsgTagManImp::GetInstance();
  const MenuMan* menu = MenuMan::GetInstance();
  if (!tags || !menu || menu->GetState(ZarnMenuDlgRevengeRequest::kState) == 0) return;
  const MsgText t = tags->GetTagText(ZarnMenuDlgRevengeRequest::kSecondsTag);
  std::u16string line;
  for (tl_size i = 0; i < t.Length() && i < 16; ++i) line += t.At(i);
  if ((g_revengeSeconds.empty() || g_revengeSeconds.back() != line) && g_revengeSeconds.size() < kMaxChanges) {
    g_revengeSeconds.push_back(line);
  }
}

// The ranked player the status page computed from last: level and name.
tl_int32 g_rankingDetailLevel = -1;
tl_int32 g_rankingDetailPoints = 0;
std::u16string g_rankingDetailName;

void ObserveRankingDetail() {
  auto* screen = dynamic_cast<ZarnMenuDlgRanking*>(FindInGameMenuDialog(FindRunningInGameMenuStep(), u"Ranking"));
  if (!screen || screen->shownDetail.level < 0) return;
  g_rankingDetailLevel = screen->shownDetail.level;
  g_rankingDetailPoints = screen->shownDetail.points;
  g_rankingDetailName = screen->shownDetail.name;
}

void ObserveShownTexts() {
  ObserveRankingTags();
  ObserveRankingDetail();
  ObserveRevengeSeconds();
  for (ShownTexts& t : g_shown) {
    EzMenu::EzMenuDialog* dialog = FindInGameMenuDialog(FindRunningInGameMenuStep(), t.dialog);
    EzMenu::EzMenuDlgObj* object = dialog ? dialog->FindDlgObj(t.object) : nullptr;
    tl_wchar shown[128] = {};
    if (!object || !object->GetText(shown, 128)) continue;
    if ((t.seen.empty() || t.seen.back() != shown) && t.seen.size() < kMaxChanges) t.seen.emplace_back(shown);
  }
}

void ObserveOnlineMenus(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  ObserveShownTexts();
  g_tracks.Observe(frame, menu);
  if (EzMenu::EzMenuDialog* compose = FindInGameMenuDialog(FindRunningInGameMenuStep(), bloodmsg::kComposeDialog)) {
    EzMenu::EzMenuDlgObj* text = compose->FindDlgObj(u"text_message");
    tl_wchar shown[512] = {};
    if (text && text->GetText(shown, 512) && shown[0] && (g_previews.empty() || g_previews.back() != shown) &&
        g_previews.size() < kMaxChanges) {
      g_previews.emplace_back(shown);
    }
  }
}

// The composition dialog's name in the sample's menu script.
const tl_wchar* const kCompositionDialog = u"DIALOG_\u30E1\u30C3\u30BB\u30FC\u30B8\u8868\u793A\u30C0\u30A4\u30A2\u30ED\u30B0";

void WriteRect(ReportWriter& out, const char* name, const EzMenu::EzMenuDlgObj* object) {
  const EzMenu::EzMenuRect rect = object ? object->GetRect() : EzMenu::EzMenuRect{};
  out.BeginArray(name);
  for (float v : {rect.left, rect.top, rect.right, rect.bottom}) out.Integer(nullptr, static_cast<long long>(v));
  out.EndArray();
}

// A yes/no dialog's two answer cells' rectangles ("cells") and the words shown over them
// ("answers"), empty while the dialog is not shown.
void WriteAnswerCells(ReportWriter& out, const EzMenu::EzMenuDialog* dialog) {
  out.BeginArray("cells");
  for (const tl_wchar* cell : {u"cursor_button0_0", u"cursor_button0_1"}) WriteRect(out, nullptr, dialog ? dialog->FindDlgObj(cell) : nullptr);
  out.EndArray();
  out.BeginArray("answers");
  for (const tl_wchar* word : {u"text_button0_0", u"text_button0_1"}) {
    const EzMenu::EzMenuDlgObj* text = dialog ? dialog->FindDlgObj(word) : nullptr;
    tl_wchar letters[64] = {};
    if (text && text->IsVisible()) text->GetText(letters, 64);
    out.Text(nullptr, ReportAscii(letters));
  }
  out.EndArray();
}

// The sign display as it stands now: its state (32), its cursor on the answer it names
// (row -1 while the display is not shown), the two answer cells' rectangles and the words
// over them, and its placement dialog's frame (shown, rectangle).
void WriteSignDisplay(ReportWriter& out) {
  const MenuMan* menu = MenuMan::GetInstance();
  const InGameMenuStep* step = FindRunningInGameMenuStep();
  const auto* sign = dynamic_cast<const ZarnMenuDlgSOSMsgDisplay*>(FindInGameMenuDialog(step, u"SosDisp"));
  const bool shown = sign && sign->IsVisible();
  out.BeginObject("sign_display");
  out.Integer("state", menu ? menu->GetState(ZarnMenuDlgSOSMsgDisplay::kSignState) : 0);
  WriteDialogCursor(out, "cursor", sign, shown ? sign->cursor : -1);
  WriteAnswerCells(out, shown ? sign : nullptr);
  const EzMenu::EzMenuDialog* placement = FindInGameMenuDialog(step, ZarnMenuDlgSOSMsgDisplay::kSignPlacement);
  const EzMenu::EzMenuDlgObj* frame = placement ? placement->FindDlgObj(u"frame") : nullptr;
  out.BeginObject("frame");
  out.Boolean("shown", placement && placement->IsVisible() && frame && frame->IsVisible());
  WriteRect(out, "rect", frame);
  out.EndObject();
  out.EndObject();
}

// The composition's confirmation as it stands now: whether it shows, its cursor (on the
// answer the composition names, row -1 while hidden), its two answer cells' rectangles and
// the words over them (the nested yes/no dialog "Ins_yesno").
void WriteCompositionConfirmation(ReportWriter& out) {
  const InGameMenuStep* step = FindRunningInGameMenuStep();
  const auto* compose = dynamic_cast<const ZarnMenuDlgBloodMsg*>(FindInGameMenuDialog(step, kCompositionDialog));
  const EzMenu::EzMenuDialog* yesno = FindInGameMenuDialog(step, u"Ins_yesno");
  const bool shown = compose && compose->IsVisible() && compose->confirmVisible && yesno;
  out.BeginObject("confirmation");
  out.Boolean("shown", shown);
  WriteDialogCursor(out, "cursor", yesno, shown ? compose->confirmCursor : -1);
  WriteAnswerCells(out, shown ? yesno : nullptr);
  out.EndObject();
}

// The composition's three lists as they stand now: whether each shows, the rectangle
// round its row cells and its rows' texts (empty while hidden).
void WriteCompositionLists(ReportWriter& out) {
  const InGameMenuStep* step = FindRunningInGameMenuStep();
  const auto* compose = dynamic_cast<const ZarnMenuDlgBloodMsg*>(FindInGameMenuDialog(step, kCompositionDialog));
  out.BeginArray("composition_lists");
  const struct {
    const char* kind;
    const tl_wchar* name;
  } lists[] = {{"templates", bloodmsg::kTemplateListDialog},
                 {"categories", bloodmsg::kCategoryListDialog},
                 {"words", bloodmsg::kWordListDialog}};
  for (const auto& l : lists) {
    const EzMenu::EzMenuDialog* list = FindInGameMenuDialog(step, l.name);
    const bool shown = compose && compose->IsVisible() && list && list->IsVisible();
    out.BeginObject(nullptr);
    out.Text("kind", l.kind);
    out.Boolean("shown", shown);
    EzMenu::EzMenuRect round = {};
    bool any = false;
    std::vector<std::string> rows;
    for (tl_int32 r = 0; shown && r < 16; ++r) {
      tl_wchar name[24];
      TLFormatW(name, 24, u"button%d_0", r);
      const EzMenu::EzMenuDlgObj* row = list->FindDlgObj(name);
      if (!row) continue;
      const EzMenu::EzMenuRect rect = row->GetRect();
      if (!any) round = rect;
      round.left = rect.left < round.left ? rect.left : round.left;
      round.top = rect.top < round.top ? rect.top : round.top;
      round.right = rect.right > round.right ? rect.right : round.right;
      round.bottom = rect.bottom > round.bottom ? rect.bottom : round.bottom;
      any = true;
      tl_wchar letters[128] = {};
      if (row->IsVisible()) row->GetText(letters, 128);
      if (letters[0]) rows.push_back(ReportAscii(letters));
    }
    out.BeginArray("rect");
    for (float v : {round.left, round.top, round.right, round.bottom}) out.Integer(nullptr, static_cast<long long>(v));
    out.EndArray();
    out.BeginArray("rows");
    for (const std::string& row : rows) out.Text(nullptr, row);
    out.EndArray();
    out.EndObject();
  }
  out.EndArray();
}

void Write(ReportWriter& out) {
  out.BeginObject("online_menus");
  WriteSignDisplay(out);
  WriteCompositionConfirmation(out);
  WriteCompositionLists(out);
  g_tracks.Write(out, "changes");
  out.BeginArray("previews");
  for (const std::u16string& p : g_previews) out.WideText(nullptr, p.c_str());
  out.EndArray();
  if (const MenuMan* menu = MenuMan::GetInstance()) {
    const MenuMan::BloodMsgWriteRequest& r = menu->GetBloodMsgWriteRequest();
    out.BeginArray("write_request");
    out.Integer(nullptr, r.templateId);
    out.Integer(nullptr, r.kind);
    out.Integer(nullptr, r.wordId);
    out.EndArray();
  } else {
    out.Null("write_request");
  }
  const ZarnNetBloodMessageDb* db = MessageDb();
  out.Boolean("online", db && db->IsOnline());
  const onlinemenus::OnlineMenuLinkCounts counts = onlinemenus::GetOnlineMenuLinkCounts();
  out.Integer("compositions_opened", counts.openings);
  out.Integer("writers_registered", counts.registrations);
  out.Integer("assessments_sent", counts.assessmentsSent);
  out.Integer("signs_touched", counts.signsTouched);
  out.Integer("kicks", counts.kicks);
  out.Integer("revenge_recorded", counts.revengeRecorded);
  out.Integer("revenge_send_mode", GetRevengeGlobals().sendMode);
  out.BeginArray("revenge_seconds");
  for (const std::u16string& line : g_revengeSeconds) out.WideText(nullptr, line.c_str());
  out.EndArray();
  out.Integer("ranking_details_loaded", counts.detailsLoaded);
  out.Integer("ranking_detail_level", g_rankingDetailLevel);
  out.Integer("ranking_detail_points", g_rankingDetailPoints);
  out.WideText("ranking_detail_name", g_rankingDetailName.c_str());
  out.BeginArray("ranking_tags");
  for (const std::u16string& line : g_rankingTags) out.WideText(nullptr, line.c_str());
  out.EndArray();
  out.BeginObject("shown");
  for (const ShownTexts& t : g_shown) {
    const std::u16string key = std::u16string(t.dialog) + u"." + t.object;
    out.BeginArray(std::string(key.begin(), key.end()).c_str());
    for (const std::u16string& text : t.seen) out.WideText(nullptr, text.c_str());
    out.EndArray();
  }
  out.EndObject();
  std::vector<OwnMessageRecord> own;
  GetOnlineMenuLink().GetOwnMessages(own);
  out.BeginArray("own_messages");
  for (const OwnMessageRecord& o : own) {
    out.BeginArray(nullptr);
    out.Integer(nullptr, o.templateId);
    out.Integer(nullptr, 2);
    out.Integer(nullptr, o.wordId);
    out.EndArray();
  }
  out.EndArray();
  out.EndObject();
}

// After the other parts of its order.
const bool g_reportRegistered = [] {
  AddReportFrameObserver(&ObserveOnlineMenus);
  AddReportContributor(88, 1, &Write);
  return true;
}();

}  // namespace
}  // namespace onlinemenusreport
}  // namespace NS_ZARN
