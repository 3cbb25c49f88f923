// The debug menu's part of the report: the "debug_menu" object shows the debug menu over
// the running game: whether it is open, the shown page of view 0 (titles from the root)
// and its entries, the focused view and the pages of the views shown so far, the pages
// view 0 showed during the run in order (and, with --report, each visit's rows and drawing
// as on its last frame), the texts the last drawn frame recorded on the screen layer, and
// where the local player's page stands in the tree. The spine's observer
// (SetSpineObserver) records what the frames drew.
#include <array>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuMan.h"
#include "Source/DbgMenu/DbgMenuViewDriver.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/FieldArea/FieldArea.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Map/MapName.h"
#include "Source/Harness/ProgramFigures.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Sys/GamePropertyTable.h"
#include "Source/Harness/DebugMenuPageLog.h"
#include "Source/Harness/ProgramReport.h"
#include "Source/Task/DebugSteps/DebugStepLinks.h"

namespace NS_ZARN {

namespace {


// Collects the texts of a replayed screen-layer recording.
class ScreenTextSink : public EzDrawReplaySink {
 public:
  void Line(const Vec4& a, const Vec4& b, const EzDrawState&) override {
    ++lines;
    if (lineEnds.size() < 512) lineEnds.push_back({a.x, a.y, a.z, b.x, b.y, b.z});
  }
  void Shape(EzDrawShapeKind, const Mtx34&, const EzDrawState&) override { ++shapes; }
  void Triangle(const Vec4 (&)[3], bool, const EzDrawState&) override { ++triangles; }
  void Text(const Vec4&, const tl_float32 (&)[2], const tl_wchar* text, const EzDrawState&) override {
    texts.emplace_back(text ? text : u"");
  }
  std::vector<std::u16string> texts;
  std::vector<std::array<tl_float32, 6>> lineEnds;  // the first 512 lines' ends
  long lines = 0;
  long shapes = 0;
  long triangles = 0;
};

struct DebugMenuSeen {
  std::vector<std::u16string> screenTexts;  // of the last frame drawn with the menu open
  ScreenTextSink world;                      // the world debug drawer's last frame
  std::vector<std::u16string> pages;        // the shown pages, each when it began to show
  long openFrames = 0;
  DebugMenuPageLog visits;                   // every page shown, as on its last frame (--report only)
};
DebugMenuSeen g_menuSeen;

DbgMenuItemNode* Root() { return GetProgramFigures().debugMenuRoot(); }

std::u16string Title(DbgMenuItemNode* node) {
  DbgMenuString text;
  node->GetText(text);
  return std::u16string(text.c_str(), text.size());
}

// The shown page as its titles from the root, joined by " / ".
std::u16string ShownPath(DbgMenuItemNode* root, tl_int32 view = 0) {
  DbgMenuItemNode* path[DbgMenuViewDriver::kMaxDepth];
  tl_int32 depth = 0;
  DbgMenuItemNode* page = DbgMenuViewDriver::FindPage(root, view, path, &depth);
  std::u16string joined;
  for (tl_int32 i = 0; i <= depth; ++i) {
    if (i) joined += u" / ";
    joined += Title(i == depth ? page : path[i]);
  }
  return joined;
}

// Prints the lines an entry draws.
class LineCollector : public DbgMenuDraw {
 public:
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
  void PrintLineAt(tl_int32, tl_int32, const tl_wchar* text) override { lines.emplace_back(text ? text : u""); }
  void PrintLine(const tl_wchar* text) override { PrintLineAt(0, 0, text); }
  tl_int32 GetVisibleRows() override { return 1000; }
  std::vector<std::u16string> lines;
};

// The page's rows (a node's title, an entry's first drawn line) and the row under view
// 0's cursor (-1: none).
std::vector<std::u16string> PageEntries(DbgMenuItemNode* page, long long* cursorIndex) {
  DbgMenuItem* cursor = DbgMenuViewDriver::CursorEntry(page, 0);
  std::vector<std::u16string> rows;
  *cursorIndex = -1;
  for (tl_size i = 0; i < page->GetChildCount(); ++i) {
    DbgMenuItem* child = page->GetChild(i);
    if (child == cursor) *cursorIndex = static_cast<long long>(i);
    if (auto* node = dynamic_cast<DbgMenuNode*>(child)) {
      rows.push_back(Title(static_cast<DbgMenuItemNode*>(node)));
      continue;
    }
    LineCollector lines;
    child->Draw(lines, 0);
    rows.push_back(lines.lines.empty() ? std::u16string() : lines.lines.front());
  }
  return rows;
}

// Before the graphics frame takes the screen layer's recording: the texts drawn while
// the menu is open, what the world debug drawer recorded, and the page shown.
void ObserveSpine(const char* step, float) {
  if (!step || std::strcmp(step, "HgManImp::Update") != 0) return;
  DbgMenuMan* menu = DbgMenuMan::GetInstance();
  DbgMenuItemNode* root = Root();
  if (!menu || !menu->IsOpen() || !root) return;
  ++g_menuSeen.openFrames;
  HgManImp* graphics = HgManImp::GetInstance();
  if (EzDraw* world = graphics ? graphics->GetEzDraw(0) : nullptr) {
    g_menuSeen.world = ScreenTextSink();
    world->GetCommandBuffer()->Replay(&g_menuSeen.world);
  }
  EzDraw* draw = graphics ? graphics->GetEzDraw(1) : nullptr;
  if (draw) {
    ScreenTextSink sink;
    draw->GetCommandBuffer()->Replay(&sink);
    g_menuSeen.screenTexts = std::move(sink.texts);
  }
  std::u16string shown = ShownPath(root);
  if (ProgramReportAsked()) {
    DebugMenuPageShot shot;
    shot.page = shown;
    shot.entries = PageEntries(DbgMenuViewDriver::FindPage(root, 0, nullptr, nullptr), &shot.cursor);
    shot.screenTexts = g_menuSeen.screenTexts;
    shot.worldTexts = g_menuSeen.world.texts;
    shot.lineEnds = g_menuSeen.world.lineEnds;
    shot.lines = g_menuSeen.world.lines;
    shot.shapes = g_menuSeen.world.shapes;
    shot.triangles = g_menuSeen.world.triangles;
    g_menuSeen.visits.Record(std::move(shot));
  }
  if (g_menuSeen.pages.empty() || g_menuSeen.pages.back() != shown) g_menuSeen.pages.push_back(std::move(shown));
}

// The index path from the root to the node (false when it is not under the root).
bool PathTo(DbgMenuItemNode* from, const DbgMenuItem* target, std::vector<long long>& path, int depth) {
  if (depth > DbgMenuViewDriver::kMaxDepth) return false;
  for (tl_size i = 0; i < from->GetChildCount(); ++i) {
    DbgMenuItem* child = from->GetChild(i);
    path.push_back(static_cast<long long>(i));
    if (child == target) return true;
    if (auto* node = dynamic_cast<DbgMenuItemNode*>(child); node && PathTo(node, target, path, depth + 1)) return true;
    path.pop_back();
  }
  return false;
}

// Every page (node) of the tree to the given depth, as its title and index path, in
// depth-first order (at most 3000).
void WriteNodePaths(ReportWriter& out, DbgMenuItemNode* from, std::vector<long long>& path, int depth, int* written) {
  if (depth > 6) return;
  for (tl_size i = 0; i < from->GetChildCount() && *written < 3000; ++i) {
    auto* node = dynamic_cast<DbgMenuItemNode*>(from->GetChild(i));
    if (!node) continue;
    path.push_back(static_cast<long long>(i));
    out.BeginObject(nullptr);
    out.WideText("title", Title(node).c_str());
    out.BeginArray("path");
    for (long long k : path) out.Integer(nullptr, k);
    out.EndArray();
    out.EndObject();
    ++*written;
    WriteNodePaths(out, node, path, depth + 1, written);
    path.pop_back();
  }
}

void WriteDebugMenu(ReportWriter& out) {
  DbgMenuMan* menu = DbgMenuMan::GetInstance();
  DbgMenuItemNode* root = Root();
  if (!menu || !root) {
    out.Null("debug_menu");
    return;
  }
  out.BeginObject("debug_menu");
  out.Boolean("open", menu->IsOpen());
  out.Integer("open_frames", g_menuSeen.openFrames);
  out.WideText("page", ShownPath(root).c_str());
  // The view with the input focus and the page of every view shown so far (null: not shown).
  out.Integer("focus_view", menu->GetFocusView());
  out.BeginArray("view_pages");
  for (tl_int32 view = 0; view < 4; ++view) {
    if (menu->GetShownViews() & (1u << view)) {
      out.WideText(nullptr, ShownPath(root, view).c_str());
    } else {
      out.Null(nullptr);
    }
  }
  out.EndArray();
  long long cursorIndex = -1;
  const std::vector<std::u16string> rows =
      PageEntries(DbgMenuViewDriver::FindPage(root, 0, nullptr, nullptr), &cursorIndex);
  out.BeginArray("entries");
  for (const std::u16string& row : rows) out.WideText(nullptr, row.c_str());
  out.EndArray();
  out.Integer("cursor", cursorIndex);
  // Every page view 0 showed, as it stood on the visit's last frame.
  g_menuSeen.visits.Write(out);
  out.BeginArray("pages_seen");
  for (const std::u16string& shown : g_menuSeen.pages) out.WideText(nullptr, shown.c_str());
  out.EndArray();
  out.BeginArray("screen_texts");
  for (const std::u16string& text : g_menuSeen.screenTexts) out.WideText(nullptr, text.c_str());
  out.EndArray();
  // What the world's debug drawer recorded in that frame: its 3D texts, lines and shapes.
  out.BeginObject("world_drawing");
  out.BeginArray("texts");
  for (const std::u16string& text : g_menuSeen.world.texts) out.WideText(nullptr, text.c_str());
  out.EndArray();
  out.Integer("lines", g_menuSeen.world.lines);
  out.BeginArray("line_ends");
  for (const auto& ends : g_menuSeen.world.lineEnds) {
    out.BeginArray(nullptr);
    for (tl_float32 v : ends) out.Number(nullptr, v);
    out.EndArray();
  }
  out.EndArray();
  out.Integer("shapes", g_menuSeen.world.shapes);
  out.Integer("triangles", g_menuSeen.world.triangles);
  out.EndObject();
  out.BeginArray("node_paths");
  {
    std::vector<long long> nodePath;
    int written = 0;
    WriteNodePaths(out, root, nodePath, 0, &written);
  }
  out.EndArray();
  const WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  const ChrIns* player = chrs ? chrs->localPlayer : nullptr;
  std::vector<long long> path;
  if (player && player->debugMenuNodes[0] && PathTo(root, player->debugMenuNodes[0], path, 0)) {
    out.BeginArray("player_page_path");
    for (long long i : path) out.Integer(nullptr, i);
    out.EndArray();
  } else {
    out.Null("player_page_path");
  }
  out.EndObject();
}

const bool g_debugMenuReportRegistered = [] {
  SetSpineObserver(&ObserveSpine);
  AddReportContributor(80, &WriteDebugMenu);
  return true;
}();

}  // namespace

}  // namespace NS_ZARN
