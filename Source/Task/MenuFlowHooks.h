// The menu layer's place in the game flow: the fade layers of the fade manager and the
// game menu systems. The menu layer sits beside the flow; the
// program registers these hooks; without them the fade calls of the flow and the world
// gates answer as if no fade manager existed (transparent, done, nothing changed).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

struct MenuFlowHooks {
  // Colours are 0xAARRGGBB words; layers 0..6 (others are ignored or read as absent).
  bool (*requestFade)(tl_uint32 layer, tl_uint32 colour, tl_float32 time);
  void (*setFadeLayerColour)(tl_uint32 layer, tl_uint32 colour);
  tl_float32 (*getFadeRemaining)(tl_uint32 layer);
  // The layer's current colour, its target's red (0..1), the composite's alpha (0..1).
  tl_uint32 (*getFadeLayerColour)(tl_uint32 layer);
  tl_float32 (*getFadeLayerAlpha)(tl_uint32 layer);
  tl_float32 (*getFadeTargetRed)(tl_uint32 layer);
  tl_float32 (*getCombinedFadeAlpha)();
  void (*setFadeLayerFlags)(tl_uint32 layer, bool hidden, bool paused);
  void (*updateFades)(tl_float32 dt);
};

// Not owned; null removes them.
void SetMenuFlowHooks(const MenuFlowHooks* hooks);
const MenuFlowHooks* GetMenuFlowHooks();

class ZarnMenuSys;
class MenuData;

// The game menu systems the flow's steps own: made by name (null when none can be
// made), updated once a frame, asked whether texture packs still load, destroyed; the
// menu script of a name started on a system (false when there is no such script); the
// menu manager's entry systems; a step's holder of menu scripts, its section's scripts
// asked for (and whether they still load), and the holder destroyed.
struct MenuSysFlowHooks {
  ZarnMenuSys* (*create)(const tl_wchar* name);
  void (*update)(ZarnMenuSys* system, tl_float32 dt);
  bool (*hasPendingTextures)(ZarnMenuSys* system);
  void (*destroy)(ZarnMenuSys* system);
  bool (*startScript)(ZarnMenuSys* system, const tl_wchar* script, tl_int32 mapId, tl_int32 padSlot);
  void (*setEntry)(tl_int32 entry, ZarnMenuSys* system);
  MenuData* (*createData)();
  void (*loadDataSection)(MenuData* data, const char* section);
  void (*destroyData)(MenuData* data);
  bool (*isDataLoading)(MenuData* data);
};
void SetMenuSysFlowHooks(const MenuSysFlowHooks* hooks);
const MenuSysFlowHooks* GetMenuSysFlowHooks();

// The menu manager as the world's steps reach it; each answers as if there were no menu
// manager (false, 0, nothing) while there is none.
struct MenuManFlowHooks {
  bool (*exists)();
  bool (*isBlockingPlay)();
  tl_uint32 (*getStateFlags)();
  void (*closeMenusForMode)(tl_int32 mode);
  void (*setBlockMapId)(tl_int32 mapId);
  // The three place-name words to -1; the current place-name id; the suppression byte set.
  void (*resetPlaceNames)();
  void (*setPlaceNameId)(tl_int32 id);
  void (*suppressPlaceName)();
  // An id pair into the slot (1: the second).
  void (*setIdPair)(tl_int32 id, tl_int32 value, tl_int32 slot);
  // The common menu text of the id (banks 124, then 76); null when neither has it.
  const tl_wchar* (*commonText)(tl_int32 id);
  // The menu sound of the id played as the kind; the cue of the id's slot stopped.
  void (*playSound)(tl_int32 id, tl_int32 kind);
  void (*stopSoundSlot)(tl_int32 id);
  // The hide-HUD byte set.
  void (*setHideHud)();
  // One entry of the slot list (0..9): used, then the name (16 units and a terminator),
  // soul level, play time in seconds and map id of a used slot. May be null.
  void (*fillSlotListEntry)(tl_int32 slot, bool used, const tl_uint16* name, tl_int32 soulLv, tl_int32 playSeconds,
                            tl_int32 mapId);
  // A ranking screen dialog exists. May be null.
  bool (*isRankingOpen)();
  // The menu manager's value record of a status tag: false when it has none; else the
  // value it holds and whether it is tracked. May be null.
  bool (*getValueRecord)(tl_int32 tag, tl_float32* held, bool* tracked);
  // The record of the tag takes the value and the tracked mark. May be null.
  void (*setValueRecord)(tl_int32 tag, tl_float32 value);
};
void SetMenuManFlowHooks(const MenuManFlowHooks* hooks);
const MenuManFlowHooks* GetMenuManFlowHooks();

// The menu states as the flow's steps read and write them: installed where the game menu
// systems run, whose menus answer the states the steps wait on (without them the flow's
// gate answers as if the menus had finished). Menu state n (0..499; false without a menu
// manager), written, all cleared.
struct MenuStateFlowHooks {
  bool (*getState)(tl_int32 n, tl_int32* value);
  void (*setState)(tl_int32 n, tl_int32 value);
  void (*clearStates)();
};
void SetMenuStateFlowHooks(const MenuStateFlowHooks* hooks);
const MenuStateFlowHooks* GetMenuStateFlowHooks();

// The title screen's result as the flow reads and writes it: installed where the title
// dialog runs (without them the gate keeps the value itself).
struct MenuTitleFlowHooks {
  tl_int32 (*getResult)();
  void (*setResult)(tl_int32 result);
  // The next title dialog opens on its items.
  void (*openOnItems)();
};
void SetMenuTitleFlowHooks(const MenuTitleFlowHooks* hooks);

// The general message dialog as the flow asks it: a request (body id, the two button
// ids, the event-category byte, the error code, the type), whether a dialog is up (its
// owner exists) and the answer (-1 pending, else 0, 1 or 2). Installed where the general
// dialog runs; without them the gate answers as if the question had been answered 1.
struct MenuDialogFlowHooks {
  void (*request)(tl_int32 mainId, tl_int32 button0Id, tl_int32 button1Id, tl_uint8 eventCategory, tl_int32 errorCode,
                  tl_int32 type);
  bool (*isShown)();
  tl_int32 (*answer)();
  // The same request with a body given as text (the caller keeps it while the dialog shows).
  void (*requestText)(const tl_wchar* text, tl_int32 button0Id, tl_int32 button1Id, tl_int32 type);
  // The message id of the request standing now (0 for a body given as text).
  tl_int32 (*messageId)();
};
void SetMenuDialogFlowHooks(const MenuDialogFlowHooks* hooks);
const MenuDialogFlowHooks* GetMenuDialogFlowHooks();
const MenuTitleFlowHooks* GetMenuTitleFlowHooks();

// The option screens the title flow opens (brightness, options, PC settings, keys): their
// opening contexts set at the title, whether an instance is still up, and the words the
// flow reads once a screen closed. Installed where the option dialogs run; without them
// the gate answers as if each screen had closed kept and unchanged.
struct MenuOptionFlowHooks {
  void (*setPcSettingContext)(tl_int32 context);
  bool (*isPcSettingShown)();
  void (*setKeyConfigTitleContext)();
  bool (*isKeyConfigShown)();
  void (*openBrightnessAtTitle)();
  tl_int32 (*brightnessCancelled)();
  void (*openOptionAtTitle)();
  tl_int32 (*optionCancelled)();
  tl_int32 (*pcSettingResult)();
  tl_uint8 (*keyConfigExitType)();
};
void SetMenuOptionFlowHooks(const MenuOptionFlowHooks* hooks);
const MenuOptionFlowHooks* GetMenuOptionFlowHooks();

}  // namespace NS_ZARN
