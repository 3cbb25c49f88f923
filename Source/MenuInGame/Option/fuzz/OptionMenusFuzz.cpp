// Fuzz harness: arbitrary bytes loaded as a menu layout; every dialog record (at most 16)
// is opened as each option dialog class (environment, brightness, sound, key
// configuration, pad mapper, PC display settings), sent the scripts' property events with values from the
// bytes, given menu states, answers, keys held and pad bits from the bytes for a number of
// frames, drawn, and closed again. Nothing is left registered, and the key bindings in the
// game data stay in the settings file's form.
#include <cstdint>
#include <cstring>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/OptionData.h"
#include "Source/MenuInGame/Option/ZarnMenuDlgKeyOption.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;
using FuzzSystem = menufuzz::LayoutBytesSystem;

// Keys held as the bytes say, the window in the foreground most of the time.
struct FuzzKeys : NS_ZARN::KeyCaptureSource {
  bool IsInputEnabled() override { return (next & 0x80) == 0; }
  bool IsKeyDown(tl_int32 key) override { return (next & 0x3F) != 0 && key % 64 == (next & 0x3F); }
  std::uint8_t next = 0;
};
FuzzKeys keys;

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
  static constexpr tl_int32 kEvents[] = {1001, 1004, 1005, 1016, 1017, 2316, 2515, 3006, 3010, 3011, 3012, 3013, 3014};
  static constexpr tl_int32 kStates[] = {8, 17, 19, 59, 66, 75, 81, 136, 172, 176, 177, 213, 300};
  for (tl_int32 frame = 0; frame < 12; ++frame) {
    const std::uint8_t e = bytes.Next();
    dialog->SetProperty(kEvents[e % (sizeof kEvents / sizeof kEvents[0])],
                        VaRerezValue(static_cast<tl_int32>(bytes.Next()) - 128));
    const std::uint8_t s = bytes.Next();
    menu->SetState(kStates[s % (sizeof kStates / sizeof kStates[0])], static_cast<tl_int32>(bytes.Next() % 12) - 1);
    keys.next = bytes.Next();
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
  NS_ZARN::SetKeyCaptureSource(&keys);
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
        for (const tl_wchar* c : {u"ZarnMenuDlgEnvOption", u"ZarnMenuDlgDispOption", u"ZarnMenuDlgSoundOption",
                                  u"ZarnMenuDlgKeyOption", u"ZarnMenuDlgPadMapper", u"ZarnMenuDlgPcOption"}) {
          Exercise(system, dc, text, c, bytes);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::SetKeyCaptureSource(nullptr);
  if (NS_ZARN::PcOptionData* pc = NS_ZARN::GameDataMan::GetInstance()->GetPcOptionData()) {
    for (const NS_ZARN::KeyBinding& b : pc->bindings) {
      NS_ZARN::KeyBinding back{};
      NS_ZARN::KeyBindingFromWord(back, NS_ZARN::KeyBindingToWord(b));
      if (back.virtualKey != b.virtualKey || back.modifiers != (b.modifiers & 0x3F)) __builtin_trap();
    }
  }
  NS_ZARN::GameDataMan::DeleteGameDataMan();
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  Run(data, size);
  return 0;
}
