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
// names (base names; null past the list; the reader may be null: no list), and the
// report of the textures no pack provided (each told once through `tell`, naming the
// model `name` and the texture, or traced when `tell` is null; the count told; may be
// null: nothing is reported).
typedef void (*FlverMissingTextureTell)(const tl_wchar* model, const tl_wchar* texture);
struct FlverModelMaker {
  FlverModel* (*make)(const tl_wchar* name, const void* bytes, tl_uint32 size);
  void (*destroy)(FlverModel* model);
  const tl_wchar* (*textureName)(const FlverModel* model, tl_uint32 index);
  tl_uint32 (*reportMissingTextures)(const FlverModel* model, const tl_wchar* name,
                                     FlverMissingTextureTell tell) = nullptr;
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
  // Whether the model's textures were looked at once its texture sources had landed.
  bool AreTexturesChecked() const { return texturesChecked_; }
  // Map pieces and objects take their texture packs through their owner's texture
  // residency, asked for when the model is: their owner says when those have landed
  // (FlverMan::CheckModelTextures). The others' packs come with them or before them.
  bool AreTexturesCheckedByOwner() const { return category_ == kFlverMap || category_ == kFlverObject; }

 private:
  friend class FlverMan;
  FlverModel* model_ = nullptr;
  void (*destroy_)(FlverModel*) = nullptr;
  const tl_wchar* (*textureName_)(const FlverModel*, tl_uint32) = nullptr;
  tl_uint32 (*reportMissing_)(const FlverModel*, const tl_wchar*, FlverMissingTextureTell) = nullptr;
  tl_uint8 category_ = kFlverOther;
  bool texturesChecked_ = false;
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

  // Called when every texture source asked for so far has landed (the file manager has
  // no texture source queued or held): each model not looked at yet whose packs come with
  // it (not AreTexturesCheckedByOwner) reports the textures of its file's list that no pack
  // provided, once, and is not looked at again (a model loaded later is looked at the
  // next time). Answers how many names were reported; does nothing while no such model
  // waits to be looked at.
  tl_uint32 CheckLandedTextures();
  // The same for one model, called by its owner once the packs it asked for have landed.
  tl_uint32 CheckModelTextures(FlverResCap* capsule);
  // Where the reports go (null: the trace). The program tells them on its error output.
  static void SetMissingTextureTell(FlverMissingTextureTell tell);
  // Models loaded and not looked at yet.
  tl_uint32 GetUncheckedCount() const { return unchecked_; }

 private:
  friend class ResKindMan<FlverMan, FlverResCap>;
  friend class FlverResCap;
  FlverMan() {}

  tl_uint32 unchecked_ = 0;
};

}  // namespace NS_ZARN
