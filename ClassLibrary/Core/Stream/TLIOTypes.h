// Types shared by the file system: the engine wide string on a heap, the status codes
// of streams and file operators, and the mount options of a mount name.
#pragma once

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/Text/TLBasicString.h"
#include "ClassLibrary/Core/Util/TLXVector.h"

namespace TLIO {

struct TLHeapStringTraits {
  template <class C>
  using Allocator = TLKR::TLStdAllocator<C>;
};

// Engine strings on an engine heap (the default heap unless one is given).
typedef TLTX::TLBasicString<tl_wchar, TLHeapStringTraits> TLWString;
typedef TLTX::TLBasicString<char, TLHeapStringTraits> TLNString;
typedef tessaline2::stdx::xvector<TLWString, TLKR::TLStdAllocator<TLWString>> TLWStringList;

inline TLWString TLMakeWString(TLKR::TLAllocator* heap) { return TLWString(TLKR::TLStdAllocator<tl_wchar>(heap)); }
inline TLWString TLMakeWString(const tl_wchar* text, TLKR::TLAllocator* heap) {
  return TLWString(text, TLKR::TLStdAllocator<tl_wchar>(heap));
}
inline TLWString TLMakeWString(const tl_wchar* text, tl_size length, TLKR::TLAllocator* heap) {
  return TLWString(text, length, TLKR::TLStdAllocator<tl_wchar>(heap));
}

// Status codes of streams and file operators.
enum TLIOStatus : tl_int32 {
  kTLIONoMoreEntries = 1,
  kTLIOSuccess = 0,
  kTLIOFailure = -1,
  kTLIONotSupported = -2,
  kTLIOAccessDenied = -3,
  kTLIONotFound = -4,
  kTLIONotOpen = -5,
  kTLIOReadOnly = -6,
  kTLIONotDirectory = -8,
  kTLIOBusy = -9,
  kTLIOEnumerationRunning = -10,
  kTLIONoEnumeration = -11,
  kTLIODiskFull = -12,
  kTLIOOutOfMemory = -13,
  kTLIORefused = -15,
  kTLIODirectoryNotEmpty = -17,
  kTLIOMediumChanged = -21,
  kTLIOContainerHeaderUnreadable = -1000,
};

// Open-mode bits of a file operator.
enum TLOpenMode : tl_uint32 {
  kTLOpenRead = 0x1,
  kTLOpenWrite = 0x2,
  kTLOpenAppend = 0x4,
  kTLOpenStream = 0x8,
  kTLOpenUnbuffered = 0x10,
  kTLOpenOptionA = 0x20,
};

// Medium kinds answered by status queries.
enum TLMediumKind : tl_int32 { kTLMediumFixedDisk = 0, kTLMediumOpticalDisc = 1, kTLMediumUndetermined = 2 };

}  // namespace TLIO

typedef void (*TLRetryStartedCallback)(void* owner, void* userData);
typedef void (*TLRetryNoticeCallback)(void* owner, void* userData, tl_int32 maxRetryCount);
typedef void (*TLRetryFinishedCallback)(void* owner, void* userData, tl_int32 retries);

// How failed medium operations on the files of one mount are retried. maxRetryCount
// 0: never; positive: at most that many retries; negative: without limit.
struct TLMountOptions {
  tl_int32 mode = 0;
  tl_int32 maxRetryCount = 0;
  TLRetryStartedCallback retryStartedCallback = nullptr;
  TLRetryNoticeCallback retryNoticeCallback = nullptr;
  TLRetryFinishedCallback retryFinishedCallback = nullptr;
  void* retryStartedUserData = nullptr;
  void* retryNoticeUserData = nullptr;
  void* retryFinishedUserData = nullptr;
};

// The runtime's name of the same record.
typedef TLMountOptions TLFileRetryPolicy;
