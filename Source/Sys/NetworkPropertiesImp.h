// The tuning values of the online features: how often and how many summon signs,
// black signs, invasions, forced summons, blood messages, bloodstains and ghosts are
// requested, the level ranges used for matching, the grouping distance and size and
// the network version. Each value is read once, at construction, from a fresh property
// store (nothing fills it, so every value starts at its default); the debug page edits
// the ranged values.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class DbgMenuNode;
class DbgMenuStaticLabelNode;

class NetworkPropertiesImp {
 public:
  // The values, in their order.
  enum Field : tl_int32 {
    kSosInterval,
    kSosNum,
    kSosFirstLevelRangeMax,
    kSosFirstLevelRangeMin,
    kSosSecondLevelRangeMax,
    kSosSecondLevelRangeMin,
    kSosThirdLevelRangeMax,
    kSosThirdLevelRangeMin,
    kBlackSosNum,
    kBlackSosFirstLevelRangeMax,
    kBlackSosFirstLevelRangeMin,
    kBlackSosSecondLevelRangeMax,
    kBlackSosSecondLevelRangeMin,
    kBlackSosThirdLevelRangeMax,
    kBlackSosThirdLevelRangeMin,
    kInvadeNum,
    kInvadeFirstLevelRangeMax,
    kInvadeFirstLevelRangeMin,
    kInvadeSecondLevelRangeMax,
    kInvadeSecondLevelRangeMin,
    kInvadeThirdLevelRangeMax,
    kInvadeThirdLevelRangeMin,
    kForceSummonFirstLevelRangeMax,
    kForceSummonFirstLevelRangeMin,
    kForceSummonSecondLevelRangeMax,
    kForceSummonSecondLevelRangeMin,
    kForceSummonThirdLevelRangeMax,
    kForceSummonThirdLevelRangeMin,
    kBloodMessageInterval,
    kBloodMessageNum,
    kBloodStainInterval,
    kBloodStainNum,
    kGhostInterval,
    kGhostNum,
    kGroupDistance,
    kGroupLimitSize,
    kNetworkVersion,
    kFieldCount
  };

  // One value: its key, default, the debug page's range (none when the label is null)
  // and the debug page's label.
  struct Key {
    const tl_wchar* key;
    tl_int32 defaultValue;
    tl_int32 minimum;
    tl_int32 maximum;
    const tl_wchar* label;
  };
  static const Key kKeys[kFieldCount];

  NetworkPropertiesImp();
  // Removes the debug page (its editors point into this object).
  virtual ~NetworkPropertiesImp();
  NetworkPropertiesImp(const NetworkPropertiesImp&) = delete;
  NetworkPropertiesImp& operator=(const NetworkPropertiesImp&) = delete;

  tl_int32 Get(Field field) const { return values_[field]; }
  tl_int32* GetAddress(Field field) { return &values_[field]; }

  // With a debug-menu root: the owned page "NetworkProperties" with one int editor per
  // ranged value (step 1, no wrap, scale 1). Nothing without a root; the page stays
  // null when the root refuses it.
  void BuildDebugPage(DbgMenuNode* root);
  DbgMenuStaticLabelNode* GetDebugPage() const { return page_; }

  // The one instance, made by the manager creation at start-up.
  static NetworkPropertiesImp* Create();
  static NetworkPropertiesImp* GetInstance();
  static void Destroy();

 private:
  tl_int32 values_[kFieldCount];
  DbgMenuStaticLabelNode* page_ = nullptr;
};

}  // namespace NS_ZARN
