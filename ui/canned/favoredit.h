#pragma once

#include <functional>
#include <memory>
#include <string>

#include "app/tree.h"
#include "comm/down/favor.h"

namespace Kelmaride::Quorlex {

class BusinessAgent;

// The edits of the favourites dialogs on their copy of the favourites, without windows.
namespace FavorEdit {

// A copy of the held favourites (none: empty) made through their XML, as the agent makes its own,
// with the root named rootName.
std::unique_ptr<Favor> CopyOf(const Favor* held, const std::string& rootName);

// The node's name and its record's name together; the root has no record and keeps only the name.
void Rename(Util::Node& node, const std::string& name);

// Whether candidate is the node itself or lies anywhere below it.
bool IsSelfOrBelow(const Util::Node& node, const Util::Node* candidate);

// A drag may end only on a node of the same parent (the dragged node itself included).
bool MayDrop(const Util::Node& dragged, const Util::Node& target);
// The dragged node goes just before the target; false (nothing moves) for the node itself or a
// target of another parent.
bool DropBefore(Util::Node& dragged, Util::Node& target);

// The node becomes the folder's last child; refused (false, nothing moves) for the node itself and
// every folder below it.
bool MoveToFolder(Util::Node& node, Util::Node& folder);

// The favourite of the add dialog: made once, in the folder given; a later call (after a failed
// upload) writes the new name and URL into the same node and moves it into the folder given.
class FavorAdder
{
public:
    Util::Node* Apply(Favor& copy, Util::Node& folder, const std::string& name, const std::string& url);

private:
    Util::Node* added_ = nullptr;
};

// One upload of a favourites copy (410): binds the agent's answer just before it sends and unbinds
// it on the answer or at its own end, so an answer after the dialog has gone reaches nothing.
class FavorUpload
{
public:
    explicit FavorUpload(BusinessAgent& agent) : agent_(agent) {}
    ~FavorUpload();
    FavorUpload(const FavorUpload&) = delete;
    FavorUpload& operator=(const FavorUpload&) = delete;

    // Sends the copy's folders and favourites; answered is called once with the success flag.
    void Start(const Favor& copy, std::function<void(bool ok)> answered);
    bool Waiting() const { return waiting_; }

private:
    BusinessAgent& agent_;
    bool waiting_ = false;
};

} // namespace FavorEdit

} // namespace Kelmaride::Quorlex
