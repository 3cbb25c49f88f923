// The bullet manager's debug page: the live emitters and bullets with their usage
// counts, the direction drawing, the sliding-bullet numbers and the push-field switch
// and list. None of it changes how bullets behave, but for the tweakers.
#include <cmath>

#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Combat/BulletManImpl.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgTypes.h"

namespace NS_ZARN {

namespace {

// Builds one page under the menu root and hangs an item beneath it for a live bullet or emitter.
// BuildDebugMenu comes first: it stores the two labels that the AddDebugItem overloads attach to,
// and without them those calls do nothing. The items hold plain pointers to the manager, bullet or
// emitter, and their callbacks format the current values into a local buffer when drawn.
// RemoveDebugItem undoes the link through the same labels, and the usage lines are counted afresh
// from the active lists.
constexpr tl_int32 kBulletTextCapacity = 160;
constexpr tl_int32 kEmitterListSize = 99;

// The menu hands back the number given when the item was added, and FormatUsage reads it as 0 for
// bullets and anything else for emitters.
void DrawUsage(BulletManImpl* man, DbgMenuDraw& draw, tl_int32 which) {
  tl_wchar text[kBulletTextCapacity];
  man->FormatUsage(which, text, kBulletTextCapacity);
  draw.PrintLine(text);
}

void DrawBulletItem(BulletIns* b, DbgMenuDraw& draw, tl_int32) {
  tl_wchar text[kBulletTextCapacity];
  const Vec4& v = b->velocity;
  // The length of the velocity from x, y and z alone, so (3, 0, 4) shows as 5.00; w is left out.
  const double speed = std::sqrt(static_cast<double>(v.x * v.x + v.y * v.y + v.z * v.z));
  TLFormatW(text, kBulletTextCapacity - 1, u"ID:%d, 寿命:%.1f, 速度:%.2f, 状態:%S, 総移動量:%.1f",
            b->GetCurrentState().ref.id, static_cast<double>(b->life), speed, b->GetCurrentState().GetName(),
            static_cast<double>(b->distance));
  draw.PrintLine(text);
}

void DrawEmitterItem(BulletEmitter* e, DbgMenuDraw& draw, tl_int32) {
  tl_wchar text[kBulletTextCapacity];
  TLFormatW(text, kBulletTextCapacity - 1, u"HID:%d, 弾数:[%d/%d] 親:[0x%8x] Handle:[%x]", e->launch.bulletId, e->count,
            kEmitterListSize, e->launch.owner, e->handle);
  draw.PrintLine(text);
}

void DrawAttachEffects(BulletManImpl* man, DbgMenuDraw& draw, tl_int32) {
  // The list is walked at draw time, so the one menu item prints a line for each effect present
  // then, and nothing when the list is empty.
  for (const BulletAttachEffect* n = man->GetAttachEffects(); n; n = n->next) {
    tl_wchar text[kBulletTextCapacity];
    TLFormatW(text, kBulletTextCapacity - 1, u"範囲:%.1f\n", static_cast<double>(n->range));
    draw.PrintLine(text);
  }
}

}  // namespace

void BulletManImpl::BuildDebugMenu(DbgMenuItemNode* root) {
  // A page that already exists ends the call, so building twice cannot double the items or replace
  // the labels that live items hang from.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"弾丸管理");
  if (!debugPage_) return;
  emitterLabel_ = AddDbgMenuStaticLabelNode(debugPage_, u"弾丸エミッタ");
  AddDbgMenuCallbackItem<BulletManImpl>(emitterLabel_, this, nullptr, &DrawUsage, 1);
  bulletLabel_ = AddDbgMenuStaticLabelNode(debugPage_, u"弾丸インスタンス");
  AddDbgMenuCallbackItem<BulletManImpl>(bulletLabel_, this, nullptr, &DrawUsage, 0);
  // The tweakers take the addresses of the manager's own fields, so the manager has to outlive the
  // page. An edit shows at the next read: launchOffset, for one, is read again for each launch
  // frame of type 2.
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<15>(u"弾丸方向描画【%s】", &drawDirection, 1));
  AddDbgMenuStaticLabelNode(debugPage_, u"▼固定パラメータ調整系");
  AddDbgMenuTweaker<tl_float32>(debugPage_, &launchOffset, u"ダミポリの上から発射用のオフセット値【%.3f】", 0.0f,
                                10000.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &floorHitAttenuation, u"すべる弾の床ヒット時の速度減衰率【%.4f】", 0.0f,
                                10.0f, 0.001f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &slidePreviousRate, u"すべる弾の前回の移動方向の加算率【%.1f】", 0.0f,
                                1.0f, 0.1f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &slideExternalForce, u"すべる弾の外力【%.4f】", 0.0f, 10.0f, 0.001f, 0,
                                1.0f);
  // The ground-point placement of launch types 1 and 4.
  AddDbgMenuTweaker<tl_float32>(debugPage_, &meteorPlaneRange, u"MeteorPlaneRange【%.3f】", 0.0f, 10000.0f, 0.01f, 0,
                                1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &breathPlaneRange, u"BreathPlaneRange【%.3f】", 0.0f, 10000.0f, 0.01f, 0,
                                1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &raycastOffset, u"RaycastOffset【%.3f】", 0.0f, 10000.0f, 0.01f, 0, 1.0f);
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<15>(u"アタッチシステム無効化 %s", &attachSystemOff, 1));
  DbgMenuItemNode* attach = AddDbgMenuStaticLabelNode(debugPage_, u"アタッチ効果");
  AddDbgMenuCallbackItem<BulletManImpl>(attach, this, nullptr, &DrawAttachEffects, 0);
}

// One item per bullet: debugItem marks a bullet that is already listed. A bullet offered before
// the page is built gets no item and can be offered again later.
void BulletManImpl::AddDebugItem(BulletIns* bullet) {
  if (!bulletLabel_ || !bullet || bullet->debugItem) return;
  bullet->debugItem = AddDbgMenuCallbackItem<BulletIns>(bulletLabel_, bullet, nullptr, &DrawBulletItem, 0);
}

void BulletManImpl::AddDebugItem(BulletEmitter* emitter) {
  if (!emitterLabel_ || !emitter || emitter->debugItem) return;
  emitter->debugItem = AddDbgMenuCallbackItem<BulletEmitter>(emitterLabel_, emitter, nullptr, &DrawEmitterItem, 0);
}

// Must run before the bullet's storage is reused, since the item's callback reads the bullet
// through a plain pointer. Clearing debugItem lets the bullet be listed again.
void BulletManImpl::RemoveDebugItem(BulletIns* bullet) {
  if (!bullet || !bullet->debugItem) return;
  if (bulletLabel_) bulletLabel_->RemoveChild(bullet->debugItem);
  bullet->debugItem = nullptr;
}

void BulletManImpl::RemoveDebugItem(BulletEmitter* emitter) {
  if (!emitter || !emitter->debugItem) return;
  if (emitterLabel_) emitterLabel_->RemoveChild(emitter->debugItem);
  emitter->debugItem = nullptr;
}

// With pooledOnly, entries whose handle has kBeyondSlot in its low byte are skipped; otherwise the
// whole active list is counted.
tl_int32 BulletManImpl::CountActiveBullets(bool pooledOnly) const {
  tl_int32 n = 0;
  for (const BulletIns* b = activeBullets_; b; b = b->next)
    if (!pooledOnly || (b->GetUHandle() & 0xFF) != kBeyondSlot) ++n;
  return n;
}

tl_int32 BulletManImpl::CountActiveEmitters(bool pooledOnly) const {
  tl_int32 n = 0;
  for (const BulletEmitter* e = activeEmitters_; e; e = e->next)
    if (!pooledOnly || (e->handle & 0xFF) != kBeyondSlot) ++n;
  return n;
}

void BulletManImpl::FormatUsage(tl_int32 which, tl_wchar* out, tl_int32 capacity) const {
  const bool bullets = which == 0;
  const tl_int32 pooled = bullets ? CountActiveBullets(true) : CountActiveEmitters(true);
  const tl_int32 all = bullets ? CountActiveBullets(false) : CountActiveEmitters(false);
  // The first pair is pooled entries against the pool size, the second the full count against 256.
  // Three pooled bullets and two beyond the pool give 3 in the first pair and [5/256] in the
  // second.
  TLFormatW(out, capacity - 1, u"使用状況: [%d/%d][%d/%d]", pooled, bullets ? kBulletPool : kEmitterPool, all, 256);
}

void BulletManImpl::DrawDirection(const BulletIns& bullet) const {
  const Vec4 axis = bullet.GetFlightAxis();
  const Vec4& p = bullet.position;
  // The tip lies ten times the flight axis from the bullet: position (1, 2, 3) with axis (0, 0, 1)
  // gives (1, 2, 13). The drawDirection switch is not tested here, so that is up to the caller.
  const Vec4 tip = MakeVec4(p.x + axis.x * 10.0f, p.y + axis.y * 10.0f, p.z + axis.z * 10.0f, 1.0f);
  const Vec4 colour = MakeVec4(0.945f, 0.411f, 0.101f, 1.0f);
  GetDmgDebugDraw().Cylinder(p, tip, 0.0f, colour);
  GetDmgDebugDraw().Sphere(tip, 0.3f, colour);
}

}  // namespace NS_ZARN
