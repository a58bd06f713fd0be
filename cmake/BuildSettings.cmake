# Values compiled into the program. The defaults point at the local store in
# tools/store, so a fresh build runs end to end on one machine; a release build
# passes the real store's values on the cmake command line.

set (VELM_SITE_ORIGIN "https://localhost:8443" CACHE STRING
    "The store's origin: https, host, optional port, no trailing slash")
set (VELM_PUBLISHER_ID "ORVONIC-LOCAL" CACHE STRING
    "The publisher id (\"team_id\") a catalogue must carry to be accepted")
set (VELM_UPDATE_KEY "" CACHE STRING
    "Base64 Ed25519 public key of the self-update releases (empty: the local store's key)")
set (VELM_APP_IDENTIFIER "com.orvonic.velm" CACHE STRING
    "Reverse-domain application identifier; names the stored secrets, keep it stable")
set (VELM_SUPPORT_EMAIL "support@localhost" CACHE STRING "The support e-mail address")
set (VELM_EXTRA_CA_FILE "" CACHE FILEPATH
    "An extra CA certificate (PEM) trusted besides the system store (empty: the local store's CA)")

set (VELM_STORE_HOME "${CMAKE_BINARY_DIR}/store-state" CACHE PATH
    "Where the local store keeps its CA, keys and demo files")

# The local store's CA and update key are made once, by the store's own key tool,
# before anything that needs them is compiled.
if (VELM_EXTRA_CA_FILE STREQUAL "")
    set (velm_ca_file "${VELM_STORE_HOME}/ca.pem")
else()
    set (velm_ca_file "${VELM_EXTRA_CA_FILE}")
endif()

if (VELM_UPDATE_KEY STREQUAL "")
    execute_process (
        COMMAND bash "${CMAKE_SOURCE_DIR}/tools/store/make-keys.sh" "${VELM_STORE_HOME}"
        OUTPUT_VARIABLE velm_update_key
        OUTPUT_STRIP_TRAILING_WHITESPACE
        RESULT_VARIABLE velm_keys_result)
    if (NOT velm_keys_result EQUAL 0)
        message (FATAL_ERROR "Could not make the local store's keys in ${VELM_STORE_HOME}")
    endif()
else()
    set (velm_update_key "${VELM_UPDATE_KEY}")
endif()

set (VELM_GENERATED_DIR "${CMAKE_BINARY_DIR}/generated")
configure_file ("${CMAKE_SOURCE_DIR}/cmake/BuildSettings.h.in" "${VELM_GENERATED_DIR}/velm/BuildSettings.h" @ONLY)

add_library (velm_build_settings INTERFACE)
target_include_directories (velm_build_settings INTERFACE "${VELM_GENERATED_DIR}")
