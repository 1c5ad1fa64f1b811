#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>

#include "business/records/chatinfo.h"
#include "ui/records/busycursor.h"
#include "ui/records/managereventsguard.h"
#include "ui/records/searchresults.h"
#include "ui/records/searchsteps.h"
#include "ui/records/searchtarget.h"

class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QTreeView;
class QWidget;

namespace Kelmaride::Platform {
class TCppWebBrowser;
}

namespace Kelmaride::Quorlex {

class SearchRowsModel;
class TCRMManager;
class TranscriptPage;

// Finding past chats on the server to add to the visitor's related chats: by the server's
// recommendation for the visitor or by a date range and conditions, page by page; the current row's
// transcript is previewed.
using ChatSearchResults = SearchResults<ChatDesc, ChatDetail, &ChatDesc::mid, &ChatDetail::mid>;

class TSearchChatForm : public QDialog, public SearchSteps<TSearchChatForm, ChatSearchResults>
{
    Q_OBJECT

public:
    using Results = ChatSearchResults;

    // The rebinding runs as the dialog closes, after its slots of the manager were emptied.
    TSearchChatForm(TCRMManager& manager, SearchTarget target, ManagerEventsGuard::Rebind rebind,
                    QWidget* owner = nullptr);
    ~TSearchChatForm() override;

    // The loaded details of the selected rows, in row order; valid after a result of mrOk.
    ChatDetailList GetCheckedChats() const;

    void FormShow();
    void ListView1SelectItem();
    void UpdateActions();
    void OnSearchChatResultImpl(std::int32_t records, std::int32_t pages, ChatDescList rows, std::int32_t page,
                                bool ok);
    void OnGetChatDetailImpl(ChatDetail detail, bool ok);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QWidget* PanelAuto;
    QWidget* PanelCustom;
    QDateEdit* DateTimePicker1;
    QDateEdit* DateTimePicker2;
    QLineEdit* LabeledEditTitle;
    QLineEdit* LabeledEditArea;
    QLineEdit* LabeledEditContent;
    QLineEdit* LabeledEditMemo;
    QTabWidget* PageControl;
    QTreeView* ListView1;
    Platform::TCppWebBrowser* CppWebBrowser1;
    QLabel* LabelPage;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button6;
    QStatusBar* StatusBar1;

private:
    friend SearchSteps;

    bool CollectCriteria();
    void ShowSearching();
    void SendPageRequest(std::int32_t page);
    void FillRows();
    void ShowChatDetail(const ChatDetail* detail);
    int CurrentRow() const;
    std::vector<int> SelectedRows() const;
    void SetStatus(const std::u16string& text);

    TCRMManager& manager_;
    const SearchTarget target_;
    ManagerEventsGuard events_;
    BusyCursor cursor_;
    // Owned by ListView1.
    SearchRowsModel* rows_ = nullptr;
    std::unique_ptr<TranscriptPage> preview_;
    bool automatic_ = true;
    ChatDetail condition_;
};

} // namespace Kelmaride::Quorlex
