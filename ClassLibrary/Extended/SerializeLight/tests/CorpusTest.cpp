// The fuzz harness's seeds are the sample images as the image writer makes them. Run
// with GW_WRITE_CORPUS=1 to write them again after the sample changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/SerializeLight/tests/SampleLayouts.h"
#include "tools/lightimage/FileBytes.h"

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
    const std::string file = (dir / seed.name).string();
    if (write) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(gwtools::WriteFileBytes(file, seed.bytes));
    }
    EXPECT_EQ(seed.bytes, gwtools::ReadFileBytes(file)) << file << " differs from the writer's sample (GW_WRITE_CORPUS=1 writes it)";
  }
}
