/*
 * Holds score values of several kinds, gathers them into records with a player, a name and a user
 * value, and gathers records into collections. An output record is filled through its Add methods
 * and read back with ReadNextValue; an input record is filled with AppendValue and read by typed
 * calls that convert whatever kind is stored. Both walk their values through one cursor in the
 * shared record, which has to be reset for a second pass. Values, records and collections each
 * have their own lock. Collections hand out pointers into their vectors, so these are good only
 * until the next append or clear.
 */
#include "ApplicationLibrary/Wickerline2/source/ranking/RankingScore.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace {

// The characters of a text value that are parsed as a number.
constexpr tl_size kParsedCharacters = 16;

// Cuts the text before narrowing it for the C parsers, so later digits are lost:
// "12345678901234567890" is parsed as 1234567890123456.
TLBasicStringA ParsedPart(const TLString& text) {
  const TLString part = text.substr(0, kParsedCharacters);
  return TLBasicStringA(part.c_str(), kTLTextEncodingNative);
}

TLString Widen(const char* text) {
  TLString out = TLWL::WLEmptyText();
  // Going through unsigned char keeps a byte above 0x7F from being sign-extended into a wrong wide
  // character.
  for (const char* c = text; *c; ++c) out.push_back(static_cast<tl_wchar>(static_cast<unsigned char>(*c)));
  return out;
}

// Floors a double into the 64-bit range (NaN reads 0).
tl_int64 Floor64(tl_float64 value) {
  if (std::isnan(value)) return 0;
  // Rounds toward minus infinity, not toward zero: -2.5 becomes -3.
  const tl_float64 floored = std::floor(value);
  // As a double this limit is 2 to the 63rd, one more than INT64_MAX. Values from there on are
  // clamped, because casting them would be undefined.
  if (floored >= 9223372036854775807.0) return INT64_MAX;
  if (floored <= -9223372036854775808.0) return INT64_MIN;
  return static_cast<tl_int64>(floored);
}

}  // namespace

// ---- value ----

TLWLD::RankingScoreValue::RankingScoreValue(tl_int32 value) { SetInt32(value); }
TLWLD::RankingScoreValue::RankingScoreValue(tl_int64 value) { SetInt64(value); }
TLWLD::RankingScoreValue::RankingScoreValue(tl_float64 value) { SetDouble(value); }
TLWLD::RankingScoreValue::RankingScoreValue(const TLString& text) { SetText(text); }
TLWLD::RankingScoreValue::RankingScoreValue(const void* bytes, tl_uint32 count) { SetBinary(bytes, count); }
TLWLD::RankingScoreValue::RankingScoreValue(const RankingScoreValue& source) { Assign(source); }

TLWLD::RankingScoreValue::~RankingScoreValue() { Clear(); }

TLWLD::RankingScoreValue& TLWLD::RankingScoreValue::Assign(const RankingScoreValue& source) {
  // Without this test a self-assignment would clear the value before reading it.
  if (this == &source) return *this;
  TLScopedLock lock(lock_);
  TLScopedLock sourceLock(source.lock_);
  ClearLocked();
  switch (source.kind_) {
    case kInt32:
    case kInt64:
      integer_ = source.integer_;
      break;
    case kDouble:
      real_ = source.real_;
      break;
    case kText:
      text_ = source.text_;
      break;
    case kBinary:
      // Makes an own copy of the bytes and sets kind_ itself. Returning here matters: if the
      // allocation fails, the shared assignment below would mark the value as binary with no bytes
      // behind it.
      SetBinaryLocked(source.bytes_, source.byteCount_);
      return *this;
    default:
      // An empty source leaves this value empty, as ClearLocked has just made it.
      return *this;
  }
  kind_ = source.kind_;
  return *this;
}

// The caller must hold lock_. Frees the bytes to the same heap SetBinaryLocked takes them from,
// and resets every field, so nothing of the former kind is left when a setter stores a new one.
void TLWLD::RankingScoreValue::ClearLocked() {
  if (bytes_) TLDeallocateToHeap(bytes_, GetMiddlewareHeap());
  bytes_ = nullptr;
  byteCount_ = 0;
  text_ = TLString();
  integer_ = 0;
  real_ = 0;
  kind_ = kEmpty;
}

void TLWLD::RankingScoreValue::Clear() {
  TLScopedLock lock(lock_);
  ClearLocked();
}

void TLWLD::RankingScoreValue::SetInt32(tl_int32 value) {
  TLScopedLock lock(lock_);
  ClearLocked();
  // Both integer kinds share the 64-bit field; kind_ alone remembers the width, which decides how
  // ReadText prints it and how many bytes ReadBinary gives.
  integer_ = value;
  kind_ = kInt32;
}

void TLWLD::RankingScoreValue::SetInt64(tl_int64 value) {
  TLScopedLock lock(lock_);
  ClearLocked();
  integer_ = value;
  kind_ = kInt64;
}

void TLWLD::RankingScoreValue::SetDouble(tl_float64 value) {
  TLScopedLock lock(lock_);
  ClearLocked();
  real_ = value;
  kind_ = kDouble;
}

void TLWLD::RankingScoreValue::SetText(const TLString& text) {
  TLScopedLock lock(lock_);
  ClearLocked();
  text_ = text;
  kind_ = kText;
}

void TLWLD::RankingScoreValue::SetBinary(const void* bytes, tl_uint32 count) {
  TLScopedLock lock(lock_);
  SetBinaryLocked(bytes, count);
}

// The caller must hold lock_. The old content is gone even when the new copy cannot be made.
void TLWLD::RankingScoreValue::SetBinaryLocked(const void* bytes, tl_uint32 count) {
  ClearLocked();
  // At least one byte is allocated, so a zero-length binary has a real pointer and stays distinct
  // from an empty value.
  void* copy = TLAllocate(count ? count : 1, 16, GetMiddlewareHeap());
  if (!copy) return;  // refused: the value stays empty
  if (count) std::memcpy(copy, bytes, count);
  bytes_ = copy;
  byteCount_ = count;
  kind_ = kBinary;
}

TLWLD::RankingScoreValue::Kind TLWLD::RankingScoreValue::GetKind() const {
  TLScopedLock lock(lock_);
  return kind_;
}

// Converts instead of failing: binary and empty values read 0, and so does text that does not
// start with a number.
tl_int32 TLWLD::RankingScoreValue::ReadInt32() const {
  TLScopedLock lock(lock_);
  switch (kind_) {
    case kInt32:
    case kInt64:
      // Keeps the low 32 bits of a wider value without clamping: 4294967297 reads as 1.
      return static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<tl_uint64>(integer_)));
    case kDouble:
      // Floors first, then keeps the low 32 bits: -0.5 reads as -1, and 4294967296.0 as 0.
      return static_cast<tl_int32>(static_cast<tl_uint32>(static_cast<tl_uint64>(Floor64(real_))));
    case kText:
      return static_cast<tl_int32>(std::strtol(ParsedPart(text_).c_str(), nullptr, 10));
    default:
      return 0;
  }
}

tl_int64 TLWLD::RankingScoreValue::ReadInt64() const {
  TLScopedLock lock(lock_);
  switch (kind_) {
    case kInt32:
    case kInt64:
      return integer_;
    case kDouble:
      return Floor64(real_);
    case kText:
      // Parsing stops at the first character that does not fit, so "12ab" reads as 12.
      return std::strtoll(ParsedPart(text_).c_str(), nullptr, 10);
    default:
      return 0;
  }
}

tl_float64 TLWLD::RankingScoreValue::ReadDouble() const {
  TLScopedLock lock(lock_);
  switch (kind_) {
    case kInt32:
    case kInt64:
      // Integers beyond 2 to the 53rd may be rounded: 9007199254740993 reads as 9007199254740992.
      return static_cast<tl_float64>(integer_);
    case kDouble:
      return real_;
    case kText:
      return std::strtod(ParsedPart(text_).c_str(), nullptr);
    default:
      return 0;
  }
}

TLString TLWLD::RankingScoreValue::ReadText() const {
  TLScopedLock lock(lock_);
  // Large enough for the longest case: the largest double prints 309 digits, a point and six
  // decimals, plus a sign.
  char buffer[512];
  switch (kind_) {
    case kInt32:
      std::snprintf(buffer, sizeof buffer, "%d", static_cast<tl_int32>(integer_));
      return Widen(buffer);
    case kInt64:
      std::snprintf(buffer, sizeof buffer, "%lld", static_cast<long long>(integer_));
      return Widen(buffer);
    case kDouble:
      // Always six decimals, so 1.5 becomes "1.500000".
      std::snprintf(buffer, sizeof buffer, "%lf", real_);
      return Widen(buffer);
    case kText: {
      // The encoding is set on a copy, so the stored text keeps its own.
      TLString copy = text_;
      copy.SetEncoding(kTLTextEncodingUtf16);
      return copy;
    }
    default:
      return TLWL::WLEmptyText();
  }
}

// With no buffer or no capacity it answers the size needed; otherwise it copies what fits and
// answers the bytes copied. A 64-bit value read into 4 bytes answers 4, so a caller that must
// notice truncation has to ask for the size first. Numbers come out in the machine's byte order.
tl_uint32 TLWLD::RankingScoreValue::ReadBinary(void* buffer, tl_uint32 capacity) const {
  TLScopedLock lock(lock_);
  tl_uint8 number[8];
  const void* source = number;
  tl_uint32 size = 0;
  switch (kind_) {
    case kInt32: {
      // Narrowed before copying, because the first four bytes of the 64-bit field would be its
      // upper half on a big-endian machine.
      const tl_int32 value = static_cast<tl_int32>(integer_);
      std::memcpy(number, &value, 4);
      size = 4;
      break;
    }
    case kInt64:
      std::memcpy(number, &integer_, 8);
      size = 8;
      break;
    case kDouble:
      std::memcpy(number, &real_, 8);
      size = 8;
      break;
    case kText:
      source = text_.data();
      // Counted in bytes, not characters, and without a terminator.
      size = static_cast<tl_uint32>(text_.size() * sizeof(tl_wchar));
      break;
    case kBinary:
      source = bytes_;
      size = byteCount_;
      break;
    default:
      return 0;
  }
  if (!buffer || capacity == 0) return size;
  const tl_uint32 copied = size < capacity ? size : capacity;
  // A zero-length text or binary reaches this point with nothing to copy and answers 0.
  if (copied) std::memcpy(buffer, source, copied);
  return copied;
}

// ---- the shared record ----

TLWLD::RankingScoreRecord::RankingScoreRecord() : name_(TLWL::WLEmptyText()), extraText_(TLWL::WLEmptyText()) {}

TLWLD::RankingScoreRecord::~RankingScoreRecord() {
  TLScopedLock lock(lock_);
  values_.clear();
}

TLWL::WLRefHandle TLWLD::RankingScoreRecord::RecordPlayer() const {
  // This and the getters below return copies made under the lock, so the caller can use the result
  // without holding it.
  TLScopedLock lock(lock_);
  return player_;
}

tl_int32 TLWLD::RankingScoreRecord::RecordUserValue() const {
  TLScopedLock lock(lock_);
  return userValue_;
}

TLString TLWLD::RankingScoreRecord::RecordName() const {
  TLScopedLock lock(lock_);
  return name_;
}

TLString TLWLD::RankingScoreRecord::RecordExtraText() const {
  TLScopedLock lock(lock_);
  return extraText_;
}

void TLWLD::RankingScoreRecord::SetRecordPlayer(const TLWL::WLRefHandle& player) {
  TLScopedLock lock(lock_);
  player_ = player;
}

void TLWLD::RankingScoreRecord::SetRecordUserValue(tl_int32 value) {
  TLScopedLock lock(lock_);
  userValue_ = value;
}

void TLWLD::RankingScoreRecord::SetRecordName(const TLString& name) {
  TLScopedLock lock(lock_);
  name_ = name;
}

void TLWLD::RankingScoreRecord::SetRecordExtraText(const TLString& text) {
  TLScopedLock lock(lock_);
  extraText_ = text;
}

bool TLWLD::RankingScoreRecord::AppendRecordValue(const RankingScoreValue& value) {
  TLScopedLock lock(lock_);
  return TLWL::WLVectorAppend(values_, value);
}

tl_size TLWLD::RankingScoreRecord::RecordValueCount() const {
  TLScopedLock lock(lock_);
  return values_.size();
}

// The common step behind the sequential reads of inputs and outputs. A null value makes it a mere
// test, and advance decides whether the cursor moves. At the end it fails and leaves the cursor
// alone: with two values the third read fails at position 2, and a value appended afterwards
// becomes the next one read.
bool TLWLD::RankingScoreRecord::ValueAtCursor(RankingScoreValue* value, bool advance) {
  TLScopedLock lock(lock_);
  if (cursor_ < 0 || static_cast<tl_size>(cursor_) >= values_.size()) return false;
  if (value) *value = values_[static_cast<tl_size>(cursor_)];
  if (advance) ++cursor_;
  return true;
}

// ---- score input ----

TLWLD::RankingScoreInput::RankingScoreInput() {}

TLWLD::RankingScoreInput::RankingScoreInput(const RankingScoreInput& source) { Assign(source); }

TLWLD::RankingScoreInput::~RankingScoreInput() {}

TLWLD::RankingScoreInput& TLWLD::RankingScoreInput::Assign(const RankingScoreInput& source) {
  // The ranks travel through locals: the first callback only reads the source and the second only
  // writes this object, so neither touches both.
  tl_int32 rank = 0, second = 0;
  CopyRecord(
      source,
      [&] {
        rank = source.rank_;
        second = source.secondRank_;
      },
      [&] {
        rank_ = rank;
        secondRank_ = second;
      });
  return *this;
}

TLWL::WLRefHandle TLWLD::RankingScoreInput::GetPlayer() { return RecordPlayer(); }

tl_int32 TLWLD::RankingScoreInput::GetUserValue() { return RecordUserValue(); }

TLString TLWLD::RankingScoreInput::GetName() { return RecordName(); }

// Rank 0 stands for no rank.
bool TLWLD::RankingScoreInput::HasRank() { return GetRank() != 0; }

tl_int32 TLWLD::RankingScoreInput::GetRank() {
  TLScopedLock lock(lock_);
  return rank_;
}

tl_int32 TLWLD::RankingScoreInput::GetSecondaryRank() {
  TLScopedLock lock(lock_);
  return secondRank_;
}

// Looks at the cursor without copying a value or moving on.
bool TLWLD::RankingScoreInput::IsAtEnd() { return !ValueAtCursor(nullptr, false); }

bool TLWLD::RankingScoreInput::ReadBinary(void* buffer, tl_uint32 capacity, tl_uint32* size) {
  RankingScoreValue value;
  // Moves on only when a buffer is given, so a call with null can ask for the size and the next
  // call still reads the same value. A non-null buffer with capacity 0 also gets the size, but
  // uses up the value.
  if (!ValueAtCursor(&value, buffer != nullptr)) return false;
  const tl_uint32 answered = value.ReadBinary(buffer, capacity);
  if (size) *size = answered;
  return true;
}

bool TLWLD::RankingScoreInput::ReadString(TLString* text) {
  RankingScoreValue value;
  // The value is used up even when text is null, which lets a caller pass over it. The number
  // readers below do the same. None of them fails because of the stored kind; false means only
  // that no value was left.
  if (!ValueAtCursor(&value, true)) return false;
  if (text) *text = value.ReadText();
  return true;
}

bool TLWLD::RankingScoreInput::ReadDouble(tl_float64* out) {
  RankingScoreValue value;
  if (!ValueAtCursor(&value, true)) return false;
  if (out) *out = value.ReadDouble();
  return true;
}

bool TLWLD::RankingScoreInput::ReadInt64(tl_int64* out) {
  RankingScoreValue value;
  if (!ValueAtCursor(&value, true)) return false;
  if (out) *out = value.ReadInt64();
  return true;
}

bool TLWLD::RankingScoreInput::ReadInt32(tl_int32* out) {
  RankingScoreValue value;
  if (!ValueAtCursor(&value, true)) return false;
  if (out) *out = value.ReadInt32();
  return true;
}

void TLWLD::RankingScoreInput::Rewind() {
  TLScopedLock lock(lock_);
  cursor_ = 0;
}

// Moves the cursor by count, backwards when negative, and keeps it between 0 and the number of
// values. True means the move would have passed the end. With five values and the cursor at 3, +2
// lands on 5 and answers false, +3 stops at 5 and answers true, and -4 stops at 0 and answers
// false.
bool TLWLD::RankingScoreInput::Skip(tl_int32 count) {
  TLScopedLock lock(lock_);
  // Added in 64 bits, so a large count cannot overflow the 32-bit cursor.
  const tl_int64 moved = static_cast<tl_int64>(cursor_) + count;
  const tl_int64 end = static_cast<tl_int64>(values_.size());
  if (moved < 0) {
    cursor_ = 0;
    return false;
  }
  if (moved > end) {
    cursor_ = static_cast<tl_int32>(end);
    return true;
  }
  cursor_ = static_cast<tl_int32>(moved);
  return false;
}

void TLWLD::RankingScoreInput::GetExtraText(TLString* text) {
  if (text) *text = RecordExtraText();
}

void TLWLD::RankingScoreInput::SetPlayer(const TLWL::WLRefHandle& player) { SetRecordPlayer(player); }

void TLWLD::RankingScoreInput::SetUserValue(tl_int32 value) { SetRecordUserValue(value); }

void TLWLD::RankingScoreInput::SetName(const TLString& name) { SetRecordName(name); }

void TLWLD::RankingScoreInput::SetRanks(tl_int32 rank, tl_int32 second) {
  // Both ranks change under one lock, so a copy made under it cannot mix old and new.
  TLScopedLock lock(lock_);
  rank_ = rank;
  secondRank_ = second;
}

bool TLWLD::RankingScoreInput::AppendValue(const RankingScoreValue& value) { return AppendRecordValue(value); }

tl_size TLWLD::RankingScoreInput::GetValueCount() { return RecordValueCount(); }

// ---- collection ----

TLWLD::RankingScoreInputCollection::RankingScoreInputCollection() : name_(TLWL::WLEmptyText()) {}

TLWLD::RankingScoreInputCollection::RankingScoreInputCollection(const RankingScoreInputCollection& source)
    : name_(TLWL::WLEmptyText()) {
  // Only the source is locked; no other thread can know the object under construction yet.
  TLScopedLock lock(source.lock_);
  // If the inputs cannot be copied, the new collection has none, but still takes the name and the
  // total.
  if (!TLKR::TLAllocationTransaction::Run([&] { inputs_ = source.inputs_; })) inputs_.clear();
  name_ = source.name_;
  total_ = source.total_;
}

void TLWLD::RankingScoreInputCollection::SetName(const TLString& name) {
  TLScopedLock lock(lock_);
  name_ = name;
}

TLString TLWLD::RankingScoreInputCollection::GetName() {
  TLScopedLock lock(lock_);
  // The collection's own name wins, then the first input's, then empty text. Reading the input's
  // name takes that input's lock while this one is held, so code holding an input's lock should
  // not call in here.
  if (!name_.empty()) return name_;
  if (!inputs_.empty()) return inputs_.front().GetName();
  return TLWL::WLEmptyText();
}

void TLWLD::RankingScoreInputCollection::SetTotal(tl_int32 total) {
  TLScopedLock lock(lock_);
  // Stored as given and independent of the number of inputs held.
  total_ = total;
}

tl_int32 TLWLD::RankingScoreInputCollection::GetTotal() {
  TLScopedLock lock(lock_);
  return total_;
}

bool TLWLD::RankingScoreInputCollection::AppendInput(const RankingScoreInput& input) {
  TLScopedLock lock(lock_);
  return TLWL::WLVectorAppend(inputs_, input);
}

void TLWLD::RankingScoreInputCollection::Clear() {
  TLScopedLock lock(lock_);
  // Only the inputs go; name and total stay. Pointers obtained from GetInput are invalid from here
  // on.
  inputs_.clear();
}

tl_size TLWLD::RankingScoreInputCollection::GetCount() {
  TLScopedLock lock(lock_);
  return inputs_.size();
}

// The lock covers the lookup only, not the use of the pointer. An append may move the inputs in
// memory, so fetch the pointer again after one. An index past the end gives null.
TLWLD::RankingScoreInput* TLWLD::RankingScoreInputCollection::GetInput(tl_size index) {
  TLScopedLock lock(lock_);
  return index < inputs_.size() ? &inputs_[index] : nullptr;
}

// ---- outputs ----

TLWLD::RankingScoreOutput::RankingScoreOutput() {}

TLWLD::RankingScoreOutput::RankingScoreOutput(const RankingScoreOutput& source) { Assign(source); }

TLWLD::RankingScoreOutput::~RankingScoreOutput() {}

TLWLD::RankingScoreOutput& TLWLD::RankingScoreOutput::Assign(const RankingScoreOutput& source) {
  // Both callbacks are empty because an output adds no fields of its own to the copy.
  CopyRecord(source, [] {}, [] {});
  return *this;
}

TLWL::WLRefHandle TLWLD::RankingScoreOutput::GetPlayer() { return RecordPlayer(); }

tl_int32 TLWLD::RankingScoreOutput::GetUserValue() { return RecordUserValue(); }

TLString TLWLD::RankingScoreOutput::GetName() { return RecordName(); }

bool TLWLD::RankingScoreOutput::AddBinary(const void* bytes, tl_uint32 count) {
  // The constructor overload picks the stored kind, here and in the Add methods below.
  return AppendRecordValue(RankingScoreValue(bytes, count));
}

bool TLWLD::RankingScoreOutput::AddString(const TLString& text) { return AppendRecordValue(RankingScoreValue(text)); }

bool TLWLD::RankingScoreOutput::AddDouble(tl_float64 value) { return AppendRecordValue(RankingScoreValue(value)); }

// Stays a 32-bit kind, so ReadBinary later gives 4 bytes for it where AddInt64 gives 8.
bool TLWLD::RankingScoreOutput::AddInt32(tl_int32 value) { return AppendRecordValue(RankingScoreValue(value)); }

bool TLWLD::RankingScoreOutput::AddInt64(tl_int64 value) { return AppendRecordValue(RankingScoreValue(value)); }

void TLWLD::RankingScoreOutput::SetExtraText(const TLString& text) { SetRecordExtraText(text); }

void TLWLD::RankingScoreOutput::SetPlayer(const TLWL::WLRefHandle& player) { SetRecordPlayer(player); }

void TLWLD::RankingScoreOutput::SetUserValue(tl_int32 value) { SetRecordUserValue(value); }

void TLWLD::RankingScoreOutput::SetName(const TLString& name) { SetRecordName(name); }

// Answers false once the values are used up; a null value skips one.
bool TLWLD::RankingScoreOutput::ReadNextValue(RankingScoreValue* value) { return ValueAtCursor(value, true); }

void TLWLD::RankingScoreOutput::ResetCursor() {
  TLScopedLock lock(lock_);
  // Needed before a second pass, since a full read leaves the cursor at the end.
  cursor_ = 0;
}

tl_size TLWLD::RankingScoreOutput::GetValueCount() { return RecordValueCount(); }

TLString TLWLD::RankingScoreOutput::GetExtraText() { return RecordExtraText(); }

bool TLWLD::RankingScoreOutputCollection::AppendOutput(const RankingScoreOutput& output) {
  TLScopedLock lock(lock_);
  return TLWL::WLVectorAppend(outputs_, output);
}

void TLWLD::RankingScoreOutputCollection::Clear() {
  TLScopedLock lock(lock_);
  outputs_.clear();
}

tl_size TLWLD::RankingScoreOutputCollection::GetCount() {
  TLScopedLock lock(lock_);
  return outputs_.size();
}

TLWLD::RankingScoreOutput* TLWLD::RankingScoreOutputCollection::GetOutput(tl_size index) {
  TLScopedLock lock(lock_);
  // Points into the vector, so it holds only until the next AppendOutput or Clear; null when the
  // index is out of range.
  return index < outputs_.size() ? &outputs_[index] : nullptr;
}

