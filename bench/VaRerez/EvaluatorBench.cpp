// A typical transition condition, "register 0 is at least 3 and environment function
// 12 with argument 4 answers 1", evaluated by a machine with the shared evaluation
// stack, beside the same condition written in C++ against the same values.
#include <benchmark/benchmark.h>

#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "tools/varerezasm/VaRerezAssembler.h"

namespace {

using namespace VaRerez;

// Answers 1 for function 12 and 0 for any other, ignoring the arguments and the machine. Both
// benchmarks use it, so the cost of the answer itself is the same on each side.
class OneEnvironment : public VaRerezEnvironment {
 public:
  VaRerezValue Query(const VaRerezEnvironmentQuery& call, VaRerezMachine*) override {
    return VaRerezValue(call.GetFunctionId() == 12 ? 1 : 0);
  }
};

// The condition is in postfix order: "0 reg 3 >=" compares register 0 with 3, "12 4 env1" asks
// function 12 with argument 4, "1 ==" checks the answer, and && joins the two. State a's entry
// sets register 0 to 5, so 5 >= 3 and 1 == 1 make it true.
const char kProject[] =
    "map 1\nstate a\nentry RegisterSet : 0 , 5\ngo t\nstate b\n"
    "transition t b\nwhen 0 reg 3 >= 12 4 env1 1 == &&\n";

void Condition(benchmark::State& state) {
  const gwtools::VaRerezAssembly assembly = gwtools::AssembleVaRerez(kProject);
  TLIO::TLMemoryInputStream in(assembly.image.data(), static_cast<tl_uint32>(assembly.image.size()));
  const VaRerezProjectImage image = detail::VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in);
  detail::VaRerezMachineImpl* machine = detail::VaRerezMachineImpl::CreateMachineForMap(image, 1, nullptr, true);
  OneEnvironment environment;
  machine->SetEnvironment(&environment);
  machine->Step(0);  // the entry event sets register 0
  VaRerezEvaluationStack& stack = *detail::VaRerezManagerImpl::GetSharedEvaluationStack();
  // The 1 given to CreateMachineForMap is the map's number from the text, while GetMap takes an
  // index, 0 for the only map. Looking the condition up here keeps that out of the timing.
  const VaRerezExpression condition = image.GetMap(0).GetState(0).GetTransition(0).GetCondition();
  for (auto _ : state) benchmark::DoNotOptimize(VaRerezEvaluate(machine, stack, condition).IsTrue());
  // The machine was created on this image, so it goes first and the image is released after it.
  TLDelete(machine);
  detail::VaRerezManagerImpl::ReleaseProject(image);
}
BENCHMARK(Condition);

void ConditionInCpp(benchmark::State& state) {
  OneEnvironment environment;
  VaRerezEnvironment* env = &environment;
  // Hides what env points to, so the compiler cannot resolve Query at compile time and the virtual
  // call stays.
  benchmark::DoNotOptimize(env);
  VaRerezValue registers[8];
  registers[0] = VaRerezValue(5);
  for (auto _ : state) {
    // The query is built inside the loop, so its set-up counts as part of the condition's cost.
    VaRerezEnvironmentQueryImpl call(2);
    call.SetFunctionId(VaRerezValue(12));
    call.SetArgument(1, VaRerezValue(4));
    // Register 0 holds 5, so the left side is true and && goes on to call Query.
    const bool truth = registers[0].AsNumber() >= 3.0 && env->Query(call, nullptr).AsNumber() == 1.0;
    benchmark::DoNotOptimize(truth);
  }
}
BENCHMARK(ConditionInCpp);

}  // namespace
