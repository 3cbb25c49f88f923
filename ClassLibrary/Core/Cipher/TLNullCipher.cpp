/*
 * Passes bytes unchanged between a caller and an attached stream, and makes keys that are plain
 * copies of the given bytes. The provider checks block, key and heap in one helper before it
 * builds a stream, and its one-shot objects wrap such a stream and own it. A stream has to be
 * opened on another stream that is already open before data can flow. Close detaches without
 * closing the attached stream, so that stream must stay alive until then. Both providers are
 * static objects that callers must not delete.
 */
#include "ClassLibrary/Core/Cipher/TLNullCipher.h"

#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace TLCR {

namespace Null {

// Refused while a target is attached, since replacing it would skip the flush that Close gives the
// old one. The total restarts at 0 only when the open succeeds.
bool NullEncryptionStream::Open(TLIO::TLOutputStream* target) {
  if (target_ || !target || !target->IsOpen()) return false;
  target_ = target;
  total_ = 0;
  return true;
}

// The total counts bytes offered, not bytes taken: 8 bytes offered to a target that takes 5 add 8.
// The short write shows only in the target's own result, which is passed back. Without an open
// target nothing is counted.
tl_int32 NullEncryptionStream::Write(const void* buffer, tl_int32 count) {
  if (!buffer || count <= 0 || !IsOpen()) return 0;
  total_ += static_cast<tl_uint32>(count);
  return target_->Write(buffer, count);
}

// The flush needs the pointer, so detaching comes last. A second Close finds no target and does
// nothing.
void NullEncryptionStream::Close() {
  if (!target_) return;
  target_->Flush();
  target_ = nullptr;
}

void NullEncryptionStream::Flush() {
  if (IsOpen()) target_->Flush();
}

bool NullDecryptionStream::Open(TLIO::TLInputStream* source) {
  if (source_ || !source || !source->IsOpen()) return false;
  source_ = source;
  closed_ = false;
  return true;
}

// The state is tested before the arguments: a closed stream gives -1 even for a count of 0, while
// an open one gives 0 for it.
tl_int32 NullDecryptionStream::Read(void* buffer, tl_int32 count) {
  if (closed_ || !source_) return -1;
  if (!buffer || count <= 0) return 0;
  return source_->Read(buffer, count);
}

void NullDecryptionStream::Close() {
  closed_ = true;
  source_ = nullptr;
}

bool NullSeekableDecryptionStream::Open(TLIO::TLSeekableInputStream* source) {
  if (source_ || !source || !source->IsOpen()) return false;
  source_ = source;
  return true;
}

}  // namespace Null

namespace {

// Every product needs a block of the Null kind, a key and a heap.
bool Accepts(const TLCipherParameter* block, TLCipherKey* key, TLKR::TLAllocator* heap) {
  // The null tests come first because the later ones read the block. The key only has to exist;
  // its bytes play no part in this cipher.
  return block && key && heap && block->HasMagic() && block->GetKind() == 0;
}

}  // namespace

TLEncryptionStream* TLNullCipherSPI::CreateEncryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                            TLKR::TLAllocator* heap) {
  if (!Accepts(block, key, heap)) return nullptr;
  return new (4, heap) Null::NullEncryptionStream(heap);
}

TLDecryptionStream* TLNullCipherSPI::CreateDecryptionStream(const TLCipherParameter* block, TLCipherKey* key,
                                                            TLKR::TLAllocator* heap) {
  if (!Accepts(block, key, heap)) return nullptr;
  return new (4, heap) Null::NullDecryptionStream(heap);
}

TLSeekableDecryptionStream* TLNullCipherSPI::CreateSeekableDecryptionStream(const TLCipherParameter* block,
                                                                            TLCipherKey* key, TLKR::TLAllocator* heap) {
  if (!Accepts(block, key, heap)) return nullptr;
  return new (4, heap) Null::NullSeekableDecryptionStream(heap);
}

TLEncrypter* TLNullCipherSPI::CreateEncrypter(const TLCipherParameter* block, TLCipherKey* key,
                                              TLKR::TLAllocator* heap) {
  // All argument checks happen in this call, so a null stream covers both a refused block and a
  // failed allocation.
  TLEncryptionStream* stream = CreateEncryptionStream(block, key, heap);
  if (!stream) return nullptr;
  TLEncrypter* encrypter = new (heap) TLDefaultEncrypter(stream);
  // Until the encrypter exists nobody owns the stream, so it goes back here to the heap it came
  // from.
  if (!encrypter) TLDeleteToHeap(stream, heap);
  return encrypter;
}

TLDecrypter* TLNullCipherSPI::CreateDecrypter(const TLCipherParameter* block, TLCipherKey* key,
                                              TLKR::TLAllocator* heap) {
  TLDecryptionStream* stream = CreateDecryptionStream(block, key, heap);
  if (!stream) return nullptr;
  TLDecrypter* decrypter = new (heap) TLDefaultDecrypter(stream);
  if (!decrypter) TLDeleteToHeap(stream, heap);
  return decrypter;
}

TLCipherParameter* TLNullCipherSPI::CreateParameters(const char* name, TLKR::TLAllocator* heap) {
  if (!name || !heap) return nullptr;
  if (std::strcmp(name, "Null") != 0 && std::strcmp(name, "NullCipher") != 0) return nullptr;
  TLCipherParameter* block = static_cast<TLCipherParameter*>(TLAllocate(sizeof(TLCipherParameter), 4, heap));
  // TLAllocate returns raw memory, so the block means nothing before Init. Kind 0 is the one
  // Accepts lets through.
  if (block) block->Init(0, 0, 0, 0);
  return block;
}

TLNullCipherSPI* GetNullCipherSPI() {
  static TLNullCipherSPI spi;
  return &spi;
}

TLSerialCipherKey::TLSerialCipherKey(const void* bytes, tl_uint32 size, TLKR::TLAllocator* heap) {
  data_ = static_cast<tl_uint8*>(heap->Allocate(size));
  // size_ keeps its 0 on this path, so the key never announces bytes it does not hold.
  if (!data_) return;
  std::memcpy(data_, bytes, size);
  size_ = size;
}

TLSerialCipherKey::~TLSerialCipherKey() { TLDeallocate(data_); }

TLCipherKey* TLSerialKeyGeneratorSPI::CreateKey(const TLKeyParameter* block, const void* bytes, tl_uint32 size,
                                                TLKR::TLAllocator* heap) {
  if (!block || !bytes || size == 0 || !heap || block->GetKind() != 0) return nullptr;
  return new (heap) TLSerialCipherKey(bytes, size, heap);
}

TLCipherKey* TLSerialKeyGeneratorSPI::CreateKeyByName(const char* name, const void* bytes, tl_uint32 size,
                                                      TLKR::TLAllocator* heap) {
  if (!name || !bytes || size == 0 || !heap || std::strcmp(name, "Serial") != 0) return nullptr;
  return new (heap) TLSerialCipherKey(bytes, size, heap);
}

TLSerialKeyGeneratorSPI* GetSerialKeyGeneratorSPI() {
  static TLSerialKeyGeneratorSPI spi;
  return &spi;
}

}  // namespace TLCR
