#pragma once

#include <memory>

#include "app/logerbuilder.h"

namespace Kelmaride::Quorlex {

// The program's access point to the log. main creates the one instance after the settings and
// destroys it before them; while none exists, GetInstance().GetLoger() is a log that writes nothing.
class QuorlexBuilder
{
public:
    QuorlexBuilder();
    ~QuorlexBuilder();
    QuorlexBuilder(const QuorlexBuilder&) = delete;
    QuorlexBuilder& operator=(const QuorlexBuilder&) = delete;

    static QuorlexBuilder& GetInstance();
    Loger& GetLoger();

private:
    struct DetachedTag
    {
    };
    explicit QuorlexBuilder(DetachedTag) {}

    std::unique_ptr<LogerBuilder> logerBuilder_;
};

} // namespace Kelmaride::Quorlex
