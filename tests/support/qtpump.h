#pragma once

#include <chrono>

#include <QApplication>

// Runs Qt's event loop until the condition holds or the limit passes; whether it holds. Generous for a
// loaded machine: a passing test returns as soon as its condition holds.
template <typename Condition>
bool PumpQtUntil(Condition condition, std::chrono::milliseconds limit = std::chrono::seconds(20))
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
