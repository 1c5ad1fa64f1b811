#pragma once

#include <QApplication>
#include <QCursor>

namespace Kelmaride::Quorlex {

// A dialog's busy state as Qt's wait cursor: pushed once when it starts, popped once when it ends or
// the owner goes, so no path leaves the application on the wait cursor.
class BusyCursor
{
public:
    BusyCursor() = default;
    ~BusyCursor() { Set(false); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;

    void Set(bool busy)
    {
        if (busy == shown_)
            return;
        shown_ = busy;
        if (busy)
            QApplication::setOverrideCursor(Qt::WaitCursor);
        else
            QApplication::restoreOverrideCursor();
    }

    bool Shown() const { return shown_; }

private:
    bool shown_ = false;
};

} // namespace Kelmaride::Quorlex
