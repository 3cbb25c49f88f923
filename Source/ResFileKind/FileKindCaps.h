// The file capsules of the game's file kinds whose completion is one hand-over: the
// loaded bytes go to the manager of the resource kind under the capsule's base name
// (the text after the last separator up to the first "."), and the capsule keeps the
// returned resource with one reference until it is deleted; or the capsule keeps a
// private copy of the bytes for its owner.
//
// Game code registers a capsule of the kind with the file manager under the file's
// virtual path, waits until it is Complete and reads the result. A manager that is not
// running, or that refuses the bytes, leaves the result null; nothing is reported here.
// Everything runs on the main thread inside the file manager's update and release.
#pragma once

#include "Source/Res/File/FileCap.h"
#include "Source/Res/File/FileKindReceiver.h"

namespace NS_ZARN {

class TpfResCap;
class VpoResCap;
class FpoResCap;
class FlverResCap;
class AnibndResCap;
class MspResCap;
class MtdResCap;
class HkxPwvResCap;
class RumblebndResCap;
class PartsbndResCap;
class ObjbndResCap;
class MsbResCap;
class LuaResCap;
class NvmResCap;
class McpResCap;
class McgResCap;
class QfxResCap;
class EsdResCap;
class CcmResCap;
class ParamResCap;
class ParamdefResCap;
class ParamtdfResCap;
class HkxResCap;
class EmevdResCap;
class EmeldResCap;
class EmedfResCap;
class RemobndResCap;
class TimeActDat;

// A kind whose bytes become one resource of a manager.
#define GW_SINGLE_RESOURCE_FILE_CAP(Kind, Res, Extra)      \
  class Kind : public FileCap {                            \
    TL_DECLARE_RUNTIME_CLASS();                            \
                                                           \
   public:                                                 \
    explicit Kind(FileCapWaitLink* link = nullptr) {       \
      SetPendingLink(link);                                \
    }                                                      \
    ~Kind() override;                                      \
    void OnLoaded() override;                              \
    Extra                                                  \
    Res* GetResource() const { return resource_; }         \
                                                           \
   private:                                                \
    Res* resource_ = nullptr;                              \
  };

#define GW_FILE_CAP_COMPOSES void ComposePath(TLString& path) override;

GW_SINGLE_RESOURCE_FILE_CAP(TpfFileCap, TpfResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(VpoFileCap, VpoResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(FpoFileCap, FpoResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(FlverFileCap, FlverResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(AnibndFileCap, AnibndResCap, GW_FILE_CAP_COMPOSES)
GW_SINGLE_RESOURCE_FILE_CAP(MspFileCap, MspResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(MtdFileCap, MtdResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(HkxPwvFileCap, HkxPwvResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(RumblebndFileCap, RumblebndResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(PartsbndFileCap, PartsbndResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(ObjbndFileCap, ObjbndResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(MsbFileCap, MsbResCap, GW_FILE_CAP_COMPOSES)
GW_SINGLE_RESOURCE_FILE_CAP(LuaFileCap, LuaResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(NvmFileCap, NvmResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(McpFileCap, McpResCap, GW_FILE_CAP_COMPOSES)
GW_SINGLE_RESOURCE_FILE_CAP(McgFileCap, McgResCap, GW_FILE_CAP_COMPOSES)
GW_SINGLE_RESOURCE_FILE_CAP(QfxFileCap, QfxResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(EsdFileCap, EsdResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(CcmFileCap, CcmResCap, )
// The table also remembers the capsule's whole name as its source path.
GW_SINGLE_RESOURCE_FILE_CAP(ParamFileCap, ParamResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(ParamdefFileCap, ParamdefResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(ParamtdfFileCap, ParamtdfResCap, )
// Also made from bytes in memory (the inner files of physics binders).
GW_SINGLE_RESOURCE_FILE_CAP(HkxFileCap, HkxResCap, void OnLoadFromMemory(const void* data, tl_uint32 size) override;)
GW_SINGLE_RESOURCE_FILE_CAP(EmevdFileCap, EmevdResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(EmeldFileCap, EmeldResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(EmedfFileCap, EmedfResCap, )
GW_SINGLE_RESOURCE_FILE_CAP(RemobndFileCap, RemobndResCap, )

#undef GW_SINGLE_RESOURCE_FILE_CAP
#undef GW_FILE_CAP_COMPOSES

// A kind whose owner reads a private copy of the bytes (on the resource heap, owned);
// a zero-length file completes with size 0 and no copy.
class NfdFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit NfdFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~NfdFileCap() override;
  void OnLoaded() override;
  tl_uint32 GetSize() const { return size_; }
  const void* GetCopy() const { return copy_; }

 private:
  tl_uint32 size_ = 0;
  void* copy_ = nullptr;
};

// A breakable-object file: a copy like NfdFileCap, read from the downloadable-content
// mount for the maps that moved there.
class BreakobjFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit BreakobjFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~BreakobjFileCap() override;
  void OnLoaded() override;
  void ComposePath(TLString& path) override;
  tl_uint32 GetSize() const { return size_; }
  const void* GetCopy() const { return copy_; }

 private:
  tl_uint32 size_ = 0;
  void* copy_ = nullptr;
};

// A menu layout: a 16-byte aligned copy for the menu layout loader (on the resource
// heap: the menu system has no heap of its own here).
class DrbFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit DrbFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~DrbFileCap() override;
  void OnLoaded() override;
  // Bytes given with the registration are copied the same way.
  void OnLoadFromMemory(const void* data, tl_uint32 size) override;
  const void* GetCopy() const { return copy_; }
  void* GetCopy() { return copy_; }
  tl_uint32 GetSize() const { return size_; }
  // The menu layout reader built over the copy, shared by the menu systems that load the
  // layout, and the count of those users (the capsule keeps neither alive by itself).
  void* GetLayoutFactory() const { return factory_; }
  void SetLayoutFactory(void* factory) { factory_ = factory; }
  tl_int32 AddLayoutUse() { return ++layoutUses_; }
  tl_int32 ReleaseLayoutUse() { return layoutUses_ > 0 ? --layoutUses_ : 0; }
  tl_int32 GetLayoutUses() const { return layoutUses_; }

 private:
  void* copy_ = nullptr;
  tl_uint32 size_ = 0;
  void* factory_ = nullptr;
  tl_int32 layoutUses_ = 0;
};

// The movie player's time-act file: a 16-byte aligned copy and the time-act data over it.
// An empty file keeps neither.
class MovtaeFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit MovtaeFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  ~MovtaeFileCap() override;
  void OnLoaded() override;
  const void* GetCopy() const { return copy_; }
  TimeActDat* GetTimeActDat() const { return data_; }

 private:
  void* copy_ = nullptr;
  TimeActDat* data_ = nullptr;
};

// Touches the bytes and keeps nothing.
class MapTextureFileCap : public FileCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  explicit MapTextureFileCap(FileCapWaitLink* link = nullptr) { SetPendingLink(link); }
  void OnLoaded() override;
};

// The request-path rewrites of the kinds above, for callers that build paths themselves.
// The one animation binder that moved to the downloadable-content mount.
void RewriteAnibndPath(TLString& path);

}  // namespace NS_ZARN
