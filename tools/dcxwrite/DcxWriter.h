// Writer of compressed containers over the engine's compression streams:
//   DCX "DFLT"        one zlib-format stream;
//   DCX "DFLT" table  raw-deflated blocks with a "ZldT" seek table;
//   DCX "EDGE"        aligned raw-deflated blocks with an "EgdT" seek table;
//   bare DCP          "DFLT" data behind a DCP and a DCS record.
//
// DCX layout written here (numbers big-endian): "DCX\0", format 0x10000, the offsets of
// the DCS record (24), of the DCP record (36), of the DCA record (68) and of the data;
// then the DCS, DCP and DCA records, zeros up to the data's alignment, the data.
// Bare DCP: the DCP record, the DCS record, zeros up to the alignment, the data, zeros
// up to the alignment.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace GWTools {

enum class ContainerKind { kDeflate, kDeflateTable, kEdge, kBareDcp };

struct ContainerOptions {
  ContainerKind kind = ContainerKind::kDeflate;
  tl_uint32 level = 9;
  tl_uint32 blockSize = 65536;  // table kinds only
  tl_uint32 alignment = 0;      // 0: 16 for "EDGE", else 1
};

// The kind named on the command line: "dflt", "dflt-table", "edge" or "dcp".
bool ParseContainerKind(const std::string& name, ContainerKind* kind);

// The whole container in memory; false with a reason when the options are refused or
// the compression failed.
bool WriteContainer(const ContainerOptions& options, const void* data, size_t size, std::vector<tl_uint8>* out,
                    std::string* error);

// Reads the input file and writes the container beside the output path, renaming it
// into place only when complete: a failure leaves no output file.
bool WriteContainerFile(const ContainerOptions& options, const std::string& input, const std::string& output,
                        std::string* error);

// The command line: dcxwrite [--kind K] [--level N] [--block-size N] [--alignment N]
// <input> <output>. Returns the exit status; messages go to standard error.
int RunDcxWrite(int argc, const char* const* argv);

}  // namespace GWTools
