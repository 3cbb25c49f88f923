// Scenes of a menu layout: the timeline of a whole dialog. For each object, named by its
// object name, a scene lists keys that at given frames start a layout animation on the
// object or a sub-scene on the dialog the object nests. A dialog plays scenes in its
// scene slots and hands each frame its slot time crosses to the scene (Step); the scene
// holds no playback state of its own.
#pragma once

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"

namespace TLKR {
class TLAllocator;
}

namespace EzMenu {
class EzMenuDialog;
class EzMenuDlgObj;
}  // namespace EzMenu

namespace EzMenu::DynamicUI {

class CMenuResourceFactory;
class MenuLayoutAnimation;

struct MenuLayoutSceneKey {
  enum : tl_int32 { kSubScene = 0, kAnimation = 1 };
  enum : tl_int32 { kLoop = 0, kStretch = 1, kEndless = 2 };
  tl_int32 start = 0;
  tl_int32 span = 0;
  tl_int32 kind = -1;
  tl_int32 mode = 0;
  // The target of the kind (a scene or an animation of the layout), or null.
  const void* target = nullptr;
  bool reverse = false;
};

struct MenuLayoutSceneTrack {
  tl_wchar* name = nullptr;  // the object's name, terminated
  MenuLayoutSceneKey* keys = nullptr;
  tl_uint32 keyCount = 0;
  bool endless = false;
};

class MenuLayoutScene {
 public:
  MenuLayoutScene() {}
  ~MenuLayoutScene() { Release(); }
  MenuLayoutScene(const MenuLayoutScene&) = delete;
  MenuLayoutScene& operator=(const MenuLayoutScene&) = delete;

  // Fills the scene from a scene record; targets come from the factory, whose scene
  // objects all exist by then. false (nothing kept) when memory runs out.
  bool Build(const MenuLayoutView& record, CMenuResourceFactory* factory, TLKR::TLAllocator* allocator);
  void Release();

  const MenuLayoutString& GetName() const { return name_; }
  tl_int32 GetLength() const { return length_; }
  bool IsEndless() const { return endless_; }
  tl_uint32 GetTrackCount() const { return trackCount_; }
  const MenuLayoutSceneTrack* GetTrack(tl_uint32 i) const { return i < trackCount_ ? &tracks_[i] : nullptr; }

  // Applies the keys of every track at frame F of a dialog's scene slot; speed is the
  // slot speed's magnitude, backwards whether it is negative.
  void Step(EzMenuDialog* dialog, tl_int32 frame, bool backwards, float speed, tl_int32 slot) const;
  // Multiplies by factor the non-zero speeds of the animation slot of every object the
  // scene drives, and of the scene slot of the dialogs they nest (once per object).
  void RescaleDrivenSpeeds(EzMenuDialog* dialog, float factor, tl_int32 slot) const;
  // One Update of every object the scene drives (once per object).
  void UpdateDrivenObjects(EzMenuDialog* dialog, float dt) const;

 private:
  // The object of track i, when no earlier track names the same object.
  EzMenuDlgObj* DistinctObject(EzMenuDialog* dialog, tl_uint32 i) const;

  MenuLayoutString name_;
  MenuLayoutSceneTrack* tracks_ = nullptr;
  tl_uint32 trackCount_ = 0;
  tl_int32 length_ = 0;
  bool endless_ = false;
  TLKR::TLAllocator* allocator_ = nullptr;
};

}  // namespace EzMenu::DynamicUI
