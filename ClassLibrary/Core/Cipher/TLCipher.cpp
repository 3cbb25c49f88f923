#include "ClassLibrary/Core/Cipher/TLCipher.h"

#include <atomic>
#include <cstring>
#include <new>

#include "ClassLibrary/Core/Cipher/TLNullCipher.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"

namespace TLCR {

namespace {

void StoreBE16(tl_uint8* p, tl_uint16 v) {
  p[0] = static_cast<tl_uint8>(v >> 8);
  p[1] = static_cast<tl_uint8>(v);
}
tl_uint16 LoadBE16(const tl_uint8* p) { return static_cast<tl_uint16>((p[0] << 8) | p[1]); }

TLKR::TLAllocator* OrDefault(TLKR::TLAllocator* heap) { return heap ? heap : TLGetDefaultHeap(); }

template <class T>
bool Append(TLUT::TLVector<T*>& list, T* spi) {
  if (!spi) return false;
  for (T* listed : list) {
    if (listed == spi) return false;
  }
  list.push_back(spi);
  return true;
}

template <class T>
void Remove(TLUT::TLVector<T*>& list, T* spi) {
  for (tl_size i = 0; i < list.size(); ++i) {
    if (list[i] == spi) {
      list.erase(list.begin() + static_cast<tl_int64>(i));
      return;
    }
  }
}

}  // namespace

// ---- parameter blocks ----

void TLCipherParameter::Init(tl_uint16 kind, tl_uint16 parameter2, tl_uint16 parameter3, tl_uint16 parameter4) {
  std::memset(bytes, 0, sizeof bytes);
  std::memcpy(bytes, "CIP\0", 4);
  bytes[7] = kSize;
  bytes[9] = 0x01;
  bytes[10] = 0x01;
  StoreBE16(bytes + 12, kind);
  StoreBE16(bytes + 14, parameter2);
  StoreBE16(bytes + 16, parameter3);
  StoreBE16(bytes + 18, parameter4);
}

bool TLCipherParameter::HasMagic() const { return std::memcmp(bytes, "CIP\0", 4) == 0; }

tl_uint16 TLCipherParameter::GetKind() const { return LoadBE16(bytes + 12); }

void TLKeyParameter::Init() {
  std::memset(bytes, 0, sizeof bytes);
  std::memcpy(bytes, "CKP\0", 4);
}

tl_uint16 TLKeyParameter::GetKind() const { return LoadBE16(bytes + 12); }

// ---- one-shot encrypter and decrypter ----

TLDefaultEncrypter::~TLDefaultEncrypter() { TLDelete(stream_); }

tl_int32 TLDefaultEncrypter::Encrypt(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) {
  if (!destination || !source) return kTLCRNullArgument;
  TLIO::TLMemoryOutputStream target(destination, capacity);
  if (!stream_->Open(&target)) return kTLCRStreamFailed;
  const tl_int32 written = size ? stream_->Write(source, static_cast<tl_int32>(size)) : 0;
  // A destination too small takes fewer bytes and reports it.
  const tl_int32 status = stream_->GetLastError();
  stream_->Close();
  if (written != static_cast<tl_int32>(size) || status != 0) return kTLCRStreamFailed;
  return kTLCRSuccess;
}

TLDefaultDecrypter::~TLDefaultDecrypter() { TLDelete(stream_); }

tl_int32 TLDefaultDecrypter::Decrypt(void* destination, tl_uint32 size, const void* source, tl_uint32 sourceSize) {
  if (!destination || !source) return kTLCRNullArgument;
  TLIO::TLMemoryInputStream input(source, sourceSize);
  if (!stream_->Open(&input)) return kTLCRStreamFailed;
  const tl_int32 got = stream_->Read(destination, static_cast<tl_int32>(size));
  bool fits = true;
  if (got == static_cast<tl_int32>(size)) {
    // A full destination: nothing may be left behind.
    tl_uint8 probe;
    fits = stream_->Read(&probe, 1) <= 0;
  }
  const tl_int32 status = stream_->GetLastError();
  stream_->Close();
  if (!fits || status != 0) return kTLCRStreamFailed;
  return kTLCRSuccess;
}

// ---- registry ----

TLCipherRegistry::TLCipherRegistry() : keyGenerators_(TLGetSystemHeap()), ciphers_(TLGetSystemHeap()) {
  keyGenerators_.reserve(2);
  RegisterKeyGenerator(GetSerialKeyGeneratorSPI());
  ciphers_.reserve(2);
  RegisterCipher(GetNullCipherSPI());
}

bool TLCipherRegistry::RegisterKeyGenerator(TLKeyGeneratorSPI* spi) { return Append(keyGenerators_, spi); }
bool TLCipherRegistry::RegisterCipher(TLCipherSPI* spi) { return Append(ciphers_, spi); }
void TLCipherRegistry::UnregisterKeyGenerator(TLKeyGeneratorSPI* spi) { Remove(keyGenerators_, spi); }
void TLCipherRegistry::UnregisterCipher(TLCipherSPI* spi) { Remove(ciphers_, spi); }

TLCipherRegistry* GetCipherRegistry() {
  static std::atomic<TLCipherRegistry*> registry{nullptr};
  TLCipherRegistry* current = registry.load(std::memory_order_acquire);
  if (current) return current;
  TLScopedLock guard(TLGetSingletonLock());
  current = registry.load(std::memory_order_relaxed);
  if (!current) {
    // Lives until the process ends, never destroyed.
    alignas(TLCipherRegistry) static unsigned char storage[sizeof(TLCipherRegistry)];
    current = new (storage) TLCipherRegistry();
    registry.store(current, std::memory_order_release);
  }
  return current;
}

bool RegisterKeyGenerator(TLKeyGeneratorSPI* spi) { return GetCipherRegistry()->RegisterKeyGenerator(spi); }
bool RegisterCipher(TLCipherSPI* spi) { return GetCipherRegistry()->RegisterCipher(spi); }
void UnregisterKeyGenerator(TLKeyGeneratorSPI* spi) { GetCipherRegistry()->UnregisterKeyGenerator(spi); }
void UnregisterCipher(TLCipherSPI* spi) { GetCipherRegistry()->UnregisterCipher(spi); }

TLCipherKey* CreateKeyByName(const char* name, const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap) {
  heap = OrDefault(heap);
  for (TLKeyGeneratorSPI* spi : GetCipherRegistry()->GetKeyGenerators()) {
    if (TLCipherKey* key = spi->CreateKeyByName(name, bytes, size, heap)) return key;
  }
  return nullptr;
}

TLCipherKey* CreateKey(const TLKeyParameter* block, const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap) {
  heap = OrDefault(heap);
  for (TLKeyGeneratorSPI* spi : GetCipherRegistry()->GetKeyGenerators()) {
    if (TLCipherKey* key = spi->CreateKey(block, bytes, size, heap)) return key;
  }
  return nullptr;
}

namespace {

TLIO::TLNString ToNarrow(const tl_wchar* name) {
  return TLIO::TLNString(TLIO::TLMakeWString(name, TLGetDefaultHeap()));
}

}  // namespace

TLCipherKey* CreateKeyByName(const tl_wchar* name, const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap) {
  if (!name) return nullptr;
  return CreateKeyByName(ToNarrow(name).c_str(), bytes, size, heap);
}

// By block: every provider in order, the first product wins. By name: the first
// provider that knows the name makes the block, then the product; the block is freed
// either way.
#define TLCR_CREATORS(Result, Name)                                                         \
  Result* Name(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) { \
    heap = OrDefault(heap);                                                                 \
    for (TLCipherSPI * spi : GetCipherRegistry()->GetCiphers()) {                           \
      if (Result* made = spi->Name(block, key, heap)) return made;                          \
    }                                                                                       \
    return nullptr;                                                                         \
  }                                                                                         \
  Result* Name##ByName(const char* name, TLCipherKey* key, TLKR::TLAllocator* heap) {       \
    for (TLCipherSPI * spi : GetCipherRegistry()->GetCiphers()) {                           \
      TLCipherParameter* block = spi->CreateParameters(name, heap);                         \
      if (!block) continue;                                                                 \
      Result* made = spi->Name(block, key, heap);                                           \
      if (heap) {                                                                           \
        TLDeallocateToHeap(block, heap);                                                    \
      } else {                                                                              \
        TLDeallocate(block);                                                                \
      }                                                                                     \
      return made;                                                                          \
    }                                                                                       \
    return nullptr;                                                                         \
  }                                                                                         \
  Result* Name##ByName(const tl_wchar* name, TLCipherKey* key, TLKR::TLAllocator* heap) {   \
    if (!name) return nullptr;                                                              \
    return Name##ByName(ToNarrow(name).c_str(), key, heap);                                 \
  }

TLCR_CREATORS(TLEncryptionStream, CreateEncryptionStream)
TLCR_CREATORS(TLEncrypter, CreateEncrypter)
TLCR_CREATORS(TLDecryptionStream, CreateDecryptionStream)
TLCR_CREATORS(TLSeekableDecryptionStream, CreateSeekableDecryptionStream)
TLCR_CREATORS(TLDecrypter, CreateDecrypter)

#undef TLCR_CREATORS

}  // namespace TLCR
