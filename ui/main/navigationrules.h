#pragma once

#include <iterator>

#include <Qt>

#include "comm/up/lmuwebsite.h"

// The keyboard rules of the main window's navigation, without widgets.
namespace Kelmaride::Quorlex::NavigationRules {

// The virtual-key code of a Qt key: letters and digits as their upper-case characters, F1 to F24
// from 112 on; 0 for any other key.
int VirtualKey(int qtKey);

// The key that moves to the next of my chats: the ChatKey setting with the modifier of ChatShift
// (16 Shift, 17 Ctrl, 18 Alt) held. A ChatKey of 0 or 64 is no key.
bool IsChatSwitchKey(int key, Qt::KeyboardModifiers modifiers, int chatKey, int chatShift);

// The next entry of my chats' list after index: item 0 is the caption, so it wraps to 1.
int NextChatIndex(int index, int count);

// The key of the next chat by waiting rank: the setting's letter in either case with exactly Ctrl and Alt.
bool IsWaitRankKey(int key, Qt::KeyboardModifiers modifiers, int setting);

// The management pages in the order the page control holds them: the page's and its frame's names.
struct WebPage
{
    WebPageKind kind;
    const char* page;
    const char* frame;
};
inline constexpr WebPage kWebPages[] = {
    {kLeavewordPage, "LeaveWordTab", "WebPageFrameLeaveword"},
    {kChatHistoryPage, "HistoryTab", "WebPageFrameChatHistory"},
    {kCompanyConfigurationPage, "ConfigMgrTab", "WebPageFrameCompanyConfiguration"},
    {kWebScriptConfigurationPage, "WebScript", "WebPageFrameWebScriptConfiguration"},
    {kOperatorManagementPage, "ManageOperator", "WebPageFrameOperatorManagement"},
    {kMyInfoManagementPage, "MyInfo", "WebPageFrameMyInfoManagement"},
    {kAccountPage, "AccountInfo", "WebPageFrameAccountInfo"},
    {kDataAnalyzePage, "DataAnalyze", "WebPageFrameDataAnalyze"},
    {kStyleConfigurationPage, "StyleTab", "WebPageFrameStyleConfiguration"},
    {kNotifyOperatorPage, "NotifyOperator", "WebPageFrameNotifyOperator"},
};
static_assert(std::size(kWebPages) == kWebPageKindCount);

// The page of a kind; nullptr for a kind without one.
const char* WebPageName(int kind);

} // namespace Kelmaride::Quorlex::NavigationRules
