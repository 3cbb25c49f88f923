// Ranking score records. A row read from a leaderboard is a RankingScoreInput (the game
// reads it through TLWL::WLScoreInput, column by column with a cursor); the rows of one
// read travel in a RankingScoreInputCollection. A score to be written is filled by the
// game through TLWL::WLScoreOutput. Every column is a RankingScoreValue.
//
// Every record and every value takes its own lock for each operation; copying takes the
// source's lock and then the destination's, never both at once (values: destination
// first, then source).
#pragma once

#include "ApplicationLibrary/Wickerline2/source/WLTypes.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"

namespace TLWLD {

// One typed column value. Texts and bytes are owned copies on the middleware heap.
class RankingScoreValue {
 public:
  enum Kind : tl_int32 { kEmpty = 0, kInt32 = 1, kInt64 = 2, kDouble = 3, kText = 4, kBinary = 5 };

  RankingScoreValue() {}
  explicit RankingScoreValue(tl_int32 value);
  explicit RankingScoreValue(tl_int64 value);
  explicit RankingScoreValue(tl_float64 value);
  explicit RankingScoreValue(const TLString& text);
  // A copy of the bytes, 16-byte aligned; empty when the block could not be had.
  RankingScoreValue(const void* bytes, tl_uint32 count);
  RankingScoreValue(const RankingScoreValue& source);
  RankingScoreValue& operator=(const RankingScoreValue& source) { return Assign(source); }
  ~RankingScoreValue();
  RankingScoreValue& Assign(const RankingScoreValue& source);

  void Clear();
  void SetInt32(tl_int32 value);
  void SetInt64(tl_int64 value);
  void SetDouble(tl_float64 value);
  void SetText(const TLString& text);
  void SetBinary(const void* bytes, tl_uint32 count);

  Kind GetKind() const;
  // The value read as another kind: numbers convert (a double is floored), a text is
  // parsed from its first 16 characters, bytes and empty values read 0.
  tl_int32 ReadInt32() const;
  tl_int64 ReadInt64() const;
  tl_float64 ReadDouble() const;
  // "%d", "%lld" or "%lf" of a number, a copy of a text; empty for bytes or nothing.
  TLString ReadText() const;
  // The value's size as bytes (4, 8, 2 per text unit, the bytes; 0 when empty); with a
  // buffer and a capacity, copies at most the capacity and answers the bytes copied.
  tl_uint32 ReadBinary(void* buffer, tl_uint32 capacity) const;

 private:
  void ClearLocked();
  void SetBinaryLocked(const void* bytes, tl_uint32 count);

  Kind kind_ = kEmpty;
  tl_int64 integer_ = 0;
  tl_float64 real_ = 0;
  TLString text_;
  void* bytes_ = nullptr;
  tl_uint32 byteCount_ = 0;
  mutable LightMutex lock_;
};

// What a score input and a score output share: the player, the value paired with the
// player, the view name, the columns with their cursor and the extra text, behind the
// record's lock. Copying takes the source's fields under its lock, then stores them
// under this record's lock.
class RankingScoreRecord {
 protected:
  RankingScoreRecord();
  ~RankingScoreRecord();

  // Copies the fields; take() runs under the source's lock (for the caller's own fields
  // into temporaries), store() under this record's.
  template <class Take, class Store>
  void CopyRecord(const RankingScoreRecord& source, Take take, Store store);

  TLWL::WLRefHandle RecordPlayer() const;
  tl_int32 RecordUserValue() const;
  TLString RecordName() const;
  TLString RecordExtraText() const;
  void SetRecordPlayer(const TLWL::WLRefHandle& player);
  void SetRecordUserValue(tl_int32 value);
  void SetRecordName(const TLString& name);
  void SetRecordExtraText(const TLString& text);
  // Appends a copy; false when the list could not grow.
  bool AppendRecordValue(const RankingScoreValue& value);
  tl_size RecordValueCount() const;
  // The value at the cursor, copied; false at the end. Advances when asked.
  bool ValueAtCursor(RankingScoreValue* value, bool advance);

  TLWL::WLRefHandle player_;
  tl_int32 userValue_ = 0;
  TLString name_;
  TLWL::WLVector<RankingScoreValue> values_;
  tl_int32 cursor_ = 0;
  TLString extraText_;
  mutable LightMutex lock_;
};

template <class Take, class Store>
void RankingScoreRecord::CopyRecord(const RankingScoreRecord& source, Take take, Store store) {
  if (this == &source) return;
  TLWL::WLRefHandle player;
  tl_int32 userValue = 0;
  TLString name;
  TLWL::WLVector<RankingScoreValue> values;
  tl_int32 cursor = 0;
  TLString extraText;
  {
    TLScopedLock lock(source.lock_);
    player = source.player_;
    userValue = source.userValue_;
    name = source.name_;
    if (!TLKR::TLAllocationTransaction::Run([&] { values = source.values_; })) values.clear();
    cursor = source.cursor_;
    extraText = source.extraText_;
    take();
  }
  TLScopedLock lock(lock_);
  player_ = player;
  userValue_ = userValue;
  name_ = name;
  values_.swap(values);
  cursor_ = cursor;
  extraText_ = extraText;
  store();
}

}  // namespace TLWLD

namespace TLWL {

// One ranking row as the game reads it: the player, the value paired with the player, the
// name of the view the row was read for, its ranks, and the columns read through a
// cursor. Each read answers false past the last column and otherwise stores the column at
// the cursor and advances.
class WLScoreInput {
 public:
  virtual ~WLScoreInput() {}
  virtual WLRefHandle GetPlayer() = 0;
  virtual tl_int32 GetUserValue() = 0;
  virtual TLString GetName() = 0;
  virtual bool HasRank() = 0;
  virtual tl_int32 GetRank() = 0;
  virtual tl_int32 GetSecondaryRank() = 0;
  virtual bool IsAtEnd() = 0;
  // Without a buffer only the size of the next column is reported and the cursor stays.
  virtual bool ReadBinary(void* buffer, tl_uint32 capacity, tl_uint32* size) = 0;
  virtual bool ReadString(TLString* text) = 0;
  virtual bool ReadDouble(tl_float64* value) = 0;
  virtual bool ReadInt64(tl_int64* value) = 0;
  virtual bool ReadInt32(tl_int32* value) = 0;
  virtual void Rewind() = 0;
  // Moves the cursor: below 0 it stops at 0 (false), past the last column at the column
  // count (true); otherwise false.
  virtual bool Skip(tl_int32 count) = 0;
  virtual void GetExtraText(TLString* text) = 0;
};

// One score to be written, filled by the game column by column in the board's order.
// Each Add answers false when the value could not be appended.
class WLScoreOutput {
 public:
  virtual ~WLScoreOutput() {}
  virtual WLRefHandle GetPlayer() = 0;
  virtual tl_int32 GetUserValue() = 0;
  virtual TLString GetName() = 0;
  virtual bool AddBinary(const void* bytes, tl_uint32 count) = 0;
  virtual bool AddString(const TLString& text) = 0;
  virtual bool AddDouble(tl_float64 value) = 0;
  virtual bool AddInt32(tl_int32 value) = 0;
  virtual bool AddInt64(tl_int64 value) = 0;
  virtual void SetExtraText(const TLString& text) = 0;
};

}  // namespace TLWL

namespace TLWLD {

class RankingScoreInput : public TLWL::WLScoreInput, private RankingScoreRecord {
 public:
  RankingScoreInput();
  RankingScoreInput(const RankingScoreInput& source);
  RankingScoreInput& operator=(const RankingScoreInput& source) { return Assign(source); }
  ~RankingScoreInput() override;
  RankingScoreInput& Assign(const RankingScoreInput& source);

  TLWL::WLRefHandle GetPlayer() override;
  tl_int32 GetUserValue() override;
  TLString GetName() override;
  bool HasRank() override;
  tl_int32 GetRank() override;
  tl_int32 GetSecondaryRank() override;
  bool IsAtEnd() override;
  bool ReadBinary(void* buffer, tl_uint32 capacity, tl_uint32* size) override;
  bool ReadString(TLString* text) override;
  bool ReadDouble(tl_float64* value) override;
  bool ReadInt64(tl_int64* value) override;
  bool ReadInt32(tl_int32* value) override;
  void Rewind() override;
  bool Skip(tl_int32 count) override;
  void GetExtraText(TLString* text) override;

  void SetPlayer(const TLWL::WLRefHandle& player);
  void SetUserValue(tl_int32 value);
  // Copies the text with its encoding.
  void SetName(const TLString& name);
  void SetRanks(tl_int32 rank, tl_int32 second);
  // Appends a copy; false when the list could not grow.
  bool AppendValue(const RankingScoreValue& value);
  tl_size GetValueCount();

 private:
  tl_int32 rank_ = 0;
  tl_int32 secondRank_ = 0;
};

// The rows of one ranking read, with the view name and the leaderboard's total row count.
class RankingScoreInputCollection {
 public:
  RankingScoreInputCollection();
  RankingScoreInputCollection(const RankingScoreInputCollection& source);
  RankingScoreInputCollection& operator=(const RankingScoreInputCollection&) = delete;
  virtual ~RankingScoreInputCollection() {}

  void SetName(const TLString& name);
  // The collection's name when it has one, else the first row's, else an empty text.
  TLString GetName();
  void SetTotal(tl_int32 total);
  tl_int32 GetTotal();
  // Appends a copy; false when the list could not grow.
  bool AppendInput(const RankingScoreInput& input);
  void Clear();
  tl_size GetCount();
  // The row at the index (null past the end); valid while the collection is unchanged.
  RankingScoreInput* GetInput(tl_size index);

 private:
  TLWL::WLVector<RankingScoreInput> inputs_;
  mutable LightMutex lock_;
  TLString name_;
  tl_int32 total_ = 0;
};

}  // namespace TLWLD

namespace TLWLD {

// One score to be written: the player, the value paired with the player, the view name,
// the columns the game appended (in order) and a read cursor over them.
class RankingScoreOutput : public TLWL::WLScoreOutput, private RankingScoreRecord {
 public:
  RankingScoreOutput();
  RankingScoreOutput(const RankingScoreOutput& source);
  RankingScoreOutput& operator=(const RankingScoreOutput& source) { return Assign(source); }
  ~RankingScoreOutput() override;
  RankingScoreOutput& Assign(const RankingScoreOutput& source);

  TLWL::WLRefHandle GetPlayer() override;
  tl_int32 GetUserValue() override;
  TLString GetName() override;
  bool AddBinary(const void* bytes, tl_uint32 count) override;
  bool AddString(const TLString& text) override;
  bool AddDouble(tl_float64 value) override;
  bool AddInt32(tl_int32 value) override;
  bool AddInt64(tl_int64 value) override;
  void SetExtraText(const TLString& text) override;

  void SetPlayer(const TLWL::WLRefHandle& player);
  void SetUserValue(tl_int32 value);
  // Copies the text with its encoding.
  void SetName(const TLString& name);
  // Copies the value at the read cursor and advances; false past the last column.
  bool ReadNextValue(RankingScoreValue* value);
  void ResetCursor();
  tl_size GetValueCount();
  TLString GetExtraText();

};

// The scores of one write, in the order of the players.
class RankingScoreOutputCollection {
 public:
  RankingScoreOutputCollection() {}
  RankingScoreOutputCollection(const RankingScoreOutputCollection&) = delete;
  RankingScoreOutputCollection& operator=(const RankingScoreOutputCollection&) = delete;
  virtual ~RankingScoreOutputCollection() {}

  // Appends a copy; false when the list could not grow.
  bool AppendOutput(const RankingScoreOutput& output);
  void Clear();
  tl_size GetCount();
  // The score at the index (null past the end); valid while the collection is unchanged.
  RankingScoreOutput* GetOutput(tl_size index);

 private:
  TLWL::WLVector<RankingScoreOutput> outputs_;
  mutable LightMutex lock_;
};

}  // namespace TLWLD
