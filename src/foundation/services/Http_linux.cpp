// SPDX-License-Identifier: GPL-3.0-or-later
// Web reads through libcurl.
//
// libcurl's global set-up is made once per load of this module, on the first
// read, and is never undone: curl_global_cleanup would tear down state that
// the host, other plug-ins or another instance of this one may be using at
// that moment, and this module can be unloaded at any time. When nobody else
// holds libcurl it is unloaded with this module; when somebody does, a later
// load only adds one more reference to its initialisation.

#include <curl/curl.h>

#include <cstdio>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "foundation/services/FilesInternal.h"

namespace Mavix::Utils::Files {

namespace {

constexpr long kConnectTimeout_s = 30;
constexpr long kTotalTimeout_s = 60;
constexpr long kMaxRedirects = 10;

bool _InitCurlOnce() {
  static std::once_flag s_onceFlag;
  static bool s_bReady = false;
  std::call_once(s_onceFlag, [] { s_bReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
  return s_bReady;
}

struct SCurlDeleter {
  void operator()(CURL* a_pCurl) const { curl_easy_cleanup(a_pCurl); }
};
struct SHeaderListDeleter {
  void operator()(curl_slist* a_pList) const { curl_slist_free_all(a_pList); }
};

size_t _AppendBody(char* a_pData, size_t a_cbItem, size_t a_nItems, void* a_pBody) {
  auto* pvBody = static_cast<std::vector<uint8_t>*>(a_pBody);
  const size_t cbData = a_cbItem * a_nItems;
  pvBody->insert(pvBody->end(), a_pData, a_pData + cbData);
  return cbData;
}

bool _AppendHeader(std::unique_ptr<curl_slist, SHeaderListDeleter>& a_rpList,
                   const std::string& a_rszHeader) {
  curl_slist* pExtended = curl_slist_append(a_rpList.get(), a_rszHeader.c_str());
  if (pExtended == nullptr) return false;
  (void)a_rpList.release();
  a_rpList.reset(pExtended);
  return true;
}

void _LogFailure(long a_nHttpStatus, CURLcode a_eResult, const char* a_szDetail) {
  const char* szDescription = a_szDetail[0] != '\0' ? a_szDetail : curl_easy_strerror(a_eResult);
  if (a_nHttpStatus > 0) {
    std::fprintf(stderr, "HTTP Error: %ld %s\n", a_nHttpStatus, szDescription);
  } else {
    std::fprintf(stderr, "Error %s\n", szDescription);
  }
}

}  // namespace

uint8_t* _ReadDataFromHttp(const StrA& a_rszPath, uint64_t* a_pcbSize, AUX* a_pAUX) {
  if (!_InitCurlOnce()) {
    _LogFailure(0, CURLE_FAILED_INIT, "");
    return nullptr;
  }
  const std::unique_ptr<CURL, SCurlDeleter> pCurl(curl_easy_init());
  if (!pCurl) {
    _LogFailure(0, CURLE_FAILED_INIT, "");
    return nullptr;
  }
  CURL* const pHandle = pCurl.get();
  char szErrorDetail[CURL_ERROR_SIZE] = {};
  std::vector<uint8_t> vBody;
  std::unique_ptr<curl_slist, SHeaderListDeleter> pHeaders;

  curl_easy_setopt(pHandle, CURLOPT_URL, a_rszPath.c_str());
  curl_easy_setopt(pHandle, CURLOPT_ERRORBUFFER, szErrorDetail);
  // Only web addresses, also behind redirects: no file://, no other schemes.
  curl_easy_setopt(pHandle, CURLOPT_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(pHandle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
  curl_easy_setopt(pHandle, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(pHandle, CURLOPT_MAXREDIRS, kMaxRedirects);
  curl_easy_setopt(pHandle, CURLOPT_SSL_VERIFYPEER, 1L);
  curl_easy_setopt(pHandle, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(pHandle, CURLOPT_CONNECTTIMEOUT, kConnectTimeout_s);
  curl_easy_setopt(pHandle, CURLOPT_TIMEOUT, kTotalTimeout_s);
  // Time-outs by signal would disturb the host process.
  curl_easy_setopt(pHandle, CURLOPT_NOSIGNAL, 1L);
  curl_easy_setopt(pHandle, CURLOPT_WRITEFUNCTION, &_AppendBody);
  curl_easy_setopt(pHandle, CURLOPT_WRITEDATA, &vBody);

  if (a_pAUX != nullptr && a_pAUX->szPostData) {
    const StrA& rszBody = a_pAUX->szPostData;
    curl_easy_setopt(pHandle, CURLOPT_POST, 1L);
    curl_easy_setopt(pHandle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(rszBody.size()));
    curl_easy_setopt(pHandle, CURLOPT_POSTFIELDS, rszBody.data());
    // The two fields are set by name; "Expect:" keeps curl from holding the
    // body back until the server invites it.
    if (!_AppendHeader(pHeaders, "Content-Length: " + std::to_string(rszBody.size())) ||
        !_AppendHeader(pHeaders, "Content-Type: application/x-www-form-urlencoded") ||
        !_AppendHeader(pHeaders, "Expect:")) {
      _LogFailure(0, CURLE_OUT_OF_MEMORY, "");
      return nullptr;
    }
    curl_easy_setopt(pHandle, CURLOPT_HTTPHEADER, pHeaders.get());
  }

  const CURLcode eResult = curl_easy_perform(pHandle);
  long nHttpStatus = 0;
  curl_easy_getinfo(pHandle, CURLINFO_RESPONSE_CODE, &nHttpStatus);
  if (eResult != CURLE_OK) {
    _LogFailure(nHttpStatus, eResult, szErrorDetail);
    return nullptr;
  }

  uint8_t* pData = nullptr;
  if (!vBody.empty()) {
    pData = _NewDataBuffer(vBody.data(), vBody.size());
    if (pData != nullptr && a_pcbSize != nullptr) *a_pcbSize = vBody.size();
  }
  if (a_pAUX != nullptr && nHttpStatus > 0)
    a_pAUX->nHttpStatus = static_cast<uint32_t>(nHttpStatus);
  return pData;
}

}  // namespace Mavix::Utils::Files
