/*
 * Builds the control profile for a debug map-walk mode almost entirely from constant tables. The
 * mapping table ties numbered output bits and analogs to pad, keyboard and mouse sources; the
 * later tables refer to those same output numbers, or to the sources, to adjust how they respond.
 * BuildProfile feeds the mappings to the profile first, then applies the adjustments through one
 * traits lock. A separate table of debug lines serves both the menu registration and the printing,
 * so the two agree on keys. Renumbering an output therefore means changing it in each table that
 * names it.
 */
#include <iterator>

#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/Input/DbgPads.h"
#include "Source/Input/PadProfileTable.h"

namespace NS_ZARN {

namespace {

using namespace PadSource;

// Key-configuration groups.
enum : int { kMove = 0, kCamera = 1, kEquip = 2, kAction = 3, kMenuDisp = 4, kMenuCtrl = 5 };

// A pad button with its DirectInput twin.
#define GW_BUTTON(bit, xinput, di) MapD2D(bit, xinput), MapD2D(bit, DI(di))
// Both macros expand to two comma-separated entries, so they fit only inside an initializer list.
// The trigger form exists because XInput reports triggers as analog values while the DirectInput
// twin is a plain button: GW_TRIGGER(60, kRT, 7) becomes MapTrigger(60, kRT), MapD2D(60, DI(7)).
#define GW_TRIGGER(bit, analog, di) MapTrigger(bit, analog), MapD2D(bit, DI(di))

// The first argument is the output, and it recurs once for each source that can drive it; one
// source may also drive many outputs. Direction helpers take up, down, left, right in that order,
// whatever the numbering: 136 is right and 137 is left, so the call reads MapFourWay(134, 135,
// 137, 136, ...), and MapHorizontal(82, 81, ...) likewise puts left first. Swapping them would
// make the POV hat disagree with the D-pad rows. Analogs 17 and 20 have identical sources, as do
// 16 and 21, so a change to one move stick must be repeated for the other.
constexpr PadMapEntry kMapWalkMappings[] = {
    // Analogs: moving, then turning, then the second move stick.
    MapA2A(17, kAxisX), MapKeyAnalog(17, kMove, 3, -1.0f), MapKeyAnalog(17, kMove, 2, 1.0f),
    MapKeyAnalog(17, kMove, 7, -0.5f), MapKeyAnalog(17, kMove, 6, 0.5f),
    MapA2A(16, kAxisY), MapKeyAnalog(16, kMove, 0, 1.0f), MapKeyAnalog(16, kMove, 1, -1.0f),
    MapKeyAnalog(16, kMove, 4, 0.5f), MapKeyAnalog(16, kMove, 5, -0.5f),
    MapA2A(18, kRx), MapA2A(18, kAxisZ), MapKeyAnalog(18, kCamera, 3, -1.0f), MapKeyAnalog(18, kCamera, 2, 1.0f),
    MapA2A(18, kMouseX),
    MapA2A(19, kRy), MapA2A(19, kRz), MapKeyAnalog(19, kCamera, 0, 1.0f), MapKeyAnalog(19, kCamera, 1, -1.0f),
    MapA2A(19, kMouseY),
    MapA2A(20, kAxisX), MapKeyAnalog(20, kMove, 3, -1.0f), MapKeyAnalog(20, kMove, 2, 1.0f),
    MapKeyAnalog(20, kMove, 7, -0.5f), MapKeyAnalog(20, kMove, 6, 0.5f),
    MapA2A(21, kAxisY), MapKeyAnalog(21, kMove, 0, 1.0f), MapKeyAnalog(21, kMove, 1, -1.0f),
    MapKeyAnalog(21, kMove, 4, 0.5f), MapKeyAnalog(21, kMove, 5, -0.5f),
    // Speed, camera, reset, screenshot, view exit.
    GW_BUTTON(47, kRB, 5), GW_BUTTON(48, kLB, 4),
    MapD2D(49, kUp), MapD2D(50, kDown), MapD2D(51, kLeft), MapD2D(52, kRight),
    GW_BUTTON(53, kLThumb, 8),
    GW_BUTTON(54, kRThumb, 9), MapKey(54, kCamera, 4), MapD2D(54, kMouseMiddle),
    GW_BUTTON(55, kLThumb, 8), GW_BUTTON(56, kStart, 11), GW_BUTTON(57, kLThumb, 8), GW_BUTTON(58, kRThumb, 9),
    // Attacks and spells.
    GW_BUTTON(59, kRB, 5), MapKey(59, kAction, 0), MapD2D(59, kMouseLeft),
    GW_BUTTON(65, kRB, 5), MapKey(65, kAction, 0), MapD2D(65, kMouseLeft),
    GW_BUTTON(85, kRB, 5), MapKey(85, kAction, 0), MapD2D(85, kMouseLeft),
    GW_BUTTON(111, kRB, 5), MapKey(111, kAction, 0), MapD2D(111, kMouseLeft),
    GW_TRIGGER(60, kRT, 7), MapKey(60, kAction, 1), MapD2D(60, kMouseRight),
    GW_TRIGGER(66, kRT, 7), MapKey(66, kAction, 1), MapD2D(66, kMouseRight),
    GW_TRIGGER(112, kRT, 7), MapKey(112, kAction, 1), MapD2D(112, kMouseRight),
    GW_BUTTON(61, kLB, 4), MapKey(61, kAction, 2), GW_BUTTON(67, kLB, 4), MapKey(67, kAction, 2),
    GW_BUTTON(86, kLB, 4), MapKey(86, kAction, 2),
    GW_BUTTON(69, kLB, 4), MapKey(69, kAction, 2), GW_BUTTON(109, kLB, 4), MapKey(109, kAction, 2),
    GW_TRIGGER(62, kLT, 6), MapKey(62, kAction, 3), GW_TRIGGER(63, kLT, 6), MapKey(63, kAction, 3),
    GW_TRIGGER(68, kLT, 6), MapKey(68, kAction, 3),
    GW_TRIGGER(110, kLT, 6), MapKey(110, kAction, 3),
    GW_BUTTON(70, kLThumb, 8),
    GW_TRIGGER(71, kLT, 6), GW_BUTTON(72, kLB, 4), GW_TRIGGER(73, kRT, 7),
    // Action, arm style, menus.
    GW_BUTTON(74, kA, 2), MapKey(74, kAction, 6), GW_BUTTON(77, kA, 2), MapKey(77, kAction, 6),
    GW_BUTTON(105, kA, 2), MapKey(105, kAction, 6),
    GW_BUTTON(76, kY, 1), MapKey(76, kAction, 7), GW_BUTTON(80, kY, 1), MapKey(80, kAction, 7),
    GW_BUTTON(108, kY, 1), MapKey(108, kAction, 7),
    GW_BUTTON(78, kStart, 11), MapKey(78, kMenuDisp, 0), GW_BUTTON(154, kStart, 11), MapKey(154, kMenuDisp, 0),
    GW_BUTTON(177, kStart, 11), MapKey(177, kMenuDisp, 0),
    GW_BUTTON(79, kA, 2), MapKey(79, kMenuDisp, 1),
    // Equipment changes.
    MapD2D(81, kRight), MapD2D(82, kLeft), MapHorizontal(82, 81, kPovX), MapKey(81, kEquip, 0),
    MapKey(82, kEquip, 1),
    MapD2D(83, kDown), MapD2D(84, kUp), MapVertical(84, 83, kPovY), MapKey(83, kEquip, 2), MapKey(84, kEquip, 3),
    MapVertical(84, 83, kWheel),
    GW_BUTTON(87, kX, 0), MapKey(87, kAction, 4), GW_BUTTON(90, kX, 0), MapKey(90, kAction, 4),
    GW_BUTTON(107, kX, 0), MapKey(107, kAction, 4),
    MapD2D(88, kUp), MapD2D(89, kDown), MapVertical(88, 89, kPovY), MapKey(88, kMenuCtrl, 0),
    MapKey(89, kMenuCtrl, 1),
    GW_BUTTON(91, kB, 3), MapKey(91, kAction, 5), GW_BUTTON(92, kB, 3), MapKey(92, kAction, 5),
    GW_BUTTON(106, kB, 3), MapKey(106, kAction, 5),
    // Menu cursors and buttons.
    MapD2D(93, kUp), MapD2D(94, kDown), MapD2D(95, kLeft), MapD2D(96, kRight),
    MapFourWay(93, 94, 95, 96, kPovX, kPovY), MapKey(93, kMenuCtrl, 0), MapKey(94, kMenuCtrl, 1),
    MapKey(95, kMenuCtrl, 2), MapKey(96, kMenuCtrl, 3),
    MapD2D(97, kY), MapD2D(98, kB), MapD2D(99, kX), MapD2D(100, kA),
    MapD2D(97, DI(1)), MapD2D(98, DI(3)), MapD2D(99, DI(0)), MapD2D(100, DI(2)),
    MapD2D(101, kLB), MapD2D(102, kRB), MapTrigger(103, kLT), MapTrigger(104, kRT),
    MapD2D(101, DI(4)), MapD2D(102, DI(5)), MapD2D(103, DI(6)), MapD2D(104, DI(7)),
    GW_BUTTON(133, kX, 0), MapKey(133, kMenuCtrl, 7), GW_BUTTON(160, kX, 0), MapKey(160, kMenuCtrl, 7),
    GW_BUTTON(162, kX, 0), MapKey(162, kMenuCtrl, 7), GW_BUTTON(164, kX, 0), MapKey(164, kMenuCtrl, 7),
    GW_BUTTON(166, kX, 0), MapKey(166, kMenuCtrl, 7), GW_BUTTON(167, kX, 0), MapKey(167, kMenuCtrl, 7),
    GW_BUTTON(183, kX, 0), MapKey(183, kMenuCtrl, 7), GW_BUTTON(178, kX, 0), MapKey(178, kMenuCtrl, 7),
    GW_BUTTON(155, kY, 1), MapKey(155, kMenuCtrl, 6), GW_BUTTON(159, kY, 1), MapKey(159, kMenuCtrl, 6),
    GW_BUTTON(161, kY, 1), MapKey(161, kMenuCtrl, 6), GW_BUTTON(163, kY, 1), MapKey(163, kMenuCtrl, 6),
    GW_BUTTON(165, kY, 1), MapKey(165, kMenuCtrl, 6), GW_BUTTON(179, kY, 1), MapKey(179, kMenuCtrl, 6),
    MapD2D(134, kUp), MapD2D(135, kDown), MapD2D(136, kRight), MapD2D(137, kLeft),
    MapFourWay(134, 135, 137, 136, kPovX, kPovY), MapKey(134, kMenuCtrl, 0), MapKey(135, kMenuCtrl, 1),
    MapKey(136, kMenuCtrl, 3), MapKey(137, kMenuCtrl, 2),
    MapD2D(138, kUp), MapD2D(139, kDown), MapVertical(138, 139, kPovY), MapKey(138, kMenuCtrl, 0),
    MapKey(139, kMenuCtrl, 1),
    MapD2D(140, kRight), MapD2D(141, kLeft), MapHorizontal(141, 140, kPovX), MapKey(140, kMenuCtrl, 3),
    MapKey(141, kMenuCtrl, 2),
    MapD2D(142, kUp), MapD2D(143, kDown), MapD2D(144, kLeft), MapD2D(145, kRight),
    MapFourWay(142, 143, 144, 145, kPovX, kPovY), MapKey(142, kMenuCtrl, 0), MapKey(143, kMenuCtrl, 1),
    MapKey(144, kMenuCtrl, 2), MapKey(145, kMenuCtrl, 3),
    MapD2D(146, kUp), MapD2D(147, kDown), MapD2D(148, kLeft), MapD2D(149, kRight),
    MapFourWay(146, 147, 148, 149, kPovX, kPovY), MapKey(146, kMenuCtrl, 0), MapKey(147, kMenuCtrl, 1),
    MapKey(148, kMenuCtrl, 2), MapKey(149, kMenuCtrl, 3),
    GW_BUTTON(150, kA, 2), MapKey(150, kMenuCtrl, 4), GW_BUTTON(180, kA, 2), MapKey(180, kMenuCtrl, 4),
    GW_BUTTON(182, kA, 2), MapKey(182, kMenuCtrl, 4), GW_BUTTON(176, kA, 2), MapKey(176, kMenuCtrl, 4),
    GW_BUTTON(151, kB, 3), MapKey(151, kMenuCtrl, 5), GW_BUTTON(181, kB, 3), MapKey(181, kMenuCtrl, 5),
    GW_BUTTON(152, kLB, 4), MapKey(152, kMenuCtrl, 8), GW_BUTTON(168, kRB, 5), MapKey(168, kMenuCtrl, 8),
    GW_BUTTON(153, kRB, 5), MapKey(153, kMenuCtrl, 9), GW_BUTTON(169, kLB, 4), MapKey(169, kMenuCtrl, 9),
    GW_BUTTON(172, kRB, 5), MapKey(172, kMenuCtrl, 8), GW_BUTTON(173, kLB, 4), MapKey(173, kMenuCtrl, 9),
    GW_BUTTON(156, kBack, 10), MapKey(156, kMenuDisp, 1),
    GW_BUTTON(157, kRB, 5), MapKey(157, kMenuCtrl, 8), GW_BUTTON(158, kLB, 4), MapKey(158, kMenuCtrl, 9),
    GW_TRIGGER(170, kRT, 7), GW_TRIGGER(171, kLT, 6),
    MapD2D(174, kRight), MapD2D(175, kLeft), MapHorizontal(175, 174, kPovX), MapKey(174, kMenuCtrl, 3),
    MapKey(175, kMenuCtrl, 2),
    // The mouse's right button and either Shift key.
    MapD2D(226, kMouseRight), MapD2D(226, kMouseRight), MapD2D(227, kLeftShift), MapD2D(227, kRightShift),
};

#undef GW_BUTTON
#undef GW_TRIGGER

// Keyed by physical source, not by output number. kRz and kMouseY get -1.0f because they feed
// analog 19 together with kRy: DirectInput and mouse Y values grow downward, while the XInput
// stick grows upward. A new vertical source for 19 needs its sign checked in the same way.
constexpr PadPhysicalModifier kMapWalkPhysical[] = {
    Plain(kAxisX),  Plain(kAxisY),  Plain(kRx), Plain(kRy),        Plain(kAxisZ),  Plain(kMouseX),          Plain(kWheel),
    Plain(kLT), Plain(kRT), Plain(14),  Plain(15),         Plain(kRz, -1.0f), Plain(kMouseY, -1.0f)};

// The cast is required, since narrowing a non-constant int inside braces does not compile.
constexpr PadVirtualModifier Identity(int analog) { return {tl_int16(analog), 0.0f, 0.0f, 1.0f, 1.0f}; }
// Has a row for each analog output of the mapping table, 16 to 21. An analog added there needs its
// own row here.
constexpr PadVirtualModifier kMapWalkVirtual[] = {Identity(17), Identity(16), Identity(18),
                                                  Identity(19), Identity(20), Identity(21)};

// Bits 53 and 70 have the same sources, kLThumb and DirectInput button 8, and both are in the
// press table too. Their hold values, 1.0f against 0.1f, are the one thing in these tables that
// tells them apart.
constexpr PadHold kMapWalkHolds[] = {{53, 1.0f}, {70, 0.1f}, {79, 0.0f}};

// Both values are multiples of 1/60: 7/60 and 14/60 here, 2/60 and 120/60 in R2, 2/60 and 13/60 in
// R3.
constexpr PadRepeat R1(int bit) { return {tl_int16(bit), 0.116666675f, 0.23333335f}; }
constexpr PadRepeat R2(int bit) { return {tl_int16(bit), 0.033333335f, 2.0f}; }
constexpr PadRepeat R3(int bit) { return {tl_int16(bit), 0.033333335f, 0.21666668f}; }
// No bit appears both here and in kMapWalkPresses, so the order in which BuildProfile applies the
// two tables does not matter for this pad. A bit placed in both would change that.
constexpr PadRepeat kMapWalkRepeats[] = {R1(134), R1(135), R1(136), R1(137), R1(152), R1(153), R1(168), R1(169),
                                         R2(139), R2(138), R2(172), R2(173), R2(174), R2(175), R3(140), R3(141)};

// Lists output bits, not buttons, so one button can act differently for different outputs. Bits 59
// and 111 share the same pad, key and mouse sources, yet only 111 gets the press trait.
constexpr tl_int16 kMapWalkPresses[] = {
    49,  50,  51,  52,  53,  54,  55,  56,  58,  111, 112, 69,  109, 110, 64,  75,  70,  74,  77,  105,
    76,  80,  108, 80,  78,  154, 81,  82,  83,  84,  107, 92,  106, 133, 160, 162, 164, 166, 167, 183,
    155, 159, 161, 163, 165, 142, 143, 144, 145, 150, 180, 182, 151, 181, 156, 157, 158, 170, 171};

constexpr BasePad::DebugLine kMapWalkLines[] = {
    {47, u"ZARN_DPAD_DbgMapWalk_Speed*> x10:%d x01:%d", BasePad::kBits, {47, 48, 0, 0}},
    {49, u"ZARN_DPAD_DbgMapWalk_Cam*> A:%d B:%d C:%d D:%d", BasePad::kBits, {49, 50, 51, 52}},
    {53, u"ZARN_DPAD_DbgMapWalk_*> PosReset:%d ScrShot:%d ViewExitL:%d ViewExitR:%d", BasePad::kBits,
     {53, 56, 57, 58}},
    {54, u"ZARN_DPAD_DbgMapWalk_*> CamReset:%d", BasePad::kBits, {54, 0, 0, 0}},
    {59, u"ZARN_DPAD_DbgMapWalk_*> AttackR:%d\u3000AttackL:%d Jump:%d CastSpell:%d", BasePad::kBits,
     {59, 61, 64, 65}},
    {60, u"ZARN_DPAD_DbgMapWalk_*> AttackR2:%d\u3000AttackL2:%d", BasePad::kBits, {60, 62, 0, 0}},
    {85, u"ZARN_DPAD_DbgMapWalk_*> PressAttackR:%d\u3000PressAttackL:%d PressCastSpell:%d", BasePad::kBits,
     {85, 86, 87, 0}},
    {528, u"ZARN_APAD_DbgMapWalk_Move*> X:%+0.3f Y:%+0.3f", BasePad::kStick, {17, 16, 0, 0}},
    {530, u"ZARN_APAD_DbgMapWalk_Trun*> X:%+0.3f Y:%+0.3f", BasePad::kStick, {18, 19, 0, 0}},
};

}  // namespace

// The config is needed because MapKey and MapKeyAnalog rows name a configuration group and a slot,
// such as (kAction, 6), instead of a fixed key.
void DbgMapWalkPad::BuildProfile(PadProf* profile, PadConfig* config) {
  AddPadMappings(profile, MakePadTable(kMapWalkMappings), config);
  // A local object, so it lives until the function returns and spans all the Apply calls below.
  // The mappings are added before it is created.
  PadTraitsLock lock(profile);
  ApplyPhysicalModifiers(lock.traits(), MakePadTable(kMapWalkPhysical));
  ApplyVirtualModifiers(lock.traits(), MakePadTable(kMapWalkVirtual));
  ApplyHolds(lock.traits(), MakePadTable(kMapWalkHolds));
  ApplyRepeats(lock.traits(), MakePadTable(kMapWalkRepeats));
  ApplyPresses(lock.traits(), MakePadTable(kMapWalkPresses));
}

void DbgMapWalkPad::RegisterDebugMenu(DbgMenuNode* parent) {
  AddDebugPage(parent, u"DbgMapWalk", kMapWalkLines, static_cast<tl_int32>(std::size(kMapWalkLines)));
}

void DbgMapWalkPad::PrintDebug(DbgMenuDraw& draw, tl_int32 key) {
  // Must use the same table as RegisterDebugMenu, because the key passed in is looked up among
  // these rows.
  PrintDebugLine(draw, key, kMapWalkLines, static_cast<tl_int32>(std::size(kMapWalkLines)));
}

}  // namespace NS_ZARN
