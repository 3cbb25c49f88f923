// The device's OpenGL 3.3 renderer: a context on the device's window (its frames are
// copied into the window's own pixels), or headless an EGL context (surfaceless, on
// Mesa's software renderer where there is no GPU), that executes clears and draws on GL
// images of the device's surfaces, keeping them coherent with the bytes the CPU side
// reads and writes.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "Platform/D3D9/D3D9Device.h"
#include "Platform/D3D9/D3D9Local.h"

namespace d3d9gl {

// Whether the setting asks for GL (GW_D3D9_RENDERER or the layer's controls).
bool RendererWanted();

class Renderer {
 public:
  // On the window when it is on a display and a context can be made there, else on an
  // EGL surfaceless context; null when neither can be made (the reason goes to the trace
  // once per process).
  static std::unique_ptr<Renderer> Make(d3d9mem::Device* device, HWND window);
  ~Renderer();

  // The surface's GL pixels into its bytes when GL has the newest.
  void Download(d3d9mem::Surface* surface);
  // Clears the bound targets and depth-stencil surface in GL; false when a target is of a
  // format GL does not hold (the caller clears in memory).
  bool Clear(DWORD count, const RECT* rects, DWORD flags, DWORD colour, float z, DWORD stencil);
  // Fills a rectangle of a colour surface in GL; false when GL does not hold its format.
  bool Fill(d3d9mem::Surface* surface, const RECT& rect, DWORD colour);
  // Copies the `from` rectangle of a colour surface over the `to` rectangle, of the same
  // size, of another in GL, byte for byte as the surfaces hold them (no conversion), so
  // that neither surface's pixels come back to memory; false when GL does not hold both
  // surfaces in one format (the caller copies in memory).
  bool CopyRect(d3d9mem::Surface* source, const RECT& from, d3d9mem::Surface* dest, const RECT& to);
  // A draw of the device's current state: from the bound streams (or `vertices` with
  // `stride` for the user-pointer draws), indexed from the bound index buffer (or
  // `indices` of `indexFormat`). Skipped with a trace when it cannot be drawn.
  // upVertexCount: the vertices of `vertices` the draw may use.
  void Draw(D3DPRIMITIVETYPE type, UINT primitiveCount, UINT firstVertex, bool indexed, int baseVertex,
            UINT startIndex, const void* vertices, const void* indices, D3DFORMAT indexFormat, UINT stride,
            UINT upVertexCount);
  // The window the renderer's frames show in (null headless).
  HWND Window() const;
  // Copies the back buffer's `source` rectangle (null: all of it) over the window's
  // `dest` rectangle (null: its client area) and shows it; false when the renderer has
  // no window.
  bool Present(d3d9mem::Surface* backBuffer, const RECT* source, const RECT* dest);
  // Compiles the translation into a GL shader (a pixel shader's form without the alpha
  // test when withoutAlphaTest is set); false with the compiler's log.
  bool CompileShader(const d3d9sh::Translation& code, unsigned* name, std::string* error,
                     bool withoutAlphaTest = false);
  void ForgetTexture(unsigned name);
  void ForgetBuffer(unsigned name);
  void ForgetShader(unsigned name);
  void ForgetQuery(unsigned name);
  // Occlusion: counts the samples that pass from now on in the query (made when `*name`
  // is 0), ending the one that counted until now; ends the query if it still counts;
  // false while GL has no count yet (the commands are flushed so that it comes).
  void BeginQuery(unsigned* name);
  void EndQuery(unsigned name);
  bool QueryResult(unsigned name, DWORD* samples);
  // GL state calls made for render, sampler and scissor states so far.
  std::uint64_t StateCalls() const { return stateCalls_; }
  std::uint64_t ClearsLeftOut() const { return clearsLeftOut_; }
  std::uint64_t DrawsDone() const { return drawsDone_; }
  std::uint64_t DrawsLeftOut() const { return drawsLeftOut_; }
  std::uint64_t PresentsLeftOut() const { return presentsLeftOut_; }
  std::uint64_t GlErrors() const { return glErrors_; }
  // The frame's end (the device's Present): its passes measured, when asked for.
  void EndFrame(std::uint64_t frame);

  struct Context;
  struct Program;

 private:
  explicit Renderer(d3d9mem::Device* device, Context* context);
  static std::unique_ptr<Renderer> MakeOn(d3d9mem::Device* device, Context* context);
  class Current;
  // Whether the renderer's window is on a display whose connection was lost: its context
  // can no longer be made current, and nothing is asked of GL any more (the calls are
  // done, into nothing).
  bool Lost() const;
  void DeleteForgotten();
  void ClearColour(d3d9mem::Surface* s, int clearSource, DWORD count, const RECT* rects, DWORD colour);
  void AfterClear();
  // Framebuffer sRGB encoding: on for draws that ask for it, off for clears and reads.
  void SrgbWrites(bool on);
  bool EnsureImage(d3d9mem::Surface* surface);
  void Upload(d3d9mem::Surface* surface);
  void UploadTexture(d3d9mem::Counted* texture, IDirect3DBaseTexture9* face);
  bool AttachTargets(bool forDraw);
  void ApplyStates();
  void ApplySampler(int slot);
  Program* ProgramFor(unsigned vs, unsigned ps, const d3d9sh::Translation& vsCode,
                      const d3d9sh::Translation& psCode);

  d3d9mem::Device* device_;
  Context* context_;
  std::mutex forgetMutex_;
  std::vector<unsigned> forgottenTextures_, forgottenBuffers_, forgottenShaders_, forgottenQueries_;
  unsigned activeQuery_ = 0;
  std::vector<Program*> programs_;
  unsigned fbo_ = 0, readFbo_ = 0, vao_ = 0, scratchVertices_ = 0, scratchIndices_ = 0;
  unsigned samplers_[d3d9mem::kSamplerSlots] = {};
  bool samplerValid_[d3d9mem::kSamplerSlots] = {};
  // What the draw framebuffer holds (valid until a clear or a deleted image changes it).
  d3d9mem::Surface* attached_[4] = {};
  d3d9mem::Surface* attachedDepth_ = nullptr;
  bool attachedValid_ = false;
  bool attachedComplete_ = false;
  unsigned usedProgram_ = 0;
  D3DVIEWPORT9 appliedViewport_ = {};
  bool viewportValid_ = false;
  size_t enabledAttributes_ = 0;
  bool srgbWrites_ = false;
  // Whether the context copies between images without drawing (GL 4.3 or
  // ARB_copy_image): -1 until first asked.
  int copiesImages_ = -1;
  DWORD applied_[kD3DRenderStateCount] = {};
  bool appliedAll_ = false;
  std::uint64_t stateCalls_ = 0;
  std::uint64_t clearsLeftOut_ = 0;
  std::uint64_t drawsDone_ = 0;
  std::uint64_t drawsLeftOut_ = 0;
  std::uint64_t presentsLeftOut_ = 0;
  std::uint64_t glErrors_ = 0;

  // The pass measurement (D3D9LocalGlMeasurePasses).
  void BeginPass();
  void EndPass();
  struct PendingPass {
    unsigned time = 0, fragments = 0;
  };
  bool measuring_ = false;
  bool fragmentQueries_ = false;
  bool passOpen_ = false;
  std::vector<D3D9LocalGlPass> passes_;
  std::vector<PendingPass> pending_;
  std::vector<const d3d9mem::Surface*> passTargets_;
};

}  // namespace d3d9gl
