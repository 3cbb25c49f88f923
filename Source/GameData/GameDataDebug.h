// The debug pages of the game data: the manager's "GameData" page (play time, the
// disconnection points, the character's counters, the weight test and the switch of the
// extra player data's pages) and the pages of the blocks under it. Pages exist only
// under a debug-menu root; every owner keeps a null page otherwise.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuItemNode;
class GameDataMan;

// "Play Time : %03d:%02d:%02d" of a play time in milliseconds.
void FormatPlayTime(tl_uint32 playTimeMs, tl_wchar* out, tl_int32 capacity);

// The "GameData" page under the root (null without a root or when the root refuses it).
DbgMenuItemNode* BuildGameDataPage(GameDataMan& man, DbgMenuItemNode* root);
// Takes the page out of its parent and deletes it (nothing for null).
void ReleaseGameDataPage(DbgMenuItemNode* page);
// The option, PC option and player pages under the manager's page, and their removal.
void AddGameDataBlockPages(GameDataMan& man);
void RemoveGameDataBlockPages(GameDataMan& man);
// "Change Character Param" under the manager's page: "パラメータ変更:【%s】[push enter]"
// for every "CharaInitParam" row with the row's name; activating one applies the row to
// the local player's data (statistics and items without stacking, gender, tendencies)
// and works out its derived maxima again.
void AddCharaParamPage(GameDataMan& man);
// The label of one row's entry.
void FormatCharaParamLabel(const char* rowName, tl_wchar* out, tl_int32 capacity);

}  // namespace NS_ZARN
