/*
 * Chooses the world parts near a position that should be read in the background and publishes them
 * as a draw-group mask per block. Update stores the position and finds the current part. Step then
 * moves the locator, searches again when needed, and offers the distances found to two settings
 * objects with different ranges. Each settings object keeps one node per block and part, and its
 * Advance takes the nodes through pending, reading and ending and rebuilds the masks. Nodes are
 * owned by their settings object; the parts they point to are not.
 */
#include "Source/Field/BackRead/WorldBackRead.h"

#include <algorithm>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/WorldRes.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

constexpr tl_float32 kDefaultStart = 20.0f;
constexpr tl_float32 kDefaultEnd = 25.0f;
constexpr tl_float32 kHitStart = 80.0f;
constexpr tl_float32 kHitEnd = 90.0f;
constexpr tl_float32 kStartDelay = 0.2f;
constexpr tl_float32 kEndDelay = 1.3f;
constexpr tl_float32 kFirstReach = 5.0f;

bool HasGroups(const DrawGroupMask& m) { return DrawGroupMask::IsNonZero(m); }

// Nearest first; equal distances by (block index, part index).
bool Nearer(const WorldBackReadSettings::Node* a, const WorldBackReadSettings::Node* b) {
  if (a->distance != b->distance) return a->distance < b->distance;
  if (a->blockIndex != b->blockIndex) return a->blockIndex < b->blockIndex;
  return a->partIndex < b->partIndex;
}

bool IsNeighbour(const NaviPart* part, const NaviPart* other) {
  if (!part || !other) return false;
  return std::find(part->neighbours.begin(), part->neighbours.end(), other) != part->neighbours.end();
}

}  // namespace

// ---- settings

WorldBackReadSettings::WorldBackReadSettings(tl_float32 start, tl_float32 end)
    : startRange(start), endRange(end), startDelay(kStartDelay), endDelay(kEndDelay) {
  for (DrawGroupMask& m : masks) m = kGroupMaskEmpty;
}

WorldBackReadSettings::~WorldBackReadSettings() {
  for (Node* n : nodes) {
    DropDebugItem(*n);
    delete n;
  }
}

void WorldBackReadSettings::DropDebugItem(Node& n) {
  if (debugPage_ && n.debugItem) debugPage_->RemoveChild(n.debugItem);
  n.debugItem = nullptr;
}

namespace {
void DrawNodeItem(WorldBackReadSettings* settings, DbgMenuDraw& draw, tl_int32 id) { settings->DrawNodeLine(draw, id); }
}  // namespace

void WorldBackReadSettings::DrawNodeLine(DbgMenuDraw& draw, tl_int32 id) const {
  const Node* node = nullptr;
  // The debug item carries an id instead of a node pointer, so an id without a node prints the
  // error line and no freed node is read.
  for (const Node* n : nodes)
    if (n->id == id) node = n;
  if (!node) {
    draw.PrintLine(u"不正");
    return;
  }
  const tl_wchar state = node->state == kPending ? u'△' : (node->state == kReading ? u'●' : u'×');
  const tl_wchar seen = node->seenLast ? u'●' : u'○';
  TLString area;
  const WorldBlockInfo* block = world_ ? world_->GetBlockInfo(node->blockIndex) : nullptr;
  AreaNameOfMapId(block ? block->GetMapId() : kNoMapId, area);
  draw.PrintLineF(u"%c%c%s: %0.1fm", state, seen, area.c_str(), static_cast<double>(node->distance));
}

const WorldBackReadSettings::Node* WorldBackReadSettings::FindNode(tl_int32 blockIndex, tl_int32 partIndex) const {
  auto it = byKey_.find(Key(blockIndex, partIndex));
  return it != byKey_.end() ? it->second : nullptr;
}

// Records that a part was found at distance d. An existing node is refreshed out to endRange, but
// a new one is made only within startRange: with 20 and 25, a part at 22 m updates its node if it
// has one and is otherwise ignored. The hint receives the node, so the caller can skip the key
// lookup next time.
void WorldBackReadSettings::Offer(const NaviPart* part, tl_float32 d, Node** hint) {
  if (!part || !(d <= endRange) || !HasGroups(part->groups)) return;
  if (hint && *hint) {
    Node* n = *hint;
    n->part = part;
    n->seen = 1;
    if (n->distance != d) reorder_ = true;
    n->distance = d;
    return;
  }
  const tl_int64 key = Key(part->blockIndex, part->partIndex);
  auto it = byKey_.find(key);
  if (it != byKey_.end()) {
    Node* n = it->second;
    n->part = part;
    n->seen = 1;
    if (n->distance != d) reorder_ = true;
    n->distance = d;
    if (hint) *hint = n;
    return;
  }
  if (!(d <= startRange)) return;
  // Near parts get a head start on the timer. With startRange 20 and startDelay 0.2, a part at 5 m
  // has scale 0.25 and starts at 0.15 s, leaving 0.05 s to wait.
  const tl_float32 scale = std::clamp(d / std::max(startRange, 1.0f), 0.0f, 1.0f);
  Node* n = new Node{part->blockIndex, part->partIndex, part, 1, 0, kPending, (1.0f - scale) * startDelay, d,
                     nextId_++, nullptr};
  if (debugPage_) {
    DbgMenuItem* item = new DbgMenuEzCbItem<WorldBackReadSettings, tl_int32>(this, nullptr, &DrawNodeItem, n->id);
    // If the page refuses the item, it is deleted here and the node lives on without a debug line.
    if (debugPage_->AddChild(item, true)) n->debugItem = item;
    else DbgMenuDeleteEntry(item);
  }
  nodes.push_back(n);
  byKey_.emplace(key, n);
  reorder_ = true;
  if (hint) *hint = n;
}

void WorldBackReadSettings::Advance(tl_float32 dt) {
  // Keeps the start range at least 1 m inside the end range, since both can be edited from the
  // debug menu. A start of 30 with an end of 25 becomes 24.
  if (!(startRange < endRange - 1.0f)) startRange = endRange - 1.0f;
  for (DrawGroupMask& m : masks) m = kGroupMaskEmpty;
  // The order of the last frame is mostly kept: an insertion sort does little work then,
  // and none is needed when no node came and no distance changed.
  for (size_t i = 1; reorder_ && i < nodes.size(); ++i) {
    Node* n = nodes[i];
    size_t j = i;
    while (j > 0 && Nearer(n, nodes[j - 1])) {
      nodes[j] = nodes[j - 1];
      --j;
    }
    nodes[j] = n;
  }
  reorder_ = false;
  // Limits how many reads begin in one pass. Nodes run nearest first, and a pending one may start
  // if it lies within reach or is the first pending node met. With ready nodes at 8 m and 9 m and
  // nothing reading, the first starts now and the second waits for the next pass, because reach
  // grows only from nodes that were already past pending.
  tl_float32 reach = kFirstReach;
  bool firstPending = true;
  size_t kept = 0;
  for (size_t i = 0; i < nodes.size(); ++i) {
    Node* n = nodes[i];
    const bool seen = n->seen != 0;
    const tl_float32 d = n->distance;
    const bool withinStart = d <= endRange && d <= startRange;
    n->timer += dt;
    n->seenLast = seen ? 1 : 0;
    // The flag is used up here, so a node must be offered again before the next Advance to count
    // as seen.
    n->seen = 0;
    // Without a part the node adds nothing to the masks, even while it waits out its ending delay.
    if (!seen) n->part = nullptr;
    const tl_uint8 old = n->state;
    tl_uint8 next = old;
    bool drop = false;
    switch (old) {
      case kPending:
        if (!seen || !withinStart) drop = true;
        else if (n->timer >= startDelay && (d <= reach || firstPending)) next = kReading;
        break;
      case kReading:
        next = (seen && d <= endRange) ? kReading : kEnding;
        break;
      default:  // ending
        // An ending node returns to reading only within the start range; at 22 m with ranges 20
        // and 25 it goes on ending.
        if (seen && withinStart) next = kReading;
        else if (n->timer >= endDelay) drop = true;
        break;
    }
    if (old == kPending) firstPending = false;
    else reach = std::max(reach, d);
    if (drop) {
      byKey_.erase(Key(n->blockIndex, n->partIndex));
      DropDebugItem(*n);
      delete n;
      // Step compares this count with its own copy to learn that remembered node pointers may have
      // been freed.
      ++drops_;
      continue;
    }
    if (next != old) {
      n->state = next;
      n->timer = 0.0f;
    }
    // Kept nodes are packed towards the front in their sorted order, which the next insertion sort
    // builds on.
    nodes[kept++] = n;
    if (n->state != kPending && n->part && n->blockIndex >= 0 && n->blockIndex < kWorldMaxBlocks)
      GroupMaskOr(masks[n->blockIndex], n->part->groups);
  }
  nodes.resize(kept);
}

// ---- background reading

WorldBackRead::WorldBackRead(WorldRes* world, WorldBackReadNavi* navi)
    : world_(world), navi_(navi), default_(kDefaultStart, kDefaultEnd), hit_(kHitStart, kHitEnd) {
  RegisterDebugPage();
}

WorldBackRead::~WorldBackRead() {
  // The page goes with the nodes' items on it.
  default_.SetDebugPage(nullptr, nullptr);
  hit_.SetDebugPage(nullptr, nullptr);
  // The settings members are destroyed after this body, so their page pointers had to be cleared
  // before the page is removed.
  if (debugRoot_ && debugNode_) debugRoot_->RemoveChild(debugNode_);
}

void WorldBackRead::RegisterDebugPage() {
  GameMan* game = GameMan::GetInstance();
  DbgMenuItemNode* root = game ? game->GetDebugParent(0) : nullptr;
  if (!root) return;
  DbgMenuStaticLabelNode* node = NewDbgMenuStaticLabelNode(u"WorldBackRead");
  if (!node) return;
  if (!root->AddChild(node, true)) {
    DbgMenuDeleteEntry(node);
    return;
  }
  // Stored only once the node is attached, so the destructor removes nothing that was never added.
  debugRoot_ = root;
  debugNode_ = node;
  const struct {
    const tl_wchar* label;
    WorldBackReadSettings* settings;
  } pages[2] = {{u"Dafault用", &default_}, {u"Hit用", &hit_}};
  for (const auto& page : pages) {
    DbgMenuStaticLabelNode* child = AddDbgMenuStaticLabelNode(node, page.label);
    if (!child) continue;
    WorldBackReadSettings& s = *page.settings;
    s.SetDebugPage(child, world_);
    AddDbgMenuTweaker<tl_float32>(child, &s.startRange, u"%0.0f<開始範囲[m]", 1.0f, 120.0f, 1.0f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(child, &s.endRange, u"%0.0f<終了範囲[m]", 1.0f, 120.0f, 1.0f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(child, &s.startDelay, u"%0.1f<開始遅延時間[sec]", 0.0f, 10.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(child, &s.endDelay, u"%0.1f<終了遅延時間[sec]", 0.5f, 10.0f, 0.1f, 0, 1.0f);
  }
}

void WorldBackRead::ChangePart(const NaviPart* part) {
  // Must run before current_ is overwritten. The old part is remembered only if the new part lists
  // it as a neighbour; after a jump to an unconnected part there is no previous one.
  previous_ = IsNeighbour(part, current_) ? current_ : nullptr;
  current_ = part;
}

void WorldBackRead::Update(const Vec4& position, bool reset) {
  previousPosition_ = position_;
  position_ = position;
  if (reset) {
    current_ = previous_ = nullptr;
    // Stays set until Step consumes it, so the reset still takes effect there when this method
    // returns early below.
    reset_ = 1;
  }
  if (!navi_) return;
  tl_int32 block = navi_->GetLocatorBlock();
  // The locator's own block is preferred; the search by position is used only when it has none.
  if (block < 0) block = navi_->FindBlockAt(position);
  if (block < 0 || block >= navi_->GetBlockCount()) return;
  navi_->SetCurrentBlock(block);
  if (!navi_->IsBlockReady(block)) return;
  const NaviPart* part = navi_->FindPartAt(block, position);
  if (part != current_) ChangePart(part);
  if (reset_) previous_ = nullptr;
  if (!previous_) previous_ = current_;
}

void WorldBackRead::Step(tl_float32 dt) {
  bool due = false;
  if (navi_) {
    const NaviPart* located = nullptr;
    const bool meshChanged = navi_->MoveLocator(position_, previousPosition_, reset_ != 0, &located);
    if (located != current_) {
      ChangePart(located);
      due = true;
    } else {
      // Compared as squares, so no root is needed. The move measured is the one between the last
      // two positions given to Update.
      const tl_float32 dx = position_.x - previousPosition_.x;
      const tl_float32 dy = position_.y - previousPosition_.y;
      const tl_float32 dz = position_.z - previousPosition_.z;
      if (meshChanged || dx * dx + dy * dy + dz * dz >= kSearchJump * kSearchJump) due = true;
    }
  }
  if (reset_) {
    previous_ = nullptr;
    due = true;
    reset_ = 0;
  }
  if (!previous_) previous_ = current_;
  if (due) {
    result_.clear();
    // One search with the longer range serves both settings; each then ignores what lies beyond
    // its own endRange.
    if (navi_ && current_) navi_->Search(current_, std::max(default_.endRange, hit_.endRange), position_, result_);
  }
  WorldBackReadSettings* settings[2] = {&default_, &hit_};
  for (int k = 0; k < 2; ++k) {
    std::vector<WorldBackReadSettings::Node*>& hints = hints_[k];
    // hints[i] remembers the node for result_[i]. The list is discarded when the search ran again,
    // the sizes differ or a node was dropped, since its pointers might then name the wrong node or
    // a freed one.
    if (due || hints.size() != result_.size() || hintDrops_[k] != settings[k]->GetDropCount()) {
      hints.assign(result_.size(), nullptr);
      hintDrops_[k] = settings[k]->GetDropCount();
    }
    WorldBackReadSettings& set = *settings[k];
    const tl_float32 end = set.endRange;
    bool moved = false;
    for (size_t i = 0; i < result_.size(); ++i) {
      const NaviPartDistance& e = result_[i];
      WorldBackReadSettings::Node* n = hints[i];
      if (!n) {
        set.Offer(e.part, e.distance, &hints[i]);
        continue;
      }
      // A remembered node (its part has groups): what Offer does to a found node.
      if (!(e.distance <= end)) continue;
      n->part = e.part;
      n->seen = 1;
      moved |= n->distance != e.distance;
      n->distance = e.distance;
    }
    if (moved) set.MarkReorder();
  }
  // Advance comes after all distances are in, because it treats a node that was not marked seen as
  // out of range.
  default_.Advance(dt);
  hit_.Advance(dt);
}

void WorldBackRead::ResetOnNode(const NaviPart* part) {
  if (!part) return;
  // The part is going: neither the kept search result nor a node may refer to it.
  for (size_t i = 0; i < result_.size();) {
    if (result_[i].part == part) result_.erase(result_.begin() + static_cast<std::ptrdiff_t>(i));
    else ++i;
  }
  // Erasing an entry shifts the later ones, so remembered nodes would no longer match by index.
  hints_[0].clear();
  hints_[1].clear();
  for (WorldBackReadSettings* s : {&default_, &hit_})
    for (WorldBackReadSettings::Node* n : s->nodes)
      if (n->part == part) n->part = nullptr;
  if (part != current_ && part != previous_) return;
  current_ = previous_ = nullptr;
  // Finds the current part afresh from the stored position. With the reset flag set, the next Step
  // also searches again.
  Update(position_, true);
}

}  // namespace NS_ZARN
