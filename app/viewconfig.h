#pragma once

#include <string>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// Section "View" of the per-operator file: which bars the main window shows. Every member locks: the
// login worker replaces the values while other threads read them.
class ViewConfig
{
public:
    ViewConfig();
    ~ViewConfig();
    ViewConfig(const ViewConfig&) = delete;
    ViewConfig& operator=(const ViewConfig&) = delete;

    void Save();

    bool GetIsToolBar() const { return values_.Get(&Values::isToolBar); }
    void SetIsToolBar(bool isToolBar) { values_.Set(&Values::isToolBar, isToolBar); }
    bool GetIsStatusBar() const { return values_.Get(&Values::isStatusBar); }
    void SetIsStatusBar(bool isStatusBar) { values_.Set(&Values::isStatusBar, isStatusBar); }

private:
    friend void Load(const std::string& path);

    struct Values
    {
        bool isToolBar = false;
        bool isStatusBar = false;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const ViewConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
