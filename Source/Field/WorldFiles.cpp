/*
 * Turns a request for a kind of world file into a capsule held by the file manager, and hands
 * capsules back on release. Two kinds go through loaders of the file manager itself; the others
 * get a new capsule on the resource heap, which is then registered under the path. Without a file
 * manager a request gives null and a release does nothing.
 */
#include "Source/Field/WorldFiles.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/BinderFileCaps.h"
#include "Source/ResFileKind/FileKindCaps.h"

namespace NS_ZARN {

FileCap* FileManWorldFileSource::Request(Kind kind, const tl_wchar* path, tl_int32 queue, bool dcx) {
  FileMan* man = FileMan::GetInstance();
  if (!man) return nullptr;
  FileCap* capsule = nullptr;
  TLKR::TLAllocator* heap = ResGetHeap();
  switch (kind) {
    // These two kinds return at once, so the caller's queue and dcx have no effect on them.
    case kHkxbhd:
      return man->LoadHkxbhdFile(path, nullptr);
    case kTpfbhd:
      return man->LoadTpfbhdFile(path, nullptr);
    case kMsb: capsule = new (heap) MsbFileCap(); break;
    case kMcg: capsule = new (heap) McgFileCap(); break;
    case kMcp: capsule = new (heap) McpFileCap(); break;
    case kNvmbnd: capsule = new (heap) NvmbndFileCap(); break;
    case kBreakobj: capsule = new (heap) BreakobjFileCap(); break;
    case kTalkesdbnd: capsule = new (heap) TalkesdbndFileCap(); break;
    case kLuabnd: capsule = new (heap) LuabndFileCap(); break;
    case kTpf: capsule = new (heap) TpfFileCap(); break;
    case kAnibnd: capsule = new (heap) AnibndFileCap(); break;
    case kChresdbnd: capsule = new (heap) ChresdbndFileCap(); break;
    case kEsd: capsule = new (heap) EsdFileCap(); break;
  }
  // A value outside the enum matches no case and ends here, before the capsule is used.
  if (!capsule) return nullptr;
  capsule->SetDcx(dcx);
  return man->RegisterFileCapAt(path, capsule, queue);
}

void FileManWorldFileSource::Release(FileCap* capsule) {
  if (FileMan* man = FileMan::GetInstance()) man->ReleaseFileCap(capsule);
}

FileManWorldFileSource& FileManWorldFileSource::Default() {
  static FileManWorldFileSource source;
  return source;
}

}  // namespace NS_ZARN
