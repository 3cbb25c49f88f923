// Where each option dialog was opened from (its opening context, written by the opener
// together with the dialog's menu state: the system menu in game, the title flow at the
// title), and the results the title flow reads after a dialog closed.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

// ---- opening contexts (0 at program start)
// Key configuration: 1 in game, 0 at the title.
extern tl_uint8 KeyOptionCallType;
// PC display settings: 0 in game, 1 at the title.
extern tl_int32 PcOptionCallType;
// Environment options: 1 in game, 0 at the title.
extern tl_int32 EnvOptionDlgType;
// Brightness: 1 in game, 0 at the title.
extern tl_int32 DispOptionCallType;
// Sound options: nothing in the program opens them, so this stays 0.
extern tl_int32 SoundOptionCallType;

// ---- results and instances
// 0 after leaving the key configuration through its exit row, 1 after a cancel.
extern tl_uint8 KeyOptionExitType;
extern tl_uint8 KeyOptionValidInstance;
extern tl_uint8 PcOptionValidInstance;
// 1 when the PC display settings were left keeping the settings.
extern tl_int32 PcOptionResult;
// 1 from the set-up until the OK row is decided.
extern tl_int32 EnvOptionCancelled;
extern tl_int32 DispOptionCancelled;

// Menu state 176 set and a key configuration instance alive.
bool IsKeyOptionOpen();
// A PC display settings instance alive.
bool IsPcOptionOpen();

}  // namespace NS_ZARN
