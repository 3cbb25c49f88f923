// The program's model side of the menus' model instances: each built instance holds a
// part resource over the file manager's part binders and the equipment rows, and an
// assembled model over the body base "c0000" that draws into the instance's own render
// target. While an instance holds a part resource the player's character data (the
// body base among it) is kept asked for. The previews' heads are face-generated models
// of their player data, made only while the face-generation manager exists. The creation
// steps drive the menu renderer's character and face models through the flow links'
// menu-model hooks installed here; the character sheet turns its preview by the pad and
// takes its face model from the face generation.
#include "ApplicationLibrary/ViviDizorera/HGCommandStream.h"
#include "ApplicationLibrary/ViviDizorera/HGSystem.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Anim/AniSklToMdlMtx.h"
#include "Source/Anim/AnimCtrl.h"
#include "Source/Anim/ChrAnimTable.h"
#include "Source/DrawRender/EzTexRend.h"
#include "Source/Draw/ZarnCommandWriter.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/Chr/ChrRes.h"
#include "Source/Chr/EneDatMan.h"
#include "Source/ChrModel/ChrAsmPartFiles.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Create/ZarnMenuDlgCharacterSeat.h"
#include "Source/Menu/Create/ZarnMenuDlgSelectSeat.h"
#include "Source/Menu/Model/MenuMdlIns.h"
#include "Source/Menu/System/ZarnMenuDc.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Task/GameFlowLinks.h"

namespace NS_ZARN {

namespace {

const SoloParamPartRows g_menuRows;

EneDatManImp* EnemyData() { return ChrResGetLinks().GetEneDatMan(); }

// The part resource of one built instance with its load group. Made and given back on
// the main thread; the instance releases its model before it.
class MenuPartRecord : public EzMenuResourceRef {
 public:
  MenuPartRecord() : resource(&loader, &g_menuRows) {
    if (EneDatManImp* data = EnemyData()) {
      data->AddPlayerDataUser();
      holdsPlayerData_ = true;
    }
  }
  ~MenuPartRecord() override {
    loader.Flush();
    if (holdsPlayerData_) {
      if (EneDatManImp* data = EnemyData()) data->RemovePlayerDataUser();
    }
  }
  void Release() override { delete this; }

  FileManPartLoader loader;
  ChrAsmModelRes resource;

 private:
  bool holdsPlayerData_ = false;
};

const FlverModel* FindBodyBase() {
  FlverMan* man = FlverMan::GetInstance();
  const FlverResCap* capsule = man ? man->FindFlver(u"c0000") : nullptr;
  return capsule ? capsule->GetModel() : nullptr;
}

// The body's animation player over the body base's animation binder "c0000": one slot,
// looping, the bank offset of the female animations as the normal id offset, the pose
// written into the instance's matrix set.
class MenuBodyAnim : public EzMenuAnimCtrl {
 public:
  static MenuBodyAnim* Create(AnimPackageCapsule* package, const FlverModel* body) {
    if (!package || !body) return nullptr;
    AnimCtrl* ctrl = AnimCtrl::Create(package, TLGetDefaultHeap(), 1, 1, false);
    if (!ctrl) return nullptr;
    if (ChrAnimTable* table = ctrl->GetTable()) table->RefreshActivePackage();
    AniSklToMdlMtx* map = AniSklToMdlMtx::Create(ctrl, &body->bones, nullptr);
    if (!map) {
      AnimCtrl::Destroy(ctrl);
      return nullptr;
    }
    return new MenuBodyAnim(ctrl, map);
  }
  ~MenuBodyAnim() override {
    AniSklToMdlMtx::Destroy(map_);
    AnimCtrl::Destroy(ctrl_);
  }
  void SetHoldValue(tl_int32 value) override { ctrl_->SetAnimIdOffset(AnimCtrl::kOffsetNormal, value); }
  void Stop(tl_uint32 handle) override {
    if (handle != kInvalidHandle) ctrl_->StopSlot(handle);
  }
  void SettleSlots() override {}
  tl_uint32 StartLooping(tl_int32 id) override {
    if (!ctrl_->HasAnim(id)) return kInvalidHandle;
    return ctrl_->Play(id, 0.0f, 1, kInvalidAnimPlayHandle, 0, false);
  }
  bool IsPlaying(tl_uint32 handle) const { return handle != kInvalidHandle && ctrl_->IsSlotActive(handle); }
  // Advances by dt with unit weights and writes the pose into the set.
  void Advance(tl_float32 dt, MdlMtx* set) {
    ctrl_->Update(dt, nullptr, nullptr, nullptr);
    ctrl_->SamplePose();
    ctrl_->ApplyPoseToMdlMtx(set, map_->GetMap());
  }

 private:
  MenuBodyAnim(AnimCtrl* ctrl, AniSklToMdlMtx* map) : ctrl_(ctrl), map_(map) {}
  AnimCtrl* ctrl_;
  AniSklToMdlMtx* map_;
};

AnimPackageCapsule* FindBodyAnimations() {
  AnibndMan* man = AnibndMan::GetInstance();
  return man ? man->FindAnibnd(u"c0000") : nullptr;
}

MenuPartRecord* RecordOf(MenuAsmMdlIns& instance) { return static_cast<MenuPartRecord*>(instance.GetResource(0)); }

bool RequestParts(MenuPartRecord& record, const MenuAsmMdlIns& instance) {
  return record.resource.RequestParts(MakeChrAsmEquipState(instance.assembly), instance.sex != 0, false,
                                      instance.partFlagA != 0, instance.partFlagB != 0, false, false);
}

class ProgramMenuModelParts : public MenuModelParts {
 public:
  void BuildModel(MenuAsmMdlIns& instance) override {
    // The part resource holds the player data asked for, so the body base loads.
    if (!instance.HasPartResource()) instance.SetResource(0, new MenuPartRecord);
    MenuPartRecord* record = RecordOf(instance);
    if (instance.GetModel()) return;
    const FlverModel* body = FindBodyBase();
    EzTexRendManImp* renders = EzTexRendManImp::GetInstance();
    TLHG::HGSystem* system = renders ? renders->GetSystem() : nullptr;
    if (!body || !system) return;
    // Creation flags: 0x10, bits 0 and 2, 0, 0xFF.
    const ZarnDrawFlags flags = {{0x10, 0x05, 0x00, 0xFF}};
    ChrAsmModel* model = new ChrAsmModel(body, &record->resource, flags, system);
    instance.SetModel(model);
    RequestParts(*record, instance);
    model->ApplyEquipParts(MakeChrAsmEquipState(instance.assembly), false);
    // The body in its bind pose at the instance's placement.
    model->ResetPose();
    model->SetWorldMatrix(instance.GetPlacement());
    // Render layer 11 and the low bytes of the three draw ids.
    model->SetDisplayBits(11);
    const auto low = [](tl_int16 id) { return id < 0 ? tl_uint8{0xFF} : static_cast<tl_uint8>(id & 0xFF); };
    model->SetDrawParamIndices(low(instance.drawIds[0]), low(instance.drawIds[1]), low(instance.drawIds[2]));
    // The animation player when the body's animations are in (else the bind pose stays):
    // the requested animation starts over the bank of the instance's sex.
    if (MenuBodyAnim* anim = MenuBodyAnim::Create(FindBodyAnimations(), body)) {
      instance.SetAnimCtrl(anim);
      const tl_int32 id = instance.GetAnimationId();
      instance.ForgetStartedAnimation();
      if (id >= 0) instance.SetAnimation(id);
    }
    instance.SetAnimDirty(true);
    model->UpdatePartAnims(-1, 0.0f);
    if (TLHG::HGCommandWriter* writer = system->GetWriter()) {
      if (const tl_uint32 entity = model->GetDrawEntity()) {
        HGCommandWriter::SetDrawEntityMask(writer, entity, 0x80000000u);
        TLHG::HGCommandWriter::PushCmd56(writer, instance.GetScene(), entity);
      }
    }
  }

  bool UpdateModel(MenuAsmMdlIns& instance, tl_float32 dt) override {
    MenuPartRecord* record = RecordOf(instance);
    if (!record) return false;
    // The body base may load after the first build: the model is made once it has.
    if (!instance.GetModel()) BuildModel(instance);
    const bool all = RequestParts(*record, instance);
    ChrAsmModel* model = static_cast<ChrAsmModel*>(instance.GetModel());
    if (!model) return false;
    ChrAsmFace face;
    tl_float32 v[4] = {};
    if (instance.faceModel) {
      if (instance.faceModel->headModel) face.model = instance.faceModel->headModel;
      instance.faceModel->GetInstanceVector(v);
    }
    model->SetFaceModel(face);
    model->ApplyEquipParts(MakeChrAsmEquipState(instance.assembly), false);
    record->loader.Flush();
    model->UpdateFirstVec4SetChangedBit(Vec4{v[0], v[1], v[2], v[3]});
    const tl_float32* a = instance.colourA;
    const tl_float32* b = instance.colourB;
    model->UpdateVec4SetChangedBit(Vec4{a[0], a[1], a[2], a[3]});
    model->UpdateSecondVec4SetChangedBit(Vec4{b[0], b[1], b[2], b[3]});
    // The pose: advanced while an animation plays and either every part is in or the
    // pose was asked for again.
    auto* anim = static_cast<MenuBodyAnim*>(instance.GetAnimCtrl());
    if (anim && (all || instance.IsAnimDirty()) && anim->IsPlaying(instance.GetAnimHandle())) {
      instance.SetAnimDirty(false);
      anim->Advance(dt, model->GetBodyMdlMtx());
      model->MarkBonesChanged();
      instance.GetPoseSet().CopyFrom(*model->GetBodyMdlMtx());
      model->UpdatePartAnims(-1, 0.0f);
    }
    model->SetWorldMatrix(instance.GetPlacement());
    model->UpdatePartBoneMatrices();
    model->Update(dt);
    return all;
  }

  FgModel* CreateFaceModel(PlayerGameData& data) override {
    FaceGenManImp* man = FaceGenManImp::GetInstance();
    if (!man || !man->headModelData) return nullptr;
    // Allocated as the deferred delete frees it.
    return new (16, TLGetDefaultHeap()) FgModel(&data, false);
  }

  void UpdateFaceModel(FgModel* model) override {
    if (model) model->Update();
  }

  void ReleaseFaceModel(FgModel* model) override {
    if (model) FgModel::DeleteLater(model);
  }
};

ProgramMenuModelParts g_menuModelParts;

// ---- the creation steps' menu models

MenuPlayerMdlIns* BodyModel() {
  MenuRend* rend = GetMenuRend();
  return rend ? rend->GetPlayerModel() : nullptr;
}
MenuFaceMdlIns* FaceModel() {
  MenuRend* rend = GetMenuRend();
  return rend ? rend->GetFaceModel() : nullptr;
}
// The frame time of the last set-up, with which the face model follows.
tl_float32 g_lastDt = 1.0f / 30.0f;

// An instance takes the player's assembly, sex, face model and the face data's hair and
// eye colours, builds its model when it has none and runs its frame.
void SetUpInstance(MenuAsmMdlIns& instance, PlayerGameData& player, FgModel* face, tl_float32 dt) {
  instance.SetEquipment(player.equipGameData.GetAssembly());
  instance.SetSex(player.param.Gender);
  instance.SetFaceModel(face);
  for (tl_int32 c = 0; c < 4; ++c) {
    instance.colourA[c] = player.faceData.GetHair(c);
    instance.colourB[c] = player.faceData.GetEye(c);
  }
  if (!instance.GetModel()) instance.BuildModel();
  instance.Update(dt);
}

FgModel* HeldFaceModel() {
  const MenuPlayerMdlIns* body = BodyModel();
  return body ? body->faceModel : nullptr;
}
// The flow's set-up of the menu's model runs its face model's frame too: a face edited
// while no sheet runs the models (the face editor's screens) is generated anew from its
// edited values, as the sheet's own frame does for it.
void SetUpBody(PlayerGameData* player, FgModel* face, tl_float32 dt) {
  g_lastDt = dt;
  MenuPlayerMdlIns* body = BodyModel();
  if (face) g_menuModelParts.UpdateFaceModel(face);
  if (body && player) SetUpInstance(*body, *player, face, dt);
}
bool IsBodyShown() {
  const MenuPlayerMdlIns* body = BodyModel();
  return body && body->active != 0;
}
void ShowBody(bool on) {
  if (MenuPlayerMdlIns* body = BodyModel()) body->active = on ? 1 : 0;
}
void TurnBody(tl_float32 dx, tl_float32 dy) {
  if (MenuPlayerMdlIns* body = BodyModel()) body->Rotate(dx, dy);
}
void ResetBodyTurn() {
  if (MenuPlayerMdlIns* body = BodyModel()) body->ResetView();
}
void RefreshFace(PlayerGameData* player, bool reset) {
  MenuFaceMdlIns* face = FaceModel();
  if (!face || !player) return;
  if (reset) face->ResetView();
  SetUpInstance(*face, *player, HeldFaceModel(), g_lastDt);
}
void ShowFace(bool on) {
  if (MenuFaceMdlIns* face = FaceModel()) face->active = on ? 1 : 0;
}

void ForgetFace(FgModel* model) {
  if (MenuPlayerMdlIns* body = BodyModel(); body && body->faceModel == model) body->SetFaceModel(nullptr);
  if (MenuFaceMdlIns* face = FaceModel(); face && face->faceModel == model) face->SetFaceModel(nullptr);
}

// The character sheet's preview turns by the active pad (the reset button, bit 19, and
// analogue input 26); its face model is the face generation's.
bool ResetHeld(tl_int32 user) { return FlowLinks().IsPadOn(user, 19); }
float TurnAxis(tl_int32 user) { return FlowLinks().GetPadAnalog(user, 26); }
const charcreate::TurnPadReader kTurnReader = {&ResetHeld, &TurnAxis};

FgModel* CreateSheetFaceModel(PlayerGameData*) { return FlowLinks().CreatePlayerFaceModel(); }
FaceEditTarget* SheetEditTargetOf(FgModel* model) {
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  return hooks && model ? hooks->editTarget(model) : nullptr;
}
bool IsSheetFaceModelLoading(FgModel* model) {
  const FaceModelFlowHooks* hooks = GetFaceModelFlowHooks();
  return hooks && model && hooks->isLoading(model);
}
void ReleaseSheetFaceModel(FgModel* model) { FlowLinks().ReleaseFaceModel(model); }
const charcreate::FaceModelLinks kSheetFaceModels = {&CreateSheetFaceModel, &SheetEditTargetOf,
                                                     &IsSheetFaceModelLoading, &ReleaseSheetFaceModel};

const MenuModelFlowHooks kMenuModelFlowHooks = {&HeldFaceModel, &SetUpBody,   &IsBodyShown, &ShowBody,  &TurnBody,
                                                &ResetBodyTurn, &RefreshFace, &ShowFace,    &ForgetFace};

// The menu models' parts and hooks go at the process's end (the static objects they point
// at go then too).
struct MenuModelPartsTeardown {
  ~MenuModelPartsTeardown() {
    if (MenuModelParts::Get() == &g_menuModelParts) MenuModelParts::Install(nullptr);
    if (GetMenuModelFlowHooks() == &kMenuModelFlowHooks) SetMenuModelFlowHooks(nullptr);
  }
} g_menuModelPartsTeardown;

}  // namespace

namespace programlinks {

void InstallMenuModelParts() { MenuModelParts::Install(&g_menuModelParts); }
bool MenuModelPartsInstalled() { return MenuModelParts::Get() == &g_menuModelParts; }
void InstallMenuModelFlowHooks() { SetMenuModelFlowHooks(&kMenuModelFlowHooks); }
bool MenuModelFlowHooksInstalled() { return GetMenuModelFlowHooks() == &kMenuModelFlowHooks; }
// The character sheet's turn reads the pad; its face models are the game flow's.
void InstallFaceModelLinks() {
  charcreate::SetTurnPadReader(&kTurnReader);
  charcreate::SetFaceModelLinks(&kSheetFaceModels);
}
bool FaceModelLinksInstalled() { return charcreate::GetFaceModelLinks() == &kSheetFaceModels; }

}  // namespace programlinks

}  // namespace NS_ZARN
