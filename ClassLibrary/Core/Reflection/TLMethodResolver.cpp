/*
 * Picks the invoker for a call by comparing the context's type keys with a table of descriptors,
 * one strict and one loose row per invoker. Dispatch builds that table once through
 * BuildDescriptors, then offers matching invokers to the caller's attempt function, strict rows
 * first, until one accepts. The invokers must be added before the table is built, since later
 * additions don't enter it.
 */
#include "ClassLibrary/Core/Reflection/TLMethodResolver.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Kernel/Sync/TLMutex.h"
#include "ClassLibrary/Core/Reflection/TLReflectionServices.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Util/TLLifecycleAdapter.h"

namespace TLRF {

namespace {
const char kResolverSource[] = "ClassLibrary/Core/Reflection/Include/tessaline2/Core/Reflection/TLMethodResolver";

using detail::SystemHeapArray;

// Whether the 15 keys of both arrays are equal: the common case of a match, tested
// eight bytes at a time without branches.
bool SameKeys(const TLTypeKey* a, const TLTypeKey* b) {
  static_assert(TLAbstractInvokeContext::kMaxArguments == 15, "seven pairs of keys and one more");
  const unsigned char* pa = reinterpret_cast<const unsigned char*>(a);
  const unsigned char* pb = reinterpret_cast<const unsigned char*>(b);
  tl_uint64 differ = 0;
  for (tl_uint32 k = 0; k < 7; ++k) {
    // Copying into x and y avoids reading eight bytes through a pointer that may only be aligned
    // for a single key.
    tl_uint64 x, y;
    std::memcpy(&x, pa + 8 * k, 8);
    std::memcpy(&y, pb + 8 * k, 8);
    differ |= x ^ y;
  }
  return (differ | (a[14] ^ b[14])) == 0;
}

// A position is accepted when either side is the wildcard (an object or nil
// argument) or the keys are equal.
bool Matches(const TLTypeKey* contextKeys, const TLArgumentDescriptor& descriptor) {
  const tl_uint32 count = TLAbstractInvokeContext::kMaxArguments;
  // Falls through for wildcards as well as real mismatches. A wildcard also matches a position the
  // invoker has no parameter for, so a match doesn't prove that the counts agree; the concrete
  // invokers check the count in Invoke.
  if (SameKeys(contextKeys, descriptor.keys)) return true;
  for (tl_uint32 i = 0; i < count; ++i) {
    const TLTypeKey a = contextKeys[i];
    const TLTypeKey b = descriptor.keys[i];
    if (a == kTLWildcardTypeKey || b == kTLWildcardTypeKey) continue;
    if (a != b) return false;
  }
  return true;
}

}  // namespace

struct TLMethodRecordBase::Storage {
  SystemHeapArray<TLMethodInvokerBase*> invokers;
  // Strict descriptors first, then the loose ones; split is the first loose one.
  SystemHeapArray<TLArgumentDescriptor> descriptors;
  tl_uint32 split = 0;
  // Set last, with release order, so a thread that reads true with acquire sees the finished table
  // without locking.
  std::atomic<bool> built{false};
  TLUT::TLLifecycleAdapter<TLKR::TLPlainMutex> lock;
};

TLMethodInvokerBase::~TLMethodInvokerBase() {}

// General path for invokers without a direct numeric call: wraps the numbers as values and hands
// them to InvokePlainValues, so a success is reported through result, never as a bare number. The
// third argument onward comes from more; i = 2 reads more[0].
TLMethodInvokerBase::NumbersOutcome TLMethodInvokerBase::InvokeNumbers(const TLObjectRef* target, tl_float64 first,
                                                                       tl_float64 second, const tl_float64* more,
                                                                       TLInvokeResultValue& result) {
  const tl_uint32 count = GetArgumentCount();
  if (count > TLAbstractInvokeContext::kMaxArguments) return {0.0, kNumbersDeclined};
  detail::TLArgumentSlots<TLInvokeValue, TLAbstractInvokeContext::kMaxArguments> values;
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_float64 number = i == 0 ? first : i == 1 ? second : more[i - 2];
    TLStoreNumberValue(*new (&values[i]) TLInvokeValue(TLInvokeValue::HeaderOnly()), number);
  }
  return {0.0, InvokePlainValues(target, values.items, result) ? kNumbersGaveResult : kNumbersDeclined};
}

TLMethodRecordBase::TLMethodRecordBase(TLRuntimeClass* owner, const char* name, const tl_wchar* wideName)
    : owner_(owner), name_(name), wideName_(wideName), storage_(nullptr) {
  void* memory = detail::SystemHeapAllocate(sizeof(Storage), alignof(Storage));
  if (!memory) throw std::bad_alloc();
  storage_ = new (memory) Storage();
}

TLMethodRecordBase::~TLMethodRecordBase() {
  // Invokers are static objects: the record never frees them.
  storage_->~Storage();
  detail::SystemHeapFree(storage_);
}

tl_uint32 TLMethodRecordBase::GetInvokerCount() const {
  return static_cast<tl_uint32>(storage_->invokers.size());
}

TLMethodInvokerBase* TLMethodRecordBase::GetInvoker(tl_uint32 index) const {
  return index < storage_->invokers.size() ? storage_->invokers[index] : nullptr;
}

// The order of adding is the order of preference within each pass of Dispatch. No lock is taken
// here.
void TLMethodRecordBase::AddInvokerBase(TLMethodInvokerBase* invoker) {
  if (!invoker) TLPanic(kResolverSource, __LINE__, "%s", "Given MethodInvoker is NULL. Logical error.");
  if (storage_->invokers.empty()) storage_->invokers.reserve(4);
  storage_->invokers.push_back(invoker);
}

void TLMethodRecordBase::BuildDescriptors() {
  if (storage_->built.load(std::memory_order_acquire)) return;
  storage_->lock.Lock(TLKR::kTLInfinite);
  // Checked again under the lock, because another thread may have built the table while this one
  // waited.
  if (!storage_->built.load(std::memory_order_relaxed)) {
    const tl_size n = storage_->invokers.size();
    TLArgumentDescriptor empty = {};
    // Sized once before filling, so the row addresses stay valid. Three invokers give strict rows
    // 0 to 2, loose rows 3 to 5 and a split of 3.
    storage_->descriptors.assign(2 * n, empty);
    for (tl_size k = 0; k < n; ++k) {
      storage_->invokers[k]->DescribeArguments(&storage_->descriptors[k]);
      storage_->invokers[k]->DescribeLooseArguments(&storage_->descriptors[n + k]);
    }
    storage_->split = static_cast<tl_uint32>(n);
    // With a single invoker there is no overload to choose, so plain values can go to it without
    // matching keys.
    if (n == 1 && storage_->invokers[0]->TakesPlainValues()) {
      plain_ = storage_->invokers[0];
      plainCount_ = storage_->invokers[0]->GetArgumentCount();
    }
    // Published after plain_ and plainCount_, so an acquire read that sees true also sees both.
    __atomic_store_n(&plainKnown_, true, __ATOMIC_RELEASE);
    storage_->built.store(true, std::memory_order_release);
  }
  storage_->lock.Unlock();
}

// A key match is only a candidate: when attempt returns false the search goes on, and the same
// invoker may be tried again in the loose pass. The attempt function must therefore tolerate
// repeated calls.
bool TLMethodRecordBase::Dispatch(const TLAbstractInvokeContext* context, Attempt attempt, void* state) {
  BuildDescriptors();
  const SystemHeapArray<TLArgumentDescriptor>& table = storage_->descriptors;
  if (table.empty()) return false;
  const tl_uint32 split = storage_->split;

  static const TLTypeKey kNoArguments[16] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, kTLWildcardTypeKey};
  const TLTypeKey* strictKeys = context ? context->GetStrictKeys() : kNoArguments;
  for (tl_uint32 k = 0; k < split; ++k) {
    if (Matches(strictKeys, table[k]) && attempt(table[k].invoker, state)) return true;
  }
  if (!context) return false;
  // Loose rows give scalar parameters one shared key, so numeric overloads that differ only in
  // scalar type tie here and the one added first is tried first.
  const TLTypeKey* looseKeys = context->GetLooseKeys();
  for (tl_uint32 k = split; k < table.size(); ++k) {
    if (Matches(looseKeys, table[k]) && attempt(table[k].invoker, state)) return true;
  }
  return false;
}

}  // namespace TLRF
