// The texture manager and the texture resources. Every texture has a name; TexMan keeps
// one texture-handle capsule (TexHdlResCap) per name, each owning a game texture entity
// on the graphics side, and tells its own HG entity every name (0x8015 entity, name /
// 0x8016 name) so draw code on the graphics thread finds entities by name. Texture packs
// arrive as TpfResCap capsules: loading one builds each texture of the pack and hands it
// to the capsule of its name. Code that needs a texture before its pack "holds" the name:
// the capsule and its entity exist at once and show the invalid texture until a pack
// provides the image (0x8077 to the entity); when the last provider goes while holds
// remain, the entity shows the invalid texture again (0x8078).
//
// A capsule holds one reference of its entity; when the capsule goes, the name is
// unregistered (0x8016) and that reference released. The name registry of the manager's
// entity (TexManEntity) holds a reference of its own while the name is registered.
//
// A capsule's reference count counts the packs (and other providers) of its texture; its
// hold count the holders by name. It lives while either is positive. The description
// packs width - 1 (bits 0..11), height - 1 (12..23), the level count (24..27) and the cube
// bit (28); bits 29..31 are kept.
//
// VpoMan and FpoMan turn shader byte code into HG shader entities under a name.
//
// Main thread only; the graphics side is reached through recorded commands.
#pragma once

#include <cstdint>

#include "Source/Res/ResCap.h"

namespace TLGR {
class TLTextureBuilder_TPF;
}
namespace TLHG {
class HGCommandWriter;
class HGSystem;
}

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;
class TpfResCap;

// The system's writer while the draw environment over it exists, else null: capsules and
// managers that outlive the graphics manager at shutdown record nothing.
TLHG::HGCommandWriter* ResLiveWriter(TLHG::HGSystem* system);

enum : tl_uint32 {
  kTexManCmdRegister = 0x8015,
  kTexManCmdUnregister = 0x8016,
};

class TexHdlResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // The owner of a capsule that no pack provided (held by name or registered with an
  // entity).
  static TpfResCap* NoPack() { return reinterpret_cast<TpfResCap*>(~std::uintptr_t{0}); }

  tl_uint32 GetEntity() const { return entity_; }
  TpfResCap* GetOwner() const { return owner_; }
  tl_uint32 GetBytes() const { return bytes_; }
  tl_uint32 GetDescription() const { return description_; }
  // The description's fields: width and height (1 to 4096) and the level count.
  tl_uint32 GetWidth() const { return (description_ & 0xFFFu) + 1; }
  tl_uint32 GetHeight() const { return ((description_ >> 12) & 0xFFFu) + 1; }
  tl_uint32 GetLevels() const { return (description_ >> 24) & 0xFu; }

  // The capsule's debug-menu line, "name[WxHxL][NkB]", added to the node; null when the
  // node does not take it.
  static DbgMenuItem* CreateDebugItem(DbgMenuNode* node, TexHdlResCap* capsule);
  // The line's text into a buffer of that many characters.
  static void FormatDebugLabel(const TexHdlResCap* capsule, tl_wchar* out, tl_uint32 capacity);

 private:
  friend class TexMan;
  tl_uint32 entity_ = 0;
  TpfResCap* owner_ = nullptr;
  tl_uint32 bytes_ = 0;
  tl_uint32 description_ = 0;
};

class TexMan {
 public:
  static TexMan* GetInstance() { return instance_; }
  // Made once over the system (null: the manager keeps names only and records nothing).
  static bool Create(TLHG::HGSystem* system);
  static void Destroy();

  // The maker of the manager's HG entity (TexManEntity::Make unless set otherwise); with
  // none the manager has no entity and its name commands are not recorded.
  typedef tl_uint32 (*EntityMaker)(TLHG::HGSystem* system);
  static void SetEntityMaker(EntityMaker maker);
  static EntityMaker GetEntityMaker();

  virtual ~TexMan();
  TexMan(const TexMan&) = delete;
  TexMan& operator=(const TexMan&) = delete;

  // One hold more; a new name gets a capsule and an entity without texture.
  TexHdlResCap* HoldTexture(const tl_wchar* name);
  void UnholdTexture(TexHdlResCap* capsule);
  // Registers an entity made elsewhere under the name (one reference more). A name held
  // without a texture is a fatal error.
  TexHdlResCap* GetTexHdlResCap(const tl_wchar* name, tl_uint32 entity);
  // One provider's reference less.
  void ReleaseTexHdlResCap(TpfResCap* owner, TexHdlResCap* capsule);
  // The texture of that index of the builder's pack; null only when no capsule can be
  // made. A texture that cannot be built leaves its name on the invalid texture.
  TexHdlResCap* LoadTpfTexture(tl_uint32 index, TLGR::TLTextureBuilder_TPF* builder, TpfResCap* owner);
  TexHdlResCap* FindTexture(const tl_wchar* name) const;

  tl_uint32 GetEntityHandle() const { return entity_; }
  TLHG::HGSystem* GetSystem() const { return system_; }
  ResNameHashTable& GetTable() { return table_; }

  static tl_uint32 PackDescription(tl_uint32 keep, tl_uint32 width, tl_uint32 height, tl_uint32 levels, bool cube);
  // A label node of the manager (empty text) whose title the manager's callback ends
  // with "[N][MkB]": the capsules in its table and their memory.
  static DbgMenuStaticLabelNode* CreateDebugLabelNode(TexMan* man, tl_int32 value);

 private:
  explicit TexMan(TLHG::HGSystem* system);
  TexHdlResCap* NewCapsule(const tl_wchar* name);
  void SendRegister(tl_uint32 entity, const tl_wchar* name);
  void SendUnregister(const tl_wchar* name);
  void Remove(TexHdlResCap* capsule);

  TLHG::HGSystem* system_;
  tl_uint32 entity_ = 0;
  ResNameHashTable table_;
  static TexMan* instance_;
};

// The boot sequence's invalid texture: a ZarnInvalidTextureEntity alternating over the
// entity of "SYSTEX_BLACK" (none when that name is missing), registered as
// "SYSTEX_INVALID" and made the fallback of every texture entity without texture.
// Answers its handle (0 without a texture manager over a system).
tl_uint32 SetUpInvalidTexture();
// Each frame: the time step to the invalid texture (0x8079).
void UpdateInvalidTexture(tl_float32 elapsed);

// The resource start-up's step: the manager over the draw environment's system (names
// only without one), its entity put in the draw environment's slot 0.
bool CreateTexMan();
void DestroyTexMan();

class TpfResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Releases every texture the pack provided.
  ~TpfResCap() override;
  tl_uint32 GetTextureCount() const { return count_; }
  TexHdlResCap* GetTexture(tl_uint32 index) const { return index < count_ ? textures_[index] : nullptr; }

 private:
  friend class TpfMan;
  tl_uint32 count_ = 0;
  TexHdlResCap** textures_ = nullptr;
};

class TpfMan {
 public:
  static TpfMan* GetInstance() { return instance_; }
  static bool Create();
  static void Destroy();
  virtual ~TpfMan() {}

  // Get-or-create; only a new capsule builds its textures (a pack the builder refuses,
  // or one without textures, gives a capsule without textures).
  TpfResCap* LoadTpf(const tl_wchar* name, const void* bytes, tl_uint32 size);
  TpfResCap* FindTpf(const tl_wchar* name) const;
  void ReleaseTpf(TpfResCap* capsule);

 private:
  TpfMan() {}
  ResNameHashTable table_;
  static TpfMan* instance_;
};

class VpoResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~VpoResCap() override;
  tl_uint32 GetEntity() const { return entity_; }

 private:
  friend class VpoMan;
  tl_uint32 entity_ = 0;
  TLHG::HGSystem* system_ = nullptr;
};

class FpoResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ~FpoResCap() override;
  tl_uint32 GetEntity() const { return entity_; }

 private:
  friend class FpoMan;
  tl_uint32 entity_ = 0;
  TLHG::HGSystem* system_ = nullptr;
};

// Shader programs: the byte code becomes a shader of the draw device and an HG shader
// entity; byte code the device refuses makes no entity (the capsule's entity is 0).
class VpoMan {
 public:
  static VpoMan* GetInstance() { return instance_; }
  static bool Create(TLHG::HGSystem* system);
  static void Destroy();
  virtual ~VpoMan() {}
  VpoResCap* LoadVpo(const tl_wchar* name, const void* byteCode);
  VpoResCap* FindVpo(const tl_wchar* name) const;
  void ReleaseVpo(VpoResCap* capsule);

 private:
  explicit VpoMan(TLHG::HGSystem* system) : system_(system) {}
  TLHG::HGSystem* system_;
  ResNameHashTable table_;
  static VpoMan* instance_;
};

class FpoMan {
 public:
  static FpoMan* GetInstance() { return instance_; }
  static bool Create(TLHG::HGSystem* system);
  static void Destroy();
  virtual ~FpoMan() {}
  FpoResCap* LoadFpo(const tl_wchar* name, const void* byteCode);
  FpoResCap* FindFpo(const tl_wchar* name) const;
  void ReleaseFpo(FpoResCap* capsule);

 private:
  explicit FpoMan(TLHG::HGSystem* system) : system_(system) {}
  TLHG::HGSystem* system_;
  ResNameHashTable table_;
  static FpoMan* instance_;
};

// The start-up steps over the draw environment's system.
bool CreateVpoMan();
bool CreateFpoMan();

}  // namespace NS_ZARN
