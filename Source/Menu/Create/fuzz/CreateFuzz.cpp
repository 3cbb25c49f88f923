// Fuzz harness: arbitrary bytes loaded as the menu layout, with the local player's data
// from the game data; every dialog record (at most 16) is opened as each character-
// creation class (the sheet, the choice list of every kind, the face editor, its preview,
// the part list, the detail editor and its row), set up, sent their properties, driven
// through a few frames of changing input bits and pointer events, drawn and closed again.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/ZarnMenuDialog.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;

// Opens one layout record as one class and drives it for eight frames. All the values come from
// the single seed byte, so an input repeats the same run.
void Exercise(menufuzz::LayoutBytesSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record,
              const tl_wchar* className, std::uint8_t seed) {
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  // Gives -1 to 8, which covers no kind, the seven kinds of the choice list and the values just
  // outside them.
  menu->SetState(91, static_cast<tl_int32>(seed % 10) - 1);
  for (tl_int32 state : {30, 37, 266}) menu->SetState(state, static_cast<tl_int32>((seed >> 3) % 11) - 1);
  menu->SetLastChar(static_cast<tl_uint16>(seed % 3 == 0 ? 13 : 'a' + seed % 26));
  NS_ZARN::GenDlgCtrl::Get().Result_ButtonID = static_cast<tl_int32>(seed % 4) - 1;
  system.OpenDialog(u"C", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"C");
  if (!dialog) return;
  dialog->SetActive(true);
  dialog->SetVisible(true);
  dialog->SetProperty(1004, VaRerezValue(static_cast<tl_int32>(seed % 4)));
  dialog->SetProperty(1016, VaRerezValue(seed & 1));
  dialog->SetProperty(1017, VaRerezValue((seed >> 1) % 6));
  // Gives -1 to 9, one step past both ends of the parts 0 to 8 that the detail editor accepts.
  dialog->SetProperty(4200, VaRerezValue(static_cast<tl_int32>(seed % 11) - 1));
  dialog->SetProperty(4202, VaRerezValue(static_cast<tl_int32>(seed)));
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  auto* zarn = dynamic_cast<NS_ZARN::ZarnMenuDialog*>(dialog);
  for (tl_int32 frame = 0; frame < 8; ++frame) {
    std::memset(words, 0, sizeof words);
    // Sets one bit from 133 to 158, all in word 4. Seed 0 starts with 133, 138 and 143; as 5 and
    // 26 share no factor, the eight frames press eight different bits.
    for (tl_int32 bit : {133 + (seed + frame * 5) % 26}) words[bit / 32] |= 1u << (bit % 32);
    if (zarn) {
      NS_ZARN::MenuPointerInfo info;
      info.relative[0] = (frame % 3) * 0.5f;
      const tl_int32 keys[] = {0, 9, 100 + frame, 200 + frame, 300 + frame, 400 + frame, 500 + frame, 1000 + frame,
                               99999997, 99999998, 99999999};
      // The event runs through 2, 3, 6 and 7 twice, while the key moves one place along the eleven
      // entries per frame, starting from the seed.
      zarn->OnInput(2 + (frame % 4) * 2 - (frame & 1), keys[(seed + frame) % 11], info);
    }
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  // The pad and its words are locals of this function, so the system must let go of them before it
  // returns.
  system.SetInputPad(nullptr);
  system.CloseDialog(u"C", VaRerezValue(), true);
  // A zero-time update follows the close before the next class opens a dialog under the same name.
  system.Update(0.0f);
  menu->SetState(17, 0);
}

// Builds the managers anew for each input and takes them down again. The inner scope ends the menu
// system and its dialogs before the game data and menu managers they use are deleted.
void Run(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  NS_ZARN::GenDlgCtrl::Get().Init(nullptr);
  NS_ZARN::GameDataMan::CreateGameDataMan();
  {
    menufuzz::LayoutBytesSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"f", u"menu:/f.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"f")->GetLayoutData();
      // The last byte serves both as part of the layout and as the seed; empty input uses 0.
      const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        // A name of 256 characters or more would leave no room for the terminator in the buffer,
        // so its record is skipped.
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        for (const tl_wchar* c : {u"ZarnMenuDlgCharacterSeat", u"ZarnMenuDlgSelectSeat", u"ZarnMenuDlgFaceEdit",
                                  u"ZarnMenuDlgFaceEditPreview", u"ZarnMenuDlgFaceEditDetailList",
                                  u"ZarnMenuDlgFaceEditSetDetail", u"ZarnMenuDlgObjFaceEditListItem",
                                  u"ZarnMenuDlgFaceEditSetHairDetail"}) {
          // At most 16 records times 8 classes, so 128 openings bound the work of one input.
          Exercise(system, dc, text, c, seed);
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
