// Typed readers and writers over byte streams: fixed-width integers, floats,
// characters, character runs and text lines, in the machine's byte order
// (little-endian) or, for the endian forms, in a chosen one (1 little-endian, any
// other value big-endian). The character writer converts wide text into a text
// encoding. No reader or writer owns its stream; Close closes the stream.
#pragma once

#include "ClassLibrary/Core/Stream/TLStream.h"

namespace TLIO {

// Turns typed calls into byte transfers on a borrowed stream. A multi-byte read passes through
// Typed to ReadValueBytes, and a multi-byte write through WriteValue, so the endian classes change
// the byte order by overriding one hook on each side; single bytes and raw runs go around it. A
// reader remembers a failed typed read in error_, which then makes its line reads return -1.
// Writers keep no error state and report through their return values. Readers or writers built on
// the same stream share its position.
class TLReader {
 public:
  virtual ~TLReader() {}
  // Line reads: up to count characters (count - 1 and a NUL when terminate is set)
  // until the delimiter, which is consumed and not stored; -1 once a read failed.
  virtual tl_int32 ReadLineA(char* buffer, tl_int32 count, char delimiter, bool terminate) = 0;
  virtual tl_int32 ReadLineASet(char* buffer, tl_int32 count, const char* delimiters, bool terminate) = 0;
  virtual tl_int32 ReadLineW(tl_wchar* buffer, tl_int32 count, tl_wchar delimiter, bool terminate) = 0;
  virtual tl_int32 ReadLineWSet(tl_wchar* buffer, tl_int32 count, const tl_wchar* delimiters, bool terminate) = 0;
  virtual tl_int32 ReadBytes(void* buffer, tl_int32 count) = 0;
  virtual tl_int8 ReadInt8() = 0;
  virtual tl_int16 ReadInt16() = 0;
  virtual tl_int32 ReadInt32() = 0;
  virtual tl_int64 ReadInt64() = 0;
  virtual tl_uint8 ReadUInt8() = 0;
  virtual tl_uint16 ReadUInt16() = 0;
  virtual tl_uint32 ReadUInt32() = 0;
  virtual tl_uint64 ReadUInt64() = 0;
  virtual tl_float32 ReadFloat32() = 0;
  virtual tl_float64 ReadFloat64() = 0;
  virtual char ReadChar() = 0;
  virtual tl_wchar ReadWChar() = 0;
  virtual bool IsGood() = 0;
  virtual tl_uint32 GetRemaining() = 0;
  virtual tl_int64 Skip(tl_uint32 count) = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;
};

class TLInputStreamReader : public TLReader {
 public:
  explicit TLInputStreamReader(TLInputStream* stream) : stream_(stream) {}
  // Takes over the stream but not the error state: the copy starts with error_ false. Being
  // explicit, it rules out passing a reader by value.
  explicit TLInputStreamReader(const TLInputStreamReader& other) : TLReader(), stream_(other.stream_) {}

  tl_int32 ReadLineA(char* buffer, tl_int32 count, char delimiter, bool terminate) override;
  tl_int32 ReadLineASet(char* buffer, tl_int32 count, const char* delimiters, bool terminate) override;
  tl_int32 ReadLineW(tl_wchar* buffer, tl_int32 count, tl_wchar delimiter, bool terminate) override;
  tl_int32 ReadLineWSet(tl_wchar* buffer, tl_int32 count, const tl_wchar* delimiters, bool terminate) override;
  // A failure here shows in the result alone; error_ is set by the typed reads, not by this call.
  tl_int32 ReadBytes(void* buffer, tl_int32 count) override { return stream_->Read(buffer, count); }
  tl_int8 ReadInt8() override { return Typed<tl_int8>(); }
  tl_int16 ReadInt16() override { return Typed<tl_int16>(); }
  tl_int32 ReadInt32() override { return Typed<tl_int32>(); }
  tl_int64 ReadInt64() override { return Typed<tl_int64>(); }
  tl_uint8 ReadUInt8() override { return Typed<tl_uint8>(); }
  tl_uint16 ReadUInt16() override { return Typed<tl_uint16>(); }
  tl_uint32 ReadUInt32() override { return Typed<tl_uint32>(); }
  tl_uint64 ReadUInt64() override { return Typed<tl_uint64>(); }
  tl_float32 ReadFloat32() override { return Typed<tl_float32>(); }
  tl_float64 ReadFloat64() override { return Typed<tl_float64>(); }
  char ReadChar() override { return Typed<char>(); }
  tl_wchar ReadWChar() override { return Typed<tl_wchar>(); }
  // Can be false after a successful read: a stream that counts its remaining bytes stops being
  // readable once the last value is taken. HasError tells whether a typed read failed.
  bool IsGood() override { return !error_ && stream_->IsReadable(); }
  tl_uint32 GetRemaining() override { return stream_->GetRemaining(); }
  // The unsigned count is widened before the call, so even 0xFFFFFFFF stays a forward move.
  tl_int64 Skip(tl_uint32 count) override { return stream_->Skip(static_cast<tl_int64>(count)); }
  void Close() override { stream_->Close(); }
  bool IsOpen() override { return stream_->IsOpen(); }

  bool HasError() const { return error_; }
  TLInputStream* GetStream() const { return stream_; }

 protected:
  // The bytes of one multi-byte value (the endian reader reorders them).
  virtual tl_int32 ReadValueBytes(void* buffer, tl_int32 count) { return ReadBytes(buffer, count); }
  // The value starts zeroed, so a read that fails without delivering bytes yields 0, which looks
  // like a real 0 until HasError is asked. Only a negative count sets error_; a short read does
  // not. One-byte types have no order and skip the hook. T must be a plain type whose bytes can be
  // overwritten.
  template <class T>
  T Typed() {
    T value{};
    const tl_int32 n = sizeof(T) == 1 ? ReadBytes(&value, 1) : ReadValueBytes(&value, sizeof(T));
    if (n < 0) error_ = true;
    return value;
  }
  // Defined in the .cpp file, so calls must come from there; a use in another source file would
  // not link. testGoodFirst ends the line on a stream that is no longer good before the character
  // is tested or stored, instead of after.
  template <class C, class IsDelimiter>
  tl_int32 ReadLine(C* buffer, tl_int32 count, IsDelimiter isDelimiter, bool terminate, bool testGoodFirst);

  // Used without a null check and not owned: it must be valid and outlive the reader.
  TLInputStream* stream_;
  // Once set it stays set, as nothing in the class clears it; a new reader on the stream starts
  // afresh.
  bool error_ = false;
};

class TLEndianInputStreamReader : public TLInputStreamReader {
 public:
  TLEndianInputStreamReader(TLInputStream* stream, tl_int32 byteOrder)
      : TLInputStreamReader(stream), byteOrder_(byteOrder) {}
  // Goes on from where the other reader's stream stands, with the error state clear.
  TLEndianInputStreamReader(const TLInputStreamReader& other, tl_int32 byteOrder)
      : TLInputStreamReader(other), byteOrder_(byteOrder) {}

  tl_int32 ReadLineW(tl_wchar* buffer, tl_int32 count, tl_wchar delimiter, bool terminate) override;
  tl_int32 ReadLineWSet(tl_wchar* buffer, tl_int32 count, const tl_wchar* delimiters, bool terminate) override;
  // Holds from the next value on. Nothing is read ahead, so the order can change in mid-stream,
  // for instance after a header field has named it.
  void SetByteOrder(tl_int32 byteOrder) { byteOrder_ = byteOrder; }
  tl_int32 GetByteOrder() const { return byteOrder_; }
  // The byte-order-aware read of one value: reversed unless the order is 1.
  tl_int32 ReadOrdered(void* buffer, tl_int32 count);

 protected:
  tl_int32 ReadValueBytes(void* buffer, tl_int32 count) override { return ReadOrdered(buffer, count); }

 private:
  tl_int32 byteOrder_;
};

// The typed calls return what WriteBytes or WriteValue returns, a count in bytes. A derived class
// must supply WriteBytes, and every default write here ends in it unless WriteValue is overridden.
class TLWriter {
 public:
  virtual ~TLWriter() {}
  virtual tl_int32 WriteBool(bool value) { return WriteValue(&value, 1); }
  virtual tl_int32 WriteWChar(tl_wchar value) { return WriteValue(&value, 2); }
  virtual tl_int32 WriteChar(char value) { return WriteBytes(&value, 1); }
  virtual tl_int32 WriteFloat64(tl_float64 value) { return WriteValue(&value, 8); }
  virtual tl_int32 WriteFloat32(tl_float32 value) { return WriteValue(&value, 4); }
  virtual tl_int32 WriteUInt64(tl_uint64 value) { return WriteValue(&value, 8); }
  virtual tl_int32 WriteUInt32(tl_uint32 value) { return WriteValue(&value, 4); }
  virtual tl_int32 WriteUInt16(tl_uint16 value) { return WriteValue(&value, 2); }
  virtual tl_int32 WriteUInt8(tl_uint8 value) { return WriteBytes(&value, 1); }
  virtual tl_int32 WriteInt64(tl_int64 value) { return WriteValue(&value, 8); }
  virtual tl_int32 WriteInt32(tl_int32 value) { return WriteValue(&value, 4); }
  virtual tl_int32 WriteInt16(tl_int16 value) { return WriteValue(&value, 2); }
  virtual tl_int32 WriteInt8(tl_int8 value) { return WriteBytes(&value, 1); }
  virtual tl_int32 WriteChars(const char* text, tl_int32 count) { return WriteBytes(text, count); }
  // Takes code units but returns bytes: 5 units pass 10. A count above 1073741823 would overflow
  // the doubling.
  virtual tl_int32 WriteWChars(const tl_wchar* text, tl_int32 count) { return WriteBytes(text, count * 2); }
  virtual tl_int32 WriteCString(const char* text);
  // Writes no terminator. It goes through WriteWChars, so byte order or encoding applies as for a
  // counted run.
  virtual tl_int32 WriteWString(const tl_wchar* text);
  virtual tl_int32 WriteBytes(const void* bytes, tl_int32 count) = 0;
  // n zero bytes; returns n whatever was written.
  virtual tl_int32 WriteZeros(tl_int32 count);
  virtual void Flush() = 0;
  virtual void Close() = 0;
  virtual bool IsOpen() = 0;

 protected:
  // The bytes of one multi-byte value (the endian writer reorders them).
  virtual tl_int32 WriteValue(const void* bytes, tl_int32 count) { return WriteBytes(bytes, count); }
  tl_int32 WriteZerosInChunks(tl_int32 count, tl_int32 chunk);
};

class TLOutputStreamWriter : public TLWriter {
 public:
  explicit TLOutputStreamWriter(TLOutputStream* stream) : stream_(stream) {}
  explicit TLOutputStreamWriter(const TLOutputStreamWriter& other) : TLWriter(), stream_(other.stream_) {}

  tl_int32 WriteBytes(const void* bytes, tl_int32 count) override { return stream_->Write(bytes, count); }
  // Smaller pieces than the base class uses: 300 zeros go out as 128, 128 and 44.
  tl_int32 WriteZeros(tl_int32 count) override { return WriteZerosInChunks(count, 128); }
  void Flush() override { stream_->Flush(); }
  void Close() override { stream_->Close(); }
  bool IsOpen() override { return stream_->IsOpen(); }
  TLOutputStream* GetStream() const { return stream_; }

 protected:
  TLOutputStream* stream_;
};

class TLEndianOutputStreamWriter : public TLOutputStreamWriter {
 public:
  TLEndianOutputStreamWriter(TLOutputStream* stream, tl_int32 byteOrder)
      : TLOutputStreamWriter(stream), byteOrder_(byteOrder) {}
  TLEndianOutputStreamWriter(const TLOutputStreamWriter& other, tl_int32 byteOrder)
      : TLOutputStreamWriter(other), byteOrder_(byteOrder) {}

  // Needed because the base version hands the whole run to WriteBytes, which does not reorder.
  tl_int32 WriteWChars(const tl_wchar* text, tl_int32 count) override;
  // The bytes last first, one at a time, stopping at the first the stream refuses
  // (unchanged with byte order 1); the bytes written.
  tl_int32 WriteReversed(const void* bytes, tl_int32 count);
  void SetByteOrder(tl_int32 byteOrder) { byteOrder_ = byteOrder; }
  tl_int32 GetByteOrder() const { return byteOrder_; }

 protected:
  tl_int32 WriteValue(const void* bytes, tl_int32 count) override { return WriteReversed(bytes, count); }

 private:
  tl_int32 byteOrder_;
};

// Since the override sits at WriteBytes, where all writes arrive, numbers and narrow text are
// taken for UTF-16 units as well: with another encoding, WriteInt32 sends its four bytes through
// the conversion as two units. Wide text is the input that fits.
class TLCharacterOutputStreamWriter : public TLOutputStreamWriter {
 public:
  TLCharacterOutputStreamWriter(TLOutputStream* stream, tl_uint8 encoding)
      : TLOutputStreamWriter(stream), encoding_(encoding) {}
  TLCharacterOutputStreamWriter(const TLOutputStreamWriter& other, tl_uint8 encoding)
      : TLOutputStreamWriter(other), encoding_(encoding) {}

  // The bytes are UTF-16 code units, converted into the encoding (unchanged for UTF-16).
  tl_int32 WriteBytes(const void* bytes, tl_int32 count) override;
  // Applies from the next write; no partial text is held between calls.
  void SetEncoding(tl_uint8 encoding) { encoding_ = encoding; }
  tl_uint8 GetEncoding() const { return encoding_; }

 private:
  tl_uint8 encoding_;
};

}  // namespace TLIO
