// The sound kit's memory and file callbacks: its memory comes from the sound runtime's
// heaps and pools, its files from the engine's file system (virtual paths, archives).
// The kit calls them on its own threads as well as on the sound thread; a thread the
// engine did not make gets a temporary heap for the call and gives it back after.
//
// The sound manager installs them (FMOD_Memory_Initialize for every memory type, the
// four file callbacks with a block alignment of 2048) and is their host: it answers the
// file-name callback and the loader questions and keeps the open-file list.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Stream/TLIOTypes.h"
#include "Platform/Sound/SoundKit.h"

namespace TLIO {
class TLFileHandle;
class TLFileInputStream;
}  // namespace TLIO

namespace TLVC {

// One file the kit holds open: read from memory when it has a memory base, otherwise
// through the stream. A memory record knows the image's size and reads stop there.
struct VCFmodFileRecord {
  tl_uint32 unused = 0;
  TLIO::TLFileHandle* file = nullptr;
  TLIO::TLFileInputStream* stream = nullptr;
  const tl_uint8* memoryBase = nullptr;
  const tl_uint8* memoryPosition = nullptr;
  tl_uint32 memorySize = 0;
};

// What the file callbacks ask of the sound manager.
class VCFmodCallbackHost {
 public:
  virtual ~VCFmodCallbackHost() {}
  // The file-name callback: may rewrite the wide path; non-zero when it takes the file.
  virtual tl_uint8 CallFileNameCallback(const char* name, TLIO::TLWString& path) = 0;
  virtual bool IsFmodLoaderDisabled() = 0;
  virtual bool HasWaveBankFile(const char* name) = 0;
  // The open-file list.
  virtual void AddOpenFile(VCFmodFileRecord* record) = 0;
  virtual void RemoveOpenFile(VCFmodFileRecord* record) = 0;
};
// The host the file callbacks use (null: no file-name callback, the loader enabled, no
// open-file list).
void VCSetFmodCallbackHost(VCFmodCallbackHost* host);
VCFmodCallbackHost* VCGetFmodCallbackHost();

// The guard every callback (and the cues' event callback) runs under: on a thread that
// is not an engine thread, sets its temporary heap size to "FMODThreadTempHeapSize"
// (default 8192) on entry, and runs the engine's thread clean-up, which frees that heap,
// on exit.
class VCFmodThreadGuard {
 public:
  VCFmodThreadGuard();
  ~VCFmodThreadGuard();
  VCFmodThreadGuard(const VCFmodThreadGuard&) = delete;
  VCFmodThreadGuard& operator=(const VCFmodThreadGuard&) = delete;

 private:
  bool foreign_;
};

// Memory callbacks (the kit's signatures). Every block starts with the kit's 16-byte
// header: word 0 the payload size, the low 24 bits of the word at byte 12 the type.
void* VCFmodAllocate(unsigned int size, FMOD_MEMORY_TYPE type);
void* VCFmodReallocate(void* block, unsigned int size, FMOD_MEMORY_TYPE type);
void VCFmodFree(void* block, FMOD_MEMORY_TYPE type);

// File callbacks: 0 success, 22 read or seek failure, 23 not found.
FMOD_RESULT VCFmodOpen(const char* name, int unicode, unsigned int* filesize, void** handle, void** userdata);
FMOD_RESULT VCFmodClose(void* handle, void* userdata);
FMOD_RESULT VCFmodRead(void* handle, void* buffer, unsigned int sizebytes, unsigned int* bytesread, void* userdata);
FMOD_RESULT VCFmodSeek(void* handle, unsigned int pos, void* userdata);

}  // namespace TLVC
