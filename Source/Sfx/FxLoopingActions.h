// The looping game actions: how an instance of one of the game's looping effects (action
// ids 2020 to 2102) moves between the entries of its state table while it runs.
//
// Each looping action keeps a prepared record (the effect parameter's list, made when the
// effect was loaded): time limits, a count and two "ends on release" flags. While the
// instance stands in the entry its action loops in, the table below alone decides the next
// entry; in every other entry, and for every other action, the effects library's own
// triggers do. The results are entries 1, 2 and 4 of the instance's states.
//
//   action       loops in  next entry
//   2020, 2024   2         1: age >= limit >= 0, or (release flag 1 and released)
//                          4: (release flag 2 and released), or (arg 0 <= 0 and count > 0),
//                             or the effect no longer continues
//                          2: time in entry >= period (the loop starts again)
//   2023         1         2: age >= second limit >= 0, or (release flag 1 and released)
//                          4: (release flag 2 and released), or age >= first limit >= 0,
//                             or (arg 0 <= 0 and count > 0)
//                          1: time in entry >= period
//   2031, 2035   2         1: ms(age) >= arg 2 >= 0, or (release flag 1 and released)
//                          4: (release flag 2 and released), or arg 0 = 0, or not continuing
//                          2: ms(time in entry) >= arg 1
//   2032, 2034   1         2: ms(age) >= arg 2 >= 0, or (release flag 1 and released)
//                          4: (release flag 2 and released), or ms(age) >= arg 3 >= 0,
//                             or arg 0 = 0
//                          1: ms(time in entry) >= arg 1
//   2101         2         1: age >= limit >= 0, or (release flag 1 and released)
//   2102         2         1: ms(age) >= arg 0 >= 0, or (release flag 1 and released)
//
// The rows are tried top to bottom; when none holds the entry does not change. Ages are in
// seconds; ms(x) is x x 1000 rounded half away from zero. Arg k is the instance's k-th
// local value (0 when it has fewer).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace QFX {
class FXActionDataGame;
class FXInstance;
class FXManager;
}  // namespace QFX

namespace NS_ZARN {

// What one decision reads.
struct FxLoopInputs {
  tl_int32 currentEntry = -1;
  tl_float32 age = 0.0f;
  tl_float32 inEntry = 0.0f;
  bool released = false;
  bool continues = true;
  tl_int32 args[4] = {0, 0, 0, 0};
};

// The outcome: `applies` when the table decides (the instance has the action's record and
// stands in the entry the action loops in); then `next` is the entry to switch to, or -1
// to stay.
struct FxLoopChoice {
  bool applies = false;
  tl_int32 next = -1;
};

// The entry the action's loop runs in (-1 for an action the table does not know).
tl_int32 FxLoopEntryOf(tl_int32 actionId);

// The decision for a prepared record (null: the table does not apply). A record whose
// kind does not belong to its action id is not applied either.
FxLoopChoice FxChooseLoopEntry(const QFX::FXActionDataGame* record, const FxLoopInputs& in);

// The record of the instance's looping action: the prepared data of the list it was
// created with, when that is a looping game action's.
const QFX::FXActionDataGame* FxLoopRecordOf(const QFX::FXInstance* instance);

// The inputs of the instance as it stands (continues: the effect's record's flag).
FxLoopInputs FxLoopInputsOf(QFX::FXInstance* instance, bool continues);

// What the stepping counted: decisions the table made (a switch each), per result entry.
struct FxLoopCounts {
  tl_int32 decisions = 0;
  tl_int32 toEntry[5] = {0, 0, 0, 0, 0};
};

}  // namespace NS_ZARN
