/*
 * Asks the page for the middle of the element, pumps the event loop until the answer comes, then
 * sends a press and a release to the widget that takes the view's input.
 */
#pragma once

#include <optional>

#include <QApplication>
#include <QMouseEvent>
#include <QStringList>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>
#include <QWebEngineView>

#include <gtest/gtest.h>

#include "support/qtpump.h"

// A real click of the mouse button on the middle of the element with the id, as the operator's hand
// gives it; the view must be shown.
inline void ClickElementIn(QWebEngineView& view, const QString& id, Qt::MouseButton button = Qt::LeftButton)
{
    std::optional<QVariant> box;
    view.page()->runJavaScript(
        QStringLiteral("(function () { var r = document.getElementById('%1').getBoundingClientRect();"
                       " return [Math.round(r.left + r.width / 2), Math.round(r.top + r.height / 2)].join(); })()")
            .arg(id),
        QWebEngineScript::ApplicationWorld, [&](const QVariant& value) { box = value; });
    PumpQtUntil([&] { return box.has_value(); });
    // A missing element makes the script throw and leaves an empty value; empty text splits into
    // one part, so the size check stops here.
    const QStringList centre = box.value_or(QVariant()).toString().split(u',');
    ASSERT_EQ(centre.size(), 2) << id.toStdString();
    // Mouse input is handled by the view's focus proxy, not by the view.
    QWidget* target = view.focusProxy();
    ASSERT_NE(target, nullptr);
    const QPointF at(centre[0].toDouble(), centre[1].toDouble());
    const QPointF global = target->mapToGlobal(at);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The released button is no longer among those held, hence NoButton.
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}
