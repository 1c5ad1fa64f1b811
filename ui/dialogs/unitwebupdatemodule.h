#pragma once

#include <QObject>

namespace Kelmaride::Quorlex {

// One update component: whether the update description offers a newer version.
class TWebUpdate : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    bool NewVersionAvailable() const { return false; }
};

// The update wizard: downloads and restarts.
class TWebUpdateWizard : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;
    void Execute() {}
};

// The update and skin module, created before any window.
class TWebUpdateModule : public QObject
{
    Q_OBJECT

public:
    explicit TWebUpdateModule(QObject* owner = nullptr);

    TWebUpdate* WebUpdate1;
    TWebUpdate* WebUpdate2;
    TWebUpdateWizard* WebUpdateWizard1;
};

} // namespace Kelmaride::Quorlex
