#include "Source/ResFileKind/LoadlistFileCaps.h"

#include <cstring>
#include <string>
#include <type_traits>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/BhdFileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/ResText.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

namespace {

struct KindRow {
  tl_int32 kind;
  const tl_wchar* extension;
};

const KindRow kKinds[] = {
    {LoadlistFileCap::kVpo, u"vpo"},           {LoadlistFileCap::kFpo, u"fpo"},
    {LoadlistFileCap::kMtd, u"mtd"},           {LoadlistFileCap::kTpf, u"tpf"},
    {LoadlistFileCap::kFlver, u"flver"},       {LoadlistFileCap::kLoadlist, u"loadlist"},
    {LoadlistFileCap::kHkx, u"hkx"},           {LoadlistFileCap::kMsb, u"msb"},
    {LoadlistFileCap::kAnibnd, u"anibnd"},     {LoadlistFileCap::kObjbnd, u"objbnd"},
    {LoadlistFileCap::kPartsbnd, u"partsbnd"}, {LoadlistFileCap::kRumblebnd, u"rumblebnd"},
    {LoadlistFileCap::kQfx, u"qfx"},           {LoadlistFileCap::kLua, u"lua"},
    {LoadlistFileCap::kMcg, u"mcg"},           {LoadlistFileCap::kMcp, u"mcp"},
    {LoadlistFileCap::kNvmbnd, u"nvmbnd"},     {LoadlistFileCap::kChrbnd, u"chrbnd"},
    {LoadlistFileCap::kEsd, u"esd"},           {LoadlistFileCap::kHkxbhd, u"hkxbhd"},
    {LoadlistFileCap::kTpfbhd, u"tpfbhd"},
};

// An extension folded into a key: its first eight units as bytes, then its ninth unit
// and its length.
struct ExtensionKey {
  tl_uint64 low;
  tl_uint64 high;
  tl_int32 kind = LoadlistFileCap::kNone;
};

// The keys by the first letter of their extension.
struct ExtensionKeyTable {
  enum : tl_size { kLetters = 26, kPerLetter = 4 };
  ExtensionKey rows[kLetters][kPerLetter];
  tl_uint8 counts[kLetters];
};

const ExtensionKeyTable& ExtensionKeys() {
  static const ExtensionKeyTable table = [] {
    ExtensionKeyTable out{};
    for (const KindRow& row : kKinds) {
      const tl_wchar* e = row.extension;
      tl_size count = 0;
      ExtensionKey key{0, 0, row.kind};
      for (; e[count]; ++count) {
        if (count < 8) key.low |= static_cast<tl_uint64>(e[count]) << (8 * count);
        else key.high |= e[count];
      }
      key.high |= static_cast<tl_uint64>(count) << 8;
      const tl_size letter = static_cast<tl_size>(e[0] - u'a');
      if (letter >= ExtensionKeyTable::kLetters || out.counts[letter] >= ExtensionKeyTable::kPerLetter) {
        TL_PANIC("load-list extension table: a letter has more extensions than its row holds");
      }
      out.rows[letter][out.counts[letter]++] = key;
    }
    return out;
  }();
  return table;
}

// A line the lists skip: empty (after one trailing CR is dropped) or a comment.
bool IsSkipped(const char* line, tl_uint32& length) {
  if (length > 0 && line[length - 1] == '\r') --length;
  return length == 0 || line[0] == '#' || line[0] == '\0';
}

// "X:..." with one letter before the colon names a host drive, not a mount.
bool IsHostDrivePath(const tl_wchar* path) {
  const tl_wchar c = path[0];
  return ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && path[1] == u':';
}

bool IsPairDelimiter(tl_wchar c) {
  return c == 0x3000 || c == u' ' || c == u'#' || c == u'\t' || c == u'\n' || c == u'\r';
}

tl_wchar* CopyToken(const tl_wchar* start, tl_size length) {
  tl_wchar* copy = static_cast<tl_wchar*>(TLAllocate((length + 1) * sizeof(tl_wchar), 2, ResGetHeap()));
  if (!copy) return nullptr;
  std::memcpy(copy, start, length * sizeof(tl_wchar));
  copy[length] = 0;
  return copy;
}

}  // namespace

TL_IMPLEMENT_RUNTIME_CLASS(LoadlistFileCap, "LoadlistFileCap");
TL_RUNTIME_BASE_CLASS(LoadlistFileCap, FileCap);
TL_IMPLEMENT_RUNTIME_CLASS(LoadlistlistFileCap, "LoadlistlistFileCap");
TL_RUNTIME_BASE_CLASS(LoadlistlistFileCap, FileCap);

namespace {

// The index of the first "." of the last component of a path ("/" and "\\" end components)
// whose units from `i` on hold neither, or `start` when it has none before `i`: one pass
// back over the component, the leftmost dot seen being its first.
template <class Unit>
tl_size FirstDotBefore(const Unit* path, tl_size i, tl_size start) {
  for (; i > 0; --i) {
    const Unit c = path[i - 1];
    if (c == '/' || c == '\\') break;
    if (c == '.') start = i - 1;
  }
  return start;
}

tl_size FirstDotOfLastComponent(const tl_wchar* path, tl_size length) {
  return FirstDotBefore(path, length, length);
}

// The same over a line's own bytes (ASCII), sixteen at a time where the machine allows.
tl_size FirstDotOfLastComponent(const char* path, tl_size length) {
  tl_size start = length;
  tl_size i = length;
#if defined(__SSE2__)
  const __m128i slash = _mm_set1_epi8('/');
  const __m128i backslash = _mm_set1_epi8('\\');
  const __m128i dot = _mm_set1_epi8('.');
  while (i >= 16) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(path + i - 16));
    const unsigned separators = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(bytes, slash), _mm_cmpeq_epi8(bytes, backslash))));
    unsigned dots = static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, dot)));
    if (separators != 0) {
      // Only the dots after the last separator of these sixteen belong to the component.
      const unsigned last = static_cast<unsigned>(31 - __builtin_clz(separators));
      dots &= last >= 15 ? 0u : 0xFFFFu & ~((1u << (last + 1)) - 1u);
      if (dots != 0) start = i - 16 + static_cast<tl_size>(__builtin_ctz(dots));
      return start;
    }
    if (dots != 0) start = i - 16 + static_cast<tl_size>(__builtin_ctz(dots));
    i -= 16;
  }
#endif
  return FirstDotBefore(path, i, start);
}

// The kind of the extension of a path of `length` units: the text after the first "."
// of the last component, compared with A-Z folded.
template <class Unit>
tl_int32 KindOfExtension(const Unit* path, tl_size length) {
  const tl_size start = FirstDotOfLastComponent(path, length);
  if (start == length) return LoadlistFileCap::kNone;
  const Unit* extension = path + start + 1;
  const tl_size count = length - start - 1;
  // The longest extension of the table has 9 units.
  if (count == 0 || count > 9) return LoadlistFileCap::kNone;
  // The extensions of the table are ASCII: a unit past it matches none, and the rest folds
  // into a key compared whole.
  ExtensionKey key{0, static_cast<tl_uint64>(count) << 8};
  for (tl_size i = 0; i < count; ++i) {
    tl_uint32 c = static_cast<tl_uint32>(static_cast<std::make_unsigned_t<Unit>>(extension[i]));
    if (c > 0x7F) return LoadlistFileCap::kNone;
    if (c >= 'A' && c <= 'Z') c = c - 'A' + 'a';
    if (i < 8) key.low |= static_cast<tl_uint64>(c) << (8 * i);
    else key.high |= c;
  }
  const tl_size letter = static_cast<tl_size>(key.low & 0xFFu) - 'a';
  if (letter >= ExtensionKeyTable::kLetters) return LoadlistFileCap::kNone;
  const ExtensionKeyTable& table = ExtensionKeys();
  for (tl_size r = 0; r < table.counts[letter]; ++r) {
    const ExtensionKey& row = table.rows[letter][r];
    if (row.low == key.low && row.high == key.high) return row.kind;
  }
  return LoadlistFileCap::kNone;
}

}  // namespace

tl_int32 LoadlistFileCap::KindOfPath(const tl_wchar* path) {
  if (!path) return kNone;
  tl_size length = 0;
  while (path[length]) ++length;
  return KindOfExtension(path, length);
}

tl_int32 LoadlistFileCap::ReadLine(const char* line, tl_uint32 length, tl_wchar (&path)[kLineBytes + 1],
                                   bool* hostDrive) {
  path[0] = 0;
  if (hostDrive) *hostDrive = false;
  if (length > kLineBytes) length = kLineBytes;
  if (IsSkipped(line, length)) return -1;
  // Plain ASCII (the usual path) widens byte by byte; anything else goes through the
  // code page 932 decoder (which also stops at a NUL byte).
  const tl_uint8* bytes = reinterpret_cast<const tl_uint8*>(line);
  tl_uint32 other = 0;
  for (tl_uint32 i = 0; i < length; ++i) {
    path[i] = bytes[i];
    other |= static_cast<tl_uint32>(bytes[i] - 1u >= 0x7Fu);
  }
  path[length] = 0;
  tl_size units = length;
  if (other != 0) units = ResDecodeNarrowInto(path, line, length);
  if (IsHostDrivePath(path)) {
    if (hostDrive) *hostDrive = true;
    return -1;
  }
  // A plain ASCII line's extension is read from its own bytes, the same units.
  if (other == 0) return KindOfExtension(line, length);
  return KindOfExtension(path, units);
}

// The request of one line's file, in the Default queue with the list's link.
FileCap* LoadlistFileCap::Request(tl_int32 kind, const tl_wchar* path) {
  FileMan* man = FileMan::GetInstance();
  switch (kind) {
    case kVpo: return man->LoadVpoFile(path, link_);
    case kFpo: return man->LoadFpoFile(path, link_);
    case kMtd: return man->LoadMtdFile(path, link_);
    case kTpf: return man->LoadTpfFile(path, link_);
    case kFlver: return man->LoadFlverFile(path, link_);
    case kLoadlist: return man->LoadLoadlistFile(path, link_);
    case kHkx: return man->LoadHkxFile(path, link_);
    case kMsb: return man->LoadMsbFile(path, link_);
    case kAnibnd: return man->LoadAnibndFile(path, 0, link_);
    case kObjbnd: return man->LoadObjbndFile(path, 0, link_);
    case kPartsbnd: return man->LoadPartsbndFile(path, link_);
    case kRumblebnd: return man->LoadRumblebndFile(path, link_);
    case kQfx: return man->LoadQfxFile(path, link_);
    case kLua: return man->LoadLuaFile(path, link_);
    case kMcg: return man->LoadMcgFile(path, link_);
    case kMcp: return man->LoadMcpFile(path, link_);
    case kNvmbnd: return man->LoadNvmbndFile(path, link_);
    case kChrbnd: return man->LoadChrbndFile(path, 0, link_);
    case kEsd: return man->LoadEsdFile(path, link_);
    case kHkxbhd: return man->LoadHkxbhdFile(path, link_);
    case kTpfbhd: return man->LoadTpfbhdFile(path, link_);
    default: return nullptr;
  }
}

LoadlistFileCap::~LoadlistFileCap() {
  FileMan* man = FileMan::GetInstance();
  for (tl_int32 i = 0; entries_ && i < count_; ++i) {
    if (entries_[i].capsule && man) man->ReleaseFileCap(entries_[i].capsule);
  }
  TLDeallocate(entries_);
}

void LoadlistFileCap::OnLoaded() {
  const char* text = static_cast<const char*>(LockLoadedData());
  const tl_uint32 size = text ? GetLoadedSize() : 0;
  if (!entries_ && FileMan::GetInstance()) {
    const tl_int32 count = LoadlistSplitLines(text, size, [](const char*, tl_uint32) {});
    entries_ = static_cast<Entry*>(TLAllocate(sizeof(Entry) * count, alignof(Entry), ResGetHeap()));
    if (entries_) {
      std::memset(static_cast<void*>(entries_), 0, sizeof(Entry) * count);
      count_ = count;
      tl_int32 i = 0;
      tl_wchar path[kLineBytes + 1];
      LoadlistSplitLines(text, size, [&](const char* line, tl_uint32 length) {
        const tl_int32 index = i++;
        bool hostDrive = false;
        const tl_int32 kind = ReadLine(line, length, path, &hostDrive);
        if (hostDrive) TLTrace("%ls: line %d names a host drive path; skipped\n", GetName(), index + 1);
        if (kind > kNone) {
          entries_[index].kind = kind;
          entries_[index].capsule = Request(kind, path);
        }
      });
    }
  }
  GetHandle().Unlock();
}

LoadlistlistFileCap::~LoadlistlistFileCap() {
  for (tl_int32 i = 0; i < count_; ++i) {
    if (first_) TLDeallocate(first_[i]);
    if (second_) TLDeallocate(second_[i]);
  }
  TLDeallocate(first_);
  TLDeallocate(second_);
}

void LoadlistlistFileCap::OnLoaded() {
  const char* text = static_cast<const char*>(LockLoadedData());
  const tl_uint32 size = GetLoadedSize();
  if (text && size && !first_) {
    const tl_int32 count = LoadlistSplitLines(text, size, [](const char*, tl_uint32) {});
    first_ = static_cast<tl_wchar**>(TLAllocate(sizeof(tl_wchar*) * count, 2, ResGetHeap()));
    second_ = static_cast<tl_wchar**>(TLAllocate(sizeof(tl_wchar*) * count, 2, ResGetHeap()));
    if (first_ && second_) {
      std::memset(first_, 0, sizeof(tl_wchar*) * count);
      std::memset(second_, 0, sizeof(tl_wchar*) * count);
      count_ = count;
      tl_int32 i = 0;
      LoadlistSplitLines(text, size, [&](const char* line, tl_uint32 length) {
        const tl_int32 index = i++;
        if (IsSkipped(line, length)) return;
        tl_wchar* decoded = ResDecodeNarrow(line, length, ResGetHeap());
        if (!decoded) return;
        const tl_wchar* p = decoded;
        for (tl_wchar** names : {first_, second_}) {
          while (*p && IsPairDelimiter(*p)) ++p;
          const tl_wchar* start = p;
          while (*p && !IsPairDelimiter(*p)) ++p;
          if (p > start) names[index] = CopyToken(start, static_cast<tl_size>(p - start));
        }
        TLDeallocate(decoded);
      });
    } else {
      TLDeallocate(first_);
      TLDeallocate(second_);
      first_ = second_ = nullptr;
    }
  }
  GetHandle().Unlock();
}

}  // namespace NS_ZARN
