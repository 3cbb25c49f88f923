// Background reading: from where the player stands on the navigation graph, which
// navigation groups of which blocks must be present. A travel-distance search over the
// navigation parts reachable from the player's part gives each part its distance; two
// settings run on that one result (the default, near range, feeds every block's
// back-read navigation mask; the hit settings, far range, feed the masks for hits),
// each keeping one node per part it reads with hysteresis in distance and in time.
//
// Node states: 1 pending (waiting out its start delay), 2 reading, 3 ending (waiting
// out its end delay). Among the pending parts beyond 5 m only the nearest may start in a
// frame, unless it lies no farther than a part already reading or ending.
//
// The navigation layer is reached through WorldBackReadNavi (the navigation manager's
// locator, parts and search; a fake graph in tests). Without one the current part stays
// undetermined and no masks are produced. Main thread only.
#pragma once

#include <unordered_map>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"
#include "Math/MathTypes.h"
#include "Source/Draw/DrawHelpers.h"
#include "Source/Field/WorldInfo.h"

namespace NS_ZARN {

class DbgMenuDraw;
class DbgMenuItem;
class DbgMenuItemNode;
class WorldRes;

// A navigation part as the background reading reads it: its owning block, its index in
// the block, its neighbours and its navigation-group mask.
struct NaviPart {
  tl_int32 blockIndex = -1;
  tl_int32 partIndex = -1;
  DrawGroupMask groups = {{0, 0, 0, 0}};
  std::vector<const NaviPart*> neighbours;
};

// One entry of a search result: a part and its travel distance (m).
struct NaviPartDistance {
  const NaviPart* part;
  tl_float32 distance;
};

// What the background reading asks of the navigation layer.
class WorldBackReadNavi {
 public:
  virtual ~WorldBackReadNavi() {}
  // The locator's block: of its current mesh, else of its alternative mesh, else its
  // cached block index; -1 when it knows none.
  virtual tl_int32 GetLocatorBlock() = 0;
  // The navigation manager's lookup of the block at a position (-1: none) and its block
  // count; the block found is recorded as its current block.
  virtual tl_int32 FindBlockAt(const Vec4& position) = 0;
  virtual tl_int32 GetBlockCount() = 0;
  virtual void SetCurrentBlock(tl_int32 block) = 0;
  // The block's navigation data exists and is ready.
  virtual bool IsBlockReady(tl_int32 block) = 0;
  // The part of the block containing the position, or null.
  virtual const NaviPart* FindPartAt(tl_int32 block, const Vec4& position) = 0;
  // Moves the locator from the previous to the current position; true when its mesh
  // changed. Its part afterwards is `*part` (null: none).
  virtual bool MoveLocator(const Vec4& position, const Vec4& previous, bool reset, const NaviPart** part) = 0;
  // Every part reachable from `start` within `range`, each with its travel distance from
  // the position, ordered by part.
  virtual void Search(const NaviPart* start, tl_float32 range, const Vec4& position,
                      std::vector<NaviPartDistance>& out) = 0;
};

struct WorldBackReadSettings {
  enum State : tl_uint8 { kPending = 1, kReading = 2, kEnding = 3 };
  struct Node {
    tl_int32 blockIndex;
    tl_int32 partIndex;
    const NaviPart* part;  // null when not seen this frame
    tl_uint8 seen;
    tl_uint8 seenLast;
    tl_uint8 state;
    tl_float32 timer;
    tl_float32 distance;
    tl_int32 id;                // names the node to its debug item
    DbgMenuItem* debugItem;     // on the settings' page, or null
  };

  tl_float32 startRange;
  tl_float32 endRange;
  tl_float32 startDelay;
  tl_float32 endDelay;
  // The nodes, nearest first after an advance.
  std::vector<Node*> nodes;
  DrawGroupMask masks[kWorldMaxBlocks];

  WorldBackReadSettings(tl_float32 start, tl_float32 end);
  ~WorldBackReadSettings();
  WorldBackReadSettings(const WorldBackReadSettings&) = delete;
  WorldBackReadSettings& operator=(const WorldBackReadSettings&) = delete;

  // `hint` (optional) remembers the part's node between offers of one search result;
  // a remembered node is taken as it stands.
  void Offer(const NaviPart* part, tl_float32 distance, Node** hint = nullptr);
  void Advance(tl_float32 dt);
  const Node* FindNode(tl_int32 blockIndex, tl_int32 partIndex) const;
  void MarkReorder() { reorder_ = true; }
  // With a page, every node gets a line there ("%c%c" state and seen-last glyphs, the
  // block's area name, " %0.1fm"); "不正" for a node that is gone.
  void SetDebugPage(DbgMenuItemNode* page, const WorldRes* world) {
    debugPage_ = page;
    world_ = world;
  }
  void DrawNodeLine(DbgMenuDraw& draw, tl_int32 id) const;
  // Counts the nodes dropped: remembered nodes are stale once it moves.
  tl_uint32 GetDropCount() const { return drops_; }

 private:
  static tl_int64 Key(tl_int32 block, tl_int32 part) {
    return static_cast<tl_int64>((static_cast<tl_uint64>(static_cast<tl_uint32>(block)) << 32) |
                                 static_cast<tl_uint32>(part));
  }
  std::unordered_map<tl_int64, Node*> byKey_;
  tl_uint32 drops_ = 0;
  // A node was made or a distance changed since the last advance (the order may differ).
  bool reorder_ = false;
  void DropDebugItem(Node& n);
  DbgMenuItemNode* debugPage_ = nullptr;
  const WorldRes* world_ = nullptr;
  tl_int32 nextId_ = 0;
};

class WorldBackRead : public TLUT::TLNonCopyable {
 public:
  static constexpr tl_float32 kSearchJump = 5.0f;

  WorldBackRead(WorldRes* world, WorldBackReadNavi* navi);
  virtual ~WorldBackRead();

  // The player's position each frame; reset = true forgets the current and previous
  // parts and makes a new search due.
  void Update(const Vec4& position, bool reset);
  void Step(tl_float32 dt);
  // When a block's navigation graph goes: forgets the parts and resets at the current
  // position if the part is the current or the previous one.
  void ResetOnNode(const NaviPart* part);

  const DrawGroupMask* GetDefaultMasks() const { return default_.masks; }
  const DrawGroupMask* GetHitMasks() const { return hit_.masks; }
  WorldBackReadSettings& GetDefaultSettings() { return default_; }
  WorldBackReadSettings& GetHitSettings() { return hit_; }
  const NaviPart* GetCurrentPart() const { return current_; }
  const NaviPart* GetPreviousPart() const { return previous_; }
  const std::vector<NaviPartDistance>& GetSearchResult() const { return result_; }
  void SetNavi(WorldBackReadNavi* navi) { navi_ = navi; }
  // Whether a navigation source reads the player's navigation part (none: no masks come).
  bool HasNavi() const { return navi_ != nullptr; }

 private:
  // The new current part; the old one stays as previous only when it is a neighbour.
  void ChangePart(const NaviPart* part);
  // The "WorldBackRead" page under the debug menu's root (none without the menu): the
  // four tweakers of each settings.
  void RegisterDebugPage();

  WorldRes* world_;
  WorldBackReadNavi* navi_;
  const NaviPart* current_ = nullptr;
  const NaviPart* previous_ = nullptr;
  Vec4 position_ = {0.0f, 0.0f, 0.0f, 1.0f};
  Vec4 previousPosition_ = {0.0f, 0.0f, 0.0f, 1.0f};
  tl_uint8 reset_ = 1;
  WorldBackReadSettings default_;
  WorldBackReadSettings hit_;
  std::vector<NaviPartDistance> result_;
  // Each result entry's node in either settings, and the drop counts they were kept at.
  std::vector<WorldBackReadSettings::Node*> hints_[2];
  tl_uint32 hintDrops_[2] = {0, 0};
  DbgMenuItemNode* debugRoot_ = nullptr;
  DbgMenuItemNode* debugNode_ = nullptr;
};

}  // namespace NS_ZARN
