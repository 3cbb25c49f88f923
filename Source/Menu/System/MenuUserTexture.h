// The program-wide table of the menu's user textures: the seventeen now-loading
// pictures, each a texture pack "menutexture:/NN.tpf" loaded when the menu manager asks
// for it, handed to the layout "E00_00" of its menu system under key 1000 once it has
// arrived, and withdrawn and released when asked. States per entry: 0 not handed over,
// 1 handed over, 2 release requested. Main thread only.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuNode;
class FileCap;
class ZarnMenuSys;

struct MenuUserTextureStates {
  tl_int32 state[17] = {};
};

struct MenuUserTextureEntry {
  FileCap* fileCap = nullptr;
  ZarnMenuSys* owner = nullptr;
  tl_int32 textureKey = 1000;
  tl_wchar resName[3] = {};
  const tl_wchar* dlgResName = u"E00_00";
};

struct MenuUserTexture {
  static constexpr tl_int32 kEntries = 17;

  static bool IsValidIndex(tl_int32 index) { return index >= 0 && index < kEntries; }
  // The entry of a valid index, else null.
  static MenuUserTextureEntry* GetEntry(tl_int32 index);
  // The states the menu layer keeps (one record for the program).
  static MenuUserTextureStates& GetStates();
  static void SetOwner(tl_int32 index, ZarnMenuSys* system);
  // True at once when the entry holds a pack; otherwise starts its load (false when no
  // capsule could be made, and for an invalid index).
  static bool Load(tl_int32 index);
  static bool FormatPath(tl_int32 index, tl_wchar* out, tl_uint32 capacity);
  // The loaded packs of the system's entries in state 0 go to their layouts; state 1.
  static void HandOver(MenuUserTextureStates& states, ZarnMenuSys* system);
  static void RequestRelease(tl_int32 index, MenuUserTextureStates& states);
  // The system's entries in state 2 are withdrawn from their layouts and unloaded.
  static void ReleaseRequested(MenuUserTextureStates& states, ZarnMenuSys* system);
  static bool Unload(tl_int32 index, MenuUserTextureStates& states);
  // "Menu User Texture Data": one "User Texture" node per entry with its capsule, owner,
  // names and load state (the menu manager builds it into its page).
  static void BuildDebugPage(DbgMenuNode* parent);
  // Line n (0..4) of the entry's node.
  static void DrawDebugLine(MenuUserTextureEntry* entry, DbgMenuDraw& draw, tl_int32 line);
};

}  // namespace NS_ZARN
