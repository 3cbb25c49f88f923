// The engine's printf-style text formatter, in a narrow form (Shift-JIS format and
// output) and a wide form (UTF-16). Each form has two cores:
//   lenient: never fails; a conversion that does not fit is left out, format text
//            that does not fit ends the output; returns the characters produced.
//   strict:  returns -1 when anything did not fit.
// The capacity counts the characters that may be produced; the terminator is written
// after them, so the buffer must hold capacity + 1 characters. A null buffer measures
// (lenient core only; nothing is written).
//
// Integers read 32 bits unless told otherwise: %I64d, %lld (64 bits); %ld reads an
// unsigned 32-bit value. Never pass long, size_t or a pointer-sized integer to a plain
// %d: the variadic front ends below check their arguments against the format at
// compile time when the format is a literal (see TLFormatCheck.h).
#pragma once

#include <cstdarg>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLFormatCheck.h"

namespace TLKR {
class TLAllocator;
}

// The cores.
tl_int32 TLVFormatCoreA(char* buffer, tl_int32 capacity, const char* format, va_list args);
tl_int32 TLVFormatStrictCoreA(char* buffer, tl_int32 capacity, const char* format, va_list args);
tl_int32 TLVFormatCoreW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args);
tl_int32 TLVFormatStrictCoreW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args);

// Argument-list front ends.
tl_int32 TLVFormatA(char* buffer, tl_int32 capacity, const char* format, va_list args);
tl_int32 TLVFormatW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args);
tl_int32 TLVFormatAUnbounded(char* buffer, const char* format, va_list args);
tl_int32 TLFormatWUnboundedV(tl_wchar* buffer, const tl_wchar* format, va_list args);
// 0 when the capacity is 0 (nothing is written), else the strict core.
tl_int32 TLVFormatStrictA(char* buffer, tl_int32 capacity, const char* format, va_list args);
tl_int32 TLVFormatStrictW(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, va_list args);
// Measures, allocates measured + 1 characters with the allocator and formats into
// them. Returns the block (null when the allocation failed).
char* TLFormatToHeap(TLKR::TLAllocator* allocator, const char* format, va_list args);
tl_wchar* TLFormatToHeapW(TLKR::TLAllocator* allocator, const tl_wchar* format, va_list args);

// Variadic front ends without the compile-time check (formats known only at run time).
tl_int32 TLFormatAUnchecked(char* buffer, tl_int32 capacity, const char* format, ...);
tl_int32 TLFormatWUnchecked(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* format, ...);
tl_int32 TLFormatAUnboundedUnchecked(char* buffer, const char* format, ...);
tl_int32 TLFormatWUnboundedUnchecked(tl_wchar* buffer, const tl_wchar* format, ...);
char* TLFormatToHeapVariadicUnchecked(TLKR::TLAllocator* allocator, const char* format, ...);
tl_wchar* TLFormatToHeapVariadicWUnchecked(TLKR::TLAllocator* allocator, const tl_wchar* format, ...);

// Variadic front ends: the format is checked against the arguments at compile time.
template <class... Args>
inline tl_int32 TLFormatA(char* buffer, tl_int32 capacity, TLFormatStringA<TLFormatArg<Args>...> format,
                          Args... args) {
  return TLFormatAUnchecked(buffer, capacity, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline tl_int32 TLFormatW(tl_wchar* buffer, tl_int32 capacity, TLFormatStringW<TLFormatArg<Args>...> format,
                          Args... args) {
  return TLFormatWUnchecked(buffer, capacity, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline tl_int32 TLFormatAUnbounded(char* buffer, TLFormatStringA<TLFormatArg<Args>...> format, Args... args) {
  return TLFormatAUnboundedUnchecked(buffer, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline tl_int32 TLFormatWUnbounded(tl_wchar* buffer, TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
  return TLFormatWUnboundedUnchecked(buffer, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline char* TLFormatToHeapVariadic(TLKR::TLAllocator* allocator, TLFormatStringA<TLFormatArg<Args>...> format,
                                    Args... args) {
  return TLFormatToHeapVariadicUnchecked(allocator, format.text, TLFormatPass(args)...);
}
template <class... Args>
inline tl_wchar* TLFormatToHeapVariadicW(TLKR::TLAllocator* allocator,
                                         TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
  return TLFormatToHeapVariadicWUnchecked(allocator, format.text, TLFormatPass(args)...);
}
