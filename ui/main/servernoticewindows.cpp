/*
 * Shows the server's update notices and notifications in a TFrmUpdateHint made on the stack for
 * each call, so the object behind the interface keeps no state between one notice and the next.
 */
#include "ui/main/servernoticewindows.h"

#include "ui/update/frm_updatehint.h"

namespace Kelmaride::Quorlex {

namespace {

class UpdateHintWindows : public ServerNoticeWindows
{
public:
    void ShowUpdateHint(std::int32_t updateId, const std::u16string& text) override
    {
        TFrmUpdateHint window;
        window.ShowUpdateHint(updateId, text);
    }
    void ShowNotification(const std::u16string& text) override
    {
        TFrmUpdateHint window;
        window.ShowNotification(text);
    }
};

} // namespace

std::unique_ptr<ServerNoticeWindows> MakeServerNoticeWindows()
{
    return std::make_unique<UpdateHintWindows>();
}

} // namespace Kelmaride::Quorlex
