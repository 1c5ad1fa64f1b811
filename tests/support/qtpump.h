#pragma once

#include <chrono>

#include <QApplication>

#include "support/patience.h"

// Runs Qt's event loop until the condition holds or the limit passes; whether it holds.
template <typename Condition> bool PumpQtUntil(Condition condition, std::chrono::milliseconds limit = kEventPatience)
{
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!condition() && std::chrono::steady_clock::now() < end)
        QApplication::processEvents(QEventLoop::AllEvents, 10);
    return condition();
}
