// Fuzz harness: arbitrary bytes loaded as the menu layout, and the first two slots of the
// profile summary read from the input's head as a save would give them; every dialog
// record (at most 16) is opened as each profile dialog class (the scene, the list, the
// four-slot selection, the archetype choice), set up, sent the scene's requests, driven
// through a few frames of changing input bits and pointer events, drawn and closed again.
#include <cstdint>
#include <cstring>
#include <initializer_list>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "Source/GameData/ProfileSummary.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Profile/ZarnMenuDlgProfileList.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;

// The single seed byte picks the starting menu states, the dialog answer, the two requests and the
// input bits, so the same bytes drive the same sequence again.
void ExerciseProfile(menufuzz::LayoutBytesSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record,
                     const tl_wchar* className, std::uint8_t seed) {
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  // All four states get the same value from -1 to 10; seed 29 gives 29 % 12 - 1 = 4.
  for (tl_int32 state : {29, 39, 89, 262}) menu->SetState(state, static_cast<tl_int32>(seed % 12) - 1);
  NS_ZARN::GenDlgCtrl::Get().Result_ButtonID = static_cast<tl_int32>(seed % 4) - 1;
  system.OpenDialog(u"P", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"P");
  if (!dialog) return;
  dialog->SetActive(true);
  dialog->SetProperty(1004, VaRerezValue(0));
  // The lowest two bits go to 1016 and the next two to 1017, each 0 to 3: seed 14 (binary 1110)
  // sends 2 and then 3.
  dialog->SetProperty(1016, VaRerezValue(seed & 3));
  dialog->SetProperty(1017, VaRerezValue((seed >> 2) & 3));
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  auto* zarn = dynamic_cast<NS_ZARN::ZarnMenuDialog*>(dialog);
  for (tl_int32 frame = 0; frame < 6; ++frame) {
    std::memset(words, 0, sizeof words);
    // One bit runs through 133 to 155, the other alternates between 42 and 43, all within the 256
    // bits of the eight words. Seed 0 in frame 1 sets bit 140, which is word 4, bit 12.
    for (tl_int32 bit : {133 + (seed + frame * 7) % 23, 42 + frame % 2}) words[bit / 32] |= 1u << (bit % 32);
    if (zarn) {
      NS_ZARN::MenuPointerInfo info;
      info.relative[1] = (frame % 3) * 0.5f;
      info.wheel = frame & 1 ? 1.0f : -1.0f;
      zarn->OnInput(frame * 2 + (seed & 1), 99 + frame, info);
    }
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  // pad and words are locals of this function, so the system must let go of them before it
  // returns.
  system.SetInputPad(nullptr);
  system.CloseDialog(u"P", VaRerezValue(), true);
  system.Update(0.0f);
  // State 17 is not among the states seeded at the start, so a value left by this dialog would
  // otherwise carry over into the next run.
  menu->SetState(17, 0);
}

void RunProfile(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  NS_ZARN::GenDlgCtrl::Get().Init(nullptr);
  NS_ZARN::ProfileSummary summary;
  constexpr std::size_t kEntry = NS_ZARN::ProfileSummaryEntry::kSize;
  // The size test keeps Load inside the input: a slot is read only if its whole entry is there,
  // and an input shorter than one entry leaves both slots unused.
  for (tl_uint32 slot = 0; slot < 2 && size >= (slot + 1) * kEntry; ++slot) {
    summary.GetEntry(slot)->Load(data + slot * kEntry);
    summary.SetSlotUsed(slot);
  }
  NS_ZARN::RegisterProfileSummary(&summary);
  {
    // The inner block destroys the system and the drawing context before the summary is
    // unregistered and the managers are destroyed.
    menufuzz::LayoutBytesSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"f", u"menu:/f.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"f")->GetLayoutData();
      const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        // The buffer holds 256 units with the terminator, so 255 is the longest name opened.
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        for (const tl_wchar* c : {u"ZarnMenuDlgProfileSelect", u"ZarnMenuDlgProfileSelectList",
                                  u"ZarnMenuDlgPlayableSelectProfile", u"ZarnMenuDlgSelectArchitype"}) {
          ExerciseProfile(system, dc, text, c, seed);
        }
      }
    }
    system.Terminate();
  }
  // summary is a local, so its registration has to end before this function does.
  NS_ZARN::RegisterProfileSummary(nullptr);
  NS_ZARN::SetProfileCalledFromSheet(0);
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunProfile(data, size);
  return 0;
}
