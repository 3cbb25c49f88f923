// The save file: one BND4 binder per save content whose entries are the content's file
// slots (indices from 6 up), each stored behind its MD5 and, with protection on, as a
// length word, the slot bytes and the platform-protected digest of the bytes.
//
// Every write replaces the file whole and safely: the complete new file goes to
// "<name>.tmp" in the same folder, is written, flushed to the device and read back, then
// renamed over the old file and the folder flushed. A failure at any point removes the
// temporary file and leaves the old file byte for byte as it was; a crash leaves the old
// file or the new one. Reads never write.
//
// Codes: 0 done, 2 the volume had no room for the new copy, 4 the file or an entry is
// unreadable or broken, 5 no file, 6 failure (for the fit check: the file takes the
// content in place; for an in-place write: the file changed since it was opened or
// checked), 8 the protected-data service failed while sizing, 9 no memory or a missing
// entry record.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

namespace SaveLoad2 {

class SLContentFormat;
class SLSaveContent;
class SLLoadContent;
class SLStorage;

enum : tl_int32 {
  kSLDone = 0,
  kSLBroken = 4,
  kSLNoFile = 5,
  kSLFailed = 6,
  kSLFitsInPlace = 6,
  kSLMustRebuild = 0,
  kSLNoSpace = 2,
  kSLServiceFailed = 8,
  kSLNoMemory = 9,
  kSLKeptBefore = 1,
};

// Stored-content out values.
enum : tl_int32 { kSLStoreServiceError = -1, kSLStoreNoMemory = -13, kSLStoreBroken = -23 };

constexpr tl_uint32 kSLHeaderSize = 64;
constexpr tl_uint32 kSLRecordSize = 32;

// "PRELOAD_DATA" for 6, "USER_DATA000".."USER_DATA248" for 7..255, else empty (false).
bool SLMakeEntryName(tl_uint32 index, TLTX::TLString& out);
// "%s%04d": false when the name or the result is empty.
bool SLMakeBaseName(const tl_wchar* contentName, tl_uint32 number, TLTX::TLString& out);
// "%s\%s%s": folder, base name, extension.
void SLMakeFilePath(const tl_wchar* folder, const tl_wchar* baseName, const tl_wchar* extension, TLTX::TLString& out);
// "%08x" of the Adler-32 of the format's signature text in the narrow encoding.
void SLComputeSignature(const SLContentFormat& format, char out[8]);

// The length B of the platform's protected digest; false when the service fails.
bool SLProtectedBlobSize(tl_uint32* size);
// 4 + L + B with protection on, L without; 0 or 8.
tl_int32 SLProtectedSize(tl_uint32 length, tl_uint64* size);
// 16 + the protected size.
tl_int32 SLStoredSize(tl_uint32 length, tl_uint64* size);
// The stored content of L bytes; the bytes written (0 on failure, out value set).
tl_uint32 SLWriteStored(TLIO::TLOutputStream& stream, const void* data, tl_uint32 length, bool protect, tl_int32* error);
// Reads S stored bytes into the buffer; with unprotect (and protection on) checks the
// protected digest and moves the payload to the front. The payload length, the bytes
// read, or 0 with the out value set.
// The checks of SLReadStored on bytes already read.
tl_uint32 SLCheckStored(tl_uint8* buffer, tl_uint32 size, bool unprotect, tl_int32* error);
tl_uint32 SLReadStored(TLIO::TLInputStream& stream, tl_uint8* buffer, tl_uint32 size, bool unprotect, tl_int32* error);

// An open save file: its header block, checked (records, and names in UTF-16 with their
// terminator inside the block), and with "mount" set its entries readable. The engine's
// BND4 device takes record flag 0x40 for data kept inside the header block, which the save
// file's flags (0x50) do not mean; so the view reads an entry's bytes itself and checks the
// entry's MD5 as that device checks a digest entry.
class SLArchiveView {
 public:
  SLArchiveView() {}
  ~SLArchiveView() { Close(); }
  SLArchiveView(const SLArchiveView&) = delete;
  SLArchiveView& operator=(const SLArchiveView&) = delete;

  tl_int32 Open(const tl_wchar* path, bool mount, const SLContentFormat& format);
  tl_int32 Close();
  bool IsOpen() const { return block_ != nullptr; }
  bool IsMounted() const { return mounted_; }
  // The 32-byte record of the named entry within the header block copy (its offset in the
  // file is its offset in the copy), or null; index receives its record number.
  tl_uint8* FindEntry(const tl_wchar* name, tl_uint32* index = nullptr) const;
  // A record whose data lies inside the file: entry size at least 16, the digest flag,
  // data offset from the data start, offset + size + padding within the file.
  bool IsRecordSound(const tl_uint8* record) const;
  // The stored content of a sound record of a mounted view (entry size - 16 bytes) in a
  // block of the library heap (null for none), when its MD5 matches: 0; 4 damaged or
  // unreadable; 9 no memory.
  tl_int32 ReadEntry(const tl_uint8* record, tl_uint8** bytes, tl_uint32* size) const;
  tl_uint64 GetFileSize() const { return fileSize_; }
  tl_uint32 GetBlockSize() const { return blockSize_; }
  const tl_uint8* GetBlock() const { return block_; }

 private:
  tl_uint8* block_ = nullptr;
  tl_uint32 blockSize_ = 0;
  tl_uint64 fileSize_ = 0;
  TLTX::TLString path_;
  bool mounted_ = false;
};

tl_int32 SLFitCheck(const SLSaveContent& content, const tl_wchar* path);
tl_int32 SLBindOperation(const SLSaveContent& content, const tl_wchar* path);
tl_int32 SLSaveOperation(const tl_wchar* path, tl_uint32 slot, SLArchiveView& view, const SLSaveContent& content);
tl_int32 SLLoadEntry(tl_uint32 slot, SLLoadContent& content, const SLArchiveView& view);
tl_int32 SLExistsCheck(const tl_wchar* path);
// The bytes the save's new image needs; 0 or a code.
tl_int32 SLNeededSize(const SLSaveContent& content, const tl_wchar* path, tl_uint64* needed);
// 0 when the storage's volume holds the whole new copy (the existing file's length when
// that is longer) beside the old file, 2 when it does not; else the storage's state.
tl_int32 SLSpaceCheck(const SLSaveContent& content, SLStorage* storage, const tl_wchar* path);

// The file's size; false when there is no such file (a folder is none).
bool SLGetFileSize(const tl_wchar* path, tl_uint64* size);

// ---- the safe replacement

enum class SLWriteStage : tl_int32 { kOpen, kWrite, kSync, kReadBack, kRename };
// Asked before each stage of every replacement; true makes that stage fail. Tests and the
// save-file tool inject failures with it (null: none).
typedef bool (*SLWriteFault)(SLWriteStage stage, void* context);
void SLSetWriteFault(SLWriteFault fault, void* context);
// Writes the image as the file's new content; bytes of an older, longer file beyond the
// image are kept. 0, 2 (a write or flush found the volume full) or 6.
tl_int32 SLReplaceFile(const tl_wchar* path, const tl_uint8* image, tl_uint64 size);
// "<path>.tmp".
void SLMakeTemporaryPath(const tl_wchar* path, TLTX::TLString& out);
// The system's code (GetLastError) of the first step that failed in the last replacement
// that failed, 0 when the last one worked (or none was made); any thread may ask.
tl_uint32 SLGetLastWriteError();

// ---- damaged files

// Whether the existing file holds what its header says: 0 when every entry of the
// format that the file records lies inside it and reads back as a load reads it (its
// MD5 and, with protection on, its protected digest), 4 when the header cannot be read
// or an entry is cut off or damaged, 5 when there is no file.
tl_int32 SLCheckWhole(const SLContentFormat& format, const tl_wchar* path);
// Keeps a copy of the file, byte for byte, beside it under the first free name of
// "<path>.<label>-YYYYMMDD-HHMMSS" (the UTC time), then "-2", "-3", ... after it; no
// file of that name is ever written over. The copy is made as every replacement is (a
// temporary file flushed, read back and renamed into the name), reading the file a piece
// at a time whatever its size, and the file itself is left as it was. 0 with the name in `kept`, 2 no space, 5 no file,
// 6 failure; 1 (kSLKeptBefore), with its name in `kept`, when this process kept the same
// bytes of the same file before and that copy is still there (a save that cannot write
// over a damaged file and tries again makes no pile of copies).
tl_int32 SLKeepFileAside(const tl_wchar* path, const tl_wchar* label, TLTX::TLString& kept);
// Told on the saving thread when a save found its file damaged before writing over it:
// `kept` is the name of the copy kept aside, or null when none could be made (the save
// then fails and leaves the file as it was). Null: nobody is told.
typedef void (*SLKeptAsideNotice)(const tl_wchar* path, const tl_wchar* kept, void* context);
void SLSetKeptAsideNotice(SLKeptAsideNotice notice, void* context);
SLKeptAsideNotice SLGetKeptAsideNotice();
void SLTellKeptAside(const tl_wchar* path, const tl_wchar* kept);
// The copies kept aside so far in this run (each told through SLTellKeptAside), and the
// name of the last one (false, `kept` empty, before any): what a screen tells the player
// of where a damaged file went. Any thread.
tl_uint32 SLGetKeptAsideCount();
bool SLGetLastKeptAside(TLTX::TLString& kept);

}  // namespace SaveLoad2
