// Every face kit reader over the same bytes: a refused file leaves an empty model.
#include <cstddef>
#include <cstdint>

#include "Platform/FaceKit/FaceKit.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FG::FgControlSet ctl;
  // A refused read must leave IsLoaded false; the trap turns a half-filled set into a crash the
  // fuzzer reports.
  if (!ctl.Read(data, size) && ctl.IsLoaded()) __builtin_trap();
  FG::FgTriangleModel tri;
  if (tri.Read(data, size)) {
    for (std::int32_t i : tri.triangles) {
      if (i < 0 || static_cast<std::size_t>(i) >= tri.vertices.size()) __builtin_trap();
    }
  }
  FG::FgShapeModel egm;
  egm.Read(data, size);
  FG::FgTextureModel egt;
  if (egt.Read(data, size)) {
    for (const auto* list : {&egt.symmetric, &egt.asymmetric}) {
      for (const auto& m : *list) {
        // Rows carry padding: width 2, padding 1 and height 1 need 3 deltas.
        if (m.deltas[0].size() != static_cast<std::size_t>(m.height) * (m.width + m.padding)) __builtin_trap();
      }
    }
  }
  if (ctl.IsLoaded()) {
    // The fixed sizes and indices are independent of what was read, so the calls themselves must
    // cope with a mismatch; their results are ignored.
    FG::FgFaceCoordC c(&ctl, 5, 50, 30, 50, 0);
    c.SetLinearShape(0, 40.0f);
    c.SetLinearTexture(1, -1.0f);
    c.SetShapeControl(0, 3, 1.0f);
    const float w[2] = {1.0f, 0.5f};
    c.SetVariantWeights(0, 1, w, 2);
    c.GetVariantWeight(1, 0);
  }
  return 0;
}
