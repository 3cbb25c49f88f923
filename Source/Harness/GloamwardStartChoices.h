// The harness's choices at the title, made for a test run where a person would press the
// buttons: the saved character loaded by "--load-slot", the general dialogs answered by
// "--answer-dialogs" (and on the way of a "--map" visit), and the line that tells a check
// when the debug selection stands at its menu. Called from the frame loop's start hook.
#pragma once

namespace NS_ZARN {

// "--load-slot": the character slot the title loads once it stands at its menu with
// nothing in play (-1: none).
void GloamwardSetLoadSlot(int slot);
// "--answer-dialogs" and "--answer-dialogs-until" (the last frame answered; -1 every
// frame); `forMap`: the dialogs are answered while a --map visit is still to be chosen
// even without "--answer-dialogs".
void GloamwardSetAnswerDialogs(bool answer, long until, bool forMap);
// Each frame, in this order, after the program's own --map choice (`mapPending`: the
// --map map is not chosen yet): the load slot's choice, the answer to a shown general
// dialog, the debug selection's line.
void GloamwardChooseLoadSlot(bool mapPending);
void GloamwardAnswerShownDialog(long frame, bool mapPending);
void GloamwardTellDebugSelectionShown(long frame);

}  // namespace NS_ZARN
