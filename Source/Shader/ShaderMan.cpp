/*
 * Keeps the game thread's slot tables of programs, constants, contexts, declarations and shader
 * sets, and mirrors three of them (sets, constants, contexts) to a graphics-thread entity through
 * recorded commands. Building a set copies the handles found in the tables at that moment, so
 * contexts, declarations and programs must be in place before the sets that name them.
 * ShaderManEntity executes the packets into pointer tables of the same sizes, and a different
 * handle for a filled slot is sent only after the old entry's release. Create publishes the single
 * manager; Delete unpublishes it before destroying it.
 */
#include "Source/Shader/ShaderMan.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Graphics/TLGPUResource.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Shader/MtdParam.h"
#include "Source/Draw/DrawEnvMan.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/Draw/ZarnEntityFactory.h"
#include "Source/Shader/ShaderConstantEntity.h"
#include "Source/Shader/ZarnShaderSet.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(ShaderResCap, "ShaderResCap");
TL_RUNTIME_BASE_CLASS(ShaderResCap, ResCap);
TL_IMPLEMENT_RUNTIME_CLASS(ShaderManEntity, "ShaderManEntity");
TL_RUNTIME_BASE_CLASS(ShaderManEntity, TLHG::HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(ShaderManEntitySeed, "ShaderManEntitySeed");
TL_RUNTIME_BASE_CLASS(ShaderManEntitySeed, TLHG::HGEntitySeed);

namespace {

// Set by Create and cleared by Delete before the destructor runs, so GetInstance and
// RefreshPerFrame cannot reach a half-destroyed manager.
ShaderMan* g_shaderMan = nullptr;
constexpr tl_int32 kDrawEnvShaderManSlot = 1;
constexpr tl_uint32 kMaxDeclarationElements = 64;

// The limit is exclusive and must not be 0, because the trace prints limit - 1. With limit 49, 48
// passes and 49 is refused.
bool InRange(const char* what, tl_uint32 value, tl_uint32 limit) {
  if (value < limit) return true;
  TLTrace("ShaderMan: %s %u outside 0..%u; ignored", what, value, limit - 1);
  return false;
}

// Payload order is handle, then slot; ShaderManEntity::ExecuteGameCommand reads them back in that
// order. A release packet carries the slot alone, so the two helpers are not interchangeable.
void SlotCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_uint32 code, tl_uint32 handle, tl_uint32 slot) {
  writer->BeginPacket(code, entity);
  writer->PutU32(handle);
  writer->PutU32(slot);
  writer->EndPacket();
}

void ReleaseCommand(TLHG::HGCommandWriter* writer, tl_uint32 entity, tl_uint32 code, tl_uint32 slot) {
  writer->BeginPacket(code, entity);
  writer->PutU32(slot);
  writer->EndPacket();
}

}  // namespace

// Unlisted codes up to 47 count as 4 bytes. A code above 47 adds nothing, so the elements after it
// keep the offset it had.
tl_uint32 ShaderVertexTypeSize(tl_uint32 type) {
  switch (type) {
    case 1: case 5: case 8: case 11: case 14: case 22: case 24: case 26: case 28: case 46:
      return 8;
    case 2:
      return 12;
    case 3: case 6: case 9: case 12: case 15:
      return 16;
    default:
      return type <= 47 ? 4 : 0;
  }
}

// Offsets come from summing element sizes per stream, not from the elements' own offset field, so
// elements must be listed in memory order without gaps. For example, position type 2, normal type
// 2 and colour type 4, all in stream 0, give offsets 0, 12 and 24 and stride 28.
StreamLayout ComputeStreamLayout(const VertexElementDesc* elements, tl_uint32 count) {
  StreamLayout layout = {};
  tl_uint32 running[4] = {};
  for (tl_uint32 i = 0; i < count; ++i) {
    const VertexElementDesc& e = elements[i];
    if (!InRange("vertex element stream", e.stream, 4)) continue;
    const tl_uint8 stream = static_cast<tl_uint8>(e.stream);
    // Taken before the element's size is added, so it is where the element starts. Offsets and
    // strides are stored in 8 bits, which holds at most 255 bytes per stream.
    const tl_uint8 offset = static_cast<tl_uint8>(running[e.stream]);
    switch (e.usage) {
      case 0:
        layout.positionStream = stream;
        layout.positionOffset = offset;
        break;
      case 3:
        layout.normalStream = stream;
        layout.normalOffset = offset;
        break;
      case 10:
        layout.colourStream = stream;
        layout.colourOffset = offset;
        break;
      // Other usages have no field in the layout, but their size must still be added below or
      // everything after them in the stream would shift.
      default:
        break;
    }
    running[e.stream] += ShaderVertexTypeSize(e.type);
  }
  for (tl_uint32 s = 0; s < 4; ++s) layout.stride[s] = static_cast<tl_uint8>(running[s]);
  return layout;
}

// A repeated call returns the existing manager and ignores its argument. When memory runs out
// nothing is published and the result is null.
ShaderMan* ShaderMan::Create(TLHG::HGSystem* system) {
  if (g_shaderMan) return g_shaderMan;
  void* block = TLAllocate(sizeof(ShaderMan), alignof(ShaderMan), TLGetDefaultHeap());
  if (!block) {
    TLTrace("ShaderMan: no memory for the manager");
    return nullptr;
  }
  g_shaderMan = ::new (block) ShaderMan(system);
  // Materials read from here on take their shader sets from this manager's name table.
  MtdParam::SetShaderSource(g_shaderMan);
  // A missing draw environment is only traced: the manager still works, but its entity cannot be
  // reached through the slot.
  if (DrawEnvMan* env = DrawEnvMan::GetInstance()) {
    // The slot holds a reference of its own, given back by its release.
    HGCommandWriter::AddRefEntity(g_shaderMan->Writer(), g_shaderMan->entity_);
    env->SetSlot(kDrawEnvShaderManSlot, g_shaderMan->entity_);
  } else {
    TLTrace("ShaderMan: no draw environment; its entity is not in slot 1");
  }
  return g_shaderMan;
}

void ShaderMan::Delete() {
  ShaderMan* man = g_shaderMan;
  if (!man) return;
  DrawEnvMan* env = DrawEnvMan::GetInstance();
  if (env && env->GetSlot(kDrawEnvShaderManSlot) != 0) env->ReleaseSlot(kDrawEnvShaderManSlot);
  g_shaderMan = nullptr;
  // Cleared only while it still points at this manager, so a source installed by someone else in
  // the meantime is kept.
  if (MtdParam::GetShaderSource() == man) MtdParam::SetShaderSource(nullptr);
  TLDelete(man);
}

ShaderMan* ShaderMan::GetInstance() { return g_shaderMan; }

ShaderMan::ShaderMan(TLHG::HGSystem* system) : system_(system) {
  // Records the creation of the graphics-thread twin first; later slot commands are addressed to
  // this handle.
  entity_ = CreateShaderMan(system_);
  names_.Init(kShaderManNameBuckets, TLGetDefaultHeap(), ResGetHeap());
}

TLHG::HGCommandWriter* ShaderMan::Writer() const { return system_->GetWriter(); }

// The slot releases are addressed to the manager's own entity, so that entity has to be released
// after them.
ShaderMan::~ShaderMan() {
  TLHG::HGCommandWriter* w = Writer();
  if (!w) {
    // The graphics system has gone with every entity: only the game-side holds remain.
    for (tl_uint32 i = 0; i < kShaderManFragmentPrograms; ++i) ReleaseFragmentProgram(i);
    for (tl_uint32 i = 0; i < kShaderManVertexPrograms; ++i) ReleaseVertexProgram(i);
    names_.ForEach([this](ResCap* c) {
      names_.Remove(c);
      TLDelete(c);
    });
    names_.FreeBuckets();
    return;
  }
  for (tl_uint32 i = 0; i < kShaderManShaderSets; ++i) {
    if (sets_[i]) ReleaseCommand(w, entity_, kCmdShaderManReleaseShaderSet, i);
  }
  for (tl_uint32 i = 0; i < kShaderManContexts; ++i) {
    if (contexts_[i]) ReleaseCommand(w, entity_, kCmdShaderManReleaseContext, i);
  }
  for (tl_uint32 i = 0; i < kShaderManDeclarations; ++i) {
    // Declarations have no table in ShaderManEntity, so they are released directly by handle
    // instead of through a slot command.
    if (declarations_[i]) HGCommandWriter::ReleaseEntity(w, declarations_[i]);
  }
  for (tl_uint32 i = 0; i < kShaderManConstants; ++i) {
    if (constants_[i]) ReleaseCommand(w, entity_, kCmdShaderManReleaseConstant, i);
  }
  for (tl_uint32 i = 0; i < kShaderManFragmentPrograms; ++i) ReleaseFragmentProgram(i);
  for (tl_uint32 i = 0; i < kShaderManVertexPrograms; ++i) ReleaseVertexProgram(i);
  HGCommandWriter::ReleaseEntity(w, entity_);
  // The names still registered go with the manager.
  names_.ForEach([this](ResCap* c) {
    // Unlinked before deletion so the table never points at a freed capsule. Capsules go here
    // whatever number of registrations they have collected.
    names_.Remove(c);
    TLDelete(c);
  });
  names_.FreeBuckets();
}

void ShaderMan::RegisterShaderName(const tl_wchar* name, tl_uint32 base) {
  if (!ResLoad<ShaderResCap>(names_, name, [base](ShaderResCap* c) { c->base = base; })) {
    TLTrace("ShaderMan: the shader name could not be registered (base %u)", base);
  }
}

ShaderResCap* ShaderMan::FindShaderName(const tl_wchar* name) const {
  return name ? static_cast<ShaderResCap*>(names_.Find(name)) : nullptr;
}

// A result of 0 cannot be told apart from a name registered with base 0, so real bases should be
// nonzero.
tl_uint32 ShaderMan::FindShaderBase(const tl_wchar* name) const {
  const ShaderResCap* c = FindShaderName(name);
  return c ? c->base : 0;
}

void ShaderMan::SetVertexProgram(tl_uint32 index, ShaderProgramCap* capsule) {
  if (!InRange("vertex program", index, kShaderManVertexPrograms)) {
    // The caller has already handed its reference over, so a refused index must give it back here
    // or the capsule would leak.
    if (capsule) capsule->ReleaseProgramReference();
    return;
  }
  // Drops the slot's old reference before storing the new one. Setting the same capsule again
  // works because the caller brings a second reference: two become one.
  ReleaseVertexProgram(index);
  vertexPrograms_[index] = capsule;
}

void ShaderMan::SetFragmentProgram(tl_uint32 index, ShaderProgramCap* capsule) {
  if (!InRange("fragment program", index, kShaderManFragmentPrograms)) {
    if (capsule) capsule->ReleaseProgramReference();
    return;
  }
  ReleaseFragmentProgram(index);
  fragmentPrograms_[index] = capsule;
}

void ShaderMan::ReleaseVertexProgram(tl_uint32 index) {
  if (!InRange("vertex program", index, kShaderManVertexPrograms)) return;
  ShaderProgramCap* c = vertexPrograms_[index];
  // The slot is emptied before the reference goes, since giving it back may delete the capsule.
  // Releasing an empty slot does nothing.
  vertexPrograms_[index] = nullptr;
  if (c) c->ReleaseProgramReference();
}

void ShaderMan::ReleaseFragmentProgram(tl_uint32 index) {
  if (!InRange("fragment program", index, kShaderManFragmentPrograms)) return;
  ShaderProgramCap* c = fragmentPrograms_[index];
  fragmentPrograms_[index] = nullptr;
  if (c) c->ReleaseProgramReference();
}

void ShaderMan::CreateVertexDeclaration(tl_uint32 slot, const VertexElementDesc* elements, tl_uint32 count) {
  if (!InRange("vertex-declaration slot", slot, kShaderManDeclarations)) return;
  if (count > kMaxDeclarationElements) {
    TLTrace("ShaderMan: %u elements for declaration slot %u; at most 64 are taken", count, slot);
    // The cap matches the fixed array of converted elements below; elements past the 64th are
    // dropped from the layout as well.
    count = kMaxDeclarationElements;
  }
  // Stored before the device is asked, so the layout is available even when no declaration object
  // can be made. In that case the slot keeps its earlier handle.
  layouts_[slot] = ComputeStreamLayout(elements, count);
  TLGR::TLDrawDevice* device = system_->GetDrawDevice();
  TLGR::TLVertexDeclaration* declaration =
      device ? device->GetFactory()->CreateVertexDeclaration(device) : nullptr;
  if (!declaration) {
    TLTrace("ShaderMan: no vertex declaration object for slot %u", slot);
    return;
  }
  TLGR::TLVertexElement converted[kMaxDeclarationElements];
  for (tl_uint32 i = 0; i < count; ++i) {
    converted[i] = {elements[i].stream, elements[i].offset, elements[i].type, elements[i].usage,
                    elements[i].usageIndex};
  }
  if (!declaration->Create(converted, count)) {
    TLTrace("ShaderMan: the device refused the vertex declaration of slot %u", slot);
  }
  // Shader sets copy declaration handles when they are built, so sets recorded earlier still name
  // the old handle after this slot is replaced.
  if (declarations_[slot]) HGCommandWriter::ReleaseEntity(Writer(), declarations_[slot]);
  const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
  void* seed = HGCommandWriter::TryAllocCreateSeed(Writer(), handle, sizeof(TLHG::HGVertexDeclarationEntitySeed), 8);
  if (seed) {
    declaration->AddReference();  // the seed's, handed to the entity
    ::new (seed) TLHG::HGVertexDeclarationEntitySeed(declaration);
  } else {
    TLTrace("ShaderMan: no room for the declaration seed of slot %u", slot);
  }
  declarations_[slot] = handle;
  // Drops the local reference; the one added for the seed keeps the object alive until the entity
  // takes it.
  declaration->ReleaseReference();
}

// The reference points into the table, so recreating the slot's declaration changes what it shows.
// A slot out of range yields an all-zero layout.
const StreamLayout& ShaderMan::GetStreamLayout(tl_uint32 slot) const {
  static const StreamLayout kNone = {};
  return InRange("vertex-declaration slot", slot, kShaderManDeclarations) ? layouts_[slot] : kNone;
}

tl_uint32 ShaderMan::FindVertexDeclaration(tl_uint32 handle) const {
  if (!handle) return 0;
  // Counts down with an unsigned index: the test sees 49 first and the body runs with 48 down to
  // 0. Slot 0 as a result looks the same as not found.
  for (tl_uint32 i = kShaderManDeclarations; i-- > 0;) {
    if (declarations_[i] == handle) return i;
  }
  return 0;
}

// Fills a seed on the stack first and touches the slot only once it is complete. Returns the new
// handle, or 0 when a slot number is out of range or the seed has no room.
tl_uint32 ShaderMan::BuildAndRecordSet(tl_uint32 setIndex, tl_uint32 contextSlot, const ShaderPassDesc* passes,
                                       tl_uint32 count, bool copyDefaults) {
  if (!InRange("shader-set slot", setIndex, kShaderManShaderSets)) return 0;
  if (!InRange("context slot", contextSlot, kShaderManContexts)) return 0;
  ZarnShaderSet_WithMultiStreamEdgeEntitySeed seed(contexts_[contextSlot]);
  for (tl_uint32 i = 0; i < count; ++i) {
    const ShaderPassDesc& d = passes[i];
    // Stops at the first number out of range, so one trace appears per bad pass. Only that pass is
    // skipped; the others still go into the set.
    if (!InRange("pass", d.pass, TLHG::kHGShaderPasses) ||
        !InRange("vertex-declaration slot", d.declarationSlot, kShaderManDeclarations) ||
        !InRange("edge vertex-declaration slot", d.edgeDeclarationSlot, kShaderManDeclarations) ||
        !InRange("vertex program", d.vertexProgram, kShaderManVertexPrograms) ||
        !InRange("fragment program", d.fragmentProgram, kShaderManFragmentPrograms)) {
      continue;
    }
    const ShaderProgramCap* vp = vertexPrograms_[d.vertexProgram];
    if (!vp && !missingTraced_[d.vertexProgram]) {
      // Said once per slot: the sets that name it draw those stages without a program.
      missingTraced_[d.vertexProgram] = 1;
      TLTrace("ShaderMan: vertex program %u is not loaded; the stages that name it have no vertex shader",
              d.vertexProgram);
    }
    const ShaderProgramCap* fp = fragmentPrograms_[d.fragmentProgram];
    // A program not loaded yet goes in as handle 0, and loading it later does not update this set;
    // the set has to be built again.
    seed.SetPass(d.pass, declarations_[d.declarationSlot], vp ? vp->GetShaderEntityHandle() : 0,
                 fp ? fp->GetShaderEntityHandle() : 0, d.parameter);
    seed.SetEdgeVertexDeclaration(d.pass, declarations_[d.edgeDeclarationSlot]);
  }
  if (copyDefaults) {
    const tl_uint32 kFrom[2] = {0, 4};
    for (tl_uint32 k = 0; k < 2; ++k) {
      // Pass 30 falls back to pass 0 and pass 31 to pass 4. A pass the caller gave a declaration
      // keeps it, and the edge declaration is checked on its own.
      const tl_uint32 to = 30 + k, from = kFrom[k];
      if (!seed.GetVertexDeclaration(to)) {
        seed.SetPass(to, seed.GetVertexDeclaration(from), seed.GetVertexShader(from), seed.GetFragmentShader(from),
                     seed.GetParameter(from));
      }
      if (!seed.GetEdgeVertexDeclaration(to)) seed.SetEdgeVertexDeclaration(to, seed.GetEdgeVertexDeclaration(from));
    }
  }
  // The entity overwrites its pointer on a set command without releasing the old one, so the
  // release must be recorded first. Clearing the slot also leaves it empty if the seed allocation
  // fails.
  if (sets_[setIndex]) {
    ReleaseCommand(Writer(), entity_, kCmdShaderManReleaseShaderSet, setIndex);
    sets_[setIndex] = 0;
  }
  const tl_uint32 handle = system_->GetEntityManager()->AllocHandle();
  void* slot = HGCommandWriter::TryAllocCreateSeed(Writer(), handle, sizeof seed, 8);
  if (!slot) {
    TLTrace("ShaderMan: no room for the seed of shader set %u", setIndex);
    return 0;
  }
  ::new (slot) ZarnShaderSet_WithMultiStreamEdgeEntitySeed(seed);
  sets_[setIndex] = handle;
  // Recorded after the creation seed, because the entity looks the handle up among live entities
  // when it executes this command.
  SlotCommand(Writer(), entity_, kCmdShaderManSetShaderSet, handle, setIndex);
  return handle;
}

void ShaderMan::CreateShaderSet(tl_uint32 setIndex, tl_uint32 contextSlot, const ShaderPassDesc* passes,
                                tl_uint32 count) {
  BuildAndRecordSet(setIndex, contextSlot, passes, count, true);
}

// Reads exactly two passes; the array bound in the signature is not enforced, so the caller must
// supply both. Context 7 must be set beforehand.
void ShaderMan::CreateVelocityShaderSet(tl_uint32 setIndex, const ShaderPassDesc passes[2]) {
  BuildAndRecordSet(setIndex, 7, passes, 2, false);
}

tl_uint32 ShaderMan::GetShaderSet(tl_uint32 index) const {
  return InRange("shader-set slot", index, kShaderManShaderSets) ? sets_[index] : 0;
}

tl_uint32 ShaderMan::UseShaderSet(tl_uint32 index) {
  if (!InRange("shader-set slot", index, kShaderManShaderSets)) return 0;
  // The mark is set even when the slot is empty, and it keeps ReleaseShaderSetIfNotInUse from
  // releasing the slot from then on.
  used_[index] = 1;
  return sets_[index];
}

bool ShaderMan::ReleaseShaderSetIfNotInUse(tl_uint32 index) {
  if (!InRange("shader-set slot", index, kShaderManShaderSets)) return false;
  if (used_[index]) return false;
  if (sets_[index]) ReleaseCommand(Writer(), entity_, kCmdShaderManReleaseShaderSet, index);
  sets_[index] = 0;
  used_[index] = 0;
  return true;
}

void ShaderMan::SetContext(tl_uint32 slot, tl_uint32 handle, bool refresh) {
  if (!InRange("context slot", slot, kShaderManContexts)) return;
  // Sending the same handle again skips the release, which would otherwise drop the very entity
  // the next command stores. This makes it possible to change just the refresh flag.
  if (contexts_[slot] && contexts_[slot] != handle) ReleaseCommand(Writer(), entity_, kCmdShaderManReleaseContext, slot);
  contexts_[slot] = handle;
  SlotCommand(Writer(), entity_, kCmdShaderManSetContext, handle, slot);
  contextRefresh_[slot] = refresh ? 1 : 0;
}

void ShaderMan::SetConstant(tl_uint32 slot, tl_uint32 handle, bool refresh) {
  if (!InRange("constant slot", slot, kShaderManConstants)) return;
  if (constants_[slot] && constants_[slot] != handle) {
    ReleaseCommand(Writer(), entity_, kCmdShaderManReleaseConstant, slot);
  }
  constants_[slot] = handle;
  SlotCommand(Writer(), entity_, kCmdShaderManSetConstant, handle, slot);
  constantRefresh_[slot] = refresh ? 1 : 0;
}

void ShaderMan::RefreshPerFrame() {
  if (g_shaderMan) g_shaderMan->RecordRefresh();
}

void ShaderMan::RecordRefresh() {
  ++refreshes_;
  TLHG::HGCommandWriter* w = Writer();
  for (tl_uint32 i = 0; i < kShaderManConstants; ++i) {
    // These packets go to the constant block itself, not to the manager's entity, so they need no
    // slot number.
    if (constants_[i] && constantRefresh_[i]) WriteConstantFrameReset(w, constants_[i]);
  }
  for (tl_uint32 i = 0; i < kShaderManContexts; ++i) {
    if (contexts_[i] && contextRefresh_[i]) {
      // The packet has no payload; its code alone tells the context that a new frame has begun.
      w->BeginPacket(kCmdShaderContextFrame, contexts_[i]);
      w->EndPacket();
    }
  }
}

// Picks table and limit from the code, with set commands falling through to share the release
// case's choice. Returns false only for codes it does not know.
bool ShaderManEntity::ExecuteGameCommand(tl_uint32 code, TLHG::HGCommandReader* reader) {
  TLHG::HGEntity** table = nullptr;
  tl_uint32 limit = 0;
  bool set = false;
  switch (code) {
    case kCmdShaderManSetShaderSet: set = true; [[fallthrough]];
    case kCmdShaderManReleaseShaderSet:
      table = sets_;
      limit = kShaderManShaderSets;
      break;
    case kCmdShaderManSetConstant: set = true; [[fallthrough]];
    case kCmdShaderManReleaseConstant:
      table = constants_;
      limit = kShaderManConstants;
      break;
    case kCmdShaderManSetContext: set = true; [[fallthrough]];
    case kCmdShaderManReleaseContext:
      table = contexts_;
      limit = kShaderManContexts;
      break;
    default:
      return false;
  }
  // Both words are read before the range check, so a refused slot still consumes its payload.
  const tl_uint32 handle = set ? reader->ReadU32() : 0;
  const tl_uint32 slot = reader->ReadU32();
  if (slot >= limit) {
    TLTrace("ShaderManEntity: slot %u outside 0..%u; command 0x%04x ignored", slot, limit - 1, code);
    return true;
  }
  if (set) {
    // Replaces the pointer without releasing the previous one; the game side sends the release
    // beforehand.
    table[slot] = GetOwner()->GetEntityManager()->FindLiveEntity(handle);
    return true;
  }
  TLHG::HGEntity* held = table[slot];
  table[slot] = nullptr;
  if (held) held->Release();
  return true;
}

TLHG::HGEntity* ShaderManEntity::GetShaderSet(tl_uint32 index) {
  if (index >= kShaderManShaderSets || !sets_[index]) return nullptr;
  // Done on every fetch, so an edge mode switched on by an earlier user does not carry over. A
  // caller wanting edge declarations must switch them on after this call.
  if (ZarnShaderSetEntity* s = TLHG::HGRememberedCast<ZarnShaderSetEntity>(sets_[index])) s->SetMultiStreamEdge(0);
  return sets_[index];
}

TLHG::HGEntity* ShaderManEntitySeed::CreateEntity(TLHG::HGSystem* system, tl_uint32 handle) {
  return MakeEntity<ShaderManEntity>(system, handle);
}

tl_uint32 CreateShaderMan(TLHG::HGSystem* system) { return RecordGameSeed<ShaderManEntitySeed>(system); }

}  // namespace NS_ZARN
