/*
 * Checks through the fixture's CheckFlags that the two bar flags of the View section default to
 * true and are written back.
 */
#include <gtest/gtest.h>

#include "test_appconfig_fixture.h"

using ViewConfigTest = AppConfigTest;
using View = AppConfig::ViewConfig;

TEST_F(ViewConfigTest, BarFlagsReadDefaultAndWriteBack)
{
    CheckFlags<View>("View", &AppConfig::GetViewConfig,
                     {
                         {"IsToolBar", true, &View::GetIsToolBar, &View::SetIsToolBar},
                         {"IsStatusBar", true, &View::GetIsStatusBar, &View::SetIsStatusBar},
                     });
}
