/*
 * Connects the runtime's file interface and the property class to the engine's streams and file
 * device functions. A property file passes from a handle through a file stream, and a small buffer
 * if one can be opened, into LoadFromStream, which feeds LoadFromLines through a line adapter;
 * saving goes through a byte adapter to SaveToWriter. Alias, patch and retry calls are forwarded
 * to global functions. One static instance serves the runtime once it is installed.
 */
#include "ClassLibrary/Core/System/Files/TLEngineRuntimeFileSystem.h"

#include "ClassLibrary/Core/IO/TLBufferedInputStream.h"
#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Memory/TLSystemHeap.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"

namespace {

class StreamLineReader : public TLPropertyLineReader {
 public:
  explicit StreamLineReader(TLIO::TLInputStream* stream) : reader_(stream) {}
  tl_int32 ReadLine(char* buffer, tl_int32 size) override { return reader_.ReadLineA(buffer, size, 0x0A, true); }

 private:
  TLIO::TLInputStreamReader reader_;
};

class StreamByteWriter : public TLPropertyByteWriter {
 public:
  explicit StreamByteWriter(TLIO::TLOutputStream* stream) : writer_(stream) {}
  bool WriteBytes(const void* bytes, tl_size count) override {
    // A short write counts as failure: 3 bytes written out of 5 gives false.
    return writer_.WriteBytes(bytes, static_cast<tl_int32>(count)) == static_cast<tl_int32>(count);
  }

 private:
  TLIO::TLOutputStreamWriter writer_;
};

// Carries over only the mode and the count. The callbacks and their user data keep their null
// defaults, so a policy set through the runtime brings no notifications.
TLFileRetryPolicy ToFilePolicy(const TLSY::TLRuntimeRetryPolicy& policy) {
  TLFileRetryPolicy out;
  out.mode = policy.mode;
  out.maxRetryCount = policy.count;
  return out;
}

class EngineRuntimeFileSystem : public TLSY::TLRuntimeFileSystem {
 public:
  // Makes "system" stand for the folder that holds the program, so that system:/more.properties
  // names a file beside it.
  void SetSystemAliasFromProgram(const tl_wchar* programPath) override {
    TLIO::TLFileHandle program(programPath, TLGetSystemHeap(), 0, false);
    TLIO::TLFileHandle folder(TLGetSystemHeap());
    program.OpenSibling(folder, TLGetSystemHeap());
    TLSetFileAlias(u"system", folder.GetPath().c_str());
  }

  bool LoadPropertyFile(const tl_wchar* path, TLSystemProperties* properties, bool overwrite) override {
    TLIO::TLFileHandle handle(path, TLGetSystemHeap(), 0, false);
    // A file that cannot be opened ends here, before the properties are touched.
    if (!handle.IsOpen()) return false;
    TLIO::TLFileInputStream file;
    if (!file.Open(&handle, false)) return false;
    // Declared after the file stream and the handle, so it is destroyed before them; each layer
    // goes before the one it reads from.
    TLIO::TLBufferedInputStream buffered;
    const bool useBuffer = buffered.Open(&file, TLGetSystemHeap(), 256, false);
    // Buffering is optional: if the buffer did not open, lines are read straight from the file.
    // The cast gives both branches a common pointer type.
    properties->LoadFromStream(useBuffer ? static_cast<TLIO::TLInputStream*>(&buffered) : &file,
                               kTLTextEncodingNative, overwrite);
    return true;
  }

  bool SetFileAlias(const tl_wchar* name, const tl_wchar* target) override { return TLSetFileAlias(name, target); }
  bool SetFilePatch(const tl_wchar* mount, const tl_wchar* path) override { return TLSetFilePatch(mount, path); }
  bool SetFileRetryPolicy(const tl_wchar* device, const TLSY::TLRuntimeRetryPolicy& policy) override {
    return TLSetFileRetryPolicy(device, ToFilePolicy(policy));
  }
  bool GetFileRetryPolicy(const tl_wchar* device, TLSY::TLRuntimeRetryPolicy* policy) override {
    // The caller's policy is read as well as written, so it must be filled in before the call. It
    // is changed only when the lookup succeeds.
    TLFileRetryPolicy found = ToFilePolicy(*policy);
    if (!TLGetFileRetryPolicy(device, &found)) return false;
    policy->mode = found.mode;
    policy->count = found.maxRetryCount;
    return true;
  }
  void SetPatchSystemEnabled(bool enabled) override { TLSetPatchSystemEnabled(enabled); }
  void DebugCheckCertification() override { TLDebugCheckCertification(); }
};

}  // namespace

bool TLSystemProperties::LoadFromStream(TLIO::TLInputStream* stream, tl_uint8 encoding, bool overwrite) {
  StreamLineReader reader(stream);
  return LoadFromLines(reader, encoding, overwrite);
}

bool TLSystemProperties::SaveToStream(TLIO::TLOutputStream* stream, tl_uint8 encoding) const {
  StreamByteWriter writer(stream);
  SaveToWriter(writer, encoding);
  return true;
}

TLSY::TLRuntimeFileSystem* TLSY::TLGetEngineRuntimeFileSystem() {
  // Built on the first call and kept until the program exits, so callers may hold the pointer but
  // must not delete it.
  static EngineRuntimeFileSystem instance;
  return &instance;
}

// Drops the previous file system that TLSetRuntimeFileSystem returns. Code that has to put it back
// later calls that function itself, as the tests do.
void TLSY::TLInstallEngineRuntimeFileSystem() { TLSetRuntimeFileSystem(TLGetEngineRuntimeFileSystem()); }
