/*
 * Turns a text of named values into a loaded capsule that other code can look up by resource name.
 * LoadText walks the text twice with the same tokenizer: the first walk checks every value and
 * measures the storage, the second fills two blocks allocated to exactly that size. ParseValue
 * decides by value kind which tokens count as numbers. A capsule enters the manager's list once it
 * is complete, and leaves it before a reload or on destruction.
 */
#include "Source/Res/Param/Paramtdf.h"

#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Param/Paramdef.h"
#include "Source/Res/ResText.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ParamtdfResCap, "ParamtdfResCap");
TL_RUNTIME_BASE_CLASS(ParamtdfResCap, ResCap);

ParamtdfMan* ParamtdfMan::instance_ = nullptr;

namespace {

// Token buffers are one char larger than this, which leaves room for the terminating zero.
constexpr tl_uint32 kTokenMax = 127;

// A blank is no separator, so it stays in the token: "1, 2" gives "1" and " 2", and the second
// does not read as an integer.
bool IsSeparator(char c) { return c == '\n' || c == '\r' || c == ',' || c == '"'; }

// Walks the tokens of a text.
class TokenReader {
 public:
  TokenReader(const char* text, tl_uint32 size) : text_(text), size_(size) {}
  // The next token into out (terminated), false at the end of the text.
  bool Next(char (&out)[kTokenMax + 1], tl_uint32* length) {
    while (pos_ < size_ && IsSeparator(text_[pos_])) ++pos_;
    if (pos_ >= size_) return false;
    tl_uint32 n = 0;
    // The position moves on even when the buffer is full, so the tail of an overlong run is
    // dropped and not returned as the next token.
    for (; pos_ < size_ && !IsSeparator(text_[pos_]); ++pos_) {
      if (n < kTokenMax) out[n++] = text_[pos_];
    }
    out[n] = 0;
    *length = n;
    return true;
  }

 private:
  const char* text_;
  tl_uint32 size_;
  tl_uint32 pos_ = 0;
};

// Writes out only on success. The whole token must be consumed: a sign, an optional 0x, then at
// least one digit.
bool ParseInteger(const char* s, tl_int64 lo, tl_int64 hi, tl_int64* out) {
  bool negative = false;
  if (*s == '+' || *s == '-') negative = *s++ == '-';
  int base = 10;
  if (s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
    base = 16;
    s += 2;
  }
  // Refuses a lone sign and a bare "0x".
  if (!*s) return false;
  tl_int64 v = 0;
  for (; *s; ++s) {
    int d;
    if (*s >= '0' && *s <= '9') d = *s - '0';
    else if (base == 16 && *s >= 'a' && *s <= 'f') d = *s - 'a' + 10;
    else if (base == 16 && *s >= 'A' && *s <= 'F') d = *s - 'A' + 10;
    else return false;
    v = v * base + d;
    // Checked after each digit, so v is below 2^33 before the next multiplication by at most 16
    // and cannot overflow 64 bits. The limit lies above the upper end of every range ParseValue
    // passes.
    if (v > 0x1FFFFFFFFll) return false;
  }
  // The sign applies to hexadecimal too: "-0x80" becomes -128 and fits s8, while "0x80" is 128 and
  // does not.
  if (negative) v = -v;
  if (v < lo || v > hi) return false;
  *out = v;
  return true;
}

// The value of a token for the list's value kind; false when it is not one.
bool ParseValue(tl_int32 kind, const char* token, ParamtdfValue* out) {
  tl_int64 v = 0;
  switch (kind) {
    case kParamS8:
    case kParamDummy8:
      if (!ParseInteger(token, -128, 127, &v)) return false;
      out->i = static_cast<tl_int32>(v);
      return true;
    case kParamU8:
      if (!ParseInteger(token, 0, 0xFF, &v)) return false;
      out->u = static_cast<tl_uint32>(v);
      return true;
    case kParamS16:
      if (!ParseInteger(token, -32768, 32767, &v)) return false;
      out->i = static_cast<tl_int32>(v);
      return true;
    case kParamU16:
      if (!ParseInteger(token, 0, 0xFFFF, &v)) return false;
      out->u = static_cast<tl_uint32>(v);
      return true;
    case kParamU32:
    case kParamB32:
      if (!ParseInteger(token, 0, 0xFFFFFFFFll, &v)) return false;
      out->u = static_cast<tl_uint32>(v);
      return true;
    case kParamF32:
    case kParamAngle32: {
      char* end = nullptr;
      const float f = std::strtof(token, &end);
      // Refuses a token with no number at its start, and one with anything after the number, such
      // as "1.5x".
      if (end == token || *end) return false;
      out->f = f;
      return true;
    }
    // Unknown type texts arrive here as well, because ParamValueKindOf maps them to kind 4.
    default:
      if (!ParseInteger(token, -2147483648ll, 2147483647ll, &v)) return false;
      out->i = static_cast<tl_int32>(v);
      return true;
  }
}

}  // namespace

ParamtdfResCap::~ParamtdfResCap() {
  if (ParamtdfMan* man = ParamtdfMan::GetInstance()) man->UnregisterList(this);
  Free();
}

void ParamtdfResCap::Free() {
  // Type name and entry names point into text_, so they are not freed separately and become
  // invalid with it.
  TLDeallocate(entries_);
  TLDeallocate(text_);
  entries_ = nullptr;
  text_ = nullptr;
  typeName_ = nullptr;
  entryCount_ = 0;
  kind_ = kParamS32;
}

const ParamtdfEntry* ParamtdfResCap::GetEntry(tl_int32 index) const {
  return (index >= 0 && index < entryCount_) ? &entries_[index] : nullptr;
}

void ParamtdfResCap::LoadText(const void* bytes, tl_uint32 size) {
  // Old content goes before the new bytes are looked at, so a reload that fails, or one with null
  // or empty input, leaves the capsule unloaded.
  if (text_) {
    if (ParamtdfMan* man = ParamtdfMan::GetInstance()) man->UnregisterList(this);
    Free();
  }
  const tl_wchar* name = GetName() ? GetName() : u"";
  if (!bytes || size == 0) return;
  const char* text = static_cast<const char*>(bytes);
  char token[kTokenMax + 1];
  char type[kTokenMax + 1] = {};
  tl_uint32 length = 0;

  // First pass: the kind, the number of entries and the room their names need; every
  // value is read here, so a list that fails is refused before anything is kept.
  TokenReader first(text, size);
  if (!first.Next(token, &length)) {
    TLTrace("ParamtdfResCap: %ls refused: it holds no list name", name);
    return;
  }
  // Counts wide units with one terminator per text. The second pass must write the same texts, or
  // the block would be too small.
  tl_size units = ResDecodedLength(token, length) + 1;
  tl_int32 kind = kParamS32;
  tl_uint32 entries = 0;
  if (first.Next(type, &length)) {
    units += ResDecodedLength(type, length) + 1;
    kind = ParamValueKindOf(type);
    tl_uint32 nameLength = 0;
    ParamtdfValue value;
    while (first.Next(token, &nameLength)) {
      const tl_size nameUnits = ResDecodedLength(token, nameLength) + 1;
      // The name's units are added only after its value was read, so a trailing name takes no
      // room.
      if (!first.Next(token, &length)) break;
      if (!ParseValue(kind, token, &value)) {
        TLTrace("ParamtdfResCap: %ls refused: a value does not read as %s", name, type);
        return;
      }
      units += nameUnits;
      ++entries;
    }
  } else {
    // Room for the empty type name of a text that holds only a list name.
    units += 1;
  }

  ParamtdfEntry* list =
      entries ? static_cast<ParamtdfEntry*>(TLAllocate(entries * sizeof(ParamtdfEntry), 8, ResGetHeap())) : nullptr;
  tl_wchar* block = static_cast<tl_wchar*>(TLAllocate(units * sizeof(tl_wchar), 8, ResGetHeap()));
  // A null list is a failure only when there are entries. Either allocation may have succeeded, so
  // both are released.
  if ((entries && !list) || !block) {
    TLDeallocate(list);
    TLDeallocate(block);
    TLTrace("ParamtdfResCap: %ls refused: no memory for its entries", name);
    return;
  }

  // Second pass: the texts and the values.
  TokenReader second(text, size);
  // Layout example: list "AB" of type "u8" with entry "X" puts the list name at unit 0, the type
  // name at 3 and the entry name at 6.
  tl_wchar* at = block;
  second.Next(token, &length);
  at += ResDecodeNarrowInto(at, token, length) + 1;
  const tl_wchar* typeName = at;
  if (second.Next(token, &length)) {
    at += ResDecodeNarrowInto(at, token, length) + 1;
  } else {
    *at++ = 0;
  }
  for (tl_uint32 i = 0; i < entries; ++i) {
    tl_uint32 nameLength = 0;
    char entryName[kTokenMax + 1];
    second.Next(entryName, &nameLength);
    second.Next(token, &length);
    list[i].name = at;
    at += ResDecodeNarrowInto(at, entryName, nameLength) + 1;
    ParseValue(kind, token, &list[i].value);
  }
  // The members are set only now, so each refusal above leaves the capsule empty.
  kind_ = kind;
  entryCount_ = static_cast<tl_int32>(entries);
  entries_ = list;
  text_ = block;
  typeName_ = typeName;
  // Must follow the assignment of text_, because RegisterList hashes the list name it points to.
  if (ParamtdfMan* man = ParamtdfMan::GetInstance()) man->RegisterList(this);
}

ParamtdfMan::ParamtdfMan() : lists_(ResGetHeap()) {}

ParamtdfMan::~ParamtdfMan() {
  table_.FreeBuckets();
  // Capsules destroyed later then find no manager and skip unregistering.
  if (instance_ == this) instance_ = nullptr;
}

ParamtdfResCap* ParamtdfMan::LoadParamtdf(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return ResLoad<ParamtdfResCap>(table_, name, [&](ParamtdfResCap* c) { c->LoadText(bytes, size); });
}

ParamtdfResCap* ParamtdfMan::FindParamtdf(const tl_wchar* name) const {
  return static_cast<ParamtdfResCap*>(table_.Find(name));
}

void ParamtdfMan::ReleaseParamtdf(ParamtdfResCap* capsule) { ResRelease(table_, capsule); }

void ParamtdfMan::RegisterList(ParamtdfResCap* capsule) {
  if (!capsule || !capsule->GetListName()) return;
  const ListEntry entry{HashResNameNoCase(capsule->GetListName()), capsule};
  // When this fails the capsule stays loaded, but it is missing from the list.
  if (!TLKR::TLAllocationTransaction::Run([&] { lists_.push_back(entry); }))
    TLTrace("ParamtdfMan: no memory to register the list of %ls", capsule->GetName() ? capsule->GetName() : u"");
}

void ParamtdfMan::UnregisterList(ParamtdfResCap* capsule) {
  // Matches by pointer, so it does not need the list name. A capsule that is not listed changes
  // nothing.
  for (tl_size i = 0; i < lists_.size(); ++i) {
    if (lists_[i].capsule == capsule) {
      lists_.erase(lists_.begin() + static_cast<std::ptrdiff_t>(i));
      return;
    }
  }
}

}  // namespace NS_ZARN
