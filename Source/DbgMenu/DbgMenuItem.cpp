#include "Source/DbgMenu/DbgMenuItem.h"

#include "ClassLibrary/Core/Kernel/Heap/TLSmallObjectAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "Source/DbgMenu/DbgMenuDraw.h"

namespace NS_ZARN {

namespace {

// Entries hold pointers: they are aligned for them.
constexpr tl_size kEntryAlignment = alignof(void*);

}  // namespace

TLKR::TLAllocator* DbgMenuMemoryTraits::GetAllocator() { return TLKR::TLGameHeap14::GetAllocator(); }

// ---- DbgMenuItem

void* DbgMenuItem::operator new(std::size_t size) noexcept {
  return TLGetGlobalSmallObjectAllocator()->AllocateAligned(size, kEntryAlignment);
}

void DbgMenuItem::operator delete(void* block, std::size_t size) noexcept {
  TLGetGlobalSmallObjectAllocator()->FreeSizedAligned(block, size, kEntryAlignment);
}

void DbgMenuItem::CopyViewState(tl_int32 toView, tl_int32 fromView) {
  for (tl_uint32 shift = 0; shift <= 4; shift += 4) {
    const tl_uint32 to = tl_uint32(1) << (shift + (toView & 3));
    const tl_uint32 from = tl_uint32(1) << (shift + (fromView & 3));
    if (state_ & from) {
      state_ |= to;
    } else {
      state_ &= ~to;
    }
  }
}

DbgMenuItem* DbgMenuItem::GetReplacement(const DbgMenuInput&, tl_uint32) { return nullptr; }

void DbgMenuItem::Update(const DbgMenuInput&, tl_uint32) {}

void DbgMenuItem::Draw(DbgMenuDraw&, tl_uint32) {}

void DbgMenuItem::OpenInViews(tl_uint32) {}

void DbgMenuItem::CloseInViews(tl_uint32) {}

tl_uint32 DbgMenuItem::GetOpenViews() const { return 0; }

bool DbgMenuItem::IsOpenInViews(tl_uint32) const { return false; }

// ---- DbgMenuNode

void DbgMenuNode::CopyViewState(tl_int32 toView, tl_int32 fromView) {
  DbgMenuItem::CopyViewState(toView, fromView);
  positions_[toView & 3] = positions_[fromView & 3];
}

void DbgMenuNode::OpenInViews(tl_uint32 mask) { state_ |= (mask & 0xF) << 4; }

void DbgMenuNode::CloseInViews(tl_uint32 mask) { state_ &= ~((mask & 0xF) << 4); }

tl_uint32 DbgMenuNode::GetOpenViews() const { return (state_ >> 4) & 0xF; }

bool DbgMenuNode::IsOpenInViews(tl_uint32 mask) const { return ((state_ >> 4) & mask & 0xF) != 0; }

tl_int32 DbgMenuNode::Hook0(tl_uint32, const DbgMenuInput*) { return 0; }

tl_int32 DbgMenuNode::Hook1(tl_uint32, const DbgMenuInput*) { return 0; }

bool DbgMenuNode::AddChild(DbgMenuItem*, bool) { return false; }

bool DbgMenuNode::RemoveChild(DbgMenuItem*) { return false; }

bool DbgMenuNode::RemoveAllChildren() { return true; }

// ---- DbgMenuItemNode

DbgMenuItemNode::DbgMenuItemNode() : children_(DbgMenuMemoryTraits::GetAllocator()) {}

DbgMenuItemNode::~DbgMenuItemNode() { DbgMenuItemNode::RemoveAllChildren(); }

void DbgMenuItemNode::CopyViewState(tl_int32 toView, tl_int32 fromView) {
  DbgMenuNode::CopyViewState(toView, fromView);
  for (tl_size i = children_.size(); i-- > 0;) children_[i]->CopyViewState(toView, fromView);
}

void DbgMenuItemNode::Update(const DbgMenuInput&, tl_uint32) {}

void DbgMenuItemNode::Draw(DbgMenuDraw&, tl_uint32) {}

bool DbgMenuItemNode::AddChild(DbgMenuItem* item, bool owned) {
  if (!item || item->parent_) return false;
  item->parent_ = this;
  if (owned) {
    item->state_ |= kOwnedBit;
  } else {
    item->state_ &= ~kOwnedBit;
  }
  children_.push_back(item);
  return true;
}

void DbgMenuItemNode::Detach(DbgMenuItem* item) {
  item->parent_ = nullptr;
  if (item->state_ & kOwnedBit) delete item;
}

bool DbgMenuItemNode::RemoveChild(DbgMenuItem* item) {
  if (!item || item->parent_ != this || children_.empty()) return false;
  tl_size i = 0;
  while (i < children_.size() && children_[i] != item) ++i;
  if (i == children_.size()) return false;
  const tl_uint32 cursors = item->state_ & kCursorBits;
  children_.erase(children_.begin() + static_cast<std::ptrdiff_t>(i));
  Detach(item);
  if (!children_.empty()) {
    const tl_size j = i < children_.size() ? i : children_.size() - 1;
    children_[j]->state_ |= cursors;
  }
  return true;
}

bool DbgMenuItemNode::RemoveAllChildren() {
  while (!children_.empty()) {
    DbgMenuItem* item = children_.back();
    children_.pop_back();
    Detach(item);
  }
  return true;
}

// ---- titled nodes

void DbgMenuStaticLabelNode::GetText(DbgMenuString& text) { text = text_ ? text_ : u""; }

DbgMenuLabelNode::DbgMenuLabelNode(const tl_wchar* text) : text_(text ? text : u"") {}

void DbgMenuLabelNode::GetText(DbgMenuString& text) { text = text_.c_str(); }

void DbgMenuStaticSjisLabelNode::GetText(DbgMenuString& text) {
  text.clear();
  if (text_) text.InsertNarrow(0, text_, DbgMenuString::npos, kTLTextEncodingShiftJis);
}

void DbgMenuStaticNoLabelNode::GetText(DbgMenuString& text) {
  text.format(u"%d:%s", number_, text_ ? text_ : u"");
}

// ---- labels

void DbgMenuStaticLabel::Draw(DbgMenuDraw& draw, tl_uint32) { draw.PrintLine(text_ ? text_ : u""); }

DbgMenuLabel::DbgMenuLabel(const tl_wchar* text) : text_(text ? text : u"") {}

void DbgMenuLabel::Draw(DbgMenuDraw& draw, tl_uint32) { draw.PrintLine(text_.c_str()); }

void DbgMenuDrawNone(DbgMenuDraw& draw) { draw.PrintLine(u"(none)"); }

// ---- adding entries

void DbgMenuDeleteEntry(DbgMenuItem* entry) {
  if (!entry) return;
  DbgMenuNode* parent = entry->GetParent();
  const bool owned = entry->IsOwned();
  if (parent && parent->RemoveChild(entry) && owned) return;
  delete entry;
}

DbgMenuStaticLabelNode* AddDbgMenuStaticLabelNode(DbgMenuNode* node, const tl_wchar* title) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuStaticLabelNode(title));
}

DbgMenuLabelNode* AddDbgMenuLabelNode(DbgMenuNode* node, const tl_wchar* title) {
  if (!node) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuLabelNode(title));
}

DbgMenuLabelNode* AddDbgMenuLabelNodeF(DbgMenuNode* node, const tl_wchar* format, ...) {
  if (!node) return nullptr;
  DbgMenuString title;
  va_list args;
  va_start(args, format);
  title.FormatVInPlace(format ? format : u"", args);
  va_end(args);
  return DbgMenuAddOwned(node, new DbgMenuLabelNode(title.c_str()));
}

DbgMenuStaticNoLabelNode* AddDbgMenuStaticNoLabelNode(DbgMenuNode* node, tl_int32 number, const tl_wchar* text) {
  return DbgMenuAddOwned(node, new DbgMenuStaticNoLabelNode(number, text));
}

DbgMenuStaticLabel* AddDbgMenuStaticLabel(DbgMenuNode* node, const tl_wchar* text) {
  return DbgMenuAddOwned(node, new DbgMenuStaticLabel(text));
}

DbgMenuLabel* NewDbgMenuLabel(const tl_wchar* text) { return new DbgMenuLabel(text); }

DbgMenuStaticLabelNode* NewDbgMenuStaticLabelNode(const tl_wchar* title) { return new DbgMenuStaticLabelNode(title); }

// ---- the drawing interface's shared formatting

void DbgMenuDraw::PrintLineV(const tl_wchar* format, va_list args) {
  DbgMenuString line;
  line.FormatVInPlace(format ? format : u"", args);
  PrintLine(line.c_str());
}

void DbgMenuDraw::PrintLineF(const tl_wchar* format, ...) {
  va_list args;
  va_start(args, format);
  PrintLineV(format, args);
  va_end(args);
}

}  // namespace NS_ZARN
