/*
 * Collects the arguments of one call by name in a form that a method record can match. Each setter
 * first lets Prepare claim the position, then stores the value together with a strict and a loose
 * type key. Argument slots are raw memory until BuildSlots constructs them in ascending order, so
 * readySlots_ marks a fully built prefix. Reset forgets keys and count but keeps the built slots
 * for the next filling.
 */
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"

#include <cmath>
#include <new>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"

namespace TLRF {

TLAbstractInvokeContext::TLAbstractInvokeContext() : result_(TLInvokeResultValue::HeaderOnly()) {
  Reset();
  // Reset preserves the target flag, so the whole mask is cleared separately here;
  // TLMethodInvokeContext sets the flag afterwards.
  objectMask_ = 0;
  // Position 15 is no argument. Reset touches only 0 to 14, so this wildcard, written once, stays
  // for the life of the context.
  strictKeys_[15] = kTLWildcardTypeKey;
  looseKeys_[15] = kTLWildcardTypeKey;
}

TLAbstractInvokeContext::~TLAbstractInvokeContext() {}

// Old values stay in their slots; with no key and a count of 0 they no longer count as arguments.
void TLAbstractInvokeContext::Reset() {
  for (tl_uint32 i = 0; i < kMaxArguments; ++i) {
    strictKeys_[i] = kTLNoTypeKey;
    looseKeys_[i] = kTLNoTypeKey;
  }
  count_ = 0;
  referenceMask_ = 0;
  objectMask_ = static_cast<tl_uint16>(objectMask_ & kTargetFlag);
}

void TLAbstractInvokeContext::BuildSlots(tl_uint32 end) {
  // Starting at the first unbuilt slot keeps existing values from being constructed over. With 1
  // slot ready and end 3, slots 1 and 2 are built.
  tl_uint32 i = readySlots_;
  for (; i < end; ++i) {
    new (&objects_[i]) TLObjectRef();
    new (&values_[i]) TLInvokeValue();
  }
  // Stores i, not end, so a smaller end cannot lower the mark.
  readySlots_ = static_cast<tl_uint8>(i);
}

bool TLAbstractInvokeContext::Prepare(tl_uint32 position, bool object, bool reference) {
  if (position >= kMaxArguments) {
    BuildSlots(kMaxArguments);  // every position now counts: all read as built
    // Later setters with a valid position cannot lower this count; only Reset clears it.
    count_ = kTooManyArguments;
    return false;
  }
  // Positions may be filled in any order. Setting 3 first gives a count of 4, and the skipped 0 to
  // 2 are built as zeros with no type key.
  if (count_ < position + 1) count_ = static_cast<tl_uint8>(position + 1);
  if (readySlots_ <= position) BuildSlots(position + 1);
  const tl_uint16 bit = static_cast<tl_uint16>(1u << position);
  // Both masks are set or cleared each time, so refilling a position with another kind of argument
  // leaves no old bit behind.
  objectMask_ = static_cast<tl_uint16>(object ? (objectMask_ | bit) : (objectMask_ & ~bit));
  referenceMask_ = static_cast<tl_uint16>(reference ? (referenceMask_ | bit) : (referenceMask_ & ~bit));
  return true;
}

void TLAbstractInvokeContext::SetNil(tl_uint32 position) {
  if (!Prepare(position, false, false)) return;
  TLStoreNilValue(values_[position]);
  // The wildcard keys serve for matching, while the stored value itself carries the no-type key.
  strictKeys_[position] = kTLWildcardTypeKey;
  looseKeys_[position] = kTLWildcardTypeKey;
}

void TLAbstractInvokeContext::SetBool(tl_uint32 position, bool value) {
  if (!Prepare(position, false, false)) return;
  TLStoreBoolValue(values_[position], value);
  strictKeys_[position] = TLGetTypeKey<bool, TLTypeForm::kConst>();
  // Booleans and numbers share this loose key and differ only in the strict one.
  looseKeys_[position] = TLScalarTypeKey();
}

void TLAbstractInvokeContext::SetNumber(tl_uint32 position, tl_float64 value) {
  if (!Prepare(position, false, false)) return;
  // Also stores the truncated integer: 3.7 is kept as 3.7 and 3.
  TLStoreNumberValue(values_[position], value);
  strictKeys_[position] = TLGetTypeKey<tl_float64, TLTypeForm::kConst>();
  looseKeys_[position] = TLScalarTypeKey();
}

void TLAbstractInvokeContext::SetString(tl_uint32 position, const char* text) {
  if (!Prepare(position, false, true)) return;
  const TLTypeKey key = TLGetTypeKey<char, TLTypeForm::kConstPointer>();
  // Only the address is stored, so the text must stay alive until the call has read it.
  values_[position].StoreAddress(text, kTLInvokeAddress, key);
  strictKeys_[position] = key;
  looseKeys_[position] = key;
}

void TLAbstractInvokeContext::SetWideString(tl_uint32 position, const tl_wchar* text) {
  if (!Prepare(position, false, true)) return;
  const TLTypeKey key = TLGetTypeKey<tl_wchar, TLTypeForm::kConstPointer>();
  values_[position].StoreAddress(text, kTLInvokeAddress, key);
  strictKeys_[position] = key;
  looseKeys_[position] = key;
}

void TLAbstractInvokeContext::SetObject(tl_uint32 position, TLRuntimeClass* runtimeClass, void* object) {
  if (!Prepare(position, true, true)) return;
  // Objects go into objects_, not values_; the object bit set by Prepare tells an invoker which of
  // the two to read.
  objects_[position].runtimeClass = runtimeClass;
  objects_[position].object = object;
  strictKeys_[position] = kTLWildcardTypeKey;
  looseKeys_[position] = kTLWildcardTypeKey;
}

void TLAbstractInvokeContext::SetArgument(tl_uint32 position, TLKR::TLAllocator* heap) {
  // Stored as an address like a string, but without the reference bit.
  if (!Prepare(position, false, false)) return;
  const TLTypeKey key = TLGetTypeKey<TLKR::TLAllocator, TLTypeForm::kConstPointer>();
  values_[position].StoreAddress(heap, kTLInvokeAddress, key);
  strictKeys_[position] = key;
  looseKeys_[position] = key;
}

TLMethodInvokeContext::TLMethodInvokeContext(const TLObjectRef& target,
                                             TLMethodRecord<TLMethodInvokeContext>* record)
    : record_(record), target_(target) {
  // Has to happen in the body, after the base constructor has cleared the mask.
  SetTargetFlag();
}

TLFunctionInvokeContext::TLFunctionInvokeContext(TLMethodRecord<TLFunctionInvokeContext>* record)
    : record_(record) {}

TLRuntimeConstructionContext::TLRuntimeConstructionContext(TLKR::TLAllocator* heap, bool keepMemoryOnThrow)
    : heap_(heap), keepMemoryOnThrow_(keepMemoryOnThrow) {}

}  // namespace TLRF
