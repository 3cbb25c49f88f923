// Script resources: one capsule per Lua script (source or compiled chunk), named by the
// script's base name. The capsule keeps the bytes as given and never parses them; the
// event scripting hands its byte range to the script engine.
#pragma once

#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLStdAllocator.h"
#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class LuaResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  typedef std::vector<tl_uint8, TLKR::TLStdAllocator<tl_uint8>> Bytes;

  // Replaces the kept bytes with these (storage is reused); nothing for no bytes.
  void LoadImage(const void* bytes, tl_uint32 size);
  const tl_uint8* GetBegin() const { return bytes_.data(); }
  const tl_uint8* GetEnd() const { return bytes_.data() + bytes_.size(); }
  tl_uint32 GetSize() const { return static_cast<tl_uint32>(bytes_.size()); }

 private:
  Bytes bytes_;
};

class LuaMan : public ResKindMan<LuaMan, LuaResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  LuaResCap* LoadLua(const tl_wchar* name, const void* bytes, tl_uint32 size);
  // No reference is taken.
  LuaResCap* FindLua(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseLua(LuaResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<LuaMan, LuaResCap>;
  LuaMan() {}
};

}  // namespace NS_ZARN
