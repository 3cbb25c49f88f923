// What the runtime's start-up and the core configuration need of the engine file
// system, in one small interface. The runtime calls whatever is installed; with
// nothing installed those calls are left out (no property file is read, no alias,
// patch or retry policy is set).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLSystemProperties;

namespace TLSY {

// A device's retry policy: the mode, the count and six further words (always 0 here).
struct TLRuntimeRetryPolicy {
  tl_int32 mode = 0;
  tl_int32 count = 0;
  tl_int32 reserved[6] = {};
};

class TLRuntimeFileSystem {
 public:
  virtual ~TLRuntimeFileSystem() {}
  // Opens the program's path and sets the alias "system" to its directory.
  virtual void SetSystemAliasFromProgram(const tl_wchar* programPath) = 0;
  // Opens the property file at the virtual path and loads it into the store in the
  // native narrow encoding with the overwrite value. A file that cannot be opened is
  // skipped silently (false).
  virtual bool LoadPropertyFile(const tl_wchar* path, TLSystemProperties* properties, bool overwrite) = 0;
  virtual bool SetFileAlias(const tl_wchar* name, const tl_wchar* target) = 0;
  virtual bool SetFilePatch(const tl_wchar* mount, const tl_wchar* path) = 0;
  virtual bool SetFileRetryPolicy(const tl_wchar* device, const TLRuntimeRetryPolicy& policy) = 0;
  virtual bool GetFileRetryPolicy(const tl_wchar* device, TLRuntimeRetryPolicy* policy) = 0;
  virtual void SetPatchSystemEnabled(bool enabled) = 0;
  virtual void DebugCheckCertification() = 0;
};

// The installed file system (null: none). Install before the runtime starts.
TLRuntimeFileSystem* TLGetRuntimeFileSystem();
TLRuntimeFileSystem* TLSetRuntimeFileSystem(TLRuntimeFileSystem* fileSystem);

}  // namespace TLSY
