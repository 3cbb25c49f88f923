// The core configuration readers: turn the engine's own "Core" system properties
// into settings of the engine modules (panic mode, trace output, the file system's
// aliases, patches, retry policies and patch switch). Run once by the runtime's
// start-up; they keep no state of their own.
#pragma once

#include "ClassLibrary/Core/Kernel/TLTypes.h"

class TLSystemProperties;

void TLConfigureCore(TLSystemProperties* properties);

// The logging framework's part of the core configuration: the logging module (which
// this module cannot name) installs it when it is linked in; without it the logging
// switches are read and left unused. enabled is "Core.Logging.Enabled" (default
// false), configure "Core.Logging.ConfigureBySystemProperty" (default: enabled).
typedef void (*TLLoggingConfigurationHook)(TLSystemProperties* properties, bool enabled, bool configure);
void TLSetLoggingConfigurationHook(TLLoggingConfigurationHook hook);
// The three passes over every pair: "Core.IO.Alias.<name>", "Core.IO.Patch.<name>"
// and "Core.IO.MaxRetry.<name>" (dots may repeat; pieces after the name are ignored).
void TLConfigureFileAliases(TLSystemProperties* properties);
void TLConfigureFilePatches(TLSystemProperties* properties);
void TLConfigureFileRetries(TLSystemProperties* properties);

// The fourth piece of a key whose first three pieces are "Core", "IO" and the family
// word, split at runs of dots; false when the key is not of the family.
bool TLCoreKeyName(const tl_wchar* key, tl_size length, const tl_wchar* family, const tl_wchar** name,
                   tl_size* nameLength);
