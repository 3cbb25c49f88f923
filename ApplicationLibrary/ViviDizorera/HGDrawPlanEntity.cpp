/*
 * Keeps a draw plan as a list of command objects and runs it on request. Packets come in through
 * ExecuteCommand: an append is decoded by its code, and Append builds the matching object or
 * Begin/End pair on the system's entity heap; a run request takes a scratch block and lets
 * HGDrawPlanExecutant start the parser. The parser is given the plan's handle, not a pointer, and
 * the objects are read back through GetPlan. The list owns its objects, so creation, ClearPlan and
 * the list's storage must all use the same heap.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"

#include <type_traits>

#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanContainerEntity, "HGDrawPlanContainerEntity");
TL_RUNTIME_BASE_CLASS(HGDrawPlanContainerEntity, HGEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanEntity, "HGDrawPlanEntity");
TL_RUNTIME_BASE_CLASS(HGDrawPlanEntity, HGDrawPlanContainerEntity);
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanExecutant, "HGDrawPlanExecutant");
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanContainerEntitySeed, "HGDrawPlanContainerEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawPlanContainerEntitySeed, HGEntitySeed);
// The two seeds get a runtime constructor, the entities do not: HGDrawPlanEntity needs an owner
// and a handle, so it is made through its seed's CreateEntity.
TL_RUNTIME_CONSTRUCTOR(HGDrawPlanContainerEntitySeed, "HGDrawPlanContainerEntitySeed");
TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanEntitySeed, "HGDrawPlanEntitySeed");
TL_RUNTIME_BASE_CLASS(HGDrawPlanEntitySeed, HGDrawPlanContainerEntitySeed);
TL_RUNTIME_CONSTRUCTOR(HGDrawPlanEntitySeed, "HGDrawPlanEntitySeed");

namespace {

// A command object from the heap, operands 0; null when the heap has no room.
template <class T>
T* NewDrawPlanObject(TLKR::TLAllocator* heap) {
  void* block = TLAllocate(sizeof(T), alignof(T), heap);
  // The object is constructed in the block just taken, so it must later go back to this same heap
  // through TLDeleteToHeap.
  return block ? ::new (block) T() : nullptr;
}

}  // namespace

bool HGDrawPlanContainerEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  if (code == kHGCmdSetDisabled) {
    // The byte is kept as sent and stays until another packet of this kind changes it. The
    // commands themselves are untouched, so writing 0 brings the container back as it was.
    m_isDisabled = reader->ReadU8();
    return true;
  }
  return HGEntity::ExecuteCommand(code, reader);
}

// The list is tied to the owner's entity heap here; ClearPlan asks for that heap again through
// GetOwner when it hands the objects back.
HGDrawPlanEntity::HGDrawPlanEntity(HGSystem* owner, tl_uint32 handle)
    : HGDrawPlanContainerEntity(owner, handle), list_(HGGetEntityHeap(owner)) {}

// ClearPlan is virtual, but a call from a destructor runs this class's version, even when the
// object was of a derived class.
HGDrawPlanEntity::~HGDrawPlanEntity() { ClearPlan(); }

bool HGDrawPlanEntity::ExecuteCommand(tl_uint32 code, HGCommandReader* reader) {
  // True means the packet was recognised, not that it had an effect: it is also returned when an
  // append was dropped or a run got no scratch block.
  switch (code) {
    case kHGCmdExecuteDrawPlan:
      ExecuteNow(reader->ReadU32());
      return true;
    case kHGCmdClearDrawPlan:
      ClearPlan();
      return true;
    case kHGCmdAppendDrawPlan:
      DecodeDrawPlanCommand(reader);
      return true;
    default:
      return HGDrawPlanContainerEntity::ExecuteCommand(code, reader);
  }
}

// The null past the end is what tells the plan walk that this container is finished, so the list
// itself must never hold a null entry.
HGDrawPlan* HGDrawPlanEntity::GetPlan(tl_uint32 index) { return index < list_.size() ? list_[index] : nullptr; }

void HGDrawPlanEntity::ClearPlan() {
  TLKR::TLAllocator* heap = HGGetEntityHeap(GetOwner());
  // The objects go first, while the list still holds the pointers to them; clear() drops only the
  // pointers.
  for (HGDrawPlan* object : list_) TLDeleteToHeap(object, heap);
  list_.clear();
  // The storage goes back with the old vector; the new one is empty on the same heap.
  TLUT::TLVector<HGDrawPlan*> empty(heap);
  list_.swap(empty);
}

void HGDrawPlanEntity::ExecuteNow(tl_uint32 scratchSize) {
  HGSystem* system = GetOwner();
  TLKR::TLAllocator* heap = HGGetEntityHeap(system);
  // The parser rounds its arena position up to 16 as well, so its first node begins exactly at the
  // start of this block.
  void* block = TLAllocate(scratchSize, 16, heap);
  if (!block) return;
  tl_uint8* base = static_cast<tl_uint8*>(block);
  // The arena starts unused: the position is the block's start and the limit is one past its last
  // byte, so a scratchSize of 4096 leaves 4096 bytes to carve.
  HGScratchArena arena{base, scratchSize, base, base + scratchSize};
  HGDrawPlanExecutant executant(system, system->GetDrawDevice(), GetHandle(), &arena);
  executant.Execute();
  TLDeallocateToHeap(block, heap);
}

// End is void for a command that appends a single object. The list takes ownership only when every
// step has succeeded; otherwise the objects are deleted here and the list is as it was before the
// call.
template <class Begin, class End>
void HGDrawPlanEntity::Append(HGCommandReader* reader, tl_uint32 code) {
  TLKR::TLAllocator* heap = HGGetEntityHeap(GetOwner());
  Begin* begin = NewDrawPlanObject<Begin>(heap);
  HGDrawPlan* end = nullptr;
  // Set only for a shortage of memory. A payload that Read refuses also drops the command, but
  // without the trace below.
  bool missing = begin == nullptr;
  // The void case must be cut out at compile time: NewDrawPlanObject<void> would need
  // sizeof(void), which does not compile.
  if constexpr (!std::is_void_v<End>) {
    end = NewDrawPlanObject<End>(heap);
    missing = missing || end == nullptr;
  }
  bool appended = false;
  // Only the Begin object reads the payload; the End takes nothing from the packet.
  if (!missing && begin->Read(reader)) {
    // A list that cannot grow keeps what it had: the command is dropped whole.
    appended = TLKR::TLAllocationTransaction::Run([&] { list_.push_back(begin); });
    if (appended && end) {
      appended = TLKR::TLAllocationTransaction::Run([&] { list_.push_back(end); });
      // A Begin left without its End would make the parser take the commands that follow as the
      // contents of its block, so the Begin comes out again.
      if (!appended) list_.pop_back();
    }
    if (!appended) missing = true;
  }
  if (!appended) {
    TLDeleteToHeap(begin, heap);
    TLDeleteToHeap(end, heap);
    if (missing) TLTrace("HG: draw-plan command %08x dropped: the heap has no room for it", code);
    return;
  }
  // The low 16 bits name the command family and the high 16 bits its type, so code 0x00030002 is
  // traced as Id[2] Type[3].
  TLTracePrint(false, "Add_DrawPlan> Id[%d] Type[%d]\n", static_cast<tl_int32>(code & 0xFFFFu),
               static_cast<tl_int32>(code >> 16));
}

void HGDrawPlanEntity::DecodeDrawPlanCommand(HGCommandReader* reader) {
  // The code comes before the payload in the packet, so it has to be read before Append lets the
  // object read the rest. Whether Begins and Ends match up is not checked here; the parser closes
  // blocks that are still open when the walk runs out.
  const tl_uint32 code = reader->ReadU32();
  switch (code) {
    case kHGDrawPlanBegin | kHGDrawPlanDrawPlan:
      return Append<HGDrawPlan_BeginDrawPlan, void>(reader, code);
    case kHGDrawPlanBegin | kHGDrawPlanTargetSurface:
      return Append<HGDrawPlan_BeginTargetSurface, void>(reader, code);
    case kHGDrawPlanBegin | kHGDrawPlanPredicatedTilingTargetSurface:
      return Append<HGDrawPlan_BeginPredicatedTilingTargetSurface, void>(reader, code);
    case kHGDrawPlanBegin | kHGDrawPlanTargetCamera:
      return Append<HGDrawPlan_BeginTargetCamera, void>(reader, code);
    case kHGDrawPlanBegin | kHGDrawPlanTargetScene:
      return Append<HGDrawPlan_BeginTargetScene, void>(reader, code);
    case kHGDrawPlanEnd | kHGDrawPlanDrawPlan:
      return Append<HGDrawPlan_EndDrawPlan, void>(reader, code);
    case kHGDrawPlanEnd | kHGDrawPlanTargetSurface:
      return Append<HGDrawPlan_EndTargetSurface, void>(reader, code);
    case kHGDrawPlanEnd | kHGDrawPlanPredicatedTilingTargetSurface:
      return Append<HGDrawPlan_EndPredicatedTilingTargetSurface, void>(reader, code);
    case kHGDrawPlanEnd | kHGDrawPlanTargetCamera:
      return Append<HGDrawPlan_EndTargetCamera, void>(reader, code);
    case kHGDrawPlanEnd | kHGDrawPlanTargetScene:
      return Append<HGDrawPlan_EndTargetScene, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanDrawPlan:
      return Append<HGDrawPlan_AddDrawPlan, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanTargetSurface:
      return Append<HGDrawPlan_AddTargetSurface, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanCullingCamera:
      return Append<HGDrawPlan_AddCullingCamera, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanLight:
      return Append<HGDrawPlan_AddLight, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanDrawContextFactory:
      return Append<HGDrawPlan_AddDrawContextFactory, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanCollectorFactory:
      return Append<HGDrawPlan_AddCollectorFactory, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanDrawStageMask:
      return Append<HGDrawPlan_AddDrawStageMask, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanDrawGroupMask:
      return Append<HGDrawPlan_AddDrawGroupMask, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanViewport:
      return Append<HGDrawPlan_AddViewport, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanViewportRect:
      return Append<HGDrawPlan_AddViewportRect, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanViewportZ:
      return Append<HGDrawPlan_AddViewportZ, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanSurfaceViewportRect:
      return Append<HGDrawPlan_AddSurfaceViewportRect, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanTextureViewportRect:
      return Append<HGDrawPlan_AddTextureViewportRect, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanScissorBox:
      return Append<HGDrawPlan_AddScissorBox, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanSurfaceScissorBox:
      return Append<HGDrawPlan_AddSurfaceScissorBox, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanTextureScissorBox:
      return Append<HGDrawPlan_AddTextureScissorBox, void>(reader, code);
    case kHGDrawPlanAdd | kHGDrawPlanSwapTexture:
      return Append<HGDrawPlan_AddSwapTexture, void>(reader, code);
    // From here on one recorded command stands for a whole block. Its Begin and End are appended
    // back to back, so no other recorded command can come between them.
    case kHGDrawPlanCreateRenderTarget:
      return Append<HGDrawPlan_BeginCreateRenderTarget, HGDrawPlan_EndCreateRenderTarget>(reader, code);
    case kHGDrawPlanDestroyRenderTarget:
      return Append<HGDrawPlan_BeginDestroyRenderTarget, HGDrawPlan_EndDestroyRenderTarget>(reader, code);
    case kHGDrawPlanFlushRenderTarget:
      return Append<HGDrawPlan_BeginFlushRenderTarget, HGDrawPlan_EndFlushRenderTarget>(reader, code);
    case kHGDrawPlanClearRenderTarget:
      return Append<HGDrawPlan_BeginClearRenderTarget, HGDrawPlan_EndClearRenderTarget>(reader, code);
    case kHGDrawPlanScreenShot:
      return Append<HGDrawPlan_BeginScreenShot, HGDrawPlan_EndScreenShot>(reader, code);
    case kHGDrawPlanFlushRenderTargetOwn:
      return Append<HGDrawPlan_BeginFlushRenderTarget_Own, HGDrawPlan_EndFlushRenderTarget_Own>(reader, code);
    case kHGDrawPlanStretchRect:
      return Append<HGDrawPlan_BeginStretchRect, HGDrawPlan_EndStretchRect>(reader, code);
    default:
      // Not a command a plan holds: nothing appended; the rest of the packet is skipped.
      return;
  }
}

HGDrawPlanExecutant::HGDrawPlanExecutant(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan,
                                         HGScratchArena* arena)
    : system_(system), device_(device), plan_(plan), arena_(arena) {}

// The result is 0 too when no plan run is installed in the system.
void HGDrawPlanExecutant::Execute() { result_ = HGDrawPlanParseDraw(system_, device_, plan_, arena_); }

HGEntity* HGDrawPlanEntitySeed::CreateEntity(HGSystem* system, tl_uint32 handle) {
  return MakeEntity<HGDrawPlanEntity>(system, handle);
}

}  // namespace TLHG
