// The damage manager's debug page, its live list of attacks and the drawn volumes and
// texts. None of it changes how attacks behave, but for the two tweakable numbers.
#include "ClassLibrary/Core/Text/TLFormat.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Field/DmgHitRecordMan.h"
#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgManImpl.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Platform/Physics/hkpWorld.h"

namespace NS_ZARN {

namespace {

// Shows attacks at work in two ways: as lines of a debug menu page and as shapes and texts drawn
// in the world. BuildDebugMenu makes the page and the list node under it; until it has run,
// AddDebugItem does nothing. The menu's callback items come back to the manager or to a single
// attack for the text of their line. The page also edits the switches that DrawDebug reads before
// it walks the active attacks.
constexpr tl_int32 kTextCapacity = 128;
const tl_wchar kUnknown[] = u"?謎?";

void DrawCounter(DmgManImpl* man, DbgMenuDraw& draw, tl_int32 which) {
  tl_wchar text[kTextCapacity];
  man->FormatCounter(which, text, kTextCapacity);
  draw.PrintLine(text);
}

void DrawAttackItem(DmgIns* ins, DbgMenuDraw& draw, tl_int32 which) {
  tl_wchar text[kTextCapacity];
  if (which != 0) {
    draw.PrintLine(kUnknown);
    return;
  }
  TLFormatW(text, kTextCapacity - 1, u"ID:%x, 寿命:%.4f, ヒット数:%d", ins->handle_, static_cast<double>(ins->remaining_),
            ins->contactCount_);
  draw.PrintLine(text);
}

// Row-vector transform: m[12] to m[14] hold the translation. The w of v is left out on purpose,
// since capsule vertices carry the radius there. With identity axes and translation (5, 0, 0), the
// vertex (0, 2, 0) comes out as (5, 2, 0).
Vec4 Transform(const tl_float32 (&m)[16], const hkVector4& v) {
  return MakeVec4(v.x * m[0] + v.y * m[4] + v.z * m[8] + m[12], v.x * m[1] + v.y * m[5] + v.z * m[9] + m[13],
                  v.x * m[2] + v.y * m[6] + v.z * m[10] + m[14], 1.0f);
}

}  // namespace

void DmgManImpl::BuildDebugMenu(DbgMenuItemNode* root) {
  // A second call changes nothing, as the page exists by then.
  if (!root || debugPage_) return;
  debugPage_ = AddDbgMenuStaticLabelNode(root, u"ダメージ管理");
  if (!debugPage_) return;
  // The tweakers get the address of the switch itself, so a change in the menu shows at the next
  // DrawDebug.
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<15>(u"【%s】< デバッグ球表示", &debugVolumes, 1));
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<15>(u"【%s】< デバッグ情報表示", &debugTexts, 1));
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<3>(u"【%s】< 武器ダミポリからダメージ発生するか",
                                                         &weaponDmyPolyDamage, 1));
  DbgMenuAddOwned(debugPage_, NewDbgMenuTweaker_Bool<3>(u"【%s】< 攻撃パラメータ参照してダメージ発生するか",
                                                         &attackParamDamage, 1));
  AddDbgMenuTweaker<tl_float32>(debugPage_, &sparkDistance, u"【%f】< 火花出す距離", 0.0f, 100.0f, 0.01f, 0, 1.0f);
  AddDbgMenuTweaker<tl_float32>(debugPage_, &lowHitFloorSlope, u"【%f】< 床で仮定するロウヒットの斜度[角度　０～180]",
                                0.0f, 180.0f, 0.01f, 0, 1.0f);
  AddDbgMenuCallbackItem<DmgManImpl>(debugPage_, this, nullptr, &DrawCounter, 0);
  AddDbgMenuCallbackItem<DmgManImpl>(debugPage_, this, nullptr, &DrawCounter, 1);
  debugList_ = AddDbgMenuStaticLabelNode(debugPage_, u"発生ダメージ一覧");
  AddDbgMenuCallbackItem<DmgManImpl>(debugList_, this, nullptr, &DrawCounter, 0);
}

DbgMenuItem* AddDmgInsDebugItem(DbgMenuNode* node, DmgIns* ins) {
  return AddDbgMenuCallbackItem<DmgIns>(node, ins, nullptr, &DrawAttackItem, 0);
}

void DmgManImpl::AddDebugItem(DmgIns* ins) {
  // The debugItem_ test keeps an attack from being listed twice.
  if (!debugList_ || !ins || ins->debugItem_) return;
  ins->debugItem_ = AddDmgInsDebugItem(debugList_, ins);
}

// The menu item holds a pointer to the attack, so it has to go before the attack is freed or its
// slot is used for another one.
void DmgManImpl::RemoveDebugItem(DmgIns* ins) {
  if (!ins || !ins->debugItem_) return;
  if (debugList_) debugList_->RemoveChild(ins->debugItem_);
  // Cleared even without a list, or AddDebugItem would refuse the attack afterwards.
  ins->debugItem_ = nullptr;
}

void DmgManImpl::FormatCounter(tl_int32 which, tl_wchar* out, tl_int32 capacity) const {
  if (which == 0) {
    const tl_int32 pooled = CountActivePooled(), overflow = CountActiveOverflow();
    // The last figure adds both kinds: 10 pooled and 2 overflow attacks give 12.
    TLFormatW(out, capacity - 1, u"ダメージ数[ SUM:%d / POOL:%d ] [ EM:%d / SUM:%d ]", pooled,
              static_cast<tl_int32>(kPoolSize), overflow, pooled + overflow);
  } else if (which == 1) {
    // Without a record manager the usage figures print as 0. The number after each plus sign
    // counts what lives on the heap beside the pool.
    const DmgHitRecordManImp* r = records_;
    TLFormatW(out, capacity - 1, u"履歴使用数[USE:%03d(+%d)/MAX:%03d] [USE:%03d(+%d)/MAX:%03d]",
              r ? r->GetPooledRecordsInUse() : 0, r ? r->GetHeapRecordsInUse() : 0,
              static_cast<tl_int32>(DmgHitRecordManImp::kPoolSize), r ? r->GetPooledEntriesInUse() : 0,
              r ? r->GetHeapEntriesInUse() : 0, static_cast<tl_int32>(DmgHitRecordManImp::kPoolSize));
  } else {
    TLFormatW(out, capacity - 1, u"%s", kUnknown);
  }
}

void DmgManImpl::DrawDebug() {
  if (debugVolumes) {
    for (const DmgIns* ins = active_; ins; ins = ins->next_) {
      if (ins->IsActive()) ins->DrawDebugVolume();
    }
  }
  if (debugTexts) {
    for (const DmgIns* ins = active_; ins; ins = ins->next_) {
      // Child attacks are left out, so a family of attacks prints one block of text instead of
      // several on top of each other.
      if (ins->IsActive() && !ins->parent_) ins->DrawDebugText();
    }
  }
}

void DmgIns::DrawDebugVolume() const {
  Vec4 colour;
  // The first match wins: an attack that is both sweet and weak is drawn green, and the volume
  // shape picks the colour only when neither flag is set.
  if (sweet_) {
    colour = MakeVec4(0.1f, 0.9f, 0.1f, 0.7f);
  } else if (weak_) {
    colour = MakeVec4(0.3f, 0.3f, 0.3f, 0.7f);
  } else if (info_.volumeShape == 1) {
    colour = MakeVec4(0.9f, 0.1f, 0.1f, 0.7f);
  } else if (info_.volumeShape == 2) {
    colour = MakeVec4(0.1f, 0.1f, 0.9f, 0.7f);
  } else {
    colour = MakeVec4(0.905f, 0.73f, 0.196f, 0.7f);
  }
  DmgDebugDraw& draw = GetDmgDebugDraw();
  // The capsule is in use only if Place found both dummy polygons. Its vertices are local to the
  // phantom and must go through the phantom's transform.
  if (phantom_ == capsulePhantom_ && capsuleShape_) {
    tl_float32 m[16];
    capsulePhantom_->GetTransform(m);
    draw.Cylinder(Transform(m, capsuleShape_->getVertex(0)), Transform(m, capsuleShape_->getVertex(1)),
                  capsuleShape_->getRadius(), colour);
  } else {
    // Row 3 of the matrix is the position that the last successful placement wrote.
    draw.Sphere(matrix_.Row(3), info_.volumeRadius, colour);
  }
}

void DmgIns::DrawDebugText() const {
  const Vec4 white = MakeVec4(1, 1, 1, 1);
  DmgDebugDraw& draw = GetDmgDebugDraw();
  tl_wchar text[kTextCapacity];
  tl_float32 y = -78.0f;
  // Draws whatever the text buffer holds and moves 32 down, so a line that is left out leaves no
  // gap. Six lines are fixed, from -78 to 82; the sweet line comes at 114, and the weak line at
  // 114 or, after a sweet one, at 146.
  auto line = [&]() {
    draw.Text(current_, 14.0f, y, text, white);
    y += 32.0f;
  };
  TLFormatW(text, kTextCapacity - 1, u"■ヒット数 %d", contactCount_);
  line();
  TLFormatW(text, kTextCapacity - 1, u"■攻撃ID %d", info_.attackId);
  line();
  TLFormatW(text, kTextCapacity - 1, u"■攻撃力 P: %.2f, M: %.2f, F: %.2f", static_cast<double>(info_.attackValues[0]),
            static_cast<double>(info_.attackValues[1]), static_cast<double>(info_.attackValues[2]));
  line();
  // The source rates are percentages: 150 prints as 1.50.
  TLFormatW(text, kTextCapacity - 1, u"■攻撃倍率 P: %.2f, M: %.2f, F: %.2f", info_.sourceRates[0] * 0.01,
            info_.sourceRates[1] * 0.01, info_.sourceRates[2] * 0.01);
  line();
  TLFormatW(text, kTextCapacity - 1, u"■攻撃追加倍率 P: %.2f, M: %.2f, F: %.2f, T: %.2f", static_cast<double>(rates_[0]),
            static_cast<double>(rates_[1]), static_cast<double>(rates_[2]), static_cast<double>(rates_[3]));
  line();
  TLFormatW(text, kTextCapacity - 1, u"■スタミナ攻撃力追加倍率: %.2f, ノックバック倍率: %.2f",
            static_cast<double>(rates_[4]), static_cast<double>(rates_[5]));
  line();
  if (sweet_) {
    TLFormatW(text, kTextCapacity - 1, u"■スィート！");
    line();
  }
  if (weak_) {
    TLFormatW(text, kTextCapacity - 1, u"■ウィーク！");
    line();
  }
}

}  // namespace NS_ZARN
