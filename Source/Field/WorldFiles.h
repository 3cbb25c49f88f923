// How the world residency asks for files: a capsule of a kind under a virtual path, on
// a load queue, with its container flag, and the release of what it got. The game's
// source registers the file manager's capsule kinds; a test may watch or replace it.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class FileCap;

class WorldFileSource {
 public:
  enum Kind : tl_int32 {
    kMsb, kMcg, kMcp, kNvmbnd, kBreakobj, kTalkesdbnd, kLuabnd, kHkxbhd, kTpfbhd, kTpf, kAnibnd, kChresdbnd, kEsd,
  };
  virtual ~WorldFileSource() {}
  // The registered capsule now standing for the path (one more reference), or null.
  virtual FileCap* Request(Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) = 0;
  virtual void Release(FileCap* capsule) = 0;
};

// Over FileMan: the capsule kind of each Kind; nothing while the file manager does not
// exist.
class FileManWorldFileSource : public WorldFileSource {
 public:
  FileCap* Request(Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) override;
  void Release(FileCap* capsule) override;
  static FileManWorldFileSource& Default();
};

}  // namespace NS_ZARN
