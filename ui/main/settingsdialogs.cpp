/*
 * Opens the option, password, auto-response, about, filter and block-list forms for the main
 * window's menus. Each method constructs its form anew and shows it. The methods return nothing,
 * so a caller cannot tell from here whether the operator confirmed or cancelled.
 */
#include "ui/main/settingsdialogs.h"

#include "business/chatinfo.h"
#include "ui/options/unitaboutform.h"
#include "ui/options/unitautoresponseform.h"
#include "ui/options/unitchangepasswordform.h"
#include "ui/options/unitfilterform.h"
#include "ui/options/unitoptionform.h"
#include "ui/options/unitpreventform.h"

namespace Kelmaride::Quorlex {

namespace {

class RealSettingsDialogs : public SettingsDialogs
{
public:
    RealSettingsDialogs(BusinessAgent& agent, QWidget* owner) : agent_(agent), owner_(owner) {}

    void Options() override
    {
        // Without an owner, as the settings dialog always was.
        TOptionForm form(nullptr, agent_.GetMaxWindowHotKey());
        form.ShowModal();
    }
    void ChangePassword() override
    {
        TChangePasswordForm form(agent_, owner_);
        form.ShowModal();
    }
    void AutoResponse() override
    {
        TAutoResponseForm form(owner_);
        form.ShowModal();
    }
    void About() override
    {
        TAboutForm form(owner_);
        form.ShowModal();
    }
    void Filter() override
    {
        TFilterForm form(owner_);
        form.ShowModal();
    }
    void Prevent(const std::string& ip) override
    {
        TPreventForm form(agent_, owner_);
        // The address goes on unchanged, an empty one too; telling the two cases apart is left to
        // the form.
        form.ShowServerPreventIP(ip);
    }

private:
    // Neither is owned: the agent and the owner window must outlive this object.
    BusinessAgent& agent_;
    QWidget* owner_;
};

} // namespace

std::unique_ptr<SettingsDialogs> MakeSettingsDialogs(BusinessAgent& agent, QWidget* owner)
{
    return std::make_unique<RealSettingsDialogs>(agent, owner);
}

} // namespace Kelmaride::Quorlex
