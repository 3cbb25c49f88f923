// The loading screen: two animated soul icons, the loading picture fading in once its
// texture is there and out again, and a tip naming one of 62 items (its name and caption
// through message tags 400 and 401) that changes every 10 s. The menu manager drives its
// phase (menu state 500: 0 off, 1 fading in, 2 shown, 3 fading out, 4 finished) and picks
// its picture (state 501). Registered by name as "ZarnMenuDlgNowLoading".
#pragma once

#include "Source/Menu/System/ZarnMenuDialog.h"

namespace NS_ZARN {

class DbgMenuStaticLabelNode;

class ZarnMenuDlgNowLoading : public ZarnMenuDialog {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_int32 kTipCount = 62;
  // The tip's item id at an index (0..61; 0 outside).
  static tl_int32 TipItemId(tl_int32 index);
  // The tip index the next loading screen starts from (-1: none yet).
  static tl_int32 GetLastTipIndex();
  static void SetLastTipIndex(tl_int32 index);

  ZarnMenuDlgNowLoading();
  // Releases the pictures in use, the phase back to 0, the tip remembered.
  ~ZarnMenuDlgNowLoading() override;

  void Update(float dt) override;
  void SetProperty(tl_int32 id, VaRerez::VaRerezValue value) override { ZarnMenuDialog::SetProperty(id, value); }
  // The first tip: the remembered one (a random one the first time) plus a random offset.
  void OnOpen() override;

  tl_int32 animIconNum1 = 0;
  tl_int32 animIconNum2 = 50;
  float fadeTimer = 0.0f;
  float fadeAlpha = 0.0f;
  tl_int32 screenId = -1;
  tl_int32 tipItemId = 0;
  tl_int32 tipTableItemId = 0;
  tl_int32 tipIndex = 0;
  float tipTimeLeft = 0.0f;
  float tipSwitchTime = 10.0f;

 private:
  void CopySoulFrame(const tl_wchar* icon, tl_int32 frame);

  DbgMenuStaticLabelNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
