// Fuzz harness: arbitrary bytes loaded as a menu layout, beside a placement dialog; every
// dialog record (at most 16) is opened as each frame and in-game menu class (back plate,
// title tab, gesture list, start menu, system menu), sent the script's property events
// with values from the bytes, given menu states and pad bits from the bytes for a number
// of frames, drawn, and closed again. Every menu state stays inside 0..499 (the accessor
// drops the rest) and nothing is left registered.
#include <cstdint>
#include <cstring>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;
using FuzzSystem = menufuzz::LayoutBytesSystem;

struct Bytes {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  std::uint8_t Next() { return size ? data[at++ % size] : 0; }
};

void Exercise(FuzzSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record, const tl_wchar* className,
              Bytes& bytes) {
  system.OpenDialog(u"F", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"F");
  if (!dialog) return;
  dialog->SetActive(true);
  dialog->SetVisible(true);
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  static constexpr tl_int32 kEvents[] = {1001, 1004, 1005, 1016, 1017, 2500, 2501, 2502, 2503, 2504, 3000, 3001, 3003};
  static constexpr tl_int32 kStates[] = {2, 3, 8, 9, 17, 20, 21, 42, 52, 58, 62, 75, 136, 147, 163, 172};
  for (tl_int32 frame = 0; frame < 12; ++frame) {
    const std::uint8_t e = bytes.Next();
    dialog->SetProperty(kEvents[e % (sizeof kEvents / sizeof kEvents[0])],
                        VaRerezValue(static_cast<tl_int32>(bytes.Next()) - 128));
    const std::uint8_t s = bytes.Next();
    menu->SetState(kStates[s % (sizeof kStates / sizeof kStates[0])], static_cast<tl_int32>(bytes.Next() % 12) - 1);
    if (bytes.Next() & 1) menu->RequestCommonTab(bytes.Next() % 60);
    menu->SetBackPlateKeepAlive(bytes.Next() & 1);
    NS_ZARN::GenDlgCtrl::Get().Result_ButtonID = static_cast<tl_int32>(bytes.Next() % 4) - 1;
    std::memset(words, 0, sizeof words);
    for (int k = 0; k < 3; ++k) {
      const tl_int32 bit = 128 + bytes.Next() % 64;
      words[bit / 32] |= 1u << (bit % 32);
    }
    NS_ZARN::MenuPointerInfo info;
    info.relative[1] = static_cast<float>(bytes.Next()) / 255.0f;
    if (auto* zarn = dynamic_cast<NS_ZARN::ZarnMenuDialog*>(dialog)) {
      zarn->OnInput(bytes.Next() % 13, static_cast<tl_int32>(bytes.Next()) + 9999900 * (bytes.Next() & 1), info);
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
  NS_ZARN::GameDataMan::CreateGameDataMan();
  NS_ZARN::GenDlgCtrl::Get().Init(nullptr);
  {
    FuzzSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"f", u"menu:/f.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"f")->GetLayoutData();
      Bytes bytes{data, size};
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        for (const tl_wchar* c : {u"ZarnMenuDlgCommonBackPlate", u"ZarnMenuDlgCommonTab", u"ZarnMenuDlgGestureEdit",
                                  u"ZarnMenuDlgStartTab", u"ZarnMenuDlgSystem"}) {
          Exercise(system, dc, text, c, bytes);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::GameDataMan::DeleteGameDataMan();
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}
