// The program's attach links: the characters' attach slots over the program's services.
// The lantern's light is a lerp-bank light of the point-light manager. The resonance level
// the resonance slot works out goes to the menu manager for the HUD; a corpse holding a
// shining item glows through its character's shine slot; the arena entrant's post goes to
// the arena-entrant database. The map items' links are GloamwardMapItemLinks.cpp, the
// bullets' GloamwardBulletLinks.cpp, the vagrant-item store's GloamwardVagrantLinks.cpp.
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "Source/Chr/ChrAttachLinks.h"
#include "Source/ChrModel/PlayerModelLinks.h"
#include "Source/ModelDraw/ChrAsmModel.h"
#include "Source/DrawParam/PointLightManImp.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/WorldChrEntry.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/BulletIns.h"
#include "Source/Combat/BulletLinks.h"
#include "Source/Field/AttachFx.h"
#include "Source/Field/MapItemMan.h"
#include "Source/Field/MapItemLinks.h"
#include "Source/Field/WorldHitMan.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/Hud/HudItemGet.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetResonanceMagicDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Program/ProgramLinks.h"
#include "Source/Res/Param/Solo/SoloParamMan.h"
#include "Source/Program/ProgramConsole.h"

namespace NS_ZARN {

namespace {

class ProgramAttachLinks : public ChrAttachLinks {
  template <typename T>
  static T* OnlineDb(tl_int32 index) {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    return man ? dynamic_cast<T*>(man->GetDbAt(index)) : nullptr;
  }

  static ChrAsmModel* AssembledModel(const ChrIns& chr) {
    if (!chr.IsPlayerIns()) return nullptr;
    const PlayerModelLinks::Models* models = GetPlayerModelLinks().Find(static_cast<const PlayerIns&>(chr));
    return models ? models->assembled : nullptr;
  }

 public:
  // The character model's dummy polygons of the ids lo..hi, id by id (each id's in the
  // model's order), as world placements.
  tl_int32 CollectDmyPolys(const ChrIns& chr, tl_int32 lo, tl_int32 hi, ChrDmyPoly* out, tl_int32 max) override {
    static constexpr tl_int32 kPerId = 16;
    tl_int32 total = 0;
    // The query is the character's own (the player answers from its assembled model); it
    // changes nothing.
    ChrIns& model = const_cast<ChrIns&>(chr);
    for (tl_int32 id = lo; id <= hi; ++id) {
      tl_float32 m[12 * kPerId];
      const tl_int32 n = model.GetDummyPolyMatrices(m, id, kPerId);
      for (tl_int32 i = 0; i < n && i < kPerId; ++i, ++total) {
        if (!out || total >= max) continue;
        out[total].world = AttachMatrix::FromRows34(m + 12 * i);
        out[total].refId = static_cast<tl_int16>(id);
        out[total].value = 0.0f;
      }
    }
    return total;
  }

  // The dummy polygons of one of the player's equipment part models (its assembled model's
  // part: 7 the left weapon, 8 the right ...), as world placements; none without the
  // assembled model or for another character.
  tl_int32 CollectPartDmyPolys(const ChrIns& player, tl_int32 part, tl_int32 refId, AttachMatrix* out,
                               tl_int32 max) override {
    ChrAsmModel* assembled = AssembledModel(player);
    if (!assembled || refId < -32768 || refId > 32767) return 0;
    const tl_int16 id = static_cast<tl_int16>(refId);
    const tl_int32 total = assembled->GetPartDmyPolyMatrices34(nullptr, part, id, kMaxAttachDmyPolys);
    if (!out || max <= 0 || total <= 0) return total > 0 ? total : 0;
    std::vector<Mtx34> found(static_cast<size_t>(max < total ? max : total));
    const tl_int32 n = assembled->GetPartDmyPolyMatrices34(found.data(), part, id, static_cast<tl_int32>(found.size()));
    for (tl_int32 i = 0; i < n; ++i) out[i] = AttachMatrix::FromRows34(&found[static_cast<size_t>(i)].m[0][0]);
    // Without the pose none is placed: the count says what was written.
    return n < static_cast<tl_int32>(found.size()) ? n : total;
  }
  bool GetPartDummyPolyTransform(const ChrIns& player, tl_int32 part, tl_int32 id, AttachMatrix& out) override {
    return CollectPartDmyPolys(player, part, id, &out, 1) > 0;
  }

  void SetMenuResonanceLevel(tl_int32 level) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetResonanceLevel(level);
  }
  // The resonance database's level: its debug level (when set) and the counted one.
  void GetResonance(tl_int32& current, tl_int32& base) override {
    const ZarnNetResonanceMagicDb* db = OnlineDb<ZarnNetResonanceMagicDb>(10);
    current = db ? db->debugLevel : -1;
    base = db ? db->level : 0;
  }
  // The arena entrant's post: the player's place goes to the arena-entrant database (and
  // to the log, which the two-instance checks read).
  void PostColiseumEntrant(const tl_float32 position[3], tl_uint32 mapId, tl_float32 yaw) override {
    ZarnNetColiseumEntrantDb* db = OnlineDb<ZarnNetColiseumEntrantDb>(13);
    if (!db) return;
    const tl_int32 before = db->GetItemCount();
    db->RegisterEntrant(position, static_cast<tl_int32>(mapId), yaw);
    ProgramSay("gloamward: arena entrant posted at (%.2f, %.2f, %.2f) for map 0x%08X, %s\n", position[0],
                position[1], position[2], mapId, db->GetItemCount() > before ? "held" : "not held");
    ProgramSayFlush();
  }

  // ---- the lantern's light: a lerp-bank light of the point-light manager
  tl_int32 AllocPointLight(const tl_float32 position[3], tl_int32 bankId) override {
    PointLightManImp* lights = PointLightManImp::GetInstance();
    const Vec4 at = {position[0], position[1], position[2], 0.0f};
    return lights ? lights->AllocLerpBankPointLight(at, static_cast<tl_int16>(bankId)) : -1;
  }
  void SetLightPosition(tl_int32 index, const tl_float32 position[3]) override {
    if (PointLightManImp* lights = PointLightManImp::GetInstance())
      lights->SetPointLightPosition(index, Vec4{position[0], position[1], position[2], 0.0f});
  }
  void FreePointLight(tl_int32 index) override {
    if (PointLightManImp* lights = PointLightManImp::GetInstance()) lights->FreePointLight(index);
  }
  // The frame's bank (turned to over 0.5 s) and time.
  void AdvanceLight(tl_int32 index, tl_int32 bankId, tl_float32 dt) override {
    PointLightManImp* lights = PointLightManImp::GetInstance();
    if (!lights) return;
    lights->SetPointLightBank(index, bankId, 0.5f);
    lights->StepPointLight(index, dt);
  }
};

ProgramAttachLinks g_programAttachLinks;

}  // namespace

namespace programlinks {

void InstallChrAttachLinks() { SetChrAttachLinks(&g_programAttachLinks); }
bool ChrAttachLinksInstalled() { return &GetChrAttachLinks() == &g_programAttachLinks; }

}  // namespace programlinks

}  // namespace NS_ZARN
