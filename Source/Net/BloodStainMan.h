// The bloodstains in the world: other players' stains as the bloodstain database hands
// them over (effect 102), up to three hero stains that scripts place at characters
// (effect 99, the oldest replaced by a fourth), the lookups of the stain the player
// stands at, and the replay a touched stain asks for, played as a bloodstain ghost.
#pragma once

#include <deque>
#include <map>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnNetBloodStainDb;
class DbgMenuNode;
class DbgMenuDraw;
struct DbgMenuInput;
class DbgMenuStaticLabelNode;

class BloodStainMan {
 public:
  static constexpr tl_int32 kOwnEffect = 96;
  static constexpr tl_int32 kHeroEffect = 99;
  static constexpr tl_int32 kOtherEffect = 102;
  static constexpr tl_int32 kMaxHeroStains = 3;
  // The ghost type of a touched stain's replay.
  static constexpr tl_int32 kGhostType = 10;

  struct Stain {
    tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 yaw = 0.0f;
    tl_int32 stainId = 0;
    tl_uint32 mapBlockId = 0;
    // Above 0 marks a stain the debug switches made (not a real death).
    tl_int32 dbgDash = 0;
    tl_uint32 effect = 0;
  };
  // The player's own stain, as the save data hold it.
  struct OwnStain {
    tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 rotation[3] = {0.0f, 0.0f, 0.0f};
    tl_uint32 effect = 0;
  };
  // What the debug drawing marks.
  enum DrawMode : tl_int32 { kDrawNone = 0, kDrawAll = 1, kDrawCorrect = 2, kDrawIncorrect = 3, kDrawById = 4 };
  struct HeroStain {
    tl_float32 position[3] = {0.0f, 0.0f, 0.0f};
    tl_float32 angles[3] = {0.0f, 0.0f, 0.0f};
    tl_int32 heroId = 0;
    tl_uint32 effect = 0;
  };

  BloodStainMan() {}
  // The debug page "BloodStainMan" under the root (once; nothing without a root).
  void BuildDebugPage(DbgMenuNode* root);
  virtual ~BloodStainMan();
  BloodStainMan(const BloodStainMan&) = delete;
  BloodStainMan& operator=(const BloodStainMan&) = delete;

  // New and removed stains of the database (new ones only while online), then the
  // wanted replay.
  void Update(ZarnNetBloodStainDb* db, bool online);
  void PlaceHeroStain(const tl_float32 position[3], const tl_float32 angles[3]);
  void RemoveHeroStain(tl_int32 heroId);
  // The hero stain nearest the player closer than the distance; null for none.
  const HeroStain* FindHeroStainNear(tl_float32 distance) const;
  // Of the others' stains whose height differs from the player's by less than the
  // distance, the horizontally nearest closer than it; null for none.
  const Stain* FindStainNear(tl_float32 distance) const;
  void RequestStainReplay(ZarnNetBloodStainDb* db, tl_int32 stainId);
  // A wanted replay inflated and handed to the world as a bloodstain ghost.
  void PlayWantedReplay(ZarnNetBloodStainDb* db);
  void ClearAll();
  // Drops the own stain and its effect; with `show`, the save data's own bloodstain (when
  // they hold one) becomes the own stain again with its effect (96).
  void RefreshOwnStain(bool show);
  // The player's death has written the own bloodstain record of the save data: every
  // manager shows the own stain anew at its next update.
  static void NoteOwnStainWritten();
  // The own stain when the player stands closer than the distance; null otherwise.
  const OwnStain* FindOwnStainNear(tl_float32 distance) const;
  const OwnStain* GetOwnStain() const { return hasOwn_ ? &own_ : nullptr; }
  tl_int32 GetDrawMode() const { return drawMode_; }
  void SetDrawMode(tl_int32 mode) { drawMode_ = mode; }
  tl_int32 drawId = 0;
  // The stains the debug drawing marked in the last update.
  tl_int32 markedCount = 0;

  tl_int32 GetStainCount() const { return static_cast<tl_int32>(stains_.size()); }
  tl_int32 GetHeroCount() const { return static_cast<tl_int32>(heroes_.size()); }
  const HeroStain* GetHero(tl_int32 i) const {
    return i >= 0 && i < GetHeroCount() ? &heroes_[static_cast<size_t>(i)] : nullptr;
  }
  // Stains shown and replays played since start (the program's report).
  tl_int32 shownCount = 0;
  tl_int32 replayCount = 0;
  // The effect id the last placed stain asked for (-1 before any).
  tl_int32 lastEffectId = -1;

 private:
  static void UpdateModeItem(BloodStainMan* self, const DbgMenuInput& input, tl_int32);
  static void DrawModeItem(BloodStainMan* self, DbgMenuDraw& draw, tl_int32);
  static void UpdateCommand(BloodStainMan* self, const DbgMenuInput& input, tl_int32 which);
  static void DrawCommand(BloodStainMan* self, DbgMenuDraw& draw, tl_int32 which);
  static void UpdateDrawId(BloodStainMan* self, const DbgMenuInput& input, tl_int32);
  static void DrawDrawId(BloodStainMan* self, DbgMenuDraw& draw, tl_int32);
  void RefreshDebugList();
  void DrawDebugMarkers();

  std::map<tl_int32, Stain> stains_;
  std::deque<HeroStain> heroes_;
  tl_int32 heroCounter_ = 0;
  OwnStain own_;
  bool hasOwn_ = false;
  tl_uint32 ownGenerationSeen_ = 0;
  tl_int32 drawMode_ = kDrawNone;
  DbgMenuStaticLabelNode* debugPage_ = nullptr;
  DbgMenuStaticLabelNode* debugList_ = nullptr;
};

}  // namespace NS_ZARN
