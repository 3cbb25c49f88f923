/*
 * Turns a parameter string or a DCP record into compression objects by asking an ordered list of
 * providers. The free functions at the end forward to one process-wide registry, which picks a
 * provider and lets it build on the chosen heap. Providers supply the streams; the default
 * one-shot objects wrap such a stream and run a full open, transfer and close cycle on each call.
 * The registry holds providers by pointer and does not destroy them, while the objects they build
 * pass to the caller.
 */
#include "ClassLibrary/Core/Compression/TLCompressorSPI.h"

#include <atomic>
#include <new>

#include "ClassLibrary/Core/Compression/EdgeSPI.h"
#include "ClassLibrary/Core/Compression/ZlibSPI.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/Kernel/Sync/TLSingletonLock.h"

namespace TLCM {

namespace {

// The registry's creating methods resolve a null heap here, because the provider defaults below
// hand their heap straight to placement new.
TLKR::TLAllocator* OrDefault(TLKR::TLAllocator* heap) { return heap ? heap : TLGetDefaultHeap(); }

}  // namespace

// ---- the decompression stream's size helpers ----

tl_uint32 TLDecompressionStream::GetUncompressedSize() {
  TLCompressionSizeInfo info;
  // The result of GetSizeInfo is ignored, so the zeros set here are what the caller gets if it
  // fails without writing to info.
  info.Set(0, 0);
  GetSizeInfo(&info);
  return info.GetUncompressedSize();
}

tl_uint32 TLDecompressionStream::GetCompressedSize() {
  TLCompressionSizeInfo info;
  info.Set(0, 0);
  GetSizeInfo(&info);
  return info.GetCompressedSize();
}

// ---- one-shot compressor and decompressor ----

TLDefaultCompressor::~TLDefaultCompressor() { TLDelete(stream_); }

tl_int32 TLDefaultCompressor::Compress(void* destination, tl_uint32 capacity, const void* source, tl_uint32 size) {
  if (!destination || !source) return kTLCMNullArgument;
  TLIO::TLMemoryOutputStream target(destination, capacity);
  if (!stream_->Open(&target)) return kTLCMStreamFailed;
  const tl_int32 taken = stream_->Write(source, static_cast<tl_int32>(size));
  // Close runs even after a short Write, so the stream is not left open on target, which dies with
  // this call, and can be opened again for the next one.
  stream_->Close();
  // After Close the stream answers 0 only when the whole open went through; a
  // destination too small leaves the target's -12 there.
  if (taken != static_cast<tl_int32>(size) || stream_->GetLastError() != 0) return kTLCMStreamFailed;
  return kTLCMSuccess;
}

TLDefaultDecompressor::~TLDefaultDecompressor() { TLDelete(stream_); }

tl_int32 TLDefaultDecompressor::Decompress(void* destination, tl_uint32 size, const void* source,
                                           tl_uint32 sourceSize) {
  if (!destination || !source) return kTLCMNullArgument;
  TLIO::TLMemoryInputStream input(source, sourceSize);
  // No seek table is passed, as the data is read once from front to back.
  if (!stream_->Open(&input, nullptr)) return kTLCMStreamFailed;
  const tl_int32 produced = stream_->Read(destination, static_cast<tl_int32>(size));
  bool fits = true;
  // With 100 bytes of data and size 100, the probe finds nothing and the call succeeds; with size
  // 60 the probe gets a byte and the call fails. With size 200 no probe is made and the call still
  // succeeds if the stream reports no failure, so status 0 does not mean the destination was
  // filled. A negative probe result passes here and is left to the GetLastError check.
  if (produced == static_cast<tl_int32>(size)) {
    // A full destination: the data must end here, not go on past it.
    tl_uint8 probe;
    fits = stream_->Read(&probe, 1) <= 0;
  }
  stream_->Close();
  if (!fits || stream_->GetLastError() != 0) return kTLCMStreamFailed;
  return kTLCMSuccess;
}

// ---- provider defaults ----

TLCompressor* TLCompressorSPI::CreateCompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap) {
  TLCompressionStream* stream = CreateCompressionStream(record, heap);
  if (!stream) return nullptr;
  TLCompressor* compressor = new (heap) TLDefaultCompressor(stream);
  // The compressor owns the stream only once it is constructed. If the allocation gives null, the
  // stream still belongs to this method and must be freed here or it would leak.
  // CreateDecompressor follows the same rule.
  if (!compressor) TLDelete(stream);
  return compressor;
}

TLDecompressor* TLCompressorSPI::CreateDecompressor(const TLCompressionParameter* record, TLKR::TLAllocator* heap) {
  TLDecompressionStream* stream = CreateDecompressionStream(record, heap);
  if (!stream) return nullptr;
  TLDecompressor* decompressor = new (heap) TLDefaultDecompressor(stream);
  if (!decompressor) TLDelete(stream);
  return decompressor;
}

// ---- registry ----

TLCompressorSPIRegistry::TLCompressorSPIRegistry() { spis_.reserve(4); }

// Duplicates are recognised by address alone. List order is priority, so a provider added later is
// asked only after the earlier ones have refused. The pointer is kept, so the provider must live
// as long as the registry is used.
bool TLCompressorSPIRegistry::Register(TLCompressorSPI* spi) {
  if (!spi) return false;
  for (TLCompressorSPI* listed : spis_) {
    if (listed == spi) return false;
  }
  spis_.push_back(spi);
  return true;
}

TLCompressorSPI* TLCompressorSPIRegistry::FindByParameterString(const char* text, TLCompressionParameter* record) {
  if (!text || !record) return nullptr;
  for (TLCompressorSPI* spi : spis_) {
    // Each provider in turn gets the same record, so after a null result its contents should not
    // be relied on.
    if (spi->ParseParameter(text, record)) return spi;
  }
  return nullptr;
}

// The string form: the first provider that parses the string builds from its record.
#define TLCM_STRING_FORM(Result, Name)                                               \
  Result* TLCompressorSPIRegistry::Name(const char* text, TLKR::TLAllocator* heap) { \
    TLCompressionParameter record;                                                   \
    record.InitDefault();                                                            \
    TLCompressorSPI* spi = FindByParameterString(text, &record);                     \
    return spi ? spi->Name(&record, OrDefault(heap)) : nullptr;                      \
  }
// The record form: every provider in order; the first object made wins.
#define TLCM_RECORD_FORM(Result, Name)                                                                   \
  Result* TLCompressorSPIRegistry::Name(const TLCompressionParameter* record, TLKR::TLAllocator* heap) { \
    if (!record) return nullptr;                                                                         \
    heap = OrDefault(heap);                                                                              \
    for (TLCompressorSPI * spi : spis_) {                                                                \
      if (Result* made = spi->Name(record, heap)) return made;                                           \
    }                                                                                                    \
    return nullptr;                                                                                      \
  }

// Each pair defines both overloads of one method, and they differ on refusal. If the provider that
// parsed the string then returns null, the string form returns null without asking another; the
// record form moves on to the next provider. The string form's record is a local, so a provider
// must not keep its address.
TLCM_STRING_FORM(TLCompressor, CreateCompressor)
TLCM_RECORD_FORM(TLCompressor, CreateCompressor)
TLCM_STRING_FORM(TLDecompressor, CreateDecompressor)
TLCM_RECORD_FORM(TLDecompressor, CreateDecompressor)
TLCM_STRING_FORM(TLCompressionStream, CreateCompressionStream)
TLCM_RECORD_FORM(TLCompressionStream, CreateCompressionStream)
TLCM_STRING_FORM(TLDecompressionStream, CreateDecompressionStream)
TLCM_RECORD_FORM(TLDecompressionStream, CreateDecompressionStream)
TLCM_STRING_FORM(TLSeekableDecompressionStream, CreateSeekableDecompressionStream)
TLCM_RECORD_FORM(TLSeekableDecompressionStream, CreateSeekableDecompressionStream)

#undef TLCM_STRING_FORM
#undef TLCM_RECORD_FORM

TLCompressorSPIRegistry* GetCompressorSPIRegistry() {
  static std::atomic<TLCompressorSPIRegistry*> registry{nullptr};
  // This acquire load pairs with the release store below: a thread that sees the pointer also sees
  // the finished registry with its built-in providers, without taking the lock.
  TLCompressorSPIRegistry* current = registry.load(std::memory_order_acquire);
  if (current) return current;
  TLScopedLock guard(TLGetSingletonLock());
  // Another thread may have built the registry while this one waited, so the pointer is read
  // again. Relaxed order is enough because the lock already orders the two threads.
  current = registry.load(std::memory_order_relaxed);
  if (!current) {
    // Lives until the process ends: never destroyed, so no exit order can pull its
    // storage away from a late caller.
    alignas(TLCompressorSPIRegistry) static unsigned char storage[sizeof(TLCompressorSPIRegistry)];
    current = new (storage) TLCompressorSPIRegistry();
    // The built-ins are added through current, before it is published. RegisterCompressorSPI would
    // enter this function again while the pointer is still null and the lock is held.
    current->Register(Zlib::GetZlibSPI());
    current->Register(Edge::GetEdgeSPI());
    registry.store(current, std::memory_order_release);
  }
  return current;
}

// Fetching the registry builds it if needed, so the built-in providers come ahead of one added
// here, even when this is the first call.
bool RegisterCompressorSPI(TLCompressorSPI* spi) { return GetCompressorSPIRegistry()->Register(spi); }

#define TLCM_FACADE(Result, Name, Arg) \
  Result* Name(Arg description, TLKR::TLAllocator* heap) { return GetCompressorSPIRegistry()->Name(description, heap); }

// The overloads differ only in the description's pointer type, so a bare nullptr is ambiguous. A
// typed null pointer of either kind gives a null result.
TLCM_FACADE(TLCompressor, CreateCompressor, const char*)
TLCM_FACADE(TLCompressor, CreateCompressor, const TLCompressionParameter*)
TLCM_FACADE(TLDecompressor, CreateDecompressor, const char*)
TLCM_FACADE(TLDecompressor, CreateDecompressor, const TLCompressionParameter*)
TLCM_FACADE(TLCompressionStream, CreateCompressionStream, const char*)
TLCM_FACADE(TLCompressionStream, CreateCompressionStream, const TLCompressionParameter*)
TLCM_FACADE(TLDecompressionStream, CreateDecompressionStream, const char*)
TLCM_FACADE(TLDecompressionStream, CreateDecompressionStream, const TLCompressionParameter*)
TLCM_FACADE(TLSeekableDecompressionStream, CreateSeekableDecompressionStream, const char*)
TLCM_FACADE(TLSeekableDecompressionStream, CreateSeekableDecompressionStream, const TLCompressionParameter*)

#undef TLCM_FACADE

}  // namespace TLCM
