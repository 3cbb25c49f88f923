/*
 * Keeps the reference counts of online-id and player-data objects, runs the references and handles
 * that own those counts, and converts and compares keyed values across numbers and text. A
 * reference or handle adds a count when it receives an object and gives it back on Reset or
 * destruction; Adopt instead takes over a count the caller already holds. Texts owned by values
 * are allocated from the middleware heap and freed to it. A comparison packs its argument into an
 * Operand, lets Compare produce a sign of -1, 0 or 1, then tests that sign.
 */
#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"

#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLInterlocked.h"
#include "ClassLibrary/Core/Text/TLFormat.h"

// ---- session-layer bases ----

// The engine's interlocked operations answer the value before the change.
tl_int32 TLWLD::OnlineIDData::AddRef() { return TLInterlockedIncrement(&count_) + 1; }

tl_int32 TLWLD::OnlineIDData::Release() {
  // The interlocked call answers the old count, so the last holder sees 1 and gets 0. The result
  // stays in a local because count_ is gone once DestroySelf has run.
  tl_int32 count = TLInterlockedDecrement(&count_) - 1;
  if (count == 0) DestroySelf();
  return count;
}

// A snapshot: another thread may change the count before the caller looks at it.
tl_int32 TLWLD::OnlineIDData::GetCount() { return TLInterlockedRead(&count_); }

void TLWLD::OnlineIDData::DestroySelf() { TLDelete(this); }

tl_int32 TLWLD::PlayerData::Release() {
  tl_int32 count = ReferenceCounter::Release();
  if (count == 0) {
    TLKR::TLAllocator* heap = GetMiddlewareHeap();
    // The cast gives the start of the most derived object, which can differ from this under
    // multiple inheritance, and that is the address the heap needs. It has to come before the
    // destructor, after which the dynamic type is gone.
    void* block = dynamic_cast<void*>(this);
    this->~PlayerData();
    TLDeallocateToHeap(block, heap);
  }
  return count;
}

TLString TLWL::WLEmptyText() {
  TLString text(TLWLD::GetMiddlewareHeap());
  text.SetEncoding(kTLTextEncodingUtf16);
  return text;
}

// ---- online-id reference ----

TLWL::WLOnlineIdDataRef::WLOnlineIdDataRef(TLWLD::OnlineIDData* data) : data_(data) {
  if (data_) data_->AddRef();
}

// Sets data_ directly, past the constructor that would add a count. The caller gives up its own
// count here and must not release it afterwards.
TLWL::WLOnlineIdDataRef TLWL::WLOnlineIdDataRef::Adopt(TLWLD::OnlineIDData* data) {
  WLOnlineIdDataRef ref;
  ref.data_ = data;
  return ref;
}

TLWL::WLOnlineIdDataRef::WLOnlineIdDataRef(const WLOnlineIdDataRef& other) : data_(other.data_) {
  if (data_) data_->AddRef();
}

TLWL::WLOnlineIdDataRef& TLWL::WLOnlineIdDataRef::Assign(const WLOnlineIdDataRef& source) {
  TLWLD::OnlineIDData* data = source.data_;
  // The new count comes first, so assigning a reference to itself moves a count of 1 to 2 and back
  // instead of through 0, which would destroy the object.
  if (data) data->AddRef();
  if (data_) data_->Release();
  data_ = data;
  return *this;
}

void TLWL::WLOnlineIdDataRef::Reset() {
  if (data_) data_->Release();
  data_ = nullptr;
}

TLString TLWL::WLOnlineIdDataRef::GetText() const { return data_ ? data_->GetText() : WLEmptyText(); }

bool TLWL::WLOnlineIdDataRef::WriteRaw(void* buffer, tl_uint32 length) const {
  if (!data_ || !buffer || length == 0) return false;
  return data_->WriteRaw(buffer, length);
}

// ---- player-data handle ----

TLWL::WLRefHandle::~WLRefHandle() { Reset(); }

TLWL::WLRefHandle TLWL::WLRefHandle::ConstructFromObject(TLWLD::PlayerData* object) {
  WLRefHandle handle;
  handle.referent_ = object;
  if (object) object->AddRef();
  return handle;
}

void TLWL::WLRefHandle::CopyConstruct(const WLRefHandle& source) {
  // Only the source is locked, because no other thread can know this handle while it is being
  // constructed. The lock keeps the source from releasing its referent between the pointer read
  // and AddRef.
  TLScopedLock lock(source.lock_);
  referent_ = source.referent_;
  channelOffset_ = source.channelOffset_;
  if (referent_) referent_->AddRef();
}

TLWL::WLRefHandle& TLWL::WLRefHandle::Assign(const WLRefHandle& source) {
  // SetReferent takes the same lock again, so this nesting depends on the lock being re-entrant.
  TLScopedLock lock(lock_);
  // The new reference is taken before the old one goes, so assigning a handle to itself
  // keeps its referent alive.
  SetReferent(source.referent_);
  channelOffset_ = source.channelOffset_;
  return *this;
}

void TLWL::WLRefHandle::SetReferent(TLWLD::PlayerData* object) {
  TLScopedLock lock(lock_);
  if (object) object->AddRef();
  // The handle already points at the new object when the old one is released. That release may
  // destroy the old object, and code it runs that comes back to this handle must not find the
  // dying referent.
  TLWLD::PlayerData* old = referent_;
  referent_ = object;
  if (old) old->Release();
}

void TLWL::WLRefHandle::Reset() {
  TLScopedLock lock(lock_);
  TLWLD::PlayerData* old = referent_;
  referent_ = nullptr;
  if (old) old->Release();
}

bool TLWL::WLRefHandle::IsValid() const {
  TLScopedLock lock(lock_);
  return referent_ != nullptr;
}

// The caller gets no count, so the pointer stays good only while this handle or another holder
// keeps one.
TLWLD::PlayerData* TLWL::WLRefHandle::GetReferent() const {
  TLScopedLock lock(lock_);
  return referent_;
}

// Two empty handles are not equal, so NotEquals answers true for them. IsValid gives the lock back
// before it returns, which is why the referent is tested again under the new lock.
bool TLWL::WLRefHandle::Equals(const WLRefHandle& other) const {
  if (!IsValid() || !other.IsValid()) return false;
  TLScopedLock lock(lock_);
  if (!referent_) return false;
  TLWLD::PlayerData* theirs = other.referent_;
  return theirs && referent_->IsEqual(theirs);
}

// The lock stays held during the call into the player data, so a Reset from another thread waits
// and cannot release the referent in the middle of it. The forwarding methods below work the same
// way.
bool TLWL::WLRefHandle::GetPlayerDataFlag() const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->IsLocalPlayer() : false;
}

tl_uint32 TLWL::WLRefHandle::GetAddress() const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->GetAddress() : 0;
}

tl_uint16 TLWL::WLRefHandle::GetValue16() const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->GetValue16() : 0;
}

TLString TLWL::WLRefHandle::GetDisplayName() const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->GetDisplayName() : WLEmptyText();
}

TLWL::WLOnlineIdDataRef TLWL::WLRefHandle::GetOnlineIdData() const {
  TLScopedLock lock(lock_);
  // The player data hands over a count with its answer. The plain constructor would add a second
  // one that nobody releases; a null answer simply makes an empty reference.
  return referent_ ? WLOnlineIdDataRef::Adopt(referent_->GetOnlineIdData()) : WLOnlineIdDataRef();
}

TLString TLWL::WLRefHandle::GetOnlineIdText() const { return GetOnlineIdData().GetText(); }

bool TLWL::WLRefHandle::WriteTo(TLIO::TLOutputStream* writer, tl_int32 argument) const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->WriteTo(writer, argument) : false;
}

bool TLWL::WLRefHandle::WriteForLightSession(TLIO::TLOutputStream* stream, TLWLD::SessionLight* session) const {
  TLScopedLock lock(lock_);
  return referent_ ? referent_->WriteForLightSession(stream, session) : false;
}

// ---- values ----

namespace {

// Copies a text into its own block on the middleware heap. Null means that the block or the
// characters could not be allocated, so callers must accept a text value without a text.
TLString* NewText(const TLString& source) {
  TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
  void* block = TLAllocate(sizeof(TLString), alignof(TLString), heap);
  if (!block) return nullptr;
  TLString* text = nullptr;
  bool built = TLKR::TLAllocationTransaction::Run([&] {
    text = ::new (block) TLString(source.data(), source.size(), TLString::allocator_type(heap));
  });
  if (!built) {
    TLDeallocateToHeap(block, heap);
    return nullptr;
  }
  text->SetEncoding(source.GetEncoding());
  return text;
}

void DeleteText(TLString* text) {
  if (!text) return;
  TLKR::TLAllocator* heap = TLWLD::GetMiddlewareHeap();
  text->~TLString();
  TLDeallocateToHeap(text, heap);
}

// The narrow form of a text, at most its first 16 characters.
void NarrowPrefix(const TLString& text, char (&out)[17]) {
  TLTX::TLBasicStringA narrow(text);
  tl_size n = narrow.size() < 16 ? narrow.size() : 16;
  std::memcpy(out, narrow.data(), n);
  out[n] = 0;
}

// Text that does not start with a number gives 0, and values outside 32 bits are clamped:
// "3000000000" gives 2147483647. Sixteen characters cannot overflow the 64-bit intermediate value.
tl_int32 ParseInt32(const TLString* text) {
  if (!text) return 0;
  char buffer[17];
  NarrowPrefix(*text, buffer);
  long long value = std::strtoll(buffer, nullptr, 10);
  if (value > INT32_MAX) return INT32_MAX;
  if (value < INT32_MIN) return INT32_MIN;
  return static_cast<tl_int32>(value);
}

tl_int64 ParseInt64(const TLString* text) {
  if (!text) return 0;
  char buffer[17];
  NarrowPrefix(*text, buffer);
  return std::strtoll(buffer, nullptr, 10);
}

tl_float64 ParseDouble(const TLString* text) {
  if (!text) return 0;
  char buffer[17];
  NarrowPrefix(*text, buffer);
  return std::strtod(buffer, nullptr);
}

// Out-of-range and not-a-number doubles give the integer-indefinite value of the
// processor's conversion instead of undefined behaviour.
tl_int32 DoubleToInt32(tl_float64 value) {
  // Rounds down rather than toward zero: -1.5 gives -2, where a plain cast would give -1.
  tl_float64 floored = std::floor(value);
  // The range test is negated so that a NaN, which fails both comparisons, also takes this exit.
  if (!(floored >= -2147483648.0 && floored < 2147483648.0)) return INT32_MIN;
  return static_cast<tl_int32>(floored);
}

tl_int64 DoubleToInt64(tl_float64 value) {
  tl_float64 floored = std::floor(value);
  // The upper bound is exclusive because 2^63 is exact as a double, while the largest 64-bit
  // integer is not.
  if (!(floored >= -9223372036854775808.0 && floored < 9223372036854775808.0)) return INT64_MIN;
  return static_cast<tl_int64>(floored);
}

TLString FormatText(const tl_wchar* format, ...) {
  tl_wchar buffer[512];
  va_list args;
  va_start(args, format);
  TLVFormatW(buffer, static_cast<tl_int32>(sizeof(buffer) / sizeof(buffer[0])) - 1, format, args);
  va_end(args);
  TLString text(buffer, TLWLD::GetMiddlewareHeap());
  text.SetEncoding(kTLTextEncodingUtf16);
  return text;
}

tl_int32 CompareText(const TLString& a, const TLString& b) {
  tl_int32 c = a.compare(b);
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

// Two operands that are not ordered, such as a NaN and a number, would come out as 0, meaning
// equal. Compare therefore rejects NaN before it calls this.
template <class T>
tl_int32 Sign(T a, T b) {
  return a < b ? -1 : (b < a ? 1 : 0);
}

}  // namespace

TLWL::WLValue::WLValue(tl_int32 key, tl_int32 value, tl_int32 extra) : key_(key), kind_(kInt32), extra_(extra) {
  // Going through the unsigned type clears the upper half of the payload: -1 is stored as
  // 0x00000000FFFFFFFF. An int32 value must therefore be read through i32, since i64 would show
  // 4294967295.
  payload_.bits = static_cast<tl_uint32>(value);
}

TLWL::WLValue::WLValue(tl_int32 key, tl_int64 value, tl_int32 extra) : key_(key), kind_(kInt64), extra_(extra) {
  payload_.i64 = value;
}

TLWL::WLValue::WLValue(tl_int32 key, tl_float64 value) : key_(key), kind_(kDouble) { payload_.f64 = value; }

TLWL::WLValue::WLValue(tl_int32 key, const TLString& text) : key_(key), kind_(kText) { payload_.text = NewText(text); }

TLWL::WLValue::WLValue(const WLValue& source) : key_(source.key_), kind_(source.kind_), extra_(source.extra_) {
  if (kind_ == kText) {
    payload_.text = source.payload_.text ? NewText(*source.payload_.text) : nullptr;
    // A text value without a text becomes an empty value when copied. If the copy's own allocation
    // fails, it stays a text value with a null pointer.
    if (!source.payload_.text) kind_ = kEmpty;
  } else {
    payload_.bits = source.payload_.bits;
  }
}

TLWL::WLValue& TLWL::WLValue::Assign(const WLValue& source) {
  // Without this test, Clear would free the very text that is about to be copied.
  if (this == &source) return *this;
  // Has to run before kind_ is overwritten, because Clear uses the old kind to decide whether
  // there is a text to free.
  Clear();
  key_ = source.key_;
  kind_ = source.kind_;
  extra_ = source.extra_;
  if (kind_ == kText) {
    payload_.text = source.payload_.text ? NewText(*source.payload_.text) : nullptr;
    if (!source.payload_.text) kind_ = kEmpty;
  } else {
    payload_.bits = source.payload_.bits;
  }
  return *this;
}

void TLWL::WLValue::Clear() {
  if (kind_ == kText) DeleteText(payload_.text);
  payload_.bits = 0;
}

// Values too large for 32 bits end differently by kind. 5000000000 held as int64 keeps its low 32
// bits and gives 705032704, as a double it gives INT32_MIN, and as text it gives 2147483647.
tl_int32 TLWL::WLValue::ToInt32() const {
  switch (kind_) {
    case kInt32: return payload_.i32;
    case kInt64: return static_cast<tl_int32>(static_cast<tl_uint32>(payload_.i64));
    case kDouble: return DoubleToInt32(payload_.f64);
    case kText: return ParseInt32(payload_.text);
    default: return 0;
  }
}

tl_int64 TLWL::WLValue::ToInt64() const {
  switch (kind_) {
    case kInt32: return payload_.i32;
    case kInt64: return payload_.i64;
    case kDouble: return DoubleToInt64(payload_.f64);
    case kText: return ParseInt64(payload_.text);
    default: return 0;
  }
}

tl_float64 TLWL::WLValue::ToDouble() const {
  switch (kind_) {
    case kInt32: return payload_.i32;
    case kInt64: return static_cast<tl_float64>(payload_.i64);
    case kDouble: return payload_.f64;
    case kText: return ParseDouble(payload_.text);
    default: return 0;
  }
}

TLString TLWL::WLValue::ToText() const {
  switch (kind_) {
    case kInt32: return FormatText(u"%d", payload_.i32);
    case kInt64: return FormatText(u"%I64d", payload_.i64);
    case kDouble: return FormatText(u"%lf", payload_.f64);
    case kText:
      if (payload_.text) {
        TLString copy(payload_.text->data(), payload_.text->size(), TLString::allocator_type(TLWLD::GetMiddlewareHeap()));
        copy.SetEncoding(kTLTextEncodingUtf16);
        return copy;
      }
      return WLEmptyText();
    default: return WLEmptyText();
  }
}

// The argument of a comparison; kind tells which of the other fields counts. The text is borrowed
// and must outlive the call.
struct TLWL::WLValue::Operand {
  tl_int32 kind;  // the kinds of WLValue
  tl_int64 integer;
  tl_float64 real;
  const TLString* text;
};

// Text on either side makes it a text comparison, otherwise a double on either side makes it a
// double comparison, and two integers are compared in 64 bits. The sign is written only when the
// answer is true.
bool TLWL::WLValue::Compare(const Operand& operand, tl_int32* sign) const {
  if (kind_ == kEmpty || kind_ > kText || (kind_ == kText && !payload_.text)) return false;
  if (operand.kind == kText) {
    if (!operand.text) return false;
    if (kind_ == kText) {
      *sign = CompareText(*payload_.text, *operand.text);
    } else {
      *sign = CompareText(ToText(), *operand.text);
    }
    return true;
  }
  if (kind_ == kText) {
    // The number is formatted as ToText would do it, so the spelling matters: text "1" does not
    // equal the double 1.0, which becomes "1.000000".
    TLString argument = operand.kind == kInt32   ? FormatText(u"%d", static_cast<tl_int32>(operand.integer))
                        : operand.kind == kInt64 ? FormatText(u"%I64d", operand.integer)
                                                 : FormatText(u"%lf", operand.real);
    *sign = CompareText(*payload_.text, argument);
    return true;
  }
  if (kind_ == kDouble || operand.kind == kDouble) {
    // Integers beyond 2^53 may be rounded here, so int64 9007199254740993 equals the double
    // 9007199254740992.
    tl_float64 a = kind_ == kDouble ? payload_.f64 : static_cast<tl_float64>(ToInt64());
    tl_float64 b = operand.kind == kDouble ? operand.real : static_cast<tl_float64>(operand.integer);
    if (std::isnan(a) || std::isnan(b)) return false;
    *sign = Sign(a, b);
    return true;
  }
  *sign = Sign(ToInt64(), operand.integer);
  return true;
}

bool TLWL::WLValue::CompareValue(const WLValue& value, tl_int32* sign) const {
  Operand operand{value.kind_, 0, 0, nullptr};
  switch (value.kind_) {
    case kInt32: operand.integer = value.payload_.i32; break;
    case kInt64: operand.integer = value.payload_.i64; break;
    case kDouble: operand.real = value.payload_.f64; break;
    case kText:
      if (!value.payload_.text) return false;
      operand.text = value.payload_.text;
      break;
    default: return false;
  }
  return Compare(operand, sign);
}

// The sign s is read only after the comparison has succeeded, so it needs no initial value. Values
// that cannot be compared answer false to all three tests, so a false Less does not mean greater
// or equal.
#define WL_COMPARE_FAMILY(Name, test)                                          \
  bool TLWL::WLValue::Name(tl_int32 value) const {                            \
    tl_int32 s;                                                               \
    return Compare(Operand{kInt32, value, 0, nullptr}, &s) && (test);         \
  }                                                                           \
  bool TLWL::WLValue::Name(tl_int64 value) const {                            \
    tl_int32 s;                                                               \
    return Compare(Operand{kInt64, value, 0, nullptr}, &s) && (test);         \
  }                                                                           \
  bool TLWL::WLValue::Name(tl_float64 value) const {                          \
    tl_int32 s;                                                               \
    return Compare(Operand{kDouble, 0, value, nullptr}, &s) && (test);        \
  }                                                                           \
  bool TLWL::WLValue::Name(const TLString& value) const {                     \
    tl_int32 s;                                                               \
    return Compare(Operand{kText, 0, 0, &value}, &s) && (test);               \
  }                                                                           \
  bool TLWL::WLValue::Name(const WLValue& value) const {                      \
    tl_int32 s;                                                               \
    return CompareValue(value, &s) && (test);                                 \
  }
WL_COMPARE_FAMILY(Equals, s == 0)
WL_COMPARE_FAMILY(Less, s < 0)
WL_COMPARE_FAMILY(LessOrEqual, s <= 0)
#undef WL_COMPARE_FAMILY
