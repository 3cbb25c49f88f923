// The resource factory of one loaded menu layout: it indexes the layout block, keeps the
// layout's texture table and the table of keyed values, and creates and destroys the
// dialogs built from the layout's records. It keeps a pointer to the block; the block's
// owner (the menu system) frees it after the factory is gone.
#pragma once

#include "ApplicationLibrary/EzMenu/MenuLayoutData.h"
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLRF {
class TLRuntimeClass;
}

namespace EzMenu {

class EzMenuDialog;
class EzMenuDlgObj;
class EzMenuDrawContext;
class EzMenuResourceManager;

namespace detail {
class EzMenuDataTextures;
class EzMenuSystemImpl;
class MenuShapeHost;
}  // namespace detail

// Gives a layout's textures back: (context, handles, count, owner).
typedef void (*EzMenuTextureReleaseCallback)(void* context, const tl_uint32* handles, tl_uint32 count, void* owner);

namespace DynamicUI {

class CMenuShape;
class MenuLayoutAnimation;
class MenuLayoutScene;

class CMenuResourceFactory {
 public:
  CMenuResourceFactory(TLKR::TLAllocator* allocator, detail::EzMenuSystemImpl* system);
  virtual ~CMenuResourceFactory();
  CMenuResourceFactory(const CMenuResourceFactory&) = delete;
  CMenuResourceFactory& operator=(const CMenuResourceFactory&) = delete;

  // Keeps the block, indexes it and builds one animation object per animation record and
  // one scene object per scene record (an object that cannot be built stays null); false
  // (nothing kept) when the walk refuses the block.
  bool Load(tl_uint8* block, tl_uint32 size);
  // The animation or scene object at an index, null out of range; by name, the first.
  MenuLayoutAnimation* GetAnimationObject(tl_int32 index) const;
  MenuLayoutScene* GetSceneObject(tl_int32 index) const;
  MenuLayoutAnimation* FindAnimationObject(const tl_wchar* name) const;
  MenuLayoutScene* FindSceneObject(const tl_wchar* name) const;
  tl_uint32 GetAnimationObjectCount() const { return animationCount_; }
  tl_uint32 GetSceneObjectCount() const { return sceneCount_; }
  // Destroys the animation and scene objects.
  void ReleaseObjects();
  tl_uint8* GetBlock() const { return block_; }
  tl_uint32 GetBlockSize() const { return blockSize_; }
  const MenuLayoutData& GetLayoutData() const { return data_; }

  // The first dialog record whose name equals the text; none when there is none.
  MenuLayoutView FindDialogRecord(const tl_wchar* name) const;
  // A dialog of the class (null: the class registered as "EzMenuDialog") made on the
  // factory's allocator and set up from the named record; null when the record or the
  // class is missing, the class is not a dialog class or the setup fails.
  EzMenuDialog* CreateDialog(const VaRerez::VaRerezValue& name, const tl_wchar* recordName,
                             detail::EzMenuSystemImpl* system, TLRF::TLRuntimeClass* runtimeClass);
  // Destroys a dialog made by CreateDialog; null is ignored.
  void DestroyDialog(EzMenuDialog* dialog);
  // An object of the class (null: the class its control record names; "Static" is the
  // plain object, made with its enabled flag clear) on the factory's allocator; null when
  // the class is missing or is not a dialog-object class.
  EzMenuDlgObj* CreateDlgObj(const MenuLayoutView& record, TLRF::TLRuntimeClass* runtimeClass);
  // The shape of a shape record for a host, or null.
  CMenuShape* CreateShape(const MenuLayoutView& shapeRecord, detail::MenuShapeHost* host,
                          detail::EzMenuSystemImpl* system);
  // The text of the string pool at the offset rounded down to an even number.
  MenuLayoutString GetStaticText(tl_uint32 offset) const { return data_.GetString(offset & ~1u); }
  TLKR::TLAllocator* GetAllocator() const { return allocator_; }
  // Nested dialogs being set up: a dialog record already on the chain (a layout whose
  // dialogs hold each other), a chain deeper than kMaxNesting or more than kMaxNested
  // nested dialogs under one top-level dialog are refused (false) and give no shape.
  static constexpr tl_uint32 kMaxNesting = 32;
  static constexpr tl_uint32 kMaxNested = 4096;
  bool EnterNested(tl_uint32 dialogIndex);
  void LeaveNested();
  detail::EzMenuSystemImpl* GetMenuSystem() const { return system_; }
  // Sets the texture of an index on the target: a layout texture through the host's
  // texture hook, else the extra texture of that index (0 and 0 when absent) through the
  // host's second hook.
  void BindTexture(EzMenuDrawContext* target, tl_int32 index, detail::MenuShapeHost* host) const;
  // BindTexture's two halves, for drawing code that binds the texture itself: the handle
  // of a texture-table index (false outside the table), and the extra texture of an
  // index (0 and 0 when there is none).
  bool GetTableTexture(tl_int32 index, tl_uint32& handle) const {
    if (index < 0 || static_cast<tl_uint32>(index) >= textureCount_) return false;
    handle = textures_[index];
    return true;
  }
  void GetExtraTexture(tl_int32 index, tl_uint32& handle, tl_uint32& extra) const {
    handle = 0;
    extra = 0;
    if (extraTextures_.empty()) return;
    FindExtraTexture(index, handle, extra);
  }

  // Texture table.
  void SetTextureCount(tl_uint32 count);
  void SetTextureHandle(tl_uint32 index, tl_uint32 handle);
  void SetTextureOwner(void* owner) { textureOwner_ = owner; }
  void SetTexturesReady() { texturesReady_ = true; }
  bool AreTexturesReady() const { return texturesReady_; }
  tl_uint32 GetTextureCount() const { return textureCount_; }
  tl_uint32 GetTextureHandle(tl_int32 index) const;
  tl_int32 FindTextureIndex(const tl_wchar* name) const { return data_.FindTextureIndex(name); }
  void SetTextureReleaseCallback(EzMenuTextureReleaseCallback callback, void* context) {
    releaseCallback_ = callback;
    releaseContext_ = context;
  }
  // Hands the textures to the release callback (when set and the textures are not a
  // resource manager's shared list) and empties the table.
  void ReleaseTextures();
  // A resource manager's texture file whose handles the table holds (not given back
  // through the callback), or null.
  void SetSharedTextures(detail::EzMenuDataTextures* textures) { sharedTextures_ = textures; }
  detail::EzMenuDataTextures* GetSharedTextures() const { return sharedTextures_; }
  // The manager's texture file loses this layout as a user; the table is emptied.
  void ReleaseSharedTextures(EzMenuResourceManager* manager);

  // The table of (index -> handle, extra value) pairs set at run time.
  void SetExtraTexture(tl_int32 index, tl_uint32 handle, tl_uint32 extra);
  // false (0 and 0) when absent; otherwise the pair, which leaves the table.
  bool TakeExtraTexture(tl_int32 index, tl_uint32& handle, tl_uint32& extra);

  const tl_wchar* GetTexturePackName() const;
  void SetTexturePackName(const tl_wchar* name);

 private:
  struct ExtraTexture {
    tl_int32 index;
    tl_uint32 handle;
    tl_uint32 extra;
  };
  void FindExtraTexture(tl_int32 index, tl_uint32& handle, tl_uint32& extra) const;

  TLUT::TLVector<ExtraTexture> extraTextures_;
  MenuLayoutAnimation** animations_ = nullptr;
  tl_uint32 animationCount_ = 0;
  MenuLayoutScene** scenes_ = nullptr;
  tl_uint32 sceneCount_ = 0;
  tl_uint32 nesting_[kMaxNesting] = {};
  tl_uint32 nestingDepth_ = 0;
  tl_uint32 nestedMade_ = 0;
  TLKR::TLAllocator* allocator_;
  detail::EzMenuSystemImpl* system_;
  tl_uint8* block_ = nullptr;
  tl_uint32 blockSize_ = 0;
  tl_uint32* textures_ = nullptr;
  void* textureOwner_ = nullptr;
  detail::EzMenuDataTextures* sharedTextures_ = nullptr;
  VaRerez::VaRerezValue packName_;
  tl_uint32 textureCount_ = 0;
  bool texturesReady_ = false;
  MenuLayoutData data_;
  EzMenuTextureReleaseCallback releaseCallback_ = nullptr;
  void* releaseContext_ = nullptr;
};

}  // namespace DynamicUI
}  // namespace EzMenu
