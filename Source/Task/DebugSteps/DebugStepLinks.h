// What the debug viewer steps take from their neighbours beyond the game-flow gate:
// the entries of a list file, the sound banks and music they hold, and the model
// files the viewer loads. The program's own links go to the file and sound managers;
// tests install fakes.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "Math/MathTypes.h"

namespace NS_ZARN {

class FileCap;
class GameRend;
class DbgModelSet;

// The file kinds the model viewer loads.
enum class DbgModelFileKind : tl_int32 { kNone = -1, kLoadList, kObjbnd, kPartsbnd };

// What the model viewer shows of a slot's current animation.
struct DbgAnimationInfo {
  enum Reuse : tl_int32 { kOwn = 0, kFullCopy, kMotionOnly, kEventsOnly };
  tl_int32 id = -1;
  tl_int32 reuse = kOwn;
  tl_int32 sourceId = -1;  // the animation reused (full copy or motion only)
  tl_float32 time = 0.0f;  // play time in seconds
  tl_float32 length = 0.0f;
};

// The model viewer's models, made by the model library (Source/Task/DebugSteps/Models),
// which installs these hooks before the program entry; without them the viewer builds
// none. A set holds up to four slots, each a model instance of the loaded file with its
// animation control and the list of its animations.
struct DbgModelHooks {
  // The slots of a loaded file by its kind: a load list gives slot 0 its first "flver"
  // or "chrbnd" model and the animations of its last "anibnd"; an object binder four
  // slots, a parts binder two, one per model and animation pair. Null when none.
  DbgModelSet* (*build)(FileCap* file, DbgModelFileKind kind);
  void (*release)(DbgModelSet* set);
  tl_int32 (*animationCount)(DbgModelSet* set, tl_int32 slot);
  // The index-th animation of the slot's list starts at once; the placement returns to
  // the origin.
  void (*start)(DbgModelSet* set, tl_int32 slot, tl_int32 index);
  // The selected slot's animation advances by the step (which may be 0 or negative);
  // the others only refresh their model instance. With movement, the selected model
  // moves by its animation's root motion and returns to the origin whenever the
  // animation starts again; without, it stays at the origin.
  void (*advance)(DbgModelSet* set, tl_int32 selected, tl_float32 step, bool movement);
  bool (*info)(DbgModelSet* set, tl_int32 slot, DbgAnimationInfo* out);
  bool (*position)(DbgModelSet* set, tl_int32 slot, Vec4* out);
};
void SetDbgModelHooks(const DbgModelHooks* hooks);
const DbgModelHooks* GetDbgModelHooks();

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
  // The models of a loaded file, through the model hooks (null and nothing without them,
  // or without models); the operations of DbgModelHooks, a null set answering 0, false
  // and nothing.
  virtual DbgModelSet* BuildModels(FileCap* file, DbgModelFileKind kind);
  virtual void ReleaseModels(DbgModelSet* set);
  virtual tl_int32 GetAnimationCount(DbgModelSet* set, tl_int32 slot);
  virtual void StartAnimation(DbgModelSet* set, tl_int32 slot, tl_int32 index);
  virtual void AdvanceModels(DbgModelSet* set, tl_int32 selected, tl_float32 step, bool movement);
  virtual bool GetAnimationInfo(DbgModelSet* set, tl_int32 slot, DbgAnimationInfo* info);
  virtual bool GetModelPosition(DbgModelSet* set, tl_int32 slot, Vec4* position);

  // ---- the viewers' scene: the game renderer made through the game flow's renderer
  // hooks (null without them), the camera manager's view camera flown by the debug
  // camera pad with the sound listener following it, and the renderer's frame: the
  // graphics manager draws the renderer's plan in place of the main plan, the renderer
  // takes the view camera and updates with the time step.
  // The renderers made here are kept in a list while they live (room for
  // kLiveRendererRoom; one made beyond that is traced and left to its step).
  virtual GameRend* CreateRenderer();
  virtual void DestroyRenderer(GameRend* renderer);
  // The program's end: every listed renderer still alive (a viewer's step running when
  // the program stops) is destroyed before the world's shared entities go, so that its
  // references on them are given back; a step's later DestroyRenderer of one of them does
  // nothing. The number destroyed.
  static tl_int32 DestroyLiveRenderers();
  static tl_int32 GetLiveRendererCount();
  static constexpr tl_int32 kLiveRendererRoom = 8;
  virtual void FlyCamera();
  virtual void DrawScene(GameRend* renderer, tl_float32 dt);
  // Drops the object the physics manager holds in its held-object slot, when there is
  // one (the program's links; nothing here).
  virtual void ReleaseHeldPhysicsObject() {}
  // Arms the world character manager's one-shot request to take its debug switches from
  // the game properties (the program's links; nothing here).
  virtual void RequestStoredChrSwitches() {}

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
