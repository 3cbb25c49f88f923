/*
 * Creates the drawable shapes of a menu layout and draws them. The shape factory picks a class
 * from the type text of a shape record, and the constructors copy their settings out of the
 * parameter block at fixed byte offsets. Rectangles and sprites pass geometry and colours to the
 * host's hooks before they call the draw target. Dialog shapes own the dialogs they hold, and
 * creating one runs that dialog's setup, which can lead back into the shape factory; the resource
 * factory's nesting chain ends such loops. A mask draws nothing and only records where it would
 * appear.
 */
#include "ApplicationLibrary/EzMenu/CMenuShape.h"

#include <cmath>

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/CMenuTextShape.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace EzMenu {

// The angle is in radians. The signs are laid out for row vectors, so a quarter turn takes (1, 0)
// to (0, 1). Only these four cells are written; the others keep what the default constructor gives
// them.
EzMenuMatrix EzMenuMatrix::RotationZ(float angle) {
  EzMenuMatrix r;
  const float c = std::cos(angle);
  const float s = std::sin(angle);
  r.m[0][0] = c;
  r.m[0][1] = s;
  r.m[1][0] = -s;
  r.m[1][1] = c;
  return r;
}

namespace DynamicUI {

namespace {

// Takes eight bytes: four signed 16-bit values in the order left, top, right, bottom. The result
// is not sorted, so the shapes that need ordered edges sort it themselves.
EzMenuRect ReadRect(const MenuLayoutView& block, tl_uint32 at) {
  EzMenuRect r;
  r.left = block.I16(at);
  r.top = block.I16(at + 2);
  r.right = block.I16(at + 4);
  r.bottom = block.I16(at + 6);
  return r;
}

// The step through an unsigned 16-bit type keeps a negative x from spreading its sign into the
// upper half: x = -1 and y = 2 give 0x0002FFFF.
tl_uint32 Pack(tl_int16 x, tl_int16 y) {
  return static_cast<tl_uint32>(static_cast<tl_uint16>(x)) | (static_cast<tl_uint32>(static_cast<tl_uint16>(y)) << 16);
}

// Casting back to a signed type restores the sign, so a half of 0xFFFF reads as -1 again.
tl_int16 Low(tl_uint32 packed) { return static_cast<tl_int16>(packed & 0xFFFFu); }
tl_int16 High(tl_uint32 packed) { return static_cast<tl_int16>(packed >> 16); }


}  // namespace

// A colour index above 0 wins over the literal. Zero, a negative index or a missing system falls
// back to the literal stored in the layout.
tl_uint32 CMenuShape::ResolveColour(tl_int32 index, tl_uint32 literal) const {
  if (index > 0 && system_) return system_->GetColour(index);
  return literal;
}

// ---------------------------------------------------------------------------------------

CMenuMonoRect::CMenuMonoRect(detail::EzMenuSystemImpl* system, bool filled, const MenuLayoutView& block)
    : CMenuShape(system),
      filled_(filled),
      mode_(block.U8(8)),
      lineWidth_(block.U8(11)),
      colourIndex_(block.I32(12)),
      colour_(block.Colour(16)),
      rect_(ReadRect(block, 0)) {}

// Sorting works on a copy, so rect_ keeps its edges as they were set. The single colour is
// animated as corner 0. GetColour is called with its class name, so an override in a derived class
// would not be used here. The line width matters only for the frame.
void CMenuMonoRect::Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) {
  const tl_uint8 hooks = host->GetDrawHooks();
  target->SetDrawMode(mode_);
  EzMenuRect r = EzMenuSortedRect(rect_);
  tl_uint32 colour = host->GetAnimatedCornerColour(CMenuMonoRect::GetColour(), 0);
  host->HookRect(hooks, r);
  host->HookColour(hooks, colour);
  if (filled_) {
    target->FillRect(r, colour);
  } else {
    target->FrameRect(r, colour, static_cast<float>(lineWidth_));
  }
}

CMenuGouraudRect::CMenuGouraudRect(detail::EzMenuSystemImpl* system, bool filled, const MenuLayoutView& block)
    : CMenuShape(system), filled_(filled), mode_(block.U8(8)), lineWidth_(block.U8(11)), rect_(ReadRect(block, 0)) {
  // The corner colours lie at offsets 12, 16, 20 and 24. The single-colour rectangle has its
  // colour index at 12 and its literal at 16, so the two block layouts are not interchangeable.
  for (tl_uint32 i = 0; i < 4; ++i) colours_[i] = block.Colour(12 + 4 * i);
}

void CMenuGouraudRect::Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) {
  const tl_uint8 hooks = host->GetDrawHooks();
  target->SetDrawMode(mode_);
  EzMenuRect r = EzMenuSortedRect(rect_);
  tl_uint32 colours[4];
  // Each corner passes its own number, so the host can animate the four differently. The results
  // go to a local array and colours_ stays as loaded, otherwise the animation would build up from
  // draw to draw.
  for (tl_int32 i = 0; i < 4; ++i) colours[i] = host->GetAnimatedCornerColour(colours_[i], i);
  host->HookRect(hooks, r);
  host->HookCornerColours(hooks, colours);
  if (filled_) {
    target->FillRect4(r, colours);
  } else {
    target->FrameRect4(r, colours, static_cast<float>(lineWidth_));
  }
}

// ---------------------------------------------------------------------------------------

void MakeRotatedTexCorners(tl_int16 x0, tl_int16 y0, tl_int16 x1, tl_int16 y1, tl_int32 q, tl_uint32 out[4]) {
  // The corners run around the rectangle from (x0, y0), and a quarter turn shifts each to the next
  // output slot. With q = 1, (x0, y0) lands in out[1] and (x0, y1) wraps round to out[0]; the mask
  // with 3 does the wrapping.
  const tl_uint32 corners[4] = {Pack(x0, y0), Pack(x1, y0), Pack(x1, y1), Pack(x0, y1)};
  for (tl_int32 i = 0; i < 4; ++i) out[(q + i) & 3] = corners[i];
}

CMenuSprite::CMenuSprite(detail::EzMenuSystemImpl* system, CMenuResourceFactory* source, bool gouraud,
                         const MenuLayoutView& block)
    : CMenuShape(system), gouraud_(gouraud), source_(source) {
  texLeftTop_ = Pack(block.I16(8), block.I16(10));
  texRightBottom_ = Pack(block.I16(12), block.I16(14));
  textureIndex_ = block.U16(16);
  const tl_uint8 flags = block.U8(18);
  mode_ = block.U8(19);
  // Bit 7 mirrors in x, bit 6 mirrors in y, and bits 4 and 5 hold the number of quarter turns. A
  // flags byte of 0x90 therefore means mirrored in x and turned once: 0x90 >> 4 is 9, and 9 & 3 is
  // 1.
  mirrorX_ = (flags & 0x80) != 0;
  mirrorY_ = (flags & 0x40) != 0;
  quarterTurns_ = static_cast<tl_uint8>((flags >> 4) & 3);
  if (gouraud) {
    for (tl_uint32 i = 0; i < 4; ++i) colours_[i] = block.Colour(20 + 4 * i);
  } else {
    colourIndex_ = block.I32(20);
    colour_ = block.Colour(24);
  }
  // This has to stay last, because SetRect reads the mirror flags decoded above.
  SetRect(ReadRect(block, 0));
}

// Mirroring is stored in the rectangle itself: after sorting, the edges of a mirrored axis are
// swapped on purpose. With mirrorX_ set, 10 to 50 is kept as left 50 and right 10, and so is 50 to
// 10. Draw must not sort rect_ again, or the mirroring would be lost.
void CMenuSprite::SetRect(const EzMenuRect& rect) {
  EzMenuRect s;
  s.left = MenuToInt16(rect.left);
  s.top = MenuToInt16(rect.top);
  s.right = MenuToInt16(rect.right);
  s.bottom = MenuToInt16(rect.bottom);
  s = EzMenuSortedRect(s);
  if (mirrorX_) {
    const float t = s.left;
    s.left = s.right;
    s.right = t;
  }
  if (mirrorY_) {
    const float t = s.top;
    s.top = s.bottom;
    s.bottom = t;
  }
  rect_ = s;
}

void CMenuSprite::Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) {
  const tl_uint8 hooks = host->GetDrawHooks();
  target->SetDrawMode(mode_);
  // The source's BindTexture, written out here; without a source no texture is bound.
  tl_uint32 handle = 0;
  if (source_ && source_->GetTableTexture(textureIndex_, handle)) {
    host->HookTexture(hooks, handle);
    target->SetTexture(handle);
  } else {
    // The handle is still 0 here, because GetTableTexture leaves it alone when it fails. Without a
    // source the hook and the target therefore get 0 and 0.
    tl_uint32 extra = 0;
    if (source_) source_->GetExtraTexture(textureIndex_, handle, extra);
    host->HookTextureEx(hooks, handle, extra);
    target->SetTextureEx(handle, extra);
  }
  EzMenuRect r = rect_;
  host->HookRect(hooks, r);
  tl_uint32 colour = 0;
  tl_uint32 colours[4];
  if (gouraud_) {
    for (tl_int32 i = 0; i < 4; ++i) colours[i] = host->GetAnimatedCornerColour(colours_[i], i);
    host->HookCornerColours(hooks, colours);
  } else {
    colour = host->GetAnimatedCornerColour(CMenuSprite::GetColour(), 0);
    host->HookColour(hooks, colour);
  }
  // A left, top, right, bottom rectangle cannot express a quarter turn, so a turned sprite hands
  // over four packed corners. An unturned one takes the path below with plain float edges.
  if (quarterTurns_ != 0) {
    tl_uint32 corners[4];
    MakeRotatedTexCorners(Low(texLeftTop_), High(texLeftTop_), Low(texRightBottom_), High(texRightBottom_),
                          quarterTurns_, corners);
    host->HookTexCorners(hooks, corners);
    if (gouraud_) {
      target->DrawSpriteCorners4(r, corners, colours);
    } else {
      target->DrawSpriteCorners(r, corners, colour);
    }
    return;
  }
  float tex[4] = {static_cast<float>(Low(texLeftTop_)), static_cast<float>(High(texLeftTop_)),
                  static_cast<float>(Low(texRightBottom_)), static_cast<float>(High(texRightBottom_))};
  host->HookTexRect(hooks, tex);
  if (gouraud_) {
    target->DrawSprite4(r, tex, colours);
  } else {
    target->DrawSprite(r, tex, colour);
  }
}

// ---------------------------------------------------------------------------------------

CMenuMasking::CMenuMasking(detail::EzMenuSystemImpl* system, const MenuLayoutData& data, const MenuLayoutView& block,
                           TLKR::TLAllocator* allocator)
    : CMenuShape(system), allocator_(allocator) {
  const tl_uint32 nameOffset = block.U32(8);
  // Offset 0 means the mask has no name. Otherwise the text is copied with room for its
  // terminator, and the copy belongs to the mask until its destructor frees it.
  if (nameOffset != 0) {
    const MenuLayoutString name = data.GetString(nameOffset);
    if (!name.IsNone()) {
      const tl_uint32 capacity = name.GetLength() + 1;
      name_ = static_cast<tl_wchar*>(TLAllocate(static_cast<tl_size>(capacity) * sizeof(tl_wchar), 8, allocator));
      if (name_) name.CopyTo(name_, capacity);
    }
  }
  value_ = block.I8(12);
  for (tl_uint32 i = 0; i < 4; ++i) rect_[i] = block.I16(2 * i);
  for (tl_uint32 i = 0; i < 10; ++i) extra_[i] = block.U8(13 + i);
}

CMenuMasking::~CMenuMasking() {
  if (name_) TLDeallocateToHeap(name_, allocator_);
}

// Nothing reaches the target. The two opposite corners are run through the current transform, and
// screen_ keeps the result until the next Update.
void CMenuMasking::Draw(detail::MenuShapeHost*, EzMenuDrawContext* target) {
  const EzMenuMatrix m = target->GetTransform();
  EzMenuRect s = GetRect();
  m.Apply(s.left, s.top);
  m.Apply(s.right, s.bottom);
  screen_ = s;
}

void CMenuMasking::SetRect(const EzMenuRect& rect) { MenuRectToInt16(rect, rect_); }

EzMenuRect CMenuMasking::GetRect() const { return MenuRectFromInt16(rect_); }

// Resets screen_ to the marker value, so a real rectangle there means the mask was drawn since the
// last Update. That works only if Update runs before Draw in each frame.
void CMenuMasking::Update(float) { screen_ = EzMenuRect{kNotDrawn, kNotDrawn, kNotDrawn, kNotDrawn}; }

// ---------------------------------------------------------------------------------------

CMenuNestedDialog::CMenuNestedDialog(detail::EzMenuSystemImpl* system, EzMenuDialog* dialog,
                                     const MenuLayoutView& block)
    : CMenuShape(system), colourIndex_(block.I32(12)), colour_(block.Colour(16)), dialog_(dialog) {
  // The dialog must not be null here; CreateNestedDialog checks that before it makes the shape.
  // Rectangle and stretch are handed to the dialog, which GetRect later asks for them.
  dialog->SetRect(ReadRect(block, 0));
  dialog->SetStretch(block.U8(10));
  // Pivot and angle are read only if byte 11 is set and byte 20 is 1; otherwise they keep their
  // defaults. An angle that is not finite becomes 0, since its sine and cosine would spoil the
  // whole matrix.
  if (block.U8(11) != 0 && block.U8(20) == 1) {
    pivotX_ = block.I16(24);
    pivotY_ = block.I16(26);
    angle_ = block.F32(28);
    if (!std::isfinite(angle_)) angle_ = 0.0f;
  }
}

CMenuNestedDialog::~CMenuNestedDialog() {
  if (dialog_) TLDelete(dialog_);
}

void CMenuNestedDialog::Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) {
  if (!dialog_) return;
  const tl_uint32 old = target->GetColour();
  const tl_uint32 own = host->GetAnimatedCornerColour(GetColour(), 0);
  // The shape's colour is multiplied into the one already on the target, so the tints of dialogs
  // nested in each other combine.
  target->SetColour(EzMenuColourMultiply(old, own));
  const EzMenuMatrix saved = target->GetTransform();
  const bool rotated = target->IsRotated();
  if (angle_ != 0.0f) {
    const EzMenuRect& r = dialog_->GetRect();
    const float px = r.left + pivotX_;
    const float py = r.top + pivotY_;
    // Read from left to right: move the pivot to the origin, turn, move back, and only then apply
    // the parent's transform. The pivot is relative to the dialog's left top corner, so left 100
    // with pivotX_ 20 turns about x = 120.
    const EzMenuMatrix turn =
        EzMenuMatrix::Translation(-px, -py) * EzMenuMatrix::RotationZ(-angle_) * EzMenuMatrix::Translation(px, py);
    target->SetTransform(turn * saved, true);
  }
  dialog_->Draw(target);
  // Colour, transform and rotated flag all go back to their earlier values, or shapes drawn later
  // would inherit this dialog's tint and turn.
  target->SetColour(old);
  target->SetTransform(saved, rotated);
}

void CMenuNestedDialog::SetRect(const EzMenuRect& rect) {
  if (dialog_) dialog_->SetRect(rect);
}

EzMenuRect CMenuNestedDialog::GetRect() const { return dialog_ ? dialog_->GetRect() : EzMenuRect(); }

void CMenuNestedDialog::Update(float dt) {
  if (dialog_) dialog_->Update(dt);
}

// The shape holds one dialog, so only index 0 is accepted. Owner, rectangle and stretch are read
// before the old dialog is deleted and then given to the new one, which the shape now owns.
// Passing the current dialog returns early, as it would otherwise be deleted and then stored.
// After a null, the next dialog starts with no owner, a default rectangle and stretch 0.
void CMenuNestedDialog::ReplaceNestedDialog(EzMenuDialog* dialog, tl_int32 index) {
  if (index != 0 || dialog == dialog_) return;
  EzMenuDlgObj* owner = nullptr;
  EzMenuRect rect;
  tl_int32 stretch = 0;
  if (dialog_) {
    owner = dialog_->GetOwnerDlgObj();
    rect = dialog_->GetRect();
    stretch = dialog_->GetStretch();
    TLDelete(dialog_);
  }
  dialog_ = dialog;
  if (dialog) {
    dialog->SetOwnerDlgObj(owner);
    dialog->SetRect(rect);
    dialog->SetStretch(stretch);
  }
}

CMenuDialogCollectionShape::~CMenuDialogCollectionShape() {
  // The shape owns both the dialogs and the array. A slot can be null once ReplaceNestedDialog has
  // been given null.
  for (tl_int32 i = 0; i < count_; ++i) {
    if (dialogs_[i]) TLDelete(dialogs_[i]);
  }
  TLDeallocate(dialogs_);
}

void CMenuDialogCollectionShape::Update(float dt) {
  for (tl_int32 i = 0; i < count_; ++i) {
    if (dialogs_[i]) dialogs_[i]->Update(dt);
  }
}

// Only the owner is carried over here, not rectangle or stretch as in the single nested dialog. A
// slot emptied with null stays empty, because empty slots are refused. On an early return the
// shape has not taken the dialog.
void CMenuDialogCollectionShape::ReplaceNestedDialog(EzMenuDialog* dialog, tl_int32 index) {
  if (index < 0 || index >= count_ || !dialogs_[index] || dialogs_[index] == dialog) return;
  EzMenuDlgObj* owner = dialogs_[index]->GetOwnerDlgObj();
  TLDelete(dialogs_[index]);
  dialogs_[index] = dialog;
  if (dialog) dialog->SetOwnerDlgObj(owner);
}

// ---------------------------------------------------------------------------------------

CMenuShapeFactory::CMenuShapeFactory(CMenuResourceFactory* factory)
    : factory_(factory), allocator_(factory->GetAllocator()) {}

EzMenuDialog* CMenuShapeFactory::MakeDialog(tl_uint32 index, bool defaultClass, detail::EzMenuSystemImpl* system) {
  const MenuLayoutView record = factory_->GetLayoutData().GetDialog(index);
  if (!record) return nullptr;
  // The system's default class applies only when the caller asks for it: a single nested dialog
  // does, a collection does not. Without one, the plain dialog class is used.
  TLRF::TLRuntimeClass* runtimeClass = defaultClass && system ? system->GetDefaultDialogClass() : nullptr;
  if (!runtimeClass) runtimeClass = EzMenuDialog::GetRuntimeClassStatic();
  TLRF::TLRuntimeConstructionContext context(allocator_, false);
  TLRF::TLObjectRef ref;
  runtimeClass->CreateInstance(ref, &context);
  if (ref.IsEmpty()) return nullptr;
  EzMenuDialog* dialog = TLRF::TLRuntimeClassDynamicCast<EzMenuDialog>(ref.runtimeClass, ref.object);
  if (!dialog) {
    ref.runtimeClass->DestroyInstance(ref, nullptr);
    return nullptr;
  }
  dialog->SetDataIndex(static_cast<tl_int32>(index));
  // SetupNested can create further nested dialogs and so arrive here again, which is why the index
  // goes on the chain first. Two dialogs that hold each other would otherwise recurse without end.
  // LeaveNested runs before the result is tested, so a failed setup also takes its entry off.
  if (!factory_->EnterNested(index)) {
    TLTrace("menu layout: dialog %u nests itself or too deeply; it is left out", index);
    TLDelete(dialog);
    return nullptr;
  }
  const bool ok = dialog->SetupNested(record, factory_, system);
  factory_->LeaveNested();
  if (!ok) {
    TLDelete(dialog);
    return nullptr;
  }
  return dialog;
}

CMenuShape* CMenuShapeFactory::CreateNestedDialog(const MenuLayoutView& block, detail::MenuShapeHost* host,
                                                  detail::EzMenuSystemImpl* system) {
  EzMenuDialog* dialog = MakeDialog(block.U16(8), true, system);
  if (!dialog) return nullptr;
  CMenuNestedDialog* shape = new (8, allocator_) CMenuNestedDialog(system, dialog, block);
  // Until the shape exists nothing else owns the dialog, so it is deleted here. From then on the
  // shape's destructor does it.
  if (!shape) {
    TLDelete(dialog);
    return nullptr;
  }
  // A host that is not a dialog object gives a null owner. The owner is set after the setup, so
  // SetupNested cannot count on it.
  dialog->SetOwnerDlgObj(dynamic_cast<EzMenuDlgObj*>(host));
  return shape;
}

CMenuShape* CMenuShapeFactory::CreateCollection(const MenuLayoutView& block, detail::MenuShapeHost* host,
                                                detail::EzMenuSystemImpl* system) {
  // The block is a 16-bit count followed by that many 16-bit dialog indexes: a count of 3 puts
  // them at offsets 2, 4 and 6. A count of 0 still gives a shape, one without dialogs.
  const tl_uint32 count = block.U16(0);
  if (count == 0) return new (8, allocator_) CMenuDialogCollectionShape(system, nullptr, 0);
  EzMenuDialog** dialogs =
      static_cast<EzMenuDialog**>(TLAllocate(static_cast<tl_size>(count) * sizeof(EzMenuDialog*), 8, allocator_));
  if (!dialogs) return nullptr;
  EzMenuDlgObj* owner = dynamic_cast<EzMenuDlgObj*>(host);
  for (tl_uint32 i = 0; i < count; ++i) {
    dialogs[i] = MakeDialog(block.U16(2 + 2 * i), false, system);
    // It is all or nothing: if the dialog at index 2 fails, those at 0 and 1 are deleted and no
    // shape is made.
    if (!dialogs[i]) {
      for (tl_uint32 k = 0; k < i; ++k) TLDelete(dialogs[k]);
      TLDeallocate(dialogs);
      return nullptr;
    }
    dialogs[i]->SetOwnerDlgObj(owner);
  }
  CMenuShape* shape = new (8, allocator_) CMenuDialogCollectionShape(system, dialogs, static_cast<tl_int32>(count));
  if (!shape) {
    for (tl_uint32 k = 0; k < count; ++k) TLDelete(dialogs[k]);
    TLDeallocate(dialogs);
  }
  return shape;
}

CMenuShape* CMenuShapeFactory::Create(const MenuLayoutView& shapeRecord, detail::MenuShapeHost* host,
                                      detail::EzMenuSystemImpl* system) {
  const MenuLayoutData& data = factory_->GetLayoutData();
  // Word 0 of the record is the pool offset of the type text, and the word at offset 4 leads to
  // the parameter block. An unknown type gives null, like a missing block. Frame and rectangle
  // types share a class and differ only in the filled flag.
  const MenuLayoutString type = data.GetString(shapeRecord.U32(0));
  if (type.IsNone()) return nullptr;
  const MenuLayoutView block = data.Resolve(MenuLayoutChunk::kShpr, shapeRecord.U32(4));
  if (!block) return nullptr;
  if (type.EqualsAscii("Sprite")) return new (8, allocator_) CMenuSprite(system, factory_, false, block);
  if (type.EqualsAscii("Text")) return CreateTextShape(factory_, system, block, false);
  if (type.EqualsAscii("Null")) return new (8, allocator_) CMenuNullShape(system, ReadRect(block, 0));
  if (type.EqualsAscii("MonoFrame")) return new (8, allocator_) CMenuMonoRect(system, false, block);
  if (type.EqualsAscii("GouraudFrame")) return new (8, allocator_) CMenuGouraudRect(system, false, block);
  if (type.EqualsAscii("MonoRect")) return new (8, allocator_) CMenuMonoRect(system, true, block);
  if (type.EqualsAscii("GouraudRect")) return new (8, allocator_) CMenuGouraudRect(system, true, block);
  if (type.EqualsAscii("GouraudSprite")) return new (8, allocator_) CMenuSprite(system, factory_, true, block);
  if (type.EqualsAscii("FormSprite") || type.EqualsAscii("Dialog")) return CreateNestedDialog(block, host, system);
  if (type.EqualsAscii("ScrollText")) return CreateTextShape(factory_, system, block, true);
  if (type.EqualsAscii("Mask")) return new (8, allocator_) CMenuMasking(system, data, block, allocator_);
  if (type.EqualsAscii("DialogCollect")) return CreateCollection(block, host, system);
  return nullptr;
}

// ---------------------------------------------------------------------------------------

EzMenuRect NineSlicePlace(const EzMenuRect& C, const EzMenuRect& L, const EzMenuRect& R, const EzMenuRect& B) {
  // The edges that C shares with L decide which slice it is. The comparison is exact, so C must
  // carry the very same values as L. B holds border sizes, not positions. Take L from 0 to 100, R
  // from 200 to 500 and borders of 10: C from 0 to 10 becomes 200 to 210, 90 to 100 becomes 490 to
  // 500, and 10 to 90 becomes 210 to 490.
  const bool left = C.left == L.left;
  const bool right = C.right == L.right;
  const bool top = C.top == L.top;
  const bool bottom = C.bottom == L.bottom;
  EzMenuRect out;
  if (left && right) {
    out.left = R.left;
    out.right = R.right;
  } else if (left) {
    out.left = R.left;
    out.right = R.left + B.left;
  } else if (right) {
    out.left = R.right - B.right;
    out.right = R.right;
  } else {
    out.left = R.left + B.left;
    out.right = R.right - B.right;
  }
  // The vertical edges follow the same rule independently, so a corner keeps its border size both
  // ways, while a slice touching both edges spans all of R.
  if (top && bottom) {
    out.top = R.top;
    out.bottom = R.bottom;
  } else if (top) {
    out.top = R.top;
    out.bottom = R.top + B.top;
  } else if (bottom) {
    out.top = R.bottom - B.bottom;
    out.bottom = R.bottom;
  } else {
    out.top = R.top + B.top;
    out.bottom = R.bottom - B.bottom;
  }
  return out;
}

}  // namespace DynamicUI
}  // namespace EzMenu
