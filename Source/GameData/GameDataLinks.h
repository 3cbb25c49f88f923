// What the game-data blocks ask of the rules above them: the attunement slot count and
// the spell requirements of a player's statistics (the combat rules), and the
// achievement manager. Installed by those neighbours; the base answers as the game does
// without them (no slots, requirements unmet, no achievement).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class PlayerGameData;
class SpecialEffect;

class GameDataLinks {
 public:
  virtual ~GameDataLinks() {}
  // The player's attunement slots under the effect set (its default set when null).
  virtual tl_int32 GetMagicSlotCount(const PlayerGameData& data, const SpecialEffect* effects) {
    return (void)data, (void)effects, 0;
  }
  virtual bool MeetsMagicRequirements(const PlayerGameData& data, tl_int32 magicId) {
    return (void)data, (void)magicId, false;
  }
  // The derived maxima of a freshly set-up character: HP from graph 100 at vitality, MP
  // from graph 101 at willpower, stamina from the endurance curve; current, maximum and
  // base each. Without the rules nothing changes.
  virtual void ApplyDerivedStats(PlayerGameData& data) { (void)data; }
  // Asks the achievement manager for the unlock (nothing without one).
  virtual void ReportAchievement(tl_int32 achievementId);
};

GameDataLinks& GetGameDataLinks();
// Null restores the base.
void SetGameDataLinks(GameDataLinks* links);

}  // namespace NS_ZARN
