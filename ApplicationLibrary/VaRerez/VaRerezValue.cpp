/*
 * Builds the shared text behind string values and gives an event's id and arguments one numbering.
 * Each way of making a string ends in MakeFromUnits, which puts the object and its text in one
 * heap block. A new string has no reference until a value wraps it, and DeleteSelf later gives the
 * block back to the heap the string remembers.
 */
#include "ApplicationLibrary/VaRerez/VaRerezValue.h"

#include <cstring>

#include "ApplicationLibrary/VaRerez/VaRerezInterfaces.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace VaRerez {

namespace {

tl_uint32 WideLength(const tl_wchar* text) {
  tl_uint32 n = 0;
  if (text) {
    while (text[n] != 0) ++n;
  }
  return n;
}

}  // namespace

VaRerezValue::VaRerezSharedString* VaRerezValue::VaRerezSharedString::Make(TLKR::TLAllocator* heap,
                                                                          const tl_wchar* text,
                                                                          tl_uint32 length) {
  return MakeFromUnits(heap, text, length);
}

VaRerezValue::VaRerezSharedString* VaRerezValue::VaRerezSharedString::MakeFromUnits(TLKR::TLAllocator* heap,
                                                                                   const void* text,
                                                                                   tl_uint32 length) {
  if (!heap) heap = TLGetDefaultHeap();
  if (!text) length = 0;
  // The object, then its text and the terminating unit, in one block.
  const tl_size head = (sizeof(VaRerezSharedString) + alignof(tl_wchar) - 1) & ~(alignof(tl_wchar) - 1);
  // The extra unit is for the terminating 0: a text of 2 units takes 6 bytes after the head.
  const tl_size bytes = head + (static_cast<tl_size>(length) + 1) * sizeof(tl_wchar);
  void* block = TLAllocate(bytes, alignof(VaRerezSharedString), heap);
  if (!block) return nullptr;
  tl_wchar* copy = reinterpret_cast<tl_wchar*>(static_cast<tl_uint8*>(block) + head);
  // A byte copy, because the source may have any alignment; the destination is aligned since head
  // was rounded up.
  if (length) std::memcpy(copy, text, length * sizeof(tl_wchar));
  copy[length] = 0;
  return ::new (block) VaRerezSharedString(heap, copy, length);
}

VaRerezValue::VaRerezSharedString* VaRerezValue::VaRerezSharedString::Make(TLKR::TLAllocator* heap,
                                                                          const tl_wchar* text) {
  return Make(heap, text, WideLength(text));
}

void VaRerezValue::VaRerezSharedString::DeleteSelf() {
  // Read before the destructor runs, as the member must not be used afterwards.
  TLKR::TLAllocator* heap = heap_;
  this->~VaRerezSharedString();
  TLDeallocateToHeap(this, heap);
}

VaRerezValue VaRerezMakeStringValue(TLKR::TLAllocator* heap, const tl_wchar* text, tl_uint32 length) {
  return VaRerezValue(VaRerezValue::VaRerezSharedString::Make(heap, text, length));
}

VaRerezValue VaRerezMakeStringValue(TLKR::TLAllocator* heap, const tl_wchar* text) {
  return VaRerezValue(VaRerezValue::VaRerezSharedString::Make(heap, text));
}

namespace detail {

VaRerezValue VaRerezExternalEventTemp::GetArgument(tl_int32 i) const {
  if (i == 0) return VaRerezValue(eventId_);
  // Arguments count from 1, so argument 3 is arguments_[2]; an index outside the list gives the
  // integer 0.
  if (i < 0 || static_cast<tl_size>(i) > arguments_.size()) return VaRerezValue();
  return arguments_[static_cast<tl_size>(i) - 1];
}

void VaRerezExternalEventTemp::SetArgument(tl_int32 i, const VaRerezValue& value) {
  if (i < 0) return;
  if (i == 0) {
    // The id is kept as an integer: a float 2.9 becomes 2 and a string becomes 0.
    eventId_ = value.AsInt();
    return;
  }
  const tl_size n = static_cast<tl_size>(i);
  // Past 30 values the fixed list panics "out of memory.".
  if (arguments_.size() < n) arguments_.resize(n);
  arguments_[n - 1] = value;
}

}  // namespace detail

}  // namespace VaRerez
