// The logo sequence of the start-up: three logo objects ("logo_ORL", "logo_quorv",
// "logo_havok") shown one after the other after a start delay, each opened, held and
// closed with the dialog's animations "T08_open" and "T08_close"; menu state 60 goes back
// to 0 once the third has closed. Registered by name as "ZarnMenuDlgLogo".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgLogo : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ZarnMenuDlgLogo();
  ~ZarnMenuDlgLogo() override;

  // While visible: the start delay, the logo objects' visibility, one step of the
  // per-logo state.
  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  // The sequence starts again.
  void OnOpen() override;

  // The start delay and the showing time every new logo dialog takes (1.0 and 2.0 s);
  // the harness shortens them as the debug tweakers would.
  static void SetDefaultTimes(float preDelay, float showTime);

  float shownTime = 0.0f;
  float showTime = 2.0f;
  tl_int32 logoIndex = 0;
  tl_int32 m_animState = 0;
  bool preDelayDone = false;
  float m_preDelayTime = 1.0f;
  float preDelayElapsed = 0.0f;

 private:
  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
