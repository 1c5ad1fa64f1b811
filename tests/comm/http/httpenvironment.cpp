#include <optional>

#include <gtest/gtest.h>

#include "comm/http/httpglobal.h"

namespace {

// libcurl's process-wide set-up, as main makes it, around every test of the suite.
class HttpEnvironment : public ::testing::Environment
{
public:
    void SetUp() override { global.emplace(); }
    void TearDown() override { global.reset(); }

private:
    std::optional<Kelmaride::Net::HttpGlobal> global;
};

[[maybe_unused]] const auto* const environment = ::testing::AddGlobalTestEnvironment(new HttpEnvironment);

} // namespace
