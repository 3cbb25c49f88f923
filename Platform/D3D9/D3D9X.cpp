// The D3DX helpers: the shader compiler over MojoShader's HLSL compiler and assembler,
// and the texture loaders over the image readers.
#include <mojoshader.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9.h"
#include "Platform/D3D9/D3D9Image.h"

namespace {

// The count starts at one, so whoever receives a new buffer owns it and gives it back with
// Release. The destructor is private, which keeps a buffer off the stack and leaves Release as the
// way it ends.
class Buffer final : public ID3DXBuffer {
 public:
  explicit Buffer(std::vector<unsigned char> bytes) : bytes_(std::move(bytes)) {}
  ULONG AddRef() override { return ++references_; }
  ULONG Release() override {
    // The new count is held in a local because the object may be gone by the time it is returned.
    const ULONG left = --references_;
    if (left == 0) delete this;
    return left;
  }
  // An empty buffer gives null together with a size of 0, so a caller must look at the size before
  // reading.
  void* GetBufferPointer() override { return bytes_.empty() ? nullptr : bytes_.data(); }
  DWORD GetBufferSize() override { return static_cast<DWORD>(bytes_.size()); }

 private:
  ~Buffer() = default;
  std::vector<unsigned char> bytes_;
  std::atomic<ULONG> references_{1};
};

ID3DXBuffer* MakeBuffer(const void* bytes, size_t size) {
  const unsigned char* p = static_cast<const unsigned char*>(bytes);
  return new Buffer(std::vector<unsigned char>(p, p + size));
}

struct Profile {
  const char* name;
  DWORD version;
};
constexpr Profile kProfiles[] = {
    {"vs_1_1", D3DVS_VERSION(1, 1)}, {"vs_2_0", D3DVS_VERSION(2, 0)},  {"vs_2_a", D3DVS_VERSION(2, 1)},
    {"vs_2_sw", D3DVS_VERSION(2, 0xFF)}, {"vs_3_0", D3DVS_VERSION(3, 0)}, {"ps_1_1", D3DPS_VERSION(1, 1)},
    {"ps_1_2", D3DPS_VERSION(1, 2)}, {"ps_1_3", D3DPS_VERSION(1, 3)},  {"ps_1_4", D3DPS_VERSION(1, 4)},
    {"ps_2_0", D3DPS_VERSION(2, 0)}, {"ps_2_a", D3DPS_VERSION(2, 1)},  {"ps_2_sw", D3DPS_VERSION(2, 0xFF)},
    {"ps_3_0", D3DPS_VERSION(3, 0)},
};

HRESULT Fail(ID3DXBuffer** errors, const std::string& text) {
  // The size takes in the terminating zero, so the text can be read as a C string. A caller that
  // passes no errors pointer gets the same result code without the text.
  if (errors) *errors = MakeBuffer(text.c_str(), text.size() + 1);
  return D3DXERR_INVALIDDATA;
}

// The image of a file, in the format and with the levels asked for.
HRESULT LoadImage(const void* data, UINT size, UINT width, UINT height, UINT levels, D3DFORMAT format,
                  d3d9img::Image* image) {
  const HRESULT hr = d3d9img::ReadImage(data, size, image);
  if (hr < 0) return hr;
  // Images are not resized here. A size passes when it is 0, one of the two default values or the
  // file's own: a 256 wide file asked for at 128 ends in D3DERR_NOTAVAILABLE.
  auto keeps = [](UINT asked, UINT file) {
    return asked == 0 || asked == D3DX_DEFAULT || asked == D3DX_DEFAULT_NONPOW2 || asked == file;
  };
  if (!keeps(width, image->width) || !keeps(height, image->height)) return D3DERR_NOTAVAILABLE;
  // The conversion comes before the levels are made, so MakeLevels works on the pixels in their
  // final format.
  if (format != D3DFMT_UNKNOWN && !d3d9img::ConvertTo(image, format)) return D3DERR_NOTAVAILABLE;
  // D3DX_FROM_FILE keeps the file's own count. D3DX_DEFAULT becomes 0, which asks MakeLevels for
  // the full chain down to 1x1, and any other number is passed on as it is.
  const UINT wanted = levels == D3DX_FROM_FILE ? image->levels : levels == D3DX_DEFAULT ? 0 : levels;
  if (!d3d9img::MakeLevels(image, wanted)) return D3DERR_NOTAVAILABLE;
  return S_OK;
}

void CopyLevel(const std::vector<unsigned char>& bytes, D3DLOCKED_RECT& locked) {
  // The whole level goes in one copy, so the locked rows must be packed as the image's rows are,
  // with no padding between them.
  std::memcpy(locked.pBits, bytes.data(), bytes.size());
}

}  // namespace

HRESULT D3DXCompileShader(const char* source, UINT length, const D3DXMACRO*, ID3DXInclude*, const char* function,
                          const char* profile, DWORD, ID3DXBuffer** shader, ID3DXBuffer** errors,
                          ID3DXConstantTable** constants) {
  // The outputs are nulled before any check, so a caller that ignores the result finds null and
  // not an old pointer on every early return.
  if (shader) *shader = nullptr;
  if (errors) *errors = nullptr;
  if (constants) *constants = nullptr;
  if (!shader) return D3DERR_INVALIDCALL;
  if (!source) return Fail(errors, "error: no source text");
  if (!function || !*function) return Fail(errors, "error: no entry point");
  if (!profile || !*profile) return Fail(errors, "error: no profile");
  const Profile* known = nullptr;
  // The name must match exactly, case included: "PS_2_0" is an unknown profile.
  for (const Profile& p : kProfiles) {
    if (std::strcmp(p.name, profile) == 0) known = &p;
  }
  if (!known) return Fail(errors, std::string("error: unknown profile ") + profile);
  // The compiler's source profiles: the 2_a and 2_sw models compile as 2_0.
  std::string sourceProfile = std::string("hlsl_") + profile;
  // For example "hlsl_ps_2_a" is cut at its last underscore to "hlsl_ps_2" and becomes
  // "hlsl_ps_2_0"; "hlsl_vs_2_sw" becomes "hlsl_vs_2_0". Names such as "hlsl_ps_3_0" pass
  // unchanged.
  if (sourceProfile.size() > 4 && (sourceProfile.compare(sourceProfile.size() - 2, 2, "_a") == 0 ||
                                   sourceProfile.compare(sourceProfile.size() - 3, 3, "_sw") == 0)) {
    sourceProfile = sourceProfile.substr(0, sourceProfile.rfind('_')) + "_0";
  }
  // Code is made in two steps: the HLSL source becomes assembly text here, and MOJOSHADER_assemble
  // below turns that text into byte code.
  const MOJOSHADER_compileData* c = MOJOSHADER_compile(sourceProfile.c_str(), "shader", source, length, nullptr, 0,
                                                       nullptr, nullptr, nullptr, nullptr, nullptr);
  std::string text;
  for (int i = 0; i < c->error_count; ++i) {
    // An error at position 12 reads "shader(12): error: ..." on a line of its own, so several
    // errors arrive in one text.
    text += "shader(" + std::to_string(c->errors[i].error_position) + "): error: " +
            (c->errors[i].error ? c->errors[i].error : "?") + "\n";
  }
  std::string assembly;
  // The assembly is copied out because the compiler's result owns it and is freed on the next
  // line.
  if (c->error_count == 0 && c->output && c->output_len > 0) assembly.assign(c->output, c->output_len);
  MOJOSHADER_freeCompileData(c);
  if (!text.empty()) return Fail(errors, text);
  // A compile with neither errors nor output still fails, so success never comes with an empty
  // shader.
  if (assembly.empty()) {
    return Fail(errors, std::string("error: ") + profile + ": the HLSL compiler checks the source but makes no code");
  }
  const MOJOSHADER_parseData* a = MOJOSHADER_assemble("shader", assembly.c_str(), static_cast<unsigned>(assembly.size()),
                                                      nullptr, 0, nullptr, 0, nullptr, 0, nullptr, nullptr, nullptr,
                                                      nullptr, nullptr);
  HRESULT hr;
  // Eight bytes are two tokens, the version and the end, and nothing shorter is a program.
  if (a->error_count > 0 || !a->output || a->output_len < 8) {
    hr = Fail(errors, std::string("error: the compiler's assembly does not assemble: ") +
                          (a->error_count > 0 && a->errors[0].error ? a->errors[0].error : "no program"));
  } else {
    *shader = MakeBuffer(a->output, static_cast<size_t>(a->output_len));
    // Success gives a one-byte buffer holding just the terminating zero, so a caller can print the
    // errors without testing for null.
    if (errors) *errors = MakeBuffer("", 1);
    hr = S_OK;
  }
  // Freed on both paths, after the byte code or the error text has been copied into a buffer.
  MOJOSHADER_freeParseData(a);
  return hr;
}

HRESULT D3DXCreateTextureFromFileInMemory(IDirect3DDevice9* device, const void* data, UINT size,
                                          IDirect3DTexture9** out) {
  // The defaults stand for the file's own size and format, a full mip chain and the managed pool.
  return D3DXCreateTextureFromFileInMemoryEx(device, data, size, D3DX_DEFAULT, D3DX_DEFAULT, D3DX_DEFAULT, 0,
                                             D3DFMT_UNKNOWN, D3DPOOL_MANAGED, D3DX_DEFAULT, D3DX_DEFAULT, 0, nullptr,
                                             nullptr, out);
}

HRESULT D3DXCreateTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT width,
                                            UINT height, UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool,
                                            DWORD, DWORD, DWORD, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                            IDirect3DTexture9** out) {
  if (out) *out = nullptr;
  if (!device || !data || size == 0 || !out) return D3DERR_INVALIDCALL;
  d3d9img::Image image;
  HRESULT hr = LoadImage(data, size, width, height, levels, format, &image);
  if (hr < 0) return hr;
  // LoadImage reads flat and cube files alike, so the face count is checked here: this loader
  // takes one face, the cube loader six.
  if (image.faces != 1) return D3DERR_NOTAVAILABLE;
  IDirect3DTexture9* texture = nullptr;
  hr = device->CreateTexture(image.width, image.height, image.levels, usage, image.format, pool, &texture, nullptr);
  if (hr < 0) return hr;
  for (UINT level = 0; level < image.levels; ++level) {
    D3DLOCKED_RECT locked;
    if (texture->LockRect(level, &locked, nullptr, 0) < 0) {
      // The half-filled texture is dropped and *out is still null, so a failed load leaves the
      // caller nothing to release.
      texture->Release();
      return D3DERR_INVALIDCALL;
    }
    CopyLevel(image.Level(0, level), locked);
    texture->UnlockRect(level);
  }
  *out = texture;
  return S_OK;
}

HRESULT D3DXCreateCubeTextureFromFileInMemoryEx(IDirect3DDevice9* device, const void* data, UINT size, UINT edge,
                                                UINT levels, DWORD usage, D3DFORMAT format, D3DPOOL pool, DWORD,
                                                DWORD, DWORD, D3DXIMAGE_INFO*, PALETTEENTRY*,
                                                IDirect3DCubeTexture9** out) {
  if (out) *out = nullptr;
  if (!device || !data || size == 0 || !out) return D3DERR_INVALIDCALL;
  d3d9img::Image image;
  // The edge is passed as both width and height, so an edge given by number must equal both of the
  // file's.
  HRESULT hr = LoadImage(data, size, edge, edge, levels, format, &image);
  if (hr < 0) return hr;
  if (image.faces != 6) return D3DERR_NOTAVAILABLE;
  IDirect3DCubeTexture9* texture = nullptr;
  hr = device->CreateCubeTexture(image.width, image.levels, usage, image.format, pool, &texture, nullptr);
  if (hr < 0) return hr;
  for (UINT face = 0; face < 6; ++face) {
    for (UINT level = 0; level < image.levels; ++level) {
      D3DLOCKED_RECT locked;
      if (texture->LockRect(static_cast<D3DCUBEMAP_FACES>(face), level, &locked, nullptr, 0) < 0) {
        texture->Release();
        return D3DERR_INVALIDCALL;
      }
      // The image's face number is used directly as the Direct3D face, so face 0 of the file is
      // the positive X face.
      CopyLevel(image.Level(face, level), locked);
      texture->UnlockRect(static_cast<D3DCUBEMAP_FACES>(face), level);
    }
  }
  *out = texture;
  return S_OK;
}
