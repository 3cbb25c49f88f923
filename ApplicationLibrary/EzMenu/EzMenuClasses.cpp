#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"

#include <cstdarg>

#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/CMenuShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuResourceManager.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutAnimation.h"
#include "ApplicationLibrary/EzMenu/MenuLayoutScene.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace EzMenu {

using DynamicUI::CMenuMasking;
using DynamicUI::CMenuShape;
using DynamicUI::MenuLayoutChunk;
using DynamicUI::MenuLayoutString;
using DynamicUI::MenuLayoutView;

namespace {
const tl_wchar kNoText[] = {0};

tl_uint32 TextLength(const tl_wchar* text) {
  tl_uint32 n = 0;
  while (text[n] != 0) ++n;
  return n;
}

// Code-unit order of two object names; < 0, 0 or > 0.
int CompareNames(const EzMenuDlgObj* a, const EzMenuDlgObj* b) {
  const tl_uint32 la = a->GetNameLength();
  const tl_uint32 lb = b->GetNameLength();
  for (tl_uint32 i = 0; i < la && i < lb; ++i) {
    const tl_wchar ca = a->GetNameUnit(i);
    const tl_wchar cb = b->GetNameUnit(i);
    if (ca != cb) return ca < cb ? -1 : 1;
  }
  return la == lb ? 0 : (la < lb ? -1 : 1);
}

int CompareName(const EzMenuDlgObj* a, const tl_wchar* text, tl_uint32 length) {
  const tl_uint32 la = a->GetNameLength();
  for (tl_uint32 i = 0; i < la && i < length; ++i) {
    const tl_wchar ca = a->GetNameUnit(i);
    if (ca != text[i]) return ca < text[i] ? -1 : 1;
  }
  return la == length ? 0 : (la < length ? -1 : 1);
}

CMenuMasking* MaskOf(const EzMenuDlgObj* object) {
  CMenuShape* shape = object->GetShape();
  return shape && shape->IsMask() ? static_cast<CMenuMasking*>(shape) : nullptr;
}

EzMenuRect RectFromRecord(const MenuLayoutView& record, tl_uint32 at) {
  EzMenuRect r;
  r.left = record.I16(at);
  r.top = record.I16(at + 2);
  r.right = record.I16(at + 4);
  r.bottom = record.I16(at + 6);
  return r;
}
}  // namespace

// ---------------------------------------------------------------------------------------
// Shape-host animation slots

namespace detail {

struct MenuShapeHost::AnimationBlock {
  struct Slot {
    const DynamicUI::MenuLayoutAnimation* animation;
    float speed;
    double time;
  };
  EzMenuObjectAllocator* allocator;  // where the block goes back
  tl_uint8 stopped;
  tl_uint8 running;
  Slot slots[kAnimationSlots];
};

void MenuShapeHost::PlayAnimation(const DynamicUI::MenuLayoutAnimation* animation, double start, float speed,
                                  tl_int32 slot) {
  if (!ValidSlot(slot)) return;
  if (!animations_) {
    EzMenuSystemImpl* system = GetMenuSystem();
    EzMenuObjectAllocator* allocator = system ? system->GetObjectAllocator() : nullptr;
    if (!allocator) return;
    void* memory = allocator->AllocateAligned(sizeof(AnimationBlock), 8);
    if (!memory) return;
    animations_ = static_cast<AnimationBlock*>(memory);
    animations_->allocator = allocator;
    animations_->stopped = 0;
    animations_->running = 0;
    for (AnimationBlock::Slot& s : animations_->slots) s = AnimationBlock::Slot{nullptr, 1.0f, 0.0};
  }
  AnimationBlock::Slot& s = animations_->slots[slot];
  s.animation = animation;
  s.time = start;
  s.speed = speed;
  animations_->stopped = static_cast<tl_uint8>(animations_->stopped & ~(1u << slot));
  RefreshAnimations();
}

void MenuShapeHost::ClearAnimation(tl_int32 slot) {
  if (!animations_ || !ValidSlot(slot)) return;
  animations_->slots[slot] = AnimationBlock::Slot{nullptr, 1.0f, 0.0};
  animations_->stopped = static_cast<tl_uint8>(animations_->stopped & ~(1u << slot));
  RefreshAnimations();
}

void MenuShapeHost::StopAnimation(tl_int32 slot) {
  if (!animations_ || !ValidSlot(slot)) return;
  animations_->stopped = static_cast<tl_uint8>(animations_->stopped | (1u << slot));
  RefreshAnimations();
}

void MenuShapeHost::ResumeAnimation(tl_int32 slot) {
  if (!animations_ || !ValidSlot(slot)) return;
  animations_->stopped = static_cast<tl_uint8>(animations_->stopped & ~(1u << slot));
  RefreshAnimations();
}

void MenuShapeHost::SetAnimationTime(tl_int32 frame, tl_int32 slot) {
  if (animations_ && ValidSlot(slot)) animations_->slots[slot].time = frame / 60.0;
}

bool MenuShapeHost::SetAnimationSpeed(float speed, tl_int32 slot) {
  if (!GetSlotAnimation(slot)) return false;
  animations_->slots[slot].speed = speed;
  return true;
}

float MenuShapeHost::GetAnimationSpeed(tl_int32 slot) const {
  return GetSlotAnimation(slot) ? animations_->slots[slot].speed : 0.0f;
}

double MenuShapeHost::GetAnimationTime(tl_int32 slot) const {
  return GetSlotAnimation(slot) ? animations_->slots[slot].time : 0.0;
}

bool MenuShapeHost::IsAnimationStopped(tl_int32 slot) const {
  return animations_ && ValidSlot(slot) && (animations_->stopped & (1u << slot)) != 0;
}

const DynamicUI::MenuLayoutAnimation* MenuShapeHost::GetSlotAnimation(tl_int32 slot) const {
  return animations_ && ValidSlot(slot) ? animations_->slots[slot].animation : nullptr;
}

// Which draw hooks the class of this host overrides. g++ gives the function a virtual
// call would reach through a bound member pointer; a hook that reaches the host's own
// empty one is left out. Other compilers call every hook.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
namespace {
typedef void (*MenuDrawHookAddress)();
template <class Member>
bool OverridesDrawHook(MenuShapeHost* host, Member member) {
  return (MenuDrawHookAddress)(host->*member) != (MenuDrawHookAddress)(member);
}
}  // namespace

tl_uint8 MenuShapeHost::FindDrawHooks() const {
  MenuShapeHost* self = const_cast<MenuShapeHost*>(this);
  tl_uint8 hooks = kHooksKnown;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustColour)) hooks |= kHookColour;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustCornerColours)) hooks |= kHookCornerColours;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustRect)) hooks |= kHookRect;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustTexCorners)) hooks |= kHookTexCorners;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustTexRect)) hooks |= kHookTexRect;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustTexture)) hooks |= kHookTexture;
  if (OverridesDrawHook(self, &MenuShapeHost::AdjustTextureEx)) hooks |= kHookTextureEx;
  return hooks;
}
#pragma GCC diagnostic pop
#else
tl_uint8 MenuShapeHost::FindDrawHooks() const { return 0xFF; }
#endif

bool MenuShapeHost::IsAnimating() const { return animations_ && (animations_->running & 1) != 0; }

void MenuShapeHost::RefreshAnimations() {
  if (!animations_) return;
  const bool was = (animations_->running & 1) != 0;
  bool running = false;
  bool held = false;
  for (tl_int32 i = 0; i < kAnimationSlots; ++i) {
    if (!animations_->slots[i].animation) continue;
    held = true;
    if ((animations_->stopped & (1u << i)) == 0) {
      running = true;
      break;
    }
  }
  animations_->running = running ? 1 : 0;
  if (!held) {
    AnimationBlock* block = animations_;
    animations_ = nullptr;
    block->allocator->Free(block, sizeof(AnimationBlock), 8);
  }
  if (running != was) OnAnimatingChanged(running);
}

void MenuShapeHost::FreeAnimationBlock() {
  if (!animations_) return;
  AnimationBlock* block = animations_;
  animations_ = nullptr;
  const bool running = (block->running & 1) != 0;
  block->allocator->Free(block, sizeof(AnimationBlock), 8);
  if (running) OnAnimatingChanged(false);
}

void MenuShapeHost::AdvanceAnimations(float dt) {
  if (!animations_ || (animations_->running & 1) == 0) return;
  for (tl_int32 i = 0; i < kAnimationSlots && animations_; ++i) {
    AnimationBlock::Slot& s = animations_->slots[i];
    if (!s.animation || (animations_->stopped & (1u << i)) != 0) continue;
    s.time += static_cast<double>(s.speed) * dt;
    const tl_int32 length = s.animation->GetLength();
    if (s.time < 0.0) {
      s.time = 0.0;
      animations_->stopped = static_cast<tl_uint8>(animations_->stopped | (1u << i));
      RefreshAnimations();
    } else if (s.time * 60.0 > length) {
      s.time = length / 60.0;
      animations_->stopped = static_cast<tl_uint8>(animations_->stopped | (1u << i));
      RefreshAnimations();
    }
  }
}

MenuShapeHost::AnimatedTransform MenuShapeHost::GetAnimatedTransform(const EzMenuRect& rect) const {
  AnimatedTransform out;
  if (!animations_) return out;
  // The held slots in order, composed in one pass.
  const DynamicUI::MenuLayoutAnimation* animations[kAnimationSlots];
  double frames[kAnimationSlots];
  tl_int32 count = 0;
  for (const AnimationBlock::Slot& s : animations_->slots) {
    if (!s.animation) continue;
    animations[count] = s.animation;
    frames[count] = s.time * 60.0;
    ++count;
  }
  DynamicUI::MenuLayoutAnimation::Compose(animations, frames, count, rect, out);
  return out;
}

EzMenuMatrix MenuShapeHost::GetAnimationMatrix(const EzMenuRect& r, tl_uint32& tint, bool& rotated) const {
  const AnimatedTransform a = GetAnimatedTransform(r);
  tint = a.tint;
  const float width = r.right - r.left, height = r.bottom - r.top;
  const tl_int32 k = a.rotationAnchor >= 0 && a.rotationAnchor <= 8 ? a.rotationAnchor : 0;
  const tl_int32 column = k % 3, row = k / 3;
  const float px = column == 0 ? 0.0f : (column == 1 ? width * a.scaleX * 0.5f : width * a.scaleX);
  const float py = row == 0 ? 0.0f : (row == 1 ? height * a.scaleY * 0.5f : height * a.scaleY);
  EzMenuMatrix m = EzMenuMatrix::Translation(-r.left, -r.top) * EzMenuMatrix::Scaling(a.scaleX, a.scaleY);
  if (a.angle != 0.0f) {
    m = m * EzMenuMatrix::Translation(-px, -py) * EzMenuMatrix::RotationZ(-a.angle) *
        EzMenuMatrix::Translation(r.left + px + a.offsetX, r.top + py + a.offsetY);
    rotated = true;
  } else {
    m = m * EzMenuMatrix::Translation(r.left + a.offsetX, r.top + a.offsetY);
    rotated = false;
  }
  return m;
}

tl_uint32 MenuShapeHost::AnimatedCornerColour(tl_uint32 colour, tl_int32 corner) const {
  for (const AnimationBlock::Slot& s : animations_->slots) {
    if (s.animation) colour = s.animation->EvaluateCornerColour(s.time * 60.0, colour, corner);
  }
  return colour;
}

void MenuShapeHost::AnimatedScale(float& x, float& y) const {
  for (const AnimationBlock::Slot& s : animations_->slots) {
    if (s.animation) s.animation->EvaluateScale(s.time * 60.0, x, y);
  }
}

}  // namespace detail

// ---------------------------------------------------------------------------------------
// Dialog objects

EzMenuDlgObj::~EzMenuDlgObj() { ReleaseContents(); }

void EzMenuDlgObj::OnAnimatingChanged(bool running) {
  if (!parent_) return;
  if (running) {
    parent_->AddAnimatingChild();
  } else {
    parent_->RemoveAnimatingChild();
  }
}

void EzMenuDlgObj::LocalToScreen(EzMenuRect& rect) {
  if (parent_) parent_->ObjLocalToScreen(this, rect);
}

void EzMenuDlgObj::BringToFront() {
  if (parent_) parent_->BringObjToFront(this);
}

void EzMenuDlgObj::SendToBack() {
  if (parent_) parent_->SendObjToBack(this);
}

void EzMenuDlgObj::Reset() {
  MenuShapeHost::Reset();
  id_ = 0;
  group_ = 0;
  parent_ = nullptr;
  shape_ = nullptr;
  flags_ = static_cast<tl_uint8>((flags_ & ~kSetUp) | kFlag0 | kVisible | kEnabled);
  record_ = MenuLayoutView();
  factory_ = nullptr;
}

void EzMenuDlgObj::ReleaseContents() {
  ReleaseAnimations();
  if (shape_) {
    EzMenuDialog* nested = shape_->GetNestedDialog(0);
    if (nested && nested->GetMenuSystem()) nested->GetMenuSystem()->DetachDialog(nested);
    TLDelete(shape_);
    shape_ = nullptr;
  }
  Reset();
}

detail::EzMenuSystemImpl* EzMenuDlgObj::GetMenuSystem() const {
  return parent_ ? parent_->GetMenuSystem() : nullptr;
}

void EzMenuDlgObj::Update(float dt) {
  MenuShapeHost::Update(dt);
  if (shape_) shape_->Update(dt);
}

bool EzMenuDlgObj::Setup(const MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                         EzMenuDialog* dialog) {
  record_ = record;
  factory_ = factory;
  parent_ = dialog;
  if (factory && record) {
    const MenuLayoutView shapeRecord = factory->GetLayoutData().Resolve(MenuLayoutChunk::kShap, record.U32(4));
    if (shapeRecord) shape_ = factory->CreateShape(shapeRecord, this, dialog ? dialog->GetMenuSystem() : nullptr);
  }
  flags_ |= kSetUp;
  return true;
}

void EzMenuDlgObj::Draw(EzMenuDrawContext* target) {
  if (!IsVisible() || !shape_ || !target) return;
  const tl_uint32 colour = target->GetColour();
  shape_->Draw(this, target);
  target->SetColour(colour);
}

void EzMenuDlgObj::MoveTo(float x, float y) {
  EzMenuRect r = GetRect();
  const float dx = x - r.left;
  const float dy = y - r.top;
  r.left += dx;
  r.right += dx;
  r.top += dy;
  r.bottom += dy;
  SetRect(r);
}

void EzMenuDlgObj::SetRect(const EzMenuRect& rect) {
  if (shape_) shape_->SetRect(rect);
}

EzMenuRect EzMenuDlgObj::GetRect() const { return shape_ ? shape_->GetRect() : EzMenuRect(); }

EzMenuDialog* EzMenuDlgObj::GetNestedDialog() const { return shape_ ? shape_->GetNestedDialog(0) : nullptr; }

void EzMenuDlgObj::AttachNestedDialog(EzMenuDialog* dialog) {
  if (shape_) shape_->ReplaceNestedDialog(dialog, 0);
}

bool EzMenuDlgObj::SetVisible(bool visible) {
  const bool previous = IsVisible();
  flags_ = static_cast<tl_uint8>(visible ? (flags_ | kVisible) : (flags_ & ~kVisible));
  return previous;
}

bool EzMenuDlgObj::IsVisibleInDialog() const { return IsVisible() && parent_ && parent_->IsVisible(); }

void EzMenuDlgObj::SetEnabled(bool enabled) {
  flags_ = static_cast<tl_uint8>(enabled ? (flags_ | kEnabled) : (flags_ & ~kEnabled));
}

bool EzMenuDlgObj::SetText(const tl_wchar* text) { return shape_ ? shape_->SetText(text) : false; }

bool EzMenuDlgObj::GetText(tl_wchar* buffer, tl_int32 n) const {
  if (!buffer || n < 1) return false;
  tl_int32 copied = 0;
  const tl_wchar* text = shape_ ? shape_->GetText() : nullptr;
  if (text) {
    while (copied < n - 1 && text[copied] != 0) {
      buffer[copied] = text[copied];
      ++copied;
    }
  }
  buffer[copied] = 0;
  buffer[n - 1] = 0;
  return true;
}

MenuLayoutView EzMenuDlgObj::GetControlParameters() const {
  if (!factory_ || !record_) return MenuLayoutView();
  const DynamicUI::MenuLayoutData& data = factory_->GetLayoutData();
  const MenuLayoutView control = data.Resolve(MenuLayoutChunk::kCtrl, record_.U32(8));
  if (!control) return MenuLayoutView();
  return data.Resolve(MenuLayoutChunk::kCtpr, control.U32(4));
}

MenuLayoutString EzMenuDlgObj::RecordName() const {
  if (!factory_ || !record_) return MenuLayoutString();
  return factory_->GetLayoutData().GetString(record_.U32(0));
}

tl_uint32 EzMenuDlgObj::GetNameLength() const {
  if (record_) return RecordName().GetLength();
  return name_.IsString() ? name_.GetString()->GetLength() : 0;
}

tl_wchar EzMenuDlgObj::GetNameUnit(tl_uint32 i) const {
  if (record_) return RecordName().GetUnit(i);
  if (!name_.IsString() || i >= name_.GetString()->GetLength()) return 0;
  return name_.GetString()->GetText()[i];
}

bool EzMenuDlgObj::NameEquals(const tl_wchar* text, tl_uint32 length) const {
  if (record_) return RecordName().Equals(text, length);
  if (GetNameLength() != length) return false;
  for (tl_uint32 i = 0; i < length; ++i) {
    if (GetNameUnit(i) != text[i]) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------------
// Dialogs

EzMenuDialog::~EzMenuDialog() {
  if (system_) system_->OnDialogDestroyed(this);
  ReleaseContents();
}

TLKR::TLAllocator* EzMenuDialog::Heap() const { return system_ ? system_->GetHeap() : TLGetDefaultHeap(); }

void EzMenuDialog::Reset() {
  MenuShapeHost::Reset();
  scenes_ = nullptr;
  currentSceneIndex_ = -1;
  for (SceneRecord& r : sceneRecords_) r = SceneRecord();
  TLDeallocate(sortedObjects_);
  sortedObjects_ = nullptr;
  record_ = MenuLayoutView();
  shape_ = nullptr;
  owner_ = nullptr;
  objectCount_ = 0;
  groupCount_ = 0;
  focusedObject_ = nullptr;
  visible_ = true;
  alpha_ = 0x80;
  rect_ = EzMenuRect{0.0f, 0.0f, 1.0f, 1.0f};
  layoutRect_ = rect_;
  maskCount_ = 0;
  childrenNeedUpdate_ = false;
  animatingChildren_ = 0;
}

void EzMenuDialog::ReleaseContents() {
  ReleaseAnimations();
  FreeSceneBlock();
  if (shape_) TLDelete(shape_);
  shape_ = nullptr;
  // Objects may look at their dialog while they go: the count drops as each leaves.
  while (objectCount_ > 0) {
    EzMenuDlgObj* object = objects_[objectCount_ - 1];
    --objectCount_;
    TLDelete(object);
  }
  TLDeallocate(objects_);
  objects_ = nullptr;
  objectCapacity_ = 0;
  Reset();
}

void EzMenuDialog::LocalToScreen(EzMenuRect& rect) {
  EzMenuMatrix m = LayoutMapping();
  if (HasAnimationBlock()) {
    // The offset and scale of the dialog's animations (no turn).
    const AnimatedTransform a = GetAnimatedTransform(rect_);
    m.m[0][0] *= a.scaleX;
    m.m[1][1] *= a.scaleY;
    m.m[3][0] += a.offsetX;
    m.m[3][1] += a.offsetY;
  }
  m.Apply(rect.left, rect.top);
  m.Apply(rect.right, rect.bottom);
  if (owner_) owner_->LocalToScreen(rect);
}

void EzMenuDialog::ObjLocalToScreen(EzMenuDlgObj* object, EzMenuRect& rect) {
  if (stretch_ != 0 && object) {
    EzMenuRect borders;
    ComputeBorders(borders);
    const EzMenuRect placed = DynamicUI::NineSlicePlace(object->GetRect(), layoutRect_, rect_, borders);
    const EzMenuRect own = object->GetRect();
    const float w = own.right - own.left;
    const float h = own.bottom - own.top;
    const float sx = w != 0.0f ? (placed.right - placed.left) / w : 1.0f;
    const float sy = h != 0.0f ? (placed.bottom - placed.top) / h : 1.0f;
    rect.left = placed.left + (rect.left - own.left) * sx;
    rect.right = placed.left + (rect.right - own.left) * sx;
    rect.top = placed.top + (rect.top - own.top) * sy;
    rect.bottom = placed.top + (rect.bottom - own.top) * sy;
    if (owner_) owner_->LocalToScreen(rect);
    return;
  }
  if (object && object->HasAnimationBlock()) {
    tl_uint32 tint;
    bool turns;
    const EzMenuMatrix m = object->GetAnimationMatrix(object->GetRect(), tint, turns);
    m.Apply(rect.left, rect.top);
    m.Apply(rect.right, rect.bottom);
  }
  LocalToScreen(rect);
}

void EzMenuDialog::BringToFront() {
  if (system_) system_->BringDialogToFront(GetName());
}

void EzMenuDialog::SendToBack() {
  if (system_) system_->SendDialogToBack(GetName());
}

bool EzMenuDialog::Setup(const VaRerez::VaRerezValue& name, const MenuLayoutView& record,
                         DynamicUI::CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system) {
  system_ = system;
  record_ = record;
  factory_ = factory;
  if (factory && record) {
    const MenuLayoutView shapeRecord = factory->GetLayoutData().Resolve(MenuLayoutChunk::kShap, record.U32(4));
    if (shapeRecord) shape_ = factory->CreateShape(shapeRecord, this, system);
  }
  rect_ = RectFromRecord(record, 40);
  layoutRect_ = rect_;
  stretch_ = 0;
  name_ = name;
  active_ = false;
  groupCount_ = 0;

  if (factory && record) {
    const DynamicUI::MenuLayoutData& data = factory->GetLayoutData();
    const tl_uint32 count = record.U32(32);
    const tl_uint32 first = record.U32(36);
    for (tl_uint32 i = 0; i < count; ++i) {
      const tl_uint64 at = static_cast<tl_uint64>(first) + static_cast<tl_uint64>(i) * DynamicUI::MenuLayoutStride::kDlgo;
      if (at > 0xFFFFFFFFull) break;
      const MenuLayoutView objectRecord = data.Resolve(MenuLayoutChunk::kDlgo, static_cast<tl_uint32>(at));
      // The objects are consecutive records; one past the chunk ends them.
      if (!objectRecord || !data.Resolve(MenuLayoutChunk::kDlgo, static_cast<tl_uint32>(at) + 31)) break;
      EzMenuDlgObj* object = factory->CreateDlgObj(objectRecord, nullptr);
      if (!object) continue;
      if (!object->Setup(objectRecord, factory, this)) {
        TLDelete(object);
        continue;
      }
      AddDlgObj(object);
    }
  }

  BuildSortedObjects();
  RecomputeChildrenNeedUpdate();

  // The default scene records; an empty close record plays the open scene backwards.
  for (tl_uint32 i = 0; i < 5; ++i) {
    const tl_uint16 v = record.U16(48 + 2 * i);
    sceneRecords_[i].scene = factory ? factory->GetSceneObject(v & 0x7FFF) : nullptr;
    sceneRecords_[i].reverse = (v & 0x8000u) != 0;
  }
  if (!sceneRecords_[1].scene) sceneRecords_[1] = SceneRecord{sceneRecords_[0].scene, true};

  // Masks to the front, the last found first.
  maskCount_ = 0;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    if (!MaskOf(objects_[i])) continue;
    EzMenuDlgObj* mask = objects_[i];
    for (tl_uint32 k = i; k > 0; --k) objects_[k] = objects_[k - 1];
    objects_[0] = mask;
    ++maskCount_;
  }

  // Focus groups, ascending; a dialog holds at most kMaxFocusGroups of them.
  bool warned = false;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    const EzMenuDlgObj* object = objects_[i];
    if (object->GetId() <= 0 || object->GetGroup() <= 0) continue;
    tl_uint32 pos = 0;
    while (pos < groupCount_ && groups_[pos] < object->GetGroup()) ++pos;
    if (pos < groupCount_ && groups_[pos] == object->GetGroup()) continue;
    if (groupCount_ == kMaxFocusGroups) {
      if (!warned) TLTrace("menu dialog: more than %u focus groups; the rest are ignored", kMaxFocusGroups);
      warned = true;
      continue;
    }
    for (tl_uint32 k = groupCount_; k > pos; --k) {
      groups_[k] = groups_[k - 1];
      groupFocus_[k] = groupFocus_[k - 1];
    }
    groups_[pos] = object->GetGroup();
    groupFocus_[pos] = object->GetId();
    ++groupCount_;
  }
  if (groupCount_ >= 2) {
    for (tl_uint32 g = 0; g < groupCount_; ++g) FocusIdOrGroup(groupFocus_[g]);
  } else if (!focusedObject_) {
    for (tl_uint32 i = 0; i < objectCount_; ++i) {
      if (objects_[i]->GetId() > 0 && SetFocus(objects_[i])) break;
    }
  }
  return true;
}

void EzMenuDialog::BuildSortedObjects() {
  TLDeallocate(sortedObjects_);
  sortedObjects_ = nullptr;
  if (objectCount_ <= kLinearLookupMax) return;
  sortedObjects_ =
      static_cast<EzMenuDlgObj**>(TLAllocate(static_cast<tl_size>(objectCount_) * sizeof(EzMenuDlgObj*), 8, Heap()));
  if (!sortedObjects_) return;  // lookups stay linear
  for (tl_uint32 i = 0; i < objectCount_; ++i) sortedObjects_[i] = objects_[i];
  // Comb sort by name.
  tl_uint32 gap = objectCount_ * 10 / 13;
  if (gap == 0) gap = 1;
  for (;;) {
    bool swapped = false;
    for (tl_uint32 i = 0; i + gap < objectCount_; ++i) {
      if (CompareNames(sortedObjects_[i], sortedObjects_[i + gap]) > 0) {
        EzMenuDlgObj* t = sortedObjects_[i];
        sortedObjects_[i] = sortedObjects_[i + gap];
        sortedObjects_[i + gap] = t;
        swapped = true;
      }
    }
    if (gap > 1) {
      gap = gap * 10 / 13;
      if (gap == 0) gap = 1;
    } else if (!swapped) {
      break;
    }
  }
}

void EzMenuDialog::RecomputeChildrenNeedUpdate() {
  childrenNeedUpdate_ = false;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    const EzMenuDlgObj* object = objects_[i];
    if (object->GetRuntimeClass() != EzMenuDlgObj::GetRuntimeClassStatic() ||
        (object->GetShape() && object->GetShape()->IsCompound())) {
      childrenNeedUpdate_ = true;
      return;
    }
  }
}

void EzMenuDialog::Update(float dt) {
  MenuShapeHost::Update(dt);
  if (childrenNeedUpdate_ || animatingChildren_ != 0) {
    for (tl_uint32 i = 0; i < objectCount_; ++i) objects_[i]->Update(dt);
  }
  AdvanceScenes(dt);
}

// ---------------------------------------------------------------------------------------
// Dialog scene slots

struct EzMenuDialog::SceneBlock {
  enum : tl_uint8 { kPlaying = 1, kBlocking = 2 };
  enum : tl_uint8 { kFinished = 1, kSlotBlocking = 2, kLoop = 4 };
  struct Slot {
    tl_uint8 flags;
    const DynamicUI::MenuLayoutScene* scene;
    double time;
    float speed;
  };
  EzMenuObjectAllocator* allocator;
  tl_uint8 flags;
  Slot slots[kSceneSlots];
};

tl_int32 EzMenuDialog::SceneFrame(double seconds) {
  // Far times (and a time that is not a number) stay inside the frame range.
  const double v = seconds * 60.0 + 0.025;
  if (!(v > -1.0e9)) return -1000000000;
  if (v > 1.0e9) return 1000000000;
  return static_cast<tl_int32>(v);
}

bool EzMenuDialog::StartScene(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot) {
  if (!ValidSceneSlot(slot)) return false;
  if (!scenes_) {
    EzMenuObjectAllocator* allocator = system_ ? system_->GetObjectAllocator() : nullptr;
    if (!allocator) return false;
    void* memory = allocator->AllocateAligned(sizeof(SceneBlock), 8);
    if (!memory) return false;
    scenes_ = static_cast<SceneBlock*>(memory);
    scenes_->allocator = allocator;
    scenes_->flags = 0;
    for (SceneBlock::Slot& s : scenes_->slots) s = SceneBlock::Slot{0, nullptr, 0.0, 1.0f};
  }
  SceneBlock::Slot& s = scenes_->slots[slot];
  s.flags = 0;
  s.scene = scene;
  s.time = start;
  s.speed = speed;
  if (!scene) return false;
  if (speed < 0.0f) {
    scene->Step(this, SceneFrame(start) + 1, true, -speed, slot);
  } else {
    scene->Step(this, SceneFrame(start), false, speed, slot);
  }
  return true;
}

void EzMenuDialog::PlayAnimation(const DynamicUI::MenuLayoutScene* scene, double start, float speed, tl_int32 slot) {
  StartScene(scene, start, speed, slot);
  RefreshScenes();
}

void EzMenuDialog::PlayAnimationBlocking(const DynamicUI::MenuLayoutScene* scene, double start, float speed,
                                         tl_int32 slot) {
  if (StartScene(scene, start, speed, slot) && scenes_) {
    scenes_->slots[slot].flags |= SceneBlock::kSlotBlocking;
    if (system_) system_->SetBusy();
  }
  RefreshScenes();
}

void EzMenuDialog::PlayAnimationLooped(const DynamicUI::MenuLayoutScene* scene, double start, float speed,
                                       tl_int32 slot) {
  if (StartScene(scene, start, speed, slot) && scenes_ && !scene->IsEndless())
    scenes_->slots[slot].flags |= SceneBlock::kLoop;
  RefreshScenes();
}

void EzMenuDialog::RefreshScenes() {
  if (!scenes_) return;
  scenes_->flags = 0;
  bool held = false;
  for (const SceneBlock::Slot& s : scenes_->slots) {
    if (!s.scene) continue;
    held = true;
    if (s.flags & SceneBlock::kFinished) continue;
    scenes_->flags |= SceneBlock::kPlaying;
    if (s.flags & SceneBlock::kSlotBlocking) {
      scenes_->flags |= SceneBlock::kBlocking;
      break;
    }
  }
  if (!held) FreeSceneBlock();
}

void EzMenuDialog::FreeSceneBlock() {
  if (!scenes_) return;
  SceneBlock* block = scenes_;
  scenes_ = nullptr;
  block->allocator->Free(block, sizeof(SceneBlock), 8);
}

void EzMenuDialog::AdvanceSceneSlot(tl_int32 slot, double delta, bool seek) {
  SceneBlock::Slot& s = scenes_->slots[slot];
  const DynamicUI::MenuLayoutScene* scene = s.scene;
  const float speed = s.speed;
  const float magnitude = speed < 0.0f ? -speed : speed;
  const bool driven = seek && speed != 0.0f;
  if (driven) {
    scene->UpdateDrivenObjects(this, static_cast<float>((SceneFrame(s.time) - s.time * 60.0) / (speed * 60.0)));
  }
  const float frameStep = (delta > 0.0 ? 1.0f : -1.0f) / (magnitude * 60.0f);
  const tl_int32 before = SceneFrame(s.time);
  s.time += delta;
  const tl_int32 after = SceneFrame(s.time);
  const tl_int32 length = scene->GetLength();
  const bool endless = scene->IsEndless();
  // At most this many frames are applied in one advance (a far jump of an endless scene).
  constexpr tl_int64 kMaxFramesPerAdvance = 3600;
  if (after < before) {
    if (after < 0 && (s.flags & SceneBlock::kLoop)) {
      s.time = length / 60.0;
      scene->Step(this, SceneFrame(s.time) + 1, true, magnitude, slot);
      return;
    }
    if (after < 0 && !endless) {
      s.flags = static_cast<tl_uint8>((s.flags | SceneBlock::kFinished) & ~SceneBlock::kSlotBlocking);
      RefreshScenes();
      return;
    }
    // Backwards the frame applied at time t is frame(t) + 1 (as at a backward start).
    tl_int64 low = static_cast<tl_int64>(after) + 1;
    if (before - low >= kMaxFramesPerAdvance) low = before - kMaxFramesPerAdvance + 1;
    for (tl_int64 f = before; f >= low && scenes_; --f) {
      scene->Step(this, static_cast<tl_int32>(f), true, magnitude, slot);
      if (driven) scene->UpdateDrivenObjects(this, frameStep);
    }
    return;
  }
  if (after > length && !endless) {
    if (s.flags & SceneBlock::kLoop) {
      s.time = 0.0;
      scene->Step(this, 0, false, magnitude, slot);
    } else {
      s.flags = static_cast<tl_uint8>((s.flags | SceneBlock::kFinished) & ~SceneBlock::kSlotBlocking);
      RefreshScenes();
    }
    return;
  }
  tl_int64 high = after;
  if (high - before > kMaxFramesPerAdvance) high = before + kMaxFramesPerAdvance;
  for (tl_int64 f = static_cast<tl_int64>(before) + 1; f <= high && scenes_; ++f) {
    scene->Step(this, static_cast<tl_int32>(f), false, magnitude, slot);
    if (driven) scene->UpdateDrivenObjects(this, frameStep);
  }
}

void EzMenuDialog::AdvanceScenes(float dt) {
  if (!scenes_ || (scenes_->flags & SceneBlock::kPlaying) == 0) return;
  for (tl_int32 i = 0; i < kSceneSlots && scenes_; ++i) {
    const SceneBlock::Slot& s = scenes_->slots[i];
    if (!s.scene || (s.flags & SceneBlock::kFinished)) continue;
    AdvanceSceneSlot(i, static_cast<double>(s.speed) * dt, false);
  }
}

void EzMenuDialog::StopScene(tl_int32 slot) {
  if (!scenes_ || !ValidSceneSlot(slot)) return;
  SceneBlock::Slot& s = scenes_->slots[slot];
  s.flags = static_cast<tl_uint8>((s.flags | SceneBlock::kFinished) & ~SceneBlock::kSlotBlocking);
  RefreshScenes();
}

void EzMenuDialog::SeekScene(tl_int32 frame, tl_int32 slot, bool apply) {
  if (!scenes_ || !ValidSceneSlot(slot)) return;
  const SceneBlock::Slot& s = scenes_->slots[slot];
  if (apply && s.scene && !(s.flags & SceneBlock::kFinished)) {
    const double e = s.speed != 0.0f ? (frame / 60.0 - s.time) / s.speed : 0.0;
    AdvanceSceneSlot(slot, static_cast<double>(s.speed) * e, true);
  }
  if (scenes_) scenes_->slots[slot].time = frame / 60.0;
}

bool EzMenuDialog::IsAnimationPlaying(tl_int32 slot) const {
  if (slot == -1) return scenes_ && (scenes_->flags & SceneBlock::kPlaying);
  if (!scenes_ || !ValidSceneSlot(slot)) return false;
  return scenes_->slots[slot].scene && !(scenes_->slots[slot].flags & SceneBlock::kFinished);
}

bool EzMenuDialog::SetAnimationSpeed(float speed, tl_int32 slot) {
  const DynamicUI::MenuLayoutScene* scene = GetSlotScene(slot);
  if (!scene || speed == 0.0f) return false;
  const float old = scenes_->slots[slot].speed;
  if (old == 0.0f) return false;
  scenes_->slots[slot].speed = speed;
  scene->RescaleDrivenSpeeds(this, speed / old, slot);
  return true;
}

float EzMenuDialog::GetAnimationSpeed(tl_int32 slot) const {
  return GetSlotScene(slot) ? scenes_->slots[slot].speed : 0.0f;
}

const DynamicUI::MenuLayoutScene* EzMenuDialog::GetSlotScene(tl_int32 slot) const {
  return scenes_ && ValidSceneSlot(slot) ? scenes_->slots[slot].scene : nullptr;
}

double EzMenuDialog::GetSceneTime(tl_int32 slot) const {
  return GetSlotScene(slot) ? scenes_->slots[slot].time : 0.0;
}

bool EzMenuDialog::IsBusy() { return scenes_ && (scenes_->flags & SceneBlock::kBlocking); }

bool EzMenuDialog::PlaySceneRecord(const SceneRecord& record, tl_int32 slot) {
  if (!record.scene || !ValidSceneSlot(slot)) return false;
  if (record.reverse) {
    StartScene(record.scene, record.scene->GetLength() / 60.0, -1.0f, slot);
  } else {
    StartScene(record.scene, 0.0, 1.0f, slot);
  }
  RefreshScenes();
  return true;
}

bool EzMenuDialog::PlayCurrentScene(tl_int32 slot) {
  if (currentSceneIndex_ < 0) return PlaySceneRecord(sceneRecords_[0], slot);
  SceneRecord record = sceneRecords_[currentSceneIndex_ < 5 ? currentSceneIndex_ : 0];
  record.reverse = !record.reverse;
  return PlaySceneRecord(record, slot);
}

bool EzMenuDialog::PlaySceneIndex(tl_int32 index, tl_int32 slot) {
  if (index >= 3 || !ValidSceneSlot(slot)) return false;
  currentSceneIndex_ = index;
  if (index < 0) return PlaySceneRecord(sceneRecords_[1], slot);
  return PlaySceneByIndex(index, slot);
}

bool EzMenuDialog::PlaySceneByIndex(tl_int32 index, tl_int32 slot) {
  if (index < 0 || index > 2) return false;
  return PlaySceneRecord(sceneRecords_[index + 2], slot);
}

EzMenuMatrix EzMenuDialog::LayoutMapping() const {
  const float lw = layoutRect_.right - layoutRect_.left;
  const float lh = layoutRect_.bottom - layoutRect_.top;
  const float sx = lw != 0.0f ? (rect_.right - rect_.left) / lw : 1.0f;
  const float sy = lh != 0.0f ? (rect_.bottom - rect_.top) / lh : 1.0f;
  // Translation(-layout origin) * Scaling(sx, sy) * Translation(rect origin), written out.
  EzMenuMatrix m;
  m.m[0][0] = sx;
  m.m[1][1] = sy;
  m.m[3][0] = -layoutRect_.left * sx + rect_.left;
  m.m[3][1] = -layoutRect_.top * sy + rect_.top;
  return m;
}

void EzMenuDialog::ComputeBorders(EzMenuRect& b) const {
  b = EzMenuRect();
  const tl_int32 ll = static_cast<tl_int32>(layoutRect_.left);
  const tl_int32 lt = static_cast<tl_int32>(layoutRect_.top);
  const tl_int32 lr = static_cast<tl_int32>(layoutRect_.right);
  const tl_int32 lb = static_cast<tl_int32>(layoutRect_.bottom);
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    const EzMenuRect r = objects_[i]->GetRect();
    float sx = 1.0f;
    float sy = 1.0f;
    objects_[i]->ApplyAnimatedScale(sx, sy);
    const tl_int32 l = static_cast<tl_int32>(r.left);
    const tl_int32 t = static_cast<tl_int32>(r.top);
    const tl_int32 rr = static_cast<tl_int32>(r.right);
    const tl_int32 bb = static_cast<tl_int32>(r.bottom);
    const float w = static_cast<float>(rr - l);
    const float h = static_cast<float>(bb - t);
    if (l == ll) b.left = w * sx;
    if (rr == lr) b.right = w * sx;
    if (t == lt) b.top = h * sy;
    if (bb == lb) b.bottom = h * sy;
  }
}

void EzMenuDialog::Draw(EzMenuDrawContext* target) {
  if (!visible_ || !target) return;
  const EzMenuMatrix saved = target->GetTransform();
  const tl_uint32 savedColour = target->GetColour();
  bool rotated = target->IsRotated();

  // The dialog's own animations: placed on its rectangle (stretched dialogs take only
  // their offset and scale) with their tint.
  EzMenuMatrix dialogTransform = LayoutMapping();
  tl_uint32 tint = kEzMenuNeutralColour;
  if (HasAnimationBlock()) {
    if (stretch_ != 0) {
      const AnimatedTransform a = GetAnimatedTransform(rect_);
      tint = a.tint;
      dialogTransform.m[0][0] *= a.scaleX;
      dialogTransform.m[1][1] *= a.scaleY;
      dialogTransform.m[3][0] += a.offsetX;
      dialogTransform.m[3][1] += a.offsetY;
    } else {
      bool turns = false;
      dialogTransform = dialogTransform * GetAnimationMatrix(rect_, tint, turns);
      rotated = rotated || turns;
    }
  }
  const tl_uint32 dialogColour =
      EzMenuColourMultiply((kEzMenuNeutralColour & 0x00FFFFFFu) | (tl_uint32(alpha_) << 24), tint);
  const tl_uint32 baseColour = EzMenuColourMultiply(dialogColour, savedColour);

  // Without animations the dialog's transform only scales and moves (the layout
  // mapping): its product with the saved transform is written out.
  EzMenuMatrix dialogOnSaved;
  if (HasAnimationBlock()) {
    dialogOnSaved = dialogTransform * saved;
  } else {
    const float sx = dialogTransform.m[0][0], sy = dialogTransform.m[1][1];
    const float tx = dialogTransform.m[3][0], ty = dialogTransform.m[3][1];
    for (int j = 0; j < 4; ++j) {
      dialogOnSaved.m[0][j] = sx * saved.m[0][j];
      dialogOnSaved.m[1][j] = sy * saved.m[1][j];
      dialogOnSaved.m[2][j] = saved.m[2][j];
      dialogOnSaved.m[3][j] = tx * saved.m[0][j] + ty * saved.m[1][j] + saved.m[3][j];
    }
  }
  if (shape_) {
    target->SetColour(baseColour);
    target->SetTransform(dialogOnSaved, rotated);
    shape_->Draw(this, target);
  }

  // Pair each object with at most its first mask.
  const tl_uint32 n = maskCount_ < kMaxMasks ? maskCount_ : kMaxMasks;
  tl_int32 targets[kMaxMasks];
  for (tl_uint32 i = 0; i < n; ++i) {
    const CMenuMasking* mask = MaskOf(objects_[i]);
    targets[i] = mask ? IndexOfDlgObj(mask->GetMaskName()) : -1;
  }
  for (tl_uint32 i = 0; i < n; ++i) {
    for (tl_uint32 k = i; k < n; ++k) {
      if (targets[k] != -1 && (targets[i] == -1 || targets[i] > targets[k])) {
        const tl_int32 t = targets[i];
        targets[i] = targets[k];
        targets[k] = t;
        EzMenuDlgObj* o = objects_[i];
        objects_[i] = objects_[k];
        objects_[k] = o;
      }
    }
  }
  for (tl_uint32 i = 1; i < n;) {
    if (targets[i] != -1 && targets[i] == targets[i - 1]) {
      tl_uint32 last = i;
      while (last + 1 < n && targets[last + 1] != -1) ++last;
      EzMenuDlgObj* moved = objects_[i];
      for (tl_uint32 k = i; k < last; ++k) {
        targets[k] = targets[k + 1];
        objects_[k] = objects_[k + 1];
      }
      targets[last] = -1;
      objects_[last] = moved;
      if (last == i) ++i;  // nothing moved forward: the walk goes on
    } else {
      ++i;
    }
  }

  EzMenuRect borders;
  if (stretch_ != 0) ComputeBorders(borders);
  // Without stretching, objects without animations share one transform; a nested
  // dialog's objects are first moved by minus its layout origin.
  const EzMenuMatrix shared =
      owner_ ? EzMenuMatrix::Translation(-layoutRect_.left, -layoutRect_.top) * dialogTransform * saved
             : dialogOnSaved;
  tl_uint32 p = 0;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    EzMenuDlgObj* object = objects_[i];
    // Objects and their shapes lie apart on the heap: the next ones are asked for early.
    if (i + 2 < objectCount_) __builtin_prefetch(objects_[i + 2]);
    if (i + 1 < objectCount_) __builtin_prefetch(objects_[i + 1]->GetShape());
    // An object with animations is placed and tinted by them (stretched dialogs take
    // only their tint); the others share the dialog's transform.
    const bool animates = object->HasAnimationBlock();
    EzMenuRect moved;
    if (animates) {
      moved = object->GetRect();
      if (owner_) {
        moved.left -= layoutRect_.left;
        moved.right -= layoutRect_.left;
        moved.top -= layoutRect_.top;
        moved.bottom -= layoutRect_.top;
      }
    }
    if (stretch_ != 0) {
      target->SetColour(animates ? EzMenuColourMultiply(baseColour, object->GetAnimatedTransform(moved).tint)
                                 : baseColour);
      const EzMenuRect r = object->GetRect();
      const EzMenuRect placed = DynamicUI::NineSlicePlace(r, layoutRect_, rect_, borders);
      const float pw = placed.right - placed.left;
      const float ph = placed.bottom - placed.top;
      if (pw == 0.0f || ph == 0.0f) continue;
      const float w = r.right - r.left;
      const float h = r.bottom - r.top;
      const EzMenuMatrix objectTransform = EzMenuMatrix::Translation(-r.left, -r.top) *
                                           EzMenuMatrix::Scaling(w != 0.0f ? pw / w : 1.0f, h != 0.0f ? ph / h : 1.0f) *
                                           EzMenuMatrix::Translation(placed.left, placed.top);
      target->SetTransform(objectTransform * saved, rotated);
    } else if (animates) {
      tl_uint32 objectTint;
      bool objectTurns;
      const EzMenuMatrix animated = object->GetAnimationMatrix(moved, objectTint, objectTurns);
      target->SetColour(EzMenuColourMultiply(baseColour, objectTint));
      const EzMenuMatrix onDialog = animated * dialogTransform * saved;
      target->SetTransform(owner_ ? EzMenuMatrix::Translation(-layoutRect_.left, -layoutRect_.top) * onDialog : onDialog,
                           rotated || objectTurns);
    } else {
      target->SetColour(baseColour);
      target->SetTransform(shared, rotated);
    }
    if (p < n && static_cast<tl_int32>(i) == targets[p]) {
      CMenuMasking* mask = MaskOf(objects_[p]);
      if (mask) mask->BeginMask(target);
      object->Draw(target);
      if (mask) mask->EndMask(target);
      ++p;
    } else {
      object->Draw(target);
    }
  }

  target->SetColour(savedColour);
  target->SetTransform(saved, rotated);
}

bool EzMenuDialog::SetActive(bool active) {
  const bool changed = active_ != active;
  active_ = active;
  return changed;
}

bool EzMenuDialog::SetFocus(EzMenuDlgObj* object) {
  if (object && (object->GetParentDialog() != this || !object->IsShown())) return false;
  if (object != focusedObject_) {
    focusedObject_ = object;
    if (object) {
      for (tl_uint32 g = 0; g < groupCount_; ++g) {
        if (groups_[g] == object->GetGroup()) groupFocus_[g] = object->GetId();
      }
    }
  }
  return true;
}

bool EzMenuDialog::FocusIdOrGroup(tl_int32 n) {
  if (EzMenuDlgObj* object = FindDlgObjById(n)) return SetFocus(object);
  for (tl_uint32 g = 0; g < groupCount_; ++g) {
    if (groups_[g] != n) continue;
    EzMenuDlgObj* object = FindDlgObjById(groupFocus_[g]);
    return object ? SetFocus(object) : false;
  }
  return false;
}

bool EzMenuDialog::IsVisibleWithOwners() const {
  const EzMenuDialog* dialog = this;
  while (dialog) {
    if (!dialog->visible_) return false;
    const EzMenuDlgObj* owner = dialog->owner_;
    if (!owner) return true;
    dialog = owner->GetParentDialog();
  }
  return true;
}

const tl_wchar* EzMenuDialog::GetName() const { return name_.IsString() ? name_.GetString()->GetText() : kNoText; }

tl_uint32 EzMenuDialog::GetNameLength() const { return name_.IsString() ? name_.GetString()->GetLength() : 0; }

bool EzMenuDialog::SetNameAndSystem(const VaRerez::VaRerezValue& name, detail::EzMenuSystemImpl* system) {
  name_ = name;
  system_ = system;
  return true;
}

bool EzMenuDialog::SetupNested(const MenuLayoutView& record, DynamicUI::CMenuResourceFactory* factory,
                               detail::EzMenuSystemImpl* system) {
  const VaRerez::VaRerezValue name = system ? system->GetEmptyName() : VaRerez::VaRerezValue();
  return Setup(name, record, factory, system);
}

MenuLayoutString EzMenuDialog::GetDataName() const {
  if (!factory_ || !record_) return MenuLayoutString();
  return factory_->GetLayoutData().GetString(record_.U32(0));
}

void EzMenuDialog::AddDlgObj(EzMenuDlgObj* object) {
  if (!object) return;
  if (objectCount_ == objectCapacity_) {
    const tl_uint32 capacity = objectCapacity_ ? objectCapacity_ * 2 : 8;
    EzMenuDlgObj** grown = static_cast<EzMenuDlgObj**>(TLAllocate(capacity * sizeof(EzMenuDlgObj*), 8, Heap()));
    if (!grown) {
      TLDelete(object);  // the dialog owns what it is given, kept or not
      return;
    }
    for (tl_uint32 i = 0; i < objectCount_; ++i) grown[i] = objects_[i];
    TLDeallocate(objects_);
    objects_ = grown;
    objectCapacity_ = capacity;
  }
  object->SetParentDialog(this);
  objects_[objectCount_++] = object;
}

EzMenuDlgObj* EzMenuDialog::FindDlgObj(const tl_wchar* name) const {
  if (!name) return nullptr;
  const tl_uint32 length = TextLength(name);
  if (sortedObjects_) {
    tl_uint32 lo = 0;
    tl_uint32 hi = objectCount_;
    while (lo < hi) {
      const tl_uint32 mid = lo + (hi - lo) / 2;
      if (CompareName(sortedObjects_[mid], name, length) < 0) {
        lo = mid + 1;
      } else {
        hi = mid;
      }
    }
    return lo < objectCount_ && CompareName(sortedObjects_[lo], name, length) == 0 ? sortedObjects_[lo] : nullptr;
  }
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    if (objects_[i]->NameEquals(name, length)) return objects_[i];
  }
  return nullptr;
}

bool EzMenuDialog::SetDlgObjTextFormatUnchecked(const tl_wchar* name, const tl_wchar* format, ...) {
  EzMenuDlgObj* object = FindDlgObj(name);
  if (!object || !format) return false;
  TLKR::TLAllocator* heap = system_ ? system_->GetAllocator() : TLGetDefaultHeap();
  va_list args;
  va_start(args, format);
  tl_wchar* text = TLFormatToHeapW(heap, format, args);
  va_end(args);
  if (!text) return false;
  object->SetText(text);
  TLDeallocateToHeap(text, heap);
  return true;
}

EzMenuDlgObj* EzMenuDialog::FindDlgObjById(tl_int32 id) const {
  if (id == -1) return nullptr;
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    if (objects_[i]->GetId() == id) return objects_[i];
  }
  return nullptr;
}

tl_int32 EzMenuDialog::IndexOfDlgObj(const tl_wchar* name) const {
  if (!name) return -1;
  const tl_uint32 length = TextLength(name);
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    if (objects_[i]->NameEquals(name, length)) return static_cast<tl_int32>(i);
  }
  return -1;
}

tl_int32 EzMenuDialog::IndexOf(const EzMenuDlgObj* object) const {
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    if (objects_[i] == object) return static_cast<tl_int32>(i);
  }
  return -1;
}

MenuLayoutView EzMenuDialog::FindObjRecord(const tl_wchar* name) const {
  if (!name || !factory_ || !record_) return MenuLayoutView();
  const DynamicUI::MenuLayoutData& data = factory_->GetLayoutData();
  const tl_uint32 first = record_.U32(36);
  for (tl_uint32 i = 0; i < objectCount_; ++i) {
    const tl_uint64 at = static_cast<tl_uint64>(first) + static_cast<tl_uint64>(i) * DynamicUI::MenuLayoutStride::kDlgo;
    if (at > 0xFFFFFFFFull) break;
    const MenuLayoutView r = data.Resolve(MenuLayoutChunk::kDlgo, static_cast<tl_uint32>(at));
    if (!r) break;
    if (data.GetString(r.U32(0)).Equals(name)) return r;
  }
  return MenuLayoutView();
}

bool EzMenuDialog::ReplaceDlgObj(const tl_wchar* name, DynamicUI::CMenuResourceFactory* factory,
                                 TLRF::TLRuntimeClass* runtimeClass) {
  const tl_int32 i = IndexOfDlgObj(name);
  if (i < 0 || !factory || !runtimeClass) return false;
  const MenuLayoutView record = FindObjRecord(name);
  if (!record) return false;
  EzMenuDlgObj* created = factory->CreateDlgObj(record, runtimeClass);
  if (!created) return false;
  if (!created->Setup(record, factory, this)) {
    TLDelete(created);
    return false;
  }
  EzMenuDlgObj* old = objects_[i];
  const bool wasMask = MaskOf(old) != nullptr;
  const bool isMask = MaskOf(created) != nullptr;
  if (sortedObjects_) {
    for (tl_uint32 k = 0; k < objectCount_; ++k) {
      if (sortedObjects_[k] == old) sortedObjects_[k] = created;
    }
  }
  if (focusedObject_ == old) focusedObject_ = nullptr;
  TLDelete(old);
  objects_[i] = created;
  RecomputeChildrenNeedUpdate();
  const tl_uint32 at = static_cast<tl_uint32>(i);
  if (wasMask && !isMask && maskCount_ > 0) {
    objects_[at] = objects_[maskCount_ - 1];
    objects_[maskCount_ - 1] = created;
    --maskCount_;
  } else if (isMask && !wasMask && maskCount_ < objectCount_) {
    objects_[at] = objects_[maskCount_];
    objects_[maskCount_] = created;
    ++maskCount_;
  }
  return true;
}

void EzMenuDialog::BringObjToFront(EzMenuDlgObj* object) {
  const tl_int32 at = IndexOf(object);
  if (at < 0 || MaskOf(object)) return;
  for (tl_uint32 k = static_cast<tl_uint32>(at); k + 1 < objectCount_; ++k) objects_[k] = objects_[k + 1];
  objects_[objectCount_ - 1] = object;
}

void EzMenuDialog::SendObjToBack(EzMenuDlgObj* object) {
  const tl_int32 at = IndexOf(object);
  if (at < 0 || MaskOf(object)) return;
  tl_uint32 k = static_cast<tl_uint32>(at);
  // Remove, then insert at maskCount (the masks stay first).
  for (; k + 1 < objectCount_; ++k) objects_[k] = objects_[k + 1];
  for (k = objectCount_ - 1; k > maskCount_; --k) objects_[k] = objects_[k - 1];
  objects_[maskCount_] = object;
}

bool EzMenuDialog::TestInputBit(tl_int32 bit) const {
  if (!active_ || !system_) return false;
  return system_->QueryInputButton(u"", bit).AsInt() != 0;
}

}  // namespace EzMenu

// The framework's classes by name: the dialog and the dialog object can be made by
// name on a given heap; the shape host, the resource manager and the scene cannot.
using EzMenu::EzMenuDialog;
using EzMenu::EzMenuDlgObj;
using EzMenu::EzMenuResourceManager;
using EzMenu::EzMenuScene;
using EzMenu::detail::MenuShapeHost;

TL_IMPLEMENT_RUNTIME_CLASS(MenuShapeHost, "MenuShapeHost");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuDialog, "EzMenuDialog");
TL_RUNTIME_BASE_CLASS(EzMenuDialog, MenuShapeHost);
TL_RUNTIME_CONSTRUCTOR(EzMenuDialog, "EzMenuDialog");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuDlgObj, "EzMenuDlgObj");
TL_RUNTIME_BASE_CLASS(EzMenuDlgObj, MenuShapeHost);
TL_RUNTIME_CONSTRUCTOR(EzMenuDlgObj, "EzMenuDlgObj");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuResourceManager, "EzMenuResourceManager");
TL_IMPLEMENT_RUNTIME_CLASS(EzMenuScene, "EzMenuScene");
