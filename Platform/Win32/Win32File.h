// Files, folders and overlapped transfers as the engine expects them of the Windows
// platform, over POSIX.
//
// The host file system appears as drive Z: with backslashes ("Z:\home\me\x.txt");
// forward slashes are accepted as separators too. A path is turned into a POSIX path
// only at the system call: relative paths count from the working directory, "." and
// ".." are folded as Windows folds them (never above the root), and every component
// that does not exist under its exact name is looked up ignoring ASCII case. Other
// drive letters, device and UNC forms do not exist (ERROR_PATH_NOT_FOUND or
// ERROR_INVALID_NAME).
//
// The read-only attribute is a file without any write permission bit; writing to such
// a file is refused (ERROR_ACCESS_DENIED) whoever runs the program. Share modes are
// accepted and not enforced.
//
// Overlapped transfers: on a handle opened with FILE_FLAG_OVERLAPPED the transfer
// runs at the offset of the OVERLAPPED record and never moves the file pointer.
// Buffered handles complete at once (TRUE). Handles opened with
// FILE_FLAG_NO_BUFFERING require sector-aligned buffers, offsets and sizes, report
// ERROR_IO_PENDING and show the transfer complete at the first GetOverlappedResult.
//
// The temporary folder is a per-user directory (mode 0700, owned by the user, never
// a link) under $TMPDIR, else /tmp; it is made on first use. Temporary files are
// created exclusively (never through an existing name or link), mode 0600.
#pragma once

#include <cstdint>

#include "Platform/Win32/Win32Base.h"
#include "Platform/Win32/Win32Time.h"

typedef std::uintptr_t ULONG_PTR;
typedef WCHAR* LPWSTR;
typedef DWORD* LPDWORD;
typedef unsigned int UINT;

constexpr DWORD MAX_PATH = 260;

// Access, sharing, creation and flags of CreateFileW.
constexpr DWORD GENERIC_READ = 0x80000000u;
constexpr DWORD GENERIC_WRITE = 0x40000000u;
constexpr DWORD FILE_SHARE_READ = 0x1;
constexpr DWORD FILE_SHARE_WRITE = 0x2;
constexpr DWORD CREATE_NEW = 1;
constexpr DWORD CREATE_ALWAYS = 2;
constexpr DWORD OPEN_EXISTING = 3;
constexpr DWORD OPEN_ALWAYS = 4;
constexpr DWORD TRUNCATE_EXISTING = 5;
constexpr DWORD FILE_ATTRIBUTE_READONLY = 0x1;
constexpr DWORD FILE_ATTRIBUTE_DIRECTORY = 0x10;
constexpr DWORD FILE_ATTRIBUTE_NORMAL = 0x80;
constexpr DWORD INVALID_FILE_ATTRIBUTES = 0xFFFFFFFFu;
constexpr DWORD FILE_FLAG_OVERLAPPED = 0x40000000u;
constexpr DWORD FILE_FLAG_NO_BUFFERING = 0x20000000u;
constexpr DWORD FILE_FLAG_BACKUP_SEMANTICS = 0x02000000u;

// Move methods of SetFilePointer.
constexpr DWORD FILE_BEGIN = 0;
constexpr DWORD FILE_CURRENT = 1;
constexpr DWORD FILE_END = 2;
constexpr DWORD INVALID_SET_FILE_POINTER = 0xFFFFFFFFu;

// Drive types.
constexpr UINT DRIVE_UNKNOWN = 0;
constexpr UINT DRIVE_NO_ROOT_DIR = 1;
constexpr UINT DRIVE_REMOVABLE = 2;
constexpr UINT DRIVE_FIXED = 3;
constexpr UINT DRIVE_REMOTE = 4;
constexpr UINT DRIVE_CDROM = 5;

constexpr UINT SEM_FAILCRITICALERRORS = 0x1;

// Errors of the file calls.
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_WRITE_PROTECT = 19;  // a read-only file system
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_NEGATIVE_SEEK = 131;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;

#define INVALID_HANDLE_VALUE (reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(-1)))

struct OVERLAPPED {
  ULONG_PTR Internal;      // status of the transfer (0 done, ERROR_IO_PENDING running)
  ULONG_PTR InternalHigh;  // bytes moved
  DWORD Offset;
  DWORD OffsetHigh;
  HANDLE hEvent;
};

struct BY_HANDLE_FILE_INFORMATION {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD dwVolumeSerialNumber;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD nNumberOfLinks;
  DWORD nFileIndexHigh;
  DWORD nFileIndexLow;
};

struct WIN32_FIND_DATAW {
  DWORD dwFileAttributes;
  FILETIME ftCreationTime;
  FILETIME ftLastAccessTime;
  FILETIME ftLastWriteTime;
  DWORD nFileSizeHigh;
  DWORD nFileSizeLow;
  DWORD dwReserved0;
  DWORD dwReserved1;
  WCHAR cFileName[MAX_PATH];
  WCHAR cAlternateFileName[14];
};

// INVALID_HANDLE_VALUE on failure. Without FILE_FLAG_BACKUP_SEMANTICS a directory
// cannot be opened (ERROR_ACCESS_DENIED). Access 0 opens for queries only.
HANDLE CreateFileW(LPCWSTR path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES* security, DWORD creation,
                   DWORD flagsAndAttributes, HANDLE templateFile);
BOOL ReadFile(HANDLE file, void* buffer, DWORD count, LPDWORD read, OVERLAPPED* overlapped);
BOOL WriteFile(HANDLE file, const void* buffer, DWORD count, LPDWORD written, OVERLAPPED* overlapped);
// Without waiting: a transfer still running fails with ERROR_IO_INCOMPLETE.
BOOL GetOverlappedResult(HANDLE file, OVERLAPPED* overlapped, LPDWORD transferred, BOOL wait);
DWORD SetFilePointer(HANDLE file, LONG distanceLow, LONG* distanceHigh, DWORD moveMethod);
BOOL SetEndOfFile(HANDLE file);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* information);
// Writes the file's data and metadata through to the device (fsync).
BOOL FlushFileBuffers(HANDLE file);
// CloseHandle (Win32Sync.h) closes file handles too.

BOOL DeleteFileW(LPCWSTR path);
BOOL RemoveDirectoryW(LPCWSTR path);
BOOL CreateDirectoryW(LPCWSTR path, SECURITY_ATTRIBUTES* security);
// Fails with ERROR_ALREADY_EXISTS when the new name exists.
BOOL MoveFileW(LPCWSTR existing, LPCWSTR newName);
// MOVEFILE_REPLACE_EXISTING lets a file (never a folder) be replaced, in one step: the
// new name shows the old file or the new one, never neither. MOVEFILE_WRITE_THROUGH
// returns only after the folders of both names are on the device (fsync).
constexpr DWORD MOVEFILE_REPLACE_EXISTING = 0x1;
constexpr DWORD MOVEFILE_WRITE_THROUGH = 0x8;
BOOL MoveFileExW(LPCWSTR existing, LPCWSTR newName, DWORD flags);
// Creates the folder and every missing folder above it, each with mode 0700 (only the
// user may enter); ERROR_SUCCESS, ERROR_ALREADY_EXISTS when the folder was there, or the
// failure (ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_INVALID_NAME ...).
int SHCreateDirectoryExW(void* window, LPCWSTR path, const SECURITY_ATTRIBUTES* security);

// The pattern's folder part names the folder; its last part may hold "*" and "?"
// (matched ignoring ASCII case; "*.*" matches every name). "." and ".." come first,
// then the names in ASCII case-insensitive order.
HANDLE FindFirstFileW(LPCWSTR pattern, WIN32_FIND_DATAW* data);
BOOL FindNextFileW(HANDLE find, WIN32_FIND_DATAW* data);
BOOL FindClose(HANDLE find);

// The characters written (without the terminator), or the size needed (with it)
// when the buffer is too small, or 0 on failure.
DWORD GetFullPathNameW(LPCWSTR path, DWORD bufferLength, LPWSTR buffer, LPWSTR* filePart);
DWORD GetTempPathW(DWORD bufferLength, LPWSTR buffer);
// Creates "<path>\<prefix><hex>.TMP" exclusively when unique is 0 (the number
// returned), or only forms the name for a non-zero unique. 0 on failure.
UINT GetTempFileNameW(LPCWSTR path, LPCWSTR prefix, UINT unique, LPWSTR tempFileName);
// The running program's path (module must be null).
DWORD GetModuleFileNameW(void* module, LPWSTR buffer, DWORD size);
UINT GetDriveTypeW(LPCWSTR rootPath);
BOOL GetDiskFreeSpaceW(LPCWSTR rootPath, LPDWORD sectorsPerCluster, LPDWORD bytesPerSector,
                       LPDWORD freeClusters, LPDWORD totalClusters);
// The bytes free to the caller, in all and free on the volume of the folder named (any
// existing folder or file, not only a root), from statvfs; FALSE when it cannot be asked.
struct ULARGE_INTEGER {
  std::uint64_t QuadPart;
};
BOOL GetDiskFreeSpaceExW(LPCWSTR folder, ULARGE_INTEGER* freeToCaller, ULARGE_INTEGER* total,
                         ULARGE_INTEGER* totalFree);
UINT SetErrorMode(UINT mode);

