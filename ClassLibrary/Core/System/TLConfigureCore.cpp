/*
 * Reads the "Core" properties and passes them on to the panic, trace, logging and file system
 * settings. TLConfigureCore handles the single keys itself and calls three passes for the key
 * families whose last piece is a name; these passes share ForFamily, which relies on TLCoreKeyName
 * to split the key. The file system is a global pointer that has to be set before the
 * configuration runs, since its settings are otherwise dropped without an error.
 */
#include "ClassLibrary/Core/System/TLConfigureCore.h"

#include "ClassLibrary/Core/System/TLPanic.h"
#include "ClassLibrary/Core/System/TLRuntimeFileSystem.h"
#include "ClassLibrary/Core/System/TLSystemProperties.h"
#include "ClassLibrary/Core/System/TLTrace.h"
#include "ClassLibrary/Core/Text/TLWideCString.h"

namespace {

typedef TLSystemProperties::String String;

// Not owned here. While it is null, the readers still walk the properties but store nothing in a
// file system.
TLSY::TLRuntimeFileSystem* g_fileSystem = nullptr;

// The piece is not terminated, so the lengths are compared first; otherwise "IOx" would match "IO"
// on its first two characters.
bool PieceIs(const tl_wchar* piece, tl_size length, const tl_wchar* word) {
  return length == TLWcslen(word) && TLWcsncmp(piece, word, length) == 0;
}

// Calls apply(name, value) for every key of the family, in key order.
template <class Apply>
void ForFamily(TLSystemProperties* properties, const tl_wchar* family, Apply apply) {
  properties->ForEach([&](const String& key, const String&) {
    const tl_wchar* name;
    tl_size length;
    if (TLCoreKeyName(key.c_str(), key.size(), family, &name, &length)) {
      // The name points into the middle of the key and may be followed by further pieces, so it is
      // copied to get a terminated string of its own.
      String piece = properties->MakeString();
      piece.assign(name, length);
      apply(piece, key);
    }
    return true;
  });
}

}  // namespace

TLSY::TLRuntimeFileSystem* TLSY::TLGetRuntimeFileSystem() { return g_fileSystem; }

// Returns the previous pointer, so that a caller can put it back later.
TLSY::TLRuntimeFileSystem* TLSY::TLSetRuntimeFileSystem(TLRuntimeFileSystem* fileSystem) {
  TLRuntimeFileSystem* previous = g_fileSystem;
  g_fileSystem = fileSystem;
  return previous;
}

// Example: "Core..IO.Alias.data.x" with family "Alias" yields "data" and length 4; the doubled dot
// is skipped and "x" is never looked at. On false the two outputs are left untouched.
bool TLCoreKeyName(const tl_wchar* key, tl_size length, const tl_wchar* family, const tl_wchar** name,
                   tl_size* nameLength) {
  const tl_wchar* expected[3] = {u"Core", u"IO", family};
  tl_size pos = 0;
  for (int piece = 0; piece < 4; ++piece) {
    while (pos < length && key[pos] == u'.') ++pos;
    // The key ended before its fourth piece, as "Core.IO.Alias." does.
    if (pos >= length) return false;
    const tl_size start = pos;
    while (pos < length && key[pos] != u'.') ++pos;
    if (piece < 3) {
      if (!PieceIs(key + start, pos - start, expected[piece])) return false;
    } else {
      *name = key + start;
      *nameLength = pos - start;
    }
  }
  return true;
}

void TLConfigureFileAliases(TLSystemProperties* properties) {
  TLSY::TLRuntimeFileSystem* fs = TLSY::TLGetRuntimeFileSystem();
  ForFamily(properties, u"Alias", [&](const String& name, const String& key) {
    String value = properties->MakeString();
    properties->GetString(value, key, u"");
    if (fs) fs->SetFileAlias(name.c_str(), value.c_str());
  });
}

void TLConfigureFilePatches(TLSystemProperties* properties) {
  TLSY::TLRuntimeFileSystem* fs = TLSY::TLGetRuntimeFileSystem();
  ForFamily(properties, u"Patch", [&](const String& name, const String& key) {
    String value = properties->MakeString();
    properties->GetString(value, key, u"");
    if (fs) fs->SetFilePatch(name.c_str(), value.c_str());
  });
}

// Example: "Core.IO.MaxRetry.data" with value 5 sets mode 1 and count 5 for "data". A value of 0
// is passed on like any other.
void TLConfigureFileRetries(TLSystemProperties* properties) {
  TLSY::TLRuntimeFileSystem* fs = TLSY::TLGetRuntimeFileSystem();
  ForFamily(properties, u"MaxRetry", [&](const String& name, const String& key) {
    TLSY::TLRuntimeRetryPolicy policy;
    policy.mode = 1;
    policy.count = properties->GetInt(key, 0);
    if (fs) fs->SetFileRetryPolicy(name.c_str(), policy);
  });
}

namespace {
TLLoggingConfigurationHook loggingConfigurationHook = nullptr;
}  // namespace

// Must be called before TLConfigureCore to have an effect, because the hook is called only from
// there. Null removes it.
void TLSetLoggingConfigurationHook(TLLoggingConfigurationHook hook) { loggingConfigurationHook = hook; }

void TLConfigureCore(TLSystemProperties* properties) {
  TLSY::TLRuntimeFileSystem* fs = TLSY::TLGetRuntimeFileSystem();

  const String mode = properties->GetString(u"Core.System.TLPanic.Mode", u"");
  // The words must match exactly. A missing or different value leaves the present panic mode in
  // force.
  if (mode == u"InvokeDebugger") {
    TLSetPanicMode(kTLPanicInvokeDebugger);
  } else if (mode == u"CoreDump") {
    TLSetPanicMode(kTLPanicCoreDump);
  } else if (mode == u"ThrowException") {
    TLSetPanicMode(kTLPanicThrowException);
  }
  TLTraceSetEnabled(properties->GetBool(u"Core.System.TLTrace.Enabled", false));
  // Read for completeness; the assert handler and the debugger hook do not use them.
  properties->GetBool(u"Core.System.TLAssert.Enabled", false);
  properties->GetBool(u"Core.System.Debugger.Enabled", false);
  // The logging switches ("Core.Logging.Enabled", "Core.Logging.ConfigureBySystemProperty")
  // go to the logging framework when it is part of the program.
  const bool loggingEnabled = properties->GetBool(u"Core.Logging.Enabled", false);
  // The first switch is the default of the second: with only "Core.Logging.Enabled" set to true,
  // the hook receives true for both.
  const bool configureLogging = properties->GetBool(u"Core.Logging.ConfigureBySystemProperty", loggingEnabled);
  if (loggingConfigurationHook) loggingConfigurationHook(properties, loggingEnabled, configureLogging);

  // The "MaxRetry" pass runs further down, so a key "Core.IO.MaxRetry.title" sends its policy for
  // "title" after this one.
  if (properties->GetBool(u"Core.IO.Install.Retry", false) && fs) {
    TLSY::TLRuntimeRetryPolicy policy;
    policy.mode = 3;
    policy.count = -1;
    fs->SetFileRetryPolicy(u"title", policy);
  }
  // Unlike the other switches here, this one is on when the key is absent, and it is passed on in
  // either state.
  const bool patches = properties->GetBool(u"Core.IO.PatchSystem.Enabled", true);
  if (fs) fs->SetPatchSystemEnabled(patches);

  TLConfigureFileAliases(properties);
  TLConfigureFilePatches(properties);
  TLConfigureFileRetries(properties);

  // "Core.IO.Title.MaxRetry": the policy of "title" is fetched and the count read,
  // and nothing is stored back (the key changes nothing).
  const String titleRetry = properties->GetString(u"Core.IO.Title.MaxRetry", u"");
  // The third piece of this key is "Title", so none of the family passes picks it up.
  if (!titleRetry.empty()) {
    TLSY::TLRuntimeRetryPolicy policy;
    policy.mode = 1;
    if (fs) fs->GetFileRetryPolicy(u"title", &policy);
    properties->GetInt(u"Core.IO.Title.MaxRetry", 0);
  }
  if (properties->GetBool(u"Core.IO.Certification.DebugCheck", false) && fs) fs->DebugCheckCertification();
}
