// Where a VaRerez machine and its owner meet: the machine interface, the listeners
// that receive its external events, the environment that answers its numbered
// environment functions, the event object and the environment-call record.
#pragma once

#include "ApplicationLibrary/VaRerez/VaRerezValue.h"
#include "ClassLibrary/Core/Util/TLFixedVector.h"

namespace VaRerez {

class VaRerezDebugger;
class VaRerezEnvironment;
class VaRerezMachine;
class VaRerezEnvironmentQuery;

namespace detail {

// The event a machine builds on its frame for one external event and hands to each
// of its listeners: the id (argument 0) and at most 30 argument values.
class VaRerezExternalEventTemp {
 public:
  static constexpr tl_int32 kMostArguments = 30;

  explicit VaRerezExternalEventTemp(tl_int32 eventId) : eventId_(eventId) {}
  virtual ~VaRerezExternalEventTemp() {}

  virtual tl_int32 GetEventId() const { return eventId_; }
  // The stored values plus one: the id counts as argument 0.
  virtual tl_int32 GetArgumentCount() const { return static_cast<tl_int32>(arguments_.size()) + 1; }

  // 0: the id as an integer; 1 on: a copy of the stored value; an index past the
  // count (or negative) gives the integer 0.
  VaRerezValue GetArgument(tl_int32 i) const;
  // 0 sets the id to the value's AsInt; i >= 1 stores value i, growing the list with
  // integer zeros. Growing past 30 values panics "out of memory."; a negative index
  // does nothing.
  void SetArgument(tl_int32 i, const VaRerezValue& value);

 private:
  tl_int32 eventId_;
  TLUT::TLFixedVector<VaRerezValue, kMostArguments> arguments_;
};

}  // namespace detail

class VaRerezEventListener {
 public:
  virtual ~VaRerezEventListener() {}
  // One external event of the sending machine, delivered synchronously. The event
  // lives for this call only: a listener copies what it keeps, and adds or removes no
  // listener of the sender.
  virtual void OnEvent(const detail::VaRerezExternalEventTemp& event, VaRerezMachine* sender) = 0;
};

// Called after every change of a machine's current state.
typedef void (*VaRerezStateCallback)(VaRerezMachine* machine);

class VaRerezMachine : public VaRerezEventListener {
 public:
  explicit VaRerezMachine(void* context) : context_(context) {}
  // The opaque pointer given at creation, handed on to the machines this one makes.
  void* GetContext() const { return context_; }

  virtual void AddEventListener(VaRerezEventListener* listener) = 0;
  virtual void RemoveEventListener(VaRerezEventListener* listener) = 0;
  virtual void SetEnvironment(VaRerezEnvironment* environment) = 0;
  virtual bool Step(tl_int32 count) = 0;
  virtual bool IsRunning() = 0;
  virtual void SetDebugger(VaRerezDebugger* debugger, const tl_wchar* name) = 0;
  virtual tl_int32 GetEventPhase() = 0;
  virtual void SetStateCallback(VaRerezStateCallback callback) = 0;

 private:
  void* context_;
};

class VaRerezEnvironment {
 public:
  virtual ~VaRerezEnvironment() {}
  // Answers one environment-function call of an expression evaluated for the machine.
  // The record lives for this call only.
  virtual VaRerezValue Query(const VaRerezEnvironmentQuery& call, VaRerezMachine* machine) = 0;
};

// The record of one environment-function call.
class VaRerezEnvironmentQuery {
 public:
  virtual ~VaRerezEnvironmentQuery() {}
  virtual tl_int32 GetFunctionId() const = 0;
  // The values of the call, the function id included (1 for a call without arguments).
  virtual tl_int32 GetArgumentCount() const = 0;
};

// The call record built on the frame of a call: the function id (an integer) and up
// to seven arguments in push order. Environments read the arguments through
// GetArgument from index 1.
class VaRerezEnvironmentQueryImpl : public VaRerezEnvironmentQuery {
 public:
  static constexpr tl_int32 kMostValues = 8;  // the id and seven arguments

  // count values (clamped to 1 .. 8), all the integer 0.
  explicit VaRerezEnvironmentQueryImpl(tl_int32 count)
      : count_(count < 1 ? 1 : (count > kMostValues ? kMostValues : count)) {}

  tl_int32 GetFunctionId() const override { return values_[0].AsInt(); }
  tl_int32 GetArgumentCount() const override { return count_; }
  // 0: the function id; 1 on: the arguments; an index outside 0 .. count - 1 gives the
  // integer 0.
  VaRerezValue GetArgument(tl_int32 i) const {
    return i >= 0 && i < count_ ? values_[i] : VaRerezValue();
  }
  // Stores the function id (AsInt of the value) or argument i.
  void SetFunctionId(const VaRerezValue& id) { values_[0] = VaRerezValue(id.AsInt()); }
  void SetArgument(tl_int32 i, const VaRerezValue& value) {
    if (i >= 1 && i < count_) values_[i] = value;
  }

 private:
  tl_int32 count_;
  VaRerezValue values_[kMostValues];
};

}  // namespace VaRerez
