// What every part of the save library shares: the library heap, the MD5 and Adler-32
// checksums, the one sleep of the session waits (replaceable by tests), and the title
// record read from the system properties at start-up.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {
class TLAllocator;
}

namespace SaveLoad2 {

// The library heap: the engine's default heap until Initialize stores the caller's.
TLKR::TLAllocator* SLGetHeap();
void SLSetHeap(TLKR::TLAllocator* heap);
// Null on exhaustion (and for sizes that cannot be asked of a heap).
void* SLAllocate(tl_uint64 size, tl_uint32 alignment = 8);
void SLFree(void* block);

void SLMd5(const void* data, tl_size size, tl_uint8 digest[16]);
// The zlib checksum (RFC 1950); 1 for no bytes.
tl_uint32 SLAdler32(const void* data, tl_size size);

// The sleep between the polls of every wait (16666 microseconds). Tests replace it (null:
// the engine's sleep again); a replacement runs on the session's thread.
typedef void (*SLSleepFunction)(tl_int32 microseconds, void* context);
void SLSetSleep(SLSleepFunction sleep, void* context);
void SLSleep(tl_int32 microseconds);
constexpr tl_int32 kSLPollMicroseconds = 16666;

// The title settings: "Windows.Title.ID" and the protection key of
// "SaveLoad2.Title.EncryptionKey" (its value is never shown or traced).
struct SLTitleInfo {
  TLTX::TLString titleId;
  tl_uint8 key[16] = {};
  bool keyPresent = false;

  // The key text counts when it is exactly 32 hexadecimal digits; the key is present when
  // the 16 bytes are not all zero.
  void ParseKey(const tl_wchar* text);
  // Reads both properties from the runtime's store (empty without a runtime).
  void Load();
};

// The title record of the running library (null outside Initialize .. Finalize).
const SLTitleInfo* SLGetTitleInfo();
// Creates the record from the properties; false when one exists already.
bool SLLoadTitleInfo();
void SLFreeTitleInfo();
// For tests: a record of these values in place of the properties' (key null: none).
bool SLSetTitleInfoForTesting(const tl_wchar* titleId, const tl_wchar* keyText);
// Whether stored slots carry the protected digest (a title record with a present key).
bool SLIsProtectionOn();

}  // namespace SaveLoad2
