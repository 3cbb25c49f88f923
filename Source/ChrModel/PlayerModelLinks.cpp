#include "Source/ChrModel/PlayerModelLinks.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrAsm.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/ChrModel/ChrAsmPartAnimCtrl.h"
#include "Source/ChrModel/ChrBodyModels.h"
#include "Source/FaceGen/FaceGenManImp.h"
#include "Source/FaceGen/FgModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Combat/PlayerCombatLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"

namespace NS_ZARN {

namespace {

const SoloParamPartRows g_rows;

}  // namespace

namespace {

// The face generator's animation binder offered as the part file of the face.
class FaceAnimFile : public ChrAsmPartFile {
 public:
  explicit FaceAnimFile(FgModel* face) : face_(face) {}
  bool IsFailed() const override { return false; }
  const FlverModel* GetModel(tl_int32 index) const override {
    return index == 0 && face_ ? face_->headModel : nullptr;
  }
  ChrAsmPartAnim* CreateAnim(const FlverModel* model) override {
    FaceGenManImp* man = FaceGenManImp::GetInstance();
    return man ? ChrAsmPartAnimCtrl::Create(man->faceAniBinder, model) : nullptr;
  }

 private:
  FgModel* face_;
};

}  // namespace

PlayerModelLinks::Models::~Models() {
  delete boneTrans;
  delete assembled;
  delete resource;
  loader.Flush();
  delete faceAnim;
  // Commands already recorded for the face run before it goes.
  if (face) FgModel::DeleteLater(face);
}

PlayerModelLinks::~PlayerModelLinks() { models_.clear(); }

const FlverModel* PlayerModelLinks::FindModel(const tl_wchar* name) {
  FlverMan* man = FlverMan::GetInstance();
  const FlverResCap* capsule = man && name ? man->FindFlver(name) : nullptr;
  return capsule ? capsule->GetModel() : nullptr;
}

PlayerModelLinks::Models* PlayerModelLinks::Find(const PlayerIns& player) const {
  auto it = models_.find(&player);
  return it == models_.end() ? nullptr : it->second.get();
}

bool PlayerModelLinks::HasAsmModel(const PlayerIns& player) {
  const Models* m = Find(player);
  return m && m->assembled;
}

// Made with the character's resource request, before its own resource has brought the
// assembly's base model in: the parts are asked for (and awaited) while the player is
// being activated, so that it enters the world dressed and its readiness can be waited for
// while the map loads. (Made only once the base model was found, a player entered the world
// before its resource side existed and then waited for parts that only the running world's
// model update asks for.)
void PlayerModelLinks::CreateResource(PlayerIns& player) {
  Models* m = Find(player);
  if (!m) {
    models_[&player].reset(new Models);
    m = Find(player);
  }
  if (!m->resource) m->resource = new ChrAsmModelRes(&m->loader, &g_rows);
}

void PlayerModelLinks::CreateFace(PlayerIns& player) {
  FaceGenManImp* man = FaceGenManImp::GetInstance();
  if (!man || !man->headModelData || !player.gameData) return;
  Models* m = Find(player);
  if (!m) {
    models_[&player].reset(new Models);
    m = Find(player);
  }
  if (m->face) return;
  // Allocated as the deferred delete frees it.
  m->face = new (16, TLGetDefaultHeap()) FgModel(player.gameData, false);
  m->faceAnim = new FaceAnimFile(m->face);
}

void PlayerModelLinks::UpdateFace(PlayerIns& player, bool hiddenHead) {
  Models* m = Find(player);
  if (!m || !m->face) return;
  // The hidden-head flag is the face's alternate set (its alternate mean image).
  m->face->alternateSet = hiddenHead ? 1 : 0;
  m->face->Update();
}

bool PlayerModelLinks::IsFaceReady(const PlayerIns& player) const {
  const Models* m = Find(player);
  return !m || !m->face || (m->face->faceInstance && m->face->headModel);
}

void PlayerModelLinks::HandOverFace(Models& m) {
  if (!m.assembled) return;
  ChrAsmFace face;
  if (m.face && m.face->headModel) {
    face.model = m.face->headModel;
    face.anim = m.faceAnim;
  }
  m.assembled->SetFaceModel(face);
}

void PlayerModelLinks::CreateModels(PlayerIns& player, const tl_uint8 flags[4]) {
  // The resource side made before (its requested parts) stays; the models are new.
  std::unique_ptr<Models> m;
  auto it = models_.find(&player);
  if (it != models_.end()) {
    m = std::move(it->second);
    models_.erase(it);
    delete m->boneTrans;
    m->boneTrans = nullptr;
    delete m->assembled;
    m->assembled = nullptr;
  } else {
    m.reset(new Models);
  }
  ZarnDrawFlags draw = {{flags[0], flags[1], flags[2], flags[3]}};
  ChrBodyModels& bodies = GetChrBodyModels();
  m->body = bodies.CreateBodyModel(player, player.modelName.c_str(), flags) ? bodies.GetModel(player) : nullptr;
  if (const FlverModel* base = FindModel(u"c0000")) {
    if (!m->resource) m->resource = new ChrAsmModelRes(&m->loader, &g_rows);
    m->assembled = new ChrAsmModel(base, m->resource, draw, bodies.GetSystem());
    // Placed where the controller stands; the body's bones reach it by name.
    if (player.ctrl) m->assembled->SetWorldMatrix(player.ctrl->modelMatrix);
    if (m->body && m->body->GetModel()) m->boneTrans = new MdlObjIdxTrans(base->bones, m->body->GetModel()->bones);
  }
  models_[&player] = std::move(m);
}

void PlayerModelLinks::ReleaseModels(PlayerIns& player) {
  models_.erase(&player);
  if (player.model) GetChrBodyModels().ReleaseBodyModel(player);
}

bool PlayerModelLinks::RequestParts(PlayerIns& player, const ChrAsm& assembly, const ChrAsmPartsRequest& request) {
  Models* m = Find(player);
  if (!m || !m->resource) return false;
  // Look flag: the male names; special: the protectors by their rows' model ids and the
  // special face part; the plain form keeps the stored weapons off; hidden head: the
  // face-part set; model hold: nothing is asked for until it clears.
  return m->resource->RequestParts(MakeChrAsmEquipState(assembly), request.look, request.special, request.plain,
                                   false, request.hiddenHead, request.modelHold);
}

void PlayerModelLinks::ApplyEquipParts(PlayerIns& player, const ChrAsm& assembly, bool special) {
  Models* m = Find(player);
  if (!m || !m->assembled) return;
  HandOverFace(*m);
  m->assembled->ApplyEquipParts(MakeChrAsmEquipState(assembly), special);
  // The parts of replaced files are let go of: their capsules can go now.
  m->loader.Flush();
}

void PlayerModelLinks::UpdateBasePart(PlayerIns& player, bool on, tl_float32 time) {
  Models* m = Find(player);
  if (!m || !m->assembled) return;
  m->assembled->UpdateFaceAnim(on ? 0 : -1, time);
  m->assembled->UpdatePartBoneMatrices();
}

void PlayerModelLinks::UpdatePartPhysics(PlayerIns& player, tl_float32 dt, bool stop) {
  Models* m = Find(player);
  if (m && m->assembled) m->assembled->UpdatePartPhysics(dt, stop);
}

void PlayerModelLinks::ShowModels(PlayerIns& player, bool asmShown, bool bodyShown) {
  Models* m = Find(player);
  if (!m) return;
  // Bit 0 of each model's display byte; only a change marks its visible bit.
  if (m->body && ((m->body->GetVisibilityByte() & 1) != 0) != bodyShown)
    m->body->SetVisibleBits(static_cast<tl_uint8>(bodyShown ? (m->body->GetVisibilityByte() | 1)
                                                             : (m->body->GetVisibilityByte() & 6)));
  if (m->assembled) m->assembled->SetShown(asmShown);
}

void PlayerModelLinks::GetModelColour(const PlayerIns& player, tl_float32 out[4]) {
  const Models* m = Find(player);
  if (!m || !m->assembled) {
    PlayerInsLinks::GetModelColour(player, out);
    return;
  }
  // The first colour vector: the one the game data's colour record at byte 896 fills.
  const Vec4& c = m->assembled->GetHairColour();
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
  out[3] = c.w;
}

void PlayerModelLinks::GetModelColour2(const PlayerIns& player, tl_float32 out[4]) {
  const Models* m = Find(player);
  if (!m || !m->assembled) {
    PlayerInsLinks::GetModelColour2(player, out);
    return;
  }
  // The second: the record at byte 912.
  const Vec4& c = m->assembled->GetEnvVector();
  out[0] = c.x;
  out[1] = c.y;
  out[2] = c.z;
  out[3] = c.w;
}

PlayerModelLinks& GetPlayerModelLinks() {
  // Never destroyed: models still listed at exit would reach a graphics system and a file
  // manager that are already gone.
  static PlayerModelLinks* links = new PlayerModelLinks;
  return *links;
}

void InstallPlayerModelLinks() {
  SetPlayerModelLinks(&GetPlayerModelLinks());
  SetChrModelLinks(&GetChrBodyModels());
}

}  // namespace NS_ZARN
