// The program's bullet links: the bullets' stage and hit effects go through the attach
// slots' effect backend (the program's is the effects manager).
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/Chr/ChrIns.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"

namespace NS_ZARN {

namespace {

// The bullets' stage effects follow the bullet's frame (axes in the columns, as the
// backend's placements hold them); a one-shot hit effect runs until it ends.
class ProgramBulletLinks : public BulletLinks {
  static AttachMatrix FromFrame(const Mtx34& frame) { return AttachMatrix::FromRows34(&frame.m[0][0]); }

 public:
  tl_int32 SpawnStageEffect(BulletIns& bullet, tl_int32 effectId, FieldInsBase*) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (!fx || effectId < 0) return kNoEffect;
    Mtx34 frame;
    bullet.GetTransform(&frame);
    const tl_int32 handle = fx->SpawnEffect(effectId, FromFrame(frame));
    return handle < 0 ? kNoEffect : handle;
  }
  bool IsEffectLive(tl_int32 effect) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    return fx && effect >= 0 && fx->ResolveEffect(effect) >= 0;
  }
  void DeleteEffect(tl_int32 effect) override {
    if (IsEffectLive(effect)) GetAttachFxBackend()->DeleteInstance(effect);
  }
  void MoveEffect(tl_int32 effect, const Mtx34& frame) override {
    if (IsEffectLive(effect)) GetAttachFxBackend()->SetEffectTransform(effect, FromFrame(frame));
  }
  void SpawnHitEffect(tl_int32 effectId, const Vec4& position) override {
    AttachFxBackend* fx = GetAttachFxBackend();
    if (fx && effectId >= 0) fx->SpawnEffect(effectId, AttachMatrix::Translation(position.x, position.y, position.z));
  }
};

ProgramBulletLinks g_programBulletLinks;

}  // namespace

namespace programlinks {

void InstallBulletLinks() { SetBulletLinks(&g_programBulletLinks); }
bool BulletLinksInstalled() { return &GetBulletLinks() == &g_programBulletLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
