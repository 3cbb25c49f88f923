// The controller's debug pages: its page under the character's node (the action
// control, the physics character of a few models, the mediator, the movement state),
// the damage page and the live information items.
#include <cmath>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/ActionCtrl.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrIns.h"
#include "Source/Chr/ChrManipulator.h"

namespace NS_ZARN {

// Stateless callbacks that the menu items carry as function pointers; the number given to an item
// at registration comes back as the last argument and selects the case. Draw and Press share one
// numbering, PushLabel and Push another, so item 1 and callback 1 have nothing in common.
struct ChrCtrlDebug {
  // The live items by number.
  static void Draw(ChrCtrl* c, DbgMenuDraw& draw, tl_int32 item) {
    // Either pointer may be null; the cases that read one fall back to zeros or to a fixed text,
    // so an item stays drawable for a character without manipulator or action control.
    const ChrManipulator* m = c->GetActiveManipulator();
    const ActionFlags* f = c->GetActionFlags();
    switch (item) {
      case 0: {
        const Vec4 p = c->GetPhysicsPosition(), q = c->GetPhysicsPreviousPosition();
        // Distance moved since the previous physics position, printed times 30 as a speed per
        // second at 30 frames a second: 0.1 units in a frame show as 3.00.
        const double d = std::sqrt((p.x - q.x) * (p.x - q.x) + (p.y - q.y) * (p.y - q.y) + (p.z - q.z) * (p.z - q.z));
        draw.PrintLineF(u"Position : %.2f %.2f %.2f (%.2f)", static_cast<double>(p.x), static_cast<double>(p.y),
                        static_cast<double>(p.z), d * 30.0);
        break;
      }
      case 1: {
        const Vec4 a = c->GetAngles();
        draw.PrintLineF(u"Angle    : %.2f %.2f %.2f", static_cast<double>(a.x), static_cast<double>(a.y),
                        static_cast<double>(a.z));
        break;
      }
      case 2: {
        const Vec4 v = m ? m->moveDir : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        draw.PrintLineF(u"MoveDir  : %.2f %.2f %.2f (%.2f)", static_cast<double>(v.x), static_cast<double>(v.y),
                        static_cast<double>(v.z), std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z)));
        break;
      }
      case 3: {
        const Vec4 a = c->GetAngles();
        const Vec4 l = m ? m->lookAngles : Vec4{0.0f, 0.0f, 0.0f, 0.0f};
        // First the sum of body and look angles, then in brackets the look part alone: body yaw
        // 1.0 and look yaw 0.5 print 1.50 and 0.50.
        draw.PrintLineF(u"LookAngle  : %.2f %.2f %.2f (%.2f %.2f %.2f)", static_cast<double>(a.x + l.x),
                        static_cast<double>(a.y + l.y), static_cast<double>(a.z + l.z), static_cast<double>(l.x),
                        static_cast<double>(l.y), static_cast<double>(l.z));
        break;
      }
      case 4:
        draw.PrintLineF(u"%s%s", c->canMoveLast ? u"[移動状態] 移動できる" : u"[移動状態] 移動できない",
                        c->turnAllowedLast ? u"/[旋回状態] 旋回できる" : u"/[旋回状態] 旋回できない");
        break;
      case 6:
        // The left number comes from the action flags, the right one from the controller's own
        // last value; items 7, 30 and 31 follow the same pattern.
        draw.PrintLineF(u"ダメージレベル DmgLv [ %d : %d ]", f ? f->damageLevel : 0, c->lastDamageLevel);
        break;
      case 7:
        draw.PrintLineF(u"ガードレベル GuardLv [ %d : %d ]", f ? f->guardLevel : 0, c->lastGuardLevel);
        break;
      case 8:
        draw.PrintLineF(u"ダメージ方向 DamageDir [ %d ]", f ? f->damageDir : 0);
        break;
      case 10:
        // A negative timer means the test is idle; from 0 upwards the text in line is shown. Push
        // callback 3 leaves the idle state by setting the timer to 0.
        draw.PrintLineF(u"ダメージテスト[%s]", c->damageTest.timer < 0.0f ? u"未使用" : c->damageTest.line);
        break;
      case 11:
        if (m && m->IsNetworkDriven()) {
          Vec4 a;
          m->GetNetAngles(&a);
          draw.PrintLineF(u"Net Recv Angle : %.2f %.2f %.2f ", static_cast<double>(a.x), static_cast<double>(a.y),
                          static_cast<double>(a.z));
        } else {
          draw.PrintLine(u"Not Network Manipulator");
        }
        break;
      case 12:
        draw.PrintLineF(u"No Integrate : %d", c->immobile ? 1 : 0);
        break;
      case 20:
        draw.PrintLineF(u"アニメテスト[animId:%d] :push enter", c->animTestId);
        break;
      case 30:
        draw.PrintLineF(u"物理属性 atkAttr [ %d : %d ]", f ? f->atkAttr : 0, c->lastAtkAttr);
        break;
      case 31:
        draw.PrintLineF(u"特殊属性 spAttr [ %d : %d ]", f ? f->spAttr : 0, c->lastSpAttr);
        break;
      case 1000:
        // Only bit 0 counts; while it is set, ApplyTimeActEvents forces bit 0x1000 into the action
        // flags after the frame's events.
        draw.PrintLineF(u"TAE:重力無効フラグ[%s]", (c->taeGravityOffDebug & 1) ? u"On" : u"Off");
        break;
      default:
        break;
    }
  }

  // Enter on the animation test plays it; enter on item 1000 flips the gravity bit.
  static void Press(ChrCtrl* c, const DbgMenuInput& input, tl_int32 item) {
    if (!(input.flags & DbgMenuInput::kDecide)) return;
    if (item == 20 && c->animTestId >= 0) c->PlayAnim(c->animTestId, 0, c->animTestLoop ? 1 : 0, -1.0f, 0);
    if (item == 1000) c->taeGravityOffDebug ^= 1;
  }

  static void PushLabel(ChrCtrl*, DbgMenuDraw& draw, tl_int32 callback) {
    static const tl_wchar* const kTexts[3] = {u"SetDamage ダメージ発動 (Push Enter Button)",
                                              u"特殊移動パラム変更 Change Move Param (Push Enter Button)",
                                              u"ノックバック開始 Knockback Start (Push Enter Button)"};
    // Numbers outside the table print nothing; Push also knows 3 and 4, for which an item needs a
    // label function of its own.
    if (callback >= 0 && callback < 3) draw.PrintLine(kTexts[callback]);
  }

  // The push callbacks 0 to 4.
  static void Push(ChrCtrl* c, const DbgMenuInput& input, tl_int32 callback) {
    if (!(input.flags & DbgMenuInput::kDecide)) return;
    ActionFlags* f = c->GetActionFlags();
    switch (callback) {
      case 0:
        if (f) {
          // Bit 5 is cleared as well as set, so that a press with the switch off does not inherit
          // the bit from an earlier press.
          if (c->damageTest.headShot) f->actionBits |= 1u << 5;
          else f->actionBits &= ~(1u << 5);
          f->damageLevel = c->damageTest.damageLevel;
          f->guardLevel = c->damageTest.guardLevel;
          f->damageDir = c->damageTest.damageDir;
        }
        break;
      case 1:
        c->SetMoveParamIndex(c->moveParamIndex, 0.0f);
        break;
      case 2: {
        // The third column of the model matrix is the opposite of the facing used to classify
        // hits, so the test pushes the character backwards.
        const Vec4 forward{c->modelMatrix.m[0][2], c->modelMatrix.m[1][2], c->modelMatrix.m[2][2], 0.0f};
        // The motion takes the total time, not the keep time: with keep 0.5 and decrease 0.2 it
        // runs 0.7 s, and ComputeKnockback lowers the speed during the last 0.2 s.
        c->StartKnockbackMotion(c->knockbackKeepTime + c->knockbackDecreaseTime, forward, c->knockbackVelocity,
                                c->knockbackDecreaseTime);
        break;
      }
      case 3:
        c->damageTest.phase = 0;
        c->damageTest.timer = 0.0f;
        break;
      case 4:
        c->padRequestOverride = c->padRequestDebug;
        break;
      default:
        break;
    }
  }
};

namespace {

// Without pressable the item gets no push callback and only displays. The item is returned so that
// a caller can keep it for RemoveDebugMenu.
DbgMenuItem* AddLive(DbgMenuNode* node, ChrCtrl* c, tl_int32 item, bool pressable = false) {
  return AddDbgMenuCallbackItem<ChrCtrl>(node, c, pressable ? ChrCtrlDebug::Press : nullptr, ChrCtrlDebug::Draw, item);
}

void AddSwitch(DbgMenuNode* node, const tl_wchar* label, bool* value) {
  DbgMenuAddOwned(node, NewDbgMenuTweaker_Bool<15>(label, value, 1));
}

// The tweaker receives the field's address and edits it directly, so the field must outlive the
// item.
template <class T>
void AddNumber(DbgMenuNode* node, const tl_wchar* label, T* value, T lo, T hi, T step) {
  DbgMenuAddOwned(node, new DbgMenuTweaker<T>(value, label, lo, hi, step, 0, 1.0f));
}

}  // namespace

// Puts the controller's parts and its own items into the menu. moveStateItem_ and infoPage_ are
// tested before they are built, so another call adds neither a second time; the calls into the
// parts are repeated.
void ChrCtrl::BuildDebugMenu(DbgMenuNode* node) {
  if (!node) return;
  debugNode = node;
  if (actionCtrl) actionCtrl->BuildDebugMenu(node);
  const tl_int32 model = chrIns ? chrIns->modelId : -1;
  if (havokChara && (model == 2870 || model == 5140 || model == 5200)) havokChara->BuildDebugMenu(node);
  if (animMediator) animMediator->BuildDebugMenu(node);
  if (!moveStateItem_) moveStateItem_ = AddLive(node, this, 4);
  spStayCtrl.BuildDebugMenu(node);
  // The info page hangs under the character's own first debug node instead of the node passed in,
  // so it has to wait until that node exists; a later call can catch up.
  if (!infoPage_ && chrIns && chrIns->debugMenuNodes[0]) {
    DbgMenuItemNode* chrNode = chrIns->debugMenuNodes[0];
    infoPage_ = AddDbgMenuStaticLabelNode(chrNode, u"ChrCtrl");
    if (infoPage_) {
      AddSwitch(infoPage_, u"まったく動かない %s", &immobile);
      AddLive(infoPage_, this, 12);
    }
  }
}

// damagePage_ doubles as the built mark: a second call returns at once, whatever node it brings.
void ChrCtrl::BuildDamageDebugMenu(DbgMenuNode* node) {
  if (!node || damagePage_) return;
  damagePage_ = AddDbgMenuStaticLabelNode(node, u"ChrCtrl Damage");
  DbgMenuNode* p = damagePage_;
  if (!p) return;
  DamageTest& t = damageTest;
  AddSwitch(p, u"マップヒット無効デバッグ %s", &mapHitOffDebug);
  for (tl_int32 item : {6, 7, 30, 31, 8}) AddLive(p, this, item);
  AddLive(p, this, 1000, true);
  AddNumber<tl_int32>(p, u"ガードレベル設定 SetGuardLevel %d", &t.guardLevel, 0, 4, 1);
  AddNumber<tl_int32>(p, u"ダメージレベル設定 SetDmgLevel %d", &t.damageLevel, 0, 7, 1);
  AddNumber<tl_int32>(p, u"ダメージ方向設定 SetDamageDir %d", &t.damageDir, 0, 3, 1);
  AddSwitch(p, u"炎ダメージ設定 SetFireDamage %s", &t.fire);
  AddSwitch(p, u"弱点ダメージ設定 SetHeadShoot %s", &t.headShot);
  AddNumber<tl_float32>(p, u"ダメージブレンド率 A %.2f", &t.blendRateA, 0.0f, 1.0f, 0.01f);
  AddNumber<tl_float32>(p, u"ダメージブレンド率 B %.2f NPC専用", &t.blendRateB, 0.0f, 1.0f, 0.01f);
  AddDbgMenuCallbackItem<ChrCtrl>(p, this, ChrCtrlDebug::Push, ChrCtrlDebug::PushLabel, 0);
  AddSwitch(p, u"≪%s≫ < ダメージかんたんテスト（○ボタンでダメージが出る）を有効にするか", &t.enabled);
  AddLive(p, this, 20, true);
  AddSwitch(p, u"≪%s≫ < アニメテストをループ再生させるか", &animTestLoop);
  AddNumber<tl_int32>(p, u"現在の移動パラメータ番号 CurrentMoveParamIdx %d", &moveParamIndex, 0, 2, 1);
  AddDbgMenuCallbackItem<ChrCtrl>(p, this, ChrCtrlDebug::Push, ChrCtrlDebug::PushLabel, 1);
  AddNumber<tl_float32>(p, u"ノックバック初速度[m/s] Knockback Vellocity %.2f", &knockbackVelocity, 0.0f, 1000.0f, 0.1f);
  AddNumber<tl_float32>(p, u"ノックバック速度維持する時間[s] Knockback Time %.2f", &knockbackKeepTime, 0.0f, 100.0f,
                        0.01f);
  AddNumber<tl_float32>(p, u"ノックバック停止するまでの時間[s] Knockback Decrease Time %.2f", &knockbackDecreaseTime,
                        0.0f, 100.0f, 0.01f);
  AddSwitch(p, u"ノックバック処理1フレーム待つか %s", &t.knockbackWait);
  AddNumber<tl_float32>(p, u"ノックバック開始時間[s] Knockback begin Time %.2f", &t.knockbackBeginTime, 0.0f, 100.0f,
                        0.01f);
  AddDbgMenuCallbackItem<ChrCtrl>(p, this, ChrCtrlDebug::Push, ChrCtrlDebug::PushLabel, 2);
}

void ChrCtrl::AddDebugInfoItems(DbgMenuNode* node) {
  if (!node) return;
  // Move direction, look angles and received network angles; the index in this table is also the
  // slot in infoItems_, where a filled slot is skipped.
  static const tl_int32 kItems[3] = {2, 3, 11};
  for (int i = 0; i < 3; ++i)
    if (!infoItems_[i]) infoItems_[i] = AddLive(node, this, kItems[i]);
}

void ChrCtrl::RefreshDebugMenu() {
  if (ragdoll) ragdoll->RefreshDebugMenu();
}

void ChrCtrl::RemoveDebugMenu() {
  if (actionCtrl) actionCtrl->RemoveDebugMenu();
  DbgMenuRemoveOwned(spStayCtrl.debugNode);
  DbgMenuRemoveOwned(damagePage_);
  DbgMenuRemoveOwned(infoPage_);
  DbgMenuRemoveOwned(moveStateItem_);
  DbgMenuRemoveOwned(infoItems_[0]);
  DbgMenuRemoveOwned(infoItems_[1]);
  DbgMenuRemoveOwned(infoItems_[2]);
  // This node came from the caller of BuildDebugMenu, so it is only forgotten and not removed.
  debugNode = nullptr;
}

}  // namespace NS_ZARN
