// The list handling the inventory and the storage box share: the entry at a list
// position, the cursor events to the two cursor objects, the row under a pointer key,
// the scroll bar's and the arrow bar's press repeats, the open and close animation of
// the placement dialog, the profile save when a list goes, the pointer regions of the
// list's rows, buttons, scroll bar and arrow bar, and the row records of an inventory or
// a box entry. Each dialog keeps its own named operations and calls these.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnMenuDlgEquipListCommon;
class PlayerGameData;
struct EquipListRecord;
struct MenuPointerInfo;

namespace inventorylist {

// The category (top four bits) and the id (low 28 bits) of a box entry's key word.
inline tl_int32 CategoryOfKey(tl_int32 key) { return static_cast<tl_int32>(static_cast<tl_uint32>(key) & 0xF0000000u); }
inline tl_int32 IdOfKey(tl_int32 key) { return key & 0x0FFFFFFF; }

// The entry value the order vector names at a list position; -1 outside either vector.
tl_int32 EntryAt(ZarnMenuDlgEquipListCommon& list, tl_int32 position);

// The event to the nested dialogs of "cursor" and "list_cursor".
void SendToCursors(ZarnMenuDlgEquipListCommon& list, tl_int32 event);
// The list box's scroll: the rows are sent again, sound 0.
void ListScrolled(ZarnMenuDlgEquipListCommon& list);
// The list box's cursor move: the rows are sent again; a changed cursor sends 8060 to
// both cursors with sound 0.
void ListCursorMoved(ZarnMenuDlgEquipListCommon& list, bool changed);

// The visible row r of a pointer key base + r: r below the visible rows and the view
// start + r inside the list; -1 otherwise.
tl_int32 PointerRow(const ZarnMenuDlgEquipListCommon& list, tl_int32 key, tl_int32 base);
// The first row of the two row key ranges (100 + r the buttons, 200 + r the data rows).
tl_int32 PointerListRow(const ZarnMenuDlgEquipListCommon& list, tl_int32 key);
// The cursor on visible row r, placed at the next update, as a changed cursor move.
void PutCursorOnRow(ZarnMenuDlgEquipListCommon& list, tl_int32 row);
// A press repeat on the scroll bar (up in its upper zone, down in its lower) or on the
// arrow bar (the next tab in its right zone, the previous in its left), wrapping only for
// the first event of the press. True when the key was one of the two.
bool PointerBarRepeat(ZarnMenuDlgEquipListCommon& list, tl_int32 key, const MenuPointerInfo& info, tl_int32 scrollKey,
                      tl_int32 arrowKey);

// One step of the placement dialog's open and close bookkeeping over animation slot 0:
// a changed request reverses a playing animation or plays `open` (request 1) or `close`
// (request 2); equal words with nothing playing end the step. Answers the request that
// finished (1 opened, 2 closed; both words are then 0), else 0.
tl_int32 StepPlacementAnimation(ZarnMenuDlgEquipListCommon& list, tl_int32& shown, tl_int32& request,
                                const tl_wchar* open, const tl_wchar* close);

// When the list goes: with the player's game data, saving allowed (state 20 at 0) and no
// tutorial running, state 138 := 1 and a profile save is asked for.
void RequestProfileSaveAtClose();

// The pointer regions of a list: the whole dialog (key 99999999), "list%d" of
// "Ins_data_list" (200 + n) and "button%d_0" of "Ins_I02-02" (100 + n, the list itself
// when there is no such dialog) for the visible rows, the scroll bar and the arrow bar
// of "Ins_I02-02" (their keys; the scroll bar only with `scrollBar`). A missing dialog or
// object gets no region.
void AddListPointerRegions(ZarnMenuDlgEquipListCommon& list, tl_int32 scrollKey, tl_int32 arrowKey,
                           bool scrollBar = true);
// Every pointer region of the list's menu system goes.
void ClearPointerRegions(ZarnMenuDlgEquipListCommon& list);

// The row record of inventory entry i (enabled entries only) with third value 1 and the
// equipped mark.
bool FillInventoryRecord(PlayerGameData& player, tl_int32 i, bool byInventoryIndex, EquipListRecord& record);
// The row record of box entry i (used entries of 0..2047 only) with third value 2.
bool FillBoxRecord(PlayerGameData& player, tl_int32 i, EquipListRecord& record);

}  // namespace inventorylist
}  // namespace NS_ZARN
