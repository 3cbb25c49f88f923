/*
 * Holds the online tuning numbers in one flat int array, indexed by Field and described row by row
 * in kKeys. The constructor fills the array from the table's defaults and then through a property
 * store; after that a value changes only through the debug page or a pointer from GetAddress. The
 * page edits the array in place, so the next Get sees a change at once. One instance lives behind
 * a file-level pointer that Create fills, GetInstance reads and Destroy clears.
 */
#include "Source/Sys/NetworkPropertiesImp.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"

namespace NS_ZARN {

namespace {

NetworkPropertiesImp* g_networkProperties = nullptr;

}  // namespace

// Rows are matched to Field by position alone: move or insert a row and its enumerator together,
// or Get returns a neighbour's value. A row too few still compiles and leaves a null key at the
// end. Minimum and maximum go only to the debug editors; the constructor does not clamp, so the
// default -6 is stored as -6.
const NetworkPropertiesImp::Key NetworkPropertiesImp::kKeys[kFieldCount] = {
    {u"Sos.Interval", 10, 1, 900, u"【%03d】<SosInterval"},
    {u"Sos.Num", 10, 1, 50, u"【%03d】<SosNum"},
    {u"Sos.FirstLevelRangeMax", 3, 0, 500, u"【%03d】<Sos.FirstLevelRangeMax"},
    {u"Sos.FirstLevelRangeMin", 3, 0, 500, u"【%03d】<Sos.FirstLevelRangeMin"},
    {u"Sos.SecondLevelRangeMax", 5, 0, 500, u"【%03d】<Sos.SecondLevelRangeMax"},
    {u"Sos.SecondLevelRangeMin", 5, 0, 500, u"【%03d】<Sos.SecondLevelRangeMin"},
    {u"Sos.ThirdLevelRangeMax", 10, 0, 500, u"【%03d】<Sos.ThirdLevelRangeMax"},
    {u"Sos.ThirdLevelRangeMin", 10, 0, 500, u"【%03d】<Sos.ThirdLevelRangeMin"},
    {u"BlackSos.Num", 5, 1, 50, u"【%03d】<BlackSosNum"},
    {u"BlackSos.FirstLevelRangeMax", 3, 0, 500, u"【%03d】<BlackSos.FirstLevelRangeMax"},
    {u"BlackSos.FirstLevelRangeMin", 3, 0, 500, u"【%03d】<BlackSos.FirstLevelRangeMin"},
    {u"BlackSos.SecondLevelRangeMax", 5, 0, 500, u"【%03d】<BlackSos.SecondLevelRangeMax"},
    {u"BlackSos.SecondLevelRangeMin", 5, 0, 500, u"【%03d】<BlackSos.SecondLevelRangeMin"},
    {u"BlackSos.ThirdLevelRangeMax", 10, 0, 500, u"【%03d】<BlackSos.ThirdLevelRangeMax"},
    {u"BlackSos.ThirdLevelRangeMin", 10, 0, 500, u"【%03d】<BlackSos.ThirdLevelRangeMin"},
    {u"Invade.Num", 5, 1, 50, u"【%03d】<InvadeNum"},
    {u"Invade.FirstLevelRangeMax", -6, 0, 500, u"【%03d】<Invade.FirstLevelRangeMax"},
    {u"Invade.FirstLevelRangeMin", 8, 0, 500, u"【%03d】<Invade.FirstLevelRangeMin"},
    {u"Invade.SecondLevelRangeMax", -4, 0, 500, u"【%03d】<Invade.SecondLevelRangeMax"},
    {u"Invade.SecondLevelRangeMin", 10, 0, 500, u"【%03d】<Invade.SecondLevelRangeMin"},
    {u"Invade.ThirdLevelRangeMax", -2, 0, 500, u"【%03d】<Invade.ThirdLevelRangeMax"},
    {u"Invade.ThirdLevelRangeMin", 12, 0, 500, u"【%03d】<Invade.ThirdLevelRangeMin"},
    {u"ForceSummon.FirstLevelRangeMax", 10, 0, 500, u"【%03d】<ForceSummon.FirstLevelRangeMax"},
    {u"ForceSummon.FirstLevelRangeMin", 40, 0, 500, u"【%03d】<ForceSummon.FirstLevelRangeMin"},
    {u"ForceSummon.SecondLevelRangeMax", 10, 0, 500, u"【%03d】<ForceSummon.SecondLevelRangeMax"},
    {u"ForceSummon.SecondLevelRangeMin", 40, 0, 500, u"【%03d】<ForceSummon.SecondLevelRangeMin"},
    {u"ForceSummon.ThirdLevelRangeMax", 10, 0, 500, u"【%03d】<ForceSummon.ThirdLevelRangeMax"},
    {u"ForceSummon.ThirdLevelRangeMin", 40, 0, 500, u"【%03d】<ForceSummon.ThirdLevelRangeMin"},
    {u"BloodMessage.Interval", 300, 1, 900, u"【%03d】<BloodMessageInterval"},
    {u"BloodMessage.Num", 100, 1, 50, u"【%03d】<BloodMessageNum"},
    {u"BloodStain.Interval", 300, 1, 900, u"【%03d】<BloodStainInterval"},
    {u"BloodStain.Num", 100, 1, 50, u"【%03d】<BloodStainNum"},
    {u"Ghost.Interval", 20, 1, 900, u"【%03d】<GhostInterval"},
    {u"Ghost.Num", 5, 1, 50, u"【%03d】<GhostNum"},
    {u"Group.Distance", 15, 0, 0, nullptr},
    {u"Group.LimitSize", 2, 0, 0, nullptr},
    {u"NetworkVersion", 100, 0, 0, nullptr},
};

NetworkPropertiesImp::NetworkPropertiesImp() {
  // This pass must come first: values_ has no initial value of its own, and the second pass hands
  // values_[i] to GetInt as the fallback. With no "Sos.Num" in the store, 10 goes in and 10 comes
  // back.
  for (tl_int32 i = 0; i < kFieldCount; ++i) values_[i] = kKeys[i].defaultValue;
  TLSystemProperties store(TLGetDefaultHeap());
  for (tl_int32 i = 0; i < kFieldCount; ++i) values_[i] = store.GetInt(kKeys[i].key, values_[i]);
}

NetworkPropertiesImp::~NetworkPropertiesImp() { DbgMenuRemoveOwned(page_); }

void NetworkPropertiesImp::BuildDebugPage(DbgMenuNode* root) {
  if (!root) return;
  page_ = AddDbgMenuStaticLabelNode(root, u"NetworkProperties");
  if (!page_) return;
  for (tl_int32 i = 0; i < kFieldCount; ++i) {
    const Key& key = kKeys[i];
    // A null label, as in the last three rows, keeps a value off the page.
    if (!key.label) continue;
    AddDbgMenuTweaker<tl_int32>(page_, &values_[i], key.label, key.minimum, key.maximum, 1, 0, 1.0f);
  }
}

// Later calls return the existing object with its edited values untouched.
NetworkPropertiesImp* NetworkPropertiesImp::Create() {
  if (!g_networkProperties) g_networkProperties = new (TLGetDefaultHeap()) NetworkPropertiesImp();
  return g_networkProperties;
}

// Null before Create and again after Destroy.
NetworkPropertiesImp* NetworkPropertiesImp::GetInstance() { return g_networkProperties; }

// Clearing the pointer lets a later Create build a fresh object, without the edits made on the
// debug page.
void NetworkPropertiesImp::Destroy() {
  TLDelete(g_networkProperties);
  g_networkProperties = nullptr;
}

}  // namespace NS_ZARN
