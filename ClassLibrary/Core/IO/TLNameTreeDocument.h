// The name-tree document: a tree of named elements, each with a list of attributes (a
// name and a 32-bit value) and a list of child elements, both kept in insertion order.
// The document is itself the root element, with an empty name. Paths added with
// AddPath become chains of elements ending in an attribute: "\a\b\c.bin" gives the
// element a, its child b and b's attribute c.bin.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {

class TLNameTreeAttribute {
 public:
  TLNameTreeAttribute(const tl_wchar* name, tl_size length, tl_uint32 value, TLKR::TLAllocator* heap)
      : name_(TLMakeWString(name, length, heap)), value_(value) {}

  // False when the name is empty (out is left alone); else copies it.
  bool GetName(TLWString& out) const;
  const TLWString& GetNameText() const { return name_; }
  tl_uint32 GetValue() const { return value_; }

 private:
  TLWString name_;
  tl_uint32 value_;
};

class TLNameTreeElement {
 public:
  TLNameTreeElement(const tl_wchar* name, tl_size length, TLKR::TLAllocator* heap);
  ~TLNameTreeElement();
  TLNameTreeElement(const TLNameTreeElement&) = delete;
  TLNameTreeElement& operator=(const TLNameTreeElement&) = delete;

  // Splits the path at "\" (runs of separators count as one, a leading one is
  // skipped). With two or more components the first selects the child of that name
  // (compared ignoring ASCII case, first match in insertion order; appended when there
  // is none) and the rest goes to that child; with one component or none an attribute
  // named like the path less one leading "\" is appended. Attributes are never merged.
  // False only when memory runs out.
  bool AddPath(const tl_wchar* path, tl_uint32 value);

  // False when the name is empty (out is left alone); else copies it.
  bool GetName(TLWString& out) const;
  const TLWString& GetNameText() const { return name_; }
  tl_uint32 GetAttributeCount() const { return static_cast<tl_uint32>(attributes_.size()); }
  // Null for an index not below the count.
  const TLNameTreeAttribute* GetAttribute(tl_uint32 index) const;
  tl_uint32 GetChildCount() const { return static_cast<tl_uint32>(children_.size()); }
  const TLNameTreeElement* GetChild(tl_uint32 index) const;

 private:
  TLNameTreeElement* FindOrAddChild(const tl_wchar* name, tl_size length);

  TLKR::TLAllocator* heap_;
  TLWString name_;
  tessaline2::stdx::xvector<TLNameTreeAttribute*, TLKR::TLStdAllocator<TLNameTreeAttribute*>> attributes_;
  tessaline2::stdx::xvector<TLNameTreeElement*, TLKR::TLStdAllocator<TLNameTreeElement*>> children_;
};

// The root element; destroyed with all its elements, attributes and strings.
class TLNameTreeDocument : public TLNameTreeElement {
 public:
  // Null: the engine's default heap.
  explicit TLNameTreeDocument(TLKR::TLAllocator* heap = nullptr);
};

}  // namespace TLIO
