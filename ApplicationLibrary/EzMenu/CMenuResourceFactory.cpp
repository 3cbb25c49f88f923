/*
 * Turns one menu layout block into live objects. Load indexes the block and builds its animation
 * and scene objects; the create methods then look records up in that index and instantiate
 * dialogs, controls and shapes. A dialog's setup receives this factory, and nested dialogs come
 * back to it so that the nesting chain can bound the recursion. Textures sit in two tables, a
 * dense one addressed by index and a short list searched in order, and binding tries the dense one
 * first. Load empties both before it parses, so textures must be filled in after it.
 */
#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"

#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuResourceManager.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace EzMenu::DynamicUI {

CMenuResourceFactory::CMenuResourceFactory(TLKR::TLAllocator* allocator, detail::EzMenuSystemImpl* system)
    : extraTextures_(allocator), allocator_(allocator), system_(system) {}

// The texture release callback can still run from here, so its context has to outlive the factory.
CMenuResourceFactory::~CMenuResourceFactory() {
  data_.Clear();
  ReleaseObjects();
  ReleaseTextures();
}

// The old layout is dropped before the new block is looked at, so a failed parse leaves the
// factory empty, not on its previous layout. Failing to allocate an object table is not a failure
// of Load: it still returns true, with that table's count at 0.
bool CMenuResourceFactory::Load(tl_uint8* block, tl_uint32 size) {
  data_.Clear();
  ReleaseObjects();
  ReleaseTextures();
  block_ = nullptr;
  blockSize_ = 0;
  if (!data_.Parse(block, size)) return false;
  block_ = block;
  blockSize_ = size;
  const tl_uint32 animations = data_.GetAnimationCount();
  if (animations > 0) {
    animations_ = static_cast<MenuLayoutAnimation**>(
        TLAllocate(static_cast<tl_size>(animations) * sizeof(MenuLayoutAnimation*), 8, allocator_));
    // The count is raised only once the array exists. If the allocation fails it stays 0, and the
    // range checks and loops below never touch the null pointer.
    if (animations_) {
      animationCount_ = animations;
      for (tl_uint32 i = 0; i < animations; ++i) {
        MenuLayoutAnimation* animation = new (8, allocator_) MenuLayoutAnimation();
        // A failed animation leaves null in its slot instead of closing the gap, so the ones after
        // it keep the index of their record. Code that walks the array has to test each slot.
        if (animation && !animation->Build(data_, data_.GetAnimation(i), allocator_)) {
          TLDelete(animation);
          animation = nullptr;
        }
        animations_[i] = animation;
      }
    }
  }
  // Every scene object exists before any is built: keys name scenes by index.
  const tl_uint32 scenes = data_.GetSceneCount();
  if (scenes > 0) {
    scenes_ = static_cast<MenuLayoutScene**>(
        TLAllocate(static_cast<tl_size>(scenes) * sizeof(MenuLayoutScene*), 8, allocator_));
    if (scenes_) {
      sceneCount_ = scenes;
      for (tl_uint32 i = 0; i < scenes; ++i) scenes_[i] = new (8, allocator_) MenuLayoutScene();
      // Build receives this factory and may ask it for any scene, also one further down the array.
      // A scene that fails is released but keeps its slot, unlike a failed animation, so a pointer
      // handed out during this pass stays valid.
      for (tl_uint32 i = 0; i < scenes; ++i) {
        if (scenes_[i] && !scenes_[i]->Build(data_.GetScene(i), this, allocator_)) scenes_[i]->Release();
      }
    }
  }
  return true;
}

// Pointers and counts are reset after the frees, so a second call finds nothing to do. Load and
// the destructor both rely on that.
void CMenuResourceFactory::ReleaseObjects() {
  for (tl_uint32 i = 0; i < animationCount_; ++i) TLDelete(animations_[i]);
  if (animations_) TLDeallocateToHeap(animations_, allocator_);
  animations_ = nullptr;
  animationCount_ = 0;
  for (tl_uint32 i = 0; i < sceneCount_; ++i) TLDelete(scenes_[i]);
  if (scenes_) TLDeallocateToHeap(scenes_, allocator_);
  scenes_ = nullptr;
  sceneCount_ = 0;
}

MenuLayoutAnimation* CMenuResourceFactory::GetAnimationObject(tl_int32 index) const {
  if (index < 0 || static_cast<tl_uint32>(index) >= animationCount_) return nullptr;
  // Null is possible here too, for an index in range whose object could not be built.
  return animations_[index];
}

MenuLayoutScene* CMenuResourceFactory::GetSceneObject(tl_int32 index) const {
  if (index < 0 || static_cast<tl_uint32>(index) >= sceneCount_) return nullptr;
  return scenes_[index];
}

MenuLayoutAnimation* CMenuResourceFactory::FindAnimationObject(const tl_wchar* name) const {
  for (tl_uint32 i = 0; i < animationCount_; ++i) {
    if (animations_[i] && animations_[i]->GetName().Equals(name)) return animations_[i];
  }
  return nullptr;
}

MenuLayoutScene* CMenuResourceFactory::FindSceneObject(const tl_wchar* name) const {
  for (tl_uint32 i = 0; i < sceneCount_; ++i) {
    if (scenes_[i] && scenes_[i]->GetName().Equals(name)) return scenes_[i];
  }
  return nullptr;
}

MenuLayoutView CMenuResourceFactory::FindDialogRecord(const tl_wchar* name) const {
  if (!name) return MenuLayoutView();
  // Word 0 of a dialog record is the string pool offset of its name, so a lookup compares text
  // record by record.
  for (tl_uint32 i = 0; i < data_.GetDialogCount(); ++i) {
    const MenuLayoutView record = data_.GetDialog(i);
    if (data_.GetString(record.U32(0)).Equals(name)) return record;
  }
  return MenuLayoutView();
}

EzMenuDialog* CMenuResourceFactory::CreateDialog(const VaRerez::VaRerezValue& name, const tl_wchar* recordName,
                                                 detail::EzMenuSystemImpl* system,
                                                 TLRF::TLRuntimeClass* runtimeClass) {
  const MenuLayoutView record = FindDialogRecord(recordName);
  if (!record) return nullptr;
  if (!runtimeClass) runtimeClass = TLRF::TLRuntimeClass::FindByName(u"EzMenuDialog");
  if (!runtimeClass) return nullptr;
  TLRF::TLRuntimeConstructionContext context(allocator_, false);
  TLRF::TLObjectRef ref;
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  // The caller may pass a class of another kind, which shows only once the instance exists. There
  // is no dialog pointer to delete in that case, so the instance goes back through the class that
  // made it.
  EzMenuDialog* dialog = TLRF::TLRuntimeClassDynamicCast<EzMenuDialog>(ref.runtimeClass, ref.object);
  if (!dialog) {
    ref.runtimeClass->DestroyInstance(ref, nullptr);
    return nullptr;
  }
  if (!dialog->Setup(name, record, this, system)) {
    DestroyDialog(dialog);
    return nullptr;
  }
  return dialog;
}

void CMenuResourceFactory::DestroyDialog(EzMenuDialog* dialog) { TLDelete(dialog); }

EzMenuDlgObj* CMenuResourceFactory::CreateDlgObj(const MenuLayoutView& record, TLRF::TLRuntimeClass* runtimeClass) {
  bool isStatic = false;
  if (!runtimeClass) {
    // The word at offset 8 leads to the control record, whose own first word is the pool offset of
    // the class name.
    const MenuLayoutView control = data_.Resolve(MenuLayoutChunk::kCtrl, record.U32(8));
    if (!control) return nullptr;
    const MenuLayoutString className = data_.GetString(control.U32(0));
    if (className.IsNone()) return nullptr;
    if (className.EqualsAscii("Static")) {
      isStatic = true;
      runtimeClass = EzMenuDlgObj::GetRuntimeClassStatic();
    } else {
      tl_wchar name[128];
      // A name of 127 characters still fits with its terminator; 128 is refused, since a cut-off
      // name could match a different class.
      if (className.GetLength() >= 128) return nullptr;
      className.CopyTo(name, 128);
      runtimeClass = TLRF::TLRuntimeClass::FindByName(name);
    }
    if (!runtimeClass) return nullptr;
  }
  TLRF::TLRuntimeConstructionContext context(allocator_, false);
  TLRF::TLObjectRef ref;
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  EzMenuDlgObj* object = TLRF::TLRuntimeClassDynamicCast<EzMenuDlgObj>(ref.runtimeClass, ref.object);
  if (!object) {
    ref.runtimeClass->DestroyInstance(ref, nullptr);
    return nullptr;
  }
  // Only a record that names "Static" clears the flag. A caller that passes the same class itself
  // gets the object as constructed.
  if (isStatic) object->SetEnabled(false);
  return object;
}

// Each true must be paired with one LeaveNested, and a false with none. With 3 and 7 on the chain,
// 3 is refused while 9 is accepted as the third entry. Two siblings may use the same record,
// because the first has left before the second enters. Leaving shortens the chain but does not
// lower nestedMade_.
bool CMenuResourceFactory::EnterNested(tl_uint32 dialogIndex) {
  if (nestingDepth_ == 0) nestedMade_ = 0;
  if (nestingDepth_ >= kMaxNesting || nestedMade_ >= kMaxNested) return false;
  for (tl_uint32 i = 0; i < nestingDepth_; ++i) {
    if (nesting_[i] == dialogIndex) return false;
  }
  nesting_[nestingDepth_++] = dialogIndex;
  ++nestedMade_;
  return true;
}

void CMenuResourceFactory::LeaveNested() {
  if (nestingDepth_ > 0) --nestingDepth_;
}

CMenuShape* CMenuResourceFactory::CreateShape(const MenuLayoutView& shapeRecord, detail::MenuShapeHost* host,
                                              detail::EzMenuSystemImpl* system) {
  CMenuShapeFactory factory(this);
  return factory.Create(shapeRecord, host, system);
}

// With four table entries, index 3 goes through SetTexture, while 4 and -1 go through SetTextureEx
// with whatever the extra list holds for them. A null host skips the hook only; the texture is
// still set.
void CMenuResourceFactory::BindTexture(EzMenuDrawContext* target, tl_int32 index, detail::MenuShapeHost* host) const {
  if (index >= 0 && static_cast<tl_uint32>(index) < textureCount_) {
    tl_uint32 handle = textures_[index];
    if (host) host->HookTexture(host->GetDrawHooks(), handle);
    target->SetTexture(handle);
    return;
  }
  tl_uint32 handle;
  tl_uint32 extra;
  GetExtraTexture(index, handle, extra);
  if (host) host->HookTextureEx(host->GetDrawHooks(), handle, extra);
  target->SetTextureEx(handle, extra);
}

// Leaves both outputs alone when the index is absent. GetExtraTexture relies on this, as it zeroes
// them before the call.
void CMenuResourceFactory::FindExtraTexture(tl_int32 index, tl_uint32& handle, tl_uint32& extra) const {
  for (const ExtraTexture& e : extraTextures_) {
    if (e.index == index) {
      handle = e.handle;
      extra = e.extra;
      return;
    }
  }
}

// Discards the handles set so far and starts the new ones at 0, so it has to come before
// SetTextureHandle, which ignores an index outside the table.
void CMenuResourceFactory::SetTextureCount(tl_uint32 count) {
  if (textures_) TLDeallocateToHeap(textures_, allocator_);
  textures_ = nullptr;
  textureCount_ = 0;
  if (count == 0) return;
  textures_ = static_cast<tl_uint32*>(TLAllocate(static_cast<tl_size>(count) * sizeof(tl_uint32), 8, allocator_));
  if (!textures_) return;
  for (tl_uint32 i = 0; i < count; ++i) textures_[i] = 0;
  textureCount_ = count;
}

void CMenuResourceFactory::SetTextureHandle(tl_uint32 index, tl_uint32 handle) {
  if (index < textureCount_) textures_[index] = handle;
}

tl_uint32 CMenuResourceFactory::GetTextureHandle(tl_int32 index) const {
  if (index >= 0 && static_cast<tl_uint32>(index) < textureCount_) return textures_[index];
  for (const ExtraTexture& e : extraTextures_) {
    if (e.index == index) return e.handle;
  }
  // A result of 0 is ambiguous: the index may be unknown, or its table slot may not be filled yet.
  return 0;
}

void CMenuResourceFactory::ReleaseSharedTextures(EzMenuResourceManager* manager) {
  // The pointer is read first because ReleaseTextures clears it. The table is emptied before the
  // manager hears of it, so no shared handle is left here by then.
  detail::EzMenuDataTextures* shared = sharedTextures_;
  if (!shared) return;
  ReleaseTextures();
  if (manager) manager->DropTextureUser(shared);
}

// The callback needs the handle array, so it runs before the array is freed. An owner without a
// table still gets the call, with null handles and a count of 0. Clearing the fields afterwards
// keeps a second call from giving the same textures back twice.
void CMenuResourceFactory::ReleaseTextures() {
  if (textures_ || textureOwner_) {
    if (releaseCallback_ && !sharedTextures_) releaseCallback_(releaseContext_, textures_, textureCount_, textureOwner_);
    if (textures_) TLDeallocateToHeap(textures_, allocator_);
  }
  textures_ = nullptr;
  textureOwner_ = nullptr;
  textureCount_ = 0;
  sharedTextures_ = nullptr;
  extraTextures_.clear();
}

// Updating in place keeps an index from appearing twice, which lets every search stop at its first
// match.
void CMenuResourceFactory::SetExtraTexture(tl_int32 index, tl_uint32 handle, tl_uint32 extra) {
  for (ExtraTexture& e : extraTextures_) {
    if (e.index == index) {
      e.handle = handle;
      e.extra = extra;
      return;
    }
  }
  extraTextures_.push_back(ExtraTexture{index, handle, extra});
}

bool CMenuResourceFactory::TakeExtraTexture(tl_int32 index, tl_uint32& handle, tl_uint32& extra) {
  handle = 0;
  extra = 0;
  for (tl_uint32 i = 0; i < extraTextures_.size(); ++i) {
    if (extraTextures_[i].index != index) continue;
    handle = extraTextures_[i].handle;
    extra = extraTextures_[i].extra;
    // The last entry fills the gap, so taking 10 out of 10, 11, 12 leaves 12, 11. The order
    // changes, but no lookup depends on it.
    extraTextures_[i] = extraTextures_.back();
    extraTextures_.pop_back();
    return true;
  }
  return false;
}

const tl_wchar* CMenuResourceFactory::GetTexturePackName() const {
  // The text belongs to the string held by packName_, so the pointer should not be kept across
  // SetTexturePackName.
  return packName_.IsString() ? packName_.GetString()->GetText() : u"";
}

void CMenuResourceFactory::SetTexturePackName(const tl_wchar* name) {
  packName_ = VaRerez::VaRerezMakeStringValue(allocator_, name ? name : u"");
}

}  // namespace EzMenu::DynamicUI
