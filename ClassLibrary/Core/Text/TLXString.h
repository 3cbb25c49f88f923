// The engine's own string template: a zero-terminated, contiguous character string
// whose storage comes from an engine allocator. Short texts are held inline; longer
// ones in a buffer from the allocator. Behaviour is that of a standard string;
// errors are the standard exceptions with the engine's texts ("string too long",
// "invalid string position").
//
// Allocator requirements: allocate(n) returns storage for n characters (it never
// returns null: a failing engine allocator panics or leaves its transaction),
// deallocate(p, n), equality; optionally max_size(), and
// select_on_container_copy_construction() for the allocator a copy gets. An
// allocator that embeds its storage declares kEmbedsStorage: such a string takes the
// whole buffer on its first growth and never moves its text between buffers.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace tessaline2 {
namespace stdx {

[[noreturn]] void XStringThrowLength();    // std::length_error "string too long"
[[noreturn]] void XStringThrowPosition();  // std::out_of_range "invalid string position"

template <class CharT, class Alloc>
class xstring {
 public:
  typedef CharT value_type;
  typedef CharT& reference;
  typedef const CharT& const_reference;
  typedef CharT* pointer;
  typedef const CharT* const_pointer;
  typedef CharT* iterator;
  typedef const CharT* const_iterator;
  typedef tl_size size_type;
  typedef tl_int64 difference_type;
  typedef Alloc allocator_type;
  static constexpr size_type npos = static_cast<size_type>(-1);

  xstring() : alloc_() { InitEmpty(); }
  explicit xstring(const Alloc& alloc) : alloc_(CopyAllocator(alloc)) { InitEmpty(); }
  xstring(const CharT* s, const Alloc& alloc = Alloc()) : alloc_(CopyAllocator(alloc)) {
    InitEmpty();
    assign(s);
  }
  xstring(const CharT* s, size_type n, const Alloc& alloc = Alloc()) : alloc_(CopyAllocator(alloc)) {
    InitEmpty();
    assign(s, n);
  }
  xstring(size_type n, CharT c, const Alloc& alloc = Alloc()) : alloc_(CopyAllocator(alloc)) {
    InitEmpty();
    assign(n, c);
  }
  xstring(const xstring& other) : alloc_(CopyAllocator(other.alloc_)) {
    InitEmpty();
    assign(other.data(), other.size());
  }
  xstring(const xstring& other, size_type pos, size_type n = npos, const Alloc& alloc = Alloc()) : alloc_(CopyAllocator(alloc)) {
    InitEmpty();
    assign(other, pos, n);
  }
  xstring(xstring&& other) : alloc_(CopyAllocator(other.alloc_)) {
    InitEmpty();
    if (!TakeStorage(other)) assign(other.data(), other.size());
  }
  ~xstring() { Release(); }

  xstring& operator=(const xstring& other) {
    if (this != &other) assign(other.data(), other.size());
    return *this;
  }
  xstring& operator=(xstring&& other) {
    if (this != &other) {
      if (alloc_ == other.alloc_ && !other.IsInline() && !kEmbeds) {
        Release();
        InitEmpty();
        TakeStorage(other);
      } else {
        assign(other.data(), other.size());
      }
    }
    return *this;
  }
  xstring& operator=(const CharT* s) { return assign(s); }
  xstring& operator=(CharT c) { return assign(1, c); }

  // Capacity.
  size_type size() const { return size_; }
  size_type length() const { return size_; }
  size_type capacity() const { return cap_; }
  bool empty() const { return size_ == 0; }
  size_type max_size() const {
    size_type n;
    if constexpr (requires(const Alloc& a) { a.max_size(); }) {
      n = alloc_.max_size();
    } else {
      n = static_cast<size_type>(-1) / sizeof(CharT) / 2;
    }
    return n > 1 ? n - 1 : 0;
  }
  // The allocated buffer the text lives in, handed over with its room (the characters it
  // holds besides the terminator); the string becomes empty. Null (nothing changes) for a
  // text kept in the string itself.
  CharT* ReleaseBuffer(size_type* room) {
    if (kEmbeds || IsInline()) return nullptr;
    CharT* buffer = ptr_;
    *room = cap_;
    InitEmpty();
    return buffer;
  }
  // Takes over a buffer of room characters and a terminator that an allocator equal to
  // this string's made (one ReleaseBuffer gave up); the text becomes empty.
  void AdoptBuffer(CharT* buffer, size_type room) {
    if (kEmbeds || !buffer) return;
    Release();
    ptr_ = buffer;
    cap_ = room;
    SetSize(0);
  }
  void reserve(size_type n) {
    if (n > max_size()) XStringThrowLength();
    if (n > cap_) Grow(n, size_);
  }
  void resize(size_type n, CharT c = CharT()) {
    if (n <= size_) {
      SetSize(n);
    } else {
      append(n - size_, c);
    }
  }
  void clear() { SetSize(0); }
  allocator_type get_allocator() const { return alloc_; }

  // Access.
  const CharT* c_str() const { return ptr_; }
  const CharT* data() const { return ptr_; }
  CharT* data() { return ptr_; }
  CharT& operator[](size_type i) { return ptr_[i]; }
  const CharT& operator[](size_type i) const { return ptr_[i]; }
  CharT& at(size_type i) {
    if (i >= size_) XStringThrowPosition();
    return ptr_[i];
  }
  const CharT& at(size_type i) const {
    if (i >= size_) XStringThrowPosition();
    return ptr_[i];
  }
  CharT& front() { return ptr_[0]; }
  const CharT& front() const { return ptr_[0]; }
  CharT& back() { return ptr_[size_ - 1]; }
  const CharT& back() const { return ptr_[size_ - 1]; }
  iterator begin() { return ptr_; }
  iterator end() { return ptr_ + size_; }
  const_iterator begin() const { return ptr_; }
  const_iterator end() const { return ptr_ + size_; }
  const_iterator cbegin() const { return ptr_; }
  const_iterator cend() const { return ptr_ + size_; }

  // Assignment.
  xstring& assign(const CharT* s, size_type n) {
    // Text that fits an allocated buffer and lies outside this string's own text is
    // copied in place: what replace does for it, without its general steps.
    if (!IsInline() && n <= cap_ && (s < ptr_ || s > ptr_ + size_)) {
      Copy(ptr_, s, n);
      SetSize(n);
      return *this;
    }
    return replace(0, size_, s, n);
  }
  xstring& assign(const CharT* s) { return assign(s, Length(s)); }
  xstring& assign(const xstring& s) { return assign(s.data(), s.size()); }
  xstring& assign(const xstring& s, size_type pos, size_type n = npos) {
    if (pos > s.size()) XStringThrowPosition();
    return assign(s.data() + pos, Clamp(n, s.size() - pos));
  }
  xstring& assign(size_type n, CharT c) {
    clear();
    return append(n, c);
  }

  // Appending.
  xstring& append(const CharT* s, size_type n) { return replace(size_, 0, s, n); }
  xstring& append(const CharT* s) { return append(s, Length(s)); }
  xstring& append(const xstring& s) { return append(s.data(), s.size()); }
  xstring& append(const xstring& s, size_type pos, size_type n = npos) {
    if (pos > s.size()) XStringThrowPosition();
    return append(s.data() + pos, Clamp(n, s.size() - pos));
  }
  xstring& append(size_type n, CharT c) {
    CharT* p = MakeRoom(size_, 0, n);
    for (size_type i = 0; i < n; ++i) p[i] = c;
    return *this;
  }
  xstring& operator+=(const xstring& s) { return append(s); }
  xstring& operator+=(const CharT* s) { return append(s); }
  xstring& operator+=(CharT c) { return append(1, c); }
  void push_back(CharT c) { append(1, c); }
  void pop_back() {
    if (size_ > 0) SetSize(size_ - 1);
  }

  // Inserting, erasing and replacing.
  xstring& insert(size_type pos, const CharT* s, size_type n) { return replace(pos, 0, s, n); }
  xstring& insert(size_type pos, const CharT* s) { return insert(pos, s, Length(s)); }
  xstring& insert(size_type pos, const xstring& s) { return insert(pos, s.data(), s.size()); }
  xstring& insert(size_type pos, size_type n, CharT c) {
    if (pos > size_) XStringThrowPosition();
    CharT* p = MakeRoom(pos, 0, n);
    for (size_type i = 0; i < n; ++i) p[i] = c;
    return *this;
  }
  xstring& erase(size_type pos = 0, size_type n = npos) {
    if (pos > size_) XStringThrowPosition();
    n = Clamp(n, size_ - pos);
    Move(ptr_ + pos, ptr_ + pos + n, size_ - pos - n);
    SetSize(size_ - n);
    return *this;
  }
  iterator erase(const_iterator it) {
    size_type pos = static_cast<size_type>(it - ptr_);
    erase(pos, 1);
    return ptr_ + pos;
  }
  // Replaces [pos, pos + n) with s[0, count); s may point into this string.
  xstring& replace(size_type pos, size_type n, const CharT* s, size_type count) {
    if (pos > size_) XStringThrowPosition();
    n = Clamp(n, size_ - pos);
    if (s >= ptr_ && s <= ptr_ + size_ && count != 0) {
      // The source lies in our own text: work from a copy made on our allocator.
      xstring copy(s, count, CopyAllocator(alloc_));
      CharT* p = MakeRoom(pos, n, count);
      Copy(p, copy.data(), count);
      return *this;
    }
    CharT* p = MakeRoom(pos, n, count);
    Copy(p, s, count);
    return *this;
  }
  xstring& replace(size_type pos, size_type n, const CharT* s) { return replace(pos, n, s, Length(s)); }
  xstring& replace(size_type pos, size_type n, const xstring& s) { return replace(pos, n, s.data(), s.size()); }

  xstring substr(size_type pos = 0, size_type n = npos) const { return xstring(*this, pos, n, CopyAllocator(alloc_)); }
  size_type copy(CharT* dest, size_type n, size_type pos = 0) const {
    if (pos > size_) XStringThrowPosition();
    n = Clamp(n, size_ - pos);
    Copy(dest, ptr_ + pos, n);
    return n;
  }
  void swap(xstring& other) {
    if (this == &other) return;
    if (alloc_ == other.alloc_ && !kEmbeds && !IsInline() && !other.IsInline()) {
      CharT* p = ptr_;
      size_type s = size_, c = cap_;
      ptr_ = other.ptr_, size_ = other.size_, cap_ = other.cap_;
      other.ptr_ = p, other.size_ = s, other.cap_ = c;
      return;
    }
    xstring tmp(other.data(), other.size(), CopyAllocator(other.alloc_));
    other.assign(data(), size());
    assign(tmp.data(), tmp.size());
  }

  // Searching.
  size_type find(const CharT* s, size_type pos, size_type n) const {
    if (n == 0) return pos <= size_ ? pos : npos;
    if (n > size_) return npos;
    for (size_type i = pos; i <= size_ - n; ++i) {
      if (Compare(ptr_ + i, s, n) == 0) return i;
    }
    return npos;
  }
  size_type find(const CharT* s, size_type pos = 0) const { return find(s, pos, Length(s)); }
  size_type find(const xstring& s, size_type pos = 0) const { return find(s.data(), pos, s.size()); }
  size_type find(CharT c, size_type pos = 0) const {
    for (size_type i = pos; i < size_; ++i) {
      if (ptr_[i] == c) return i;
    }
    return npos;
  }
  size_type rfind(const CharT* s, size_type pos, size_type n) const {
    if (n > size_) return npos;
    size_type i = size_ - n < pos ? size_ - n : pos;
    for (;; --i) {
      if (Compare(ptr_ + i, s, n) == 0) return i;
      if (i == 0) return npos;
    }
  }
  size_type rfind(const CharT* s, size_type pos = npos) const { return rfind(s, pos, Length(s)); }
  size_type rfind(const xstring& s, size_type pos = npos) const { return rfind(s.data(), pos, s.size()); }
  size_type rfind(CharT c, size_type pos = npos) const { return rfind(&c, pos, 1); }
  size_type find_first_of(const CharT* set, size_type pos = 0) const {
    const size_type n = Length(set);
    for (size_type i = pos; i < size_; ++i) {
      if (Contains(set, n, ptr_[i])) return i;
    }
    return npos;
  }
  size_type find_first_of(CharT c, size_type pos = 0) const { return find(c, pos); }
  size_type find_last_of(const CharT* set, size_type pos = npos) const {
    const size_type n = Length(set);
    for (size_type i = Clamp(pos, size_ ? size_ - 1 : 0) + 1; i-- > 0 && size_;) {
      if (Contains(set, n, ptr_[i])) return i;
    }
    return npos;
  }
  size_type find_last_of(CharT c, size_type pos = npos) const { return rfind(c, pos); }
  size_type find_first_not_of(const CharT* set, size_type pos = 0) const {
    const size_type n = Length(set);
    for (size_type i = pos; i < size_; ++i) {
      if (!Contains(set, n, ptr_[i])) return i;
    }
    return npos;
  }
  size_type find_last_not_of(const CharT* set, size_type pos = npos) const {
    const size_type n = Length(set);
    for (size_type i = Clamp(pos, size_ ? size_ - 1 : 0) + 1; i-- > 0 && size_;) {
      if (!Contains(set, n, ptr_[i])) return i;
    }
    return npos;
  }

  // Comparison: by character values, then by length.
  int compare(const CharT* s, size_type n) const {
    const size_type common = size_ < n ? size_ : n;
    const int r = Compare(ptr_, s, common);
    if (r != 0) return r;
    return size_ < n ? -1 : (size_ > n ? 1 : 0);
  }
  int compare(const xstring& s) const { return compare(s.data(), s.size()); }
  int compare(const CharT* s) const { return compare(s, Length(s)); }
  int compare(size_type pos, size_type n, const CharT* s, size_type count) const {
    if (pos > size_) XStringThrowPosition();
    const size_type len = Clamp(n, size_ - pos);
    const size_type common = len < count ? len : count;
    const int r = Compare(ptr_ + pos, s, common);
    if (r != 0) return r;
    return len < count ? -1 : (len > count ? 1 : 0);
  }

  static size_type Length(const CharT* s) {
    const CharT* p = s;
    while (*p) ++p;
    return static_cast<size_type>(p - s);
  }

 protected:
  static constexpr bool kEmbeds = requires { Alloc::kEmbedsStorage; };
  static Alloc CopyAllocator(const Alloc& a) {
    if constexpr (requires { a.select_on_container_copy_construction(); }) {
      return a.select_on_container_copy_construction();
    } else {
      return a;
    }
  }
  // Opens room for count characters at pos in place of n characters (the text
  // behind moves, the terminator is kept) and returns the start of the room.
  CharT* MakeRoom(size_type pos, size_type n, size_type count) {
    if (pos > size_) XStringThrowPosition();
    const size_type keep = size_ - n;
    if (count > max_size() - keep) XStringThrowLength();
    const size_type newSize = keep + count;
    if (newSize > cap_) {
      Grow(newSize, pos, n, count);
    } else {
      Move(ptr_ + pos + count, ptr_ + pos + n, size_ - pos - n);
    }
    SetSize(newSize);
    return ptr_ + pos;
  }

 private:
  static constexpr size_type kInline = 16 / sizeof(CharT) > 1 ? 16 / sizeof(CharT) : 2;

  static size_type Clamp(size_type n, size_type limit) { return n < limit ? n : limit; }
  static void Copy(CharT* d, const CharT* s, size_type n) {
    if (n) __builtin_memcpy(d, s, n * sizeof(CharT));
  }
  static void Move(CharT* d, const CharT* s, size_type n) {
    if (n) __builtin_memmove(d, s, n * sizeof(CharT));
  }
  static int Compare(const CharT* a, const CharT* b, size_type n) {
    for (size_type i = 0; i < n; ++i) {
      if (a[i] != b[i]) {
        typedef decltype(+a[i]) Promoted;
        typedef unsigned long long U;
        return static_cast<U>(static_cast<Promoted>(a[i])) < static_cast<U>(static_cast<Promoted>(b[i])) ? -1 : 1;
      }
    }
    return 0;
  }
  static bool Contains(const CharT* set, size_type n, CharT c) {
    for (size_type i = 0; i < n; ++i) {
      if (set[i] == c) return true;
    }
    return false;
  }

  bool IsInline() const { return ptr_ == inline_; }
  void InitEmpty() {
    ptr_ = inline_;
    size_ = 0;
    cap_ = kInline - 1;
    inline_[0] = CharT();
  }
  void SetSize(size_type n) {
    size_ = n;
    ptr_[n] = CharT();
  }
  void Release() {
    if (!IsInline()) alloc_.deallocate(ptr_, cap_ + 1);
  }
  bool TakeStorage(xstring& other) {
    if (kEmbeds || other.IsInline() || !(alloc_ == other.alloc_)) return false;
    ptr_ = other.ptr_;
    size_ = other.size_;
    cap_ = other.cap_;
    other.InitEmpty();
    return true;
  }
  // Moves the text to a buffer for at least `needed` characters; the old text is
  // laid out as for MakeRoom(pos, n, count) (plain reserve: pos = size_, n = count = 0).
  void Grow(size_type needed, size_type pos, size_type n = 0, size_type count = 0) {
    if (pos > size_) pos = size_;
    size_type newCap = cap_ + cap_ / 2;
    if (newCap > max_size() || kEmbeds) newCap = max_size();
    if (newCap < needed) newCap = needed;
    CharT* buffer = alloc_.allocate(newCap + 1);  // before any change: a failure keeps the old text
    Copy(buffer, ptr_, pos);
    Copy(buffer + pos + count, ptr_ + pos + n, size_ - pos - n);
    Release();
    ptr_ = buffer;
    cap_ = newCap;
    buffer[size_ - n + count] = CharT();
  }

  Alloc alloc_;
  CharT* ptr_;
  size_type size_;
  size_type cap_;
  CharT inline_[kInline];
};

template <class C, class A>
bool operator==(const xstring<C, A>& a, const xstring<C, A>& b) {
  return a.size() == b.size() && a.compare(b) == 0;
}
template <class C, class A>
bool operator==(const xstring<C, A>& a, const C* b) {
  return a.compare(b) == 0;
}
template <class C, class A>
bool operator<(const xstring<C, A>& a, const xstring<C, A>& b) {
  return a.compare(b) < 0;
}

}  // namespace stdx
}  // namespace tessaline2
