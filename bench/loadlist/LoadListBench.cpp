// A load list of 10,000 lines (virtual paths of the kinds a list names, a comment every
// hundred lines) read as LoadlistFileCap reads it before it requests the files: lines
// split at LF and cut at 512 bytes, one CR dropped, decoded from code page 932, the kind
// chosen by the extension. Beside it, the same bytes split into lines by the standard
// line reader (std::getline into one reused string).
// Target: the reading within twice the plain split.
#include <benchmark/benchmark.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "tools/sampledata/LoadListWriter.h"

using namespace NS_ZARN;

namespace {

constexpr int kLines = 10000;

const std::string& ListText() {
  static const std::string text = [] {
    static const char16_t* const kPatterns[] = {u"map:/MapStudio/m10_%02d_00_00.msb", u"chr:/c%04d.chrbnd",
                                                u"obj:/o%04d.objbnd", u"map:/m10/m10_%04d.tpf",
                                                u"parts:/hd_m_%04d.partsbnd"};
    std::vector<std::u16string> lines;
    for (int i = 0; i < kLines; ++i) {
      if (i % 100 == 0) {
        lines.push_back(u"# block " + std::u16string(1, static_cast<char16_t>(u'0' + i / 1000)));
        continue;
      }
      std::u16string line = kPatterns[i % 5];
      const std::size_t at = line.find(u'%');
      const std::string digits = std::to_string(1000 + i % 9000);
      line.replace(at, 4, std::u16string(digits.begin(), digits.end()));
      lines.push_back(line);
    }
    std::string out;
    gwtools::WriteLoadList(lines, out, gwtools::LineEnd::CrLf);
    return out;
  }();
  return text;
}

void BM_LoadListRead(benchmark::State& state) {
  const std::string& text = ListText();
  for (auto _ : state) {
    tl_int32 known = 0;
    tl_wchar path[LoadlistFileCap::kLineBytes + 1];
    LoadlistSplitLines(text.data(), static_cast<tl_uint32>(text.size()), [&](const char* line, tl_uint32 length) {
      known += LoadlistFileCap::ReadLine(line, length, path) > 0;
    });
    benchmark::DoNotOptimize(known);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_LoadListRead);

void BM_SplitLines(benchmark::State& state) {
  const std::string& text = ListText();
  std::string line;
  for (auto _ : state) {
    std::istringstream in(text);
    std::size_t lines = 0, bytes = 0;
    while (std::getline(in, line)) {
      bytes += line.size();
      ++lines;
    }
    benchmark::DoNotOptimize(lines);
    benchmark::DoNotOptimize(bytes);
  }
  state.SetItemsProcessed(state.iterations() * kLines);
}
BENCHMARK(BM_SplitLines);

}  // namespace
