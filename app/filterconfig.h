/*
 * Holds eight show-or-hide flags in one Values struct behind a single lock. Getters and setters
 * name their field by member pointer and hold the lock for that one access only, so two getters
 * called in a row may see values from before and after a reload. Setters change memory alone; the
 * file is touched by construction and Save.
 */
#pragma once

#include <string>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// Section "Filter" of the per-operator file: which groups of visitors the main window's queue shows.
// Every member locks: the login worker replaces the values while other threads read them.
class FilterConfig
{
public:
    FilterConfig();
    ~FilterConfig();
    FilterConfig(const FilterConfig&) = delete;
    // New values come in through Assign, because the mutex inside values_ can be neither copied
    // nor assigned.
    FilterConfig& operator=(const FilterConfig&) = delete;

    // Returns no result: a Platform::Exception is passed to ReportFileFailure, and the values in
    // memory stay as they were.
    void Save();

    bool GetViewWaitFor() const { return values_.Get(&Values::viewWaitFor); }
    void SetViewWaitFor(bool view) { values_.Set(&Values::viewWaitFor, view); }
    bool GetViewSurfer() const { return values_.Get(&Values::viewSurfer); }
    void SetViewSurfer(bool view) { values_.Set(&Values::viewSurfer, view); }
    bool GetViewInviteNotResponse() const { return values_.Get(&Values::viewInviteNotResponse); }
    void SetViewInviteNotResponse(bool view) { values_.Set(&Values::viewInviteNotResponse, view); }
    bool GetViewChatWithMe() const { return values_.Get(&Values::viewChatWithMe); }
    void SetViewChatWithMe(bool view) { values_.Set(&Values::viewChatWithMe, view); }
    bool GetViewChatWithOthers() const { return values_.Get(&Values::viewChatWithOthers); }
    void SetViewChatWithOthers(bool view) { values_.Set(&Values::viewChatWithOthers, view); }
    bool GetViewTransferToMe() const { return values_.Get(&Values::viewTransferToMe); }
    void SetViewTransferToMe(bool view) { values_.Set(&Values::viewTransferToMe, view); }
    bool GetViewTransferToOthers() const { return values_.Get(&Values::viewTransferToOthers); }
    void SetViewTransferToOthers(bool view) { values_.Set(&Values::viewTransferToOthers, view); }
    bool GetViewOffline() const { return values_.Get(&Values::viewOffline); }
    void SetViewOffline(bool view) { values_.Set(&Values::viewOffline, view); }

private:
    friend void Load(const std::string& path);

    // These initialisers are what a failed read leaves behind, so keep them equal to the key
    // defaults in the source file.
    struct Values
    {
        bool viewWaitFor = true;
        bool viewSurfer = true;
        bool viewInviteNotResponse = true;
        bool viewChatWithMe = true;
        bool viewChatWithOthers = true;
        bool viewTransferToMe = true;
        bool viewTransferToOthers = true;
        bool viewOffline = true;
    };

    void Read();
    static void Write(const Values& values);
    // Replaces all flags in one step under both objects' locks; assigning an object to itself does
    // nothing.
    void Assign(const FilterConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
