/*
 * Turns a Windows-style message box request into a modal QMessageBox and the clicked button back
 * into a Windows answer code. Show takes the button set and the icon from separate bit fields of
 * the request's type, runs the box and lets AnswerOf translate the outcome. The port registers
 * itself on construction and reinstates the earlier one on destruction, so nested ports must go in
 * reverse order.
 */
#include "platform/qt/qtmessagebox.h"

#include <QApplication>
#include <QMessageBox>
#include <QString>

namespace Kelmaride::Platform {

namespace {

QMessageBox::StandardButtons ButtonsOf(unsigned type)
{
    switch (type & kMessageBoxButtonsMask) {
    case MB_OKCANCEL:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MB_YESNO:
        return QMessageBox::Yes | QMessageBox::No;
    case MB_YESNOCANCEL:
        return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    // A button set without a case of its own still gets one button to close the box with.
    default:
        return QMessageBox::Ok;
    }
}

QMessageBox::Icon IconOf(unsigned type)
{
    switch (type & kMessageBoxIconMask) {
    case MB_ICONERROR:
        return QMessageBox::Critical;
    case MB_ICONQUESTION:
        return QMessageBox::Question;
    case MB_ICONWARNING:
        return QMessageBox::Warning;
    case MB_ICONINFORMATION:
        return QMessageBox::Information;
    default:
        return QMessageBox::NoIcon;
    }
}

int AnswerOf(QMessageBox::StandardButton button, QMessageBox::StandardButtons offered)
{
    switch (button) {
    case QMessageBox::Ok:
        return IDOK;
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    default:
        // Closed without a button (rejected from outside): the answer of its escape button.
        if (offered & QMessageBox::Cancel)
            return IDCANCEL;
        // Without Cancel, a Yes/No box answers IDNO and a box with OK alone IDOK, so the caller
        // gets the code of a button it offered.
        return (offered & QMessageBox::No) ? IDNO : IDOK;
    }
}

} // namespace

QtMessageBoxPort::QtMessageBoxPort() : previous_(InstallMessageBoxPort(this)) {}

QtMessageBoxPort::~QtMessageBoxPort()
{
    InstallMessageBoxPort(previous_);
}

int QtMessageBoxPort::Show(const MessageBoxRequest& request)
{
    const QMessageBox::StandardButtons buttons = ButtonsOf(request.type);
    QMessageBox box(IconOf(request.type), QString::fromStdU16String(request.title),
                    QString::fromStdU16String(request.text), buttons, QApplication::activeWindow());
    // Texts may carry what a visitor typed: never interpreted as markup.
    box.setTextFormat(Qt::PlainText);
    // Set before the box is shown, because changing window flags hides a visible widget.
    if (request.type & MB_TOPMOST)
        box.setWindowFlag(Qt::WindowStaysOnTopHint);
    // Runs a nested event loop, so other events of the application are handled before this
    // returns.
    box.exec();
    return AnswerOf(box.standardButton(box.clickedButton()), buttons);
}

} // namespace Kelmaride::Platform
