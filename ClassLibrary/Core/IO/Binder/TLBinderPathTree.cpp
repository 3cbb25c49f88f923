/*
 * Looks up files and directories by path in a compact tree image, and builds such images from
 * binder headers. The TLBinderPathTree methods read the image in place: they address records by
 * their offset from the node area, with the root at 0, and follow links forward only, so a damaged
 * link ends a search. The builder goes the other way: Collect inserts the entry names into a tree
 * of TLBinderPathTreeDirectory objects, MeasureTree checks and sizes it, and TreeImageWriter lays
 * it out depth first. Names are matched without regard to case on both sides.
 */
#include "ClassLibrary/Core/IO/Binder/TLBinderPathTree.h"

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"

namespace TLIO {

namespace {

// Folds one UTF-16 unit at a time, so two names can match only if they have the same number of
// units.
tl_wchar Fold(tl_wchar c) { return TLTowlower(c); }

// Walks the backslash-separated components of a path, skipping empty ones.
struct Components {
  // The spans point into the caller's path and nothing is copied, so the path must outlive the
  // walk. A component is not terminated at its end; text has to be used together with length.
  const tl_wchar* cursor;
  const tl_wchar* text = nullptr;
  tl_size length = 0;

  // A null path behaves like an empty one, so the first Next returns false.
  explicit Components(const tl_wchar* path) : cursor(path ? path : u"") {}
  // On false, text and length keep the values of the component before.
  bool Next() {
    while (*cursor == u'\\') ++cursor;
    if (!*cursor) return false;
    text = cursor;
    while (*cursor && *cursor != u'\\') ++cursor;
    length = static_cast<tl_size>(cursor - text);
    return true;
  }
  // Whether another component follows the current one.
  bool More() const {
    const tl_wchar* p = cursor;
    while (*p == u'\\') ++p;
    return *p != 0;
  }
};

tl_size CountComponents(const tl_wchar* path) {
  Components c(path);
  tl_size n = 0;
  while (c.Next()) ++n;
  return n;
}

// Deeper paths than this are no binder's: the builder refuses them rather than recurse
// without bound.
constexpr tl_size kMaxDepth = 256;

// Decodes the bytes as Shift-JIS; null gives an empty string.
TLWString WidenPath(const char* path) {
  return TLWString(path ? path : "", kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(TLGetDefaultHeap()));
}

}  // namespace

// ---- view ----

TLBinderPathTree::TLBinderPathTree(const void* image, tl_uint32 size)
    : image_(static_cast<const tl_uint8*>(image)), size_(image ? size : 0) {
  // A null image has size 0 and stops here, before the first load.
  if (size_ < kHeaderSize) return;
  nodeArea_ = LoadU32(image_ + 4);
  stringArea_ = LoadU32(image_ + 8);
  // Says only that both areas start inside the image. What lies in them is checked at each access,
  // by Fits for records and by the loops in NameEquals and GetName for strings.
  valid_ = nodeArea_ <= size_ && stringArea_ <= size_;
}

// The sum is made in 64 bits: a node offset such as 0xFFFFFFF0 taken from the image comes out too
// large instead of wrapping round to a small value.
bool TLBinderPathTree::Fits(tl_uint32 node, tl_uint32 bytes) const {
  return valid_ && static_cast<tl_uint64>(nodeArea_) + node + bytes <= size_;
}

// Reads one field of a record; at is its byte position. A directory has its tag 1 at 0, name
// offset at 4, next sibling at 8, first file at 12, file count at 16, first subdirectory at 20 and
// subdirectory count at 24. A file has its tag 0 at 0, name offset at 4, entry index at 8 and
// following record at 12. A field outside the image reads as 0, which as a link means none.
tl_uint32 TLBinderPathTree::Word(tl_uint32 node, tl_uint32 at) const {
  return Fits(node, at + 4) ? LoadU32(image_ + nodeArea_ + node + at) : 0;
}

bool TLBinderPathTree::IsDirectoryAt(tl_uint32 node) const {
  return Fits(node, kDirectoryNodeSize) && Word(node, 0) == 1;
}

// The Fits test is needed for more than the size: Word gives 0 outside the image, and 0 is the tag
// of a file.
bool TLBinderPathTree::IsFileAt(tl_uint32 node) const { return Fits(node, kFileNodeSize) && Word(node, 0) == 0; }

tl_uint32 TLBinderPathTree::GetFileCount(tl_uint32 directory) const {
  return IsDirectoryAt(directory) ? Word(directory, 16) : 0;
}

tl_uint32 TLBinderPathTree::GetSubdirectoryCount(tl_uint32 directory) const {
  return IsDirectoryAt(directory) ? Word(directory, 24) : 0;
}

// Also 0 when the node is not a file, and 0 is a valid entry index, so a caller who is unsure of
// the node must ask IsFileAt first.
tl_uint32 TLBinderPathTree::GetEntryIndex(tl_uint32 fileNode) const {
  return IsFileAt(fileNode) ? Word(fileNode, 8) : 0;
}

// Compares a stored terminated name with a span that need not be terminated. For the span data, a
// stored Data matches because its fifth unit is 0, while database fails there on its b.
bool TLBinderPathTree::NameEquals(tl_uint32 node, const tl_wchar* text, tl_size length) const {
  tl_uint64 at = static_cast<tl_uint64>(stringArea_) + Word(node, 4);
  for (tl_size i = 0;; ++i, at += 2) {
    if (at + 2 > size_) return false;
    const tl_wchar unit = LoadU16(image_ + at);
    // Must stand before the comparison below, which would otherwise read text one past its length.
    if (i == length) return unit == 0;
    if (unit == 0 || Fold(unit) != Fold(text[i])) return false;
  }
}

bool TLBinderPathTree::GetName(tl_uint32 node, TLWString& name) const {
  name.clear();
  // Eight bytes cover the tag and the name offset, the part that both kinds of record share.
  if (!Fits(node, 8)) return false;
  for (tl_uint64 at = static_cast<tl_uint64>(stringArea_) + Word(node, 4); at + 2 <= size_; at += 2) {
    const tl_wchar unit = LoadU16(image_ + at);
    if (unit == 0) return true;
    name.push_back(unit);
  }
  // The image ended before a terminator, so the part collected so far is dropped.
  name.clear();
  return false;
}

// Follows the sibling links, because the subtree of each subdirectory lies between it and the next
// one. The node is written only on a match, which lets callers pass the same variable as start and
// result.
tl_int32 TLBinderPathTree::FindSubdirectoryN(tl_uint32 directory, const tl_wchar* name, tl_size length,
                                             tl_uint32* node) const {
  if (!IsDirectoryAt(directory)) return kNotFound;
  const tl_uint32 count = Word(directory, 24);
  tl_uint32 previous = directory;
  tl_uint32 sub = Word(directory, 20);
  for (tl_uint32 i = 0; i < count; ++i) {
    // Links lead forward only: a damaged image cannot make the walk go round.
    if (sub <= previous || !IsDirectoryAt(sub)) return kNotFound;
    if (NameEquals(sub, name, length)) {
      *node = sub;
      return kFound;
    }
    previous = sub;
    sub = Word(sub, 8);
  }
  return kNotFound;
}

// Needs no links, because the files of a directory lie side by side: with the first at 32, the
// third is at 32 + 2 * 16 = 64.
tl_int32 TLBinderPathTree::FindFileInDirectoryN(tl_uint32 directory, const tl_wchar* name, tl_size length,
                                                tl_uint32* node) const {
  if (!IsDirectoryAt(directory)) return kNotFound;
  const tl_uint32 count = Word(directory, 16);
  const tl_uint32 first = Word(directory, 12);
  // A directory without files stores 0 here, so the offset is tested only when the count says
  // there are files.
  if (count != 0 && first <= directory) return kNotFound;
  for (tl_uint32 i = 0; i < count; ++i) {
    // Computed in 64 bits, since first and count come from the image and their combination may
    // pass 32 bits.
    const tl_uint64 at = first + static_cast<tl_uint64>(kFileNodeSize) * i;
    if (at > 0xFFFFFFFFu || !IsFileAt(static_cast<tl_uint32>(at))) return kNotFound;
    if (NameEquals(static_cast<tl_uint32>(at), name, length)) {
      *node = static_cast<tl_uint32>(at);
      return kFound;
    }
  }
  return kNotFound;
}

namespace {
// The name without one leading and one trailing backslash, as a span.
void NormalisedSpan(const tl_wchar* name, const tl_wchar** text, tl_size* length) {
  if (*name == u'\\') ++name;
  // Measured after the leading backslash is gone, so a name that is a lone backslash gives an
  // empty span. Only one is taken from each end: \\data keeps its second backslash and matches no
  // plain data.
  tl_size n = TLWcslen(name);
  if (n > 0 && name[n - 1] == u'\\') --n;
  *text = name;
  *length = n;
}
}  // namespace

tl_int32 TLBinderPathTree::FindSubdirectory(tl_uint32 directory, const tl_wchar* name, tl_uint32* node) const {
  if (!name) return kNotFound;
  const tl_wchar* text;
  tl_size length;
  NormalisedSpan(name, &text, &length);
  return FindSubdirectoryN(directory, text, length, node);
}

tl_int32 TLBinderPathTree::FindFileInDirectory(tl_uint32 directory, const tl_wchar* name, tl_uint32* node) const {
  if (!name) return kNotFound;
  const tl_wchar* text;
  tl_size length;
  NormalisedSpan(name, &text, &length);
  return FindFileInDirectoryN(directory, text, length, node);
}

// Walks down from the root one component at a time. A null or empty path, or one made of
// backslashes alone, gives the root itself.
tl_int32 TLBinderPathTree::FindDirectory(const tl_wchar* path, tl_uint32* node) const {
  if (!IsDirectoryAt(0)) return kNotFound;
  tl_uint32 current = 0;
  for (Components c(path); c.Next();) {
    if (FindSubdirectoryN(current, c.text, c.length, &current) != kFound) return kNotFound;
  }
  *node = current;
  return kFound;
}

// Stops before the last component: for a\b\c it visits a and b, and directoryPath becomes a\b with
// a closing backslash. A path of one component gives the root and an empty directoryPath. When a
// directory is missing, directoryPath keeps the components found up to then.
tl_int32 TLBinderPathTree::FindParentDirectory(const tl_wchar* path, tl_uint32* node, TLWString* directoryPath) const {
  if (!IsDirectoryAt(0)) return kNotFound;
  if (directoryPath) directoryPath->clear();
  tl_uint32 current = 0;
  // Next has to run before More, which asks about what follows the current component.
  for (Components c(path); c.Next() && c.More();) {
    if (FindSubdirectoryN(current, c.text, c.length, &current) != kFound) return kNotFound;
    if (directoryPath) {
      directoryPath->append(c.text, c.length);
      directoryPath->push_back(u'\\');
    }
  }
  *node = current;
  return kFound;
}

tl_int32 TLBinderPathTree::FindFile(const tl_wchar* path, tl_uint32* node) const {
  if (!path) return kNotFound;
  tl_uint32 directory = 0;
  if (FindParentDirectory(path, &directory, nullptr) != kFound) return kNotFound;
  // The file name is whatever follows the last backslash. A path that ends in one therefore
  // searches for an empty name, which the builder refuses to write.
  const tl_wchar* last = TLWcsrchr(path, u'\\');
  const tl_wchar* name = last ? last + 1 : path;
  return FindFileInDirectoryN(directory, name, TLWcslen(name), node);
}

// A handle counts from the start of the image, not from the node area, and its top bit marks a
// directory. With the node area at 20, the root becomes 0x80000014. The sum must stay below that
// bit, which GetDirectoryHandle checks beforehand.
tl_uint32 TLBinderPathTree::MakeHandle(tl_uint32 node) const {
  return (nodeArea_ + node) | (IsDirectoryAt(node) ? kDirectoryHandleBit : 0u);
}

// Removes the mark and the area start again. It says nothing about the record there; HandleToFile
// and HandleToDirectory test that.
bool TLBinderPathTree::ToNodeOffset(tl_uint32 handle, tl_uint32* node) const {
  const tl_uint32 offset = handle & ~kDirectoryHandleBit;
  if (!valid_ || offset < nodeArea_) return false;
  *node = offset - nodeArea_;
  return true;
}

bool TLBinderPathTree::HandleToFile(tl_uint32 handle, tl_uint32* node) const {
  tl_uint32 at = 0;
  if (!ToNodeOffset(handle, &at) || !IsFileAt(at)) return false;
  *node = at;
  return true;
}

bool TLBinderPathTree::HandleToDirectory(tl_uint32 handle, tl_uint32* node) const {
  tl_uint32 at = 0;
  if (!ToNodeOffset(handle, &at) || !IsDirectoryAt(at)) return false;
  *node = at;
  return true;
}

tl_int32 TLBinderPathTree::GetDirectoryHandle(const tl_wchar* path, tl_uint32* handle) const {
  tl_uint32 node = 0;
  if (FindDirectory(path, &node) != kFound) return kNotFound;
  // A handle keeps 31 bits of offset.
  if (static_cast<tl_uint64>(nodeArea_) + node >= kDirectoryHandleBit) return kNotFound;
  *handle = MakeHandle(node);
  return kFound;
}

// Steps through one directory's listing. A handle with the directory bit means enter this
// directory, one without it means go on from this record. For files a and b and a subdirectory c,
// repeated calls give a, b, then c with a closing backslash, then kEnd. At kEnd the handle is
// unchanged and the name empty.
tl_int32 TLBinderPathTree::GetNextName(tl_uint32* handle, TLWString& name) const {
  name.clear();
  tl_uint32 node = 0;
  if (!handle || !ToNodeOffset(*handle, &node)) return kNotFound;
  tl_uint32 next = 0;
  if (IsDirectoryHandle(*handle)) {
    if (!IsDirectoryAt(node)) return kNotFound;
    // Files come first in a listing; a directory without files starts with its first subdirectory.
    if (Word(node, 16) != 0) {
      next = Word(node, 12);
    } else if (Word(node, 24) != 0) {
      next = Word(node, 20);
    } else {
      return kEnd;
    }
  } else if (IsDirectoryAt(node)) {
    // A subdirectory that was listed before: its sibling is next, and its own content is passed
    // over.
    next = Word(node, 8);
  } else if (IsFileAt(node)) {
    // For the last file this link leads to the directory's first subdirectory, so the listing
    // moves from files to directories by itself.
    next = Word(node, 12);
  } else {
    return kNotFound;
  }
  // Only forward: every listing ends within the image.
  if (next == 0 || next <= node) return kEnd;
  // An offset that reached the top bit would be taken for a directory handle on the next call.
  if (static_cast<tl_uint64>(nodeArea_) + next >= kDirectoryHandleBit) return kEnd;
  const bool directory = IsDirectoryAt(next);
  if ((!directory && !IsFileAt(next)) || !GetName(next, name)) return kNotFound;
  if (directory) name.push_back(u'\\');
  *handle = nodeArea_ + next;
  return kFound;
}

// Finds the path of a record from its offset alone, relying on the depth-first layout. With
// directories A at 32 and B at 80 below the root and a file f of B at 112, target 112 goes from
// the root to A, jumps to B because 80 is not past the target, enters B, and yields \B\f. Target 0
// skips the loop and gives a backslash and the root's own name. On false, out may hold part of a
// path.
bool TLBinderPathTree::BuildNodePath(TLWString& out, tl_uint32 target) const {
  out.clear();
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  tl_uint32 node = 0;
  while (node != target) {
    tl_uint32 next = 0;
    if (IsDirectoryAt(node)) {
      const tl_uint32 sibling = Word(node, 8);
      // A subtree ends where the next sibling begins. If that sibling is not past the target, the
      // target cannot lie in this directory, so its name is not added.
      if (node != 0 && sibling != 0 && sibling <= target) {
        next = sibling;
      } else {
        if (node != 0) {
          if (!GetName(node, name)) return false;
          out.push_back(u'\\');
          out.append(name);
        }
        const tl_uint32 sub = Word(node, 20);
        // The files lie before the first subdirectory, so a target at or past that subdirectory is
        // below it or a later one. Otherwise the target must be among the files.
        next = sub != 0 && sub <= target ? sub : Word(node, 12);
      }
    } else if (IsFileAt(node)) {
      next = Word(node, 12);
      if (next == 0 || next > target) return false;
    } else {
      return false;
    }
    // Each step has to increase the offset, which bounds the loop and also catches a link of 0.
    if (next <= node) return false;
    node = next;
  }
  if ((!IsDirectoryAt(node) && !IsFileAt(node)) || !GetName(node, name)) return false;
  out.push_back(u'\\');
  out.append(name);
  return true;
}

tl_int32 TLBinderPathTree::FindNextFile(const tl_wchar* path, tl_uint32* node) const {
  tl_uint32 file = 0;
  if (FindFile(path, &file) != kFound) return kNotFound;
  const tl_uint32 next = Word(file, 12);
  // The last file of a directory links to its first subdirectory, if there is one; the IsFileAt
  // test turns that into kEnd.
  if (next == 0 || next <= file || !IsFileAt(next)) return kEnd;
  *node = next;
  return kFound;
}

tl_int32 TLBinderPathTree::FindNextDirectory(const tl_wchar* path, tl_uint32* node) const {
  tl_uint32 directory = 0;
  if (FindDirectory(path, &directory) != kFound) return kNotFound;
  const tl_uint32 next = Word(directory, 8);
  if (next == 0 || next <= directory || !IsDirectoryAt(next)) return kEnd;
  *node = next;
  return kFound;
}

tl_int32 TLBinderPathTree::GetFileOfDirectory(tl_uint32 directory, tl_uint32 index, tl_uint32* node) const {
  if (!IsDirectoryAt(directory) || index >= Word(directory, 16)) return kNotFound;
  const tl_uint64 at = Word(directory, 12) + static_cast<tl_uint64>(kFileNodeSize) * index;
  // Asking for an offset past the directory also refuses a first-file link of 0 or one that leads
  // backwards.
  if (at > 0xFFFFFFFFu || at <= directory || !IsFileAt(static_cast<tl_uint32>(at))) return kNotFound;
  *node = static_cast<tl_uint32>(at);
  return kFound;
}

const tl_wchar* TLBinderPathTree::StripLeadingSeparator(const tl_wchar* path) {
  return path && *path == u'\\' ? path + 1 : path;
}

void TLBinderPathTree::NormaliseName(TLWString& name) {
  if (!name.empty() && name.front() == u'\\') name.erase(0, 1);
  // Tests for empty again, because a name that was a single backslash has just lost it.
  if (!name.empty() && name.back() == u'\\') name.pop_back();
}

void TLBinderPathTree::AsDirectoryPath(TLWString& path) {
  if (!path.empty() && path.front() == u'\\') path.erase(0, 1);
  if (path.empty() || path.back() != u'\\') path.push_back(u'\\');
}

const tl_wchar* TLBinderPathTree::LastComponent(const tl_wchar* path, tl_size* length) {
  tl_size n = TLWcslen(path);
  if (n > 0 && path[n - 1] == u'\\') --n;
  tl_size start = n;
  while (start > 0 && path[start - 1] != u'\\') --start;
  *length = n - start;
  return path + start;
}

void WidenPathWithoutRoot(const char* path, TLWString& out) {
  // The first byte can be tested before decoding: in Shift-JIS the backslash value may also be the
  // second byte of a character, but not at the start of a string.
  out = WidenPath(path && *path == '\\' ? path + 1 : path);
}

void WidenDirectoryPath(const char* path, TLWString& out) {
  out = WidenPath(path);
  TLBinderPathTree::AsDirectoryPath(out);
}

bool GetBinder3EntryPath(const TLBinder3Archive& archive, tl_uint32 index, TLWString& out) {
  out.clear();
  TLBinder3Entry entry;
  // GetName serves as the test for a name in both encodings. On false, out stays empty.
  if (archive.GetEntry(index, &entry) != kTLBinderOk || !entry.GetName()) return false;
  if (archive.GetNameEncoding() == 1) {
    out.assign(entry.GetWideName());
  } else {
    out = WidenPath(entry.GetName());
  }
  if (!out.empty() && out.front() == u'\\') out.erase(0, 1);
  return true;
}

// ---- in-memory tree ----

TLBinderPathTreeDirectory::TLBinderPathTreeDirectory(TLKR::TLAllocator* heap)
    : heap_(heap),
      name_(TLMakeWString(heap)),
      fullPath_(TLMakeWString(heap)),
      files_(TLKR::TLStdAllocator<TLBinderPathTreeFile>(heap)),
      subdirectories_(TLKR::TLStdAllocator<TLBinderPathTreeDirectory>(heap)) {}

// Takes the name as a span, since it usually points into the middle of a longer path. The full
// path grows from the parent's: below a root with an empty path, a gets \a and a directory b in it
// gets \a\b.
TLBinderPathTreeDirectory::TLBinderPathTreeDirectory(const tl_wchar* name, tl_size length, const TLWString& parentPath,
                                                     TLKR::TLAllocator* heap)
    : TLBinderPathTreeDirectory(heap) {
  name_.assign(name, length);
  fullPath_ = parentPath;
  fullPath_.push_back(u'\\');
  fullPath_.append(name_);
}

// Works together with InsertIntoSubdirectory: each pair of calls uses up one component. For a\b\f
// the root passes b\f to a, a passes f to b, and b stores the file. An empty path is stored here
// as a file with an empty name.
void TLBinderPathTreeDirectory::Insert(const tl_wchar* path, tl_uint32 index) {
  Components c(path);
  if (c.Next() && c.More()) {
    InsertIntoSubdirectory(path, index);
  } else {
    AddFile(path, index);
  }
}

void TLBinderPathTreeDirectory::AddFile(const tl_wchar* path, tl_uint32 index) {
  if (!path) path = u"";
  if (*path == u'\\') ++path;
  // Equal names are not merged, so two entries with the same path both stay, and the searches
  // return the one inserted first.
  files_.push_back(TLBinderPathTreeFile{TLMakeWString(path, heap_), index});
}

void TLBinderPathTreeDirectory::InsertIntoSubdirectory(const tl_wchar* path, tl_uint32 index) {
  Components c(path);
  if (!c.Next()) return;
  const tl_wchar* first = c.text;
  const tl_size length = c.length;
  // Insert has seen that another component follows, so this call succeeds and text then points at
  // the remaining path, which runs to the end of the string.
  c.Next();
  const tl_wchar* rest = c.text;
  tl_size at = 0;
  for (; at < subdirectories_.size(); ++at) {
    const TLWString& name = subdirectories_[at].name_;
    // The length is compared first, so the loop below can index both names without a further
    // check.
    if (name.size() != length) continue;
    tl_size i = 0;
    while (i < length && Fold(name[i]) == Fold(first[i])) ++i;
    if (i == length) break;
  }
  if (at == subdirectories_.size()) {
    // The spelling of the first entry wins: after Data\a, an entry data\b goes into the same
    // directory Data.
    subdirectories_.push_back(TLBinderPathTreeDirectory(first, length, fullPath_, heap_));
  }
  // Reached by index because push_back may have moved the elements.
  subdirectories_[at].Insert(rest ? rest : u"", index);
}

// Looks in this directory alone. The result is -1 when no file matches.
tl_int32 TLBinderPathTreeDirectory::FindFileIndex(const tl_wchar* name) const {
  for (const TLBinderPathTreeFile& file : files_) {
    if (TLWcsicmp(file.name.c_str(), name) == 0) return static_cast<tl_int32>(file.index);
  }
  return -1;
}

// Descends from this directory by the same rule as TLBinderPathTree::FindParentDirectory, then
// compares the text after the last backslash. The pointer returned leads into files_, so adding a
// file to that directory may invalidate it.
const TLBinderPathTreeFile* TLBinderPathTreeDirectory::FindFileRecord(const tl_wchar* path) const {
  if (!path) return nullptr;
  const TLBinderPathTreeDirectory* directory = this;
  for (Components c(path); c.Next() && c.More();) {
    const TLBinderPathTreeDirectory* found = nullptr;
    for (const TLBinderPathTreeDirectory& sub : directory->subdirectories_) {
      if (sub.name_.size() != c.length) continue;
      tl_size i = 0;
      while (i < c.length && Fold(sub.name_[i]) == Fold(c.text[i])) ++i;
      if (i == c.length) {
        found = &sub;
        break;
      }
    }
    if (!found) return nullptr;
    directory = found;
  }
  const tl_wchar* last = TLWcsrchr(path, u'\\');
  const tl_wchar* name = last ? last + 1 : path;
  for (const TLBinderPathTreeFile& file : directory->files_) {
    if (TLWcsicmp(file.name.c_str(), name) == 0) return &file;
  }
  return nullptr;
}

// ---- builder ----

namespace {

// Adds up the image size; false for a file without a name or an image beyond 4 GiB.
bool MeasureDirectory(const TLBinderPathTreeDirectory& directory, tl_uint64* size) {
  *size += TLBinderPathTree::kDirectoryNodeSize + 2 * (directory.GetName().size() + 1);
  for (const TLBinderPathTreeFile& file : directory.GetFiles()) {
    if (file.name.empty()) return false;
    *size += TLBinderPathTree::kFileNodeSize + 2 * (file.name.size() + 1);
  }
  for (const TLBinderPathTreeDirectory& sub : directory.GetSubdirectories()) {
    if (!MeasureDirectory(sub, size)) return false;
  }
  // Tested once per directory on a 64-bit sum, so a tree that is too large is refused before any
  // 32-bit offset is made from it.
  return *size <= 0xFFFFFFFFu;
}

// Lays out a tree that MeasureDirectory has accepted. Names are queued by address while the nodes
// go out, so the tree must not change until Write returns. The counters start at 0 and are not
// reset, so one object serves one image.
class TreeImageWriter {
 public:
  TreeImageWriter(TLSeekableOutputStream& stream, tl_int32 byteOrder, TLKR::TLAllocator* heap)
      : stream_(stream), writer_(&stream, byteOrder), names_(TLKR::TLStdAllocator<const TLWString*>(heap)) {}

  bool Write(const TLBinderPathTreeDirectory& root) {
    // Reserves the 20 header bytes; the real values are written over them once both areas are
    // complete.
    PutHeader(0, 0, 0);
    WriteDirectory(root, false);
    for (const TLWString* name : names_) {
      const tl_int32 bytes = static_cast<tl_int32>(2 * name->size());
      if (writer_.WriteWChars(name->data(), static_cast<tl_int32>(name->size())) != bytes) ok_ = false;
      Put(0, 2);
    }
    // Both positions follow from the counters. An unnamed root with one file ab has 32 + 16 = 48
    // bytes of nodes and 2 + 6 = 8 bytes of names, so the strings start at 68 and the image ends
    // at 76, the size MeasureTree gives.
    const tl_uint32 stringArea = TLBinderPathTree::kHeaderSize + nodes_;
    const tl_uint32 end = stringArea + nameBytes_;
    ok_ = ok_ && stream_.Seek(0, 0);
    PutHeader(TLBinderPathTree::kHeaderSize, stringArea, end);
    // Leaves the stream behind the image and not behind the header.
    ok_ = ok_ && stream_.Seek(end, 0);
    return ok_;
  }

 private:
  // The writer reports bytes, so the result is compared with the width. A failure is remembered in
  // ok_ and does not stop the calls that follow.
  void Put(tl_uint32 value, tl_int32 width) {
    const tl_int32 n = width == 2 ? writer_.WriteUInt16(static_cast<tl_uint16>(value)) : writer_.WriteUInt32(value);
    if (n != width) ok_ = false;
  }
  void PutHeader(tl_uint32 nodeArea, tl_uint32 stringArea, tl_uint32 size) {
    const tl_uint32 words[5] = {TLBinderPathTree::kVersion, nodeArea, stringArea, size, 0};
    for (tl_uint32 w : words) Put(w, 4);
  }
  // Returns the offset the name will have in the string area, counted from the total before this
  // name is added.
  tl_uint32 Queue(const TLWString& name) {
    const tl_uint32 at = nameBytes_;
    names_.push_back(&name);
    nameBytes_ += static_cast<tl_uint32>(2 * (name.size() + 1));
    return at;
  }
  void PutDirectory(tl_uint32 name, tl_uint32 sibling, tl_uint32 firstFile, tl_uint32 files, tl_uint32 firstSub,
                    tl_uint32 subs) {
    // The order of these words is the layout that TLBinderPathTree::Word reads; a change here
    // needs the same change in the view.
    const tl_uint32 words[8] = {1, name, sibling, firstFile, files, firstSub, subs, 0};
    for (tl_uint32 w : words) Put(w, 4);
  }
  // Writes the directory record, its files, and then each subdirectory with everything below it.
  // Since files follow the record directly, a directory at 0 with two files has them at 32 and 48
  // and its first subdirectory at 64.
  void WriteDirectory(const TLBinderPathTreeDirectory& directory, bool siblingFollows) {
    const tl_uint32 at = nodes_;
    const tl_uint32 name = Queue(directory.GetName());
    const tl_uint32 files = static_cast<tl_uint32>(directory.GetFiles().size());
    const tl_uint32 subs = static_cast<tl_uint32>(directory.GetSubdirectories().size());
    const tl_uint32 firstFile = files ? at + TLBinderPathTree::kDirectoryNodeSize : 0;
    const tl_uint32 firstSub =
        subs ? at + TLBinderPathTree::kDirectoryNodeSize + TLBinderPathTree::kFileNodeSize * files : 0;
    PutDirectory(name, 0, firstFile, files, firstSub, subs);
    nodes_ += TLBinderPathTree::kDirectoryNodeSize;
    for (tl_uint32 i = 0; i < files; ++i) {
      const TLBinderPathTreeFile& file = directory.GetFiles()[i];
      const tl_uint32 fileAt = nodes_;
      Put(0, 4);
      Put(Queue(file.name), 4);
      Put(file.index, 4);
      // The last file points to the first subdirectory, or gets 0 if there is none. GetNextName
      // depends on this to pass from files to directories.
      Put(i + 1 < files ? fileAt + TLBinderPathTree::kFileNodeSize : firstSub, 4);
      nodes_ += TLBinderPathTree::kFileNodeSize;
    }
    for (tl_uint32 j = 0; j < subs; ++j) WriteDirectory(directory.GetSubdirectories()[j], j + 1 < subs);
    // The sibling starts where this subtree ends, which is nodes_ only now. The record is written
    // again with that link, using the name offset from before rather than queuing the name twice,
    // and the stream returns to the end of the nodes.
    if (siblingFollows) {
      ok_ = ok_ && stream_.Seek(TLBinderPathTree::kHeaderSize + at, 0);
      PutDirectory(name, nodes_, firstFile, files, firstSub, subs);
      ok_ = ok_ && stream_.Seek(TLBinderPathTree::kHeaderSize + nodes_, 0);
    }
  }

  TLSeekableOutputStream& stream_;
  TLEndianOutputStreamWriter writer_;
  tessaline2::stdx::xvector<const TLWString*, TLKR::TLStdAllocator<const TLWString*>> names_;
  // Size of the node area so far, and thus the offset of the next record in it.
  tl_uint32 nodes_ = 0;
  tl_uint32 nameBytes_ = 0;
  bool ok_ = true;
};

}  // namespace

TLBinderPathTreeBuilder::TLBinderPathTreeBuilder(TLKR::TLAllocator* heap) : heap_(heap ? heap : TLGetDefaultHeap()) {}

// Inserts entries in archive order and stores the position of each as its index. On false, root
// may already hold some of them.
bool TLBinderPathTreeBuilder::Collect(TLBinderPathTreeDirectory& root, void* header, tl_uint32 size,
                                      bool allowForeignOrder, const TLBinder3UpgradeParameters* parameters) {
  TLBinder3Archive archive;
  if (archive.Attach(header, size, allowForeignOrder, parameters, nullptr) != kTLBinderOk) return false;
  const tl_uint32 count = archive.GetEntryCount();
  TLWString name = TLMakeWString(heap_);
  // The names of a binder lie inside its image, so together they are no longer than it.
  tl_uint64 total = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLBinder3Entry entry;
    if (archive.GetEntry(i, &entry) != kTLBinderOk) return false;
    // An entry without a name goes in with an empty one, and MeasureDirectory later refuses the
    // tree because of it.
    name.clear();
    if (entry.GetName()) {
      if (archive.GetNameEncoding() == 1) {
        name.assign(entry.GetWideName());
      } else {
        name = TLWString(entry.GetName(), kTLTextEncodingShiftJis, TLKR::TLStdAllocator<tl_wchar>(heap_));
      }
    }
    // Entries may point at the same name bytes, so the sum is checked on each pass. It limits how
    // large the tree can grow from a small header.
    total += name.size();
    if (total > size || CountComponents(name.c_str()) > kMaxDepth) return false;
    root.Insert(name.c_str(), i);
  }
  return true;
}

bool TLBinderPathTreeBuilder::CollectBinder4(TLBinderPathTreeDirectory& root, const void* header, tl_uint64 size) {
  const TLBinder4Archive archive(header, size, false);
  // A block that is not accepted as a binder-4 header is a failure here, whereas
  // TLBinderNameTreeWriter::BuildDocument gives an empty tree for one that fails its head check.
  if (!archive.IsAttached()) return false;
  const tl_uint32 count = archive.GetEntryCount();
  TLWString name = TLMakeWString(heap_);
  tl_uint64 total = 0;
  for (tl_uint32 i = 0; i < count; ++i) {
    TLBinder4Entry entry;
    if (archive.GetEntry(i, &entry) != kTLBinderOk) return false;
    name.clear();
    entry.GetName(name);
    total += name.size();
    if (total > size || CountComponents(name.c_str()) > kMaxDepth) return false;
    root.Insert(name.c_str(), i);
  }
  return true;
}

// Leaves out untouched on failure. An unnamed root with one file ab measures 20 + 34 + 22 = 76
// bytes.
bool TLBinderPathTreeBuilder::MeasureTree(const TLBinderPathTreeDirectory& root, tl_uint32* out) {
  tl_uint64 bytes = TLBinderPathTree::kHeaderSize;
  if (!out || !MeasureDirectory(root, &bytes)) return false;
  *out = static_cast<tl_uint32>(bytes);
  return true;
}

bool TLBinderPathTreeBuilder::WriteTree(TLSeekableOutputStream& stream, const TLBinderPathTreeDirectory& root,
                                        tl_int32 byteOrder) {
  tl_uint32 bytes = 0;
  // The size itself is not used; measuring first means that a nameless file or an oversized tree
  // is refused before any byte is written.
  if (!MeasureTree(root, &bytes)) return false;
  return TreeImageWriter(stream, byteOrder, heap_).Write(root);
}

bool TLBinderPathTreeBuilder::Measure(tl_uint32* out, void* header, tl_uint32 size, bool allowForeignOrder,
                                      const TLBinder3UpgradeParameters* parameters) {
  TLBinderPathTreeDirectory root(heap_);
  if (!Collect(root, header, size, allowForeignOrder, parameters)) return false;
  return MeasureTree(root, out);
}

// The stream has to stand at position 0, because the sibling links and the header are filled in by
// seeking to positions counted from there.
bool TLBinderPathTreeBuilder::Write(TLSeekableOutputStream& stream, void* header, tl_uint32 size,
                                    bool allowForeignOrder, const TLBinder3UpgradeParameters* parameters,
                                    tl_int32 byteOrder) {
  TLBinderPathTreeDirectory root(heap_);
  if (!Collect(root, header, size, allowForeignOrder, parameters)) return false;
  return WriteTree(stream, root, byteOrder);
}

bool TLBinderPathTreeBuilder::WriteToFile(const tl_wchar* path, void* header, tl_uint32 size, bool allowForeignOrder,
                                          const TLBinder3UpgradeParameters* parameters, tl_int32 byteOrder) {
  TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  TLFileOutputStream out(&file, false, false);
  if (!out.IsOpen()) return false;
  const bool ok = Write(out, header, size, allowForeignOrder, parameters, byteOrder);
  out.Close();
  return ok;
}

bool TLBinderPathTreeBuilder::ConvertHeaderFile(const tl_wchar* treePath, const tl_wchar* headerPath) {
  TLFileHandle file(headerPath, TLGetDefaultHeap(), 0, false);
  TLFileInputStream in(&file, false);
  if (!in.IsOpen()) return false;
  const tl_uint32 size = GetBinder3HeaderSize(in);
  // No header size could be read, so there is nothing to allocate or convert.
  if (size == 0) return false;
  void* buffer = TLAllocate(size, 4, heap_);
  if (!buffer) return false;
  // Failures after the allocation are collected in ok, so the buffer is released on every way out.
  bool ok = TLReadFully(in, buffer, size) == size;
  in.Close();
  ok = ok && WriteToFile(treePath, buffer, size, false, nullptr, 1);
  TLDeallocateToHeap(buffer, heap_);
  return ok;
}

}  // namespace TLIO
