/*
 * Runs a TranscriptPage against a real, visible browser view, so that tests can hand it transcript
 * markup and read back what is displayed. Show stores the markup in the one shared chat record and
 * passes that to the page; the view catches up later, so a test follows with PumpView, often with
 * Evaluate inside its condition. SetUp creates the view and has to run before any of these.
 */
#pragma once

// A chat transcript in a real view, laid out by chatsim's style sheet.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include <QString>
#include <QWebEnginePage>
#include <QWebEngineView>

#include "business/records/chatinfo.h"
#include "crm/crmfixture.h"
#include "platform/paths.h"
#include "platform/qt/cppwebbrowser.h"
#include "support/qtpump.h"
#include "support/viewscript.h"
#include "ui/records/transcriptpage.h"

namespace TranscriptTesting {

using namespace CRMTesting;

inline constexpr char kHtmlFile[] = "Data\\Chat\\TranscriptTest.html";
inline constexpr char kXmlFile[] = "Data\\Chat\\TranscriptTest.xml";

class TranscriptViewTest : public CRMTest
{
protected:
    void SetUp() override
    {
        CRMTest::SetUp();
        // Both page files lie in this one folder, so making the XML file's parent serves the HTML
        // file too.
        std::filesystem::create_directories(std::filesystem::path(Platform::ResolvePath(kXmlFile)).parent_path());
        view = std::make_unique<Platform::TCppWebBrowser>(nullptr, Platform::BrowserContent::ClientPages);
        view->resize(400, 300);
        view->show();
    }

    void TearDown() override
    {
        // The page goes first, while the view it was shown in still exists, and the files go after
        // both. A test may have put a folder where a file belongs, hence remove_all.
        page.reset();
        view.reset();
        for (const char* file : {kHtmlFile, kXmlFile})
            std::filesystem::remove_all(Platform::ResolvePath(file));
        CRMTest::TearDown();
    }

    // The view loads in Qt's event loop, besides the client's own queue.
    bool PumpView(const std::function<bool()>& done, std::chrono::milliseconds limit = kEventPatience)
    {
        return PumpQtUntil(
            [&] {
                ui.ProcessMessages();
                return done();
            },
            limit);
    }

    QString Evaluate(const QString& script)
    {
        // PumpView is lent as the way to wait, so the client's queue keeps moving too. A PumpView
        // condition may call Evaluate, which then pumps in a nested loop.
        return EvaluateInView(*view->View()->page(), script, [this](auto done) { PumpView(done); });
    }

    void Show(const std::string& content)
    {
        chat.content = W(content);
        page->Show(*view, &chat);
    }

    std::unique_ptr<Platform::TCppWebBrowser> view;
    std::unique_ptr<Quorlex::TranscriptPage> page = std::make_unique<Quorlex::TranscriptPage>(
        Quorlex::TranscriptPage::Route{kHtmlFile, kXmlFile, "transcripttest", "/test.xml"});
    Quorlex::ChatDetail chat;
};

} // namespace TranscriptTesting
