// The engine string: the engine's string template on an engine allocator plus one
// byte that records the text encoding of its characters (TLTextEncoding). Wide
// strings hold UTF-16; narrow strings hold Shift-JIS or UTF-8 bytes and convert to
// and from wide text by the encoding byte.
//
// Traits choose the allocator: Traits::Allocator<CharT>. The fixed-capacity strings
// (TLFixedString) keep their storage inside their allocator and claim all of it when
// they are built, so they never reallocate and never touch a heap.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Kernel/Memory/TLFixedStdAllocator.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"
#include "ClassLibrary/Core/Text/TLXString.h"

namespace TLKR {
class TLAllocator;
}

namespace TLTX {

struct TLTemporaryStringTraits;  // TLString.h
// Storage inside the string object: at most N - 1 characters.
template <tl_size N>
struct TLFixedStringTraits {
  template <class C>
  using Allocator = TLKR::TLFixedStdAllocator<C, N>;
};

template <class CharT, class Traits, int NativeEncoding = kTLTextEncodingNative>
class TLBasicString : public tessaline2::stdx::xstring<CharT, typename Traits::template Allocator<CharT>> {
 public:
  typedef typename Traits::template Allocator<CharT> allocator_type;
  typedef tessaline2::stdx::xstring<CharT, allocator_type> Base;
  typedef typename Base::size_type size_type;
  using Base::npos;
  static constexpr bool kWide = sizeof(CharT) == sizeof(tl_wchar);
  // The encoding byte a string gets when it is built on a heap: UTF-16 for wide
  // strings, the native narrow encoding (Shift-JIS) for narrow ones.
  static constexpr tl_uint8 kOwnEncoding = kWide ? static_cast<tl_uint8>(kTLTextEncodingUtf16) : static_cast<tl_uint8>(NativeEncoding);

  TLBasicString() { ClaimFixedStorage(); }
  explicit TLBasicString(const allocator_type& alloc) : Base(alloc) { ClaimFixedStorage(); }
  TLBasicString(const CharT* s) : Base(s) { ClaimFixedStorage(); }
  // A null pointer gives an empty string.
  TLBasicString(const CharT* s, size_type n) : Base(s ? s : EmptyText(), s ? n : 0) { ClaimFixedStorage(); }
  // On a given heap (engine strings; the heap's capability is checked).
  explicit TLBasicString(TLKR::TLAllocator* heap)
    requires(std::is_constructible_v<allocator_type, TLKR::TLAllocator*>)
      : Base(allocator_type(heap)) {
    ClaimFixedStorage();
  }
  TLBasicString(const CharT* s, TLKR::TLAllocator* heap)
    requires(std::is_constructible_v<allocator_type, TLKR::TLAllocator*>)
      : Base(s, allocator_type(heap)) {
    ClaimFixedStorage();
  }
  TLBasicString(const CharT* s, const allocator_type& alloc) : Base(s, alloc) { ClaimFixedStorage(); }
  TLBasicString(const CharT* s, size_type n, const allocator_type& alloc) : Base(s, n, alloc) { ClaimFixedStorage(); }
  TLBasicString(const TLBasicString& other) : Base(other), encoding_(other.encoding_) { ClaimFixedStorage(); }
  TLBasicString(TLBasicString&& other) : Base(static_cast<Base&&>(other)), encoding_(other.encoding_) {
    ClaimFixedStorage();
  }
  explicit TLBasicString(const Base& text) : Base(text) { ClaimFixedStorage(); }

  // Wide string from zero-terminated narrow text in the given encoding: the encoding
  // byte takes the code and the text is inserted converted from it.
  TLBasicString(const char* narrow, tl_uint8 encoding)
    requires(kWide)
  {
    ClaimFixedStorage();
    encoding_ = encoding;
    InsertNarrow(0, narrow, npos, encoding);
  }
  TLBasicString(const char* narrow, tl_uint8 encoding, const allocator_type& alloc)
    requires(kWide)
      : Base(alloc) {
    ClaimFixedStorage();
    encoding_ = encoding;
    InsertNarrow(0, narrow, npos, encoding);
  }
  // Narrow string from zero-terminated wide text, converted into the given encoding,
  // which becomes the encoding byte.
  TLBasicString(const tl_wchar* wide, tl_uint8 encoding)
    requires(!kWide)
  {
    ClaimFixedStorage();
    encoding_ = encoding;
    InsertWide(0, wide, npos, encoding);
  }
  TLBasicString(const tl_wchar* wide, tl_uint8 encoding, const allocator_type& alloc)
    requires(!kWide)
      : Base(alloc) {
    ClaimFixedStorage();
    encoding_ = encoding;
    InsertWide(0, wide, npos, encoding);
  }

  // Narrow string from a wide engine string: the wide string's allocator, encoding
  // byte 3 (the native code), then the wide text converted into the wide string's
  // own encoding byte (the default marker 1 resolving to this string's own).
  template <class OtherTraits, int M>
  explicit TLBasicString(const TLBasicString<tl_wchar, OtherTraits, M>& wide)
    requires(!kWide)
      : Base(RebindAllocator(wide.get_allocator())) {
    ClaimFixedStorage();
    encoding_ = kOwnEncoding;
    InsertWide(0, wide.data(), wide.size(), wide.GetEncoding());
  }
  // Wide string from a narrow engine string: its allocator, encoding byte 1, then the
  // narrow text decoded from the narrow string's encoding byte.
  template <class OtherTraits, int M>
  explicit TLBasicString(const TLBasicString<char, OtherTraits, M>& narrow)
    requires(kWide)
      : Base(RebindAllocator(narrow.get_allocator())) {
    ClaimFixedStorage();
    encoding_ = kOwnEncoding;
    InsertNarrow(0, narrow.data(), narrow.size(), narrow.GetEncoding());
  }

  // An empty wide string whose encoding byte is the given code, which must be UTF-16:
  // any other code stops the program.
  static TLBasicString MakeEmpty(tl_uint8 encoding)
    requires(kWide)
  {
    if (encoding != kTLTextEncodingUtf16) TLPanic(nullptr, 274, "unicode string must be set to UTF-16");
    TLBasicString empty;
    empty.encoding_ = encoding;
    return empty;
  }

  TLBasicString& operator=(const TLBasicString& other) {
    Base::operator=(other);
    encoding_ = other.encoding_;
    return *this;
  }
  TLBasicString& operator=(TLBasicString&& other) {
    Base::operator=(static_cast<Base&&>(other));
    encoding_ = other.encoding_;
    return *this;
  }
  // Replaces the text; the allocator and the encoding byte stay as they were.
  TLBasicString& operator=(const CharT* s) {
    Base::assign(s);
    return *this;
  }

  // A new string on a fresh copy of the allocator, with the same encoding byte.
  TLBasicString substr(size_type pos = 0, size_type n = npos) const {
    TLBasicString part(Base::substr(pos, n));
    part.encoding_ = encoding_;
    return part;
  }

  tl_uint8 GetEncoding() const { return encoding_; }
  void SetEncoding(tl_uint8 encoding) { encoding_ = encoding; }

  // Narrow strings: inserts wide text at pos converted into `encoding` (the default
  // marker, 1, means this string's own encoding byte). n == npos: up to the
  // terminator. The room is measured first and the converter fills it; what it
  // cannot convert stays zero.
  TLBasicString& InsertWide(size_type pos, const tl_wchar* wide, size_type n, tl_uint8 encoding)
    requires(!kWide)
  {
    if (n == npos) n = TLWcslen(wide);
    if (n == 0) return *this;
    if (encoding == kTLTextEncodingDefault) encoding = encoding_;
    const size_type room = TLTextEncodedLength(wide, n, encoding);
    char* p = this->MakeRoom(pos, 0, room);
    for (size_type i = 0; i < room; ++i) p[i] = 0;
    tl_size length = n;
    TLTextEncode(encoding, p, room, wide, &length);
    return *this;
  }
  TLBasicString& AppendWide(const tl_wchar* wide, size_type n = npos, tl_uint8 encoding = kTLTextEncodingDefault)
    requires(!kWide)
  {
    return InsertWide(this->size(), wide, n, encoding);
  }

  // Wide strings: the mirror image, narrow text decoded from `encoding`.
  TLBasicString& InsertNarrow(size_type pos, const char* narrow, size_type n, tl_uint8 encoding)
    requires(kWide)
  {
    if (n == npos) n = NarrowLength(narrow);
    if (n == 0) return *this;
    if (encoding == kTLTextEncodingDefault) encoding = encoding_;
    const size_type room = TLTextDecodedLength(narrow, n, encoding);
    tl_wchar* p = this->MakeRoom(pos, 0, room);
    for (size_type i = 0; i < room; ++i) p[i] = 0;
    tl_size length = n;
    TLTextDecode(encoding, p, room, narrow, &length);
    return *this;
  }
  TLBasicString& AppendNarrow(const char* narrow, size_type n = npos, tl_uint8 encoding = kTLTextEncodingDefault)
    requires(kWide)
  {
    return InsertNarrow(this->size(), narrow, n, encoding);
  }
  // Clears the text, then inserts the narrow text at 0.
  TLBasicString& AssignNarrow(const char* narrow, tl_uint8 encoding)
    requires(kWide)
  {
    this->clear();
    return InsertNarrow(0, narrow, npos, encoding);
  }
  template <class OtherTraits, int M>
  TLBasicString& AssignNarrow(const TLBasicString<char, OtherTraits, M>& narrow)
    requires(kWide)
  {
    this->clear();
    return InsertNarrow(0, narrow.data(), narrow.size(), narrow.GetEncoding());
  }

  // Formatting (the engine formatter's grammar). The text replaces the string's:
  // measured first, then formatted into the string's own buffer. The format must
  // not be the string's own buffer. Returns the characters produced.
  tl_int32 FormatVInPlace(const CharT* format, va_list args) {
    if (format == this->data()) TLPanic(nullptr, 1136, "format() can not handle oneself as a format string.");
    va_list measure;
    va_copy(measure, args);
    const tl_int32 n = LenientCore(nullptr, 0x7FFFFFFF, format, measure);
    va_end(measure);
    if (n <= 0) {
      this->clear();
      return 0;
    }
    this->resize(static_cast<size_type>(n));
    LenientCore(this->data(), n, format, args);
    return n;
  }
  void vformat(const CharT* format, va_list args) { FormatVInPlace(format, args); }
  // For formats known only at run time.
  void FormatUnchecked(const CharT* format, ...) {
    va_list args;
    va_start(args, format);
    FormatVInPlace(format, args);
    va_end(args);
  }
  template <class... Args>
  void format(TLBasicFormatString<CharT, TLFormatArg<Args>...> format, Args... args) {
    FormatUnchecked(format.text, TLFormatPass(args)...);
  }

  // Formatting with a length hint: the strict formatter first tries to fit the text
  // into `hint` characters and the measuring form above runs only when it does not.
  // The string ends holding exactly the text.
  void VFormatWithHint(tl_int32 hint, const CharT* format, va_list args)
    requires(kWide)
  {
    if (format == this->data()) TLPanic(nullptr, 1179, "format() can not handle oneself as a format string.");
    if (hint < 0) hint = 0;
    va_list attempt;
    va_copy(attempt, args);
    const tl_int32 n = TryFormatV(hint, format, attempt);
    va_end(attempt);
    if (n >= 0) {
      this->resize(static_cast<size_type>(n));
      return;
    }
    FormatVInPlace(format, args);
  }
  void FormatWithHintUnchecked(tl_int32 hint, const CharT* format, ...)
    requires(kWide)
  {
    va_list args;
    va_start(args, format);
    VFormatWithHint(hint, format, args);
    va_end(args);
  }
  template <class... Args>
  void format(tl_int32 hint, TLBasicFormatString<CharT, TLFormatArg<Args>...> format, Args... args)
    requires(kWide)
  {
    FormatWithHintUnchecked(hint, format.text, TLFormatPass(args)...);
  }

  // The bounded attempt: the string becomes `size` zero characters and the text is
  // formatted into them with that capacity. Returns the formatter's count, or a
  // negative value when the text did not fit (the string then keeps its `size`
  // characters until the caller replaces them).
  tl_int32 TryFormatV(tl_int32 size, const CharT* format, va_list args) {
    if (size < 0) size = 0;
    this->clear();
    this->resize(static_cast<size_type>(size));
    if constexpr (kWide) {
      return TLVFormatStrictW(this->data(), size, format, args);
    } else {
      return TLVFormatStrictA(this->data(), size, format, args);
    }
  }

  // Fixed-capacity wide strings: formats narrow text (at most 63 characters, the rest
  // is cut) and appends it decoded. An append beyond the capacity is refused with the
  // length error before the string changes.
  void AppendFormatV(const char* format, va_list args)
    requires(kWide && Base::kEmbeds)
  {
    char buffer[64];
    TLVFormatA(buffer, 63, format, args);
    buffer[63] = 0;
    TLBasicString<char, TLFixedStringTraits<64>> narrow(buffer);
    narrow.SetEncoding(kTLTextEncodingShiftJis);
    InsertNarrow(this->size(), narrow.data(), narrow.size(), narrow.GetEncoding());
  }
  void AppendFormatUnchecked(const char* format, ...)
    requires(kWide && Base::kEmbeds)
  {
    va_list args;
    va_start(args, format);
    AppendFormatV(format, args);
    va_end(args);
  }
  template <class... Args>
  void AppendFormat(TLFormatStringA<TLFormatArg<Args>...> format, Args... args)
    requires(kWide && Base::kEmbeds)
  {
    AppendFormatUnchecked(format.text, TLFormatPass(args)...);
  }

  // Formats into a new string on the same allocator, then takes its text (an
  // argument may be this string's own text). The encoding byte stays.
  void VFormatViaTemp(const CharT* format, va_list args) {
    TLBasicString text(Base::CopyAllocator(this->get_allocator()));
    text.FormatVInPlace(format, args);
    Base::assign(text.data(), text.size());
  }
  void FormatViaTempUnchecked(const CharT* format, ...) {
    va_list args;
    va_start(args, format);
    VFormatViaTemp(format, args);
    va_end(args);
  }
  template <class... Args>
  void FormatViaTemp(TLBasicFormatString<CharT, TLFormatArg<Args>...> format, Args... args) {
    FormatViaTempUnchecked(format.text, TLFormatPass(args)...);
  }

  // The text converted into `encoding` as a new narrow string (by default a temporary
  // one, on the calling thread's temporary heap) whose encoding byte is that code.
  template <class NarrowTraits = TLTemporaryStringTraits>
  TLBasicString<char, NarrowTraits, NativeEncoding> ToNarrow(tl_uint8 encoding) const
    requires(kWide)
  {
    TLBasicString<char, NarrowTraits, NativeEncoding> narrow;
    narrow.SetEncoding(encoding);
    narrow.InsertWide(0, this->data(), this->size(), encoding);
    return narrow;
  }

  // A copy (same allocator and encoding byte) with every character lower-cased.
  TLBasicString ToLower() const
    requires(kWide)
  {
    TLBasicString copy(*this);
    for (tl_wchar& c : copy) c = TLTowlower(c);
    return copy;
  }

 private:
  static const CharT* EmptyText() {
    static const CharT empty[1] = {};
    return empty;
  }
  static tl_int32 LenientCore(CharT* buffer, tl_int32 capacity, const CharT* format, va_list args) {
    if constexpr (kWide) {
      return TLVFormatCoreW(buffer, capacity, format, args);
    } else {
      return TLVFormatCoreA(buffer, capacity, format, args);
    }
  }
  static tl_size NarrowLength(const char* s) {
    const char* p = s;
    while (*p) ++p;
    return static_cast<tl_size>(p - s);
  }
  template <class OtherAlloc>
  static allocator_type RebindAllocator(const OtherAlloc& other) {
    if constexpr (requires { allocator_type(other); }) {
      return allocator_type(other);
    } else {
      return allocator_type();
    }
  }
  void ClaimFixedStorage() {
    if constexpr (Base::kEmbeds) this->reserve(this->max_size());
  }

  tl_uint8 encoding_ = kOwnEncoding;
};

template <class CharT, tl_size N>
using TLFixedString = TLBasicString<CharT, TLFixedStringTraits<N>>;

typedef TLFixedString<char, 32> TLFixedString32;
typedef TLFixedString<char, 64> TLFixedString64;
typedef TLFixedString<tl_wchar, 32> TLFixedWString32;
typedef TLFixedString<tl_wchar, 64> TLFixedWString64;
typedef TLFixedString<tl_wchar, 256> TLFixedWString256;

// A counted wide text.
struct TLStringView {
  tl_size length;
  const tl_wchar* text;

  // True when the zero-terminated text has this length and the same characters.
  bool EqualsCStr(const tl_wchar* cstr) const {
    for (tl_size i = 0; i < length; ++i) {
      if (cstr[i] != text[i] || cstr[i] == 0) return false;
    }
    return cstr[length] == 0;
  }
};

}  // namespace TLTX
