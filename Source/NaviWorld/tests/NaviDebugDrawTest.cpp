// The navigation debug display through a recorded EzDraw stream: triangle fills in their
// colour rule's colours, the index labels and their limits, the root box, gate nodes and
// an agent's mesh route; and the part and agent pages' rows.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/NvmAgentPath.h"
#include "Source/NaviWorld/NaviDebugDraw.h"
#include "Source/Navi/WorldNvmMan.h"
#include "tools/navwrite/NavWriter.h"

namespace NS_ZARN {
namespace {

struct Recorded : EzDrawReplaySink {
  struct Fill {
    Vec4 corner;
    tl_float32 colour[4];
  };
  void Line(const Vec4&, const Vec4&, const EzDrawState&) override { ++lines; }
  void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState& state) override {
    shapes.push_back({kind, world.m[0][0], state.primaryColor[3]});
  }
  void Text(const Vec4&, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState& state) override {
    texts.push_back({text, state.textColor});
  }
  void Triangle(const Vec4 (&t)[3], bool, const EzDrawState& state) override {
    Fill f{t[0], {}};
    for (int i = 0; i < 4; ++i) f.colour[i] = state.primaryColor[i];
    fills.push_back(f);
  }
  struct ShapeSeen {
    EzDrawShapeKind kind;
    tl_float32 scaleX;
    tl_float32 alpha;
  };
  struct TextSeen {
    std::u16string text;
    tl_uint32 colour;
  };
  int lines = 0;
  std::vector<ShapeSeen> shapes;
  std::vector<TextSeen> texts;
  std::vector<Fill> fills;
};

// Three triangles in a strip: 0 flagged blocked-and-expected (bit 30), 1 plain, 2 closed.
gwtools::NavMeshDesc Strip() {
  gwtools::NavMeshDesc d;
  for (int i = 0; i < 3; ++i) {
    d.vertices.push_back({static_cast<float>(i), 0.0f, 0.0f});
    d.vertices.push_back({static_cast<float>(i), 0.0f, 1.0f});
  }
  d.triangles = {{{0, 1, 2}, 0x40000000u}, {{2, 1, 3}, 0}, {{2, 3, 4}, 0x80000000u}};
  return d;
}

class NaviDebugDrawTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const std::string written = gwtools::WriteNvm(Strip());
    bytes_.assign(written.begin(), written.end());
    ASSERT_TRUE(part_.Setup(nullptr, bytes_.data(), static_cast<tl_uint32>(bytes_.size()), u"n_strip"));
  }
  Recorded Replay() {
    Recorded r;
    ez_.GetCommandBuffer()->Replay(&r);
    return r;
  }
  std::vector<tl_uint8> bytes_;
  NaviMeshParts part_;
  EzDraw ez_{nullptr, 0, 65536};
};

TEST_F(NaviDebugDrawTest, TrianglesTakeTheirRulesColoursAndLabelsFollowTheSwitches) {
  NaviDrawOptions options;
  for (tl_int32 t = 0; t < 3; ++t) NaviDrawTriangle(part_, t, options, &ez_);
  Recorded r = Replay();
  ASSERT_EQ(3u, r.fills.size());
  // By flags: bit 30 (0.5, 0.1, 0.5, 1); no rule: the default grey; bit 31 (0.1, 0.1, 0.1, 1).
  EXPECT_FLOAT_EQ(0.5f, r.fills[0].colour[0]);
  EXPECT_FLOAT_EQ(0.1f, r.fills[0].colour[1]);
  EXPECT_FLOAT_EQ(0.2f, r.fills[1].colour[0]);
  EXPECT_FLOAT_EQ(0.5f, r.fills[1].colour[3]);
  EXPECT_FLOAT_EQ(0.1f, r.fills[2].colour[2]);
  EXPECT_FLOAT_EQ(1.0f, r.fills[2].colour[3]);
  EXPECT_FLOAT_EQ(0.0f, r.fills[1].corner.z);  // the corner in world space, w 1
  EXPECT_FLOAT_EQ(1.0f, r.fills[1].corner.w);
  EXPECT_TRUE(r.texts.empty());  // no labels asked for

  // Mode 1 by neighbours (the middle triangle has two: (0.4, 0.4, 0.1)); mode 2 plain
  // with labels, white for the highlighted index, grey for the others.
  EzDraw ez(nullptr, 0, 65536);
  options.colourMode = 1;
  NaviDrawTriangle(part_, 1, options, &ez);
  options.colourMode = 2;
  part_.highlightIndex = 2;
  for (tl_int32 t = 0; t < 3; ++t) NaviDrawTriangle(part_, t, options, &ez);
  Recorded m;
  ez.GetCommandBuffer()->Replay(&m);
  ASSERT_EQ(4u, m.fills.size());
  EXPECT_FLOAT_EQ(0.4f, m.fills[0].colour[0]);
  EXPECT_FLOAT_EQ(0.1f, m.fills[0].colour[2]);
  EXPECT_FLOAT_EQ(0.5f, m.fills[1].colour[0]);
  EXPECT_FLOAT_EQ(0.2f, m.fills[1].colour[1]);
  ASSERT_EQ(3u, m.texts.size());
  EXPECT_EQ(u"0", m.texts[0].text);
  EXPECT_EQ(0xFF808080u, m.texts[0].colour);
  EXPECT_EQ(u"2", m.texts[2].text);
  EXPECT_EQ(0xFFFFFFFFu, m.texts[2].colour);

  // The global draw-only index keeps every other label away; no triangle draws nothing.
  EzDraw only(nullptr, 0, 65536);
  GetNaviPathSwitches().drawOnlyIndex = 1;
  for (tl_int32 t = -1; t < 4; ++t) NaviDrawTriangle(part_, t, options, &only);
  GetNaviPathSwitches().drawOnlyIndex = -1;
  Recorded o;
  only.GetCommandBuffer()->Replay(&o);
  EXPECT_EQ(3u, o.fills.size());
  ASSERT_EQ(1u, o.texts.size());
  EXPECT_EQ(u"1", o.texts[0].text);
}

TEST_F(NaviDebugDrawTest, APartDrawsItsFilteredTrianglesAndRootBoxOnlyWhenAsked) {
  NaviDrawOptions options;
  NaviDrawPart(part_, options, &ez_);
  EXPECT_TRUE(Replay().fills.empty());  // neither the options nor the part ask
  part_.drawParts = 1;
  options.mask = 0x80000000u;  // the closed triangle and the flagless one pass
  NaviDrawPart(part_, options, &ez_);
  Recorded r = Replay();
  EXPECT_EQ(2u, r.fills.size());
  ASSERT_EQ(1u, r.shapes.size());
  EXPECT_EQ(kEzDrawBox, r.shapes[0].kind);
  EXPECT_FLOAT_EQ(2.0f, r.shapes[0].scaleX);  // the root box spans x 0..2
}

TEST_F(NaviDebugDrawTest, GateNodesAndAnAgentsMeshRouteAreMarked) {
  PartGateNode a, b;
  a.position = {0, 0, 0, 1};
  b.position = {3, 0, 0, 1};
  a.links.push_back(&b);
  NaviDrawGateNode(a, &ez_);
  NvmAgentPath agent;
  agent.routes[1].graph = &part_;
  agent.routes[1].state = 1;
  agent.routes[1].path = {2, 1, 0};  // goal first
  NaviDrawAgentRoutes(agent, &ez_);  // drawPath off: nothing
  agent.drawPath = 1;
  agent.drawPathIndices = 1;
  NaviDrawAgentRoutes(agent, &ez_);
  agent.routes[1].state = 0;  // a search in flight is not drawn
  NaviDrawAgentRoutes(agent, &ez_);
  Recorded r = Replay();
  // The gate node's sphere of 0.1 and its line; the route's three markers of 0.5, two
  // lines and three labels.
  ASSERT_EQ(4u, r.shapes.size());
  EXPECT_FLOAT_EQ(0.1f, r.shapes[0].scaleX);
  EXPECT_FLOAT_EQ(0.3f, r.shapes[0].alpha);
  EXPECT_FLOAT_EQ(0.5f, r.shapes[3].scaleX);
  EXPECT_EQ(3, r.lines);
  EXPECT_EQ(3u, r.texts.size());
}

// The lines a page's rows draw.
struct Lines : DbgMenuDraw {
  tl_int32 GetKind() override { return 1; }
  void Tick(tl_float32) override {}
  void MoveByPad(tl_int32) override {}
  void BeginDraw() override {}
  void SetDrawLayer(tl_int32) override {}
  void ResetDrawLayer() override {}
  void DrawBackground() override {}
  void DrawCursor() override {}
  void DrawScrollArrows(bool, bool) override {}
  void DrawScrollBar(tl_int32, tl_int32, tl_int32) override {}
  void PrintHeaderF(const tl_wchar*, ...) override {}
  tl_int32 GetVisibleRows() override { return 1000; }
  void PrintLine(const tl_wchar* text) override { lines.push_back(text); }
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.push_back(text); }
  std::vector<std::u16string> lines;
};

TEST_F(NaviDebugDrawTest, ThePartAndAgentPagesEditTheirRecords) {
  DbgMenuStaticLabelNode root(u"root");
  DbgMenuItemNode* page = NaviBuildPartDebugPage(&part_, &root);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(nullptr, NaviBuildPartDebugPage(&part_, nullptr));
  Lines drawn;
  for (tl_size i = 0; i < page->GetChildCount(); ++i) page->GetChild(i)->Draw(drawn, 0);
  ASSERT_GE(drawn.lines.size(), 11u);
  EXPECT_EQ(u"パーツ描画するか Draw Parts いいえ", drawn.lines[0]);
  EXPECT_EQ(u"ハイライトするメッシュのインデックス -1", drawn.lines[2]);
  EXPECT_EQ(u"PartsTypeIndex:-1", drawn.lines[7]);
  EXPECT_EQ(u"Offset:1.0,1.0,1.0 -> 1.000000, 1.000000, 1.000000, 1.000000", drawn.lines[6]);
  DbgMenuInput right;
  right.flags = DbgMenuInput::kIncrease;
  page->GetChild(0)->Update(right, 0);
  EXPECT_EQ(1, part_.drawParts);
  page->GetChild(2)->Update(right, 0);
  EXPECT_EQ(0, part_.highlightIndex);

  NvmAgentPath agent;
  DbgMenuItemNode* agentPage = NaviBuildAgentDebugPage(&agent, &root);
  ASSERT_NE(nullptr, agentPage);
  EXPECT_EQ(0, agent.reportFailures);
  agentPage->OpenInViews(1);
  EXPECT_EQ(1, agent.reportFailures);  // opening the page asks for the failures
  for (int i = 0; i < 200; ++i) agentPage->GetChild(2)->Update(right, 0);
  EXPECT_FLOAT_EQ(10.0f, agent.nodeReachRadius);  // stops at its maximum
}

// A block of one strip part with a gate graph of two gates joined by one edge.
class GraphBlock : public NaviBlockRecord {
 public:
  GraphBlock() {
    gwtools::McgGate a, b;
    b.position[0] = 6.0f;
    a.links = {{1, 0}};
    b.links = {{0, 0}};
    gwtools::McgEdge e;
    e.gates[1] = 1;
    e.ends[0] = {0, 1};
    e.ends[1] = {4};
    e.cost = 6.0f;
    const std::string mcg = gwtools::WriteMcg({a, b}, {e});
    mcg_.assign(mcg.begin(), mcg.end());
    built = graph_.Build(mcg_.data(), static_cast<tl_uint32>(mcg_.size()));
  }
  tl_int32 GetBlockIndex() const override { return 2; }
  tl_int32 GetMeshPartCount() const override { return 0; }
  NaviMeshParts* GetMeshPart(tl_int32) const override { return nullptr; }
  PartsConnection* GetPartsConnection() const override { return nullptr; }
  GateConnection* GetGateConnection() const override { return &graph_; }
  GateConnection& Graph() { return graph_; }
  bool built = false;

 private:
  std::vector<tl_uint8> mcg_;
  mutable GateConnection graph_{this};
};

std::vector<std::u16string> PageLines(DbgMenuItemNode* page) {
  Lines drawn;
  for (tl_size i = 0; page && i < page->GetChildCount(); ++i) {
    DbgMenuItem* child = page->GetChild(i);
    if (auto* node = dynamic_cast<DbgMenuItemNode*>(child)) {
      DbgMenuString title;
      node->GetText(title);
      drawn.lines.emplace_back(u"[" + std::u16string(title.c_str()) + u"]");
    } else {
      child->Draw(drawn, 0);
    }
  }
  return drawn.lines;
}

TEST(NaviGraphDebugTest, TheGateGraphAndCachePagesShowAndEditTheirRecords) {
  GraphBlock block;
  ASSERT_TRUE(block.built);
  GateConnection& graph = block.Graph();
  DbgMenuStaticLabelNode root(u"root");
  DbgMenuItemNode* page = NaviBuildGateConnectionPage(&graph, &root);
  ASSERT_NE(nullptr, page);
  EXPECT_EQ(nullptr, NaviBuildGateConnectionPage(nullptr, &root));
  const std::vector<std::u16string> lines = PageLines(page);
  const std::vector<std::u16string> expected = {u"[ValidPathCacheDb]", u"Edge Num:1", u"Node Num:2", u"Select GateIdx:-1",
                                                u"MyIdx:-1", u"Next Edge Num:0", u"Next Node Num:0", u"[Gate Edge]"};
  EXPECT_EQ(expected, lines);
  // Selecting gate 1 (right on the first row) shows its indices and links.
  DbgMenuInput right;
  right.flags = DbgMenuInput::kIncrease;
  page->GetChild(3)->Update(right, 0);
  page->GetChild(3)->Update(right, 0);
  EXPECT_EQ(1, graph.selectedGate);
  const std::vector<std::u16string> selected = PageLines(page);
  EXPECT_EQ(u"Select GateIdx:1|WorldIdx:" + std::u16string(1, u'0' + graph.GetGate(1)->blockIndex) + u"|MyIdx:1|",
            selected[3]);
  EXPECT_EQ(u"Next Edge Num:1", selected[5]);
  EXPECT_EQ(u"Next Node Num:1", selected[6]);
  // The edge list: the endpoint triangles of both ends.
  DbgMenuItemNode* edges = dynamic_cast<DbgMenuItemNode*>(page->GetChild(page->GetChildCount() - 1));
  ASSERT_NE(nullptr, edges);
  EXPECT_EQ((std::vector<std::u16string>{u"メッシュコレクト一覧", u"　端点0|01", u"　端点1|4"}), PageLines(edges));

  // The cache page: the switch, the pair clear on the debug numbers, the bucket's records.
  GateValidPathCacheDb* cache = graph.GetCache();
  ASSERT_NE(nullptr, cache);
  ASSERT_TRUE(cache->Store(7, 3, 0x10, 1, 2.5f));
  cache->debugBucket = 3;
  DbgMenuItemNode* cachePage = dynamic_cast<DbgMenuItemNode*>(page->GetChild(0));
  ASSERT_NE(nullptr, cachePage);
  std::vector<std::u16string> cacheLines = PageLines(cachePage);
  ASSERT_GE(cacheLines.size(), 7u);
  EXPECT_EQ(u"キャッシュを使うか|Enable Cache:1", cacheLines[0]);
  EXPECT_EQ(u"Current Head List Idx : 3", cacheLines[5]);
  EXPECT_EQ(u"oState:有|Cost:2.5|Mask:10|prevN:3|curN:7\n", cacheLines[6]);
  NaviDebugPrevNode() = 3;
  NaviDebugCurNode() = 7;
  DbgMenuInput decide;
  decide.flags = DbgMenuInput::kDecide;
  cachePage->GetChild(3)->Update(decide, 0);  // "Test Clear Cache"
  EXPECT_EQ(0, cache->Lookup(0x10, 3, 7));
  EXPECT_EQ(u"xState:有|Cost:2.5|Mask:10|prevN:3|curN:7\n", PageLines(cachePage)[6]);
  cachePage->GetChild(0)->Update(decide, 0);  // the switch
  EXPECT_FALSE(GateValidPathCacheDb::IsEnabled());
  cachePage->GetChild(0)->Update(decide, 0);
  EXPECT_TRUE(GateValidPathCacheDb::IsEnabled());
  NaviDebugPrevNode() = -1;
  NaviDebugCurNode() = -1;

  // The graph's drawing: the edge's line and texts, a sphere and index per gate, the
  // selected one larger.
  EzDraw ez(nullptr, 0, 65536);
  NaviDrawGateConnection(graph, &ez);
  Recorded r;
  ez.GetCommandBuffer()->Replay(&r);
  EXPECT_EQ(1, r.lines);
  ASSERT_EQ(2u, r.shapes.size());
  EXPECT_FLOAT_EQ(0.2f, r.shapes[0].scaleX);
  EXPECT_FLOAT_EQ(0.5f, r.shapes[1].scaleX);
  ASSERT_EQ(3u, r.texts.size());
  EXPECT_EQ(u"Nvm:0 Cost:6.0/6.0 No:0 ", r.texts[0].text);
}

}  // namespace
}  // namespace NS_ZARN

namespace NS_ZARN {
namespace {

// A block of the fixture's strip part and an empty one.
class TwoPartBlock : public NaviBlockRecord {
 public:
  explicit TwoPartBlock(NaviMeshParts* part) : part_(part) {}
  tl_int32 GetBlockIndex() const override { return 0; }
  tl_int32 GetMeshPartCount() const override { return 2; }
  NaviMeshParts* GetMeshPart(tl_int32 i) const override { return i == 0 ? part_ : &other_; }
  PartsConnection* GetPartsConnection() const override { return nullptr; }
  mutable NaviMeshParts other_;

 private:
  NaviMeshParts* part_;
};

TEST_F(NaviDebugDrawTest, TheBlockPageOverwritesEveryPartsMatrixWithItsTestOffsets) {
  TwoPartBlock block(&part_);
  tl_float32 offset[3] = {0.0f, 0.0f, 0.0f};
  DbgMenuStaticLabelNode root(u"root");
  NaviAddBlockMatrixTest(&block, offset, nullptr);  // no page: nothing
  NaviAddBlockMatrixTest(nullptr, offset, &root);   // no block: nothing
  ASSERT_EQ(0u, root.GetChildCount());
  NaviAddBlockMatrixTest(&block, offset, &root);
  const std::vector<std::u16string> expected = {u"Over write nvm mtx[push]", u"Test Offset X:0.0", u"Test Offset Y:0.0",
                                                u"Test Offset Z:0.0"};
  EXPECT_EQ(expected, PageLines(&root));
  // The tweakers step by 0.1 and stop at 1000 and -1000.
  struct Tweak {
    tl_size row;
    tl_uint32 key;
    int presses;
    tl_float32 value;
  };
  DbgMenuInput input;
  const Tweak tweaks[] = {{1, DbgMenuInput::kIncrease, 25, 2.5f},
                          {2, DbgMenuInput::kDecrease, 10, -1.0f},
                          {3, DbgMenuInput::kIncrease, 30, 3.0f}};
  for (const Tweak& t : tweaks) {
    input.flags = t.key;
    for (int i = 0; i < t.presses; ++i) root.GetChild(t.row)->Update(input, 0);
    EXPECT_NEAR(t.value, offset[t.row - 1], 1e-4f) << t.row;
  }
  // Only a decide runs the action: both parts then stand at the offsets.
  input.flags = DbgMenuInput::kIncrease;
  root.GetChild(0)->Update(input, 0);
  EXPECT_FLOAT_EQ(0.0f, part_.GetWorldMatrix().m[0][3]);
  input.flags = DbgMenuInput::kDecide;
  root.GetChild(0)->Update(input, 0);
  for (const NaviMeshParts* p : {static_cast<const NaviMeshParts*>(&part_), static_cast<const NaviMeshParts*>(&block.other_)}) {
    const Mtx34& m = p->GetWorldMatrix();
    EXPECT_NEAR(2.5f, m.m[0][3], 1e-4f);
    EXPECT_NEAR(-1.0f, m.m[1][3], 1e-4f);
    EXPECT_NEAR(3.0f, m.m[2][3], 1e-4f);
    EXPECT_FLOAT_EQ(1.0f, m.m[0][0]);
    EXPECT_FLOAT_EQ(0.0f, m.m[0][1]);
  }
  // The extremes.
  input.flags = DbgMenuInput::kIncrease | DbgMenuInput::kAccelerate | DbgMenuInput::kTimes100;
  for (int i = 0; i < 200; ++i) root.GetChild(1)->Update(input, 0);
  EXPECT_FLOAT_EQ(1000.0f, offset[0]);
}

TEST(WorldAreaNvmDebugTest, TheAreaNodeIsMadeOnceUnderItsParentAndGoesWithTheArea) {
  DbgMenuStaticLabelNode root(u"root");
  {
    WorldAreaNvm area;
    area.Init(0, 10, 1, nullptr);
    area.BuildDebugNode(nullptr);
    EXPECT_EQ(nullptr, area.GetDebugNode());
    area.BuildDebugNode(&root);
    area.BuildDebugNode(&root);
    ASSERT_EQ(1u, root.GetChildCount());
    EXPECT_EQ(std::vector<std::u16string>{u"[World Area Nvm[AreaNo:10]]"}, PageLines(&root));
    area.DeleteDebugNode();
    EXPECT_EQ(0u, root.GetChildCount());
    area.BuildDebugNode(&root);
    ASSERT_EQ(1u, root.GetChildCount());
  }
  EXPECT_EQ(0u, root.GetChildCount());  // the destructor took it
}

}  // namespace
}  // namespace NS_ZARN
