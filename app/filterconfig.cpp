/*
 * Moves the queue's filter flags between the per-operator file and memory. The constructor fills
 * the values straight from the file; Save takes a locked copy and writes that, so the file work
 * runs without holding the lock. Read and Write share the same Key constants, which keeps the
 * entry names of both directions alike. A Platform::Exception on either path goes to
 * ReportFileFailure instead of the caller.
 */
#include "app/filterconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "Filter";

// In file order, which is not the order of the fields: the surfers come first.
constexpr Key<bool> kViewSurfer{"ViewSurfer", true};
constexpr Key<bool> kViewWaitFor{"ViewWaitFor", true};
constexpr Key<bool> kViewInviteNotResponse{"ViewInviteNotResponse", true};
constexpr Key<bool> kViewChatWithMe{"ViewChatWithMe", true};
constexpr Key<bool> kViewChatWithOthers{"ViewChatWithOthers", true};
constexpr Key<bool> kViewTransferToMe{"ViewTransferToMe", true};
constexpr Key<bool> kViewTransferToOthers{"ViewTransferToOthers", true};
constexpr Key<bool> kViewOffline{"ViewOffline", true};

} // namespace

FilterConfig::FilterConfig()
{
    // Caught here so that construction still succeeds: fields Read had not reached keep their
    // in-class default of true, which shows their group.
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

FilterConfig::~FilterConfig()
{
    // Members are destroyed only after this body ends, so values_ is still whole for a Save made
    // here.
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock. Every field starts at its default of true.
void FilterConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = OperatorFile();
    // The AppConfig:: prefix is needed: inside the class, plain Read finds the member function
    // without parameters, which hides the namespace's function.
    values.viewSurfer = AppConfig::Read(file, kSection, kViewSurfer);
    values.viewWaitFor = AppConfig::Read(file, kSection, kViewWaitFor);
    values.viewInviteNotResponse = AppConfig::Read(file, kSection, kViewInviteNotResponse);
    values.viewChatWithMe = AppConfig::Read(file, kSection, kViewChatWithMe);
    values.viewChatWithOthers = AppConfig::Read(file, kSection, kViewChatWithOthers);
    values.viewTransferToMe = AppConfig::Read(file, kSection, kViewTransferToMe);
    values.viewTransferToOthers = AppConfig::Read(file, kSection, kViewTransferToOthers);
    values.viewOffline = AppConfig::Read(file, kSection, kViewOffline);
}

void FilterConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void FilterConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    file.WriteBool(kSection, kViewSurfer.name, values.viewSurfer);
    file.WriteBool(kSection, kViewWaitFor.name, values.viewWaitFor);
    file.WriteBool(kSection, kViewInviteNotResponse.name, values.viewInviteNotResponse);
    file.WriteBool(kSection, kViewChatWithMe.name, values.viewChatWithMe);
    file.WriteBool(kSection, kViewChatWithOthers.name, values.viewChatWithOthers);
    file.WriteBool(kSection, kViewTransferToMe.name, values.viewTransferToMe);
    file.WriteBool(kSection, kViewTransferToOthers.name, values.viewTransferToOthers);
    file.WriteBool(kSection, kViewOffline.name, values.viewOffline);
}

} // namespace Kelmaride::Quorlex::AppConfig
