// The effects debug manager's run-time class record: found by both names, based on the
// manager's record, never created by name, and its cast and destruction by reference.
#include <gtest/gtest.h>

#include "ApplicationLibrary/QFX/FXLibrary/source/manager/FXDebugManager.h"
#include "ApplicationLibrary/QFX/FXLibrary/tests/QfxTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "ClassLibrary/Core/Reflection/TLInvokeContext.h"

namespace debugmanagertest {

using QFX::FXDebugManager;
using QFX::FXManager;
using TLRF::TLObjectRef;
using TLRF::TLRuntimeClass;

class DebugManager : public qfxtest::StartedLibrary {};

TEST_F(DebugManager, TheRecordIsFoundByNameWithTheManagersAsItsBase) {
  TLRuntimeClass* record = FXDebugManager::GetRuntimeClassStatic();
  ASSERT_NE(nullptr, record);
  EXPECT_EQ(record, TLRuntimeClass::FindByName("FXDebugManager"));
  EXPECT_EQ(record, TLRuntimeClass::FindByName(u"FXDebugManager"));
  EXPECT_STREQ("FXDebugManager", record->GetName());
  EXPECT_EQ(FXManager::GetRuntimeClassStatic(), record->GetBaseClass());
  EXPECT_TRUE(record->IsDerivedFrom(FXManager::GetRuntimeClassStatic()));
  EXPECT_FALSE(record->IsPrimitive());
  // The 32-bit original's 464 against 400: here the debug manager is larger than the
  // manager it derives from.
  EXPECT_GT(record->GetInstanceSize(), FXManager::GetRuntimeClassStatic()->GetInstanceSize());
  EXPECT_EQ(sizeof(FXDebugManager), record->GetInstanceSize());
  EXPECT_EQ(record, TLRuntimeClass::FindByTypeKey(record->GetTypeKey()));
  FXDebugManager fresh;
  EXPECT_EQ(0u, fresh.DebugWord(15));
  EXPECT_NE(record->GetTypeKey(), FXManager::GetRuntimeClassStatic()->GetTypeKey());
  // No constructor: creation by name gives nothing.
  EXPECT_EQ(nullptr, record->GetConstructor());
  TLRF::TLRuntimeConstructionContext context(heap.Get(), false);
  TLObjectRef made;
  record->CreateInstance(made, &context);
  EXPECT_TRUE(made.IsEmpty());
}

TEST_F(DebugManager, CastAndDestroyByReference) {
  TLObjectRef empty;
  EXPECT_EQ(nullptr, FXDebugManager::CastFrom(empty));
  FXDebugManager::DestroyInstance(empty, heap.Get());
  EXPECT_TRUE(empty.IsEmpty());
  EXPECT_EQ(nullptr, empty.runtimeClass);

  FXManager plain;
  TLObjectRef toPlain{FXManager::GetRuntimeClassStatic(), &plain};
  EXPECT_EQ(nullptr, FXDebugManager::CastFrom(toPlain));

  auto* debug = new (alignof(FXDebugManager), heap.Get()) FXDebugManager();
  ASSERT_NE(nullptr, debug);
  TLObjectRef toDebug{debug->GetRuntimeClass(), debug};
  EXPECT_EQ(FXDebugManager::GetRuntimeClassStatic(), toDebug.runtimeClass);
  EXPECT_EQ(debug, FXDebugManager::CastFrom(toDebug));
  FXDebugManager::DestroyInstance(toDebug, heap.Get());
  EXPECT_TRUE(toDebug.IsEmpty());
  EXPECT_EQ(nullptr, toDebug.runtimeClass);
}

}  // namespace debugmanagertest
