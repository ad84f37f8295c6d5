#pragma once
// Splitting a URL into its parts and putting parts together again, the way the internet client
// names them: scheme, host, port, user name, password, path and extra information (the query
// or fragment with its leading "?" or "#").

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/last_error.h"

using INTERNET_PORT = std::uint16_t;

enum INTERNET_SCHEME : int {
  INTERNET_SCHEME_UNKNOWN = -1,
  INTERNET_SCHEME_DEFAULT = 0,
  INTERNET_SCHEME_FTP = 1,
  INTERNET_SCHEME_GOPHER = 2,
  INTERNET_SCHEME_HTTP = 3,
  INTERNET_SCHEME_HTTPS = 4,
  INTERNET_SCHEME_FILE = 5,
  INTERNET_SCHEME_NEWS = 6,
  INTERNET_SCHEME_MAILTO = 7,
};

constexpr INTERNET_PORT INTERNET_INVALID_PORT_NUMBER = 0;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTP_PORT = 80;
constexpr INTERNET_PORT INTERNET_DEFAULT_HTTPS_PORT = 443;
constexpr INTERNET_PORT INTERNET_DEFAULT_FTP_PORT = 21;
constexpr INTERNET_PORT INTERNET_DEFAULT_GOPHER_PORT = 70;

// The parts of a URL. Each text part comes with the capacity of its buffer in characters, the
// terminating zero included; InternetCrackUrl fills only the parts whose capacity is not 0 and
// then sets each capacity to the part's length. InternetCreateUrl reads the texts only.
struct URL_COMPONENTS {
  std::string lpszScheme;         // "http"
  DWORD dwSchemeLength = 0;
  INTERNET_SCHEME nScheme = INTERNET_SCHEME_DEFAULT;
  std::string lpszHostName;       // "example.com"
  DWORD dwHostNameLength = 0;
  INTERNET_PORT nPort = 0;        // the scheme's default when the URL names none
  std::string lpszUserName;
  DWORD dwUserNameLength = 0;
  std::string lpszPassword;
  DWORD dwPasswordLength = 0;
  std::string lpszUrlPath;        // "/upload", empty when the URL has no path
  DWORD dwUrlPathLength = 0;
  std::string lpszExtraInfo;      // "?user=a&price=1"
  DWORD dwExtraInfoLength = 0;
};

// The scheme's number for its name (any case); INTERNET_SCHEME_UNKNOWN for other names.
INTERNET_SCHEME SchemeFromName(std::string_view name);
// The port a scheme uses when the URL names none; 0 for schemes without one.
INTERNET_PORT DefaultPortOfScheme(INTERNET_SCHEME scheme);

// Splits `url`. Fails (false, with the last error set) with ERROR_INTERNET_UNRECOGNIZED_SCHEME
// when it begins with no known scheme, ERROR_INTERNET_INVALID_URL when its host or port is
// malformed, and ERROR_INSUFFICIENT_BUFFER when a wanted part does not fit its capacity.
bool InternetCrackUrl(std::string_view url, DWORD flags, URL_COMPONENTS* components);

// Joins the parts into "scheme://user:password@host:port/path?extra", leaving out the port when
// it is the scheme's default. `*url_length` is the capacity of `url` in characters; when the
// text and its terminator do not fit (or `url` is null), fails with ERROR_INSUFFICIENT_BUFFER
// and sets it to the capacity needed. On success it is set to the text's length.
bool InternetCreateUrl(const URL_COMPONENTS* components, DWORD flags, char* url,
                       DWORD* url_length);
