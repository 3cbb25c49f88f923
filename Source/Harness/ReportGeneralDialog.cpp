/*
 * Looks up what the menus show and turns it into plain values for the report, through const
 * pointers. A missing or hidden dialog yields null, an empty string or -1, so callers need no
 * checks of their own.
 */
#include "Source/Harness/ReportGeneralDialog.h"

#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/CommonMenuStep.h"

namespace NS_ZARN {

const ZarnMenuDlgGeneral* FindShownGeneralDialog() {
  const CommonMenuStep* common = FindRunningReportStep<CommonMenuStep>();
  // Without a running step the condition fails at once and null is returned.
  for (tl_int32 i = 0; common && i < CommonMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = common->GetSystem(i);
    for (tl_int32 n = 0; system && n < system->CountOpenDialogs(); ++n) {
      // Dialogs of other kinds cast to null and are passed over; the first visible match in system
      // order wins.
      const auto* general = dynamic_cast<const ZarnMenuDlgGeneral*>(system->GetDialogAt(n));
      if (general && general->IsVisible()) return general;
    }
  }
  return nullptr;
}

std::string ReportAscii(const tl_wchar* text) {
  std::string out;
  // Works unit by unit, so u"Aé" gives "A?"; null text gives an empty string.
  for (const tl_wchar* p = text; p && *p; ++p) out += *p < 0x80 ? static_cast<char>(*p) : '?';
  return out;
}

std::string ReportShownRowName(const EzMenu::EzMenuDialog* row) {
  const EzMenu::EzMenuDlgObj* text = row && row->IsVisible() ? row->FindDlgObj(u"text_param_name") : nullptr;
  if (!text) return std::string();
  // Zero-filled, so the name stays empty if GetText writes nothing.
  tl_wchar shown[128] = {};
  text->GetText(shown, 128);
  return ReportAscii(shown);
}

tl_int32 ListCursorRow(const ZarnMenuDlgListbox* list) {
  return list && list->IsVisible() ? list->GetSelectedRow() : -1;
}

// `row` is written as passed, whatever the dialog's visibility.
void WriteDialogCursor(ReportWriter& out, const char* name, const EzMenu::EzMenuDialog* dialog, tl_int32 row) {
  const EzMenu::EzMenuDlgObj* cursor = dialog && dialog->IsVisible() ? dialog->FindDlgObj(u"cursor") : nullptr;
  const EzMenu::EzMenuRect rect = cursor ? cursor->GetRect() : EzMenu::EzMenuRect{};
  out.BeginObject(name);
  out.Integer("row", row);
  out.Boolean("shown", cursor && cursor->IsVisible());
  out.BeginArray("rect");
  // The cast drops fractions towards zero: 12.9 is written as 12.
  for (float v : {rect.left, rect.top, rect.right, rect.bottom}) out.Integer(nullptr, static_cast<long long>(v));
  out.EndArray();
  out.EndObject();
}

void WriteListCursor(ReportWriter& out, const char* name, const ZarnMenuDlgListbox* list) {
  WriteDialogCursor(out, name, list, ListCursorRow(list));
}

}  // namespace NS_ZARN
