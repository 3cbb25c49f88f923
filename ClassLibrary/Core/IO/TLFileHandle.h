// The engine file handle: opens a virtual path through the file-device manager twice,
// once as it is (the primary operator) and once through the patch aliases (the
// alternative operator). When the patched file exists and the patch system is on,
// the alternative serves the file; otherwise the primary does. Every other operation
// forwards to the active operator. The handle only binds its operators: the stream or
// device that holds it opens the active operator with its own mode.
#pragma once

#include "ClassLibrary/Core/IO/TLFileDevice.h"

namespace TLIO {

// The cache device of the resource loader, which an open with the cache asks first:
// the cached copy of the path as an operator, or null. Null when there is none.
typedef TLFileOperator* (*TLFileCacheOpener)(TLWString& path, const tl_wchar* pathText, void* owner,
                                             TLKR::TLAllocator* heap);
void TLSetFileCacheOpener(TLFileCacheOpener opener);
TLFileCacheOpener TLGetFileCacheOpener();

class TLFileHandle {
 public:
  enum : tl_uint32 { kPreferPrimary = 0x1, kForceAlternative = 0x2 };

  explicit TLFileHandle(TLKR::TLAllocator* heap = nullptr);
  TLFileHandle(const tl_wchar* path, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache);
  TLFileHandle(const tl_wchar* path, tl_size length, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache);
  TLFileHandle(const char* path, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache);
  TLFileHandle(const char* path, tl_size length, TLKR::TLAllocator* heap, tl_uint32 mode, bool useCache);
  TLFileHandle(const TLFileHandle& other);
  TLFileHandle& operator=(const TLFileHandle& other) = delete;
  ~TLFileHandle() { Close(); }

  // Closes, then opens other's current path again with the option bits of other's
  // primary operator.
  void Assign(const TLFileHandle& other);
  // False while an operator of the handle is open; otherwise opens (length 0: up to
  // the terminator) and answers true whether or not a file was found.
  bool Open(const tl_wchar* path, tl_size length, tl_uint32 mode, bool useCache);
  // Narrow paths are in the engine's narrow encoding (Shift-JIS).
  bool OpenNarrow(const char* path, tl_size length, tl_uint32 mode, bool useCache);
  void Close() {
    if (primary_ || alternative_) DestroyOperators();
  }
  bool CloneInto(TLFileHandle& target);
  // Opens into target (on heap, or this handle's heap) the folder of the active
  // operator's path: up to and including its last backslash, "." when there is none.
  void OpenSibling(TLFileHandle& target, TLKR::TLAllocator* heap);

  bool UsePatch(bool use);
  void SetForceAlternative(bool force);
  bool IsAlternativeForced() const { return (flags_ & kForceAlternative) != 0; }
  bool HasAlternative() const { return primary_ && alternative_; }
  bool IsAlternativeActive() const { return HasAlternative() && GetActiveOperator() == alternative_; }
  TLFileOperator* GetActiveOperator() const {
    if (primary_ && alternative_ && (!(flags_ & kPreferPrimary) || (flags_ & kForceAlternative))) return alternative_;
    return primary_;
  }
  TLKR::TLAllocator* GetHeap() const { return heap_; }

  // The active operator is open or its file exists.
  bool IsAvailable() const;
  bool IsOpen() const { return IsAvailable(); }
  tl_int32 GetLastError() const;
  bool IsVerified();
  bool CreateDirectory();
  bool SetReadOnly(bool readOnly);
  TLFileEnumerator& CreateEnumerator(TLFileEnumerator& enumerator);
  bool BeginEnumeration();
  bool NextEntry(TLWString& out);
  void EndEnumeration();
  bool RenameNarrow(const char* path);
  const TLWString& GetPath() const;
  void GetPathCopy(TLWString& out) const;
  const tl_wchar* GetExtension() const;
  const tl_wchar* GetFileName() const;
  tl_int32 QueryMedium() const;
  bool IsDirectory();
  bool IsFile();
  tl_int64 GetSize();
  TLDateTime GetLastWriteTime();
  TLDateTime GetLastAccessTime();
  bool Delete();
  bool CanWrite(bool checkDirectory);

 private:
  // terminated: the path's text ends with a terminator at length. Both are made part of
  // their callers, all in the handle's own unit.
  [[gnu::always_inline]] inline void OpenImpl(const tl_wchar* path, tl_size length, tl_uint32 mode, bool useCache,
                                              bool terminated);
  [[gnu::always_inline]] inline void OpenOperators(const tl_wchar* path, tl_size length, tl_uint32 mode,
                                                   bool useCache, bool terminated);
  // The parts of OpenOperators for an open with the cache (true: the cached copy serves)
  // and one where a patch alias may apply.
  bool OpenCached(TLWString& path, tl_uint32 mode, const TLMountOptions* options);
  void OpenPatchable(TLWString& path, const tl_wchar* unexpanded, tl_uint32 mode, const TLMountOptions* options);
  void DestroyOperators() {
    if (alternative_) [[unlikely]] DestroyAlternative();
    if (primary_) {
      primary_->Close();
      TLDestroyFileOperator(primary_);
      primary_ = nullptr;
    }
  }
  void DestroyAlternative();
  void RefuseLongPath(tl_size length);
  void RefuseForMemory(tl_size length);

  TLKR::TLAllocator* heap_;
  TLFileOperator* primary_ = nullptr;
  TLFileOperator* alternative_ = nullptr;
  tl_uint32 flags_ = 0;
  tl_int32 openError_ = 0;  // why the last open made no operator (a refused path, no memory)
};

}  // namespace TLIO
