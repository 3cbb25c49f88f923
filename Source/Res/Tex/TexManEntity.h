// The graphics-thread side of the texture names: TexManEntity keeps a name table of the
// textures the game registered (0x8015 entity, name / 0x8016 name), so graphics-thread
// code finds a texture entity by its texture name. Each entry (TexEntResCap) counts the
// registrations of its name and holds one reference of the entity it was first
// registered with, given back when the last unregister removes it.
//
// Graphics thread only; the game thread writes the commands (WriteRegister,
// WriteUnregister), which the texture manager sends.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGEntity.h"
#include "Source/Res/ResCap.h"

namespace TLHG {
class HGCommandWriter;
}

namespace NS_ZARN {

class ZarnTextureEntity;

class TexEntResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Gives back the entity's reference.
  ~TexEntResCap() override;
  ZarnTextureEntity* GetEntity() const { return entity_; }

 private:
  friend class TexManEntity;
  ZarnTextureEntity* entity_ = nullptr;
};

class TexManEntity : public TLHG::HGEntity {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kBuckets = 2039;

  TexManEntity(TLHG::HGSystem* owner, tl_uint32 handle);
  // Deletes the entries left (giving back their references), then frees the buckets.
  ~TexManEntity() override;

  // 0x8015 and 0x8016; every other kind is not handled. A name running past its packet
  // is ignored with a trace.
  bool ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) override;

  // One registration more; a new name takes the live texture entity of the handle (null
  // when there is none or it is no game texture entity), a known name keeps its first.
  void Register(tl_uint32 handle, const tl_wchar* name);
  // One registration less; the last one removes the entry. An unknown name is ignored.
  void Unregister(const tl_wchar* name);
  TexEntResCap* Find(const tl_wchar* name) const { return static_cast<TexEntResCap*>(table_.Find(name)); }

  // The game thread's writers (nothing without a writer or target).
  static void WriteRegister(TLHG::HGCommandWriter* writer, tl_uint32 target, const tl_wchar* name,
                            tl_uint32 textureHandle);
  static void WriteUnregister(TLHG::HGCommandWriter* writer, tl_uint32 target, const tl_wchar* name);

  // The game-side manager's maker: the entity factory's operation CreateTexMan.
  static tl_uint32 Make(TLHG::HGSystem* system);

 private:
  // The name at the cursor (2-byte units up to the terminator) into a buffer; false when
  // it runs past the packet or the buffer.
  static bool ReadName(TLHG::HGCommandReader* reader, tl_wchar* out, tl_uint32 capacity);

  ResNameHashTable table_;
};

class TexManEntitySeed : public TLHG::HGEntitySeed {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  TLHG::HGEntity* CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) override;
};

// The entity factory's operation for the seed (it carries nothing but its class), as
// RecordGameSeed records.
tl_uint32 CreateTexMan(TLHG::HGSystem* system);

}  // namespace NS_ZARN
