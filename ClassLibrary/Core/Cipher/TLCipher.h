// The cipher framework: cipher providers make encryption and decryption streams and
// one-shot encrypters and decrypters for one family of ciphers; key-generator providers
// make keys from raw bytes. A process-wide registry lists both kinds; the functions of
// TLCR find a provider by name or by parameter block and let it build the product.
// Built in: the pass-through cipher ("Null", "NullCipher") and the key generator
// "Serial", whose keys are copies of the given bytes.
//
// Every product belongs to the caller, who destroys it through its virtual destructor
// and frees it to the heap that owns it (TLDelete).
#pragma once

#include "ClassLibrary/Core/Stream/TLStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLCR {

// Cipher parameter block, 32 bytes, numbers big-endian: "CIP\0", block size 32, the
// bytes 00 01 01 00, cipher kind, three parameters, 12 zero bytes.
struct TLCipherParameter {
  static constexpr tl_uint32 kSize = 32;
  void Init(tl_uint16 kind, tl_uint16 parameter2, tl_uint16 parameter3, tl_uint16 parameter4);
  bool HasMagic() const;
  tl_uint16 GetKind() const;
  tl_uint8 bytes[kSize];
};

// Key parameter block, 16 bytes: "CKP\0" and 12 zero bytes; key generators look only
// at the big-endian 16-bit field at offset 12.
struct TLKeyParameter {
  static constexpr tl_uint32 kSize = 16;
  void Init();
  tl_uint16 GetKind() const;
  tl_uint8 bytes[kSize];
};

class TLCipherKey {
 public:
  virtual ~TLCipherKey() {}
  virtual const void* GetData() = 0;
  virtual tl_uint32 GetSize() = 0;
};

// One-shot results: 0; -65529 for a missing buffer; -65536 when the stream does not
// open on the buffer or fails during the transfer (a destination too small, a stream
// that reports a status).
enum : tl_int32 {
  kTLCRSuccess = 0,
  kTLCRStreamFailed = -65536,
  kTLCRNullArgument = -65529,
};

class TLEncryptionStream : public TLIO::TLPseudoAsyncOutputStream {
 public:
  virtual bool Open(TLIO::TLOutputStream* target) = 0;
  // Bytes handed to the stream since it was opened.
  virtual tl_uint32 GetTotal() = 0;
};

class TLDecryptionStream : public TLIO::TLPseudoAsyncInputStream {
 public:
  virtual bool Open(TLIO::TLInputStream* source) = 0;
};

class TLSeekableDecryptionStream : public TLIO::TLSeekableInputStream {
 public:
  virtual bool Open(TLIO::TLSeekableInputStream* source) = 0;
};

class TLEncrypter {
 public:
  virtual ~TLEncrypter() {}
  virtual tl_int32 Encrypt(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) = 0;
  virtual tl_uint32 GetTotal() = 0;
};

class TLDecrypter {
 public:
  virtual ~TLDecrypter() {}
  virtual tl_int32 Decrypt(void* destination, tl_uint32 size, const void* source, tl_uint32 sourceSize) = 0;
};

// Own their stream and destroy it through the heap that owns it.
class TLDefaultEncrypter : public TLEncrypter {
 public:
  explicit TLDefaultEncrypter(TLEncryptionStream* stream) : stream_(stream) {}
  ~TLDefaultEncrypter() override;
  tl_int32 Encrypt(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) override;
  tl_uint32 GetTotal() override { return stream_->GetTotal(); }

 private:
  TLEncryptionStream* stream_;
};

class TLDefaultDecrypter : public TLDecrypter {
 public:
  explicit TLDefaultDecrypter(TLDecryptionStream* stream) : stream_(stream) {}
  ~TLDefaultDecrypter() override;
  tl_int32 Decrypt(void* destination, tl_uint32 size, const void* source, tl_uint32 sourceSize) override;

 private:
  TLDecryptionStream* stream_;
};

class TLCipherSPI {
 public:
  virtual ~TLCipherSPI() {}
  virtual TLEncryptionStream* CreateEncryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                     TLKR::TLAllocator* heap) = 0;
  virtual TLEncrypter* CreateEncrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) = 0;
  virtual TLDecryptionStream* CreateDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                     TLKR::TLAllocator* heap) = 0;
  virtual TLSeekableDecryptionStream* CreateSeekableDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                                     TLKR::TLAllocator* heap) = 0;
  virtual TLDecrypter* CreateDecrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) = 0;
  // A new parameter block (from the heap) for a name this provider knows, else null.
  virtual TLCipherParameter* CreateParameters(const char* name, TLKR::TLAllocator* heap) = 0;
};

class TLKeyGeneratorSPI {
 public:
  virtual ~TLKeyGeneratorSPI() {}
  virtual TLCipherKey* CreateKey(const TLKeyParameter* block, const void* bytes, tl_uint32 size,
                                 TLKR::TLAllocator* heap) = 0;
  virtual TLCipherKey* CreateKeyByName(const char* name, const void* bytes, tl_uint32 size,
                                       TLKR::TLAllocator* heap) = 0;
};

// Two ordered lists of providers it does not own, on the system heap.
class TLCipherRegistry {
 public:
  TLCipherRegistry();
  bool RegisterKeyGenerator(TLKeyGeneratorSPI* spi);
  bool RegisterCipher(TLCipherSPI* spi);
  void UnregisterKeyGenerator(TLKeyGeneratorSPI* spi);
  void UnregisterCipher(TLCipherSPI* spi);
  const TLUT::TLVector<TLKeyGeneratorSPI*>& GetKeyGenerators() const { return keyGenerators_; }
  const TLUT::TLVector<TLCipherSPI*>& GetCiphers() const { return ciphers_; }

 private:
  TLUT::TLVector<TLKeyGeneratorSPI*> keyGenerators_;
  TLUT::TLVector<TLCipherSPI*> ciphers_;
};

TLCipherRegistry* GetCipherRegistry();

TLCipherKey* CreateKeyByName(const char* name, const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap = nullptr);
TLCipherKey* CreateKeyByName(const tl_wchar* name, const void* bytes, tl_uint32 size,
                             TLKR::TLAllocator* heap = nullptr);
TLCipherKey* CreateKey(const TLKeyParameter* block, const void* bytes, tl_uint32 size,
                       TLKR::TLAllocator* heap = nullptr);
bool RegisterKeyGenerator(TLKeyGeneratorSPI* spi);
bool RegisterCipher(TLCipherSPI* spi);
void UnregisterKeyGenerator(TLKeyGeneratorSPI* spi);
void UnregisterCipher(TLCipherSPI* spi);

// By parameter block: a null heap means the default heap.
TLEncryptionStream* CreateEncryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                           TLKR::TLAllocator* heap = nullptr);
TLEncrypter* CreateEncrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap = nullptr);
TLDecryptionStream* CreateDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                           TLKR::TLAllocator* heap = nullptr);
TLSeekableDecryptionStream* CreateSeekableDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                           TLKR::TLAllocator* heap = nullptr);
TLDecrypter* CreateDecrypter(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap = nullptr);

// By name: the heap is passed on as it is (the built-in providers make nothing without
// one).
TLEncryptionStream* CreateEncryptionStreamByName(const char* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLEncryptionStream* CreateEncryptionStreamByName(const tl_wchar* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLEncrypter* CreateEncrypterByName(const char* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLEncrypter* CreateEncrypterByName(const tl_wchar* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLDecryptionStream* CreateDecryptionStreamByName(const char* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLDecryptionStream* CreateDecryptionStreamByName(const tl_wchar* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLSeekableDecryptionStream* CreateSeekableDecryptionStreamByName(const char* name, TLCipherKey* key,
                                                                 TLKR::TLAllocator* heap);
TLSeekableDecryptionStream* CreateSeekableDecryptionStreamByName(const tl_wchar* name, TLCipherKey* key,
                                                                 TLKR::TLAllocator* heap);
TLDecrypter* CreateDecrypterByName(const char* name, TLCipherKey* key, TLKR::TLAllocator* heap);
TLDecrypter* CreateDecrypterByName(const tl_wchar* name, TLCipherKey* key, TLKR::TLAllocator* heap);

}  // namespace TLCR
