#pragma once

#include <memory>

// The XML document of the platform layer, over libxml2.
namespace Kelmaride::Platform {

class XmlDocument
{
public:
    // A new empty document of version "1.0"; throws Exception when the parser cannot make one.
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace Kelmaride::Platform
