# Build-time configuration, written into a generated header so that code never
# spells these values itself.
set(NUVORA_APP_ID "app.nuvora.Nuvora" CACHE STRING "Reverse-domain application identifier")
set(NUVORA_BUILD_NUMBER "1" CACHE STRING "Build number shown beside the version")
set(NUVORA_OAUTH_CLIENT_ID "app_EMoamEEZ73f0CkXaXp7hrann" CACHE STRING "Public OAuth client identifier of the Codex sign-in")
set(NUVORA_OPENAI_AUTH_HOST "auth.openai.com" CACHE STRING "OpenAI sign-in host")
set(NUVORA_CHATGPT_HOST "chatgpt.com" CACHE STRING "ChatGPT web host")
set(NUVORA_CLAUDE_HOST "claude.ai" CACHE STRING "Claude web application host")
set(NUVORA_ANTHROPIC_API_HOST "api.anthropic.com" CACHE STRING "Anthropic API host")
set(NUVORA_CLAUDE_PLATFORM_HOST "platform.claude.com" CACHE STRING "Claude developer-platform host")
set(NUVORA_OPENAI_AUTH_CLAIM "https://api.openai.com/auth" CACHE STRING "Key of the OpenAI auth claim in Codex tokens")
set(NUVORA_UPDATE_FEED_URL "" CACHE STRING "Appcast feed the updater reads; empty disables update checks")
# The feed is only ever fetched over verified TLS; a build that names another scheme
# would ship an update check that can never succeed.
if(NOT NUVORA_UPDATE_FEED_URL STREQUAL "" AND NOT NUVORA_UPDATE_FEED_URL MATCHES "^https://[^/?#]+")
  message(FATAL_ERROR "NUVORA_UPDATE_FEED_URL must be an https URL (got \"${NUVORA_UPDATE_FEED_URL}\")")
endif()

# Included as <nuvora/BuildConfig.h>; every library puts PROJECT_BINARY_DIR/generated
# on its include path.
configure_file(${CMAKE_CURRENT_LIST_DIR}/BuildConfig.h.in
               ${PROJECT_BINARY_DIR}/generated/nuvora/BuildConfig.h @ONLY)
