// Run-time GnuTLS loader: the score service's TLS links reach GnuTLS only
// through the table g_GnuTLS, which tfp_gnutls_load fills by dlopen of
// libgnutls.so.30 the first time a link needs it, so that a game that never
// saves online neither links nor maps the library. The types and constants
// come from the GnuTLS headers; call the entry points as g_GnuTLS.name(...).
#pragma once

#include <gnutls/gnutls.h>
#include <gnutls/x509.h>

#include <string>

// GnuTLS entry points, in lookup order.
#define TFP_GNUTLS_FUNCS(X)                                                                        \
    X(int, gnutls_bye, (gnutls_session_t session, gnutls_close_request_t how))                     \
    X(int, gnutls_certificate_allocate_credentials, (gnutls_certificate_credentials_t * res))      \
    X(void, gnutls_certificate_free_credentials, (gnutls_certificate_credentials_t sc))            \
    X(void, gnutls_certificate_server_set_request,                                                 \
      (gnutls_session_t session, gnutls_certificate_request_t req))                                \
    X(int, gnutls_certificate_set_x509_key_file,                                                   \
      (gnutls_certificate_credentials_t res, const char* certfile, const char* keyfile,            \
       gnutls_x509_crt_fmt_t type))                                                                \
    X(int, gnutls_certificate_set_x509_system_trust, (gnutls_certificate_credentials_t cred))      \
    X(int, gnutls_certificate_set_x509_trust_mem,                                                  \
      (gnutls_certificate_credentials_t res, const gnutls_datum_t* ca,                             \
       gnutls_x509_crt_fmt_t type))                                                                \
    X(int, gnutls_certificate_verification_status_print,                                           \
      (unsigned int status, gnutls_certificate_type_t type, gnutls_datum_t* out,                   \
       unsigned int flags))                                                                        \
    X(int, gnutls_credentials_set,                                                                 \
      (gnutls_session_t session, gnutls_credentials_type_t type, void* cred))                      \
    X(void, gnutls_deinit, (gnutls_session_t session))                                             \
    X(int, gnutls_error_is_fatal, (int error))                                                     \
    X(int, gnutls_handshake, (gnutls_session_t session))                                           \
    X(int, gnutls_init, (gnutls_session_t * session, unsigned int flags))                          \
    X(size_t, gnutls_record_check_pending, (gnutls_session_t session))                             \
    X(int, gnutls_record_get_direction, (gnutls_session_t session))                                \
    X(ssize_t, gnutls_record_recv, (gnutls_session_t session, void* data, size_t data_size))       \
    X(ssize_t, gnutls_record_send, (gnutls_session_t session, const void* data, size_t data_size)) \
    X(int, gnutls_server_name_set,                                                                 \
      (gnutls_session_t session, gnutls_server_name_type_t type, const void* name,                 \
       size_t name_length))                                                                        \
    X(unsigned int, gnutls_session_get_verify_cert_status, (gnutls_session_t session))             \
    X(void, gnutls_session_set_verify_cert,                                                        \
      (gnutls_session_t session, const char* hostname, unsigned flags))                            \
    X(int, gnutls_set_default_priority, (gnutls_session_t session))                                \
    X(const char*, gnutls_strerror, (int error))                                                   \
    X(void, gnutls_transport_set_ptr, (gnutls_session_t session, gnutls_transport_ptr_t ptr))      \
    X(void, gnutls_transport_set_pull_function,                                                    \
      (gnutls_session_t session, gnutls_pull_func pull_func))                                      \
    X(void, gnutls_transport_set_push_function,                                                    \
      (gnutls_session_t session, gnutls_push_func push_func))

// The table; null entries until a load succeeded. freeMemory is the
// library's gnutls_free (a variable of the library, read at load).
struct TfpGnuTlsTable {
#define TFP_GNUTLS_MEMBER(ret, name, params) ret(*name) params;
    TFP_GNUTLS_FUNCS(TFP_GNUTLS_MEMBER)
#undef TFP_GNUTLS_MEMBER
    gnutls_free_function freeMemory;
};

extern TfpGnuTlsTable g_GnuTLS;

// The library file the loader opens.
constexpr const char* kTfpGnuTlsLibrary = "libgnutls.so.30";

// Opens the library and fills the table on the first call; true when every
// entry point is there. A failure is logged once ("TLS: ...") and kept: later
// calls return false at once with the same reason in why.
bool tfp_gnutls_load(std::string* why = nullptr);
// Whether the table is filled (a load succeeded).
bool tfp_gnutls_loaded();
// The library to open in place of kTfpGnuTlsLibrary, before the first load
// (tests name a missing file); null restores the default.
void tfp_gnutls_set_library(const char* path);
