// Map collision's debug pages: "WORLD HIT MAN" with the three counters and the two
// forced-drawing switches; per block its display, navigation and back-read group words,
// its lock-camera slot and the export tool (source and target part, the dated file
// name, output and reset); per part an item under the collision debug parent whose page
// shows "[HIT INFO](*)", the two resources' states, the back-read states and the three
// drawing switches. The label lines are callback labels: kind 2 asks for the text, the
// other kinds carry the input.
#include <cstdio>

#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Map/MapName.h"

namespace NS_ZARN {

namespace {

// Layout names are stored narrow and have to be decoded before they can go into a UTF-16 label.
// The string is returned by value, so a caller that formats with c_str() of the result must do so
// within the same statement, as the lines below do.
DbgMenuString Wide(const std::string& narrow) {
  tl_wchar wide[128];
  DecodeLayoutName(narrow.c_str(), wide);
  return DbgMenuString(wide);
}

// Gives an empty string when the id yields no map name. Each unit is cut down to one char, which
// keeps the text intact only for ASCII names.
std::string MapNameText(tl_uint32 mapId) {
  tl_wchar wide[16] = {};
  if (!MapNameFromMapId(mapId, wide)) return std::string();
  std::string out;
  for (const tl_wchar* p = wide; *p; ++p) out += static_cast<char>(*p);
  return out;
}

// The 32 bits of a word from the highest, "■" set and "□" clear, a space after every
// eight.
void AppendBits(DbgMenuString& text, tl_uint32 word) {
  for (int bit = 31; bit >= 0; --bit) {
    text.append((word >> bit) & 1u ? u"■" : u"□");
    // Bit 0 is a multiple of 8 as well, so the second test keeps a space off the end: the spaces
    // follow bits 24, 16 and 8 only.
    if (bit % 8 == 0 && bit) text.append(u" ");
  }
}

// One line shows one 32-bit word of a mask, so a whole mask takes four lines and word runs from 0
// to 3. The label has to be formatted before the bits, which are appended to it.
void MaskLine(DbgMenuString& text, const tl_wchar* label, const DrawGroupMask& mask, tl_int32 word) {
  text.format(u"%s", label);
  AppendBits(text, mask.words[word]);
}

// This test and the ones below answer false for a text request and for a record without input, so
// a handler may call them without looking at the kind first.
bool IsDecide(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kDecide); }
// The export lines ("□+○:出力") write only on the two-button decide.
bool IsHeldDecide(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && r.input->IsHeldDecide(); }
bool IsReset(const DbgMenuCbRecord& r) { return r.kind != 2 && r.input && (r.input->flags & DbgMenuInput::kReset); }
// Gives +1, -1 or 0. Increase and decrease held together cancel out to 0.
tl_int32 Step(const DbgMenuCbRecord& r) {
  if (r.kind == 2 || !r.input) return 0;
  const bool up = (r.input->flags & DbgMenuInput::kIncrease) != 0;
  const bool down = (r.input->flags & DbgMenuInput::kDecrease) != 0;
  return up == down ? 0 : up ? 1 : -1;
}

// A null parent gives null back, so nested calls fall through when the outer line could not be
// made. A heading has neither owner nor callback; T cannot be deduced from the two nulls, so those
// calls name it as AddLine<HitIns>.
template <class T>
DbgMenuItemNode* AddLine(DbgMenuItemNode* parent, T* owner, tl_int32 (*callback)(T*, DbgMenuCbRecord&, tl_int32),
                         tl_int32 line, const tl_wchar* title = u"") {
  if (!parent) return nullptr;
  return DbgMenuAddOwned(parent, new DbgMenuEzCbExStaticLabelNode<T>(title, owner, callback, line));
}

}  // namespace

// ---- a part

enum HitLine : tl_int32 {
  // The order matters: BuildPage adds kInfoDraw0 to kInfoVagrant in one loop, so a new information
  // line belongs inside that range and needs a case in Line. kInfoExport stays outside it because
  // its line comes after the connect records.
  kHitItem,
  kHitState,
  kHitAabb,
  kHitLoRigid,
  kHitHiRigid,
  kResLow,
  kResHigh,
  kInfoDraw0,  // .. +3
  kInfoDisp0 = kInfoDraw0 + 4,
  kInfoNavi0 = kInfoDisp0 + 4,
  kInfoIds = kInfoNavi0 + 4,
  kInfoEntity,
  kInfoGroups,
  kInfoVagrant,
  kInfoExport,
  kConnect0 = 100,  // kConnect0 + connect * 16 + line (0 map id, 1..4 draw, 5..8 display)
};

// Holds the menu callbacks as static functions. HitIns and WorldBlockHit name it as a friend,
// which lets the pages read and change their private fields without adding public accessors for
// them.
struct HitInsDebug {
  static tl_int32 Line(HitIns* p, DbgMenuCbRecord& r, tl_int32 line);
  static void BuildPage(HitIns& p);
  static tl_int32 BlockLine(WorldBlockHit* b, DbgMenuCbRecord& r, tl_int32 line);
  static tl_int32 ManLine(WorldHitManImp* m, DbgMenuCbRecord& r, tl_int32 line);
};

void HitIns::FormatStatus(std::u16string* out) const {
  const bool low = low_.IsBuilt();
  const bool high = high_.IsBuilt();
  // A low-only part has a filled star once its low resource is built and a hollow one before. For
  // other parts the filled circle means both are built and the double circle only the low one; the
  // plain circle covers the rest, including high built without low.
  const char16_t* mark = IsLowOnly() ? (low ? u"★" : u"☆") : low && high ? u"●" : low ? u"◎" : u"○";
  const tl_uint32 id = info_.GetMapId();
  char area[16];
  // The top byte of the map id is the area and the next one the block: 0x0A010000 gives "A10B1:".
  std::snprintf(area, sizeof area, "A%02dB%d:", static_cast<int>(id >> 24), static_cast<int>((id >> 16) & 0xFF));
  tl_wchar name[128];
  DecodeLayoutName(info_.GetName(), name);
  *out = mark;
  for (const char* c = area; *c; ++c) out->push_back(static_cast<char16_t>(*c));
  *out += reinterpret_cast<const char16_t*>(name);
}

void HitIns::GetDebugName(TLTX::TLString& out) const {
  tl_wchar name[128];
  DecodeLayoutName(info_.GetName(), name);
  out.format(u"HIT:%s", name);
}

// A second call changes nothing, and without a debug parent the item stays null. The item and its
// page lines work on a plain pointer to this part, so they must be removed before the part is
// destroyed.
void HitIns::AddDebugItem() {
  if (debugItem_) return;
  debugItem_ = AddLine(WorldHitManImp::GetDebugParent(), this, &HitInsDebug::Line, kHitItem);
}

void HitIns::RemoveDebugItem() {
  if (!debugItem_) return;
  DbgMenuItem* item = debugItem_;
  // Cleared before the delete, so that nothing running during the delete can reach the dying item
  // through GetDebugItem.
  debugItem_ = nullptr;
  DbgMenuDeleteEntry(item);
}

void HitInsDebug::BuildPage(HitIns& p) {
  DbgMenuItemNode* node = p.debugItem_;
  // Runs at each decide on the item, but builds only while the item has no children, so opening it
  // again does not double the page.
  if (!node || node->GetChildCount() > 0) return;
  DbgMenuItemNode* info = AddLine<HitIns>(node, nullptr, nullptr, 0, u"[HIT INFO](*)");
  DbgMenuItemNode* infoPage = AddLine<HitIns>(info, nullptr, nullptr, 0, u"HIT INFO");
  for (tl_int32 line = kInfoDraw0; line <= kInfoVagrant; ++line) AddLine(infoPage, &p, &Line, line);
  const std::vector<const ConnectHitRecord*>& connects = p.info_.GetConnects();
  for (size_t c = 0; c < connects.size(); ++c) {
    DbgMenuItemNode* more = AddLine<HitIns>(infoPage, nullptr, nullptr, 0, u"ADDITIONAL INFO");
    for (tl_int32 k = 0; k <= 8; ++k) AddLine(more, &p, &Line, kConnect0 + static_cast<tl_int32>(c) * 16 + k);
  }
  AddLine(infoPage, &p, &Line, kInfoExport);
  DbgMenuItemNode* lo = AddLine<HitIns>(node, nullptr, nullptr, 0, u"[LO-HIT RES](*)");
  AddLine(AddLine<HitIns>(lo, nullptr, nullptr, 0, u"LO-HIT RES"), &p, &Line, kResLow);
  DbgMenuItemNode* hi = AddLine<HitIns>(node, nullptr, nullptr, 0, u"[HI-HIT RES](*)");
  AddLine(AddLine<HitIns>(hi, nullptr, nullptr, 0, u"HI-HIT RES"), &p, &Line, kResHigh);
  for (tl_int32 line : {kHitState, kHitAabb, kHitLoRigid, kHitHiRigid}) AddLine(node, &p, &Line, line);
}

// Serves both kinds of call for every line of a part's page: a text request fills r.text, other
// kinds may act on the input. r.text is touched only for a text request.
tl_int32 HitInsDebug::Line(HitIns* p, DbgMenuCbRecord& r, tl_int32 line) {
  const HitInfo& info = p->info_;
  const HitPartRecord& rec = info.GetRecord();
  const bool text = r.kind == 2;
  switch (line) {
    case kHitItem:
      if (text) {
        std::u16string status;
        p->FormatStatus(&status);
        r.text->format(u"[%s](*)", reinterpret_cast<const tl_wchar*>(status.c_str()));
      } else if (IsDecide(r)) {
        BuildPage(*p);
        // Set at every decide, not just the first. It asks DrawDebug to draw the part's built
        // systems even with the switches off, and DrawDebug clears it again.
        p->SetDebugFlag(HitIns::kColourRefresh, true);
      }
      return 0;
    case kHitState:
      if (text) r.text->format(u"BackreadState:%d TargetBackreadState:%d", p->GetBackreadState(), p->GetTarget());
      return 0;
    case kHitAabb:
    case kHitLoRigid:
    case kHitHiRigid: {
      const tl_uint8 flag = line == kHitAabb      ? HitIns::kDispAabb
                            : line == kHitLoRigid ? HitIns::kDispLoHitRigid
                                                  : HitIns::kDispHiHitRigid;
      // The three switches share this code and differ only in their flag and label. A decide
      // writes the opposite of the state read here.
      const tl_int32 on = (p->GetDebugFlags() & flag) ? 1 : 0;
      if (text) {
        if (line == kHitAabb) {
          r.text->format(u"【%d】<IsDispAabb", on);
        } else if (line == kHitLoRigid) {
          r.text->format(u"【%d】<IsDispLoHitRigid", on);
        } else {
          r.text->format(u"【%d】<IsDispHiHitRigid", on);
        }
      } else if (IsDecide(r)) {
        p->SetDebugFlag(flag, on == 0);
      }
      return 0;
    }
    case kResLow:
    case kResHigh: {
      const HitRes& res = line == kResLow ? p->low_ : p->high_;
      if (text) {
        // ReqSetResState reads 255 until a state has been requested, since 0xFF is the field's
        // starting value.
        r.text->format(u"IsTargetReady:%d ResState:%d ReqSetResState:%d ResStateTime:%0.3f", res.IsTargetReady() ? 1 : 0,
                       res.GetState(), res.GetRequested(), static_cast<double>(res.GetStateTime()));
      }
      return 0;
    }
    case kInfoIds:
      if (text) {
        const tl_int8* d = rec.drawParamIds;
        r.text->format(u"LightId≪%02d≫ FogId≪%02d≫ ScatId≪%02d≫ LensFlareId≪%02d≫ ShadowId≪%02d≫ DofId≪%02d≫ "
                       u"ToneMapId≪%02d≫ ToneCorrectId≪%02d≫",
                       d[0], d[1], d[2], d[3], d[4], d[5], d[6], d[7]);
      }
      return 0;
    case kInfoEntity:
      if (text) {
        r.text->format(u"EventEntityId≪%d≫ GI環境ライトスポット エンティティID<%d>", rec.eventEntityId,
                       info.GetLightSpotEntityId());
      }
      return 0;
    case kInfoGroups:
      if (text) {
        // The arguments are (low, main): Lo is the low resource without the main flag, Mid the low
        // resource with it, and Hi the high resource with it.
        r.text->format(u"LoGroupNo≪%02d≫ MidGroupNo≪%02d≫ HiGroupNo≪%02d≫ Type≪%02d≫<CollisionInfo",
                       info.GetCollisionGroup(true, false), info.GetCollisionGroup(true, true),
                       info.GetCollisionGroup(false, true), static_cast<tl_int32>(rec.hitFilterId));
      }
      return 0;
    case kInfoVagrant:
      if (text) {
        r.text->format(u"[%04d][%04d][%04d]<ベイグラント敵エンティティID", rec.vagrantEntityIds[0], rec.vagrantEntityIds[1],
                       rec.vagrantEntityIds[2]);
      }
      return 0;
    case kInfoExport:
      // The name carries a time, so it is made once and kept; making it at every call would change
      // it while it is on display. This runs before the write below, so the export never starts
      // with an empty name.
      if (p->exportName_.empty() || IsReset(r)) {
        p->exportName_ = WorldMapManImp::PartExportFileName(MapNameText(info.GetMapId()).c_str(), info.GetName(),
                                                            WorldMapManImp::Now());
      }
      if (text) {
        r.text->format(u"MapStudioExp>【%s】<出力ファイル名(□+○:出力, △:リセット)", Wide(p->exportName_).c_str());
      } else if (IsHeldDecide(r)) {
        // A null target name makes the export use the part's own name.
        WriteHitExport(info, nullptr, p->exportName_);
      }
      return 0;
    default:
      break;
  }
  if (!text) return 0;
  if (line >= kInfoDraw0 && line < kInfoDraw0 + 4) {
    MaskLine(*r.text, u"DrawGroup>", info.GetDrawGroups(), line - kInfoDraw0);
  } else if (line >= kInfoDisp0 && line < kInfoDisp0 + 4) {
    MaskLine(*r.text, u"DispGroup>", info.GetDispGroups(), line - kInfoDisp0);
  } else if (line >= kInfoNavi0 && line < kInfoNavi0 + 4) {
    MaskLine(*r.text, u"NaviGroup>", info.GetNaviGroups(), line - kInfoNavi0);
  } else if (line >= kConnect0) {
    const size_t c = static_cast<size_t>((line - kConnect0) / 16);
    const tl_int32 k = (line - kConnect0) % 16;
    // The line number was fixed when the page was built, so the index is checked against the list
    // as it is now; a connect that is gone leaves the text untouched.
    if (c >= info.GetConnects().size()) return 0;
    const ConnectHitRecord& rc = *info.GetConnects()[c];
    if (k == 0) {
      r.text->format(u"MapUid>[%d][%d][%d][%d]", rc.mapIdBytes[0], rc.mapIdBytes[1], rc.mapIdBytes[2], rc.mapIdBytes[3]);
    } else if (k <= 4) {
      MaskLine(*r.text, u"DrawGroup>", rc.drawGroups, k - 1);
    } else {
      MaskLine(*r.text, u"DispGroup>", rc.dispGroups, k - 5);
    }
  }
  return 0;
}

// ---- a block

enum BlockLine : tl_int32 {
  kBlockTitle = -1,
  kBlockDisp0 = 0,  // .. 3
  kBlockNavi0 = 4,
  kBlockBack0 = 8,
  kBlockSource = 12,
  kBlockTarget,
  kBlockExport,
};

void WorldBlockHit::AddDebugNode(DbgMenuItemNode* parent) {
  if (debugNode_ || !parent) return;
  debugNode_ = AddLine(parent, this, &HitInsDebug::BlockLine, kBlockTitle);
  if (!debugNode_) return;
  for (tl_int32 line = kBlockDisp0; line < kBlockSource; ++line) AddLine(debugNode_, this, &HitInsDebug::BlockLine, line);
  // The tweaker works on the address of lockCamSlot, so an edit changes the block at once, without
  // passing through BlockLine. The node must therefore go before the block does, which the
  // destructor sees to.
  DbgMenuAddOwned(debugNode_, new DbgMenuTweaker<tl_int32>(&lockCamSlot, u"【%d】<ロックカメラスロット番号", 0, 1, 1, 1, 1.0f));
  for (tl_int32 line = kBlockSource; line <= kBlockExport; ++line) AddLine(debugNode_, this, &HitInsDebug::BlockLine, line);
  ResetExportName();
}

void WorldBlockHit::RemoveDebugNode() {
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

// The stamp is stored in the order year, month, day, hour, minute, second; RenameExport rebuilds
// the time from it in that same order, so the two must be changed together.
void WorldBlockHit::ResetExportName() {
  const WorldMapManImp::ExportTime t = WorldMapManImp::Now();
  const tl_int32 stamp[6] = {t.year, t.month, t.day, t.hour, t.minute, t.second};
  for (int i = 0; i < 6; ++i) exportStamp_[i] = stamp[i];
  RenameExport();
}

void WorldBlockHit::RenameExport() {
  // The part count can differ from when the indices were picked, so an index past the end goes
  // back to 0. With no parts GetIns(0) is null and both names are left empty in the file name.
  if (exportSrc_ >= insCount_) exportSrc_ = 0;
  if (exportDst_ >= insCount_) exportDst_ = 0;
  const HitIns* src = GetIns(exportSrc_);
  const HitIns* dst = GetIns(exportDst_);
  const tl_int32* s = exportStamp_;
  const WorldMapManImp::ExportTime t = {s[0], s[1], s[2], s[3], s[4], s[5]};
  exportName_ = WorldMapManImp::ExportFileName(MapNameText(GetMapId()).c_str(), dst ? dst->GetInfo().GetName() : "",
                                               src ? src->GetInfo().GetName() : "", t);
}

bool WorldBlockHit::WriteExport() {
  const HitIns* src = GetIns(exportSrc_);
  const HitIns* dst = GetIns(exportDst_);
  if (!src || !dst) return false;
  return WriteHitExport(src->GetInfo(), dst->GetInfo().GetName(), exportName_);
}

tl_int32 HitInsDebug::BlockLine(WorldBlockHit* b, DbgMenuCbRecord& r, tl_int32 line) {
  const bool text = r.kind == 2;
  if (line == kBlockTitle) {
    if (text) r.text->format(u"%s", Wide(MapNameText(b->GetMapId())).c_str());
    return 0;
  }
  if (line < kBlockSource) {
    if (!text) return 0;
    if (line < kBlockNavi0) {
      MaskLine(*r.text, u"DispGroup>", b->dispGroups, line - kBlockDisp0);
    } else if (line < kBlockBack0) {
      MaskLine(*r.text, u"NaviGroup>", b->naviGroups, line - kBlockNavi0);
    } else {
      MaskLine(*r.text, u"BackGroup>", b->backGroups, line - kBlockBack0);
    }
    return 0;
  }
  if (line == kBlockSource || line == kBlockTarget) {
    // A reference, so that one piece of code steps either the source or the target index.
    tl_int32& index = line == kBlockSource ? b->exportSrc_ : b->exportDst_;
    if (text) {
      const HitIns* p = b->GetIns(index);
      const DbgMenuString name = p ? Wide(p->GetInfo().GetName()) : DbgMenuString(u"－－－");
      if (line == kBlockSource) {
        r.text->format(u"【%03d:%s】<MabExpコピー元(←→：変更)", index, name.c_str());
      } else {
        r.text->format(u"【%03d:%s】<MabExpコピー先(←→：変更)", index, name.c_str());
      }
      return 0;
    }
    const tl_int32 step = Step(r);
    const tl_int32 n = b->GetInsCount();
    // Without parts the upper limit below would be -1 and the index would turn negative, so
    // nothing is stepped then.
    if (step && n > 0) {
      index += step;
      // The index stops at both ends and does not wrap: with 5 parts, a step up from 4 gives 5 and
      // is set back to 4. The new name keeps the old time stamp.
      if (index < 0) index = 0;
      if (index > n - 1) index = n - 1;
      b->RenameExport();
    }
    return 0;
  }
  if (text) {
    r.text->format(u"MapStudioExp>【%s】<出力ファイル名(□+○:出力, △:リセット)", Wide(b->exportName_).c_str());
  } else if (IsReset(r)) {
    b->ResetExportName();
  } else if (IsHeldDecide(r)) {
    b->WriteExport();
  }
  return 0;
}

// ---- the manager

tl_int32 HitInsDebug::ManLine(WorldHitManImp* m, DbgMenuCbRecord& r, tl_int32) {
  // The one line here has no input to handle, so the line number is ignored and other kinds of
  // call do nothing.
  if (r.kind == 2) r.text->format(u"%04d/%04d/%04d<ReadyHiNum/ReadyLoNum/MaxNum", m->readyHiNum, m->readyLoNum, m->maxNum);
  return 0;
}

void WorldHitManImp::BuildDebugNode() {
  // Without a debug parent no page is made at all, which is why SetDebugParent has to be called
  // before the manager exists.
  if (debugNode_ || !debugParent_) return;
  debugNode_ = DbgMenuAddOwned(debugParent_, new DbgMenuStaticLabelNode(u"WORLD HIT MAN"));
  if (!debugNode_) return;
  AddLine(debugNode_, this, &HitInsDebug::ManLine, 0);
  DbgMenuAddOwned(debugNode_, new DbgMenuTweaker_Bool<3>(u"【%s】<ロウヒットデバッグ表示するか", &lowDebugDisplay, 1));
  DbgMenuAddOwned(debugNode_, new DbgMenuTweaker_Bool<3>(u"【%s】<ハイヒットデバッグ表示するか", &highDebugDisplay, 1));
  // Each block adds its own node under this one, including blocks with no parts loaded; their part
  // lines then show a placeholder name.
  for (tl_int32 s = 0; s < blockCount_; ++s) blocks_[s].AddDebugNode(debugNode_);
}

void WorldHitManImp::RemoveDebugNode() {
  if (!debugNode_) return;
  DbgMenuItem* node = debugNode_;
  debugNode_ = nullptr;
  DbgMenuDeleteEntry(node);
}

}  // namespace NS_ZARN
