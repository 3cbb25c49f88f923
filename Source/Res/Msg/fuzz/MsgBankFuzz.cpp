// Fuzz harness: a message bank from outside, handed to the message manager and, when it
// is taken, asked for the ids at and around every group's bounds, a run of ids inside
// each group, and every text found read whole.
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "ClassLibrary/Core/System/TLTrace.h"
#include "Source/Res/Msg/MsgMan.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  TLTraceSetEnabled(false);  // refusals are expected here by the thousand
  if (!MsgMan::Create()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size > 0xFFFFFFFFu) return 0;
  MsgMan* man = MsgMan::GetInstance();
  if (!man->SetBank(0, data, static_cast<tl_uint32>(size), u"fuzz")) return 0;
  const MsgBank* bank = man->GetBank(0);
  if (!bank || bank->GetSize() != size) std::abort();
  std::uint32_t groups = 0;
  std::memcpy(&groups, data + 0x0C, 4);
  std::size_t sum = 0;
  auto ask = [&](std::uint32_t id) {
    const MsgText t = bank->FindText(id);
    sum += t.Length();
  };
  for (std::uint32_t g = 0; g < groups && g < 4096; ++g) {
    std::uint32_t first, last;
    std::memcpy(&first, data + 0x1C + 12 * g + 4, 4);
    std::memcpy(&last, data + 0x1C + 12 * g + 8, 4);
    for (std::uint32_t id : {first - 1, first, last, last + 1}) ask(id);
    for (std::uint32_t k = 0; k < 64 && first + k <= last && first + k >= first; ++k) ask(first + k);
  }
  (void)sum;
  man->ReleaseBank(0);
  if (man->GetBank(0)) std::abort();
  return 0;
}
