#include "ApplicationLibrary/EzMenu/CMenuTextShape.h"

#include "ApplicationLibrary/EzMenu/CMenuResourceFactory.h"
#include "ApplicationLibrary/EzMenu/EzMenuClasses.h"
#include "ApplicationLibrary/EzMenu/EzMenuSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace EzMenu::DynamicUI {

CMenuTextShape::CMenuTextShape(detail::EzMenuSystemImpl* system, const MenuLayoutView& block)
    : CMenuShape(system),
      sizeIndex_(block.U8(8)),
      effectFlag_(block.U8(9)),
      lineSetting_(block.U16(10)),
      colourIndex_(block.I32(12)),
      colour_(block.Colour(16)),
      font_(block.U16(20)),
      alignment_(block.U8(22)),
      kind_(block.U8(23)),
      blockOffset_(block.I32(24)) {
  for (tl_uint32 i = 0; i < 4; ++i) rect_[i] = block.I16(2 * i);
}

CMenuTextShape::~CMenuTextShape() {}

void CMenuTextShape::ReadRecords(const MenuLayoutView& block, tl_uint32 at, bool scroll) {
  if (scroll) {
    hasScroll_ = true;
    for (tl_uint32 i = 0; i < 4; ++i) scroll_.insets[i] = block.I16(at + 2 * i);
    scroll_.setting0 = block.U16(at + 8);
    scroll_.setting1 = block.U16(at + 10);
    at += 12;
  }
  if (effectFlag_ != 0) {
    hasEffect_ = true;
    effect_.value0 = block.U16(at);
    effect_.value1 = block.U16(at + 2);
    effect_.flags = block.U8(at + 4);
    effect_.value6 = block.U16(at + 6);
    effect_.colour = block.Colour(at + 8);
    effect_.value12 = block.U16(at + 12);
    effect_.value14 = block.U16(at + 14);
  }
}

void CMenuTextShape::SetRect(const EzMenuRect& rect) { MenuRectToInt16(rect, rect_); }

EzMenuRect CMenuTextShape::GetRect() const { return MenuRectFromInt16(rect_); }

void CMenuTextShape::Draw(detail::MenuShapeHost* host, EzMenuDrawContext* target) {
  const tl_wchar* text = GetTextBuffer();
  if (!text || text[0] == 0) return;
  EzMenuFontPrinter* printer = target->GetFontPrinter(font_);
  if (!printer) return;
  EzMenuRect r = EzMenuSortedRect(MenuRectFromInt16(rect_));
  if (hasScroll_) {
    printer->SetClip(r);
    r.left += scroll_.insets[0];
    r.top += scroll_.insets[1];
    r.right -= scroll_.insets[2];
    r.bottom -= scroll_.insets[3];
  }
  const tl_uint8 hooks = host->GetDrawHooks();
  host->HookRect(hooks, r);
  tl_uint32 colour = host->GetAnimatedCornerColour(CMenuTextShape::GetColour(), 0);
  host->HookColour(hooks, colour);
  printer->SetColour(colour);
  printer->SetAlignment(alignment_);
  printer->SetLineSetting(lineSetting_);
  printer->SetEffectValue(hasEffect_ ? effect_.value0 : 0);
  printer->SetEffectValue2(EffectOn() ? effect_.value1 : 0);
  if (printer->IsScalable()) {
    float sx = 1.0f;
    float sy = 1.0f;
    if (host->IsAnimating()) host->ApplyAnimatedScale(sx, sy);
    printer->SetScale(sx, sy);
  }
  printer->SetSizeIndex(sizeIndex_ == 0 ? 1 : sizeIndex_);
  const bool effectOn = EffectOn() && (effect_.flags & 1) != 0;
  printer->SetEffectEnabled(effectOn);
  if (effectOn) {
    printer->SetEffectColour(effect_.colour);
    printer->SetEffectParams(effect_.value12, effect_.value14, effect_.value6);
  }
  printer->Print(r, text, 1.0f);
  if (hasScroll_) printer->ResetClip();
  target->ReleaseFontPrinter(printer);
}

// ---------------------------------------------------------------------------------------

CMenuStaticText::CMenuStaticText(detail::EzMenuSystemImpl* system, const MenuLayoutView& block,
                                 const MenuLayoutString& text, TLKR::TLAllocator* allocator)
    : CMenuTextShape(system, block), allocator_(allocator) {
  if (text.IsNone()) return;
  const tl_uint32 capacity = text.GetLength() + 1;
  text_ = static_cast<tl_wchar*>(TLAllocate(static_cast<tl_size>(capacity) * sizeof(tl_wchar), 8, allocator));
  if (text_) text.CopyTo(text_, capacity);
}

CMenuStaticText::~CMenuStaticText() {
  if (text_) TLDeallocateToHeap(text_, allocator_);
}

CMenuSystemText::CMenuSystemText(detail::EzMenuSystemImpl* system, const MenuLayoutView& block, tl_uint32 id0,
                                 tl_uint32 id1)
    : CMenuTextShape(system, block), id0_(id0), id1_(id1) {
  if (system) text_ = system->GetText(static_cast<tl_int32>(id0), static_cast<tl_int32>(id1));
}

bool CMenuSystemText::RefreshText(detail::EzMenuSystemImpl* provider) {
  if (provider) text_ = provider->GetText(static_cast<tl_int32>(id0_), static_cast<tl_int32>(id1_));
  return true;
}

MenuDynamicTextDynamicAllocation::~MenuDynamicTextDynamicAllocation() {
  if (text_) TLDeallocateToHeap(text_, allocator_);
}

bool MenuDynamicTextDynamicAllocation::SetText(const tl_wchar* text) {
  if (!text) text = u"";
  tl_uint32 length = 0;
  while (text[length] != 0) ++length;
  if (length + 1 > capacity_) {
    tl_wchar* grown =
        static_cast<tl_wchar*>(TLAllocate(static_cast<tl_size>(length + 1) * sizeof(tl_wchar), 8, allocator_));
    if (!grown) return false;
    if (text_) TLDeallocateToHeap(text_, allocator_);
    text_ = grown;
    capacity_ = length + 1;
  }
  for (tl_uint32 i = 0; i < length; ++i) text_[i] = text[i];
  text_[length] = 0;
  return true;
}

// ---------------------------------------------------------------------------------------

CMenuShape* CreateTextShape(CMenuResourceFactory* factory, detail::EzMenuSystemImpl* system,
                            const MenuLayoutView& block, bool scroll) {
  TLKR::TLAllocator* allocator = factory->GetAllocator();
  CMenuTextShape* shape = nullptr;
  tl_uint32 next = 32;
  switch (block.U8(23)) {
    case 0:
      shape = new (8, allocator) CMenuStaticText(system, block, factory->GetStaticText(block.U32(28)), allocator);
      break;
    case 1:
      shape = new (8, allocator) CMenuSystemText(system, block, block.U32(28), block.U32(32));
      next = 36;
      break;
    case 2: {
      const tl_uint32 length = block.U32(28);
      if (length <= 16) {
        shape = new (8, allocator) TMenuDynamicText<16>(system, block);
      } else if (length <= 32) {
        shape = new (8, allocator) TMenuDynamicText<32>(system, block);
      } else if (length <= 64) {
        shape = new (8, allocator) TMenuDynamicText<64>(system, block);
      } else if (length <= 128) {
        shape = new (8, allocator) TMenuDynamicText<128>(system, block);
      } else if (length <= 256) {
        shape = new (8, allocator) TMenuDynamicText<256>(system, block);
      } else if (length <= 512) {
        shape = new (8, allocator) TMenuDynamicText<512>(system, block);
      } else if (length <= 1024) {
        shape = new (8, allocator) TMenuDynamicText<1024>(system, block);
      } else {
        shape = new (8, allocator) MenuDynamicTextDynamicAllocation(system, block, allocator);
      }
      break;
    }
    default:
      return nullptr;
  }
  if (shape) shape->ReadRecords(block, next, scroll);
  return shape;
}

}  // namespace EzMenu::DynamicUI
