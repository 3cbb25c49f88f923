// Load lists: text files (code page 932, lines split at LF, one CR at a line's end
// dropped, lines of at most 512 bytes, a longer run cut into pieces of 512) naming other
// game files. LoadlistFileCap requests every file its lines name, in the Default queue,
// with the capsule kind its extension selects and the completion link the list was
// given, so one link waits for the whole set (nested lists pass it on). Empty lines and
// lines starting with "#" are skipped. LoadlistlistFileCap keeps up to two names per
// line for the clients that pick from it.
//
// Lines name virtual paths under a mount alias; a host drive path (one letter before the
// ":") is skipped with a trace. The end of the file always gives one further, empty line
// that is counted and ignored.
#pragma once

#include <cstring>

#include "Source/Res/File/FileCap.h"

namespace NS_ZARN {

// Calls `line` (bytes, length) for every line of the text, the final empty line included;
// the count of lines.
template <class Line>
tl_int32 LoadlistSplitLines(const char* text, tl_uint32 size, Line&& line);

class LoadlistFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum : tl_uint32 { kLineBytes = 512 };
  enum Kind : tl_int32 {
    kNone = 0, kVpo, kFpo, kMtd, kTpf, kFlver, kLoadlist, kHkx, kMsb, kAnibnd, kObjbnd, kPartsbnd,
    kRumblebnd, kQfx, kLua, kMcg, kMcp, kNvmbnd, kChrbnd, kEsd, kHkxbhd, kTpfbhd,
  };
  struct Entry {
    tl_int32 kind;
    FileCap* capsule;
  };

  explicit LoadlistFileCap(FileCapWaitLink* link = nullptr) : link_(link) { SetPendingLink(link); }
  ~LoadlistFileCap() override;
  void OnLoaded() override;

  // The kind of a path by its whole extension (after the first "." of the last
  // component), lower-cased; 0 for any other.
  static tl_int32 KindOfPath(const tl_wchar* path);
  // Reads one line (at most kLineBytes bytes) as the list does: -1 for a line it skips
  // (empty, a comment, a host drive path); else the line's kind (0 for an unknown
  // extension), with the decoded path in `path`.
  static tl_int32 ReadLine(const char* line, tl_uint32 length, tl_wchar (&path)[kLineBytes + 1],
                           bool* hostDrive = nullptr);

  tl_int32 GetLineCount() const { return count_; }
  const Entry* GetEntry(tl_int32 i) const { return i >= 0 && i < count_ && entries_ ? &entries_[i] : nullptr; }

 private:
  FileCap* Request(tl_int32 kind, const tl_wchar* path);

  FileCapWaitLink* link_;
  tl_int32 count_ = 0;
  Entry* entries_ = nullptr;
};

class LoadlistlistFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit LoadlistlistFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~LoadlistlistFileCap() override;
  void OnLoaded() override;
  tl_int32 GetLineCount() const { return count_; }
  // Null for a line without that name.
  const tl_wchar* GetFirstName(tl_int32 i) const { return i >= 0 && i < count_ && first_ ? first_[i] : nullptr; }
  const tl_wchar* GetSecondName(tl_int32 i) const { return i >= 0 && i < count_ && second_ ? second_[i] : nullptr; }

 private:
  tl_int32 count_ = 0;
  tl_wchar** first_ = nullptr;
  tl_wchar** second_ = nullptr;
};

template <class Line>
tl_int32 LoadlistSplitLines(const char* text, tl_uint32 size, Line&& line) {
  tl_int32 count = 0;
  tl_uint32 start = 0;
  while (start < size) {
    const tl_uint32 room = size - start < LoadlistFileCap::kLineBytes ? size - start : LoadlistFileCap::kLineBytes;
    const void* newline = std::memchr(text + start, '\n', room);
    const tl_uint32 end = newline ? static_cast<tl_uint32>(static_cast<const char*>(newline) - text) : start + room;
    line(text + start, end - start);
    ++count;
    start = (end < size && text[end] == '\n') ? end + 1 : end;
  }
  // The end of the text gives one more, empty line.
  line(text + size, 0u);
  return count + 1;
}

}  // namespace NS_ZARN
