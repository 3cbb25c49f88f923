#include "ClassLibrary/Core/System/TLSystemProperties.h"

#include <map>
#include <utility>

#include "ClassLibrary/Core/Kernel/Heap/TLDynamicHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Kernel/Heap/TLRegularHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "ClassLibrary/Core/Text/TLWideNumber.h"

namespace {

typedef TLSystemProperties::String String;

struct KeyLess {
  bool operator()(const String& a, const String& b) const { return a.compare(b) < 0; }
};

typedef TLKR::TLStdAllocator<std::pair<const String, String>> PairAllocator;
typedef std::map<String, String, KeyLess, PairAllocator> PairMap;

// Characters the loader trims from both ends of key and value.
const tl_wchar kTrimSet[] = u" \t\r\v\b\a";

String Trimmed(const String& text, tl_size from, tl_size to) {
  while (from < to && TLWcschr(kTrimSet, text[from]) && text[from] != 0) ++from;
  while (to > from && TLWcschr(kTrimSet, text[to - 1]) && text[to - 1] != 0) --to;
  return text.substr(from, to - from);
}

class MemoryLineReader : public TLPropertyLineReader {
 public:
  MemoryLineReader(const void* bytes, tl_size count) : bytes_(static_cast<const char*>(bytes)), count_(count) {}
  tl_int32 ReadLine(char* buffer, tl_int32 size) override {
    if (pos_ >= count_) return -1;
    tl_int32 stored = 0;
    while (pos_ < count_ && stored + 1 < size) {
      const char c = bytes_[pos_++];
      if (c == 0x0A) break;
      buffer[stored++] = c;
    }
    buffer[stored] = 0;
    return stored;
  }

 private:
  const char* bytes_;
  tl_size count_;
  tl_size pos_ = 0;
};

class MemoryByteWriter : public TLPropertyByteWriter {
 public:
  MemoryByteWriter(void* buffer, tl_size count) : buffer_(static_cast<char*>(buffer)), count_(count) {}
  bool WriteBytes(const void* bytes, tl_size count) override {
    const char* p = static_cast<const char*>(bytes);
    tl_size n = count <= count_ - used_ ? count : count_ - used_;
    for (tl_size i = 0; i < n; ++i) buffer_[used_ + i] = p[i];
    used_ += n;
    if (n < count) overflowed_ = true;
    return n == count;
  }
  tl_size Used() const { return used_; }
  bool Overflowed() const { return overflowed_; }

 private:
  char* buffer_;
  tl_size count_;
  tl_size used_ = 0;
  bool overflowed_ = false;
};

}  // namespace

struct TLSystemProperties::Pairs {
  explicit Pairs(TLKR::TLAllocator* heap) : map(KeyLess(), PairAllocator(heap)) {}
  PairMap map;
};

// The keys whose values are being expanded, innermost first; depth counts them.
struct TLSystemProperties::Chain {
  const String* key;
  const Chain* outer;
  tl_int32 depth;
  bool Holds(const String& name) const {
    for (const Chain* c = this; c; c = c->outer) {
      if (*c->key == name) return true;
    }
    return false;
  }
};

TLSystemProperties::TLSystemProperties(TLKR::TLAllocator* heap) : heap_(heap), pairs_(nullptr) {
  PairAllocator check(heap);  // the container heap check, before anything is built
  void* block = TLAllocate(sizeof(Pairs), alignof(Pairs), heap);
  if (!block) TLKR::TLAllocationTransaction::Fail();
  pairs_ = new (block) Pairs(heap);
}

TLSystemProperties::TLSystemProperties(const TLSystemProperties& other, TLKR::TLAllocator* heap)
    : TLSystemProperties(heap) {
  for (const auto& pair : other.pairs_->map) Set(pair.first, pair.second);
}

TLSystemProperties::~TLSystemProperties() { TLDeleteToHeap(pairs_, heap_); }

String TLSystemProperties::MakeString(const tl_wchar* text) const {
  return String(text, String::allocator_type(heap_));
}

void TLSystemProperties::Set(const String& key, const String& value) {
  String v = MakeString();
  v.assign(value.data(), value.size());
  v.SetEncoding(value.GetEncoding());
  auto found = pairs_->map.find(key);
  if (found != pairs_->map.end()) {
    found->second = static_cast<String&&>(v);
    return;
  }
  String k = MakeString();
  k.assign(key.data(), key.size());
  k.SetEncoding(key.GetEncoding());
  pairs_->map.emplace(static_cast<String&&>(k), static_cast<String&&>(v));
}

void TLSystemProperties::Set(const tl_wchar* key, const tl_wchar* value) { Set(MakeString(key), MakeString(value)); }

bool TLSystemProperties::Contains(const String& key) const { return Find(key) != nullptr; }
tl_size TLSystemProperties::Count() const { return pairs_->map.size(); }
void TLSystemProperties::Clear() { pairs_->map.clear(); }

const String* TLSystemProperties::Find(const String& key) const {
  auto found = pairs_->map.find(key);
  return found == pairs_->map.end() ? nullptr : &found->second;
}

void TLSystemProperties::VisitPairs(bool (*visit)(void*, const String&, const String&), void* context) const {
  for (const auto& pair : pairs_->map) {
    if (!visit(context, pair.first, pair.second)) return;
  }
}

// What one read may spend on expansion. Every reference replaced costs its inserted
// length, every reference looked at one unit and every nested step one level; a read
// that would go beyond either bound keeps its text as written. References may chain
// and repeat, so without a bound a few short lines could ask for more text than the
// machine holds, or nest deeper than the stack goes.
struct TLSystemProperties::Budget {
  static constexpr tl_size kMaxWork = 1u << 20;
  static constexpr tl_int32 kMaxNesting = 512;
  tl_size work = 0;
  tl_int32 nesting = 0;
  bool exhausted = false;
  bool Spend(tl_size units) {
    if (exhausted) return false;
    if (units > kMaxWork - work) {
      exhausted = true;
      return false;
    }
    work += units;
    return true;
  }
};

// Copies the key's value into out and expands it, the key joining the chain. False
// (out untouched) when the key is absent or is already being expanded.
bool TLSystemProperties::ReadExpanded(String& out, const String& key, const Chain* chain, Budget& budget) const {
  const String* value = Find(key);
  if (!value) return false;
  if (chain && chain->Holds(key)) {
    TLTX::TLBasicStringA name(key);
    TLTracePrint(true, "TLSystemProperties: \"%s\" refers to itself; the reference is left as written.\n",
                 name.c_str());
    return false;
  }
  // References chained deeper than this are left as written: every level of a chain
  // takes stack, and a text could chain its keys without end.
  constexpr tl_int32 kMaxReferenceDepth = 256;
  if (chain && chain->depth >= kMaxReferenceDepth) {
    TLTX::TLBasicStringA name(key);
    TLTracePrint(true, "TLSystemProperties: \"%s\" is referred to too deeply; the reference is left as written.\n",
                 name.c_str());
    return false;
  }
  if (!budget.Spend(value->size() + 1)) return false;
  out.assign(value->data(), value->size());
  out.SetEncoding(value->GetEncoding());
  const Chain link{&key, chain, chain ? chain->depth + 1 : 1};
  Expand(out, &link, budget);
  return true;
}

void TLSystemProperties::ExpandBounded(String& text, const String* key) const {
  if (text.find(u"${", 0) == String::npos) return;
  String written = MakeString();
  written.assign(text.data(), text.size());
  written.SetEncoding(text.GetEncoding());
  Budget budget;
  const Chain link{key, nullptr, 1};
  // The work bound is larger than some heaps a store lives on (the system heap at
  // start-up): an expansion whose text would not fit ends, and the value stays as
  // written. Inside a caller's own transaction, the caller's opener takes the failure.
  bool fits = true;
  if (*TLKR::TLAllocationTransaction::GetFlag() != 0) {
    Expand(text, key ? &link : nullptr, budget);
  } else {
    fits = TLKR::TLAllocationTransaction::Run([&] { Expand(text, key ? &link : nullptr, budget); });
  }
  if (!fits) {
    TLTX::TLBasicStringA name(key ? *key : MakeString(u""));
    TLTracePrint(true, "TLSystemProperties: expanding \"%s\" does not fit in the store's heap; the value is left as written.\n",
                 name.c_str());
    text = static_cast<String&&>(written);
    return;
  }
  if (!budget.exhausted) return;
  TLTX::TLBasicStringA name(key ? *key : MakeString(u""));
  TLTracePrint(true, "TLSystemProperties: expanding \"%s\" goes beyond %u characters of work; the value is left as written.\n",
               name.c_str(), static_cast<tl_uint32>(Budget::kMaxWork));
  text = static_cast<String&&>(written);
}

String& TLSystemProperties::GetString(String& out, const String& key, const tl_wchar* defaultValue) const {
  if (const String* value = Find(key)) {
    out.assign(value->data(), value->size());
    out.SetEncoding(value->GetEncoding());
    ExpandBounded(out, &key);
  } else {
    out.assign(defaultValue);
    ExpandBounded(out, nullptr);
  }
  return out;
}

void TLSystemProperties::ExpandVariables(String& text) const { ExpandBounded(text, nullptr); }

void TLSystemProperties::Expand(String& text, const Chain* chain, Budget& budget) const {
  tl_size pos = text.find(u"${", 0);
  while (pos != String::npos) {
    pos = ExpandAt(text, pos, chain, budget);
    if (pos == String::npos || budget.exhausted) return;
    pos = text.find(u"${", pos);
  }
}

// Expands the reference whose "${" is at `at`; returns where the search goes on, or
// npos when expansion of the text ends (a "${" without its "}"). The search never
// goes on inside text that a reference put in: when an inner reference's value
// holds the "}" that closes this one, the search resumes after that value.
tl_size TLSystemProperties::ExpandAt(String& text, tl_size at, const Chain* chain, Budget& budget) const {
  if (!budget.Spend(1) || budget.nesting >= Budget::kMaxNesting) {
    budget.exhausted = true;
    return String::npos;
  }
  tl_size close = text.find(u'}', at + 2);
  if (close == String::npos) return String::npos;
  tl_size insertedEnd = 0;  // where the inner reference's value ends, 0 when none
  const tl_size inner = text.find(u"${", at + 2);
  if (inner != String::npos && inner < close) {
    ++budget.nesting;
    insertedEnd = ExpandAt(text, inner, chain, budget);
    --budget.nesting;
    if (budget.exhausted) return String::npos;
    close = text.find(u'}', at);
    if (close == String::npos) return String::npos;
  }
  // The part of the inner value that lies after this reference's "}".
  const tl_size insertedTail = insertedEnd != String::npos && insertedEnd > close + 1 ? insertedEnd - close - 1 : 0;
  const String name = text.substr(at + 2, close - at - 2);
  String value = MakeString();
  ++budget.nesting;
  ReadExpanded(value, name, chain, budget);
  --budget.nesting;
  if (budget.exhausted) return String::npos;
  if (value.empty()) return close + 1 + insertedTail;
  if (!budget.Spend(value.size())) return String::npos;
  text.replace(at, close - at + 1, value.data(), value.size());
  return at + value.size() + insertedTail;
}

tl_int32 TLSystemProperties::GetInt(const String& key, tl_int32 defaultValue) const {
  String value = MakeString();
  if (!Find(key)) return defaultValue;
  GetString(value, key, u"");
  return TLWcstol10(value.c_str());
}

bool TLSystemProperties::GetBool(const String& key, bool defaultValue) const {
  String value = MakeString();
  if (!Find(key)) return defaultValue;
  GetString(value, key, u"");
  return value == u"true" || value == u"TRUE" || value == u"yes" || value == u"YES";
}

tl_float32 TLSystemProperties::GetFloat(const String& key, tl_float32 defaultValue) const {
  if (!Find(key)) return defaultValue;
  return static_cast<tl_float32>(GetDouble(key, 0.0));
}

tl_float64 TLSystemProperties::GetDouble(const String& key, tl_float64 defaultValue) const {
  String value = MakeString();
  if (!Find(key)) return defaultValue;
  GetString(value, key, u"");
  return TLWtof(value.c_str());
}

String TLSystemProperties::GetString(const tl_wchar* key, const tl_wchar* defaultValue) const {
  String out = MakeString();
  GetString(out, MakeString(key), defaultValue);
  return out;
}
tl_int32 TLSystemProperties::GetInt(const tl_wchar* key, tl_int32 defaultValue) const {
  return GetInt(MakeString(key), defaultValue);
}
bool TLSystemProperties::GetBool(const tl_wchar* key, bool defaultValue) const {
  return GetBool(MakeString(key), defaultValue);
}
tl_float32 TLSystemProperties::GetFloat(const tl_wchar* key, tl_float32 defaultValue) const {
  return GetFloat(MakeString(key), defaultValue);
}
tl_float64 TLSystemProperties::GetDouble(const tl_wchar* key, tl_float64 defaultValue) const {
  return GetDouble(MakeString(key), defaultValue);
}

bool TLSystemProperties::LoadFromLines(TLPropertyLineReader& reader, tl_uint8 encoding, bool overwrite) {
  // The line, key and value live on a scratch heap over a buffer of this call, so
  // that loading takes nothing from the store's heap but the pairs it keeps (the
  // store's heap serves should the scratch heap not set up).
  alignas(16) unsigned char scratchBuffer[8192];
  TLKR::TLDynamicHeap<TLKR::TLDefaultHeapStrategy<TLKR::TLRegularHeap, TLKR::TLSingleThreadingPolicy>> scratch;
  TLKR::TLAllocator* temporary = scratch.SetupInBuffer(scratchBuffer, sizeof(scratchBuffer)) ? scratch.GetAllocator() : heap_;
  char buffer[1024];
  String line{String::allocator_type(temporary)};
  line.reserve(1024);
  bool first = true;
  bool anyPair = false;
  tl_size total = 0;
  for (;;) {
    const tl_int32 n = reader.ReadLine(buffer, sizeof(buffer));
    if (n < 0) break;
    // A property file is a few pages of text: reading stops at the bound, so that a
    // device that never ends (or a file of any size) cannot hold start-up.
    total += static_cast<tl_size>(n) + 1;
    if (total > kTLMaxPropertyTextBytes) {
      TLTracePrint(true, "TLSystemProperties: the property text goes beyond %u bytes; the rest is not read.\n",
                   static_cast<tl_uint32>(kTLMaxPropertyTextBytes));
      break;
    }
    if (n == 0) continue;
    const unsigned char* bytes = reinterpret_cast<const unsigned char*>(buffer);
    tl_size length = 0;
    while (length < static_cast<tl_size>(n) && bytes[length] != 0) ++length;
    tl_size skip = 0;
    if (first) {
      first = false;
      if (encoding == kTLTextEncodingUtf8 && length >= 3 && bytes[0] == 0xEF && bytes[1] == 0xBB && bytes[2] == 0xBF) {
        skip = 3;
      } else if (encoding == kTLTextEncodingUtf16 && length >= 2 && bytes[0] == 0xFE && bytes[1] == 0xFF) {
        skip = 2;
      }
    }
    line.clear();
    line.InsertNarrow(0, buffer + skip, length - skip, encoding);
    tl_size end = line.find(u'#');
    if (end == 0) continue;
    if (end == String::npos) end = line.size();
    const tl_size equals = line.find(u'=');
    if (equals == String::npos || equals >= end) continue;
    anyPair = true;
    const String key = Trimmed(line, 0, equals);
    if (!overwrite && Find(key)) continue;
    Set(key, Trimmed(line, equals + 1, end));
  }
  return anyPair;
}

bool TLSystemProperties::LoadFromMemory(const void* bytes, tl_size count, tl_uint8 encoding, bool overwrite) {
  MemoryLineReader reader(bytes, count);
  return LoadFromLines(reader, encoding, overwrite);
}

namespace {

bool WriteUtf16(TLPropertyByteWriter& writer, const tl_wchar* text, tl_size count) {
  bool ok = true;
  for (tl_size i = 0; i < count; ++i) {
    const unsigned char unit[2] = {static_cast<unsigned char>(text[i] & 0xFF), static_cast<unsigned char>(text[i] >> 8)};
    ok = writer.WriteBytes(unit, 2) && ok;
  }
  return ok;
}

bool WriteEncoded(TLPropertyByteWriter& writer, const String& text, tl_uint8 encoding) {
  TLTX::TLBasicStringA narrow(text.get_allocator());
  narrow.SetEncoding(encoding);
  narrow.InsertWide(0, text.data(), text.size(), encoding);
  return writer.WriteBytes(narrow.data(), narrow.size());
}

}  // namespace

bool TLSystemProperties::SaveToWriter(TLPropertyByteWriter& writer, tl_uint8 encoding) const {
  bool ok = true;
  const String separator = MakeString(u"\t = \t");
  for (const auto& pair : pairs_->map) {
    if (encoding == kTLTextEncodingUtf16) {
      ok = WriteUtf16(writer, pair.first.data(), pair.first.size()) && ok;
      ok = WriteUtf16(writer, separator.data(), separator.size()) && ok;
      ok = WriteUtf16(writer, pair.second.data(), pair.second.size()) && ok;
      ok = WriteUtf16(writer, u"\n", 1) && ok;
    } else {
      ok = WriteEncoded(writer, pair.first, encoding) && ok;
      ok = WriteEncoded(writer, separator, encoding) && ok;
      ok = WriteEncoded(writer, pair.second, encoding) && ok;
      ok = writer.WriteBytes("\n", 1) && ok;
    }
  }
  return ok;
}

bool TLSystemProperties::SaveToMemory(void* buffer, tl_size count, tl_uint8 encoding, tl_size* written) const {
  MemoryByteWriter writer(buffer, count);
  SaveToWriter(writer, encoding);
  if (written) *written = writer.Used();
  return !writer.Overflowed();
}
