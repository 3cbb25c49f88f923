// The framework's menu classes as the menu system sees them: the shape host, the dialog
// with the operations the system calls in its fixed slots, the dialog object, and the
// resource manager and scene classes that are registered by name. Dialogs and dialog
// objects are created by registered class name only; the game derives from them.
#pragma once

#include "ApplicationLibrary/EzMenu/EzMenuDrawContext.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

namespace EzMenu {

class EzMenuDialog;
class EzMenuDlgObj;

namespace DynamicUI {
class CMenuResourceFactory;
class CMenuShape;
class MenuLayoutAnimation;
class MenuLayoutScene;
}  // namespace DynamicUI

namespace detail {

class EzMenuSystemImpl;

// Base of everything that carries shapes: dialogs and dialog objects. A shape calls the
// host's draw hooks while drawing, after the host has tinted its colours; the framework's
// classes leave the hooks empty, game classes override them (a gauge shortens its
// rectangle, for example).
class MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  MenuShapeHost() {}
  virtual ~MenuShapeHost() {}
  MenuShapeHost(const MenuShapeHost&) = delete;
  MenuShapeHost& operator=(const MenuShapeHost&) = delete;

  virtual void AdjustColour(tl_uint32& /*colour*/) {}
  virtual void AdjustCornerColours(tl_uint32 /*colours*/[4]) {}
  virtual void AdjustRect(EzMenuRect& /*rect*/) {}
  virtual void AdjustTexCorners(tl_uint32 /*corners*/[4]) {}
  virtual void AdjustTexRect(float /*texRect*/[4]) {}
  virtual void AdjustTexture(tl_uint32& /*handle*/) {}
  virtual void AdjustTextureEx(tl_uint32& /*handle*/, tl_uint32& /*extra*/) {}
  virtual void OnAnimatingChanged(bool /*running*/) {}
  // Maps a rectangle from the host's layout coordinates to the screen.
  virtual void LocalToScreen(EzMenuRect& /*rect*/) {}
  // Reorder the host among its siblings (a dialog in the registry, an object in its dialog).
  virtual void BringToFront() {}
  virtual void SendToBack() {}
  // Forgets the animation block (without giving it back).
  virtual void Reset() { animations_ = nullptr; }
  // Gives the animation block back.
  virtual void ReleaseAnimations() { FreeAnimationBlock(); }
  virtual EzMenuSystemImpl* GetMenuSystem() const { return nullptr; }
  // Advances the animation slots (see AdvanceAnimations).
  virtual void Update(float dt) { AdvanceAnimations(dt); }

  // Eight slots, each playing one layout animation with a speed and a time in seconds.
  // The slots live in a block taken from the menu system's object allocator while any
  // slot holds an animation; a host outside a menu system plays nothing. Slots outside
  // 0 to 7 are ignored.
  static constexpr tl_int32 kAnimationSlots = 8;
  void PlayAnimation(const DynamicUI::MenuLayoutAnimation* animation, double start, float speed, tl_int32 slot);
  void ClearAnimation(tl_int32 slot);
  // A stopped slot keeps its animation and time but does not advance.
  void StopAnimation(tl_int32 slot);
  void ResumeAnimation(tl_int32 slot);
  // The time of a frame (frame / 60 seconds).
  void SetAnimationTime(tl_int32 frame, tl_int32 slot);
  // false when the slot holds no animation.
  bool SetAnimationSpeed(float speed, tl_int32 slot);
  float GetAnimationSpeed(tl_int32 slot) const;
  double GetAnimationTime(tl_int32 slot) const;
  bool IsAnimationStopped(tl_int32 slot) const;
  const DynamicUI::MenuLayoutAnimation* GetSlotAnimation(tl_int32 slot) const;
  bool HasAnimationBlock() const { return animations_ != nullptr; }
  // Whether some slot holds an animation that is not stopped.
  bool IsAnimating() const;
  // Each running slot: time += speed x dt; a slot passing either end of its animation
  // stops there (slots do not loop).
  void AdvanceAnimations(float dt);

  // The slots' animations composed on a rectangle: offset, scale, tint, angle and the
  // rotation anchor (all neutral without animations).
  using AnimatedTransform = DynamicUI::MenuLayoutAnimation::Composed;
  AnimatedTransform GetAnimatedTransform(const EzMenuRect& rect) const;
  // The matrix that draws a rectangle as the animations place it: scaled, rotated about
  // the rotation anchor and moved; rotated tells whether it turns.
  EzMenuMatrix GetAnimationMatrix(const EzMenuRect& rect, tl_uint32& tint, bool& rotated) const;
  // The colour of a corner as the host's animations set it.
  tl_uint32 GetAnimatedCornerColour(tl_uint32 colour, tl_int32 corner) const {
    return animations_ ? AnimatedCornerColour(colour, corner) : colour;
  }
  // (x, y) times the scale of the host's animations.
  void ApplyAnimatedScale(float& x, float& y) const {
    if (animations_) AnimatedScale(x, y);
  }

  // The draw hooks a shape calls while drawing: each runs only when the host's class
  // overrides it (an empty hook changes nothing, so skipping its call is the same).
  enum : tl_uint8 {
    kHookColour = 1,
    kHookCornerColours = 2,
    kHookRect = 4,
    kHookTexCorners = 8,
    kHookTexRect = 16,
    kHookTexture = 32,
    kHookTextureEx = 64,
  };
  // The hooks the host's class overrides; worked out on the first ask, once the host is
  // built (never from a constructor or destructor). A shape asks once per draw and hands
  // the answer to the Hook calls below.
  tl_uint8 GetDrawHooks() const {
    if ((drawHooks_ & kHooksKnown) == 0) drawHooks_ = FindDrawHooks();
    return drawHooks_;
  }
  void HookColour(tl_uint8 hooks, tl_uint32& colour) {
    if (hooks & kHookColour) AdjustColour(colour);
  }
  void HookCornerColours(tl_uint8 hooks, tl_uint32 colours[4]) {
    if (hooks & kHookCornerColours) AdjustCornerColours(colours);
  }
  void HookRect(tl_uint8 hooks, EzMenuRect& rect) {
    if (hooks & kHookRect) AdjustRect(rect);
  }
  void HookTexCorners(tl_uint8 hooks, tl_uint32 corners[4]) {
    if (hooks & kHookTexCorners) AdjustTexCorners(corners);
  }
  void HookTexRect(tl_uint8 hooks, float texRect[4]) {
    if (hooks & kHookTexRect) AdjustTexRect(texRect);
  }
  void HookTexture(tl_uint8 hooks, tl_uint32& handle) {
    if (hooks & kHookTexture) AdjustTexture(handle);
  }
  void HookTextureEx(tl_uint8 hooks, tl_uint32& handle, tl_uint32& extra) {
    if (hooks & kHookTextureEx) AdjustTextureEx(handle, extra);
  }

 protected:
  // Gives the slot block back (telling OnAnimatingChanged when something ran).
  void FreeAnimationBlock();

 private:
  struct AnimationBlock;
  tl_uint32 AnimatedCornerColour(tl_uint32 colour, tl_int32 corner) const;
  void AnimatedScale(float& x, float& y) const;
  // After a change: the running flag (OnAnimatingChanged when it turns), and the block
  // given back when no slot holds an animation.
  void RefreshAnimations();
  bool ValidSlot(tl_int32 slot) const { return slot >= 0 && slot < kAnimationSlots; }
  static constexpr tl_uint8 kHooksKnown = 0x80;
  tl_uint8 FindDrawHooks() const;

  AnimationBlock* animations_ = nullptr;
  mutable tl_uint8 drawHooks_ = 0;
};

}  // namespace detail

class EzMenuDlgObj : public detail::MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuDlgObj() {}
  ~EzMenuDlgObj() override;

  enum : tl_uint8 { kFlag0 = 1, kVisible = 2, kEnabled = 4, kSetUp = 8 };

  void OnAnimatingChanged(bool running) override;
  void LocalToScreen(EzMenuRect& rect) override;
  void BringToFront() override;
  void SendToBack() override;
  void Reset() override;
  // Releases the animations, detaches a held nested dialog from the menu system, deletes
  // the shape, then resets.
  virtual void ReleaseContents();
  detail::EzMenuSystemImpl* GetMenuSystem() const override;
  void Update(float dt) override;
  // Keeps the record, joins the dialog and makes the shape of the record.
  virtual bool Setup(const DynamicUI::MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                     EzMenuDialog* dialog);
  virtual void Draw(EzMenuDrawContext* target);
  // Moves the rectangle so that its top-left is (x, y); the size stays.
  virtual void MoveTo(float x, float y);
  virtual void SetRect(const EzMenuRect& rect);
  virtual EzMenuRect GetRect() const;
  virtual bool IsShown() const { return (flags_ & (kVisible | kEnabled)) == (kVisible | kEnabled); }
  // The dialog a nested-dialog shape of the object holds, or null.
  virtual EzMenuDialog* GetNestedDialog() const;
  virtual void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) {}
  // Hands a dialog to the object's nested-dialog shape, which replaces the one it held.
  virtual void AttachNestedDialog(EzMenuDialog* dialog);

  bool SetVisible(bool visible);
  bool IsVisible() const { return (flags_ & kVisible) != 0; }
  bool IsVisibleInDialog() const;
  void SetEnabled(bool enabled);
  bool GetFlag0() const { return (flags_ & kFlag0) != 0; }
  tl_uint8 GetFlags() const { return flags_; }
  // The shape's answer (dynamic texts store it); false without a shape.
  bool SetText(const tl_wchar* text);
  // At most n - 1 characters of the shape's text and a terminator; false for no buffer or
  // n < 1.
  bool GetText(tl_wchar* buffer, tl_int32 n) const;
  // The parameter block of the object's control record (none without a record).
  DynamicUI::MenuLayoutView GetControlParameters() const;
  // The integer the object's layout record carries for the game (its word at offset 16,
  // which the framework does not read); 0 without a record.
  tl_int32 GetLayoutTag() const { return record_.I32(16); }

  tl_int32 GetId() const { return id_; }
  void SetId(tl_int32 id) { id_ = id; }
  tl_int32 GetGroup() const { return group_; }
  void SetGroup(tl_int32 group) { group_ = group; }
  DynamicUI::CMenuShape* GetShape() const { return shape_; }
  const DynamicUI::MenuLayoutView& GetRecord() const { return record_; }

  // The dialog the object belongs to, or null.
  EzMenuDialog* GetParentDialog() const { return parent_; }
  void SetParentDialog(EzMenuDialog* parent) { parent_ = parent; }
  // The object's name: its layout record's name, or for an object made without a record
  // the name value it was given.
  const VaRerez::VaRerezValue& GetNameValue() const { return name_; }
  void SetNameValue(const VaRerez::VaRerezValue& name) { name_ = name; }
  bool NameEquals(const tl_wchar* text, tl_uint32 length) const;
  tl_uint32 GetNameLength() const;
  tl_wchar GetNameUnit(tl_uint32 i) const;

 private:
  DynamicUI::MenuLayoutString RecordName() const;

  tl_int32 id_ = 0;
  tl_int32 group_ = 0;
  EzMenuDialog* parent_ = nullptr;
  DynamicUI::CMenuShape* shape_ = nullptr;
  tl_uint8 flags_ = kFlag0 | kVisible | kEnabled;
  DynamicUI::MenuLayoutView record_;
  DynamicUI::CMenuResourceFactory* factory_ = nullptr;
  VaRerez::VaRerezValue name_;
};

class EzMenuDialog : public detail::MenuShapeHost {
  TL_DECLARE_RUNTIME_CLASS();
  // A dialog has at most this many focus groups; further groups are ignored.
  static constexpr tl_uint32 kMaxFocusGroups = 16;
  // Lookups by name go through a sorted copy above this many objects.
  static constexpr tl_uint32 kLinearLookupMax = 20;
  static constexpr tl_uint32 kMaxMasks = 300;

  EzMenuDialog() {}
  // Tells the menu system (OnDialogDestroyed) so that it gives back the layout reference,
  // then releases the contents.
  ~EzMenuDialog() override;

  void LocalToScreen(EzMenuRect& rect) override;
  void BringToFront() override;
  void SendToBack() override;
  void Reset() override;
  // Frees the own shape, the objects and the sorted copy, then resets.
  virtual void ReleaseContents();
  detail::EzMenuSystemImpl* GetMenuSystem() const override { return system_; }
  void Update(float dt) override;
  // Keeps the system, the layout record and the instance name; makes the shape and the
  // objects of the record, moves the masks to the front and sets up focus.
  virtual bool Setup(const VaRerez::VaRerezValue& name, const DynamicUI::MenuLayoutView& record,
                     DynamicUI::CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system);
  virtual void Draw(EzMenuDrawContext* target);
  // active := argument; whether it changed.
  virtual bool SetActive(bool active);
  // Focuses an object of this dialog that is shown (null clears the focus); false for
  // any other object.
  virtual bool SetFocus(EzMenuDlgObj* object);
  // Focuses the object whose id is n, else the object last focused in group n.
  virtual bool FocusIdOrGroup(tl_int32 n);
  virtual void SetProperty(tl_int32 /*id*/, VaRerez::VaRerezValue /*value*/) {}
  virtual void SendEvent(tl_int32 id, VaRerez::VaRerezValue value1, VaRerez::VaRerezValue /*value2*/) {
    SetProperty(id, value1);
  }
  virtual void OnOpen() {}
  virtual void OnFocusChanged(bool /*focused*/) {}
  // Whether a blocking scene plays.
  virtual bool IsBusy();
  // The default scene records: the open scene as stored, or after PlaySceneIndex the
  // record of the current index with its reverse flag inverted.
  virtual bool PlayCurrentScene(tl_int32 slot);
  // current index := index; below 0 plays the close record, 0 to 2 PlaySceneByIndex;
  // 3 or more (no such record) or a slot outside 0 to 7 answers false and plays nothing.
  virtual bool PlaySceneIndex(tl_int32 index, tl_int32 slot);
  // Indexed record 0 to 2 (records 2 to 4); false outside.
  virtual bool PlaySceneByIndex(tl_int32 index, tl_int32 slot);

  // Scene slots: eight layout scenes playing at once, each with a time in seconds and a
  // speed; each frame the slot time crosses (frame(t) = (int)(t x 60 + 0.025)) is handed
  // to the scene. The slots live in a block taken from the menu system's object
  // allocator while any slot holds a scene. Slots outside 0 to 7 are ignored.
  static constexpr tl_int32 kSceneSlots = 8;
  static tl_int32 SceneFrame(double seconds);
  // Stores the scene in the slot and applies its first frame (frame(start) + 1 backwards);
  // false for no scene, a bad slot or no block.
  bool StartScene(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot);
  using MenuShapeHost::PlayAnimation;
  void PlayAnimation(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot);
  // The slot blocks while it plays and the menu system is flagged busy.
  void PlayAnimationBlocking(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot);
  // The slot starts again at either end (unless the scene is endless).
  void PlayAnimationLooped(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot);
  void AdvanceScenes(float dt);
  void StopScene(tl_int32 slot);
  // Moves the slot to a frame; with apply, the frames between are applied and the driven
  // objects updated frame by frame.
  void SeekScene(tl_int32 frame, tl_int32 slot, bool apply);
  // Slot -1: whether any slot plays.
  bool IsAnimationPlaying(tl_int32 slot) const;
  // The scene slot's speed (the shape-host slots are MenuShapeHost::SetAnimationSpeed);
  // false for an empty slot, a new speed of 0 or an old one of 0. The scene rescales the
  // speeds of what it drives.
  bool SetAnimationSpeed(float speed, tl_int32 slot);
  float GetAnimationSpeed(tl_int32 slot) const;
  const DynamicUI::MenuLayoutScene* GetSlotScene(tl_int32 slot) const;
  double GetSceneTime(tl_int32 slot) const;
  bool HasSceneBlock() const { return scenes_ != nullptr; }
  struct SceneRecord {
    const DynamicUI::MenuLayoutScene* scene = nullptr;
    bool reverse = false;
  };
  // false when the record holds no scene; reversed records start at their end.
  bool PlaySceneRecord(const SceneRecord& record, tl_int32 slot);
  const SceneRecord& GetSceneRecord(tl_uint32 i) const { return sceneRecords_[i < 5 ? i : 0]; }
  tl_int32 GetCurrentSceneIndex() const { return currentSceneIndex_; }
  // The name's text (the empty text when the name is not a string) and its length.
  const tl_wchar* GetName() const;
  tl_uint32 GetNameLength() const;
  const VaRerez::VaRerezValue& GetNameValue() const { return name_; }
  // Names the dialog and attaches it to the system (a nested dialog registered by name).
  bool SetNameAndSystem(const VaRerez::VaRerezValue& name, detail::EzMenuSystemImpl* system);
  // Sets the dialog up as the dialog of a nested-dialog shape.
  bool SetupNested(const DynamicUI::MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                   detail::EzMenuSystemImpl* system);

  bool SetVisible(bool visible) {
    const bool previous = visible_;
    visible_ = visible;
    return previous;
  }
  bool IsVisible() const { return visible_; }
  bool IsVisibleWithOwners() const;
  bool IsActive() const { return active_; }
  void SetAlpha(tl_uint8 alpha) { alpha_ = alpha; }
  tl_uint8 GetAlpha() const { return alpha_; }
  void SetStretch(tl_int32 stretch) { stretch_ = stretch; }
  tl_int32 GetStretch() const { return stretch_; }
  tl_int32 GetDataIndex() const { return dataIndex_; }
  void SetDataIndex(tl_int32 index) { dataIndex_ = index; }
  const EzMenuRect& GetRect() const { return rect_; }
  void SetRect(const EzMenuRect& rect) { rect_ = rect; }
  const EzMenuRect& GetLayoutRect() const { return layoutRect_; }
  const DynamicUI::MenuLayoutView& GetRecord() const { return record_; }
  DynamicUI::CMenuResourceFactory* GetFactory() const { return factory_; }
  DynamicUI::CMenuShape* GetShape() const { return shape_; }
  // The object whose shape holds this dialog (nested dialogs), or null.
  EzMenuDlgObj* GetOwnerDlgObj() const { return owner_; }
  void SetOwnerDlgObj(EzMenuDlgObj* owner) { owner_ = owner; }
  // The name of the layout record the dialog was set up from (none without a record).
  DynamicUI::MenuLayoutString GetDataName() const;

  // The dialog's objects in draw order (masks first); the dialog owns them.
  void AddDlgObj(EzMenuDlgObj* object);
  tl_uint32 GetDlgObjCount() const { return objectCount_; }
  EzMenuDlgObj* GetDlgObjAt(tl_uint32 i) const { return i < objectCount_ ? objects_[i] : nullptr; }
  tl_uint32 GetMaskCount() const { return maskCount_; }
  bool HasSortedObjects() const { return sortedObjects_ != nullptr; }
  // The object of that name, or null (a binary search in the sorted copy when there is one).
  EzMenuDlgObj* FindDlgObj(const tl_wchar* name) const;
  // The first object with the id, null for -1 or none.
  EzMenuDlgObj* FindDlgObjById(tl_int32 id) const;
  // Index of the first object with the name, or -1.
  tl_int32 IndexOfDlgObj(const tl_wchar* name) const;
  // The first object record of the dialog with that name, or none.
  DynamicUI::MenuLayoutView FindObjRecord(const tl_wchar* name) const;
  // Replaces the named object by one of the class built from the same record; the dialog
  // stays as it was when the name, the record or the class is missing or the setup fails.
  bool ReplaceDlgObj(const tl_wchar* name, DynamicUI::CMenuResourceFactory* factory, TLRF::TLRuntimeClass* runtimeClass);
  // Formats the text with the engine's formatter (printf-style) on the menu system's heap
  // and hands it to the named object's SetText; false when no object has that name or
  // the text could not be made. The format is checked against the arguments at compile
  // time when it is a literal.
  template <class... Args>
  bool SetDlgObjTextFormat(const tl_wchar* name, TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
    return SetDlgObjTextFormatUnchecked(name, format.text, TLFormatPass(args)...);
  }
  bool SetDlgObjTextFormatUnchecked(const tl_wchar* name, const tl_wchar* format, ...);
  // Draws the object last (never a mask).
  void BringObjToFront(EzMenuDlgObj* object);
  // Draws the object first after the masks (never a mask).
  void SendObjToBack(EzMenuDlgObj* object);
  // Whether an input bit is pressed for this dialog (false while inactive).
  bool TestInputBit(tl_int32 bit) const;

  EzMenuDlgObj* GetFocusedObject() const { return focusedObject_; }
  tl_uint32 GetFocusGroupCount() const { return groupCount_; }
  tl_int32 GetFocusGroup(tl_uint32 i) const { return i < groupCount_ ? groups_[i] : 0; }

  void AddAnimatingChild() { ++animatingChildren_; }
  void RemoveAnimatingChild() {
    if (animatingChildren_ > 0) --animatingChildren_;
  }
  bool ChildrenNeedUpdate() const { return childrenNeedUpdate_; }
  tl_int32 GetAnimatingChildCount() const { return animatingChildren_; }

  // The object rectangle mapped through its placement in this dialog, then on to the screen.
  void ObjLocalToScreen(EzMenuDlgObj* object, EzMenuRect& rect);

 private:
  void RecomputeChildrenNeedUpdate();
  struct SceneBlock;
  void RefreshScenes();
  void FreeSceneBlock();
  // One advance of a slot by delta seconds; with seek, the driven objects are updated
  // around each applied frame.
  void AdvanceSceneSlot(tl_int32 slot, double delta, bool seek);
  bool ValidSceneSlot(tl_int32 slot) const { return slot >= 0 && slot < kSceneSlots; }
  void BuildSortedObjects();
  void ComputeBorders(EzMenuRect& borders) const;
  // The layout mapping from layoutRect to rect.
  EzMenuMatrix LayoutMapping() const;
  tl_int32 IndexOf(const EzMenuDlgObj* object) const;
  TLKR::TLAllocator* Heap() const;

  detail::EzMenuSystemImpl* system_ = nullptr;
  DynamicUI::CMenuResourceFactory* factory_ = nullptr;
  DynamicUI::MenuLayoutView record_;
  DynamicUI::CMenuShape* shape_ = nullptr;
  VaRerez::VaRerezValue name_;
  EzMenuDlgObj* owner_ = nullptr;
  EzMenuRect rect_{0.0f, 0.0f, 1.0f, 1.0f};
  EzMenuRect layoutRect_{0.0f, 0.0f, 1.0f, 1.0f};
  EzMenuDlgObj** objects_ = nullptr;
  EzMenuDlgObj** sortedObjects_ = nullptr;
  EzMenuDlgObj* focusedObject_ = nullptr;
  tl_uint32 objectCount_ = 0;
  tl_uint32 objectCapacity_ = 0;
  tl_uint32 maskCount_ = 0;
  tl_int32 groups_[kMaxFocusGroups] = {};
  tl_int32 groupFocus_[kMaxFocusGroups] = {};
  tl_uint32 groupCount_ = 0;
  tl_int32 dataIndex_ = 0;
  tl_int32 stretch_ = 0;
  tl_int32 animatingChildren_ = 0;
  SceneBlock* scenes_ = nullptr;
  SceneRecord sceneRecords_[5];
  tl_int32 currentSceneIndex_ = -1;
  tl_uint8 alpha_ = 0x80;
  bool visible_ = true;
  bool active_ = false;
  bool childrenNeedUpdate_ = false;
};

// A scene of a menu layout.
class EzMenuScene {
  TL_DECLARE_RUNTIME_CLASS();
  EzMenuScene() {}
  virtual ~EzMenuScene() {}
};

}  // namespace EzMenu
