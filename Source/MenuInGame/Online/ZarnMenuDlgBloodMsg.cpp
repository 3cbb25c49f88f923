/*
 * Runs the menu that composes a written message: a dialog with preview and yes/no confirmation,
 * and three lists for template, word category and word. The scene state sets the path: opening
 * leads to the template list, a template with an insertion mark goes on through category and word,
 * one without goes straight to the confirmation, and yes ends in the finished scene. The lists put
 * their choices in shared menu states, from which the dialog builds the preview and the write
 * request. Right clicks go from the dialog to a list through one shared cancel target.
 */
#include "Source/MenuInGame/Online/ZarnMenuDlgBloodMsg.h"

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/MenuInGame/Equip/EquipMenuData.h"
#include "Source/MenuInGame/InGameMenuClassTable.h"
#include "Source/MenuInGame/InGameMenuStates.h"
#include "Source/MenuInGame/Online/BloodMsgGrammar.h"
#include "Source/MenuInGame/Online/OnlineMenuLink.h"
#include "Source/MenuInGame/Online/OnlineMenuObjects.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Menu/MenuManLinks.h"
#include "Source/Menu/MenuTextHelpers.h"
#include "Source/Menu/System/ZarnMenuSys.h"
#include "Source/Menu/Widgets/MenuPanelHelpers.h"
#include "Source/Res/MsgTag/MsgTagMan.h"

namespace NS_ZARN {

ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsg, ZarnMenuDialog);
ZARN_REGISTER_MENU_CLASS_FROM(kInGameMenuClassTable, ZarnMenuDlgBloodMsgList, ZarnMenuDlgListbox);

::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsg::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgBloodMsg>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsg::GetRuntimeClass() const { return GetRuntimeClassStatic(); }
::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsgList::GetRuntimeClassStatic() {
  return ::TLRF::TLGetRuntimeClassOf<ZarnMenuDlgBloodMsgList>();
}
::TLRF::TLRuntimeClass* ZarnMenuDlgBloodMsgList::GetRuntimeClass() const { return GetRuntimeClassStatic(); }

namespace bloodmsg {
const tl_wchar* const kComposeDialog = u"DIALOG_メッセージ表示ダイアログ";
const tl_wchar* const kCategoryListDialog = u"DIALOG_メッセージカテゴリダイアログ";
const tl_wchar* const kTemplateListDialog = u"DIALOG_メッセージ本文ダイアログ";
const tl_wchar* const kWordListDialog = u"DIALOG_メッセージ挿入文ダイアログ";
const tl_wchar* const kFrameDialog = u"DIALOG_T04配置ダイアログ";

// A one-entry mailbox for right clicks: the composition dialog writes the kind of the list that
// should cancel, and that list takes it in Update() and puts back -1, no request.
tl_int32& ComposeListCancelTarget() {
  static tl_int32 target = -1;
  return target;
}
}  // namespace bloodmsg

namespace {

using namespace ingame;
using namespace onlinemenu;
using namespace bloodmsg;

ZarnMenuDlgBloodMsg* FindComposeDialog(EzMenu::EzMenuDialog* from) {
  EzMenu::detail::EzMenuSystemImpl* system = from ? from->GetMenuSystem() : nullptr;
  return system ? dynamic_cast<ZarnMenuDlgBloodMsg*>(system->FindDialog(kComposeDialog)) : nullptr;
}

const tl_wchar* ListDialogName(tl_int32 kind) {
  switch (kind) {
    case kListCategory:
      return kCategoryListDialog;
    case kListTemplate:
      return kTemplateListDialog;
    case kListWord:
      return kWordListDialog;
    default:
      return nullptr;
  }
}

// The preview and the list rows share this one tag slot, so whoever needs a certain text in it
// sets it just before expanding.
void SetWordTag(tl_int32 id) {
  if (MsgTagManImp* tags = MsgTagManImp::GetInstance()) tags->SetTagText(kBloodMsgWordTag, BloodMsgText(id));
}

}  // namespace

// Only starts the opening; the template scene follows once the opening animation has ended. The
// registration's result is not read, so the menu opens even when no writer was registered.
void OpenBloodMsgCompose() {
  SetState(kSceneState, kSceneOpening);
  if (State(kMenuStateGeneralDialog) != 0 || GetMenuManLinks().IsGeneralOwnerOpen()) SetState(kMenuStateForceClose, 1);
  GetOnlineMenuLink().RegisterBloodMessageWriter();
}

void CloseBloodMsgCompose() {
  if (State(kSceneState) != 0) SetState(kSceneState, 0);
}

void ClearBloodMsgSelection() {
  SetState(kCategoryState, 0);
  SetState(kTemplateState, 0);
  SetState(kWordState, 0);
}

// ---- the composition dialog ------------------------------------------------------------

ZarnMenuDlgBloodMsg::ZarnMenuDlgBloodMsg() {
  currentScene = previousScene = State(kSceneState);
  if (const MenuMan* menu = Menu()) BuildDebugPage(menu->GetDebugNode());
}

ZarnMenuDlgBloodMsg::~ZarnMenuDlgBloodMsg() {
  // The entries added in Update() name this dialog as their receiver, so they must go before it
  // does.
  if (auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem())) zarn->ClearLayoutCheckEntries();
  DbgMenuRemoveOwned(debugNode);
}

void ZarnMenuDlgBloodMsg::BuildDebugPage(DbgMenuNode* parent) {
  MenuMan* menu = Menu();
  if (!parent || debugNode || !menu) return;
  debugNode = AddDbgMenuStaticLabelNode(parent, u"ZarnMenuDlgBloodMsg|血文字作成メニュー");
  if (!debugNode) return;
  static constexpr struct {
    tl_int32 state;
    const tl_wchar* label;
  } kItems[6] = {{kSceneState, u"Scene_BloodMsg:%d"},
                 {kCategoryState, u"BloodMsg_Selected_CategoryId:%d"},
                 {kTemplateState, u"BloodMsg_Selected_MainMsgId:%d"},
                 {kWordState, u"BloodMsg_Selected_InsertMsgId:%d"},
                 {164, u"BloodMsg_DecideDlg_InputEnable:%d"},
                 {165, u"BloodMsg_DecideDlg_Visible:%d"}};
  for (const auto& item : kItems) {
    if (tl_int32* word = menu->GetStateAddress(item.state)) {
      AddDbgMenuTweaker<tl_int32>(debugNode, word, item.label, -1, 99999999, 1, 0, 1.0f);
    }
  }
}

void ZarnMenuDlgBloodMsg::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDialog::SetProperty(id, value);
  switch (id) {
    // Starts a fresh composition: -1 marks nothing chosen, and the request and both committed
    // flags are reset so that an earlier message does not count as decided.
    case 1004: {
      SetState(kCategoryState, -1);
      SetState(kTemplateState, -1);
      SetState(kWordState, -1);
      if (MenuMan* menu = Menu()) menu->GetBloodMsgWriteRequest() = MenuMan::BloodMsgWriteRequest{0, 2, 0};
      SetState(kCommittedState, 0);
      SetState(kCommittedHereState, 0);
      break;
    }
    case 1005:
      ClearBloodMsgSelection();
      break;
    case 1016: {
      // Value 0 requests the opening animation (1), value 1 the closing one (2);
      // UpdateOpenCloseAnimation() carries it out.
      const tl_int32 v = MenuPropertyInt(value);
      if (v == 0) animationRequested = 1;
      if (v == 1) animationRequested = 2;
      break;
    }
    case 1017:
      if (MenuPropertyInt(value) == 0) confirmVisible = 1;
      break;
    default:
      break;
  }
}

// Mirrors the way the lists reach the confirmation: a template with an insertion mark came through
// the word scene, one without came straight from the template scene.
tl_int32 ZarnMenuDlgBloodMsg::SceneBeforeConfirm() {
  return BloodMsgTemplateOffset(State(kTemplateState)) != -1 ? kSceneWord : kSceneTemplate;
}

void ZarnMenuDlgBloodMsg::Update(float dt) {
  // Sampled before the visibility test, so both values keep following the scene while the dialog
  // is hidden.
  previousScene = currentScene;
  currentScene = State(kSceneState);
  if (!IsVisible()) return;
  HandleInput();
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!setupDone) {
    setupDone = 1;
    auto* zarn = dynamic_cast<ZarnMenuSys*>(system);
    EzMenu::EzMenuDialog* yesno = system ? system->FindDialog(u"Ins_yesno") : nullptr;
    if (zarn && yesno) {
      // Pointer key 1 is yes and key 0 is no, the reverse of confirmCursor, where 0 is yes;
      // OnInput() translates between them.
      if (EzMenu::EzMenuDlgObj* o = yesno->FindDlgObj(u"cursor_button0_0")) zarn->AddLayoutCheckEntry(o, this, 1, 0.0f, 0.0f);
      if (EzMenu::EzMenuDlgObj* o = yesno->FindDlgObj(u"cursor_button0_1")) zarn->AddLayoutCheckEntry(o, this, 0, 0.0f, 0.0f);
    }
    AddMenuDialogEntry(this, kDialogKey);
  }
  ShowObject(this, u"list_category", categoryListShown != 0);
  ShowObject(this, u"list_main", true);
  ShowObject(this, u"list_insert", wordListShown != 0);
  ShowObject(this, u"yesno", confirmVisible != 0);
  UpdatePreview();
  if (system) {
    tl_wchar cell[32];
    TLFormatW(cell, 32, u"cursor_button%d_%d", 0, confirmCursor);
    system->CopyDlgObjRect(u"Ins_yesno", u"cursor", cell);
  }
  UpdateOpenCloseAnimation();
  SetKeyGuideMsgTags(44000);
  ZarnMenuDialog::Update(dt);
}

// The word tag must be set before ExpandBloodMsgText(), which takes it as it stands. Before the
// word scene the tag is left alone, so the preview shows what was put there last, such as a list
// row's placeholder. The scene test is a range, so the values from kSceneWord to kSceneFinished
// must stay in order.
void ZarnMenuDlgBloodMsg::UpdatePreview() {
  const tl_int32 templateId = State(kTemplateState);
  if (templateId == -1) {
    SetObjectText(this, u"text_message", u"");
    return;
  }
  const tl_int32 scene = State(kSceneState);
  if (BloodMsgTemplateOffset(templateId) != -1 && scene >= kSceneWord && scene <= kSceneFinished &&
      State(kWordState) != -1 && State(kCategoryState) != -1) {
    SetWordTag(State(kWordState));
  }
  const TLString text = ExpandBloodMsgText(templateId);
  SetObjectText(this, u"text_message", text.c_str());
}

void ZarnMenuDlgBloodMsg::HandleInput() {
  const bool right = TestInputBit(145) || TestInputBit(136);
  if (!right) {
    if ((TestInputBit(144) || TestInputBit(137)) && confirmVisible) {
      SetConfirmCursor(true);
    } else if (TestInputBit(150)) {
      Decide();
    } else if (TestInputBit(151)) {
      Back();
    } else if (TestInputBit(154)) {
      Sound(100);
      CloseBloodMsgCompose();
    }
  } else if (confirmVisible) {
    SetConfirmCursor(false);
  }
}

void ZarnMenuDlgBloodMsg::SetConfirmCursor(bool yes) {
  const tl_int32 to = yes ? 0 : 1;
  if (to == confirmCursor) return;
  confirmCursor = to;
  Sound(0);
}

// The confirmation is hidden first on both paths, so a second call in the same step does nothing.
// No returns to the scene before it; yes fills the write request and finishes.
void ZarnMenuDlgBloodMsg::Decide() {
  if (!confirmVisible) return;
  confirmVisible = 0;
  if (confirmCursor == 1) {
    SetState(kSceneState, SceneBeforeConfirm());
    Sound(100);
    return;
  }
  const tl_int32 templateId = State(kTemplateState);
  const tl_int32 offset = BloodMsgTemplateOffset(templateId);
  // The stored word leaves out the template's offset: word 31205 under an offset of 200 is stored
  // as 31005. The subtraction is done in 64 bits so that it cannot overflow.
  const tl_int64 word = static_cast<tl_int64>(State(kWordState)) - offset;
  if (MenuMan* menu = Menu()) {
    MenuMan::BloodMsgWriteRequest& request = menu->GetBloodMsgWriteRequest();
    request.templateId = static_cast<tl_uint16>(templateId == -1 ? 0 : templateId);
    request.kind = 2;
    request.wordId = word == -1 ? 0 : static_cast<tl_int32>(word);
  }
  // Raised after the request is filled, so that whoever sees the flags finds it complete.
  SetState(kCommittedState, 1);
  SetState(kCommittedHereState, 1);
  SetState(kSceneState, kSceneFinished);
  Sound(100);
}

void ZarnMenuDlgBloodMsg::Back() {
  if (!confirmVisible) return;
  confirmVisible = 0;
  SetState(kSceneState, SceneBeforeConfirm());
  Sound(200);
}

void ZarnMenuDlgBloodMsg::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo&) {
  switch (event) {
    case kLeftClick:
      if (confirmVisible && (key == 1 || key == 0)) SetConfirmCursor(key == 1);
      Decide();
      break;
    case kEntered:
      if (confirmVisible && (key == 1 || key == 0)) SetConfirmCursor(key == 1);
      break;
    case kRightClick: {
      if (key != kDialogKey) break;
      const tl_int32 scene = State(kSceneState);
      // A right click counts only when the scene was the same in the last two updates and still
      // is, so a click during a change of scene does not cancel the list just entered.
      if (currentScene != previousScene || currentScene != scene) break;
      if (scene == kSceneTemplate) ComposeListCancelTarget() = kListTemplate;
      if (scene == kSceneCategory) ComposeListCancelTarget() = kListCategory;
      if (scene == kSceneWord) ComposeListCancelTarget() = kListWord;
      if (scene == kSceneConfirm) Back();
      break;
    }
    default:
      break;
  }
}

// The scene becomes kSceneTemplate when the opening animation ends; until then InOwnScene() keeps
// the template list from deciding.
void ZarnMenuDlgBloodMsg::UpdateOpenCloseAnimation() {
  RunOpenClose(this, kFrameDialog, u"T04_open", u"T04_close", 1.0f, kSceneState, kSceneTemplate, animationShown,
               animationRequested);
}

// ---- the lists -------------------------------------------------------------------------

ZarnMenuDlgBloodMsgList::ZarnMenuDlgBloodMsgList() { currentScene = previousScene = State(kSceneState); }

ZarnMenuDlgBloodMsgList::~ZarnMenuDlgBloodMsgList() = default;

void ZarnMenuDlgBloodMsgList::SetProperty(tl_int32 id, VaRerez::VaRerezValue value) {
  ZarnMenuDlgListbox::SetProperty(id, value);
  switch (id) {
    // Property 1009 must come before this one, because the pointer keys are computed from kind.
    case 1004:
      SetupPointerRegions();
      break;
    case 1009:
      kind = MenuPropertyInt(value);
      break;
    case 2515:
      rebuildPending = 1;
      break;
    default:
      break;
  }
}

void ZarnMenuDlgBloodMsgList::SetupPointerRegions() {
  rebuildPending = 1;
  auto* zarn = dynamic_cast<ZarnMenuSys*>(GetMenuSystem());
  if (!zarn) return;
  // Each list kind has its own key range: kind 1 starts at 202, so its third row (r = 2) gets 204.
  // OnInput() subtracts the same base, so both formulas must change together.
  const tl_int32 base = kind * 101 + 101;
  // The rows end with the layout's row objects (a visible-row count beyond them names
  // nothing more).
  for (tl_int32 r = 0; r < m_visibleRows; ++r) {
    tl_wchar name[32];
    TLFormatW(name, 32, u"cursor%d_0", r);
    EzMenu::EzMenuDlgObj* o = FindDlgObj(name);
    if (!o) break;
    zarn->AddLayoutCheckEntry(o, this, base + r, 0.0f, 0.0f);
  }
  if (EzMenu::EzMenuDlgObj* bar = FindDlgObj(u"scrollbar")) {
    LayoutCheckSettings settings;
    settings.kind = 1;
    settings.options = 0;
    settings.marginX = 10.0f;
    settings.marginY = 20.0f;
    settings.values[0] = 0.1f;
    settings.values[1] = 0.9f;
    settings.values[2] = 0.0f;
    settings.values[3] = 1.0f;
    settings.repeatInterval = 0.1f;
    settings.repeatDelay = 0.3f;
    settings.repeatState = 1;
    zarn->AddLayoutCheckEntryFrom(this, kind * 100 + 100, &settings, bar);
  }
}

// Categories are computed, 30000 to 38000 in steps of 1000, while templates and words are
// collected by id. The word list depends on both the chosen category and the template's offset.
void ZarnMenuDlgBloodMsgList::Rebuild() {
  items.clear();
  if (kind == kListCategory) {
    for (tl_int32 i = 0; i < kBloodMsgCategoryCount; ++i) items.push_back(kBloodMsgFirstCategory + i * kBloodMsgCategoryStep);
  } else if (kind == kListTemplate) {
    CollectBloodMsgTemplates(items);
  } else if (kind == kListWord) {
    CollectBloodMsgWords(State(kCategoryState), BloodMsgTemplateOffset(State(kTemplateState)), items);
  }
  const tl_int32 count = static_cast<tl_int32>(items.size());
  ZarnMenuDlgListbox::SetProperty(kItemCountProperty, VaRerez::VaRerezValue(count));
  // The cursor stays if an item is still there. Row 3 with a scroll of 10 is item 13; with 12
  // items left it returns to the top.
  if (m_cursorRow + m_scrollTop >= count) {
    m_cursorRow = 0;
    m_scrollTop = 0;
  }
}

// False tells Update() that the layout has no object for this row, which ends its loop. The
// placeholder is set for each filled row because the preview puts the chosen word into the same
// tag; rows past the last item are blanked.
bool ZarnMenuDlgBloodMsgList::UpdateRowText(tl_int32 row) {
  const tl_int64 index = static_cast<tl_int64>(m_scrollTop) + row;
  tl_wchar name[32];
  TLFormatW(name, 32, u"button%d_%d", row, 0);
  if (!FindDlgObj(name)) return false;
  if (index >= 0 && index < static_cast<tl_int64>(items.size()) && items[static_cast<std::size_t>(index)] != -1) {
    SetWordTag(kBloodMsgPlaceholder);
    const TLString text = ExpandBloodMsgText(items[static_cast<std::size_t>(index)]);
    SetObjectText(this, name, text.c_str());
  } else {
    SetObjectText(this, name, u"");
  }
  return true;
}

// A scroll of 5 with the cursor on row 2 of a single column gives index 7. Outside the items the
// result is -1, nothing under the cursor.
tl_int32 ZarnMenuDlgBloodMsgList::ItemUnderCursor() const {
  const tl_int64 index = static_cast<tl_int64>(m_cursorRow) * (m_columns > 0 ? m_columns : 1) + m_scrollTop + m_cursorColumn;
  return index >= 0 && index < static_cast<tl_int64>(items.size()) ? items[static_cast<tl_size>(index)] : -1;
}

void ZarnMenuDlgBloodMsgList::Update(float dt) {
  previousScene = currentScene;
  currentScene = State(kSceneState);
  if (!IsVisible()) return;
  ZarnMenuDlgListbox::Update(dt);
  // Rebuilding comes before the rows and the cursor item are read, so neither uses old ids.
  if (rebuildPending) {
    Rebuild();
    rebuildPending = 0;
  }
  // Rows beyond the layout's row objects have nothing to show.
  for (tl_int32 r = 0; r < m_visibleRows && UpdateRowText(r); ++r) {
  }
  m_cursorVisible = !items.empty();
  PlaceCursor();
  const tl_int32 item = ItemUnderCursor();
  // Template and word follow the cursor, so the preview can change before a decision; the category
  // under the cursor is stored in Decide() instead.
  if (item != -1) {
    if (kind == kListTemplate) SetState(kTemplateState, item);
    if (kind == kListWord) SetState(kWordState, item);
  }
  if (ComposeListCancelTarget() == kind) {
    cancelPending = 1;
    ComposeListCancelTarget() = -1;
  }
}

// kScenes is indexed by kind, so its order must follow the list kinds. Asking for two equal
// samples keeps one press from deciding here and then again in the list whose scene it opened.
bool ZarnMenuDlgBloodMsgList::InOwnScene() const {
  static constexpr tl_int32 kScenes[3] = {kSceneCategory, kSceneTemplate, kSceneWord};
  if (kind < 0 || kind > 2) return false;
  return currentScene == previousScene && currentScene == State(kSceneState) && currentScene == kScenes[kind];
}

void ZarnMenuDlgBloodMsgList::OnInput() {
  // The flags are copied and cleared first, so a pointer request lasts for one call; a decision
  // goes before a cancel.
  const bool cancel = cancelPending != 0;
  const bool decide = decidePending != 0;
  cancelPending = 0;
  decidePending = 0;
  if (TestInputBit(142)) {
    MoveCursor(true, true);
  } else if (TestInputBit(134)) {
    MoveCursor(true, false);
  } else if (TestInputBit(143)) {
    MoveCursor(false, true);
  } else if (TestInputBit(135)) {
    MoveCursor(false, false);
  }
  if (decide || TestInputBit(150)) {
    Decide();
  } else if (cancel || TestInputBit(151)) {
    Cancel();
  } else if (TestInputBit(154)) {
    Sound(100);
    CloseBloodMsgCompose();
  }
}

void ZarnMenuDlgBloodMsgList::Decide() {
  if (!InOwnScene()) return;
  ZarnMenuDlgBloodMsg* compose = FindComposeDialog(this);
  const tl_int32 item = ItemUnderCursor();
  if (kind == kListCategory) {
    SetState(kCategoryState, item);
    // The word list reads kCategoryState when it rebuilds, so a new category makes it stale.
    // Category 31000 under an offset of 200 gives words from 31201.
    if (compose) compose->wordListShown = 1;
    RequestRebuildOfOthers();
    SetState(kSceneState, kSceneWord);
  } else if (kind == kListTemplate) {
    SetState(kTemplateState, item);
    // Without an insertion mark there is no word to choose, so category and word are skipped.
    if (BloodMsgTemplateOffset(item) == -1) {
      SetState(kSceneState, kSceneConfirm);
    } else {
      if (compose) compose->categoryListShown = 1;
      SetState(kSceneState, kSceneCategory);
    }
  } else {
    // An empty word list selects nothing but still goes on to the confirmation.
    if (item != -1) SetState(kWordState, item);
    SetState(kSceneState, kSceneConfirm);
  }
  Sound(100);
}

// Goes back one scene and hides the category or word list being left; the template list comes
// first, so cancelling it finishes the composition.
void ZarnMenuDlgBloodMsgList::Cancel() {
  if (!InOwnScene()) return;
  ZarnMenuDlgBloodMsg* compose = FindComposeDialog(this);
  if (kind == kListTemplate) {
    SetState(kTemplateState, -1);
    SetState(kSceneState, kSceneFinished);
  } else if (kind == kListCategory) {
    SetState(kCategoryState, -1);
    SetState(kSceneState, kSceneTemplate);
    if (compose) compose->categoryListShown = 0;
  } else {
    SetState(kWordState, -1);
    SetState(kSceneState, kSceneCategory);
    if (compose) compose->wordListShown = 0;
  }
  Sound(200);
  // A right click still waiting is dropped, so that one cancel does not go back twice.
  ComposeListCancelTarget() = -1;
}

// Only marks the other lists as stale; each collects its ids later in its own Update(). A list
// that is not found is skipped.
void ZarnMenuDlgBloodMsgList::RequestRebuildOfOthers() {
  EzMenu::detail::EzMenuSystemImpl* system = GetMenuSystem();
  if (!system) return;
  for (tl_int32 other = 0; other < 3; ++other) {
    if (other == kind) continue;
    if (EzMenu::EzMenuDialog* list = system->FindDialog(ListDialogName(other))) {
      list->SetProperty(2515, VaRerez::VaRerezValue(kind));
    }
  }
}

void ZarnMenuDlgBloodMsgList::OnCursorMoved(bool, bool changed) {
  if (!changed) return;
  RequestRebuildOfOthers();
  Sound(0);
}

void ZarnMenuDlgBloodMsgList::OnScrolled(bool) { Sound(0); }

void ZarnMenuDlgBloodMsgList::OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) {
  const tl_int32 base = kind * 101 + 101;
  const bool rowKey = key >= base && key < base + m_visibleRows;
  switch (event) {
    case kLeftClick:
      // Rows past the last item are ignored. The click only sets a flag, so OnInput() without
      // arguments decides as for a button.
      if (rowKey && m_scrollTop + (key - base) < m_rowCount) {
        m_cursorRow = key - base;
        decidePending = 1;
      }
      break;
    case kLeftRepeat:
      if (key == kind * 100 + 100) {
        const bool wrap = info.repeatAtPress != 0;
        if (info.relative[1] <= 0.1f) MoveCursor(true, wrap);
        if (info.relative[1] >= 0.9f) MoveCursor(false, wrap);
      }
      break;
    case kEntered:
      // The comparison with the present row prevents repeated sounds and rebuilds on the same row.
      if (rowKey && m_scrollTop + (key - base) < m_rowCount && m_cursorRow != key - base) {
        m_cursorRow = key - base;
        OnCursorMoved(false, true);
      }
      break;
    case kWheel:
      if (rowKey) MoveCursor(info.wheel > 0.0f, false);
      break;
    default:
      break;
  }
}

}  // namespace NS_ZARN
