#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>

#include "crm/crmfixture.h"
#include "ui/main/unitmainform.h"

// The main window over the customer records of the chat simulator, opened and settled: what it asks as it
// opens is answered and counted in `seen`.
class MainFormRecordsTest : public CRMTesting::CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        std::filesystem::create_directories(folder / "data/chat");
        form = std::make_unique<Kelmaride::Quorlex::TMainForm>(nullptr, &*agent, &*manager);
        // The window asks for the chat subjects and card categories as it opens.
        EXPECT_TRUE(PumpUntil([&] { return server.Requests().size() >= 2; }));
        seen = server.Requests().size();
    }
    void TearDown() override
    {
        form.reset();
        CRMTest::TearDown();
    }

    std::unique_ptr<Kelmaride::Quorlex::TMainForm> form;
    std::size_t seen = 0;
};
