// The steps every option dialog takes alike: the start-menu tab switch, the general-dialog
// wait, the tear-down, the fades at the title and the pointer regions.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"
#include "Source/MenuInGame/OptionContexts.h"

namespace EzMenu {
class EzMenuDialog;
}

namespace NS_ZARN {

struct OptionData;
class PcOptionData;

class ZarnMenuDialog;

namespace option {

// The menu states the option dialogs own.
enum : tl_int32 {
  kKeyOptionState = 176,
  kPcOptionState = 177,
  kEnvOptionState = 19,
  kEnvCursorState = 81,
  kDispOptionState = 59,
  kSoundOptionState = 66,
  kKeyPageState = 213,
};
// The pointer keys of the two category arrows.
inline constexpr tl_int32 kCategoryRightKey = 10000000;
inline constexpr tl_int32 kCategoryLeftKey = 10000001;
inline constexpr tl_int32 kDialogKey = 99999999;

// The game data's option block; null while there is no game data.
OptionData* GameOptions();
// The game data's PC options; null while there is no game data.
PcOptionData* GamePcOptions();
// The platform message text of the id appended (nothing when it is missing).
void AppendPlatformText(TLString& out, tl_int32 id);
// The message tag's text (nothing without the tag manager).
void SetTag(tl_int32 tag, const tl_wchar* text);
// The tag shows the platform message itself (its fallback when missing). A tag without a buffer of
// its own keeps what it is given by pointer: a text built in a local string would be gone
// by the time the tag is drawn, a message text stays while its bank is loaded.
void SetTagToPlatformText(tl_int32 tag, tl_int32 id);
// The start menu's request code for the previous or next tab seen from tab 0..3; -1 for
// any other tab.
tl_int32 TabRequestCode(tl_int32 tab, bool next);
// The tab switch of an option dialog: nothing outside the game or with menu state 75
// above 3 (false). Otherwise the start menu switches by the table's code; on a switch
// sound 0 plays. Answers whether it switched.
bool SwitchTab(bool inGame, bool next);
// The general dialog is over and answered: menu state 17 clear, no owner, an answer.
bool IsGeneralDialogOver();
// Its answer word (-1 unanswered).
tl_int32 GeneralAnswer();
// The tear-down (1005): the menu system's pointer regions go; in game and not left by a
// tab switch, menu state 8 from 2 back to 1.
void TearDown(ZarnMenuDialog* dialog, bool inGame, bool leftByTab);
// Fade layer 0 to transparent (opening) or to opaque black (closing) over 0.5 s.
void FadeLayer0(bool toBlack);
// The fade manager's remaining time on layer 0 is above 0.
bool IsFading();
// Slot 0 of the dialog registered under the dialog's own name plays.
bool IsOwnAnimationPlaying(const EzMenu::EzMenuDialog* dialog);
// The presentation wait: once the dialog's own animation (in game) or the fade (at the
// title) has ended, a set opening wait gives the state its active value, else a set
// closing wait gives it 0; the wait goes with it. The opening is resolved first.
void WaitPresentation(const EzMenu::EzMenuDialog* dialog, bool inGame, tl_uint8& openingWait, tl_uint8& closingWait,
                      tl_int32 state, tl_int32 active);
// Shows or hides the named object of the dialog (nothing when either is missing).
void ShowObject(EzMenu::EzMenuDialog* dialog, const tl_wchar* name, bool visible);
// The dialog that owns the object this dialog was made in; null when there is none.
EzMenu::EzMenuDialog* OwnerDialog(const EzMenu::EzMenuDialog* dialog);
// Registers the named object of the dialog as a pointer region with the key; the
// settings record (press-repeat) when asked. Nothing when the object is missing.
void AddRegion(ZarnMenuDialog* dialog, EzMenu::EzMenuDialog* from, const tl_wchar* object, tl_int32 key,
               bool repeat = false);
// The general-dialog request of a two-button question: body, button ids, cleared result
// words, the second button focused (state 84); state 137 (owned by the menu) := 1 or 0 as
// `owned` says, or left as it is for kKeepOwner.
inline constexpr tl_int32 kKeepOwner = -1;
void AskQuestion(tl_int32 body, tl_int32 button0, tl_int32 button1, tl_int32 owned, tl_int32 type = 2);

}  // namespace option
}  // namespace NS_ZARN
