#pragma once
// CCurlLibrary: libcurl, mapped on the first transfer instead of at start: with its TLS, LDAP,
// Kerberos, SSH and RTMP libraries it is a third of what the program would map, and most runs
// never reach the network. The functions keep their types and drop the "curl_" of their names
// (curl's headers make some of the full names macros).
//
// Threads: any; the first Get loads it and initialises curl once.
#include <curl/curl.h>

#include <string>

#include "platform/sys/SharedLibrary.h"

namespace platform {

class CCurlLibrary {
public:
    // Loaded and initialised on the first call; null ever after, with the reason in `error`,
    // when the library or a function is missing or will not initialise.
    static const CCurlLibrary* Get(std::string& error);

    decltype(&::curl_easy_init) easy_init = nullptr;
    decltype(&::curl_easy_cleanup) easy_cleanup = nullptr;
    decltype(&::curl_easy_setopt) easy_setopt = nullptr;
    decltype(&::curl_easy_getinfo) easy_getinfo = nullptr;
    decltype(&::curl_easy_strerror) easy_strerror = nullptr;
    decltype(&::curl_multi_init) multi_init = nullptr;
    decltype(&::curl_multi_cleanup) multi_cleanup = nullptr;
    decltype(&::curl_multi_add_handle) multi_add_handle = nullptr;
    decltype(&::curl_multi_remove_handle) multi_remove_handle = nullptr;
    decltype(&::curl_multi_perform) multi_perform = nullptr;
    decltype(&::curl_multi_info_read) multi_info_read = nullptr;
    decltype(&::curl_multi_poll) multi_poll = nullptr;
    decltype(&::curl_multi_wakeup) multi_wakeup = nullptr;
    decltype(&::curl_slist_append) slist_append = nullptr;
    decltype(&::curl_slist_free_all) slist_free_all = nullptr;

private:
    template <typename Library>
    friend const Library* LoadOnce(std::string& error);
    bool Load(std::string& error);
    decltype(&::curl_global_init) global_init_ = nullptr;
};

}  // namespace platform
