/*
 * Turns a debug-menu request into an HTML page plus a screenshot request. The menu calls
 * UpdateEntry, which builds a DbgReport on the stack; its constructor fixes the name from the
 * clock, and Write settles a free name, fills the page and then asks the graphics manager for the
 * capture. World data comes through an optional link, so a page is still written without one. The
 * manager, the link and the clock are plain file-level pointers with no locking.
 */
#include "Source/Program/DbgReportManImp.h"

#include <cmath>

#include "ClassLibrary/Core/IO/TLFileHandle.h"
#include "ClassLibrary/Core/IO/TLFileStream.h"
#include "ClassLibrary/Core/IO/TLReaderWriter.h"
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "ClassLibrary/Core/Kernel/Memory/TLAllocator.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "ClassLibrary/Core/Text/TLTextEncoding.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Gfx/HgManImp.h"
#include "Source/Sys/MemMan.h"

namespace NS_ZARN {

namespace {

DbgReportManImp* g_manager = nullptr;
DbgReportWorldLink* g_world = nullptr;
TLDateTime (*g_clock)() = nullptr;

constexpr tl_int32 kLine = 512;
// Degrees in one radian (180 / pi): an angle of 0.5 prints as 28.65 deg.
constexpr tl_float32 kDegrees = 57.29578f;
// The suffixes tried before a report gives up: "_2" to "_999".
constexpr tl_int32 kMaxSuffix = 999;

// Null marks an unknown kind; the constructor then leaves the name empty, which makes Write
// refuse.
const tl_wchar* KindWord(tl_int32 kind) {
  switch (kind) {
    case DbgReport::kDefault: return u"Default";
    case DbgReport::kTest: return u"Test";
    case DbgReport::kDrawGroup: return u"DrawGroup";
    case DbgReport::kFrameRate: return u"FrameRate";
    default: return nullptr;
  }
}

bool FileExists(const tl_wchar* path) {
  TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
  return file.IsFile();
}

// One heap line: name, free and total kilobytes, the free share, the largest free block,
// the free block count and the heap id.
void WriteHeapLine(TLIO::TLOutputStreamWriter& out, const tl_wchar* name, TLKR::TLAllocator* heap) {
  tl_wchar line[kLine];
  const tl_uint32 total = heap->GetSize();
  const tl_uint32 free = heap->GetFreeBytes();
  // An empty heap reports 0 instead of dividing by zero; 512 free bytes of 2048 give 25.0.
  const tl_float32 share = total ? 100.0f * static_cast<tl_float32>(free) / static_cast<tl_float32>(total) : 0.0f;
  // Integer division drops the remainder, so 1536 free bytes show as 1.
  TLFormatW(line, kLine - 1, u"%s> FREE:%d/%d[%0.1f%%]", name, static_cast<tl_int32>(free / 1024),
            static_cast<tl_int32>(total / 1024), static_cast<double>(share));
  out.WriteWString(line);
  // A MAX far below FREE points to a fragmented heap.
  TLFormatW(line, kLine - 1, u"  MAX:%d", static_cast<tl_int32>(heap->GetLargestFreeBlock() / 1024));
  out.WriteWString(line);
  TLKR::TLHeapBlockInfo info;
  tl_int32 freeBlocks = 0;
  // The walk takes many calls, so the lock spans all of them to keep other threads from changing
  // the blocks midway. Leaving the loop by a return would keep the heap locked.
  heap->Lock();
  while (heap->WalkBlocks(&info)) {
    if (info.isFree) ++freeBlocks;
  }
  heap->Unlock();
  TLFormatW(line, kLine - 1, u"  NUM:%d", freeBlocks);
  out.WriteWString(line);
  TLFormatW(line, kLine - 1, u"  ID:%d", heap->GetHeapId());
  out.WriteWString(line);
  out.WriteWString(u"<br>\n");
}

void WriteAngles(TLIO::TLOutputStreamWriter& out, const Vec4& a) {
  tl_wchar line[kLine];
  TLFormatW(line, kLine - 1, u" [Ang]rad(%.2f %.2f %.2f) deg(%.2f %.2f %.2f)<br>\n", static_cast<double>(a.x),
            static_cast<double>(a.y), static_cast<double>(a.z), static_cast<double>(a.x * kDegrees),
            static_cast<double>(a.y * kDegrees), static_cast<double>(a.z * kDegrees));
  out.WriteWString(line);
}

}  // namespace

// ---- DbgReport

DbgReport::DbgReport(tl_int32 kind) {
  const tl_wchar* word = KindWord(kind);
  if (!word) return;
  // Read once, so all six fields of the name belong to the same moment.
  const TLDateTime now = DbgReportManImp::Now();
  tl_wchar name[64];
  // Each field is cut to two digits: 9:05:07 ends the name in "_090507". The longest result has 33
  // characters, which leaves room in the buffer for a suffix such as "_999".
  TLFormatW(name, 63, u"dbgreport_%s_%02d%02d%02d_%02d%02d%02d", word, now.GetYear() % 100, now.GetMonth() % 100,
            now.GetDay() % 100, now.GetHour() % 100, now.GetMinute() % 100, now.GetSecond() % 100);
  name_ = name;
  capture_ = true;
}

// Null counts as empty, and text beyond 63 characters is dropped.
void DbgReport::SetComment(const tl_wchar* comment) {
  if (!comment) comment = u"";
  tl_size n = 0;
  while (n < 63 && comment[n]) ++n;
  comment_.assign(comment, n);
}

void DbgReport::FormatPath(tl_wchar* buffer, tl_int32 capacity, const tl_wchar* name) {
  // Every destination writes under the report alias: the console drive paths of the
  // other destinations do not exist here.
  TLFormatW(buffer, capacity - 1, u"cap_dbgrep:/%s.html", name);
}

// Two reports of one kind within the same second get the same base name, which is when suffixes
// are needed. With the base and "_2" taken, the loop settles on "_3". The member name_ changes
// only when a suffixed name is found free; if all are taken it keeps the base.
bool DbgReport::ChooseFreeName() {
  tl_wchar path[128];
  FormatPath(path, 128, name_.c_str());
  if (!FileExists(path)) return true;
  const TLTX::TLFixedWString64 base = name_;
  for (tl_int32 n = 2; n <= kMaxSuffix; ++n) {
    tl_wchar name[64];
    TLFormatW(name, 63, u"%s_%d", base.c_str(), n);
    FormatPath(path, 128, name);
    if (!FileExists(path)) {
      name_ = name;
      return true;
    }
  }
  return false;
}

bool DbgReport::Write() {
  if (name_.empty()) return false;
  bool written = false;
  // Has to come before the path, the heading, the image link and the capture request, since they
  // all read name_ and must agree on the suffix.
  if (ChooseFreeName()) {
    tl_wchar path[128];
    FormatPath(path, 128, name_.c_str());
    TLIO::TLFileHandle file(path, TLGetDefaultHeap(), 0, false);
    TLIO::TLFileOutputStream stream(&file, false, false);
    if (stream.IsOpen()) {
      TLIO::TLCharacterOutputStreamWriter out(&stream, kTLTextEncodingDefault);
      tl_wchar line[kLine];
      out.WriteWString(u"<html><head><title>\n");
      out.WriteWString(u"【ZARN:DBGREP】");
      // Without a comment the page title falls back to the report name.
      out.WriteWString(comment_.empty() ? name_.c_str() : comment_.c_str());
      out.WriteWString(u"\n</title></head><body>\n");
      TLFormatW(line, kLine - 1, u"%s<br>\n", name_.c_str());
      out.WriteWString(line);
      if (capture_) {
        // The link is relative, so the image is looked for beside the page. The capture is
        // requested only further down, after the page is closed.
        TLFormatW(line, kLine - 1, u"<img src='%s.bmp' width='600' height='338'><br>\n", name_.c_str());
        out.WriteWString(line);
      }
      HgManImp* hg = HgManImp::GetInstance();
      TLFormatW(line, kLine - 1, u"FPS:%0.1f<br>\n", static_cast<double>(hg ? hg->GetFrameRate() : 0.0f));
      out.WriteWString(line);
      if (MemMan* mem = MemMan::GetInstance()) {
        // Allocator 0 is asked for only once the game heap exists; otherwise the MAIN line is left
        // out.
        if (TLKR::TLGameHeap0::Exists()) {
          if (TLKR::TLAllocator* main = mem->GetKindAllocator(0)) WriteHeapLine(out, u"MAIN", main);
        }
        if (TLKR::TLAllocator* local = mem->GetLocalHeap()) WriteHeapLine(out, u"LOCAL", local);
      }

      out.WriteWString(u"#PlayerInfo<br>\n");
      DbgReportWorldLink* world = DbgReportManImp::GetWorldLink();
      DbgReportWorldLink::Player player;
      // The link is tested first, so GetPlayer is never called through null; the camera section
      // does the same.
      const bool hasPlayer = world && world->GetPlayer(player);
      if (hasPlayer) {
        TLFormatW(line, kLine - 1, u" %s [%s]<br>\n", player.mapName.c_str(), player.partName.c_str());
        out.WriteWString(line);
        TLFormatW(line, kLine - 1, u" [igPos](%.2f %.2f %.2f)(%.2f) [msPos](%.2f %.2f %.2f)<br>\n",
                  static_cast<double>(player.position.x), static_cast<double>(player.position.y),
                  static_cast<double>(player.position.z), static_cast<double>(player.speed),
                  static_cast<double>(player.blockPosition.x), static_cast<double>(player.blockPosition.y),
                  static_cast<double>(player.blockPosition.z));
        out.WriteWString(line);
        WriteAngles(out, player.angles);
      } else {
        out.WriteWString(u" none<br>\n");
      }

      out.WriteWString(u"#CameraInfo<br>\n");
      DbgReportWorldLink::Camera camera;
      if (world && world->GetCamera(camera)) {
        if (camera.hasBlock) {
          TLFormatW(line, kLine - 1, u" [igPos](%.2f %.2f %.2f) [msPos](%.2f %.2f %.2f)<br>\n",
                    static_cast<double>(camera.position.x), static_cast<double>(camera.position.y),
                    static_cast<double>(camera.position.z), static_cast<double>(camera.blockPosition.x),
                    static_cast<double>(camera.blockPosition.y), static_cast<double>(camera.blockPosition.z));
        } else {
          // Dashes instead of zeros, which would read as a real place in the block.
          TLFormatW(line, kLine - 1, u" [igPos](%.2f %.2f %.2f) [msPos](--, --, --)<br>\n",
                    static_cast<double>(camera.position.x), static_cast<double>(camera.position.y),
                    static_cast<double>(camera.position.z));
        }
        out.WriteWString(line);
        WriteAngles(out, camera.angles);
      } else {
        out.WriteWString(u" none<br>\n");
      }
      out.WriteWString(u"\n</body></html>\n");
      stream.Close();
      written = true;
    }
  }
  // The screenshot is asked for even when the page could not be written.
  if (capture_) {
    if (HgManImp* hg = HgManImp::GetInstance()) hg->RequestNamedCapture(name_.c_str());
  }
  return written;
}

// ---- DbgReportManImp

DbgReportManImp::DbgReportManImp(DbgMenuNode* debugRoot) { BuildDebugPage(debugRoot); }

// The page's entries were registered with this object as their callback target, so they must go
// before it does.
DbgReportManImp::~DbgReportManImp() {
  DbgMenuRemoveOwned(node_);
}

// A second call is ignored, even with another root.
void DbgReportManImp::Create(DbgMenuNode* debugRoot) {
  if (g_manager) return;
  g_manager = new (TLGetDefaultHeap()) DbgReportManImp(debugRoot);
}

// The world link and the clock are left as set, so a manager created later uses them again.
void DbgReportManImp::Destroy() {
  TLDelete(g_manager);
  g_manager = nullptr;
}

DbgReportManImp* DbgReportManImp::GetInstance() { return g_manager; }

void DbgReportManImp::BuildDebugPage(DbgMenuNode* debugRoot) {
  // The node_ test keeps a repeated call from adding the page twice.
  if (!debugRoot || node_) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(debugRoot, u"デバッグレポート");
  if (!node) return;
  node_ = node;
  // The index is handed back to both callbacks and selects text and kind; the test entry, -1, is
  // not added here.
  for (tl_int32 index = 0; index < 2; ++index)
    AddDbgMenuCallbackItem<DbgReportManImp>(node, this, &UpdateEntry, &DrawEntry, index);
}

const tl_wchar* DbgReportManImp::GetEntryText(tl_int32 index) {
  switch (index) {
    case -1: return u"テスト";
    case 0: return u"描画切れ報告(□+○でキャプチャ)";
    case 1: return u"処理落ち報告(□+○でキャプチャ)";
    default: return u"unknown";
  }
}

// The -1 returned for an unknown index cannot be mistaken for a kind, as kinds start at 0.
tl_int32 DbgReportManImp::GetEntryKind(tl_int32 index) {
  switch (index) {
    case -1: return DbgReport::kTest;
    case 0: return DbgReport::kDrawGroup;
    case 1: return DbgReport::kFrameRate;
    default: return -1;
  }
}

// The page is written inside this call, so the menu update waits for the file.
void DbgReportManImp::UpdateEntry(DbgReportManImp*, const DbgMenuInput& input, tl_int32 index) {
  if (!input.IsHeldDecide()) return;
  const tl_int32 kind = GetEntryKind(index);
  if (kind < 0) return;
  DbgReport report(kind);
  report.Write();
}

void DbgReportManImp::DrawEntry(DbgReportManImp*, DbgMenuDraw& draw, tl_int32 index) {
  draw.PrintLine(GetEntryText(index));
}

// Only the pointer is kept: the link must outlive its use here or be replaced by null first.
void DbgReportManImp::SetWorldLink(DbgReportWorldLink* link) { g_world = link; }
DbgReportWorldLink* DbgReportManImp::GetWorldLink() { return g_world; }
void DbgReportManImp::SetClock(TLDateTime (*clock)()) { g_clock = clock; }
TLDateTime DbgReportManImp::Now() { return g_clock ? g_clock() : TLDateTime::GetLocalNow(); }

}  // namespace NS_ZARN
