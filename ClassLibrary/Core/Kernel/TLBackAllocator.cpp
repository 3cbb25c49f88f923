/*
 * Each operation here panics with the same message whatever its arguments, so reaching one of
 * these bodies is reported as a misuse and not as a null result that looks like exhausted memory.
 */
#include "ClassLibrary/Core/Kernel/TLBackAllocator.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace TLKR {

void TLBackAllocator::FreeAll() { TL_PANIC("Operation not supported"); }
void* TLBackAllocator::BackAllocate(tl_size) { TL_PANIC("Operation not supported"); }
void* TLBackAllocator::BackAllocateAligned(tl_size, tl_size) { TL_PANIC("Operation not supported"); }
void* TLBackAllocator::BackReallocate(void*, tl_size) { TL_PANIC("Operation not supported"); }
void* TLBackAllocator::BackReallocateAligned(void*, tl_size, tl_size) { TL_PANIC("Operation not supported"); }
void TLBackAllocator::BackFree(void*) { TL_PANIC("Operation not supported"); }

}  // namespace TLKR
