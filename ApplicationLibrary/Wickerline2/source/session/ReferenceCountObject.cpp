/*
 * Forwards count changes and reads to interlocked primitives, and lets the release that gives up
 * the last reference dispose of the object.
 */
#include "ApplicationLibrary/Wickerline2/source/session/ReferenceCountObject.h"

#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"

void TLWLD::ReferenceCountObject::AddReference() { TLInterlockedIncrement(&count_); }

void TLWLD::ReferenceCountObject::ReleaseReference() {
  if (TLInterlockedDecrement(&count_) <= 1) Dispose();
}

tl_int32 TLWLD::ReferenceCountObject::GetReferenceCount() { return TLInterlockedRead(&count_); }
