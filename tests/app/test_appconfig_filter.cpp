/*
 * Checks the flags in section "Filter" that choose which visitor groups are shown. All eight
 * default to true, and the fixture's CheckFlags does the work from one table.
 */
#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using FilterConfigTest = AppConfigTest;
using Filter = AppConfig::FilterConfig;

// In file order, where the surfers come before the visitors who wait.
TEST_F(FilterConfigTest, QueueGroupFlagsReadDefaultAndWriteBackInFileOrder)
{
    // Keep the rows in the order of the keys in the file, and give each key its own getter and
    // setter; a new flag needs a row here.
    CheckFlags<Filter>(
        "Filter", &AppConfig::GetFilterConfig,
        {
            {"ViewSurfer", true, &Filter::GetViewSurfer, &Filter::SetViewSurfer},
            {"ViewWaitFor", true, &Filter::GetViewWaitFor, &Filter::SetViewWaitFor},
            {"ViewInviteNotResponse", true, &Filter::GetViewInviteNotResponse, &Filter::SetViewInviteNotResponse},
            {"ViewChatWithMe", true, &Filter::GetViewChatWithMe, &Filter::SetViewChatWithMe},
            {"ViewChatWithOthers", true, &Filter::GetViewChatWithOthers, &Filter::SetViewChatWithOthers},
            {"ViewTransferToMe", true, &Filter::GetViewTransferToMe, &Filter::SetViewTransferToMe},
            {"ViewTransferToOthers", true, &Filter::GetViewTransferToOthers, &Filter::SetViewTransferToOthers},
            {"ViewOffline", true, &Filter::GetViewOffline, &Filter::SetViewOffline},
        });
}
