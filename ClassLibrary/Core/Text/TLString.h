// The engine strings on the engine's default heap: TLString (wide, UTF-16) and
// TLBasicStringA (narrow). An explicit heap may be given at construction; it must be
// container-compatible. The temporary strings (TLTemporaryString, TLTemporaryStringA)
// live on the calling thread's temporary heap: they are made and used on that thread
// only and must not outlive the heap's current use.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Kernel/Heap/TLTemporaryHeap.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"

namespace TLTX {

struct TLStringTraits {
  template <class C>
  using Allocator = TLKR::TLStdAllocator<C, TLKR::TLDefaultMemoryAllocTraits>;
};

struct TLTemporaryStringTraits {
  template <class C>
  using Allocator = TLKR::TLStdAllocator<C, TLUT::TLTemporaryMemoryTraits>;
};

typedef TLBasicString<tl_wchar, TLStringTraits, kTLTextEncodingNative> TLString;
typedef TLBasicString<char, TLStringTraits, kTLTextEncodingNative> TLBasicStringA;
typedef TLBasicString<tl_wchar, TLTemporaryStringTraits, kTLTextEncodingNative> TLTemporaryString;
typedef TLBasicString<char, TLTemporaryStringTraits, kTLTextEncodingNative> TLTemporaryStringA;

}  // namespace TLTX

using TLTX::TLBasicStringA;
using TLTX::TLString;
using TLTX::TLTemporaryString;
using TLTX::TLTemporaryStringA;
