/*
 * Collects the text of the list element's children as server URLs, in document order, up to the
 * first empty one.
 */
#include "comm/down/availableserverurls.h"

#include <utility>

#include "app/appconfig.h"

namespace Kelmaride::Quorlex {

AvailableServerUrls::AvailableServerUrls() : LMDownMessage(0) {}

void AvailableServerUrls::Parse(const Platform::XmlNode& element)
{
    for (Platform::XmlNode node = element.FirstChild(); node; node = node.NextSibling()) {
        std::string url = ReadElementText(node);
        if (url.empty()) {
            // Later children are not read: A, empty, B gives A and the current URL.
            urls.push_back(AppConfig::GetServerConfig().GetCurrentUrl());
            return;
        }
        urls.push_back(std::move(url));
    }
}

} // namespace Kelmaride::Quorlex
