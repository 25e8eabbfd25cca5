// The shell's tests run on the headless host: virtual clock, message boxes
// answered yes.
#include <gtest/gtest.h>

#include "platform/host/host.h"

namespace {

class HeadlessHost : public ::testing::Environment {
public:
    void SetUp() override {
        HostOptions o;
        o.headless = true;
        o.msgboxAnswer = IDYES;
        ASSERT_EQ(Host_Init(o), 1);
    }
};
const auto* const kEnv = ::testing::AddGlobalTestEnvironment(new HeadlessHost);

}  // namespace
