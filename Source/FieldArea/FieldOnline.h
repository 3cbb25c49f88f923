// The online databases' world side while a field exists: the written-message, resonance
// and arena-entrant instance managers made with the field and dropped before it goes, the
// blocks' activation and release hooks that place and remove their messages and
// instances, and the world answers the databases ask for (the local player, its hint
// state, the loaded blocks, the action-button prompt and the menus' reading window, and
// the effects they play at their places, through the field's effects backend).
#pragma once

namespace NS_ZARN {

struct WorldHooks;

void CreateFieldOnline();
void DropFieldOnline();
void InstallWorldOnlineHooks(WorldHooks& hooks);
// Each frame: every statue object the statue database lists is switched on (drawn)
// exactly while it shows a statue, and then stands at that statue's place, turned to its
// angle about the vertical axis.
void UpdateSpiritualStatueObjects();

}  // namespace NS_ZARN
