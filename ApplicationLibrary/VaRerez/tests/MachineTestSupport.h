// Machines for the VaRerez tests: projects assembled from text and loaded through the
// manager (reset around each test), a listener that records what it receives, an
// environment that records its calls and answers from a table, and a debugger that
// records how machines attach.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "ApplicationLibrary/VaRerez/VaRerezDebugger.h"
#include "ApplicationLibrary/VaRerez/VaRerezEvaluator.h"
#include "ApplicationLibrary/VaRerez/VaRerezImageVerifier.h"
#include "ApplicationLibrary/VaRerez/VaRerezMachine.h"
#include "ApplicationLibrary/VaRerez/tests/ImageTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace vrztest {

using VaRerez::VaRerezValue;
using VaRerez::detail::VaRerezMachineImpl;
using VaRerez::detail::VaRerezManagerImpl;

// A value as text: "i:5", "f:3.5", "s:text".
inline std::string Describe(const VaRerezValue& v) {
  if (v.IsInt()) return "i:" + std::to_string(v.GetInt());
  if (v.IsFloat()) {
    if (std::isnan(v.GetFloat())) return "f:nan";
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "f:%g", static_cast<double>(v.GetFloat()));
    return buffer;
  }
  std::string text = "s:";
  for (tl_uint32 i = 0; i < v.GetString()->GetLength(); ++i) text += static_cast<char>(v.GetString()->GetText()[i]);
  return text;
}

// Records each event as "id(arg, arg)".
class RecordingListener : public VaRerez::VaRerezEventListener {
 public:
  void OnEvent(const VaRerez::detail::VaRerezExternalEventTemp& event, VaRerez::VaRerezMachine* sender) override {
    std::string text = std::to_string(event.GetEventId()) + "(";
    for (tl_int32 i = 1; i < event.GetArgumentCount(); ++i) {
      if (i > 1) text += ", ";
      text += Describe(event.GetArgument(i));
    }
    events.push_back(text + ")");
    senders.push_back(sender);
  }
  int Count(const std::string& event) const {
    int n = 0;
    for (const std::string& e : events) n += e == event;
    return n;
  }
  std::vector<std::string> events;
  std::vector<VaRerez::VaRerezMachine*> senders;
};

// Records each call as "id/count(arg, arg)" and answers with answer (call) or the
// integer 0.
class RecordingEnvironment : public VaRerez::VaRerezEnvironment {
 public:
  VaRerezValue Query(const VaRerez::VaRerezEnvironmentQuery& call, VaRerez::VaRerezMachine*) override {
    const auto& record = static_cast<const VaRerez::VaRerezEnvironmentQueryImpl&>(call);
    std::string text = std::to_string(call.GetFunctionId()) + "/" + std::to_string(call.GetArgumentCount()) + "(";
    for (tl_int32 i = 1; i < call.GetArgumentCount(); ++i) {
      if (i > 1) text += ", ";
      text += Describe(record.GetArgument(i));
    }
    calls.push_back(text + ")");
    return answer ? answer(call) : VaRerezValue();
  }
  std::function<VaRerezValue(const VaRerez::VaRerezEnvironmentQuery&)> answer;
  std::vector<std::string> calls;
};

// Lists attached machines with their names; Detach unlists them.
class RecordingDebugger : public VaRerez::VaRerezDebugger {
 public:
  void DetachAll() override {
    while (!attached.empty()) attached.back()->SetDebugger(nullptr, nullptr);
  }
  void Attach(VaRerezMachineImpl* machine, const tl_wchar* name) override {
    std::string text;
    for (; name && *name; ++name) text += static_cast<char>(*name);
    names.push_back(text);
    Add(machine);
  }
  void Detach(VaRerezMachineImpl* machine) override {
    ++detaches;
    for (auto it = attached.begin(); it != attached.end();) it = *it == machine ? attached.erase(it) : it + 1;
  }
  void AttachUnnamed(VaRerezMachineImpl* machine) override {
    ++unnamed;
    Add(machine);
  }
  bool Lists(VaRerezMachineImpl* machine) const {
    for (VaRerezMachineImpl* m : attached) {
      if (m == machine) return true;
    }
    return false;
  }
  std::vector<VaRerezMachineImpl*> attached;
  std::vector<std::string> names;
  int detaches = 0;
  int unnamed = 0;

 private:
  void Add(VaRerezMachineImpl* machine) {
    if (!Lists(machine)) attached.push_back(machine);
  }
};

// Deletes a machine the way owners do.
struct MachineDeleter {
  void operator()(VaRerezMachineImpl* machine) const { TLDelete(machine); }
};
typedef std::unique_ptr<VaRerezMachineImpl, MachineDeleter> MachinePtr;

// Each test starts and ends with a fresh manager and debugger-name counter.
class ManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    VaRerezManagerImpl::ResetForTesting();
    VaRerezMachineImpl::ResetDebuggerInstanceCounterForTesting();
  }
  void TearDown() override { VaRerezManagerImpl::ResetForTesting(); }

  // Assembled and loaded through the manager on the default heap; none when refused.
  VaRerez::VaRerezProjectImage Load(const std::string& text, bool foreign = false) {
    const gwtools::VaRerezAssembly assembly = Assemble(text, foreign, foreign);
    TLIO::TLMemoryInputStream in(assembly.image.data(), static_cast<tl_uint32>(assembly.image.size()));
    return VaRerezManagerImpl::LoadProject(TLGetDefaultHeap(), &in, &check);
  }

  // A machine for the map with a recording listener and environment.
  MachinePtr Start(const VaRerez::VaRerezProjectImage& image, tl_int32 mapId, bool entryPending = true) {
    MachinePtr machine(VaRerezMachineImpl::CreateMachineForMap(image, mapId, nullptr, entryPending));
    if (machine) {
      machine->SetEnvironment(&environment);
      machine->AddEventListener(&listener);
    }
    return machine;
  }

  VaRerez::VaRerezImageCheck check;
  RecordingListener listener;
  RecordingEnvironment environment;
};

}  // namespace vrztest
