// Fuzz harness: input from outside read as a camera track; a track that has a camera
// is sampled both ways over its frames and through a playing camera, and its field of
// view is read.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/CameraTrack/SibcamDat.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFF) return 0;
  SibcamDat track;
  track.Load(data, static_cast<tl_uint32>(size));
  volatile float sink = 0;
  for (int node = -1; node <= track.GetNodeCount(); ++node) sink = sink + static_cast<float>(track.GetNode(node));
  const float times[] = {-1.0f, 0.0f, 0.016f, 0.5f, 1.0f, 3.0f, 1000.0f};
  Mtx44 m;
  for (float t : times) {
    track.SampleTransform(t, kSibcamNearest, &m);
    sink = sink + m.m[3][0];
    track.SampleCameraTransform(t, kSibcamHermite, &m);
    sink = sink + m.m[0][0] + track.GetFovAt(t);
  }
  SibcamIns camera(&track);
  for (float t : times) {
    camera.Update(t);
    sink = sink + camera.GetFov() + camera.GetCameraMatrix().m[2][2];
  }
  (void)sink;
  return 0;
}
