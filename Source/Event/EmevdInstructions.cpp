#include "Source/Event/EmevdInstructions.h"

#include <iterator>
#include <map>
#include <vector>

#include "Source/Event/EmkEventInsList.h"
#include "Source/Event/ZarnEventIns.h"

namespace NS_ZARN {

namespace {

std::map<tl_int32, std::vector<EmevdInstructionRow>>& Banks() {
  static std::map<tl_int32, std::vector<EmevdInstructionRow>> banks;
  return banks;
}

// ---- bank 2000, system: 0 starts another event of the same file

void InitializeEvent(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32 size) {
  if (size < 8 || !ins.GetList()) return;
  const tl_int32 slot = EmevdArgI32(args, 0);
  const tl_int32 eventId = EmevdArgI32(args, 4);
  ins.GetList()->CreateInstanceById(ins.GetData(), static_cast<tl_uint32>(eventId), false, slot,
                                    size > 8 ? args + 8 : nullptr, size > 8 ? size - 8 : 0, ins.GetMapId());
}

// ---- bank 3, flags: 0 files the event flag test (mode 0 off, 1 on, 2 a change)

void IfEventFlag(ZarnEmkEventIns& ins, const tl_uint8* args, tl_uint32 size) {
  if (size < 8) return;
  const tl_int32 group = EmevdArgI8(args, 0);
  const tl_uint8 mode = args[1];
  const tl_int32 flag = EmevdArgI32(args, 4);
  EcTestEventFlagState* test = nullptr;
  if (mode <= 1) {
    test = new EcTestEventFlagState(flag, mode);
  } else if (mode == 2) {
    test = EcTestEventFlagState::WaitForChange(flag);
  }
  if (test) ins.AddTestedCondition(group, test);
}

const EmevdInstructionRow kBank2000[] = {{0, &InitializeEvent}};
const EmevdInstructionRow kBank3[] = {{0, &IfEventFlag}};

struct BuiltInBanks {
  BuiltInBanks() {
    Banks()[2000] = std::vector<EmevdInstructionRow>(std::begin(kBank2000), std::end(kBank2000));
    Banks()[3] = std::vector<EmevdInstructionRow>(std::begin(kBank3), std::end(kBank3));
  }
};

void EnsureBuiltIns() { static BuiltInBanks once; }

}  // namespace

void RegisterEmevdBank(tl_int32 bank, const EmevdInstructionRow* rows, tl_int32 count) {
  EnsureBuiltIns();
  if (!rows || count <= 0) {
    Banks().erase(bank);
    return;
  }
  Banks()[bank] = std::vector<EmevdInstructionRow>(rows, rows + count);
}

bool ExecuteEmevdInstruction(ZarnEmkEventIns& instance, tl_int32 bank, tl_int32 index, const tl_uint8* args,
                             tl_uint32 size) {
  EnsureBuiltIns();
  const auto it = Banks().find(bank);
  if (it == Banks().end()) return false;
  for (const EmevdInstructionRow& row : it->second) {
    if (row.index != index) continue;
    static const tl_uint8 kNone[1] = {0};
    row.fn(instance, args ? args : kNone, args ? size : 0);
    return true;
  }
  return false;
}

tl_int32 EmevdArgI32(const tl_uint8* args, tl_uint32 at) {
  return static_cast<tl_int32>(static_cast<tl_uint32>(args[at]) | static_cast<tl_uint32>(args[at + 1]) << 8 |
                               static_cast<tl_uint32>(args[at + 2]) << 16 | static_cast<tl_uint32>(args[at + 3]) << 24);
}

tl_int8 EmevdArgI8(const tl_uint8* args, tl_uint32 at) { return static_cast<tl_int8>(args[at]); }

}  // namespace NS_ZARN
