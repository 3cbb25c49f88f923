// Posting notifications from characters and a think's reaction to one. The posting
// functions build the message on the stack and hand it to the world AI manager; each
// answers whether any think reacted (NotifyAi0 answers nothing); a null character posts
// nothing and answers false. There is no posting function of type 5: such a message only
// comes through PostAiNotification.
//
// DispatchNotification resolves the notifier's handle through the world character
// manager: a notifier that does not resolve, the think's own character, a think without
// a character or a notifier whose team is not hostile to the think's (the hostility
// table, AiNotification.h) change nothing and answer false. Otherwise the type's effect
// goes to the think's targeting system and the answer is true: type 0 starts a reaction,
// 1 to 6 set notification bytes, 7 runs the parry-timing check; other types answer false.
//
// One thread: the character pass.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class AiThink;
class ChrIns;
struct AiNotification;

bool DispatchNotification(AiThink& think, const AiNotification* notification);

bool PostAiNotification(const AiNotification* notification);
void NotifyAi0(const ChrIns* chr);
bool NotifyAi1(const ChrIns* chr);
bool NotifyAi2(const ChrIns* chr, tl_uint8 value);
bool NotifyAi3(bool firstFlag, bool secondFlag, const ChrIns* chr);
bool NotifyAi4(const ChrIns* chr);
bool NotifyAi6(const ChrIns* chr);
bool NotifyAi7(const ChrIns* chr);

// Gives the character side's gates to the AI: the characters' notices (ChrActionLinks)
// and the think of an AI manipulator with its mode word, flag byte and object notice
// (ChrFrameLinks), the targeting's hostility table for the notifications, and the target
// bank (made here, updated after the characters' update, left by characters at their
// teardown) and the homing bullets' targeting. Run with InstallChrAiThinks; ReleaseChrAiLinks
// undoes it and deletes the bank.
void InstallChrAiLinks();
void ReleaseChrAiLinks();

}  // namespace NS_ZARN
