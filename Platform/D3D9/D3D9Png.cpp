// A surface as a PNG picture, for looking at what a failed pixel comparison saw.
#include <png.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9Local.h"

namespace {

// libpng reports a failure by a long jump back here: nothing with a destructor lives in this
// frame, and the row buffer belongs to the caller.
bool WritePngRows(png_structp png, png_infop info, std::FILE* file, d3d9mem::Surface* s,
                  png_byte* row) {
  // Errors in the libpng calls below land here and return false; the structs and the file stay
  // open for the caller to release.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  const D3DSURFACE_DESC& d = s->Desc();
  png_init_io(png, file);
  png_set_IHDR(png, info, d.Width, d.Height, 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  for (UINT y = 0; y < d.Height; ++y) {
    const unsigned char* p = s->At(0, static_cast<LONG>(y));
    for (UINT x = 0; x < d.Width; ++x) {
      // Direct3D keeps blue in the lowest byte and PNG wants red first: 0x80FF2010 lies in memory
      // as 10 20 FF 80 and leaves as FF 20 10 80.
      row[x * 4 + 0] = p[x * 4 + 2];
      row[x * 4 + 1] = p[x * 4 + 1];
      row[x * 4 + 2] = p[x * 4 + 0];
      // X8R8G8B8 gives its fourth byte no meaning, so the picture is made opaque.
      row[x * 4 + 3] = d.Format == D3DFMT_A8R8G8B8 ? p[x * 4 + 3] : 0xFF;
    }
    png_write_row(png, row);
  }
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

bool D3D9LocalWritePng(IDirect3DSurface9* surface, const char* path) {
  if (!surface || !path) return false;
  d3d9mem::Surface* s = static_cast<d3d9mem::Surface*>(surface);
  const D3DSURFACE_DESC& d = s->Desc();
  // Both formats take four bytes a pixel, the layout WritePngRows reads.
  if (d.Format != D3DFMT_A8R8G8B8 && d.Format != D3DFMT_X8R8G8B8) return false;
  s->SyncDevice();  // what the device drew, not the bytes last written by hand
  std::vector<png_byte> row(static_cast<size_t>(d.Width) * 4);
  std::FILE* file = std::fopen(path, "wb");
  if (!file) return false;
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  // A null info also covers a failed png struct, so the rows are written only when both exist.
  const bool ok = info && WritePngRows(png, info, file, s, row.data());
  png_destroy_write_struct(&png, info ? &info : nullptr);
  // The file is closed whatever the result, and a failed last flush counts as failure too.
  return std::fclose(file) == 0 && ok;
}

bool D3D9LocalEncodePng(const std::uint32_t* argb, UINT width, UINT height, bool alpha,
                        std::vector<unsigned char>* out) {
  if (!argb || !out || width == 0 || height == 0) return false;
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = width;
  png.height = height;
  png.format = alpha ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
  std::vector<png_byte> pixels;
  const UINT channels = alpha ? 4 : 3;
  pixels.reserve(static_cast<size_t>(width) * height * channels);
  for (size_t i = 0; i < static_cast<size_t>(width) * height; ++i) {
    // Lowest byte first gives blue, green, red, then alpha: 0x80FF2010 becomes 10 20 FF, and 80
    // only with four channels.
    for (UINT c = 0; c < channels; ++c) pixels.push_back(static_cast<png_byte>(argb[i] >> (8 * c)));
  }
  png_alloc_size_t size = 0;
  // Without a buffer libpng only reports the size needed; row stride 0 means tightly packed rows.
  if (!png_image_write_to_memory(&png, nullptr, &size, 0, pixels.data(), 0, nullptr)) return false;
  out->resize(size);
  if (!png_image_write_to_memory(&png, out->data(), &size, 0, pixels.data(), 0, nullptr)) return false;
  // The second call sets size to the bytes really written.
  out->resize(size);
  return true;
}
