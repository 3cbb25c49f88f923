// Model resources: one capsule per FLVER model file, named by the file's base name, with
// the category its name gives (used to sort the models' debug items).
//
// The model object itself comes from the model layer; until that layer exists the
// capsule holds no model (GetModel answers null) and keeps only its category.
#pragma once

#include "Source/Res/ResKindMan.h"

namespace NS_ZARN {

class FlverModel;

enum FlverCategory : tl_uint8 {
  kFlverMap = 0,
  kFlverCharacter = 1,
  kFlverObject = 2,
  kFlverEquipment = 3,
  kFlverEffect = 4,
  kFlverOther = 5,
};

// The pattern test of the categories: every pattern unit must match the name's unit at
// the same place; a lower-case pattern letter also matches its upper case; a pattern
// "0" matches any decimal digit and nothing else. A name that ends early fails.
bool MatchNamePattern(const tl_wchar* name, const char* pattern);
// The category of a model name (5 for a null name or no match).
tl_uint8 GetModelCategory(const tl_wchar* name);

class FlverResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FlverModel* GetModel() const { return model_; }
  tl_uint8 GetCategory() const { return category_; }
  void LoadImage(const void* bytes, tl_uint32 size);

 private:
  FlverModel* model_ = nullptr;
  tl_uint8 category_ = kFlverOther;
};

class FlverMan : public ResKindMan<FlverMan, FlverResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  FlverResCap* LoadFlver(const tl_wchar* name, const void* bytes, tl_uint32 size);
  FlverResCap* FindFlver(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseFlver(FlverResCap* capsule) { ReleaseCap(capsule); }

 private:
  friend class ResKindMan<FlverMan, FlverResCap>;
  FlverMan() {}
};

}  // namespace NS_ZARN
