// The fuzz harness's seeds are the sample project as the assembler writes it, in every
// byte order. Run with GW_WRITE_CORPUS=1 to write them again after the sample changed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ApplicationLibrary/VaRerez/tests/ImageTestSupport.h"
#include "tools/lightimage/FileBytes.h"

TEST(VaRerezCorpus, SeedsAreTheAssembledSample) {
  const std::string source = GW_SOURCE_DIR;
  const std::filesystem::path dir = source + "/ApplicationLibrary/VaRerez/fuzz/corpus/gw_varerez_images";
  const std::vector<std::uint8_t> text = gwtools::ReadFileBytes(source + "/tools/varerezasm/samples/demo.txt");
  ASSERT_FALSE(text.empty());
  const std::string demo(text.begin(), text.end());
  struct Seed {
    const char* name;
    bool foreignContainer;
    bool foreignImmediates;
  };
  const Seed seeds[] = {
      {"demo-qVSL-native", false, false},
      {"demo-QVSL-foreign", true, true},
      {"demo-qVSL-foreign", false, true},
  };
  const bool write = std::getenv("GW_WRITE_CORPUS") != nullptr;
  for (const Seed& seed : seeds) {
    const std::vector<std::uint8_t> bytes = vrztest::Assemble(demo, seed.foreignContainer, seed.foreignImmediates).image;
    const std::string file = (dir / seed.name).string();
    if (write) {
      std::filesystem::create_directories(dir);
      EXPECT_TRUE(gwtools::WriteFileBytes(file, bytes));
    }
    EXPECT_EQ(bytes, gwtools::ReadFileBytes(file)) << file << " differs from the assembled sample (GW_WRITE_CORPUS=1 writes it)";
  }
}
