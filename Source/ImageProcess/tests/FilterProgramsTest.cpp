// The sample's depth-of-field and camera-blur programs against their passes: each
// assembles, samples only textures its pass binds, and reads only the parameter
// registers (c7-c71) its pass uploads, among them the ones that carry its inputs.
#include <gtest/gtest.h>

#include <cctype>
#include <set>
#include <sstream>
#include <string>

#include "tools/shaderasm/FilterPrograms.h"

namespace filter_programs_test {

struct Reads {
  std::set<int> samplers;
  std::set<int> constants;  // c7..c71 only (the program's own constants lie above)
};

// The samplers a program's texture reads name and the parameter registers it reads
// (its "def" lines define its own).
Reads ReadsOf(const std::string& source) {
  Reads r;
  std::istringstream lines(source);
  std::string line;
  while (std::getline(lines, line)) {
    if (line.rfind("def ", 0) == 0 || line.rfind("dcl", 0) == 0) continue;
    const bool texture = line.rfind("texld", 0) == 0;
    const std::size_t space = line.find(' ');
    if (space == std::string::npos) continue;
    // Past the destination: the sources.
    const std::size_t comma = line.find(',', space);
    if (comma == std::string::npos) continue;
    for (std::size_t i = comma; i < line.size(); ++i) {
      const char k = line[i];
      if ((k != 'c' && k != 's') || (i > 0 && std::isalnum(static_cast<unsigned char>(line[i - 1])))) continue;
      std::size_t end = i + 1;
      while (end < line.size() && std::isdigit(static_cast<unsigned char>(line[end]))) ++end;
      if (end == i + 1) continue;
      const int n = std::stoi(line.substr(i + 1, end - i - 1));
      if (k == 's' && texture) r.samplers.insert(n);
      if (k == 'c' && n >= 7 && n <= 71) r.constants.insert(n);
      i = end - 1;
    }
  }
  return r;
}

std::set<int> Range(int first, int last) {
  std::set<int> s;
  for (int i = first; i <= last; ++i) s.insert(i);
  return s;
}

std::set<int> Join(std::set<int> a, const std::set<int>& b) {
  a.insert(b.begin(), b.end());
  return a;
}

TEST(FilterPrograms, DepthOfFieldAndCameraBlurReadWhatTheirPassesUpload) {
  struct Case {
    const char* name;
    std::set<int> bound;      // the samplers the pass binds
    std::set<int> uploaded;   // the registers the pass (or, marked below, its plan) uploads
    std::set<int> samplers;   // the samplers the program must read
    std::set<int> inputs;     // the registers it must read
  };
  const std::set<int> dof = Range(7, 10), gauss = Join(Join({12}, Range(13, 20)), {21});
  const Case cases[] = {
      // The rate turns the stored depth into a distance through c7 and ramps it by the
      // far vector c8 and the focus override c10.
      {"ZARN_Fil_Dof_DofRate", {1}, Join(dof, {12}), {1}, {7, 8, 10}},
      {"ZARN_Fil_Dof_DownSample", {0}, {12}, {0}, {12}},
      // The near rate reads the depth-of-field vectors the rate pass uploaded before it in
      // the same plan.
      {"ZARN_Fil_Dof_NearRate", {0, 1}, Join(dof, {12}), {1}, {7, 9}},
      {"ZARN_Fil_Dof_UnFocus3x3", {0}, {12}, {0}, {12}},
      {"ZARN_Fil_Dof_UnFocusNearRate3x3", {0}, {12}, {0}, {12}},
      {"ZARN_Fil_Dof_BlurUpSample", {0}, {12}, {0}, {12}},
      {"ZARN_Fil_Dof", {0, 1, 2, 3, 4}, {66, 67}, {0, 1, 2, 3, 4}, {66, 67}},
      {"ZARN_Fil_Dof_GaussX", {0}, gauss, {0}, {13, 14, 15, 16, 17, 21}},
      {"ZARN_Fil_Dof_GaussY", {0}, gauss, {0}, {13, 14, 15, 16, 17, 21}},
      {"ZARN_Fil_Dof_GaussX_Adv", {0}, gauss, {0}, {13, 14, 15, 16, 17, 21}},
      {"ZARN_Fil_Dof_GaussY_Adv", {0}, gauss, {0}, {13, 14, 15, 16, 17, 21}},
      {"ZARN_Fil_Dof_StretchAlphaX", {0}, {12}, {0}, {12}},
      {"ZARN_Fil_Dof_StretchAlphaY", {0}, {12}, {0}, {12}},
      {"ZARN_Fil_CameraBlurPower", {0}, {}, {0}, {}},
      {"ZARN_Fil_CameraBlur", {0, 1, 2}, Join(Join({57}, Range(58, 61)), {38, 39}), {0}, Join({57, 38, 39}, Range(58, 61))},
  };
  for (const Case& c : cases) {
    std::string bytes, error;
    EXPECT_TRUE(gwtools::AssembleFilterProgram(c.name, false, &bytes, &error)) << c.name << ": " << error;
    EXPECT_TRUE(gwtools::AssembleFilterProgram(c.name, true, &bytes, &error)) << c.name << ": " << error;
    const Reads r = ReadsOf(gwtools::FilterProgramSource(c.name, false));
    for (int s : r.samplers) EXPECT_TRUE(c.bound.count(s)) << c.name << " samples s" << s << ", which its pass leaves unbound";
    for (int k : r.constants) EXPECT_TRUE(c.uploaded.count(k)) << c.name << " reads c" << k << ", which nothing uploads";
    for (int s : c.samplers) EXPECT_TRUE(r.samplers.count(s)) << c.name << " does not sample s" << s;
    for (int k : c.inputs) EXPECT_TRUE(r.constants.count(k)) << c.name << " does not read c" << k;
  }
  // The gauge of the check itself: the plain copy the debug programs keep reads s0 and no
  // parameter.
  const Reads copy = ReadsOf(gwtools::FilterProgramSource("ZARN_Fil_Dbg_LogTex", false));
  EXPECT_EQ(std::set<int>{0}, copy.samplers);
  EXPECT_TRUE(copy.constants.empty());
}

}  // namespace filter_programs_test
