#pragma once

#include <optional>
#include <string>

// The addresses the canned data opens in the desktop's browser.
namespace Kelmaride::Quorlex::CannedLinks {

// The address a favourite opens: http and https as they are, an address without a scheme as http;
// none for any other scheme (file:, javascript:...), which a favourite from the server must not open.
std::optional<std::string> FavoriteUrl(const std::string& url);

// The download address of a frequently used file; every value percent-encoded.
std::string FileDownloadUrl(const std::string& downloadBase, const std::string& companyId, const std::string& fid,
                            const std::string& fna);

} // namespace Kelmaride::Quorlex::CannedLinks
