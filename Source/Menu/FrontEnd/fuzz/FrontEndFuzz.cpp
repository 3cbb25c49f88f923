// Fuzz harness: arbitrary bytes loaded as the menu layout; every dialog record (at most
// 16) is opened as each front-end dialog class (the logo sequence, the titles, the general
// dialog and its owner, the movie display, the progress and loading screens, the terms
// box, the simple shop views), set up with a type and menu states taken from the input,
// driven through a few frames of changing input bits and pointer events, drawn, and
// closed again.
#include <cstdint>
#include <initializer_list>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgGeneral.h"
#include "Source/Menu/FrontEnd/ZarnMenuDlgTitle.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;

using FrontEndFuzzSystem = menufuzz::LayoutBytesSystem;

// Body texts measure 7 units a character and 30 a line, so that long ones stretch the box.
void MeasureBody(tl_int32, const tl_wchar* text, tl_int32, float* width, float* height) {
  float line = 0.0f, widest = 0.0f, lines = 1.0f;
  for (const tl_wchar* p = text; p && *p; ++p) {
    if (*p == u'\n') {
      lines += 1.0f;
      line = 0.0f;
    } else {
      line += 7.0f;
    }
    if (line > widest) widest = line;
  }
  *width = widest;
  *height = lines * 30.0f;
}

void ExerciseFrontEnd(FrontEndFuzzSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record,
                      const tl_wchar* className, std::uint8_t seed) {
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  const tl_int32 type = static_cast<tl_int32>(seed % 13) - 1;
  NS_ZARN::GenDlgCtrl& request = NS_ZARN::GenDlgCtrl::Get();
  request.SetMessage(seed * 131, seed & 3, seed >> 4);
  request.SetTrophyError(seed & 0x21);
  NS_ZARN::GenDlgCtrl::SetNumberRange(seed - 100, seed & 0x40 ? 120 : 0, seed & 0x80 ? 0 : 150);
  NS_ZARN::GenDlgCtrl::SetOwnedByMenu(seed & 1);
  request.RequestDialog(type);
  for (tl_int32 state : {20, 41, 60, 172, 217, 218}) menu->SetState(state, (seed >> (state % 5)) & 1);
  system.OpenDialog(u"F", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"F");
  if (!dialog) return;
  dialog->SetActive(true);
  dialog->SetProperty(1004, VaRerezValue(type));
  for (tl_int32 id : {8010, 8011, 8012, 8013}) dialog->SetProperty(id, VaRerezValue(static_cast<tl_int32>(seed) - 50));
  dialog->SetProperty(1016, VaRerezValue(seed & 1));
  dialog->SetProperty(8015, VaRerezValue());
  dialog->SetProperty(8016, VaRerezValue());
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  auto* zarn = dynamic_cast<NS_ZARN::ZarnMenuDialog*>(dialog);
  for (tl_int32 frame = 0; frame < 5; ++frame) {
    std::memset(words, 0, sizeof words);
    for (tl_int32 bit : {25 + frame, 134 + (seed + frame * 5) % 21}) words[bit / 32] |= 1u << (bit % 32);
    if (zarn) {
      NS_ZARN::MenuPointerInfo info;
      info.repeatAtPress = frame & 1;
      zarn->OnInput(frame * 2 + (seed & 1), type * 10000 + frame - 1, info);
    }
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  system.SetInputPad(nullptr);
  dialog->SetProperty(1005, VaRerezValue());
  system.CloseDialog(u"F", VaRerezValue(), true);
  system.Update(0.0f);
  menu->SetState(17, 0);
}

void RunFrontEnd(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  NS_ZARN::SetGeneralDialogTextMeasurer(&MeasureBody);
  {
    FrontEndFuzzSystem system(data, size);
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
        for (const tl_wchar* c : {u"ZarnMenuDlgLogo", u"ZarnMenuDlgTitle", u"ZarnMenuDlgPlayableTitle",
                                  u"ZarnMenuDlgGeneral", u"ZarnMenuDlgGeneralOwner", u"ZarnMenuDlgMovieDisplay",
                                  u"ZarnMenuDlgProgress", u"ZarnMenuDlgNowLoading", u"ZarnMenuDlgTos",
                                  u"ZarnMenuDlgCustomShopSimple", u"ZarnMenuDlgShopExtList"}) {
          ExerciseFrontEnd(system, dc, text, c, seed);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::SetGeneralDialogTextMeasurer(nullptr);
  NS_ZARN::SetTitleResult(0);
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunFrontEnd(data, size);
  return 0;
}
