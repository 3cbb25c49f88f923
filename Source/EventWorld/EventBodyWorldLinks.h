// Event bodies in the world: their owners through the entity lookups and the world
// character manager (handles, HP, the special-effect record's hit-point rate), and the hit
// reception's event scale of the damage: a character carrying an event body takes the
// share of the damage its body passes on. A character keeps no list of named parts, so
// the part lookups keep the base's answers and named parts stay unresolved. Main thread.
#pragma once

namespace NS_ZARN {

class EventBodyLinks;

EventBodyLinks& GetEventBodyWorldLinks();
// Installs the body links and the hit reception's links over the combat rules with the
// event bodies' scale of the damage (in place of the plain combat rules' links).
void InstallEventBodyWorldLinks();

}  // namespace NS_ZARN
