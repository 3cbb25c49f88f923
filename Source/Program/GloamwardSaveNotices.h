// What the player is told of saves that did not land: a save in play that failed (once on
// the standard error, naming the saves folder and why, until a save works again), the
// images the stop could not write (or whose write it did not see end), and at the next
// start what the last run could not keep (a note the stop leaves in the settings folder, in
// the room kept for it at the start when the volume is full; for a write the stop did not
// see end, the save file as it stood, so that the next start says whether it landed).
#pragma once

namespace NS_ZARN {

// Each frame.
void TellPlaySaveFailures();
// After the run, once the save manager has stopped.
void TellSaveStop();
// At the start, once: the last run's note, said and removed.
void TellLastRunLosses();

}  // namespace NS_ZARN
