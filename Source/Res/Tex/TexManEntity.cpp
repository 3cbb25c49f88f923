/*
 * Carries texture names from one command stream into a name table that holds texture entities. The
 * static writers record a packet; on replay ExecuteGameCommand checks the code, reads the fields
 * in the order they were written, and calls Register or Unregister. Each entry counts its
 * registrations and keeps the entity found by the first one, so the entity has to be live by the
 * time its register packet runs.
 */
#include "Source/Res/Tex/TexManEntity.h"

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Draw/ZarnTextureEntity.h"
#include "Source/Res/Tex/TexMan.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(TexEntResCap, "TexEntResCap");
TL_RUNTIME_BASE_CLASS(TexEntResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(TexManEntity, "TexManEntity");
TL_RUNTIME_BASE_CLASS(TexManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(TexManEntitySeed, "TexManEntitySeed");
TL_RUNTIME_BASE_CLASS(TexManEntitySeed, TLHG::HGEntitySeed);

namespace {

// Counts the terminator, so the longest name that can be read has 511 units.
constexpr tl_uint32 kMaxName = 512;

void PutName(TLHG::HGCommandWriter* writer, const tl_wchar* name) {
  // The terminator is written before the loop ends, because ReadName stops only there; an empty
  // name is a single zero unit.
  for (const tl_wchar* p = name;; ++p) {
    writer->PutU16(*p);
    if (!*p) break;
  }
}

}  // namespace

TexEntResCap::~TexEntResCap() {
  ZarnTextureEntity* entity = entity_;
  // Cleared before the release, so nothing reached from Release can find the old pointer here.
  entity_ = nullptr;
  if (entity) entity->Release();
}

TexManEntity::TexManEntity(TLHG::HGSystem* owner, tl_uint32 handle) : HGEntity(owner, handle) {
  table_.Init(kBuckets, TLGetDefaultHeap(), ResGetHeap());
}

TexManEntity::~TexManEntity() {
  table_.ForEach([this](ResCap* capsule) {
    table_.Remove(capsule);
    TLDelete(capsule);
  });
}

bool TexManEntity::ReadName(TLHG::HGCommandReader* reader, tl_wchar* out, tl_uint32 capacity) {
  for (tl_uint32 i = 0; i < capacity; ++i) {
    // Checked for each unit, since the length is unknown until the zero is met.
    if (!reader->Fits(2, 2)) return false;
    out[i] = reader->ReadU16();
    if (out[i] == 0) return true;
  }
  return false;
}

bool TexManEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  // Foreign codes are turned away before the reader is touched. From here on the result is true
  // even for malformed packets: the command was recognised, only its effect is dropped.
  if (code != kTexManCmdRegister && code != kTexManCmdUnregister) return false;
  tl_uint32 handle = 0;
  if (code == kTexManCmdRegister) {
    if (!reader->Fits(4, 4)) {
      TLTrace("TexManEntity: command 0x%04x without its texture handle; ignored", code);
      return true;
    }
    handle = reader->ReadU32();
  }
  tl_wchar name[kMaxName];
  if (!ReadName(reader, name, kMaxName)) {
    TLTrace("TexManEntity: command 0x%04x with a name past its packet; ignored", code);
    return true;
  }
  if (code == kTexManCmdRegister) {
    Register(handle, name);
  } else {
    Unregister(name);
  }
  return true;
}

void TexManEntity::Register(tl_uint32 handle, const tl_wchar* name) {
  void* block = TLAllocate(sizeof(TexEntResCap), alignof(TexEntResCap), ResGetHeap());
  if (!block) return;
  TexEntResCap* fresh = ::new (block) TexEntResCap();
  TexEntResCap* entry = static_cast<TexEntResCap*>(table_.Insert(fresh, name));
  if (!entry) return;
  entry->AddRef();
  // A known name only gains a count, and the new handle is ignored.
  if (entry != fresh) return;
  // The entry holds a reference of its own, given back when it dies.
  TLHG::HGEntity* live = GetOwner()->GetEntityManager()->FindLiveEntity(handle);
  // A dead handle and an entity of another class both end as null here; the entry stays and still
  // counts registrations.
  entry->entity_ = dynamic_cast<ZarnTextureEntity*>(live);
  if (entry->entity_) {
    entry->entity_->AddReference();
  } else {
    TLTrace("TexManEntity: %ls registered without a texture entity (handle 0x%08x)", name, handle);
  }
}

void TexManEntity::Unregister(const tl_wchar* name) {
  if (ResCap* entry = table_.Find(name)) ResRelease(table_, entry);
}

void TexManEntity::WriteRegister(TLHG::HGCommandWriter* writer, tl_uint32 target, const tl_wchar* name,
                                 tl_uint32 textureHandle) {
  if (!writer || !target || !name) return;
  writer->BeginPacket(kTexManCmdRegister, target);
  // The handle goes before the name, as the reader expects: "ab" makes 4 + 6 = 10 bytes of
  // payload.
  writer->PutU32(textureHandle);
  PutName(writer, name);
  writer->EndPacket();
}

void TexManEntity::WriteUnregister(TLHG::HGCommandWriter* writer, tl_uint32 target, const tl_wchar* name) {
  if (!writer || !target || !name) return;
  writer->BeginPacket(kTexManCmdUnregister, target);
  PutName(writer, name);
  writer->EndPacket();
}

tl_uint32 TexManEntity::Make(TLHG::HGSystem* system) { return CreateTexMan(system); }

tl_uint32 CreateTexMan(TLHG::HGSystem* system) { return RecordGameSeed<TexManEntitySeed>(system); }

TLHG::HGEntity* TexManEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<TexManEntity>(system, handle);
}

}  // namespace NS_ZARN
