// Container interpreters: before a compressed container is read, its interpreter
// turns the first 44 bytes into the range to read and the size of the buffer to fill.
// The one interpreter reads DCX and bare DCP headers; the default factory makes it for
// every request kind with bit 7 set except 0xFF.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLResourceRequest;

// Filled by an interpreter, read by the transfer task (which zeroes it before each call).
struct TLResourceReadPlan {
  tl_int64 begin = 0;
  tl_int64 end = 0;  // -1: the end of the file
  tl_uint32 repeatCount = 0;
  tl_uint32 outputSize = 0;  // 0: end minus begin
  tl_uint8 headerPass = 0;   // bit 0: the range is the header only, InspectHeader follows
};

enum : tl_uint32 { kTLResourceHeaderSize = 44 };

class TLResourceInterpreter {
 public:
  virtual ~TLResourceInterpreter() {}
  virtual bool PlanHeaderRead(TLResourceReadPlan* plan, const TLResourceRequest& request) = 0;
  // header: kTLResourceHeaderSize bytes.
  virtual bool InspectHeader(TLResourceReadPlan* plan, const TLResourceRequest& request, const tl_uint8* header) = 0;
};

class TLInterpreterFactory {
 public:
  virtual ~TLInterpreterFactory() {}
  virtual TLResourceInterpreter* CreateInterpreter(tl_uint8 kind) = 0;
};

namespace TLRSD {

class DCXFileInterpreter : public TLResourceInterpreter {
 public:
  bool PlanHeaderRead(TLResourceReadPlan* plan, const TLResourceRequest& request) override;
  // The end is computed in 64 bits; a plan whose end would pass the signed 64-bit
  // range is refused.
  bool InspectHeader(TLResourceReadPlan* plan, const TLResourceRequest& request, const tl_uint8* header) override;

  // Before the output buffer of a container is allocated: whether the container that the
  // 44 header bytes begin can be whole in the `present` bytes from the header on, and
  // whether the uncompressed size it promises is one its compressed bytes can give (the
  // inflation limit of deflate) and below kMaxOutputSize. A DCX container needs its
  // records (76 bytes at least) and its compressed size; a bare DCP container the extent
  // its header gives, which must reach past the 44 header bytes. False for anything else.
  static bool FitsBytesPresent(const tl_uint8* header, tl_uint64 present);

  enum : tl_uint32 {
    kDcxRecordsMinimum = 76,   // DCX, DCS, DCP and DCA records before the data
    kInflateRatio = 1032,      // most bytes deflate can give per compressed byte
    kMaxOutputSize = 0x40000000u,
  };
};

}  // namespace TLRSD

// Makes DCX interpreters from the resource manager's back allocator.
class DefaultInterpreterFactory : public TLInterpreterFactory {
 public:
  TLResourceInterpreter* CreateInterpreter(tl_uint8 kind) override;
};
