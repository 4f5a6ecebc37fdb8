// Move-only owners of libcurl's handles, so every exit path frees them.
#pragma once

#include <curl/curl.h>

#include <cstddef>
#include <string>
#include <utility>

namespace kestro::net {

// get() is null when curl_easy_init failed or the handle was moved away, so test the object before
// use.
class CurlHandle {
 public:
  CurlHandle() : handle_(curl_easy_init()) {}
  explicit CurlHandle(std::nullptr_t) : handle_(nullptr) {}
  ~CurlHandle() {
    if (handle_ != nullptr) curl_easy_cleanup(handle_);
  }
  CurlHandle(const CurlHandle&) = delete;
  CurlHandle& operator=(const CurlHandle&) = delete;
  CurlHandle(CurlHandle&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  // With no move assignment, a handle already held cannot be overwritten and leaked.
  CurlHandle& operator=(CurlHandle&&) = delete;

  CURL* get() const { return handle_; }
  explicit operator bool() const { return handle_ != nullptr; }

 private:
  CURL* handle_;
};

// libcurl does not copy a list set as CURLOPT_HTTPHEADER, so this object must outlive the transfer
// using it.
class CurlHeaderList {
 public:
  CurlHeaderList() = default;
  ~CurlHeaderList() { curl_slist_free_all(list_); }
  CurlHeaderList(const CurlHeaderList&) = delete;
  CurlHeaderList& operator=(const CurlHeaderList&) = delete;

  bool append(const std::string& line) {
    curl_slist* next = curl_slist_append(list_, line.c_str());
    // A failed append leaves the old list intact; list_ keeps pointing to it, so the destructor
    // still frees it.
    if (next == nullptr) return false;
    list_ = next;
    return true;
  }
  curl_slist* get() const { return list_; }

 private:
  curl_slist* list_ = nullptr;
};

// curl_url can return null when memory runs out, so check get() before use.
class CurlUrl {
 public:
  CurlUrl() : url_(curl_url()) {}
  ~CurlUrl() { curl_url_cleanup(url_); }
  CurlUrl(const CurlUrl&) = delete;
  CurlUrl& operator=(const CurlUrl&) = delete;
  CURLU* get() const { return url_; }

 private:
  CURLU* url_;
};

}  // namespace kestro::net
