// The logging configurator: turns system properties whose keys begin with
// "Core_Logging" into a running logging set-up through reflection. It creates
// appenders, layouts and conditions by registered class name, calls their reflected
// setters by name and gives categories their levels, flags and appenders.
//
// Only the logging framework's own classes (repositories, strategies, appenders,
// layouts and conditions) can be created from properties, and only their setters
// (methods whose names begin with "Set", "Add", "Remove" or "Clear") can be called: a
// property file must not be able to construct arbitrary classes or call arbitrary
// methods of the program.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"
#include "ClassLibrary/Core/Logging/TLLogLevel.h"
#include "ClassLibrary/Core/Reflection/TLReflectionTypes.h"
#include "ClassLibrary/Core/Text/TLString.h"

namespace TLKR {
class TLAllocator;
}

namespace TLLG {

class TLCategoryRepository;

// The level syntax: a level name ("NEVER" ... "FATAL") or "LogLevel(<decimal>)".
bool TLParseLogLevel(const tl_wchar* text, tl_size length, tl_int32& level);

// The key and value text of one property.
struct TLLoggingProperty {
  const TLString* key;
  const TLString* value;
};

class TLLoggingConfigurator {
 public:
  // A run over properties in key order, values already expanded.
  TLLoggingConfigurator(const TLLoggingProperty* properties, tl_size count, TLCategoryRepository* repository,
                        TLKR::TLAllocator* allocator);
  ~TLLoggingConfigurator();
  TLLoggingConfigurator(const TLLoggingConfigurator&) = delete;
  TLLoggingConfigurator& operator=(const TLLoggingConfigurator&) = delete;

  // Creates the objects, sets their properties, activates the appenders and
  // configures the categories; true when no creation or setter failed.
  bool Configure();

  // May a property create an instance of this class?
  static bool IsConfigurableClass(const TLRF::TLRuntimeClass* runtimeClass);
  // May a property call the method of this name?
  static bool IsConfigurableMethod(const tl_wchar* name);

 private:
  struct Impl;
  Impl* impl_;
};

}  // namespace TLLG
