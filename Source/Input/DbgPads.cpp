/*
 * Defines two debug controllers, one for menu navigation and one for a free camera, each described
 * by constant tables that its BuildProfile loads as mappings first and traits second. The menu pad
 * also publishes its state as debug lines. The camera pad instead turns its bits and analogs into
 * ready-to-use steps, rates and movement amounts. Those getters keep no state: each call reads the
 * current input, and none of them scales by elapsed time, so the caller's call frequency sets the
 * resulting speed.
 */
#include "Source/Input/DbgPads.h"

#include <iterator>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Input/PadProfileTable.h"

namespace NS_ZARN {

namespace {

using namespace PadSource;

// ---- DbgMenuPad

constexpr PadMapEntry kMenuMappings[] = {
    MapD2D(184, kUp), MapD2D(185, kDown), MapD2D(186, kLeft), MapD2D(187, kRight),
    MapFourWay(184, 185, 186, 187, kPovX, kPovY),
    MapD2D(188, kUp), MapD2D(189, kDown), MapD2D(190, kLeft), MapD2D(191, kRight),
    MapFourWay(188, 189, 190, 191, kPovX, kPovY),
    MapD2D(192, kUp), MapD2D(193, kDown), MapD2D(194, kLeft), MapD2D(195, kRight),
    MapFourWay(192, 193, 194, 195, kPovX, kPovY),
    MapD2D(196, kY), MapD2D(197, kA), MapD2D(198, kX), MapD2D(199, kB),
    MapD2D(196, DI(1)), MapD2D(197, DI(2)), MapD2D(198, DI(0)), MapD2D(199, DI(3)),
    MapD2D(200, kY), MapD2D(201, kA), MapD2D(202, kX), MapD2D(203, kB),
    MapD2D(200, DI(1)), MapD2D(201, DI(2)), MapD2D(202, DI(0)), MapD2D(203, DI(3)),
    MapD2D(204, kLB), MapD2D(205, kRB), MapTrigger(206, kLT), MapTrigger(207, kRT), MapD2D(208, kLThumb),
    MapD2D(209, kRThumb),
    MapD2D(204, DI(4)), MapD2D(205, DI(5)), MapD2D(206, DI(6)), MapD2D(207, DI(7)), MapD2D(208, DI(8)),
    MapD2D(209, DI(9)),
    MapD2D(210, kLB), MapD2D(211, kRB), MapTrigger(212, kLT), MapTrigger(213, kRT),
    MapD2D(210, DI(4)), MapD2D(211, DI(5)), MapD2D(212, DI(6)), MapD2D(213, DI(7)),
    MapD2D(214, kBack), MapD2D(214, DI(10)), MapD2D(215, kStart), MapD2D(215, DI(11)),
    MapFourWay(216, 217, 218, 219, kAxisX, kAxisY),
    MapFourWay(220, 221, 222, 223, kRx, kRy), MapFourWay(220, 221, 222, 223, kAxisZ, kRz),
    MapD2D(224, kA), MapD2D(224, DI(2)), MapD2D(225, kB), MapD2D(225, DI(3)),
    MapA2A(28, kAxisX), MapA2A(29, kAxisY), MapA2A(30, kRx), MapA2A(30, kAxisZ), MapA2A(31, kRy), MapA2A(31, kRz),
};

// kRz is negated so that the DirectInput right stick agrees with kRy. Both feed analog 31 and the
// up and down bits 220 and 221, which would otherwise be reversed on one kind of pad.
constexpr PadPhysicalModifier kMenuPhysical[] = {Plain(kAxisX), Plain(kAxisY),  Plain(kRx),       Plain(kRy),
                                                 Plain(kAxisZ), Plain(kLT), Plain(kRT), Plain(kRz, -1.0f)};
constexpr PadVirtualModifier kMenuVirtual[] = {StickModifier(28), StickModifier(29), StickModifier(30),
                                               StickModifier(31)};
// Pairs opposite directions. The face buttons count as directions as well: Y and A are up and
// down, X and B are left and right, matching the debug line for 196.
constexpr PadBitPair kMenuSuppressions[] = {{184, 185}, {186, 187}, {188, 189}, {190, 191}, {196, 197},
                                            {198, 199}, {216, 217}, {218, 219}, {220, 221}, {222, 223}};
// The D-pad is mapped three times so that each copy can behave differently: 184 to 187 repeat, 188
// to 191 are presses, and 192 to 195 have no trait rows at all. Bits 200 to 203 are likewise the
// plain copy of 196 to 199.
constexpr tl_int16 kMenuPresses[] = {188, 189, 190, 191, 196, 197, 198, 199, 210, 212, 211, 213, 214, 215, 224, 225};
// Bits 196 to 199 are also in kMenuPresses, so BuildProfile gives them the press trait first and
// the repeat trait second. Keep that order when editing.
constexpr PadRepeat kMenuRepeats[] = {Repeat(184), Repeat(185), Repeat(186), Repeat(187), Repeat(196), Repeat(197),
                                      Repeat(198), Repeat(199), Repeat(216), Repeat(217), Repeat(218), Repeat(219),
                                      Repeat(220), Repeat(221), Repeat(222), Repeat(223)};

// Keys follow the first bit of the row, or 512 plus the first analog: 28 gives 540.
constexpr BasePad::DebugLine kMenuLines[] = {
    {184, u"ZARN_DPAD_DbgMenu_L*> U:%d D:%d L:%d R:%d", BasePad::kBits, {184, 185, 186, 187}},
    {188, u"ZARN_DPAD_DbgMenu_L*_TRIG> U:%d D:%d L:%d R:%d", BasePad::kBits, {188, 189, 190, 191}},
    {196, u"ZARN_DPAD_DbgMenu_L*_TRIG> U:%d D:%d L:%d R:%d", BasePad::kBits, {196, 197, 198, 199}},
    {204, u"ZARN_DPAD_DbgMenu_L*> 1:%d 2:%d 3:%d", BasePad::kBits, {204, 206, 208, 0}},
    {205, u"ZARN_DPAD_DbgMenu_R*> 1:%d 2:%d 3:%d", BasePad::kBits, {205, 207, 209, 0}},
    {214, u"ZARN_DPAD_DbgMenu_*> SEL:%d STR:%d", BasePad::kBits, {214, 215, 0, 0}},
    {216, u"ZARN_DPAD_DbgMenu_LS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {216, 217, 218, 219}},
    {220, u"ZARN_DPAD_DbgMenu_RS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {220, 221, 222, 223}},
    {224, u"ZARN_DPAD_DbgMenu_*> OK:%d NG:%d", BasePad::kBits, {224, 225, 0, 0}},
    {540, u"ZARN_APAD_DbgMenu_LS*> X:%+0.3f Y:%+0.3f", BasePad::kAnalogs, {28, 29, 0, 0}},
    {542, u"ZARN_APAD_DbgMenu_RS*> X:%+0.3f Y:%+0.3f", BasePad::kAnalogs, {30, 31, 0, 0}},
};

// ---- DbgCamPad

constexpr PadMapEntry kCamMappings[] = {
    MapD2D(113, kRB), MapD2D(113, DI(5)), MapD2D(114, kLB), MapD2D(114, DI(4)),
    MapD2D(115, kRThumb), MapD2D(115, DI(9)), MapD2D(116, kLThumb), MapD2D(116, DI(8)),
    MapD2D(117, kY), MapD2D(117, DI(1)), MapD2D(118, kStart), MapD2D(118, DI(11)),
    MapD2D(119, kLThumb), MapD2D(119, DI(8)), MapD2D(120, kRThumb), MapD2D(120, DI(9)),
    MapD2D(121, kA), MapD2D(121, DI(2)), MapD2D(122, kB), MapD2D(122, DI(3)),
    MapD2D(123, kA), MapD2D(123, DI(2)), MapD2D(124, kB), MapD2D(124, DI(3)),
    MapD2D(125, kY), MapD2D(125, DI(1)), MapD2D(126, kX), MapD2D(126, DI(0)),
    MapD2D(127, kRB), MapD2D(127, DI(5)), MapD2D(128, kLB), MapD2D(128, DI(4)),
    MapD2D(129, kLeft), MapD2D(130, kRight), MapD2D(131, kUp), MapD2D(132, kDown),
    MapFourWay(131, 132, 129, 130, kPovX, kPovY),
    MapA2A(22, kAxisY), MapA2A(23, kAxisX), MapA2A(24, kRT), MapD2A(24, DI(7)), MapA2A(25, kLT), MapD2A(25, DI(6)),
    MapA2A(26, kRx), MapA2A(26, kAxisZ), MapA2A(27, kRy), MapA2A(27, kRz),
};

constexpr PadPhysicalModifier kCamPhysical[] = {Plain(kAxisX),  Plain(kAxisY),  Plain(kRx), Plain(kRy),
                                                Plain(kAxisZ),  Plain(kRz), Plain(kLT), Plain(kRT)};
// Covers each analog output of the camera, 22 to 27, though not in numeric order.
constexpr PadVirtualModifier kCamVirtual[] = {StickModifier(24), StickModifier(25), StickModifier(23),
                                              StickModifier(22), StickModifier(26), StickModifier(27)};
// RB and LB are mapped twice: 127 and 128 repeat, while 113 and 114 have no trait rows and serve
// GetSpeedFactor as held modifiers.
constexpr PadRepeat kCamRepeats[] = {Repeat(121), Repeat(122), Repeat(127), Repeat(128)};
constexpr tl_int16 kCamPresses[] = {116, 117, 118, 120, 125, 126};

// One degree and one and a half degrees in radians, as single-precision values.
constexpr double kOneDegree = 0.01745329238474369;
constexpr double kOneAndAHalfDegrees = 0.02617993950843811;

}  // namespace

void DbgMenuPad::BuildProfile(PadProf* profile) {
  // No key configuration is passed, as the table has no keyboard rows. Adding a MapKey row would
  // call for a config here, as in DbgMapWalkPad.
  AddPadMappings(profile, MakePadTable(kMenuMappings), nullptr);
  PadTraitsLock lock(profile);
  ApplyPhysicalModifiers(lock.traits(), MakePadTable(kMenuPhysical));
  ApplyVirtualModifiers(lock.traits(), MakePadTable(kMenuVirtual));
  ApplySuppressions(lock.traits(), MakePadTable(kMenuSuppressions));
  ApplyPresses(lock.traits(), MakePadTable(kMenuPresses));
  ApplyRepeats(lock.traits(), MakePadTable(kMenuRepeats));
}

void DbgMenuPad::RegisterDebugMenu(DbgMenuNode* parent) {
  AddDebugPage(parent, u"DbgMenuPad", kMenuLines, static_cast<tl_int32>(std::size(kMenuLines)));
}

void DbgMenuPad::PrintDebug(DbgMenuDraw& draw, tl_int32 key) {
  PrintDebugLine(draw, key, kMenuLines, static_cast<tl_int32>(std::size(kMenuLines)));
}

void DbgCamPad::BuildProfile(PadProf* profile) {
  AddPadMappings(profile, MakePadTable(kCamMappings), nullptr);
  PadTraitsLock lock(profile);
  ApplyPhysicalModifiers(lock.traits(), MakePadTable(kCamPhysical));
  ApplyVirtualModifiers(lock.traits(), MakePadTable(kCamVirtual));
  ApplyRepeats(lock.traits(), MakePadTable(kCamRepeats));
  ApplyPresses(lock.traits(), MakePadTable(kCamPresses));
}

// RB gives 10, LB gives 0.1, and both together cancel to about 1.
double DbgCamPad::GetSpeedFactor() const {
  double m = IsOn(113) ? 10.0 : 1.0;
  if (IsOn(114)) m *= 0.1;
  return m;
}

float DbgCamPad::GetPitchStep() const {
  // Opposite directions held together give 0. Up alone gives one degree, about 0.01745 radians, or
  // ten degrees with RB held.
  const int steps = (IsOn(131) ? 1 : 0) - (IsOn(132) ? 1 : 0);
  return static_cast<float>(steps * kOneDegree * GetSpeedFactor());
}

float DbgCamPad::GetYawStep() const {
  const int steps = (IsOn(129) ? 1 : 0) - (IsOn(130) ? 1 : 0);
  // Half the pitch step: left alone is +0.5 degrees, and with LB held 0.05 degrees.
  return static_cast<float>(steps * kOneDegree * 0.5 * GetSpeedFactor());
}

float DbgCamPad::GetPitchRate() const {
  // The speed factor is deliberately absent from both rate getters, so RB and LB do not affect
  // stick turning. An analog value of 1.0 gives -1.5 degrees in radians here, and +1.5 degrees in
  // GetYawRate.
  return static_cast<float>(-static_cast<double>(GetAnalog(27)) * kOneAndAHalfDegrees);
}

float DbgCamPad::GetYawRate() const { return static_cast<float>(static_cast<double>(GetAnalog(26)) * kOneAndAHalfDegrees); }

float DbgCamPad::GetRise() const {
  // Right trigger minus left, so equal pulls cancel. Values of 1.0 and 0.25 give 0.375, or 3.75
  // with RB held.
  return static_cast<float>((static_cast<double>(GetAnalog(24)) - GetAnalog(25)) * 0.5 * GetSpeedFactor());
}

// Analog 23 is the stick's X axis and 22 its Y axis, the reverse of the menu pad's X-then-Y
// numbering.
float DbgCamPad::GetStrafe() const { return static_cast<float>(GetAnalog(23) * 0.5 * GetSpeedFactor()); }

// Half deflection with RB held gives 0.5 * 0.5 * 10 = 2.5.
float DbgCamPad::GetAdvance() const { return static_cast<float>(GetAnalog(22) * 0.5 * GetSpeedFactor()); }

}  // namespace NS_ZARN
