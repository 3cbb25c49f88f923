// Compile-time check of a literal format against the arguments of a variadic
// formatter call. The engine formatter reads 32 bits for a plain %d, so a long, a
// size_t or a pointer passed there would be read wrongly; with this check such a call
// does not compile. The check follows the formatter's grammar: flags, width and
// precision (with *), the length modifiers I64, L, h, l, w, Z and a following l.
//
// A mismatch fails with a call to one of the TLFormatError_* functions below, whose
// name says what is wrong. Formats known only at run time go to the *Unchecked forms.
#pragma once

#include <type_traits>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace tlfmt_detail {

enum class Kind : unsigned char { Int32, Int64, Double, NarrowText, WideText, Pointer, Count };

// Reaching one of these in a constant evaluation is the compile-time error.
void TLFormatError_ArgumentDoesNotMatchConversion();
void TLFormatError_TooFewArguments();
void TLFormatError_TooManyArguments();

template <class T>
constexpr bool Fits([[maybe_unused]] Kind kind) {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_enum_v<U>) {
    return (kind == Kind::Int32 && sizeof(U) <= 4) || (kind == Kind::Int64 && sizeof(U) == 8);
  } else if constexpr (std::is_same_v<U, std::nullptr_t>) {
    return kind == Kind::NarrowText || kind == Kind::WideText || kind == Kind::Pointer;
  } else if constexpr (std::is_integral_v<U>) {
    return (kind == Kind::Int32 && sizeof(U) <= 4) ||
           ((kind == Kind::Int64 || kind == Kind::Pointer) && sizeof(U) == 8);
  } else if constexpr (std::is_floating_point_v<U>) {
    return kind == Kind::Double && !std::is_same_v<U, long double>;
  } else if constexpr (std::is_pointer_v<U>) {
    using P = std::remove_cv_t<std::remove_pointer_t<U>>;
    if (kind == Kind::Pointer) return true;
    if (kind == Kind::NarrowText) return std::is_same_v<P, char>;
    if (kind == Kind::WideText) return std::is_same_v<P, tl_wchar>;
    if (kind == Kind::Count) return std::is_same_v<std::remove_pointer_t<U>, tl_int32>;
    return false;
  } else {
    return false;
  }
}

template <class... Args>
struct ArgList {
  static constexpr int count = sizeof...(Args);
  static constexpr bool FitsAt(int index, Kind kind) {
    int i = 0;
    bool fits = false;
    ((fits = (i++ == index) ? Fits<Args>(kind) : fits), ...);
    (void)kind;
    (void)index;
    return fits;
  }
};

constexpr bool IsShiftJisLead(unsigned value) { return (value >= 0x81 && value <= 0x9F) || (value >= 0xE0 && value <= 0xEF); }

// Walks the conversions of a format in order and calls take (kind) for each argument
// they read (a '*' width or precision reads an Int32 first); stops early when take
// returns false, and then returns false. The largest width or precision the format
// asks for is stored in *widest (a '*' counts as unbounded, 0x7FFFFFFF).
template <class Char, class Take>
constexpr bool ForEachConversion(const Char* f, Take&& take, int* widest) {
  constexpr bool wide = sizeof(Char) == 2;
  int most = 0;
  auto number = [&]() {
    if (*f == '*') {
      most = 0x7FFFFFFF;
      ++f;
      return take(Kind::Int32);
    }
    int n = 0;
    while (*f >= '0' && *f <= '9') {
      n = n > 0x0CCCCCCC ? 0x7FFFFFFF : n * 10 + static_cast<int>(*f - '0');
      ++f;
    }
    if (n > most) most = n;
    return true;
  };
  bool ok = true;
  while (ok && *f) {
    if (*f != '%') {
      if (!wide && IsShiftJisLead(static_cast<unsigned char>(*f)) && f[1]) ++f;
      ++f;
      continue;
    }
    ++f;
    while (*f == ' ' || *f == '#' || *f == '+' || *f == '-' || *f == '0') ++f;
    if (!number()) {
      ok = false;
      break;
    }
    if (*f == '.') {
      ++f;
      if (!number()) {
        ok = false;
        break;
      }
    }
    Char mod = 0;
    if (f[0] == 'I' && f[1] == '6' && f[2] == '4') {
      mod = 'I';
      f += 3;
    } else if (*f == 'L' || *f == 'h' || *f == 'l' || *f == 'w') {
      mod = *f++;
    } else if (*f == 'Z' && (f[1] == 'X' || f[1] == 'b' || f[1] == 'd' || f[1] == 'i' || f[1] == 'o' ||
                             f[1] == 'u' || f[1] == 'x')) {
      mod = *f++;
    }
    if (mod && *f == 'l') {
      mod = 'L';
      ++f;
    }
    Char c = *f;
    if (!c) break;
    ++f;
    bool upper = c >= 'A' && c <= 'Z';
    if (upper) c = static_cast<Char>(c - 'A' + 'a');
    switch (c) {
      case 'b': case 'o': case 'u': case 'x': case 'd': case 'i':
        ok = take(mod == 'I' || mod == 'L' ? Kind::Int64 : Kind::Int32);
        break;
      case 'c':
        ok = take(Kind::Int32);
        break;
      case 'e': case 'f': case 'g':
        ok = take(Kind::Double);
        break;
      case 'p':
        ok = take(Kind::Pointer);
        break;
      case 'n':
        ok = take(Kind::Count);
        break;
      case 's': {
        bool wideText = wide ? !(upper && mod == 'h') : (mod == 'l' || mod == 'w' || (upper && mod != 'h'));
        ok = take(wideText ? Kind::WideText : Kind::NarrowText);
        break;
      }
      default:
        break;
    }
  }
  if (widest) *widest = most;
  return ok;
}

template <class Char, class List>
consteval void Check(const Char* f) {
  int next = 0;
  int widest = 0;
  ForEachConversion(
      f,
      [&](Kind kind) {
        if (next >= List::count) TLFormatError_TooFewArguments();
        if (!List::FitsAt(next, kind)) TLFormatError_ArgumentDoesNotMatchConversion();
        ++next;
        return true;
      },
      &widest);
  if (next != List::count) TLFormatError_TooManyArguments();
}

}  // namespace tlfmt_detail

// The argument types as the check sees them (deduced from the call's arguments).
template <class T>
using TLFormatArg = std::type_identity_t<std::decay_t<T>>;

template <class Char, class... Args>
struct TLBasicFormatString {
  template <class S>
    requires std::is_convertible_v<const S&, const Char*>
  consteval TLBasicFormatString(const S& format) : text(format) {
    tlfmt_detail::Check<Char, tlfmt_detail::ArgList<Args...>>(text);
  }
  const Char* text;
};

template <class... Args>
using TLFormatStringA = TLBasicFormatString<char, Args...>;
template <class... Args>
using TLFormatStringW = TLBasicFormatString<tl_wchar, Args...>;

// The check for formats known only at run time (read from data): whether the format's
// conversions read arguments of exactly the given kinds, in order, and ask for no
// width or precision above maxWidth (a '*' asks for an unbounded one). Arguments
// beyond the last conversion are allowed; the formatter does not read them.
typedef tlfmt_detail::Kind TLFormatArgKind;
template <class Char>
constexpr bool TLFormatFitsArguments(const Char* format, const TLFormatArgKind* kinds, int count, int maxWidth) {
  if (!format) return false;
  int next = 0;
  int widest = 0;
  const bool fits = tlfmt_detail::ForEachConversion(
      format,
      [&](TLFormatArgKind kind) {
        if (next >= count || kinds[next] != kind) return false;
        ++next;
        return true;
      },
      &widest);
  return fits && widest <= maxWidth;
}

// How an argument travels through the C argument list.
template <class T>
inline auto TLFormatPass(T value) {
  if constexpr (std::is_enum_v<T>) {
    return static_cast<std::underlying_type_t<T>>(value);
  } else if constexpr (std::is_same_v<T, std::nullptr_t>) {
    return static_cast<const void*>(nullptr);
  } else {
    return value;
  }
}
