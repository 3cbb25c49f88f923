#include "ClassLibrary/Core/IO/TLNameTreeDocument.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLIO {

namespace {

tl_wchar FoldAscii(tl_wchar c) { return (c >= u'A' && c <= u'Z') ? static_cast<tl_wchar>(c - u'A' + u'a') : c; }

bool SameIgnoringCase(const TLWString& a, const tl_wchar* b, tl_size length) {
  if (a.size() != length) return false;
  for (tl_size i = 0; i < length; ++i) {
    if (FoldAscii(a[i]) != FoldAscii(b[i])) return false;
  }
  return true;
}

}  // namespace

bool TLNameTreeAttribute::GetName(TLWString& out) const {
  if (name_.empty()) return false;
  out = name_;
  return true;
}

TLNameTreeElement::TLNameTreeElement(const tl_wchar* name, tl_size length, TLKR::TLAllocator* heap)
    : heap_(heap),
      name_(TLMakeWString(name, length, heap)),
      attributes_(TLKR::TLStdAllocator<TLNameTreeAttribute*>(heap)),
      children_(TLKR::TLStdAllocator<TLNameTreeElement*>(heap)) {}

TLNameTreeElement::~TLNameTreeElement() {
  for (TLNameTreeAttribute* a : attributes_) TLDelete(a);
  for (TLNameTreeElement* e : children_) TLDelete(e);
}

bool TLNameTreeElement::GetName(TLWString& out) const {
  if (name_.empty()) return false;
  out = name_;
  return true;
}

const TLNameTreeAttribute* TLNameTreeElement::GetAttribute(tl_uint32 index) const {
  return index < attributes_.size() ? attributes_[index] : nullptr;
}

const TLNameTreeElement* TLNameTreeElement::GetChild(tl_uint32 index) const {
  return index < children_.size() ? children_[index] : nullptr;
}

TLNameTreeElement* TLNameTreeElement::FindOrAddChild(const tl_wchar* name, tl_size length) {
  for (TLNameTreeElement* child : children_) {
    if (SameIgnoringCase(child->name_, name, length)) return child;
  }
  TLNameTreeElement* child = new (heap_) TLNameTreeElement(name, length, heap_);
  if (child) children_.push_back(child);
  return child;
}

// Walks down one component at a time instead of recursing, so a long path cannot use
// up the stack.
bool TLNameTreeElement::AddPath(const tl_wchar* path, tl_uint32 value) {
  if (!path) path = u"";
  TLNameTreeElement* at = this;
  const tl_wchar* rest = path;
  for (;;) {
    const tl_wchar* p = rest;
    if (*p == u'\\') ++p;  // one leading separator
    while (*p == u'\\') ++p;
    const tl_wchar* first = p;
    while (*p && *p != u'\\') ++p;
    const tl_wchar* firstEnd = p;
    while (*p == u'\\') ++p;
    if (*p == 0) break;  // one component or none
    at = at->FindOrAddChild(first, static_cast<tl_size>(firstEnd - first));
    if (!at) return false;
    rest = p;
  }
  const tl_wchar* name = rest[0] == u'\\' ? rest + 1 : rest;
  tl_size length = 0;
  while (name[length]) ++length;
  TLNameTreeAttribute* attribute = new (at->heap_) TLNameTreeAttribute(name, length, value, at->heap_);
  if (!attribute) return false;
  at->attributes_.push_back(attribute);
  return true;
}

TLNameTreeDocument::TLNameTreeDocument(TLKR::TLAllocator* heap)
    : TLNameTreeElement(u"", 0, heap ? heap : TLGetDefaultHeap()) {}

}  // namespace TLIO
