// The debug labels of the world tables and the residency: one label node per record
// under the world's debug root, whose title is formatted when the menu asks for it.
#include <string>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/WorldRes.h"
#include "Source/Field/WorldResSupport.h"

namespace NS_ZARN {

namespace {

const tl_wchar* kSet = u"●";
const tl_wchar* kOn = u"○";
const tl_wchar* kRequested = u"△";
const tl_wchar* kOff = u"×";

// "○" loaded, "△" requested and not yet loaded, "×" absent.
const tl_wchar* FileMark(const FileCap* capsule) {
  if (!capsule) return kOff;
  return capsule->IsComplete() ? kOn : kRequested;
}

// Makes a label with empty text, since the title callback supplies the text later, and hands it to
// the parent. A refused node is deleted here, so the caller gets either a node that hangs in the
// tree or null, and can store the result directly in the record.
template <class T>
DbgMenuItemNode* AddLabel(DbgMenuItemNode* parent, T* owner, tl_int32 (*title)(T*, DbgMenuCbRecord&, tl_int32)) {
  if (!parent) return nullptr;
  auto* node = new DbgMenuEzCbExStaticLabelNode<T>(u"", owner, title, 0);
  if (!node) return nullptr;
  if (!parent->AddChild(node, true)) {
    DbgMenuDeleteEntry(node);
    return nullptr;
  }
  return node;
}

// Lets a caller pass a fresh allocation straight in: an item the node refuses is deleted here,
// because no one else holds a pointer to it.
void AddOwned(DbgMenuItemNode* node, DbgMenuItem* item) {
  if (node && item && !node->AddChild(item, true)) DbgMenuDeleteEntry(item);
}

// Takes the pointer by reference so that the record's field is cleared even without a root. A
// second detach then finds null and does not call RemoveChild again.
void Detach(DbgMenuItemNode* root, DbgMenuItemNode*& node) {
  if (root && node) root->RemoveChild(node);
  node = nullptr;
}

}  // namespace

tl_int32 WorldInfo::DebugTitle(WorldInfo* world, DbgMenuCbRecord& record, tl_int32) {
  // Kind 2 is the request that carries a text to fill. Every title callback here leaves the record
  // untouched for other kinds and returns 0 either way.
  if (record.kind != 2) return 0;
  record.text->format(u"WorldInfo (AreaNum:%d BlockNum:%d isLock:%d)", world->areaCount_, world->blockCount_,
                      static_cast<tl_int32>(world->sceneLock_));
  return 0;
}

tl_int32 WorldAreaInfo::DebugTitle(WorldAreaInfo* area, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  record.text->format(u"AreaNo:%d WorldAreaIdx:%d WorldBlockIdxTop:%d BlockNum:%d IsLock:%d", area->GetAreaNo(),
                      area->worldAreaIndex_, area->worldBlockIndexTop_, area->blockCount_,
                      static_cast<tl_int32>(area->lock_));
  return 0;
}

tl_int32 WorldBlockInfo::DebugTitle(WorldBlockInfo* block, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  // The name must stay alive until format returns, because the argument list holds only its c_str
  // pointer.
  TLString name;
  FormatMapName(block->mapId_, name);
  record.text->format(u" %s WorldBlockIdx:%d AreaBlockIdx:%d IsLock:%d", name.c_str(), block->worldBlockIndex_,
                      block->areaBlockIndex_, static_cast<tl_int32>(block->lock_));
  return 0;
}

tl_int32 WorldAreaRes::DebugTitle(WorldAreaRes* area, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  // The marks show plain flags here, not file states, so △ cannot appear. The area number is read
  // through info_, which must be set before the menu asks for this title.
  record.text->format(u"AreaNo:%d 要%s計%s目%s状%d", area->info_->GetAreaNo(), area->required_ ? kOn : kOff,
                      area->wanted_ ? kOn : kOff, area->target_ ? kOn : kOff, area->state_);
  return 0;
}

tl_int32 WorldBlockRes::DebugTitle(WorldBlockRes* block, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  TLString name;
  FormatMapName(block->info_->GetMapId(), name);
  record.text->format(u" %s 制%s強%s計%s要%s目%s状%d", name.c_str(), block->restricted_ ? kSet : kOff,
                      block->forced_ ? kSet : kOff, block->wanted_ ? kSet : kOff, block->required_ ? kSet : kOff,
                      block->target_ ? kSet : kOff, block->state_);
  return 0;
}

void WorldBlockRes::DebugLine(WorldBlockRes* block, DbgMenuDraw& draw, tl_int32 line) {
  static const tl_wchar* const kMaskNames[kMaskCount] = {u"DispGroup>", u"BRDispGroup>", u"BRNaviGroup>",
                                                         u"BRDispGroupHIT>", u"BRNaviGroupHIT>"};
  if (line >= 0 && line < 4 * kMaskCount) {
    const tl_uint32 word = block->masks_[line / 4].words[line % 4];
    std::u16string text = kMaskNames[line / 4];
    // Runs from the high bit down, so bit 31 is leftmost. A space follows bits 24, 16 and 8, which
    // gives four groups of eight: 0x80000001 shows a filled box at each end and empty ones
    // between.
    for (int bit = 31; bit >= 0; --bit) {
      text += (word >> bit) & 1 ? u'■' : u'□';
      if (bit % 8 == 0 && bit != 0) text += u' ';
    }
    draw.PrintLine(text.c_str());
  } else if (line == 100) {
    draw.PrintLineF(u"%sMSB %sMCG %sMCP %sNVMBND %sBREAKOBJ %sTALKESDBND", FileMark(block->msb_),
                    FileMark(block->mcg_), FileMark(block->mcp_), FileMark(block->nvmbnd_),
                    FileMark(block->breakobj_), FileMark(block->talk_));
  } else if (line == 101) {
    // The remount mark comes from a flag, while the two beside it come from file capsules and can
    // also show △.
    draw.PrintLineF(u"%sREMOUNT %shiHKXBHD %sloHKXBHD", block->collisionRemount_ ? kOn : kOff,
                    FileMark(block->hkxHigh_), FileMark(block->hkxLow_));
  } else {
    draw.PrintLine(u"unknown");
  }
}

tl_int32 WorldRes::DebugTitle(WorldRes* world, DbgMenuCbRecord& record, tl_int32) {
  if (record.kind != 2) return 0;
  TLString current, previous;
  FormatMapName(world->currentMapId_, current);
  FormatMapName(world->previousMapId_, previous);
  record.text->format(u"WorldRes %s %s", current.c_str(), previous.c_str());
  return 0;
}

// Builds the rows in display order: the world table, its areas and blocks, then the residency and
// its areas and blocks. The nodes are given raw pointers to the records, so the arrays must not
// move or go away before DetachDebugNodes has run. Without a debug root nothing is made.
void WorldRes::AttachDebugNodes() {
  if (!debugRoot_) return;
  // The explicit template argument turns this into a WorldInfo pointer. Left to deduction, the
  // owner would give WorldRes and the callback WorldInfo, and the call would not compile.
  debugNode_ = AddLabel<WorldInfo>(debugRoot_, this, &WorldInfo::DebugTitle);
  for (tl_int32 i = 0; i < areaCount_; ++i) {
    areas_[i].debugNode_ = AddLabel<WorldAreaInfo>(debugRoot_, &areas_[i], &WorldAreaInfo::DebugTitle);
  }
  for (tl_int32 i = 0; i < blockCount_; ++i) {
    blocks_[i].debugNode_ = AddLabel<WorldBlockInfo>(debugRoot_, &blocks_[i], &WorldBlockInfo::DebugTitle);
  }
  resDebugNode_ = AddLabel<WorldRes>(debugRoot_, this, &WorldRes::DebugTitle);
  AddOwned(resDebugNode_, NewDbgMenuTweaker<tl_float32>(&delayRemaining_, u"【%0.3f】<新規アクティベート遅延残り時間[sec]",
                                                        0.0f, 10.0f, 0.01f, 0, 1.0f));
  AddOwned(resDebugNode_, NewDbgMenuTweaker<tl_float32>(&delayInitial_, u"【%0.3f】<新規アクティベート遅延初期時間[sec]",
                                                        0.0f, 10.0f, 0.01f, 0, 1.0f));
  for (tl_int32 i = 0; i < areaResCount_; ++i) {
    WorldAreaRes& a = areaRes_[i];
    a.debugNode_ = AddLabel<WorldAreaRes>(debugRoot_, &a, &WorldAreaRes::DebugTitle);
    AddOwned(a.debugNode_, NewDbgMenuTweaker_Bool<3>(u"【%s】<デバッグアクティベート要求", &a.debugActivation_, 1));
  }
  for (tl_int32 i = 0; i < blockResCount_; ++i) {
    WorldBlockRes& b = blockRes_[i];
    b.debugNode_ = AddLabel<WorldBlockRes>(debugRoot_, &b, &WorldBlockRes::DebugTitle);
    // Without a label the block's rows would have no parent, so the loop moves on before
    // allocating any of them.
    if (!b.debugNode_) continue;
    for (tl_int32 line = 0; line < 4 * WorldBlockRes::kMaskCount; ++line) {
      AddOwned(b.debugNode_, new DbgMenuEzCbItem<WorldBlockRes>(&b, nullptr, &WorldBlockRes::DebugLine, line));
    }
    // These two numbers select the file rows in DebugLine and must match the values tested there.
    AddOwned(b.debugNode_, new DbgMenuEzCbItem<WorldBlockRes>(&b, nullptr, &WorldBlockRes::DebugLine, 100));
    AddOwned(b.debugNode_, new DbgMenuEzCbItem<WorldBlockRes>(&b, nullptr, &WorldBlockRes::DebugLine, 101));
    AddOwned(b.debugNode_, NewDbgMenuTweaker_Bool<3>(u"【%s】<デバッグアクティベート要求", &b.debugActivation_, 1));
  }
}

// Takes the residency's nodes off first and the tables' nodes after them, the reverse of the group
// order in AttachDebugNodes. The loops use the current counts, so this has to run while the counts
// and arrays still describe the records that were attached.
void WorldRes::DetachDebugNodes() {
  for (tl_int32 i = 0; i < blockResCount_; ++i) Detach(debugRoot_, blockRes_[i].debugNode_);
  for (tl_int32 i = 0; i < areaResCount_; ++i) Detach(debugRoot_, areaRes_[i].debugNode_);
  Detach(debugRoot_, resDebugNode_);
  for (tl_int32 i = 0; i < blockCount_; ++i) Detach(debugRoot_, blocks_[i].debugNode_);
  for (tl_int32 i = 0; i < areaCount_; ++i) Detach(debugRoot_, areas_[i].debugNode_);
  Detach(debugRoot_, debugNode_);
}

}  // namespace NS_ZARN
