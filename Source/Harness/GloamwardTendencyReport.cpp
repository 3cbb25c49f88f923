// The tendency screen's part of the report ("tendency_screen"):
// every change of the screen's state (menu state 22) with its frame, the controller's page
// at the end, and, as last seen while the screen was up, the stone pillar's and the first
// key stone's three layers: whether each is shown and the opacity it draws with.
#include <vector>

#include "Source/MenuInGame/World/ZarnMenuDlgQWC.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Harness/ReportSteps.h"
#include "Source/Task/InGameMenuStep.h"

namespace NS_ZARN {
namespace tendencyscreenreport {
namespace {

constexpr std::size_t kMaxChanges = 64;

struct Change {
  long frame;
  tl_int32 value;
};
std::vector<Change> g_changes;
tl_int32 g_last = 0;
long g_shownFirst = -1;
tl_int32 g_page = -1;

struct Layer {
  bool seen = false, shown = false;
  tl_int32 opacity = -1;
};
Layer g_pillar[3], g_stone[3];

EzMenu::EzMenuDialog* FindDialog(const tl_wchar* name) {
  const InGameMenuStep* step = FindRunningReportStep<InGameMenuStep>();
  for (tl_int32 i = 0; step && i < InGameMenuStep::kSystemCount; ++i) {
    const ZarnMenuSys* system = step->GetSystem(i);
    if (EzMenu::EzMenuDialog* d = system ? system->FindDialog(name) : nullptr) return d;
  }
  return nullptr;
}

void ObserveLayers(const tl_wchar* dialogName, const char16_t* format, Layer (&layers)[3]) {
  EzMenu::EzMenuDialog* dialog = FindDialog(dialogName);
  if (!dialog || !dialog->IsVisible()) return;
  for (tl_int32 layer = 0; layer < 3; ++layer) {
    tl_wchar name[32] = {};
    for (tl_int32 k = 0; format[k] && k < 30; ++k) name[k] = format[k] == u'#' ? static_cast<tl_wchar>(u'0' + layer) : format[k];
    EzMenu::EzMenuDlgObj* o = dialog->FindDlgObj(name);
    if (!o) continue;
    Layer& l = layers[layer];
    l.seen = true;
    l.shown = o->IsVisible();
    // The opacity the element draws an opaque colour with.
    tl_uint32 colour = 0xFFFFFFFFu;
    if (auto* item = dynamic_cast<ZarnMenuDlgObjQWCItemAlpha*>(o)) item->AdjustColour(colour);
    l.opacity = static_cast<tl_int32>(colour >> 24);
  }
}

void Observe(long frame) {
  const MenuMan* menu = MenuMan::GetInstance();
  if (!menu) return;
  const tl_int32 state = menu->GetState(ZarnMenuDlgQWC::kState);
  if (state != g_last && g_changes.size() < kMaxChanges) g_changes.push_back({frame, state});
  g_last = state;
  const auto* controller = dynamic_cast<const ZarnMenuDlgQWC*>(FindDialog(u"QWC"));
  if (!controller) return;
  g_page = controller->page;
  if (state != 1 && state != 2) return;
  if (g_shownFirst < 0) g_shownFirst = frame;
  ObserveLayers(ZarnMenuDlgQWC::kPillarDialog, u"stonepillar#_0_0", g_pillar);
  ObserveLayers(ZarnMenuDlgQWC::kKeyStoneDialog, u"keystone#_0", g_stone);
}

void WriteLayers(ReportWriter& out, const char* key, const Layer (&layers)[3]) {
  out.BeginArray(key);
  for (const Layer& l : layers) {
    if (!l.seen) {
      out.Null(nullptr);
      continue;
    }
    out.BeginObject(nullptr);
    out.Boolean("shown", l.shown);
    out.Integer("opacity", l.opacity);
    out.EndObject();
  }
  out.EndArray();
}

void WriteTendencyScreen(ReportWriter& out) {
  out.BeginObject("tendency_screen");
  WriteFrameValues(out, "changes", g_changes);
  out.Integer("shown_first", g_shownFirst);
  out.Integer("page", g_page);
  WriteLayers(out, "pillar", g_pillar);
  WriteLayers(out, "key_stone", g_stone);
  out.EndObject();
}

const bool g_tendencyScreenReportRegistered = [] {
  AddReportFrameObserver(&Observe);
  AddReportContributor(81, &WriteTendencyScreen);
  return true;
}();

}  // namespace
}  // namespace tendencyscreenreport
}  // namespace NS_ZARN
