// The debug pages of a block's gate graph, its valid-path cache and its part connections.
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Navi/GateConnection.h"
#include "Source/Navi/GateValidPathCache.h"
#include "Source/Navi/NaviDebug.h"
#include "Source/Navi/NaviMeshParts.h"
#include "Source/Navi/PartsConnection.h"

namespace NS_ZARN {

namespace {

// The pair that the cache page's single clear works on. Both start at -1, below the 0 to 999 range
// of their tweakers, until a tweaker or a caller of the accessors changes them.
tl_int32 g_debugPrevNode = -1;
tl_int32 g_debugCurNode = -1;

// A row of one or more lines built each draw from its owner; input goes to an optional
// handler.
template <class T>
class NaviGraphRow : public DbgMenuItem {
 public:
  // A text function appends its lines to the vector, which is empty when Draw passes it in; adding
  // no line draws nothing.
  typedef void (*TextFn)(T* owner, tl_int32 param, std::vector<std::u16string>* lines);
  typedef void (*InputFn)(T* owner, tl_int32 param, const DbgMenuInput& input);
  // The parameter is handed to both functions, so one pair of functions can serve several rows. A
  // null input handler makes the row display only. The owner is borrowed and must outlive the row.
  NaviGraphRow(T* owner, TextFn text, InputFn input, tl_int32 param)
      : owner_(owner), text_(text), input_(input), param_(param) {}
  void Update(const DbgMenuInput& input, tl_uint32) override {
    if (input_) input_(owner_, param_, input);
  }
  void Draw(DbgMenuDraw& draw, tl_uint32) override {
    std::vector<std::u16string> lines;
    text_(owner_, param_, &lines);
    for (const std::u16string& line : lines) draw.PrintLine(line.c_str());
  }

 private:
  T* owner_;
  TextFn text_;
  InputFn input_;
  tl_int32 param_;
};

// Formats in a local buffer of 256 units and returns a string with its own copy, so the result
// stays valid after the call.
template <class... Args>
std::u16string NaviFormat(TLFormatStringW<TLFormatArg<Args>...> format, Args... args) {
  tl_wchar text[256];
  TLFormatWUnchecked(text, 255, format.text, TLFormatPass(args)...);
  return text;
}

// States other than 1 and 2 share the last label.
const tl_wchar* NaviCacheStateText(tl_int32 state) {
  return state == 1 ? u"有" : state == 2 ? u"無" : u"なし";
}

std::u16string NaviCacheCostText(tl_float32 cost) {
  // The limit is the largest finite float, so that value and infinity print as a word meaning
  // impossible instead of a number with 39 digits.
  if (cost >= 3.4028235e38f) return u"不可";
  return NaviFormat(u"%.1f", static_cast<double>(cost));
}

// ---- the cache page

void NaviCacheSwitch(GateValidPathCacheDb*, tl_int32, std::vector<std::u16string>* lines) {
  // The setting is static, so the owner is ignored and the row shows the same value on the page of
  // each cache.
  lines->push_back(NaviFormat(u"キャッシュを使うか|Enable Cache:%d", GateValidPathCacheDb::IsEnabled() ? 1 : 0));
}
void NaviCacheSwitchInput(GateValidPathCacheDb*, tl_int32, const DbgMenuInput& input) {
  if (input.flags & (DbgMenuInput::kIncrease | DbgMenuInput::kDecrease | DbgMenuInput::kDecide)) {
    GateValidPathCacheDb::SetEnabled(!GateValidPathCacheDb::IsEnabled());
  }
}
// A parameter of 0 clears the debug pair and any other value clears the whole cache. Only decide
// triggers it, so moving left or right on the row clears nothing.
void NaviCacheClear(GateValidPathCacheDb* cache, tl_int32 all, const DbgMenuInput& input) {
  if (!(input.flags & DbgMenuInput::kDecide)) return;
  if (all) {
    cache->ClearAll();
  } else {
    cache->ClearPair(g_debugPrevNode, g_debugCurNode);
  }
}
// The label is picked by the same parameter as the action, which keeps the two in step for each
// row.
void NaviCacheClearText(GateValidPathCacheDb*, tl_int32 all, std::vector<std::u16string>* lines) {
  lines->push_back(all ? u"Dbg All Clear Cache≪PushEnter≫" : u"Test Clear Cache≪PushEnter≫");
}
void NaviCacheBucket(GateValidPathCacheDb* cache, tl_int32, std::vector<std::u16string>* lines) {
  lines->push_back(NaviFormat(u"Current Head List Idx : %d", cache->debugBucket));
  // Follows the bucket's chain until a null link, so an empty bucket shows just its heading. The
  // leading o or x tells whether the record counts as valid.
  for (const GateValidPathCacheRecord* r = cache->GetHead(cache->debugBucket); r; r = r->next) {
    const std::u16string cost = NaviCacheCostText(r->cost);
    lines->push_back(NaviFormat(u"%lsState:%ls|Cost:%ls|Mask:%x|prevN:%d|curN:%d\n", r->IsValid() ? u"o" : u"x",
                                NaviCacheStateText(r->GetState()), cost.c_str(), r->mask,
                                static_cast<tl_int32>(r->prevNode), static_cast<tl_int32>(r->curNode)));
  }
}
// Each step is tested before it is taken, so the index stays within 0 to kBuckets - 1 and does not
// wrap; the text row relies on that when it asks for the bucket's head.
void NaviCacheBucketInput(GateValidPathCacheDb* cache, tl_int32, const DbgMenuInput& input) {
  if ((input.flags & DbgMenuInput::kIncrease) && cache->debugBucket < GateValidPathCacheDb::kBuckets - 1) ++cache->debugBucket;
  if ((input.flags & DbgMenuInput::kDecrease) && cache->debugBucket > 0) --cache->debugBucket;
}
void NaviCachePool(GateValidPathCacheDb* cache, tl_int32, std::vector<std::u16string>* lines) {
  const GateValidPathCacheRecordPool& pool = cache->GetPool();
  const GateValidPathCacheRecord* records = pool.GetRecords();
  // Runs over the pool's capacity, not over the records in use, so idle slots are listed too.
  // Without a record array the loop ends at once.
  for (tl_int32 i = 0; records && i < pool.GetCapacity(); ++i) {
    const GateValidPathCacheRecord& r = records[i];
    lines->push_back(NaviFormat(u"Idx:%d|Cnt:%d|prev%d|cur%d|mask%x", i, static_cast<tl_int32>(r.hits),
                                static_cast<tl_int32>(r.prevNode), static_cast<tl_int32>(r.curNode), r.mask));
  }
}

// ---- the gate graph page

void NaviGateCounts(GateConnection* gates, tl_int32 which, std::vector<std::u16string>* lines) {
  lines->push_back(which == 0 ? NaviFormat(u"Edge Num:%d", gates->GetEdgeCount())
                              : NaviFormat(u"Node Num:%d", gates->GetGateCount()));
}
// One function serves the four rows about the selected gate. The gate is looked up again at each
// draw, and where the index has no gate the rows show -1, -1, 0 and 0.
void NaviSelectedGate(GateConnection* gates, tl_int32 row, std::vector<std::u16string>* lines) {
  const GateNode* gate = gates->GetGate(gates->selectedGate);
  switch (row) {
    case 0: {
      if (!gate) {
        lines->push_back(u"Select GateIdx:-1");
        return;
      }
      std::u16string text = NaviFormat(u"Select GateIdx:%d|WorldIdx:%d|MyIdx:%d|", gates->selectedGate, gate->blockIndex,
                                       gate->nodeIndex);
      // The two tags are tested separately, so a gate that is both dynamic and a dummy gets both,
      // each with its id.
      if (gate->dynamic) text += NaviFormat(u"動的:%d|", gate->id);
      if (gate->IsDummy()) text += NaviFormat(u"ダミー:%d|", gate->id);
      lines->push_back(text);
      return;
    }
    case 1: lines->push_back(NaviFormat(u"MyIdx:%d", gate ? gate->nodeIndex : -1)); return;
    case 2: lines->push_back(NaviFormat(u"Next Edge Num:%d", gate ? static_cast<tl_int32>(gate->edges.size()) : 0)); return;
    default: lines->push_back(NaviFormat(u"Next Node Num:%d", gate ? static_cast<tl_int32>(gate->linked.size()) : 0)); return;
  }
}
void NaviSelectedGateInput(GateConnection* gates, tl_int32 row, const DbgMenuInput& input) {
  // The other three rows share this handler but must leave the selection alone.
  if (row != 0) return;
  const tl_int32 step = (input.flags & DbgMenuInput::kAccelerate) ? 10 : 1;
  if (input.flags & DbgMenuInput::kIncrease) gates->selectedGate += step;
  if (input.flags & DbgMenuInput::kDecrease) gates->selectedGate -= step;
  // Clamping comes after the step, so a fast step from 5 down gives -5 and then -1, and one from
  // 9995 up gives 10005 and then 9999. The upper limit does not depend on the gate count, so the
  // selection can pass the last gate.
  if (gates->selectedGate < -1) gates->selectedGate = -1;
  if (gates->selectedGate > 9999) gates->selectedGate = 9999;
}
// Writes three lines per edge: a heading and one line for each of its two sides. A side without a
// gate still gets its line, with no triangles after the label, so the layout stays regular.
void NaviGateEdges(GateConnection* gates, tl_int32, std::vector<std::u16string>* lines) {
  for (tl_int32 e = 0; e < gates->GetEdgeCount(); ++e) {
    const GateEdge* edge = gates->GetEdge(e);
    if (!edge) continue;
    lines->push_back(u"メッシュコレクト一覧");
    for (int side = 0; side < 2; ++side) {
      std::vector<tl_int32> ends;
      if (edge->gates[side]) gates->GetEndpoints(edge, edge->gates[side], ends);
      std::u16string line = side ? u"　端点1|" : u"　端点0|";
      for (tl_int32 t : ends) line += NaviFormat(u"%d", t);
      lines->push_back(line);
    }
  }
}

// ---- the part connections page

void NaviPartNodes(PartsConnection* parts, tl_int32, std::vector<std::u16string>* lines) {
  lines->push_back(NaviFormat(u"保持しているNvm数:%d", parts->GetNodeCount()));
  for (tl_int32 i = 0; i < parts->GetNodeCount(); ++i) {
    // A node without a mesh keeps its line and number, with an empty name.
    const NaviMeshParts* mesh = parts->GetNodeMesh(parts->GetNode(i));
    lines->push_back(NaviFormat(u"%d %ls", i, mesh ? mesh->GetName().c_str() : u""));
  }
}
void NaviPrintAdjacency(PartsConnection*, tl_int32, std::vector<std::u16string>* lines) {
  lines->push_back(u"Print Adjacency Parts Node");
}

}  // namespace

// The accessors return references, so callers outside can set the pair that the clear row will
// use.
tl_int32& NaviDebugPrevNode() { return g_debugPrevNode; }
tl_int32& NaviDebugCurNode() { return g_debugCurNode; }

DbgMenuItemNode* NaviBuildPathCachePage(GateValidPathCacheDb* cache, DbgMenuItemNode* parent) {
  if (!cache || !parent) return nullptr;
  DbgMenuItemNode* page = AddDbgMenuStaticLabelNode(parent, u"ValidPathCacheDb");
  if (!page) return nullptr;
  using Row = NaviGraphRow<GateValidPathCacheDb>;
  DbgMenuAddOwned(page, new Row(cache, &NaviCacheSwitch, &NaviCacheSwitchInput, 0));
  // Bound to the file's own variables rather than to the cache, so editing the pair on one page
  // changes it on the others.
  AddDbgMenuTweaker<tl_int32>(page, &g_debugPrevNode, u"デバッグ用 前ノード|prevNode:%d", 0, 999, 1, 0, 1.0f);
  AddDbgMenuTweaker<tl_int32>(page, &g_debugCurNode, u"デバッグ用 今ノード|curNode:%d", 0, 999, 1, 0, 1.0f);
  // Parameter 0 makes the row that clears the pair, and 1 below makes the row that clears
  // everything.
  DbgMenuAddOwned(page, new Row(cache, &NaviCacheClearText, &NaviCacheClear, 0));
  DbgMenuAddOwned(page, new Row(cache, &NaviCacheClearText, &NaviCacheClear, 1));
  DbgMenuAddOwned(page, new Row(cache, &NaviCacheBucket, &NaviCacheBucketInput, 0));
  if (DbgMenuItemNode* pool = AddDbgMenuStaticLabelNode(page, u"Record Pool")) {
    DbgMenuAddOwned(pool, new Row(cache, &NaviCachePool, nullptr, 0));
  }
  return page;
}

DbgMenuItemNode* NaviBuildGateConnectionPage(GateConnection* gates, DbgMenuItemNode* parent) {
  if (!gates || !parent) return nullptr;
  DbgMenuItemNode* page = AddDbgMenuStaticLabelNode(parent, u"Gate Connection");
  if (!page) return nullptr;
  // The result is not needed: without a cache the builder returns null and this page simply lacks
  // that entry.
  NaviBuildPathCachePage(gates->GetCache(), page);
  using Row = NaviGraphRow<GateConnection>;
  DbgMenuAddOwned(page, new Row(gates, &NaviGateCounts, nullptr, 0));
  DbgMenuAddOwned(page, new Row(gates, &NaviGateCounts, nullptr, 1));
  // The row numbers 0 to 3 must match the cases in NaviSelectedGate, and row 0 is the one that
  // takes input.
  for (tl_int32 row = 0; row < 4; ++row) DbgMenuAddOwned(page, new Row(gates, &NaviSelectedGate, &NaviSelectedGateInput, row));
  if (DbgMenuItemNode* edges = AddDbgMenuStaticLabelNode(page, u"Gate Edge")) {
    DbgMenuAddOwned(edges, new Row(gates, &NaviGateEdges, nullptr, 0));
  }
  return page;
}

DbgMenuItemNode* NaviBuildPartsConnectionPage(PartsConnection* parts, DbgMenuItemNode* parent) {
  if (!parts || !parent) return nullptr;
  DbgMenuItemNode* page = AddDbgMenuStaticLabelNode(parent, u"Parts Connection");
  if (!page) return nullptr;
  using Row = NaviGraphRow<PartsConnection>;
  // The row reads the nodes at each draw, so parts added after the page was built appear as well.
  DbgMenuAddOwned(page, new Row(parts, &NaviPartNodes, nullptr, 0));
  DbgMenuAddOwned(page, new Row(parts, &NaviPrintAdjacency, nullptr, 0));
  return page;
}

}  // namespace NS_ZARN
