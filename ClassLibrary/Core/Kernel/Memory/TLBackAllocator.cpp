/*
 * Panics on the operations that the back-end view does not forward: freeing everything at once,
 * and the Back calls, whose work is reached here through the front calls.
 */
#include "ClassLibrary/Core/Kernel/Memory/TLBackAllocator.h"

#include "ClassLibrary/Core/System/TLPanic.h"

namespace {
const char kTLBackAllocatorSource[] = "ClassLibrary/Core/Kernel/Source/TLBackAllocator";
}  // namespace

namespace TLKR {

void TLBackAllocator::FreeAll() { TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported"); }
// Neither this function nor the next three have a return statement, so they rely on TLPanic not
// coming back.
void* TLBackAllocator::BackAllocate(tl_size) { TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported"); }
void* TLBackAllocator::BackAllocateAligned(tl_size, tl_size) {
  TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported");
}
void* TLBackAllocator::BackReallocate(void*, tl_size) {
  TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported");
}
void* TLBackAllocator::BackReallocateAligned(void*, tl_size, tl_size) {
  TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported");
}
void TLBackAllocator::BackFree(void*) { TLPanic(kTLBackAllocatorSource, __LINE__, "Operation not supported"); }

}  // namespace TLKR
