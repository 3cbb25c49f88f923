// Navigation resources of a map block: the navigation mesh (NVM), the map
// connection-point file (MCP) and the map connection-graph file (MCG), one capsule per
// file, named by its base name. Each capsule holds a holder: one pointer to the
// holder's own copy of the file (16-byte aligned), read by the navigation system.
// Stored offsets are never turned into pointers: the navigation system reads the copy
// through them. The first 32-bit word of a connection file is its version; the layouts
// the navigation system reads are version 2 (points) and version 1 (graph).
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

struct NvmHolder {
  tl_uint8* copy = nullptr;
  tl_uint32 size = 0;
  // The first 32-bit word of the copy (0 when shorter).
  tl_uint32 GetVersion() const;
};

// Fills a holder with a copy of the file; false (with a trace naming `what`) when there
// are no bytes or no memory.
bool NvmHolderLoad(NvmHolder& holder, const void* bytes, tl_uint32 size, const tl_wchar* what);
void NvmHolderFree(NvmHolder& holder);

class NvmHolderResCap : public ResCap {
 public:
  ~NvmHolderResCap() override;
  void LoadImage(const void* bytes, tl_uint32 size);
  // Null before a file was loaded.
  const NvmHolder* GetHolder() const { return holder_; }

 private:
  NvmHolder* holder_ = nullptr;
};

class NvmResCap : public NvmHolderResCap {
  TL_DECLARE_RUNTIME_CLASS();
};
class McpResCap : public NvmHolderResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 2;
};
class McgResCap : public NvmHolderResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kVersion = 1;
};

class NvmMan : public ResKindMan<NvmMan, NvmResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }
  NvmResCap* LoadNvm(const tl_wchar* name, const void* bytes, tl_uint32 size);
  NvmResCap* FindNvm(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseNvm(NvmResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<NvmMan, NvmResCap>;
  NvmMan() {}
};

class McpMan : public ResKindMan<McpMan, McpResCap> {
 public:
  static bool Create() { return CreateInstance(7); }
  static void Destroy() { DestroyInstance(); }
  McpResCap* LoadMcp(const tl_wchar* name, const void* bytes, tl_uint32 size);
  McpResCap* FindMcp(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseMcp(McpResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<McpMan, McpResCap>;
  McpMan() {}
};

class McgMan : public ResKindMan<McgMan, McgResCap> {
 public:
  static bool Create() { return CreateInstance(7); }
  static void Destroy() { DestroyInstance(); }
  McgResCap* LoadMcg(const tl_wchar* name, const void* bytes, tl_uint32 size);
  McgResCap* FindMcg(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseMcg(McgResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<McgMan, McgResCap>;
  McgMan() {}
};

}  // namespace NS_ZARN
