// The primitives of a FLVER model: one record per mesh with the mesh's material, flags,
// bone indices and nine ready-made draw records (three pass groups by three levels of
// detail), and the GPU buffers behind them, handed to the graphics thread in the model's
// vertex bank (ZarnFlverVertexBankEntity).
//
// Draw records 0, 1, 2 draw the ordinary face sets of level of detail 0, 1, 2; records
// 3, 4, 5 the same face sets for the second pass group; records 6, 7, 8 the face sets of
// the third group (flags bit 31). A record index that no mesh of the model fills takes
// the record it falls back on (1 from 0, 2 from 1, 3 from 0, 4 from 1, 5 from 2, 7 from 6,
// 8 from 7); 0 and 6 have none.
//
// What cannot be drawn is left out with a trace and the rest of the model is built: a
// face set asking for the device's unsupported index format (flags bit 30), a vertex
// buffer whose data word is not a data offset (flags bit 28) or that could not be made
// twice, a mesh with neither stream 0 nor streams 1 and 2. Their records stay -1. An
// index buffer of a supported format that cannot be made twice stops the program.
//
// Game thread: buffers are made on the draw environment's device and the bank travels in
// the frame's command stream. Without a live graphics system no buffers are made and no
// record draws.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Util/TLNonCopyable.h"

namespace TLHG {
class HGSystem;
}

namespace NS_ZARN {

class FlverImage;

// The source file that the index-buffer failure names, with its lines for the 16-byte
// and the 32-byte face-set layout.
inline constexpr char kMdlPrimSource[] = "..\\Source\\Model\\MdlPrim";
inline constexpr tl_int32 kMdlPrimPanicLineNarrow = 134;
inline constexpr tl_int32 kMdlPrimPanicLineWide = 199;

constexpr tl_uint32 kMdlPrimMaxBones = 38;
constexpr tl_uint32 kMdlPrimRecords = 9;

// Words 8 to 10 are the draw statistics' (always 0 here).
struct MdlDrawRecord {
  tl_int32 entry;  // bank entry (primitive x 9 + record), -1: draws nothing
  tl_int32 primitiveKind;
  tl_int32 cullKind;
  tl_int32 baseVertex;
  tl_int32 minIndex;
  tl_int32 maxIndex;
  tl_int32 firstIndex;
  tl_int32 indexCount;
  tl_int32 statistics[3];
};

enum : tl_uint8 {
  kMdlPrimDynamic = 0x01,
  kMdlPrimSplitStreams = 0x02,
  kMdlPrimSpecialIndices = 0x04,  // the last filled record's face set has flags bit 30
  kMdlPrimHintedStream = 0x08,    // a stream of the last filled record has flags bit 29
};

struct MdlPrimRecord {
  tl_int32 material;
  tl_uint8 flags;
  tl_uint8 boneCount;
  tl_int16 bones[kMdlPrimMaxBones];
  MdlDrawRecord records[kMdlPrimRecords];
};

class MdlPrim : public TLUT::TLNonCopyable {
 public:
  ~MdlPrim() override { Clear(); }

  // Over the draw environment's graphics system (none: no buffers).
  void Build(const FlverImage& image);
  void Build(const FlverImage& image, TLHG::HGSystem* system);
  // Frees the records and has the bank entity released through the command stream.
  void Clear();

  tl_uint32 count = 0;
  MdlPrimRecord* records = nullptr;
  tl_uint32 bankEntity = 0;
  // Bytes of buffer data made: at the first attempt with creation hints, at the second
  // attempt, and every other first attempt.
  tl_uint32 hintedBytes = 0;
  tl_uint32 retriedBytes = 0;
  tl_uint32 plainBytes = 0;
  tl_uint8 hasDynamic = 0;

 private:
  TLHG::HGSystem* system_ = nullptr;
};

}  // namespace NS_ZARN
