// The online platform's protected-data calls (ordinals 5034 to 5038), served locally.
//
// A protected blob is 36 bytes: the tag "LPD1", the 16 input bytes masked with a key
// stream, and a 16-byte HMAC-MD5 of tag and masked bytes. Mask and HMAC are keyed by a
// 16-byte secret of the operating-system user, kept in "protect.key" (mode 0600) in the
// user's local data folder ($XDG_DATA_HOME, else ~/.local/share, then "Gloamward/Live")
// and made on first use; a blob made under another user's secret, or with any byte
// altered, does not unprotect. Only 16-byte inputs are accepted (the save library's
// digests).
#pragma once

#include "Platform/Win32/Win32Base.h"

constexpr DWORD XLIVE_PROTECTED_BLOB_SIZE = 36;
// HRESULT_FROM_WIN32(ERROR_INSUFFICIENT_BUFFER): a protect without (enough) buffer.
constexpr HRESULT XLIVE_E_INSUFFICIENT_BUFFER = static_cast<HRESULT>(0x8007007Au);

struct XLIVE_PROTECTED_DATA_INFORMATION {
  DWORD cbSize;
  DWORD dwFlags;
};

typedef HANDLE XLIVE_PROTECTED_DATA_HANDLE;

// 5036: a context for the information record {size 8, flags}; E_INVALIDARG for another
// size or a null out handle.
HRESULT XLiveCreateProtectedDataContext(const XLIVE_PROTECTED_DATA_INFORMATION* information,
                                        XLIVE_PROTECTED_DATA_HANDLE* context);
// 5034: protects the 16 input bytes. With no buffer, or *protectedSize below 36, answers
// XLIVE_E_INSUFFICIENT_BUFFER and *protectedSize = 36; else S_OK with the blob and
// *protectedSize = 36. E_FAIL when the user's secret cannot be read or made.
HRESULT XLiveProtectData(const std::uint8_t* data, DWORD dataSize, std::uint8_t* protectedData,
                         DWORD* protectedSize, XLIVE_PROTECTED_DATA_HANDLE context);
// 5035: the 16 bytes a genuine blob protects (*dataSize in at least 16, out 16) and a new
// context; E_FAIL for a blob that is not genuine (wrong length, tag or HMAC).
HRESULT XLiveUnprotectData(const std::uint8_t* protectedData, DWORD protectedSize, std::uint8_t* data,
                           DWORD* dataSize, XLIVE_PROTECTED_DATA_HANDLE* context);
// 5037: fills the record of a context (size 8 asked).
HRESULT XLiveQueryProtectedDataInformation(XLIVE_PROTECTED_DATA_HANDLE context,
                                           XLIVE_PROTECTED_DATA_INFORMATION* information);
// 5038.
HRESULT XLiveCloseProtectedDataContext(XLIVE_PROTECTED_DATA_HANDLE context);

// For tests: a fixed secret in place of the user's file (null: the file again).
void XLiveLocalSetProtectionSecret(const std::uint8_t* secret16);
// For tests: while set, every call but the close fails with E_FAIL.
void XLiveLocalSetProtectedDataFailure(BOOL fail);
