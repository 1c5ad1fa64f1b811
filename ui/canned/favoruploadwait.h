#pragma once

#include <cstdint>
#include <functional>

#include "ui/canned/favoredit.h"

class QDialog;

namespace Kelmaride::Quorlex {

// The upload of a favourites dialog with its waiting state: hourglass and a disabled dialog from the
// upload to the answer, or to the dialog's end.
class FavorUploadWait
{
public:
    FavorUploadWait(BusinessAgent& agent, QDialog& dialog) : upload_(agent), dialog_(dialog) {}
    ~FavorUploadWait();
    FavorUploadWait(const FavorUploadWait&) = delete;
    FavorUploadWait& operator=(const FavorUploadWait&) = delete;

    // Sends the copy; answered gets the success flag and should call Finish.
    void Start(const Favor& copy, std::function<void(bool ok)> answered);
    // Ends the wait; success closes the dialog with OK, failure tells the text and leaves it open.
    void Finish(bool ok, std::int32_t failureId, const char16_t* failure);
    bool Waiting() const { return upload_.Waiting(); }

private:
    void EndWait();

    FavorEdit::FavorUpload upload_;
    QDialog& dialog_;
    bool cursorSet_ = false;
};

} // namespace Kelmaride::Quorlex
