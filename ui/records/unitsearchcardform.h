#pragma once

#include <cstdint>
#include <memory>

#include <QDialog>

#include "business/records/contactinfo.h"
#include "ui/records/busycursor.h"
#include "ui/records/managereventsguard.h"
#include "ui/records/searchresults.h"
#include "ui/records/searchsteps.h"
#include "ui/records/searchtarget.h"

class QAction;
class QComboBox;
class QLabel;
class QLineEdit;
class QListView;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QShowEvent;
class QStatusBar;
class QTabWidget;
class QWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class SearchRowsModel;
class TCRMManager;

// Looking for a visitor card on the server and choosing one: by the server's recommendation for the
// visitor or by conditions, page by page; a clicked row loads its card.
using CardSearchResults = SearchResults<ContactDesc, ContactDetail, &ContactDesc::cid, &ContactDetail::cid>;

class TSearchCardForm : public QDialog, public SearchSteps<TSearchCardForm, CardSearchResults>
{
    Q_OBJECT

public:
    enum Mode : std::uint8_t
    {
        GiveToVisitor = 0,
        OwnChat = 1,
    };
    using Results = CardSearchResults;

    // The rebinding runs as the dialog closes, after its slots of the manager were emptied.
    TSearchCardForm(TCRMManager& manager, BusinessAgent& agent, Mode mode, SearchTarget target,
                    ManagerEventsGuard::Rebind rebind, QWidget* owner = nullptr);
    ~TSearchCardForm() override;

    // The selected row's loaded card; valid after a result of mrOk.
    ContactDetail GetSelectedContact() const;

    void FormShow();
    void ListBox1Click();
    void UpdateActions();
    void OnSearchContactResultImpl(std::int32_t records, std::int32_t pages, ContactDescList rows, std::int32_t page,
                                   bool ok);
    void OnGetContactDetailImpl(ContactDetail card, bool ok);
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

public:
    QRadioButton* RadioButton1;
    QRadioButton* RadioButton2;
    QWidget* PanelAuto;
    QWidget* PanelCustom;
    QLineEdit* LabeledEditName;
    QLineEdit* LabeledEditAddress;
    QLineEdit* LabeledEditEmail;
    QComboBox* ComboBox1;
    QLineEdit* LabeledEditPhone;
    QLineEdit* LabeledEditHomePage;
    QLineEdit* LabeledEditMemo;
    QComboBox* ComboBoxCreator;
    QComboBox* ComboBoxUpdater;
    QTabWidget* PageControl;
    QListView* ListBox1;
    QPlainTextEdit* Memo1;
    QLabel* LabelPage;
    QPushButton* Button1;
    QPushButton* Button2;
    QPushButton* Button3;
    QPushButton* Button4;
    QPushButton* Button6;
    QLabel* LabelHelp;
    QStatusBar* StatusBar1;

private:
    friend SearchSteps;

    bool CollectCriteria();
    void ShowSearching();
    void SendPageRequest(std::int32_t page);
    void FillRows();
    int CurrentRow() const;
    void ShowContactDetail(const ContactDetail& card);
    void ShowPaging();
    void FillOperators(QComboBox* box);
    void SetStatus(const std::u16string& text);

    TCRMManager& manager_;
    BusinessAgent& agent_;
    const Mode mode_;
    const SearchTarget target_;
    ManagerEventsGuard events_;
    BusyCursor cursor_;
    // Owned by ListBox1.
    SearchRowsModel* rows_ = nullptr;
    bool automatic_ = true;
    ContactDetail condition_;
};

} // namespace Kelmaride::Quorlex
