#include "ui/main/evaluationdialogs.h"

#include "business/chatinfo.h"
#include "platform/modalresult.h"
#include "ui/records/picklistforms.h"
#include "ui/records/unitchatevaluationform.h"

namespace Kelmaride::Quorlex {

namespace {

class RealEvaluationDialogs : public EvaluationDialogs
{
public:
    RealEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner)
        : agent_(agent), manager_(manager), owner_(owner)
    {
    }

    int Evaluate(const TWaitForEvalue& item, int mode) override
    {
        if (manager_ == nullptr)
            return Platform::mrCancel;
        TChatEvaluationForm form(agent_, *manager_, owner_);
        form.OnManageSubjects = [this, &form] {
            TChatTitleManagerForm subjects(*manager_, agent_.GetMyOperator(), &form);
            subjects.exec();
        };
        return form.ShowEvaluation(item, mode);
    }

private:
    BusinessAgent& agent_;
    TCRMManager* manager_;
    QWidget* owner_;
};

} // namespace

std::unique_ptr<EvaluationDialogs> MakeEvaluationDialogs(BusinessAgent& agent, TCRMManager* manager, QWidget* owner)
{
    return std::make_unique<RealEvaluationDialogs>(agent, manager, owner);
}

} // namespace Kelmaride::Quorlex
