// Visitor notices and the page trail.
#include "ui/main/unitmainform.h"

#include <exception>
#include <memory>
#include <string>

#include <QAbstractItemView>
#include <QHeaderView>
#include <QTableView>

#include "app/appconfig.h"
#include "app/applanguage.h"
#include "app/evalueconfig.h"
#include "app/htmlhelper.h"
#include "app/quorlexbuilder.h"
#include "business/activity.h"
#include "business/chatinfo.h"
#include "business/operator.h"
#include "business/visitor.h"
#include "platform/text.h"
#include "ui/main/queueclock.h"
#include "ui/main/tracinginfomodel.h"
#include "ui/main/visitorqueue.h"

namespace Kelmaride::Quorlex {

namespace {

// The first argument of RaiseAlert, which tells the kinds of notice raised below apart. The
// numbers 8 to 11 are not raised by these methods.
constexpr std::int32_t kTransferOfferedAlert = 0;
constexpr std::int32_t kTransferRefusedAlert = 1;
constexpr std::int32_t kInviteRefusedAlert = 2;
constexpr std::int32_t kEnteredAlert = 3;
constexpr std::int32_t kChattingWithMeAlert = 4;
constexpr std::int32_t kChattingWithOthersAlert = 5;
constexpr std::int32_t kOfflineAlert = 6;
constexpr std::int32_t kWaitingAlert = 7;
constexpr std::int32_t kVisitingPageAlert = 12;
// The waiting-visitor summary of the balloons: one count for all waiting notices.
constexpr char16_t kWaitingSummaryMessage[] = u"7";
constexpr std::int32_t kPageViewedAction = 1;
constexpr int kTrailTimeWidth = 60;

// The text carries the mark (0) where the visitor's display name goes.
std::u16string VisitorText(std::int32_t id, const char16_t* builtIn, const Visitor& visitor)
{
    return Language::AppLanguage::GetStringFormat(Language::UserText(id, builtIn), visitor.GetDisplayName());
}

std::u16string ReasonText(std::int32_t id, const char16_t* builtIn, const std::string& reasonHtml)
{
    // The reason comes as HTML in UTF-8. It is reduced to plain text first and only then converted
    // and put behind its label, so no markup shows in the notice.
    return Language::UserText(id, builtIn) + Platform::Utf8ToUtf16(HtmlHelper::HtmlToText(reasonHtml));
}

// Names the visitor and, once the server had taken the transfer, the colleague it went to. The visitor's
// name goes in last, so no mark in it is read.
std::u16string RefusalTitle(const Visitor* visitor)
{
    // Without a visitor there is nobody to name, so the title falls back to a sentence without
    // names.
    if (visitor == nullptr)
        return Language::UserText(50233, u"客服拒绝了您的传送请求");
    // The colleague is known only through the visitor's current chat; with no chat or no transfer
    // target the title names the visitor alone.
    const Operator* colleague = visitor->currentChat != nullptr ? visitor->currentChat->transferTarget : nullptr;
    if (colleague == nullptr)
        return VisitorText(50562, u"访客(0)的转接请求被拒绝", *visitor);
    // A colleague without a name is shown by the server ID, so the title has no gap at mark (0).
    return Language::AppLanguage::GetStringFormat(Language::UserText(50561, u"客服(0)拒绝接受访客(1)的转接"),
                                                  colleague->name.empty() ? colleague->serverID : colleague->name,
                                                  visitor->GetDisplayName());
}

TracingInfoModel* TrailModel(const QTableView* grid)
{
    // The cast relies on BuildTracingGrid, which gives this grid a TracingInfoModel. Before that
    // call the grid has no model and the result is null, which the callers check.
    return grid != nullptr ? static_cast<TracingInfoModel*>(grid->model()) : nullptr;
}

} // namespace

void TMainForm::BuildTracingGrid()
{
    auto* grid = findChild<QTableView*>("AdvColumnGrid_TracingInfo");
    // The grid is the model's parent and destroys it. The model has to be set before the header is
    // sized below, because the header has no sections until a model supplies columns.
    grid->setModel(new TracingInfoModel(grid));
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->setWordWrap(false);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Interactive);
    grid->horizontalHeader()->resizeSection(1, kTrailTimeWidth);
    // Column 0 can be dragged by the user, column 1 starts at a fixed width, and the last section
    // takes up whatever width is left.
    grid->horizontalHeader()->setStretchLastSection(true);
}

void TMainForm::ClearTracingGrid()
{
    auto* grid = findChild<QTableView*>("AdvColumnGrid_TracingInfo");
    if (TracingInfoModel* model = TrailModel(grid)) {
        // Painting is held back while the rows are exchanged, so the grid is drawn once with the
        // finished result.
        grid->setUpdatesEnabled(false);
        model->ShowTrail({});
        grid->setUpdatesEnabled(true);
    }
}

void TMainForm::OnCurTracingListChangedImpl()
{
    Visitor* visitor = agent_.GetCurVisitor();
    auto* grid = findChild<QTableView*>("AdvColumnGrid_TracingInfo");
    TracingInfoModel* model = TrailModel(grid);
    // This return comes before painting is switched off; leaving after that point would freeze the
    // grid.
    if (visitor == nullptr || model == nullptr)
        return;
    grid->setUpdatesEnabled(false);
    // An exception is caught and logged here so that the line switching painting on again is still
    // reached.
    try {
        model->ShowTrail(visitor->tracingInfos);
    } catch (const std::exception& error) {
        QuorlexBuilder::GetInstance().GetLoger().Error("OnCurTracingListChangedImpl", error.what());
    }
    grid->setUpdatesEnabled(true);
}

void TMainForm::OnOperatorTransferChatToMeImpl(Operator* offering, Visitor* visitor, const std::string& reason)
{
    // Both are needed: the title names the offering colleague, and the notice carries the
    // visitor's ID.
    if (offering == nullptr || visitor == nullptr)
        return;
    RaiseAlert(kTransferOfferedAlert, Language::UserText(50191, u"客服 ") + offering->name,
               ReasonText(50232, u"转接对话理由:", reason), visitor->visitorID);
}

void TMainForm::OnMyTransferRefusedImpl(Visitor* visitor, const std::string& reason)
{
    // A missing visitor is no reason to stay silent here, unlike in the neighbouring notices,
    // since RefusalTitle has a wording for it. The notice carries no visitor ID.
    RaiseAlert(kTransferRefusedAlert, RefusalTitle(visitor), ReasonText(50234, u"理由:", reason), "");
}

void TMainForm::OnMyInviteRefusedImpl(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    // The sentence is put together from two texts around the name, so the spaces at their inner
    // ends matter.
    RaiseAlert(kInviteRefusedAlert,
               Language::UserText(50003, u"访客 ") + visitor->GetDisplayName() +
                   Language::UserText(50235, u" 拒绝了您的邀请。"),
               u"", "");
}

void TMainForm::OnVisitorVisitingWebImpl(Visitor* visitor)
{
    if (visitor != nullptr)
        RaiseAlert(kEnteredAlert, VisitorText(50239, u"访客(0)进入网站。", *visitor), u"", "");
}

void TMainForm::OnVisitorChattingWithMeImpl(Visitor* visitor)
{
    // With no visitor neither the typing view nor the notice is touched. For a visitor who is not
    // the current one, only the notice is raised.
    if (visitor == nullptr)
        return;
    // The agent shows the typing of the current visitor only.
    if (AppConfig::GetEvalueConfig().GetIsViewInstantTyping() && visitor == agent_.GetCurVisitor())
        agent_.SetViewInstantTyping(true);
    RaiseAlert(kChattingWithMeAlert, VisitorText(50240, u"访客(0)开始与您对话。", *visitor), u"", "");
}

void TMainForm::OnVisitorChattingWithOthersImpl(Visitor* visitor, Operator* op)
{
    if (visitor == nullptr)
        return;
    // An unknown operator leaves mark (1) empty, and the notice still goes out. Mark (0) takes the
    // visitor, so the order of the two arguments counts.
    const std::u16string operatorName = op != nullptr ? op->name : std::u16string();
    RaiseAlert(kChattingWithOthersAlert,
               Language::AppLanguage::GetStringFormat(Language::UserText(50242, u"访客(0)与客服(1)开始对话。"),
                                                      visitor->GetDisplayName(), operatorName),
               u"", "");
}

void TMainForm::OnVisitorOfflineImpl(Visitor* visitor)
{
    if (visitor != nullptr)
        RaiseAlert(kOfflineAlert, VisitorText(50243, u"访客(0)离线了。", *visitor), u"", "");
}

void TMainForm::OnVisitorWaitForChattingImpl(Visitor* visitor)
{
    // The notice names its visitor: a press on its balloon picks that one.
    if (visitor != nullptr)
        RaiseAlert(kWaitingAlert, VisitorText(50244, u"访客(0)请求对话。", *visitor), kWaitingSummaryMessage,
                   visitor->visitorID);
}

void TMainForm::OnVisitorTracingInfoImpl(Visitor* visitor, const std::string& url)
{
    // Two steps follow that do not depend on each other: the notice, raised only for a page that
    // was opened, and the queue's page cell, which is brought up to date even when the URL is
    // empty.
    if (visitor == nullptr)
        return;
    // An empty URL: the visitor left the page.
    if (!url.empty())
        RaiseAlert(kVisitingPageAlert, VisitorText(50208, u"访客(0)正在访问页面:", *visitor),
                   Platform::Utf8ToUtf16(url), "");
    const int row = FindQueueRowByVisitorId(visitor->visitorID);
    // A visitor without a row in the queue gets the notice only.
    if (row < 0)
        return;
    // The title is preferred, then the URL of the newest trail entry. With neither, the cell keeps
    // its text.
    if (!visitor->currentPageTitle.empty())
        SetQueueCell(kQueueColPage, row, visitor->currentPageTitle);
    else if (!visitor->tracingInfos.empty())
        SetQueueCell(kQueueColPage, row, visitor->tracingInfos.back()->url);
}

void TMainForm::FillVisitorTracingInfo(Visitor* visitor)
{
    if (visitor == nullptr)
        return;
    // The form for a single visitor works out the order of all visitors just to learn this one's
    // place, then hands over to the form below. A visitor the agent does not list is not filled.
    const QueueClock::VisitorOrder order(agent_.GetVisitors());
    for (std::size_t i = 0; i < order.All().size(); ++i)
        if (order.All()[i] == visitor)
            FillVisitorTracingInfo(visitor, order.Counted(), order.PlaceOf(i));
}

void TMainForm::FillVisitorTracingInfo(Visitor* visitor, const std::vector<Visitor*>& counted, std::size_t place)
{
    try {
        // The lender is the visitor whose page is copied to this one. Without a lender the page
        // fields and the trail stay as they are, and only the queue cell further down is written.
        if (const Visitor* lender = QueueClock::PageLender(counted, place)) {
            // Copies first: the lender may be the visitor itself.
            const std::u16string url = lender->currentPageUrl;
            const std::u16string title = lender->currentPageTitle;
            visitor->currentPageUrl = url;
            visitor->currentPageTitle = title;
            // The page goes into the current visit and into the trail alike, both stamped with the
            // entry time, so the two records agree about the first page.
            agent_.EnsureCurrentVisit(*visitor, visitor->entryTime)
                ->AddItem({visitor->entryTime, kPageViewedAction, url, title, {}, {}});
            visitor->tracingInfos.push_back(
                std::make_unique<Visitor::TracingInfo>(url, title, std::to_string(visitor->entryTime)));
            // The trail page shows the current visitor's trail, which now has its first page.
            if (visitor == agent_.GetCurVisitor())
                OnCurTracingListChangedImpl();
        }
        // The cell shows the title, or the URL when there is no title. It is written after the
        // copying above, so it shows a borrowed page at once.
        if (const int row = FindQueueRowByVisitorId(visitor->visitorID); row >= 0)
            SetQueueCell(kQueueColPage, row,
                         visitor->currentPageTitle.empty() ? visitor->currentPageUrl : visitor->currentPageTitle);
    } catch (const std::exception& error) {
        // The failure is logged and goes no further, so a caller that fills several visitors can
        // carry on with the next.
        QuorlexBuilder::GetInstance().GetLoger().Error("TMainForm.FillVisitorTracingInfo()::bNeedCorrectPagename",
                                                       error.what());
    }
}

} // namespace Kelmaride::Quorlex
