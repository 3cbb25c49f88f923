/*
 * Repeats the F22 animation while a recall channel has text, giving RecallTexts one Update per
 * finished pass. Each visible frame first writes the panels from shown and the channels' head
 * texts, then steps animState from 0 through 2 to 4 and back to 0. Since the panels are written
 * before the step, a change in shown reaches the screen one frame later.
 */
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Menu/MenuClassTable.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuRecallTexts.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/Messages/ZarnMenuDlgMessages.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS(ZarnMenuDlgRecall, ZarnMenuDialog);

::TLRF::TLRuntimeClass* ZarnMenuDlgRecall::GetRuntimeClassStatic() { return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgRecall>(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgRecall::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace {

struct RecallPanel {
  const tl_wchar* panel;
  const tl_wchar* text;
};
// Indexed by channel number, so the row order must match the channels: channel 0 fills the first
// panel, channel 1 the second.
const RecallPanel kPanels[RecallTexts::kChannels] = {{u"F22_SOSrecall", u"text_SOSrecall"},
                                                     {u"F22_intrusion", u"text_intrusion"}};

}  // namespace

ZarnMenuDlgRecall::ZarnMenuDlgRecall() {
  MenuMan* menu = MenuMan::GetInstance();
  DbgMenuStaticLabelNode* root = menu ? menu->GetDebugNode() : nullptr;
  if (!root) return;
  debugPage = AddDbgMenuStaticLabelNode(root, u"ZarnMenuDlgRecall");
  AddDbgMenuTweaker<tl_int32>(debugPage, &maxDisplayCount, u"Max Anim Cnt : %d", 0, 10, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(debugPage, &animState, u"Anim State : %d", -1, 10, 1, 0, 1.0f);
}

// The tweakers hold the addresses of this dialog's members, so the page must not outlive it.
ZarnMenuDlgRecall::~ZarnMenuDlgRecall() { DbgMenuRemoveOwned(debugPage); }

void ZarnMenuDlgRecall::Update(float dt) {
  MenuMan* menu = MenuMan::GetInstance();
  RecallTexts* recall = menu ? menu->GetRecallTexts() : nullptr;
  // Notices pushed while the panel cannot show are dropped.
  if (!IsVisible()) {
    // The return comes before the state step, so animState and shown keep their values while the
    // panel is hidden.
    if (recall) recall->ClearAll();
    return;
  }
  ZarnMenuDialog::Update(dt);
  for (tl_int32 i = 0; i < RecallTexts::kChannels; ++i) {
    EzMenu::EzMenuDlgObj* panel = FindDlgObj(kPanels[i].panel);
    if (!panel) continue;
    panel->SetVisible(shown[i] != 0);
    EzMenu::EzMenuDialog* nested = panel->GetNestedDialog();
    EzMenu::EzMenuDlgObj* text = nested ? nested->FindDlgObj(kPanels[i].text) : nullptr;
    const RecallChannel* channel = recall ? recall->GetChannel(i) : nullptr;
    // The notices carry other players' names: shown as literal text, no tag expands.
    if (text && channel) {
      TLString literal;
      AppendLiteralMenuText(literal, channel->texts[channel->head].c_str());
      text->SetText(literal.c_str());
    }
  }
  auto refreshShown = [&] {
    for (tl_int32 i = 0; i < RecallTexts::kChannels; ++i) shown[i] = recall && !recall->IsChannelEmpty(i) ? 1 : 0;
  };
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  // Sampled before the switch, so a pass started below is first judged on the next frame.
  const bool playing = IsAnimationPlaying(0);
  switch (animState) {
    case 0:
      if (system) system->PlayDialogAnimation(GetName(), u"F22", 1.0f, 0);
      refreshShown();
      animState = 2;
      break;
    case 2:
      if (playing) break;
      // One display done: the recall channels advance by one display.
      if (recall) recall->Update(maxDisplayCount);
      refreshShown();
      // One channel with text is enough for another pass; the empty one is hidden through its
      // shown flag.
      if (!shown[0] && !shown[1]) {
        animState = 4;
      } else if (system) {
        system->PlayDialogAnimation(GetName(), u"F22", 1.0f, 0);
      }
      break;
    case 4:
      if (playing) break;
      // State 54 stays set until nothing plays; going back to 0 then makes the next visible frame
      // start F22 afresh.
      if (menu) menu->SetState(54, 0);
      refreshShown();
      animState = 0;
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
