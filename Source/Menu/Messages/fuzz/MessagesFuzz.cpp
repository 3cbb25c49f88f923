// Fuzz harness: arbitrary bytes loaded as the menu layout; every dialog record (at most
// 16) is opened as each message dialog class (the talk window and choice menu, the
// briefing, caption, text effect, map name, recall panel, info dialogs and line sets),
// set up with sizes and kinds from the input, fed requests taken from the input (talk
// lines and choices, captions, queued kinds, recall texts, info requests with text lines
// and line records), driven through a few frames of changing input bits and pointer
// events, drawn, and closed again.
#include <cstdint>
#include <cstring>
#include <vector>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Event/TalkLinks.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/Menu/System/fuzz/LayoutBytesSystem.h"

namespace {

using VaRerez::VaRerezValue;

// Turns one byte into menu requests, so a given seed sets up the same state again. Exercise calls
// it before opening a dialog, so the requests are already waiting when the dialog first looks for
// them. Different bits switch separate parts on, and remainders choose counts and numbers.
void FillRequests(NS_ZARN::MenuMan* menu, std::uint8_t seed) {
  NS_ZARN::TalkMenuLink* talk = NS_ZARN::TalkLinks::GetMenu();
  if (talk) {
    talk->ClearTalkList();
    for (tl_int32 i = 0; i < (seed & 7); ++i) talk->AddTalkListEntry(seed + i, (i * seed) % 5);
    if (seed & 8) talk->RequestTalkMessage(seed * 11);
    talk->SetIconEnable(seed & 16);
    talk->OpenTalkMessageBox(seed, -1, 0);
  }
  menu->SetIdPair({(seed & 32) ? seed : -1, static_cast<tl_int16>(static_cast<tl_int16>(seed) - 128), static_cast<tl_uint8>(seed & 1)});
  menu->PushMenuRequest(seed % 19);
  menu->SetMapNameIds(seed * 37 - 200, -1);
  menu->SetRecallText(seed & 1, (seed & 64) ? u"<?x?>#c[ff]" : u"");
  NS_ZARN::MenuInfoData& info = menu->GetInfoData();
  // MenuMan lives through all the Exercise calls of a run, so slot 0 is reset before it is filled
  // again for the next dialog class.
  info.ResetSlot(0);
  NS_ZARN::MenuInfoData::Slot& slot = info.GetSlot(0);
  slot.isUsing = 1;
  slot.useAnyPad = seed & 2;
  slot.systemMsgId = seed;
  slot.title.msgCategory = static_cast<tl_int32>(seed) * 3 - 200;
  if (seed & 4) {
    slot.textLines = new (TLGetDefaultHeap()) NS_ZARN::MenuInfoData::TextVector();
    // The count can be zero while the vector exists: seed 5 has bit 4 set but 5 % 5 is 0, so the
    // slot holds an empty vector, which is a different case from a null pointer.
    for (tl_int32 i = 0; i < seed % 5; ++i) slot.textLines->push_back(TLIO::TLWString(u"line"));
  }
  if (seed & 128) {
    slot.lineRecords = new (TLGetDefaultHeap()) NS_ZARN::MenuInfoData::LineVector();
    NS_ZARN::MenuInfoData::tag_LINE_DATA line;
    // Kind and number of records come from the same remainder. Seed 130 leaves 2, giving two
    // records of kind 1; seed 131 leaves 3, giving three of kind 2; seed 128 leaves an empty
    // vector.
    line.kind = seed % 4 - 1;
    line.msgCategory = seed * 5 - 300;
    line.weight = (seed & 1) ? -1.0f : static_cast<float>(seed) / 3.0f;
    for (tl_int32 i = 0; i < seed % 4; ++i) slot.lineRecords->push_back(line);
  }
  // Runs from -1 to 5, so it passes both ends of the stack's valid range 0..4.
  info.SetCurrentIndex(seed % 7 - 1);
  menu->SelectMapAction();
  // Comes after SelectMapAction because that call sets state 35 itself; here the seed has the last
  // word. Each state gets two neighbouring seed bits, so a value from 0 to 3.
  for (tl_int32 state : {9, 35, 53, 54, 56, 57, 94, 173, 219}) menu->SetState(state, (seed >> (state % 5)) & 3);
}

void Exercise(menufuzz::LayoutBytesSystem& system, NS_ZARN::ZarnMenuDc& dc, const tl_wchar* record,
              const tl_wchar* className, std::uint8_t seed) {
  NS_ZARN::MenuMan* menu = NS_ZARN::MenuMan::GetInstance();
  FillRequests(menu, seed);
  system.OpenDialog(u"M", record, -1, className);
  EzMenu::EzMenuDialog* dialog = system.FindDialog(u"M");
  // Nothing has been attached to the system yet, so leaving here needs no cleanup.
  if (!dialog) return;
  dialog->SetActive(true);
  dialog->SetProperty(3001, VaRerezValue(static_cast<tl_int32>(seed % 3)));
  dialog->SetProperty(3000, VaRerezValue(static_cast<tl_int32>(seed % 6) - 1));
  dialog->SetProperty(1004, VaRerezValue(0));
  dialog->SetProperty(1016, VaRerezValue(static_cast<tl_int32>(seed % 3)));
  dialog->SetProperty(1006, VaRerezValue(0));
  dialog->SetProperty(3007, VaRerezValue(static_cast<tl_int32>(seed % 9) - 2));
  dialog->SetProperty(1009, VaRerezValue(static_cast<tl_int32>(seed % 5) - 1));
  dialog->SetProperty(6500, VaRerezValue(static_cast<float>(seed) - 100.5f));
  tl_uint32 words[8] = {};
  EzMenu::EzMenuInputPad pad;
  // The pad only points at this local array, so the system must let go of it before the function
  // returns.
  pad.buttons = words;
  pad.buttonWordCount = 8;
  system.SetInputPad(&pad);
  auto* zarn = dynamic_cast<NS_ZARN::ZarnMenuDialog*>(dialog);
  for (tl_int32 frame = 0; frame < 6; ++frame) {
    std::memset(words, 0, sizeof words);
    // The first four entries are pressed in each frame, and 154 only when the seed bit for that
    // frame is set. With seed 5, frame 0 holds 135, 142, 151, 0 and 154, while frame 1 holds 134,
    // 143, 150 and 1. The highest bit falls in word 4 of 8.
    for (tl_int32 bit : {134 + (seed + frame) % 2, 142 + frame % 2, 150 + (seed >> frame) % 2, frame % 4, 154}) {
      if ((seed >> (frame % 8)) & 1 || bit != 154) words[bit / 32] |= 1u << (bit % 32);
    }
    if (zarn) {
      NS_ZARN::MenuPointerInfo info;
      // Goes from 0 to 1.25 over the six frames, so the last one lies beyond 1; the wheel runs
      // from -2 to 3.
      info.relative[1] = static_cast<float>(frame) / 4.0f;
      info.wheel = static_cast<float>(frame) - 2.0f;
      zarn->OnInput((seed + frame) % 13, 96 + (seed + frame) % 10, info);
    }
    system.Update(1.0f / 30.0f);
    dialog->Draw(&dc);
    dc.Flush(nullptr);
  }
  dialog->SetProperty(1005, VaRerezValue(static_cast<tl_int32>(seed % 2)));
  system.SetInputPad(nullptr);
  system.CloseDialog(u"M", VaRerezValue(), true);
  // One more pass with no time elapsed follows the close, before the next call opens another class
  // under the same name.
  system.Update(0.0f);
}

void RunMessages(const std::uint8_t* data, std::size_t size) {
  NS_ZARN::SetMenuManLinks(nullptr);
  NS_ZARN::MenuMan::Create();
  // The last byte serves as the seed and also stays part of the layout data; empty input gives
  // seed 0.
  const std::uint8_t seed = size > 0 ? data[size - 1] : 0;
  {
    // The inner block makes the system and the drawing context go away before the managers are
    // destroyed below.
    menufuzz::LayoutBytesSystem system(data, size);
    NS_ZARN::ZarnMenuDc dc(0, 0, 0);
    system.Initialize(nullptr);
    if (system.LoadLayout(u"m", u"menu:/m.drb", u"")) {
      const EzMenu::DynamicUI::MenuLayoutData& d = system.FindLayout(u"m")->GetLayoutData();
      for (tl_uint32 i = 0; i < d.GetDialogCount() && i < 16; ++i) {
        const EzMenu::DynamicUI::MenuLayoutString name = d.GetString(d.GetDialog(i).U32(0));
        tl_wchar text[256];
        // The buffer holds 256 units including the terminator, so 255 is the longest name
        // accepted. A skipped record still counts towards the limit of 16.
        if (name.IsNone() || name.GetLength() >= 256) continue;
        name.CopyTo(text, 256);
        for (const tl_wchar* c :
             {u"ZarnMenuDlgTalk", u"ZarnMenuDlgTalkMsgbox", u"ZarnMenuDlgBriefing", u"ZarnMenuDlgCaption",
              u"ZarnMenuDlgTextEffect", u"ZarnMenuDlgTE_MapName", u"ZarnMenuDlgRecall", u"ZarnMenuDlgInfo",
              u"ZarnMenuDlgSimpleInfo", u"ZarnMenuDlgInfoMultiLine", u"ZarnMenuDlgInfoLineSet",
              u"ZarnMenuDlgInfoTextLine", u"ZarnMenuDlgInfoTextLineWithIcon", u"ZarnMenuDlgInfoTextLineItem"}) {
          Exercise(system, dc, text, c, seed);
        }
      }
    }
    system.Terminate();
  }
  NS_ZARN::DestroyMenuManagers();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  RunMessages(data, size);
  return 0;
}
