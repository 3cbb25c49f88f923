// Services of the event manager for the rest of the game: questions that other code asks
// the event system about the world's completed events.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEventMan;

// An area event id whose map digits (area id / 10000 mod 100 in 10..18, block id / 1000
// mod 10 in 0..2, hundreds id / 100 mod 10 in 0..3) name a completed event (one of the two
// event flags of that place on) answers -1; any other id answers itself. The id is kept
// as the manager's last area check. -1 without the manager.
tl_int32 FilterByCompletedEvents(tl_int32 id, ZarnEventMan* man);

// A special effect changed a character's HP by `change` (the player and characters in
// state 9 report it): a damage report of the character (its handle and entity id) by the
// local player (its handle and entity id 10000, both -1 without one) of the negated change,
// with 0 as its extra word. Nothing for a character without an entity id (-1), a change of
// 0, or without the event manager and its proxy; false then.
bool ReportSpecialEffectDamage(tl_int32 chrHandle, tl_int32 entityId, tl_int32 change);

}  // namespace NS_ZARN
