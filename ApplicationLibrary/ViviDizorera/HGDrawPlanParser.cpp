/*
 * Turns a draw plan into device calls in one run. HGDrawPlanLex walks the plan and the plans it
 * includes as one flat stream of commands; MakeTree nests that stream into nodes, and FixTree
 * works out the state each node draws with. MakeSelector then gives the scene nodes their
 * selectors and collectors, the scenes offer their entities, and Draw goes down the tree.
 * ParseDraw drives these steps, and their order is fixed because each needs the results of the one
 * before. Nodes live in the scratch arena while their lists use the system heap, and nodes point
 * at the plan's own command objects, which must outlive the run.
 */
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanParser.h"

#include <new>

#include "ApplicationLibrary/ViviDizorera/HGCameraEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawContext.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntityCollector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawEntitySelector.h"
#include "ApplicationLibrary/ViviDizorera/HGDrawPlanEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGEntityManager.h"
#include "ApplicationLibrary/ViviDizorera/HGShaderEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSurfaceEntity.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Graphics/TLDrawDevice.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocationTransaction.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "Platform/Window/Win32Window.h"

namespace TLHG {

TL_IMPLEMENT_RUNTIME_CLASS(HGDrawPlanParser, "HGDrawPlanParser");

// Each node class has the same constructor, which only forwards to the one that inherits from the
// parent. What sets a class apart is its Draw, its DebugReport and the command its Begin stores.
#define HG_DRAW_PLAN_PARSER_CLASS(Name)          \
  TL_IMPLEMENT_RUNTIME_CLASS(Name, #Name);       \
  TL_RUNTIME_BASE_CLASS(Name, HGDrawPlanParser); \
  Name::Name(HGDrawPlanParser* parent, tl_uint32 kind) : HGDrawPlanParser(parent, kind) {}

HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_DrawPlan)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_TargetSurface)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_PredicatedTilingTargetSurface)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_TargetCamera)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_TargetScene)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_CreateRenderTarget)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_DestroyRenderTarget)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_FlushRenderTarget)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_ClearRenderTarget)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_ScreenShot)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_FlushRenderTarget_Own)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_StretchRect)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_BeginPushMarker)
HG_DRAW_PLAN_PARSER_CLASS(HGDrawPlanParser_BeginPopMarker)

#undef HG_DRAW_PLAN_PARSER_CLASS

namespace {

// Indexed by the high half of a command code.
const char* const kPlanTypeNames[4] = {"None = 0", "Begin", "End", "Add"};
// Indexed by the low half of a command code. The order has to follow the family numbers: entries
// 28 and 29 are the two marker families that NodeKindOfBegin tests by number.
const char* const kPlanFamilyNames[30] = {
    "",
    "DrawPlan",
    "TargetSurface",
    "PredicatedTilingTargetSurface",
    "TargetCamera",
    "TargetScene",
    "CreateRenderTarget",
    "DestroyRenderTarget",
    "FlushRenderTarget",
    "ClearRenderTarget",
    "ScreenShot",
    "CullingCamera",
    "Light",
    "DrawContextFactory",
    "CollectorFactory",
    "DrawStageMask",
    "DrawGroupMask",
    "Viewport",
    "ViewportRect",
    "ViewportZ",
    "SurfaceViewportRect",
    "TextureViewportRect",
    "ScissorBox",
    "SurfaceScissorBox",
    "TextureScissorBox",
    "SwapTexture",
    "FlushRenderTarget_Own",
    "StretchRect",
    "PushMarker",
    "PopMarker",
};
// Indexed by node kind with no range check, so it must stay in step with the kind constants of
// HGDrawPlanParser; a new kind needs a name here.
const char* const kNodeKindNames[15] = {
    "Root",
    "DrawPlan",
    "Surface",
    "PredicatedTilingSurface",
    "Camera",
    "Scene",
    "CreateRenderTarget",
    "DestroyRenderTarget",
    "FlushRenderTarget",
    "ClearRenderTarget",
    "ScreenShot",
    "FlushRenderTarget_Own",
    "StretchRect",
    "PushMarker",
    "PopMarker",
};

// Returns a pointer into the tail of one constant string instead of building a new one: for 6 it
// points 6 characters before the terminator. Negative counts give an empty string and large ones
// are cut to the string's length, so deep nesting only stops indenting.
const char* PlanDumpPad(tl_int32 spaces) {
  static const char kSpaces[] = "                                                                ";
  constexpr tl_int32 kMax = static_cast<tl_int32>(sizeof kSpaces - 1);
  if (spaces < 0) spaces = 0;
  if (spaces > kMax) spaces = kMax;
  return kSpaces + (kMax - spaces);
}

HGEntity* FindEntity(HGSystem* system, tl_uint32 handle) {
  // Handle 0 stands for no entity and never reaches the entity manager.
  return handle ? system->GetEntityManager()->FindLiveEntity(handle) : nullptr;
}
template <class E>
E* FindEntityAs(HGSystem* system, tl_uint32 handle) {
  return HGEntityCast<E>(FindEntity(system, handle));
}

// The node kind a Begin code opens; -1 for a code that opens none.
tl_int32 NodeKindOfBegin(tl_uint32 code) {
  // Only the low half is looked at, so an End code maps to the same kind as its Begin: 0x0001001C
  // and 0x0002001C both have family 28 and give kBeginPushMarker. IsEndOfBlock relies on this.
  switch (code & 0xFFFFu) {
    case kHGDrawPlanDrawPlan:
      return HGDrawPlanParser::kDrawPlan;
    case kHGDrawPlanTargetSurface:
      return HGDrawPlanParser::kTargetSurface;
    case kHGDrawPlanPredicatedTilingTargetSurface:
      return HGDrawPlanParser::kPredicatedTilingTargetSurface;
    case kHGDrawPlanTargetCamera:
      return HGDrawPlanParser::kTargetCamera;
    case kHGDrawPlanTargetScene:
      return HGDrawPlanParser::kTargetScene;
    case kHGDrawPlanCreateRenderTarget:
      return HGDrawPlanParser::kCreateRenderTarget;
    case kHGDrawPlanDestroyRenderTarget:
      return HGDrawPlanParser::kDestroyRenderTarget;
    case kHGDrawPlanFlushRenderTarget:
      return HGDrawPlanParser::kFlushRenderTarget;
    case kHGDrawPlanClearRenderTarget:
      return HGDrawPlanParser::kClearRenderTarget;
    case kHGDrawPlanScreenShot:
      return HGDrawPlanParser::kScreenShot;
    case kHGDrawPlanFlushRenderTargetOwn:
      return HGDrawPlanParser::kFlushRenderTargetOwn;
    case kHGDrawPlanStretchRect:
      return HGDrawPlanParser::kStretchRect;
    case 28:
      return HGDrawPlanParser::kBeginPushMarker;
    case 29:
      return HGDrawPlanParser::kBeginPopMarker;
    default:
      return -1;
  }
}

// Code 0 marks the end of the walk and counts as an End for every open block, so a plan that lacks
// some Ends still finishes. An End whose family opens no node is not an End here, and MakeTree
// steps over it.
bool IsEndOfBlock(tl_uint32 code) { return code == 0 || ((code >> 16) == 2 && NodeKindOfBegin(code) >= 0); }
bool IsBeginOfBlock(tl_uint32 code) { return (code >> 16) == 1 && NodeKindOfBegin(code) >= 0; }

RECT ToRect(const HGDrawPlanRect& r) { return RECT{r.left, r.top, r.right, r.bottom}; }
HGDrawPlanRect FromRect(const RECT& r) {
  return HGDrawPlanRect{static_cast<tl_int32>(r.left), static_cast<tl_int32>(r.top), static_cast<tl_int32>(r.right),
                        static_cast<tl_int32>(r.bottom)};
}

// The source rectangle clipped to a tile (the tile itself for a default source).
RECT ClipToTile(const HGDrawPlanRect* source, const HGDrawPlanRect& tile) {
  // The result is the overlap of the two: source (0,0)-(100,100) and tile (50,0)-(150,100) give
  // (50,0)-(100,100).
  if (!source) return ToRect(tile);
  return RECT{source->left > tile.left ? source->left : tile.left, source->top > tile.top ? source->top : tile.top,
              source->right < tile.right ? source->right : tile.right,
              source->bottom < tile.bottom ? source->bottom : tile.bottom};
}

// Depth flags of a tiled resolve.
tl_uint32 DepthResolveFlags(tl_uint32 resolveFlag) {
  // Drops the bits of 0x107 and then remaps bits 4 to 6: 0x00, 0x50 and 0x70 become 0x10, 0x60
  // becomes 0x30, and other values stay. For example 0x167 is first cut to 0x60 and comes out as
  // 0x30. Bits outside these two groups pass through.
  const tl_uint32 f = resolveFlag & ~0x107u;
  switch (f & 0x70u) {
    case 0x00:
    case 0x50:
    case 0x70:
      return (f & ~0x60u) | 0x10u;
    case 0x60:
      return (f & ~0x40u) | 0x30u;
    default:
      return f;
  }
}

// A scene's selector lives for one run; its block is kept for the next run's.
constexpr tl_size kSelectorAlignment = 128;
void DestroySelector(HGSystem* system, HGDrawEntitySelector* selector) {
  // The selector was built by placement new in a run block, so its destructor is called by hand,
  // and the block goes back with the same size and alignment it was taken with in MakeSelector.
  selector->~HGDrawEntitySelector();
  system->GiveRunBlock(selector, sizeof(HGDrawEntitySelector), kSelectorAlignment);
}

// The room a run's list takes at its first growth: nodes, walks and runs hold a few
// entries each, which then cost one block instead of one per entry.
constexpr tl_size kFirstListRoom = 4;

// Grows a vector inside an allocation transaction: false (traced) when the heap has no
// room, the vector as it was. A list's first growth asks for a few entries' room; when
// the heap cannot give that much, it grows by one entry as before.
template <class V, class T>
bool Append(V& vector, const T& value, const char* what) {
  // The outcome of the reserve is not tested, because the capacity check below shows it. With room
  // for 4, the first four entries need one allocation and the fifth goes through the transaction;
  // if the reserve failed, the capacity is still 0 and the first entry does so.
  if (vector.capacity() == 0) TLKR::TLAllocationTransaction::Run([&] { vector.reserve(kFirstListRoom); });
  if (vector.size() < vector.capacity()) {
    vector.push_back(value);  // within its room: nothing to allocate
    return true;
  }
  if (TLKR::TLAllocationTransaction::Run([&] { vector.push_back(value); })) return true;
  TLTrace("HG: plan run: no room for %s", what);
  return false;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// The walk

HGDrawPlanLex::HGDrawPlanLex(HGSystem* system, tl_uint32 plan)
    : system_(system), current_(HGDrawPlan_None::GetInstance()), stack_(system->GetHeap()) {
  // The dump request is a one-shot: it is copied and cleared at once, so only this walk prints its
  // commands.
  if (HGFrameProfile* profile = system->GetFrameProfile()) {
    dump_ = profile->oneShot[0];
    profile->oneShot[0] = 0;
  }
  Push(plan);
  // Steps onto the first command, since MakeTree looks at GetCurrent before it calls Next. When
  // the plan was not found, this leaves the None command current and the tree stays empty.
  Next();
}

HGDrawPlanLex::~HGDrawPlanLex() {}

void HGDrawPlanLex::Push(tl_uint32 plan) {
  HGDrawPlanContainerEntity* container = FindEntityAs<HGDrawPlanContainerEntity>(system_, plan);
  if (!container) {
    TLTrace("HG: plan walk: %08x names no draw plan; nothing included", plan);
    return;
  }
  // Checked before the push, so the stack can reach kHGDrawPlanMaxIncludeDepth + 1 entries: the
  // plan being run and that many includes inside it. The limit also stops a plan that includes
  // itself. A refused include is passed over and the walk goes on behind it.
  if (stack_.size() > kHGDrawPlanMaxIncludeDepth) {
    TLTrace("HG: plan walk: include of %08x refused: plans nest deeper than %u", plan, kHGDrawPlanMaxIncludeDepth);
    return;
  }
  Append(stack_, Entry{plan, container, 0}, "an include");
}

const HGDrawPlan* HGDrawPlanLex::Next() {
  while (!stack_.empty()) {
    // This reference points into stack_. The Push further down may move the stack's storage, so
    // top must not be used after it.
    Entry& top = stack_.back();
    // The index moves on before the command is looked at, so a plan that includes another resumes
    // behind the include once that one is finished. The disabled byte is read at each step, and a
    // disabled container is left just like one that has run out.
    const HGDrawPlan* command = top.container->IsDisabled() ? nullptr : top.container->GetPlan(top.next++);
    if (!command) {
      stack_.pop_back();
      if (dump_ && dumpDepth_ > 0) {
        --dumpDepth_;
        TLTracePrint(false, "%s<include end>\n", PlanDumpPad(dumpDepth_ * 2));
      }
      continue;
    }
    current_ = command;
    const tl_uint32 code = command->GetCode();
    const tl_uint32 type = code >> 16;
    if (dump_) {
      // An End steps out before it is printed and a Begin steps in after it, so both stand at the
      // same indent: a Begin at 0 spaces, the Adds inside at 2, their operands at 4, the End at 0
      // again.
      if (type == 2) --dumpDepth_;
      const tl_uint32 family = code & 0xFFFFu;
      TLTracePrint(false, "%s%s_%s\n", PlanDumpPad(dumpDepth_ * 2), type < 4 ? kPlanTypeNames[type] : "?",
                   family < 30 ? kPlanFamilyNames[family] : "?");
      command->Dump(dumpDepth_ * 2 + 2);
      if (type == 1) ++dumpDepth_;
    }
    // Includes are resolved here and never handed to the caller, so the parser sees the included
    // commands as if they stood in the including plan.
    if (code != (kHGDrawPlanAdd | kHGDrawPlanDrawPlan)) return command;

    const HGDrawPlan_AddDrawPlan* include = static_cast<const HGDrawPlan_AddDrawPlan*>(command);
    tl_uint32 plan = include->m_hDrawPlanEntity;
    // A non-zero include entity decides which plan is taken, with the command's plan handle and
    // argument passed to it. If the handle is not a live include source, the plan becomes 0 and
    // nothing is included; there is no fallback to the plan handle itself.
    if (include->m_hDrawPlanIncludeEntity != 0) {
      HGDrawPlanIncludeSource* source =
          HGEntityCast<HGDrawPlanIncludeSource>(FindEntity(system_, include->m_hDrawPlanIncludeEntity));
      plan = source ? source->ResolveDrawPlanInclude(include->m_hDrawPlanEntity, include->m_includeArgument) : 0;
    }
    if (plan != 0) {
      // Push may refuse the plan. Comparing the depth before and after makes sure the dump steps
      // in only for an include that really opened, as the matching "include end" step is tied to a
      // pop.
      const tl_uint32 before = GetDepth();
      Push(plan);
      if (dump_ && GetDepth() > before) {
        TLTracePrint(false, "%s<include %08x>\n", PlanDumpPad(dumpDepth_ * 2), plan);
        ++dumpDepth_;
      }
    }
  }
  // Once the stack is empty, further calls keep returning the None command. The nested MakeTree
  // loops count on that, as each of them calls Next once more while they unwind.
  current_ = HGDrawPlan_None::GetInstance();
  return current_;
}

// ---------------------------------------------------------------------------------------
// Nodes

HGDrawPlanParser::HGDrawPlanParser(HGSystem* system, TLGR::TLDrawDevice* device, HGDrawPlanLex* lex,
                                   HGScratchArena* arena)
    : m_system(system),
      m_device(device),
      m_lex(lex),
      m_arena(arena),
      m_kind(kRoot),
      m_parent(nullptr),
      m_children(system->GetHeap()),
      m_pendingAdds(system->GetHeap()),
      m_cullingCameraVector(system->GetHeap()),
      m_lightVector(system->GetHeap()) {}

// A child starts with its parent's targets, camera, scene and exist flags as they are when its
// Begin is met; Adds are not applied yet at that point. Depth surface, camera and scene are
// inherited only here, while FixTree passes on the colour surfaces, tiles, lists, masks, viewport
// and the rest later.
HGDrawPlanParser::HGDrawPlanParser(HGDrawPlanParser* parent, tl_uint32 kind)
    : m_system(parent->m_system),
      m_device(parent->m_device),
      m_lex(parent->m_lex),
      m_arena(parent->m_arena),
      m_kind(kind),
      m_parent(parent),
      m_children(parent->m_system->GetHeap()),
      m_pendingAdds(parent->m_system->GetHeap()),
      m_existFlags(parent->m_existFlags),
      m_hTargetDepthStencilSurfaceEntity(parent->m_hTargetDepthStencilSurfaceEntity),
      m_hTargetCameraEntity(parent->m_hTargetCameraEntity),
      m_hTargetSceneEntity(parent->m_hTargetSceneEntity),
      m_cullingCameraVector(parent->m_system->GetHeap()),
      m_lightVector(parent->m_system->GetHeap()) {
  for (tl_uint32 i = 0; i < 4; ++i) {
    m_hTargetRenderTargetSurfaceEntityArray[i] = parent->m_hTargetRenderTargetSurfaceEntityArray[i];
  }
}

// The destructors are needed although no node memory is freed, because the lists inside each node
// take their storage from the system heap.
HGDrawPlanParser::~HGDrawPlanParser() {
  // The children's memory is the arena's: only their destructors run.
  for (HGDrawPlanParser* child : m_children) child->~HGDrawPlanParser();
}

template <class Node>
HGDrawPlanParser* HGDrawPlanParser::Carve() {
  // Rounding up can carry the position past the end, so that is tested before the subtraction:
  // position 0x1009 becomes 0x1010, which is already beyond an end of 0x100C. When there is no
  // room, the cursor is left alone and a smaller node may still fit later.
  tl_uint8* at = HGAlignUp(m_arena->cursor, 16);
  if (at > m_arena->end || static_cast<tl_size>(m_arena->end - at) < sizeof(Node)) return nullptr;
  m_arena->cursor = at + sizeof(Node);
  // The kind passed here is only a placeholder 0; Begin writes the real kind right after.
  return ::new (at) Node(this, 0);
}

void HGDrawPlanParser::Begin(tl_uint32 kind) {
  HGDrawPlanParser* child = nullptr;
  switch (kind) {
    case kDrawPlan:
      child = Carve<HGDrawPlanParser_DrawPlan>();
      break;
    case kTargetSurface:
      child = Carve<HGDrawPlanParser_TargetSurface>();
      break;
    case kPredicatedTilingTargetSurface:
      child = Carve<HGDrawPlanParser_PredicatedTilingTargetSurface>();
      break;
    case kTargetCamera:
      child = Carve<HGDrawPlanParser_TargetCamera>();
      break;
    case kTargetScene:
      child = Carve<HGDrawPlanParser_TargetScene>();
      break;
    case kCreateRenderTarget:
      child = Carve<HGDrawPlanParser_CreateRenderTarget>();
      break;
    case kDestroyRenderTarget:
      child = Carve<HGDrawPlanParser_DestroyRenderTarget>();
      break;
    case kFlushRenderTarget:
      child = Carve<HGDrawPlanParser_FlushRenderTarget>();
      break;
    case kClearRenderTarget:
      child = Carve<HGDrawPlanParser_ClearRenderTarget>();
      break;
    case kScreenShot:
      child = Carve<HGDrawPlanParser_ScreenShot>();
      break;
    case kFlushRenderTargetOwn:
      child = Carve<HGDrawPlanParser_FlushRenderTarget_Own>();
      break;
    case kStretchRect:
      child = Carve<HGDrawPlanParser_StretchRect>();
      break;
    case kBeginPushMarker:
      child = Carve<HGDrawPlanParser_BeginPushMarker>();
      break;
    case kBeginPopMarker:
      child = Carve<HGDrawPlanParser_BeginPopMarker>();
      break;
    default:
      break;
  }
  // Leaving out the whole block, not just the node, keeps its commands from being taken as
  // belonging to this node.
  if (!child) {
    TLTrace("HG: plan run: the scratch area has no room for a %s node; its block is left out", kNodeKindNames[kind]);
    SkipBlock();
    return;
  }
  // The kind has to be set before Adopt, which chooses by it how to read the command.
  child->m_kind = kind;
  Adopt(child);
  if (!Append(m_children, child, "a parse node")) {
    // This child is in no list yet, so the parent's destructor would not reach it. Its arena bytes
    // are not given back.
    child->~HGDrawPlanParser();
    SkipBlock();
    return;
  }
  // Moves from the Begin to the first command of the block. The child's MakeTree then reads up to
  // its End and leaves that current, and the calling MakeTree steps past it, so each End is
  // consumed exactly once.
  m_lex->Next();
  child->MakeTree();
}

// What a child takes from the Begin command that opens it.
void HGDrawPlanParser::Adopt(HGDrawPlanParser* child) {
  // The current command must still be the Begin that opened this child, because the casts below go
  // by the child's kind alone. The node keeps pointers into the command object and copies no
  // rectangles.
  const HGDrawPlan* command = m_lex->GetCurrent();
  switch (child->m_kind) {
    case kTargetSurface: {
      const auto* c = static_cast<const HGDrawPlan_BeginTargetSurface*>(command);
      child->m_existFlags |= kExistSurface;
      child->m_hTargetRenderTargetSurfaceEntityArray[0] = c->m_hRenderTargetSurfaceEntity;
      child->m_hTargetDepthStencilSurfaceEntity = c->m_hDepthStencilSurfaceEntity;
      child->m_tilingRectNum = 0;
      child->m_tilingRectArray = nullptr;
      break;
    }
    case kPredicatedTilingTargetSurface: {
      const auto* c = static_cast<const HGDrawPlan_BeginPredicatedTilingTargetSurface*>(command);
      child->m_existFlags |= kExistSurface;
      child->m_hTargetRenderTargetSurfaceEntityArray[0] = c->m_hRenderTargetSurfaceEntity;
      child->m_hTargetDepthStencilSurfaceEntity = c->m_hDepthStencilSurfaceEntity;
      // A negative rectangle count becomes 0, since the cast to unsigned would otherwise turn -1
      // into a huge count.
      child->m_tilingRectNum = c->m_rectNum > 0 ? static_cast<tl_uint32>(c->m_rectNum) : 0;
      child->m_tilingRectArray = c->m_tilingRectArray;
      static_cast<HGDrawPlanParser_PredicatedTilingTargetSurface*>(child)->m_command = command;
      break;
    }
    case kTargetCamera:
      child->m_existFlags |= kExistCamera;
      child->m_hTargetCameraEntity = static_cast<const HGDrawPlan_BeginTargetCamera*>(command)->m_hCameraEntity;
      break;
    case kTargetScene:
      child->m_existFlags |= kExistScene;
      child->m_hTargetSceneEntity = static_cast<const HGDrawPlan_BeginTargetScene*>(command)->m_hSceneEntity;
      static_cast<HGDrawPlanParser_TargetScene*>(child)->m_command = command;
      break;
    case kCreateRenderTarget:
      static_cast<HGDrawPlanParser_CreateRenderTarget*>(child)->m_command = command;
      break;
    case kDestroyRenderTarget:
      static_cast<HGDrawPlanParser_DestroyRenderTarget*>(child)->m_command = command;
      break;
    case kFlushRenderTarget:
      static_cast<HGDrawPlanParser_FlushRenderTarget*>(child)->m_command = command;
      break;
    case kClearRenderTarget:
      static_cast<HGDrawPlanParser_ClearRenderTarget*>(child)->m_command = command;
      break;
    case kScreenShot:
      static_cast<HGDrawPlanParser_ScreenShot*>(child)->m_command = command;
      break;
    case kFlushRenderTargetOwn:
      static_cast<HGDrawPlanParser_FlushRenderTarget_Own*>(child)->m_command = command;
      break;
    case kStretchRect:
      static_cast<HGDrawPlanParser_StretchRect*>(child)->m_command = command;
      break;
    default:
      break;
  }
}

// Passes over a refused node's block: everything up to the End that would have closed
// it (Begins inside open blocks of their own), leaving that End current.
void HGDrawPlanParser::SkipBlock() {
  // Counts the blocks opened inside the refused one. With a camera block inside a refused surface
  // block, the camera's Begin makes it 1, its End makes it 0, and the next End is the surface's
  // own. Adds on the way are dropped with the block.
  tl_uint32 open = 0;
  for (;;) {
    const tl_uint32 code = m_lex->Next()->GetCode();
    if (code == 0) return;
    if (IsBeginOfBlock(code)) {
      ++open;
    } else if (IsEndOfBlock(code)) {
      if (open == 0) return;
      --open;
    }
  }
}

void HGDrawPlanParser::MakeTree() {
  for (;;) {
    const HGDrawPlan* command = m_lex->GetCurrent();
    const tl_uint32 code = command->GetCode();
    // Adds are only collected here. They work on inherited values, and those are not settled until
    // FixTree comes down from the parent.
    if ((code >> 16) == 3) {
      Append(m_pendingAdds, command, "an Add command");
    } else if (IsEndOfBlock(code)) {
      // The End stays current for the caller to step over. Its family is not compared with this
      // node's kind: the first End met at this level closes the node, and at the root it ends the
      // whole tree.
      return;
    } else if (IsBeginOfBlock(code)) {
      Begin(static_cast<tl_uint32>(NodeKindOfBegin(code)));
    }
    m_lex->Next();
  }
}

void HGDrawPlanParser::ApplyAdd(const HGDrawPlan* command) {
  switch (command->GetCode()) {
    case kHGDrawPlanAdd | kHGDrawPlanTargetSurface: {
      const auto* c = static_cast<const HGDrawPlan_AddTargetSurface*>(command);
      // Index 4 stands for the depth-stencil surface and 0 to 3 for the colour surfaces; higher
      // values are ignored. A new colour surface also drops the tile list, so later flushes that
      // inherit this state run once, untiled.
      if (c->m_renderTargetIndex == 4) {
        m_hTargetDepthStencilSurfaceEntity = c->m_hTargetSurfaceEntity;
      } else if (c->m_renderTargetIndex < 4) {
        m_hTargetRenderTargetSurfaceEntityArray[c->m_renderTargetIndex] = c->m_hTargetSurfaceEntity;
        m_tilingRectNum = 0;
        m_tilingRectArray = nullptr;
      }
      break;
    }
    case kHGDrawPlanAdd | kHGDrawPlanCullingCamera:
      // Cameras and lights add up: the parent's entries come first and duplicates are kept.
      Append(m_cullingCameraVector, static_cast<const HGDrawPlan_AddCullingCamera*>(command)->m_hCullingCameraEntity,
             "a culling camera");
      break;
    case kHGDrawPlanAdd | kHGDrawPlanLight:
      Append(m_lightVector, static_cast<const HGDrawPlan_AddLight*>(command)->m_hLightEntity, "a light");
      break;
    case kHGDrawPlanAdd | kHGDrawPlanDrawContextFactory:
      m_hDrawContextFactoryEntity =
          static_cast<const HGDrawPlan_AddDrawContextFactory*>(command)->m_hDrawContextFactoryEntity;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanCollectorFactory:
      m_hCollectorFactoryEntity = static_cast<const HGDrawPlan_AddCollectorFactory*>(command)->m_hCollectorFactory;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanDrawStageMask:
      // Stage and group masks can only narrow: an inherited 0xFF with Adds of 0x0F and 0x3C ends
      // as 0x0C. A nested block cannot switch on a bit that its parent has off.
      m_drawStageMask &= static_cast<const HGDrawPlan_AddDrawStageMask*>(command)->m_drawStageMask;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanDrawGroupMask:
      m_drawGroupMask &= static_cast<const HGDrawPlan_AddDrawGroupMask*>(command)->m_drawGroupMask;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanViewport:
      m_viewport = static_cast<const HGDrawPlan_AddViewport*>(command)->m_viewport;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanViewportRect:
      m_viewport.rect = static_cast<const HGDrawPlan_AddViewportRect*>(command)->m_viewportRect;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanViewportZ: {
      const auto* c = static_cast<const HGDrawPlan_AddViewportZ*>(command);
      m_viewport.minZ = c->m_viewportNearZ;
      m_viewport.maxZ = c->m_viewportFarZ;
      break;
    }
    case kHGDrawPlanAdd | kHGDrawPlanSurfaceViewportRect:
      if (auto* s = FindEntityAs<HGSurfaceEntity>(
              m_system, static_cast<const HGDrawPlan_AddSurfaceViewportRect*>(command)->m_hSurfaceEntity)) {
        // The call gets the present rectangle, not an empty one, so fields it leaves unwritten
        // keep their value. The same is done for the texture and for both scissor cases.
        RECT r = ToRect(m_viewport.rect);
        s->GetViewportRect(&r);
        m_viewport.rect = FromRect(r);
      }
      break;
    case kHGDrawPlanAdd | kHGDrawPlanTextureViewportRect:
      if (auto* t = FindEntityAs<HGTextureEntity>(
              m_system, static_cast<const HGDrawPlan_AddTextureViewportRect*>(command)->m_hTextureEntity)) {
        RECT r = ToRect(m_viewport.rect);
        t->GetViewportRect(&r);
        m_viewport.rect = FromRect(r);
      }
      break;
    case kHGDrawPlanAdd | kHGDrawPlanScissorBox:
      m_scissorBox = static_cast<const HGDrawPlan_AddScissorBox*>(command)->m_scissorBox;
      break;
    case kHGDrawPlanAdd | kHGDrawPlanSurfaceScissorBox:
      if (auto* s = FindEntityAs<HGSurfaceEntity>(
              m_system, static_cast<const HGDrawPlan_AddSurfaceScissorBox*>(command)->m_hSurfaceEntity)) {
        RECT r = ToRect(m_scissorBox);
        s->GetScissorBox(&r);
        m_scissorBox = FromRect(r);
      }
      break;
    case kHGDrawPlanAdd | kHGDrawPlanTextureScissorBox:
      if (auto* t = FindEntityAs<HGTextureEntity>(
              m_system, static_cast<const HGDrawPlan_AddTextureScissorBox*>(command)->m_hTextureEntity)) {
        RECT r = ToRect(m_scissorBox);
        t->GetScissorBox(&r);
        m_scissorBox = FromRect(r);
      }
      break;
    case kHGDrawPlanAdd | kHGDrawPlanSwapTexture:
      m_hSwapTextureEntity = static_cast<const HGDrawPlan_AddSwapTexture*>(command)->m_hTextureEntity;
      break;
    default:
      break;
  }
}

// Settles the state top-down: inherit from the parent, apply the node's own Adds, then visit the
// children in order. The Adds of a node are applied before its first child is visited, so a light
// added after a camera block still reaches that block. The parent must already be settled when
// this runs.
void HGDrawPlanParser::FixTree() {
  if (const HGDrawPlanParser* p = m_parent) {
    // Where the parent draws to a surface, its colour surfaces and tiles replace what the node
    // took at its Begin, so changes made by the parent's Adds or by earlier siblings arrive here.
    if (p->m_existFlags & kExistSurface) {
      for (tl_uint32 i = 0; i < 4; ++i) {
        m_hTargetRenderTargetSurfaceEntityArray[i] = p->m_hTargetRenderTargetSurfaceEntityArray[i];
      }
      m_tilingRectNum = p->m_tilingRectNum;
      m_tilingRectArray = p->m_tilingRectArray;
    }
    // The lists are rebuilt from the parent's and not extended, so the entries cannot double.
    m_cullingCameraVector.clear();
    m_lightVector.clear();
    for (tl_uint32 h : p->m_cullingCameraVector) Append(m_cullingCameraVector, h, "a culling camera");
    for (tl_uint32 h : p->m_lightVector) Append(m_lightVector, h, "a light");
    m_hDrawContextFactoryEntity = p->m_hDrawContextFactoryEntity;
    m_hCollectorFactoryEntity = p->m_hCollectorFactoryEntity;
    m_drawStageMask = p->m_drawStageMask;
    m_drawGroupMask = p->m_drawGroupMask;
    m_viewport = p->m_viewport;
    m_scissorBox = p->m_scissorBox;
    m_hSwapTextureEntity = p->m_hSwapTextureEntity;
  }
  for (const HGDrawPlan* add : m_pendingAdds) ApplyAdd(add);
  TLUT::TLVector<const HGDrawPlan*> empty(m_system->GetHeap());
  // Swapping with an empty list gives the storage back now and also means that the Adds take
  // effect only once.
  m_pendingAdds.swap(empty);

  for (HGDrawPlanParser* child : m_children) {
    child->FixTree();
    // Some state flows back out of a block and on to the next sibling. The context factory and the
    // swap texture always do, which is how an Add deep in the plan reaches the root, where
    // ParseDraw reads them. Masks, cameras, lights and the collector factory stay inside the
    // block.
    m_hDrawContextFactoryEntity = child->m_hDrawContextFactoryEntity;
    m_hSwapTextureEntity = child->m_hSwapTextureEntity;
    // Colour surfaces and tiles come back only when this node is inside a surface block, so a
    // target chosen in a nested block does not leak to a node that has none.
    if (m_existFlags & kExistSurface) {
      for (tl_uint32 i = 0; i < 4; ++i) {
        m_hTargetRenderTargetSurfaceEntityArray[i] = child->m_hTargetRenderTargetSurfaceEntityArray[i];
      }
      m_tilingRectNum = child->m_tilingRectNum;
      m_tilingRectArray = child->m_tilingRectArray;
    }
    // Viewport and scissor box come back only inside a camera block; outside one, the next sibling
    // starts again from this node's own values.
    if (m_existFlags & kExistCamera) {
      m_viewport = child->m_viewport;
      m_scissorBox = child->m_scissorBox;
    }
  }
}

void HGDrawPlanParser::MakeSelector(HGDrawPlanSelectorList* list, HGDrawEntityItemBuffer* items) {
  // Kinds other than a scene only pass the call on; HGDrawPlanParser_TargetScene overrides it to
  // do the work and then calls this for its children.
  for (HGDrawPlanParser* child : m_children) child->MakeSelector(list, items);
}

void HGDrawPlanParser::DrawChildren(HGDrawContext* context) {
  for (HGDrawPlanParser* child : m_children) child->Draw(context);
}

void HGDrawPlanParser::Draw(HGDrawContext* context) { DrawChildren(context); }

template <class Fn>
void HGDrawPlanParser::ForEachTile(Fn&& fn) const {
  // With fewer than two tiles the callback runs once with null, meaning no tile clipping. Three
  // tiles give three calls, and counts above kHGDrawPlanMaxTilingRects are cut to that limit.
  if (m_tilingRectNum < 2 || !m_tilingRectArray) {
    fn(static_cast<const HGDrawPlanRect*>(nullptr));
    return;
  }
  for (tl_uint32 i = 0; i < m_tilingRectNum && i < kHGDrawPlanMaxTilingRects; ++i) fn(&m_tilingRectArray[i]);
}

// ---------------------------------------------------------------------------------------
// Drawing by kind

void HGDrawPlanParser_DrawPlan::Draw(HGDrawContext* context) { DrawChildren(context); }

void HGDrawPlanParser_TargetSurface::Draw(HGDrawContext* context) {
  // The surfaces are set for the children and must be put back afterwards, so that the next
  // sibling does not draw into them.
  context->SetSurfaces(m_hTargetRenderTargetSurfaceEntityArray, m_hTargetDepthStencilSurfaceEntity);
  DrawChildren(context);
  context->RestoreSurfaces();
}

// The children are drawn once for the whole surface; only the resolves into the textures
// afterwards go rectangle by rectangle.
void HGDrawPlanParser_PredicatedTilingTargetSurface::Draw(HGDrawContext* context) {
  const auto* c = static_cast<const HGDrawPlan_BeginPredicatedTilingTargetSurface*>(m_command);
  context->SetSurfaces(m_hTargetRenderTargetSurfaceEntityArray, m_hTargetDepthStencilSurfaceEntity);
  // Bit 0 of the tiling flag asks for a clear, which has to come after the surfaces are set and
  // before any child draws.
  if (c->m_tilingFlag & 1u)
    m_device->ClearFloatColor(c->m_tilingClearColor, c->m_tilingClearZ, c->m_tilingClearStencil);
  DrawChildren(context);

  HGResolveParameters parameters = {};
  parameters.ColorExpBias = 0;
  parameters.pClearColor = c->m_resolveClearColor;
  parameters.ClearZ = c->m_resolveClearZ;
  parameters.ClearStencil = c->m_resolveClearStencil;
  // Only the value 1 asks for a format change. Without it the two format fields are filled with
  // 0x7FFFFFFF and the exponent bias with 0, and the command's own values are not read.
  parameters.bChangeFormat = c->m_isExistResolveClearParam == 1 ? 1 : 0;
  const bool changeFormat = parameters.bChangeFormat != 0;
  parameters.NewColorFormat = changeFormat ? c->m_resolveClearParam.ColorFormat : 0x7FFFFFFFu;
  parameters.NewColorExpBias = changeFormat ? c->m_resolveClearParam.ColorExpBias : 0;
  parameters.NewDepthFormat = changeFormat ? c->m_resolveClearParam.DepthFormat : 0x7FFFFFFFu;
  // The count is capped to the array limit; a negative one passes through and makes the loop below
  // run zero times.
  const tl_int32 count = c->m_rectNum < static_cast<tl_int32>(kHGDrawPlanMaxTilingRects)
                             ? c->m_rectNum
                             : static_cast<tl_int32>(kHGDrawPlanMaxTilingRects);
  for (tl_int32 i = 0; i < count; ++i) {
    const RECT rect = ToRect(c->m_resolveRectArray[i]);
    // The destination is the rectangle's own top-left corner, so each piece lands in the texture
    // at the place it had on the surface.
    const POINT point{rect.left, rect.top};
    if (c->m_hResolveTextureEntity) {
      if (auto* s = FindEntityAs<HGSurfaceEntity>(m_system, m_hTargetRenderTargetSurfaceEntityArray[0])) {
        // The colour resolve only drops the bits of 0x207 from the flag, while the depth resolve
        // needs the remapping of DepthResolveFlags. Either is skipped when its texture handle is 0
        // or its surface cannot be found.
        s->Resolve(c->m_hResolveTextureEntity, c->m_resolveFlag & ~0x207u, &rect, &point, 0, 0, &parameters, true);
      }
    }
    if (c->m_hResolveDepthStencilTextureEntity) {
      if (auto* s = FindEntityAs<HGSurfaceEntity>(m_system, m_hTargetDepthStencilSurfaceEntity)) {
        s->Resolve(c->m_hResolveDepthStencilTextureEntity, DepthResolveFlags(c->m_resolveFlag), &rect, &point, 0, 0,
                   &parameters, true);
      }
    }
  }
  // This has to stay before RestoreSurfaces, while the surfaces of this block are still the ones
  // set.
  m_device->ResolveColorTarget(0);
  context->RestoreSurfaces();
}

void HGDrawPlanParser_TargetCamera::Draw(HGDrawContext* context) {
  context->SetCamera(m_hTargetCameraEntity);
  context->SetViewportRect(HGViewportRect{m_viewport.rect.left, m_viewport.rect.top, m_viewport.rect.right,
                                          m_viewport.rect.bottom, m_viewport.minZ, m_viewport.maxZ});
  const RECT scissor = ToRect(m_scissorBox);
  m_device->GetD3DDevice()->SetScissorRect(&scissor);
  // The children are drawn once for each set bit of the stage mask, lowest first: mask 0x5 gives a
  // pass with stageMask 1 and stageIndex 0, then one with 4 and 2. Other commands nested in the
  // camera block are repeated the same way, and a mask of 0 draws nothing. BeginDrawStage comes
  // after both fields are set for the pass.
  for (tl_uint32 i = 0; i < 32; ++i) {
    if (!(m_drawStageMask >> i & 1u)) continue;
    context->stageMask = 1u << i;
    context->stageIndex = static_cast<tl_int32>(i);
    context->BeginDrawStage();
    DrawChildren(context);
  }
}

// The collector is what a scene draws; DrawChildren is not called. It is null when MakeSelector
// could not get a selector or AddCollector gave none, and the scene is then skipped.
void HGDrawPlanParser_TargetScene::Draw(HGDrawContext* context) {
  context->groupMask = m_drawGroupMask;
  if (m_drawEntityCollector) m_drawEntityCollector->Draw(context);
}

void HGDrawPlanParser_TargetScene::MakeSelector(HGDrawPlanSelectorList* list, HGDrawEntityItemBuffer* items) {
  HGDrawEntitySelector* selector = nullptr;
  // A scene handle gets one selector per run, shared by the nodes that target it. Two camera
  // blocks over the same scene therefore offer its entities once and fill two collectors.
  for (const HGDrawPlanSceneSelector& pair : *list) {
    if (pair.scene == m_hTargetSceneEntity) selector = pair.selector;
  }
  if (!selector) {
    void* block = m_system->TakeRunBlock(sizeof(HGDrawEntitySelector), kSelectorAlignment);
    if (!block) {
      TLTrace("HG: plan run: no room for the selector of scene %08x; its nodes draw nothing", m_hTargetSceneEntity);
      return;
    }
    selector = ::new (block) HGDrawEntitySelector(m_system);
    // ParseDraw destroys only the selectors in the list, so one that could not be listed has to be
    // destroyed here.
    if (!Append(*list, HGDrawPlanSceneSelector{m_hTargetSceneEntity, selector}, "a selector")) {
      DestroySelector(m_system, selector);
      return;
    }
  }
  tl_uint32 frustumMask = 0;
  // Each culling camera contributes its bits to one mask. A node without culling cameras passes 0.
  for (tl_uint32 camera : m_cullingCameraVector) frustumMask |= selector->AddFrustum(camera);
  // The masks, the factory and the camera list come from FixTree, so this step cannot run before
  // it. The pointer is kept for Draw and is used only while the selector exists.
  m_drawEntityCollector =
      selector->AddCollector(items, m_hCollectorFactoryEntity, frustumMask, m_drawStageMask, m_drawGroupMask);
  if (m_drawEntityCollector) {
    m_drawEntityCollector->SetCameraEntity(FindEntityAs<HGCameraEntity>(m_system, m_hTargetCameraEntity));
  }
  HGDrawPlanParser::MakeSelector(list, items);
}

void HGDrawPlanParser_CreateRenderTarget::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginCreateRenderTarget*>(m_command);
  // The operand comes from the stored Begin command, and a surface that is no longer live is
  // skipped. DestroyRenderTarget and ScreenShot work the same way.
  if (auto* s = FindEntityAs<HGSurfaceEntity>(m_system, c->m_hSurfaceEntity)) s->CreateRenderTarget();
}

void HGDrawPlanParser_DestroyRenderTarget::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginDestroyRenderTarget*>(m_command);
  if (auto* s = FindEntityAs<HGSurfaceEntity>(m_system, c->m_hSurfaceEntity)) s->ReleaseRenderTarget();
}

void HGDrawPlanParser_FlushRenderTarget::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginFlushRenderTarget*>(m_command);
  auto* surface = FindEntityAs<HGSurfaceEntity>(m_system, c->m_hSurfaceEntity);
  if (!surface) return;
  // A default bit in the flags is passed on as a null pointer, not as the values stored in the
  // command; the same holds for the destination point and the parameters.
  const HGDrawPlanRect* source = (c->m_flags & c->kDefaultSrcRect) ? nullptr : &c->m_srcRect;
  const bool defaultPoint = (c->m_flags & c->kDefaultDstPoint) != 0;
  const void* parameters = (c->m_flags & c->kDefaultParam) ? nullptr : &c->m_param;
  // Runs once per tile of the enclosing surface block, or once without a tile. The rectangle and
  // point live inside the callback, so the pointers made from them are good just for that one
  // Resolve.
  ForEachTile([&](const HGDrawPlanRect* tile) {
    RECT rect;
    const RECT* rectArgument = nullptr;
    POINT point{c->m_dstPoint[0], c->m_dstPoint[1]};
    const POINT* pointArgument = defaultPoint ? nullptr : &point;
    if (tile) {
      rect = ClipToTile(source, *tile);
      rectArgument = &rect;
      // A default point becomes the corner of the clipped rectangle, since a null here would not
      // tell the tiles apart. A given point is moved right and down to that corner if it lies
      // before it: point (0,0) with a rectangle at (640,0) becomes (640,0).
      if (defaultPoint) {
        point = POINT{rect.left, rect.top};
      } else {
        point = POINT{point.x > rect.left ? point.x : rect.left, point.y > rect.top ? point.y : rect.top};
      }
      pointArgument = &point;
    } else if (source) {
      rect = ToRect(*source);
      rectArgument = &rect;
    }
    surface->Resolve(c->m_hTextureEntity, c->m_flag, rectArgument, pointArgument,
                     static_cast<tl_uint32>(c->m_dstMipLevel), static_cast<tl_uint32>(c->m_dstSliceOrFace), parameters,
                     c->m_isAsync != 0);
  });
}

void HGDrawPlanParser_FlushRenderTarget_Own::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginFlushRenderTarget_Own*>(m_command);
  auto* surface = FindEntityAs<HGSurfaceEntity>(m_system, c->m_hSurfaceEntity);
  if (!surface) return;
  const HGDrawPlanRect* source = (c->m_flags & c->kDefaultSrcRect) ? nullptr : &c->m_srcRect;
  // Handles source and tiles as the flush above does, but without a destination. FlushOwn gets
  // null only when there is neither a tile nor a source rectangle.
  ForEachTile([&](const HGDrawPlanRect* tile) {
    RECT rect;
    if (tile) {
      rect = ClipToTile(source, *tile);
      surface->FlushOwn(&rect);
    } else if (source) {
      rect = ToRect(*source);
      surface->FlushOwn(&rect);
    } else {
      surface->FlushOwn(nullptr);
    }
  });
}

void HGDrawPlanParser_StretchRect::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginStretchRect*>(m_command);
  auto* texture = FindEntityAs<HGTextureEntity>(m_system, c->m_hTextureEntity);
  auto* surface = FindEntityAs<HGSurfaceEntity>(m_system, c->m_hSurfaceEntity);
  // Both ends are needed, so one missing entity drops the copy. This command ignores the tile
  // list.
  if (!texture || !surface) return;
  const RECT source = ToRect(c->m_srcRect);
  const RECT dest = ToRect(c->m_dstRect);
  m_device->StretchTextureToSurface(texture->GetBindTexture(), static_cast<tl_uint32>(c->m_srcMipLevel),
                                    static_cast<tl_uint32>(c->m_srcSliceOrFace),
                                    (c->m_flags & c->kDefaultSrcRect) ? nullptr : &source, surface->GetSurface(),
                                    (c->m_flags & c->kDefaultDstRect) ? nullptr : &dest, c->m_filter);
}

void HGDrawPlanParser_ClearRenderTarget::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginClearRenderTarget*>(m_command);
  // Goes straight to the device with no surface of its own, so it clears what the enclosing block
  // has set.
  m_device->Clear(c->m_clearFlag, c->m_color, c->m_depth, c->m_stencil);
}

void HGDrawPlanParser_ScreenShot::Draw(HGDrawContext*) {
  const auto* c = static_cast<const HGDrawPlan_BeginScreenShot*>(m_command);
  if (auto* shot = FindEntityAs<HGScreenShotEntity>(m_system, c->m_hScreenShotEntity)) shot->CaptureScreenShot();
}

// The marker nodes exist for the tree and its report; drawing them has no effect, and children
// inside them are not drawn.
void HGDrawPlanParser_BeginPushMarker::Draw(HGDrawContext*) {}
void HGDrawPlanParser_BeginPopMarker::Draw(HGDrawContext*) {}

// ---------------------------------------------------------------------------------------
// The report of the parse tree

void HGDrawPlanParser::ReportLinePrefix(tl_int32 depth) const {
  // Each tree level is 6 spaces wide, the same step that ReportMembers uses for the node's
  // heading.
  TLTracePrint(false, "%s     |", PlanDumpPad(depth * 6));
}

void HGDrawPlanParser::ReportHandle(tl_int32 depth, const char* name, tl_uint32 handle) const {
  const char* className = m_system->GetEntityClassName(handle);
  ReportLinePrefix(depth);
  // The class name is printed twice on purpose of the format string, which has a place for it
  // before and inside the brackets.
  TLTracePrint(false, "%s = %s(%s:0x%08X)\n", name, className, className, handle);
}

void HGDrawPlanParser::ReportMembers(tl_int32 depth) const {
  TLTracePrint(false, "%s%s\n", PlanDumpPad(depth * 6), kNodeKindNames[m_kind]);
  static const char* const kFlagNames[3] = {"m_existSurfaceFlag", "m_existCameraFlag", "m_existSceneFlag"};
  for (tl_uint32 i = 0; i < 3; ++i) {
    ReportLinePrefix(depth);
    // Reads the flags by position: bit 0 is labelled surface, bit 1 camera and bit 2 scene, so
    // kFlagNames has to follow the order of the kExist constants. The shift binds tighter than the
    // &.
    TLTracePrint(false, "%s%s\n", (m_existFlags >> i & 1u) ? "[o] " : "[x] ", kFlagNames[i]);
  }
  for (tl_uint32 i = 0; i < 4; ++i) {
    const char* className = m_system->GetEntityClassName(m_hTargetRenderTargetSurfaceEntityArray[i]);
    ReportLinePrefix(depth);
    TLTracePrint(false, "m_hTargetRenderTargetSurfaceEntityArray[%d] = %s(%s:0x%08X)\n", static_cast<tl_int32>(i),
                 className, className, m_hTargetRenderTargetSurfaceEntityArray[i]);
  }
  ReportHandle(depth, "m_hTargetDepthStencilSurfaceEntity", m_hTargetDepthStencilSurfaceEntity);
  ReportHandle(depth, "m_hTargetCameraEntity", m_hTargetCameraEntity);
  ReportHandle(depth, "m_hTargetSceneEntity", m_hTargetSceneEntity);
  const TLUT::TLVector<tl_uint32>* lists[2] = {&m_cullingCameraVector, &m_lightVector};
  static const char* const kListNames[2] = {"m_cullingCameraVector", "m_lightVector"};
  for (tl_uint32 l = 0; l < 2; ++l) {
    for (tl_uint32 i = 0; i < lists[l]->size(); ++i) {
      const tl_uint32 handle = (*lists[l])[i];
      const char* className = m_system->GetEntityClassName(handle);
      ReportLinePrefix(depth);
      TLTracePrint(false, "%s[%d] = %s(%s:0x%08X)\n", kListNames[l], static_cast<tl_int32>(i), className, className,
                   handle);
    }
  }
  ReportHandle(depth, "m_hDrawContextFactoryEntity", m_hDrawContextFactoryEntity);
  ReportHandle(depth, "m_hCollectorFactoryEntity", m_hCollectorFactoryEntity);
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_drawStageMask = 0x%08X\n", m_drawStageMask);
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_drawGroupMask = 0x%08X\n", m_drawGroupMask);
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_viewport.rect = (%d, %d)-(%d, %d)\n", m_viewport.rect.left, m_viewport.rect.top,
               m_viewport.rect.right, m_viewport.rect.bottom);
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_viewport.minZ = %f\n", static_cast<double>(m_viewport.minZ));
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_viewport.maxZ = %f\n", static_cast<double>(m_viewport.maxZ));
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_scissorBox = (%d, %d)-(%d, %d)\n", m_scissorBox.left, m_scissorBox.top, m_scissorBox.right,
               m_scissorBox.bottom);
  // The call is virtual, so a child prints its own extra lines too. Children are reported before
  // control returns to the override, so a node's extra lines stand below its children's.
  for (HGDrawPlanParser* child : m_children) child->DebugReport(depth + 1);
}

void HGDrawPlanParser::DebugReport(tl_int32 depth) {
  // The banner is printed for the root alone, once at the top of the report.
  if (depth == 0 && m_kind == kRoot) {
    TLTracePrint(false, "\n\n========[ HGDrawPlanParser::DBGFUNC_DebugReportForPrevDraw ]========\n");
  }
  ReportMembers(depth);
}

#define HG_DRAW_PLAN_PARSER_PLAIN_REPORT(Name) \
  void Name::DebugReport(tl_int32 depth) { HGDrawPlanParser::DebugReport(depth); }

HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_DrawPlan)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_TargetSurface)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_PredicatedTilingTargetSurface)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_TargetCamera)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_FlushRenderTarget)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_ClearRenderTarget)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_FlushRenderTarget_Own)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_StretchRect)
HG_DRAW_PLAN_PARSER_PLAIN_REPORT(HGDrawPlanParser_BeginPopMarker)

#undef HG_DRAW_PLAN_PARSER_PLAIN_REPORT

void HGDrawPlanParser_TargetScene::DebugReport(tl_int32 depth) {
  // The base report comes first and includes the children; the collector line follows. It is
  // useful only after MakeSelector, which sets the pointer.
  HGDrawPlanParser::DebugReport(depth);
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_drawEntityCollector = 0x%p\n", static_cast<const void*>(m_drawEntityCollector));
}

void HGDrawPlanParser_CreateRenderTarget::DebugReport(tl_int32 depth) {
  HGDrawPlanParser::DebugReport(depth);
  // Reads the command that Adopt stored, as m_hSurfaceEntity is not a member of the node.
  ReportHandle(depth, "m_hSurfaceEntity",
               static_cast<const HGDrawPlan_BeginCreateRenderTarget*>(m_command)->m_hSurfaceEntity);
}

void HGDrawPlanParser_DestroyRenderTarget::DebugReport(tl_int32 depth) {
  HGDrawPlanParser::DebugReport(depth);
  ReportHandle(depth, "m_hSurfaceEntity",
               static_cast<const HGDrawPlan_BeginDestroyRenderTarget*>(m_command)->m_hSurfaceEntity);
}

void HGDrawPlanParser_ScreenShot::DebugReport(tl_int32 depth) {
  HGDrawPlanParser::DebugReport(depth);
  ReportHandle(depth, "m_hScreenShotEntity",
               static_cast<const HGDrawPlan_BeginScreenShot*>(m_command)->m_hScreenShotEntity);
}

void HGDrawPlanParser_BeginPushMarker::DebugReport(tl_int32 depth) {
  HGDrawPlanParser::DebugReport(depth);
  // No recorded command carries a marker name: the line stays empty.
  ReportLinePrefix(depth);
  TLTracePrint(false, "m_markerName = \n");
}

// ---------------------------------------------------------------------------------------
// The run

void HGDestroyDrawContext(HGSystem* system, HGDrawContext* context) {
  if (context) TLDeleteToHeap(context, system->GetHeap());
}

tl_uint32 HGDrawPlanParser::ParseDraw(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan,
                                      HGScratchArena* arena) {
  // The profile can be null, so each use below tests it.
  HGFrameProfile* profile = system->GetFrameProfile();
  // The nodes keep a pointer to this local walk, so it has to outlive the tree; the root is
  // destroyed explicitly before the function returns.
  HGDrawPlanLex lex(system, plan);
  tl_uint8* at = HGAlignUp(arena->cursor, 16);
  // The root is placed by the same rule as Carve, which cannot be used because it needs a parent
  // node. On this early return nothing has been drawn and the swap texture is 0.
  if (at > arena->end || static_cast<tl_size>(arena->end - at) < sizeof(HGDrawPlanParser)) {
    TLTrace("HG: plan run: the scratch area has no room for the parse tree; nothing drawn");
    return 0;
  }
  arena->cursor = at + sizeof(HGDrawPlanParser);
  HGDrawPlanParser* root = ::new (at) HGDrawPlanParser(system, device, &lex, arena);

  if (profile) profile->Start(kHGTimerTreeBuild);
  root->MakeTree();
  if (profile) profile->Stop(kHGTimerTreeBuild);
  if (profile) profile->Start(kHGTimerTreeFix);
  // Needs the complete tree, since changes made in one block pass to the siblings after it.
  root->FixTree();
  if (profile) profile->Stop(kHGTimerTreeFix);

  // All nodes are carved by now, so the rest of the arena goes to the item records: with 65536
  // bytes and 10240 used, 55296 are left. Moving the cursor to the end marks the arena as used up.
  // A larger tree therefore leaves less room for items.
  tl_uint8* itemsBegin = arena->cursor < arena->end ? arena->cursor : arena->end;
  HGDrawEntityItemBuffer items(itemsBegin, static_cast<tl_uint32>(arena->end - itemsBegin));
  arena->cursor = arena->end;

  {
    // The inner scope ends the list's life before the tree is destroyed and the function returns.
    HGDrawPlanSelectorList selectors(system->GetHeap());
    root->MakeSelector(&selectors, &items);
    for (const HGDrawPlanSceneSelector& pair : selectors) {
      auto* scene = FindEntityAs<HGDrawEntity>(system, pair.scene);
      // A scene that is not live leaves its selector without offers; it is still destroyed with
      // the others below.
      if (!scene) continue;
      if (profile) profile->Start(kHGTimerSelect);
      // Runs after all nodes have registered their frustums and collectors, so one offer per scene
      // serves every node that targets it.
      scene->OfferTo(pair.selector);
      if (profile) profile->Stop(kHGTimerSelect);
    }

    // Placed after selection so that the report can show the collectors, and the request is
    // cleared so that it prints once.
    if (profile && profile->oneShot[1]) {
      root->DebugReport(0);
      profile->oneShot[1] = 0;
    }

    // Without a device the tree is still built and the scenes still offered, and the swap texture
    // is still returned; only the drawing is left out.
    if (device) {
      // Uses the factory that FixTree brought up to the root. The scene on the device is begun
      // only once a context exists, so BeginScene and EndScene stay paired.
      if (HGDrawContext* context = system->CreateDrawContext(root->GetDrawContextFactory())) {
        device->BeginScene();
        if (profile) profile->Start(kHGTimerDraw);
        root->Draw(context);
        if (profile) profile->Stop(kHGTimerDraw);
        HGDestroyDrawContext(system, context);
        device->EndScene();
      } else {
        TLTrace("HG: plan run: no draw context; nothing drawn");
      }
    }
    // Comes after Draw, because the scene nodes draw through collectors they got from these
    // selectors.
    for (const HGDrawPlanSceneSelector& pair : selectors) DestroySelector(system, pair.selector);
  }

  // Read before the destructor call, as the root must not be touched after it.
  const tl_uint32 swap = root->GetSwapTexture();
  // Destroys the whole tree through the nested destructors. The memory belongs to the arena and
  // stays with the caller.
  root->~HGDrawPlanParser();
  return swap;
}

}  // namespace TLHG
