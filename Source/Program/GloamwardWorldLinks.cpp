// The program's links of the world services: the rumble manager's bank is the loaded
// rumble binder of that name (its curve table copied into the manager's segments), and the
// physics manager's step reaches the object manager. Their parts of the report are the
// harness's (Source/Harness/GloamwardWorldReport.cpp).
// Registered before the program entry; only the program links these families.
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Input/RumbleManImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Model/RumblebndResCap.h"

namespace NS_ZARN {

// Its own namespace: the program's link files compile together in unity units.
namespace worldlinks {
namespace {

// ---- the rumble bank

// One bank built from a rumble binder: an entry per binder entry (its id and length),
// with the vibration curve of its record. The segments are copied field by field, so the
// bank holds nothing of the capsule and outlives it.
class ProgramRumbleBanks : public RumbleBankSource {
 public:
  const RumbleBank* FindBank(const tl_wchar* name) const override {
    RumblebndMan* man = RumblebndMan::GetInstance();
    const RumblebndResCap* capsule = man ? man->FindRumblebnd(name) : nullptr;
    if (!capsule) {
      TLTrace("rumble: no rumble binder \"%ls\" is loaded; rumbles have no curves", name);
      return nullptr;
    }
    if (!capsule->HasCurveTable()) TLTrace("rumble: the rumble binder \"%ls\" has no curve table", name);
    Build(*capsule);
    return &bank_;
  }

 private:
  void Build(const RumblebndResCap& capsule) const {
    const tl_int32 count = capsule.GetEntryCount();
    entries_.assign(static_cast<size_t>(count), RumbleBankEntry{});
    curves_.assign(static_cast<size_t>(count), RumbleVibrationCurve{});
    segments_.assign(static_cast<size_t>(count) * 2, std::vector<RumbleSegment>());
    for (tl_int32 i = 0; i < count; ++i) {
      const RumbleEntry* from = capsule.GetEntry(i);
      RumbleBankEntry& to = entries_[static_cast<size_t>(i)];
      to.id = from->id;
      to.duration = from->length;
      if (from->record < 0) continue;
      RumbleVibrationCurve& curve = curves_[static_cast<size_t>(i)];
      for (tl_int32 c = 0; c < 2; ++c) {
        std::vector<RumbleSegment>& keys = segments_[static_cast<size_t>(2 * i + c)];
        const tl_int32 n = capsule.GetKeyCount(from->record, c);
        for (tl_int32 k = 0; k < n; ++k) {
          RumbleSegment s{};
          s.startFrame = capsule.GetKeyTime(from->record, c, k);
          s.length = capsule.GetKeyLength(from->record, c, k);
          s.startValue = capsule.GetKeyStartValue(from->record, c, k);
          s.endValue = capsule.GetKeyEndValue(from->record, c, k);
          keys.push_back(s);
        }
      }
      const std::vector<RumbleSegment>& low = segments_[static_cast<size_t>(2 * i)];
      const std::vector<RumbleSegment>& high = segments_[static_cast<size_t>(2 * i + 1)];
      curve.lowCount = static_cast<tl_uint16>(low.size());
      curve.highCount = static_cast<tl_uint16>(high.size());
      curve.lowSegments = low.empty() ? nullptr : low.data();
      curve.highSegments = high.empty() ? nullptr : high.data();
      to.vibrationCurve = &curve;
    }
    bank_.entries = entries_.empty() ? nullptr : entries_.data();
    bank_.count = count;
  }

  mutable std::vector<RumbleBankEntry> entries_;
  mutable std::vector<RumbleVibrationCurve> curves_;
  mutable std::vector<std::vector<RumbleSegment>> segments_;
  mutable RumbleBank bank_{nullptr, 0};
};

ProgramRumbleBanks g_rumbleBanks;

// ---- debris

// The physics manager's step reaches the object manager, which counts the debris bodies
// that moved in the step and sets the debris level from them.
void ObjectsPhysicsStep() {
  if (WorldObjManImp* objects = WorldObjManImp::GetInstance()) objects->OnPhysicsStep();
}

}  // namespace
}  // namespace worldlinks

namespace programlinks {

void InstallWorldLinks() {
  RumbleManImp::SetBankSource(&worldlinks::g_rumbleBanks);
  ZarnHavokManImp::SetStepListener(&worldlinks::ObjectsPhysicsStep);
}
bool WorldLinksInstalled() {
  return RumbleManImp::GetBankSource() == &worldlinks::g_rumbleBanks &&
         ZarnHavokManImp::GetStepListener() == &worldlinks::ObjectsPhysicsStep;
}

}  // namespace programlinks

}  // namespace NS_ZARN
