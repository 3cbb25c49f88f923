// The instruction banks of the event files: a table of rows by bank and index that the
// instances dispatch to. An unknown bank, or an unknown row of a bank, does nothing.
// Each row reads its own argument record and does nothing when the arguments are
// shorter than that record. The banks register themselves; RegisterEmevdBank with null
// rows removes a bank (tests register banks of their own).
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace NS_ZARN {

class ZarnEmkEventIns;

typedef void (*EmevdInstructionFn)(ZarnEmkEventIns& instance, const tl_uint8* args, tl_uint32 size);

struct EmevdInstructionRow {
  tl_int32 index;
  EmevdInstructionFn fn;
  // The length of the row's argument record: shorter arguments run nothing (reported
  // once per bank and index).
  tl_uint32 minSize = 0;
};

void RegisterEmevdBank(tl_int32 bank, const EmevdInstructionRow* rows, tl_int32 count);
// Told after every row that ran (its arguments long enough), with the arguments it read:
// what the program's report keeps of the event files' actions. One listener; null removes.
typedef void (*EmevdRowListener)(const ZarnEmkEventIns& instance, tl_int32 bank, tl_int32 index,
                                 const tl_uint8* args, tl_uint32 size);
void SetEmevdRowListener(EmevdRowListener listener);

// Runs the row; false when the bank or row is unknown.
bool ExecuteEmevdInstruction(ZarnEmkEventIns& instance, tl_int32 bank, tl_int32 index, const tl_uint8* args,
                             tl_uint32 size);

// A flag id with the relative byte r applied: + the event id from r 1, + the slot from
// r 2; -1 (no flag) when the sum leaves the 32-bit range.
tl_int32 EmevdRelativeFlag(const ZarnEmkEventIns& instance, tl_int32 flag, tl_uint8 r);

// Little-endian argument reads (the caller has checked the size).
tl_int32 EmevdArgI32(const tl_uint8* args, tl_uint32 at);
tl_int8 EmevdArgI8(const tl_uint8* args, tl_uint32 at);
tl_float32 EmevdArgF32(const tl_uint8* args, tl_uint32 at);

}  // namespace NS_ZARN
