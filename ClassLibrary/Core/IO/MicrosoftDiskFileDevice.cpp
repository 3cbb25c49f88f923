/*
 * Serves files on Windows disks in two layers: a device that turns mount-style paths into full
 * Win32 paths, and operators that carry out the work on one path each. CreateOperator resolves the
 * path and builds the operator, which holds a reference on its device. Many operations pair a
 * single attempt, named with Once, with a wrapper that hands it to RunWithRetry; results travel in
 * the return value and status_. The flags in state_ and the attributes in info_ act as a cache
 * shared by the queries, opening, seeking and reading. Folder listing goes through the device's
 * enumerator SPI, which keeps the last Win32 error.
 */
#include "ClassLibrary/Core/IO/MicrosoftDiskFileDevice.h"

#include <cstring>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "Platform/Win32/Win32Sync.h"

namespace TLIO {
namespace win32 {

namespace {

const char kDeviceSource[] = "ClassLibrary/Core/IO/Source/Win32/MicrosoftDiskFileDevice";

// SEM_FAILCRITICALERRORS for the life of a scope: a missing medium shows no dialog.
class FailCriticalErrors {
 public:
  FailCriticalErrors() : previous_(SetErrorMode(SEM_FAILCRITICALERRORS)) {}
  ~FailCriticalErrors() { SetErrorMode(previous_); }

 private:
  // SetErrorMode replaces the whole mode of the process and returns the old one, so the old value
  // is put back as it was rather than one flag being cleared.
  UINT previous_;
};

void ToBackslashes(TLWString& path) {
  for (tl_wchar& c : path) {
    if (c == u'/') c = u'\\';
  }
}

// Whether the `length` units at `start` of text spell the literal.
bool Equal(const TLWString& text, tl_size start, tl_size length, const tl_wchar* literal) {
  return TLWideEquals(text.data() + start, length, literal, TLWcslen(literal));
}

// The program's folder with its final backslash ("." when the path has no folder).
TLWString ProgramFolder() {
  tl_wchar module[MAX_PATH + 1] = {};
  // A return of MAX_PATH means the name was cut short. It is then treated like a failure: the path
  // becomes empty and the result is ".".
  const DWORD n = GetModuleFileNameW(nullptr, module, MAX_PATH);
  TLWString path = TLMakeWString(module, n < MAX_PATH ? n : 0, TLGetSystemHeap());
  if (path.size() >= 2) {
    // The search starts one unit before the last, so a final backslash is not taken for the
    // separator. "C:\App\run.exe" gives "C:\App\".
    const tl_size cut = path.rfind(u'\\', path.size() - 2);
    if (cut != TLWString::npos) return path.substr(0, cut + 1);
  }
  return TLMakeWString(u".", TLGetSystemHeap());
}

}  // namespace

// Folds Win32 codes into the library's status values. Codes without a case of their own become
// kTLIOFailure, so a caller that must tell such errors apart has to look at the Win32 code itself.
tl_int32 MapWin32Error(DWORD error) {
  switch (error) {
    case 0: return kTLIOSuccess;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return kTLIONotFound;
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return kTLIOAccessDenied;
    case ERROR_NOT_ENOUGH_MEMORY:
    case ERROR_OUTOFMEMORY: return kTLIOOutOfMemory;
    case ERROR_NO_MORE_FILES: return kTLIONoMoreEntries;
    case ERROR_DISK_FULL: return kTLIODiskFull;
    case ERROR_DIR_NOT_EMPTY: return kTLIODirectoryNotEmpty;
    default: return kTLIOFailure;
  }
}

// ---- enumerator SPI ----

bool MicrosoftDiskFileEnumeratorSPI::Skip(HANDLE handle, WIN32_FIND_DATAW* data, bool first, TLWString& name) {
  bool have = first;
  for (;;) {
    if (!have) {
      if (!FindNextFileW(handle, data)) return false;
    }
    have = false;
    const tl_wchar* n = data->cFileName;
    // Only the exact names "." and ".." are passed over; ".cfg" or "..." is reported.
    if ((n[0] == u'.' && n[1] == 0) || (n[0] == u'.' && n[1] == u'.' && n[2] == 0)) continue;
    name = n;
    // A final backslash marks a folder in the result: the folder "sub" is reported as "sub\", the
    // file "sub" as "sub".
    if (data->dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) name.push_back(u'\\');
    return true;
  }
}

bool MicrosoftDiskFileEnumeratorSPI::FindFirst(const tl_wchar* directory, TLFileSearchHandle* handle, TLWString& name) {
  TLWString pattern = TLMakeWString(directory, TLGetSystemHeap());
  // The pattern is joined without a separator, so `directory` has to end in a backslash: "C:\a\"
  // becomes "C:\a\*.*".
  pattern.append(u"*.*");
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(pattern.c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) {
    lastError_ = ::GetLastError();
    return false;
  }
  *handle = find;
  name.clear();
  // The handle is already stored for the caller here, so a folder with nothing but dot entries
  // returns false yet leaves a search that Close has to end.
  const bool found = Skip(find, &data, true, name);
  // The code tells the end of the list from a real failure, and NextEntry reads it later. It has
  // meaning only when the result is false.
  lastError_ = ::GetLastError();
  return found;
}

// Clearing the handle makes a second Close on the same variable do nothing.
void MicrosoftDiskFileEnumeratorSPI::Close(TLFileSearchHandle* handle) {
  if (*handle) FindClose(*handle);
  *handle = nullptr;
}

bool MicrosoftDiskFileEnumeratorSPI::FindNext(TLFileSearchHandle handle, TLWString& name) {
  WIN32_FIND_DATAW data;
  const bool found = Skip(handle, &data, false, name);
  lastError_ = ::GetLastError();
  return found;
}

// ---- device ----

bool MicrosoftDiskFileDevice::MakeFullPath(TLWString& path) {
  tl_wchar full[MAX_PATH + 1] = {};
  const DWORD n = GetFullPathNameW(path.c_str(), MAX_PATH + 1, full, nullptr);
  // When the buffer is too small the call returns the size it needs, which is above MAX_PATH, and
  // `full` then holds no usable text.
  if (n == 0 || n > MAX_PATH) {
    path.clear();
  } else {
    path.assign(full, n);
  }
  return true;
}

// Rewrites a path with a mount name into a full Win32 path, in place. Leading colons are skipped
// when the name is looked for. False means that the mount is not served or that TLPathStaysInside
// turned down the rest of the path.
bool MicrosoftDiskFileDevice::ResolvePath(TLWString& path) {
  tl_size start = 0;
  while (start < path.size() && path[start] == u':') ++start;
  const tl_size colon = path.find(u':', start);
  // A single unit before the colon is a drive letter, not a mount: "C:/data/a.bin" has its colon
  // at 1 and becomes "C:\data\a.bin". A path without a colon takes the same way.
  if (colon == TLWString::npos || colon - start == 1) {
    ToBackslashes(path);
    return MakeFullPath(path);
  }
  const tl_size length = colon - start;
  if (Equal(path, start, length, u"title") || Equal(path, start, length, u"install")) {
    if (!TLPathStaysInside(path, colon + 2)) return false;
    const TLWString folder = ProgramFolder();
    // Two units past the name go as well, the colon and the separator, because the folder brings
    // its own final backslash. With the program in C:\App, the first 7 units of
    // "title:/data/a.bin" are replaced, giving "C:\App\data\a.bin". The length is capped for a
    // path that ends at the colon.
    path.replace(0, colon + 2 < path.size() ? colon + 2 : path.size(), folder.data(), folder.size());
    ToBackslashes(path);
    return MakeFullPath(path);
  }
  if (Equal(path, start, length, u"temp")) {
    if (!TLPathStaysInside(path, colon + 1)) return false;
    tl_wchar folder[MAX_PATH + 1] = {};
    const DWORD n = GetTempPathW(MAX_PATH, folder);
    if (n == 0 || n >= MAX_PATH) return false;
    // Here the separator after the colon stays, so "temp:/a" holds two in a row after the folder;
    // GetFullPathNameW folds them into one.
    path.replace(0, colon + 1, folder, n);
    ToBackslashes(path);
    return MakeFullPath(path);
  }
  return false;  // "debug" and every other mount name
}

bool MicrosoftDiskFileDevice::MakeTempFileName(TLWString& path) {
  tl_wchar folder[MAX_PATH + 1] = {};
  tl_wchar name[MAX_PATH + 1] = {};
  if (GetTempPathW(MAX_PATH + 1, folder) == 0) return false;
  // With 0 as the unique number, Windows picks a free name and creates an empty file under it, so
  // the name is taken from this point on.
  if (GetTempFileNameW(folder, u"TL2", 0, name) == 0) return false;
  path = name;
  return true;
}

// Resolves `path` in place, so the caller sees the full form afterwards. A null heap means the
// default heap, and null is returned when the path does not resolve.
TLFileOperator* MicrosoftDiskFileDevice::CreateOperator(TLWString& path, const tl_wchar*, void* owner,
                                                        TLKR::TLAllocator* heap, bool flag) {
  if (!heap) heap = TLGetDefaultHeap();
  if (!ResolvePath(path)) return nullptr;
  // With the flag set, the operator works on a new temporary file; the given path still has to
  // resolve but is not opened.
  if (flag) {
    TLWString temp = TLMakeWString(TLGetSystemHeap());
    if (!MakeTempFileName(temp)) return nullptr;
    return TLOpenFileOperator(temp, owner, heap);
  }
  return new (8, heap) MicrosoftDiskFileOperator(path.c_str(), this, owner, heap);
}

namespace {

// Removable, network and unknown drives all count as undetermined.
tl_int32 MediumOfDrive(const tl_wchar* root) {
  switch (GetDriveTypeW(root)) {
    case DRIVE_FIXED: return kTLMediumFixedDisk;
    case DRIVE_CDROM: return kTLMediumOpticalDisc;
    default: return kTLMediumUndetermined;
  }
}

// The medium of a path that needs no folder of the program's own to resolve, worked out
// on the stack (a status query comes with every file a loader is picked for): the drive
// of its full form for a path without a mount name, the text before its first
// backslash for a mount name the device does not serve. False for every other path.
bool QuickMedium(const tl_wchar* text, tl_int32* medium) {
  const tl_size length = TLWcslen(text);
  if (length > MAX_PATH) return false;
  tl_size start = 0;
  while (start < length && text[start] == u':') ++start;
  tl_size colon = start;
  while (colon < length && text[colon] != u':') ++colon;
  tl_wchar root[MAX_PATH + 1];
  // The same test as in ResolvePath: no mount name, or a drive letter.
  if (colon == length || colon - start == 1) {
    tl_wchar given[MAX_PATH + 1];
    for (tl_size i = 0; i < length; ++i) given[i] = text[i] == u'/' ? u'\\' : text[i];
    given[length] = 0;
    const DWORD n = GetFullPathNameW(given, MAX_PATH + 1, root, nullptr);
    // A path without a full form is taken as empty.
    tl_size cut = n == 0 || n > MAX_PATH ? 0 : n;
    for (tl_size i = 0; i < cut; ++i) {
      // Lowering `cut` also ends the loop, so the text stops before the first backslash:
      // "C:\data\a.bin" leaves "C:".
      if (root[i] == u'\\') cut = i;
    }
    root[cut] = 0;
    *medium = MediumOfDrive(root);
    return true;
  }
  const tl_size nameLength = colon - start;
  // These names must match the mounts ResolvePath serves. One added there but not here would be
  // answered from its raw text, without its folder.
  if (TLWideEquals(text + start, nameLength, u"title", 5) || TLWideEquals(text + start, nameLength, u"install", 7) ||
      TLWideEquals(text + start, nameLength, u"temp", 4)) {
    return false;
  }
  // Any other mount name does not resolve: the path is taken as it was given.
  tl_size cut = 0;
  while (cut < length && text[cut] != u'\\') ++cut;
  // The length check at the top keeps `cut` at MAX_PATH or less, which leaves room in `root` for
  // the final zero.
  std::memcpy(root, text, cut * sizeof(tl_wchar));
  root[cut] = 0;
  *medium = MediumOfDrive(root);
  return true;
}

}  // namespace

tl_int32 MicrosoftDiskFileDevice::QueryStatus(const tl_wchar* pathText, tl_uint32) {
  tl_int32 medium = kTLMediumUndetermined;
  // The device opens no path longer than MAX_PATH: a longer one is answered before
  // anything is copied (a copy, and its growth by a mount's folder, could take the
  // whole system heap).
  if (pathText && TLWcslen(pathText) > MAX_PATH) return kTLMediumUndetermined;
  // Past this line come only a null path and the mounts title, install and temp, which need
  // ResolvePath.
  if (pathText && QuickMedium(pathText, &medium)) return medium;
  // A path that does not resolve is taken as it was given.
  TLWString path = TLMakeWString(pathText, TLGetSystemHeap());
  if (!ResolvePath(path)) path = pathText ? pathText : u"";
  const tl_size cut = path.find(u'\\');
  if (cut != TLWString::npos) path.resize(cut);
  switch (GetDriveTypeW(path.c_str())) {
    case DRIVE_FIXED: return kTLMediumFixedDisk;
    case DRIVE_CDROM: return kTLMediumOpticalDisc;
    default: return kTLMediumUndetermined;
  }
}

TLFileDevice* CreateMicrosoftDiskFileDevice() { return new (4, TLGetSystemHeap()) MicrosoftDiskFileDevice(); }

void DestroyMicrosoftDiskFileDevice(TLFileDevice* device) {
  if (!device) TLPanic(kDeviceSource, 55, "Given FileDevice is NULL...");
  // The cast to void* gives the start of the complete object, which is the address the heap handed
  // out even if the base lies at another offset. It needs a live object, so it comes before the
  // destructor call.
  void* start = dynamic_cast<void*>(device);
  device->~TLFileDevice();
  // Must be the heap that CreateMicrosoftDiskFileDevice allocates from.
  TLDeallocateToHeap(start, TLGetSystemHeap());
}

// ---- operator ----

MicrosoftDiskFileOperator::MicrosoftDiskFileOperator(const tl_wchar* path, TLFileDevice* device, void* owner,
                                                     TLKR::TLAllocator* heap)
    : TLFileOperator(path, device, owner, heap) {
  // Keeps the device alive as long as the operator; the destructor gives the reference back. A
  // clone takes one of its own by passing through this constructor.
  if (device_) device_->AddRef();
}

MicrosoftDiskFileOperator::~MicrosoftDiskFileOperator() {
  if (device_) device_->Release();
}

bool MicrosoftDiskFileOperator::CopyFrom(const TLFileOperator& other) {
  if (IsOpen()) return false;
  return TLFileOperator::CopyFrom(other);
}

// Copies the open file's state, including the raw handle, into an operator that is not open.
// Ownership of the handle does not move: Clone marks the copy as sharing it straight afterwards.
bool MicrosoftDiskFileOperator::CopyState(const MicrosoftDiskFileOperator& other) {
  if (IsOpen() || !CopyFrom(other)) return false;
  handle_ = other.handle_;
  state_ = other.state_;
  info_ = other.info_;
  position_ = other.position_;
  overlapped_ = other.overlapped_;
  pendingSize_ = other.pendingSize_;
  completed_ = other.completed_;
  openMode_ = other.openMode_;
  return true;
}

// Drops everything learned about the old file, so that after a Rebind the next query reads the
// attributes afresh.
void MicrosoftDiskFileOperator::ForgetFile() {
  handle_ = nullptr;
  state_ = 0;
  info_ = BY_HANDLE_FILE_INFORMATION{};
  position_ = 0;
  completed_ = 0;
  openMode_ = 0;
}

bool MicrosoftDiskFileOperator::Rebind(const TLWString& path, tl_uint32 optionA) {
  if (IsOpen()) return false;
  Bind(path, optionA, 0);
  ForgetFile();
  return true;
}

bool MicrosoftDiskFileOperator::Rebind(const tl_wchar* path, tl_uint32 optionA) {
  if (IsOpen()) return false;
  Bind(path, optionA, 0);
  ForgetFile();
  return true;
}

bool MicrosoftDiskFileOperator::Rebind(tl_uint32 optionA) {
  if (IsOpen()) return false;
  SetMode(optionA, 0);
  ForgetFile();
  return true;
}

bool MicrosoftDiskFileOperator::Reset() {
  Close();
  return true;
}

// The clone uses the original's handle and does not close it, so it can work on the file only
// while the original keeps that handle open.
TLFileOperator* MicrosoftDiskFileOperator::Clone() {
  MicrosoftDiskFileOperator* copy = new (8, heap_) MicrosoftDiskFileOperator(path_.c_str(), device_, owner_, heap_);
  if (!copy) return nullptr;
  if (!copy->CopyState(*this)) {
    TLDelete(copy);
    return nullptr;
  }
  // Without this mark, both operators would close the same handle.
  copy->SetSharesHandle(true);
  return copy;
}

void MicrosoftDiskFileOperator::CreateEnumerator(TLFileEnumerator& enumerator) {
  enumerator.Reset(device_ ? device_->GetEnumeratorSPI() : nullptr, path_.c_str());
}

// Fills info_ and returns 0 or a Win32 error. A cached result is reused unless `force` is set, so
// changes made to the file from outside go unnoticed until then.
DWORD MicrosoftDiskFileOperator::FetchAttributes(bool force) {
  if ((state_ & kInfoFetched) && !force) return 0;
  HANDLE handle = handle_;
  bool own = false;
  if (!handle) {
    // Access 0 is enough to read attributes, and FILE_FLAG_BACKUP_SEMANTICS is what lets
    // CreateFileW open a folder.
    handle = CreateFileW(path_.c_str(), 0, 0, nullptr, OPEN_EXISTING,
                         FILE_FLAG_BACKUP_SEMANTICS | FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) return ::GetLastError();
    own = true;
  }
  DWORD error = 0;
  if (GetFileInformationByHandle(handle, &info_)) {
    state_ |= kInfoFetched;
    // The flag is only ever set here; it goes away when state_ is reset or through SetReadOnly.
    if (info_.dwFileAttributes & FILE_ATTRIBUTE_READONLY) state_ |= kReadOnly;
  } else {
    error = ::GetLastError();
  }
  // Only a handle opened for this query is closed; the operator's own stays open.
  if (own) CloseHandle(handle);
  return error;
}

tl_uint64 MicrosoftDiskFileOperator::CachedSize() const {
  // Widened before the shift, since the high half is 32 bits: high 1 and low 5 give 4294967301.
  return (static_cast<tl_uint64>(info_.nFileSizeHigh) << 32) | info_.nFileSizeLow;
}

bool MicrosoftDiskFileOperator::ExistsOnce() {
  const DWORD error = FetchAttributes(false);
  if (error == 0) {
    status_ = 0;
    return true;
  }
  // A missing file is a plain answer, not an error, so status 0 goes with false. Anything else,
  // such as denied access, is reported as a failure.
  status_ = (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) ? 0 : kTLIOFailure;
  return false;
}

bool MicrosoftDiskFileOperator::Exists() {
  return RunWithRetry(true, [&] { return ExistsOnce(); });
}

bool MicrosoftDiskFileOperator::IsFile() {
  return Exists() && (state_ & kInfoFetched) && !(info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool MicrosoftDiskFileOperator::IsDirectory() {
  return Exists() && (state_ & kInfoFetched) && (info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY);
}

// Looks at attributes only. A path whose attributes can't be read counts as writable unless
// SetReadOnly marked it, which lets a new file be created.
bool MicrosoftDiskFileOperator::IsWritable() {
  FetchAttributes(false);
  if (state_ & kReadOnly) return false;
  return !((state_ & kInfoFetched) && (info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY));
}

TLDateTime MicrosoftDiskFileOperator::ToDateTime(const FILETIME& time) {
  TLDateTime value;
  value.SetFromFileTime((static_cast<tl_uint64>(time.dwHighDateTime) << 32) | time.dwLowDateTime, true);
  return value;
}

TLDateTime MicrosoftDiskFileOperator::GetLastAccessTime() {
  return Exists() ? ToDateTime(info_.ftLastAccessTime) : TLDateTime();
}

TLDateTime MicrosoftDiskFileOperator::GetLastWriteTime() {
  return Exists() ? ToDateTime(info_.ftLastWriteTime) : TLDateTime();
}

// Comes from the cached attributes, and is 0 for a file that does not exist.
tl_int64 MicrosoftDiskFileOperator::GetSize() { return Exists() ? static_cast<tl_int64>(CachedSize()) : 0; }

tl_uint32 MicrosoftDiskFileOperator::GetRemaining() {
  if (state_ & kEndOfFile) return 0;
  const tl_uint64 size = static_cast<tl_uint64>(GetSize());
  // The comparison comes first because the subtraction is unsigned and would wrap for a position
  // beyond the end.
  return size > position_ ? static_cast<tl_uint32>(size - position_) : 0;
}

void MicrosoftDiskFileOperator::Truncate() {
  RunWithRetry(true, [&] {
    // An unbuffered file is left as it is and the call still succeeds.
    if (state_ & kUnbuffered) return true;
    if (!SetEndOfFile(handle_)) {
      status_ = kTLIOFailure;
      return false;
    }
    FetchAttributes(true);  // the size changed
    status_ = 0;
    return true;
  });
}

bool MicrosoftDiskFileOperator::OpenOnce(tl_uint32 mode) {
  // A clone already has an open handle, so there is nothing to open.
  if (SharesHandle()) return true;
  // Checked before state_ is cleared below, because the flag set by SetReadOnly or by an earlier
  // query lives there.
  if ((mode & kTLOpenWrite) && (state_ & kReadOnly)) {
    status_ = kTLIOReadOnly;
    return false;
  }
  handle_ = nullptr;
  position_ = 0;
  state_ = 0;
  openMode_ = mode;
  DWORD access = 0, share = 0, creation = OPEN_EXISTING, flags = FILE_ATTRIBUTE_NORMAL;
  if (mode & kTLOpenRead) {
    access |= GENERIC_READ;
    share |= FILE_SHARE_READ;
  }
  if (mode & kTLOpenWrite) {
    access |= GENERIC_WRITE;
    share |= FILE_SHARE_WRITE;
    // Writing creates a missing file but keeps the contents of an existing one; shortening it is
    // left to Truncate.
    creation = OPEN_ALWAYS;
  }
  if (mode & kTLOpenUnbuffered) flags |= FILE_FLAG_OVERLAPPED | FILE_FLAG_NO_BUFFERING;
  // Opening with neither read nor write access is the way to get a handle on a folder, which needs
  // this flag.
  if (!(mode & (kTLOpenRead | kTLOpenWrite))) flags |= FILE_FLAG_BACKUP_SEMANTICS;
  HANDLE handle;
  {
    FailCriticalErrors guard;
    handle = CreateFileW(path_.c_str(), access, share, nullptr, creation, flags, nullptr);
  }
  if (handle == INVALID_HANDLE_VALUE) {
    status_ = MapWin32Error(::GetLastError());
    handle_ = nullptr;
    return false;
  }
  handle_ = handle;
  // Forced, since the attributes may date from before the file was created or changed. It uses the
  // handle just stored.
  FetchAttributes(true);
  if (mode & kTLOpenUnbuffered) state_ |= kUnbuffered;
  state_ &= static_cast<tl_uint8>(~kPending);
  pendingSize_ = 0;
  completed_ = 0;
  status_ = 0;
  if ((mode & kTLOpenWrite) && (mode & kTLOpenAppend)) {
    LONG high = 0;
    // The low half of a valid position can equal INVALID_SET_FILE_POINTER, as at 0x1FFFFFFFF, so
    // only the error code settles whether the call failed.
    if (SetFilePointer(handle_, 0, &high, FILE_END) == INVALID_SET_FILE_POINTER && ::GetLastError() != 0) {
      // Kept aside because Close overwrites status_.
      const tl_int32 status = MapWin32Error(::GetLastError());
      Close();
      status_ = status;
      return false;
    }
    position_ = static_cast<tl_uint64>(GetSize());
    status_ = 0;
  }
  return true;
}

bool MicrosoftDiskFileOperator::Open(tl_uint32 mode) {
  return RunWithRetry(false, [&] { return OpenOnce(mode); });
}

// Closes the handle only when this operator owns it. state_ and info_ stay, so the size and
// attributes can still be asked for without opening the file again.
bool MicrosoftDiskFileOperator::Close() {
  if (handle_) {
    // The handle belongs to the original operator, so a clone leaves it open and reports success.
    if (SharesHandle()) {
      status_ = kTLIONotOpen;
      return true;
    }
    if (!CloseHandle(handle_)) {
      status_ = kTLIOFailure;
      return false;
    }
    handle_ = nullptr;
  }
  status_ = 0;
  return true;
}

bool MicrosoftDiskFileOperator::SetReadOnly(bool readOnly) {
  // An open file can't change the flag: the call succeeds only when the wanted value already
  // holds.
  if (IsOpen()) return readOnly == ((state_ & kReadOnly) != 0);
  // Changes only this operator's flag, which OpenOnce checks before writing; the attribute on disk
  // is untouched.
  state_ = readOnly ? (state_ | kReadOnly) : (state_ & static_cast<tl_uint8>(~kReadOnly));
  return true;
}

// Works out an absolute target from the start (0) or the end (2) of the file and moves there. Seek
// has already turned origin 1 into origin 0; other values are refused.
bool MicrosoftDiskFileOperator::SeekOnce(bool bounded, tl_int64 offset, tl_int32 origin) {
  if (!IsOpen()) return false;
  const tl_int64 size = GetSize();
  tl_int64 target;
  if (origin == 0) {
    const tl_int64 limit = bounded ? size : GetMaxTransferSize();
    target = offset > limit ? limit : offset;
    if (target < 0) target = 0;
  } else if (origin == 2) {
    // With a size of 100, offset -30 leads to 70, -200 to 0, and a bounded +30 to 100.
    if (bounded && offset > 0) offset = 0;
    if (offset < -size) offset = -size;
    target = offset > 0x7FFFFFFFFFFFFFFFLL - size ? 0x7FFFFFFFFFFFFFFFLL : size + offset;
  } else {
    return false;
  }
  // Unbuffered requests carry their own offset in overlapped_, taken from position_, so the
  // handle's file pointer need not move.
  if (!(state_ & kUnbuffered)) {
    LONG high = static_cast<LONG>(static_cast<tl_uint64>(target) >> 32);
    if (SetFilePointer(handle_, static_cast<LONG>(target), &high, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
        ::GetLastError() != 0) {
      status_ = kTLIOFailure;
      return false;
    }
  }
  position_ = static_cast<tl_uint64>(target);
  // Reaching the size sets the end mark, which makes later reads stop at once; seeking back clears
  // it.
  state_ = target >= size ? (state_ | kEndOfFile) : (state_ & static_cast<tl_uint8>(~kEndOfFile));
  status_ = 0;
  return true;
}

bool MicrosoftDiskFileOperator::Seek(bool bounded, tl_int64 offset, tl_int32 origin) {
  if (origin == 1) {
    // Held at the largest offset rather than wrapping round to a negative one.
    const tl_int64 here = static_cast<tl_int64>(position_);
    // A result below zero is left for SeekOnce, which raises it to 0.
    offset = offset > 0x7FFFFFFFFFFFFFFFLL - here ? 0x7FFFFFFFFFFFFFFFLL : offset + here;
    origin = 0;
  }
  return RunWithRetry(false, [&] { return SeekOnce(bounded, offset, origin); });
}

// Reads at the current position and returns the bytes read, or -1 at the end or on failure;
// status_ is 0 at the end. For a 10-byte file read in steps of 8, the results are 8, 2 and -1.
tl_int32 MicrosoftDiskFileOperator::ReadOnce(void* buffer, tl_int32 count) {
  if (!IsOpen()) {
    status_ = kTLIONotOpen;
    return -1;
  }
  status_ = 0;
  if (state_ & kEndOfFile) return -1;
  if (count <= 0) return 0;
  DWORD done = 0;
  if (!ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, nullptr)) {
    status_ = MapWin32Error(::GetLastError());
    return -1;
  }
  position_ += done;
  if (done < static_cast<DWORD>(count)) {
    DWORD none = 0;
    // A short read alone does not prove the end, so an empty read has to succeed as well before
    // the mark is set.
    if (ReadFile(handle_, buffer, 0, &none, nullptr) && none == 0) state_ |= kEndOfFile;
    if (done == 0) return -1;
  }
  return static_cast<tl_int32>(done);
}

tl_int32 MicrosoftDiskFileOperator::Read(void* buffer, tl_int32 count) {
  return RunWithRetry(true, [&] { return ReadOnce(buffer, count); });
}

// Reads at a given offset, leaving position_ and the end mark alone, so sequential reads carry on
// where they were.
tl_int32 MicrosoftDiskFileOperator::ReadAtOnce(tl_int64 offset, void* buffer, tl_int32 count, bool* reachedEnd) {
  if (!IsOpen()) {
    status_ = kTLIONotOpen;
    return -1;
  }
  status_ = 0;
  if (count <= 0) return 0;
  tl_int32 got = -1;
  if (!ReadAtHandle(handle_, offset, buffer, count, &got, reachedEnd)) {
    status_ = MapWin32Error(::GetLastError());
    return -1;
  }
  return got;
}

// `reachedEnd` must not be null: it is written before any check.
tl_int32 MicrosoftDiskFileOperator::ReadAt(tl_int64 offset, void* buffer, tl_int32 count, bool* reachedEnd) {
  *reachedEnd = false;
  if (!CanReadAt()) {
    status_ = kTLIONotOpen;
    return -1;
  }
  return RunWithRetry(true, [&] { return ReadAtOnce(offset, buffer, count, reachedEnd); });
}

// Returns the bytes written, which can be 0 on failure, so status_ has to be checked too. A
// negative count is taken as 0.
tl_int32 MicrosoftDiskFileOperator::WriteOnce(const void* buffer, tl_int32 count) {
  if (!IsOpen()) {
    status_ = kTLIONotOpen;
    return 0;
  }
  DWORD done = 0;
  status_ = WriteFile(handle_, buffer, count > 0 ? static_cast<DWORD>(count) : 0, &done, nullptr) ? 0 : kTLIOFailure;
  position_ += done;
  // Keep the cached size in step with a file that grows.
  if (position_ > CachedSize()) {
    info_.nFileSizeHigh = static_cast<DWORD>(position_ >> 32);
    info_.nFileSizeLow = static_cast<DWORD>(position_);
  }
  return static_cast<tl_int32>(done);
}

tl_int32 MicrosoftDiskFileOperator::Write(const void* buffer, tl_int32 count) {
  return RunWithRetry(true, [&] { return WriteOnce(buffer, count); });
}

// The sector size of the path's drive, which unbuffered transfers must follow in offset, length
// and buffer address. A path without a drive letter uses the root of the current drive, and a
// failed query gives 1.
tl_uint32 MicrosoftDiskFileOperator::GetBufferAlignment() {
  TLWString root = TLMakeWString(TLGetSystemHeap());
  if (path_.size() >= 2 && path_[1] == u':') root.assign(path_.data(), 2);
  root.push_back(u'\\');
  DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, totalClusters = 0;
  if (!GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &totalClusters) ||
      bytesPerSector == 0) {
    return 1;
  }
  return bytesPerSector;
}

// Starts a read at position_. True means it was finished or queued; GetAsyncResult tells which.
// The buffer and this operator must stay in place until a queued read ends, because Windows writes
// to the buffer and to overlapped_.
bool MicrosoftDiskFileOperator::ReadAsyncOnce(void* buffer, tl_int32 count) {
  if (!IsOpen()) return SetLastError(kTLIONotOpen), false;
  if (state_ & kEndOfFile) return SetLastError(0), false;
  if (state_ & kPending) return SetLastError(kTLIOBusy), false;
  overlapped_ = OVERLAPPED{};
  overlapped_.Offset = static_cast<DWORD>(position_);
  overlapped_.OffsetHigh = static_cast<DWORD>(position_ >> 32);
  DWORD done = 0;
  const BOOL ok = ReadFile(handle_, buffer, static_cast<DWORD>(count), &done, &overlapped_);
  const DWORD error = ok ? 0 : ::GetLastError();
  // Hitting the end of the file counts as a finished read of 0 bytes.
  if (ok || error == ERROR_HANDLE_EOF) {
    position_ += done;
    completed_ = done;
  } else if (error == ERROR_IO_PENDING) {
    // position_ does not move yet; GetAsyncResultOnce advances it once the real byte count is
    // known.
    state_ |= kPending;
    pendingSize_ = static_cast<tl_uint32>(count);
  } else {
    completed_ = 0;
    return SetLastError(kTLIOFailure), false;
  }
  status_ = 0;
  return true;
}

bool MicrosoftDiskFileOperator::ReadAsync(void* buffer, tl_int32 count) {
  return RunWithRetry(true, [&] { return ReadAsyncOnce(buffer, count); });
}

bool MicrosoftDiskFileOperator::WriteAsyncOnce(const void* buffer, tl_int32 count) {
  if (!IsOpen()) return SetLastError(kTLIONotOpen), false;
  overlapped_ = OVERLAPPED{};
  overlapped_.Offset = static_cast<DWORD>(position_);
  overlapped_.OffsetHigh = static_cast<DWORD>(position_ >> 32);
  DWORD done = 0;
  const BOOL ok = WriteFile(handle_, buffer, static_cast<DWORD>(count), &done, &overlapped_);
  const DWORD error = ok ? 0 : ::GetLastError();
  if (ok) {
    position_ += done;
    completed_ = done;
  } else if (error == ERROR_IO_PENDING) {
    state_ |= kPending;
    pendingSize_ = static_cast<tl_uint32>(count);
  } else {
    completed_ = 0;
    return SetLastError(kTLIOFailure), false;
  }
  status_ = 0;
  return true;
}

bool MicrosoftDiskFileOperator::WriteAsync(const void* buffer, tl_int32 count) {
  return RunWithRetry(true, [&] { return WriteAsyncOnce(buffer, count); });
}

// Polls without waiting. While a request of 4096 bytes runs, `outstanding` is 4096 and
// `transferred` 0; once it is done, `outstanding` is 0 and `transferred` is the real count. Files
// not opened unbuffered report 0 for both.
bool MicrosoftDiskFileOperator::GetAsyncResultOnce(tl_uint32* outstanding, tl_uint32* transferred) {
  if (!(state_ & kUnbuffered)) {
    *outstanding = 0;
    if (transferred) *transferred = 0;
    return true;
  }
  if (state_ & kPending) {
    DWORD done = 0;
    if (!GetOverlappedResult(handle_, &overlapped_, &done, FALSE)) {
      if (::GetLastError() == ERROR_IO_INCOMPLETE) {
        *outstanding = pendingSize_;
        if (transferred) *transferred = 0;
        return true;
      }
      status_ = kTLIOFailure;
      // Cleared on failure too, or ReadAsyncOnce would answer busy from then on.
      state_ &= static_cast<tl_uint8>(~kPending);
      completed_ = 0;
      *outstanding = 0;
      if (transferred) *transferred = 0;
      return false;
    }
    state_ &= static_cast<tl_uint8>(~kPending);
    position_ += done;
    completed_ = done;
    const tl_uint64 size = static_cast<tl_uint64>(GetSize());
    // A finished write may have grown the file, so the cached size follows; the end test below
    // depends on it.
    if (position_ > size && (openMode_ & kTLOpenWrite)) {
      info_.nFileSizeHigh = static_cast<DWORD>(position_ >> 32);
      info_.nFileSizeLow = static_cast<DWORD>(position_);
    }
    state_ = position_ >= static_cast<tl_uint64>(GetSize()) ? (state_ | kEndOfFile)
                                                              : (state_ & static_cast<tl_uint8>(~kEndOfFile));
    *outstanding = 0;
    if (transferred) *transferred = done;
    return true;
  }
  *outstanding = 0;
  // Nothing is queued, so the count of the last finished request is given again.
  if (transferred) *transferred = completed_;
  return true;
}

bool MicrosoftDiskFileOperator::GetAsyncResult(tl_uint32* outstanding, tl_uint32* transferred) {
  tl_uint32 none = 0;
  if (!outstanding) outstanding = &none;
  return RunWithRetry(true, [&] { return GetAsyncResultOnce(outstanding, transferred); });
}

bool MicrosoftDiskFileOperator::Delete() {
  return RunWithRetry(true, [&] {
    // The file is closed first, since an open handle of its own could block the deletion. The
    // cached attributes survive Close and still tell a folder from a file.
    Close();
    const bool directory = IsDirectory();
    // RemoveDirectoryW takes only an empty folder, so one with entries fails here.
    if (!(directory ? RemoveDirectoryW(path_.c_str()) : DeleteFileW(path_.c_str()))) {
      status_ = kTLIOFailure;
      return false;
    }
    handle_ = nullptr;
    position_ = 0;
    state_ = 0;
    openMode_ = 0;
    status_ = 0;
    return true;
  });
}

bool MicrosoftDiskFileOperator::IsVerified() {
  return RunWithRetry(false, [&] { return SetLastError(kTLIONotSupported), false; });
}

// Renames a closed file or folder within its own folder: "C:\a\b.txt" with "c.txt" becomes
// "C:\a\c.txt". MoveFileW fails if the target already exists, and path_ changes only after
// success.
bool MicrosoftDiskFileOperator::Rename(const tl_wchar* newName) {
  if (IsOpen()) return false;
  return RunWithRetry(true, [&] {
    // The new name is a name in the same folder, never a path of its own.
    const tl_size length = newName ? TLWcslen(newName) : 0;
    bool plain = length > 0 && !(length == 1 && newName[0] == u'.') &&
                 !(length == 2 && newName[0] == u'.' && newName[1] == u'.');
    for (tl_size i = 0; plain && i < length; ++i) {
      if (newName[i] == u'\\' || newName[i] == u'/' || newName[i] == u':') plain = false;
    }
    if (!plain) return SetLastError(kTLIOFailure), false;
    TLWString target = TLMakeWString(heap_);
    if (path_.size() >= 2) {
      // Starting before the last unit skips the final backslash of a folder path, so "C:\a\b\"
      // yields "C:\a\" rather than itself.
      const tl_size cut = path_.rfind(u'\\', path_.size() - 2);
      if (cut != TLWString::npos) target.assign(path_.data(), cut + 1);
    }
    target.append(newName);
    if (!MoveFileW(path_.c_str(), target.c_str())) return SetLastError(kTLIOFailure), false;
    path_ = target;
    // Makes the next query read the attributes under the new name.
    state_ &= static_cast<tl_uint8>(~kInfoFetched);
    status_ = 0;
    return true;
  });
}

// Takes the name as Shift-JIS. Null becomes an empty name, which Rename turns down.
bool MicrosoftDiskFileOperator::RenameNarrow(const char* newName) {
  const TLWString wide(newName ? newName : "", kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(heap_));
  return Rename(wide.c_str());
}

// A folder that already exists counts as success, and a file of that name as an error. Only the
// last level is created, so the parent must exist.
bool MicrosoftDiskFileOperator::CreateDirectory() {
  return RunWithRetry(true, [&] {
    if (Exists()) {
      if (info_.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) return SetLastError(0), true;
      return SetLastError(kTLIONotDirectory), false;
    }
    BOOL ok;
    {
      FailCriticalErrors guard;
      ok = CreateDirectoryW(path_.c_str(), nullptr);
    }
    return SetLastError(ok ? 0 : kTLIOFailure), ok != 0;
  });
}

// Only one listing can run per operator: the kEnumerating flag blocks a second until
// EndEnumeration clears it.
bool MicrosoftDiskFileOperator::BeginEnumeration() {
  return RunWithRetry(true, [&] {
    if (!IsDirectory()) return SetLastError(kTLIONotDirectory), false;
    if (state_ & kEnumerating) return SetLastError(kTLIOEnumerationRunning), false;
    TLFileEnumerator enumerator;
    CreateEnumerator(enumerator);
    AdoptEnumeration(enumerator);
    state_ |= kEnumerating;
    return SetLastError(0), true;
  });
}

bool MicrosoftDiskFileOperator::NextEntry(TLWString& out) {
  return RunWithRetry(true, [&] {
    if (!IsDirectory()) {
      out.clear();
      return SetLastError(kTLIONoMoreEntries), false;
    }
    if (enumerator_.Next(out)) return SetLastError(0), true;
    out.clear();
    DWORD error = 0;
    // Read right after the failed Next, before another search can replace the stored code. The
    // cast requires the device's SPI to be the one from this file.
    if (device_) error = static_cast<MicrosoftDiskFileEnumeratorSPI*>(device_->GetEnumeratorSPI())->GetLastWin32Error();
    // These codes mean that the list has run out; any other is reported as kTLIONotFound. `out` is
    // empty in both cases.
    const bool end = error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND || error == ERROR_NO_MORE_FILES;
    return SetLastError(end ? kTLIONoMoreEntries : kTLIONotFound), false;
  });
}

// Ends the listing and lets BeginEnumeration start again. It reports success even when the path is
// not a folder, in which case nothing is closed.
void MicrosoftDiskFileOperator::EndEnumeration() {
  RunWithRetry(true, [&] {
    if (IsDirectory()) {
      enumerator_.Close();
      state_ &= static_cast<tl_uint8>(~kEnumerating);
    }
    return SetLastError(0), true;
  });
}

}  // namespace win32
}  // namespace TLIO
