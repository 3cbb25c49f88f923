// Helpers of the serializer tests: runs a save or a load walk through a serializer of
// a kind over memory, and the sample classes the walks save.
#pragma once

#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/tests/CountingHeap.h"
#include "ClassLibrary/Extended/Serialize/TLSerializeTemplates.h"

namespace sztest {

// A statically walked node: a number, a text and a link to another node.
class Node {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  virtual ~Node() {}
  virtual tl_uint32 GetSerializeVersion() const { return 3; }
  virtual void Save(TLSZ::TLOArchive& archive, tl_uint32 version);
  virtual void Load(TLSZ::TLIArchive& archive, tl_uint32 version);

  tl_int32 value = 0;
  Node* next = nullptr;
  tl_uint32 loadedVersion = 0;
};

// A node whose newer form saves one more field than the reader takes.
class WideNode : public Node {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  void Save(TLSZ::TLOArchive& archive, tl_uint32 version) override;
  tl_int32 extra = 77;
};

// A reflected record: its "_Serialize" methods do the work.
struct Item {
  tl_int32 number = 0;
  tl_float64 ratio = 0;
  void SerializeIn(TLSZ::TLIArchive& archive, tl_uint32 version);
  void SerializeOut(TLSZ::TLOArchive& archive, tl_uint32 version);
};

// A counting heap that frees, when it goes, what a failed load left on it (objects
// made before a failure stay as they are).
class TrackingHeap : public CountingHeap {
 public:
  ~TrackingHeap() override {
    for (void* block : live) std::free(block);
  }
  void* AllocateAligned(tl_size size, tl_size alignment) override {
    void* p = CountingHeap::AllocateAligned(size, alignment);
    if (p) live.insert(p);
    return p;
  }
  void Free(void* block) override {
    live.erase(block);
    CountingHeap::Free(block);
  }
  std::set<void*> live;
};

typedef std::function<void(TLSZ::TLOArchive&)> SaveWalk;
typedef std::function<void(TLSZ::TLIArchive&)> LoadWalk;

struct SaveResult {
  std::vector<tl_uint8> bytes;
  bool ok = false;
  tl_int32 status = 0;
};

// Saves through a serializer of the kind; binary kinds run the counting pass first.
// byteOrder 1 is little-endian.
SaveResult Save(tl_int32 kind, const SaveWalk& walk, tl_int32 byteOrder = 1, tl_uint32 objectCount = 16);

struct LoadResult {
  bool ok = false;
  bool document = false;
  tl_int32 status = 0;
};

// Loads with a serializer of the kind. secondInput false: the binary loader reads the
// first input only.
LoadResult Load(tl_int32 kind, const std::vector<tl_uint8>& bytes, const LoadWalk& walk, TLKR::TLAllocator* heap,
                bool secondInput = true, tl_int32 byteOrder = 1);

// UTF-16 little-endian bytes as text (ASCII only) and back.
std::string Narrow(const std::vector<tl_uint8>& utf16);
std::vector<tl_uint8> Utf16(const std::string& text);

}  // namespace sztest
