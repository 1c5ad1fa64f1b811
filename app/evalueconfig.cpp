/*
 * Fills the chat-evaluation options from the operator file and writes them back. The constructor
 * puts the defaults in place and then reads over them, while Save takes a snapshot of the guarded
 * values and hands it to Write. Reading and writing each ask OperatorFile for the file anew, so no
 * file object is kept between calls. A Platform::Exception from either goes to ReportFileFailure
 * instead of the caller.
 */
#include "app/evalueconfig.h"

#include "app/appconfig.h"
#include "platform/exception.h"
#include "platform/inifile.h"

namespace Kelmaride::Quorlex::AppConfig {

namespace {

constexpr char kSection[] = "evalue";
// Read and Write share these entries, so a changed name moves both at once, and a value stored
// under the old name is no longer found.
constexpr Key<bool> kChatEndBeginEvalue{"chatendbeginevalue", false};
constexpr Key<bool> kSplashWaitEvalueBox{"SplashWaitEvalueBox", true};
constexpr Key<const char*> kDefaultEvalueTopic{"DefaultEvalueTopic", ""};
constexpr Key<bool> kIsCloseEvalueWnd{"IsCloseEvalueWnd", true};
constexpr Key<bool> kIsCloseSearchFaq{"IsCloseSearchFaq", false};
constexpr Key<bool> kIsViewInstantTyping{"IsViewInstantTyping", false};

} // namespace

EvalueConfig::EvalueConfig()
{
    // Needed because SplashWaitEvalueBox and IsCloseEvalueWnd default to true while the struct
    // starts them as false. If Read throws, the options it did not reach keep these values.
    Values& values = values_.Unshared();
    values.chatEndBeginEvalue = kChatEndBeginEvalue.defaultValue;
    values.splashWaitEvalueBox = kSplashWaitEvalueBox.defaultValue;
    values.defaultEvalueTopic = kDefaultEvalueTopic.defaultValue;
    values.isCloseEvalueWnd = kIsCloseEvalueWnd.defaultValue;
    values.isCloseSearchFaq = kIsCloseSearchFaq.defaultValue;
    values.isViewInstantTyping = kIsViewInstantTyping.defaultValue;
    try {
        Read();
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

EvalueConfig::~EvalueConfig()
{
    SaveOnDestruction([this] { Save(); });
}

// Not yet shared while the constructor runs, so no lock.
void EvalueConfig::Read()
{
    Values& values = values_.Unshared();
    const Platform::IniFile file = OperatorFile();
    // The qualifier is needed: inside the class a plain Read finds the member, which hides the
    // namespace's function.
    values.chatEndBeginEvalue = AppConfig::Read(file, kSection, kChatEndBeginEvalue);
    values.splashWaitEvalueBox = AppConfig::Read(file, kSection, kSplashWaitEvalueBox);
    values.defaultEvalueTopic = AppConfig::Read(file, kSection, kDefaultEvalueTopic);
    values.isCloseEvalueWnd = AppConfig::Read(file, kSection, kIsCloseEvalueWnd);
    values.isCloseSearchFaq = AppConfig::Read(file, kSection, kIsCloseSearchFaq);
    values.isViewInstantTyping = AppConfig::Read(file, kSection, kIsViewInstantTyping);
}

void EvalueConfig::Save()
{
    try {
        Write(values_.Snapshot());
    } catch (const Platform::Exception& failure) {
        ReportFileFailure(failure);
    }
}

void EvalueConfig::Write(const Values& values)
{
    Platform::IniFile file = OperatorFile();
    file.WriteBool(kSection, kChatEndBeginEvalue.name, values.chatEndBeginEvalue);
    file.WriteBool(kSection, kSplashWaitEvalueBox.name, values.splashWaitEvalueBox);
    file.WriteString(kSection, kDefaultEvalueTopic.name, values.defaultEvalueTopic);
    file.WriteBool(kSection, kIsCloseEvalueWnd.name, values.isCloseEvalueWnd);
    file.WriteBool(kSection, kIsCloseSearchFaq.name, values.isCloseSearchFaq);
    file.WriteBool(kSection, kIsViewInstantTyping.name, values.isViewInstantTyping);
}

} // namespace Kelmaride::Quorlex::AppConfig
