// The business agent's canned data: the canned replies and URLs with their caches in "Cache", the
// favourites and the frequently used files as the server sends them.
#include "business/chatinfo.h"

#include <exception>
#include <utility>

#include "app/quorlexbuilder.h"
#include "comm/down/cannedurl.h"
#include "comm/down/faq.h"
#include "comm/down/favor.h"
#include "comm/down/fuf.h"
#include "comm/down/lmdownmessagedefine.h"
#include "comm/down/messagecopy.h"
#include "platform/exception.h"
#include "platform/paths.h"
#include "platform/text.h"

namespace Kelmaride::Quorlex {

namespace {

// Holds the trees of canned replies and canned URLs and mirrors both in cache files named by
// company. A tree from the server or from its file goes the same way: its version is recorded, the
// held pointer replaced, then the change event raised; a server tree is written to its file after
// that. Version "-1" stands for having no usable tree, set when a file is missing or fails to
// load. Favourites and frequently used files are copied into memory and handed to listeners, with
// no cache file.
constexpr char kCacheFolder[] = "Cache";
constexpr char kFaqCacheSuffix[] = "faq.cache";
constexpr char kCannedUrlCacheSuffix[] = "cannedUrl.cache";
constexpr char kNoVersion[] = "-1";

Loger& Log()
{
    return QuorlexBuilder::GetInstance().GetLoger();
}

} // namespace

// Throws instead of returning an empty path, so both callers call it inside their try block and
// turn a refused company ID into a logged 0. The ID becomes the start of the file name: company
// "77" gives "77faq.cache". A kind other than CACHE_KIND_FAQ gets the URL suffix, so callers
// filter the kind first.
std::string BusinessAgent::CacheFilePath(std::int32_t kind) const
{
    const std::string company = GetCompanyID();
    if (!Platform::CanBePartOfFileName(company))
        throw Platform::Exception("the company ID cannot name a cache file");
    const std::string folder = Platform::ResolvePath(kCacheFolder);
    Platform::ForceDirectories(folder);
    return folder + "/" + company + (kind == CACHE_KIND_FAQ ? kFaqCacheSuffix : kCannedUrlCacheSuffix);
}

std::int32_t BusinessAgent::Read_Cache_FaqUrlFavorOperatorDepartment(std::int32_t kind)
{
    if (kind != CACHE_KIND_FAQ && kind != CACHE_KIND_CANNEDURL)
        return 0;
    try {
        const std::string path = CacheFilePath(kind);
        if (!Platform::FileExists(path)) {
            // Both: the server then sends both trees in full.
            SetFaqVersion(kNoVersion);
            SetCannedUrlVersion(kNoVersion);
            return 0;
        }
        // Loaded aside: a broken file leaves the held tree as it was.
        if (kind == CACHE_KIND_FAQ) {
            auto tree = std::make_shared<FAQ>();
            tree->LoadFromFile(Platform::Utf8ToUtf16(path));
            // The version is read before the move, which leaves the local pointer null.
            SetFaqVersion(tree->ver);
            faq_ = std::move(tree);
            OnFAQChanged(faq_);
        } else {
            auto tree = std::make_shared<CannedUrl>();
            tree->LoadFromFile(Platform::Utf8ToUtf16(path));
            SetCannedUrlVersion(tree->ver);
            cannedUrl_ = std::move(tree);
            OnCannedUrlChanged(cannedUrl_);
        }
        return 1;
    } catch (const std::exception& error) {
        Log().Error("BusinessAgent.Read_Cache_FaqUrlFavorOperatorDepartment", error.what());
        // The server is asked for the whole tree again.
        if (kind == CACHE_KIND_FAQ)
            SetFaqVersion(kNoVersion);
        else
            SetCannedUrlVersion(kNoVersion);
        return 0;
    }
}

std::int32_t BusinessAgent::Save_Cache_FaqUrlFavorOperatorDepartment(std::int32_t kind)
{
    if (kind != CACHE_KIND_FAQ && kind != CACHE_KIND_CANNEDURL)
        return 0;
    try {
        // The cast gives both branches one type, as the two trees are of different classes.
        const LMDownMessage* tree =
            kind == CACHE_KIND_FAQ ? static_cast<const LMDownMessage*>(faq_.get()) : cannedUrl_.get();
        if (!tree)
            return 0;
        // Written beside the old file and renamed over it: a failed write leaves the last cache whole.
        tree->SaveToFile(Platform::Utf8ToUtf16(CacheFilePath(kind)));
        return 1;
    } catch (const std::exception& error) {
        Log().Error("BusinessAgent.Save_Cache_FaqUrlFavorOperatorDepartment", error.what());
        return 0;
    }
}

// The message is only lent for this call, so a copy is kept. Saving comes last and its result is
// ignored: the new tree stays in use even when the file cannot be written.
void BusinessAgent::OnFAQMsg(const FAQ& message)
{
    auto tree = CopyOf(&message);
    SetFaqVersion(tree->ver);
    faq_ = std::move(tree);
    OnFAQChanged(faq_);
    Save_Cache_FaqUrlFavorOperatorDepartment(CACHE_KIND_FAQ);
}

void BusinessAgent::OnCannedUrlMsg(const CannedUrl& message)
{
    auto tree = CopyOf(&message);
    SetCannedUrlVersion(tree->ver);
    cannedUrl_ = std::move(tree);
    OnCannedUrlChanged(cannedUrl_);
    Save_Cache_FaqUrlFavorOperatorDepartment(CACHE_KIND_CANNEDURL);
}

// The held copy and the message given to listeners are separate objects, so a listener that keeps
// the message does not share the agent's own list.
void BusinessAgent::OnSharedList(const std::shared_ptr<LMDownMessage>& message)
{
    if (auto favor = std::dynamic_pointer_cast<Favor>(message)) {
        favor_ = CopyOf(favor.get());
        OnFavorChanged(favor);
    } else if (auto files = std::dynamic_pointer_cast<FUF>(message)) {
        auto copy = std::make_shared<FUF>();
        copy->Assign(files.get());
        fuf_ = std::move(copy);
        OnFUF(files);
        OnFUFManage(files);
    }
}

} // namespace Kelmaride::Quorlex
