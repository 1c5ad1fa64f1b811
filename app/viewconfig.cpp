/*
 * Reads two display flags from an ini file on construction and writes them back through Save,
 * which the destructor also hands to SaveOnDestruction. The defaults are set before the read, so
 * the flags have values even when the file cannot be read. A Platform::Exception from either
 * direction goes to ReportFileFailure.
 */
#include "app/viewconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "View";
constexpr Key<bool> kIsToolBar{"IsToolBar", true};
constexpr Key<bool> kIsStatusBar{"IsStatusBar", true};

} // namespace

ViewConfig::ViewConfig()
{
    Values& values = values_.Unshared();
    values.isToolBar = kIsToolBar.defaultValue;
    values.isStatusBar = kIsStatusBar.defaultValue;
    try {
        // If this throws partway, flags already read keep the file's values and the rest keep
        // their defaults.
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

ViewConfig::~ViewConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void ViewConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = OperatorFile();
    values.isToolBar = AppConfig::Read(file, kSection, kIsToolBar);
    values.isStatusBar = AppConfig::Read(file, kSection, kIsStatusBar);
}

void ViewConfig::Save()
{
    try {
        // Write is static and works only from its argument, so both flags come from one Snapshot
        // call.
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void ViewConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    file.WriteBool(kSection, kIsToolBar.name, values.isToolBar);
    file.WriteBool(kSection, kIsStatusBar.name, values.isStatusBar);
}

} // namespace Kelmaride::Quorlex::AppConfig
