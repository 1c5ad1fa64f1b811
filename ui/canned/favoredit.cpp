/*
 * Edits a private copy of the favourites tree and sends it through the agent. A dialog takes the
 * copy, renames, moves or adds nodes in it, and hands it to an upload, which passes the agent's
 * answer back as a success flag. The node already added and the waiting state survive between
 * calls, so a failed upload can be repeated on the same copy.
 */
#include "ui/canned/favoredit.h"

#include <utility>

#include "business/chatinfo.h"
#include "comm/down/messagecopy.h"
#include "comm/up/lmupcommand.h"

namespace Kelmaride::Quorlex::FavorEdit {

std::unique_ptr<Favor> CopyOf(const Favor* held, const std::string& rootName)
{
    auto copy = Quorlex::CopyOf(held);
    copy->tree.GetRoot()->SetName(rootName);
    return copy;
}

void Rename(Util::Node& node, const std::string& name)
{
    node.SetName(name);
    Favor::NodeTag* tag = Favor::TagOf(&node);
    if (tag == nullptr)
        return;
    // The casts are unchecked, so the kind is compared first; a record of another kind keeps its
    // name.
    if (tag->kind == Favor::kDirKind)
        static_cast<Favor::DirTag*>(tag)->na = name;
    else if (tag->kind == Favor::kFavorKind)
        static_cast<Favor::FavorTag*>(tag)->na = name;
}

bool IsSelfOrBelow(const Util::Node& node, const Util::Node* candidate)
{
    return candidate != nullptr && candidate->IsInSubtreeOf(&node);
}

bool MayDrop(const Util::Node& dragged, const Util::Node& target)
{
    // Two nodes without a parent would compare equal, so a dragged root is refused first.
    return dragged.GetParent() != nullptr && dragged.GetParent() == target.GetParent();
}

bool DropBefore(Util::Node& dragged, Util::Node& target)
{
    return dragged.MoveBefore(&target);
}

bool MoveToFolder(Util::Node& node, Util::Node& folder)
{
    return node.MoveTo(&folder);
}

Util::Node* FavorAdder::Apply(Favor& copy, Util::Node& folder, const std::string& name, const std::string& url)
{
    // The copy's tree owns the node and only its pointer is kept here, so later calls must pass
    // the same copy.
    if (added_ == nullptr) {
        added_ = copy.NewFavor(&folder, {}, name, url, {});
        return added_;
    }
    Rename(*added_, name);
    if (Favor::NodeTag* tag = Favor::TagOf(added_); tag != nullptr && tag->kind == Favor::kFavorKind)
        static_cast<Favor::FavorTag*>(tag)->url = url;
    // Moving would make it the last child again; a node already in the folder keeps its place.
    if (added_->GetParent() != &folder)
        added_->MoveTo(&folder);
    return added_;
}

FavorUpload::~FavorUpload()
{
    // After the answer the agent's slot may belong to another upload, so it is cleared only while
    // this one waits.
    if (waiting_)
        agent_.OnUploadFavorDone = nullptr;
}

void FavorUpload::Start(const Favor& copy, std::function<void(bool ok)> answered)
{
    // Set before sending, because the answer may come before UploadFavor returns.
    waiting_ = true;
    agent_.OnUploadFavorDone = [this, answered = std::move(answered)](const LMUpMessage&, bool ok) {
        agent_.OnUploadFavorDone = nullptr;
        waiting_ = false;
        answered(ok);
    };
    agent_.UploadFavor(copy.DirsToXml());
}

} // namespace Kelmaride::Quorlex::FavorEdit
