/*
 * Implements a name-to-resource cache for textures, texture packs and shader programs, whose
 * graphics-side entities are created, changed and released by commands recorded on a system's
 * writer. A pack load walks its textures and asks the texture manager for each name, which shares
 * an existing capsule, fills one that is only held, or builds a new one. Before recording, the
 * code asks again whether the draw environment still runs over the same system, so without one the
 * names and counts go on working and no commands go out. The managers are singletons that read the
 * draw environment's system once at creation, so that environment has to come first. At shutdown
 * the invalid texture and slot 0 are given up before the texture manager is deleted.
 */
#include "Source/Res/Tex/TexMan.h"

#include <type_traits>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Graphics/TLTextureBuilder.h"
#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Res/ResText.h"
#include "Source/Res/Tex/TexManEntity.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(TexHdlResCap, "TexHdlResCap");
TL_RUNTIME_BASE_CLASS(TexHdlResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(TpfResCap, "TpfResCap");
TL_RUNTIME_BASE_CLASS(TpfResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(VpoResCap, "VpoResCap");
TL_RUNTIME_BASE_CLASS(VpoResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(FpoResCap, "FpoResCap");
TL_RUNTIME_BASE_CLASS(FpoResCap, ResCap);

TexMan* TexMan::instance_ = nullptr;
TpfMan* TpfMan::instance_ = nullptr;
VpoMan* VpoMan::instance_ = nullptr;
FpoMan* FpoMan::instance_ = nullptr;

namespace {

TexMan::EntityMaker g_entityMaker = &TexManEntity::Make;

TLHG::HGCommandWriter* WriterOf(TLHG::HGSystem* system) { return ResLiveWriter(system); }

// The system of the draw environment, when there is one.
TLHG::HGSystem* DrawSystem() {
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  return env ? env->GetSystem() : nullptr;
}

// The static pointer is cleared before the delete, so anything the destructor runs that asks
// GetInstance() gets null instead of a half-destroyed manager. A null instance is passed on to
// TLDelete as it is.
template <class Man>
void DeleteMan(Man*& instance) {
  Man* man = instance;
  instance = nullptr;
  TLDelete(man);
}

}  // namespace

namespace {

// The text is formatted anew at each draw, so the line follows the capsule when its texture
// arrives or goes.
void DrawTexHdlItem(TexHdlResCap* capsule, DbgMenuDraw& draw, tl_int32) {
  tl_wchar line[160];
  TexHdlResCap::FormatDebugLabel(capsule, line, 160);
  draw.PrintLine(line);
}

tl_int32 TexManLabel(TexMan* man, DbgMenuCbRecord& record, tl_int32) {
  // Records of another kind, or without a text to extend, are left untouched; the answer is 0 in
  // either case.
  if (record.kind != 2 || !record.text || !man) return 0;
  tl_int32 count = 0;
  // Summed as a double so that many textures together may pass the 32-bit range; the division then
  // brings the total to kilobytes. Example: 1572864 bytes print as "[1536kB]".
  double bytes = 0;
  man->GetTable().ForEach([&](ResCap* c) {
    if (const auto* t = dynamic_cast<const TexHdlResCap*>(c)) {
      ++count;
      bytes += t->GetBytes();
    }
  });
  tl_wchar line[64];
  TLFormatW(line, 63, u"[%d][%dkB]", count, static_cast<tl_int32>(bytes / 1024.0));
  record.text->append(line);
  return 0;
}

}  // namespace

// A null capsule prints as "[0x0x0][0kB]". A capsule without a texture prints 1x1x0 after its
// name, because the description stores width and height less one and a cleared field therefore
// reads as 1. Kilobytes are cut off, not rounded: 2047 bytes show as 1kB.
void TexHdlResCap::FormatDebugLabel(const TexHdlResCap* capsule, tl_wchar* out, tl_uint32 capacity) {
  if (!out || capacity == 0) return;
  const tl_wchar* name = capsule && capsule->GetName() ? capsule->GetName() : u"";
  const tl_int32 width = capsule ? static_cast<tl_int32>(capsule->GetWidth()) : 0;
  const tl_int32 height = capsule ? static_cast<tl_int32>(capsule->GetHeight()) : 0;
  const tl_int32 levels = capsule ? static_cast<tl_int32>(capsule->GetLevels()) : 0;
  const tl_int32 kilobytes = capsule ? static_cast<tl_int32>(capsule->GetBytes() / 1024) : 0;
  TLFormatW(out, static_cast<tl_int32>(capacity - 1), u"%s[%dx%dx%d][%dkB]", name, width, height, levels, kilobytes);
}

DbgMenuItem* TexHdlResCap::CreateDebugItem(DbgMenuNode* node, TexHdlResCap* capsule) {
  if (!node || !capsule) return nullptr;
  return DbgMenuAddOwned(node, new DbgMenuEzCbItem<TexHdlResCap, tl_int32>(capsule, nullptr, &DrawTexHdlItem, 0));
}

DbgMenuStaticLabelNode* TexMan::CreateDebugLabelNode(TexMan* man, tl_int32 value) {
  return new DbgMenuEzCbExStaticLabelNode<TexMan, tl_int32>(u"", man, &TexManLabel, value);
}

// Example: 256 x 128 with 9 levels, no cube and keep 0 gives 0xFF | 0x7F000 | 0x9000000 =
// 0x0907F0FF; as a cube it is 0x1907F0FF. Storing size less one lets 4096 fit in 12 bits as 0xFFF.
// A size of 0 would wrap to the same 0xFFF and read back as 4096, so callers pass at least 1.
tl_uint32 TexMan::PackDescription(tl_uint32 keep, tl_uint32 width, tl_uint32 height, tl_uint32 levels, bool cube) {
  return (keep & 0xE0000000u) | ((width - 1) & 0xFFFu) | (((height - 1) & 0xFFFu) << 12) | ((levels & 0xFu) << 24) |
         (cube ? 0x10000000u : 0u);
}

// The maker is read only in the TexMan constructor, so a change takes effect only when made before
// Create().
void TexMan::SetEntityMaker(EntityMaker maker) { g_entityMaker = maker; }
TexMan::EntityMaker TexMan::GetEntityMaker() { return g_entityMaker; }

TLHG::HGCommandWriter* ResLiveWriter(TLHG::HGSystem* system) {
  // The given system is only compared as a pointer until it is known to be the environment's
  // current one; a stale pointer that no longer matches is never dereferenced. Callers test the
  // result each time rather than keeping it, since the environment can go between two calls.
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  return system && env && env->GetSystem() == system ? system->GetWriter() : nullptr;
}

TexMan::TexMan(TLHG::HGSystem* system) : system_(system) {
  table_.Init(2039, ResGetHeap(), ResGetHeap());
  // entity_ stays 0 when there is no live writer or no maker, and it is not made later: a manager
  // created before the draw environment stays without an entity.
  if (WriterOf(system_) && g_entityMaker) entity_ = g_entityMaker(system_);
}

TexMan::~TexMan() {
  // Nothing is released once the draw environment over this system has gone.
  if (entity_ && WriterOf(system_)) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), entity_);
}

bool TexMan::Create(TLHG::HGSystem* system) {
  // A second call succeeds and keeps the existing manager with its first system, even when another
  // system is passed.
  if (instance_) return true;
  void* block = TLAllocate(sizeof(TexMan), alignof(TexMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) TexMan(system);
  return true;
}

void TexMan::Destroy() { DeleteMan(instance_); }

bool CreateTexMan() {
  if (!TexMan::Create(DrawSystem())) return false;
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  const tl_uint32 entity = TexMan::GetInstance()->GetEntityHandle();
  // The slot is set only for a real entity, so a names-only manager leaves slot 0 as it was.
  if (env && entity) env->SetSlot(0, entity);
  return true;
}

static void ReleaseInvalidTexture(TexMan* man);

void DestroyTexMan() {
  TexMan* man = TexMan::GetInstance();
  if (!man) return;
  // Must run while the manager still exists: releasing the capsule needs its table and its name
  // commands.
  ReleaseInvalidTexture(man);
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  // Slot 0 is released only while it still holds this manager's entity, so an entity someone else
  // put there stays. The handle has to be read before Destroy() deletes the manager.
  if (env && man->GetEntityHandle() && env->GetSlot(0) == man->GetEntityHandle()) env->ReleaseSlot(0);
  TexMan::Destroy();
}

void TexMan::SendRegister(tl_uint32 entity, const tl_wchar* name) {
  // entity_ is the manager's own entity, which receives the command; entity is the texture entity
  // being registered under the name.
  TexManEntity::WriteRegister(WriterOf(system_), entity_, name, entity);
}

void TexMan::SendUnregister(const tl_wchar* name) { TexManEntity::WriteUnregister(WriterOf(system_), entity_, name); }

TexHdlResCap* TexMan::FindTexture(const tl_wchar* name) const {
  return static_cast<TexHdlResCap*>(table_.Find(name));
}

// The new capsule has no entity and no owner yet. Callers look the name up first, so a name is not
// inserted twice, and must then add a hold or a reference themselves, because Remove() is reached
// only when a count drops from 1.
TexHdlResCap* TexMan::NewCapsule(const tl_wchar* name) {
  void* block = TLAllocate(sizeof(TexHdlResCap), alignof(TexHdlResCap), ResGetHeap());
  if (!block) return nullptr;
  return static_cast<TexHdlResCap*>(table_.Insert(new (block) TexHdlResCap(), name));
}

void TexMan::Remove(TexHdlResCap* capsule) {
  // The name is unregistered before the delete because the command reads it from the capsule.
  // Entity 0, as in a names-only manager, skips both commands.
  if (capsule->entity_) {
    SendUnregister(capsule->GetName());
    if (TLHG::HGCommandWriter* w = WriterOf(system_)) TLHG::HGCommandWriter::ReleaseEntity(w, capsule->entity_);
  }
  // Taken out of the table before it is deleted, so that no lookup can reach a dead capsule.
  table_.Remove(capsule);
  TLDelete(capsule);
}

TexHdlResCap* TexMan::HoldTexture(const tl_wchar* name) {
  if (!name) return nullptr;
  // A known name costs one hold and no command, whether or not a pack has already provided its
  // texture.
  if (TexHdlResCap* found = FindTexture(name)) {
    found->AddHold();
    return found;
  }
  TexHdlResCap* capsule = NewCapsule(name);
  if (!capsule) return nullptr;
  capsule->AddHold();
  if (WriterOf(system_)) {
    ZarnEntityFactory factory(system_);
    capsule->entity_ = factory.CreateTextureNone();
    if (!capsule->entity_) TL_PANIC("TexMan: no entity handle for a held texture");
  }
  if (!capsule->owner_) capsule->owner_ = TexHdlResCap::NoPack();
  SendRegister(capsule->entity_, capsule->GetName());
  return capsule;
}

void TexMan::UnholdTexture(TexHdlResCap* capsule) {
  if (!capsule) return;
  // DropHold() answers the count before the drop, so 1 means this was the last hold. With two
  // holds it answers 2 and the capsule stays; with a provider still counted it stays even after
  // the last hold.
  const tl_int32 before = capsule->DropHold();
  if (before == 1 && capsule->GetRefCount() <= 0) Remove(capsule);
}

// Takes over the caller's reference to the entity: a new capsule keeps it until Remove() releases
// it, and for a known name it is released here. After the call use the capsule's GetEntity(),
// which may differ from the handle passed in.
TexHdlResCap* TexMan::GetTexHdlResCap(const tl_wchar* name, tl_uint32 entity) {
  if (!name) return nullptr;
  if (TexHdlResCap* found = FindTexture(name)) {
    // No provider but at least one holder means the entity under this name shows the invalid
    // texture. Since the name keeps its entity, the offered one could not reach the holders, so
    // this stops instead.
    if (found->GetRefCount() <= 0 && found->GetHoldCount() > 0) {
      TL_PANIC("TexMan: an entity registered under a name held without texture");
    }
    // The name keeps its entity; the one offered goes.
    if (entity && WriterOf(system_)) TLHG::HGCommandWriter::ReleaseEntity(system_->GetWriter(), entity);
    found->AddRef();
    return found;
  }
  TexHdlResCap* capsule = NewCapsule(name);
  if (!capsule) return nullptr;
  capsule->AddRef();
  capsule->entity_ = entity;
  if (!capsule->owner_) capsule->owner_ = TexHdlResCap::NoPack();
  SendRegister(entity, capsule->GetName());
  return capsule;
}

void TexMan::ReleaseTexHdlResCap(TpfResCap* owner, TexHdlResCap* capsule) {
  if (!capsule) return;
  // The owner is cleared even when other providers remain, so the capsule does not keep a pointer
  // to a pack that is being destroyed.
  if (capsule->owner_ == owner) capsule->owner_ = nullptr;
  // DropRef() answers the count before the drop; any value but 1 means other providers remain or
  // there was none to drop.
  if (capsule->DropRef() != 1) return;
  if (capsule->GetHoldCount() <= 0) {
    Remove(capsule);
    return;
  }
  // Still held: the entity shows the invalid texture again.
  if (TLHG::HGCommandWriter* w = WriterOf(system_); w && capsule->entity_) {
    w->BeginPacket(kZarnCmdTextureClear, capsule->entity_);
    w->EndPacket();
  }
  // Only bits 29..31 survive, so the capsule now reads as 1 x 1 with 0 levels and no cube bit.
  capsule->description_ &= 0xE0000000u;
  capsule->bytes_ = 0;
}

namespace {

// The builder's current texture (2D or cube), built; the texture and its kind, or null
// with the reason.
TLGR::TLTextureBase* BuildPackTexture(TLGR::TLTextureBuilder_TPF* builder, TLGR::TLDrawDevice* device, bool* cube,
                                      const char** fault) {
  // Type 0 is built as a 2D texture and type 2 as a cube; any other type is refused before the
  // device is touched.
  const tl_int32 type = builder->GetTextureType();
  *cube = type == 2;
  if (type != 0 && type != 2) {
    *fault = "neither a 2D nor a cube texture";
    return nullptr;
  }
  // The caller passes a null device when its system has no live writer, so in a names-only manager
  // every pack texture ends here.
  if (!device) {
    *fault = "no draw device";
    return nullptr;
  }
  if (!builder->Build(device)) {
    *fault = "the build failed";
    return nullptr;
  }
  TLGR::TLTextureBase* texture = nullptr;
  if (*cube) {
    TLGR::TLTextureCube* t = TLGR::TLTextureCube::Create(device, nullptr);
    // A texture whose build fails gives back its creation reference at once, and the null then
    // leads to the common fault below.
    if (t && !t->Build(builder)) {
      t->ReleaseReference();
      t = nullptr;
    }
    texture = t;
  } else {
    TLGR::TLTexture2D* t = TLGR::TLTexture2D::Create(device, nullptr);
    if (t && !t->Build(builder)) {
      t->ReleaseReference();
      t = nullptr;
    }
    texture = t;
  }
  if (!texture) *fault = "the texture could not be made";
  // The result carries its creation reference, which the caller must hand on or release.
  return texture;
}

}  // namespace

// There are three outcomes. A name that already has a provider gains a reference and this pack's
// image is not built. A name that is only held gets the image put into its existing entity. An
// unknown name gets a new capsule, a new entity and a registration.
TexHdlResCap* TexMan::LoadTpfTexture(tl_uint32 index, TLGR::TLTextureBuilder_TPF* builder, TpfResCap* owner) {
  if (!builder) return nullptr;
  // An index past the end leaves the builder on its current texture, which is then the one loaded.
  if (index < builder->GetTextureCount()) builder->SetIndex(index);
  const char* narrow = builder->GetTextureName();
  if (!narrow) {
    TLTrace("TexMan: texture %u of a pack has no name; not loaded\n", index);
    return nullptr;
  }
  tl_size length = 0;
  while (narrow[length]) ++length;
  tl_wchar* name = ResDecodeNarrow(narrow, length, ResGetHeap());
  if (!name) return nullptr;
  TexHdlResCap* found = FindTexture(name);
  // The remaining case, no provider but some holds, is the one that goes on to fill the existing
  // capsule.
  if (found && (found->GetRefCount() > 0 || found->GetHoldCount() <= 0)) {
    found->AddRef();
    TLDeallocate(name);
    return found;
  }
  TexHdlResCap* capsule = found ? found : NewCapsule(name);
  // The decoded name belongs to this function and is freed on each path, here only after
  // NewCapsule() has used it. The trace below therefore prints the narrow name.
  TLDeallocate(name);
  if (!capsule) return nullptr;
  bool cube = false;
  const char* fault = nullptr;
  TLGR::TLTextureBase* texture =
      BuildPackTexture(builder, WriterOf(system_) ? system_->GetDrawDevice() : nullptr, &cube, &fault);
  if (!texture) {
    TLTrace("TexMan: \"%s\" stays on the invalid texture (%s)\n", narrow, fault);
  } else {
    // The old description is passed as the bits to keep, so bits 29..31 outlast a change of
    // texture.
    capsule->description_ = PackDescription(capsule->description_, texture->GetWidth(), texture->GetHeight(),
                                            texture->GetLevelCount(), cube);
    capsule->bytes_ = texture->GetMemorySize();
  }
  // Counted even when no texture could be built, because the pack stores the capsule and will
  // release it once in its destructor.
  capsule->AddRef();
  // The name was registered when it was first held, so no second registration is sent and the
  // holders' entity handle stays valid.
  if (found) {
    // Held: the entity that shows the invalid texture takes the new one, with the
    // creation reference.
    if (TLHG::HGCommandWriter* w = WriterOf(system_); w && texture && capsule->entity_) {
      w->BeginPacket(kZarnCmdTextureSet, capsule->entity_);
      w->PutAddress(texture);
      w->EndPacket();
    } else if (texture) {
      // With no packet to carry it, the creation reference has to be dropped here.
      texture->ReleaseReference();
    }
    return capsule;
  }
  if (WriterOf(system_)) {
    ZarnEntityFactory factory(system_);
    if (!texture) {
      capsule->entity_ = factory.CreateTextureNone();
    } else if (cube) {
      // The cast relies on BuildPackTexture() having made a TLTextureCube exactly when it set
      // cube.
      capsule->entity_ = factory.CreateTextureCube(static_cast<TLGR::TLTextureCube*>(texture));
    } else {
      capsule->entity_ = factory.CreateTexture2D(static_cast<TLGR::TLTexture2D*>(texture));
    }
    if (!capsule->entity_) TL_PANIC("TexMan: no entity handle for a pack texture");
  }
  // The creation reference ends here, after the entity has been made from the texture; in the held
  // case above it travels with the packet instead.
  if (texture) texture->ReleaseReference();
  if (!capsule->owner_) capsule->owner_ = owner ? owner : TexHdlResCap::NoPack();
  SendRegister(capsule->entity_, capsule->GetName());
  return capsule;
}

namespace {
tl_uint32 g_invalidTexture = 0;
TexHdlResCap* g_invalidCapsule = nullptr;
}  // namespace

// The boot sequence's registration goes with the manager.
static void ReleaseInvalidTexture(TexMan* man) {
  // The null owner matches no pack, so only the reference count matters. If someone still holds
  // the name, the capsule outlives this call, but it is no longer used as the fallback.
  if (g_invalidCapsule) man->ReleaseTexHdlResCap(nullptr, g_invalidCapsule);
  g_invalidCapsule = nullptr;
  g_invalidTexture = 0;
  ZarnTextureEntity::SetFallbackHandle(0);
}

tl_uint32 SetUpInvalidTexture() {
  TexMan* man = TexMan::GetInstance();
  if (!man || !WriterOf(man->GetSystem())) return 0;
  TexHdlResCap* black = man->FindTexture(u"SYSTEX_BLACK");
  // Without the black texture both sources are 0 and the invalid texture is still created.
  const tl_uint32 source = black ? black->GetEntity() : 0;
  ZarnEntityFactory factory(man->GetSystem());
  const tl_uint32 handle = factory.CreateInvalidTexture(source, source);
  // A repeated set-up must drop the earlier registration first. Otherwise the name would keep its
  // old entity and GetTexHdlResCap() would release the new handle. This also resets the fallback
  // to 0, so the new fallback is set afterwards.
  if (g_invalidCapsule) ReleaseInvalidTexture(man);
  g_invalidCapsule = man->GetTexHdlResCap(u"SYSTEX_INVALID", handle);
  ZarnTextureEntity::SetFallbackHandle(handle);
  g_invalidTexture = handle;
  return handle;
}

void UpdateInvalidTexture(tl_float32 elapsed) {
  TexMan* man = TexMan::GetInstance();
  TLHG::HGCommandWriter* w = man ? WriterOf(man->GetSystem()) : nullptr;
  // Does nothing until SetUpInvalidTexture() has made a handle, and again after the draw
  // environment has gone.
  if (!w || !g_invalidTexture) return;
  w->BeginPacket(kZarnCmdInvalidTextureTime, g_invalidTexture);
  w->PutF32(elapsed);
  w->EndPacket();
}

// ---------------------------------------------------------------------------------------
// Texture packs

TpfResCap::~TpfResCap() {
  // A pack that outlives the texture manager skips the releases and only frees its array. Entries
  // can be null where a texture had no name or no capsule could be made.
  TexMan* man = TexMan::GetInstance();
  for (tl_uint32 i = 0; i < count_; ++i) {
    if (textures_[i] && man) man->ReleaseTexHdlResCap(this, textures_[i]);
  }
  if (textures_) TLDeallocateToHeap(textures_, ResGetHeap());
}

bool TpfMan::Create() {
  if (instance_) return true;
  void* block = TLAllocate(sizeof(TpfMan), alignof(TpfMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) TpfMan();
  instance_->table_.Init(1021, ResGetHeap(), ResGetHeap());
  return true;
}

void TpfMan::Destroy() { DeleteMan(instance_); }

// The lambda fills a new capsule only. A pack first loaded without a texture manager therefore
// stays empty under its name, and loading that name again while it is cached does not build it.
TpfResCap* TpfMan::LoadTpf(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return ResLoad<TpfResCap>(table_, name, [&](TpfResCap* capsule) {
    TLGR::TLTextureBuilder_TPF builder;
    TexMan* man = TexMan::GetInstance();
    if (!man) return;
    if (!builder.SetData(bytes, size)) {
      TLTrace("TpfMan: the pack is not a readable texture pack; it provides no textures\n");
      return;
    }
    const tl_uint32 count = builder.GetTextureCount();
    if (count == 0) return;
    capsule->textures_ = static_cast<TexHdlResCap**>(
        TLAllocate(sizeof(TexHdlResCap*) * count, alignof(TexHdlResCap*), ResGetHeap()));
    if (!capsule->textures_) return;
    // The array is nulled and its count set before the first load, so the capsule never exposes an
    // unset entry.
    for (tl_uint32 i = 0; i < count; ++i) capsule->textures_[i] = nullptr;
    capsule->count_ = count;
    // Failed textures keep their null place, so an index here is the same as the index in the
    // pack.
    for (tl_uint32 i = 0; i < count; ++i) capsule->textures_[i] = man->LoadTpfTexture(i, &builder, capsule);
  });
}

TpfResCap* TpfMan::FindTpf(const tl_wchar* name) const { return static_cast<TpfResCap*>(table_.Find(name)); }

void TpfMan::ReleaseTpf(TpfResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

// ---------------------------------------------------------------------------------------
// Shader programs

namespace {

template <class Shader, class Seed>
tl_uint32 MakeShaderEntity(TLHG::HGSystem* system, const void* byteCode, bool vertex) {
  // Without a live writer there is no device, and the entity stays 0. The vertex flag only selects
  // the name in the trace, so it must agree with the Shader type.
  TLGR::TLDrawDevice* device = ResLiveWriter(system) ? system->GetDrawDevice() : nullptr;
  if (!device || !device->GetFactory() || !byteCode) return 0;
  Shader* shader = nullptr;
  if constexpr (std::is_same_v<Shader, TLGR::TLVertexShader>) {
    shader = device->GetFactory()->CreateVertexShader(device);
  } else {
    shader = device->GetFactory()->CreatePixelShader(device);
  }
  (void)vertex;
  if (!shader) return 0;
  if (!shader->CreateFromByteCode(byteCode)) {
    TLTrace("%s: the byte code was refused; no entity\n", vertex ? "VpoMan" : "FpoMan");
    shader->ReleaseReference();
    return 0;
  }
  // The handle is allocated only after the byte code is accepted, so a refused shader uses none
  // up.
  const tl_uint32 handle = system->GetEntityManager()->AllocHandle();
  // The shader starts with its creation reference, this makes two, and the release after
  // CreateSeed leaves one for the seed.
  shader->AddReference();  // the seed's own
  system->GetWriter()->CreateSeed<Seed>(handle, shader);
  shader->ReleaseReference();  // the creation reference
  return handle;
}

void ReleaseEntity(TLHG::HGSystem* system, tl_uint32 entity) {
  if (TLHG::HGCommandWriter* w = ResLiveWriter(system); w && entity) TLHG::HGCommandWriter::ReleaseEntity(w, entity);
}

}  // namespace

// The capsule uses its own copy of the system pointer, so it can release its entity without its
// manager. Entity 0 or a system that is no longer live records nothing.
VpoResCap::~VpoResCap() { ReleaseEntity(system_, entity_); }
FpoResCap::~FpoResCap() { ReleaseEntity(system_, entity_); }

// The system may be null; programs loaded then still get capsules, each with entity 0.
bool VpoMan::Create(TLHG::HGSystem* system) {
  if (instance_) return true;
  void* block = TLAllocate(sizeof(VpoMan), alignof(VpoMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) VpoMan(system);
  instance_->table_.Init(509, ResGetHeap(), ResGetHeap());
  return true;
}

void VpoMan::Destroy() { DeleteMan(instance_); }

VpoResCap* VpoMan::LoadVpo(const tl_wchar* name, const void* byteCode) {
  return ResLoad<VpoResCap>(table_, name, [&](VpoResCap* capsule) {
    // Set before the entity is made, because the destructor needs this system to release it.
    capsule->system_ = system_;
    capsule->entity_ =
        MakeShaderEntity<TLGR::TLVertexShader, TLHG::HGVertexShaderEntitySeed_TLVertexShader>(system_, byteCode, true);
  });
}

VpoResCap* VpoMan::FindVpo(const tl_wchar* name) const { return static_cast<VpoResCap*>(table_.Find(name)); }

void VpoMan::ReleaseVpo(VpoResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

bool FpoMan::Create(TLHG::HGSystem* system) {
  if (instance_) return true;
  void* block = TLAllocate(sizeof(FpoMan), alignof(FpoMan), ResGetHeap());
  if (!block) return false;
  instance_ = new (block) FpoMan(system);
  instance_->table_.Init(509, ResGetHeap(), ResGetHeap());
  return true;
}

void FpoMan::Destroy() { DeleteMan(instance_); }

FpoResCap* FpoMan::LoadFpo(const tl_wchar* name, const void* byteCode) {
  // As with vertex programs, a name already in the table gives its existing capsule and the byte
  // code passed in is not looked at.
  return ResLoad<FpoResCap>(table_, name, [&](FpoResCap* capsule) {
    capsule->system_ = system_;
    capsule->entity_ = MakeShaderEntity<TLGR::TLPixelShader, TLHG::HGFragmentShaderEntitySeed_TLPixelShader>(
        system_, byteCode, false);
  });
}

FpoResCap* FpoMan::FindFpo(const tl_wchar* name) const { return static_cast<FpoResCap*>(table_.Find(name)); }

void FpoMan::ReleaseFpo(FpoResCap* capsule) {
  if (capsule) ResRelease(table_, capsule);
}

// The draw environment's system is read at this moment and kept. Called before that environment
// exists, the manager holds a null system, and calling again does not replace it.
bool CreateVpoMan() { return VpoMan::Create(DrawSystem()); }
bool CreateFpoMan() { return FpoMan::Create(DrawSystem()); }

}  // namespace NS_ZARN
