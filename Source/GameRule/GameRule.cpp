/*
 * Builds the debug page on which the static rule values are edited in place, and runs a small
 * inspector that lists the reinforcement routes of a weapon id typed digit by digit. Creation
 * makes the single instance, and its constructor builds the whole page. From then on the menu
 * drives the code through the two inspector callbacks, which forward to the instance. Entries get
 * pointers to static values, so edits need no copying back. The instance keeps the listing labels,
 * the inspector node, the page and the simulator, and releases them in that order.
 */
#include "Source/GameRule/GameRule.h"

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/System/TLRuntime.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/GameRule/RuleLinks.h"
#include "Source/Res/Param/Solo/SoloParamRoutes.h"
#include "Source/Res/Param/Solo/SoloParamRules.h"
#include "Source/Sys/GameMan/GameMan.h"

namespace NS_ZARN {

namespace {

// Set by CreateGameRule and cleared by DestroyGameRule; GetInstance returns null outside that
// span.
GameRule* g_gameRule = nullptr;

// The entries' static descriptions, built on the first page and reused by every later
// one (the page is built in the same order each time). They live as long as the process.
constexpr tl_int32 kMaxTemplates = 128;
// A slot belongs to whichever entry reaches it first and keeps that entry's label, range and step.
// The build order therefore decides which description an entry gets on a later page. The page uses
// 84 of the 128 float slots, 40 of them for growth weights.
DbgMenuTweakerTemplate<tl_float32>* g_floatTemplates[kMaxTemplates] = {};
DbgMenuTweakerTemplate<tl_int32>* g_intTemplates[8] = {};
DbgMenuTweakerTemplate<signed char>* g_int8Templates[8] = {};
DbgMenuBoolTemplate* g_boolTemplates[8] = {};

// The order must match the second index of GrowthDefenseWeights, since one slot number picks both
// the name and the weight. Slot 6, for example, is 信仰, whose magic weight starts at 2.2.
const tl_wchar* const kStatLabels[10] = {u"体力", u"精神", u"頑強", u"筋力", u"俊敏",
                                         u"魔力", u"信仰", u"運",   u"人間性", u"耐久値"};

// Adds the entries of one page build, numbering the descriptions as it goes.
class PageBuilder {
 public:
  void Float(DbgMenuNode* node, const tl_wchar* label, tl_float32* value, tl_float32 minimum, tl_float32 maximum,
             tl_float32 step) {
    // An entry past the table's end is left off the page, so the index never leaves the array.
    // Raise kMaxTemplates when adding float entries beyond 128.
    if (floats_ >= kMaxTemplates) return;
    DbgMenuTweakerTemplate<tl_float32>*& t = g_floatTemplates[floats_++];
    if (!t) t = new DbgMenuTweakerTemplate<tl_float32>(label, minimum, maximum, step, 0, 1.0f);
    DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<tl_float32>(t, value));
  }
  void Int(DbgMenuNode* node, const tl_wchar* label, tl_int32* value, tl_int32 minimum, tl_int32 maximum) {
    // The mask keeps the index within the eight slots. A ninth entry of this type would share the
    // first one's label and range, so the table must grow before that; the page adds three
    // integers, two int8 values and five bools.
    DbgMenuTweakerTemplate<tl_int32>*& t = g_intTemplates[ints_++ & 7];
    if (!t) t = new DbgMenuTweakerTemplate<tl_int32>(label, minimum, maximum, 1, 0, 1.0f);
    DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<tl_int32>(t, value));
  }
  void Int8(DbgMenuNode* node, const tl_wchar* label, tl_int8* value, tl_int8 minimum, tl_int8 maximum) {
    DbgMenuTweakerTemplate<signed char>*& t = g_int8Templates[int8s_++ & 7];
    if (!t) t = new DbgMenuTweakerTemplate<signed char>(label, minimum, maximum, 1, 0, 1.0f);
    DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<signed char>(t, reinterpret_cast<signed char*>(value)));
  }
  void Bool(DbgMenuNode* node, const tl_wchar* label, bool* value) {
    DbgMenuBoolTemplate*& t = g_boolTemplates[bools_++ & 7];
    if (!t) t = new DbgMenuBoolTemplate(label, 1);
    DbgMenuAddOwned(node, new DbgMenuTemplateTweaker_Bool<0>(value, t));
  }
  // A growth-weight entry: the label is the kind's format with the stat name filled in.
  void Weight(DbgMenuNode* node, const tl_wchar* format, tl_int32 slot, tl_float32* value) {
    // Weights draw on the same counter and limit as Float, so both kinds of entry share one
    // numbering.
    if (floats_ >= kMaxTemplates) return;
    DbgMenuTweakerTemplate<tl_float32>*& t = g_floatTemplates[floats_++];
    if (!t) {
      DbgMenuString label;
      // Formatting happens in two passes. This one fills in the stat name and turns %%.3f into
      // %.3f, which is left for the value: "物理 %s [%%.3f]" with slot 0 becomes "物理 体力 [%.3f]". It
      // runs only when the slot is still empty, because later pages reuse the finished
      // description.
      label.FormatUnchecked(format, kStatLabels[slot]);
      t = new DbgMenuTweakerTemplate<tl_float32>(label.c_str(), 0.0f, 10.0f, 0.01f, 0, 1.0f);
    }
    DbgMenuAddOwned(node, new DbgMenuTemplateTweaker<tl_float32>(t, value));
  }

 private:
  tl_int32 floats_ = 0;
  tl_int32 ints_ = 0;
  tl_int32 int8s_ = 0;
  tl_int32 bools_ = 0;
};

// The digit editor (item code 0) and the start item (item code 100).
constexpr tl_int32 kDigitItem = 0;
// Both codes are handed to the callback items in BuildPage and come back as the last argument of
// InspectorUpdate and InspectorDraw, which is how one pair of functions serves two items.
constexpr tl_int32 kStartItem = 100;

// The digit item passes on all its input and lets EditDigits sort out the flags, while the start
// item reacts to decide alone, so moving over it does not rebuild the listing.
void InspectorUpdate(GameRule* rule, const DbgMenuInput& input, tl_int32 code) {
  if (code == kDigitItem) {
    rule->EditDigits(input);
  } else if (code == kStartItem && (input.flags & DbgMenuInput::kDecide)) {
    rule->ListUpgrades();
  }
}

void InspectorDraw(GameRule* rule, DbgMenuDraw& draw, tl_int32 code) {
  if (code == kDigitItem) {
    DbgMenuString text;
    rule->GetDigitLabel(text);
    draw.PrintLine(text.c_str());
  } else {
    draw.PrintLine(u"○ボタンで開始");
  }
}

// The weapon name of an id, "?WeaponName?" when missing.
void WeaponName(tl_int32 id, tl_wchar* out, tl_size capacity) {
  WeaponParamRef ref;
  ref.Set(id);
  // The id is stored again after Set, so the name lookup works with the requested id whatever Set
  // left in the field.
  ref.id = id;
  const MsgText text = GetWeaponNameText(ref);
  // A missing text and a copy of zero length are treated alike, so the caller gets a printable
  // name in both cases.
  if (!text || text.CopyTo(out, capacity) == 0) {
    const tl_wchar* fallback = u"?WeaponName?";
    tl_size i = 0;
    // Stops one short of the capacity to leave room for the terminator written below; a longer
    // fallback would be cut. The capacity must be at least 1.
    for (; fallback[i] && i + 1 < capacity; ++i) out[i] = fallback[i];
    out[i] = 0;
  }
}

}  // namespace

GameRule* GameRule::GetInstance() { return g_gameRule; }

GameRule::GameRule(DbgMenuItemNode* debugNode) {
  BuildPage(debugNode);
  for (tl_int32& d : digits_) d = 0;
}

GameRule::~GameRule() {
  // The listing labels hang under the inspector and the inspector under the page, so removal goes
  // from the innermost outwards. The simulator was given the page in BuildPage and is destroyed
  // after it.
  ClearListing();
  DbgMenuRemoveOwned(inspector_);
  DbgMenuRemoveOwned(page_);
  if (itemLotSim_) {
    if (ItemLotSimLink* link = GetItemLotSimLink()) link->Destroy(itemLotSim_);
    itemLotSim_ = nullptr;
  }
}

void GameRule::BuildPage(DbgMenuItemNode* debugNode) {
  if (!debugNode) return;
  // The simulator is made before the page node, so it can exist even when the page could not be
  // added; the destructor checks it separately for that reason. Without a link it stays null and
  // its page is left out further down.
  if (ItemLotSimLink* link = GetItemLotSimLink()) itemLotSim_ = link->Create();
  page_ = DbgMenuAddOwned(debugNode, new DbgMenuStaticLabelNode(u"GameRule"));
  if (!page_) return;
  DbgMenuItemNode* p = page_;
  PageBuilder b;
  b.Float(p, u"最低装備可能重量[kg] min equip weight %.2f", &MinEquipWeight, 0.0f, 10000.0f, 1.0f);
  b.Float(p, u"装備可能重量補正値[kg] equip weight correct rate%.2f", &EquipWeightCorrectRate, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"最大保持可能基本重量[kg] %.1f", &MaxCarryBaseWeight, 0.0f, 10000.0f, 1.0f);
  b.Float(p, u"最大保持可能重量の係数 %.1f", &MaxCarryWeightFactor, 0.0f, 10000.0f, 1.0f);
  b.Float(p, u"重装判定係数 heavy weapon judge rate%.2f", &HeavyLoadRatio, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"初期スタミナ回復速度[％/s] init Stamina Recover rate %.2f", &InitStaminaRecoverRate, 0.0f, 1000.0f, 0.1f);
  b.Float(p, u"スタミナ回復係数α1 stamina recover coeficient α1 %.2f", &StaminaRecoverAlpha1, 0.0f, 1000.0f, 0.1f);
  b.Float(p, u"スタミナ回復係数α2 stamina recover coeficient α2 %.2f", &StaminaRecoverAlpha2, 0.0f, 1000.0f, 0.1f);
  b.Float(p, u"初期MP回復速度[％/s] init MP Recover rate %.2f", &InitMpRecoverRate, 0.0f, 1000.0f, 0.1f);
  b.Float(p, u"MP回復係数α1 MP recover coeficient α1 %.2f", &MpRecoverAlpha1, 0.0f, 1000.0f, 0.1f);
  b.Float(p, u"MP回復係数α2 MP recover coeficient α2 %.2f", &MpRecoverAlpha2, 0.0f, 1000.0f, 0.1f);
  // Each group is filled only if its heading node was added, so a failed heading costs its own
  // entries and the rest of the page still gets built.
  if (DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"最大SP用調整値"))) {
    b.Float(n, u"最大SPの最小値 %.1f", &MaxSpMin, 0.0f, 9999.0f, 1.0f);
    b.Float(n, u"最大SPの上昇上限値 %.1f", &MaxSpLimit, 0.0f, 9999.0f, 1.0f);
    b.Float(n, u" 最大SP上昇上限値時の頑強値 %.1f", &MaxSpLimitEndurance, 0.0f, 99.0f, 1.0f);
    b.Float(n, u"調整係数 %.2f", &MaxSpCurveExponent, 0.0f, 10.0f, 0.01f);
  }
  if (DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"補正ダメージ関連"))) {
    b.Float(n, u"基準カット率 %f", &BaseCutRate, 0.0f, 100.0f, 0.1f);
    b.Float(n, u"最大カット率 %f", &MaxCutRate, 0.0f, 100.0f, 0.1f);
    b.Float(n, u"最小カット率 %f", &MinCutRate, 0.0f, 100.0f, 0.1f);
    b.Float(n, u"最小適用倍率 %f", &MinApplyRate, 0.0f, 100.0f, 0.01f);
  }
  b.Float(p, u"耐久度損耗度の閾値 %f", &DurabilityWearThreshold, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"耐久度損耗度による攻撃補正 小 %f", &DurabilityAtkRateSmall, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"耐久度損耗度による攻撃補正 中 %f", &DurabilityAtkRateMedium, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"耐久度損耗度による攻撃補正 大 %f", &DurabilityAtkRateLarge, 0.0f, 1.0f, 0.01f);
  b.Float(p, u"両手持ちのときの筋力倍率 %f", &TwoHandStrengthRate, 0.0f, 10.0f, 0.01f);
  b.Bool(p, u"攻撃ペナルティ 式α1の正負 : [%s]", &AtkPenaltyAlpha1Negative);
  b.Float(p, u"攻撃ペナルティ 閾値(適正不足率） %f", &AtkPenaltyShortfallThreshold, 0.0f, 100.0f, 0.1f);
  b.Float(p, u"攻撃ペナルティ 閾値（ダメージ比率） %f", &AtkPenaltyDamageThreshold, 0.0f, 100.0f, 0.1f);
  b.Float(p, u"弓の飛距離値の倍率(表記用) : %.2f", &BowRangeDisplayRate, 0.1f, 100.0f, 0.01f);
  b.Bool(p, u"魔法要求能力判定_強制失敗 : %s", &ForceMagicRequirementFail);
  b.Float(p, u"落下基準重量 [%.4f]", &FallReferenceWeight, 0.0f, 200.0f, 1.0f);
  b.Int(p, u"最大協力ポイント [%d]", &MaxCoopPoints, 0, 100);
  b.Int(p, u"テスト:協力ポイント [%d]", &TestCoopPoints, 0, 100);
  if (DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"総成長防御力関連"))) {
    b.Float(n, u"初期値：防御値 %f", &GrowthDefenseInitial, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"中間：防御値 %f", &GrowthDefenseMiddle, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"最大：防御値 %f", &GrowthDefenseMax, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"中間：総成長ポイント値 %f", &GrowthPointsMiddle, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"最大：総成長ポイント値 %f", &GrowthPointsMax, 0.0f, 1000.0f, 0.1f);
    b.Bool(n, u"曲線タイプ α１  (初期値 - 中間値)の曲線のタイプを設定してください [%s]", &GrowthCurveTypeLow);
    b.Bool(n, u"曲線タイプ α１' (中間値 - 最大値)の曲線のタイプを設定してください [%s]", &GrowthCurveTypeHigh);
  }
  b.Int(p, u"Soul lv max(レベルキャップ):%d", &SoulLevelCap, 0, 2000);
  static const tl_wchar* const kWeightNodes[4] = {u"物理総成長防御力倍率", u"魔法総成長防御力倍率",
                                                  u"炎総成長防御力倍率", u"電撃総成長防御力倍率"};
  static const tl_wchar* const kWeightFormats[4] = {u"物理 %s [%%.3f]", u"魔法 %s [%%.3f]", u"炎 %s [%%.3f]",
                                                    u"電撃 %s [%%.3f]"};
  // The kind indexes the headings, the formats and the rows of GrowthDefenseWeights together, so
  // all three must keep the order physical, magic, fire, lightning.
  for (tl_int32 kind = 0; kind < 4; ++kind) {
    DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(kWeightNodes[kind]));
    for (tl_int32 slot = 0; slot < 10; ++slot) {
      // Without the node its entries are skipped, but their descriptions keep their places.
      if (n) {
        b.Weight(n, kWeightFormats[kind], slot, &GrowthDefenseWeights[kind][slot]);
      } else {
        b.Weight(nullptr, kWeightFormats[kind], slot, &GrowthDefenseWeights[kind][slot]);
      }
    }
  }
  if (DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"アイテム抽選関連"))) {
    b.Float(n, u"運による補正係数 %.1f", &LuckDiscoveryRate, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"QWCによる補正係数 %.1f", &QwcDiscoveryRate, 0.0f, 1000.0f, 0.1f);
    b.Float(n, u"特殊効果による補正係数 %.1f", &SpEffectDiscoveryBonus, 0.0f, 1000.0f, 0.1f);
  }
  if (DbgMenuItemNode* n = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"アナログルール関連"))) {
    b.Bool(n, u"アナログ化禁止:[%s]", &NoAnalogRules);
    b.Float(n, u"最大ダメージ率PCアニメブレンド用 %.2f", &AnimBlendMaxDamageRate, 0.01f, 1.0f, 0.01f);
    b.Float(n, u"HitChain補正値 %.3f", &HitChainRate, 0.001f, 5.0f, 0.001f);
    b.Float(n, u"カットされる最低ブレンド率 %.3f", &MinCutBlendRate, 0.001f, 1.0f, 0.001f);
    b.Float(n, u"最大ダメージ率PCアニメキャンセル用 %.2f", &AnimCancelMaxDamageRate, 0.01f, 1.0f, 0.01f);
    b.Float(n, u"最低ヘッドショットブレンド率 %.2f", &MinHeadshotBlendRate, 0.01f, 1.0f, 0.01f);
    b.Float(n, u"基本装備重量値 %.2f", &BaseEquipWeight, 0.0f, 500.0f, 0.1f);
    b.Float(n, u"装備重量最低割合 %.2f", &MinEquipWeightSpeedRate, 0.0f, 1.0f, 0.01f);
    b.Int8(n, u"テスト:攻撃はじき破損Lv:%d", &TestAtkDeflectBreakLevel, 0, 2);
    b.Int8(n, u"テスト:防御はじき破損Lv:%d", &TestGuardDeflectBreakLevel, 0, 2);
  }
  b.Float(p, u"基本SA耐久値回復時間:%.2f", &BaseSaRecoverTime, 0.0f, 100.0f, 0.01f);
  if (itemLotSim_) itemLotSim_->AddPage(page_);
  inspector_ = DbgMenuAddOwned(p, new DbgMenuStaticLabelNode(u"武器強化デバッグ"));
  if (inspector_) {
    DbgMenuAddOwned(inspector_, new DbgMenuEzCbItem<GameRule>(this, InspectorUpdate, InspectorDraw, kDigitItem));
    DbgMenuAddOwned(inspector_, new DbgMenuEzCbItem<GameRule>(this, InspectorUpdate, InspectorDraw, kStartItem));
  }
}

tl_int32 GameRule::GetInspectedWeaponId() const {
  tl_int32 id = 0;
  // Each step shifts the number one decimal place: digits 0 0 1 0 0 0 0 0 give 100000. The largest
  // value, 99999999, fits in 32 bits.
  for (tl_int32 d : digits_) id = id * 10 + d;
  return id;
}

// One call performs one action at most; when several flags are set, decide wins over reset, reset
// over increase, and increase over decrease.
void GameRule::EditDigits(const DbgMenuInput& input) {
  const tl_uint32 flags = input.flags;
  if (flags & DbgMenuInput::kDecide) {
    digits_[cursor_] = (digits_[cursor_] + 1) % 10;
  } else if (flags & DbgMenuInput::kReset) {
    // Adding 9 modulo 10 steps down by one without going negative: 0 becomes 9 and 5 becomes 4.
    // The cursor uses the same trick with 7 modulo 8, so it wraps from 0 to 7.
    digits_[cursor_] = (digits_[cursor_] + 9) % 10;
  } else if (flags & DbgMenuInput::kIncrease) {
    cursor_ = (cursor_ + 1) % 8;
  } else if (flags & DbgMenuInput::kDecrease) {
    cursor_ = (cursor_ + 7) % 8;
  }
}

void GameRule::GetDigitLabel(DbgMenuString& text) const {
  static const tl_wchar* const kFormats[8] = {
      u"武器ID :【[%d]%d%d%d%d%d%d%d】", u"武器ID :【%d[%d]%d%d%d%d%d%d】", u"武器ID :【%d%d[%d]%d%d%d%d%d】",
      u"武器ID :【%d%d%d[%d]%d%d%d%d】", u"武器ID :【%d%d%d%d[%d]%d%d%d】", u"武器ID :【%d%d%d%d%d[%d]%d%d】",
      u"武器ID :【%d%d%d%d%d%d[%d]%d】", u"武器ID :【%d%d%d%d%d%d%d[%d]】"};
  // The eight formats differ only in which digit is bracketed, so the cursor picks the format and
  // the arguments stay the same. This relies on the cursor staying in 0..7, which EditDigits
  // ensures.
  text.FormatUnchecked(kFormats[cursor_], digits_[0], digits_[1], digits_[2], digits_[3], digits_[4], digits_[5],
                     digits_[6], digits_[7]);
  tl_wchar name[128];
  WeaponName(GetInspectedWeaponId(), name, 128);
  text.append(name);
}

void GameRule::ClearListing() {
  for (tl_size i = 0; i < listingCount_; ++i) DbgMenuRemoveOwned(listing_[i]);
  listingCount_ = 0;
}

// Takes over a label already added to the page. ClearListing removes only recorded labels, so one
// that was not recorded would survive into the next listing.
void GameRule::AddListing(DbgMenuItem* label) {
  if (!label) return;
  if (listingCount_ >= kMaxListing) {
    // No place to remember it: it does not stay on the page.
    DbgMenuDeleteEntry(label);
    return;
  }
  listing_[listingCount_++] = label;
}

void GameRule::ListUpgrades() {
  // The old results go first, so repeated starts replace the listing and do not pile up.
  ClearListing();
  if (!inspector_) return;
  const tl_int32 id = GetInspectedWeaponId();
  tl_wchar name[128];
  WeaponName(id, name, 128);
  SoloRouteList routes;
  GetWeaponReinforceRoutes(id, routes);
  AddListing(AddDbgMenuLabelNodeF(inspector_, u"▼武器ID:%08d(%s)の強化結果▼", id, name));
  static const struct {
    const tl_wchar* heading;
    tl_uint16 kind;
  } kKinds[3] = {{u"　▽強化▽", 1}, {u"　▽転職▽", 2}, {u"　▽巻戻▽", 4}};
  // The routes are scanned once per heading, which groups them by kind while keeping their order
  // within a group. Routes of a kind outside 1, 2 and 4 are not shown.
  for (const auto& k : kKinds) {
    AddListing(AddDbgMenuLabelNodeF(inspector_, u"%s", k.heading));
    bool any = false;
    for (tl_size i = 0; i < routes.size(); ++i) {
      const SoloRouteRecord& r = routes[i];
      if (r.GetKind() != k.kind) continue;
      any = true;
      tl_wchar target[128];
      WeaponName(r.target, target, 128);
      // Kind 2 lines carry one more number, the route's text index; the other two kinds show just
      // the target and the display value.
      if (k.kind == 2) {
        AddListing(AddDbgMenuLabelNodeF(inspector_, u"　　%08d:%s <素材セット:%d (転職カテゴリ:%d)", r.target, target,
                                        static_cast<tl_int32>(r.display), static_cast<tl_int32>(r.GetTextIndex())));
      } else {
        AddListing(AddDbgMenuLabelNodeF(inspector_, u"　　%08d:%s <素材セット:%d", r.target, target,
                                        static_cast<tl_int32>(r.display)));
      }
    }
    // A heading without routes gets a placeholder line, so an empty group can be told from an
    // unfinished listing.
    if (!any) AddListing(AddDbgMenuLabelNodeF(inspector_, u"%s", u"　　-なし-"));
  }
}

void CreateGameRule() {
  // A second call keeps the existing instance, along with its digits and listing.
  if (g_gameRule) return;
  GameMan* man = GameMan::GetInstance();
  // Without a game manager the instance is still created, with a null node, so GetInstance works
  // while the page stays absent.
  g_gameRule = new (16, TLGetDefaultHeap()) GameRule(man ? man->GetDebugParent(0) : nullptr);
}

void DestroyGameRule() {
  // The pointer is cleared after the destructor has run, and a later CreateGameRule can then build
  // a fresh instance.
  TLDelete(g_gameRule);
  g_gameRule = nullptr;
}

bool IsDbgMaxBaseEquipWeight() {
  TLSY::TLRuntime* runtime = TLSY::TLGetRuntime();
  TLSystemProperties* properties = runtime ? runtime->GetSystemProperties() : nullptr;
  // A missing runtime or missing properties count as false, the same as an absent property.
  return properties && properties->GetBool(u"GameRule.IsDbgMaxBaseEquipWeight", false);
}

}  // namespace NS_ZARN
