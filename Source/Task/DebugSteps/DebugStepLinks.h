// What the debug viewer steps take from their neighbours beyond the game-flow gate:
// the entries of a list file, the sound banks and music they hold, and the model
// files the viewer loads. The program's own links go to the file and sound managers;
// tests install fakes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class FileCap;

// The file kinds the model viewer loads.
enum class DbgModelFileKind : tl_int32 { kNone = -1, kLoadList, kObjbnd, kPartsbnd };

class DebugStepLinks {
 public:
  virtual ~DebugStepLinks() {}

  // ---- list files ("*.loadlistlist": a name and an optional comment per line)
  virtual FileCap* RequestList(const tl_wchar* path);
  virtual bool IsListLoading(FileCap* list);
  virtual void ReleaseList(FileCap* list);
  virtual tl_int32 GetListCount(FileCap* list);
  // Null past the end or for a missing name or comment.
  virtual const tl_wchar* GetListName(FileCap* list, tl_int32 index);
  virtual const tl_wchar* GetListComment(FileCap* list, tl_int32 index);

  // ---- sound
  virtual void LoadMapSoundBanks(tl_int32 slot, tl_int32 area);
  virtual bool AreMapSoundBanksLoaded(tl_int32 slot);
  virtual void ReleaseMapSoundBanks(tl_int32 slot);
  virtual void AcquireChrSoundBank(tl_int32 character);
  virtual void ReleaseChrSoundBank(tl_int32 character);
  // The music of the id (a sound of kind 6) started into the step's cue, stopped, and
  // whether it has stopped.
  virtual void PlayMusic(tl_int32 id);
  virtual void StopMusic();
  virtual bool IsMusicStopped();

  // ---- the model viewer's file and its animations
  virtual FileCap* LoadModelFile(DbgModelFileKind kind, const tl_wchar* name);
  virtual bool IsModelFileLoading(FileCap* file);
  virtual void ReleaseModelFile(FileCap* file);
  // The animation count of a slot's model (0 when the slot has none).
  virtual tl_int32 GetAnimationCount(tl_int32 slot) { (void)slot; return 0; }
  virtual void StartAnimation(tl_int32 slot, tl_int32 index) { (void)slot, (void)index; }

  // ---- debug lines in the world, in a colour (red, green, blue, alpha), on the graphics
  // manager's first drawer (nothing without one)
  virtual void DrawLine(const Vec4& a, const Vec4& b, const tl_float32 (&colour)[4]);

  // ---- the 1280 x 720 screen, on the graphics manager's screen drawer (its second; nothing
  // without one), alpha-blended: a filled rectangle in a colour, and a picture (a texture
  // of the loaded packs, looked up by name; none of that name draws nothing) by its
  // top-left corner and size with an alpha.
  virtual void DrawScreenRect(tl_float32 x, tl_float32 y, tl_float32 width, tl_float32 height,
                              const tl_float32 (&colour)[4]);
  virtual void DrawPicture(const tl_wchar* name, tl_float32 x, tl_float32 y, tl_float32 width, tl_float32 height,
                           tl_float32 alpha);

  // ---- the stored selections of the lists (row = index mod 10, page = index / 10): the
  // game properties "ModelViewerMenu.Def.SelectIdx" and "MoveMapMenu.Def.SelectIdx",
  // which nothing fills (0).
  enum SelectList : tl_int32 { kModelViewerList, kMoveMapList };
  virtual tl_int32 GetSelectIndex(SelectList list) { (void)list; return 0; }

  // ---- the build-description lines the debug selection shows (null: none)
  virtual const char* GetBuildText() { return nullptr; }
  virtual const char* GetBootText() { return nullptr; }

 private:
  bool musicStopped_ = true;
};

// The links in use: the program's own until one is set (null returns to them).
void SetDebugStepLinks(DebugStepLinks* links);
DebugStepLinks& DebugLinks();

}  // namespace NS_ZARN
