/*
 * The player's main pad and the base behaviour every pad class shares. Constant tables tie
 * physical buttons, sticks and triggers to numbered virtual bits and analogs; BuildProfile copies
 * them into a PadProf, which a PadDevice later runs in one of its mapper slots. Pads store no
 * input of their own: IsOn and GetAnalog read what the device last published. For the debug menu,
 * one line table serves twice, first to create an entry per key and later to print the line whose
 * key an entry hands back.
 */
#include <iterator>

#include "ClassLibrary/Extended/UserInput/TLUserInputDevice.h"
#include "Source/DbgMenu/DbgMenuDraw.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Input/GamePad.h"
#include "Source/Input/PadDevice.h"
#include "Source/Input/PadProfileTable.h"

namespace NS_ZARN {

// ---- every pad

BasePad::~BasePad() {
  // The page's entries hold a raw pointer to this pad, so the page has to go while the pad is
  // still alive.
  if (debugNode_) DbgMenuDeleteEntry(debugNode_);
  debugNode_ = nullptr;
}

// Bits are read live from the device at each call, so a held BasePad follows the device's frames
// without an update of its own.
bool BasePad::IsOn(tl_int32 bit) const {
  const TLUID::InputDevice* input = device_ ? device_->GetInputDevice() : nullptr;
  return input && input->GetPublished().GetBit(bit);
}

float BasePad::GetAnalog(tl_int32 index) const { return device_ ? device_->GetAnalog(index) : 0.0f; }

namespace {
// The debug lines are read-only, but the callback item takes a change handler as well as a draw
// handler, so this one does nothing.
void NoChange(BasePad*, const DbgMenuInput&, tl_int32) {}
}  // namespace

// A static function can serve as the item's plain callback; from here the call goes through the
// virtual PrintDebug, so each pad class prints from its own table.
void BasePad::DrawEntry(BasePad* pad, DbgMenuDraw& draw, tl_int32 key) { pad->PrintDebug(draw, key); }

// Meant to run once per pad: debugNode_ holds a single node, and the destructor deletes only that
// one.
void BasePad::AddDebugPage(DbgMenuNode* parent, const tl_wchar* title, const DebugLine* lines, tl_int32 count) {
  DbgMenuStaticLabelNode* node = AddDbgMenuStaticLabelNode(parent, title);
  if (!node) return;
  debugNode_ = node;
  // Each entry carries only the line's key, not its text, so PrintDebug must search the same table
  // that was registered here.
  for (tl_int32 i = 0; i < count; ++i)
    DbgMenuAddOwned(node, new DbgMenuEzCbItem<BasePad, tl_int32>(this, &NoChange, &DrawEntry, lines[i].key));
}

// The first line with a matching key wins, so keys must be unique within a table.
void BasePad::PrintDebugLine(DbgMenuDraw& draw, tl_int32 key, const DebugLine* lines, tl_int32 count) const {
  for (tl_int32 i = 0; i < count; ++i) {
    const DebugLine& line = lines[i];
    if (line.key != key) continue;
    if (line.kind == kStick) {
      float stick[2] = {0.0f, 0.0f};
      // For a stick line, values[0] is the x analog and values[1] the y analog. Without a device
      // the line prints zeros.
      if (device_) device_->GetStickWithDeadZone(line.values[0], stick, line.values[1]);
      draw.PrintLineF(line.text, static_cast<double>(stick[0]), static_cast<double>(stick[1]));
    } else if (line.kind == kAnalogs) {
      draw.PrintLineF(line.text, static_cast<double>(GetAnalog(line.values[0])),
                      static_cast<double>(GetAnalog(line.values[1])), static_cast<double>(GetAnalog(line.values[2])),
                      static_cast<double>(GetAnalog(line.values[3])));
    } else {
      // Four values are passed whatever the text uses. The line for key 24 shows two, bits 24 and
      // 25, and its other two slots are 0 as filler, so bit 0 is read but not shown.
      draw.PrintLineF(line.text, IsOn(line.values[0]) ? 1 : 0, IsOn(line.values[1]) ? 1 : 0,
                      IsOn(line.values[2]) ? 1 : 0, IsOn(line.values[3]) ? 1 : 0);
    }
    return;
  }
}

// ---- DefaultPad

namespace {

using namespace PadSource;

// A virtual bit or analog may have several rows, one per source that can drive it: bit 9 comes
// from kA or DI(2). Sources are also shared between bits. Bits 12 to 17 and 18 to 23 have the same
// buttons, and so do 0 to 3 and 4 to 7; the tables below then treat the twins differently. Bits 34
// to 37 join the direction buttons with kAxisX and kAxisY, and 38 to 41 add the kRx/kRy and
// kAxisZ/kRz pairs.
constexpr PadMapEntry kDefaultMappings[] = {
    MapD2A(0, kUp), MapD2A(1, kDown), MapD2A(2, kLeft), MapD2A(3, kRight),
    MapD2D(0, kUp), MapD2D(1, kDown), MapD2D(2, kLeft), MapD2D(3, kRight),
    MapFourWay(0, 1, 2, 3, kPovX, kPovY),
    MapD2D(4, kUp), MapD2D(5, kDown), MapD2D(6, kLeft), MapD2D(7, kRight),
    MapFourWay(4, 5, 6, 7, kPovX, kPovY),
    MapD2D(8, kY), MapD2D(9, kA), MapD2D(10, kX), MapD2D(11, kB),
    MapD2D(8, DI(1)), MapD2D(9, DI(2)), MapD2D(10, DI(0)), MapD2D(11, DI(3)),
    MapA2A(4, kAxisX), MapA2A(5, kAxisY), MapA2A(6, kRx), MapA2A(7, kRy), MapA2A(6, kAxisZ), MapA2A(7, kRz),
    MapD2A(8, kLB), MapD2A(9, kRB),
    MapA2A(10, kLT), MapA2A(11, kRT),
    MapD2A(8, DI(4)), MapD2A(9, DI(5)), MapD2A(10, DI(6)), MapD2A(11, DI(7)),
    MapD2D(12, kLB), MapD2D(13, kRB), MapTrigger(14, kLT), MapTrigger(15, kRT), MapD2D(16, kLThumb),
    MapD2D(17, kRThumb),
    MapD2D(12, DI(4)), MapD2D(13, DI(5)), MapD2D(14, DI(6)), MapD2D(15, DI(7)), MapD2D(16, DI(8)), MapD2D(17, DI(9)),
    MapD2D(18, kLB), MapD2D(19, kRB), MapTrigger(20, kLT), MapTrigger(21, kRT), MapD2D(22, kLThumb),
    MapD2D(23, kRThumb),
    MapD2D(18, DI(4)), MapD2D(19, DI(5)), MapD2D(20, DI(6)), MapD2D(21, DI(7)), MapD2D(22, DI(8)), MapD2D(23, DI(9)),
    MapD2D(24, kBack), MapD2D(25, kStart), MapD2D(24, DI(10)), MapD2D(25, DI(11)),
    MapKey(24, 4, 1),  // MenuDisp 1, "Gesture"
    MapD2D(46, kA), MapD2D(46, DI(2)),
    MapFourWay(26, 27, 28, 29, kAxisX, kAxisY),
    MapFourWay(30, 31, 32, 33, kRx, kRy), MapFourWay(30, 31, 32, 33, kAxisZ, kRz),
    MapD2D(34, kUp), MapD2D(35, kDown), MapD2D(36, kLeft), MapD2D(37, kRight),
    MapFourWay(34, 35, 36, 37, kPovX, kPovY), MapFourWay(34, 35, 36, 37, kAxisX, kAxisY),
    MapD2D(38, kUp), MapD2D(39, kDown), MapD2D(40, kLeft), MapD2D(41, kRight),
    MapFourWay(38, 39, 40, 41, kPovX, kPovY), MapFourWay(38, 39, 40, 41, kAxisX, kAxisY),
    MapFourWay(38, 39, 40, 41, kRx, kRy), MapFourWay(38, 39, 40, 41, kAxisZ, kRz),
    MapD2D(42, kA), MapD2D(43, kB), MapD2D(44, kY), MapD2D(45, kX),
    MapD2D(42, DI(2)), MapD2D(43, DI(3)), MapD2D(44, DI(1)), MapD2D(45, DI(0)),
};

// Each stick axis names the other axis of its stick as partner, so the two rows of a stick must be
// kept in step. The triggers have no partner, hence -1 and a zero beside it.
constexpr PadPhysicalModifier kDefaultPhysical[] = {
    {kAxisX, 0.25f, kAxisY, 0.25f, 1.0f, 1.0f, true},    {kAxisY, 0.25f, kAxisX, 0.25f, 1.0f, 1.0f, true},
    {kRx, 0.25f, kRy, 0.25f, 1.0f, 1.0f, true},  {kRy, 0.25f, kRx, 0.25f, 1.0f, 1.0f, true},
    {kAxisZ, 0.25f, kRz, 0.25f, 1.0f, 1.0f, true},   {kRz, 0.25f, kAxisZ, 0.25f, -1.0f, 1.0f, true},
    {kLT, 0.0f, -1, 0.0f, 1.0f, 1.0f, true},     {kRT, 0.0f, -1, 0.0f, 1.0f, 1.0f, true},
};

// Covers analogs 4 to 11, the sticks and the shoulder values. Analogs 0 to 3 come from direction
// buttons and get no modifier.
constexpr PadVirtualModifier kDefaultVirtual[] = {StickModifier(4), StickModifier(5), StickModifier(6),
                                                  StickModifier(7), StickModifier(8), StickModifier(9),
                                                  StickModifier(10), StickModifier(11)};

// Each pair holds two opposite directions of one group, such as up and down (0, 1) or kY and kA
// (8, 9). A new four-way group needs two pairs here.
constexpr PadBitPair kDefaultSuppressions[] = {{0, 1},   {2, 3},   {4, 5},   {6, 7},   {8, 9},   {10, 11}, {26, 27},
                                               {28, 29}, {30, 31}, {32, 33}, {34, 35}, {36, 37}, {38, 39}, {40, 41}};

// This table is all that separates bits 18 to 23 from 12 to 17, which have the same sources but
// are not listed. Game code choosing between the twins is choosing whether press detection
// applies.
constexpr tl_int16 kDefaultPresses[] = {4, 5, 6, 7, 8, 9, 10, 11, 18, 19, 20, 21, 22, 23, 24, 25, 42, 43};

// Bits 0 to 3 are here while their twins 4 to 7 are in the press table instead; bits 8 to 11 are
// in both.
constexpr PadRepeat kDefaultRepeats[] = {Repeat(0),  Repeat(1),  Repeat(2),  Repeat(3),  Repeat(8),  Repeat(9),
                                         Repeat(10), Repeat(11), Repeat(26), Repeat(27), Repeat(28), Repeat(29),
                                         Repeat(30), Repeat(31), Repeat(32), Repeat(33), Repeat(34), Repeat(35),
                                         Repeat(36), Repeat(37), Repeat(38), Repeat(39), Repeat(40), Repeat(41)};

// Bit lines use their first bit as key and analog lines use 512 plus their first analog, so bit 0
// (key 0) and analog 0 (key 512) don't collide.
constexpr BasePad::DebugLine kDefaultLines[] = {
    {0, u"ZARN_DPAD_L*> U:%d D:%d L:%d R:%d", BasePad::kBits, {0, 1, 2, 3}},
    {4, u"ZARN_DPAD_L*_TRIG> U:%d D:%d L:%d R:%d", BasePad::kBits, {4, 5, 6, 7}},
    {8, u"ZARN_DPAD_L*_TRIG> U:%d D:%d L:%d R:%d", BasePad::kBits, {8, 9, 10, 11}},
    {12, u"ZARN_DPAD_L*> 1:%d 2:%d 3:%d", BasePad::kBits, {12, 14, 16, 0}},
    {13, u"ZARN_DPAD_R*> 1:%d 2:%d 3:%d", BasePad::kBits, {13, 15, 17, 0}},
    {24, u"ZARN_DPAD_*> SEL:%d STR:%d", BasePad::kBits, {24, 25, 0, 0}},
    {26, u"ZARN_DPAD_LS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {26, 27, 28, 29}},
    {30, u"ZARN_DPAD_RS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {30, 31, 32, 33}},
    {34, u"ZARN_DPAD_LLS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {34, 35, 36, 37}},
    {38, u"ZARN_DPAD_LLSRS*> U:%d D:%d L:%d R:%d", BasePad::kBits, {38, 39, 40, 41}},
    {42, u"ZARN_DPAD_*> OK:%d NG:%d", BasePad::kBits, {42, 43, 0, 0}},
    {512, u"ZARN_APAD_L*> U:%+0.3f D:%+0.3f L:%+0.3f R:%+0.3f", BasePad::kAnalogs, {0, 1, 2, 3}},
    {516, u"ZARN_APAD_LS*> X:%+0.3f Y:%+0.3f", BasePad::kAnalogs, {4, 5, 0, 0}},
    {518, u"ZARN_APAD_RS*> X:%+0.3f Y:%+0.3f", BasePad::kAnalogs, {6, 7, 0, 0}},
    {520, u"ZARN_APAD_*> L1:%+0.3f R1:%+0.3f L2:%+0.3f R2:%+0.3f", BasePad::kAnalogs, {8, 9, 10, 11}},
};

}  // namespace

// The mappings go in through the profile, the other five tables through its traits. The lock
// object lives until the function returns, so those five are applied under a single hold.
void DefaultPad::BuildProfile(PadProf* profile, PadConfig* config) {
  AddPadMappings(profile, MakePadTable(kDefaultMappings), config);
  PadTraitsLock lock(profile);
  ApplyPhysicalModifiers(lock.traits(), MakePadTable(kDefaultPhysical));
  ApplyVirtualModifiers(lock.traits(), MakePadTable(kDefaultVirtual));
  ApplySuppressions(lock.traits(), MakePadTable(kDefaultSuppressions));
  ApplyPresses(lock.traits(), MakePadTable(kDefaultPresses));
  ApplyRepeats(lock.traits(), MakePadTable(kDefaultRepeats));
}

void DefaultPad::RegisterDebugMenu(DbgMenuNode* parent) {
  AddDebugPage(parent, u"Default", kDefaultLines, static_cast<tl_int32>(std::size(kDefaultLines)));
}

// Must use the table that RegisterDebugMenu used, or a registered key would find no line to print.
void DefaultPad::PrintDebug(DbgMenuDraw& draw, tl_int32 key) {
  PrintDebugLine(draw, key, kDefaultLines, static_cast<tl_int32>(std::size(kDefaultLines)));
}

}  // namespace NS_ZARN
