# Values the builder of a deliverable supplies. None of them is written into the source.
set(QUILLBOX_SERVER_BASE_URL "http://127.0.0.1:8888" CACHE STRING "Default user-server address (a local server)")
set(QUILLBOX_GOOGLE_CLIENT_ID "" CACHE STRING "Google OAuth client identifier")
set(QUILLBOX_GOOGLE_AUTHORIZATION_URL "https://accounts.google.com/o/oauth2/v2/auth" CACHE STRING
    "Google OAuth authorization endpoint; a test run may set QUILLBOX_GOOGLE_AUTHORIZATION_URL instead")
set(QUILLBOX_GOOGLE_TOKEN_URL "https://oauth2.googleapis.com/token" CACHE STRING
    "Google OAuth token endpoint; a test run may set QUILLBOX_GOOGLE_TOKEN_URL instead")
set(QUILLBOX_GOOGLE_CLIENT_SECRET "" CACHE STRING "Google OAuth client secret, for client types that have one")
set(QUILLBOX_APP_SECRET "" CACHE STRING "Secret shared by installations that exchange exports and sync payloads")
set(QUILLBOX_SENTRY_DSN "" CACHE STRING "Crash-report DSN; empty leaves crash reports off")
set(QUILLBOX_SUPPORT_EMAIL "support@example.com" CACHE STRING "Support address shown in the help dialog")
set(QUILLBOX_SERVICE_EMAIL "service@example.com" CACHE STRING "Service address named by the privacy policy and the terms")
set(QUILLBOX_CONTACT_URL "https://example.com/contact" CACHE STRING "Contact page")
set(QUILLBOX_EULA_URL "https://example.com/eula" CACHE STRING "Standard licence agreement")
set(QUILLBOX_UPDATE_SCHEMA_URL "https://example.com/schema.json" CACHE STRING "Version schema address")
set(QUILLBOX_UPDATE_PLATFORM "linux" CACHE STRING "Platform name looked up in the version schema")
set(QUILLBOX_DEVICE_LABEL_FALLBACK "Linux" CACHE STRING "Device label when the model name is unknown")

configure_file(${CMAKE_CURRENT_LIST_DIR}/build_settings.h.in ${CMAKE_BINARY_DIR}/generated/build_settings.h @ONLY)
