/*
 * Holds the option dialogs' shared words, all 0 at start, and tells whether two dialogs are open:
 * the key configuration needs its menu state and its instance byte, the PC settings the byte
 * alone.
 */
#include "Source/MenuInGame/OptionContexts.h"

#include "Source/MenuInGame/InGameMenuStates.h"

namespace NS_ZARN {

tl_uint8 KeyOptionCallType = 0;
tl_int32 PcOptionCallType = 0;
tl_int32 EnvOptionDlgType = 0;
tl_int32 DispOptionCallType = 0;
tl_int32 SoundOptionCallType = 0;
tl_uint8 KeyOptionExitType = 0;
tl_uint8 KeyOptionValidInstance = 0;
tl_uint8 PcOptionValidInstance = 0;
tl_int32 PcOptionResult = 0;
tl_int32 EnvOptionCancelled = 0;
tl_int32 DispOptionCancelled = 0;

bool IsKeyOptionOpen() { return ingame::State(176) != 0 && KeyOptionValidInstance != 0; }
bool IsPcOptionOpen() { return PcOptionValidInstance != 0; }

}  // namespace NS_ZARN
