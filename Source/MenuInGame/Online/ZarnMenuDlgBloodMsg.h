// Composing a written message: the composition dialog (preview, the yes/no confirmation,
// the commit, the open and close animation) and its three lists (word categories,
// templates, words). The composition scene is menu state 18 (0 closed, 1 opening, 2
// template, 3 category, 4 word, 5 confirming, 6 finished); the selections are states 166
// (category), 167 (template) and 168 (word); a commit fills the menu manager's write
// request and sets states 169 (waiting to be written) and 268. Registered by name as
// "ZarnMenuDlgBloodMsg" and "ZarnMenuDlgBloodMsgList".
#pragma once

#include <vector>

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;
class DbgMenuNode;

namespace bloodmsg {
enum : tl_int32 {
  kSceneState = 18,
  kCategoryState = 166,
  kTemplateState = 167,
  kWordState = 168,
  kCommittedState = 169,
  kCommittedHereState = 268,
};
enum : tl_int32 {
  kSceneClosed = 0,
  kSceneOpening = 1,
  kSceneTemplate = 2,
  kSceneCategory = 3,
  kSceneWord = 4,
  kSceneConfirm = 5,
  kSceneFinished = 6,
};
enum : tl_int32 { kListCategory = 0, kListTemplate = 1, kListWord = 2 };
// The layout dialogs of the composition screen.
extern const tl_wchar* const kComposeDialog;
extern const tl_wchar* const kCategoryListDialog;
extern const tl_wchar* const kTemplateListDialog;
extern const tl_wchar* const kWordListDialog;
extern const tl_wchar* const kFrameDialog;
// The list kind that is to act on a pending cancel from a pointer back click; -1 none.
tl_int32& ComposeListCancelTarget();
}  // namespace bloodmsg

// Scene 1; state 136 := 1 while a general dialog is requested or up; online, the writing
// condition is registered with the event observer.
void OpenBloodMsgCompose();
// Scene 0 unless it is 0.
void CloseBloodMsgCompose();
// States 166, 167 and 168 := 0.
void ClearBloodMsgSelection();

class ZarnMenuDlgBloodMsg : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kDialogKey = 99999999;

  ZarnMenuDlgBloodMsg();
  ~ZarnMenuDlgBloodMsg() override;

  // The base's properties, then 1004 reset of the selections and the write request, 1005
  // selections to 0, 1016 open (0) or close (1), 1017 (0) the confirmation.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;

  void HandleInput();
  void Decide();
  void Back();
  void SetConfirmCursor(bool yes);
  void UpdatePreview();
  void UpdateOpenCloseAnimation();
  void BuildDebugPage(DbgMenuNode* parent);
  DbgMenuStaticLabelNode* GetDebugNode() const { return debugNode; }
  // Scene the confirmation's "no" or a back goes to: 4 for a template with a word, else 2.
  static tl_int32 SceneBeforeConfirm();

  tl_uint8 confirmVisible = 0;
  // 0 yes, 1 no.
  tl_int32 confirmCursor = 1;
  tl_int32 animationShown = 0;
  tl_int32 animationRequested = 0;
  tl_uint8 categoryListShown = 0;
  tl_uint8 wordListShown = 0;
  tl_uint8 setupDone = 0;
  tl_int32 currentScene = 0;
  tl_int32 previousScene = 0;
  DbgMenuStaticLabelNode* debugNode = nullptr;
  // The debug page's copies of the states it shows.
  tl_int32 debugValues[6] = {};
};

class ZarnMenuDlgBloodMsgList : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgBloodMsgList();
  ~ZarnMenuDlgBloodMsgList() override;

  // The list box's properties, then 1004 the pointer regions (and a rebuild), 1009 the
  // kind, 2515 a rebuild.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  void Update(float dt) override;
  void OnInput() override;
  void OnInput(tl_int32 event, tl_int32 key, const MenuPointerInfo& info) override;
  void OnScrolled(bool up) override;
  void OnCursorMoved(bool up, bool changed) override;

  void Rebuild();
  // False when the layout has no object for the row.
  bool UpdateRowText(tl_int32 row);
  void Decide();
  void Cancel();
  void RequestRebuildOfOthers();
  void SetupPointerRegions();
  // Decide and cancel act only in the list's own scene, unchanged since the last frame.
  bool InOwnScene() const;
  // The item under the cursor, or -1.
  tl_int32 ItemUnderCursor() const;

  tl_int32 kind = 0;
  tl_uint8 rebuildPending = 0;
  std::vector<tl_int32> items;
  tl_int32 unused = 0;
  tl_int32 currentScene = 0;
  tl_int32 previousScene = 0;
  tl_uint8 cancelPending = 0;
  tl_uint8 decidePending = 0;
};

}  // namespace NS_ZARN
