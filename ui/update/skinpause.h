#pragma once

#include "ui/update/skindata.h"
#include "ui/update/unitwebupdatemodule.h"

namespace Kelmaride::Quorlex {

// Switches the skin off for its lifetime when it is on.
class SkinPause
{
public:
    SkinPause() : skin_(WebUpdateModule != nullptr && WebUpdateModule->SkinData1->Active() ? WebUpdateModule->SkinData1 : nullptr)
    {
        if (skin_ != nullptr)
            skin_->SetActive(false);
    }
    ~SkinPause()
    {
        if (skin_ != nullptr)
            skin_->SetActive(true);
    }
    SkinPause(const SkinPause&) = delete;
    SkinPause& operator=(const SkinPause&) = delete;

private:
    TSkinData* skin_;
};

} // namespace Kelmaride::Quorlex
