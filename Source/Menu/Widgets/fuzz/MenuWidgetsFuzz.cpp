// Fuzz harness: arbitrary bytes loaded as a menu layout; every dialog record (at most
// 16) is opened as each widget dialog class (list box, cursors, button group, yes/no box,
// slider, arrows, text strips, tab, icon), given its grid, list, slider and arrow
// properties and its objects theirs, a cursor attached to its object "cursor", moved and
// paged under changing input bits and drawn for a few frames, and closed again. The
// objects the layout names by widget class are made, updated and drawn with it (texts
// measured by their length, so that long ones scroll).
#include <cstdint>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"
#include "Source/Menu/Widgets/ZarnMenuDlgButtonGroup.h"
#include "Source/Menu/Widgets/ZarnMenuDlgKeyGuide.h"
#include "Source/Menu/Widgets/ZarnMenuDlgCursor.h"
#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace {

using VaRerez::VaRerezValue;

using FuzzSystem = menufuzz::LayoutBytesSystem;

// Texts measure 7 units a character, so that long ones scroll.
float MeasureByLength(tl_int32, const tl_wchar* text, tl_int32) {
  float w = 0.0f;
  for (const tl_wchar* p = text; p && *p; ++p) w += 7.0f;
  return w;
}

void Exercise(FuzzSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record, const tl_wchar* className,
              std::uint8_t seed) {
  system.OpenDialog(u"F", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"F");
  if (!dialog) return;
  dialog->SetActive(true);
  const tl_int32 a = seed & 7;
  const tl_int32 b = (seed >> 3) & 7;
  for (tl_int32 id : {3000, 3001, 3004, 3005, 8073}) dialog->SetProperty(id, VaRerezValue(id & 1 ? a : b));
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  for (tl_int32 state : {78, 79, 98}) menu->SetState(state, (seed & 1) ? 41000 : 0);
  for (tl_uint32 i = 0; i < dialog->GetDlgObjCount(); ++i) {
    EzMenu::EzMenuDlgObj* object = dialog->GetDlgObjAt(i);
    for (tl_int32 id : {2000, 2001, 2005, 2009, 4000, 4001, 4002, 5000, 6000, 6001, 7110, 7120}) {
      object->SetProperty(id, VaRerezValue(static_cast<float>(seed % 7) / 3.0f));
    }
  }
  dialog->SetProperty(8072, VaRerezValue(static_cast<tl_int32>(seed) - 100));
  dialog->SetProperty(7110, VaRerezValue(a));
  dialog->SetProperty(3003, VaRerezValue(a * b + (seed >> 6)));
  dialog->SetProperty(3006, VaRerezValue(seed));
  dialog->SetProperty(1004, VaRerezValue());
  // A comparison panel's numbers: its rows (when the layout made any) get their values.
  for (tl_int32 id : {5001, 5000, 2455, 5003, 5005}) dialog->SetProperty(id, VaRerezValue(seed * 1000 + id % 7));
  NS_ZARN::AttachCursorDialog(u"cursor", &system, dialog);
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  for (tl_int32 frame = 0; frame < 4; ++frame) {
    std::memset(words, 0, sizeof words);
    const tl_int32 bit = 134 + (seed + frame * 5) % 18;
    words[bit / 32] |= 1u << (bit % 32);
    dialog->SetProperty(8060 + frame % 3, VaRerezValue());
    if (auto* list = dynamic_cast<NS_ZARN::ZarnMenuDlgListbox*>(dialog)) {
      list->MoveCursor(frame & 1, frame & 2);
      list->ScrollPage(seed, frame & 1);
      list->PlaceCursor();
    }
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  system.SetInputPad(nullptr);
  system.CloseDialog(u"F", VaRerezValue(), true);
  system.Update(0.0f);
}

void Run(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  NS_ZARN::SetMenuTextMeasurer(&MeasureByLength);
  {
    FuzzSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"f", u"menu:/f.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"f")->GetLayoutData();
      const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        for (const tl_wchar* c : {u"ZarnMenuDlgListbox", u"ZarnMenuDlgCursor", u"ZarnMenuDlgCursorGroup",
                                  u"ZarnMenuDlgButtonGroup", u"ZarnMenuDlgYesNoMsgbox", u"ZarnMenuDlgSlider",
                                  u"ZarnMenuDlgArrowShow", u"ZarnMenuDlgArrowAnim", u"ZarnMenuDlgKeyGuide",
                                  u"ZarnMenuDlgOneLineHelp", u"ZarnMenuDlgTab", u"ZarnMenuDlgIcon",
                                  u"ZarnMenuDlgEquipListSimCustomPro"}) {
          Exercise(system, dc, text, c, seed);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::SetMenuTextMeasurer(nullptr);
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}
