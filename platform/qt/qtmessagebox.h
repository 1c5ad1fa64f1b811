#pragma once

#include "platform/messagebox.h"

namespace Kelmaride::Platform {

// Shows message boxes as QMessageBox. Installed for its lifetime; the previous port comes back after.
class QtMessageBoxPort : public MessageBoxPort
{
public:
    QtMessageBoxPort();
    ~QtMessageBoxPort() override;
    QtMessageBoxPort(const QtMessageBoxPort&) = delete;
    QtMessageBoxPort& operator=(const QtMessageBoxPort&) = delete;

    // The owner is not mapped to a widget yet: every box is modal to the active window.
    int Show(const MessageBoxRequest& request) override;

private:
    MessageBoxPort* previous_;
};

} // namespace Kelmaride::Platform
