// Model resources: one capsule per FLVER model file, named by the file's base name, with
// the category its name gives (used to sort the models' debug items).
//
// The model object comes from the model layer through the maker it installs at the
// resource start-up: the maker checks the file first and refuses a damaged or foreign one
// (a trace; the capsule then holds no model and GetModel answers null). Without a maker
// installed the capsule keeps only its category.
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

// The model layer's maker of a capsule's model from the file's bytes (null: the file is
// refused), the matching deleter and the reader of the texture list the model's file
// names (base names; null past the list; the reader may be null: no list).
struct FlverModelMaker {
  FlverModel* (*make)(const tl_wchar* name, const void* bytes, tl_uint32 size);
  void (*destroy)(FlverModel* model);
  const tl_wchar* (*textureName)(const FlverModel* model, tl_uint32 index);
};

class FlverResCap : public ResCap {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  // Deletes the model through the maker that made it.
  ~FlverResCap() override;
  FlverModel* GetModel() const { return model_; }
  tl_uint8 GetCategory() const { return category_; }
  void LoadImage(const void* bytes, tl_uint32 size);
  // The base name of the index-th texture the model's file lists (null past the list or
  // without a model).
  const tl_wchar* GetTextureName(tl_uint32 index) const {
    return model_ && textureName_ ? textureName_(model_, index) : nullptr;
  }

 private:
  FlverModel* model_ = nullptr;
  void (*destroy_)(FlverModel*) = nullptr;
  const tl_wchar* (*textureName_)(const FlverModel*, tl_uint32) = nullptr;
  tl_uint8 category_ = kFlverOther;
};

class FlverMan : public ResKindMan<FlverMan, FlverResCap> {
 public:
  static bool Create() { return CreateInstance(251); }
  static void Destroy() { DestroyInstance(); }

  FlverResCap* LoadFlver(const tl_wchar* name, const void* bytes, tl_uint32 size);
  FlverResCap* FindFlver(const tl_wchar* name) const { return FindCap(name); }
  void ReleaseFlver(FlverResCap* capsule) { ReleaseCap(capsule); }

  // The maker of the models of capsules loaded from now on (null: none). Set by the
  // resource start-up before any model loads.
  static void SetModelMaker(const FlverModelMaker* maker);
  static const FlverModelMaker* GetModelMaker();

 private:
  friend class ResKindMan<FlverMan, FlverResCap>;
  FlverMan() {}
};

}  // namespace NS_ZARN
