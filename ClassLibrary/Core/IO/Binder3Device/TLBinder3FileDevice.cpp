/*
 * Serves the entries of one BND3 archive as files. A constructor attaches the header image to the
 * archive reader, picks the creator that fits the place of the entry data, and makes the
 * enumerator SPI. Opening goes from the device's CreateOperator, which cuts the mount name off and
 * looks the entry up, to that creator, which builds or reuses an operator; the index found goes
 * along with it. The heap has to be chosen before the rest of the set-up, because the paths, the
 * creator, the SPI and the header block come from it.
 */
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileDevice.h"

#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder3Device/TLBinder3FileOperator.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Sync/TLScopedLock.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace TLIO {

namespace {

const char kSource[] = "ClassLibrary/Core/IO/Source/TLBinder3FileDevice";

// Works in place and keeps the length: "dir/a.txt" becomes "dir\a.txt". Both separators are one
// character, so positions taken before the call stay right.
void Slashes(TLWString& text) {
  tl_wchar* p = text.data();
  const tl_size size = text.size();
  // Written without a branch, so that the compiler turns it into vector code.
  for (tl_size i = 0; i < size; ++i) p[i] = p[i] == u'/' ? u'\\' : p[i];
}

// Expects the extension with its dot. Case is ignored, so "WORLD.BHD" is taken as a header file
// too.
bool EndsWithBhd(const TLWString& extension) {
  return TLWideEqualsNoCase(extension.data(), extension.size(), u".bhd", 4);
}

// Allocates and constructs an operator; null when the heap is exhausted. The block (and
// the path's buffer) is the device's last operator's when the device keeps one for that
// heap.
template <class... Args>
TLFileOperator* NewOperator(TLKR::TLAllocator* heap, const tl_wchar* path, TLBinder3FileDevice* device,
                            Args&&... args) {
  return TLMakeOperator<TLBinder3FileOperator>(device ? &device->GetSpareBlock() : nullptr, heap, path,
                                               TLWcslen(path), device, static_cast<Args&&>(args)...);
}

}  // namespace

// A run of ':' counts as one separator, and leading ones are skipped: "::data::/a.txt" gives the
// name "data" and the rest "/a.txt", while "data:" and "data" fail. The outputs point into the
// caller's text and are set on success alone. The name has no terminator of its own, so its length
// is nameEnd - name.
bool CutBinderPath(const tl_wchar* path, const tl_wchar** name, const tl_wchar** nameEnd, const tl_wchar** rest) {
  if (!path) return false;
  const tl_wchar* p = path;
  while (*p == u':') ++p;
  const tl_wchar* end = p;
  while (*end && *end != u':') ++end;
  // Empty text, or nothing but colons: there is no mount name.
  if (end == p) return false;
  const tl_wchar* after = end;
  while (*after == u':') ++after;
  if (!*after) return false;
  *name = p;
  *nameEnd = end;
  *rest = after;
  return true;
}

// Either output may be null when the caller does not want it. "data:/dir/a.txt" gives "data" and
// "dir\a.txt", or "\dir\a.txt" in an archive with rooted names.
bool SplitBinderPath(const tl_wchar* path, const TLBinder3Archive& archive, TLWString* mountName,
                     TLWString* entryPath) {
  const tl_wchar* p;
  const tl_wchar* nameEnd;
  const tl_wchar* rest;
  if (!CutBinderPath(path, &p, &nameEnd, &rest)) return false;
  if (mountName) mountName->assign(p, static_cast<tl_size>(nameEnd - p));
  if (entryPath) {
    entryPath->assign(rest);
    Slashes(*entryPath);
    // Must follow the turning of slashes, since it tests for a backslash alone. One separator goes
    // and no more: "//a" ends as "\a".
    if (!archive.NamesAreRooted() && !entryPath->empty() && (*entryPath)[0] == u'\\') entryPath->erase(0, 1);
  }
  return true;
}

// ---- creators ----

TLFileOperator* TLBinder3FileDevice::MemoryOperatorCreater::CreateOperator(const TLWString& path,
                                                                           TLBinder3FileDevice* device, void* owner,
                                                                           TLKR::TLAllocator* heap,
                                                                           TLBinder3Archive* archive) {
  // Passes the size of the block along with its address, because the operator's Open measures each
  // entry against it.
  return NewOperator(heap, path.c_str(), device, owner, heap, archive, data_, size_);
}

TLBinder3FileDevice::FileOperatorCreater::FileOperatorCreater(TLKR::TLAllocator* heap, const tl_wchar* dataPath)
    : OperatorCreaterBase(heap), dataPath_(TLMakeWString(dataPath ? dataPath : u"", heap)) {}

// Tries the operator the device kept whole before building a new one. The shared data file is
// fetched first, since a kept operator fits only if it reads through that same source.
TLFileOperator* TLBinder3FileDevice::FileOperatorCreater::CreateOperator(const TLWString& path,
                                                                         TLBinder3FileDevice* device, void* owner,
                                                                         TLKR::TLAllocator* heap,
                                                                         TLBinder3Archive* archive) {
  TLSharedFileSource* shared = SharedDataFile();
  if (shared && device) {
    // The operator the device kept whole, when it serves these arguments.
    if (TLFileOperator* op = device->GetSpareBlock().TakeOperatorFor<TLBinder3FileOperator>(
            path, device, owner, heap, archive, dataPath_.c_str(), shared)) {
      return op;
    }
  }
  TLFileOperator* op = NewOperator(heap, path.c_str(), device, owner, heap, archive, dataPath_.c_str());
  // The operator takes a reference of its own on the source. With null, because the data file
  // could not be opened, it falls back to opening the path by itself.
  if (op) static_cast<TLBinder3FileOperator*>(op)->UseSharedDataFile(shared);
  return op;
}

TLBinder3FileDevice::FileOperatorCreater::~FileOperatorCreater() {
  // Gives back the creator's reference; operators still reading hold their own.
  if (TLSharedFileSource* shared = shared_.load(std::memory_order_acquire)) shared->Release();
}

// The acquire load pairs with the release store below, so a thread that sees the pointer also sees
// the finished object, without taking the lock. A failed open leaves null behind, which makes the
// next call try again.
TLSharedFileSource* TLBinder3FileDevice::FileOperatorCreater::SharedDataFile() {
  if (TLSharedFileSource* shared = shared_.load(std::memory_order_acquire)) return shared;
  TLScopedLock lock(sharedLock_);
  // Looks again under the lock: another thread may have opened the file after the first load, and
  // a second open would overwrite its pointer and lose that reference. Relaxed order is enough
  // here, as the lock already orders the two threads.
  TLSharedFileSource* shared = shared_.load(std::memory_order_relaxed);
  if (!shared) {
    shared = TLSharedFileSource::Open(dataPath_.c_str(), heap_);
    shared_.store(shared, std::memory_order_release);
  }
  return shared;
}

// Answers for the data file that holds the entry, so the path asked about does not matter.
tl_int32 TLBinder3FileDevice::FileOperatorCreater::QueryStatus(const tl_wchar*, tl_uint32 flags) {
  return TLQueryFileStatus(dataPath_.c_str(), flags);
}

// stream_ is built over the address of file_, so file_ has to stay declared before it in the
// class.
TLBinder3FileDevice::FileStreamOperatorCreater::FileStreamOperatorCreater(TLKR::TLAllocator* heap,
                                                                          const tl_wchar* dataPath)
    : FileOperatorCreater(heap, dataPath), file_(dataPath, heap, 0, false), stream_(&file_, false) {}

TLBinder3FileDevice::FileStreamOperatorCreater::~FileStreamOperatorCreater() { stream_.Close(); }

TLFileOperator* TLBinder3FileDevice::FileStreamOperatorCreater::CreateOperator(const TLWString& path,
                                                                               TLBinder3FileDevice* device,
                                                                               void* owner, TLKR::TLAllocator* heap,
                                                                               TLBinder3Archive* archive) {
  // The operator makes its own handle from file_. The shared source set below serves its reads
  // except for an unbuffered open of an uncompressed entry, which goes through that handle.
  TLFileOperator* op =
      NewOperator(heap, path.c_str(), device, owner, heap, archive, static_cast<const TLFileHandle&>(file_));
  if (op) static_cast<TLBinder3FileOperator*>(op)->UseSharedDataFile(SharedDataFile());
  return op;
}

tl_int32 TLBinder3FileDevice::FileStreamOperatorCreater::QueryStatus(const tl_wchar*, tl_uint32) {
  return file_.QueryMedium();
}

TLFileOperator* TLBinder3FileDevice::RefFileStreamOperatorCreater::CreateOperator(const TLWString& path,
                                                                                  TLBinder3FileDevice* device,
                                                                                  void* owner,
                                                                                  TLKR::TLAllocator* heap,
                                                                                  TLBinder3Archive* archive) {
  // No shared data file is set here: that source is opened by path, and with a caller's handle the
  // path may be empty.
  if (!file_) return nullptr;
  return NewOperator(heap, path.c_str(), device, owner, heap, archive, static_cast<const TLFileHandle&>(*file_));
}

tl_int32 TLBinder3FileDevice::RefFileStreamOperatorCreater::QueryStatus(const tl_wchar*, tl_uint32) {
  return file_ ? file_->QueryMedium() : kTLMediumUndetermined;
}

// ---- construction ----

void TLBinder3FileDevice::ChooseHeap(const TLBinderMountOptions* options) {
  // Runs first in each constructor that does the set-up itself. The two path strings are remade on
  // the chosen heap while they are still empty.
  heap_ = options && options->heap ? options->heap : TLGetDefaultHeap();
  synchronousReads_ = options && (options->flags & TLBinderMountOptions::kSynchronousReads) != 0;
  dataPath_ = TLMakeWString(heap_);
  treePath_ = TLMakeWString(heap_);
}

// The one block is both header and data, so the whole image goes to the creator and entry offsets
// count from its start.
TLBinder3FileDevice::TLBinder3FileDevice(void* image, tl_uint32 size, const TLBinderMountOptions* options,
                                         const void* treeImage, tl_uint32 treeSize)
    : storageKind_(kStorageCombinedImage) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(image, size, false, nullptr, nullptr);
  SetUpMemoryForm(image, size, options, treeImage, treeSize);
}

// Entry offsets count from the start of the data image here, not from the header.
TLBinder3FileDevice::TLBinder3FileDevice(void* header, tl_uint32 headerSize, const void* data, tl_uint32 dataSize,
                                         const TLBinderMountOptions* options, const void* treeImage,
                                         tl_uint32 treeSize)
    : storageKind_(kStorageSplitImages) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(header, headerSize, false, nullptr, nullptr);
  SetUpMemoryForm(data, dataSize, options, treeImage, treeSize);
}

TLBinder3FileDevice::TLBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath,
                                         const TLBinderMountOptions* options, const void* treeImage,
                                         tl_uint32 treeSize)
    : TLBinder3FileDevice(header, headerSize, dataPath, nullptr, options, treeImage, treeSize) {}

// treePath_ stays empty in this form, so a wanted path tree comes from the caller's tree image or
// from the header, with no file looked for.
TLBinder3FileDevice::TLBinder3FileDevice(void* header, tl_uint32 headerSize, const tl_wchar* dataPath,
                                         TLFileHandle* dataFile, const TLBinderMountOptions* options,
                                         const void* treeImage, tl_uint32 treeSize)
    : storageKind_(kStorageDataFile) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  archive_.Attach(header, headerSize, false, nullptr, nullptr);
  dataPath_ = dataPath ? dataPath : u"";
  SetUpFileForm(options, treeImage, treeSize, dataFile);
}

TLBinder3FileDevice::TLBinder3FileDevice(const tl_wchar* path, const TLBinderMountOptions* options,
                                         const void* treeImage, tl_uint32 treeSize, TLKR::TLAllocator* cacheHeap)
    : storageKind_(kStorageCombinedFile) {
  TLScopedLock lock(lock_);
  ChooseHeap(options);
  const TLWString whole = TLMakeWString(path ? path : u"", heap_);
  // Everything up to the last backslash is the directory. A bare "world.bhd" has none, and its
  // sibling files are then named without one too.
  const tl_size slash = whole.rfind(u'\\');
  const tl_size nameAt = slash == TLWString::npos ? 0 : slash + 1;
  const TLWString directory = TLMakeWString(whole.data(), nameAt, heap_);
  const TLWString name = TLMakeWString(whole.data() + nameAt, whole.size() - nameAt, heap_);
  // The stem drops as many characters as ".bhd" has, whatever the extension.
  const TLWString stem = TLMakeWString(name.data(), name.size() >= 4 ? name.size() - 4 : 0, heap_);
  // A dot in a directory name is no extension: in "c:\v1.2\world" the last dot is at 5 and the
  // name starts at 8, so the extension is empty.
  const tl_size dot = whole.rfind(u'.');
  const TLWString extension = dot != TLWString::npos && dot >= nameAt
                                  ? TLMakeWString(whole.data() + dot, whole.size() - dot, heap_)
                                  : TLMakeWString(heap_);
  // "c:\a\world.bhd" takes its data from "c:\a\world.bdt" and its tree from "c:\a\world.bnd3fat".
  // The kind has to change before ReadHeaderFile runs, which decides by it how much to read.
  if (EndsWithBhd(extension)) {
    storageKind_ = kStorageHeaderFile;
    dataPath_ = directory;
    dataPath_ += stem;
    dataPath_ += u".bdt";
  } else {
    dataPath_ = whole;
  }
  treePath_ = directory;
  treePath_ += stem;
  treePath_ += u".bnd3fat";
  tl_uint32 size = 0;
  // An image the archive refuses is freed at once, and the pointer is cleared so that the
  // destructor does not free it again. The set-up below still runs, which gives even such a device
  // its creator.
  if (ReadHeaderFile(whole.c_str(), &size) && archive_.Attach(headerImage_, size, false, nullptr, cacheHeap) != 0) {
    TLDeallocateToHeap(headerImage_, heap_);
    headerImage_ = nullptr;
  }
  SetUpFileForm(options, treeImage, treeSize, nullptr);
}

// On success the block belongs to headerImage_ until the destructor frees it. On failure neither
// headerImage_ nor *size is touched.
bool TLBinder3FileDevice::ReadHeaderFile(const tl_wchar* path, tl_uint32* size) {
  TLFileHandle file(path, heap_, 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  tl_uint32 want = 0;
  // A combined file gives up its header part alone, with the entry data left on disk. A ".bhd"
  // file is read whole; an empty one, or one above 0x7FFFFFFF bytes, gives 0 and fails the next
  // test.
  if (storageKind_ == kStorageCombinedFile) {
    want = GetBinder3HeaderSize(in);
  } else {
    const tl_int64 whole = file.GetSize();
    want = whole > 0 && whole <= 0x7FFFFFFF ? static_cast<tl_uint32>(whole) : 0;
  }
  // The size is checked against the file before memory is taken for it: a header claiming 4096
  // bytes in a file of 1000 stops here. The seek goes back to the start because finding the size
  // has already read from the stream.
  if (want < TLBinder3Archive::kHeaderSize || file.GetSize() < want || !in.Seek(0, 0)) return false;
  tl_uint8* image = static_cast<tl_uint8*>(TLAllocate(want, 8, heap_));
  if (!image) return false;
  if (TLReadFully(in, image, want) != want) {
    TLDeallocateToHeap(image, heap_);
    return false;
  }
  in.Close();
  headerImage_ = image;
  *size = want;
  return true;
}

// The first source at hand wins: the caller's tree image, then the tree file, then a tree built
// from the header's own names.
void TLBinder3FileDevice::SetUpPathTree(const void* treeImage, tl_uint32 treeSize) {
  if (treeImage) {
    archive_.BuildPathTree(treeImage, treeSize);
    return;
  }
  if (treePath_.empty()) {
    archive_.BuildPathTree(nullptr, 0);
    return;
  }
  bool present = false;
  {
    // The block ends the life of this handle before LoadPathTree opens the same path.
    TLFileHandle tree(treePath_.c_str(), heap_, 0, false);
    present = tree.IsFile();
  }
  if (present) {
    archive_.LoadPathTree(treePath_.c_str());
  } else {
    archive_.BuildPathTree(nullptr, 0);
  }
}

// The caller's handle goes before kKeepDataFileOpen, which goes before opening by path. The tree
// is set up first, while treePath_ is final. If the creator's block cannot be allocated, creator_
// stays null, and CreateOperator and QueryStatus panic on that.
void TLBinder3FileDevice::SetUpFileForm(const TLBinderMountOptions* options, const void* treeImage,
                                        tl_uint32 treeSize, TLFileHandle* callerFile) {
  const tl_uint32 flags = options ? options->flags : 0;
  if (callerFile) treePath_.clear();
  if (flags & TLBinderMountOptions::kBuildPathTree) SetUpPathTree(treeImage, treeSize);
  DestroyCreater();
  void* block;
  if (callerFile) {
    block = TLAllocate(sizeof(RefFileStreamOperatorCreater), 4, heap_);
    if (block) creator_ = new (block) RefFileStreamOperatorCreater(heap_, dataPath_.c_str(), callerFile);
  } else if (flags & TLBinderMountOptions::kKeepDataFileOpen) {
    block = TLAllocate(sizeof(FileStreamOperatorCreater), 4, heap_);
    if (block) creator_ = new (block) FileStreamOperatorCreater(heap_, dataPath_.c_str());
  } else {
    block = TLAllocate(sizeof(FileOperatorCreater), 4, heap_);
    if (block) creator_ = new (block) FileOperatorCreater(heap_, dataPath_.c_str());
  }
  CreateEnumeratorSPI();
}

void TLBinder3FileDevice::SetUpMemoryForm(const void* data, tl_uint32 dataSize, const TLBinderMountOptions* options,
                                          const void* treeImage, tl_uint32 treeSize) {
  if (options && (options->flags & TLBinderMountOptions::kBuildPathTree)) archive_.BuildPathTree(treeImage, treeSize);
  DestroyCreater();
  // The data is the caller's block as large as the caller says, never as large as the
  // header claims.
  void* block = TLAllocate(sizeof(MemoryOperatorCreater), 8, heap_);
  // Null data counts as size 0, so an entry with stored bytes is refused at Open whatever size the
  // caller gave.
  if (block) creator_ = new (block) MemoryOperatorCreater(heap_, data, data ? dataSize : 0);
  CreateEnumeratorSPI();
}

// The SPI keeps the address of archive_, a member of this device, so it must not outlive the
// device.
void TLBinder3FileDevice::CreateEnumeratorSPI() {
  if (enumeratorSPI_) TLDeleteToHeap(enumeratorSPI_, heap_);
  enumeratorSPI_ = nullptr;
  void* block = TLAllocate(sizeof(TLBinder3FileEnumeratorSPI), 4, heap_);
  if (block) enumeratorSPI_ = new (block) TLBinder3FileEnumeratorSPI(&archive_);
}

void TLBinder3FileDevice::DestroyCreater() {
  if (creator_) TLDeleteToHeap(creator_, heap_);
  creator_ = nullptr;
}

// The kept operator goes first, since it refers to the archive and the creator's shared source.
// The header block goes last, because the archive reads from it until Detach. headerImage_ is set
// by ReadHeaderFile alone, so the callers' images are not freed here.
TLBinder3FileDevice::~TLBinder3FileDevice() {
  spare_.DropOperator();
  if (enumeratorSPI_) TLDeleteToHeap(enumeratorSPI_, heap_);
  enumeratorSPI_ = nullptr;
  DestroyCreater();
  archive_.Detach();
  if (headerImage_) TLDeallocateToHeap(headerImage_, heap_);
  headerImage_ = nullptr;
}

// ---- serving ----

TLFileOperator* TLBinder3FileDevice::CreateOperator(TLWString& path, const tl_wchar*, void* owner,
                                                    TLKR::TLAllocator* heap, bool) {
  if (!heap) heap = heap_;
  // Slashes, telling also whether the text holds a terminator of its own before its end.
  const bool stops = TurnSlashesToBackslashes(path.data(), path.size());
  // The entry path is the rest of the caller's path, whose separators are backslashes
  // by now, split as SplitBinderPath splits it, without a copy.
  const tl_wchar* rest = path.c_str();
  while (*rest == u':') ++rest;
  const tl_wchar* nameEnd = rest;
  while (*nameEnd && *nameEnd != u':') ++nameEnd;
  if (nameEnd == rest) return nullptr;
  rest = nameEnd;
  while (*rest == u':') ++rest;
  if (!*rest) return nullptr;
  if (!archive_.NamesAreRooted() && *rest == u'\\') ++rest;
  tl_uint32 found = TLBinder3Archive::kNoEntry;
  // The length of the entry path is known unless the text stops early.
  const tl_size length = path.size() - static_cast<tl_size>(rest - path.c_str());
  // "data:\dir\a.txt" has 15 characters and the entry path starts at 6, which leaves 9 for
  // "dir\a.txt". With a terminator inside the text the size would count characters past it, so the
  // lookup then goes by the terminator.
  if (stops ? !archive_.Exists(rest, &found) : !archive_.Exists(rest, length, &found)) return nullptr;
  if (!creator_) TLPanic(kSource, 740, "m_pOperatorCreater is NULL...");
  TLFileOperator* op = creator_->CreateOperator(path, this, owner, heap, &archive_);
  // This is the reference the operator holds for its life and gives back in its destructor. The
  // casts below rely on the creators here making TLBinder3FileOperator and no other type.
  if (op) AddRef();
  if (op && synchronousReads_) static_cast<TLBinder3FileOperator*>(op)->SetSynchronousReads(true);
  if (op) {
    // Resolving takes the entry found here instead of looking the path up again; the
    // operator's handle gives it back to the device when it is done with it.
    static_cast<TLBinder3FileOperator*>(op)->SetFoundEntry(found);
    // An operator on a heap the spare block does not serve gets no retirer, so it is not brought
    // back to the device.
    if (TLSpareOperatorBlock::Serves(op->GetHeap())) op->SetRetirer(&TLBinder3FileDevice::TakeBack);
  }
  return op;
}

bool TLBinder3FileDevice::TakeBack(TLFileOperator* op) {
  return TLTakeBackOperator<TLBinder3FileDevice, TLBinder3FileOperator>(op);
}

TLFileEnumeratorSPI* TLBinder3FileDevice::GetEnumeratorSPI() { return enumeratorSPI_; }

// Images in memory answer as a fixed disk without asking the creator; for the file kinds the
// answer depends on the data file.
tl_int32 TLBinder3FileDevice::QueryStatus(const tl_wchar* path, tl_uint32 flags) {
  if (!creator_) TLPanic(kSource, 774, "m_pOperatorCreater is not Initialized...");
  switch (storageKind_) {
    case kStorageSplitImages:
    case kStorageCombinedImage: return kTLMediumFixedDisk;
    case kStorageCombinedFile:
    case kStorageHeaderFile:
    case kStorageDataFile: return creator_->QueryStatus(path, flags);
    default: return kTLMediumUndetermined;
  }
}

// Works on a copy, so the caller's path keeps its slashes. The cut is at the first ':', and a path
// without one is taken whole: "data:/dir/a.txt" and "dir/a.txt" ask for the same entry.
bool TLBinder3FileDevice::ExistsFullPath(const tl_wchar* path, tl_uint32) {
  if (!path) return false;
  const tl_wchar* rest = path;
  for (const tl_wchar* p = path; *p; ++p) {
    if (*p == u':') {
      rest = p + 1;
      break;
    }
  }
  if (*rest == u'/' || *rest == u'\\') ++rest;
  TLWString entry = TLMakeWString(rest, heap_);
  Slashes(entry);
  return archive_.Exists(entry.c_str());
}

}  // namespace TLIO
