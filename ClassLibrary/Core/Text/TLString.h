// The engine strings on the engine's default heap: TLString (wide, UTF-16) and
// TLBasicStringA (narrow). An explicit heap may be given at construction; it must be
// container-compatible.
#pragma once

#include "ClassLibrary/Core/Kernel/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"

namespace TLTX {

struct TLStringTraits {
  template <class C>
  using Allocator = TLKR::TLStdAllocator<C, TLKR::TLDefaultMemoryAllocTraits>;
};

typedef TLBasicString<tl_wchar, TLStringTraits, kTLTextEncodingNative> TLString;
typedef TLBasicString<char, TLStringTraits, kTLTextEncodingNative> TLBasicStringA;

}  // namespace TLTX

using TLTX::TLBasicStringA;
using TLTX::TLString;
