// The seed corpus of the input-record fuzz harness, written by its script writer.
// The test fails when the checked-in seeds differ from what the writer makes; with
// GW_WRITE_FUZZ_SEEDS=1 in the environment it writes them instead.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ClassLibrary/Extended/UserInput/fuzz/RecordFuzzScript.h"

namespace {

struct Seed {
  const char* name;
  std::vector<std::uint8_t> bytes;
};

std::vector<Seed> MakeSeeds() {
  using recordfuzz::Writer;
  std::vector<Seed> seeds;
  {
    // A stick moving over a few frames with a button, read back and rewound.
    Writer w(0);
    for (int i = 0; i < 6; ++i) {
      w.SetAnalog(3, 0.25f * static_cast<float>(i)).ToggleBit(static_cast<std::uint8_t>(i % 3));
      w.Append(static_cast<float>(i + 1) / 30.0f, 1);
    }
    w.Seek(0.1f, 20).Seek(0.05f, 17).Read(3, 1, 0.1f).SeekEnd();
    seeds.push_back({"stick-and-button", w.Bytes()});
  }
  {
    // A small capacity drops entries and carries their analogs on.
    Writer w(2);
    w.SetAnalog(5, 0.7f);
    for (int i = 0; i < 4; ++i) w.Append(static_cast<float>(i + 1), 3);
    w.Seek(0.5f, 18).Read(5, 0, 2.5f).SetCapacity(1).Append(9.0f, 0).Seek(0.0f, 0);
    seeds.push_back({"capacity-carry", w.Bytes()});
  }
  {
    // Odd values and times: NaN, infinities, negative and out-of-range reads.
    Writer w(-3);
    w.SetAnalog(7, std::nanf("")).SetAnalog(8, -0.0f).SetAnalog(9, INFINITY);
    w.Append(std::nanf(""), 7).Append(-5.0f, 0).Append(INFINITY, 255);
    w.Read(200, 250, std::nanf("")).Read(0, 0, -1000.0f).Seek(-INFINITY, 0).SeekEnd();
    seeds.push_back({"odd-values", w.Bytes()});
  }
  return seeds;
}

}  // namespace

TEST(RecordFuzzSeeds, TheCorpusIsWhatTheWriterMakes) {
  const std::string folder = GW_USERINPUT_RECORD_CORPUS;
  const bool write = std::getenv("GW_WRITE_FUZZ_SEEDS") != nullptr;
  for (const Seed& seed : MakeSeeds()) {
    const std::string path = folder + "/" + seed.name;
    if (write) {
      std::ofstream out(path, std::ios::binary);
      out.write(reinterpret_cast<const char*>(seed.bytes.data()), static_cast<std::streamsize>(seed.bytes.size()));
      ASSERT_TRUE(out.good()) << path;
      continue;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in.good()) << path;
    const std::vector<std::uint8_t> stored((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(seed.bytes, stored) << path;
  }
}
