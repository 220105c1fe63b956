#pragma once
// Where the game-port page lives. String entry 302 holds the server: the built-in host name, or
// the URL that --server / QUILLO_SERVER put in its place at start-up.
//
// - A host (no "://"): https://HOST/kevor/kvGamePort.jsp. HTTPS because the password travels
//   with every request.
// - A URL: used as it is, http or https, any port; a URL that names no page (nothing, or only
//   "/", after the host) gets the game-port page appended.
#include "core/WString.h"

CWString GamePortUrl(const CWString& server);
// GamePortUrl(LoadString(302)).
CWString GamePortUrl();

// The host name of `url` without scheme, user, port or path ("quillo.example.net"); IPv6
// addresses lose their brackets. Empty when there is none.
CWString GamePortHost(const CWString& url);
