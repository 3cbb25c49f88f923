// The graphics manager's debug pages under "HG MAN". The gamma test and the colour bars
// draw through the third EzDraw drawer (the 1280 x 720 layer) each time their label is
// shown; the pages on globals of the tone mapping and the fonts join once those exist
// (their switches are kept here already).
#include <cstring>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/DbgMenu/DbgMenuTweaker.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Draw/ZarnHgInfo.h"
#include "Source/Gfx/HgManImp.h"

namespace NS_ZARN {

namespace {

// Kept outside the manager because its accessors are static. It indexes kDestinations directly, so
// it must stay within 0 to 2.
tl_int32 g_captureDestination = 0;

// These values travel through the callback items to DbgUpdate and DbgDraw. kInfoStage has to stay
// last: it and the ten values after it stand for the stage entries, and an enumerator placed
// behind it would collide with them.
enum Item : tl_int32 {
  kFrameRate,
  kFlipMode,
  kCaptureHint,
  kContinuousCapture,
  kCaptureDestination,
  kGammaCorrect,
  kHqCaptureMode,
  kSkipHistory,
  kGammaTest,
  kColorBar,
  kToneMapDisable,
  kModelMatrixShift,
  kInfoTotal,
  kInfoStage,  // + stage table index
};

// Indices into the timing records, matched by position with kInfoStageNames. A change in length
// must also reach the name table and the two places that use 11. The numbers must stay below 100,
// since DbgDraw writes them as two digits.
const tl_int32 kInfoStages[11] = {0, 4, 8, 12, 16, 18, 19, 20, 24, 30, 31};
const tl_wchar* const kInfoStageNames[11] = {u"<DepthNormal", u"<DepthTexEdge", u"<Normal", u"<BoundingRegion",
                                             u"<TexEdge",     u"<WaterMask",    u"<WaterMask", u"<Water",
                                             u"<Trans",       u"<ShadowDepthNormal", u"<ShadowDepthTexEdge"};
// Ordered by flip mode value, with the same texts as the narrow labels in HgManImp.cpp; the two
// tables have to be changed together.
const tl_wchar* const kFlipModeMenuLabels[4] = {u"FlipMode【30FPS(テスト中)】", u"FlipMode【30FPS(GW1)】",
                                            u"FlipMode【30FPS(NO SKIP)】", u"FlipMode【60FPS(NO SKIP)】"};
const tl_wchar* const kDestinations[3] = {u"【Default】<OutputDevice", u"【InternalHdd】<OutputDevice",
                                          u"【MountedUsb】<OutputDevice"};
// Ordered by gamma test mode. Entries 1 to 4 must follow the colour rows in DrawGammaTestPattern.
const tl_wchar* const kGammaTests[5] = {u"DISABLE", u"ENABLE(RGB)", u"ENABLE(R)", u"ENABLE(G)", u"ENABLE(B)"};

const tl_wchar* OnOff(tl_uint8 flag) { return flag ? u"ON" : u"OFF"; }

bool Right(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kIncrease) != 0; }
bool Left(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kDecrease) != 0; }
bool Reset(const DbgMenuInput& input) { return (input.flags & DbgMenuInput::kReset) != 0; }

void Toggle(const DbgMenuInput& input, tl_uint8* flag) {
  // Left and right do the same, and both in one input still make a single flip.
  if (Right(input) || Left(input)) *flag = *flag ? 0 : 1;
}

// The five counts of a stage record: vertices, indices, triangles, primitives, models.
void PrintCounts(DbgMenuDraw& draw, const tl_wchar* prefix, const tl_uint32 counts[5]) {
  const tl_uint32 vertices = counts[0], indices = counts[1], triangles = counts[2];
  // Vertices per hundred indices, rounded: 500 vertices and 1500 indices give 33.8, cut to 33. The
  // 100.0 moves the product to double, so large counts do not overflow 32 bits. No indices give 0
  // and no division.
  const tl_int32 vtxc = indices ? static_cast<tl_int32>(100.0 * vertices / indices + 0.5) : 0;
  tl_int32 strip10 = 0;
  // The comparison keeps the unsigned difference below from wrapping and the divisor above zero.
  if (triangles && indices > triangles) {
    // The mean strip length in tenths. A strip of n triangles takes n + 2 indices, so half of
    // indices minus triangles is the number of strips: 120 indices and 100 triangles make 10
    // strips, strip10 becomes 100 and prints as 10.0.
    strip10 = static_cast<tl_int32>(10.0 * triangles / ((indices - triangles) * 0.5) + 0.5);
  }
  draw.PrintLineF(u"%s VTXC:%02d STR:%02d.%01d IDX:%07d TRI:%06d PRIM:%04d MODEL:%03d", prefix, vtxc, strip10 / 10,
                  strip10 % 10, static_cast<tl_int32>(indices), static_cast<tl_int32>(triangles),
                  static_cast<tl_int32>(counts[3]), static_cast<tl_int32>(counts[4]));
}

}  // namespace

tl_int32 HgManImp::GetCaptureDestination() { return g_captureDestination; }
void HgManImp::SetCaptureDestination(tl_int32 destination) {
  // Stops at the ends where the other selections wrap: DbgUpdate passes the current value plus or
  // minus one, so a step right from 2 stays at 2 and a step left from 0 stays at 0.
  g_captureDestination = destination < 0 ? 0 : destination > 2 ? 2 : destination;
}

void HgManImp::BuildDbgMenu(DbgMenuNode* root) {
  // A node already made means the menu stands, so a second call adds nothing.
  if (!root || dbgNode_) return;
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(root, u"HG MAN");
  // Stored before the null test: if the label could not be made, dbgNode_ stays null and a later
  // call can try again.
  dbgNode_ = node;
  if (!node) return;
  // The items call back with this manager's pointer, so they must be removed before it is
  // destroyed; ReleaseEntities does that through RemoveDbgMenu.
  auto entry = [this](DbgMenuNode* page, tl_int32 item) {
    AddDbgMenuCallbackItem<HgManImp>(page, this, &HgManImp::DbgUpdate, &HgManImp::DbgDraw, item);
  };
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"FPS")) {
    // An item is only a number, so the same one can stand on several pages; the frame rate is also
    // on INFO and FRAME SKIP.
    entry(page, kFrameRate);
    entry(page, kFlipMode);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"INFO")) {
    entry(page, kFrameRate);
    entry(page, kInfoTotal);
    // The offset is the position in kInfoStages and not the stage number: i = 4 shows stage 16.
    for (tl_int32 i = 0; i < 11; ++i) entry(page, kInfoStage + i);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"SCREEN SHOT")) {
    entry(page, kCaptureHint);
    entry(page, kContinuousCapture);
    entry(page, kCaptureDestination);
    entry(page, kGammaCorrect);
    // A tweaker gets the address of the member and changes it without passing through DbgUpdate,
    // so the limits given here are the ones that apply.
    AddDbgMenuTweaker<tl_float32>(page, &ntscGamma_, u"NtscGamma:%0.1f", -3.0f, 3.0f, 0.1f, 0, 1.0f);
    AddDbgMenuTweaker<tl_float32>(page, &pcGamma_, u"PcGamma:%0.1f", -3.0f, 3.0f, 0.1f, 0, 1.0f);
    entry(page, kHqCaptureMode);
    AddDbgMenuTweaker<tl_float32>(page, &hqCaptureOffset_, u"HQ Capture Offset[%0.3f]", -3.0f, 3.0f, 0.001f, 0, 1.0f);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"FRAME SKIP")) {
    entry(page, kFrameRate);
    // Update reloads its countdown from this after each drawn frame: 2 means one drawn frame, then
    // two empty ones. Another number above zero takes hold once the current run has ended, while 0
    // ends the skipping at once.
    AddDbgMenuTweaker<signed char>(page, &skipChain_, u"FrameSkipChainNum:[%d]", 0, kMaxSkipChain, 1, 0, 1.0f);
    entry(page, kSkipHistory);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"FLIP GAMMA")) {
    static const tl_wchar* const kLabels[6] = {u"FlipSrcGammaR:[%0.3f]", u"FlipSrcGammaG:[%0.3f]",
                                               u"FlipSrcGammaB:[%0.3f]", u"FlipDstGammaR:[%0.3f]",
                                               u"FlipDstGammaG:[%0.3f]", u"FlipDstGammaB:[%0.3f]"};
    for (tl_int32 i = 0; i < 6; ++i) {
      // Entries 0 to 2 are the source gammas and 3 to 5 the destination ones. CreateMenuRenderer
      // resets all six to 2.2 and SetBrightness rewrites the last three, so either call replaces
      // what was tuned here.
      AddDbgMenuTweaker<tl_float32>(page, &flipGamma_[i], kLabels[i], 1.0f, 3.0f, 0.01f, 0, 1.0f);
    }
    // On the same page as the gammas, so the pattern stays in view while they are changed.
    entry(page, kGammaTest);
  }
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"COLOR BAR")) entry(page, kColorBar);
  if (DbgMenuNode* page = AddDbgMenuStaticLabelNode(node, u"OTHER")) {
    entry(page, kToneMapDisable);
    // Update passes this and the luminance scale to the exposure reader in each frame that has
    // one, so neither needs a handler.
    AddDbgMenuTweaker<signed char>(page, &exposureLogFrequency_, u"ToneMapExposureScaleLogFreq:[%d]", 0, 60, 1, 0,
                                   1.0f);
    AddDbgMenuTweaker<tl_float32>(page, &toneMapLuminanceScale_, u"ToneMapLuminaceScale[%f]", 0.0f, 10.0f, 0.01f, 0,
                                  1.0f);
    entry(page, kModelMatrixShift);
  }
}

void HgManImp::RemoveDbgMenu() { DbgMenuRemoveOwned(dbgNode_); }

void HgManImp::DbgUpdate(HgManImp* m, const DbgMenuInput& input, tl_int32 item) {
  switch (item) {
    case kFlipMode:
      // Reset is tested first and wins over a direction in the same input. The mode is changed
      // through the manager's methods because they also keep flipWaitDisabled_ in step with it.
      if (Reset(input)) {
        m->ResetFlipMode();
      } else if (Right(input)) {
        m->StepFlipMode(1);
      } else if (Left(input)) {
        m->StepFlipMode(-1);
      }
      break;
    case kCaptureHint:  // the two-button decide ("□+○") asks for a shot
      if (input.IsHeldDecide()) m->RequestScreenShot();
      break;
    case kContinuousCapture:
      // Turning it on also asks for a shot, and so does another press to the right while it is
      // already on.
      if (Right(input)) {
        m->continuousCapture_ = 1;
        m->RequestScreenShot();
      } else if (Left(input)) {
        m->continuousCapture_ = 0;
      }
      break;
    case kCaptureDestination:
      if (Right(input)) SetCaptureDestination(g_captureDestination + 1);
      if (Left(input)) SetCaptureDestination(g_captureDestination - 1);
      break;
    case kGammaCorrect: Toggle(input, &m->gammaCorrect_); break;
    case kHqCaptureMode: Toggle(input, &m->hqCaptureMode_); break;
    case kGammaTest:
      if (Right(input)) m->gammaTestMode_ = static_cast<tl_uint8>((m->gammaTestMode_ + 1) % 5);
      // Adding 4 is a step back modulo 5 that does not go below zero: mode 0 becomes 4.
      if (Left(input)) m->gammaTestMode_ = static_cast<tl_uint8>((m->gammaTestMode_ + 4) % 5);
      break;
    case kColorBar: Toggle(input, &m->colorBar_); break;
    case kToneMapDisable: Toggle(input, &m->toneMapDisabled_); break;
    case kModelMatrixShift: Toggle(input, &m->modelMatrixShift_); break;
    // The frame rate, the skip history and the counts are for display only and take no input.
    default: break;
  }
}

namespace {

// The screen layer's drawer in the state the test patterns are drawn in: blended
// (mode 7), not wireframe, untextured; null without the drawer.
EzDraw* PatternDrawer(const HgManImp* m) {
  EzDraw* drawer = m->GetEzDraw(2);
  if (!drawer) return nullptr;
  EzDrawState* state = drawer->GetState();
  // Set again for every pattern, so blend mode, wireframe and texture do not depend on what used
  // this drawer before.
  state->SetBlendMode(7);
  state->SetFrameSetting(0);
  state->SetTexture(0);
  return drawer;
}

// The gamma test of modes 1..4: the whole screen black, then the patch at its centre in
// half the test colour (white, red, green, blue).
void DrawGammaTestPattern(const HgManImp* m, tl_uint8 mode) {
  // Mode 0 must leave here, as it would index kHalf at -1 below. It also leaves the drawer's state
  // untouched.
  EzDraw* drawer = mode % 5 != 0 ? PatternDrawer(m) : nullptr;
  if (!drawer) return;
  static const tl_float32 kBlack[4] = {0.0f, 0.0f, 0.0f, 1.0f};
  static const tl_float32 kHalf[4][4] = {
      {0.5f, 0.5f, 0.5f, 1.0f}, {0.5f, 0.0f, 0.0f, 1.0f}, {0.0f, 0.5f, 0.0f, 1.0f}, {0.0f, 0.0f, 0.5f, 1.0f}};
  const Vec4 centre = {640.0f, 360.0f, 0.0f, 1.0f};
  // Colours are set before the draw they belong to, and the black screen goes first because the
  // patch has to lie on top of it.
  drawer->GetState()->SetColors(kBlack, kBlack);
  drawer->DrawBillboard(centre, 1280.0f, 720.0f);
  // The modulus is 1 to 4 at this point, so mode 2 takes kHalf[1], the red one.
  const tl_float32(&colour)[4] = kHalf[mode % 5 - 1];
  drawer->GetState()->SetColors(colour, colour);
  drawer->DrawGammaTest(centre);
}

}  // namespace

void HgManImp::DbgDraw(HgManImp* m, DbgMenuDraw& draw, tl_int32 item) {
  switch (item) {
    case kFrameRate: {
      char label[64];
      m->FormatFrameRateLabel(label, sizeof label);
      tl_wchar wide[64];
      tl_int32 n = 0;
      // The label is built as narrow text but the menu prints wide characters. Widening byte by
      // byte is enough because the frame-rate label is plain ASCII, and 63 leaves room for the
      // terminator.
      for (; label[n] && n < 63; ++n) wide[n] = static_cast<tl_wchar>(static_cast<unsigned char>(label[n]));
      wide[n] = 0;
      draw.PrintLine(wide);
      break;
    }
    case kFlipMode: draw.PrintLine(kFlipModeMenuLabels[m->flipMode_ & 3]); break;
    case kCaptureHint: draw.PrintLine(u"※Push 【□+○】to capture screenshot"); break;
    case kContinuousCapture:
      draw.PrintLineF(u"連続キャプチャ[%s] ←:オフ　→：オン", OnOff(m->continuousCapture_));
      break;
    case kCaptureDestination: draw.PrintLine(kDestinations[g_captureDestination]); break;
    case kGammaCorrect: draw.PrintLineF(u"GammaCorrect:[%s]", OnOff(m->gammaCorrect_)); break;
    case kHqCaptureMode: draw.PrintLineF(u"HQ Capture Mode[%s]", OnOff(m->hqCaptureMode_)); break;
    case kSkipHistory: {
      // Ten characters of heading, 32 marks and the terminator at index 42.
      tl_wchar line[11 + 32];
      std::memcpy(line, u"SkipFrame>", 10 * sizeof(tl_wchar));
      // Update shifts the history left once a frame and sets bit 0 for a skipped one. Bit 31, the
      // oldest, therefore lands at index 10 and the latest frame at 41, with a filled square for a
      // skip.
      for (tl_int32 bit = 31; bit >= 0; --bit) line[10 + 31 - bit] = (m->skipHistory_ >> bit & 1u) ? u'■' : u'□';
      line[42] = 0;
      draw.PrintLine(line);
      break;
    }
    case kGammaTest:
      draw.PrintLineF(u"GammaTest:%s", kGammaTests[m->gammaTestMode_ % 5]);
      DrawGammaTestPattern(m, m->gammaTestMode_);
      break;
    case kColorBar:
      draw.PrintLineF(u"ColorBar:%s", m->colorBar_ ? u"[ENABLE]" : u"[DISABLE]");
      // The drawer is asked for only while the bars are on; without one the label still appears
      // and nothing is drawn.
      if (EzDraw* drawer = m->colorBar_ ? PatternDrawer(m) : nullptr) drawer->DrawColorBar();
      break;
    case kToneMapDisable: draw.PrintLineF(u"ToneMap Disable:[%s]", OnOff(m->toneMapDisabled_)); break;
    case kModelMatrixShift:
      draw.PrintLineF(u"Model Matrix Shift On CamPos:[%s]", OnOff(m->modelMatrixShift_));
      break;
    case kInfoTotal: {
      // Starts at zero, so a line of zeros is printed when there is no record to add up.
      tl_uint32 sums[5] = {};
      if (const ZarnHgInfo* info = m->GetHgInfo()) {
        // Runs over every record and not just the eleven listed stages, so the total can be more
        // than the sum of the lines below it.
        for (const auto& stage : info->timingRecords) {
          for (tl_int32 i = 0; i < 5; ++i) sums[i] += stage[i];
        }
      }
      PrintCounts(draw, u"--:", sums);
      break;
    }
    default:
      // Keeps the index inside both stage tables; an unknown item prints nothing.
      if (item >= kInfoStage && item < kInfoStage + 11) {
        const tl_int32 index = item - kInfoStage;
        const tl_int32 stage = kInfoStages[index];
        const ZarnHgInfo* info = m->GetHgInfo();
        if (info) {
          // Builds the two digits by hand: stage 4 becomes 04: and stage 16 becomes 16:.
          tl_wchar prefix[8] = {static_cast<tl_wchar>(u'0' + stage / 10), static_cast<tl_wchar>(u'0' + stage % 10),
                                u':', 0};
          PrintCounts(draw, prefix, info->timingRecords[stage]);
        } else {
          draw.PrintLineF(u"%02d:", stage);
        }
        // Printed with or without a record, so a stage entry takes two lines either way.
        draw.PrintLine(kInfoStageNames[index]);
      }
      break;
  }
}

}  // namespace NS_ZARN
