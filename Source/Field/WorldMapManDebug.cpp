// The map parts' debug pages: the manager's node with the two shadow override list
// boxes; per loaded block a page with its display and back group words, the export tool
// (source and target part, the dated file name, output and reset) and one item per part
// ("●" ready, "○" not) whose page holds its debug switches and its "[MAP INFO](*)" page
// (draw groups, draw-parameter ids, event entity id and its own export line).
#include <cstdio>

#include "Platform/Win32/Win32Time.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/MapLayoutRecords.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

namespace {

// Stays null until SetExportClock installs a replacement; Now() then falls back to the local
// system time. Whoever sets it decides the time that goes into the export file names.
void (*g_exportClock)(WorldMapManImp::ExportTime* out) = nullptr;

// Both list boxes in WorldMapManImp::BuildDebugPage pass the length 3 by hand, so another entry
// means changing those calls as well.
const DbgMenuListEntry kShadowModes[3] = {{u"DEFAULT", -1}, {u"ALL OFF", 0}, {u"ALL ON", 1}};

// The map name of the layout as narrow text ("" without one).
std::string MapNameOfLayout(const MsbView* layout) {
  tl_wchar wide[16] = {};
  if (!layout || !MapNameFromMapId(layout->GetMapId(), wide)) return std::string();
  std::string out;
  // The cast keeps only the low byte of each character, which is lossless for plain ASCII names
  // and for nothing wider.
  for (const tl_wchar* p = wide; *p; ++p) out += static_cast<char>(*p);
  return out;
}

// A narrow layout name as wide text for the menu.
DbgMenuString WideLayoutName(const char* name) {
  tl_wchar wide[128];
  DecodeLayoutName(name, wide);
  return DbgMenuString(wide);
}

// The 32 bits of a word from the highest, "■" set and "□" clear, a space after every
// eight.
void AppendMaskBits(DbgMenuString& text, tl_uint32 word) {
  // The test on bit puts spaces after bits 24, 16 and 8 but none after bit 0. 0x80000001 gives one
  // filled box, thirty empty ones and a filled one, in four groups of eight.
  for (int bit = 31; bit >= 0; --bit) {
    text.append((word >> bit) & 1u ? u"■" : u"□");
    if (bit % 8 == 0 && bit) text.append(u" ");
  }
}

// The decide input (○); the reset input (△) of the tool lines.
bool IsDecidePress(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kDecide); }
// The export lines ("□+○:出力") write only on the two-button decide.
bool IsHeldDecidePress(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && r.input->IsHeldDecide(); }
// Kind 2 is the call that asks for a line's text, so it never counts as a press.
bool IsResetPress(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kReset); }
// -1, 0 or 1 from the increase and decrease inputs.
tl_int32 InputStep(const DbgMenuCbRecord& r) {
  if (r.kind == 2 || !r.input) return 0;
  const bool up = (r.input->flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (r.input->flags & DbgMenuInput::kDecrease) != 0;
  // Increase and decrease held together cancel out to 0.
  return up == down ? 0 : up ? 1 : -1;
}

// A null parent gives null back, so lines can be added below a node that was never made. The param
// comes back as the callback's third argument, which is how one callback serves many lines. The
// node works on the raw owner pointer, so the owner has to outlive it.
template <class T>
DbgMenuItemNode* AddMapPartLine(DbgMenuItemNode* parent, T* owner, tl_int32 (*callback)(T*, DbgMenuCbRecord&, tl_int32),
                         tl_int32 param, const tl_wchar* title = u"") {
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<T>(title, owner, callback, param));
}

// ---- a part's item, its switches and its layout information

enum PartLine : tl_int32 {
  kPartItem,
  kSwitchDmyPoly,
  kSwitchAabb,
  kSwitchVisible,
  kInfoGroups0,  // .. kInfoGroups0 + 3
  // Takes the values 4 to 7, one per mask word, and kInfoIds continues at 8. BuildPartPage runs
  // from here to kInfoExport without a gap, so a new information line belongs inside that range.
  kInfoIds = kInfoGroups0 + 4,
  kInfoEntity,
  kInfoExport,
};

void BuildPartPage(MapIns& ins);

// Serves the part's own item and the lines of its page, told apart by the line value. The layout
// record is read again on each call, so the texts follow the current layout data.
tl_int32 PartLineCallback(MapIns* ins, DbgMenuCbRecord& r, tl_int32 line) {
  const MsbView* layout = ins->layout;
  MapPartCommon common;
  if (layout) ReadMapPartCommon(*layout, ins->partIndex, &common);
  switch (line) {
    case kPartItem:
      if (r.kind == 2) {
        // The top byte of the map id is the A number and the next byte the B number: 0x3C2A0000
        // shows as A60B42. Without a layout the id is 0, which shows as A00B0.
        const tl_uint32 id = layout ? layout->GetMapId() : 0;
        r.text->format(u"%sA%02dB%d:%s", ins->IsReady() ? u"●" : u"○", static_cast<tl_int32>(id >> 24),
                       static_cast<tl_int32>((id >> 16) & 0xFF), WideLayoutName(ins->GetName()).c_str());
      } else if (IsDecidePress(r)) {
        ins->debug |= kMapDbgAabbOnce;
        // The page's lines come into being on the first decide; later presses find children under
        // the node and add nothing.
        BuildPartPage(*ins);
      }
      return 0;
    case kSwitchDmyPoly:
    case kSwitchAabb:
    case kSwitchVisible: {
      // Visibility lives in the part's show byte and the other two switches in its debug byte. The
      // reference lets the shared code below read and flip the right one in place.
      tl_uint8& bits = line == kSwitchVisible ? ins->show : ins->debug;
      const tl_uint8 bit = line == kSwitchDmyPoly ? kMapDbgDmyPoly : line == kSwitchAabb ? kMapDbgAabb : kMapShowDebug;
      if (r.kind == 2) {
        const tl_int32 on = (bits & bit) ? 1 : 0;
        if (line == kSwitchDmyPoly) {
          r.text->format(u"【%d】<IsDispDmyPly", on);
        } else if (line == kSwitchAabb) {
          r.text->format(u"【%d】<IsDispAabb", on);
        } else {
          r.text->format(u"【%d】<IsVisibleForDebug", on);
        }
      } else if (IsDecidePress(r)) {
        if (line == kSwitchVisible) {
          // Visibility is set through the manager to the opposite of its present state, while the
          // other switches are flipped directly in the byte.
          WorldMapManImp::SetShownForDebug(*ins, (bits & bit) == 0);
        } else {
          bits = static_cast<tl_uint8>(bits ^ bit);
        }
      }
      return 0;
    }
    case kInfoIds:
      if (r.kind == 2) {
        r.text->format(u"LightId≪%02d≫ FogId≪%02d≫ ScatId≪%02d≫<DispInfo", common.ids[0], common.ids[1], common.ids[2]);
      }
      return 0;
    case kInfoEntity:
      if (r.kind == 2) r.text->format(u"EventEntityId≪%d≫", common.eventEntityId);
      return 0;
    case kInfoExport: {
      // The name is made anew on each call with the time of that call, so the file written on a
      // press can carry a later time than the text last drawn.
      const std::string name =
          WorldMapManImp::PartExportFileName(MapNameOfLayout(layout).c_str(), ins->GetName(), WorldMapManImp::Now());
      if (r.kind == 2) {
        r.text->format(u"MapStudioExp>【%s】", WideLayoutName(name.c_str()).c_str());
      } else if (IsDecidePress(r) && layout) {
        WorldMapPartBackend* be = GetWorldMapPartBackend();
        const std::string path = WorldMapManImp::ExportPath(name);
        if (be && !path.empty()) {
          be->WriteTextFile(path.c_str(), WorldMapManImp::BuildExportText(*layout, ins->partIndex, ins->GetName()));
        }
      }
      return 0;
    }
    default:
      if (r.kind == 2 && line >= kInfoGroups0 && line < kInfoGroups0 + 4) {
        DrawGroupMask groups = {};
        if (layout) ReadMapPartDrawGroups(*layout, ins->partIndex, &groups);
        r.text->format(u"DrawGroup>");
        AppendMaskBits(*r.text, groups.words[line - kInfoGroups0]);
      }
      return 0;
  }
}

// Hangs the switches and the information page under the part's item. It does nothing without an
// item or when the item already has children, so repeated presses add no duplicates.
void BuildPartPage(MapIns& ins) {
  DbgMenuItemNode* node = ins.debugNode;
  if (!node || node->GetChildCount() > 0) return;
  for (tl_int32 line : {kSwitchDmyPoly, kSwitchAabb, kSwitchVisible}) AddMapPartLine(node, &ins, &PartLineCallback, line);
  // A heading with neither owner nor callback; T is spelled out because it cannot be deduced from
  // null pointers.
  DbgMenuItemNode* info = AddMapPartLine<MapIns>(node, nullptr, nullptr, 0, u"[MAP INFO](*)");
  for (tl_int32 line = kInfoGroups0; line <= kInfoExport; ++line) AddMapPartLine(info, &ins, &PartLineCallback, line);
}

void LocalExportClock(WorldMapManImp::ExportTime* out) {
  SYSTEMTIME t;
  GetLocalTime(&t);
  *out = {t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond};
}

}  // namespace

// ---- the manager

void WorldMapManImp::SetExportClock(void (*clock)(ExportTime* out)) { g_exportClock = clock; }

WorldMapManImp::ExportTime WorldMapManImp::Now() {
  ExportTime t = {};
  (g_exportClock ? g_exportClock : &LocalExportClock)(&t);
  return t;
}

// Works once: while debugNode_ is set, a further call returns at once. The list boxes are bound to
// the addresses of the manager's override fields, so the manager has to outlive the page.
void WorldMapManImp::BuildDebugPage(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = DbgMenuAddOwned(parent, new DbgMenuStaticLabelNode(u"WORLD MAP MAN"));
  if (!debugNode_) return;
  DbgMenuAddOwned(debugNode_, NewDbgMenuListBox(u"【%s】<ForceShadowSrcChangeMode", &forceShadowSrc_, kShadowModes, 3));
  DbgMenuAddOwned(debugNode_, NewDbgMenuListBox(u"【%s】<ForceShadowDstChangeMode", &forceShadowDst_, kShadowModes, 3));
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    // A block with neither parts nor a layout at this moment gets no page.
    if (blocks_[i].count_ > 0 || (blocks_[i].block_ && blocks_[i].block_->GetLayout())) blocks_[i].BuildDebugPage(debugNode_);
  }
}

// ---- a block's page

namespace {
// DebugLine treats every value below kExportSource as a mask line and subtracts the group's first
// value to find the word, so the two groups of four must stay in front.
enum BlockLine : tl_int32 {
  kDispGroups0 = 0,  // .. 3
  kBackGroups0 = 4,  // .. 7
  kExportSource = 8,
  kExportTarget,
  kExportAction,
};
}  // namespace

// Builds the name from the map, the target part, the source part and the present time, with the
// target ahead of the source. An index without a part contributes an empty name. The result is
// stored, so its time stands still until the next reset.
void WorldBlockMap::ResetExportName() {
  const MapIns* src = GetMapPart(exportSrc_);
  const MapIns* dst = GetMapPart(exportDst_);
  const MsbView* layout = block_ ? block_->GetLayout() : nullptr;
  exportName_ = WorldMapManImp::ExportFileName(MapNameOfLayout(layout).c_str(), dst ? dst->GetName() : "",
                                               src ? src->GetName() : "", WorldMapManImp::Now());
}

void WorldBlockMap::BuildDebugPage(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddMapPartLine(parent, this, &WorldBlockMap::DebugTitle, 0);
  if (!debugNode_) return;
  // Values 0 to 10 give eight mask lines and three export lines, placed ahead of the part items.
  for (tl_int32 line = kDispGroups0; line <= kExportAction; ++line) AddMapPartLine(debugNode_, this, &WorldBlockMap::DebugLine, line);
  ResetExportName();
  // Each part keeps its item's node because BuildPartPage later attaches the part's lines to it.
  for (tl_int32 i = 0; i < count_; ++i) parts_[i].debugNode = AddMapPartLine(debugNode_, &parts_[i], &PartLineCallback, kPartItem);
}

// The part items hang below the block's node, so their pointers are cleared before it is deleted;
// otherwise they would dangle and BuildPartPage would use them. With debugNode_ null again,
// BuildDebugPage can build a new page.
void WorldBlockMap::RemoveDebugPage() {
  for (tl_int32 i = 0; i < count_; ++i) parts_[i].debugNode = nullptr;
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

tl_int32 WorldBlockMap::DebugTitle(WorldBlockMap* block, DbgMenuCbRecord& r, tl_int32) {
  if (r.kind != 2) return 0;
  const MsbView* layout = block->block_ ? block->block_->GetLayout() : nullptr;
  r.text->format(u"%s", WideLayoutName(MapNameOfLayout(layout).c_str()).c_str());
  return 0;
}

tl_int32 WorldBlockMap::DebugLine(WorldBlockMap* block, DbgMenuCbRecord& r, tl_int32 line) {
  if (line < kExportSource) {
    if (r.kind != 2) return 0;
    const bool back = line >= kBackGroups0;
    const DrawGroupMask& mask = back ? block->backGroups_ : block->dispGroups_;
    if (back) {
      r.text->format(u"BackGroup>");
    } else {
      r.text->format(u"DispGroup>");
    }
    AppendMaskBits(*r.text, mask.words[line - (back ? kBackGroups0 : kDispGroups0)]);
    return 0;
  }
  if (line == kExportSource || line == kExportTarget) {
    // A reference, so stepping below changes the block's own source or target index.
    tl_int32& index = line == kExportSource ? block->exportSrc_ : block->exportDst_;
    if (r.kind == 2) {
      const MapIns* ins = block->GetMapPart(index);
      const DbgMenuString name = WideLayoutName(ins ? ins->GetName() : "");
      if (line == kExportSource) {
        r.text->format(u"Src【%d】<%s", index, name.c_str());
      } else {
        r.text->format(u"Dst【%d】<%s", index, name.c_str());
      }
      return 0;
    }
    const tl_int32 step = InputStep(r);
    if (step && block->count_ > 0) {
      // Adding the count first keeps the remainder from going negative: with 5 parts, index 0
      // stepped down gives 4, and index 4 stepped up gives 0. The count test above also prevents a
      // division by zero.
      index = (index + step + block->count_) % block->count_;
      // The stored name contains both part names, so it has to be rebuilt when either index moves.
      block->ResetExportName();
    }
    return 0;
  }
  // The action line.
  if (r.kind == 2) {
    r.text->format(u"MapStudioExp>【%s】<出力ファイル名(□+○:出力, △:リセット)", WideLayoutName(block->exportName_.c_str()).c_str());
  } else if (IsResetPress(r)) {
    block->ResetExportName();
  } else if (IsHeldDecidePress(r) && block->man_ && block->block_) {
    // Hands over the stored name, so the export gets the same name this line displays. Reset is
    // tested first and wins if both inputs arrive together.
    block->man_->WriteExport(block->block_->GetWorldBlockIndex(), block->exportSrc_, block->exportDst_, block->exportName_);
  }
  return 0;
}

}  // namespace NS_ZARN
