#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "Platform/Input/XInput.h"

namespace {

class XInputTest : public ::testing::Test {
 protected:
  XInputTest() { XInputLocalSetHeadless(true); }
  ~XInputTest() override { XInputLocalClearPads(); }
};

TEST_F(XInputTest, HeadlessThereIsNoPad) {
  XINPUT_STATE state = {};
  for (DWORD pad = 0; pad < kXInputPadCount; ++pad) EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, XInputGetState(pad, &state));
  EXPECT_EQ(ERROR_BAD_ARGUMENTS, XInputGetState(4, &state));
  EXPECT_EQ(ERROR_BAD_ARGUMENTS, XInputGetState(0, nullptr));
}

TEST_F(XInputTest, LocalPadsAnswerWithTheirStateAndCountPackets) {
  XINPUT_GAMEPAD pad = {};
  pad.wButtons = XINPUT_GAMEPAD_A | XINPUT_GAMEPAD_DPAD_LEFT;
  pad.sThumbLY = -1200;
  XInputLocalSetPad(2, &pad);
  XINPUT_STATE state = {};
  ASSERT_EQ(ERROR_SUCCESS, XInputGetState(2, &state));
  EXPECT_EQ(pad.wButtons, state.Gamepad.wButtons);
  EXPECT_EQ(-1200, state.Gamepad.sThumbLY);
  const DWORD packet = state.dwPacketNumber;
  pad.wButtons = XINPUT_GAMEPAD_B;
  XInputLocalSetPad(2, &pad);
  ASSERT_EQ(ERROR_SUCCESS, XInputGetState(2, &state));
  EXPECT_EQ(XINPUT_GAMEPAD_B, state.Gamepad.wButtons);
  EXPECT_NE(packet, state.dwPacketNumber);
  EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, XInputGetState(1, &state));
  XInputLocalSetPad(2, nullptr);
  EXPECT_EQ(ERROR_DEVICE_NOT_CONNECTED, XInputGetState(2, &state));
}

TEST_F(XInputTest, QueriesFromManyThreads) {
  XINPUT_GAMEPAD pad = {};
  pad.wButtons = XINPUT_GAMEPAD_Y;
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([t, pad] {
      for (int i = 0; i < 200; ++i) {
        XInputLocalSetPad(static_cast<DWORD>(t), &pad);
        XINPUT_STATE state = {};
        EXPECT_EQ(ERROR_SUCCESS, XInputGetState(static_cast<DWORD>(t), &state));
        EXPECT_EQ(XINPUT_GAMEPAD_Y, state.Gamepad.wButtons);
      }
    });
  }
  for (std::thread& t : threads) t.join();
}

}  // namespace
