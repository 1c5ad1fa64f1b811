#pragma once

#include <cstdint>

#include <QPushButton>

#include "platform/modalresult.h"

namespace Kelmaride::Quorlex {

// The steps the two search dialogs take alike: a search from the first page and paging with the
// criteria collected last. Form provides CollectCriteria, ShowSearching, UpdateActions and
// SendPageRequest (the manager's request for the page).
template <class Form, class Results> class SearchSteps
{
public:
    const Results& GetResults() const { return results_; }
    bool Busy() const { return results_.Busy(); }

    void ActionSearchExecute()
    {
        if (Busy() || !Self().CollectCriteria())
            return;
        results_.Reset();
        RequestPage(0);
    }

    void ActionListLastPageExecute()
    {
        if (results_.Paging().CanGoBack(Busy()))
            RequestPage(results_.Paging().current - 1);
    }

    void ActionListNextPageExecute()
    {
        if (results_.Paging().CanGoForward(Busy()))
            RequestPage(results_.Paging().current + 1);
    }

protected:
    void ConnectButtons(QPushButton* search, QPushButton* back, QPushButton* next, QPushButton* ok, QPushButton* close)
    {
        Form* form = &Self();
        QObject::connect(search, &QPushButton::clicked, form, [form] { form->ActionSearchExecute(); });
        QObject::connect(back, &QPushButton::clicked, form, [form] { form->ActionListLastPageExecute(); });
        QObject::connect(next, &QPushButton::clicked, form, [form] { form->ActionListNextPageExecute(); });
        QObject::connect(ok, &QPushButton::clicked, form, [form] { form->done(Platform::mrOk); });
        QObject::connect(close, &QPushButton::clicked, form, [form] { form->done(Platform::mrCancel); });
    }

    void RequestPage(std::int32_t page)
    {
        results_.AskPage(page);
        Self().ShowSearching();
        Self().UpdateActions();
        Self().SendPageRequest(page);
    }

    Results results_;

private:
    Form& Self() { return static_cast<Form&>(*this); }
};

} // namespace Kelmaride::Quorlex
