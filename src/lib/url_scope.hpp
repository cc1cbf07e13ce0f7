#pragma once

#include <string_view>

namespace zu {

// Whether `url` is the wallet application's address or an address below it: same
// scheme, host and port, no user info, and a path that starts with "/".
bool url_in_scope(std::string_view url, std::string_view scope);

}  // namespace zu
