// Linking the combat family installs the player characters' links over the lock-on
// manager, the game rules' unlimited-load switch and the player's game data (its soul and
// its equipment block: assembly, inventory, durability, attuned magic and quick items).
#include "Source/Combat/PlayerCombatLinks.h"

#include <cstdint>
#include <cstring>

#include "Source/Event/ZarnEventConditionSos.h"
#include "Source/Event/EventServices.h"
#include "Source/Event/OwnBloodStain.h"
#include "Source/Event/ZarnEventMan.h"
#include "Source/Event/ZarnEventFlagManImp.h"
#include "Source/Chr/ActPnt.h"
#include "Source/Chr/ActionFlags.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrActionLinks.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"
#include "Source/Chr/ChrRules.h"
#include "Source/Chr/ChrUsability.h"
#include "Source/Chr/PlayerIns.h"
#include "Source/Chr/PlayerInsLinks.h"
#include "Source/GameRule/UsabilityRules.h"
#include "Source/Chr/PlayerInsRules.h"
#include "Source/Chr/ReplayRecorder.h"
#include "Source/Chr/WorldChrManImp.h"
#include "Source/Combat/LockTgtManImp.h"
#include "Source/GameRule/GameRule.h"
#include "Source/GameRule/SpecialEffect.h"
#include "Source/GameData/CharaInitSetup.h"
#include "Source/GameData/GameDataMan.h"
#include "Source/GameData/PlayerGameData.h"
#include "Source/Menu/GenDlgCtrl.h"
#include "Source/Menu/MenuMan.h"
#include "Source/Net/BloodStainMan.h"
#include "Source/Net/ZarnNetBloodMessageDb.h"
#include "Source/Net/ZarnNetBloodStainDb.h"
#include "Source/Net/ZarnNetBonfireDb.h"
#include "Source/Net/ZarnNetItemVagrantDb.h"
#include "Source/Net/ZarnNetManImp.h"
#include "Source/Net/ZarnNetSosDb.h"
#include "Source/Net/ZarnNetSpiritualStatueDb.h"
#include "Source/Net/ZarnSessionManagerImp.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

bool FindLockOnTarget(tl_float32 position[4], tl_int32& createValue) {
  const LockTgtManImp* lock = LockTgtManImp::GetInstance();
  if (!lock || !lock->IsLockMode) return false;
  for (const LockTgtNode* node = lock->GetHead(); node; node = node->next) {
    if (!(node->flags & LockTgtNode::kCurrent)) continue;
    position[0] = node->position.x;
    position[1] = node->position.y;
    position[2] = node->position.z;
    position[3] = node->position.w;
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    const ChrIns* target = man && node->point ? man->GetChrInsByHandle(node->point->owner) : nullptr;
    createValue = target ? target->createValue : 0;
    return true;
  }
  return false;
}

namespace {

MessageComposeOpener& ComposeOpener() {
  static MessageComposeOpener opener = nullptr;
  return opener;
}

PlayerInsLinks*& ModelLinks() {
  static PlayerInsLinks* links = nullptr;
  return links;
}

PlayerMapPointFinder& MapPointFinder() {
  static PlayerMapPointFinder finder = nullptr;
  return finder;
}

class CombatPlayerLinks : public PlayerInsLinks {
  static constexpr tl_uint32 kRecordAt = 8;
  static constexpr tl_int32 kUseMenuCompose = 5;
  static constexpr tl_int32 kComposeScene = 18;
  static constexpr tl_int32 kComposeCommitted = 268;
  static constexpr tl_int32 kUseMenuSubMenu = 6;
  static constexpr tl_int32 kSubMenuState = 27;
  static constexpr tl_int32 kSubMenuChoice = 270;
  static constexpr tl_int32 kMenuItemUseTaken = 99;

 public:
  bool GetLockOnTarget(const PlayerIns&, tl_float32 position[4], tl_int32& createValue) override {
    return FindLockOnTarget(position, createValue);
  }
  bool IsUnlimitedLoad() override { return IsDbgMaxBaseEquipWeight(); }
  void RaiseLockOnHoldRequest() override {
    if (LockTgtManImp* lock = LockTgtManImp::GetInstance()) lock->cancelRequest = 1;
  }

  // ---- the player's game data
  tl_int32 AddSoul(PlayerGameData* data, tl_int32 amount) override {
    if (!data) return amount;
    const tl_int64 before = data->GetSoul();
    const tl_int64 wanted = before + amount;
    data->SetSoul(static_cast<tl_int32>(wanted < 0 ? 0 : (wanted > PlayerGameData::kMaxSoul ? PlayerGameData::kMaxSoul : wanted)));
    return static_cast<tl_int32>(data->GetSoul() - before);
  }
  ChrAsm* GetEquipAsm(PlayerGameData* data) override { return data ? &data->equipGameData.GetAssembly() : nullptr; }
  const ChrBodyScale* GetBodyScale(PlayerGameData* data) override {
    return data ? &data->equipGameData.GetBodyScale() : nullptr;
  }
  bool TakeEquipChanged(PlayerGameData* data) override { return data && data->equipGameData.TakeSlotChanged(); }
  bool GetWeaponFlag(PlayerGameData* data, tl_int32 slot) override {
    return data && data->equipGameData.GetSlotChanged(slot);
  }
  void ClearWeaponFlags(PlayerGameData* data) override {
    if (data) data->equipGameData.ClearSlotChanged();
  }
  tl_float32 GetEquipWeight(PlayerGameData* data) override { return data ? data->equipGameData.GetEquipWeight() : 0.0f; }
  // ---- the online databases
  // The message the composition committed (the menu manager's write request). No stored
  // message point is kept for it yet: the message goes where the local player stands. The
  // location-name word stays unnamed (-1).
  bool GetBloodMessageRequest(tl_float32 point[4], tl_int32& param, tl_int32& templateId, tl_int32& second) override {
    const MenuMan* menu = MenuMan::GetInstance();
    const PlayerIns* player = WorldChrManImp::FindLocalPlayer();
    if (!menu || !player) return false;
    const MenuMan::BloodMsgWriteRequest& request = menu->GetBloodMsgWriteRequest();
    player->GetPosition(point);
    param = -1;
    templateId = request.templateId;
    second = request.wordId & 0xFFFF;
    return true;
  }
  // The composed message (template and insert ids, the location-name id in the parameter
  // word) goes to the written-message database, which refuses it while not online.
  void WriteBloodMessage(const tl_float32 position[4], tl_int32 mapId, tl_float32 yaw, tl_int32 param,
                         tl_int32 templateId, tl_int32 second) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* messages = man ? dynamic_cast<ZarnNetBloodMessageDb*>(man->GetDbAt(4)) : nullptr;
    if (messages)
      messages->WriteBloodMessage(position, param, static_cast<tl_uint32>(mapId), yaw,
                                  static_cast<tl_int16>(templateId), static_cast<tl_int16>(second));
  }
  // The bonfire the player last rested at through its talk (its entity id + 1000, -1 for
  // none); the game manager keeps no state that holds the rest back.
  bool GetRestBonfireValue(tl_int32& value) override {
    const GameMan* game = GameMan::GetInstance();
    if (!game) return false;
    value = game->lastBonfireId;
    return true;
  }
  tl_int32 LookupBonfireLevelValue(tl_int32 key) override {
    ZarnNetBonfireDb* bonfires = ZarnNetBonfireDb::Find();
    return bonfires ? bonfires->LookupLevelValue(key) : 0;
  }

  // ---- the selection gates: the action state word is the action control's control word
  // (bit 7 the goods use, bit 8 the spell use of the running action); the item-use
  // request is the active manipulator's goods-use request of this frame or the menu's
  // use request waiting in the equipment block (an item used from the inventory). The
  // casting, magic-switch and exception bytes have no keeper in the action control: they
  // read clear, as do the manipulator's magic-switch requests.
  void GetActionGates(const PlayerIns& player, PlayerActionGates& out) override {
    out = PlayerActionGates();
    out.state = ActionControlWord(player);
    const ChrManipulator* m = player.GetActiveManipulator();
    out.itemUseRequest = (m && m->requests[ReqUseGoods]) || HasPendingEquipRequest(player.GetPlayerGameData());
  }
  // The menu's use request stays while the running action holds the goods use (bit 7 of
  // the control word): the use animation's time-act still names the item.
  bool IsEquipRequestHeld(const PlayerIns& player) override { return (ActionControlWord(player) & (1u << 7)) != 0; }
  static tl_uint32 ActionControlWord(const PlayerIns& player) {
    const ChrCtrl* ctrl = player.GetCtrl();
    const ActionFlags* flags = ctrl ? ctrl->GetActionFlags() : nullptr;
    return flags ? flags->controlFlags : 0u;
  }

  // ---- the confirmation of a goods or spell use from the menu (use kinds 1 and 4): the
  // general dialog of type 8 over the use's message with buttons 3 and 4.
  bool IsGeneralDialogOpen() override {
    const MenuMan* menu = MenuMan::GetInstance();
    return menu && menu->IsMenuOrDialogOpen();
  }
  void RequestGeneralDialog(tl_int32 value) override {
    if (!MenuMan::GetInstance()) return;
    GenDlgCtrl& dialog = GenDlgCtrl::Get();
    dialog.SetMessage(value, 3, 4);
    dialog.RequestDialog(8);
  }
  tl_int32 GetDialogAnswer() override {
    if (!MenuMan::GetInstance()) return -1;
    const tl_int32 answer = GenDlgCtrl::Get().Result_ButtonID;
    return answer >= 0 && answer <= 2 ? answer : -1;
  }
  void CloseGeneralDialog() override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->CloseGeneralDialog();
  }

  // ---- the use menu of kind 6: the sub menu (menu state 27). The use raises it after
  // clearing the choice word (state 270, -1 until the sub menu's first row is decided),
  // waits while it stands and goes on only when that row was decided; a blocked use
  // lowers it. The other kinds' menus are not answered here (their base answers: not
  // running, no result, so such a use is dropped at once).
  // The use menu of kind 5 is the message composition (its scene, state 18): it runs
  // while the scene stands and counts as accepted only when a message was committed in
  // it (state 268 at 1, cleared as it opens); a blocked use closes it.
  void OpenUseMenu(tl_int32 kind) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (menu && kind == kUseMenuCompose && ComposeOpener()) {
      menu->SetState(kComposeCommitted, 0);
      ComposeOpener()();
      return;
    }
    if (!menu || kind != kUseMenuSubMenu) return;
    menu->SetState(kSubMenuChoice, -1);
    menu->SetState(kSubMenuState, 1);
  }
  void CloseUseMenu(tl_int32 kind) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (menu && kind == kUseMenuSubMenu) menu->SetState(kSubMenuState, 0);
    if (menu && kind == kUseMenuCompose && ComposeOpener()) menu->SetState(kComposeScene, 0);
  }
  bool IsUseMenuRunning(tl_int32 kind) override {
    const MenuMan* menu = MenuMan::GetInstance();
    if (menu && kind == kUseMenuCompose && ComposeOpener()) return menu->GetState(kComposeScene) != 0;
    return menu && kind == kUseMenuSubMenu && menu->GetState(kSubMenuState) != 0;
  }
  tl_int32 GetUseMenuResult(tl_int32 kind) override {
    const MenuMan* menu = MenuMan::GetInstance();
    if (menu && kind == kUseMenuCompose && ComposeOpener()) return menu->GetState(kComposeCommitted) == 1 ? 1 : -1;
    if (!menu || kind != kUseMenuSubMenu) return 0;
    return menu->GetState(kSubMenuChoice) == 0 ? 1 : -1;
  }

  // The soul counters the HUD's soul notice counts a gain up from: menu state 118 (the souls
  // gained) grows by the amount, 119 (the gain to show) by the change applied.
  void AddMenuSoulCounters(tl_int32 amount, tl_int32 applied) override {
    MenuMan* menu = MenuMan::GetInstance();
    if (!menu) return;
    const auto grow = [](tl_int32 a, tl_int32 b) {
      const tl_int64 sum = static_cast<tl_int64>(a) + b;
      return static_cast<tl_int32>(sum > INT32_MAX ? INT32_MAX : sum < INT32_MIN ? INT32_MIN : sum);
    };
    menu->SetState(118, grow(menu->GetState(118), amount));
    menu->SetState(119, grow(menu->GetState(119), applied));
  }
  // The menus' copy of the local player's arm style (menu state 150), which the HUD's
  // shortcut boxes read.
  void StoreMenuArmStyle(tl_int32 armStyle) override {
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(150, armStyle);
  }
  tl_int32 GetSlotItemDurability(PlayerGameData* data, tl_int32 slot) override {
    return data ? data->equipGameData.GetSlotItemDurability(slot) : -1;
  }
  void LowerWeaponDurability(PlayerGameData* data, tl_int32 slot, tl_int32 amount) override {
    if (data) data->equipGameData.AddWeaponDurability(slot, -amount);
  }
  void LowerProtectorDurability(PlayerGameData* data, tl_int32 amount) override {
    if (data) data->equipGameData.AddProtectorDurability(-amount);
  }
  // A hit's wear and the threshold a durability point takes.
  void LowerProtectorsByHit(PlayerGameData* data, tl_int32 wear, tl_int32 threshold) override {
    if (data) data->equipGameData.WearProtectors(wear, threshold);
  }
  void UnequipSlot(PlayerGameData* data, tl_int32 slot) override {
    if (!data) return;
    data->equipGameData.UnequipSlot(slot);
    data->equipGameData.SyncQuickSlotSelection();
  }
  // The ring of that id (the only caller takes rings away).
  void RemoveInventoryItem(PlayerGameData* data, tl_int32 itemId) override {
    if (!data) return;
    EquipGameData& e = data->equipGameData;
    const tl_int32 index = e.GetInventory().FindItemIndex(itemId, kItemAccessory);
    if (index >= 0) e.RemoveInventoryItem(index, true);
  }
  // The item a use took; a use the menu asked for is done with it, and the menu's item-use
  // word (state 99, set when the player took the request) goes back to 0 so that the
  // inventory offers the next use.
  void RemoveInventoryItemAt(PlayerGameData* data, tl_int32 index) override {
    if (!data) return;
    const bool fromMenu = data->equipGameData.m_useRequestItemFromMenu != -1;
    data->equipGameData.ConsumeUsedItem(index, false);
    if (MenuMan* menu = fromMenu ? MenuMan::GetInstance() : nullptr) menu->SetState(kMenuItemUseTaken, 0);
  }
  tl_int32 GetReportedInventoryIndex(PlayerGameData* data) override {
    if (!data) return -1;
    const EquipGameData& e = data->equipGameData;
    if (e.GetInventory().GetEntry(e.m_useRequestItemFromMenu)) return e.m_useRequestItemFromMenu;
    return e.GetInventory().GetEntry(e.GetQuickItems().m_selected) ? e.GetQuickItems().m_selected : -1;
  }
  tl_int32 GetSlotItemCount(PlayerGameData* data, tl_int32 slot) override {
    if (!data) return 0;
    const tl_int32 q = data->equipGameData.GetEntryQuantity(data->equipGameData.GetSlotInventoryIndex(slot));
    return q > 0 ? q : 0;
  }
  void ConsumeSlotItem(PlayerGameData* data, tl_int32 slot) override {
    if (!data) return;
    const tl_int32 index = data->equipGameData.GetSlotInventoryIndex(slot);
    if (index >= 0) data->equipGameData.ConsumeItem(index, -1, false, false, false);
  }
  tl_int32 GetAttunementIndex(PlayerGameData* data) override {
    const EquipMagicData* m = data ? data->equipGameData.GetMagicData() : nullptr;
    return m ? m->GetSelectedSlot() : -1;
  }
  tl_int32 GetAttunedMagicId(PlayerGameData* data, tl_int32 index) override {
    const EquipMagicData* m = data ? data->equipGameData.GetMagicData() : nullptr;
    return m ? m->GetMagicId(index) : -1;
  }
  void SelectMagic(PlayerGameData* data, tl_int32 magicId) override {
    if (EquipMagicData* m = data ? data->equipGameData.GetMagicData() : nullptr) m->SelectMagic(magicId);
  }
  void RefillMagicUses(PlayerGameData* data) override {
    if (EquipMagicData* m = data ? data->equipGameData.GetMagicData() : nullptr) m->RefillMagicUses();
  }
  // The slots the player's willpower and effects allow, as the spell-slot screen counts
  // them (a spell of more slots than that cannot be cast).
  tl_int32 GetAttunementSlotCount(const PlayerIns&, PlayerGameData* data) override {
    const EquipMagicData* m = data ? data->equipGameData.GetMagicData() : nullptr;
    return m ? m->AttunementSlotCapacity(nullptr) : 0;
  }
  // A spell of catalyst kind 4: the game rules' test of the casting hand's weapon.
  bool CatalystTestPasses(tl_int32 weaponId) override {
    WeaponParamRef weapon;
    weapon.Set(weaponId);
    return PassesCatalystKind4(weapon);
  }
  tl_int32 GetSelectedItemId(PlayerGameData* data) override { return data ? data->equipGameData.GetSelectedItemId() : -1; }
  tl_int32 FindInventoryIndex(PlayerGameData* data, tl_int32 goodsId) override {
    return data ? data->equipGameData.FindInventoryIndex(goodsId, kItemGoods) : -1;
  }
  // The equipment block's item-use step: a use the menu asked for takes the entry it named
  // and ends the request, and the menu's item-use word (state 99, set when the player took
  // the request) goes back to 0 so that the inventory offers the next use; any other use
  // takes the entry at the index. Answers the quantity left there (0 once it is gone).
  tl_int32 UseInventoryItem(PlayerGameData* data, tl_int32 index, bool noConsume) override {
    if (!data) return 0;
    EquipGameData& e = data->equipGameData;
    const bool fromMenu = e.m_useRequestItemFromMenu != -1;
    e.ConsumeUsedItem(index, noConsume);
    if (MenuMan* menu = fromMenu ? MenuMan::GetInstance() : nullptr) menu->SetState(kMenuItemUseTaken, 0);
    const tl_int32 left = e.GetEntryQuantity(index);
    return left > 0 ? left : 0;
  }
  bool HasPendingEquipRequest(PlayerGameData* data) override {
    return data && data->equipGameData.m_useRequestItemFromMenu != -1;
  }
  // A request no use took is dropped, and with it the menu's item-use word.
  void DropPendingEquipRequest(PlayerGameData* data) override {
    if (!data) return;
    data->equipGameData.ClearUseRequest();
    if (MenuMan* menu = MenuMan::GetInstance()) menu->SetState(kMenuItemUseTaken, 0);
  }
  // Words of the player block as the character reads them: the statistics record from
  // offset 8 (after the block's two header words); 0 elsewhere.
  tl_int32 GameDataWord(const PlayerGameData* data, tl_uint32 at) override {
    if (!data || at < kRecordAt || at - kRecordAt + 4 > PlayerParamRecord::kSize) return 0;
    tl_uint8 record[PlayerParamRecord::kSize];
    data->param.Store(record);
    return gamedata::GetI32(record + (at - kRecordAt));
  }
  void SetGameDataWord(PlayerGameData* data, tl_uint32 at, tl_int32 value) override {
    if (!data || at < kRecordAt || at - kRecordAt + 4 > PlayerParamRecord::kSize) return;
    tl_uint8 record[PlayerParamRecord::kSize];
    data->param.Store(record);
    gamedata::PutI32(record + (at - kRecordAt), value);
    data->param.Load(record);
  }
  // The write-back's resistances: the character's current values into the statistics
  // record's words (248 poison, 256 toxic, 252 bleed, 260 curse) and, for the HUD's
  // gauges, the current values with their limits by kind.
  void StoreStatDisplay(PlayerGameData* data, const PlayerStatDisplay& display) override {
    if (!data) return;
    static const tl_uint32 kResistAt[4] = {248, 256, 252, 260};
    for (tl_int32 k = 0; k < 4; ++k) {
      SetGameDataWord(data, kResistAt[k], display.resistCurrent[k]);
      data->resistances.current[k] = display.resistCurrent[k];
      data->resistances.maximum[k] = display.resistLimit[k];
    }
  }
  // The look a session member or ghost is sent: the game data's two attribute bytes are
  // its gender and vow type.
  void ExportLookRecord(PlayerGameData* data, PlayerLookRecord& out) override {
    if (!data) return;
    PlayerGameData::Look look;
    data->ExportLook(look);
    out.playerNo = look.playerNo;
    out.attributeA = look.gender;
    out.attributeB = look.vowType;
    for (tl_int32 i = 0; i < PlayerLookRecord::kEquipIds; ++i) out.equipIds[i] = look.equipIds[i];
    for (tl_int32 i = 0; i < ChrBodyScale::kFactors; ++i) out.bodyScale[i] = look.bodyScale[i];
  }
  // The saved special effects: the id and the seconds left.
  bool GetStoredEffect(PlayerGameData* data, tl_int32 i, tl_int32& id, tl_float32& scale) override {
    if (!data || i < 0 || i >= PlayerGameData::kSavedEffects) return false;
    id = data->savedSpEffects[i].id;
    scale = data->savedSpEffects[i].remaining;
    return true;
  }
  // A started character (FullRecover set) begins with full HP, MP, stamina and spell
  // uses; the flag is spent.
  void RunInitStep(PlayerGameData* data) override {
    GameDataMan* man = GameDataMan::GetInstance();
    if (!data || !man || !man->m_fullRecover) return;
    data->param.Hp = data->param.MaxHp;
    data->param.Mp = data->param.MaxMp;
    data->param.Sp = data->param.MaxSp;
    if (EquipMagicData* m = data->equipGameData.GetMagicData()) m->RefillMagicUses();
    man->m_fullRecover = 0;
  }
  // A player-bodied character's data from its row: the set-up, its gender and hair.
  void ApplyCharaInit(PlayerGameData* data, tl_int32 charaInitId) override {
    if (!data) return;
    CharaInitParamRef row;
    row.Set(charaInitId);
    if (!row.row) return;
    ApplyCharaInitParam(data, row, false);
    ApplyCharaInitGender(row, *data);
  }

  // ---- the local player's replay recorder and its bloodstain
  bool HasRecorder(const PlayerIns& p) override { return p.replayRecorder != nullptr; }
  void CreateRecorder(PlayerIns& p) override {
    if (p.replayRecorder) return;
    p.replayRecorder = new ReplayRecorder(p.playerNo);
    p.replayRecorder->BuildDebugPage(p.debugMenuNodes[0]);
  }
  void RecordFrame(PlayerIns& p, tl_float32 dt, tl_int32 mapId) override {
    ChrCtrl* ctrl = p.GetCtrl();
    if (!p.replayRecorder || !ctrl) return;
    ReplaySampleInput in;
    const Vec4 at = ctrl->GetPhysicsPosition();
    const Vec4 angles = ctrl->GetAngles();
    in.position[0] = at.x, in.position[1] = at.y, in.position[2] = at.z;
    in.angles[0] = angles.x, in.angles[1] = angles.y, in.angles[2] = angles.z;
    tl_float32 floor[4];
    p.GetSignPosition(floor);
    in.referenceHeight = floor[1];
    in.pointPosition[0] = floor[0], in.pointPosition[1] = floor[1], in.pointPosition[2] = floor[2];
    if (ctrl->actionCtrl) {
      in.upWord = static_cast<tl_uint32>(ctrl->actionCtrl->EncodeState(1));
      in.mvWord = static_cast<tl_uint32>(ctrl->actionCtrl->EncodeState(0));
    }
    // A throw or an event animation stands in for the active machine's state.
    in.upWord = ReplayRecorder::UpWordOf(p, in.upWord);
    in.grounded = ctrl->StandsOnGround();
    // The player-state word: the game data's arm style and selections (0 without data).
    const tl_uint32 stateWord = p.gameData ? p.gameData->equipGameData.PackEquipSelection32() : 0u;
    p.replayRecorder->Update(dt, in, mapId, stateWord, 0, GetChrActionLinks().GetPlayingAnimWord(p));
  }
  tl_int32 GetRecorderFrameCount(const PlayerIns& p) override {
    return p.replayRecorder ? p.replayRecorder->GetSampleCount() : -1;
  }
  bool WriteRecorder(const PlayerIns& p, tl_uint8* out, tl_uint32 size) override {
    return p.replayRecorder && p.replayRecorder->WriteRecord(out, size);
  }
  void GetRecordedPoint(const PlayerIns& p, tl_int32 which, tl_float32 out[3]) override {
    out[0] = out[1] = out[2] = 0.0f;
    if (!p.replayRecorder) return;
    if (which == 0)
      p.replayRecorder->GetRecordedPosition(out);
    else
      p.replayRecorder->GetRecordedAngles(out);
  }
  tl_float32 GetRecorderAngle(const PlayerIns& p) override {
    tl_float32 angles[3] = {0.0f, 0.0f, 0.0f};
    if (p.replayRecorder) p.replayRecorder->GetRecordedAngles(angles);
    return angles[1];
  }
  // The player's death while online leaves a bloodstain with the recorded seconds.
  void RecordOnlineDeath(PlayerIns& p) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (man && man->IsOnline() && p.IsLocalPlayer()) p.CreateBloodstain();
  }
  // ---- summon signs: the player's own signs go to the summon-sign database.
  void CreateSign(const SummonSignRecord& sign) override {
    ZarnNetSosRequestValues v;
    v.signType = sign.kind;
    v.mapUid = sign.mapId;
    for (int i = 0; i < 3; ++i) v.position[i] = sign.position[i];
    v.angle = sign.yaw;
    v.regionId = sign.entityKey;
    v.level = sign.level;
    v.vowType = sign.vowType;
    v.multiplayCount = sign.word204;
    std::memcpy(v.appearance, sign.appearance, sizeof v.appearance);
    ZarnNetSosManImp::PutRequest(v);
  }
  void RemoveSignsOfKind(tl_int32 kind) override { ZarnNetSosManImp::RemoveSign(kind); }
  // The point of the player's block, even when another loaded block holds the same id.
  bool FindMapPoint(tl_int32 mapId, tl_int32 entityId, tl_float32 position[3], tl_float32& yaw) override {
    const PlayerMapPointFinder finder = MapPointFinder();
    return finder && entityId != -1 && finder(mapId, entityId, position, yaw);
  }
  void SetOwnSignKind(tl_int32 kind) override {
    ZarnNetSosManImp::SetOwnSignKind(kind);
    if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->ownSignKind = kind;
  }
  // The event manager's own-sign marker stands at the position the sign menu kept.
  void CreateOwnSignMarker(tl_int32 kind, const tl_float32 position[3]) override {
    RecordSignPlacement(position, kind, 0);
    if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->CreateOwnSignMarker();
  }
  void DropOwnSignMarker() override {
    if (ZarnEventMan* man = ZarnEventMan::GetInstance()) man->DropOwnSignMarker();
  }
  // The session's force-join state 1, 2 and 3 stand for the sign kinds 1, 6 and 11.
  void SetForceJoinState(tl_int32 state) override {
    static constexpr tl_int32 kKinds[4] = {0, 1, 6, 11};
    if (ZarnSessionManagerImp* s = ZarnSessionManagerImp::GetInstance()) s->SetForceJoinKind(kKinds[state & 3]);
  }
  // The sign menu condition of the event side sends the sign in its first frame.
  void RegisterSosCondition(tl_int32 kind, const tl_float32* position, const tl_float32* rotation,
                            tl_int32) override {
    RegisterSosMenuCondition(kind, position, rotation);
  }

  void AddBloodstain(const tl_float32 position[4], tl_int32 mapId, tl_float32 angle, const tl_uint8* bytes,
                     tl_uint32 size) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    auto* stains = man ? dynamic_cast<ZarnNetBloodStainDb*>(man->GetDbAt(5)) : nullptr;
    if (!stains || size > static_cast<tl_uint32>(kNetReplayMaxSize)) return;
    const tl_float32 at[3] = {position[0], position[1], position[2]};
    if (!stains->WriteBloodStain(at, static_cast<tl_uint32>(mapId), angle, bytes, static_cast<tl_int32>(size))) return;
    // The save data keep the player's own stain at the same point (through the own
    // stain's one place writer, as the death has it); the bloodstain manager shows it again.
    OwnBloodStainPlace place;
    for (int i = 0; i < 3; ++i) place.position[i] = at[i];
    place.angles[1] = angle;
    place.mapId = mapId;
    place.flag = 1;
    if (PlaceOwnBloodStain(place, false)) BloodStainMan::NoteOwnStainWritten();
  }
  // The world databases at the local player's death.
  void AddHumanityDrop(const tl_float32 position[3], tl_int32 hitId, tl_float32 angle) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (auto* store = man ? dynamic_cast<ZarnNetItemVagrantDb*>(man->GetDbAt(9)) : nullptr)
      store->AddHumanityDrop(position, hitId, angle);
  }
  void RegisterOwnStatue(tl_int32 mapId, const tl_float32 position[3], tl_float32 angle) override {
    ZarnNetManImp* man = ZarnNetManImp::GetInstance();
    if (auto* statues = man ? dynamic_cast<ZarnNetSpiritualStatueDb*>(man->GetDbAt(7)) : nullptr)
      statues->RegisterOwnStatue(0, mapId, position, angle, 0, 0);
  }

  // The model hooks go to the program's models once they are installed.
  bool HasAsmModel(const PlayerIns& p) override { return M().HasAsmModel(p); }
  void CreateModels(PlayerIns& p, const tl_uint8 flags[4]) override { M().CreateModels(p, flags); }
  void ReleaseModels(PlayerIns& p) override { M().ReleaseModels(p); }
  bool RequestParts(PlayerIns& p, const ChrAsm& a, const ChrAsmPartsRequest& r) override {
    return M().RequestParts(p, a, r);
  }
  void ApplyEquipParts(PlayerIns& p, const ChrAsm& a, bool special) override { M().ApplyEquipParts(p, a, special); }
  void UpdateBasePart(PlayerIns& p, bool on, tl_float32 time) override { M().UpdateBasePart(p, on, time); }
  void UpdatePartPhysics(PlayerIns& p, tl_float32 dt, bool stop) override { M().UpdatePartPhysics(p, dt, stop); }
  void ShowModels(PlayerIns& p, bool asmShown, bool bodyShown) override { M().ShowModels(p, asmShown, bodyShown); }
  void GetModelColour(const PlayerIns& p, tl_float32 out[4]) override { M().GetModelColour(p, out); }
  void GetModelColour2(const PlayerIns& p, tl_float32 out[4]) override { M().GetModelColour2(p, out); }

  // ---- the player block's bytes, name and vow counters
  // Bytes of the player block as the character reads them, laid out as the words are
  // (byte 267 is the vow type); 0 elsewhere.
  tl_uint8 GameDataByte(const PlayerGameData* data, tl_uint32 at) override {
    if (!data || at < kRecordAt || at - kRecordAt >= PlayerParamRecord::kSize) return 0;
    tl_uint8 record[PlayerParamRecord::kSize];
    data->param.Store(record);
    return record[at - kRecordAt];
  }
  void SetGameDataByte(PlayerGameData* data, tl_uint32 at, tl_uint8 value) override {
    if (!data || at < kRecordAt || at - kRecordAt >= PlayerParamRecord::kSize) return;
    tl_uint8 record[PlayerParamRecord::kSize];
    data->param.Store(record);
    record[at - kRecordAt] = value;
    data->param.Load(record);
  }
  // The name the player block keeps (at most 16 characters).
  tl_int32 GetPlayerName(PlayerGameData* data, tl_wchar out[16]) override {
    if (!data) return 0;
    tl_int32 n = 0;
    while (n < PlayerGameData::kNameLength && data->param.Name[n] != 0) {
      out[n] = static_cast<tl_wchar>(data->param.Name[n]);
      ++n;
    }
    return n;
  }
  // The seven vow counters of the player block.
  tl_int32 GetCounterByte(PlayerGameData* data, tl_int32 index) override {
    return data && index >= 0 && index < 7 ? data->param.VowPoint[index] : 0;
  }
  void SetCounterByte(PlayerGameData* data, tl_int32 index, tl_int32 value) override {
    if (data && index >= 0 && index < 7) data->SetVowPoint(index, value);
  }

  // ---- the world character manager and the event flags
  // This machine drives the character while the manager keeps its network sync entry.
  bool HasNetSyncEntry(tl_int32 netSyncId) override {
    const WorldChrManImp* man = WorldChrManImp::GetInstance();
    return man && man->HasNetSyncEntry(netSyncId);
  }
  // The humanity flag block (#205) over the event flag manager's store; its enable byte
  // is the manager's ready state.
  bool GetEventFlag(tl_int32 flag) override { return ZarnEventFlagManImp::GetEventFlagOfStore(flag); }
  void SetEventFlag(tl_int32 flag, bool on) override { ZarnEventFlagManImp::SetEventFlagOfStore(flag, on); }
  bool IsEventFlagEnabled() override {
    const ZarnEventFlagManImp* flags = ZarnEventFlagManImp::GetInstance();
    return flags && flags->IsReady();
  }

  // ---- the special effects, the menus and the physics character
  // The special effects' three ticking wear amounts in their list's order: kind 26 (base),
  // kind 146 (the right weapon in use) and kind 4 (general).
  void GetWearAmounts(const PlayerIns& player, tl_int32& base, tl_int32& extra, tl_int32& general) override {
    base = extra = general = 0;
    if (const SpecialEffect* list = player.GetSpecialEffect()) list->SumTickingAmounts192(base, extra, general);
  }
  // The refill at rest: the game data's refillable goods (and the used-up forms of them)
  // are refilled to the count; accepted when the last of them took its refill.
  bool AcceptRefillCount(PlayerGameData* data, tl_int32 count) override {
    return data && data->equipGameData.RefillGoodsTo(count);
  }
  // The capsule height of the player's physics character (0 without one).
  tl_float32 GetPhysicsHeight(const PlayerIns& player) override {
    return const_cast<PlayerIns&>(player).GetPhysicsHeightA();
  }
  // The rules' casting test with both hands' weapons (the vow type is the player's own).
  bool MagicFitsWeapons(const PlayerIns& player, tl_int32 magicId, tl_int32 right, tl_int32 left, tl_int32) override {
    return IsMagicUsableByChr(player, magicId, right, left);
  }

 private:
  PlayerInsLinks& M() { return ModelLinks() ? *ModelLinks() : base_; }
  PlayerInsLinks base_;
};

CombatPlayerLinks g_playerLinks;
[[maybe_unused]] const bool g_playerLinksHooked = (SetPlayerInsLinks(&g_playerLinks), true);

}  // namespace

void SetPlayerModelLinks(PlayerInsLinks* links) { ModelLinks() = links; }
void SetPlayerMapPointFinder(PlayerMapPointFinder finder) { MapPointFinder() = finder; }
void SetMessageComposeOpener(MessageComposeOpener opener) { ComposeOpener() = opener; }
MessageComposeOpener GetMessageComposeOpener() { return ComposeOpener(); }

}  // namespace NS_ZARN
