// The fuzz harness's seeds are the sample images as the image writer makes them. Run
// with GW_WRITE_CORPUS=1 to write them again after the sample changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/SerializeLight/tests/SampleLayouts.h"

TEST(LightCorpus, SeedsAreTheWritersSamples) {
  const std::filesystem::path dir =
      std::filesystem::path(GW_SOURCE_DIR) / "ClassLibrary/Extended/SerializeLight/fuzz/corpus/gw_serializelight_images";
  struct Seed {
    const char* name;
    std::vector<std::uint8_t> bytes;
  };
  const Seed seeds[] = {
      {"sample-v1-qVSL", tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1).Write(true)},
      {"sample-v1-QVSL", tlsltest::SampleWriter(tlsltest::kRootSizeV1, 1).Write(false)},
      {"sample-v2-qVSL", tlsltest::SampleWriter(tlsltest::kRootSizeV2, 2).Write(true)},
  };
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (const Seed& seed : seeds) {
    const std::filesystem::path file = dir / seed.name;
    if (write) {
      std::filesystem::create_directories(dir);
      std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(seed.bytes.data()),
                                                   static_cast<std::streamsize>(seed.bytes.size()));
    }
    std::ifstream in(file, std::ios::binary);
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seed.bytes, stored) << file << " differs from the writer's sample (GW_WRITE_CORPUS=1 writes it)";
  }
}
