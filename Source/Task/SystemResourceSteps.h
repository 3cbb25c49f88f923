// The boot steps that load the resident system resources: the parameter tables, the
// message texts, the materials with the ghost looks, the fonts with the menu textures,
// and the common effects. Each registers its files with the file manager through its
// own load-wait link and finishes once the link is free again.
#pragma once

#include "Source/Res/File/FileCap.h"
#include "Source/Task/Step.h"

namespace NS_ZARN {

// The language's files the steps load (null: the file is skipped). The game system
// installs the title configuration's; until then the English files are used.
struct SystemResourcePaths {
  const tl_wchar* itemMsg;
  const tl_wchar* menuMsg;
  const tl_wchar* gameFontTpf;
  const tl_wchar* gameFontCcm;
  const tl_wchar* talkFontTpf;
  const tl_wchar* talkFontCcm;
  const tl_wchar* menuTexture;
};
typedef SystemResourcePaths (*SystemResourcePathSource)();
// Null restores the English files.
void SetSystemResourcePathSource(SystemResourcePathSource source);
SystemResourcePaths GetSystemResourcePaths();

// Gives back what the steps left loaded for the rest of the program (their files and the
// three fonts); the game's shutdown calls it before the resource managers go.
void ReleaseSystemResources();

// Parameters: the default draw parameters "param:/DrawParam/default_DrawParam.parambnd"
// (asked for once; they stay resident) and "param:/GameParam/GameParam.parambnd". The
// step finishes when its own load is done and the draw-parameter binder is complete or
// absent.
class ParamStep : public Step<ParamStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  ParamStep();
  ~ParamStep() override;

 private:
  void Request(float dt, TaskItem* item);
  void Wait(float dt, TaskItem* item);
  static const StateFunction kStates[2];
  FileCapWaitLink link_;
};

// Messages: the language's item and menu binders, then the fixed message tags.
class MsgStep : public Step<MsgStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  MsgStep();
  ~MsgStep() override;

 private:
  void Request(float dt, TaskItem* item);
  void Wait(float dt, TaskItem* item);
  static const StateFunction kStates[2];
  FileCapWaitLink link_;
};

// Materials: "mtd:/Mtd.mtdbnd", then the 21 ghost looks and the release of the unused
// material shader sets from 290 to 2809.
class MaterialStep : public Step<MaterialStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  static constexpr tl_uint32 kGhostSlots = 21;
  static constexpr tl_uint32 kFirstReleasedSet = 290;
  static constexpr tl_uint32 kLastReleasedSet = 2809;
  // The material of ghost slot n (1..21); null otherwise.
  static const tl_wchar* GetGhostMaterialName(tl_uint32 slot);

  MaterialStep();
  ~MaterialStep() override;

 private:
  void Unlink(float dt, TaskItem* item);
  void WaitFirst(float dt, TaskItem* item);
  void Request(float dt, TaskItem* item);
  void WaitMaterials(float dt, TaskItem* item);
  void RegisterGhosts(float dt, TaskItem* item);
  static const StateFunction kStates[5];
  FileCapWaitLink link_;
};

// Fonts: the debug, game and talk fonts (texture pack and character map each) and the
// language's menu textures; then fonts 0, 1 and 2 from the character maps.
class FontStep : public Step<FontStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  FontStep();
  ~FontStep() override;

 private:
  void Request(float dt, TaskItem* item);
  void Wait(float dt, TaskItem* item);
  void ReleaseMaps();
  static const StateFunction kStates[2];
  FileCapWaitLink link_;
  FileCap* maps_[3] = {};
  const tl_wchar* mapPaths_[3] = {};
};

// Effects: "qfxbnd:/ZARN_SfxBnd_CommonEffects.qfxbnd", resident, and held by the effect
// spawning layer when it exists (EffectsLayerHooks.h); the step finishes once the binder
// has loaded.
class SfxStep : public Step<SfxStep> {
  TL_DECLARE_RUNTIME_CLASS();

 public:
  SfxStep();
  ~SfxStep() override;
  FileCap* GetCommonEffects() const { return common_; }

 private:
  void Request(float dt, TaskItem* item);
  void Wait(float dt, TaskItem* item);
  void Finish(float dt, TaskItem* item);
  static const StateFunction kStates[3];
  FileCapWaitLink link_;
  FileCap* common_ = nullptr;
};

}  // namespace NS_ZARN
