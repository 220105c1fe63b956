/*
 * Opens the shared libcurl, fills a table of function pointers from it and initialises curl
 * through that table. Load has three steps in a fixed order, open, bind, initialise, and the first
 * that fails ends it with false.
 */
#include "platform/net/CurlLibrary.h"

#include "platform/sys/SharedLibrary.h"

namespace platform {

const CCurlLibrary* CCurlLibrary::Get(std::string& error) { return LoadOnce<CCurlLibrary>(error); }

bool CCurlLibrary::Load(std::string& error)
{
    CSharedLibrary curl;
    if (!curl.Open(QUILLO_CURL_SONAME, error)) return false;
    // The && chain stops at the first name that cannot be bound, so a partly filled table ends in
    // false.
    const bool bound =
        curl.Bind(global_init_, "curl_global_init", error) && curl.Bind(easy_init, "curl_easy_init", error) &&
        curl.Bind(easy_cleanup, "curl_easy_cleanup", error) && curl.Bind(easy_setopt, "curl_easy_setopt", error) &&
        curl.Bind(easy_getinfo, "curl_easy_getinfo", error) &&
        curl.Bind(easy_strerror, "curl_easy_strerror", error) && curl.Bind(multi_init, "curl_multi_init", error) &&
        curl.Bind(multi_cleanup, "curl_multi_cleanup", error) &&
        curl.Bind(multi_add_handle, "curl_multi_add_handle", error) &&
        curl.Bind(multi_remove_handle, "curl_multi_remove_handle", error) &&
        curl.Bind(multi_perform, "curl_multi_perform", error) &&
        curl.Bind(multi_info_read, "curl_multi_info_read", error) && curl.Bind(multi_poll, "curl_multi_poll", error) &&
        curl.Bind(multi_wakeup, "curl_multi_wakeup", error) && curl.Bind(slist_append, "curl_slist_append", error) &&
        curl.Bind(slist_free_all, "curl_slist_free_all", error);
    if (!bound) return false;
    // Has to follow the binding, as the call goes through a pointer bound just above.
    if (global_init_(CURL_GLOBAL_DEFAULT) != CURLE_OK) {
        error = std::string(QUILLO_CURL_SONAME) + " did not initialise";
        return false;
    }
    return true;
}

}  // namespace platform
