// The archetype choice of character creation: two cursor rows, the archetype row (left
// and right cycle the four archetypes, showing the name and the starting attributes) and
// the confirm row. The outcome goes to menu state 39 (1 opening requested, 2 selecting,
// 3 back requested, 0 finished) and menu state 89 (the archetype + 1, or -1). The
// attribute panel is the layout object "T06_graph", a ZarnMenuDlgProfileParam.
// Registered by name as "ZarnMenuDlgSelectArchitype" and "ZarnMenuDlgProfileParam".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class ZarnMenuDlgSelectArchitype : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgSelectArchitype() {}
  ~ZarnMenuDlgSelectArchitype() override {}

  // Hidden: the opening is dropped. Else the base update, the opening, the general
  // dialog's answer and, while no opening runs, the input.
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  void OnOpen() override {}

  // The name text of an archetype (0 32120, 1 32122, 2 32123, 3 32121, else 0).
  static tl_int32 ArchetypeNameText(tl_int32 archetype);

  // The name into "text_param_architype", the index to "T06_graph" (property 8110).
  void Refresh();
  // On the archetype row only: the archetype one down / up, wrapping within 0..3.
  void PrevArchetype();
  void NextArchetype();
  // The general dialog's answer: 1 ends the screen (39 = 0, 89 = -1), 0 or 2 returns to
  // selecting (39 = 2), -1 nothing.
  void ApplyDialogAnswer();
  // The opening fade: requested by menu state 39 = 1, selecting once fade layer 0 is done.
  void UpdateOpening();
  void HandleInput();
  // "cursor" onto "cursor%d_0" of the cursor row; a missing object leaves it.
  void PlaceCursor();
  // On the confirm row only: menu state 39 = 0 and 89 = the archetype + 1.
  void Decide();
  // Menu state 39 = 3 (as the back input).
  static void SetCancelled();

  tl_int32 cursorRow = 1;
  tl_int32 archetype = 0;
  bool opening = false;
};

// The attribute panel: eight starting attributes of a CharaInitParam row (bytes 194-201)
// and the local player's soul level, into the nested dialog's "text_param0".."text_param8".
class ZarnMenuDlgProfileParam : public EzMenu::EzMenuDlgObj {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgProfileParam() {}
  ~ZarnMenuDlgProfileParam() override {}

  // The object's own handling, then 8110 loads and shows the row of that id; 8111 is
  // accepted without effect.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // The row's values; without a row nothing changes.
  void Load(tl_int32 id);
  // The nine values into their text objects (missing ones skipped), "cursor" hidden.
  void Show();

  static constexpr tl_int32 kValues = 9;
  static constexpr tl_uint32 kFirstAttributeByte = 194;
  tl_int32 values[kValues] = {};
};

}  // namespace NS_ZARN
