// The engine's configuration store: a map from wide keys to wide values, ordered by
// UTF-16 code units, read through typed getters that expand references to other
// properties written "${name}" at read time. Values are stored as given.
//
// Text loading reads the property text format line by line (key = value, "#"
// comments, trimmed key and value); saving writes "key\t = \tvalue\n" per pair.
//
// References that lead back to a property being expanded (a property that refers to
// itself, directly or through others) are left as written, and a line on the trace
// output's forced print names the property: reading never recurses without end.
//
// The store has no lock: fill it on one thread, then only read it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {
class TLAllocator;
}
namespace TLIO {
class TLInputStream;
class TLOutputStream;
}  // namespace TLIO

// The line source of the loader: each call stores the next line's bytes (without
// its line feed, at most size - 1 of them) and a terminating zero into the buffer
// and returns the bytes stored (0 for an empty line), or -1 once the input has ended.
// A line longer than the buffer continues as the next line.
class TLPropertyLineReader {
 public:
  virtual ~TLPropertyLineReader() {}
  virtual tl_int32 ReadLine(char* buffer, tl_int32 size) = 0;
};

// The byte sink of the saver. False when the bytes did not all fit.
class TLPropertyByteWriter {
 public:
  virtual ~TLPropertyByteWriter() {}
  virtual bool WriteBytes(const void* bytes, tl_size count) = 0;
};

class TLSystemProperties {
 public:
  typedef TLTX::TLString String;

  // An empty store on the heap, which must be container-compatible.
  explicit TLSystemProperties(TLKR::TLAllocator* heap);
  // A store on the heap holding copies of all pairs of the other.
  TLSystemProperties(const TLSystemProperties& other, TLKR::TLAllocator* heap);
  TLSystemProperties(const TLSystemProperties&) = delete;
  TLSystemProperties& operator=(const TLSystemProperties&) = delete;
  ~TLSystemProperties();

  TLKR::TLAllocator* GetHeap() const { return heap_; }
  // A new empty string on the store's heap.
  String MakeString(const tl_wchar* text = u"") const;

  // Inserts the pair or replaces the value of an existing key; unexpanded.
  void Set(const String& key, const String& value);
  void Set(const tl_wchar* key, const tl_wchar* value);
  bool Contains(const String& key) const;
  tl_size Count() const;
  void Clear();

  // out receives the value (or the default when the key is absent), expanded.
  String& GetString(String& out, const String& key, const tl_wchar* defaultValue) const;
  tl_int32 GetInt(const String& key, tl_int32 defaultValue) const;
  bool GetBool(const String& key, bool defaultValue) const;
  tl_float32 GetFloat(const String& key, tl_float32 defaultValue) const;
  tl_float64 GetDouble(const String& key, tl_float64 defaultValue) const;
  // The same with zero-terminated keys.
  String GetString(const tl_wchar* key, const tl_wchar* defaultValue) const;
  tl_int32 GetInt(const tl_wchar* key, tl_int32 defaultValue) const;
  bool GetBool(const tl_wchar* key, bool defaultValue) const;
  tl_float32 GetFloat(const tl_wchar* key, tl_float32 defaultValue) const;
  tl_float64 GetDouble(const tl_wchar* key, tl_float64 defaultValue) const;

  // Expands every reference in the text (the getters' expansion).
  void ExpandVariables(String& text) const;

  // The most a load reads; what follows is left unread, with a trace.
  static constexpr tl_size kTLMaxPropertyTextBytes = 4u << 20;

  // Reads the property text format to the end of the input (up to the bound above), converting each line
  // from the encoding (TLTextEncoding). Existing keys are replaced only when
  // overwrite is true. True when at least one line held an "=".
  bool LoadFromLines(TLPropertyLineReader& reader, tl_uint8 encoding, bool overwrite);
  bool LoadFromMemory(const void* bytes, tl_size count, tl_uint8 encoding, bool overwrite);
  // The same from an engine stream's current position to its end. Defined with the
  // engine file system's glue (library gw_system_files), as is SaveToStream.
  bool LoadFromStream(TLIO::TLInputStream* stream, tl_uint8 encoding, bool overwrite);

  // Writes every pair in key order in the saved format. With the UTF-16 code the
  // text is 16-bit units, little-endian; otherwise key, separator and value are
  // converted to the encoding and each line ends with the byte 0x0A.
  bool SaveToWriter(TLPropertyByteWriter& writer, tl_uint8 encoding) const;
  // The same to an engine stream; always true.
  bool SaveToStream(TLIO::TLOutputStream* stream, tl_uint8 encoding) const;
  // The same into the buffer; false when the text did not fit (the buffer then
  // holds the part that did). *written (when given) receives the bytes written.
  bool SaveToMemory(void* buffer, tl_size count, tl_uint8 encoding, tl_size* written = nullptr) const;

  // Calls visit(key, value) for every pair in key order until it returns false.
  template <class Visitor>
  void ForEach(Visitor visit) const {
    VisitPairs(
        [](void* context, const String& key, const String& value) {
          return (*static_cast<Visitor*>(context))(key, value);
        },
        &visit);
  }
  void VisitPairs(bool (*visit)(void* context, const String& key, const String& value), void* context) const;

 private:
  struct Pairs;
  struct Chain;
  struct Budget;
  const String* Find(const String& key) const;
  // Expands text as a whole read: when the work bound is reached, text goes back to
  // what it was before (with a trace).
  void ExpandBounded(String& text, const String* key) const;
  bool ReadExpanded(String& out, const String& key, const Chain* chain, Budget& budget) const;
  void Expand(String& text, const Chain* chain, Budget& budget) const;
  tl_size ExpandAt(String& text, tl_size at, const Chain* chain, Budget& budget) const;

  TLKR::TLAllocator* heap_;
  Pairs* pairs_;
};
