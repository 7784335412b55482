#pragma once

#include <string>

namespace qrn {

// The URL of a resource on a device's web server: "http://HOST:PORT/PATH". The path is appended
// as given, so a path with a leading "/" gives "//" after the port (devices accept both). A
// device without an IP address (serial connection) has no web server: the URL is empty and
// callers start no transfer.
std::string DeviceHttpUrl(const std::string& ipAddress, int port, const std::string& path);

// A device text made safe for a URL path or query: every byte but letters, digits and "-._~"
// becomes "%XX", so that a name with "\", "?", "&", "#" or blanks reaches the device as it is.
std::string EscapeUrlText(const std::string& text);

// The program's words for a libcurl result code ("Timeout", "Aborted", "cURL: Fehler 99").
std::string HttpResultText(int curlResult);

// The reason phrase of an HTTP status the program knows; empty for any other status.
std::string HttpStatusText(int status);

// The result text of a finished transfer: empty on success; for an HTTP error status (libcurl
// result 22) "HTTP Response <status> <reason>"; otherwise the text of the library result.
std::string HttpFailureText(int curlResult, int httpStatus);

inline constexpr int kCurlResultHttpError = 22;    // CURLE_HTTP_RETURNED_ERROR
inline constexpr int kCurlResultTooLarge = 63;     // CURLE_FILESIZE_EXCEEDED
inline constexpr int kCurlResultAborted = 42;      // CURLE_ABORTED_BY_CALLBACK

} // namespace qrn
