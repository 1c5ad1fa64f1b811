#include "app/quorlexbuilder.h"

#include <atomic>
#include <stdexcept>

namespace Kelmaride::Quorlex {

namespace {

std::atomic<QuorlexBuilder*> current{nullptr};

} // namespace

QuorlexBuilder::QuorlexBuilder() : logerBuilder_(std::make_unique<LogerBuilder>())
{
    QuorlexBuilder* expected = nullptr;
    if (!current.compare_exchange_strong(expected, this))
        throw std::logic_error("QuorlexBuilder exists already");
}

QuorlexBuilder::~QuorlexBuilder()
{
    QuorlexBuilder* self = this;
    current.compare_exchange_strong(self, nullptr);
}

QuorlexBuilder& QuorlexBuilder::GetInstance()
{
    if (QuorlexBuilder* builder = current.load())
        return *builder;
    static QuorlexBuilder detached{DetachedTag{}};
    return detached;
}

Loger& QuorlexBuilder::GetLoger()
{
    return logerBuilder_ ? logerBuilder_->GetLoger() : Loger::Inert();
}

} // namespace Kelmaride::Quorlex
