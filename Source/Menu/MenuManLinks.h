// The menu manager's one gate to the subsystems it reads and drives that other parts of
// the game own: the local and remote players, the map region under the player, the
// game data and options, the user manager's pad, the movie player, the fades, the
// now-loading textures, the menu dialogs that other code opens, the message tags and
// the sound manager.
//
// The base answers as the program does while those subsystems are absent: nothing is
// there (no player, no region, no movie, no dialog), the steps that need them are
// skipped. The message tags, the sound cues and the fades reach the real services: the
// tag manager and the fade manager when they exist, and the sound library's cue handles.
#pragma once

#include "ApplicationLibrary/Vellacord_fmod/VCSoundId.h"
#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace TLKR {
class TLAllocator;
}

namespace NS_ZARN {

class VcBankResCap;

// Companions of the menu manager that modules above the menu core build (the HUD's
// item-get and resistance-gauge managers): made with it, updated once a frame by its
// update, destroyed with it. Installed by the program (not owned); null removes them.
struct MenuCompanionHooks {
  void (*create)();
  void (*update)(tl_float32 dt);
  void (*destroy)();
  // The item-get display takes an obtained item; false while there is none.
  bool (*pushItemGet)(tl_int32 category, tl_int32 id, tl_int32 count);
};
void SetMenuCompanionHooks(const MenuCompanionHooks* hooks);
const MenuCompanionHooks* GetMenuCompanionHooks();

// Whether a PC display settings or key configuration instance is up: the option dialogs'
// answers, installed by the program (null: none is up).
void SetMenuOptionOpenQueries(bool (*pcOption)(), bool (*keyOption)());

// The menus' record of the player's numbers, which a module above the menu core owns:
// started empty at the end of every menu update. Installed by the program; null (the
// default) leaves no record.
void SetMenuPcParamReset(void (*reset)());
auto GetMenuPcParamReset() -> void (*)();

class MenuManLinks {
 public:
  virtual ~MenuManLinks() {}

  // ---- heaps, window
  // The menu heap (the memory manager's); the engine's default heap while there is none.
  virtual TLKR::TLAllocator* GetMenuHeap();
  virtual void* GetGameWindowHandle() { return nullptr; }
  // Posts the close message (no parameters) to the game window, when there is one.
  virtual void PostGameWindowClose();

  // ---- companions that other subsystems build (event action prompts, contents help,
  // item-get and resistance-gauge managers, the menu parameter holder)
  // The base runs the companion hooks the program installs (SetMenuCompanionHooks).
  virtual void CreateCompanions();
  virtual void DestroyCompanions();
  virtual void UpdateCompanions(tl_float32 dt);
  // The base resets the menus' player record the program installs (SetMenuPcParamReset).
  virtual void UpdateMenuPcParam();
  // An obtained item for the item-get display; false while there is none to take it. The
  // base hands it to the companion hooks' item-get display.
  virtual bool PushItemGet(tl_int32 category, tl_int32 id, tl_int32 count);
  // Entry n of the event scripts' item list (a count and a weight): the item lines of the
  // information message the scripts filled, which stays pending while its dialog shows;
  // false, leaving both, without the message or for an entry that is not an item line.
  virtual bool GetEventItemEntry(tl_int32 index, tl_int32& count, tl_float32& weight);

  // ---- the user manager's pad
  virtual tl_int32 GetUserPadIndex() { return -1; }

  // ---- the local player
  virtual bool HasLocalPlayer() { return false; }
  virtual tl_int32 GetLocalPlayerHp() { return 0; }
  // Its hit points over its maximum hit points; 0 without a player (or a maximum of 0).
  virtual tl_float32 GetLocalPlayerHpRatio() { return 0.0f; }
  // Whether the player's special effects hold an active state of kind 117 or 136.
  virtual bool HasBlockingSpecialState() { return false; }
  // The map region the local player stands in: its name id and its block's map id
  // (AA<<24 | BB<<16 | CC<<8 | DD); false when it stands in none.
  virtual bool GetPlayerMapRegion(tl_int32&, tl_uint32&) { return false; }

  // ---- remote players (0..2) and characters by handle
  // The hit points of a remote player's game data; false when the record is absent.
  virtual bool GetRemotePlayerHp(tl_int32, tl_int32&) { return false; }
  // The handle of the remote player's character when it exists and the watcher (the
  // character debug page's selection, else the local player) is hostile to it; else -1.
  virtual tl_int32 GetHostileRemotePlayerHandle(tl_int32) { return -1; }
  // The hit points of the character of a handle; false when there is none.
  virtual bool GetChrHpByHandle(tl_int32, tl_int32&) { return false; }
  // The handle of the character of a map entity id, -1 when there is none.
  virtual tl_int32 GetChrHandleByEntityId(tl_int32) { return -1; }

  // ---- the game manager and game data
  virtual bool HasGameData() { return false; }
  // The souls of the local player's game data; false (nothing written) without one.
  virtual bool GetLocalPlayerSoul(tl_int32*) { return false; }
  // Whether the profile summary counts a used character slot; false while there is no
  // profile summary (the flag then stays as it was).
  virtual bool GetProfileHasSaves(bool*) { return false; }
  // The file manager's read-error flag (its message is up).
  virtual bool IsFileReadError() { return false; }
  // A call of the online platform's library by ordinal (a traced no-op of the Live layer).
  virtual void CallLiveOrdinal(tl_int32 ordinal, tl_int32 argument);
  virtual bool IsSaveRefused() { return false; }
  // Default: the game manager keeps no lock of the recorded map name, so it is never locked.
  virtual bool IsMapNameRecordLocked() { return false; }
  virtual void SaveRequest(tl_uint8) {}
  virtual void SaveRequestProfile() {}
  // The tutorial the event scripts begin and end is running.
  virtual bool IsTutorialRunning() { return false; }
  // Quitting from the system menu is offered: no other player in the play and the game
  // manager's play flag up. The base offers it.
  virtual bool IsQuitAvailable() { return true; }
  // The game manager's current profile index (the save slot in use); 0 without one.
  virtual tl_int32 GetCurrentProfileIndex() { return 0; }
  // The game manager's Mersenne twister; 0 without a game manager.
  virtual tl_uint32 NextMtRandom() { return 0; }
  // The HUD option byte of the option data (shown without one) and its talk switch.
  virtual tl_uint8 GetHudOption() { return 1; }
  // Default: the option data holds no talk switch byte, so it is never on.
  virtual bool IsHudTalkSwitchOn() { return false; }

  // ---- menus of other subsystems
  // The general dialog's owner-exists byte.
  virtual bool IsGeneralOwnerOpen();
  // The talk manager's input block (the pad's game actions wait while it is above 0); the
  // flag byte of the player's control record that the menus clear while they are up.
  virtual void BlockTalkInput(tl_float32) {}
  // Default: the player's control record has no menu flag byte, so nothing is cleared.
  virtual void ClearPlayerMenuFlag() {}
  // The option dialogs' queries the program installs (SetMenuOptionOpenQueries); false
  // without them.
  virtual bool IsPcOptionOpen();
  virtual bool IsKeyOptionOpen();
  virtual bool IsRankingOpen() { return false; }
  // Default: no player assessment flag is kept by anyone, so it is never set.
  virtual bool IsPlayerAssessFlagSet() { return false; }
  virtual bool RunKickCheck() { return false; }

  // ---- movies, fades, now-loading textures
  virtual bool IsMoviePlayingOrPreparing() { return false; }
  virtual void PlayMovie(tl_int32, tl_int32, tl_int32, bool, bool) {}
  // The movie player's stop request for the movie it plays.
  virtual void StopMovie() {}
  // Fade layer 0 set at once to black with the alpha (0 transparent, 1 opaque).
  virtual void SetFadeLayer0Black(tl_float32 alpha);
  // Through the loader the menu layer installs (nothing without one).
  virtual void LoadNowLoadingTexture(tl_int32 screen);

  // ---- message tags (the tag manager when it exists)
  virtual void SetTagFloat(tl_int32 colourId, tl_int32 row, tl_float32 value);
  virtual void SetTagInt(tl_int32 colourId, tl_int32 row, tl_int32 value);

  // ---- sound: a cue of the category letter (type) and number, an empty handle when
  // none can be made; the game sound system supplies the real one.
  virtual VCSoundHandle CreateSoundHandleFromCategoryId(tl_int32, tl_int32) { return VCSoundHandle(); }
  virtual void StopCue(const TLVC::VCCueHandle& cue) { cue.Stop(); }  // default: stopping the cue is the service
  // One reference of a talk sound bank given back to the sound manager.
  virtual void ReleaseSoundBank(VcBankResCap*) {}
};

// The loader of the now-loading pictures (the user-texture table); null removes it.
typedef bool (*MenuNowLoadingLoader)(tl_int32 screen);
void SetNowLoadingTextureLoader(MenuNowLoadingLoader loader);

// The gate in use (the base when none is set); the spine sets the program's.
MenuManLinks& GetMenuManLinks();
void SetMenuManLinks(MenuManLinks* links);

}  // namespace NS_ZARN
