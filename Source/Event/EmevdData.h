// The parsed event files, shared by reference count: the script (EmevdData) with its
// sorted event index beside the bytes, its linked files' data and the definitions and
// names data it was set up with; the names (EmeldData) and the definitions (EmedfData).
// Each keeps its own copy of the file's bytes; views read them in place.
//
// A script whose bytes fail the check (EmevdView::Check) keeps its copy (the debug
// capture writes it back) but has no events: one trace says why.
#pragma once

#include <vector>

#include "Source/Event/EmeldView.h"
#include "Source/Event/EmevdView.h"

namespace NS_ZARN {

class EmedfData {
 public:
  // A data object over a copy of the bytes, with one reference.
  static EmedfData* Parse(const void* bytes, tl_uint32 size);
  // Drops one reference; the object goes with its last. Answers null.
  static EmedfData* Release(EmedfData* data);
  EmedfData() {}
  virtual ~EmedfData() {}
  void AddRef() { ++refCount_; }
  tl_int32 GetRefCount() const { return refCount_; }
  // The view (invalid when the bytes failed their check).
  const EmedfView& GetView() const { return view_; }

 private:
  tl_int32 refCount_ = 1;
  std::vector<tl_uint8> bytes_;
  EmedfView view_;
};

class EmeldData {
 public:
  static EmeldData* Parse(const void* bytes, tl_uint32 size);
  static EmeldData* Release(EmeldData* data);
  void AddRef() { ++refCount_; }
  tl_int32 GetRefCount() const { return refCount_; }
  const EmeldView& GetView() const { return view_; }

 private:
  tl_int32 refCount_ = 1;
  std::vector<tl_uint8> bytes_;
  EmeldView view_;
};

class EmevdData {
 public:
  // A data object with one reference: the copy, its check and the index; the linked-file
  // array sized by the file's linked-file count, every entry null.
  static EmevdData* Parse(const void* bytes, tl_uint32 size, const tl_wchar* nameForTrace = nullptr);
  // Drops one reference; at the last it releases its definitions, names and linked data.
  static EmevdData* Release(EmevdData* data);
  void AddRef() { ++refCount_; }
  tl_int32 GetRefCount() const { return refCount_; }

  tl_uint32 GetByteSize() const { return static_cast<tl_uint32>(bytes_.size()); }
  const tl_uint8* GetBytes() const { return bytes_.data(); }
  // The view over the copy; invalid (no events) when the file failed its check.
  const EmevdView& GetView() const { return view_; }
  const std::vector<EmevdIndexEntry>& GetIndex() const { return index_; }
  // The event record of that id; false when absent.
  bool FindEvent(tl_uint32 id, EmevdEvent* event) const;

  tl_int32 GetLinkCount() const { return static_cast<tl_int32>(links_.size()); }
  EmevdData* GetLink(tl_int32 i) const { return i >= 0 && i < GetLinkCount() ? links_[i] : nullptr; }
  // Stores a reference (one added) in link i, releasing an earlier one.
  void SetLink(tl_int32 i, EmevdData* data);
  EmedfData* GetDefinitions() const { return definitions_; }
  EmeldData* GetNames() const { return names_; }
  // Takes one reference on the object, releasing the earlier one.
  void SetDefinitions(EmedfData* data);
  void SetNames(EmeldData* data);

 private:
  EmevdData() {}
  ~EmevdData();

  tl_int32 refCount_ = 1;
  std::vector<tl_uint8> bytes_;
  EmevdView view_;
  std::vector<EmevdIndexEntry> index_;
  std::vector<EmevdData*> links_;
  EmedfData* definitions_ = nullptr;
  EmeldData* names_ = nullptr;
};

}  // namespace NS_ZARN
