/*
 * Reads, checks and rewrites the BND4 save archive: a header, records, names, then entries that
 * each start with an MD5 digest of their stored content. SLArchiveView::Open validates the header
 * block and keeps it in memory; finding, judging and reading an entry all work from that copy.
 * SLFitCheck tells whether SLSaveOperation can patch one entry or SLBindOperation must rebuild the
 * file. Both end in SLReplaceFile, which writes a temporary file, reads it back and renames it.
 * SLWriteStored and SLCheckStored are the two ends of the protected form.
 */
#include "Source/SaveLoad/SLSaveFile.h"

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Util/TLMd5.h"
#include "Platform/Live/XLiveProtectedData.h"
#include "Platform/Win32/Win32File.h"
#include "Platform/Win32/Win32Sync.h"
#include "Platform/Win32/Win32Time.h"
#include "Source/SaveLoad/SLContentFormat.h"
#include "Source/SaveLoad/SLStorage.h"
#include "Source/SaveLoad/SLCommon.h"

namespace SaveLoad2 {

namespace {

std::atomic<SLWriteFault> g_fault{nullptr};
std::atomic<void*> g_faultContext{nullptr};
std::atomic<SLKeptAsideNotice> g_keptNotice{nullptr};
std::atomic<void*> g_keptContext{nullptr};
// Set by each replacement, from whatever thread, and 0 after a success: it describes the latest
// replacement in the process.
std::atomic<tl_uint32> g_lastWriteError{0};

// The copies told kept aside: how many, and the last one's name.
struct ToldKept {
  std::mutex lock;
  TLTX::TLString kept;
  tl_uint32 count = 0;
};
ToldKept g_told;

// The last copy kept aside: the same damaged bytes of the same file are kept once, however
// often a save that cannot write over them tries again.
struct LastKept {
  std::mutex lock;
  TLTX::TLString path;
  TLTX::TLString kept;
  tl_uint64 size = 0;
  tl_uint8 digest[16] = {};
};
LastKept& GetLastKept() {
  // Created on first use and never deleted, so it stays usable while other static objects are
  // destroyed at exit.
  static LastKept* last = new LastKept();
  return *last;
}

bool Faulted(SLWriteStage stage) {
  SLWriteFault fault = g_fault.load();
  return fault && fault(stage, g_faultContext.load());
}

void Put32(tl_uint8* p, tl_uint32 v) {
  // Lowest byte first, whatever the machine's order: 0x01020304 is stored as 04 03 02 01.
  for (int i = 0; i < 4; ++i) p[i] = static_cast<tl_uint8>(v >> (8 * i));
}
void Put64(tl_uint8* p, tl_uint64 v) {
  Put32(p, static_cast<tl_uint32>(v));
  Put32(p + 4, static_cast<tl_uint32>(v >> 32));
}
// Rounds up to a multiple of 16: 17 gives 32, while 16 and 0 stay as they are.
tl_uint64 Round16(tl_uint64 v) { return (v + 15) & ~static_cast<tl_uint64>(15); }

// Unique handles of the Win32 layer.
struct FileHandle {
  HANDLE handle = INVALID_HANDLE_VALUE;
  ~FileHandle() { Close(); }
  bool IsOpen() const { return handle != INVALID_HANDLE_VALUE; }
  void Close() {
    if (IsOpen()) CloseHandle(handle);
    // The reset lets the destructor run after an explicit Close without closing the handle twice.
    handle = INVALID_HANDLE_VALUE;
  }
};

bool Seek(HANDLE file, tl_uint64 offset) {
  LONG high = static_cast<LONG>(offset >> 32);
  // SetFilePointer returns the low half of the position, and 0xFFFFFFFF is both its error mark and
  // a valid low half, as for offset 0x1FFFFFFFF. Only the last error, cleared here, tells them
  // apart.
  SetLastError(0);
  const DWORD low = SetFilePointer(file, static_cast<LONG>(offset & 0xFFFFFFFFu), &high, FILE_BEGIN);
  return !(low == INVALID_SET_FILE_POINTER && GetLastError() != 0);
}

bool ReadAt(HANDLE file, tl_uint64 offset, void* buffer, tl_uint64 size) {
  if (!Seek(file, offset)) return false;
  tl_uint8* p = static_cast<tl_uint8*>(buffer);
  while (size > 0) {
    // ReadFile counts in 32 bits, so large blocks go in pieces of 256 MiB. Fewer bytes than asked
    // count as a failure, so callers must stay within the file's size.
    const DWORD want = static_cast<DWORD>(size > 0x10000000u ? 0x10000000u : size);
    DWORD done = 0;
    if (!ReadFile(file, p, want, &done, nullptr) || done != want) return false;
    p += done;
    size -= done;
  }
  return true;
}

// Writes from the current file position on; it does not seek, so successive calls append to each
// other.
bool WriteAll(HANDLE file, const void* data, tl_uint64 size) {
  const tl_uint8* p = static_cast<const tl_uint8*>(data);
  while (size > 0) {
    const DWORD want = static_cast<DWORD>(size > 0x10000000u ? 0x10000000u : size);
    DWORD done = 0;
    if (!WriteFile(file, p, want, &done, nullptr) || done != want) return false;
    p += done;
    size -= done;
  }
  return true;
}

// A whole existing file in a block of the library heap; false when it cannot be read.
bool ReadWholeFile(const tl_wchar* path, tl_uint8** out, tl_uint64* size) {
  *out = nullptr;
  *size = 0;
  tl_uint64 length = 0;
  if (!SLGetFileSize(path, &length) || length > 0x7FFFFFFFu) return false;
  FileHandle file;
  file.handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!file.IsOpen()) return false;
  // SLAllocate refuses size 0, so an empty file gets a block of one byte and success always comes
  // with a block. The caller frees it with SLFree.
  tl_uint8* block = static_cast<tl_uint8*>(SLAllocate(length ? length : 1, 16));
  if (!block) return false;
  if (!ReadAt(file.handle, 0, block, length)) {
    SLFree(block);
    return false;
  }
  *out = block;
  *size = length;
  return true;
}

// The protected-data service's calls that the stored content makes.
struct ProtectContext {
  // Filled by Create when protecting, or directly by XLiveUnprotectData in SLCheckStored; the
  // destructor closes it in both cases.
  XLIVE_PROTECTED_DATA_HANDLE handle = nullptr;
  ~ProtectContext() {
    if (handle) XLiveCloseProtectedDataContext(handle);
  }
  bool Create() {
    XLIVE_PROTECTED_DATA_INFORMATION info{8, 0};
    return XLiveCreateProtectedDataContext(&info, &handle) >= 0;
  }
};

// What one entry of a rebuild holds.
struct BuildEntry {
  TLTX::TLString name;
  const tl_uint8* bytes = nullptr;  // slot bytes to store, or stored bytes kept as they are
  tl_uint32 length = 0;
  bool copied = false;  // bytes are stored content already (from the old file, or empty)
  // The block behind bytes when this entry must release it; null when the bytes belong to the save
  // content or to a static. There is no destructor for it: SLBindOperation frees it.
  tl_uint8* owned = nullptr;
  // The digest and the stored form together, without the padding to 16.
  tl_uint64 entrySize = 0;
};

}  // namespace

// ---- names

bool SLMakeEntryName(tl_uint32 index, TLTX::TLString& out) {
  // Slots 0 to 5 have no archive entry and give false with an empty name. Slot 7 becomes
  // USER_DATA000 and slot 255 USER_DATA248.
  if (index == 6) {
    out.assign(u"PRELOAD_DATA");
    return true;
  }
  if (index >= 7 && index <= 255) {
    out.format(u"%s%03d", u"USER_DATA", static_cast<tl_int32>(index - 7));
    return true;
  }
  out.assign(u"");
  return false;
}

bool SLMakeBaseName(const tl_wchar* contentName, tl_uint32 number, TLTX::TLString& out) {
  out.assign(u"");
  if (!contentName || !contentName[0]) return false;
  // The number is padded to four digits: "ABC" with 7 gives ABC0007.
  out.format(u"%s%04d", contentName, static_cast<tl_int32>(number));
  return !out.empty();
}

void SLMakeFilePath(const tl_wchar* folder, const tl_wchar* baseName, const tl_wchar* extension, TLTX::TLString& out) {
  out.format(u"%s\\%s%s", folder ? folder : u"", baseName ? baseName : u"", extension ? extension : u"");
}

void SLMakeTemporaryPath(const tl_wchar* path, TLTX::TLString& out) {
  out.assign(path ? path : u"");
  out.append(u".tmp");
}

void SLComputeSignature(const SLContentFormat& format, char out[8]) {
  const TLTX::TLBasicStringA narrow(format.GetSignatureText(), kTLTextEncodingNative);
  const tl_uint32 sum = SLAdler32(narrow.c_str(), narrow.size());
  static const char kDigits[] = "0123456789abcdef";
  // The highest four bits come first, with shifts from 28 down to 0: a sum of 0x00620062 gives the
  // characters 00620062. No terminator is written, so the result must be compared by length.
  for (int i = 0; i < 8; ++i) out[i] = kDigits[(sum >> (28 - 4 * i)) & 0xF];
}

// ---- stored content

bool SLProtectedBlobSize(tl_uint32* size) {
  ProtectContext context;
  if (!context.Create()) return false;
  const tl_uint8 zeros[16] = {};
  DWORD length = 0;
  // A null output buffer asks only for the size, and the expected answer is the
  // insufficient-buffer code; anything else counts as a failure. The probe has the 16 bytes of a
  // real digest, so the size found here serves for planning entries.
  if (XLiveProtectData(zeros, 16, nullptr, &length, context.handle) != XLIVE_E_INSUFFICIENT_BUFFER) return false;
  *size = length;
  return true;
}

// Gives the size of what SLWriteStored will write: the content alone, or with protection a 4-byte
// length word, the content and the blob. With a blob of 50 bytes, 100 bytes of content need 154.
// On failure the size is not set.
tl_int32 SLProtectedSize(tl_uint32 length, tl_uint64* size) {
  if (!SLIsProtectionOn()) {
    *size = length;
    return kSLDone;
  }
  tl_uint32 blob = 0;
  if (!SLProtectedBlobSize(&blob)) return kSLServiceFailed;
  *size = static_cast<tl_uint64>(length) + blob + 4;
  return kSLDone;
}

tl_int32 SLStoredSize(tl_uint32 length, tl_uint64* size) {
  const tl_int32 code = SLProtectedSize(length, size);
  // The entry's MD5 digest stands in front of the stored form: the 154 bytes of that example
  // become 170.
  if (code == kSLDone) *size += 16;
  return code;
}

tl_uint32 SLWriteStored(TLIO::TLOutputStream& stream, const void* data, tl_uint32 length, bool protect, tl_int32* error) {
  *error = 0;
  // An unprotected empty content returns 0 without an error, so callers must test the error and
  // not the returned count.
  if (!protect || !SLIsProtectionOn()) {
    const tl_int32 written = length ? stream.Write(data, static_cast<tl_int32>(length)) : 0;
    *error = stream.GetLastError();
    if (*error == 0 && written != static_cast<tl_int32>(length)) *error = kSLStoreServiceError;
    return *error ? 0 : length;
  }
  tl_uint8 digest[16];
  // Protection covers the digest, not the content: the stream receives the length word, the
  // content as it is, and then the protected digest.
  SLMd5(data, length, digest);
  ProtectContext context;
  DWORD blobSize = 0;
  if (!context.Create() || XLiveProtectData(digest, 16, nullptr, &blobSize, context.handle) != XLIVE_E_INSUFFICIENT_BUFFER) {
    *error = kSLStoreServiceError;
    return 0;
  }
  tl_uint8* blob = static_cast<tl_uint8*>(SLAllocate(blobSize, 8));
  if (!blob) {
    *error = kSLStoreNoMemory;
    return 0;
  }
  DWORD filled = blobSize;
  // The second call must fill exactly the size the first one announced, because the entry was laid
  // out for that size.
  if (XLiveProtectData(digest, 16, blob, &filled, context.handle) < 0 || filled != blobSize) {
    SLFree(blob);
    *error = kSLStoreServiceError;
    return 0;
  }
  tl_uint8 word[4];
  Put32(word, length);
  bool ok = stream.Write(word, 4) == 4 && stream.GetLastError() == 0;
  // An empty content skips this write, but its length word and blob are still written.
  ok = ok && (length == 0 || (stream.Write(data, static_cast<tl_int32>(length)) == static_cast<tl_int32>(length) &&
                              stream.GetLastError() == 0));
  ok = ok && stream.Write(blob, static_cast<tl_int32>(blobSize)) == static_cast<tl_int32>(blobSize) &&
       stream.GetLastError() == 0;
  SLFree(blob);
  if (!ok) {
    *error = stream.GetLastError() ? stream.GetLastError() : kSLStoreServiceError;
    return 0;
  }
  return 4 + length + blobSize;
}

tl_uint32 SLCheckStored(tl_uint8* buffer, tl_uint32 size, bool unprotect, tl_int32* error) {
  *error = 0;
  // Without protection the buffer is already the content and is left untouched.
  if (!unprotect || !SLIsProtectionOn()) return size;
  // The length word and at least a 16-byte blob behind the payload, counted in 64 bits.
  const tl_uint32 length = size >= 4 ? TLIO::LoadU32(buffer) : 0;
  // In 32 bits a length word of 0xFFFFFFFF plus 20 would wrap to 19 and pass for a small buffer.
  if (size < 4 || static_cast<tl_uint64>(length) + 20 > size) {
    *error = kSLStoreBroken;
    return 0;
  }
  tl_uint8 unprotected[16];
  DWORD unprotectedSize = 16;
  ProtectContext context;
  if (XLiveUnprotectData(buffer + 4 + length, size - length - 4, unprotected, &unprotectedSize, &context.handle) < 0) {
    *error = kSLStoreServiceError;
    return 0;
  }
  tl_uint8 digest[16];
  SLMd5(buffer + 4, length, digest);
  // The content's own digest must equal the one recovered from the blob; this ties the two parts
  // of the entry together.
  if (unprotectedSize != 16 || std::memcmp(digest, unprotected, 16) != 0) {
    *error = kSLStoreBroken;
    return 0;
  }
  XLIVE_PROTECTED_DATA_INFORMATION info{8, 0};
  if (XLiveQueryProtectedDataInformation(context.handle, &info) < 0) {
    *error = kSLStoreServiceError;
    return 0;
  }
  // The content moves over its length word to the front of the caller's buffer. The ranges
  // overlap, hence memmove, and from here the returned length replaces the size passed in.
  std::memmove(buffer, buffer + 4, length);
  return length;
}

tl_uint32 SLReadStored(TLIO::TLInputStream& stream, tl_uint8* buffer, tl_uint32 size, bool unprotect, tl_int32* error) {
  *error = 0;
  const tl_uint32 got = size ? TLIO::TLReadFully(stream, buffer, size) : 0;
  if (size && got == 0) {
    *error = stream.GetLastError() ? stream.GetLastError() : kSLStoreBroken;
    return 0;
  }
  if (!unprotect || !SLIsProtectionOn()) return got;
  // The blob is located by counting from the full size, so a short read cannot be checked. Without
  // protection the shorter count is simply returned.
  if (got != size) {
    *error = kSLStoreBroken;
    return 0;
  }
  return SLCheckStored(buffer, size, unprotect, error);
}

// ---- files

bool SLGetFileSize(const tl_wchar* path, tl_uint64* size) {
  if (!path || !path[0]) return false;
  FileHandle file;
  // Access 0 suffices to query a file's attributes and size, and needs no right to read its
  // content.
  file.handle = CreateFileW(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (!file.IsOpen()) return false;
  BY_HANDLE_FILE_INFORMATION info;
  // A folder gives false just as a missing file does; callers that must tell them apart test
  // further.
  if (!GetFileInformationByHandle(file.handle, &info) || (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
  *size = (static_cast<tl_uint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  return true;
}

void SLSetWriteFault(SLWriteFault fault, void* context) {
  // The context is stored first because Faulted loads the function before the context.
  g_faultContext = context;
  g_fault = fault;
}

namespace {

// Where the bytes of a replacement come from, a piece at a time: an image in memory, or a
// file read through a buffer of its own (a file is never read whole).
class PieceSource {
 public:
  // The most bytes handled at once, 1 MiB, which bounds the memory a copy needs whatever the size
  // of the file.
  static constexpr tl_uint64 kPiece = 0x100000;
  // An image in memory.
  PieceSource(const tl_uint8* image, tl_uint64 size) : image_(image), size_(size) {}
  // An open file of `size` bytes.
  PieceSource(HANDLE file, tl_uint64 size) : file_(file), size_(size) {}
  // Only the read buffer is owned; the image or the open file stays with the caller and must
  // outlive the source.
  ~PieceSource() { SLFree(buffer_); }
  PieceSource(const PieceSource&) = delete;
  PieceSource& operator=(const PieceSource&) = delete;
  tl_uint64 Size() const { return size_; }
  // The bytes [at, at + n) (n at most kPiece); null when they cannot be read.
  const tl_uint8* Piece(tl_uint64 at, tl_uint64 n) {
    // Comparing n with what is left, after at is known to lie inside, avoids a sum at + n that
    // could wrap.
    if (at > size_ || n > size_ - at || n > kPiece) return nullptr;
    if (image_) return image_ + at;
    if (!buffer_) buffer_ = static_cast<tl_uint8*>(SLAllocate(kPiece, 16));
    if (!buffer_ || !ReadAt(file_, at, buffer_, n)) return nullptr;
    // A file's pieces share this one buffer, so a piece is valid only until the next call.
    return buffer_;
  }

 private:
  const tl_uint8* image_ = nullptr;
  HANDLE file_ = INVALID_HANDLE_VALUE;
  tl_uint64 size_ = 0;
  tl_uint8* buffer_ = nullptr;
};

// The MD5 of a source's bytes, read a piece at a time; false when a piece cannot be read.
bool DigestOf(PieceSource& source, tl_uint8 digest[16]) {
  TLUT::Md5Context context;
  TLUT::Md5Init(&context);
  for (tl_uint64 at = 0; at < source.Size(); at += PieceSource::kPiece) {
    // The last piece is the remainder: 2.5 MiB is read as 1, 1 and 0.5 MiB. An empty source has no
    // piece and gives the digest of no bytes.
    const tl_uint64 n = source.Size() - at < PieceSource::kPiece ? source.Size() - at : PieceSource::kPiece;
    const tl_uint8* piece = source.Piece(at, n);
    if (!piece) return false;
    TLUT::Md5Update(&context, piece, static_cast<tl_size>(n));
  }
  TLUT::Md5Final(&context, digest);
  return true;
}

// The safe replacement; with `fresh` the path must name no file yet, and a name taken
// meanwhile is left as it is (3). The bytes are written and read back a piece at a time.
tl_int32 WriteWholeOnce(const tl_wchar* path, PieceSource& source, bool fresh, DWORD* why);

tl_int32 WriteWhole(const tl_wchar* path, PieceSource& source, bool fresh) {
  DWORD why = 0;
  const tl_int32 result = WriteWholeOnce(path, source, fresh, &why);
  // A failure without a system error, such as a read-back that differs, is recorded as
  // ERROR_GEN_FAILURE, so a failed replacement never leaves 0 here.
  g_lastWriteError.store(result == kSLDone ? 0u : why ? why : static_cast<DWORD>(ERROR_GEN_FAILURE));
  return result;
}

// The file at the path is not altered before the final rename; all writing goes to a temporary
// file beside it. The flag ok carries the outcome through the steps: once it is false the later
// ones are skipped and the end cleans up.
tl_int32 WriteWholeOnce(const tl_wchar* path, PieceSource& source, bool fresh, DWORD* why) {
  if (!path || !path[0]) return kSLFailed;
  // The first system call that fails says why.
  auto noted = [why](bool ok) {
    // This must run directly after the system call it judges, before another call changes the last
    // error.
    if (!ok && !*why) *why = GetLastError();
    return ok;
  };
  const tl_uint64 size = source.Size();
  constexpr tl_uint64 kPiece = PieceSource::kPiece;
  // An existing file must be writable: a read-only file or a folder is not replaced.
  tl_uint64 oldSize = 0;
  const bool exists = SLGetFileSize(path, &oldSize);
  {
    FileHandle probe;
    // Backup semantics let CreateFileW open a folder, which SLGetFileSize reports as no file; the
    // two answers together identify a folder.
    probe.handle = CreateFileW(path, 0, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    if (probe.IsOpen() && !exists) return kSLFailed;  // a folder
    probe.Close();
    if (exists) {
      // Opening for writing changes nothing but fails for a read-only file. The block ends before
      // the rename, since this handle does not share deletion and would make the rename fail.
      probe.handle = CreateFileW(path, GENERIC_WRITE, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      if (!noted(probe.IsOpen())) return kSLFailed;
    }
  }
  TLTX::TLString temporary;
  SLMakeTemporaryPath(path, temporary);
  // A temporary file left by a crash goes first; the new one is made exclusively.
  DeleteFileW(temporary.c_str());
  FileHandle file;
  bool ok = !Faulted(SLWriteStage::kOpen);
  if (ok) {
    // CREATE_NEW fails if the name has come back since the deletion, and share mode 0 keeps other
    // handles off the file while it is written and checked.
    file.handle = CreateFileW(temporary.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    ok = noted(file.IsOpen());
  }
  // Remembers that the temporary file is this call's own, so that a failure deletes no other.
  const bool created = ok;
  // A write or flush the volume had no room for ends the replacement as no space.
  bool full = false;
  auto noteFull = [&full, &noted](bool written) {
    // The disk-full test reads the last error before anything else can replace it.
    if (!written && GetLastError() == ERROR_DISK_FULL) full = true;
    return noted(written);
  };
  ok = ok && !Faulted(SLWriteStage::kWrite);
  for (tl_uint64 at = 0; ok && at < size; at += kPiece) {
    const tl_uint64 n = size - at < kPiece ? size - at : kPiece;
    const tl_uint8* piece = source.Piece(at, n);
    ok = piece && noteFull(WriteAll(file.handle, piece, n));
  }
  // An older, longer file keeps its bytes beyond the new image.
  if (ok && exists && oldSize > size) {
    // With an old file of 1000 bytes and a new image of 800, bytes 800 to 999 are copied from the
    // old file, so the result is again 1000 bytes long.
    FileHandle old;
    old.handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    tl_uint8* block = old.IsOpen() ? static_cast<tl_uint8*>(SLAllocate(kPiece, 16)) : nullptr;
    ok = block != nullptr;
    for (tl_uint64 at = size; ok && at < oldSize; at += kPiece) {
      const tl_uint64 n = oldSize - at < kPiece ? oldSize - at : kPiece;
      ok = ReadAt(old.handle, at, block, n) && noteFull(WriteAll(file.handle, block, n));
    }
    SLFree(block);
  }
  // The flush comes before the read-back and the rename, so the name does not move to a file whose
  // bytes are still waiting in the system's cache.
  ok = ok && !Faulted(SLWriteStage::kSync) && noteFull(FlushFileBuffers(file.handle) != FALSE);
  // What the device holds now is what was meant.
  if (ok) {
    ok = !Faulted(SLWriteStage::kReadBack);
    // An image smaller than a piece gets a buffer of its own size. For an empty image the chunk is
    // 0, which skips both the allocation and the loop.
    const tl_uint64 chunk = size < kPiece ? size : kPiece;
    tl_uint8* back = ok && chunk ? static_cast<tl_uint8*>(SLAllocate(chunk, 16)) : nullptr;
    if (chunk && !back) ok = false;
    for (tl_uint64 at = 0; ok && at < size; at += chunk) {
      const tl_uint64 n = size - at < chunk ? size - at : chunk;
      const tl_uint8* piece = source.Piece(at, n);
      // A separate buffer is needed here: for a file source the piece sits in the source's own
      // buffer and must remain there for the comparison.
      ok = piece && ReadAt(file.handle, at, back, n) && std::memcmp(back, piece, static_cast<tl_size>(n)) == 0;
    }
    SLFree(back);
    BY_HANDLE_FILE_INFORMATION info;
    const tl_uint64 expected = exists && oldSize > size ? oldSize : size;
    // The kept tail is not compared byte by byte; the total length is what confirms it.
    ok = ok && GetFileInformationByHandle(file.handle, &info) &&
         ((static_cast<tl_uint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) == expected;
  }
  // The handle shares nothing, so the rename would fail while it is open.
  file.Close();
  bool taken = false;
  if (ok) {
    ok = !Faulted(SLWriteStage::kRename);
    // Without replacing: the name's file, should one have come meanwhile, stays.
    if (ok && fresh) {
      ok = noted(MoveFileExW(temporary.c_str(), path, MOVEFILE_WRITE_THROUGH));
      // Only this cause becomes code 3, which tells SLKeepFileAside to try the next name.
      taken = !ok && GetLastError() == ERROR_ALREADY_EXISTS;
    } else if (ok) {
      ok = noted(MoveFileExW(temporary.c_str(), path, MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH));
    }
  }
  if (!ok) {
    if (created) DeleteFileW(temporary.c_str());
    // A taken name outranks a full disk, and both outrank the general failure.
    return taken ? 3 : full ? kSLNoSpace : kSLFailed;
  }
  return kSLDone;
}

tl_int32 WriteWhole(const tl_wchar* path, const tl_uint8* image, tl_uint64 size, bool fresh) {
  // Without this test PieceSource would take a null image for a file source with no open file.
  if (!image) return kSLFailed;
  PieceSource source(image, size);
  return WriteWhole(path, source, fresh);
}

}  // namespace

tl_int32 SLReplaceFile(const tl_wchar* path, const tl_uint8* image, tl_uint64 size) {
  return WriteWhole(path, image, size, false);
}

tl_uint32 SLGetLastWriteError() { return g_lastWriteError.load(); }

void SLSetKeptAsideNotice(SLKeptAsideNotice notice, void* context) {
  // The same order as for the write fault: the context must be in place before the function can be
  // seen.
  g_keptContext = context;
  g_keptNotice = notice;
}

SLKeptAsideNotice SLGetKeptAsideNotice() { return g_keptNotice.load(); }

void SLTellKeptAside(const tl_wchar* path, const tl_wchar* kept) {
  // A null name still reaches the notice, but changes neither the count nor the remembered name.
  if (kept) {
    std::lock_guard<std::mutex> hold(g_told.lock);
    g_told.kept.assign(kept);
    ++g_told.count;
  }
  // The lock is released by now, so a notice may itself call SLGetKeptAsideCount or
  // SLGetLastKeptAside without blocking on it.
  if (SLKeptAsideNotice notice = g_keptNotice.load()) notice(path, kept, g_keptContext.load());
}

tl_uint32 SLGetKeptAsideCount() {
  std::lock_guard<std::mutex> hold(g_told.lock);
  return g_told.count;
}

bool SLGetLastKeptAside(TLTX::TLString& kept) {
  std::lock_guard<std::mutex> hold(g_told.lock);
  // The text is copied out under the lock, because another thread may assign a new name right
  // after.
  kept.assign(g_told.count ? g_told.kept.c_str() : u"");
  return g_told.count != 0;
}

tl_int32 SLKeepFileAside(const tl_wchar* path, const tl_wchar* label, TLTX::TLString& kept) {
  kept.assign(u"");
  tl_uint64 size = 0;
  if (!SLGetFileSize(path, &size)) return kSLNoFile;
  // The file is read a piece at a time, however large it is: once for its digest, then
  // for the copy and its check.
  FileHandle file;
  file.handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!file.IsOpen()) return kSLFailed;
  BY_HANDLE_FILE_INFORMATION info;
  // The size was taken through an earlier handle. It is compared again on this one, which shares
  // only reading, so that the digest and the copy cover the same length.
  if (!GetFileInformationByHandle(file.handle, &info) ||
      ((static_cast<tl_uint64>(info.nFileSizeHigh) << 32) | info.nFileSizeLow) != size) {
    return kSLFailed;
  }
  PieceSource source(file.handle, size);
  tl_uint8 digest[16];
  if (!DigestOf(source, digest)) return kSLFailed;
  LastKept& last = GetLastKept();
  {
    std::lock_guard<std::mutex> hold(last.lock);
    tl_uint64 keptSize = 0;
    // The earlier copy is reused only if path, size and digest all match and the copy still exists
    // with that size; one deleted since is made again.
    if (!last.kept.empty() && std::u16string(last.path.c_str()) == std::u16string(path) && last.size == size &&
        std::memcmp(last.digest, digest, 16) == 0 && SLGetFileSize(last.kept.c_str(), &keptSize) && keptSize == size) {
      kept.assign(last.kept.c_str());
      return kSLKeptBefore;
    }
  }
  SYSTEMTIME now;
  GetSystemTime(&now);
  TLTX::TLString base;
  // The name is the full path, the label and the UTC time to the second, so the copy lands in the
  // same folder as the original.
  base.format(u"%s.%s-%04d%02d%02d-%02d%02d%02d", path, label ? label : u"kept", static_cast<tl_int32>(now.wYear),
              static_cast<tl_int32>(now.wMonth), static_cast<tl_int32>(now.wDay), static_cast<tl_int32>(now.wHour),
              static_cast<tl_int32>(now.wMinute), static_cast<tl_int32>(now.wSecond));
  tl_int32 code = kSLFailed;
  // The first try uses the plain name, the next ones add -2 to -99. Only a name in use moves on to
  // the next number; any other failure ends the loop.
  for (tl_int32 n = 1; n <= 99; ++n) {
    TLTX::TLString name;
    name.assign(base.c_str());
    if (n > 1) {
      TLTX::TLString number;
      number.format(u"-%d", n);
      name.append(number.c_str());
    }
    // A name in use, a file or anything else, is never written over.
    tl_uint64 taken = 0;
    if (SLGetFileSize(name.c_str(), &taken) || SLIsFolder(name.c_str())) continue;
    code = WriteWhole(name.c_str(), source, true);
    if (code == 3) continue;
    if (code == kSLDone) {
      // The copy holds the bytes digested above only if the file did not change meanwhile.
      tl_uint8 copied[16];
      FileHandle copy;
      copy.handle =
          CreateFileW(name.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
      PieceSource check(copy.handle, size);
      // The open test stands first, so DigestOf never reads through an invalid handle.
      if (!copy.IsOpen() || !DigestOf(check, copied) || std::memcmp(copied, digest, 16) != 0) {
        // The handle does not share deletion, so it has to be closed before DeleteFileW can remove
        // the copy.
        copy.Close();
        DeleteFileW(name.c_str());
        code = kSLFailed;
        break;
      }
      kept.assign(name.c_str());
      // The lock covers just the update of the record, not the slow copying before it.
      std::lock_guard<std::mutex> hold(last.lock);
      last.path.assign(path);
      last.kept.assign(name.c_str());
      last.size = size;
      std::memcpy(last.digest, digest, 16);
    }
    break;
  }
  // Code 3 is internal to this file: when each tried name was taken, the caller gets a plain
  // failure.
  return code == 3 ? kSLFailed : code;
}

// Judges the header and those entries the format defines; other entries in the file are not looked
// at. Running out of memory is not held against the file: neither ReadEntry's nor SLCheckStored's
// shortage makes it broken.
tl_int32 SLCheckWhole(const SLContentFormat& format, const tl_wchar* path) {
  tl_uint64 size = 0;
  if (!SLGetFileSize(path, &size)) return kSLNoFile;
  SLArchiveView view;
  const tl_int32 open = view.Open(path, true, format);
  if (open == kSLNoFile) return kSLNoFile;
  if (open != kSLDone) return kSLBroken;
  for (tl_uint32 i = 6; i < format.GetSlotCount(); ++i) {
    if (!format.IsSlotDefined(i)) continue;
    TLTX::TLString name;
    SLMakeEntryName(i, name);
    const tl_uint8* record = view.FindEntry(name.c_str());
    if (!record) continue;  // an entry the file never had
    if (!view.IsRecordSound(record)) return kSLBroken;
    tl_uint8* bytes = nullptr;
    tl_uint32 length = 0;
    const tl_int32 read = view.ReadEntry(record, &bytes, &length);
    if (read == kSLBroken) return kSLBroken;
    // The protected digest as a load checks it (a failure of the service counts too: a
    // copy too many is kept rather than a file lost).
    tl_int32 error = 0;
    // With protection on, even an empty content is stored with a length word and a blob, so a
    // stored length of 0 cannot be a valid entry.
    if (read == kSLDone && length == 0 && SLIsProtectionOn()) error = kSLStoreBroken;
    // The check rewrites its buffer, which does no harm here: ReadEntry returned a private copy
    // that is freed next.
    if (read == kSLDone && length > 0) SLCheckStored(bytes, length, true, &error);
    SLFree(bytes);
    if (error != 0 && error != kSLStoreNoMemory) return kSLBroken;
  }
  return kSLDone;
}

// ---- the view

tl_int32 SLArchiveView::Open(const tl_wchar* path, bool mount, const SLContentFormat& format) {
  // Closing first lets a view be opened again, and each failure below leaves it closed and
  // unmounted.
  Close();
  tl_uint64 fileSize = 0;
  if (!SLGetFileSize(path, &fileSize)) return kSLNoFile;
  FileHandle file;
  file.handle = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
  if (!file.IsOpen()) return kSLBroken;
  tl_uint8 head[kSLHeaderSize];
  if (fileSize < kSLHeaderSize || !ReadAt(file.handle, 0, head, kSLHeaderSize) ||
      TLIO::TLBinder4Archive::CheckHead(head, kSLHeaderSize, false) != 0 || std::memcmp(head, "BND4", 4) != 0) {
    TLTrace("SaveLoad2: %ls: the header cannot be read", path);
    return kSLBroken;
  }
  // A file written with the signature disabled has zeros here and is accepted without a
  // comparison.
  if (head[0x18] != 0) {
    char signature[8];
    SLComputeSignature(format, signature);
    if (std::memcmp(head + 0x18, signature, 8) != 0) {
      TLTrace("SaveLoad2: %ls: the signature differs", path);
      return kSLBroken;
    }
  }
  // The header block: the data start's low word, within the file, and of the one layout
  // this library writes (32-byte records, UTF-16 names, 32-bit offsets).
  const tl_uint32 want = TLIO::LoadU32(head + 0x28);
  const tl_uint32 count = TLIO::LoadU32(head + 0x0C);
  // The records must fit before the data start. The product is made in 64 bits: 0x08000000 records
  // of 32 bytes are 0x100000000 bytes, which 32 bits would turn into 0.
  if (want < kSLHeaderSize || want > fileSize || TLIO::LoadU64(head + 0x20) != kSLRecordSize || head[0x30] != 1 ||
      head[0x31] != 0x20 || static_cast<tl_uint64>(count) * kSLRecordSize + kSLHeaderSize > want) {
    TLTrace("SaveLoad2: %ls: the header block cannot be read", path);
    return kSLFailed;
  }
  tl_uint8* block = static_cast<tl_uint8*>(SLAllocate(want, 16));
  if (!block) return kSLFailed;
  if (!ReadAt(file.handle, 0, block, want)) {
    SLFree(block);
    return kSLFailed;
  }
  // Every name: even, inside the block, its terminator inside the block.
  for (tl_uint32 i = 0; i < count; ++i) {
    const tl_uint32 at = TLIO::LoadU32(block + kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * i + 0x14);
    bool terminated = false;
    if ((at & 1) == 0) {
      // The position is 64 bits wide, so a name offset near the 32-bit limit ends the loop at once
      // instead of wrapping back into the block. FindEntry relies on this check and scans without
      // limits of its own.
      for (tl_uint64 p = at; p + 1 < want; p += 2) {
        if (block[p] == 0 && block[p + 1] == 0) {
          terminated = true;
          break;
        }
      }
    }
    if (!terminated) {
      SLFree(block);
      TLTrace("SaveLoad2: %ls: the header block cannot be parsed", path);
      return kSLFailed;
    }
  }
  // The members are set only after each check has passed, so an open view always has a block that
  // can be walked.
  block_ = block;
  blockSize_ = want;
  fileSize_ = fileSize;
  path_.assign(path);
  // An unmounted view can still find and judge entries; only ReadEntry refuses to work on it.
  mounted_ = mount;
  return kSLDone;
}

tl_int32 SLArchiveView::Close() {
  mounted_ = false;
  SLFree(block_);
  block_ = nullptr;
  blockSize_ = 0;
  fileSize_ = 0;
  path_.assign(u"");
  return kSLDone;
}

// The result points into the view's own block: it is valid until Close, and SLSaveOperation writes
// through it to keep the block in step with the file.
tl_uint8* SLArchiveView::FindEntry(const tl_wchar* name, tl_uint32* index) const {
  if (!block_ || !name || !name[0]) return nullptr;
  const tl_uint32 count = TLIO::LoadU32(block_ + 0x0C);
  for (tl_uint32 i = 0; i < count; ++i) {
    tl_uint8* record = block_ + kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * i;
    const tl_uint8* stored = block_ + TLIO::LoadU32(record + 0x14);  // terminated inside the block (Open)
    tl_size k = 0;
    while (name[k] && (stored[2 * k] | (stored[2 * k + 1] << 8)) == name[k]) ++k;
    // Both names must end together, so USER_DATA00 does not match USER_DATA001. The scan cannot
    // pass the stored terminator, as it differs from any character still left in the name.
    if (name[k] == 0 && stored[2 * k] == 0 && stored[2 * k + 1] == 0) {
      if (index) *index = i;
      return record;
    }
  }
  return nullptr;
}

bool SLArchiveView::IsRecordSound(const tl_uint8* record) const {
  if (!record) return false;
  const tl_uint64 size = TLIO::LoadU64(record + 8);
  const tl_uint64 offset = TLIO::LoadU32(record + 0x10);
  const tl_uint64 padding = TLIO::LoadU32(record + 0x18);
  // The entry needs room for its digest, must start behind the header block and must end inside
  // the file, padding included. The three values are held in 64 bits and are at most 32 bits large
  // here, so their sum cannot wrap. SLBindOperation writes the flag byte 0x50, which contains the
  // bit 0x10.
  return (record[0] & 0x10) != 0 && size >= 16 && size <= 0xFFFFFFFFu && offset >= blockSize_ &&
         offset + size + padding <= fileSize_;
}

tl_int32 SLArchiveView::ReadEntry(const tl_uint8* record, tl_uint8** bytes, tl_uint32* size) const {
  *bytes = nullptr;
  *size = 0;
  // Success hands the caller a block to free with SLFree, or null with length 0 for an empty
  // entry. On failure both outputs stay null and 0.
  if (!mounted_ || !IsRecordSound(record)) return kSLBroken;
  const tl_uint64 offset = TLIO::LoadU32(record + 0x10);
  const tl_uint32 length = static_cast<tl_uint32>(TLIO::LoadU64(record + 8) - 16);
  FileHandle file;
  // The file is opened anew for each read and may have changed since Open; the digest test below
  // catches bytes that no longer belong to the record.
  file.handle = CreateFileW(path_.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  tl_uint8 digest[16];
  if (!file.IsOpen() || !ReadAt(file.handle, offset, digest, 16)) return kSLBroken;
  tl_uint8* block = nullptr;
  if (length) {
    block = static_cast<tl_uint8*>(SLAllocate(length, 16));
    // Kept apart from damage, so that callers do not treat a sound file as broken.
    if (!block) return kSLNoMemory;
    if (!ReadAt(file.handle, offset + 16, block, length)) {
      SLFree(block);
      return kSLBroken;
    }
  }
  tl_uint8 check[16];
  // An empty entry is checked too: SLMd5 does not touch the null block when the length is 0.
  SLMd5(block, length, check);
  if (std::memcmp(check, digest, 16) != 0) {
    SLFree(block);
    return kSLBroken;
  }
  *bytes = block;
  *size = length;
  return kSLDone;
}

// ---- operations

tl_int32 SLExistsCheck(const tl_wchar* path) {
  tl_uint64 size = 0;
  return SLGetFileSize(path, &size) ? kSLDone : kSLFailed;
}

tl_int32 SLFitCheck(const SLSaveContent& content, const tl_wchar* path) {
  SLArchiveView view;
  // Whatever keeps the file from opening, its absence included, is answered with a rebuild.
  if (view.Open(path, false, content.GetFormat()) != kSLDone) return kSLMustRebuild;
  const tl_uint32 count = content.GetFormat().GetSlotCount();
  if (count <= 6) return kSLFitsInPlace;
  for (tl_uint32 i = 6; i < count; ++i) {
    // Slots without new data place no demand: an in-place save leaves their entries alone.
    if (!content.HoldsSlot(i)) continue;
    TLTX::TLString name;
    SLMakeEntryName(i, name);
    const tl_uint8* record = view.FindEntry(name.c_str());
    tl_uint64 needed = 0;
    const tl_int32 code = SLStoredSize(content.GetSlotLength(i), &needed);
    if (code != kSLDone) return code;
    if (!record || !view.IsRecordSound(record)) return kSLMustRebuild;
    // An entry may grow into its padding: a size of 100 with 12 bytes of padding takes up to 112,
    // and 113 means a rebuild.
    if (TLIO::LoadU64(record + 8) + TLIO::LoadU32(record + 0x18) < needed) return kSLMustRebuild;
  }
  return kSLFitsInPlace;
}

tl_int32 SLBindOperation(const SLSaveContent& content, const tl_wchar* path) {
  const SLContentFormat& format = content.GetFormat();
  SLArchiveView view;
  // The result is not needed: after a failed open the view is unmounted, and the slots without
  // data fall back to zeros or an empty entry.
  view.Open(path, true, format);
  const tl_uint32 slotCount = format.GetSlotCount();
  BuildEntry* entries = static_cast<BuildEntry*>(SLAllocate(sizeof(BuildEntry) * (slotCount ? slotCount : 1), 16));
  if (!entries) return kSLNoMemory;
  tl_uint32 n = 0;
  tl_uint64 nameBytes = 0;
  tl_int32 code = kSLDone;
  static const tl_uint8 kNothing[1] = {0};
  for (tl_uint32 i = 6; i < slotCount && code == kSLDone; ++i) {
    if (!format.IsSlotDefined(i)) continue;
    // The array is raw memory and n counts the entries constructed so far, so the cleanup destroys
    // exactly those even after an early break.
    BuildEntry& e = *new (&entries[n++]) BuildEntry();
    SLMakeEntryName(i, e.name);
    nameBytes += 2 * e.name.size() + 2;
    if (content.HoldsSlot(i)) {
      // This read also completes a slot digest that is still due, so the bytes are final before
      // they are stored.
      e.bytes = content.GetSlotBytes(i);
      e.length = content.GetSlotLength(i);
    } else {
      bool taken = false;
      const tl_uint8* record = view.IsMounted() ? view.FindEntry(e.name.c_str()) : nullptr;
      if (record && view.IsRecordSound(record)) {
        tl_uint8* copy = nullptr;
        tl_uint32 size = 0;
        // A damaged entry is never carried into the new file with a fresh digest.
        const tl_int32 read = view.ReadEntry(record, &copy, &size);
        if (read == kSLDone && size > 0) {
          e.owned = copy;
          e.bytes = copy;
          e.length = size;
          // Bytes from the old file already are in stored form, with length word and blob if
          // protected; marking them copied keeps them from being wrapped a second time.
          e.copied = true;
          taken = true;
        } else {
          SLFree(copy);
          if (read == kSLBroken) TLTrace("SaveLoad2: entry %ls of the old file is damaged; not kept", e.name.c_str());
        }
      }
      if (!taken && format.GetSlotSize(i) != 0) {
        const tl_uint32 declared = format.GetSlotSize(i);
        tl_uint8* zeros = static_cast<tl_uint8*>(SLAllocate(declared, 16));
        if (!zeros) {
          code = kSLNoMemory;
          break;
        }
        // A declared slot without data gets zeros as fresh content, so it passes through
        // SLWriteStored like data from the caller.
        std::memset(zeros, 0, declared);
        e.owned = zeros;
        e.bytes = zeros;
        e.length = declared;
      } else if (!taken) {
        // No data, no declared size, no old entry: an empty stored content.
        e.bytes = kNothing;
        // Such an entry consists of its 16-byte digest alone.
        e.length = 0;
        e.copied = true;
      }
    }
    if (e.copied) {
      e.entrySize = 16 + static_cast<tl_uint64>(e.length);
    } else {
      code = SLStoredSize(e.length, &e.entrySize);
    }
  }
  view.Close();
  // The names are padded so that the data starts on a multiple of 16. PRELOAD_DATA and
  // USER_DATA000 take 26 bytes each with terminators, 52 together, rounded up to 64.
  const tl_uint64 dataStart = kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * n + Round16(nameBytes);
  tl_uint64 imageSize = dataStart;
  for (tl_uint32 k = 0; k < n; ++k) imageSize += Round16(entries[k].entrySize);
  tl_uint8* image = nullptr;
  // Keeps the file within what ReadWholeFile accepts for a later in-place save, and the lengths
  // within a signed 32-bit count.
  if (code == kSLDone && imageSize > 0x7FFFFFFFu) code = kSLFailed;
  if (code == kSLDone) {
    image = static_cast<tl_uint8*>(SLAllocate(imageSize, 16));
    if (!image) code = kSLNoMemory;
  }
  if (code == kSLDone) {
    // Padding and the fields not set below stay zero; a zero signature field is what Open takes as
    // unsigned.
    std::memset(image, 0, static_cast<tl_size>(imageSize));
    std::memcpy(image, "BND4", 4);
    Put32(image + 0x08, 0x00010000u);
    Put32(image + 0x0C, n);
    Put64(image + 0x10, kSLHeaderSize);
    if (format.IsSignatureEnabled()) SLComputeSignature(format, reinterpret_cast<char*>(image + 0x18));
    Put64(image + 0x20, kSLRecordSize);
    Put64(image + 0x28, dataStart);
    image[0x30] = 1;
    image[0x31] = 0x20;
    tl_uint64 nameAt = kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * n;
    tl_uint64 dataAt = dataStart;
    for (tl_uint32 k = 0; k < n && code == kSLDone; ++k) {
      BuildEntry& e = entries[k];
      // The space behind the digest: an entry of 100 bytes occupies 112, leaving a buffer of 96
      // for 84 stored bytes and 12 of padding.
      const tl_uint64 buffer = Round16(e.entrySize) - 16;
      const tl_uint64 padding = Round16(e.entrySize) - e.entrySize;
      tl_uint8* record = image + kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * k;
      record[0] = 0x50;
      Put32(record + 0x04, 0xFFFFFFFFu);
      Put64(record + 0x08, e.entrySize);
      Put32(record + 0x10, static_cast<tl_uint32>(dataAt));
      Put32(record + 0x14, static_cast<tl_uint32>(nameAt));
      Put32(record + 0x18, static_cast<tl_uint32>(padding));
      for (tl_size c = 0; c < e.name.size(); ++c) {
        image[nameAt + 2 * c] = static_cast<tl_uint8>(e.name[c]);
        image[nameAt + 2 * c + 1] = static_cast<tl_uint8>(e.name[c] >> 8);
      }
      nameAt += 2 * e.name.size() + 2;
      TLIO::TLMemoryOutputStream out(image + dataAt + 16, static_cast<tl_uint32>(buffer));
      tl_int32 error = 0;
      const tl_uint32 stored = e.copied ? (e.length ? static_cast<tl_uint32>(out.Write(e.bytes, static_cast<tl_int32>(e.length))) : 0)
                                        : SLWriteStored(out, e.bytes, e.length, true, &error);
      // The offsets were planned from the computed sizes, so a stored form of another length makes
      // the whole rebuild fail.
      if (error != 0 || stored != e.entrySize - 16) {
        code = kSLFailed;
        break;
      }
      if (stored + padding != buffer) TL_PANIC("encryptedSize+paddingSize must be same value as bufferSize");
      // The digest covers the stored form without its padding, the same range ReadEntry checks.
      SLMd5(image + dataAt + 16, stored, image + dataAt);
      dataAt += Round16(e.entrySize);
    }
    if (code == kSLDone) {
      if (dataAt != imageSize) TL_PANIC("wrong file size");
      if (dataAt % 16 != 0) TL_PANIC("wrong file alignment.");
      code = SLReplaceFile(path, image, imageSize);
    }
  }
  SLFree(image);
  for (tl_uint32 k = 0; k < n; ++k) {
    // Success and failure both pass here, and null pointers are harmless to SLFree, so no step
    // above needs a cleanup of its own.
    SLFree(entries[k].owned);
    entries[k].~BuildEntry();
  }
  SLFree(entries);
  return code;
}

tl_int32 SLSaveOperation(const tl_wchar* path, tl_uint32 slot, SLArchiveView& view, const SLSaveContent& content) {
  // These slots have no entry in the archive, so there is nothing to write and this counts as
  // done.
  if (slot <= 5) return kSLDone;
  TLTX::TLString name;
  SLMakeEntryName(slot, name);
  tl_uint32 recordIndex = 0;
  tl_uint8* record = view.FindEntry(name.c_str(), &recordIndex);
  if (!record) return kSLNoMemory;
  tl_uint64 needed = 0;
  const tl_int32 code = SLStoredSize(content.GetSlotLength(slot), &needed);
  if (code != kSLDone) return code;
  if (!view.IsRecordSound(record)) return kSLFailed;
  const tl_uint64 entrySize = TLIO::LoadU64(record + 8);
  // The digest, the stored form and the padding: the room the entry can use without moving its
  // neighbours.
  const tl_uint64 allocation = entrySize + TLIO::LoadU32(record + 0x18);
  // The fit check ran on an earlier open: a file replaced since then may hold a smaller
  // allocation. That is a file that changed, never an internal error.
  if (allocation < needed) {
    TLTrace("SaveLoad2: %ls: entry %ls no longer takes the content in place; the file changed", path, name.c_str());
    return kSLFailed;
  }
  const tl_uint64 offset = TLIO::LoadU32(record + 0x10);
  // The old file whole, with this entry's allocation and record replaced.
  tl_uint8* image = nullptr;
  tl_uint64 size = 0;
  if (!ReadWholeFile(path, &image, &size)) return kSLFailed;
  // The record's offset comes from the view, so it may be applied to this image only if the file
  // still has the same length and the same header block.
  if (size != view.GetFileSize() || offset + allocation > size ||
      std::memcmp(image, view.GetBlock(), view.GetBlockSize()) != 0) {
    // The file changed under the open view.
    SLFree(image);
    return kSLFailed;
  }
  tl_uint8* entry = image + offset;
  // The whole allocation is cleared, so the remains of a longer old content do not survive in the
  // padding.
  std::memset(entry, 0, static_cast<tl_size>(allocation));
  TLIO::TLMemoryOutputStream out(entry + 16, static_cast<tl_uint32>(needed - 16));
  tl_int32 error = 0;
  const tl_uint32 stored = SLWriteStored(out, content.GetSlotBytes(slot), content.GetSlotLength(slot), true, &error);
  if (error != 0) {
    SLFree(image);
    return kSLFailed;
  }
  if (stored != needed - 16) TL_PANIC("encryptedSize must be same value as bufferSize");
  SLMd5(entry + 16, stored, entry);
  tl_uint8* fileRecord = image + kSLHeaderSize + static_cast<tl_uint64>(kSLRecordSize) * recordIndex;
  // Size and padding change together while their sum stays the same: in an allocation of 112, a
  // new size of 90 leaves 22 of padding, and a later save can use all 112 again.
  if (needed != entrySize) {
    Put64(fileRecord + 8, needed);
    Put32(fileRecord + 0x18, static_cast<tl_uint32>(allocation - needed));
  }
  const tl_int32 written = SLReplaceFile(path, image, size);
  // The view's record follows only after the file was replaced. Without this, saving the next slot
  // through the same view would find a different header block and fail.
  if (written == kSLDone) std::memcpy(record, fileRecord, kSLRecordSize);
  SLFree(image);
  return written;
}

tl_int32 SLLoadEntry(tl_uint32 slot, SLLoadContent& content, const SLArchiveView& view) {
  // Cleared before anything can fail, so an unsuccessful load leaves no bytes of an earlier one
  // behind.
  content.ClearSlot(slot);
  TLTX::TLString name;
  SLMakeEntryName(slot, name);
  const tl_uint8* record = view.FindEntry(name.c_str());
  if (!record || !view.IsRecordSound(record) || !view.IsMounted()) {
    TLTrace("SaveLoad2: entry %ls is missing or lies outside the file", name.c_str());
    return kSLBroken;
  }
  tl_uint8* buffer = nullptr;
  tl_uint32 size = 0;
  const tl_int32 read = view.ReadEntry(record, &buffer, &size);
  if (read != kSLDone) {
    if (read == kSLBroken) TLTrace("SaveLoad2: entry %ls is damaged", name.c_str());
    return read;
  }
  if (size == 0) {
    // A protected entry has at least its length word and blob, so an empty one is damage; without
    // protection it is a valid empty slot.
    if (SLIsProtectionOn()) return kSLBroken;
    content.StoreSlot(slot, nullptr, 0);
    return kSLDone;
  }
  tl_int32 error = 0;
  const tl_uint32 length = SLCheckStored(buffer, size, true, &error);
  if (error != 0 || (!SLIsProtectionOn() && length != size)) {
    SLFree(buffer);
    TLTrace("SaveLoad2: entry %ls does not read back", name.c_str());
    return kSLBroken;
  }
  // The content now owns the buffer. With protection the block is larger than the length given, as
  // the content was moved to its front.
  content.StoreSlot(slot, buffer, length);
  return kSLDone;
}

tl_int32 SLNeededSize(const SLSaveContent& content, const tl_wchar* path, tl_uint64* needed) {
  const SLContentFormat& format = content.GetFormat();
  SLArchiveView view;
  // If the file does not open, the view stays empty, FindEntry finds nothing and declared sizes
  // are used instead.
  view.Open(path, false, format);
  tl_uint64 names = 0, data = 0;
  for (tl_uint32 i = 6; i < format.GetSlotCount(); ++i) {
    if (!format.IsSlotDefined(i)) continue;
    TLTX::TLString name;
    SLMakeEntryName(i, name);
    names += 2 * name.size() + 2;
    tl_uint64 size = 0;
    // The order of the cases follows SLBindOperation: new data first, then the old entry, then the
    // declared size, and otherwise nothing.
    if (content.HoldsSlot(i)) {
      const tl_int32 code = SLStoredSize(content.GetSlotLength(i), &size);
      if (code != kSLDone) return code;
    } else if (const tl_uint8* record = view.FindEntry(name.c_str()); record && view.IsRecordSound(record)) {
      // An old entry counts with its whole allocation, padding included.
      size = TLIO::LoadU64(record + 8) + TLIO::LoadU32(record + 0x18);
    } else if (format.GetSlotSize(i) != 0) {
      const tl_int32 code = SLStoredSize(format.GetSlotSize(i), &size);
      if (code != kSLDone) return code;
    }
    data += size;
  }
  *needed = kSLHeaderSize + data + Round16(names);
  return kSLDone;
}

tl_int32 SLSpaceCheck(const SLSaveContent& content, SLStorage* storage, const tl_wchar* path) {
  tl_uint64 needed = 0;
  const tl_int32 code = SLNeededSize(content, path, &needed);
  if (code != kSLDone) return code;
  // Every write makes a whole new copy beside the old file before the rename, and a copy
  // over a longer file keeps its tail: the volume must hold the whole new copy while the
  // old file is still there.
  tl_uint64 existing = 0;
  // The larger of the two sizes counts: with 800 bytes needed and an old file of 1000, the check
  // asks for 1000.
  if (SLGetFileSize(path, &existing) && existing > needed) needed = existing;
  // No storage at all is treated as state 3. Any state but 0 is returned as the result, so the
  // free space below is asked only of a storage that exists.
  const tl_int32 state = storage ? storage->GetState() : 3;
  if (state != 0) return state;
  return storage->GetFreeSpace() < needed ? kSLNoSpace : kSLDone;
}

}  // namespace SaveLoad2
