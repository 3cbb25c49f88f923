// Writer of TPF texture packs. Layout written here (little-endian): the 16-byte header
// ("TPF\0", the pack's byte size, the texture count, byte 12 as given (0 for a readable
// pack), two zero bytes, the flags byte), with pack-wide compression the 32-byte DCP
// record of deflate, then each texture's 20-byte record followed by its extra blocks,
// then the names (zero-terminated), then the payloads, each starting on 16 bytes.
// A pack-wide compressed payload is its decompressed size followed by one zlib-format
// stream; a texture with stream compression carries a DCX container of its image.
#pragma once

#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/TLTypes.h"

namespace GWTools {

struct TpfExtraBlock {
  tl_uint32 word = 0;
  std::vector<tl_uint8> bytes;
};

struct TpfTexture {
  std::string name;
  std::vector<tl_uint8> image;  // a file D3DX reads (DDS, PNG)
  tl_uint8 format = 1;          // pack format code; 1 keeps the image's own
  tl_uint8 type = 0;            // 0 2D, 1 cube, 2 volume
  tl_int8 mips = -3;            // handed to D3DX; -3 keeps the file's levels
  bool streamCompressed = false;
  std::vector<TpfExtraBlock> extras;
};

struct TpfOptions {
  bool packCompressed = false;
  tl_uint32 level = 9;
  tl_uint8 byte12 = 0;
};

// The whole pack in memory; false with a reason when the options are refused or a
// compression failed.
bool WriteTexturePack(const TpfOptions& options, const std::vector<TpfTexture>& textures,
                      std::vector<tl_uint8>* out, std::string* error);

// Writes the pack beside the path and renames it into place only when complete.
bool WriteTexturePackFile(const TpfOptions& options, const std::vector<TpfTexture>& textures,
                          const std::string& path, std::string* error);

// tpfwrite [--pack-deflate] [--stream] [--format N] [--cube] [--mips N] <output> <image>...
// Names are the images' file names. Returns the exit status; messages go to standard error.
int RunTpfWrite(int argc, const char* const* argv);

}  // namespace GWTools
