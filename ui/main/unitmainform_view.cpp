// The frame of the window: tool bar and status bar, their icons and colours, the queue filter.
#include "ui/main/unitmainform.h"

#include <QAction>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QListWidget>
#include <QStatusBar>
#include <QWidget>

#include "app/appconfig.h"
#include "app/viewconfig.h"
#include "platform/qt/ctlballoon.h"

namespace Kelmaride::Quorlex {

void TMainForm::ApplyViewSettings()
{
    // The menu's check mark and the bar itself take the same setting, so the two agree after each
    // call.
    const AppConfig::ViewConfig& view = AppConfig::GetViewConfig();
    MenuItem_IsStatusBar->setChecked(view.GetIsStatusBar());
    statusBar()->setVisible(view.GetIsStatusBar());
    MenuItem_IsToolBar->setChecked(view.GetIsToolBar());
    Panel_ToolBar->setVisible(view.GetIsToolBar());
    // Switched off or on again, the prompts' list follows.
    RefillWaitForEvalue();
}

void TMainForm::LoadToolbarIcons(std::vector<QIcon>& imageList, const QString& prefix, int count)
{
    // Icons are looked up in the resources by name; a missing one leaves its place empty.
    std::vector<QIcon> icons;
    for (int index = 1; index <= count; ++index) {
        const QString path = QStringLiteral(":/icons/%1%2.png").arg(prefix).arg(index);
        // The empty icon holds the place, so the icons after a missing one keep their index.
        icons.push_back(QFile::exists(path) ? QIcon(path) : QIcon());
    }
    // The caller's list is replaced in one go once the new one is complete; whatever it held
    // before is gone.
    imageList = std::move(icons);
}

void TMainForm::SetFrameColors(std::int32_t fill, std::int32_t line)
{
    Platform::SetFillColor(fill);
    const QString lineColor = Platform::ToQColor(line).name();
    // The splitters are looked up by object name, and one that is not found is passed over.
    for (const char* name : {"Splitter3", "Splitter2", "Splitter4", "Splitter6"}) {
        if (auto* splitter = findChild<QWidget*>(name))
            splitter->setStyleSheet(QStringLiteral("QSplitter::handle { background: %1; }").arg(lineColor));
    }
    // The selector with the object's name keeps the rule to this panel; a bare background rule
    // would be inherited by the widgets inside it.
    Panel_Compart->setStyleSheet(QStringLiteral("#Panel_Compart { background: %1; }").arg(lineColor));
    const QString fillColor = Platform::ToQColor(fill).name();
    for (QListWidget* bar : {InspectorBar_Chat, InspectorBar_Set})
        bar->setStyleSheet(QStringLiteral("QListWidget { background: %1; }").arg(fillColor));
}

void TMainForm::StatusBar1DrawPanel(int panel, const QRect& rect)
{
    // Only the first panel's place is remembered; drawing the other panels changes nothing.
    if (panel == 0)
        FProgressRect = rect;
}

QString TMainForm::StatusPanelText(int panel) const
{
    // Panels count from 0, and the number must be that of an existing panel.
    return StatusBar1Panels.at(static_cast<std::size_t>(panel))->text();
}

void TMainForm::SetStatusPanelText(int panel, const QString& text)
{
    StatusBar1Panels.at(static_cast<std::size_t>(panel))->setText(text);
}

void TMainForm::ApplyQueueFilter()
{
    InstallQueueFilter();
}

} // namespace Kelmaride::Quorlex
