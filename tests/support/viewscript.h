#pragma once

#include <memory>
#include <optional>

#include <QString>
#include <QVariant>
#include <QWebEnginePage>
#include <QWebEngineScript>

// The value, as text, of a script run in the page's isolated world; empty when no answer came while
// pump(condition) ran. Shared: an answer later than the wait must not land in a finished frame.
template <typename Pump> QString EvaluateInView(QWebEnginePage& page, const QString& script, Pump pump)
{
    auto result = std::make_shared<std::optional<QString>>();
    page.runJavaScript(script, QWebEngineScript::ApplicationWorld,
                       [result](const QVariant& value) { *result = value.toString(); });
    pump([&] { return result->has_value(); });
    return result->value_or(QString());
}
