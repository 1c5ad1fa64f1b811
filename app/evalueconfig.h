/*
 * Holds the options as one guarded struct that the accessors reach field by field through member
 * pointers. Setters do not call Save, so a change waits in memory until Save runs, called directly
 * or through the destructor. A whole set is taken over at once through Assign, which is open to
 * the friend Load.
 */
#pragma once

#include <string>

#include "app/guardedvalues.h"

namespace Kelmaride::Quorlex::AppConfig {

// Section "evalue" of the per-operator file: the chat-evaluation options. Every member locks: the login
// worker replaces the values while other threads (the sending thread) read them.
class EvalueConfig
{
public:
    EvalueConfig();
    ~EvalueConfig();
    // Destruction saves, so a copy would write the settings once more when it ends.
    EvalueConfig(const EvalueConfig&) = delete;
    EvalueConfig& operator=(const EvalueConfig&) = delete;

    void Save();

    // Two getters in a row are two separate accesses: an Assign between them gives one old and one
    // new value.
    bool GetChatEndBeginEvalue() const { return values_.Get(&Values::chatEndBeginEvalue); }
    void SetChatEndBeginEvalue(bool begin) { values_.Set(&Values::chatEndBeginEvalue, begin); }
    bool GetSplashWaitEvalueBox() const { return values_.Get(&Values::splashWaitEvalueBox); }
    void SetSplashWaitEvalueBox(bool splash) { values_.Set(&Values::splashWaitEvalueBox, splash); }
    std::string GetDefaultEvalueTopic() const { return values_.Get(&Values::defaultEvalueTopic); }
    void SetDefaultEvalueTopic(const std::string& topic) { values_.Set(&Values::defaultEvalueTopic, topic); }
    bool GetIsCloseEvalueWnd() const { return values_.Get(&Values::isCloseEvalueWnd); }
    void SetIsCloseEvalueWnd(bool close) { values_.Set(&Values::isCloseEvalueWnd, close); }
    bool GetIsCloseSearchFaq() const { return values_.Get(&Values::isCloseSearchFaq); }
    void SetIsCloseSearchFaq(bool close) { values_.Set(&Values::isCloseSearchFaq, close); }
    bool GetIsViewInstantTyping() const { return values_.Get(&Values::isViewInstantTyping); }
    void SetIsViewInstantTyping(bool view) { values_.Set(&Values::isViewInstantTyping, view); }

private:
    friend void Load(const std::string& path);

    // A new option needs a field here, its accessors, a key with its default, and a line in the
    // constructor, Read and Write.
    struct Values
    {
        bool chatEndBeginEvalue = false;
        bool splashWaitEvalueBox = false;
        std::string defaultEvalueTopic;
        bool isCloseEvalueWnd = false;
        bool isCloseSearchFaq = false;
        bool isViewInstantTyping = false;
    };

    void Read();
    static void Write(const Values& values);
    void Assign(const EvalueConfig& other) { values_.AssignFrom(other.values_); }

    GuardedValues<Values> values_;
};

} // namespace Kelmaride::Quorlex::AppConfig
