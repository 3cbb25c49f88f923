/*
 * Sorts model names into categories and ties each loaded model to the callbacks it was made with.
 * LoadImage gets the model from the installed maker and, unless its owner checks its textures,
 * counts it in the manager's unchecked_. CheckModelTextures, CheckLandedTextures and the
 * destructor bring that count down again, so all of them must agree, through category_, on which
 * models are counted.
 */
#include "Source/Res/Model/FlverResCap.h"
#include "ClassLibrary/Core/Reflection/TLReflection.h"

namespace NS_ZARN {

TL_IMPLEMENT_RUNTIME_CLASS(FlverResCap, "FlverResCap");
TL_RUNTIME_BASE_CLASS(FlverResCap, ResCap);

bool MatchNamePattern(const tl_wchar* name, const char* pattern) {
  if (!name || !pattern) return false;
  for (; *pattern; ++pattern, ++name) {
    const tl_wchar unit = *name;
    if (!unit) return false;
    const char p = *pattern;
    if (p == '0') {
      if (unit < u'0' || unit > u'9') return false;
    } else if (unit != static_cast<tl_wchar>(p)) {
      // Folds only the name's side: for the pattern letter 'h', 'h' - 'a' + 'A' gives 'H', so
      // "HD_" passes "hd_". An upper-case pattern letter would match itself alone.
      if (!(p >= 'a' && p <= 'z' && unit == static_cast<tl_wchar>(p - 'a' + 'A'))) return false;
    }
  }
  // Only the pattern has to be used up: whatever follows it in the name is ignored, so "c1234_x"
  // passes "c0000".
  return true;
}

tl_uint8 GetModelCategory(const tl_wchar* name) {
  if (!name) return kFlverOther;
  struct Rule {
    char letter;
    const char* patterns[3];
    tl_uint8 category;
  };
  static const Rule kRules[] = {
      {'a', {"am_"}, kFlverEquipment},
      {'b', {"bd_"}, kFlverEquipment},
      {'c', {"c0000"}, kFlverCharacter},
      {'f', {"fc_", "fg_"}, kFlverEquipment},
      {'h', {"hd_", "he_", "hr_"}, kFlverEquipment},
      {'l', {"lg_"}, kFlverEquipment},
      {'m', {"m0000b0a00"}, kFlverMap},
      {'o', {"o0000"}, kFlverObject},
      {'s', {"s00000"}, kFlverEffect},
      {'w', {"wp_"}, kFlverEquipment},
  };
  tl_wchar first = name[0];
  if (first >= u'A' && first <= u'Z') first = static_cast<tl_wchar>(first + 32);
  for (const Rule& r : kRules) {
    // The first letter picks one rule and no other is tried. "M1234B0A10" folds to 'm' and passes
    // "m0000b0a00", giving kFlverMap; "map" picks the same rule, fails at 'a' against '0' and ends
    // as kFlverOther.
    if (first != static_cast<tl_wchar>(r.letter)) continue;
    for (const char* p : r.patterns)
      if (p && MatchNamePattern(name, p)) return r.category;
    return kFlverOther;
  }
  return kFlverOther;
}

namespace {
const FlverModelMaker* g_modelMaker = nullptr;
FlverMissingTextureTell g_missingTextureTell = nullptr;
}  // namespace

void FlverMan::SetMissingTextureTell(FlverMissingTextureTell tell) { g_missingTextureTell = tell; }

void FlverMan::SetModelMaker(const FlverModelMaker* maker) { g_modelMaker = maker; }
const FlverModelMaker* FlverMan::GetModelMaker() { return g_modelMaker; }

FlverResCap::~FlverResCap() {
  // A model that goes before it was looked at gives its count back here. The test against 0 keeps
  // the unsigned counter from wrapping.
  if (model_ && !texturesChecked_ && !AreTexturesCheckedByOwner()) {
    FlverMan* man = FlverMan::GetInstance();
    if (man && man->unchecked_ > 0) --man->unchecked_;
  }
  if (model_ && destroy_) destroy_(model_);
  model_ = nullptr;
}

void FlverResCap::LoadImage(const void* bytes, tl_uint32 size) {
  // Must come before the count below: AreTexturesCheckedByOwner reads category_, which starts as
  // kFlverOther.
  category_ = GetModelCategory(GetName());
  if (model_ || !g_modelMaker || !g_modelMaker->make) return;
  model_ = g_modelMaker->make(GetName(), bytes, size);
  // The callbacks are kept per capsule, so a later SetModelMaker does not change which deleter
  // frees this model.
  destroy_ = g_modelMaker->destroy;
  textureName_ = g_modelMaker->textureName;
  reportMissing_ = g_modelMaker->reportMissingTextures;
  if (model_ && !AreTexturesCheckedByOwner()) {
    if (FlverMan* man = FlverMan::GetInstance()) ++man->unchecked_;
  }
}

tl_uint32 FlverMan::CheckLandedTextures() {
  if (unchecked_ == 0) return 0;
  tl_uint32 reported = 0;
  table_.ForEach([&](ResCap* c) {
    FlverResCap* capsule = static_cast<FlverResCap*>(c);
    if (!capsule->AreTexturesCheckedByOwner()) reported += CheckModelTextures(capsule);
  });
  // Every such model of the table has been looked at now.
  unchecked_ = 0;
  return reported;
}

tl_uint32 FlverMan::CheckModelTextures(FlverResCap* capsule) {
  if (!capsule || !capsule->model_ || capsule->texturesChecked_) return 0;
  // Set even when there is no report callback, so each model is looked at and uncounted only once.
  capsule->texturesChecked_ = true;
  if (!capsule->AreTexturesCheckedByOwner() && unchecked_ > 0) --unchecked_;
  return capsule->reportMissing_ ? capsule->reportMissing_(capsule->model_, capsule->GetName(), g_missingTextureTell)
                                 : 0;
}

FlverResCap* FlverMan::LoadFlver(const tl_wchar* name, const void* bytes, tl_uint32 size) {
  return LoadCap(name, [&](FlverResCap* c) { c->LoadImage(bytes, size); });
}

}  // namespace NS_ZARN
