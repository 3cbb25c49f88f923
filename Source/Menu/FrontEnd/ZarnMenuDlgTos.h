// The terms box: the text lines of the menu manager's current info request in a list of
// nine rows that the player scrolls; only once the last page has been shown do its
// buttons answer (accept and decline, or a single close button). The answer goes to menu
// states 96 and 57 and into the request. Registered by name as "ZarnMenuDlgTos".
#pragma once

#include "Source/Menu/Widgets/ZarnMenuDlgListbox.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgTos : public ZarnMenuDlgListbox {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgTos();
  ~ZarnMenuDlgTos() override;

  // Shown while menu state 173 is clear; the list box update, then the lines, the
  // cursor, the buttons and the answer's enabling.
  void Update(float dt) override;
  // The list box properties; 1004 the set-up, 1005 the request released.
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override;
  // One action a frame: scrolling, the cursor, accept or decline.
  void OnInput() override;
  // "cursor" onto the place of the chosen button, shown while the answer is enabled.
  void PlaceCursor() override;

  tl_int32 cursorIndex = 1;
  tl_int32 singleButton = 0;
  bool answerEnabled = false;

 private:
  void SetUp();
  void Answer(bool accept);
  tl_int32 LineCount();

  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
