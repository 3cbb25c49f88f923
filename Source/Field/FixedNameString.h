// The fixed-capacity name strings the world managers collect model and part names in:
// 32 elements (at most 31 characters and the terminator), wide or narrow. Short texts
// (7 wide, 15 narrow characters) stay in the string's small buffer; longer ones take
// the one buffer embedded in the string's TLFixedStdAllocator, so collecting names
// never touches a heap. Construction keeps the first 31 characters of a longer text;
// any other growth beyond 31 raises "string too long".
//
// The name set keeps one entry per distinct name, ordered by UTF-16 code units (a
// prefix first); the name list keeps names in order and finds whole names only.
#pragma once

#include <list>
#include <new>
#include <set>

#include "ClassLibrary/Core/Kernel/Memory/TLFixedStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLXString.h"

namespace NS_ZARN {

constexpr tl_size kFixedNameElements = 32;

template <class CharT>
class FixedNameString : public tessaline2::stdx::xstring<CharT, TLKR::TLFixedStdAllocator<CharT, kFixedNameElements>> {
  typedef tessaline2::stdx::xstring<CharT, TLKR::TLFixedStdAllocator<CharT, kFixedNameElements>> Base;

 public:
  static constexpr tl_int32 kMaxLength = static_cast<tl_int32>(kFixedNameElements) - 1;

  FixedNameString() {}
  // Up to the terminator when length is -1; the first 31 characters of a longer text.
  explicit FixedNameString(const CharT* text, tl_int32 length = -1) {
    if (!text) return;
    tl_int32 n = 0;
    if (length < 0) {
      while (n < kMaxLength && text[n]) ++n;
    } else {
      n = length < kMaxLength ? length : kMaxLength;
    }
    Base::assign(text, static_cast<typename Base::size_type>(n));
  }
  FixedNameString(const FixedNameString& other) : Base(other), encoding_(other.encoding_) {}
  FixedNameString& operator=(const FixedNameString& other) {
    Base::operator=(other);
    encoding_ = other.encoding_;
    return *this;
  }

  // Back to the small buffer (length 0); the embedded buffer is given back.
  void Clear() {
    const tl_uint8 encoding = encoding_;
    this->~FixedNameString();
    new (this) FixedNameString();
    encoding_ = encoding;
  }
  // Whether the text lives in the allocator's buffer.
  bool UsesAllocatorBuffer() const { return this->capacity() > kInlineCapacity; }
  tl_uint8 GetEncoding() const { return encoding_; }
  void SetEncoding(tl_uint8 encoding) { encoding_ = encoding; }

  bool operator==(const FixedNameString& other) const {
    return this->size() == other.size() && this->compare(other) == 0;
  }
  bool operator<(const FixedNameString& other) const { return this->compare(other) < 0; }

 private:
  static constexpr tl_size kInlineCapacity = 16 / sizeof(CharT) - 1;
  tl_uint8 encoding_ = kTLTextEncodingNative;
};

typedef FixedNameString<tl_wchar> FixedWName;
typedef FixedNameString<char> FixedName;

// Conversion between narrow and wide names: with the given encoding, or the source's own
// encoding byte for kTLTextEncodingDefault; at most 31 converted characters are kept.
FixedWName FixedNameToWide(const FixedName& name, tl_uint8 encoding = kTLTextEncodingDefault);
FixedName FixedNameToNarrow(const FixedWName& name, tl_uint8 encoding = kTLTextEncodingDefault);

// An ordered set of wide names: one entry per distinct name. Its nodes come from the
// engine heap it was made with (the engine default when none is given); a node that
// cannot be had ends the allocation transaction.
class FixedNameSet {
  typedef std::set<FixedWName, std::less<FixedWName>, TLKR::TLStdAllocator<FixedWName>> Names;

 public:
  typedef Names::const_iterator const_iterator;
  FixedNameSet() : names_(std::less<FixedWName>(), TLKR::TLStdAllocator<FixedWName>()) {}
  explicit FixedNameSet(TLKR::TLAllocator* heap) : names_(std::less<FixedWName>(), TLKR::TLStdAllocator<FixedWName>(heap)) {}
  // True when the name was not there yet; "map/set<T> too long" past the set's limit.
  bool Insert(const FixedWName& name) {
    if (names_.size() >= names_.max_size() && names_.find(name) == names_.end()) XSetThrowLength();
    return names_.insert(name).second;
  }
  const_iterator begin() const { return names_.begin(); }
  const_iterator end() const { return names_.end(); }
  // "invalid map/set<T> iterator" for the end position.
  void Erase(const_iterator at) {
    if (at == names_.end()) XSetThrowIterator();
    names_.erase(at);
  }
  void Clear() { names_.clear(); }
  tl_size Size() const { return names_.size(); }
  TLKR::TLAllocator* GetHeap() const { return names_.get_allocator().GetHeap(); }

 private:
  [[noreturn]] static void XSetThrowLength();
  [[noreturn]] static void XSetThrowIterator();
  Names names_;
};

// A list of wide names in the order pushed, its nodes from the engine heap it was made
// with.
class FixedNameList {
  typedef std::list<FixedWName, TLKR::TLStdAllocator<FixedWName>> Names;

 public:
  FixedNameList() : names_(TLKR::TLStdAllocator<FixedWName>()) {}
  explicit FixedNameList(TLKR::TLAllocator* heap) : names_(TLKR::TLStdAllocator<FixedWName>(heap)) {}
  // "list<T> too long" past the list's limit.
  void Push(const FixedWName& name) {
    if (names_.size() >= names_.max_size()) XListThrowLength();
    names_.push_back(name);
  }
  // The first entry equal to the whole text (same length, same code units), or null.
  const FixedWName* Find(const tl_wchar* text) const {
    if (!text) return nullptr;
    tl_size n = 0;
    while (text[n]) ++n;
    for (const FixedWName& name : names_) {
      if (name.size() == n && name.compare(text) == 0) return &name;
    }
    return nullptr;
  }
  void Clear() { names_.clear(); }
  tl_size Size() const { return names_.size(); }
  TLKR::TLAllocator* GetHeap() const { return names_.get_allocator().GetHeap(); }

 private:
  [[noreturn]] static void XListThrowLength();
  Names names_;
};

}  // namespace NS_ZARN
