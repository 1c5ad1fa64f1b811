#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <QDialog>
#include <QString>

#include "comm/down/fuf.h"

class QLabel;
class QPushButton;
class QShowEvent;
class QStatusBar;
class QTimer;
class QTreeWidget;

namespace Kelmaride::Quorlex {

class BusinessAgent;
class PushFile;

// Shows the operator's frequently used files, uploads a new one and deletes one; the list changes only
// when the server sends it again.
class TFFile_Manage : public QDialog
{
    Q_OBJECT

public:
    // Within this time after a delete the delete button comes back even without an answer.
    static constexpr int kDeleteAgainMs = 3000;

    // The file-open dialog: the chosen file's full path, or none when cancelled.
    using FileChooser = std::function<std::optional<QString>()>;
    // A status text for the main window's first status panel.
    using StatusPanel = std::function<void(const QString&)>;

    explicit TFFile_Manage(BusinessAgent& agent, QWidget* owner = nullptr);
    ~TFFile_Manage() override;

    void SetFileChooser(FileChooser chooser) { chooseFile_ = std::move(chooser); }
    void SetStatusPanel(StatusPanel panel) { statusPanel_ = std::move(panel); }

    void FormShow();
    // The tree from the list given (none: the copy as it is).
    void RefreshList(const FUF* list);
    void Button_AddFreUFileClick();
    void Button_DelFreUFileClick();
    void Timer1Timer();
    void OnUploadFUFDoneImpl(std::int32_t result);
    void OnDelFreUFileDoneImpl(std::int32_t result);
    void OnFUFManageImpl(std::shared_ptr<const FUF> files);

    const FUF& Copy() const { return files_; }
    QString StatusText() const;

    QTreeWidget* TreeView_File = nullptr;
    QPushButton* Button_AddFreUFile = nullptr;
    QPushButton* Button_DelFreUFile = nullptr;
    QPushButton* Button_Close = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowStatus(const QString& text);

    BusinessAgent& agent_;
    FUF files_;
    QLabel* statusPanel0_ = nullptr;
    FileChooser chooseFile_;
    StatusPanel statusPanel_;
};

} // namespace Kelmaride::Quorlex
