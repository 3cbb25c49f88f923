// The plan run: how a frame's draw plan becomes drawing.
//
// 1. The lexer (HGDrawPlanLex) walks the plan and every plan it includes, depth first,
//    and hands out one command object after the other; HGDrawPlan_None ends the walk.
// 2. MakeTree turns the walk into a tree of parse nodes: each Begin opens a child node of
//    its kind, the next End (whichever) closes it, Add commands wait in the node they
//    stand in; the end of the walk closes every open node.
// 3. FixTree hands the settings down (targets, cameras for culling, lights, factories,
//    masks, viewport, scissor box, the swap texture), applies each node's Adds, and hands
//    some back up (factories, the swap texture, targets under a surface node, viewport
//    and scissor box under a camera node).
// 4. MakeSelector gives every scene one selector per run and every scene node one
//    collector on it; each scene then offers its draw entities once.
// 5. Draw runs the tree through one draw context between BeginScene and EndScene.
//
// Nodes are carved from the run's scratch arena (the consumed command buffer, or a
// block of the entity heap for an immediate run); what the nodes leave becomes the
// collectors' item buffer. A node that no longer fits is refused with a trace: its
// commands up to its End are passed over, and the run draws what it has.
#pragma once

#include "ApplicationLibrary/ViviDizorera/HGDrawPlan.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"
#include "ClassLibrary/Core/Util/TLVector.h"

namespace TLGR {
class TLDrawDevice;
}

namespace TLHG {

class HGDrawContext;
class HGDrawEntityCollector;
class HGDrawEntityItemBuffer;
class HGDrawEntitySelector;
class HGDrawPlanContainerEntity;
class HGSystem;
struct HGScratchArena;

// Plans included inside one another: at most this many below the plan the walk starts
// with. A deeper include (a plan that includes itself, directly or through others) is
// refused with a trace and includes nothing.
constexpr tl_uint32 kHGDrawPlanMaxIncludeDepth = 64;

// An entity that answers an AddDrawPlan naming it as its include entity: the handle of
// the plan to walk for (plan, parameter), 0 for none.
class HGDrawPlanIncludeSource {
 public:
  virtual tl_uint32 ResolveDrawPlanInclude(tl_uint32 plan, tl_uint32 parameter) = 0;

 protected:
  ~HGDrawPlanIncludeSource() {}
};

class HGDrawPlanLex {
 public:
  // Starts at the plan (a container entity's handle) and moves to its first command.
  // When the frame profile asks for a dump of the next walk, the walk writes one trace
  // line per command and include, and the request is consumed.
  HGDrawPlanLex(HGSystem* system, tl_uint32 plan);
  ~HGDrawPlanLex();
  HGDrawPlanLex(const HGDrawPlanLex&) = delete;
  HGDrawPlanLex& operator=(const HGDrawPlanLex&) = delete;

  // The next command object of the walk (includes resolved and entered; containers
  // whose skip byte is set passed over); HGDrawPlan_None at the end.
  const HGDrawPlan* Next();
  const HGDrawPlan* GetCurrent() const { return current_; }
  // Plans open at the moment (the starting one included).
  tl_uint32 GetDepth() const { return static_cast<tl_uint32>(stack_.size()); }

 private:
  struct Entry {
    tl_uint32 plan;
    HGDrawPlanContainerEntity* container;
    tl_uint32 next;
  };
  void Push(tl_uint32 plan);

  HGSystem* system_;
  const HGDrawPlan* current_;
  TLUT::TLVector<Entry> stack_;
  tl_uint8 dump_ = 0;
  tl_int32 dumpDepth_ = 0;
};

// {scene handle, its selector}, one pair per scene and run.
struct HGDrawPlanSceneSelector {
  tl_uint32 scene;
  HGDrawEntitySelector* selector;
};
typedef TLUT::TLVector<HGDrawPlanSceneSelector> HGDrawPlanSelectorList;

// A parse node. The root is of this class, every other node of the subclass of its kind.
class HGDrawPlanParser {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  enum Kind : tl_uint32 {
    kRoot = 0,
    kDrawPlan = 1,
    kTargetSurface = 2,
    kPredicatedTilingTargetSurface = 3,
    kTargetCamera = 4,
    kTargetScene = 5,
    kCreateRenderTarget = 6,
    kDestroyRenderTarget = 7,
    kFlushRenderTarget = 8,
    kClearRenderTarget = 9,
    kScreenShot = 10,
    kFlushRenderTargetOwn = 11,
    kStretchRect = 12,
    kBeginPushMarker = 13,
    kBeginPopMarker = 14,
  };
  enum ExistFlag : tl_uint32 { kExistSurface = 1, kExistCamera = 2, kExistScene = 4 };

  // Runs the plan: tree, settings, selection, drawing. Returns the handle of the texture
  // entity to present (AddSwapTexture), 0 for none.
  static tl_uint32 ParseDraw(HGSystem* system, TLGR::TLDrawDevice* device, tl_uint32 plan, HGScratchArena* arena);

  // The root over a walk.
  HGDrawPlanParser(HGSystem* system, TLGR::TLDrawDevice* device, HGDrawPlanLex* lex, HGScratchArena* arena);
  // Destroys the children (their memory is the arena's) and gives the lists back.
  virtual ~HGDrawPlanParser();
  HGDrawPlanParser(const HGDrawPlanParser&) = delete;
  HGDrawPlanParser& operator=(const HGDrawPlanParser&) = delete;

  virtual tl_uint32 GetDrawContextFactory() const { return m_hDrawContextFactoryEntity; }
  virtual tl_uint32 GetSwapTexture() const { return m_hSwapTextureEntity; }
  // Consumes the walk up to (not past) the End that closes this node.
  void MakeTree();
  // Settings down, Adds, settings back up, over the whole subtree.
  void FixTree();
  // Every scene node below registers its collector with its scene's selector.
  virtual void MakeSelector(HGDrawPlanSelectorList* list, HGDrawEntityItemBuffer* items);
  virtual void Draw(HGDrawContext* context);
  // The subtree's settings to the trace output.
  virtual void DebugReport(tl_int32 depth);

  tl_uint32 GetKind() const { return m_kind; }
  HGDrawPlanParser* GetParent() const { return m_parent; }
  tl_uint32 GetChildCount() const { return static_cast<tl_uint32>(m_children.size()); }
  HGDrawPlanParser* GetChild(tl_uint32 i) const { return m_children[i]; }
  tl_uint32 GetExistFlags() const { return m_existFlags; }
  tl_uint32 GetColourTarget(tl_uint32 i) const { return m_hTargetRenderTargetSurfaceEntityArray[i]; }
  tl_uint32 GetDepthTarget() const { return m_hTargetDepthStencilSurfaceEntity; }
  tl_uint32 GetCamera() const { return m_hTargetCameraEntity; }
  tl_uint32 GetScene() const { return m_hTargetSceneEntity; }
  tl_uint32 GetCollectorFactory() const { return m_hCollectorFactoryEntity; }
  tl_uint32 GetDrawStageMask() const { return m_drawStageMask; }
  tl_uint32 GetDrawGroupMask() const { return m_drawGroupMask; }
  const HGDrawPlanViewport& GetViewport() const { return m_viewport; }
  const HGDrawPlanRect& GetScissorBox() const { return m_scissorBox; }
  tl_uint32 GetTilingCount() const { return m_tilingRectNum; }
  const TLUT::TLVector<tl_uint32>& GetCullingCameras() const { return m_cullingCameraVector; }
  const TLUT::TLVector<tl_uint32>& GetLights() const { return m_lightVector; }

 protected:
  // A child of the parent: the inherited state copied, everything else as in a root.
  HGDrawPlanParser(HGDrawPlanParser* parent, tl_uint32 kind);

  void DrawChildren(HGDrawContext* context);
  // The member lines of a handle, with the entity's class name.
  void ReportHandle(tl_int32 depth, const char* name, tl_uint32 handle) const;
  void ReportLinePrefix(tl_int32 depth) const;
  // Calls fn(T) once per tiling rectangle T, or once with null without tiling.
  template <class Fn>
  void ForEachTile(Fn&& fn) const;

  HGSystem* m_system;
  TLGR::TLDrawDevice* m_device;
  HGDrawPlanLex* m_lex;
  HGScratchArena* m_arena;
  tl_uint32 m_kind;
  HGDrawPlanParser* m_parent;
  TLUT::TLVector<HGDrawPlanParser*> m_children;
  TLUT::TLVector<const HGDrawPlan*> m_pendingAdds;
  tl_uint32 m_existFlags = 0;
  tl_uint32 m_hTargetRenderTargetSurfaceEntityArray[4] = {};
  tl_uint32 m_hTargetDepthStencilSurfaceEntity = 0;
  tl_uint32 m_hTargetCameraEntity = 0;
  tl_uint32 m_hTargetSceneEntity = 0;
  TLUT::TLVector<tl_uint32> m_cullingCameraVector;
  TLUT::TLVector<tl_uint32> m_lightVector;
  tl_uint32 m_hDrawContextFactoryEntity = 0;
  tl_uint32 m_hCollectorFactoryEntity = 0;
  tl_uint32 m_drawStageMask = 0xFFFFFFFFu;
  tl_uint32 m_drawGroupMask = 0xFFFFFFFFu;
  HGDrawPlanViewport m_viewport = {{0, 0, 0, 0}, 0.0f, 1.0f};
  HGDrawPlanRect m_scissorBox = {0, 0, 0, 0};
  tl_uint32 m_tilingRectNum = 0;
  const HGDrawPlanRect* m_tilingRectArray = nullptr;
  tl_uint32 m_hSwapTextureEntity = 0;

 private:
  // A Begin: the child of its kind joins this node and consumes the walk to its End.
  // A child that does not fit in the arena is refused; its commands are passed over.
  void Begin(tl_uint32 kind);
  template <class Node>
  HGDrawPlanParser* Carve();
  void ApplyAdd(const HGDrawPlan* command);
  void Adopt(HGDrawPlanParser* child);
  void SkipBlock();
  void ReportMembers(tl_int32 depth) const;
};

// One class per node kind; each draws in its own way (HGDrawPlanParser.cpp).
#define HG_DRAW_PLAN_PARSER_NODE(Name)              \
  class Name : public HGDrawPlanParser {            \
    TL_DECLARE_RUNTIME_CLASS();                     \
                                                    \
   public:                                          \
    Name(HGDrawPlanParser* parent, tl_uint32 kind); \
    void Draw(HGDrawContext* context) override;     \
    void DebugReport(tl_int32 depth) override;      \
                                                    \
    const HGDrawPlan* m_command = nullptr;          \
  }

HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_DrawPlan);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_TargetSurface);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_PredicatedTilingTargetSurface);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_TargetCamera);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_CreateRenderTarget);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_DestroyRenderTarget);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_FlushRenderTarget);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_ClearRenderTarget);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_ScreenShot);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_FlushRenderTarget_Own);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_StretchRect);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_BeginPushMarker);
HG_DRAW_PLAN_PARSER_NODE(HGDrawPlanParser_BeginPopMarker);

#undef HG_DRAW_PLAN_PARSER_NODE

class HGDrawPlanParser_TargetScene : public HGDrawPlanParser {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  HGDrawPlanParser_TargetScene(HGDrawPlanParser* parent, tl_uint32 kind);
  // Finds or makes the scene's selector and registers this node's collector with it.
  void MakeSelector(HGDrawPlanSelectorList* list, HGDrawEntityItemBuffer* items) override;
  void Draw(HGDrawContext* context) override;
  void DebugReport(tl_int32 depth) override;

  HGDrawEntityCollector* GetCollector() const { return m_drawEntityCollector; }

  const HGDrawPlan* m_command = nullptr;
  HGDrawEntityCollector* m_drawEntityCollector = nullptr;
};

// Gives back a run's draw context (made by HGSystem::CreateDrawContext) to the system's heap.
void HGDestroyDrawContext(HGSystem* system, HGDrawContext* context);

}  // namespace TLHG
