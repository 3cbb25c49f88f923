// The binder path tree: a position-independent image that arranges a binder's flat list
// of backslash-separated entry names as directories and files, for lookups that walk
// down path components and for directory listings. The image can be built from a BND3
// header, or stored in a file of its own (".bnd3fat") and loaded whole.
//
// Image (u32 little-endian words, offsets in bytes):
//   0 version 0x00010100, 4 node area offset (20), 8 string area offset, 12 total size, 16 0;
//   directory node (32): kind 1, name offset, next sibling, first file, file count,
//     first subdirectory, subdirectory count, 0;
//   file node (16): kind 0, name offset, entry index, following node.
// Node offsets count from the node area (the root is node 0), name offsets from the
// string area, which holds one NUL-terminated UTF-16 name per node. Nodes are in
// pre-order: a directory, its files, then each subdirectory with its content.
//
// The view checks every offset and count against the image it is given and follows
// only links that lead forward, so a damaged image can neither be read outside nor
// list for ever: a bad link reads as "not found" or as the end.
//
// Enumeration handle: 0 no directory, -1 no tree; otherwise a node's offset from the
// image start, with bit 31 set while the listing of that directory has not started.
#pragma once

#include "ClassLibrary/Core/Stream/TLIOTypes.h"

namespace TLIO {

class TLSeekableOutputStream;
class TLBinder3Archive;
struct TLBinder3UpgradeParameters;

class TLBinderPathTree {
 public:
  static constexpr tl_uint32 kVersion = 0x00010100;
  static constexpr tl_uint32 kHeaderSize = 20;
  static constexpr tl_uint32 kDirectoryNodeSize = 32;
  static constexpr tl_uint32 kFileNodeSize = 16;
  static constexpr tl_uint32 kDirectoryHandleBit = 0x80000000u;
  enum : tl_int32 { kFound = 0, kNotFound = -1, kEnd = -2 };

  // A view of size bytes at image; an image too small for its header finds nothing.
  TLBinderPathTree(const void* image, tl_uint32 size);

  // Paths and names are UTF-16; letters compare ignoring ASCII case; "\" separates.
  tl_int32 FindDirectory(const tl_wchar* path, tl_uint32* node) const;
  tl_int32 FindParentDirectory(const tl_wchar* path, tl_uint32* node, TLWString* directoryPath) const;
  tl_int32 FindFile(const tl_wchar* path, tl_uint32* node) const;
  tl_int32 FindFileInDirectory(tl_uint32 directory, const tl_wchar* name, tl_uint32* node) const;
  tl_int32 FindSubdirectory(tl_uint32 directory, const tl_wchar* name, tl_uint32* node) const;
  tl_int32 GetDirectoryHandle(const tl_wchar* path, tl_uint32* handle) const;
  // The next name of a listing: a file as its bare name, a directory as its name and "\".
  tl_int32 GetNextName(tl_uint32* handle, TLWString& name) const;
  // The node's path, each component preceded by "\".
  bool BuildNodePath(TLWString& out, tl_uint32 node) const;
  tl_int32 FindNextFile(const tl_wchar* path, tl_uint32* node) const;
  tl_int32 FindNextDirectory(const tl_wchar* path, tl_uint32* node) const;
  void ReleaseHandle(tl_uint32) const {}

  // ---- small operations ----
  static bool IsDirectoryHandle(tl_uint32 handle) { return (handle & kDirectoryHandleBit) != 0; }
  tl_uint32 MakeHandle(tl_uint32 node) const;
  // The node a handle names, when it has that kind; false otherwise.
  bool HandleToFile(tl_uint32 handle, tl_uint32* node) const;
  bool HandleToDirectory(tl_uint32 handle, tl_uint32* node) const;
  bool IsFileAt(tl_uint32 node) const;
  bool IsDirectoryAt(tl_uint32 node) const;
  // A handle's node offset; false for a handle outside the node area.
  bool ToNodeOffset(tl_uint32 handle, tl_uint32* node) const;
  tl_int32 GetFileOfDirectory(tl_uint32 directory, tl_uint32 index, tl_uint32* node) const;
  // The entry index of a file node (0 for anything else).
  tl_uint32 GetEntryIndex(tl_uint32 fileNode) const;
  // A node's name; false when it has no terminated name inside the image.
  bool GetName(tl_uint32 node, TLWString& name) const;
  tl_uint32 GetFileCount(tl_uint32 directory) const;
  tl_uint32 GetSubdirectoryCount(tl_uint32 directory) const;

  static const tl_wchar* StripLeadingSeparator(const tl_wchar* path);
  // Drops one leading and one trailing backslash.
  static void NormaliseName(TLWString& name);
  // Drops one leading backslash and makes sure one trailing backslash is present.
  static void AsDirectoryPath(TLWString& path);
  // Ignoring one trailing backslash, the text after the last backslash.
  static const tl_wchar* LastComponent(const tl_wchar* path, tl_size* length);

  bool IsValid() const { return valid_; }
  tl_uint32 GetImageSize() const { return size_; }

 private:
  bool Fits(tl_uint32 node, tl_uint32 bytes) const;
  tl_uint32 Word(tl_uint32 node, tl_uint32 at) const;
  // The node's name compared with text[0, length) ignoring ASCII case.
  bool NameEquals(tl_uint32 node, const tl_wchar* text, tl_size length) const;
  tl_int32 FindSubdirectoryN(tl_uint32 directory, const tl_wchar* name, tl_size length, tl_uint32* node) const;
  tl_int32 FindFileInDirectoryN(tl_uint32 directory, const tl_wchar* name, tl_size length, tl_uint32* node) const;

  const tl_uint8* image_;
  tl_uint32 size_;
  tl_uint32 nodeArea_ = 0;
  tl_uint32 stringArea_ = 0;
  bool valid_ = false;
};

// Narrow-input forms (engine encoding 3): the path without one leading backslash, and
// the path as a directory path.
void WidenPathWithoutRoot(const char* path, TLWString& out);
void WidenDirectoryPath(const char* path, TLWString& out);
// The path of a BND3 archive's entry without its leading backslash; false without it.
bool GetBinder3EntryPath(const TLBinder3Archive& archive, tl_uint32 index, TLWString& out);

// ---- the builder's in-memory tree ----

struct TLBinderPathTreeFile {
  TLWString name;
  tl_uint32 index;
};

class TLBinderPathTreeDirectory {
 public:
  template <class T>
  using List = tessaline2::stdx::xvector<T, TLKR::TLStdAllocator<T>>;

  explicit TLBinderPathTreeDirectory(TLKR::TLAllocator* heap);
  TLBinderPathTreeDirectory(const tl_wchar* name, tl_size length, const TLWString& parentPath, TLKR::TLAllocator* heap);

  // Files and subdirectories keep insertion order; duplicate names are kept.
  void Insert(const tl_wchar* path, tl_uint32 index);
  void AddFile(const tl_wchar* path, tl_uint32 index);
  void InsertIntoSubdirectory(const tl_wchar* path, tl_uint32 index);
  // The file at the path relative to this directory, or null.
  const TLBinderPathTreeFile* FindFileRecord(const tl_wchar* path) const;
  // The entry index of this directory's file with that name; -1 when none.
  tl_int32 FindFileIndex(const tl_wchar* name) const;

  const TLWString& GetName() const { return name_; }
  const TLWString& GetFullPath() const { return fullPath_; }
  const List<TLBinderPathTreeFile>& GetFiles() const { return files_; }
  const List<TLBinderPathTreeDirectory>& GetSubdirectories() const { return subdirectories_; }

 private:
  TLKR::TLAllocator* heap_;
  TLWString name_;
  TLWString fullPath_;
  List<TLBinderPathTreeFile> files_;
  List<TLBinderPathTreeDirectory> subdirectories_;
};

// Builds path-tree images from BND3 headers (header images of size bytes).
class TLBinderPathTreeBuilder {
 public:
  explicit TLBinderPathTreeBuilder(TLKR::TLAllocator* heap = nullptr);

  bool Collect(TLBinderPathTreeDirectory& root, void* header, tl_uint32 size, bool allowForeignOrder,
               const TLBinder3UpgradeParameters* parameters);
  bool Measure(tl_uint32* out, void* header, tl_uint32 size, bool allowForeignOrder,
               const TLBinder3UpgradeParameters* parameters);
  // byteOrder 1 writes little-endian (what the readers use).
  bool Write(TLSeekableOutputStream& stream, void* header, tl_uint32 size, bool allowForeignOrder,
             const TLBinder3UpgradeParameters* parameters, tl_int32 byteOrder);
  bool WriteToFile(const tl_wchar* path, void* header, tl_uint32 size, bool allowForeignOrder,
                   const TLBinder3UpgradeParameters* parameters, tl_int32 byteOrder);
  // Reads the BND3 header part of the file at headerPath and writes its tree to treePath.
  bool ConvertHeaderFile(const tl_wchar* treePath, const tl_wchar* headerPath);

  // The BND4 form: the names of a BND4 header block of size bytes (status bytes not
  // allowed), each with its entry index.
  bool CollectBinder4(TLBinderPathTreeDirectory& root, const void* header, tl_uint64 size);
  // The image size of a collected tree; false beyond 4 GiB or for a file without a name.
  bool MeasureTree(const TLBinderPathTreeDirectory& root, tl_uint32* out);
  bool WriteTree(TLSeekableOutputStream& stream, const TLBinderPathTreeDirectory& root, tl_int32 byteOrder);

  TLKR::TLAllocator* GetHeap() const { return heap_; }

 private:
  TLKR::TLAllocator* heap_;
};

}  // namespace TLIO
