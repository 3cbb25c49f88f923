// The material manager: one capsule per material definition (MTD) name, each holding the
// material's parameters (MtdParam), loaded once when the capsule is first filed; later
// requests for the name only add references. The manager also carries the process-wide
// debug switches that override material choices while drawing: the debug menu writes
// them on the main thread and drawing reads them on the graphics thread, so they are
// relaxed atomics.
//
// With a debug root the manager hangs "MTD MAN" under it (an "Option" node with the
// switches, and one entry per loaded material); without one there is no debug menu.
//
// Loading, lookup and release run on the main thread.
#pragma once

#include <atomic>

#include "Source/Res/ResKindMan.h"
#include "Source/Shader/MtdParam.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuItemNode;

class MtdResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  MtdParam& GetParam() { return param_; }
  const MtdParam& GetParam() const { return param_; }

 private:
  MtdParam param_;
};

class MtdMan : public ResKindMan<MtdMan, MtdResCap> {
 public:
  static constexpr tl_uint32 kBuckets = 509;

  // Makes the one manager (true when it exists already); with a debug root its debug
  // nodes go under it.
  static bool Create(DbgMenuNode* debugRoot = nullptr);
  static void Delete();
  // Removes the debug nodes.
  ~MtdMan() override;

  // The capsule of the name with one reference more; a new capsule is filed and its
  // material loaded from the image (an image the reader refuses gives a material
  // without parameters). Null only when no capsule can be made.
  MtdResCap* GetResCap(const tl_wchar* name, const void* data, tl_uint32 size);
  // One reference less; the last one (with no load pending) removes and deletes it.
  void ReleaseResCap(MtdResCap* capsule);
  // No reference is taken.
  MtdResCap* FindResCap(const tl_wchar* name) const { return FindCap(name); }

  DbgMenuItemNode* GetDbgNode() const { return dbgNode_; }
  DbgMenuItemNode* GetDbgOptionNode() const { return dbgOptionNode_; }

  // The switches (see the debug menu's "Option" page for the values).
  static inline std::atomic<tl_int32> ForceShaderChangeMode{-1};
  static inline std::atomic<tl_int32> ForceDiffuseMapChangeMode{-1};
  static inline std::atomic<tl_int32> ForceSpecularMapChangeMode{-1};
  static inline std::atomic<tl_int32> ForceLightMapChangeMode{-1};
  static inline std::atomic<tl_int32> ForcePointLightTypeChangeMode{-1};
  static inline std::atomic<bool> LodReflectTestEnabled{true};
  static inline std::atomic<bool> EnableChrGIEnvLight{true};

 private:
  friend class ResKindMan<MtdMan, MtdResCap>;
  MtdMan() {}
  void BuildDebugNodes(DbgMenuNode* root);

  DbgMenuItemNode* dbgNode_ = nullptr;
  DbgMenuItemNode* dbgOptionNode_ = nullptr;
};

}  // namespace NS_ZARN
