/*
 * Makes the fakes known to reflection by name with a constructor; NotPlayerData alone gets no base
 * class entry, so a check for PlayerData can tell it from the other two.
 */
#include "ApplicationLibrary/Wickerline2/tests/WLTestFakes.h"

TL_REGISTER_RUNTIME_CLASS(wltest::FakePlayerData, "wltest::FakePlayerData");
TL_RUNTIME_BASE_CLASS(wltest::FakePlayerData, TLWLD::PlayerData);
TL_RUNTIME_CONSTRUCTOR(wltest::FakePlayerData, "wltest::FakePlayerData");
TL_REGISTER_RUNTIME_CLASS(wltest::NotPlayerData, "wltest::NotPlayerData");
TL_RUNTIME_CONSTRUCTOR(wltest::NotPlayerData, "wltest::NotPlayerData");
TL_REGISTER_RUNTIME_CLASS(wltest::FakeLivePlayerData, "wltest::FakeLivePlayerData");
TL_RUNTIME_BASE_CLASS(wltest::FakeLivePlayerData, TLWLD::PlayerData);
TL_RUNTIME_CONSTRUCTOR(wltest::FakeLivePlayerData, "wltest::FakeLivePlayerData");
