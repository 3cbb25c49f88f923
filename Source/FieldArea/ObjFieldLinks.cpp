/*
 * Answers the map objects' questions by forwarding them to the managers of the running field:
 * files, characters, damage, navigation, sound and effects. Object binders travel as untyped
 * handles: a request returns one, the load state and texture queries cast it back to a file
 * capsule, and the release hands it to the file manager. Managers are looked up at each call and
 * may be absent, in which case a call does nothing or returns a neutral value. Questions about a
 * field instance go through one checked cast, so non-characters get a fixed answer.
 */
#include "Source/FieldArea/ObjFieldLinks.h"

#include <cmath>

#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldMapMan.h"
#include "Source/Field/WorldObjUtil.h"
#include "Source/Field/WorldObjects.h"
#include "Source/Res/File/FileMan.h"
#include "Source/ResFileKind/FileKindCaps.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Res/Tex/TexMan.h"
#include "Source/Navi/WorldNvmMan.h"

namespace NS_ZARN {

namespace {

// The kind is tested before the static cast, which checks nothing itself. Null and other kinds
// both come back as null, and the character queries below turn that into false or -1.
ChrIns* ObjAsChr(FieldInsBase* f) {
  return f && f->GetKind() == FieldInsBase::kKindChr ? static_cast<ChrIns*>(f) : nullptr;
}

// Wide names equal but for the case of ASCII letters.
bool SameWide(const tl_wchar* a, const tl_wchar* b) {
  if (!a || !b) return false;
  auto lower = [](tl_wchar c) { return c >= u'A' && c <= u'Z' ? static_cast<tl_wchar>(c - u'A' + u'a') : c; };
  for (; *a && *b; ++a, ++b)
    if (lower(*a) != lower(*b)) return false;
  // At least one name has ended here, so equality means both have: "ab" against "abc" compares the
  // terminator with 'c' and fails.
  return *a == *b;
}

bool PackHolds(const ResCap* pack, const tl_wchar* name) {
  // The cast gives null for a null pack as well as for another resource type, so callers may pass
  // an empty slot.
  const TpfResCap* tpf = dynamic_cast<const TpfResCap*>(pack);
  if (!tpf) return false;
  for (tl_uint32 i = 0; i < tpf->GetTextureCount(); ++i) {
    const ResCap* texture = tpf->GetTexture(i);
    if (texture && SameWide(texture->GetName(), name)) return true;
  }
  return false;
}

}  // namespace

// Built on the first call and shared by every caller afterwards.
ObjFieldLinks& GetObjFieldLinks() {
  static ObjFieldLinks links;
  return links;
}

void* ObjFieldLinks::RequestBinder(const tl_wchar* path, bool alternative) {
  // The alternative loader's request makes the same capsule; its mark would share the
  // capsule flags' queue bits here, so it is not kept.
  (void)alternative;
  FileMan* files = FileMan::GetInstance();
  return files && path ? files->LoadObjbndFile(path, nullptr) : nullptr;
}

tl_int32 ObjFieldLinks::GetLoadState(void* capsule) {
  // The handle is cast from void without a check, so it must point to a file capsule.
  return capsule ? static_cast<FileCap*>(capsule)->GetState() : 0;
}

void ObjFieldLinks::ReleaseCapsule(void* capsule) {
  if (!capsule) return;
  if (FileMan* files = FileMan::GetInstance()) files->ReleaseFileCap(static_cast<FileCap*>(capsule));
}

bool ObjFieldLinks::IsBinderKnown(const ObjRes& res) {
  FileMan* files = FileMan::GetInstance();
  return files && res.GetBinderPath() && files->FindFileCap(res.GetBinderPath());
}

bool ObjFieldLinks::BinderUsesTexture(void* binder, const tl_wchar* name) {
  FileCap* capsule = static_cast<FileCap*>(binder);
  if (!capsule || !name) return false;
  // A texture pack capsule is answered from its own entries alone; the object binder path below is
  // for the other kind.
  if (const TpfFileCap* tpf = dynamic_cast<const TpfFileCap*>(capsule)) return PackHolds(tpf->GetResource(), name);
  const ObjbndFileCap* objbnd = dynamic_cast<const ObjbndFileCap*>(capsule);
  const ObjbndResCap* content = objbnd ? objbnd->GetResource() : nullptr;
  if (!content) return false;
  for (tl_int32 v = 0; v < ObjbndResCap::kSlots; ++v) {
    if (PackHolds(content->GetTexturePack(v), name)) return true;
    if (const FlverResCap* model = content->GetModel(v)) {
      // The model's names are read by index until the first null, which ends the loop.
      for (tl_uint32 t = 0; const tl_wchar* used = model->GetTextureName(t); ++t)
        if (SameWide(used, name)) return true;
    }
  }
  return false;
}

void ObjFieldLinks::PlaySound(const Vec4& position, tl_int32 type, tl_int32 number) {
  PlaySoundById(type, number, position, nullptr);
}

void ObjFieldLinks::SpawnEffect(ObjIns&, tl_int32 effectId, const Mtx34& at) {
  AttachFxBackend* fx = GetAttachFxBackend();
  if (!fx || effectId < 0) return;
  fx->SpawnEffect(effectId, AttachMatrix::FromRows34(&at.m[0][0]));
}

void ObjFieldLinks::SpawnHitSpark(ObjIns& obj, const ObjHitRecord& hit) {
  // The map parts' spark and hit sound with the object's hit material as both variations,
  // at the object's place, facing along its z axis.
  MapHitRecord record;
  record.reactionTimer = -1.0f;
  record.a = hit.hitEffectKind;
  record.b = hit.hitEffectSelector;
  record.k = hit.hitKind;
  record.variationEffect = hit.targetMaterial[0];
  record.variationSound = hit.targetMaterial[1];
  const Mtx34& t = obj.GetPosRot();
  // The fourth column of the three rows holds the translation.
  for (int i = 0; i < 3; ++i) record.position[i] = t.m[i][3];
  const tl_float32 zx = t.m[0][2], zy = t.m[1][2], zz = t.m[2][2];
  // Pitch and yaw that turn +z onto the object's z axis. An axis of (0, 0, 1) gives 0 and 0, (1,
  // 0, 0) gives a yaw of pi/2, and (0, 1, 0) a pitch of -pi/2.
  record.angles[0] = -std::atan2(zy, std::sqrt(zx * zx + zz * zz));
  record.angles[1] = std::atan2(zx, zz);
  PlayMapHitReaction(nullptr, &record);
}

bool ObjFieldLinks::IsLocalPlayer(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr && chr->IsLocalPlayer();
}

bool ObjFieldLinks::IsOtherPlayer(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr && chr->IsRemotePlayer();
}

tl_int32 ObjFieldLinks::GetChrType(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr ? chr->GetChrType() : -1;
}

tl_int32 ObjFieldLinks::GetTeamType(FieldInsBase* f) {
  ChrIns* chr = ObjAsChr(f);
  return chr ? chr->GetTeamType() : -1;
}

// On false the output is left untouched; on success w is set to 1 whatever the character reported.
bool ObjFieldLinks::GetChrPosition(FieldInsBase* f, Vec4* out) {
  ChrIns* chr = ObjAsChr(f);
  if (!chr || !out) return false;
  tl_float32 p[4];
  chr->GetPosition(p);
  *out = {p[0], p[1], p[2], 1.0f};
  return true;
}

bool ReadObjDrawRecord(const ObjIns& obj, tl_uint8 (&flags)[4], tl_int32 (&ids)[3]) {
  MapPartCommon common;
  const MsbView* layout = obj.GetLayout();
  const MsbEntry part = layout ? layout->GetPartByIndex(kMsbPartLinked, obj.GetPartIndex()) : MsbEntry();
  const bool found = part && ReadMapPartCommon(*layout, part.index, &common);
  // Runs even when no part was found, so the flags are written from the default common block and
  // the caller can use them despite a false result.
  MakeMapPartDrawFlags(common, -1, -1, flags);
  // Any negative id is folded to -1, so -7 becomes -1 while 0 stays a valid id.
  for (int i = 0; i < 3; ++i) ids[i] = common.ids[i] < 0 ? -1 : common.ids[i];
  return found;
}

// The position is the bottom of the proxy, so height extends upwards only, and the footprint is a
// square of side twice the radius. Touching counts: x 2 with radius 0.5 meets a box centred at 0
// with half extent 1.5, since 1.5 <= 1.5.
bool ProxyOverlapsBox(const Vec4& p, tl_float32 radius, tl_float32 height, const Vec4& c, const Vec4& h) {
  return p.x - radius <= c.x + h.x && p.x + radius >= c.x - h.x && p.z - radius <= c.z + h.z &&
         p.z + radius >= c.z - h.z && p.y <= c.y + h.y && p.y + height >= c.y - h.y;
}

void ObjFieldLinks::FlagPlayersOverBox(const Vec4& centre, const Vec4& half) {
  WorldChrManImp* chrs = WorldChrManImp::GetInstance();
  if (!chrs) return;
  for (const WorldChrEntryTable* table : {&chrs->players, &chrs->replayGhosts}) {
    for (tl_int32 i = 0; i < table->count; ++i) {
      ChrIns* chr = table->GetChr(i);
      ChrCtrl* ctrl = chr ? chr->GetCtrl() : nullptr;
      ChrPhysicsChara* proxy = ctrl ? ctrl->havokChara : nullptr;
      if (!proxy) continue;
      tl_float32 radius = 0.0f, height = 0.0f;
      proxy->GetCapsule(&radius, &height);
      // The flag is only ever set here; a proxy outside the box keeps its earlier value.
      if (ProxyOverlapsBox(proxy->GetPosition(), radius, height, centre, half)) proxy->movingObjectFlag = 1;
    }
  }
}

tl_float32 ObjFieldLinks::GetSparkDistance() {
  const DmgManImpl* dmg = DmgManImpl::GetInstance();
  // The damage manager's starting value without one, as for the map parts.
  return dmg ? dmg->sparkDistance : 0.5f;
}

bool ObjFieldLinks::HasNavigation() { return WorldNvmManImpl::GetInstance() != nullptr; }

void ObjFieldLinks::NotifyBoxChanged(tl_uint32 mapId, const Vec4& centre, const Vec4& half) {
  // The obstacle is looked up with the centre first and the map id second, unlike this method's
  // own parameter order.
  if (WorldNvmManImpl* man = WorldNvmManImpl::GetInstance()) man->RemoveObstacle(centre, mapId, half);
}

}  // namespace NS_ZARN
