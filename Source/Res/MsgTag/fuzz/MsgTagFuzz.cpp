// Fuzz harness: message texts and tag texts from outside, expanded. The input is lines of
// bytes, each byte one UTF-16 unit: the first line is the text to expand, every further
// line "slot value text" sets a tag's value and text first. The expansion must end and stay
// inside every text, also when it runs again over tags it changed.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/MsgTag/MsgTagMan.h"
#include "Source/Res/Param/ParamTable.h"

using namespace NS_ZARN;

namespace {

// A decimal number at the front of a line; the rest after one space.
tl_int32 TakeNumber(const std::u16string& line, std::size_t& at) {
  tl_int64 v = 0;
  bool negative = false;
  if (at < line.size() && line[at] == u'-') negative = true, ++at;
  while (at < line.size() && line[at] >= u'0' && line[at] <= u'9' && v < 100000000) v = v * 10 + (line[at++] - u'0');
  if (at < line.size() && line[at] == u' ') ++at;
  return static_cast<tl_int32>(negative ? -v : v);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!CreateParamManagers() || !MsgMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (!MsgMan::GetInstance()) LLVMFuzzerInitialize(nullptr, nullptr);
  std::vector<std::u16string> lines(1);
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == '\n') {
      lines.emplace_back();
    } else {
      lines.back().push_back(static_cast<char16_t>(data[i]));
    }
  }
  if (!MsgTagManImp::Create()) std::abort();
  MsgTagManImp& tags = *MsgTagManImp::GetInstance();
  // Tags without a buffer keep these texts by pointer: they live until the end.
  std::vector<std::u16string> kept;
  kept.reserve(lines.size());
  for (std::size_t i = 1; i < lines.size(); ++i) {
    std::size_t at = 0;
    const tl_int32 slot = TakeNumber(lines[i], at);
    const tl_int32 value = TakeNumber(lines[i], at);
    kept.push_back(lines[i].substr(at));
    tags.SetTagValue(slot, value);
    tags.SetTagText(slot, kept.back().c_str());
  }
  TLString first;
  TLString second;
  tags.ExpandTags(lines[0].c_str(), first);
  tags.ExpandTags(lines[0].c_str(), second);
  tags.FindInsertOffset(lines[0].c_str());
  MsgTagManImp::Destroy();
  return 0;
}
