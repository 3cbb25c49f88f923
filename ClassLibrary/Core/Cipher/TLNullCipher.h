// The pass-through cipher ("Null", "NullCipher") and the "Serial" key generator.
#pragma once

#include "ClassLibrary/Core/Cipher/TLCipher.h"

namespace TLCR {

namespace Null {

// Bytes pass through unchanged. None keeps a status of its own: GetLastError is the
// attached stream's, or -1 when none is attached.
class NullEncryptionStream : public TLEncryptionStream {
 public:
  explicit NullEncryptionStream(TLKR::TLAllocator* heap) : heap_(heap) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return target_ ? target_->GetLastError() : -1; }
  tl_int32 Write(const void* buffer, tl_int32 count) override;
  // The target's own figure holds for the caller too, because one byte written here is one byte
  // written there.
  tl_uint32 GetWritableSize() override { return target_ ? target_->GetWritableSize() : 0; }
  void Close() override;
  void Flush() override;
  // A target closed from outside makes this false and stops Write, yet it stays attached: Close
  // must still run before another Open.
  bool IsOpen() override { return target_ && target_->IsOpen(); }
  bool Open(TLIO::TLOutputStream* target) override;
  tl_uint32 GetTotal() override { return total_; }

 private:
  TLKR::TLAllocator* heap_;
  // Borrowed, never deleted here. Null means detached, the state Open requires.
  TLIO::TLOutputStream* target_ = nullptr;
  // Set to 0 by Open and left alone by Close, so it can still be read after closing. It is 32 bits
  // wide and wraps past 4294967295.
  tl_uint32 total_ = 0;
};

// Read tests closed_ as well as source_; the other calls look at source_ alone and answer 0 or
// false when nothing is attached.
class NullDecryptionStream : public TLDecryptionStream {
 public:
  explicit NullDecryptionStream(TLKR::TLAllocator* heap) : heap_(heap) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return source_ ? source_->GetLastError() : -1; }
  tl_int32 Read(void* buffer, tl_int32 count) override;
  bool IsReadable() override { return source_ && source_->IsReadable(); }
  tl_uint32 GetRemaining() override { return source_ ? source_->GetRemaining() : 0; }
  tl_int64 Skip(tl_int64 count) override { return source_ ? source_->Skip(count) : 0; }
  void Close() override;
  bool IsOpen() override { return source_ && source_->IsOpen(); }
  bool Open(TLIO::TLInputStream* source) override;

 private:
  // True from construction to the first successful Open and again after Close.
  bool closed_ = true;
  TLKR::TLAllocator* heap_;
  TLIO::TLInputStream* source_ = nullptr;
};

// Everything goes to the seekable source unchanged, asynchronous reads included.
class NullSeekableDecryptionStream : public TLSeekableDecryptionStream {
 public:
  explicit NullSeekableDecryptionStream(TLKR::TLAllocator* heap) : heap_(heap) {}
  void SetLastError(tl_int32) override {}
  tl_int32 GetLastError() override { return source_ ? source_->GetLastError() : -1; }
  // The pointer alone decides whether the stream is attached. A null buffer or a count of 0 is
  // left for the source to judge.
  tl_int32 Read(void* buffer, tl_int32 count) override { return source_ ? source_->Read(buffer, count) : -1; }
  bool IsReadable() override { return source_ && source_->IsReadable(); }
  tl_uint32 GetRemaining() override { return source_ ? source_->GetRemaining() : 0; }
  tl_int64 Skip(tl_int64 count) override { return source_ ? source_->Skip(count) : 0; }
  // Detaches only: the source stays open for its owner, and this stream can be opened again.
  void Close() override { source_ = nullptr; }
  bool IsOpen() override { return source_ && source_->IsOpen(); }
  // With no source the answer is 1, which every address meets and which stays usable as a divisor,
  // unlike 0.
  tl_uint32 GetBufferAlignment() override { return source_ ? source_->GetBufferAlignment() : 1; }
  tl_uint32 GetSizeAlignment() override { return source_ ? source_->GetSizeAlignment() : 1; }
  bool GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) override {
    // When detached, both outputs are left as the caller set them.
    return source_ && source_->GetAsyncResult(outstanding, transferred);
  }
  bool ReadAsync(void* buffer, tl_int32 count) override { return source_ && source_->ReadAsync(buffer, count); }
  bool Seek(tl_int64 offset, tl_int32 origin) override { return source_ && source_->Seek(offset, origin); }
  // 0 is also a real position, so only IsOpen tells a detached stream from one at its start.
  tl_int64 Tell() override { return source_ ? source_->Tell() : 0; }
  // Detached counts as ended, so a loop that runs until the end stops.
  bool IsEof() override { return !source_ || source_->IsEof(); }
  bool Open(TLIO::TLSeekableInputStream* source) override;

 private:
  TLKR::TLAllocator* heap_;
  TLIO::TLSeekableInputStream* source_ = nullptr;
};

}  // namespace Null

// Holds no state, so one object can serve every caller. Products come only from a block with the
// magic and kind 0, together with a key and a heap.
class TLNullCipherSPI : public TLCipherSPI {
 public:
  TLEncryptionStream* CreateEncryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                             TLKR::TLAllocator* heap) override;
  TLEncrypter* CreateEncrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) override;
  TLDecryptionStream* CreateDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                             TLKR::TLAllocator* heap) override;
  TLSeekableDecryptionStream* CreateSeekableDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                             TLKR::TLAllocator* heap) override;
  TLDecrypter* CreateDecrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) override;
  TLCipherParameter* CreateParameters(const char* name, TLKR::TLAllocator* heap) override;
};

// The address is the same on each call, which lets a repeated registration be recognised.
TLNullCipherSPI* GetNullCipherSPI();

// A key that holds a heap copy of the given bytes. When the copy cannot be made the key
// has no data and a size of 0.
class TLSerialCipherKey : public TLCipherKey {
 public:
  // Checks neither pointer: the bytes must be readable for the whole size and the heap must not be
  // null. The key generator tests both before it gets here.
  TLSerialCipherKey(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap);
  ~TLSerialCipherKey() override;
  // Valid while the key lives.
  const void* GetData() override { return data_; }
  tl_uint32 GetSize() override { return size_; }

 private:
  // Owned: taken from the constructor's heap and released by the destructor.
  tl_uint8* data_ = nullptr;
  tl_uint32 size_ = 0;
};

// Two routes lead to the same kind of key: a block whose field at offset 12 is 0, or the exact
// name "Serial". Both refuse null bytes, a size of 0 and a null heap.
class TLSerialKeyGeneratorSPI : public TLKeyGeneratorSPI {
 public:
  TLCipherKey* CreateKey(const TLKeyParameter* block, const void* bytes, tl_uint32 size,
                         TLKR::TLAllocator* heap) override;
  TLCipherKey* CreateKeyByName(const char* name, const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap) override;
};

TLSerialKeyGeneratorSPI* GetSerialKeyGeneratorSPI();

}  // namespace TLCR
