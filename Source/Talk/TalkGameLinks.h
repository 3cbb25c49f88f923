// The talk manager in the running field: made with the field area over its world, with
// the game's services behind it (the world's files, the ESD table, the characters, the
// parameters and the event flags), the world's talk hooks routed to it and the talk
// links installed while it lives.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class WorldRes;
struct WorldHooks;

// Makes the talk manager over the world (nothing when one exists) and installs its
// links; DestroyFieldTalk takes both down.
void CreateFieldTalk(WorldRes* world);
void DestroyFieldTalk();
void UpdateFieldTalk(tl_float32 dt);
// Block and area talk requests from the world's activation and release.
void InstallWorldTalkHooks(WorldHooks& hooks);

}  // namespace NS_ZARN
