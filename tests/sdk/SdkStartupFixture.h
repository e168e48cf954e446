#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "engine/PlatformPrefs.h"
#include "engine/World.h"
#include "services/DeviceProfile.h"
#include "services/ServiceCallLog.h"
#include "services/SimulatedDevice.h"

// A test world for the SDK's start-up pieces: in-memory preferences, a captured log, the
// service calls recorded, and a fresh simulated device (so every simulated service starts
// new). Frames last 1/60 s.
class SdkStartupTest : public ::testing::Test {
  protected:
    static constexpr double FRAME = 1.0 / 60;

    SdkStartupTest() { UseDevice(services::DeviceProfile{}); }

    // Call before anything touches a service.
    void UseDevice(services::DeviceProfile profile) {
        device = std::make_shared<services::SimulatedDevice>(std::move(profile));
        services::SimulatedDevice::Install(device);
    }

    template <class T>
    T* Add(const char* name = "Object") {
        return world.CreateObject(name)->AddComponent<T>();
    }

    void Frames(int count) {
        for (int i = 0; i < count; ++i)
            world.Step(FRAME);
    }
    void RunSeconds(double seconds) { Frames(static_cast<int>(std::ceil(seconds / FRAME - 1e-9))); }

    // Index of the first log line equal to text at or after `from`, or -1.
    int LineIndex(const std::string& text, int from = 0) const {
        const auto texts = log.Texts();
        for (int i = from; i < static_cast<int>(texts.size()); ++i)
            if (texts[i] == text)
                return i;
        return -1;
    }

    // Operations of the recorded calls into one service, in order.
    std::vector<std::string> CallOps(const std::string& sdk) const {
        std::vector<std::string> ops;
        for (auto& e : calls.Calls(sdk))
            ops.push_back(e.op);
        return ops;
    }

    engine::ScopedMemoryPrefs prefs;
    engine::LogCapture log;
    services::ServiceCallRecorder calls;
    std::shared_ptr<services::SimulatedDevice> device;
    engine::World world;
};
