/*
 * Reads two kinds of text list, one record per line. LoadlistFileCap decodes each line as a path,
 * picks a kind from its extension and requests that file from FileMan, holding the capsules until
 * its destructor releases them. LoadlistlistFileCap only splits each line into up to two names and
 * owns the copies. Both run LoadlistSplitLines twice over the locked text, first to count and then
 * to fill, so slot i is line i and skipped lines leave a zeroed slot.
 */
#include "Source/Res/File/Kind/LoadlistFileCaps.h"

#include <cstring>
#include <string>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/File/BhdFileCap.h"
#include "Source/Res/File/FileMan.h"
#include "Source/Res/File/Kind/BinderFileCaps.h"
#include "Source/Res/File/Kind/FileKindCaps.h"
#include "Source/Res/ResText.h"
#include "Source/Res/ZarnFilePath.h"

namespace NS_ZARN {

namespace {

struct KindRow {
  tl_int32 kind;
  const tl_wchar* extension;
};

// Extensions are lowercase because KindOfPath folds the path before comparing. A new kind needs a
// row here and a case in Request; with the row alone, Request returns null for it.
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

// A line the lists skip: empty (after one trailing CR is dropped) or a comment.
bool IsSkipped(const char* line, tl_uint32& length) {
  // The length is changed through the reference, so the caller decodes the line without the CR. A
  // line of just "\r" becomes length 0 and is skipped.
  if (length > 0 && line[length - 1] == '\r') --length;
  return length == 0 || line[0] == '#' || line[0] == '\0';
}

// "X:..." with one letter before the colon names a host drive, not a mount.
bool IsHostDrivePath(const tl_wchar* path) {
  // The second character is read only when the first is a letter, so an empty path is not read
  // past its terminator. "c:/x" matches; "data:/x" does not, as its second character is 'a'.
  const tl_wchar c = path[0];
  return ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z')) && path[1] == u':';
}

// The ideographic space 0x3000 separates names just like an ASCII blank. '#' separates too, so it
// can never be part of a name.
bool IsPairDelimiter(tl_wchar c) {
  return c == 0x3000 || c == u' ' || c == u'#' || c == u'\t' || c == u'\n' || c == u'\r';
}

// The length counts characters, not bytes, and leaves out the terminator added here. The caller
// owns the copy.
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

// The whole text after firstDot must equal a row. For "x.TPF", firstDot 1 and length 5 give 3
// characters from index 2, folded to "tpf". A null path, a path without an extension or an unknown
// one gives kNone.
tl_int32 LoadlistFileCap::KindOfPath(const tl_wchar* path) {
  if (!path) return kNone;
  const ZarnPathSplit split = ZarnSplitPath(path);
  std::u16string extension;
  if (split.firstDot < split.length) extension.assign(path + split.firstDot + 1, split.length - split.firstDot - 1);
  for (char16_t& c : extension) {
    if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
    if (c == u'\\') c = u'/';
  }
  for (const KindRow& row : kKinds) {
    if (extension == row.extension) return row.kind;
  }
  return kNone;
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
    // A list may name another list, whose own OnLoaded then requests its lines in turn.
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

// Returns one reference per capsule that Request gave; slots of skipped, unknown or failed lines
// are null and are passed over.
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
  // An existing array means the lines were already requested, and requesting them again would lose
  // the capsules held. Without a manager nothing is stored, so a later call can still do the work.
  if (!entries_ && FileMan::GetInstance()) {
    const tl_int32 count = LoadlistSplitLines(text, size, [](const char*, tl_uint32) {});
    entries_ = static_cast<Entry*>(TLAllocate(sizeof(Entry) * count, alignof(Entry), ResGetHeap()));
    if (entries_) {
      std::memset(static_cast<void*>(entries_), 0, sizeof(Entry) * count);
      count_ = count;
      tl_int32 i = 0;
      LoadlistSplitLines(text, size, [&](const char* line, tl_uint32 length) {
        // Advanced before any early return, so skipped lines use up their slot and the trace can
        // report index + 1 as the line number.
        const tl_int32 index = i++;
        if (IsSkipped(line, length)) return;
        tl_wchar* path = ResDecodeNarrow(line, length, ResGetHeap());
        if (!path) return;
        if (IsHostDrivePath(path)) {
          TLTrace("%ls: line %d names a host drive path; skipped\n", GetName(), index + 1);
        } else {
          const tl_int32 kind = KindOfPath(path);
          // Stored before the request, so a known kind beside a null capsule means that the
          // request gave nothing.
          entries_[index].kind = kind;
          if (kind != kNone) entries_[index].capsule = Request(kind, path);
        }
        // Reached for rejected host drive paths as well; the decoded text belongs to this
        // callback.
        TLDeallocate(path);
      });
    }
  }
  GetHandle().Unlock();
}

// The count stays 0 until both arrays exist and are zeroed, so the loop never frees an unset
// pointer.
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
        // One cursor runs through both rounds, so the second name starts where the first ended.
        // "m10  m11#x" gives "m10" and "m11", and the rest is ignored.
        for (tl_wchar** names : {first_, second_}) {
          while (*p && IsPairDelimiter(*p)) ++p;
          const tl_wchar* start = p;
          while (*p && !IsPairDelimiter(*p)) ++p;
          // With no token left the slot stays null instead of holding an empty string.
          if (p > start) names[index] = CopyToken(start, static_cast<tl_size>(p - start));
        }
        TLDeallocate(decoded);
      });
    } else {
      // Either both arrays exist or neither does; nulling first_ also lets a later call try again.
      TLDeallocate(first_);
      TLDeallocate(second_);
      first_ = second_ = nullptr;
    }
  }
  GetHandle().Unlock();
}

}  // namespace NS_ZARN
