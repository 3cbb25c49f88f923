// Fuzz harness: arbitrary session packet queues through the cutscene manager (kind 55)
// and the online step (kinds 48, 49 and whatever else arrives) over a scripted session.
// The input is a list of packets: member byte (mod 3), kind byte (48, 49, 55 or 9 by its
// low two bits), length byte, then that many payload bytes (fewer when the input ends).
// Every frame takes every packet it reads off its queue: none may stay behind, and only
// characters that exist and types the game knows reach the party record.
#include <cstdint>
#include <cstdlib>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Task/TaskManImp.h"
#include "Source/Task/WorldSteps/RemoManStep.h"
#include "Source/Task/WorldSteps/TestNetStep.h"
#include "Source/Task/WorldSteps/tests/WorldStepFakes.h"

using namespace NS_ZARN;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const tl_int32 kKinds[4] = {48, 49, 55, 9};
  worldstepstest::FakeLinks links;
  worldstepstest::FakeFlow flow;
  links.active = true;
  links.host = true;
  links.sessionState = 3;
  links.hostMember = 0;
  links.memberCount = 3;
  links.characters = {{0x10000001, 0}, {0x10000002, 1}, {0x10000003, 2}};
  links.party.push_back({0x10000002, 1, 1, -1, -1, 0});
  std::size_t at = 0;
  while (at + 3 <= size) {
    const tl_int32 member = data[at] % 3;
    const tl_int32 kind = kKinds[data[at + 1] & 3];
    std::size_t length = data[at + 2];
    at += 3;
    if (length > size - at) length = size - at;
    links.queues[{member, kind}].push_back(std::vector<tl_uint8>(data + at, data + at + length));
    at += length;
  }
  SetWorldStepLinks(&links);
  SetGameFlowLinks(&flow);
  TaskManImp::Destroy();
  TaskManImp* tasks = TaskManImp::Create();
  tasks->CreateLine(3);
  RemoManStep* manager = new (alignof(RemoManStep), TLGetDefaultHeap()) RemoManStep();
  TaskItem* managerItem = StartTask(manager, 3, 3);
  TestNetStep* net = new (alignof(TestNetStep), TLGetDefaultHeap()) TestNetStep();
  TaskItem* netItem = StartTask(net, 3, 6);
  RemoManStep::RequestRemo(100010, RemoManStep::kFlagSyncSkip, nullptr, 0, 0, -1);
  for (int frame = 0; frame < 3; ++frame) tasks->Update(1.0f / 30.0f);
  for (const auto& queue : links.queues) {
    const tl_int32 kind = queue.first.second;
    const bool read = kind == 55 || ((kind == 48 || kind == 49) && queue.first.first == 0);
    if (read && !queue.second.empty()) std::abort();
  }
  for (const auto& entry : links.party) {
    if (!links.characters.count(entry.handle) || !IsKnownChrType(entry.type)) std::abort();
  }
  ReleaseTask(managerItem);
  ReleaseTask(netItem);
  TaskManImp::Destroy();
  SetGameFlowLinks(nullptr);
  SetWorldStepLinks(nullptr);
  return 0;
}
