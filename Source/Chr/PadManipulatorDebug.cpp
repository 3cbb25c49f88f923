// The pad manipulator's debug page: the tuning values and the BackStep key's state.
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Chr/PadManipulator.h"

namespace NS_ZARN {

namespace {

// Builds a debug page whose tweakers point straight at the shared tuning values, so an edit there
// changes what GetPadManipulatorTuning hands out, not one manipulator's copy. Below them sit
// callback rows that read the live fields of a single manipulator through DrawPadLabel, picked by
// label number; an unknown number draws nothing. The page node kept in debugNode links building
// and removal.
void DrawPadLabel(PadManipulator* p, DbgMenuDraw& draw, tl_int32 label) {
  switch (label) {
    case 0:
      draw.PrintLineF(u"DashInputTimer 《%.3f》", static_cast<double>(p->dashInputTimer));
      break;
    case 1:
      draw.PrintLineF(u"EnableBackStep 《%d》", p->enableBackStep ? 1 : 0);
      break;
    case 2:
      draw.PrintLine(u"SpPres SpTrig");
      break;
    case 3:
      draw.PrintLineF(u"EnableBackStep_forward《%d》", p->enableBackStepForward ? 1 : 0);
      break;
    default:
      break;
  }
}

// The lower bound is fixed at 0, so callers give just the upper bound and the step.
void AddFloat(DbgMenuNode* page, const tl_wchar* label, tl_float32* value, tl_float32 hi, tl_float32 step) {
  DbgMenuAddOwned(page, new DbgMenuTweaker<tl_float32>(value, label, 0.0f, hi, step, 0, 1.0f));
}

}  // namespace

void PadManipulator::BuildDebugMenu(void* parent) {
  // A set debugNode means the page exists, so a repeated call adds no second one.
  if (!parent || debugNode) return;
  debugNode = AddDbgMenuStaticLabelNode(static_cast<DbgMenuNode*>(parent), u"Pad Manipulator");
  DbgMenuNode* page = debugNode;
  if (!page) return;
  PadManipulatorTuning& t = GetPadManipulatorTuning();
  // The upper limit 19 stays one below kHistory (20), the length of the stick history arrays.
  DbgMenuAddOwned(page, new DbgMenuTweaker<tl_int32>(&t.historyPeriod, u"レバー入力期間（フレーム）: %d", 1, 19, 1, 0, 1.0f));
  AddFloat(page, u"レバー入力閾値: %.2f", &t.leverThreshold, 1.0f, 0.01f);
  AddFloat(page, u"レバー入力閾値（ニュートラル用）: %.2f", &t.neutralThreshold, 1.0f, 0.01f);
  AddFloat(page, u"ダッシュボタン入力期間: %.2f", &t.dashInputPeriod, 100.0f, 0.01f);
  AddFloat(page, u"レバーはじき　持続時間: %.2f", &t.flickDuration, 10.0f, 0.01f);
  AddFloat(page, u"レバーはじき　しきい値: %.2f", &t.flickThreshold, 1.0f, 0.01f);
  AddFloat(page, u"レバーニュートラル　しきい値: %.2f", &t.flickNeutral, 1.0f, 0.01f);
  DbgMenuAddOwned(page, NewDbgMenuTweaker_Bool<15>(u"操作の前方向とカメラ前方向を一致させない 【%s】", &t.keepControlDir, 1));
  DbgMenuAddOwned(page,
                  NewDbgMenuTweaker_Bool<15>(u"ロック中ローリング動作を前方ローリングと一致するか 【%s】", &t.rollOnRelease, 1));
  AddFloat(page, u"操作の前方向とカメラ方向がこの角度以上はなるとリセットする角度 %.2f[deg]", &t.resetAngleDeg, 180.0f, 1.0f);
  AddFloat(page, u"バックステップ可能時間: %.2f", &t.backStepWindow, 10.0f, 0.01f);
  // The labels 0 to 3 must match the cases of DrawPadLabel. The rows draw from this manipulator,
  // so they must not outlive it.
  for (tl_int32 label = 0; label < 4; ++label)
    AddDbgMenuCallbackItem<PadManipulator>(page, this, nullptr, DrawPadLabel, label);
}

void PadManipulator::RemoveDebugMenu() { DbgMenuRemoveOwned(debugNode); }

}  // namespace NS_ZARN
