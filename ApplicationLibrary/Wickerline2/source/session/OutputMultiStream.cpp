/*
 * Passes one write on to a list of output streams, after checking under the lock that the smallest
 * free space among them holds the whole message. SetTargets collects the streams from the socket
 * manager and SetTargetStreams swaps them in as one list. The list holds plain pointers, and
 * neither the destructor nor a new list gives references back, so an owner that took them must
 * call ReleaseTargets first.
 */
#include "ApplicationLibrary/Wickerline2/source/session/OutputMultiStream.h"

#include <algorithm>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

TLWLD::OutputMultiStream::~OutputMultiStream() { targets_.clear(); }

void TLWLD::OutputMultiStream::DeleteSelf() { TLDelete(this); }

tl_uint32 TLWLD::OutputMultiStream::WritableLocked() {
  // Without this check an empty list would report the starting value, 0xFFFFFFFF, as free space.
  if (targets_.empty()) return 0;
  tl_uint32 smallest = 0xFFFFFFFFu;
  for (TLIO::TLOutputStream* target : targets_) smallest = std::min(smallest, target->GetWritableSize());
  return smallest;
}

tl_uint32 TLWLD::OutputMultiStream::GetWritableSize() {
  TLScopedLock guard(lock_);
  return WritableLocked();
}

tl_int32 TLWLD::OutputMultiStream::Write(const void* buffer, tl_int32 count) {
  TLScopedLock guard(lock_);
  if (targets_.empty() || count <= 0) return 0;
  const tl_uint32 writable = WritableLocked();
  if (writable < static_cast<tl_uint32>(count)) return 0;
  // Capped so that the conversion to a signed type cannot turn negative. The smallest target
  // result wins: for 100 bytes, results of 100 and 60 give 60.
  tl_int32 result = static_cast<tl_int32>(std::min<tl_uint32>(writable, 0x7FFFFFFFu));
  for (TLIO::TLOutputStream* target : targets_) result = std::min(result, target->Write(buffer, count));
  return result;
}

void TLWLD::OutputMultiStream::Flush() {
  for (TLIO::TLOutputStream* target : targets_) target->Flush();
}

bool TLWLD::OutputMultiStream::IsOpen() {
  for (TLIO::TLOutputStream* target : targets_) {
    if (!target->IsOpen()) return false;
  }
  return true;
}

bool TLWLD::OutputMultiStream::SetTargetStreams(const TLWL::WLVector<TLIO::TLOutputStream*>& targets) {
  TLWL::WLVector<TLIO::TLOutputStream*> next;
  try {
    // Memory is obtained before the lock, so a failure changes nothing. After the swap, next holds
    // the old list and frees it once the guard, declared later, has let go.
    next.reserve(targets.size() + 1);
    next.assign(targets.begin(), targets.end());
  } catch (const std::bad_alloc&) {
    return false;  // the old targets stay
  }
  TLScopedLock guard(lock_);
  targets_.swap(next);
  return true;
}

void TLWLD::OutputMultiStream::SetTargets(SocketManager* manager, const WLSocketDescriptor& description,
                                          const TLWL::WLVector<TLWL::WLRefHandle>& members, bool withReference) {
  if (!manager) return;
  TLWL::WLVector<TLIO::TLOutputStream*> collected;
  for (const TLWL::WLRefHandle& member : members) {
    TLIO::TLOutputStream* stream = manager->GetOutputStream(description, member, withReference, false);
    if (stream && !TLWL::WLVectorAppend(collected, stream)) {
      // Not kept: what was taken with a reference goes back.
      if (withReference) {
        manager->ReleaseOutputStreamReference(stream);
        for (TLIO::TLOutputStream* taken : collected) manager->ReleaseOutputStreamReference(taken);
      }
      return;
    }
  }
  if (!SetTargetStreams(collected) && withReference) {
    for (TLIO::TLOutputStream* taken : collected) manager->ReleaseOutputStreamReference(taken);
  }
}

void TLWLD::OutputMultiStream::ReleaseTargets(SocketManager* manager) {
  if (!manager) return;
  for (TLIO::TLOutputStream* target : targets_) manager->ReleaseOutputStreamReference(target);
}
