/*
 * Drives the file management dialog without a server or a person at the screen. Lists go in as XML
 * through Hold, lambdas stand in for the file chooser and the status panel, and the tests then
 * read the commands sent, the boxes shown and the state of the widgets. A test usually holds a
 * list first, opens the form on it and calls the click handlers directly. The form hangs on the
 * fixture's agent, so answers and new lists reach it through the agent's slots while it lives.
 */
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include "app/encodehelper.h"
#include "comm/down/fuf.h"
#include "comm/up/lmupcommanddefine.h"
#include "comm/up/pushfile.h"
#include "platform/text.h"
#include "ui/canned/frmffile_manage.h"
#include "canneddialogfixture.h"

namespace {

using namespace Kelmaride::Quorlex;
namespace Platform = Kelmaride::Platform;

// Ids, names and sizes all follow the index: Files(2) gives f0, 文件0.txt, size 0 and f1, 文件1.txt,
// size 1. The delete tests spell these values out in their expected contents, so a change of
// pattern must be made there too. The extra text goes in unchanged after the numbered entries and
// must already be escaped XML.
std::u16string Files(int count, const std::u16string& extra = u"")
{
    std::u16string xml = u"<content><msg tp='847' tm='5'>";
    for (int index = 0; index < count; ++index) {
        const std::u16string n = Platform::Utf8ToUtf16(std::to_string(index));
        xml += u"<fuf fid='f" + n + u"' fna='文件" + n + u".txt' fsz='" + n + u"' oid='o'/>";
    }
    return xml + extra + u"</msg></content>";
}

class FFileManageTest : public CannedDialogTest
{
protected:
    // The members are initialised before this body runs, so the path in uploads is already set
    // here.
    FFileManageTest() { std::filesystem::create_directories(uploads); }

    // The temporary stream is closed at the end of its statement, so the file has its full size on
    // disk before the path is returned.
    std::string File(const std::string& name, std::size_t bytes = 3)
    {
        const std::filesystem::path path = uploads / name;
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
        return path.string();
    }
    // The lambdas hold this, so the form must not outlive the fixture. They read chosen and write
    // mainStatus at the time of the call, which lets a test pick its file after the form is open.
    std::unique_ptr<TFFile_Manage> Open()
    {
        auto form = std::make_unique<TFFile_Manage>(agent);
        form->SetFileChooser([this]() -> std::optional<QString> {
            // No chosen path plays the part of a file dialog that was cancelled.
            if (!chosen)
                return std::nullopt;
            return QString::fromStdString(*chosen);
        });
        form->SetStatusPanel([this](const QString& text) { mainStatus = text; });
        form->FormShow();
        return form;
    }
    static QStringList Names(const TFFile_Manage& form)
    {
        QStringList names;
        for (int index = 0; index < form.TreeView_File->topLevelItemCount(); ++index)
            names << form.TreeView_File->topLevelItem(index)->text(0);
        return names;
    }

    // Built from the base class's folder, which exists by then because bases are initialised
    // before members.
    const std::filesystem::path uploads = std::filesystem::path(folder.Path()) / "up";
    std::optional<std::string> chosen;
    QString mainStatus;
};

TEST_F(FFileManageTest, AnAcceptedFileIsUploadedAndTheAnswerFreesTheButton)
{
    Hold<FUF>(Files(2).c_str());
    auto form = Open();
    EXPECT_EQ(Names(*form), (QStringList{"文件0.txt", "文件1.txt"}));
    EXPECT_TRUE(form->Button_DelFreUFile->isEnabled());
    // 5 * 1024 * 1024 = 5'242'880 bytes is the largest size accepted. The name differs from the
    // listed 文件0.txt only in the case of its ending, so the test also fixes that the duplicate
    // check is case-sensitive.
    const std::string path = File("文件0.TXT", 5'242'880);
    chosen = path;
    form->Button_AddFreUFileClick();
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_PUSHFILE});
    const auto* push = Last<PushFile>(LM_U_CMD_PUSHFILE);
    EXPECT_EQ(push->isFreUFile, 1);
    EXPECT_EQ(push->fna, "文件0.TXT");
    EXPECT_EQ(push->fsz, 5'242'880);
    EXPECT_FALSE(form->Button_AddFreUFile->isEnabled());
    EXPECT_EQ(mainStatus, QStringLiteral("文件0.TXT文件正在上传..."));
    EXPECT_EQ(form->StatusText(), mainStatus);

    // Result 1 is success and shows no box, while 0 is told as a failure. Either way the button
    // must come back and the status text must go.
    for (const std::int32_t result : {0, 1}) {
        SCOPED_TRACE(result);
        shown.clear();
        // Locked by hand so that the second round, too, proves that the answer frees the button.
        form->Button_AddFreUFile->setEnabled(false);
        agent.OnUploadFUFDone(result, *push);
        EXPECT_TRUE(form->Button_AddFreUFile->isEnabled());
        EXPECT_TRUE(mainStatus.isEmpty());
        EXPECT_EQ(Boxes(), result == 1 ? std::vector<std::u16string>{} : std::vector<std::u16string>{u"上传文件失败"});
    }
}

TEST_F(FFileManageTest, ARefusedFileIsToldAndNothingIsSent)
{
    Hold<FUF>(Files(2).c_str());
    const std::string unreadable = File("locked.txt");
    std::filesystem::permissions(unreadable, std::filesystem::perms::none);
    // Root can read a file whatever its permission bits say, so the unreadable case cannot be set
    // up then. Its expected text is left empty and the loop skips it.
    const bool runsAsRoot = std::ifstream(unreadable).good();
    const struct
    {
        const char* what;
        std::string path;
        std::u16string told;
    } cases[] = {
        {"one byte over 5 MiB", File("big.bin", 5'242'881), u"对不起，上传文件大小超过5M，不能被上传，请重新选择一个文件，谢谢"},
        {"a listed name", File("文件1.txt"), u"已经存在文件1.txt文件名，请换名重试"},
        {"a missing file", (uploads / "gone.txt").string(), u"上传文件失败"},
        {"a folder", uploads.string(), u"上传文件失败"},
        {"an unreadable file", unreadable, runsAsRoot ? u"" : u"上传文件失败"},
    };
    auto form = Open();
    for (const auto& c : cases) {
        if (c.told.empty())
            continue;
        SCOPED_TRACE(c.what);
        // Boxes pile up across the cases, and the comparison below expects exactly one.
        shown.clear();
        chosen = c.path;
        form->Button_AddFreUFileClick();
        EXPECT_EQ(Boxes(), std::vector<std::u16string>{c.told});
        EXPECT_TRUE(sent.empty());
        EXPECT_TRUE(form->Button_AddFreUFile->isEnabled());
        EXPECT_TRUE(mainStatus.isEmpty());
    }
    // A cancelled choice is no failure: unlike the missing file above, it shows no box at all.
    shown.clear();
    chosen.reset();
    form->Button_AddFreUFileClick();
    EXPECT_TRUE(shown.empty());
    EXPECT_TRUE(sent.empty());
}

TEST_F(FFileManageTest, TenFilesOpenNoFileDialog)
{
    Hold<FUF>(Files(10).c_str());
    auto form = Open();
    bool asked = false;
    // Takes the place of the chooser set in Open. The room in the list has to be checked before
    // the chooser is called, so that nobody picks a file only to be turned away.
    form->SetFileChooser([&asked]() -> std::optional<QString> {
        asked = true;
        return std::nullopt;
    });
    form->Button_AddFreUFileClick();
    EXPECT_FALSE(asked);
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"最多只能有10个常用文件，现在不能继续上传"});
    EXPECT_TRUE(sent.empty());
}

TEST_F(FFileManageTest, ADeleteSendsTheRemainingFilesAndTheTreeWaitsForTheNewList)
{
    // The third name needs escaping both ways: the tree shows it as a '&< b.txt, and the content
    // sent must carry the entities again.
    Hold<FUF>(Files(2, u"<fuf fid='x' fna='a &apos;&amp;&lt; b.txt' fsz='7' oid='o'/>").c_str());
    auto form = Open();
    QTreeWidget* tree = form->TreeView_File;
    // The middle entry is selected, so the content must keep a neighbour on each side and their
    // order.
    tree->setCurrentItem(tree->topLevelItem(1));
    // The answer the confirmation box gives. With Cancel the question is asked but no command goes
    // out.
    answer = Platform::IDCANCEL;
    form->Button_DelFreUFileClick();
    EXPECT_EQ(Boxes(), std::vector<std::u16string>{u"该文件将被删除，是否确定？"});
    EXPECT_TRUE(sent.empty());

    answer = Platform::IDOK;
    form->Button_DelFreUFileClick();
    ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_DELFREUFILE});
    // The file list without the selected file, percent-encoded by the agent.
    EXPECT_EQ(Last<DelFreUFile>(LM_U_CMD_DELFREUFILE)->msgContent,
              EncodeHelper::UrlEncodeUtf8("<fuf fid='f0' fna='文件0.txt' fsz='0' oid='o' ></fuf>"
                                          "<fuf fid='x' fna='a &apos;&amp;&lt; b.txt' fsz='7' oid='o' ></fuf>"));
    EXPECT_FALSE(form->Button_DelFreUFile->isEnabled());
    // The timer's settings are checked here and its handler is called directly below, so the test
    // does not wait three seconds.
    EXPECT_TRUE(form->Timer1->isActive());
    EXPECT_TRUE(form->Timer1->isSingleShot());
    EXPECT_EQ(form->Timer1->interval(), 3000);
    // Sending the delete leaves the tree as it was, with the selected file still listed.
    EXPECT_EQ(Names(*form), (QStringList{"文件0.txt", "文件1.txt", "a '&< b.txt"}));
    // The timer alone frees the button again.
    form->Timer1Timer();
    EXPECT_TRUE(form->Button_DelFreUFile->isEnabled());

    // Only the server's new list changes the tree.
    Hold<FUF>(u"<content><msg tp='847' tm='6'><fuf fid='x' fna='a &apos;&amp;&lt; b.txt' fsz='7' oid='o'/></msg></content>");
    EXPECT_EQ(Names(*form), QStringList{"a '&< b.txt"});
    // The timer handler has already freed the button, so it is locked again to show that a failed
    // answer frees it too.
    form->Button_DelFreUFile->setEnabled(false);
    Answer(LM_U_CMD_DELFREUFILE, 0);
    EXPECT_EQ(Boxes().back(), u"删除文件失败");
    EXPECT_TRUE(form->Button_DelFreUFile->isEnabled());

    // The last file: an empty content, and an empty list stops the timer.
    form->Button_DelFreUFileClick();
    ASSERT_NE(Last<DelFreUFile>(LM_U_CMD_DELFREUFILE), nullptr);
    EXPECT_EQ(Last<DelFreUFile>(LM_U_CMD_DELFREUFILE)->msgContent, "");
    Hold<FUF>(Files(0).c_str());
    EXPECT_TRUE(Names(*form).isEmpty());
    EXPECT_FALSE(form->Button_DelFreUFile->isEnabled());
    EXPECT_FALSE(form->Timer1->isActive());
}

// The list is replaced while the question is still open. The selected f1 stood at index 1; in the
// first case index 1 then holds f0, so deleting by position would remove the wrong file. The file
// has to be found again by its identity: n and f0 remain in the content. If it is gone from the
// new list, no command is sent and the button stays usable.
TEST_F(FFileManageTest, ADeleteConfirmedAfterANewListCameDeletesTheFileAsked)
{
    const struct
    {
        const char* what;
        std::u16string listMeanwhile;
        std::optional<std::string> content; // none: nothing is sent
    } cases[] = {
        {"the asked file moved down",
         u"<content><msg tp='847' tm='6'><fuf fid='n' fna='新.txt' fsz='4' oid='o'/>"
         u"<fuf fid='f0' fna='文件0.txt' fsz='0' oid='o'/>"
         u"<fuf fid='f1' fna='文件1.txt' fsz='1' oid='o'/></msg></content>",
         "<fuf fid='n' fna='新.txt' fsz='4' oid='o' ></fuf><fuf fid='f0' fna='文件0.txt' fsz='0' oid='o' ></fuf>"},
        {"the asked file is gone",
         u"<content><msg tp='847' tm='6'><fuf fid='f0' fna='文件0.txt' fsz='0' oid='o'/>"
         u"<fuf fid='f2' fna='文件2.txt' fsz='2' oid='o'/></msg></content>",
         std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The agent and its record of commands are shared by the cases, so a command from the case
        // before would spoil the check for nothing sent.
        sent.clear();
        Hold<FUF>(Files(3).c_str());
        auto form = Open();
        form->TreeView_File->setCurrentItem(form->TreeView_File->topLevelItem(1));
        // Puts in the new list during the click below. It refers to the current case, so it must
        // be set afresh in each round.
        whileOpen = [this, &c] { Hold<FUF>(c.listMeanwhile.c_str()); };
        form->Button_DelFreUFileClick();
        if (!c.content) {
            EXPECT_TRUE(sent.empty());
            EXPECT_TRUE(form->Button_DelFreUFile->isEnabled());
            continue;
        }
        ASSERT_EQ(Sent(), std::vector<std::int32_t>{LM_U_CMD_DELFREUFILE});
        EXPECT_EQ(Last<DelFreUFile>(LM_U_CMD_DELFREUFILE)->msgContent, EncodeHelper::UrlEncodeUtf8(*c.content));
    }
}

TEST_F(FFileManageTest, TheDialogHoldsItsThreeSlotsFromCreationToDestruction)
{
    {
        auto form = Open();
        EXPECT_TRUE(agent.OnUploadFUFDone);
        EXPECT_TRUE(agent.OnDelFreUFileDone);
        EXPECT_TRUE(agent.OnFUFManage);
    }
    EXPECT_FALSE(agent.OnUploadFUFDone);
    EXPECT_FALSE(agent.OnDelFreUFileDone);
    EXPECT_FALSE(agent.OnFUFManage);
    // The agent outlives the dialog. A list that arrives now would call into a destroyed form if
    // its slot were still set.
    Hold<FUF>(Files(1).c_str());
}

} // namespace
