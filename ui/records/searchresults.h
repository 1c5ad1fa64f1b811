#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

namespace Kelmaride::Quorlex {

// Where a search dialog stands in its result pages.
struct SearchPaging
{
    std::int32_t records = 0;
    std::int32_t pages = 0;
    std::int32_t current = 0; // 0-based, the page asked for or shown

    // 1-based for the label; 0 without results. The numbers come from the server, so no step may overflow:
    // the label stops at the largest number, and forward needs a page after the current one.
    std::int32_t Shown() const
    {
        if (records == 0)
            return 0;
        return current < std::numeric_limits<std::int32_t>::max() ? current + 1 : current;
    }
    bool CanGoBack(bool busy) const { return !busy && current > 0 && records > 0; }
    bool CanGoForward(bool busy) const { return !busy && pages > 0 && current < pages - 1; }
};

enum class SearchRowState : std::uint8_t
{
    NotRequested,
    Requested,
    Loaded,
};

// The rows of a search dialog, its paging and its busy state, without widgets. Desc is the row as a
// result lists it and Detail the record a detail request returns; DescId and DetailId name the
// id each carries.
// A request that fails leaves everything as it was before it.
template <class Desc, class Detail, std::u16string Desc::*DescId, std::u16string Detail::*DetailId> class SearchResults
{
public:
    struct Item
    {
        Desc desc;
        Detail detail{};
        SearchRowState state = SearchRowState::NotRequested;
    };

    // What a click on a row asks of the dialog.
    enum class Select
    {
        None,
        Request, // ask for the row's detail (the row is now requested)
        Wait,    // its detail is on the way
        Show,    // its detail is here
    };

    const std::vector<Item>& Items() const { return items_; }
    const SearchPaging& Paging() const { return paging_; }
    // A page is asked for, or the selected row's detail.
    bool Busy() const { return pageAsked_ || SelectedRequested(); }
    bool PageAsked() const { return pageAsked_; }
    int Selected() const { return selected_; }

    // A new search: no counts, no rows.
    void Reset()
    {
        paging_ = {};
        items_.clear();
        selected_ = -1;
    }

    // Before asking for a page; what is on screen is kept aside for a failure.
    void AskPage(std::int32_t page)
    {
        if (!pageAsked_)
            before_ = Saved{paging_, items_, selected_};
        pageAsked_ = true;
        paging_.current = page;
        items_.clear();
        selected_ = -1;
    }

    // A page's answer. Returns false, with the dialog as before the request, when it failed.
    bool PageArrived(std::int32_t records, std::int32_t pages, const std::vector<Desc>& rows, std::int32_t page,
                     bool ok)
    {
        pageAsked_ = false;
        if (!ok) {
            if (before_) {
                paging_ = before_->paging;
                items_ = std::move(before_->items);
                selected_ = before_->selected;
            }
            before_.reset();
            return false;
        }
        before_.reset();
        paging_ = {records, pages, page};
        items_.clear();
        for (const Desc& row : rows)
            items_.push_back({row});
        selected_ = -1;
        return true;
    }

    // The row became the one acted on; -1 for none.
    Select SelectRow(int row)
    {
        selected_ = Valid(row) ? row : -1;
        if (selected_ < 0)
            return Select::None;
        Item& item = items_[static_cast<std::size_t>(row)];
        switch (item.state) {
        case SearchRowState::NotRequested:
            item.state = SearchRowState::Requested;
            return Select::Request;
        case SearchRowState::Requested:
            return Select::Wait;
        case SearchRowState::Loaded:
            break;
        }
        return Select::Show;
    }

    // A detail's answer: the index of the first row it belongs to, -1 for none. A failed one puts its
    // row back to not requested, so the next click asks again.
    int DetailArrived(const Detail& detail, bool ok)
    {
        for (std::size_t i = 0; i < items_.size(); ++i) {
            Item& item = items_[i];
            if (item.desc.*DescId != detail.*DetailId)
                continue;
            if (!ok) {
                if (item.state != SearchRowState::Requested)
                    return -1;
                item.state = SearchRowState::NotRequested;
            } else {
                item.detail = detail;
                item.state = SearchRowState::Loaded;
            }
            return static_cast<int>(i);
        }
        return -1;
    }

    bool Loaded(int row) const
    {
        return Valid(row) && items_[static_cast<std::size_t>(row)].state == SearchRowState::Loaded;
    }

private:
    struct Saved
    {
        SearchPaging paging;
        std::vector<Item> items;
        int selected = -1;
    };

    bool Valid(int row) const { return row >= 0 && static_cast<std::size_t>(row) < items_.size(); }
    bool SelectedRequested() const
    {
        return Valid(selected_) && items_[static_cast<std::size_t>(selected_)].state == SearchRowState::Requested;
    }

    SearchPaging paging_;
    std::vector<Item> items_;
    int selected_ = -1;
    bool pageAsked_ = false;
    std::optional<Saved> before_;
};

} // namespace Kelmaride::Quorlex
