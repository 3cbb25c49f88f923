/*
 * Keeps a map from bank number to instruction rows and runs the row that an event instance asks
 * for. The first register or execute call fills the map with the tables below, then with the rows
 * of the other row sources. ExecuteEmevdInstruction finds the row, checks the argument length once
 * for it, calls it and then tells the listener. Rows act on the instance in two ways: they file a
 * test into a condition group, where group 0 is the main one, or they decide at once and set the
 * step or end the event.
 */
#include "Source/Event/EmevdInstructions.h"

#include <cstring>
#include <iterator>
#include <limits>
#include <map>
#include <set>
#include <vector>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Event/EmevdActionRows.h"
#include "Source/Event/EmevdConditionBanks.h"
#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/EventSessionLinks.h"
#include "Source/Event/ZarnEventIns.h"

namespace NS_ZARN {

namespace {

// A static inside the function is built at its first use, so a bank can be registered from another
// file's static initializer whatever the initialization order.
std::map<tl_int32, std::vector<EmevdInstructionRow>>& Banks() {
  static std::map<tl_int32, std::vector<EmevdInstructionRow>> banks;
  return banks;
}

// ---- bank 2000, system: 0 starts another event of the same file

void InitializeEvent(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32 size) {
  if (!ins.GetList()) return;
  const tl_int32 slot = EmevdArgI32(args, 0);
  const tl_int32 eventId = EmevdArgI32(args, 4);
  // Bytes from 8 on are the new event's own parameters: 20 argument bytes pass on 12, and exactly
  // 8 pass null with length 0.
  ins.GetList()->CreateInstanceById(ins.GetData(), static_cast<tl_uint32>(eventId), false, slot,
                                    size > 8 ? args + 8 : nullptr, size > 8 ? size - 8 : 0, ins.GetMapId());
}

// ---- bank 3, flags: 0 files the event flag test (mode 0 off, 1 on, 2 a change)

void IfEventFlag(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  const tl_int32 group = EmevdArgI8(args, 0);
  const tl_uint8 mode = args[1];
  const tl_int32 flag = EmevdRelativeFlag(ins, EmevdArgI32(args, 4), args[2]);
  // A mode above 2 leaves this null, and then no test is filed in the group.
  EcTestEventFlagState* test = nullptr;
  if (mode <= 1) {
    test = new EcTestEventFlagState(flag, mode);
  } else if (mode == 2) {
    test = EcTestEventFlagState::WaitForChange(flag);
  }
  if (test) ins.AddTestedCondition(group, test);
}

// ---- bank 0, group logic: 0 files another group's state, 1 a comparison made now

void IfConditionGroup(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  ins.AddTestedCondition(EmevdArgI8(args, 0), new EcTestConditionGroupConditionState(EmevdArgI8(args, 2), args[1]));
}

// The comparison is made once, when the row runs, and its result is filed as a constant, so the
// group does not compare again later. A code above 5 files nothing.
void IfCompare(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  const tl_uint8 code = args[1];
  if (code > 5) return;
  ins.AddTestedCondition(EmevdArgI8(args, 0), new EcTestConstant(EventCompare(code, EmevdArgI32(args, 4),
                                                                              EmevdArgI32(args, 8))));
}

// ---- bank 1000, control flow: waits on a group, skips and ends

void Skip(ZarnEmkEventIns& ins, tl_uint8 n) { ins.SetStep(static_cast<tl_int32>(n) + 1); }
void EndOrRestart(ZarnEmkEventIns& ins, tl_uint8 kind) { ins.End(kind != 0); }
// Only a state above 0 counts as satisfied; zero and negative states both count as 0. The wanted
// value in args[1] is compared exactly, so a value other than 0 or 1 never matches and the row
// does nothing.
bool GroupState(ZarnEmkEventIns& ins, const tl_uint8* args) {
  const bool satisfied = GetGroupState(ins.GetConditions(), EmevdArgI8(args, 2)) > 0;
  return (satisfied ? 1 : 0) == args[1];
}
// The counterpart of GroupState that asks for the group's latched result instead of its state now.
bool Latched(ZarnEmkEventIns& ins, const tl_uint8* args) {
  return (IsLatched(ins, EmevdArgI8(args, 2)) ? 1 : 0) == args[1];
}
// The return value says whether the code is known, and holds carries the result. Callers need both
// to be true, so an unknown code neither skips nor ends.
bool Compared(const tl_uint8* args, bool* holds) {
  if (args[1] > 5) return false;
  *holds = EventCompare(args[1], EmevdArgI32(args, 4), EmevdArgI32(args, 8));
  return true;
}

// The wait is itself a test in the main group on another group's state. The wanted state comes
// first here and the group second, the reverse of the group-first order in IfConditionGroup.
void WaitForGroup(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  ins.AddTestedCondition(0, new EcTestConditionGroupConditionState(EmevdArgI8(args, 1), args[0]));
}
// In the skip and end rows byte 0 is the skip count or end kind, and the condition's own arguments
// start at byte 1.
void SkipOnGroup(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (GroupState(ins, args)) Skip(ins, args[0]);
}
void EndOnGroup(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (GroupState(ins, args)) EndOrRestart(ins, args[0]);
}
void SkipAlways(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) { Skip(ins, args[0]); }
void EndAlways(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) { EndOrRestart(ins, args[0]); }
void SkipOnCompare(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  bool holds = false;
  if (Compared(args, &holds) && holds) Skip(ins, args[0]);
}
void EndOnCompare(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  bool holds = false;
  if (Compared(args, &holds) && holds) EndOrRestart(ins, args[0]);
}
void SkipOnLatched(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (Latched(ins, args)) Skip(ins, args[0]);
}
void EndOnLatched(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (Latched(ins, args)) EndOrRestart(ins, args[0]);
}

// ---- bank 1, time: timers in a group

void IfElapsedSeconds(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  // The group takes byte 0 and the time starts at byte 4; the waits of bank 1001 have no group
  // byte and read their time at 0.
  ins.AddTestedCondition(EmevdArgI8(args, 0), new EcTestPassTime(EmevdArgF32(args, 4)));
}
void IfElapsedFrames(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  ins.AddTestedCondition(EmevdArgI8(args, 0), EcTestPassTime::FromFrames(EmevdArgI32(args, 4)));
}

// ---- bank 1001, timed waits in the main group

void WaitSeconds(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  ins.AddTestedCondition(0, new EcTestPassTime(EmevdArgF32(args, 0)));
}
void WaitFrames(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  ins.AddTestedCondition(0, EcTestPassTime::FromFrames(EmevdArgI32(args, 0)));
}

// ---- bank 3, 1: a range of flags in a group

void IfEventFlagRange(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  const tl_uint8 mode = args[1];
  if (mode > 3) return;
  // Both ends are shifted by the same relative byte, so the range keeps its length: 100 to 109
  // with r = 2, event 5000 and slot 3 becomes 5103 to 5112.
  const tl_int32 first = EmevdRelativeFlag(ins, EmevdArgI32(args, 4), args[2]);
  const tl_int32 last = EmevdRelativeFlag(ins, EmevdArgI32(args, 8), args[2]);
  ins.AddTestedCondition(EmevdArgI8(args, 0), new EcTestMultiEventFlagState(first, last, mode));
}

// ---- bank 1003, flag flow: waits, skips and ends on flags

void WaitForFlag(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  const tl_uint8 mode = args[0];
  // The relative byte is args[1] here, because this row has no group or skip byte before its mode;
  // the other flag rows keep it in args[2].
  const tl_int32 flag = EmevdRelativeFlag(ins, EmevdArgI32(args, 4), args[1]);
  if (mode <= 1) {
    ins.AddTestedCondition(0, new EcTestEventFlagState(flag, mode));
  } else if (mode == 2) {
    ins.AddTestedCondition(0, EcTestEventFlagState::WaitForChange(flag));
  }
}
// Reads the flag at once and files no test, so the skip or end is decided in the same step.
bool FlagEquals(ZarnEmkEventIns& ins, const tl_uint8* args) {
  return EcTestEventFlagState::EvaluateOnce(EmevdRelativeFlag(ins, EmevdArgI32(args, 4), args[2]), args[1], &ins);
}
bool FlagRangeHolds(ZarnEmkEventIns& ins, const tl_uint8* args) {
  return EcTestMultiEventFlagState::EvaluateOnce(args[1], EmevdRelativeFlag(ins, EmevdArgI32(args, 4), args[2]),
                                                 EmevdRelativeFlag(ins, EmevdArgI32(args, 8), args[2]), &ins);
}
void SkipOnFlag(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (FlagEquals(ins, args)) Skip(ins, args[0]);
}
void EndOnFlag(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (FlagEquals(ins, args)) EndOrRestart(ins, args[0]);
}
void SkipOnFlagRange(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (FlagRangeHolds(ins, args)) Skip(ins, args[0]);
}
void EndOnFlagRange(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  if (FlagRangeHolds(ins, args)) EndOrRestart(ins, args[0]);
}

const EmevdInstructionRow kBank1[] = {{0, &IfElapsedSeconds, 8}, {1, &IfElapsedFrames, 8}};
const EmevdInstructionRow kBank1001[] = {{0, &WaitSeconds, 4}, {1, &WaitFrames, 4}};
const EmevdInstructionRow kBank1003[] = {{0, &WaitForFlag, 8},      {1, &SkipOnFlag, 8}, {2, &EndOnFlag, 8},
                                         {3, &SkipOnFlagRange, 12}, {4, &EndOnFlagRange, 12}};
// 1000[9]: in a session of two or more the host hands the wait over (type 2: the entity
// for 10000, the next instruction's index, the latched mask); the others wait (without
// sending) on a timer that the host's message ends earlier. Alone, nothing.
void HandOverWait(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32) {
  EventSessionLinks& session = EventSessionLinks::Get();
  // With one member or none there is nobody to hand the wait to, so neither a packet nor a timer
  // is made.
  if (session.GetMemberCount() <= 1) return;
  if (session.GetSessionState() == 3) {
    tl_uint8 packet[EmkEventInsList::kSyncPacketBytes];
    const tl_uint32 size =
        BuildEventSyncPacket(packet, 2, ins.GetEventId(), ins.GetSlot(), ins.GetSerial(), ins.GetEntityIdProxy().id,
                             ins.GetProgramCounter() + 1, ins.GetLatchedMask());
    session.SendPacketToAll(EventSessionLinks::kEventSyncPacket, packet, size);
    // The host returns before the timer is filed, so this row does not make it wait.
    return;
  }
  ins.SetSendSuppressed(true);
  ins.AddTestedCondition(0, new EcTestPassTime(EmevdArgF32(args, 0)));
}

// The last number in a row is its furthest required byte plus one: IfConditionGroup reads args[2],
// hence 3, and IfCompare reads four bytes at 8, hence 12. The argument readers check no bounds, so
// a row that starts reading further needs a larger number here.
const EmevdInstructionRow kBank0[] = {{0, &IfConditionGroup, 3}, {1, &IfCompare, 12}};
const EmevdInstructionRow kBank1000[] = {{0, &WaitForGroup, 2}, {1, &SkipOnGroup, 3},  {2, &EndOnGroup, 3},
                                         {3, &SkipAlways, 1},   {4, &EndAlways, 1},    {5, &SkipOnCompare, 12},
                                         {6, &EndOnCompare, 12}, {7, &SkipOnLatched, 3}, {8, &EndOnLatched, 3},
                                         {9, &HandOverWait, 4}};
// The 8 covers only slot and event id; the parameters after them are optional.
const EmevdInstructionRow kBank2000[] = {{0, &InitializeEvent, 8}};
const EmevdInstructionRow kBank3[] = {{0, &IfEventFlag, 8}, {1, &IfEventFlagRange, 12}};

// Each (bank, index) whose arguments were too short is reported once.
void ReportShort(tl_int32 bank, tl_int32 index, tl_uint32 size, tl_uint32 needed) {
  static std::set<std::pair<tl_int32, tl_int32>> reported;
  // The insert succeeds only the first time for a pair, which keeps an event that repeats a short
  // instruction from flooding the trace.
  if (!reported.insert({bank, index}).second) return;
  TLTrace("event instruction %d[%d]: %u argument bytes where its record takes %u; it does nothing", bank, index, size,
          needed);
}

struct BuiltInBanks {
  // Writes through Banks() directly. Calling RegisterEmevdBank from here would enter
  // EnsureBuiltIns again while its static is still being constructed.
  BuiltInBanks() {
    Banks()[0] = std::vector<EmevdInstructionRow>(std::begin(kBank0), std::end(kBank0));
    Banks()[1] = std::vector<EmevdInstructionRow>(std::begin(kBank1), std::end(kBank1));
    Banks()[1001] = std::vector<EmevdInstructionRow>(std::begin(kBank1001), std::end(kBank1001));
    Banks()[1003] = std::vector<EmevdInstructionRow>(std::begin(kBank1003), std::end(kBank1003));
    Banks()[1000] = std::vector<EmevdInstructionRow>(std::begin(kBank1000), std::end(kBank1000));
    Banks()[2000] = std::vector<EmevdInstructionRow>(std::begin(kBank2000), std::end(kBank2000));
    Banks()[3] = std::vector<EmevdInstructionRow>(std::begin(kBank3), std::end(kBank3));
    // The assignments above must come first, since they would replace appended rows. Appended rows
    // land behind the built-in ones, and the search takes the first match, so a built-in row wins
    // if both use the same index.
    for (tl_int32 bank : {1, 3, 4, 5, 11, 1001, 1003, 1005}) AppendConditionRows(bank, Banks()[bank]);
    for (tl_int32 bank : {2000, 2002, 2003}) AppendSystemRows(bank, Banks()[bank]);
    AppendChrRows(2004, Banks()[2004]);
    for (tl_int32 bank = 2005; bank <= 2012; ++bank) AppendObjectRows(bank, Banks()[bank]);
  }
};

void EnsureBuiltIns() { static BuiltInBanks once; }

EmevdRowListener g_rowListener = nullptr;

}  // namespace

void RegisterEmevdBank(tl_int32 bank, const EmevdInstructionRow* rows, tl_int32 count) {
  // The built-in banks must exist before the change; otherwise the first execute call would build
  // them afterwards and overwrite or restore this bank.
  EnsureBuiltIns();
  if (!rows || count <= 0) {
    Banks().erase(bank);
    return;
  }
  // The new rows replace the whole bank and are copied, so the caller's array need not outlive the
  // call.
  Banks()[bank] = std::vector<EmevdInstructionRow>(rows, rows + count);
}

void SetEmevdRowListener(EmevdRowListener listener) { g_rowListener = listener; }

bool ExecuteEmevdInstruction(ZarnEmkEventIns& instance, tl_int32 bank, tl_int32 index, const tl_uint8* args,
                             tl_uint32 size) {
  EnsureBuiltIns();
  const auto it = Banks().find(bank);
  if (it == Banks().end()) return false;
  for (const EmevdInstructionRow& row : it->second) {
    if (row.index != index) continue;
    // A row with a minimum of 0 may run without arguments; it and the listener then get this
    // one-byte array with length 0 rather than a null pointer.
    static const tl_uint8 kNone[1] = {0};
    const tl_uint32 have = args ? size : 0;
    if (have < row.minSize) {
      ReportShort(bank, index, have, row.minSize);
      // Short arguments still answer true, because the row is known; false is kept for an unknown
      // bank or index. The listener is not told.
      return true;
    }
    row.fn(instance, args ? args : kNone, have);
    if (g_rowListener) g_rowListener(instance, bank, index, args ? args : kNone, have);
    return true;
  }
  return false;
}

tl_int32 EmevdRelativeFlag(const ZarnEmkEventIns& instance, tl_int32 flag, tl_uint8 r) {
  // The sum is made in 64 bits so that leaving the 32-bit range can be seen: flag 2147483647 with
  // r = 1 and event 1 gives -1 instead of wrapping.
  tl_int64 id = flag;
  if (r >= 1) id += instance.GetEventId();
  if (r >= 2) id += instance.GetSlot();
  if (id < std::numeric_limits<tl_int32>::min() || id > std::numeric_limits<tl_int32>::max()) return -1;
  return static_cast<tl_int32>(id);
}

tl_int32 EmevdArgI32(const tl_uint8* args, tl_uint32 at) {
  // Reading byte by byte works at any alignment, and widening to unsigned first keeps the shift by
  // 24 out of the sign bit. Bytes 01 02 00 00 give 513.
  return static_cast<tl_int32>(static_cast<tl_uint32>(args[at]) | static_cast<tl_uint32>(args[at + 1]) << 8 |
                               static_cast<tl_uint32>(args[at + 2]) << 16 | static_cast<tl_uint32>(args[at + 3]) << 24);
}

// The sign is kept, so byte 0xFF is group -1 and not 255.
tl_int8 EmevdArgI8(const tl_uint8* args, tl_uint32 at) { return static_cast<tl_int8>(args[at]); }

tl_float32 EmevdArgF32(const tl_uint8* args, tl_uint32 at) {
  const tl_uint32 bits = static_cast<tl_uint32>(EmevdArgI32(args, at));
  tl_float32 value;
  // Copying the bits reinterprets them without a numeric conversion: bytes 00 00 80 3F give 1.0.
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

}  // namespace NS_ZARN
