// Fuzz harness: bytes from outside, cut into chunks, pushed through the post-processor's
// decompression as a loader would hand them over. The first byte picks the chunk size,
// the second the destination's size; the destination is exactly that large, so a write
// past it is caught. A damaged container must end its own transfer with error 16.
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Resource/PostProcessor.h"
#include "ClassLibrary/Core/Resource/TransferTask.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2 || size > (1u << 20)) return 0;
  const std::uint32_t chunk = 1u + data[0] * 97u;
  std::vector<std::uint8_t> destination(1u + data[1] * 331u);
  const std::uint8_t* body = data + 2;
  const std::uint32_t length = static_cast<std::uint32_t>(size - 2);
  if (length == 0) return 0;

  TLRSD::PostProcessor post;
  if (!post.Initialize(TLGetDefaultHeap())) std::abort();
  volatile tl_int32 state = TLRSD::kTransferReadQueued;
  volatile tl_int32 error = TLRSD::kTransferNoError;
  const char key = 0;
  for (std::uint32_t at = 0; at < length; at += chunk) {
    const std::uint32_t n = length - at < chunk ? length - at : chunk;
    TLRSD::PostProcessor::DecompressTask task = {body + at, nullptr, &key, n,
                                                 at == 0 ? destination.data() : nullptr,
                                                 at == 0 ? static_cast<tl_uint32>(destination.size()) : 0u,
                                                 &state, &error, nullptr};
    post.ProcessDecompressTask(task);
    if (state == TLRSD::kTransferDone) break;
  }
  if (error != TLRSD::kTransferNoError && error != TLRSD::kTransferMediumChanged) std::abort();
  if (error == TLRSD::kTransferMediumChanged && state != TLRSD::kTransferDone) std::abort();
  if (state == TLRSD::kTransferDone && post.CountBusyDecompressWorks() != 0) std::abort();
  post.Shutdown();
  return 0;
}
